/*
 * Builds a store page from hand-made elements over a store controller and checks what a user's
 * actions leave in the page, the store and the recording fakes. The usual path is a tile click
 * that starts a download, then WriteDownloadedPack into the store's temporary folder, then
 * OnDownloadFinished, and last the action button. That order matters, because the finish call
 * lists presets from files that must already be there. No test waits for a timer: closing and
 * stepping are completed by calling timerCallback directly. Suites run over tables of cases cover
 * refused packs, panel visibility and elements built without a store.
 */
#include "SoundStore/Page/SoundStorePage.h"

#include "Browser/PresetToolbar.h"
#include "Browser/SmartSearchBar.h"
#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"

#include "SoundStore/Model/StorePageLayout.h"
#include "SoundStore/PackInfo/PackInfoViewer.h"
#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"
#include "SoundStore/ResultList/StoreResultList.h"
#include "SoundStore/ResultList/StoreResultListHeader.h"
#include "Store/StoreTestFakes.h"
#include "UIControls/Bars/StatusBars.h"
#include "Widgets/Button.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;
using namespace StoreTest;

namespace
{

// The header and the list are both built with this one style. Its row height of 22 is also the
// height the header gets in the fixture, and the list's 160 pixels then hold seven whole rows.
Controls::SResultListInfos ListStyle()
{
    Controls::SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 11.0f;
    style.rowHeight = 22.0f;
    return style;
}

// The page as the store window's interface file assembles it.
class SoundStorePageTests : public ::testing::Test
{
protected:
    // The order is packs first, then the page, then its children, then InitAfterAllGUILoaded. The
    // page finds its parts by name during that last call, so a child added later is not picked up
    // unless its owner is told to look again.
    SoundStorePageTests() : mFolder("storepage")
    {
        mStore = std::make_unique<SoundStoreController>(mFolder.DatabasePath(), &mLoads, &mHost,
                                                        mFolder.Path() / "tmp");
        // Pack 12 carries a price of $9 beside a base price of $15, which is what puts it on the
        // promotions list. Pack 11 is free and stays off that list. Many tests rely on the two ids
        // and on the preset counts.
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
        mPage->setBounds(0, 0, 740, 440);
        // The three sections start at 58, 156 and 254: each is 72 high and the step is 98, which
        // leaves 26 between them. These are starting places; the page lays the sections out again
        // once the store's lists are known.
        int y = 58;
        for (const char* name : {SoundStorePage::kPromotionsList, SoundStorePage::kLatestList,
                                 SoundStorePage::kCollectionList})
        {
            auto* section = new PurchasablePacksFilter(name, mStore.get());
            section->setBounds(12, y, 432, 72);
            // The ring's name is the section's name followed by a fixed suffix, and it must be a
            // child of the section before UpdateAfterChildrenLoading, which is when the section
            // looks for it.
            auto* ring = new CircularStatusBar(std::string(name) + PurchasablePacksFilter::kStatusBarTemplate);
            ring->setBounds(184, 6, 22, 22);
            section->AddRelativeChild(ring);
            section->UpdateAfterChildrenLoading();
            mPage->AddRelativeChild(section);
            y += 98;
        }
        auto* info = new PackInfoViewer(SoundStorePage::kInfoViewer, mStore.get());
        info->setBounds(456, 40, 272, 146);
        mPage->AddRelativeChild(info);
        auto* header = new StoreResultListHeader(SoundStorePage::kPresetHeader, ListStyle());
        header->setBounds(456, 194, 272, 22);
        mPage->AddRelativeChild(header);
        auto* list = new StoreResultList(SoundStorePage::kPresetList, ListStyle());
        list->setBounds(456, 216, 272, 160);
        mPage->AddRelativeChild(list);
        auto* container = new DeclarativeUI::SmartComponent(SoundStorePage::kCommentsContainer);
        container->setBounds(456, 382, 272, 46);
        mPage->AddRelativeChild(container);
        auto* comments = new DeclarativeUI::SmartComponent(SoundStorePage::kComments);
        comments->setBounds(462, 384, 260, 42);
        mPage->AddRelativeChild(comments);
        mSearchBar = new Browser::SmartSearchBar(SoundStorePage::kSearchBar, TextBox::STextBoxAttribute{});
        mSearchBar->setBounds(200, 9, 200, 22);
        mPage->AddRelativeChild(mSearchBar);
        // A JUCE component starts out hidden, so the children are shown one by one, as an
        // interface would leave them. Tests that expect a hidden element afterwards are then
        // seeing the page's own decision.
        for (int i = 0; i < static_cast<int>(mPage->GetRelativeChildren().size()); ++i)
            mPage->GetRelativeChild(size_t(i))->setVisible(true);
        // The page is its own root here. Where an element outside the page matters, as with the
        // new packs mark, a test passes a separate root instead.
        mPage->InitAfterAllGUILoaded(mPage.get());
    }

    void Open()
    {
        // A component counts as showing in JUCE only when it is visible and has a window, so the
        // page goes on the desktop before it is made visible. A test that calls this takes the
        // page off the desktop again before the fixture destroys it.
        mPage->addToDesktop(0);
        mPage->setVisible(true);
    }

    // A click in the middle of a box of a view.
    static void ClickTile(PurchasablePacksFilter& view, int tile)
    {
        // The point lies 10 pixels in from the tile's left and top edges, so it hits as long as a
        // tile is larger than that. With the fixture's packs, tile 0 of the latest section is pack
        // 12 and tile 1 is pack 11.
        view.ClickAt(view.GetTileBounds(tile).getX() + 10, view.GetTileBounds(tile).getY() + 10);
    }
    // What the action button's click does.
    void ClickInstall() { Info().OnActionButtonClicked(); }
    // Section indexes are 0 for promotions, 1 for the latest, 2 for the collection and 3 for the
    // library. These helpers dereference what the page returns, so they need a page that has
    // connected and found the element.
    PurchasablePacksFilter& Latest() { return *mPage->GetSection(1); }
    PackInfoViewer& Info() { return *mPage->GetInfoViewer(); }
    StoreResultList& List() { return *mPage->GetPresetList(); }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const auto& row : List().GetRows())
            names.push_back(row.name);
        return names;
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // page goes before the store it points to, and the store before the host and the load recorder
    // it was given.
    ScopedFolder mFolder;
    Loads mLoads;
    FakeHost mHost;
    std::unique_ptr<SoundStoreController> mStore;
    std::unique_ptr<SoundStorePage> mPage;
    // Points at a child handed to the page; the fixture never deletes it.
    Browser::SmartSearchBar* mSearchBar = nullptr;
};

// Hears the page's "CloseStore".
struct CloseListener
{
    // The page hands out its signal as a pointer inside a boost::any, and the cast must name the
    // exact signal type or it throws. If the page has no such signal nothing is connected and
    // mHeard stays 0. The slot captures this, so the listener has to stay where it was built.
    explicit CloseListener(SoundStorePage& page)
    {
        DeclarativeUI::SSignalSlotEntry entry;
        if (page.GetSignal("CloseStore", entry))
            mConnection = boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++mHeard; });
    }
    int mHeard = 0;
    // Disconnects when the listener is destroyed, so the page cannot call into a counter that is
    // gone.
    boost::signals2::scoped_connection mConnection;
};

} // namespace

