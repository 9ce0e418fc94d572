/*
 * Shows one named child inside a viewport and lets the user scroll and zoom it. Zooming changes
 * the bounds of that attached component, while scrolling moves the view over it.
 * UpdateAfterChildrenLoading must first move the child into the viewport and hook up the mouse and
 * button listeners. View changes come back through VisibleAreaChanged, which stores the position
 * as proportions that UpdateLayout uses to restore the view after a resize. One timer reports the
 * end of scrolling and another scrolls on while a child is dragged; both end in timerCallback.
 */
#include "UIControls/Layout/ZoomableComponent.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

// Passes each change of the visible area on to the registered listeners, among them the
// ZoomableComponent, which adds itself in its constructor.
void QuarvinViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    for (auto* listener : mListeners)
        listener->VisibleAreaChanged(area);
}

namespace ZoomMaths
{

// Reverses ProportionOf, whose result is negative for scrolled content. Content 1000 wide in a
// view of 400 with proportion -0.25 gives 600 * 0.25 = 150. Negative and non-finite results become
// 0.
int RestoredViewPosition(int contentExtent, int viewExtent, float proportion)
{
    const double position = std::round(static_cast<double>(contentExtent - viewExtent) * -proportion);
    if (!std::isfinite(position) || position < 0.0)
        return 0;
    // The cap comes before the cast, because converting a double outside the int range is
    // undefined.
    return position > 2147483647.0 ? 2147483647 : static_cast<int>(position);
}

// The attached position is zero or negative while scrolled: at -150, with content 1000 and view
// 400, the result is -150 / 600 = -0.25.
float ProportionOf(int attachedPosition, int attachedExtent, int viewExtent)
{
    const int extent = attachedExtent - viewExtent;
    // A content no larger than the view restores to position 0.
    if (extent == 0)
        return 0.0f;
    return static_cast<float>(attachedPosition) / static_cast<float>(extent);
}

// The anchor stays in place when shift equals 1 - factor and anchorX uses the same coordinates as
// x. With x -100, width 1000, anchor 300, factor 1.1 and shift -0.1, the span starts at -140 and
// is 1100 wide. The anchor lay 400 of 1000 along, and -140 + 0.4 * 1100 is 300 again. Once
// minWidth takes effect the start is not corrected, so the anchor moves.
juce::Range<int> ZoomedSpan(int x, int width, int anchorX, double factor, double shift, int minWidth)
{
    const double newX = x + (anchorX - x) * shift;
    const double newWidth = std::max(width * factor, static_cast<double>(minWidth));
    const auto clampInt = [](double v) {
        return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    return juce::Range<int>::withStartAndLength(clampInt(newX), std::max(minWidth, clampInt(newWidth)));
}

}  // namespace ZoomMaths

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName,
                                     const std::string& controllerName, bool zooming, bool stretchWidth,
                                     bool buttonCombos, bool scrollXOnDrag, bool useKeyboard)
    : SmartComponent(name),
      mAttachedName(attachedName),
      mControllerName(controllerName),
      mZooming(zooming),
      mStretchWidth(stretchWidth),
      mButtonCombos(buttonCombos),
      mScrollXOnDrag(scrollXOnDrag),
      mUseKeyboard(useKeyboard)
{
    setBufferedToImage(false);
    mViewport.setWantsKeyboardFocus(useKeyboard);
    // Paired with RemoveListener in the destructor, since the viewport's list holds plain
    // pointers.
    mViewport.AddListener(this);
    // Carries 1 on a view change and 0 once the view has rested for 500 ms.
    RegisterSignal("IsScrolling", DeclarativeUI::e_void_int, &mIsScrolling);
    RegisterSlot<void(int)>("ChildDraggedY", DeclarativeUI::e_void_int, [this](int y) { ChildDraggedY(y); });
    RegisterSlot<void()>("ScrollToTopLeft", DeclarativeUI::e_void_void, [this] { ScrollToTopLeft(); });
    RegisterSlot<void()>("ScrollToBottomRight", DeclarativeUI::e_void_void, [this] { ScrollToBottomRight(); });
    RegisterSlot<void(double, double)>("ScrollToProportion", DeclarativeUI::e_void_double_double,
                                       [this](double px, double py) { ScrollToProportion(px, py); });
}

