/*
 * Tests the list of packs for sale as tiles, together with a real store controller that is given a
 * fake host. The fixture puts packs into the store, gives the view its drawables and template
 * controls, attaches it to the store's library list and opens the store; the tests then click,
 * filter or report progress and read the tiles, the store's current pack and the requests that
 * reached the host. Layout arithmetic, price texts and the copying of a template's look have tests
 * of their own, without the fixture.
 */
#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"

#include "Drawables/DrawableImage.h"
#include "SoundStore/Model/PackTileModel.h"
#include "SoundStore/Model/StorePageLayout.h"
#include "Store/PurchasablePacksController.h"
#include "Store/StoreTestFakes.h"
#include "UIControls/Bars/StatusBars.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace PurchasablePacksFilterTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;
using namespace StoreTest;

namespace
{

// The tile drawables and control templates of the demo's views, at tile
// coordinates (a tile is 212 x 72 in a 432-wide view).
void AddTileParts(PurchasablePacksFilter& view, bool withStrikeLine)
{
    // The bounds are in view coordinates at the top left tile; SetSize tells the drawable how
    // large that view is.
    const auto text = [&view](const char* title, int x, int y, int w, int h, uint32_t colour = 0xFFA9AFBAu) {
        auto* drawable = new ADrawable(title);
        drawable->SetSize(view.getWidth(), view.getHeight());
        drawable->SetRelBounds(x, y, w, h);
        drawable->SetTextColour(juce::Colour(colour));
        view.AddDrawable(drawable);
    };
    text(PurchasablePacksFilter::kNameDrawable, 64, 6, 110, 18);
    text(PurchasablePacksFilter::kCountDrawable, 64, 24, 110, 16);
    text(PurchasablePacksFilter::kBaselineDrawable, 64, 38, 110, 14);
    text(PurchasablePacksFilter::kPrice2Drawable, 64, 52, 110, 16);
    // Both prices have the same box. The new one is kept clear of the old by leading blanks in its
    // text, which the price tests count.
    text(PurchasablePacksFilter::kPrice1Drawable, 64, 52, 110, 16);
    // The colour has no alpha: the play sign is there but unseen until the mouse enters the tile.
    text(PurchasablePacksFilter::kPlayDrawable, 20, 22, 28, 28, 0x00FFFFFFu);
    if (withStrikeLine)
    {
        auto* line = new DrawableLine(PurchasablePacksFilter::kStrikeDrawable);
        line->SetSize(view.getWidth(), view.getHeight());
        // The y of 60 is the middle of the price box, 52 + 16 / 2; the view fits the line's length
        // to the old price.
        line->SetRelPoints(64, 100, 60, 60);
        view.AddDrawable(line);
    }
    auto* icon = new DrawableImage(PurchasablePacksFilter::kIconDrawable);
    icon->SetSize(view.getWidth(), view.getHeight());
    icon->SetRelBounds(8, 12, 48, 48);
    view.AddDrawable(icon);

    // Each template is made visible here, so the later check that it is hidden proves the view did
    // it.
    const auto addTemplate = [&view](DeclarativeUI::SmartComponent* child, int x, int y, int w, int h) {
        child->setBounds(x, y, w, h);
        view.AddRelativeChild(child);
        child->setVisible(true);
        return child;
    };
    const std::string name = view.getName().toStdString();
    addTemplate(new Button(name + PurchasablePacksFilter::kActionTemplate, false), 142, 52, 64, 14);
    addTemplate(new Button(name + PurchasablePacksFilter::kDownloadTemplate, true), 184, 6, 22, 22);
    addTemplate(new DeclarativeUI::SmartComponent(name + PurchasablePacksFilter::kDownloadedTemplate), 184, 6, 22, 22);
    // The lambda returns the base type, so the cast restores the class of the object just made.
    // The radius of 9 is looked for again in the tile's clone.
    static_cast<CircularStatusBar*>(
        addTemplate(new CircularStatusBar(name + PurchasablePacksFilter::kStatusBarTemplate), 184, 6, 22, 22))
        ->mRadius = 9.0f;
    // Another class under a template's name is no template.
    addTemplate(new DeclarativeUI::SmartComponent(name + PurchasablePacksFilter::kBusyTemplate), 0, 0, 10, 10);
    view.UpdateAfterChildrenLoading();
}

// A store with four packs and an attached, filled view of 432 x 160, which makes tiles of 212 x 72
// in two columns: 2 * 212 + 8 = 432.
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
        mView->setVisible(true);
        AddTileParts(*mView, true);
        // The view has its size, drawables and templates by now, so the fill that follows can
        // build complete tiles.
        mView->Attach(mStore->GetLibraryList());
        mStore->SetStoreOpen(true);
    }
    // The view was given a pointer to the store, so it is released before the members it may still
    // reach.
    ~PurchasablePacksFilterTests() override { mView.reset(); }

    // Gives the pack's place in the list as now shown. A name not in the list gives the number of
    // names, which is no tile, so callers must ask for shown packs; a new fill can change the
    // places.
    int TileOf(const std::string& name)
    {
        const auto names = mView->GetNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    Browser::EditableButton& Tile(const std::string& name) { return mView->GetItem(size_t(TileOf(name))); }
    template <typename T>
    T* Drawable(const std::string& pack, const char* name)
    {
        return dynamic_cast<T*>(Tile(pack).GetDecoration(name));
    }
    // A click in the middle of a part of the view (a tile or one of its controls).
    void ClickOn(const juce::Component& part)
    {
        // ClickAt takes view coordinates, while a control's bounds count from its tile;
        // getLocalArea converts through the parents.
        const auto centre = mView->getLocalArea(&part, part.getLocalBounds()).getCentre();
        mView->ClickAt(centre.x, centre.y);
    }

    // The order matters: the store is given pointers to the loads and the host and uses files in
    // the folder, and members are destroyed from the last to the first.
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
    ClickOn(*mView->GetTileControls(keys)->mDownload);
    ASSERT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_EQ(mHost.mRequests[0].first, 11);
    EXPECT_TRUE(mStore->IsPackDownloading(11));
    EXPECT_TRUE(mStore->GetCurrentPackName().empty()) << "the button installs without choosing the pack";
    ClickOn(*mView->GetTileControls(keys)->mDownload);
    EXPECT_EQ(mHost.mRequests.size(), 1u) << "pressed while the pack downloads";

    const auto tile = mView->GetTileBounds(TileOf("Low End"));
    // Ten pixels in from the corner is clear of the buttons, which begin at x 142 and 184 of the
    // tile, so the click reaches the tile itself.
    mView->ClickAt(tile.getX() + 10, tile.getY() + 10);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Low End");
    EXPECT_TRUE(Tile("Low End").GetToggleState()) << "the chosen tile is shown chosen";
    mView->ClickAt(tile.getX() + 10, tile.getY() + 10);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Low End") << "a second click keeps it chosen";
    EXPECT_TRUE(Tile("Low End").GetToggleState());
    // Four tiles take 72 + 8 + 72 = 152 of the view's 160, so y 159 lies below the last row.
    mView->ClickAt(mView->getWidth() - 1, mView->getHeight() - 1);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Low End") << "a click beside the tiles chooses nothing";
}

