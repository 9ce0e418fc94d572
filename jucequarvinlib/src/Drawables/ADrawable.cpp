/*
 * Holds the geometry, fonts, colours, background and outline painting of one interface element,
 * and turns style text into gradients, side flags and justification flags. SetSize records the
 * owner's size and, on the first positive one, turns pixel lengths into fractions; the pixel
 * getters multiply by the current size and their setters divide by it, so the element scales with
 * its owner. SetRelBounds places the element inside the owner and needs that size first.
 * FillBackground paints through SnappedArea, BuildGradient and DrawRoundedShape, while DrawBorder
 * goes through DrawOutline, which strokes the path from OutlinePath after any inner shadow.
 */
#include "Drawables/ADrawable.h"

#include "CException.h"
#include "CLog.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"
#include "StringUtils.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
constexpr const char* kDrawableSource = "jucequarvinlib/src/graphics/ADrawable";

bool IsUnsetDrawableColour(juce::Colour colour)
{
    return colour == kUnsetColour;
}

// strtol with base 0, without the locale: value and characters consumed.
long ParseDrawableFlagNumber(const std::string& text, std::size_t& consumed)
{
    // The count tells callers whether a number was read at all: a returned 0 with consumed 0 means
    // the text has no leading number and may be letters, while 0 with a positive count is a real
    // zero.
    consumed = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    const char* digits = begin;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        // std::from_chars does not accept a "0x" prefix even in base 16, so it is stepped over by
        // hand.
        digits += 2;
    }
    else if (!text.empty() && text[0] == '0')
    {
        // The zero stays among the digits, so a plain "0" still consumes one character and "010"
        // reads as 8.
        base = 8;
    }
    long value = 0;
    const auto result = std::from_chars(digits, end, value, base);
    if (result.ec != std::errc() && result.ptr == digits)
    {
        // "0x" without hex digits reads as the "0" alone.
        if (base == 16)
        {
            consumed = 1;
            return 0;
        }
        return 0;
    }
    // Counting from begin includes the prefix: "0x1F" returns 31 with 4 consumed. A number too
    // large for long leaves value at 0 but moves ptr past the digits, so callers see it as a
    // number equal to zero.
    consumed = std::size_t(result.ptr - begin);
    return value;
}

std::string QuotedFlagText(const std::string& text)
{
    return "\"" + text + "\"";
}
}  // namespace

// mBounds holds the parent's size as recorded by SetSize, so a call made while the width or height
// is still zero throws and names the drawable.
void IDrawable::CheckParentBounds() const
{
    if (mBounds.getWidth() == 0)
        throw CException("Parent Component WIDTH of drawable " + mTitle + " is null", "CheckParentBounds", __LINE__);
    if (mBounds.getHeight() == 0)
        throw CException("Parent Component HEIGHT of drawable " + mTitle + " is null", "CheckParentBounds", __LINE__);
}

// mFontSize keeps its header default of -1 here, meaning that no height fraction is known until
// SetSize, SetFont or SetRelBounds can compute one.
ADrawable::ADrawable(const std::string& title) : IDrawable(title), mFont(15.0f)
{
    mTextColour = AColour::GetInstance()->GetColour(ColourNames::kScDefaultText);
}

ADrawable::~ADrawable() = default;

// ---- geometry

void ADrawable::SetSize(int width, int height)
{
    // The bounds are recorded even when the size is not positive; only the conversion to fractions
    // waits for a usable size.
    mBounds = {0, 0, width, height};
    if (width <= 0 || height <= 0)
        return;
    const float W = float(width), H = float(height);
    // A negative value marks the fraction as not yet computed. The fraction is points per pixel of
    // the drawable's own height: 12 points in a drawable covering half of a 200 pixel owner gives
    // 12 / 100 = 0.12.
    if (mFontSize < 0.0f)
        mFontSize = mFont.getHeightInPoints() / (H * mRelH);
    // The conversion must run once. On a second pass the lengths are already fractions, and
    // dividing them again would shrink them to almost nothing.
    if (mNormalised)
        return;
    // Corner size, dash length and border thickness are measured against the drawable's own width.
    // A 10 pixel corner on a drawable that takes half of a 400 pixel owner is stored as 10 / 200 =
    // 0.05.
    if (mCornerSize > 0.0f && mRelW > 0.0f)
        mCornerSize /= mRelW * W;
    // A negative dash length means a solid line and must stay negative, so it is not converted.
    if (mDashLength > 0.0f && mRelW > 0.0f)
        mDashLength /= mRelW * W;
    // With mBorderResize off the thickness stays in pixels and does not follow the owner;
    // GetBorderThickness tests the same flag.
    if (mBorderThickness > 0.0f && mBorderResize)
        mBorderThickness /= W * mRelW;
    // The text offsets are fractions of the owner's size, not of the drawable's, after dropping
    // any part of a pixel: 50.7 in a 400 pixel owner becomes 50 / 400 = 0.125.
    if (W >= 1.0f)
    {
        if (mTextX > 0.0f)
            mTextX = std::trunc(mTextX) / W;
        if (mTextW > 0.0f)
            mTextW = std::trunc(mTextW) / W;
    }
    if (H >= 1.0f)
    {
        if (mTextY > 0.0f)
            mTextY = std::trunc(mTextY) / H;
        if (mTextH > 0.0f)
            mTextH = std::trunc(mTextH) / H;
    }
    mNormalised = true;
}

