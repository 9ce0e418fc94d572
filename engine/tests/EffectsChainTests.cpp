// The main output's effects chain: neutral at its defaults, a boosted band
// raises its frequency, the slots set the order, and an effect chosen twice
// runs once.

#include "engine/src/EffectsChain.h"
#include "engine/src/EffectsCurves.h"
#include "UIEffects/Model/EqCurves.h"
#include "UIEffects/Model/FilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace EffectsChainTestsLocal
{

namespace
{
using namespace Solvane::Engine;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo Sine(float hz, int n, float amplitude = 0.5f)
{
    Stereo s{std::vector<float>(std::size_t(n)), std::vector<float>(std::size_t(n))};
    for (int i = 0; i < n; ++i)
        s.left[std::size_t(i)] = s.right[std::size_t(i)] =
            amplitude * std::sin(6.2831853f * hz * float(i) / 44100.f);
    return s;
}

void Process(EffectsChain& chain, Stereo& s)
{
    for (std::size_t at = 0; at < s.left.size(); at += 64)
    {
        const int n = int(std::min<std::size_t>(64, s.left.size() - at));
        chain.Process(s.left.data() + at, s.right.data() + at, n);
    }
}

float Rms(const std::vector<float>& v, std::size_t from)
{
    double sum = 0;
    for (std::size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * v[i];
    return float(std::sqrt(sum / double(v.size() - from)));
}

TEST(EffectsChain, DefaultsLeaveTheOutputAlone)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    Stereo s = Sine(440.f, 4410);
    const Stereo dry = s;
    Process(chain, s);
    EXPECT_EQ(s.left, dry.left);
    EXPECT_EQ(s.right, dry.right);
}

struct BandCase
{
    uint32_t band;  // 0..4
    float hz;  // the band's frequency
    float boosted;  // where the boost shows
    float far;  // where it does not
};

class EffectsEqBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(EffectsEqBand, BoostRaisesItsFrequencyAndLeavesAFarOneAlone)
{
    const BandCase c = GetParam();
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    const uint32_t base = kFxEq1Freq + 3 * c.band;
    chain.SetParameter(base, FxFrequencyNormalized(c.hz));
    chain.SetParameter(base + 1, 1.f);  // +15 dB
    Stereo at = Sine(c.boosted, 22050);
    Process(chain, at);
    const float gainDb = 20.f * std::log10(Rms(at.left, 11025) / (0.5f / std::sqrt(2.f)));
    EXPECT_GT(gainDb, 10.f) << c.band;
    EXPECT_LT(gainDb, 16.f) << c.band;
    EffectsChain other;
    other.SetSampleRate(44100.f);
    other.SetParameter(base, FxFrequencyNormalized(c.hz));
    other.SetParameter(base + 1, 1.f);
    Stereo away = Sine(c.far, 22050);
    Process(other, away);
    EXPECT_LT(std::fabs(20.f * std::log10(Rms(away.left, 11025) / (0.5f / std::sqrt(2.f)))), 2.f) << c.band;
}

INSTANTIATE_TEST_SUITE_P(Bands, EffectsEqBand,
                         ::testing::Values(BandCase{0, 200.f, 25.f, 3200.f}, BandCase{2, 1000.f, 1000.f, 62.f},
                                           BandCase{4, 2000.f, 16000.f, 125.f}));

TEST(EffectsChain, FullResonancePeaksAtTheCutoffByItsQ)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxFilterOn, 1.f);
    chain.SetParameter(kFxFilterCutoff, FxFrequencyNormalized(1000.f));
    chain.SetParameter(kFxFilterResonance, 1.f);
    Stereo s = Sine(1000.f, 44100, 0.01f);
    Process(chain, s);
    // Q 15: 23.5 dB.
    EXPECT_NEAR(20.f * std::log10(Rms(s.left, 22050) / (0.01f / std::sqrt(2.f))), 20.f * std::log10(15.f), 1.0f);
}

TEST(EffectsChain, SlotsSetTheOrderAndAnEffectChosenTwiceRunsOnce)
{
    const auto render = [](float slot1, float slot2, float slot3, float slot4) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxDistOn, 1.f);
        chain.SetParameter(kFxDistDrive, 1.f);
        chain.SetParameter(kFxReverbOn, 1.f);
        chain.SetParameter(kFxReverbMix, 1.f);
        chain.SetParameter(kFxSlot1, slot1);
        chain.SetParameter(kFxSlot2, slot2);
        chain.SetParameter(kFxSlot3, slot3);
        chain.SetParameter(kFxSlot4, slot4);
        Stereo s = Sine(220.f, 8820);
        Process(chain, s);
        return s.left;
    };
    const float none = 0.f, filter = 0.5f, drive = 0.75f, reverb = 1.f;
    const auto driveFirst = render(none, filter, drive, reverb);
    const auto reverbFirst = render(none, filter, reverb, drive);
    EXPECT_NE(driveFirst, reverbFirst);
    // Drive named again after the reverb changes nothing: it already ran.
    EXPECT_EQ(render(drive, filter, reverb, drive), render(drive, filter, reverb, none));
    EffectsChain chain;
    chain.SetParameter(kFxSlot2, reverb);
    EXPECT_EQ(chain.SlotEffect(1), FxEffect::Reverb);
    EXPECT_FALSE(chain.SetParameter(kFxParamCount, 0.f));
    // The board switched off leaves the output alone.
    EffectsChain off;
    off.SetParameter(kFxDistOn, 1.f);
    off.SetParameter(kFxBoardOn, 0.f);
    Stereo s = Sine(220.f, 640);
    const Stereo dry = s;
    Process(off, s);
    EXPECT_EQ(s.left, dry.left);
    EXPECT_FALSE(chain.SetParameter(kFxSlot1, NAN));
}
}  // namespace

