/*
 * Exercises the shared look by reading back what it does: XML goes in, then colours, constants and
 * fonts are asked for, or a component is painted into an image and its pixels are inspected. The
 * LookAndFeel fixture destroys the look, the colour table and the font table before and after each
 * test, so a setting made in one test can't colour the next. Tests that hand the look to a
 * component or install it as JUCE's default take it back before the fixture destroys it, except
 * the one that checks that very case. Pixel checks use exact ARGB values on flat areas and
 * brightness counts where antialiased text or glyphs are drawn.
 */
#include "LookAndFeel/ALookAndFeel.h"

#include "CException.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "Images/QuarvinImageManager.h"
#include "TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;
using JuceTestSupport::XmlFragment;

namespace
{

// Builds a second look beside the shared one through the ToolWindowTag constructor, so that a test
// can see what its end leaves untouched.
class ToolLookAndFeel : public ALookAndFeel
{
public:
    ToolLookAndFeel() : ALookAndFeel(ToolWindowTag{}) {}
};

// Each test gets a newly made look. The parameterised suites further down derive from this class
// to share the same start and end.
class LookAndFeel : public ::testing::Test
{
protected:
    // Reset runs before GetInstance, so mLaf points at a look made after the leftovers of an
    // earlier test have gone.
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Reset();
        mLaf = ALookAndFeel::GetInstance();
    }
    void TearDown() override { Reset(); }
    // Runs at both ends of a test, so each call must cope with an instance that isn't there:
    // destroying the shared look already takes the fonts with it, and the AFont call then finds
    // nothing to destroy.
    static void Reset()
    {
        ALookAndFeel::DestroyInstance();
        AColour::DestroyInstance();
        AFont::DestroyInstance();
    }
    // The parsed fragment lives only as long as this call, so nothing may hold on to its nodes
    // once InitFromXML has returned.
    void Init(const std::string& xml)
    {
        XmlFragment fragment(xml);
        mLaf->InitFromXML(fragment.Root(), mContext);
    }
    // Turns the outcome into text that can be compared: the message of a CException, or the marker
    // "no exception" if the XML was accepted. Exceptions of other types pass through and fail the
    // test.
    std::string InitError(const std::string& xml)
    {
        try
        {
            Init(xml);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return "no exception";
    }

    // Borrowed from the singleton: tests must not delete it, and it dangles as soon as Reset has
    // run.
    ALookAndFeel* mLaf = nullptr;
    SStyleContext mContext;
};

// JUCE's own file chooser (the dialog the product opens to import or
// export) takes the product's dark look: its list, path box and name box
// were JUCE's light defaults beside the product's dark buttons.
TEST_F(LookAndFeel, TheFileChooserTakesTheDarkLook)
{
    // A folder of its own: the light text of a crowded temporary folder's
    // rows would count as a light surface.
    const juce::TemporaryFile folder;
    // TemporaryFile only picks an unused path, so the folder is made here, and removed with its
    // contents at the end of the test.
    ASSERT_TRUE(folder.getFile().createDirectory());
    for (const char* name : {"take 1.wav", "take 2.wav", "Lead.solvanepreset"})
        ASSERT_TRUE(folder.getFile().getChildFile(name).replaceWithText("x"));
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                       folder.getFile(), nullptr, nullptr);
    browser.setLookAndFeel(mLaf);
    browser.setSize(400, 300);
    // The snapshot paints the browser and its children straight into an image, so no window has to
    // be on the screen.
    const juce::Image image = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
    int light = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            light += image.getPixelAt(x, y).getBrightness() > 0.85f ? 1 : 0;
    // Text and thin lines may be light; no light surface.
    EXPECT_LT(light, image.getWidth() * image.getHeight() / 20) << "light pixels of the chooser";
    browser.setLookAndFeel(nullptr);
    folder.getFile().deleteRecursively();
}

