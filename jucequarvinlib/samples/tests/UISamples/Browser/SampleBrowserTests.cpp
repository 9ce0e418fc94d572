// The sample browser built from a gui file over a fake samples manager and
// real folders: banks, samples, choosing, stepping, import and removal.
#include "UISamples/Browser/SampleBrowser.h"

#include "../SamplesTestSupport.h"

#include "Interfaces/ISamplesManager.h"
#include "Preset/IPresetManager.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "UIControls/RegisterUIControls.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
using namespace SampleViewsTests;
using Samples::SampleBankList;
using Samples::SampleBrowser;
using Samples::SampleBrowserMessage;
using Samples::SampleList;
namespace fs = std::filesystem;

// Has to equal the param attribute of the samplebrowser element in kBrowserGui.
constexpr uint32_t kPathParam = 10;

// Only the folder, id and extension getters return data a test can set. The other calls have no
// effect and return fixed values, so a browser test cannot rely on them to load anything.
class RootsManager : public ISamplesManager
{
public:
    bool AddPathToIndexer(int32_t, const std::string&, int32_t&, int32_t) override { return false; }
    bool SplitPathOnFactoryIndexer(const std::string&, std::string&, std::string&, int32_t&) override { return false; }
    int32_t ResolveSamplePath(const AudioSample&, std::string&) override { return 9; }
    bool SetIndexerNode(int32_t, int32_t, const std::string&, int32_t) override { return false; }
    int32_t ApplyAudioSample(const AudioSample&, uint32_t, bool, std::string&) override { return 0; }
    int32_t SetSampleFromPath(const std::string&, uint32_t, bool) override { return 0; }
    int32_t SetProcessorPath(const std::string&, uint32_t) override { return 0; }
    std::string GetFactorySamplesFolder() override { return factory; }
    std::string GetUserSamplesFolder() override { return user; }
    AudioSample GetAudioSample(uint32_t) override { return {}; }
    const std::vector<uint32_t>& GetSampleParameters() const override { return ids; }
    const std::vector<std::string>& GetSampleExtensions() const override { return extensions; }

    std::string factory;
    std::string user;
    std::vector<uint32_t> ids;
    std::vector<std::string> extensions{".wav"};
};

// The panel's children; {LISTS} and {POPUP} let a test take parts away.
const char* const kBrowserGui = R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode>
  <components x="0" y="0" w="800" h="500">
    {POPUP}
    <samplebrowser title="Browser" x="0" y="0" w="620" h="400" param="10" default-bank="Basic"
                   default-sample="{DEFAULT}" default-user-bank="My Samples" text-color="FFFFFFFF">
      {LISTS}
      <zoomablecomponent title="Browser_SampleView" x="220" y="40" w="380" h="300" attached_comp="Browser_SampleList"
                         zooming="0">
        <samplelist title="Browser_SampleList" x="0" y="0" w="380" h="300" item-height="20" wildcard="*.wav;*.aif"
                    text-color="FFE8ECF4" text-color-selected="FFE8A33D" border="1" border-color="FF444444"/>
      </zoomablecomponent>
      <button title="Browser_Close" x="580" y="0" w="20" h="20" text="X"/>
      <button title="Browser_ImportFolder" x="0" y="360" w="100" h="20" text="FOLDER"/>
      <button title="Browser_ImportSample" x="110" y="360" w="100" h="20" text="FILE"/>
    </samplebrowser>
  </components>
</rootnode>)";

// Starts hidden, so a visible popup later shows that the browser opened it. The tests reach the
// two buttons by index: 0 is Ok, and 1 serves as Cancel.
const char* const kPopup = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="140" hide="1">
      <button title="MessagePopup Title" x="0" y="0" w="300" h="24" text="Info"/>
      <label title="MessagePopup Message" x="16" y="34" w="268" h="50"/>
      <button title="MessagePopup Buttons 1" x="40" y="104" w="100" h="24" text="Ok"/>
      <button title="MessagePopup Buttons 2" x="160" y="104" w="100" h="24"/>
    </message-popup>)";

// Tests edit this text by exact match, for instance the sample-type attribute and the opening tag
// of Browser_FactoryView. Replace leaves the text alone when it finds no match, so a change of
// wording here has to be made in those tests too.
const char* const kBankLists = R"(
      <zoomablecomponent title="Browser_FactoryView" x="0" y="40" w="200" h="300" attached_comp="Browser_FactoryBankList"
                         zooming="0">
        <samplebanklist title="Browser_FactoryBankList" x="0" y="0" w="200" h="300" ignore-banks="Hidden,Other"
                        text-color-selected="FFE8A33D"/>
      </zoomablecomponent>
      <zoomablecomponent title="Browser_UserView" x="0" y="40" w="200" h="300" attached_comp="Browser_UserBankList"
                         zooming="0">
        <samplebanklist title="Browser_UserBankList" x="0" y="0" w="200" h="300" sample-type="loop"/>
      </zoomablecomponent>)";

// The authoring modes as the preset manager reports them.
class ModesManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return soundDesign; }
    bool IsFactorySaveMode() override { return factorySave; }
    bool soundDesign = false;
    bool factorySave = false;
};

// The fake builder has no preset manager of its own: hand it one.
struct PresetManagerOf : UIBuilder
{
    // Naming the member through the derived struct gets past its protected access. The resulting
    // member pointer belongs to UIBuilder itself, so it can be applied to a builder that is not a
    // PresetManagerOf.
    static void Set(UIBuilder& builder, IPresetManager* manager) { builder.*(&PresetManagerOf::mPresetManager) = manager; }
};

