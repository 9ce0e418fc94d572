#pragma once
// The bytes a hardware controller receives: SysEx values, lights, light
// colours and display texts in two protocol versions, and RPN/NRPN messages.

#include "Midi/HWController.h"
#include "Midi/MidiPort.h"
#include "Midi/MidiRPN.h"

#include <string_view>

namespace Quarvin::WrapperLib
{

struct ParamDescriptor;

namespace HWMessages
{

inline constexpr uint8_t kManufacturerId[3] = {0x00, 0x3A, 0x51};

enum class Kind : uint8_t
{
    Value,
    Light,
    LightColour,
};

// One value, light or colour message; version 1 cuts item and level to seven bits.
MidiBytes ItemMessage(uint64_t version, Kind kind, uint32_t item, int32_t level);
// The two-line display message for a text, empty when nothing must be sent.
MidiBytes DisplayMessage(std::string_view text);
// The four controller messages of an RPN or NRPN value (key: channel * 16384 + number).
std::vector<MidiBytes> RpnMessages(bool nrpn, uint32_t key, uint16_t data);

// Senders: log, then send on the port.
void SendSysExMessage(IMidiOutputPort& port, const MidiBytes& message);
void SetValue(IMidiOutputPort& port, const SHWAction& action, float value);
void SetLed(IMidiOutputPort& port, const SHWAction& action, float value);
void SetLedColor(IMidiOutputPort& port, const SHWAction& action, float value);
void DisplayString(IMidiOutputPort& port, const SHWAction& action, std::string_view text);
// Nothing is sent when the value cannot be coded (Scaled mode out of range).
void SendRpnOrNrpn(IMidiOutputPort& port, const SHWAction& action, float value, RpnValueMode mode,
                   const ParamDescriptor* descriptor, bool nrpn);

} // namespace HWMessages
} // namespace Quarvin::WrapperLib
