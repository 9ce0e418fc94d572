/*
 * Checks how the programs of a SysEx bank turn into presets: the bank is opened through the
 * converter interface, and each program yields a preset with a cleaned name, fixed identity fields
 * and its own values. A fake bank in memory plays the converter, so names and values are known
 * beforehand.
 */
#include "Preset/PresetSysEx.h"
#include "Preset/PresetTables.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

struct FakeBank : ISysExConverter
{
    bool opens = true;
    std::vector<std::string> names;
    bool Open(const std::string&) override { return opens; }
    int32_t GetProgramCount() override { return static_cast<int32_t>(names.size()); }
    std::string GetProgramName(int32_t program) override { return names.at(static_cast<std::size_t>(program)); }
    std::map<std::string, float> GetFloatValues(int32_t program) override
    {
        // The value grows with the program number, so a preset that got another program's values
        // would show: program 2 gives 0.2.
        return {{"Cutoff", 0.1f * static_cast<float>(program)}};
    }
    std::map<std::string, std::string> GetTextValues(int32_t program) override
    {
        return {{"Name", names.at(static_cast<std::size_t>(program))}};
    }
};

}  // namespace

TEST(SysExImport, OnePresetPerProgramWithNumberedSafeNames)
{
    FakeBank bank;
    // The explicit length of 8 keeps the zero byte inside the last name; without it the text would
    // end after "Nul".
    bank.names = {"Bright/Pad", "", "Bass*?", "../..", std::string("Nul\0Name", 8)};
    for (int i = 5; i < 10; ++i)
        bank.names.push_back("P" + std::to_string(i));
    const std::vector<PresetData> presets = BuildSysExPresets(bank, "/banks/My Bank.syx", "Imported");
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets[0].mId.mName, "01 BrightPad");
    EXPECT_EQ(presets[1].mId.mName, "02 My Bank") << "an empty name takes the file's";
    EXPECT_EQ(presets[2].mId.mName, "03 Bass");
    EXPECT_EQ(presets[3].mId.mName, "04 ....") << "no separator survives";
    EXPECT_EQ(presets[4].mId.mName, "05 NulName");
    EXPECT_EQ(presets[9].mId.mName, "10 P9");
    for (const PresetData& preset : presets)
    {
        EXPECT_EQ(preset.mId.mPackName, "Imported_Sysex");
        EXPECT_EQ(preset.mId.mType, "Keys");
        EXPECT_EQ(preset.mId.mSoundDesigner, "SysEx");
        EXPECT_EQ(preset.mId.mMode, 0);
        EXPECT_EQ(preset.mId.mInstrumentId, kOwnInstrumentId);
    }
    EXPECT_FLOAT_EQ(presets[2].mValues.at("Cutoff"), 0.2f);
    // Cleaning applies to the preset's name; the text value keeps the program name with its "*?".
    EXPECT_EQ(presets[2].mStringValues.at("Name"), "Bass*?");
}

TEST(SysExImport, SingleProgramHasNoNumberAndUnreadableBankGivesNothing)
{
    FakeBank bank;
    bank.names = {"Solo"};
    const auto one = BuildSysExPresets(bank, "solo.syx", "P");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].mId.mName, "Solo");
    // The bank still lists one program, so the empty result comes from the failed opening.
    bank.opens = false;
    EXPECT_TRUE(BuildSysExPresets(bank, "broken.syx", "P").empty());
}