// Takes pixel bounds inside the owner and stores them as fractions. It divides by the owner's
// size, so SetSize has to come first or the call throws.
void ADrawable::SetRelBounds(int x, int y, int w, int h)
{
    const int W = mBounds.getWidth(), H = mBounds.getHeight();
    if (W == 0 || H == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelBounds", __LINE__);
    const float oldRelW = mRelW;
    mRelX = float(x) / float(W);
    mRelY = float(y) / float(H);
    mRelW = w == W ? 1.0f : float(w) / float(W);
    mRelH = h == H ? 1.0f : float(h) / float(H);
    // The new height in pixels equals mRelH times the owner's height, so this is the same
    // points-per-pixel fraction that SetFont and SetSize store.
    mFontSize = mFont.getHeightInPoints() / float(h);
    if (oldRelW > 0.0f)
    {
        // Rescaling by old over new width keeps the pixel length unchanged. A corner of 0.05 at
        // relative width 1 in a 400 pixel owner is 20 pixels; at relative width 0.5 it becomes
        // 0.1, still 20 pixels. A negative dash length stays negative.
        mCornerSize *= oldRelW / mRelW;
        mDashLength *= oldRelW / mRelW;
    }
    else
    {
        mCornerSize /= float(w);
        mDashLength /= float(w);
    }
}

juce::Rectangle<int> ADrawable::GetArea() const
{
    const float W = float(mBounds.getWidth()), H = float(mBounds.getHeight());
    return {int(mRelX * W), int(mRelY * H), int(W * mRelW), int(H * mRelH)};
}

int ADrawable::GetTextX() const
{
    // The text offset is added before scaling because both parts are fractions of the owner's
    // width: 400 * (0.25 + 0.125) = 150.
    return int(float(mBounds.getWidth()) * (mRelX + mTextX));
}

int ADrawable::GetTextY() const
{
    return int(float(mBounds.getHeight()) * (mRelY + mTextY));
}

int ADrawable::GetTextWidth() const
{
    const float W = float(mBounds.getWidth());
    // With no text width set, the text takes what is left of the drawable after its offset. In a
    // 400 pixel owner, relative width 0.5 and offset 0.125 leave 200 - 50 = 150 pixels.
    return int(mTextW > 0.0f ? mRelW * W * mTextW : mRelW * W - W * mTextX);
}

int ADrawable::GetTextHeight() const
{
    const float H = float(mBounds.getHeight());
    return int(mTextH > 0.0f ? mRelH * H * mTextH : mRelH * H - H * mTextY);
}

juce::Rectangle<int> ADrawable::GetTextArea() const
{
    return {GetTextX(), GetTextY(), GetTextWidth(), GetTextHeight()};
}

// ---- fonts

void ADrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    const float H = float(mBounds.getHeight());
    // Below one pixel of height the fraction cannot be computed, so the former value stays. If
    // that is still negative, SetSize fills it in later.
    if (H >= 1.0f)
        mFontSize = font.getHeightInPoints() / (mRelH * H);
}

// Turns the stored fraction back into points for the present height: 0.12 in a drawable 100 pixels
// high gives 12 points. The limits keep the font height positive and finite. Without resizing, or
// before a fraction is known, the stored font is returned as it is.
juce::Font ADrawable::GetCurrentFont() const
{
    if (mResizeFont && mFontSize >= 0.0f)
        return mFont.withPointHeight(
            juce::jlimit(0.1f, 10000.0f, mFontSize * float(mBounds.getHeight()) * mRelH));
    return mFont;
}

void ADrawable::SetFontSize(float points)
{
    // The font setters start from GetCurrentFont, not mFont, so a height that has followed the
    // owner is kept, and they finish in SetFont so that mFont and mFontSize stay in step.
    SetFont(GetCurrentFont().withPointHeight(points));
}

float ADrawable::GetFontSize() const
{
    return GetCurrentFont().getHeightInPoints();
}

std::string ADrawable::GetFontName() const
{
    const std::string typeface = GetCurrentFont().getTypefaceName().toStdString();
    // Without an AFont instance the typeface name itself is the answer.
    return AFont::IsCreated() ? AFont::GetInstance()->GetRequestedName(typeface) : typeface;
}

void ADrawable::SetFontFace(const std::string& name)
{
    const juce::Font face = AFont::GetInstance()->GetFont(name);
    SetFont(face.withPointHeight(GetCurrentFont().getHeightInPoints()));
}

bool ADrawable::IsBold() const
{
    // The match is on a whole word, so "Bold Italic" counts as bold while "SemiBold" does not.
    return GetCurrentFont().getTypefaceStyle().indexOfWholeWord("Bold") >= 0;
}

bool ADrawable::IsItalic() const
{
    const juce::String style = GetCurrentFont().getTypefaceStyle();
    // Some font families name their slanted style "Oblique", so it counts as italic here and in
    // SetBold.
    return style.indexOfWholeWord("Italic") >= 0 || style.indexOfWholeWord("Oblique") >= 0;
}