// The file list's size and date read at 4.5:1 on the list and on the
// selection (JUCE draws them in dark grey); its up button's arrow shows on
// the dark path box.
TEST_F(LookAndFeel, TheFileListsSizeDateAndUpArrowAreReadable)
{
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                       juce::File::getSpecialLocation(juce::File::tempDirectory), nullptr, nullptr);
    browser.setLookAndFeel(mLaf);
    // The browser is here to supply the list component that drawFileBrowserRow takes as its last
    // argument. The files in the temporary folder play no part, as the row's texts are passed in
    // directly.
    auto& list = *browser.getDisplayComponent();
    for (const bool selected : {false, true})
    {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        const int width = 600, height = 22;
        juce::Image row(juce::Image::RGB, width, height, true);
        juce::Graphics g(row);
        const juce::Colour background = mLaf->findColour(juce::ListBox::backgroundColourId);
        // The list's colour is laid down first, because a row that is not selected may leave its
        // background to the list.
        g.fillAll(background);
        mLaf->drawFileBrowserRow(g, width, height, juce::File(), "take.wav", nullptr, "91 bytes", "20 Dec 2026",
                                 false, selected, 0, list);
        // Samples the real background of the row, selected or not, at x = 600 * 7 / 10 - 2 = 418:
        // just left of the strip searched below and near the top edge, away from the text.
        const juce::Colour face = row.getPixelAt(width * 7 / 10 - 2, 1);
        // Starts at 1.0, the contrast of a colour with itself. The highest value found counts,
        // because the antialiased edges of the glyphs blend into the face and would read as poor
        // contrast.
        double best = 1.0;
        for (int y = 0; y < height; ++y)
            for (int x = width * 7 / 10; x < width; ++x)
                best = std::max(best, WidgetTests::ReadingContrast(row.getPixelAt(x, y), face));
        EXPECT_GE(best, 4.5) << "the size and the date";
    }
    // The look hands over a new button that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Button> up(mLaf->createFileBrowserGoUpButton());
    up->setLookAndFeel(mLaf);
    up->setSize(50, 22);
    const juce::Image arrow = up->createComponentSnapshot(up->getLocalBounds(), true, 1.0f);
    int light = 0;
    for (int y = 0; y < arrow.getHeight(); ++y)
        for (int x = 0; x < arrow.getWidth(); ++x)
            light += arrow.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT(light, 20) << "the up arrow";
    up->setLookAndFeel(nullptr);
    browser.setLookAndFeel(nullptr);
}

// A null element is no error: InitFromXML returns true, and the built-in colours, constants and
// standard toggle drawing stay in force.
TEST_F(LookAndFeel, WithoutElementKeepsDefaults)
{
    EXPECT_TRUE(mLaf->InitFromXML(nullptr, mContext));
    EXPECT_EQ(mLaf->findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xFF050505u);
    EXPECT_EQ(mLaf->findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFF2E3033u);
    EXPECT_EQ(mLaf->GetConstant(LookAndFeelConstants::kComboRoundedCorner), 5.0f);
    EXPECT_EQ(mLaf->GetConstant(LookAndFeelConstants::kPopupMenuItemHeight), 32.0f);
    EXPECT_TRUE(mLaf->UsesStandardToggleDrawing());
}

TEST_F(LookAndFeel, ElementSetsColoursConstantsSkinsAndToggleDrawing)
{
    // The fragment also holds lenient cases: a constant with a unit, one that isn't a number, and
    // a user_togglebutton given twice. Six-digit colours come out opaque, so FF0000 is read back
    // as 0xFFFF0000.
    Init(R"(<lookandfeel>
              <colour name="popupmenu-bg" value="FF0000"/>
              <constants name="combo-roundedcorner" value="3.5px"/>
              <constants name="combo-txt-padding" value="wide"/>
              <user_togglebutton/><user_togglebutton/>
              <skin name="dark"><style name="title" color="00FF00"/></skin>
            </lookandfeel>)");
    EXPECT_EQ(mLaf->findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFF0000u);
    // The leading number of "3.5px" is kept and the unit dropped, while "wide" has no number to
    // keep and gives 0 instead of an error.
    EXPECT_EQ(mLaf->GetConstant(LookAndFeelConstants::kComboRoundedCorner), 3.5f);
    EXPECT_EQ(mLaf->GetConstant(LookAndFeelConstants::kComboTextPadding), 0.0f);
    EXPECT_FALSE(mLaf->UsesStandardToggleDrawing());
    // Styles inside a skin element end up in the shared colour table under the skin's name, not
    // among the JUCE colour ids of the look.
    EXPECT_EQ(AColour::GetInstance()->GetColour("dark", "title").getARGB(), 0xFF00FF00u);
}

