/*
 * Turns one bound parameter into a level that falls back to zero, with an optional peak mark, and
 * paints both from pictures or as a plain bar. New values and timer ticks both run UpdateLevel,
 * which advances the shared level, peak, step and counters and asks for a repaint only where a
 * change would show. The timer stops once a tick leaves that state as it was, and the next value
 * starts it again. Painting only reads the state. Create reads the settings from XML before it
 * builds the meter, then loads the pictures.
 */
#include "UIMeters/VuMeters/FallingVuMeter.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/Showing.h"
#include "UIMeters/VuMeters/VuLevelModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

namespace
{
int WholeNumber(double value)
{
    // The clamp would let NaN through, and casting NaN to int is undefined. Past this test, 399.9
    // becomes 399 and huge values stop at one billion, which fits an int.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1.0e9, 1.0e9));
}

// A change of the level or peak below this is not repainted.
constexpr float kUnseenChange = 0.00001f;

// Counters only need to tell "running" from "none".
void CountDown(int& counter)
{
    // A counter goes 1, 0, -1 and stays there. Zero still counts as running, so the tests
    // elsewhere use >= 0.
    if (counter >= 0)
        --counter;
}
}  // namespace

// Counters are compared exactly: while a peak is held nothing visible moves, but its counter still
// drops, and that keeps the timer alive until the peak can sink.
bool FallingVuMeter::State::RestsAt(const State& other) const
{
    const auto near = [](float a, float b) { return std::fabs(a - b) <= kUnseenChange; };
    return near(target, other.target) && near(level, other.level) && near(peak, other.peak) &&
           near(step, other.step) && zeroCounter == other.zeroCounter && peakCounter == other.peakCounter &&
           levelFrame == other.levelFrame && peakFrame == other.peakFrame;
}

bool FallingVuMeter::Moved(float from, float to) const
{
    return MovesAPixel(from, to, mSettings.vertical ? getHeight() : getWidth());
}

// The division drops any remainder: with 40 ms ticks, 400 ms gives 10 ticks, 399 ms gives 9, and
// 30 ms gives 0, raised to 1.
int FallingVuMeter::FallTicks(double ms)
{
    return std::max(1, WholeNumber(ms) / kVuTickMs);
}

FallingVuMeter::FallingVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               uint32_t paramId, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mSettings(settings)
{
    // The meter may tick before its first value arrives; if nothing changes, the timer soon stops
    // itself.
    if (NeedsTicks())
        startTimer(kVuTickMs);
}

FallingVuMeter::~FallingVuMeter()
{
    stopTimer();
}

FallingVuMeter* FallingVuMeter::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    // The fallback counts only when GetAttribute finds nothing; a text that ParseBool rejects
    // throws instead.
    const auto flag = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::ParseBool(Utils::AttributeText(found), context, attribute) : fallback;
    };
    const auto number = [&](const char* attribute, double fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? WholeNumber(Utils::EvaluateAttribute(found, shared.numericConstants)) : WholeNumber(fallback);
    };
    Settings settings;
    settings.vertical = !flag("horizontal", false);
    settings.invert = flag("invert", false);
    settings.goBackToZero = flag("go-back-to-zero", true);
    settings.zeroTicks = FallTicks(number("time-to-zero", 400));
    settings.showPeak = flag("show-peak", false);
    // Presence is tested, not the value. Without the attribute the defaults of Settings stay,
    // which does no harm as showPeak is then false.
    if (Utils::GetAttribute("show-peak", node, style))
    {
        settings.peakCursorSize = number("peak-cursor-size", 3);
        // Unlike the fall time this may be 0: the peak then starts to sink in the very step that
        // captured it.
        settings.peakShowTicks = std::max(0, number("time-show-peak", 400) / kVuTickMs);
    }
    settings.edgeSize = number("edge-size", 4);
    settings.useParamMapping = flag("use-param-mapping", false);
    const std::string levelImage = Utils::GetAttributeString("fg-image", node, style, "", shared);
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The unique_ptr frees the meter if loading a picture or reading the colour throws; release()
    // at the end hands ownership to the caller.
    auto meter = std::make_unique<FallingVuMeter>(name, shared.generator, record.paramId, settings);
    meter->mPictures.frameCount = std::max(0, number("image-nb", 0));
    const std::string peakImage = Utils::GetAttributeString("peak-image", node, style, "", shared);
    const int overlap = std::max(0, number("peak-image-overlap", 0));
    meter->mPictures.Load(*meter, levelImage, peakImage, overlap, settings.vertical, "VuMeter");
    if (const auto* colour = Utils::GetAttribute("edge-color", node, style))
        meter->mSettings.edgeColour =
            AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    return meter.release();
}

