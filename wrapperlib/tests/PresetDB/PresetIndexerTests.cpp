/*
 * Runs the preset indexer against preset files on disk and checks the rows it leaves in the
 * database. Tests write files below a scratch root, walk it, usually through Sync, and read the
 * result back with plain SQL. The walk is told which rows exist already and returns whether it
 * wrote something, so a second walk over unchanged files has to return false. Where a file must
 * count as changed, a test moves its modification time by hand. The repair, removal and
 * description steps are called directly, the repairs after SQL has put rows into the state they
 * are meant to mend.
 */
#include "PresetDB/PresetIndexer.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <optional>

#include <sys/stat.h>
#include <utime.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;
namespace fs = std::filesystem;

namespace
{
// Googletest builds a new fixture object for each test, so every body starts with its own Database
// and indexer objects and with the schema step already done.
class PresetIndexerTests : public ::testing::Test
{
protected:
    // The order matters: the folder supplies the database path, the indexer works on that
    // database, and the schema is prepared in the body, once all three exist.
    PresetIndexerTests() : mFolder("indexer"), mDb(mFolder.DatabasePath()), mIndexer(mDb) { PrepareSchema(mDb); }

    // The instrument folder. Below it come Factory or User, then the bank, then the preset file,
    // which is the depth the walk looks at.
    std::string Root() const { return (mFolder.Path() / "Solvane X3").string(); }

    // One complete pass as most tests need it. The result is true when the pass wrote to the
    // database, not merely when it succeeded.
    bool Sync(const std::string& bankFilter = {})
    {
        // Read anew on each call, so a second Sync compares the files with what the first one
        // stored. A map kept from before would make indexed files look new.
        ExistingPresetRows existing = mIndexer.ReadExistingRows();
        return mIndexer.ProcessPresetsFiles(GetCanonicalPath(Root(), true), true, existing, bankFilter, true, false);
    }

    // Sorted, so that expectations do not depend on the order in which the folder is walked.
    // Duplicates stay in the list, which the link test relies on when it counts names.
    std::vector<std::string> Names()
    {
        return mDb.QueryStringList("SELECT name FROM Preset_Id ORDER BY name");
    }

    // Only meaningful while one row carries the name, since nothing here tells a factory preset
    // from a user preset called the same.
    int64_t KeyOf(const std::string& name)
    {
        return mDb.QueryInteger("SELECT key_id FROM Preset_Id WHERE name = ?", {name});
    }

