// The preset toolbar: name fitting, stepping with a delayed load, the
// favourite heart, and import/export failures reported, never thrown.

#include "Browser/PresetToolbar.h"
#include "Browser/BrowserLook.h"

#include "BrowserTestSupport.h"
#include "DataHomeTestSupport.h"
#include "SavePopupTestSupport.h"
#include "Support/ErrorLogCapture.h"
#include "TestSupport.h"

#include "CException.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "PresetDB/PresetListQueries.h"
#include "Loaders/PresetPopupMenu.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Projects/ProjectController.h"
#include "Widgets/Button.h"
#include "Widgets/FakeBuilder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace PresetToolbarTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

// A name, the button width in pixels, and whether the name must come back shortened.
struct FitCase
{
    std::string name;
    int width;
    bool cut;
};

class PresetToolbarFitTests : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(PresetToolbarFitTests, TheNameFitsItsButton)
{
    const juce::Font font = BrowserFont(14.f);
    const FitCase& c = GetParam();
    const std::string shown = PresetToolbar::FitName(c.name, font, c.width);
    // A width of 0 leaves the name whole, as the "Bright" row shows, so there is no bound to check
    // in that case.
    if (c.width > 0)
    {
        EXPECT_LE(font.getStringWidthFloat(juce::String::fromUTF8(shown.c_str())), static_cast<float>(c.width));
    }
    // One comparison covers both directions: a name that had to be cut but was not, and a name
    // that was cut without need.
    EXPECT_EQ(shown != c.name, c.cut) << shown;
    if (c.cut)
    {
        EXPECT_TRUE(juce::String::fromUTF8(shown.c_str()).endsWith("..."));
    }
}

// The last name holds letters outside ASCII. The checks read the result as UTF-8, so the cut has
// to be made between characters and not inside one.
INSTANTIATE_TEST_SUITE_P(Widths, PresetToolbarFitTests,
                         ::testing::Values(FitCase{"Warm Pad", 300, false}, FitCase{"A Very Long Evolving Pad Name", 80, true},
                                           FitCase{"Bright", 0, false}, FitCase{"\xC3\x89t\xC3\xA9 Nocturne Lointain", 60, true}));

// Runs the toolbar on a real browser model over a small corpus of preset files. Loads end in the
// corpus's recording target, where the tests count them.
class PresetToolbarTests : public ::testing::Test
{
protected:
    PresetToolbarTests()
    {
        mModel = mCorpus.MakeModel();
        mToolbar.SetModel(mModel.get());
        // A short delay keeps the timed test quick, yet is long enough for two steps in a row to
        // fall within it.
        mToolbar.SetLoadDelay(10);
        // Imports are saved under the manager's presets root: never the working folder.
        mManager.SetPresetsRoot(mCorpus.mFolder.Path().string());
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // toolbar goes before the manager and the model it points to.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    IPresetManager mManager;
    PresetToolbar mToolbar{"Toolbar", &mManager};
};

TEST_F(PresetToolbarTests, AStepShowsTheNameAtOnceAndLoadsOnlyTheLastAfterTheDelay)
{
    // Nothing has loaded when the second step comes, so it must count from the pending row: the
    // two steps go to row 0 and then row 1.
    mToolbar.SelectNext();
    mToolbar.SelectNext();
    EXPECT_EQ(mToolbar.GetShownName(), mModel->GetRows()[1].mId.mName);
    EXPECT_TRUE(mCorpus.mTarget.mLoaded.empty()) << "nothing loads before the delay";
    const std::string pending = mToolbar.GetPendingPresetPath();
    EXPECT_EQ(pending, mModel->GetRows()[1].mFilePath);

    JuceTestSupport::PumpMessagesUntil([&] { return !mCorpus.mTarget.mLoaded.empty(); }, 2000);
    // This condition is never met, so the wait runs its full length, five times the load delay. A
    // second load left over from the first click would show up in that time.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 50);
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), 1u) << "fast clicks load once";
    EXPECT_EQ(mModel->GetCurrentIndex(), 1);
    EXPECT_TRUE(mToolbar.GetPendingPresetPath().empty());

    // From row 1 the first step back goes to row 0 and the second finds no row before it, so row 0
    // stays pending.
    mToolbar.SelectPrevious();
    mToolbar.SelectPrevious();
    EXPECT_EQ(mToolbar.GetPendingPresetPath(), mModel->GetRows()[0].mFilePath)
        << "stepping back stops on the first row";
    EXPECT_EQ(mToolbar.GetShownName(), mModel->GetRows()[0].mId.mName);
}

TEST_F(PresetToolbarTests, ANextStepThroughAFilteredListStaysInIt)
{
    // The filter leaves two rows, which the two steps of the loop use up exactly. The step after
    // the loop therefore stands at the end of the list.
    mModel->SetFilterItemSelected(FilterKind::kTypes, "Bass", true);
    ASSERT_EQ(mModel->GetRows().size(), 2u);
    for (int step = 0; step < 2; ++step)
    {
        mToolbar.SelectNext();
        // LoadPending loads the chosen row at once, so this test does not depend on the timer or
        // on pumping messages.
        ASSERT_TRUE(mToolbar.LoadPending());
        EXPECT_EQ(mCorpus.mTarget.mLoaded.back().mId.mType, "Bass");
    }
    // The list ends here: a further step neither wraps round nor reloads.
    const std::string last = mModel->GetRows()[1].mFilePath;
    // At the end of the list a step leaves nothing pending, so LoadPending has nothing to do and
    // answers false, and the load count stays at two.
    mToolbar.SelectNext();
    EXPECT_TRUE(mToolbar.GetPendingPresetPath().empty());
    EXPECT_FALSE(mToolbar.LoadPending());
    EXPECT_EQ(mModel->GetCurrentPresetPath(), last);
    EXPECT_EQ(mCorpus.mTarget.mLoaded.size(), 2u);
}

TEST_F(PresetToolbarTests, AFailedImportIsReportedWithItsPath)
{
    const std::string path = (mCorpus.mFolder.Path() / "broken.bundle").string();
    // The stream is a temporary, so the file is closed and written out at the end of this
    // statement, before the import opens it.
    std::ofstream(path) << "PK not really an archive";
    // The capture has to exist before the import, since it is asked afterwards for a line logged
    // meanwhile.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"playlist"});
    EXPECT_FALSE(mToolbar.ImportFrom(path));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Details of the failure may follow the path.
    EXPECT_EQ(mToolbar.GetLastError().rfind("An error occured while importing " + path, 0), 0u)
        << mToolbar.GetLastError();
    // The line the playlist editor's imports share.
    EXPECT_TRUE(log.Logged(" [ Import ] An error occured while importing " + path)) << log.Text();
}

TEST_F(PresetToolbarTests, ExportGivesTheWritersResult)
{
    // An export of a single preset takes the manager's current preset, so its identity has to be
    // set first.
    mManager.GetState().mPresetData.mId = mModel->GetRows()[0].mId;
    const std::string good = (mCorpus.mFolder.Path() / "out.bundle").string();
    EXPECT_TRUE(mToolbar.ExportTo(good, false));
    EXPECT_TRUE(std::filesystem::exists(good));
    // A path under /proc cannot be created, which makes the writer fail. The failure must come
    // back as false and not as an exception.
    EXPECT_FALSE(mToolbar.ExportTo("/proc/solvane-cannot-write.bundle", false));

    // A bank tile names its bank, whatever preset is current.
    const std::string bank = (mCorpus.mFolder.Path() / "bank.bundle").string();
    // With the bank named, the export must follow that name. The current preset is still the one
    // from row 0, set for the exports above.
    ASSERT_TRUE(mToolbar.ExportTo(bank, true, "Bank B"));
    std::vector<PresetData> read;
    mManager.Import(bank, read);
    std::vector<std::string> banks;
    for (const PresetData& preset : read)
        banks.push_back(preset.mId.mName + "@" + preset.mId.mPackName);
    // Sorted because the order of the presets in the bundle is not what this test fixes.
    std::sort(banks.begin(), banks.end());
    EXPECT_EQ(banks, (std::vector<std::string>{"Alpha@Bank B", "Delta@Bank B", "Gamma@Bank B"}));
}

TEST_F(PresetToolbarTests, TheHeartLikesTheLoadedPreset)
{
    // Looks for the first user preset, since the test goes on to change the preset's file. The
    // loop has no upper bound and relies on the corpus holding at least one user preset.
    size_t userRow = 0;
    while (mModel->GetRows()[userRow].mId.mIsFactory)
        ++userRow;
    ASSERT_EQ(mModel->LoadPresetFromIndex(static_cast<int>(userRow)), PresetLoadResult::kLoaded);
    // The heart acts on the manager's current preset. The recording target does not set that, so
    // the test does it to match the row just loaded.
    mManager.GetState().mPresetData.mId = mModel->GetRows()[userRow].mId;
    const std::string path = mModel->GetRows()[userRow].mFilePath;
    // One click has to reach three places: the manager's current identity, the row in the
    // browser's list and the preset file on disk. The checks below look at them in that order.
    mToolbar.ToggleFavorite();
    EXPECT_TRUE(mManager.GetState().mPresetData.mId.mIsFavorite);
    EXPECT_TRUE(mModel->GetRows()[userRow].mId.mIsFavorite);
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(path, read, 0));
    EXPECT_TRUE(read.mId.mIsFavorite);
    mToolbar.ToggleFavorite();
    // The file is read again into the same variable, so the false below must come from the file
    // the second click wrote.
    ASSERT_TRUE(ReadPresetFile(path, read, 0));
    EXPECT_FALSE(read.mId.mIsFavorite);
    // The manager hears both as usage events.
    std::vector<std::string> actions;
    // The manager may have recorded events of other kinds, so only those of the "Preset" category
    // are compared.
    for (const auto& event : mManager.GetEvents())
        if (event.category == "Preset")
        {
            actions.push_back(event.action);
            // Each names the preset, without the modified mark.
            EXPECT_EQ(event.properties.at("preset_name"), mModel->GetRows()[userRow].mId.mName);
            EXPECT_EQ(event.properties.count("preset_modified"), 0u);
        }
    EXPECT_EQ(actions, (std::vector<std::string>{"Liked", "Unliked"}));
}

TEST(PresetToolbarBuildTests, EveryMandatoryButtonMustExist)
{
    PresetToolbar toolbar("Toolbar", nullptr);
    // Four of the five mandatory buttons are added here. The favourite button is held back so that
    // its absence alone causes the exception below.
    for (const char* name : {PresetToolbar::kPresetButton, PresetToolbar::kSettingsButton,
                             PresetToolbar::kPreviousButton, PresetToolbar::kNextButton})
        toolbar.AddRelativeChild(new Button(name, false));
    EXPECT_THROW(toolbar.UpdateAfterChildrenLoading(), ::Quarvin::CException);
    toolbar.AddRelativeChild(new Button(PresetToolbar::kFavoriteButton, true));
    // The check can be repeated after a failure: once the missing button is there, the same call
    // passes.
    EXPECT_NO_THROW(toolbar.UpdateAfterChildrenLoading());
    // A null root is accepted here, as the toolbar has no manager. The shown name then falls back
    // to the init sound.
    toolbar.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(toolbar.GetShownName(), "Init") << "no preset manager: the init sound";
}

