/*
 * Turns the child elements of an XML actions node into action objects and hands them to a target,
 * for one of its slots. Build walks the elements and Dispatch chooses a creator by element name;
 * the result is appended to the slot's list or set as one of its managers. An include element
 * loads another actions file and sends its root back through the target, so files can nest. A
 * per-thread stack of open files, fed by ActionsFileScope and by Include, stops cycles; whoever
 * builds an outermost file should hold a scope for it, so that an include leading back to it is
 * recognised.
 */
#include "VST3/ActionsNodeBuilder.h"

#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "CLog.h"
#include "ReadBudget.h"
#include "Resources.h"
#include "SharedXmlFile.h"

#include <algorithm>
#include <memory>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace Quarvin::WrapperLib
{
namespace
{

// Slot numbers run from 0 to 2; the bound is applied to the slot a poly_limiter names.
constexpr uint32_t kActionSlotCount = 3;
// Limits the number of files open at once on a thread, the outermost included if it has a scope:
// with 32 open, the next include throws.
constexpr std::size_t kMaxIncludeDepth = 32;

// Actions files being built on this thread, outermost first: an include of
// one of them would never end.
thread_local std::vector<std::string> tOpenFiles;

// Plain walk over the direct children, used when there is no shared context. Text and comment
// nodes are passed over, and deeper levels are left to whoever handles the element.
void VisitActionElements(xml_tools::Node* node, const std::function<void(xml_tools::Node*)>& visit)
{
    for (xml_tools::Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            visit(child);
}

// Every instance builds the same actions files: each absolute path is
// resolved once per process (a resolution walks and reads every folder of
// the path). Never destroyed: instances closed while the library unloads may
// still build actions.
std::string CanonicalActionsPath(const std::string& path)
{
    struct Cache
    {
        std::mutex mutex;
        std::unordered_map<std::string, std::string> resolved;
    };
    static Cache* const cache = new Cache;
    // A relative path depends on the current directory, which can change, so its result is never
    // stored.
    const bool absolute = !path.empty() && path.front() == '/';
    if (absolute)
    {
        std::lock_guard lock(cache->mutex);
        if (const auto found = cache->resolved.find(path); found != cache->resolved.end())
            return found->second;
    }
    // Resolving touches the disk and runs without the lock. Two threads may therefore resolve the
    // same path at once; try_emplace keeps the first result and both return it.
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    // The path is returned as given and not stored, so a later call tries again.
    if (error)
        return path;
    if (!absolute)
        return canonical.string();
    std::lock_guard lock(cache->mutex);
    return cache->resolved.try_emplace(path, canonical.string()).first->second;
}

}  // namespace

// One table for the whole process, created on first use and returned by reference so that creators
// can be filled in. An entry left empty makes Call warn that the action is not available.
ParamActionCreators& GetParamActionCreators()
{
    static ParamActionCreators creators;
    return creators;
}

// Finds the samplesmanager element of an instrument's actions file without building any action. It
// does not throw for a load error derived from std::exception: fault names the first stage that
// failed, and error holds the message if there was one. The returned node points into the returned
// document, so the two must be kept together.
InstrumentSamplesNode ReadInstrumentSamplesNode(const std::string& instrumentName)
{
    InstrumentSamplesNode found;
    if (!Resources::GetInstance()->FindFile(instrumentName + "_actions.xml", found.path, false))
    {
        found.fault = InstrumentSamplesNode::Fault::kNoFile;
        return found;
    }
    try
    {
        // A load that returns false and one that throws both end with a null document, so the
        // single test below covers them; only the exception leaves a text in error.
        if (!xml_tools::LoadXmlFile(found.path, found.document))
            found.document.reset();
    }
    catch (const std::exception& e)
    {
        found.document.reset();
        found.error = e.what();
    }
    if (found.document == nullptr)
    {
        found.fault = InstrumentSamplesNode::Fault::kUnreadable;
        return found;
    }
    xml_tools::Node* rootnode = found.document->document.first_node("rootnode");
    if (rootnode == nullptr)
    {
        found.fault = InstrumentSamplesNode::Fault::kNoRootNode;
        return found;
    }
    found.node = rootnode->first_node("samplesmanager");
    if (found.node == nullptr)
        found.fault = InstrumentSamplesNode::Fault::kNoSamplesManager;
    return found;
}

// Marks a file as being built for the lifetime of this object. The path is stored in resolved form
// because Include compares resolved paths.
ActionsFileScope::ActionsFileScope(const std::string& path)
{
    tOpenFiles.push_back(CanonicalActionsPath(path));
}

// Removes the last entry, whichever it is, so scopes must end in reverse order and on the thread
// that opened them.
ActionsFileScope::~ActionsFileScope()
{
    tOpenFiles.pop_back();
}

// Visits the child elements as Build would with a shared context, but creates nothing. The context
// is local and fresh for each call, so the visitor must not keep the reference it gets. A null
// node is ignored.
void ExpandActionChildren(
    xml_tools::Node* node,
    const std::function<void(xml_tools::Node*, const JuceQuarvinLib::SShared&)>& visit)
{
    if (node == nullptr)
        return;
    JuceQuarvinLib::SShared shared;
    JuceQuarvinLib::UIBuilderUtils::ForEachChildNode(
        node, shared, [&](xml_tools::Node* element) { visit(element, shared); },
        JuceQuarvinLib::UIBuilderUtils::NumericConstants | JuceQuarvinLib::UIBuilderUtils::NoArrays);
}

// A null shared is allowed: Build then uses the plain walk, and Include runs without a read
// budget.
ActionsNodeBuilder::ActionsNodeBuilder(IActionsTarget& target, uint32_t slot, JuceQuarvinLib::SShared* shared,
                                       const ParamActionCreators& creators)
    : mTarget(target), mSlot(slot), mShared(shared), mCreators(creators)
{
}

// Dispatches the children in document order, which is thus the order in which actions are
// appended. With a shared context the walk goes through ForEachChildNode and its constants; a null
// node does nothing.
void ActionsNodeBuilder::Build(xml_tools::Node* node)
{
    if (node == nullptr)
        return;
    const auto visit = [this](xml_tools::Node* element) { Dispatch(element); };
    if (mShared)
        JuceQuarvinLib::UIBuilderUtils::ForEachChildNode(node, *mShared, visit,
                                                        JuceQuarvinLib::UIBuilderUtils::NumericConstants |
                                                            JuceQuarvinLib::UIBuilderUtils::NoArrays);
    else
        VisitActionElements(node, visit);
}

// Returns null in two cases: no creator is installed, which is logged, or the creator itself made
// nothing, which is not. Most callers skip a null result.
std::unique_ptr<IParamAction> ActionsNodeBuilder::Call(const ParamActionCreators::Create& create,
                                                       xml_tools::Node* element, const std::string& name,
                                                       const NameToIdFunction& nameToId)
{
    if (!create)
    {
        CLog::Log("description", CLog::kWarning, " [ BuildActionsNode ] ", "action not available: ", name);
        return nullptr;
    }
    return create({element, name, nameToId, mTarget, mShared, mSlot, mTarget.GetSlotInstrumentId(mSlot)});
}

void ActionsNodeBuilder::Dispatch(xml_tools::Node* element)
{
    // Built with an explicit length, as rapidxml names need not be zero-terminated.
    const std::string name(element->name(), element->name_size());
    const auto appendWith = [&](const ParamActionCreators::Create& create) {
        const NameToIdFunction nameToId = mTarget.GetFunParamNameToId(mSlot);
        if (auto action = Call(create, element, name, nameToId))
            mTarget.AppendParamAction(mSlot, std::move(action));
    };

    if (name == "param_info_modifier")
        appendWith(mCreators.mParamInfoModifier);
    else if (name == "param_reseter")
        appendWith(mCreators.mParamReseter);
    else if (name == "param_linked")
    {
        // Without a creator this only logs the warning and appends nothing. With one, even a null
        // result is appended, so the entries after a disabled link keep their positions.
        if (!mCreators.mParamLinked)
            appendWith(mCreators.mParamLinked);
        else
        {
            // A disabled link still takes its place in the list, as an empty entry.
            const NameToIdFunction nameToId = mTarget.GetFunParamNameToId(mSlot);
            mTarget.AppendParamAction(mSlot, Call(mCreators.mParamLinked, element, name, nameToId));
        }
    }
    else if (name == "preset_parameters_lock")
        appendWith(mCreators.mPresetParametersLock);
    else if (name == "samplesmanager")
    {
        const NameToIdFunction nameToId = mTarget.GetFunParamNameToId(mSlot);
        if (auto manager = Call(mCreators.mSamplesManager, element, "SamplesManager", nameToId))
            mTarget.SetSamplesManager(mSlot, std::move(manager));
    }
    else if (name == "modmatrixmanager")
        appendWith(mCreators.mModMatrixManager);
    else if (name == "xml_data_loader")
        appendWith(mCreators.mXmlDataLoader);
    else if (name == "poly_limiter")
    {
        // Called directly instead of through Call, because this creator takes an extra argument
        // for the slot to limit. That starts as the current slot and is checked afterwards, since
        // the element may name another one.
        if (!mCreators.mPolyLimiter)
        {
            CLog::Log("description", CLog::kWarning, " [ BuildActionsNode ] ", "action not available: ", name);
            return;
        }
        uint32_t limitedSlot = mSlot;
        auto limiter = mCreators.mPolyLimiter({element, name, {}, mTarget, mShared, mSlot,
                                               mTarget.GetSlotInstrumentId(mSlot)},
                                              limitedSlot);
        if (!limiter)
            return;
        // A slot_id of 3 or more throws before it can reach the target.
        if (limitedSlot >= kActionSlotCount)
            THROW_CEXCEPTION("poly_limiter: slot_id " + std::to_string(limitedSlot) + " out of range");
        // The first limiter of a slot stays; a later one for the same slot is created and then
        // dropped.
        if (!mTarget.HasPolyLimiter(limitedSlot))
            mTarget.SetPolyLimiter(limitedSlot, std::move(limiter));
    }
    else if (name == "engine_cache")
    {
        if (auto cache = Call(mCreators.mEngineCache, element, name, {}))
            mTarget.SetEngineCache(mSlot, std::move(cache));
    }
    else if (name == "param_splitter")
        appendWith(mCreators.mParamSplitter);
    else if (name == "xmlfile_actions")
        Include(element);
    else if (name == "customablepresetparam")
        appendWith(mCreators.mCustomablePresetParam);
    else
    {
        // Any other name is offered to the target. If that makes nothing, the build stops with an
        // exception, whereas a known action without a creator only logs a warning.
        const NameToIdFunction nameToId = mTarget.GetFunParamNameToId(mSlot);
        auto action = mTarget.CreateCustomParamAction(mSlot, element, mShared, nameToId);
        if (!action)
            THROW_CEXCEPTION("Unknown action: " + name);
        mTarget.AppendParamAction(mSlot, std::move(action));
    }
}

// Builds the actions of another file in place, into the same slot and at this point of the order.
// A file that cannot be found is logged and skipped; a cycle or too deep nesting throws.
void ActionsNodeBuilder::Include(xml_tools::Node* element)
{
    xml_tools::Attribute* attribute = element->first_attribute("filename");
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, "filename");
    const std::string fileName(attribute->value(), attribute->value_size());

    std::string path;
    struct stat found{};
    if (!Resources::GetInstance()->FindFile(fileName, path, true, &found))
    {
        CLog::Log("description", CLog::kError, "[XML] Could not get file: ", fileName);
        return;
    }
    // Comparing resolved paths catches a cycle even when the same file is written differently,
    // such as "a/../x.xml" and "x.xml".
    const std::string canonical = CanonicalActionsPath(path);
    if (std::find(tOpenFiles.begin(), tOpenFiles.end(), canonical) != tOpenFiles.end())
        THROW_CEXCEPTION("Actions file includes itself: " + fileName);
    if (tOpenFiles.size() >= kMaxIncludeDepth)
        THROW_CEXCEPTION("Actions files nested too deep at: " + fileName);

    // Read once per process: building actions only reads the document.
    const std::shared_ptr<const xml_tools::XmlFileDocument> document = xml_tools::LoadSharedXmlFile(path, found);
    xml_tools::Node* root = document ? document->document.first_node("rootnode") : nullptr;
    xml_tools::CheckNodeDefined(root, __FILE__, __LINE__, "rootnode");

    // Takes the entry off again even when the build throws. It stores the path resolved above,
    // where ActionsFileScope would resolve it once more.
    struct OpenFile
    {
        explicit OpenFile(const std::string& file) { tOpenFiles.push_back(file); }
        ~OpenFile() { tOpenFiles.pop_back(); }
    } open(canonical);
    // Includes of one load share its budget: a fan-out without a cycle ends too.
    std::optional<ReadBudget::IncludeScope> counted;
    // The including file is the entry below the one just pushed: with A and B open, including C
    // makes three entries, and index 1 is B. If nothing was open before, the parent is empty.
    if (mShared)
        counted.emplace(mShared->budget, canonical, tOpenFiles.size() > 1 ? tOpenFiles[tOpenFiles.size() - 2] : "");
    // The local document pointer keeps the nodes alive until this call returns.
    mTarget.BuildActionsNode(mSlot, root, mShared);
}

}  // namespace Quarvin::WrapperLib
