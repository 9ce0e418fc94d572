/*
 * Writes store packs into a fresh SQLite file and checks what the table code leaves there, partly
 * with plain SQL and partly through the matching read functions. The StoreTablesTests fixture
 * opens a database in its own temporary folder and creates the tables before a test body runs, so
 * tests share no rows. Most of them start by writing the same sample pack for instrument 5. The
 * row tests need no tables: they select literal values and hand the resulting row straight to
 * ReadPackInfoRow.
 */
#include "Store/StoreTables.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetSchema.h"
#include "TestZip.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace StoreTest;

namespace
{

class StoreTablesTests : public ::testing::Test
{
protected:
    // Must stay declared before mDb: the database path is built from this folder, and members are
    // destroyed in reverse order, so mDb goes before the folder is deleted.
    TempFolder mFolder{"tables"};
    Database mDb{(mFolder.mPath / "db.db3").string()};

    void SetUp() override
    {
        // A fatal check, because the tables below can only be created in a database that opened.
        ASSERT_TRUE(mDb.IsLoaded());
        CreateTables(mDb);
    }

    // The texts carry apostrophes and a piece of SQL on purpose: a writer that pasted them into
    // its statement, rather than binding them, would break it or run the DROP. is_free, buy_url
    // and the colours are left at their defaults.
    static SoundStoreItem Pack()
    {
        SoundStoreItem item;
        item.product_id = 12;
        item.name = "Rock 'n' Keys";
        item.price = "$19";
        item.base_price = "$29";
        item.is_currently_free = true;
        item.discount = "-35%";
        item.preset_count = -1;
        item.icons_folder = "icons/'12'";
        item.baseline = "Keys'; DROP TABLE Purchasable_Packs; --";
        item.offer_label = "Spring";
        item.parents = {{3, "A"}, {7, "B's"}};
        item.sound_designer = "O'Hara";
        item.description = "Long";
        // "Hard" is listed twice, yet the tests expect one row for it, so a repeated name in the
        // list must not make the write fail.
        item.preview_names = {"Soft 'EP'", "Hard", "Hard"};
        item.preset_names = {"Soft 'EP'", "Hard", "Pad"};
        return item;
    }

    std::vector<std::string> Names(const std::string& sql) { return mDb.QueryStringList(sql); }
};

} // namespace

TEST_F(StoreTablesTests, WritesEveryColumnAsGivenApostrophesIncluded)
{
    WritePurchasablePack(mDb, Pack(), 5);
    std::vector<std::string> row;
    // The column order here must match the order of the expected values below, since the row is
    // compared by position.
    mDb.Execute("SELECT product_id, instrument_id, name, baseline, description, price, base_price, is_free, "
                "is_currently_free, offer_label, preset_count, icons_folder, parents, title_color, bg_color, "
                "discount, sound_designer, is_new, buy_url FROM Purchasable_Packs",
                {}, [&](const SqlRow& r) {
                    for (int i = 0; i < r.ColumnCount(); ++i)
                        row.push_back(r.String(i));
                });
    // Values the pack doesn't set show the defaults: is_free is 0, is_new is 1, and both colours
    // and buy_url are empty. The parents {3, "A"} and {7, "B's"} end up in one text, "3,A;7,B's".
    const std::vector<std::string> expected{"12",     "5",   "Rock 'n' Keys", "Keys'; DROP TABLE Purchasable_Packs; --",
                                            "Long",   "$19", "$29",           "0",
                                            "1",      "Spring", "-1",         "icons/'12'",
                                            "3,A;7,B's", "",  "",             "-35%",
                                            "O'Hara", "1",   ""};
    EXPECT_EQ(row, expected);
    EXPECT_EQ(Names("SELECT name FROM Purchasable_Packs_Preview ORDER BY name"),
              (std::vector<std::string>{"Hard", "Soft 'EP'"}));
    EXPECT_EQ(Names("SELECT name FROM Purchasable_Packs_Presets ORDER BY name"),
              (std::vector<std::string>{"Hard", "Pad", "Soft 'EP'"}));
    EXPECT_EQ(ReadPurchasablePackName(mDb, 12, 5), "Rock 'n' Keys");
    // The pack was written for instrument 5 only. A lookup for instrument 6 finds no row and gives
    // an empty name, so a pack is identified by product and instrument together.
    EXPECT_EQ(ReadPurchasablePackName(mDb, 12, 6), "");
    // A new file's table gives buy_url a default, so writers may leave it out.
    mDb.Execute("INSERT INTO Purchasable_Packs (product_id, name, baseline, description) VALUES (99, 'x', '', '')");
    EXPECT_EQ(mDb.QueryString("SELECT buy_url FROM Purchasable_Packs WHERE product_id = 99"), "");
}

