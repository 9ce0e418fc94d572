// Construction, initialization, termination and the small services of the
// plug-in object.
#include "VST3/BaseController.h"
#include "VST3/ControllerMappingHost.h"
#include "actions/IActionHost.h"
#include "Console/RemoteController.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerActions.h"
#include "VST3/ControllerTables.h"
#include "VST3/HostDetection.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"

#include "Console/ConsolePresetAccess.h"
#include "PresetDB/BrowseTree.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserPump.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "CLog.h"
#include "LogAssert.h"
#include "LogLines.h"
#include "MultiThreadLoader.h"
#include "PathUtils.h"
#include "Resources.h"
#include "xml_tools.h"

#include "Params/Preferences.h"
#include "Preset/PresetFiles.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/PresetSchema.h"
#include "Preset/PresetParamWrapper.h"
#include "VST3/PresetManager.h"
#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
// Host values stored on another thread are taken at most this often.
constexpr int kQueuedHostValuesMs = 10;
// Controllers between initialize and terminate; host UI thread only.
std::vector<BaseController*>& RunningControllers()
{
    // A local static is built on the first call, so the list does not depend on the order in which
    // global objects of different files are initialized. Callers get the list itself and change it
    // in place.
    static std::vector<BaseController*> list;
    return list;
}

// Guards the live count together with taking and releasing the log configuration, so that both
// change as one step when instances are made and destroyed on different threads.
std::mutex& LiveCountMutex()
{
    static std::mutex m;
    return m;
}
// Counts constructed objects, from constructor to destructor. RunningControllers is narrower: a
// controller enters it in initialize and leaves it in terminate.
int32_t sLiveControllerCount = 0;

// Tests by opening the file for reading, so a file that exists but may not be read counts as
// absent.
bool CanOpen(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

// Used when the constructor gets no module name. A file extension may still be on the result;
// InitXMLFileNames cuts it.
std::string ModuleBaseName()
{
    return StripLibPrefix(GetFileName(GetDyLibFullPath()));
}

// Widens byte by byte, which is right for ASCII only: a two-byte UTF-8 character would become two
// UTF-16 units. The callers here pass fixed ASCII names and numbers.
std::u16string ToU16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The host's program changes: "ProgramChange1" to "ProgramChange<count>",
// each name written when a host asks for it. A list that is renamed, given
// attributes or grown holds its names as the SDK's list does from then on.
class NumberedProgramList final : public Vst::ProgramList
{
public:
    // Sets the count but leaves programNames empty. That pair, a count above zero with no stored
    // names, is the state in which names are computed on demand; a negative count gives an empty
    // list.
    NumberedProgramList(const Vst::TChar* name, Vst::ProgramListID id, Vst::UnitID unit, int32 count)
        : ProgramList(name, id, unit)
    {
        info.programCount = std::max<int32>(count, 0);
    }

    tresult getProgramName(int32 index, Vst::String128 name) override
    {
        // The base class answers once real names are stored, and also for an index out of range.
        // Otherwise the name comes from the index: 0 gives "ProgramChange1", 127 gives
        // "ProgramChange128".
        if (!programNames.empty() || index < 0 || index >= info.programCount)
            return ProgramList::getProgramName(index, name);
        const std::u16string text = ToU16(NumberedName(index));
        // String128 holds 128 units, so at most 127 are copied and the last place stays free for
        // the terminating zero.
        const size_t length = std::min<size_t>(text.size(), 127);
        std::copy_n(text.data(), length, name);
        name[length] = 0;
        return kResultTrue;
    }
    tresult setProgramName(int32 index, const Vst::String128 name) override
    {
        // The base class changes an entry of programNames, so the computed names have to be stored
        // there first.
        Materialize();
        return ProgramList::setProgramName(index, name);
    }
    int32 addProgram(const Vst::String128 name) override
    {
        Materialize();
        return ProgramList::addProgram(name);
    }
    bool setProgramInfo(int32 index, Vst::CString attributeId, const Vst::String128 value) override
    {
        Materialize();
        return ProgramList::setProgramInfo(index, attributeId, value);
    }
    // The SDK builds its list parameter from programNames. Without the stored names the host would
    // get a parameter with no entries.
    Vst::Parameter* getParameter() override
    {
        Materialize();
        return ProgramList::getParameter();
    }

private:
    static std::string NumberedName(int32 index) { return "ProgramChange" + std::to_string(index + 1); }
    // Stores the computed names in the base class. It does its work once: afterwards programNames
    // is filled and the first test returns. The calls name ProgramList explicitly, because the
    // override of addProgram would come back here.
    void Materialize()
    {
        if (!programNames.empty() || info.programCount == 0)
            return;
        const int32 count = info.programCount;
        // The SDK's addProgram raises programCount by one per name. Starting from zero, 128 names
        // end at 128; without the reset the count would end at 256.
        info.programCount = 0;
        for (int32 index = 0; index < count; ++index)
            ProgramList::addProgram(ToU16(NumberedName(index)).c_str());
    }
};

} // namespace

// Each slot owns a Preferences object from its construction on, so code may use mPreferences of a
// slot that has no instrument loaded yet. Constructor and destructor stand here, where Preferences
// is a complete type, as deleting it through the unique_ptr requires.
ControllerSlot::ControllerSlot() : mPreferences(std::make_unique<Preferences>()) {}
ControllerSlot::~ControllerSlot() = default;

// ---------------------------------------------------------------------------
// Construction

BaseController::BaseController(const std::string& moduleName)
    : mParamMappingMgr(this, this, &mParamDescProxy),
      mUndoSystem(std::make_unique<UndoSystem>()),
      mLiveness(std::make_shared<BaseController*>(this))
{
    // JUCE's message handling has to be up before the objects below are made. JUCE counts these
    // initialisers, so it stays up as long as one instance in the process still holds one.
    mJuceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    mMessageThread = std::make_unique<MessageThreadAttachment>();
    mActions = std::make_unique<ControllerActions>(*this);
    mMappingHost = std::make_unique<ControllerMappingHost>(*this);
    // The mapping manager is a member built in the initializer list, before the mapping host
    // exists, so its host can only be handed over here.
    mParamMappingMgr.SetHost(mMappingHost.get());
    mParamMappingMgr.SetAudioValueReader([this](uint32_t id, float& value) { return GetParamFloat(id, value); });
    CLog::Log("init", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ BaseController ] ",
              static_cast<const void*>(this));
    {
        // Taken under the same lock as the count and given back in the destructor, one release for
        // one acquire.
        std::lock_guard lock(LiveCountMutex());
        AcquireLogConfiguration();
        ++sLiveControllerCount;
    }
    InitXMLFileNames(moduleName.empty() ? ModuleBaseName() : moduleName);
}

// A count of 1 on entry means that this call drops the last reference and deletes the object.
// While other owners remain, the drain goes on running.
Steinberg::uint32 PLUGIN_API BaseController::release()
{
    // The drain calls into this object from the message thread: it ends
    // before the destructors begin to take the object apart (a host that
    // terminated first has ended it already).
    if (getRefCount() == 1 && mProcessDataManager)
        mProcessDataManager->StopDrain();
    // The object may be deleted inside this call, so no member may be touched after it.
    return SingleComponentEffect::release();
}

