// The feedback tracer built from a gui file: intake from its data
// parameter, slots, and the drawn trace.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/Traces/FeedbackTracer.h"

#include "MetersTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using JuceTestSupport::Pixel;

// Runs samples through a FeedbackTracer the way a plugin parameter would. Feed stores a block in
// parameter 5 and announces the change, the tracer appends the block to its history, and a
// snapshot of the component shows the resulting trace. The parameter is filled before the
// interface is built. Slots and rebinding are called directly and judged by their effect on
// colour, polarity and history, while the last tests check that faulty gui files are refused.
constexpr uint32_t kData = 5;

class Tracer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        // These zeros do not count as history: after a first Feed of 32 samples the total is
        // exactly 32.
        builder.SetFloats(kData, std::vector<float>(8, 0.0f));
        // The qualified kData is the gui files' path prefix, not the parameter number above. A
        // fatal failure here skips the test body, so the tests can use the tracer without a null
        // check.
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "meters_gui.xml", "", false)) << builder.GetLastError();
        tracer = dynamic_cast<FeedbackTracer*>(builder.FindWidget("Trace"));
        ASSERT_NE(tracer, nullptr);
    }
    // The samples must be stored before the change is announced, since the tracer reads them in
    // response. The 0.0f passed to Change is not one of them.
    void Feed(const std::vector<float>& samples)
    {
        builder.SetFloats(kData, samples);
        builder.generator.Change(kData, 0.0f);
    }

    // Declared before the builder, which is given its address.
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    FeedbackTracer* tracer = nullptr;
};

TEST_F(Tracer, TraceRunsFromTheRightAtItsValue)
{
    EXPECT_EQ(tracer->GetHistory().GetCapacity(), 64u);
    EXPECT_NEAR(tracer->GetLineThickness(), 0.02f, 1e-6f);
    // 32 samples fill half of the capacity of 64, so the newest half of the width carries the
    // trace and the rest stays bare.
    Feed(std::vector<float>(32, 1.0f));
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 32u);
    const juce::Image image = tracer->createComponentSnapshot(tracer->getLocalBounds(), true, 1.0f);
    // Unipolar: 1.0 is the top line (y = t); the trace starts halfway across.
    EXPECT_EQ(Pixel(image, 80, 2), 0xFFFF0000u);
    EXPECT_NE(Pixel(image, 20, 2), 0xFFFF0000u);
    // The bottom graduation (the centre line in unipolar mode) in the graduation colour.
    EXPECT_EQ(Pixel(image, 50, 48), 0xFF808080u);
}

TEST_F(Tracer, WithAlphaTheAreaUnderTheTraceIsTintedWhereItRuns)
{
    // Set before the snapshot, which paints at once, so no repaint has to be requested.
    tracer->mWithAlpha = true;
    Feed(std::vector<float>(32, 1.0f));
    const juce::Image image = tracer->createComponentSnapshot(tracer->getLocalBounds(), true, 1.0f);
    // Both points lie below the trace's height, one under its running part and one where there are
    // no samples yet. Comparing them avoids fixing an exact tint.
    EXPECT_GT(juce::Colour(Pixel(image, 80, 10)).getRed(), juce::Colour(Pixel(image, 20, 10)).getRed() + 20);
}

TEST_F(Tracer, SlotsChangeColourPolarityAndVisibility)
{
    tracer->SetFeedbackColour("ff00ff00");
    EXPECT_EQ(tracer->GetFeedbackColour(), 0xFF00FF00u);
    // Text that is not hexadecimal falls back to white with zero alpha.
    tracer->SetFeedbackColour("zz");
    EXPECT_EQ(tracer->GetFeedbackColour(), 0x00FFFFFFu);
    EXPECT_EQ(FeedbackTracer::ParseHexColour("  0x80FF0000"), 0x80FF0000u);
    tracer->SetBipolar(true);
    EXPECT_TRUE(tracer->IsBipolar());
    Feed(std::vector<float>(10, 0.5f));
    // Hiding empties the history at once, so the trace starts afresh when shown again.
    tracer->ShowFeedback(0);
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 0u);
    Feed(std::vector<float>(10, 0.5f));
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 0u);  // not kept while hidden
    tracer->ShowFeedback(1);
    Feed(std::vector<float>(10, 0.5f));
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 10u);
}

TEST_F(Tracer, RebindingTheFirstParameterClearsTheHistory)
{
    Feed(std::vector<float>(10, 0.5f));
    // The first argument is the position among the widget's own parameters and the second the
    // parameter bound there. Position 1 leaves the history alone; position 0 clears it.
    tracer->OnParameterValueChanged(1, kData);
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 10u);
    tracer->OnParameterValueChanged(0, kData);
    EXPECT_EQ(tracer->GetHistory().GetTotal(), 0u);
}

TEST(TracerBuild, UnknownDataTypeIsRefusedWithTheWidgetName)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "bad_tracer_gui.xml", "", false));
    // The message begins with the widget's title, Odd, which tells the reader of a large gui file
    // where to look.
    EXPECT_NE(builder.GetLastError().find("Odd: feedback-data-type unknown: double"), std::string::npos)
        << builder.GetLastError();
}

// A history size the file gives beyond the bound is refused: the history
// would otherwise never be trimmed.
TEST(TracerBuild, AHistoryBeyondTheBoundIsRefused)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "huge_tracer_gui.xml", "", false));
    // The number in the message is larger than 32 bits can hold, so the check also shows that the
    // value was not cut down before it was compared with the bound.
    EXPECT_NE(builder.GetLastError().find("attribute feedback-history-size too big: 1000000000000 (max 1048576)"),
              std::string::npos)
        << builder.GetLastError();
}

}  // namespace
