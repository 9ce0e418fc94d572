#include "SoundStore/Page/SoundStorePage.h"

#include "SoundStore/Model/StorePageLayout.h"
#include "Store/StoreTestFakes.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;
using namespace StoreTest;

namespace
{

class SoundStorePageTests : public ::testing::Test
{
protected:
    SoundStorePageTests() : mFolder("storepage")
    {
        mStore = std::make_unique<SoundStoreController>(mFolder.DatabasePath(), &mLoads, &mHost,
                                                        mFolder.Path() / "tmp");
        SoundStoreItem offer = Pack(12, "Low End");
        offer.price = "$9";
        offer.base_price = "$15";
        offer.preset_count = 2;
        mStore->UpdatePurchasablePack(offer);
        SoundStoreItem free = Pack(11, "Night Keys");
        free.is_free = true;
        free.preset_count = 3;
        mStore->UpdatePurchasablePack(free);
        mPage = std::make_unique<SoundStorePage>("Sound Store", mStore.get());
        mPage->setBounds(0, 0, 740, 420);
    }

    // The middle of a part of the page.
    static std::pair<int, int> Centre(const Box& box) { return {box.x + box.w / 2, box.y + box.h / 2}; }
    void Click(const Box& box)
    {
        const auto [x, y] = Centre(box);
        mPage->ClickAt(x, y);
    }

    ScopedFolder mFolder;
    Loads mLoads;
    FakeHost mHost;
    std::unique_ptr<SoundStoreController> mStore;
    std::unique_ptr<SoundStorePage> mPage;
};

} // namespace

TEST(StorePageLayoutTests, PartsAreFoundWhereTheyAreDrawn)
{
    const StorePageLayout layout(740, 420);
    for (int i = 0; i < 6; ++i)
    {
        const Box tile = layout.Tile(i);
        EXPECT_EQ(layout.TileAt(tile.x + 1, tile.y + 1, 6), i);
        EXPECT_FALSE(layout.Info().Contains(tile.x + tile.w - 1, tile.y));
    }
    EXPECT_FALSE(layout.TileAt(layout.Tile(2).x + 1, layout.Tile(2).y + 1, 2).has_value()) << "past the count";
    EXPECT_FALSE(layout.TileAt(5, 5, 6).has_value()) << "the header";
    const Box row = layout.PresetRow(3);
    EXPECT_EQ(layout.PresetRowAt(row.x + 1, row.y + 1, 4), 3);
    EXPECT_FALSE(layout.PresetRowAt(row.x + 1, row.y + 1, 3).has_value());
    EXPECT_FALSE(layout.PresetRowAt(row.x + 1, layout.PresetRow(100).y + 1, 200).has_value()) << "below the page";
}

TEST_F(SoundStorePageTests, ShowingATileClickDownloadAuditionInstallAndClose)
{
    const StorePageLayout layout(740, 420);
    mPage->addToDesktop(0);
    mPage->setVisible(true);
    EXPECT_TRUE(mStore->IsStoreOpen());
    ASSERT_EQ(mPage->GetPackNames(), (std::vector<std::string>{"Low End", "Night Keys"}));

    Click(layout.Tile(1));
    EXPECT_EQ(mStore->GetCurrentPackName(), "Night Keys");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    mStore->OnDownloadProgress(11, 0.4f);
    const juce::Image downloading = mPage->createComponentSnapshot(mPage->getLocalBounds());
    EXPECT_TRUE(downloading.isValid());

    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mLoads.mNames, (std::vector<std::string>{"K1"})) << "the first preset is auditioned";
    Click(layout.PresetRow(2));
    EXPECT_EQ(mLoads.mNames.back(), "K3");
    EXPECT_EQ(mPage->GetSelectedRow(), 2);

    Click(layout.InstallButton());
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_TRUE(fs::exists(mFolder.Path() / "Night Keys.json"));
    if (const char* shots = std::getenv("SOLVANE_SCREENSHOT_DIR"))
    {
        const juce::File file = juce::File(shots).getChildFile("store-page.png");
        file.deleteFile();
        if (auto out = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream(mPage->createComponentSnapshot(mPage->getLocalBounds()), *out);
    }

    Click(layout.Close());
    EXPECT_FALSE(mPage->isVisible());
    EXPECT_TRUE(mStore->isTimerRunning(kStoreCloseTimer));
    mPage->removeFromDesktop();
}

TEST_F(SoundStorePageTests, APageOutlivingItsStoreDrawsAndClicksSafely)
{
    mPage->addToDesktop(0);
    mPage->setVisible(true);
    mStore.reset();
    EXPECT_EQ(mPage->GetStore(), nullptr);
    EXPECT_TRUE(mPage->createComponentSnapshot(mPage->getLocalBounds()).isValid());
    mPage->ClickAt(100, 100);
    mPage->setVisible(false);
    mPage->removeFromDesktop();
}

TEST_F(SoundStorePageTests, TypingInTheSearchFieldNarrowsTheTilesAndClosingEmptiesIt)
{
    mPage->addToDesktop(0);
    mPage->setVisible(true);
    auto& search = mPage->GetSearchField();
    // The field tells of a change from the message loop: the test calls its handler itself.
    const auto type = [&search](const char* text) {
        search.setText(text, false);
        search.onTextChange();
    };
    type("night");
    EXPECT_EQ(mPage->GetPackNames(), (std::vector<std::string>{"Night Keys"}));
    type("");
    EXPECT_EQ(mPage->GetPackNames().size(), 2u);
    type("end");
    mPage->setVisible(false);
    mStore->timerCallback(kStoreCloseTimer);
    EXPECT_TRUE(search.isEmpty());
    EXPECT_TRUE(mStore->GetStoreSearchText().empty());
    mPage->removeFromDesktop();
}

TEST_F(SoundStorePageTests, AFailedDownloadIsShownUntilTheNextOneStarts)
{
    const StorePageLayout layout(740, 420);
    mPage->addToDesktop(0);
    mPage->setVisible(true);
    Click(layout.Tile(0));
    mStore->OnDownloadFinished(12, false);
    EXPECT_EQ(mPage->GetFailedPack(), "Low End");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackChecking);
    Click(layout.InstallButton());
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_TRUE(mPage->GetFailedPack().empty());
    mPage->removeFromDesktop();
}
