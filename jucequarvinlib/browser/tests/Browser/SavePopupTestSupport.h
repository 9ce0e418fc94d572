/*
 * Builds a small component tree by hand for tests: a message popup and a preset save popup under
 * one root, each given its children before its own UpdateAfterChildrenLoading runs. Attach puts a
 * child in both the JUCE tree and the parent's list of relative children, and Field makes an
 * editable text box for it. Once both popups are complete, the save popup is initialised against
 * the root, and both are then hidden. Tests reach the parts through the public pointers, which the
 * constructor fills.
 */
#pragma once
// A save popup made in code with every mandatory child, its two selectors
// and a styles viewer, beside the interface's message popup.

#include "Browser/PresetSavePopup.h"
#include "Browser/SimpleFilledComponent.h"

#include "ComboboxTestSupport.h"

#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

namespace BrowserTests
{

struct SavePopupUi
{
    explicit SavePopupUi(Quarvin::JuceQuarvinLib::IPresetManager& manager)
    {
        using namespace Quarvin::JuceQuarvinLib;
        using Browser::BrowserCombobox;
        using Browser::PresetSavePopup;
        root.setBounds(0, 0, 600, 400);
        message = new MessagePopup("MessagePopup");
        Attach(root, message, {0, 0, 300, 140});
        messageTitle = Attach(*message, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        Attach(*message, new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        Attach(*message, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20});
        Attach(*message, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
        message->UpdateAfterChildrenLoading();

        popup = new PresetSavePopup("PresetSavePopup", &manager);
        Attach(root, popup, {100, 50, 300, 260});
        // y grows inside each Attach call, so the fields and selectors stack 30 apart: the name at
        // 30, the author at 60, the selectors at 90 and 120, the comment at 150. The styles viewer
        // then sits at 180 by a fixed number.
        int y = 0;
        for (const char* name : {PresetSavePopup::kNameField, PresetSavePopup::kAuthorField})
            Attach(*popup, Field(name), {10, y += 30, 200, 22});
        Attach(*popup, MakeCombobox(PresetSavePopup::kPackSelector, manager, BrowserCombobox::kPacks),
               {10, y += 30, 200, 22});
        Attach(*popup, MakeCombobox(PresetSavePopup::kTypeSelector, manager, BrowserCombobox::kTypes),
               {10, y += 30, 200, 22});
        Attach(*popup, Field(PresetSavePopup::kCommentField), {10, y += 30, 200, 22});
        Browser::SmartFilledAttributes attributes;
        attributes.mItemHeight = 20;
        attributes.mElemByRow = 3;
        styles = new Browser::SimpleFilledComponent("Save Viewer Characteristics Styles", attributes);
        Attach(*popup, styles, {10, 180, 280, 30});
        title = dynamic_cast<Button*>(Attach(*popup, new Button(PresetSavePopup::kTitle, false), {0, 0, 300, 24}));
        Attach(*popup, new Button(PresetSavePopup::kCancelButton, true), {10, 220, 80, 22});
        Attach(*popup, new Button(PresetSavePopup::kOkButton, true), {200, 220, 80, 22});
        popup->UpdateAfterChildrenLoading();
        // The root already holds the message popup here, so a lookup from the root during
        // initialisation can find it.
        popup->InitAfterAllGUILoaded(&root);
        popup->setVisible(false);
        message->setVisible(false);
    }

    static Quarvin::JuceQuarvinLib::TextBox* Field(const char* name)
    {
        Quarvin::JuceQuarvinLib::TextBox::STextBoxAttribute attributes;
        attributes.editable = true;
        return new Quarvin::JuceQuarvinLib::TextBox(name, attributes);
    }
    static Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* Attach(
        Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent& parent,
        Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* child, juce::Rectangle<int> bounds)
    {
        // The child is added hidden and shown last, when it has its bounds and its parent lists it
        // as a relative child.
        parent.addChildComponent(child);
        child->setBounds(bounds);
        parent.AddRelativeChild(child);
        child->setVisible(true);
        return child;
    }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"root"};
    Quarvin::JuceQuarvinLib::MessagePopup* message = nullptr;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* messageTitle = nullptr;
    Quarvin::JuceQuarvinLib::Browser::PresetSavePopup* popup = nullptr;
    Quarvin::JuceQuarvinLib::Browser::SimpleFilledComponent* styles = nullptr;
    Quarvin::JuceQuarvinLib::Button* title = nullptr;
};

} // namespace BrowserTests
