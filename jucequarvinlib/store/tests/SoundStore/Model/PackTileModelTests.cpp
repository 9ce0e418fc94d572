/*
 * Checks the functions that turn a pack's data and state into what a tile shows: prices, count,
 * action and download looks, blanks before a struck price, and the icon's path. The first two
 * groups work on values alone; the icon test writes files to a temporary folder, because the path
 * depends on which files exist.
 */
#include "SoundStore/Model/PackTileModel.h"

#include "SoundStore/Model/PackInfoModel.h"

#include "Store/SoundStoreController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;
namespace fs = std::filesystem;

namespace
{

struct PriceCase
{
    const char* mName;
    bool mFree;
    bool mCurrentlyFree;
    const char* mPrice;
    const char* mBasePrice;
    bool mInstalled;
    bool mStrikeLine;
    const char* mPrice1;
    const char* mPrice2;
    bool mStruck;
};

class PackPricesTests : public ::testing::TestWithParam<PriceCase>
{
};

} // namespace

TEST_P(PackPricesTests, ShowsTheRightPricesInTheRightPlaces)
{
    const PriceCase& c = GetParam();
    SoundStorePackInfo pack;
    pack.is_free = c.mFree;
    pack.is_currently_free = c.mCurrentlyFree;
    pack.price = c.mPrice;
    pack.base_price = c.mBasePrice;
    const PackPrices prices = MakePackPrices(pack, c.mInstalled, c.mStrikeLine);
    EXPECT_EQ(prices.mPrice1, c.mPrice1);
    EXPECT_EQ(prices.mPrice2, c.mPrice2);
    EXPECT_EQ(prices.mStruck, c.mStruck);
}

// An old price is struck only where a new one stands beside it and there is a line to strike it
// with: $9 against $15 gives both texts, and without the line $15 is dropped. With equal prices
// the one text goes to the second place, and an installed pack has neither. The last argument
// makes the test names, which must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Packs, PackPricesTests,
    ::testing::Values(PriceCase{"Regular", false, false, "$10", "$10", false, true, "", "$10", false},
                      PriceCase{"Discounted", false, false, "$9", "$15", false, true, "$9", "$15", true},
                      PriceCase{"DiscountedNoLine", false, false, "$9", "$15", false, false, "$9", "", false},
                      PriceCase{"CurrentlyFree", false, true, "$12", "$12", false, true, "Free", "$12", true},
                      PriceCase{"Free", true, false, "Free", "Free", false, true, "", "Free", false},
                      PriceCase{"Installed", false, true, "$9", "$15", true, true, "", "", false}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST(PackTileModelTests, CountActionAndDownloadLooks)
{
    EXPECT_EQ(PackCountText(12), "12 presets");
    EXPECT_EQ(MakePackActionLook(kTileInstalled, true).mText, "Installed");
    EXPECT_EQ(MakePackActionLook(kTileAvailable, true).mText, "Owned");
    EXPECT_TRUE(MakePackActionLook(kTileDownloading, true).mShown);
    EXPECT_FALSE(MakePackActionLook(kTileDownloading, true).mEnabled);
    EXPECT_FALSE(MakePackActionLook(0, true).mShown);
    // A priced pack not bought is never marked as the user's; installed, it is.
    EXPECT_FALSE(MakePackActionLook(kTileAvailable, false).mShown);
    EXPECT_FALSE(MakePackActionLook(kTileDownloading, false).mShown);
    EXPECT_EQ(MakePackActionLook(kTileInstalled, false).mText, "Installed");
    // The first argument false hides the button whatever the others say; after it the second, a
    // download, outranks the third, an installed pack.
    EXPECT_EQ(MakePackDownloadLook(false, true, true), PackDownloadLook::kHidden);
    EXPECT_EQ(MakePackDownloadLook(true, true, true), PackDownloadLook::kDownloading);
    EXPECT_EQ(MakePackDownloadLook(true, false, true), PackDownloadLook::kInstalled);
    EXPECT_EQ(MakePackDownloadLook(true, false, false), PackDownloadLook::kAvailable);
    // The new price clears the old one and two blanks more.
    EXPECT_EQ(StruckPricePadding(20, 4), 8);
    // Both results are three above the quotient: 20 / 4 is 5 and gives 8, 0 / 4 is 0 and gives 3.
    // A blank of no width gives 0.
    EXPECT_EQ(StruckPricePadding(0, 4), 3);
    EXPECT_EQ(StruckPricePadding(20, 0), 0);
}

TEST(PackTileModelTests, IconIsTheOfferPictureThenTheProductsIconThenTheDefault)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("solvane-packicons-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SoundStorePackInfo pack;
    pack.product_id = 7;
    pack.icons_folder = folder.string();
    EXPECT_EQ(PackIconPath(pack), folder.string() + "/default.png");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check.
    std::ofstream(folder / "7.png") << "png";
    EXPECT_EQ(PackIconPath(pack), folder.string() + "/7.png");
    pack.offer_label = (folder / "offer.png").string();
    EXPECT_EQ(PackIconPath(pack), folder.string() + "/7.png") << "a label that is no file is not a picture";
    std::ofstream(folder / "offer.png") << "png";
    EXPECT_EQ(PackIconPath(pack), pack.offer_label);
    // A folder given with its slash: the pack's icon is found and named as
    // the instrument icons of the same folder are.
    pack.offer_label.clear();
    pack.icons_folder = folder.string() + "/";
    EXPECT_EQ(PackIconPath(pack), PackInfoInstrumentIcons(pack.icons_folder, {{7, "Solvane X3"}}, {}).front());
    // Folder and name are joined with a slash of their own, so a folder that ends in one gives
    // two.
    EXPECT_EQ(PackIconPath(pack), folder.string() + "//7.png");
    pack.icons_folder.clear();
    EXPECT_EQ(PackIconPath(pack), "default.png") << "without a folder the names stand alone";
    fs::remove_all(folder);
}
