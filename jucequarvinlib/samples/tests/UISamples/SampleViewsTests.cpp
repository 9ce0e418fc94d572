// The sample views built from a gui file: a generated sine is loaded and
// drawn, markers are dragged onto their parameters, and the ruler drives the
// zoom of the others.
#include "SamplesTestSupport.h"

#include "UISamples/Markers/SampleMarker.h"
#include "UISamples/Ruler/ZoomRuler.h"
#include "UISamples/Viewer/SampleViewer.h"
#include "UISamples/Waveform/SampleWaveformViewer.h"

#include <gtest/gtest.h>

#include <utility>

#include <filesystem>

namespace
{
using namespace SampleViewsTests;
using Samples::EMarker;
using Samples::SampleMarker;
using Samples::SampleWaveformViewer;
using Samples::ZoomRuler;

class SampleViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("sampleviews-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The memory refuses path parameters that are not data.
        ui.builder.generator.params[20].isData = true;
        ASSERT_TRUE(ui.Build("sampleviews_gui.xml")) << ui.builder.GetLastError();
        wave = ui.Find<SampleWaveformViewer>("Wave");
        markers = ui.Find<SampleMarker>("Markers");
        ruler = ui.Find<ZoomRuler>("Ruler");
        ASSERT_NE(wave, nullptr);
        ASSERT_NE(markers, nullptr);
        ASSERT_NE(ruler, nullptr);
        auto& params = ui.builder.generator.params;
        params[10].isData = true;
        params[2].defaultValue = 1.0f;
        params[4].defaultValue = 1.0f;
        ui.builder.generator.Change(2, 1.0f);
        ui.builder.generator.Change(4, 1.0f);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Sets the path parameter and runs the deferred load and the fade.
    void Load(const std::string& path)
    {
        auto& param = ui.builder.generator.params[10];
        param.data.assign(path.begin(), path.end());
        param.data.resize(1024, 0);
        ui.builder.generator.Change(10, 0.0f);
        wave->timerCallback(SampleWaveformViewer::kLoadTimer);
        for (int i = 0; i < 11; ++i)
            wave->timerCallback(SampleWaveformViewer::kFadeTimer);
    }

    juce::Image Render()
    {
        juce::Image image(juce::Image::ARGB, wave->getWidth(), wave->getHeight(), true);
        juce::Graphics g(image);
        wave->PaintWaveform(g);
        return image;
    }

    std::filesystem::path folder;
    BuiltInterface ui;
    SampleWaveformViewer* wave = nullptr;
    SampleMarker* markers = nullptr;
    ZoomRuler* ruler = nullptr;
};

// Rows of a column where the curve colour is strong.
std::vector<int> CurveRows(const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getAlpha() > 200)
            rows.push_back(y);
    return rows;
}

TEST_F(SampleViews, SineCrossesTheMiddleWhereItShould)
{
    const auto path = (folder / "sine.wav").string();
    ASSERT_TRUE(WriteSine(path, 4000, 1, 2.0));
    Load(path);
    EXPECT_EQ(wave->GetLength(), 4000.0);
    EXPECT_FLOAT_EQ(wave->GetFadeAlpha(), 1.0f);
    const juce::Image image = Render();
    // Width 400, two periods: crossings at x 0, 100, 200, 300; peak at 50, trough at 150.
    const int mid = 50, amplitude = int(0.4 * 100 * 0.9);
    const auto peak = CurveRows(image, 50);
    ASSERT_FALSE(peak.empty());
    EXPECT_NEAR(peak.front(), mid - amplitude, 3);
    EXPECT_LT(peak.back(), mid - amplitude + 8);
    const auto trough = CurveRows(image, 150);
    ASSERT_FALSE(trough.empty());
    EXPECT_NEAR(trough.back(), mid + amplitude, 3);
    const auto crossing = CurveRows(image, 100);
    ASSERT_FALSE(crossing.empty());
    EXPECT_LE(crossing.front(), mid + 1);
    EXPECT_GE(crossing.back(), mid - 1);
}

TEST_F(SampleViews, StereoShowsTheSecondChannelAndThreeChannelsAreRefused)
{
    const auto stereo = (folder / "stereo.wav").string();
    ASSERT_TRUE(WriteSine(stereo, 4000, 2, 1.0));
    Load(stereo);
    ASSERT_EQ(wave->GetSamples().size(), 4000u);
    // The second channel is the inverted one: negative in the first half.
    EXPECT_LT(wave->GetSamples()[1000], -0.8f);
    const auto three = (folder / "three.wav").string();
    ASSERT_TRUE(WriteSine(three, 400, 3, 1.0));
    Load(three);
    EXPECT_TRUE(wave->GetSamples().empty());
    // A refused file leaves the length of the last good one.
    EXPECT_EQ(wave->GetLength(), 4000.0);
}

