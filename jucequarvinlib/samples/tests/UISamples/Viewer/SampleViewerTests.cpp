// The sample viewer as a derived viewer and odd records see it: the margins
// it asks for, the hooks around its drawing, and the length it reports for
// a record whose sample rate cannot give seconds.
#include "UISamples/SamplesTestSupport.h"

#include "UISamples/Viewer/SampleViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace SampleViewsTests;
using Quarvin::JuceQuarvinLib::MultiSampleMemory;
using Samples::SampleViewer;

// One slot whose "file" is a 1000-frame ramp at the rate the test chooses.
class RampMemory : public MultiSampleMemory
{
public:
    // Parameter 20 is bound as the path of the single slot, and the tests pass that same id to
    // UpdateViewFromModel to make the slot load.
    RampMemory()
        : MultiSampleMemory("Memory",
                            Binding{{{"sample-path-1", 20}}, [](int32_t) { return true; },
                                    [](int32_t) { return std::string("ramp"); }, {}},
                            1)
    {
    }
    // Stands in for reading a file: the path is ignored and the ramp is built in memory, so no
    // fixture has to exist on disk.
    bool LoadSampleData(const std::string&, Sample& sample, std::string&, uint64_t) override
    {
        sample.mChannels = 1;
        sample.mSampleRate = rate;
        sample.mFrames = 1000;
        sample.mFirst.resize(1000);
        for (size_t i = 0; i < 1000; ++i)
            sample.mFirst[i] = float(i) / 1000.0f;
        return true;
    }
    // Copied into the sample while loading, so a test must set it before it calls
    // UpdateViewFromModel.
    float rate = 44100.0f;
};

// Asks for a tenth of the width as margin on each side and none vertically, and records the hooks
// in call order together with the size they were given.
struct Viewer : SampleViewer
{
    explicit Viewer(MultiSampleMemory& memory) : SampleViewer("Viewer", &memory, 0, juce::Colours::white) {}
    void GetMargins(int& horizontal, float& vertical, float width, float) override
    {
        horizontal = int(width / 10.0f);
        vertical = 0.0f;
    }
    void OnBeforeDrawing(float w, float h) override { calls.push_back("before " + Size(w, h)); }
    void OnAfterDrawing(float w, float h) override { calls.push_back("after " + Size(w, h)); }
    static std::string Size(float w, float h) { return std::to_string(int(w)) + "x" + std::to_string(int(h)); }
    std::vector<std::string> calls;
};

struct RateCase
{
    const char* name;
    float rate;
    double seconds;
};

class ViewerLength : public ::testing::TestWithParam<RateCase>
{
};

} // namespace

// The listener is connected before the update, because the length is sent during
// UpdateViewFromModel and a later connection would miss it.
TEST_P(ViewerLength, IsFramesOverRateOrNoneWithoutARate)
{
    // Declared before the viewer, which keeps a pointer to it, so that it is destroyed after the
    // viewer.
    RampMemory memory;
    memory.rate = GetParam().rate;
    SampleViewer viewer("Viewer", &memory, 0, juce::Colours::white);
    std::vector<double> lengths;
    SSignalSlotEntry entry;
    ASSERT_TRUE(viewer.GetSignal("LengthChanged", entry));
    // The entry holds the signal as an untyped pointer, and the cast throws unless the type
    // matches exactly.
    boost::any_cast<boost::signals2::signal<void(double)>*>(entry.value)->connect([&](double s) {
        lengths.push_back(s);
    });
    memory.UpdateViewFromModel(20);
    ASSERT_EQ(lengths.size(), 1u) << "a slot with audio always reports its length";
    EXPECT_TRUE(std::isfinite(lengths[0]));
    EXPECT_DOUBLE_EQ(lengths[0], GetParam().seconds);
}

// With 1000 frames a rate of 1000 gives one second. A plain division would give infinity for zero,
// a negative length for -44100 and NaN for NaN, and each of these must be reported as 0.
INSTANTIATE_TEST_SUITE_P(Rates, ViewerLength,
                         ::testing::Values(RateCase{"Usual", 1000.0f, 1.0}, RateCase{"Zero", 0.0f, 0.0},
                                           RateCase{"Negative", -44100.0f, 0.0},
                                           RateCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.0}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST(SampleViewerMargins, ADerivedViewersMarginsPlaceTheOutlineAndHooksFrameTheDrawing)
{
    RampMemory memory;
    Viewer viewer(memory);
    viewer.setBounds(0, 0, 200, 100);
    // Margins of 200 / 10 = 20 on both sides leave 160 of the 200 pixels.
    EXPECT_FLOAT_EQ(viewer.GetDrawingWidth(), 160.0f);
    EXPECT_FLOAT_EQ(viewer.GetDrawingHeight(), 100.0f);
    memory.UpdateViewFromModel(20);
    const auto& outline = viewer.GetOutlines()[0];
    // The 160 columns have two points each. The first 160 points start at the left margin, x = 20,
    // and end at 20 + 159 = 179.
    ASSERT_EQ(outline.size(), 320u) << "one column per pixel of the drawing width";
    EXPECT_FLOAT_EQ(outline.front().first, 20.0f);
    EXPECT_FLOAT_EQ(outline[159].first, 179.0f);
    // Without vertical margins the ramp's top reaches the top edge.
    EXPECT_NEAR(outline[159].second, 100.0f, 1.0f);

    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(image);
    viewer.PaintSmartComponent(g);
    // The hooks receive the size of the whole component, not the 160 pixels between the margins.
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"before 200x100", "after 200x100"}));
    // The image starts cleared, so a zero alpha at x = 10 proves that nothing was painted there.
    EXPECT_EQ(image.getPixelAt(10, 50).getAlpha(), 0) << "nothing in the left margin";
}
