/*
 * Shows clipping in two ways: a light that latches when the peak reaches the threshold, and a text
 * that holds the highest recent peak. Model updates enter through UpdateViewFromModel, which
 * either changes the reset mode or handles a level. Each control uses its timer as a one-shot
 * hold: a clipping level stops it, a later lower level starts it, and the callback resets the
 * display and stops it again. Both can also be reset with the mouse.
 */
#include "UIMeters/VuMeters/ClipIndicators.h"

#include "UIMeters/VuMeters/VuLevelModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/AttributeReads.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

namespace
{
// Index 1 has no constant because it means no automatic reset. It is also the index assumed when
// the mode parameter has no controller.
constexpr int32_t kResetShort = 0;
constexpr int32_t kResetMedium = 2;
constexpr int32_t kResetLong = 3;

// Whole milliseconds of a number attribute; anything odd is 0.
int WholeMs(double value)
{
    // Written as a negated comparison so that NaN gives 0 too. The cap below keeps the cast within
    // the range of int, and fractions are dropped, so 0.9 becomes 0.
    if (!(value > 0.0))
        return 0;
    return value >= 2.0e9 ? 2000000000 : static_cast<int>(value);
}

// Keeps a std::exception from leaving a callback by logging it under the given name. The rest of
// the action is skipped, and other thrown types pass through.
template <class Action>
void Guarded(const char* what, Action&& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ClipIndicators [ ", what, " ] ", e.what());
    }
}
}  // namespace

ResetRule ClipLightResetRule(int32_t index)
{
    switch (index)
    {
    case kResetShort:
        return {true, 200};
    case kResetMedium:
        return {true, 1500};
    case kResetLong:
        return {true, 3000};
    default:
        return {false, 0};
    }
}

// ---------------------------------------------------------------------------
// Clip light

VuMeterClip::VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, uint32_t peakParam, uint32_t resetModeParam)
    : Button(name, true), IViewControlled(generator, paramIds, this), mPeakParam(peakParam),
      mResetModeParam(resetModeParam)
{
}

VuMeterClip::~VuMeterClip()
{
    // Stopped before the members go, so no callback can reach a half-destroyed object.
    stopTimer();
}

VuMeterClip* VuMeterClip::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    uint32_t peak = kNoParam;
    uint32_t resetMode = kNoParam;
    // Ids and names are matched by position, and the shorter list ends the search. A role whose
    // name is not found stays kNoParam.
    for (std::size_t i = 0; i < ids.size() && i < record.paramNames.size(); ++i)
    {
        if (record.paramNames[i] == "Peak")
            peak = ids[i];
        else if (record.paramNames[i] == "Reset Mode")
            resetMode = ids[i];
    }
    const SToggleAttributes toggle = GetToggleAttribute(node, shared);
    // Held by a unique_ptr while the remaining attributes are read, so an exception there frees
    // it. The caller takes ownership of the returned pointer.
    auto light = std::make_unique<VuMeterClip>(name, shared.generator, ids, peak, resetMode);
    light->SetToggleAttributes(toggle);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    light->SetResetTime(WholeMs(Utils::GetAttributeDouble("reset-time", node, style, 0.0, shared.numericConstants)));
    light->SetGlowMargins(
        static_cast<float>(Utils::GetAttributeDouble("glow-margin-vertical", node, style, 0.0, shared.numericConstants)),
        static_cast<float>(
            Utils::GetAttributeDouble("glow-margin-horizontal", node, style, 0.0, shared.numericConstants)));
    return light.release();
}

void VuMeterClip::SetResetTime(int ms)
{
    // Zero or less means the light stays on until it is cleared by hand. A positive time starts
    // the timer at once, and its first tick clears the light and stops the timer.
    mResetTime = std::max(0, ms);
    mAutoReset = mResetTime > 0;
    if (mAutoReset)
        startTimer(mResetTime);
    else
        stopTimer();
}

void VuMeterClip::Clear()
{
    mClipped = false;
    SetToggleState(false);
}

