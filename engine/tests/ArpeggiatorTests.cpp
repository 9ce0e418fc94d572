// The demo engine's arpeggiator (note orders, step timing from rate and
// tempo, gate, swing, pattern rests, Off and releases) and the shared
// transpose and velocity curve that the keys go through first.

#include "engine/src/Arpeggiator.h"
#include "engine/src/PlayInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace Solvane::Engine;

// The shape in which the arpeggiator takes and returns notes here: a sample offset counted from
// the block's start and three MIDI bytes.
struct Event
{
    int mOffset = 0;
    uint8_t mBytes[3] = {0, 0, 0};
};

// One note event on the run's own clock, with mTime counted in samples from the first block rather
// than from the block it falls in.
struct Timed
{
    long mTime;
    uint8_t mStatus;
    int mKey;
};

constexpr double kRate = 48000.0;
// A sixteenth at 120 BPM.
constexpr long kStep = 6000;

// Turns item number item of a list into the 0..1 value a parameter takes: item 2 of 5 gives 2 / 4
// = 0.5, and the last item gives 1. items must be at least 2, or the division is by zero.
float ItemValue(int item, int items) { return float(item) / float(items - 1); }

// Plays keys (status, key at a time) through the arpeggiator in 64-sample
// blocks and lists what comes out with its time.
class ArpRun
{
public:
    explicit ArpRun(int mode = 1)
    {
        arp.SetSampleRate(kRate);
        arp.SetParameter(kArpMode, ItemValue(mode, 5));
    }

    // What falls at or after length (the last block runs past it) comes with the next call.
    std::vector<Timed> Play(const std::vector<Timed>& keys, long length, float tempo = 120.f)
    {
        // Events held back by the previous call open the list. They are handed over as they are,
        // without comparing them with the new length.
        std::vector<Timed> out;
        std::swap(out, mPending);
        // length is a point on the running clock, not a duration. With length 1000 from the start,
        // 16 blocks run and mNow stops at 1024, where the next call goes on.
        for (; mNow < length; mNow += 64)
        {
            // A key is sent only in the block that covers its time, so one earlier than mNow is
            // never sent. Keys sharing a block go in as listed, so they have to be listed in time
            // order.
            std::vector<Event> in;
            for (const Timed& k : keys)
                if (k.mTime >= mNow && k.mTime < mNow + 64)
                {
                    Event e;
                    e.mOffset = int(k.mTime - mNow);
                    e.mBytes[0] = k.mStatus;
                    e.mBytes[1] = uint8_t(k.mKey);
                    e.mBytes[2] = k.mStatus == 0x90 ? 100 : 0;
                    in.push_back(e);
                }
            Event played[64];
            const uint32_t n = arp.Process(in.data(), uint32_t(in.size()), 64, tempo, played, 64);
            // Sorts by time what the last block produced: with length 1000, an event at 999 is
            // returned now and one at 1000 waits in mPending.
            for (uint32_t i = 0; i < n; ++i)
                (mNow + played[i].mOffset < length ? out : mPending)
                    .push_back({mNow + played[i].mOffset, played[i].mBytes[0], played[i].mBytes[1]});
        }
        return out;
    }

    Arpeggiator arp;

private:
    // Start of the next block; it stays a multiple of 64 and is not reset between calls, so one
    // ArpRun plays a continuous stretch of time.
    long mNow = 0;
    std::vector<Timed> mPending;
};

std::vector<Timed> Chord(std::initializer_list<int> keys, long at = 0)
{
    std::vector<Timed> list;
    for (int key : keys) list.push_back({at, 0x90, key});
    return list;
}

std::vector<Timed> Only(const std::vector<Timed>& events, uint8_t status)
{
    std::vector<Timed> list;
    for (const Timed& e : events)
        if (e.mStatus == status) list.push_back(e);
    return list;
}

std::vector<int> Keys(const std::vector<Timed>& events)
{
    std::vector<int> keys;
    for (const Timed& e : events) keys.push_back(e.mKey);
    return keys;
}

// notes holds the keys expected one per step; its size also sets how long the test plays.
struct OrderCase
{
    int mode;
    int octaves;
    std::vector<int> notes;
};

