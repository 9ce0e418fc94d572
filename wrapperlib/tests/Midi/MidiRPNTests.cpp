/*
 * Checks MIDI parameter numbers in both directions: controller bytes fed one at a time into
 * MidiRPN until they form a message, values coded to and from 14 bits, and HWMessages::RpnMessages
 * turning a number and a value back into controller bytes. The assembly cases share one
 * parameterized test, which judges the result returned for the last byte of each sequence.
 */
#include "Midi/HWMessages.h"
#include "Midi/MidiRPN.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin;
using namespace Quarvin::WrapperLib;

namespace
{

struct ControllerValue
{
    uint32_t controller;
    uint8_t value;
    int32_t channel;
};

struct AssemblyCase
{
    const char* name;
    std::vector<ControllerValue> values;
    bool complete;
    uint16_t number;
    uint16_t value;
    bool nrpn;
};

class RpnAssembly : public ::testing::TestWithParam<AssemblyCase>
{
};

} // namespace

TEST_P(RpnAssembly, LastValueDecides)
{
    // One object takes the whole sequence, because number and data bytes must be remembered
    // between calls. Each call overwrites last, so a message completed earlier in the sequence
    // does not count.
    MidiRPN rpn;
    SRpnMessage last;
    for (const auto& v : GetParam().values)
        last = rpn.AddControllerValue(v.controller, v.value, v.channel);
    EXPECT_EQ(last.mComplete, GetParam().complete);
    if (GetParam().complete)
    {
        EXPECT_EQ(last.mNumber, GetParam().number);
        EXPECT_EQ(last.mValue, GetParam().value);
        EXPECT_EQ(last.mNrpn, GetParam().nrpn);
    }
}

// Numbers and values are the high byte times 128 plus the low byte: 10 * 128 + 20 = 1300 in Rpn, 2
// * 128 + 44 = 300 in NrpnDataLsbFirst. A finished message uses up its number, so repeated data
// bytes stay incomplete until the number is sent again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RpnAssembly,
    ::testing::Values(
        AssemblyCase{"Rpn", {{101, 0, 0}, {100, 7, 0}, {6, 10, 0}, {38, 20, 0}}, true, 7, 1300, false},
        AssemblyCase{"NrpnDataLsbFirst", {{99, 2, 0}, {98, 44, 0}, {38, 1, 0}, {6, 3, 0}}, true, 300, 385, true},
        AssemblyCase{"NeedsTheNumberAgain", {{101, 0, 0}, {100, 7, 0}, {6, 10, 0}, {38, 20, 0}, {6, 10, 0}, {38, 20, 0}}, false, 0, 0, false},
        AssemblyCase{"ChannelChangeDropsData", {{99, 0, 0}, {98, 1, 0}, {6, 1, 0}, {38, 1, 1}}, false, 0, 0, false},
        AssemblyCase{"NumberByteResetsData", {{101, 0, 0}, {100, 1, 0}, {6, 1, 0}, {100, 2, 0}, {38, 1, 0}}, false, 0, 0, false},
        AssemblyCase{"FirstPairIsRpnZero", {{6, 1, 3}, {38, 2, 3}}, true, 0, 130, false},
        AssemblyCase{"OtherControllersChangeNothing", {{101, 0, 0}, {100, 1, 0}, {7, 1, 0}, {6, 1, 0}, {38, 1, 0}}, true, 1, 129, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RpnValues, NormalizedCodingBothWays)
{
    // 0.5 * 16383 is 8191.5 and loses its fraction. Input outside 0..1 is clamped, and NaN becomes
    // 0.
    const std::pair<float, uint16_t> cases[] = {{0.5f, 8191}, {1.f, 16383}, {-0.2f, 0}, {std::nanf(""), 0}, {3.f, 16383}};
    for (const auto& [value, data] : cases)
    {
        uint16_t out = 1;
        ASSERT_TRUE(MidiRPN::NormalizedToData(value, out));
        EXPECT_EQ(out, data) << value;
    }
    EXPECT_FLOAT_EQ(MidiRPN::NormalizedFromData(16383), 1.f);
    EXPECT_FLOAT_EQ(MidiRPN::NormalizedFromData(0), 0.f);
}

TEST(RpnValues, ScaledCodingIsATwosComplementFraction)
{
    // A linear display range of -1..1: normalized 0 shows -1, 1 shows 1, 0.75 shows 0.5.
    MappingTools::PotardMappingVariant mapping;
    mapping.Emplace(MappingTools::LinearPotardMapping());
    mapping.mMin = -1.f;
    mapping.mMax = 1.f;
    // The upper half of the 14-bit range is negative: 8192 stands for -8192, which is the display
    // value -1.
    const std::pair<float, uint16_t> cases[] = {{0.f, 8192}, {1.f, 8191}, {0.75f, 4095}, {0.5f, 0}};
    for (const auto& [value, data] : cases)
    {
        uint16_t out = 0;
        ASSERT_TRUE(MidiRPN::ScaledToData(value, mapping, 1.f, out)) << value;
        EXPECT_EQ(out, data) << value;
    }
    uint16_t out = 0;
    // Unlike the normalized coding, this one refuses NaN and values above 1 instead of clamping
    // them.
    EXPECT_FALSE(MidiRPN::ScaledToData(std::nanf(""), mapping, 1.f, out));
    EXPECT_FALSE(MidiRPN::ScaledToData(1.5f, mapping, 1.f, out));

    float normalized = -1.f;
    EXPECT_TRUE(MidiRPN::ScaledToNormalized(8192, mapping, MidiRPN::kRange, 1.f, normalized));
    EXPECT_NEAR(normalized, 0.f, 1e-6f);
    EXPECT_TRUE(MidiRPN::ScaledToNormalized(4096, mapping, MidiRPN::kRange, 1.f, normalized));
    EXPECT_NEAR(normalized, 0.75f, 1e-6f);
    // 16384 no longer fits into 14 bits.
    EXPECT_FALSE(MidiRPN::ScaledToNormalized(16384, mapping, MidiRPN::kRange, 1.f, normalized));
    EXPECT_FALSE(MidiRPN::ScaledToNormalized(100, mapping, MidiRPN::kRange, 0.f, normalized));
}

TEST(RpnMessages, NumberAndDataBytesAndTheKeysChannel)
{
    using Bytes = std::vector<MidiBytes>;
    // 8191 is 63 * 128 + 127, so the low byte 0x7F goes out first and the high byte 0x3F last.
    EXPECT_EQ(HWMessages::RpnMessages(false, 7, 8191),
              (Bytes{{0xB0, 100, 0x07}, {0xB0, 101, 0x00}, {0xB0, 38, 0x7F}, {0xB0, 6, 0x3F}}));
    EXPECT_EQ(HWMessages::RpnMessages(true, 300, 16383),
              (Bytes{{0xB0, 98, 0x2C}, {0xB0, 99, 0x02}, {0xB0, 38, 0x7F}, {0xB0, 6, 0x7F}}));
    // Channel 2 in the key: the number bytes stay 07 00, the status byte carries the channel.
    EXPECT_EQ(HWMessages::RpnMessages(false, 2 * 16384 + 7, 0),
              (Bytes{{0xB2, 100, 0x07}, {0xB2, 101, 0x00}, {0xB2, 38, 0x00}, {0xB2, 6, 0x00}}));
}
