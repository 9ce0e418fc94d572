/*
 * Joins a toggle button to the root-resizing logic it inherits. After loading, the button listens
 * to itself, so a change of its state arrives in onSmartComponentChanged and goes on to Follow;
 * the first grow waits for a timer tick. Destruction ends both the timer and the listening.
 */
#include "UISpecial/Buttons/WindowResizerButton.h"
#include "UISpecial/Support/Guarded.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

WindowResizerButton::WindowResizerButton(const std::string& name, bool toggleMode, ResizerAttributes amounts)
    : Button(name, toggleMode), IWindowResizer(static_cast<Button&>(*this), amounts)
{
}

WindowResizerButton::~WindowResizerButton()
{
    // A tick reads the button through mOwner, so the ticks end before the button's parts are torn
    // down.
    stopTimer();
    RemoveListener(this);
}

DeclarativeUI::SmartComponent* WindowResizerButton::Create(xml_tools::Node* node, const std::string& name,
                                                           SShared& shared)
{
    const auto [width, height] = ResizerAttributes::ReadAttributes(node, shared);
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    // The unique_ptr frees the button if reading an attribute throws; release then hands it to the
    // caller.
    auto button = std::make_unique<WindowResizerButton>(name, record.toggle, ResizerAttributes{width, height});
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    return button.release();
}

void WindowResizerButton::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    Button::InitAfterAllGUILoaded(root);
    AddListener(this);
    GrowIfOnAfterLayout();
}

void WindowResizerButton::onSmartComponentChanged(DeclarativeUI::SmartComponent* component)
{
    Guarded("WindowResizerButton", getName().toStdString(), "onSmartComponentChanged", [&] {
        if (component == this)
            Follow();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Special