ZoomableComponent::~ZoomableComponent()
{
    // The slots capture this, so incoming connections are cut before the members they use are torn
    // down.
    DisconnectAllIncoming();
    stopTimer(kScrollEndTimer);
    stopTimer(kDragScrollTimer);
    for (auto* button : {mZoomIn, mZoomOut})
        if (button)
            button->RemoveListener(this);
    if (mController)
        mController->removeMouseListener(this);
    // Unregistered before the viewed component is cleared, so that a change of the visible area
    // caused by the clearing cannot reach VisibleAreaChanged and start a timer again.
    mViewport.RemoveListener(this);
    // The attached component stays owned by the relative-child records.
    mViewport.setViewedComponent(nullptr, false);
}

SmartComponent* ZoomableComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    using namespace UIBuilderUtils;
    const Node* style = GetPredefinedStyle(node, shared);
    const auto* attached = GetAttribute("attached_comp", node);
    ThrowRequiredAttributeMissing(attached, __FILE__, __LINE__, "attached_comp");
    const std::string attachedName = GetAttributeString("attached_comp", node, nullptr, "", shared);
    const auto* controllerAttr = GetAttribute("controller_comp", node);
    const std::string controllerName = controllerAttr ? AttributeText(controllerAttr) : std::string();
    const auto boolAttr = [&](const char* attrName, bool defaultValue) {
        const auto* attribute = GetAttribute(attrName, node);
        return attribute ? xml_tools::GetBoolAttribute(attribute, NodeName(node)) : defaultValue;
    };
    const bool zooming = boolAttr("zooming", true);
    const bool stretch = boolAttr("stretch-width", false);
    bool showVertical = true;
    bool showHorizontal = true;
    // "vertical" or "horizontal" shows that bar alone; other text is read as a boolean for both
    // bars.
    if (const auto* bars = GetAttribute("show-scrollbar", node))
    {
        const std::string text = AttributeText(bars);
        if (text == "vertical")
            showHorizontal = false;
        else if (text == "horizontal")
            showVertical = false;
        else
            showVertical = showHorizontal = xml_tools::GetBoolAttribute(bars, NodeName(node));
    }
    const bool scrollWithoutBar = boolAttr("scroll-without-bar", true);
    const auto* barWidthAttr = GetAttribute("scrollbar-width", node);
    const double barWidth = barWidthAttr ? std::trunc(EvaluateAttribute(barWidthAttr, shared.numericConstants)) : 0.0;
    const bool combos = boolAttr("button-combos", true);
    const bool scrollX = boolAttr("scroll-x-on-drag", true);
    const bool keyboard = boolAttr("use-keyboard", true);
    const auto constBool = [&](const char* attrName) {
        const auto* attribute = GetAttribute(attrName, node, style);
        return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, NodeName(node), shared.numericConstants)
                         : false;
    };
    const bool adaptHeight = constBool("adapt-to-children-height");
    const int maxHeight = DeclarativeUI::GetBoundedAttribute<int32_t>("max-height", node, style, 0,
                                                                      shared.numericConstants, 2147483647);
    const bool adaptWidth = constBool("adapt-to-children-width");
    const int maxWidth = DeclarativeUI::GetBoundedAttribute<int32_t>("max-width", node, style, 0,
                                                                     shared.numericConstants, 2147483647);
    // AdaptToChildren handles one axis per call and would ignore the width if both flags were set.
    if (adaptHeight && adaptWidth)
        throw CException(name + " : A zoomable comp can't adapt to children both width and height.", __FILE__,
                         __LINE__);
    // Checked ahead of the cast to int below, which is undefined for NaN or for values beyond the
    // int range.
    if (!std::isfinite(barWidth) || std::abs(barWidth) > 1.0e6)
        throw CException("attribute scrollbar-width out of range", __FILE__, __LINE__);

    // The unique_ptr holds the component while it is being configured; release then passes
    // ownership to the caller.
    auto zoomable = std::make_unique<ZoomableComponent>(name, attachedName, controllerName, zooming, stretch, combos,
                                                        scrollX, keyboard);
    auto& viewport = zoomable->GetViewport();
    // Horizontal scrolling without a bar also requires scroll-x-on-drag.
    viewport.setScrollBarsShown(showVertical, showHorizontal, scrollWithoutBar, scrollWithoutBar && scrollX);
    viewport.setScrollBarThickness(static_cast<int>(barWidth));
    const float scale = shared.globalScale > 0.0f ? shared.globalScale : 1.0f;
    // Stored without the global scale, which UpdateLayout multiplies in again: 20 at scale 2 is
    // kept as 10 and becomes 15 if the scale changes to 1.5.
    zoomable->SetScrollBarWidth(barWidth / scale);
    zoomable->SetAdaptHeight(adaptHeight, maxHeight);
    zoomable->SetAdaptWidth(adaptWidth, maxWidth);
    return zoomable.release();
}

