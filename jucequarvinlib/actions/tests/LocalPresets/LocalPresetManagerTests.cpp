/*
 * Drives the preset manager through saving, loading, stepping, removing and notifying, against
 * real files and a builder that keeps parameter values in memory. The first fixture constructs the
 * manager by hand with two equal blocks of parameters, so a preset saved from one block can be
 * loaded into the other. The second fixture builds it from interface text, which covers how the
 * element finds its parameters and which mistakes fail the build. A preset index counts through
 * the factory list first and then the user list. Files written behind the manager's back become
 * visible to it only after RefreshPresetLists, so tests that place files by hand call that before
 * using an index.
 */
#include "UIActions/LocalPresets/LocalPresetManager.h"

#include "XmlActionTestSupport.h"

#include "basictools/tests/KilledSaves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace XmlActionTests;
using Quarvin::JuceQuarvinLib::LocalPresetGuiHandler;
using Quarvin::JuceQuarvinLib::LocalPresetManager;

namespace
{

constexpr uint32_t kNameA = 10;
constexpr uint32_t kNameB = 11;

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The count is passed apart from the parameters so that a test can make the two disagree. With
// params empty and count 0 the result is a valid preset that holds no values.
std::string Preset(const std::string& params, int count, const std::string& flag = "User")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"" + flag +
           "\"/><size nb-params=\"" + std::to_string(count) + "\"/>" + params + "</rootnode>";
}

// Keeps each notification as "target:name", so one vector comparison checks the number of calls,
// their order and their content.
class RecordingHandler : public LocalPresetGuiHandler
{
public:
    void OnPresetNameChanged(std::size_t target, const std::string& name) override
    {
        calls.push_back(std::to_string(target) + ":" + name);
    }
    std::vector<std::string> calls;
};

// Two envelopes of three float parameters each (1-3 and 4-6), each with a
// 16-byte preset-name parameter.
class LocalPresets : public ::testing::Test
{
protected:
    // Defaults are set to 0.5 so that a parameter reset to its default can be told from one left
    // at 0 or changed by a test. The name parameters become 16 zero bytes, which fixes the size
    // that names are padded to. SetBlocks gets the name ids in the same order as the blocks:
    // kNameA belongs to block 0 and kNameB to block 1.
    void SetUp() override
    {
        for (uint32_t id = 1; id <= 6; ++id)
            builder.params[id].defaultValue = 0.5f;
        for (uint32_t id : {kNameA, kNameB})
        {
            builder.params[id].isData = true;
            builder.params[id].data.assign(16, 0);
        }
        // Only the factory folder is made here. Tests that write to the user folder by other means
        // than a save or folder.Write must create it first.
        std::filesystem::create_directories(Factory());
        manager = std::make_unique<LocalPresetManager>("lpm", &builder,
                                                       std::vector<uint32_t>{kNameA, 1, 2, 3, kNameB, 4, 5, 6});
        manager->mExtension = "env";
        using Target = LocalPresetManager::Target;
        manager->SetBlocks({{Target{nullptr, 1}, Target{nullptr, 2}, Target{nullptr, 3}},
                            {Target{nullptr, 4}, Target{nullptr, 5}, Target{nullptr, 6}}},
                           {static_cast<int32_t>(kNameA), static_cast<int32_t>(kNameB)});
        manager->SetFolders(Factory(), User());
    }
    std::string Factory() const { return folder.Path() + "Factory/"; }
    std::string User() const { return folder.Path() + "User/"; }
    float Value(uint32_t id) { return builder.params[id].value; }
    void Set(uint32_t id, float value) { builder.params[id].value = value; }
    // Returns the whole parameter, including the zero bytes after the name. Tests that want just
    // the name compare through c_str(), which stops at the first zero.
    std::string NameOf(uint32_t id) { return std::string(builder.params[id].data.begin(), builder.params[id].data.end()); }
    // Adds up the logged changes of the six value parameters. The name parameters are left out, so
    // a change to a name doesn't show in this count.
    std::size_t Edits()
    {
        std::size_t count = 0;
        for (uint32_t id = 1; id <= 6; ++id)
            count += builder.params[id].log.size();
        return count;
    }

