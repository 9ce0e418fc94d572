#pragma once
// Image views: one frame of an image strip chosen by the value (with a
// hover strip, a marker strip and a value-to-frame table), and the digit
// view that shows a discrete item as sign and two digit glyphs.

#include "UISliders/ISlider.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::MappingTools
{
class TablePotardMapping;
}

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The 1-based frame of a value among count frames, bent by an optional table.
int32_t FrameIndexOf(float value, int32_t count, const MappingTools::TablePotardMapping* table);
// The marker frame of a value (1-based; the lowest int32 product clamps to frame 1).
int32_t MarkerFrameOf(float value, int32_t count);
// The breakpoints of an "image-mapping-table": at least two, within [0, 1],
// strictly increasing; throws naming the slider otherwise.
std::unique_ptr<MappingTools::TablePotardMapping> MakeImageMappingTable(const std::vector<float>& values,
                                                                       const std::string& sliderName);
// The three glyph frames (sign, middle, right) of an item text; -1 for none.
std::array<int32_t, 3> DigitGlyphs(const std::string& text);

class ImageSlider : public ISlider
{
public:
    static constexpr const char* kXmlName = "imageslider";

    ImageSlider(const std::string& name, const ISliderAttribute& record,
                DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~ImageSlider() override;

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetParamIdxToPaint(std::size_t index) override;
    void PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t paramId, float value) override;
    void RepaintValue(float oldValue, float newValue) override;
    void AdjustSizeToImage(const std::string& key) override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    int32_t GetFrameIndex();
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    void DrawImageWithOverlays(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                               juce::Colour tint);

    int32_t mImageNb = 1;
    int32_t mMarkerImageNb = 0;
    int32_t mMarkerX = 0;
    int32_t mMarkerY = 0;
    int32_t mMarkerW = 0;
    int32_t mMarkerH = 0;

protected:
    const juce::Image& Frame(const char* key, int32_t frame) const;
    juce::Rectangle<int> MarkerArea() const;

    int32_t mCurrentFrame = 0;
    bool mHasHoverImage = false;
    bool mHovered = false;
    std::unique_ptr<MappingTools::TablePotardMapping> mImageMappingTable;
};

class ImageTextSlider : public ImageSlider
{
public:
    static constexpr const char* kXmlName = "imagetextslider";

    using ImageSlider::ImageSlider;

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void enablementChanged() override;

    float mDigitHeightRatio = 1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
