/*
 * Turns parameter values and display texts into MIDI bytes for a hardware controller and hands
 * them to an output port. The value, light and colour senders take a nonzero mItemId as their one
 * target and fall back to the mItemIds list when it is 0. Their bytes come from ItemMessage and,
 * like display texts, leave through SendSysExMessage, which also logs them in hex. RPN and NRPN
 * values take a separate path: they are coded to 14 bits first, then go out as one block of four
 * messages. Nothing is remembered between calls.
 */
#include "Midi/HWMessages.h"

#include "CLog.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Quarvin::WrapperLib::HWMessages
{

namespace
{

constexpr size_t kLineLength = 16;

// Version 1 has one code for lights and one for the rest, so a colour goes out there with the same
// byte as a value. Any version other than 1 gets the three distinct codes.
uint8_t KindByte(uint64_t version, Kind kind)
{
    if (version == 1)
        return kind == Kind::Light ? 0x08 : 0x02;
    switch (kind)
    {
    case Kind::Light:
        return 0x10;
    case Kind::LightColour:
        return 0x11;
    default:
        return 0x00;
    }
}

// trunc(value * n) limited to 0..n-1; NaN gives 0.
size_t SelectedIndex(float value, size_t n)
{
    const float scaled = value * static_cast<float>(n);
    // Infinity and NaN are sorted out before the cast below, because converting them to an integer
    // is undefined. Positive infinity picks the last item, negative infinity the first.
    if (!std::isfinite(scaled) || scaled < 0.f)
        return std::isnan(scaled) || scaled < 0.f ? 0 : n - 1;
    // With n = 4, a value of 0.5 gives 2, while 1.0 gives 4 and is pulled back to 3, the last
    // valid index.
    return std::min(static_cast<size_t>(scaled), n - 1);
}

std::string JoinItems(const std::vector<int32_t>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(items[i]);
    return text;
}

void SendItem(IMidiOutputPort& port, const SHWAction& action, Kind kind, uint32_t item, int32_t level)
{
    SendSysExMessage(port, ItemMessage(action.mVersion, kind, item, level));
}

// The list form of value and light actions: every item off, then the selected one on.
void SendItemList(IMidiOutputPort& port, const SHWAction& action, Kind kind, float value, const char* offText,
                  const char* onText)
{
    const auto& items = action.mItemIds;
    if (items.empty())
        return;
    // The caller has already returned on an empty list, which SelectedIndex needs because it
    // computes n - 1.
    const size_t index = SelectedIndex(value, items.size());
    CLog::Log("midi", CLog::kDebug, offText, JoinItems(items), kind == Kind::Value ? "] values to 0." : "] LEDs to 0.");
    // An item of 0 is a gap: it keeps its place in the list, and so its share of the value range,
    // but gets no message.
    for (int32_t item : items)
        if (item != 0)
            SendItem(port, action, kind, static_cast<uint32_t>(item), 0);
    // When the value falls on a gap, the items stay off and none is switched on.
    if (items[index] != 0)
    {
        CLog::Log("midi", CLog::kDebug, onText, items[index], kind == Kind::Value ? " value to " : " LED to ",
                  action.OnLevel());
        SendItem(port, action, kind, static_cast<uint32_t>(items[index]), action.OnLevel());
    }
}

} // namespace

MidiBytes ItemMessage(uint64_t version, Kind kind, uint32_t item, int32_t level)
{
    const auto id = static_cast<uint8_t>(item & 0xFF);
    const auto byte = static_cast<uint8_t>(level & 0xFF);
    if (version == 1)
        return {0xF0, kManufacturerId[0], kManufacturerId[1], kManufacturerId[2], 0x02, KindByte(1, kind), 0x03,
                static_cast<uint8_t>(id & 0x7F), static_cast<uint8_t>(byte & 0x7F), 0xF7};
    // The longer form carries the full low byte of item and level, where version 1 masks both to
    // seven bits.
    return {0xF0, kManufacturerId[0], kManufacturerId[1], kManufacturerId[2], 0x7F, 0x42, 0x02, 0x00,
            KindByte(2, kind), id, byte, 0xF7};
}

MidiBytes DisplayMessage(std::string_view text)
{
    if (text.empty())
        return {};
    const size_t newline1 = text.find('\n');
    // Without a newline, find gives npos and the minimum falls to 16 or the text length.
    const std::string_view line1 = text.substr(0, std::min({newline1, kLineLength, text.size()}));
    // A newline right after the first line is swallowed, even when that line is a full 16
    // characters, so it does not produce an empty second line. A text of 20 characters without a
    // newline wraps instead: 16 on the first line, 4 on the second.
    size_t next = line1.size();
    if (next < text.size() && text[next] == '\n')
        ++next;
    const std::string_view rest = text.substr(next);
    std::string line2(rest.substr(0, std::min({rest.find('\n'), kLineLength, rest.size()})));
    // Padding to 16 spaces makes the second line overwrite whatever was longer before it, and
    // makes the front() call below valid for an empty rest.
    line2.resize(kLineLength, ' ');
    const char first1 = line1.empty() ? '\0' : line1.front();
    // Both lines must begin with a zero character, or the first be empty, for the text to be
    // dropped; a lone newline still sends a blank second line.
    if (first1 == '\0' && line2.front() == '\0')
        return {};
    MidiBytes message = {0xF0, kManufacturerId[0], kManufacturerId[1], kManufacturerId[2], 0x7F, 0x42, 0x04, 0x00,
                         0x60, 0x01};
    auto appendLine = [&message](std::string_view line) {
        for (size_t i = 0; i < line.size() && i < kLineLength; ++i)
        {
            // SysEx data bytes must stay below 0x80. A character that masks to 0 ends the line
            // early, since 0x00 is the line terminator.
            const auto c = static_cast<uint8_t>(static_cast<uint8_t>(line[i]) & 0x7F);
            if (c == 0)
                break;
            message.push_back(c);
        }
        message.push_back(0x00);
    };
    appendLine(line1);
    message.push_back(0x02);
    appendLine(line2);
    message.push_back(0xF7);
    return message;
}

std::vector<MidiBytes> RpnMessages(bool nrpn, uint32_t key, uint16_t data)
{
    // The number bytes carry the 14-bit number; the channel of the key picks the status byte.
    const auto channel = static_cast<uint8_t>((key / 16384u) & 0x0F);
    const auto status = static_cast<uint8_t>(0xB0 | channel);
    // Key 33068 is channel 2, number 300: status 0xB2, low number byte 44, high number byte 2.
    // Data 8192 then gives 0 on controller 38 and 64 on controller 6.
    const auto number = key % 16384u;
    return {{status, static_cast<uint8_t>(nrpn ? 98 : 100), static_cast<uint8_t>(number & 0x7F)},
            {status, static_cast<uint8_t>(nrpn ? 99 : 101), static_cast<uint8_t>((number >> 7) & 0x7F)},
            {status, 38, static_cast<uint8_t>(data & 0x7F)},
            {status, 6, static_cast<uint8_t>((data >> 7) & 0x7F)}};
}

void SendSysExMessage(IMidiOutputPort& port, const MidiBytes& message)
{
    // The hex text is built only when it will be logged; sending does not depend on it.
    if (CLog::IsEnabled("midi", CLog::kDebug))
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string line;
        for (uint8_t b : message)
        {
            line += kHex[b >> 4];
            line += kHex[b & 0x0F];
            line += ' ';
        }
        CLog::Log("midi", CLog::kDebug, line);
    }
    port.SendMessageNow(message);
}

