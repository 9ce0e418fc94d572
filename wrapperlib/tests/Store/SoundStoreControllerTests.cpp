/*
 * Drives a SoundStoreController through fakes of its host, view and preset loader, then checks
 * what it leaves in the database, on disk and in the view. The shared fixture keeps the presets,
 * download and shared folders inside one scoped folder. Packs go in through UpdatePurchasablePack,
 * BuildSearchQuery fills the lists, and a pack is then selected by name. Timers are not waited
 * for: a test calls timerCallback with a timer's id, and mostly reports a download's end itself,
 * after writing the files where the controller looks for them. One test puts the real download
 * service behind the fake host and pumps the message queue instead. Smaller suites check the list
 * statement, pack descriptor, folder copies and row reading without the fixture.
 */
#include "Store/SoundStoreController.h"
#include "../JuceTimerThread.h"

#include "CLog.h"

#include "PresetDB/BrowseTree.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "Store/StoreDownloadService.h"
#include "Store/StoreFiles.h"
#include "Store/StoreReportRelay.h"
#include "../PresetDB/PresetDbFixture.h"
#include "TestZip.h"
#include "StoreTestFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace juce
{
// Declared by hand because JUCE keeps this function out of its public headers, so the signature
// has to go on matching JUCE's own. With true it returns at once when the queue is empty, and its
// result tells whether a message was dispatched, which is what the loops below rely on.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;
using namespace StoreTest;

namespace
{

// Makes the calling thread JUCE's message thread for as long as the object lives. The controller's
// timers and posted calls need a message manager, and a test program has no JUCE application to
// create one.
struct MessageThread
{
    // Has to be worked out before the constructor's body runs, since getInstance there creates the
    // manager. A default member initialiser does run first, so mOwn is true only for the object
    // that found no manager, and only that object deletes it at the end.
    const bool mOwn = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    MessageThread() { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    ~MessageThread()
    {
        // Runs what is still queued before the manager goes, so that a message posted by one test
        // is not left over for the next one.
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        if (mOwn)
            juce::MessageManager::deleteInstance();
    }
};

// Gives each test a set-up controller with the store closed, no purchasable packs and one user
// preset in "Bank B". The order of the members matters: mStore comes last and so is destroyed
// first, while the fakes it points to, its folder and the message thread still exist. mMessages
// comes first and so outlives the rest.
class SoundStoreControllerTests : public ::testing::Test
{
protected:
    // The presets folder sits inside the test's folder, so that the shared
    // folder beside it (and its test pack) is this test's own.
    SoundStoreControllerTests() : mFolder("store")
    {
        // The folder has to exist before the preset is written and before the controller opens its
        // database file in it.
        fs::create_directories(Presets());
        mHost.mTemporaryPreset = mFolder.Path() / "state.tmp";
        mHost.mSamples = mFolder.Path() / "Samples";
        // Written before Initialize, so that the set-up finds it on disk and "Bank B" has its row
        // in Packs, which the test of deleting a store list item counts on.
        mOwnPreset = WritePreset(Presets(), MakeId("Own", "Bank B", false, "Pad", "Wide", "Ada"));
        mStore = std::make_unique<SoundStoreController>((Presets() / "db.db3").string(), &mLoads, &mHost,
                                                        mFolder.Path() / "tmp");
        // These three calls belong together: Initialize starts the set-up, WaitForSetup blocks
        // until it is over, and ProcessDatabaseChanges takes in its result on this thread. Without
        // the wait a test would race with the set-up.
        mStore->Initialize(false);
        mStore->WaitForSetup();
        mStore->ProcessDatabaseChanges();
        // Attached after the set-up, so that nothing the set-up does is recorded in the fake view.
        mStore->SetView(&mView);
    }

    void AddPacks(std::initializer_list<std::pair<int32_t, const char*>> packs)
    {
        for (const auto& [id, name] : packs)
            mStore->UpdatePurchasablePack(Pack(id, name));
    }
    fs::path Presets() const { return mFolder.Path() / "presets"; }
    // A pack's files are expected in a folder with the pack's name inside this controller's own
    // temporary folder. Tests write their downloads here, and the destination of a request is
    // checked against the same path.
    fs::path Download(const std::string& name) { return mStore->GetTemporaryFolder() / name; }
    int64_t Count(const std::string& sql) { return mStore->GetDatabase().QueryInteger(sql); }
    // Rebuilds the lists first, so that packs added since the last query are there to be chosen,
    // and selects in the library list because that one shows packs of every section. While the
    // store is closed the selection is cleared again, so SetStoreOpen(true) has to come first for
    // it to last.
    void Select(const std::string& name)
    {
        mStore->BuildSearchQuery();
        mStore->GetLibraryList().SelectItems({name});
    }

    // A preset played from the store's list.
    void Audition() { ASSERT_EQ(mStore->LoadPresetFromPath(mOwnPreset), PresetLoadResult::kLoaded); }

    MessageThread mMessages;
    ScopedFolder mFolder;
    std::string mOwnPreset;
    Loads mLoads;
    FakeHost mHost;
    FakeView mView;
    std::unique_ptr<SoundStoreController> mStore;
};

} // namespace

// ---------------------------------------------------------------- pack list statements

struct ListQueryCase
{
    // A set of bits. In the cases below 8 gives the newest five, 16 what comes after them, 32 the
    // packs on offer and 64 those without an offer.
    int32_t mFlags;
    std::string mOrder;
    std::string mExpected;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay in the same one
// as ListQueryCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ListQueryCase& c, std::ostream* out)
{
    *out << "flags " << c.mFlags << " order '" << c.mOrder << "'";
}

class PackListQueryTests : public ::testing::TestWithParam<ListQueryCase>
{
};

TEST_P(PackListQueryTests, FlagsGiveTheExactStatement)
{
    PurchasablePacksController list;
    FilterTableInfo info("Purchasable_Packs", "", "Banks", "p");
    // The condition's value is given as text but comes out as a bound integer: the statement holds
    // a question mark and mValues holds the number 6.
    info.mConditionColumn = "instrument_id";
    info.mConditionValue = "6";
    list.Configure(info, nullptr);
    list.SetKindFlags(GetParam().mFlags);
    list.SetOrderText(GetParam().mOrder);
    // The alias passed here is the one that shows up in the statement, although the table info was
    // set up with "p".
    const BoundQuery query = list.BuildQuery({}, "pp", {});
    EXPECT_EQ(query.mText, GetParam().mExpected);
    ASSERT_EQ(query.mValues.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(query.mValues[0]), 6);
}

// Compared character by character, so the doubled spaces here and in the endings below are part of
// the expected text. A change of spacing in the statement builder has to be made here too.
const std::string kHead = "SELECT DISTINCT pp.name  FROM Purchasable_Packs pp WHERE pp.instrument_id = ?";
const std::string kOffer = " AND  (is_currently_free=1 OR NOT discount='' OR price != base_price)";
// Where two opposite bits are set, the lower one wins: 24 is 8 + 16 and gives the newest five, 96
// is 32 + 64 and gives the offers. SQLite accepts OFFSET only after a LIMIT, and LIMIT -1 means no
// bound, so 16 skips five rows and returns the rest. An order text goes in front of product_id,
// which remains to decide between equal rows.
INSTANTIATE_TEST_SUITE_P(
    Flags, PackListQueryTests,
    ::testing::Values(ListQueryCase{0, "", kHead + " ORDER BY pp.product_id DESC"},
                      ListQueryCase{8, "", kHead + " ORDER BY pp.product_id DESC LIMIT 5 "},
                      ListQueryCase{16, "", kHead + " ORDER BY pp.product_id DESC LIMIT -1 OFFSET 5 "},
                      ListQueryCase{24, "", kHead + " ORDER BY pp.product_id DESC LIMIT 5 "},
                      ListQueryCase{32, "", kHead + kOffer + " ORDER BY pp.product_id DESC"},
                      ListQueryCase{96, "", kHead + kOffer + " ORDER BY pp.product_id DESC"},
                      ListQueryCase{64, "",
                                    kHead + " AND  (is_currently_free=0 AND discount='' AND price == base_price)" +
                                        " ORDER BY pp.product_id DESC"},
                      ListQueryCase{0, " search_found ASC", kHead + " ORDER BY  search_found ASC, pp.product_id DESC"}));

// ---------------------------------------------------------------- lists and search

TEST_F(SoundStoreControllerTests, SectionsSplitTheNewestFiveFromTheCollectionAndListOffers)
{
    // Four packs all fit into the newest five, so nothing is left for the collection and its
    // section is hidden. With seven packs further down, two are left over.
    AddPacks({{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}});
    mStore->BuildSearchQuery();
    EXPECT_TRUE(mStore->GetCollectionList().GetItems().empty());
    EXPECT_FALSE(mView.mCollection);
    EXPECT_TRUE(mView.mLatest);
    EXPECT_FALSE(mView.mPromos);
    EXPECT_EQ(mView.mTitle, "COLLECTION");

    SoundStoreItem offer = Pack(5, "Five");
    // The price now differs from the base price, which is one of the three ways to be an offer;
    // pack 6 below uses another, the flag for being free at present.
    offer.price = "$5";
    mStore->UpdatePurchasablePack(offer);
    SoundStoreItem free = Pack(6, "Six");
    free.is_currently_free = true;
    mStore->UpdatePurchasablePack(free);
    AddPacks({{7, "Seven"}});
    mStore->BuildSearchQuery();
    // Newest means the highest product id: of 1 to 7 the latest list takes 7 to 3 and the
    // collection gets 2 and 1. Being on offer takes no pack out of these two, so "Six" and "Five"
    // appear both here and among the promotions.
    EXPECT_EQ(mStore->GetLatestList().GetItems(), (std::vector<std::string>{"Seven", "Six", "Five", "Four", "Three"}));
    EXPECT_EQ(mStore->GetCollectionList().GetItems(), (std::vector<std::string>{"Two", "One"}));
    EXPECT_EQ(mStore->GetPromotionsList().GetItems(), (std::vector<std::string>{"Six", "Five"}));
    EXPECT_EQ(mStore->GetLibraryList().GetItems().size(), 7u);
    EXPECT_TRUE(mView.mPromos);
    EXPECT_TRUE(mView.mCollection);
    // Every pack's id is known to each list, whatever the list shows.
    EXPECT_EQ(mStore->GetPromotionsList().GetProductIds().size(), 7u);
    EXPECT_EQ(mStore->GetProductId("Six"), 6);
    // An unknown name gives 0 and not an error, so 0 cannot serve as a real product id.
    EXPECT_EQ(mStore->GetProductId("None"), 0);
}

TEST_F(SoundStoreControllerTests, SearchRanksNamesFirstIgnoresBlanksAndCaseAndKeepsApostrophes)
{
    // Has the highest id of the five packs, so by id alone it would come first. It matches only by
    // its baseline and description, and so it has to end up behind both packs that match by name.
    SoundStoreItem byBaseline = Pack(9, "Other");
    byBaseline.baseline = "warm rock keys";
    byBaseline.description = "rock keys too";
    mStore->UpdatePurchasablePack(byBaseline);
    AddPacks({{2, "RockKeys Deluxe"}, {3, "Rock 'n' Roll"}, {4, "Pads"}});
    SoundStoreItem offer = Pack(5, "Rock Keys On Offer");
    offer.is_currently_free = true;
    mStore->UpdatePurchasablePack(offer);

    mStore->SetSearchText("rock keys");
    mStore->BuildSearchQuery();
    EXPECT_EQ(mStore->GetCollectionList().GetItems(),
              (std::vector<std::string>{"Rock Keys On Offer", "RockKeys Deluxe", "Other"}));
    // A search gathers its hits in the collection's section alone. The pack on offer is listed
    // there too, and the promotions and latest sections are hidden for the time.
    EXPECT_FALSE(mView.mPromos);
    EXPECT_FALSE(mView.mLatest);
    EXPECT_TRUE(mView.mCollection);
    EXPECT_EQ(mView.mTitle, "SEARCH RESULTS");

    // The quotes are part of the search text. Put into an SQL literal as they are, they would end
    // it early.
    mStore->SetSearchText("'n'");
    mStore->BuildSearchQuery();
    EXPECT_EQ(mStore->GetCollectionList().GetItems(), (std::vector<std::string>{"Rock 'n' Roll"}));

    mStore->SetSearchText("nothing like it");
    mStore->BuildSearchQuery();
    EXPECT_TRUE(mStore->GetCollectionList().GetItems().empty());
    // A search without a hit still shows the collection's section, now empty, whereas outside a
    // search an empty collection is hidden.
    EXPECT_TRUE(mView.mCollection);

    mStore->SetSearchText("");
    mStore->BuildSearchQuery();
    // Clearing the text also has to bring back the collection's kind. The search had to lift it:
    // with five packs all of them are among the newest five, and yet the hits were shown in the
    // collection.
    EXPECT_EQ(mView.mTitle, "COLLECTION");
    EXPECT_EQ(mStore->GetCollectionList().GetKindFlags(), kPackListAllButLatest);
}

TEST_F(SoundStoreControllerTests, DeletePacksNotInKeepsTheListedAndWritesTheTestPackBack)
{
    AddPacks({{3, "Three"}, {9, "Nine"}, {4, "Four"}});
    // The shared folder holds no test pack yet, so the two listed packs are all that remains.
    mStore->DeletePacksNotIn({3, 9});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Purchasable_Packs"), 2);

    // The test pack is looked for in "Shared" beside the presets folder, not inside it.
    const fs::path shared = mFolder.Path() / "Shared" / kTestPackName;
    fs::create_directories(shared);
    std::ofstream(shared / "properties.json")
        << R"({"baseline": "It's new", "preset_count": "12", "is_free": true, "parents": [{"id": 3, "name": "A"}, {"id": 7, "name": "B"}]})";
    WritePreset(shared / "Presets", MakeId("Test One", kTestPackName, true, "Bass", "Sub", "Ada"));
    // Pack 9 goes because it is not listed. The test pack is not listed either, yet it has a row
    // afterwards, under the id 100000, because its descriptor is read again after the deletion.
    mStore->DeletePacksNotIn({3});
    // Pack 3 shows the values of a plain row: empty texts and zeros. In the test pack's row the
    // count given as text has become 12, true has become 1, and the array of parents is joined as
    // "id,name" parts with semicolons between them.
    EXPECT_EQ(mStore->GetDatabase().QueryStringList(
                  "SELECT product_id || '|' || baseline || '|' || preset_count || '|' || is_free || '|' || parents "
                  "FROM Purchasable_Packs ORDER BY product_id"),
              (std::vector<std::string>{"3||0|0|", "100000|It's new|12|1|3,A;7,B"}));
    // The test pack's presets are read into the database as well, but marked as hidden, so they
    // stay out of the normal browser.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Test One' AND hide_in_browser = 1"), 1);
    // A search by a parent's name finds the test pack.
    mStore->SetSearchText("b");
    mStore->BuildSearchQuery();
    EXPECT_EQ(mStore->GetCollectionList().GetItems(), (std::vector<std::string>{kTestPackName}));

    // A broken parents entry leaves the row as it was.
    std::ofstream(shared / "properties.json") << R"({"baseline": "changed", "parents": [{"id": 3}]})";
    // The entry has an id but no name. The new baseline would be valid by itself, so finding the
    // old one shows that the descriptor is taken as a whole or not at all.
    mStore->ReadPackDescriptor();
    EXPECT_EQ(mStore->GetDatabase().QueryString("SELECT baseline FROM Purchasable_Packs WHERE product_id = 100000"),
              "It's new");
}

class TestPackNameTests : public SoundStoreControllerTests, public ::testing::WithParamInterface<bool>
{
};

// Only the shared folder's test pack counts as installed by its name.
TEST_P(TestPackNameTests, OnlyTheSharedTestPackIsInstalledByItsName)
{
    const bool shared = GetParam();
    if (shared)
    {
        fs::create_directories(mFolder.Path() / "Shared" / kTestPackName);
        std::ofstream(mFolder.Path() / "Shared" / kTestPackName / "properties.json") << "{}";
        mStore->ReadPackDescriptor();
    }
    else
        AddPacks({{31, kTestPackName}});
    // Both cases select the same name, so what differs comes from the origin of the row. The pack
    // with a descriptor in the shared folder needs no download, while a catalogue row that merely
    // has this name is requested from the host like any other pack.
    mStore->SetStoreOpen(true);
    Select(kTestPackName);
    EXPECT_EQ(mStore->GetCurrentPackState(), shared ? kPackInstalled : kPackDownloading);
    EXPECT_EQ(mHost.mRequests.size(), shared ? 0u : 1u);
    EXPECT_EQ(mView.mActions[kTestPackName], shared ? kTileInstalled : kTileAvailable);
}

INSTANTIATE_TEST_SUITE_P(SoundStore, TestPackNameTests, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SharedTestPack" : "CataloguePack"; });

struct DescriptorCase
{
    std::string mJson;
    std::string mExpected; // preset_count|is_free|is_currently_free|price|name
};

void PrintTo(const DescriptorCase& c, std::ostream* out)
{
    *out << c.mJson;
}

class PackDescriptorTests : public ::testing::TestWithParam<DescriptorCase>
{
};

// Needs neither Initialize nor a host, view or load target: ReadPackDescriptor alone creates the
// row that is read back here.
TEST_P(PackDescriptorTests, ScalarsAreReadAsTheirText)
{
    MessageThread messages;
    ScopedFolder folder("descriptor");
    const fs::path presets = folder.Path() / "presets";
    fs::create_directories(presets);
    fs::create_directories(folder.Path() / "Shared" / kTestPackName);
    std::ofstream(folder.Path() / "Shared" / kTestPackName / "properties.json") << GetParam().mJson;
    SoundStoreController store((presets / "db.db3").string(), nullptr, nullptr, folder.Path() / "tmp");
    store.ReadPackDescriptor();
    EXPECT_EQ(store.GetDatabase().QueryString("SELECT preset_count || '|' || is_free || '|' || is_currently_free || "
                                              "'|' || price || '|' || name FROM Purchasable_Packs"),
              GetParam().mExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PackDescriptorTests,
    ::testing::Values(DescriptorCase{"{}", "0|0|0||Test Pack"},
                      DescriptorCase{R"({"preset_count": 12, "is_free": "1", "price": 9.5})", "12|1|0|9.5|Test Pack"},
                      DescriptorCase{R"({"preset_count": "12x", "is_free": "yes", "is_currently_free": true})",
                                     "0|0|1||Test Pack"},
                      DescriptorCase{R"({"price": {"a": 1}})", "0|0|0||Test Pack"}));

// ---------------------------------------------------------------- the current pack

TEST_F(SoundStoreControllerTests, SelectingAPackDownloadsAuditionsHiddenAndInstallsIntoThePresetsFolder)
{
    AddPacks({{11, "Alpha"}});
    // Opened before the selection, since a selection made while the store is closed does not last.
    // From here the pack goes from downloading to ready to install and then to installed.
    mStore->SetStoreOpen(true);
    Select("Alpha");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    ASSERT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_EQ(mHost.mRequests[0].second, Download("Alpha"));
    EXPECT_TRUE(mStore->IsPackDownloading(11));
    // The fake view keeps each download signal in order, so this list shows a single start here
    // and a single end after OnDownloadFinished.
    EXPECT_EQ(mView.mDownloading, (std::vector<bool>{true}));

    // The files have to be in place before the download is reported as finished, because that call
    // reads the presets from this folder to list them.
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackReadyToInstall);
    EXPECT_FALSE(mStore->IsPackDownloading(11));
    EXPECT_EQ(mView.mDownloading, (std::vector<bool>{true, false}));
    EXPECT_EQ(mView.mRows, (std::vector<std::string>{"A1", "A2"}));
    // The downloaded presets can be tried out before they are installed. Until then their rows are
    // hidden from the browser, and the tile still offers the pack.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 1"), 2);
    EXPECT_EQ(mStore->GetPackTileState(11), kTileAvailable);

    mStore->InstallCurrentPack();
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    // The descriptor in the presets folder is what marks a pack as installed; another test makes a
    // pack count as installed by writing just this file.
    EXPECT_TRUE(fs::exists(Presets() / "Alpha.json"));
    EXPECT_TRUE(fs::exists(Presets() / "Solvane X3" / "Factory" / "Alpha" / "A1.preset"));
    // Installing leaves no second copy of the presets in the download folder.
    EXPECT_FALSE(fs::exists(Download("Alpha") / "Presets"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Alpha'"),
              2);
    EXPECT_EQ(mStore->GetPackTileState(11), kTileInstalled);
    EXPECT_EQ(mView.mActions["Alpha"], kTileInstalled);
    EXPECT_TRUE(mStore->IsPackInstalled(11));
    // The browser's own rows are read anew here, to show that the presets which were hidden a
    // moment ago are now listed outside the store as well.
    mStore->RefreshView(true, false);
    size_t visible = 0;
    for (const auto& row : mStore->GetRows())
        visible += row.mId.mPackName == "Alpha";
    EXPECT_EQ(visible, 2u);
}

TEST_F(SoundStoreControllerTests, AnInstallAskedForDuringTheDownloadFollowsIt)
{
    AddPacks({{11, "Alpha"}});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    // While the download runs this only notes the wish. OnDownloadFinished carries it out and
    // clears it, so the pack goes straight to installed.
    mStore->InstallCurrentPack();
    EXPECT_TRUE(mStore->IsInstallRequested());
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_FALSE(mStore->IsInstallRequested());
    EXPECT_TRUE(fs::exists(Presets() / "Alpha.json"));
}

TEST_F(SoundStoreControllerTests, AFailedDownloadGoesBackToCheckingAndDropsTheInstallRequest)
{
    AddPacks({{11, "Alpha"}});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    mStore->InstallCurrentPack();
    // A failure has to drop the noted wish too. If it stayed, a later download of the same pack
    // would install itself without having been asked to.
    mStore->OnDownloadFinished(11, false);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackChecking);
    EXPECT_FALSE(mStore->IsInstallRequested());
    EXPECT_FALSE(mStore->IsPackDownloading(11));
    EXPECT_FALSE(fs::exists(Presets() / "Alpha.json"));
    EXPECT_EQ(mView.mDownloading.back(), false);
}

// A download's retry goes on without an editor: on the message thread's own
// timer, since JUCE's timer thread, once started, wakes ten times a second
// for good.
TEST_F(SoundStoreControllerTests, ARetryStartsNoJuceTimerThread)
{
    // The thread belongs to the whole process and does not stop again, so once it runs this test
    // cannot tell who started it. It can only judge when no earlier test has.
    if (JuceTimerThreadRuns())
        GTEST_SKIP() << "an earlier test in this process started it";
    AddPacks({{11, "Alpha"}});
    mHost.mAccept = false;
    mStore->SetStoreOpen(true);
    Select("Alpha");
    ASSERT_TRUE(mStore->isTimerRunning(kDownloadRetryTimer));
    // Closing does not take effect at once but starts a timer of its own, which must not need
    // JUCE's timer thread either.
    mStore->SetStoreOpen(false);
    EXPECT_TRUE(mStore->isTimerRunning(kStoreCloseTimer));
    EXPECT_FALSE(JuceTimerThreadRuns());
    mStore->stopTimer(kDownloadRetryTimer);
    EXPECT_FALSE(mStore->isTimerRunning(kDownloadRetryTimer));
}

TEST_F(SoundStoreControllerTests, ARefusedRequestIsRetriedOnceThenReleased)
{
    AddPacks({{11, "Alpha"}});
    mHost.mAccept = false;
    mStore->SetStoreOpen(true);
    Select("Alpha");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackChecking);
    EXPECT_TRUE(mStore->isTimerRunning(kDownloadRetryTimer));
    // While it waits for the retry the pack keeps its download mark, although its state is back to
    // checking. The mark has to go if the retry fails as well, or the pack would count as
    // downloading with no job behind it.
    EXPECT_TRUE(mStore->IsPackDownloading(11));
    // Stands for the timer's tick. With the first request this makes two, and the second refusal
    // ends it: no timer is started again and the mark is gone.
    mStore->timerCallback(kDownloadRetryTimer);
    EXPECT_EQ(mHost.mRequests.size(), 2u);
    EXPECT_FALSE(mStore->isTimerRunning(kDownloadRetryTimer));
    EXPECT_FALSE(mStore->IsPackDownloading(11));
    EXPECT_EQ(mStore->GetPackTileState(11), kTileAvailable);

    // Another pack refused in the background is released at once.
    AddPacks({{12, "Beta"}});
    mStore->InstallPack(12, "Beta");
    EXPECT_FALSE(mStore->IsPackDownloading(12));
    EXPECT_EQ(mStore->GetPackTileState(12), kTileAvailable);
}

// A pack refused while being checked waits for one retry; when the retry no
// longer applies at the tick, the pack loses its download mark.
struct RetryWaitCase
{
    const char* mLabel;
    // True leaves the pack by closing the store, false by selecting another pack.
    bool mClose;
};

class RefusedRetryWaitTests : public SoundStoreControllerTests, public ::testing::WithParamInterface<RetryWaitCase>
{
};

TEST_P(RefusedRetryWaitTests, APackLeftDuringTheRetryWaitIsReleased)
{
    AddPacks({{11, "Alpha"}, {12, "Beta"}});
    mHost.mAccept = false;
    mStore->SetStoreOpen(true);
    Select("Alpha");
    ASSERT_TRUE(mStore->isTimerRunning(kDownloadRetryTimer));
    if (GetParam().mClose)
    {
        mStore->SetStoreOpen(false);
        // SetStoreOpen(false) only starts the closing timer; the current pack is given up at this
        // tick.
        mStore->timerCallback(kStoreCloseTimer);
    }
    else
    {
        // Requests are accepted from here on, so that Beta really becomes the pack being
        // downloaded and the tick below finds a current pack other than Alpha.
        mHost.mAccept = true;
        mStore->GetLibraryList().SelectItems({"Beta"});
        ASSERT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    }
    // The tick finds that Alpha is no longer the pack being checked, so it sends no second request
    // and only takes the mark away.
    mStore->timerCallback(kDownloadRetryTimer);
    EXPECT_FALSE(mStore->IsPackDownloading(11));
    EXPECT_EQ(mStore->GetPackTileState(11), kTileAvailable);
    EXPECT_EQ(mView.mActions["Alpha"], kTileAvailable);
    // Only the first request was made for it; Beta was asked for once.
    size_t alpha = 0, beta = 0;
    // Whatever is not pack 11 is counted as Beta, which holds because only these two packs exist.
    for (const auto& request : mHost.mRequests)
        (request.first == 11 ? alpha : beta) += 1;
    EXPECT_EQ(alpha, 1u);
    EXPECT_EQ(beta, GetParam().mClose ? 0u : 1u);
    // Installing it later asks for it again instead of refusing.
    mStore->InstallPack(11, "Alpha");
    // The two counts were taken before the last install, so one more request is expected: 1 + 0 +
    // 1 = 2 with the store closed, 1 + 1 + 1 = 3 with the other pack selected.
    EXPECT_EQ(alpha + beta + 1, mHost.mRequests.size());
}

INSTANTIATE_TEST_SUITE_P(SoundStore, RefusedRetryWaitTests,
                         ::testing::Values(RetryWaitCase{"StoreClosed", true}, RetryWaitCase{"OtherPackSelected", false}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(SoundStoreControllerTests, ReselectingAPackWhoseDownloadRunsFollowsItWithoutASecondRequest)
{
    AddPacks({{11, "Alpha"}, {12, "Beta"}});
    // The service refuses a second job for a pack whose download runs.
    mHost.mForward = [this](int32_t id, const fs::path&) {
        // The fake host has noted the request by the time it asks this function, so a count of one
        // means the first job for the pack, and a second request for the same pack is refused.
        return std::count_if(mHost.mRequests.begin(), mHost.mRequests.end(),
                             [id](const auto& r) { return r.first == id; }) == 1;
    };
    // Starts the download in the background while the store is still closed. Selecting the pack
    // afterwards has to take over this running job together with its wish to be installed; a
    // second request would be refused by the function above and start the retry timer.
    mStore->InstallPack(11, "Alpha");
    ASSERT_TRUE(mStore->IsPackDownloading(11));
    mStore->SetStoreOpen(true);
    Select("Alpha");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_TRUE(mStore->IsPackDownloading(11));
    EXPECT_TRUE(mStore->IsInstallRequested());
    EXPECT_FALSE(mStore->isTimerRunning(kDownloadRetryTimer));

    // Away and back while it still runs: still no second request.
    mStore->GetLibraryList().SelectItems({"Beta"});
    mStore->GetLibraryList().SelectItems({"Alpha"});
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_EQ(std::count_if(mHost.mRequests.begin(), mHost.mRequests.end(), [](const auto& r) { return r.first == 11; }),
              1);

    // The install asked for from its tile follows the download.
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_TRUE(fs::exists(Presets() / "Alpha.json"));
}

TEST_F(SoundStoreControllerTests, AnInstallThatFailsResetsTheTileAndShowsTheFailure)
{
    AddPacks({{11, "Alpha"}});
    // The descriptor is found, but the installer never follows a link.
    WriteDownloadedPack(mFolder.Path() / "elsewhere", "Alpha", {"A1"});
    fs::create_directories(Download("Alpha"));
    // Through the link Alpha.json can be found, so the pack looks downloaded and no request is
    // made. The installer then refuses the link, which gives a failure after the install has
    // begun.
    fs::create_directory_symlink(mFolder.Path() / "elsewhere" / "Presets", Download("Alpha") / "Presets");
    mStore->InstallPack(11, "Alpha");
    EXPECT_EQ(mStore->GetPackTileState(11), kTileAvailable);
    EXPECT_EQ(mView.mActions["Alpha"], kTileAvailable);
    EXPECT_EQ(mView.mFailed, (std::vector<std::string>{"Alpha"}));
    EXPECT_FALSE(fs::exists(Presets() / "Alpha.json"));
}

// A background install is refused whole like the current pack's; a file
// already there byte for byte is no replacement.
TEST_F(SoundStoreControllerTests, ABackgroundInstallThatWouldReplaceTheDatabaseIsRefusedWhole)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2"});
    // Has the name of the live database in the presets folder, so copying the pack as it is would
    // overwrite the file the controller has open.
    std::ofstream(Download("Alpha") / "Presets" / "db.db3") << "from the pack";
    // The user already holds one of the pack's files as the pack has it.
    const fs::path same = fs::path("Solvane X3") / "Factory" / "Alpha" / "A1.preset";
    fs::create_directories((Presets() / same).parent_path());
    fs::copy_file(Download("Alpha") / "Presets" / same, Presets() / same);
    mStore->InstallPack(11, "Alpha");
    EXPECT_EQ(mView.mFailedMessages, (std::vector<std::string>{kRefusedDatabase}));
    EXPECT_EQ(FileBytes(Presets() / "db.db3").find("from the pack"), std::string::npos);
    EXPECT_FALSE(fs::exists(Presets() / "Alpha.json"));
    // A2 is harmless by itself. That it is missing shows that the pack is checked as a whole
    // before its files are copied, so a refusal leaves no half-installed pack behind.
    EXPECT_FALSE(fs::exists(Presets() / "Solvane X3" / "Factory" / "Alpha" / "A2.preset"));
    EXPECT_EQ(mStore->GetPackTileState(11), kTileAvailable);

    fs::remove(Download("Alpha") / "Presets" / "db.db3");
    mStore->InstallPack(11, "Alpha");
    EXPECT_TRUE(mStore->IsPackInstalled(11));
    EXPECT_TRUE(fs::exists(Presets() / "Solvane X3" / "Factory" / "Alpha" / "A2.preset"));
    // Still the one message from the first try: A1, already there with the same bytes, does not
    // count as a file being replaced.
    EXPECT_EQ(mView.mFailedMessages.size(), 1u);
}

TEST_F(SoundStoreControllerTests, AFaultWhileListingTheCurrentPacksPresetsStaysInside)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackReadyToInstall);
    ASSERT_TRUE(mStore->GetStorePresetRows().empty());
    // An empty pack leaves no rows to show, and from here the fake view throws when it is called.
    // The fault must not leave InstallCurrentPack; it is reported to the host as an event instead.
    // Throwing is switched off again before the fixture is taken down.
    mView.mThrow = true;
    EXPECT_NO_THROW(mStore->InstallCurrentPack());
    mView.mThrow = false;
    EXPECT_EQ(mHost.mEvents.back(), "Error when installing current pack:Alpha");
}

TEST_F(SoundStoreControllerTests, APackBothDownloadedAndInstalledEndsInstalledAndLosesItsTemporaryCopy)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    // An empty descriptor is enough to count as installed. Together with the download written
    // above, both signs are present when the pack is checked, and being installed wins.
    std::ofstream(Presets() / "Alpha.json") << "{}";
    mStore->SetStoreOpen(true);
    Select("Alpha");
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_TRUE(mHost.mRequests.empty());
    EXPECT_FALSE(fs::exists(Download("Alpha") / "Presets"));
    EXPECT_EQ(mStore->GetPackTileState(11), kTileInstalled);

    // Selecting it again only refreshes its list.
    const size_t infoUpdates = mView.mInfoStates.size();
    mStore->GetLibraryList().SelectItems({"Alpha"});
    // The state was already installed, so selecting the pack again sends the view no new info
    // state.
    EXPECT_EQ(mView.mInfoStates.size(), infoUpdates);
}

TEST_F(SoundStoreControllerTests, InstallingAPackWhoseFilesVanishedAsksForItAgainInsteadOfLooping)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    ASSERT_EQ(mStore->GetCurrentPackState(), kPackReadyToInstall);
    // The controller still holds the state ready to install when the files go. The install
    // therefore finds nothing, goes back to asking the host once, and keeps the wish so that the
    // new download is installed when it arrives.
    fs::remove_all(Download("Alpha"));
    mStore->InstallCurrentPack();
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackDownloading);
    EXPECT_EQ(mHost.mRequests.size(), 1u);
    EXPECT_TRUE(mStore->IsInstallRequested());
}