namespace
{
using namespace Solvane::Engine;

// The level of a steady tone in 20 ms windows after the first 100 ms: the
// spread between the loudest and the quietest window, in dB.
float LevelSwingDb(const std::vector<float>& v)
{
    float lo = 1e9f, hi = 0.f;
    for (std::size_t at = 4410; at + 882 <= v.size(); at += 882)
    {
        double sum = 0;
        for (std::size_t i = at; i < at + 882; ++i)
            sum += double(v[i]) * v[i];
        const float rms = float(std::sqrt(sum / 882.0));
        lo = std::min(lo, rms);
        hi = std::max(hi, rms);
    }
    return 20.f * std::log10(hi / std::max(lo, 1e-9f));
}

TEST(EffectsChainCables, AnLfoPluggedIntoTheCutoffMakesALowPassedToneSwing)
{
    const auto render = [](float cable) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxFilterOn, 1.f);
        chain.SetParameter(kFxFilterCutoff, FxFrequencyNormalized(2000.f));
        chain.SetParameter(kFxModRate, std::log(40.f) / std::log(100.f));  // 4 Hz
        chain.SetParameter(kFxModDepth, 1.f);
        chain.SetParameter(kFxCableCutoff, cable);
        Stereo s = Sine(2000.f, 44100);
        Process(chain, s);
        return s.left;
    };
    EXPECT_LT(LevelSwingDb(render(0.f)), 0.5f) << "unplugged: a steady level";
    EXPECT_GT(LevelSwingDb(render(0.5f)), 10.f) << "the LFO sweeps the cutoff across the tone";
}

TEST(EffectsChainCables, TheFollowerPluggedIntoTheDriveChangesTheSoundAndOffChangesNothing)
{
    const auto render = [](float cable) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxDistOn, 1.f);
        chain.SetParameter(kFxDistDrive, 0.2f);
        chain.SetParameter(kFxModDepth, 1.f);
        chain.SetParameter(kFxCableDrive, cable);
        Stereo s = Sine(220.f, 8820);
        Process(chain, s);
        return s.left;
    };
    const auto plain = render(0.f);
    const auto followed = render(1.f);
    double difference = 0, energy = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        difference += double(plain[i] - followed[i]) * (plain[i] - followed[i]);
        energy += double(plain[i]) * plain[i];
    }
    EXPECT_GT(difference, 0.01 * energy) << "a loud input drives harder";

    EffectsChain unrouted;
    unrouted.SetSampleRate(44100.f);
    unrouted.SetParameter(kFxDistOn, 1.f);
    unrouted.SetParameter(kFxDistDrive, 0.2f);
    Stereo s = Sine(220.f, 8820);
    Process(unrouted, s);
    EXPECT_EQ(s.left, plain);
}

}  // namespace

namespace
{
using namespace Solvane::Engine;

TEST(EffectsChainTone, ABoostedBellRaisesItsFrequencyByTheDrawnGain)
{
    const auto level = [](float hz, float gain, bool on) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxToneOn, on ? 1.f : 0.f);
        chain.SetParameter(kFxTone3Gain, gain);  // the middle bell at 2018 Hz
        Stereo s = Sine(hz, 22050, 0.05f);
        Process(chain, s);
        return 20.f * std::log10(Rms(s.left, 11025) / (0.05f / std::sqrt(2.f)));
    };
    EXPECT_NEAR(level(2018.f, 1.f, true), 20.f, 0.5f) << "+20 dB at the bell";
    EXPECT_NEAR(level(2018.f, 0.f, true), -20.f, 0.5f);
    EXPECT_NEAR(level(100.f, 1.f, true), 0.f, 0.5f) << "far below it";
    EXPECT_NEAR(level(2018.f, 1.f, false), 0.f, 0.05f) << "off";
    EXPECT_EQ(Tone::Frequency(0.5f), 2018.f);
}

}  // namespace

