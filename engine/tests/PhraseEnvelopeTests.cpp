// The demo engine's phrase envelope: off it leaves the sound alone; on it
// runs through its stages to the sustain, holds, and releases to its end
// level in the release time the mode chooses.

#include "engine/src/PhraseEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PhraseEnvelopeTestsLocal
{

namespace
{
using namespace Solvane::Engine;

constexpr float kRate = 1000.f;

// The level after n samples of ones.
float Level(PhraseEnvelope& envelope, int n)
{
    std::vector<float> left(std::size_t(n), 1.f), right(std::size_t(n), 1.f);
    envelope.Apply(left.data(), right.data(), n);
    return left.back();
}

// The normalized time that lasts this many seconds.
float TimeFor(float seconds) { return std::log(seconds / 0.005f) / std::log(2000.f); }

class PhraseStages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        envelope.SetSampleRate(kRate);
        envelope.SetParameter(kPhraseOn, 1.f);
        envelope.SetParameter(kPhraseStart, 0.f);
        envelope.SetParameter(kPhraseTime1, TimeFor(0.1f));
        envelope.SetParameter(kPhraseLevel1, 1.f);
        envelope.SetParameter(kPhraseTime2, TimeFor(0.1f));
        envelope.SetParameter(kPhraseLevel2, 0.5f);
        envelope.SetParameter(kPhraseTime3, TimeFor(0.1f));
        envelope.SetParameter(kPhraseSustain, 0.8f);
        envelope.SetParameter(kPhraseRelease, TimeFor(0.1f));
        envelope.SetParameter(kPhraseReleaseAlt, TimeFor(0.4f));
        envelope.SetParameter(kPhraseEnd, 0.2f);
        envelope.Restart();
    }
    PhraseEnvelope envelope;
};

TEST_F(PhraseStages, RunToTheSustainHoldAndRelease)
{
    EXPECT_NEAR(Level(envelope, 50), 0.5f, 0.02f);  // halfway up stage 1
    EXPECT_NEAR(Level(envelope, 50), 1.0f, 0.02f);
    EXPECT_NEAR(Level(envelope, 100), 0.5f, 0.02f);
    EXPECT_NEAR(Level(envelope, 100), 0.8f, 0.02f);
    EXPECT_NEAR(Level(envelope, 1000), 0.8f, 1e-6f);  // held
    envelope.Release();
    EXPECT_NEAR(Level(envelope, 50), 0.5f, 0.02f);
    EXPECT_NEAR(Level(envelope, 60), 0.2f, 1e-6f);
}

TEST_F(PhraseStages, TheAltModeReleasesInTheOtherTime)
{
    envelope.SetParameter(kPhraseReleaseMode, 1.f);
    Level(envelope, 400);
    envelope.Release();
    EXPECT_NEAR(Level(envelope, 200), 0.5f, 0.02f);  // halfway through 0.4 s
}

TEST(PhraseEnvelope, OffLeavesTheSoundAlone)
{
    PhraseEnvelope envelope;
    envelope.Restart();
    EXPECT_EQ(Level(envelope, 10), 1.f);
    EXPECT_FALSE(envelope.SetParameter(kPhraseParamCount, 0.f));
    EXPECT_FLOAT_EQ(PhraseEnvelope::Seconds(0.f), 0.005f);
    EXPECT_NEAR(PhraseEnvelope::Seconds(1.f), 10.f, 1e-4f);
}

}  // namespace

} // namespace PhraseEnvelopeTestsLocal
