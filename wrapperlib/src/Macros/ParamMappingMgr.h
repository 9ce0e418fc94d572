#pragma once
// Macros and mapped parameters of one plug-in instance. Per processor slot
// the manager knows which parameters are macros and mappable controls, the
// groups of internal parameters that hold each mapping (destination,
// amount, range, envelope), and the destinations it listens to. A change of
// a source or of a destination recomputes the destinations' values:
// total = base + sum of the mappings' contributions, clamped to [0, 1].
//
// Everything runs on the message thread except the "audio" block, which
// reads an immutable snapshot published after every change.

#include "Macros/IMappingHost.h"
#include "Macros/MappingFileReader.h"
#include "Macros/MappingSnapshot.h"
#include "Macros/MappingTypes.h"
#include "Params/BaseParameter.h"
#include "Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MidiConfigManager;
class IPresetManager;
class IPresetBrowser;
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;
struct ParamDescriptor;

// Roles of the special internal parameters the manager uses (slot 0).
enum MappingControlRole : uint32_t
{
    kRoleControllerTabSelect1 = 3,
    kRoleMapAssignModeOn = 13,
    kRoleMapControllerTab = 14,
    kRoleMacroEdited = 15,
    kRoleCurrentMapAssignTarget = 16,
    kRoleMacroAssignedParamIdChanged = 17,
};
// Reserved controller parameters the manager uses.
enum MappingControllerParam : uint32_t
{
    kControllerMidiAssign = 2,
    kControllerParamIdSelected = 3,
    kControllerMidiController = 7,
    kControllerMidiControllerName = 8,
    kControllerHardwareMappingChanged = 17,
};

// Evaluates a range or envelope text of a mapping file: empty gives the
// default, a failure logs "Invalid formula <text>" and gives -1.
float EvaluateMappingFormula(const std::string& text, const std::map<std::string, double>& constants,
                             float defaultValue);

class ParamMappingMgr : public IParamListener
{
public:
    ParamMappingMgr(IParamManager* paramManager, JuceQuarvinLib::MidiConfigManager* midiConfig,
                    InstrumentParamDescProxy* proxy);
    ~ParamMappingMgr() override;

    void SetHost(IMappingHost* host) { mHost = host; }
    IMappingHost* GetHost() const { return mHost; }
    // The macro editing panel while it exists (null when none).
    void SetMacroPanel(IMacroPanel* panel) { mPanel = panel; }
    IMacroPanel* GetMacroPanel() const { return mPanel; }
    // A panel going away forgets itself only when it is still the manager's.
    void ReleaseMacroPanel(const IMacroPanel* panel)
    {
        if (mPanel == panel)
            mPanel = nullptr;
    }
    void SetInstrumentNames(InstrumentNames names)
    {
        mInstrumentNames = std::move(names);
        mCatalogueNames = false;
    }
    // How the audio thread reads parameter values.
    void SetAudioValueReader(AudioValueReader reader) { mAudioReader = std::move(reader); }

    // ---- Life
    bool InitMacroParameters(uint32_t slot);
    void InitMappableParameters(uint32_t slot);
    // Forgets a slot; mappings of other slots into it lose their destination
    // unless the instance is going away (their values are still to be saved).
    bool ClearSlot(uint32_t slot, bool clearIncomingMappings = true);
    void Terminate();
    // Reads "mapping.pref.xml" of the folder (the resources folder when empty)
    // once per configuration cycle.
    bool LoadConfig(JuceQuarvinLib::IPresetManager* presetManager, int32_t instrumentId,
                    const std::string& folder = {});
    bool InitializeSlot(uint32_t slot, int32_t instrument);
    // Later instances copy a slot's group table from the first that worked
    // it out from the same descriptors and shared config; forgotten, the next
    // instance works it out again.
    static void ForgetSlotPrototypes();
    void SetReady(bool ready) { mReady = ready; }
    void SetApplyingState(bool applying) { mApplyingState = applying; }

