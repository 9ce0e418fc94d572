// The banks filter's store side: the home view lists only the banks that are
// store packs, a pack's icon is copied into a view's image folder only when
// that view has no image of its own and never over an existing file.

#include "PresetDB/PacksController.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// Accepts every load without doing anything, since the model needs a target but these tests load
// no preset.
class PacksControllerNoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

// A view whose images are the PNG files in mFolder. An empty mFolder means that the view has no
// place for images.
class PacksControllerRecordingView : public IFilterItemView
{
public:
    void Fill(const std::vector<std::string>& names) override { mNames = names; }
    std::string GetItemImagePath(const std::string& name) override
    {
        const fs::path path = mFolder / (name + ".png");
        // The path is returned only if the file exists at this moment, so a copied icon counts as
        // the view's own image from then on.
        return !mFolder.empty() && fs::exists(path) ? path.string() : std::string();
    }
    bool HasOwnItemImage(const std::string& name) override { return !GetItemImagePath(name).empty(); }
    std::string GetImageFolder() override { return mFolder.empty() ? std::string() : mFolder.string() + "/"; }

    std::vector<std::string> mNames;
    fs::path mFolder;
};

class PacksControllerTests : public ::testing::Test
{
protected:
    PacksControllerTests() : mFolder("packs")
    {
        // Three banks, of which Zeta Pack and Aria Pack also get store entries below; Bank B does
        // not.
        WritePreset(mFolder.Path(), MakeId("Alpha", "Zeta Pack", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank B", false, "Pad", "Wide", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Gamma", "Aria Pack", true, "Keys", "EP", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
        mIcons = mFolder.Path() / "icons";
        fs::create_directories(mIcons);
        AddStorePack(7, "Zeta Pack");
        AddStorePack(3, "Aria Pack");
        // A store pack without any preset here, which must not be taken for an installed bank.
        AddStorePack(9, "Not Installed");
        // The store rows went straight into the database, so the filters are brought up to date
        // afterwards.
        mModel->UpdateSmartFilledControllers(false);
    }
    void AddStorePack(int id, const std::string& name)
    {
        mModel->GetDatabase().Execute(
            "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, buy_url, baseline, description, "
            "icons_folder) VALUES (?, 6, ?, '', '', '', ?)",
            {int64_t{id}, name, mIcons.string() + "/"});
        // The file holds the pack's id as text, so a test can tell which icon was copied: "icon 7"
        // is Zeta Pack's.
        std::ofstream(mIcons / (std::to_string(id) + ".png")) << "icon " << id;
    }
    PacksController& Packs() { return mModel->GetPacksFilter(); }

    ScopedFolder mFolder;
    // Declared before the model, which was given its address, so that it outlives the model.
    PacksControllerNoLoads mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    fs::path mIcons;
};

} // namespace

TEST_F(PacksControllerTests, TheHomeViewListsTheInstalledStorePacksByName)
{
    PacksControllerRecordingView view;
    PacksControllerRecordingView home;
    Packs().AddView(&view);
    Packs().SetHomeView(&home);
    Packs().UpdateViews();
    // Bank B is missing because it is no store pack, and Not Installed because no preset belongs
    // to it.
    EXPECT_EQ(home.mNames, (std::vector<std::string>{"Aria Pack", "Zeta Pack"}));
    EXPECT_EQ(view.mNames.size(), 3u) << "the filter's own views get every bank";
    EXPECT_EQ(Packs().GetProductIds().count("Not Installed"), 0u);
    EXPECT_EQ(Packs().GetIconsFolder(), mIcons.string() + "/");
    Packs().ClearViews();
}

TEST_F(PacksControllerTests, AStoreIconIsCopiedOnlyWhereNoImageIs)
{
    PacksControllerRecordingView empty;
    PacksControllerRecordingView own;
    PacksControllerRecordingView none;
    empty.mFolder = mFolder.Path() / "empty";
    own.mFolder = mFolder.Path() / "own";
    fs::create_directories(empty.mFolder);
    fs::create_directories(own.mFolder);
    std::ofstream(own.mFolder / "Zeta Pack.png") << "own";
    // The view without a folder comes first and must be passed over; the next one has a folder but
    // no image and so receives the copy.
    Packs().AddView(&none);
    Packs().AddView(&empty);
    Packs().AddView(&own);

    EXPECT_EQ(Packs().GetImagePath("Zeta Pack"), (empty.mFolder / "Zeta Pack.png").string());
    // The content proves that the icon came from the pack's own id.
    EXPECT_EQ(FileBytes(empty.mFolder / "Zeta Pack.png"), "icon 7");
    EXPECT_EQ(FileBytes(own.mFolder / "Zeta Pack.png"), "own") << "never overwritten";

    EXPECT_EQ(Packs().GetImagePath("Bank B"), "") << "not a store pack";
    EXPECT_FALSE(fs::exists(empty.mFolder / "Bank B.png"));
    Packs().ClearViews();
}

TEST_F(PacksControllerTests, ABankNameThatIsNoPlainFileNameCopiesNothing)
{
    PacksControllerRecordingView view;
    // Nested one level down so that "../escape" would land in views, still inside the test's
    // folder, where the last check looks for it.
    view.mFolder = mFolder.Path() / "views" / "images";
    fs::create_directories(view.mFolder);
    // The bank and its store pack are renamed alike, so they still belong together and only the
    // name itself can stop the copy.
    mModel->GetDatabase().Execute("UPDATE Packs SET name = '../escape' WHERE name = 'Zeta Pack'");
    mModel->GetDatabase().Execute("UPDATE Purchasable_Packs SET name = '../escape' WHERE name = 'Zeta Pack'");
    mModel->ReloadAfterDatabaseEdit();
    Packs().AddView(&view);
    // Makes sure the pack was matched; otherwise the empty path below would prove nothing about
    // the name.
    ASSERT_EQ(Packs().GetProductIds().count("../escape"), 1u);
    EXPECT_EQ(Packs().GetImagePath("../escape"), "");
    EXPECT_FALSE(fs::exists(mFolder.Path() / "views" / "escape.png"));
    Packs().ClearViews();
}

TEST(PacksControllerAloneTests, WithoutAnOwnerNothingIsAUserBankOrChanged)
{
    // No model is attached, so questions get false and changes are refused instead of reaching for
    // a database.
    PacksController packs;
    EXPECT_FALSE(packs.IsUserBank("Bank B"));
    EXPECT_EQ(packs.DeleteBank("Bank B"), BankResult::kRefused);
    EXPECT_EQ(packs.RenameBank("Bank B", "X"), BankResult::kRefused);
}