// Looks the component up by name on each call instead of keeping a pointer, so callers must handle
// null.
SmartComponent* ZoomableComponent::GetAttachedComponent() const
{
    return FindChild(mAttachedName);
}

void ZoomableComponent::AutoScroll(int x, int y, int border, int speed)
{
    // Viewport::autoScroll expects coordinates relative to the view: y 500 in the content with the
    // view at 450 becomes 50.
    const auto view = mViewport.getViewPosition();
    mViewport.autoScroll(x - view.x, y - view.y, border, speed);
}

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    auto* attached = GetAttachedComponent();
    if (!attached)
        throw CException("ZoomableComponent " + getName().toStdString() + " : undefined attached_comp " +
                             mAttachedName,
                         "UpdateAfterChildrenLoading", __LINE__);
    // Read before the removal, so that the viewport can take the child's old place in the z-order.
    const int index = getIndexOfChildComponent(attached);
    removeChildComponent(attached);
    // Without a controller name the attached component itself supplies the mouse events; otherwise
    // a descendant of it does, and a name that is not found throws.
    mController = attached;
    if (!mControllerName.empty())
    {
        mController = attached->FindChild(mControllerName, true);
        if (!mController)
            throw CException("ZoomableComponent " + getName().toStdString() + " : undefined controller_comp " +
                                 mControllerName,
                             "UpdateAfterChildrenLoading", __LINE__);
    }
    // The true flag also brings in events from nested children, so a drag that starts on one of
    // them still zooms or scrolls.
    mController->addMouseListener(this, true);
    // False keeps the viewport from deleting a component it does not own.
    mViewport.setViewedComponent(attached, false);
    mViewport.setVisible(true);
    addAndMakeVisible(mViewport, index);
    // The zoom buttons are optional. One that exists is brought to the front, because the viewport
    // just added could otherwise cover it.
    const auto findButton = [this](const char* buttonName) -> Button* {
        auto* button = dynamic_cast<Button*>(FindChild(buttonName));
        if (button)
        {
            button->toFront(false);
            button->AddListener(this);
        }
        return button;
    };
    mZoomIn = findButton("h_zoom_in");
    mZoomOut = findButton("h_zoom_out");
}

