// The preset toolbar: name fitting, stepping with a delayed load, the
// favourite heart, and import/export failures reported, never thrown.

#include "Browser/PresetToolbar.h"
#include "Browser/BrowserLook.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"

#include "CException.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Loaders/PresetPopupMenu.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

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
    if (c.width > 0)
    {
        EXPECT_LE(font.getStringWidthFloat(juce::String::fromUTF8(shown.c_str())), static_cast<float>(c.width));
    }
    EXPECT_EQ(shown != c.name, c.cut) << shown;
    if (c.cut)
    {
        EXPECT_TRUE(juce::String::fromUTF8(shown.c_str()).endsWith("..."));
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, PresetToolbarFitTests,
                         ::testing::Values(FitCase{"Warm Pad", 300, false}, FitCase{"A Very Long Evolving Pad Name", 80, true},
                                           FitCase{"Bright", 0, false}, FitCase{"\xC3\x89t\xC3\xA9 Nocturne Lointain", 60, true}));

class PresetToolbarTests : public ::testing::Test
{
protected:
    PresetToolbarTests()
    {
        mModel = mCorpus.MakeModel();
        mToolbar.SetModel(mModel.get());
        mToolbar.SetLoadDelay(10);
        // Imports are saved under the manager's presets root: never the working folder.
        mManager.SetPresetsRoot(mCorpus.mFolder.Path().string());
    }

    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    IPresetManager mManager;
    PresetToolbar mToolbar{"Toolbar", &mManager};
};

TEST_F(PresetToolbarTests, AStepShowsTheNameAtOnceAndLoadsOnlyTheLastAfterTheDelay)
{
    mToolbar.SelectNext();
    mToolbar.SelectNext();
    EXPECT_EQ(mToolbar.GetShownName(), mModel->GetRows()[1].mId.mName);
    EXPECT_TRUE(mCorpus.mTarget.mLoaded.empty()) << "nothing loads before the delay";
    const std::string pending = mToolbar.GetPendingPresetPath();
    EXPECT_EQ(pending, mModel->GetRows()[1].mFilePath);

    JuceTestSupport::PumpMessagesUntil([&] { return !mCorpus.mTarget.mLoaded.empty(); }, 2000);
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 50);
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), 1u) << "fast clicks load once";
    EXPECT_EQ(mModel->GetCurrentIndex(), 1);
    EXPECT_TRUE(mToolbar.GetPendingPresetPath().empty());

    mToolbar.SelectPrevious();
    mToolbar.SelectPrevious();
    EXPECT_EQ(mToolbar.GetPendingPresetPath(), mModel->GetRows()[mModel->GetRows().size() - 1].mFilePath)
        << "stepping back from the first row wraps to the last";
}

TEST_F(PresetToolbarTests, ANextStepThroughAFilteredListStaysInIt)
{
    mModel->SetFilterItemSelected(FilterKind::kTypes, "Bass", true);
    ASSERT_EQ(mModel->GetRows().size(), 2u);
    for (int step = 0; step < 3; ++step)
    {
        mToolbar.SelectNext();
        ASSERT_TRUE(mToolbar.LoadPending());
        EXPECT_EQ(mCorpus.mTarget.mLoaded.back().mId.mType, "Bass");
    }
}

TEST_F(PresetToolbarTests, AFailedImportIsReportedWithItsPath)
{
    const std::string path = (mCorpus.mFolder.Path() / "broken.bundle").string();
    std::ofstream(path) << "PK not really an archive";
    EXPECT_FALSE(mToolbar.ImportFrom(path));
    EXPECT_EQ(mToolbar.GetLastError().rfind("An error occured while importing " + path, 0), 0u)
        << mToolbar.GetLastError();
}

TEST_F(PresetToolbarTests, ExportGivesTheWritersResult)
{
    mManager.GetState().mPresetData.mId = mModel->GetRows()[0].mId;
    const std::string good = (mCorpus.mFolder.Path() / "out.bundle").string();
    EXPECT_TRUE(mToolbar.ExportTo(good, false));
    EXPECT_TRUE(std::filesystem::exists(good));
    EXPECT_FALSE(mToolbar.ExportTo("/proc/solvane-cannot-write.bundle", false));

    // A bank tile names its bank, whatever preset is current.
    const std::string bank = (mCorpus.mFolder.Path() / "bank.bundle").string();
    ASSERT_TRUE(mToolbar.ExportTo(bank, true, "Bank B"));
    std::vector<PresetData> read;
    mManager.Import(bank, read);
    std::vector<std::string> banks;
    for (const PresetData& preset : read)
        banks.push_back(preset.mId.mName + "@" + preset.mId.mPackName);
    std::sort(banks.begin(), banks.end());
    EXPECT_EQ(banks, (std::vector<std::string>{"Alpha@Bank B", "Delta@Bank B", "Gamma@Bank B"}));
}

