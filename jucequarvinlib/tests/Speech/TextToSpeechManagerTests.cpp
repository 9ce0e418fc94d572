/*
 * Checks the speech manager's rules against a fake, and checks that the real engine does not hold
 * up its caller. The fake replaces the two virtual calls, the one that speaks and the one that
 * reads the clock, so a rule about time is tested by adding to a number instead of waiting.
 * Delayed speech is driven by calling the timer callback directly. The last test uses the real
 * engine and accepts either outcome of its start.
 */
#include "Speech/TextToSpeechManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Quarvin::Accessibility;

namespace
{

// Records what would be said; its clock is set by the test.
class RecordingSpeech : public ITextToSpeechManager
{
public:
    std::vector<std::string> said;
    // In microseconds, so the clock starts at 1000 s; it moves only when a test adds to it.
    int64_t now = 1000000000;

protected:
    void PlatformSpeak(const std::string& text) override { said.push_back(text); }
    int64_t NowMicros() const override { return now; }
};

class SpeechRules : public ::testing::Test
{
protected:
    SpeechRules() { speech.SetEnabled(true); }
    RecordingSpeech speech;
};

TEST_F(SpeechRules, OffSaysNothing)
{
    speech.SetEnabled(false);
    speech.Speak("Cutoff");
    speech.SpeakDelayed("Later", 10);
    EXPECT_TRUE(speech.said.empty());
    EXPECT_EQ(speech.GetLastText(), "");
    EXPECT_FALSE(speech.isTimerRunning());
}

TEST_F(SpeechRules, RepeatsWithinFiveSecondsAreDropped)
{
    speech.Speak("Cutoff");
    // One microsecond short of five seconds, so still a repeat; the 1 added below makes exactly
    // 5000000, which no longer counts as one.
    speech.now += 4999999;
    speech.Speak("Cutoff");
    EXPECT_EQ(speech.said.size(), 1u);
    speech.now += 1;
    speech.Speak("Cutoff");
    EXPECT_EQ(speech.said.size(), 2u);
    speech.Speak("Resonance");
    // Said although no time has passed: a repeat is measured against the text said last, which is
    // now Resonance.
    speech.Speak("Cutoff");
    EXPECT_EQ(speech.said, (std::vector<std::string>{"Cutoff", "Cutoff", "Resonance", "Cutoff"}));
}

TEST_F(SpeechRules, PrefixIsSaidOnceBeforeTheNextText)
{
    speech.SetPrefix("Preset");
    speech.Speak("Warm Pad");
    speech.Speak("Bright Lead");
    // This prefix was already said, so Bass comes out bare; the new one, Bank, is spoken.
    speech.SetPrefix("Preset");
    speech.Speak("Bass");
    speech.SetPrefix("Bank");
    speech.Speak("Keys");
    EXPECT_EQ(speech.said, (std::vector<std::string>{"Preset Warm Pad", "Bright Lead", "Bass", "Bank Keys"}));
    EXPECT_EQ(speech.GetLastText(), "Keys") << "kept without its prefix";
}

TEST_F(SpeechRules, DelayedTextWaitsForThePreviousOne)
{
    speech.Speak(std::string(20, 'x'));
    speech.SpeakDelayed("Next", 10);
    EXPECT_TRUE(speech.isTimerRunning());
    speech.now += 1000 * 1000;  // 1 s of the 2 s the 20 bytes need
    speech.timerCallback();
    EXPECT_EQ(speech.said.size(), 1u);
    EXPECT_TRUE(speech.isTimerRunning());
    // The timer is set to what is left: 2000 ms for the 20 bytes less the 1000 ms passed.
    EXPECT_EQ(speech.getTimerInterval(), 1000);
    speech.now += 1000 * 1000;
    speech.timerCallback();
    EXPECT_EQ(speech.said.back(), "Next");
    EXPECT_FALSE(speech.isTimerRunning());
}

TEST_F(SpeechRules, SecondDelayedTextReplacesTheFirst)
{
    speech.SpeakDelayed("First", 500);
    speech.SpeakDelayed("Second", 500);
    speech.timerCallback();
    EXPECT_EQ(speech.said, std::vector<std::string>{"Second"});
}

TEST(SpeechEngine, SpeaksOrReportsItsNoOpWithoutBlocking)
{
    EspeakTextToSpeechManager speech;
    speech.SetEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    speech.Speak("Solvane");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(200)) << "the caller does not wait for the synthesizer";

    const auto state = SpeechEngine::WaitUntilStarted(20000);
    ASSERT_NE(state, SpeechEngine::EState::kStarting);
    if (state == SpeechEngine::EState::kAvailable)
    {
        // Speak returns before the words are out, so the count is polled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SpeechEngine::GetSpokenCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(SpeechEngine::GetSpokenCount(), 0);
    }
    else
    {
        std::cout << "[ speech ] no audio output: speaking is a no-op here\n";
        speech.Speak("Still fine");
    }
}

}  // namespace
