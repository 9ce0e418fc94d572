// The parametric EQ screen over fake parameters: where its points sit, what
// a drag, a right-drag and a double click write, the selection parameter,
// and the configurations it refuses.
#include "UIEffects/Eq/ParamEQ.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace ParamEQTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::ParamEQ;

// Parameters 1 .. 18 in the screen's order, 19 the selection.
constexpr uint32_t kLowFreq = 1, kBell2Freq = 8, kBell2Gain = 9, kBell2Q = 10, kBell2On = 11, kHighFreq = 16,
                   kHighGain = 17, kSelection = 19;

// Fixture that writes a gui file with one param-eq element, builds it through a fake builder and
// hands the test the finished widget. Parameter values live in the fake generator, so a test sets
// them there before Build, or afterwards with an UpdateViewFromModel call.
class ParamEqWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // 0.5 is the neutral middle: as a gain it means 0 dB, so a screen built from these
        // defaults draws a flat curve.
        for (uint32_t id = 1; id <= 18; ++id)
            builder.generator.params[id].value = 0.5f;
        // The on switches are the last parameter of each band. The two shelves take three ids (1
        // to 3, 16 to 18) and the three bells four (4 to 7, 8 to 11, 12 to 15), which gives 3, 7,
        // 11, 15 and 18.
        for (uint32_t on : {3u, 7u, 11u, 15u, 18u})
            builder.generator.params[on].value = 1.0f;
        // Five choices, one per band, spread over 0 .. 1 in steps of 1/4.
        builder.generator.params[kSelection].discreteCount = 5;
    }
    void TearDown() override { std::remove(path.c_str()); }
    ParamEQ* Build(int count = 18, const std::string& attributes = "")
    {
        // The process id keeps test processes that run side by side from overwriting each other's
        // file.
        path = ::testing::TempDir() + "/parameq-" + std::to_string(::getpid()) + "_gui.xml";
        std::string params;
        // Ids run from 1 in the screen's order, so a count of 17 drops the high shelf's switch and
        // 19 adds the selection.
        for (int id = 1; id <= count; ++id)
            params += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before BuildUI reads it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"500\" h=\"200\"><param-eq title=\"EQ\" x=\"0\" y=\"0\" w=\"500\" h=\"200\" "
                               "color=\"FF2E9BFF\" "
                            << attributes << ">" << params << "</param-eq></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        // The cast gives null for a missing widget as well as for one of another type, so callers
        // test for null and print the builder's last error.
        return dynamic_cast<ParamEQ*>(builder.FindWidget("EQ"));
    }
    float Value(uint32_t id) { return builder.generator.params[id].value; }

    // Declared before the builder, which holds its address: members are destroyed in reverse
    // order, so the root outlives the builder.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::string path;
};

TEST_F(ParamEqWidget, PointsSitAtTheirBandsAndTheNeutralCurveIsFlat)
{
    // Set before Build, because no update call follows until the gain changes below.
    builder.generator.params[kHighFreq].value = 1.0f;
    builder.generator.params[kHighGain].value = 1.0f;
    builder.generator.params[kBell2On].value = 0.0f;
    auto* eq = Build();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // 20000 Hz at x = 499 of 500; gain value 1 at the top edge (y = 1).
    EXPECT_EQ(eq->Point(4).getBounds().getCentre(), juce::Point<int>(499, 1));
    EXPECT_EQ(eq->Point(4).GetRelativePosition(), juce::Point<float>(499.0f / 500.0f, 1.0f / 200.0f));
    EXPECT_FALSE(eq->Point(2).isVisible()) << "an off band hides its point";
    EXPECT_TRUE(eq->Point(1).isVisible());
    // A boosted high shelf is not flat.
    EXPECT_GT(eq->GetPaths().curve.getBounds().getHeight(), 10.0f);

    // Changing the fake alone does not reach the screen; the update call with this id does.
    builder.generator.params[kHighGain].value = 0.5f;
    eq->UpdateViewFromModel(kHighGain);
    const auto bounds = eq->GetPaths().curve.getBounds();
    EXPECT_NEAR(bounds.getHeight(), 0.0f, 1e-3f);
    // The plot is 199 units high above the bottom edge at 200, so its middle lies at 200 - 99.5 =
    // 100.5. That is the centre of pixel row 100, which the snapshot below probes.
    EXPECT_NEAR(bounds.getY(), 200.0f - 199.0f / 2.0f, 0.01f) << "the 0 dB height";
    const juce::Image shot = eq->createComponentSnapshot(eq->getLocalBounds(), false, 1.0f);
    EXPECT_GT(shot.getPixelAt(60, 100).getBlue(), 150) << "the curve is stroked in its colour";
    EXPECT_EQ(shot.getPixelAt(60, 60).getAlpha(), 0) << "nothing above the flat curve";
}