// One XML fragment that must be refused, with the whole text of its error. The name becomes part
// of the test's name, so it has to be unique and made of letters and digits.
struct ErrorCase
{
    const char* name;
    std::string xml;
    std::string error;
};

// Adds the parameter to the fixture, so these cases get the same fresh look as the plain tests.
class LookAndFeelErrors : public LookAndFeel, public ::testing::WithParamInterface<ErrorCase>
{
};

// A fragment that is accepted fails here too, because InitError then returns "no exception", which
// matches none of the expected texts.
TEST_P(LookAndFeelErrors, GiveTheirTexts)
{
    EXPECT_EQ(InitError(GetParam().xml), GetParam().error);
}

// The texts are compared in full, with the place and number in brackets, so a change to either has
// to be made here as well. The second case shows that element names are case-sensitive: "Colour"
// is refused as an unknown node where "colour" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Elements, LookAndFeelErrors,
    ::testing::Values(
        ErrorCase{"UnknownConstant", R"(<l><constants name="size" value="1"/></l>)",
                  "Attribute size not initialized on lookandfeel CTOR(InitFromXML:92)"},
        ErrorCase{"CapitalisedElement", R"(<l><Colour name="window-bg" value="FF0000"/></l>)",
                  "[XML] Invalid Node in LookAndFeel: Colour(jucequarvinlib/src/ALookAndFeel:102)"},
        ErrorCase{"UnknownColour", R"(<l><colour name="nope" value="FF0000"/></l>)", "Colour nope not defined.(SetColour:76)"},
        ErrorCase{"ColourWithoutValue", R"(<l><colour name="window-bg"/></l>)",
                  "Attribute (value) required not defined(jucequarvinlib/src/ALookAndFeel:84)"},
        ErrorCase{"SkinWithoutName", R"(<l><skin/></l>)",
                  "Attribute (name) required not defined(jucequarvinlib/src/ALookAndFeel:97)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Elements take effect in document order, with no rollback. The colour before the bad element is
// already in AColour when the exception leaves, but the look's JUCE colour still has its default
// 2E3033, because that copy is made only after the elements have been read.
TEST_F(LookAndFeel, FailedElementLeavesEarlierOnesAndSkipsColourApply)
{
    EXPECT_NE(InitError(R"(<l><colour name="popupmenu-bg" value="FF0000"/><bad/></l>)"), "no exception");
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kPopupMenuBg).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(mLaf->findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFF2E3033u);
}

TEST_F(LookAndFeel, ToolWindowLookAndFeelKeepsTheSharedColours)
{
    AColour::GetInstance()->SetColour(ColourNames::kWindowBg, juce::Colour(0xFF010203u));
    // Asking for a font brings the AFont instance into being, so that IsCreated can tell below
    // whether it was destroyed.
    AFont::GetInstance()->GetFont(FontNames::kGlyphFont);
    {
        // The tool look is made and destroyed within this scope. Its end must leave the shared
        // fonts and the changed window colour as they are.
        ToolLookAndFeel tool;
    }
    EXPECT_TRUE(AFont::IsCreated());
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kWindowBg).getARGB(), 0xFF010203u);

    // The end of the shared look, in contrast, takes the fonts along and puts the window
    // background back to its default 27272D.
    ALookAndFeel::DestroyInstance();
    EXPECT_FALSE(AFont::IsCreated());
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kWindowBg).getARGB(), 0xFF27272Du);
}