TEST_F(SoundStoreControllerTests, SelectionWhileClosedIsClearedAndPackNamesThatAreNoFolderAreRefused)
{
    // As a folder name ".." would lead out of the temporary folder, so such a pack is neither
    // requested nor installed and gets no download mark.
    AddPacks({{11, "Alpha"}, {12, ".."}});
    Select("Alpha");
    EXPECT_FALSE(mStore->GetLibraryList().HasSelection());
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackNone);

    mStore->SetStoreOpen(true);
    Select("..");
    EXPECT_TRUE(mHost.mRequests.empty());
    EXPECT_FALSE(mStore->IsPackDownloading(12));
    EXPECT_FALSE(mStore->InstallDownloadedPack(".."));
}

TEST_F(SoundStoreControllerTests, BackgroundDownloadsInstallOnePerTickInTheOrderTheyFinished)
{
    AddPacks({{11, "Alpha"}, {12, "Beta"}});
    // Beta is asked for and finishes first, although Alpha has the lower id and comes first by
    // name. The order of the queue can therefore only come from the order of finishing.
    mStore->InstallPack(12, "Beta");
    mStore->InstallPack(11, "Alpha");
    WriteDownloadedPack(Download("Beta"), "Beta", {"B1"});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    mStore->OnDownloadFinished(12, true);
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(mStore->GetInstallQueue(), (std::deque<int32_t>{12, 11}));
    EXPECT_TRUE(mStore->isTimerRunning(kInstallQueueTimer));
    // One tick takes one pack from the front of the queue. After the first, Beta is installed and
    // Alpha still waits; after the second the queue is empty and the timer stops.
    mStore->timerCallback(kInstallQueueTimer);
    EXPECT_TRUE(fs::exists(Presets() / "Beta.json"));
    EXPECT_FALSE(fs::exists(Presets() / "Alpha.json"));
    mStore->timerCallback(kInstallQueueTimer);
    EXPECT_TRUE(fs::exists(Presets() / "Alpha.json"));
    EXPECT_FALSE(mStore->isTimerRunning(kInstallQueueTimer));
    EXPECT_EQ(mStore->GetPackTileState(11), kTileInstalled);
}