void ZoomableComponent::UpdateLayout()
{
    // Copied first, because the layout steps below can trigger VisibleAreaChanged, which
    // overwrites both members.
    const float keptH = mHorizontalProportion;
    const float keptV = mVerticalProportion;
    SmartComponent::UpdateLayout();
    // Bounds and bar thickness decide the view's width and height, so they are set before the
    // position is computed.
    mViewport.setBounds(0, 0, getWidth(), getHeight());
    mViewport.setScrollBarThickness(static_cast<int>(GetGlobalScale() * mScrollBarWidth));
    if (auto* viewed = mViewport.getViewedComponent())
    {
        const int x = ZoomMaths::RestoredViewPosition(viewed->getWidth(), mViewport.getViewWidth(), keptH);
        const int y = ZoomMaths::RestoredViewPosition(viewed->getHeight(), mViewport.getViewHeight(), keptV);
        mViewport.setViewPosition(x, y);
    }
    auto* attached = GetAttachedComponent();
    if ((mStretchWidth || mAdaptHeight) && attached)
    {
        if (mStretchWidth && attached->getHeight() > 0)
        {
            const double ratio = static_cast<double>(attached->getWidth()) / attached->getHeight();
            // A ratio equal to the one left by the last stretch comes from this method's own
            // rounding and is ignored. An attached size of 400 by 300 stretched to width 101 gets
            // height 75, a ratio of about 1.347; the next layout recognises it and keeps 1.333, so
            // the shape does not drift.
            if (mLastAspectRatio == -1.0 || mLastAspectRatio != ratio)
                mAspectRatio = mLastAspectRatio = ratio;
            const bool bothBars = mViewport.isVerticalScrollBarShown() && mViewport.isHorizontalScrollBarShown();
            const int bar = bothBars ? mViewport.getScrollBarThickness() : 0;
            const int width = getWidth() - bar;
            int height = mAspectRatio > 0.0 ? static_cast<int>(std::clamp(width / mAspectRatio, 0.0, 1.0e8)) : 0;
            // A difference of up to two pixels is rounding: 299 in a component 300 high becomes
            // 300, which avoids a tiny gap or overflow.
            if (std::abs(height - getHeight()) <= 2)
                height = getHeight();
            attached->setBounds(attached->getX(), attached->getY(), width, height);
            if (height > 0)
                mLastAspectRatio = static_cast<double>(width) / height;
        }
        // Runs after the stretch, since the adapted height is read from the attached component's
        // new bounds.
        AdaptToChildren();
    }
}

void ZoomableComponent::VisibleAreaChanged(const juce::Rectangle<int>& area)
{
    // An area of exactly this component's size changes neither the stored proportions nor the
    // scrolling state.
    if (area.getWidth() == getWidth() && area.getHeight() == getHeight())
        return;
    if (auto* attached = GetAttachedComponent())
    {
        mHorizontalProportion =
            ZoomMaths::ProportionOf(attached->getX(), attached->getWidth(), mViewport.getViewWidth());
        mVerticalProportion =
            ZoomMaths::ProportionOf(attached->getY(), attached->getHeight(), mViewport.getViewHeight());
    }
    // Each further change restarts the wait, so the end is reported 500 ms after the last
    // movement, not the first.
    startTimer(kScrollEndTimer, 500);
    mIsScrolling(1);
    mScrolling = true;
}

