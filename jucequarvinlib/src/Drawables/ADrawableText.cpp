// Text block of a drawable: layout, painting and measuring.
#include "Drawables/ADrawable.h"

#include "LookAndFeel/AColour.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// Glyphs of one line in one font share the same top, which lets DrawText count lines by counting
// distinct tops.
float GlyphLineTop(const juce::PositionedGlyph& glyph)
{
    return glyph.getTop();
}
}  // namespace

// Changes ASCII letters alone. Bytes from 0x80 up are parts of multi-byte UTF-8 characters and
// must pass through untouched, so "né" becomes "Né".
std::string ADrawable::Uppercased(const std::string& text) const
{
    if (mUppercase != 1)
        return text;
    std::string upper = text;
    for (char& c : upper)
    {
        // std::toupper is undefined for negative values other than EOF, and plain char may be
        // signed, hence the unsigned copy.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            c = char(std::toupper(byte));
    }
    return upper;
}

void ADrawable::Draw(juce::Graphics& g)
{
    // Painting order matters: the border goes over the background and the text over both.
    FillBackground(g, false, false, kUnsetColour, false);
    if (mBorder)
        DrawOutline(g, mBorderColour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
    DrawText(g, false);
}

// Lays the text out around y = 0 and reports in verticalOffset how far it must be moved down to
// sit in the box. Callers have to apply that offset when they draw or measure; the glyphs
// themselves are not moved.
void ADrawable::LayoutMultilineText(juce::GlyphArrangement& glyphs, const juce::String& text, int x, int y, int w,
                                    int h, bool ellipsize, float& verticalOffset) const
{
    const juce::Font font = GetCurrentFont();
    // The y argument is the baseline of the first line, so with 0 the first line's top is
    // negative. That is why the overflow limit below starts from the first glyph's top: a top of
    // -12 and h = 40 give a limit of 28.
    glyphs.addJustifiedText(font, text, float(x), 0.0f, float(w), juce::Justification(mJustification));

    const int count = glyphs.getNumGlyphs();
    if (ellipsize && count > 0)
    {
        const float limit = GlyphLineTop(glyphs.getGlyph(0)) + float(h);
        int overflow = -1;
        for (int i = 0; i < count; ++i)
        {
            const auto& glyph = glyphs.getGlyph(i);
            if (glyph.getBottom() > limit)
            {
                overflow = i;
                break;
            }
        }
        // 0 means that even the first line is too tall; the text then stays whole, as there is
        // nothing before it to end with dots.
        if (overflow > 0)
        {
            const int ellipsisWidth = int(std::ceil(font.getStringWidthFloat("...")));
            // The last kept glyph must end before this x so that the dots still fit: x = 10, w =
            // 100 and dots 9 wide give 101.
            const int rightLimit = x + w - ellipsisWidth;
            int keep = -1;  // glyphs [0, keep) stay
            const auto& before = glyphs.getGlyph(overflow - 1);
            if (before.getRight() < float(rightLimit))
            {
                keep = overflow;
            }
            else
            {
                // No room after the last visible glyph: walk back to a blank that ends early
                // enough and cut there, so no word is split. The blank itself is dropped, and the
                // walk may reach an earlier line.
                for (int i = overflow - 1; i >= 0; --i)
                {
                    const auto& glyph = glyphs.getGlyph(i);
                    if (glyph.isWhitespace() && glyph.getRight() < float(rightLimit))
                    {
                        keep = i;
                        break;
                    }
                }
            }
            // With fewer than two glyphs to keep, or no suitable blank, the arrangement is left
            // uncut.
            if (keep >= 2)
            {
                const auto& last = glyphs.getGlyph(keep - 1);
                // Both positions are read out before the arrangement changes, so the reference is
                // not used after the removal.
                const float baseline = last.getBaselineY();
                const float right = last.getRight();
                glyphs.removeRangeOfGlyphs(keep, -1);
                glyphs.addLineOfText(font, "...", right, baseline);
            }
        }
    }

    // Measured after the cut, so the alignment below works on the lines that remain.
    const auto box = glyphs.getBoundingBox(0, -1, true);
    verticalOffset = float(y) - box.getY();
    const juce::Justification justification(mJustification);
    if (justification.testFlags(juce::Justification::bottom))
        verticalOffset += float(int(float(h) - box.getHeight()));
    else if (justification.testFlags(juce::Justification::verticallyCentred))
        verticalOffset += float(int(float(h) - box.getHeight()) / 2);
}

// Measures with the multiline layout whatever mode the drawable draws in, and leaves the rotation
// out.
juce::Rectangle<float> ADrawable::GetTextBounds(const std::string& text, bool ellipsize) const
{
    juce::GlyphArrangement glyphs;
    float offset = 0.0f;
    const auto area = GetTextArea();
    LayoutMultilineText(glyphs, juce::String::fromUTF8(Uppercased(text).c_str()), area.getX(), area.getY(),
                        area.getWidth(), area.getHeight(), ellipsize, offset);
    return glyphs.getBoundingBox(0, -1, true).translated(0.0f, offset);
}

void ADrawable::DrawText(juce::Graphics& g, bool ellipsize)
{
    if (mText.empty() || !mTextDisplay)
        return;
    // Restores the transform, colour and font on each of the returns below.
    juce::Graphics::ScopedSaveState state(g);
    const juce::Font font = GetCurrentFont();
    g.setColour(mTextColour);
    g.setFont(font);
    const juce::String text = juce::String::fromUTF8(Uppercased(mText).c_str());
    const auto area = GetTextArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (mTextRotation != 0.0f)
    {
        // The pivot is the top left of the text area or its middle; the halves are integer
        // divisions, so x = 10 and w = 25 give 22.
        const float cx = mRotationStyle == kRotateAboutTopLeft ? float(x) : float(x + w / 2);
        const float cy = mRotationStyle == kRotateAboutTopLeft ? float(y) : float(y + h / 2);
        g.addTransform(juce::AffineTransform::rotation(mTextRotation, cx, cy));
    }

    if (mMultiline)
    {
        juce::GlyphArrangement glyphs;
        float offset = 0.0f;
        LayoutMultilineText(glyphs, text, x, y, w, h, ellipsize, offset);
        glyphs.draw(g, juce::AffineTransform::translation(0.0f, offset));
        return;
    }
    if (mFitted)
    {
        juce::Font fitted = font;
        juce::GlyphArrangement glyphs;
        // Shrinks the font by 0.1 per pass until the text takes at most mFittedMaxLines lines or
        // the height is down to 8. Going from 14 to 8 takes about sixty layouts; a font already at
        // 8 or less is laid out once.
        for (;;)
        {
            glyphs.clear();
                glyphs.addFittedText(fitted, text, float(x), float(y), float(w), float(h),
                                 juce::Justification(mJustification), mFittedMaxLines, mFittedSqueeze);
            std::set<int> tops;
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                tops.insert(int(GlyphLineTop(glyphs.getGlyph(i))));
            if (int(tops.size()) <= mFittedMaxLines || fitted.getHeight() <= 8.0f)
                break;
            fitted.setHeight(juce::jlimit(0.1f, 10000.0f, fitted.getHeight() - 0.1f));
        }
        glyphs.draw(g);
        return;
    }
    // The halo sets its own alpha in place of the colour's, so fully transparent text would still
    // show a glow; it takes the plain path instead.
    if (!mGlow || mTextColour.getAlpha() == 0)
    {
        g.drawText(text, area.toFloat(), juce::Justification(mJustification), ellipsize);
        return;
    }

    DrawGlowingText(g, font, text, area, juce::Justification(mJustification), mTextColour);
}

void ADrawable::DrawGlowingText(juce::Graphics& g, const juce::Font& font, const juce::String& text,
                                juce::Rectangle<int> area, juce::Justification justification, juce::Colour colour) const
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, text, float(x), float(y), float(w), float(h), justification, mFittedMaxLines,
                         mFittedSqueeze);
    juce::Path outline;
    glyphs.createPath(outline);
    // The halo strokes run from this width down to the outline: h = 40 gives n = 20, so 21
    // strokes, the widest 21 pixels wide and reaching 10.5 pixels to either side.
    const int n = int(float(h) * 0.5f);
    if (n >= 0 && h > 0)
    {
        const float k = 1.0f / float(h);
        float coverage = 0.0f;
        for (int i = n; i >= 0; --i)
        {
            // A bell curve over the distance: about 0.018 at i = h / 2 and 1 at i = 0.
            const float e = std::exp(-(4.0f * float(i) * k) * (4.0f * float(i) * k));
            // Strokes overlap, so each adds just what lifts the running coverage to e: coverage +
            // a * (1 - coverage) = e. The test avoids dividing by zero once coverage reaches 1.
            const float a = coverage < 1.0f ? (e - coverage) / (1.0f - coverage) : 0.0f;
            // a stays within 0 to 1, so a single stroke has an alpha of at most 18 out of 255 and
            // the halo remains faint.
            g.setColour(colour.withAlpha(juce::uint8(std::clamp(std::round(18.0f * a), 0.0f, 255.0f))));
            g.strokePath(outline, juce::PathStrokeType(float(i) + 1.0f, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
            coverage += a * (1.0f - coverage);
        }
    }
    // The letters are filled last, over the strokes that also run inside them.
    g.setColour(colour);
    g.fillPath(outline);
}

}  // namespace Quarvin::JuceQuarvinLib
