/*
 * Slides between the tabs of a group whose current tab follows a parameter. A parameter change
 * leads through SelectTab to Select, which either jumps straight to the new page or sets the
 * target, direction and step counter and lets the timer do the rest. Each timer tick then moves
 * the leaving and coming pages side by side, blurred by their speed, until the last ticks report
 * the change and settle the new page. mCurrentIndex stays on the leaving tab during a slide and
 * takes over mTargetIndex only at its end, or when another selection interrupts it.
 */
#include "UIActions/SlidingTabbedGroup.h"

#include "UIActions/BlurableComponent.h"
#include "UIActions/TabMaths.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "math/SaturatingCast.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;

SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(const std::string& name,
                                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                                           uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    // The timer goes before the tabs it moves.
    stopTimer();
}

void SlidingTabbedGroupControlled::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    TabbedGroupControlled::ReadAttributes(node, shared);
    using namespace UIBuilderUtils;
    const Node* style = GetPredefinedStyle(node, shared);
    // Yields nothing when the attribute is found nowhere, so the members below keep the values
    // they had.
    const auto number = [&](const char* name) -> std::optional<double> {
        if (const auto* attribute = GetAttribute(name, node, style))
            return EvaluateAttribute(attribute, shared.numericConstants);
        return std::nullopt;
    };
    if (const auto value = number("circular-order"))
        mCircularOrder = *value != 0.0;
    if (const auto value = number("horizontal-sliding"))
        mHorizontalSliding = *value != 0.0;
    if (const auto value = number("time-ms"))
    {
        // The step count is derived from the duration, so the two must change together.
        mTimeMs = SaturatingCast<int32_t>(*value);
        mSteps = Tabs::SlideSteps(mTimeMs);
    }
    if (const auto* attribute = GetAttribute("easing", node, style))
        mEasing = Easing::EasingTypeFromString(AttributeText(attribute));
}

SmartComponent* SlidingTabbedGroupControlled::PageOf(int32_t index) const
{
    // Checked before the cast, since a negative index would become a huge unsigned one.
    if (!HasTab(index))
        return nullptr;
    const auto& pages = mTabs[static_cast<std::size_t>(index)].pages;
    return pages.empty() ? nullptr : pages.front();
}

// Leaves the position of the chosen page alone; the other pages are closed and moved back to the
// origin. Tabs without a page are skipped.
void SlidingTabbedGroupControlled::ShowOnly(int32_t index)
{
    for (int32_t i = 0; i < static_cast<int32_t>(mTabs.size()); ++i)
        if (auto* page = PageOf(i))
        {
            if (i == index)
                page->OpenComponent({});
            else
            {
                if (page->isVisible())
                    page->CloseComponent({});
                // A page cut off mid-slide rests at the origin again, hidden.
                page->setTopLeftPosition(0, 0);
            }
        }
}

void SlidingTabbedGroupControlled::BlurPage(SmartComponent* page, float amount)
{
    // The cast also gives null for a null page, so callers can pass the result of PageOf
    // unchecked.
    auto* blurable = dynamic_cast<BlurableComponent*>(page);
    if (!blurable)
        return;
    if (amount <= 0.0f)
    {
        blurable->SetBlur(0, 0.0f);
        return;
    }
    // The amount is a fraction of the page size along the slide: 0.004 on a page 500 wide gives a
    // blur of 2.
    const float size = static_cast<float>(mHorizontalSliding ? page->getWidth() : page->getHeight());
    blurable->SetBlur(mHorizontalSliding ? 1 : 2, amount * size);
}

// Unlike the plain bound group, a sliding group keeps following its parameter after load.
void SlidingTabbedGroupControlled::SelectTab(int32_t, bool)
{
    const SelectDepth depth(*this);
    if (depth.Entered())
        Select(IndexFromParameter());
}

void SlidingTabbedGroupControlled::SelectTabFromParameter()
{
    SelectTab(0, false);
}

void SlidingTabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    try
    {
        SelectTab(0, false);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[SlidingTabbedGroupControlled ", GetName(), "] ", error.what());
    }
}