// A pack that is not the one shown is not auditioned: its presets are read
// once, from their installed place, and the install commits once whatever
// their number. No row is left pointing into the download.
TEST_F(SoundStoreControllerTests, ABackgroundInstallReadsThePacksPresetsOnceInOneCommit)
{
    AddPacks({{11, "Alpha"}});
    mStore->InstallPack(11, "Alpha");
    ASSERT_TRUE(mStore->IsPackDownloading(11));
    std::vector<std::string> names;
    // A large number on purpose: a commit for each preset would go far beyond the limit of two
    // checked below.
    for (int i = 0; i < 2000; ++i)
        names.push_back("A" + std::to_string(i));
    WriteDownloadedPack(Download("Alpha"), "Alpha", names);
    Database& db = mStore->GetDatabase();
    // Taken before the download is reported, so the difference covers both the end of the download
    // and the install at the timer's tick.
    const uint64_t before = db.GetCommitCount();
    // Counts rows whose path begins with the temporary folder. Such a row would point at a file
    // that is gone after the install.
    const std::string inDownload = "SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '" +
                                   mStore->GetTemporaryFolder().string() + "%'";
    mStore->OnDownloadFinished(11, true);
    EXPECT_EQ(Count(inDownload), 0) << "read from the download before its install";
    mStore->timerCallback(kInstallQueueTimer);
    ASSERT_TRUE(mStore->IsPackInstalled(11));
    EXPECT_LE(db.GetCommitCount() - before, 2u);
    EXPECT_EQ(Count(inDownload), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                    "p.name = 'Alpha' AND pi.hide_in_browser = 0"),
              static_cast<int64_t>(names.size()));
}