// Throws when bold is asked for and the family has no style named exactly "Bold", ignoring case.
// Removing bold from such a family is not an error.
void ADrawable::SetBold(bool bold)
{
    juce::Font font = GetCurrentFont();
    // The loaded typeface's own name is preferred, because the name held by a JUCE font can be a
    // placeholder for a default family.
    const juce::StringArray styles =
        juce::Font::findAllTypefaceStyles(font.getTypefacePtr() ? font.getTypefacePtr()->getName()
                                                                : font.getTypefaceName());
    const bool hasBold = std::any_of(styles.begin(), styles.end(),
                                     [](const juce::String& s) { return s.equalsIgnoreCase("bold"); });
    if (!hasBold)
    {
        if (bold)
            throw CException("Component: " + mTitle + ", bold type not available for the following font : " +
                                 font.getTypefaceName().toStdString() + juce::Font::getDefaultStyle().toStdString() +
                                 " Available: [" + styles.joinIntoString(", ").toStdString() + "]",
                             "SetBold", __LINE__);
        // There is no bold to remove, but the current font is still stored, so mFont takes on the
        // scaled height.
        SetFont(font);
        return;
    }
    const juce::String style = font.getTypefaceStyle();
    const bool italic = style.indexOfWholeWord("Italic") >= 0 || style.indexOfWholeWord("Oblique") >= 0;
    // setStyleFlags replaces the whole set of flags, so italic and underline have to be read first
    // and passed again or they would be lost.
    font.setStyleFlags((bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0) |
                       (font.isUnderlined() ? juce::Font::underlined : 0));
    SetFont(font);
}

// Keeps bold and underline as SetBold keeps italic and underline, but does not check that the
// family has an italic style.
void ADrawable::SetItalic(bool italic)
{
    juce::Font font = GetCurrentFont();
    const bool bold = font.getTypefaceStyle().indexOfWholeWord("Bold") >= 0;
    font.setStyleFlags((bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0) |
                       (font.isUnderlined() ? juce::Font::underlined : 0));
    SetFont(font);
}

void ADrawable::SetUnderline(bool underline)
{
    juce::Font font = GetCurrentFont();
    font.setUnderline(underline);
    SetFont(font);
}

// ---- text, colours, skins

void ADrawable::ApplySkin(const std::string& skin)
{
    // A text colour known by name is looked up again in the new skin. One set directly, with no
    // name, survives the change of skin.
    if (!mTextColourName.empty())
        SetTextColour(AColour::GetInstance()->GetColour(skin, mTextColourName));
}

// Reads ARGB, so the alpha digits matter: "FFFF0000" is opaque red, while "FF0000" has alpha 0 and
// is fully transparent. Reading stops at the first character that is not a hex digit, and a value
// beyond 32 bits gives the unset colour.
juce::Colour ADrawable::ColourFromHex(const std::string& text)
{
    std::string_view digits(text);
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    juce::uint32 value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (result.ec != std::errc() || digits.empty())
        return kUnsetColour;
    return juce::Colour(value);
}

// ---- pixel-valued accessors

float ADrawable::GetRoundedCornersSize() const
{
    const float W = float(mBounds.getWidth());
    // Without a width the number is passed through unchanged, since it is still a pixel length
    // waiting for SetSize. The setter uses the same test, so the two undo each other.
    return W > 0.0f && mRelW > 0.0f ? mCornerSize * mRelW * W : mCornerSize;
}

void ADrawable::SetRoundedCornersSize(float pixels)
{
    const float W = float(mBounds.getWidth());
    mCornerSize = W > 0.0f && mRelW > 0.0f ? pixels / (mRelW * W) : pixels;
}

float ADrawable::GetBorderDashLength() const
{
    // Every negative value reads as -1, the mark of a solid line, and is not scaled.
    if (mDashLength < 0.0f)
        return -1.0f;
    const float W = float(mBounds.getWidth());
    return W > 0.0f && mRelW > 0.0f ? mDashLength * W * mRelW : mDashLength;
}

void ADrawable::SetBorderDashLength(float pixels)
{
    if (pixels < 0.0f)
    {
        mDashLength = -1.0f;
        return;
    }
    const float W = float(mBounds.getWidth());
    mDashLength = W > 0.0f && mRelW > 0.0f ? pixels / (mRelW * W) : pixels;
}

float ADrawable::GetBorderThickness() const
{
    if (mBorderResize && mBorderThickness != 0.0f)
        return std::max(0.1f, mBorderThickness * float(mBounds.getWidth()) * mRelW);
    return mBorderThickness;
}

void ADrawable::SetBorderThickness(float pixels)
{
    const float W = float(mBounds.getWidth());
    // The unit stored depends on mBorderResize at this moment. Flipping the flag afterwards would
    // make GetBorderThickness read a fraction as pixels, or the reverse, so set the flag first.
    mBorderThickness = mBorderResize && W != 0.0f ? pixels / (W * mRelW) : pixels;
}

float ADrawable::GetEffectiveBorderThickness() const
{
    return mBorder ? GetBorderThickness() : 0.0f;
}

float ADrawable::GetInnerShadowDepth() const
{
    // The depth is a multiple of the border thickness: a 2 pixel border with ratio 3 gives a 6
    // pixel shadow. Without a border there is none.
    return mBorder ? GetEffectiveBorderThickness() * mInnerShadowRatio : 0.0f;
}

// Multiline and fitted layout exclude each other. Turning one on clears the other, while turning
// one off leaves the other alone; writing the public fields directly bypasses this.
void ADrawable::SetMultiline(bool on)
{
    mMultiline = on;
    if (on)
        mFitted = false;
}

void ADrawable::SetFitted(bool on, int maxLines)
{
    mFitted = on;
    // A negative count, the default argument, keeps the line limit already set.
    if (maxLines >= 0)
        mFittedMaxLines = maxLines;
    if (on)
        mMultiline = false;
}

