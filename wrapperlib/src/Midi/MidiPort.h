#pragma once
// The seam between the MIDI output manager and the system's MIDI devices:
// JUCE's MidiOutput in the plug-in, a recording port in tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

using MidiBytes = std::vector<uint8_t>;

class IMidiOutputPort
{
public:
    virtual ~IMidiOutputPort() = default;
    // One complete message (channel message or SysEx), sent at once.
    virtual void SendMessageNow(const MidiBytes& message) = 0;
    // Several messages sent together, in order.
    virtual void SendBlockNow(const std::vector<MidiBytes>& messages) = 0;
};

class IMidiPortSystem
{
public:
    virtual ~IMidiPortSystem() = default;
    // Output device names, in the system's order.
    virtual std::vector<std::string> GetOutputDeviceNames() = 0;
    // Null when the device cannot be opened.
    virtual std::shared_ptr<IMidiOutputPort> OpenOutput(int32_t index) = 0;
};

// The system's devices through JUCE (ALSA sequencer on Linux).
std::unique_ptr<IMidiPortSystem> CreateSystemMidiPorts();

} // namespace Quarvin::WrapperLib
