// Whether the preset list was there when the instance started: a new list
// takes in each instrument's folder as it is indexed, one that was there
// takes in what the other instruments' folders brought as one change, so
// that the other instances read their lists again once.

#include "ControllerFixture.h"

#include "basictools/tests/ScopedEnv.h"

#include "Preset/PresetArchive.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/PresetBrowserModel.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace BaseControllerPresetBrowserTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

struct StartSeen
{
    bool mExisted = false;
    int mCounter = -1;
};

// One instance started through initialize, its browser made and set up.
StartSeen StartAnInstance()
{
    StartSeen seen;
    ControllerPtr c = MakeController();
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
        const auto counter =
            browser.GetDatabase().QueryString("SELECT value FROM Status WHERE name = 'UpdateCounter'");
        seen.mCounter = counter ? std::stoi(*counter) : -1;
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

    const StartSeen fresh = StartAnInstance();
    EXPECT_FALSE(fresh.mExisted);
    // The start's first count is 0, then one per folder.
    EXPECT_EQ(fresh.mCounter, 2);

    WritePreset(presets, "SolvO", "Chapel");
    WritePreset(presets, "Solvane FM", "Tines");
    const StartSeen again = StartAnInstance();
    EXPECT_TRUE(again.mExisted);
    // The start's own count, then one for both changed folders.
    EXPECT_EQ(again.mCounter, fresh.mCounter + 2);
    fs::remove_all(data);
}

} // namespace BaseControllerPresetBrowserTestsLocal
