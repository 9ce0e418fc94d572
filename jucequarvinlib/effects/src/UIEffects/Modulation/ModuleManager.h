#pragma once
// A row of positions, each a discrete parameter whose index names the module
// panel (a child) shown there; one index leaves a position empty. A module
// stands at one position at most, modules no position names are hidden, and
// "ModuleChanged" (module, shown) tells the interface what shows.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException with fewer than two positions.
    static ModuleManager* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, int emptyIndex);
    ~ModuleManager() override;

    // Throws CException with fewer than two modules: indices are written over their count.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    const std::vector<SmartComponent*>& Modules() const { return mModules; }

private:
    int IndexOf(uint32_t id);
    bool Named(int module);
    void Emit(int module, int shown);

    int mEmptyIndex = 0;
    float mSlotFraction = 0.0f;
    std::vector<uint32_t> mPositions;
    std::vector<SmartComponent*> mModules;
    std::vector<int> mPrevious;
    std::unique_ptr<boost::signals2::signal<void(int, int)>> mModuleChanged;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
