// The dispersion panel over fake parameters: the lights its parameter count
// asks for, a slider drag writing every voice at once into the selected
// data parameter, loading without writing back, and what it refuses.
#include "UIEffects/Dispersion/DispersionPanel.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace DispersionPanelTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::DispersionPanel;

// The entries' titles name them: the selection is 1, the data parameters 2 .. 4, the lights 5 ...
using NamedBuilder = EffectsTests::FakeBuilder;

// Checks the dispersion panel against data parameters that hold one float per voice as raw bytes.
// Floats packs values into such a block and the fixture's Data unpacks it again, so the tests can
// compare whole blocks as numbers. Build writes a gui file with one selection parameter and a
// chosen number of further ones, and returns the panel or null. Changes made straight in the fake
// parameters are passed on by hand with UpdateViewFromModel, while a slider's SetValue goes the
// other way and writes the selected block.
std::vector<uint8_t> Floats(std::vector<float> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

class DispersionPanelWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        auto& selection = builder.generator.params[1];
        // Three entries go with the three data parameters 2 to 4, one block for each; the panel
        // refuses a number that doesn't match.
        selection.discreteCount = 3;
        selection.items = {"Pitch", "Pan", "Level"};
        for (uint32_t id = 2; id <= 4; ++id)
        {
            builder.generator.params[id].isData = true;
            // 16 bytes are four floats, one for each voice of Build's default nb-voices.
            builder.generator.params[id].dataSize = 16;
            builder.generator.params[id].data = Floats({0.0f, 0.0f, 0.0f, 0.0f});
        }
    }
    void TearDown() override { std::remove(path.c_str()); }
    // The count is the highest parameter id written, with the selection included: 4 gives the
    // selection and three data parameters, 8 adds four lights. The voices are passed as text, so a
    // test can put any number in the file. Returns null when the panel was refused.
    DispersionPanel* Build(int count, const std::string& selectionName = DispersionPanel::kSelectionName,
                           const std::string& voices = "4")
    {
        path = ::testing::TempDir() + "/dispersion-" + std::to_string(::getpid()) + "_gui.xml";
        std::string params = "<multiple_params param=\"1\" title=\"" + selectionName + "\"/>";
        for (int id = 2; id <= count; ++id)
            params += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"p" + std::to_string(id) + "\"/>";
        // The temporary stream closes the file at the end of this statement, so BuildUI reads it
        // complete.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"700\" h=\"200\"><dispersion_panel title=\"Dispersion\" x=\"0\" y=\"0\" w=\"700\" "
                               "h=\"200\" nb-voices=\""
                            << voices << "\">"
                            << params << "</dispersion_panel></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return dynamic_cast<DispersionPanel*>(builder.FindWidget("Dispersion"));
    }
    // Copies the stored bytes into floats, so a result taken before a slider moves doesn't change
    // with it.
    std::vector<float> Data(uint32_t id)
    {
        const auto& bytes = builder.generator.params[id].data;
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }

    // Has to come before the builder, which holds its address, and so is destroyed after it.
    SmartComponent root{"View Component"};
    NamedBuilder builder{&root};
    std::string path;
};

TEST_F(DispersionPanelWidget, FourParametersBuildNoLightsEightBuildFour)
{
    auto* panel = Build(4);
    ASSERT_NE(panel, nullptr) << builder.GetLastError();
    EXPECT_EQ(panel->SliderCount(), 4u);
    EXPECT_EQ(panel->LightCount(), 0u);
    // The sliders start at x = 320 and stand 90 apart, so the fourth is at 320 + 3 x 90 = 590 and
    // ends at 660, within the panel's 700.
    EXPECT_EQ(panel->Slider(3).getBounds(), juce::Rectangle<int>(320 + 270, 0, 70, 100));
    EXPECT_TRUE(panel->Slider(0).IsBipolar());
}

TEST_F(DispersionPanelWidget, EightParametersBuildFourLights)
{
    auto* panel = Build(8);
    ASSERT_NE(panel, nullptr) << builder.GetLastError();
    EXPECT_EQ(panel->LightCount(), 4u);
}

