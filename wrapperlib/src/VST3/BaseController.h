#pragma once
// The one plug-in object: VST3 edit controller, component and audio
// processor at once. It owns the parameters, the engine host objects, the
// MIDI configurations and the undo history of one plug-in instance.

#include "Interfaces/IControllerEditor.h"
#include "Interfaces/IEngineHostController.h"
#include "Interfaces/IParamManager.h"
#include "Interfaces/ISpeechOutput.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Params/MidiCCHelperParams.h"
#include "actions/IParamAction.h"
#include "Params/VstParam.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "VST3/Vst2WrapperName.h"
#include "VST3/PluginState.h"
#include "VST3/ShownValueFollower.h"
#include "QuarvinProcessor/ParamValueTransfer.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "VST3/SlotSwitch.h"
#include "VST3/StandaloneHostNotifier.h"
#include "VST3/ControllerInterfaces.h"
#include "VST3/HostParameterIds.h"
#include "VST3/IParametersModifier.h"
#include "VST3/MidiControllerTable.h"
#include "VST3/MessageThread.h"
#include "VST3/sdk/SingleComponentEffect.h"

#include "xml_tools.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin
{
class NKSHostNotifier;
}

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib
{
class BrowseTree;
class IPresetLoadTarget;
class ISysExConverter;
class PresetManagerBrowser;
class PresetBrowserModel;
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::WrapperLib
{

class BaseControllerMessageListener;
class ContentLoader;
class ControllerActions;
class IConsolePresetAccess;
class PresetBrowserPump;
class RemoteController;
class PlugInsManager;
class PlugInsMixer;
class Preferences;
class PresetManager;
class ProcessDataManager;
class UndoSystem;
class MessageThreadAttachment;
struct SampleExportHelper;

// The controller's record of one processor slot.
struct ControllerSlot
{
    ControllerSlot();
    ~ControllerSlot();

    int32_t mInstrumentId = 0;
    std::string mInstrumentName;
    std::string mInterfaceName;
    // The engine processor installed for the instrument (-1: none).
    int32_t mProcessorId = -1;
    // Kind 26: "Voice" + i + this names voice i's analysis switch.
    std::string mAnalysisSuffix;
    std::vector<InternalParam> mInternalParameters;
    std::vector<VstParam> mVstParameters;
    std::vector<std::unique_ptr<IParamAction>> mParamActions;
    std::unique_ptr<Preferences> mPreferences;
    bool mListenerRefreshPending = false;
    std::atomic<bool> mBuildingGui{false};
};

class BaseController : public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public IBaseController,
                       public IParamManager,
                       public JuceQuarvinLib::IMidiAssignmentManager,
                       public IParamListener,
                       public IParametersModifier,
                       public IEngineHostController,
                       public JuceQuarvinLib::IPresetManager::IListener,
                       public Quarvin::IStandaloneHostListener,
                       public Quarvin::IMidiControllerTable,
                       public StandaloneHostNotifier,
                       public IOutputMidiHost,
                       public IHostParameterIds
{
public:
    explicit BaseController(const std::string& moduleName = {});
    ~BaseController() override;

    // ---- FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override;

    // ---- Life cycle
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    virtual void InitXMLFileNames(const std::string& executableName);
    virtual bool IsAAXWrapper() const { return mHostName == "Quarvin AAX Wrapper"; }
    // Whether this instance's preset browser is the sound store; the
    // product's controller answers yes.
    virtual bool IsSoundStoreEnabled() const { return false; }
    virtual void OnInitialized() {}

    // ---- State (the preset archive of the state functions)
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    bool setStateFromPresetData(const JuceQuarvinLib::PresetData& preset, bool flag) override;
    virtual void OnStateWritten(const JuceQuarvinLib::PresetData&) {}
    // A hook for derived instruments; this plug-in answers 0.
    virtual int32_t ControllerHook2() { return 0; }
    JuceQuarvinLib::IPresetManager* GetPresetManager() { return mPresetManager.get(); }
    PresetManager* GetPluginPresetManager() { return mPluginPresetManager; }
    PluginState& GetPluginState() { return mPluginState; }

    // ---- Preset manager notifications (no effect here)
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override {}

    // ---- Host parameters
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    // The main slot's or a part's parameter object of a host id, or null.
    VstParam* GetHostParameterObject(uint32_t id);
    // The host's list is made when asked for (`parameters` stays empty): the
    // main slot's parameters, the process's shared MIDI CC helpers (the tail
    // of the main slot's range), the published settings, then the parts'
    // published parameters.
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    void GetHostParameterIds(std::vector<Steinberg::Vst::ParamID>& ids) override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue plainValue) override;

    // ---- IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    Steinberg::tresult PLUGIN_API getMidiControllerTable(Steinberg::int32 busIndex, Steinberg::int32 channels,
                                                         Steinberg::Vst::ParamID noId,
                                                         Steinberg::Vst::ParamID* ids) override;

    // ---- Editor attachment (the editor itself comes with the user interface)
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    void editorAttached(Steinberg::Vst::EditorView* view) override;
    void editorRemoved(Steinberg::Vst::EditorView* view) override;
    void editorDestroyed(Steinberg::Vst::EditorView* view) override;
    // The built interface's about panel; OK with or without a view.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    void ClearUnitsAndProgramLists();
    // Attaches the editor view the host holds; cleared by editorDestroyed.
    void SetPlugView(Steinberg::IPlugView* view) { mPlugView = view; }
    Steinberg::IPlugView* GetPlugView() const { return mPlugView; }
    virtual void SetGuiVisible(bool visible);
    bool IsBuildingGui() const override;
    // The interface half; null until the first editor request, and when the
    // bundle installed no editor factory.
    IControllerEditor* GetEditor() const { return mEditor.get(); }
    bool LoadGuiDescription(bool keepImages);
    bool RebuildGui();
    JucedUIBuilder* GetMainUIBuilder() override;
    JuceQuarvinLib::SShared& GetSlotBuildContext(uint32_t slot) override;

    // ---- Processing
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    void SetSlotFadeOut(uint32_t slot);
    void ClearSlotFade(uint32_t slot);
    int32_t GetSlotFadeState(uint32_t slot) const;
    void ShiftInstrumentIds(int32_t id0, int32_t id1, int32_t id2);
    void ShiftSlotInstrumentId(uint32_t slot, int32_t id);
    void RequestSwitchAll(int32_t id0, int32_t id1, int32_t id2);
    void RequestSlotSwitch(uint32_t slot, int32_t id);
    int32_t GetSlotSwitchRequest(uint32_t slot) const;
    // Takes back a request the audio thread has not taken yet; true when it did.
    bool WithdrawSlotSwitch(uint32_t slot);
    void SetSlotsLoading(bool loading, uint32_t slot);
    // Message thread, every 10 ms while a switch is pending.
    bool ReleaseSwitchedSlots();
    // The same from a preset load; the release timer stops when nothing is pending.
    void ReleaseFinishedSwitches();
    void ForwardEngineValuesToController();
    void ResetProcessCalled() { mProcessCalled.store(false); }
    bool IsProcessCalled() const { return mProcessCalled.load(); }
    void SetPresetLoading(bool loading) { mPresetLoading.store(loading); }
    bool IsPresetLoadingFlag() const { return mPresetLoading.load(); }
    const std::string& GetResourcesVersion() const { return mResourcesVersion; }
    // Holds the slot (slot 0: all slots) against the audio thread while apply
    // runs, then sends the slot's values to the engines and asks the host to
    // re-read them. Edits made meanwhile never wait on a held slot. Returns
    // whether the engines took the values.
    bool RunPresetLoad(uint32_t slot, const std::function<bool()>& apply);
    // Keeps a value the engine reported in the last-value table of its slot;
    // an id outside the slot's tables is logged and skipped.
    void StoreEngineParamValue(uint32_t id, float value);
    bool IsApplyingState() const { return mApplyingState.load(); }
    void SetApplyingState(bool applying) { mApplyingState.store(applying); }
    const SSlotSwitchState& GetSlotSwitchState() const { return mSwitch; }

    // ---- Parameter creation (per slot)
    bool CreateAndAddAllParameters(uint32_t slot, std::optional<int32_t> tableIndex = std::nullopt);
    // Appends the main slot's settings marked host_visible and the parts'
    // musical parameters to the host's list, after every main-slot host
    // parameter, so the ids and indices hosts stored keep their meaning.
    void PublishExtraHostParameters();
    // The id the host knows a published part parameter or setting by.
    std::optional<uint32_t> PublishedHostId(uint32_t id) const;
    // The instrument whose macros a slot takes (a part: the description it plays).
    int32_t MappingInstrumentOf(uint32_t slot) const;
    void ApplySavedValuesToSlot(uint32_t slot);
    bool SaveParamValueForSlot(uint32_t slot, std::optional<uint32_t> paramId = std::nullopt);
    void SetSlotActiveParam(uint32_t slotNumber, int32_t active);
    // unchangedToo = false: slots whose engine already got their current values are skipped.
    bool SendSlotValuesToEngines(uint32_t slot, bool unchangedToo = true);
    void CreateAndAddAllParamActions(uint32_t slot, const std::string& instrumentBaseName);
    // Creates one action per child of an actions node (after the builder's
    // expansion); includes are followed.
    virtual void BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared);
    // Element names outside the built-in table; none here.
    virtual std::unique_ptr<IParamAction> CreateCustomAction(uint32_t /*slot*/, xml_tools::Node* /*element*/,
                                                             JuceQuarvinLib::SShared* /*shared*/,
                                                             const std::function<uint32_t(const std::string&)>&)
    {
        return nullptr;
    }
    ControllerActions& GetActions() { return *mActions; }
    // Returns the callable that maps a parameter name of a slot to its id
    // (0xFFFFFFFF when unknown).
    std::function<uint32_t(const std::string&)> GetFunParamNameToId(uint32_t slot);
    // Builds the table of main-slot parameters passed on to the parts (once)
    // and resolves the targets in the given part.
    virtual void UpdatePartForwarding(uint32_t slot);
    // Makes the slot's parameters that only show another one's value follow
    // it (none when the slot lacks either).
    void UpdateShownValueFollowers(uint32_t slot);
    // Loads the instrument described by instrumentName + ".xml" into part 1
    // or 2 (an empty name empties the part); false when the part has no
    // working engine afterwards.
    bool LoadSlotContent(uint32_t slot, int32_t instrumentId, const std::string& instrumentName);
    // The instrument a preset names for part 1 or 2: this instrument's own id
    // gives its own part description, 0 empties the part.
    bool LoadPartInstrument(uint32_t slot, int32_t instrumentId);
    // After the audio thread took a switch of slot (0: every slot): a
    // switched slot left without an engine gets a new one of what it holds.
    void PutBackSwitchedEngines(uint32_t slot);
    // A reader of description files into the descriptor table of that index.
    virtual std::unique_ptr<ContentLoader> CreateContentLoader(uint32_t tableIndex,
                                                               const std::vector<std::string>& names);
    // Gives the slot's stream parameters the addresses of the engine's
    // feedback stream buffers; throws CException on a stream number used twice.
    void BindSlotStreams(uint32_t slot);
    // Its edits, applied, or kept in posted to go to the message thread.
    void BindStreamsOf(uint32_t slot, const InstrumentParamDesc& table, bool post,
                       std::vector<std::pair<uint32_t, ParamValue>>& posted);
    // The slot's parameter id for reserved MIDI controller i (see
    // kReservedControllerNames); none when the slot has no target for it.
    std::optional<uint32_t> GetReservedControllerTarget(uint32_t slot, uint32_t index) const;

    // ---- Parts and their interfaces (message thread)
    // Makes a part current (0: the main slot) and brings the browser in line.
    virtual void SelectPart(uint32_t part);
    // Brings a part's interface in line with the instrument the part holds.
    void OnPartInstrumentChanged(int32_t part);
    // After a preset load of the slot (0: every part): each part whose page
    // shows another instrument than the part now holds gets its new page.
    void ShowChangedPartPages(uint32_t slot);
    // After the slot's loaded values reached its widgets: the changed part
    // pages are shown and a loaded part becomes the current one.
    void OnSlotPresetLoaded(uint32_t slot);
    // The end of a slot's load, once its widgets were told: OnSlotPresetLoaded,
    // then the preset manager's load ends. Told while the load still holds the
    // slots, it waits for their release, so that the end's edits reach the engines.
    void FinishSlotPresetLoad(uint32_t slot);
    void OnEditorOpened();
    // The end of a view's creation: the part pages that the new main
    // interface shows are built now, in the open's own pass, so that its first
    // picture is complete; hidden ones still follow their splash.
    void BuildShownPartPages();
    virtual bool BuildSlotGui(uint32_t slot, const std::string& instrumentName, bool keepImages);
    virtual void UnloadSlotGui(uint32_t slot);
    // The part's interface-visible byte and its "GUI Visible" parameter
    // (never written while the controller terminates).
    void SetSlotGuiVisible(uint32_t slot, bool visible);
    // Shows the sample-rate warning in the editor (when one is built).
    void ShowSampleRateWarning();
    // Under an NKS host, a one-shot timer makes slot 0's widgets show their
    // values again once the host has set up the editor (replaces the previous one).
    void StartNksColourTimer();
    bool HasNksColourTimer() const { return mNKSColorTimer != nullptr; }
    // Runs under the VST 2.4 entry in a host that answers the NKS capability query.
    bool IsNksHost() const;
    bool IsSampleRateInRange() const { return mSampleRateInRange.load(); }

    // ---- Lookup
    BaseParameter* FindParameter(uint32_t id);
    BaseParameter* GetParamInterface(uint32_t id) override;
    BaseParameter& GetParameter(uint32_t id);
    BaseParameter& GetParamInterfaceOrThrow(uint32_t id);
    BaseParameter* GetSpecialParam(uint32_t index, uint32_t slot);
    BaseParameter& GetReservedInternalParam(uint32_t index, uint32_t slot);
    BaseParameter& GetReservedVstParam(uint32_t index, uint32_t slot);
    bool HasReservedInternalParam(uint32_t index, uint32_t slot) const;
    bool HasReservedVstParam(uint32_t index, uint32_t slot) const;
    std::optional<uint32_t> GetSpecialParamIdEntry(uint32_t index, uint32_t slot) const;
    std::optional<uint32_t> GetReservedInternalParamIdEntry(uint32_t index, uint32_t slot) const;
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const;
    float GetParamValue(uint32_t id) override;
    float GetParamValueAndModified(uint32_t id, bool& modified) override;
    bool GetInternalParamData(uint32_t id, uint32_t& size, const uint8_t*& data) override;
    bool GetInternalParamData(uint32_t id, uint32_t& size, const uint8_t*& data, bool& modified) override;
    bool GetParamData(uint32_t id, uint32_t& size, const uint8_t*& data) override;
    bool GetHostParamInfo(uint32_t id, bool& isList, uint32_t& itemCount, std::string& name) override;
    bool IsKnownParamName(const std::string& name) override;
    bool IsOptimizeSave(const std::string& name, float* defaultValue) override;
    bool IsSavedInState(const std::string& name, float* defaultValue) override;
    bool IsSavedInPreset(const std::string& name, float* defaultValue) override;
    bool IsResetOnLoad(const std::string& name) override;
    void SetParamDisplayName(uint32_t id, const std::string& text);
    void SetParamDefaultValue(uint32_t id, float value);
    void SetParamMapping(uint32_t id, const MappingTools::PotardMappingVariant& mapping);
    void SetParamUnits(uint32_t id, const std::string& text);
    bool DumpParamNames(uint32_t slot) override;
    // Where DumpParamNames writes (the desktop unless changed).
    void SetDumpFolder(const std::string& folder) { mDumpFolder = folder; }

    // ---- MIDI learn and assignments
    bool IsAftertouchController(int32_t controller) const override { return controller == 128; }
    bool IsPitchBendController(int32_t controller) const override { return controller == 129; }
    bool IsProgramChangeController(int32_t value, int32_t controller) const override
    {
        return value == 16 && controller == 130;
    }
    bool IsMidiLearnActive() override;
    void SetMidiLearnActive(bool on) override;
    int32_t GetSelectedParamIdForMidiLearn() override { return MIDICCAssignmentParamChanged(); }
    void SelectParameterForMidiLearn(int32_t paramId) override;
    int32_t GetMidiAssignParamId() override;
    int32_t GetMidiAssignmentChangedParamId() override;
    std::string GetParamName(uint32_t paramId) override;
    void DeleteMidiConfig(const std::string& name);
    void SetControllerRelative(bool relative, int32_t controller, int32_t channel, bool controllerConfig) override;
    void SetControllerMinMax(int32_t controller, int32_t channel, float min, float max,
                             bool controllerConfig) override;
    bool SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool controllerConfig,
                           bool notifyHost) override;
    bool SetRPNAssigned(int32_t paramId, int32_t number, int32_t channel, bool nrpn, bool controllerConfig) override;
    bool AssignMidiController(int32_t paramId, int32_t controller, int32_t channel, bool otherConfiguration,
                              bool notifyHost);
    void SetLastSelectedParameterId(int32_t id, bool removeAssignment, bool switchLearn);
    void ClearMidiLearnSelection();
    int32_t MIDICCAssignmentParamChanged();
    void LearnMidiController(int32_t controller, int32_t channel);
    // A complete RPN or NRPN message while learn is on gives it to the selected parameter.
    void LearnMidiRpn(int32_t number, int32_t channel, bool nrpn);
    enum class MidiLearnKind : uint32_t
    {
        Controller = 1,
        Rpn = 2,
        Nrpn = 3,
    };
    // Learns at once on the message thread. Elsewhere (a host worker
    // thread), and for host values taken from the audio thread's queue, it
    // only stores the message, without lock or allocation: learning edits
    // the configuration and asks the host to restart, which may wait for
    // the caller. The message thread learns it once the queue is applied;
    // the last message stored wins.
    void RequestMidiLearn(MidiLearnKind kind, int32_t number, int32_t channel);
    virtual bool AcceptsMidiLearn(int32_t /*controller*/, int32_t /*channel*/) { return true; }
    int32_t GetParamForController(int32_t controller, int32_t channel, int32_t configuration);
    JuceQuarvinLib::IMidiAssignmentManager* GetMidiAssignmentManager() { return this; }

    // ---- Edits
    // Returns true when posted to the message thread or applied; false when
    // refused (and always for origin 6).
    bool PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value);
    // Whether PerformEdit on this thread posts the edit to the message thread.
    bool PostsEdits() const;
    // While listeners are told values they missed (a preset load, a page
    // built), widgets only show them: what one writes back meanwhile (a fader
    // that follows its mute switch) is no edit of the user's and is dropped.
    class TellingListenersScope
    {
    public:
        explicit TellingListenersScope(BaseController& controller) : mController(controller)
        {
            ++mController.mTellingListeners;
        }
        ~TellingListenersScope() { --mController.mTellingListeners; }
        TellingListenersScope(const TellingListenersScope&) = delete;
        TellingListenersScope& operator=(const TellingListenersScope&) = delete;

    private:
        BaseController& mController;
    };
    bool DropsWidgetEdit(int32_t origin) const { return mTellingListeners > 0 && origin >= kFirstSourceId; }
    // Held by a pass of thousands of edits (a state applied): when it starts
    // on the message thread, its edits on that thread skip asking the message
    // manager again which thread they run on.
    class MessageThreadPass
    {
    public:
        MessageThreadPass();
        ~MessageThreadPass();
        MessageThreadPass(const MessageThreadPass&) = delete;
        MessageThreadPass& operator=(const MessageThreadPass&) = delete;

    private:
        bool mHeld = false;
    };
    // Whether the parameter decides which parameters host MIDI controllers reach.
    bool ChangesControllerAssignments(uint32_t id) const;
    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        PerformEdit(origin, id, value);
    }
    bool StoreLoadedValue(ParamChangeOrigin origin, uint32_t id, const ParamDescriptor& descriptor,
                          const ParamValue& value) override;
    // Off: every loaded value goes through PerformEdit (to compare the two).
    static void SetLoadedValuesStoredDirectly(bool direct);
    using SingleComponentEffect::performEdit;
    void BeginEdit(int32_t origin, uint32_t id) override;
    void EndEdit(int32_t origin, uint32_t id) override;
    // In Live, the destination whose gesture opens and closes with a macro's.
    std::optional<uint32_t> LiveGestureDestination(uint32_t id);
    // Forwarded to the editor's view when there is one.
    void NotifyEditBegun(uint32_t id, void* component) override;
    void NotifyEditEnded(uint32_t id, void* component) override;
    void NotifyValueSetFromGui(uint32_t id, void* component) override;
    void SendInternalParamToProcessor(uint32_t id, const ParamValue& value);
    void PostControllerMessage(int32_t type, int32_t argument, float value);
    void RequestListenersRefresh(int32_t kind, uint32_t slot);
    // The widgets bound to the values a host's state changed take them up.
    void ShowStateValues();
    void RecordEditForUndo(ParamChangeOrigin origin, uint32_t id, const ParamValue& newValue, bool force);
    std::string FindAnalysisSuffix(uint32_t slot) const;
    // Names the transactions of instruments whose engines change many parameters at once.
    static void NameUndoTransaction(UndoSystem& undo, int32_t instrumentId, const std::string& analysisSuffix,
                                    ParamChangeOrigin origin, const std::string& name, const ParamValue& newValue,
                                    bool& voiceConversion);
    virtual void OnEditRecorded() {}
    UndoSystem& GetUndoSystem() { return *mUndoSystem; }
    void SetUndoEnabled(bool enabled) override;

    // ---- Listeners
    int32_t RegisterParamListener(uint32_t id, IParamListener* listener) override;
    void UnregisterParamListener(uint32_t id, IParamListener* listener) override;
    void ChangeRegisteredController(IParamListener* listener, uint32_t oldId, uint32_t newId) override;
    int32_t NewSourceId() { return mSourceIds.Next(); }
    int32_t GetControllerIncrement(uint32_t id, float value);
    int32_t ScaleEncoderSteps(int32_t delta);
    static float ToggleMomentaryValue(const OutputMidiManager* manager, uint32_t id, float value);
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

    // Split-point learn from the keyboard while slot 0's part flag is set.
    struct SplitLearnState
    {
        bool mSet = false;
        uint8_t mLastKey = 255;
        float mLastVelocity = 0.f;
    };
    const SplitLearnState& GetSplitLearnState() const { return mSplitLearn; }
    void ResetSplitLearn() { mSplitLearn = SplitLearnState(); }
    // A key of the "KeyboardNote1" block went down (value > 0) or up.
    void OnKeyboardNote(uint32_t key, float value);
    // The host keyboard's light guide after a change of that parameter.
    void UpdateKeyColours(int32_t changedId);
    // Part 1 or 2 one octave down (-1) or up (+1), shown and spoken.
    void ChangePartOctave(uint32_t part, int32_t step);

    // ---- Hardware controller: display, speech settings and preset rating
    // To the hardware display (ShowHardwareDisplayText).
    void ShowOnHardwareDisplay(const std::string& text);
    // Speech-settings mode: both active-filter buttons held together.
    void EnterSpeechSettings();
    void LeaveSpeechSettings();
    bool IsInSpeechSettings() const { return mSpeechSettingsMode; }
    bool IsSpeechToggleArmed() const { return mSpeechToggleArmed; }
    // The browse knob switches speech while the toggle is armed.
    void ToggleSpeechFromKnob(int32_t steps);
    // A validate button: a press held over a second toggles the preset's like.
    void OnValidateButton(float value);
    // The browsed preset on the display, and spoken.
    void ShowBrowsedPreset();
    // The interface size chosen last ("GUI Size"), kept without an editor too.
    const std::string& GetGuiSizePreference() const { return mGuiSizePreference; }

    // ---- Services for the interface
    JuceQuarvinLib::PresetData GetCurrentPresetData() override;
    bool SetMonoMode(bool monoInput, bool monoOutput) override;
    void ClearMidiControllerSelection() override;
    bool AnyMacroHasDestination() override;
    bool AnyMacroHasReservedDestination() override;
    bool ResetMacros(int32_t parts, uint64_t macro, bool thisMacroOnly) override;
    bool AssignMacro(int32_t part, uint32_t macro, bool oneMacro) override;
    virtual void CreateOutputMidiManager();
    // The user's, then the hardware controllers' configurations and definitions.
    void LoadMidiConfigurations(const std::string& resourcesFolder);
    // Makes the definition of the connected hardware controller the current one.
    void SelectConnectedMidiController();
    // Sets the "MIDI Controller" list to the definition of that name, if listed.
    void ShowMidiControllerInList(const std::string& name);
    void LoadMidiConfigurationFiles(const std::string& resourcesFolder);
    // Makes the user's data folder (preferences, MIDI configurations, the
    // preset database, user presets) and copies into it what an older
    // version kept beside the resources, which may be read-only.
    void SetUpUserDataFolder();
    // The database in the user's presets folder; when that folder cannot
    // hold one, a database for this session only; empty when none can be made.
    std::string PresetDatabasePath() const;
    bool WasDefaultPresetApplied() const override { return mDefaultPresetApplied; }
    void ClearProcessingCalled() override { mProcessCalled.store(false); }
    bool IsSlotGuiVisible(uint32_t slot) const override
    {
        return slot < kNbProcessorSlots && mGuiVisible[slot].load();
    }
    ParamMappingMgr& GetParamMappingMgr() { return mParamMappingMgr; }
    OutputMidiManager* GetOutputMidiManager() { return mOutputMidiManager.get(); }
    // ---- MIDI output host face
    BaseParameter* FindMidiOutputParam(uint32_t id) override;
    const ParamDescriptor* FindMidiOutputDescriptor(uint32_t id) override;
    std::string GetMidiControllerPreference() override;
    void SetMidiControllerPreference(const std::string& name) override;
    // The hardware controller's display, through the "Hardware Display"
    // parameter; an empty text clears it.
    virtual void ShowHardwareDisplayText(const std::string& text);
    // The status line of the interface, when one is open (empty clears it).
    void ShowInterfaceStatusText(const std::string& text);
    void ShowInterfaceStatusNotice(const std::string& text);
    // A reader for a SysEx bank file; none in this plug-in.
    virtual std::unique_ptr<JuceQuarvinLib::ISysExConverter> GetSysExConverter(const std::string& /*file*/);
    // After the host's state: the MIDI configuration and hardware controller
    // the state names ("MidiControllerName") become current.
    void ResetMidiControllerFromState();
    // The sample-export settings of an instrument: a slot's samples manager
    // when a slot holds it, otherwise its actions file. False when there are none.
    bool GetSampleExportSettings(int32_t instrumentId, SampleExportHelper& settings);
    // Writes a text to the "Hardware Display" parameter, which an lcd action sends to the hardware.
    void ShowParameterName(const std::string& text);
    // The announcements' voice, made by the installed factory on first use;
    // null without one. Message thread only.
    ISpeechOutput* GetSpeechOutput();
    // The "MIDI Controller" parameter's item: current controller configuration and definition.
    void SelectMidiControllerByValue(float value);
    // The VST 2.4 wrapper's NKS channel; null under VST3.
    void SetVst2HostLink(Quarvin::NKSHostNotifier* link) { mVst2HostLink = link; }
    Quarvin::NKSHostNotifier* GetVst2HostLink() const { return mVst2HostLink; }

    // ---- Engine host face
    const InstrumentParamDescProxy* GetDescriptorProxy() const override { return &mParamDescProxy; }
    int32_t GetSlotDescriptorIndex(uint32_t slot) const override;
    int32_t GetSpecialParamId(uint32_t slot, uint32_t role) const override;
    int32_t GetReservedParamId(uint32_t slot, EngineReservedParam which) const override;
    bool GetParamFloat(uint32_t id, float& value) const override;
    void StoreParamFloats(uint32_t slot, bool internal, std::atomic<float>* values, uint32_t count) const override;
    uint32_t GetParamItemCount(uint32_t id) const override;
    bool GetParamValue(uint32_t id, ParamValue& value, bool& changed) const override;
    void PerformEngineEdit(uint32_t id, const ParamValue& value) override;
    void ApplyEngineReportedValues() override;
    // Applies the host values and the MIDI learn that host calls on other
    // threads stored (MIDI learn) or on the audio thread (host values).
    void RunDeferredWork() override;
    // Host values that setParamNormalized stored on the host's audio thread:
    // handled here in their order, as if the host had set them now. Message
    // thread.
    void ApplyQueuedHostValues();
    // Host values lost to a full queue since the controller was made.
    uint32_t GetDroppedHostValues() const noexcept { return mDroppedHostValues.load(); }
    // One value the engine of a slot reported for its parameter at the
    // local index (bit 31 for an internal one): an edit of origin 3 when it
    // differs from the parameter's value.
    void ForwardEngineValue(PlugInHandler& handler, uint32_t slot, uint32_t localIndex, const ParamValue& value);
    bool IsProcessing() const override { return mProcessCalled.load(); }
    void GetForwardTargets(uint32_t id, std::vector<int32_t>& targets) const override;
    bool GetAssignedParam(int32_t controller, int32_t channel, int32_t& param, float& low, float& high,
                          bool& relative, int32_t& takeover) const override;
    bool ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming) override;
    bool IsHardwareSlotSelected() const override { return mParamMappingMgr.IsHardwareSlotSelected(); }
    bool IsSlot0SelectedFromHardware() const override { return mParamMappingMgr.IsMainSelectHeldAudio(); }
    bool GetMappedDestination(uint32_t source, int32_t& destination, int32_t n) const override
    {
        return mParamMappingMgr.GetMappedDestinationAudio(source, destination, n);
    }
    void ComputeMappedValues(uint32_t source, float value, std::vector<std::pair<int32_t, float>>& out) override
    {
        mParamMappingMgr.ComputeMappedValues(source, value, out);
    }
    void ResetTakeoverState() override { ResetTakeoverStates(); }
    void SendToMidiOutput(uint32_t id, int32_t offset, float value) override;
    bool ForwardKeyStatesToMidiOutput() const override;
    void WakeMidiOutput() override;

    // ---- Standalone application link
    Steinberg::tresult PLUGIN_API onStandaloneHostEvent(Steinberg::int32 event, const char* text) override;
    Steinberg::tresult PLUGIN_API setStandaloneHost(Quarvin::IStandaloneHost* host) override;
    // Event 1 starts (or restarts) the command console; event 0 names the MIDI controller device found.
    void OnStandaloneHostEvent(int32_t event, const char* text);
    void SetStandaloneHost(Quarvin::IStandaloneHost* host);
    // Replaces the command console by one serving the name; the standalone
    // application hears whether it started.
    void StartConsole(const std::string& name);
    StandaloneHostNotifier& GetStandaloneHostNotifier() { return *this; }
    RemoteController* GetRemoteController() { return mRemoteController.get(); }
    // What the console's preset commands use; none until the preset browser exists.
    virtual IConsolePresetAccess* GetConsolePresetAccess()
    {
        if (!mConsolePresetAccess)
            CreateDeferredPresetBrowser();
        return mConsolePresetAccess.get();
    }
    // The preset browser over the database at that path (db.db3 in the
    // presets folder), replacing the previous one; its set-up starts on a
    // worker. False when the database cannot be opened.
    bool CreatePresetBrowser(const std::string& databasePath);
    // Makes the browser over that database, the store's when withSoundStore
    // (and the bundle carries the store module), gives it to the preset
    // manager in place of the previous one and starts its set-up.
    virtual bool CreatePresetBrowserController(const std::string& databasePath,
                                               const std::vector<std::string>& instrumentNames,
                                               bool withSoundStore);
    // The instruments whose presets the browser lists, in order, from the
    // GUI file's "database" element: its "instruments" (names or display
    // names split at ","), else the own instrument. The browser's set-up
    // takes their ids from these names. Empty when the GUI file cannot be
    // read or has no "rootnode" (then no browser is made); an unknown name
    // throws CException.
    std::vector<std::string> ReadBrowserInstruments() const;
    // Creation only notes the database: its browser is made at its first
    // use, or once the first block was processed and no instance of the
    // process has started for a moment (a host loading a project makes many
    // in a row; none of them waits for another's database).
    void DeferPresetBrowser(const std::string& databasePath) { mDeferredPresetDatabase = databasePath; }
    bool CreateDeferredPresetBrowser();
    void CreatePresetBrowserAfterFirstBlock();
    void OnDeferredBrowserTimer();
    static void NoteInstanceStarting();
    void DestroyPresetBrowser();
    JuceQuarvinLib::PresetBrowserModel* GetPresetBrowser() { return mPresetBrowser.get(); }
    // Throws std::runtime_error without a preset browser.
    JuceQuarvinLib::PresetBrowserModel& CheckPresetBrowser();
    // The browser as the hardware drives it; throws as CheckPresetBrowser.
    JuceQuarvinLib::BrowseTree& CheckHardwareBrowser();
    JuceQuarvinLib::BrowseTree* GetHardwareBrowser() { return mHardwareBrowser.get(); }
    // Toggles slot 0's "SlotTransfer<part>_<name>" once per edited id; true when it exists and was toggled.
    bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t id, float& value, bool& found);

    // ---- Access
    ControllerSlot& GetSlot(uint32_t slot) { return mSlots.at(slot); }
    const std::string& GetParamXML() const { return mParamXML; }
    const std::string& GetActionsXML() const { return mActionsXML; }
    const std::string& GetGUIXML() const { return mGUIXML; }
    const std::string& GetControllersMidiXML() const { return mControllersMidiXML; }
    const std::string& GetHostName() const { return mHostName; }
    // The host application's own name, which its window rules look for:
    // under the VST 2.4 wrapper the product the host reports, else the name
    // the host context gives.
    const std::string& GetHostApplicationName() const
    {
        return mHostName == kVst2WrapperHostName ? mVst2HostProduct : mHostName;
    }
    // Given by the VST 2.4 wrapper once the host has answered.
    void SetVst2HostProduct(const std::string& product) { mVst2HostProduct = product; }
    int32_t GetHostFamily() const { return mHostFamily; }
    static constexpr int32_t kHostFamilyLive = 1;
    static constexpr int32_t kHostFamilyFlStudio = 3;
    PlugInsManager* GetPlugInsManager() { return mPlugInsManager.get(); }
    ContentLoader* GetContentLoader() { return mContentLoader.get(); }
    ProcessDataManager* GetProcessDataManager() { return mProcessDataManager.get(); }
    PlugInsMixer* GetPlugInsMixer() { return mPlugInsMixer.get(); }
    BaseControllerMessageListener* GetMessageListener() { return mMessageListener.get(); }
    MessageThreadAttachment* GetMessageThread() { return mMessageThread.get(); }
    Steinberg::Vst::IComponentHandler* GetComponentHandler() const { return componentHandler; }
    // A token that expires with the controller, for posted continuations.
    std::weak_ptr<BaseController*> GetLivenessToken() const { return mLiveness; }

    static int32_t GetLiveControllerCount();
    static size_t GetRunningControllerCount();

    // Number of calls that found state in setState.
    int32_t mSetStateCount = 0;