BaseController::~BaseController()
{
    // An exception that leaves a destructor ends the whole process, so whatever the teardown
    // throws is caught and dropped at the end.
    try
    {
        CLog::Log("exit", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ ~BaseController ] ",
                  static_cast<const void*>(this), " FirstCtorLastDtor::Id ", GetLiveControllerCount());
        LOG_ASSERT("internal", mPlugView == nullptr, "PlugView should have been reset in terminate");
        // The console uses the controller: it goes first.
        mRemoteController.reset();
        mQueuedHostValuesTimer.Stop();
        // Weak pointers taken from this token expire here, before the objects below are taken
        // apart.
        mLiveness.reset();
        {
            // Timers of these objects run on the message thread: keep it
            // out while they go. Engines first: nothing may process while
            // the rest goes.
            ScopedMessageThreadAccess access;
            mProcessDataManager.reset();
            mPlugInsMixer.reset();
            mPlugInsManager.reset();
            // Released without terminate: the interface's widgets and timers
            // hold the actions and parameters below, so they go before them.
            mPartChangeTimer.reset();
            mNKSColorTimer.reset();
            mPendingPartChanges.clear();
            mEditor.reset();
            mMessageListener.reset();
            mActions.reset();
            mSpeech.reset();
            for (auto& slot : mSlots)
                slot.mParamActions.clear();
            DestroyPresetBrowser();
            // Points into the object that mPresetManager owns, so it is cleared before the owner
            // lets that object go.
            mPluginPresetManager = nullptr;
            mPresetManager.reset();
        }
        ClearUnitsAndProgramLists();
        // Still set only when terminate did not run to its end after an initialize that entered
        // the list. Without the removal the list would keep a pointer to a destroyed controller.
        if (mInRunningList)
        {
            auto& running = RunningControllers();
            running.erase(std::find(running.begin(), running.end(), this));
        }
        {
            std::lock_guard lock(LiveCountMutex());
            --sLiveControllerCount;
            ReleaseLogConfiguration();
        }
    }
    catch (...)
    {
    }
}

// Includes controllers that were made but never initialized, and takes the lock because
// constructors and destructors change the count under it.
int32_t BaseController::GetLiveControllerCount()
{
    std::lock_guard lock(LiveCountMutex());
    return sLiveControllerCount;
}

// Reads the list without a lock, so it is subject to the same thread rule as the list: the host's
// UI thread.
size_t BaseController::GetRunningControllerCount()
{
    return RunningControllers().size();
}

// Derives the paths of the instrument's files from one base name. A path left empty means that
// there is no such file, and later steps test for that. Missing main and interface files are
// logged as errors, a missing actions file only as a notice.
void BaseController::InitXMLFileNames(const std::string& executableName)
{
    // Cuts the extension only if the last dot comes after the last slash: "lib/Synth.vst3" becomes
    // "lib/Synth", while "pack.d/Synth" keeps its name, since its dot belongs to the folder.
    std::string base = executableName;
    const auto dot = base.rfind('.');
    const auto slash = base.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || slash < dot))
        base.erase(dot);

    auto* resources = Resources::GetInstance();
    if (!resources->FindFile(base + ".xml", mParamXML, true))
    {
        mParamXML.clear();
        CLog::Log("description", CLog::kError, "assert fail  => fileStatus\nat file : ", SourceBaseName(__FILE__),
                  " +", __LINE__, "\n[XML] File not found, unlock and exit.\n[LOG] ## filename = ", base + ".xml",
                  "\n[LOG] ## mParamXML = ", mParamXML);
    }
    if (!resources->FindFile(base + "_actions.xml", mActionsXML, false))
    {
        mActionsXML.clear();
        CLog::Log("description", CLog::kNotice, "There's no parameter actions XML.");
    }
    // Controller files are looked for beside the main parameter file: the one named "controllers"
    // first, then the common one. If neither opens, the path is emptied and the set-up of output
    // MIDI controllers is skipped.
    const std::string folder = GetParentFolder(mParamXML);
    mControllersMidiXML = folder + "/controllers/controllers.prefmidi.xml";
    if (!CanOpen(mControllersMidiXML))
    {
        mControllersMidiXML = folder + "/controllers/controllers-common.prefmidi.xml";
        if (!CanOpen(mControllersMidiXML))
            mControllersMidiXML.clear();
    }
    if (!resources->FindFile(base + "_gui.xml", mGUIXML, true))
    {
        mGUIXML.clear();
        CLog::Log("description", CLog::kError, "assert fail  => fileStatus\nat file : ", SourceBaseName(__FILE__),
                  " +", __LINE__, "\n[XML] File not found, unlock and exit.\n[LOG] ## filename_gui = ",
                  base + "_gui.xml", "\n[LOG] ## mGUIXML = ", mGUIXML);
    }
}