TEST_F(DispersionPanelWidget, ASliderWritesEveryVoiceOfTheSelectedParameterAndLoadingWritesNothing)
{
    auto* panel = Build(4);
    ASSERT_NE(panel, nullptr) << builder.GetLastError();
    // The move writes the whole block at once; the three voices that were not touched go out with
    // their loaded value of 0.
    panel->Slider(2).SetValue(-0.25f);
    EXPECT_EQ(panel->Slider(2).GetText(), "-0.250000");
    EXPECT_EQ(Data(2), std::vector<float>({0.0f, 0.0f, -0.25f, 0.0f})) << "the first entry is selected";

    // Choosing the second entry loads its block without writing it back.
    builder.generator.params[3].data = Floats({0.5f, -1.0f, 0.25f, 1.0f});
    // Emptied so that an entry found later can only come from loading the block.
    builder.generator.params[3].log.clear();
    // With three entries the positions are 0, 0.5 and 1, so 0.5 goes with index 1.
    builder.generator.params[1].value = 0.5f;
    builder.generator.params[1].discreteIndex = 1;
    // Setting the fake's fields tells nobody, so the selector and then the panel are told by hand.
    panel->Selector().UpdateViewFromModel(1);
    panel->UpdateViewFromModel(1);
    EXPECT_FLOAT_EQ(panel->Slider(1).GetValue(), -1.0f);
    EXPECT_FLOAT_EQ(panel->Slider(3).GetValue(), 1.0f);
    EXPECT_TRUE(builder.generator.params[3].log.empty());
    EXPECT_EQ(Data(2), std::vector<float>({0.0f, 0.0f, -0.25f, 0.0f})) << "the first block stays";

    panel->Slider(0).SetValue(0.75f);
    // Only the first voice is new; the other three show that the write starts from the block just
    // loaded and not from the one selected before.
    EXPECT_EQ(Data(3), std::vector<float>({0.75f, -1.0f, 0.25f, 1.0f}));
}

// A stored block holding NaN, infinities or values past the range shows and
// writes back only numbers within the sliders' range.
TEST_F(DispersionPanelWidget, ABlockOutsideTheRangeShowsAndWritesBackOnlyValuesInRange)
{
    auto* panel = Build(4);
    ASSERT_NE(panel, nullptr) << builder.GetLastError();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One bad value of each kind beside a good one: NaN becomes 0, 7.5 becomes 1, minus infinity
    // becomes -1 and -0.5 is kept.
    builder.generator.params[2].data = Floats({nan, 7.5f, -inf, -0.5f});
    panel->UpdateViewFromModel(2);
    // The text is compared too strictly for a NaN or a minus sign to slip past.
    EXPECT_EQ(panel->Slider(0).GetText(), "0.000000");
    EXPECT_FLOAT_EQ(panel->Slider(1).GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(panel->Slider(2).GetValue(), -1.0f);
    // Moving the one good slider sends all four voices, so the limited numbers replace the stored
    // NaN and infinity.
    panel->Slider(3).SetValue(0.25f);
    EXPECT_EQ(Data(2), std::vector<float>({0.0f, 1.0f, -1.0f, 0.25f}));
}

// The name ends up in the test's name, where GoogleTest takes only letters, digits and
// underscores. The voice count comes last with a default, so only the cases about it have to give
// one.
struct RefusedCase
{
    const char* name;
    int count;
    std::string selection;
    std::string reason;
    std::string voices = "4";
};

class DispersionPanelRefused : public DispersionPanelWidget, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(DispersionPanelRefused, WithItsReason)
{
    // A refusal shows as a missing widget and not as an exception, so the reason is read from the
    // builder afterwards.
    EXPECT_EQ(Build(GetParam().count, GetParam().selection, GetParam().voices), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().reason), std::string::npos) << builder.GetLastError();
}

// The first case names its selection p9, which the panel doesn't know. Five parameters leave four
// data blocks and three leave two, against three entries. The last two cases take the first count
// above the limit of 128 and the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Configurations, DispersionPanelRefused,
    ::testing::Values(RefusedCase{"NoSelection", 4, "p9", "must define a discrete parameter named"},
                      RefusedCase{"FiveParameters", 5, DispersionPanel::kSelectionName,
                                  "as many parameter as the number of discrete value"},
                      RefusedCase{"Three", 3, DispersionPanel::kSelectionName, "as many parameter as the number"},
                      // A voice count from the file must not decide how much memory the panel takes.
                      RefusedCase{"OneVoiceTooMany", 4, DispersionPanel::kSelectionName, "nb-voices must be at most 128",
                                  "129"},
                      RefusedCase{"LargestInteger", 4, DispersionPanel::kSelectionName, "nb-voices must be at most 128",
                                  "2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace DispersionPanelTestsLocal
