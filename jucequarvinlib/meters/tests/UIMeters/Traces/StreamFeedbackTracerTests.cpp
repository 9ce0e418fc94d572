// The stream trace widget built from interface text over fake data
// parameters: its refusals, the stream titles and their attributes, the grid
// lists, and whole-column pulls from a real stream holder.
#include "UIMeters/Traces/StreamFeedbackTracer.h"
#include "UIMeters/RegisterUIMeters.h"

#include "Interfaces/SpinLockedFloatBuffer.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "MetersTestSupport.h"
#include "OpenGL/GLTestHost.h"
#include "OpenGL/RootViewReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace StreamFeedbackTracerTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Meters;
using DeclarativeUI::SmartComponent;

// Builds a StreamFeedbackTracer from one XML element in a temporary file; the root type is a
// parameter, so the same helper serves a bare component and a full view in a window. Parameters 30
// to 32 are marked as streams but start unbound. A test binds one by storing a buffer's address
// and announcing the change, after which Pull moves whole columns into the history and drawing
// uses up the count of new ones. The helper makes no checks itself, so each test looks at the
// tracer pointer and the error text.
template <typename Root>
class TracerBuildIn
{
public:
    explicit TracerBuildIn(const std::string& element)
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        for (uint32_t id : {30u, 31u, 32u})
            builder.generator.params[id].isData = true;
        // The process number keeps tests running side by side apart, and the counter separates
        // builds within one process.
        const auto file = std::filesystem::temp_directory_path() /
                          ("tracer_" + std::to_string(::getpid()) + "_" + std::to_string(++sCount) + ".xml");
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete and closed before BuildUI opens it.
        std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"600\" h=\"300\">" << element
                            << "</components></rootnode>";
        built = builder.BuildUI(file.string(), "", false);
        std::filesystem::remove(file);
        // Null when the element was refused, since the lookup then has no such widget to cast.
        tracer = dynamic_cast<StreamFeedbackTracer*>(builder.FindWidget("Trace"));
    }
    std::string Error() const { return builder.GetLastError(); }

    Root root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    bool built = false;
    StreamFeedbackTracer* tracer = nullptr;
    // Each root type gets its own counter, so two instantiations can arrive at the same name. That
    // does no harm in sequence, because the file is removed right after the build.
    static inline int sCount = 0;
};
using TracerBuild = TracerBuildIn<SmartComponent>;

// The tracer is 400 pixels wide and 100 high; the sample counts and pixel positions in the tests
// follow from these sizes.
std::string Element(const std::string& attributes, const std::string& params = "<multiple_params param=\"30\"/>")
{
    return "<streamfeedbacktracer title=\"Trace\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" " + attributes + ">" + params +
           "</streamfeedbacktracer>";
}

// The name becomes the test's suffix, so it has to be unique and made of letters, digits or
// underscores.
struct RefusalCase
{
    const char* name;
    const char* attributes;
    const char* message;
};

class TracerRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(TracerRefusals, LeaveTheElementOut)
{
    TracerBuild build(Element(GetParam().attributes));
    EXPECT_EQ(build.tracer, nullptr);
    EXPECT_NE(build.Error().find(GetParam().message), std::string::npos) << build.Error();
}