// Checks the wiring first, before the page is shown, by comparing list addresses: a section must
// show the store's own list and not a copy of it. The names and the layout are checked once the
// page is open.
TEST_F(SoundStorePageTests, TheElementsAreFoundAndAttachedToTheStoresLists)
{
    ASSERT_NE(mPage->GetInfoViewer(), nullptr);
    ASSERT_NE(mPage->GetPresetList(), nullptr);
    ASSERT_NE(mPage->GetPresetHeader(), nullptr);
    EXPECT_EQ(mPage->GetSection(0)->GetList(), &mStore->GetPromotionsList());
    EXPECT_EQ(mPage->GetSection(1)->GetList(), &mStore->GetLatestList());
    EXPECT_EQ(mPage->GetSection(2)->GetList(), &mStore->GetCollectionList());
    EXPECT_EQ(mPage->GetSection(3), nullptr) << "no library list in this interface";
    Open();
    EXPECT_TRUE(mStore->IsStoreOpen());
    EXPECT_EQ(mPage->GetSection(0)->GetNames(), (std::vector<std::string>{"Low End"}));
    // A pack of higher id comes first, so 12 stands before 11. Being on offer does not take a pack
    // out of the latest list, which is why Low End appears in both sections.
    EXPECT_EQ(Latest().GetNames(), (std::vector<std::string>{"Low End", "Night Keys"}));
    // The empty collection is hidden and the latest section moves up under the promotions.
    EXPECT_FALSE(mPage->GetSection(2)->isVisible());
    // The expected places are computed from the layout constants and the promotions' real bottom
    // edge, so the test still holds when a constant or the height of a tile changes.
    const int promosBottom = mPage->GetSection(0)->getBottom();
    EXPECT_EQ(mPage->GetSection(0)->getY(), StorePageLayout::kHeader + StorePageLayout::kSectionTitle);
    EXPECT_EQ(Latest().getY(), promosBottom + StorePageLayout::kSectionGap + StorePageLayout::kSectionTitle);
    EXPECT_EQ(Latest().getHeight(), Latest().PreferredHeight());
    mPage->removeFromDesktop();
}

// The sections inside a scrolling holder, each under a title label.
TEST(SoundStorePageHolderTests, AHolderOfSectionsGrowsWithThemAndItsTitlesFollow)
{
    // The locals are declared so that the page is destroyed first, then the store, then the fakes
    // and the folder it uses.
    ScopedFolder folder("storeholder");
    Loads loads;
    FakeHost host;
    SoundStoreController store(folder.DatabasePath(), &loads, &host, folder.Path() / "tmp");
    // Nine packs without a price: none is on offer, the five highest ids fill the latest list, and
    // the remaining four, 4 down to 1, fall to the collection.
    for (int id = 1; id <= 9; ++id)
        store.UpdatePurchasablePack(Pack(id, "Pack " + std::to_string(id)));
    SoundStorePage page("Sound Store", &store);
    page.setBounds(0, 0, 740, 440);
    // The view and the holder start at the same height of 396. The holder has to outgrow the view
    // during layout for there to be anything to scroll, which is checked at the end.
    auto* view = new DeclarativeUI::SmartComponent("Sound Banks Viewport");
    view->setBounds(0, 40, 450, 396);
    page.AddRelativeChild(view);
    auto* holder = new DeclarativeUI::SmartComponent("Sound Banks Sections");
    holder->setBounds(0, 0, 450, 396);
    view->AddRelativeChild(holder);
    const char* lists[] = {SoundStorePage::kPromotionsList, SoundStorePage::kLatestList,
                           SoundStorePage::kCollectionList};
    // The titles and sections all start at the same place inside the holder, so the distances
    // checked below can only come from the page's layout.
    for (int i = 0; i < 3; ++i)
    {
        auto* title = new DeclarativeUI::SmartComponent(SoundStorePage::kSectionTitleNames[i]);
        title->setBounds(12, 0, 432, 16);
        holder->AddRelativeChild(title);
        auto* section = new PurchasablePacksFilter(lists[i], &store);
        section->setBounds(12, 18, 432, 72);
        holder->AddRelativeChild(section);
    }
    // The sections sit two levels below the page, in the holder inside the view, so this call has
    // to find them by name at that depth.
    page.InitAfterAllGUILoaded(&page);
    page.addToDesktop(0);
    page.setVisible(true);
    // No pack on offer: five latest, four more in the collection, below them.
    auto* promosTitle = holder->FindChild(SoundStorePage::kSectionTitleNames[0]);
    auto* collectionTitle = holder->FindChild(SoundStorePage::kSectionTitleNames[2]);
    EXPECT_FALSE(promosTitle->isVisible());
    EXPECT_FALSE(page.GetSection(0)->isVisible());
    // With the promotions hidden, the latest section is the first one. Inside a holder the offset
    // counts from the holder's top, so unlike in the fixture's flat page kHeader is not added.
    EXPECT_EQ(page.GetSection(1)->getY(), StorePageLayout::kSectionTitle);
    EXPECT_EQ(page.GetSection(2)->GetNames().size(), 4u);
    EXPECT_TRUE(collectionTitle->isVisible());
    EXPECT_EQ(collectionTitle->getBottom() + 2, page.GetSection(2)->getY());
    EXPECT_EQ(holder->getHeight(), page.GetSection(2)->getBottom() + StorePageLayout::kSectionGap)
        << "taller than its view: the view scrolls";
    EXPECT_GT(holder->getHeight(), view->getHeight());
    EXPECT_EQ(collectionTitle->GetText(), "COLLECTION");
    // The title set by hand must reach the label, not just the page's own record of it.
    page.SetCollectionTitle("SEARCH RESULTS");
    EXPECT_EQ(collectionTitle->GetText(), "SEARCH RESULTS");
    page.setVisible(false);
    page.removeFromDesktop();
}