void ZoomableComponent::timerCallback(int timerId)
{
    // Slots of IsScrolling may throw, and the exception is logged here instead of leaving the
    // timer callback. If the end signal throws, mScrolling stays set and the timer keeps running,
    // so the signal is sent again after the next interval.
    try
    {
        if (timerId == kScrollEndTimer)
        {
            if (mScrolling)
            {
                mIsScrolling(0);
                mScrolling = false;
                stopTimer(kScrollEndTimer);
            }
            return;
        }
        const auto before = mViewport.getViewPosition();
        // In mode 1 mDragScrollStep is a distance in pixels per tick; in the other mode it is a y
        // position in the content.
        if (mDragScrollMode == 1)
        {
            stopTimer(kDragScrollTimer);
            mViewport.setViewPosition(before.x, before.y + mDragScrollStep);
            // Rearmed while the view still moves, so scrolling ends by itself at the edge of the
            // content. The first wait may be 500 ms, the later ones are 20 ms.
            if (mViewport.getViewPosition() != before)
                startTimer(kDragScrollTimer, 20);
        }
        else
        {
            // The y position is made relative to the view, and x is set to the middle to stay
            // clear of the side borders.
            mViewport.autoScroll(getWidth() / 2, mDragScrollStep - before.y, 10, 100);
            const auto after = mViewport.getViewPosition();
            if (after == before)
                stopTimer(kDragScrollTimer);
            else
                mDragScrollStep += after.y - before.y;
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ZoomableComponent timer: ", e.what());
    }
}

void ZoomableComponent::ChildDraggedY(int y)
{
    if (mDragScrollMode != 1)
    {
        stopTimer(kDragScrollTimer);
        // Outside mode 1 the slot just stores the latest position and restarts the timer; the
        // viewport's own border test decides whether anything moves.
        mDragScrollStep = y;
        startTimer(kDragScrollTimer, 20);
        return;
    }
    if (y <= 9 && mDragScrollStep == 0)
    {
        // A step of zero means idle. The 500 ms wait keeps a short touch of the top edge from
        // scrolling at once.
        mDragScrollStep = -10;
        startTimer(kDragScrollTimer, 500);
    }
    else if (y > getHeight() - 10)
    {
        if (mDragScrollStep == 0)
        {
            mDragScrollStep = 10;
            startTimer(kDragScrollTimer, 500);
        }
        else
        {
            mDragScrollStep = 0;
            stopTimer(kDragScrollTimer);
        }
    }
    else if (mDragScrollStep != 0)
    {
        mDragScrollStep = 0;
        stopTimer(kDragScrollTimer);
    }
}

void ZoomableComponent::ScrollToTopLeft()
{
    if (mViewport.getViewedComponent())
        mViewport.setViewPosition(0, 0);
}

void ZoomableComponent::ScrollToBottomRight()
{
    // The lower bound of 0 covers content smaller than the view, where the difference is negative.
    if (auto* viewed = mViewport.getViewedComponent())
        mViewport.setViewPosition(std::max(0, viewed->getWidth() - mViewport.getViewWidth()),
                                  std::max(0, viewed->getHeight() - mViewport.getViewHeight()));
}

void ZoomableComponent::ScrollToProportion(double px, double py)
{
    auto* viewed = mViewport.getViewedComponent();
    if (!viewed)
        return;
    // Values outside 0 to 1 are clamped, and NaN counts as 1.0, the far end. A proportion of 0.5
    // with content 1000 and view 400 gives position 300.
    const auto clampProportion = [](double p) { return std::isnan(p) ? 1.0 : std::clamp(p, 0.0, 1.0); };
    const double x = std::round(clampProportion(px) * (viewed->getWidth() - mViewport.getViewWidth()));
    const double y = std::round(clampProportion(py) * (viewed->getHeight() - mViewport.getViewHeight()));
    mViewport.setViewPosition(static_cast<int>(std::max(0.0, x)), static_cast<int>(std::max(0.0, y)));
}

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // Kept without the desktop's global scale, which mouseUp multiplies in again: at scale 2, 300
    // is stored as 150 and restored as 300.
    mMouseDownScreenPos = event.source.getScreenPosition();
    if (scale != 1.0f && scale > 0.0f)
        mMouseDownScreenPos /= scale;
    mLastDragPos = event.getScreenPosition();
    // With button combos the command key must be held at the press; without them any press starts
    // a zoom drag if zooming is on.
    if (mZooming && (!mButtonCombos || event.mods.isCommandDown()))
    {
        // Lets the drag run on past the screen edges with the cursor hidden; mouseUp has to switch
        // this off again.
        event.source.enableUnboundedMouseMovement(true, false);
        mZoomDrag = true;
    }
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    const auto p = event.getScreenPosition();
    auto* attached = GetAttachedComponent();
    if (mZoomDrag && attached)
    {
        // The distance since the previous event, not since the press, because each step scales
        // bounds that the last one already changed.
        const int dy = p.y - mLastDragPos.y;
        if (mButtonCombos && event.mods.isShiftDown())
        {
            if (attached->getHeight() > 0)
            {
                // Shift zooms the height alone: 30 pixels down on a height of 300 gives factor 1.1
                // and height 330.
                const double factor = static_cast<double>(dy) / attached->getHeight() + 1.0;
                const int height = std::max(static_cast<int>(std::clamp(attached->getHeight() * factor, 0.0, 1.0e8)),
                                            getHeight());
                // Centres the new height, which is at least this component's own: 330 in 300
                // starts at -15.
                attached->setBounds(attached->getX(), (getHeight() - height) / 2, attached->getWidth(), height);
            }
        }
        else if (getHeight() > 0)
        {
            // Vertical movement zooms the width: 30 pixels down in a component 300 high gives r
            // 0.1, so factor 1.1 and shift -0.1, the pair ZoomedSpan needs to hold its anchor.
            const double r = static_cast<double>(dy) / getHeight();
            const int anchor = juce::roundToInt(event.getMouseDownX());
            const auto span = ZoomMaths::ZoomedSpan(attached->getX(), attached->getWidth(), anchor, 1.0 + r, -r,
                                                    getWidth());
            attached->setBounds(span.getStart(), attached->getY(), span.getLength(), attached->getHeight());
        }
    }
    // A zoom drag with button combos does not pan, but with combos off the same drag zooms and
    // pans together.
    if (mScrollXOnDrag && !event.mods.isShiftDown() && !(mZoomDrag && mButtonCombos))
    {
        const auto view = mViewport.getViewPosition();
        // The view moves against the pointer, so the content follows it: 10 pixels to the right
        // lower the view's x by 10.
        mViewport.setViewPosition(view.x + mLastDragPos.x - p.x, view.y);
    }
    mLastDragPos = p;
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& event)
{
    if (mZoomDrag)
    {
        // Normal mouse movement comes back before the pointer is returned to where the press
        // began, as the unbounded drag may have carried it far away.
        event.source.enableUnboundedMouseMovement(false, true);
        auto position = mMouseDownScreenPos;
        const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        if (scale != 1.0f)
            position *= scale;
        juce::Desktop::setMousePosition(position.roundToInt());
        mZoomDrag = false;
    }
    stopTimer(kDragScrollTimer);
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Undoes the zoom by giving the attached component exactly this component's size at the
    // origin.
    if (event.mods.isCommandDown() && mZooming)
        if (auto* attached = GetAttachedComponent())
            attached->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Wheel events are dropped until the end timer clears mScrolling, so an enclosing scroller
    // does not join in while this view is moving.
    if (mScrolling)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}

