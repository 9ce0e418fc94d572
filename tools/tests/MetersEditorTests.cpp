// The output section of the open editor through the bundle: playing moves
// the level meter, silence brings it back to rest.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"
#include "basictools/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using namespace Quarvin::Tools;

// The level meter of the output section and the inside of the output scope
// (its rounded corners blend with whatever repainted last), in window pixels.
const juce::Rectangle<int> kMeter{588, 106, 14, 80};
// The peak text above "PEAK dB".
const juce::Rectangle<int> kPeakText{604, 96, 38, 14};
const juce::Rectangle<int> kScope{388, 68, 72, 18};
// The scope opens the spectrum window, centred over the editor.
const juce::Point<int> kScopeCentre{424, 77};

// Pixels of the spectrum curve's hue, whatever the gradient's alpha over the
// dark face.
int Greens(const std::vector<uint32_t>& pixels)
{
    return int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
        const int r = int((p >> 16) & 0xFFu), g = int((p >> 8) & 0xFFu), b = int(p & 0xFFu);
        return g > r + 30 && g > b + 10;
    }));
}

class Meters : public PluginEditorTest
{
protected:
    std::vector<uint32_t> Capture(const juce::Rectangle<int>& area)
    {
        int width = area.getWidth();
        int height = area.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), area.getX(), area.getY(), width, height, pixels));
        return pixels;
    }
    std::vector<uint32_t> CaptureMeter() { return Capture(kMeter); }
    void Play(bool on, double seconds)
    {
        juce::MidiMessageSequence chord;
        for (const int note : {48, 55, 60, 64, 67})
            chord.addEvent(on ? juce::MidiMessage::noteOn(1, note, juce::uint8(120))
                              : juce::MidiMessage::noteOff(1, note));
        Render(*instance, chord, seconds, kHostBlock);
    }
    // Pixels within a distance of a colour (0xRRGGBB) on every channel.
    static int Near(const std::vector<uint32_t>& pixels, uint32_t rgb, int tolerance)
    {
        int count = 0;
        for (const uint32_t p : pixels)
        {
            bool near = true;
            for (const int shift : {0, 8, 16})
                near = near && std::abs(int((p >> shift) & 0xFFu) - int((rgb >> shift) & 0xFFu)) <= tolerance;
            count += near ? 1 : 0;
        }
        return count;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int count = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
    void ExpectTheLevelMeterMovesAndRests();
};

void Meters::ExpectTheLevelMeterMovesAndRests()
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

TEST_F(Meters, PlayingMovesTheLevelMeterAndSilenceBringsItToRest)
{
    ExpectTheLevelMeterMovesAndRests();
}

// The peak text leaves "-inf" while a chord plays and follows the level
// down when the chord goes quiet, without a double-click.
TEST_F(Meters, ThePeakTextFollowsThePlaying)
{
    OpenWindow(800);
    const auto silent = Capture(kPeakText);
    ASSERT_FALSE(silent.empty());
    // Longer than the text's refresh delay, with the host playing throughout.
    for (int i = 0; i < 10; ++i)
    {
        Play(true, 0.2);
        PumpMessages(250);
    }
    const auto loud = Capture(kPeakText);
    EXPECT_GT(Differing(silent, loud), 20) << "the peak text stayed at -inf while the chord played";
    const int volume = FindParameter(*instance, "Master Volume");
    ASSERT_GE(volume, 0);
    instance->getParameters()[volume]->setValueNotifyingHost(0.3f);
    for (int i = 0; i < 10; ++i)
    {
        Play(true, 0.2);
        PumpMessages(250);
    }
    EXPECT_GT(Differing(loud, Capture(kPeakText)), 20) << "the peak text kept the louder level";
}

// On a software rasterizer the editor paints without OpenGL unless told
// otherwise (the test main keeps OpenGL): the meter moves all the same.
TEST_F(Meters, PaintedWithoutOpenGLTheLevelMeterMovesAndRestsToo)
{
    const ScopedEnv plain("SOLVANE_FORCE_OPENGL", "0");
    ExpectTheLevelMeterMovesAndRests();
    window.reset();
}