void ADrawable::SetTextRotation(float radians, ERotationStyle style)
{
    mTextRotation = radians;
    mRotationStyle = style;
}

float ADrawable::CornerPixels() const
{
    const float W = float(mBounds.getWidth());
    return W >= 1.0f && mRelW > 0.0f ? mCornerSize * W * mRelW : mCornerSize;
}

// ---- background

juce::Rectangle<float> ADrawable::SnappedArea(float s) const
{
    const float W = float(mBounds.getWidth()), H = float(mBounds.getHeight());
    const float o = mBorderOffset;
    const float px = std::trunc(mRelX * W * s);
    const float py = std::trunc(mRelY * H * s);
    const float x = (px + o) / s;
    const float y = (py + o) / s;
    const float w = std::ceil(mRelX * W * s - px + mRelW * W * s - 2.0f * o) / s;
    const float h = std::ceil(mRelY * H * s - py + mRelH * H * s - 2.0f * o) / s;
    return {x, y, w, h};
}

void ADrawable::FillBackground(juce::Graphics& g, bool pressed, bool hovered, juce::Colour colour, bool useGradient)
{
    // An unset colour asks for the drawable's own background. A fully transparent result ends the
    // method, so no bevelled edge is painted either.
    if (IsUnsetDrawableColour(colour))
        colour = mBackgroundColour;
    if (colour.getAlpha() == 0)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float cs = CornerPixels();
    if (useGradient)
    {
        juce::ColourGradient gradient;
        BuildGradient(colour, mBackgroundGradient, hovered, gradient);
        g.setGradientFill(gradient);
    }
    else
    {
        g.setColour(colour);
    }
    const auto area = SnappedArea(g.getInternalContext().getPhysicalPixelScaleFactor());
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // With no rounded corner the area is a plain rectangle, and the bevelled edge further down is
    // skipped too.
    if (mRoundedCorners == 0)
    {
        g.fillRect(area);
        return;
    }
    juce::Path shape;
    // Tab shape: both top corners are rounded whatever mRoundedCorners holds, and the bottom
    // corners are square. The path is left open along the bottom, since filling closes it.
    if (!mBorderBottom)
    {
        // The two radii are capped separately, so a low, wide area gets elliptical corners instead
        // of curves that cross.
        const float rx = std::min(w / 2.0f, cs), ry = std::min(h / 2.0f, cs);
        const float kx = 0.45f * rx, ky = 0.45f * ry;
        shape.startNewSubPath(x, y + h);
        shape.lineTo(x, y + ry);
        shape.cubicTo(x, y + ky, x + kx, y, x + rx, y);
        shape.lineTo(x + w - rx, y);
        shape.cubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
        shape.lineTo(x + w, y + h);
    }
    else
    {
        float radius = cs;
        // The outline's centre line has the corner radius and its outer edge is half a thickness
        // wider. Enlarging the fill's radius by a full thickness keeps the background from showing
        // outside the border at the corners.
        if (mBorder && mBorderColour.getAlpha() != 0)
            radius += GetEffectiveBorderThickness();
        // The flags name sides, and a corner is rounded when either of its two sides is set: 5 is
        // top or left, 9 top or right, 6 bottom or left, 10 bottom or right. So kTop alone rounds
        // both upper corners.
        const int rc = mRoundedCorners;
        shape.addRoundedRectangle(x, y, w, h, radius, radius, (rc & 5) != 0, (rc & 9) != 0, (rc & 6) != 0,
                                  (rc & 10) != 0);
    }
    g.fillPath(shape);

    // The bevelled edge needs a light colour: a brighter background for the vertical style,
    // otherwise the outline colour. With neither, the work ends at the fill.
    juce::Colour light;
    if (mVerticalOutline)
        light = mBackgroundColour.withMultipliedBrightness(1.3f);
    else if (IsUnsetDrawableColour(mOutlineColour))
        return;
    else
        light = mOutlineColour;
    DrawRoundedShape(g, light, light.withMultipliedBrightness(0.4f), pressed || mGradDown, 0.0f, 0.0f, w, h, cs);
}

void ADrawable::BuildGradient(juce::Colour base, const SGradient& gradient, bool hovered,
                              juce::ColourGradient& out) const
{
    const float aw = float(mBounds.getWidth()) * mRelW;
    const float ah = float(mBounds.getHeight()) * mRelH;
    juce::Colour c1, c2;
    // Without a gradient colour, the base itself is shaded from 110% to 90% of its brightness.
    if (IsUnsetDrawableColour(gradient.colour))
    {
        c1 = base.withMultipliedBrightness(1.1f);
        c2 = base.withMultipliedBrightness(0.9f);
    }
    else
    {
        c1 = gradient.colour;
        c2 = base;
    }
    const juce::Point<float> p0(gradient.x0 * aw, gradient.y0 * ah), p1(gradient.x1 * aw, gradient.y1 * ah);
    // The gradient colour sits at the end point (x1, y1) and the base colour at the start point,
    // so the default direction puts it at the bottom. Hovering exchanges the two when invertHover
    // is set.
    juce::Point<float> start = p1, other = p0;
    if (gradient.invertHover && hovered)
        std::swap(start, other);
    if (gradient.mirror)
    {
        // The line is doubled past the far point so the colours run out and back. With size 1 both
        // inner stops fall at 0.5, the far point; with size 0.5 the second colour holds from 0.25
        // to 0.75.
        out = juce::ColourGradient(c1, start, c1, other * 2.0f - start, gradient.radial);
        out.addColour(gradient.size / 2.0f, c2);
        out.addColour(1.0f - gradient.size / 2.0f, c2);
    }
    else
    {
        // A size below 1 shortens the ramp: at 0.5 the second colour is reached halfway and
        // continues from there.
        out = juce::ColourGradient(c1, start, c2, start + (other - start) * gradient.size, gradient.radial);
    }
}

