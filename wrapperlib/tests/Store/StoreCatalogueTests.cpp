/*
 * Checks that catalogue text becomes a list of sound packs, and that the download service can
 * deliver that text. The first two tests hand JSON straight to the parser. The last one lets the
 * service read catalogue.json from a folder and parses what the report callback brings; a mutex
 * and a condition variable carry that report back to the waiting test.
 */
#include "Store/StoreCatalogue.h"
#include "Store/StoreDownloadService.h"

#include "TestZip.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace Quarvin::JuceQuarvinLib;
using namespace StoreTest;

TEST(StoreCatalogueTests, ReadsPacksAndLeavesOutThoseThatCannotBeStored)
{
    // The first two entries are kept and the others each fail for one reason: id 0, an id beyond
    // 32 bits, an id given as text, a name that holds a path, a bare "..", and a string in place
    // of an object. 4294967308 is 2^32 + 12, so cutting it to 32 bits would turn it into a second
    // pack 12.
    const std::string text = R"({"packs": [
        {"product_id": 12, "name": "Rock 'n' Keys", "price": "$19", "base_price": "$29", "is_free": false,
         "is_currently_free": true, "discount": "-35%", "preset_count": 24, "icons_folder": "icons",
         "baseline": "Keys", "offer_label": "Spring", "parents": [{"id": 3, "name": "A"}, {"id": 7, "name": "B"}],
         "sound_designer": "O'Hara", "description": "Long", "preview_names": ["Soft", 5],
         "preset_names": ["Soft", "Hard"]},
        {"product_id": 13, "name": "Free", "is_free": 1},
        {"product_id": 0, "name": "No id"},
        {"product_id": 4294967308, "name": "Too big"},
        {"product_id": "14", "name": "Text id"},
        {"product_id": 15, "name": "../escape"},
        {"product_id": 16, "name": ".."},
        "not a pack"]})";
    std::vector<SoundStoreItem> items;
    std::string error;
    ASSERT_TRUE(ParseStoreCatalogue(text, items, error)) << error;
    ASSERT_EQ(items.size(), 2u);
    const auto& a = items[0];
    EXPECT_EQ(a.product_id, 12);
    EXPECT_EQ(a.name, "Rock 'n' Keys");
    EXPECT_EQ(a.price, "$19");
    EXPECT_EQ(a.base_price, "$29");
    EXPECT_FALSE(a.is_free);
    EXPECT_TRUE(a.is_currently_free);
    EXPECT_EQ(a.discount, "-35%");
    EXPECT_EQ(a.preset_count, 24);
    EXPECT_EQ(a.icons_folder, "icons");
    EXPECT_EQ(a.baseline, "Keys");
    EXPECT_EQ(a.offer_label, "Spring");
    EXPECT_EQ(PackParentsText(a.parents), "3,A;7,B");
    EXPECT_EQ(a.sound_designer, "O'Hara");
    EXPECT_EQ(a.description, "Long");
    // The text lists "Soft" and the number 5: the number is dropped and the pack is still kept.
    EXPECT_EQ(a.preview_names, std::vector<std::string>{"Soft"});
    EXPECT_EQ(a.preset_names, (std::vector<std::string>{"Soft", "Hard"}));
    EXPECT_EQ(items[1].name, "Free");
    // The text gives 1 here instead of true, and that counts as free. The missing preset_count
    // below reads as 0.
    EXPECT_TRUE(items[1].is_free);
    EXPECT_EQ(items[1].preset_count, 0);
}

TEST(StoreCatalogueTests, RefusesWhatIsNoCatalogue)
{
    // In turn: nothing at all, an object cut short, an array at the top, packs that is not a list,
    // and text that is not JSON.
    for (const char* text : {"", "{", "[]", "{\"packs\": 3}", "<html>"})
    {
        std::vector<SoundStoreItem> items;
        std::string error;
        EXPECT_FALSE(ParseStoreCatalogue(text, items, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(StoreCatalogueTests, TheServiceFetchesTheCatalogueFromAFolder)
{
    TempFolder root("cataloguefetch");
    WriteFile(root.mPath / "catalogue.json", R"({"packs": [{"product_id": 3, "name": "Three"}]})");
    StoreDownloadOptions options;
    options.baseUrl = "file://" + root.mPath.generic_string();
    options.maxCatalogueBytes = 1000;
    StoreDownloadService service(options);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<bool, std::string>> reports;
    service.SetCatalogueReport([&](bool success, const std::string& text, const std::string&) {
        std::lock_guard lock(mutex);
        reports.emplace_back(success, text);
        changed.notify_all();
    });
    ASSERT_TRUE(service.RequestCatalogue());
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return reports.size() == 1; }));
    EXPECT_TRUE(reports[0].first);
    std::vector<SoundStoreItem> items;
    std::string error;
    ASSERT_TRUE(ParseStoreCatalogue(reports[0].second, items, error));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Three");

    // Above the size cap the catalogue is refused, not cut.
    WriteFile(root.mPath / "catalogue.json", std::string(2000, ' ') + "{\"packs\": []}");
    // The report callback takes this mutex, so it is not held across the request. It is taken
    // again before reports is looked at.
    lock.unlock();
    ASSERT_TRUE(service.RequestCatalogue());
    lock.lock();
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return reports.size() == 2; }));
    EXPECT_FALSE(reports[1].first);
    EXPECT_TRUE(reports[1].second.empty());
}
