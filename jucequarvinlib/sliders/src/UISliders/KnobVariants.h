#pragma once
// Two knobs built on the vector knob: one whose centre, background and ring
// hover are images, and one whose value is a thumb sliding along the track.

#include "UISliders/SoftKnob.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

class SoftImageKnob : public SoftKnob
{
public:
    static constexpr const char* kXmlName = "softimageknob";

    using SoftKnob::SoftKnob;

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void UpdateAfterChildrenLoading() override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void PaintBackgroundImage(juce::Graphics& g) override;
    void PaintCenter(juce::Graphics& g, bool centreHover, bool enabled) override;

    // The centre image's rectangle at the current height.
    juce::Rectangle<int> CenterImageArea() const;

    juce::Colour mBgImageColour{DeclarativeUI::kColourNotSet};
    juce::Colour mSpanHoverImageColour{DeclarativeUI::kColourNotSet};
    int32_t mCenterImageX = 0;
    int32_t mCenterImageY = 0;
    int32_t mCenterImageW = 0;
    int32_t mCenterImageH = 0;
};

class SlidingKnob : public SoftKnob
{
public:
    static constexpr const char* kXmlName = "slidingknob";
    enum ThumbPosition : int32_t
    {
        kStandard = 0,
        kCentered = 1,
        kLeft = 2,
        kRight = 3,
    };

    // "standard", "centered", "left", "right"; throws naming the slider otherwise.
    static ThumbPosition ParseThumbPosition(const std::string& text, const std::string& sliderName);
    // Where the thumb of size d (in value units) starts for a value.
    static float ThumbStart(float value, float size, ThumbPosition position);

    using SoftKnob::SoftKnob;

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void PaintSmartComponent(juce::Graphics& g) override;

    float mThumbAngle = 0.15707964f;
    int32_t mThumbPosition = kStandard;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
