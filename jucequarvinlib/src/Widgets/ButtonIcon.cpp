// The icon of a button: a short text in its own font (usually one glyph of an
// icon font), laid out beside or above the label or placed explicitly.
#include "Widgets/Button.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AFont.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
constexpr float kDegreesToRadians = 0.017453294f;
// Stands in for a margin left at -1 when icon and label share a row. It is divided by the current
// width on each layout, so it stays 8 pixels at any size.
constexpr float kDefaultMarginPixels = 8.0f;
const char* const kDefaultIconFont = "fontawesome-webfont.ttf";

// Keeps a font height within 0.1 to 10000. The negated test sends NaN to the lower bound as well.
float ClampFontHeight(float height)
{
    if (!(height >= 0.1f))
        return 0.1f;
    return height > 10000.0f ? 10000.0f : height;
}
}  // namespace

// Reads the icon settings in one of two exclusive modes: an explicit rectangle, or automatic
// layout steered by margins, direction and order. Sizes are stored in pixels as given;
// ConvertIconGeometry and UpdateText turn them into fractions later, when the button has a width.
SButtonIconAttributes Button::GetIconAttribute(xml_tools::Node* node, SShared& shared)
{
    SButtonIconAttributes record;
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string element = Utils::NodeName(node);
    const auto& constants = shared.numericConstants;
    const auto number = [&](const xml_tools::Attribute* attribute) {
        return static_cast<float>(Utils::EvaluateAttribute(attribute, constants));
    };
    record.isIcon = true;
    record.fontName = Utils::GetAttributeString("icon-font", node, style, kDefaultIconFont, shared);
    if (const auto* size = Utils::GetAttribute("icon-fontsize", node, style))
        record.fontSizeGiven = record.fontSize = number(size);
    record.text = Utils::GetAttributeString("icon-text", node, style, "", shared);

    const auto* margin = Utils::GetAttribute("icon-margin", node, style);
    const auto* before = Utils::GetAttribute("icon-margin-before", node, style);
    const auto* after = Utils::GetAttribute("icon-margin-after", node, style);
    const auto* vertical = Utils::GetAttribute("vertical-icon", node, style);
    const auto* textBefore = Utils::GetAttribute("text-before-icon", node, style);
    const auto* x = Utils::GetAttribute("icon-x", node, style);
    const auto* y = Utils::GetAttribute("icon-y", node, style);
    const auto* w = Utils::GetAttribute("icon-w", node, style);
    const auto* h = Utils::GetAttribute("icon-h", node, style);
    if (x || y || w || h)
    {
        if (margin || before || after || vertical || textBefore)
            throw CException(element + ": icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and "
                                       "text-before-icon.",
                             "GetIconAttribute", __LINE__);
        // A missing position means 0. A missing width or height is also stored as 0, which
        // ConvertIconGeometry replaces with the rest of the button.
        record.automaticLayout = false;
        record.x = x ? number(x) : 0.0f;
        record.y = y ? number(y) : 0.0f;
        record.w = w ? number(w) : 0.0f;
        record.h = h ? number(h) : 0.0f;
    }
    else
    {
        if (margin)
        {
            // False marks the margins as pixels, so that UpdateText divides them by the width
            // once. A margin not given stays at -1.
            record.marginsRelative = false;
            if (before || after)
                throw CException(element + ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
                                 "GetIconAttribute", __LINE__);
            record.marginBefore = record.marginAfter = number(margin);
        }
        else
        {
            if (before)
            {
                record.marginBefore = number(before);
                record.marginsRelative = false;
            }
            if (after)
            {
                record.marginAfter = number(after);
                record.marginsRelative = false;
            }
        }
        if (vertical)
            record.vertical = xml_tools::ParseBool(Utils::AttributeText(vertical), element, "vertical-icon");
        if (textBefore)
            record.textBeforeIcon = xml_tools::ParseBool(Utils::AttributeText(textBefore), element, "text-before-icon");
    }
    record.rotation = GetBoundedAttribute<float>("icon-rotation", node, style, 0.0f, constants, 360.0f) *
                      kDegreesToRadians;
    return record;
}

void Button::SetButtonAttribute(const SButtonIconAttributes& record)
{
    mIcon = record;
    mIconFont = AFont::GetInstance()->GetFont(mIcon.fontName);
    // Without an icon size of its own, the icon takes the height of the label's font.
    const float height = ClampFontHeight(mIcon.fontSize > 0.0f ? mIcon.fontSize : GetCurrentFont().getHeight());
    if (mIconFont.getHeight() != height)
        mIconFont.setHeight(height);
    UpdateText();
    // Icon buttons' own look; the common attributes read afterwards win.
    mRoundedCorners = kAllSides;
    mBackgroundColour = juce::Colour(0xFF000000u);
    SetHoverColour(juce::Colour(0x44FFFFFFu));
    SetDisableColour(juce::Colour(0x80FFFFFFu));
}

