/*
 * Tests the pack info panel through the texts, icons and button state it reports, and with real
 * child components added under the names the viewer looks for. Where children are added, that
 * comes before UpdateAfterChildrenLoading, and SetPackInfo follows with the pack to show. The
 * functions that list the instruments' icons and names are also called directly, without a viewer.
 */
#include "SoundStore/PackInfo/PackInfoViewer.h"

#include "Browser/SmartFilledIcon.h"
#include "Preset/IPresetManager.h"
#include "Resources.h"
#include "Store/StoreTestFakes.h"
#include "SoundStore/Model/PackInfoModel.h"
#include "Store/SoundStoreController.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;

namespace
{

// One pack and its state with the expected price and count line; mCountText is the form with a
// price label, so it carries the bullet unless the price is empty.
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
    SoundStoreItem item;
    // Only the pack part of the item is filled; its other fields keep their defaults, and the
    // state comes in by the call below.
    static_cast<SoundStorePackInfo&>(item) = pack;
    // Through the viewer: with a price label the count parts from it by a
    // bullet; without one the count stands alone.
    for (const bool priceLabel : {true, false})
    {
        // A fresh viewer for each round, so the label of the first cannot affect the second.
        PackInfoViewer viewer("Pack Info Viewer", nullptr);
        if (priceLabel)
        {
            auto* price = new DeclarativeUI::SmartComponent("Pack Info Price");
            price->setBounds(64, 36, 100, 16);
            viewer.AddRelativeChild(price);
            viewer.UpdateAfterChildrenLoading();
        }
        viewer.SetPackInfo(item);
        viewer.UpdateCountAndPrice(c.mPackState);
        EXPECT_EQ(viewer.GetPriceText(), c.mPrice);
        const std::string bullet = "\xe2\x80\xa2 ";
        std::string expected = c.mCountText;
        // rfind at position 0 asks whether the text starts with the bullet. That is three UTF-8
        // bytes and a blank, so four bytes are cut and "2 Sounds" is left.
        if (!priceLabel && expected.rfind(bullet, 0) == 0)
            expected = expected.substr(bullet.size());
        EXPECT_EQ(viewer.GetCountText(), expected) << (priceLabel ? "with" : "without") << " a price label";
    }
}

// The price is $9 in all rows, so "Free" comes from the flags and the empty text from the
// installed state, which wins over is_free. The plural starts at two: 0 and 1 both give "Sound".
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

namespace
{
// The plug-in's answers: two product ids and a variant are this instrument.
struct OwnIds : IPresetManager
{
    // The two tests answer for different ids, so an instrument can be left out by either: 431 by
    // the product test, 155 by the variant test alone.
    bool IsOwnInstrumentId(int32_t id) override { return id == 431 || id == 172; }
    bool IsOwnInstrumentVariantId(int32_t id) override { return id == 155; }
};
} // namespace

TEST(PackInfoViewerTests, TheOtherInstrumentsHaveIconsTheOwnOneNone)
{
    const std::vector<PackParent> parents{{431, "Solvane X3"}, {7, "Solvane FM"}, {155, "Solvane X3 Part"}, {12, "Other"}};
    const auto isSeven = [](int32_t id) { return id == 7; };
    EXPECT_EQ(PackInfoInstrumentIcons("/icons", parents, isSeven),
              (std::vector<std::string>{"/icons/431.png", "/icons/155.png", "/icons/12.png"}));
    // The path is folder, slash, id and .png, so an empty folder leaves the slash in front.
    EXPECT_EQ(PackInfoInstrumentIcons("", parents, {}),
              (std::vector<std::string>{"/431.png", "/7.png", "/155.png", "/12.png"}))
        << "the folder is taken as it is; without a test none is left out";
    EXPECT_TRUE(PackInfoInstrumentIcons("/icons", {}, isSeven).empty());

    // Through the viewer: the preset manager's two tests leave the instrument out.
    OwnIds manager;
    SoundStoreItem pack;
    pack.product_id = 4;
    pack.icons_folder = "/icons";
    pack.parents = parents;
    // Of 431, 7, 155 and 12 the manager claims the first and third, so two icons remain, in the
    // order of the parents. The text of names is not filtered.
    PackInfoViewer viewer("Pack Info Viewer", nullptr, {}, {}, &manager);
    viewer.SetPackInfo(pack);
    EXPECT_EQ(viewer.GetInstrumentIcons(), (std::vector<std::string>{"/icons/7.png", "/icons/12.png"}));
    EXPECT_EQ(viewer.GetInstrumentsText(), "Solvane X3, Solvane FM, Solvane X3 Part, Other") << "all are named";
    PackInfoViewer alone("Pack Info Viewer", nullptr);
    alone.SetPackInfo(pack);
    EXPECT_EQ(alone.GetInstrumentIcons().size(), 4u) << "without a preset manager no parent is left out";
}

namespace
{
struct InstrumentsCase
{
    const char* mLabel;
    std::vector<PackParent> mParents;
    const char* mText;
};

class PackInfoInstrumentsTests : public ::testing::TestWithParam<InstrumentsCase>
{
};
} // namespace

// Every parent takes its place in the list, a nameless one too.
TEST_P(PackInfoInstrumentsTests, NamesJoinedInListOrder)
{
    EXPECT_EQ(PackInfoInstrumentsText(GetParam().mParents), GetParam().mText);
}

