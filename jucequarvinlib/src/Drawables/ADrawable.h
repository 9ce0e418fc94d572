#pragma once

#include "DeclarativeUI/AttributesMap.h"
#include "Drawables/IDrawable.h"
#include "LookAndFeel/StyleContext.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{

// The painting state of a piece of interface: background (colour or
// gradient, rounded corners, tab shape, bevelled edge), outline (sides,
// dashes, inner shadow) and one text block. Lengths read from XML in pixels
// become fractions of the owner's size at the first positive SetSize, so the
// drawable follows its owner. Message thread only.
class ADrawable : public IDrawable, public DeclarativeUI::AttributesHolder
{
public:
    enum Sides : int
    {
        kNoSide = 0,
        kTop = 1,
        kBottom = 2,
        kLeft = 4,
        kRight = 8,
        kAllSides = 15,
    };
    enum EInnerShadowType : int
    {
        kDownPos = 0,
        kBacklight = 1,
        kLinearBacklight = 2,
    };
    enum ERotationStyle : int
    {
        kRotateAboutCentre = 0,
        kRotateAboutTopLeft = 1,
    };

    struct SGradient
    {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 1.0f;
        juce::Colour colour{0x00FFFFFFu};
        float size = 1.0f;
        bool invertHover = false;
        bool mirror = false;
        bool radial = false;
    };

    explicit ADrawable(const std::string& title);
    ~ADrawable() override;

    void SetSize(int width, int height) override;
    void Draw(juce::Graphics& g) override;
    // The properties that can be read and written by name ("drawable").
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& DrawableAttributesMap();
    void ApplySkin(const std::string& skin) override;
    virtual void SetText(std::string_view text) { mText = std::string(text); }
    virtual void SetTextColour(juce::Colour colour) { mTextColour = colour; }
    virtual const std::string& GetText() const { return mText; }
    virtual void SetFont(const juce::Font& font);
    virtual void DrawRoundedShape(juce::Graphics& g, juce::Colour light, juce::Colour dark, bool pressed, float x,
                                  float y, float w, float h, float cornerSize);

    // Geometry.
    void SetRelBounds(int x, int y, int w, int h);
    juce::Rectangle<float> GetRelBounds() const { return {mRelX, mRelY, mRelW, mRelH}; }
    juce::Rectangle<int> GetArea() const;
    int GetTextX() const;
    int GetTextY() const;
    int GetTextWidth() const;
    int GetTextHeight() const;
    juce::Rectangle<int> GetTextArea() const;
    bool IsNormalised() const { return mNormalised; }

    // Fonts.
    juce::Font GetCurrentFont() const;
    const juce::Font& GetStoredFont() const { return mFont; }
    void SetFontSize(float points);
    float GetFontSize() const;
    float GetRelativeFontSize() const { return mFontSize; }
    std::string GetFontName() const;
    // The font of that name at the point height the text has now.
    void SetFontFace(const std::string& name);
    bool IsBold() const;
    bool IsItalic() const;
    bool IsUnderlined() const { return GetCurrentFont().isUnderlined(); }
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetUnderline(bool underline);

    // Accessors of the attributes shown in pixels and stored relative.
    float GetRoundedCornersSize() const;
    void SetRoundedCornersSize(float pixels);
    float GetBorderDashLength() const;
    void SetBorderDashLength(float pixels);
    float GetBorderThickness() const;
    void SetBorderThickness(float pixels);
    float GetEffectiveBorderThickness() const;
    float GetInnerShadowDepth() const;
    int GetTextXPixels() const { return int(float(mBounds.getWidth()) * mTextX); }
    int GetTextYPixels() const { return int(float(mBounds.getHeight()) * mTextY); }
    int GetTextWPixels() const { return int(float(mBounds.getWidth()) * mTextW); }
    int GetTextHPixels() const { return int(float(mBounds.getHeight()) * mTextH); }
    void SetTextXPixels(float pixels) { mTextX = mBounds.getWidth() > 0 ? pixels / float(mBounds.getWidth()) : pixels; }
    void SetTextYPixels(float pixels) { mTextY = mBounds.getHeight() > 0 ? pixels / float(mBounds.getHeight()) : pixels; }
    void SetTextWPixels(float pixels) { mTextW = mBounds.getWidth() > 0 ? pixels / float(mBounds.getWidth()) : pixels; }
    void SetTextHPixels(float pixels) { mTextH = mBounds.getHeight() > 0 ? pixels / float(mBounds.getHeight()) : pixels; }
    void SetMultiline(bool on);
    bool IsMultiline() const { return mMultiline; }
    void SetFitted(bool on, int maxLines = -1);
    void SetTextRotation(float radians, ERotationStyle style);

