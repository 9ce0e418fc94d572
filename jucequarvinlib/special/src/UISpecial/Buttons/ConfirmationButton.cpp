/*
 * Puts a question between a press and its effect. mouseDown does not act but keeps the event and
 * opens a popup with the configured text; "Ok" leads to Confirm, which replays the kept event
 * through ButtonControlled. InitAfterAllGUILoaded has to find the popup first: without it a press
 * does nothing.
 */
#include "UISpecial/Buttons/ConfirmationButton.h"
#include "UISpecial/Support/Guarded.h"

#include "Widgets/MessagePopup.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

ConfirmationButton::ConfirmationButton(const std::string& name, bool toggleMode,
                                       IParameterControllerGenerator* generator, uint32_t paramId)
    : ButtonControlled(name, toggleMode, generator, paramId)
{
}

ConfirmationButton::~ConfirmationButton() = default;

SmartComponent* ConfirmationButton::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    SToggleAttributes record = GetToggleAttribute(node, shared);
    // The toggle and the parameter write happen on the press (the confirmed
    // one); the release does not repeat them.
    record.triggerOnMouseDown = true;
    // Held by a unique_ptr until set up, so an exception on the way frees it. The caller takes
    // ownership of the returned pointer.
    auto button = std::make_unique<ConfirmationButton>(name, record.toggle, shared.generator, parameters.paramId);
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    button->SetButtonControlledAttributes(node, shared);
    button->InitMidiAssignables(shared.midiAssignmentManager, button.get());
    if (const auto* info = Utils::GetAttribute("info-text", node, Utils::GetPredefinedStyle(node, shared)))
        button->mInfoText = Utils::AttributeText(info);
    return button.release();
}

void ConfirmationButton::InitAfterAllGUILoaded(SmartComponent* root)
{
    // The popup is looked up by name, so buttons under the same root share one. That is why
    // mouseDown sets the title, text and both buttons anew on each press.
    mPopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild(kPopupName, true)) : nullptr;
    if (mPopup == nullptr)
        throw CException(std::string("Mandatory component ") + kPopupName + " not found", "InitAfterAllGUILoaded",
                         __LINE__);
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& event)
{
    Guarded("ConfirmationButton", getName().toStdString(), "mouseDown", [&] {
        if (!isEnabled() || mPopup == nullptr)
            return;
        mStoredPress.reset();
        // A MouseEvent cannot be assigned to, so the new one is built in place. It also replaces a
        // press left behind by "Cancel".
        mStoredPress.emplace(event);
        mPopup->Reset();
        mPopup->SetTitle("Warning");
        static const std::string kMessageName = "MessagePopup Message";
        if (SmartComponent* message = mPopup->FindChild(kMessageName, true))
            message->SetMultiline(true);
        mPopup->SetMessage(mInfoText);
        // The popup keeps this callback and may outlive the button, hence the safe pointer.
        juce::Component::SafePointer<ConfirmationButton> self(this);
        mPopup->SetButton(
            0, "Ok", [self] { return self != nullptr ? self->Confirm() : true; }, true, true);
        mPopup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
        mPopup->OpenComponent({});
    });
}

bool ConfirmationButton::Confirm()
{
    if (!mStoredPress)
        return true;
    const juce::MouseEvent press = *mStoredPress;
    // Named by class because this class's own mouseDown would open the popup again. Press and
    // release follow each other, so the button is not left held down.
    ButtonControlled::mouseDown(press);
    ButtonControlled::mouseUp(press);
    // Cleared so that a second "Ok" has nothing to replay.
    mStoredPress.reset();
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
