/*
 * Drives the sound store from catalogue to installed pack, using catalogue folders on disk reached
 * through file URIs and databases in scoped folders. The tests share one order: claim the message
 * thread, install the store, make a browser model, clear the factory, cast the model to the store
 * controller, then work it and look at database rows, files and pack states. Results that arrive
 * through the message queue are awaited by pumping it. The factory, the download folder source and
 * the message manager outlive a single test, so they are put back at the end, after the model is
 * gone.
 */
#include "Store/SoundStoreInstall.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserFactory.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Samples/PackSamplesFolder.h"
#include "Store/SoundStoreController.h"
#include "../PresetDB/PresetDbFixture.h"
#include "StoreTestFakes.h"

#include <Poco/URI.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// JUCE defines this function but leaves it out of its public headers, hence the declaration here.
// Passing true makes it return false at once when the queue is empty instead of blocking.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// Reports success for each preset without loading anything. The model is handed its address, so an
// instance has to be declared before the model and outlive it.
struct NoLoads : IPresetLoadTarget
{
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

// Runs the message queue until the condition holds or 20 s have passed.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline, so one that already holds returns without
    // dispatching, and one met by the last message still counts even if time has just run out.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // One message is handled per turn, with the condition checked again in between. The short
        // sleep on an empty queue keeps the loop from spinning while other threads work.
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(SoundStoreInstallTests, TheDemoCatalogueFillsTheStoreItsFreePackInstallsAndTheRefusedOneWritesNothing)
{
    // Has to be read before getInstance(), which creates the manager and would make this false
    // every time.
    const bool ownMessages = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        ScopedFolder folder("install");
        const fs::path presets = folder.Path() / "Presets";
        fs::create_directories(presets);
        Poco::URI base;
        base.setScheme("file");
        // Poco takes the plain path here and escapes it in toString(), so a space in the folder's
        // path becomes %20.
        base.setPath(SOLVANE_TEST_STORE_DIR);
        InstallSoundStore(base.toString());
        NoLoads loads;
        auto model = MakePresetBrowserModel((presets / "db.db3").string(), &loads, nullptr);
        // The model exists by now, so the factory can be cleared; left set, it would also serve
        // browsers made by later tests.
        SetPresetBrowserFactory({});
        auto* store = dynamic_cast<SoundStoreController*>(model.get());
        ASSERT_NE(store, nullptr);
        Database& db = store->GetDatabase();
        // The catalogue is asked for when the store opens, not when the browser is made.
        store->SetView(nullptr);
        store->SetStoreOpen(true);
        ASSERT_TRUE(PumpUntil([&] { return db.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs") == 9; }));
        // A catalogue folder's icons are found where it lies.
        EXPECT_TRUE(fs::exists(db.QueryString("SELECT icons_folder FROM Purchasable_Packs WHERE product_id = 101")
                                   .value_or("") +
                               "101.png"));

        // Selecting the row is what makes the pack current, and InstallCurrentPack() acts on that
        // choice.
        store->GetLibraryList().SelectItems({"Night Keys"});
        store->InstallCurrentPack();
        ASSERT_TRUE(PumpUntil([&] { return store->GetCurrentPackState() == kPackInstalled; }));
        EXPECT_TRUE(fs::exists(presets / "Night Keys.json"));
        EXPECT_TRUE(fs::exists(presets / "Solvane X3" / "Factory" / "Night Keys" / "Midnight EP"));
        // The join counts only this pack's presets, and only those shown in the browser, so files
        // on disk without rows would not pass.
        EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE "
                                  "p.name = 'Night Keys' AND pi.hide_in_browser = 0"),
                  3);

        // Installs by id and name, leaving the selection alone. The wait below ends when the
        // download stops, whatever the outcome, so the checks after it have to tell refusal from
        // success.
        store->InstallPack(109, "Refused Pack");
        ASSERT_TRUE(PumpUntil([&] { return !store->IsPackDownloading(109); }));
        EXPECT_FALSE(fs::exists(presets / "Refused Pack.json"));
        // Searches the whole scoped folder rather than just Presets, to catch a file written
        // beside it as well.
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            EXPECT_NE(entry.path().filename(), "escaped.txt") << entry.path();
        EXPECT_EQ(store->GetPackTileState(109), kTileAvailable);
        // The model goes before the queue is drained, so that messages it left behind are handled
        // while the message manager still exists.
        model.reset();
    }
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    if (ownMessages)
        juce::MessageManager::deleteInstance();
}

// A store of its own over a catalogue folder, the way the plug-in makes one.
class CatalogueStore
{
public:
    CatalogueStore(const fs::path& catalogue, const fs::path& presets)
    {
        Poco::URI base;
        base.setScheme("file");
        base.setPath(catalogue.string());
        InstallSoundStore(base.toString());
        mModel = MakePresetBrowserModel((presets / "db.db3").string(), &mLoads, nullptr);
        SetPresetBrowserFactory({});
        mStore = dynamic_cast<SoundStoreController*>(mModel.get());
    }
    // Resets the model in the body, while mLoads is still alive, and then empties the queue before
    // the caller can delete the message manager.
    ~CatalogueStore()
    {
        mModel.reset();
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }
    SoundStoreController* operator->() const { return mStore; }
    explicit operator bool() const { return mStore != nullptr; }

private:
    NoLoads mLoads;
    std::unique_ptr<PresetBrowserModel> mModel;
    // Points into mModel and owns nothing; null when the model made is not a store controller,
    // which the bool conversion reports.
    SoundStoreController* mStore = nullptr;
};

// A catalogue that lists many preset names is written in one commit, not
// one per name, so that the message thread is not held for long.
TEST(SoundStoreInstallTests, ALargeCatalogueIsStoredInOneCommit)
{
    const bool ownMessages = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        ScopedFolder folder("bigcatalogue");
        const fs::path presets = folder.Path() / "Presets";
        fs::create_directories(presets);
        const fs::path catalogue = folder.Path() / "catalogue";
        fs::create_directories(catalogue);
        constexpr int kNames = 50000;
        std::string names;
        for (int i = 0; i < kNames; ++i)
            names += std::string(i == 0 ? "" : ",") + "\"Preset " + std::to_string(i) + "\"";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the store reads it.
        std::ofstream(catalogue / "catalogue.json")
            << R"({"packs": [{"product_id": 5, "name": "Many", "preset_names": [)" << names
            << R"(]}, {"product_id": 6, "name": "Few", "preset_names": ["One"]}]})";
        CatalogueStore store(catalogue, presets);
        ASSERT_TRUE(store);
        Database& db = store->GetDatabase();
        store->SetView(nullptr);
        // Taken after the model is made, so commits from creating the database are not counted.
        // One commit per name would add over 50000, far above the limit of 3.
        const uint64_t before = db.GetCommitCount();
        store->SetStoreOpen(true);
        ASSERT_TRUE(PumpUntil([&] { return db.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs") == 2; }));
        EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs_Presets"), kNames + 1);
        EXPECT_LE(db.GetCommitCount() - before, 3u) << "the opening's own write, then the catalogue's one";
    }
    if (ownMessages)
        juce::MessageManager::deleteInstance();
}

// A catalogue folder's icons are read from inside it only.
TEST(SoundStoreInstallTests, ACatalogueFoldersIconsStayInsideIt)
{
    const bool ownMessages = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        ScopedFolder folder("catalogueicons");
        const fs::path presets = folder.Path() / "Presets";
        fs::create_directories(presets);
        const fs::path catalogue = folder.Path() / "catalogue";
        fs::create_directories(catalogue);
        // Each pair holds the folder as the catalogue writes it and the value expected in the
        // database. Relative paths are resolved and end in a slash; "icons/../../outside" climbs
        // one level above the catalogue and is stored empty. Absolute paths are stored empty too,
        // even the catalogue's own. None of these folders is created, so the result rests on the
        // path alone.
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"icons/one", (catalogue / "icons" / "one").string() + "/"},
            {"icons/../icons/two/", (catalogue / "icons" / "two").string() + "/"},
            {"../outside", ""},
            {"icons/../../outside", ""},
            {"/etc", ""},
            {catalogue.string(), ""}};
        std::string packs;
        for (size_t i = 0; i < cases.size(); ++i)
            packs += std::string(i == 0 ? "" : ",") + R"({"product_id": )" + std::to_string(i + 1) +
                     R"(, "name": "Pack )" + std::to_string(i + 1) + R"(", "icons_folder": ")" + cases[i].first +
                     R"("})";
        std::ofstream(catalogue / "catalogue.json") << R"({"packs": [)" << packs << "]}";
        CatalogueStore store(catalogue, presets);
        ASSERT_TRUE(store);
        Database& db = store->GetDatabase();
        store->SetView(nullptr);
        store->SetStoreOpen(true);
        // Waits for all six packs: a refused icons folder empties that column but does not drop
        // the pack.
        ASSERT_TRUE(PumpUntil([&] {
            return db.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs") == static_cast<int64_t>(cases.size());
        }));
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(db.QueryString("SELECT icons_folder FROM Purchasable_Packs WHERE product_id = ?",
                                     {static_cast<int32_t>(i + 1)}),
                      cases[i].second)
                << cases[i].first;
    }
    if (ownMessages)
        juce::MessageManager::deleteInstance();
}