// A viewer whose file hooks are replaced: the load goes through them.
class HookedViewer : public SampleWaveformViewer
{
public:
    using SampleWaveformViewer::SampleWaveformViewer;
    bool OpenSampleFile(const std::string& path, Quarvin::WrapperLib::SampleFile& file) override
    {
        opened.push_back(path);
        return SampleWaveformViewer::OpenSampleFile(path, file);
    }
    double ReadSamples(const std::string&, Quarvin::WrapperLib::SampleFile&, std::vector<float>& samples) override
    {
        samples.assign(10, 0.5f);
        return 10.0;
    }
    std::vector<std::string> opened;
};

TEST_F(SampleViews, LoadGoesThroughTheFileHooks)
{
    const auto path = (folder / "hooked.wav").string();
    ASSERT_TRUE(WriteSine(path, 4000, 1, 1.0));
    HookedViewer hooked("Hooked", &ui.builder.generator, 10);
    auto& param = ui.builder.generator.params[10];
    param.data.assign(path.begin(), path.end());
    hooked.UpdateViewFromModel(10);
    hooked.timerCallback(SampleWaveformViewer::kLoadTimer);
    EXPECT_EQ(hooked.opened, std::vector<std::string>{path});
    EXPECT_EQ(hooked.GetSamples().size(), 10u);
    EXPECT_EQ(hooked.GetLength(), 10.0);
}

TEST_F(SampleViews, FadeAlphaChangesFromTheFirstStep)
{
    const auto path = (folder / "fade.wav").string();
    ASSERT_TRUE(WriteSine(path, 4000, 1, 1.0));
    auto& param = ui.builder.generator.params[10];
    param.data.assign(path.begin(), path.end());
    ui.builder.generator.Change(10, 0.0f);
    wave->timerCallback(SampleWaveformViewer::kLoadTimer);
    ASSERT_EQ(wave->GetSamples().size(), 4000u);
    EXPECT_FLOAT_EQ(wave->GetFadeProgress(), -0.1f);
    EXPECT_EQ(wave->GetFadeAlpha(), 1.0f);
    wave->timerCallback(SampleWaveformViewer::kFadeTimer);
    EXPECT_NEAR(wave->GetFadeAlpha(), 0.0f, 1e-5f);
}

TEST_F(SampleViews, NewZoomAfterALoadShowsTheMiddleHalfSilently)
{
    const auto path = (folder / "period.wav").string();
    ASSERT_TRUE(WriteSine(path, 4000, 1, 1.0));
    Load(path);
    int zooms = 0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(wave->GetSignal("ZoomChanged", entry));
    boost::any_cast<boost::signals2::signal<void(double, double)>*>(entry.value)->connect([&](double, double) {
        ++zooms;
    });
    ASSERT_TRUE(wave->GetSlot("NewZoom", entry));
    boost::any_cast<std::function<void(double, double)>>(entry.value)(0.5, 0.25);
    EXPECT_EQ(zooms, 0);
    const auto& out = wave->GetOutput();
    ASSERT_FALSE(out.pointList);
    ASSERT_EQ(out.top.size(), 399u);
    // One quarter in is the peak, three quarters the trough (y negated).
    EXPECT_NEAR(out.top.front(), -0.9f, 0.02f);
    EXPECT_NEAR(out.top[199], 0.0f, 0.02f);
    EXPECT_NEAR(out.top.back(), 0.9f, 0.02f);
}