namespace
{
using namespace Solvane::Engine;

// The reverb's lines are sized for the rate: at any rate and room size, and
// after a change of rate, the first echo comes after the shortest comb and
// the tail is what a chain set up at that rate alone gives.
struct ReverbRateCase
{
    float rate;
    float size;
    float earlierRate;  // the rate the chain played at first
};

class EffectsReverbRate : public ::testing::TestWithParam<ReverbRateCase>
{
};

TEST_P(EffectsReverbRate, TheFirstEchoComesAfterTheShortestCombAndNothingOfTheEarlierRateIsLeft)
{
    const ReverbRateCase c = GetParam();
    const auto setUp = [&c](EffectsChain& chain) {
        chain.SetParameter(kFxReverbOn, 1.f);
        chain.SetParameter(kFxReverbMix, 1.f);
        chain.SetParameter(kFxReverbSize, c.size);
        chain.SetParameter(kFxSlot1, 1.f);
        for (uint32_t slot = kFxSlot2; slot <= kFxSlot4; ++slot)
            chain.SetParameter(slot, 0.f);
    };
    const int echo = std::min(8192, int(1116.f * c.rate / 44100.f * (0.5f + 0.5f * c.size)));
    const auto impulse = [echo] {
        Stereo s{std::vector<float>(std::size_t(4 * echo)), std::vector<float>(std::size_t(4 * echo))};
        s.left[0] = s.right[0] = 1.f;
        return s;
    };
    EffectsChain played;
    setUp(played);
    played.SetSampleRate(c.earlierRate);
    Stereo before = Sine(220.f, 8820);
    Process(played, before);
    played.SetSampleRate(c.rate);
    Stereo afterChange = impulse();
    Process(played, afterChange);

    EffectsChain fresh;
    setUp(fresh);
    fresh.SetSampleRate(c.rate);
    Stereo alone = impulse();
    Process(fresh, alone);

    EXPECT_EQ(afterChange.left, alone.left);
    EXPECT_EQ(afterChange.right, alone.right);
    int first = 1;
    while (first < int(alone.left.size()) && alone.left[std::size_t(first)] == 0.f)
        ++first;
    EXPECT_EQ(first, echo);
    float peak = 0.f;
    for (float v : alone.left)
    {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Rates, EffectsReverbRate,
                         ::testing::Values(ReverbRateCase{44100.f, 0.f, 44100.f}, ReverbRateCase{48000.f, 1.f, 44100.f},
                                           ReverbRateCase{22050.f, 1.f, 192000.f},
                                           ReverbRateCase{192000.f, 1.f, 22050.f},
                                           ReverbRateCase{400000.f, 0.5f, 48000.f}));

struct GateCase
{
    const char* name;
    bool lfo;
    bool follower;
    float amplitude;
    float minOpen;  // share of the drive's chunks that ran
    float maxOpen;
};

class EffectsChainGate : public ::testing::TestWithParam<GateCase>
{
};

// The LFO opens in its upper half; the follower reads a peak of 0.25 as full
// and opens above half of it; either opens a gate that has both.
TEST_P(EffectsChainGate, TheDriveRunsOnlyWhileItsGateIsOpen)
{
    const GateCase& c = GetParam();
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxDistOn, 1.f);
    chain.SetParameter(kFxDistDrive, 1.f);
    chain.SetParameter(kFxModRate, std::log(20.f) / std::log(100.f));  // 2 Hz
    chain.SetParameter(kFxGateDriveLfo, c.lfo ? 1.f : 0.f);
    chain.SetParameter(kFxGateDriveFollower, c.follower ? 1.f : 0.f);
    Stereo s = Sine(220.f, 44100, c.amplitude);
    const Stereo dry = s;
    Process(chain, s);
    const std::size_t chunk = std::size_t(EffectsChain::kModChunk);
    std::size_t open = 0, chunks = 0;
    // The follower's first chunks rise from silence.
    for (std::size_t at = 4410; at + chunk <= s.left.size(); at += chunk, ++chunks)
        open += !std::equal(s.left.begin() + long(at), s.left.begin() + long(at + chunk), dry.left.begin() + long(at));
    const float share = float(open) / float(chunks);
    EXPECT_GE(share, c.minOpen);
    EXPECT_LE(share, c.maxOpen);
}

INSTANTIATE_TEST_SUITE_P(Gates, EffectsChainGate,
                         ::testing::Values(GateCase{"Lfo", true, false, 0.5f, 0.4f, 0.6f},
                                           GateCase{"FollowerQuiet", false, true, 0.05f, 0.f, 0.f},
                                           GateCase{"FollowerLoud", false, true, 0.5f, 1.f, 1.f},
                                           GateCase{"BothQuiet", true, true, 0.05f, 0.4f, 0.6f},
                                           GateCase{"None", false, false, 0.05f, 1.f, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EffectsChainGateReverb, AShutGateStopsTheReverbsSend)
{
    const auto tail = [](float gate) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxReverbOn, 1.f);
        chain.SetParameter(kFxGateReverbFollower, gate);
        // Too quiet for the follower: its gate stays shut.
        Stereo s = Sine(220.f, 22050, 0.05f);
        Process(chain, s);
        const Stereo dry = Sine(220.f, 22050, 0.05f);
        double wet = 0;
        for (std::size_t i = 0; i < s.left.size(); ++i)
            wet += std::fabs(double(s.left[i] - dry.left[i]));
        return wet;
    };
    EXPECT_GT(tail(0.f), 1.0);
    EXPECT_EQ(tail(1.f), 0.0);
}

}  // namespace

namespace
{
using namespace Solvane::Engine;

struct MaskCase
{
    const char* name;
    uint32_t on;
    uint32_t gain;
    uint32_t mask;
    float hz;  // the band's frequency at rest
};

class EffectsChainBandMask : public ::testing::TestWithParam<MaskCase>
{
};

// The middle band boosted: it runs with its bit set and is left out without it.
TEST_P(EffectsChainBandMask, ABandWhoseBitIsClearDoesNotRun)
{
    const MaskCase& c = GetParam();
    const auto render = [&](uint32_t bits) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(c.on, 1.f);
        chain.SetParameter(c.gain, 1.f);
        chain.SetParameter(c.mask, float(bits) / float(kFxBandMasks - 1));
        Stereo s = Sine(c.hz, 4410);
        Process(chain, s);
        return s.left;
    };
    const Stereo dry = Sine(c.hz, 4410);
    EXPECT_GT(Rms(render(31), 2000), 1.5f * Rms(dry.left, 2000));
    EXPECT_EQ(render(31 & ~4u), dry.left);
    EXPECT_GT(Rms(render(4), 2000), 1.5f * Rms(dry.left, 2000)) << "the other bands are flat";
}

