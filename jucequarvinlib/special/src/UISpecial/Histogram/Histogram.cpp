/*
 * Edits a row of parameters as bars, where bar i belongs to mIds[i] and its displayed height is
 * mValues[i]. Mouse presses and drags go through Draw, which picks a tool and hands the changes to
 * SetBar; that skips locked bars, writes the parameter and updates the display. Changes from the
 * parameter side arrive in UpdateViewFromModel, which applies the shift the other way round. While
 * the grow animation runs, the timer owns mValues, and incoming values go to mTargets instead. The
 * slots registered in the constructor choose the tool, the lock pattern or a ready-made spectrum.
 */
#include "UISpecial/Histogram/Histogram.h"
#include "UISpecial/Support/Guarded.h"

#include "UISpecial/Histogram/HistogramModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
namespace HistModel = HistogramModel;
using namespace DeclarativeUI;

namespace
{
constexpr const char* kHistogramSource = "jucequarvinlib/src/widgets/Histogram";

// The leading decimal digits of the text, or the fallback without any.
int HistogramLeadingInt(const std::string& text, int fallback)
{
    // std::from_chars does not skip leading blanks, so they are stepped over here.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // " 12px" gives 12, while "px", an empty text or a number too large for int gives the
    // fallback.
    return error == std::errc() && end != text.data() + i ? value : fallback;
}
}  // namespace

Histogram::Histogram(const std::string& name, IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, int bars, bool isSigned, float shift, bool feedbackMode)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids), mBars(bars), mSigned(isSigned),
      mZero(isSigned ? 0.5f : 0.0f), mShift(shift), mFeedbackMode(feedbackMode)
{
    // No bars leave nothing to divide the width by.
    if (bars <= 0)
        throw CException("Histogram: The number of bars must be at least 1", kHistogramSource, __LINE__);
    // Bars and ids are parallel arrays: IdOf indexes mIds with a bar number and makes no range
    // check of its own.
    if (static_cast<std::size_t>(bars) != ids.size())
        throw CException("Histogram: The number of bars is different from the number of parameters", kHistogramSource,
                         __LINE__);
    mValues.assign(static_cast<std::size_t>(bars), mZero);
    mScaleReferences.assign(static_cast<std::size_t>(bars), mZero);
    mTargets.assign(static_cast<std::size_t>(bars), mZero);
    // Also gives mLocked its content, which SetBar and the painting index by bar.
    SetRestriction(0);
    RegisterSignal("AnimationTriggered", e_void_void, &mAnimationTriggered);
    RegisterSignal("DrawingStarted", e_void_void, &mDrawingStarted);
    RegisterSlot<void(int)>("SwitchTool", e_void_int, [this](int tool) { mTool = std::clamp(tool, 0, 4); });
    RegisterSlot<void(int)>("SwitchRestriction", e_void_int, [this](int type) { SetRestriction(type); });
    // Void forms for buttons that have no value to send.
    for (int tool = 0; tool <= 4; ++tool)
        RegisterSlot<void()>("SwitchTool_" + std::to_string(tool), e_void_void, [this, tool] { mTool = tool; });
    for (int type = 0; type <= 4; ++type)
        RegisterSlot<void()>("SwitchRestriction_" + std::to_string(type), e_void_void,
                             [this, type] { SetRestriction(type); });
    const std::pair<const char*, HistModel::Spectrum> spectra[] = {
        {"Reset", HistModel::Spectrum::kReset},
        {"SineHarmonics", HistModel::Spectrum::kSine},
        {"SawtoothHarmonics", HistModel::Spectrum::kSawtooth},
        {"TriangleHarmonics", HistModel::Spectrum::kTriangle},
        {"SquareHarmonics", HistModel::Spectrum::kSquare},
        {"TrianglePhases", HistModel::Spectrum::kTrianglePhases}};
    for (const auto& [slot, spectrum] : spectra)
    {
        // The init-capture copies the spectrum, because the slot runs long after the loop variable
        // is gone.
        RegisterSlot<void()>(slot, e_void_void,
                             [this, spectrum = spectrum] { LoadValues(HistModel::SpectrumValues(spectrum, mBars)); });
        if (spectrum == HistModel::Spectrum::kReset)
            RegisterSlot<void()>("Animate", e_void_void, [this] { Animate(); });
    }
}

