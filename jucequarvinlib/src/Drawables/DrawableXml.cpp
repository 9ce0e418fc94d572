/*
 * Fills a drawable from an XML node, looking each attribute up in the node together with its
 * predefined style. Geometry is settled first, because border thickness, dash length and corner
 * size are then turned from pixels into fractions of the drawable's width. Some settings fall back
 * to a default when their attribute is missing, others keep what the drawable already had, so
 * reading twice is not the same as starting afresh. Conflicting or unsupported values throw a
 * CException, and whatever was set before that point stays set.
 */
#include "Drawables/DrawableXml.h"

#include "CException.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
constexpr const char* kReaderLocation = "GetDrawableAttribute";

// The leading decimal number of a text, 0 when there is none.
float LeadingRotationNumber(std::string_view text)
{
    float value = 0.0f;
    // from_chars skips neither blanks nor a plus sign, so "90deg" gives 90 but "+90" gives 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}
}  // namespace

void GetDrawableAttribute(const xml_tools::Node* node, ADrawable& drawable, const SStyleContext& context,
                          bool skipGeometry)
{
    using namespace StyleAttributes;
    // The owner's size is needed below, both as the default for w and h and for turning pixels
    // into fractions.
    drawable.CheckParentBounds();
    const std::string& title = drawable.GetTitle();
    const xml_tools::Node* style = GetPredefinedStyle(node, context);
    const auto attr = [&](const char* name) { return GetAttribute(name, node, style); };
    const auto expression = [&](const xml_tools::Attribute* a) { return EvaluateAttribute(a, context); };
    // Parses the text directly, without constants; border-resize and border-gradient use
    // GetBoolAttributeWithConstants instead.
    const auto boolean = [&](const xml_tools::Attribute* a) {
        return xml_tools::ParseBool(AttributeText(a), node->name(), a->name());
    };
    const auto replaced = [&](const xml_tools::Attribute* a) {
        return ReplaceConstants(std::string(AttributeText(a)), context.mTextConstants);
    };
    // Size of the owner, not of the drawable itself.
    const float W = float(drawable.GetBounds().getWidth());
    const float H = float(drawable.GetBounds().getHeight());

    // Geometry.
    if (skipGeometry)
    {
        drawable.SetRelBounds(0, 0, int(W), int(H));
    }
    else
    {
        const auto* x = attr("x");
        const auto* y = attr("y");
        const auto* w = attr("w");
        const auto* h = attr("h");
        // Position defaults to 0 and size to the full owner. The defaults are independent: with x
        // = 20 and no w in an owner 200 wide, w is still 200. Fractions are cut off.
        drawable.SetRelBounds(x ? int(expression(x)) : 0, y ? int(expression(y)) : 0, w ? int(expression(w)) : int(W),
                              h ? int(expression(h)) : int(H));
    }
    // Has to be read after SetRelBounds. W * relW is the drawable's own width in pixels: 200 * 0.5
    // = 100.
    const float relW = drawable.GetRelBounds().getWidth();

    // Background, gradients, bevel.
    if (const auto* a = attr("bg-color"))
        drawable.mBackgroundColour = AColour::GetColourFromAttribute(a, context);
    // Read into a fresh gradient and then assigned, so nothing of an earlier gradient survives.
    // The border gradient below works the same way, with "border-" before its attribute names.
    ADrawable::SGradient background;
    ADrawable::ReadGradient(background, node, style, context, title, "");
    drawable.mBackgroundGradient = background;
    ADrawable::SGradient border;
    ADrawable::ReadGradient(border, node, style, context, title, "border-");
    drawable.mBorderGradient = border;
    const auto* gradDown = attr("grad-down");
    drawable.mGradDown = gradDown && boolean(gradDown);
    const auto* outline = attr("grad-outline-color");
    drawable.mOutlineColour = outline ? AColour::GetColourFromAttribute(outline, context) : kUnsetColour;
    // The set is optional; when the context carries one, it collects the names of colour
    // attributes that were found.
    if (outline && context.mColourAttributesInUse)
        context.mColourAttributesInUse->insert("grad-outline-color");
    const auto* vertical = attr("grad-vertical-outline");
    drawable.mVerticalOutline = vertical && boolean(vertical);

    // Text.
    if (const auto* a = attr("text"))
    {
        drawable.SetText(replaced(a));
        drawable.mJustification = juce::Justification::centred;
    }
    if (attr("uppercase"))
        drawable.mUppercase = 1;
    const auto* justify = attr("text-justify");
    // Without text-justify the text is centred, whatever the drawable had before.
    drawable.mJustification =
        justify ? GetJustificationFromAttribute(std::string(AttributeText(justify)), title) : int(juce::Justification::centred);
    if (const auto* a = attr("text-x"))
        drawable.mTextX = W > 0.0f ? float(int(expression(a))) / W : float(int(expression(a)));
    if (const auto* a = attr("text-y"))
        drawable.mTextY = H > 0.0f ? float(int(expression(a))) / H : float(int(expression(a)));
    if (const auto* a = attr("text-w"))
        drawable.mTextW = W > 0.0f ? float(int(expression(a))) / W : float(int(expression(a)));
    if (const auto* a = attr("text-h"))
        drawable.mTextH = H > 0.0f ? float(int(expression(a))) / H : float(int(expression(a)));

    // Font: only when one of its attributes is given.
    const auto* fontName = attr("font");
    const auto* fontSize = attr("fontsize");
    const auto* bold = attr("bold");
    const auto* italic = attr("italic");
    const auto* underline = attr("underline");
    // Any one of these rebuilds the font from the named font or JUCE's default, not from the
    // drawable's current one. Giving just "italic" therefore also resets name and size.
    if (fontName || fontSize || bold || italic || underline)
    {
        juce::Font font = fontName ? AFont::GetInstance()->GetFont(replaced(fontName)) : juce::Font();
        if (fontSize)
            font = font.withPointHeight(float(expression(fontSize)));
        if (bold && boolean(bold))
        {
            // Prefers the name of the resolved typeface, since the font's own name can be a
            // placeholder such as "<Sans-Serif>".
            const juce::String family =
                font.getTypefacePtr() ? font.getTypefacePtr()->getName() : font.getTypefaceName();
            const juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
            bool found = false;
            // The style must be called exactly "Bold", ignoring case; a family offering just "Bold
            // Italic" does not count.
            for (const auto& s : styles)
                found = found || s.equalsIgnoreCase("bold");
            if (!found)
                throw CException("Component: " + title + ", bold type not available for the following font : " +
                                     font.getTypefaceName().toStdString() + juce::Font::getDefaultStyle().toStdString() +
                                     " Available: [" + styles.joinIntoString(", ").toStdString() + "]",
                                 kReaderLocation, __LINE__);
            const juce::String styleName = font.getTypefaceStyle();
            const bool isItalic = styleName.indexOfWholeWord("Italic") >= 0 || styleName.indexOfWholeWord("Oblique") >= 0;
            // setStyleFlags replaces all flags at once, so italic and underline are worked out
            // first and passed back in.
            font.setStyleFlags(juce::Font::bold | (isItalic ? juce::Font::italic : 0) |
                               (font.isUnderlined() ? juce::Font::underlined : 0));
        }
        if (italic)
        {
            // Runs after the bold step, so a bold set there is seen here and kept. An italic
            // attribute that is false removes the slant.
            const bool isBold = font.getTypefaceStyle().indexOfWholeWord("Bold") >= 0;
            font.setStyleFlags((isBold ? juce::Font::bold : 0) | (boolean(italic) ? juce::Font::italic : 0) |
                               (font.isUnderlined() ? juce::Font::underlined : 0));
        }
        if (underline)
            font.setUnderline(boolean(underline));
        // Read inside the font block, so resize-font has no effect without one of the five font
        // attributes.
        if (const auto* a = attr("resize-font"))
            drawable.mResizeFont = boolean(a);
        drawable.SetFont(font);
    }
    if (const auto* a = attr("text-color"))
        drawable.SetTextColour(AColour::GetColourFromAttribute(a, context));
    if (const auto* a = attr("text-color-style"))
    {
        // The name has to be stored before ApplySkin, which is given just the skin. Both come
        // after text-color, so that attribute cannot overwrite what the skin sets.
        drawable.mTextColourName = std::string(AttributeText(a));
        drawable.ApplySkin(context.mSkin);
    }
    if (const auto* a = attr("text-display"))
        drawable.mTextDisplay = boolean(a);
    if (const auto* a = attr("text-rotate"))
    {
        // Rotation is about the centre unless the style says "left"; another value throws. The
        // style is looked at just when text-rotate is given.
        ADrawable::ERotationStyle rotationStyle = ADrawable::kRotateAboutCentre;
        if (const auto* s = attr("text-rotate-style"))
        {
            if (AttributeText(s) != "left")
                throw CException("Component: " + title + ", " + "text-rotate-style" + " expected string value left.",
                                 kReaderLocation, __LINE__);
            rotationStyle = ADrawable::kRotateAboutTopLeft;
        }
        // Degrees to radians: 90 becomes about 1.5708.
        drawable.SetTextRotation(LeadingRotationNumber(AttributeText(a)) * 0.017453294f, rotationStyle);
    }

    // Layout mode.
    const auto* multiline = attr("text-multiline");
    const auto* fitted = attr("text-fitted");
    // Both attributes may be present as long as they are not both true.
    if (multiline && fitted && boolean(multiline) && boolean(fitted))
        throw CException("Component: " + title + ", " + "text-multiline" + " and " + "text-fitted" +
                             " are exclusive.",
                         kReaderLocation, __LINE__);
    if (multiline)
    {
        drawable.SetMultiline(boolean(multiline));
    }
    else if (fitted)
    {
        // -1 tells SetFitted that no line limit was given.
        int maxLines = -1;
        if (const auto* a = attr("fitted-max-lines"))
            maxLines = int(expression(a));
        drawable.SetFitted(boolean(fitted), maxLines);
        if (const auto* a = attr("fitted-horizontal-squeeze"))
            drawable.mFittedSqueeze = float(expression(a));
    }
    if (const auto* a = attr("text-glow"))
        drawable.mGlow = boolean(a);

    // Border.
    if (const auto* a = attr("border"))
        drawable.mBorder = boolean(a);
    if (const auto* a = attr("border-color"))
    {
        // A colour alone switches the border on, even after border="false", because it is read
        // later.
        drawable.mBorder = true;
        drawable.mBorderColour = AColour::GetColourFromAttribute(a, context);
    }
    if (const auto* a = attr("border-style"))
        drawable.mBorderSides = GetSidesFromAttribute(replaced(a), node->name());
    const auto* resize = attr("border-resize");
    const bool newResize =
        resize ? xml_tools::GetBoolAttributeWithConstants(resize, node->name(), context.NumericConstants()) : true;
    // mBorderThickness is a fraction of the drawable's width while mBorderResize is set and pixels
    // otherwise, so changing the flag means converting the number. With a width of 200 * 0.5 =
    // 100, a stored 0.02 becomes 2 pixels, and 2 pixels become 0.02 the other way.
    if (newResize != drawable.mBorderResize)
    {
        const float pixels = drawable.mBorderResize
                                 ? std::max(0.1f, drawable.mBorderThickness * W * relW)
                                 : drawable.mBorderThickness;
        drawable.mBorderResize = newResize;
        drawable.mBorderThickness = newResize && W != 0.0f ? pixels / (W * relW) : pixels;
    }
    const auto* thickness = attr("border-thickness");
    if (thickness || drawable.mBorder)
    {
        // A border that is on without a thickness gets one pixel, replacing any earlier value.
        const float pixels = thickness ? float(expression(thickness)) : 1.0f;
        if (thickness)
            drawable.mBorder = true;
        // Uses the flag settled above, so border-resize must be handled first.
        drawable.mBorderThickness = drawable.mBorderResize && W != 0.0f ? pixels / (W * relW) : pixels;
    }
    if (const auto* a = attr("border-dash-length"))
    {
        const float dash = float(expression(a));
        // Any negative length is stored as -1; others become a fraction of the drawable's width,
        // so 6 on a width of 100 is 0.06.
        drawable.mDashLength = dash < 0.0f ? -1.0f : (W > 0.0f && relW > 0.0f ? dash / (relW * W) : dash);
    }
    if (const auto* a = attr("border-offset"))
        drawable.mBorderOffset = float(expression(a));
    const auto* borderGradient = attr("border-gradient");
    drawable.mBorderUsesGradient =
        borderGradient && xml_tools::GetBoolAttributeWithConstants(borderGradient, node->name(), context.NumericConstants());
    if (const auto* a = attr("inner-shadow-radius"))
        drawable.mInnerShadowRatio = float(expression(a));
    if (const auto* a = attr("inner-shadow"))
    {
        const auto kind = AttributeText(a);
        // Words other than the two backlight kinds select kDownPos without an error.
        drawable.mInnerShadowType = kind == "backlight"          ? ADrawable::kBacklight
                                    : kind == "linear-backlight" ? ADrawable::kLinearBacklight
                                                                 : ADrawable::kDownPos;
    }

    // Corners.
    const auto* corners = attr("rounded-corners");
    if (corners)
        drawable.mRoundedCorners = GetSidesFromAttribute(replaced(corners), node->name());
    if (const auto* a = attr("rounded-corners-size"))
    {
        // A size alone rounds all corners; given together with rounded-corners, it leaves that
        // choice as it is.
        if (!corners)
            drawable.mRoundedCorners = ADrawable::kAllSides;
        const float size = float(expression(a));
        // Relative to the width, never the height: 8 on a drawable 160 wide is 0.05.
        drawable.mCornerSize = W > 0.0f && relW > 0.0f ? size / (relW * W) : size;
    }
    const auto* borderBottom = attr("border-bottom");
    // Set on each read; a missing attribute means true.
    drawable.mBorderBottom = borderBottom ? boolean(borderBottom) : true;
}

}  // namespace Quarvin::JuceQuarvinLib