// A click on the scope opens the output's spectrum window over the page.
TEST_F(Meters, ScopeOpensTheSpectrumWindow)
{
    OpenWindow(800);
    const auto closed = Capture({0, 0, 760, 790});
    ClickAt(kScopeCentre, 100, 400);
    EXPECT_GT(Differing(closed, Capture({0, 0, 760, 790})), 760 * 100) << "the window covers the page";
}

// The spectrum window (744 x 400), centred over the editor.
const juce::Point<int> kSpectrumWindow{(760 - 744) / 2, (792 - 400) / 2};

// The window's spectrum shows its grid at rest; a chord draws its curve and
// lights the octave bands beside it.
TEST_F(Meters, AChordDrawsTheSpectrumCurveAndTheBands)
{
    OpenWindow(800);
    ClickAt(kScopeCentre, 100, 400);
    // Down to the rows of the trace and the wave, whose green line is not the curve's.
    const juce::Rectangle<int> page{0, 0, 760, kSpectrumWindow.y + 290};
    const auto rest = Capture(page);
    // The grid's lines (1 px, most of the 236 px height, some 25 of them).
    EXPECT_GT(Near(rest, 0x2A2D35, 3), 2000);
    EXPECT_LT(Near(rest, 0x35C27A, 30), 50);
    EXPECT_LT(Near(rest, 0xE8A33D, 40), 20);
    Play(true, 0.05);
    for (int i = 0; i < 12; ++i)
    {
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(50);
    }
    const auto playing = Capture(page);
    // For a look: the page as it was captured, beside the test.
    juce::Image shot(juce::Image::RGB, page.getWidth(), page.getHeight(), true);
    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
            shot.setPixelAt(x, y, juce::Colour(0xFF000000u | playing[std::size_t(y * page.getWidth() + x)]));
    juce::FileOutputStream png(juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                   .getSiblingFile("spectrum_window.png"));
    if (png.openedOk() && png.setPosition(0) && png.truncate().wasOk())
        juce::PNGImageFormat().writeImageToStream(shot, png);
    // The curve fades its green to the bottom: count the pixels of its hue.
    EXPECT_GT(Greens(playing), 1000) << "the spectrum's curve";
    EXPECT_GT(Near(playing, 0xE8A33D, 40), 100) << "the bands' outline";
    Play(false, 0.1);
}

// The spectrum window's 528 x 236 area at (16, 48) and, above it, the
// curve's switch, the dB range and the colour at y = 25 (20 high).
const juce::Rectangle<int> kSpectrumArea{kSpectrumWindow.x + 16, kSpectrumWindow.y + 48, 528, 236};
const juce::Point<int> kCurveSwitch{kSpectrumWindow.x + 290 + 32, kSpectrumWindow.y + 35};
const juce::Point<int> kRangeBox{kSpectrumWindow.x + 360 + 50, kSpectrumWindow.y + 35};
const juce::Point<int> kColourBox{kSpectrumWindow.x + 466 + 39, kSpectrumWindow.y + 35};

