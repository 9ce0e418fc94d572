/*
 * Loads, saves, lists and removes XML presets for blocks of parameters. Create builds a manager
 * from its XML node: it gathers blocks of views and parameter ids, binds those ids, then sets
 * folders and handlers. A load or save first turns the blocks into one ordered parameter list,
 * mParamList, and a parameter's position there is the id written to the file, so the order of
 * blocks, views and bindings is part of the file format. Failures return false and leave a code in
 * mLastError. The preset's name is written to a data parameter, whose change notification reaches
 * the handlers through TellHandlers.
 */
#include "UIActions/LocalPresets/LocalPresetManager.h"

#include "UIActions/LocalPresets/LocalPresetFiles.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/ISamplesManager.h"
#include "Interfaces/IUndoSystem.h"
#include "PathUtils.h"
#include "Preset/UserDataFolder.h"
#include "actions/ActionXml.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMapping.h"
#include "xml_tools.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kCategory = "Local Preset Manager";

// Callers pass their own __LINE__ and method name, because taken inside this function they would
// point here and not at the failure.
template <typename... Parts>
void LogError(int line, const char* method, const Parts&... parts)
{
    CLog::Log(kCategory, CLog::kError, "LocalPresetManager.cpp:", line, " [ ", method, " ] ", parts...);
}

// The first "rootnode" of the file, or null with the error code: an
// unreadable, empty or malformed file is code 3 (never an exception).
xml_tools::Node* OpenPreset(const std::string& path, std::unique_ptr<xml_tools::Document>& document,
                            std::string& buffer, int32_t& error)
{
    // An empty path means the path lookup has already failed and stored its code in mLastError, so
    // error is left untouched here and the more exact code survives.
    if (path.empty())
    {
        LogError(__LINE__, "OpenPreset", " OpenPreset : specified path is empty.");
        return nullptr;
    }
    try
    {
        // The returned node belongs to this document, so the caller owns document and buffer and
        // keeps both for as long as it reads the tree.
        document = std::make_unique<xml_tools::Document>();
        if (xml_tools::LoadXmlFile(path, document, buffer) && document)
            if (auto* root = document->first_node("rootnode"))
                return root;
    }
    catch (const std::exception& e)
    {
        LogError(__LINE__, "OpenPreset", " ", e.what());
    }
    // Reached after an exception, a failed load or a missing "rootnode"; the three cases share one
    // code.
    LogError(__LINE__, "OpenPreset", " Error on opening XML file (" + path + ")");
    error = LocalPresetManager::kCannotOpen;
    return nullptr;
}

std::size_t CountChildren(const xml_tools::Node* root, const char* name)
{
    std::size_t count = 0;
    for (auto* child = root->first_node(name); child; child = child->next_sibling(name))
        ++count;
    return count;
}

// Compares the count declared in the size node with the "param" children really present, which
// catches a file that lost or gained entries: nb-params="3" with two param nodes is refused.
// SavePreset has to keep both numbers equal.
bool IsPresetValid(const xml_tools::Node* root)
{
    const auto* size = root->first_node("size");
    if (!size)
    {
        LogError(__LINE__, "IsPresetValid", " Invalid preset : no size node found.");
        return false;
    }
    const auto* count = size->first_attribute("nb-params");
    if (!count)
    {
        LogError(__LINE__, "IsPresetValid", " Invalid preset : invalid size node format.");
        return false;
    }
    const int64_t expected = LocalPresets::ParseInteger(std::string_view(count->value(), count->value_size()));
    // The sign is tested before the cast, since a negative count has no meaning as an unsigned
    // number.
    if (expected < 0 || static_cast<uint64_t>(expected) != CountChildren(root, "param"))
    {
        LogError(__LINE__, "IsPresetValid",
                 " Invalid preset : inconsistent nb of param between size node and param nodes.");
        return false;
    }
    return true;
}

// The flag inside the file decides, not the folder it was listed from. A missing root, node or
// attribute counts as a user preset, and so does an unknown flag, which is logged as well.
bool IsFactory(const xml_tools::Node* root)
{
    const auto* protection = root ? root->first_node("protection") : nullptr;
    const auto* flag = protection ? protection->first_attribute("flag") : nullptr;
    if (!flag)
        return false;
    const std::string_view text(flag->value(), flag->value_size());
    if (text == "Factory")
        return true;
    if (text != "User")
        LogError(__LINE__, "IsFactory", " Unkonwn protection flag. Set to User by default");
    return false;
}