void Button::SetIconText(const std::string& text)
{
    mIcon.text = text;
    mIcon.isIcon = !text.empty();
    UpdateText();
    repaint();
}

void Button::SetIconFont(const std::string& name)
{
    mIcon.fontName = name;
    mIconFont = AFont::GetInstance()->GetFont(name);
    // After ConvertIconGeometry, mIcon.fontSize is a fraction of the width, so this height is
    // provisional; for an icon button with a width, UpdateText replaces it with the scaled one.
    const float height = ClampFontHeight(mIcon.fontSize > 0.0f ? mIcon.fontSize : GetCurrentFont().getHeight());
    if (mIconFont.getHeight() != height)
        mIconFont.setHeight(height);
    UpdateText();
    repaint();
}

// Must run once per set of pixel values, since a second pass would divide the fractions again. A
// button without a width is left in pixels and mIconFollowsWidth stays unset. A font of 20 on a
// button 200 wide becomes 0.1, so at width 300 UpdateText sets it to 30.
void Button::ConvertIconGeometry()
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (width <= 0.0f)
        return;
    mIcon.fontSize = (mIcon.fontSize > 0.0f ? mIcon.fontSize : GetCurrentFont().getHeight()) / width;
    if (!mIcon.automaticLayout && height > 0.0f)
    {
        // x and y are divided first because the default extents build on the converted values: at
        // width 200, x = 50 with no w gives x = 0.25 and w = 0.75.
        mIcon.x /= width;
        mIcon.w = mIcon.w != 0.0f ? mIcon.w / width : 1.0f - mIcon.x;
        mIcon.y /= height;
        mIcon.h = mIcon.h != 0.0f ? mIcon.h / height : 1.0f - mIcon.y;
    }
    mIconFollowsWidth = true;
}

// The font height is settled before anything is measured, because the glyph width below depends on
// it. Calling this again after a resize is expected: fractions stay as they are and the rectangles
// are worked out afresh.
void Button::UpdateText()
{
    const float width = static_cast<float>(getWidth());
    if (!mIcon.isIcon || width <= 0.0f)
        return;
    if (mIconFollowsWidth)
    {
        const float target = ClampFontHeight(width * mIcon.fontSize);
        if (mIconFont.getHeight() != target)
            mIconFont.setHeight(target);
    }
    // The flag keeps this to a single division. From then on a given margin grows with the button:
    // 8 pixels at width 160 become 0.05, which is 16 pixels at width 320.
    if (!mIcon.marginsRelative)
    {
        if (mIcon.marginBefore != -1.0f)
            mIcon.marginBefore /= width;
        if (mIcon.marginAfter != -1.0f)
            mIcon.marginAfter /= width;
        mIcon.marginsRelative = true;
    }
    // An explicit rectangle is kept as read; the font and margins above are all that needed
    // updating.
    if (!mIcon.automaticLayout)
        return;
    mIcon.x = 0.0f;
    mIcon.y = 0.0f;
    mIcon.h = 1.0f;
    mTextH = 1.0f;
    if (mIcon.text.empty())
    {
        mIcon.w = 0.0f;
        mTextW = 1.0f - mTextX;
        return;
    }
    // The text width is rounded up to a whole pixel before it becomes a fraction, so the icon's
    // rectangle is not narrower than its text.
    const float glyphs =
        static_cast<float>(static_cast<int>(std::ceil(mIconFont.getStringWidthFloat(juce::String::fromUTF8(mIcon.text.c_str()))))) /
        width;
    // With no label the icon is centred, unless a margin before it fixes its left edge.
    if (GetText().empty())
    {
        mIcon.w = glyphs;
        mIcon.x = mIcon.marginBefore != -1.0f ? mIcon.marginBefore : 0.5f - 0.5f * glyphs;
        return;
    }
    // Stacked layout gives icon and label half the height each, starting at 0.1 and 0.45. The
    // boxes overlap slightly, which draws the two lines closer together.
    if (mIcon.vertical)
    {
        mIcon.w = glyphs;
        mIcon.h = 0.5f;
        mIcon.x = 0.5f - 0.5f * glyphs;
        mTextX = 0.0f;
        mTextW = 1.0f;
        mTextH = 0.5f;
        mTextY = mIcon.textBeforeIcon ? 0.1f : 0.45f;
        mIcon.y = mIcon.textBeforeIcon ? 0.45f : 0.1f;
        return;
    }
    // At width 100 with a 20 pixel glyph and default margins, before and after are 0.08 and glyphs
    // is 0.2. Text first puts the icon at 1 - 0.28 = 0.72 and leaves the label 0.64. Icon first
    // gives an icon box 0.28 wide, a label starting at 0.36 and again 0.64 for the text. The cap
    // in that branch, here 0.4, stops a large margin from pushing the glyph past the centre.
    const float before = mIcon.marginBefore != -1.0f ? mIcon.marginBefore : kDefaultMarginPixels / width;
    const float after = mIcon.marginAfter != -1.0f ? mIcon.marginAfter : kDefaultMarginPixels / width;
    if (mIcon.textBeforeIcon)
    {
        mTextX = 0.0f;
        mIcon.x = 1.0f - (after + glyphs);
        mIcon.w = glyphs;
        mTextW = mIcon.x - before;
    }
    else
    {
        // The glyph is drawn right-aligned in a rectangle that starts at the left edge.
        mIcon.w = std::min(0.5f - 0.5f * glyphs, before) + glyphs;
        mTextX = mIcon.w + after;
        mTextW = 1.0f - mTextX;
    }
}

