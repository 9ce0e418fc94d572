// The message popup: reset content, buttons with callbacks (empty ones
// included), fitting its height to the message, and its name rule.
#include "DeclarativeUI/UIBuilder.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include "../TestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

// Drives a message popup through direct calls and mouse events and checks what its buttons,
// message and bounds do. The fixture builds it by hand: children are added under the names the
// popup looks for, then UpdateAfterChildrenLoading brings it into its reset state, so that call
// has to come last. Tests change the popup through SetButton and SetMessage and read the result
// from the children held in message, first and second. A later test builds the same arrangement
// from XML, and the last one checks the name rule in the constructor.
class Popup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 400, 300);
        popup = new MessagePopup("MessagePopup");
        page.addChildComponent(popup);
        popup->setBounds(0, 0, 200, 120);
        Add(new Button("MessagePopup Title", true), {0, 0, 200, 20});
        message = Add(new SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        // Names count from 1 but SetButton counts from 0: "MessagePopup Buttons 1" is index 0. The
        // cast gives null if the child found under that name is not a Button.
        first = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        second = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20}));
        popup->UpdateAfterChildrenLoading();
    }
    void TearDown() override
    {
        // Taken out of the page before the delete, so the page keeps no pointer to a dead child.
        page.removeChildComponent(popup);
        delete popup;
    }
    SmartComponent* Add(SmartComponent* child, juce::Rectangle<int> bounds)
    {
        popup->addChildComponent(child);
        child->setBounds(bounds);
        popup->AddRelativeChild(child);
        // Returns what the popup finds under the name rather than the pointer passed in, so a
        // child the popup cannot look up shows at once.
        return popup->FindChild(child->getName().toStdString());
    }
    // Press and release at the same point, inside the 80 by 20 buttons, call the handlers
    // directly; no message loop is needed.
    void Click(Button& button)
    {
        button.mouseDown(MouseAt(button, {5, 5}));
        button.mouseUp(MouseAt(button, {5, 5}));
    }

    SmartComponent page{"page"};
    MessagePopup* popup = nullptr;
    SmartComponent* message = nullptr;
    Button* first = nullptr;
    Button* second = nullptr;
};

TEST_F(Popup, ResetLeavesOneOkButton)
{
    EXPECT_EQ(first->GetText(), "Ok");
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    // With two buttons in the fixture, index 3 lies outside the accepted range and throws instead
    // of being ignored.
    EXPECT_THROW(popup->SetButton(3, "x", {}, true, true), std::out_of_range);
}

TEST_F(Popup, ButtonsRunTheirCallbacksAndClose)
{
    int calls = 0;
    // The callback counts its runs and returns true. The last argument makes a click close the
    // popup; it is false for "No", so the popup is still open for the second click.
    popup->SetButton(0, "Yes", [&] { return ++calls > 0; }, true, true);
    popup->SetButton(1, "No", {}, true, false);  // an empty callback is fine
    popup->OpenComponent({});
    ASSERT_TRUE(popup->isVisible());
    Click(*second);
    EXPECT_TRUE(popup->isVisible());
    Click(*first);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(popup->isVisible());
}

// Title and message stay where they are, the buttons keep their distance from
// the bottom, and the next layout of the popup keeps that geometry.
TEST_F(Popup, GrowsToTheMessageAndKeepsButtonsAtTheBottom)
{
    // The rest is the popup's height without the message: 120 - 40 = 80 with the fixture's bounds.
    // The buttons start 120 - 90 = 30 above the bottom edge.
    const int restHeight = popup->GetRestHeight();
    const int fromBottom = popup->getHeight() - first->getY();
    const juce::Rectangle<int> titleBounds = popup->FindChild("MessagePopup Title")->getBounds();
    popup->SetMessage(std::string(40, 'x') + "\n" + std::string(40, 'y') + "\nthird line\nfourth line\nfifth line");
    EXPECT_GT(message->getHeight(), 40);
    EXPECT_EQ(message->getY(), 30);
    // The popup grows by exactly what the message gains, so the rest has to come out unchanged
    // after each new message.
    EXPECT_EQ(popup->getHeight(), message->getHeight() + restHeight);
    EXPECT_EQ(popup->getHeight() - first->getY(), fromBottom);
    EXPECT_EQ(popup->FindChild("MessagePopup Title")->getBounds(), titleBounds);
    EXPECT_EQ(popup->GetRestHeight(), restHeight);
    const int grown = popup->getHeight();
    // A further layout works from the recorded relative geometry. Had the growth not been
    // recorded, the title and buttons would move here.
    popup->UpdateLayout();
    EXPECT_EQ(popup->FindChild("MessagePopup Title")->getBounds(), titleBounds);
    EXPECT_EQ(popup->getHeight() - first->getY(), fromBottom);
    // A short message shrinks it again to the same rest.
    popup->SetMessage("one line");
    EXPECT_LT(popup->getHeight(), grown);
    EXPECT_EQ(popup->getHeight() - message->getHeight(), restHeight);
    EXPECT_EQ(popup->FindChild("MessagePopup Title")->getBounds(), titleBounds);
    EXPECT_EQ(MessagePopup::MessageHeight(80, 20.5f), 32);
    // NaN has no int value in C++, so it has to be caught before the conversion; the result is 0.
    EXPECT_EQ(MessagePopup::MessageHeight(80, std::nanf("")), 0);
}

