// The Utilities page: its inputs reach the bulk operations it starts.

#include "SoundDesign/TabUtils.h"

#include "SoundDesignFixture.h"

namespace juce
{
// Declared by hand so the test can turn JUCE's message queue itself. The signature has to match
// JUCE's definition, or the test no longer links. Called with true, it returns at once when no
// message is waiting.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Puts a page on the fixture's controller, with two presets in the selected pack. The page holds
// on to a controller owned by the base class, so it is built after it and destroyed before it.
class UtilitiesPageTest : public ControllerTest
{
protected:
    UtilitiesPageTest() : mPage(*mController)
    {
        // The rectangles expected in the tests below follow from this size: the OK button at x
        // 900, 100 wide, ends at the right edge of 1000.
        mPage.setBounds(0, 0, 1000, 640);
        for (const char* name : {"Lead", "Pad"})
            mPresets->Add(GoodPreset(name));
        mController->SelectPack("Night Pads");
    }
    // Presses a button that starts a task, turns the message loop until the task has finished,
    // then collects it. The status is compared after that, when the result has been taken over.
    void RunPressed(juce::Button& button)
    {
        mPage.Press(button);
        // Saves wait for the message thread: it keeps answering meanwhile.
        while (mController->GetTaskState() != TaskFinished)
            juce::dispatchNextMessageOnSystemQueue(true);
        // In a helper, a failed ASSERT leaves just the helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(mController->CollectFinishedTask());
    }
    TabUtils mPage;
};

TEST_F(UtilitiesPageTest, LayoutAndTheAffixOperation)
{
    EXPECT_EQ(mPage.AffixField().getBounds(), juce::Rectangle<int>(200, 20, 300, 20));
    EXPECT_EQ(mPage.OkButton().getBounds(), juce::Rectangle<int>(900, 20, 100, 20));
    EXPECT_EQ(mPage.CheckButton().getBounds(), juce::Rectangle<int>(0, 204, 100, 20));
    // The space at the end belongs to the affix: "New " and "Lead" give "New Lead".
    mPage.AffixField().setText("New ");
    RunPressed(mPage.OkButton());
    EXPECT_EQ(Status(), std::make_pair(std::string("Affix Changed"), int(StatusInfo)));
    EXPECT_EQ(mPresets->GetPackPresets("Night Pads", 6).front().mName, "New Lead");
}

// Relative luminance as the web contrast guidelines define it: 0 for black, 1 for white. The
// channels are made linear before they are weighted, so a mid grey of 128 yields about 0.216, not
// 0.5.
double Luminance(juce::Colour colour)
{
    const auto channel = [](juce::uint8 value) {
        const double c = value / 255.0;
        // Bytes up to 10 (10 / 255 = 0.0392) take the straight part of the curve, higher ones the
        // power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) +
           0.0722 * channel(colour.getBlue());
}

// Every button of the page, the orange "Reset RL" among them, reads.
TEST_F(UtilitiesPageTest, EveryButtonTextReadsOnItsColour)
{
    int buttons = 0;
    for (juce::Component* child : mPage.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
        {
            const double text = Luminance(button->findColour(juce::TextButton::textColourOffId));
            const double face = Luminance(button->findColour(juce::TextButton::buttonColourId));
            // The lighter colour is divided by the darker, so light text on dark and dark text on
            // light are judged alike. The 0.05 keeps black from dividing by zero; black on white
            // gives 1.05 / 0.05 = 21.
            EXPECT_GE((std::max(text, face) + 0.05) / (std::min(text, face) + 0.05), 4.5)
                << button->getButtonText();
            ++buttons;
        }
    // Without this count the test would pass on a page where the loop finds no text button.
    EXPECT_GE(buttons, 2);
}

TEST_F(UtilitiesPageTest, TheOperatorDecidesBetweenGetAndSet)
{
    EXPECT_EQ(mPage.GetSetButton().getButtonText(), "GET");
    mPage.ParameterField().TextBox().setText("Cutoff", false);
    mPage.ValueField().setText("0.5");
    RunPressed(mPage.GetSetButton());
    EXPECT_EQ(Status(), std::make_pair(std::string("2 presets match. See the result list"), int(StatusInfo)));

    // The synchronous notification runs the listeners before the call returns, so the caption can
    // be compared on the next line.
    mPage.OperatorBox().setSelectedId(7, juce::sendNotificationSync);
    EXPECT_EQ(mPage.GetSetButton().getButtonText(), "SET");
    mPage.ValueField().setText("0.25");
    RunPressed(mPage.GetSetButton());
    // The text is compared exactly, including the two spaces after the parameter's name.
    EXPECT_EQ(Status(), std::make_pair(std::string("Cutoff  changed to 0.25 for 2 presets"), int(StatusInfo)));

    // Pressed without waiting for a task: the flag must be set by the time Press returns.
    mPage.Press(mPage.CheckButton());
    EXPECT_TRUE(mController->mAllPresetsSameInstrument);
}

// The variation row: only for an effect instrument whose variations the
// browser does not list; the demo instrument is none.
TEST_F(UtilitiesPageTest, TheVariationRowIsBuiltOnlyForHiddenVariationsOfAnEffect)
{
    EXPECT_FALSE(mPage.HasVariationRow());
    EXPECT_FALSE(mPage.ConvertButton().isVisible());
    EXPECT_FALSE(TabUtils::HiddenVariationsOf(kOwnInstrumentId).has_value());
    EXPECT_FALSE(TabUtils::HiddenVariationsOf(16).has_value()) << "listed in the browser, and no effect";
    EXPECT_FALSE(TabUtils::HiddenVariationsOf(24).has_value()) << "an effect without variations";
    EXPECT_EQ(TabUtils::HiddenVariationsOf(20), (std::optional<std::vector<std::string>>{{"Stereo", "Mono"}}));

    // The names are handed in directly, since the fixture's instrument would give no row.
    TabUtils page(*mController, std::vector<std::string>{"Stereo", "Mono"});
    page.setBounds(0, 0, 1000, 640);
    ASSERT_TRUE(page.HasVariationRow());
    EXPECT_TRUE(page.ConvertButton().isVisible());
    EXPECT_EQ(page.VariationBox().getNumItems(), 2);
    EXPECT_EQ(page.VariationBox().getSelectedId(), 0) << "nothing chosen at first";
    // Three empty row units below row 6.
    EXPECT_EQ(page.VariationBox().getBounds(), juce::Rectangle<int>(200, 284, 300, 20));
    EXPECT_EQ(page.ConvertButton().getBounds(), juce::Rectangle<int>(500, 284, 200, 20));
    // Chosen silently, so the conversion has to read the box when the button is pressed.
    page.VariationBox().setSelectedId(2, juce::dontSendNotification);
    // RunPressed works on mPage, so the press and the wait are written out for this second page.
    page.Press(page.ConvertButton());
    while (mController->GetTaskState() != TaskFinished)
        juce::dispatchNextMessageOnSystemQueue(true);
    ASSERT_TRUE(mController->CollectFinishedTask());
    // The conversion ran with the chosen name and refused this instrument.
    EXPECT_EQ(Status(), std::make_pair(std::string("This instrument is not an FX."), int(StatusError)));
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
