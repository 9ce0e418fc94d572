// Popups: a window opens centred over its darkened parent, a click on the
// panel or Escape closes it, and the flags follow their attributes.
#include "Widgets/TopLevel.h"

#include "Widgets/Button.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/ALookAndFeel.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Named: its unity batch may hold another test file's helpers of the same name.
namespace TopLevelTestsLocal
{

class Page : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF808080u)); }
};

// A window element read from XML, 200 x 100, loaded over a 400 x 300 page.
std::unique_ptr<AWindow> LoadWindow(Page& page, const std::string& attributes)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml("<window title=\"w\" window-title=\"Settings\" " + attributes + "/>");
    std::unique_ptr<AWindow> window(dynamic_cast<AWindow*>(AWindow::Create(xml.Root(), "w", shared)));
    page.addChildComponent(*window);
    window->setBounds(0, 0, 200, 100);
    window->UpdateAfterChildrenLoading();
    return window;
}

class WindowOverPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 400, 300);
        owned = LoadWindow(page, R"(close-on-click="1" close-on-escape="1" darkening-parent="1")");
        window = owned.get();
    }
    Page page{"page"};
    std::unique_ptr<AWindow> owned;
    AWindow* window = nullptr;
};

TEST_F(WindowOverPage, OpensCentredOverTheDarkenedParent)
{
    window->OpenComponent({});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(100, 100, 200, 100));
    const juce::Image shown = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    // Grey 0x80 under black at half alpha, and the window's own colour inside.
    const juce::Colour outside = shown.getPixelAt(20, 20);
    EXPECT_NEAR(outside.getRed(), 0x40, 2);
    EXPECT_EQ(shown.getPixelAt(150, 150), juce::Colour(0xFF27272Du));
}

TEST_F(WindowOverPage, PanelClickAndEscapeClose)
{
    window->OpenComponent({});
    window->GetPanel().mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5},
                                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                                 &window->GetPanel(), &window->GetPanel(), juce::Time::getCurrentTime(),
                                                 {5, 5}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->GetPanel().isVisible());
    window->OpenComponent({});
    EXPECT_FALSE(window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window->isVisible());
}

// Escape in a window that kept the keys closes a popup opened later over it
// (its parent holds the window), and never one opened later elsewhere.
TEST(WindowEscape, ClosesALaterPopupOverItButNoneElsewhere)
{
    Page editor{"editor"}, left{"left"}, right{"right"};
    editor.setBounds(0, 0, 800, 300);
    left.setBounds(0, 0, 400, 300);
    right.setBounds(400, 0, 400, 300);
    editor.addAndMakeVisible(left);
    editor.addAndMakeVisible(right);
    editor.addToDesktop(0);
    // Off the desktop however the test ends; the windows go first.
    const juce::ScopeGuard offDesktop{[&editor] { editor.removeFromDesktop(); }};
    editor.setVisible(true);
    const auto escape = juce::KeyPress(juce::KeyPress::escapeKey);
    const auto window = LoadWindow(left, R"(close-on-escape="1")");
    const auto elsewhere = LoadWindow(right, R"(close-on-escape="1")");
    window->OpenComponent({});
    elsewhere->OpenComponent({});
    ASSERT_TRUE(window->isShowing() && elsewhere->isShowing());
    EXPECT_TRUE(window->keyPressed(escape));
    EXPECT_FALSE(window->isVisible()) << "the window with the keys closes";
    EXPECT_TRUE(elsewhere->isVisible()) << "a popup on another page stays";

    window->OpenComponent({});
    const auto question = LoadWindow(editor, R"(close-on-escape="1")");
    question->OpenComponent({});
    EXPECT_TRUE(window->keyPressed(escape));
    EXPECT_FALSE(question->isVisible()) << "the question over it closes first";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(elsewhere->isVisible());
}

TEST(WindowCloseButton, SitsAtTheRightEndOfTheTitleBar)
{
    Page page{"page"};
    page.setBounds(0, 0, 400, 300);
    auto window = LoadWindow(page, "");
    EXPECT_EQ(window->GetFlags(), ATopLevelComponent::kCenterOnOpening);
    // 40 x 40 over a 26 pixel title bar: 7 pixels out above and below.
    EXPECT_EQ(window->GetCloseButton().getBounds(), juce::Rectangle<int>(167, -7, 40, 40));
    EXPECT_FLOAT_EQ(window->GetTitleFraction(), 0.26f);
    auto small = LoadWindow(page, R"(close-button-size="20" title-height="30")");
    EXPECT_EQ(small->GetCloseButton().getBounds(), juce::Rectangle<int>(175, 5, 20, 20));
}