// The three glyphs differ only in grey level. C4 is 196, about 255 / 1.3, and 9F is 159, about 255
// / 1.6, which is what juce::Colour::darker gives for white with 0.3 and 0.6.
TEST_F(LookAndFeel, CloseGlyphsAreWhiteAndDarkened)
{
    EXPECT_EQ(mLaf->GetCloseGlyph(0).getColour().getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(mLaf->GetCloseGlyph(1).getColour().getARGB(), 0xFFC4C4C4u);
    EXPECT_EQ(mLaf->GetCloseGlyph(2).getColour().getARGB(), 0xFF9F9F9Fu);
    EXPECT_EQ(mLaf->GetCloseGlyph(0).getText(), juce::String::charToString(Glyphs::kClose));
    EXPECT_EQ(mLaf->GetCloseGlyph(0).getFont().getTypefaceName(), "Quarvin");

    // A window takes ownership of the button it gets, so each call must return a new one. A shared
    // button would be deleted twice, here by the two unique_ptrs.
    std::unique_ptr<juce::Button> first(mLaf->createDocumentWindowButton(juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> second(mLaf->createDocumentWindowButton(juce::DocumentWindow::closeButton));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getName(), "Close");
}

// For an opaque colour the values fit 2, 4, 6 and 10 percent of 255, that is 5.1, 10.2, 15.3 and
// 25.5, the last of them rounded up to 26.
TEST_F(LookAndFeel, GlowAlphasFollowTheColourAlpha)
{
    const auto alphas = ALookAndFeel::GlowAlphas(255);
    EXPECT_EQ(alphas[0], 5);
    EXPECT_EQ(alphas[1], 10);
    EXPECT_EQ(alphas[2], 15);
    EXPECT_EQ(alphas[3], 26);
}

TEST_F(LookAndFeel, ScrollbarGeometry)
{
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(mLaf);
    // For a vertical bar 5 pixels thick the expected sizes fit twice the thickness, 10, for the
    // smallest thumb and the thickness plus 2, 7, for the buttons.
    bar.setBounds(0, 0, 5, 200);
    EXPECT_EQ(mLaf->getMinimumScrollbarThumbSize(bar), 10);
    EXPECT_EQ(mLaf->getScrollbarButtonSize(bar), 7);

    bar.setSize(10, 100);
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g(image);
        // The thumb starts at 20 and is 40 long, so row 40 lies in its middle. Across the 10
        // pixels it covers columns 2 to 7, which leaves two empty columns on either side.
        mLaf->drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    }
    const juce::uint32 thumb = 0xFF6B6B6Fu;
    EXPECT_EQ(Pixel(image, 1, 40), 0u) << "transparent track is not painted";
    EXPECT_EQ(Pixel(image, 2, 40), thumb);
    EXPECT_EQ(Pixel(image, 7, 40), thumb);
    EXPECT_EQ(Pixel(image, 8, 40), 0u);

    juce::Image none(juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g(none);
        // A red track would show up at once, so the empty pixel below proves that a thumb size of
        // 0 stops the track from being painted as well.
        bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::red);
        mLaf->drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 0, false, false);
    }
    EXPECT_EQ(Pixel(none, 5, 5), 0u) << "no thumb: nothing at all";
    bar.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, ComboBoxArrowOnlyWhenEnabled)
{
    juce::ComboBox box;
    box.setLookAndFeel(mLaf);
    box.setSize(100, 24);
    // Paints the box in its current state into a fresh transparent image, so the enabled and the
    // disabled picture can't mix.
    auto paint = [&] {
        juce::Image image(juce::Image::ARGB, 100, 24, true);
        juce::Graphics g(image);
        // The button area passed in starts at x = 76, yet the arrow is looked for at x = 12: the
        // look draws it at the left and does not follow that area.
        mLaf->drawComboBox(g, 100, 24, false, 76, 0, 24, 24, box);
        return image;
    };
    const juce::Image enabled = paint();
    EXPECT_EQ(Pixel(enabled, 12, 15), 0xFFFFFFFFu) << "arrow, in the text colour";
    EXPECT_EQ(Pixel(enabled, 12, 8), 0xFF050505u) << "only the downward triangle by default";
    EXPECT_EQ(Pixel(enabled, 1, 12), 0u) << "inset by the padding";
    box.setEnabled(false);
    // At the spot where the arrow was, a disabled box shows its plain background.
    EXPECT_EQ(Pixel(paint(), 12, 15), 0xFF050505u);
    box.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, OwnTickBoxDrawsTheTickInLumexBlue)
{
    // The element switches the look from JUCE's standard toggle drawing to its own, which the
    // pixels below depend on.
    Init("<l><user_togglebutton/></l>");
    juce::ToggleButton button;
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        mLaf->drawTickBox(g, button, 0, 0, 20, 20, true, true, false, false);
    }
    EXPECT_EQ(Pixel(image, 10, 1), 0xFF2A2A2Au);
    // Counts only pixels in the exact tick colour, which leaves out the blended edges. Each one
    // found must lie within columns 3 to 15 and rows 5 to 15 of the box.
    int blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (Pixel(image, x, y) == 0xFF008FF7u)
            {
                ++blue;
                EXPECT_TRUE(x >= 3 && x < 16 && y >= 5 && y < 16) << x << "," << y;
            }
    EXPECT_GT(blue, 5);
}

