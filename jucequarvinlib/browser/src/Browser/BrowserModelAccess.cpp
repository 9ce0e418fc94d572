#include "Browser/BrowserModelAccess.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

IPresetManager* FindPresetManager(SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    return builder != nullptr ? builder->GetPresetManager() : nullptr;
}

PresetBrowserModel* FindBrowserModel(IPresetManager* manager)
{
    if (manager == nullptr)
        return nullptr;
    IPresetBrowser* browser = manager->GetPresetBrowser();
    return browser != nullptr ? browser->GetBrowserModel() : nullptr;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
