// The main page's message line after one click under a resting pointer: the
// line then shows the new value, as a fresh hover does, both while the
// instrument plays in real time (the audio thread runs on its own at the
// sample rate, as the standalone application and any host play it, and the
// engine's descriptions keep coming back) and while nothing calls the
// processor (a stopped device, a host that suspends idle plug-ins: no
// description ever comes back).

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "MessageLineMask.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace TooltipRealTimeEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
using namespace Quarvin::Tools::MessageLineMask;

struct ClickedControl
{
    const char* name;
    juce::Point<int> at;
};

void PrintTo(const ClickedControl& control, std::ostream* os)
{
    *os << control.name;
}

} // namespace

class MessageLineAfterOneClick : public PluginEditorTest, public ::testing::WithParamInterface<ClickedControl>
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenWindow(600);
        id = WindowIdText();
    }
    void MoveTo(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
    }
    // Away, then onto the control, resting there: the line as a fresh hover shows it.
    juce::String FreshHover(juce::Point<int> at)
    {
        MoveTo(kNowhere);
        PumpMessages(400);
        MoveTo(at);
        PumpMessages(1000);
        return TextMask(*window, kMainLine);
    }
    void ExpectOneClickShowsTheNewValue()
    {
        const juce::Point<int> at = GetParam().at;
        const juce::String before = FreshHover(at);
        ASSERT_GT(LitPixels(before), 20) << "no text on the message line";

        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(300);
        const juce::String soon = TextMask(*window, kMainLine);
        PumpMessages(1500);
        const juce::String later = TextMask(*window, kMainLine);

        const juce::String fresh = FreshHover(at);
        // Masks compared as a whole: printing them says nothing.
        ASSERT_TRUE(fresh != before) << "the click changed nothing a fresh hover shows";
        EXPECT_TRUE(soon == fresh) << "0.3 s after the click the line shows another text than a fresh hover";
        EXPECT_TRUE(later == fresh) << "1.8 s after the click the line shows another text than a fresh hover";
    }

    juce::String id;
};

class RealTimeMessageLine : public MessageLineAfterOneClick
{
protected:
    void SetUp() override
    {
        MessageLineAfterOneClick::SetUp();
        if (HasFatalFailure())
            return;
        audio = std::thread([this] { Play(); });
    }
    void TearDown() override
    {
        playing = false;
        if (audio.joinable())
            audio.join();
        MessageLineAfterOneClick::TearDown();
    }
    // Blocks at the sample rate, on a thread of their own, until told to stop.
    void Play()
    {
        juce::AudioBuffer<float> block(std::max(2, instance->getTotalNumOutputChannels()), kHostBlock);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        for (long long done = 0; playing.load(); done += kHostBlock)
        {
            block.clear();
            midi.clear();
            instance->processBlock(block, midi);
            std::this_thread::sleep_until(start + std::chrono::duration<double>((done + kHostBlock) / kHostRate));
        }
    }

    std::atomic<bool> playing{true};
    std::thread audio;
};

// Nothing calls the processor here.
class SilentEngineMessageLine : public MessageLineAfterOneClick
{
};

TEST_P(RealTimeMessageLine, OneClickUnderARestingPointerShowsTheNewValue)
{
    ExpectOneClickShowsTheNewValue();
}

TEST_P(SilentEngineMessageLine, OneClickUnderARestingPointerShowsTheNewValue)
{
    ExpectOneClickShowsTheNewValue();
}

const auto kClickedControls = ::testing::Values(ClickedControl{"TransposeUp", {736, 205}},
                                                ClickedControl{"Limiter", {171, 125}});
const auto kClickedControlName = [](const ::testing::TestParamInfo<ClickedControl>& info) {
    return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(MainPage, RealTimeMessageLine, kClickedControls, kClickedControlName);
INSTANTIATE_TEST_SUITE_P(MainPage, SilentEngineMessageLine, kClickedControls, kClickedControlName);

} // namespace TooltipRealTimeEditorTestsLocal