    // Sets access and modification time to a whole second, so a test can make a file look newer
    // without waiting for the clock. A failing ASSERT leaves only this helper; the calling test
    // goes on.
    static void SetTime(const std::string& path, time_t seconds)
    {
        utimbuf times{seconds, seconds};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    // Members are built in this order and destroyed in reverse, so the indexer goes before the
    // database it uses, and the database before the folder its file lies in. Keep the order when
    // adding members.
    ScopedFolder mFolder;
    Database mDb;
    PresetIndexer mIndexer;
};
} // namespace

TEST_F(PresetIndexerTests, WalkAddsPresetsTwoFoldersDownWithTheirLookupAndLinkRows)
{
    // The empty last argument leaves the designer out, which the check for the file name as
    // designer depends on.
    PresetDataId lead = MakeId("Lead One", "Bank A", true, "Lead", "Mono", "");
    lead.mTags = {"bright", "mono"};
    lead.mCharacteristics["Timbre"] = {"Glassy", "Warm"};
    lead.mComment = "first";
    WritePreset(mFolder.Path(), lead);
    PresetDataId pad = MakeId("Pad", "Bank B", false, "Pad", "Wide", "Ada");
    pad.mCharacteristics["Timbre"] = {"Airy"};
    // The file is called just "p", and Pad is still expected below: the walk does not select files
    // by their extension.
    WritePreset(mFolder.Path(), pad, 0.5f, "p");
    // A readable preset at the right depth, so the leading dot of its file name is the one reason
    // for it to be missing from the list.
    WritePreset(mFolder.Path(), MakeId("Hidden", "Bank B", false, "Pad", "", "Ada"), 0.5f, ".hidden");
    // Not two folders down: ignored.
    std::ofstream(fs::path(Root()) / "loose.preset") << "x";
    std::ofstream(fs::path(Root()) / "Factory" / "loose.preset") << "x";
    // Not a preset: no row (it would be a blank one in the browser).
    std::ofstream(fs::path(Root()) / "Factory" / "Bank A" / "broken.preset") << "not an archive";

    EXPECT_TRUE(Sync());
    // Compares the complete list, which also proves that the hidden, the loose and the unreadable
    // file got no row.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lead One", "Pad"}));
    // A preset without designer is credited to its file name.
    EXPECT_EQ(mDb.QueryString("SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
                              "pi.sound_designer WHERE pi.name = 'Lead One'")
                  .value_or(""),
              "Lead One.preset");
    // The link tables hold keys rather than names, so the checks below go from this key through
    // the link table to the lookup table.
    const int64_t key = KeyOf("Lead One");
    EXPECT_EQ(mDb.QueryStringList("SELECT t.name FROM Preset_Tags pt JOIN Tags t ON t.key_id = pt.tag_key WHERE "
                                  "pt.preset_key = ? ORDER BY t.name",
                                  {key}),
              (std::vector<std::string>{"bright", "mono"}));
    EXPECT_EQ(mDb.QueryStringList("SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                                  "pc.characteristic_key WHERE pc.preset_key = ? ORDER BY c.name",
                                  {key}),
              (std::vector<std::string>{"Glassy", "Warm"}));
    // Characteristics of the same group from different presets are all linked.
    EXPECT_EQ(mDb.QueryStringList("SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                                  "pc.characteristic_key WHERE pc.preset_key = ?",
                                  {KeyOf("Pad")}),
              std::vector<std::string>{"Airy"});
    // The query yields one row of five columns and the helper returns them as one flat list, in
    // the order selected. Inner joins make the list empty if a pack, type or subtype key points
    // nowhere.
    EXPECT_EQ(mDb.QueryStringList("SELECT p.name, p.factory, t.name, st.name, pi.comment FROM Preset_Id pi JOIN Packs "
                                  "p ON p.key_id = pi.pack JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN Subtypes_V2 "
                                  "st ON st.key_id = pi.subtype_v2 WHERE pi.key_id = ?",
                                  {key}),
              (std::vector<std::string>{"Bank A", "1", "Lead", "Mono", "first"}));
    // Nothing changed: nothing to do.
    EXPECT_FALSE(Sync());
}

// A user bank may carry a factory bank's name: both get a bank row of their
// own and every preset of each is listed under its own.
TEST_F(PresetIndexerTests, AUserBankNamedLikeAFactoryBankIsIndexedWithItsOwnRows)
{
    // Both banks are called "Bank A" and differ only in the factory flag, so a bank looked up by
    // name alone would put all three presets under one row.
    WritePreset(mFolder.Path(), MakeId("Factory Lead", "Bank A", true, "Lead", "Mono", ""));
    WritePreset(mFolder.Path(), MakeId("My Lead", "Bank A", false, "Lead", "Mono", ""));
    WritePreset(mFolder.Path(), MakeId("My Pad", "Bank A", false, "Pad", "Wide", ""));

    EXPECT_TRUE(Sync());
    // Each preset is joined to the flag of its own bank. With a single shared bank row all three
    // would end in the same digit instead of 1, 0, 0.
    EXPECT_EQ(mDb.QueryStringList("SELECT pi.name || ':' || p.factory FROM Preset_Id pi JOIN Packs p ON p.key_id = "
                                  "pi.pack WHERE p.name = 'Bank A' ORDER BY pi.name"),
              (std::vector<std::string>{"Factory Lead:1", "My Lead:0", "My Pad:0"}));
}

TEST_F(PresetIndexerTests, ChangedFileKeepsItsKeyAndLinksFollowTheFile)
{
    PresetDataId id = MakeId("Keys", "Bank A", true, "Keys", "EP", "Bo");
    id.mTags = {"old"};
    const std::string path = WritePreset(mFolder.Path(), id);
    // A fixed time in the past, so that the rewrite below can differ from it by exactly one second
    // however fast the test runs.
    SetTime(path, 1000000);
    ASSERT_TRUE(Sync());
    const int64_t key = KeyOf("Keys");
    // A playlist entry refers to the preset by key and is not derived from the file. It is added
    // by hand to show that an update does not drop it.
    mDb.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 1, 0)", {key});

