#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"

#include "SoundStore/Model/StorePageLayout.h"
#include "Store/PurchasablePacksController.h"
#include "Store/StoreTestFakes.h"
#include "UIControls/Bars/StatusBars.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;
using namespace StoreTest;

namespace
{

class PurchasablePacksFilterTests : public ::testing::Test
{
protected:
    PurchasablePacksFilterTests() : mFolder("packsfilter")
    {
        mStore = std::make_unique<SoundStoreController>(mFolder.DatabasePath(), &mLoads, &mHost,
                                                        mFolder.Path() / "tmp");
        for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
                 {11, "Night Keys"}, {12, "Low End"}, {13, "Rock 'n' Air"}, {14, "100% Bass"}})
            mStore->UpdatePurchasablePack(Pack(id, name));
        mView = std::make_unique<PurchasablePacksFilter>("Sound Banks List", mStore.get());
        mView->setBounds(0, 0, 432, 160);
        mView->Attach(mStore->GetLibraryList());
        mStore->SetStoreOpen(true);
    }
    ~PurchasablePacksFilterTests() override { mView.reset(); }

    int TileOf(const std::string& name)
    {
        const auto& names = mView->GetNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    void ClickCentre(const Box& box) { mView->ClickAt(box.x + box.w / 2, box.y + box.h / 2); }

    ScopedFolder mFolder;
    Loads mLoads;
    FakeHost mHost;
    std::unique_ptr<SoundStoreController> mStore;
    std::unique_ptr<PurchasablePacksFilter> mView;
};

} // namespace

TEST_F(PurchasablePacksFilterTests, TheDownloadButtonInstallsOnceAndATileClickChoosesThePack)
{
    ASSERT_EQ(mView->GetNames().size(), 4u);
    const int keys = TileOf("Night Keys");
    ClickCentre(mView->Layout().DownloadButton(keys));
    ASSERT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_EQ(mHost.mRequests[0].first, 11);
    EXPECT_TRUE(mStore->IsPackDownloading(11));
    EXPECT_TRUE(mStore->GetCurrentPackName().empty()) << "the button installs without choosing the pack";
    ClickCentre(mView->Layout().DownloadButton(keys));
    EXPECT_EQ(mHost.mRequests.size(), 1u) << "pressed while the pack downloads";

    const Box tile = mView->Layout().Tile(TileOf("Low End"));
    mView->ClickAt(tile.x + 10, tile.y + 10);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Low End");
    mView->ClickAt(mView->getWidth() - 1, mView->getHeight() - 1);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Low End") << "a click beside the tiles chooses nothing";
}

TEST_F(PurchasablePacksFilterTests, FilterBanksFindsNamesHoldingTheTextLiterally)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"'n'", {"Rock 'n' Air"}},
        {"%", {"100% Bass"}},
        {"_", {}},
        {"e", {"Low End", "Night Keys"}},
        {"", {"100% Bass", "Rock 'n' Air", "Low End", "Night Keys"}},
    };
    for (const auto& [text, expected] : cases)
    {
        mView->FilterBanks(text);
        EXPECT_EQ(mView->GetNames(), expected) << text;
    }
}

TEST_F(PurchasablePacksFilterTests, ProgressHoverAndRefillsTouchOnlyTheTilesTheyName)
{
    mView->SetPackProgress("Low End", 0.5f);
    mView->SetPackProgress("Not Here", 0.5f);
    mView->SetPackProgress("Night Keys", std::nanf(""));
    mView->SetPackProgress("Rock 'n' Air", 7.0f);
    EXPECT_FLOAT_EQ(mView->GetPackProgress("Low End"), 0.5f);
    EXPECT_FLOAT_EQ(mView->GetPackProgress("Not Here"), 0.0f);
    EXPECT_FLOAT_EQ(mView->GetPackProgress("Night Keys"), 0.0f);
    EXPECT_FLOAT_EQ(mView->GetPackProgress("Rock 'n' Air"), 1.0f);

    const Box second = mView->Layout().Tile(1);
    mView->HoverAt(second.x + 3, second.y + 3);
    EXPECT_EQ(mView->GetHoveredTile(), 1);
    mView->HoverAt(-1, -1);
    EXPECT_EQ(mView->GetHoveredTile(), -1);

    // Drawing every state of a tile reads the store and does not throw.
    mStore->InstallPack(12, "Low End");
    EXPECT_TRUE(mView->createComponentSnapshot(mView->getLocalBounds()).isValid());
    // The page tells its views when the store goes.
    mView->OnStoreDestroyed();
    mStore.reset();
    EXPECT_TRUE(mView->GetNames().empty()) << "the store's lists went with it";
    mView->ClickAt(10, 10);
    EXPECT_TRUE(mView->createComponentSnapshot(mView->getLocalBounds()).isValid());
}

