/*
 * Puts a scrolling viewport inside a smart component and lets a child list be viewed and scrolled
 * through it. The viewport reports its visible area through a listener interface, which
 * ZoomableComponent implements itself. The zoom arithmetic stands apart as free functions on plain
 * numbers, so it needs no component. A result list that matches the attached name keeps a pointer
 * to this component, reads the view area to decide which rows to paint, and calls the viewport
 * directly to scroll.
 */
#pragma once
// A container that shows one of its children (the attached component)
// through a scrolling viewport; vertical drags zoom it, horizontal drags
// scroll it. Result lists find it as their parent and scroll through it.

#include "DeclarativeUI/SmartComponent.h"
#include "xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
// A forward declaration is enough here because SShared appears only as a reference parameter.
struct SShared;
}

namespace Quarvin::JuceQuarvinLib
{
class Button;
}

namespace Quarvin::JuceQuarvinLib::Controls
{

// A viewport that reports changes of its visible area.
class QuarvinViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual void VisibleAreaChanged(const juce::Rectangle<int>& area) = 0;
    };

    using juce::Viewport::Viewport;
    // The set holds each pointer once, so adding a listener twice has no further effect and a
    // single RemoveListener undoes it.
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    // Plain pointers, not owned: a listener has to be removed before it is destroyed.
    std::set<IListener*> mListeners;
};

// Pure rules of the zoomable view, testable without a window.
namespace ZoomMaths
{
// The view position that restores a stored proportion (0 or negative).
int RestoredViewPosition(int contentExtent, int viewExtent, float proportion);
// The proportion stored for an attached position (minus the view position).
float ProportionOf(int attachedPosition, int attachedExtent, int viewExtent);
// x and width after a horizontal zoom by factor around anchor x, never
// narrower than minWidth.
juce::Range<int> ZoomedSpan(int x, int width, int anchorX, double factor, double shift, int minWidth);
}  // namespace ZoomMaths

class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public QuarvinViewport::IListener
{
public:
    // Both timers arrive in the same timerCallback, so their ids must differ.
    static constexpr int kScrollEndTimer = 0;
    static constexpr int kDragScrollTimer = 1;

    ZoomableComponent(const std::string& name, const std::string& attachedName, const std::string& controllerName,
                      bool zooming, bool stretchWidth, bool buttonCombos, bool scrollXOnDrag, bool useKeyboard);
    ~ZoomableComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void setVisible(bool shouldBeVisible) override;
    void RenderOpenGLTree(juce::Point<int> offset) override;
    void UpdateAfterChildrenLoading() override;
    void NewOpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void UpdateLayout() override;
    void OnScreenBoundsChanged() override;
    void OnShowingChanged(bool showing) override;
    void VisibleAreaChanged(const juce::Rectangle<int>& area) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void timerCallback(int timerId) override;

    // ResultList compares this with its own name and takes this component as its scroll parent
    // only when the two are equal.
    const std::string& GetAttachedCompName() const { return mAttachedName; }
    DeclarativeUI::SmartComponent* GetAttachedComponent() const;
    // Given in the coordinates of the viewed content, not of this component. With rows 20 pixels
    // high, a view area starting at y 100 has row 5 at its top.
    juce::Rectangle<int> GetViewArea() const { return mViewport.getViewArea(); }
    void SetViewPosition(int x, int y) { mViewport.setViewPosition(x, y); }
    void AutoScroll(int x, int y, int border, int speed);
    juce::ScrollBar& GetVerticalScrollBar() { return mViewport.getVerticalScrollBar(); }
    // Hands out the viewport itself rather than a copy. ResultList calls autoScroll on it with
    // positions relative to the visible area.
    QuarvinViewport& GetViewport() { return mViewport; }
    void AdaptToChildren();

    void SetScrollBarWidth(double width) { mScrollBarWidth = width; }
    // Stores the two values and nothing more, so the call does not resize anything by itself.
    void SetAdaptHeight(bool on, int maxHeight)
    {
        mAdaptHeight = on;
        mMaxHeight = maxHeight;
    }
    void SetAdaptWidth(bool on, int maxWidth)
    {
        mAdaptWidth = on;
        mMaxWidth = maxWidth;
    }
    bool IsScrolling() const { return mScrolling; }
    void ChildDraggedY(int y);
    void ScrollToTopLeft();
    void ScrollToBottomRight();
    void ScrollToProportion(double px, double py);

private:
    void ApplyAdaptedSize(bool height, int size);

    // Held by value and declared before the other members, so it is built first and destroyed last
    // among them.
    QuarvinViewport mViewport{"Viewport"};
    // The attached child is remembered by name; none of the pointers kept below refers to it.
    std::string mAttachedName;
    std::string mControllerName;
    bool mZooming;
    bool mZoomDrag = false;
    bool mStretchWidth;
    juce::Point<float> mMouseDownScreenPos;
    juce::Point<int> mLastDragPos{-1, -1};
    float mHorizontalProportion = 0.0f;
    float mVerticalProportion = 0.0f;
    int mDragScrollStep = 0;
    int mDragScrollMode = 1;
    Button* mZoomIn = nullptr;
    Button* mZoomOut = nullptr;
    bool mButtonCombos;
    bool mScrollXOnDrag;
    bool mUseKeyboard;
    double mAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
    double mScrollBarWidth = 5.0;
    bool mScrolling = false;
    bool mAdaptHeight = false;
    int mMaxHeight = 0;
    bool mAdaptWidth = false;
    int mMaxWidth = 0;
    DeclarativeUI::SmartComponent* mController = nullptr;
    boost::signals2::signal<void(int)> mIsScrolling;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