    id.mTags = {"new"};
    id.mComment = "changed";
    WritePreset(mFolder.Path(), id);
    // Rewriting leaves the current time on the file; this replaces it with a known value, one
    // second after the stored one, that can be compared with time_last_save.
    SetTime(path, 1000001);
    ASSERT_TRUE(Sync());
    // Deleting the row and inserting it again could give a new key and would orphan playlists, so
    // the update has to happen in place.
    EXPECT_EQ(KeyOf("Keys"), key);
    EXPECT_EQ(mDb.QueryString("SELECT comment FROM Preset_Id WHERE key_id = ?", {key}).value_or(""), "changed");
    EXPECT_EQ(mDb.QueryString("SELECT time_last_save FROM Preset_Id WHERE key_id = ?", {key}).value_or(""), "1000001");
    // Exactly one tag is expected: links the file no longer has are removed, not just new ones
    // added beside them.
    EXPECT_EQ(mDb.QueryStringList("SELECT t.name FROM Preset_Tags pt JOIN Tags t ON t.key_id = pt.tag_key WHERE "
                                  "pt.preset_key = ?",
                                  {key}),
              std::vector<std::string>{"new"});
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key = ?", {key}), 1);
}

// A preset file cut short (a crash, another instance writing it) keeps the
// row it had, links and all, and is read again once it is whole; a new one
// gets a row only then.
TEST_F(PresetIndexerTests, AFileThatNoLongerReadsKeepsItsRowUntilItReadsAgain)
{
    PresetDataId id = MakeId("Keys", "Bank A", true, "Keys", "EP", "Bo");
    id.mComment = "whole";
    const std::string path = WritePreset(mFolder.Path(), id);
    SetTime(path, 1000000);
    ASSERT_TRUE(Sync());
    const int64_t key = KeyOf("Keys");
    // A second file in the same bank that has no row yet. Broken in the same way, it shows the
    // other half of the rule: no row is made for it.
    const std::string newPath = (fs::path(path).parent_path() / "New.preset").string();
    for (const std::string& broken : {path, newPath})
        std::ofstream(broken, std::ios::trunc) << "<half";
    // Without a changed time the walk would have no reason to open the file again, and the test
    // would pass without reaching the failed read.
    SetTime(path, 1000001);

    EXPECT_FALSE(Sync()) << "nothing was written";
    EXPECT_EQ(Names(), std::vector<std::string>{"Keys"});
    // The stored time stays at 1000000 although the file now says 1000001. Row and file therefore
    // still differ, and the next walk tries the file again.
    EXPECT_EQ(mDb.QueryStringList("SELECT pi.comment, sd.name, pi.time_last_save FROM Preset_Id pi JOIN "
                                  "Sound_Designers sd ON sd.key_id = pi.sound_designer WHERE pi.key_id = ?",
                                  {key}),
              (std::vector<std::string>{"whole", "Bo", "1000000"}));

    id.mComment = "again";
    WritePreset(mFolder.Path(), id);
    SetTime(path, 1000002);
    // New.preset is still cut short, so the write reported here can only come from Keys.
    EXPECT_TRUE(Sync());
    EXPECT_EQ(KeyOf("Keys"), key);
    EXPECT_EQ(mDb.QueryString("SELECT comment FROM Preset_Id WHERE key_id = ?", {key}).value_or(""), "again");
}

// A preset whose name inside is empty shows its file's name, never a blank.
TEST_F(PresetIndexerTests, APresetWithoutANameShowsItsFileName)
{
    // The file name is given explicitly because there is no preset name to derive it from. The
    // extension is dropped for the shown name, unlike the designer fallback, which keeps it.
    WritePreset(mFolder.Path(), MakeId("", "Bank A", true, "Keys", "EP", "Bo"), 0.5f, "Nameless.preset");
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Names(), std::vector<std::string>{"Nameless"});
}

