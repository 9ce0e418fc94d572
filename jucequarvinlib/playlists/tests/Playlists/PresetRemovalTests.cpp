// Deleting single presets over a real database: rows and file together, a
// file that cannot go keeps its rows, and a preset a playlist holds leaves
// its playlist (the others closing up) with its folder.

#include "Playlists/PresetRemoval.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
namespace fs = std::filesystem;
using TestSupport::MakeId;
using TestSupport::WritePreset;

class PresetRemovalTest : public ::testing::Test
{
protected:
    PresetRemovalTest() : mFolder("removal")
    {
        mAlpha = WritePreset(mFolder.Path(), MakeId("Alpha", "Bank", false, "Bass", "", "Ada"));
        mBeta = WritePreset(mFolder.Path(), MakeId("Beta", "Bank", false, "Lead", "", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), nullptr);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
    }
    int64_t Rows(const std::string& path)
    {
        return mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE file_path = ?", {path});
    }
    std::string Key(const std::string& path)
    {
        return std::to_string(
            mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}));
    }

    TestSupport::ScopedFolder mFolder;
    std::string mAlpha;
    std::string mBeta;
    std::unique_ptr<PresetBrowserModel> mModel;
};

TEST_F(PresetRemovalTest, RowsAndFileGoTogetherOrNotAtAll)
{
    ASSERT_EQ(Rows(mAlpha), 1);
    const std::string key = Key(mAlpha);
    RemovePresetFromDatabase(*mModel, nullptr, mAlpha);
    EXPECT_EQ(Rows(mAlpha), 0);
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?",
                                                 {static_cast<int64_t>(std::stoll(key))}),
              0);
    EXPECT_FALSE(fs::exists(mAlpha));
    EXPECT_EQ(Rows(mBeta), 1) << "the other preset stays";

    // A file that cannot be deleted (here a folder with something in it):
    // the rows stay with it.
    fs::remove(mBeta);
    fs::create_directories(fs::path(mBeta) / "inside");
    RemovePresetFromDatabaseByKey(*mModel, nullptr, Key(mBeta), mBeta);
    EXPECT_EQ(Rows(mBeta), 1);
    // A file already gone is no error; a key that is not a number deletes no row.
    fs::remove_all(mBeta);
    RemovePresetFromDatabaseByKey(*mModel, nullptr, "1 OR 1=1", mBeta);
    EXPECT_EQ(Rows(mBeta), 1);
    RemovePresetFromDatabaseByKey(*mModel, nullptr, Key(mBeta), mBeta);
    EXPECT_EQ(Rows(mBeta), 0);
}

// A row naming a file outside the user's presets folder (a copied database),
// directly or through "..", loses neither its file nor its rows.
TEST_F(PresetRemovalTest, AFileOutsideTheUserPresetsIsNeverDeleted)
{
    TestSupport::ScopedFolder other("removal-outside");
    const std::string outside = WritePreset(other.Path(), MakeId("Gamma", "Bank", false, "Bass", "", "Ada"));
    const std::string climbing =
        (mFolder.Path() / ".." / fs::path(outside).lexically_relative(mFolder.Path().parent_path())).string();
    for (const std::string& path : {outside, climbing})
    {
        const std::string key = Key(mAlpha);
        mModel->GetDatabase().Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {path, mAlpha});
        RemovePresetFromDatabaseByKey(*mModel, nullptr, key, path);
        EXPECT_TRUE(fs::exists(outside)) << path;
        EXPECT_EQ(Rows(path), 1) << path;
        mModel->GetDatabase().Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {mAlpha, path});
    }
    RemovePresetFromDatabase(*mModel, nullptr, mAlpha);
    EXPECT_FALSE(fs::exists(mAlpha)) << "a file of the folder still goes";
}

TEST_F(PresetRemovalTest, APlaylistPresetLeavesItsPlaylist)
{
    PlaylistController playlists(mFolder.DatabasePath(), (mFolder.Path() / "Playlist").string(), {});
    ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, false));
    std::vector<PresetData> presets(3);
    for (std::size_t i = 0; i < presets.size(); ++i)
        presets[i].mId = MakeId("Song " + std::to_string(i), "Bank", false, "Pad", "", "Ada");
    ASSERT_EQ(playlists.AddPresetsToPlaylist(presets, 0, -1), 3);
    const std::string middle = playlists.GetPlaylist(0).presets.at(1).filePath;
    ASSERT_TRUE(fs::exists(middle));

    RemovePresetFromDatabase(*mModel, &playlists, middle);
    const PlaylistEntry& live = playlists.GetPlaylist(0);
    ASSERT_EQ(live.presets.size(), 2u);
    EXPECT_EQ(live.presets[0].name, "Song 0");
    EXPECT_EQ(live.presets[1].name, "Song 2");
    EXPECT_EQ(live.presets[0].idx, 0);
    EXPECT_EQ(live.presets[1].idx, 1);
    EXPECT_FALSE(fs::exists(middle));
    EXPECT_EQ(Rows(middle), 0);
    EXPECT_TRUE(fs::exists(mAlpha)) << "browser presets are untouched";
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
