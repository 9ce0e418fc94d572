/*
 * Builds a combobox without an interface file: the text box and the square button are added and
 * registered as relative children first, and only then are the item kind set and the after-loading
 * step run, so both find the children in place.
 */
#pragma once
// A browser combobox made in code as the interface files make it: a text
// box child and a menu button child.

#include "Browser/BrowserCombobox.h"

#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

namespace BrowserTests
{

// The caller takes over the returned raw pointer. With the default 200 by 22, the text box is 178
// wide and the button fills the last 22.
inline Quarvin::JuceQuarvinLib::Browser::BrowserCombobox* MakeCombobox(const std::string& name,
                                                                        Quarvin::JuceQuarvinLib::IPresetManager& manager,
                                                                        int kind, int width = 200, int height = 22)
{
    using namespace Quarvin::JuceQuarvinLib;
    auto* combo = new Browser::BrowserCombobox(name, manager, false);
    combo->setSize(width, height);
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.ellipsize = true;
    auto* text = new TextBox(name + " text", attributes);
    combo->addAndMakeVisible(text);
    combo->AddRelativeChild(text);
    text->setBounds(0, 0, width - height, height);
    auto* button = new Button(name + " button", false);
    combo->addAndMakeVisible(button);
    combo->AddRelativeChild(button);
    button->setBounds(width - height, 0, height, height);
    combo->SetItemKind(kind);
    combo->UpdateAfterChildrenLoading();
    return combo;
}

} // namespace BrowserTests
