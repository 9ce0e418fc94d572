// The information of several presets at once: common values read from the
// database and characteristic or tag toggles applied to each preset.

#include "Browser/PresetInfoSelection.h"

#include "BrowserTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PresetInfoSelectionTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

using List = std::vector<std::string>;

// One row of the table. The label becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct ToggleCase
{
    const char* label;
    List current;
    ToggleList toggles;
    List expected;
};

class PresetInfoToggleTests : public ::testing::TestWithParam<ToggleCase>
{
};

TEST_P(PresetInfoToggleTests, EachPresetKeepsWhatWasNotToggled)
{
    const ToggleCase& c = GetParam();
    // Whole vectors are compared, so the order of the resulting names counts as well as which
    // names are left.
    EXPECT_EQ(ApplyToggles(c.current, c.toggles), c.expected);
}

// Toggles for the same name are taken in list order: Dark goes off and on again and stays, New
// goes on and off again and is not in the result. Checking a name that is there adds no second
// copy, and unchecking one that is not there does nothing.
INSTANTIATE_TEST_SUITE_P(
    Toggles, PresetInfoToggleTests,
    ::testing::Values(ToggleCase{"Untouched", {"Dark", "Soft"}, {}, {"Dark", "Soft"}},
                      ToggleCase{"CheckOneUncheckAnother", {"Dark", "Soft"}, {{"Warm", true}, {"Dark", false}},
                                 {"Soft", "Warm"}},
                      ToggleCase{"AlreadyThere", {"Warm"}, {{"Warm", true}}, {"Warm"}},
                      ToggleCase{"LastToggleWins", {"Dark"}, {{"Dark", false}, {"Dark", true}, {"New", true},
                                                              {"New", false}}, {"Dark"}},
                      ToggleCase{"UncheckMissing", {}, {{"Dark", false}}, {}}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.label); });

TEST(PresetInfoSelectionTests, GroupsWithoutTogglesStayAsTheyAre)
{
    const std::map<std::string, List> current{{"Styles", {"Dark", "Soft"}}, {"Genres", {"Ambient"}}};
    const auto result = ApplyGroupToggles(current, {{"Styles", {{"Soft", false}}}, {"Characteristics", {{"Airy", true}}}});
    // Genres has no toggle and is copied as it is, while Characteristics has no current list and
    // is started from its toggle alone.
    EXPECT_EQ(result, (std::map<std::string, List>{
                          {"Styles", {"Dark"}}, {"Genres", {"Ambient"}}, {"Characteristics", {"Airy"}}}));
    // A group whose last name is unchecked leaves the map altogether instead of staying with an
    // empty list.
    EXPECT_TRUE(ApplyGroupToggles({{"Styles", {"Dark"}}}, {{"Styles", {{"Dark", false}}}}).empty());
}

class PresetInfoReadTests : public ::testing::Test
{
protected:
    PresetInfoReadTests() { mModel = mCorpus.MakeModel(); }
    // Goes from name, bank and factory flag to the file path and from there to the row's key, so
    // no key has to be written into a test.
    int64_t KeyOf(const std::string& name, const std::string& bank, bool factory)
    {
        const std::string path = mModel->FindPresetFilePath(MakeId(name, bank, factory, "", "", ""), true);
        return mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
    }
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
};

TEST_F(PresetInfoReadTests, SharedValuesStayAndDifferingOnesAreMixed)
{
    // Gamma (Pad, Ada) and Alpha of Bank B (Keys, Ada): same bank and designer.
    const PresetEditInfo info = ReadSelectionInfo(*mModel, {KeyOf("Gamma", "Bank B", false), KeyOf("Alpha", "Bank B", false)});
    EXPECT_EQ(info.mKeys.size(), 2u);
    EXPECT_EQ(info.Get(PresetEditInfo::kDesigner), "Ada");
    EXPECT_EQ(info.Get(PresetEditInfo::kBankName), "Bank B");
    EXPECT_FALSE(info.Varies(PresetEditInfo::kBankKey));
    // A mixed field reads as an empty string, so only Varies tells it from a field that is empty
    // in every preset.
    EXPECT_EQ(info.Get(PresetEditInfo::kName), "");
    EXPECT_TRUE(info.Varies(PresetEditInfo::kName));
    EXPECT_TRUE(info.Varies(PresetEditInfo::kTypeKey));
    EXPECT_FALSE(info.mFactory);
}

TEST_F(PresetInfoReadTests, OneFactoryPresetMakesTheSelectionFactory)
{
    // Beta is the factory preset and Delta is not; one of the two is enough to set mFactory.
    const PresetEditInfo info = ReadSelectionInfo(*mModel, {KeyOf("Beta", "Bank A", true), KeyOf("Delta", "Bank B", false)});
    EXPECT_TRUE(info.mFactory);
    EXPECT_TRUE(info.Varies(PresetEditInfo::kDesigner));
    EXPECT_TRUE(ReadSelectionInfo(*mModel, {}).mKeys.empty());
}

} // namespace

} // namespace PresetInfoSelectionTestsLocal