// Changes the first occurrence only and returns the text as it was when the key is missing.
// Callers rely on the first part, for example to close only the factory list's container.
std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    const auto at = text.find(key);
    return at == std::string::npos ? text : text.replace(at, key.size(), value);
}

// Builds a browser over real folders and records what it emits. SetUp prepares the files and the
// manager, then a test calls Build, which finds the widgets the helpers use. The browser writes
// its choice into the parameter, and a test that wants the view to follow hands that value back
// with SetPath(Param()).
class BrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controls::RegisterUIControls();
        root = fs::path(folder.Path()) / "samples";
        user = fs::path(folder.Path()) / "user";
        // The mix covers the scan rules: names that differ only in case, a text file that the
        // wildcard rejects, an extension in capitals and a bank that the factory list ignores.
        for (const char* file : {"Factory/Basic/b.wav", "Factory/Basic/A.wav", "Factory/Basic/a.wav",
                                 "Factory/Basic/notes.txt", "Factory/Drums/kick.WAV", "Factory/Keys/ep.aif",
                                 "Factory/Hidden/x.wav"})
            Touch(root / file);
        // A bank without samples, which stepping has to skip.
        fs::create_directories(root / "Factory/Empty");
        // A folder with a sample's extension must not appear as a sample row.
        fs::create_directories(root / "Factory/Basic/sub.wav");
        // The manager gets its folders before any Build, so the browser finds them from the start.
        // The user folder itself is not created here.
        manager.factory = root.string();
        manager.user = user.string();
        ui.builder.SetSamplesManager(&manager);
        // Indexing creates the parameter in the builder's generator. It has to exist as a data
        // parameter, one that holds bytes, before the interface is built.
        auto& param = ui.builder.generator.params[kPathParam];
        param.isData = true;
    }
    static void Touch(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        // Four bytes are not a playable file; these tests look at names and places, not at audio.
        std::ofstream(path) << "RIFF";
    }
    // Has to succeed before the other helpers are used, since browser is null until then. An empty
    // lists or popup argument leaves that part out of the gui. The result is false when the build
    // fails or there is no browser, but a missing popup only leaves popupWidget null.
    bool Build(const std::string& defaultSample = "Init", const std::string& lists = kBankLists,
               const std::string& popup = kPopup)
    {
        std::string gui = Replace(Replace(Replace(kBrowserGui, "{LISTS}", lists), "{POPUP}", popup), "{DEFAULT}",
                                  defaultSample);
        if (!ui.builder.BuildUI(folder.Write("browser_gui.xml", gui), "", false))
            return false;
        browser = ui.Find<SampleBrowser>("Browser");
        popupWidget = ui.Find<MessagePopup>("MessagePopup");
        if (browser == nullptr)
            return false;
        for (const char* name : {"SwitchedToFactoryBankList"})
        {
            SSignalSlotEntry entry;
            // The entry holds a pointer to the signal inside a boost::any. The cast has to name
            // the exact signature, otherwise it throws. Connecting happens after the build, so
            // signals emitted while building are not recorded.
            if (browser->GetSignal(name, entry))
                boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                    [this](int value) { switches.push_back(value); });
        }
        SSignalSlotEntry entry;
        if (browser->GetSignal("FileNameChanged", entry))
            boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
                [this](const std::string& name) { names.push_back(name); });
        return true;
    }
    std::string Param() const
    {
        // at() throws for a parameter that does not exist, where indexing would quietly add an
        // empty one.
        const auto& data = ui.builder.generator.params.at(kPathParam).data;
        return std::string(data.begin(), data.end());
    }
    // A change of the parameter from outside (a preset, the host).
    void SetPath(const std::string& value)
    {
        // The bytes are changed directly and the browser is then told by hand, so the order
        // matters: it reads the new value during the update.
        auto& param = ui.builder.generator.params[kPathParam];
        param.data.assign(value.begin(), value.end());
        browser->UpdateViewFromModel(kPathParam);
    }
    static std::vector<std::string> Rows(const Samples::SampleBrowserList* list)
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItem(i)->GetText());
        return rows;
    }
    // Returns "-" when no row is selected, which keeps that case apart from a row with an empty
    // text.
    std::string Selected() const
    {
        const auto* list = browser->GetSampleList();
        const auto index = list->GetSelectedIndex();
        return index < 0 ? std::string("-") : list->GetItem(std::size_t(index))->GetText();
    }
    // Calls the popup's click handler with its first button, so no real mouse event or window is
    // needed.
    void ClickOk() { popupWidget->onSmartComponentClicked(popupWidget->GetButton(0), WidgetTests::MouseAt(*popupWidget, {1, 1})); }

    JuceTestSupport::TempFolder folder;
    fs::path root;
    fs::path user;
    // Declared before ui because members are destroyed in reverse order: the builder holds a
    // pointer to the manager and goes first.
    RootsManager manager;
    BuiltInterface ui;
    SampleBrowser* browser = nullptr;
    MessagePopup* popupWidget = nullptr;
    std::vector<int> switches;
    std::vector<std::string> names;
};

