// Validation results: grouping by error type, removal and the group titles.

#include "SoundDesign/PresetCheckResults.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Fills one container with results of three types in mixed order, then checks the grouping, the
// paths derived from root folder and preset id, removal by type and preset index, and the title
// texts.
TEST(PresetCheckResultContainer, GroupsByTypeInAdditionOrderAndDropsAnEmptiedType)
{
    PresetCheckResultContainer container;
    container.mRootFolder = "/presets";
    PresetData preset = GoodPreset("Soft Choir");
    AddPresetCheckResult(container, InvalidPack, "b", preset, 1);
    AddPresetCheckResult(container, InvalidFactory, "a", preset, 0);
    AddPresetCheckResult(container, InvalidPack, "c", preset, 2);
    AddFileCheckResult(container, InvalidFile, "/x", 3);

    std::vector<std::string> order;
    for (const auto& [type, results] : container.mResults)
        for (const auto& result : results)
            order.push_back(std::to_string(type) + result.mMessage);
    // Types come out as ascending numbers, 8 before 18 although 18 was added first; within 18 the
    // order of addition holds.
    EXPECT_EQ(order, (std::vector<std::string>{"8a", "18b", "18c", "24/x"}));
    const auto& first = container.mResults[InvalidFactory][0];
    EXPECT_EQ(first.mFilePath, "/presets/Solvane X3/Factory/Night Pads/Soft Choir");
    EXPECT_EQ(first.mOriginalFilePath, first.mFilePath);
    EXPECT_TRUE(container.mResults[InvalidFile][0].mFilePath.empty());

    EXPECT_TRUE(RemovePresetCheckResult(container, InvalidFactory, 0));
    EXPECT_EQ(container.mResults.count(InvalidFactory), 0u);
    // No pack result has index 7, so nothing is removed and the count stays at three: two pack
    // results and one file result.
    EXPECT_FALSE(RemovePresetCheckResult(container, InvalidPack, 7));
    EXPECT_EQ(container.Count(), 3u);
    EXPECT_EQ(GetErrorTypeMessage(UnknownFxSlotValue), "Unknown FX slot value");
    EXPECT_EQ(GetErrorTypeMessage(CommentStartsLowercase), "Comment shoud start with a capital letter ");
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