    // Plain fields.
    float mBorderThickness = 0.0f;
    float mInnerShadowRatio = 0.0f;
    EInnerShadowType mInnerShadowType = kDownPos;
    float mCornerSize = 0.0f;
    bool mBorderResize = true;
    bool mBorderBottom = true;
    float mBorderOffset = 0.0f;
    int mRoundedCorners = kNoSide;
    juce::Colour mBackgroundColour{0x00FFFFFFu};
    SGradient mBackgroundGradient;
    SGradient mBorderGradient;
    bool mGradDown = false;
    juce::Colour mOutlineColour{0x00FFFFFFu};
    bool mVerticalOutline = false;
    juce::Colour mBorderColour{0x00FFFFFFu};
    bool mBorder = false;
    bool mBorderUsesGradient = false;
    float mDashLength = -1.0f;
    int mBorderSides = kAllSides;
    bool mTextDisplay = true;
    float mFontSize = -1.0f;
    bool mResizeFont = true;
    int mJustification = juce::Justification::centred;
    float mTextRotation = 0.0f;
    ERotationStyle mRotationStyle = kRotateAboutCentre;
    float mTextX = 0.0f, mTextY = 0.0f, mTextW = 0.0f, mTextH = 0.0f;
    bool mMultiline = false;
    bool mFitted = false;
    int mFittedMaxLines = 1000;
    float mFittedSqueeze = 0.0f;
    juce::Colour mTextColour;
    std::string mTextColourName;
    int mUppercase = 0;
    bool mGlow = false;

    // Painting of background and outline.
    void FillBackground(juce::Graphics& g, bool pressed, bool hovered, juce::Colour colour, bool useGradient);
    void BuildGradient(juce::Colour base, const SGradient& gradient, bool hovered, juce::ColourGradient& out) const;
    void DrawOutline(juce::Graphics& g, juce::Colour colour, float thickness, float x, float y, float w, float h);
    void DrawBorder(juce::Graphics& g);
    static void DrawInnerGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                              float offset);
    // Reads one gradient record (attributes with the prefix).
    static void ReadGradient(SGradient& gradient, const xml_tools::Node* node, const xml_tools::Node* style,
                             const SStyleContext& context, const std::string& title, const std::string& prefix);

    // Text.
    void DrawText(juce::Graphics& g, bool ellipsize);
    // The text with a soft halo of its colour around it ("text-glow").
    void DrawGlowingText(juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, juce::Colour colour) const;
    void LayoutMultilineText(juce::GlyphArrangement& glyphs, const juce::String& text, int x, int y, int w, int h,
                             bool ellipsize, float& verticalOffset) const;
    juce::Rectangle<float> GetTextBounds(const std::string& text, bool ellipsize) const;
    juce::Rectangle<float> GetOwnTextBounds(bool ellipsize) const { return GetTextBounds(mText, ellipsize); }

    // The rectangle FillBackground fills for a physical pixel scale.
    juce::Rectangle<float> SnappedArea(float scale) const;
    // The path DrawOutline strokes.
    juce::Path OutlinePath(float x, float y, float w, float h, float thickness) const;

    // ARGB hex text; the unset colour when it does not parse.
    static juce::Colour ColourFromHex(const std::string& text);

private:
    float CornerPixels() const;
    std::string Uppercased(const std::string& text) const;

    float mRelX = 0.0f, mRelY = 0.0f, mRelW = 1.0f, mRelH = 1.0f;
    juce::Font mFont;
    std::string mText;
    bool mNormalised = false;
};

// "t", "b", "l", "r", "a" (one or two letters), "1" (all) or "0".
int GetSidesFromAttribute(const std::string& text, const std::string& name);
// Justification flags from a number or one or two of "l r j t b c".
int GetJustificationFromAttribute(const std::string& text, const std::string& title);

}  // namespace Quarvin::JuceQuarvinLib
