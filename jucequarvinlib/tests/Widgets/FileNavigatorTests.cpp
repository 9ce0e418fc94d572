// The file navigator: what a closed dialog's choice writes and announces
// (one file, several files, a folder, cancelled, not a data parameter), the
// stored folder block, the folder the next dialog starts in, its XML
// attributes and its selector.
#include "Widgets/FileNavigator.h"

#include "../TestSupport.h"
#include "WidgetTestSupport.h"

#include "Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;
namespace fs = std::filesystem;

namespace
{

// The temp folder without its trailing separator.
fs::path Dir(const JuceTestSupport::TempFolder& folder)
{
    // For a path that ends in a separator, parent_path removes just that separator: "/tmp/a/"
    // becomes "/tmp/a". Given a path without one it would drop the last folder instead.
    return fs::path(folder.Path()).parent_path();
}

using Mode = FileNavigator::Mode;

// The expected parameter content: the text at the front and zeros up to the block's fixed size.
// The text must not be longer than the block, since the copy does not check.
std::vector<uint8_t> Block(const std::string& text)
{
    std::vector<uint8_t> block(FileNavigator::kFolderBlockSize, 0);
    std::copy(text.begin(), text.end(), block.begin());
    return block;
}

// A navigator bound to a data parameter, with each announcement recorded as one line of text in
// the order it arrives. The generator is declared before the navigator, so it is destroyed after
// it.
class Navigator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        generator.params[kParam].isData = true;
        navigator = std::make_unique<FileNavigator>("nav", &generator, kParam, "*.wav");
        for (const char* name : {"FileChanged", "FileNameChanged", "MultiFileChanged", "FolderChanged"})
        {
            SSignalSlotEntry entry;
            ASSERT_TRUE(navigator->GetSignal(name, entry));
            // The entry holds a pointer to the signal, and the cast must name its exact type. The
            // handler keeps the name by value; it points to a string literal, so it stays valid
            // after the loop.
            boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)
                ->connect([this, name](const std::string& text) { events.push_back(std::string(name) + " " + text); });
        }
        SSignalSlotEntry voidEntry;
        ASSERT_TRUE(navigator->GetSignal("FileChangedVoid", voidEntry));
        boost::any_cast<boost::signals2::signal<void()>*>(voidEntry.value)->connect([this] {
            events.push_back("void");
        });
        // The files have to exist on disk, because a choice is checked against what is there: a
        // missing file makes it invalid.
        samples = Dir(folder) / "Samples";
        fs::create_directories(samples);
        for (const char* name : {"kick.wav", "snare.wav"})
            std::ofstream(samples / name) << "RIFF";
    }
    juce::File File(const fs::path& path) const { return juce::File(path.string()); }
    FakeParam& Param() { return generator.params[kParam]; }

    static constexpr uint32_t kParam = 7;
    JuceTestSupport::TempFolder folder;
    fs::path samples;
    FakeGenerator generator;
    std::unique_ptr<FileNavigator> navigator;
    std::vector<std::string> events;
};

// One closed dialog: what was picked, and what must be returned, stored, announced and remembered
// for it.
struct ChoiceCase
{
    const char* label;
    Mode mode;
    std::vector<std::string> chosen;  // relative to the temp folder
    // The expected return value of ApplyChoice. An invalid choice announces nothing, yet its
    // folder can still be stored.
    bool valid;
    std::string stored;               // "$" is the temp folder; "-": nothing written
    std::vector<std::string> events;  // "$" is the temp folder
    std::string lastChosen;
};

class Choice : public Navigator, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(Choice, StoresTheFolderAndAnnouncesValidChoices)
{
    const ChoiceCase& c = GetParam();
    const std::string root = Dir(folder).string();
    const auto expand = [&](std::string text) {
        for (auto at = text.find('$'); at != std::string::npos; at = text.find('$'))
            text.replace(at, 1, root);
        return text;
    };
    juce::Array<juce::File> chosen;
    for (const auto& name : c.chosen)
        chosen.add(File(Dir(folder) / name));
    EXPECT_EQ(navigator->ApplyChoice(c.mode, chosen, true), c.valid);
    if (c.stored == "-")
        EXPECT_TRUE(Param().log.empty());
    else
    {
        // The folder is written once, as a whole block of 256 bytes, however short the path is.
        EXPECT_EQ(Param().log, std::vector<std::string>{"data 256"});
        EXPECT_EQ(Param().data, Block(expand(c.stored)));
    }
    std::vector<std::string> expected;
    for (const auto& e : c.events)
        expected.push_back(expand(e));
    EXPECT_EQ(events, expected);
    EXPECT_EQ(navigator->GetLastChosenPath(), expand(c.lastChosen));
}