    // The order of these members matters: builder takes pointers to root and presets, and manager
    // takes one to builder. Members are destroyed in reverse, so the manager goes first while
    // everything it points to still exists.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    PresetsWithUndo presets;
    Builder builder{&root, &presets};
    JuceTestSupport::TempFolder folder;
    std::unique_ptr<LocalPresetManager> manager;
};

TEST_F(LocalPresets, SavedPresetLoadsIntoAnotherTargetAsOneUndoStep)
{
    Set(1, 0.125f);
    Set(2, 0.25f);
    Set(3, 1.0f);
    ASSERT_TRUE(manager->SavePreset("Bass 1", 0, true)) << manager->GetErrorMessage();
    EXPECT_EQ(manager->GetUserPresets(), std::vector<std::string>{"Bass 1"});
    // The 6 characters of the name are followed by 10 zero bytes, which fill the 16-byte
    // parameter.
    EXPECT_EQ(NameOf(kNameA), std::string("Bass 1") + std::string(10, '\0'));
    const std::string file = ReadFile(User() + "Bass 1.env");
    EXPECT_NE(file.find("<protection flag=\"User\""), std::string::npos) << file;
    EXPECT_NE(file.find("nb-params=\"3\""), std::string::npos) << file;
    // The id in the file is the position within the block, not the parameter's own id: parameter 2
    // is second in block 0 and is written as id 1. This is what lets the same file load into block
    // 1.
    EXPECT_NE(file.find("id=\"1\" value=\"0.250000\""), std::string::npos) << file;

    // Values go over by position, so what was saved from parameters 1, 2 and 3 lands in 4, 5 and
    // 6.
    ASSERT_TRUE(manager->LoadPreset(0, 1)) << manager->GetErrorMessage();
    EXPECT_FLOAT_EQ(Value(4), 0.125f);
    EXPECT_FLOAT_EQ(Value(5), 0.25f);
    EXPECT_FLOAT_EQ(Value(6), 1.0f);
    EXPECT_EQ(NameOf(kNameB).c_str(), std::string("Bass 1"));
    EXPECT_EQ(manager->GetCurrentTarget(), 1u);
    // The log holds the load alone, so the save before it opened no undo step, and the three
    // changed values share a single begin and end.
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"begin Load Bass 1", "end"}));
}

TEST_F(LocalPresets, AllTargetsTravelTogetherAndVerboseFilesNameTheirValues)
{
    manager->mVerboseSave = true;
    // With this flag the target passed to a save or load no longer limits which parameters take
    // part. The preset is saved from target 1 and loaded into target 0, yet parameters of both
    // blocks come back.
    manager->mSaveAllTargets = true;
    Set(4, 0.75f);
    ASSERT_TRUE(manager->SavePreset("All", 1, false));
    const std::string file = ReadFile(User() + "All.env");
    EXPECT_NE(file.find("nb-params=\"6\""), std::string::npos) << file;
    // Positions run on across the blocks, so parameter 4, the first of block 1, gets id 3.
    EXPECT_NE(file.find("param-name=\"param\" mapped-value=\"0.750000\" id=\"3\" value=\"0.750000\""),
              std::string::npos)
        << file;
    // Both values are moved away from what was saved, so the checks below can pass only if the
    // load restores them.
    Set(4, 0.0f);
    Set(1, 0.9f);
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Value(4), 0.75f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
}