// A separator stands between any two places, whether or not they hold a name: three places give
// two, so a nameless middle one shows as "A, , B".
INSTANTIATE_TEST_SUITE_P(
    Parents, PackInfoInstrumentsTests,
    ::testing::Values(InstrumentsCase{"None", {}, ""}, InstrumentsCase{"One", {{7, "Solvane X3"}}, "Solvane X3"},
                      InstrumentsCase{"Two", {{7, "Solvane X3"}, {9, "Solvane FM"}}, "Solvane X3, Solvane FM"},
                      InstrumentsCase{"NamelessFirst", {{7, ""}, {9, "Solvane FM"}}, ", Solvane FM"},
                      InstrumentsCase{"NamelessBetween", {{7, "A"}, {8, ""}, {9, "B"}}, "A, , B"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// With no pack shown the viewer writes its parts all the same.
TEST(PackInfoViewerTests, WithNoPackTheCountIsZeroAndTheButtonShows)
{
    PackInfoViewer viewer("Pack Info Viewer", nullptr);
    auto* count = new DeclarativeUI::SmartComponent("Pack Info Count");
    viewer.AddRelativeChild(count);
    auto* button = new Button("Pack Action Button", false);
    viewer.AddRelativeChild(button);
    // Hidden by hand, so the last check proves that the viewer itself made the button visible
    // again.
    button->setVisible(false);
    viewer.UpdateAfterChildrenLoading();
    viewer.SetPackInfo(SoundStoreItem());
    EXPECT_EQ(count->GetText(), "0 Sound");
    EXPECT_TRUE(button->isVisible());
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
    // Downloading changes the enabled flag but not the text, so what is shown depends on the state
    // before: here "Installed" stays from the last call while the button can be pressed again.
    viewer.SetActionButton(kTileDownloading);
    EXPECT_EQ(viewer.GetActionText(), "Installed") << "other states keep the text";
    EXPECT_TRUE(viewer.IsActionEnabled());
    // A second SetPackInfo must replace the old text even when the new one is empty.
    pack.parents.clear();
    viewer.SetPackInfo(pack);
    EXPECT_EQ(viewer.GetInstrumentsText(), "");

    viewer.SetFailedPack("Night Keys");
    EXPECT_TRUE(viewer.IsShowingFailure());
    viewer.SetDownloading(true);
    EXPECT_FALSE(viewer.IsShowingFailure()) << "a new download clears the failure";
    // The parts are the interface's children: without them nothing is drawn.
    viewer.setBounds(0, 0, 272, 146);
    // The loop counts each pixel that is not fully transparent; the viewer has a size but no
    // children, so none may be there, not even for the texts it holds.
    const juce::Image shot = viewer.createComponentSnapshot(viewer.getLocalBounds());
    int drawn = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            drawn += shot.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(drawn, 0);
}

// The demo shows the other instruments' icons in an icon list: each item is
// the picture at its path.
TEST(PackInfoViewerTests, TheInstrumentIconsChildShowsThePicturesOfTheOtherInstruments)
{
    StoreTest::ScopedFolder folder("packinfoicons");
    const std::filesystem::path icons = folder.Path() / "icons";
    std::filesystem::create_directories(icons);
    {
        // The inner block ends the output stream, so the PNG is fully written before the viewer
        // looks for it. One plain colour over the whole picture lets the pixel check below hold
        // whatever the scaling.
        juce::Image image(juce::Image::RGB, 32, 32, true);
        image.clear(image.getBounds(), juce::Colour(0xFF8A5CD6u));
        juce::FileOutputStream out{juce::File((icons / "60.png").string())};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path().string());
    OwnIds manager;
    PackInfoViewer viewer("Pack Info Viewer", nullptr, {}, {}, &manager);
    viewer.setBounds(0, 0, 272, 146);
    Browser::SmartFilledAttributes attributes;
    attributes.mItemHeight = 20;
    attributes.mElemByRow = 4;
    attributes.mPadding = 4;
    // As the demo gives it: no face (unset colours), no label, only the pictures.
    attributes.mTextColour = attributes.mTextActiveColour = 0x00000000u;
    attributes.mNotMatching = Browser::NotMatchingMode::kShow;
    auto* list = new Browser::SmartFilledIcon("Pack Info Inst Icons", attributes);
    list->setBounds(0, 92, 96, 20);
    list->EnableLayout();
    viewer.AddRelativeChild(list);
    list->setVisible(true);
    // The list's bottom is 92 + 20 = 112, ten above this component's top at 122, which is the
    // distance checked below.
    auto* busy = new DeclarativeUI::SmartComponent("Pack Action Busy");
    busy->setBounds(0, 122, 96, 24);
    viewer.AddRelativeChild(busy);
    viewer.UpdateAfterChildrenLoading();

    SoundStoreItem pack;
    pack.product_id = 4;
    // The folder ends in a slash and the path adds another, so the selected name holds "//60.png".
    pack.icons_folder = (folder.Path() / "icons").string() + "/";
    pack.parents = {{431, "Solvane X3"}, {60, "Solvane FM"}};
    viewer.SetPackInfo(pack);
    ASSERT_EQ(list->GetShownCount(), 1u) << "the instrument itself has no icon";
    EXPECT_TRUE(list->GetItem(0).isVisible());
    EXPECT_TRUE(list->GetItem(0).GetBackgroundImage().isValid()) << "the FM instrument's picture";
    EXPECT_EQ(list->GetSelectedNames(), (std::vector<std::string>{pack.icons_folder + "/60.png"}))
        << "the first icon is selected";
    EXPECT_EQ(list->getBounds().getBottom(), busy->getY() - 10) << "just above the button's place";
    const juce::Image shot = viewer.createComponentSnapshot(viewer.getLocalBounds());
    // Ten pixels in from the list's corner falls inside the first item, which is 20 high.
    EXPECT_EQ(shot.getPixelAt(list->getX() + 10, list->getY() + 10).getARGB(), 0xFF8A5CD6u) << "the picture is drawn";
}