TEST_F(SoundStoreControllerTests, StateChangesSignalOnlyWhenTheStateChanges)
{
    AddPacks({{11, "Alpha"}});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    const auto signals = mView.mDownloading;
    const auto infos = mView.mInfoStates;
    // Sets the state the pack already has. The two copies taken above have to match the view's
    // records afterwards, which shows that nothing was sent.
    mStore->SetCurrentPackState(kPackDownloading);
    EXPECT_EQ(mView.mDownloading, signals);
    EXPECT_EQ(mView.mInfoStates, infos);
    // Leaving the downloading state sends the view its end signal, even though no download was
    // reported as finished.
    mStore->SetCurrentPackState(kPackChecking);
    EXPECT_EQ(mView.mDownloading.back(), false);
}

// ---------------------------------------------------------------- opening and closing

TEST_F(SoundStoreControllerTests, ThePackCountSeenIsStoredOnlyOnceABrowserPanelIsAttached)
{
    AddPacks({{11, "Alpha"}, {12, "Beta"}});
    mStore->SetStoreOpen(true);
    EXPECT_EQ(mHost.mPreferences.count(kPacksViewedPreference), 0u);
    mStore->SetStoreOpen(false);
    // The store has to be really closed before it is opened again. Reopening before this tick
    // would only cancel the closing, and the count is taken when the store opens.
    mStore->timerCallback(kStoreCloseTimer);
    IBrowserPanel panel;
    mStore->SetBrowserPanel(&panel);
    mStore->SetStoreOpen(true);
    EXPECT_EQ(mHost.mPreferences[kPacksViewedPreference], 2.0f);
    // The panel is a local object and is destroyed before the fixture's controller, which would
    // otherwise keep a pointer to it.
    mStore->SetBrowserPanel(nullptr);
}

