// The demo's second engine library: a two-operator FM voice that sounds
// while a key is held, fades after its release, and refuses values that are
// not numbers.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace P = Quarvin::Processor;

namespace
{

std::string FmEngineFile()
{
    return (std::filesystem::path(SOLVANE_ENGINE_FILE).parent_path() / "libsolvanex3fm.so").string();
}

class FmEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLibrary = dlopen(FmEngineFile().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mLibrary == nullptr)
            GTEST_SKIP() << "FM engine not built: " << dlerror();
        using Entry = P::IProcessorFactory* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(mLibrary, "GetProcessorFactory"));
        ASSERT_NE(entry, nullptr);
        mFactory = entry();
        ASSERT_NE(mFactory, nullptr);
        mProcessor = static_cast<P::IProcessor_V4*>(mFactory->CreateProcessor());
        ASSERT_NE(mProcessor, nullptr);
        ASSERT_TRUE(mProcessor->Init(nullptr));
        P::SProcessSetup setup;
        setup.mSampleRate = 48000.f;
        ASSERT_TRUE(mProcessor->SetUpProcessing(&setup));
    }
    void TearDown() override
    {
        if (mProcessor)
            mProcessor->Release();
        if (mFactory)
            mFactory->Release();
        if (mLibrary)
            dlclose(mLibrary);
    }
    // Peak of the next blocks of 64 samples, with the MIDI message at the start.
    float Peak(int blocks, std::vector<P::SMidiEvent> events = {})
    {
        float peak = 0.f;
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> left(64), right(64);
            float* outputs[2] = {left.data(), right.data()};
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 64;
            data.mMidiEvents = b == 0 && !events.empty() ? events.data() : nullptr;
            data.mMidiEventNumber = b == 0 ? static_cast<uint32_t>(events.size()) : 0;
            EXPECT_TRUE(mProcessor->Process(&data));
            for (float v : left)
                peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
    // The parameter's id, looked up by its name.
    uint32_t Id(const char* name)
    {
        P::SParameterInfo info;
        uint32_t id = 0;
        for (uint32_t index = 0; mProcessor->GetParameterInfo(index, &id, &info); ++index)
            if (std::string(info.mName) == name)
                return id;
        ADD_FAILURE() << "no parameter " << name;
        return UINT32_MAX;
    }
    static P::SMidiEvent Midi(uint8_t status, uint8_t note, uint8_t velocity)
    {
        P::SMidiEvent event;
        event.mBytes[0] = status;
        event.mBytes[1] = note;
        event.mBytes[2] = velocity;
        event.mSize = 3;
        return event;
    }

    std::vector<float> mRendered;
    void* mLibrary = nullptr;
    P::IProcessorFactory* mFactory = nullptr;
    P::IProcessor_V4* mProcessor = nullptr;
};

} // namespace

TEST_F(FmEngine, KeySoundsAndFadesAfterItsRelease)
{
    EXPECT_EQ(Peak(4), 0.f) << "silent without a key";
    EXPECT_GT(Peak(20, {Midi(0x90, 60, 100)}), 0.05f);
    Peak(1, {Midi(0x80, 60, 0)});
    // The release (0.4 s by default) has ended after a second.
    Peak(750);
    EXPECT_LT(Peak(4), 1e-4f);
}