// ---------------------------------------------------------------------------
// Initialization

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    ScopedMessageThreadAccess access;
    // A live instance is never set up twice: the running list would grow and
    // the output MIDI manager would be replaced under the audio thread.
    if (mIsInitialized.load() || mInitializeDone)
    {
        CLog::Log("init", CLog::kWarning, "initialize called on an initialized instance: ignored");
        // A repeated call is answered with success, since the instance is in the state the host
        // asked for.
        return kResultOk;
    }
    LOG_HOST_CALLBACK_IN("initialize");
    NoteInstanceStarting();
    CLog::Log("description", CLog::kNotice, "VST3 32 bits");
    // Loading asks for the macros' titles many times over: each is made once, at the end.
    ParamMappingMgr::DisplayNameBatch macroTitles(mParamMappingMgr);
    // Like the batch above, this object lives until initialize returns by whatever path, the early
    // failures included.
    ParamMappingMgr::SetUpHold snapshots(mParamMappingMgr);
    try
    {
        auto& running = RunningControllers();
        if (running.empty())
            CLog::Log("gui", CLog::kNotice, "JUCE INITIALIZE GUI");
        else
            CLog::Log("gui", CLog::kError, "JUCE already initialized, ", running.size(), " running.");
        // An initialize that failed half way leaves the controller in the list, and the host may
        // try again. The flag keeps the second attempt from adding the same pointer twice.
        if (!mInRunningList)
        {
            running.push_back(this);
            mInRunningList = true;
        }

        mMessageListener = std::make_unique<BaseControllerMessageListener>(*this);
        CreateOutputMidiManager();

        // The SDK base class keeps the context it was given until terminate. One that is still
        // held comes from an attempt that failed after the base class was set up, and terminate
        // has to run before another can succeed.
        if (hostContext != nullptr)
            return kResultFalse;
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        mMessageThread->AttachHostContext(context);

        auto* resources = Resources::GetInstance();
        const std::string resourcesFolder = GetParentFolder(mParamXML);
        CLog::Log("description", CLog::kNotice, "Set Resources Folder to : ", resourcesFolder);
        // Must come before SetUpUserDataFolder, which reads the resources folder back to find the
        // factory presets and the older settings files.
        if (!resourcesFolder.empty())
            resources->SetResourcesFolder(resourcesFolder);
        SetUpUserDataFolder();

        auto presetManager = std::make_unique<PresetManager>(this);
        // A non-owning pointer kept beside the owner, for calls such as GetWrapper. Wherever
        // mPresetManager is reset, this pointer has to be cleared too.
        mPluginPresetManager = presetManager.get();
        mPresetManager = std::move(presetManager);
        // Without a home (no data folder at all) saves go beside the factory presets, as they used to.
        const std::string userPresets = JuceQuarvinLib::GetUserPresetsFolder();
        mPresetManager->SetPresetsRoot(userPresets.empty() ? JuceQuarvinLib::GetPresetsFolder() : userPresets);
        mPresetManager->AddListener(this);
        // The GUI file names the browser's instruments; without one there is no browser.
        mBrowserInstruments = ReadBrowserInstruments();
        // The database and the user's presets live in the user's data
        // folder; the factory presets are indexed where they ship.
        if (const std::string database = mBrowserInstruments.empty() ? std::string() : PresetDatabasePath();
            !database.empty())
        {
            // Normally the database lies in the presets root and nothing is added. When
            // PresetDatabasePath falls back to the session folder, the two differ, and the user's
            // presets have to be named as an extra folder.
            if (std::filesystem::path(database).parent_path() != mPresetManager->GetPresetsRoot())
                mExtraPresetsFolders.push_back(mPresetManager->GetPresetsRoot());
            // Path and existence are noted before the browser is made, because afterwards one
            // could no longer tell whether the file had been there already.
            mNotedPresetDatabase = database;
            mNotedPresetDatabaseExisted = JuceQuarvinLib::SomethingExistsAt(database);
            // Nothing is opened yet. The browser is made when the preset manager calls the maker
            // set below or when createView runs, whichever comes first.
            DeferPresetBrowser(database);
            mPresetManager->SetBrowserMaker([this] { CreateDeferredPresetBrowser(); });
        }
        // Follows SetUpUserDataFolder, which points these preferences at the user's settings
        // folder and copies missing files there.
        mSlots[0].mPreferences->Load();

        std::vector<std::string> controllerNames;
        if (!mControllersMidiXML.empty())
            controllerNames = OutputMidiManager::ParseControllerNames(mControllersMidiXML);
        mContentLoader = std::make_unique<ContentLoader>(0, controllerNames);

        // Emptied first, so that a second initialize with another context, or with none, does not
        // keep the earlier host's name.
        mHostName.clear();
        if (context != nullptr)
        {
            // The smart pointer asks the context for the interface and stays null if the host does
            // not offer it. The name then stays empty.
            FUnknownPtr<Vst::IHostApplication> app(context);
            Vst::String128 name = {};
            if (app && app->getName(name) == kResultOk)
                mHostName = Utf16ToUtf8(name, 128);
        }

        // The loader receives a pointer to a copy, so nothing it does with the string can change
        // mHostName.
        std::string hostName = mHostName;
        const int loadResult = mContentLoader->LoadOnce(mParamXML, &hostName);
        // The version goes to two places, the preset wrapper and the current preset's identity,
        // and is set before presets are applied further down.
        mResourcesVersion = mContentLoader->GetInstrumentParamDesc().GetInstrumentVersionGenerated();
        mPluginPresetManager->GetWrapper()->SetInstrumentVersion(kOwnInstrumentId, mResourcesVersion);
        mPresetManager->GetState().mPresetData.mId.mInstrumentVersion = mResourcesVersion;
        if (loadResult == 2)
            return kResultFalse;

        mSlots[0].mInstrumentId = kOwnInstrumentId;
        LoadMonoStereoDefaultPreset(kProductKind == 5 ? "Stereo" : "");
        if (!CreateAndAddAllParameters(0))
            return kResultFalse;

        // The SDK containers take over these raw pointers. Unit 1, "Program", is a child of the
        // root and owns program list 0 with its 128 entries; getUnitByBus answers with the same
        // unit 1.
        addUnit(new Vst::Unit(ToU16("Root").c_str(), Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));
        addUnit(new Vst::Unit(ToU16("Program").c_str(), 1, Vst::kRootUnitId, 0));
        addProgramList(new NumberedProgramList(ToU16("ProgramList").c_str(), 0, 1, 128));

        CreateMainSlotActions();
        if (!InitProcessing())
            return kResultFalse;
        ApplyEngineCacheSettings();

        // A main engine that mixes inputs plays the instrument's parts: each
        // part gets the instrument's own part description until presets
        // choose other instruments.
        if (PlugInHandler* main = mPlugInsManager->GetActiveHandler(0);
            main != nullptr && main->GetInfo()->mInputNumber != 0)
        {
            // Parts are named after the main file without folder and extension: for "Synth.xml"
            // part 1 is looked up as "Synth Part1", part 2 as "Synth Part2".
            const std::string base = RemoveExtension(GetFileName(mParamXML));
            // Cleared however the loads end: a later load sends its part itself.
            struct DeferredPartSends
            {
                bool& deferred;
                ~DeferredPartSends() { deferred = false; }
            } deferredSends{mPartSendsDeferred};
            // While this is set the part loads below leave their values unsent. The loop starts at
            // 1, as slot 0 is the main engine, and stops at the smaller of the two slot counts:
            // with 3 engine slots, and at least as many in the controller, it loads parts 1 and 2.
            // A part that fails is logged and does not fail initialize.
            mPartSendsDeferred = true;
            for (uint32_t part = 1; part < std::min<uint32_t>(mPlugInsManager->GetSlotCount(), kNbProcessorSlots); ++part)
                if (!LoadSlotContent(part, kOwnInstrumentId, base + " Part" + std::to_string(part)))
                    CLog::Log("init", CLog::kError, "part ", part, " of ", base, " could not be loaded");
        }
        PublishExtraHostParameters();

        // Either way below every loaded slot not sent yet is sent, the parts
        // too: each value reaches its engine once, after the default preset.
        if (!mDefaultPreset.mId.mName.empty() && !mDefaultPreset.mId.mPackName.empty())
            mDefaultPresetApplied = setStateFromPresetData(mDefaultPreset, true);
        else
        {
            // IsBuildingGui answers true for as long as this flag is set, so code that asks it
            // treats the sending like a build of the interface.
            mSendingSlotValues.store(true);
            SendSlotValuesToEngines(0, false);
            mSendingSlotValues.store(false);
        }
        // Placed after the default values, so that whatever it applies replaces them and is not
        // overwritten by them.
        ApplySavedValuesToSlot(0);

        // Registered only now, so the values set while loading did not come back through these
        // listeners as changes. That is also why the takeover value below is passed to
        // OnParamChanged by hand.
        ListenToReservedParameters(true);
        // The stored takeover setting holds from the start.
        if (BaseParameter* takeover = GetSpecialParam(kSpecialMidiTakeOverMode, 0))
            OnParamChanged(takeover->GetId(), takeover->GetValue(), kOriginInternal);
        if (const auto panic = mParamDescProxy.GetParamIndex(0, "Panic"))
            mPanicParamIndex = static_cast<int32_t>(*panic);

        const std::string resources0 = RemoveTrailingSeparators(resources->GetResourcesFolder());
        LoadMidiConfigurations(resources0);

        // A hardware controller's filter display starts on its first item.
        if (mPresetManager)
            mPresetManager->SetHardwareFilterDisplay(0.f);
        OnInitialized();
        // Set only after the steps that can return a failure. An early return therefore leaves the
        // instance uninitialized: createView gives no view, and the guard at the top lets the host
        // try again.
        mIsInitialized.store(true);
        mTerminated.store(false);
        // Stopped by terminate: a host may initialize again.
        mQueuedHostValuesTimer.StartOnDemand(kQueuedHostValuesMs);
        // Its pages resident before a host's audio thread writes there.
        mQueuedHostValues.MakeResident();
        // From here SetGuiVisible also edits parameters; before that it only stores its flag.
        mInitializeDone = true;
        // Limits reach the engines only once the instance counts as initialized.
        mActions->SelectInstruments();
        mParamMappingMgr.SetReady(true);
        mSelectingInitialSlot = true;
        mParamMappingMgr.SelectSlot(0);
        mSelectingInitialSlot = false;
        // Slots count from 1 in this call but from 0 in mSlots, so slot number 1 reports the
        // instrument of mSlots[0].
        for (uint32_t k = 1; k <= kNbProcessorSlots; ++k)
            SetSlotActiveParam(k, mSlots[k - 1].mInstrumentId);

        const int hostKind = GetHostApplicationType();
        mHostFamily = GetHostGroup(hostKind);
        // Digital Performer is given none of the engines' output MIDI events.
        constexpr int kDigitalPerformer = 14;
        if (hostKind == kDigitalPerformer && mProcessDataManager)
            mProcessDataManager->SetSendMidiToHost(false);
        LOG_HOST_CALLBACK_OUT("initialize");
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        // Thrown on only when the log configuration asks for it.
        CHECK_ASSERT_TEXT(e.what());
    }
    catch (...)
    {
        CHECK_ASSERT(false);
    }
    // Reached after a caught exception, when the log configuration did not ask for it to be thrown
    // on.
    return kResultFalse;
}