TEST_F(StoreTablesTests, RewritingUpdatesTheRowKeepsIsNewAndReplacesTheLists)
{
    WritePurchasablePack(mDb, Pack(), 5);
    // Moves is_new away from its default of 1, so that a second write which replaced the whole
    // row, instead of updating it, would show up as a 1.
    mDb.Execute("UPDATE Purchasable_Packs SET is_new = 0");
    SoundStoreItem second = Pack();
    second.name = "Renamed";
    // An empty list has to clear the names stored earlier; the count of 0 below fails if the
    // writer only adds names.
    second.preview_names = {};
    second.preset_names = {"Only"};
    WritePurchasablePack(mDb, second, 5);
    // The second write has the same product 12 and instrument 5, so it must change the existing
    // row and not add another.
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs"), 1);
    EXPECT_EQ(mDb.QueryInteger("SELECT is_new FROM Purchasable_Packs"), 0);
    EXPECT_EQ(ReadPurchasablePackName(mDb, 12, 5), "Renamed");
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs_Preview"), 0);
    EXPECT_EQ(Names("SELECT name FROM Purchasable_Packs_Presets"), std::vector<std::string>{"Only"});
}

// A plain second insert of the same name is refused; the writer's own
// INSERT OR IGNORE keeps the first.
struct DuplicateCase
{
    // Becomes the last part of the test's name, so it may hold only characters googletest accepts
    // there: letters, digits and underscores.
    const char* mLabel;
    const char* mInsert;
    // Run before and after the insert; equal counts show that the refused row left nothing behind.
    const char* mCount;
};

class StoreTablesDuplicateTests : public StoreTablesTests, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(StoreTablesDuplicateTests, ASecondRowOfTheSameNameIsRefused)
{
    // Puts 'Hard' into the preview table and 'Pad' into the preset table, the names that the two
    // cases then insert again.
    WritePurchasablePack(mDb, Pack(), 5);
    const int64_t before = mDb.QueryInteger(GetParam().mCount);
    const int result = mDb.Execute(GetParam().mInsert);
    // Both codes stand for a statement that went through, so a refusal has to differ from each of
    // them.
    EXPECT_NE(result, kSqlOk);
    EXPECT_NE(result, kSqlDone);
    EXPECT_EQ(mDb.QueryInteger(GetParam().mCount), before);
}

