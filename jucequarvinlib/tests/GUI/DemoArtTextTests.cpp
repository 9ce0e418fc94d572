// Texts of the demo's art, built from its files over the product's
// controller and painted as the editor paints them: a vertical label that
// stays in its box, lines that take the skin's colours, a choice kept but
// not written over the pedal that names it, and lines that fit their box at
// every size of the editor.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Combobox.h"
#include "Widgets/TopLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoArtTextTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

// The box around the pixels of an image that something painted over a
// transparent background.
juce::Rectangle<int> InkBounds(const juce::Image& image)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 96)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    return ink;
}

// The skin is the whole process's: the next tests find the demo's own.
struct DarkSkinAtEnd
{
    SmartComponent& root;
    ~DarkSkinAtEnd() { root.SetSkin("dark"); }
};

} // namespace

// The demo's main interface and part 1's page, built as the editor builds them.
class DemoArtText : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    }
    SmartComponent* Main(const char* name) { return editor->GetBuilder()->FindWidget(name); }
};

// The touch window's "TIPS" reads from below along the label's whole length:
// laid out along it and turned about its corner into the box, it is neither
// squeezed into the label's width nor turned out of the box.
TEST_F(DemoArtText, TheTipsRowsSideLabelStaysWholeInItsBox)
{
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
    SmartComponent* label = editor->GetSlotBuilder(1)->FindWidget("Touch Tips Side");
    ASSERT_NE(label, nullptr);
    const ResolutionBackAtEnd back{*editor};
    for (const char* size : {"75%", "100%", "200%"})
    {
        SCOPED_TRACE(size);
        editor->SetGuiResolution(size);
        const float scale = 2.0f;
        const juce::Image image = label->createComponentSnapshot(label->getLocalBounds(), false, scale);
        const juce::Rectangle<int> ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty()) << "nothing of the label is drawn";
        const float length = label->GetCurrentFont().getStringWidthFloat("TIPS") * scale;
        EXPECT_GT(ink.getHeight(), ink.getWidth()) << "the text runs up the label";
        EXPECT_GE(static_cast<float>(ink.getHeight()), length * 0.85f)
            << "the word is drawn at its length, not squeezed or cut: " << ink.toString();
        EXPECT_LE(ink.getHeight(), image.getHeight());
    }
}

// The PLAY panel's note is a window in the skin's colours, and its lines
// take the skin's text colours: readable in the dark skin and, switched
// over, in the light one, where lines of a fixed light colour would vanish.
TEST_F(DemoArtText, ThePlayNotesLinesFollowTheSkinWithTheirWindow)
{
    auto* window = dynamic_cast<J::AWindow*>(Main("Play Help"));
    ASSERT_NE(window, nullptr);
    SmartComponent* root = editor->GetBuilder()->GetRootComponent();
    ASSERT_NE(root, nullptr);
    const DarkSkinAtEnd dark{*root};
    auto* colours = J::AColour::GetInstance();
    struct LineCase
    {
        const char* line;
        const char* style;
    };
    const LineCase lines[] = {{"Play Help Line 1", "panel-text"}, {"Play Help Line 4", "panel-text"},
                              {"Play Help Hint", "knob-label"}};
    for (const char* skin : {"dark", "light"})
    {
        SCOPED_TRACE(skin);
        root->SetSkin(skin);
        const juce::Colour background = colours->GetColour(skin, "window-bg");
        EXPECT_EQ(juce::Colour(window->GetBackgroundColour()), background) << "the window takes the skin's background";
        for (const auto& [name, style] : lines)
        {
            SmartComponent* line = Main(name);
            ASSERT_NE(line, nullptr) << name;
            const juce::Colour text(line->GetTextColour());
            EXPECT_EQ(text, colours->GetColour(skin, style)) << name;
            EXPECT_GE(WidgetTests::ReadingContrast(text, background), 4.5) << name;
        }
        // Painted inside its window: the line's text is the skin's, on the skin's background.
        SmartComponent* first = Main("Play Help Line 1");
        const juce::Image image = window->createComponentSnapshot(first->getBounds(), true, 1.0f);
        double best = 1.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max(best, WidgetTests::ReadingContrast(image.getPixelAt(x, y), background));
        EXPECT_GE(best, 4.5) << "the first line stands out of its window";
    }
}

// The effects board's slots lie over the pedals that name their effects:
// each keeps its choice, which its menu offers, and draws no text over the
// pedal's name.
TEST_F(DemoArtText, TheBoardSlotsKeepTheirChoiceWithoutWritingOverThePedals)
{
    for (const char* name : {"Effects Board Slot 1", "Effects Board Slot 4"})
    {
        SCOPED_TRACE(name);
        auto* slot = dynamic_cast<J::Combobox*>(Main(name));
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->GetText().empty()) << "the slot holds its effect's name";
        const juce::Image image = slot->createComponentSnapshot(slot->getLocalBounds(), false, 2.0f);
        EXPECT_TRUE(InkBounds(image).isEmpty()) << "drawn over the pedal: " << InkBounds(image).toString();
    }
}

// The note's lines follow the editor's size: at 75 % and at 200 % each
// font keeps its share of the line's height and the line fits its box.
TEST_F(DemoArtText, ThePlayNotesLinesFitTheirBoxAtEverySize)
{
    const ResolutionBackAtEnd back{*editor};
    const char* names[] = {"Play Help Line 1", "Play Help Line 2", "Play Help Line 3"};
    float share = 0.0f;
    for (const char* size : {"100%", "75%", "200%"})
    {
        SCOPED_TRACE(size);
        editor->SetGuiResolution(size);
        for (const char* name : names)
        {
            SmartComponent* line = Main(name);
            ASSERT_NE(line, nullptr) << name;
            ASSERT_GT(line->getHeight(), 0) << name;
            const juce::Font font = line->GetCurrentFont();
            const float width = font.getStringWidthFloat(juce::String::fromUTF8(line->GetText().c_str()));
            EXPECT_LE(width, static_cast<float>(line->getWidth())) << name << " is cut at the right";
            const float ratio = font.getHeight() / static_cast<float>(line->getHeight());
            if (share == 0.0f)
                share = ratio;
            EXPECT_NEAR(ratio, share, 0.08f) << name << ": the font does not follow the line's size";
        }
    }
}

} // namespace DemoArtTextTestsLocal
