/*
 * Lets a parameter, as well as a press, enlarge or shrink the editor. A reported state change runs
 * Follow at once, while a value pushed through UpdateViewFromModel goes by way of FollowLater and
 * the timer. Both paths compare the toggle state with the one last applied, so a change that
 * arrives by both resizes the root once. InitAfterAllGUILoaded opens both paths.
 */
#include "UISpecial/Buttons/WindowResizerButtonControlled.h"
#include "UISpecial/Support/Guarded.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

WindowResizerButtonControlled::WindowResizerButtonControlled(const std::string& name, bool toggleMode,
                                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                                             uint32_t paramId, ResizerAttributes amounts)
    : ButtonControlled(name, toggleMode, generator, paramId), IWindowResizer(static_cast<Button&>(*this), amounts)
{
}

WindowResizerButtonControlled::~WindowResizerButtonControlled()
{
    // No tick may reach a half-destroyed button: the callback reads its name and toggle state.
    stopTimer();
    RemoveListener(this);
}

DeclarativeUI::SmartComponent* WindowResizerButtonControlled::Create(xml_tools::Node* node, const std::string& name,
                                                                     SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const auto [width, height] = ResizerAttributes::ReadAttributes(node, shared);
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    auto button = std::make_unique<WindowResizerButtonControlled>(name, record.toggle, shared.generator,
                                                                  parameters.paramId, ResizerAttributes{width, height});
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    button->SetButtonControlledAttributes(node, shared);
    button->InitMidiAssignables(shared.midiAssignmentManager, button.get());
    return button.release();
}

void WindowResizerButtonControlled::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    ButtonControlled::InitAfterAllGUILoaded(root);
    AddListener(this);
    // Values pushed before this point start no timer; the grow requested next looks at the toggle
    // state they left.
    mInterfaceLoaded = true;
    GrowIfOnAfterLayout();
}

void WindowResizerButtonControlled::onSmartComponentChanged(DeclarativeUI::SmartComponent* component)
{
    Guarded("WindowResizerButtonControlled", getName().toStdString(), "onSmartComponentChanged", [&] {
        if (component == this)
            Follow();
    });
}

void WindowResizerButtonControlled::UpdateViewFromModel(uint32_t paramId)
{
    // The base goes first, so that the later tick sees the state after the update. Several updates
    // within one 50 ms wait share a tick and cause at most one resize.
    ButtonControlled::UpdateViewFromModel(paramId);
    // A value pushed to the views without a state-change report (a restored
    // state, the values sent after a build) still moves the editor, once the
    // interface stands.
    if (mInterfaceLoaded)
        FollowLater();
}

}  // namespace Quarvin::JuceQuarvinLib::Special
