// The part engine's voice groups: a voice slot plays the tune of the group
// it is in, so moving it to another group changes the pitch it plays.

#include "EngineLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace P = Quarvin::Processor;

struct VoiceGroupCase
{
    const char* name;
    float slotsGroup;  // every voice slot's group, normalized (G1 0, G2 1/3, ...)
    const char* tuned; // the group given a tune
    float tune;        // normalized: -12 semitones at 0, +12 at 1
    double ratio;      // of the pitch played with every group at rest
};

void PrintTo(const VoiceGroupCase& c, std::ostream* out) { *out << c.name; }

class VoiceGroups : public ::testing::TestWithParam<VoiceGroupCase>
{
};

// Zero crossings of a held A3 (a sine, the filter open) over the second
// half-second, after the attack.
long Crossings(P::IProcessorFactory& factory, const VoiceGroupCase* groups)
{
    auto* processor = EngineTests::StartProcessor(factory, 48000.f);
    if (processor == nullptr)
        return -1;
    const auto ids = EngineTests::ParameterIds(*processor);
    const auto set = [&](const std::string& name, float value) {
        const auto it = ids.find(name);
        EXPECT_NE(it, ids.end()) << name;
        if (it != ids.end())
            processor->SetParameterValue(it->second, value);
    };
    set("osc1_wave", 0.f);
    set("osc2_level", 0.f);
    set("filter_cutoff", 1.f);
    set("filter_env_amount", 0.5f);
    if (groups != nullptr)
    {
        for (const char* slot : {"Voice1_Group", "Voice2_Group", "Voice3_Group", "Voice4_Group"})
            set(slot, groups->slotsGroup);
        set(std::string(groups->tuned) + "_Tune", groups->tune);
    }
    P::SMidiEvent key;
    key.mBytes[0] = 0x90;
    key.mBytes[1] = 57;
    key.mBytes[2] = 100;
    EngineTests::StereoBlock block(480);
    block.mData.mMidiEvents = &key;
    block.mData.mMidiEventNumber = 1;
    long crossings = 0;
    float last = 0.f;
    for (int b = 0; b < 100; ++b) // 1 s
    {
        if (!processor->Process(&block.mData))
            crossings = -1;
        block.mData.mMidiEventNumber = 0;
        for (const float s : block.mLeft)
        {
            if (b >= 50 && (s >= 0.f) != (last >= 0.f))
                ++crossings;
            last = s;
        }
    }
    processor->Release();
    return crossings;
}

TEST_P(VoiceGroups, AVoiceSlotPlaysTheTuneOfItsGroup)
{
    P::IProcessorFactory* factory = EngineTests::OpenFactory();
    ASSERT_NE(factory, nullptr);
    const long atRest = Crossings(*factory, nullptr);
    EXPECT_NEAR(double(atRest), 220.0, 4.0) << "A3 over half a second, two crossings a period";
    const long played = Crossings(*factory, &GetParam());
    EXPECT_NEAR(double(played) / double(atRest), GetParam().ratio, 0.03);
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, VoiceGroups,
    ::testing::Values(
        // Another group's tune leaves the voices alone.
        VoiceGroupCase{"OtherGroupTuned", 0.f, "VoiceGroup2", 1.f, 1.0},
        VoiceGroupCase{"MovedToTheTunedGroup", 1.f / 3.f, "VoiceGroup2", 1.f, 2.0},
        VoiceGroupCase{"MovedToAGroupAnOctaveDown", 2.f / 3.f, "VoiceGroup3", 0.f, 0.5},
        VoiceGroupCase{"LastGroup", 1.f, "VoiceGroup4", 1.f, 2.0}),
    [](const ::testing::TestParamInfo<VoiceGroupCase>& info) { return std::string(info.param.name); });

} // namespace
