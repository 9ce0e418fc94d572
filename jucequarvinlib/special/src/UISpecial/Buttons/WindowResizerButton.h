#pragma once
// A toggle button that enlarges the whole editor while it is on (an extra
// panel at the editor's edge) and shrinks it back when switched off.

#include "UISpecial/Buttons/WindowResizer.h"

#include "Widgets/Button.h"

namespace Quarvin::JuceQuarvinLib::Special
{

class WindowResizerButton : public Button, public DeclarativeUI::ISmartComponentListener, public IWindowResizer
{
public:
    WindowResizerButton(const std::string& name, bool toggleMode, ResizerAttributes amounts);
    ~WindowResizerButton() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
};

}  // namespace Quarvin::JuceQuarvinLib::Special
