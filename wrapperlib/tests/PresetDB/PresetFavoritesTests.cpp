// Liking presets: the database row, the factory preset's side file or the
// user preset's own file, the usage events, and a list of liked presets
// that is run again.

#include "PresetDB/PresetFavorites.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{
// Binary mode keeps the bytes as they are on disk, so two reads can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PresetFavoritesTests : public ::testing::Test
{
protected:
    // Both presets are written before the model exists, so its set-up finds them in the folder.
    // Waiting for the set-up and then processing the database changes comes before any test asks
    // for rows.
    PresetFavoritesTests() : mFolder("favourites")
    {
        mFactoryPath = WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"));
        mUserPath = WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), nullptr);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
    }

    // The index is a position in the model's current rows, so it must be looked up again once the
    // list may have changed. A name that is not listed gives -1.
    int RowOf(const std::string& name) const
    {
        const auto& rows = mModel->GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<int>(i);
        return -1;
    }

    // Joins each event as category/action in the order the manager holds them, so the tests check
    // order and number as well as content.
    std::vector<std::string> Actions() const
    {
        std::vector<std::string> actions;
        for (const auto& event : mManager.GetEvents())
            actions.push_back(event.category + "/" + event.action);
        return actions;
    }

    // Declared before the model, so it is destroyed after it: the database's folder is removed
    // only once the model is gone.
    ScopedFolder mFolder;
    std::string mFactoryPath;
    std::string mUserPath;
    std::unique_ptr<PresetBrowserModel> mModel;
    IPresetManager mManager;
};
} // namespace

TEST_F(PresetFavoritesTests, AFactoryPresetsMarkGoesIntoItsSideFileAndItsFileStaysAsInstalled)
{
    const std::string before = ReadAll(mFactoryPath);
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Alpha"), true, &mManager));
    EXPECT_EQ(ReadAll(mFactoryPath), before);
    PresetDataId id;
    ReadFactoryModifiedInfo(mFactoryPath, id);
    EXPECT_TRUE(id.mIsFavorite);
    // A missing result becomes an empty string, which fails the comparison with "1".
    EXPECT_EQ(mModel->GetDatabase().QueryString("SELECT favorite FROM Preset_Id WHERE name = 'Alpha'").value_or(""),
              "1");
    EXPECT_EQ(Actions(), std::vector<std::string>{"Preset/Liked"});
}

TEST_F(PresetFavoritesTests, AUserPresetsFileIsRewrittenWithTheMark)
{
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Gamma"), true, &mManager));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(mUserPath, read, 0));
    EXPECT_TRUE(read.mId.mIsFavorite);
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Gamma"), false, &mManager));
    ASSERT_TRUE(ReadPresetFile(mUserPath, read, 0));
    EXPECT_FALSE(read.mId.mIsFavorite);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"Preset/Liked", "Preset/Unliked"}));
}

TEST_F(PresetFavoritesTests, AnUnreadableFileKeepsTheMarkInTheDatabaseOnlyAndTellsNoOne)
{
    // The temporary stream closes at the end of this statement, so the broken content is on disk
    // before the preset is liked.
    std::ofstream(mUserPath, std::ios::trunc) << "not a preset";
    // Success here means the database took the mark, even though the file could not be rewritten.
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Gamma"), true, &mManager));
    EXPECT_EQ(mModel->GetDatabase().QueryString("SELECT favorite FROM Preset_Id WHERE name = 'Gamma'").value_or(""),
              "1");
    EXPECT_EQ(ReadAll(mUserPath), "not a preset");
    EXPECT_TRUE(Actions().empty());
    // The folder holds two presets, so row 7 is past the end.
    EXPECT_FALSE(SetPresetFavorite(*mModel, 7, true, &mManager)) << "no such row";
}

TEST_F(PresetFavoritesTests, UnlikingInAListOfLikedPresetsTakesThePresetOut)
{
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Alpha"), true));
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Gamma"), true));
    ResultRequest liked = mModel->GetRequest();
    liked.mFavoritesOnly = true;
    mModel->SetRequest(liked);
    ASSERT_EQ(mModel->GetRows().size(), 2u);
    // The row now comes from the filtered list. The test sets no new request afterwards, so the
    // drop from two rows to one must come from this call.
    ASSERT_TRUE(SetPresetFavorite(*mModel, RowOf("Alpha"), false));
    ASSERT_EQ(mModel->GetRows().size(), 1u);
    EXPECT_EQ(mModel->GetRows()[0].mId.mName, "Gamma");
}
