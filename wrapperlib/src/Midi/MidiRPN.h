#pragma once
// Registered and Non-Registered Parameter Numbers: the assembly of incoming
// controller messages 99/98 or 101/100 (number) and 6/38 (data) into one
// 14-bit value, and the value codings shared with the output side.

#include "math/mapping/PotardMapping.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

enum class RpnValueMode : int32_t
{
    Scaled = 0,     // display value times rpnscalefactor, 14-bit two's-complement fraction
    Normalized = 1, // normalized value times 16383
};

struct SRpnMessage
{
    bool mComplete = false;
    uint16_t mNumber = 0;
    uint16_t mValue = 0;
    bool mNrpn = false;
    int32_t mChannel = 0;
};

class MidiRPN
{
public:
    static constexpr uint8_t kUnset = 0xFF;
    static constexpr int32_t kRange = 16384;

    virtual ~MidiRPN() = default;

    SRpnMessage AddControllerValue(uint32_t controller, uint8_t value, int32_t channel);
    // A number controller (98 to 101) came since the last complete message:
    // the data controllers that follow belong to that number.
    bool IsNumberSelected() const { return mNumberSelected; }

    // Scaled decoding; false when the value is not accepted.
    static bool ScaledToNormalized(uint32_t value, const MappingTools::PotardMappingVariant& mapping, int32_t range,
                                   float scaleFactor, float& normalized);
    static float NormalizedFromData(uint32_t value);
    // The 14-bit data for a value, false when nothing must be sent.
    static bool NormalizedToData(float value, uint16_t& data);
    static bool ScaledToData(float value, const MappingTools::PotardMappingVariant& mapping, float scaleFactor,
                             uint16_t& data);

private:
    uint8_t mNumberMsb = 0;
    uint8_t mNumberLsb = 0;
    uint8_t mDataMsb = 0;
    uint8_t mDataLsb = 0;
    int32_t mChannel = -1;
    bool mNrpn = false;
    bool mNumberSelected = false;
};

} // namespace Quarvin::WrapperLib