// The value as the user sees it, for verbose files.
std::string MappedValue(IParameterController& controller)
{
    if (controller.IsItemList() || controller.GetNbDiscreteValues() > 1)
    {
        const auto& items = controller.GetItemList();
        const int32_t index = controller.GetDiscreteIndex();
        // A list without items, or an index outside it, falls through to the number below.
        if (index >= 0 && static_cast<std::size_t>(index) < items.size())
            return items[static_cast<std::size_t>(index)];
    }
    // The controller holds a position, which the mapping turns into the displayed value before it
    // is printed with six decimals.
    return LocalPresets::FormatFloat(controller.GetMapping().PositionToValue(controller.GetValue()));
}

// Cuts the bytes or pads them with zeros to exactly the given size. Callers pass the data
// parameter's present size, so a write does not change how many bytes it holds.
std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

// Slots and parameter notifications run inside widgets' handlers: nothing escapes.
template <typename F>
void Guarded(const char* method, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        LogError(__LINE__, method, " ", e.what());
    }
    catch (...)
    {
        // Covers thrown objects that do not derive from std::exception, which the handler above
        // would let through.
        LogError(__LINE__, method, " unknown error");
    }
}

}  // namespace

// The ids given here decide what the manager may touch later: IsOwnBinding refuses a parameter
// that is not among the bindings, even if a target view shows it.
LocalPresetManager::LocalPresetManager(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name)
{
    // The slots drop the bool result of a load, so a failure started by a signal shows up in
    // mLastError and the log. They work on mCurrentTarget, the target of the last successful load,
    // or 0 before that.
    RegisterSlot<void()>("LoadPrevious", e_void_void, [this] { Guarded("LoadPrevious", [this] { LoadPrevious(); }); });
    RegisterSlot<void()>("LoadNext", e_void_void, [this] { Guarded("LoadNext", [this] { LoadNext(); }); });
    RegisterSlot<void(int)>("LoadIdx", e_void_int,
                            [this](int index) { Guarded("LoadIdx", [this, index] { LoadIdx(index); }); });
}

LocalPresetManager::~LocalPresetManager()
{
    // Incoming signals are cut first so that no slot runs while the object is being torn down.
    DisconnectAllIncoming();
    // Handlers are not owned and may outlive the manager. The back pointer is cleared only where
    // it still points here, as a handler may since have been given to another manager.
    for (auto* handler : mHandlers)
        if (handler->mLocalPresetManager == this)
            handler->mLocalPresetManager = nullptr;
}

// Lists the folders at once, so mExtension and mShowSubfolders must be set before this call. Paths
// are later built by plain concatenation, which is why both folders need their closing "/".
void LocalPresetManager::SetFolders(const std::string& factoryFolder, const std::string& userFolder)
{
    mFactoryFolder = factoryFolder;
    mUserFolder = userFolder;
    if (!mUserFolder.empty())
    {
        std::error_code error;
        fs::create_directories(mUserFolder, error);
        if (error)
            LogError(__LINE__, "SetFolders", " Cannot create the user folder ", mUserFolder, ": ", error.message());
    }
    RefreshPresetLists();
}

// The two vectors run in parallel: entry i of presetNameParamIds belongs to block i, and -1 means
// the block stores no name. With three blocks and one id, the resize adds two entries of -1;
// surplus ids are dropped.
void LocalPresetManager::SetBlocks(std::vector<std::vector<Target>> blocks, std::vector<int32_t> presetNameParamIds)
{
    mBlocks = std::move(blocks);
    mPresetNameParamIds = std::move(presetNameParamIds);
    mPresetNameParamIds.resize(mBlocks.size(), -1);
}

// Keeps a plain pointer without checking for duplicates, so a handler added twice is told twice.
// It must call RemoveHandler before it is destroyed.
void LocalPresetManager::AddHandler(GuiHandler* handler)
{
    mHandlers.push_back(handler);
    handler->mLocalPresetManager = this;
}

void LocalPresetManager::RemoveHandler(GuiHandler* handler)
{
    // Removes every occurrence of the handler, and an unknown pointer changes nothing. The
    // handler's own pointer to the manager is not reset here.
    mHandlers.erase(std::remove(mHandlers.begin(), mHandlers.end(), handler), mHandlers.end());
}

