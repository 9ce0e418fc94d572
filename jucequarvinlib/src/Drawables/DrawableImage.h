#pragma once

#include "Drawables/ADrawable.h"
#include "Drawables/IDrawable.h"
#include "LookAndFeel/StyleContext.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// A drawable that shows a picture of the image manager inside its area,
// optionally covered by a foreground colour.
class DrawableImage : public ADrawable
{
public:
    explicit DrawableImage(const std::string& title);
    ~DrawableImage() override;

    // "" clears the picture; otherwise the name is located through the image
    // manager. False (path unchanged) when it is found nowhere.
    bool SetImage(const std::string& name, bool warnIfMissing);
    const std::string& GetImagePath() const { return mImagePath; }
    void Draw(juce::Graphics& g) override;

    juce::Colour mForegroundColour{0x00FFFFFFu};

private:
    std::string mImagePath;
};

// A straight line (optionally with an arrow head at its second point)
// placed as fractions of the owner's size.
class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(const std::string& title) : IDrawable(title) {}

    // Points in owner pixels; throws when the owner has no size.
    void SetRelPoints(int x1, int x2, int y1, int y2);
    float GetX1() const { return float(mBounds.getWidth()) * mRelX1; }
    float GetY1() const { return float(mBounds.getHeight()) * mRelY1; }
    float GetX2() const { return float(mBounds.getWidth()) * mRelX2; }
    float GetY2() const { return float(mBounds.getHeight()) * mRelY2; }
    void Draw(juce::Graphics& g) override;

    float mRelX1 = 0.0f;
    float mRelX2 = 0.0f;
    float mRelY1 = 0.0f;
    float mRelY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour{0x00FFFFFFu};
    bool mArrow = false;
    bool mStraight = false;
    float mRelArrowWidth = 0.0f;
    float mRelArrowLength = 0.0f;
};

// An independent copy of an image, a plain drawable or a line (null for no
// source); throws for any other kind.
std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* source);

void GetDrawableImageAttribute(const xml_tools::Node* node, DrawableImage& image, const SStyleContext& context);
void GetDrawableLineAttribute(const xml_tools::Node* node, DrawableLine& line, const SStyleContext& context);

}  // namespace Quarvin::JuceQuarvinLib
