#pragma once
// The curve editor bound to parameters: a point count and x/y pairs hold the
// curve; 128 indicator parameters light fading bars at the velocities played.
// Parameter list: 128 indicators, the count, then x and y of each point.

#include "UICurves/Velocity/DeprecatedBasicCurveEditor.h"
#include "UICurves/Velocity/VelocityProfiles.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public DeclarativeUI::IViewControlled,
                                      public juce::Timer
{
public:
    static constexpr std::size_t kIndicatorCount = 128;
    static constexpr int kIndicatorLife = 20;
    static constexpr int kIndicatorTickMs = 60;

    // ids: the whole list; throws CException when it is too short for the
    // indicators and the count, or leaves half a pair.
    DeprecatedVelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& ids);
    ~DeprecatedVelocityCurveEditor() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    void OnPointDragged(int index, juce::Point<int> topLeft) override;
    void OnPointPressed(int index, const juce::MouseEvent& event) override;
    void OnPointReleased(int index) override;

    void SendCurveToParameters();
    // Replaces the curve (x from the left, y from the bottom, clamped);
    // throws CException with more points than the parameters hold.
    void LoadPoints(const std::vector<VelocityProfiles::Point>& points);

    int GetIndicatorAge(std::size_t index) const { return mVelocityAge[index]; }
    float GetIndicatorValue(std::size_t index) const { return mVelocityValue[index]; }
    uint32_t GetPointCountParam() const { return mPointCountParam; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetCurveParams() const { return mCurveParams; }
    // Where the bar of an indicator value meets the curve: (x, top y).
    juce::Point<float> IndicatorBar(float value) const;

private:
    void BeginGesture();
    void EndGesture();

    std::vector<uint32_t> mVelocityParams;
    uint32_t mPointCountParam = kNoParam;
    std::vector<std::pair<uint32_t, uint32_t>> mCurveParams;
    std::array<int, kIndicatorCount> mVelocityAge{};
    std::array<float, kIndicatorCount> mVelocityValue{};
    // Parameters whose edit gesture is open: a drag is one undo step.
    std::vector<uint32_t> mGesture;
};

}  // namespace Quarvin::JuceQuarvinLib