// Paints one popup menu as JUCE would: background, then items.
juce::Image PaintMenu(ALookAndFeel& laf)
{
    juce::Image image(juce::Image::ARGB, 200, 60, true);
    juce::Graphics g(image);
    // The background goes first, because the items are painted over it.
    laf.drawPopupMenuBackground(g, 200, 60);
    // The flags after the area mean separator, active, highlighted, ticked and submenu. This is a
    // separator in rows 0 to 19; the next call draws a highlighted item in rows 20 to 47.
    laf.drawPopupMenuItem(g, {0, 0, 200, 20}, true, true, false, false, false, {}, {}, nullptr, nullptr);
    laf.drawPopupMenuItem(g, {0, 20, 200, 28}, false, true, true, false, false, "Item", {}, nullptr, nullptr);
    return image;
}

TEST_F(LookAndFeel, PopupMenuUsesTheSkinColours)
{
    Init(R"(<l><colour name="popupmenu-bg" value="102030"/><colour name="popupmenu-text" value="405060"/>
               <colour name="popupmenu-active-bg" value="708090"/></l>)");
    const juce::Image menu = PaintMenu(*mLaf);
    EXPECT_EQ(Pixel(menu, 2, 2), 0xFF102030u);
    EXPECT_EQ(Pixel(menu, 100, 9), 0xFF405060u) << "separator 9 pixels below a 20-pixel area's top";
    // One row above the separator the background is back, which pins the line to row 9.
    EXPECT_EQ(Pixel(menu, 100, 8), 0xFF102030u);
    EXPECT_EQ(Pixel(menu, 0, 30), 0xFF102030u) << "highlight is inset by one pixel";
    // Column 190 is well to the right of the short text "Item", so the plain highlight colour is
    // read there.
    EXPECT_EQ(Pixel(menu, 190, 30), 0xFF708090u);
}

TEST_F(LookAndFeel, WindowTitleBarIsDrawnInTheWindowColours)
{
    // The last argument keeps the window off the desktop; the snapshot below paints it without a
    // display.
    juce::DocumentWindow window("Title", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setLookAndFeel(mLaf);
    window.setTitleBarHeight(26);
    window.setBounds(0, 0, 300, 120);
    const juce::Image snapshot = window.createComponentSnapshot({0, 0, 300, 26}, true, 1.0f);
    EXPECT_EQ(Pixel(snapshot, 150, 1), 0xFF111015u);
    EXPECT_EQ(Pixel(snapshot, 280, 24), 0xFF111015u);
    // Only the left 120 columns are counted, which keeps the close glyph at the right, itself
    // white, out of the result.
    int white = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 120; ++x)
            white += juce::Colour(Pixel(snapshot, x, y)).getBrightness() > 0.9f;
    EXPECT_GT(white, 3) << "the title text is white";
    window.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, FontsFromTheResources)
{
    EXPECT_EQ(mLaf->GetGlyphFont().getTypefaceName(), "Quarvin");
    EXPECT_EQ(mLaf->GetIconFont().getTypefaceName(), "FontAwesome");
    const juce::Font text = mLaf->GetDefaultPopupMenuFont();
    EXPECT_EQ(text.getTypefaceName(), "Inter");
    // The size is checked in points. getHeight uses another unit and would give a different number
    // for the same font.
    EXPECT_NEAR(text.getHeightInPoints(), 32.0f, 0.01f);
    mLaf->SetPopupMenuFont(text.withHeight(10.0f));
    EXPECT_FLOAT_EQ(mLaf->getPopupMenuFont().getHeight(), 10.0f);
}