TEST_F(BrowserFixture, OpensOnTheDefaultBankWithItsDefaultSampleHighlighted)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    browser->OpenComponent({});
    auto* banks = browser->GetCurrentBankList();
    ASSERT_EQ(banks, ui.Find<SampleBankList>("Browser_FactoryBankList"));
    EXPECT_EQ(Rows(banks), (std::vector<std::string>{"Basic", "Drums", "Empty", "Keys"})) << "ignore-banks hides two";
    EXPECT_EQ(banks->GetSelectedName(), "Basic");
    // The default sample is a row of its own ahead of the files, although no file of that name
    // exists. The text file and the folder named sub.wav are left out.
    EXPECT_EQ(Rows(browser->GetSampleList()), (std::vector<std::string>{"Init", "A", "a", "b"}));
    EXPECT_EQ(Selected(), "Init");
    EXPECT_EQ(browser->GetLoaded().sampleName, "Init");
    EXPECT_EQ(banks->GetItem(0)->GetLogo() != nullptr, true) << "factory banks show their logo";
    EXPECT_EQ(banks->GetItem(0)->GetRemoveButton(), nullptr) << "and offer no removal";
    EXPECT_EQ(browser->GetSampleList()->GetItem(1)->GetRemoveButton(), nullptr) << "factory samples neither";
    // One row more than the rows take.
    EXPECT_EQ(banks->getHeight(), 5 * 40);
}

TEST_F(BrowserFixture, ChoosingRowsWritesThePathAndTheDefaultWritesNothing)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    browser->OpenComponent({});
    auto* samples = browser->GetSampleList();
    // Row 0 is the default sample, followed by A, a and b, so index 3 is b.wav.
    samples->onSmartComponentClicked(samples->GetItem(3), WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_EQ(Param(), (root / "Factory/Basic/b.wav").string());
    // Plays the part of the host reporting the written value; the highlight and the name signal
    // are checked after that.
    SetPath(Param());
    EXPECT_EQ(Selected(), "b");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "b");
    // The default sample has no file, so choosing it is stored as an empty path.
    samples->onSmartComponentClicked(samples->GetItem(0), WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_EQ(Param(), "");
    // A bank and a sample by name: the default one writes the empty path; a text without "/" does nothing.
    ui.builder.generator.params[kPathParam].data.assign(3, 'x');
    browser->LoadInSampleRoot("Drums");
    EXPECT_EQ(Param(), "xxx");
    browser->LoadInSampleRoot("Basic/Init");
    EXPECT_EQ(Param(), "");
    // A value from outside moves the panel to its bank.
    SetPath((root / "Factory/Keys/ep.aif").string());
    EXPECT_EQ(browser->GetShownBankName(), "Keys");
    // Only the default bank carries the extra default row, so this bank lists just its file.
    EXPECT_EQ(Rows(samples), (std::vector<std::string>{"ep"}));
    EXPECT_EQ(Selected(), "ep");
    // A file elsewhere: the default bank, nothing highlighted.
    SetPath("/nowhere/Loop.wav");
    EXPECT_EQ(browser->GetShownBankName(), "Basic");
    // The panel falls back to Basic, but Loop is not one of its rows. The name signal still
    // reports the file's own name.
    EXPECT_EQ(Selected(), "-");
    EXPECT_EQ(names.back(), "Loop");
}

TEST_F(BrowserFixture, SteppingCrossesBanksSkippingEmptyOnesAndWraps)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    browser->OpenComponent({});
    SetPath((root / "Factory/Basic/b.wav").string());
    // Each step is fed back into the view, because the next step starts from the sample that is
    // loaded then.
    const auto step = [this](int delta) {
        browser->StepSample(delta);
        SetPath(Param());
        return Param();
    };
    // b is the last row of Basic, so the next step enters Drums. The capital extension is accepted
    // as well.
    EXPECT_EQ(step(1), (root / "Factory/Drums/kick.WAV").string());
    EXPECT_EQ(step(1), (root / "Factory/Keys/ep.aif").string()) << "Empty has no sample";
    EXPECT_EQ(step(1), "") << "wraps to the first bank's default sample";
    // Going back from the first row of the first bank wraps to the last sample of the last bank.
    EXPECT_EQ(step(-1), (root / "Factory/Keys/ep.aif").string());
    EXPECT_EQ(step(-1), (root / "Factory/Drums/kick.WAV").string());
    // The up key does the same as a step of -1, here from Drums back to the last row of Basic.
    EXPECT_TRUE(browser->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    SetPath(Param());
    EXPECT_EQ(Param(), (root / "Factory/Basic/b.wav").string());
    // Escape is reported as not handled, so it stays available to others.
    EXPECT_FALSE(browser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST_F(BrowserFixture, ImportedFilesLandInTheDefaultUserBankOnceEach)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    browser->OpenComponent({});
    const fs::path outside = fs::path(folder.Path()) / "outside/Kick.wav";
    Touch(outside);
    SSignalSlotEntry slot;
    ASSERT_TRUE(browser->GetSlot("AddSample", slot));
    // The slot is stored as a std::function by value, and the cast has to name exactly this type.
    auto addSample = boost::any_cast<std::function<void(const std::string&)>>(slot.value);
    addSample(outside.string());
    const fs::path bank = user / "User/My Samples";
    EXPECT_EQ(Param(), (bank / "Kick.wav").string());
    // The signal carries 0 when the user list takes over from the factory list.
    EXPECT_EQ(switches, std::vector<int>{0}) << "the user list is shown";
    EXPECT_FALSE(browser->IsFactoryListShown());
    // The same file again gets a numbered copy instead of overwriting the first one.
    addSample(outside.string());
    EXPECT_EQ(Param(), (bank / "Kick(1).wav").string());
    SetPath(Param());
    // Byte order: "(" before ".".
    EXPECT_EQ(Rows(browser->GetSampleList()), (std::vector<std::string>{"Kick(1)", "Kick"}));
    EXPECT_EQ(Selected(), "Kick(1)");
    EXPECT_EQ(Rows(browser->GetCurrentBankList()), (std::vector<std::string>{"My Samples"}));
    // The default user bank offers no removal even though it is a user bank.
    EXPECT_EQ(browser->GetCurrentBankList()->GetItem(0)->GetRemoveButton(), nullptr) << "the default bank stays";
}

struct AddSamplesCase
{
    const char* name;
    std::vector<const char*> files;
    const char* loaded; // the parameter afterwards
};

class BrowserAddSamples : public BrowserFixture, public ::testing::WithParamInterface<AddSamplesCase>
{
};

TEST_P(BrowserAddSamples, CopiesEveryPathAndLoadsOnlyASingleOne)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    const fs::path outside = fs::path(folder.Path()) / "outside";
    std::string list;
    for (const char* file : GetParam().files)
    {
        Touch(outside / file);
        // Every path is followed by two separators, so the list has empty parts between the paths
        // and at its end. They must not count as files, or the case with one file would be taken
        // for several and load nothing.
        list += (outside / file).string() + ";;";
    }
    SSignalSlotEntry slot;
    ASSERT_TRUE(browser->GetSlot("AddSamples", slot));
    boost::any_cast<std::function<void(const std::string&)>>(slot.value)(list);
    const fs::path bank = user / "User/My Samples";
    // All files are copied, whether or not one of them is loaded afterwards.
    for (const char* file : GetParam().files)
        EXPECT_TRUE(fs::exists(bank / file)) << file;
    const std::string loaded = GetParam().loaded;
    // With several files the parameter stays empty, as it was before the import.
    EXPECT_EQ(Param(), loaded.empty() ? std::string() : (bank / loaded).string());
}

