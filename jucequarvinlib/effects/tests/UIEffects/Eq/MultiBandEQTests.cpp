// The multi-band EQ screen built from gui files over fake parameters: the
// refused elements, the bands' roles, the summed curve, the points and the
// gestures.
#include "UIEffects/Eq/MultiBandEQ.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace MultiBandEQTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::MultiBandEQ;
using WidgetTests::MouseAt;

// Runs the multi-band EQ screen over fake parameters with real value ranges, from gui text to
// curve, points and gestures. Id gives the parameter numbers, and BandXml, Screen and Build turn
// them into an element, a file and at last a screen of fixed size. Tests then change a parameter
// and notify its band, or call the point handlers as the points would, and read the summed curve
// or the parameters. Curve values are y pixels, so a boost makes them smaller.
constexpr uint32_t kEdited = 1;
// Band b: frequency 10 + 10 b, gain 11 + 10 b, Q 12 + 10 b, on 13 + 10 b.
uint32_t Id(int band, int role) { return uint32_t(10 + 10 * band + role); }

// Starts every test with three bands at 100, 1000 and 8000 Hz, all switched on with a gain of 0
// dB. Each Build adds a file to a list that TearDown deletes.
class MultiBandScreen : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        auto& edited = builder.generator.params[kEdited];
        // The number of values has to equal the number of bands, or the screen is refused.
        edited.discreteCount = 3;
        for (int b = 0; b < 3; ++b)
        {
            builder.Exponential(Id(b, 0), 6.907755f, 20.0f, 20000.0f);
            builder.Linear(Id(b, 1), -12.0f, 12.0f);
            builder.Linear(Id(b, 2), 0.2f, 4.0f);
            // The middle of -12 to +12 dB is 0 dB, so no band bends the curve until a test raises
            // it.
            builder.generator.params[Id(b, 1)].value = 0.5f;
            builder.generator.params[Id(b, 2)].value = 0.5f;
            builder.generator.params[Id(b, 3)].value = 1.0f;
        }
        builder.generator.params[Id(0, 0)].value = builder.mappings[Id(0, 0)].ValueToPosition(100.0f);
        // Band 0's mapping serves for all three bands, because their frequency ranges are set up
        // alike.
        builder.generator.params[Id(1, 0)].value = builder.mappings[Id(0, 0)].ValueToPosition(1000.0f);
        builder.generator.params[Id(2, 0)].value = builder.mappings[Id(0, 0)].ValueToPosition(8000.0f);
    }
    void TearDown() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
    }
    // Writes the first so many roles from the list: 2 gives a band without Q or switch, and 5 adds
    // one more than a band may have. The list has five names, so a higher number would read past
    // its end.
    static std::string BandXml(int band, const char* type, int roles = 4, const char* extra = "")
    {
        static const char* const kRoles[] = {"Freq", "Gain", "Q", "Active", "Spare"};
        std::string text = std::string("<band type=\"") + type + "\">";
        for (int r = 0; r < roles; ++r)
            text += "<multiple_params param=\"" + std::to_string(Id(band, r)) + "\" title=\"" + kRoles[r] + "\"/>";
        return text + extra + "</band>";
    }
    // The second argument is the screen's own binding and stands in front of the bands; the
    // default names the parameter EditedBand.
    static std::string Screen(const std::string& bands, const std::string& params = "<multiple_params param=\"1\" title=\"EditedBand\"/>")
    {
        return "<multibandeq title=\"EQ\" x=\"0\" y=\"0\" w=\"400\" h=\"151\" grid-color=\"FF404040\" "
               "fg-color=\"FF2E9BFF\">" +
               params + bands + "</multibandeq>";
    }
    static std::string ThreeBands()
    {
        return BandXml(0, "LowShelf") + BandXml(1, "Peak") + BandXml(2, "HiShelf");
    }
    // Returns null when the element is refused. The file's number comes from the size of the list,
    // so a second Build in one test gets a file of its own.
    MultiBandEQ* Build(const std::string& element)
    {
        const std::string path = ::testing::TempDir() + "/multibandeq-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(files.size()) + "_gui.xml";
        // Listed before it is written, so TearDown removes the file even when the build fails.
        files.push_back(path);
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
                               "  <components x=\"0\" y=\"0\" w=\"600\" h=\"300\">\n"
                            << element << "\n  </components>\n</rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* screen = dynamic_cast<MultiBandEQ*>(builder.FindWidget("EQ"));
        if (screen)
        {
            // Fixes the size that the tests count with: 400 columns for the curve, and a plot 150
            // pixels high with its zero line at 75.
            screen->setSize(400, 151);
            screen->UpdateLayout();
        }
        return screen;
    }
    float Value(uint32_t id) { return builder.generator.params[id].value; }

    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::vector<std::string> files;
};