TEST_F(PresetIndexerTests, RemovedFilesLoseEveryRowThatHangsOffThem)
{
    // The tag and the "Dub" characteristic belong to this preset alone, while bank, type and
    // designer are shared with Stays. That separates lookup rows that must go from those still in
    // use.
    PresetDataId gone = MakeId("Gone", "Bank A", true, "Bass", "Sub", "Cy");
    gone.mTags = {"only-here"};
    gone.mCharacteristics["Genre"] = {"Dub"};
    const std::string path = WritePreset(mFolder.Path(), gone);
    WritePreset(mFolder.Path(), MakeId("Stays", "Bank A", true, "Bass", "Sub", "Cy"));
    ASSERT_TRUE(Sync());
    const int64_t key = KeyOf("Gone");
    // Featured is not filled from preset files, so the row is put in by hand to check that removal
    // reaches this table as well.
    mDb.Execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) VALUES (1, 6, ?)", {key});
    fs::remove(path);

    // The argument is an SQL condition. This one holds for every row, so no preset is left out of
    // the check for missing files.
    mIndexer.RemoveMissingPresets("(0=0)");
    EXPECT_EQ(Names(), std::vector<std::string>{"Stays"});
    // The key was fetched before the removal, because afterwards the name no longer leads to it.
    // The table name is streamed so that a failure says which table kept a row.
    for (const char* table : {"Preset_Tags", "Preset_Characteristics", "Preset_Metadata", "Featured"})
        EXPECT_EQ(mDb.QueryInteger(std::string("SELECT COUNT(*) FROM ") + table + " WHERE preset_key = ?", {key}), 0)
            << table;
    // Lookup rows nobody uses any more go too; the counter rises.
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Tags WHERE name = 'only-here'"), 0);
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Characteristics WHERE name = 'Dub'"), 0);
    // Removing presets does not touch the counter by itself; it moves from 0 to 1 only through the
    // explicit call that follows.
    EXPECT_EQ(mDb.QueryString("SELECT value FROM Status WHERE name = 'UpdateCounter'").value_or(""), "0");
    mIndexer.BumpUpdateCounter();
    EXPECT_EQ(mDb.QueryString("SELECT value FROM Status WHERE name = 'UpdateCounter'").value_or(""), "1");
}

TEST_F(PresetIndexerTests, BankFilterWalksOnlyThatBankFolderWhateverItsCase)
{
    WritePreset(mFolder.Path(), MakeId("F", "Bank", true, "Pad", "", "Ada"));
    WritePreset(mFolder.Path(), MakeId("U", "Bank", false, "Pad", "", "Ada"));
    const fs::path factory = fs::path(Root()) / "Factory";
    // An empty map means no row is known yet, so each file the filter lets through is treated as
    // new.
    ExistingPresetRows existing;
    // "BANK" has to match the folder "Bank", and it does so under both Factory and User, which is
    // why F and U are both expected.
    EXPECT_TRUE(mIndexer.ProcessPresetsFiles(mFolder.Path().string() + "/Solvane X3", true, existing, "BANK", false,
                                             false));
    EXPECT_EQ(Names(), (std::vector<std::string>{"F", "U"}));
    ExistingPresetRows none;
    // A filter that matches no folder and a root that does not exist both end as a walk that wrote
    // nothing, not as an error.
    EXPECT_FALSE(mIndexer.ProcessPresetsFiles(Root(), true, none, "Other", true, false));
    EXPECT_FALSE(mIndexer.ProcessPresetsFiles(Root() + "/missing", true, none, {}, true, false));
}

TEST_F(PresetIndexerTests, SavedPresetUpsertsUnderItsCanonicalPathAndKeepsItsKey)
{
    PresetDataId id = MakeId("Saved", "Mine", false, "Lead", "Saw", "Me");
    const std::string path = WritePreset(mFolder.Path(), id);
    // Saving goes straight to the indexer without a walk. The key it returns is what the second
    // save is compared with.
    const int64_t key = mIndexer.AddOrUpdatePreset(id, path, 0, true);
    ASSERT_GT(key, 0);
    // This flag lives in the row and not in the preset file. An update that replaced the whole row
    // would reset it.
    mDb.Execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = ?", {key});
    // The same file reached through another spelling of its path.
    const std::string otherSpelling = (mFolder.Path() / "Solvane X3" / "User" / "." / "Mine" / "Saved.preset").string();
    id.mComment = "second save";
    // Joining paths does not remove the "." part, so the string really differs from the first.
    // Getting the same key back shows that the path is normalised before the row is looked up.
    EXPECT_EQ(mIndexer.AddOrUpdatePreset(id, otherSpelling, 0, true), key);
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Preset_Id"), 1);
    EXPECT_EQ(mDb.QueryStringList("SELECT comment, hide_in_browser FROM Preset_Id"),
              (std::vector<std::string>{"second save", "1"}));
}

