/*
 * Checks the exact SysEx bytes that HWMessages produces for hardware controls and for a two-line
 * display. Each sender case pairs an action and a value with the messages expected; the
 * parameterized test picks the sender from the action's type, lets it write to a recording port
 * and compares what the port holds. The display test needs no port, since the message comes back
 * as a return value.
 */
#include "Midi/HWMessages.h"

#include "MidiTestPorts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

using Bytes = std::vector<MidiBytes>;

// Version 1 frame. The bytes go in unmasked, so a case must pass the item as it should appear on
// the wire.
MidiBytes V1(uint8_t kind, uint8_t item, uint8_t level)
{
    return {0xF0, 0x00, 0x3A, 0x51, 0x02, kind, 0x03, item, level, 0xF7};
}

// Version 2 frame: a longer header, and the kind directly before the item.
MidiBytes V2(uint8_t kind, uint8_t item, uint8_t level)
{
    return {0xF0, 0x00, 0x3A, 0x51, 0x7F, 0x42, 0x02, 0x00, kind, item, level, 0xF7};
}

// An onValue of -1 leaves the level to the value sent; 100 gives level 100 even for a value of
// 0.1.
SHWAction Action(HWActionType type, uint64_t version, uint32_t item, std::vector<int32_t> items = {},
                 int32_t onValue = -1)
{
    SHWAction action;
    action.mType = static_cast<uint64_t>(type);
    action.mVersion = version;
    action.mItemId = item;
    action.mItemIds = std::move(items);
    action.mOnValue = onValue;
    return action;
}

struct SenderCase
{
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    SHWAction action;
    float value;
    Bytes expected;
};

class HWSenders : public ::testing::TestWithParam<SenderCase>
{
};

} // namespace

TEST_P(HWSenders, BytesOfTheAction)
{
    RecordingPort port;
    const SenderCase& c = GetParam();
    switch (c.action.GetType())
    {
    case HWActionType::SetValue:
        HWMessages::SetValue(port, c.action, c.value);
        break;
    case HWActionType::SetLed:
        HWMessages::SetLed(port, c.action, c.value);
        break;
    default:
        HWMessages::SetLedColor(port, c.action, c.value);
        break;
    }
    // Compares whole lists, so the number and order of messages count too.
    EXPECT_EQ(port.Take(), c.expected);
}

// The levels fit scaling by 128, truncating and capping at 127: 0.5 gives 64, 0.0078 gives 0 and 1
// gives 127. In a list, zero entries send nothing; the others are first turned off, then the
// selected one is lit. With {1, 2, 0, 4}, 0.6 selects the zero entry, so only the off messages
// remain. Version 1 keeps the item's low seven bits (130 becomes 2), version 2 the full byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, HWSenders,
    ::testing::Values(
        SenderCase{"ValueFull", Action(HWActionType::SetValue, 1, 5), 1.f, {V1(0x02, 5, 127)}},
        SenderCase{"ValueHalf", Action(HWActionType::SetValue, 1, 5), 0.5f, {V1(0x02, 5, 64)}},
        SenderCase{"ValueTiny", Action(HWActionType::SetValue, 1, 5), 0.0078f, {V1(0x02, 5, 0)}},
        SenderCase{"ValueNaN", Action(HWActionType::SetValue, 2, 5), std::nanf(""), {V2(0x00, 5, 0)}},
        SenderCase{"ValueFixedLevel", Action(HWActionType::SetValue, 2, 5, {}, 100), 0.1f, {V2(0x00, 5, 100)}},
        SenderCase{"LedOn", Action(HWActionType::SetLed, 1, 9), 0.51f, {V1(0x08, 9, 127)}},
        SenderCase{"LedOffAtHalf", Action(HWActionType::SetLed, 2, 9), 0.5f, {V2(0x10, 9, 0)}},
        SenderCase{"ItemsAbove127", Action(HWActionType::SetLed, 2, 130), 1.f, {V2(0x10, 0x82, 127)}},
        SenderCase{"ItemsAbove127V1", Action(HWActionType::SetLed, 1, 130), 1.f, {V1(0x08, 0x02, 127)}},
        SenderCase{"ListSelectsThird",
                   Action(HWActionType::SetValue, 2, 0, {1, 2, 0, 4}),
                   0.6f,
                   {V2(0, 1, 0), V2(0, 2, 0), V2(0, 4, 0)}},
        SenderCase{"ListSelectsFourth",
                   Action(HWActionType::SetLed, 2, 0, {1, 2, 3, 4}),
                   1.f,
                   {V2(0x10, 1, 0), V2(0x10, 2, 0), V2(0x10, 3, 0), V2(0x10, 4, 0), V2(0x10, 4, 127)}},
        SenderCase{"ListWithNoItemSelected",
                   Action(HWActionType::SetLed, 2, 0, {0, 2}),
                   0.1f,
                   {V2(0x10, 2, 0)}},
        SenderCase{"EmptyList", Action(HWActionType::SetValue, 2, 0), 0.5f, {}},
        SenderCase{"ColourListIgnoresTheValue",
                   Action(HWActionType::SetLedColor, 2, 0, {3, 0, 5}, 12),
                   0.f,
                   {V2(0x11, 3, 12), V2(0x11, 5, 12)}},
        SenderCase{"ColourOne", Action(HWActionType::SetLedColor, 2, 3, {}, 12), 0.7f, {V2(0x11, 3, 12)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first line breaks at a newline or after 16 characters and is not padded; the second is
// filled with spaces to 16. Bytes above 127 lose their top bit, so C3 A9 becomes 43 29. Text with
// nothing to show gives no message.
TEST(HWDisplay, TwoLinesOfSixteen)
{
    auto line = [](std::string text) {
        MidiBytes bytes(text.begin(), text.end());
        return bytes;
    };
    auto message = [&](const std::string& one, const std::string& two) {
        MidiBytes m = {0xF0, 0x00, 0x3A, 0x51, 0x7F, 0x42, 0x04, 0x00, 0x60, 0x01};
        for (uint8_t b : line(one))
            m.push_back(b);
        m.push_back(0x00);
        m.push_back(0x02);
        for (uint8_t b : line(two))
            m.push_back(b);
        m.push_back(0x00);
        m.push_back(0xF7);
        return m;
    };
    EXPECT_EQ(HWMessages::DisplayMessage("Filter Cutoff Frequency"),
              message("Filter Cutoff Fr", "equency         "));
    EXPECT_EQ(HWMessages::DisplayMessage("Cutoff:\n1200 Hz"), message("Cutoff:", "1200 Hz         "));
    EXPECT_EQ(HWMessages::DisplayMessage("\nValue"), message("", "Value           "));
    EXPECT_EQ(HWMessages::DisplayMessage("Caf\xC3\xA9"), message("Caf\x43\x29", "                "));
    EXPECT_TRUE(HWMessages::DisplayMessage("").empty());
    EXPECT_TRUE(HWMessages::DisplayMessage(std::string("\0\n\0", 3)).empty());
}
