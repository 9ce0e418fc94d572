#pragma once
// MIDI controller configurations: named tables that map a controller and
// channel (key cc + channel * 130) to a parameter with a range, a relative
// flag and a takeover mode. The user's configurations are kept in
// "plugin.prefmidi.xml".

#include <cstdint>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

inline constexpr int32_t kMidiControllerCount = 130; // 0..127, 128 aftertouch, 129 pitch bend
inline constexpr int32_t kMidiChannelCount = 16;

constexpr int32_t MidiAssignmentKey(int32_t controller, int32_t channel)
{
    return controller + channel * kMidiControllerCount;
}

struct MidiAssignment
{
    int32_t mParamId = -1;
    uint8_t mMin = 0;   // 0..127
    uint8_t mMax = 127; // 0..127
    bool mRelative = false;
    int32_t mTakeoverMode = 0;
};

class MidiAssignmentConfig
{
public:
    std::string mName;
    bool mEdited = false;
    std::map<int32_t, MidiAssignment> mAssignments;

    const MidiAssignment* Find(int32_t controller, int32_t channel) const;
    // The controller and channel assigned to a parameter; -1 when none.
    void GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel) const;
    // Stores the range as rounded 0..127 values.
    void SetMinMax(int32_t controller, int32_t channel, float lower, float upper);
};

class MidiConfigManager
{
public:
    static constexpr const char* kDefaultConfigName = "defaultmidiconfig";

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;

    // False when the file cannot be read; the configurations read replace
    // those of the same name.
    bool LoadMIDIConfigsFromFile(const std::string& path);
    bool SaveMIDIConfigs(const std::string& path) const;

    // Marks the current configuration edited unless the flag is set.
    void OnCurrentConfigEdited(bool otherConfiguration);
    // Assigns (add) or clears a controller for a parameter; false when nothing changed.
    bool SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool otherConfiguration, bool add);
    void SetControllerRelative(int32_t controller, int32_t channel, bool relative, bool otherConfiguration);
    bool DeleteMIDIConfig(const std::string& name);

    // Applies a takeover mode; true when the parameter must take `value`.
    bool ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming);

    MidiAssignmentConfig& GetCurrentConfig();
    const MidiAssignmentConfig& GetCurrentConfig() const;
    // The table that the other-configuration flag selects.
    MidiAssignmentConfig& GetConfig(bool otherConfiguration);
    const std::string& GetCurrentConfigName() const { return mCurrentConfig; }
    size_t GetConfigCount() const { return mConfigs.size(); }

protected:
    std::map<std::string, MidiAssignmentConfig> mConfigs;
    MidiAssignmentConfig mControllerConfig; // the hardware controller's own table
    std::string mCurrentConfig;
};

// The controller's face for MIDI learn and assignments.
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    // Parameter assigned to (controller, channel) in the user configuration,
    // then in the controller's; false and -1 when none.
    bool GetAssignedParam(int32_t controller, int32_t channel, int32_t& paramId, float& low, float& high,
                          bool& relative, int32_t& takeover) const;
    bool GetParamForRpn(int32_t number, int32_t channel, int32_t& paramId) const;
    bool GetParamForNrpn(int32_t number, int32_t channel, int32_t& paramId) const;
    void SetRpnParam(bool nrpn, int32_t number, int32_t channel, int32_t paramId);

    virtual bool IsAftertouchController(int32_t controller) const = 0;
    virtual bool IsPitchBendController(int32_t controller) const = 0;
    virtual bool IsProgramChangeController(int32_t value, int32_t controller) const = 0;
    virtual bool IsMidiLearnActive() = 0;
    virtual void SetMidiLearnActive(bool on) = 0;
    virtual int32_t GetSelectedParamIdForMidiLearn() = 0;
    virtual void SelectParameterForMidiLearn(int32_t paramId) = 0;
    virtual int32_t GetMidiAssignParamId() = 0;
    virtual int32_t GetMidiAssignmentChangedParamId() = 0;
    virtual std::string GetParamName(uint32_t paramId) = 0;

private:
    std::map<int32_t, int32_t> mRpnParams;  // key channel * 16384 + number
    std::map<int32_t, int32_t> mNrpnParams;
};

// Collects the parts of registered and non-registered parameter numbers.
class MidiRPN
{
public:
    enum Kind
    {
        kRPN,
        kNRPN
    };
    struct Result
    {
        bool mComplete = false;
        Kind mKind = kRPN;
        int32_t mNumber = 0;
        int32_t mValue = 0;
        int32_t mChannel = 0;
    };

    Result ProcessControlChange(int32_t controller, uint8_t data, int32_t channel);

private:
    int32_t mChannel = -1;
    int32_t mNumberHigh = -1;
    int32_t mNumberLow = -1;
    int32_t mDataHigh = -1;
    int32_t mDataLow = -1;
    Kind mKind = kRPN;
};

} // namespace Quarvin::JuceQuarvinLib