void ADrawable::DrawRoundedShape(juce::Graphics& g, juce::Colour c1, juce::Colour c2, bool pressed, float x, float y,
                                 float w, float h, float cs)
{
    // Pressing swaps the lit and the shaded colour, which makes a raised edge look sunken.
    const juce::Colour light = pressed ? c2 : c1;
    const juce::Colour dark = pressed ? c1 : c2;
    const float t = mVerticalOutline ? 1.0f : GetEffectiveBorderThickness();
    // The path is moved in by half the stroke, so the line stays within the given rectangle.
    const float xi = x + t / 2.0f, yi = y + t / 2.0f, wi = w - t, hi = h - t;
    const float r = std::min({wi / 2.0f, cs - t / 2.0f, hi / 2.0f});
    const float k = 0.45f * r;
    const float R = xi + wi, B = yi + hi;
    const juce::PathStrokeType stroke(t);

    auto strokeIn = [&](const juce::Path& path, juce::Colour colour) {
        g.setColour(colour);
        g.strokePath(path, stroke);
    };
    auto strokeGradient = [&](const juce::Path& path, juce::Colour from, juce::Point<float> a, juce::Colour to,
                              juce::Point<float> b) {
        g.setGradientFill(juce::ColourGradient(from, a, to, b, false));
        g.strokePath(path, stroke);
    };

    // Raised style: the top and right edges are light, the bottom and left edges dark. The two
    // corners where the colours meet, bottom right and top left, are separate strokes with a
    // gradient between them.
    if (!mVerticalOutline)
    {
        if (pressed)
        {
            // A strip about one pixel wide along the top and right edges casts a shadow shifted
            // left and down, so it falls inside the shape. It is drawn before the edges, which
            // then cover its source.
            juce::Path strip;
            strip.startNewSubPath(xi + r + 1.0f, yi);
            strip.lineTo(R - r, yi);
            strip.cubicTo(R - r + k, yi, R, yi + r - k, R, yi + r);
            strip.lineTo(R, B - r - 1.0f);
            strip.lineTo(R - 1.0f, B - r + 2.0f);
            strip.lineTo(R - 1.0f, yi + r + 1.0f);
            strip.cubicTo(R - 1.0f, yi + r + 1.0f - k, R - r - 1.0f + k, yi + 1.0f, R - r - 1.0f, yi + 1.0f);
            strip.lineTo(xi + r - 2.0f, yi + 1.0f);
            strip.closeSubPath();
            juce::DropShadow(juce::Colour(0x80000000u), 2, {-1, 1}).drawForPath(g, strip);
        }
        juce::Path top;
        top.startNewSubPath(xi + r, yi);
        top.lineTo(R - r, yi);
        top.cubicTo(R - r + k, yi, R, yi + r - k, R, yi + r);
        top.lineTo(R, B - r);
        strokeIn(top, light);

        juce::Path bottomRight;
        bottomRight.startNewSubPath(R, B - r);
        bottomRight.cubicTo(R, B - r + k, R - r + k, B, R - r, B);
        strokeGradient(bottomRight, light, {R, B - r}, dark, {R - r, B});

        juce::Path bottom;
        bottom.startNewSubPath(R - r, B);
        bottom.lineTo(xi + r, B);
        bottom.cubicTo(xi + r - k, B, xi, B - r + k, xi, B - r);
        bottom.lineTo(xi, yi + r);
        strokeIn(bottom, dark);

        juce::Path topLeft;
        topLeft.startNewSubPath(xi, yi + r);
        topLeft.cubicTo(xi, yi + r - k, xi + r - k, yi, xi + r, yi);
        strokeGradient(topLeft, dark, {xi, yi + r}, light, {xi + r, yi});
        return;
    }

    // Vertical style: light on top, dark below, and sides in a partly transparent c2 that joins
    // them through gradient corners. The side colour comes from c2 itself, so pressing exchanges
    // the top and bottom colours and leaves the sides as they are.
    const juce::Colour side = c2.withAlpha(juce::uint8(0xCC));
    juce::Path topEdge, bottomEdge, rightSide, leftSide;
    topEdge.startNewSubPath(xi + r, yi);
    topEdge.lineTo(R - r, yi);
    strokeIn(topEdge, light);
    bottomEdge.startNewSubPath(xi + r, B);
    bottomEdge.lineTo(R - r, B);
    strokeIn(bottomEdge, dark);

    juce::Path topRight, topLeft, bottomRight, bottomLeft;
    topRight.startNewSubPath(R - r, yi);
    topRight.cubicTo(R - r + k, yi, R, yi + r - k, R, yi + r);
    strokeGradient(topRight, light, {R - r, yi}, side, {R, yi + r});
    topLeft.startNewSubPath(xi + r, yi);
    topLeft.cubicTo(xi + r - k, yi, xi, yi + r - k, xi, yi + r);
    strokeGradient(topLeft, light, {xi + r, yi}, side, {xi, yi + r});

    rightSide.startNewSubPath(R, yi + r);
    rightSide.lineTo(R, B - r);
    strokeIn(rightSide, side);
    leftSide.startNewSubPath(xi, yi + r);
    leftSide.lineTo(xi, B - r);
    strokeIn(leftSide, side);

    bottomRight.startNewSubPath(R, B - r);
    bottomRight.cubicTo(R, B - r + k, R - r + k, B, R - r, B);
    strokeGradient(bottomRight, side, {R, B - r}, dark, {R - r, B});
    bottomLeft.startNewSubPath(xi, B - r);
    bottomLeft.cubicTo(xi, B - r + k, xi + r - k, B, xi + r, B);
    strokeGradient(bottomLeft, side, {xi, B - r}, dark, {xi + r, B});
}

