/*
 * Feeds one bound level parameter through VuBallistics and asks for repaints where the subclass
 * finds a change worth showing. InitFromXML fills in the time constants and the scale, and
 * UpdateAfterChildrenLoading starts the ticks once the size can be read. From then on a new value
 * only sets the target while the timer runs, and each tick moves level and peak one step. The
 * timer stops when a tick changes nothing.
 */
#include "UIMeters/VuMeters/IVuMeter.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/Showing.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

// No timer starts here: the times are not read yet, and a step calls NeedsRepaint, which only a
// subclass provides.
IVuMeter::IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

IVuMeter::~IVuMeter()
{
    // The subclass part is already gone at this point, so a later tick would run into the pure
    // virtual NeedsRepaint.
    stopTimer();
}

void IVuMeter::InitFromXML(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    const auto flag = [&](const char* name, bool fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, context, shared.numericConstants) : fallback;
    };
    const auto number = [&](const char* name, double fallback) {
        return Utils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants);
    };
    mVertical = !flag("horizontal", false);
    mBallistics.releaseTicks = MsToTicks(number("release-time", 400.0));
    // Needs releaseTicks from the line before: without its own attribute the peak falls as fast as
    // the level, and the ticks are turned back into milliseconds because MsToTicks expects those.
    mBallistics.peakReleaseTicks =
        MsToTicks(number("peak-release-time", static_cast<double>(mBallistics.releaseTicks) * kVuTickMs));
    mBallistics.peakHoldTicks = MsToTicks(number("peak-hold-time", 400.0));
    const double cursor = number("peak-cursor-size", 0.0);
    // Negative, huge and NaN sizes all fail this test and give 0, so the cast stays in range. A
    // size of 0.5 also truncates to 0.
    mPeakCursorSize = cursor > 0.0 && cursor < 1.0e6 ? static_cast<int>(cursor) : 0;
    mInvert = flag("invert", false);
    const std::string mapping = Utils::GetAttributeString("vu-mapping", node, style, "ppm", shared);
    if (mapping == "ppm")
        mScale = VuScale::kPpm;
    else if (mapping == "param")
        mScale = VuScale::kParam;
    else
        throw CException("vu-mappingargument for component " + getName().toStdString() +
                             "is not a valid vu-meter mapping.",
                         "IVuMeter", __LINE__);
    // Either value at 0 turns the peak off, and UpdateLevel then skips its half for the peak.
    mBallistics.peakEnabled = mBallistics.peakHoldTicks > 0 && mPeakCursorSize > 0;
}

float IVuMeter::MapValue(float value)
{
    switch (mScale)
    {
    case VuScale::kPpm:
        return MapPpm(value);
    case VuScale::kParam:
        if (auto* controller = GetParameterController(kNoParam))
            return MapParamScale(value, controller->GetMapping());
        return 0.0f;
    }
    return 0.0f;
}

void IVuMeter::UpdateViewFromModel(uint32_t)
{
    auto* controller = GetParameterController(kNoParam);
    if (!controller)
        return;
    // While the timer runs, only the target changes, so values arriving faster than the ticks do
    // not speed up the movement; the last one before a tick counts.
    mBallistics.target = MapValue(controller->GetValue());
    if (isTimerRunning())
        return;
    // At rest the ticks are stopped: a new value starts them again.
    if (mBallistics.NeedsTimer())
        startTimer(kVuTickMs);
    else
        UpdateLevel();
}

void IVuMeter::timerCallback()
{
    try
    {
        // A full copy, since SameState needs the values from before the step.
        const VuBallistics before = mBallistics;
        UpdateLevel();
        // A tick that changed nothing repeats itself until the next value.
        if (mBallistics.SameState(before))
            stopTimer();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "IVuMeter [ timerCallback ] ", e.what());
    }
}

void IVuMeter::UpdateLevel()
{
    const float oldLevel = mBallistics.level;
    mBallistics.StepLevel();
    // Has to be asked before OnLevelUpdated: a subclass may compare the new value with the frame
    // it has stored, and the hook replaces that frame. Asked afterwards, the two would match and
    // no repaint would follow.
    const bool repaintLevel = NeedsRepaint(false, oldLevel, mBallistics.level) && DeclarativeUI::IsShownInWindow(*this);
    OnLevelUpdated();
    if (repaintLevel)
        DeclarativeUI::RepaintAtNextFrame(*this);
    if (!mBallistics.peakEnabled)
        return;
    const float oldPeak = mBallistics.peak;
    mBallistics.StepPeak();
    // The same order holds for the peak: test first, then the hook.
    const bool repaintPeak = NeedsRepaint(true, oldPeak, mBallistics.peak) && DeclarativeUI::IsShownInWindow(*this);
    OnPeakUpdated();
    if (repaintPeak)
        DeclarativeUI::RepaintAtNextFrame(*this);
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    const int length = GetLength();
    // A meter without a size yet keeps the default fraction.
    if (length > 0)
        mPeakCursorFraction = static_cast<float>(mPeakCursorSize) / static_cast<float>(length);
    // Ticks may begin before the first value; the first one that changes nothing stops them.
    if (mBallistics.NeedsTimer())
        startTimer(kVuTickMs);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