// Builds the engine objects and declares the host's buses. The stereo output and the MIDI input
// exist for every instrument; the other buses depend on what the engine in slot 0 reports about
// itself, so they are added only after the factories are loaded.
bool BaseController::InitProcessing()
{
    addAudioOutput(reinterpret_cast<const Vst::TChar*>(u"Stereo Out"), Vst::SpeakerArr::kStereo);
    addEventInput(reinterpret_cast<const Vst::TChar*>(u"Midi In"), 0);

    // Objects left from an earlier attempt go before new ones are made, so two sets of engines do
    // not exist side by side.
    mProcessDataManager.reset();
    mPlugInsMixer.reset();
    mPlugInsManager.reset();
    mPlugInsManager = std::make_unique<PlugInsManager>();
    mProcessDataManager = std::make_unique<ProcessDataManager>();
    // Made last because it is given references to the other two.
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);

    // Both loading steps run even if the first one fails, so the log shows each failure. The
    // result is returned only at the end.
    bool ok = true;
    if (!mPlugInsManager->Init(this))
    {
        CLog::Log("init", CLog::kError, "mPlugInsManager->Init(this) failed: ", SourceBaseName(__FILE__), ":",
                  __LINE__, " [ bool Quarvin::WrapperLib::BaseController::InitProcessing() ] ");
        ok = false;
    }
    if (!mPlugInsManager->LoadPlugInsFactories())
    {
        CLog::Log("init", CLog::kError, "mPlugInsManager->LoadPlugInsFactories() failed: ", SourceBaseName(__FILE__),
                  ":", __LINE__, " [ bool Quarvin::WrapperLib::BaseController::InitProcessing() ] ");
        ok = false;
    }
    mProcessDataManager->SetUp(this);
    // The CPU load parameter is optional; an instrument without it leaves the mixer without an id
    // to report to.
    if (const auto cpu = GetReservedInternalParamIdEntry(kReservedCpu, 0))
        mPlugInsMixer->SetCpuParamId(static_cast<int32_t>(*cpu));

    if (mPlugInsManager->GetSlotCount() == 0)
        CLog::Log("process", CLog::kError, "invalid processor slot id");
    else if (PlugInHandler* handler = mPlugInsManager->GetActiveHandler(0))
    {
        const Processor::SProcessorInfo& info = *handler->GetInfo();
        mProcessDataManager->SetFeedbackStreamCount(0, info.mFeedbackNumber, 0.f);
        // A main engine of several slots takes the parts as its inputs: the
        // host has no audio to give it.
        if (info.mInputNumber != 0 && mPlugInsManager->GetSlotCount() < 2)
            addAudioInput(reinterpret_cast<const Vst::TChar*>(u"Stereo In"), Vst::SpeakerArr::kStereo);
        if (info.mSideChainNumber != 0)
        {
            // The side chain is normally an auxiliary bus. It becomes a main bus under the VST2
            // wrapper, and in the standalone program when the engine has no audio input of its
            // own.
            const bool main = mHostName == kVst2WrapperHostName ||
                              (mHostName == "Standalone Quarvin" && info.mInputNumber == 0);
            addAudioInput(reinterpret_cast<const Vst::TChar*>(u"Sidechain"),
                          IsAAXWrapper() ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo,
                          main ? Vst::kMain : Vst::kAux);
        }
        if (info.mBlockMidiOutput != 0)
            addEventOutput(reinterpret_cast<const Vst::TChar*>(u"Midi Out"), 0);
    }
    return ok;
}

// Adds or removes this object as listener over the same set of ids, so terminate can undo what
// initialize did. It relies on the id tables and the parameters still being there at that time.
void BaseController::ListenToReservedParameters(bool listen)
{
    auto apply = [&](uint32_t id) {
        // An id without a parameter is passed over, which lets the same walk serve instruments
        // that lack some of the reserved parameters.
        BaseParameter* p = FindParameter(id);
        if (p == nullptr)
            return;
        if (listen)
            p->AddListener(this);
        else
            p->RemoveListener(this);
    };
    // Each entry of a row is the first id of a run of consecutive parameters, and -1 marks one
    // that the instrument does not have. An entry of 100 with a run length of 3 covers 100, 101
    // and 102; where the runs table is shorter than the row, the length is 1.
    auto walk = [&](const auto& row, const auto& runs) {
        for (size_t i = 0; i < row.size(); ++i)
        {
            if (row[i] == -1)
                continue;
            const uint32_t count = i < runs.size() ? runs[i] : 1;
            for (uint32_t k = 0; k < count; ++k)
                apply(static_cast<uint32_t>(row[i]) + k);
        }
    };
    walk(mSpecialParamIds.mSpecial[0], kSpecialParamRuns);
    walk(mSpecialParamIds.mReservedVst[0], kReservedVstParamRuns);
    walk(mSpecialParamIds.mReservedInternal[0], kReservedInternalParamRuns);
    // And the host parameter of id 2, whatever the instrument puts there.
    constexpr uint32_t kListenedHostParamId = 2;
    if (FindParameterQuiet(kListenedHostParamId) != nullptr)
        apply(kListenedHostParamId);
    // The host's bypass set on the controller side reaches the audio path.
    if (const uint32_t bypass = mBypassParamId.load(); bypass != kInvalidParamId && bypass != kListenedHostParamId)
        apply(bypass);
}