TEST_F(PurchasablePacksFilterTests, FilterBanksFindsNamesHoldingTheTextLiterally)
{
    // Quote, percent and underscore have a meaning in SQL and must match as plain characters. Case
    // does not count, as "e" finds "Low End" by its capital. Names come in the reverse of the
    // order in which the fixture adds them.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"'n'", {"Rock 'n' Air"}},
        {"%", {"100% Bass"}},
        {"_", {}},
        {"e", {"Low End", "Night Keys"}},
        {"", {"100% Bass", "Rock 'n' Air", "Low End", "Night Keys"}},
    };
    // One view serves all cases, so each filter must replace the one before; the empty text at the
    // end brings back all four packs.
    for (const auto& [text, expected] : cases)
    {
        mView->FilterBanks(text);
        EXPECT_EQ(mView->GetNames(), expected) << text;
        EXPECT_EQ(mView->GetShownCount(), expected.size()) << text;
    }
}

TEST_F(PurchasablePacksFilterTests, ProgressHoverAndRefillsTouchOnlyTheTilesTheyName)
{
    const auto ring = [this](const std::string& pack) { return mView->GetTileControls(TileOf(pack))->mProgress; };
    // Values are fitted to the range 0 to 1: 7.0 shows as a full ring, while 0 and a NaN hide it.
    // A name without a tile is ignored.
    mView->SetPackProgress("Low End", 0.5f);
    mView->SetPackProgress("Not Here", 0.5f);
    mView->SetPackProgress("Night Keys", std::nanf(""));
    mView->SetPackProgress("Rock 'n' Air", 7.0f);
    EXPECT_TRUE(ring("Low End")->isVisible());
    EXPECT_DOUBLE_EQ(ring("Low End")->GetOwnValue(), 0.5);
    EXPECT_FALSE(ring("Night Keys")->isVisible()) << "no number: nothing to show";
    EXPECT_DOUBLE_EQ(ring("Rock 'n' Air")->GetOwnValue(), 1.0);
    EXPECT_FALSE(ring("100% Bass")->isVisible());
    mView->SetPackProgress("Low End", 0.0f);
    EXPECT_FALSE(ring("Low End")->isVisible());

    auto* play = Drawable<ADrawable>("Low End", PurchasablePacksFilter::kPlayDrawable);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->mTextColour.getAlpha(), 0) << "hidden until the mouse comes";
    mView->OnTileMouseEnter(Tile("Low End"));
    EXPECT_EQ(play->mTextColour, juce::Colours::white);
    EXPECT_EQ(Drawable<ADrawable>("Night Keys", PurchasablePacksFilter::kPlayDrawable)->mTextColour.getAlpha(), 0);
    mView->OnTileMouseExit(Tile("Low End"));
    EXPECT_EQ(play->mTextColour.getAlpha(), 0);

    // Drawing every state of a tile reads the store and does not throw.
    mStore->InstallPack(12, "Low End");
    EXPECT_TRUE(mView->createComponentSnapshot(mView->getLocalBounds()).isValid());
    // The page tells its views when the store goes.
    mView->OnStoreDestroyed();
    // The view has to hear of the end before the store is freed; after it the view must count,
    // take clicks and draw with no store to read.
    mStore.reset();
    EXPECT_EQ(mView->GetShownCount(), 0u) << "the store's lists went with it";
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
    // A height is rows * 72 plus 8 for each gap between them: three tiles in two columns make 2 *
    // 72 + 8 = 152, in one column 3 * 72 + 16 = 232. Zero columns count as one.
    for (const HeightCase& c : {HeightCase{0, 2, 0}, HeightCase{1, 2, 72}, HeightCase{2, 2, 72}, HeightCase{3, 2, 152},
                                HeightCase{3, 1, 232}, HeightCase{3, 0, 232}})
        EXPECT_EQ(PacksFilterLayout(432, c.mColumns, 72).HeightFor(c.mCount), c.mHeight)
            << c.mCount << " tiles in " << c.mColumns << " columns";
}

