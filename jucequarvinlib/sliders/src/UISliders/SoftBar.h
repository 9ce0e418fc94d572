#pragma once
// The bar view: a rounded bar filled from one end with the value (or from
// the middle when bipolar), with an optional thin feature bar beside it on
// which features draw spans, regions and markers.

#include "UISliders/ISlider.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The bar's rectangles for a size, computed without a component.
struct SBarLayout
{
    juce::Rectangle<float> mainBar;
    juce::Rectangle<float> featureBar;  // empty without a feature bar
};

struct SBarGeometry
{
    bool horizontal = false;
    float innerWidth = 1.0f;   // fractions of the component's size
    float innerHeight = 1.0f;
    float featureBarThickness = 0.0f;
    float featureBarMargin = 0.0f;
    bool featureBarFirst = false;
};

SBarLayout ComputeBarLayout(const SBarGeometry& geometry, float width, float height);
// The value span of the main bar; bipolar spans start at the component's middle.
// The value fill of a gradient bar: the colour at the value end fading to
// transparent white at the start, with nine stops sharpening the fade when
// the gradient size lies strictly between 0 and 1.
juce::ColourGradient BarValueGradient(juce::Colour colour, float gradientSize, bool horizontal,
                                      juce::Rectangle<float> mainBar, float value);
juce::Rectangle<float> BarValueSpan(juce::Rectangle<float> mainBar, bool horizontal, bool bipolar, float width,
                                    float height, float value);
// Pixel sizes given in XML become fractions of the loaded size (width for
// both feature-bar sizes); fractions stay.
float InnerFraction(float value, float length);

class SoftBar : public ISlider
{
public:
    static constexpr const char* kXmlName = "softbar";

    SoftBar(const std::string& name, const ISliderAttribute& record,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    juce::Rectangle<float> GetThumbBounds(int thumbSize, float value) const override;
    void RepaintValue(float oldValue, float newValue) override;
    bool IsHoverHighlighted() const override { return mHoverPart == 2; }
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool twoSided, float start,
                        float length) override;
    void PaintValueRegion(juce::Graphics& g, juce::Colour a, juce::Colour b, const bool flags[2], float from,
                          float to) override;
    void PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t paramId, float value) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    SBarLayout Layout() const;
    int32_t GetHoverPart() const { return mHoverPart; }

    int32_t mHoverPart = 0;
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    bool mBipolar = false;
    bool mBipolarEqualThickness = false;
    bool mFullPosition = true;
    juce::Colour mCenterColour{DeclarativeUI::kColourNotSet};
    bool mInnerCenter = false;
    juce::Colour mBorderHoverColour{DeclarativeUI::kColourNotSet};
    float mFeatureBarThickness = 0.0f;
    float mFeatureBarMargin = 0.0f;
    bool mFeatureBarFirst = false;
    float mRoundedCornersSize = 0.0f;
    int32_t mHoverBehavior = 0;

private:
    juce::Rectangle<float> Target() const;
    juce::Rectangle<float> MarkerRect(float value) const;
    juce::Rectangle<float> SpanRect(float start, float length, float thickness) const;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