TEST_F(LocalPresets, FileWithFewerParametersResetsTheRest)
{
    folder.Write("Factory/Half.env", Preset("<param id=\"0\" value=\"0.1\"/><param id=\"1\" value=\"0.2\"/>", 2));
    folder.Write("Factory/Empty.env", Preset("", 0));
    manager->RefreshPresetLists();
    // Set to something other than the default of 0.5, so the check after loading shows a reset and
    // not an untouched value.
    Set(3, 0.9f);
    ASSERT_TRUE(manager->LoadPreset(1, 0));  // Half, after Empty
    EXPECT_FLOAT_EQ(Value(1), 0.1f);
    EXPECT_FLOAT_EQ(Value(2), 0.2f);
    EXPECT_FLOAT_EQ(Value(3), 0.5f);
    Set(1, 0.9f);
    // The file has no values, so parameter 1 goes from 0.9 to its default, and the name is still
    // updated.
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_EQ(NameOf(kNameA).c_str(), std::string("Empty"));
}

struct BadFile
{
    const char* label;
    std::string text;
    int32_t code;
};

// The base fixture already derives from testing::Test, so only the parameter interface is added
// here. TestWithParam would bring in a second Test base.
class LocalPresetBadFiles : public LocalPresets, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(LocalPresetBadFiles, AreRefusedWithACodeAndChangeNothing)
{
    folder.Write("User/Bad.env", GetParam().text);
    manager->RefreshPresetLists();
    // Starts as true so that the check below fails if the call throws before it can assign a
    // result.
    bool loaded = true;
    EXPECT_NO_THROW(loaded = manager->LoadPreset(0, 0));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(manager->GetLastError(), GetParam().code) << manager->GetErrorMessage();
    // The ParamWithoutValue case has a usable first value and a broken second one. No edits at all
    // means the whole file is checked before the first parameter is changed.
    EXPECT_EQ(Edits(), 0u);
    EXPECT_TRUE(presets.undo.log.empty());
}

// Code 3 covers text that can't be parsed or has no rootnode. Code 4 covers a document with the
// right root whose size or parameters are unusable, such as a count of 3 with only two param
// elements.
INSTANTIATE_TEST_SUITE_P(
    LocalPresetManager, LocalPresetBadFiles,
    ::testing::Values(BadFile{"EmptyFile", "", 3}, BadFile{"Malformed", "<rootnode><size nb-params=\"1\">", 3},
                      BadFile{"NoRootnode", "<other/>", 3},
                      BadFile{"NoSize", "<rootnode><param value=\"1\"/></rootnode>", 4},
                      BadFile{"SizeWithoutCount", "<rootnode><size/></rootnode>", 4},
                      BadFile{"CountDisagrees", Preset("<param value=\"1\"/><param value=\"1\"/>", 3), 4},
                      BadFile{"ParamWithoutValue", Preset("<param id=\"0\" value=\"1\"/><param id=\"1\"/>", 2), 4}),
    [](const auto& info) { return std::string(info.param.label); });

// One preset and two targets exist here, so preset 1 and target 2 are the first indices out of
// range. The same bad target gives a different code for a load than for a save.
TEST_F(LocalPresets, OutOfRangeIndicesAndMissingFilesGiveTheirCodes)
{
    folder.Write("User/Gone.env", Preset("", 0));
    manager->RefreshPresetLists();
    EXPECT_FALSE(manager->LoadPreset(0, 2));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCannotLoadSave);
    EXPECT_FALSE(manager->SavePreset("x", 2, false));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCannotCreate);
    EXPECT_FALSE(manager->LoadPreset(1, 0));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kFileNotFound);
    // The lists aren't refreshed after this, so index 0 still names the deleted file. The load
    // therefore gets past the index check and fails on reading, with kCorrupted and not
    // kFileNotFound.
    std::filesystem::remove(User() + "Gone.env");
    EXPECT_FALSE(manager->LoadPreset(0, 0));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCorrupted);
    // A code without a message gives empty text.
    EXPECT_EQ(LocalPresetManager::ErrorText(11), "");
}

TEST_F(LocalPresets, SaveRefusesNamesThatLeaveTheUserFolder)
{
    for (const std::string name : {"", ".", "..", "../evil", "a/b", "a\\b", ".hidden"})
    {
        EXPECT_FALSE(manager->SavePreset(name, 0, false)) << name;
        EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kInvalidName) << name;
    }
    // This is where "../evil" would end up when joined to the user folder, one level above it.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "evil.env"));
    EXPECT_TRUE(manager->GetUserPresets().empty());
}