// The collection in a browse panel of its own, under the search field:
// each holder stacks its own sections, and what the field finds shows there.
TEST(SoundStorePageHolderTests, TheBrowsePanelHoldsTheSearchFieldAndItsResults)
{
    ScopedFolder folder("storebrowse");
    Loads loads;
    FakeHost host;
    SoundStoreController store(folder.DatabasePath(), &loads, &host, folder.Path() / "tmp");
    // Seven packs: 7 down to 3 make up the latest list, which leaves 2 and 1 for the collection.
    for (int id = 1; id <= 7; ++id)
        store.UpdatePurchasablePack(Pack(id, "Pack " + std::to_string(id)));
    SoundStorePage page("Sound Store", &store);
    page.setBounds(0, 0, 740, 440);
    // Makes a panel and, inside it, a holder named after the panel with " Sections" added. The
    // holder is returned, as that is where the sections go.
    const auto panel = [&page](const char* name) {
        auto* component = new DeclarativeUI::SmartComponent(name);
        component->setBounds(0, 40, 450, 396);
        page.AddRelativeChild(component);
        component->setVisible(true);
        auto* holder = new DeclarativeUI::SmartComponent(std::string(name) + " Sections");
        holder->setBounds(0, 28, 450, 368);
        component->AddRelativeChild(holder);
        holder->setVisible(true);
        return holder;
    };
    auto* home = panel(SoundStorePage::kHomePage);
    auto* browse = panel(SoundStorePage::kBrowsePage);
    const char* lists[] = {SoundStorePage::kPromotionsList, SoundStorePage::kLatestList,
                           SoundStorePage::kCollectionList};
    for (int i = 0; i < 3; ++i)
    {
        auto* section = new PurchasablePacksFilter(lists[i], &store);
        // Promotions and latest go to the home holder, the collection alone to the browse holder.
        section->setBounds(12, 18, 432, 72);
        (i < 2 ? home : browse)->AddRelativeChild(section);
    }
    page.InitAfterAllGUILoaded(&page);
    page.addToDesktop(0);
    page.setVisible(true);
    EXPECT_EQ(page.GetSection(1)->getY(), StorePageLayout::kSectionTitle) << "the latest, first shown at home";
    EXPECT_EQ(page.GetSection(2)->GetNames(), (std::vector<std::string>{"Pack 2", "Pack 1"}));
    EXPECT_EQ(page.GetSection(2)->getY(), StorePageLayout::kSectionTitle) << "first in its own panel";

    // Before the search Pack 6 belonged to the latest list and not to the collection, so finding
    // it here shows that the search covers more than the section it is shown in. The lower-case
    // text also shows that case does not matter.
    page.FilterBanks("pack 6");
    EXPECT_EQ(page.GetSection(2)->GetNames(), (std::vector<std::string>{"Pack 6"}));
    EXPECT_EQ(page.GetSectionTitle(2), "SEARCH RESULTS");
    EXPECT_TRUE(page.GetSection(2)->isVisible());
    EXPECT_EQ(page.GetSection(2)->getY(), StorePageLayout::kSectionTitle);
    EXPECT_FALSE(page.GetSection(1)->isVisible()) << "the home sections step aside while searching";
    page.setVisible(false);
    page.removeFromDesktop();
}

// Follows one pack through its whole life: chosen, downloading, auditioned, installed. Clicking a
// tile is enough to start the download; installing is a separate step that waits for the button.
TEST_F(SoundStorePageTests, ATileClickAuditionsThePackTheListAuditionsARowAndInstallInstalls)
{
    Open();
    ClickTile(Latest(), 1);
    EXPECT_EQ(mStore->GetCurrentPackName(), "Night Keys");
    EXPECT_EQ(Info().GetPackInfo().name, "Night Keys");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    // The progress is reported by pack id, and the page must carry it to the tile showing that
    // pack. The value starts as a float, and 0.4f widened to double is about 0.400000006, so the
    // comparison allows 1e-6.
    mStore->OnDownloadProgress(11, 0.4f);
    ASSERT_NE(Latest().GetTileControls(1), nullptr);
    EXPECT_NEAR(Latest().GetTileControls(1)->mProgress->GetOwnValue(), 0.4, 1e-6) << "the tile's ring";
    EXPECT_TRUE(mPage->createComponentSnapshot(mPage->getLocalBounds()).isValid());

    // The files go into a folder named after the pack inside the store's temporary folder, and
    // must be there before the download is reported as finished, because the store then lists the
    // presets from it.
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mLoads.mNames, (std::vector<std::string>{"K1"})) << "the first preset is auditioned";
    EXPECT_EQ(mPage->GetSelectedRow(), 0);
    // Row 2 is the third preset by name, K3. A click on a row loads it at once, unlike a step from
    // the toolbar, which waits for a timer.
    mPage->OnResultListRowClicked(2, 0);
    EXPECT_EQ(mLoads.mNames.back(), "K3");

    EXPECT_EQ(Info().GetActionText(), "Install");
    ClickInstall();
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    // The file named after the pack is the marker an install leaves in the presets folder.
    EXPECT_TRUE(fs::exists(mFolder.Path() / "Night Keys.json"));
    EXPECT_EQ(Info().GetActionText(), "Installed");
    EXPECT_FALSE(Info().IsActionEnabled());
    EXPECT_EQ(Info().GetPriceText(), "") << "no price once installed";
    EXPECT_EQ(Info().GetCountText(), "3 Sounds");
    // Writes a picture of the page when the environment names a folder, and does nothing
    // otherwise. The old file is deleted first because a JUCE file stream appends to an existing
    // file. If the stream cannot be opened the picture is skipped and the test goes on.
    if (const char* shots = std::getenv("SOLVANE_SCREENSHOT_DIR"))
    {
        const juce::File file = juce::File(shots).getChildFile("store-page.png");
        file.deleteFile();
        if (auto out = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream(mPage->createComponentSnapshot(mPage->getLocalBounds()), *out);
    }

    // Hiding the page does not close the store on the spot; it starts a timer, and the store
    // counts as closed once that timer's callback has run.
    mPage->setVisible(false);
    EXPECT_TRUE(mStore->isTimerRunning(kStoreCloseTimer));
    mPage->removeFromDesktop();
}

