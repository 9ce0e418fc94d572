// The spectrum widget built from gui files over real stream holders: the
// refused elements, the pulled analysis, the slots, the rest and the drawing.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/Spectrum/Spectrum.h"

#include "Interfaces/SpinLockedFloatBuffer.h"
#include "MetersTestSupport.h"
#include "OpenGL/GLTestHost.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace SpectrumTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;

// Drives Spectrum widgets without waiting for real time. SetUp stores the addresses of two sample
// buffers in fake parameters, Build then loads the gui file, and each Tick appends a block to a
// buffer and calls Pull, which moves it into the analysis. The tests read the outcome at
// successive stages: levels per column, grid, colours, curve geometry and finally drawn pixels.
// The refusal cases share the same bound parameters but build from small files they write
// themselves.
constexpr uint32_t kStream = 10;
constexpr uint32_t kSecond = 13;
// This parameter exists but carries no stream, so the refusal case that names it gets past the
// check for a missing parameter and stops at the one for stream data.
constexpr uint32_t kPlain = 12;

class SpectrumWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        first.SetLength(44100.f);
        second.SetLength(44100.f);
        Bind(kStream, &first);
        Bind(kSecond, &second);
        builder.SetFloats(kPlain, {});
        // Cleared after SetFloats, so the parameter counts as plain whatever that call has set.
        builder.generator.params[kPlain].isData = false;
    }
    // The parameter carries the buffer's address, not samples. The widget works on the test's own
    // buffer, which therefore has to outlive it.
    void Bind(uint32_t id, Quarvin::WrapperLib::SpinLockedFloatBuffer* stream)
    {
        auto& param = builder.generator.params[id];
        param.isData = true;
        const uint64_t address = reinterpret_cast<uintptr_t>(stream);
        param.data.resize(sizeof(address));
        std::memcpy(param.data.data(), &address, sizeof(address));
    }
    // Loads the gui file on the first call only; later calls look up another widget in the same
    // tree. A failed load is not retried. Failures are recorded without stopping the test, so
    // callers must check the returned pointer before using it.
    Spectrum* Build(const std::string& title)
    {
        if (!built)
        {
            EXPECT_TRUE(builder.BuildUI(MetersTests::kData + "spectrum_gui.xml", "", false)) << builder.GetLastError();
        }
        built = true;
        auto* spectrum = dynamic_cast<Spectrum*>(builder.FindWidget(title));
        EXPECT_NE(spectrum, nullptr);
        return spectrum;
    }
    // One pull period of a sine (or silence) on a stream, then one tick.
    void Tick(Spectrum& spectrum, Quarvin::WrapperLib::SpinLockedFloatBuffer& stream, double frequency,
              double amplitude, int samples = 441)
    {
        // The sample counter runs on across calls, which keeps the sine's phase continuous from
        // block to block; restarting it at 0 would put a click at each border. The default of 441
        // samples is 10 ms at 44.1 kHz.
        std::vector<float> block(static_cast<std::size_t>(samples));
        for (auto& v : block)
            v = float(amplitude * std::sin(6.283185307179586 * frequency * double(played++) / 44100.0));
        stream.TryAppend(block.data(), uint32_t(block.size()));
        spectrum.Pull();
    }
    // With equal maxima the first column wins. An empty vector gives 0.
    static std::size_t PeakColumn(const std::vector<float>& db)
    {
        return std::size_t(std::max_element(db.begin(), db.end()) - db.begin());
    }

    // Members are destroyed in reverse order, so the builder and the root go before the buffers
    // whose addresses the widgets were given.
    Quarvin::WrapperLib::SpinLockedFloatBuffer first, second;
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    uint64_t played = 0;
    bool built = false;
};

