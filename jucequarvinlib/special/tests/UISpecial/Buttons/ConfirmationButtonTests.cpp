// The confirmation button: a press only asks; Ok plays the press, Cancel
// leaves the button and its parameter alone.
#include "UISpecial/Buttons/ConfirmationButton.h"

#include "Widgets/MessagePopup.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

// The button titles count from 1 but GetButton counts from 0, so Choose(0) is Ok and Choose(1) is
// the second button, which has no text of its own here.
const char* const kPopup =
    "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"300\" h=\"140\" hide=\"1\">"
    "<button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"300\" h=\"24\" text=\"Info\"/>"
    "<label title=\"MessagePopup Message\" x=\"16\" y=\"34\" w=\"268\" h=\"50\"/>"
    "<button title=\"MessagePopup Buttons 1\" x=\"40\" y=\"104\" w=\"100\" h=\"24\" text=\"Ok\"/>"
    "<button title=\"MessagePopup Buttons 2\" x=\"160\" y=\"104\" w=\"100\" h=\"24\"/>"
    "</message-popup>";

// The parameter is true for a toggle button and false for a monostable one, and each TEST_P runs
// once for both.
class Confirmation : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const std::string toggle = GetParam() ? "" : " monostable=\"1\"";
        ASSERT_TRUE(ui.Build(std::string(kPopup) +
                             "<confirmationbutton title=\"Panic\" x=\"0\" y=\"200\" w=\"80\" h=\"20\" param=\"5\" "
                             "text=\"PANIC\" info-text=\"Silence every sound?\"" +
                             toggle + "/>"))
            << ui.builder.GetLastError();
        button = ui.Find<ConfirmationButton>("Panic");
        popup = ui.Find<MessagePopup>("MessagePopup");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(popup, nullptr);
        // Drops whatever the build logged, so that Sets reports only what the test's own press and
        // choice caused.
        ui.Param(5).log.clear();
    }
    void Press()
    {
        button->mouseDown(MouseAt(*button, {10.0f, 10.0f}));
        button->mouseUp(MouseAt(*button, {10.0f, 10.0f}));
    }
    // Hands the click straight to the popup's handler, with no mouse events on the choice itself.
    void Choose(unsigned index)
    {
        Button* choice = popup->GetButton(index);
        ASSERT_NE(choice, nullptr);
        popup->onSmartComponentClicked(choice, MouseAt(*choice, {5.0f, 5.0f}));
    }
    std::vector<std::string> Sets() const
    {
        std::vector<std::string> sets;
        // Param returns a mutable reference and so isn't const, which is why this const method
        // needs the cast. The rfind call with position 0 is a prefix test: it keeps lines such as
        // "set 1.000000" and drops other kinds.
        for (const auto& line : const_cast<BuiltInterface&>(ui).Param(5).log)
            if (line.rfind("set", 0) == 0)
                sets.push_back(line);
        return sets;
    }

    BuiltInterface ui;
    ConfirmationButton* button = nullptr;
    MessagePopup* popup = nullptr;
};

TEST_P(Confirmation, CancelLeavesTheParameterAlone)
{
    Press();
    EXPECT_TRUE(popup->isVisible());
    // Checked before a choice is made, because asking must not write to the parameter either.
    EXPECT_TRUE(Sets().empty());
    Choose(1);
    EXPECT_TRUE(Sets().empty());
    EXPECT_FALSE(button->GetToggleState());
}

TEST_P(Confirmation, OkPlaysThePressOnce)
{
    Press();
    ASSERT_TRUE(button->HasStoredPress());
    Choose(0);
    EXPECT_FALSE(button->HasStoredPress());
    const auto sets = Sets();
    if (GetParam())
    {
        // A toggle turns on and stays on.
        EXPECT_TRUE(button->GetToggleState());
        // Has to be an ASSERT, since the next line indexes the list.
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0], "set 1.000000");
    }
    else
    {
        // A momentary button pulses its parameter.
        EXPECT_FALSE(button->GetToggleState());
        ASSERT_EQ(sets.size(), 2u);
        // The order matters as much as the count: the pulse goes up first and then returns to 0.
        EXPECT_EQ(sets[0], "set 1.000000");
        EXPECT_EQ(sets[1], "set 0.000000");
    }
}

TEST_P(Confirmation, DisabledOpensNothing)
{
    // Press calls the mouse handlers directly, so the button itself has to refuse while disabled.
    button->setEnabled(false);
    Press();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(button->HasStoredPress());
}

INSTANTIATE_TEST_SUITE_P(Modes, Confirmation, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Toggle" : "Momentary"); });

TEST(ConfirmationBuilt, NeedsTheMessagePopup)
{
    BuiltInterface ui;
    // The popup is left out of the text, so the build has to fail and name the missing component.
    EXPECT_FALSE(ui.Build("<confirmationbutton title=\"Panic\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" param=\"5\"/>"));
    EXPECT_NE(ui.builder.GetLastError().find("Mandatory component MessagePopup not found"), std::string::npos)
        << ui.builder.GetLastError();
}

}  // namespace
