// The filter screens built from gui files over fake parameters: the mode
// attribute, the curve's scale and the locked endless drag.
#include "UIEffects/Filter/MultiModeBiquadScreen.h"
#include "UIEffects/Model/FilterResponse.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::CombFilterScreen;
using Quarvin::JuceQuarvinLib::Effects::IFilterScreen;
using Quarvin::JuceQuarvinLib::Effects::MultiModeBiquadScreen;
using WidgetTests::MouseAt;

// The ids the Screen helper binds by title. Tests that write their own element use 6 and 7 for
// other roles.
constexpr uint32_t kCutoff = 1, kCutoffCont = 2, kResonance = 3, kResonanceCont = 4, kFamily = 5;

// Fixture that builds a filter screen from a gui file over fake parameters. The element must be
// titled "Filter", since Build looks the widget up by that title.
class FilterScreens : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        for (uint32_t id : {kCutoff, kCutoffCont})
        {
            // 6.907755 is the natural logarithm of 20000 / 20 = 1000, so position 0 maps to 20 Hz
            // and 1 to 20000 Hz. The 0.5 set next lies at 20 * sqrt(1000), about 632 Hz.
            builder.Exponential(id, 6.907755f, 20.0f, 20000.0f);
            builder.generator.params[id].value = 0.5f;
        }
        builder.generator.params[kResonance].value = 0.5f;
        builder.generator.params[kResonanceCont].value = 0.5f;
    }
    void TearDown() override
    {
        // A test may build more than once, so every path is kept and removed here.
        for (const std::string& path : files)
            std::remove(path.c_str());
    }
    // The given attributes follow the fixed ones inside the opening tag. Family is bound, Type and
    // Slope are not, so the slope comes from the mode attribute.
    static std::string Screen(const std::string& attributes)
    {
        return "<multimode-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" " + attributes +
               "><multiple_params param=\"1\" title=\"Cutoff\"/><multiple_params param=\"2\" title=\"Cutoff_Cont\"/>"
               "<multiple_params param=\"3\" title=\"Resonance\"/><multiple_params param=\"4\" "
               "title=\"Resonance_Cont\"/><multiple_params param=\"5\" title=\"Family\"/></multimode-filter-screen>";
    }
    IFilterScreen* Build(const std::string& element)
    {
        // The number of files so far keeps several builds of one test apart, and the process id
        // keeps parallel processes apart.
        const std::string path = ::testing::TempDir() + "/filterscreen-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(files.size()) + "_gui.xml";
        // Noted before the build, so the file is removed even when the builder refuses it.
        files.push_back(path);
        // The temporary stream closes at the end of the statement, so the file is complete when
        // BuildUI opens it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
                               "  <components x=\"0\" y=\"0\" w=\"600\" h=\"300\">\n"
                            << element << "\n  </components>\n</rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* screen = dynamic_cast<IFilterScreen*>(builder.FindWidget("Filter"));
        if (screen)
        {
            // The size is set before the layout, because the curve is sampled by width and scaled
            // by height: the expected values in the tests assume 200 x 100.
            screen->setSize(200, 100);
            screen->UpdateAfterChildrenLoading();
            screen->UpdateLayout();
        }
        return screen;
    }

    // Must outlive the builder that points to it, hence declared first.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::vector<std::string> files;
};

TEST_F(FilterScreens, ModeAttributeAndScale)
{
    // The bound family wins over the mode's once the values are read.
    builder.generator.params[kFamily].discreteIndex = 2;
    // An unknown mode makes the whole build fail, so no widget is found and the reason is left in
    // the builder's last error.
    EXPECT_EQ(Build(Screen("mode=\"eLP13\"")), nullptr);
    EXPECT_NE(builder.GetLastError().find("Unknown mode"), std::string::npos) << builder.GetLastError();
    // A scale from 0 to 0 has no height; the screen is expected to use -80 .. 60 dB in its place.
    // The 24 in the mode gives slope index 1.
    auto* screen = dynamic_cast<MultiModeBiquadScreen*>(Build(Screen("mode=\"eBP24\" dB-scale-min=\"0\" dB-scale-max=\"0\"")));
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    EXPECT_EQ(screen->State().family, 2);
    EXPECT_EQ(screen->State().slope, 1);
    EXPECT_FLOAT_EQ(screen->DbMin(), -80.0f);
    EXPECT_FLOAT_EQ(screen->DbMax(), 60.0f);
    EXPECT_NEAR(screen->Cutoff(), builder.mappings[kCutoff].PositionToValue(0.5f), 0.01f);
    // Two drawing units per pixel; the band-pass peak lies at the cutoff.
    const auto& curve = screen->Curve();
    ASSERT_EQ(curve.size(), 400u);
    // Heights count upwards from the bottom, so the largest y is the loudest point.
    const auto peak = std::max_element(curve.begin(), curve.end(),
                                       [](auto a, auto b) { return a.y < b.y; });
    // Maps the peak's level onto 100 units over the 140 dB from -80 to 60. A Q of 1 is 0 dB and
    // lies at 100 * 80 / 140 = 57.1; a Q of 10 is 20 dB and lies at 71.4.
    const float expected = 100.0f * (20.0f * std::log10(screen->CurrentQ()) + 80.0f) / 140.0f;
    EXPECT_NEAR(peak->y, expected, 1.0f);
}

