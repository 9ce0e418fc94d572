/*
 * Checks the file work behind the tutorial editor on real temporary folders: creating a tutorial,
 * exporting a set with its presets, and importing through a parser program. The import tests share
 * one fixture, which lays out the folders and hands ImportTutorials either a lambda that plays the
 * parser or the real child-process runner. Old tutorials are moved aside, the parser writes into
 * the output folder, and the result is then kept or undone. The last test reads the imported file
 * back with the player's own code.
 */
#include "TutorialTestSupport.h"

#include "Tutorials/TutoEditorFiles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

// The file's own names: its unity batch holds other test files.
namespace TutoEditorFilesTestsLocal
{

namespace
{
using namespace TutorialTests;
namespace Ed = Quarvin::JuceQuarvinLib::TutoEditor;

// Binary mode keeps line ends as stored, so comparisons are exact to the byte. A file that can't
// be opened reads as an empty string, so a comparison with real text fails instead of throwing.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TutoEditorFilesNameCase
{
    const char* name;
    bool plain;
};

class TutorialFileNames : public ::testing::TestWithParam<TutoEditorFilesNameCase>
{
};

TEST_P(TutorialFileNames, BecomeFilesOnlyAsOnePlainComponent)
{
    EXPECT_EQ(Ed::IsPlainFileName(GetParam().name), GetParam().plain) << GetParam().name;
}

// Spaces, quotes, an ampersand and a dollar sign are accepted. The refused names are the empty
// one, the two dot names and those with a separator; the backslash counts as one, although POSIX
// treats it as an ordinary character.
INSTANTIATE_TEST_SUITE_P(Cases, TutorialFileNames,
                         ::testing::Values(TutoEditorFilesNameCase{"Intro", true}, TutoEditorFilesNameCase{"My tour 'one' & $HOME", true},
                                           TutoEditorFilesNameCase{"", false}, TutoEditorFilesNameCase{"..", false}, TutoEditorFilesNameCase{".", false},
                                           TutoEditorFilesNameCase{"../escape", false}, TutoEditorFilesNameCase{"a/b", false},
                                           TutoEditorFilesNameCase{"a\\b", false}));

TEST(TutoEditorFiles, NewTutorialsAreTheTemplateOrACopyAndNeverReplaceAFile)
{
    TempFolder folder("files-new");
    std::string path;
    std::string error;
    // The empty source string asks for the built-in template. Path() ends in a slash, which the
    // plain string joins in these tests rely on.
    ASSERT_EQ(Ed::CreateTutorialFile(folder.Path(), "Intro", "", path, error), Ed::CreateResult::kCreated);
    EXPECT_EQ(path, folder.Path() + "Intro.xml");
    EXPECT_EQ(ReadAll(path), Ed::kTutorialTemplate);
    // The comparison above follows an edit of the template by itself; the fixed byte count also
    // catches an edit that changes its length.
    EXPECT_EQ(ReadAll(path).size(), 75u);

    std::string again;
    EXPECT_EQ(Ed::CreateTutorialFile(folder.Path(), "Intro", "", again, error), Ed::CreateResult::kExists);
    const std::string source = folder.Write("source.xml", "<rootnode>\n<screen title=\"x\"/></rootnode>");
    ASSERT_EQ(Ed::CreateTutorialFile(folder.Path(), "Copy", source, path, error), Ed::CreateResult::kCreated);
    EXPECT_EQ(ReadAll(path), ReadAll(source));
    EXPECT_EQ(Ed::CreateTutorialFile(folder.Path(), "../Out", "", path, error), Ed::CreateResult::kRefused);
    // Because Path() ends in a slash, the first parent_path() only drops that slash and the second
    // climbs to the folder where "../Out.xml" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(folder.Path()).parent_path().parent_path() / "Out.xml"));
    EXPECT_EQ(Ed::CreateTutorialFile(folder.Path() + "missing", "New", "", path, error), Ed::CreateResult::kNoFolder);
}

TEST(TutoEditorFiles, ExportAllWritesAFolderAndAnArchiveOfTheSameEntries)
{
    TempFolder folder("files-export");
    const std::string a = folder.Write("tutorials/a.xml", "<rootnode/>");
    const std::string b = folder.Write("tutorials/b.xml", "<rootnode><screen/></rootnode>");
    folder.Write("presets/Intro_Step2", "preset data");
    fs::create_directories(folder.Path() + "out");
    std::string zip;
    std::string error;
    // Each pair gives a source file and the name it gets in the export, so b.xml comes out as
    // "Unknown Host.xml". The time stamp is an argument, which makes the folder name below
    // predictable.
    ASSERT_TRUE(Ed::ExportAllTutorials({{a, "01_Tour"}, {b, "Unknown Host"}}, folder.Path() + "presets",
                                       folder.Path() + "out", "05-March_14-03-59", zip, error))
        << error;
    const std::string dir = folder.Path() + "out/export_tutorials_05-March_14-03-59";
    EXPECT_EQ(zip, dir + ".zip");
    EXPECT_EQ(ReadAll(dir + "/Unknown Host.xml"), ReadAll(b));
    EXPECT_EQ(ReadAll(dir + "/presets/Intro_Step2"), "preset data");

    juce::ZipFile archive{juce::File(zip)};
    std::set<std::string> entries;
    for (int i = 0; i < archive.getNumEntries(); ++i)
        entries.insert(archive.getEntry(i)->filename.toStdString());
    // The set makes the order of entries in the archive irrelevant. Entry names are relative to
    // the export folder: presets keep their subfolder, and the dated folder name is not a prefix.
    EXPECT_EQ(entries, (std::set<std::string>{"01_Tour.xml", "Unknown Host.xml", "presets/Intro_Step2"}));

    // The same second again: the folder exists, nothing is overwritten.
    EXPECT_FALSE(Ed::ExportAllTutorials({{a, "01_Tour"}}, folder.Path() + "presets", folder.Path() + "out",
                                        "05-March_14-03-59", zip, error));
    EXPECT_FALSE(error.empty());
}

class TutoEditorImport : public ::testing::Test
{
protected:
    TutoEditorImport() : folder("files-import")
    {
        fs::create_directories(folder.Path() + "data/Quarvin/parse_tuto");
        paths = Ed::DefaultImportPaths(folder.Path() + "data", folder.Path() + "res", folder.Path() + "res/gui_xml/tutorials");
    }

