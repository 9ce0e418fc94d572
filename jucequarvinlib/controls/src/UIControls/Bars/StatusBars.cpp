/*
 * Shows progress in three looks, JUCE's own bar, a painted horizontal bar and a circular arc,
 * behind one Show and Hide interface. Show keeps a pointer to the caller's double, not a copy, and
 * the painted looks poll it with a timer and repaint when it changes. StatusBarControlled adds one
 * or two parameters to a look: it copies the progress into the bar's own value, shows that, and
 * starts a hide timer once nothing is left to report.
 */
#include "UIControls/Bars/StatusBars.h"

#include "UIControls/Bars/BarText.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "UIControls/Messages/MessageBuilderExtension.h"
#include "UIControls/ParamDataText.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
// Only the position within the sweep's two-second period is used, so a change of the system clock
// makes the busy block jump and has no other effect.
int64_t ClockMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The default applies only when the attribute is absent; a value that is present may use the
// shared constants.
bool ReadFlag(const char* name, xml_tools::Node* node, SShared& shared, bool defaultValue)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr);
    if (!attribute)
        return defaultValue;
    return xml_tools::GetBoolAttributeWithMacros(attribute, UIBuilderUtils::NodeName(node), shared.numericConstants,
                                                 shared.stringConstants);
}

// Reads the attributes of the painted looks; none for the JUCE bar.
template <typename Bar>
void ReadLookAttributes(Bar&, xml_tools::Node*, SShared&)
{
}

// Chosen by the Bar type that Create passes. The specialisations must stay above the explicit
// instantiations at the end, or the empty general version would already have been picked.
template <>
void ReadLookAttributes(ProgressBar& bar, xml_tools::Node* node, SShared& shared)
{
    bar.mFullHide = ReadFlag("full-hide", node, shared, false);
    bar.mConcatenate = ReadFlag("concatenate-percent-and-status", node, shared, false);
}

template <>
void ReadLookAttributes(CircularStatusBar& bar, xml_tools::Node* node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const std::string context = UIBuilderUtils::NodeName(node);
    // Radius and thickness are stored unscaled and multiplied by the global scale at paint time.
    bar.mRadius = UIBuilderUtils::GetMandatoryAttributeFloat(context, "radius", node, style, shared.numericConstants);
    bar.mThickness =
        UIBuilderUtils::GetMandatoryAttributeFloat(context, "thickness", node, style, shared.numericConstants);
}
}  // namespace

// ---- IStatusBar -----------------------------------------------------------------------

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
}

// Handles the hide timer alone; the polling bars treat their own timer first and pass the other
// ids on to here.
void IStatusBar::timerCallback(int timerId)
{
    if (timerId == kHideTimer)
        Hide();
}

// Copies the value into the bar, so unlike with Show the caller need not keep a variable alive.
void IStatusBar::SetProgress(double value, bool showPercent)
{
    mOwnValue = value;
    Show(&mOwnValue, showPercent, std::string());
}

// ---- StatusBar ------------------------------------------------------------------------

StatusBar::~StatusBar()
{
    mBar.reset();
}

// The source must outlive the display, because juce::ProgressBar holds a reference to it and keeps
// reading it. A null source just removes the current bar.
void StatusBar::Show(double* source, bool showPercent, const std::string& text)
{
    // A JUCE bar is tied to one double for life, so a new source needs a new bar.
    if (mBar)
        Hide();
    if (source == nullptr)
        return;
    mBar = std::make_unique<juce::ProgressBar>(*source);
    if (GetForegroundColour() != DeclarativeUI::kColourNotSet)
        mBar->setColour(juce::ProgressBar::foregroundColourId, juce::Colour(GetForegroundColour()));
    // JUCE writes the percentage itself until a text is set, so the text is set only when no
    // percentage is wanted.
    if (!showPercent)
        mBar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    // Leaves one pixel free above, below and at the right: at a height of 20 the bar covers rows 1
    // to 18.
    mBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(mBar.get());
}

void StatusBar::Hide()
{
    // Stopped first, so that a countdown from this display cannot close a later one.
    stopTimer(kHideTimer);
    if (mBar)
    {
        removeChildComponent(mBar.get());
        mBar.reset();
    }
}

void StatusBar::PaintSmartComponent(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(DeclarativeUI::kColourNotSet), false);
}

// ---- IPollingStatusBar ------------------------------------------------------------------

