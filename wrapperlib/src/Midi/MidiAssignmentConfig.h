#pragma once
// One MIDI assignment configuration: rules that tie a controller (key
// controller + channel * 130) or an RPN/NRPN number (key channel * 16384 +
// number) to one parameter. A parameter has at most one rule of any kind.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib
{

// A parameter name to its id, -1 when no parameter has that name.
using ParamNameToId = std::function<int32_t(const std::string&)>;

enum class TakeoverMode : int32_t
{
    None = 0,
    Hook = 1,
    Scale = 2,
    LegacyRelative = 3,
    Knob = 4,
    Global = 5,
};

// "none", "hook", ... ; false for any other text (case matters).
bool TakeoverModeFromName(std::string_view name, int32_t& mode);

struct ControllerRule
{
    int32_t mParamId = -1;
    int32_t mRelative = 0; // 1: relative
    uint8_t mMin = 0;      // 0..127 for 0..1
    uint8_t mMax = 127;
    int32_t mTakeover = 0;
};

struct RpnRule
{
    bool mSendByAction = false;
    int32_t mParamId = -1;
    uint16_t mMin = 0; // 0..16383 for 0..1
    uint16_t mMax = 16383;
};

enum class RuleKind : int32_t
{
    Controller = 0,
    Rpn = 1,
    Nrpn = 2,
};

struct ParamIndexEntry
{
    int32_t mKey = -1;
    RuleKind mKind = RuleKind::Controller;
};

// Cuts a text to at most maxBytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t maxBytes);

class MidiAssignmentConfig
{
public:
    static constexpr int32_t kNbControllersPerChannel = 130; // 128 aftertouch, 129 pitch bend
    static constexpr int32_t kNbChannels = 16;
    static constexpr int32_t kNbAssignableControllers = kNbControllersPerChannel * kNbChannels;
    static constexpr int32_t kNbRpnNumbers = 16384;
    static constexpr size_t kMaxNameBytes = 127;
    // 1/127 in single precision: a stored range end reads back as b * this.
    static constexpr float kControllerStep = 0.007874016f;

    static constexpr int32_t ControllerKey(int32_t controller, int32_t channel)
    {
        return controller + channel * kNbControllersPerChannel;
    }
    static constexpr int32_t RpnKey(int32_t number, int32_t channel) { return channel * kNbRpnNumbers + number; }

    // round(v * scale), halves away from zero.
    static int32_t RoundRangeEnd(float v, int32_t scale);

    void Clear();
    const std::string& GetName() const { return mName; }
    void SetName(std::string_view name) { mName = CutUtf8(name, kMaxNameBytes); }

    void AssignController(int32_t controller, int32_t channel, int32_t paramId);
    void RemoveController(int32_t controller, int32_t channel);
    void RemoveRpn(int32_t number, int32_t channel, bool nrpn);
    // Stores an RPN or NRPN rule for the parameter (its previous rule goes);
    // the range ends are 0..1.
    void StoreRpn(int32_t number, int32_t channel, bool nrpn, int32_t paramId, bool sendByAction, float min,
                  float max);
    void SetMinMax(int32_t controller, int32_t channel, float min, float max);
    float GetMin(int32_t controller, int32_t channel) const;
    float GetMax(int32_t controller, int32_t channel) const;
    bool GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel) const;

    // Null when the key holds no rule.
    const ControllerRule* FindController(int32_t controller, int32_t channel) const;
    ControllerRule* FindController(int32_t controller, int32_t channel);
    const RpnRule* FindRpn(int32_t key, bool nrpn) const;
    const ParamIndexEntry* FindParam(int32_t paramId) const;

    const std::unordered_map<int32_t, ControllerRule>& GetControllerRules() const { return mControllers; }
    const std::unordered_map<int32_t, RpnRule>& GetRpnRules(bool nrpn) const { return nrpn ? mNrpns : mRpns; }
    void Reserve(size_t controllers, size_t rpns, size_t nrpns);

    bool mModified = false;

private:
    // Takes away the parameter's present rule; returns its index entry, reset.
    ParamIndexEntry& ResetParamEntry(int32_t paramId);

    std::string mName;
    std::unordered_map<int32_t, ControllerRule> mControllers;
    std::unordered_map<int32_t, RpnRule> mRpns;
    std::unordered_map<int32_t, RpnRule> mNrpns;
    std::unordered_map<int32_t, ParamIndexEntry> mParamIndex;
};

} // namespace Quarvin::JuceQuarvinLib
