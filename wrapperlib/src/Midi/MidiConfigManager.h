#pragma once
// The MIDI assignment configurations of one plug-in instance: the user's
// list with the current one and its working copy, the hardware controllers'
// list with the current one, takeover state and listeners. Everything runs on
// the message thread except GetAssignedParam and ApplyTakeover with table 1,
// which the audio thread calls: they read an immutable snapshot of the rules
// that every edit republishes, and fixed tables of atomics.

#include "Midi/MidiAssignmentConfig.h"
#include "Midi/SnapshotPublisher.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

using MidiConfigList = std::vector<MidiAssignmentConfig>;

class MidiConfigManager
{
public:
    static constexpr const char* kDefaultName = "Default";
    static constexpr const char* kEmptyName = "Empty";
    static constexpr const char* kUserPrefix = "User";
    static constexpr const char* kGenericConfigName = "Generic 9 Knobs + 9 Faders";
    static constexpr const char* GenericControllerName() { return "Generic MIDI Controller"; }
    static constexpr const char* SecondControllerName() { return "Pocketa MKII"; }
    // A relative controller sends 64 for "no change": 64/127 in single precision.
    static constexpr float kRelativeCentre = 0.503937f;

    class IListener
    {
    public:
        virtual void OnMidiConfigChanged() = 0;
        virtual void OnSelectedParamChanged(int32_t paramId) = 0;
        virtual void OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float min,
                                         float max) = 0;
        virtual void OnMinMaxChanged(int32_t controller, int32_t channel, float min, float max) = 0;

    protected:
        ~IListener() = default;
    };

    MidiConfigManager();
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // Lists.
    virtual void DeleteMIDIConfig(const std::string& name);
    virtual void AddMIDIConfig(const std::string& name, const MidiAssignmentConfig& config, bool controllerList);
    virtual bool HasMIDIConfig(const std::string& name) const;
    virtual const MidiAssignmentConfig& GetMIDIConfig(const std::string& name) const;
    virtual std::vector<std::string> GetMIDIConfigNames() const;
    virtual int32_t GetNbMIDIConfigs() const { return static_cast<int32_t>(mUserConfigs.size()); }
    virtual bool HasControllerMIDIConfig(const std::string& name) const;

    // Current configurations: false gives the working copy.
    virtual const MidiAssignmentConfig& GetCurrentMIDIConfig(bool controllerConfig) const;
    virtual const std::string& GetCurrentMIDIConfigName() const { return mCurrentName; }
    virtual void SetCurrentMIDIConfig(const std::string& name);
    virtual void SetCurrentControllerMIDIConfig(const std::string& name);
    virtual std::string GetCurrentControllerMIDIConfigName() const { return mCurrentControllerName; }
    bool IsCurrentMIDIConfigModified(bool controllerConfig) const;
    // Marks the working copy edited; the first edit of "Default" or "Empty" makes a numbered user copy.
    void OnCurrentConfigEdited(bool skip);
    void CommitCurrentMIDIConfig();

    // Files.
    virtual bool LoadMIDIConfigs(const std::string& path, bool controllerConfigs, const ParamNameToId& resolver);
    virtual bool LoadUserMIDIConfigs(const std::string& path);
    // Throws CException when the load fails.
    virtual bool LoadControllerMIDIConfigs(const std::string& path, const ParamNameToId& resolver);
    virtual bool SaveMIDIConfigs(const std::string& path);
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name);
    virtual bool ImportMIDIConfigFromFile(const std::string& path);

    static void GetMidiConfigsFromXmlDocument(MidiConfigList& out, const rapidxml::xml_node<char>* first,
                                              const ParamNameToId& resolver);
    static void WriteMidiConfigToXml(rapidxml::xml_document<char>& document, rapidxml::xml_node<char>* parent,
                                     const MidiAssignmentConfig& config);

    // Edits of the working copy.
    virtual void SetControllerRelative(bool relative, int32_t controller, int32_t channel, bool controllerConfig);
    virtual void SetControllerMinMax(int32_t controller, int32_t channel, float min, float max,
                                     bool controllerConfig);
    // Controller -1 removes the parameter's controller rule; 0..129 assigns.
    virtual bool SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool controllerConfig,
                                   bool notifyHost);
    // Number -1 removes the parameter's RPN or NRPN rule; 0..16383 gives it
    // one over the whole range, in place of any rule it had.
    virtual bool SetRPNAssigned(int32_t paramId, int32_t number, int32_t channel, bool nrpn, bool controllerConfig);

    // Lookups.
    // Audio thread too: reads the published snapshot only.
    bool GetAssignedParam(int32_t controller, int32_t channel, int32_t& paramId, float& min, float& max,
                          bool& relative, int32_t& takeover, bool controllerPreferred = true) const noexcept;
    bool IsControllerRelative(int32_t controller, int32_t channel, bool controllerConfig) const;
    bool GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel, bool controllerConfig) const;
    bool GetRpnParam(int32_t number, int32_t channel, int32_t& paramId, bool controllerConfig) const;
    bool GetNrpnParam(int32_t number, int32_t channel, int32_t& paramId, bool controllerConfig) const;
    // The controller configuration's rule first, then the user's (learned) one.
    bool FindRpnOrNrpnParam(int32_t number, int32_t channel, bool nrpn, int32_t& paramId) const;

    // Takeover. Table 0 is the message thread's, table 1 the audio thread's.
    static int32_t ControllerIndex(int32_t controller, int32_t channel);
    bool ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming) noexcept;
    void SetGlobalTakeoverMode(int32_t mode);
    int32_t GetGlobalTakeoverMode() const { return mGlobalTakeover.load(std::memory_order_relaxed); }
    void ResetTakeoverStates() noexcept;
    // Set by the slot mixer; switching on resets the takeover states.
    void SetTransportRunning(bool running) noexcept;

    // Listeners.
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void NotifySelectedParamChanged(int32_t paramId);
    void NotifyMidiConfigChanged();

    // List helpers.
    static int32_t FindMIDIConfig(const std::string& name, const MidiConfigList& list);
    static bool ContainsMIDIConfig(const std::string& name, const MidiConfigList& list);
    static void StoreMIDIConfigInList(const std::string& name, const MidiAssignmentConfig& config,
                                      MidiConfigList& list);
    const MidiAssignmentConfig& GetMIDIConfigInList(const std::string& name, const MidiConfigList& list) const;

    const MidiConfigList& GetUserConfigs() const { return mUserConfigs; }
    const MidiConfigList& GetControllerConfigs() const { return mControllerConfigs; }