// The interface file gives the viewer a child for each part: the viewer
// writes into those instead of drawing the parts itself.
TEST_F(SoundStorePageTests, TheInformationViewWritesIntoTheChildrenTheInterfaceGivesIt)
{
    PackInfoViewer& info = Info();
    // Places a child in the viewer, shows it and returns it as the base type, which is why the
    // button and the bar are cast back to their own types below.
    auto add = [&info](DeclarativeUI::SmartComponent* child, int x, int y, int w, int h) {
        child->setBounds(x, y, w, h);
        info.AddRelativeChild(child);
        child->setVisible(true);
        return child;
    };
    auto* name = add(new DeclarativeUI::SmartComponent("Pack Info Name"), 64, 0, 200, 20);
    auto* price = add(new DeclarativeUI::SmartComponent("Pack Info Price"), 64, 36, 100, 16);
    auto* count = add(new DeclarativeUI::SmartComponent("Pack Info Count"), 200, 36, 70, 16);
    auto* instruments = add(new DeclarativeUI::SmartComponent("Pack Info Instruments"), 64, 52, 200, 16);
    auto* busy = add(new DeclarativeUI::SmartComponent("Pack Action Busy"), 0, 122, 96, 24);
    auto* button = static_cast<Button*>(add(new Button("Pack Action Button", false), 0, 122, 96, 24));
    auto* bar = static_cast<IStatusBar*>(add(new ProgressBar("Pack Status Bar"), 104, 131, 168, 6));
    bar->setVisible(false); // as the interface file has it
    // Of the wrong class: not taken.
    add(new DeclarativeUI::SmartComponent("Pack Info Inst Icons"), 0, 0, 10, 10);
    // The fixture has already initialised the viewer, before these children existed, so the viewer
    // has to be told to look for them again.
    info.UpdateAfterChildrenLoading();
    EXPECT_EQ(info.GetChildren().mAction, button);
    EXPECT_EQ(info.GetChildren().mStatusBar, bar);
    EXPECT_EQ(info.GetChildren().mInstIcons, nullptr);

    Open();
    ClickTile(Latest(), 1);
    EXPECT_EQ(name->GetText(), "Night Keys");
    EXPECT_EQ(instruments->GetText(), "");
    EXPECT_EQ(price->GetText(), "Free");
    // The leading bytes are a bullet in UTF-8, which sets the count apart from the price. Once the
    // price is empty the bullet goes too, as the check after the install shows.
    EXPECT_EQ(count->GetText(), "\xe2\x80\xa2 3 Sounds");
    // The width is rounded up to a whole pixel before the gap of 8 is added, so the count cannot
    // run into the last letter of the price.
    const int freeWidth = static_cast<int>(std::ceil(price->GetCurrentFont().getStringWidthFloat("Free")));
    EXPECT_EQ(count->getX(), price->getX() + freeWidth + 8) << "the count starts just right of the price";
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(bar->isVisible()) << "the bar shows while the pack downloads";
    mStore->OnDownloadProgress(11, 0.4f);
    // The float is widened to double on both sides, so the exact comparison works; a plain 0.4
    // would differ from the seventh or eighth decimal on.
    EXPECT_DOUBLE_EQ(bar->GetOwnValue(), 0.4f);
    EXPECT_TRUE(bar->IsShown());

    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_FALSE(bar->isVisible()) << "and hides once it has ended";
    EXPECT_EQ(button->GetText(), "Install");
    EXPECT_TRUE(button->isEnabled());
    // A single click without dragging, built by hand and naming the button as its component. The
    // same event is used for both calls below.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.f, 0.f, 0.f, 0.f, 0.f,
                                 button, button, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                                 false);
    // The event still names the button here, so what decides is the component passed as the first
    // argument.
    info.onSmartComponentClicked(name, click);
    EXPECT_NE(mStore->GetCurrentPackState(), kPackInstalled) << "only the button installs";
    info.onSmartComponentClicked(button, click);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_EQ(button->GetText(), "Installed");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(price->GetText(), "");
    EXPECT_EQ(count->GetText(), "3 Sounds");
    // An empty price has no width, so just the gap of 8 remains: with the price at 64 the count
    // starts at 72.
    EXPECT_EQ(count->getX(), price->getX() + 8);
    EXPECT_TRUE(mPage->createComponentSnapshot(mPage->getLocalBounds()).isValid());
    mPage->removeFromDesktop();
}

// The presets are written as K2, K1, K3, so a list that kept the order of the files would fail the
// first check.
TEST_F(SoundStorePageTests, TheSortHeaderReordersThePresetsAndANewPackSortsByNameAgain)
{
    Open();
    ClickTile(Latest(), 1);
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K2", "K1", "K3"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"K1", "K2", "K3"}));
    // Column 0 is the name, and here the order 1 gives Z to A. The header must pass the change on
    // to the rows at once.
    mPage->GetPresetHeader()->SetSortOrder(0, 1);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"K3", "K2", "K1"}));

    // The other pack is chosen in between so that the second click is a real change of pack. Night
    // Keys then shows its rows without another finished download.
    ClickTile(Latest(), 0);
    ClickTile(Latest(), 1);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"K1", "K2", "K3"})) << "choosing a pack sorts by name again";
    mPage->removeFromDesktop();
}

// The comment shown has two sources: the chosen row, and the hovered row, which takes its place as
// long as the pointer is on it.
TEST_F(SoundStorePageTests, TheCommentFollowsTheClickedAndTheHoveredPreset)
{
    Open();
    ClickTile(Latest(), 1);
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    // The comments are written straight into the database. The rows already read do not change
    // with it, so the list has to be filled again before the page can show them.
    mStore->GetDatabase().Execute("UPDATE Preset_Id SET comment = 'Soft keys, felt hammers.' WHERE name = 'K2'");
    mStore->GetDatabase().Execute("UPDATE Preset_Id SET comment = 'Bright.' WHERE name = 'K3'");
    // The comments are read with the list.
    mStore->FillPackPresetList();
    auto* container = mPage->FindChild(SoundStorePage::kCommentsContainer);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(mPage->GetShownComment(), "") << "K1 has none";
    EXPECT_FALSE(container->isVisible());

    // Row 1 is selected and then reported as clicked, which makes it the row the comment returns
    // to after hovering.
    mPage->SelectRow(1);
    mPage->OnResultListRowClicked(1, 0);
    EXPECT_EQ(mPage->GetShownComment(), "Soft keys, felt hammers.");
    EXPECT_EQ(mPage->FindChild(SoundStorePage::kComments)->GetText(), "Soft keys, felt hammers.");
    EXPECT_TRUE(container->isVisible());
    // Hovering changes the shown comment but not the choice. The row -1 stands for no row under
    // the pointer.
    mPage->OnResultListRowHovered(2);
    EXPECT_EQ(mPage->GetShownComment(), "Bright.");
    mPage->OnResultListRowHovered(-1);
    EXPECT_EQ(mPage->GetShownComment(), "Soft keys, felt hammers.") << "leaving goes back to the chosen preset";

    ClickTile(Latest(), 0);
    EXPECT_EQ(mPage->GetShownComment(), "") << "a new pack empties the comment";
    EXPECT_FALSE(container->isVisible());
    mPage->removeFromDesktop();
}

// A step moves the highlight and the comment at once, but the preset is loaded by the timer. Two
// quick steps from K1 therefore load K3 alone and never K2.
TEST_F(SoundStorePageTests, ToolbarStepsMoveThroughTheListAndLoadWhereTheyStop)
{
    Open();
    ClickTile(Latest(), 1);
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    mStore->GetDatabase().Execute("UPDATE Preset_Id SET comment = 'Bright.' WHERE name = 'K3'");
    mStore->FillPackPresetList();
    // The finished download has already auditioned K1, so the record is emptied to leave what the
    // steps load.
    mLoads.mNames.clear();
    // The store is used through the stepper interface here. A result of true means that the store
    // took the step itself.
    IPresetListStepper& stepper = *mStore;
    EXPECT_TRUE(stepper.StepOwnPresetList(1));
    EXPECT_EQ(mPage->GetShownComment(), "");
    EXPECT_TRUE(stepper.StepOwnPresetList(1));
    EXPECT_EQ(List().GetHighlightedRow(), 2);
    EXPECT_EQ(mPage->GetShownComment(), "Bright.") << "a step shows the row's comment";
    EXPECT_TRUE(mLoads.mNames.empty());
    // Stands for the timer running out. Until this moment the highlighted row is ahead of the
    // selected one; now the row is selected and loaded.
    mStore->timerCallback(kStepPresetTimer);
    EXPECT_EQ(mLoads.mNames, (std::vector<std::string>{"K3"}));
    EXPECT_EQ(mPage->GetSelectedRow(), 2);
    mPage->removeFromDesktop();
}