// ---- outline

juce::Path ADrawable::OutlinePath(float x, float y, float w, float h, float t) const
{
    const float cs = CornerPixels();
    // The stroke is centred on the path, so half the thickness is taken off on every side to keep
    // it inside the rectangle. A thickness larger than the rectangle leaves size 0, not a negative
    // one.
    const float L = x + t / 2.0f, T = y + t / 2.0f;
    const float Wd = std::max(w - t, 0.0f), Hd = std::max(h - t, 0.0f);
    const float R = L + Wd, B = T + Hd;
    const int sides = mBorderSides;
    const int rc = mRoundedCorners;
    juce::Path path;
    if (sides == kAllSides)
    {
        if (rc == 0)
            path.addRectangle(L, T, Wd, Hd);
        else
            path.addRoundedRectangle(L, T, Wd, Hd, cs, cs, (rc & 5) != 0, (rc & 9) != 0, (rc & 6) != 0,
                                     (rc & 10) != 0);
        return path;
    }
    const float rx = std::min(Wd / 2.0f, cs), ry = std::min(Hd / 2.0f, cs);
    const float kx = 0.45f * rx, ky = 0.45f * ry;
    // The sides are walked clockwise from the top. A side continues the line of the one before it
    // if that was drawn, which gives a proper join, and otherwise starts a new sub-path; top and
    // bottom alone make two separate lines.
    const bool top = sides & kTop, bottom = sides & kBottom, left = sides & kLeft, right = sides & kRight;
    // A corner is round only when both its sides are drawn and it is rounded.
    const bool roundTL = top && left && (rc & 5) != 0;
    const bool roundTR = top && right && (rc & 9) != 0;
    const bool roundBL = bottom && left && (rc & 6) != 0;
    const bool roundBR = bottom && right && (rc & 10) != 0;
    if (top)
    {
        // The top line starts after a rounded top-left corner because the left side, drawn last,
        // adds that curve.
        path.startNewSubPath(roundTL ? L + rx : L, T);
        if (roundTR)
        {
            path.lineTo(R - rx, T);
            path.cubicTo(R - rx + kx, T, R, T + ry - ky, R, T + ry);
        }
        else
        {
            path.lineTo(R, T);
        }
    }
    if (right)
    {
        if (!top)
            path.startNewSubPath(R, T);
        if (roundBR)
        {
            path.lineTo(R, B - ry);
            path.cubicTo(R, B - ry + ky, R - rx + kx, B, R - rx, B);
        }
        else
        {
            path.lineTo(R, B);
        }
    }
    if (bottom)
    {
        if (!right)
            path.startNewSubPath(R, B);
        if (roundBL)
        {
            path.lineTo(L + rx, B);
            path.cubicTo(L + rx - kx, B, L, B - ry + ky, L, B - ry);
        }
        else
        {
            path.lineTo(L, B);
        }
    }
    if (left)
    {
        if (!bottom)
            path.startNewSubPath(L, B);
        if (roundTL)
        {
            path.lineTo(L, T + ry);
            path.cubicTo(L, T + ry - ky, L + rx - kx, T, L + rx, T);
        }
        else
        {
            path.lineTo(L, T);
        }
    }
    return path;
}