TEST(PresetToolbarBuildTests, TheSettingsMenuNeedsABrowser)
{
    PresetToolbar toolbar("Toolbar", nullptr);
    try
    {
        toolbar.BuildSettingsMenu();
        // FAIL() returns from the test instead of throwing, so the handler below runs only for an
        // exception that BuildSettingsMenu raised itself.
        FAIL() << "a menu without a browser";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
}

namespace
{

// A manager whose answers are plain public fields, so a test can switch to sound design, preview,
// a multi-part load or another part without loading a preset for it.
class CommandManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool IsCurrentPresetPreview() const override { return mPreview; }
    bool IsMultiPartLoad() const override { return mMultiLoad; }
    int32_t GetCurrentPart() const override { return mCurrentPart; }
    // Part 0 stands for the whole preset, and 1 for its first child, as the menu test for the
    // current part shows.
    int32_t mCurrentPart = 0;
    bool mPreview = false;
    bool mMultiLoad = false;
    void ImportSysEx(const std::string& file, std::vector<PresetData>& presets, const std::string& bank) override
    {
        if (mSysExThrows)
            throw 42;
        IPresetManager::ImportSysEx(file, presets, bank);
    }
    bool mSoundDesign = false;
    bool mSysExThrows = false;
};

// Records the name and slot of each load and reports success. The slot is what tells a part
// toolbar's loads from the main toolbar's.
class SlotRecordingTarget : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData& preset, uint32_t slot) override
    {
        mLoads.emplace_back(preset.mId.mName, slot);
        return true;
    }
    std::vector<std::pair<std::string, uint32_t>> mLoads;
};

// Fetches a slot by name, as the interface would. The any_cast needs the exact std::function type
// the toolbar registered; a similar signature is not converted and throws. An unknown name throws
// too, since there is no value to return.
template <typename Function>
Function SlotOf(DeclarativeUI::SmartComponent& component, const std::string& name)
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!component.GetSlot(name, entry))
        throw std::runtime_error("no slot " + name);
    return boost::any_cast<Function>(entry.value);
}

// Connects a function to a named signal, which is stored as a pointer to the boost signal. The
// signature must match exactly. The connection is not kept, so it lasts as long as the signal, and
// what the function refers to must still exist when the signal fires.
template <typename Signature, typename Function>
void Connect(DeclarativeUI::SmartComponent& component, const std::string& name, Function function)
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!component.GetSignal(name, entry))
        throw std::runtime_error("no signal " + name);
    boost::any_cast<boost::signals2::signal<Signature>*>(entry.value)->connect(function);
}

// Lists the ids of one menu level in their order. Separators and headers have the id 0 and are
// left out, and submenus are not entered; AllMenuIds further down does enter them.
std::vector<int> MenuIds(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back(it.getItem().itemID);
    return ids;
}

class PresetToolbarCommandTests : public ::testing::Test
{
protected:
    PresetToolbarCommandTests()
    {
        // A second model opens the corpus's database with this fixture's own target, because the
        // tests here need the slot of each load.
        mModel = std::make_unique<PresetBrowserModel>(mCorpus.mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        // The set-up has to be finished and its changes taken in before a toolbar sees the model;
        // otherwise the rows and paths the tests look up might not be there yet.
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
        mToolbar.SetModel(mModel.get());
        mPartToolbar.SetModel(mModel.get());
    }
    // Finds a corpus preset's file by name, bank and factory flag. The type, subtype and author
    // are left empty, so the lookup must manage without them.
    std::string PathOf(const std::string& name, const std::string& bank, bool factory)
    {
        return mModel->FindPresetFilePath(MakeId(name, bank, factory, "", "", ""), true);
    }

    BrowserCorpus mCorpus;
    // Declared before the model, which holds a pointer to it, so that the target outlives the
    // model.
    SlotRecordingTarget mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    CommandManager mManager;
    PresetToolbar mToolbar{"Toolbar", &mManager};
    // The third argument makes this the toolbar of part 2. The main toolbar above leaves it out.
    PresetToolbar mPartToolbar{"Part Toolbar", &mManager, 2};
};

TEST_F(PresetToolbarCommandTests, AudioSettingsFollowThePositiveValues)
{
    auto set = SlotOf<std::function<void(int)>>(mToolbar, "SetAudioSettingsEnabled");
    // A plain test for non-zero would turn the setting on for -3. The row shows that a negative
    // value counts as off, while 7 counts as on like 1.
    for (const auto& [value, on] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {7, true}, {-3, false}})
    {
        set(value);
        EXPECT_EQ(mToolbar.IsAudioSettingsEnabled(), on) << value;
    }
}

TEST_F(PresetToolbarCommandTests, APartToolbarTakesMainLoadsIntoItsOwnPart)
{
    auto load = SlotOf<std::function<void(const std::string&, int)>>(mPartToolbar, "NewPresetToLoad");
    load("", 0);
    EXPECT_TRUE(mTarget.mLoads.empty()) << "an empty path does nothing on a part toolbar";
    // Part 0 means the main sound. The toolbar of part 2 turns it into its own part, so "Beta"
    // arrives in slot 2, while the explicit part 1 of the next call is kept.
    load(PathOf("Beta", "Bank A", true), 0);
    load(PathOf("Gamma", "Bank B", false), 1);
    EXPECT_EQ(mTarget.mLoads, (std::vector<std::pair<std::string, uint32_t>>{{"Beta", 2}, {"Gamma", 1}}))
        << "only part 0 is redirected";

    // Both toolbars share one target, so this load is the third in the list. The main toolbar
    // leaves part 0 as it is.
    auto mainLoad = SlotOf<std::function<void(const std::string&, int)>>(mToolbar, "NewPresetToLoad");
    mainLoad(PathOf("Delta", "Bank B", false), 0);
    ASSERT_EQ(mTarget.mLoads.size(), 3u);
    EXPECT_EQ(mTarget.mLoads.back(), (std::pair<std::string, uint32_t>{"Delta", 0}));
}

TEST_F(PresetToolbarCommandTests, HandlersWithoutABrowserLogInsteadOfThrowing)
{
    PresetToolbar alone{"Alone", nullptr};
    // Called directly, the menu builder throws without a browser. The slots below reach the same
    // state from a click, where an exception would have no caller to handle it.
    EXPECT_THROW(alone.BuildPresetInfoMenu(), std::runtime_error);
    auto load = SlotOf<std::function<void(const std::string&, int)>>(alone, "NewPresetToLoad");
    EXPECT_NO_THROW(load("/nowhere", 0));
    auto menu = SlotOf<std::function<void()>>(alone, "PresetInfoMenuClicked");
    EXPECT_NO_THROW(menu());
}

// The state of the current preset and the menu ids expected for it, in menu order.
struct PresetMenuCase
{
    const char* label;
    bool factory;
    bool soundDesign;
    int playlistPreset;
    bool converted;
    std::vector<int> ids;
};

class PresetToolbarMenuTests : public PresetToolbarCommandTests, public ::testing::WithParamInterface<PresetMenuCase>
{
};

TEST_P(PresetToolbarMenuTests, TheMenuOffersWhatTheCurrentPresetAllows)
{
    const PresetMenuCase& c = GetParam();
    // A reference into the manager's state, so the assignments below change the current preset
    // itself.
    PresetDataId& id = mManager.GetState().mPresetData.mId;
    id = MakeId("Alpha", "Bank A", c.factory, "Bass", "Sub", "Ada");
    id.mPlaylistPreset = c.playlistPreset;
    id.mConvertedToMulti = c.converted;
    mManager.mSoundDesign = c.soundDesign;
    EXPECT_EQ(MenuIds(mToolbar.BuildPresetInfoMenu()), c.ids);
}

// A factory preset keeps just id 2. Sound design or a place in a playlist gives it the same menu
// as a user preset, and a preset just converted to multi loses id 5.
INSTANTIATE_TEST_SUITE_P(Presets, PresetToolbarMenuTests,
                         ::testing::Values(PresetMenuCase{"Factory", true, false, 0, false, {2}},
                                           PresetMenuCase{"User", false, false, 0, false, {1, 2, 5}},
                                           PresetMenuCase{"JustConverted", false, false, 0, true, {1, 2}},
                                           PresetMenuCase{"FactoryInSoundDesign", true, true, 0, false, {1, 2, 5}},
                                           PresetMenuCase{"FactoryInPlaylist", true, false, 3, false, {1, 2, 5}}),
                         [](const ::testing::TestParamInfo<PresetMenuCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(PresetToolbarCommandTests, MenuChoicesEmitTheirSignals)
{
    std::vector<int> saves;
    int deletes = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mToolbar.GetSignal("Save", entry));
    // Save carries a number, while DeletePreset has no argument. The casts must name these
    // different signatures exactly.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int v) { saves.push_back(v); });
    ASSERT_TRUE(mToolbar.GetSignal("DeletePreset", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++deletes; });
    mToolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuSave);
    mToolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuDelete);
    // The result 0 is a menu closed without a choice and must emit nothing, so both counts below
    // stay at one.
    mToolbar.OnPresetInfoMenuResult(0);
    EXPECT_EQ(saves, (std::vector<int>{1}));
    EXPECT_EQ(deletes, 1);
}

TEST_F(PresetToolbarCommandTests, APartToolbarShowsItsPartAndNeedsNoButtons)
{
    // The preset button alone is enough here. The main toolbar would refuse to start without its
    // other four.
    mPartToolbar.AddRelativeChild(new Button(PresetToolbar::kPresetButton, false));
    EXPECT_NO_THROW(mPartToolbar.UpdateAfterChildrenLoading());
    PresetData& current = mManager.GetState().mPresetData;
    current.mId.mName = "Whole";
    mPartToolbar.UpdatePresetName();
    EXPECT_EQ(mPartToolbar.GetShownName(), "Whole") << "no part 2: the current preset";
    // Parts are counted from 1, so part 2 is the second child, "Two". With no children, as above,
    // the toolbar falls back to the name of the whole preset.
    current.mChildren = {MakeId("One", "B", false, "", "", ""), MakeId("Two", "B", false, "", "", "")};
    mPartToolbar.UpdatePresetName();
    EXPECT_EQ(mPartToolbar.GetShownName(), "Two");
}

TEST_F(PresetToolbarCommandTests, APresetChosenInTheMenuShowsAtOnceAndLoadsAfterTheDelay)
{
    PresetManagerBrowser browser(*mModel);
    mManager.SetPresetBrowser(&browser);
    mManager.GetState().mPresetData.mId = MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada");
    Button* name = new Button(PresetToolbar::kPresetButton, false);
    // The shown name is fitted to the button's width, so the button needs a size that leaves room
    // for "Gamma" uncut.
    name->setBounds(0, 0, 200, 20);
    mToolbar.AddRelativeChild(name);
    for (const char* button : {PresetToolbar::kSettingsButton, PresetToolbar::kPreviousButton,
                               PresetToolbar::kNextButton, PresetToolbar::kFavoriteButton})
        mToolbar.AddRelativeChild(new Button(button, false));
    mToolbar.UpdateAfterChildrenLoading();

    mToolbar.BuildPresetMenu();
    int gamma = 0;
    // The menu is built a second time so that the ids used below come from a rebuilt menu: a
    // choice must be looked up in the latest one.
    juce::PopupMenu menu = mToolbar.BuildPresetMenu();
    // The walk enters the submenus and does not stop at a match, so the last entry called "Gamma"
    // is the one chosen.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == "Gamma")
            gamma = it.getItem().itemID;
    ASSERT_GT(gamma, 0) << "the menu lists the instrument's presets";
    mToolbar.OnPresetMenuResult(gamma);
    EXPECT_EQ(mToolbar.GetShownName(), "Gamma");
    EXPECT_EQ(mToolbar.GetPendingPresetPath(), PathOf("Gamma", "Bank B", false));
    EXPECT_TRUE(mTarget.mLoads.empty()) << "nothing loads before the delay";
    EXPECT_EQ(mModel->GetCurrentPresetPath(), PathOf("Gamma", "Bank B", false))
        << "the choice is the browser's selected preset before it loads";
    EXPECT_EQ(mModel->GetCurrentPreset().mName, "Gamma");
    // The load comes from the toolbar's timer, so messages must run for it to happen. The wait
    // ends as soon as the target has heard of a load.
    JuceTestSupport::PumpMessagesUntil([&] { return !mTarget.mLoads.empty(); }, 2000);
    ASSERT_EQ(mTarget.mLoads.size(), 1u);
    EXPECT_EQ(mTarget.mLoads[0].first, "Gamma");
    mToolbar.OnPresetMenuResult(0);
    EXPECT_EQ(mTarget.mLoads.size(), 1u) << "no choice, no load";
    // The browser is a local of this test while the manager belongs to the fixture and outlives
    // it, so the pointer is cleared before the browser goes.
    mManager.SetPresetBrowser(nullptr);
}