// The toolbar asks its model first and falls back to the browser's rows when the store does not
// take the step. Which of the two happens depends on whether the store is open.
TEST_F(SoundStorePageTests, ThePresetToolbarStepsTheStoreListWhileTheStoreIsOpen)
{
    Open();
    ClickTile(Latest(), 1);
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", {"K1", "K2", "K3"});
    mStore->OnDownloadFinished(11, true);
    IPresetManager manager;
    Browser::PresetToolbar toolbar("Toolbar", &manager);
    toolbar.SetModel(mStore.get());
    toolbar.SelectNext();
    EXPECT_EQ(List().GetHighlightedRow(), 1);
    EXPECT_TRUE(toolbar.GetPendingPresetPath().empty()) << "the browser's rows are left alone";
    toolbar.SelectPrevious();
    EXPECT_EQ(List().GetHighlightedRow(), 0);

    mPage->setVisible(false);
    // Hiding the page has just started the timer. The toolbar is meant to leave the store's list
    // alone once the callback has closed the store, so the callback is run before the next step.
    mStore->timerCallback(kStoreCloseTimer);
    toolbar.SelectNext();
    EXPECT_EQ(List().GetHighlightedRow(), 0) << "closed, the toolbar steps the browser's own rows";
    mPage->removeFromDesktop();
}

TEST_F(SoundStorePageTests, SearchingShowsOnlyTheResultsSectionAndClosingEmptiesTheField)
{
    Open();
    ASSERT_EQ(mPage->GetSearchBar(), mSearchBar);
    // The field's "SearchChangedString" reaches the slot through the interface's actions.
    const auto type = [this](const char* text) {
        mSearchBar->SetText(text);
        mPage->FilterBanks(text);
    };
    type("night");
    EXPECT_FALSE(mPage->GetSection(0)->isVisible());
    EXPECT_FALSE(Latest().isVisible());
    ASSERT_TRUE(mPage->GetSection(2)->isVisible());
    EXPECT_EQ(mPage->GetSectionTitle(2), "SEARCH RESULTS");
    EXPECT_EQ(mPage->GetSection(2)->GetNames(), (std::vector<std::string>{"Night Keys"}));
    // The results take the place of the first section at the top of the page, since the hidden
    // sections above them take no room.
    EXPECT_EQ(mPage->GetSection(2)->getY(), StorePageLayout::kHeader + StorePageLayout::kSectionTitle);
    // An empty text ends the search: the usual sections and the collection's own title come back.
    type("");
    EXPECT_EQ(mPage->GetSectionTitle(2), "COLLECTION");
    EXPECT_TRUE(Latest().isVisible());
    // Leaves a search running so that closing has something to clear, both in the field and in the
    // store.
    type("end");
    mPage->setVisible(false);
    mStore->timerCallback(kStoreCloseTimer);
    EXPECT_EQ(mSearchBar->GetText(), "");
    EXPECT_TRUE(mStore->GetStoreSearchText().empty());
    mPage->removeFromDesktop();
}

TEST_F(SoundStorePageTests, ThePageTellsTheInterfaceThroughItsSignals)
{
    // Declared before the connections, so the slots that write into it are disconnected before it
    // is destroyed.
    std::vector<std::string> heard;
    std::vector<boost::signals2::scoped_connection> connections;
    // These signals carry an int, used as a switch: 1 for on or shown, 0 for off or hidden. The
    // slots keep the name as a pointer, which is fine because it points at a string literal.
    for (const char* name : {"PackDownloading", "StoreInitializing", "ShowPromos", "ShowLatest", "ShowCollection"})
    {
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(mPage->GetSignal(name, entry)) << name;
        ASSERT_EQ(entry.type, DeclarativeUI::e_void_int);
        connections.emplace_back(boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [&heard, name](int value) { heard.push_back(std::string(name) + "=" + std::to_string(value)); }));
    }
    for (const char* name : {"ShowPackPage", "OpenStore", "CloseStore"})
    {
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(mPage->GetSignal(name, entry)) << name;
        connections.emplace_back(boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
            [&heard, name] { heard.push_back(name); }));
    }
    DeclarativeUI::SSignalSlotEntry title;
    ASSERT_TRUE(mPage->GetSignal("CollectionTitle", title));
    connections.emplace_back(boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(title.value)->connect(
        [&heard](const std::string& text) { heard.push_back("CollectionTitle=" + text); }));

    Open();
    // The search is started and the record emptied before the search is ended, so the list
    // compared below holds just what ending it sends, in order. ShowCollection is 0 because both
    // packs are on the latest list and the collection is empty.
    mPage->FilterBanks("night");
    heard.clear();
    mPage->FilterBanks("");
    EXPECT_EQ(heard, (std::vector<std::string>{"ShowPromos=1", "ShowLatest=1", "ShowCollection=0",
                                               "CollectionTitle=COLLECTION"}));
    heard.clear();
    ClickTile(Latest(), 0);
    // A click may send further signals around these two, so they are looked for rather than
    // compared with the whole record.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "ShowPackPage"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "PackDownloading=1"), heard.end());
    heard.clear();
    mStore->OnDownloadFinished(12, false);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "PackDownloading=0"), heard.end());
    heard.clear();
    // Asking to close sends this one signal and nothing else; hiding the page is left to whoever
    // listens.
    mPage->RequestClose();
    EXPECT_EQ(heard, (std::vector<std::string>{"CloseStore"}));
    mPage->removeFromDesktop();
}

// A failed download puts the pack back into the checking state, from which the action button asks
// for it again. The failure text has to go at that point, not when the new download ends.
TEST_F(SoundStorePageTests, AFailedDownloadIsShownUntilTheNextOneStarts)
{
    Open();
    ClickTile(Latest(), 0);
    mStore->OnDownloadFinished(12, false);
    EXPECT_TRUE(Info().IsShowingFailure());
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackChecking);
    ClickInstall();
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_FALSE(Info().IsShowingFailure());
    mPage->removeFromDesktop();
}

