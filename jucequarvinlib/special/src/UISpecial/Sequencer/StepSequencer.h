#pragma once
// A row of step sliders drawn across with the mouse (free hand, straight
// line or erase) that shows the sequence the engine reports: the playing
// step with a trail, the active length, accents and links.
//
// Bound parameters by position: 0 length, 1 playing step, then one link per
// step (when links are on), then one accent per step (when accents are on).

#include "UISpecial/Sequencer/StepSequencerModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

struct SStepSequencerAttribute
{
    int maxStep = 0;
    int minStep = 1;
    juce::Colour accentColour{0u};
    juce::Colour currentColour{0u};
    juce::Colour axisColour{0u};
    bool link = true;
    bool accent = true;
    bool glowOnAxis = false;
    bool drawGradient = true;
    float gradientAlpha = 0.3f;
    bool uniformStepsColour = false;
};

class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    // Throws CException for fewer than two steps or a short parameter list.
    StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~StepSequencer() override;

    static StepSequencer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Slots.
    void SelectCurrentTool(int tool);
    void EraseAll();
    void Randomize();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* child, const juce::MouseEvent& event) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void PaintOverlay(juce::Graphics& g) override;

    StepTool GetMode() const { return mMode; }
    StepTool GetSelectedTool() const { return mSelectedTool; }
    int GetPlayingStep() const { return mPlayingStep; }
    int GetActiveSteps() const { return mActiveSteps; }
    int GetStepCount() const { return mAttributes.maxStep; }
    // The step under x, in the sequencer's coordinates.
    int StepAt(int x) const;
    void SetStepValue(int step, float value);

private:
    uint32_t IdAt(int position) const { return GetParamIdFromIdx(position); }
    int LinkPosition() const { return 2; }
    int AccentPosition() const { return mAttributes.maxStep + (mAttributes.link ? 2 : 1); }
    float ValueAt(int position);
    DeclarativeUI::SmartComponent* Step(int step) const;
    void ReadModel();
    void UpdateStepLooks();
    void ApplyTool(int x, int y);
    void SetStepDragHandling(bool own);
    void CloseEdits(DeclarativeUI::SmartComponent* except);
    void Refresh();

    SStepSequencerAttribute mAttributes;
    StepTool mMode = StepTool::kDraw;
    StepTool mSelectedTool = StepTool::kDraw;
    int mDragStartStep = 0;
    float mDragStartValue = 0.0f;
    int mDragStep = 0;
    float mDragValue = 0.0f;
    int mPlayingStep = 0;
    int mActiveSteps = 0;
    std::vector<float> mLinks;
    std::vector<float> mAccents;
    std::vector<int> mBaseWidths;
    juce::Colour mStepBackground;
    juce::Colour mStepColour;
    juce::Colour mCoverColour;
    std::vector<DeclarativeUI::SmartComponent*> mEdited;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