void SetValue(IMidiOutputPort& port, const SHWAction& action, float value)
{
    if (action.mItemId == 0)
    {
        SendItemList(port, action, Kind::Value, value, "SetValue: set itemids [", "SetValue: set itemid ");
        return;
    }
    // A configured mOnValue replaces the parameter value altogether, so the same level goes out
    // whatever the value is.
    int32_t level = action.mOnValue;
    if (level < 0)
    {
        // 0.5 becomes 64, and 1.0 becomes 128, which the next step limits to 127. NaN and both
        // infinities become 0.
        const float scaled = std::isfinite(value) ? std::trunc(value * 128.f) : 0.f;
        level = scaled > 126.f ? 127 : (scaled < 1.f ? 0 : static_cast<int32_t>(scaled));
    }
    CLog::Log("midi", CLog::kDebug, "SetValue: itemid ", action.mItemId, ", value ", level, " (float val: ", value,
              ")");
    SendItem(port, action, Kind::Value, action.mItemId, level);
}

void SetLed(IMidiOutputPort& port, const SHWAction& action, float value)
{
    if (action.mItemId == 0)
    {
        SendItemList(port, action, Kind::Light, value, "SetLed: set itemids [", "SetLed: set itemid ");
        return;
    }
    // Exactly 0.5 is still off, and so is NaN, because the comparison fails.
    const int32_t level = value > 0.5f ? action.OnLevel() : 0;
    CLog::Log("midi", CLog::kDebug, "SetLed: itemid ", action.mItemId, ", LED value ", level, " (float val: ", value,
              ")");
    SendItem(port, action, Kind::Light, action.mItemId, level);
}