// A long line wraps at the message's width: the message grows in height.
TEST_F(Popup, LongLinesWrap)
{
    popup->SetMessage("a sentence long enough to need more than one line in a message only 180 pixels wide");
    EXPECT_TRUE(message->mMultiline);
    EXPECT_FALSE(message->mFitted);
    juce::GlyphArrangement one;
    one.addLineOfText(message->GetCurrentFont(), "a", 0.0f, 0.0f);
    // The height of a single "a" in the message's own font is the measure, so the check holds for
    // whatever font is installed. More than twice that height rules out a text left on one or two
    // lines.
    EXPECT_GT(message->getHeight(), static_cast<int>(2 * one.getBoundingBox(0, -1, true).getHeight()));
}

// Beside the buttons: closes after a reset, stays open when asked; a ticked
// checkbox that lists index 3 hears such clicks too.
TEST_F(Popup, ClicksBesideTheButtons)
{
    popup->OpenComponent({});
    // Calls the handler as a click on the panel would, at a point that no button covers.
    popup->onSmartComponentClicked(&popup->GetPanel(), MouseAt(*popup, {1, 1}));
    EXPECT_FALSE(popup->isVisible());

    popup->Reset();
    // Set after the reset, so the test does not depend on whether Reset puts the flag back.
    popup->mKeepOpenOnOtherClicks = true;
    popup->OpenComponent({});
    popup->onSmartComponentClicked(&popup->GetPanel(), MouseAt(*popup, {1, 1}));
    EXPECT_TRUE(popup->isVisible());
    popup->CloseComponent({});
}

TEST_F(Popup, ButtonCallbackRunsBeforeTheCloseAndMayReset)
{
    std::vector<std::string> heard;
    popup->SetButton(0, "Go", [&] {
        heard.push_back(popup->isVisible() ? "button while open" : "button after close");
        // Replaces the entry whose callback is running. Nothing captured may be used after this
        // call, since the callback itself can be gone.
        popup->Reset();
        return true;
    }, true, false);
    popup->OpenComponent({});
    Click(*first);
    // The click keeps the entry's close-on-click of before the reset.
    EXPECT_TRUE(popup->isVisible());
    // One entry shows that the callback ran once, and its text that the popup was still visible
    // then.
    EXPECT_EQ(heard, (std::vector<std::string>{"button while open"}));
    EXPECT_EQ(first->GetText(), "Ok");
    popup->CloseComponent({});
}

class PopupWithoutControllers : public UIBuilder
{
public:
    explicit PopupWithoutControllers(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    // No element in the XML below is tied to a parameter, so null is enough.
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
};

// Buttons written as plain "button" elements toggle; in the popup each click
// runs the callback and leaves the button as it was.
TEST(PopupFromXml, ButtonsActOnEveryClickWithoutStayingLit)
{
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Write("popup_gui.xml", R"(<rootnode><components x="0" y="0" w="400" h="300">
  <message-popup title="MessagePopup" x="0" y="0" w="360" h="140" hide="1">
    <button title="MessagePopup Title" x="0" y="0" w="360" h="24" text="Info"/>
    <label title="MessagePopup Message" x="16" y="34" w="328" h="50" text-multiline="1"/>
    <button title="MessagePopup Buttons 1" x="70" y="104" w="100" h="24" text="Ok" bg-active-color="FF00FF00"/>
    <button title="MessagePopup Buttons 2" x="190" y="104" w="100" h="24"/>
  </message-popup>
</components></rootnode>)");
    SmartComponent root("View Component");
    PopupWithoutControllers builder(&root);
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindWidget("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    auto* again = dynamic_cast<Button*>(builder.FindWidget("MessagePopup Buttons 1"));
    ASSERT_NE(again, nullptr);
    int calls = 0;
    // The last argument keeps the popup open, so the second click meets the same button in the
    // same state.
    popup->SetButton(0, "Again", [&] { return ++calls > 0; }, true, false);
    popup->OpenComponent({});
    for (int click = 1; click <= 2; ++click)
    {
        again->mouseDown(MouseAt(*again, {5, 5}));
        again->mouseUp(MouseAt(*again, {5, 5}));
        // A toggle that acted only when switched on would leave calls at 1 after the second click;
        // here it has to reach 2.
        EXPECT_EQ(calls, click);
        EXPECT_FALSE(again->GetToggleState()) << "click " << click;
    }
    EXPECT_TRUE(popup->isVisible());
}

TEST(PopupName, MustContainTheWord)
{
    try
    {
        MessagePopup("Dialog");
        ADD_FAILURE() << "accepted";
    }
    catch (const std::exception& e)
    {
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test; whatever follows in the message is free.
        EXPECT_EQ(std::string(e.what()).rfind("Popup title must have the format \"<some optional string> MessagePopup\"", 0),
                  0u)
            << e.what();
    }
    // Text before the word is allowed.
    EXPECT_NO_THROW(MessagePopup("Preset MessagePopup"));
}

}  // namespace
