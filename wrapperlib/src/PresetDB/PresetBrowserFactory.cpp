#include "PresetDB/PresetBrowserFactory.h"

#include "PresetDB/PresetBrowserModel.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
PresetBrowserFactory& Factory()
{
    static PresetBrowserFactory factory;
    return factory;
}
} // namespace

void SetPresetBrowserFactory(PresetBrowserFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<PresetBrowserModel> MakePresetBrowserModel(const std::string& databasePath,
                                                           IPresetLoadTarget* loadTarget, IPresetManager* manager)
{
    if (const PresetBrowserFactory& factory = Factory())
        return factory(databasePath, loadTarget, manager);
    return std::make_unique<PresetBrowserModel>(databasePath, loadTarget);
}

} // namespace Quarvin::JuceQuarvinLib