// ---------------------------------------------------------------------------
// Termination

tresult PLUGIN_API BaseController::terminate()
{
    ScopedMessageThreadAccess access;
    tresult result = kResultFalse;
    CLog::Log("exit", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ terminate ] ");
    try
    {
        // Raised before anything is taken down, so that code which checks it sees the shutdown
        // from its start.
        mTerminated.store(true);
        mQueuedHostValuesTimer.Stop();
        ShowHardwareDisplayText("");

        // Each object is moved out of its member before it is destroyed. The member is already
        // null while the destructor runs, so a call that comes back into the controller meanwhile
        // finds no engine instead of one half gone.
        auto engines = std::move(mProcessDataManager);
        engines.reset();
        auto mixer = std::move(mPlugInsMixer);
        mixer.reset();
        auto manager = std::move(mPlugInsManager);
        manager.reset();

        // Has to happen while the parameters still exist; they are cleared further down.
        ListenToReservedParameters(false);
        if (mOutputMidiManager)
            mOutputMidiManager->RemoveParamListeners();
        mParamMappingMgr.Terminate();

        // The view belongs to the host: detach it instead of releasing
        // references we do not own.
        if (mPlugView != nullptr)
        {
            mPlugView = nullptr;
            SetGuiVisible(false);
        }
        // The interface's widgets listen to parameters that go below.
        mPartChangeTimer.reset();
        mNKSColorTimer.reset();
        mPendingPartChanges.clear();
        mEditor.reset();

        // Saving comes before the actions, the preset manager and the parameters are taken down
        // below. Without a settings folder the MIDI mappings are not written.
        if (const std::string settings = JuceQuarvinLib::GetUserSettingsFolder(); !settings.empty())
            SaveMIDIConfigs(settings + "/plugin.prefmidi.xml");
        // Parts first: a part whose file is the main slot's (its description
        // beside the main one) must not overwrite the main slot's values.
        for (uint32_t slot = kNbProcessorSlots; slot-- > 0;)
            SaveParamValueForSlot(slot);

        mActions->Terminate();
        DestroyPresetBrowser();
        mPluginPresetManager = nullptr;
        mPresetManager.reset();
        for (auto& slot : mSlots)
        {
            slot.mVstParameters.clear();
            slot.mInternalParameters.clear();
            slot.mInstrumentName.clear();
        }
        mPublishedPartParams.clear();
        mPublishedSettingParams.clear();
        // Done before the base class terminates, since each program list has this controller
        // registered as a dependent and must let go of it first.
        ClearUnitsAndProgramLists();

        CLog::Log("exit", CLog::kDebug, "Out : ", SourceBaseName(__FILE__), ":", __LINE__, " [ terminate ] ");
        // Precedes the base class's terminate, which drops the host context that the attachment
        // was given.
        mMessageThread->DetachHostContext();
        result = SingleComponentEffect::terminate();
        mMidiCCHelpers.Attach(nullptr); // listed with the other parameters, gone with them
        // Cleared near the end, after the teardown. With both flags down, a later initialize runs
        // the whole set-up again.
        mIsInitialized.store(false);
        mInitializeDone = false;

        auto& running = RunningControllers();
        if (mInRunningList)
        {
            // The flag says that the controller is in the list, so the search finds it. Erasing
            // the end position would be undefined behaviour.
            running.erase(std::find(running.begin(), running.end(), this));
            mInRunningList = false;
        }
        if (running.empty())
        {
            CLog::Log("gui", CLog::kNotice, "JUCE SHUTDOWN GUI ", running.size(), " instance");
            // What the instances share for their interfaces is given up only when the last running
            // controller leaves, and only if a function for it was registered.
            if (const SharedGuiRelease release = GetSharedGuiRelease())
                release();
        }
        else
            CLog::Log("gui", CLog::kError, "JUCE shutdowned asked, still ", running.size(), " running.");
        return result;
    }
    catch (const std::exception& e)
    {
        // Logged first, because the check that follows may throw the exception on to the host.
        LogTerminateFailure(&e);
        // Thrown on only when the log configuration asks for it.
        CHECK_ASSERT_TEXT(e.what());
    }
    catch (...)
    {
        LogTerminateFailure(nullptr);
        CHECK_ASSERT(false);
    }
    return kResultFalse;
}

// ---------------------------------------------------------------------------
// Editor attachment

namespace
{
// Holds the function that makes editors; null until SetControllerEditorFactory is called. The
// controller reaches its editor only through this hook, and without one createView returns no
// view.
ControllerEditorFactory& EditorFactorySlot()
{
    static ControllerEditorFactory factory = nullptr;
    return factory;
}
}  // namespace

void SetControllerEditorFactory(ControllerEditorFactory factory)
{
    EditorFactorySlot() = factory;
}

ControllerEditorFactory GetControllerEditorFactory()
{
    return EditorFactorySlot();
}

namespace
{
// Same arrangement as the editor factory: null means that nothing has to be released. terminate
// calls the function when the running list becomes empty.
SharedGuiRelease& SharedGuiReleaseSlot()
{
    static SharedGuiRelease release = nullptr;
    return release;
}
}  // namespace

void SetSharedGuiRelease(SharedGuiRelease release)
{
    SharedGuiReleaseSlot() = release;
}

SharedGuiRelease GetSharedGuiRelease()
{
    return SharedGuiReleaseSlot();
}

IPlugView* PLUGIN_API BaseController::createView(FIDString)
{
    ScopedMessageThreadAccess access;
    // Any view name gets the editor.
    if (!mIsInitialized.load())
        return nullptr;
    if (!mEditor)
    {
        const ControllerEditorFactory factory = GetControllerEditorFactory();
        if (factory == nullptr)
            return nullptr;
        // Made for the first view and kept after that view closes, so a reopened window gets the
        // same editor. terminate or the destructor lets it go.
        mEditor = factory(*this);
    }
    // The first opening of the interface is one of the moments at which the put-off preset browser
    // is really made.
    CreateDeferredPresetBrowser();
    // The destination selectors made by the build show their mappings once it ends.
    mParamMappingMgr.RefreshMappedParams(true);
    try
    {
        IPlugView* view = mEditor ? mEditor->CreateView() : nullptr;
        // The host owns the view; this pointer only records that one is open. RebuildGui,
        // editorDestroyed and terminate test it.
        mPlugView = view;
        mParamMappingMgr.RefreshMappedParams(false);
        return view;
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "createView failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "createView failed");
    }
    // A build that threw may have left its flag set, and IsBuildingGui would then go on answering
    // true after the failure.
    mSlots[0].mBuildingGui.store(false);
    // Closes what the call with true opened before the try block. The successful path closes it
    // itself before it returns the view.
    mParamMappingMgr.RefreshMappedParams(false);
    return nullptr;
}

