#pragma once
// A knob drawn from two pictures: the normal one scaled down and centred, and
// a larger hover picture over the whole widget while the mouse is on it. Only
// a disc reacts to the mouse; everything else is the classic slider's.

#include "Widgets/Slider.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{

class HoverableSlider : public Slider
{
public:
    static constexpr const char* kImageKey = "image";
    static constexpr const char* kHoverImageKey = "hover-image";

    HoverableSlider(const std::string& name, const SSliderAttribute& record,
                    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // "hit-radius": leading blanks and a sign allowed, trailing text ignored;
    // anything not above 0 (or not a number) keeps 1.
    static float ParseHitRadius(const std::string& text);
    // Where the picture of that width goes in a width × height widget: the
    // whole widget when hovered, else scaled by its width relative to the
    // hover picture's and centred.
    static juce::Rectangle<int> Destination(bool hovered, int imageWidth, int hoverWidth, int width, int height);
    // Inside the disc whose squared radius is (width/2)² × hitRadius.
    static bool InDisc(int x, int y, int width, int height, float hitRadius);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    // The picture under a key: a plain image, or the first frame of a strip.
    juce::Image GetPicture(const std::string& key) const;
    const std::string& GetCurrentImageName() const { return mCurrentImage; }
    float GetHitRadius() const { return mHitRadius; }

    // The picture averaged over the source pixels each of width × height
    // covers: drawn far smaller, sampling alone breaks its thin rings into dots.
    static juce::Image AreaAveraged(const juce::Image& source, int width, int height);

private:
    // The picture at the pixel size it is drawn at.
    juce::Image Fitted(const juce::Image& image, juce::Rectangle<int> dest, float pixelScale);

    std::string mCurrentImage = kImageKey;
    juce::Image mFittedSource;
    juce::Image mFitted;
    float mHitRadius = 1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