TEST_F(LookAndFeel, InstalledLookDrawsEveryNamedFontWithTheBundledOnes)
{
    mLaf->InstallAsDefault();
    AFont* fonts = AFont::GetInstance();
    // Compares the typefaces themselves, because a juce::Font reports the name it was asked for,
    // whichever typeface draws it. The raw pointers are only compared, never followed.
    const auto typeface = [](const juce::Font& font) { return font.getTypefacePtr().get(); };
    const auto inter = typeface(fonts->GetFont(FontNames::kTextFont));
    EXPECT_EQ(typeface(juce::Font(14.0f)), inter) << "the system's sans";
    // A serif font and a named font outside the bundle both fall back to the text typeface, while
    // bold below goes to the semi-bold one. The glyph and icon fonts must still be found by their
    // own names, or symbols would turn into letters.
    EXPECT_EQ(typeface(juce::Font(juce::Font::getDefaultSerifFontName(), 14.0f, 0)), inter);
    EXPECT_EQ(typeface(juce::Font("DejaVu Sans", 14.0f, 0)), inter);
    EXPECT_EQ(typeface(juce::Font(14.0f, juce::Font::bold)), typeface(fonts->GetFont(FontNames::kTextSemiBoldFont)));
    EXPECT_EQ(typeface(juce::Font(mLaf->GetGlyphFont().getTypefaceName(), 14.0f, 0)), typeface(mLaf->GetGlyphFont()));
    EXPECT_EQ(typeface(juce::Font(mLaf->GetIconFont().getTypefaceName(), 14.0f, 0)), typeface(mLaf->GetIconFont()));
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), mLaf) << "menus and dialogs take it";
    // Uninstalling has to undo both halves: JUCE's default look, and the mapping that sent font
    // requests to the bundled typefaces.
    ALookAndFeel::UninstallDefault();
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), mLaf);
    EXPECT_NE(typeface(juce::Font(14.0f)), inter);
}

// A progress bar over its status bar's background, at 100 % and 200 %: the
// fill and the percentage in the product's look (JUCE's stock bar painted a
// light grey box with a shaded fill over the dark panel).
class ProgressBarLook : public LookAndFeel, public ::testing::WithParamInterface<int>
{
protected:
    static constexpr juce::uint32 kPanel = 0xFF2A2D35u;
    static constexpr juce::uint32 kFill = 0xFF2E9BFFu;
    // Draws the bar over a panel-coloured image at the scale of the test. The look is given the
    // unscaled size, 167 by 14, and the transform enlarges it, so at scale 2 the image is 334 by
    // 28.
    juce::Image Paint(double progress, const juce::String& text)
    {
        const int scale = GetParam();
        // The bar keeps a reference to the progress variable, which is this function's own
        // parameter and so outlives it.
        juce::ProgressBar bar(progress);
        bar.setColour(juce::ProgressBar::foregroundColourId, juce::Colour(kFill));
        bar.setLookAndFeel(mLaf);
        juce::Image image(juce::Image::ARGB, 167 * scale, 14 * scale, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colour(kPanel));
        g.addTransform(juce::AffineTransform::scale(float(scale)));
        mLaf->drawProgressBar(g, bar, 167, 14, progress, text);
        bar.setLookAndFeel(nullptr);
        return image;
    }
};