// The samples managers ask for the current pack's download folder at each
// lookup: the answer follows the pack chosen in the store.
TEST(SoundStoreInstallTests, TheSamplesFolderOfAPackFollowsTheCurrentPack)
{
    const bool ownMessages = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        ScopedFolder folder("samples-source");
        const fs::path presets = folder.Path() / "Presets";
        fs::create_directories(presets);
        NoLoads loads;
        // A plain browser (no store installed) has no download folder.
        SetPresetBrowserFactory({});
        Quarvin::WrapperLib::SetPackDownloadFolderSource({});
        auto plain = MakePresetBrowserModel((presets / "plain.db3").string(), &loads, nullptr);
        EXPECT_EQ(Quarvin::WrapperLib::GetPackDownloadFolder(plain.get()), "");
        plain.reset();

        // The packs come from the UpdatePurchasablePack() calls below, so this address need not
        // lead to a catalogue.
        InstallSoundStore("file:///nowhere");
        auto model = MakePresetBrowserModel((presets / "db.db3").string(), &loads, nullptr);
        SetPresetBrowserFactory({});
        auto* store = dynamic_cast<SoundStoreController*>(model.get());
        ASSERT_NE(store, nullptr);
        store->Initialize(false);
        store->WaitForSetup();
        store->ProcessDatabaseChanges();
        EXPECT_EQ(Quarvin::WrapperLib::GetPackDownloadFolder(model.get()), "") << "no current pack";
        store->UpdatePurchasablePack(StoreTest::Pack(11, "Alpha"));
        store->UpdatePurchasablePack(StoreTest::Pack(12, "Beta"));
        store->SetView(nullptr);
        store->SetStoreOpen(true);
        store->BuildSearchQuery();
        // The second turn shows that the answer is worked out anew: after "Alpha", selecting
        // "Beta" has to give the temporary folder's "Beta" with the same model.
        for (const char* name : {"Alpha", "Beta"})
        {
            store->GetLibraryList().SelectItems({name});
            EXPECT_EQ(Quarvin::WrapperLib::GetPackDownloadFolder(model.get()),
                      (store->GetTemporaryFolder() / name).string());
        }
        EXPECT_EQ(Quarvin::WrapperLib::GetPackDownloadFolder(nullptr), "");
        Quarvin::WrapperLib::SetPackDownloadFolderSource({});
        model.reset();
    }
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    if (ownMessages)
        juce::MessageManager::deleteInstance();
}