TEST_F(FmEngine, DescribesItsParametersAndRefusesNonNumbers)
{
    uint32_t id = 0;
    P::SParameterInfo info;
    ASSERT_TRUE(mProcessor->GetParameterInfo(0, &id, &info));
    EXPECT_STREQ(info.mName, "fm_ratio");
    // The performance settings the parts share follow its own five, the
    // index envelope's nineteen, the part strip's three and the two that end
    // the notes.
    ASSERT_TRUE(mProcessor->GetParameterInfo(5, &id, &info));
    EXPECT_STREQ(info.mName, "fm_ienv_on");
    ASSERT_TRUE(mProcessor->GetParameterInfo(24, &id, &info));
    EXPECT_STREQ(info.mName, "voices");
    ASSERT_TRUE(mProcessor->GetParameterInfo(25, &id, &info));
    EXPECT_STREQ(info.mName, "part_volume");
    ASSERT_TRUE(mProcessor->GetParameterInfo(26, &id, &info));
    EXPECT_STREQ(info.mName, "part_mute");
    ASSERT_TRUE(mProcessor->GetParameterInfo(27, &id, &info));
    EXPECT_STREQ(info.mName, "all_notes_off");
    ASSERT_TRUE(mProcessor->GetParameterInfo(28, &id, &info));
    EXPECT_STREQ(info.mName, "all_sounds_off");
    ASSERT_TRUE(mProcessor->GetParameterInfo(29, &id, &info));
    EXPECT_STREQ(info.mName, "arp_mode");
    ASSERT_TRUE(mProcessor->GetParameterInfo(36, &id, &info));
    EXPECT_STREQ(info.mName, "play_velocity_curve");
    ASSERT_TRUE(mProcessor->GetParameterInfo(37, &id, &info));
    EXPECT_STREQ(info.mName, "reference_pitch");
    ASSERT_TRUE(mProcessor->GetParameterInfo(38, &id, &info));
    EXPECT_STREQ(info.mName, "arp_seed");
    EXPECT_FALSE(mProcessor->GetParameterInfo(39, &id, &info));
    float before = 0.f;
    ASSERT_TRUE(mProcessor->GetParameterValue(1, &before));
    EXPECT_FALSE(mProcessor->SetParameterValue(1, std::numeric_limits<float>::quiet_NaN()));
    float after = -1.f;
    ASSERT_TRUE(mProcessor->GetParameterValue(1, &after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(mProcessor->SetParameterValue(1, 7.f));
    ASSERT_TRUE(mProcessor->GetParameterValue(1, &after));
    EXPECT_EQ(after, 1.f) << "values are clamped to the normalized range";
}

// The part strip's controls reach the sound: the mute silences the part,
// the volume scales it in dB, and one voice lets a second key take the
// first one's voice instead of adding to it.
struct FmStripCase
{
    const char* name;
    const char* param;
    float value;
    bool secondKey;
    float expectedRatio;
};

class FmStrip : public FmEngine, public ::testing::WithParamInterface<FmStripCase>
{
};

TEST_P(FmStrip, TheControlReachesTheSound)
{
    const FmStripCase& c = GetParam();
    const auto play = [&] {
        std::vector<P::SMidiEvent> keys = {Midi(0x90, 60, 100)};
        if (c.secondKey)
            keys.push_back(Midi(0x90, 60, 100));
        const float peak = Peak(40, keys);
        Peak(1, {Midi(0x80, 60, 0)});
        Peak(1500);
        return peak;
    };
    const float before = play();
    ASSERT_GT(before, 0.01f);
    ASSERT_TRUE(mProcessor->SetParameterValue(Id(c.param), c.value));
    const float after = play();
    EXPECT_NEAR(after / before, c.expectedRatio, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Controls, FmStrip,
                         ::testing::Values(FmStripCase{"MuteSilences", "part_mute", 1.f, false, 0.f},
                                           // -60..12 dB: 0.75 is -6 dB.
                                           FmStripCase{"VolumeMinusSixDb", "part_volume", 0.75f, false, 0.501f},
                                           FmStripCase{"VolumeTopIsPlusTwelveDb", "part_volume", 1.f, false, 3.981f},
                                           // Two voices on one key sound twice as loud; one voice, once.
                                           FmStripCase{"OneVoicePlaysOneNote", "voices", 0.f, true, 0.5f}),
                         [](const ::testing::TestParamInfo<FmStripCase>& info) { return info.param.name; });

// The main instrument's all-notes-off lets every held key go, its
// all-sounds-off cuts them at once.
TEST_F(FmEngine, AllNotesOffAndAllSoundsOffEndHeldKeys)
{
    for (const uint32_t param : {Id("all_notes_off"), Id("all_sounds_off")})
    {
        SCOPED_TRACE(param);
        ASSERT_GT(Peak(20, {Midi(0x90, 60, 100), Midi(0x90, 64, 100)}), 0.05f);
        ASSERT_TRUE(mProcessor->SetParameterValue(param, 1.f));
        ASSERT_TRUE(mProcessor->SetParameterValue(param, 0.f));
        Peak(750);
        EXPECT_LT(Peak(4), 1e-4f) << "no key sounds on";
    }
}

// With its envelope on, the index follows the envelope's levels: at none
// throughout, the voice is the plain sine an index of none gives.
TEST_F(FmEngine, TheIndexEnvelopeShapesTheIndex)
{
    const auto render = [this](int blocks, bool withKey) {
        std::vector<float> samples;
        std::vector<P::SMidiEvent> key{Midi(0x90, 57, 100)};
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> left(64), right(64);
            float* outputs[2] = {left.data(), right.data()};
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 64;
            data.mMidiEvents = b == 0 && withKey ? key.data() : nullptr;
            data.mMidiEventNumber = b == 0 && withKey ? 1u : 0u;
            EXPECT_TRUE(mProcessor->Process(&data));
            samples.insert(samples.end(), left.begin(), left.end());
        }
        return samples;
    };
    const std::vector<float> modulated = render(40, true);
    // The envelope on (id 5), its eight levels (ids 16 to 23) at none.
    ASSERT_TRUE(mProcessor->SetParameterValue(5, 1.f));
    for (uint32_t id = 16; id < 24; ++id)
        ASSERT_TRUE(mProcessor->SetParameterValue(id, 0.f));
    ASSERT_TRUE(mProcessor->Init(nullptr));
    const std::vector<float> enveloped = render(40, true);
    // The envelope off again, the index itself at none.
    ASSERT_TRUE(mProcessor->SetParameterValue(5, 0.f));
    ASSERT_TRUE(mProcessor->SetParameterValue(1, 0.f));
    ASSERT_TRUE(mProcessor->Init(nullptr));
    const std::vector<float> sine = render(40, true);
    ASSERT_EQ(enveloped.size(), sine.size());
    float difference = 0.f, fromModulated = 0.f;
    for (std::size_t i = 0; i < sine.size(); ++i)
    {
        difference = std::max(difference, std::fabs(enveloped[i] - sine[i]));
        fromModulated = std::max(fromModulated, std::fabs(modulated[i] - sine[i]));
    }
    EXPECT_LT(difference, 1e-6f);
    EXPECT_GT(fromModulated, 0.01f) << "the default index colours the tone";
}

// A ramp from none to full over the envelope's length: the note starts as the
// plain sine, its colour grows on the way, and from the ramp's end it is the
// note the fixed index plays.
TEST_F(FmEngine, ARampingIndexEnvelopeColoursTheNoteOverItsLength)
{
    const auto render = [this] {
        ASSERT_TRUE(mProcessor->Init(nullptr));
        std::vector<float> samples;
        std::vector<P::SMidiEvent> key{Midi(0x90, 57, 100)};
        for (int b = 0; b < 80; ++b)
        {
            std::vector<float> left(64), right(64);
            float* outputs[2] = {left.data(), right.data()};
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 64;
            data.mMidiEvents = b == 0 ? key.data() : nullptr;
            data.mMidiEventNumber = b == 0 ? 1u : 0u;
            EXPECT_TRUE(mProcessor->Process(&data));
            samples.insert(samples.end(), left.begin(), left.end());
        }
        mRendered = samples;
    };
    render();
    const std::vector<float> fixed = mRendered;
    // On (id 5), the shortest length (0.05 s, 2400 samples), two points
    // (last point 1 of 7): (0, none) and (1, full).
    for (const auto& [id, value] : std::vector<std::pair<uint32_t, float>>{
             {5, 1.f}, {6, 0.f}, {7, 1.f / 7.f}, {8, 0.f}, {9, 1.f}, {16, 0.f}, {17, 1.f}})
        ASSERT_TRUE(mProcessor->SetParameterValue(id, value));
    render();
    const std::vector<float> ramp = mRendered;
    ASSERT_TRUE(mProcessor->SetParameterValue(5, 0.f));
    ASSERT_TRUE(mProcessor->SetParameterValue(1, 0.f));
    render();
    const std::vector<float> sine = mRendered;
    ASSERT_EQ(ramp.size(), 5120u);
    // How far the ramp's note is from a reference over a range of samples.
    const auto distance = [&ramp](const std::vector<float>& reference, std::size_t from, std::size_t to) {
        float most = 0.f;
        for (std::size_t i = from; i < to; ++i)
            most = std::max(most, std::fabs(ramp[i] - reference[i]));
        return most;
    };
    const float full = distance(sine, 2400, 5120);
    EXPECT_GT(full, 0.01f) << "the full index colours the tone";
    EXPECT_LT(distance(sine, 0, 120), full * 0.1f) << "the note starts nearly plain";
    const float early = distance(sine, 300, 900), late = distance(sine, 1500, 2100);
    EXPECT_LT(early, late) << "the colour grows along the ramp";
    EXPECT_GT(distance(fixed, 300, 900), distance(fixed, 1500, 2100)) << "and nears the fixed index's";
    EXPECT_LT(distance(fixed, 2400, 5120), 1e-6f) << "past its end the ramp holds the full index";
}

namespace
{
// The lag between minLag and maxLag at which the samples best match
// themselves: the period of a steady tone.
int FmBestLag(const std::vector<float>& s, std::size_t from, std::size_t count, int minLag, int maxLag)
{
    int best = minLag;
    double bestScore = -2.;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double cross = 0., a = 0., b = 0.;
        for (std::size_t i = from; i < from + count; ++i)
        {
            const double x = s[i], y = s[i + static_cast<std::size_t>(lag)];
            cross += x * y;
            a += x * x;
            b += y * y;
        }
        const double score = a > 0. && b > 0. ? cross / std::sqrt(a * b) : -1.;
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}
} // namespace

// A4 (note 69) sounds at the reference pitch the shell passes on (id 32,
// 415 to 466 Hz); a value that is not a number keeps the last one.
TEST_F(FmEngine, TheKeyIsTunedToTheReferencePitch)
{
    for (const double hz : {415., 440., 466.})
    {
        SCOPED_TRACE(hz);
        ASSERT_TRUE(mProcessor->Init(nullptr));
        ASSERT_TRUE(mProcessor->SetParameterValue(37, static_cast<float>((hz - 415.) / 51.)));
        mProcessor->SetParameterValue(37, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> samples;
        std::vector<P::SMidiEvent> key{Midi(0x90, 69, 100)};
        for (int b = 0; b < 64; ++b)
        {
            std::vector<float> left(64), right(64);
            float* outputs[2] = {left.data(), right.data()};
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 64;
            data.mMidiEvents = b == 0 ? key.data() : nullptr;
            data.mMidiEventNumber = b == 0 ? 1u : 0u;
            ASSERT_TRUE(mProcessor->Process(&data));
            samples.insert(samples.end(), left.begin(), left.end());
        }
        EXPECT_NEAR(FmBestLag(samples, 1024, 2048, 90, 130), 48000. / hz, 1.);
        Peak(1, {Midi(0x80, 69, 0)});
    }
}

// With every allowed voice playing, a new note takes a voice fading out
// before a held one, and of those the one whose note began first.
struct FmStealCase
{
    const char* name;
    int voices;
    std::vector<std::pair<uint8_t, uint8_t>> keys; // status and key, one per step
    bool soundsAfterReleaseTime;
};

class FmVoiceSteal : public FmEngine, public ::testing::WithParamInterface<FmStealCase>
{
};

TEST_P(FmVoiceSteal, ANewNoteTakesTheRightVoice)
{
    const FmStealCase& c = GetParam();
    ASSERT_TRUE(mProcessor->SetParameterValue(Id("voices"), float(c.voices - 1) / 7.f));
    for (const auto& [status, key] : c.keys)
        Peak(8, {Midi(status, key, status == 0x90 ? 100 : 0)});
    Peak(750);
    if (c.soundsAfterReleaseTime)
        EXPECT_GT(Peak(4), 0.01f) << "a held key still sounds";
    else
        EXPECT_LT(Peak(4), 1e-4f) << "the released keys were the ones sounding";
}

INSTANTIATE_TEST_SUITE_P(
    Voices, FmVoiceSteal,
    ::testing::Values(
        // 64 takes 60's voice, 65 then 62's: letting 64 and 65 go ends every sound.
        FmStealCase{"EachNewNoteTakesTheOldest", 2, {{0x90, 60}, {0x90, 62}, {0x90, 64}, {0x90, 65}, {0x80, 64}, {0x80, 65}}, false},
        // 64 takes the voice 62 left, so 60 still sounds after 64 is let go.
        FmStealCase{"AFadingVoiceGoesFirst", 2, {{0x90, 60}, {0x90, 62}, {0x80, 62}, {0x90, 64}, {0x80, 64}}, true},
        FmStealCase{"OneVoiceIsTakenEachTime", 1, {{0x90, 60}, {0x90, 62}, {0x90, 64}, {0x80, 64}}, false},
        FmStealCase{"AFreeVoiceBeforeAnyTaken", 3, {{0x90, 60}, {0x90, 62}, {0x80, 62}, {0x90, 64}, {0x80, 64}}, true}),
    [](const ::testing::TestParamInfo<FmStealCase>& info) { return info.param.name; });
