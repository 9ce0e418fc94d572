// The copy icon built from gui text: which status calls it answers, its
// colours by status, showing on copy, its tooltips, the blink and hover.
#include "UISpecial/Copy/CopyIcon.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using SpecialTests::BuiltInterface;

// These repeat the colours written out in IconXml, so the two must change together. Each value is
// different, which makes a mix-up between text, disc and hover colours show.
const juce::Colour kDefaultText{0xFF101010u}, kSelectedText{0xFF202020u}, kActiveText{0xFFF0F0F0u};
const juce::Colour kDefaultDisc{0xFF303030u}, kActiveCircle{0xFFD06080u}, kHoverDisc{0xFF5080A0u};

// Builds one icon element with the shared size and colours; the attributes in extra set the icons
// apart. There is no enclosing element, so several results can be joined into one text.
std::string IconXml(const std::string& title, const std::string& extra)
{
    return "<copyicon title=\"" + title +
           "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\" text=\"1\" default-color=\"FF101010\" "
           "selected-color=\"FF202020\" active-color=\"FFF0F0F0\" default-circle-color=\"FF303030\" "
           "active-circle-color=\"FFD06080\" hover-color=\"FF5080A0\" " +
           extra + "/>";
}

class CopyIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three icons cover the variants. Plain has no options and an index given as an
        // expression, 1+1, which comes to 2. Shy shows on copy and has both tooltips. Half has
        // hover on but only one of the tooltips.
        ASSERT_TRUE(ui.Build(IconXml("Plain", "index=\"1+1\"") +
                             IconXml("Shy", "index=\"3\" show-on-copy=\"1\" tooltip-copy=\"Copy\" "
                                            "tooltip-paste=\"Paste here\"") +
                             IconXml("Half", "index=\"4\" hover=\"1\" tooltip-copy=\"Copy\"")))
            << ui.builder.GetLastError();
        plain = ui.Find<CopyIcon>("Plain");
        shy = ui.Find<CopyIcon>("Shy");
        half = ui.Find<CopyIcon>("Half");
        // A fatal failure here keeps the test body from running, so the tests can use the three
        // pointers without checking them.
        ASSERT_TRUE(plain && shy && half);
    }
    // Drives an icon through its slot, as a connected signal would. The index counts from 0, so
    // Shy, numbered 3, is reached with 2. A failed assertion in here ends only this helper, and
    // the calling test goes on.
    static void Status(CopyIcon* icon, int index, int status)
    {
        DeclarativeUI::SSignalSlotEntry slot;
        ASSERT_TRUE(icon->GetSlot("UpdateStatus", slot));
        boost::any_cast<std::function<void(int, int)>>(slot.value)(index, status);
    }
    static juce::Colour Text(CopyIcon* icon) { return juce::Colour(icon->GetTextColour()); }

    BuiltInterface ui;
    CopyIcon* plain = nullptr;
    CopyIcon* shy = nullptr;
    CopyIcon* half = nullptr;
};

// One status with the colours it must give. The name becomes part of the test's name, so it has to
// be unique and hold only letters, digits or underscores.
struct StatusCase
{
    const char* name;
    int status;
    juce::Colour text;
    juce::Colour disc;
};

class CopyIconStatus : public CopyIconTest, public ::testing::WithParamInterface<StatusCase>
{
};

// The icon numbered 2 answers slot index 1 only, in the colours of the status.
TEST_P(CopyIconStatus, TakesTheColoursOfTheStatusForItsOwnNumber)
{
    const auto& c = GetParam();
    Status(plain, 2, c.status);
    EXPECT_EQ(plain->GetDisplayState(), CopyIcon::kIdle) << "slot index 2 is icon 3";
    Status(plain, 1, c.status);
    EXPECT_EQ(plain->GetDisplayState(), c.status);
    EXPECT_EQ(Text(plain), c.text);
    EXPECT_EQ(plain->GetShownDisc(), c.disc);
}