class ArpOrder : public ::testing::TestWithParam<OrderCase>
{
};

// The chord is given as 64, 60, 67, so the expected orders show that the keys are sorted by pitch
// and not played as they arrived.
TEST_P(ArpOrder, PlaysTheHeldKeysInTheModesOrderOverTheOctaves)
{
    const OrderCase& c = GetParam();
    ArpRun run(c.mode);
    run.arp.SetParameter(kArpOctaves, ItemValue(c.octaves - 1, 4));
    // Ending one sample before the next step gives exactly one note per expected entry: five notes
    // play to 29999, which takes in the step at 24000 and leaves out the one at 30000.
    const auto ons = Only(run.Play(Chord({64, 60, 67}), kStep * long(c.notes.size()) - 1), 0x90);
    EXPECT_EQ(Keys(ons), c.notes);
}

// The cases run past the end of a cycle to show how it wraps. Mode 3 turns round without repeating
// its end notes (60, 64, 67, 64, 60), and each further octave adds the chord 12 semitones up
// before the order turns or starts over.
INSTANTIATE_TEST_SUITE_P(
    ModesAndOctaves, ArpOrder,
    ::testing::Values(OrderCase{1, 1, {60, 64, 67, 60, 64}}, OrderCase{1, 2, {60, 64, 67, 72, 76, 79, 60}},
                      OrderCase{2, 1, {67, 64, 60, 67}}, OrderCase{2, 2, {79, 76, 72, 67, 64, 60, 79}},
                      OrderCase{3, 1, {60, 64, 67, 64, 60, 64, 67}},
                      OrderCase{3, 2, {60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64}},
                      OrderCase{1, 4, {60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60}}));

// The order can't be predicted, so the test checks the set of keys (60 and 64, plus 72 and 76 an
// octave up), one note for each of the 40 steps, and that they are not all the same.
TEST(ArpOrder, RandomPlaysOnlyTheHeldKeysOverTheOctaves)
{
    ArpRun run(4);
    run.arp.SetParameter(kArpOctaves, ItemValue(1, 4));
    const auto ons = Only(run.Play(Chord({60, 64}), kStep * 40 - 1), 0x90);
    ASSERT_EQ(ons.size(), 40u);
    bool varied = false;
    for (const Timed& on : ons)
    {
        EXPECT_TRUE(on.mKey == 60 || on.mKey == 64 || on.mKey == 72 || on.mKey == 76) << on.mKey;
        varied = varied || on.mKey != ons.front().mKey;
    }
    EXPECT_TRUE(varied);
}

// Two phrases of the same chord in Random: with a seed each starts the run
// again from it, with 0 the run goes on. A seed block shorter than four
// bytes is read as far as it goes.
struct SeedCase
{
    const char* name;
    std::vector<uint8_t> block;
    bool samePhrases;
};

class ArpSeed : public ::testing::TestWithParam<SeedCase>
{
};