TEST_F(SpectrumWidget, ReadsItsAttributesAndBindsEveryStream)
{
    Spectrum* one = Build("Spectrum");
    Spectrum* pair = Build("Pair");
    ASSERT_TRUE(one && pair);
    EXPECT_TRUE(one->IsOpenGLRendered());
    EXPECT_TRUE(one->HasSources());
    EXPECT_TRUE(pair->HasSources());
    EXPECT_EQ(one->GetAnalysis().FftSize(), 4096u);
    EXPECT_EQ(one->GetAnalysis().Hop(), 2048u);
    EXPECT_EQ(pair->GetAnalysis().Hop(), 512u);
    EXPECT_EQ(one->GetAnalysis().ColumnCentres().size(), 256u);
    EXPECT_FLOAT_EQ(one->GetDisplay().minDb, -100.f);
    EXPECT_EQ(one->GetColours(), std::vector<uint32_t>{0xFF20C0FFu});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(pair->GetColours(), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));
    EXPECT_EQ(pair->GetDisplay().mode, Spectrum::kPlainCurveOutlined);
    EXPECT_FLOAT_EQ(pair->GetDisplay().minDb, std::numeric_limits<float>::max()) << "automatic range starts empty";
    EXPECT_EQ(one->GetGrid().major.size(), 3u);
    EXPECT_EQ(pair->GetGrid().major.size(), 4u) << "linear axis: 5, 10, 15, 20 kHz";
}

