// The editable button: shortened labels, editing in place, icon placement.

#include "Browser/EditableButton.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace EditableButtonTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::Browser;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::DeclarativeUI::kColourNotSet;

struct ShortenCase
{
    std::string text;
    int count;
    std::string shown;
};

class EditableButtonShortenTests : public ::testing::TestWithParam<ShortenCase>
{
};

TEST_P(EditableButtonShortenTests, HeadDotsAndTail)
{
    const ShortenCase& c = GetParam();
    EXPECT_EQ(EditableButton::ShortenText(c.text, c.count), c.shown);
}

// The count is the number of original bytes kept, without the dots: 10 splits into a head of 6 and
// a tail of 4, so the result is 13 long. That can exceed the input, as with the 11 letters of the
// fourth case. A count of 0 turns shortening off.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditableButtonShortenTests,
    ::testing::Values(ShortenCase{"ABCDEFGHIJKLMNOP", 10, "ABCDEF...MNOP"}, ShortenCase{"Short", 10, "Short"},
                      ShortenCase{"ABCDEFGHIJKLMNOP", 0, "ABCDEFGHIJKLMNOP"},
                      ShortenCase{"ABCDEFGHIJK", 10, "ABCDEF...HIJK"},
                      // A cut inside a two-byte letter moves to its first byte.
                      ShortenCase{"ABCDE\xC3\xA9GHIJKLMN", 10, "ABCDE...KLMN"}));

