// The text exports, the pack information and the in-app package, as golden
// files on a temporary export folder with the clock held still.

#include "SoundDesign/ExportText.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include "Preset/PresetBundle.h"
#include "Preset/PresetTables.h"
#include "SoundDesignFixture.h"

#include <Poco/Zip/ZipArchive.h>

#include <ctime>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Runs the exports as controller tasks on a temporary folder and compares the written text, the
// status and the zip contents with exact expectations. The fixture enters that folder in the
// preferences and fixes the clock, so a stamp such as 20240307_14h05 is known in advance. A test
// usually adds presets, selects a pack, starts a controller method through Run and then checks
// Exported or Status. Text files are compared whole, so a changed column, blank line or preset
// order shows up here.
TEST(ExportText, CsvAndYamlQuoteOnlyWhatWouldBreakTheirFormat)
{
    // A comma, a quote or a line break makes the field quoted, and quotes inside it are doubled.
    const std::vector<std::pair<std::string, std::string>> csv = {
        {"plain text", "plain text"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""}};
    for (const auto& [text, expected] : csv)
        EXPECT_EQ(CsvField(text), expected) << text;
    // Quotes are escaped with a backslash here, not doubled. A colon or hash next to a space, a
    // leading dash and a trailing space would change how YAML reads a plain value, and an empty
    // one would read as null.
    const std::vector<std::pair<std::string, std::string>> yaml = {
        {"Night Pads", "Night Pads"}, {"Key: Value", "\"Key: Value\""}, {"Pads #1", "\"Pads #1\""},
        {"-Dash", "\"-Dash\""},       {"D1 , ", "\"D1 , \""},          {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"", "\"\""}};
    for (const auto& [text, expected] : yaml)
        EXPECT_EQ(YamlValue(text), expected) << text;
}

// Gives each test its own export folder and a clock that stands still, on top of the controller
// fixture.
class ExportTest : public ControllerTest
{
protected:
    ExportTest() : mExport("export")
    {
        // Without this entry GetExportPath falls back to the desktop, so it must be set before a
        // task writes.
        mManager.mPreferences[kExportFolderPreference] = mExport.Path().string();
        // 7 March 2024, 14:05 local time.
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
        local.tm_year = 124;
        local.tm_mon = 2;
        local.tm_mday = 7;
        local.tm_hour = 14;
        local.tm_min = 5;
        // A negative value lets mktime find out whether daylight saving applies in the local zone;
        // a wrong fixed value could shift the hour in the stamps.
        local.tm_isdst = -1;
        const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
        mController->SetClock([when] { return when; });
    }
    // Starts from GoodPreset, so the pack, instrument and comment stay the same and only designer
    // and type vary.
    PresetData Preset(const std::string& name, const std::string& designer, const std::string& type)
    {
        PresetData preset = GoodPreset(name);
        preset.mId.mSoundDesigner = designer;
        preset.mId.mType = type;
        return preset;
    }
    // Takes a member pointer, so a test can loop over several exports and run them the same way as
    // tasks.
    void Run(void (SoundDesignerModeController::*task)())
    {
        RunTask([this, task] { (mController.get()->*task)(); });
    }
    std::string Exported(const std::string& name) { return FileBytes(mExport.Path() / name); }
    ScopedFolder mExport;
};

TEST_F(ExportTest, TheCsvListingQuotesCellsThatWouldShift)
{
    PresetData a = Preset("Alpha", "Quarvin", "Pad");
    // The comma and the quotes force quoting in the CSV, while the comments export below prints
    // the same text unchanged.
    a.mId.mComment = "Warm, wide \"pad\".";
    a.mId.mCharacteristics["Characteristics"] = {"Analog", "Chord"};
    a.mId.mCharacteristics["Styles"] = {"Warm"};
    mPresets->Add(a);
    mPresets->Add(Preset("Bravo", "Lena Ardent", "Keys"));
    mController->SelectPack("Night Pads");
    Run(&SoundDesignerModeController::ExportPresetsToCsv);
    EXPECT_EQ(Exported("Night Pads.csv"),
              "Preset,Designer,Bank,Instrument,Type,Comment,Styles\n"
              "Alpha,Quarvin,Night Pads,Solvane,Pad,\"Warm, wide \"\"pad\"\".\",\"Analog,Chord\",Warm\n"
              "Bravo,Lena Ardent,Night Pads,Solvane,Keys,A warm choir pad that opens slowly.\n");
    EXPECT_EQ(Status(), std::make_pair(std::string("Successfully exported to CSV"), int(StatusInfo)));

    // The pack selected above stays selected for this second task.
    Run(&SoundDesignerModeController::ExportCommentsToText);
    EXPECT_EQ(Exported("Night Pads_COMMENTS.txt"),
              "[Alpha] Warm, wide \"pad\".\n\n[Bravo] A warm choir pad that opens slowly.\n\n");
}