TEST_F(LocalPresets, MustBeNewKeepsAnExistingFileElseItIsOverwritten)
{
    Set(1, 0.25f);
    ASSERT_TRUE(manager->SavePreset("Lead", 0, true));
    // The full text is kept so that the refused save can be shown to have left every byte alone.
    // Parameter 1 is changed first, because an unwanted write with the same values would go
    // unnoticed.
    const std::string before = ReadFile(User() + "Lead.env");
    Set(1, 0.75f);
    EXPECT_FALSE(manager->SavePreset("Lead", 0, true));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kAlreadyExisting);
    EXPECT_EQ(ReadFile(User() + "Lead.env"), before);
    ASSERT_TRUE(manager->SavePreset("Lead", 0, false));
    EXPECT_NE(ReadFile(User() + "Lead.env").find("value=\"0.750000\""), std::string::npos);
}

TEST_F(LocalPresets, ASaveKilledMidwayLeavesTheOldOrTheNewPreset)
{
    // Odd rounds save 0.75 and even rounds 0.25, so each round writes content that differs from
    // the round before it.
    KilledSaves::ExpectWholeFileAfterKills(User() + "Lead.env", [this](int round) {
        Set(1, round % 2 == 1 ? 0.75f : 0.25f);
        manager->SavePreset("Lead", 0, false);
    });
}

TEST_F(LocalPresets, ASaveOverALinkIsRefusedAndTheLinkedFileKept)
{
    // The link is created directly on disk, so its folder has to exist before any save has run.
    std::filesystem::create_directories(User());
    std::ofstream(folder.Path() + "elsewhere.txt") << "keep";
    std::filesystem::create_symlink(folder.Path() + "elsewhere.txt", User() + "Lead.env");
    EXPECT_FALSE(manager->SavePreset("Lead", 0, false));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCannotCreate);
    // Both ends are checked: the file behind the link keeps its text, and the link itself isn't
    // replaced by a regular file.
    EXPECT_EQ(ReadFile(folder.Path() + "elsewhere.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(User() + "Lead.env"));
}

// The combined indices are 0 for Locked, 1 for Loose and 2 for Broken, the first user preset. What
// decides is the flag inside the file, compared with its case, and not the folder: Loose lies in
// the factory folder but says "factory" and can be removed. Index 2 is tried before 1, because
// removing 1 would move Broken down a place.
TEST_F(LocalPresets, RemovalFollowsTheProtectionFlagAndKeepsUnreadableFiles)
{
    folder.Write("Factory/Locked.env", Preset("", 0, "Factory"));
    folder.Write("Factory/Loose.env", Preset("", 0, "factory"));
    folder.Write("User/Broken.env", "");
    manager->RefreshPresetLists();
    ASSERT_EQ(manager->GetFactoryPresets(), (std::vector<std::string>{"Locked", "Loose"}));
    EXPECT_FALSE(manager->RemovePreset(0));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kFactoryNotRemovable);
    EXPECT_TRUE(std::filesystem::exists(Factory() + "Locked.env"));
    // Without readable content there is no flag to consult, so the file stays where it is.
    EXPECT_FALSE(manager->RemovePreset(2));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCannotOpen);
    EXPECT_TRUE(std::filesystem::exists(User() + "Broken.env"));
    EXPECT_TRUE(manager->RemovePreset(1));  // an unknown flag counts as user
    // The list is already up to date here without a call to RefreshPresetLists, so a successful
    // removal renews it.
    EXPECT_EQ(manager->GetFactoryPresets(), std::vector<std::string>{"Locked"});
    EXPECT_FALSE(manager->RemovePreset(5));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kFileNotFound);
}

