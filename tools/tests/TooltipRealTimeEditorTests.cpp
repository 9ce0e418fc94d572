// The main page's message line while the instrument plays in real time, as
// the standalone application and any host play it: the audio thread runs
// on its own at the sample rate, the pointer rests on a control and one
// click changes its value. The line then shows the new value, as a fresh
// hover does, while the engine's descriptions keep coming back.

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

class RealTimeMessageLine : public PluginEditorTest, public ::testing::WithParamInterface<ClickedControl>
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenWindow(600);
        id = WindowIdText();
        audio = std::thread([this] { Play(); });
    }
    void TearDown() override
    {
        playing = false;
        if (audio.joinable())
            audio.join();
        PluginEditorTest::TearDown();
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
    void MoveTo(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
    }

    juce::String id;
    std::atomic<bool> playing{true};
    std::thread audio;
};

TEST_P(RealTimeMessageLine, OneClickUnderARestingPointerShowsTheNewValue)
{
    const juce::Point<int> at = GetParam().at;
    MoveTo(kNowhere);
    PumpMessages(400);
    MoveTo(at);
    PumpMessages(1000);
    const juce::String before = TextMask(*window, kMainLine);
    ASSERT_GT(LitPixels(before), 20) << "no text on the message line";

    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(300);
    const juce::String soon = TextMask(*window, kMainLine);
    PumpMessages(1500);
    const juce::String later = TextMask(*window, kMainLine);

    MoveTo(kNowhere);
    PumpMessages(400);
    MoveTo(at);
    PumpMessages(1000);
    const juce::String fresh = TextMask(*window, kMainLine);
    ASSERT_NE(fresh, before) << "the click changed nothing a fresh hover shows";
    EXPECT_EQ(soon, fresh) << "0.3 s after the click the line shows another text than a fresh hover";
    EXPECT_EQ(later, fresh) << "1.8 s after the click the line shows another text than a fresh hover";
}

INSTANTIATE_TEST_SUITE_P(MainPage, RealTimeMessageLine,
                         ::testing::Values(ClickedControl{"TransposeUp", {736, 205}},
                                           ClickedControl{"Limiter", {171, 125}}),
                         [](const ::testing::TestParamInfo<ClickedControl>& info) { return std::string(info.param.name); });

} // namespace TooltipRealTimeEditorTestsLocal