// A multi-part host preset offers the presets of the instrument on its current part.
TEST_F(PresetToolbarCommandTests, ThePresetMenuFollowsTheInstrumentOfTheCurrentPart)
{
    PresetManagerBrowser browser(*mModel);
    mManager.SetPresetBrowser(&browser);
    PresetData& current = mManager.GetState().mPresetData;
    current.mId = MakeId("Duo", "Bank A", false, "Pad", "", "");
    // Makes the current preset a host preset with one child. The child keeps the instrument MakeId
    // gave it, so the two levels name different instruments.
    current.mId.mInstrumentId = kHostInstrumentId;
    current.mChildren = {MakeId("One", "Bank A", false, "Pad", "", "")};
    // Looks at the top level alone, where the banks stand. Either bank name is enough to show that
    // this instrument's presets are offered.
    const auto offersPresets = [&] {
        juce::PopupMenu menu = mToolbar.BuildPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == "Bank A" || it.getItem().text == "Bank B")
                return true;
        return false;
    };
    EXPECT_FALSE(offersPresets()) << "no part: the host's own presets, of which there are none";
    // The same preset is asked about again with another current part, so nothing but the part can
    // explain the different menu.
    mManager.mCurrentPart = 1;
    EXPECT_TRUE(offersPresets()) << "part 1 plays this instrument";
    mManager.SetPresetBrowser(nullptr);
}

TEST_F(PresetToolbarCommandTests, SaveAsPreparesThePopupWhichForgetsAToolbarThatGoesFirst)
{
    PresetManagerBrowser browser(*mModel);
    mManager.SetPresetBrowser(&browser);
    PresetSavePopup popup("PresetSavePopup", &mManager);
    mManager.GetState().mPresetData.mId = MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo");
    {
        PresetToolbar toolbar{"Toolbar", &mManager};
        // The popup is declared outside this block and outlives the toolbar. Its listener must be
        // gone afterwards, or the popup would call a destroyed toolbar.
        toolbar.SetSavePopup(&popup);
        // A plain save, not a save-as: the factory preset alone sends it to the popup, which then
        // holds the identity to start from.
        toolbar.SavePreset(false, 0);
        EXPECT_EQ(popup.GetListener(), &toolbar) << "a factory preset is saved through the popup";
        EXPECT_EQ(popup.GetPreparedId().mName, "Beta");
    }
    EXPECT_EQ(popup.GetListener(), nullptr);
    mManager.SetPresetBrowser(nullptr);
}

// Gives back the state's data as the current sound, so what a test writes into the state is what
// goes into the playlist.
class PlaylistManager : public CommandManager
{
public:
    PresetData GetCurrentPresetData() override { return GetState().mPresetData; }
};

TEST(PresetToolbarPlaylistTests, AddToPlaylistIsOfferedWithAPlaylistAndAppendsTheCurrentSound)
{
    BrowserCorpus corpus;
    // Playlists and projects are stored in the data folder. This points it into the corpus's own
    // folder, so the test does not touch the user's.
    ScopedDataHome home((corpus.mFolder.Path() / "data").string());
    auto model = corpus.MakeModel();
    PresetManagerBrowser browser(*model);
    PlaylistManager manager;
    // Browser and manager have to know each other: the toolbar finds the playlists through the
    // manager's browser, and the browser is given the manager in return.
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    {
        PresetToolbar toolbar{"Toolbar", &manager};
        toolbar.SetModel(model.get());
        manager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
        // The value makes the current preset a sound with content and not just an identity.
        manager.GetState().mPresetData.mValues["Volume"] = 0.3f;
        EXPECT_EQ(MenuIds(toolbar.BuildPresetInfoMenu()), (std::vector<int>{1, 2, 5})) << "no playlist yet";

        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreateUntitledPlaylist());
        // The playlists are the current project's: none is stored yet.
        EXPECT_EQ(MenuIds(toolbar.BuildPresetInfoMenu()), (std::vector<int>{1, 2, 5})) << "outside a project";
        ProjectController* projects = browser.GetProjectController();
        ASSERT_NE(projects, nullptr);
        ASSERT_TRUE(projects->CreateNewProject("Gig", true, true));
        // The new project may or may not bring a playlist of its own. Either way there is at least
        // one afterwards, which is what makes the menu grow by one item.
        if (playlists->GetPlaylists().empty())
            ASSERT_TRUE(playlists->CreateUntitledPlaylist());
        EXPECT_EQ(MenuIds(toolbar.BuildPresetInfoMenu()), (std::vector<int>{1, 2, 5, 6}));
        int added = 0;
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(toolbar.GetSignal("PresetAddedToPlaylist", entry));
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++added; });
        toolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuAddToPlaylist);
        EXPECT_EQ(added, 1);
        ASSERT_FALSE(playlists->GetPlaylists().empty());
        // The sound goes into the last playlist of the list, whether the project brought it or the
        // test made it.
        const auto& presets = playlists->GetPlaylists().back().presets;
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].name, "Gamma");
    }
    manager.SetPresetBrowser(nullptr);
}

// While a playlist entry plays, previous and next walk the playlist (its
// entries load themselves) and leave the browser's list alone.
TEST(PresetToolbarPlaylistTests, StepsWalkThePlaylistWhileOneOfItsEntriesPlays)
{
    BrowserCorpus corpus;
    ScopedDataHome home((corpus.mFolder.Path() / "data").string());
    auto model = corpus.MakeModel();
    PresetManagerBrowser browser(*model);
    PlaylistManager manager;
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    // The browser serves the manager in two roles, as preset browser and as playlist selection.
    // Both pointers are cleared at the end of the test.
    manager.SetPlaylistSelection(&browser);
    {
        PresetToolbar toolbar{"Toolbar", &manager};
        toolbar.SetModel(model.get());
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreateUntitledPlaylist());
        for (const char* name : {"Gamma", "Alpha"})
        {
            // Changes the current preset before each menu choice, so the playlist gets two
            // different entries in this order.
            manager.GetState().mPresetData.mId = MakeId(name, "Bank B", false, "Pad", "Wide", "Ada");
            toolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuAddToPlaylist);
        }
        // The rows mix playlists and their presets, so the row numbers of the two entries are
        // collected rather than assumed.
        std::vector<int> presetRows;
        for (size_t r = 0; r < playlists->GetRows().size(); ++r)
            if (!playlists->GetRows()[r].isPlaylist)
                presetRows.push_back(static_cast<int>(r));
        ASSERT_EQ(presetRows.size(), 2u);
        // Selecting the first entry puts the toolbar into the playlist. From here on its steps
        // must move the playlist's current row.
        ASSERT_TRUE(playlists->SelectPreset(presetRows[0], true, false));
        ASSERT_EQ(playlists->GetCurrentRow(), presetRows[0]);

        toolbar.SelectNext();
        EXPECT_EQ(playlists->GetCurrentRow(), presetRows[1]);
        // A step in the browser's list would have left a path waiting for the delay. An empty one
        // shows that the list was not involved.
        EXPECT_TRUE(toolbar.GetPendingPresetPath().empty()) << "no browser row waits to load";
        toolbar.SelectPrevious();
        EXPECT_EQ(playlists->GetCurrentRow(), presetRows[0]);
    }
    manager.SetPlaylistSelection(nullptr);
    manager.SetPresetBrowser(nullptr);
}

} // namespace

namespace
{

class SaveManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    // The thrown value is an int and not a std::exception, so a handler for the standard
    // exceptions alone would let it through.
    void ImportSysEx(const std::string& file, std::vector<PresetData>& presets, const std::string& bank) override
    {
        if (mSysExThrows)
            throw 42;
        IPresetManager::ImportSysEx(file, presets, bank);
    }
    bool mSoundDesign = false;
    bool mSysExThrows = false;
};

// A browser whose playlists are not made yet.
class BrowserWithoutPlaylists : public IPresetBrowser
{
public:
    // Keeps a reference to the model, which must outlive this object.
    explicit BrowserWithoutPlaylists(PresetBrowserModel& model) : mModel(model) {}
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    void RefreshView(int32_t) override {}
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    // Hands out the real model while the lookups answer with nothing, so a save gets as far as the
    // playlists before it fails.
    PresetBrowserModel* GetBrowserModel() override { return &mModel; }
    PresetBrowserModel& mModel;
};

// A preset, the way it is saved, and whether the popup must open for it. Without withPopup the
// toolbar is not told of a popup at all.
struct SaveCase
{
    const char* label;
    PresetDataId id;
    bool soundDesign;
    bool saveAs;
    bool withPopup;
    bool opensPopup;
    const char* bankShown;  // in the popup
};

class ToolbarSaveFixture : public ::testing::Test
{
protected:
    ToolbarSaveFixture()
    {
        mModel = mCorpus.MakeModel();
        // The browser and the presets root are given to the manager before the popup's interface
        // is built on that manager.
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        mManager.SetPresetBrowser(mBrowser.get());
        mManager.SetPresetsRoot(mCorpus.mFolder.Path().string());
        mUi = std::make_unique<SavePopupUi>(mManager);
        mToolbar.SetModel(mModel.get());
        // Counts the finished saves. The tests tell a save that ran at once from one that waits in
        // the popup by this number.
        DeclarativeUI::SSignalSlotEntry entry;
        if (mToolbar.GetSignal("SaveDone", entry))
            boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++mSaveDone; });
    }
    // This body runs before the members are destroyed, so the manager lets go of the browser while
    // both still exist.
    ~ToolbarSaveFixture() override { mManager.SetPresetBrowser(nullptr); }

    // Gives the save time stored in the preset file, or 0 when the file is missing or cannot be
    // read. A result above 0 therefore proves that the file is there and carries a time.
    uint64_t SavedTime(const std::string& name, const std::string& bank)
    {
        // Saved files carry no extension.
        const auto path = mCorpus.mFolder.Path() / "Solvane X3" / "User" / bank / name;
        PresetDataId stored;
        return ReadPresetId(path.string(), stored, 0) ? stored.mTimeLastSave : 0;
    }

    // Declared first because the data folder below is made inside the corpus's folder.
    BrowserCorpus mCorpus;
    // A playlist import makes the playlists: in a data folder of the test's own.
    ScopedDataHome mHome{(mCorpus.mFolder.Path() / "data").string()};
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    SaveManager mManager;
    std::unique_ptr<SavePopupUi> mUi;
    // Declared after the popup's interface and the manager, so it is destroyed before them.
    PresetToolbar mToolbar{"Toolbar", &mManager};
    int mSaveDone = 0;
};

class PresetToolbarSaveTests : public ToolbarSaveFixture, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(PresetToolbarSaveTests, SavesInPlaceOrAsksThroughThePopup)
{
    const SaveCase& c = GetParam();
    mManager.mSoundDesign = c.soundDesign;
    mManager.GetState().mPresetData.mId = c.id;
    if (c.withPopup)
        mToolbar.SetSavePopup(mUi->popup);
    mToolbar.SavePreset(c.saveAs, 0);

