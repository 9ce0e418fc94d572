// Loading an instrument into a part slot.
#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"
#include "Console/RemoteController.h"

#include "CLog.h"
#include "CTiming.h"
#include "PathUtils.h"
#include "Preset/UserDataFolder.h"
#include "Resources.h"
#include "Params/Preferences.h"
#include "Preset/PresetInstruments.h"
#include "SharedXmlFile.h"
#include "xml_tools.h"

#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include "VST3/ControllerTables.h"
#include "VST3/PresetManager.h"
#include "Interfaces/IControllerEditor.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "Params/ParameterDescriptors.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace Quarvin::WrapperLib
{

namespace
{
// The engine processor instance a description file names. Every instance
// asks for the same files: one shared reading per process.
// found: the file's stat taken when it was found.
std::string ProcessorInstanceOf(const std::string& path, const struct stat& found)
{
    std::shared_ptr<const xml_tools::XmlFileDocument> document;
    try
    {
        document = xml_tools::LoadSharedXmlFile(path, found);
        if (document == nullptr)
            return {};
    }
    catch (const std::exception&)
    {
        // The content loader reports the file's faults.
        return {};
    }
    const xml_tools::Node* root = document->document.first_node("rootnode");
    const xml_tools::Node* processor = root != nullptr ? root->first_node("processor") : nullptr;
    const xml_tools::Attribute* instance = processor != nullptr ? processor->first_attribute("instance") : nullptr;
    return instance != nullptr ? std::string(instance->value(), instance->value_size()) : std::string();
}
// The descriptor table of an instrument's description file. Files are read
// once per process, each into a table of its own: the first file a part
// reads keeps the part's table, the others get new ones.
int32_t TableIndexForFile(const std::string& path, uint32_t slot)
{
    static std::mutex mutex;
    static std::map<std::string, int32_t> tables;
    static std::set<int32_t> used{0};
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = tables.find(path); it != tables.end())
        return it->second;
    auto index = static_cast<int32_t>(slot);
    if (used.count(index) != 0)
        index = std::max<int32_t>(*used.rbegin() + 1, kNbProcessorSlots);
    used.insert(index);
    tables.emplace(path, index);
    return index;
}
} // namespace

// The voice conversion instrument names its analysis switches "Voice" + i + a
// suffix of its own; voice 1's parameter with "Analysis" in it gives it.
std::string BaseController::FindAnalysisSuffix(uint32_t slot) const
{
    static const std::string kVoice = "Voice1";
    const uint32_t count = mParamDescProxy.GetNbVstParams(slot);
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string& name = mParamDescProxy.GetDescriptor(slot, i).mName;
        if (name.size() > kVoice.size() && name.compare(0, kVoice.size(), kVoice) == 0 &&
            !std::isdigit(static_cast<unsigned char>(name[kVoice.size()])) &&
            name.find("Analysis", kVoice.size()) != std::string::npos)
            return name.substr(kVoice.size());
    }
    return {};
}

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(uint32_t tableIndex,
                                                                  const std::vector<std::string>& names)
{
    return std::make_unique<ContentLoader>(tableIndex, names);
}

bool BaseController::LoadPartInstrument(uint32_t slot, int32_t instrumentId)
{
    std::string name;
    if (instrumentId == kOwnInstrumentId)
        name = RemoveExtension(GetFileName(mParamXML)) + " Part" + std::to_string(slot);
    else if (instrumentId != 0)
        name = JuceQuarvinLib::GetInstrumentNameFromId(instrumentId);
    return LoadSlotContent(slot, instrumentId, name);
}

void BaseController::PutBackSwitchedEngines(uint32_t slot)
{
    if (!mPlugInsManager)
        return;
    // The engines the switch took away fade out from the pending positions;
    // a slot whose instrument the preset does not change plays on with a
    // new engine of that instrument.
    const uint32_t count = std::min<uint32_t>(mPlugInsManager->GetSlotCount(), kNbProcessorSlots);
    const uint32_t last = slot == 0 ? count : std::min(slot + 1, count);
    for (uint32_t s = slot; s < last; ++s)
    {
        if (mPlugInsManager->GetActiveHandler(s) != nullptr)
            continue;
        if (s == 0)
            LoadSlotContent(0, kOwnInstrumentId, {});
        else if (mSlots[s].mInstrumentId != 0)
            LoadSlotContent(s, mSlots[s].mInstrumentId, mSlots[s].mInstrumentName);
    }
}

