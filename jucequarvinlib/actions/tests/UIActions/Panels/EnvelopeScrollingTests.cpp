/*
 * Tests how a time ruler scrolls while a point is dragged past its visible edge, and how a shared
 * zoom reports the furthest last point among several editors. The fake ruler and point record the
 * calls they get, and the fixture registers the components by name so that the XML can refer to
 * them. A drag stores its position in the editor and then notifies the scroller. The timer tick is
 * called by hand, so each test chooses when it happens.
 */
#include "ActionTestSupport.h"
#include "XmlActionTestSupport.h"

#include "UIActions/Panels/EnvelopeScrolling.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// A ruler of 100 visible pixels over 300 of content.
class Ruler : public DeclarativeUI::SmartComponent, public ITimeRuler
{
public:
    Ruler() : SmartComponent("ruler") {}
    // A negative delta moves the view towards the right end. With left at 0 and a margin of 4 the
    // right limit is 96, so x = 120 gives -24.
    int GetScrollDelta(int x, float margin) const override
    {
        const int visibleRight = left + 100 - static_cast<int>(margin);
        if (x > visibleRight)
            return -std::min(x - visibleRight, 200 + left);
        const int visibleLeft = left + static_cast<int>(margin);
        if (x < visibleLeft)
            return std::min(visibleLeft - x, -left);
        return 0;
    }
    // left stays within 0 and 200, the 300 pixels of content less the 100 visible ones. The delta
    // is recorded as it was asked for, before the clamp.
    void ScrollBy(int delta) override { left = std::clamp(left - delta, 0, 200) ; scrolls.push_back(delta); }
    int left = 0;
    std::vector<int> scrolls;
};

class Point : public IDraggablePoint
{
public:
    float GetHalfSize() const override { return 4.0f; }
    void OffsetAndDrag(int offset, const juce::MouseEvent&) override { offsets.push_back(offset); }
    std::vector<int> offsets;
};

class Editor : public DeclarativeUI::SmartComponent, public IMouseBoundsScrollComp, public IDraggablePointOwner
{
public:
    explicit Editor(const std::string& name, float last = 0.0f) : SmartComponent(name), lastPoint(last) {}
    IDraggablePoint* GetDraggablePoint(int32_t index) override { return index == 0 ? &point : nullptr; }
    float GetLastPointPosition() const override { return lastPoint; }
    Point point;
    float lastPoint;
};

class Scrolling : public ::testing::Test
{
protected:
    Scrolling()
    {
        shared.namedComponents["editor"] = &editor;
        shared.namedComponents["ruler"] = &ruler;
        shared.namedComponents["plain"] = &plain;
    }
    // The parser takes a mutable buffer, so it works on a local copy. Both document and text live
    // until Create has read the nodes.
    std::unique_ptr<MouseBoundsScroll> Make(const std::string& xml)
    {
        xml_tools::Document document;
        std::string text = xml;
        document.parse<0>(text.data());
        return std::unique_ptr<MouseBoundsScroll>(
            static_cast<MouseBoundsScroll*>(MouseBoundsScroll::Create(document.first_node(), "mbs", shared)));
    }
    // The mouse event is the same for each drag, so only the x stored in the editor differs. It
    // has to be stored before the scroller is notified.
    void Drag(MouseBoundsScroll& scroll, int x)
    {
        editor.SetDragState(x, 0, WidgetTests::MouseAt(editor, {1, 1}));
        scroll.onSmartComponentMouseDrag(&editor, WidgetTests::MouseAt(editor, {1, 1}));
    }

    SShared shared;
    Editor editor{"editor"};
    Ruler ruler;
    DeclarativeUI::SmartComponent plain{"plain"};
};

TEST_F(Scrolling, DragPastTheRightEdgeScrollsEveryTickAndThePointFollows)
{
    auto scroll = Make("<mouseboundsscroll dragged-comp=\"editor\" time-ruler=\"ruler\"/>");
    Drag(*scroll, 50);
    EXPECT_TRUE(scroll->isTimerRunning());
    EXPECT_EQ(scroll->GetStep(), 0);
    EXPECT_TRUE(ruler.scrolls.empty()) << "inside the visible width";
    Drag(*scroll, 120);  // 24 past the margin
    EXPECT_EQ(ruler.scrolls, std::vector<int>{-24});
    // The ruler was scrolled by -24, so the tick moves the point by the opposite amount, 24.
    scroll->timerCallback();
    EXPECT_EQ(editor.point.offsets, std::vector<int>{24});
    scroll->onSmartComponentMouseUp(&editor, WidgetTests::MouseAt(editor, {1, 1}));
    EXPECT_FALSE(scroll->isTimerRunning());
}