    ASSERT_FALSE(mManager.GetEvents().empty());
    EXPECT_EQ(mManager.GetEvents().back().category, "Preset");
    EXPECT_EQ(mManager.GetEvents().back().action, "Save As") << "a plain save is recorded as one too";
    EXPECT_EQ(mUi->popup->isVisible(), c.opensPopup);
    // When the popup opens nothing has been saved yet. The file checks below would then look at a
    // state that does not exist, so the test ends here.
    if (c.opensPopup)
    {
        EXPECT_EQ(mSaveDone, 0);
        EXPECT_EQ(mUi->popup->GetListener(), &mToolbar);
        EXPECT_EQ(mUi->popup->GetPackField()->GetText(), c.bankShown);
        EXPECT_EQ(mUi->title->GetText(), "Save As");
        return;
    }
    EXPECT_EQ(mSaveDone, 1);
    EXPECT_GT(SavedTime(c.id.mName, c.id.mPackName), 0u) << "written at once with the time of the save";
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mName, c.id.mName);
}

// A user preset with no bank cannot be written in place. The popup has to open for it even on a
// plain save.
PresetDataId WithoutBank()
{
    PresetDataId id = MakeId("Gamma", "", false, "Pad", "Wide", "Ada");
    return id;
}

// The popup opens for a save-as, for a factory preset outside sound design and for a preset
// without a bank. It proposes "User" where the preset's own bank cannot be used, and "Bank B"
// where it can. Without a popup even a save-as writes in place under the same name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetToolbarSaveTests,
    ::testing::Values(
        SaveCase{"UserPreset", MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), false, false, true, false, ""},
        SaveCase{"FactoryPreset", MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"), false, false, true, true,
                 "User"},
        SaveCase{"FactoryInSoundDesign", MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"), true, false, true,
                 false, ""},
        SaveCase{"NoBank", WithoutBank(), false, false, true, true, "User"},
        SaveCase{"SaveAs", MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), false, true, true, true,
                 "Bank B"},
        SaveCase{"SaveAsWithoutPopup", MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), false, true, false,
                 false, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolbarSaveFixture, AConfirmedNameIsSavedAndBecomesCurrent)
{
    mManager.GetState().mPresetData.mId = MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo");
    mToolbar.SetSavePopup(mUi->popup);
    mToolbar.SavePreset(true, 0);
    // Only the name is changed. The bank stays as the popup proposed it for a factory preset,
    // which is why "User" is expected below.
    mUi->popup->GetNameField()->SetText("Beta Copy");
    mUi->popup->ValidateAndSave();
    EXPECT_EQ(mSaveDone, 1);
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mName, "Beta Copy");
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mPackName, "User");
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mInstrumentId, 6);
    EXPECT_GT(SavedTime("Beta Copy", "User"), 0u);
}

TEST_F(ToolbarSaveFixture, APlaylistCopyIsWrittenWithoutBecomingCurrent)
{
    // A non-zero playlist position marks the current preset as a playlist's copy. Saving under a
    // new name must write the file but leave this copy current and announce nothing.
    PresetDataId copy = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    copy.mPlaylistPreset = 3;
    mManager.GetState().mPresetData.mId = copy;
    PresetDataId other = MakeId("Gamma 2", "Bank B", false, "Pad", "Wide", "Ada");
    // Called directly, as the popup would call it after a confirmed name, so the test needs no
    // popup.
    mToolbar.PopupSaveOk(other);
    EXPECT_EQ(mSaveDone, 0);
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mName, "Gamma") << "the copy stays current";
    EXPECT_TRUE(std::filesystem::exists(mCorpus.mFolder.Path() / "Solvane X3" / "User" / "Bank B" / "Gamma 2"));

    // Without a name or a bank nothing is written and nothing said.
    mManager.GetState().mPresetData.mId.mPlaylistPreset = 0;
    // The position is back at 0, so the usual path is taken. The empty name must stop it before
    // the save is announced.
    mToolbar.PopupSaveOk(MakeId("", "Bank B", false, "", "", ""));
    EXPECT_EQ(mSaveDone, 0);
}

TEST_F(ToolbarSaveFixture, APlaylistCopyWithoutPlaylistsIsAnError)
{
    BrowserWithoutPlaylists browser(*mModel);
    // Replaces the fixture's browser for this test. The model stays the same, so the missing
    // playlists are the one thing that changes.
    mManager.SetPresetBrowser(&browser);
    PresetDataId copy = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    copy.mPlaylistPreset = 1;
    mManager.GetState().mPresetData.mId = copy;
    try
    {
        // A plain save of a playlist copy has to go through the playlists. Without them it must
        // fail instead of writing an ordinary preset.
        mToolbar.SavePreset(false, 0);
        FAIL() << "saved without playlists";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("The playlist controller is notinitialized yet."), std::string::npos);
    }
    // The slot takes the same path as the call above but catches the exception, because it is
    // started by the interface.
    auto slot = SlotOf<std::function<void()>>(mToolbar, "Save");
    EXPECT_NO_THROW(slot()) << "the slot logs it";
    // Puts the fixture's browser back, since the local one ends with this test.
    mManager.SetPresetBrowser(mBrowser.get());
}

} // namespace

namespace
{

// Like MenuIds, but it enters the submenus, so their ids appear at the place of the submenu in the
// order.
std::vector<int> AllMenuIds(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back(it.getItem().itemID);
    return ids;
}

// Finds an item at any depth, or gives null. The pointer leads into the menu, so the menu has to
// be kept in a variable while the item is used.
const juce::PopupMenu::Item* FindMenuItem(const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}

// Records what the derived toolbar's hooks receive.
class HookedToolbar : public PresetToolbar
{
public:
    using PresetToolbar::PresetToolbar;
    // Notes the first id left to derived toolbars and the chosen id, in the order they arrive.
    void OnCustomMenuItemChosen(int base, int result) override { mChosen.emplace_back(base, result); }
    std::vector<std::pair<int, int>> mChosen;
};

class PresetToolbarSettingsMenuTests : public ToolbarSaveFixture
{
protected:
    PresetToolbarSettingsMenuTests() { mHooked.SetModel(mModel.get()); }
    // Connects a new counter to a signal without arguments and returns its index in mCounters, or
    // -1 when the signal does not exist. The counter is shared with the connected function, so it
    // stays valid when the list grows.
    int Count(const char* signal)
    {
        DeclarativeUI::SSignalSlotEntry entry;
        if (!mHooked.GetSignal(signal, entry))
            return -1;
        auto counter = std::make_shared<int>(0);
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([counter] { ++*counter; });
        mCounters.push_back(counter);
        return static_cast<int>(mCounters.size()) - 1;
    }
    HookedToolbar mHooked{"Hooked", &mManager};
    std::vector<std::shared_ptr<int>> mCounters;
};

TEST_F(PresetToolbarSettingsMenuTests, ItemsComeInTheirOrderWithIdsAfterTheBanks)
{
    mManager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    const juce::PopupMenu menu = mHooked.BuildSettingsMenu();
    // The banks decide the ids that follow. The one bank takes 18, so the manual gets 19, the FAQ
    // 20, and the toolbar's own items may start at 21.
    ASSERT_EQ(mHooked.GetSettingsMenuBanks(), std::vector<std::string>{"Bank B"}) << "user banks only";
    const auto& ids = mHooked.GetSettingsMenuIds();
    EXPECT_EQ(ids.UserManual(), 19);
    EXPECT_EQ(ids.Faq(), 20);
    EXPECT_EQ(ids.CustomBase(), 21);
    EXPECT_EQ(AllMenuIds(menu), (std::vector<int>{1, 2, 4, 5, 18, 17, 16, 9, 19, 20, 7}));
    ASSERT_NE(FindMenuItem(menu, PresetToolbar::kMenuSave), nullptr);
    EXPECT_EQ(FindMenuItem(menu, PresetToolbar::kMenuSave)->text, "Save Preset");
    EXPECT_TRUE(FindMenuItem(menu, PresetToolbar::kMenuSave)->isEnabled);
    EXPECT_EQ(FindMenuItem(menu, PresetToolbar::kMenuZoomOut)->text, "Zoom Out");

    // Standalone mode adds the shortcuts to the zoom texts; the plain texts were checked above.
    mHooked.SetStandalone(true, 0);
    mManager.GetState().mPresetData.mId = MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo");
    const juce::PopupMenu factory = mHooked.BuildSettingsMenu();
    // The item stays in the menu and is greyed out, so the ids and their order do not change with
    // the kind of preset.
    EXPECT_FALSE(FindMenuItem(factory, PresetToolbar::kMenuSave)->isEnabled) << "a factory preset";
    EXPECT_EQ(FindMenuItem(factory, PresetToolbar::kMenuZoomOut)->text, "Zoom Out (Ctrl -)");
    EXPECT_EQ(FindMenuItem(factory, PresetToolbar::kMenuZoomIn)->text, "Zoom In (Ctrl +)");

    mManager.mSoundDesign = true;
    const juce::PopupMenu design = mHooked.BuildSettingsMenu();
    EXPECT_EQ(FindMenuItem(design, PresetToolbar::kMenuSave)->text, "Save (SD)");
    EXPECT_TRUE(FindMenuItem(design, PresetToolbar::kMenuSave)->isEnabled);
    // Sound design may export factory banks too, so "Bank A" joins the list.
    EXPECT_EQ(mHooked.GetSettingsMenuBanks(), (std::vector<std::string>{"Bank A", "Bank B"}));
    EXPECT_NE(FindMenuItem(design, PresetToolbar::kMenuSoundDesignWindow), nullptr);

    mManager.mSoundDesign = false;
    // The bank's export item goes as well, yet the manual and the FAQ keep 19 and 20: the bank
    // still counts when the ids are given out.
    mHooked.SetSaveEnabled(false);
    EXPECT_EQ(AllMenuIds(mHooked.BuildSettingsMenu()), (std::vector<int>{17, 16, 9, 19, 20, 7}))
        << "no save, save as, import or export";
}

TEST_F(PresetToolbarSettingsMenuTests, ChoicesEmitTheirSignalsAndTheRestGoToTheHook)
{
    mManager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    const int about = Count("OpenAbout");
    const int zoomIn = Count("ZoomIn");
    const int zoomOut = Count("ZoomOut");
    const int tutorials = Count("TutoClicked");
    const int audio = Count("OpenAudioSettings");
    int saves = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mHooked.GetSignal("Save", entry));
    // Adds up the values instead of counting, so the final 1 shows both that Save fired once and
    // that it carried 1.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int value) { saves += value; });
    // The menu is built first so that the ids belong to the current banks. With "Bank B" alone the
    // base handed to the hook is 21.
    mHooked.BuildSettingsMenu();
    // 17 comes twice to show that a choice is not remembered between calls. 0 is a dismissal, and
    // 10 belongs to no item of the menu.
    for (const int result : {7, 16, 17, 17, 9, 6, 1, 0, 10})
        mHooked.OnSettingsMenuResult(result);
    EXPECT_EQ(*mCounters[static_cast<size_t>(about)], 1);
    EXPECT_EQ(*mCounters[static_cast<size_t>(zoomIn)], 1);
    EXPECT_EQ(*mCounters[static_cast<size_t>(zoomOut)], 2);
    EXPECT_EQ(*mCounters[static_cast<size_t>(tutorials)], 1);
    EXPECT_EQ(*mCounters[static_cast<size_t>(audio)], 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(mHooked.mChosen, (std::vector<std::pair<int, int>>{{21, 0}, {21, 10}}))
        << "a dismissal and an unknown id reach the hook with the custom base";
}

TEST_F(PresetToolbarSettingsMenuTests, ExportFilesAreNamedAfterTheProductThePresetAndTheTime)
{
    mManager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    // The name ends with an underscore, eight digits for the date, another underscore and the time
    // as two digits, "h" and two digits. The end mark means that no file extension is added here.
    const std::regex time("_[0-9]{8}_[0-9]{2}h[0-9]{2}$");
    const std::string preset = mToolbar.ExportPresetFileName();
    EXPECT_EQ(preset.rfind("Solvane_Preset_Gamma_", 0), 0u) << preset;
    EXPECT_TRUE(std::regex_search(preset, time)) << preset;
    const std::string bank = mToolbar.ExportBankFileName("Bank B");
    EXPECT_EQ(bank.rfind("Solvane X3_Bank_Bank B_", 0), 0u) << bank;
    EXPECT_TRUE(std::regex_search(bank, time)) << bank;
    // For an instrument that is not in the table the product part is empty, so the file name
    // starts with the underscore.
    mManager.GetState().mPresetData.mId.mInstrumentId = 80;
    EXPECT_EQ(mToolbar.ExportPresetFileName().rfind("_Preset_Gamma_", 0), 0u) << "no name for an unknown instrument";
}

// A file name and what its import must say. An empty message stands for the general import error
// with the path, and an empty reason is found in any text.
struct ImportKindCase
{
    const char* label;
    const char* fileName;
    const char* message;
    const char* reason = "";  // shown after the message
};

class PresetToolbarImportKinds : public ToolbarSaveFixture, public ::testing::WithParamInterface<ImportKindCase>
{
};

TEST_P(PresetToolbarImportKinds, TheExtensionDecidesTheKind)
{
    const ImportKindCase& c = GetParam();
    mToolbar.SetMessagePopup(mUi->message);
    const std::string path = (mCorpus.mFolder.Path() / c.fileName).string();
    // The content fits none of the kinds, so the extension alone decides which reader refuses it,
    // and the error text tells which one that was.
    std::ofstream(path) << "not what it claims to be";
    // A playlist archive goes on in steps, and its end says how it went.
    const bool started = mToolbar.ImportFile(path);
    // A started playlist import is the one kind that answers true here, even though it fails
    // later. The others have already failed when the call returns.
    EXPECT_EQ(started, mToolbar.IsImportingPlaylists());
    // Runs the messages the import needs for its next step. When the queue is empty a short sleep
    // keeps the loop from using a whole processor.
    while (mToolbar.IsImportingPlaylists())
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(mUi->messageTitle->GetText(), "Error");
    const std::string expected = std::string(c.message).empty() ? "An error occured while importing " + path
                                                                 : std::string(c.message);
    // Compares the beginning, as a reason may follow the message on the next line.
    EXPECT_EQ(mToolbar.GetLastError().substr(0, expected.size()), expected);
    EXPECT_NE(mToolbar.GetLastError().find(c.reason), std::string::npos) << mToolbar.GetLastError();
}

// Letter case does not matter, so "FILE.SYX" and "x.Syx" go to the converter. The extension must
// match in full, though: "x.syxx" is read as a bundle, like a file without an extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetToolbarImportKinds,
    ::testing::Values(ImportKindCase{"SysexUpper", "FILE.SYX", "The Sysex file could not be converted."},
                      ImportKindCase{"SysexMixed", "x.Syx", "The Sysex file could not be converted."},
                      ImportKindCase{"NotSysex", "x.syxx", ""}, ImportKindCase{"NoExtension", "bundle", ""},
                      ImportKindCase{"Playlist", "x.tqplaylist", "", "describes no readable playlist"},
                      ImportKindCase{"Project", "x.TQCONCERT", "", "a project archive ends with .tqconcert or .qplst"},
                      ImportKindCase{"ProjectEntry", "x.qplst", "", "\nnot a ZIP archive"}),
    [](const auto& info) { return std::string(info.param.label); });