// What is stored is the folder that holds the first chosen item, even when the choice is refused;
// picking the folder "Samples" stores its parent. Only the cancelled dialog, with nothing chosen,
// writes nothing. Several files are announced as one text with a semicolon after each path, the
// last included, and they leave the last chosen path empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        ChoiceCase{"OneFile", Mode::kFile, {"Samples/kick.wav"}, true, "$/Samples",
                   {"FileChanged $/Samples/kick.wav", "FileNameChanged kick.wav", "void"}, "$/Samples/kick.wav"},
        ChoiceCase{"Folder", Mode::kFolder, {"Samples"}, true, "$", {"FolderChanged $/Samples", "void"}, "$/Samples"},
        ChoiceCase{"SeveralFiles", Mode::kMultipleFiles, {"Samples/kick.wav", "Samples/snare.wav"}, true, "$/Samples",
                   {"MultiFileChanged $/Samples/kick.wav;$/Samples/snare.wav;", "void"}, ""},
        ChoiceCase{"SeveralWithAFolder", Mode::kMultipleFiles, {"Samples/kick.wav", "Samples"}, false, "$/Samples", {},
                   ""},
        ChoiceCase{"FolderInFileMode", Mode::kFile, {"Samples"}, false, "$", {}, ""},
        ChoiceCase{"MissingFile", Mode::kFile, {"Samples/gone.wav"}, false, "$/Samples", {}, ""},
        ChoiceCase{"FileInFolderMode", Mode::kFolder, {"Samples/kick.wav"}, false, "$/Samples", {}, ""},
        ChoiceCase{"Cancelled", Mode::kFile, {}, false, "-", {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Navigator, WithoutEmitNothingIsAnnounced)
{
    juce::Array<juce::File> chosen;
    chosen.add(File(samples / "kick.wav"));
    EXPECT_TRUE(navigator->ApplyChoice(Mode::kFile, chosen, false));
    EXPECT_TRUE(events.empty());
    // Leaving out the announcements does not leave out the write: the folder is still stored once.
    EXPECT_EQ(Param().log.size(), 1u);
}

TEST(NavigatorParameter, OnlyADataParameterIsWritten)
{
    // Without "param" the navigator is bound to id 0, here a plain value.
    FakeGenerator generator;
    FileNavigator navigator("nav", &generator, 0, "*");
    JuceTestSupport::TempFolder folder;
    std::ofstream(Dir(folder) / "a.wav") << "x";
    juce::Array<juce::File> chosen;
    chosen.add(juce::File((Dir(folder) / "a.wav").string()));
    // The choice itself still counts as valid; only the write to the parameter is skipped.
    EXPECT_TRUE(navigator.ApplyChoice(Mode::kFile, chosen, false));
    EXPECT_TRUE(generator.params[0].log.empty());
}

TEST(NavigatorBlock, CutToTheBlockOnACharacterBoundary)
{
    // These 301 bytes are cut to 256 and fill the block completely, with no zero at the end. A
    // reader must therefore stop at the block's size as well as at a zero.
    const std::string longPath = "/" + std::string(300, 'a');
    std::vector<uint8_t> block = FileNavigator::FolderBlock(longPath);
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(std::string(block.begin(), block.end()), longPath.substr(0, 256));

    // 255 ASCII bytes, then a two-byte character that does not fit: it is left out whole.
    const std::string accented = "/" + std::string(254, 'b') + "\xC3\xA9";
    block = FileNavigator::FolderBlock(accented);
    EXPECT_EQ(FileNavigator::BlockText(block), accented.substr(0, 255));

    EXPECT_EQ(FileNavigator::BlockText(Block("/Users/me")), "/Users/me");
    // A block shorter than the usual size and without a zero is read to its end.
    EXPECT_EQ(FileNavigator::BlockText(std::vector<uint8_t>(4, 'x')), "xxxx");
}

TEST_F(Navigator, NextDialogStartsInTheStoredOrTheDefaultFolder)
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_EQ(navigator->GetStartFolder(), home);
    // Setting the data directly does not reach the navigator; it reads the folder from the
    // parameter in UpdateViewFromModel.
    Param().data = Block(samples.string());
    navigator->UpdateViewFromModel(kParam);
    EXPECT_EQ(navigator->GetStartFolder(), File(samples));

    // Nothing for the no-parameter id, an empty text or a relative one.
    for (const std::string& text : {std::string(), std::string("relative/folder")})
    {
        // Neither text is an absolute path, so the update keeps the folder taken over before.
        Param().data = Block(text);
        navigator->UpdateViewFromModel(kParam);
        EXPECT_EQ(navigator->GetCurrentFolder(), File(samples)) << text;
    }
    Param().data = Block("/elsewhere");
    navigator->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(navigator->GetCurrentFolder(), File(samples));

    SSignalSlotEntry slot;
    ASSERT_TRUE(navigator->GetSlot("UseDefaultPath", slot));
    auto useDefault = boost::any_cast<std::function<void(int)>>(slot.value);
    // A positive number switches to the default folder, here the home folder as no default-path
    // was given. A negative one switches back, and the stored folder is still known.
    useDefault(1);
    EXPECT_EQ(navigator->GetStartFolder(), home);
    useDefault(-1);
    EXPECT_EQ(navigator->GetStartFolder(), File(samples));

    // A stored folder that is gone (a moved bundle, another machine): the default again.
    Param().data = Block((samples / "gone").string());
    // The path is absolute, but no such folder exists, so the start folder falls back to the
    // default.
    navigator->UpdateViewFromModel(kParam);
    EXPECT_EQ(navigator->GetStartFolder(), home);
}

