/*
 * Assembles 7-bit controller values into 14-bit RPN and NRPN messages, and converts parameter
 * values to and from 14-bit data. AddControllerValue keeps its state between calls, while the
 * conversions work on their arguments alone. The normalized coding spreads 0..1 over 0..16383; the
 * scaled one is a two's-complement fraction where 8192 units make 1.0 before the scale factor.
 */
#include "Midi/MidiRPN.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::WrapperLib
{

SRpnMessage MidiRPN::AddControllerValue(uint32_t controller, uint8_t value, int32_t channel)
{
    SRpnMessage result;
    if (channel != mChannel)
    {
        // A data byte of one channel must not be paired with a data byte of another.
        mDataMsb = kUnset;
        mDataLsb = kUnset;
        mChannel = channel;
    }
    switch (controller)
    {
    case 99:
    case 101:
        mNumberMsb = value;
        mNrpn = controller == 99;
        mNumberSelected = true;
        // Data received for the previous number must not complete a message for the new one.
        mDataMsb = kUnset;
        mDataLsb = kUnset;
        return result;
    case 98:
    case 100:
        mNumberLsb = value;
        mNrpn = controller == 98;
        mNumberSelected = true;
        mDataMsb = kUnset;
        mDataLsb = kUnset;
        return result;
    case 6:
        mDataMsb = value;
        break;
    case 38:
        mDataLsb = value;
        break;
    default:
        return result;
    }
    // The two data bytes may come in either order; whichever arrives second completes the message.
    if (mNumberMsb == kUnset || mNumberLsb == kUnset || mDataMsb == kUnset || mDataLsb == kUnset)
        return result;
    result.mComplete = true;
    // Number bytes 1 and 2 give 1 * 128 + 2 = 130.
    result.mNumber = static_cast<uint16_t>((mNumberMsb & 0x7F) * 128 + (mNumberLsb & 0x7F));
    result.mValue = static_cast<uint16_t>((mDataMsb & 0x7F) * 128 + (mDataLsb & 0x7F));
    result.mNrpn = mNrpn;
    result.mChannel = mChannel;
    CLog::Log("midi", CLog::kNotice, "<== MSB : ", static_cast<int>(mDataMsb), " LSB : ", static_cast<int>(mDataLsb),
              " / Data Received : ", result.mValue);
    // The number goes with the data: another value completes only after its number has been
    // received again.
    mNumberMsb = mNumberLsb = mDataMsb = mDataLsb = kUnset;
    mNrpn = false;
    mNumberSelected = false;
    return result;
}

float MidiRPN::NormalizedFromData(uint32_t value)
{
    return std::min(static_cast<float>(value) / 16383.f, 1.f);
}

bool MidiRPN::ScaledToNormalized(uint32_t value, const MappingTools::PotardMappingVariant& mapping, int32_t range,
                                 float scaleFactor, float& normalized)
{
    if (value >= static_cast<uint32_t>(range) || mapping.mMappingPtr == nullptr || scaleFactor == 0.f)
        return false;
    float v = static_cast<float>(value) / 8192.f;
    // The upper half is negative: 12288 / 8192 = 1.5, less 2 gives -0.5.
    if (value >= 8192)
        v -= 2.f;
    v /= scaleFactor;
    float x = 0.f;
    if (mapping.mMappingPtr->IsNonLinearScale())
        x = v;
    else if (mapping.mMax != mapping.mMin)
    {
        const float w = std::clamp(v, std::min(mapping.mMin, mapping.mMax), std::max(mapping.mMin, mapping.mMax));
        x = (w - mapping.mMin) / (mapping.mMax - mapping.mMin);
    }
    float y = mapping.mMappingPtr->Unmap(x);
    if (mapping.mFlipped)
        y = 1.f - y;
    if (!std::isfinite(y))
        return false;
    y = std::clamp(y, 0.f, 1.f);
    normalized = y;
    return y >= mapping.mMin && y <= mapping.mMax;
}

bool MidiRPN::NormalizedToData(float value, uint16_t& data)
{
    const float v = std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f;
    // The fraction is cut off, not rounded: 0.5 gives 8191.5 and is sent as 8191.
    data = static_cast<uint16_t>(v * 16383.f);
    return true;
}

bool MidiRPN::ScaledToData(float value, const MappingTools::PotardMappingVariant& mapping, float scaleFactor,
                           uint16_t& data)
{
    if (std::isnan(value) || value < mapping.mMin || value > mapping.mMax || mapping.mMappingPtr == nullptr)
        return false;
    float v = mapping.mFlipped ? 1.f - value : value;
    v = std::clamp(v, 0.f, 1.f);
    float p = mapping.mMappingPtr->Map(v);
    if (!mapping.mMappingPtr->IsNonLinearScale())
        p = (mapping.mMax - mapping.mMin) * p + mapping.mMin;
    const double scaled = static_cast<double>(scaleFactor) * 8192.0 * std::fabs(static_cast<double>(p));
    if (!std::isfinite(scaled) || scaled >= 65536.0)
        return false;
    auto n = static_cast<uint16_t>(static_cast<uint32_t>(scaled));
    if (p >= 0.f)
    {
        // 8192 would be decoded as -1, so the positive side stops at 8191.
        if (n == 8192)
            n = 8191;
        else if (n == 4096)
            n = 4095;
    }
    else
        n = static_cast<uint16_t>(16384 - n);
    // A negative value of less than one unit gives n = 0 above and so 16384, which needs a
    // fifteenth bit; it is sent as 16383.
    if (n == 16384)
        n = 16383;
    else if (n > 16384)
        return false;
    data = n;
    return true;
}

} // namespace Quarvin::WrapperLib