    // ---- Control parameters and slot selection
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    void SelectSlot(uint32_t hint);
    void LoadCurrentSlot(int32_t origin, bool loadMappings, bool loadMacros, uint32_t slot, bool convertLegacyIds,
                         std::optional<uint64_t> onlyFamilyIndex = std::nullopt, bool remapPartMacros = false,
                         bool includePart1 = false, bool includePart2 = false);
    // The parameter being assigned, found from the mapped parameter's entry;
    // its first destination is published as the selected one.
    int32_t SetCurrentMappedParam(int32_t id);
    // Only the parameter being assigned (-1 none), nothing published.
    void SetCurrentMappedParamId(int32_t id) { mMapAssignTargetId = id; }
    // The selected destination (-1 none), which the widgets follow.
    void SelectDestination(int32_t id);
    // Marks a destination as shown by the macro panel (-1 clears every mark).
    void HighlightDestination(int32_t id, bool assigned);
    void SetMappingInProgress(bool on);
    std::vector<SMappingLink> CollectSlotAssignments();
    // Rebinds the open panel to the edited macro's rows and the selected slot's macros.
    void RefreshMacroPanel();
    // Enables each macro's buttons while assigning or when it drives something.
    void RefreshMacroPanelButtons();

    // ---- Lookups
    bool FindMappableIdByName(const std::string& name, uint32_t& id, int32_t slot) const;
    void SetMapping(uint32_t mappingParamId, int32_t familySlot, int32_t destination);
    uint32_t GetCurrentMappingPage(MappingPageType type) const;
    void ResolveDestinationConditions(SResolvedDestination& out, const SDestinationDefinition& definition,
                                      int32_t slot);

    // ---- Queries
    bool GetMappedDestination(uint32_t source, int32_t& destination, int64_t n);
    bool GetUniqueMappedDestination(uint32_t source, int32_t& destination);
    bool GetUniqueMappedDestination(uint32_t source, uint32_t& destination);
    std::vector<uint32_t> GetMappedParamsForDestination(uint32_t destination);
    void GetAllMappablesAndAmountsForMapped(uint32_t destination, std::vector<SMappingRecord>& out);
    bool GetMappedDestinationByName(const std::string& name, int32_t& destination, int64_t n);
    bool GetMappingRecord(uint32_t source, int64_t n, int32_t& mappingParamId, SMappingRecord& record);
    bool IsMappedToMacro(uint32_t id);
    bool IsMappedToContinuous(uint32_t id);
    bool GetMacroNumber(uint32_t id, int32_t& number);
    int32_t GetCurrentMappedParam() const { return mMapAssignTargetId; }
    bool IsCurrentMappedParamMacroLike();
    void ListenToDestination(int32_t id);

    // ---- Values
    float GetMappingContribution(const SMappingRecord& record, int32_t destination);
    // Recomputes a destination from its base value (stored as the new base).
    void ApplyDestinationBaseValue(int32_t origin, int32_t destination, const ParamValue& base);
    // The destination took a new value from outside: its base follows.
    void UpdateDestinationBaseValue(int32_t origin, int32_t destination, const ParamValue& value);
    // Whether a widget's new value of the destination reaches its engine from
    // UpdateDestinationBaseValue (a part's macro row drives it).
    bool SendsWidgetValueOn(int32_t destination);
    void ApplyMacroValue(uint32_t macro, const ParamValue& value);
    void OnMappedParamEdited(int32_t origin, uint32_t source, const ParamValue& value);
    void OnRangeParamChanged(int32_t origin, uint32_t id);
    void ApplyDestinationLinks(int32_t origin, int32_t destination);
    void ApplyDestinationValue(int32_t origin, int32_t destination, const ParamValue& value);
    // The edit path's entry for a parameter with a mapping role.
    void OnMappingRoleEdited(int32_t origin, uint32_t id, const ParamValue& value);
    static void SetBaseValue(int32_t id, std::vector<std::pair<int32_t, float>>& bases, float value);
    static float GetOrAddBaseValue(int32_t id, std::vector<std::pair<int32_t, float>>& bases, float value);
    void ResetBaseValues(bool keep)
    {
        if (!keep)
            mBaseValues.clear();
    }
    const std::vector<std::pair<int32_t, float>>& GetBaseValues() const { return mBaseValues; }
    bool IsModulationApplied() const { return mMappingModified; }
    // Set once a macro destination, a mapped amount or a macro name is edited;
    // parameters stored only after such an edit ask it.
    bool IsMappingEdited() const { return mMappingModified; }