// A playlist archive imported from the toolbar goes on in steps between
// which the messages run; the popup waits meanwhile and then tells the end.
TEST_F(ToolbarSaveFixture, APlaylistArchiveImportsInStepsAndThenReportsSuccess)
{
    mToolbar.SetMessagePopup(mUi->message);
    PlaylistController& playlists = *mBrowser->GetPlaylistController();
    PresetData preset;
    preset.mId = MakeId("Lead", "Bank", false, "Lead", "", "Ada");
    // Enough playlists for the import to need more than one step, so that a message can run in
    // between.
    constexpr int kPlaylists = 120;
    for (int i = 0; i < kPlaylists; ++i)
    {
        ASSERT_TRUE(playlists.CreatePlaylist("Set " + std::to_string(i), -1, false));
        ASSERT_EQ(playlists.AddPresetsToPlaylist({preset}, i, -1), 1);
    }
    const std::string archive = (mCorpus.mFolder.Path() / "sets.tqplaylist").string();
    // The empty list stands for all playlists: the full number comes back after the import.
    ASSERT_TRUE(playlists.ExportPlaylists({}, archive));
    // Cleared before the import, so what is found afterwards can only have come from the archive.
    ASSERT_TRUE(playlists.DeleteAllPlaylists());
    int announced = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mToolbar.GetSignal("ImportSuccessful", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++announced; });

    ASSERT_TRUE(mToolbar.ImportFile(archive)) << mToolbar.GetLastError();
    ASSERT_TRUE(mToolbar.IsImportingPlaylists());
    bool ranDuringTheImport = false;
    // This message is put in the queue behind the import's start. It notes whether the import is
    // still running when its turn comes, which it would not be if the import worked in one go.
    juce::MessageManager::callAsync([&] { ranDuringTheImport = mToolbar.IsImportingPlaylists(); });
    while (mToolbar.IsImportingPlaylists())
    {
        EXPECT_EQ(mUi->messageTitle->GetText(), "Import");
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ranDuringTheImport) << "the import held the message thread";
    // The title is the same during the import and after it. The empty error text below is what
    // tells the success from a failure.
    EXPECT_EQ(mUi->messageTitle->GetText(), "Import");
    EXPECT_TRUE(mToolbar.GetLastError().empty()) << mToolbar.GetLastError();
    ASSERT_EQ(playlists.GetPlaylists().size(), static_cast<size_t>(kPlaylists));
    EXPECT_EQ(playlists.GetPlaylist(kPlaylists - 1).presets.size(), 1u);
    // Its Ok closes the message: what follows presets imported does not run.
    auto* ok = dynamic_cast<Button*>(mUi->message->FindChild("MessagePopup Buttons 1", true));
    ASSERT_NE(ok, nullptr);
    // Press and release together make the click. The message's button does its work through these,
    // as it would for a user.
    ok->mouseDown(ClickOn(*ok));
    ok->mouseUp(ClickOn(*ok));
    // The signal belongs to imported presets. A playlist archive brings none into the browser, so
    // closing its message must leave it silent.
    EXPECT_EQ(announced, 0);
}

// Another message that takes the popup during an import stays: the
// import's progress and end do not replace it, and its end shows once the
// other message is closed.
TEST_F(ToolbarSaveFixture, AnotherMessageDuringAPlaylistImportStaysUntilItCloses)
{
    mToolbar.SetMessagePopup(mUi->message);
    PlaylistController& playlists = *mBrowser->GetPlaylistController();
    PresetData preset;
    preset.mId = MakeId("Lead", "Bank", false, "Lead", "", "Ada");
    // More playlists than in the test above, so that the import is still at work when the other
    // message takes the popup.
    constexpr int kPlaylists = 300;
    for (int i = 0; i < kPlaylists; ++i)
    {
        ASSERT_TRUE(playlists.CreatePlaylist("Set " + std::to_string(i), -1, false));
        ASSERT_EQ(playlists.AddPresetsToPlaylist({preset}, i, -1), 1);
    }
    const std::string archive = (mCorpus.mFolder.Path() / "sets.tqplaylist").string();
    ASSERT_TRUE(playlists.ExportPlaylists({}, archive));
    ASSERT_TRUE(playlists.DeleteAllPlaylists());
    // Runs one message, or sleeps briefly when there is none, so each call is one turn for the
    // import.
    const auto pump = [] {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };

    ASSERT_TRUE(mToolbar.ImportFile(archive)) << mToolbar.GetLastError();
    ASSERT_TRUE(mToolbar.IsImportingPlaylists());
    MessagePopup& popup = *mUi->message;
    // Takes the popup the way another part of the program would: reset, new title, open.
    popup.Reset();
    popup.SetTitle("Other");
    popup.OpenComponent("");
    // The count is kept because a reset followed by the same title would not show in the text
    // alone.
    const uint32_t resets = popup.mResetCount;
    // The lists are reloaded when the import's work ends; its end then
    // waits for the other message, however many turns pass.
    for (int turns = 0; playlists.GetPlaylists().size() < static_cast<size_t>(kPlaylists) || turns < 50; ++turns)
    {
        // At least 50 turns pass, and as many more as the playlists need to arrive. Until the
        // other message closes, the import must count as unfinished, even when its work is done.
        ASSERT_TRUE(mToolbar.IsImportingPlaylists()) << "its end replaced the other message";
        ASSERT_EQ(mUi->messageTitle->GetText(), "Other");
        ASSERT_EQ(popup.mResetCount, resets);
        pump();
    }
    // The toolbar's own next import is let in; the end it waits to tell is
    // told first, each end once the message before it closed.
    const std::string missing = (mCorpus.mFolder.Path() / "missing.tqplaylist").string();
    // The missing file is not noticed here: the call answers true because the import was accepted,
    // and its error is told later, when its turn comes.
    EXPECT_TRUE(mToolbar.ImportFile(missing));
    EXPECT_EQ(mUi->messageTitle->GetText(), "Other");
    popup.CloseComponent("");
    // Waits until the popup is open again under a new title. Checking the title alone could end
    // the loop before the popup is shown.
    while (mUi->messageTitle->GetText() == "Other" || !popup.isVisible())
        pump();
    EXPECT_EQ(mUi->messageTitle->GetText(), "Import");
    EXPECT_GT(popup.mResetCount, resets);
    EXPECT_TRUE(mToolbar.GetLastError().empty()) << mToolbar.GetLastError();
    // The first import's success must stay for as long as its message is open, although the second
    // import's error is already due.
    for (int turns = 0; turns < 50; ++turns)
    {
        ASSERT_EQ(mUi->messageTitle->GetText(), "Import");
        pump();
    }
    // Closing the first end lets the second be told, and with that no import is left, which ends
    // the loop.
    popup.CloseComponent("");
    while (mToolbar.IsImportingPlaylists())
        pump();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(mUi->messageTitle->GetText(), "Error");
    // The second line of the error gives the reason, here the file that could not be read.
    EXPECT_EQ(mToolbar.GetLastError(), "An error occured while importing " + missing + "\nCannot read " + missing);
}

// While an import runs elsewhere (the console's, the window's), the
// toolbar's is refused at once and says why; once it ended, it runs.
TEST_F(ToolbarSaveFixture, APlaylistImportWhileAnotherRunsIsRefusedAtOnce)
{
    mToolbar.SetMessagePopup(mUi->message);
    PlaylistController& playlists = *mBrowser->GetPlaylistController();
    PresetData preset;
    preset.mId = MakeId("Lead", "Bank", false, "Lead", "", "Ada");
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(playlists.CreatePlaylist("Set " + std::to_string(i), -1, false));
        ASSERT_EQ(playlists.AddPresetsToPlaylist({preset}, i, -1), 1);
    }
    const std::string archive = (mCorpus.mFolder.Path() / "sets.tqplaylist").string();
    ASSERT_TRUE(playlists.ExportPlaylists({}, archive));
    ASSERT_TRUE(playlists.DeleteAllPlaylists());

    // Claiming the import by hand stands for one that runs elsewhere. Nothing else is needed,
    // since the toolbar's import has to ask for the same claim.
    ASSERT_TRUE(playlists.ClaimImport());
    EXPECT_FALSE(mToolbar.ImportFile(archive));
    EXPECT_FALSE(mToolbar.IsImportingPlaylists());
    EXPECT_EQ(mUi->messageTitle->GetText(), "Error");
    EXPECT_EQ(mToolbar.GetLastError(),
              "An error occured while importing " + archive + "\nAnother playlist import is running");
    // The refusal comes before the archive is read, so no playlist has been added.
    EXPECT_TRUE(playlists.GetPlaylists().empty());
    // The claim has to be given back, or the import below would be refused as well. Whoever claims
    // must release.
    playlists.ReleaseImport();

    ASSERT_TRUE(mToolbar.ImportFile(archive)) << mToolbar.GetLastError();
    while (mToolbar.IsImportingPlaylists())
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(playlists.GetPlaylists().size(), 3u);
}