TEST_P(ArpSeed, EachPhraseStartsTheRandomRunFromTheSeed)
{
    ArpRun run(4);
    run.arp.SetParameter(kArpOctaves, ItemValue(1, 4));
    run.arp.SetSeed(GetParam().block.data(), uint32_t(GetParam().block.size()));
    const auto phrase = [&run](long at) {
        std::vector<Timed> keys = Chord({60, 64, 67}, at);
        // The keys go up 10 samples before the ninth step, at 47990 against 48000 in the first
        // phrase, so a phrase has exactly eight notes. Releasing all of them is what ends the
        // phrase and lets the next chord begin a new one.
        for (int key : {60, 64, 67}) keys.push_back({at + 8 * kStep - 10, 0x80, key});
        return Keys(Only(run.Play(keys, at + 10 * kStep), 0x90));
    };
    const std::vector<int> first = phrase(0);
    // On a block's start: a call plays whole blocks from where the last one ended.
    const std::vector<int> second = phrase(64 * 1000);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    // Compares the two results as a truth value, so the cases without a seed also fail if the
    // phrases come out the same.
    EXPECT_EQ(first == second, GetParam().samePhrases);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, ArpSeed,
    ::testing::Values(SeedCase{"ZeroRunsOn", {0, 0, 0, 0}, false}, SeedCase{"NoneRunsOn", {}, false},
                      SeedCase{"SeedRepeats", {0x39, 0x30, 0, 0}, true},
                      SeedCase{"HighByteSeedRepeats", {0, 0, 0, 0x80}, true},
                      SeedCase{"ShortBlockRepeats", {7}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// spacing is the expected distance between steps in samples. Rate 3 is a quarter of a beat, so at
// 90 BPM it is 48000 * 60 / 90 / 4 = 8000.
struct SpacingCase
{
    int rate;
    float tempo;
    long spacing;
};

class ArpSpacing : public ::testing::TestWithParam<SpacingCase>
{
};

TEST_P(ArpSpacing, StepsFollowTheRateAndTheHostTempoToTheSample)
{
    const SpacingCase& c = GetParam();
    ArpRun run;
    run.arp.SetParameter(kArpRate, ItemValue(c.rate, 6));
    // A key down inside a block starts the steps on its own sample.
    const auto ons = Only(run.Play(Chord({60}, 37), 37 + c.spacing * 4 - 1, c.tempo), 0x90);
    ASSERT_EQ(ons.size(), 4u);
    // Each time is measured from the first note, not from the step before, so a rounding drift
    // would show up as well.
    for (size_t i = 0; i < ons.size(); ++i) EXPECT_EQ(ons[i].mTime, 37 + c.spacing * long(i));
}

INSTANTIATE_TEST_SUITE_P(RatesAndTempos, ArpSpacing,
                         ::testing::Values(SpacingCase{0, 120.f, 24000}, SpacingCase{1, 120.f, 12000},
                                           SpacingCase{2, 120.f, 8000}, SpacingCase{3, 120.f, 6000},
                                           SpacingCase{4, 120.f, 4000}, SpacingCase{5, 120.f, 3000},
                                           SpacingCase{3, 90.f, 8000}, SpacingCase{5, 150.f, 2400},
                                           // No usable host tempo plays at 120 BPM.
                                           SpacingCase{3, 0.f, 6000},
                                           SpacingCase{3, std::numeric_limits<float>::quiet_NaN(), 6000}));

// gate is the raw control value and length the expected note length in samples. The values outside
// 0..1 must be clamped before the curve is applied: squaring -3 would otherwise give 860 % instead
// of 5 %.
struct GateCase
{
    float gate;
    long length;
};

class ArpGate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(ArpGate, NotesLastTheGatesShareOfTheStep)
{
    ArpRun run;
    run.arp.SetParameter(kArpGate, GetParam().gate);
    const auto events = run.Play(Chord({60, 64}), kStep * 2 - 1);
    const auto ons = Only(events, 0x90);
    const auto offs = Only(events, 0x80);
    ASSERT_EQ(ons.size(), 2u);
    // At full gate the second note ends on sample 12000, just past the end of the run, so only the
    // first note off is certain to be there.
    ASSERT_GE(offs.size(), 1u);
    EXPECT_EQ(offs[0].mKey, ons[0].mKey);
    EXPECT_EQ(offs[0].mTime - ons[0].mTime, GetParam().length);
}

// The gate's control reads 5 + 95 v^2 %.
INSTANTIATE_TEST_SUITE_P(Gates, ArpGate,
                         ::testing::Values(GateCase{0.f, 300}, GateCase{std::sqrt(45.f / 95.f), 3000},
                                           GateCase{1.f, kStep}, GateCase{-3.f, 300}, GateCase{8.f, kStep}));

// Only the second and fourth steps move; the first and third stay on the grid, so the delay
// doesn't add up. At v = 0.5 it is 0.5625 * 6000 = 3375 samples.
TEST(ArpSwing, EvenStepsStartLateByTheSwingsShareOfAStep)
{
    // The swing's control reads 75 (1 - (1 - v)^2) %: v = 1 is 75 %, v = 0.5 is 56.25 %.
    const struct
    {
        float swing;
        long delay;
    } cases[] = {{0.f, 0}, {0.5f, 3375}, {1.f, 4500}};
    for (const auto& c : cases)
    {
        ArpRun run;
        run.arp.SetParameter(kArpSwing, c.swing);
        run.arp.SetParameter(kArpGate, 1.f);
        const auto events = run.Play(Chord({60, 64}), kStep * 4 - 1);
        const auto ons = Only(events, 0x90);
        ASSERT_EQ(ons.size(), 4u) << c.swing;
        EXPECT_EQ(ons[0].mTime, 0);
        EXPECT_EQ(ons[1].mTime, kStep + c.delay) << c.swing;
        EXPECT_EQ(ons[2].mTime, 2 * kStep);
        EXPECT_EQ(ons[3].mTime, 3 * kStep + c.delay);
        // A full gate lasts a step, cut short where the next note starts.
        const auto offs = Only(events, 0x80);
        ASSERT_GE(offs.size(), 3u);
        EXPECT_EQ(offs[0].mTime, kStep);
        // At full swing the second note starts at 10500 and would last until 16500, but the third
        // starts at 12000 and ends it there. Without swing it runs its whole step, from 6000 to
        // 12000.
        EXPECT_EQ(offs[1].mTime, c.delay > 0 ? ons[2].mTime : ons[1].mTime + kStep);
    }
}

TEST(ArpPattern, AStepTurnedOffIsARestAndTheOrderWaits)
{
    ArpRun run;
    const uint8_t pattern[16] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    run.arp.SetPattern(pattern, sizeof(pattern));
    const auto ons = Only(run.Play(Chord({60, 64, 67}), kStep * 7 - 1), 0x90);
    ASSERT_EQ(ons.size(), 4u);
    // The on steps among the first seven are 0, 2, 3 and 6. A rest takes up its time but no key,
    // so 64 comes at step 2 rather than being skipped.
    const long times[] = {0, 2 * kStep, 3 * kStep, 6 * kStep};
    const int keys[] = {60, 64, 67, 60};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ons[i].mTime, times[i]);
        EXPECT_EQ(ons[i].mKey, keys[i]);
    }
    // A short pattern leaves its missing steps on.
    run.arp.SetPattern(pattern, 1);
    // Steps 7, 8 and 9, at 42000, 48000 and 54000. The first was already produced by the previous
    // call, whose last block ran from 41984 to 42048, and comes out of mPending.
    EXPECT_EQ(Only(run.Play({}, kStep * 10 - 1), 0x90).size(), 3u);
}

TEST(ArpOff, PassesTheKeysStraight)
{
    ArpRun run(0);
    // Two keys share sample 10, so the comparison by index below also requires that events at the
    // same time keep their order.
    const std::vector<Timed> keys = {{10, 0x90, 60}, {10, 0x90, 64}, {500, 0x80, 60}, {900, 0x80, 64}};
    const auto out = run.Play(keys, kStep * 2);
    ASSERT_EQ(out.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(out[i].mTime, keys[i].mTime);
        EXPECT_EQ(out[i].mStatus, keys[i].mStatus);
        EXPECT_EQ(out[i].mKey, keys[i].mKey);
    }
}

TEST(ArpRelease, TheLastKeyUpReleasesTheNoteAtOnce)
{
    ArpRun run;
    run.arp.SetParameter(kArpGate, 1.f);
    // The full gate would hold the note until 6000, so an off at 1000 can only come from the key.
    // Exactly two events over three steps also means that no step plays after it.
    const auto out = run.Play({{0, 0x90, 60}, {1000, 0x80, 60}}, kStep * 3);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].mStatus, 0x80);
    EXPECT_EQ(out[1].mTime, 1000);
    EXPECT_EQ(run.arp.HeldKeys(), 0);
}

