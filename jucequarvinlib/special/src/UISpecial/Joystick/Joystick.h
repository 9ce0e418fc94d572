#pragma once
// Two parameters on one stick: the picture is a frame of a square grid of
// images picked from both values; a drag moves both from where the press
// started, a double click centres them.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMapping.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds);
    ~Joystick() override;

    // Throws CException for a missing frame count, a half-given mapping, a
    // bad "rotate" and an image that cannot be found.
    static Joystick* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void GetDisplayedParamInfo(std::vector<DeclarativeUI::STooltipEntry>& entries) override;
    // The value text of a bound parameter's axis.
    std::string GetParamValueText(uint32_t paramId) override;
    // The axis's display value (0 X, 1 Y) with its mapping's precision.
    std::string GetValueTextForAxis(int axis);
    float GetDisplayValue(int axis);

    void PaintSmartComponent(juce::Graphics& g) override;
    void AdjustSizeToImage(const std::string& key) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    int GetFrameCount() const { return mFrameCount; }
    void SetFrameCount(int count);
    int GetCurrentFrame() const { return mCurrentFrame; }
    bool IsRotated() const { return mRotate; }
    void SetRotated(bool on);
    MappingTools::PotardMappingVariant& GetMapping(int axis) { return axis == 0 ? mMappingX : mMappingY; }

private:
    uint32_t AxisId(int axis) const { return GetParamIdFromIdx(axis); }
    float AxisValue(int axis);
    bool InLearnState();

    int mFrameCount = 0;
    float mLastX = 0.5f;
    float mLastY = 0.5f;
    int mCurrentFrame = 1;
    bool mRotate = false;
    bool mEditOpen = false;
    MappingTools::PotardMappingVariant mMappingX;
    MappingTools::PotardMappingVariant mMappingY;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
