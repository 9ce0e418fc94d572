/*
 * Checks what the display does with a moved parameter: the header, status and value texts, the two
 * timers, the text sent to the hardware and the spoken words. The fixture fills the services with
 * recorders and a clock set by hand, and calls timerCallback itself, so the tests need not wait
 * for real time. A move made on the message thread is shown at once, while one from another thread
 * waits until TakeHandedOverMove picks it up.
 */
#include "actions/OutputHWDisplay.h"
#include "../JuceTimerThread.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

using namespace ActionTests;

namespace
{

class HardwareDisplayTest : public ::testing::Test
{
protected:
    HardwareDisplayTest()
    {
        mode = host.Add("Mode", 1, {"Low", "Mid", "High"});
        attack = host.Add("Attack", 2);
        // The value text is expected to end in "s", the part before the dash.
        host.Descriptor(attack).mUnit = "s-ms";
        host.Descriptor(attack).mMapping.mMin = 0.f;
        host.Descriptor(attack).mMapping.mMax = 2.f;
        host.Descriptor(attack).mMapping.mPrecision = 2;
        longName = host.Add("A Very Long Parameter", 3);
        // The set top bit is what sets this id apart from the parameters that are shown.
        hidden = host.Add("Hidden", 0x80000000u | 4);
        macro = host.Add("Macro 1", 5);
        OutputHWDisplay::Services services;
        services.isMappedParam = [this](uint32_t id) { return id == macro; };
        services.mappedParamName = [](uint32_t) { return std::string("Macro 1"); };
        // False means that the macro has no destination. macroTarget is read at the time of the
        // call, so a test can assign it after the display is built.
        services.uniqueDestination = [this](uint32_t, uint32_t& destination) {
            destination = macroTarget;
            return macroTarget != kInvalidParamId;
        };
        services.showOnHardware = [this](const std::string& text) { shownOnHardware.push_back(text); };
        services.speech = [this]() -> ISpeechOutput* { return &speech; };
        services.now = [this] { return now; };
        display = std::make_unique<OutputHWDisplay>(host, std::move(services));
    }

    // What a voice is asked to say: "name" now, "+value" after the delay.
    struct RecordingSpeech : ISpeechOutput
    {
        void SetEnabled(bool on) override { enabled = on; }
        bool IsEnabled() const override { return enabled; }
        void Speak(const std::string& text) override { said.push_back(text); }
        void SpeakDelayed(const std::string& text, int32_t delayMs) override
        {
            said.push_back("+" + text);
            EXPECT_EQ(delayMs, OutputHWDisplay::kValueSpeechDelayMs);
        }
        bool enabled = true;
        std::vector<std::string> said;
    };

    // One hardware move shown after a pause of the given length.
    std::vector<std::string> MoveAfter(int pauseMs, uint32_t id, float value)
    {
        // The clock moves first, so the pause counts as time since the previous move.
        now += std::chrono::milliseconds(pauseMs);
        // Leaves just this move's words in the returned list.
        speech.said.clear();
        display->ShowParameterValue(id, value);
        // No message loop runs here, so the timer is fired by hand.
        display->timerCallback(OutputHWDisplay::kFirstShowTimer);
        return speech.said;
    }

    std::chrono::steady_clock::time_point now{};
    RecordingSpeech speech;

    // Declared before host and display, so JUCE is still up when those two are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    uint32_t mode, attack, longName, hidden, macro;
    uint32_t macroTarget = kInvalidParamId;
    std::unique_ptr<OutputHWDisplay> display;
    std::vector<std::string> shownOnHardware;
};

TEST_F(HardwareDisplayTest, DiscreteParametersShowTheirItem)
{
    // With three items, 0.5 picks the middle one.
    display->ShowParameterValue(mode, 0.5f);
    EXPECT_EQ(display->GetHeaderText(), "Mode:\nMid");
    EXPECT_EQ(display->GetStatusText(), "Mode Mid");
    EXPECT_TRUE(display->HasNameChanged());
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));
}

// A control moved without an editor arms the message thread's own timers:
// JUCE's timer thread, once started, would wake ten times a second for good.
TEST_F(HardwareDisplayTest, AMoveStartsNoJuceTimerThread)
{
    // The thread serves the whole process, so once it is up the check below can prove nothing
    // about this move.
    if (JuceTimerThreadRuns())
        GTEST_SKIP() << "an earlier test in this process started it";
    display->ShowParameterValue(mode, 0.5f);
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));
    EXPECT_FALSE(JuceTimerThreadRuns());
}

// A host worker thread only hands a move over; the message thread builds the
// texts and starts the timers, and shows the latest move of a burst once.
TEST_F(HardwareDisplayTest, AMoveFromAnotherThreadIsShownByTheMessageThread)
{
    std::thread audio([this] {
        display->ShowParameterValue(attack, 0.25f);
        display->ShowParameterValue(mode, 0.5f);
    });
    // After the join both moves have been handed over, and still nothing may be shown.
    audio.join();
    EXPECT_TRUE(display->GetHeaderText().empty());
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));

    display->TakeHandedOverMove();
    EXPECT_EQ(display->GetHeaderText(), "Mode:\nMid");
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
    EXPECT_TRUE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));

    // The first timer stops in its callback. The second take finds no move waiting, so it must not
    // start that timer again.
    display->timerCallback(OutputHWDisplay::kFirstShowTimer);
    display->TakeHandedOverMove();
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
}

