/*
 * Slides layout items to new positions on a juce timer and holds back a shrink of the container
 * until a move has ended. AppendMove queues a move and starts the timer; timerCallback places the
 * queued items by elapsed clock time and, once none is running, empties the queue, stops the timer
 * and applies the visibilities asked for meanwhile. PackWithMoves computes the end-to-end
 * positions but leaves the placing to its caller's function. A pending size of -1 means that no
 * shrink is waiting.
 */
#include "UIActions/Layout/MovingLayout.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;

MovingLayout::MovingLayout(const std::string& name, const LayoutAttribute& record) : Layout(name, record) {}

MovingLayout::~MovingLayout()
{
    // Stopped here because mMoves and mClock, which the callback uses, are destroyed before the
    // Timer base is.
    stopTimer();
}

void MovingLayout::ReadTiming(xml_tools::Node* child, const std::string& name, int32_t& timeMs, int32_t& nbStep)
{
    timeMs = LeadingInteger(UIBuilderUtils::AttributeText(UIBuilderUtils::GetAttribute("time-ms", child)));
    nbStep = LeadingInteger(UIBuilderUtils::AttributeText(UIBuilderUtils::GetAttribute("nb-step", child)));
    // The callback divides by the duration to get the progress and by the step count to get a
    // timer period; the defaults 500 and 10 give 50 ms.
    if (timeMs <= 0 || nbStep <= 0)
        throw CException("[" + name + "] time-ms and nb-step must be above 0", __FILE__, __LINE__);
}

void MovingLayout::SetLayoutSize(int w, int h)
{
    if (!mContainer)
        return;
    // One smaller side is enough to hold back the whole size. With a 200 x 40 container, 300 x 40
    // is applied at once, while 300 x 30 waits, its extra width included.
    if (mLoading || (w >= mContainer->getWidth() && h >= mContainer->getHeight()))
        mContainer->setBounds(mContainer->getX(), mContainer->getY(), w, h);
    else
    {
        mPendingWidth = w;
        mPendingHeight = h;
    }
}

bool MovingLayout::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // Noted even when the hide is refused below: ResizeLayout may ask IsShown for the new state,
    // and timerCallback uses it to carry out the hide later.
    NoteVisibilityRequest(component, visible);
    if (!mListenComps)
        return true;
    if (!mTabbedGroup)
    {
        ResizeLayout(component);
        return true;
    }
    // A page closed by the tab group stays until the moves end.
    return visible || !component->isVisible();
}

void MovingLayout::RestartFast()
{
    stopTimer();
    startTimer(1);
}

// No time is stamped here. A new move takes its time base from the first callback that meets it,
// so the wait before that tick does not shorten the animation.
void MovingLayout::AppendMove(int32_t itemIndex, juce::Point<int> start, juce::Point<int> end)
{
    stopTimer();
    MoveAnimation move;
    move.startX = start.x;
    move.startY = start.y;
    move.endX = end.x;
    move.endY = end.y;
    move.itemIndex = itemIndex;
    mMoves.push_back(move);
    startTimer(1);
}

// Works in two passes: the first records the relative bounds against the new length, the second
// hands each position to place. In the second a hidden item gets a position but takes no room:
// lengths 100, 50 (hidden) and 80 land at 0, 100 and 100.
void MovingLayout::PackWithMoves(int length, const char* method, const Placer& place)
{
    if (!mContainer)
        return;
    const int thickness = Thickness(*mContainer);
    if (mHorizontal)
        mContainer->ADrawable::SetSize(length, thickness);
    else
        mContainer->ADrawable::SetSize(thickness, length);
    int q = 0;
    for (const auto& item : mItems)
    {
        SmartComponent* c = item.component;
        if (mHorizontal)
            mContainer->SetRelativeChildBounds(c, q, c->getY(), c->getWidth(), c->getHeight());
        else
            mContainer->SetRelativeChildBounds(c, c->getX(), q, c->getWidth(), c->getHeight());
        // Only the file toolbar takes room in the record pass.
        if (IsShown(c) && c->getName() == "toolbarfile")
            q += AxisLength(*c);
    }
    if (mHorizontal)
        SetLayoutSize(length, mContainer->getHeight());
    else
        SetLayoutSize(mContainer->getWidth(), length);
    int p = 0;
    // The container and the item count are tested again each turn because place runs the caller's
    // code in between.
    for (std::size_t i = 0; i < mItems.size() && mContainer; ++i)
    {
        SmartComponent* c = mItems[i].component;
        if (mHorizontal)
            place(c, p, c->getY(), c->getWidth(), c->getHeight());
        else
            place(c, c->getX(), p, c->getWidth(), c->getHeight());
        if (i < mItems.size() && IsShown(c))
        {
            p += AxisLength(*c);
            if (CLog::IsEnabled("gui", CLog::kError))
                CLog::Log("gui", CLog::kError, "ComponentAnimator:", __LINE__, " [ ", method, " ] ",
                          mHorizontal ? "update width of layout " : "update height of layout ", p,
                          " by adding component ", c->getName().toStdString());
        }
    }
}

