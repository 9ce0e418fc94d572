// The controller's side of the parameter actions: reading a slot's actions
// file and handing the results to its records.

#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"
#include "Samples/ControllerSamples.h"

#include "actions/EngineCache.h"
#include "CLog.h"
#include "DeclarativeXml/SShared.h"
#include "LogLines.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "Resources.h"
#include "SharedXmlFile.h"
#include "xml_tools.h"

#include <memory>
#include <stdexcept>

namespace Quarvin::WrapperLib
{

// Slot 0 reads the path in mActionsXML; slots 1 and 2 search the resources for the instrument's
// own file, so a base name "Foo" looks for "Foo_actions.xml". An empty path means the slot has no
// actions and returns quietly. A failed parse is logged with its path and thrown on, so a caller
// that must survive it has to catch.
void BaseController::CreateAndAddAllParamActions(uint32_t slot, const std::string& instrumentBaseName)
{
    if (slot > 2)
    {
        CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                  " [ CreateAndAddAllParamActions ] ", "Bad slot id ", slot);
        return;
    }
    std::string path;
    if (slot == 0)
        path = mActionsXML;
    else if (!Resources::GetInstance()->FindFile(instrumentBaseName + "_actions.xml", path, false))
        path.clear();
    if (path.empty())
        return;
    try
    {
        // Read once per process: building actions only reads the document.
        const std::shared_ptr<const xml_tools::XmlFileDocument> document = xml_tools::LoadSharedXmlFile(path);
        xml_tools::Node* rootnode = document ? document->document.first_node("rootnode") : nullptr;
        xml_tools::CheckNodeDefined(rootnode, __FILE__, __LINE__, "rootnode");
        const ActionsFileScope scope(path);
        // Lives on this stack frame, so the pointer given to the builder is valid only until
        // BuildActionsNode returns.
        JuceQuarvinLib::SShared shared;
        shared.slotIndex = static_cast<int32_t>(slot);
        shared.resourcesFolder = Resources::GetInstance()->GetResourcesFolder();
        BuildActionsNode(slot, rootnode, &shared);
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
        throw;
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", path);
        throw;
    }
}

void BaseController::BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared)
{
    ActionsNodeBuilder(*mActions, slot, shared, WithSamplesManager(*this)).Build(node);
}

void BaseController::CreateMainSlotActions()
{
    try
    {
        // The empty name is fine because slot 0 does not look at it.
        CreateAndAddAllParamActions(0, "");
    }
    catch (...)
    {
        // Logged with the file name above; the actions built before the fault stay.
    }
}

// Rebuilds the whole cache configuration from slot 0's settings and hands it over in one piece.
// Without a cache or a manager it returns before touching anything.
void BaseController::ApplyEngineCacheSettings()
{
    const EngineCache* cache = mActions->GetEngineCache(0);
    if (!cache || !mPlugInsManager)
        return;
    EngineCacheConfig config;
    // Set before the inserts, so the new table fills under the same load factor as its source.
    config.mLimits.max_load_factor(cache->GetLimits().max_load_factor());
    for (const auto& [processor, counts] : cache->GetLimits())
        config.mLimits[processor] = EngineCacheLimits{counts.first, counts.second};
    // A negative count must not reach the cast, where -1 would turn into 4294967295; it becomes 0.
    config.mMaxCachedEngines = cache->GetMaxCount() > 0 ? static_cast<uint32_t>(cache->GetMaxCount()) : 0u;
    config.mSmoothTransition = cache->IsSmoothTransition();
    mPlugInsManager->SetCacheConfig(config);
    mPlugInsManager->SetSmoothTransition(cache->IsSmoothTransition());
}

} // namespace Quarvin::WrapperLib