TEST(ArpRelease, TheModeGoingOffReleasesTheNoteAndTheKeysHeldSoundStraight)
{
    ArpRun run;
    run.arp.SetParameter(kArpGate, 1.f);
    // Leaves 60 sounding from the first step with both keys held; the output is of no interest
    // here.
    run.Play(Chord({60, 64}), 1000);
    run.arp.SetParameter(kArpMode, 0.f);
    auto out = run.Play({{2048, 0x80, 64}}, 2100);
    // The stepped 60 is released first, then both held keys start, and last comes the off for 64.
    // If the release came after the new note on for 60, it would cut off the key that now sounds
    // straight.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].mStatus, 0x80);
    EXPECT_EQ(out[0].mKey, 60);
    EXPECT_EQ(Keys(Only(out, 0x90)), (std::vector<int>{60, 64}));
    EXPECT_EQ(out[3].mStatus, 0x80);
    EXPECT_EQ(out[3].mKey, 64);
    EXPECT_EQ(out[3].mTime, 2048);
    // Back on, the key still sounding straight stops and the steps take it over.
    run.arp.SetParameter(kArpMode, ItemValue(1, 5));
    out = run.Play({}, 2200);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].mStatus, 0x80);
    EXPECT_EQ(out[1].mStatus, 0x90);
    // 64 was released at 2048, so 60 is the only key left for the steps.
    EXPECT_EQ(out[1].mKey, 60);
}