TEST_F(FilterScreens, OutOfScaleResponsesLieTenUnitsBeyondTheEdges)
{
    IFilterScreen* screen = Build(Screen("mode=\"eLP36\" dB-scale-min=\"-20\" dB-scale-max=\"10\""));
    ASSERT_NE(screen, nullptr);
    builder.generator.params[kResonance].value = 1.0f;  // Q 15 at 36 dB: far above +10 dB
    // Makes the screen read the new resonance; without it the curve would still show the old one.
    screen->UpdateViewFromModel(kResonance);
    const auto& curve = screen->Curve();
    // The right end lies far above the cutoff near 632 Hz, where a 36 dB slope has fallen well
    // below -20 dB. Out of range is pinned to fixed heights, 0 - 10 and 100 + 10, so exact
    // comparison works here and for the resonant peak below.
    EXPECT_FLOAT_EQ(curve.back().y, -10.0f) << screen->Cutoff() << " " << screen->Resonance();
    EXPECT_TRUE(std::any_of(curve.begin(), curve.end(), [](auto p) { return p.y == 110.0f; }));
}

TEST_F(FilterScreens, TheContinuousParametersAloneDoNotRedraw)
{
    IFilterScreen* screen = Build(Screen(""));
    ASSERT_NE(screen, nullptr);
    // Asking for the curve brings it up to date and clears the dirty mark, so whatever marks it
    // later comes from the updates that follow.
    screen->Curve();
    builder.generator.params[kCutoffCont].value = 0.9f;
    screen->UpdateViewFromModel(kCutoffCont);
    EXPECT_FALSE(screen->CurveDirty());
    // The counterpart: a parameter that shapes the response does mark the curve, which shows the
    // flag still works after the ignored update.
    builder.generator.params[kFamily].discreteIndex = 1;
    screen->UpdateViewFromModel(kFamily);
    EXPECT_TRUE(screen->CurveDirty());
}

TEST_F(FilterScreens, NoParameterIdRefreshesFromEveryBoundParameter)
{
    IFilterScreen* screen = Build(Screen(""));
    ASSERT_NE(screen, nullptr);
    // Two values change without a notification of their own, so the single call with kNoParam has
    // to pick up both.
    builder.generator.params[kCutoff].value = 0.8f;
    builder.generator.params[kResonance].value = 0.9f;
    screen->UpdateViewFromModel(DeclarativeUI::IViewControlled::kNoParam);
    EXPECT_NEAR(screen->Cutoff(), builder.mappings[kCutoff].PositionToValue(0.8f), 0.01f);
    EXPECT_NEAR(screen->Resonance(), builder.mappings[kResonance].PositionToValue(0.9f), 0.01f);
}

// A position in the list of 14 types and the family and slope index the screen should show for it.
struct TypeCase
{
    const char* name;
    int32_t type;
    int32_t family;
    int32_t slope;  // the slope before stays when the type has none
};

class FilterScreenTypes : public FilterScreens, public ::testing::WithParamInterface<TypeCase>
{
};

