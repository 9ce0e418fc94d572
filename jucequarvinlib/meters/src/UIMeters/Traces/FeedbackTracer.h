#pragma once
// A data parameter's recent samples drawn as a line that scrolls to the left
// over graduation lines, kept compressed so a constant feedback repaints
// nothing.

#include "UIMeters/Traces/FeedbackHistory.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib::Meters
{

class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum class DataType
    {
        kFloat = 0,
        kByte = 1,
    };

    FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~FeedbackTracer() override;

    // Throws CException for an unknown "feedback-data-type".
    static FeedbackTracer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void OnParameterValueChanged(std::size_t position, uint32_t paramId) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // The slots.
    void SetFeedbackColour(const std::string& text);
    void SetBipolar(bool on);
    void ShowFeedback(int value);

    const FeedbackHistory& GetHistory() const { return mHistory; }
    uint32_t GetFeedbackColour() const { return mFeedbackColour; }
    bool IsBipolar() const { return mBipolar; }
    bool IsShown() const { return mShown; }
    float GetLineThickness() const { return mLineThickness; }
    // Hex text to a colour, 0x00FFFFFF when it holds no hexadecimal number.
    static uint32_t ParseHexColour(const std::string& text);

    uint32_t mCentreColour = DeclarativeUI::kColourNotSet;
    uint32_t mGraduationColour = DeclarativeUI::kColourNotSet;
    bool mPretty = true;
    bool mWithAlpha = false;
    bool mGraduationGradient = false;
    DataType mDataType = DataType::kFloat;

private:
    void PaintLines(juce::Graphics& g, float t, float innerWidth, float innerHeight);
    void PaintTrace(juce::Graphics& g, float t, float innerWidth, float innerHeight);

    uint32_t mFeedbackColour = 0xFFFF0000u;
    float mLineThickness = 1.0f;
    bool mThicknessRelative = false;
    FeedbackHistory mHistory;
    bool mBipolar = false;
    bool mShown = true;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