TEST_F(ParamEqWidget, DragsWriteFrequencyAndGainRightDragsThePeaksQ)
{
    auto* eq = Build();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->DragPoint(2, {250, 1}, false, 0);
    EXPECT_FLOAT_EQ(Value(kBell2Gain), 1.0f);
    // The expected value comes from the screen's own band and axis, so this checks that the drag
    // uses that mapping, not the mapping itself.
    EXPECT_NEAR(Value(kBell2Freq), Effects::ParamEq::XToFreqValue(eq->Bands()[2], 250, eq->GetAxis()), 1e-6f);
    EXPECT_EQ(eq->Point(2).getBounds().getCentre().y, 1);

    // A right-drag over half the plot height takes half off the Q held at the press.
    builder.generator.params[kBell2Q].value = 0.8f;
    // The press stores the Q that the drag counts from, so it has to come after the 0.8 is set and
    // before the drag.
    eq->PressPoint(2);
    // The last argument is the distance dragged: 100 of 199 units gives 0.8 - 0.5025 = 0.2975. The
    // position {10, 150} would have changed frequency and gain in a plain drag.
    eq->DragPoint(2, {10, 150}, true, 100);
    EXPECT_NEAR(Value(kBell2Q), 0.8f - 100.0f / 199.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(kBell2Gain), 1.0f) << "a right-drag leaves the gain";
    const float lowFreq = Value(kLowFreq);
    eq->DragPoint(0, {10, 150}, true, 100);
    EXPECT_FLOAT_EQ(Value(kLowFreq), lowFreq) << "a shelf has no Q";

    // With true the double click leaves the gain at 1; with false, below, it returns it to the
    // neutral 0.5.
    eq->DoubleClickPoint(2, true);
    EXPECT_FLOAT_EQ(Value(kBell2Gain), 1.0f);
    eq->DoubleClickPoint(2, false);
    EXPECT_FLOAT_EQ(Value(kBell2Gain), 0.5f);
}

TEST_F(ParamEqWidget, PressingAPointSelectsItsBand)
{
    auto* eq = Build(19);
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->PressPoint(3);
    // Band 3 of the indices 0 .. 4 is written as 3 / 4.
    EXPECT_FLOAT_EQ(Value(kSelection), 0.75f);
    EXPECT_TRUE(eq->Point(3).GetStyle().mShowRing);
    // The opposite direction: the selection changes in the model and the ring has to move from
    // point 3 to point 2. Index 2 corresponds to the value 2 / 4.
    builder.generator.params[kSelection].discreteIndex = 2;
    eq->UpdateViewFromModel(kSelection);
    EXPECT_TRUE(eq->Point(2).GetStyle().mShowRing);
    EXPECT_FALSE(eq->Point(3).GetStyle().mShowRing);
    EXPECT_FLOAT_EQ(Value(kSelection), 0.5f);
}

TEST_F(ParamEqWidget, AWriteTheHostRefusesStaysInsideTheScreen)
{
    for (uint32_t id = 1; id <= 19; ++id)
        builder.generator.params[id].failWrites = true;
    auto* eq = Build(19);
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    auto& point = eq->Point(2);
    const auto mouse = WidgetTests::MouseAt(point, {2.0f, 2.0f});
    // The mouse callbacks are called directly, so an exception from a refused write would show
    // here if one of them let it out.
    EXPECT_NO_THROW(eq->OnPointPressed(&point, 2, {0, 0}, mouse));
    EXPECT_NO_THROW(eq->OnPointDragged(&point, 2, {250, 1}, mouse));
    EXPECT_NO_THROW(eq->OnPointDoubleClicked(&point, 2, mouse));
    EXPECT_FLOAT_EQ(Value(kBell2Gain), 0.5f);
}

// One configuration the screen must refuse. The name becomes the test's suffix, so it has to be
// unique and made of letters, digits or underscores; the message need only be a part of the error.
struct Refusal
{
    const char* name;
    int count;
    const char* attributes;
    const char* message;
};

// Joins the fixture's Build with GetParam, so each refusal runs as a test of its own.
class ParamEqRefused : public ParamEqWidget, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ParamEqRefused, WithItsReason)
{
    EXPECT_EQ(Build(GetParam().count, GetParam().attributes), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// Each case breaks one thing and leaves the rest valid, so the message can be traced to it. The
// extreme numbers sit at the ends of a 32-bit int; -2147483648 has no positive counterpart there,
// so a limit check must not rely on negating it.
INSTANTIATE_TEST_SUITE_P(Configurations, ParamEqRefused,
                         ::testing::Values(Refusal{"SeventeenParameters", 17, "", "needs 18 parameters"},
                                           Refusal{"NoFrequencyInterval", 18, "freq-lines=\"0\"",
                                                   "mNumGridLines must be greater than 0."},
                                           Refusal{"NoDecibelLines", 18, "dB-lines=\"0\"", "dB-lines must not be 0"},
                                           Refusal{"MissingPin", 18, "pin-image=\"nowhere.png\"",
                                                   "Can't find image nowhere.png for param-eq"},
                                           Refusal{"HugePoints", 18, "point-size=\"2147483647\"",
                                                   "point-size must lie within 0 .. 256"},
                                           Refusal{"NegativePoints", 18, "point-size=\"-4\"",
                                                   "point-size must lie within 0 .. 256"},
                                           Refusal{"EndlessFrequencyLines", 18, "freq-lines=\"99999999\"",
                                                   "freq-lines must not exceed 256"},
                                           Refusal{"EndlessDecibelLines", 18, "dB-lines=\"2147483647\"",
                                                   "dB-lines must lie within -256 .. 256"},
                                           Refusal{"EndlessNegativeDecibelLines", 18, "dB-lines=\"-2147483648\"",
                                                   "dB-lines must lie within -256 .. 256"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace ParamEQTestsLocal
