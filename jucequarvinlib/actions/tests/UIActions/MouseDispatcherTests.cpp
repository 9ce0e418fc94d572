/*
 * Forwards mouse events from a mask component to the targets beneath it, and reports which of
 * several components is the first visible one. The dispatcher picks targets by mouse button,
 * raises each during a drag and then puts the mask back in front. Both actions find components by
 * name in the shared map, so the fixtures fill it before anything is created. Results are read
 * from lists of calls, where the order matters too. Faulty descriptions have to throw while the
 * action is being created.
 */
#include "UIActions/MouseDispatcher.h"

#include "ActionTestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;

namespace
{

// Records the mouse calls it receives, and whether it was in front then.
class MouseRecorder : public SmartComponent
{
public:
    // The list is held by reference and shared by the recorders of a test, so it shows the order
    // across components. It has to outlive them.
    MouseRecorder(const std::string& name, std::vector<std::string>& calls) : SmartComponent(name), mCalls(calls) {}
    void mouseDown(const juce::MouseEvent&) override { mCalls.push_back(getName().toStdString() + ".down"); }
    void mouseUp(const juce::MouseEvent&) override { mCalls.push_back(getName().toStdString() + ".up"); }
    void mouseDrag(const juce::MouseEvent&) override
    {
        // JUCE stores children from back to front, so the last child is the one in front. The
        // recorder needs a parent here, which the fixture gives it.
        const bool front = getParentComponent()->getChildren().getLast() == this;
        mCalls.push_back(getName().toStdString() + ".drag" + (front ? "(front)" : ""));
    }

private:
    std::vector<std::string>& mCalls;
};

// Sets up a parent with three recording targets and, added last and so in front, the mask that
// covers them.
class MouseDispatcherTest : public ::testing::Test
{
protected:
    MouseDispatcherTest()
    {
        parent.setBounds(0, 0, 100, 100);
        // The casts give the braced list one element type; pointers to recorders and to the plain
        // mask could not be deduced together.
        for (SmartComponent* c : {static_cast<SmartComponent*>(&left), static_cast<SmartComponent*>(&right),
                                  static_cast<SmartComponent*>(&other), &mask})
        {
            c->setBounds(0, 0, 100, 100);
            parent.addAndMakeVisible(c);
            shared.namedComponents[c->getName().toStdString()] = c;
        }
    }

    std::unique_ptr<MouseDispatcher> Build()
    {
        // Other is spelled with a capital R, so its type is not exactly right_click and it
        // receives the left button's events.
        JuceTestSupport::XmlFragment fragment(
            "<mouse_dispatcher mask-name=\"Mask\"><smartcomponent title=\"Left\" event_type=\"left_click\"/>"
            "<smartcomponent title=\"Right\" event_type=\"right_click\"/>"
            "<smartcomponent title=\"Other\" event_type=\"Right_click\"/></mouse_dispatcher>");
        // Create returns a raw pointer that the caller owns. The XML fragment ends with this
        // function while the dispatcher lives on.
        return std::unique_ptr<MouseDispatcher>(MouseDispatcher::Create(fragment.Root(), "M", shared));
    }