float FallingVuMeter::MappedValue()
{
    // Without a controller the value reads as 0, so the meter sinks or drops to zero.
    auto* controller = GetParameterController(kNoParam);
    if (!controller)
        return 0.0f;
    const float value = controller->GetValue();
    return mSettings.useParamMapping ? MapParamScale(value, controller->GetMapping()) : MapPpm(value);
}

void FallingVuMeter::RepaintIfShowing()
{
    // Only the repaint is skipped while hidden; level, peak and counters have already moved on.
    if (DeclarativeUI::IsShownInWindow(*this))
        DeclarativeUI::RepaintAtNextFrame(*this);
}

void FallingVuMeter::UpdateViewFromModel(uint32_t)
{
    try
    {
        // Must come before UpdateLevel, whose first step moves the level towards mTarget. Ticks do
        // not refresh it; they chase the last value delivered here.
        if (mSettings.showPeak)
            mTarget = MappedValue();
        UpdateLevel();
        // At rest the ticks are stopped: a new value starts them again.
        if (NeedsTicks() && !isTimerRunning())
            startTimer(kVuTickMs);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FallingVuMeter [ UpdateViewFromModel ] ", e.what());
    }
}

void FallingVuMeter::timerCallback()
{
    try
    {
        // Taken before the step, as RestsAt compares the state on both sides of it. If the step
        // throws, the timer is left running.
        const State before = CurrentState();
        UpdateLevel();
        // A tick that changed nothing repeats itself until the next value.
        if (CurrentState().RestsAt(before))
            stopTimer();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FallingVuMeter [ timerCallback ] ", e.what());
    }
}

// The order of the steps matters: mStep serves both the level in step 4 and the peak in step 5,
// and the counters drop before either tests them.
void FallingVuMeter::UpdateLevel()
{
    const int n = mPictures.frameCount;
    const int zeroTicks = mSettings.zeroTicks;
    // 1. Smoothing towards the target while a peak is shown.
    const float old = mLevel;
    // A rise is taken at once, a fall closes a fifth of the gap: level 1.0 with target 0.5 gives
    // 0.9.
    if (mSettings.showPeak)
        mLevel = mTarget < mLevel ? mLevel + (mTarget - mLevel) * 0.2f : mTarget;
    // 2. The strip's frame, from the smoothed level.
    if (n > 1)
    {
        const int frame = VuPictures::LevelFrameFor(n, mLevel);
        if (frame != mLevelFrame)
        {
            mLevelFrame = frame;
            RepaintIfShowing();
        }
    }
    else if (Moved(old, mLevel))
        RepaintIfShowing();
    // 3. Peak bookkeeping.
    if (mSettings.showPeak)
    {
        const float x = mLevel;
        if (x > mPeak)
        {
            mPeak = std::clamp(x, 0.0f, 1.0f);
            mPeakFrame = n >= 1 ? VuPictures::PeakFrameFor(n, mPeak) : -1;
            // Hold and fall share one counter. With 10 ticks each it starts at 20, and step 5 lets
            // the peak sink once it reads 10 or less. Only a level above the peak restarts it; an
            // equal one does not.
            mPeakCounter = zeroTicks + mSettings.peakShowTicks;
        }
        // A peak that already ended would divide by less than one tick.
        const int ticks = std::max(1, std::min(mPeakCounter, zeroTicks));
        // Dividing the gap by the ticks left lets the peak meet the level even if that moves: peak
        // 1.0 over level 0.5 with 10 ticks left sinks by 0.05.
        mStep = zeroTicks > 0 ? (mPeak - x) / static_cast<float>(ticks) : mPeak - x;
    }
    CountDown(mZeroCounter);
    CountDown(mPeakCounter);
    // 4. The new value.
    const float value = MappedValue();
    const float previous = mLevel;
    bool changed = true;
    if (mSettings.goBackToZero)
    {
        if (value > mLevel)
        {
            // Example without a peak: value 1.0 and 10 ticks give a step of 0.1 and a shown level
            // of 0.9. If the value then drops to 0, the next steps show 0.8, 0.7 and so on.
            mLevel = value;
            mZeroCounter = zeroTicks;
            mStep = value / static_cast<float>(std::max(1, zeroTicks));
            // With a fall of one tick the rise shows until the next tick.
            if (zeroTicks > 1)
                mLevel -= mStep;
        }
        else if (mZeroCounter >= 0)
            mLevel -= mStep;
        else
            changed = false;
        // Ending the fall here makes later steps leave the level alone until the value rises above
        // it, so the state can come to rest.
        if (mLevel < 0.0f)
        {
            mLevel = 0.0f;
            mZeroCounter = -1;
        }
    }
    else
        mLevel = value;
    // With several frames mLevelFrame is not renewed here. The changed level keeps a ticking meter
    // from resting, so step 2 of the next tick catches up.
    if (changed && (n > 1 ? std::fabs(previous - mLevel) > kUnseenChange : Moved(previous, mLevel)))
        RepaintIfShowing();
    // 5. The peak sinks to the level once its hold ran out.
    if (mSettings.showPeak && mPeakCounter >= 0 && mPeakCounter <= zeroTicks)
    {
        const float oldPeak = mPeak;
        mPeak -= mStep;
        // At zero the peak is finished: -1 skips this step until a higher level sets the counter
        // again.
        if (mPeak <= 0.0f)
        {
            mPeak = 0.0f;
            mPeakCounter = -1;
        }
        else if (mPeakCounter == 0)
        {
            mStep = (mPeak - mLevel) / static_cast<float>(std::max(1, zeroTicks));
            // The next step counts this down to 0 and comes back here, so a peak that has reached
            // the level keeps following it down. Left to run out, the counter would freeze the
            // peak above a falling level.
            mPeakCounter = 1;
        }
        if (n > 1)
        {
            const int frame = VuPictures::PeakFrameFor(n, mPeak);
            if (frame != mPeakFrame)
            {
                mPeakFrame = frame;
                RepaintIfShowing();
            }
        }
        else if (Moved(oldPeak, mPeak))
            RepaintIfShowing();
    }
}