TEST(PacksFilterLayoutTests, TilesAndTheirButtonsAreFoundWhereTheyAreDrawn)
{
    const PacksFilterLayout layout(432, 2, 72);
    for (int i = 0; i < 6; ++i)
    {
        const Box tile = layout.Tile(i);
        EXPECT_EQ(layout.TileAt(tile.x + 1, tile.y + 1, 6), i);
        EXPECT_EQ(layout.TileAt(tile.x + tile.w - 1, tile.y + tile.h - 1, 6), i);
        for (const Box& part : {layout.DownloadButton(i), layout.ActionButton(i)})
        {
            EXPECT_TRUE(tile.Contains(part.x, part.y));
            EXPECT_TRUE(tile.Contains(part.x + part.w - 1, part.y + part.h - 1));
        }
    }
    EXPECT_FALSE(layout.TileAt(layout.Tile(2).x + 1, layout.Tile(2).y + 1, 2).has_value()) << "past the count";
    EXPECT_FALSE(layout.TileAt(layout.Tile(0).x + layout.Tile(0).w + 2, 5, 6).has_value()) << "between tiles";
    EXPECT_EQ(layout.Tile(0).w + layout.Tile(1).w + PacksFilterLayout::kGap, 432);

    struct HeightCase
    {
        int mCount;
        int mColumns;
        int mHeight;
    };
    for (const HeightCase& c : {HeightCase{0, 2, 0}, HeightCase{1, 2, 72}, HeightCase{2, 2, 72}, HeightCase{3, 2, 152},
                                HeightCase{3, 1, 232}, HeightCase{3, 0, 232}})
        EXPECT_EQ(PacksFilterLayout(432, c.mColumns, 72).HeightFor(c.mCount), c.mHeight)
            << c.mCount << " tiles in " << c.mColumns << " columns";
}

TEST(PacksFilterLayoutTests, ShownSectionsStackUnderTheirTitlesAndHiddenOnesTakeNoRoom)
{
    EXPECT_EQ(StackSections({72, 152, 0}, 40, 18, 8), (std::vector<int>{58, 156, 334}));
    EXPECT_EQ(StackSections({-1, 152, 72}, 40, 18, 8), (std::vector<int>{-1, 58, 236}));
    EXPECT_EQ(StackSections({-1, -1, 72}, 40, 18, 8), (std::vector<int>{-1, -1, 58}));
    EXPECT_TRUE(StackSections({}, 40, 18, 8).empty());
}