// A move handed over before a direct one is older: it is not shown after it.
TEST_F(HardwareDisplayTest, ADirectMoveDropsAnOlderHandedOverOne)
{
    // Joining at once fixes the order: this move is surely older than the direct one.
    std::thread([this] { display->ShowParameterValue(attack, 0.25f); }).join();
    display->ShowParameterValue(mode, 0.5f);
    display->TakeHandedOverMove();
    EXPECT_EQ(display->GetHeaderText(), "Mode:\nMid");
}

TEST_F(HardwareDisplayTest, ContinuousValuesUseTheMappingAndTheShortUnit)
{
    // 0.25 of the range 0 to 2 is 0.5, written with two decimals.
    display->ShowParameterValue(attack, 0.25f);
    EXPECT_EQ(display->GetValueText(), "0.50 s");
    EXPECT_EQ(display->GetStatusText(), "Attack 0.50 s");
}

TEST_F(HardwareDisplayTest, LongNamesFillTheFirstLineWithoutColon)
{
    display->ShowParameterValue(longName, 0.f);
    // The name has 21 characters. The header's first line takes 16 of them and leaves no room for
    // the colon, while the status text keeps the whole name.
    EXPECT_EQ(display->GetHeaderText().substr(0, 16), "A Very Long Para");
    EXPECT_EQ(display->GetHeaderText().find(":\n"), std::string::npos);
    EXPECT_EQ(display->GetStatusText().rfind("A Very Long Parameter ", 0), 0u);
}

TEST_F(HardwareDisplayTest, HiddenMainParametersShowNothing)
{
    display->ShowParameterValue(hidden, 1.f);
    EXPECT_TRUE(display->GetHeaderText().empty());
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
}

TEST_F(HardwareDisplayTest, MacrosShowTheirDestinationOrUnassigned)
{
    // Without a destination neither the macro's name nor a value appears.
    display->ShowParameterValue(macro, 0.5f);
    EXPECT_EQ(display->GetHeaderText(), "Unassigned");
    macroTarget = mode;
    // The name stays the macro's, but the value is read with the items of Mode, so 1 gives High.
    display->ShowParameterValue(macro, 1.f);
    EXPECT_EQ(display->GetHeaderText(), "Macro 1:\nHigh");
}

TEST_F(HardwareDisplayTest, BothTimersSendTheTextToTheHardwareAndStop)
{
    display->ShowParameterValue(mode, 0.5f);
    display->timerCallback(OutputHWDisplay::kFirstShowTimer);
    display->timerCallback(OutputHWDisplay::kLastShowTimer);
    // Each callback sends the same text, so it arrives twice, and each stops its own timer.
    EXPECT_EQ(shownOnHardware, (std::vector<std::string>{"Mode:\nMid", "Mode:\nMid"}));
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kFirstShowTimer));
    EXPECT_FALSE(display->isTimerRunning(OutputHWDisplay::kLastShowTimer));
}

TEST_F(HardwareDisplayTest, SpeechSaysANewNameAtOnceAndTheValueAfterIt)
{
    using Said = std::vector<std::string>;
    // The name is said although no time has passed, because no other move came before.
    EXPECT_EQ(MoveAfter(0, mode, 0.5f), (Said{"Mode", "+Mid"}));
    EXPECT_EQ(MoveAfter(1000, mode, 1.f), (Said{"+High"}));     // the same control moving on
    EXPECT_EQ(MoveAfter(2001, mode, 0.f), (Said{"Mode", "+Low"})); // after a pause the name again
    // A different control has its name said even after 10 ms.
    EXPECT_EQ(MoveAfter(10, attack, 0.25f), (Said{"Attack", "+0.50 s"}));
    // An unassigned macro has no value to say, so nothing follows.
    EXPECT_EQ(MoveAfter(10, macro, 0.25f), (Said{"Unassigned"}));
    // Going back to Mode would be a new name, so the silence comes from this switch.
    speech.enabled = false;
    EXPECT_TRUE(MoveAfter(10, mode, 0.5f).empty());
}

TEST_F(HardwareDisplayTest, NoVoiceSaysNothingAndShowsAsBefore)
{
    // The fixture's display goes first, so that just one display is left to write to
    // shownOnHardware.
    display.reset();
    OutputHWDisplay::Services services;
    // The macro functions and the clock stay unset, so a plain move has to get by without them.
    services.showOnHardware = [this](const std::string& text) { shownOnHardware.push_back(text); };
    services.speech = [] { return static_cast<ISpeechOutput*>(nullptr); };
    OutputHWDisplay silent(host, std::move(services));
    silent.ShowParameterValue(mode, 0.5f);
    silent.timerCallback(OutputHWDisplay::kFirstShowTimer);
    EXPECT_EQ(shownOnHardware, (std::vector<std::string>{"Mode:\nMid"}));
}

} // namespace