bool BaseController::LoadGuiDescription(bool keepImages)
{
    return mEditor && mEditor->LoadGuiDescription(keepImages);
}

JucedUIBuilder* BaseController::GetMainUIBuilder()
{
    return mEditor ? mEditor->GetSlotUIBuilder(0) : nullptr;
}

// Returns a reference and so cannot report a missing context by null. It throws when there is no
// editor or when the editor has no builder for the slot; callers need to be ready for that.
JuceQuarvinLib::SShared& BaseController::GetSlotBuildContext(uint32_t slot)
{
    JuceQuarvinLib::SShared* shared = mEditor ? mEditor->GetSlotBuildContext(slot) : nullptr;
    if (shared == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return *shared;
}

// Refuses unless a view is open. As in createView, the calls with true and false bracket the
// build, so mappings are shown once, after it.
bool BaseController::RebuildGui()
{
    if (!mEditor || mPlugView == nullptr)
        return false;
    mParamMappingMgr.RefreshMappedParams(true);
    const bool rebuilt = mEditor->RebuildGui();
    mParamMappingMgr.RefreshMappedParams(false);
    return rebuilt;
}

void BaseController::editorAttached(Vst::EditorView*)
{
    CLog::Log("init", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ editorAttached ] ");
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Vst::EditorView*)
{
    CLog::Log("exit", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ editorRemoved ] ");
    SetGuiVisible(false);
}

// Only forgets the view and tells the editor, which lives on for the next createView. A null
// argument is still honoured if a view is on record; with none on record the function logs and
// returns, so a second call does nothing.
void BaseController::editorDestroyed(Vst::EditorView* view)
{
    CLog::Log("exit", CLog::kDebug, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ editorDestroyed ] ");
    if (view == nullptr)
    {
        CLog::Log("gui", CLog::kError, "inView is null", SourceBaseName(__FILE__), ":", __LINE__,
                  " [ editorDestroyed ] ");
        if (mPlugView == nullptr)
        {
            CLog::Log("gui", CLog::kError, "mPlugView already destroyed and null");
            return;
        }
        CLog::Log("gui", CLog::kWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway");
    }
    else if (mPlugView == nullptr)
    {
        CLog::Log("gui", CLog::kError, "mPlugView already destroyed and null");
        return;
    }
    // Cleared before the editor is told, so that anything OnViewDestroyed reaches already sees
    // that no view is open.
    mPlugView = nullptr;
    if (mEditor)
        mEditor->OnViewDestroyed();
    CLog::Log("exit", CLog::kDebug, "Out : ", SourceBaseName(__FILE__), ":", __LINE__, " [ editorDestroyed ] ");
}

tresult PLUGIN_API BaseController::openAboutBox(TBool onlyCheck)
{
    // The host is only asking whether there is an about box, so nothing may be opened here.
    if (onlyCheck)
        return kResultOk;
    ScopedMessageThreadAccess access;
    try
    {
        // The editor opens it only while its view exists.
        if (mEditor)
            mEditor->OpenAbout();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "openAboutBox failed: ", e.what());
    }
    return kResultOk;
}

tresult PLUGIN_API BaseController::getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32,
                                                Vst::UnitID& unitId)
{
    // Every bus belongs to unit 1, the "Program" unit made in initialize, and so to its list of
    // 128 program changes.
    unitId = 1;
    return kResultOk;
}

void BaseController::ClearUnitsAndProgramLists()
{
    // Removed from the back, so the root unit, which was added first, goes last.
    while (!units.empty())
        units.pop_back();
    // The SDK's update handler keys dependents by address: a list that goes
    // without this would hand the controller's address to whatever object
    // is made there next.
    for (const auto& programList : programLists)
        if (programList)
            programList->removeDependent(this);
    programLists.clear();
    // Maps list ids to positions in programLists, so it has to be emptied together with it;
    // otherwise an old position would point into an empty or refilled list.
    programIndexMap.clear();
}

void BaseController::SetGuiVisible(bool visible)
{
    // The flag is stored in any case, even before initialize has finished. The parameter edits
    // below wait until the parameters and engines are set up.
    mGuiVisible[0].exchange(visible);
    // The engine learns it through the "GUI Visible" parameter, when the instrument has one.
    if (!mInitializeDone)
        return;
    if (const auto id = GetReservedInternalParamIdEntry(kReservedGuiVisible, 0))
        PerformEdit(kOriginInternal, *id, ParamValue(visible ? 1.0f : 0.0f));
    // The current part's interface shows with the editor.
    const int32_t part = mPluginPresetManager ? mPluginPresetManager->GetCurrentPart() : 0;
    // Part 0 is the main slot, already handled above, and an index beyond the slots would run past
    // mGuiVisible.
    if (part <= 0 || part >= static_cast<int32_t>(kNbProcessorSlots))
        return;
    // The flag of a part changes only if the editor has an interface for it, while the part's
    // parameter is edited whenever it exists.
    if (mEditor && mEditor->HasSlotGui(static_cast<uint32_t>(part)))
        mGuiVisible[part].exchange(visible);
    if (const auto id = GetReservedInternalParamIdEntry(kReservedGuiVisible, static_cast<uint32_t>(part)))
        if (FindParameterQuiet(*id) != nullptr)
            PerformEdit(kOriginInternal, *id, ParamValue(visible ? 1.0f : 0.0f));
}

// True not only while a slot builds its interface but also while initialize sends the first values
// to the engines.
bool BaseController::IsBuildingGui() const
{
    if (mSendingSlotValues.load())
        return true;
    return std::any_of(mSlots.begin(), mSlots.end(), [](const ControllerSlot& s) { return s.mBuildingGui.load(); });
}

// ---------------------------------------------------------------------------
// Services for the interface

JuceQuarvinLib::PresetData BaseController::GetCurrentPresetData()
{
    if (mPresetManager)
        return mPresetManager->GetState().mPresetData;
    // Outside the time between initialize and terminate there is no preset manager, and callers
    // get empty preset data instead of an error.
    return JuceQuarvinLib::PresetData();
}

// Edits up to three parameters, skipping those the instrument lacks. Mono input with stereo output
// sets kSpecialMono to 0, the input to 1 and the output to 0, since the first one needs both. The
// result tells whether at least one of them exists.
bool BaseController::SetMonoMode(bool monoInput, bool monoOutput)
{
    bool any = false;
    auto edit = [&](uint32_t index, bool on) {
        if (const auto id = GetSpecialParamIdEntry(index, 0))
        {
            PerformEdit(kOriginProcessor, *id, ParamValue(on ? 1.f : 0.f));
            any = true;
        }
    };
    edit(kSpecialMono, monoInput && monoOutput);
    edit(kSpecialMonoInput, monoInput);
    edit(kSpecialMonoOutput, monoOutput);
    return any;
}