TEST_F(ExportTest, WithoutAPackNothingIsWritten)
{
    for (auto task : {&SoundDesignerModeController::ExportPresetsToCsv, &SoundDesignerModeController::ExportCommentsToText,
                      &SoundDesignerModeController::ExportPackInfoToYaml,
                      &SoundDesignerModeController::ExportPackToInAppFormat})
    {
        Run(task);
        EXPECT_EQ(Status(), std::make_pair(std::string("Please select a pack"), int(StatusError)));
    }
    // A pack name that is no single file name is no pack to write.
    mController->SelectPack("../Night Pads");
    Run(&SoundDesignerModeController::ExportPresetsToCsv);
    EXPECT_EQ(Status().first, "Please select a pack");
    // Checked once at the end, this covers the four tasks without a pack and the rejected name.
    EXPECT_TRUE(fs::is_empty(mExport.Path()));
}

// A link where an export goes is refused with a message; the file it names is kept.
TEST_F(ExportTest, ALinkAtAnExportIsNotWrittenThrough)
{
    mPresets->Add(Preset("Alpha", "Quarvin", "Pad"));
    mController->SelectPack("Night Pads");
    // The links point at this file, so its content shows whether an export wrote through one of
    // them.
    const fs::path elsewhere = mExport.Path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep";
    // Three file names are built from the pack name and the spell issues file has a fixed one. The
    // link must stand at exactly the name the task opens, or the task would just write a new file.
    for (const auto& [task, name] :
         std::vector<std::pair<void (SoundDesignerModeController::*)(), std::string>>{
             {&SoundDesignerModeController::ExportPresetsToCsv, "Night Pads.csv"},
             {&SoundDesignerModeController::ExportCommentsToText, "Night Pads_COMMENTS.txt"},
             {&SoundDesignerModeController::ExportSpellIssuesToText, "preset_spell_issues.txt"},
             {&SoundDesignerModeController::ExportPackInfoToYaml, "Night Pads_info.yml"}})
    {
        fs::create_symlink(elsewhere, mExport.Path() / name);
        Run(task);
        const std::string path = mExport.Path().string() + "/" + name;
        EXPECT_EQ(Status(), std::make_pair("Error when trying to open file: " + path + " is a symbolic link: not written",
                                           int(StatusError)))
            << name;
        // The refused export must not replace or remove the link either.
        EXPECT_TRUE(fs::is_symlink(mExport.Path() / name)) << name;
    }
    EXPECT_EQ(FileBytes(elsewhere), "keep");
}

TEST_F(ExportTest, SpellIssuesComeFromTheLastValidation)
{
    PresetData preset = GoodPreset("Alpha");
    // The results go straight into the container, so no validation has to run. Only
    // CommentSpelling entries are exported, which is why the NameSpelling one is missing from the
    // file. No pack is selected, as this export does not need one.
    AddPresetCheckResult(mController->mWarnings, CommentSpelling, "Alpha:   teh -> (the)", preset, 0);
    AddPresetCheckResult(mController->mWarnings, NameSpelling, "not exported", preset, 0);
    Run(&SoundDesignerModeController::ExportSpellIssuesToText);
    EXPECT_EQ(Exported("preset_spell_issues.txt"), "Alpha:   teh -> (the)\n");
}

TEST_F(ExportTest, AMissingExportFolderFallsBackToTheDesktopWithAMessage)
{
    // Drops the folder the fixture entered. The call still returns a path, so the status is what
    // tells the user about the fallback.
    mManager.mPreferences.clear();
    EXPECT_FALSE(mController->GetExportPath().empty());
    EXPECT_EQ(Status(), std::make_pair(std::string("Can't set export path ! Desktop by default"), int(StatusError)));
}

