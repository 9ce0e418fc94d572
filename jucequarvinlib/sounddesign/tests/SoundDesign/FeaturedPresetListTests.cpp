// The Featured page: moves within a list, copies between lists with their
// counts, removal, and the list's file round trip.

#include "SoundDesign/FeaturedPresetList.h"

#include "SoundDesignFixture.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

std::vector<std::string> Names(const std::vector<PresetDataId>& presets)
{
    std::vector<std::string> names;
    for (const auto& id : presets)
        names.push_back(id.mName);
    return names;
}

TEST(DraggableListBox, MovePresetLandsBeforeTheBoundary)
{
    struct Case
    {
        int mFrom;
        int mTo;
        std::vector<std::string> mExpected;
    };
    const std::vector<Case> cases = {{0, 2, {"B", "C", "A", "D"}}, {3, 0, {"A", "D", "B", "C"}},
                                     {3, -1, {"D", "A", "B", "C"}}, {1, 1, {"A", "B", "C", "D"}},
                                     {1, 0, {"A", "B", "C", "D"}},  {0, 7, {"A", "B", "C", "D"}}};
    for (const Case& c : cases)
    {
        std::vector<PresetDataId> presets;
        for (const char* name : {"A", "B", "C", "D"})
            presets.push_back(GoodPreset(name).mId);
        MovePreset(presets, c.mFrom, c.mTo);
        EXPECT_EQ(Names(presets), c.mExpected) << c.mFrom << " -> " << c.mTo;
    }
}

class FeaturedPageTest : public ControllerTest
{
protected:
    FeaturedPageTest() : mPage(*mController)
    {
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
        {
            PresetData preset = GoodPreset(name);
            preset.mId.mSoundDesigner = std::string("Designer ") + name[0];
            mPresets->Add(preset);
        }
        mController->SelectPack("Night Pads");
        mController->LoadSelectedPackPresets();
        mController->mCurrentTab = 1;
        mPage.setBounds(0, 0, 960, 640);
        mController->NotifyStateChanged();
    }
    // Drops row `row` of `from` on `onto` at y (list coordinates).
    void Drop(DraggableListBox& from, int row, DraggableListBox& onto, int y)
    {
        DraggableListBoxItem item(from, row);
        const juce::DragAndDropTarget::SourceDetails details("DraggableListBoxItem", &item, {10, y});
        onto.itemDragEnter(details);
        onto.itemDropped(details);
    }
    TabOrganize mPage;
};

TEST_F(FeaturedPageTest, PresetsAreCopiedOnceCountedAndReordered)
{
    EXPECT_EQ(mPage.mSourcePresets.size(), 3u);
    DraggableListBox& featured = mPage.mFeatured.mList;
    Drop(mPage.mSource, 0, featured, 0);
    Drop(mPage.mSource, 2, featured, 60);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Added Charlie"), int(StatusInfo)));
    EXPECT_EQ(mPage.mFeatured.mInfo.mTypeCounts["Pad"], 2);
    EXPECT_EQ(mPage.mFeatured.mInfo.mDesignerCounts.size(), 2u);

    Drop(mPage.mSource, 0, featured, 0);
    EXPECT_EQ(Status(), std::make_pair(std::string("Alpha is already in list"), int(StatusError)));
    EXPECT_EQ(mPage.mFeatured.mPresets.size(), 2u);

    // Within the list: Charlie dropped at the top.
    Drop(featured, 1, featured, 0);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Charlie", "Alpha"}));

    DraggableListBoxItem item(featured, 0);
    item.mRemoveButton.triggerClick();
    for (int i = 0; i < 100 && mPage.mFeatured.mPresets.size() == 2; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Removed Charlie"), int(StatusInfo)));
    EXPECT_EQ(mPage.mFeatured.mInfo.mDesignerCounts.count("Designer C"), 0u);
}

TEST_F(FeaturedPageTest, AListExportedAndImportedKeepsItsOrder)
{
    mPage.mFeatured.mPresets = {mPage.mSourcePresets[2], mPage.mSourcePresets[0]};
    const std::string file = (mFolder.Path() / "presets.featured.xml").string();
    mPage.mFeatured.ExportTo(file);
    std::ofstream(file, std::ios::app);
    mPage.mCandidate.ImportFrom(file);
    EXPECT_EQ(Names(mPage.mCandidate.mPresets), (std::vector<std::string>{"Charlie", "Alpha"}));
    EXPECT_EQ(mPage.mCandidate.mPathEditor.getText().toStdString(), file);
    EXPECT_EQ(mPage.mCandidate.mInfo.mTypeCounts["Pad"], 2);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