// The tiles' controls are clones of the view's hidden template children,
// placed in each tile where the template sits in the view.
TEST_F(PurchasablePacksFilterTests, EachTileGetsClonesOfTheTemplatesThatFollowThePack)
{
    const auto addTemplate = [this](DeclarativeUI::SmartComponent* child, int x, int y, int w, int h) {
        child->setBounds(x, y, w, h);
        mView->AddRelativeChild(child);
        child->setVisible(true);
        return child;
    };
    auto* action = addTemplate(new Button("Sound Banks List Action Template", false), 300, 50, 64, 16);
    action->SetText("Owned");
    addTemplate(new Button("Sound Banks List Download Template", true), 180, 6, 22, 22);
    addTemplate(new DeclarativeUI::SmartComponent("Sound Banks List Downloaded Template"), 180, 6, 22, 22);
    auto* ring = static_cast<CircularStatusBar*>(
        addTemplate(new CircularStatusBar("Sound Banks List Status Bar Template"), 180, 6, 22, 22));
    ring->mRadius = 9.0f;
    // Another class under a template's name is no template.
    addTemplate(new DeclarativeUI::SmartComponent("Sound Banks List Busy Template"), 0, 0, 10, 10);
    mView->UpdateAfterChildrenLoading();
    EXPECT_FALSE(action->isVisible()) << "templates stay hidden";
    mView->Fill(mView->GetNames());

    const int keys = TileOf("Night Keys");
    const auto* controls = mView->GetTileControls(keys);
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(controls->mAction, nullptr);
    ASSERT_NE(controls->mDownload, nullptr);
    ASSERT_NE(controls->mDownloaded, nullptr);
    ASSERT_NE(controls->mProgress, nullptr);
    EXPECT_EQ(controls->mBusy, nullptr);
    EXPECT_EQ(controls->mDownload->getName(), "Night Keys download");
    EXPECT_EQ(controls->mDownload->kind, PurchasablePacksFilter::kDownloadKind);
    EXPECT_EQ(controls->mDownload->index, keys);
    EXPECT_TRUE(controls->mDownload->IsAlphaIgnoredInHitTest());
    const Box tile = mView->Layout().Tile(keys);
    EXPECT_EQ(controls->mAction->getBounds(), juce::Rectangle<int>(tile.x + 300, tile.y + 50, 64, 16));
    EXPECT_FLOAT_EQ(controls->mProgress->mRadius, 9.0f);
    EXPECT_TRUE(controls->mDownload->isVisible());
    EXPECT_TRUE(controls->mDownload->isEnabled());
    EXPECT_FALSE(controls->mDownloaded->isVisible());
    EXPECT_FALSE(controls->mProgress->isVisible());

    const int children = mView->getNumChildComponents();
    mView->setBounds(0, 0, 432, 170);
    mView->Fill(mView->GetNames());
    EXPECT_EQ(mView->getNumChildComponents(), children) << "laying out again makes no second set";

    const int low = TileOf("Low End");
    mView->OnTileButtonClicked(*mView->GetTileControls(low)->mDownload);
    ASSERT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_EQ(mHost.mRequests[0].first, 12);
    EXPECT_TRUE(mView->GetTileControls(low)->mDownload->GetToggleState()) << "pressed while the pack downloads";
    EXPECT_FALSE(mView->GetTileControls(low)->mDownload->isEnabled());
    mView->SetPackProgress("Night Keys", 0.5f);
    EXPECT_TRUE(controls->mProgress->isVisible());
    EXPECT_DOUBLE_EQ(controls->mProgress->GetOwnValue(), 0.5);
    mView->SetPackProgress("Night Keys", 0.0f);
    EXPECT_FALSE(controls->mProgress->isVisible());

    // Chosen, heard, then installed: the button gives way to the mark.
    mView->ClickAt(tile.x + 10, tile.y + 10);
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1"});
    mStore->OnDownloadFinished(11, true);
    mStore->InstallCurrentPack();
    ASSERT_TRUE(mStore->IsPackInstalled(11));
    mView->RefreshDownloadButtons("Night Keys");
    EXPECT_FALSE(controls->mDownload->isVisible());
    EXPECT_TRUE(controls->mDownloaded->isVisible());
    mView->SetPackActionState("Night Keys", kTileInstalled);
    EXPECT_EQ(controls->mAction->GetText(), "Installed");
    EXPECT_FALSE(controls->mAction->isEnabled());
    const size_t requests = mHost.mRequests.size();
    mView->OnTileButtonClicked(*controls->mAction);
    EXPECT_EQ(mHost.mRequests.size(), requests) << "an installed pack is not asked for again";
    EXPECT_TRUE(mView->createComponentSnapshot(mView->getLocalBounds()).isValid());

    mView->FilterBanks("Low");
    EXPECT_EQ(mView->GetTileControls(1), nullptr) << "the tiles that went took their controls";
    ASSERT_NE(mView->GetTileControls(0), nullptr);
    EXPECT_EQ(mView->GetTileControls(0)->mAction->getName(), "Low End action");
}