Histogram::~Histogram()
{
    // Stopped first, so that no timer callback reaches an object being torn down.
    stopTimer();
    mAnimationTriggered.disconnect_all_slots();
    mDrawingStarted.disconnect_all_slots();
}

Histogram* Histogram::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const auto text = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node);
        return found ? Utils::AttributeText(found) : std::string();
    };
    const bool isSigned = HistogramLeadingInt(text("signed"), 0) == 1;
    const bool feedback = HistogramLeadingInt(text("feedback-mode"), 0) == 1;
    float shift = 0.0f;
    if (const std::string shiftText = text("shift"); !shiftText.empty())
    {
        std::size_t start = shiftText.find_first_not_of(" \t");
        // A text of blanks only leaves an empty range, which from_chars reports as an error, so it
        // throws. A missing or empty attribute never gets here and keeps a shift of 0.
        start = start == std::string::npos ? shiftText.size() : start;
        const auto [end, error] = std::from_chars(shiftText.data() + start, shiftText.data() + shiftText.size(), shift);
        if (error != std::errc() || !std::isfinite(shift))
            throw CException("Histogram: shift is not a number: " + shiftText, kHistogramSource, __LINE__);
    }
    const int bars = HistogramLeadingInt(text("bars-count"), 16);
    std::vector<uint32_t> ids = record.paramIds;
    // A single parameter counts as a list of one, so bars-count must then be 1; the default of 16
    // would make the constructor throw.
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    // Held by a unique_ptr until the end, so that an exception while reading attributes does not
    // leak the component.
    auto histogram = std::make_unique<Histogram>(name, shared.generator, ids, bars, isSigned, shift, feedback);
    histogram->SetHoverLabel(text("tooltip-text"));
    histogram->ReadAttributes(node, name, shared, record, false);
    // Brings the bars from the zero line to the parameters' current values before the first paint.
    for (uint32_t id : ids)
        histogram->UpdateViewFromModel(id);
    return histogram.release();
}

void Histogram::LoadValues(const std::vector<float>& values)
{
    // The vector must hold at least mBars values. They go to the display and the parameters as
    // they are, without the shift and without asking mLocked.
    for (int i = 0; i < mBars; ++i)
    {
        mValues[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
        SetValue(IdOf(i), true, values[static_cast<std::size_t>(i)]);
    }
    repaint();
}

void Histogram::SetRestriction(int type)
{
    mRestriction = type;
    // The lock flags are recomputed for the whole row, so a new pattern replaces the previous one
    // rather than adding to it.
    mLocked = HistModel::LockedBars(type, mBars);
    repaint();
}

void Histogram::SetBar(int bar, float value)
{
    // Callers may pass bars outside the row, as the range tools can, and rely on this line to
    // ignore them. A value that is not finite would otherwise reach the parameter.
    if (bar < 0 || bar >= mBars || mLocked[static_cast<std::size_t>(bar)] || !std::isfinite(value))
        return;
    const auto index = static_cast<std::size_t>(bar);
    IParameterController* controller = GetParameterController(IdOf(bar));
    // A count of 0, also used when there is no controller, means a continuous parameter.
    const int count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    float x = value;
    if (count > 0)
    {
        x = HistModel::RotatedIndexValue(value, count);
        SetValue(IdOf(bar), true, x);
    }
    else
    {
        // Wraps the shifted value back below 1: a shift of 0.25 and a drawn 0.9 make 1.15, so 0.15
        // is sent.
        if (mShift != 0.0f)
            x = std::fmod(mShift + x, 1.0f);
        SetValue(IdOf(bar), false, x);
    }
    // The parameter got the rotated value, but the bar must show the drawn one, so the shift is
    // undone for display. The last argument says on which side of the zero line the bar stood
    // before, so mValues[index] has to be read before it is overwritten.
    mValues[index] = mShift == 0.0f ? x : HistModel::Shifted(x, mShift, mValues[index] > mZero);
}

void Histogram::UpdateViewFromModel(uint32_t paramId)
{
    const auto found = std::find(mIds.begin(), mIds.end(), paramId);
    // Ids that belong to no bar are ignored.
    if (paramId == kNoParam || found == mIds.end())
        return;
    const auto index = static_cast<std::size_t>(found - mIds.begin());
    IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    float v = controller->GetValue();
    // A value that is not finite is shown as an empty bar.
    if (!std::isfinite(v))
        v = mZero;
    if (mShift != 0.0f)
    {
        const int count = controller->GetNbDiscreteValues();
        v = count > 0 ? HistModel::ShownIndexValue(v, count) : HistModel::Shifted(v, mShift, mValues[index] > mZero);
    }
    if (isTimerRunning())
    {
        // timerCallback would overwrite mValues on its next tick, so the new value becomes the
        // bar's goal and the easing starts again from its first step.
        mTargets[index] = v;
        mStep = 0;
    }
    else
        mValues[index] = v;
    repaint();
}

void Histogram::Animate()
{
    // Starting again midway would take the half-grown bars as the goal and lose the real heights.
    if (isTimerRunning())
        return;
    // The heights must be saved before the next line flattens the bars to the zero line.
    mTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mZero);
    mStep = 0;
    // One step every 50 ms, about 20 a second.
    startTimer(50);
    mAnimationTriggered();
    repaint();
}