namespace
{
// An entry a downloaded pack brings along that would harm the user's files.
struct RefusedEntryCase
{
    const char* mLabel;
    const char* mEntry; // below the download's folder
    bool mLink;         // a link to the user's presets instead of a file
    const char* mMessage;
    // Null when the case needs no further file. Otherwise it is created with bytes that differ
    // from those of the pack's entry.
    const char* mUserFile = nullptr; // one more of the user's, below the presets folder
};

// The page fixture is already a googletest fixture, so the parameter is added through
// WithParamInterface. TestWithParam would bring in a second Test base.
class RefusedPackTests : public SoundStorePageTests, public ::testing::WithParamInterface<RefusedEntryCase>
{
};

// Every file below folder, outside the store's temporary folder, with its
// bytes; the open database's files, which the store itself writes, by name only.
std::map<fs::path, std::string> UserFiles(const fs::path& folder)
{
    std::map<fs::path, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        // Names are tested before contents. The prefix db.db3 also matches the database's journal,
        // so a journal left behind adds a key. For these files the value tells whether the pack's
        // text is inside: "db" normally, "pack" if an entry from the download had taken their
        // place. symlink_status looks at a link itself, so a linked file is not read as a regular
        // one.
        if (it->path().filename() == "tmp")
            it.disable_recursion_pending();
        else if (it->path().filename().string().rfind("db.db3", 0) == 0)
            files[it->path()] = FileBytes(it->path()).find("from the pack") == std::string::npos ? "db" : "pack";
        else if (fs::is_regular_file(it->symlink_status()))
            files[it->path()] = FileBytes(it->path());
    }
    return files;
}
} // namespace

// A pack installs only new files of its own: one that would replace or
// remove anything of the user's is refused whole, and the page says why.
TEST_P(RefusedPackTests, APackThatWouldTouchTheUsersFilesIsRefusedWholeWithTheReasonShown)
{
    const RefusedEntryCase& c = GetParam();
    // Added after the fixture's set-up, so the viewer must look for its children again before it
    // can write the reason into this label.
    auto* failure = new DeclarativeUI::SmartComponent("Pack Info Failure Message");
    failure->setBounds(104, 120, 168, 28); // as the interface file places it
    failure->SetFontSize(11.0f);
    Info().AddRelativeChild(failure);
    Info().UpdateAfterChildrenLoading();
    mHost.mSamples = mFolder.Path() / "Samples";
    WritePreset(mFolder.Path(), MakeId("Mine", "Bank", false, "Pad", "Wide", "Ada"));
    fs::create_directories(mHost.mSamples / "User");
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the folder is recorded.
    std::ofstream(mHost.mSamples / "User" / "x") << "the user's sample";
    if (c.mUserFile != nullptr)
    {
        fs::create_directories((mFolder.Path() / c.mUserFile).parent_path());
        std::ofstream(mFolder.Path() / c.mUserFile) << "the user's own";
    }

    Open();
    ClickTile(Latest(), 1);
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    const fs::path download = mStore->GetTemporaryFolder() / "Night Keys";
    WriteDownloadedPack(download, "Night Keys", {"K1"});
    const fs::path entry = download / c.mEntry;
    // Whatever the pack has at this place is removed first. In the first case that is a whole
    // folder of presets, which a plain file then replaces.
    fs::remove_all(entry);
    fs::create_directories(entry.parent_path());
    if (c.mLink)
        fs::create_directory_symlink(mFolder.Path() / "Solvane X3" / "User", entry);
    else
        std::ofstream(entry) << "from the pack";
    mStore->OnDownloadFinished(11, true);
    // A harmful entry does not stop the download from finishing; the refusal comes when the user
    // asks to install.
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackReadyToInstall);

    // Recorded after the download has finished, since that step writes to the database. What is
    // compared is the effect of the install alone.
    const auto before = UserFiles(mFolder.Path());
    ClickInstall();
    EXPECT_EQ(UserFiles(mFolder.Path()), before) << "nothing of the user's changed, nothing was added";
    EXPECT_NE(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_FALSE(mStore->IsPackInstalled(11));
    // Pack 12 is checked as well because one case brings a marker file with its name, which must
    // not make it count as installed.
    EXPECT_FALSE(mStore->IsPackInstalled(12));
    EXPECT_EQ(mStore->GetPackName(12), "Low End") << "the database is the same one";
    EXPECT_EQ(Info().GetActionText(), "Install");
    EXPECT_TRUE(Info().IsShowingFailure());
    EXPECT_EQ(Info().GetFailureText(), c.mMessage);
    EXPECT_EQ(failure->GetText(), c.mMessage);
    EXPECT_TRUE(failure->isVisible());
    // The label was placed 168 wide and 28 high, so the message may measure at most 336 on one
    // line and the font may be at most 14 high.
    const juce::Font font = failure->GetCurrentFont();
    EXPECT_LE(font.getStringWidthFloat(juce::String(c.mMessage)), 2.0f * static_cast<float>(failure->getWidth()))
        << "two lines of the label hold it";
    EXPECT_LE(2.0f * font.getHeight(), static_cast<float>(failure->getHeight()));
    mPage->removeFromDesktop();
}

// An entry below Presets is headed for the presets folder, one below Samples for the samples
// folder. The K9 case has the user's file and the pack's at the same place with different bytes,
// which is a replacement. The new user bank replaces nothing and is refused all the same, as it
// lies in the user's own part. The last argument names each test by its label, so labels must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SoundStore, RefusedPackTests,
    ::testing::Values(
        RefusedEntryCase{"AFileInPlaceOfThePresetsFolder", "Presets/Solvane X3", false, kRefusedReplaces},
        RefusedEntryCase{"TheDatabase", "Presets/db.db3", false, kRefusedDatabase},
        RefusedEntryCase{"TheDatabasesJournal", "Presets/db.db3-journal", false, kRefusedDatabase},
        RefusedEntryCase{"AUserPreset", "Presets/Solvane X3/User/Bank/Mine.preset", false, kRefusedUserPresets},
        RefusedEntryCase{"ANewUserBank", "Presets/Solvane X3/User/Other/New.preset", false, kRefusedUserPresets},
        RefusedEntryCase{"AUserSample", "Samples/User/x", false, kRefusedUserSamples},
        RefusedEntryCase{"AnotherPacksMarker", "Presets/Low End.json", false, kRefusedOtherPack},
        RefusedEntryCase{"AFileOfOtherBytes", "Presets/Solvane X3/Factory/Night Keys/K9.preset", false,
                         kRefusedReplaces, "Solvane X3/Factory/Night Keys/K9.preset"},
        RefusedEntryCase{"ALink", "Presets/Solvane X3/Factory/Night Keys/Out", true, kRefusedLink}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// Installing a pack of many presets reads them once, from their installed
// place, in one commit: the message thread is not held for long.
TEST_F(SoundStorePageTests, InstallingAPackOfManyPresetsCommitsOnce)
{
    Open();
    ClickTile(Latest(), 1);
    std::vector<std::string> names;
    // Two thousand presets, K0 to K1999, make the cost plain: one commit for each preset would
    // exceed the limits below by far.
    for (int i = 0; i < 2000; ++i)
        names.push_back("K" + std::to_string(i));
    WriteDownloadedPack(mStore->GetTemporaryFolder() / "Night Keys", "Night Keys", names);
    Database& db = mStore->GetDatabase();
    uint64_t before = db.GetCommitCount();
    mStore->OnDownloadFinished(11, true);
    EXPECT_LE(db.GetCommitCount() - before, 2u) << "the download's hidden rows in one commit";
    ASSERT_EQ(List().GetRows().size(), names.size());

    // Counted again from here, so the install is measured apart from the download. The limit is a
    // fixed number and must not grow with the pack.
    before = db.GetCommitCount();
    ClickInstall();
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_LE(db.GetCommitCount() - before, 6u) << "a few, whatever the number of presets";
    // Few commits would mean little if rows were lost. This counts the pack's presets the browser
    // may show, and it must find all 2000, so the rows hidden after the download have been
    // released.
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                              "p.name = 'Night Keys' AND pi.hide_in_browser = 0"),
              static_cast<int64_t>(names.size()));
    mPage->removeFromDesktop();
}