// GetErrorMessage shows these texts to the browsers; an unknown code gives an empty text.
std::string LocalPresetManager::ErrorText(int32_t code)
{
    switch (code)
    {
        case kNoError: return "No error.";
        case kCannotLoadSave: return "Could not load/save parameters.";
        case kFileNotFound: return "File not found.";
        case kCannotOpen: return "Could not open file.";
        case kCorrupted: return "Corrupted file.";
        case kCannotRead: return "Could not read file.";
        case kAlreadyExisting: return "Preset already existing. Please choose another name.";
        case kCannotCreate: return "Could not create file.";
        case kInvalidName: return "Invalid file name.";
        case kCannotWrite: return "Could not write in file.";
        case kFactoryNotRemovable: return "Removing factory presets is not allowed.";
        default: return {};
    }
}

// Preset indexes count through the factory list and then the user list, so a refresh can shift
// them when files come or go. mCurrentPreset is not adjusted, and callers should not keep an index
// across a save or removal.
void LocalPresetManager::RefreshPresetLists()
{
    mFactoryPresets = mFactoryFolder.empty()
                          ? std::vector<std::string>{}
                          : LocalPresets::ListPresets(mFactoryFolder, mExtension, mShowSubfolders, true);
    mUserPresets = mUserFolder.empty() ? std::vector<std::string>{}
                                       : LocalPresets::ListPresets(mUserFolder, mExtension, mShowSubfolders, false);
}