// The window's own controls act on its spectrum: the switch hides and shows
// the curve, the colour box recolours it, the range box rescales it.
TEST_F(Meters, TheSpectrumsControlsHideRecolourAndRescaleIt)
{
    OpenWindow(800);
    ClickAt(kScopeCentre, 100, 400);
    Play(true, 0.05);
    const auto spectrum = [&]() {
        for (int i = 0; i < 8; ++i)
        {
            Render(*instance, {}, 0.05, kHostBlock);
            PumpMessages(50);
        }
        return Capture(kSpectrumArea);
    };
    // The items of a box; the keys start above the first.
    const auto choose = [&](juce::Point<int> box, int item) {
        ClickAt(box, 100, 400);
        for (int i = 0; i <= item; ++i)
        {
            ASSERT_TRUE(Xdotool({"key", "Down"}));
            PumpMessages(80);
        }
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(300);
    };
    const auto ambers = [](const std::vector<uint32_t>& pixels) {
        return int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            const int r = int((p >> 16) & 0xFFu), g = int((p >> 8) & 0xFFu), b = int(p & 0xFFu);
            return r > g && r > b + 30 && g > b + 10;
        }));
    };
    const int shown = Greens(spectrum());
    EXPECT_GT(shown, 1000) << "the green curve and the gradient under it";

    ClickAt(kCurveSwitch, 100, 300);
    EXPECT_LT(Greens(spectrum()), 50) << "hidden";
    ClickAt(kCurveSwitch, 100, 300);
    EXPECT_GT(Greens(spectrum()), 1000) << "shown again";

    choose(kColourBox, 2);
    const auto amber = spectrum();
    EXPECT_GT(ambers(amber), 1000) << "amber now";
    EXPECT_LT(Greens(amber), 50);

    // From -96 .. 0 dB to -30 .. +6 dB: the chord's partials, mostly below -30 dB, sink out of sight.
    choose(kRangeBox, 2);
    const int wide = ambers(amber), narrow = ambers(spectrum());
    EXPECT_LT(narrow, wide / 2) << wide << " then " << narrow;
    EXPECT_GT(narrow, 0) << "the loudest partials still show";
    Play(false, 0.1);
}

// The renderer the editor draws with: OpenGL (the test main's) or, told
// to, software.
class MetersRenderer : public Meters, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        Meters::SetUp();
        mRenderer = std::make_unique<ScopedEnv>("SOLVANE_FORCE_OPENGL", GetParam() ? "1" : "0");
    }
    void TearDown() override
    {
        window.reset();
        mRenderer.reset();
        Meters::TearDown();
    }

private:
    std::unique_ptr<ScopedEnv> mRenderer;
};

// The scope reads the mixed output's stream as it is played: at rest a
// flat glowing line, a chord draws a wave, and silence flattens it again.
// With OpenGL the editor's pass draws it, without it the scope paints it.
TEST_P(MetersRenderer, PlayingDrawsTheOutputOnTheScope)
{
    OpenWindow(800);
    PumpMessages(300);
    const auto rest = Capture(kScope);
    ASSERT_FALSE(rest.empty());
    EXPECT_GT(Near(rest, 0x46FFC6, 40), kScope.getWidth()) << "the line at rest";
    // A chord's display period holds whole cycles of its notes: up to 80 ms,
    // and two of them are read before the first frame.
    Play(true, 0.05);
    for (int i = 0; i < 8; ++i)
    {
        PumpMessages(50);
        Render(*instance, {}, 0.05, kHostBlock);
    }
    PumpMessages(50);
    EXPECT_GT(Differing(rest, Capture(kScope)), kScope.getWidth());
    Play(false, 3.0);
    for (int i = 0; i < 10; ++i)
    {
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(60);
    }
    EXPECT_EQ(Differing(rest, Capture(kScope)), 0);
}

// The window's last seconds (528 x 72 at (16, 312)), the output's level
// mirrored about the middle row, and beside them the wave (172 x 72 at (556, 312)).
const juce::Rectangle<int> kTraceArea{kSpectrumWindow.x + 16, kSpectrumWindow.y + 312, 528, 72};
const juce::Rectangle<int> kWaveArea{kSpectrumWindow.x + 556, kSpectrumWindow.y + 312, 172, 72};