INSTANTIATE_TEST_SUITE_P(Lists, BrowserAddSamples,
                         ::testing::Values(AddSamplesCase{"One", {"Kick.wav"}, "Kick.wav"},
                                           AddSamplesCase{"Two", {"Kick.wav", "Snare.wav"}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserFixture, FolderImportsBecomeNumberedBanksOfAcceptedFiles)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    const fs::path drums = fs::path(folder.Path()) / "outside/Drums";
    Touch(drums / "snare.wav");
    Touch(drums / "readme.txt");
    Touch(drums / "deeper/tom.wav");
    const fs::path loose = fs::path(folder.Path()) / "outside/clap.wav";
    Touch(loose);
    // The final slash must not turn into an empty bank name.
    browser->ImportFolder(drums.string() + "/", true);
    // A second import of the same folder makes a new bank and leaves the first alone.
    browser->ImportFolder(drums.string(), true);
    EXPECT_TRUE(fs::exists(user / "User/Drums/snare.wav"));
    EXPECT_FALSE(fs::exists(user / "User/Drums/readme.txt"));
    // Only the folder's own files are imported, not those in folders below it.
    EXPECT_FALSE(fs::exists(user / "User/Drums/deeper"));
    EXPECT_TRUE(fs::exists(user / "User/Drums(1)/snare.wav"));
    EXPECT_EQ(browser->GetShownBankName(), "Drums(1)");
    // A folder, a text file and a wav: the wav goes into the new bank and is loaded.
    browser->AddMultipleSamples(drums.string() + ";" + (drums / "readme.txt").string() + ";" + loose.string());
    EXPECT_EQ(Param(), (user / "User/Drums(2)/clap.wav").string());
    // The default user bank comes first, ahead of the byte order that the others follow.
    EXPECT_EQ(Rows(browser->GetCurrentBankList()),
              (std::vector<std::string>{"My Samples", "Drums", "Drums(1)", "Drums(2)"}));
    browser->ImportFolder((fs::path(folder.Path()) / "missing").string(), true);
    // A source that does not exist must not leave an empty bank behind.
    EXPECT_FALSE(fs::exists(user / "User/missing"));
}

TEST_F(BrowserFixture, RemovalAsksFirstAndDeletesOnlyInsideTheUserBanks)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    std::vector<std::string> removed;
    for (const char* name : {"RemovedSample", "RemovedFolder"})
    {
        SSignalSlotEntry entry;
        ASSERT_TRUE(browser->GetSignal(name, entry)) << name;
        // name is copied because the loop variable is gone when the signal fires; removed is a
        // local that outlives the calls below.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [&removed, name](const std::string& path) { removed.push_back(std::string(name) + " " + path); });
    }
    const fs::path loops = user / "User/Loops";
    Touch(loops / "beat.wav");
    // 0 asks for the user list. Loops was created after the build, so its row shows that the
    // folders are scanned again.
    browser->ViewFactoryBankList(0);
    auto* banks = browser->GetCurrentBankList();
    ASSERT_EQ(Rows(banks), (std::vector<std::string>{"My Samples", "Loops"}));
    EXPECT_EQ(browser->GetShownBankName(), "My Samples") << "no bank chosen yet: the default user bank";
    SetPath((loops / "beat.wav").string());
    EXPECT_EQ(browser->GetShownBankName(), "Loops");

    // The sample: the question names it; Cancel keeps it, Ok removes it.
    auto* samples = browser->GetSampleList();
    ASSERT_NE(samples->GetItem(0)->GetRemoveButton(), nullptr);
    // The click goes to the row with its remove button as the source, the way a child's click
    // reaches its parent.
    samples->GetItem(0)->onSmartComponentClicked(samples->GetItem(0)->GetRemoveButton(),
                                                 WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_TRUE(popupWidget->isVisible());
    // Button 1 cancels. The question is asked again below, so the cancelled one must leave no
    // trace.
    popupWidget->onSmartComponentClicked(popupWidget->GetButton(1), WidgetTests::MouseAt(*popupWidget, {1, 1}));
    EXPECT_TRUE(fs::exists(loops / "beat.wav"));
    samples->GetItem(0)->onSmartComponentClicked(samples->GetItem(0)->GetRemoveButton(),
                                                 WidgetTests::MouseAt(*samples, {1, 1}));
    ClickOk();
    EXPECT_FALSE(fs::exists(loops / "beat.wav"));
    EXPECT_EQ(Param(), (loops / "beat.wav").string()) << "the parameter keeps its value";
    EXPECT_EQ(removed, std::vector<std::string>{"RemovedSample " + (loops / "beat.wav").string()})
        << "Cancel removes nothing and says nothing";
    // The message is delivered by hand, without a running message loop. After it the emptied bank
    // has no rows.
    browser->handleMessage(SampleBrowserMessage(SampleBrowserMessage::kSampleRemoved));
    EXPECT_EQ(samples->GetItemCount(), 0u);

    // Names that leave the user banks are refused.
    Touch(root / "Factory/Basic/keep.wav");
    // A factory file, given by its plain path outside the user banks.
    browser->OnSampleRemoved((root / "Factory/Basic/keep.wav").string());
    // This path starts inside the user bank, but three steps up lead from Loops to the temporary
    // folder and then into the factory samples. Comparing only the beginning of the path would let
    // it through.
    browser->OnSampleRemoved((loops / "../../../samples/Factory/Basic/keep.wav").string());
    // Joined to the folder of the user banks, ".." would name the whole user folder.
    browser->OnBankRemoved("..");
    // Two steps up from the user banks reach the temporary folder, and the rest names the
    // factory's Basic bank.
    browser->OnBankRemoved("../../samples/Factory/Basic");
    EXPECT_TRUE(fs::exists(root / "Factory/Basic/keep.wav"));
    EXPECT_TRUE(fs::exists(user / "User"));
    EXPECT_EQ(removed.size(), 1u) << "refused removals are not announced";

    // The shown bank that holds the loaded sample: back to the factory default.
    browser->OnBankRemoved("Loops");
    EXPECT_FALSE(fs::exists(loops));
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed.back(), "RemovedFolder " + loops.string()) << "the folder's path, without a final /";
    EXPECT_TRUE(browser->IsFactoryListShown());
    EXPECT_EQ(browser->GetShownBankName(), "Basic");
    // The default bank is shown again, but its default sample is not reported as loaded.
    EXPECT_EQ(browser->GetLoaded().sampleName, "");
}