    // ---- Display names and widgets
    void BuildDisplayName(uint32_t id, std::string& name, std::string& prefix, uint32_t depth = 0);
    std::string GetMappedParamDisplayName(int32_t id, bool withPrefix);
    void RefreshMappedDisplayName(int32_t id, uint32_t depth = 0);
    // While a batch is open, names asked to refresh are refreshed once each
    // when the last batch closes (loading asks for the same names many times).
    void BeginDisplayNameBatch() { ++mNameBatchDepth; }
    void EndDisplayNameBatch();
    class DisplayNameBatch
    {
    public:
        explicit DisplayNameBatch(ParamMappingMgr& manager) : mManager(manager) { mManager.BeginDisplayNameBatch(); }
        ~DisplayNameBatch();
        DisplayNameBatch(const DisplayNameBatch&) = delete;
        DisplayNameBatch& operator=(const DisplayNameBatch&) = delete;

    private:
        ParamMappingMgr& mManager;
    };
    // While an instance is set up no audio thread reads the snapshot: the
    // set-up publishes it once, at its end, not at each slot it loads.
    class SetUpHold
    {
    public:
        explicit SetUpHold(ParamMappingMgr& manager) : mManager(manager) { ++mManager.mSetUpHeld; }
        ~SetUpHold();
        SetUpHold(const SetUpHold&) = delete;
        SetUpHold& operator=(const SetUpHold&) = delete;

    private:
        ParamMappingMgr& mManager;
    };
    void GetDestinationDisplayText(int32_t destination, std::string& text, std::string& prefix);
    void RefreshMappedParamWidgets(int32_t source, int32_t destination, int32_t position);
    void RefreshMappedParams(bool pending);
    void OnMacroNameChanged(uint32_t id);
    // Adds the widget to the list of a mappable parameter of the slot; false
    // (not added) when the parameter has no list.
    bool RegisterWidget(uint32_t id, IMappedWidget* widget, uint32_t slot = 0);
    void UnregisterWidget(IMappedWidget* widget);
    // Prints to standard output what the parameter drives, and what that drives.
    void DumpMapping(uint32_t id);

    // ---- Macros
    bool MacroHasDestination(uint64_t n);
    bool MacroHasReservedDestination(uint64_t n);
    bool AnyMacroHasDestination();
    bool AnyMacroHasReservedDestination();
    bool GetEditedMacroGroup(SMappingGroup& out);
    bool GetMainSlotEditedMacroGroup(SMappingGroup& out);
    // The source ids of the edited macro's rows, in the selected slot's table
    // or in the main slot's; false without such a family.
    bool GetMacroDestinationIds(std::vector<int32_t>& ids);
    bool GetMainMacroDestinationIds(std::vector<int32_t>& ids);
    // The part whose edit view shows, told to the preset manager.
    void SetEditedPart(int32_t part);
    // A parameter of a slot by name.
    bool FindParamId(uint32_t slot, const std::string& name, uint32_t& id) const;
    // How many destinations a mapped parameter has (1 when it maps nothing).
    uint64_t GetMappingCount(int32_t id) const;
    // The parameter that MIDI learn would assign next, as a click selects it.
    void SelectForMidiAssignment(int32_t id);
    void SetSelectedFromParamSelector(bool on) { mSelectedFromParamSelector = on; }
    // Whether the current preset lets its destinations be chosen through the
    // selectors (true without a preset manager).
    bool IsMappingEditable() const;
    bool IsSelectedFromParamSelector() const { return mSelectedFromParamSelector; }
    // The destinations a selector of the main slot's parameter may offer, in
    // the order of the family's page and then its unlisted names.
    std::vector<SSelectorItem> GetSelectorItems(uint32_t paramIndex, bool showPrefix);
    bool ResetMacros(int32_t parts, uint64_t index, bool thisMacroOnly);
    void SelectEditedMacro(uint64_t index);
    int32_t FindDefaultMacroDestination(uint64_t index);
    // A control joins the edited macro in its first free row; an open panel
    // then leaves its assign mode.
    void AssignParamToEditedMacro(int32_t id);
    // The current mapped parameter's first mapping takes the destination, which becomes the selected one.
    void AssignToCurrentMappedParam(int32_t id);
    bool AssignDestinationByName(const std::string& source, const std::string& destination, int64_t row,
                                 int32_t depth);
    // The same, telling a name that was not found (the row is cleared) from
    // a choice refused because it would make a loop (the row is kept).
    enum class EDestinationChoice
    {
        kAssigned,
        kNotFound,
        kRefused
    };
    EDestinationChoice ChooseDestinationByName(const std::string& source, const std::string& destination,
                                               int64_t row, int32_t depth);
    void ResetMappingRecord(const SMappingRecord& record);
    void SetPartMappingFlag(int32_t on);
    void ReloadCurrentSlot() { LoadCurrentSlot(2, true, true, 0, false); }

