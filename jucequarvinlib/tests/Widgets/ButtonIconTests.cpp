// Icon buttons: the icon's layout beside, after or above the label, the
// explicit rectangle, the size that follows the width, the refused attribute
// combinations, and the glyph on screen.
#include "Widgets/Button.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

const std::string kGlyph = "\xEF\x80\x81";  // a note of the icon font

class IconButton : public ::testing::Test
{
protected:
    // A button built as the builder does: created, sized, loaded.
    std::unique_ptr<Button> Make(const std::string& attributes, int width, int height, const std::string& label = "")
    {
        JuceTestSupport::UseRepoResources();
        xml = std::make_unique<JuceTestSupport::XmlFragment>("<icon-button title=\"b\" " + attributes + "/>");
        std::unique_ptr<Button> button(dynamic_cast<Button*>(Button::Create(xml->Root(), "b", shared)));
        button->setBounds(0, 0, width, height);
        button->SetText(label);
        button->UpdateAfterChildrenLoading();
        return button;
    }
    // The icon text's width in pixels, as the layout measures it.
    static float GlyphPixels(const Button& button)
    {
        return std::ceil(button.GetIconFont().getStringWidthFloat(juce::String::fromUTF8(kGlyph.c_str())));
    }

    SShared shared;
    std::unique_ptr<JuceTestSupport::XmlFragment> xml;
};

TEST_F(IconButton, GlyphThenLabelWithDefaultMargins)
{
    auto button = Make("icon-text=\"" + kGlyph + "\" icon-fontsize=\"16\"", 200, 40, "Save");
    const float g = GlyphPixels(*button);
    ASSERT_GT(g, 0.0f);
    const auto& icon = button->GetIcon();
    // The glyph, right-aligned in its rectangle, starts 8 pixels from the left edge.
    EXPECT_NEAR(icon.w * 200.0f - g, 8.0f, 0.01f);
    EXPECT_NEAR(button->GetTextXPixels(), icon.w * 200.0f + 8.0f, 1.0f);
    EXPECT_NEAR(button->mTextW, 1.0f - button->mTextX, 1e-6f);
}

TEST_F(IconButton, LabelThenGlyphEndsBeforeTheRightEdge)
{
    auto button = Make("icon-text=\"" + kGlyph + "\" text-before-icon=\"1\" icon-margin-after=\"12\"", 200, 40, "Save");
    const auto& icon = button->GetIcon();
    EXPECT_NEAR((icon.x + icon.w) * 200.0f, 188.0f, 0.01f);
    EXPECT_NEAR(button->mTextX, 0.0f, 1e-6f);
    EXPECT_NEAR(button->mTextW * 200.0f, icon.x * 200.0f - 8.0f, 0.01f);
}

TEST_F(IconButton, VerticalLayoutStacksIconAndLabel)
{
    auto button = Make("icon-text=\"" + kGlyph + "\" vertical-icon=\"1\"", 80, 80, "Save");
    EXPECT_FLOAT_EQ(button->GetIcon().y, 0.1f);
    EXPECT_FLOAT_EQ(button->GetIcon().h, 0.5f);
    EXPECT_FLOAT_EQ(button->mTextY, 0.45f);
    EXPECT_FLOAT_EQ(button->mTextH, 0.5f);

    auto below = Make("icon-text=\"" + kGlyph + "\" vertical-icon=\"1\" text-before-icon=\"1\"", 80, 80, "Save");
    EXPECT_FLOAT_EQ(below->GetIcon().y, 0.45f);
    EXPECT_FLOAT_EQ(below->mTextY, 0.1f);
}

TEST_F(IconButton, ExplicitRectangleRunsToTheFarEdge)
{
    auto button = Make("icon-text=\"" + kGlyph + "\" icon-x=\"10\" icon-w=\"0\" icon-y=\"5\" icon-h=\"10\"", 100, 20);
    const auto& icon = button->GetIcon();
    EXPECT_FLOAT_EQ(icon.x, 0.1f);
    EXPECT_FLOAT_EQ(icon.w, 0.9f);
    EXPECT_FLOAT_EQ(icon.y, 0.25f);
    EXPECT_FLOAT_EQ(icon.h, 0.5f);
    // A resize keeps the fractions.
    button->setSize(200, 40);
    EXPECT_EQ(button->GetIconArea(), juce::Rectangle<int>(20, 10, 180, 20));
}

TEST_F(IconButton, WithoutIconTextTheLabelTakesTheWidth)
{
    auto button = Make("", 100, 20, "Save");
    EXPECT_FLOAT_EQ(button->GetIcon().w, 0.0f);
    EXPECT_FLOAT_EQ(button->mTextW, 1.0f - button->mTextX);
}

TEST_F(IconButton, FontSizeFollowsTheWidth)
{
    auto button = Make("icon-text=\"" + kGlyph + "\"", 200, 40);
    const auto& map = button->GetAttributesMap();
    map.At("icon-fontsize").setter(*button, AttributeValue(20.0f));
    EXPECT_FLOAT_EQ(button->GetIcon().fontSize, 0.1f);
    button->setSize(400, 40);
    EXPECT_FLOAT_EQ(button->GetIconFont().getHeight(), 40.0f);
    // The height stays within 0.1 .. 10000.
    map.At("icon-fontsize").setter(*button, AttributeValue(40000000.0f));
    EXPECT_FLOAT_EQ(button->GetIconFont().getHeight(), 10000.0f);
}

TEST_F(IconButton, ActiveIconTextFollowsTheState)
{
    auto button = Make("icon-text=\"A\" icon-text-active=\"B\"", 100, 20);
    button->SetToggleState(true);
    EXPECT_EQ(button->GetIcon().text, "B");
    button->SetToggleState(false);
    EXPECT_EQ(button->GetIcon().text, "A");
}

TEST_F(IconButton, RefusedCombinations)
{
    for (const char* attributes : {R"(icon-x="2" icon-margin="3")", R"(icon-w="2" vertical-icon="1")",
                                   R"(icon-margin="3" icon-margin-before="2")", R"(icon-rotation="400")"})
        EXPECT_THROW(Make(attributes, 100, 20), std::exception) << attributes;
}

// The glyph is painted in the text colour inside its rectangle; the rest of
// the face keeps the background.
TEST_F(IconButton, GlyphIsPainted)
{
    auto button = Make("icon-text=\"" + kGlyph + "\" icon-fontsize=\"24\"", 60, 40);
    button->SetTextColour(juce::Colour(0xFFFFFFFFu));
    const juce::Image shown = button->createComponentSnapshot(button->getLocalBounds(), false, 1.0f);
    const auto area = button->GetIconArea();
    int bright = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = std::max(area.getX(), 0); x < std::min(area.getRight(), 60); ++x)
            bright = std::max(bright, static_cast<int>(shown.getPixelAt(x, y).getBrightness() * 255.0f));
    EXPECT_GT(bright, 200);
    // A corner pixel is the black icon-button face.
    EXPECT_LT(shown.getPixelAt(3, 20).getBrightness(), 0.2f);
}

}  // namespace