TEST_F(PresetIndexerTests, TextsFromPresetFilesAreStoredAsTheyStand)
{
    // Each text carries characters with a meaning in SQL: quotes, a statement end, a comment mark
    // or LIKE wildcards. They have to come back unchanged, as data.
    const std::string hostile[] = {"O'Brien", "x'); DROP TABLE Preset_Id; --", "100%_off", "Robert\"); --"};
    for (const std::string& text : hostile)
    {
        PresetDataId id = MakeId(text, text, false, text, text, text);
        // The explicit length of 7 keeps the zero byte and the three letters after it. Built from
        // the bare literal, the string would end after "nul".
        id.mTags = {text, std::string("nul\0tag", 7)};
        id.mComment = text;
        // Digits from a hash serve as file name, so the text under test is not needed for that.
        WritePreset(mFolder.Path(), id, 0.5f, std::to_string(std::hash<std::string>()(text)) + ".preset");
    }
    ASSERT_TRUE(Sync());
    std::vector<std::string> expected(std::begin(hostile), std::end(hostile));
    // The list must be in the order the database returns, so this relies on ORDER BY comparing
    // bytes just as std::sort does here.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(mDb.QueryStringList("SELECT name FROM Packs ORDER BY name"), expected);
    // All four presets carry this tag, yet one lookup row is expected. A text cut at the zero byte
    // would not match the bound value.
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Tags WHERE name = ?", {std::string("nul\0tag", 7)}), 1);
}

TEST_F(PresetIndexerTests, PresetsStoredWithoutATypeAreReadAgain)
{
    WritePreset(mFolder.Path(), MakeId("Lost", "Bank A", true, "Keys", "Bells", "Ada"));
    WritePreset(mFolder.Path(), MakeId("Kept", "Bank A", true, "Pad", "Wide", "Ada"));
    ASSERT_TRUE(Sync());
    // As a row written while the lookup rows were missing.
    mDb.Execute("UPDATE Preset_Id SET type_v2 = 0, subtype_v2 = 0 WHERE name = 'Lost'");
    // With the lookup rows gone as well, the repair cannot merely link the preset again; it has to
    // create type and subtype from what the file says.
    mDb.Execute("DELETE FROM Subtypes_V2 WHERE name = 'Bells'");
    mDb.Execute("DELETE FROM Types_V2 WHERE name = 'Keys'");
    mIndexer.RepairPresetsWithoutType();
    // The inner joins return a row only when both keys lead somewhere, so a preset left at 0 would
    // give an empty list.
    EXPECT_EQ(mDb.QueryStringList("SELECT t.name, st.name FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = pi.type_v2 "
                                  "JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 WHERE pi.name = 'Lost'"),
              (std::vector<std::string>{"Keys", "Bells"}));
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE type_v2 = 0 OR subtype_v2 = 0"), 0);
}