TEST(PacksFilterLayoutTests, ShownSectionsStackUnderTheirTitlesAndHiddenOnesTakeNoRoom)
{
    // The first section starts at 40 + 18 = 58, below its title; the next at 58 + 72 + 8 + 18 =
    // 156, the third at 156 + 152 + 26 = 334. Height 0 still takes a title and a place, while -1
    // is hidden, stays -1 in the result and moves nothing down.
    EXPECT_EQ(StackSections({72, 152, 0}, 40, 18, 8), (std::vector<int>{58, 156, 334}));
    EXPECT_EQ(StackSections({-1, 152, 72}, 40, 18, 8), (std::vector<int>{-1, 58, 236}));
    EXPECT_EQ(StackSections({-1, -1, 72}, 40, 18, 8), (std::vector<int>{-1, -1, 58}));
    EXPECT_TRUE(StackSections({}, 40, 18, 8).empty());
}

// The tiles' controls are clones of the view's hidden template children,
// placed in each tile where the template sits in the view.
TEST_F(PurchasablePacksFilterTests, EachTileGetsClonesOfTheTemplatesThatFollowThePack)
{
    EXPECT_FALSE(mView->FindChild("Sound Banks List Action Template")->isVisible()) << "templates stay hidden";
    const int keys = TileOf("Night Keys");
    Browser::EditableButton& tile = Tile("Night Keys");
    // The tile reference and this pointer are kept through most of the test, past a resize and a
    // second fill, so they rely on tiles and controls not being made anew.
    const auto* controls = mView->GetTileControls(keys);
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(controls->mAction, nullptr);
    ASSERT_NE(controls->mDownload, nullptr);
    ASSERT_NE(controls->mDownloaded, nullptr);
    ASSERT_NE(controls->mProgress, nullptr);
    EXPECT_EQ(controls->mBusy, nullptr);
    const std::string tileName = tile.getName().toStdString();
    EXPECT_EQ(controls->mDownload->getName().toStdString(), tileName + " download");
    EXPECT_EQ(tile.FindChild(tileName + " download"), controls->mDownload) << "a relative child of its tile";
    EXPECT_EQ(controls->mDownload->kind, PurchasablePacksFilter::kDownloadKind);
    // The click handler gets just the button, so kind and index are what tell the control and the
    // tile.
    EXPECT_EQ(controls->mDownload->index, keys);
    EXPECT_TRUE(controls->mDownload->IsAlphaIgnoredInHitTest());
    EXPECT_EQ(controls->mAction->getBounds(), juce::Rectangle<int>(142, 52, 64, 14));
    EXPECT_FLOAT_EQ(controls->mProgress->mRadius, 9.0f);
    EXPECT_TRUE(controls->mDownload->isVisible());
    EXPECT_TRUE(controls->mDownload->isEnabled());
    EXPECT_FALSE(controls->mDownloaded->isVisible());
    EXPECT_FALSE(controls->mProgress->isVisible());

    const int children = tile.getNumChildComponents();
    mView->setBounds(0, 0, 432, 170);
    mView->Fill(mView->GetNames());
    EXPECT_EQ(tile.getNumChildComponents(), children) << "laying out again makes no second set";

    const int low = TileOf("Low End");
    mView->OnTileButtonClicked(*mView->GetTileControls(low)->mDownload);
    ASSERT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_EQ(mHost.mRequests[0].first, 12);
    EXPECT_TRUE(mView->GetTileControls(low)->mDownload->GetToggleState()) << "pressed while the pack downloads";
    EXPECT_FALSE(mView->GetTileControls(low)->mDownload->isEnabled());

    // Chosen, heard, then installed: the button gives way to the mark.
    ClickOn(tile);
    // The click landed in the middle of the tile, off the buttons, so Night Keys is now the
    // current pack. The files are put in the temporary folder under the pack's name before the
    // download is reported as finished, and the install that follows acts on the current pack.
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
    EXPECT_EQ(Drawable<ADrawable>("Night Keys", PurchasablePacksFilter::kPrice2Drawable)->GetText(), "")
        << "the prices were read again: an installed pack has none";
    const size_t requests = mHost.mRequests.size();
    // The handler is called past the disabled button, so it has to refuse an installed pack by
    // itself.
    mView->OnTileButtonClicked(*controls->mAction);
    EXPECT_EQ(mHost.mRequests.size(), requests) << "an installed pack is not asked for again";
    EXPECT_TRUE(mView->createComponentSnapshot(mView->getLocalBounds()).isValid());

    // Tiles stay with the view and take the packs of the next fill.
    mView->FilterBanks("Low");
    EXPECT_EQ(mView->GetShownCount(), 1u);
    // Tile 0 showed 100% Bass before and now carries Low End: its controls stay its children and
    // take the new pack's state, here the download still running.
    EXPECT_EQ(mView->GetItem(0).GetFullText(), "Low End");
    EXPECT_FALSE(mView->GetItem(1).isVisible()) << "the tiles not needed hide";
    EXPECT_EQ(mView->GetTileControls(0)->mAction->getParentComponent(), &mView->GetItem(0));
    EXPECT_TRUE(mView->GetTileControls(0)->mDownload->GetToggleState()) << "the tile shows Low End's download";
}

