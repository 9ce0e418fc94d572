// The preset toolbar: name fitting, stepping with a delayed load, the
// favourite heart, and import/export failures reported, never thrown.

#include "Browser/PresetToolbar.h"
#include "Browser/BrowserLook.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"

#include "CException.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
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