INSTANTIATE_TEST_SUITE_P(Eqs, EffectsChainBandMask,
                         ::testing::Values(MaskCase{"Eq", kFxEqOn, kFxEq3Gain, kFxEqBands, 1000.f},
                                           MaskCase{"Tone", kFxToneOn, kFxTone3Gain, kFxToneBands, 2018.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{
using namespace Solvane::Engine;

// The two stomp boxes run after the slots in their own order: crushing a
// wobbled tone is not wobbling a crushed one; the same box twice runs once.
TEST(EffectsChainStomps, TheirOrderChangesTheSoundAndABoxChosenTwiceRunsOnce)
{
    const auto render = [](FxStomp first, FxStomp second) {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxStomp1, float(first) / float(kFxStompKinds - 1));
        chain.SetParameter(kFxStomp2, float(second) / float(kFxStompKinds - 1));
        Stereo s = Sine(220.f, 8820);
        Process(chain, s);
        return s.left;
    };
    const auto crushThenWobble = render(FxStomp::Crush, FxStomp::Wobble);
    const auto wobbleThenCrush = render(FxStomp::Wobble, FxStomp::Crush);
    EXPECT_NE(crushThenWobble, wobbleThenCrush);
    EXPECT_EQ(render(FxStomp::Crush, FxStomp::Crush), render(FxStomp::Crush, FxStomp::None));
    EXPECT_EQ(render(FxStomp::None, FxStomp::None), Sine(220.f, 8820).left);
    const auto crushed = render(FxStomp::Crush, FxStomp::None);
    for (float v : crushed)
        ASSERT_EQ(v * 8.f, std::round(v * 8.f)) << "sixteen levels";
}


// The stomps' input cables: each case names what feeds the two stomps (the
// first holds the crusher, the second the wobble) and what the output must be,
// in terms of each box alone, the two one after the other, and the dry tone.
struct StompRoutingCase
{
    FxStompInput first, second;
    float crushed, wobbled, series, dry;
};

class EffectsChainStompRouting : public testing::TestWithParam<StompRoutingCase>
{
};

std::vector<float> RenderStomps(FxStomp first, FxStomp second, FxStompInput in1, FxStompInput in2)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxStomp1, float(first) / float(kFxStompKinds - 1));
    chain.SetParameter(kFxStomp2, float(second) / float(kFxStompKinds - 1));
    chain.SetParameter(kFxStomp1In, float(in1) / float(kFxStompInputs - 1));
    chain.SetParameter(kFxStomp2In, float(in2) / float(kFxStompInputs - 1));
    Stereo s = Sine(220.f, 8820);
    Process(chain, s);
    return s.left;
}

TEST_P(EffectsChainStompRouting, TheCablesSayWhatFeedsEachStomp)
{
    const StompRoutingCase c = GetParam();
    const auto crushed = RenderStomps(FxStomp::Crush, FxStomp::None, FxStompInput::Effects, FxStompInput::Stomp1);
    const auto wobbled = RenderStomps(FxStomp::None, FxStomp::Wobble, FxStompInput::Effects, FxStompInput::Stomp1);
    const auto series = RenderStomps(FxStomp::Crush, FxStomp::Wobble, FxStompInput::Effects, FxStompInput::Stomp1);
    const auto dry = Sine(220.f, 8820).left;
    const auto out = RenderStomps(FxStomp::Crush, FxStomp::Wobble, c.first, c.second);
    ASSERT_NE(crushed, wobbled);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float expected = c.crushed * crushed[i] + c.wobbled * wobbled[i] + c.series * series[i] + c.dry * dry[i];
        ASSERT_NEAR(out[i], expected, 1e-6f) << "sample " << i;
    }
}

// A box both stomps hold runs once: in the first when it is fed, else in the second.
TEST(EffectsChainStompRoutingTwice, ABoxBothStompsHoldRunsOnceInTheFirstThatIsFed)
{
    const auto crushed = RenderStomps(FxStomp::Crush, FxStomp::None, FxStompInput::Effects, FxStompInput::Stomp1);
    EXPECT_EQ(RenderStomps(FxStomp::Crush, FxStomp::Crush, FxStompInput::Effects, FxStompInput::Stomp1), crushed);
    EXPECT_EQ(RenderStomps(FxStomp::Crush, FxStomp::Crush, FxStompInput::Off, FxStompInput::Stomp1), crushed);
    // Side by side with itself, a box is that box: none of the dry tone comes through.
    EXPECT_EQ(RenderStomps(FxStomp::Crush, FxStomp::Crush, FxStompInput::Effects, FxStompInput::Effects), crushed);
    const auto wobbled = RenderStomps(FxStomp::Wobble, FxStomp::None, FxStompInput::Effects, FxStompInput::Off);
    EXPECT_EQ(RenderStomps(FxStomp::Wobble, FxStomp::Wobble, FxStompInput::Effects, FxStompInput::Effects), wobbled);
}

INSTANTIATE_TEST_SUITE_P(Cables, EffectsChainStompRouting,
                         testing::Values(StompRoutingCase{FxStompInput::Off, FxStompInput::Off, 0, 0, 0, 1},
                                         StompRoutingCase{FxStompInput::Off, FxStompInput::Stomp1, 0, 1, 0, 0},
                                         StompRoutingCase{FxStompInput::Off, FxStompInput::Effects, 0, 1, 0, 0},
                                         StompRoutingCase{FxStompInput::Effects, FxStompInput::Off, 1, 0, 0, 0},
                                         StompRoutingCase{FxStompInput::Effects, FxStompInput::Stomp1, 0, 0, 1, 0},
                                         StompRoutingCase{FxStompInput::Effects, FxStompInput::Effects, 0.5f, 0.5f, 0, 0},
                                         // A cable from the first stomp's output into its own input feeds it nothing.
                                         StompRoutingCase{FxStompInput::Stomp1, FxStompInput::Stomp1, 0, 1, 0, 0}));

// The comb's response, measured on its impulse response: peaks (fed back) or
// peaks and notches (fed forward) at the multiples of its frequency, with the
// depth its feedback gives.
struct CombCase
{
    bool feedForward;
    float feedback;  // normalized
};

class EffectsChainComb : public testing::TestWithParam<CombCase>
{
};

TEST_P(EffectsChainComb, PeaksSitAtTheMultiplesOfItsFrequency)
{
    const CombCase c = GetParam();
    constexpr float kRate = 44100.f;
    constexpr double kHz = 441.0;  // a delay of 100 samples
    EffectsChain chain;
    chain.SetSampleRate(kRate);
    for (uint32_t slot = kFxSlot1; slot <= kFxSlot4; ++slot)
        chain.SetParameter(slot, 0.f);
    chain.SetParameter(kFxCombOn, 1.f);
    chain.SetParameter(kFxCombFreq, float(std::log(kHz / 20.0) / std::log(100.0)));
    chain.SetParameter(kFxCombFeedback, c.feedback);
    chain.SetParameter(kFxCombMix, 1.f);
    chain.SetParameter(kFxCombFeedFwd, c.feedForward ? 1.f : 0.f);
    Stereo s{std::vector<float>(17640), std::vector<float>(17640)};
    s.left[0] = s.right[0] = 1.f;
    Process(chain, s);
    const double g = FxCombGain(c.feedback);
    const auto measured = [&](double hz) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < s.left.size(); ++i)
        {
            re += s.left[i] * std::cos(2.0 * M_PI * hz * double(i) / kRate);
            im -= s.left[i] * std::sin(2.0 * M_PI * hz * double(i) / kRate);
        }
        return 20.0 * std::log10(std::hypot(re, im));
    };
    // At k F the delayed copy is in phase (cos = 1), half way between it is opposed (cos = -1).
    const auto drawn = [&](double cosine) {
        return c.feedForward ? 10.0 * std::log10(1 + g * g + 2 * g * cosine)
                             : 10.0 * std::log10(1.0 / (1 + g * g - 2 * g * cosine));
    };
    for (int k = 1; k <= 4; ++k)
    {
        EXPECT_NEAR(measured(k * kHz), drawn(1.0), 0.3) << "peak " << k;
        EXPECT_NEAR(measured((k + 0.5) * kHz), drawn(-1.0), 0.3) << "between " << k << " and " << k + 1;
    }
    EXPECT_EQ(s.left, s.right);
}

