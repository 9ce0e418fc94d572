#pragma once
// A curve the engine keeps as a data block of floats (-1 bottom .. 1 top),
// drawn as a line; optionally quantised in steps, with a moving tracking
// position that leaves a fading trail, and with the trails of positions the
// engine reports in a second data block.

#include "UICurves/CurveViews/CurveMath.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kRemanenceRows = 32;

    // titles: the role of each id ("Curve", "Remanence", "Quantization",
    // "Tracking", "Active"); other titles are logged and ignored.
    CurveSmallView(const std::string& name, const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                   juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveSmallView() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException without a curve parameter.
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // The curve's values as the parameter holds them (sanitised); empty when
    // the block is missing or not N floats (logged).
    bool ReadCurve(std::vector<float>& values);
    bool IsCurveParamDataValid() { std::vector<float> values; return ReadCurve(values); }
    void UpdateRemanence();

    int GetValueCount() const { return mValueCount; }
    int GetRemanenceColumns() const { return mRemanenceColumns; }
    int GetQuantizeSteps() const { return mQuantizeSteps; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<juce::Path>& GetRemanenceTrails() const { return mRemanenceTrails; }
    const juce::Path& GetRemanenceDots() const { return mRemanenceDots; }
    const CurveMath::TrackingState& GetTracking() const { return mTracking; }
    const std::vector<CurveMath::GradientStop>& GetTrackingStops() const { return mTrackingStops; }
    bool IsTrackingActive() const { return mTrackingActive; }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    juce::Colour GetLightColour() const { return mLightColour; }
    uint32_t GetCurveParamId() const { return mCurveParamId; }

protected:
    // Value at curve index i after quantisation.
    float Quantised(const std::vector<float>& values, int i) const;
    void ReadQuantization();
    float XOf(int index) const;

    uint32_t mCurveParamId = kNoParam;
    uint32_t mRemanenceParamId = kNoParam;
    uint32_t mQuantizationParamId = kNoParam;
    uint32_t mTrackingParamId = kNoParam;
    uint32_t mActiveParamId = kNoParam;
    int mValueCount = 0;
    float mHalfRange = 0.0f;
    int mRemanenceColumns = 0;
    int mQuantizeSteps = 0;
    juce::Path mCurvePath;
    std::vector<juce::Path> mRemanenceTrails;
    juce::Path mRemanenceDots;
    CurveMath::TrackingState mTracking;
    std::vector<CurveMath::GradientStop> mTrackingStops{{0.0f, 255}, {1.0f, 255}};
    int mReferenceHeight = 0;
    juce::Colour mCurveColour;
    juce::Colour mLightColour;
    bool mTrackingActive = true;
};

}  // namespace Quarvin::JuceQuarvinLib