TEST_P(ProgressBarLook, FillsItsShareAndWritesThePercentageReadably)
{
    // Installed as the default so that the percentage is written in a bundled typeface, whatever
    // fonts the system has.
    mLaf->InstallAsDefault();
    const int scale = GetParam();
    const juce::Image half = Paint(0.5, "50%");
    // Saves the picture as progressbar-100.png or progressbar-200.png when the variable names a
    // folder. The checks below don't depend on it.
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::PNGImageFormat png;
        juce::FileOutputStream out(juce::File(folder).getChildFile("progressbar-" + juce::String(scale * 100) + ".png"));
        // A FileOutputStream opens an existing file at its end. Without the rewind and the
        // truncation a second run would append to the old picture.
        out.setPosition(0);
        out.truncate();
        png.writeImageToStream(half, out);
    }
    // Half of 167 is 83.5, so column 20 lies in the fill and column 150 beyond it. Row 2 is near
    // the top edge, away from the text.
    EXPECT_EQ(Pixel(half, 20 * scale, 2 * scale), kFill);
    EXPECT_EQ(Pixel(half, 150 * scale, 2 * scale), kPanel) << "no box of its own over the panel";
    int dark = 0;
    int light = 0;
    for (int y = 0; y < half.getHeight(); ++y)
        for (int x = 0; x < half.getWidth(); ++x)
        {
            const juce::Colour colour = half.getPixelAt(x, y);
            if (x < half.getWidth() / 2 && colour.getBrightness() < 0.3f)
                ++dark;
            if (x >= half.getWidth() / 2 && colour.getBrightness() > 0.8f)
                ++light;
        }
    // The floor grows with the area: 4 pixels at scale 1 and 16 at scale 2.
    EXPECT_GT(dark, 4 * scale * scale) << "dark over the fill";
    EXPECT_GT(light, 4 * scale * scale) << "light beside it";
    // A progress outside 0 to 1 is JUCE's sign for an unknown duration, so the look draws its busy
    // state with no text.
    const juce::Image busy = Paint(-1.0, {});
    int filled = 0;
    for (int x = 0; x < busy.getWidth(); ++x)
        filled += Pixel(busy, x, 7 * scale) == kFill ? 1 : 0;
    EXPECT_GT(filled, 0) << "busy: a block slides";
    // The block may take a third of the width and one pixel more: 56 of 167, or 112 of 334.
    EXPECT_LE(filled, busy.getWidth() / 3 + 1);
    ALookAndFeel::UninstallDefault();
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgressBarLook, ::testing::Values(1, 2));

// The installed look is destroyed without being uninstalled first. JUCE must then have a live look
// of its own and still resolve fonts, instead of pointing at the destroyed one. mLaf dangles after
// Reset and is not used again.
TEST_F(LookAndFeel, GoingWhileInstalledLeavesJucesOwnLook)
{
    mLaf->InstallAsDefault();
    Reset();
    EXPECT_NE(dynamic_cast<juce::LookAndFeel_V4*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_FALSE(juce::Font(14.0f).getTypefaceName().isEmpty());
}

}  // namespace

namespace
{

TEST_F(LookAndFeel, DemoLookLoads)
{
    // Document and buffer stay in scope for the whole test, because root points into the parsed
    // document.
    auto document = std::make_unique<xml_tools::Document>();
    std::string buffer;
    const auto* root = xml_tools::LoadXmlFileRootNode(std::string(SOLVANE_RESOURCES_DIR) + "/Solvane X3_gui.xml",
                                                      document, buffer);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(mLaf->InitFromXML(root->first_node("lookandfeel"), mContext));
    EXPECT_EQ(mLaf->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFF008FF7u);
    // Both skins are asked for the same names, as a name present in only one would fail after a
    // change of skin. The check relies on GetColour throwing for a name it can't find.
    for (const char* skin : {"dark", "light"})
    {
        for (const char* name : {"panel-text", "accent", "knob-label"})
            EXPECT_NO_THROW(AColour::GetInstance()->GetColour(skin, name)) << skin << " " << name;
        // Windows ask the skin for these; a skin without them paints windows in the fallback red
        for (const char* name : {ColourNames::kWindowBg, ColourNames::kWindowTitleBg, ColourNames::kWindowTitleText,
                                 ColourNames::kWindowTitleTextInactive})
            EXPECT_NO_THROW(AColour::GetInstance()->GetColour(skin, name)) << skin << " " << name;
    }
}

}  // namespace

