#pragma once
// The curve editor bound to parameters: a point count and x/y pairs hold the
// velocity curve, quantised to 1/127; 128 indicator parameters light fading
// bars at the velocities played. Parameter list: 128 indicators, the count,
// then x and y of each point.

#include "UICurves/Velocity/BasicCurveEditor.h"

#include "DeclarativeUI/IViewControlled.h"

#include <array>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr std::size_t kIndicatorCount = 128;
    static constexpr int kIndicatorLife = 20;
    static constexpr int kIndicatorTickMs = 60;
    static constexpr int kSteps = 127;

    // ids: the whole list; throws CException when it is too short for the
    // indicators and the count, or leaves half a pair.
    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids);
    ~VelocityCurveEditor() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointReleased(DraggablePoint* point, int index, juce::Point<int> position,
                         const juce::MouseEvent& event) override;

    void SendCurveToParameters();

    int GetIndicatorAge(std::size_t index) const { return mVelocityAge[index]; }
    float GetIndicatorValue(std::size_t index) const { return mVelocityValue[index]; }
    // Where the bar of an indicator value meets the curve: (x, top y).
    juce::Point<float> IndicatorBar(float value) const;

private:
    void BeginGesture();
    void EndGesture();
    // The discrete index of the count parameter, clamped to the pairs.
    int PointCountFromModel();

    std::vector<uint32_t> mVelocityParams;
    uint32_t mPointCountParam = kNoParam;
    std::vector<std::pair<uint32_t, uint32_t>> mCurveParams;
    std::array<int, kIndicatorCount> mVelocityAge{};
    std::array<float, kIndicatorCount> mVelocityValue{};
    // Parameters whose edit gesture is open: a drag is one undo step.
    std::vector<uint32_t> mGesture;
};

}  // namespace Quarvin::JuceQuarvinLib
