// The file drop target: wildcard translation, acceptance of real paths,
// drop signals and the colour and text of an aborted drag.
#include "UIControls/Files/FileDropTarget.h"

#include "UIControls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

struct WildcardCase
{
    const char* name;
    const char* wildcard;
    const char* regex;
};

class Wildcard : public ::testing::TestWithParam<WildcardCase>
{
};

// A star becomes ".*", a question mark "." and a semicolon "|". Other characters with a meaning in
// expressions are escaped, so "a+(b)?" matches a literal plus and parentheses followed by one
// character.
TEST_P(Wildcard, BecomesAnExpression)
{
    EXPECT_EQ(FileDropRules::WildcardToRegex(GetParam().wildcard), GetParam().regex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcard,
    ::testing::Values(WildcardCase{"StarDot", "*.wav", ".*\\.wav"},
                      WildcardCase{"Either", "*.wav;*.aif", ".*\\.wav|.*\\.aif"},
                      WildcardCase{"PlusParensQuestion", "a+(b)?", "a\\+\\(b\\)."},
                      WildcardCase{"Escaped", "$^[]\\/", "\\$\\^\\[\\]\\\\\\/"},
                      WildcardCase{"Plain", "kick", "kick"}, WildcardCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder with a few files to drag.
class DropPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests running side by side do not share a
        // folder.
        dir = fs::temp_directory_path() /
              ("solvane-drop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, so that the folder holds just the items
        // made here.
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        // The names cover an upper case ending, an accepted ending that is not last, and
        // characters special to expressions.
        for (const char* name : {"Kick.WAV", "kick.wav.txt", "a+(1).wav", "snare.wav", "hat.aif"})
            std::ofstream(dir / name) << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    juce::String P(const char* name) const { return juce::String((dir / name).string()); }

    // An empty wildcard sets no pattern at all, which lets every file name through. Setting an
    // empty expression instead would refuse them, since the whole path has to match.
    static FileDropTargetAttributes With(bool files, bool folders, bool multiple, const std::string& wildcard)
    {
        FileDropTargetAttributes a;
        a.acceptFiles = files;
        a.acceptFolders = folders;
        a.acceptMultiple = multiple;
        if (!wildcard.empty())
            a.SetPattern(FileDropRules::WildcardToRegex(wildcard));
        return a;
    }
    // Turns the names into full paths in the test folder, so patterns are tried against the whole
    // path. Names that do not exist are passed on as well.
    bool Accepts(const FileDropTargetAttributes& a, const std::vector<const char*>& names) const
    {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(P(name).toStdString());
        return FileDropRules::AcceptsPaths(a, paths);
    }

    fs::path dir;
};

TEST_F(DropPaths, WholePathMatchesInAnyCase)
{
    const auto wav = With(true, false, false, "*.wav");
    EXPECT_TRUE(Accepts(wav, {"Kick.WAV"}));
    EXPECT_FALSE(Accepts(wav, {"kick.wav.txt"}));
    // No leading star: the pattern must cover the path from its first character.
    EXPECT_FALSE(Accepts(With(true, false, false, "kick.wav"), {"Kick.WAV"}));
    // The wildcard becomes ".*a\+\(.\)\.wav": the leading star takes up the folder part, and the
    // plus and parentheses are taken literally.
    EXPECT_TRUE(Accepts(With(true, false, false, "*a+(?).wav"), {"a+(1).wav"}));
    EXPECT_TRUE(Accepts(With(true, false, false, "*.wav;*.aif"), {"hat.aif"}));
    EXPECT_TRUE(Accepts(With(true, false, false, ""), {"kick.wav.txt"}));
}

TEST_F(DropPaths, KindsAndCounts)
{
    EXPECT_TRUE(Accepts(With(false, true, false, ""), {"folder"}));
    EXPECT_FALSE(Accepts(With(false, true, false, ""), {"snare.wav"}));
    EXPECT_FALSE(Accepts(With(true, false, false, ""), {"folder"}));
    // Folders are never matched against the pattern.
    EXPECT_TRUE(Accepts(With(true, true, false, "*.wav"), {"folder"}));
    EXPECT_FALSE(Accepts(With(false, false, false, ""), {"snare.wav"}));
    // Both files match the pattern, so the refusal comes from the count alone.
    EXPECT_FALSE(Accepts(With(true, false, false, "*.wav"), {"snare.wav", "Kick.WAV"}));
    EXPECT_TRUE(Accepts(With(true, false, true, "*.wav"), {"snare.wav", "Kick.WAV"}));
    // One unsuitable item refuses the whole drag; it is not dropped from the list.
    EXPECT_FALSE(Accepts(With(true, false, true, "*.wav"), {"snare.wav", "kick.wav.txt"}));
    // An empty list has nothing to refuse, so it is accepted.
    EXPECT_TRUE(Accepts(With(true, false, false, "*.wav"), {}));
    // A missing path passes only when both kinds are accepted.
    EXPECT_FALSE(Accepts(With(true, false, false, ""), {"missing.wav"}));
    // The path passes although it does not end in .txt, because the pattern is tried only on
    // existing regular files.
    EXPECT_TRUE(Accepts(With(true, true, false, "*.txt"), {"missing.wav"}));
    // The device exists but is neither a regular file nor a folder, so accepting both kinds does
    // not let it in.
    EXPECT_FALSE(Accepts(With(true, true, false, ""), {"/dev/null"}));
}

TEST_F(DropPaths, DropEmitsOnePerItemAndOnceInAll)
{
    FileDropTarget target("Drop", With(true, false, true, ""));
    int each = 0, coords = 0, once = 0, joinedCount = 0;
    std::string joined;
    std::vector<std::tuple<std::string, int, int>> where;
    DeclarativeUI::SSignalSlotEntry entry;
    // The entry carries a pointer to the signal inside a boost::any. The cast must name the exact
    // signal type, as any other throws, so a changed signature ends the test here.
    ASSERT_TRUE(target.GetSignal("FileDropped", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string&) { ++each; });
    ASSERT_TRUE(target.GetSignal("FileDroppedCoords", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int, int)>*>(entry.value)->connect(
        [&](const std::string& path, int x, int y) {
            ++coords;
            where.emplace_back(path, x, y);
        });
    ASSERT_TRUE(target.GetSignal("FileDroppedVoid", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++once; });
    ASSERT_TRUE(target.GetSignal("MultipleFilesDropped", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& text) {
            ++joinedCount;
            joined = text;
        });
    // The handler is called directly, without a drag before it. Each path is signalled on its own
    // with the same position, while the plain and the joined signal come once for the whole drop.
    target.filesDropped(juce::StringArray(P("snare.wav"), P("hat.aif"), P("Kick.WAV")), 7, 9);
    EXPECT_EQ(each, 3);
    EXPECT_EQ(coords, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(joinedCount, 1);
    // The paths keep the order of the drop, with a semicolon between them and none at the end.
    EXPECT_EQ(joined, (P("snare.wav") + ";" + P("hat.aif") + ";" + P("Kick.WAV")).toStdString());
    ASSERT_EQ(where.size(), 3u);
    EXPECT_EQ(where[1], std::make_tuple(P("hat.aif").toStdString(), 7, 9));
}

TEST(FileDropBuild, AbortedDragRestoresTextAndColour)
{
    ControlsTests::BuiltInterface ui;
    ASSERT_TRUE(ui.Build("filedrop_gui.xml")) << ui.builder.GetLastError();
    auto* target = ui.Find<FileDropTarget>("Drop");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->hasPattern);
    // An empty list is enough here, as only the look during a drag is tested. Entering swaps in
    // the drag text and colour, and leaving must bring back both of the values from the gui file.
    target->fileDragEnter({}, 0, 0);
    EXPECT_EQ(target->GetText(), "Release to load");
    EXPECT_EQ(target->GetForegroundColour(), 0xFF40A0FFu);
    target->fileDragExit({});
    EXPECT_EQ(target->GetText(), "Drop a sample");
    EXPECT_EQ(target->GetForegroundColour(), 0xFF223344u);
}

TEST(FileDropBuild, ContradictoryOrInvalidPatternsStopTheBuild)
{
    {
        // Each interface has its own scope, so it is destroyed before the next one is built.
        ControlsTests::BuiltInterface ui;
        EXPECT_FALSE(ui.Build("filedrop_both_gui.xml"));
        EXPECT_NE(ui.builder.GetLastError().find("pattern and regex are mutually exclusive"), std::string::npos)
            << ui.builder.GetLastError();
    }
    {
        ControlsTests::BuiltInterface ui;
        EXPECT_FALSE(ui.Build("filedrop_bad_regex_gui.xml"));
        // The failed build must not leave the widget behind to be found by name.
        EXPECT_EQ(ui.Find<FileDropTarget>("Bad"), nullptr);
    }
    FileDropTargetAttributes attributes;
    // The bracket is never closed, so the expression cannot be compiled. The error arrives as the
    // project's own exception, and the pattern flag stays false, so a caller that catches it still
    // has attributes without a pattern.
    EXPECT_THROW(attributes.SetPattern("[a-"), ::Quarvin::CException);
    EXPECT_FALSE(attributes.hasPattern);
}

}  // namespace