void IPollingStatusBar::Show(double* source, bool showPercent, const std::string& text)
{
    // A pending hide would close the new display too early. Polling is started again below only if
    // this source needs it.
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
    mSource = source;
    mShown = true;
    // Taken before the text is built, since the label and the first comparison in timerCallback
    // both start from it.
    mLastValue = CurrentValue();
    mShowPercent = showPercent;
    if (showPercent)
        SetText(BarText::PercentText(mLastValue, BarText::PercentPrefix(mConcatenate, text)));
    else
        SetText(text);
    // While the bar is invisible no timer is started; visibilityChanged does that when the bar
    // appears.
    if (isVisible())
    {
        // The bar's own value within [0, 1] needs no polling, as a new one arrives through another
        // Show. A foreign source can change unannounced, and a busy value needs repeated repaints
        // to move its block.
        if (mSource != &mOwnValue || !BarText::IsProgress(mLastValue))
            startTimer(kPollTimer, kPollMs);
        repaint();
    }
}

void IPollingStatusBar::Hide()
{
    stopTimer(kHideTimer);
    mShown = false;
    // Without this reset, a status text arriving after the hide would still meet a finished 1.0 in
    // UpdateViewFromModel and start another countdown instead of staying on screen.
    mOwnValue = 0.0;
    stopTimer(kPollTimer);
    // Else the last text and span stay on screen until something else paints there.
    repaint();
}

void IPollingStatusBar::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mShown)
        startTimer(kPollTimer, kPollMs);
    else
        stopTimer(kPollTimer);
}

void IPollingStatusBar::timerCallback(int timerId)
{
    if (timerId != kPollTimer)
    {
        IStatusBar::timerCallback(timerId);
        return;
    }
    const double value = CurrentValue();
    // Compared bit for bit: a NaN source still counts as unchanged.
    if (std::memcmp(&value, &mLastValue, sizeof value) != 0)
    {
        mLastValue = value;
        // The label is rebuilt for values in range only; when the source turns busy, the previous
        // text stays.
        if (BarText::IsProgress(value) && mShowPercent)
            SetText(BarText::PercentText(value, BarText::PercentPrefix(mConcatenate, mStatusText)));
        repaint();
    }
    else if (!BarText::IsProgress(mLastValue))
        repaint();
}

// ---- ProgressBar --------------------------------------------------------------------------

void ProgressBar::PaintSmartComponent(juce::Graphics& g)
{
    // With full-hide not even the background is painted while the bar is hidden; without it the
    // empty track remains.
    if (mFullHide && !mShown)
        return;
    FillBackground(g, false, false, juce::Colour(DeclarativeUI::kColourNotSet), false);
    if (mSource != nullptr && mShown)
    {
        const float width = static_cast<float>(getWidth());
        const auto span = BarText::FilledSpan(*mSource, width, ClockMicros());
        // Limits the rounded clip to the fill; it is undone at the end of this block, before the
        // text is drawn.
        juce::Graphics::ScopedSaveState state(g);
        if (mRoundedCorners != kNoSide)
        {
            juce::Path clip;
            // The clip is the outline of the whole bar, not of the filled span, so only the ends
            // of the bar are rounded and the moving edge stays straight.
            clip.addRoundedRectangle(getLocalBounds().toFloat(), GetRoundedCornersSize());
            g.reduceClipRegion(clip);
        }
        g.setColour(juce::Colour(GetForegroundColour()));
        g.fillRect(juce::Rectangle<float>(span.start, 0.0f, std::max(0.0f, span.end - span.start),
                                          static_cast<float>(getHeight())));
    }
    // A hidden bar keeps its last text for the next show, not on screen.
    if (mSource != nullptr && mShown)
        DrawText(g, false);
}

// ---- CircularStatusBar --------------------------------------------------------------------

void CircularStatusBar::PaintSmartComponent(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(DeclarativeUI::kColourNotSet), false);
    if (mSource == nullptr || !mShown)
        return;
    const double value = *mSource;
    // A busy value has no angle to draw, so the text stands in for the arc.
    if (!BarText::IsProgress(value))
    {
        DrawText(g, false);
        return;
    }
    const float scale = GetGlobalScale();
    const float radius = mRadius * scale;
    const float cx = static_cast<float>(getWidth()) / 2.0f;
    const float cy = static_cast<float>(getHeight()) / 2.0f;
    juce::Path arc;
    // JUCE measures arc angles clockwise from twelve o'clock, so 0.25 ends at three o'clock and
    // 1.0 closes the circle.
    arc.addCentredArc(cx, cy, radius, radius, 0.0f, 0.0f,
                      static_cast<float>(value) * juce::MathConstants<float>::twoPi, true);
    g.setColour(juce::Colour(GetForegroundColour()));
    // Butt caps end the stroke exactly at the angle; round or square caps would make it look
    // further along.
    g.strokePath(arc, juce::PathStrokeType(mThickness * scale, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt));
}

