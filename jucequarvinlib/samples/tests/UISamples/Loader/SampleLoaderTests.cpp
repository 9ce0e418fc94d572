// The sample loader: its texts as tables, then built over a fake samples
// manager with generated files of known durations.
#include "UISamples/Loader/SampleLoader.h"

#include "../SamplesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{
using namespace SampleViewsTests;
using Samples::SampleLoader;
namespace LT = Samples::LoaderText;

// One input path and the three texts expected from it. shortName differs from noExt for two of the
// rows, a path ending in a separator and the ".." folder.
struct NameCase
{
    const char* path;
    const char* file;
    const char* noExt;
    const char* shortName;
};

class LoaderNames : public ::testing::TestWithParam<NameCase>
{
};

// Runs the three functions on the same path, so each row shows where they part ways.
TEST_P(LoaderNames, FileShortAndExtensionless)
{
    const auto& c = GetParam();
    EXPECT_EQ(LT::FileName(c.path), c.file);
    EXPECT_EQ(LT::FileNameNoExtension(c.path), c.noExt);
    EXPECT_EQ(LT::ShortName(c.path), c.shortName);
}

// The rows fix the edge cases. Both slash and backslash separate folders. Just the last extension
// goes, so "snare.tar.wav" gives "snare.tar", and ".hidden" counts as all extension and gives an
// empty name. A path ending in a slash has no file name, yet ShortName falls back to the folder's
// name. For ".." the extensionless name stays whole while the short name is ".".
INSTANTIATE_TEST_SUITE_P(Paths, LoaderNames,
                         ::testing::Values(NameCase{"/a/b/kick.wav", "kick.wav", "kick", "kick"},
                                           NameCase{"C:\\s\\snare.tar.wav", "snare.tar.wav", "snare.tar", "snare.tar"},
                                           NameCase{"/a/noext", "noext", "noext", "noext"},
                                           NameCase{"/a/.hidden", ".hidden", "", ""},
                                           NameCase{"/a/..", "..", "..", "."},
                                           NameCase{"/a/folder/", "", "", "folder"},
                                           NameCase{"", "", "", ""}));

TEST(LoaderTexts, DurationsAndRefusals)
{
    // Leading spaces are skipped and reading stops at the first character that is no digit, so the
    // unit is ignored. Text without a number and negative numbers both give 0, and a number too
    // large for 64 bits saturates instead of wrapping.
    EXPECT_EQ(LT::ParseDuration("  1500ms"), 1500u);
    EXPECT_EQ(LT::ParseDuration("abc"), 0u);
    EXPECT_EQ(LT::ParseDuration("-5"), 0u);
    EXPECT_EQ(LT::ParseDuration("99999999999999999999999"), UINT64_MAX);
    uint64_t ms = 0;
    // 44100 frames x 1000 / 44100 Hz = 1000 ms.
    EXPECT_TRUE(LT::DurationMs(44100, 44100, ms));
    EXPECT_EQ(ms, 1000u);
    EXPECT_FALSE(LT::DurationMs(INT64_MAX, 44100, ms)) << "frames x 1000 overflows";
    // A sample without frames is a failure, not a duration of 0 ms.
    EXPECT_FALSE(LT::DurationMs(0, 44100, ms));
    // The two texts round differently: TooLong drops the fraction, so 2500 ms reads as 2 seconds,
    // while TooShort keeps it without trailing zeros, so 1500 gives 1.5 and 2000 gives 2. The
    // space at the end is part of the text.
    EXPECT_EQ(LT::TooLong(2500), "Sample is longer than 2 seconds ");
    EXPECT_EQ(LT::TooShort(1500), "Sample is shorter than 1.5 seconds ");
    EXPECT_EQ(LT::TooShort(2000), "Sample is shorter than 2 seconds ");
    EXPECT_EQ(LT::TooShort(1), "Sample is shorter than 0.001 seconds ");
    EXPECT_EQ(LT::StatusText(6), "File not found on filesystem");
    // A status without a text gives an empty string; the status test below relies on this when it
    // sends 9 to clear an error.
    EXPECT_EQ(LT::StatusText(9), "");
    EXPECT_EQ(LT::ParentFolder("/a/b/c.wav"), "/a/b");
    // A bare file name has no separator to cut at, so its folder is empty.
    EXPECT_EQ(LT::ParentFolder("c.wav"), "");
}