// The two tables have different keys. The preview insert repeats product, instrument and name,
// while the preset insert has no instrument to give: 'Pad' clashes for product 12 alone.
INSTANTIATE_TEST_SUITE_P(
    Constraints, StoreTablesDuplicateTests,
    ::testing::Values(DuplicateCase{"Preview",
                                    "INSERT INTO Purchasable_Packs_Preview (product_id, instrument_id, name) "
                                    "VALUES (12, 5, 'Hard')",
                                    "SELECT COUNT(*) FROM Purchasable_Packs_Preview"},
                      DuplicateCase{"Presets",
                                    "INSERT INTO Purchasable_Packs_Presets (product_id, name) VALUES (12, 'Pad')",
                                    "SELECT COUNT(*) FROM Purchasable_Packs_Presets"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(StoreTablesTests, TwoInstrumentsHaveTwoRowsButOneSetOfPresetNames)
{
    WritePurchasablePack(mDb, Pack(), 5);
    SoundStoreItem other = Pack();
    other.preset_names = {"Other"};
    // Preview names are kept per instrument, so both sets remain. Preset names are kept per
    // product: this write for instrument 6 replaces the three names stored with instrument 5 and
    // leaves just "Other".
    WritePurchasablePack(mDb, other, 6);
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Purchasable_Packs WHERE product_id = 12"), 2);
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(DISTINCT instrument_id) FROM Purchasable_Packs_Preview"), 2);
    EXPECT_EQ(Names("SELECT name FROM Purchasable_Packs_Presets"), std::vector<std::string>{"Other"});
}

TEST_F(StoreTablesTests, FilesWhoseBuyUrlHasNoDefaultStillTakePacks)
{
    // SetUp has already created this table with a default for buy_url, so it must go before the
    // stricter form can be created.
    mDb.Execute("DROP TABLE Purchasable_Packs");
    // buy_url is NOT NULL and has no default here. An insert that leaves the column out fails on
    // such a table, so the writer has to supply a value itself.
    mDb.Execute("CREATE TABLE `Purchasable_Packs` (`product_id` INTEGER NOT NULL, `instrument_id` INTEGER DEFAULT 0, "
                "`name` TEXT NOT NULL, `buy_url` TEXT NOT NULL, `baseline` TEXT NOT NULL, `description` TEXT NOT "
                "NULL, `price` TEXT, `is_free` INTEGER DEFAULT 0, `preset_count` INTEGER DEFAULT 0, `icons_folder` "
                "TEXT NOT NULL DEFAULT '', `parents` TEXT NOT NULL DEFAULT '', `title_color` TEXT NOT NULL DEFAULT "
                "'', `bg_color` TEXT NOT NULL DEFAULT '', `base_price` TEXT DEFAULT '', `is_currently_free` INTEGER "
                "DEFAULT 0, `offer_label` TEXT NOT NULL DEFAULT '', `discount` TEXT NOT NULL DEFAULT '', `owned` "
                "INTEGER NOT NULL DEFAULT 0, `in_cart` INTEGER NOT NULL DEFAULT 0, `is_new` INTEGER NOT NULL "
                "DEFAULT 1, `sound_designer` TEXT NOT NULL DEFAULT '', PRIMARY KEY(`product_id`,`instrument_id`));");
    WritePurchasablePack(mDb, Pack(), 5);
    EXPECT_EQ(ReadPurchasablePackName(mDb, 12, 5), "Rock 'n' Keys");
}

TEST(StoreTablesTexts, ParentsAreJoinedIdCommaNameBySemicolons)
{
    EXPECT_EQ(PackParentsText({}), "");
    EXPECT_EQ(PackParentsText({{3, "A"}}), "3,A");
    EXPECT_EQ(PackParentsText({{3, "A"}, {7, "B"}}), "3,A;7,B");
    // A comma inside the name isn't escaped. Only the first comma separates the id from the name,
    // so "9,Keys, vol. 2" means id 9 and the name "Keys, vol. 2".
    EXPECT_EQ(FormatPackParent({9, "Keys, vol. 2"}), "9,Keys, vol. 2");
}

TEST_F(StoreTablesTests, ReadsAPackBackByName)
{
    WritePurchasablePack(mDb, Pack(), 5);
    SoundStorePackInfo info = ReadPurchasablePackInfo(mDb, "Rock 'n' Keys", 5);
    EXPECT_EQ(info.product_id, 12);
    EXPECT_EQ(info.name, "Rock 'n' Keys");
    EXPECT_EQ(info.price, "$19");
    EXPECT_EQ(info.base_price, "$29");
    EXPECT_FALSE(info.is_free);
    EXPECT_TRUE(info.is_currently_free);
    EXPECT_EQ(info.preset_count, -1);
    EXPECT_EQ(info.icons_folder, "icons/'12'");
    EXPECT_EQ(info.baseline, Pack().baseline);
    EXPECT_EQ(info.discount, "-35%");
    EXPECT_EQ(info.offer_label, "Spring");
    // The name exists but not for instrument 6. The reader reports that through a product_id of 0
    // and not through an error.
    EXPECT_EQ(ReadPurchasablePackInfo(mDb, "Rock 'n' Keys", 6).product_id, 0);
}

// One flag text and one number text with the values the reader should make of them. Each text is
// bound to two columns, so a case checks both flags and both numbers.
struct RowCase
{
    const char* mFlag;
    const char* mNumber;
    bool mFlagValue;
    int32_t mNumberValue;
};

class PackInfoRowTests : public ::testing::TestWithParam<RowCase>
{
};

// The reader sees the texts exactly as a row gives them (no column affinity).
TEST_P(PackInfoRowTests, ReadsFlagsAndNumbersFromTheirTexts)
{
    TempFolder folder("rows");
    Database db((folder.mPath / "db.db3").string());
    const auto& c = GetParam();
    SoundStorePackInfo info;
    // No column of the row carries the state, so the reader must leave the 4 that was set
    // beforehand.
    info.state = 4;
    // Counting from 0, columns 3 and 4 take the flag text and columns 5 and 7 the number text.
    // Bound parameters reach the reader as the texts they are.
    db.Execute("SELECT 'n', 'p', 'b', ?, ?, ?, 'i', ?, 'l', 'd', 'o'", {c.mFlag, c.mFlag, c.mNumber, c.mNumber},
               [&](const SqlRow& row) { ReadPackInfoRow(row, info); });
    EXPECT_EQ(info.is_free, c.mFlagValue);
    EXPECT_EQ(info.is_currently_free, c.mFlagValue);
    EXPECT_EQ(info.preset_count, c.mNumberValue);
    EXPECT_EQ(info.product_id, c.mNumberValue);
    EXPECT_EQ(info.state, 4);
}

// Only the exact text "1" is a true flag; "true" and "01" are false. A number is read from the
// start of the text, after blanks and one sign, up to the first other character: "12 presets"
// gives 12, "x12" and "+-12" give 0. "99999999999" doesn't fit 32 bits and gives 0 too.
INSTANTIATE_TEST_SUITE_P(Texts, PackInfoRowTests,
                         ::testing::Values(RowCase{"1", "12 presets", true, 12}, RowCase{"0", "x12", false, 0},
                                           RowCase{"true", "", false, 0}, RowCase{"01", "-3", false, -3},
                                           RowCase{"", "99999999999", false, 0}, RowCase{"1", " 12", true, 12},
                                           RowCase{"1", "+12", true, 12}, RowCase{"1", "+-12", true, 0}));

TEST(StoreTablesTexts, AShortRowChangesNothing)
{
    TempFolder folder("short");
    Database db((folder.mPath / "db.db3").string());
    SoundStorePackInfo info;
    info.name = "kept";
    // Ten columns where the reader wants eleven. It must reject the row before copying anything:
    // the name comes first in the row and would otherwise be overwritten with 'n'.
    db.Execute("SELECT 'n', 'p', 'b', 1, 1, 5, 'i', 7, 'l', 'd'", {},
               [&](const SqlRow& row) { ReadPackInfoRow(row, info); });
    EXPECT_EQ(info.name, "kept");
    EXPECT_EQ(info.product_id, 0);
}
