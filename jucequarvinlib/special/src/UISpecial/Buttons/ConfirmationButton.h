#pragma once
// A parameter button that asks first: a press opens the interface's message
// popup ("Warning", the button's information text, Ok and Cancel); Ok plays
// the press and release the user made, Cancel leaves the button alone.

#include "Widgets/ButtonControlled.h"

#include <optional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
}

namespace Quarvin::JuceQuarvinLib::Special
{

class ConfirmationButton : public ButtonControlled
{
public:
    static constexpr const char* kPopupName = "MessagePopup";

    ConfirmationButton(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId);
    ~ConfirmationButton() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException when the interface has no message popup.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void mouseDown(const juce::MouseEvent& event) override;

    const std::string& GetInfoText() const { return mInfoText; }
    bool HasStoredPress() const { return mStoredPress.has_value(); }

private:
    bool Confirm();

    MessagePopup* mPopup = nullptr;
    std::string mInfoText;
    std::optional<juce::MouseEvent> mStoredPress;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