TEST_F(BrowserFixture, RowsOfferRemovalWhileHoveredAndADoubleClickCloses)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    Touch(user / "User/Loops/beat.wav");
    browser->OpenComponent({});
    browser->ViewFactoryBankList(0);
    // Row 0 is the default user bank, which has no remove button, so the test takes the row after
    // it.
    auto* row = browser->GetCurrentBankList()->GetItem(1);
    ASSERT_NE(row->GetRemoveButton(), nullptr);
    EXPECT_FALSE(row->GetRemoveButton()->isVisible());
    // Stands for the mouse entering the row or one of its children.
    row->UpdateGroupState(true);
    EXPECT_TRUE(row->GetRemoveButton()->isVisible());
    EXPECT_TRUE(row->IsHovered()) << "the row stays hovered while the mouse is on its button";
    row->UpdateGroupState(false);
    EXPECT_FALSE(row->GetRemoveButton()->isVisible());
    EXPECT_FALSE(row->IsHovered());

    EXPECT_FALSE(browser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(browser->isVisible()) << "Escape does not close the panel";
    browser->OnBankSelected("Loops", false);
    auto* samples = browser->GetSampleList();
    ASSERT_EQ(samples->GetItemCount(), 1u);
    // The last argument of MouseAt makes this the second click of a pair.
    samples->onSmartComponentDoubleClicked(samples->GetItem(0), WidgetTests::MouseAt(*samples, {1, 1}, {}, 2));
    EXPECT_FALSE(browser->isVisible());
}

// One way to break the gui and the text expected in the builder's error. An empty zoomable keeps
// the factory list's container as it is.
struct BadGuiCase
{
    const char* name;
    bool lists;
    bool popup;
    const char* zoomable;  // replaces the factory list's zoomable container
    const char* message;
};

class BrowserBadGui : public BrowserFixture, public ::testing::WithParamInterface<BadGuiCase>
{
};

TEST_P(BrowserBadGui, FailsToBuildWithItsMessage)
{
    const auto& c = GetParam();
    std::string lists = c.lists ? kBankLists : "";
    // Both tags of the container have to change together, or the XML would be malformed and fail
    // for another reason. The first closing tag is the factory list's, as that list comes first.
    if (*c.zoomable)
        lists = Replace(Replace(lists, "<zoomablecomponent title=\"Browser_FactoryView\"", c.zoomable),
                        "</zoomablecomponent>", "</smartcomponent>");
    EXPECT_FALSE(Build("Init", lists, c.popup ? kPopup : ""));
    // Build also returns false when the browser is not found, so the message is what proves the
    // expected cause.
    EXPECT_NE(ui.builder.GetLastError().find(c.message), std::string::npos) << ui.builder.GetLastError();
}