TEST_F(SpectrumWidget, AKilohertzSinePeaksAtItsColumnThenSilenceComesToRest)
{
    Spectrum* spectrum = Build("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    spectrum->InitAfterAllGUILoaded(&root);
    EXPECT_TRUE(spectrum->IsPulling());
    // 60 ticks bring 26460 samples: the 4096 window fills and then moves on by ten hops of 2048,
    // which gives the smoothing time to settle.
    for (int tick = 0; tick < 60; ++tick)
        Tick(*spectrum, first, 1000.0, 0.5);
    const auto& analysis = spectrum->GetAnalysis();
    ASSERT_TRUE(analysis.HasSignal(0));
    // This reference is read again after the silence, so the later check relies on it following
    // the analysis's current levels.
    const auto& db = analysis.LevelDb(0);
    const std::size_t expected = analysis.ColumnOf(1000.f);
    EXPECT_NEAR(double(PeakColumn(db)), double(expected), 1.0);
    // Amplitude 0.5 reads about -6 dB once the smoothing has settled.
    EXPECT_NEAR(db[PeakColumn(db)], -6.0f, 1.0f);
    EXPECT_TRUE(spectrum->IsPulling());

    int ticks = 0;
    // Silence has to be fed as samples for the curve to decay. The limit of 2000 ticks, 20 s of
    // audio, makes a curve that does not come to rest fail the check below instead of hanging the
    // test.
    while (!spectrum->IsResting() && ticks < 2000)
    {
        Tick(*spectrum, first, 0.0, 0.0);
        ++ticks;
    }
    EXPECT_TRUE(spectrum->IsResting()) << "the pull stops once the curve has decayed";
    EXPECT_FALSE(analysis.HasSignal(0));
    EXPECT_TRUE(std::all_of(db.begin(), db.end(), [](float v) { return v <= SpectrumAnalysis::kSilentDb; }));
    // A sound wakes it again.
    for (int tick = 0; tick < 12 && !spectrum->IsPulling(); ++tick)
        Tick(*spectrum, first, 1000.0, 0.5);
    // Up to 12 ticks, 5292 samples, have gone in by now, which is more than a full window of 4096.
    // The loop ends early once the pull has resumed.
    EXPECT_TRUE(spectrum->IsPulling());
}

TEST_F(SpectrumWidget, HiddenItRunsNoTimerAndShownItStartsFromTheSoundOfNow)
{
    Spectrum* spectrum = Build("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    spectrum->InitAfterAllGUILoaded(&root);
    ASSERT_TRUE(spectrum->IsPulling());
    // The test's tree is on no screen: at its first tick the spectrum stops
    // its timer instead of polling the stream while nothing is shown.
    std::vector<float> block(4410, 0.5f);
    first.TryAppend(block.data(), uint32_t(block.size()));
    // Called by hand, so the test does not depend on a running message loop.
    spectrum->timerCallback();
    EXPECT_FALSE(spectrum->isTimerRunning());
    // Shown again, what arrived meanwhile is dropped and the pull resumes.
    first.TryAppend(block.data(), uint32_t(block.size()));
    spectrum->OnShowingChanged(true);
    EXPECT_TRUE(spectrum->IsPulling());
    // Drain returns how many samples were still waiting. Zero shows that the backlog was discarded
    // on showing; otherwise up to two blocks of 4410 old samples would be analysed as if they were
    // new.
    EXPECT_EQ(first.Drain(block.data(), uint32_t(block.size())), 0u);
    spectrum->OnShowingChanged(false);
    EXPECT_FALSE(spectrum->isTimerRunning());
}

TEST_F(SpectrumWidget, SlotsColourShowHideAndRange)
{
    Spectrum* pair = Build("Pair");
    ASSERT_NE(pair, nullptr);
    // 20 blocks of 220 give each stream 4400 samples, just over one window.
    for (int tick = 0; tick < 20; ++tick)
    {
        // Both streams advance the same sample counter, so each one misses the 220 samples given
        // to the other. At 3 kHz that gap is about 14.97 cycles, nearly a whole number, so the
        // sine stays almost continuous in both.
        Tick(*pair, first, 3000.0, 0.5, 220);
        Tick(*pair, second, 3000.0, 0.5, 220);
    }
    ASSERT_TRUE(pair->GetAnalysis().HasSignal(1));
    // Kept as the settled level to compare with once the stream has been hidden and shown.
    const float before = pair->GetAnalysis().LevelDb(1)[pair->GetAnalysis().ColumnOf(3000.f)];

    // The slot counts streams from 1 while the analysis counts from 0: 2 addresses index 1, and 0
    // and 3 match neither stream.
    pair->DisplaySpectrum(0, 0);
    pair->DisplaySpectrum(3, 0);
    EXPECT_TRUE(pair->GetAnalysis().IsVisible(0) && pair->GetAnalysis().IsVisible(1)) << "outside 1..2: no stream";
    pair->DisplaySpectrum(2, 0);
    EXPECT_FALSE(pair->GetAnalysis().IsVisible(1));
    pair->DisplaySpectrum(2, 1);
    EXPECT_TRUE(pair->GetAnalysis().IsVisible(1));
    // 512 samples are exactly one hop of this widget, so the restarted smoothing takes about one
    // step and is still well below its settled level.
    Tick(*pair, second, 3000.0, 0.5, 512);
    EXPECT_LT(pair->GetAnalysis().LevelDb(1)[pair->GetAnalysis().ColumnOf(3000.f)], before - 3.0f)
        << "shown again, the smoothing starts from zero";

    // One call recolours both streams.
    pair->SetSpectrumColour("ff00ff00");
    EXPECT_EQ(pair->GetColours(), (std::vector<uint32_t>{0xFF00FF00u, 0xFF00FF00u}));
    // Leading blanks and a 0x prefix are accepted, and the first two digits are the alpha.
    pair->SetSpectrumColour("  0x80112233");
    EXPECT_EQ(pair->GetColours()[1], 0x80112233u);
    // Text that is not hexadecimal gives white with zero alpha, which draws nothing visible.
    pair->SetSpectrumColour("green");
    EXPECT_EQ(pair->GetColours()[0], 0x00FFFFFFu);

    // The automatic range widens over the curve; a click empties it.
    pair->BuildCurveGeometry(0);
    // An empty range has its minimum at the largest float and so fails this comparison; passing it
    // shows that building the geometry took in the curve's levels.
    EXPECT_LT(pair->GetDisplay().minDb, pair->GetDisplay().maxDb);
    EXPECT_GE(pair->GetDisplay().minDb, -280.f);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.f, 0.f, 0.f, 0.f, 0.f,
                                 pair, pair, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // The handler is called directly with a hand-made event, so no window or real pointer is
    // involved.
    pair->mouseDown(click);
    EXPECT_FLOAT_EQ(pair->GetDisplay().minDb, std::numeric_limits<float>::max());
    // A fixed scale replaces the range that the click has just emptied.
    pair->SetDbScale(-90, -10);
    EXPECT_FLOAT_EQ(pair->GetDisplay().minDb, -90.f);
    EXPECT_FLOAT_EQ(pair->GetDisplay().maxDb, -10.f);
    // A range of no width draws on the bottom edge instead of dividing by zero.
    pair->SetDbScale(-40, -40);
    pair->BuildCurveGeometry(0);
    // Dividing by the zero width would give infinity or NaN, and this check catches both.
    for (float v : pair->GetGeometry(0).points)
        EXPECT_TRUE(std::isfinite(v));
}

// The attributes are pasted unchanged into the element's tag. The message may be just a part of
// the error text.
struct Refusal
{
    const char* attributes;
    const char* message;
};

// Inherits the widget fixture so that parameter 10 is a bound stream and 12 a plain one before the
// bad element is built.
class SpectrumRefusal : public SpectrumWidget, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(SpectrumRefusal, RefusesTheElementWithItsMessage)
{
    // ctest runs each case in its own process at once: one file per process.
    const std::string path = ::testing::TempDir() + "/bad-spectrum-" + std::to_string(::getpid()) + "_gui.xml";
    {
        // The inner block closes the file, which flushes its text to disk before BuildUI reads it.
        std::ofstream file(path);
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" w=\"300\" "
                "h=\"200\"><spectrum title=\"S\" x=\"0\" y=\"0\" w=\"100\" h=\"50\" "
             << GetParam().attributes << "/></components></rootnode>\n";
    }
    EXPECT_FALSE(builder.BuildUI(path, "", false));
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
    std::remove(path.c_str());
}

// Apart from the first two cases, each names the valid stream 10, so the fault in its other
// attributes is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Elements, SpectrumRefusal,
    ::testing::Values(Refusal{"", "S: Stream parameter ID is mandatory."},
                      Refusal{"param=\"12\"", "param must be a stream data."},
                      Refusal{"param=\"10\" alpha-mapping-order=\"0\"", "can't have 0 order"},
                      Refusal{"param=\"10\" window-size-samples=\"1000\"",
                              "S: Parameter window-size-samples must be a power of two."},
                      Refusal{"param=\"10\" window-size-samples=\"0\"", "window-size-samples"},
                      Refusal{"param=\"10\" hop-size-ms=\"10\" overlap-factor=\"2\"",
                              "S: hop-size and overlap-factor are exclusive."},
                      Refusal{"param=\"10\" frequency-axis=\"octave\"",
                              "has unknown value: octave. Can only be log or lin"},
                      Refusal{"param=\"10\" display-mode=\"bars\"", "display-mode has unknown value: bars"},
                      Refusal{"param=\"10\" db-lines-interval=\"0\"", "db-lines-interval"}));

// Needs a current OpenGL context, so it is called from inside the host's Run. Rows count from the
// bottom, as OpenGL does.
juce::Colour ReadPixel(int x, int y)
{
    using namespace juce::gl;
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

TEST_F(SpectrumWidget, KilohertzPeakIsDrawnOnItsGridLine)
{
    Spectrum* spectrum = Build("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    for (int tick = 0; tick < 60; ++tick)
        Tick(*spectrum, first, 1000.0, 0.5);
    const auto& major = spectrum->GetGrid().major;
    ASSERT_EQ(major.size(), 3u);
    // Index 1 of the three major lines, 100 Hz, 1 kHz and 10 kHz.
    const int line = int(std::lround(major[1].x));
    const auto& db = spectrum->GetAnalysis().LevelDb(0);
    const int peak = int(PeakColumn(db));
    EXPECT_NEAR(peak, line, 2) << "the 1 kHz line and the peak column";

    // 256 pixels across match the widget's 256 columns, so a column index serves directly as a
    // pixel's x.
    JuceTestSupport::GLTestHost host(256, 120, true);
    // -6 dB in a -100 .. 0 range: the curve's tip is 94 % up.
    const int tipY = int(std::lround((db[std::size_t(peak)] + 100.f) * 120.f / 100.f));
    // At -6 dB the tip's row is (-6 + 100) x 120 / 100 = 112.8, rounded to 113. The scan covers
    // three columns and rows 109 to 116 around it, since smoothing of edges can blend some of
    // these pixels away from the exact colour.
    int tipPixels = 0;
    juce::Colour hundredLine, empty;
    ASSERT_TRUE(host.Run([&] {
        spectrum->RenderOpenGLWithinParentContext();
        for (int x = peak - 1; x <= peak + 1; ++x)
            for (int y = tipY - 4; y <= std::min(119, tipY + 3); ++y)
                tipPixels += ReadPixel(x, y) == juce::Colour(0xFF20C0FFu) ? 1 : 0;
        // Pixels are read inside the callback, while the context is current; the checks follow
        // after it. One column to the right still hits the line because it is two pixels wide.
        hundredLine = ReadPixel(int(std::lround(major[0].x)) + 1, 60);
        empty = ReadPixel(int(std::lround((major[1].x + major[2].x) / 2.f)) - 20, 110);
    }));
    EXPECT_GT(tipPixels, 2) << "the curve's tip at the 1 kHz line";
    EXPECT_EQ(hundredLine, juce::Colour(0xFF808080u)) << "a major line, two pixels wide: " << hundredLine.toString();
    EXPECT_EQ(empty.getRed(), 0) << empty.toString();
}

}  // namespace

} // namespace SpectrumTestsLocal
