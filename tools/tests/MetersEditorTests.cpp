// The output section of the open editor through the bundle: playing moves
// the level meter, silence brings it back to rest.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Quarvin::Tools;

// The level meter of the output section, in window pixels.
const juce::Rectangle<int> kMeter{604, 106, 14, 80};

class Meters : public PluginEditorTest
{
protected:
    std::vector<uint32_t> CaptureMeter()
    {
        int width = kMeter.getWidth();
        int height = kMeter.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), kMeter.getX(), kMeter.getY(), width, height, pixels));
        return pixels;
    }
    void Play(bool on, double seconds)
    {
        juce::MidiMessageSequence chord;
        for (const int note : {48, 55, 60, 64, 67})
            chord.addEvent(on ? juce::MidiMessage::noteOn(1, note, juce::uint8(120))
                              : juce::MidiMessage::noteOff(1, note));
        Render(*instance, chord, seconds, kHostBlock);
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int count = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
};

TEST_F(Meters, PlayingMovesTheLevelMeterAndSilenceBringsItToRest)
{
    OpenWindow(800);
    const auto rest = CaptureMeter();
    ASSERT_FALSE(rest.empty());
    Play(true, 0.5);
    PumpMessages(300);
    const auto playing = CaptureMeter();
    // A loud chord lights a good part of the bar.
    EXPECT_GT(Differing(rest, playing), kMeter.getWidth() * 10);
    Play(false, 3.0);
    // Release, peak hold and peak release all run out.
    PumpMessages(3000);
    EXPECT_EQ(Differing(rest, CaptureMeter()), 0);
}

} // namespace
