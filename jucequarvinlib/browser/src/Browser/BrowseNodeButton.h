#pragma once
// A button of the browser panel as a node of the hardware's browse tree sees
// it: the browse mark shows as hover, and a press is the mouse's.

#include "PresetDB/BrowseTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{
class Button;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class BrowseNodeButton final : public IBrowseNodeView
{
public:
    explicit BrowseNodeButton(Button& button);

    void SetBrowseMark(bool marked) override;
    bool IsOn() const override;
    void Click() override;
    void HoverEnter() override;
    void HoverExit() override;
    bool IsMarked() const { return mMarked; }
    bool Wraps(const Button& button) const { return mButton.getComponent() == &button; }

private:
    juce::MouseEvent EventAtCentre(juce::ModifierKeys mods) const;

    juce::Component::SafePointer<Button> mButton;
    bool mMarked = false;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