// A converter that fails in any way ends in the error message, not in an
// exception out of the chooser's callback with the wait popup left open.
TEST_F(ToolbarSaveFixture, ASysExConverterThatThrowsShowsTheError)
{
    mToolbar.SetMessagePopup(mUi->message);
    mManager.mSysExThrows = true;
    const std::string path = (mCorpus.mFolder.Path() / "bank.syx").string();
    std::ofstream(path) << "F0 F7";
    // Starts as true so that the false checked below must come from the call, and not from an
    // exception that skipped the assignment.
    bool imported = true;
    EXPECT_NO_THROW(imported = mToolbar.ImportFile(path));
    EXPECT_FALSE(imported);
    EXPECT_EQ(mUi->messageTitle->GetText(), "Error");
    EXPECT_EQ(mToolbar.GetLastError(), "The Sysex file could not be converted.");
}

TEST_F(ToolbarSaveFixture, AnImportedBundleSelectsItsBankAndReportsSuccess)
{
    mToolbar.SetMessagePopup(mUi->message);
    std::vector<PresetData> presets(2);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Both presets go into a bank the corpus does not have, so a selection of that bank can
        // only be the import's doing.
        presets[i].mId = MakeId("Fresh " + std::to_string(i), "Imported Bank", false, "Pad", "Wide", "Ada");
        presets[i].mValues["Volume"] = 0.4f;
    }
    const std::string bundle = (mCorpus.mFolder.Path() / "fresh.bundle").string();
    ASSERT_TRUE(mManager.Export(bundle, presets));
    int done = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mToolbar.GetSignal("ImportSuccessful", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++done; });

    ASSERT_TRUE(mToolbar.ImportFile(bundle)) << mToolbar.GetLastError();
    // The selection is exactly the imported bank, so the list shows the new presets and no others
    // from the user's banks.
    EXPECT_EQ(mModel->GetFilter(FilterKind::kPacks).GetSelectedItems(), std::set<std::string>{"Imported Bank"});
    EXPECT_EQ(mUi->messageTitle->GetText(), "Import");
    EXPECT_EQ(done, 0) << "done once the message is read";
    auto* ok = dynamic_cast<Button*>(mUi->message->FindChild("MessagePopup Buttons 1", true));
    ASSERT_NE(ok, nullptr);
    ok->mouseDown(ClickOn(*ok));
    ok->mouseUp(ClickOn(*ok));
    EXPECT_EQ(done, 1);

    // Clears what the first import selected. Otherwise the empty selection expected at the end
    // would say nothing about the switch.
    mModel->ClearFilterSelections();
    mToolbar.SetSelectAfterImport(false);
    // A new name makes this bundle bring a preset that the first import did not, so the import has
    // something to add.
    presets[0].mId.mName = "Fresh Again";
    presets.resize(1);
    ASSERT_TRUE(mManager.Export(bundle, presets));
    ASSERT_TRUE(mToolbar.ImportFile(bundle));
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kPacks).GetSelectedItems().empty());
}

} // namespace

namespace
{

// One of the three actions that open a file dialog, with the exact texts the popup shows
// meanwhile.
struct WaitCase
{
    const char* label;
    int action;  // 0 export preset, 1 export bank, 2 import
    const char* title;
    const char* message;
};

class PresetToolbarWaitTests : public ToolbarSaveFixture, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(PresetToolbarWaitTests, AFileDialogOpensBehindAPleaseWaitMessage)
{
    const WaitCase& c = GetParam();
    mManager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    {
        // The toolbar lives in this block, so it is destroyed while its file dialog is still open.
        PresetToolbar toolbar{"Toolbar", &mManager};
        toolbar.SetModel(mModel.get());
        toolbar.SetMessagePopup(mUi->message);
        if (c.action == 0)
            toolbar.onExportPreset();
        else if (c.action == 1)
            toolbar.onExportPack("Bank B");
        else
            toolbar.Import(toolbar.PresetWildcard());
        EXPECT_TRUE(mUi->message->isVisible());
        EXPECT_EQ(mUi->messageTitle->GetText(), c.title);
        auto* text = mUi->message->FindChild("MessagePopup Message", true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), c.message);
        auto* wait = mUi->message->FindChild("MessagePopup Buttons 1", true);
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->GetText(), "Please wait");
        // The button carries the text but is hidden, so the message cannot be closed before the
        // dialog has answered.
        EXPECT_FALSE(wait->isVisible()) << "nothing to press while the dialog is open";
    }
    // The toolbar is gone by now. The messages run on for a while so that whatever its dialog left
    // in the queue arrives within this test.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetToolbarWaitTests,
    ::testing::Values(WaitCase{"ExportPreset", 0, "Export Preset", "Exporting , please wait . . ."},
                      WaitCase{"ExportBank", 1, "Export Bank", "Exporting, please wait . . ."},
                      WaitCase{"Import", 2, "Import", "Importing, please wait . . ."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolbarSaveFixture, TheImportDialogOffersBundlesPlaylistsAndProjects)
{
    mToolbar.SetExtension("tonx");
    // The toolbar's own extension comes first, followed by the playlist and project archives,
    // which do not depend on the product.
    EXPECT_EQ(mToolbar.ImportPatterns(mToolbar.PresetWildcard()), "*.tonx;*.tqplaylist;*.qplst;*.tqconcert");
    // Without an extension the pattern matches every file, not just names ending in a dot.
    mToolbar.SetExtension("");
    EXPECT_EQ(mToolbar.PresetWildcard(), "*");
}

} // namespace

namespace
{

class NewPresetToolbar : public PresetToolbar
{
public:
    using PresetToolbar::PresetToolbar;
    // Counts the calls of the hook, which a derived toolbar uses to prepare for the new preset.
    void OnNewPreset() override { ++mNewPresets; }
    int mNewPresets = 0;
};

TEST_F(ToolbarSaveFixture, NewPresetIsOfferedWithADefaultPresetAndLoadsIt)
{
    NewPresetToolbar toolbar{"Toolbar", &mManager};
    toolbar.SetModel(mModel.get());
    const std::filesystem::path path = mModel->GetDefaultPresetPath();
    // The corpus must not hold a default preset itself, or the missing menu item below could not
    // be tested.
    ASSERT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FindMenuItem(toolbar.BuildSettingsMenu(), PresetToolbar::kMenuNewPreset), nullptr);

    // Opening a stream does not create folders, so the parent has to exist before the preset is
    // written.
    std::filesystem::create_directories(path.parent_path());
    PresetData preset;
    preset.mId = MakeId("Default", "Factory", true, "Pad", "Wide", "Ada");
    preset.mValues["Volume"] = 0.25f;
    std::ofstream(path, std::ios::binary) << WritePresetDataToString(preset);
    const std::vector<int> ids = AllMenuIds(toolbar.BuildSettingsMenu());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), PresetToolbar::kMenuNewPreset);
    toolbar.OnSettingsMenuResult(PresetToolbar::kMenuNewPreset);
    EXPECT_EQ(toolbar.mNewPresets, 1) << "the hook runs first";
    // No message has been pumped, so the load happened inside the menu call and did not wait for
    // the toolbar's delay.
    ASSERT_FALSE(mCorpus.mTarget.mLoaded.empty());
    EXPECT_EQ(mCorpus.mTarget.mLoaded.back().mId.mName, "Default");
}

} // namespace

// ---- the name fitted with its modified mark

struct FitExactCase
{
    const char* label;
    std::string name;
    std::string suffix;
    std::string widthOf; // the text whose width the button has; empty: 1 pixel
    // Pixels added to the measured width. With -1 the text just fails to fit.
    int extra;
    std::string expected;
};

class PresetToolbarFitExactTests : public ::testing::TestWithParam<FitExactCase>
{
};

TEST_P(PresetToolbarFitExactTests, TheShortestCutComesLastAndTheMarkFollowsTheDots)
{
    const juce::Font font = BrowserFont(14.f);
    const FitExactCase& c = GetParam();
    // The width is measured in the font of this system and rounded up, so the cases do not depend
    // on fixed pixel numbers.
    const int width =
        c.widthOf.empty()
            ? 1
            : static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(c.widthOf.c_str())))) +
                  c.extra;
    EXPECT_EQ(PresetToolbar::FitName(c.name, font, width, c.suffix), c.expected);
}

// The whole name is measured without its mark: a button as wide as "Warm Pad" still shows "Warm
// Pad*". Once a cut is needed, the mark counts. Six letters and the dots fit at their own width,
// and one pixel less gives five. At 1 pixel nothing fits, so "...*" is what is left, while a
// single letter is given back as it is, without the mark.
INSTANTIATE_TEST_SUITE_P(
    Cuts, PresetToolbarFitExactTests,
    ::testing::Values(FitExactCase{"AnExactFitKeepsTheMark", "Warm Pad", "*", "Warm Pad", 0, "Warm Pad*"},
                      FitExactCase{"SixLettersAndDots", "WWWWWWWW", "", "WWWWWW...", 0, "WWWWWW..."},
                      FitExactCase{"FiveWhenSixDoNotFit", "WWWWWWWW", "", "WWWWWW...", -1, "WWWWW..."},
                      FitExactCase{"TheMarkFollowsTheDots", "WWWWWWWW", "*", "WWWWWW...*", 0, "WWWWWW...*"},
                      FitExactCase{"TheDotsAloneAreTriedLast", "WWWWWWWW", "*", "", 0, "...*"},
                      FitExactCase{"OneLetterStaysAsItIs", "W", "*", "", 0, "W"},
                      FitExactCase{"AnEmptyNameStaysEmpty", "", "", "", 0, ""}),
    [](const ::testing::TestParamInfo<FitExactCase>& info) { return std::string(info.param.label); });

