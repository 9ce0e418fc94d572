// Whether the preset list was there when the instance started: a new list
// takes in each instrument's folder as it is indexed, one that was there
// takes in what the other instruments' folders brought as one change, so
// that the other instances read their lists again once. Each update ends
// with its mark and its count back at 0, also after a failure.

#include "ControllerFixture.h"

#include "basictools/tests/ScopedEnv.h"
#include "../Support/ErrorLogCapture.h"

#include "Preset/PresetArchive.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetSchema.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace BaseControllerPresetBrowserTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

struct StartSeen
{
    bool mExisted = false;
    // Every value the start wrote into the update counter, in order.
    std::vector<std::string> mCounterWrites;
    std::string mUpdateMark;
};

// The database's counter writes are noted by a trigger of the file itself,
// since the other instances only ever see the values between two polls.
void RecordCounterWrites(const fs::path& database)
{
    J::Database db(database.string());
    J::PrepareSchema(db);
    db.Execute("CREATE TABLE IF NOT EXISTS CounterWrites (value TEXT)");
    db.Execute("CREATE TRIGGER IF NOT EXISTS NoteCounterWrite AFTER INSERT ON Status "
               "WHEN new.name = 'UpdateCounter' BEGIN INSERT INTO CounterWrites VALUES (new.value); END");
    db.Execute("DELETE FROM CounterWrites");
}

// One instance started through initialize, its browser made and set up.
StartSeen StartAnInstance(const fs::path& database)
{
    StartSeen seen;
    ControllerPtr c = MakeController();
    // After initialize has noted whether a list was there, before the
    // browser opens it.
    RecordCounterWrites(database);
    {
        ScopedMessageThreadAccess access;
        J::PresetBrowserModel& browser = c->CheckPresetBrowser();
        // The set-up hands a folder's change to the message thread (this
        // one) before it indexes the next.
        for (int tries = 0; tries < 1000 && !browser.IsSetupSettled(); ++tries)
        {
            browser.ProcessDatabaseChanges();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(browser.IsSetupSettled());
        seen.mExisted = browser.GetDatabaseExisted();
        seen.mCounterWrites = browser.GetDatabase().QueryStringList("SELECT value FROM CounterWrites ORDER BY rowid");
        seen.mUpdateMark =
            browser.GetDatabase().QueryString("SELECT value FROM Status WHERE name = 'DBUpdate'").value_or("");
    }
    c->terminate();
    return seen;
}

void WritePreset(const fs::path& presets, const std::string& instrument, const std::string& name)
{
    const fs::path folder = presets / instrument / "Factory" / "Bank";
    fs::create_directories(folder);
    J::PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Bank";
    preset.mId.mIsFactory = true;
    preset.mId.mInstrumentId = 60;
    std::ofstream(folder / (name + ".preset")) << J::WritePresetDataToString(preset);
}

TEST(PresetDatabaseAtStart, ANewListCountsEachFolderAndAnOldOneTheOtherFoldersOnce)
{
    const fs::path data = TestRoot() / "database-start-data";
    fs::remove_all(data);
    // No shipped presets beside this copy of the resources: only the user's folders count.
    fs::remove_all(TestRoot() / "preset");
    ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    const fs::path presets = J::GetUserPresetsFolder();
    WritePreset(presets, "SolvO", "Gospel");
    WritePreset(presets, "Solvane FM", "Glass");

    const fs::path database = presets / J::kPresetDatabaseFileName;
    using Writes = std::vector<std::string>;

    const StartSeen fresh = StartAnInstance(database);
    EXPECT_FALSE(fresh.mExisted);
    // The removal's count (0 from no count at all), one per folder, then the
    // end of the update sets it back to 0.
    EXPECT_EQ(fresh.mCounterWrites, (Writes{"0", "1", "2", "0"}));
    EXPECT_EQ(fresh.mUpdateMark, "0");

    WritePreset(presets, "SolvO", "Chapel");
    WritePreset(presets, "Solvane FM", "Tines");
    const StartSeen again = StartAnInstance(database);
    EXPECT_TRUE(again.mExisted);
    // The removal's count, one for both changed folders, then 0 again.
    EXPECT_EQ(again.mCounterWrites, (Writes{"1", "2", "0"}));
    EXPECT_EQ(again.mUpdateMark, "0");
    fs::remove_all(data);
}

// An update that fails half way still ends: the mark other instances wait
// for goes back to 0 (else each would wait two minutes before its own), and
// the count starts again from 0.
TEST(PresetDatabaseAtStart, AFailedUpdateStillEndsItsMark)
{
    const fs::path data = TestRoot() / "database-failed-data";
    fs::remove_all(data);
    fs::remove_all(TestRoot() / "preset");
    ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    const fs::path presets = J::GetUserPresetsFolder();
    WritePreset(presets, "SolvO", "Gospel");
    // A description without its name fails the update's last reading.
    struct BrokenDescriptions
    {
        const fs::path mPath = TestRoot() / "resources" / "descriptions.xml";
        BrokenDescriptions()
        {
            std::ofstream(mPath) << "<rootnode><item><table_display_name>Types</table_display_name>"
                                    "<description>broken</description></item></rootnode>";
        }
        ~BrokenDescriptions() { fs::remove(mPath); }
    } broken;
    StartSeen seen;
    {
        ErrorLogCapture log({"database"});
        seen = StartAnInstance(presets / J::kPresetDatabaseFileName);
        EXPECT_TRUE(log.Logged("Error during populateDatabase")) << log.Text();
    }
    EXPECT_EQ(seen.mUpdateMark, "0");
    ASSERT_FALSE(seen.mCounterWrites.empty());
    EXPECT_EQ(seen.mCounterWrites.back(), "0");
    fs::remove_all(data);
}

} // namespace BaseControllerPresetBrowserTestsLocal