protected:
    // The engine's record of one controller-rule change (controller -1: removed).
    void PublishMidiAssignmentChange(int32_t paramId, int32_t controller, int32_t channel, bool controllerConfig);

    // Declared first, destroyed last: the JUCE layer outlives every member.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuceInitialiser;
    std::unique_ptr<MessageThreadAttachment> mMessageThread;

    bool InitProcessing();
    // Builds slot 0's actions; a faulty actions file is logged and the
    // plug-in goes on without the rest of it.
    void CreateMainSlotActions();
    // Hands slot 0's engine cache settings to the engine manager.
    void ApplyEngineCacheSettings();
    // Lookup without the not-found report (engine host, audio thread).
    BaseParameter* FindParameterQuiet(uint32_t id);
    void ListenToReservedParameters(bool listen);

    std::string mParamXML;
    std::string mActionsXML;
    std::string mControllersMidiXML;
    std::string mGUIXML;
    std::atomic<bool> mApplyingPresetData{false};
    // One bit per slot whose load end waits for the slots' release.
    std::atomic<uint32_t> mLoadEndsWaiting{0};
    // An apply of the latest state read by setState waits on the message thread.
    std::atomic<bool> mStateApplyPosted{false};
    Steinberg::IPlugView* mPlugView = nullptr;
    std::unique_ptr<IControllerEditor> mEditor;
    SourceNumberCounter mSourceIds;
    std::array<ControllerSlot, kNbProcessorSlots> mSlots;
    MidiCCHelperValues mMidiCCHelpers;
    void SetMidiCCHelperValue(uint32_t id, double value);
    // A part's parameter in the host's list, by id, with the table it was
    // published from. Loading a part replaces its parameter objects, so each
    // call looks the live one up; while the part holds another instrument (no
    // parameter of that name at that index) the host sees the published
    // description and its edits are ignored.
    struct PublishedPartParam
    {
        uint32_t mId;
        int32_t mTable;
    };
    std::vector<PublishedPartParam> mPublishedPartParams; // ascending ids
    const ParamDescriptor* PublishedDescriptor(const PublishedPartParam& published) const;
    const PublishedPartParam* FindPublishedPart(uint32_t id) const;
    // The part's own parameter at a published id (the ids stay, the
    // instrument may change): null when the instrument has none there that a
    // host may automate.
    const ParamDescriptor* CurrentPartDescriptor(const PublishedPartParam& published) const;
    VstParam* LivePartParam(const PublishedPartParam& published);
    // What the host is told of a published id: the part's parameter there, or
    // an unused id.
    Steinberg::Vst::ParameterInfo PublishedPartInfo(const PublishedPartParam& published) const;
    static constexpr const char* kUnusedPartParameterTitle = "(not used)";
    // All the host sees of a part's published ids, to tell whether a load changed it.
    std::u16string PartHostDescription(uint32_t part) const;
    // Message thread: restarts the host's parameter titles when the part's differ from before.
    void TellHostPartTitlesChanged(uint32_t part, const std::u16string& before);
    // Published settings: the host's objects, by ascending id. A setting's
    // host id is kFirstPublishedSettingId + its internal index in the main slot.
    std::vector<VstParam> mPublishedSettingParams;
    const VstParam* FindPublishedSetting(uint32_t hostId) const;
    VstParam* FindPublishedSetting(uint32_t hostId)
    {
        return const_cast<VstParam*>(std::as_const(*this).FindPublishedSetting(hostId));
    }
    static constexpr uint32_t SettingInternalId(uint32_t hostId)
    {
        return MakeParamId(0, hostId - kFirstPublishedSettingId, true);
    }
    // One entry of the host's list: a parameter object or a published part parameter.
    struct HostListEntry
    {
        const VstParam* mParam = nullptr;
        const PublishedPartParam* mPart = nullptr;
    };
    HostListEntry HostListAt(Steinberg::int32 index) const;
    // The object that formats and takes a host id's values: a main slot
    // parameter, a published setting or a published part's live parameter.
    VstParam* HostVstParam(uint32_t id);
    // The object that formats a host id's values: HostVstParam's or a shared MIDI CC helper.
    const VstParam* FormattingParam(uint32_t id);
    SSlotSwitchState mSwitch;
    std::array<SlotSwitchState, kNbProcessorSlots> mSwitchStates;
    // Audio thread: the per-block slot switch machinery of process.
    bool IsLearnedMainControllerOfMulti(int32_t channel, int32_t cc);
    struct MidiAssignmentContext;
    MidiAssignmentContext ReadMidiAssignmentContext();
    // reservedOfCc: the controller's reserved parameter when already looked up (-1 = none); null = look it up.
    Steinberg::tresult MidiAssignment(const MidiAssignmentContext& c, Steinberg::int32 busIndex, Steinberg::int16 channel,
                                      Steinberg::Vst::CtrlNumber cc, const int64_t* reservedOfCc,
                                      Steinberg::Vst::ParamID& id);
    bool CommitSlotFromAudio(uint32_t slot);
    void RunSwitchRequests(uint32_t slotCount);
    void CopyHeldNotes(uint32_t fromSlot);
    void AdvanceSlotFades(Steinberg::int32 numSamples);
    // The host's bypass: the block's changes in order, each from its own
    // sample, then the output's fade towards silence or back.
    void ReadBypassChanges(Steinberg::Vst::IParameterChanges* changes);
    void ApplyBypassFade(Steinberg::Vst::ProcessData& data);
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
    ParamMappingMgr mParamMappingMgr;
    std::unique_ptr<IMappingHost> mMappingHost;
    std::array<std::atomic<bool>, kNbProcessorSlots> mGuiVisible{};
    std::atomic<bool> mMultiCore{false};
    // The main slot's parameter marked as the host's bypass, and whether it is on.
    std::atomic<uint32_t> mBypassParamId{kInvalidParamId};
    std::atomic<bool> mBypassOn{false};
    float mBypassGain = 1.f; // audio thread only
    // This block's bypass changes (audio thread only); past the last place a
    // later change takes it, so the block still ends where the host left it.
    struct BypassPoint
    {
        Steinberg::int32 mOffset = 0;
        bool mOn = false;
    };
    std::array<BypassPoint, 8> mBypassPoints{};
    size_t mBypassPointCount = 0;
    bool mBypassOnAtBlockStart = false;
    // A MIDI learn message waiting for the message thread, 0 when none (RequestMidiLearn).
    std::atomic<uint64_t> mPendingMidiLearn{0};
    // setParamNormalized on the host's audio thread: the values wait here
    // for the message thread, which alone may log, edit and learn.
    ParamValueTransfer mQueuedHostValues{512};
    std::atomic<uint32_t> mDroppedHostValues{0};
    uint32_t mDroppedHostValuesLogged = 0;
    // The thread of the last process call: a host may set values from it.
    std::atomic<juce::Thread::ThreadID> mProcessThread{nullptr};
    bool IsAudioThread() const noexcept;
    // Drops the tooltips and message-area texts of the open interface.
    void ClearEditorHoverInfo();
    bool mApplyingQueuedHostValues = false;
    void ApplyPendingMidiLearn();
    Steinberg::tresult SetHostValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    MidiRPN mMidiRPN;
    std::string mHostName;
    std::string mVst2HostProduct;
    int32_t mHostFamily = 0;
    std::unique_ptr<UndoSystem> mUndoSystem;
    JuceQuarvinLib::PresetData mLastValues;
    bool mSelectingInitialSlot = false;
    // Set while initialize loads the parts: the send of every slot that
    // follows gives each part its values, so the load does not send them.
    bool mPartSendsDeferred = false;
    int32_t mPanicParamIndex = -1;
    bool mVoiceConversion = false;
    bool mSpeechToggleArmed = true;
    std::unique_ptr<ISpeechOutput> mSpeech;
    bool mSpeechMade = false;
    std::set<uint32_t> mMacroDestinationsToSkip;
    std::string mResourcesVersion;
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<PlugInsMixer> mPlugInsMixer;
    std::unique_ptr<ContentLoader> mContentLoader;
    std::unique_ptr<JuceQuarvinLib::IPresetManager> mPresetManager;
    PresetManager* mPluginPresetManager = nullptr;
    // The preset browser loads through the preset manager: it goes first.
    std::unique_ptr<JuceQuarvinLib::IPresetLoadTarget> mPresetLoadTarget;
    std::unique_ptr<JuceQuarvinLib::PresetBrowserModel> mPresetBrowser;
    // Installed in the preset manager while the model lives.
    std::unique_ptr<JuceQuarvinLib::PresetManagerBrowser> mManagerBrowser;
    std::unique_ptr<IConsolePresetAccess> mConsolePresetAccess;
    std::unique_ptr<PresetBrowserPump> mPresetBrowserPump;
    std::unique_ptr<JuceQuarvinLib::BrowseTree> mHardwareBrowser;
    std::string mDeferredPresetDatabase; // empty once its browser is made
    // The database path initialize found, and whether something was there
    // then (the browser is made later, once the file may exist).
    std::string mNotedPresetDatabase;
    bool mNotedPresetDatabaseExisted = false;
    std::vector<std::string> mBrowserInstruments;
    MessageThreadTimer mDeferredBrowserTimer{[this] { OnDeferredBrowserTimer(); }};
    // Poked when a host value or a MIDI learn waits (any thread, no lock).
    MessageThreadTimer mQueuedHostValuesTimer{[this] { ApplyQueuedHostValues(); }};
    // Preset folders the browser indexes besides its database's: the presets
    // shipped beside the resources, and the user's when the database had to
    // be kept elsewhere.
    std::vector<std::string> mExtraPresetsFolders;
    PluginState mPluginState;
    bool mDefaultPresetApplied = true;
    std::atomic<bool> mSendingSlotValues{false};
    // Message thread only: how deep listeners are being told their values.
    int mTellingListeners = 0;
    // Each slot's last successful send to its engine: what it went to and the slot's value-write count just
    // before it (a later equal count means no value of the slot changed since).
    struct SlotValuesSent
    {
        bool mValid = false;
        uint64_t mValueWrites = 0;
        const void* mHandler = nullptr;
        int32_t mInstrumentId = 0;
        uint32_t mFlagBit = 0;
    };
    std::array<SlotValuesSent, kNbProcessorSlots> mSlotValuesSent{};
    std::atomic<bool> mProcessCalled{false};
    std::atomic<bool> mApplyingState{false};
    std::atomic<bool> mPresetLoading{false};

    // Main-slot parameters passed on to the parts, keyed by main-slot id.
    // Built once on the message thread; the audio thread reads the targets.
    struct PartForwarding
    {
        static constexpr int32_t kPanic = -1;
        PartForwarding(int32_t reservedIndex, int32_t part, uint32_t switchId, bool hasSwitch)
            : mReservedIndex(reservedIndex), mTargetPart(part), mSwitchId(switchId), mHasSwitch(hasSwitch)
        {
        }
        // Index into the slot's reserved-controller table, or kPanic.
        int32_t mReservedIndex;
        int32_t mTargetPart;
        uint32_t mSwitchId;
        bool mHasSwitch;
        std::atomic<int32_t> mTargetId{0};
        std::atomic<bool> mValid{false};
    };
    std::multimap<uint32_t, PartForwarding> mPartForwarding;
    // The slots of mPartForwarding's sources, a bit each (the last bit for any beyond),
    // stored once the table is built: an entry added later would be missed.
    static constexpr uint32_t ForwardingSlotBit(uint32_t id) { return 1u << std::min(GetSlotFromParamId(id), 31u); }
    std::atomic<uint32_t> mForwardingSourceSlots{0};
    bool mSampleRateWarningArmed = true;
    // Cleared when the warning is shown; set again by a sample rate the engine supports.
    std::atomic<bool> mSampleRateInRange{true};
    // Per slot, the parameter that each reserved MIDI controller reaches.
    struct ReservedControllerTarget
    {
        uint32_t mId = 0;
        bool mValid = false;
    };
    std::array<std::array<ReservedControllerTarget, 14>, kNbProcessorSlots> mReservedControllers{};
    void BuildReservedControllers(uint32_t slot, const std::string& instrumentName);
    // Sizes the slot's feedback streams to its engine and binds their parameters.
    void SetUpSlotStreams(uint32_t slot);
    void SetPartPreferencesFolder(uint32_t slot, const std::string& instrumentName,
                                  const std::string& descriptionPath);
    // The part continues from a one-shot timer, after the splash had its time on screen.
    void ContinuePartInstrumentChange(int32_t part);
    std::unique_ptr<juce::Timer> mPartChangeTimer;
    class NKSColorUpdaterTimer : public juce::Timer
    {
    public:
        explicit NKSColorUpdaterTimer(BaseController& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        BaseController& mOwner;
    };
    std::unique_ptr<NKSColorUpdaterTimer> mNKSColorTimer;
    std::vector<int32_t> mPendingPartChanges;
    float mEncoderAccumulator = 0.f;
    SplitLearnState mSplitLearn;
    bool mLatencyChangedFlag = false;
    // Hardware reactions (OnParamChanged).
    bool ReactToParameter(int32_t id, ParamChangeOrigin origin, const std::function<float()>& value);
    bool ReactToHardwareAction(int32_t id, ParamChangeOrigin origin, const std::function<float()>& value);
    void OnMidiControllerChanged(float value, ParamChangeOrigin origin);
    void BrowseFromKnob(uint32_t id, float value, bool filters);
    // The preset encoder of the hardware: steps the pending row and loads it after a pause.
    virtual void HandleHardwareBrowsing(int32_t steps);
    void ValidateFromButton(uint32_t id, float value, bool filters);
    void PressActiveFilter(bool presetButton, float value);
    bool mSpeechSettingsMode = false;
    bool mFilterPresetHeld = false;
    bool mFilterCategoryHeld = false;
    float mLastMpeEnabled = 0.f;
    // Every channel's MPE expression back where it moves nothing.
    void RestMpeExpression();
    // The clock of the validate buttons' long press; tests replace it.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::time_point mValidatePressTime{};
    std::string mGuiSizePreference;
    std::string mDumpFolder;
    std::shared_ptr<BaseController*> mLiveness;
    // Set by initialize when it ran to the end; a second call changes nothing.
    bool mInitializeDone = false;
    bool mInRunningList = false;
    Quarvin::NKSHostNotifier* mVst2HostLink = nullptr;
    std::unique_ptr<RemoteController> mRemoteController;
    // The parameter actions' records and services; they read the flags above.
    friend class ControllerActions;
    std::unique_ptr<ControllerActions> mActions;

private:
    // Tells a slot's engine that the first display of a stream came or the
    // last one went; only a live controller tells.
    void TellDisplayReaders(uint32_t id, bool reading);
    // Stores a followed value on its follower, no undo step, no host gesture,
    // and tells the follower's widgets as a value they missed: what a widget
    // writes back meanwhile (a fader pulled down by its switch) is dropped.
    void ShowFollowedValue(uint32_t followerId, const ParamValue& value);
    // Declared after the slots' parameters: destroyed before them.
    std::array<std::vector<std::unique_ptr<ShownValueFollower>>, kNbProcessorSlots> mShownValueFollowers;
};

// Replaces every occurrence of search, never searching a replacement again;
// true when something was replaced. An empty search text replaces nothing.
bool ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

} // namespace Quarvin::WrapperLib