void Histogram::timerCallback()
{
    Guarded("Histogram", getName().toStdString(), "timerCallback", [&] {
        // Heights are computed from the step number and the target, not from the previous height,
        // so resetting mStep is enough to restart the growth.
        const float e = HistModel::Ease(mStep);
        bool reached = true;
        for (std::size_t i = 0; i < mValues.size(); ++i)
        {
            const float d = mTargets[i];
            float& value = mValues[i];
            if (mSigned && d < 0.5f)
            {
                // Bars below the middle grow downwards and stop at their target. For d = 0.2, an
                // ease of 0.25 gives 0.5 - 0.8 * 0.25 = 0.3, and 0.5 would give 0.1, which is held
                // at 0.2.
                value = std::max(mZero + (d - 1.0f) * e, d);
                reached = reached && value <= d;
            }
            else if (mSigned)
            {
                // The mirror case: d = 0.8 stands at 0.7 with an ease of 0.25 and is held at 0.8
                // from 0.375 on.
                value = std::min(mZero + d * e, d);
                reached = reached && value >= d;
            }
            else
            {
                // mZero is 0 here, so the bar is simply the target scaled by the ease and arrives
                // once the ease reaches 1.
                value = std::min(d * e + mZero, d);
                reached = reached && value >= d;
            }
        }
        // One bar short of its target keeps the timer going for the whole row.
        if (reached)
        {
            mValues = mTargets;
            stopTimer();
        }
        ++mStep;
        repaint();
    });
}