namespace
{

struct PriceCase
{
    const char* mLabel;
    const char* mPrice;
    const char* mBasePrice;
    bool mFree;
    bool mCurrentlyFree;
    bool mInstalled;
    bool mStrikeLine;
    const char* mPrice1; // after the leading blanks
    const char* mPrice2;
    bool mStruck;
};

class PackTilePriceTests : public ::testing::TestWithParam<PriceCase>
{
};

} // namespace

// The tile's price drawables, filled from the pack's catalogue row.
TEST_P(PackTilePriceTests, PricesAndTheLineThroughTheOldOne)
{
    const PriceCase& c = GetParam();
    ScopedFolder folder("packtileprices");
    Loads loads;
    FakeHost host;
    SoundStoreController store(folder.DatabasePath(), &loads, &host, folder.Path() / "tmp");
    SoundStoreItem pack = Pack(21, "Rock 'n' Air");
    pack.price = c.mPrice;
    pack.base_price = c.mBasePrice;
    pack.is_free = c.mFree;
    pack.is_currently_free = c.mCurrentlyFree;
    pack.preset_count = 7;
    pack.baseline = "Airy pads";
    store.UpdatePurchasablePack(pack);
    if (c.mInstalled)
    {
        // The pack is installed before the view exists, so the first fill already sees it as
        // installed and leaves the prices empty.
        WriteDownloadedPack(store.GetTemporaryFolder() / pack.name, pack.name, {"P1"});
        ASSERT_TRUE(store.InstallDownloadedPack(pack.name));
    }
    PurchasablePacksFilter view("Sound Banks List", &store);
    view.setBounds(0, 0, 432, 72);
    AddTileParts(view, c.mStrikeLine);
    view.Attach(store.GetLibraryList());
    store.SetStoreOpen(true);
    ASSERT_EQ(view.GetShownCount(), 1u);
    const Browser::EditableButton& tile = view.GetItem(0);
    const auto text = [&tile](const char* name) { return dynamic_cast<ADrawable*>(tile.GetDecoration(name)); };
    EXPECT_EQ(text(PurchasablePacksFilter::kNameDrawable)->GetText(), "Rock 'n' Air");
    EXPECT_EQ(text(PurchasablePacksFilter::kCountDrawable)->GetText(), "7 presets");
    EXPECT_EQ(text(PurchasablePacksFilter::kBaselineDrawable)->GetText(), "Airy pads");
    auto* price1 = text(PurchasablePacksFilter::kPrice1Drawable);
    auto* price2 = text(PurchasablePacksFilter::kPrice2Drawable);
    EXPECT_EQ(price2->GetText(), c.mPrice2);
    const std::string shown = price1->GetText();
    // Text that is empty or all blanks gives npos; its size is used then, because substr with npos
    // would throw.
    const size_t blanks = shown.find_first_not_of(' ') == std::string::npos ? shown.size() : shown.find_first_not_of(' ');
    EXPECT_EQ(shown.substr(blanks), c.mPrice1);
    auto* line = dynamic_cast<DrawableLine*>(tile.GetDecoration(PurchasablePacksFilter::kStrikeDrawable));
    // The line is null in the case without one, and hidden by a colour without alpha in the
    // others.
    if (!c.mStruck)
    {
        EXPECT_EQ(blanks, 0u);
        if (line != nullptr)
            EXPECT_EQ(line->mColour.getAlpha(), 0) << "no line without an old price";
        return;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->mColour.getAlpha(), 0);
    // Widths are rounded up to whole pixels with the fonts the tile uses, so the expected blanks
    // can be worked out with StruckPricePadding. The line's length may differ from the rounded
    // width by up to one pixel.
    const int oldWidth = static_cast<int>(
        std::ceil(price2->GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(c.mPrice2))));
    const int space = static_cast<int>(std::ceil(price1->GetCurrentFont().getStringWidthFloat(" ")));
    EXPECT_EQ(blanks, size_t(StruckPricePadding(oldWidth, space))) << "pushed past the old price and two blanks";
    EXPECT_NEAR(line->GetX2() - line->GetX1(), oldWidth, 1.0) << "the line covers the old price";
}