// Selected and Active share the darkened disc and differ in their text colour. Status 2 keeps the
// default colours because Plain has hover off. The unknown status 7 is still recorded as the
// display state, but both its colours are the transparent default.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CopyIconStatus,
    ::testing::Values(StatusCase{"Idle", 0, kDefaultText, kDefaultDisc},
                      StatusCase{"Selected", 1, kSelectedText, kActiveCircle.darker(0.3f)},
                      StatusCase{"HoveredWithoutHover", 2, kDefaultText, kDefaultDisc},
                      StatusCase{"Active", 3, kActiveText, kActiveCircle.darker(0.3f)},
                      StatusCase{"Unknown", 7, juce::Colour(), juce::Colour()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyIconTest, ActiveDiscIsTheCircleColourDarkenedByAThird)
{
    const juce::Colour pressed = plain->GetPalette().Of(CopyIcon::kActive).second;
    // JUCE darkens by dividing each channel by 1 plus the amount and leaves alpha alone: 0xD0 is
    // 208 and becomes 160, 0x60 is 96 and becomes 73 after truncation.
    EXPECT_EQ(pressed.getRed(), static_cast<juce::uint8>(0xD0 / 1.3f));
    EXPECT_EQ(pressed.getGreen(), static_cast<juce::uint8>(0x60 / 1.3f));
    EXPECT_EQ(pressed.getAlpha(), 0xFF);
}

TEST_F(CopyIconTest, ShowOnCopyShowsTheActiveIconAndHidesItAfterUnlessPasting)
{
    // Hidden by hand first, so that only the active status can be what makes it visible.
    shy->setVisible(false);
    Status(shy, 2, CopyIcon::kActive);
    EXPECT_TRUE(shy->isVisible());
    EXPECT_EQ(Text(shy), kActiveText);
    Status(shy, 2, CopyIcon::kIdle);
    EXPECT_FALSE(shy->isVisible());

    Status(shy, 2, CopyIcon::kActive);
    // The mode has to be set before the idle status arrives, since the decision to hide is taken
    // when the status changes.
    shy->SetMode(1);
    Status(shy, 2, CopyIcon::kIdle);
    EXPECT_TRUE(shy->isVisible()) << "in paste mode it stays";
}

TEST_F(CopyIconTest, TooltipsFollowTheModeOnlyWhenBothAreGiven)
{
    EXPECT_EQ(shy->GetTooltipText(), "Copy");
    shy->SetMode(1);
    EXPECT_EQ(shy->GetTooltipText(), "Paste here");
    Status(shy, 2, CopyIcon::kActive);
    // The tooltip is chosen inside SetMode from the mode and the status at that moment. Setting
    // the same mode again is therefore what brings up the cancel text once the icon is active.
    shy->SetMode(1);
    EXPECT_EQ(shy->GetTooltipText(), "Cancel Copy/Paste");
    Status(shy, 2, CopyIcon::kSelected);
    EXPECT_EQ(shy->GetTooltipText(), "Cancel Copy/Paste") << "a status change leaves the tooltip";
    // Returning to mode 0 also puts a selected icon back to idle, with its default colours.
    shy->SetMode(0);
    EXPECT_EQ(shy->GetTooltipText(), "Copy");
    EXPECT_EQ(shy->GetDisplayState(), CopyIcon::kIdle);
    EXPECT_EQ(Text(shy), kDefaultText);

    // One tooltip alone: none is shown, and the mode is only recorded.
    Status(half, 3, CopyIcon::kSelected);
    EXPECT_TRUE(half->GetTooltipText().empty());
    // Unlike Shy, which has both tooltips, Half stays selected when mode 0 is set.
    half->SetMode(0);
    EXPECT_EQ(half->GetMode(), 0);
    EXPECT_EQ(half->GetDisplayState(), CopyIcon::kSelected);
    half->SetMode(1);
    EXPECT_EQ(half->GetMode(), 1);
    EXPECT_TRUE(half->GetTooltipText().empty());
}

// One fade takes 26 ticks in steps of 0.04, from 0 on the first tick to 25 * 0.04 = 1 on the last,
// and three of them make 78. The callback is called by hand, so the test needs neither a message
// loop nor real time.
TEST_F(CopyIconTest, BlinkFadesThreeTimesInSeventyEightTicksAndRestoresItsColours)
{
    plain->Blink();
    EXPECT_TRUE(plain->isTimerRunning());
    const juce::Colour activeDisc = kActiveCircle.darker(0.3f);
    for (int tick = 1; tick <= 77; ++tick)
    {
        plain->timerCallback();
        if (tick == 26)
            EXPECT_EQ(plain->GetShownDisc(), activeDisc) << "the end of the first fade";
        if (tick == 27)
            EXPECT_EQ(plain->GetShownDisc(), kDefaultDisc) << "the second starts again";
        // The first tick draws step 0, so tick 13 stands at step 12, a blend of 0.48.
        if (tick == 13)
            EXPECT_EQ(Text(plain), kDefaultText.interpolatedWith(kActiveText, 12 * 0.04f));
    }
    EXPECT_TRUE(plain->isTimerRunning());
    // Tick 78 stops the timer and puts the idle colours back, where the last fade would otherwise
    // leave the active ones.
    plain->timerCallback();
    EXPECT_FALSE(plain->isTimerRunning());
    EXPECT_EQ(plain->GetShownDisc(), kDefaultDisc);
    EXPECT_EQ(Text(plain), kDefaultText);

    // An active icon fades from the selected colours; a hidden-on-copy icon
    // that is not active goes away at the end.
    shy->Blink();
    for (int tick = 0; tick < 78; ++tick)
        shy->timerCallback();
    EXPECT_FALSE(shy->isVisible());
}

// Plain ignores the mouse because hover is off by default. Half takes the hover disc on entering
// and has to give it up again on leaving.
TEST_F(CopyIconTest, HoverColoursOnlyWithHoverOn)
{
    const auto event = WidgetTests::MouseAt(*plain, {20.0f, 20.0f});
    plain->mouseEnter(event);
    EXPECT_EQ(plain->GetShownDisc(), kDefaultDisc);
    plain->mouseExit(event);
    EXPECT_EQ(plain->GetShownDisc(), kDefaultDisc);

    half->mouseEnter(WidgetTests::MouseAt(*half, {20.0f, 20.0f}));
    EXPECT_EQ(half->GetShownDisc(), kHoverDisc);
    half->mouseExit(WidgetTests::MouseAt(*half, {20.0f, 20.0f}));
    EXPECT_EQ(half->GetShownDisc(), kDefaultDisc);
}

TEST_F(CopyIconTest, PaintsADiscOfThreeQuartersWithItsText)
{
    Status(plain, 1, CopyIcon::kActive);
    const juce::Image image = plain->createComponentSnapshot(plain->getLocalBounds(), false, 1.0f);
    // Three quarters of 40 is a disc 30 wide, from 5 to 35, so the point 2, 2 lies outside it and
    // stays transparent.
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0) << "outside the disc";
    const juce::Colour edge = image.getPixelAt(8, 20);
    EXPECT_EQ(edge.getRed(), kActiveCircle.darker(0.3f).getRed()) << "inside the disc, left of the text";
    bool text = false;
    // Looks for one bright pixel around the centre instead of a fixed one, since the glyph's exact
    // shape depends on the font. The darkened disc reaches a brightness of only about 0.63, so
    // just the text can pass 0.8.
    for (int x = 14; x < 26 && !text; ++x)
        for (int y = 12; y < 28 && !text; ++y)
            text = image.getPixelAt(x, y).getBrightness() > 0.8f;
    EXPECT_TRUE(text) << "the number in the active text colour";
}

TEST_F(CopyIconTest, ScStyleFillsTheWholeComponentInsteadOfADisc)
{
    BuiltInterface other;
    ASSERT_TRUE(other.Build(IconXml("Square", "sc-style=\"1\""))) << other.builder.GetLastError();
    auto* square = other.Find<CopyIcon>("Square");
    ASSERT_NE(square, nullptr);
    const juce::Image image = square->createComponentSnapshot(square->getLocalBounds(), false, 1.0f);
    // The same point is transparent on a round icon, as the disc test shows.
    EXPECT_EQ(image.getPixelAt(2, 2), kDefaultDisc) << "the corner, outside where a disc would be";
}

TEST_F(CopyIconTest, BadIndexIsRefused)
{
    BuiltInterface other;
    EXPECT_FALSE(other.Build(IconXml("Bad", "index=\"-1\"")));
    EXPECT_NE(other.builder.GetLastError().find("index out of range"), std::string::npos)
        << other.builder.GetLastError();
}

}  // namespace
