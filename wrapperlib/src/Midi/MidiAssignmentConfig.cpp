/*
 * Keeps the MIDI rules of one configuration in three maps, for controllers, RPNs and NRPNs, plus
 * an index from parameter to rule. Assigning goes through ResetParamEntry, which drops the
 * parameter's old rule of whichever kind, then claims the new key and unlinks a parameter that
 * held it before. The maps and the index must change together, or a lookup by parameter would name
 * a rule that is gone. Range ends arrive as floats of 0..1 and are stored as 7-bit or 14-bit
 * integers.
 */
#include "Midi/MidiAssignmentConfig.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

bool TakeoverModeFromName(std::string_view name, int32_t& mode)
{
    // The position of a name is the number returned, so the order must match the values of
    // TakeoverMode.
    static constexpr std::array<std::string_view, 6> kNames = {"none", "hook", "scale", "legacy_relative", "knob",
                                                               "global"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i])
        {
            mode = static_cast<int32_t>(i);
            return true;
        }
    // mode keeps its former value when the name is unknown.
    return false;
}

std::string CutUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // The text is longer than maxBytes here, so text[end] is a valid read. Cutting "aé" (3 bytes)
    // to 2 finds a continuation byte at index 2, steps back to 1 and keeps just "a".
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

int32_t MidiAssignmentConfig::RoundRangeEnd(float v, int32_t scale)
{
    // NaN and infinity become 0, since casting them to an integer is undefined. For 0.5 and scale
    // 127, 63.5 rounds to 64. The result is not limited here; callers clamp it.
    if (!std::isfinite(v))
        return 0;
    const float scaled = v * static_cast<float>(scale);
    return static_cast<int32_t>(scaled >= 0.f ? scaled + 0.5f : scaled - 0.5f);
}

void MidiAssignmentConfig::Clear()
{
    mName.clear();
    mControllers.clear();
    mRpns.clear();
    mNrpns.clear();
    mParamIndex.clear();
}

void MidiAssignmentConfig::Reserve(size_t controllers, size_t rpns, size_t nrpns)
{
    mControllers.reserve(controllers);
    mRpns.reserve(rpns);
    mNrpns.reserve(nrpns);
    // Each rule has one parameter, so the index needs room for the sum of all three.
    mParamIndex.reserve(controllers + rpns + nrpns);
}

ParamIndexEntry& MidiAssignmentConfig::ResetParamEntry(int32_t paramId)
{
    auto it = mParamIndex.find(paramId);
    if (it != mParamIndex.end() && it->second.mKey != -1)
    {
        // This must be a copy: the removal below erases the index entry that the iterator points
        // to.
        const ParamIndexEntry old = it->second;
        if (old.mKind == RuleKind::Controller)
            RemoveController(old.mKey % kNbControllersPerChannel, old.mKey / kNbControllersPerChannel);
        else
            RemoveRpn(old.mKey % kNbRpnNumbers, old.mKey / kNbRpnNumbers, old.mKind == RuleKind::Nrpn);
    }
    // Creates the entry again if the removal erased it. The reference stays valid while other
    // entries are added or erased, which the callers rely on.
    ParamIndexEntry& entry = mParamIndex[paramId];
    entry = ParamIndexEntry{};
    return entry;
}

void MidiAssignmentConfig::AssignController(int32_t controller, int32_t channel, int32_t paramId)
{
    ParamIndexEntry& entry = ResetParamEntry(paramId);
    // Keys are unambiguous for controllers 0..129: 129 on channel 2 gives 389, whereas 130 on
    // channel 0 would equal controller 0 on channel 1.
    const int32_t key = ControllerKey(controller, channel);
    entry.mKey = key;
    entry.mKind = RuleKind::Controller;
    auto [it, inserted] = mControllers.try_emplace(key);
    ControllerRule& rule = it->second;
    // The key belonged to another parameter, which loses its index entry. The test against paramId
    // protects the entry just filled in above.
    if (!inserted && rule.mParamId != paramId && rule.mParamId != -1)
        mParamIndex.erase(rule.mParamId);
    rule.mParamId = paramId;
    // Assigning puts the range back to full, so SetMinMax has to be called afterwards.
    rule.mRelative = 0;
    rule.mMin = 0;
    rule.mMax = 127;
}

void MidiAssignmentConfig::RemoveController(int32_t controller, int32_t channel)
{
    const auto it = mControllers.find(ControllerKey(controller, channel));
    if (it == mControllers.end())
        return;
    // The index goes first because the parameter id is read from the rule about to be erased.
    mParamIndex.erase(it->second.mParamId);
    mControllers.erase(it);
}