TEST(EditableButtonTests, TheWholeTextStaysWhileTheShortOneIsShown)
{
    EditableButton button("item", false);
    button.SetEllipsisCount(10);
    button.SetText("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(button.GetDisplayedText(), "ABCDEF...MNOP");
    EXPECT_EQ(button.GetFullText(), "ABCDEFGHIJKLMNOP");
    // The label is worked out again from the full text, so taking the count away brings back the
    // letters that were cut.
    button.SetEllipsisCount(0);
    EXPECT_EQ(button.GetDisplayedText(), "ABCDEFGHIJKLMNOP");
}

TEST(EditableButtonTests, ReturnCommitsEscapeAndLostFocusCancel)
{
    EditableButton button(" + ", true);
    button.setBounds(0, 0, 120, 20);
    button.SetText(" + ");
    std::string committed;
    int cancels = 0;
    // The callbacks write to locals by reference, so they may only run while this test is on the
    // stack.
    button.mOnCommitted = [&](EditableButton&, const std::string& text) { committed = text; };
    button.mOnCancelled = [&](EditableButton&) { ++cancels; };

    // Switched on beforehand, so that the check for "off" after the commit shows a real change.
    button.SetToggleState(true);
    button.StartEdit();
    ASSERT_TRUE(button.IsEditing());
    button.GetEditor()->setText("Warm", false);
    // JUCE's text editor posts its return and escape notifications as messages instead of calling
    // listeners at once, so the result is there only after the message loop has run.
    button.GetEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    JuceTestSupport::PumpMessagesUntil([&] { return !committed.empty(); }, 2000);
    EXPECT_EQ(committed, "Warm");
    EXPECT_EQ(button.GetFullText(), "Warm");
    EXPECT_FALSE(button.IsEditing());
    EXPECT_FALSE(button.GetToggleState()) << "a commit leaves the button off";
    // The editor is emptied after a commit; the committed text lives on in the button alone.
    EXPECT_TRUE(button.GetEditor()->getText().isEmpty());

    // The second edit starts from the committed "Warm", which makes it visible whether escape lets
    // "Dropped" through.
    button.StartEdit();
    button.GetEditor()->setText("Dropped", false);
    button.GetEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    JuceTestSupport::PumpMessagesUntil([&] { return cancels > 0; }, 2000);
    EXPECT_EQ(button.GetFullText(), "Warm") << "escape keeps the text";
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(button.IsEditing());
}

TEST(EditableButtonTests, TheEditorAcceptsOnlyTheAllowedCharacters)
{
    EditableButton button("item", true);
    button.setBounds(0, 0, 120, 20);
    button.SetInputRestriction(4, "ab");
    button.StartEdit();
    // The set is applied before the limit: without "c" and "/" the text is "ababa", and its first
    // four characters are "abab". Cutting first would take "abca" and leave only "aba".
    button.GetEditor()->insertTextAtCaret("abcab/a");
    EXPECT_EQ(button.GetEditor()->getText(), "abab");
}

TEST(EditableButtonTests, IconButtonsSitAtTheEdgesAndTheLabelMakesRoom)
{
    EditableButton button("item", false);
    button.setBounds(0, 0, 100, 20);
    button.CreateSideButton("x");
    button.CreateExpandButton();
    button.UpdateLayout();
    // The side button is 15 wide and ends at 95, which leaves 5 pixels free at the right edge of
    // the 100 wide item.
    EXPECT_EQ(button.GetSideButton()->getBounds(), juce::Rectangle<int>(80, 3, 15, 15));
    EXPECT_EQ(button.GetExpandButton()->getBounds(), juce::Rectangle<int>(1, 2, 15, 15));
    // The label starts one pixel after the expand button: 1 + 15 + 1 = 17.
    EXPECT_EQ(button.GetTextStart(), 17);

    // Once the caller places the expand button itself, the label no longer makes room for it and
    // starts at 0 again.
    button.SetExpandButtonX(30);
    EXPECT_EQ(button.GetExpandButton()->getX(), 30);
    EXPECT_EQ(button.GetTextStart(), 0);

    int sideClicks = 0;
    button.mOnSideClicked = [&](EditableButton&) { ++sideClicks; };
    // triggerClick only posts the click, so the callback comes while messages are pumped.
    button.GetSideButton()->triggerClick();
    JuceTestSupport::PumpMessagesUntil([&] { return sideClicks > 0; }, 2000);
    EXPECT_EQ(sideClicks, 1);
}

TEST(EditableButtonTests, AnIconButtonSetUpShowsItsGlyphsInTheItemsColoursWithoutAFace)
{
    EditableButton button("item", false);
    button.setBounds(0, 0, 100, 20);
    // A fixed height of 12 makes the sizes below predictable: 12 times 0.6 is 7.2, and divided by
    // the icon's width of 15 that is 0.48.
    button.SetFont(button.GetFont().withHeight(12.f));
    Button icon("item icon", true);
    icon.setBounds(0, 0, 15, 15);
    // A null button must be accepted and simply do nothing, so callers can pass on an icon they
    // may not have.
    button.SetUpIconButton(nullptr, "x", "", 1.f);
    button.SetUpIconButton(&icon, "\xEF\x83\x9A", "\xEF\x83\x97", 0.6f);

    EXPECT_EQ(icon.getParentComponent(), &button);
    EXPECT_FALSE(icon.isVisible()) << "shown by the caller";
    EXPECT_TRUE(icon.GetIcon().isIcon);
    EXPECT_EQ(icon.GetIcon().text, "\xEF\x83\x9A");
    EXPECT_NEAR(icon.GetAttributesMap().At("icon-fontsize").getter(icon).To<float>(), 12.f * 0.6f, 0.01f);
    EXPECT_NEAR(icon.GetIcon().fontSize, 12.f * 0.6f / 15.f, 0.001f) << "relative to its width";
    EXPECT_TRUE(icon.GetAttributesMap().At("alpha-hit-test").getter(icon).To<bool>());
    // A fully transparent background means that the icon paints no face of its own and the item
    // shows through.
    EXPECT_EQ(icon.GetCurrentBackground(), juce::Colours::transparentWhite.getARGB());
    const EditableButtonLook& look = button.GetLook();
    // The hover colour is optional in a look; when it is not set, the plain text colour takes its
    // place.
    const uint32_t hover = look.mTextHover != kColourNotSet ? look.mTextHover : look.mText;
    // The icon's colours are one step ahead of the item's: at rest it has the item's hover colour,
    // and under the mouse the item's "on" colour.
    EXPECT_EQ(icon.GetOffTextColour(), hover);
    EXPECT_EQ(icon.GetTextColourHover(), look.mTextOn);
    icon.SetToggleState(true);
    EXPECT_EQ(icon.GetIcon().text, "\xEF\x83\x97") << "the toggled glyph while on";
    EXPECT_EQ(icon.GetCurrentTextColour(), look.mTextOn);
    // The icon is a local of this test and not the button's to keep, so it is detached before both
    // go out of scope.
    button.removeChildComponent(&icon);
}

TEST(EditableButtonTests, APopupClickNeverTogglesButControlStaysASelectionClick)
{
    EditableButton button("item", false);
    button.setBounds(0, 0, 100, 20);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Makes a press at a fixed point, so that the modifiers are the only difference between the
    // clicks.
    const auto at = [&](juce::ModifierKeys mods) {
        return juce::MouseEvent(source, {5.f, 5.f}, mods, 1.f, 0.f, 0.f, 0.f, 0.f, &button, &button, now, {5.f, 5.f},
                                now, 1, false);
    };
    // The three presses build on each other: the right one leaves the button off, the left one
    // turns it on, and the one with Ctrl turns it off again.
    button.mouseDown(at(juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE(button.GetToggleState());
    button.mouseDown(at(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(button.GetToggleState());
    // On macOS, JUCE's isPopupMenu() is also true for a Ctrl click, so a button that relied on it
    // would ignore this press there.
    button.mouseDown(at(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE(button.GetToggleState()) << "Ctrl is the multiple-choice modifier, not a popup click";
}

TEST(EditableButtonTests, TheLongInstrumentNameIsShownAbbreviatedWithoutAnEllipsisCount)
{
    EditableButton button("Item", false);
    button.setSize(120, 20);
    button.SetText(EditableButton::kAbbreviatedLongName);
    // Without a count, this one name is replaced by a fixed abbreviation instead of being cut in
    // the middle.
    EXPECT_EQ(button.GetDisplayedText(), EditableButton::kAbbreviation);
    EXPECT_EQ(button.GetFullText(), EditableButton::kAbbreviatedLongName) << "the item's name stays the long one";
    // Any count replaces the fixed abbreviation with shortening by length. The name fits within
    // 40, so it appears whole.
    button.SetEllipsisCount(40);
    EXPECT_EQ(button.GetDisplayedText(), EditableButton::kAbbreviatedLongName) << "a count shortens by length only";
    EXPECT_EQ(button.GetFullText(), EditableButton::kAbbreviatedLongName);
}

TEST(EditableButtonTests, TheExpandButtonShowsItsStateAndIsMadeOnce)
{
    EditableButton button("Item", false);
    button.setSize(120, 20);
    juce::Button* expand = button.CreateExpandButton();
    ASSERT_NE(expand, nullptr);
    // A second call returns the existing button, so callers may ask for it repeatedly without
    // stacking up children.
    EXPECT_EQ(button.CreateExpandButton(), expand);
    EXPECT_EQ(expand->getBounds(), juce::Rectangle<int>(1, 2, 15, 15));
    EXPECT_FALSE(expand->getToggleState());
    expand->triggerClick();
    JuceTestSupport::PumpMessagesUntil([&] { return expand->getToggleState(); }, 1000);
    EXPECT_TRUE(expand->getToggleState()) << "a click opens it, and it draws the open glyph";
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct PressCase
{
    const char* name;
    juce::ModifierKeys::Flags button;
    bool toggleOnMouseDown;
    bool toggles;
};

class EditableButtonPressTests : public ::testing::TestWithParam<PressCase>
{
};

TEST_P(EditableButtonPressTests, OnlyTheLeftButtonToggles)
{
    EditableButton button("item", false);
    button.setBounds(0, 0, 100, 20);
    button.SetToggleOnMouseDown(GetParam().toggleOnMouseDown);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {5.f, 5.f},
                                 juce::ModifierKeys(GetParam().button), 1.f, 0.f, 0.f, 0.f, 0.f, &button, &button, now,
                                 {5.f, 5.f}, now, 1, false);
    // Both halves of the click are sent in every case. A left click must toggle exactly once, so
    // with toggling on press the release must not switch the button back.
    button.mouseDown(press);
    button.mouseUp(press);
    EXPECT_EQ(button.GetToggleState(), GetParam().toggles);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EditableButtonPressTests,
    ::testing::Values(PressCase{"LeftOnPress", juce::ModifierKeys::leftButtonModifier, true, true},
                      PressCase{"MiddleOnPress", juce::ModifierKeys::middleButtonModifier, true, false},
                      PressCase{"RightOnPress", juce::ModifierKeys::rightButtonModifier, true, false},
                      PressCase{"LeftOnRelease", juce::ModifierKeys::leftButtonModifier, false, true},
                      PressCase{"MiddleOnRelease", juce::ModifierKeys::middleButtonModifier, false, false}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

namespace
{
// The background is either kColourNotSet, which means that no face is painted, or a solid colour
// under the picture.
struct HitCase
{
    const char* name;
    bool ignoreAlpha;
    uint32_t background;
    bool hitOnTransparentHalf;
};
class EditableButtonHitTests : public ::testing::TestWithParam<HitCase>
{
};
} // namespace

// A picture's transparent part is no hit, unless alpha is ignored or a face
// is painted under it; the opaque part always is.
TEST_P(EditableButtonHitTests, TransparentPicturePartsAreNoHit)
{
    const HitCase& c = GetParam();
    // The image starts out cleared to transparent, and only its left half is filled. Stretched
    // from 20 by 10 to 40 by 20, that half covers x from 0 to 19 of the button, so x = 5 is opaque
    // and x = 30 is not.
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    picture.clear({0, 0, 10, 10}, juce::Colours::white);
    EditableButton button("item", false);
    button.setBounds(0, 0, 40, 20);
    EditableButtonLook look;
    look.mBackground = c.background;
    button.SetLook(look);
    EditableButton::StateImages images;
    images.mOff = picture;
    button.SetStateImages(images);
    button.SetIgnoreAlphaInHitTest(c.ignoreAlpha);
    EXPECT_TRUE(button.hitTest(5, 10)) << "the opaque half";
    EXPECT_EQ(button.hitTest(30, 10), c.hitOnTransparentHalf);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditableButtonHitTests,
                         ::testing::Values(HitCase{"AlphaCounts", false, kColourNotSet, false},
                                           HitCase{"AlphaIgnored", true, kColourNotSet, true},
                                           HitCase{"FaceUnderThePicture", false, 0xFF2A2D35u, true}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// A named picture keeps to the item's rounded corners, and only the corners
// the view rounds are rounded.
TEST(EditableButtonTests, PicturesAndBackgroundsKeepToTheRoundedCorners)
{
    EditableButton button("item", false);
    button.setBounds(0, 0, 40, 40);
    EditableButtonLook look;
    look.mBackground = 0xFF00FF00u;
    look.mCornerSize = 12.f;
    look.mCornerSides = 1; // the top ones only
    button.SetLook(look);
    juce::Image picture(juce::Image::ARGB, 8, 8, true);
    picture.clear(picture.getBounds(), juce::Colours::red);
    // Each call draws a new snapshot, so a pixel shows the button as it is at that moment,
    // including the picture set later.
    const auto pixel = [&](int x, int y) { return button.createComponentSnapshot(button.getLocalBounds()).getPixelAt(x, y); };
    // With a radius of 12 the arc's centre is at (12, 12). This pixel is about 15 away from it and
    // so lies outside the arc.
    EXPECT_EQ(pixel(1, 1).getAlpha(), 0) << "a rounded top corner";
    // This pixel mirrors the one above and would be just as empty if the bottom corners were
    // rounded too.
    EXPECT_EQ(pixel(1, 38).getARGB(), 0xFF00FF00u) << "a square bottom corner";

    // The picture is opaque up to its edges, so an empty top corner can only come from clipping,
    // while the square bottom corner turns from green to red.
    button.SetBackgroundImage(picture, "red.png");
    EXPECT_EQ(pixel(1, 1).getAlpha(), 0) << "the picture is clipped";
    EXPECT_EQ(pixel(20, 20).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 38).getARGB(), 0xFFFF0000u);
}

} // namespace EditableButtonTestsLocal