void ADrawable::DrawOutline(juce::Graphics& g, juce::Colour colour, float t, float x, float y, float w, float h)
{
    if (mBorderSides == 0)
        return;
    // An empty size stands for the whole drawable; DrawBorder relies on this by passing zeros.
    if (w <= 0.0f || h <= 0.0f)
    {
        const float W = float(mBounds.getWidth()), H = float(mBounds.getHeight());
        x = mRelX * W;
        y = mRelY * H;
        w = mRelW * W;
        h = mRelH * H;
    }
    juce::Graphics::ScopedSaveState state(g);
    juce::Path path = OutlinePath(x, y, w, h, t);

    // The inner shadow goes down before the stroke, so the border line covers its outer edge.
    const float depth = GetInnerShadowDepth();
    if (mBorder && depth > 0.0f)
    {
        const auto bg = mBackgroundColour;
        if (mInnerShadowType == kLinearBacklight)
        {
            const juce::Colour edge(juce::uint8(float(bg.getRed()) * 0.6666667f),
                                    juce::uint8(float(bg.getGreen()) * 0.6666667f),
                                    juce::uint8(float(bg.getBlue()) * 0.6666667f), juce::uint8(0x66));
            const juce::Colour clear = edge.withAlpha(juce::uint8(0));
            const float d = depth;
            // The stops are fractions of the height: a depth of 6 in a height of 60 fades out at
            // 0.1 and starts again at 0.9, leaving the middle clear.
            const float f = std::min(d / h, 1.0f);
            juce::ColourGradient vertical(edge, x, y, edge, x, y + h, false);
            vertical.addColour(f, clear);
            vertical.addColour(1.0f - f, clear);
            juce::Path tb;
            // The four bands are cut diagonally at their ends, so the vertical and horizontal
            // fades meet at the corners without painting them twice.
            tb.addQuadrilateral(x, y, x + w, y, x + w - d, y + d, x + d, y + d);
            tb.addQuadrilateral(x, y + h, x + w, y + h, x + w - d, y + h - d, x + d, y + h - d);
            g.setGradientFill(vertical);
            g.fillPath(tb);
            juce::ColourGradient horizontal(edge, x, y, edge, x + w, y, false);
            horizontal.addColour(d / w, clear);
            horizontal.addColour(1.0f - d / w, clear);
            juce::Path lr;
            lr.addQuadrilateral(x, y, x, y + h, x + d, y + h - d, x + d, y + d);
            lr.addQuadrilateral(x + w, y, x + w, y + h, x + w - d, y + h - d, x + w - d, y + d);
            g.setGradientFill(horizontal);
            g.fillPath(lr);
        }
        else
        {
            juce::Colour shadow(juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0x4C));
            if (mInnerShadowType == kBacklight)
                shadow = juce::Colour(juce::uint8(float(bg.getRed()) * 0.8f), juce::uint8(float(bg.getGreen()) * 0.8f),
                                      juce::uint8(float(bg.getBlue()) * 0.8f), juce::uint8(0x4C));
            DrawInnerGlow(g, path, shadow, depth, t);
        }
    }

    if (mBorderUsesGradient)
    {
        juce::ColourGradient gradient;
        // Hover is passed as false, so invertHover has no effect on a border gradient.
        BuildGradient(colour, mBorderGradient, false, gradient);
        g.setGradientFill(gradient);
    }
    else
    {
        g.setColour(colour);
    }
    // A negative length leaves the line solid. Otherwise the stored fraction becomes pixels, and
    // dashes and gaps get the same length.
    if (mDashLength >= 0.0f)
    {
        const float W = float(mBounds.getWidth());
        const float dash = W > 0.0f && mRelW > 0.0f ? mDashLength * W * mRelW : mDashLength;
        if (dash >= 0.0f)
        {
            const float pattern[2] = {dash, dash};
            juce::Path dashed;
            juce::PathStrokeType(t).createDashedStroke(dashed, path, pattern, 2);
            path = dashed;
        }
    }
    g.strokePath(path, juce::PathStrokeType(t));
}