void BaseController::ClearMidiControllerSelection()
{
    BaseParameter& p = GetReservedInternalParam(kReservedMidiController, 0);
    // Zero is the position of the first list entry, by the same scale that
    // ShowMidiControllerInList uses.
    PerformEdit(kOriginInternal, p.GetId(), ParamValue(0.f));
}

// The number of entries in the "macro edited" parameter serves as the number of macros. The loop
// ends at the first macro that has a destination, at the end of the list, or at once when the
// parameter does not exist.
bool BaseController::AnyMacroHasDestination()
{
    for (int32_t i = 0;; ++i)
    {
        BaseParameter* p = GetSpecialParam(kSpecialMacroEdited, 0);
        if (p == nullptr || i >= static_cast<int32_t>(p->GetItemCount()))
            return false;
        if (mParamMappingMgr.MacroHasDestination(i))
            return true;
    }
}

// The same walk as in AnyMacroHasDestination, but only destinations the mapping manager counts as
// reserved end it with true.
bool BaseController::AnyMacroHasReservedDestination()
{
    for (int32_t i = 0;; ++i)
    {
        BaseParameter* p = GetSpecialParam(kSpecialMacroEdited, 0);
        if (p == nullptr || i >= static_cast<int32_t>(p->GetItemCount()))
            return false;
        if (mParamMappingMgr.MacroHasReservedDestination(i))
            return true;
    }
}

bool BaseController::ResetMacros(int32_t parts, uint64_t macro, bool thisMacroOnly)
{
    return mParamMappingMgr.ResetMacros(parts, macro, thisMacroOnly);
}

bool BaseController::AssignMacro(int32_t part, uint32_t macro, bool oneMacro)
{
    // A part outside 0..2 would make the manager's current slot one it has not.
    if (part < 0 || part > 2)
        return false;
    // The macro number matters only when oneMacro is set; otherwise the empty optional tells the
    // manager that the call is not limited to one macro.
    mParamMappingMgr.LoadCurrentSlot(2, false, false, static_cast<uint32_t>(part), false,
                                     oneMacro ? std::optional<uint64_t>(macro) : std::nullopt);
    return true;
}

void BaseController::CreateOutputMidiManager()
{
    // The new manager is complete before it takes the member's place, so a constructor that throws
    // leaves the old one untouched. After the swap the old one is destroyed when this function
    // returns.
    auto fresh = std::make_unique<OutputMidiManager>(this, static_cast<int32_t>(RpnValueMode::Normalized));
    std::swap(fresh, mOutputMidiManager);
}

} // namespace Quarvin::WrapperLib