// The name member becomes the test's suffix, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserBadGui,
    ::testing::Values(
        BadGuiCase{"NoBankLists", false, true, "", "couldn't find sample factory bank list component."},
        BadGuiCase{"NoPopup", true, false, "", "Mandatory component MessagePopup not found"},
        BadGuiCase{"PlainParent", true, true, "<smartcomponent title=\"Browser_FactoryView\"",
                   "Parent of SampleBrowserList \"Browser_FactoryBankList\" should be a zoomablecomponent"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserFixture, TooLongPathsAreRefusedWithThePopup)
{
    // Builds without a default sample, so that an empty path has no name of its own to show.
    ASSERT_TRUE(Build("")) << ui.builder.GetLastError();
    SetPath("");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Empty") << "no default sample";
    // The path is 305 characters long. It is refused before anything is written, which is why the
    // parameter stays empty.
    browser->OnSampleSelected("/" + std::string(300, 'a') + ".wav", false);
    EXPECT_EQ(Param(), "");
    EXPECT_TRUE(popupWidget->isVisible());
}

struct RowStyleCase
{
    const char* name;
    const char* listAttributes;  // on the user bank list
    float border;                // expected border thickness of the rows, in pixels
    float corner;                // expected corner radius of the rows, in pixels
};

class BrowserRowStyle : public BrowserFixture, public ::testing::WithParamInterface<RowStyleCase>
{
};

TEST_P(BrowserRowStyle, RowsTakeTheListsSizesInPixelsAfterEveryLayout)
{
    const auto& c = GetParam();
    // Adds the attributes to the user list only, because sample-type appears just there.
    const std::string lists =
        Replace(kBankLists, "sample-type=\"loop\"", std::string("sample-type=\"loop\" ") + c.listAttributes);
    ASSERT_TRUE(Build("Init", lists)) << ui.builder.GetLastError();
    Touch(user / "User/Loops/beat.wav");
    browser->ViewFactoryBankList(0);
    auto* banks = browser->GetCurrentBankList();
    EXPECT_NEAR(banks->GetItemStyle().borderThickness, c.border, 1e-4f);
    // The style is checked on the list first, so a failure in the loop below points at the
    // handover to the rows.
    EXPECT_NEAR(banks->GetItemStyle().cornerRadius, c.corner, 1e-4f);
    ASSERT_EQ(banks->GetItemCount(), 2u);
    // The first pass checks the rows as they were built, the second after a resize. A size scaled
    // again on each layout would pass the first and fail the second.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The rows draw what the list hands them (a scaling border at least 0.1).
        const auto& style = banks->GetItemStyle();
        // A thickness of 0.05 is expected as 0.1 on the rows, while 0 stays 0 and draws no border.
        const float border = style.borderThickness > 0.0f ? std::max(style.borderThickness, 0.1f) : 0.0f;
        for (std::size_t i = 0; i < banks->GetItemCount(); ++i)
        {
            const auto* row = banks->GetItem(i);
            EXPECT_NEAR(row->GetEffectiveBorderThickness(), border, 1e-3f) << "pass " << pass << " row " << i;
            EXPECT_NEAR(row->GetRoundedCornersSize(), style.cornerRadius, 1e-3f) << "pass " << pass << " row " << i;
        }
        // A wider list lays its rows out again.
        banks->setSize(banks->getWidth() + 40, banks->getHeight());
        banks->UpdateLayout();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserRowStyle,
    ::testing::Values(RowStyleCase{"ScaledBorderAndCorners", "border=\"1\" rounded-corners-size=\"4\"", 1.0f, 4.0f},
                      RowStyleCase{"NoBorder", "", 0.0f, 0.0f},
                      RowStyleCase{"ShownBorderOfNoThickness", "border=\"1\" border-thickness=\"0\"", 0.0f, 0.0f},
                      RowStyleCase{"FixedThinBorder",
                                   "border=\"1\" border-resize=\"0\" border-thickness=\"0.05\"", 0.05f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserFixture, ChoosingARowScrollsOnlyWhenItIsNearTheViewsEdge)
{
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    // Starting at 100 gives all names three digits, so byte order equals number order. Forty rows
    // of 20 make the list much taller than its view of 300, which leaves room to scroll.
    for (int i = 0; i < 40; ++i)
        Touch(user / "User/Many" / ("s" + std::to_string(100 + i) + ".wav"));
    browser->ViewFactoryBankList(0);
    browser->OnBankSelected("Many", false);
    auto* samples = browser->GetSampleList();
    ASSERT_EQ(samples->GetItemCount(), 40u);
    auto* zoomable = ui.Find<Controls::ZoomableComponent>("Browser_SampleView");
    ASSERT_NE(zoomable, nullptr);
    zoomable->SetViewPosition(0, 200);
    const auto view = zoomable->GetViewArea();
    // Without this the later comparisons with 200 would mean nothing if the position had been
    // limited.
    ASSERT_EQ(view.getY(), 200);
    // Finds the first row whose centre lies at or below y, or the last row when there is none.
    const auto rowInside = [&](int y) {
        for (std::size_t i = 0; i < samples->GetItemCount(); ++i)
            if (samples->GetItem(i)->getBounds().getCentreY() >= y)
                return samples->GetItem(i);
        return samples->GetItem(samples->GetItemCount() - 1);
    };
    // A row in the middle of the view: the view stays.
    auto* middle = rowInside(view.getCentreY());
    samples->onSmartComponentClicked(middle, WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_EQ(zoomable->GetViewArea().getY(), 200);
    // A row at the bottom edge: the view moves down towards it.
    auto* low = rowInside(view.getBottom() - 2);
    samples->onSmartComponentClicked(low, WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_GT(zoomable->GetViewArea().getY(), 200);
}

TEST_F(BrowserFixture, TheRemovalQuestionTakesSeveralLines)
{
    // The label starts with fitted text switched on, so the check at the end proves that asking
    // the question switches it off. The replaced text occurs only in the message label.
    ASSERT_TRUE(Build("Init", kBankLists, Replace(kPopup, "h=\"50\"/>", "h=\"50\" text-fitted=\"1\"/>")))
        << ui.builder.GetLastError();
    Touch(user / "User/Loops/beat.wav");
    browser->ViewFactoryBankList(0);
    browser->OnBankSelected("Loops", false);
    auto* message = ui.Find<SmartComponent>("MessagePopup Message");
    ASSERT_NE(message, nullptr);
    auto* row = browser->GetSampleList()->GetItem(0);
    ASSERT_NE(row, nullptr);
    row->onSmartComponentClicked(row->GetRemoveButton(), WidgetTests::MouseAt(*row, {1, 1}));
    EXPECT_TRUE(popupWidget->isVisible());
    // The question contains a line break and needs several lines, which fitting to a single line
    // would prevent.
    EXPECT_TRUE(message->mMultiline);
    EXPECT_FALSE(message->mFitted);
}

// Bound to a slot selector (20, two slots) and one path per slot (21, 22).
const char* const kSlotParams = R"(
      <params>
        <multiple_params param="20" title="slot"/>
        <multiple_params param="21" title="path1"/>
        <multiple_params param="22" title="path2"/>
      </params>)";

TEST_F(BrowserFixture, WithSlotsOnlyTheSlotsPathOrTheSelectorUpdatesTheView)
{
    auto& params = ui.builder.generator.params;
    // The count has to equal the number of path parameters, or the build is refused.
    params[20].discreteCount = 2;
    for (uint32_t id : {21u, 22u})
        params[id].isData = true;
    const std::string slotPath = (root / "Factory/Drums/kick.WAV").string();
    // Slot 1 has its path before the build, and the selector still stands on its first value.
    params[21].data.assign(slotPath.begin(), slotPath.end());
    // The single path parameter is removed because the params block takes its place. The gui is
    // built here rather than with Build, which always uses the unchanged text, so the browser and
    // the name signal are set up by hand.
    const std::string gui = Replace(kBrowserGui, "param=\"10\"", "");
    const std::string lists = std::string(kSlotParams) + kBankLists;
    ASSERT_TRUE(ui.builder.BuildUI(
        folder.Write("slots_gui.xml", Replace(Replace(Replace(gui, "{LISTS}", lists), "{POPUP}", kPopup), "{DEFAULT}", "Init")),
        "", false))
        << ui.builder.GetLastError();
    browser = ui.Find<SampleBrowser>("Browser");
    ASSERT_NE(browser, nullptr);
    SSignalSlotEntry entry;
    ASSERT_TRUE(browser->GetSignal("FileNameChanged", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [this](const std::string& name) { names.push_back(name); });
    // The first slot's path is current.
    browser->UpdateViewFromModel(20);
    EXPECT_EQ(names, std::vector<std::string>{"kick"});
    // The current slot's own path is reported even though its value did not change.
    browser->UpdateViewFromModel(21);
    EXPECT_EQ(names.size(), 2u);
    // Neither another slot's path nor the update of all parameters.
    browser->UpdateViewFromModel(22);
    // The update for all parameters carries no single id, so it matches neither the selector nor
    // the current path.
    browser->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(BrowserFixture, WithSlotsTheSelectorChoosesWhichPathIsShownAndWritten)
{
    // Same setup as the test before, but with a different sample in each slot, so the name tells
    // which slot is shown.
    auto& params = ui.builder.generator.params;
    params[20].discreteCount = 2;
    for (uint32_t id : {21u, 22u})
        params[id].isData = true;
    const std::string kick = (root / "Factory/Drums/kick.WAV").string();
    const std::string ep = (root / "Factory/Keys/ep.aif").string();
    params[21].data.assign(kick.begin(), kick.end());
    params[22].data.assign(ep.begin(), ep.end());
    const std::string gui = Replace(kBrowserGui, "param=\"10\"", "");
    const std::string lists = std::string(kSlotParams) + kBankLists;
    ASSERT_TRUE(ui.builder.BuildUI(
        folder.Write("slots_gui.xml", Replace(Replace(Replace(gui, "{LISTS}", lists), "{POPUP}", kPopup), "{DEFAULT}", "Init")),
        "", false))
        << ui.builder.GetLastError();
    browser = ui.Find<SampleBrowser>("Browser");
    ASSERT_NE(browser, nullptr);
    SSignalSlotEntry entry;
    ASSERT_TRUE(browser->GetSignal("FileNameChanged", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [this](const std::string& name) { names.push_back(name); });

    // Slot 1: its sample's bank, its sample highlighted.
    browser->UpdateViewFromModel(21);
    // An update of the current slot's path moves the panel to the bank of its sample.
    EXPECT_EQ(browser->GetShownBankName(), "Drums");
    EXPECT_EQ(Selected(), "kick");
    // Slot 2 chosen: its name, the shown bank kept.
    params[20].discreteIndex = 1;
    browser->UpdateViewFromModel(20);
    EXPECT_EQ(names.back(), "ep");
    // Unlike a change of the path, a change of the selector leaves the list of samples where the
    // user was browsing.
    EXPECT_EQ(browser->GetShownBankName(), "Drums");
    EXPECT_EQ(Selected(), "-") << "slot 2's sample is not in the shown bank";
    // A row chosen now goes to slot 2 only.
    auto* samples = browser->GetSampleList();
    // Drums is not the default bank and has no default row, so row 0 is the kick sample.
    samples->onSmartComponentClicked(samples->GetItem(0), WidgetTests::MouseAt(*samples, {1, 1}));
    EXPECT_EQ(std::string(params[22].data.begin(), params[22].data.end()), kick);
    EXPECT_EQ(std::string(params[21].data.begin(), params[21].data.end()), kick);
    // Back on slot 1 with a new sample there: its bank is shown again.
    params[20].discreteIndex = 0;
    browser->UpdateViewFromModel(20);
    EXPECT_EQ(names.back(), "kick");
    // The new path is stored first and announced after. This time the path itself changed, so the
    // panel follows it to Keys.
    params[21].data.assign(ep.begin(), ep.end());
    browser->UpdateViewFromModel(21);
    EXPECT_EQ(browser->GetShownBankName(), "Keys");
    EXPECT_EQ(Selected(), "ep");
}

TEST_F(BrowserFixture, ASlotSelectorThatDoesNotCountTheSlotsIsRefused)
{
    auto& params = ui.builder.generator.params;
    // Three selector values against two path parameters: the third value would have no path to
    // show.
    params[20].discreteCount = 3;
    for (uint32_t id : {21u, 22u})
        params[id].isData = true;
    const std::string gui = Replace(kBrowserGui, "param=\"10\"", "");
    const std::string lists = std::string(kSlotParams) + kBankLists;
    EXPECT_FALSE(ui.builder.BuildUI(
        folder.Write("slots_gui.xml", Replace(Replace(Replace(gui, "{LISTS}", lists), "{POPUP}", kPopup), "{DEFAULT}", "Init")),
        "", false));
    // The text is compared letter by letter with the builder's message, so its spelling has to
    // stay the same on both sides.
    EXPECT_NE(ui.builder.GetLastError().find("Invalid correspondance between current slot discrete values"),
              std::string::npos)
        << ui.builder.GetLastError();
}

struct DesignModeCase
{
    const char* name;
    bool soundDesign;
    bool factorySave;
    bool factoryEditing;  // factory rows offer removal, imports stay in the shown factory bank
};

class BrowserDesignMode : public BrowserFixture, public ::testing::WithParamInterface<DesignModeCase>
{
};

// Runs the same steps under each combination of modes. Only when both are on do the factory rows
// offer removal, does an import stay in the shown factory bank and can a factory file be deleted.
TEST_P(BrowserDesignMode, FactoryEditingOpensFactoryBanksToImportAndRemoval)
{
    const auto& c = GetParam();
    ModesManager modes;
    modes.soundDesign = c.soundDesign;
    modes.factorySave = c.factorySave;
    // Done before Build, so the browser is built with the modes already in place.
    PresetManagerOf::Set(ui.builder, &modes);
    ASSERT_TRUE(Build()) << ui.builder.GetLastError();
    browser->OpenComponent({});
    ASSERT_TRUE(browser->IsFactoryListShown());
    auto* banks = browser->GetCurrentBankList();
    EXPECT_EQ(banks->GetItem(0)->GetRemoveButton() != nullptr, c.factoryEditing);
    EXPECT_NE(banks->GetItem(0)->GetLogo(), nullptr);
    auto* samples = browser->GetSampleList();
    // Row 0 is the default sample without a file, so the removal button is checked on row 1, the
    // first real file.
    ASSERT_EQ(samples->GetItem(1)->GetText(), "A");
    EXPECT_EQ(samples->GetItem(1)->GetRemoveButton() != nullptr, c.factoryEditing);

    const fs::path outside = fs::path(folder.Path()) / "outside/Kick.wav";
    Touch(outside);
    browser->ImportSample(outside.string(), true, true);
    // Basic is the shown bank, so it receives the file while factory editing is on. Otherwise the
    // import goes to the default user bank and the user list takes over.
    const fs::path into = c.factoryEditing ? root / "Factory/Basic/Kick.wav" : user / "User/My Samples/Kick.wav";
    EXPECT_EQ(Param(), into.string());
    EXPECT_EQ(browser->IsFactoryListShown(), c.factoryEditing);

    // A factory sample goes only while factory banks may be edited.
    browser->OnSampleRemoved((root / "Factory/Basic/A.wav").string());
    EXPECT_EQ(fs::exists(root / "Factory/Basic/A.wav"), !c.factoryEditing);
    // The path leads back to the same Basic folder, so the file is a real factory sample. It is
    // refused even with factory editing on, because the path contains steps up.
    browser->OnSampleRemoved((root / "Factory/Basic/../../Factory/Basic/b.wav").string());
    EXPECT_TRUE(fs::exists(root / "Factory/Basic/b.wav")) << "only plain paths";
}

// Sound design mode alone is not enough; the factory save mode has to be on as well.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserDesignMode,
                         ::testing::Values(DesignModeCase{"NoMarker", false, false, false},
                                           DesignModeCase{"MarkerOff", true, false, false},
                                           DesignModeCase{"MarkerOn", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