// A type brings its family and slope; the same type again changes nothing,
// and the slope parameter alone changes only the slope.
TEST_P(FilterScreenTypes, BringTheirFamilyAndSlope)
{
    constexpr uint32_t kType = 6, kSlope = 7;
    builder.generator.params[kType].discreteCount = 14;
    builder.generator.params[kSlope].discreteCount = 3;
    // Set before the build, so the screen starts at slope 2. A type with a slope of its own must
    // replace it, while LowPass6 must leave it at 2.
    builder.generator.params[kSlope].discreteIndex = 2;
    // Binds Type and Slope in place of Family, so the state can come only from these two
    // parameters.
    auto* screen = dynamic_cast<MultiModeBiquadScreen*>(Build(
        "<multimode-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\"><multiple_params "
        "param=\"1\" title=\"Cutoff\"/><multiple_params param=\"2\" title=\"Cutoff_Cont\"/><multiple_params "
        "param=\"3\" title=\"Resonance\"/><multiple_params param=\"4\" title=\"Resonance_Cont\"/><multiple_params "
        "param=\"6\" title=\"Type\"/><multiple_params param=\"7\" title=\"Slope\"/></multimode-filter-screen>"));
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    builder.generator.params[kType].discreteIndex = GetParam().type;
    screen->UpdateViewFromModel(kType);
    EXPECT_EQ(screen->State().family, GetParam().family);
    EXPECT_EQ(screen->State().slope, GetParam().slope);
    // Clears the dirty mark, so the repeated update below can show that an unchanged type does not
    // set it again.
    screen->Curve();
    screen->UpdateViewFromModel(kType);
    EXPECT_FALSE(screen->CurveDirty()) << "the same type again";
    // Picks a slope that differs from the current one, since an equal one would not prove a
    // change: slope 0 goes to 1, and 1 or 2 go to 0.
    builder.generator.params[kSlope].discreteIndex = GetParam().slope == 0 ? 1 : 0;
    screen->UpdateViewFromModel(kSlope);
    EXPECT_EQ(screen->State().slope, GetParam().slope == 0 ? 1 : 0);
    EXPECT_EQ(screen->State().family, GetParam().family);
    EXPECT_TRUE(screen->CurveDirty());
}