void SetLedColor(IMidiOutputPort& port, const SHWAction& action, float value)
{
    if (action.mItemId == 0)
    {
        CLog::Log("midi", CLog::kDebug, "SetLed: set itemids [", JoinItems(action.mItemIds), "] LEDs color to ",
                  action.OnLevel());
        // In the list form the value selects nothing: each nonzero item gets the same colour
        // level.
        for (int32_t item : action.mItemIds)
            if (item != 0)
                SendItem(port, action, Kind::LightColour, static_cast<uint32_t>(item), action.OnLevel());
        return;
    }
    const int32_t colour = value > 0.5f ? action.OnLevel() : 0;
    CLog::Log("midi", CLog::kDebug, "SetLedColor: itemid ", action.mItemId, ", LED color", colour, " (float val: ",
              value, ")");
    SendItem(port, action, Kind::LightColour, action.mItemId, colour);
}

void DisplayString(IMidiOutputPort& port, const SHWAction&, std::string_view text)
{
    CLog::Log("midi", CLog::kDebug, "DisplayString: value ", text);
    const MidiBytes message = DisplayMessage(text);
    if (!message.empty())
        SendSysExMessage(port, message);
}

void SendRpnOrNrpn(IMidiOutputPort& port, const SHWAction& action, float value, RpnValueMode mode,
                   const ParamDescriptor* descriptor, bool nrpn)
{
    uint16_t data = 0;
    if (mode == RpnValueMode::Normalized)
        MidiRPN::NormalizedToData(value, data);
    else if (mode == RpnValueMode::Scaled)
    {
        // The null test must come first, as the descriptor's mapping and scale factor are read in
        // the same condition. A failed conversion leaves before anything is logged or sent.
        if (descriptor == nullptr ||
            !MidiRPN::ScaledToData(value, descriptor->mMapping, descriptor->mRpnScaleFactor, data))
            return;
    }
    CLog::Log("midi", CLog::kNotice, "==> MSB : ", (data >> 7) & 0x7F, " LSB : ", data & 0x7F,
              " / Param : ", action.mItemId, " / ValueNorm : ", value, " / Data Sent : ", data);
    // For these actions mItemId holds the combined key of channel and number, not an item.
    port.SendBlockNow(RpnMessages(nrpn, action.mItemId, data));
}

} // namespace Quarvin::WrapperLib::HWMessages
