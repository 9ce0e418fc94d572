// Featured-list files: the written form reads back, and both item forms read.

#include "SoundDesign/FeaturedList.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Writes three presets as a featured list, reads the file back as path strings, then overwrites it
// by hand to cover other item forms and broken XML.
TEST(FeaturedList, RoundTripKeepsTheOrderAndBothItemFormsRead)
{
    ScopedFolder folder("featured");
    const std::string file = (folder.Path() / "presets.featured.xml").string();
    // The ampersand and angle brackets are XML markup, so the name survives only if writing and
    // reading agree on how to escape it.
    PresetDataId user = GoodPreset("Bravo & <Co>").mId;
    user.mIsFactory = false;
    const std::vector<PresetDataId> presets = {GoodPreset("Charlie").mId, user, GoodPreset("Alpha").mId};
    ASSERT_TRUE(WriteFeaturedList(file, presets));
    EXPECT_EQ(FileBytes(file).find("<?xml"), std::string::npos);
    EXPECT_EQ(ReadFeaturedList(file), (std::vector<std::string>{"/Solvane X3/Factory/Night Pads/Charlie",
                                                                "/Solvane X3/User/Night Pads/Bravo & <Co>",
                                                                "/Solvane X3/Factory/Night Pads/Alpha"}));

    // An item with no path yields an empty string instead of being dropped, so later items keep
    // their positions.
    std::ofstream(file, std::ios::trunc) << "<rootnode><item path=\"/A/Factory/P/One\"/><item/>"
                                            "<item><path>/A/User/P/Two</path></item></rootnode>";
    EXPECT_EQ(ReadFeaturedList(file), (std::vector<std::string>{"/A/Factory/P/One", "", "/A/User/P/Two"}));
    // Cut-off XML reads as an empty list.
    std::ofstream(file, std::ios::trunc) << "<rootnode><item";
    EXPECT_TRUE(ReadFeaturedList(file).empty());
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
