/*
 * Lists and opens the system's MIDI outputs through JUCE. GetOutputDeviceNames fetches the devices
 * and keeps them, and OpenOutput takes an index into that kept list, so names must be listed
 * before a port can be opened. An opened port owns its JUCE output and turns byte vectors into
 * JUCE messages as it sends them.
 */
#include "Midi/MidiPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <filesystem>
#include <system_error>

namespace Quarvin::WrapperLib
{

namespace
{

juce::MidiMessage ToJuceMessage(const MidiBytes& bytes)
{
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

class JuceMidiOutputPort final : public IMidiOutputPort
{
public:
    explicit JuceMidiOutputPort(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}

    void SendMessageNow(const MidiBytes& message) override
    {
        if (!message.empty())
            mOutput->sendMessageNow(ToJuceMessage(message));
    }

    void SendBlockNow(const std::vector<MidiBytes>& messages) override
    {
        juce::MidiBuffer buffer;
        // Event positions in the buffer serve as an order, not as times. Only non-empty messages
        // advance the counter, so three of them get 0, 1 and 2 and leave in that order.
        int position = 0;
        for (const auto& message : messages)
            if (!message.empty())
                buffer.addEvent(ToJuceMessage(message), position++);
        mOutput->sendBlockOfMessagesNow(buffer);
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

class JuceMidiPortSystem final : public IMidiPortSystem
{
public:
    std::vector<std::string> GetOutputDeviceNames() override
    {
        std::vector<std::string> names;
        // Without the sequencer there is no device to list, and asking ALSA
        // would only print its own errors into the host's output.
        std::error_code error;
        if (!std::filesystem::exists("/dev/snd/seq", error))
        {
            // The kept list is emptied too, so OpenOutput refuses an index that came from an
            // earlier listing.
            mDevices.clear();
            return names;
        }
        mDevices = juce::MidiOutput::getAvailableDevices();
        for (const auto& device : mDevices)
            names.push_back(device.name.toStdString());
        return names;
    }

    std::shared_ptr<IMidiOutputPort> OpenOutput(int32_t index) override
    {
        // Until the first listing mDevices is empty and any index gives null.
        if (index < 0 || index >= mDevices.size())
            return nullptr;
        auto output = juce::MidiOutput::openDevice(mDevices[index].identifier);
        if (output == nullptr)
            return nullptr;
        return std::make_shared<JuceMidiOutputPort>(std::move(output));
    }

private:
    juce::Array<juce::MidiDeviceInfo> mDevices;
};

} // namespace

std::unique_ptr<IMidiPortSystem> CreateSystemMidiPorts()
{
    return std::make_unique<JuceMidiPortSystem>();
}

} // namespace Quarvin::WrapperLib