void SlidingTabbedGroupControlled::Select(int32_t index)
{
    const bool running = isTimerRunning();
    if (running)
    {
        // Already sliding there, so the slide goes on undisturbed.
        if (index == mTargetIndex)
        {
            mFirstDone = true;
            return;
        }
        BlurPage(PageOf(mCurrentIndex), 0.0f);
        // An interrupted slide counts as done: going from 0 to 1 when 2 is asked for, the new
        // slide leaves from 1.
        mCurrentIndex = mTargetIndex;
    }
    else if (index == mCurrentIndex)
    {
        mFirstDone = true;
        return;
    }
    // A parameter with more values than tabs: the extra values show nothing new.
    if (!HasTab(index) || !HasTab(mCurrentIndex))
        return;
    mTargetIndex = index;
    // Closes whatever an interrupted slide left showing, apart from the page the new slide starts
    // from.
    ShowOnly(mCurrentIndex);
    mStepCounter = 0;
    mBackward = Tabs::SlidesBackward(mCurrentIndex, mTargetIndex, static_cast<int32_t>(mTabs.size()), mCircularOrder);
    // The live timer carries on with the new target and the counter back at 0.
    if (running)
        return;
    // Only the first selection skips the animation, so the interface opens directly on the
    // parameter's tab. An index without a tab returned earlier and does not use up that first
    // jump.
    if (mFirstDone)
    {
        mLastEased = mBackward ? 0.0f : 1.0f;
        startTimer(kStepMs);
        return;
    }
    mFirstDone = true;
    ShowOnly(mTargetIndex);
    mCurrentIndex = mTargetIndex;
}

void SlidingTabbedGroupControlled::timerCallback()
{
    try
    {
        OnAnimationStep();
    }
    catch (const std::exception& error)
    {
        // Stopped first, so that a failing step is not repeated and logged on every tick.
        stopTimer();
        CLog::Log("gui", CLog::kError, "[SlidingTabbedGroupControlled ", GetName(), "] ", error.what());
    }
}

void SlidingTabbedGroupControlled::OnAnimationStep()
{
    // With mSteps at 10, ticks 1 to 9 move the pages, tick 10 reports the change and closes the
    // old page, and tick 11 stops the timer and settles the new one.
    ++mStepCounter;
    SmartComponent* leaving = PageOf(mCurrentIndex);
    if (!leaving)
    {
        stopTimer();
        return;
    }
    SmartComponent* coming = PageOf(mTargetIndex);
    if (mStepCounter < mSteps)
    {
        if (!coming)
            return;
        const float eased =
            Easing::Ease(mEasing, static_cast<float>(mStepCounter) / static_cast<float>(mSteps));
        const int32_t w = leaving->getWidth();
        const int32_t h = leaving->getHeight();
        const auto offset = Tabs::SlideOffsetAt(eased, w, h, mBackward);
        // Blur in proportion to the distance moved since the last step.
        const float blur = 0.04f * std::abs(eased - mLastEased);
        mLastEased = eased;
        BlurPage(leaving, blur);
        BlurPage(coming, blur);
        // The pages stay exactly one width or height apart, so they touch without overlapping.
        // With a width of 200, a forward offset of 150 puts the leaving page at -50 and the coming
        // one at 150; a backward offset of 50 puts them at 50 and -150.
        if (mHorizontalSliding)
        {
            leaving->setTopLeftPosition(mBackward ? offset.dx : offset.dx - w, 0);
            coming->setTopLeftPosition(mBackward ? offset.dx - w : offset.dx, 0);
        }
        else
        {
            leaving->setTopLeftPosition(0, mBackward ? offset.dy : offset.dy - h);
            coming->setTopLeftPosition(0, mBackward ? offset.dy - h : offset.dy);
        }
        // Opened only after being placed, so a page does not flash at its old position.
        if (!leaving->isVisible())
            leaving->OpenComponent({});
        if (!coming->isVisible())
            coming->OpenComponent({});
        return;
    }
    if (mStepCounter == mSteps)
    {
        BlurPage(leaving, 0.0f);
        BlurPage(coming, 0.0f);
        // The tab that becomes visible, as the plain group reports it.
        mSwitchVisible(mTargetIndex);
        mChangeFinishedForComponent(mTargetIndex);
        // Both are the same page when a slide was interrupted by an index without a tab, since
        // Select had already moved mCurrentIndex to the target; closing it would hide the page
        // just shown.
        if (leaving != coming)
        {
            leaving->CloseComponent({});
            leaving->setTopLeftPosition(0, 0);
        }
        // A one-step slide never opened the new page.
        if (coming && !coming->isVisible())
            coming->OpenComponent({});
        return;
    }
    stopTimer();
    if (coming)
    {
        // The moving ticks end one step short of the full slide, so the exact resting position is
        // set here.
        coming->setTopLeftPosition(0, 0);
        coming->repaint();
        mCurrentIndex = mTargetIndex;
    }
    mChangeFinished();
}

void SlidingTabbedGroupControlled::onAllGUILoaded()
{
    TabbedGroupControlled::onAllGUILoaded();
    // PageOf uses only the first page of a tab, so further pages would never be slid or hidden.
    // The check waits until the base class has finished its own loading step.
    if (HasTabWithSeveralPages())
        throw CException("SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:" +
                             GetName(),
                         "onAllGUILoaded", __LINE__);
}

}  // namespace Quarvin::JuceQuarvinLib