void ZoomableComponent::setVisible(bool shouldBeVisible)
{
    SmartComponent::setVisible(shouldBeVisible);
    AdaptToChildren();
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // In both cases shift is 1 - factor, as ZoomedSpan requires, and zooming out stops at this
    // component's own width.
    double factor = 0.0;
    double shift = 0.0;
    // A button that was not found is null, so a null component must not be taken for a match.
    if (component != nullptr && component == mZoomIn)
    {
        factor = 1.1;
        shift = -0.1;
    }
    else if (component != nullptr && component == mZoomOut)
    {
        factor = 0.9;
        shift = 0.1;
    }
    else
        return;
    if (auto* attached = GetAttachedComponent())
    {
        const auto span = ZoomMaths::ZoomedSpan(attached->getX(), attached->getWidth(),
                                                juce::roundToInt(event.getMouseDownX()), factor, shift, getWidth());
        attached->setBounds(span.getStart(), attached->getY(), span.getLength(), attached->getHeight());
    }
}

void ZoomableComponent::onSmartComponentResized(SmartComponent*)
{
    AdaptToChildren();
}

void ZoomableComponent::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    // The viewed component sits in the viewport; the base reached it only
    // when it is a visible relative child.
    if (auto* attached = GetAttachedComponent(); attached && !attached->isVisible())
        attached->OnShowingChanged(showing);
}