    // ---- Assignments
    void SetMappedParameterModel(uint32_t source, int32_t destination, int32_t index);
    void UpdateMacroFromDestination(int32_t macro, int64_t index);
    bool FitEnvelopeThroughPoint(const SMappingEnvelope& envelope, float x, float y);

    // ---- Hardware select buttons
    bool IsMainSelectHeld() const { return mSlots[0].mSelectHeld; }
    bool IsPart1SelectHeld() const { return mSlots[1].mSelectHeld; }
    bool IsPart2SelectHeld() const { return mSlots[2].mSelectHeld; }
    void SetPartsHeldHandled(bool handled) { mPartsHeldHandled = handled; }
    bool AddUniqueId(int32_t id);
    // Forgets the ids handled while select buttons were held (before a whole preset loads).
    void ClearHeldSelectIds() { mHeldSelectIds.clear(); }
    const std::vector<int32_t>& GetHeldSelectIds() const { return mHeldSelectIds; }

    // ---- State for tests and the controller
    const SSlotMappings& GetSlotMappings(uint32_t slot) const { return mSlots.at(slot); }
    const MappingConfig& GetConfig() const { return *mConfig; }
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    uint32_t GetSelectedSlot() const { return mSelectedSlot; }
    bool IsConfigLoaded() const { return mConfigLoaded; }
    bool IsMappingInProgress() const { return mMappingInProgress; }

    // ---- Audio (no lock, no allocation)
    bool GetMappedDestinationAudio(uint32_t source, int32_t& destination, int32_t n) const noexcept;
    void ComputeMappedValues(uint32_t source, float value, std::vector<std::pair<int32_t, float>>& out) noexcept;
    bool IsHardwareSlotSelected() const noexcept { return mHardwareSelect.load(std::memory_order_relaxed); }
    bool IsMainSelectHeldAudio() const noexcept { return mMainSelect.load(std::memory_order_relaxed); }

    // Part selection for part transfer: a slot's flag follows its held select button.
    std::array<bool, kNbProcessorSlots> mPartSelected{};

private:
    // A source's mapping row as an assignment finds it.
    struct SRowHolder
    {
        SMappableParam entry;
        uint64_t count = 0;
        int32_t row = 0;
        int32_t slot = 0;
        // The row's mapping parameter and the destination it holds now (-1 none).
        int32_t holder = -1;
        SMappingRecord record;
        int32_t destination = -1;
    };
    bool FindRowHolder(uint32_t source, int32_t index, SRowHolder& out);
    // The history's name of an assignment of that source from one destination to another.
    std::string AssignmentUndoName(uint32_t source, int32_t from, int32_t to);

    // Parameter access.
    BaseParameter* Param(int32_t id) const;
    float FloatOf(int32_t id) const;
    int32_t IntOf(int32_t id) const;
    void SetFloat(int32_t origin, int32_t id, float value);
    void SetInt(int32_t origin, int32_t id, int32_t value);
    const ParamDescriptor* Descriptor(int32_t id) const;
    bool IsSource(int32_t id) const;
    const SMappableParam* FindMappable(uint32_t id, uint32_t* slotOut = nullptr) const;
    BaseParameter* Internal(uint32_t role) const;
    // The preset manager's browser; null (logged) when the manager has none yet.
    JuceQuarvinLib::IPresetBrowser* Browser() const;
    // Part changes are news only for a browser that exists: one made later
    // reads the part then.
    JuceQuarvinLib::IPresetBrowser* MadeBrowser() const;
    BaseParameter* Controller(uint32_t index) const;
    uint32_t ItemCountOf(const BaseParameter* p) const;
    int32_t DiscreteIndex(int32_t id) const;
    int32_t EditedMacroNumber() const;
    int32_t SlotOf(int32_t id) const;
    int32_t DestinationOf(int32_t holderValue, int32_t familySlot, int32_t rowSlot) const;
    bool PanelOpen() const { return mPanel != nullptr && mPanel->IsOpen(); }
    void BindPanelRows(const SMappingGroup& group, size_t rows);
    void BindPanelMacros(const SSlotMappings& record);