INSTANTIATE_TEST_SUITE_P(
    Packs, PackTilePriceTests,
    ::testing::Values(PriceCase{"RegularPrice", "$12", "$12", false, false, false, true, "", "$12", false},
                      PriceCase{"OnOffer", "$9", "$15", false, false, false, true, "$9", "$15", true},
                      PriceCase{"CurrentlyFree", "$12", "$12", false, true, false, true, "Free", "$12", true},
                      PriceCase{"Free", "Free", "Free", true, false, false, true, "", "Free", false},
                      PriceCase{"Installed", "$9", "$15", false, false, true, true, "", "", false},
                      PriceCase{"OnOfferWithoutLine", "$9", "$15", false, false, false, false, "$9", "", false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A tile's clone looks like its template at the view's scale: the lengths
// grow with the scale, the colours stay.
TEST(PacksTemplateLookTests, TheCloneTakesTheTemplatesLookAtTheScale)
{
    DeclarativeUI::SmartComponent source("Template");
    source.setBounds(0, 0, 64, 14);
    source.SetText("Owned");
    source.SetFont(juce::Font(10.0f));
    source.SetTextColour(0xFFA9AFBAu);
    source.SetHoverColour(juce::Colour(0xFF30343Du));
    source.SetBorderThickness(2.0f);
    source.SetRoundedCornersSize(3.0f);
    for (const float scale : {1.0f, 2.0f})
    {
        DeclarativeUI::SmartComponent clone("Clone");
        clone.setBounds(0, 0, int(64 * scale), int(14 * scale));
        // At scale 2 the font goes from 10 to 20, the border from 2 to 4 and the corners from 3 to
        // 6, while text and colours stay as they are.
        PurchasablePacksFilter::CopyTemplateLook(source, clone, scale);
        EXPECT_EQ(clone.GetText(), "Owned");
        EXPECT_FLOAT_EQ(clone.GetCurrentFont().getHeight(), 10.0f * scale);
        EXPECT_EQ(clone.GetTextColour(), 0xFFA9AFBAu);
        EXPECT_EQ(clone.GetHoverBackgroundColour(), juce::Colour(0xFF30343Du));
        EXPECT_FLOAT_EQ(clone.GetBorderThickness(), 2.0f * scale) << scale;
        EXPECT_FLOAT_EQ(clone.GetRoundedCornersSize(), 3.0f * scale) << scale;
    }
}

} // namespace PurchasablePacksFilterTestsLocal