void Histogram::Draw(int x, int y, juce::ModifierKeys modifiers)
{
    int tool = mTool;
    // Tool 4 picks a tool from the modifiers on each call, so changing keys during a drag changes
    // the tool. The right button or Ctrl wins over Shift, and Shift over Alt. mTool itself stays
    // 4.
    if (tool == 4)
    {
        if (modifiers.isRightButtonDown() || modifiers.isCtrlDown())
            tool = 2;
        else if (modifiers.isShiftDown())
            tool = 1;
        else if (modifiers.isAltDown())
            tool = 3;
        else
            tool = 0;
    }
    const int width = getWidth();
    const int height = getHeight();
    mCurrentBar = HistModel::BarAt(x, width, mBars);
    mCurrentValue = HistModel::ValueAt(y, height);
    UpdateHoverText(x);
    // Orders the two ends from left to right, with each value staying with its bar. A press on bar
    // 9 at 0.2 dragged to bar 4 at 0.8 gives lo = 4, hi = 9, vlo = 0.8 and vhi = 0.2.
    const bool pressFirst = mPressBar <= mCurrentBar;
    const int lo = pressFirst ? mPressBar : mCurrentBar;
    const int hi = pressFirst ? mCurrentBar : mPressBar;
    const float vlo = pressFirst ? mPressValue : mCurrentValue;
    const float vhi = pressFirst ? mCurrentValue : mPressValue;
    switch (tool)
    {
        case 0:
            SetBar(mCurrentBar, mCurrentValue);
            // Only the pen's bar is told on: the range tools set every bar
            // they cover themselves, and a bar following another would move
            // twice. Listeners get the parameter's value, not the bar's shown
            // one (they differ for stepped or shifted bars).
            if (mCurrentBar >= 0 && mCurrentBar < mBars)
            {
                const IParameterController* controller = GetParameterController(IdOf(mCurrentBar));
                const float sent = controller != nullptr ? controller->GetValue()
                                                         : mValues[static_cast<std::size_t>(mCurrentBar)];
                EmitValueSignals(IdOf(mCurrentBar), sent, -1);
            }
            break;
        case 1:
        {
            // The line runs from the press point to the pointer and is laid again on each move;
            // bars it no longer covers keep what they were given.
            const std::vector<float> line = HistModel::LineValues(vlo, vhi, lo, hi);
            for (std::size_t k = 0; k < line.size(); ++k)
                SetBar(lo + static_cast<int>(k), line[k]);
            break;
        }
        case 2:
            // Erasing means going back to the zero line, which is the middle for a signed
            // histogram, not the bottom.
            for (int k = std::max(lo, 0); k <= hi; ++k)
                SetBar(k, mZero);
            break;
        case 3:
        {
            const float s = static_cast<float>(y);
            // The press comes through the other branch first, which stores the heights and the
            // starting position that a drag scales from.
            if (mDragged)
            {
                const float d = mLastY - s;
                mLastY = s;
                for (int i = 0; i < mBars; ++i)
                {
                    float& reference = mScaleReferences[static_cast<std::size_t>(i)];
                    // Scaling is multiplicative and meant for bars that have a height: those on
                    // the zero line are left out, and so is a division by an empty height.
                    if (reference == mZero || height <= 0)
                        continue;
                    // Moving up 20 pixels in a height of 200 takes a reference of 0.5 to 0.55. The
                    // reference itself is not clamped, only the value sent, so bars pushed past
                    // the top keep their proportions when the drag comes back.
                    reference += reference * d / static_cast<float>(height);
                    SetBar(i, std::clamp(reference, 0.0f, 1.0f));
                }
            }
            else
            {
                mLastY = s;
                if (mMouseDown)
                    mScaleReferences = mValues;
            }
            break;
        }
        default: break;
    }
    repaint();
}

void Histogram::UpdateHoverText(int x)
{
    if (mBars == 0)
        return;
    const int bar = HistModel::BarAt(x, getWidth(), mBars);
    std::string value;
    IParameterController* controller = GetParameterController(IdOf(bar));
    if (controller != nullptr && controller->IsItemList())
    {
        const auto& items = controller->GetItemList();
        const int index = controller->GetDiscreteIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < items.size())
            value = items[static_cast<std::size_t>(index)];
    }
    // Also reached when an item list has no entry for the current index; the displayed height then
    // stands in with three decimals.
    if (value.empty())
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(mValues[static_cast<std::size_t>(bar)]));
        value = text;
    }
    SetTooltipText("Harmonic " + std::to_string(bar + 1) + " " + mHoverLabel + ": " + value);
}

void Histogram::mouseMove(const juce::MouseEvent& event)
{
    Guarded("Histogram", getName().toStdString(), "mouseMove", [&] {
        SmartComponent::mouseMove(event);
        UpdateHoverText(juce::roundToInt(event.position.x));
    });
}

