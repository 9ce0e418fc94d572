/*
 * Shows module panels side by side, one discrete parameter per position. Loading the children
 * fills the module list and lays out the positions once; from then on each parameter change goes
 * through UpdateViewFromModel. That method compares the new index with the one remembered for the
 * position, clears any other position that holds the same module, hides what left and then places
 * whatever is still named. Updates that arrive before the modules are collected are dropped.
 */
#include "UIEffects/Modulation/ModuleManager.h"

#include "UIEffects/Cables/CableInput.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
constexpr const char* kModuleFile = "jucequarvinlib/src/widgets/ModuleManager";

void LogIncorrectIndex()
{
    CLog::Log("parameters", CLog::kError, "ModuleManager:", __LINE__, " [ UpdateViewFromModel ] ",
              "Module Manager - Incorrect index value");
}
}  // namespace

// Without an "empty-index" attribute, index 0 is the one that leaves a position empty.
ModuleManager* ModuleManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    int emptyIndex = 0;
    if (const auto* empty = UIBuilderUtils::GetAttribute("empty-index", node))
        emptyIndex = LeadingInt(UIBuilderUtils::AttributeText(empty));
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    if (record.paramIds.size() < 2)
        throw CException("Module Manager - This component must contain at least two modules", kModuleFile, __LINE__);
    return new ModuleManager(name, shared.generator, record.paramIds, emptyIndex);
}

// Each position starts out remembered as empty, so the first update treats any other index as a
// change.
ModuleManager::ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, int emptyIndex)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mEmptyIndex(emptyIndex),
      mPositions(ids),
      mPrevious(ids.size(), emptyIndex),
      mModuleChanged(std::make_unique<boost::signals2::signal<void(int, int)>>())
{
    RegisterSignal<void(int, int)>("ModuleChanged", DeclarativeUI::e_void_int_int, mModuleChanged.get());
}

ModuleManager::~ModuleManager() = default;

void ModuleManager::Emit(int module, int shown)
{
    (*mModuleChanged)(module, shown);
}

// A position without a controller counts as empty.
int ModuleManager::IndexOf(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetDiscreteIndex() : mEmptyIndex;
}

bool ModuleManager::Named(int module)
{
    for (const uint32_t id : mPositions)
        if (IndexOf(id) == module)
            return true;
    return false;
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    // The module pointers are borrowed from the child records, so the list is rebuilt from those
    // records on each load.
    mModules.clear();
    for (const auto& record : GetRelativeChildren())
        if (record.child)
        {
            record.child->setAlwaysOnTop(true);
            mModules.push_back(record.child.get());
        }
    if (mModules.size() < 2)
        throw CException("Module Manager - " + getName().toStdString() + " needs at least two modules", kModuleFile,
                         __LINE__);
    // Must be set before the updates below, which use it to work out each module's x.
    mSlotFraction = 1.0f / static_cast<float>(mPositions.size());
    for (const uint32_t id : mPositions)
        UpdateViewFromModel(id);
    for (std::size_t k = 0; k < mModules.size(); ++k)
        if (!Named(static_cast<int>(k)))
        {
            mModules[k]->setVisible(false);
            Emit(static_cast<int>(k), 0);
        }
}

// Announces the state of each module again once the whole interface is loaded, for listeners that
// connected after the children were laid out.
void ModuleManager::InitAfterAllGUILoaded(SmartComponent*)
{
    for (std::size_t k = 0; k < mModules.size(); ++k)
        Emit(static_cast<int>(k), Named(static_cast<int>(k)) ? 1 : 0);
}

void ModuleManager::UpdateViewFromModel(uint32_t paramId)
{
    if (mModules.empty())
        return;
    if (paramId == kNoParam)
    {
        for (const uint32_t id : mPositions)
            UpdateViewFromModel(id);
        return;
    }
    const auto found = std::find(mPositions.begin(), mPositions.end(), paramId);
    const int count = static_cast<int>(mModules.size());
    const int n = IndexOf(paramId);
    // The empty index passes even when it lies outside the module list; any other index must name
    // a module.
    if (found == mPositions.end() || ((n < 0 || n >= count) && n != mEmptyIndex))
    {
        LogIncorrectIndex();
        return;
    }
    const auto position = static_cast<std::size_t>(found - mPositions.begin());
    const int o = mPrevious[position];
    mPrevious[position] = n;
    const auto moduleAt = [&](int k) { return k >= 0 && k < count ? mModules[static_cast<std::size_t>(k)] : nullptr; };
    // Taking a module that stands elsewhere empties that other position. With positions at 1 and
    // 2, setting the first to 2 writes the empty index to the second, hides modules 2 and 1, and
    // the last loop then shows module 2 at the first position.
    if (n != o && n != mEmptyIndex)
    {
        // SetValue takes the index as a fraction of the highest one: with five modules, empty
        // index 4 is written as 1.0. The divisor is at least 1 because loading demands two
        // modules.
        const float empty = static_cast<float>(mEmptyIndex) / static_cast<float>(count - 1);
        for (std::size_t j = 0; j < mPositions.size(); ++j)
            if (j != position && IndexOf(mPositions[j]) == n)
                SetValue(mPositions[j], false, std::clamp(empty, 0.0f, 1.0f));
        if (auto* module = moduleAt(n))
            module->setVisible(false);
    }
    if (n != o && o != mEmptyIndex)
        if (auto* module = moduleAt(o))
        {
            module->setVisible(false);
            Emit(o, 0);
        }
    // Goes over all positions, so a module hidden above comes back if a position still names it.
    // Only x changes, while y and size stay: with four positions in a width of 800, position 2
    // starts at 400.
    for (std::size_t i = 0; i < mPositions.size(); ++i)
    {
        const int k = IndexOf(mPositions[i]);
        SmartComponent* module = k == mEmptyIndex ? nullptr : moduleAt(k);
        if (module == nullptr)
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mSlotFraction * static_cast<float>(getWidth()));
        const juce::Rectangle<int> bounds = module->getBounds().withX(x);
        module->setBounds(bounds);
        // Later layouts keep it there.
        SetRelativeChildBounds(module, bounds);
        module->setVisible(true);
        Emit(k, 1);
    }
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
