// The message popup: reset content, buttons with callbacks (empty ones
// included), fitting its height to the message, and its name rule.
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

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
        first = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        second = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20}));
        popup->UpdateAfterChildrenLoading();
    }
    void TearDown() override
    {
        page.removeChildComponent(popup);
        delete popup;
    }
    SmartComponent* Add(SmartComponent* child, juce::Rectangle<int> bounds)
    {
        popup->addChildComponent(child);
        child->setBounds(bounds);
        popup->AddRelativeChild(child);
        return popup->FindChild(child->getName().toStdString());
    }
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
    EXPECT_THROW(popup->SetButton(3, "x", {}, true, true), std::out_of_range);
}

TEST_F(Popup, ButtonsRunTheirCallbacksAndClose)
{
    int calls = 0;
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

TEST_F(Popup, GrowsToTheMessageAndKeepsButtonsAtTheBottom)
{
    const int restHeight = popup->GetRestHeight();
    const int fromBottom = popup->getHeight() - first->getY();
    popup->SetMessage(std::string(40, 'x') + "\n" + std::string(40, 'y') + "\nthird line\nfourth line\nfifth line");
    EXPECT_GT(message->getHeight(), 40);
    EXPECT_EQ(popup->getHeight(), message->getHeight() + restHeight);
    EXPECT_EQ(popup->getHeight() - first->getY(), fromBottom);
    EXPECT_EQ(MessagePopup::MessageHeight(80, 20.5f), 32);
    EXPECT_EQ(MessagePopup::MessageHeight(80, std::nanf("")), 0);
}

TEST(PopupName, MustContainTheWord)
{
    EXPECT_THROW(MessagePopup("Dialog"), std::exception);
    EXPECT_NO_THROW(MessagePopup("Preset MessagePopup"));
}

}  // namespace