// Stands in for the real manager with a map of paths by parameter id and the file system as judge
// of what exists. The methods the tests do not depend on return a fixed false, 0 or empty value.
class FakeSamplesManager : public ISamplesManager
{
public:
    bool AddPathToIndexer(int32_t, const std::string&, int32_t&, int32_t) override { return false; }
    bool SplitPathOnFactoryIndexer(const std::string&, std::string&, std::string&, int32_t&) override { return false; }
    // The path is written even when the file is missing; the result alone tells the two apart, 0
    // for found and 6 for the status worded "File not found on filesystem".
    int32_t ResolveSamplePath(const AudioSample& sample, std::string& path) override
    {
        path = sample.GetPath();
        return std::filesystem::exists(path) ? 0 : 6;
    }
    bool SetIndexerNode(int32_t, int32_t, const std::string&, int32_t) override { return false; }
    int32_t ApplyAudioSample(const AudioSample&, uint32_t, bool, std::string&) override { return 0; }
    // Records and stores the path before looking for the file, so a failed load also shows up in
    // calls and stored. An empty path means clearing the sample and succeeds. Listeners are not
    // told from here; tests do that through Tell.
    int32_t SetSampleFromPath(const std::string& filePath, uint32_t id, bool) override
    {
        calls.emplace_back(filePath, id);
        stored[id] = filePath;
        return filePath.empty() || std::filesystem::exists(filePath) ? 0 : 6;
    }
    int32_t SetProcessorPath(const std::string&, uint32_t) override { return 0; }
    std::string GetFactorySamplesFolder() override { return {}; }
    // An id that was not stored yet gets an empty entry from the map, so it reads as a sample with
    // an empty path.
    AudioSample GetAudioSample(uint32_t id) override { return AudioSample(stored[id], -1, -1); }
    const std::vector<uint32_t>& GetSampleParameters() const override { return ids; }
    const std::vector<std::string>& GetSampleExtensions() const override { return extensions; }
    // Sends one status to every listener whatever parameter it shows; picking out its own id is
    // the listener's job. The loop runs over a copy of the set, so a listener may register or
    // unregister during the call without breaking the iteration.
    void Tell(uint32_t id, int32_t status, const std::string& path)
    {
        for (auto* listener : std::set<IListener*>(mListeners))
            listener->OnSampleStatusChanged(id, status, path);
    }
    std::size_t ListenerCount() const { return mListeners.size(); }

    // Path and parameter id of each SetSampleFromPath call in order, clears and failures included.
    std::vector<std::pair<std::string, uint32_t>> calls;
    std::map<uint32_t, std::string> stored;
    std::vector<uint32_t> ids{1, 3};
    std::vector<std::string> extensions{".wav"};
};