void VuMeterClip::UpdateViewFromModel(uint32_t paramId)
{
    Guarded("UpdateViewFromModel", [&] {
        // The second test keeps an update carrying kNoParam from being taken for a mode change
        // when there is no mode parameter.
        if (paramId == mResetModeParam && mResetModeParam != kNoParam)
        {
            auto* controller = GetParameterController(mResetModeParam);
            const ResetRule rule = ClipLightResetRule(controller ? controller->GetDiscreteIndex() : 1);
            mAutoReset = rule.autoReset;
            mResetTime = rule.resetTimeMs;
            // A mode change also affects a light that is already on: it goes out after the new
            // time, or stays on if the new mode has no automatic reset.
            if (mAutoReset)
                startTimer(mResetTime);
            else
                stopTimer();
            return;
        }
        auto* controller = GetParameterController(mPeakParam);
        if (!controller)
            return;
        if (controller->GetValue() >= kClipThreshold)
        {
            // While the level clips, no hold runs. It starts with the first lower value, and later
            // lower values leave it running. In the 1500 ms mode, clipping until 500 ms and a
            // lower value at 510 ms turn the light off at about 2010 ms.
            stopTimer();
            mClipped = true;
            SetToggleState(true);
        }
        else if (mClipped && mAutoReset && !isTimerRunning())
            startTimer(mResetTime);
    });
}

void VuMeterClip::timerCallback()
{
    Guarded("timerCallback", [&] {
        Clear();
        // A juce::Timer repeats until stopped; without this the light would be cleared again at
        // every interval.
        stopTimer();
    });
}

// A press only clears the light and does not toggle it. The base class handler is not called.
void VuMeterClip::mouseDown(const juce::MouseEvent&)
{
    Guarded("mouseDown", [&] { Clear(); });
}

// Left empty so that no inherited release handling runs after the press has cleared the light.
void VuMeterClip::mouseUp(const juce::MouseEvent&) {}

void VuMeterClip::PaintSmartComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (mGlowMarginVertical > 0.0f && w > 0)
    {
        // The vertical margin is a fraction of the width taken from each side, and it wins when
        // both margins are set. A margin of 0.25 on a width of 40 leaves 20 pixels, moved right by
        // 10. From 0.5 upwards nothing is left.
        const int inner = static_cast<int>(std::clamp((1.0f - 2.0f * mGlowMarginVertical) * w, 0.0f, float(w)));
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(inner) / static_cast<float>(w), 1.0f)
                           .translated(static_cast<float>((w - inner) / 2), 0.0f));
    }
    else if (mGlowMarginHorizontal > 0.0f && h > 0)
    {
        const int inner = static_cast<int>(std::clamp((1.0f - 2.0f * mGlowMarginHorizontal) * h, 0.0f, float(h)));
        g.addTransform(juce::AffineTransform::scale(1.0f, static_cast<float>(inner) / static_cast<float>(h))
                           .translated(0.0f, static_cast<float>((h - inner) / 2)));
    }
    PaintButton(g);
}

// ---------------------------------------------------------------------------
// Peak text

namespace
{
// The mode joins the ids handed to the base class, while mValueParams keeps only levels. Otherwise
// TakeLargest would compare the mode's value with the peaks.
std::vector<uint32_t> WithResetMode(std::vector<uint32_t> ids, uint32_t resetMode)
{
    if (resetMode != DeclarativeUI::IViewControlled::kNoParam)
        ids.push_back(resetMode);
    return ids;
}
}  // namespace

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& valueParams, uint32_t resetModeParam)
    : SmartComponent(name), IViewControlled(generator, WithResetMode(valueParams, resetModeParam), this),
      mValueParams(valueParams), mResetModeParam(resetModeParam)
{
    UpdateText();
}

VuMeterPeakDisplay::~VuMeterPeakDisplay()
{
    stopTimer();
}

