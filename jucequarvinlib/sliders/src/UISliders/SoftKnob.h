#pragma once
// The knob view: a ring whose coloured arc shows the value over an angular
// range, an optional centre disc with its own value line, and two pointer
// zones (centre: the slider's own parameter; ring: what a feature claims).

#include "UISliders/ISlider.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Sizes of a knob as factors of its base radius, hover taken into account.
struct SKnobFactors
{
    float radius = 1.0f;
    float ring = 0.4f;
    float centre = 0.0f;
};

// The centre size and ring thickness that complete each other when one is
// not given: the two fill 0.94 of the radius.
void CompleteKnobSizes(float& centreSize, float& ringThickness);
// The angle of a value, from twelve o'clock, clockwise.
inline float KnobAngle(float value, float halfRange)
{
    return (2.0f * value - 1.0f) * halfRange;
}
// The pointer zone of a point: 0 centre, 1 ring (within the range plus 0.1
// rad), and the centre zone again in the gap below the knob.
int32_t KnobZoneAt(float dx, float dy, float baseRadius, const SKnobFactors& factors, float halfRange);

class SoftKnob : public ISlider
{
public:
    static constexpr const char* kXmlName = "softknob";
    enum Zone : int32_t
    {
        kCentreZone = 0,
        kRingZone = 1,
        kWholeKnob = 2,
    };

    SoftKnob(const std::string& name, const ISliderAttribute& record,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    juce::Rectangle<float> GetThumbBounds(int thumbSize, float value) const override;
    void RepaintValue(float oldValue, float newValue) override;
    void RepaintValueRanges(const float* rangeA, const float* rangeB) override;
    // What the arc of a range (low and high value) covers on the ring, in
    // whole pixels; empty for a range that is no number.
    juce::Rectangle<int> GetArcRepaintBounds(const float* range) const;
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool twoSided, float start,
                        float length) override;
    void PaintValueRegion(juce::Graphics& g, juce::Colour a, juce::Colour b, const bool flags[2], float from,
                          float to) override;
    void PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t paramId, float value) override;
    void PaintZone(juce::Graphics& g, const SZone& zone, juce::Colour a, juce::Colour b, uint32_t paramId) override;
    bool HandleFeatureMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId) override;
    bool IsValueIndicatorShown() const override;
    bool IsHoverHighlighted() const override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    virtual void PaintBackgroundImage(juce::Graphics& g);
    virtual void PaintCenter(juce::Graphics& g, bool centreHover, bool enabled);

    // The arc of an annulus between two values (the knob's one drawing primitive).
    void PaintArc(juce::Graphics& g, juce::Colour colour, bool fill, bool clamp, float start, float length,
                  float radiusFactor, float thickness, float strokeWidth, float glow);

    // The composed slider's knob rule: the centre zone edits the main parameter.
    bool FeaturesInterceptCenter() const { return mFeaturesInterceptCenter; }
    bool RedirectCenter(uint32_t& paramId);

    SKnobFactors CurrentFactors() const;
    float BaseRadius() const;
    juce::Point<float> Centre() const;
    int32_t GetPointerZone() const { return mPointerZone; }
    void SetCenterColours(juce::Colour centre, juce::Colour hover, juce::Colour value);

    float mAngle = 2.6703539f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    bool mBipolar = false;
    bool mHoverColourOnRing = true;
    bool mCenterVisible = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    float mShadowOffsetXFactor = 4.0f;
    float mShadowOffsetYFactor = 4.0f;
    bool mCenterGradient = false;
    float mCenterGradientStretchFactor = 1.0f;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    float mCenterOutline = 0.0f;
    float mCenterOutlineContrast = 0.1f;
    bool mCenterOutlineGradient = true;
    juce::Colour mCenterOutlineColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterOutlineHoverColour{DeclarativeUI::kColourNotSet};
    bool mFeaturesInterceptCenter = false;
    int32_t mPointerZone = kWholeKnob;
    float mCenterSize = 0.0f;
    float mHoverCenterSize = 0.0f;
    juce::Colour mCenterColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterGradientColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterHoverColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterValueColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterValueMinColour{DeclarativeUI::kColourNotSet};
    juce::Colour mCenterValueMaxColour{DeclarativeUI::kColourNotSet};
    juce::Colour mMaxAngleColour{DeclarativeUI::kColourNotSet};
    juce::Colour mShadowColour{0x90000000u};
    juce::Colour mShadowHoverColour{0x90000000u};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mRoundedCenterValue = false;
    juce::Colour mBorderHoverColour{DeclarativeUI::kColourNotSet};

protected:
    bool IsActive() const { return IsHovered() || mIsDragging; }
    juce::Colour Disabled(juce::Colour colour) const;
    void PaintCenterValue(juce::Graphics& g, juce::Colour tint);
    juce::Path MarkerArc(float value) const;
    float GlowScale() const;

private:
    // The range's colours, drawn again at each paint of a zone.
    juce::Image mZoneImage;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
