/*
 * Binds two element names to the preset browser classes, so that the UI builder can make either
 * one from its XML node through the class's static Create.
 */
#include "UIControls/LocalPresets/RegisterLocalPresetBrowsers.h"

#include "UIControls/LocalPresets/LocalPresetComboboxBrowser.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Controls
{

void RegisterLocalPresetBrowsers()
{
    using DeclarativeUI::UIBuilder;
    // The creators capture nothing, so they stay usable after this function returns.
    UIBuilder::RegisterComponentCreator(
        "localpresetcombobrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
            return LocalPresetComboboxBrowser::Create(node, title, shared);
        });
    UIBuilder::RegisterComponentCreator(
        "localpresetcombobrowser_controlled",
        [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
            return LocalPresetComboboxBrowserControlled::Create(node, title, shared);
        });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