TEST_F(SoundStoreControllerTests, OpeningRemembersThePresetAndClosingRestoresItOnce)
{
    mStore->SetStoreOpen(true);
    EXPECT_TRUE(mView.mInitializing);
    EXPECT_EQ(mHost.mPreferences[kPacksViewedPreference], 0.0f);
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    Select("Alpha");
    // While a pack is shown, its hidden presets have to be visible to the store's list, so the
    // condition is wider than the plain one. After closing, it has to be exactly the plain one
    // again.
    EXPECT_NE(mStore->GetVisibilityCondition(false).mText, "(pi.hide_in_browser = 0)");

    // Closing and reopening at once keeps everything.
    mStore->SetStoreOpen(false);
    // Comes before the closing timer's tick, so the closing is called off and the chosen pack
    // stays.
    mStore->SetStoreOpen(true);
    EXPECT_FALSE(mStore->isTimerRunning(kStoreCloseTimer));
    EXPECT_EQ(mStore->GetCurrentPackName(), "Alpha");

    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    EXPECT_FALSE(mStore->IsStoreOpen());
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackNone);
    EXPECT_EQ(mStore->GetVisibilityCondition(false).mText, "(pi.hide_in_browser = 0)");
    EXPECT_FALSE(mStore->GetLibraryList().HasSelection());

    // A modified preset goes to a temporary file that is reloaded after an
    // audition and removed.
    mHost.mModified = true;
    mStore->SetStoreOpen(true);
    EXPECT_TRUE(fs::exists(mHost.mTemporaryPreset));
    Audition();
    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    ASSERT_EQ(mHost.mLoadedFiles.size(), 1u);
    EXPECT_EQ(mHost.mLoadedFiles[0], std::make_pair(mHost.mTemporaryPreset.string(), true));
    EXPECT_FALSE(fs::exists(mHost.mTemporaryPreset));
}

TEST_F(SoundStoreControllerTests, ClosingGoesBackToThePlaylistPresetAfterReloadingItsFile)
{
    mHost.mModified = true;
    mHost.mPlaylistPreset = "Song Lead";
    mStore->SetStoreOpen(true);
    EXPECT_EQ(mStore->GetPlaylistPresetBeforeStore(), "Song Lead");
    EXPECT_EQ(mStore->GetPresetBeforeStore(), mHost.mTemporaryPreset.string());
    // Changed while the store is open, so that the test can tell the entry remembered at opening
    // from the one in place at closing. The remembered one has to win.
    mHost.mPlaylistPreset = "Other";
    Audition();
    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    EXPECT_EQ(mHost.mLoadedFiles.size(), 1u);
    EXPECT_EQ(mHost.mPlaylistSelections, (std::vector<std::string>{"Song Lead"}));
    EXPECT_TRUE(mStore->GetPlaylistPresetBeforeStore().empty());

    // Without a playlist preset the playlist is left alone.
    mHost.mPlaylistPreset.clear();
    mStore->SetStoreOpen(true);
    Audition();
    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    // Still the single selection from the first round, since nothing was remembered at the second
    // opening.
    EXPECT_EQ(mHost.mPlaylistSelections.size(), 1u);
}

// Opened and closed without an audition, the store puts nothing back: the
// sound, edited or not, and the playlist's entry are still the ones before it.
TEST_F(SoundStoreControllerTests, ClosingWithoutAnAuditionLoadsNothing)
{
    for (const bool modified : {false, true})
    {
        mHost.mModified = modified;
        mHost.mPlaylistPreset = "Song Lead";
        // Gives the controller a preset to remember when the store opens. The loads are cleared
        // right after it, so any name found later comes from the closing.
        ASSERT_EQ(mStore->LoadPresetFromPath(mOwnPreset), PresetLoadResult::kLoaded);
        mLoads.mNames.clear();
        mStore->SetStoreOpen(true);
        EXPECT_FALSE(mStore->GetPresetBeforeStore().empty()) << modified;
        mStore->SetStoreOpen(false);
        mStore->timerCallback(kStoreCloseTimer);
        EXPECT_TRUE(mLoads.mNames.empty()) << modified;
        EXPECT_TRUE(mHost.mLoadedFiles.empty()) << modified;
        EXPECT_TRUE(mHost.mPlaylistSelections.empty()) << modified;
        // A modified sound is still written to the temporary file at opening, because nobody knows
        // yet whether an audition will follow. The file has to go at closing even if it was not
        // needed.
        EXPECT_FALSE(fs::exists(mHost.mTemporaryPreset)) << modified;
        EXPECT_TRUE(mStore->GetPresetBeforeStore().empty()) << modified;
    }
}

// One combination of the bank the host holds and the bank chosen in the packs filter, where an
// empty text means none, with the result expected at closing.
struct HeldBankCase
{
    const char* mHeldBank;
    const char* mFilterChoice;
    bool mReloaded;
};

void PrintTo(const HeldBankCase& c, std::ostream* out)
{
    *out << "held '" << c.mHeldBank << "' chosen '" << c.mFilterChoice << "'";
}

class HeldBankRestoreTests : public SoundStoreControllerTests, public ::testing::WithParamInterface<HeldBankCase>
{
};

TEST_P(HeldBankRestoreTests, AGoneBankChosenInTheFilterSkipsOnlyTheReload)
{
    const HeldBankCase& c = GetParam();
    mHost.mModified = true;
    mHost.mHeldBank = c.mHeldBank;
    mHost.mPlaylistPreset = "Song Lead";
    mStore->SetStoreOpen(true);
    if (*c.mFilterChoice != 0)
        mStore->GetPacksFilter().SetSelectedItems({c.mFilterChoice}, false);
    Audition();
    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    EXPECT_EQ(mHost.mLoadedFiles.size(), c.mReloaded ? 1u : 0u);
    // The playlist entry goes with the reload: either both are put back or neither is.
    EXPECT_EQ(mHost.mPlaylistSelections.size(), c.mReloaded ? 1u : 0u);
    EXPECT_FALSE(fs::exists(mHost.mTemporaryPreset)) << "the temporary file goes in every case";
    EXPECT_TRUE(mStore->GetPresetBeforeStore().empty());
}

// The reload is left out only when the held bank no longer exists and is also the one chosen in
// the filter. "Bank B" is chosen too but exists through the fixture's preset, so it is reloaded,
// and so is a gone bank that is not chosen.
INSTANTIATE_TEST_SUITE_P(SoundStore, HeldBankRestoreTests,
                         ::testing::Values(HeldBankCase{"Gone Bank", "Gone Bank", false},
                                           HeldBankCase{"Gone Bank", "", true},
                                           HeldBankCase{"Bank B", "Bank B", true},
                                           HeldBankCase{"", "", true}));