    bool ResolveDestination(uint32_t source, const SMappableParam& entry, int32_t& destination, int64_t n);
    void ApplyModulation(int32_t origin, int32_t destination, const ParamValue& base, uint32_t depth);
    void UpdateDirectSources(const std::vector<SMappingRecord>& records, int32_t destination, float base,
                             float total);
    void UpdateRowDisplayParams(const std::vector<SMappingRecord>& records, int32_t destination, float base,
                                float total);
    void ApplyMacroValueAt(uint32_t macro, const ParamValue& value, uint32_t depth, int32_t origin = 2);
    void OnMappedParamEditedAt(int32_t origin, uint32_t source, const ParamValue& value, uint32_t depth);
    bool WouldMakeCycle(uint32_t source, int32_t destination);
    void ClearMacroMappingsOnto(int32_t destination, uint32_t exceptSource, int64_t exceptIndex);
    void ShowDestinationsTaken(int32_t destination, const std::vector<uint32_t>& driversBefore);
    // A macro row whose destination another macro took: its settings, its
    // macro's value and the destination's level and base, so that the undo
    // gives it back as it was rather than as a fresh assignment.
    struct SMovedRow
    {
        uint32_t source = 0;
        int32_t row = 0;
        int32_t destination = -1;
        std::vector<std::pair<int32_t, float>> settings;
        float sourceValue = 0.f;
        float destinationValue = 0.f;
        bool hadBase = false;
        float base = 0.f;
    };
    SMovedRow SnapshotRow(uint32_t source, int32_t row, int32_t destination);
    void RestoreMovedRow(const SMovedRow& moved);
    // Runs an assignment that records no undo step of its own.
    void AssignQuietly(uint32_t source, int32_t destination, int32_t row);
    bool mQuietAssign = false;
    void LoadDefaultMacroMapping(SSlotMappings& slot, SMappingGroup& group, const SMappingFamily& family,
                                 size_t k, int32_t& destination, std::vector<SMappingLink>& links);
    void RefreshSelectorStates(SSlotMappings& slot);
    void RepairAmounts();
    void RegisterControlListeners(bool on);
    void Listen(BaseParameter* p, bool on);
    void ReleaseWatched(uint32_t id);
    // Every mapping row with the destination it drives, in the order of the
    // slots, the groups and the rows: asked for each value a mapping touches,
    // so read once and again only when a mapping parameter's value or the
    // groups change (`BaseParameter::CountedValueChanges`). Rows stay in that
    // order, unsorted: between two changes there are a few questions only.
    // A value change alone reads the rows' destinations again, in place.
    struct SDestinationRow
    {
        int32_t destination = -1;
        uint32_t row = 0;
        const SMappingGroup* group = nullptr;
        uint32_t slot = 0;
        bool perSlot = false;
        int32_t holder = -1;
        int32_t familySlot = 0;
    };
    void IndexDestinations();
    // The rows' destinations read again in place: a holder's own rows, or all.
    void RefreshDestinations(std::optional<int32_t> holder);
    // After a write of a holder: its rows in the destination index (index)
    // and the macro rows (macroRows) read again in place when its own change
    // is the only one counted since they were current.
    void KeepIndexesAfterWrite(int32_t holder, int32_t before, uint64_t changesBefore, bool index, bool macroRows);
    void ForgetDestinations()
    {
        mDestinationsIndexed = false;
        mMacroRowsListed = false;
    }
    std::vector<SDestinationRow> mRowsByDestination;
    uint64_t mIndexedChanges = 0;
    bool mDestinationsIndexed = false;
    // The macro rows of every slot with what they hold, for the check that a
    // default macro's destination is driven by no other macro row: listed
    // once per slot load instead of once per row loaded, their values read
    // again only when a counted change other than the manager's own writes
    // happened (`BaseParameter::CountedValueChanges`).
    struct SMacroRow
    {
        int32_t holder = -1;
        // The destination it holds, as a full id; -1 for none.
        int32_t full = -1;
        const SMappingGroup* group = nullptr;
        uint32_t row = 0;
        int32_t macro = 0;
        int32_t slot = 0;
    };
    // Whether a macro row other than `row` of `group` (or of the macro
    // `macro`) holds `destination`; true also when it cannot tell.
    bool MacroRowMayHold(uint32_t count, int32_t destination, const SMappingGroup& group, size_t row, int32_t macro);
    std::vector<SMacroRow> mMacroRows;
    uint64_t mMacroRowsChanges = 0;
    uint32_t mMacroRowsCount = 0;
    bool mMacroRowsListed = false;
    bool mMacroRowsCounted = false;