VuMeterPeakDisplay* VuMeterPeakDisplay::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> values = record.paramIds;
    if (values.empty() && record.paramId != kNoParam)
        values.push_back(record.paramId);
    if (values.empty())
        throw CException(name + ": vumeterpeak needs at least one value parameter", "VuMeterPeakDisplay", __LINE__);
    // With a list of value ids, the single paramId is the reset mode if it differs from the first
    // of them. Without a list, paramId has just become the only value, so the two are equal and
    // there is no reset mode.
    const uint32_t resetMode = record.paramId != values.front() ? record.paramId : kNoParam;
    auto display = std::make_unique<VuMeterPeakDisplay>(name, shared.generator, values, resetMode);
    if (const auto* time = node->first_attribute("reset-time"))
    {
        const std::string text = Utils::AttributeText(time);
        long long ms = 0;
        const char* begin = text.data();
        const char* end = begin + text.size();
        // from_chars accepts neither leading spaces nor a plus sign, so both are skipped first. It
        // stops at the first character that is not a digit, so "1500 ms" gives 1500. Unreadable or
        // overflowing text leaves ms at 0, and negative numbers are clamped to 0.
        while (begin != end && *begin == ' ')
            ++begin;
        if (begin != end && *begin == '+')
            ++begin;
        std::from_chars(begin, end, ms);
        display->SetResetTime(static_cast<int>(std::clamp(ms, 0LL, 2000000000LL)));
    }
    if (const auto* unit = node->first_attribute("display-dB"))
    {
        UIBuilderUtils::NoteAttributeRead(unit);
        display->SetDisplayDb(xml_tools::GetBoolAttributeWithConstants(unit, name, shared.numericConstants));
    }
    return display.release();
}

void VuMeterPeakDisplay::SetDisplayDb(bool on)
{
    mDisplayDb = on;
    UpdateText();
}

void VuMeterPeakDisplay::UpdateText()
{
    // A clipping output sends the same peak many times a second: the same
    // text draws nothing new.
    const std::string text = PeakText(mShownValue, mDisplayDb);
    if (text == GetText())
        return;
    SetText(text);
    DeclarativeUI::RepaintAtNextFrame(*this);
}

void VuMeterPeakDisplay::TakeLargest()
{
    // Starting at 0 means negative and NaN values are never taken. Values without a controller are
    // skipped, and if none is left the result is 0.
    float largest = 0.0f;
    for (const uint32_t id : mValueParams)
        if (auto* controller = GetParameterController(id))
        {
            const float value = controller->GetValue();
            if (value > largest)
                largest = value;
        }
    mShownValue = largest;
}

void VuMeterPeakDisplay::UpdateViewFromModel(uint32_t paramId)
{
    Guarded("UpdateViewFromModel", [&] {
        if (paramId == mResetModeParam && mResetModeParam != kNoParam)
        {
            auto* controller = GetParameterController(mResetModeParam);
            const int32_t index = controller ? controller->GetDiscreteIndex() : 1;
            // Unlike for the clip light, index 0 switches the automatic reset off here instead of
            // choosing a short time.
            if (index == kResetShort)
            {
                mAutoReset = false;
                mResetTime = 0;
                stopTimer();
            }
            else if (index == kResetMedium || index == kResetLong)
            {
                mAutoReset = true;
                mResetTime = index == kResetMedium ? 1500 : 3000;
            }
            else
                mAutoReset = false;
            return;
        }
        auto* controller = GetParameterController(paramId);
        if (!controller)
            return;
        // A higher peak shows at once and is held for the reset time; a
        // lower one waits for the hold to end.
        const float value = controller->GetValue();
        // A clipping value replaces the shown one even when it is lower, and stops the hold so
        // that it is counted from a later value below the threshold.
        if (value >= kClipThreshold)
        {
            mShownValue = value;
            stopTimer();
            UpdateText();
        }
        else if (value > mShownValue)
        {
            mShownValue = value;
            UpdateText();
            // Every new maximum restarts the hold, while a lower value only starts one if none is
            // running. With 1500 ms, a 0.5 followed 100 ms later by a 0.3 stays on display until
            // the full time has passed since the 0.5.
            if (mAutoReset && mResetTime > 0)
                startTimer(mResetTime);
        }
        else if (mAutoReset && !isTimerRunning() && mResetTime > 0)
            startTimer(mResetTime);
    });
}

void VuMeterPeakDisplay::timerCallback()
{
    Guarded("timerCallback", [&] {
        // The current levels are read again here, since lower values that arrived during the hold
        // were not stored. The largest over all value parameters is shown, not just the one that
        // started the hold.
        TakeLargest();
        UpdateText();
        stopTimer();
    });
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    // Drops the held peak to the present level at once. A running hold is not stopped and will
    // refresh the text again when it ends.
    Guarded("mouseDoubleClick", [&] {
        TakeLargest();
        UpdateText();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