protected:
    // Republishes what the audio thread reads; call after every change of rules or names.
    void PublishAssignments();

    // While nobody listens (the files read at start), the loads inside one
    // batch publish their rules once, when the batch ends.
    class PublishBatch
    {
    public:
        explicit PublishBatch(MidiConfigManager& manager);
        ~PublishBatch();
        PublishBatch(const PublishBatch&) = delete;
        PublishBatch& operator=(const PublishBatch&) = delete;

    private:
        MidiConfigManager& mManager;
        bool mHolding;
    };

private:
    bool mPublishHeld = false;
    bool mPublishPending = false;

    struct TakeoverState
    {
        std::atomic<float> mLastIncoming{-1.f};
        std::atomic<float> mLastApplied{-1.f};
        std::atomic<int32_t> mCaught{0};
        void Reset() noexcept;
    };
    using TakeoverTable = std::array<TakeoverState, MidiAssignmentConfig::kNbAssignableControllers>;

    struct ResolvedRule
    {
        int32_t mParamId = -1;
        float mMin = 0.f;
        float mMax = 1.f;
        bool mRelative = false;
        int32_t mTakeover = 0;
    };
    // Both current configurations, flattened by controller key: a key's
    // entry is 1 + the index of its rule in mRules, 0 for none. Few keys hold
    // a rule, and every instance makes a snapshot at creation.
    struct AssignmentSnapshot
    {
        std::array<uint16_t, MidiAssignmentConfig::kNbAssignableControllers> mController{};
        std::array<uint16_t, MidiAssignmentConfig::kNbAssignableControllers> mUser{};
        std::vector<ResolvedRule> mRules;
        const ResolvedRule* Find(uint16_t entry) const noexcept
        {
            return entry != 0 && entry <= mRules.size() ? &mRules[entry - 1u] : nullptr;
        }
        bool mHasController = false;
        bool mControllerIsGeneric = false;
        bool mUserNameEmpty = true;
    };

    void ResetTakeoverEntry(int32_t controller, int32_t channel) noexcept;
    void Catch(TakeoverState& state, float& value, float incoming) noexcept;
    std::unique_ptr<AssignmentSnapshot> BuildSnapshot() const;
    bool SaveDocument(const std::string& path, const char* method, bool withDefault,
                      const MidiAssignmentConfig* single, const std::string& singleName);

    MidiAssignmentConfig mEmptyConfig;
    std::string mCurrentName;
    MidiConfigList mUserConfigs;
    MidiAssignmentConfig mWorkingCopy;
    std::string mCurrentControllerName;
    MidiConfigList mControllerConfigs;
    std::atomic<int32_t> mGlobalTakeover{0};
    std::atomic<bool> mTransportRunning{false};
    std::array<TakeoverTable, 2> mTakeover;
    std::unordered_set<IListener*> mListeners;
    WrapperLib::SnapshotPublisher<AssignmentSnapshot> mAssignments;
};

// The plug-in controller's face for MIDI learn: the operations only it can answer.
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    bool GetParamForRpn(int32_t number, int32_t channel, int32_t& paramId) const
    {
        return GetRpnParam(number, channel, paramId, true);
    }
    bool GetParamForNrpn(int32_t number, int32_t channel, int32_t& paramId) const
    {
        return GetNrpnParam(number, channel, paramId, true);
    }

    // Whether these are the dimensions of the assignment tables (16 channels
    // of 130 controllers), which the interface library is written for.
    virtual bool CheckMidiAssignmentConfig(int32_t channels, int32_t controllersPerChannel) const
    {
        return channels == MidiAssignmentConfig::kNbChannels &&
               controllersPerChannel == MidiAssignmentConfig::kNbControllersPerChannel;
    }
    virtual bool IsAftertouchController(int32_t controller) const = 0;
    virtual bool IsPitchBendController(int32_t controller) const = 0;
    virtual bool IsProgramChangeController(int32_t channel, int32_t controller) const = 0;
    virtual bool IsMidiLearnActive() = 0;
    virtual void SetMidiLearnActive(bool on) = 0;
    virtual int32_t GetSelectedParamIdForMidiLearn() = 0;
    virtual void SelectParameterForMidiLearn(int32_t paramId) = 0;
    virtual int32_t GetMidiAssignParamId() = 0;
    virtual int32_t GetMidiAssignmentChangedParamId() = 0;
    virtual std::string GetParamName(uint32_t paramId) = 0;
};

} // namespace Quarvin::JuceQuarvinLib