// Takes the combined index: with three factory and two user presets, index 4 is the second user
// preset, 4 - 3 = 1. An index past both lists sets kFileNotFound and gives an empty name.
std::string LocalPresetManager::GetPresetNameFromIdx(std::size_t index)
{
    const std::size_t factory = mFactoryPresets.size();
    if (index >= factory + mUserPresets.size())
    {
        LogError(__LINE__, "GetPresetNameFromIdx", " Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    const std::string& entry = index < factory ? mFactoryPresets[index] : mUserPresets[index - factory];
    const auto slash = entry.find('/');
    // Drops the subfolder for display, so "Bass/Deep" becomes "Deep". The list entry keeps its
    // prefix because the path is built from it.
    return mShowSubfolders && slash != std::string::npos ? entry.substr(slash + 1) : entry;
}

// Returns an empty path on failure, with the reason in mLastError; OpenPreset and RemovePreset
// rely on that pairing.
std::string LocalPresetManager::GetPresetPathFromIdx(std::size_t index)
{
    const std::size_t factory = mFactoryPresets.size();
    if (index >= factory + mUserPresets.size())
    {
        LogError(__LINE__, "GetPresetPathFromIdx", " Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    const std::string path = index < factory ? mFactoryFolder + mFactoryPresets[index] + "." + mExtension
                                             : mUserFolder + mUserPresets[index - factory] + "." + mExtension;
    std::error_code error;
    // The lists are a snapshot, so the file may have gone or been replaced by a folder since the
    // last refresh. That case is reported as kCorrupted, while kFileNotFound stands for a bad
    // index.
    if (!fs::is_regular_file(path, error) || error)
    {
        mLastError = kCorrupted;
        return {};
    }
    return path;
}

// The controller is tested too, because an id can be bound without one. Load and save use the
// result of GetParameterController without a null check, and this test is what allows it.
bool LocalPresetManager::IsOwnBinding(uint32_t paramId)
{
    return std::any_of(mBindings.begin(), mBindings.end(),
                       [paramId](const SParamBinding& b) { return b.paramId == paramId && b.controller; });
}

void LocalPresetManager::AddTargetParamIds(const Target& target)
{
    if (!target.view)
    {
        // A single parameter has no view whose visibility could be asked, so it counts as shown.
        mParamList.emplace_back(static_cast<uint32_t>(target.paramId), true);
        return;
    }
    // Hidden parameters still enter the list with a false flag, so visibility does not move the
    // positions of the others; SavePreset skips them when writing. A view that is not a
    // juce::Component counts as shown.
    bool shown = true;
    if (mSaveOnlyShownTargets)
        if (auto* component = dynamic_cast<juce::Component*>(target.view))
            shown = component->isShowing();
    for (std::size_t i = 0; i < target.view->GetBindingCount(); ++i)
    {
        const uint32_t id = target.view->GetParamIdFromIdx(static_cast<int32_t>(i));
        // mPrioritaryParam is an index into the bindings of one view, and the match goes to the
        // front of the whole list. With value 1 and views holding 10, 11, 12 and 20, 21, 22, the
        // list becomes 21, 11, 10, 12, 20, 22. Changing the setting therefore changes what the ids
        // in existing files refer to. A negative value turns it off.
        if (mPrioritaryParam >= 0 && i == static_cast<std::size_t>(mPrioritaryParam))
            mParamList.insert(mParamList.begin(), {id, shown});
        else
            mParamList.emplace_back(id, shown);
    }
}

// Rebuilds mParamList for one target, or for all blocks with mSaveAllTargets, in which case target
// must still be a valid block. Nothing removes duplicates: a parameter reached through two views
// takes two positions.
bool LocalPresetManager::InitParamIdsFromTarget(std::size_t target)
{
    if (target >= mBlocks.size())
    {
        LogError(__LINE__, "InitParamIdsFromTarget", " Trying to set param ids from an out of bounds target");
        mLastError = kCannotLoadSave;
        return false;
    }
    mParamList.clear();
    if (mSaveAllTargets)
    {
        for (const auto& block : mBlocks)
            for (const auto& entry : block)
                AddTargetParamIds(entry);
    }
    else
    {
        for (const auto& entry : mBlocks[target])
            AddTargetParamIds(entry);
    }
    // Only what this manager binds and what belongs to a sound.
    mParamList.erase(std::remove_if(mParamList.begin(), mParamList.end(),
                                    [this](const std::pair<uint32_t, bool>& entry) {
                                        // This must come first, since the controller is
                                        // dereferenced just below. Entries dropped here take no
                                        // position, so file ids count kept parameters only.
                                        if (!IsOwnBinding(entry.first))
                                            return true;
                                        auto* controller = GetParameterController(entry.first);
                                        return !(controller->AffectsPresetState() || controller->IsAudioSamplePath());
                                    }),
                     mParamList.end());
    return true;
}

// Whatever can make the load return false is checked before the first parameter changes, so a
// refused file leaves the sound as it was. Parameters are then set inside one undo transaction
// together with the preset name.
bool LocalPresetManager::LoadPreset(std::size_t index, std::size_t target)
{
    // Cleared first because the helpers below write their own codes into it.
    mLastError = kNoError;
    if (!InitParamIdsFromTarget(target))
        return false;
    std::unique_ptr<xml_tools::Document> document;
    std::string buffer;
    auto* root = OpenPreset(GetPresetPathFromIdx(index), document, buffer, mLastError);
    if (!root)
        return false;
    if (!IsPresetValid(root))
    {
        mLastError = kCorrupted;
        return false;
    }
    struct Record
    {
        int64_t index;
        std::string value;
    };
    // Values are copied out before any is applied, so a param without a value near the end of the
    // file cannot leave a half-loaded preset.
    std::vector<Record> records;
    int64_t position = 0;
    for (auto* param = root->first_node("param"); param; param = param->next_sibling("param"), ++position)
    {
        const auto* value = param->first_attribute("value");
        if (!value)
        {
            LogError(__LINE__, "LoadPreset", " Invalid preset : param without value.");
            mLastError = kCorrupted;
            return false;
        }
        // Without an id the param's place in the file is used, so three params without ids get 0,
        // 1 and 2. The place counts params that do have an id as well.
        const auto* id = param->first_attribute("id");
        records.push_back({id ? LocalPresets::ParseInteger(std::string_view(id->value(), id->value_size())) : position,
                           std::string(value->value(), value->value_size())});
    }

    const std::string name = GetPresetNameFromIdx(index);
    IUndoSystem* undo = GetUndoSystem();
    // The entry reads "Load Deep" for a preset named "Deep" when no history description is set.
    if (undo)
        undo->BeginTransaction((mHistoryDescription.empty() ? std::string("Load") : mHistoryDescription) + " " + name,
                               mReverseUndo);
    for (std::size_t m = 0; m < records.size(); ++m)
    {
        const auto& record = records[m];
        // Ids outside the list are skipped without an error, so a file with more parameters than
        // the target still loads what fits.
        if (record.index < 0 || static_cast<uint64_t>(record.index) >= mParamList.size())
            continue;
        const uint32_t id = mParamList[static_cast<std::size_t>(record.index)].first;
        auto* controller = GetParameterController(id);
        // Sample paths are data parameters too, so they have to be caught before the Base64
        // branch: the file holds them as plain text relative to the samples folder.
        if (controller->IsDataParameter() && controller->IsAudioSamplePath())
        {
            const std::string path = LocalPresets::StoredToSamplePath(record.value, mSamplesFolder);
            SetValueData(id, reinterpret_cast<const uint8_t*>(path.data()), path.size(), true);
        }
        else if (controller->IsDataParameter())
        {
            // Bad Base64 does not stop the load: the bytes decoded before the fault are used, the
            // resize fills the rest with zeros, and the problem is logged.
            bool ok = true;
            auto bytes = LocalPresets::DecodeBase64(record.value, ok);
            if (!ok)
                LogError(__LINE__, "LoadPreset", " Error while reading preset (bad data for param index ",
                         std::to_string(m), " - name ", controller->GetName(), ")");
            bytes = Resized(std::move(bytes), controller->GetValueData().size());
            SetValueData(id, bytes.data(), bytes.size(), true);
        }
        else
        {
            SetValue(id, true, LocalPresets::ParseFloat(record.value));
        }
    }
    // What the file does not hold goes back to its default.
    mParamList.erase(mParamList.begin(),
                     mParamList.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), mParamList.size())));
    for (const auto& entry : mParamList)
    {
        auto* controller = GetParameterController(entry.first);
        if (!controller->IsDataParameter())
            SetValue(entry.first, true, controller->GetDefaultValue());
    }
    mParamList.clear();
    // Written before the transaction ends, so that undoing the load covers the name as well.
    SetPresetNameOfTarget(target, name);
    // Set on success only; after a failed load, previous and next still count from the last preset
    // that loaded.
    mCurrentTarget = target;
    mCurrentPreset = index;
    if (undo)
        undo->EndTransaction(false);
    return true;
}

// Writes the target's parameters to a file in the user folder. Since a valid name holds no "/",
// the file lands directly in that folder and not in a subfolder.
bool LocalPresetManager::SavePreset(const std::string& name, std::size_t target, bool mustBeNew)
{
    mLastError = kNoError;
    if (!LocalPresets::IsValidPresetName(name))
    {
        mLastError = kInvalidName;
        return false;
    }
    if (!InitParamIdsFromTarget(target))
    {
        // Replaces the kCannotLoadSave that the helper has just set.
        mLastError = kCannotCreate;
        return false;
    }
    std::error_code error;
    // The comma expression tests the error code and not the return value, because
    // create_directories also returns false when the folder already exists.
    if (mUserFolder.empty() || (fs::create_directories(mUserFolder, error), error))
    {
        LogError(__LINE__, "SavePreset", " Cannot create the user folder ", mUserFolder);
        mLastError = kCannotCreate;
        return false;
    }
    const std::string file = mUserFolder + name + "." + mExtension;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing preset.
    if (mustBeNew && fs::exists(fs::symlink_status(file, error)))
    {
        mLastError = kAlreadyExisting;
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        auto* root = xml_tools::CreateXmlDocument(document);
        if (!root)
        {
            LogError(__LINE__, "SavePreset", " Error on creating XML document.");
            mLastError = kCannotCreate;
            return false;
        }
        auto* protection = xml_tools::AppendNode(*document, "protection", root);
        // This flag is what later lets RemovePreset delete the file.
        xml_tools::AppendAttribute(*document, protection, "flag", "User");
        // Counts the parameters that the loop below writes. Both must use the same shown flag, or
        // IsPresetValid would refuse the file.
        const auto shownCount =
            std::count_if(mParamList.begin(), mParamList.end(), [](const auto& entry) { return entry.second; });
        auto* size = xml_tools::AppendNode(*document, "size", root);
        xml_tools::AppendAttribute(*document, size, "nb-params", std::to_string(shownCount));
        for (std::size_t i = 0; i < mParamList.size(); ++i)
        {
            if (!mParamList[i].second)
                continue;
            auto* controller = GetParameterController(mParamList[i].first);
            auto* param = xml_tools::AppendNode(*document, "param", root);
            // A sample path has no mapped value, even if the controller does not report itself as
            // a data parameter.
            const bool data = controller->IsDataParameter() || controller->IsAudioSamplePath();
            if (mVerboseSave)
            {
                xml_tools::AppendAttribute(*document, param, "param-name", controller->GetName());
                if (!data)
                    xml_tools::AppendAttribute(*document, param, "mapped-value", MappedValue(*controller));
            }
            // The id is the position in the full list, hidden parameters included: with the second
            // of three hidden, nb-params is 2 and the ids are 0 and 2.
            xml_tools::AppendAttribute(*document, param, "id", std::to_string(i));
            std::string value;
            // Tested before IsDataParameter, as a path would otherwise be written as Base64. A
            // sample outside the samples folder is stored as an empty text.
            if (controller->IsAudioSamplePath())
                value = LocalPresets::SamplePathToStored(LocalPresets::DataText(controller->GetValueData()),
                                                         mSamplesFolder);
            else if (controller->IsDataParameter())
                value = LocalPresets::EncodeBase64(controller->GetValueData());
            else
                value = LocalPresets::FormatFloat(controller->GetValue());
            xml_tools::AppendAttribute(*document, param, "value", value);
        }
        // This string hides the std::error_code of the same name declared above.
        std::string error;
        if (!xml_tools::SaveXmlFileReplacing(file, document.get(), error))
        {
            LogError(__LINE__, "SavePreset", " Failed to save preset " + file + ": " + error);
            mLastError = kCannotCreate;
            return false;
        }
    }
    catch (const std::exception& e)
    {
        LogError(__LINE__, "SavePreset", "[XML] Error on write preset file " + file + " : " + e.what());
        mLastError = kCannotWrite;
        return false;
    }
    catch (...)
    {
        LogError(__LINE__, "SavePreset", "[XML] Error on write preset file " + file);
        mLastError = kCannotWrite;
        return false;
    }
    mParamList.clear();
    // Gives the new file an index right away. It is sorted in among the user presets, so the
    // indexes of those after it move up by one.
    RefreshPresetLists();
    SetPresetNameOfTarget(target, name);
    return true;
}

bool LocalPresetManager::RemovePreset(std::size_t index)
{
    mLastError = kNoError;
    // On failure the reason is already in mLastError.
    const std::string path = GetPresetPathFromIdx(index);
    if (path.empty())
        return false;
    std::unique_ptr<xml_tools::Document> document;
    std::string buffer;
    auto* root = OpenPreset(path, document, buffer, mLastError);
    // A file whose protection cannot be read is kept.
    if (!root)
        return false;
    if (IsFactory(root))
    {
        mLastError = kFactoryNotRemovable;
        return false;
    }
    std::error_code error;
    // remove returns false without an error code when the file no longer exists; this also counts
    // as a failure, and the log line then carries no reason.
    if (!fs::remove(path, error) || error)
    {
        LogError(__LINE__, "RemovePreset", " Cannot remove ", path, error ? ": " + error.message() : std::string());
        mLastError = kCannotWrite;
        return false;
    }
    RefreshPresetLists();
    return true;
}

// Gives an empty text for an unknown target and for a block without a name parameter.
std::string LocalPresetManager::GetPresetNameOfTarget(std::size_t target)
{
    if (target >= mPresetNameParamIds.size() || mPresetNameParamIds[target] == -1)
        return {};
    const auto id = static_cast<uint32_t>(mPresetNameParamIds[target]);
    return LocalPresets::DataText(GetParameterController(id)->GetValueData());
}

// Does not call the handlers itself; they hear of the new name when the parameter's change comes
// back through UpdateViewFromModel.
void LocalPresetManager::SetPresetNameOfTarget(std::size_t target, const std::string& name)
{
    if (target >= mPresetNameParamIds.size() || mPresetNameParamIds[target] == -1)
        return;
    const auto id = static_cast<uint32_t>(mPresetNameParamIds[target]);
    std::vector<uint8_t> bytes(name.begin(), name.end());
    // The zero padding clears what is left of a longer old name: "Pad" written over "Strings" must
    // not leave "ings" behind.
    bytes = Resized(std::move(bytes), GetParameterController(id)->GetValueData().size());
    SetValueData(id, bytes.data(), bytes.size(), false);
}

void LocalPresetManager::UpdateViewFromModel(uint32_t paramId)
{
    Guarded("UpdateViewFromModel", [this, paramId] { TellHandlers(paramId); });
}

void LocalPresetManager::TellHandlers(uint32_t paramId)
{
    if (paramId == kNoParam || mHandlers.empty())
        return;
    // The position found is the block number passed to the handlers. If two blocks share a name
    // parameter, the first one is reported.
    const auto it = std::find(mPresetNameParamIds.begin(), mPresetNameParamIds.end(), static_cast<int32_t>(paramId));
    if (it == mPresetNameParamIds.end())
        return;
    const auto block = static_cast<std::size_t>(it - mPresetNameParamIds.begin());
    // A handler may go while others are told.
    const auto handlers = mHandlers;
    // The loop runs over the copy but looks each pointer up in the live list before using it,
    // because a handler called earlier may have removed, and even destroyed, a later one.
    for (auto* handler : handlers)
        if (std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end())
            handler->OnPresetNameChanged(block, LocalPresets::DataText(GetParameterController(paramId)->GetValueData()));
}

void LocalPresetManager::LoadPrevious()
{
    const std::size_t count = mFactoryPresets.size() + mUserPresets.size();
    // Wraps from the first preset to the last: with five presets, 0 leads to 4. With none, count -
    // 1 becomes the largest size_t, which GetPresetPathFromIdx refuses as out of bounds.
    LoadPreset(mCurrentPreset == 0 ? count - 1 : mCurrentPreset - 1, mCurrentTarget);
}

void LocalPresetManager::LoadNext()
{
    const std::size_t count = mFactoryPresets.size() + mUserPresets.size();
    // The test keeps the modulo from dividing by zero. With five presets, (4 + 1) % 5 leads back
    // to 0.
    if (count > 0)
        LoadPreset((mCurrentPreset + 1) % count, mCurrentTarget);
}

void LocalPresetManager::LoadIdx(int index)
{
    const std::size_t count = mFactoryPresets.size() + mUserPresets.size();
    // An index out of range is ignored here, and mLastError keeps its earlier value.
    if (index >= 0 && static_cast<std::size_t>(index) < count)
        LoadPreset(static_cast<std::size_t>(index), mCurrentTarget);
}

namespace
{

// The block keeps the view itself, and its bindings are asked for again at each load or save. The
// ids collected here are those the manager gets bound to, so a parameter the view binds later is
// filtered out unless it was among them.
void AddView(IViewControlled* view, std::vector<LocalPresetManager::Target>& block, std::vector<uint32_t>& ids)
{
    block.push_back({view, -1});
    for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
        ids.push_back(view->GetParamIdFromIdx(static_cast<int32_t>(i)));
}

// Adds a component before its children, depth first. This order sets the positions in the
// parameter list, so changing it would change the meaning of saved files.
void AddTree(juce::Component* component, std::vector<LocalPresetManager::Target>& block, std::vector<uint32_t>& ids)
{
    if (auto* view = dynamic_cast<IViewControlled*>(component))
        AddView(view, block, ids);
    // Smart components are walked in the order of their child records, which
    // a change of z-order (toFront) does not touch; presets keep that order.
    if (auto* smart = dynamic_cast<SmartComponent*>(component))
    {
        const auto& records = smart->GetRelativeChildren();
        const auto count = std::min(records.size(), static_cast<std::size_t>(component->getNumChildComponents()));
        for (std::size_t i = 0; i < count; ++i)
            if (records[i].child)
                AddTree(records[i].child.get(), block, ids);
        // The children were handled through their records; going on would visit them a second
        // time.
        return;
    }
    for (int i = 0; i < component->getNumChildComponents(); ++i)
        AddTree(component->getChildComponent(i), block, ids);
}

uint32_t ResolveParam(xml_tools::Node* node, const char* attribute, const std::string& name, SShared& shared)
{
    return ParametersAttributes::ReadParameter(node, name, node->first_attribute(attribute), shared).paramId;
}

}  // namespace

// Throws CException on an invalid description. On success the caller owns the returned object.
ISmartComponentListener* LocalPresetManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    std::vector<std::vector<Target>> blocks;
    std::vector<int32_t> presetNameIds;
    std::vector<uint32_t> ids;
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* blockNode) {
        if (Xml::NodeName(blockNode) != "controlled-block")
            return;
        // Each controlled-block adds one entry to blocks and one to presetNameIds, which keeps the
        // two aligned for SetBlocks. The reference stays valid because no block is added while the
        // children are read.
        blocks.emplace_back();
        auto& block = blocks.back();
        const auto presetName = Xml::Text(blockNode, "preset-name-param", shared);
        if (presetName && !presetName->empty())
        {
            const uint32_t id = ResolveParam(blockNode, "preset-name-param", name, shared);
            // The name parameter is bound as well, so that its changes reach UpdateViewFromModel
            // and from there the handlers.
            ids.push_back(id);
            presetNameIds.push_back(static_cast<int32_t>(id));
        }
        else
        {
            presetNameIds.push_back(-1);
        }
        Xml::ForEachChild(blockNode, shared, [&](xml_tools::Node* controlled) {
            if (Xml::NodeName(controlled) != "controlled")
                return;
            const auto componentName = Xml::Text(controlled, "name", shared);
            const bool hasParam = controlled->first_attribute("param") != nullptr;
            if (componentName && hasParam)
                throw CException(name + ": controlled can't have both 'name' and 'param' attribute.", __FILE__,
                                 __LINE__);
            if (!componentName && !hasParam)
                throw CException(name + ": controlled requires either 'name' or 'param' attribute.", __FILE__,
                                 __LINE__);
            if (hasParam)
            {
                const uint32_t id = ResolveParam(controlled, "param", name, shared);
                ids.push_back(id);
                block.push_back({nullptr, static_cast<int32_t>(id)});
                return;
            }
            // Components are searched before actions, so a component hides an action of the same
            // name. A name found in neither is skipped without an error.
            const auto component = shared.namedComponents.find(*componentName);
            if (component != shared.namedComponents.end() && component->second)
            {
                if (Xml::Bool(controlled, "recursive", shared, false))
                    AddTree(component->second, block, ids);
                else if (auto* view = dynamic_cast<IViewControlled*>(component->second))
                    AddView(view, block, ids);
                return;
            }
            const auto action = shared.namedActions.find(*componentName);
            if (action != shared.namedActions.end())
                if (auto* view = dynamic_cast<IViewControlled*>(action->second))
                    AddView(view, block, ids);
        });
    });

    // A manager that controls nothing is still made (its loads and saves then
    // fail); the binding needs an id, so it holds one bound to no parameter.
    if (ids.empty())
        ids.push_back(IViewControlled::kNoParam);
    // Held by a unique_ptr so that an exception further down frees the manager.
    auto manager = std::make_unique<LocalPresetManager>(name, shared.generator, ids);
    manager->SetBlocks(std::move(blocks), std::move(presetNameIds));
    // Extension and subfolder flag are set ahead of SetFolders, which lists the presets
    // immediately.
    manager->mExtension = Xml::RequiredText(node, "extension", shared, name);
    const std::string path = Xml::RequiredText(node, "path", shared, name);
    if (path.empty())
        throw CException("Local Preset Manager : The preset path is empty.", __FILE__, __LINE__);
    manager->mShowSubfolders = Xml::Bool(node, "show-subfolders", shared, false);
    // Factory presets ship read-only with the resources; the user's own go
    // to the user's data folder.
    std::string resources = shared.resourcesFolder;
    if (!resources.empty() && resources.back() != '/')
        resources += '/';
    const std::string factory = resources + path + "/Factory/";
    const std::string dataFolder = GetUserDataFolder();
    // Without a data folder the user folder stays empty: the user list is then empty and
    // SavePreset fails with kCannotCreate.
    const std::string user = dataFolder.empty() ? std::string() : dataFolder + "/" + path + "/User/";
    manager->SetFolders(factory, user);
    manager->mSaveOnlyShownTargets = Xml::Bool(node, "save-only-shown-targets", shared, false);
    manager->mSaveAllTargets = Xml::Bool(node, "save-all-targets", shared, false);
    manager->mHistoryDescription = Xml::Text(node, "history-description", shared).value_or("");
    manager->mReverseUndo = Xml::Bool(node, "reverse-undo", shared, false);
    manager->mVerboseSave = Xml::Bool(node, "verbose-save", shared, false);
    // The attribute may be repeated on the node, one handler each. The components named must
    // already be registered in shared.namedComponents.
    for (auto* attribute = node->first_attribute("handler"); attribute;
         attribute = attribute->next_attribute("handler"))
    {
        const std::string handlerName =
            ReplaceConstants(std::string(attribute->value(), attribute->value_size()), shared.stringConstants);
        const auto it = shared.namedComponents.find(handlerName);
        if (it == shared.namedComponents.end())
            throw CException("Local Preset Manager : handler " + handlerName + " not found.", __FILE__, __LINE__);
        auto* handler = dynamic_cast<GuiHandler*>(it->second);
        if (!handler)
            throw CException("Local Preset Manager : handler " + handlerName + " not a GuiHandler.", __FILE__,
                             __LINE__);
        manager->AddHandler(handler);
    }
    // When the attribute is absent the value stays -1, which gives no parameter priority. The
    // clamp keeps a huge number from wrapping in the cast to 32 bits.
    if (const auto prioritary = Xml::RawText(node, "prioritary-param"))
    {
        const int64_t value = LocalPresets::ParseInteger(*prioritary);
        manager->mPrioritaryParam = static_cast<int32_t>(
            std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    // Without a samples manager the folder stays empty, and sample paths are then saved as empty
    // texts.
    if (shared.samplesManager)
        manager->mSamplesFolder = shared.samplesManager->GetFactorySamplesFolder();
    return manager.release();
}

}  // namespace Quarvin::JuceQuarvinLib