// Scales the fractions to pixels and rounds each edge to the nearest one. An explicit rectangle
// has to go through ConvertIconGeometry first, as it holds pixels until then.
juce::Rectangle<int> Button::GetIconArea() const
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    return juce::Rectangle<float>(mIcon.x * width, mIcon.y * height, mIcon.w * width, mIcon.h * height)
        .toNearestIntEdges();
}

void Button::PaintIcon(juce::Graphics& g)
{
    if (!mIcon.isIcon || mIcon.text.empty())
        return;
    juce::Colour colour = juce::Colour(GetTextColour());
    // A disabled button uses the disabled text colour, or the normal one if none is set, tinted by
    // the disable colour. Otherwise a colour given by code wins over hover, and hover is skipped
    // while a mouse button is down or while the on state shows its own text colour.
    if (!isEnabled())
    {
        const juce::Colour disabledText = GetTextDisableColour();
        colour = (disabledText.getARGB() == kColourNotSet ? colour : disabledText).overlaidWith(GetDisableColour());
    }
    else if (HasLabelColourFromCode())
        colour = juce::Colour(mColour);
    else if (mTextColourHover != kColourNotSet && !(mTextColoursGiven && mState) && !isMouseButtonDown() && IsMouseSourceOver())
        colour = juce::Colour(mTextColourHover);
    // An unset colour falls back to white, but with custom colours on the value is taken
    // literally, even if it equals kColourNotSet.
    if (colour.getARGB() == kColourNotSet && !mCustomColours)
        colour = juce::Colours::white;

    // Restores the context on both ways out, so the rotation does not reach what is painted next.
    juce::Graphics::ScopedSaveState state(g);
    const juce::Justification justification = !mIcon.automaticLayout ? juce::Justification::centred
                                              : mIcon.vertical       ? juce::Justification::centred
                                                                     : juce::Justification::centredRight;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<float> area(mIcon.x * width, mIcon.y * height, mIcon.w * width, mIcon.h * height);
    if (mIcon.rotation > 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mIcon.rotation, area.getCentreX(), area.getCentreY()));
    const juce::String text = juce::String::fromUTF8(mIcon.text.c_str());
    if (mGlow)
    {
        // The glow needs outlines to stroke, so the text is laid out as glyphs and turned into a
        // path instead of being drawn directly.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(mIconFont, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             justification, mFittedMaxLines, 0.0f);
        juce::Path path;
        glyphs.createPath(path);
        // Strokes of falling width and rising opacity make a soft halo.
        const int steps = static_cast<int>(0.5f * height);
        float previous = 0.0f;
        for (int n = steps; n >= 0; --n)
        {
            const float ratio = 4.0f * static_cast<float>(n) / height;
            const float e = std::exp(-ratio * ratio);
            // e is the opacity wanted after this stroke and previous the one reached so far, so k
            // is the share of the remaining gap this layer must cover. At height 40 the loop
            // starts at n = 20 with e = exp(-4), about 0.02, which rounds to alpha 0; at n = 0, k
            // is 1 and alpha peaks at 18. The test on previous avoids dividing by zero.
            const float k = previous < 1.0f ? (e - previous) / (1.0f - previous) : 0.0f;
            const int alpha = std::min(255, static_cast<int>(std::lround(18.0f * k)));
            g.setColour(colour.withAlpha(static_cast<juce::uint8>(std::max(alpha, 0))));
            g.strokePath(path, juce::PathStrokeType(static_cast<float>(n + 1), juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
            previous = e;
        }
        // The solid glyphs go on last, over the halo, which would otherwise blur their edges.
        g.setColour(colour);
        g.fillPath(path);
        return;
    }
    g.setColour(colour);
    g.setFont(mIconFont);
    g.drawText(text, static_cast<int>(area.getX()), static_cast<int>(area.getY()), static_cast<int>(area.getWidth()),
               static_cast<int>(area.getHeight()), justification, false);
}

}  // namespace Quarvin::JuceQuarvinLib