// Members are destroyed in reverse order, so ui and its loaders go before the manager they are
// registered with. Keep manager declared ahead of ui.
class BuiltLoader : public ::testing::Test
{
protected:
    // The manager and the data parameter must be in place before Build, which refuses a loader
    // without a manager. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // One folder per test keeps generated files apart. The name of a parameterised test
        // contains a slash, which makes a nested folder, hence create_directories.
        folder = std::filesystem::temp_directory_path() /
                 ("sampleloader-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        ui.builder.SetSamplesManager(&manager);
        auto& params = ui.builder.generator.params;
        params[2].isData = true;
        // Eight bytes set the room for the short name. The filler 'x' makes any byte the loader
        // leaves unwritten visible.
        params[2].data.assign(8, 'x');
        ASSERT_TRUE(ui.Build("sampleloader_gui.xml")) << ui.builder.GetLastError();
        loader = ui.Find<SampleLoader>("Loader");
        plain = ui.Find<SampleLoader>("Plain");
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(plain, nullptr);
        SSignalSlotEntry entry;
        ASSERT_TRUE(loader->GetSignal("SampleNameLoadedNoExt", entry));
        // The any holds a pointer to the signal, and the cast needs the exact signature or it
        // throws.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [this](const std::string& name) { names.push_back(name); });
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Written at 1000 Hz, so the frame count is the duration in milliseconds: 499 frames last 499
    // ms.
    std::string Wav(const char* name, int frames)
    {
        const auto path = (folder / name).string();
        EXPECT_TRUE(WriteSine(path, frames, 1, 4.0, 1000));
        return path;
    }
    // Copies the whole range rather than reading up to the first zero, so the padding takes part
    // in comparisons.
    std::string ShortNameData() const
    {
        const auto& data = ui.builder.generator.params.at(2).data;
        return std::string(data.begin(), data.end());
    }

    std::filesystem::path folder;
    FakeSamplesManager manager;
    BuiltInterface ui;
    // Both point into ui, which owns the components.
    SampleLoader* loader = nullptr;
    SampleLoader* plain = nullptr;
    std::vector<std::string> names;
};

struct DurationCase
{
    const char* name;
    int frames;  // at 1000 Hz: milliseconds
    bool applied;
    const char* refusal;
};

class LoaderDuration : public BuiltLoader, public ::testing::WithParamInterface<DurationCase>
{
};

// Besides the result and the refusal text, an empty call list proves that a refused file did not
// reach the manager.
TEST_P(LoaderDuration, WithinLimitsIsAppliedOtherwiseRefused)
{
    const auto& c = GetParam();
    const auto path = Wav("take.wav", c.frames);
    EXPECT_EQ(loader->LoadSampleChecked(path), c.applied);
    EXPECT_EQ(!manager.calls.empty(), c.applied);
    EXPECT_EQ(loader->GetLastRefusal(), c.refusal);
}

// Both limits are inclusive: 500 and 2000 ms pass, and one millisecond beyond either is refused.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderDuration,
                         ::testing::Values(DurationCase{"Shortest", 500, true, ""},
                                           DurationCase{"Longest", 2000, true, ""},
                                           DurationCase{"TooShort", 499, false, "Sample is shorter than 0.5 seconds "},
                                           DurationCase{"TooLong", 2001, false, "Sample is longer than 2 seconds "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase
{
    const char* name;
    int frames; // a WAV of that many frames, or none for -1
};

class LoaderUnreadable : public BuiltLoader, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(LoaderUnreadable, IsRefusedWithTheLibrarysReason)
{
    const std::string path = GetParam().frames < 0 ? (folder / "missing.wav").string() : Wav("empty.wav", 0);
    // Checks the setup first: one case has no file at all, the other a file that exists but holds
    // no frames.
    ASSERT_EQ(std::filesystem::exists(path), GetParam().frames >= 0);
    EXPECT_FALSE(loader->LoadSampleChecked(path));
    // rfind from position 0 is a prefix test. The library's own reason follows the prefix and is
    // left open.
    EXPECT_EQ(loader->GetLastRefusal().rfind("An error happened while opening the sample. ", 0), 0u)
        << loader->GetLastRefusal();
    EXPECT_TRUE(manager.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderUnreadable,
                         ::testing::Values(UnreadableCase{"Missing", -1}, UnreadableCase{"NoFrames", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuiltLoader, FileDeletedClearsTheSampleAndItsNames)
{
    std::vector<std::string> withExtension;
    SSignalSlotEntry entry;
    ASSERT_TRUE(loader->GetSignal("SampleNameLoaded", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& name) { withExtension.push_back(name); });
    loader->LoadSample(Wav("kick.wav", 1000));
    ASSERT_TRUE(loader->GetSlot("FileDeleted", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    // One call for the load and one for the clear, which is an empty path set on parameter 1. Both
    // name signals also fire with an empty name, so displays connected to them are emptied.
    ASSERT_EQ(manager.calls.size(), 2u);
    EXPECT_EQ(manager.calls.back(), std::make_pair(std::string(), 1u));
    EXPECT_EQ(withExtension, (std::vector<std::string>{"kick.wav", ""}));
    EXPECT_EQ(names, (std::vector<std::string>{"kick", ""}));
    EXPECT_TRUE(loader->GetStatusText().empty());
}

TEST_F(BuiltLoader, AppliedSampleWritesTheShortNameInItsSize)
{
    const auto path = Wav("kick.one.wav", 1000);
    ASSERT_TRUE(loader->LoadSampleChecked(path));
    ASSERT_EQ(manager.calls.size(), 1u);
    EXPECT_EQ(manager.calls[0], std::make_pair(path, 1u));
    EXPECT_EQ(names, std::vector<std::string>{"kick.one"});
    // Eight bytes: "kick.one" fits exactly; a longer one is cut, a shorter filled with zeros.
    EXPECT_EQ(ShortNameData(), "kick.one");
    loader->LoadSample(Wav("ab.wav", 1000));
    // The explicit length 8 keeps the zeros; without it the string would end after "ab". The six
    // zeros also show that nothing of "kick.one" is left behind.
    EXPECT_EQ(ShortNameData(), std::string("ab\0\0\0\0\0\0", 8));
    EXPECT_TRUE(loader->GetStatusText().empty());
}

TEST_F(BuiltLoader, StatusNotesOfItsOwnParameterShowAsErrors)
{
    manager.Tell(3, 6, "/gone/x.wav");
    EXPECT_TRUE(loader->GetStatusText().empty()) << "another parameter";
    manager.Tell(1, 6, "/gone/snare.wav");
    EXPECT_EQ(loader->GetStatusText(), "Error");
    // The name comes from the path in the note, with no load and no such file: five letters and
    // three zeros fill the eight bytes.
    EXPECT_EQ(ShortNameData(), std::string("snare\0\0\0", 8));
    manager.Tell(1, 9, "/gone/snare.wav");
    EXPECT_TRUE(loader->GetStatusText().empty());
    // A path the manager cannot find is an error too.
    loader->LoadSample((folder / "nothing.wav").string());
    EXPECT_EQ(loader->GetStatusText(), "Error");
}

TEST_F(BuiltLoader, ClearIfMatchClearsOnlyMatchingSamples)
{
    // Written straight into the fake, so the loader hears nothing and has to ask the manager what
    // each parameter holds.
    manager.stored[1] = "/bank/a/kick.wav";
    manager.stored[3] = "/bank/b/snare.wav";
    SSignalSlotEntry entry;
    ASSERT_TRUE(loader->GetSlot("ClearIfMatchAnyFolder", entry));
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("/bank/a/kick.wav");
    EXPECT_EQ(manager.stored[1], "");
    EXPECT_EQ(manager.stored[3], "/bank/b/snare.wav");
    ASSERT_TRUE(loader->GetSlot("ClearIfMatchCurrent", entry));
    manager.stored[1] = "/bank/a/kick.wav";
    // Sharing a folder is not a match: "other.wav" leaves "kick.wav" in place.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("/bank/a/other.wav");
    EXPECT_EQ(manager.stored[1], "/bank/a/kick.wav");
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("/bank/a/kick.wav");
    EXPECT_EQ(manager.stored[1], "");
}

TEST_F(BuiltLoader, ListensWhileItLives)
{
    // Loader and Plain each register once.
    EXPECT_EQ(manager.ListenerCount(), 2u);
    auto* parent = dynamic_cast<SmartComponent*>(plain->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->RemoveRelativeChild(plain);
    EXPECT_EQ(manager.ListenerCount(), 1u);
}

TEST(SampleLoaderBuild, OutlivesItsSamplesManager)
{
    // A part switching instrument replaces its samples manager while the
    // interface still shows the loader.
    auto manager = std::make_unique<FakeSamplesManager>();
    // Declared after the manager, ui would normally go first; the reset below turns that order
    // round on purpose.
    BuiltInterface ui;
    ui.builder.SetSamplesManager(manager.get());
    ui.builder.generator.params[2].isData = true;
    ASSERT_TRUE(ui.Build("sampleloader_gui.xml")) << ui.builder.GetLastError();
    auto* loader = ui.Find<SampleLoader>("Loader");
    ASSERT_NE(loader, nullptr);
    manager.reset();
    // With the manager gone a load ends in an error state, and the ClearIfMatch call after it just
    // has to return.
    loader->LoadSample("/some/file.wav");
    EXPECT_EQ(loader->GetStatusText(), "Error");
    loader->ClearIfMatch("/some", true, 1);
}

TEST(SampleLoaderBuild, RefusedWithoutASamplesManager)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build("sampleloader_gui.xml"));
    EXPECT_NE(ui.builder.GetLastError().find("Unable to find samples manager"), std::string::npos);
}

// The layout names a parameter for the short name but none for the sample itself, and the build
// error must carry the title of the component at fault.
TEST(SampleLoaderBuild, RefusedWithoutItsSampleParameter)
{
    JuceTestSupport::TempFolder folder;
    FakeSamplesManager manager;
    BuiltInterface ui;
    ui.builder.SetSamplesManager(&manager);
    ui.builder.generator.params[2].isData = true;
    const std::string gui = R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode>
  <components x="0" y="0" w="400" h="200">
    <sampleloader title="NameOnly" x="0" y="0" w="100" h="24" text="LOAD" show-message-popup="0">
      <params>
        <multiple_params param="2" title="sample-short-name"/>
      </params>
    </sampleloader>
  </components>
</rootnode>)";
    EXPECT_FALSE(ui.builder.BuildUI(folder.Write("nameonly_gui.xml", gui), "", false));
    EXPECT_NE(ui.builder.GetLastError().find("NameOnly: Missing required parameter"), std::string::npos)
        << ui.builder.GetLastError();
}

}  // namespace