// The upper bound of the padding is exclusive, so 0.5 itself is refused. Numbers appear in the
// messages with six decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, TracerRefusals,
    ::testing::Values(RefusalCase{"NoStream", "", "Trace: You must specify at least one stream"},
                      RefusalCase{"HalfPadding", "nb-audio-streams=\"1\" y-relative-padding=\"0.5\"",
                                  "y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
                      RefusalCase{"NegativePadding", "nb-audio-streams=\"1\" y-relative-padding=\"-0.1\"",
                                  "but is -0.100000"},
                      RefusalCase{"NotANumber", "nb-audio-streams=\"1\" x-grid-lines=\"0.5,abc\"",
                                  "Cannot convert abc to float in attribute x-grid-lines"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamFeedbackTracer, RefusesAParameterThatIsNotAStream)
{
    // Parameter 40 is not among those the helper marks as streams.
    TracerBuild build(Element("nb-val-streams=\"1\"", "<multiple_params param=\"40\"/>"));
    EXPECT_EQ(build.tracer, nullptr);
    EXPECT_NE(build.Error().find("param must be a stream data."), std::string::npos) << build.Error();
}

TEST(StreamFeedbackTracer, ReadsEachStreamsAttributesUnderItsTitle)
{
    // Audio streams come first, then value streams, and each kind counts from 0. The list of
    // streams has the same order, so ValStream0 is at index 2 below.
    EXPECT_EQ(StreamFeedbackTracer::Titles(2, 1),
              (std::vector<std::string>{"AudioStream0", "AudioStream1", "ValStream0"}));
    TracerBuild build(Element("nb-audio-streams=\"2\" nb-val-streams=\"1\" y-relative-padding=\"0\" bipolar=\"1\" "
                              "AudioStream1-line-color=\"FF102030\" AudioStream1-invert=\"1\" "
                              "ValStream0-color=\"FF00FF00\" ValStream0-default=\"0.5\" x-grid-lines=\"1, 2\"",
                              "<multiple_params param=\"30\"/><multiple_params param=\"31\"/>"
                              "<multiple_params param=\"32\"/>"));
    ASSERT_NE(build.tracer, nullptr) << build.Error();
    const auto& streams = build.tracer->GetStreams();
    ASSERT_EQ(streams.size(), 3u);
    // AudioStream0 has no attributes here and shows the defaults; its line colour has zero alpha.
    EXPECT_EQ(streams[0].colour, 0xFFFFE4C4u);
    EXPECT_EQ(streams[0].lineColour, 0x00FFFFFFu);
    EXPECT_EQ(streams[1].lineColour, 0xFF102030u);
    EXPECT_TRUE(streams[1].invert);
    EXPECT_EQ(streams[2].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(streams[2].defaultValue, 0.5f);
    EXPECT_TRUE(build.tracer->GetSettings().bipolar);
    EXPECT_FLOAT_EQ(build.tracer->GetSettings().padding, 0.0f);
    // The blank after the comma in the list is accepted.
    EXPECT_EQ(build.tracer->GetSettings().xGridLines, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(build.tracer->IsOpenGLRendered());
}

TEST(StreamFeedbackTracer, PullsWholeColumnsOnceEveryStreamIsBound)
{
    // Declared before the build so that it is destroyed after the tracer that holds its address.
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    stream.SetLength(48000.f);
    TracerBuild build(Element("nb-audio-streams=\"1\" AudioStream0-default=\"0.25\""));
    ASSERT_NE(build.tracer, nullptr) << build.Error();
    auto* tracer = build.tracer;
    EXPECT_EQ(tracer->Pull(), 0u) << "no stream yet";
    auto& param = build.builder.generator.params[30];
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    param.data.resize(sizeof(address));
    std::memcpy(param.data.data(), &address, sizeof(address));
    // The address has to be in place before this call, because the tracer looks it up in response.
    // Binding then starts the timer and takes over the stream's length as the sample rate.
    build.builder.generator.Change(30, 0.f);
    EXPECT_TRUE(tracer->isTimerRunning());
    EXPECT_FLOAT_EQ(tracer->GetSampleRate(), 48000.f);
    // 3 s at 48 kHz over 400 px: 360 samples a column.
    ASSERT_EQ(tracer->GetStreams()[0].history.Size(), 144000u);
    // The history has its full size from the start, filled with the stream's default, so the
    // oldest entry is 0.25 before any sound has arrived.
    EXPECT_FLOAT_EQ(tracer->GetStreams()[0].history.At(0), 0.25f);
    // Clears the count of new columns, so that the pulls below are counted from 0.
    tracer->UpdateGeometry();
    EXPECT_EQ(tracer->GetNewColumns(), 0u);
    std::vector<float> block(1000, 0.5f);
    ASSERT_EQ(stream.TryAppend(block.data(), uint32_t(block.size())), 1000u);
    // 1000 samples hold two whole columns of 360; the other 280 wait for the next pull.
    EXPECT_EQ(tracer->Pull(), 2u);
    EXPECT_EQ(tracer->GetNewColumns(), 2u);
    const auto& history = tracer->GetStreams()[0].history;
    EXPECT_FLOAT_EQ(history.At(history.Size() - 1), 0.5f);
    // The two columns take the newest 720 entries, so the one just before them still has the
    // default.
    EXPECT_FLOAT_EQ(history.At(history.Size() - 721), 0.25f);
    // The 280 left over make a column with 80 more.
    block.assign(80, 0.5f);
    stream.TryAppend(block.data(), uint32_t(block.size()));
    // 280 + 80 = 360, exactly one column. Had the remainder been dropped, the result would be 0.
    EXPECT_EQ(tracer->Pull(), 1u);
}

TEST(StreamFeedbackTracer, HiddenItRunsNoTimerUntilItShowsAgain)
{
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    stream.SetLength(48000.f);
    TracerBuild build(Element("nb-audio-streams=\"1\""));
    ASSERT_NE(build.tracer, nullptr) << build.Error();
    auto* tracer = build.tracer;
    // Before its stream is bound there is nothing to pull.
    tracer->timerCallback();
    EXPECT_FALSE(tracer->isTimerRunning());
    // Being shown is not enough to start the timer; a stream must be bound too.
    tracer->OnShowingChanged(true);
    EXPECT_FALSE(tracer->isTimerRunning());
    auto& param = build.builder.generator.params[30];
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    param.data.resize(sizeof(address));
    std::memcpy(param.data.data(), &address, sizeof(address));
    build.builder.generator.Change(30, 0.f);
    ASSERT_TRUE(tracer->isTimerRunning());
    // The test's tree is on no screen: the first tick stops the timer.
    tracer->timerCallback();
    EXPECT_FALSE(tracer->isTimerRunning());
    // The binding survives being hidden, so showing the tracer restarts the timer without another
    // parameter change.
    tracer->OnShowingChanged(true);
    EXPECT_TRUE(tracer->isTimerRunning());
    tracer->OnShowingChanged(false);
    EXPECT_FALSE(tracer->isTimerRunning());
}

// Must run while an OpenGL context is current, and y counts from the bottom row.
juce::Colour ReadPixel(int x, int y)
{
    GLubyte rgba[4] = {};
    juce::gl::glReadPixels(x, y, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// A steady 0.5 fills the newest columns up to half the drawing height, more
// opaque at the right; the oldest columns still show the default 0.
TEST(StreamFeedbackTracerGL, EnvelopeFillsUpToItsLevelAtTheRight)
{
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    stream.SetLength(48000.f);
    TracerBuild build(Element("nb-audio-streams=\"1\" nb-seconds-shown=\"0.1\" y-relative-padding=\"0\" "
                              "AudioStream0-color=\"FF00FF00\""));
    ASSERT_NE(build.tracer, nullptr) << build.Error();
    auto& param = build.builder.generator.params[30];
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    param.data.resize(sizeof(address));
    std::memcpy(param.data.data(), &address, sizeof(address));
    build.builder.generator.Change(30, 0.f);
    // 0.1 s at 48 kHz on 400 px: 12 samples a column; 100 columns of 0.5.
    std::vector<float> block(1200, 0.5f);
    ASSERT_EQ(stream.TryAppend(block.data(), uint32_t(block.size())), 1200u);
    // 1200 samples at 12 a column make 100 columns, so the sound covers x from 300 to 399 and
    // everything further left keeps the default.
    ASSERT_EQ(build.tracer->Pull(), 100u);
    JuceTestSupport::GLTestHost host(400, 100, true);
    juce::Colour inside, above, old;
    ASSERT_TRUE(host.Run([&] {
        using namespace juce::gl;
        // The test prepares the target itself: opaque black, an empty stencil and ordinary alpha
        // blending. Without blending, the fill's alpha would not mix its colour with the black
        // behind it.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        build.tracer->RenderOpenGLWithinParentContext();
        // With no padding, 0.5 reaches row 50 of 100 from the bottom. Row 25 is therefore inside
        // the envelope and row 75 above it, while x = 100 lies in the old columns.
        inside = ReadPixel(395, 25);
        above = ReadPixel(395, 75);
        old = ReadPixel(100, 25);
    }));
    // Rendering has brought the geometry up to date, which uses up the 100 new columns.
    EXPECT_EQ(build.tracer->GetNewColumns(), 0u);
    // The fill's alpha at the right edge, a quarter up: about 0.95 of the colour.
    EXPECT_GT(inside.getGreen(), 200) << inside.toString();
    EXPECT_LT(above.getGreen(), 10) << above.toString();
    EXPECT_LT(old.getGreen(), 10) << old.toString();
}

// In an editor's root view over a plain background: the pass draws the
// envelope with its fade across the height as well as along the time, and
// without the pass the component paints the same fade.
class TracerInRootView : public ::testing::TestWithParam<bool>
{
};

// Runs once with the OpenGL pass and once with ordinary painting, and holds both to the same pixel
// limits, so the two ways of drawing cannot drift far apart.
TEST_P(TracerInRootView, TheEnvelopeFadesAwayFromTheZeroLineWithOrWithoutThePass)
{
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    stream.SetLength(48000.f);
    TracerBuildIn<DeclarativeUI::ViewComp> build(Element("nb-audio-streams=\"1\" nb-seconds-shown=\"0.1\" "
                                                         "y-relative-padding=\"0\" AudioStream0-color=\"FF00FF00\""));
    ASSERT_NE(build.tracer, nullptr) << build.Error();
    // On black, any green that is read back comes from the envelope.
    build.root.mBackgroundColour = juce::Colours::black;
    auto& param = build.builder.generator.params[30];
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    param.data.resize(sizeof(address));
    std::memcpy(param.data.data(), &address, sizeof(address));
    build.builder.generator.Change(30, 0.f);
    std::vector<float> block(1200, 0.5f);
    ASSERT_EQ(stream.TryAppend(block.data(), uint32_t(block.size())), 1200u);
    ASSERT_EQ(build.tracer->Pull(), 100u);
    // The window has the size of the gui's root element, 600 by 300, so pixel positions match the
    // tracer's own coordinates, which start at 0, 0.
    JuceTestSupport::RootViewWindow window(build.root, 600, 300);
    ASSERT_TRUE(window.ShowFreshFrame());
    const bool pass = GetParam();
    if (!pass)
    {
        // Switching the pass off does not take effect at once, so the test runs the message loop
        // until the change shows. Reading straight away could still find the last frame of the
        // pass.
        build.root.SetOpenGLRendering(false);
        build.tracer->repaint();
        // Until the pass has let go of the tracer and the paint shows the envelope.
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] {
            const auto now = window.ReadBack();
            // Both conditions are needed: the transparent area empties when the pass lets go, but
            // the painted envelope may reach the window later. An empty read-back counts as not
            // ready.
            return DeclarativeUI::OpenGLScreens::TransparentArea(build.root.GetRenderContext()).isEmpty() &&
                   !now.empty() && window.At(now, 395, 55).getGreen() > 180;
        }, 5000));
    }
    else
        EXPECT_FALSE(DeclarativeUI::OpenGLScreens::TransparentArea(build.root.GetRenderContext()).isEmpty())
            << "the pass drew the tracer";
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    // The newest column, near the zero line (the bottom) and near the
    // envelope's top (half the height); rows from the top.
    const juce::Colour low = window.At(shown, 395, 94), high = window.At(shown, 395, 55);
    EXPECT_GT(high.getGreen(), 180) << high.toString();
    // The margin of 10 makes a flat fill fail: the colour has to be clearly stronger near the zero
    // line than near the envelope's top.
    EXPECT_GE(low.getGreen(), high.getGreen() + 10) << low.toString() << " " << high.toString();
    EXPECT_LT(window.At(shown, 395, 30).getGreen(), 10) << "above the envelope";
    build.root.SetOpenGLRendering(true);
}

// The flag is turned into a readable suffix, so a failure names the way of drawing it came from.
INSTANTIATE_TEST_SUITE_P(Passes, TracerInRootView, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "ThePass" : "Painted"); });

}  // namespace

} // namespace StreamFeedbackTracerTestsLocal