// While the chosen pack downloads its button stops the download; the page
// says it was stopped, and the pack can be asked for again.
TEST_F(SoundStorePageTests, TheInformationViewsButtonCancelsARunningDownload)
{
    Open();
    ClickTile(Latest(), 1);
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_EQ(Info().GetButtonText(), "Cancel");
    EXPECT_TRUE(Info().IsButtonEnabled());
    // The same button handler that installs a ready pack asks the host to cancel while the pack is
    // downloading. The host is merely asked; the store's state changes when the end of the
    // download is reported.
    ClickInstall();
    EXPECT_EQ(mHost.mCancels, (std::vector<int32_t>{11}));
    // The service reports the stopped download as it reports any failure.
    mStore->OnDownloadFinished(11, false);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackChecking);
    EXPECT_FALSE(mStore->IsPackDownloading(11));
    EXPECT_TRUE(Info().IsShowingFailure());
    EXPECT_EQ(Info().GetFailureText(), kDownloadCancelledText);
    EXPECT_EQ(Info().GetButtonText(), "Install");
    ClickInstall();
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    // One request came from the tile click and one from the button.
    EXPECT_EQ(mHost.mRequests.size(), 2u) << "asked for again";
    // A failure the user did not ask for says so.
    mStore->OnDownloadFinished(11, false);
    EXPECT_EQ(Info().GetFailureText(), kDownloadFailedText);
    mPage->removeFromDesktop();
}

// Preferences in memory.
struct PreferenceManager : IPresetManager
{
    // Returns false and leaves value untouched when the name was never stored, which lets the page
    // tell a first run from a stored number. Values are kept as floats and cut to a whole number
    // on reading.
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = static_cast<int32_t>(found->second);
        return true;
    }
    void SetPreferenceValue(const std::string& name, bool, float value) override { mValues[name] = value; }
    // Open to the test, which puts a value in before the page is built and reads what the page
    // stored afterwards.
    std::map<std::string, float> mValues;
};

TEST_F(SoundStorePageTests, TheNewPacksMarkShowsPacksNotSeenYetUntilTheStoreOpens)
{
    // One run: the number stored beforehand, or none for a first run, whether the mark then shows,
    // and the number stored once the page is set up.
    struct MarkCase
    {
        std::optional<float> mSeen;
        bool mShown;
        float mSeenAfter;
    };
    // The fixture's store has two packs. With nothing stored the page stores 2 and shows no mark;
    // with 2 stored nothing is new; with 1 stored one pack is new, so the mark shows and the 1
    // stays until the store is opened.
    for (const MarkCase& c : {MarkCase{std::nullopt, false, 2.f}, MarkCase{2.f, false, 2.f}, MarkCase{1.f, true, 1.f}})
    {
        // Declared before the root, so it outlives the page that is given its address.
        PreferenceManager manager;
        if (c.mSeen)
            manager.mValues[kPacksViewedPreference] = *c.mSeen;
        DeclarativeUI::SmartComponent root("Root");
        root.setBounds(0, 0, 800, 600);
        auto* mark = new Button(SoundStorePage::kNewPacksMark, false);
        mark->setBounds(10, 10, 10, 10);
        root.AddRelativeChild(mark);
        // The store serves one page at a time and the fixture's page is connected already, so it
        // is detached before another one can take its place.
        mStore->DetachViews();
        auto* page = new SoundStorePage("Sound Store", mStore.get(), &manager);
        page->setBounds(0, 0, 740, 440);
        root.AddRelativeChild(page);
        // The mark is a sibling of the page and not its child, so the search has to start from the
        // common root.
        page->InitAfterAllGUILoaded(&root);
        EXPECT_EQ(page->GetNewPacksMark(), mark);
        EXPECT_EQ(mark->isVisible(), c.mShown) << (c.mSeen ? *c.mSeen : -1.f);
        EXPECT_EQ(manager.mValues[kPacksViewedPreference], c.mSeenAfter) << "the first time only remembers";
        // Called directly, since this page never goes on the desktop.
        page->OnShowingChanged(true);
        EXPECT_FALSE(mark->isVisible()) << "opening the store shows the new packs";
        page->OnShowingChanged(false);
    }

    // The mark is a button: a component of its name of another kind is not it.
    DeclarativeUI::SmartComponent root("Root");
    auto* other = new DeclarativeUI::SmartComponent(SoundStorePage::kNewPacksMark);
    root.AddRelativeChild(other);
    other->setVisible(false);
    mStore->DetachViews();
    auto* page = new SoundStorePage("Sound Store", mStore.get());
    root.AddRelativeChild(page);
    page->InitAfterAllGUILoaded(&root);
    EXPECT_EQ(page->GetNewPacksMark(), nullptr);
}

// Turns the fixture's usual order round by destroying the store first. The page must learn of it
// and return a null store, and drawing, clicking and hiding must then work without one.
TEST_F(SoundStorePageTests, APageOutlivingItsStoreDrawsAndClicksSafely)
{
    Open();
    mStore.reset();
    EXPECT_EQ(mPage->GetStore(), nullptr);
    EXPECT_TRUE(mPage->createComponentSnapshot(mPage->getLocalBounds()).isValid());
    Latest().ClickAt(20, 20);
    Info().OnActionButtonClicked();
    mPage->setVisible(false);
    mPage->removeFromDesktop();
}

namespace
{
// One arrangement of panels: which of them are visible and whether the chosen pack's page then
// counts as showing.
struct PanelCase
{
    const char* mLabel;
    bool mHome;
    bool mLibrary;
    int mPackPage; // -1 none, 0 hidden, 1 shown
    bool mPackPageShowing;
};

class StorePanelsTests : public ::testing::TestWithParam<PanelCase>
{
};
} // namespace

// After a download the first preset is heard only while the chosen pack's
// page shows.
TEST_P(StorePanelsTests, ThePackPageShowsByThePanelsVisibility)
{
    const PanelCase& c = GetParam();
    ScopedFolder folder("storepanels");
    Loads loads;
    FakeHost host;
    SoundStoreController store(folder.DatabasePath(), &loads, &host, folder.Path() / "tmp");
    SoundStorePage page("Sound Store", &store);
    // The page never goes on a desktop here, so the panels have just their own visible flag for
    // the page to go by.
    const auto add = [&page](const char* name, bool shown) {
        auto* panel = new DeclarativeUI::SmartComponent(name);
        page.AddRelativeChild(panel);
        panel->setVisible(shown);
    };
    add(SoundStorePage::kHomePage, c.mHome);
    add(SoundStorePage::kLibraryPage, c.mLibrary);
    // With -1 the panel is left out entirely, which is a different case from a panel that exists
    // but is hidden.
    if (c.mPackPage >= 0)
        add(SoundStorePage::kPackPage, c.mPackPage == 1);
    page.InitAfterAllGUILoaded(&page);
    // A hidden panel is still found by name, so this holds in every case. The browse panel is
    // never added.
    EXPECT_NE(page.GetPanel(SoundStorePage::kHomePage), nullptr);
    EXPECT_EQ(page.GetPanel(SoundStorePage::kBrowsePage), nullptr);
    EXPECT_EQ(page.IsPackPageShowing(), c.mPackPageShowing);
}