TEST_F(ExportTest, ThePackInformationListsDesignersTypesAndInstruments)
{
    mPresets->Add(Preset("A: First", "D1", "Keys"));
    mPresets->Add(Preset("B", "D2", "Bass"));
    mPresets->Add(Preset("C", "D1", "Keys"));
    PresetData other = Preset("D", "D", "keys");
    // Only this preset has the other instrument, so the plugin counts are 3 for solvane-x3 and 1
    // for solvane-fm.
    other.mId.mInstrumentId = kFmInstrumentId;
    mPresets->Add(other);
    mController->SelectPack("Night Pads");
    Run(&SoundDesignerModeController::ExportPackInfoToYaml);
    // Values pass through the YAML quoting: the name with a colon and the designer list, which
    // ends in a space, are quoted, while B, C and D stay plain.
    EXPECT_EQ(Exported("Night Pads_info.yml"),
              "---\n  product_id: TBD\n  slug: TBD\n  is_inapp: true\n  name: Night Pads\n  baseline: TBD\n"
              "  intro_phrase: TBD\n  sound_designer: \"D1 , D2 , \"\n  preset_count: 4\n  price: 500\n"
              "  title_color: 0xFFFF0000\n  bg_color: 0xFFFF0000\n  description: TBD\n\n  previewable: \n"
              "    - \n    - \n    - \n    - \n    - \n\n  all_presets: \n    - \"A: First\"\n    - B\n    - C\n    - D\n\n"
              "  sounds_distribution: \n    - type: bass\n      nb: 1\n    - type: keys\n      nb: 2\n"
              "    - type: keys\n      nb: 1\n\n  plugins_distribution: \n    - slug: solvane-x3\n      nb: 3\n"
              "    - slug: solvane-fm\n      nb: 1\n\n  demo_songs: \n    - title:\n      file:\n");
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
}

// Directory entries are left out and the names sorted, so a test can compare the result with a
// plain list of files.
std::vector<std::string> ZipEntries(const fs::path& archive)
{
    std::ifstream in(archive, std::ios::binary);
    Poco::Zip::ZipArchive zip(in);
    std::vector<std::string> names;
    for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it)
        if (it->second.isFile())
            names.push_back(it->first);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ExportTest, TheInAppPackageHoldsPresetsSamplesAndBundleAndIsZipped)
{
    // The sample lies outside the export folder, so finding it in the archive shows that the
    // export copied it there. Alpha refers to it by full path in a string value.
    const fs::path sample = mFolder.Path() / "Bell.wav";
    std::ofstream(sample) << "RIFF";
    PresetData a = GoodPreset("Alpha");
    a.mStringValues["Sample"] = sample.string();
    mPresets->Add(a);
    mPresets->Add(GoodPreset("Bravo"));
    mController->SelectPack("Night Pads");
    // Results of an earlier validation are not this export's errors.
    AddFileCheckResult(mController->mErrors, InvalidFile, "/earlier", 0);

    Run(&SoundDesignerModeController::ExportPackToInAppFormat);
    EXPECT_EQ(Status(), std::make_pair(std::string("Successfully exported Night Pads to InApp"), int(StatusInfo)));
    // The top folder is the stamp of the fixed clock. Presets and samples are grouped below it by
    // instrument slug, and the bundle carries the pack's name.
    const std::vector<std::string> expected = {"20240307_14h05/Night Pads.tonx",
                                               "20240307_14h05/presets/solvane-x3/Alpha",
                                               "20240307_14h05/presets/solvane-x3/Bravo",
                                               "20240307_14h05/samples/solvane-x3/Bell.wav"};
    EXPECT_EQ(ZipEntries(mExport.Path() / "Night Pads_InApp.zip"), expected);
    // The preset file is copied byte for byte, and the unpacked folder stays beside the zip.
    EXPECT_EQ(FileBytes(mExport.Path() / "Night Pads_InApp/20240307_14h05/presets/solvane-x3/Alpha"),
              FileBytes(mPresets->PathOf(a.mId)));

    // A lost sample ends the export with its name.
    fs::remove(sample);
    // The clock has not moved, so this run meets the folder and the zip of the first one under the
    // same names.
    Run(&SoundDesignerModeController::ExportPackToInAppFormat);
    EXPECT_EQ(Status(), std::make_pair("Error ! The sample " + sample.string() + " doesn't exist", int(StatusError)));
}

// A pack with no preset listed still makes its package, with an empty bundle.
TEST_F(ExportTest, AnEmptyPackMakesAPackageWithAnEmptyBundle)
{
    // This preset belongs to Night Pads, so the selected pack lists none although the browser is
    // not empty.
    mPresets->Add(GoodPreset("Alpha"));
    mController->SelectPack("Empty Pads");
    Run(&SoundDesignerModeController::ExportPackToInAppFormat);
    EXPECT_EQ(Status(), std::make_pair(std::string("Successfully exported Empty Pads to InApp"), int(StatusInfo)));
    EXPECT_EQ(ZipEntries(mExport.Path() / "Empty Pads_InApp.zip"),
              std::vector<std::string>{"20240307_14h05/Empty Pads.tonx"});
    std::vector<PresetData> back;
    const ImportReport report = JuceQuarvinLib::Import(
        (mExport.Path() / "Empty Pads_InApp/20240307_14h05/Empty Pads.tonx").string(), back, nullptr, ImportFileRules{});
    // An empty vector alone would not show that the bundle was readable, so the report is checked
    // too.
    EXPECT_TRUE(report.mRead) << "the bundle is one the import reads";
    EXPECT_TRUE(back.empty());
}

