#include "Midi/MidiConfigManager.h"

#include "CLog.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

const MidiAssignment* MidiAssignmentConfig::Find(int32_t controller, int32_t channel) const
{
    const auto it = mAssignments.find(MidiAssignmentKey(controller, channel));
    return it == mAssignments.end() ? nullptr : &it->second;
}

void MidiAssignmentConfig::GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel) const
{
    controller = -1;
    channel = -1;
    for (const auto& [key, assignment] : mAssignments)
        if (assignment.mParamId == paramId)
        {
            controller = key % kMidiControllerCount;
            channel = key / kMidiControllerCount;
            return;
        }
}

void MidiAssignmentConfig::SetMinMax(int32_t controller, int32_t channel, float lower, float upper)
{
    auto& a = mAssignments[MidiAssignmentKey(controller, channel)];
    auto toByte = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 127.f), 0L, 127L)); };
    a.mMin = toByte(lower);
    a.mMax = toByte(upper);
}

MidiConfigManager::MidiConfigManager() : mCurrentConfig(kDefaultConfigName)
{
    mConfigs[mCurrentConfig].mName = mCurrentConfig;
    mControllerConfig.mName = "controller";
}

MidiAssignmentConfig& MidiConfigManager::GetCurrentConfig()
{
    auto& config = mConfigs[mCurrentConfig];
    config.mName = mCurrentConfig;
    return config;
}

const MidiAssignmentConfig& MidiConfigManager::GetCurrentConfig() const
{
    static const MidiAssignmentConfig kEmpty;
    const auto it = mConfigs.find(mCurrentConfig);
    return it == mConfigs.end() ? kEmpty : it->second;
}

MidiAssignmentConfig& MidiConfigManager::GetConfig(bool otherConfiguration)
{
    return otherConfiguration ? mControllerConfig : GetCurrentConfig();
}

void MidiConfigManager::OnCurrentConfigEdited(bool otherConfiguration)
{
    if (!otherConfiguration)
        GetCurrentConfig().mEdited = true;
}

bool MidiConfigManager::SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel,
                                          bool otherConfiguration, bool add)
{
    auto& config = GetConfig(otherConfiguration);
    if (controller < 0 || channel < 0)
    {
        // Removal: take every controller away from the parameter.
        bool removed = false;
        for (auto it = config.mAssignments.begin(); it != config.mAssignments.end();)
        {
            if (it->second.mParamId == paramId)
            {
                it = config.mAssignments.erase(it);
                removed = true;
            }
            else
                ++it;
        }
        return removed;
    }
    if (controller >= kMidiControllerCount || channel >= kMidiChannelCount)
        return false;
    const int32_t key = MidiAssignmentKey(controller, channel);
    if (!add)
        return config.mAssignments.erase(key) != 0;
    auto& a = config.mAssignments[key];
    a.mParamId = paramId;
    return true;
}

void MidiConfigManager::SetControllerRelative(int32_t controller, int32_t channel, bool relative,
                                              bool otherConfiguration)
{
    auto& config = GetConfig(otherConfiguration);
    const auto it = config.mAssignments.find(MidiAssignmentKey(controller, channel));
    if (it != config.mAssignments.end())
        it->second.mRelative = relative;
}

bool MidiConfigManager::DeleteMIDIConfig(const std::string& name)
{
    if (name == kDefaultConfigName)
        return false;
    const bool erased = mConfigs.erase(name) != 0;
    if (erased && mCurrentConfig == name)
        mCurrentConfig = kDefaultConfigName;
    return erased;
}

bool MidiConfigManager::ApplyTakeover(int32_t, int32_t, int32_t, int32_t mode, float& value, float incoming)
{
    // Only the immediate mode is built: the incoming value applies at once.
    if (mode != 3)
        value = incoming;
    return true;
}