// The trace of the last seconds fills its envelope with a fade along the
// time and across the height, brightest at the zero line: drawn by the
// OpenGL pass over the frame's plain face, and painted the same without
// OpenGL.
TEST_P(MetersRenderer, TheLastSecondsFadeAwayFromTheZeroLine)
{
    // Loud, so that the envelope stands well above the zero line.
    Param("Master Volume").setValueNotifyingHost(1.0f);
    OpenWindow(800);
    ClickAt(kScopeCentre, 100, 400);
    Play(true, 0.05);
    for (int i = 0; i < 16; ++i)
    {
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(50);
    }
    const auto trace = Capture(kTraceArea);
    ASSERT_EQ(trace.size(), std::size_t(kTraceArea.getWidth() * kTraceArea.getHeight()));
    const auto green = [&](int x, int y) {
        return int((trace[std::size_t(y * kTraceArea.getWidth() + x)] >> 8) & 0xFFu);
    };
    // In the newest quarter, columns whose envelope stands well above the
    // zero line (the middle row, with its grid line) beside neighbours as
    // tall (whose outlines then cross no row looked at): down towards the
    // line the fill grows more opaque. The median stands for them all.
    const int middle = kTraceArea.getHeight() / 2;
    const auto top = [&](int x) {
        int y = 0;
        while (y < middle && green(x, y) < 120)
            ++y;
        return y;
    };
    std::vector<int> gains;
    for (int x = kTraceArea.getWidth() * 3 / 4; x < kTraceArea.getWidth() - 4; ++x)
        if (std::max({top(x - 1), top(x), top(x + 1)}) <= middle - 14)
            gains.push_back(green(x, middle - 3) - green(x, middle - 9));
    ASSERT_GT(gains.size(), 20u) << "the chord's envelope";
    std::nth_element(gains.begin(), gains.begin() + std::ptrdiff_t(gains.size() / 2), gains.end());
    EXPECT_GE(gains[gains.size() / 2], 3) << "brighter towards the zero line";
    Play(false, 0.1);
}

// The window's wave reads a copy of the output of its own: flat at rest, a
// chord draws its cycles across it, and once the chord has died away the
// line is flat again.
TEST_P(MetersRenderer, AChordDrawsItsWaveInTheSpectrumWindow)
{
    OpenWindow(800);
    ClickAt(kScopeCentre, 100, 400);
    const int width = kWaveArea.getWidth();
    const int middle = kWaveArea.getHeight() / 2;
    // The trace's pixels on its middle rows, or off them.
    const auto traced = [&](const std::vector<uint32_t>& wave, bool onTheLine) {
        int count = 0;
        if (wave.size() != std::size_t(width * kWaveArea.getHeight()))
            return count;
        for (int y = 0; y < kWaveArea.getHeight(); ++y)
            if ((std::abs(y - middle) <= 1) == onTheLine)
                for (int x = 0; x < width; ++x)
                {
                    const uint32_t p = wave[std::size_t(y * width + x)];
                    const int r = int((p >> 16) & 0xFFu), g = int((p >> 8) & 0xFFu), b = int(p & 0xFFu);
                    count += g > 150 && g > r + 60 && g > b + 20 ? 1 : 0;
                }
        return count;
    };
    const auto waitFor = [&](const std::function<bool(const std::vector<uint32_t>&)>& shown) {
        std::vector<uint32_t> wave;
        // Up to 5 s of playing: the release runs out well within it.
        for (int i = 0; i < 100; ++i)
        {
            Render(*instance, {}, 0.05, kHostBlock);
            PumpMessages(50);
            wave = Capture(kWaveArea);
            if (shown(wave))
                break;
        }
        return wave;
    };
    const auto flat = [&](const std::vector<uint32_t>& wave) {
        return traced(wave, true) > width * 3 / 4 && traced(wave, false) < width / 8;
    };
    const auto rest = waitFor(flat);
    ASSERT_EQ(rest.size(), std::size_t(width * kWaveArea.getHeight()));
    EXPECT_TRUE(flat(rest)) << "the line at rest";
    Play(true, 0.05);
    const auto playing = waitFor([&](const std::vector<uint32_t>& wave) { return traced(wave, false) > width; });
    EXPECT_GT(traced(playing, false), width) << "the chord's cycles leave the middle line";
    Play(false, 0.05);
    EXPECT_TRUE(flat(waitFor(flat))) << "flat again after the release";
}

INSTANTIATE_TEST_SUITE_P(Renderers, MetersRenderer, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "OpenGL" : "Painted"); });

} // namespace