namespace Quarvin::WrapperLib
{

// Makes the user's folders, points the preferences at them and brings over settings and preset
// database from the places beside the resources. A folder that cannot be made is logged and does
// not stop the set-up.
void BaseController::SetUpUserDataFolder()
{
    namespace fs = std::filesystem;
    const std::string settings = JuceQuarvinLib::GetUserSettingsFolder();
    const std::string presets = JuceQuarvinLib::GetUserPresetsFolder();
    std::error_code error;
    for (const std::string& folder : {settings, presets})
    {
        if (!folder.empty())
            fs::create_directories(folder, error);
        if (folder.empty() || error)
            CLog::Log("init", CLog::kError, "could not make the folder ", folder, ": ", error.message());
    }
    // Preferences::SetFolder keeps the parent of the folder it is given.
    if (!settings.empty())
        mSlots[0].mPreferences->SetFolder(settings);

    const std::string resources = RemoveTrailingSeparators(Resources::GetInstance()->GetResourcesFolder());
    // Emptied because a host may initialize again; without it the factory folder would be listed
    // twice.
    mExtraPresetsFolders.clear();
    if (resources.empty())
        return;
    const std::string factory = JuceQuarvinLib::GetPresetsFolder();
    mExtraPresetsFolders.push_back(factory);
    // For resources in "/opt/synth/resources" this is "/opt/synth/tmp".
    const std::string oldSettings = GetParentFolder(resources) + "/tmp";
    if (settings.empty() || presets.empty())
        return;
    // Copies only what the user's folder does not have yet, so settings saved there since then are
    // kept.
    for (const char* name : {"plugin.pref.xml", "plugin.prefmidi.xml"})
        JuceQuarvinLib::CopyFileIfMissing(oldSettings + "/" + name, settings + "/" + name);
    JuceQuarvinLib::CopyOldPresetDatabase(factory + "/" + JuceQuarvinLib::kPresetDatabaseFileName,
                                          presets + "/" + JuceQuarvinLib::kPresetDatabaseFileName,
                                          JuceQuarvinLib::kSqliteLibrary);
}

// Chooses where the preset index is kept. The user's presets folder comes first, then a session
// folder under XDG_RUNTIME_DIR. An empty result means that neither works, and initialize then sets
// up no preset browser.
std::string BaseController::PresetDatabasePath() const
{
    namespace fs = std::filesystem;
    // An empty path is not absolute, so a missing home also leads to the session folder. A
    // database that already exists is used even where the folder itself cannot be written.
    const fs::path presets = JuceQuarvinLib::GetUserPresetsFolder();
    const fs::path database = presets / JuceQuarvinLib::kPresetDatabaseFileName;
    std::error_code error;
    if (presets.is_absolute() && fs::is_directory(presets, error) &&
        (fs::exists(database, error) || JuceQuarvinLib::IsFolderWritable(presets.string())))
        return database.string();
    // Nowhere to keep the index: one for this session in the user's private
    // runtime folder keeps the browser whole (it is made again next time).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The variable has to hold an absolute path; a relative one would depend on the host's current
    // folder.
    if (runtime == nullptr || runtime[0] != '/')
    {
        CLog::Log("database", CLog::kError, "no writable folder for the preset database: ", presets.string());
        return {};
    }
    // A folder of its own: the console's "quarvin" folder there must stay private.
    const fs::path session = fs::path(runtime) / "Solvane X3 presets";
    // create_directory returns false without an error if the folder is already there, so the
    // owner-only permissions are set just on a folder made by this call.
    if (fs::create_directory(session, error) && !error)
        fs::permissions(session, fs::perms::owner_all, error);
    // The result of the creation alone is not enough: the name may already belong to a link or to
    // something that is no folder, and neither is accepted.
    if (error || fs::is_symlink(session, error) || !fs::is_directory(session, error))
    {
        CLog::Log("database", CLog::kError, "could not make ", session.string(), ": ", error.message());
        return {};
    }
    CLog::Log("database", CLog::kWarning, presets.string(), " cannot be written: the preset list is kept in ",
              session.string(), " for this session");
    return (session / JuceQuarvinLib::kPresetDatabaseFileName).string();
}

void BaseController::LoadMidiConfigurations(const std::string& resourcesFolder)
{
    {
        // The inner block ends the batch right after the mapping files are loaded, before the
        // output controllers are set up.
        const PublishBatch batch(*this);
        LoadMidiConfigurationFiles(resourcesFolder);
    }
    if (mControllersMidiXML.empty() || !mOutputMidiManager)
        return;
    const auto resolver = GetFunParamNameToId(0);
    // The lookup returns unsigned ids while the MIDI parser takes signed ones; this wrapper only
    // converts between them.
    const JuceQuarvinLib::ParamNameToId toId = [resolver](const std::string& name) {
        return static_cast<int32_t>(resolver(name));
    };
    mOutputMidiManager->ParseXmlFile(mControllersMidiXML, toId);
    mOutputMidiManager->AddRpnSendActions(*this);
    mOutputMidiManager->AddParamListeners();
    // A device is chosen last, when the file has been parsed and the listeners are in place.
    SelectConnectedMidiController();
}

void BaseController::SelectConnectedMidiController()
{
    // The devices are listed (and logged) whether or not a list can show the
    // choice, and serve the selection the list's edit makes.
    std::vector<std::string> connected;
    mOutputMidiManager->ListOutputDevices(connected);
    // Runs at every exit, also by exception. The listed devices therefore stay available through
    // the list edit at the end and are let go afterwards.
    const juce::ScopeGuard released{[this] { mOutputMidiManager->ReleaseListedDevices(); }};
    // With several devices plugged in, the one chosen last time stays.
    std::string name;
    // Only whether a preference is stored matters here; its text is not used. With "A" and "B"
    // connected and nothing stored, "A" is taken; with a stored choice the manager's current
    // controller stays. It also stays when nothing is connected, and a single device is always
    // taken.
    std::string preferred;
    if (connected.empty() ||
        (connected.size() > 1 && mSlots[0].mPreferences &&
         mSlots[0].mPreferences->GetStringValue(OutputMidiManager::kPreferenceKey, preferred)))
        name = mOutputMidiManager->GetCurrentControllerName();
    else
        name = connected.front();
    ShowMidiControllerInList(name);
}

void BaseController::ShowMidiControllerInList(const std::string& name)
{
    // An entry of -1 means that the instrument has no such list, and then nothing is shown.
    const int32_t listId = mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
    BaseParameter* list = listId != -1 ? FindParameter(static_cast<uint32_t>(listId)) : nullptr;
    if (list == nullptr)
        return;
    const auto& items = list->GetItems();
    const auto found = std::find(items.begin(), items.end(), name);
    // A device the controller file does not name has no entry, and the list keeps its present
    // choice.
    if (found == items.end())
        return;
    const auto index = static_cast<float>(found - items.begin());
    // Spreads the entries evenly over 0 to 1: the third of five items has index 2 and gives 2 / 4
    // = 0.5. A list with one item gives 0, as the division would be by zero.
    const float value = items.size() > 1 ? index / static_cast<float>(items.size() - 1) : 0.f;
    PerformEdit(kOriginInternal, static_cast<uint32_t>(listId), ParamValue(value));
}

void BaseController::LoadMidiConfigurationFiles(const std::string& resourcesFolder)
{
    // The mappings shipped with the instrument are read first and the user's own after them. The
    // second file is the one that terminate writes.
    if (CanOpen(resourcesFolder + "/plugin.prefmidi.xml"))
        LoadUserMIDIConfigs(resourcesFolder + "/plugin.prefmidi.xml");
    const std::string settings = JuceQuarvinLib::GetUserSettingsFolder();
    const std::string savedMidi = settings + "/plugin.prefmidi.xml";
    if (!settings.empty() && CanOpen(savedMidi))
        LoadUserMIDIConfigs(savedMidi);
    if (mControllersMidiXML.empty() || !mOutputMidiManager)
        return;
    const auto resolver = GetFunParamNameToId(0);
    const JuceQuarvinLib::ParamNameToId toId = [resolver](const std::string& name) {
        return static_cast<int32_t>(resolver(name));
    };
    // A malformed controller file makes the initialisation fail (both throw).
    LoadControllerMIDIConfigs(mControllersMidiXML, toId);
}

BaseParameter* BaseController::FindMidiOutputParam(uint32_t id)
{
    return GetParamInterface(id);
}

const ParamDescriptor* BaseController::FindMidiOutputDescriptor(uint32_t id)
{
    // Takes the address of a reference, so the result is not null. Its neighbour
    // FindMidiOutputParam returns a pointer and may be tested.
    return &GetParamDescriptor(id);
}

// Gives an empty name when no choice was ever stored.
std::string BaseController::GetMidiControllerPreference()
{
    std::string name;
    if (mSlots[0].mPreferences)
        mSlots[0].mPreferences->GetStringValue(OutputMidiManager::kPreferenceKey, name);
    return name;
}

void BaseController::SetMidiControllerPreference(const std::string& name)
{
    if (mSlots[0].mPreferences)
        mSlots[0].mPreferences->SetStringValue(OutputMidiManager::kPreferenceKey, name);
}

void BaseController::ShowParameterName(const std::string& text)
{
    const int32_t id = mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
    if (id == -1)
        return;
    constexpr size_t kDisplayBytes = 32;
    std::string bytes = JuceQuarvinLib::CutUtf8(text, kDisplayBytes);
    // The parameter always carries a block of 32 bytes: "Cutoff" is followed by 26 zero bytes,
    // which also wipe the rest of a longer earlier text. A text that fills all 32 bytes has no
    // terminating zero.
    bytes.resize(kDisplayBytes, '\0');
    PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(bytes.data(), bytes.size()));
}

ISpeechOutput* BaseController::GetSpeechOutput()
{
    if (!mSpeechMade)
    {
        // Set before the factory runs, so a system without speech output is asked once and not at
        // every call.
        mSpeechMade = true;
        if (const SpeechOutputFactory factory = GetSpeechOutputFactory())
            mSpeech = factory();
        // A new output starts with the current state of the text-to-speech switch; values above
        // 0.5 count as on. Without the switch the output keeps its own default.
        if (mSpeech)
            if (BaseParameter* on = GetSpecialParam(kSpecialTextToSpeech, 0); on != nullptr && on->GetValue().IsFloat())
                mSpeech->SetEnabled(on->GetValue().GetFloat() > 0.5f);
    }
    return mSpeech.get();
}

void BaseController::SelectMidiControllerByValue(float value)
{
    BaseParameter* p = FindParameter(static_cast<uint32_t>(mSpecialParamIds.mReservedInternal[0][kReservedMidiController]));
    if (p == nullptr || p->GetItemCount() == 0)
        return;
    // Turns the parameter value back into a list entry, the reverse of ShowMidiControllerInList.
    // The test above keeps an empty list from being indexed.
    const std::string name = p->GetItems()[ItemIndexOf(value, p->GetItemCount())];
    // The name selects two things: the controller's MIDI mapping and, if the output manager
    // exists, the controller it sends to.
    SetCurrentControllerMIDIConfig(name);
    if (mOutputMidiManager)
        mOutputMidiManager->SelectController(name);
}

} // namespace Quarvin::WrapperLib