    // A parser stand-in: records its command, writes what it is told, exits with status.
    Ed::ProcessRunner Parser(int status, std::vector<std::string> writes)
    {
        // Status and file list are captured by value because the runner outlives the call to
        // Parser(). The fixture is captured by pointer, so paths is read only when the import runs
        // the parser.
        return [this, status, writes](const std::vector<std::string>& command, std::string& output) {
            commands.push_back(command);
            for (const auto& name : writes)
                std::ofstream(paths.outputFolder + name) << "<rootnode/>";
            output = "parser output";
            return status;
        };
    }
    // The stamp is fixed, so a test that looks here must import with "01-May_10-00-00".
    std::string Backup() const { return folder.Path() + "res/gui_xml/tutorials_backup_01-May_10-00-00/"; }

    TempFolder folder;
    Ed::ImportPaths paths;
    std::vector<std::vector<std::string>> commands;
};

TEST_F(TutoEditorImport, TheIdReachesTheParserAsOneArgumentAndTheOldFilesAreBackedUp)
{
    const std::string old = folder.Write("res/gui_xml/tutorials/Old.xml", "<rootnode>old</rootnode>");
    folder.Write("res/gui_xml/tutorials/notes.txt", "n");
    std::string message;
    // Quotes, a semicolon and a dollar sign would change the meaning of a shell command line. The
    // id must arrive as one untouched element of the argument list.
    const std::string id = "doc 'x' \"y\"; rm -rf $HOME";
    ASSERT_TRUE(Ed::ImportTutorials(paths, id, "01-May_10-00-00", Parser(0, {"New.xml"}), message));
    EXPECT_EQ(message, "Tutorials successfully parsed");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{paths.parserFolder + "parse_tuto", "-id", id, "-o",
                                                     folder.Path() + "res/gui_xml/tutorials/", "-token",
                                                     paths.parserFolder + "token.json"}));
    EXPECT_EQ(ReadAll(Backup() + "Old.xml"), "<rootnode>old</rootnode>");
    EXPECT_TRUE(fs::exists(Backup() + "notes.txt"));
    // The backup moves the old tutorial rather than copying it, so the tutorials folder no longer
    // has it.
    EXPECT_FALSE(fs::exists(old));
}

TEST_F(TutoEditorImport, AFailedRunRestoresTheTutorialsAndRemovesWhatItWrote)
{
    const std::string old = folder.Write("res/gui_xml/tutorials/Old.xml", "<rootnode>old</rootnode>");
    std::string message;
    EXPECT_FALSE(Ed::ImportTutorials(paths, "doc", "01-May_10-00-00", Parser(3, {"Half.xml"}), message));
    EXPECT_NE(message.find("restored"), std::string::npos) << message;
    EXPECT_EQ(ReadAll(old), "<rootnode>old</rootnode>");
    EXPECT_FALSE(fs::exists(paths.outputFolder + "Half.xml"));

    // Status 0 alone is no success: a run that wrote nothing is treated as failed, and the old
    // tutorial comes back here too.
    EXPECT_FALSE(Ed::ImportTutorials(paths, "doc", "01-May_10-00-01", Parser(0, {}), message));
    EXPECT_EQ(message, "Error parsing the tutorial, no file were generated. Check the Tuto ID.");
    EXPECT_EQ(ReadAll(old), "<rootnode>old</rootnode>");
}