TEST_F(SampleViews, LoadReportsLengthsAndTheWholeWindow)
{
    std::vector<std::pair<double, double>> zooms;
    double seconds = -1.0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(wave->GetSignal("ZoomChanged", entry));
    auto* zoomSignal = boost::any_cast<boost::signals2::signal<void(double, double)>*>(entry.value);
    zoomSignal->connect([&](double w, double s) { zooms.emplace_back(w, s); });
    ASSERT_TRUE(wave->GetSignal("LengthChanged", entry));
    boost::any_cast<boost::signals2::signal<void(double)>*>(entry.value)->connect([&](double s) { seconds = s; });
    const auto path = (folder / "one-second.wav").string();
    ASSERT_TRUE(WriteSine(path, 44100, 1, 10.0));
    wave->SetZoom(0.5, 0.25);
    Load(path);
    ASSERT_FALSE(zooms.empty());
    EXPECT_EQ(zooms.front(), std::make_pair(1.0, 0.0));
    EXPECT_DOUBLE_EQ(seconds, 1.0);
    EXPECT_EQ(wave->GetZoomStart(), 0.0);
    // The ruler follows the length, the markers take 1 ms of 1 s as the shortest loop.
    EXPECT_FLOAT_EQ(ruler->GetMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(markers->GetMinLoop(), 0.001f);
    // The same path again does not reload.
    zooms.clear();
    Load(path);
    EXPECT_TRUE(zooms.empty());
}

TEST_F(SampleViews, EmptyPathEmptiesTheViewAndClicksAreReported)
{
    int empty = -1, clicks = 0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(wave->GetSignal("EmptySample", entry));
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int e) { empty = e; });
    ASSERT_TRUE(wave->GetSignal("ClickOnEmptyWaveform", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++clicks; });
    const auto path = (folder / "a.wav").string();
    ASSERT_TRUE(WriteSine(path, 1000, 1, 1.0));
    Load(path);
    EXPECT_EQ(empty, 0);
    wave->mouseDown(WidgetTests::MouseAt(*wave, {10, 10}));
    EXPECT_EQ(clicks, 0);
    Load("");
    EXPECT_EQ(empty, 1);
    EXPECT_TRUE(wave->GetSamples().empty());
    wave->mouseDown(WidgetTests::MouseAt(*wave, {10, 10}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SampleViews, MissingFileLeavesOnlyTheCentreLine)
{
    const auto path = (folder / "before.wav").string();
    ASSERT_TRUE(WriteSine(path, 1000, 1, 1.0));
    Load(path);
    Load((folder / "missing.wav").string());
    EXPECT_TRUE(wave->GetSamples().empty());
    EXPECT_EQ(wave->GetLength(), 1000.0);
    const juce::Image image = Render();
    EXPECT_GT(image.getPixelAt(200, 50).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(200, 20).getAlpha(), 0);
}

TEST_F(SampleViews, DraggingTheStartMarkerMovesItsParameter)
{
    markers->SetMinLoop(0.01f);
    markers->HoverAt(1.0f, 5.0f);
    ASSERT_EQ(markers->GetHover(), EMarker::kStart);
    markers->DragTo(100.0f);
    auto& params = ui.builder.generator.params;
    EXPECT_FLOAT_EQ(params[1].value, 0.25f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kStart), 0.25f);
    // The loop start was pushed along and its parameter written.
    EXPECT_FLOAT_EQ(params[3].value, 0.25f);
    // Dragging past the end stops short of it by the shortest loop.
    markers->DragTo(1000.0f);
    EXPECT_FLOAT_EQ(params[1].value, 0.99f);
}

TEST_F(SampleViews, OutsideValuesAreClampedAndKeptInOrder)
{
    markers->SetMinLoop(0.1f);
    ui.builder.generator.Change(2, 0.5f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kEnd), 0.5f);
    // A preset asks for the start past the end: it stays m before it, and the
    // corrected value is written back.
    ui.builder.generator.Change(1, 0.45f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kStart), 0.4f);
    EXPECT_FLOAT_EQ(ui.builder.generator.params[1].value, 0.4f);
    // Loop end above the end is pulled down to it.
    ui.builder.generator.Change(4, 0.9f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kLoopEnd), 0.5f);
}

TEST_F(SampleViews, ConstraintsOffStopOutsideChangesButNotDrags)
{
    SSignalSlotEntry entry;
    ASSERT_TRUE(markers->RegisterSlotImpl("DeactivateConstraints"));
    ASSERT_TRUE(markers->GetSlot("DeactivateConstraints", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    markers->ApplyMarkerChange(1, false, 0.3f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kStart), 0.0f);
    markers->HoverAt(1.0f, 5.0f);
    markers->DragTo(40.0f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kStart), 0.1f);
}

TEST_F(SampleViews, DoubleClickResetsTheHoveredMarkerEvenWhenUnchanged)
{
    auto& params = ui.builder.generator.params;
    markers->HoverAt(399.0f, 5.0f);
    ASSERT_EQ(markers->GetHover(), EMarker::kEnd);
    params[2].log.clear();
    markers->mouseDoubleClick(WidgetTests::MouseAt(*markers, {399.0f, 5.0f}, {}, 2));
    EXPECT_FALSE(params[2].log.empty());
    EXPECT_FLOAT_EQ(params[2].value, 1.0f);
}