    void MarkChanged() { mSnapshotDirty = true; }
    void PublishSnapshot();
    void PublishIfDirty()
    {
        if (mSnapshotDirty && mPublishHeld == 0)
            PublishSnapshot();
    }
    // Holds publication back while it lives (a slot load edits many
    // parameters: one snapshot at its end, not one per edit).
    class PublishHold
    {
    public:
        explicit PublishHold(ParamMappingMgr& manager) : mManager(&manager) { ++manager.mPublishHeld; }
        PublishHold(const PublishHold&) = delete;
        PublishHold& operator=(const PublishHold&) = delete;
        ~PublishHold() { Release(); }
        void Release()
        {
            if (mManager)
                --mManager->mPublishHeld;
            mManager = nullptr;
        }

    private:
        ParamMappingMgr* mManager;
    };

    IParamManager* mParamManager;
    JuceQuarvinLib::IPresetManager* mPresetManager = nullptr;
    JuceQuarvinLib::MidiConfigManager* mMidiConfigManager;
    InstrumentParamDescProxy* mDescProxy;
    IMappingHost* mHost = nullptr;
    IMacroPanel* mPanel = nullptr;
    InstrumentNames mInstrumentNames = CatalogueInstrumentNames();
    // Other names read the same files otherwise: their config is not shared.
    bool mCatalogueNames = true;
    // Read-only once loaded: instances that read the same files with the
    // same instrument share one.
    std::shared_ptr<const MappingConfig> mConfig = EmptyConfig();
    // Whether mConfig is the one the process shares for its files.
    bool mConfigShared = false;
    static std::shared_ptr<const MappingConfig> EmptyConfig();

public:
    // What a shared config was read from.
    struct SharedConfigKey
    {
        std::string mResources;
        int32_t mInstrument = 0;
        size_t mMacroCount = 0;
        std::vector<std::shared_ptr<const xml_tools::XmlFileDocument>> mDocuments;
        bool operator==(const SharedConfigKey&) const = default;
    };

private:
    static std::shared_ptr<const MappingConfig> FindSharedConfig(const SharedConfigKey& key);
    static void StoreSharedConfig(SharedConfigKey key, std::shared_ptr<const MappingConfig> config);
    bool mConfigLoaded = false;
    bool mMappingInProgress = false;
    int32_t mMapAssignTargetId = -1;
    uint32_t mSelectedSlot = 0;
    int32_t mPartMappingEnabled = 0;
    uint32_t mCurrentSlot = 0;
    bool mAskingBrowser = false;
    bool mReloadingForController = false;
    bool mGuiRefreshPending = false;
    uint32_t mNameBatchDepth = 0;
    std::vector<int32_t> mBatchedNames;
    bool mReady = false;
    bool mApplyingState = false;
    bool mSelectedFromParamSelector = false;
    std::vector<std::pair<int32_t, float>> mBaseValues;
    std::array<SSlotMappings, kNbProcessorSlots> mSlots;
    bool mMappingModified = false;
    bool mAllPartsHeld = false;
    bool mPartsHeldHandled = false;
    std::vector<int32_t> mHeldSelectIds;

    // Audio side.
    MappingSnapshotPublisher mSnapshots;
    bool mSnapshotDirty = true;
    int32_t mSetUpHeld = 0;
    int mPublishHeld = 0;
    AudioValueReader mAudioReader;
    PredictionScratch mScratch;
    std::atomic<bool> mHardwareSelect{false};
    std::atomic<bool> mMainSelect{false};
};

} // namespace Quarvin::WrapperLib