TEST_F(TutoEditorImport, MissingIdOrParserStopsBeforeAnythingMovesAndNoTutorialMeansNoBackup)
{
    std::string message;
    EXPECT_FALSE(Ed::ImportTutorials(paths, "", "d", Parser(0, {"x.xml"}), message));
    EXPECT_EQ(message, "Error parsing the tutorial (internal).");
    // A text file is no tutorial, so there is nothing to back up and the file stays where it is.
    // In the earlier test notes.txt was moved because a tutorial lay beside it.
    folder.Write("res/gui_xml/tutorials/readme.txt", "r");
    ASSERT_TRUE(Ed::ImportTutorials(paths, "doc", "01-May_10-00-00", Parser(0, {"x.xml"}), message));
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_TRUE(fs::exists(paths.outputFolder + "readme.txt"));

    fs::remove_all(paths.parserFolder);
    EXPECT_FALSE(Ed::ImportTutorials(paths, "doc", "d", Parser(0, {"x.xml"}), message));
    EXPECT_EQ(message, "The parser hasn't been found in : " + paths.parserFolder);
    // Of the three imports only the second reached the parser; the empty id and the missing folder
    // both stopped before it was run.
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(TutoEditorImport, FilesTheOutputFolderHeldBeforeTheRunAreNoResult)
{
    const std::string readme = folder.Write("res/gui_xml/tutorials/readme.txt", "r");
    std::string message;
    EXPECT_FALSE(Ed::ImportTutorials(paths, "doc", "01-May_10-00-00", Parser(0, {}), message));
    EXPECT_EQ(message, "Error parsing the tutorial, no file were generated. Check the Tuto ID.");
    EXPECT_TRUE(fs::exists(readme));
}

// A file the player would not list (here one without ".xml") is no tutorial.
TEST_F(TutoEditorImport, OnlyAFileThePlayerListsIsAResult)
{
    const std::string old = folder.Write("res/gui_xml/tutorials/Old.xml", "<rootnode>old</rootnode>");
    std::string message;
    EXPECT_FALSE(Ed::ImportTutorials(paths, "doc", "01-May_10-00-00", Parser(0, {"Tour"}), message));
    EXPECT_EQ(message, "Error parsing the tutorial, no file were generated. Check the Tuto ID.");
    EXPECT_FALSE(fs::exists(paths.outputFolder + "Tour"));
    EXPECT_EQ(ReadAll(old), "<rootnode>old</rootnode>");
}

// The expected outcome of one document: the exit status, a part of the output, and the files left
// behind. The names in written must be in sorted order, since the test compares them with a sorted
// list.
struct ParserCase
{
    const char* name;
    std::string document;
    int status;
    const char* said;
    std::vector<std::string> written;
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class TutorialParser : public TutoEditorImport, public ::testing::WithParamInterface<ParserCase>
{
};

// The editor's own parser program on documents whose names would clash or
// cut a file name short.
TEST_P(TutorialParser, RefusesNamesThatWouldLoseATutorial)
{
    const ParserCase& c = GetParam();
    fs::copy_file(SOLVANE_PARSE_TUTO, paths.parserFolder + "parse_tuto");
    // The parser finds its document by id: "doc" leads to docs/doc.txt under its own folder.
    folder.Write("data/Quarvin/parse_tuto/docs/doc.txt", c.document);
    fs::create_directories(folder.Path() + "out");
    std::string output;
    // The program is first run directly, into a separate folder, because the import returns only
    // its own message and not the exit status or the parser's output.
    EXPECT_EQ(Ed::RunChildProcess({paths.parserFolder + "parse_tuto", "-id", "doc", "-o", folder.Path() + "out", "-token",
                                   paths.tokenFile},
                                  output),
              c.status);
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder.Path() + "out"))
        written.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);

    // Through the editor's import: a refusal is no success and the tutorials come back.
    const std::string old = folder.Write("res/gui_xml/tutorials/Old.xml", "<rootnode>old</rootnode>");
    std::string message;
    EXPECT_EQ(Ed::ImportTutorials(paths, "doc", "01-May_10-00-00", Ed::RunChildProcess, message), c.status == 0)
        << message;
    if (c.status == 0)
        EXPECT_EQ(message, "Tutorials successfully parsed");
    else
        EXPECT_EQ(ReadAll(old), "<rootnode>old</rootnode>") << message;
    std::set<std::string> listed;
    for (const auto& entry : fs::directory_iterator(paths.tutorialsFolder))
        listed.insert(entry.path().filename().string());
    // After a success the folder holds just the new files, as Old.xml went to the backup; after a
    // refusal it holds just Old.xml.
    EXPECT_EQ(listed, c.status == 0 ? std::set<std::string>(c.written.begin(), c.written.end())
                                    : std::set<std::string>{"Old.xml"});
}