void MovingLayout::timerCallback()
{
    try
    {
        if (mMoves.empty())
            return;
        const int64_t now = mClock();
        bool done = true;
        // Moving a component can resize the container, and its layout then
        // appends moves: the vector may grow under this loop, so each move
        // is reached by index again after any call out.
        const auto spend = [this](std::size_t k) {
            // A spent move keeps its slot, so the indices of the running loop stay valid. Its
            // equal start and end make later passes skip it.
            mMoves[k] = MoveAnimation();
            mMoves[k].counter = -1;
        };
        for (std::size_t i = 0; i < mMoves.size(); ++i)
        {
            MoveAnimation& move = mMoves[i];
            // The first tick only sets the time base: elapsed stays 0 and the item is put at its
            // start.
            if (!move.ticked)
            {
                move.ticked = true;
                move.lastTick = now;
            }
            if (move.startX == move.endX && move.startY == move.endY)
            {
                spend(i);
                continue;
            }
            if (move.itemIndex < 0 || static_cast<std::size_t>(move.itemIndex) >= mItems.size())
            {
                spend(i);
                continue;
            }
            move.elapsed += static_cast<double>(now - move.lastTick);
            move.lastTick = now;
            // Copied out because setBounds below may grow mMoves and leave the reference move
            // dangling.
            const double elapsed = move.elapsed;
            const double progress = elapsed / static_cast<double>(mTimeMs);
            // From 0 to 100 in 500 ms, 250 ms gives 50; a late tick at 510 ms gives 102, which is
            // cut to 100. The comparison is reversed for a move towards smaller coordinates.
            const auto along = [progress](int32_t from, int32_t to) {
                const double value = std::trunc(from + (to - from) * progress);
                return static_cast<int32_t>(to >= from ? std::min<double>(value, to) : std::max<double>(value, to));
            };
            const juce::Point<int> at(along(move.startX, move.endX), along(move.startY, move.endY));
            SmartComponent* c = mItems[static_cast<std::size_t>(move.itemIndex)].component;
            c->setBounds(at.x, at.y, c->getWidth(), c->getHeight());
            c->repaint();
            // A tick at exactly the duration still counts as running; the move ends on the next
            // one.
            if (elapsed <= mTimeMs)
            {
                ++mMoves[i].counter;
                done = false;
            }
            else
            {
                // Applied when the first move ends, even if others still run. The pending size is
                // reset before setBounds because the resize can re-enter the layout and store a
                // new one.
                if (mPendingWidth != -1 && mPendingHeight != -1 && mContainer)
                {
                    const int width = mPendingWidth;
                    const int height = mPendingHeight;
                    mPendingWidth = -1;
                    mPendingHeight = -1;
                    mContainer->setBounds(mContainer->getX(), mContainer->getY(), width, height);
                }
                spend(i);
            }
        }
        if (!done)
        {
            // The 1 ms timer from AppendMove is left as it is; this period applies only if the
            // timer was stopped during the pass.
            if (!isTimerRunning())
                startTimer(std::max(1, mTimeMs / mNbStep));
            return;
        }
        mMoves.clear();
        stopTimer();
        // Hidings refused while moving happen now.
        for (const auto& item : mItems)
            item.component->juce::Component::setVisible(IsShown(item.component));
    }
    catch (const std::exception& error)
    {
        // The moves stay queued, but none advances until the timer is started again.
        stopTimer();
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