bool MidiConfigManager::LoadMIDIConfigsFromFile(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (!file.existsAsFile())
        return false;
    const std::unique_ptr<juce::XmlElement> root = juce::XmlDocument::parse(file);
    if (root == nullptr || !root->hasTagName("midiconfigs"))
    {
        CLog::Log("midi", CLog::kError, "Error when parsing midi config file: ", path);
        return false;
    }
    for (const auto* configXml : root->getChildWithTagNameIterator("config"))
    {
        MidiAssignmentConfig config;
        config.mName = configXml->getStringAttribute("name").toStdString();
        if (config.mName.empty())
            continue;
        for (const auto* a : configXml->getChildWithTagNameIterator("assign"))
        {
            const int controller = a->getIntAttribute("cc", -1);
            const int channel = a->getIntAttribute("channel", -1);
            if (controller < 0 || controller >= kMidiControllerCount || channel < 0 || channel >= kMidiChannelCount)
                continue;
            MidiAssignment assignment;
            assignment.mParamId = a->getIntAttribute("param", -1);
            assignment.mMin = static_cast<uint8_t>(std::clamp(a->getIntAttribute("min", 0), 0, 127));
            assignment.mMax = static_cast<uint8_t>(std::clamp(a->getIntAttribute("max", 127), 0, 127));
            assignment.mRelative = a->getBoolAttribute("relative", false);
            assignment.mTakeoverMode = std::clamp(a->getIntAttribute("takeover", 0), 0, 5);
            config.mAssignments[MidiAssignmentKey(controller, channel)] = assignment;
        }
        mConfigs[config.mName] = std::move(config);
    }
    const auto current = root->getStringAttribute("current").toStdString();
    if (mConfigs.count(current) != 0)
        mCurrentConfig = current;
    return true;
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path) const
{
    juce::XmlElement root("midiconfigs");
    root.setAttribute("current", juce::String::fromUTF8(mCurrentConfig.c_str()));
    for (const auto& [name, config] : mConfigs)
    {
        auto* configXml = root.createNewChildElement("config");
        configXml->setAttribute("name", juce::String::fromUTF8(name.c_str()));
        for (const auto& [key, a] : config.mAssignments)
        {
            auto* xml = configXml->createNewChildElement("assign");
            xml->setAttribute("cc", key % kMidiControllerCount);
            xml->setAttribute("channel", key / kMidiControllerCount);
            xml->setAttribute("param", a.mParamId);
            xml->setAttribute("min", a.mMin);
            xml->setAttribute("max", a.mMax);
            xml->setAttribute("relative", a.mRelative ? 1 : 0);
            xml->setAttribute("takeover", a.mTakeoverMode);
        }
    }
    return root.writeTo(juce::File(juce::String::fromUTF8(path.c_str())));
}

bool IMidiAssignmentManager::GetAssignedParam(int32_t controller, int32_t channel, int32_t& paramId, float& low,
                                              float& high, bool& relative, int32_t& takeover) const
{
    paramId = -1;
    const MidiAssignment* a = GetCurrentConfig().Find(controller, channel);
    if (a == nullptr || a->mParamId == -1)
        a = mControllerConfig.Find(controller, channel);
    if (a == nullptr || a->mParamId == -1)
        return false;
    paramId = a->mParamId;
    low = a->mMin / 127.f;
    high = a->mMax / 127.f;
    relative = a->mRelative;
    takeover = a->mTakeoverMode;
    return true;
}

bool IMidiAssignmentManager::GetParamForRpn(int32_t number, int32_t channel, int32_t& paramId) const
{
    const auto it = mRpnParams.find(channel * 16384 + number);
    paramId = it == mRpnParams.end() ? -1 : it->second;
    return paramId != -1;
}

bool IMidiAssignmentManager::GetParamForNrpn(int32_t number, int32_t channel, int32_t& paramId) const
{
    const auto it = mNrpnParams.find(channel * 16384 + number);
    paramId = it == mNrpnParams.end() ? -1 : it->second;
    return paramId != -1;
}

void IMidiAssignmentManager::SetRpnParam(bool nrpn, int32_t number, int32_t channel, int32_t paramId)
{
    (nrpn ? mNrpnParams : mRpnParams)[channel * 16384 + number] = paramId;
}

MidiRPN::Result MidiRPN::ProcessControlChange(int32_t controller, uint8_t data, int32_t channel)
{
    Result result;
    if (channel != mChannel)
    {
        mChannel = channel;
        mDataHigh = mDataLow = -1;
    }
    switch (controller)
    {
        case 99:
        case 101:
            mNumberHigh = data & 0x7F;
            mKind = controller == 99 ? kNRPN : kRPN;
            mDataHigh = mDataLow = -1;
            break;
        case 98:
        case 100:
            mNumberLow = data & 0x7F;
            mKind = controller == 98 ? kNRPN : kRPN;
            mDataHigh = mDataLow = -1;
            break;
        case 6:
            mDataHigh = data & 0x7F;
            break;
        case 38:
            mDataLow = data & 0x7F;
            break;
        default:
            return result;
    }
    if (mNumberHigh >= 0 && mNumberLow >= 0 && mDataHigh >= 0 && mDataLow >= 0)
    {
        result.mComplete = true;
        result.mKind = mKind;
        result.mNumber = (mNumberHigh << 7) | mNumberLow;
        result.mValue = (mDataHigh << 7) | mDataLow;
        result.mChannel = channel;
        mNumberHigh = mNumberLow = mDataHigh = mDataLow = -1;
    }
    return result;
}

} // namespace Quarvin::JuceQuarvinLib