TEST(ArpSettings, NotANumberKeepsTheLastValueAndTheRestIsHeldToRange)
{
    Arpeggiator arp;
    arp.SetParameter(kArpMode, ItemValue(2, 5));
    arp.SetParameter(kArpMode, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(arp.Mode(), ArpMode::Down);
    arp.SetParameter(kArpMode, 9.f);
    EXPECT_EQ(arp.Mode(), ArpMode::Random);
    arp.SetParameter(kArpOctaves, -1.f);
    EXPECT_EQ(arp.Octaves(), 1);
    EXPECT_FALSE(arp.SetParameter(kArpParamCount, 0.f));
    arp.SetSampleRate(std::numeric_limits<double>::infinity());
    // Both infinities are turned down: the step is worked out at 44100 Hz and 120 BPM, half a
    // second per beat, with the untouched rate at a quarter of a beat, which gives 5512.5 samples.
    EXPECT_DOUBLE_EQ(arp.StepSamples(std::numeric_limits<float>::infinity()), 44100.0 * 0.5 * 0.25);
}

struct TransposeCase
{
    int semitones;
    int key;
    // A key moved outside 0..127 is dropped rather than clamped: 120 + 24 = 144 and 3 - 7 = -4
    // both do not play.
    int played; // -1: not played
};

class PlayTranspose : public ::testing::TestWithParam<TransposeCase>
{
};

TEST_P(PlayTranspose, MovesTheKeyAndItsNoteOffFollowsWhateverComesNext)
{
    const TransposeCase& c = GetParam();
    PlayInput input;
    input.SetTranspose(ItemValue(c.semitones + 24, 49));
    uint8_t on[3] = {0x90, uint8_t(c.key), 100};
    EXPECT_EQ(input.Apply(on), c.played >= 0);
    if (c.played >= 0) { EXPECT_EQ(on[1], c.played); }
    // Changes the transpose to +5 while the key is down. The off must still reach the key that was
    // started: 60 played as 72 is released as 72, not 65, and the off of a key that never played
    // is refused too.
    input.SetTranspose(ItemValue(24 + 5, 49));
    uint8_t off[3] = {0x80, uint8_t(c.key), 0};
    EXPECT_EQ(input.Apply(off), c.played >= 0);
    if (c.played >= 0) { EXPECT_EQ(off[1], c.played); }
}

INSTANTIATE_TEST_SUITE_P(Transposes, PlayTranspose,
                         ::testing::Values(TransposeCase{0, 60, 60}, TransposeCase{12, 60, 72},
                                           TransposeCase{-24, 60, 36}, TransposeCase{24, 120, -1},
                                           TransposeCase{-7, 3, -1}));

TEST(PlayVelocity, TheCurveShapesTheKeysVelocity)
{
    const struct
    {
        int curve;
        // The last case keeps the softest key at 1: a MIDI note on with velocity 0 means note off,
        // so rounding down to 0 would lose the note.
        uint8_t in, out;
    } cases[] = {{0, 32, 64}, {1, 32, 32}, {2, 64, 32}, {3, 32, 32}, {0, 127, 127}, {2, 1, 1}};
    for (const auto& c : cases)
    {
        PlayInput input;
        input.SetVelocityCurve(ItemValue(c.curve, 4));
        uint8_t on[3] = {0x90, 60, c.in};
        ASSERT_TRUE(input.Apply(on));
        EXPECT_EQ(on[2], c.out) << c.curve << " " << int(c.in);
    }
}

} // namespace