TEST_F(SoundStoreControllerTests, ToolbarStepsWalkTheStoreListOnlyWhileItIsOpen)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2"});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    // Cleared so that only loads caused by the steps are found below.
    mLoads.mNames.clear();
    // With -1 no row is highlighted, so the first step lands on row 0 and the second on row 1. The
    // steps themselves return -1 while the store's list takes them.
    mView.mHighlighted = -1;
    EXPECT_EQ(mStore->SelectNextPreset(), -1);
    EXPECT_EQ(mStore->SelectNextPreset(), -1);
    EXPECT_EQ(mView.mHighlighted, 1);
    EXPECT_EQ(mStore->SelectPreviousPreset(), -1);
    EXPECT_EQ(mView.mHighlighted, 0);
    // The toolbar reaches the steps through the stepper interface.
    IPresetListStepper& stepper = *mStore;
    EXPECT_TRUE(stepper.StepOwnPresetList(1));
    EXPECT_EQ(mView.mHighlighted, 1);
    EXPECT_TRUE(stepper.StepOwnPresetList(-1));
    EXPECT_EQ(mView.mHighlighted, 0);
    // So does the host's hardware step.
    {
        // A browse tree built on the controller passes its steps on to the store's list as well,
        // so this way moves the same highlight.
        BrowseTree hardware(*mStore, {});
        EXPECT_TRUE(hardware.SelectNextPreset(false));
        EXPECT_EQ(mView.mHighlighted, 1);
        EXPECT_TRUE(hardware.SelectPreviousPreset(true));
        EXPECT_EQ(mView.mHighlighted, 0);
    }
    // Stepping only moves the highlight; the preset is loaded at this tick. After all the steps
    // the highlight rests on row 0, so only A1 is loaded.
    mStore->timerCallback(kStepPresetTimer);
    EXPECT_EQ(mLoads.mNames, (std::vector<std::string>{"A1"}));

    mStore->SetStoreOpen(false);
    mStore->timerCallback(kStoreCloseTimer);
    mView.mHighlighted = -1;
    mStore->SelectNextPreset();
    EXPECT_FALSE(stepper.StepOwnPresetList(1)) << "closed: the toolbar steps the browser's rows";
    EXPECT_EQ(mView.mHighlighted, -1) << "closed: the browser's own list steps";
    EXPECT_FALSE(mStore->isTimerRunning(kStepPresetTimer));
}

TEST_F(SoundStoreControllerTests, SteppingWalksTheStoreListAndLoadsOnlyWhereItStops)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2", "A3"});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    mLoads.mNames.clear();
    mView.mHighlighted = -1;
    EXPECT_EQ(mStore->LoadNextPreset(), -1);
    EXPECT_EQ(mStore->LoadNextPreset(), -1);
    EXPECT_EQ(mView.mHighlighted, 1);
    EXPECT_TRUE(mLoads.mNames.empty());
    // Two steps ended on row 1, so the tick loads A2. A1 was passed on the way and is not loaded,
    // which spares the sound engine a load for each quick step.
    mStore->timerCallback(kStepPresetTimer);
    EXPECT_EQ(mLoads.mNames, (std::vector<std::string>{"A2"}));
    EXPECT_EQ(mView.mSelected, 1);
    mStore->LoadNextPreset();
    mStore->LoadNextPreset();
    EXPECT_EQ(mView.mHighlighted, 2) << "no step past the last row";
    // Set by hand to the first row, to check the other end of the list: a step back stays at 0 and
    // does not fall to -1.
    mView.mHighlighted = 0;
    mStore->LoadPreviousPreset();
    EXPECT_EQ(mView.mHighlighted, 0);
}

// ---------------------------------------------------------------- folders and copies