// A row to repair whose file no longer reads, or went away, stays as it is
// (not blanked), and the others are still repaired.
TEST_F(PresetIndexerTests, RepairLeavesRowsWhoseFilesDoNotRead)
{
    // Three presets, three outcomes: one file is cut short, one is deleted and one stays readable.
    // The failures must not stop the repair of the third.
    const std::string broken = WritePreset(mFolder.Path(), MakeId("Broken", "Bank A", true, "Keys", "EP", "Ada"));
    const std::string gone = WritePreset(mFolder.Path(), MakeId("Gone", "Bank A", true, "Keys", "EP", "Ada"));
    WritePreset(mFolder.Path(), MakeId("Lost", "Bank A", true, "Pad", "Wide", "Bo"));
    ASSERT_TRUE(Sync());
    // Only the type is cleared here and the subtype is kept: one missing key is enough for a row
    // to be picked for repair.
    mDb.Execute("UPDATE Preset_Id SET type_v2 = 0");
    std::ofstream(broken, std::ios::trunc) << "<half";
    fs::remove(gone);
    mIndexer.RepairPresetsWithoutType();
    // The designer is part of each text to show that the two failed rows kept their other values.
    // The key of "Pad" is looked up, since it depends on the order of insertion.
    EXPECT_EQ(mDb.QueryStringList("SELECT pi.name || '/' || sd.name || '/' || pi.type_v2 FROM Preset_Id pi JOIN "
                                  "Sound_Designers sd ON sd.key_id = pi.sound_designer ORDER BY pi.name"),
              (std::vector<std::string>{"Broken/Ada/0", "Gone/Ada/0", "Lost/Bo/" + std::to_string(mDb.QueryInteger(
                                            "SELECT key_id FROM Types_V2 WHERE name = 'Pad'"))}));
}

TEST_F(PresetIndexerTests, PresetsOnTheDefaultVariationGetTheOneTheirFileSelects)
{
    // Key 1 belongs to another instrument, as when the browser's own comes first.
    mIndexer.RegisterInstrument(6);
    // Takes key 1 for instrument 6, so that for the presets of instrument 16 below, key 1 is a
    // wrong value and not their own.
    mIndexer.GetVariationKeyId(0, 6, true);
    const fs::path folder = mFolder.Path() / "Solvane X3" / "Factory" / "Pianos";
    fs::create_directories(folder);
    // Writes the file directly so that the selector can be set or left out. Without a value the
    // entry is missing from the file, which is a different case from 0.
    const auto writePiano = [&](const std::string& name, std::optional<float> mic) {
        PresetData preset;
        preset.mId = MakeId(name, "Pianos", true, "Piano", "", "Ada");
        preset.mId.mInstrumentId = 16;
        if (mic)
            preset.mValues["Mic Setup Type"] = *mic;
        std::ofstream(folder / name, std::ios::binary) << WritePresetDataToString(preset);
    };
    writePiano("Grand", 1.f);
    writePiano("Upright", 0.26f);
    writePiano("Unset", std::nullopt);
    ASSERT_TRUE(Sync());
    const auto variation = [&](const std::string& name) {
        return mDb.QueryString("SELECT v.name FROM Preset_Id pi JOIN Variations v ON v.key_id = "
                               "pi.instrument_variation_key_id WHERE pi.name = ?",
                               {name})
            .value_or("<none>");
    };
    // The walk works the stored -1 out from the file's selector.
    EXPECT_EQ(variation("Grand"), "Piano Grand");
    EXPECT_EQ(variation("Upright"), "Piano Upright");
    // A database an earlier walk wrote holds them on the default key.
    mDb.Execute("UPDATE Preset_Id SET instrument_variation_key_id = 1 WHERE name IN ('Grand', 'Upright', 'Unset')");
    // Makes sure that all three rows really start from the default key. Otherwise the checks after
    // the refresh could pass on what the walk had already set.
    ASSERT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE instrument_variation_key_id = 1"), 3);
    mIndexer.RefreshDefaultVariations();
    EXPECT_EQ(variation("Grand"), "Piano Grand");
    EXPECT_EQ(variation("Upright"), "Piano Upright") << "two names: 0.26 picks the first";
    // Without a selector in the file the first of the two names is taken, the same one that 0.26
    // picks.
    EXPECT_EQ(variation("Unset"), "Piano Upright");
    // The own instrument's presets on key 1 chose it: they are left alone.
    WritePreset(mFolder.Path(), MakeId("Own", "Bank A", true, "Pad", "", "Ada"));
    ASSERT_TRUE(Sync());
    // Checked before the refresh too: the preset has to be on key 1 at this point for the second
    // check to show that the refresh left it alone.
    EXPECT_EQ(mDb.QueryInteger("SELECT instrument_variation_key_id FROM Preset_Id WHERE name = 'Own'"), 1);
    mIndexer.RefreshDefaultVariations();
    EXPECT_EQ(mDb.QueryInteger("SELECT instrument_variation_key_id FROM Preset_Id WHERE name = 'Own'"), 1);
}