void Histogram::mouseDown(const juce::MouseEvent& event)
{
    Guarded("Histogram", getName().toStdString(), "mouseDown", [&] {
        mMouseDown = true;
        // Before the first bar moves: listeners take the bars as they are now.
        mDrawingStarted();
        const int x = juce::roundToInt(event.position.x);
        const int y = juce::roundToInt(event.position.y);
        // The press point must be set before Draw, as the line and the eraser span from it to the
        // pointer.
        mPressBar = HistModel::BarAt(x, getWidth(), mBars);
        mPressValue = HistModel::ValueAt(y, getHeight());
        Draw(x, y, event.mods);
    });
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    Guarded("Histogram", getName().toStdString(), "mouseDrag", [&] {
        // Set before Draw, because the scaling tool tells a drag from the press by this flag.
        mDragged = true;
        if (mMouseDown)
            Draw(juce::roundToInt(event.position.x), juce::roundToInt(event.position.y), event.mods);
    });
}

void Histogram::mouseUp(const juce::MouseEvent&)
{
    Guarded("Histogram", getName().toStdString(), "mouseUp", [&] {
        mMouseDown = false;
        mDragged = false;
        mPressBar = -1;
        mCurrentBar = -1;
    });
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& event)
{
    Guarded("Histogram", getName().toStdString(), "mouseDoubleClick", [&] {
        const int bar = HistModel::BarAt(juce::roundToInt(event.position.x), getWidth(), mBars);
        // Writes only the parameter; mValues changes when UpdateViewFromModel runs for this id.
        if (IParameterController* controller = GetParameterController(IdOf(bar)))
            SetValue(IdOf(bar), true, controller->GetDefaultValue());
    });
}

void Histogram::PaintSmartComponent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll(juce::Colour(GetBackgroundColour()));
    const juce::Colour foreground(GetForegroundColour());
    if (mBars >= 1)
    {
        const float bw = static_cast<float>(width) / static_cast<float>(mBars);
        const int w = static_cast<int>(bw - 2.0f);
        for (int i = 0; i < mBars; ++i)
        {
            // Each position is rounded from the fractional width, so errors do not add up along
            // the row. At 100 pixels and 16 bars, bw is 6.25, w is 4, and bar 3 starts at
            // round(18.75) + 1 = 20.
            const int x = static_cast<int>(std::round(static_cast<float>(i) * bw)) + 1;
            const float v = std::clamp(mValues[static_cast<std::size_t>(i)], 0.0f, 1.0f);
            int top = 0;
            int barHeight = 0;
            if (!mSigned)
            {
                // At a height of 100, a value of 0.25 gives top = 75 and a bar 25 pixels tall.
                top = std::max(0, static_cast<int>(static_cast<float>(height) * (1.0f - v)));
                barHeight = height - top;
            }
            else if (v < 0.5f)
            {
                top = height / 2;
                // Hangs down from the middle: at a height of 100, a value of 0.25 fills 25 pixels
                // from 50 on.
                barHeight = static_cast<int>(static_cast<float>(height) * (0.5f - v));
            }
            else
            {
                top = static_cast<int>(static_cast<float>(height) * (1.0f - v)) + 1;
                // Stands on the middle: at a height of 100, a value of 0.75 gives top = 26 and 25
                // pixels.
                barHeight = height / 2 - static_cast<int>(static_cast<float>(height) * (1.0f - v));
            }
            const juce::Colour bar = mLocked[static_cast<std::size_t>(i)] ? foreground.withAlpha(uint8_t(0x80)) : foreground;
            if (!mFeedbackMode)
            {
                // A faint full-height column keeps the place of a bar visible even at the zero
                // line.
                g.setColour(foreground.withAlpha(uint8_t(0x1A)));
                g.fillRect(x, 0, w, height);
                if (barHeight != 0)
                {
                    g.setColour(bar);
                    g.fillRect(x, top, w, barHeight);
                }
            }
            else if (barHeight != 0)
            {
                g.setColour(bar);
                // Feedback mode draws only a 4-pixel mark at the value end of the bar: beneath it
                // for values under the middle, above it otherwise.
                g.fillRect(x, mSigned && v < 0.5f ? top + barHeight : top - 4, w, 4);
            }
        }
    }
    if (!mFeedbackMode)
    {
        g.setColour(foreground);
        // The exact comparison holds because mZero is only ever set to 0.5 or 0.
        g.fillRect(0, mZero == 0.5f ? static_cast<int>(static_cast<float>(height) * 0.5f) : height - 1, width, 1);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Special