TEST_F(SampleViews, RulerDragZoomsTheOtherViewsWithoutEcho)
{
    int rulerSignals = 0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(ruler->GetSignal("ZoomChanged", entry));
    boost::any_cast<boost::signals2::signal<void(double, double)>*>(entry.value)->connect([&](double, double) {
        ++rulerSignals;
    });
    ruler->Press({200, 10});
    ruler->DragTo({200, 60});  // 50 down: f = 1.5
    EXPECT_EQ(rulerSignals, 1);
    const auto window = ruler->GetWindow();
    EXPECT_NEAR(window.Width(), 1.0 / 1.5, 1e-6);
    EXPECT_NEAR(wave->GetZoomEnd() - wave->GetZoomStart(), window.Width(), 1e-6);
    EXPECT_NEAR(markers->GetView().zoomWidth, window.Width(), 1e-6);
    // A drag of the wave's window arrives back at the ruler without a new signal.
    wave->SetZoom(0.5, 0.25);
    EXPECT_EQ(rulerSignals, 1);
    ruler->mouseDoubleClick(WidgetTests::MouseAt(*ruler, {10, 10}));
    EXPECT_EQ(ruler->GetWindow().start, 0.0);
    EXPECT_EQ(ruler->GetWindow().end, 1.0);
    EXPECT_EQ(wave->GetZoomEnd(), 1.0);
}

TEST(SampleMarkerBuild, ExclusiveShortestLoopAttributesAreRefused)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build("samplemarker_bad_gui.xml"));
    EXPECT_NE(ui.builder.GetLastError().find("exclusive"), std::string::npos);
}

}  // namespace

namespace
{
using Samples::SampleViewer;

class SampleViewerBuilt : public SampleViews
{
protected:
    void SetUp() override
    {
        SampleViews::SetUp();
        viewer = ui.Find<SampleViewer>("Viewer");
        nowhere = ui.Find<SampleViewer>("Nowhere");
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(nowhere, nullptr);
        ui.builder.generator.params[20].isData = true;
        SSignalSlotEntry entry;
        ASSERT_TRUE(viewer->GetSignal("SampleLength", entry));
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([this](int f) { frames = f; });
    }
    void SetMemoryPath(const std::string& path)
    {
        auto& param = ui.builder.generator.params[20];
        param.data.assign(path.begin(), path.end());
        ui.builder.generator.Change(20, 0.0f);
    }
    // Software frame on black; the curve is green.
    int GreenRows(int x)
    {
        juce::Image image(juce::Image::ARGB, viewer->getWidth(), viewer->getHeight(), true);
        juce::Graphics g(image);
        viewer->PaintSmartComponent(g);
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            rows += image.getPixelAt(x, y).getGreen() > 128 ? 1 : 0;
        return rows;
    }