INSTANTIATE_TEST_SUITE_P(Modes, EffectsChainComb,
                         testing::Values(CombCase{false, 0.5f}, CombCase{false, 0.9f}, CombCase{true, 0.5f},
                                         CombCase{true, 1.f}));

// Moving the comb's frequency while a tone plays glides: no sample steps
// much further after the move than the tone stepped before it (a jump of
// the delay would leap by ten times and more).
struct CombMove
{
    float from, to;
};

class EffectsChainCombGlide : public testing::TestWithParam<CombMove>
{
};

TEST_P(EffectsChainCombGlide, AMovedFrequencyGlidesWithoutAClick)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxCombOn, 1.f);
    chain.SetParameter(kFxCombFreq, GetParam().from);
    chain.SetParameter(kFxCombFeedback, 0.9f);
    chain.SetParameter(kFxCombMix, 1.f);
    Stereo s = Sine(110.f, 8832, 0.25f);
    std::size_t at = 0;
    for (; at < 4416; at += 64)
        chain.Process(s.left.data() + at, s.right.data() + at, 64);
    chain.SetParameter(kFxCombFreq, GetParam().to);
    for (; at < s.left.size(); at += 64)
        chain.Process(s.left.data() + at, s.right.data() + at, 64);
    float before = 0.f, after = 0.f;
    for (std::size_t i = 1; i < s.left.size(); ++i)
        (i < 4416 ? before : after) = std::max(i < 4416 ? before : after, std::fabs(s.left[i] - s.left[i - 1]));
    EXPECT_GT(before, 0.f);
    EXPECT_LT(after, 4.f * before);
}

INSTANTIATE_TEST_SUITE_P(Moves, EffectsChainCombGlide, testing::Values(CombMove{0.2f, 0.6f}, CombMove{0.8f, 0.6f}));

// The comb's impulse response with a delay of 100 samples at 44.1 kHz.
std::vector<float> CombImpulse(EffectsChain& chain)
{
    chain.SetParameter(kFxCombOn, 1.f);
    chain.SetParameter(kFxCombFreq, float(std::log(441.0 / 20.0) / std::log(100.0)));
    chain.SetParameter(kFxCombFeedback, 0.9f);
    chain.SetParameter(kFxCombMix, 1.f);
    Stereo s{std::vector<float>(4410), std::vector<float>(4410)};
    s.left[0] = s.right[0] = 1.f;
    Process(chain, s);
    return s.left;
}

// A rate that is not a number, not above 0 or past the largest the lines
// are made for is refused: the chain keeps the rate it had.
class EffectsChainRefusedRate : public testing::TestWithParam<float>
{
};

TEST_P(EffectsChainRefusedRate, LeavesTheChainAtItsRate)
{
    EffectsChain expected;
    expected.SetSampleRate(44100.f);
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetSampleRate(GetParam());
    const auto response = CombImpulse(chain);
    EXPECT_EQ(response, CombImpulse(expected));
    EXPECT_NEAR(response[100], FxCombGain(0.9f), 1e-3f) << "the first echo after 100 samples";
}

INSTANTIATE_TEST_SUITE_P(Rates, EffectsChainRefusedRate,
                         testing::Values(0.f, -44100.f, NAN, INFINITY, 768001.f, 1e12f, 1e30f));

// Switching the comb, or the whole board, off and on starts the comb from
// silence: nothing of the tone it held when it went off comes back.
class EffectsChainCombRestart : public testing::TestWithParam<uint32_t>
{
};

TEST_P(EffectsChainCombRestart, NothingOfTheOldSoundComesBack)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    CombImpulse(chain);
    Stereo tone = Sine(110.f, 2205);
    Process(chain, tone);
    chain.SetParameter(GetParam(), 0.f);
    Stereo gap{std::vector<float>(64), std::vector<float>(64)};
    Process(chain, gap);
    chain.SetParameter(GetParam(), 1.f);
    Stereo silence{std::vector<float>(4410), std::vector<float>(4410)};
    Process(chain, silence);
    EXPECT_EQ(Rms(silence.left, 0), 0.f);
    EXPECT_EQ(Rms(silence.right, 0), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Switches, EffectsChainCombRestart, testing::Values(uint32_t(kFxCombOn), uint32_t(kFxBoardOn)));

}  // namespace