    // Declared before the recorders, which refer to it until they are destroyed.
    std::vector<std::string> calls;
    SmartComponent parent{"Parent"};
    MouseRecorder left{"Left", calls};
    MouseRecorder right{"Right", calls};
    MouseRecorder other{"Other", calls};
    SmartComponent mask{"Mask"};
    SShared shared;
};

struct ButtonCase
{
    const char* name;
    juce::ModifierKeys::Flags mods;
    // Expected calls in order: the presses of the matching targets first, then their releases.
    std::vector<std::string> expected;
};

// By name: the bytes of the case include padding.
void PrintTo(const ButtonCase& value, std::ostream* out)
{
    *out << value.name;
}

class MouseDispatcherButtons : public MouseDispatcherTest, public ::testing::WithParamInterface<ButtonCase>
{
};

// Calls the dispatcher directly with the mask as source. Press and release use the same event, so
// both are sorted by the same modifiers.
TEST_P(MouseDispatcherButtons, ReachTheTargetsOfTheirKind)
{
    auto dispatcher = Build();
    const auto event = WidgetTests::MouseAt(mask, {5, 5}, juce::ModifierKeys(GetParam().mods));
    dispatcher->onSmartComponentClicked(&mask, event);
    dispatcher->onSmartComponentMouseUp(&mask, event);
    EXPECT_EQ(calls, GetParam().expected);
}

// Targets are served in the order of the XML, Left before Other. The middle button belongs to
// neither kind and reaches nobody.
INSTANTIATE_TEST_SUITE_P(
    MouseDispatcher, MouseDispatcherButtons,
    ::testing::Values(
        ButtonCase{"Left", juce::ModifierKeys::leftButtonModifier, {"Left.down", "Other.down", "Left.up", "Other.up"}},
        ButtonCase{"Right", juce::ModifierKeys::rightButtonModifier, {"Right.down", "Right.up"}},
        // On Linux Ctrl is no popup modifier: a Ctrl-click is a left click.
        ButtonCase{"CtrlLeft",
                   static_cast<juce::ModifierKeys::Flags>(juce::ModifierKeys::leftButtonModifier |
                                                          juce::ModifierKeys::ctrlModifier),
                   {"Left.down", "Other.down", "Left.up", "Other.up"}},
        ButtonCase{"Middle", juce::ModifierKeys::middleButtonModifier, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drag goes in through the mask itself, which also proves that the dispatcher listens to it.
TEST_F(MouseDispatcherTest, ADragBringsEachTargetForwardThenTheMaskBack)
{
    auto dispatcher = Build();
    mask.mouseDrag(WidgetTests::MouseAt(mask, {5, 5}));
    // Both entries carry the front mark, so Other was raised above Left before its own call. Right
    // takes no part in this drag.
    EXPECT_EQ(calls, (std::vector<std::string>{"Left.drag(front)", "Other.drag(front)"}));
    // The targets have the same bounds as the mask. If one stayed in front, it would cover the
    // mask and take the next events.
    EXPECT_EQ(parent.getChildren().getLast(), &mask);
}

// Covers a source that is not the mask, and a mask that is destroyed before its dispatcher.
TEST_F(MouseDispatcherTest, OnlyTheMasksEventsAreForwardedAndNothingAfterItGoes)
{
    auto dispatcher = Build();
    dispatcher->onSmartComponentClicked(&left, WidgetTests::MouseAt(left, {1, 1}));
    EXPECT_TRUE(calls.empty());
    // Kept on the heap, so the test can destroy it while the dispatcher still exists.
    auto lonelyMask = std::make_unique<SmartComponent>("Lonely");
    shared.namedComponents["Lonely"] = lonelyMask.get();
    JuceTestSupport::XmlFragment fragment("<mouse_dispatcher mask-name=\"Lonely\"><smartcomponent title=\"Left\" "
                                          "event_type=\"x\"/></mouse_dispatcher>");
    std::unique_ptr<MouseDispatcher> second(MouseDispatcher::Create(fragment.Root(), "M2", shared));
    auto* raw = lonelyMask.get();
    lonelyMask.reset();
    // The pointer is dangling at this point, so the dispatcher has to notice the loss of its mask
    // without reading through it. The event is made on Left for the same reason.
    second->onSmartComponentClicked(raw, WidgetTests::MouseAt(left, {1, 1}));
    EXPECT_TRUE(calls.empty());
}

struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* message;
};

class MouseActionRefusals : public MouseDispatcherTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// The root element's name chooses which of the two actions is created.
TEST_P(MouseActionRefusals, AreCExceptionsAtBuild)
{
    const std::string text = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(GetParam().xml);
        // The temporary owner frees the action if Create returns after all, so a missing exception
        // fails the check without a leak.
        if (std::string(fragment.Root()->name()) == "mouse_dispatcher")
            std::unique_ptr<ISmartComponentListener>(MouseDispatcher::Create(fragment.Root(), "M", shared));
        else
            std::unique_ptr<ISmartComponentListener>(MultiComponentListener::Create(fragment.Root(), "M", shared));
    });
    // A search from the end limited to position 0 asks whether the text starts with the message;
    // more may follow it.
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
}

// Each description breaks one rule and uses registered names elsewhere, so the expected message
// cannot come from another fault. The mask may not be its own target: a drag sent to it would come
// straight back to the dispatcher.
INSTANTIATE_TEST_SUITE_P(
    MouseDispatcher, MouseActionRefusals,
    ::testing::Values(
        RefusalCase{"NoMask", "<mouse_dispatcher/>", "Attribute (mask-name) required not defined"},
        RefusalCase{"MaskNotFound", "<mouse_dispatcher mask-name=\"Zz\"/>",
                    "Maskcomponent Zz not found for MouseDispatcher M"},
        RefusalCase{"UnknownNode", "<mouse_dispatcher mask-name=\"Mask\"><target/></mouse_dispatcher>",
                    "[MOUSE DISPATCHER] Unknown node target"},
        RefusalCase{
            "TargetNotFound",
            "<mouse_dispatcher mask-name=\"Mask\"><smartcomponent title=\"Zz\" event_type=\"x\"/></mouse_dispatcher>",
            "The MouseDispatcher target component Zz has not been found."},
        RefusalCase{"TargetIsTheMask",
                    "<mouse_dispatcher mask-name=\"Mask\"><smartcomponent title=\"Mask\" event_type=\"x\"/>"
                    "</mouse_dispatcher>",
                    "The MouseDispatcher target component Mask is its mask component."},
        RefusalCase{"NoEventType",
                    "<mouse_dispatcher mask-name=\"Mask\"><smartcomponent title=\"Left\"/></mouse_dispatcher>",
                    "Attribute (event_type) required not defined"},
        RefusalCase{"ListUnknownNode", "<multicomponentlistener><page/></multicomponentlistener>",
                    "[MultiComponentListener] Unknown node page"},
        RefusalCase{"ListWithoutTitle", "<multicomponentlistener><smartcomponent/></multicomponentlistener>",
                    "Attribute (title) required not defined"},
        RefusalCase{"ListNotFound", "<multicomponentlistener><smartcomponent title=\"Zz\"/></multicomponentlistener>",
                    "The component Zz has not been found."}),
    [](const auto& info) { return std::string(info.param.name); });

// Three pages under one parent, watched by a listener whose signal ends up in the list of calls.
class MultiListenerTest : public ::testing::Test
{
protected:
    MultiListenerTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            pages.push_back(std::make_unique<SmartComponent>("Page" + std::to_string(i + 1)));
            // Adding a child this way leaves it hidden, so Page2 is the one page visible when the
            // listener is made.
            parent.addChildComponent(*pages.back());
            shared.namedComponents[pages.back()->getName().toStdString()] = pages.back().get();
        }
        pages[1]->setVisible(true);
        // The replacement repeats the element with N as 1, 2 and 3, giving Page1 to Page3. The
        // emitted index counts from 0, so Page2 is 1.
        JuceTestSupport::XmlFragment fragment(
            "<multicomponentlistener><replace src=\"N\" from=\"1\" to=\"3\"/><smartcomponent title=\"PageN\"/>"
            "</multicomponentlistener>");
        listener.reset(MultiComponentListener::Create(fragment.Root(), "L", shared));
        // Connected after creation, so nothing emitted while the listener is being made is
        // recorded.
        SignalConnector(listener.get(), &recorder).Connect("sendfirstvisible", "int");
    }

    SmartComponent parent{"Parent"};
    std::vector<std::unique_ptr<SmartComponent>> pages;
    std::vector<std::string> calls;
    SlotRecorder recorder{calls};
    SShared shared;
    // Declared last and so destroyed first, while the pages and the recorder it works with still
    // exist.
    std::unique_ptr<MultiComponentListener> listener;
};

// While Page2 is shown the answer is 1, whatever happens to the others. With Page3 alone it is 2.
// Hiding that one leaves no visible page and adds no entry, and showing Page1 gives 0.
TEST_F(MultiListenerTest, EmitsTheFirstVisibleIndexOnEveryChange)
{
    pages[2]->setVisible(true);
    pages[0]->setVisible(false);
    pages[1]->setVisible(false);
    pages[2]->setVisible(false);
    pages[0]->setVisible(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"int(1)", "int(1)", "int(2)", "int(0)"}));
}

// Page2 and Page3 still exist and Page3 changes, yet the loss of one listened page silences the
// whole listener.
TEST_F(MultiListenerTest, EmitsNothingOnceAListenedComponentIsGone)
{
    pages[0].reset();
    pages[2]->setVisible(true);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