TEST_F(PresetToolbarCommandTests, ACurrentPresetChangeEmitsThePresetsStateInOrder)
{
    std::vector<std::string> heard;
    // The name is copied into each function, because the loop's variable is gone when the signal
    // fires.
    for (const std::string name : {"StopLoadPresetMulti", "StopLoadPreset", "LoadPresetMulti", "LoadPreset",
                                   "LoadAnyPreset", "PresetLoadedAllDone"})
        Connect<void()>(mToolbar, name, [&heard, name] { heard.push_back(name); });
    // These signals carry a number, which is added to the name, so one list checks both the order
    // and the values.
    for (const std::string name : {"IsPreviewMode", "LoadPresetFromPlaylist", "IsStandalone"})
        Connect<void(int)>(mToolbar, name,
                           [&heard, name](int value) { heard.push_back(name + " " + std::to_string(value)); });
    for (const std::string name : {"ChangeCurrentPresetName", "ChangeCurrentPresetMultiName"})
        Connect<void(const std::string&)>(mToolbar, name,
                                          [&heard, name](const std::string& text) { heard.push_back(name + " " + text); });
    DeclarativeUI::SSignalSlotEntry entry;
    EXPECT_TRUE(mToolbar.GetSignal("CustomItemClicked", entry));

    PresetDataId& id = mManager.GetState().mPresetData.mId;
    // This assignment replaces the whole identity, so the mode and the playlist position are set
    // after it.
    id = MakeId("Duo", "Bank A", false, "Pad", "", "");
    id.mMode = 1;
    id.mPlaylistPreset = 3;
    mManager.GetState().mModified = true;
    mManager.mPreview = true;
    mManager.mMultiLoad = true;
    mToolbar.OnCurrentPresetChanged();
    // The star comes from the modified flag. The stop comes before the load signal, and the name
    // comes last.
    EXPECT_EQ(heard, (std::vector<std::string>{"IsPreviewMode 1", "StopLoadPresetMulti", "LoadPresetMulti",
                                               "LoadPresetFromPlaylist 3", "LoadAnyPreset",
                                               "ChangeCurrentPresetMultiName Duo*"}));

    heard.clear();
    id = MakeId("Solo", "Bank A", false, "Pad", "", "");
    mManager.GetState().mModified = false;
    mManager.mPreview = false;
    mManager.mMultiLoad = false;
    mToolbar.OnCurrentPresetChanged();
    mToolbar.OnPresetLoadingEnded();
    mToolbar.SetStandalone(true, 0);
    mToolbar.InitAfterAllGUILoaded(nullptr);
    // The sequence comes twice in the full list, once from the change and once from the
    // initialisation. Between them stands the end of the load. SetStandalone is silent when
    // called, and its value is told at the end of the initialisation.
    const std::vector<std::string> single{"IsPreviewMode 0", "StopLoadPreset", "LoadPreset",
                                          "LoadPresetFromPlaylist 0", "LoadAnyPreset", "ChangeCurrentPresetName Solo"};
    std::vector<std::string> expected = single;
    expected.push_back("PresetLoadedAllDone");
    expected.insert(expected.end(), single.begin(), single.end());
    expected.push_back("IsStandalone 1");
    EXPECT_EQ(heard, expected);
}

TEST_F(PresetToolbarCommandTests, TheBrowsersLoadsReportToTheMainToolbarBeforeTheyApply)
{
    // A number no load could have produced here, so the 0 checked below proves that the handler
    // ran and found no load applied.
    size_t loadsAtStart = 99;
    int starts = 0;
    Connect<void()>(mToolbar, "StartLoadPreset", [&] {
        loadsAtStart = mTarget.mLoads.size();
        ++starts;
    });
    // Load errors are shown only while the toolbar is visible, and the missing file below must be
    // reported.
    mToolbar.setVisible(true);
    ASSERT_EQ(mModel->LoadPresetFromPath(PathOf("Gamma", "Bank B", false)), PresetLoadResult::kLoaded);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(loadsAtStart, 0u) << "the toolbar hears of the load before it is applied";
    EXPECT_TRUE(mToolbar.GetLastError().empty());
    EXPECT_EQ(mModel->LoadPresetFromPath("/nowhere/Missing.preset"), PresetLoadResult::kCannotOpen);
    EXPECT_EQ(mToolbar.GetLastError(), "The preset can't be found.");
    // A file that cannot be opened reports an error but does not announce a load, so the count
    // stays at one.
    EXPECT_EQ(starts, 1);
}

// A result code, whether the toolbar is visible, and the error it must show; empty when nothing is
// shown.
struct LoadResultCase
{
    const char* label;
    int code;
    bool visible;
    std::string error;
};

class PresetToolbarLoadResultTests : public PresetToolbarCommandTests,
                                     public ::testing::WithParamInterface<LoadResultCase>
{
};

TEST_P(PresetToolbarLoadResultTests, FailuresAreShownWhileTheToolbarIsVisible)
{
    const LoadResultCase& c = GetParam();
    mToolbar.setVisible(c.visible);
    mToolbar.OnPresetLoadResult(c.code);
    EXPECT_EQ(mToolbar.GetLastError(), c.error);
}

// Code 1 comes twice: a visible toolbar shows the error, a hidden one keeps silent.
INSTANTIATE_TEST_SUITE_P(
    Codes, PresetToolbarLoadResultTests,
    ::testing::Values(LoadResultCase{"Ready", 0, true, ""},
                      LoadResultCase{"NotFound", 1, true, "The preset can't be found."},
                      LoadResultCase{"TooNew", 2, true,
                                     "This preset can't be opened in this version of Solvane X3.\nPlease update to "
                                     "the latest version."},
                      LoadResultCase{"Hidden", 1, false, ""}),
    [](const ::testing::TestParamInfo<LoadResultCase>& info) { return std::string(info.param.label); });

// The name is fitted in the font the button paints it with, its XML face
// included, not in a copy of the default face.
TEST_F(PresetToolbarCommandTests, TheNameIsFittedInTheButtonsOwnFace)
{
    Button* name = new Button(PresetToolbar::kPresetButton, false);
    name->setBounds(0, 0, 160, 24);
    // The size of 13 does not decide the fit. With a height of 24 the label is painted at 24 *
    // 0.55 = 13.2, and the name must be measured at that size.
    name->SetFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 13.f, juce::Font::plain));
    mToolbar.AddRelativeChild(name);
    for (const char* button : {PresetToolbar::kSettingsButton, PresetToolbar::kPreviousButton,
                               PresetToolbar::kNextButton, PresetToolbar::kFavoriteButton})
        mToolbar.AddRelativeChild(new Button(button, false));
    mToolbar.UpdateAfterChildrenLoading();
    const std::string longName = "Slowly Evolving Glass Harmonics";
    // The name gets 4 pixels less than the button has, so 156 of the 160.
    const int width = name->getWidth() - 4;
    // The button paints its label at 55 % of its height in its own face.
    const juce::Font face(juce::Font::getDefaultMonospacedFontName(), 24.f * 0.55f, juce::Font::plain);
    const std::string inFace = PresetToolbar::FitName(longName, face, width);
    // If both faces cut the name at the same letter, the check below would pass with the wrong
    // font too. This stops the test in that case.
    ASSERT_NE(inFace, PresetToolbar::FitName(longName, juce::Font(face.getHeight()), width))
        << "the two faces must fit differently for this check";
    mManager.GetState().mPresetData.mId = MakeId(longName, "Bank A", false, "Bass", "", "");
    mToolbar.OnCurrentPresetChanged();
    EXPECT_EQ(name->GetText(), inFace);
    EXPECT_LE(face.getStringWidthFloat(juce::String(name->GetText())), static_cast<float>(width));
}

TEST_F(PresetToolbarCommandTests, AModificationFitsTheNameAgainUnlessALoadRuns)
{
    Button* name = new Button(PresetToolbar::kPresetButton, false);
    name->setBounds(0, 0, 400, 20);
    mToolbar.AddRelativeChild(name);
    for (const char* button : {PresetToolbar::kSettingsButton, PresetToolbar::kPreviousButton,
                               PresetToolbar::kNextButton, PresetToolbar::kFavoriteButton})
        mToolbar.AddRelativeChild(new Button(button, false));
    mToolbar.UpdateAfterChildrenLoading();
    mManager.GetState().mPresetData.mId = MakeId("Alpha", "Bank A", false, "Bass", "", "");
    mManager.GetState().mModified = true;
    const PresetDataId other = MakeId("Other", "Bank A", false, "Bass", "", "");

    // The last argument is the changed part, and -1 means the whole preset. The identity then
    // comes with the call and is used in place of the manager's.
    mToolbar.OnPresetModified(other, 0, -1);
    EXPECT_EQ(name->GetText(), "Other*") << "a whole-preset change names the identity it carries";
    mToolbar.OnPresetModified(other, 0, 1);
    EXPECT_EQ(name->GetText(), "Alpha*") << "a part's change names the shown preset";
    // The manager gets pointers to these two flags, so they must outlive its use of them. That is
    // why the pointers are cleared at the end of the test.
    const std::atomic<bool> applying{false};
    const std::atomic<bool> loading{true};
    mManager.SetStateFlags(&applying, &loading);
    // Without the load this call would show "Other*", as the first one did. The text of the
    // previous call must remain.
    mToolbar.OnPresetModified(other, 0, -1);
    EXPECT_EQ(name->GetText(), "Alpha*") << "nothing while a load runs";
    mManager.SetStateFlags(nullptr, nullptr);
}

class PresetToolbarBankExportTests : public ::testing::TestWithParam<bool>
{
};

TEST_P(PresetToolbarBankExportTests, ABankExportTakesThisInstrumentsPresetsHiddenOnesIncluded)
{
    const bool soundDesign = GetParam();
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    // A factory preset in a bank that has the same name as the user bank, so the two can only be
    // told apart by the factory flag.
    const PresetDataId omega = MakeId("Omega", "Bank B", true, "Pad", "Wide", "Ada");
    model->AddOrUpdatePreset(omega, WritePreset(corpus.mFolder.Path(), omega));
    // Another instrument's preset in a bank of the same name.
    PresetDataId other = MakeId("Zeta", "Bank B", false, "Pad", "Wide", "Ada");
    other.mInstrumentId = kFmInstrumentId;
    const auto otherFolder = corpus.mFolder.Path() / GetInstrumentNameFromId(kFmInstrumentId) / "User" / "Bank B";
    std::filesystem::create_directories(otherFolder);
    PresetData otherPreset;
    otherPreset.mId = other;
    ASSERT_TRUE(WritePresetFile((otherFolder / "Zeta.preset").string(), otherPreset));
    model->AddOrUpdatePreset(other, (otherFolder / "Zeta.preset").string());
    // The five are Alpha, Delta, Gamma, Omega and Zeta. Zeta's presence shows that the bank's name
    // alone would bring in the other instrument's preset.
    ASSERT_EQ(GetBankPresetQuery(*model, 2, "Bank B", 2, "", 77).size(), 5u);
    // Hides Delta directly in the database. The browser would no longer list it, but the export
    // must still take it.
    model->GetDatabase().Execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = ?", {"Delta"});
    CommandManager manager;
    manager.mSoundDesign = soundDesign;
    manager.SetPresetsRoot(corpus.mFolder.Path().string());
    PresetToolbar toolbar{"Toolbar", &manager};
    toolbar.SetModel(model.get());

    const std::string path = (corpus.mFolder.Path() / "bank.bundle").string();
    ASSERT_TRUE(toolbar.ExportTo(path, true, "Bank B"));
    std::vector<PresetData> read;
    // Reads the bundle without the toolbar or its manager, so the names are those in the archive
    // itself.
    const ImportReport report = Import(
        path, read, [](PresetData&, std::vector<FileToImport>&, ImportFileRules&) { return std::string(); },
        ImportFileRules());
    ASSERT_TRUE(report.mRead);
    std::vector<std::string> names;
    for (const PresetData& preset : read)
        names.push_back(preset.mId.mName);
    std::sort(names.begin(), names.end());
    // The factory bank of the same name only goes along in sound-design mode.
    std::vector<std::string> expected{"Alpha", "Delta", "Gamma"};
    // Omega sorts after the other three, so adding it at the end keeps the expected list in order.
    if (soundDesign)
        expected.push_back("Omega");
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PresetToolbarBankExportTests, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SoundDesign" : "User");
                         });

namespace
{
namespace UI = Quarvin::JuceQuarvinLib::DeclarativeUI;

// Does nothing with a click. The test only asks whether the builder holds this listener.
class ClickRecorder : public UI::ISmartComponentListener
{
public:
    ClickRecorder() : UI::ISmartComponentListener("clicks") {}
    void onSmartComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
};
}  // namespace