TEST_F(Scrolling, ADragThatBeginsPastTheEdgeIsReplayedOnTheNextTick)
{
    auto scroll = Make("<mouseboundsscroll dragged-comp=\"editor\" time-ruler=\"ruler\"/>");
    Drag(*scroll, 120);
    EXPECT_EQ(ruler.scrolls, std::vector<int>{-24});
    EXPECT_EQ(scroll->GetStep(), -24) << "the scroll the next tick makes up for";
    scroll->timerCallback();
    EXPECT_EQ(editor.point.offsets, std::vector<int>{24});
    scroll->onSmartComponentMouseUp(&editor, WidgetTests::MouseAt(editor, {1, 1}));
    EXPECT_EQ(scroll->GetStep(), 0) << "a later drag replays nothing of this one";
}

TEST_F(Scrolling, AtTheLeftEndTheDistanceIsZero)
{
    auto scroll = Make("<mouseboundsscroll dragged-comp=\"editor\" time-ruler=\"ruler\"/>");
    // x = 1 is 3 pixels before the left limit of 4, but the ruler already stands at 0: the smaller
    // of 3 and 0 is taken, and no scroll is sent.
    Drag(*scroll, 1);
    scroll->timerCallback();
    EXPECT_TRUE(ruler.scrolls.empty());
    EXPECT_EQ(scroll->GetStep(), 0);
}

TEST_F(Scrolling, DeletedEditorLeavesTheTicksWithoutEffect)
{
    auto scroll = Make("<mouseboundsscroll dragged-comp=\"editor\" time-ruler=\"ruler\"/>");
    Drag(*scroll, 150);
    // Only the notice is sent; the editor still exists. The first drag moved left to 54, so a drag
    // to 180 would ask for another -30 if the scroller still reacted.
    scroll->onSmartComponentBeingDeleted(&editor);
    const auto scrolls = ruler.scrolls;
    scroll->timerCallback();
    Drag(*scroll, 180);
    EXPECT_EQ(ruler.scrolls, scrolls);
}

TEST_F(Scrolling, RefusedComponents)
{
    // An unregistered name and a registered component of the wrong type give different messages;
    // "plain" implements neither of the interfaces needed.
    EXPECT_NE(ActionTests::ThrownText([&] { Make("<mouseboundsscroll dragged-comp=\"x\" time-ruler=\"ruler\"/>"); }).find("Dragged Comp x not found for MouseBoundsScroll mbs"), std::string::npos);
    EXPECT_NE(ActionTests::ThrownText([&] { Make("<mouseboundsscroll dragged-comp=\"plain\" time-ruler=\"ruler\"/>"); }).find("Dragged Comp plain is not a IMouseDragAutoComp "), std::string::npos);
    EXPECT_NE(ActionTests::ThrownText([&] { Make("<mouseboundsscroll dragged-comp=\"editor\" time-ruler=\"plain\"/>"); }).find("TimerRuler plain is not a TimeRuler "), std::string::npos);
}

TEST_F(Scrolling, SharedZoomSendsTheLargestLastPoint)
{
    Editor second("second", 2.5f);
    // The larger value belongs to the second editor, so reporting just the first one would fail.
    editor.lastPoint = 1.5f;
    shared.namedComponents["second"] = &second;
    xml_tools::Document document;
    std::string text = "<multienvautozoom><comp name=\"editor\"/><comp name=\"second\"/></multienvautozoom>";
    document.parse<0>(text.data());
    std::unique_ptr<MultiEnvAutoZoom> zoom(
        static_cast<MultiEnvAutoZoom*>(MultiEnvAutoZoom::Create(document.first_node(), "zoom", shared)));
    std::vector<std::string> calls;
    ActionTests::SlotRecorder recorder(calls);
    DeclarativeUI::SignalConnector(zoom.get(), &recorder).Connect("SendLastPtPosition", "double");
    ActionTests::CallSlot<void()>(*zoom, "LastPtPositionAsked");
    EXPECT_EQ(calls, std::vector<std::string>{"double(2.5)"});

    // The name is a registered one, so it is the node's tag that gets refused.
    std::string wrong = "<multienvautozoom><component name=\"editor\"/></multienvautozoom>";
    xml_tools::Document bad;
    bad.parse<0>(wrong.data());
    EXPECT_NE(ActionTests::ThrownText([&] { delete MultiEnvAutoZoom::Create(bad.first_node(), "zoom", shared); }).find("[MultiEnvAutoZoom] Unknown node component, or missing name attribute"), std::string::npos);
}

}  // namespace