TEST(SoundStoreFolders, EachControllerHasItsOwnTemporaryFolderRemovedWithIt)
{
    MessageThread messages;
    ScopedFolder folder("tmpfolders");
    fs::path first, second;
    {
        SoundStoreController a(folder.DatabasePath(), nullptr, nullptr, folder.Path() / "tmp");
        // Shares the database path and the parent folder with the first controller, so only a
        // folder of its own keeps the downloads of the two apart.
        SoundStoreController b(folder.DatabasePath(), nullptr, nullptr, folder.Path() / "tmp");
        first = a.GetTemporaryFolder();
        second = b.GetTemporaryFolder();
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(first));
        // Leaves a file in the first folder, so its removal has to cope with content, while the
        // second is removed beforehand, so its controller has to cope with a folder that is
        // already gone.
        std::ofstream(first / "file") << "x";
        fs::remove_all(second);
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

namespace
{
// Collects the log's lines in memory for as long as it lives. It writes a small configuration,
// loads it and then sets itself as the output of the log's single instance.
class StoreLogCapture : public CLog::Output
{
public:
    explicit StoreLogCapture(const fs::path& folder)
    {
        const fs::path conf = folder / "log.conf";
        std::ofstream(conf) << "OutputFile " << (folder / "log.txt").string()
                            << "\nExtendedFilename 0\nexit debug\ninit debug\n";
        CLog::LoadConf(conf.string(), false, false);
        CLog::GetInstance()->mOutput = this;
    }
    ~StoreLogCapture() override
    {
        // The pointer is taken back before the instance is destroyed, so that nothing logged while
        // it goes is sent to this half-destroyed object.
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }
    void Print(const std::string& line) override { mText += line; }
    std::string mText;
};
} // namespace

TEST(SoundStoreFolders, AFolderAlreadyGoneIsRemovedWithoutAMessage)
{
    ScopedFolder folder("tmpgone");
    // Declared after the folder and so destroyed before it, which closes the log while the folder
    // with its configuration and log file still exists.
    StoreLogCapture log(folder.Path());
    RemoveTemporaryFolder(folder.Path() / "gone");
    EXPECT_EQ(log.mText.find("failed to delete"), std::string::npos) << log.mText;
    // A real failure still speaks: a name no folder can have.
    RemoveTemporaryFolder(folder.Path() / std::string(300, 'x'));
    // A name of 300 characters is over the usual limit of 255, so the system answers with an error
    // other than "not found". Only that second answer may be passed over in silence.
    EXPECT_NE(log.mText.find("failed to delete"), std::string::npos);
}

TEST(SoundStoreFolders, CopiesMergeFoldersReplaceFilesAndNeverFollowLinks)
{
    ScopedFolder folder("copies");
    const fs::path source = folder.Path() / "src" / "Pack";
    const fs::path destination = folder.Path() / "dst";
    const fs::path outside = folder.Path() / "outside";
    fs::create_directories(source / "Sub");
    fs::create_directories(destination / "Pack" / "Sub");
    fs::create_directories(outside);
    std::ofstream(source / "Sub" / "a.txt") << "new";
    std::ofstream(destination / "Pack" / "Sub" / "a.txt") << "old";
    std::ofstream(destination / "Pack" / "Sub" / "keep.txt") << "keep";
    // A file where the target has a folder replaces it.
    std::ofstream(source / "Thing") << "file";
    fs::create_directories(destination / "Pack" / "Thing");
    // A link at the target is replaced, not written through.
    fs::create_directories(source / "Linked");
    std::ofstream(source / "Linked" / "b.txt") << "b";
    fs::create_directory_symlink(outside, destination / "Pack" / "Linked");
    // The source folder itself is placed into the destination under its own name, so src/Pack is
    // merged with dst/Pack and not spread over dst.
    EXPECT_TRUE(CopyIntoFolder(source, destination));
    EXPECT_EQ(FileBytes(destination / "Pack" / "Sub" / "a.txt"), "new");
    EXPECT_EQ(FileBytes(destination / "Pack" / "Sub" / "keep.txt"), "keep");
    EXPECT_EQ(FileBytes(destination / "Pack" / "Thing"), "file");
    // Had the link been followed, the file would have landed in the outside folder. The link gives
    // way to a real folder, which holds b.txt.
    EXPECT_FALSE(fs::exists(outside / "b.txt"));
    EXPECT_EQ(FileBytes(destination / "Pack" / "Linked" / "b.txt"), "b");

    // A link in the source is not copied.
    fs::create_symlink(outside, source / "Escape");
    // Leaving out a link makes the whole copy report failure, so a caller can tell that the target
    // is not complete.
    EXPECT_FALSE(CopyIntoFolder(source, destination));
    // Asks for the status of the entry itself and not of what it points to, so that a copied link
    // would be noticed whatever its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "Pack" / "Escape")));
    EXPECT_FALSE(CopyFolderContents(folder.Path() / "missing", destination));
}

// ---------------------------------------------------------------- through the download service

TEST_F(SoundStoreControllerTests, APackFromAFileCatalogueIsDownloadedAndInstalled)
{
    using namespace StoreTest;
    // The service reads this folder through a file address and expects a pack's archive at packs/
    // with its product id as the name.
    const fs::path catalogue = mFolder.Path() / "catalogue";
    fs::create_directories(catalogue / "packs");
    const fs::path staging = mFolder.Path() / "staging";
    // Written to a separate folder only to get the bytes of a valid preset for the archive. The
    // staging folder is no part of the catalogue.
    const std::string preset = WritePreset(staging, MakeId("Zip One", "Zipped", true, "Bass", "Sub", "Ada"));
    std::ofstream(catalogue / "packs" / "21.zip", std::ios::binary)
        << MakeZip({{"Presets/Zipped.json", "{}"},
                    {"Presets/Solvane X3/Factory/Zipped/Zip One.preset", FileBytes(preset)}});
    // The second entry leads out of the folder it is unpacked in, and this has to fail the whole
    // pack, including its harmless descriptor.
    std::ofstream(catalogue / "packs" / "22.zip", std::ios::binary)
        << MakeZip({{"Presets/Bad.json", "{}"}, {"../escape.txt", "x"}});

    StoreDownloadService service({"file://" + catalogue.string()});
    StoreReportRelay relay;
    std::map<int32_t, bool> finished;
    relay.Attach(
        service, [&](int32_t id, float fraction) { mStore->OnDownloadProgress(id, fraction); },
        [&](int32_t id, bool success, const std::string&) {
            finished[id] = success;
            mStore->OnDownloadFinished(id, success);
        });
    // The fake host now hands each request to the real service, whose reports come back through
    // the relay to the controller.
    mHost.mForward = [&](int32_t id, const fs::path& destination) { return service.RequestDownload(id, destination); };
    AddPacks({{21, "Zipped"}, {22, "Bad"}});
    mStore->SetStoreOpen(true);
    // The bad pack runs in the background and the good one as the current pack, so the failure of
    // one is shown not to disturb the install of the other.
    mStore->InstallPack(22, "Bad");
    Select("Zipped");
    mStore->InstallCurrentPack();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The reports arrive through the message queue, so this thread has to keep dispatching, as
    // simply waiting would block them. The deadline ends the loop after 20 seconds if a report is
    // missing, and the size check below then fails the test.
    while (finished.size() < 2 && std::chrono::steady_clock::now() < deadline)
    {
        // Returns at once when nothing is queued, and the short sleep keeps the loop from using a
        // whole core meanwhile.
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_TRUE(finished[21]);
    EXPECT_FALSE(finished[22]);
    EXPECT_EQ(mStore->GetCurrentPackState(), kPackInstalled);
    EXPECT_TRUE(fs::exists(Presets() / "Solvane X3" / "Factory" / "Zipped" / "Zip One.preset"));
    // From the pack's own folder, one step up is the controller's temporary folder. The next line
    // looks one level higher still.
    EXPECT_FALSE(fs::exists(mStore->GetTemporaryFolder() / "escape.txt"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "tmp" / "escape.txt"));
    EXPECT_FALSE(fs::exists(Presets() / "Bad.json"));
    EXPECT_EQ(mStore->GetPackTileState(22), kTileAvailable);
}

TEST_F(SoundStoreControllerTests, InstallingMergesHostNamedFoldersIntoTheFirstInstrumentsFolder)
{
    const std::string first = GetInstrumentInfo(1).mName;
    const std::string sixtieth = GetInstrumentInfo(60).mName;
    ASSERT_FALSE(first.empty());
    AddPacks({{11, "Alpha"}});
    const fs::path presets = Download("Alpha") / "Presets";
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1"});
    // This folder's content has to move under the first instrument's name, keeping the path below
    // it. A folder named after another instrument, like the sixtieth further down, stays as it is.
    fs::create_directories(presets / "Tonehall Extras" / "Factory" / "Alpha");
    std::ofstream(presets / "Tonehall Extras" / "Factory" / "Alpha" / "Merged") << "x";
    // The table may have no name for this id. An empty name would make the path point at the
    // presets folder itself, so that part is then left out.
    if (!sixtieth.empty())
    {
        fs::create_directories(presets / sixtieth / "Factory");
        std::ofstream(presets / sixtieth / "Factory" / "Kept") << "x";
    }
    ASSERT_TRUE(mStore->InstallDownloadedPack("Alpha"));
    EXPECT_TRUE(fs::exists(Presets() / first / "Factory" / "Alpha" / "Merged"));
    EXPECT_FALSE(fs::exists(Presets() / "Tonehall Extras"));
    if (!sixtieth.empty())
    {
        EXPECT_TRUE(fs::exists(Presets() / sixtieth / "Factory" / "Kept"));
    }
    // Existing banks stay; the shared and samples parts are optional.
    EXPECT_TRUE(fs::exists(Presets() / "Solvane X3" / "User" / "Bank B" / "Own.preset"));
    EXPECT_TRUE(fs::exists(Presets() / "Alpha.json"));
}

TEST(SoundStoreDescriptor, ParentsGivenAsAnObjectKeepTheirFileOrder)
{
    MessageThread messages;
    ScopedFolder folder("descriptor-order");
    const fs::path presets = folder.Path() / "presets";
    fs::create_directories(presets);
    fs::create_directories(folder.Path() / "Shared" / kTestPackName);
    std::ofstream(folder.Path() / "Shared" / kTestPackName / "properties.json")
        << R"({"parents": {"z": {"id": 7, "name": "B"}, "a": {"id": 3, "name": "A"}}})";
    SoundStoreController store((presets / "db.db3").string(), nullptr, nullptr, folder.Path() / "tmp");
    store.ReadPackDescriptor();
    // Neither the keys nor the ids are sorted: "z" with id 7 stands first in the file and so comes
    // first, although "a" and 3 would both sort before it.
    EXPECT_EQ(store.GetDatabase().QueryString("SELECT parents FROM Purchasable_Packs"), "7,B;3,A");
}

TEST(SoundStoreDescriptor, WithoutADownloadFolderNothingIsCopiedIntoTheCurrentFolder)
{
    MessageThread messages;
    ScopedFolder folder("descriptor-nofolder");
    const fs::path presets = folder.Path() / "presets";
    fs::create_directories(presets / "work");
    fs::create_directories(folder.Path() / "Shared" / kTestPackName / "Presets" / "Ada");
    std::ofstream(folder.Path() / "Shared" / kTestPackName / "properties.json") << "{}";
    // A name too long for a folder leaves the controller without its download folder.
    SoundStoreController store((presets / "db.db3").string(), nullptr, nullptr,
                               folder.Path() / std::string(300, 'x'));
    // Makes sure the long name really prevented the folder. Otherwise the rest would pass without
    // testing anything.
    ASSERT_TRUE(store.GetTemporaryFolder().empty());
    const fs::path before = fs::current_path();
    // With an empty folder path a relative target would be resolved against the current folder.
    // Moving into an empty one makes any such copy show up there. The old folder is restored
    // before the checks, since the current folder belongs to the whole process and later tests use
    // it too.
    fs::current_path(presets / "work");
    store.ReadPackDescriptor();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(presets / "work"));
    // Only the copying is left out; the test pack's row is still written.
    EXPECT_EQ(store.GetDatabase().QueryString("SELECT name FROM Purchasable_Packs"), kTestPackName);
}

// ---------------------------------------------------------------- store preset rows

struct StoreRowCase
{
    const char* mLabel;
    std::string mSelect; // the columns after SELECT
    size_t mRows;
    std::string mInstrument;
    bool mAllowed;
    int32_t mKey;
};

class StoreRowReaderTests : public ::testing::TestWithParam<StoreRowCase>
{
};

TEST_P(StoreRowReaderTests, ColumnsBecomeTheRowsFields)
{
    ScopedFolder folder("storerows");
    Database db(folder.DatabasePath());
    std::vector<StoreResultListRow> rows;
    // Selects literals without a table, so each case controls the type and number of the columns
    // directly.
    db.Execute("SELECT " + GetParam().mSelect, {}, [&](const SqlRow& row) { ReadStorePresetRow(row, rows); });
    ASSERT_EQ(rows.size(), GetParam().mRows);
    if (rows.empty())
        return;
    EXPECT_EQ(rows[0].name, "N");
    EXPECT_EQ(rows[0].type, "T");
    EXPECT_EQ(rows[0].pack, "P");
    EXPECT_EQ(rows[0].path, "/p");
    EXPECT_EQ(rows[0].designer, "D");
    EXPECT_EQ(rows[0].instrument, GetParam().mInstrument);
    EXPECT_EQ(rows[0].allowed, GetParam().mAllowed);
    EXPECT_EQ(rows[0].key_id, GetParam().mKey);
}

// The allowed flag is true for NULL or the exact text "1", so "01" is not allowed. The key is read
// from the leading number, so " 7x" gives 7 and NULL gives 0. A missing instrument counts as
// instrument 0, while 77 and -3 lie outside the table and give an empty name. With seven columns
// instead of eight no row is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRowReaderTests,
    ::testing::Values(
        StoreRowCase{"AllowedNull", "5, 'N', 'T', 'P', '/p', 'D', 1, NULL", 1, GetInstrumentInfo(1).mName, true, 5},
        StoreRowCase{"AllowedOne", "' 7x', 'N', 'T', 'P', '/p', 'D', '1', '1'", 1, GetInstrumentInfo(1).mName, true, 7},
        StoreRowCase{"AllowedZero", "5, 'N', 'T', 'P', '/p', 'D', 1, '0'", 1, GetInstrumentInfo(1).mName, false, 5},
        StoreRowCase{"AllowedOther", "5, 'N', 'T', 'P', '/p', 'D', 1, '01'", 1, GetInstrumentInfo(1).mName, false, 5},
        StoreRowCase{"InstrumentNull", "NULL, 'N', 'T', 'P', '/p', 'D', NULL, NULL", 1, GetInstrumentInfo(0).mName,
                     true, 0},
        StoreRowCase{"InstrumentTooHigh", "5, 'N', 'T', 'P', '/p', 'D', 77, NULL", 1, "", true, 5},
        StoreRowCase{"InstrumentNegative", "5, 'N', 'T', 'P', '/p', 'D', -3, NULL", 1, "", true, 5},
        StoreRowCase{"TooFewColumns", "5, 'N', 'T', 'P', '/p', 'D', 1", 0, "", true, 0}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// The list query brings each preset's comment along; a query without it,
// or a preset without one, gives an empty comment.
TEST(StoreRowCommentTests, TheColumnAfterTheAllowedFlagIsTheComment)
{
    ScopedFolder folder("storerowcomments");
    Database db(folder.DatabasePath());
    std::vector<StoreResultListRow> rows;
    // The first two have nine columns, with and without a comment, and the third stops after the
    // allowed flag. All three have to give a row.
    for (const char* select : {"5, 'N', 'T', 'P', '/p', 'D', 1, NULL, 'Felt hammers.'",
                               "5, 'N', 'T', 'P', '/p', 'D', 1, NULL, NULL", "5, 'N', 'T', 'P', '/p', 'D', 1, NULL"})
        db.Execute(std::string("SELECT ") + select, {}, [&](const SqlRow& row) { ReadStorePresetRow(row, rows); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].comment, "Felt hammers.");
    EXPECT_EQ(rows[1].comment, "");
    EXPECT_EQ(rows[2].comment, "");
}

TEST_F(SoundStoreControllerTests, APresetOfAnUnknownInstrumentIsListedWithEveryColumnInItsPlace)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2"});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    // No instrument has this key. The list is filled again afterwards, because the rows shown were
    // read before the change. The preset must not drop out of the list for want of a matching
    // instrument; only its instrument text stays empty.
    mStore->GetDatabase().Execute("UPDATE Preset_Id SET instrument_key = 900 WHERE name = 'A2'");
    mStore->FillPackPresetList();
    ASSERT_EQ(mView.mFullRows.size(), 2u);
    const StoreResultListRow& a1 = mView.mFullRows[0];
    EXPECT_EQ(a1.name, "A1");
    EXPECT_EQ(a1.pack, "Alpha");
    EXPECT_EQ(a1.type, "Bass");
    EXPECT_EQ(a1.designer, "Ada");
    EXPECT_FALSE(a1.instrument.empty());
    EXPECT_EQ(fs::path(a1.path).filename(), "A1.preset");
    EXPECT_NE(a1.key_id, 0);
    EXPECT_EQ(mView.mFullRows[1].name, "A2");
    EXPECT_EQ(mView.mFullRows[1].instrument, "");
}

// Every column of the store's preset header sorts the chosen pack's presets,
// both ways; the instrument's sorts by the instruments' names.
class StorePresetSortTests : public SoundStoreControllerTests, public ::testing::WithParamInterface<int>
{
};

TEST_P(StorePresetSortTests, EachColumnSortsTheChosenPacksPresetsBothWays)
{
    AddPacks({{11, "Alpha"}});
    WriteDownloadedPack(Download("Alpha"), "Alpha", {"A1", "A2", "A3"});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    // Sorting by instrument goes by name, so the names have to be in the table. Rows that are
    // already there are left as they are.
    for (const int32_t id : {1, 6})
        mStore->GetDatabase().Execute(
            "INSERT OR IGNORE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, '1', 0)",
            {id, GetInstrumentInfo(id).mName});
    // Puts one preset on instrument 1, so that the instrument column can have something to sort.
    mStore->GetDatabase().Execute("UPDATE Preset_Id SET instrument_key = 1 WHERE name = 'A2'");
    const int column = GetParam();
    // Picks the field that belongs to the header's column number; 0, the name, is the default.
    const auto key = [column](const StoreResultListRow& row) {
        switch (column)
        {
        case 1: return row.designer;
        case 2: return row.instrument;
        case 3: return row.type;
        default: return row.name;
        }
    };
    for (const bool ascending : {true, false})
    {
        mStore->SetPresetSort(column, ascending);
        mStore->FillPackPresetList();
        ASSERT_EQ(mView.mFullRows.size(), 3u) << "column " << column;
        std::vector<std::string> keys;
        for (const auto& row : mView.mFullRows)
            keys.push_back(key(row));
        // The descending order is checked by running over the keys backwards. Equal keys pass in
        // both directions, so the test asks for no fixed order among them.
        if (ascending)
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << column;
        else
            EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, StorePresetSortTests, ::testing::Values(0, 1, 2, 3));

// ---------------------------------------------------------------- the current pack's parents

struct ParentsCase
{
    const char* mLabel;
    const char* mText;
    std::vector<std::pair<int32_t, std::string>> mExpected;
};

class PackParentsTests : public SoundStoreControllerTests, public ::testing::WithParamInterface<ParentsCase>
{
};

// The catalogue's "id,name;id,name": empty parts dropped, a bare id has no
// name, parts after the name are ignored; sorted by name.
TEST_P(PackParentsTests, TheParentsTextIsSplitAndSortedByName)
{
    const ParentsCase& c = GetParam();
    AddPacks({{11, "Alpha"}});
    // Puts the raw text straight into the row, before the pack is selected and its info is read,
    // so the splitting is tested on exactly this text.
    mStore->GetDatabase().Execute("UPDATE `Purchasable_Packs` SET parents = ? WHERE product_id = 11",
                                  {std::string(c.mText)});
    mStore->SetStoreOpen(true);
    Select("Alpha");
    ASSERT_EQ(mStore->GetSelectedPacksController(), &mStore->GetLibraryList());
    mStore->InitCurrentPresetPackInfo();
    std::vector<std::pair<int32_t, std::string>> parents;
    for (const PackParent& parent : mStore->GetCurrentPack().parents)
        parents.emplace_back(parent.id, parent.name);
    EXPECT_EQ(parents, c.mExpected);
}

// "12,Strings;7" gives 7 first, because its empty name sorts before "Strings". In the second text
// the part ",," has no content and is dropped like the empty ones, and "extra" is ignored. An id
// that is no number becomes 0 but keeps its name.
INSTANTIATE_TEST_SUITE_P(
    Texts, PackParentsTests,
    ::testing::Values(ParentsCase{"NamedThenBare", "12,Strings;7", {{7, ""}, {12, "Strings"}}},
                      ParentsCase{"EmptyPartsAndExtraFields", ";;5,Keys,extra;;,,;3,Bass", {{3, "Bass"}, {5, "Keys"}}},
                      ParentsCase{"NoNumber", "x,Strings", {{0, "Strings"}}},
                      ParentsCase{"Nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---------------------------------------------------------------- the selected packs' preset condition

TEST_F(SoundStoreControllerTests, TheSelectedPacksGiveOneTermEachAndNoneGiveNothingOnlyWhileClosed)
{
    AddPacks({{5, "Rock 'n' Air"}, {6, "Night Keys"}, {7, "Other"}});
    mStore->BuildSearchQuery();
    PurchasablePacksController& list = mStore->GetLibraryList();
    // Starts from a query that already has a text and one value. The builder has to replace both
    // and leave the joins alone, so two selected packs give two values and not three.
    const auto condition = [&list](const std::vector<std::string>& names) {
        list.SetSelectedItems(names, false);
        BoundQuery query{"kept", {int64_t{1}}};
        std::string joins = " kept";
        list.BuildFilterCondition(" OR ", query, joins);
        EXPECT_EQ(joins, " kept");
        return query;
    };
    const std::string term = "p.name IN (SELECT sp.name FROM Purchasable_Packs sp WHERE sp.product_id = ?)";
    const BoundQuery two = condition({"Rock 'n' Air", "Night Keys"});
    EXPECT_EQ(two.mText, "(" + term + " OR " + term + ")");
    ASSERT_EQ(two.mValues.size(), 2u);
    // The sum 5 + 6 is checked because the order of the two values is not fixed here.
    EXPECT_EQ(std::get<int64_t>(two.mValues[0]) + std::get<int64_t>(two.mValues[1]), 11) << "both packs' ids";
    EXPECT_EQ(condition({"Not a pack"}).mText, "") << "emptied, nothing found to add";
    EXPECT_EQ(condition({}).mText, "") << "closed: no condition";
    mStore->SetStoreOpen(true);
    // A condition that is true for no row. An empty text would mean no restriction and would list
    // the presets of the whole database on the open store page. Without a view there is no such
    // page, so the text is empty again.
    EXPECT_EQ(condition({}).mText, "1=0") << "open with its page: the list stays empty";
    mStore->SetView(nullptr);
    EXPECT_EQ(condition({}).mText, "");
}

// Store packs are not banks: deleting one from a store list leaves its
// presets, files and rows alone.
TEST_F(SoundStoreControllerTests, DeletingAStoreListItemTouchesNothing)
{
    // The store pack has the same name as the user's own bank, so a deletion that went by the name
    // would hit the bank.
    AddPacks({{3, "Bank B"}});
    mStore->BuildSearchQuery();
    const int64_t presets = Count("SELECT COUNT(*) FROM Preset_Id");
    ASSERT_GT(Count("SELECT COUNT(*) FROM Packs WHERE name = 'Bank B'"), 0);
    // Called through the base type, as code that knows only bank lists would do it. The refusal
    // has to hold on this way too.
    PacksController& asBanks = mStore->GetLibraryList();
    EXPECT_EQ(asBanks.DeleteBank("Bank B"), BankResult::kRefused);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), presets);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Packs WHERE name = 'Bank B'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Purchasable_Packs WHERE name = 'Bank B'"), 1);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mFolder.Path()))
        files += entry.path().extension() == ".preset" ? 1 : 0;
    // The single preset file is the fixture's own, still in its place.
    EXPECT_EQ(files, 1u);
}

// The lists' views draw pack icons from the base's pack ids and icons folder.
TEST_F(SoundStoreControllerTests, EachListKnowsEveryPacksIdAndTheIconsFolder)
{
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{1, "One"}, {2, "Two"}, {3, "Three"}})
    {
        SoundStoreItem pack = Pack(id, name);
        pack.icons_folder = "/store/icons/";
        mStore->UpdatePurchasablePack(pack);
    }
    mStore->BuildSearchQuery();
    const PacksController& latest = mStore->GetLatestList();
    // The map is ordered by name, which is why "Three" stands before "Two".
    EXPECT_EQ(latest.GetProductIds(), (std::map<std::string, int64_t>{{"One", 1}, {"Three", 3}, {"Two", 2}}));
    EXPECT_EQ(latest.GetIconsFolder(), "/store/icons/");
    EXPECT_EQ(mStore->GetPromotionsList().GetProductIds().size(), 3u) << "also a list that shows none of them";
}