TEST(PresetToolbarTutoEditor, OneWindowAtATimeHearsTheInterfacesClicksUntilItCloses)
{
    UI::SmartComponent root("root");
    WidgetTests::FakeBuilder builder(&root);
    UI::SmartComponent knob("Knob");
    builder.GetShared().namedComponents["Knob"] = &knob;
    ClickRecorder clicks;
    int made = 0;
    std::function<void()> close;
    // The maker is static and so shared by all toolbars. It stands in for the real editor and
    // keeps the closing function, so the test can close the window as the editor would.
    PresetToolbar::SetTutoEditorWindowMaker([&](IPresetManager&, UI::UIBuilder&, std::function<void()> onClose,
                                                UI::ISmartComponentListener*& listener) {
        ++made;
        close = std::move(onClose);
        // The listener goes back through this reference. The toolbar then hands it to the
        // interface builder.
        listener = &clicks;
        return std::make_unique<juce::DocumentWindow>("Tutorial Editor", juce::Colours::black,
                                                      juce::DocumentWindow::allButtons, true);
    });
    IPresetManager manager;
    PresetToolbar toolbar{"Toolbar", &manager};
    toolbar.OpenTutoEditorWindow(manager);
    // Without an interface builder there is nothing whose clicks the editor could hear, so the
    // maker is not even asked.
    EXPECT_EQ(made, 0) << "no interface builder, no editor";
    toolbar.SetUIBuilder(&builder);
    toolbar.OpenTutoEditorWindow(manager);
    juce::DocumentWindow* first = toolbar.GetTutoEditorWindow();
    ASSERT_NE(first, nullptr);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const int w = area.getWidth();
    const int h = area.getHeight();
    // The window takes 6/8 of the width and 4/5 of the height. On an area of 1600 by 800 it is
    // 1200 by 640 at x = 800 - 600 = 200 and y = 400 - 350 = 50.
    EXPECT_EQ(first->getBounds(),
              juce::Rectangle<int>(w / 2 - (6 * w) / 16, h / 2 - (7 * h) / 16, (6 * w) / 8, (4 * h) / 5));
    EXPECT_EQ(builder.GetComponentsListener(), &clicks);

    // Moves the window so that the next call can be seen to keep it: a new or newly placed one
    // would not be at 5, 7.
    first->setTopLeftPosition(5, 7);
    toolbar.OpenTutoEditorWindow(manager);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(toolbar.GetTutoEditorWindow(), first);
    EXPECT_EQ(first->getPosition(), juce::Point<int>(5, 7));

    close();
    EXPECT_EQ(toolbar.GetTutoEditorWindow(), nullptr);
    // The listener has to leave the builder with the window, as the interface goes on taking
    // clicks after the editor is closed.
    EXPECT_EQ(builder.GetComponentsListener(), nullptr);
    toolbar.OpenTutoEditorWindow(manager);
    EXPECT_EQ(made, 2) << "closing and reopening makes a new editor";
    close();
    // The maker refers to locals of this test and would outlive them, so it is removed before they
    // end.
    PresetToolbar::SetTutoEditorWindowMaker({});
}

// ---- the interface around the main toolbar

namespace
{
// A page holding whichever of the two popups the case asks for (it owns them).
struct ToolbarPage
{
    // Builds the page from the two switches. The pointers to the message popup and its text stay
    // null when that popup is left out.
    ToolbarPage(bool savePopup, bool messagePopup)
    {
        if (savePopup)
            Attach(mRoot, new PresetSavePopup(BrowserStrings::PresetSavePopupName, nullptr), {0, 0, 300, 300});
        if (messagePopup)
        {
            mPopup = new MessagePopup("MessagePopup");
            Attach(mRoot, mPopup, {0, 0, 200, 120});
            Attach(*mPopup, new Button("MessagePopup Title", true), {0, 0, 200, 20});
            mMessage = Attach(*mPopup, new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
            Attach(*mPopup, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20});
            Attach(*mPopup, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
            // Comes after the title, the message and both buttons are attached, because the popup
            // looks for its children here.
            mPopup->UpdateAfterChildrenLoading();
        }
    }
    // A child has to join two trees: JUCE's own and the one the interface uses to find components
    // by name. addChildComponent does not make it visible, so a popup starts hidden and a test can
    // see it open.
    static DeclarativeUI::SmartComponent* Attach(DeclarativeUI::SmartComponent& parent,
                                                 DeclarativeUI::SmartComponent* child, juce::Rectangle<int> bounds)
    {
        parent.addChildComponent(child);
        child->setBounds(bounds);
        parent.AddRelativeChild(child);
        return child;
    }

    DeclarativeUI::SmartComponent mRoot{"root"};
    MessagePopup* mPopup = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
};

struct PopupCase
{
    const char* mName;
    bool mSavePopup;
    bool mMessagePopup;
    const char* mError;
};

class PresetToolbarPopupTests : public ::testing::TestWithParam<PopupCase>
{
};
} // namespace

TEST_P(PresetToolbarPopupTests, TheMainToolbarNeedsItsTwoPopups)
{
    const PopupCase& c = GetParam();
    ToolbarPage page(c.mSavePopup, c.mMessagePopup);
    IPresetManager manager;
    PresetToolbar toolbar("Toolbar", &manager);
    std::string error;
    // The error text stays empty when nothing is thrown, so the case with both popups needs no
    // branch of its own.
    try
    {
        toolbar.InitAfterAllGUILoaded(&page.mRoot);
    }
    catch (const std::runtime_error& e)
    {
        error = e.what();
    }
    EXPECT_EQ(error, c.mError);
    // The same page is used for a toolbar of part 2, so the missing popup that stopped the main
    // toolbar must not matter here.
    PresetToolbar part("Part Toolbar", &manager, 2);
    EXPECT_NO_THROW(part.InitAfterAllGUILoaded(&page.mRoot)) << "a part toolbar uses neither";
}

INSTANTIATE_TEST_SUITE_P(
    Popups, PresetToolbarPopupTests,
    ::testing::Values(PopupCase{"Both", true, true, ""},
                      PopupCase{"NoSavePopup", false, true,
                                "Mandatory component preset save popup not found in BrowserToolbarPreset"},
                      PopupCase{"NoMessagePopup", true, false,
                                "Mandatory component MessagePopup not found  in BrowserToolbarPreset"}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.mName); });

// Without the database library the browser is empty: the toolbar says the
// installation is damaged, and only then.
TEST(PresetToolbarInstallTests, AMissingDatabaseLibraryIsReportedAsADamagedInstallation)
{
    // The second round uses the default library and expects the popup to stay closed, which shows
    // that the message depends on the library and not on the empty database.
    for (const bool libraryMissing : {true, false})
    {
        SCOPED_TRACE(libraryMissing ? "library missing" : "library found");
        ScopedFolder folder("toolbarlib");
        RecordingLoadTarget target;
        // The third argument names a library that does not exist, so the database cannot be
        // opened.
        auto model = libraryMissing
                         ? std::make_unique<PresetBrowserModel>(folder.DatabasePath(), &target, "libsqlite-none.so.0")
                         : std::make_unique<PresetBrowserModel>(folder.DatabasePath(), &target);
        ToolbarPage page(true, true);
        IPresetManager manager;
        PresetToolbar toolbar("Toolbar", &manager);
        toolbar.SetModel(model.get());
        toolbar.setVisible(true);
        toolbar.InitAfterAllGUILoaded(&page.mRoot);
        EXPECT_EQ(page.mPopup->isVisible(), libraryMissing);
        if (libraryMissing)
        {
            EXPECT_EQ(page.mMessage->GetText(), "Some critical files are corrupted. Please reinstall your plugin.");
        }
    }
}

// A preset chosen in the toolbar's menu resets the browser's filters by the
// section it came from: none before the last bank's "All Types", all of them
// (the user banks too) inside it, and after it (a type of that bank) all but
// the user banks, with the chosen type selected.
struct MenuSectionCase
{
    // The path gives the menu texts from the top level down to the preset. The two sets are the
    // selections expected after the choice.
    const char* mName;
    std::vector<std::string> mPath;
    std::set<std::string> mTypes;
    std::set<std::string> mUserBanks;
};

class PresetToolbarMenuSectionTests : public PresetToolbarCommandTests,
                                      public ::testing::WithParamInterface<MenuSectionCase>
{
};

TEST_P(PresetToolbarMenuSectionTests, TheChosenSectionDecidesWhichFiltersAreReset)
{
    const MenuSectionCase& c = GetParam();
    PresetManagerBrowser browser(*mModel);
    mManager.SetPresetBrowser(&browser);
    mManager.GetState().mPresetData.mId = MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada");
    Button* name = new Button(PresetToolbar::kPresetButton, false);
    name->setBounds(0, 0, 200, 20);
    mToolbar.AddRelativeChild(name);
    for (const char* button : {PresetToolbar::kSettingsButton, PresetToolbar::kPreviousButton,
                               PresetToolbar::kNextButton, PresetToolbar::kFavoriteButton})
        mToolbar.AddRelativeChild(new Button(button, false));
    mToolbar.UpdateAfterChildrenLoading();
    // Both filters start with a selection, so a section that resets nothing can be told from one
    // that clears them.
    mModel->GetTypesFilter().SetSelectedItems({"Lead"}, false);
    mModel->GetUserPacksFilter().SetSelectedItems({"Bank B"}, false);
    mModel->RefreshView(true, true);

    juce::PopupMenu menu = mToolbar.BuildPresetMenu();
    // Points into the menu, whose items own their submenus. The menu must therefore stay alive and
    // unchanged during the walk.
    const juce::PopupMenu* level = &menu;
    int itemId = 0;
    for (const std::string& step : c.mPath)
    {
        const juce::PopupMenu* next = nullptr;
        // Searches one level at a time. "Alpha" and the type names can occur under several banks,
        // so a search through all levels could find the wrong one.
        for (juce::PopupMenu::MenuItemIterator it(*level); it.next();)
            if (it.getItem().text == juce::String(step))
            {
                next = it.getItem().subMenu.get();
                itemId = it.getItem().itemID;
                break;
            }
        // The last step is recognised by its address, not its text, since a text could occur twice
        // in the path. Every step before it must open a submenu.
        if (&step != &c.mPath.back())
        {
            ASSERT_NE(next, nullptr) << step;
            level = next;
        }
    }
    // The id is overwritten at each step, so it now belongs to the preset at the end of the path.
    // The value 0 would mean that no item can be chosen there.
    ASSERT_GT(itemId, 0);
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        EXPECT_NE(it.getItem().text, "Filter") << "the toolbar's menu has no section of filtered rows";

    mToolbar.OnPresetMenuResult(itemId);
    EXPECT_EQ(mModel->GetTypesFilter().GetSelectedItems(), c.mTypes);
    EXPECT_EQ(mModel->GetUserPacksFilter().GetSelectedItems(), c.mUserBanks);
    EXPECT_EQ(mToolbar.GetShownName(), c.mPath.back());
    mManager.SetPresetBrowser(nullptr);
}

// "Lead" and "Bank B" are the selections made before the menu opens. The first row keeps both, the
// second clears both, and the third swaps the type for "Keys" and leaves the user bank as it was.
INSTANTIATE_TEST_SUITE_P(
    Sections, PresetToolbarMenuSectionTests,
    ::testing::Values(MenuSectionCase{"AnEarlierBank", {"Bank A", "All Types", "Beta"}, {"Lead"}, {"Bank B"}},
                      MenuSectionCase{"TheLastBanksAllTypes", {"Bank B", "All Types", "Gamma"}, {}, {}},
                      MenuSectionCase{"ATypeOfTheLastBank", {"Bank B", "Keys", "Alpha"}, {"Keys"}, {"Bank B"}}),
    [](const ::testing::TestParamInfo<MenuSectionCase>& info) { return std::string(info.param.mName); });

} // namespace PresetToolbarTestsLocal