TEST_F(LocalPresets, FailedDeleteIsReportedNotClaimed)
{
    // The test relies on the system refusing the delete, which it doesn't do for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    folder.Write("User/Kept.env", Preset("", 0));
    manager->RefreshPresetLists();
    // Deleting a file needs write permission on its folder, not on the file. The folder stays
    // readable, so the preset can still be opened and its flag checked before the delete fails.
    std::filesystem::permissions(User(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(manager->RemovePreset(0));
    EXPECT_EQ(manager->GetLastError(), LocalPresetManager::kCannotWrite);
    // Given back before the test ends, so the folder's content can be deleted again.
    std::filesystem::permissions(User(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(std::filesystem::exists(User() + "Kept.env"));
}

// Parameter 3 becomes a 16-byte data parameter in a block whose other two are floats, so one file
// carries both kinds. On saving, 16 bytes become 24 Base64 characters, the last two being padding.
// On loading, "AQIDBA==" gives only the bytes 1 to 4, and the remaining 12 are filled with zeros.
TEST_F(LocalPresets, DataParametersTravelAsBase64PaddedToTheirSize)
{
    builder.params[3].isData = true;
    builder.params[3].data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(manager->SavePreset("Data", 0, false));
    EXPECT_NE(ReadFile(User() + "Data.env").find("value=\"AQIDBAUGBwgJCgsMDQ4PEA==\""), std::string::npos);
    folder.Write("User/Short.env", Preset("<param value=\"0\"/><param value=\"0\"/><param value=\"AQIDBA==\"/>", 3));
    manager->RefreshPresetLists();
    // "Data" sorts before "Short", so the file written by hand has index 1.
    ASSERT_TRUE(manager->LoadPreset(1, 0));
    std::vector<uint8_t> expected(16, 0);
    expected[0] = 1, expected[1] = 2, expected[2] = 3, expected[3] = 4;
    EXPECT_EQ(builder.params[3].data, expected);
}

// With three presets, stepping back from the first wraps to index 2, and stepping on from there
// wraps to 0. LoadIdx doesn't wrap: 3 and -1 are both out of range and leave the current preset at
// 1.
TEST_F(LocalPresets, SlotsStepThroughThePresetsAndWrap)
{
    for (const char* name : {"a", "b", "c"})
        folder.Write(std::string("Factory/") + name + ".env", Preset("", 0));
    manager->RefreshPresetLists();
    CallSlot(*manager, "LoadPrevious");
    EXPECT_EQ(manager->GetCurrentPreset(), 2u);
    CallSlot(*manager, "LoadNext");
    EXPECT_EQ(manager->GetCurrentPreset(), 0u);
    CallSlot(*manager, "LoadIdx", 1);
    EXPECT_EQ(manager->GetCurrentPreset(), 1u);
    CallSlot(*manager, "LoadIdx", 3);
    CallSlot(*manager, "LoadIdx", -1);
    EXPECT_EQ(manager->GetCurrentPreset(), 1u);
}

TEST_F(LocalPresets, HandlersHearPresetNameChangesOfTheirBlock)
{
    RecordingHandler first;
    // Held by pointer so that it can be destroyed in the middle of the test, while the manager is
    // still in use.
    auto second = std::make_unique<RecordingHandler>();
    manager->AddHandler(&first);
    manager->AddHandler(second.get());
    EXPECT_EQ(first.mLocalPresetManager, manager.get());
    // The name ends at the first zero byte, so the "x" after it must not reach the handlers.
    builder.params[kNameB].data = {'W', 'a', 'r', 'm', 0, 'x'};
    manager->UpdateViewFromModel(kNameB);
    // Parameter 1 holds a value, not a name, so this update adds no call.
    manager->UpdateViewFromModel(1);
    EXPECT_EQ(first.calls, std::vector<std::string>{"1:Warm"});
    // The update that follows would call into a destroyed object if the handler stayed registered
    // with the manager.
    second.reset();  // a handler that goes is no longer told
    manager->UpdateViewFromModel(kNameA);
    EXPECT_EQ(first.calls.size(), 2u);
    // A handler that outlives its manager no longer reaches it when it goes.
    manager.reset();
    EXPECT_EQ(first.mLocalPresetManager, nullptr);
}

// A macro and not a constant, because adjacent string literals are joined only when they are
// literals at compile time.
#define kBlock "<controlled-block><controlled param=\"1\"/></controlled-block>"

// The element read from an interface file, with the user data in a temp folder.
class LocalPresetElement : public ::testing::Test
{
protected:
    // The variable must be set before Build, since the manager works out its user folder while the
    // element is being built. The old value is copied into a string because setenv may invalidate
    // the pointer getenv returned.
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_DATA_HOME");
        mPrevious = previous ? previous : "";
        ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    }
    void TearDown() override
    {
        mPrevious.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", mPrevious.c_str(), 1);
    }
    // The interface always contains a label titled "plain" that has no parameter. Tests use it as
    // a name that can be found but gives nothing to control, and as a widget of the wrong kind for
    // a handler.
    bool Build(const std::string& manager)
    {
        return builder.BuildText(Interface("<label title=\"plain\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>", manager));
    }

    JuceTestSupport::TempFolder data;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};

private:
    std::string mPrevious;
};

TEST_F(LocalPresetElement, BuildsWithUserPresetsInTheDataFolder)
{
    ASSERT_TRUE(Build("<localpresetmanager title=\"lpm\" extension=\"env\" path=\"Presets/Env\">"
                      "<controlled-block><controlled param=\"1\"/><controlled param=\"2\"/></controlled-block>"
                      "<controlled-block><controlled name=\"nothing\"/></controlled-block>"
                      "</localpresetmanager>"))
        << builder.GetLastError();
    auto* manager = Action<LocalPresetManager>(builder, "lpm");
    ASSERT_NE(manager, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // folder path begins with the temporary data folder.
    EXPECT_EQ(manager->GetUserFolder().rfind(data.Path(), 0), 0u) << manager->GetUserFolder();
    EXPECT_TRUE(std::filesystem::is_directory(manager->GetUserFolder()));
    // Neither block names a parameter for the preset name, and each is then recorded as -1. The
    // second block still counts, although its only name matches no widget.
    EXPECT_EQ(manager->GetPresetNameParamIds(), (std::vector<int32_t>{-1, -1}));
    builder.params[1].value = 0.3f;
    ASSERT_TRUE(manager->SavePreset("One", 0, false));
    builder.params[1].value = 0.0f;
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.3f);
}

// Knob A sits directly in Box, and knob B one level deeper in Inner. Both are set to 1, saved,
// cleared to 0 and loaded, so the test fails if the search stops at the direct children.
TEST_F(LocalPresetElement, RecursiveTargetTakesEveryBoundWidgetBelowIt)
{
    ASSERT_TRUE(builder.BuildText(Interface(
        "<smartcomponent title=\"Box\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
        "<knob title=\"A\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"1\"/>"
        "<smartcomponent title=\"Inner\" x=\"0\" y=\"40\" w=\"100\" h=\"40\">"
        "<knob title=\"B\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"2\"/></smartcomponent>"
        "</smartcomponent>",
        "<localpresetmanager title=\"lpm\" extension=\"env\" path=\"Presets/Env\">"
        "<controlled-block><controlled name=\"Box\" recursive=\"1\"/></controlled-block>"
        "</localpresetmanager>")))
        << builder.GetLastError();
    auto* manager = Action<LocalPresetManager>(builder, "lpm");
    ASSERT_NE(manager, nullptr);
    builder.params[1].value = 1.0f;
    builder.params[2].value = 1.0f;
    ASSERT_TRUE(manager->SavePreset("Both", 0, false));
    builder.params[1].value = 0.0f;
    builder.params[2].value = 0.0f;
    ASSERT_TRUE(manager->LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(builder.params[1].value, 1.0f);
    EXPECT_FLOAT_EQ(builder.params[2].value, 1.0f) << "the nested widget belongs to the target";
}

// Names that give no parameter do not fail the interface: without a block
// every load and save fails; an empty block saves and loads an empty list.
TEST_F(LocalPresetElement, AManagerWithoutBlocksIsBuiltAndItsLoadsAndSavesFail)
{
    ASSERT_TRUE(Build("<localpresetmanager title=\"lpm\" extension=\"e\" path=\"p\"/>")) << builder.GetLastError();
    auto* bare = Action<LocalPresetManager>(builder, "lpm");
    ASSERT_NE(bare, nullptr);
    // With no blocks even target 0 is out of range, so the save and the load give the same errors
    // as a bad target does elsewhere.
    EXPECT_FALSE(bare->SavePreset("One", 0, false));
    EXPECT_EQ(bare->GetErrorMessage(), "Could not create file.");
    EXPECT_FALSE(bare->LoadPreset(0, 0));
    EXPECT_EQ(bare->GetErrorMessage(), "Could not load/save parameters.");
}

// "plain" exists but has no parameter, and "nothing" doesn't exist at all. The block remains as
// target 0 with an empty list, while target 1 is out of range.
TEST_F(LocalPresetElement, ABlockWhoseNamesGiveNoParameterSavesAndLoadsNothing)
{
    ASSERT_TRUE(Build("<localpresetmanager title=\"named\" extension=\"e\" path=\"q\"><controlled-block>"
                      "<controlled name=\"plain\"/><controlled name=\"nothing\"/></controlled-block>"
                      "</localpresetmanager>"))
        << builder.GetLastError();
    auto* named = Action<LocalPresetManager>(builder, "named");
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(named->SavePreset("Empty", 0, false)) << named->GetErrorMessage();
    EXPECT_TRUE(named->LoadPreset(0, 0)) << named->GetErrorMessage();
    EXPECT_FALSE(named->LoadPreset(0, 1));
    EXPECT_EQ(named->GetLastError(), 1);
}

// error needs to be only part of the message the builder reports, so a case can give a single word
// such as "extension".
struct ElementError
{
    const char* label;
    std::string element;
    std::string error;
};

class LocalPresetElementErrors : public LocalPresetElement, public ::testing::WithParamInterface<ElementError>
{
};

TEST_P(LocalPresetElementErrors, FailTheBuild)
{
    EXPECT_FALSE(Build(GetParam().element));
    EXPECT_NE(builder.GetLastError().find(GetParam().error), std::string::npos) << builder.GetLastError();
}

// The two handler cases differ in what the lookup finds: "x" matches nothing, while "plain" finds
// the label, which isn't a GuiHandler. Cases that aren't about blocks include a valid one through
// kBlock, so the fault under test is the one that is reported.
INSTANTIATE_TEST_SUITE_P(
    LocalPresetManager, LocalPresetElementErrors,
    ::testing::Values(
        ElementError{"NameAndParam",
                     "<localpresetmanager title=\"lpm\" extension=\"e\" path=\"p\"><controlled-block>"
                     "<controlled name=\"plain\" param=\"1\"/></controlled-block></localpresetmanager>",
                     "lpm: controlled can't have both 'name' and 'param' attribute."},
        ElementError{"NeitherNameNorParam",
                     "<localpresetmanager title=\"lpm\" extension=\"e\" path=\"p\"><controlled-block>"
                     "<controlled/></controlled-block></localpresetmanager>",
                     "lpm: controlled requires either 'name' or 'param' attribute."},
        ElementError{"EmptyPath", "<localpresetmanager title=\"lpm\" extension=\"e\" path=\"\">" kBlock "</localpresetmanager>",
                     "Local Preset Manager : The preset path is empty."},
        ElementError{"MissingExtension", "<localpresetmanager title=\"lpm\" path=\"p\">" kBlock "</localpresetmanager>", "extension"},
        ElementError{"HandlerNotFound", "<localpresetmanager title=\"lpm\" extension=\"e\" path=\"p\" handler=\"x\">" kBlock "</localpresetmanager>",
                     "Local Preset Manager : handler x not found."},
        ElementError{"HandlerOfAnotherKind",
                     "<localpresetmanager title=\"lpm\" extension=\"e\" path=\"p\" handler=\"plain\">" kBlock "</localpresetmanager>",
                     "Local Preset Manager : handler plain not a GuiHandler."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