    SampleViewer* viewer = nullptr;
    SampleViewer* nowhere = nullptr;
    int frames = -1;
};

TEST_F(SampleViewerBuilt, FollowsItsMemorySlotAndItsWindow)
{
    const auto path = (folder / "memory.wav").string();
    ASSERT_TRUE(WriteSine(path, 1000, 2, 1.0));
    SetMemoryPath(path);
    EXPECT_EQ(frames, 1000);
    const auto& outlines = viewer->GetOutlines();
    ASSERT_EQ(outlines[0].size(), 200u);
    ASSERT_EQ(outlines[1].size(), 200u);
    // First half of the period: the first channel above the centre (y up), the second below.
    EXPECT_GT(outlines[0][25].second, 60.0f);
    EXPECT_LT(outlines[1][25].second, 45.0f);
    // Two thin shapes at the peak and the trough, each about four pixels thick.
    EXPECT_GE(GreenRows(25), 8);
    // A window on the second half moves the peak to the trough.
    viewer->SetZoom(0.5, 0.5);
    EXPECT_LT(viewer->GetOutlines()[0][50].second, 45.0f);
    // Listening to every slot shows nothing and reports no length.
    viewer->ListenSlot(-1);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(viewer->GetOutlines()[0].empty());
}

TEST_F(SampleViewerBuilt, EmptyViewersShowTheirTextAndReportClicks)
{
    int clicks = 0;
    SSignalSlotEntry entry;
    ASSERT_TRUE(nowhere->GetSignal("ClickOnEmptyWaveform", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++clicks; });
    nowhere->mouseDown(WidgetTests::MouseAt(*nowhere, {5, 5}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(nowhere->GetOutlines()[0].empty());
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics g(image);
    nowhere->PaintSmartComponent(g);
    int inked = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            inked += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the text shows";
}

TEST_F(SampleViewerBuilt, PaintsNoBackgroundLoadedOrEmpty)
{
    // The viewer has a red bg-color and white text; the background is the parent's.
    const auto paint = [this](int& red, int& inked) {
        juce::Image image(juce::Image::ARGB, viewer->getWidth(), viewer->getHeight(), true);
        juce::Graphics g(image);
        viewer->PaintSmartComponent(g);
        red = inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                red += c.getRed() > 200 && c.getGreen() < 50 ? 1 : 0;
                inked += c.getAlpha() > 0 ? 1 : 0;
            }
    };
    int red = -1, inked = -1;
    paint(red, inked);
    EXPECT_EQ(red, 0);
    EXPECT_GT(inked, 0) << "the text shows";
    const auto path = (folder / "loaded.wav").string();
    ASSERT_TRUE(WriteSine(path, 1000, 1, 1.0));
    SetMemoryPath(path);
    ASSERT_FALSE(viewer->GetOutlines()[0].empty());
    paint(red, inked);
    EXPECT_EQ(red, 0);
    EXPECT_GT(GreenRows(25), 0);
}

TEST_F(SampleViewerBuilt, CurveColourFromHexadecimalText)
{
    // Read like an unsigned number in base 16: blanks first, "0x", digits up
    // to the first other character; no number or past 64 bits: transparent white.
    const std::pair<const char*, uint32_t> cases[] = {
        {"FF00FF00", 0xFF00FF00u},      {"green", 0x00FFFFFFu},        {"", 0x00FFFFFFu},
        {"  0xFF112233", 0xFF112233u},  {"FF00FF00zz", 0xFF00FF00u},   {"1FF00FF00", 0xFF00FF00u},
        {"80123456 ", 0x80123456u},     {"FFFFFFFFFFFFFFFFF", 0x00FFFFFFu},
    };
    for (const auto& [text, colour] : cases)
    {
        viewer->SetCurveColour(text);
        EXPECT_EQ(viewer->GetCurveColour().getARGB(), colour) << '"' << text << '"';
    }
}

TEST_F(SampleViewerBuilt, OnlyMinusOneListensToEverySlot)
{
    viewer->ListenSlot(-1);
    EXPECT_EQ(viewer->GetListenedSlot(), MultiSampleMemory::kAllSlots);
    viewer->ListenSlot(-2);
    EXPECT_EQ(viewer->GetListenedSlot(), MultiSampleMemory::kAllSlots - 1) << "widened with its sign: no slot";
    viewer->ListenSlot(0);
    EXPECT_EQ(viewer->GetListenedSlot(), 0u);
}

}  // namespace

namespace
{

class HiddenLoopMarkers : public ::testing::TestWithParam<bool>
{
};

// A start drag that pushes the loop while it is off and hidden: turning the
// loop on spreads it over start..end, since its old place was never seen.
TEST_P(HiddenLoopMarkers, LoopPushedWhileOffSpreadsWhenTurnedOn)
{
    const bool push = GetParam();
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("samplemarker_hidden_gui.xml")) << ui.builder.GetLastError();
    auto* markers = ui.Find<SampleMarker>("Markers");
    ASSERT_NE(markers, nullptr);
    auto& generator = ui.builder.generator;
    // The loop end first: a loop start above a loop end at 0 would be held at 0.
    generator.Change(2, 1.0f);
    generator.Change(4, 0.9f);
    generator.Change(3, 0.2f);
    markers->SetMinLoop(0.01f);
    markers->HoverAt(1.0f, 5.0f);
    ASSERT_EQ(markers->GetHover(), EMarker::kStart);
    markers->DragTo(push ? 200.0f : 40.0f);
    generator.Change(5, 1.0f);
    ASSERT_TRUE(markers->IsLoopActive());
    EXPECT_FLOAT_EQ(generator.params[3].value, push ? 0.5f : 0.2f);
    EXPECT_FLOAT_EQ(generator.params[4].value, push ? 1.0f : 0.9f);
    EXPECT_FLOAT_EQ(markers->GetPosition(EMarker::kLoopStart), push ? 0.5f : 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Drags, HiddenLoopMarkers, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Pushed") : std::string("NotPushed"); });

}  // namespace