void FallingVuMeter::UpdateAfterChildrenLoading()
{
    const int length = mSettings.vertical ? getHeight() : getWidth();
    // Kept as a share of the length: 3 pixels on a meter of 100 give 0.03. A meter without a
    // length keeps the default and avoids dividing by zero.
    if (length > 0)
        mPeakCursorFraction = static_cast<float>(mSettings.peakCursorSize) / static_cast<float>(length);
}

void FallingVuMeter::UpdateLayout()
{
    mPictures.ReloadSegments(*this);
    const float scaled = static_cast<float>(mSettings.edgeSize) * GetGlobalScale();
    // The clamp keeps the cast within int. A size of 4 at scale 1.5 gives 6 pixels; at scale 0.2
    // it truncates to 0 and is raised to 1.
    mEdgePixels = std::max(1, std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, 0.0f, 1.0e6f)) : 0);
}

void FallingVuMeter::PaintSmartComponent(juce::Graphics& g)
{
    if (!mPictures.PaintLevel(g, *this, mLevel, mLevelFrame, mSettings.vertical, mSettings.invert))
    {
        // No picture: a plain bar in the background colour with an edge where the level ends.
        const int w = getWidth();
        const int h = getHeight();
        const float level = std::clamp(mLevel, 0.0f, 1.0f);
        juce::Rectangle<int> bar = getLocalBounds();
        // With more than one frame set but no picture painted, the bar keeps the full bounds
        // whatever the level is.
        if (mPictures.frameCount <= 1)
        {
            if (mSettings.vertical)
            {
                // The bar grows from the bottom, or from the top when inverted: level 0.25 of 200
                // pixels fills 50, starting at y = 150.
                const int extent = static_cast<int>(level * static_cast<float>(h));
                bar = mSettings.invert ? juce::Rectangle<int>(0, 0, w, extent)
                                       : juce::Rectangle<int>(0, h - extent, w, extent);
            }
            else
            {
                // Horizontal bars grow from the left, or from the right when inverted.
                const int extent = static_cast<int>(level * static_cast<float>(w));
                bar = mSettings.invert ? juce::Rectangle<int>(w - extent, 0, extent, h)
                                       : juce::Rectangle<int>(0, 0, extent, h);
            }
        }
        g.setColour(mBackgroundColour);
        g.fillRect(bar);
        if (juce::Colour(mSettings.edgeColour).getAlpha() != 0)
        {
            // mEdgePixels is 0 until UpdateLayout has run.
            const int edge = std::max(1, mEdgePixels);
            juce::Rectangle<int> line;
            if (mSettings.vertical)
                line = mSettings.invert ? bar.withTop(bar.getBottom() - edge) : bar.withHeight(edge);
            else
                line = mSettings.invert ? bar.withWidth(edge) : bar.withLeft(bar.getRight() - edge);
            g.setColour(juce::Colour(mSettings.edgeColour));
            // The intersection keeps the edge inside a bar thinner than itself; at level 0 the bar
            // is empty and no edge is drawn.
            g.fillRect(line.getIntersection(bar));
        }
    }
    // A peak level with the bar or below it is not drawn.
    if (mSettings.showPeak && std::clamp(mPeak, 0.0f, 1.0f) > mLevel)
        mPictures.PaintPeak(g, *this, mPeak, mPeakFrame, mLevelFrame, mSettings.vertical, mPeakCursorFraction);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