void ZoomableComponent::OnScreenBoundsChanged()
{
    if (auto* attached = GetAttachedComponent())
        attached->OnScreenBoundsChanged();
    AdaptToChildren();
}

// Gives the new length to the nearest SmartComponent ancestor, under its entry for this child, as
// well as to the component itself. The size arrives already limited by AdaptToChildren.
void ZoomableComponent::ApplyAdaptedSize(bool height, int size)
{
    if (auto* ancestor = findParentComponentOfClass<SmartComponent>())
    {
        if (height)
            ancestor->SetRelativeChildHeight(this, size);
        else
            ancestor->SetRelativeChildWidth(this, size);
    }
    if (height)
        SetHeight(size);
    else
        SetWidth(size);
}

// Takes the attached component's length on the adapted axis, up to the maximum. The size is
// applied just when it differs, which ends the cycle in which a resize leads to a layout and back
// here.
void ZoomableComponent::AdaptToChildren()
{
    if (!mAdaptHeight && !mAdaptWidth)
        return;
    auto* attached = GetAttachedComponent();
    if (!attached)
        return;
    // Limits are in design pixels at display scale 2 (the images' scale).
    const auto* context = FindRenderContext();
    const double displayScale = context ? static_cast<double>(context->displayScale.load()) : 1.0;
    if (mAdaptHeight)
    {
        // A max-height of 600 gives 600 at display scale 2 and 300 at scale 1; adding 0.5 rounds
        // to the nearest pixel.
        const int limit = static_cast<int>(mMaxHeight * 0.5 * displayScale + 0.5);
        const int height = std::min(attached->getHeight(), limit);
        if (height != getHeight())
            ApplyAdaptedSize(true, height);
    }
    else
    {
        // The same rule for the width, reached when height adaption is off.
        const int limit = static_cast<int>(mMaxWidth * 0.5 * displayScale + 0.5);
        const int width = std::min(attached->getWidth(), limit);
        if (width != getWidth())
            ApplyAdaptedSize(false, width);
    }
}

void ZoomableComponent::RenderOpenGLTree(juce::Point<int> offset)
{
    if (!FindRenderContext())
        return;
    auto* context = FindRenderContext();
    auto* root = getTopLevelComponent();
    const int rootHeight = root ? root->getHeight() : 0;
    // OpenGL counts y from the bottom, so the top offset is flipped: root height 800, offset 100
    // and own height 300 give 400. The clip keeps zoomed content from being drawn outside this
    // component.
    context->PushClipRegion({offset.x, root ? rootHeight - offset.y - getHeight() : 0, getWidth(), getHeight()});
    // Drawn explicitly because it sits in the viewport and is no direct child. It goes first, so
    // that the zoom buttons in the loop below appear over it.
    if (auto* attached = GetAttachedComponent(); attached && attached->isVisible())
        attached->RenderOpenGLTree(offset + attached->getPosition());
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart && smart->isVisible())
            smart->RenderOpenGLTree(offset + smart->getPosition());
    // Must match the push above, or later components would be drawn with this clip.
    context->PopClipRegion();
}

void ZoomableComponent::NewOpenGLContextCreated()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->NewOpenGLContextCreated();
    // The loop reaches direct children alone, so the attached component inside the viewport needs
    // its own call.
    if (auto* attached = GetAttachedComponent())
        attached->NewOpenGLContextCreated();
}

void ZoomableComponent::OpenGLContextClosing()
{
    for (auto* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
    // As with creation, the component in the viewport is told separately, so that it too learns of
    // the closing context.
    if (auto* attached = GetAttachedComponent())
        attached->OpenGLContextClosing();
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