// ---- StatusBarControlled -------------------------------------------------------------------

template <typename Bar>
StatusBarControlled<Bar>::StatusBarControlled(const std::string& name,
                                              DeclarativeUI::IParameterControllerGenerator* generator,
                                              const std::vector<uint32_t>& paramIds)
    : Bar(name), IViewControlled(generator, paramIds, this)
{
    // The order of the ids gives them their roles: progress first, status second. The status id is
    // set only when there are exactly two.
    mProgressId = GetParamIdFromIdx(0);
    if (paramIds.size() == 2)
        mStatusId = GetParamIdFromIdx(1);
}

template <typename Bar>
StatusBarControlled<Bar>::~StatusBarControlled() = default;

template <typename Bar>
DeclarativeUI::SmartComponent* StatusBarControlled<Bar>::Create(xml_tools::Node* node, const std::string& name,
                                                                SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // Without a parameter a plain bar is made, which shows nothing by itself and waits for code to
    // call Show.
    if (ids.empty())
    {
        auto bar = std::make_unique<Bar>(name);
        ReadLookAttributes<Bar>(*bar, node, shared);
        return bar.release();
    }
    // More than two ids are cut down to the first, so three ids behave like one and the status is
    // dropped too.
    if (ids.size() > 2)
        ids.resize(1);
    const int hideMs = DeclarativeUI::GetBoundedAttribute<int>("time-to-hide", node, nullptr, kDefaultHideMs,
                                                               shared.numericConstants,
                                                               std::numeric_limits<int32_t>::max());
    auto bar = std::make_unique<StatusBarControlled<Bar>>(name, shared.generator, ids);
    // Keeps the delay at 1 ms or more, so "0" hides the bar almost at once.
    bar->mHideMs = std::max(1, hideMs);
    // These were plain strings thrown through the builder, which only
    // catches exceptions: the host went down with them.
    if (bar->GetParameterController(bar->mProgressId)->IsDataParameter())
        throw CException("StatusBar first param should be a float (Progress)", "Create", __LINE__);
    if (ids.size() == 2 && !bar->GetParameterController(bar->mStatusId)->IsDataParameter())
        throw CException("StatusBar second param should be a data (Status)", "Create", __LINE__);
    if (record.showTooltip)
        MessageBuilderExtension::RegisterParamTooltip(bar.get(), bar.get(), node, shared);
    ReadLookAttributes<Bar>(*bar, node, shared);
    // The refresh comes last, when the parameter kinds are checked and the look is read, so that
    // values reach a bar that is fully set up. Until the release below, an exception frees the
    // bar.
    bar->RefreshAllParameters();
    return bar.release();
}

// A value of 0.5 shows the percentage. At 0 with a text, the text stays up; at 1 with a text, it
// is shown and the countdown starts; at 0 or 1 without a text, only the countdown runs.
template <typename Bar>
void StatusBarControlled<Bar>::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        if (paramId == mProgressId)
            this->mOwnValue = GetParameterController(mProgressId)->GetValue();
        else if (paramId == mStatusId)
            this->mStatusText = ParamDataText(*GetParameterController(mStatusId));
        // Tested after the values are stored, so an invisible bar still remembers the latest
        // progress and status.
        if (!this->isVisible())
            return;
        const double value = this->mOwnValue;
        // Both ends are excluded on purpose: 0 and 1 count as idle and finished here, although
        // IsProgress accepts them.
        if (value > 0.0 && value < 1.0)
        {
            this->Show(&this->mOwnValue, true, this->mStatusText);
            this->repaint();
            return;
        }
        if (!this->mStatusText.empty())
        {
            this->Show(&this->mOwnValue, false, this->mStatusText);
            if (value < 1.0)
            {
                this->repaint();
                return;
            }
        }
        // A running countdown is left alone, so repeated updates without a text cannot put off the
        // hide. In the polling looks a text has just gone through Show, which stopped the timer,
        // so there the countdown starts afresh.
        if (!this->isTimerRunning(IStatusBar::kHideTimer))
        {
            this->repaint();
            this->startTimer(IStatusBar::kHideTimer, mHideMs);
        }
        this->repaint();
    }
    catch (const std::exception& e)
    {
        // Errors are logged and end here, so a failing parameter read does not reach whoever
        // announced the change.
        CLog::Log("gui", CLog::kError, "StatusBars:", __LINE__, " [ UpdateViewFromModel ] ", e.what());
    }
}

// The template's members are defined in this source file, so each look needs its line here;
// without it, users of that look would fail to link.
template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;

}  // namespace Quarvin::JuceQuarvinLib