// One faulty element with the message it must cause; the name becomes part of the test's name.
struct RefusedCase
{
    const char* name;
    std::string bands;
    const char* message;
    const char* params = nullptr;  // the screen's own binding when not the default
};

class MultiBandRefused : public MultiBandScreen, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MultiBandRefused, BuildsNothing)
{
    const auto& param = GetParam();
    // A null binding keeps Screen's default, and any other text replaces it.
    EXPECT_EQ(Build(param.params ? Screen(param.bands, param.params) : Screen(param.bands)), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// The first three cases fail on the band itself, so a single band is enough for them. The last two
// use three proper bands, so that only the screen's own binding is at fault.
INSTANTIATE_TEST_SUITE_P(
    Elements, MultiBandRefused,
    ::testing::Values(
        RefusedCase{"UnknownType", MultiBandScreen::BandXml(0, "Notch"), "[MultiBandEQ] Unknown band type : Notch."},
        RefusedCase{"FiveParameters", MultiBandScreen::BandXml(0, "Peak", 5),
                    "[MultiBandEQ] Too many parameters for a band."},
        RefusedCase{"NoGain", MultiBandScreen::BandXml(0, "Peak", 1),
                    "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
        // Two bands against the three values of EditedBand.
        RefusedCase{"EditedBandCount", MultiBandScreen::BandXml(0, "Peak") + MultiBandScreen::BandXml(1, "Peak"),
                    "multibandeq EQ: the number of bands (2) must match the number of values in the EditedBand "
                    "param (3)."},
        RefusedCase{"ForeignName", MultiBandScreen::ThreeBands(), "EQ : unsupported parameter Selected",
                    "<multiple_params param=\"1\" title=\"Selected\"/>"},
        RefusedCase{"NoParameter", MultiBandScreen::ThreeBands(), "Init failed, no param id defined for componentEQ",
                    ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(MultiBandScreen, NeutralBandsDrawTheZeroLineAndPointsSitOnTheirFrequencies)
{
    MultiBandEQ* eq = Build(Screen(ThreeBands()));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    ASSERT_EQ(eq->BandCount(), 3u);
    ASSERT_EQ(eq->TotalResponse().size(), 400u);
    for (float y : eq->TotalResponse())
        EXPECT_NEAR(y, 75.0f, 1e-3f);
    EXPECT_NEAR(eq->Point(1).GetCentre().x, float(Quarvin::JuceQuarvinLib::Effects::MultiBand::PointX(1000.0f, 400)),
                1.0f);
    // The point's centre is in whole pixels, which is also why its x above may be off by one.
    EXPECT_EQ(eq->Point(1).GetCentre().y, 75);
    EXPECT_EQ(eq->GridColumns().major.size(), 3u);
}

TEST_F(MultiBandScreen, ABandSwitchedOffLeavesTheCurveAndHidesItsPoint)
{
    MultiBandEQ* eq = Build(Screen(ThreeBands()));
    ASSERT_NE(eq, nullptr);
    builder.generator.params[Id(1, 1)].value = 1.0f;  // +12 dB
    eq->Band(1).UpdateViewFromModel(Id(1, 1));
    // y grows downwards, so the smallest value is the top of the peak.
    const auto peak = std::min_element(eq->TotalResponse().begin(), eq->TotalResponse().end());
    // The plot spans 30 dB, from +15 at the top to -15: +12 dB lies at (-0.4 + 0.5) x 150 = 15.
    EXPECT_NEAR(*peak, (-12.0f / 30.0f + 0.5f) * 150.0f, 1.0f);
    // A switch at exactly 0.5 already counts as off.
    builder.generator.params[Id(1, 3)].value = 0.5f;
    eq->Band(1).UpdateViewFromModel(Id(1, 3));
    EXPECT_FALSE(eq->Point(1).isVisible());
    // The gain is still at +12 dB, so a level line shows that the band is left out of the sum.
    for (float y : eq->TotalResponse())
        EXPECT_NEAR(y, 75.0f, 1e-3f);
}

TEST_F(MultiBandScreen, GesturesSetFrequencyGainQAndTheEditedBand)
{
    MultiBandEQ* eq = Build(Screen(ThreeBands()));
    ASSERT_NE(eq, nullptr);
    auto& point = eq->Point(1);
    // Pressing a point also selects its band: index 1 of three values is position 0.5.
    eq->OnPointPressed(&point, 1, point.GetCentre(), MouseAt(point, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(Value(kEdited), 0.5f);
    // To the top of the screen at column 200.
    eq->OnPointDragged(&point, 1, {200, 0}, MouseAt(point, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 1.0f) << "+15 dB clamps to the band's +12";
    EXPECT_NEAR(eq->Band(1).Frequency(), eq->GridColumns().frequencies[200], 1.0f);
    // A right drag down by 60 pixels raises Q's position by 0.1 on a boost.
    const auto right = juce::ModifierKeys::rightButtonModifier;
    eq->OnPointPressed(&point, 1, point.GetCentre(), MouseAt(point, {5.0f, 10.0f}, right));
    // Q follows the mouse position in the events, here 70 - 10 = 60 pixels, so 600 pixels would
    // cover the whole range. The centre passed in is the unchanged one.
    eq->OnPointDragged(&point, 1, point.GetCentre(), MouseAt(point, {5.0f, 70.0f}, right));
    EXPECT_NEAR(Value(Id(1, 2)), 0.6f, 1e-4f);
    // A double click takes the gain back to 0 dB, which is position 0.5 between -12 and +12.
    eq->OnPointDoubleClicked(&point, 1, MouseAt(point, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(eq->Band(1).Gain(), 0.0f);
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 0.5f);
}

TEST_F(MultiBandScreen, ABandWithoutQIgnoresQDrags)
{
    // Two roles leave band 0 with frequency and gain only. The other two bands are complete, so
    // the count still matches EditedBand.
    MultiBandEQ* eq = Build(Screen(BandXml(0, "Peak", 2) + BandXml(1, "Peak") + BandXml(2, "Peak")));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // A band that has no Q parameter works with a fixed 0.7.
    EXPECT_FLOAT_EQ(eq->Band(0).Q(), 0.7f);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    auto& point = eq->Point(0);
    eq->OnPointPressed(&point, 0, point.GetCentre(), MouseAt(point, {5.0f, 10.0f}, right));
    eq->OnPointDragged(&point, 0, point.GetCentre(), MouseAt(point, {5.0f, 70.0f}, right));
    EXPECT_FLOAT_EQ(eq->Band(0).Q(), 0.7f);
}

TEST_F(MultiBandScreen, SetPointsColorRecoloursEveryPoint)
{
    MultiBandEQ* eq = Build(Screen(ThreeBands()));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    SSignalSlotEntry slot;
    ASSERT_TRUE(eq->GetSlot("SetPointsColor", slot));
    // The cast has to name the exact type stored in the slot; boost::any_cast throws on any other,
    // even one that could be converted.
    const auto setColour = boost::any_cast<std::function<void(const std::string&)>>(slot.value);
    setColour("FF40C080");
    for (std::size_t b = 0; b < eq->BandCount(); ++b)
        EXPECT_EQ(eq->Point(b).GetStyle().mColour, juce::Colour(0xFF40C080u)) << "point " << b;
    // The colour is read as alpha, red, green and blue in hex, with or without 0x in front; here
    // the alpha is 0x80.
    setColour("0x80102030");
    EXPECT_EQ(eq->Point(2).GetStyle().mColour, juce::Colour(0x80102030u));
}
}  // namespace

} // namespace MultiBandEQTestsLocal
