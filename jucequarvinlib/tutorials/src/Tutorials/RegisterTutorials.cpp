/*
 * Ties the tutorial widgets to their element names in the UI builder and hands the preset toolbar
 * a function that makes the tutorial editor window. Running it creates no widget or window; it
 * only stores callbacks, so it has to run before a layout with these elements is built.
 */
#include "Tutorials/RegisterTutorials.h"

#include "Tutorials/Editor/TutoEditorWindow.h"
#include "Tutorials/Focus/TutoFocusComponent.h"
#include "Tutorials/List/TutoListComponent.h"
#include "Tutorials/Text/TutoTextDisplay.h"
#include "Tutorials/Zones/TutoZoneSelection.h"

#include "Browser/PresetToolbar.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/SShared.h"
#include "Tutorials/TutorialAction.h"

namespace Quarvin::JuceQuarvinLib::Tutorials
{

void RegisterTutorials()
{
    using DeclarativeUI::UIBuilder;
    // Adapts a three-argument Create to the builder's creator signature. The bool is left
    // untouched, so the builder's own setting for children stands.
    const auto plain = [](auto create) {
        return [create](xml_tools::Node* node, const std::string& name, SShared& shared, bool&) {
            return create(node, name, shared);
        };
    };
    UIBuilder::RegisterComponentCreator("tuto_focus_component", plain(TutoFocusComponent::Create));
    // Their children are text styles, not components.
    const auto styled = [](auto create) {
        return [create](xml_tools::Node* node, const std::string& name, SShared& shared, bool& buildChildren) {
            buildChildren = false;
            return create(node, name, shared);
        };
    };
    UIBuilder::RegisterComponentCreator("tuto-list", styled(TutoListComponent::Create));
    UIBuilder::RegisterComponentCreator("tuto_text_display", styled(TutoTextDisplay::Create));
    UIBuilder::RegisterComponentCreator("tuto_zones_selection", styled(TutoZoneSelection::Create));
    Browser::PresetToolbar::SetTutoEditorWindowMaker(
        [](IPresetManager& manager, UIBuilder& builder, std::function<void()> onClose,
           DeclarativeUI::ISmartComponentListener*& clickListener) -> std::unique_ptr<juce::DocumentWindow> {
            // The builder's stored zone selection is preferred. Without one, the first match among
            // the named components is taken and stored, so the next window needs no search. If
            // there is none, the window gets a null pointer.
            DeclarativeUI::SmartComponent* zones = builder.GetTutorialZoneSelection();
            if (zones == nullptr)
                for (auto& [name, component] : builder.GetShared().namedComponents)
                    if (dynamic_cast<TutoZoneSelection*>(component) != nullptr)
                    {
                        zones = component;
                        builder.SetTutorialZoneSelection(component);
                        break;
                    }
            auto window = std::make_unique<TutoEditor::TutoEditorWindow>(
                manager, dynamic_cast<TutorialAction*>(builder.GetTutorialAction()), zones, &builder.GetShared(),
                true);
            window->mCloseCallback = std::move(onClose);
            // The window's controller goes back through this reference parameter, while the
            // returned pointer owns the window.
            clickListener = &window->GetController();
            return window;
        });
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
