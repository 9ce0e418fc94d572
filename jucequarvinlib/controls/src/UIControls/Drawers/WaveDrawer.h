#pragma once
// A row of picture sliders, one per parameter, on which an organ wave is
// drawn by sweeping the mouse. Each slider moves down with a falling value
// and slightly right, which gives the row its perspective.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "UIControls/Drawers/WaveDrawerModel.h"

#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MareltoWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    MareltoWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, int sliderCount, const std::string& imageFolder);
    ~MareltoWaveDrawer() override;

    // Throws CException for a missing "image" or "nb-sliders".
    static MareltoWaveDrawer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // The mouse handlers with their modifiers given.
    void Press(juce::Point<float> at, bool command);
    void Drag(juce::Point<float> at, bool command);
    void Release();
    void Reset(juce::Point<float> at, bool shift);

    bool IsInactive() const { return mInactive; }
    bool IsBuilt() const { return mBuilt; }
    int GetLockedSlider() const { return mLockedSlider; }
    DeclarativeUI::SmartComponent* GetSlider(int index) const;

private:
    int ChooseSlider(juce::Point<float> at, bool command, bool press);
    float ValueAt(float my) const;
    void Position(uint32_t key);
    std::vector<int> BaseXs() const;

    std::vector<uint32_t> mSliderKeys;
    int mSliderCount = 0;
    bool mBuilt = false;
    bool mInactive = false;
    int mReferenceWidth = 0;
    std::string mImageFolder;
    std::map<uint32_t, DeclarativeUI::SmartComponent*> mSliders;
    std::map<uint32_t, int> mSliderX;
    int mLockedSlider = -1;
};

}  // namespace Quarvin::JuceQuarvinLib
