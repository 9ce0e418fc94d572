#include "SoundStore/PackInfo/PackInfoViewer.h"

#include "SoundStore/Model/PackInfoModel.h"
#include "Store/SoundStoreController.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;

namespace
{

struct PriceCountCase
{
    const char* mLabel;
    bool mFree;
    bool mCurrentlyFree;
    int32_t mCount;
    int32_t mPackState;
    const char* mPrice;
    const char* mCountText;
};

class PackInfoTextTests : public ::testing::TestWithParam<PriceCountCase>
{
};

} // namespace

TEST_P(PackInfoTextTests, PriceAndCountLine)
{
    const PriceCountCase& c = GetParam();
    SoundStorePackInfo pack;
    pack.price = "$9";
    pack.is_free = c.mFree;
    pack.is_currently_free = c.mCurrentlyFree;
    pack.preset_count = c.mCount;
    // Through the viewer: the same texts it draws.
    PackInfoViewer viewer("Pack Info Viewer", nullptr);
    SoundStoreItem item;
    static_cast<SoundStorePackInfo&>(item) = pack;
    viewer.SetPackInfo(item);
    viewer.UpdateCountAndPrice(c.mPackState);
    EXPECT_EQ(viewer.GetPriceText(), c.mPrice);
    EXPECT_EQ(viewer.GetCountText(), c.mCountText);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, PackInfoTextTests,
    ::testing::Values(PriceCountCase{"Paid", false, false, 2, kPackChecking, "$9", "\xe2\x80\xa2 2 Sounds"},
                      PriceCountCase{"OneSound", false, false, 1, kPackChecking, "$9", "\xe2\x80\xa2 1 Sound"},
                      PriceCountCase{"NoSound", false, false, 0, kPackChecking, "$9", "\xe2\x80\xa2 0 Sound"},
                      PriceCountCase{"Free", true, false, 3, kPackChecking, "Free", "\xe2\x80\xa2 3 Sounds"},
                      PriceCountCase{"FreeForAnOffer", false, true, 3, kPackDownloading, "Free",
                                     "\xe2\x80\xa2 3 Sounds"},
                      PriceCountCase{"Installed", true, false, 3, kPackInstalled, "", "3 Sounds"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST(PackInfoViewerTests, TheOtherInstrumentsHaveIconsTheOwnOneNone)
{
    const std::vector<PackParent> parents{{6, "Solvane X3"}, {7, "Solvane FM"}, {12, "Other"}};
    EXPECT_EQ(PackInfoInstrumentIcons("/icons", parents, 6), (std::vector<std::string>{"/icons/7.png", "/icons/12.png"}));
    EXPECT_EQ(PackInfoInstrumentIcons("", parents, 7), (std::vector<std::string>{"/6.png", "/12.png"}))
        << "the folder is taken as it is";
    EXPECT_TRUE(PackInfoInstrumentIcons("/icons", {}, 6).empty());
}

TEST(PackInfoViewerTests, TheButtonFollowsTheTileStateAndTheInstrumentsAreNamed)
{
    PackInfoViewer viewer("Pack Info Viewer", nullptr);
    SoundStoreItem pack;
    pack.product_id = 4;
    pack.name = "Night Keys";
    pack.parents = {{7, "Solvane X3"}, {9, "Solvane FM"}};
    pack.state = kTileAvailable;
    viewer.SetPackInfo(pack);
    EXPECT_EQ(viewer.GetInstrumentsText(), "Solvane X3, Solvane FM");
    EXPECT_EQ(viewer.GetActionText(), "Install");
    EXPECT_TRUE(viewer.IsActionEnabled());
    viewer.SetActionButton(kTileInstalled);
    EXPECT_EQ(viewer.GetActionText(), "Installed");
    EXPECT_FALSE(viewer.IsActionEnabled());
    viewer.SetActionButton(kTileDownloading);
    EXPECT_EQ(viewer.GetActionText(), "Installed") << "other states keep the text";
    EXPECT_TRUE(viewer.IsActionEnabled());
    pack.parents.clear();
    viewer.SetPackInfo(pack);
    EXPECT_EQ(viewer.GetInstrumentsText(), "");

    viewer.SetFailedPack("Night Keys");
    EXPECT_TRUE(viewer.IsShowingFailure());
    viewer.SetDownloading(true);
    EXPECT_FALSE(viewer.IsShowingFailure()) << "a new download clears the failure";
    viewer.setBounds(0, 0, 272, 146);
    viewer.ClickAt(10, 130);
    EXPECT_TRUE(viewer.createComponentSnapshot(viewer.getLocalBounds()).isValid());
}