void MidiAssignmentConfig::RemoveRpn(int32_t number, int32_t channel, bool nrpn)
{
    auto& rules = nrpn ? mNrpns : mRpns;
    const auto it = rules.find(RpnKey(number, channel));
    if (it == rules.end())
        return;
    mParamIndex.erase(it->second.mParamId);
    rules.erase(it);
}

void MidiAssignmentConfig::StoreRpn(int32_t number, int32_t channel, bool nrpn, int32_t paramId, bool sendByAction,
                                    float min, float max)
{
    ParamIndexEntry& entry = ResetParamEntry(paramId);
    const int32_t key = RpnKey(number, channel);
    entry.mKey = key;
    entry.mKind = nrpn ? RuleKind::Nrpn : RuleKind::Rpn;
    // RPN and NRPN rules live in separate maps, so the same number and channel can hold one of
    // each, for different parameters.
    auto [it, inserted] = (nrpn ? mNrpns : mRpns).try_emplace(key);
    RpnRule& rule = it->second;
    if (!inserted && rule.mParamId != paramId && rule.mParamId != -1)
        mParamIndex.erase(rule.mParamId);
    rule.mParamId = paramId;
    rule.mSendByAction = sendByAction;
    // Clamping keeps the cast to 16 bits from wrapping: 0.5 is stored as 8192, and anything above
    // 1 as 16383. The two ends are not put in order.
    rule.mMin = static_cast<uint16_t>(std::clamp(RoundRangeEnd(min, kNbRpnNumbers - 1), 0, kNbRpnNumbers - 1));
    rule.mMax = static_cast<uint16_t>(std::clamp(RoundRangeEnd(max, kNbRpnNumbers - 1), 0, kNbRpnNumbers - 1));
}

void MidiAssignmentConfig::SetMinMax(int32_t controller, int32_t channel, float min, float max)
{
    ControllerRule* rule = FindController(controller, channel);
    if (rule == nullptr)
        return;
    // Stored in steps of 1/127, so 0.5 becomes 64 and GetMin reads it back as about 0.504.
    rule->mMin = static_cast<uint8_t>(std::clamp(RoundRangeEnd(min, 127), 0, 127));
    rule->mMax = static_cast<uint8_t>(std::clamp(RoundRangeEnd(max, 127), 0, 127));
}

float MidiAssignmentConfig::GetMin(int32_t controller, int32_t channel) const
{
    const ControllerRule* rule = FindController(controller, channel);
    return rule == nullptr ? 0.f : static_cast<float>(rule->mMin) * kControllerStep;
}

float MidiAssignmentConfig::GetMax(int32_t controller, int32_t channel) const
{
    const ControllerRule* rule = FindController(controller, channel);
    // Without a rule the getters report the full range, 0 to 1.
    return rule == nullptr ? 1.f : static_cast<float>(rule->mMax) * kControllerStep;
}

bool MidiAssignmentConfig::GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel) const
{
    const ParamIndexEntry* entry = FindParam(paramId);
    // A parameter tied to an RPN or NRPN counts as having no controller; its key uses another base
    // and would decode to a wrong pair here.
    if (entry == nullptr || entry->mKey == -1 || entry->mKind != RuleKind::Controller)
    {
        controller = -1;
        channel = -1;
        return false;
    }
    controller = entry->mKey % kNbControllersPerChannel;
    channel = entry->mKey / kNbControllersPerChannel;
    return true;
}

const ControllerRule* MidiAssignmentConfig::FindController(int32_t controller, int32_t channel) const
{
    const auto it = mControllers.find(ControllerKey(controller, channel));
    return it == mControllers.end() ? nullptr : &it->second;
}

ControllerRule* MidiAssignmentConfig::FindController(int32_t controller, int32_t channel)
{
    // The caller may edit the rule in place, but changing mParamId this way would leave
    // mParamIndex behind. The pointer is valid until the rule is erased.
    const auto it = mControllers.find(ControllerKey(controller, channel));
    return it == mControllers.end() ? nullptr : &it->second;
}

const RpnRule* MidiAssignmentConfig::FindRpn(int32_t key, bool nrpn) const
{
    // The key is the combined one from RpnKey, unlike FindController, which builds its key from
    // the two parts.
    const auto& rules = nrpn ? mNrpns : mRpns;
    const auto it = rules.find(key);
    return it == rules.end() ? nullptr : &it->second;
}

const ParamIndexEntry* MidiAssignmentConfig::FindParam(int32_t paramId) const
{
    const auto it = mParamIndex.find(paramId);
    return it == mParamIndex.end() ? nullptr : &it->second;
}

} // namespace Quarvin::JuceQuarvinLib