TEST_F(PresetToolbarTests, TheHeartLikesTheLoadedPreset)
{
    size_t userRow = 0;
    while (mModel->GetRows()[userRow].mId.mIsFactory)
        ++userRow;
    ASSERT_EQ(mModel->LoadPresetFromIndex(static_cast<int>(userRow)), PresetLoadResult::kLoaded);
    mManager.GetState().mPresetData.mId = mModel->GetRows()[userRow].mId;
    const std::string path = mModel->GetRows()[userRow].mFilePath;
    mToolbar.ToggleFavorite();
    EXPECT_TRUE(mManager.GetState().mPresetData.mId.mIsFavorite);
    EXPECT_TRUE(mModel->GetRows()[userRow].mId.mIsFavorite);
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(path, read, 0));
    EXPECT_TRUE(read.mId.mIsFavorite);
    mToolbar.ToggleFavorite();
    ASSERT_TRUE(ReadPresetFile(path, read, 0));
    EXPECT_FALSE(read.mId.mIsFavorite);
}

TEST(PresetToolbarBuildTests, EveryMandatoryButtonMustExist)
{
    PresetToolbar toolbar("Toolbar", nullptr);
    for (const char* name : {PresetToolbar::kPresetButton, PresetToolbar::kSettingsButton,
                             PresetToolbar::kPreviousButton, PresetToolbar::kNextButton})
        toolbar.AddRelativeChild(new Button(name, false));
    EXPECT_THROW(toolbar.UpdateAfterChildrenLoading(), ::Quarvin::CException);
    toolbar.AddRelativeChild(new Button(PresetToolbar::kFavoriteButton, true));
    EXPECT_NO_THROW(toolbar.UpdateAfterChildrenLoading());
    toolbar.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(toolbar.GetShownName(), "Init") << "no preset manager: the init sound";
}

TEST(PresetToolbarBuildTests, TheSettingsMenuOffersSaveExportAndImport)
{
    PresetToolbar toolbar("Toolbar", nullptr);
    const juce::PopupMenu menu = toolbar.BuildSettingsMenu();
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back(it.getItem().itemID);
    EXPECT_EQ(ids, (std::vector<int>{PresetToolbar::kMenuSave, PresetToolbar::kMenuSaveAs,
                                     PresetToolbar::kMenuExportPreset, PresetToolbar::kMenuExportBank,
                                     PresetToolbar::kMenuImport}));
}

namespace
{

class CommandManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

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

template <typename Function>
Function SlotOf(DeclarativeUI::SmartComponent& component, const std::string& name)
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!component.GetSlot(name, entry))
        throw std::runtime_error("no slot " + name);
    return boost::any_cast<Function>(entry.value);
}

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
        mModel = std::make_unique<PresetBrowserModel>(mCorpus.mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
        mToolbar.SetModel(mModel.get());
        mPartToolbar.SetModel(mModel.get());
    }
    std::string PathOf(const std::string& name, const std::string& bank, bool factory)
    {
        return mModel->FindPresetFilePath(MakeId(name, bank, factory, "", "", ""), true);
    }

    BrowserCorpus mCorpus;
    SlotRecordingTarget mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    CommandManager mManager;
    PresetToolbar mToolbar{"Toolbar", &mManager};
    PresetToolbar mPartToolbar{"Part Toolbar", &mManager, 2};
};

TEST_F(PresetToolbarCommandTests, AudioSettingsFollowThePositiveValues)
{
    auto set = SlotOf<std::function<void(int)>>(mToolbar, "SetAudioSettingsEnabled");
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
    load(PathOf("Beta", "Bank A", true), 0);
    load(PathOf("Gamma", "Bank B", false), 1);
    EXPECT_EQ(mTarget.mLoads, (std::vector<std::pair<std::string, uint32_t>>{{"Beta", 2}, {"Gamma", 1}}))
        << "only part 0 is redirected";

    auto mainLoad = SlotOf<std::function<void(const std::string&, int)>>(mToolbar, "NewPresetToLoad");
    mainLoad(PathOf("Delta", "Bank B", false), 0);
    ASSERT_EQ(mTarget.mLoads.size(), 3u);
    EXPECT_EQ(mTarget.mLoads.back(), (std::pair<std::string, uint32_t>{"Delta", 0}));
}

TEST_F(PresetToolbarCommandTests, HandlersWithoutABrowserLogInsteadOfThrowing)
{
    PresetToolbar alone{"Alone", nullptr};
    EXPECT_THROW(alone.BuildPresetInfoMenu(), std::runtime_error);
    auto load = SlotOf<std::function<void(const std::string&, int)>>(alone, "NewPresetToLoad");
    EXPECT_NO_THROW(load("/nowhere", 0));
    auto menu = SlotOf<std::function<void()>>(alone, "PresetInfoMenuClicked");
    EXPECT_NO_THROW(menu());
}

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
    PresetDataId& id = mManager.GetState().mPresetData.mId;
    id = MakeId("Alpha", "Bank A", c.factory, "Bass", "Sub", "Ada");
    id.mPlaylistPreset = c.playlistPreset;
    id.mConvertedToMulti = c.converted;
    mManager.mSoundDesign = c.soundDesign;
    EXPECT_EQ(MenuIds(mToolbar.BuildPresetInfoMenu()), c.ids);
}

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
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int v) { saves.push_back(v); });
    ASSERT_TRUE(mToolbar.GetSignal("DeletePreset", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++deletes; });
    mToolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuSave);
    mToolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuDelete);
    mToolbar.OnPresetInfoMenuResult(0);
    EXPECT_EQ(saves, (std::vector<int>{1}));
    EXPECT_EQ(deletes, 1);
}