// The close sign is drawn from a font that has it (it showed as an empty box).
TEST(WindowCloseButton, DrawsTheCloseSignOfItsFont)
{
    JuceTestSupport::UseRepoResources();
    juce::LookAndFeel::setDefaultLookAndFeel(ALookAndFeel::GetInstance());
    Page page{"page"};
    page.setBounds(0, 0, 400, 300);
    auto window = LoadWindow(page, "");
    const juce::Font font = window->GetCloseButton().GetStoredFont();
    // A font without the sign draws its missing-glyph box instead.
    const auto outline = [&font](juce::juce_wchar c) {
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText(font.withHeight(40.0f), juce::String::charToString(c), 0, 40);
        juce::Path path;
        arrangement.createPath(path);
        return path;
    };
    const juce::Path sign = outline(Glyphs::kClose);
    const juce::Path missing = outline(0xE9FF);
    window.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ALookAndFeel::DestroyInstance();
    AColour::DestroyInstance();
    AFont::DestroyInstance();
    EXPECT_FALSE(sign.isEmpty()) << font.getTypefaceName();
    EXPECT_NE(sign.getBounds(), missing.getBounds()) << font.getTypefaceName();
}

TEST(WindowCloseButton, ClosesTheWindowAndFollowsItsSlot)
{
    Page page{"page"};
    page.setBounds(0, 0, 400, 300);
    auto window = LoadWindow(page, "");
    window->OpenComponent({});
    ASSERT_TRUE(window->isVisible());
    // The panel does not close it (no close-on-click); the close button does.
    window->onSmartComponentClicked(&window->GetPanel(), WidgetTests::MouseAt(window->GetPanel(), {5, 5}));
    EXPECT_TRUE(window->isVisible());
    Button& close = window->GetCloseButton();
    close.mouseDown(WidgetTests::MouseAt(close, {5, 5}));
    close.mouseUp(WidgetTests::MouseAt(close, {5, 5}));
    EXPECT_FALSE(window->isVisible());

    SSignalSlotEntry entry;
    ASSERT_TRUE(window->GetSlot("CloseOrOpenCloseButton", entry));
    auto slot = boost::any_cast<std::function<void(int)>>(entry.value);
    slot(-1);
    EXPECT_FALSE(close.isVisible());
    slot(0);
    EXPECT_TRUE(close.isVisible());
}

// A page loaded into the window fills it: the close button stays above it
// and takes the clicks on it.
TEST(WindowCloseButton, StaysAboveAPageFillingTheWindow)
{
    Page page{"page"};
    page.setBounds(0, 0, 400, 300);
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<window title="w" window-title="Presets"/>)");
    std::unique_ptr<AWindow> window(dynamic_cast<AWindow*>(AWindow::Create(xml.Root(), "w", shared)));
    page.addChildComponent(*window);
    window->setBounds(0, 0, 200, 100);
    Page content{"content"};
    window->addAndMakeVisible(content);
    content.setBounds(window->getLocalBounds());
    window->UpdateAfterChildrenLoading();
    window->OpenComponent({});
    Button& close = window->GetCloseButton();
    EXPECT_EQ(window->getComponentAt(close.getBounds().getCentre()), &close);
    window->removeChildComponent(&content);
}

TEST(WindowCloseButton, TransparentTitleTextLeavesTheHoverColourUnset)
{
    Page page{"page"};
    page.setBounds(0, 0, 400, 300);
    auto shown = LoadWindow(page, R"(title-text-color="FFFFFFFF" close-button-hover-color="FFFF0000")");
    EXPECT_EQ(shown->GetCloseButton().GetTextColourHover(), 0xFFFF0000u);
    auto hidden = LoadWindow(page, R"(title-text-color="00FFFFFF" close-button-hover-color="FFFF0000")");
    EXPECT_EQ(hidden->GetCloseButton().GetTextColourHover(), kColourNotSet);
}

TEST(TopLevelAttributes, FlagsAndRequiredTitle)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<toplevel title="t" close-on-click="1" center-on-opening="0" darkening-parent="1" darkening-color="40000000"/>)");
    std::unique_ptr<SmartComponent> component(ATopLevelComponent::Create(xml.Root(), "t", shared));
    auto& popup = dynamic_cast<ATopLevelComponent&>(*component);
    EXPECT_EQ(popup.GetFlags(), ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kDarkenParent);
    EXPECT_EQ(popup.GetDarkeningColour(), juce::Colour(0x40000000u));
    // Without a parent a popup does not open.
    popup.OpenComponent({});
    EXPECT_FALSE(popup.GetPanel().isVisible());

    JuceTestSupport::XmlFragment untitled(R"(<window title="w"/>)");
    EXPECT_THROW(std::unique_ptr<SmartComponent>(AWindow::Create(untitled.Root(), "w", shared)), std::exception);
}

}  // namespace TopLevelTestsLocal