namespace
{

TEST_F(LookAndFeel, ShownPopupMenuIsPaintedInTheMenuColours)
{
    Init(R"(<l><colour name="popupmenu-bg" value="102030"/><colour name="popupmenu-active-bg" value="708090"/></l>)");
    // The menu is given no look of its own, so its window takes JUCE's default one.
    juce::LookAndFeel::setDefaultLookAndFeel(mLaf);
    juce::PopupMenu menu;
    menu.addItem(1, "First");
    menu.addItem(2, "Second");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({100, 100, 10, 10}));
    juce::Component* window = nullptr;
    // The menu opens asynchronously, so messages are pumped until a visible desktop component
    // taller than 20 pixels turns up. That is taken to be the menu's window.
    JuceTestSupport::PumpMessagesUntil([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent(i); c->isShowing() && c->getHeight() > 20)
                window = c;
        return window != nullptr;
    });
    ASSERT_NE(window, nullptr) << "menu window on the desktop";
    const juce::Image snapshot = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
    int background = 0;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            background += Pixel(snapshot, x, y) == 0xFF102030u;
    EXPECT_GT(background, snapshot.getWidth() * snapshot.getHeight() / 3);
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissal is asynchronous too. The default look is removed only after the wait for the
    // window to go, since a window still open could otherwise be painted with a look that is being
    // taken away.
    JuceTestSupport::PumpMessagesUntil([] { return !juce::ModalComponentManager::getInstance()->isModal(nullptr) &&
                                                   juce::Desktop::getInstance().getNumComponents() == 0; },
                                       2000);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(LookAndFeel, DisabledTextEditorHasNoOutline)
{
    juce::TextEditor editor;
    editor.setLookAndFeel(mLaf);
    editor.setSize(40, 20);
    auto paint = [&] {
        // The image is two rows taller than the editor, so anything drawn just below its edge
        // counts as well.
        juce::Image image(juce::Image::ARGB, 40, 22, true);
        juce::Graphics g(image);
        mLaf->drawTextEditorOutline(g, 40, 20, editor);
        return image;
    };
    EXPECT_FALSE(QuarvinImageManager::IsFullyTransparent(paint())) << "outline and bevel";
    editor.setEnabled(false);
    EXPECT_TRUE(QuarvinImageManager::IsFullyTransparent(paint()));
    editor.setLookAndFeel(nullptr);
}

}  // namespace

namespace
{

TEST_F(LookAndFeel, OwnToggleButtonDrawsBoxThenText)
{
    Init("<l><user_togglebutton/></l>");
    juce::ToggleButton button("MMMMMMMM");
    button.setLookAndFeel(mLaf);
    button.setBounds(0, 0, 200, 30);
    juce::Image image(juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g(image);
        mLaf->drawToggleButton(g, button, false, false);
    }
    EXPECT_EQ(Pixel(image, 10, 10), 0xFF2A2A2Au) << "box at (0, 0, 20, 20)";
    EXPECT_EQ(Pixel(image, 10, 25), 0u);
    // Starts at the image width, so a button without text fails the upper bound below. The search
    // begins at column 21, past the box, and the upright left stem of the M makes the text's start
    // easy to measure.
    int textLeft = 200;
    for (int y = 0; y < 30; ++y)
        for (int x = 21; x < 200; ++x)
            if (juce::Colour(Pixel(image, x, y)).getAlpha() > 128)
                textLeft = std::min(textLeft, x);
    EXPECT_GE(textLeft, 28);
    EXPECT_LT(textLeft, 34);
    button.setLookAndFeel(nullptr);
}

}  // namespace