TEST_F(PresetToolbarCommandTests, APartToolbarShowsItsPartAndNeedsNoButtons)
{
    mPartToolbar.AddRelativeChild(new Button(PresetToolbar::kPresetButton, false));
    EXPECT_NO_THROW(mPartToolbar.UpdateAfterChildrenLoading());
    PresetData& current = mManager.GetState().mPresetData;
    current.mId.mName = "Whole";
    mPartToolbar.UpdatePresetName();
    EXPECT_EQ(mPartToolbar.GetShownName(), "Whole") << "no part 2: the current preset";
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
    name->setBounds(0, 0, 200, 20);
    mToolbar.AddRelativeChild(name);
    for (const char* button : {PresetToolbar::kSettingsButton, PresetToolbar::kPreviousButton,
                               PresetToolbar::kNextButton, PresetToolbar::kFavoriteButton})
        mToolbar.AddRelativeChild(new Button(button, false));
    mToolbar.UpdateAfterChildrenLoading();

    mToolbar.BuildPresetMenu();
    int gamma = 0;
    juce::PopupMenu menu = mToolbar.BuildPresetMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == "Gamma")
            gamma = it.getItem().itemID;
    ASSERT_GT(gamma, 0) << "the menu lists the instrument's presets";
    mToolbar.OnPresetMenuResult(gamma);
    EXPECT_EQ(mToolbar.GetShownName(), "Gamma");
    EXPECT_EQ(mToolbar.GetPendingPresetPath(), PathOf("Gamma", "Bank B", false));
    EXPECT_TRUE(mTarget.mLoads.empty()) << "nothing loads before the delay";
    JuceTestSupport::PumpMessagesUntil([&] { return !mTarget.mLoads.empty(); }, 2000);
    ASSERT_EQ(mTarget.mLoads.size(), 1u);
    EXPECT_EQ(mTarget.mLoads[0].first, "Gamma");
    mToolbar.OnPresetMenuResult(0);
    EXPECT_EQ(mTarget.mLoads.size(), 1u) << "no choice, no load";
    mManager.SetPresetBrowser(nullptr);
}

TEST_F(PresetToolbarCommandTests, SaveAsPreparesThePopupWhichForgetsAToolbarThatGoesFirst)
{
    PresetSavePopup popup("PresetSavePopup", &mManager);
    mManager.GetState().mPresetData.mId = MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo");
    {
        PresetToolbar toolbar{"Toolbar", &mManager};
        toolbar.SetSavePopup(&popup);
        toolbar.SavePreset(false, 0);
        EXPECT_EQ(popup.GetListener(), &toolbar) << "a factory preset is saved through the popup";
        EXPECT_EQ(popup.GetPreparedId().mName, "Beta");
    }
    EXPECT_EQ(popup.GetListener(), nullptr);
}

// The playlists live in the data folder: a folder of the test's own.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const std::string& folder)
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPrevious = previous;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (mPrevious.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", mPrevious.c_str(), 1);
    }

private:
    std::string mPrevious;
};

class PlaylistManager : public CommandManager
{
public:
    PresetData GetCurrentPresetData() override { return GetState().mPresetData; }
};

TEST(PresetToolbarPlaylistTests, AddToPlaylistIsOfferedWithAPlaylistAndAppendsTheCurrentSound)
{
    BrowserCorpus corpus;
    ScopedDataHome home((corpus.mFolder.Path() / "data").string());
    auto model = corpus.MakeModel();
    PresetManagerBrowser browser(*model);
    PlaylistManager manager;
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    {
        PresetToolbar toolbar{"Toolbar", &manager};
        toolbar.SetModel(model.get());
        manager.GetState().mPresetData.mId = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
        manager.GetState().mPresetData.mValues["Volume"] = 0.3f;
        EXPECT_EQ(MenuIds(toolbar.BuildPresetInfoMenu()), (std::vector<int>{1, 2, 5})) << "no playlist yet";

        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreateUntitledPlaylist());
        EXPECT_EQ(MenuIds(toolbar.BuildPresetInfoMenu()), (std::vector<int>{1, 2, 5, 6}));
        int added = 0;
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(toolbar.GetSignal("PresetAddedToPlaylist", entry));
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++added; });
        toolbar.OnPresetInfoMenuResult(PresetToolbar::kPresetMenuAddToPlaylist);
        EXPECT_EQ(added, 1);
        ASSERT_FALSE(playlists->GetPlaylists().empty());
        const auto& presets = playlists->GetPlaylists().back().presets;
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].name, "Gamma");
    }
    manager.SetPresetBrowser(nullptr);
}

} // namespace
