/*
 * Keeps one shared browser factory; making a model goes through it when the sound store is wanted
 * and a factory is registered, and otherwise builds the plain model.
 */
#include "PresetDB/PresetBrowserFactory.h"

#include "PresetDB/PresetBrowserModel.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
PresetBrowserFactory& Factory()
{
    // Built on first use, so a module may register from its own static initialisers whatever their
    // order.
    static PresetBrowserFactory factory;
    return factory;
}
} // namespace

void SetPresetBrowserFactory(PresetBrowserFactory factory)
{
    Factory() = std::move(factory);
}

bool HasPresetBrowserFactory()
{
    return static_cast<bool>(Factory());
}

std::unique_ptr<PresetBrowserModel> MakePresetBrowserModel(const std::string& databasePath,
                                                           IPresetLoadTarget* loadTarget, IPresetManager* manager,
                                                           bool withSoundStore)
{
    if (const PresetBrowserFactory& factory = Factory(); withSoundStore && factory)
        return factory(databasePath, loadTarget, manager);
    return std::make_unique<PresetBrowserModel>(databasePath, loadTarget);
}

} // namespace Quarvin::JuceQuarvinLib
