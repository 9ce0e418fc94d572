#pragma once

// The VST 2.4 types and opcodes come from Debian's fst header. It prints
// #warning lines under GCC, which g++ 12 cannot silence by pragma, so the
// header is read with the compiler test hidden (it only picks plain C forms).
#pragma push_macro("__GNUC__")
#undef __GNUC__
#include <pluginterfaces/fst/aeffectx.h>
#pragma pop_macro("__GNUC__")

#include <cstdint>

namespace Quarvin::WrapperLib::Vst2
{
// Opcodes that fst leaves undetermined but that this plug-in relies on.
constexpr int kAudioMasterVendorSpecific = 35;
constexpr int kAudioMasterUpdateDisplay = 42;

// Plug-in side: the VST 2.4 "parameter properties" opcode is not used; the
// tail-size and MIDI-channel queries are answered by the default (0).

// Sizes of the buffers the host hands over, terminating zero included.
constexpr int kMaxLabelLength = 8;    // effGetParamLabel/Display/Name buffers
constexpr int kMaxNameLength = 64;    // effect, vendor and product names
constexpr int kMaxProgNameLength = 24; // effGetProgramName(Indexed)

// Four-character code, first character in the most significant byte.
constexpr int32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8)
                                | static_cast<uint32_t>(static_cast<unsigned char>(d)));
}
} // namespace Quarvin::WrapperLib::Vst2
