#pragma once
// One value per voice for one of several parameters at a time: a bipolar
// slider per voice, a selector of the parameter being edited, and optional
// voice lights. Each parameter's voice values travel as one data parameter
// holding a 32-bit float per voice.

#include "UISliders/UncontrolledSlider.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Widgets/Combobox.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Led;
}

namespace Quarvin::JuceQuarvinLib::Effects
{

class DispersionPanel;

class DispersionSlider : public Sliders::IUncontrolledSlider
{
public:
    DispersionSlider(const std::string& name, DispersionPanel* panel);
    float GetValue() override { return mValue; }
    void SetValue(float value) override;
    bool IsBipolar() const { return mBipolar; }

private:
    friend class DispersionPanel;
    DispersionPanel* mPanel;
};

class DispersionPanel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSelectionName = "Dispersion_ParameterSelection";

    static DispersionPanel* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    DispersionPanel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int voices);
    ~DispersionPanel() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // Every slider's value, in order, into the data parameter the selector shows.
    void SendValues();
    bool IsUpdating() const { return mUpdating; }
    DispersionSlider& Slider(std::size_t voice) { return *mSliders.at(voice); }
    std::size_t SliderCount() const { return mSliders.size(); }
    std::size_t LightCount() const { return mLights.size(); }
    Combobox& Selector() { return mSelector; }

private:
    uint32_t SelectedDataId() const;
    void LoadSelectedBlock();
    // The entry's title when every entry has one, else its parameter's name.
    std::string BindingName(std::size_t index);
    // Throws unless a discrete parameter of the selection's name is bound.
    uint32_t SelectionId(const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    std::vector<uint32_t> mBoundIds;
    std::vector<std::string> mNames;
    std::vector<uint32_t> mIds;
    std::vector<std::unique_ptr<DispersionSlider>> mSliders;
    Combobox mSelector;
    std::vector<std::unique_ptr<Led>> mLights;
    bool mUpdating = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