// With a pack panel, its own visibility decides, even beside a visible home panel. Without one,
// the pack's page counts as showing when neither home nor library is visible, as in an interface
// that has no panels for them.
INSTANTIATE_TEST_SUITE_P(
    Panels, StorePanelsTests,
    ::testing::Values(PanelCase{"HomeShown", true, false, -1, false}, PanelCase{"LibraryShown", false, true, -1, false},
                      PanelCase{"NoneShown", false, false, -1, true},
                      PanelCase{"PackPanelBesideHome", true, false, 1, true},
                      PanelCase{"PackPanelHidden", false, false, 0, false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// Escape in the editor asks the builder to close the store: the page tells
// its interface, which hides the window holding it; the page hides nothing.
TEST_F(SoundStorePageTests, EscapeClosesTheStoreThroughItsPage)
{
    DeclarativeUI::SmartComponent root("Root");
    WidgetTests::FakeBuilder builder(&root);
    CloseListener listener(*mPage);
    // Called first while the builder knows no store page, which must do nothing rather than fail.
    builder.CloseSoundStorePanels();
    EXPECT_EQ(listener.mHeard, 0) << "no page in this interface";
    // The builder finds the page by this name and keeps a plain pointer to it; the fixture still
    // owns the page.
    builder.GetShared().namedComponents["Sound Store"] = mPage.get();
    Open();
    builder.CloseSoundStorePanels();
    EXPECT_EQ(listener.mHeard, 1);
    EXPECT_TRUE(mPage->isVisible());
    // Removes the pointer, so the builder ends without a reference to a page it does not own.
    builder.GetShared().namedComponents.clear();
    mPage->removeFromDesktop();
}

// The store's elements are refused, with the text the builder shows, when
// the preset browser is not the store's.
struct FactoryCase
{
    const char* mLabel;
    const char* mXml;
    const char* mError;
};

class StoreFactoryTests : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(StoreFactoryTests, RefusedWithoutTheStoresBrowser)
{
    // The fonts and colours are supplied so that the one thing the elements lack is the store's
    // controller, and the error is about that.
    SShared shared;
    shared.stringConstants["STORE_FONT"] = "Inter-Regular.otf";
    shared.stringConstants["STORE_BOLD_FONT"] = "Inter-Bold.otf";
    shared.colourConstants["STORE_TEXT_COLOR"] = 0xFFA9AFBA;
    shared.colourConstants["STORE_BRIGHT_TEXT_COLOR"] = 0xFFE8ECF4;
    JuceTestSupport::XmlFragment xml(GetParam().mXml);
    const std::string element = xml.Root()->name();
    // Stays as it is when nothing is thrown, so an element that was built by mistake fails the
    // check with a telling message.
    std::string message = "built";
    try
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> widget;
        // The root element's name picks the factory. Any other name falls through to the tiles, so
        // a case for a new element needs a branch of its own here.
        if (element == "soundstore")
            widget.reset(SoundStorePage::Create(xml.Root(), "w", shared));
        else if (element == "pack-info-viewer")
            widget.reset(PackInfoViewer::Create(xml.Root(), "w", shared));
        else
            widget.reset(PurchasablePacksFilter::Create(xml.Root(), "w", shared));
    }
    catch (const Quarvin::CException& e)
    {
        message = e.what();
    }
    // Tests for a prefix: the message must begin with the expected text, and anything after it is
    // accepted.
    EXPECT_EQ(message.rfind(GetParam().mError, 0), 0u) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, StoreFactoryTests,
    ::testing::Values(
        FactoryCase{"Page", "<soundstore title=\"w\"/>",
                    "Can't use the SoundStore if there's no SoundStoreController !"},
        FactoryCase{"InfoViewer", "<pack-info-viewer title=\"w\"/>",
                    "Can't use PackInfoViewer if there's no SoundStoreController !"},
        FactoryCase{"Tiles", "<purchasablepacksfilter title=\"w\" item-h=\"72\"/>",
                    "Can't use PurchasablePacksFilter if there's no SoundStoreController !"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A second page of the same store connects nothing and leaves the first
// one the store's; once the first is gone, a new page connects.
TEST_F(SoundStorePageTests, OnlyTheFirstPageOfAStoreConnects)
{
    // Gives the page a latest section, so a page that does connect has something to find, and an
    // empty result below is due to the page not connecting.
    const auto makePage = [this] {
        auto page = std::make_unique<SoundStorePage>("Sound Store", mStore.get());
        page->setBounds(0, 0, 740, 440);
        auto* section = new PurchasablePacksFilter(SoundStorePage::kLatestList, mStore.get());
        section->setBounds(12, 58, 432, 72);
        page->AddRelativeChild(section);
        page->InitAfterAllGUILoaded(page.get());
        return page;
    };
    {
        auto second = makePage();
        EXPECT_EQ(mStore->GetView(), mPage.get());
        // The second page has the section as a child but has not looked it up, because it was
        // turned away by the store.
        EXPECT_EQ(second->GetSection(1), nullptr);
    }
    EXPECT_EQ(mStore->GetView(), mPage.get()) << "the second page's end leaves the first one connected";
    // The first page's end frees the store, with no call to DetachViews needed.
    mPage.reset();
    EXPECT_FALSE(mStore->AreViewsAttached());
    auto third = makePage();
    EXPECT_EQ(mStore->GetView(), third.get());
    ASSERT_NE(third->GetSection(1), nullptr);
    EXPECT_EQ(third->GetSection(1)->GetList(), &mStore->GetLatestList());
}

TEST_F(SoundStorePageTests, SelectingTheFirstPresetGivesTheListTheKeys)
{
    Open();
    // The row is put in directly, so the test needs no download. Opening the page comes first
    // because a JUCE component takes the keyboard focus only while it is showing.
    mPage->SetPresetRows({StoreResultListRow{"K1", "Night Keys", "Keys", "", "", "/none/K1.json", 1, true}});
    ASSERT_FALSE(List().hasKeyboardFocus(false));
    mPage->SelectFirstPreset();
    // The argument false means that the list itself must have the focus; a focused child would not
    // count.
    EXPECT_TRUE(List().hasKeyboardFocus(false));
    EXPECT_EQ(mPage->GetSelectedRow(), 0);
    mPage->removeFromDesktop();
}