TEST_F(ExportTest, AnUnreadablePresetIsRecordedAndTheExportSaysSo)
{
    mPresets->Add(GoodPreset("Alpha"));
    PresetData broken = GoodPreset("Broken");
    // AddRaw stores these bytes as they are. The header is well formed and the data after it is
    // not, so the failure comes from reading the record.
    mPresets->AddRaw(broken.mId, "22 serialization::archive 10 0 7 garbage");
    mController->SelectPack("Night Pads");
    Run(&SoundDesignerModeController::ExportPackToInAppFormat);
    EXPECT_EQ(Status(), std::make_pair(std::string("Error Night PadsCheck _CONVERSION_INVALID.txt"), int(StatusError)));
    ASSERT_EQ(mController->mErrors.mResults[InvalidPresetData].size(), 1u);
    EXPECT_EQ(mController->mErrors.mResults[InvalidPresetData][0].mMessage, "Factory/Night Pads/Broken");
    // The unreadable preset does not stop the run: the package is still zipped, with two files in
    // it.
    EXPECT_EQ(ZipEntries(mExport.Path() / "Night Pads_InApp.zip").size(), 2u);
}

TEST_F(ExportTest, ValidationResultsAreWrittenWithTheirStampAndQuotedCells)
{
    PresetData preset = GoodPreset("Alpha");
    preset.mId.mComment = "Warm, wide.";
    preset.mId.mCharacteristics["Styles"] = {"Warm", "Dark"};
    // One error and one warning for the same preset show the order of the output: the errors come
    // first, then the warnings, each block closed by a blank line.
    AddPresetCheckResult(mController->mErrors, InvalidPack, "Other, for file", preset, 0);
    AddPresetCheckResult(mController->mWarnings, UnknownFxSlotValue, "[Marelto] Alpha", preset, 0);
    mController->SelectPack("Night Pads");
    std::ostringstream out;
    mController->WriteValidationResults(out);
    // The day is padded to two characters, so the 7th has two spaces before it. The message with a
    // comma is quoted, while the one that begins with a bracket is not.
    EXPECT_EQ(out.str(),
              "Validation of bank Night Pads on Thu Mar  7 14:05:00 2024\n\n"
              "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n"
              "Alpha,Quarvin,Night Pads,Solvane,Pad,\"Warm, wide.\",Invalid Pack,\"Other, for file\",\"Warm, Dark\"\n\n"
              "Alpha,Quarvin,Night Pads,Solvane,Pad,\"Warm, wide.\",Unknown FX slot value,[Marelto] Alpha,\"Warm, Dark\"\n\n");
}

TEST_F(ExportTest, TheParameterFilterReportsTheMatchesAndFillsTheResultList)
{
    // The values sit on the limits used below: 0.5 must match GreaterOrEqual 0.5, and 0.75 must
    // not match Greater 0.75. A float holds all three exactly, so the comparison and the printed
    // text are exact.
    for (const auto& [name, cutoff] : {std::pair<const char*, float>{"Alpha", 0.25f}, {"Bravo", 0.75f}, {"Charlie", 0.5f}})
    {
        PresetData preset = GoodPreset(name);
        preset.mValues["Cutoff"] = cutoff;
        mPresets->Add(preset);
    }
    mController->SelectPack("Night Pads");
    RunTask([this] { mController->FilterPresetsByParameterValue("Cutoff", GreaterOrEqual, 0.5f); });
    EXPECT_EQ(Status(), std::make_pair(std::string("2 presets match. See the result list"), int(StatusInfo)));
    const std::string bravo = mPresets->PathOf(GoodPreset("Bravo").mId);
    const std::string charlie = mPresets->PathOf(GoodPreset("Charlie").mId);
    EXPECT_EQ(mPresets->mResultList, (std::vector<std::string>{bravo, charlie}));
    EXPECT_EQ(Exported("Cutoff.csv"), "Preset,Value\n" + bravo + ",0.75\n" + charlie + ",0.5\n");

    RunTask([this] { mController->FilterPresetsByParameterValue("Cutoff", Greater, 0.75f); });
    EXPECT_EQ(Status(), std::make_pair(std::string("No preset match"), int(StatusWarning)));
    // A search without a match leaves the earlier result list in place.
    EXPECT_EQ(mPresets->mResultList.size(), 2u);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