TEST(NavigatorXml, AttributesAndTheProgramDataConstant)
{
    JuceTestSupport::TempFolder folder;
    SShared shared;
    FakeGenerator generator;
    shared.generator = &generator;
    // Constants must be in place before Create, which replaces their names inside attribute
    // values, also in the middle of a longer text such as "Load ROOT".
    shared.stringConstants["ROOT"] = Dir(folder).string();
    JuceTestSupport::XmlFragment xml(R"(<file_navigator title="nav" wildcard="*.wav;*.aif"
        default-path="ROOT/missing" default-path="ROOT" file-navigator-title="Load ROOT"
        folder-navigator-title="Pick" selector-name="Browse"/>)");
    std::unique_ptr<SmartComponent> component(FileNavigator::Create(xml.Root(), "nav", shared));
    auto& navigator = dynamic_cast<FileNavigator&>(*component);
    EXPECT_EQ(navigator.GetWildcard(), "*.wav;*.aif");
    // default-path is given twice: the first folder does not exist, so the second is used.
    EXPECT_EQ(navigator.GetDefaultFolder(), juce::File(Dir(folder).string()));
    // Nothing chosen yet: the first dialog opens there, not in the home folder.
    EXPECT_EQ(navigator.GetStartFolder(), juce::File(Dir(folder).string()));
    EXPECT_EQ(navigator.GetTitle(Mode::kFile), "Load " + Dir(folder).string());
    EXPECT_EQ(navigator.GetTitle(Mode::kMultipleFiles), "Please select one or multiple files to load...");
    EXPECT_EQ(navigator.GetTitle(Mode::kFolder), "Pick");
    // The presence is checked first, because reading a missing key with the index operator would
    // add it with an empty text.
    ASSERT_EQ(shared.stringConstants.count("__PROGRAM_DATA__"), 1u);
    EXPECT_FALSE(shared.stringConstants["__PROGRAM_DATA__"].empty());
    // The bundled samples are a start folder the file can name.
    EXPECT_EQ(shared.stringConstants["__RESOURCES__"], Quarvin::Resources::GetInstance()->GetResourcesFolder());
    // No "param": bound to id 0.
    EXPECT_EQ(navigator.GetParamIdFromIdx(0), 0u);
}

// Stands in for the dialog: each request to browse is recorded with its emit flag and no window
// opens. The selector's name is set directly, where the markup would use selector-name.
class CountingNavigator : public FileNavigator
{
public:
    CountingNavigator(FakeGenerator& generator) : FileNavigator("nav", &generator, 3, "*") { mSelectorName = "Browse"; }
    bool BrowseForFile(bool emit) override
    {
        calls.push_back(emit);
        return true;
    }
    std::vector<bool> calls;
};

TEST(NavigatorSelector, AClickOnItOpensTheOneFileDialog)
{
    FakeGenerator generator;
    CountingNavigator navigator(generator);
    auto* other = new SmartComponent("Other");
    auto* selector = new SmartComponent("Browse");
    for (auto* child : {other, selector})
    {
        navigator.addAndMakeVisible(child);
        navigator.AddRelativeChild(child);
    }
    // The selector is looked up by name among the children, so they must be added before this
    // call.
    navigator.UpdateAfterChildrenLoading();
    ASSERT_EQ(navigator.GetSelector(), selector);
    navigator.onSmartComponentClicked(other, MouseAt(*other, {2, 2}));
    EXPECT_TRUE(navigator.calls.empty());
    navigator.onSmartComponentClicked(selector, MouseAt(*selector, {2, 2}));
    // One click makes exactly one request, and it asks for the choice to be announced.
    EXPECT_EQ(navigator.calls, std::vector<bool>{true});
}

}  // namespace