bool BaseController::LoadSlotContent(uint32_t slot, int32_t instrumentId, const std::string& instrumentName)
{
    const bool smooth = mPlugInsManager && mPlugInsManager->GetSmoothTransition();
    if (slot == 0)
    {
        // The main instrument never changes; with smooth transitions its
        // engine is put in again so that a cached instance takes over.
        if (!smooth)
            return true;
        if (mProcessDataManager)
            mProcessDataManager->ClearSlotQueues(0, false);
        // Logs when no processor is marked main and gives processor -1.
        const ProcessorDescriptor main = ProcessorDescriptors::GetInstance()->GetMainProcessor();
        const bool put = mPlugInsManager->PutProcessorInstanceInSlot(main.mProcessorId, 0, instrumentId);
        return mPlugInsManager->BindSlotParameters(0) && put;
    }
    if (slot != 1 && slot != 2)
        return false;
    ControllerSlot& s = mSlots[slot];
    if (instrumentName == s.mInstrumentName && instrumentId == s.mInstrumentId)
    {
        bool put = true;
        if (smooth && instrumentId != 0 && mPlugInsManager)
        {
            if (mProcessDataManager)
                mProcessDataManager->ClearSlotQueues(slot, false);
            put = mPlugInsManager->PutProcessorInstanceInSlot(s.mProcessorId, slot, instrumentId);
        }
        SetSlotActiveParam(slot + 1, instrumentId);
        return put;
    }
    CTiming timing("Preload Engine " + instrumentName, CLog::kNotice, true);
    // The host's names of the part's parameters follow its new instrument,
    // however the load ends.
    struct HostTitlesFollow
    {
        BaseController& controller;
        uint32_t part;
        std::u16string before;
        ~HostTitlesFollow() { controller.TellHostPartTitlesChanged(part, before); }
    } titlesFollow{*this, slot, PartHostDescription(slot)};
    if (!s.mInstrumentName.empty())
        s.mPreferences->Save();

    std::string path;
    struct stat seen{};
    const bool found =
        !instrumentName.empty() && Resources::GetInstance()->FindFile(instrumentName + ".xml", path, true, &seen);
    int32_t processorId = -1;
    if (found && instrumentId != 0)
        processorId =
            ProcessorDescriptors::GetInstance()->FindByInstanceName(ProcessorInstanceOf(path, seen)).mProcessorId;

    if (mPlugInsManager)
    {
        if (mProcessDataManager)
            mProcessDataManager->ClearSlotQueues(slot, !smooth);
        mPlugInsManager->PutProcessorInstanceInSlot(-1, slot, 0);
    }
    s.mProcessorId = -1;
    if (mPluginPresetManager)
        mPluginPresetManager->ResetPartPreset(slot);
    UnloadSlotGui(slot);
    s.mInstrumentName = instrumentName;
    // The samples manager goes with the actions; the editor forgets it first.
    if (mEditor)
        mEditor->ForgetSamplesManager(slot);
    mActions->ClearSlot(slot);
    mReservedControllers[slot] = {};

    // The instrument's own files are found first while it loads; the
    // process-wide list is put back however this returns.
    ScopedResourcesFront restoreResources;
    if (found)
        Resources::GetInstance()->AddNewResourcesPath(GetParentFolder(path));

    std::optional<int32_t> tableIndex = -1;
    if (found)
    {
        const int32_t table = TableIndexForFile(path, slot);
        std::unique_ptr<ContentLoader> loader = CreateContentLoader(static_cast<uint32_t>(table), {});
        std::string hostName = mHostName;
        if (loader->LoadOnce(path, &hostName) == 2)
        {
            CLog::Log("param", CLog::kError, "The parameter file '", path, "' has not been parsed correctly");
            return false;
        }
        InstrumentParamDesc::ClearMidiAssignable(loader->GetInstrumentParamDesc().mVstParamDescriptors);
        tableIndex = table;
    }
    s.mInstrumentId = instrumentId;
    if (!CreateAndAddAllParameters(slot, tableIndex))
        return false;
    s.mAnalysisSuffix = instrumentId == 26 ? FindAnalysisSuffix(slot) : std::string();
    bool bound = true;
    if (!instrumentName.empty())
    {
        try
        {
            CreateAndAddAllParamActions(slot, instrumentName);
        }
        catch (...)
        {
            // Logged with the file name; the part plays without the rest of its actions.
        }
        if (mPlugInsManager && instrumentId != 0)
        {
            if (mProcessDataManager)
                mProcessDataManager->ClearSlotQueues(slot, !smooth);
            bound = mPlugInsManager->PutProcessorInstanceInSlot(processorId, slot, instrumentId);
            s.mProcessorId = processorId;
            mActions->SelectInstrument(slot);
            SetUpSlotStreams(slot);
        }
        BuildReservedControllers(slot, instrumentName);
        SetPartPreferencesFolder(slot, instrumentName, path);
    }
    UpdatePartForwarding(slot);
    UpdateShownValueFollowers(slot);
    if (mRemoteController)
        mRemoteController->ForgetParamNames(slot);
    SetSlotActiveParam(slot + 1, instrumentId);
    // Sent once everything above has written the part's values, so that a
    // later send finds nothing changed.
    if (!instrumentName.empty() && mPlugInsManager && instrumentId != 0 && !mPartSendsDeferred)
        bound = SendSlotValuesToEngines(slot) && bound;
    return bound;
}

void BaseController::SetUpSlotStreams(uint32_t slot)
{
    if (!mPlugInsManager || !mProcessDataManager)
        return;
    if (slot >= mPlugInsManager->GetSlotCount())
    {
        CLog::Log("process", CLog::kError, "invalid processor slot id");
        return;
    }
    PlugInHandler* handler = mPlugInsManager->GetActiveHandler(slot);
    if (handler == nullptr)
        return;
    mProcessDataManager->SetFeedbackStreamCount(slot, handler->GetFeedbackNumber(),
                                                mProcessDataManager->GetStreamRate());
    BindSlotStreams(slot);
}

void BaseController::SetPartPreferencesFolder(uint32_t slot, const std::string& instrumentName,
                                              const std::string& descriptionPath)
{
    // The preferences file is "tmp/plugin.pref.xml" in the instrument's
    // folder: the installed one when it exists, else one of the user's data
    // folder (the description's folder may be read-only).
    const std::string installed = Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/" + instrumentName;
    std::error_code error;
    if (std::filesystem::is_directory(installed, error))
    {
        mSlots[slot].mPreferences->SetFolder(installed + "/tmp");
        return;
    }
    if (descriptionPath.empty())
        return;
    const std::string data = JuceQuarvinLib::GetUserDataFolder();
    if (data.empty())
        return;
    const std::string tmp = data + "/parts/" + instrumentName + "/tmp";
    mSlots[slot].mPreferences->SetFolder(tmp);
    if (!std::filesystem::exists(tmp, error))
        std::filesystem::create_directories(tmp, error);
}

} // namespace Quarvin::WrapperLib