// Slope indices 0, 1 and 2 stand for 12, 24 and 36 dB. BandPass36, for example, is type 10 and
// must give family 2 with slope 2.
INSTANTIATE_TEST_SUITE_P(Types, FilterScreenTypes,
                         ::testing::Values(TypeCase{"HighPass24", 6, 1, 1}, TypeCase{"BandPass36", 10, 2, 2},
                                           TypeCase{"Notch12", 11, 3, 0}, TypeCase{"LowPass6", 0, 3, 2},
                                           TypeCase{"LowPass12", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterScreens, WithQTheResonanceIsTheQItself)
{
    auto* screen = dynamic_cast<MultiModeBiquadScreen*>(Build(Screen("with-q=\"1\"")));
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    // With with-q set, the parameter's value is used directly as the Q and does not pass through
    // QFromPosition; the failure text prints that other result for comparison.
    builder.generator.params[kResonance].value = 0.3f;
    screen->UpdateViewFromModel(kResonance);
    EXPECT_FLOAT_EQ(screen->CurrentQ(), 0.3f) << "not the position's Q " << Effects::Filters::QFromPosition(0.3f);
}

// Drags write the continuous parameters: sideways the cutoff, up and down the resonance. The steps
// below depend on each other, as each one counts from the pointer position before it.
TEST_F(FilterScreens, DragLocksAnAxisAndMovesItsParameterBy1Over750PerPixel)
{
    IFilterScreen* screen = Build(Screen(""));
    ASSERT_NE(screen, nullptr);
    screen->mouseDown(MouseAt(*screen, {50.0f, 50.0f}));
    // 14 pixels across and 10 up is 17.2 in a straight line, yet nothing moves, while 16 pixels
    // straight across do lock below. Straight-line distance alone therefore does not decide the
    // lock.
    screen->mouseDrag(MouseAt(*screen, {64.0f, 40.0f}));
    EXPECT_FLOAT_EQ(builder.generator.params[kCutoffCont].value, 0.5f) << "inside the dead zone";
    screen->mouseDrag(MouseAt(*screen, {66.0f, 50.0f}));  // locks horizontally, uncounted
    // Counted from the locking event at x = 66, not from the press at 50: 141 - 66 = 75 pixels, so
    // the cutoff goes from 0.5 to 0.6.
    screen->mouseDrag(MouseAt(*screen, {141.0f, 50.0f}));
    EXPECT_NEAR(builder.generator.params[kCutoffCont].value, 0.5f + 75.0f / 750.0f, 1e-5f);
    EXPECT_FLOAT_EQ(builder.generator.params[kResonanceCont].value, 0.5f);
    // The lock can change axis within one drag. Here the 30 pixels do count, and moving up raises
    // the resonance: 0.5 + 0.04 = 0.54.
    screen->mouseDrag(MouseAt(*screen, {141.0f, 20.0f}));  // upwards clearly dominates
    EXPECT_NEAR(builder.generator.params[kResonanceCont].value, 0.5f + 30.0f / 750.0f, 1e-5f);
    // The release drops the lock, so the next drag starts undecided.
    screen->mouseUp(MouseAt(*screen, {141.0f, 20.0f}));
    EXPECT_EQ(screen->LockedAxis(), Effects::DragLock::Axis::None);
}

TEST_F(FilterScreens, CombDragsItsOwnParametersAndStaysInRange)
{
    // Starts at the upper end, so any upward drag would leave the range if it were not limited.
    builder.generator.params[7].value = 1.0f;
    // Each pair of titles shares one parameter, so the value the drag writes is also the value the
    // screen shows.
    auto* comb = dynamic_cast<CombFilterScreen*>(Build(
        "<comb-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" with-q=\"1\"><multiple_params param=\"6\" "
        "title=\"Freq\"/><multiple_params param=\"6\" title=\"Freq_Cont\"/><multiple_params param=\"7\" "
        "title=\"Gain\"/><multiple_params param=\"7\" title=\"Gain_Cont\"/></comb-filter-screen>"));
    ASSERT_NE(comb, nullptr) << builder.GetLastError();
    // The screen's gain is held at 0.99 although the parameter itself is 1.
    EXPECT_FLOAT_EQ(comb->Gain(), 0.99f);
    comb->mouseDown(MouseAt(*comb, {50.0f, 50.0f}));
    // These 20 pixels only lock the vertical axis. The next event adds 30 / 750 = 0.04, which
    // would make 1.04 without the limit.
    comb->mouseDrag(MouseAt(*comb, {50.0f, 30.0f}));
    comb->mouseDrag(MouseAt(*comb, {50.0f, 0.0f}));
    EXPECT_FLOAT_EQ(builder.generator.params[7].value, 1.0f) << "stops at 1";
}
// After a drag the pointer goes back where the press was, wherever the drag
// took it; for either screen.
class FilterScreenPointer : public FilterScreens, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(FilterScreenPointer, TheReleasePutsThePointerBackAtThePress)
{
    // The parameter is the whole element, so the same steps run against both kinds of screen.
    IFilterScreen* screen = Build(GetParam());
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    const juce::Point<int> press = screen->localPointToGlobal(juce::Point<int>(50, 40));
    // Moves the desktop's actual pointer. The events from MouseAt are made up and do not move it,
    // so the test has to place it itself at every stage.
    juce::Desktop::setMousePosition(press);
    screen->mouseDown(MouseAt(*screen, {50.0f, 40.0f}));
    // The drag carried the pointer off.
    juce::Desktop::setMousePosition(press + juce::Point<int>(90, 30));
    screen->mouseDrag(MouseAt(*screen, {140.0f, 70.0f}));
    // Stops the test where the pointer could not be moved: it would still be at the press, and the
    // final check would hold without the screen doing anything.
    ASSERT_NE(juce::Desktop::getMousePosition(), press);
    screen->mouseUp(MouseAt(*screen, {140.0f, 70.0f}));
    EXPECT_EQ(juce::Desktop::getMousePosition(), press);
}

// An element's text cannot serve as a test name, so the name comes from the index and depends on
// the order of the two values. A third value would also be called Comb, and the names must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Screens, FilterScreenPointer,
    ::testing::Values(
        "<multimode-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\"><multiple_params param=\"1\" "
        "title=\"Cutoff\"/><multiple_params param=\"2\" title=\"Cutoff_Cont\"/><multiple_params param=\"3\" "
        "title=\"Resonance\"/><multiple_params param=\"4\" title=\"Resonance_Cont\"/></multimode-filter-screen>",
        "<comb-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\"><multiple_params param=\"6\" "
        "title=\"Freq\"/><multiple_params param=\"6\" title=\"Freq_Cont\"/><multiple_params param=\"7\" "
        "title=\"Gain\"/><multiple_params param=\"7\" title=\"Gain_Cont\"/></comb-filter-screen>"),
    [](const auto& info) { return info.index == 0 ? std::string("MultiMode") : std::string("Comb"); });
}  // namespace