TEST_F(PresetIndexerTests, DescriptionsAreStoredAsWrittenAndReadAgainReplaceTheirText)
{
    const fs::path file = mFolder.Path() / "descriptions.xml";
    // Rewrites the whole file and changes only the text for Bass. The temporary stream is closed
    // at the end of the statement, so the content is complete before it is read.
    const auto write = [&](const std::string& text) {
        std::ofstream(file) << "<rootnode><item><table_display_name>Types</table_display_name><name>Bass</name>"
                               "<description>"
                            << text
                            << "</description></item><item><table_display_name>Styles</table_display_name>"
                               "<name>Dark'n</name><description>it's dark</description></item></rootnode>";
    };
    write("low");
    mDb.Execute("INSERT INTO Types_V2 (name) VALUES ('Synth Lead')");
    mIndexer.ReadDescriptions(file.string());
    write("lower");
    mIndexer.ReadDescriptions(file.string());
    // Two rows of three columns in one flat list, "Bass" before "Dark'n". The second read replaced
    // "low" by "lower" instead of adding a third row.
    EXPECT_EQ(mDb.QueryStringList("SELECT table_display_name, name, description FROM Descriptions ORDER BY name"),
              (std::vector<std::string>{"Types", "Bass", "lower", "Styles", "Dark'n", "it's dark"}));
    // The pattern would match the old name as well as the new one, so this single result means
    // that no "Synth Lead" row is left.
    EXPECT_EQ(mDb.QueryStringList("SELECT name FROM Types_V2 WHERE name LIKE '%Lead'"),
              std::vector<std::string>{"Lead"});
    // No file: nothing changes.
    mIndexer.ReadDescriptions((mFolder.Path() / "none.xml").string());
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Descriptions"), 2);
}

// Linked bank folders and preset files are listed only while they stay
// below the root: files elsewhere never show up in the browser.
TEST_F(PresetIndexerTests, LinksOutOfTheRootAreNotFollowed)
{
    WritePreset(mFolder.Path(), MakeId("Inside", "Bank A", false, "Lead", "", ""));
    const fs::path elsewhere = mFolder.Path() / "elsewhere";
    // The same folder layout in a place beside the root, so this bank is a proper one in all but
    // its location.
    WritePreset(elsewhere, MakeId("Outside", "Bank B", false, "Lead", "", ""));
    const fs::path outsideBank = elsewhere / "Solvane X3" / "User" / "Bank B";
    const fs::path user = fs::path(Root()) / "User";
    fs::create_directory_symlink(outsideBank, user / "Linked Bank");
    fs::create_symlink(outsideBank / "Outside.preset", user / "Bank A" / "Linked File.preset");
    // This link points back below the root, in contrast to the two above, which lead out of it.
    fs::create_directory_symlink(user / "Bank A", user / "Alias Bank");

    Sync();
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Outside"), 0) << "a file outside the root was listed";
    // Inside can be reached through its own bank and through the alias. The test accepts one row
    // or two and insists only that the preset is not lost.
    EXPECT_GE(std::count(names.begin(), names.end(), "Inside"), 1);
}

// A write cut off by a crash leaves its temporary file beside the preset:
// the next walk removes it once it is old, and never a fresh one or a
// hidden file that is not ours.
TEST_F(PresetIndexerTests, StaleTemporaryFilesAreRemoved)
{
    const fs::path bank = fs::path(WritePreset(mFolder.Path(), MakeId("Kept", "Bank A", false, "Lead", "", ""))).parent_path();
    // Creates a file whose modification time lies age seconds in the past, counted from now,
    // because staleness is judged against the current clock.
    const auto touch = [&](const std::string& name, time_t age) {
        std::ofstream(bank / name) << "x";
        SetTime((bank / name).string(), std::time(nullptr) - age);
        return bank / name;
    };
    // Each neighbour differs in one respect: the fresh file has the same kind of name but is 10
    // seconds old instead of two hours, and the other is as old but lacks the temporary name
    // pattern.
    const fs::path stale = touch(".Kept.tmp123-4", 7200);
    const fs::path fresh = touch(".Kept.tmp123-5", 10);
    const fs::path other = touch(".hidden-notes", 7200);
    Sync();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
}