namespace
{
using namespace Solvane::Engine;
namespace Filters = Quarvin::JuceQuarvinLib::Effects::Filters;

// The filter's type, family and slope, set one after another as a host or
// the screen's selectors would: the engine's level at a few frequencies is
// what the multimode screen draws for the same moves.
struct FilterMove
{
    uint32_t id;  // kFxFilterMode, kFxFilterType or kFxFilterSlope
    int item;
};

struct FilterShapeCase
{
    const char* name;
    std::vector<FilterMove> moves;
};

class EffectsFilterShape : public testing::TestWithParam<FilterShapeCase>
{
};

float Normalized(uint32_t id, int item)
{
    const uint32_t items = kEffectsParamRanges[id].mItems;
    return float(item) / float(items - 1);
}

// The screen's reaction to the same parameter moves: it hears of a
// parameter only when its value changes.
Filters::MultiModeState ScreenState(const std::vector<FilterMove>& moves)
{
    Filters::MultiModeState state;
    int type = 1, family = 0, slope = 0;  // the parameters' defaults
    for (const FilterMove& m : moves)
    {
        if (m.id == kFxFilterMode && m.item != std::exchange(type, m.item) && m.item != state.type)
            Filters::ApplyType(state, m.item);
        if (m.id == kFxFilterType && m.item != std::exchange(family, m.item)) state.family = m.item;
        if (m.id == kFxFilterSlope && m.item != std::exchange(slope, m.item)) state.slope = m.item;
    }
    return state;
}

TEST_P(EffectsFilterShape, TheLevelAtEachFrequencyIsWhatTheScreenDraws)
{
    const FilterShapeCase& c = GetParam();
    constexpr float kCutoff = 1000.f, kResonance = 0.6f;
    const std::vector<float> freqs{125.f, 400.f, 1000.f, 2500.f, 6000.f};
    std::vector<float> drawn;
    const Filters::MultiModeState state = ScreenState(c.moves);
    Filters::MultiModeResponse(state, kCutoff, Filters::QFromPosition(kResonance), freqs, drawn);
    for (std::size_t f = 0; f < freqs.size(); ++f)
    {
        EffectsChain chain;
        chain.SetSampleRate(44100.f);
        chain.SetParameter(kFxFilterOn, 1.f);
        chain.SetParameter(kFxFilterCutoff, FxFrequencyNormalized(kCutoff));
        chain.SetParameter(kFxFilterResonance, kResonance);
        for (const FilterMove& m : c.moves)
            chain.SetParameter(m.id, Normalized(m.id, m.item));
        EXPECT_EQ(chain.FilterShape().mode, state.type);
        EXPECT_EQ(chain.FilterShape().slope, state.slope);
        Stereo s = Sine(freqs[f], 22050, 0.1f);
        Process(chain, s);
        const float heard = 20.f * std::log10(std::max(Rms(s.left, 11025), 1e-9f) / (0.1f / std::sqrt(2.f)));
        // Deep stop bands only need to be deep; the bilinear warp bends the steepest slopes a little.
        if (drawn[f] < -45.f)
            EXPECT_LT(heard, -38.f) << c.name << " at " << freqs[f] << " Hz";
        else
            EXPECT_NEAR(heard, drawn[f], 1.5f) << c.name << " at " << freqs[f] << " Hz";
    }
}

std::vector<FilterShapeCase> FilterShapeCases()
{
    static constexpr const char* kNames[kFxFilterModes] = {"LP6",  "LP12", "LP24", "LP36", "HP6",  "HP12",
                                                          "HP24", "HP36", "BP12", "BP24", "BP36", "Notch12",
                                                          "Notch24", "Notch36"};
    std::vector<FilterShapeCase> cases;
    for (int mode = 0; mode < int(kFxFilterModes); ++mode)
        cases.push_back({kNames[mode], {{kFxFilterMode, mode}}});
    cases.push_back({"FamilyBandPassSlope24", {{kFxFilterType, 2}, {kFxFilterSlope, 1}}});
    cases.push_back({"FirstOrderIgnoresFamilyAndSlope", {{kFxFilterMode, 4}, {kFxFilterType, 0}, {kFxFilterSlope, 2}}});
    cases.push_back({"FamilyAfterTypeKeepsItsSlope", {{kFxFilterMode, 6}, {kFxFilterType, 3}}});
    cases.push_back({"SlopeAfterTypeKeepsItsFamily", {{kFxFilterMode, 9}, {kFxFilterSlope, 1}, {kFxFilterSlope, 0}}});
    cases.push_back({"AnUnchangedSlopeIsNoMove", {{kFxFilterMode, 9}, {kFxFilterSlope, 0}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, EffectsFilterShape, testing::ValuesIn(FilterShapeCases()),
                         [](const testing::TestParamInfo<FilterShapeCase>& info) { return std::string(info.param.name); });

TEST(EffectsFilterShapeValues, UnchangedOrOutsideValuesLeaveTheShapeAlone)
{
    EffectsChain chain;
    chain.SetParameter(kFxFilterMode, Normalized(kFxFilterMode, 6));  // HP 24
    chain.SetParameter(kFxFilterType, 0.f);  // unchanged: the family stays high pass
    EXPECT_EQ(chain.FilterShape().family, 1);
    chain.SetParameter(kFxFilterSlope, 0.f);  // unchanged too
    EXPECT_EQ(chain.FilterShape().slope, 1);
    EXPECT_FALSE(chain.SetParameter(kFxFilterMode, NAN));
    EXPECT_FALSE(chain.SetParameter(kFxFilterSlope, INFINITY));
    chain.SetParameter(kFxFilterMode, 7.f);  // held at the last type
    EXPECT_EQ(chain.FilterShape().mode, 13);
    EXPECT_EQ(chain.FilterShape().slope, 2);
}

// Switching the reverb off and on, or taking it out of the slots and back,
// starts it from silence: its old tail does not come back.
struct ReverbSwitch
{
    uint32_t id;
    float off;
    float on;
};

class EffectsChainReverbRestart : public testing::TestWithParam<ReverbSwitch>
{
};

TEST_P(EffectsChainReverbRestart, NothingOfTheOldTailComesBack)
{
    const ReverbSwitch c = GetParam();
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxReverbOn, 1.f);
    chain.SetParameter(kFxReverbMix, 1.f);
    chain.SetParameter(kFxReverbSize, 1.f);
    Stereo tone = Sine(220.f, 4410);
    Process(chain, tone);
    chain.SetParameter(c.id, c.off);
    Stereo gap{std::vector<float>(64), std::vector<float>(64)};
    Process(chain, gap);
    chain.SetParameter(c.id, c.on);
    Stereo silence{std::vector<float>(8820), std::vector<float>(8820)};
    Process(chain, silence);
    EXPECT_EQ(Rms(silence.left, 0), 0.f);
    EXPECT_EQ(Rms(silence.right, 0), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Switches, EffectsChainReverbRestart,
                         testing::Values(ReverbSwitch{kFxReverbOn, 0.f, 1.f}, ReverbSwitch{kFxSlot4, 0.f, 1.f}));

// Each effect says what switches it: its own switch without a gate, the gate
// with one, open or shut; a gate switches the effect whatever its own switch.
struct SwitchCase
{
    const char* name;
    uint32_t onId;
    uint32_t followerGateId;
    bool on;
    bool gated;
    float amplitude;  // 0.5 opens a follower's gate, 0.05 leaves it shut
    FxSwitchState state;
    bool runs;
};

class EffectsChainSwitchState : public testing::TestWithParam<SwitchCase>
{
};

TEST_P(EffectsChainSwitchState, TheReportedStateIsWhatSwitchesTheEffect)
{
    const SwitchCase& c = GetParam();
    const bool drive = c.onId == kFxDistOn;
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxDistDrive, 1.f);
    chain.SetParameter(kFxReverbMix, 1.f);
    chain.SetParameter(c.onId, c.on ? 1.f : 0.f);
    chain.SetParameter(c.followerGateId, c.gated ? 1.f : 0.f);
    Stereo s = Sine(220.f, 8820, c.amplitude);
    const Stereo dry = Sine(220.f, 8820, c.amplitude);
    Process(chain, s);
    EXPECT_EQ(drive ? chain.DriveSwitchState() : chain.ReverbSwitchState(), c.state);
    // The last tenth of a second: the follower has settled.
    const std::size_t from = 4410;
    bool changed = false;
    for (std::size_t i = from; i < s.left.size(); ++i)
        changed = changed || s.left[i] != dry.left[i];
    EXPECT_EQ(changed, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    States, EffectsChainSwitchState,
    testing::Values(SwitchCase{"DriveOff", kFxDistOn, kFxGateDriveFollower, false, false, 0.5f, FxSwitchState::Off, false},
                    SwitchCase{"DriveOn", kFxDistOn, kFxGateDriveFollower, true, false, 0.5f, FxSwitchState::On, true},
                    SwitchCase{"DriveGateShut", kFxDistOn, kFxGateDriveFollower, true, true, 0.05f,
                               FxSwitchState::GateShut, false},
                    SwitchCase{"DriveGateOpen", kFxDistOn, kFxGateDriveFollower, false, true, 0.5f,
                               FxSwitchState::GateOpen, true},
                    SwitchCase{"ReverbOff", kFxReverbOn, kFxGateReverbFollower, false, false, 0.5f, FxSwitchState::Off,
                               false},
                    SwitchCase{"ReverbOn", kFxReverbOn, kFxGateReverbFollower, true, false, 0.5f, FxSwitchState::On,
                               true},
                    SwitchCase{"ReverbGateShut", kFxReverbOn, kFxGateReverbFollower, true, true, 0.05f,
                               FxSwitchState::GateShut, false},
                    SwitchCase{"ReverbGateOpen", kFxReverbOn, kFxGateReverbFollower, false, true, 0.5f,
                               FxSwitchState::GateOpen, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The band limits play what the response view's low and high pass draw: the
// engine's level at each frequency against the view's own curve.
struct LimitCase
{
    const char* name;
    float lowCut, lowCutRes, highCut, highCutRes;  // normalized
};

class EffectsLimits : public testing::TestWithParam<LimitCase>
{
};

TEST_P(EffectsLimits, TheLevelAtEachFrequencyIsWhatTheViewDraws)
{
    const LimitCase& c = GetParam();
    EffectsChain chain;
    chain.SetSampleRate(48000.f);
    chain.SetParameter(kFxLowCutFreq, c.lowCut);
    chain.SetParameter(kFxLowCutRes, c.lowCutRes);
    chain.SetParameter(kFxHighCutFreq, c.highCut);
    chain.SetParameter(kFxHighCutRes, c.highCutRes);
    const std::vector<float> hz{40.f, 120.f, 400.f, 1000.f, 2500.f, 6000.f};
    std::vector<float> phi;
    for (float f : hz)
        phi.push_back(EffectsChain::PhiOf(f, 48000.f));
    std::vector<float> eq(hz.size()), filter(hz.size()), limits(hz.size()), drawn;
    chain.Responses(phi.data(), int(hz.size()), eq.data(), filter.data(), limits.data());
    namespace View = Quarvin::JuceQuarvinLib::Effects;
    View::FilterBands bands;
    bands.highPassFreq = FxFrequency(c.lowCut);
    bands.highPassRes = View::ResonanceFromNormalized(c.lowCutRes);
    bands.highPassOn = c.lowCut > 0.f;
    bands.lowPassFreq = FxFrequency(c.highCut);
    bands.lowPassRes = View::ResonanceFromNormalized(c.highCutRes);
    bands.lowPassOn = c.highCut < 1.f;
    View::ComputeFilterResponse(bands, hz, drawn);
    for (std::size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR(limits[i], std::max(drawn[i], -60.f), 1.0f) << hz[i] << " Hz";
    // Neither limit touches the flat EQ or the filter, which is off.
    EXPECT_NEAR(eq[0], 0.f, 1e-3f);
    EXPECT_EQ(filter[0], EffectsChain::kFxCurveOff);
}

INSTANTIATE_TEST_SUITE_P(Limits, EffectsLimits,
                         testing::Values(LimitCase{"Off", 0.f, 0.f, 1.f, 0.f},
                                         LimitCase{"LowCut", FxFrequencyNormalized(300.f), 0.f, 1.f, 0.f},
                                         LimitCase{"ResonantLowCut", FxFrequencyNormalized(300.f), 0.8f, 1.f, 0.f},
                                         LimitCase{"HighCut", 0.f, 0.f, FxFrequencyNormalized(1500.f), 0.3f},
                                         LimitCase{"Both", FxFrequencyNormalized(200.f), 0.5f,
                                                   FxFrequencyNormalized(3000.f), 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EffectsLimitsSound, ALowCutTakesTheLowsOut)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxLowCutFreq, FxFrequencyNormalized(1000.f));
    Stereo low = Sine(100.f, 8820);
    Process(chain, low);
    EXPECT_LT(Rms(low.left, 4410), 0.5f * 0.7071f * 0.02f) << "100 Hz, a decade below, about -40 dB";
}

// A curve is reported only while the sound goes through it: the board on,
// the effect's switch on and the effect in a slot.
struct RunsCase
{
    const char* name;
    float board, slot1, slot2;  // normalized; slot items: none, EQ, filter, distortion, reverb
    bool eqRuns, filterRuns;
};

class EffectsCurvesRun : public testing::TestWithParam<RunsCase>
{
};

TEST_P(EffectsCurvesRun, ACurveIsOffWhereTheEngineDoesNotRunItsEffect)
{
    const RunsCase& c = GetParam();
    EffectsChain chain;
    chain.SetSampleRate(48000.f);
    chain.SetParameter(kFxFilterOn, 1.f);
    chain.SetParameter(kFxEqOn, 1.f);
    chain.SetParameter(kFxBoardOn, c.board);
    chain.SetParameter(kFxSlot1, c.slot1);
    chain.SetParameter(kFxSlot2, c.slot2);
    chain.SetParameter(kFxSlot3, 0.75f);  // distortion
    chain.SetParameter(kFxSlot4, 1.f);    // reverb
    const float phi = EffectsChain::PhiOf(1000.f, 48000.f);
    float eq = 0.f, filter = 0.f, limits = 0.f;
    chain.Responses(&phi, 1, &eq, &filter, &limits);
    EXPECT_EQ(eq == EffectsChain::kFxCurveOff, !c.eqRuns);
    EXPECT_EQ(filter == EffectsChain::kFxCurveOff, !c.filterRuns);
}

INSTANTIATE_TEST_SUITE_P(Runs, EffectsCurvesRun,
                         testing::Values(RunsCase{"BothInSlots", 1.f, 0.25f, 0.5f, true, true},
                                         RunsCase{"BoardOff", 0.f, 0.25f, 0.5f, false, false},
                                         RunsCase{"EqInNoSlot", 1.f, 0.f, 0.5f, false, true},
                                         RunsCase{"FilterInNoSlot", 1.f, 0.25f, 0.25f, true, false},
                                         RunsCase{"FilterAlone", 1.f, 0.5f, 0.f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a cable the filter's curve is the one the sound last went through:
// the follower of a silent input pulls the cutoff down by half the depth.
TEST(EffectsCurvesCable, TheFilterCurveFollowsTheCabledCutoff)
{
    const auto filterCurve = [](float knob, bool cabled) {
        EffectsChain chain;
        chain.SetSampleRate(48000.f);
        chain.SetParameter(kFxFilterOn, 1.f);
        chain.SetParameter(kFxFilterCutoff, knob);
        chain.SetParameter(kFxModDepth, 1.f);
        if (cabled) chain.SetParameter(kFxCableCutoff, 1.f);  // the follower
        std::vector<float> left(512, 0.f), right(512, 0.f);
        chain.Process(left.data(), right.data(), 512);
        std::vector<float> phi, eq(3), filter(3), limits(3);
        for (float f : {300.f, 2000.f, 9000.f})
            phi.push_back(EffectsChain::PhiOf(f, 48000.f));
        chain.Responses(phi.data(), 3, eq.data(), filter.data(), limits.data());
        return filter;
    };
    const auto cabled = filterCurve(0.8f, true), lowered = filterCurve(0.3f, false), knob = filterCurve(0.8f, false);
    for (std::size_t i = 0; i < cabled.size(); ++i)
        EXPECT_NEAR(cabled[i], lowered[i], 1e-3f) << i;
    EXPECT_GT(knob[2], cabled[2] + 10.f) << "the knob alone would pass the highs";
}

// The response view's curves: the EQ's and the filter's level per column
// as they run, sent again only once something changed.
TEST(EffectsCurves, TheCurvesFollowTheEffectsAndGoOutOnlyWhenTheyChange)
{
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    auto curves = std::make_unique<EffectsCurves>();
    curves->SetSampleRate(44100.f);
    EXPECT_FALSE(curves->Advance(chain, int(EffectsCurves::kPeriod))) << "no width yet";
    curves->SetWidth(500.f / float(EffectsCurves::kMaxColumns));
    ASSERT_EQ(curves->Columns(), 500u);
    ASSERT_TRUE(curves->Advance(chain, int(EffectsCurves::kPeriod)));
    ASSERT_EQ(curves->Sent(), 500u);
    EXPECT_NEAR(curves->Eq()[0], 0.f, 1e-3f) << "the EQ is on and flat";
    EXPECT_EQ(curves->Filter()[0], EffectsChain::kFxCurveOff) << "the filter is off";
    EXPECT_FALSE(curves->Advance(chain, int(EffectsCurves::kPeriod))) << "nothing changed";

    // The middle bell at 1 kHz, +15 dB; the filter on.
    chain.SetParameter(kFxEq3Gain, 1.f);
    chain.SetParameter(kFxFilterOn, 1.f);
    EXPECT_FALSE(curves->Advance(chain, int(EffectsCurves::kPeriod) / 2)) << "not due yet";
    ASSERT_TRUE(curves->Advance(chain, int(EffectsCurves::kPeriod) / 2));
    uint32_t at1k = 0;
    for (uint32_t i = 0; i < 500; ++i)
        if (std::fabs(EffectsCurves::ColumnHz(i, 500) - 1000.f) < std::fabs(EffectsCurves::ColumnHz(at1k, 500) - 1000.f))
            at1k = i;
    EXPECT_NEAR(curves->Eq()[at1k], 15.f, 0.5f);
    EXPECT_NEAR(curves->Eq()[0], 0.f, 0.5f) << "20 Hz";
    // The default low pass at 2 kHz: flat below, well down at 20 kHz.
    EXPECT_NEAR(curves->Filter()[0], 0.f, 0.5f);
    EXPECT_LT(curves->Filter()[499], -30.f);

    curves->SetRead(false);
    chain.SetParameter(kFxEq3Gain, 0.f);
    EXPECT_FALSE(curves->Advance(chain, int(EffectsCurves::kPeriod))) << "no view reads them";
}

}  // namespace

} // namespace EffectsChainTestsLocal
