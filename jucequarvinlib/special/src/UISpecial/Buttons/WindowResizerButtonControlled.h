#pragma once
// The window-resizer button bound to a parameter: the enlarged editor follows
// the parameter, so a preset or a restored state opens or closes the panel.

#include "UISpecial/Buttons/WindowResizer.h"

#include "Widgets/ButtonControlled.h"

namespace Quarvin::JuceQuarvinLib::Special
{

class WindowResizerButtonControlled : public ButtonControlled,
                                      public DeclarativeUI::ISmartComponentListener,
                                      public IWindowResizer
{
public:
    WindowResizerButtonControlled(const std::string& name, bool toggleMode,
                                  DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                                  ResizerAttributes amounts);
    ~WindowResizerButtonControlled() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    bool mInterfaceLoaded = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