void ADrawable::DrawBorder(juce::Graphics& g)
{
    if (mBorder)
        DrawOutline(g, mBorderColour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void ADrawable::DrawInnerGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                              float offset)
{
    juce::Graphics::ScopedSaveState state(g);
    // Strokes are centred on the path; the clip removes their outer half so that the glow appears
    // on the inside. The saved state lifts the clip again, also on the early return.
    g.reduceClipRegion(path);
    const int n = int(radius);
    if (n < 0 || radius <= 0.0f)
        return;
    const float k = 2.0f / radius;
    float previous = 0.0f;
    // Goes from the widest stroke to the narrowest, so the layers pile up towards the edge. The
    // last one is as wide as offset, which DrawOutline sets to the border thickness.
    for (int i = n; i >= 0; --i)
    {
        const float e = std::exp(-(float(i) * k) * (float(i) * k));
        // Each layer adds just what is missing to reach the bell curve value e over the layers
        // below. With radius 4, step 3 reaches 0.105 and step 2 needs 0.368, so its share is 0.263
        // / 0.895 = 0.29. The test avoids dividing by zero once coverage is complete.
        const float share = previous < 1.0f ? (e - previous) / (1.0f - previous) : 0.0f;
        const float alpha = std::min(255.0f, std::round(float(colour.getAlpha()) * share));
        g.setColour(colour.withAlpha(juce::uint8(std::max(alpha, 0.0f))));
        g.strokePath(path,
                     juce::PathStrokeType(float(i) + offset, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        previous = e;
    }
}

// ---- gradient attributes

void ADrawable::ReadGradient(SGradient& gradient, const xml_tools::Node* node, const xml_tools::Node* style,
                             const SStyleContext& context, const std::string& title, const std::string& prefix)
{
    using namespace StyleAttributes;
    // A missing colour attribute leaves the gradient's colour as it was, whereas the three flags
    // below become false when their attributes are absent.
    if (const auto* colour = GetAttribute(prefix + "gradient-color", node, style))
        gradient.colour = AColour::GetColourFromAttribute(colour, context);
    gradient.size = GetAttributeFloat(prefix + "gradient-size", node, style, context, 1.0f, 3.4028235e38f);
    const auto flag = [&](const char* name) {
        const auto* attribute = GetAttribute(prefix + name, node, style);
        return attribute && xml_tools::GetBoolAttributeWithConstants(attribute, node->name(), context.NumericConstants());
    };
    gradient.invertHover = flag("grad-invert-hover");
    gradient.radial = flag("radial-gradient");
    gradient.mirror = flag("mirror-gradient");

    const auto* direction = GetAttribute(prefix + "gradient-direction", node, style);
    const std::string text = direction ? std::string(AttributeText(direction)) : std::string("down");
    // The words are compared with exact case and set the line from base colour to gradient colour,
    // as BuildGradient uses it: "down" ends at (0, 1), so the gradient colour is at the bottom. No
    // attribute means "down".
    if (text == "down")
        std::tie(gradient.x0, gradient.y0, gradient.x1, gradient.y1) = std::tuple(0.0f, 0.0f, 0.0f, 1.0f);
    else if (text == "up")
        std::tie(gradient.x0, gradient.y0, gradient.x1, gradient.y1) = std::tuple(0.0f, 1.0f, 0.0f, 0.0f);
    else if (text == "left")
        std::tie(gradient.x0, gradient.y0, gradient.x1, gradient.y1) = std::tuple(1.0f, 0.0f, 0.0f, 0.0f);
    else if (text == "right")
        std::tie(gradient.x0, gradient.y0, gradient.x1, gradient.y1) = std::tuple(0.0f, 0.0f, 1.0f, 0.0f);
    else
    {
        std::vector<std::string> parts;
        SplitString(text, parts, ",", true);
        // Any other text must be four comma-separated expressions, such as "0,0,1,1" for a
        // diagonal. A misspelt direction word also ends here and throws.
        if (parts.size() != 4)
            throw CException(
                "[ADrawable] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component " + title,
                kDrawableSource, __LINE__);
        // The coordinates are evaluated against an empty table of constants.
        const ExpressionEvaluator::Constants none;
        gradient.x0 = float(ExpressionEvaluator::evaluate(parts[0], none));
        gradient.y0 = float(ExpressionEvaluator::evaluate(parts[1], none));
        gradient.x1 = float(ExpressionEvaluator::evaluate(parts[2], none));
        gradient.y1 = float(ExpressionEvaluator::evaluate(parts[3], none));
    }
}

// ---- side and justification texts

int GetSidesFromAttribute(const std::string& text, const std::string& name)
{
    std::size_t consumed = 0;
    // Numbers are tried before letters. Only 1 selects sides, and it selects all four; another
    // number is not read as a bit mask, so "2" gives no side and not the bottom one.
    const long value = ParseDrawableFlagNumber(text, consumed);
    if (value == 1)
        return ADrawable::kAllSides;
    if (value != 0)
        return ADrawable::kNoSide;
    if (consumed > 0)
        return ADrawable::kNoSide;
    // Text without a leading number must be one or two letters, so an empty string throws.
    if (text.size() != 1 && text.size() != 2)
        throw CException("Bad corner flag for drawable " + name + ": " + QuotedFlagText(text) + ".", "GetSidesFromAttribute",
                         __LINE__);
    int sides = 0;
    // Letters may be in either case and are combined: "TL" gives 1 | 4 = 5. Repeating a letter
    // changes nothing.
    for (char letter : text)
    {
        switch (std::tolower(static_cast<unsigned char>(letter)))
        {
        case 't': sides |= ADrawable::kTop; break;
        case 'b': sides |= ADrawable::kBottom; break;
        case 'l': sides |= ADrawable::kLeft; break;
        case 'r': sides |= ADrawable::kRight; break;
        case 'a': sides |= ADrawable::kAllSides; break;
        default:
            throw CException("Unknown Corner flag '" + std::string(1, letter) + "' for drawable " + name + ": " +
                                 QuotedFlagText(text) + ".",
                             "GetSidesFromAttribute", __LINE__);
        }
    }
    return sides;
}

int GetJustificationFromAttribute(const std::string& text, const std::string& title)
{
    std::size_t consumed = 0;
    const long value = ParseDrawableFlagNumber(text, consumed);
    // A non-zero number is passed on as raw juce::Justification flags without checking the bits,
    // and an explicit 0 stays 0 without gaining the centring flags added below.
    if (value != 0)
        return int(value);
    if (consumed > 0)
        return 0;
    // This helper throws in every call, so the code after a failed check does not run.
    const auto fail = [&](const std::string& head) {
        throw CException(head + title + ": " + QuotedFlagText(text) + ".", "GetJustificationFromAttribute", __LINE__);
    };
    if (text.size() != 1 && text.size() != 2)
        fail("Bad justification type for drawable ");
    int flags = 0;
    int horizontal = 0, vertical = 0;
    for (char letter : text)
    {
        switch (std::tolower(static_cast<unsigned char>(letter)))
        {
        case 'l': flags |= juce::Justification::left; ++horizontal; break;
        case 'r': flags |= juce::Justification::right; ++horizontal; break;
        case 'j': flags |= juce::Justification::horizontallyJustified; ++horizontal; break;
        case 't': flags |= juce::Justification::top; ++vertical; break;
        case 'b': flags |= juce::Justification::bottom; ++vertical; break;
        // Centre sets no flag and is not counted; the axes left without a letter are centred at
        // the end, so "c" alone centres both ways.
        case 'c': break;
        default: fail("Unknown justification flag '" + std::string(1, letter) + "' for drawable ");
        }
    }
    // Two letters on one axis are refused, even the same one twice, as in "ll".
    if (horizontal > 1)
        fail("2 horizontal flags in justification type for drawable ");
    if (vertical > 1)
        fail("2 vertical flags in justification type for drawable ");
    // An axis without a letter is centred: "l" becomes left and vertically centred, and "tc"
    // becomes top and horizontally centred.
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

}  // namespace Quarvin::JuceQuarvinLib