// The explicit lengths 21 and 37 are needed because a string built from a plain literal would end
// at the NUL. A repeated name stops the whole document, so "Other" is not written either. A name
// with a NUL only drops its own tutorial: the status is 4 when none is left and 0 when "Good"
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialParser,
    ::testing::Values(
        ParserCase{"TwoOfOneName", "# Tour\n## One\na\n# Other\n## Two\nb\n# Tour\n## Three\nc\n", 4,
                   "parse_tuto: two tutorials are named \"Tour\"; nothing was written", {}},
        ParserCase{"NulInAName", std::string("# Tour\0.txt\n## One\na\n", 21), 4,
                   "parse_tuto: skipped tutorial \"Tour?.txt\"", {}},
        ParserCase{"NulBesideAGoodName", std::string("# Tour\0.txt\n## One\na\n# Good\n## Two\nb\n", 37), 0,
                   "parse_tuto: skipped tutorial \"Tour?.txt\"", {"Good.xml"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TutoEditorFiles, AChildProcessIsReadToItsEndAndStoppedAtTheDeadline)
{
    std::string output;
    EXPECT_EQ(Ed::RunChildProcess({"/bin/sh", "-c", "echo read; exit 3"}, output), 3);
    EXPECT_EQ(output, "read\n");
    // exec replaces the shell with sleep, so stopping the child stops the sleeper itself. Without
    // it the shell could leave behind a sleep that still holds the output pipe open.
    EXPECT_EQ(Ed::RunChildProcessUntil({"/bin/sh", "-c", "echo started; exec sleep 60"}, output, 200), -1);
    // The text from before the deadline is kept, and "read" from the first run is gone: the output
    // is replaced, not appended to.
    EXPECT_EQ(output, "started\n");
}

TEST_F(TutoEditorImport, TheEditorsParserTurnsADocumentIntoTutorialsThePlayerReads)
{
    fs::copy_file(SOLVANE_PARSE_TUTO, paths.parserFolder + "parse_tuto");
    // A single # starts a tutorial and ## starts a step. The '<' and '&' in the text must be
    // escaped in the XML, or the player could not parse the file.
    folder.Write("data/Quarvin/parse_tuto/docs/tour 'one'.txt", R"(# 04_Filter Tour
category: Sound Design
## The cutoff
components: Cutoff Knob;Resonance Knob
Turn the cutoff <down> & listen.
! Tips "quoted"
## Done
That is all.
# ../escape
## Never
)");
    folder.Write("res/gui_xml/tutorials/Old.xml", "<rootnode/>");
    std::string message;
    ASSERT_TRUE(Ed::ImportTutorials(paths, "tour 'one'", "01-May_10-00-00", Ed::RunChildProcess, message)) << message;
    // "../escape" would land one level above the tutorials folder, which is the place checked
    // here.
    EXPECT_FALSE(fs::exists(folder.Path() + "res/gui_xml/escape.xml"));

    std::vector<Tut::TutorialFile> files;
    Tut::ListTutorialFiles(paths.tutorialsFolder, files);
    // One file remains because the name "../escape" was not accepted and Old.xml was moved to the
    // backup.
    ASSERT_EQ(files.size(), 1u);
    std::vector<Tut::Tutorial> tutorials;
    bool categories = false;
    std::vector<uint32_t> ids;
    SShared shared;
    Tut::ReadTutorials(files, tutorials, categories, ids, shared, folder.Path());
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].mName, "04_Filter Tour");
    EXPECT_EQ(tutorials[0].mCategory, "Sound Design");
    ASSERT_EQ(tutorials[0].mSteps.size(), 2u);

    // A document that is not there: the parser fails and the tutorials come back.
    EXPECT_FALSE(Ed::ImportTutorials(paths, "missing", "01-May_10-00-01", Ed::RunChildProcess, message));
    // What comes back is the result of the first import, since that was the folder's content when
    // the second one began.
    EXPECT_TRUE(fs::exists(paths.tutorialsFolder + "/04_Filter Tour.xml"));
}

}  // namespace

} // namespace TutoEditorFilesTestsLocal
