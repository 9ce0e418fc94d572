/*
 * Turns the blocks of a tutorial step into stacked child components. SetContent stores the blocks
 * and Refresh rebuilds the children from them, so a layout change can repeat the work at a new
 * width or scale without the caller sending the content again.
 */
#include "Tutorials/Text/TutoTextDisplay.h"

#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

TutoTextDisplay::TutoTextDisplay(const std::string& name, const TutoTextStyles& styles)
    : SmartComponent(name), mStyles(styles)
{
}

DeclarativeUI::SmartComponent* TutoTextDisplay::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    return new TutoTextDisplay(name, ReadTextStyles(node, shared, false));
}

void TutoTextDisplay::SetContent(const std::vector<Substep>& blocks)
{
    mContent = blocks;
    Refresh();
}

int TutoTextDisplay::PictureHeight(int imageWidth, int imageHeight, int width)
{
    // A missing or empty picture takes no room.
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0)
        return 0;
    // The product is formed in 64 bits so large pictures can't overflow it. A picture of 800 by
    // 600 at width 400 gets height 300; fractions are cut off.
    return static_cast<int>(static_cast<int64_t>(imageHeight) * width / imageWidth);
}

void TutoTextDisplay::Refresh()
{
    // Setting the height lays the display out again.
    if (mContent.empty() || mRefreshing)
        return;
    // SetHeight at the end leads back here through UpdateLayout. The flag makes that inner call
    // return at once, and the setter restores it even if a block throws.
    const juce::ScopedValueSetter<bool> refreshing(mRefreshing, true);
    ClearRelativeChildren();
    const int width = getWidth();
    const float scale = GetGlobalScale();
    int y = 0;
    for (std::size_t n = 0; n < mContent.size(); ++n)
    {
        const auto& block = mContent[n];
        const std::string styleName = TextStyleName(block.mStyle);
        // An unnamed style number stops here, before it could index mStyles, which has no bounds
        // check.
        if (styleName.empty())
            throw std::out_of_range("unordered_map::at: key not found");
        // The block index keeps names distinct when a style occurs twice.
        auto child = std::make_unique<SmartComponent>("TutoTextDisplay_" + styleName + "_" + std::to_string(n));
        int height = 0;
        if (block.mStyle == kStyleImage)
        {
            child->LoadImage("bg-image", kPictureFolder + block.mText, true);
            int iw = 0, ih = 0;
            child->GetImageSize("bg-image", iw, ih);
            height = PictureHeight(iw, ih, width);
        }
        else
        {
            const auto& style = mStyles[static_cast<std::size_t>(block.mStyle)];
            const juce::Font font = style.font.withHeight(style.fontSize * scale);
            child->SetText(block.mText);
            // Measured with the same font, width and justification the child gets, so that the
            // reserved height fits its line breaks.
            const float textHeight = MeasureTextHeight(block.mText, font, static_cast<float>(width),
                                                       juce::Justification::horizontallyJustified);
            // The scaled textY is added above and below: a text 40 high with textY 8 at scale 1.5
            // gets 40 + 2 * 1.5 * 8 = 64.
            height = static_cast<int>(std::floor(textHeight + 2.0f * scale * style.textY));
            child->SetFont(font);
            child->mJustification = juce::Justification::horizontallyJustified;
            child->SetMultiline(true);
            child->SetFitted(false);
            child->SetTextColour(juce::Colour(style.textColour));
        }
        auto* raw = child.get();
        raw->setBounds(0, y, width, height);
        raw->setVisible(true);
        AddRelativeChild(child.release());
        y += height;
    }
    SetHeight(y);
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
