// The simple preset toolbar: its list menu's ids and ticks, a choice making
// a bank or a type the browser's only selection, the delete question, and
// the attributes of its element.

#include "Browser/SimplePresetToolbar.h"

#include "BrowserTestSupport.h"
#include "DataHomeTestSupport.h"
#include "TestSupport.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetListQueries.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace SimplePresetToolbarTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Holds its own copies of the text and the tick, so the map made by Items stays usable without the
// menu it was read from.
struct MenuItem
{
    std::string mText;
    bool mTicked;
};

// Every item of the menu and its submenus by id.
std::map<int, MenuItem> Items(const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    // The second argument makes the iterator go down into submenus, so an item counts wherever it
    // hangs. next() has to succeed before getItem() may be called, which is why it is the loop's
    // condition.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // JUCE gives id 0 to entries that cannot be chosen, such as separators and headers, so
        // they are left out. Were an id used twice, the later item would replace the earlier one
        // in the map.
        if (item.itemID != 0)
            items[item.itemID] = {item.text.toStdString(), item.isTicked};
    }
    return items;
}

// The ids come out in ascending order because the map is sorted, so a test can compare the result
// with a plain vector.
std::vector<int> Ticked(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& [id, item] : Items(menu))
        if (item.mTicked)
            ids.push_back(id);
    return ids;
}

// A preset manager whose sound design mode a test switches through mSoundDesign, even after the
// toolbar has been given the manager.
class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// Joins a toolbar to a browser model over the test corpus. The corpus holds five presets: Alpha
// and Beta in the factory bank Bank A, and Alpha, Delta and Gamma in the user bank Bank B.
class SimplePresetToolbarTests : public ::testing::Test
{
protected:
    SimplePresetToolbarTests()
    {
        mModel = mCorpus.MakeModel();
        mToolbar.SetModel(mModel.get());
    }

    // Gives each row as "name/bank" in the model's order. The bank is needed because both banks
    // hold a preset called Alpha.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> names;
        for (const auto& row : mModel->GetRows())
            names.push_back(row.mId.mName + "/" + row.mId.mPackName);
        return names;
    }
    std::set<std::string> Selected(FilterKind kind) { return mModel->GetFilter(kind).GetSelectedItems(); }

    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    SoundDesignManager mManager;
    // Declared last and so destroyed first, while the model and the manager whose pointers it was
    // given still exist.
    SimplePresetToolbar mToolbar{"Toolbar", &mManager};
};

// The ids run on without gaps: 1 is ALL, the banks start at 2 and the types follow the last bank.
// With two banks the first type is 4; a third bank would move it to 5.
TEST_F(SimplePresetToolbarTests, TheMenuNumbersAllThenBanksThenTypes)
{
    const auto items = Items(mToolbar.BuildListMenu());
    ASSERT_EQ(mToolbar.GetMenuBanks(), (std::vector<std::string>{"Bank A", "Bank B"}));
    ASSERT_EQ(mToolbar.GetMenuTypes(), (std::vector<std::string>{"Bass", "Keys", "Lead", "Pad"}));
    std::map<int, std::string> texts;
    for (const auto& [id, item] : items)
        texts[id] = item.mText;
    // The whole map is compared, so an unexpected extra item fails the test just as a missing one
    // does.
    EXPECT_EQ(texts, (std::map<int, std::string>{
                         {1, "ALL"}, {2, "Bank A"}, {3, "Bank B"}, {4, "Bass"}, {5, "Keys"}, {6, "Lead"}, {7, "Pad"}}))
        << "no delete item without inline-delete";
    EXPECT_EQ(Ticked(mToolbar.BuildListMenu()), std::vector<int>{1});
}

TEST_F(SimplePresetToolbarTests, AChoiceBecomesTheOnlySelectionOfItsFilterAndClearsTheOther)
{
    // The id is one of the menu just built: the banks take 2 and 3, so 4 is the first type, Bass.
    mToolbar.BuildListMenu();
    mToolbar.OnListMenuResult(4);
    EXPECT_EQ(Selected(FilterKind::kTypes), std::set<std::string>{"Bass"});
    EXPECT_TRUE(Selected(FilterKind::kPacks).empty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha/Bank A", "Delta/Bank B"}));
    EXPECT_EQ(mToolbar.GetListMode(), SimplePresetToolbar::kListType);

    mToolbar.BuildListMenu();
    // Id 3 is the second bank. Were Bass still selected from the step before, Bank B would show
    // only Delta instead of its three presets.
    mToolbar.OnListMenuResult(3);
    EXPECT_EQ(Selected(FilterKind::kPacks), std::set<std::string>{"Bank B"});
    EXPECT_TRUE(Selected(FilterKind::kTypes).empty());
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Ticked(mToolbar.BuildListMenu()), std::vector<int>{3});

    // A dismissed menu changes nothing.
    mToolbar.OnListMenuResult(0);
    EXPECT_EQ(Selected(FilterKind::kPacks), std::set<std::string>{"Bank B"});
    EXPECT_EQ(mToolbar.GetListMode(), SimplePresetToolbar::kListBank);

    // The tick follows the bank filter's first selected name.
    mModel->GetFilter(FilterKind::kPacks).SetSelectedItems({"Bank A"}, true);
    // The filter was changed directly, with no menu result passing through the toolbar. The tick
    // moving from 3 to 2 therefore shows that building the menu reads the filter's present state.
    EXPECT_EQ(Ticked(mToolbar.BuildListMenu()), std::vector<int>{2});

    // Choosing ALL has to empty both filters, which brings back the two presets of Bank A and the
    // three of Bank B.
    mToolbar.OnListMenuResult(SimplePresetToolbar::kAllItem);
    EXPECT_TRUE(Selected(FilterKind::kPacks).empty());
    EXPECT_TRUE(Selected(FilterKind::kTypes).empty());
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(Ticked(mToolbar.BuildListMenu()), std::vector<int>{1});
}

// This toolbar never gets a model through SetModel, and building its menu must fail loudly rather
// than give an empty list.
TEST_F(SimplePresetToolbarTests, WithoutABrowserTheMenuThrows)
{
    SimplePresetToolbar alone{"Alone", nullptr};
    EXPECT_THROW(alone.BuildListMenu(), std::runtime_error);
}

TEST_F(SimplePresetToolbarTests, TypeNamesFollowBankKindAndInstrument)
{
    // The fourth argument picks the kind of bank: 0 for factory, 1 for user, 2 for both. An empty
    // bank name sets no condition on the bank. Each type comes once and in alphabetical order,
    // though Bass occurs in both banks.
    EXPECT_EQ(GetTypeNames(*mModel, 2, "Bank A", 2, 6), (std::vector<std::string>{"Bass", "Lead"}));
    EXPECT_EQ(GetTypeNames(*mModel, 2, "", 1, 6), (std::vector<std::string>{"Bass", "Keys", "Pad"})) << "user banks";
    EXPECT_EQ(GetTypeNames(*mModel, 2, "", 0, 77), (std::vector<std::string>{"Bass", "Lead"})) << "factory banks";
    // The quote has to reach the database as part of the name. Taken as the end of an SQL string
    // it would break the statement; here it is just a name that no bank has.
    EXPECT_TRUE(GetTypeNames(*mModel, 2, "Bank 'A", 2, 6).empty());
    EXPECT_TRUE(GetTypeNames(*mModel, 2, "", 2, 5).empty()) << "another instrument";
}

// The browser's instrument variation narrows the type names as it narrows a
// bank's presets: no preset here is of variation 999.
TEST_F(SimplePresetToolbarTests, TheBrowsersVariationNarrowsTypeNamesAndBankPresets)
{
    // The same call must find names before the variation is set, or the empty result further down
    // would prove nothing.
    ASSERT_FALSE(GetTypeNames(*mModel, 2, "", 2, 6).empty());
    // The scope is copied, changed in one field and set again, so its other conditions stay as the
    // corpus model had them.
    BrowserScope scope = mModel->GetScope();
    scope.mVariationKey = 999;
    mModel->SetScope(scope);
    EXPECT_TRUE(GetTypeNames(*mModel, 2, "", 2, 6).empty());
    EXPECT_TRUE(GetBankPresetQuery(*mModel, 2, "", 2, "", 77).empty());
}

// Runs one query through a table of conditions and compares the names in order, so both the
// filtering and the sorting are checked.
TEST_F(SimplePresetToolbarTests, ABanksPresetsComeByLowerCaseNameUnderEveryCondition)
{
    struct Case
    {
        // Mode 2 finds the presets of the corpus; the case with mode 1 and otherwise open
        // conditions finds none.
        int mode;
        std::string bank;
        // Counts against its name: 0 asks for factory banks, 1 for user banks and 2 for both.
        int factory;
        std::string type;
        unsigned instrument;
        std::vector<std::string> names;
    };
    // The first case is the whole corpus, and the two Alphas show that equal names are not merged.
    // Bank B with 0 is a contradiction, a user bank asked for as a factory one, so nothing comes
    // back.
    const std::vector<Case> cases{
        {2, "", 2, "", 77, {"Alpha", "Alpha", "Beta", "Delta", "Gamma"}},
        {2, "Bank B", 1, "", 6, {"Alpha", "Delta", "Gamma"}},
        {2, "Bank A", 0, "Lead", 6, {"Beta"}},
        {2, "Bank B", 0, "", 6, {}},
        {2, "Bank 'A", 2, "", 77, {}},
        {1, "", 2, "", 77, {}},
        {2, "", 2, "", 5, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (const PresetDataId& id : GetBankPresetQuery(*mModel, c.mode, c.bank, c.factory, c.type, c.instrument))
            names.push_back(id.mName);
        EXPECT_EQ(names, c.names) << c.bank << " " << c.factory << " " << c.type << " " << c.instrument;
    }
}

// The delete question in a popup of the page.
class SimplePresetToolbarDeleteTests : public SimplePresetToolbarTests
{
protected:
    // Builds the popup by hand from the named parts a page would otherwise supply, then gives it
    // to the toolbar and switches the delete item on. UpdateAfterChildrenLoading comes after the
    // title, message and both buttons have been added.
    void SetUp() override
    {
        mPopup = new MessagePopup("MessagePopup");
        mPage.addChildComponent(mPopup);
        mPopup->setBounds(0, 0, 200, 120);
        Add(new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessage = Add(new DeclarativeUI::SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mOk = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20}));
        mCancel = dynamic_cast<Button*>(Add(new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20}));
        mPopup->UpdateAfterChildrenLoading();
        mToolbar.SetMessagePopup(mPopup);
        mToolbar.SetInlineDelete(true);
    }
    // A JUCE parent does not delete its children, so the popup made in SetUp is taken off the page
    // and deleted here, while the page still exists.
    void TearDown() override
    {
        mPage.removeChildComponent(mPopup);
        delete mPopup;
    }
    // Returns what the popup finds under the child's name, not the pointer passed in. The tests
    // thus hold the very component the popup knows by that name.
    DeclarativeUI::SmartComponent* Add(DeclarativeUI::SmartComponent* child, juce::Rectangle<int> bounds)
    {
        mPopup->addChildComponent(child);
        child->setBounds(bounds);
        mPopup->AddRelativeChild(child);
        return mPopup->FindChild(child->getName().toStdString());
    }
    // Makes a preset the current one by writing its id into the manager's state, without loading
    // anything. The toolbar's delete question takes its preset from there.
    void Show(const std::string& name, const std::string& bank, bool factory)
    {
        PresetDataId& id = mManager.GetState().mPresetData.mId;
        id = MakeId(name, bank, factory, "", "", "");
    }
    // Presses and releases at one point inside the button, which makes a click. The handlers are
    // called directly, so no real mouse or window is needed.
    void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(ClickOn(button, at));
        button.mouseUp(ClickOn(button, at));
    }

    DeclarativeUI::SmartComponent mPage{"page"};
    MessagePopup* mPopup = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    Button* mOk = nullptr;
    Button* mCancel = nullptr;
};

TEST_F(SimplePresetToolbarDeleteTests, TheMenuOffersDeleteAndAUserPresetGoesAfterOk)
{
    const auto items = Items(mToolbar.BuildListMenu());
    // The delete item has a constant id of its own, outside the running numbers of banks and
    // types.
    ASSERT_EQ(items.count(SimplePresetToolbar::kDeleteItem), 1u);
    EXPECT_EQ(items.at(SimplePresetToolbar::kDeleteItem).mText, "Delete current");

    Show("Gamma", "Bank B", false);
    // The path is fetched before the deletion, since afterwards the model has no such preset to
    // look up.
    const std::string path = mModel->FindPresetFilePath(mManager.GetState().mPresetData.mId, true);
    ASSERT_FALSE(path.empty());
    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    EXPECT_EQ(mMessage->GetText(), "Are you sure you want to delete preset Gamma?");
    EXPECT_EQ(mOk->GetText(), "Ok");
    EXPECT_EQ(mCancel->GetText(), "Cancel");
    Press(*mCancel);
    EXPECT_TRUE(std::filesystem::exists(path)) << "cancel deletes nothing";
    EXPECT_EQ(mModel->GetRows().size(), 5u);

    // The same question again, now answered with Ok. The file, the browser's row and the database
    // entry must all go, so each is checked by itself.
    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    Press(*mOk);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(mModel->GetRows().size(), 4u);
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Gamma'"), 0);
}

TEST_F(SimplePresetToolbarDeleteTests, AFactoryPresetIsDeletedOnlyInSoundDesignMode)
{
    Show("Beta", "Bank A", true);
    const std::string path = mModel->FindPresetFilePath(mManager.GetState().mPresetData.mId, true);
    ASSERT_FALSE(path.empty());
    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    EXPECT_EQ(mMessage->GetText(), "You are not allowed to delete the selected preset");
    EXPECT_FALSE(mCancel->isVisible()) << "one Ok only";
    // This is the same button that confirms a deletion elsewhere. Pressing it here shows that the
    // refusal leaves no deletion waiting behind its Ok.
    Press(*mOk);
    EXPECT_TRUE(std::filesystem::exists(path));

    // The mode is switched on the manager the toolbar already has, so it must be asked at each
    // delete request, not remembered from construction.
    mManager.mSoundDesign = true;
    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    EXPECT_EQ(mMessage->GetText(), "Are you sure you want to delete preset Beta?");
    Press(*mOk);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Another preset shown before the answer is not the one the question named.
TEST_F(SimplePresetToolbarDeleteTests, ThePresetTheQuestionNamesIsTheOneDeleted)
{
    // The order matters: the question is asked for Gamma, then Delta becomes the current preset,
    // and only then is Ok pressed. A handler that read the current preset at that moment would
    // delete Delta.
    Show("Gamma", "Bank B", false);
    const std::string gamma = mModel->FindPresetFilePath(mManager.GetState().mPresetData.mId, true);
    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    Show("Delta", "Bank B", false);
    const std::string delta = mModel->FindPresetFilePath(mManager.GetState().mPresetData.mId, true);
    // An empty path never exists as a file, so without this guard the check that Gamma is gone
    // would pass for the wrong reason.
    ASSERT_FALSE(gamma.empty() || delta.empty());
    Press(*mOk);
    EXPECT_FALSE(std::filesystem::exists(gamma));
    EXPECT_TRUE(std::filesystem::exists(delta));
}

// A playlist's copy (a hidden row) shown on the toolbar: deleting it only
// takes it out of its playlist; the file stays.
TEST_F(SimplePresetToolbarDeleteTests, APlaylistsCopyOnlyLeavesThePlaylist)
{
    // Declared before the browser and so destroyed after it, which keeps this data home in force
    // for as long as the browser lives.
    ScopedDataHome home{(mCorpus.mFolder.Path() / ("data-" + std::to_string(::getpid()))).string()};
    PresetManagerBrowser browser(*mModel);
    mManager.SetPresetBrowser(&browser);
    PlaylistController* playlists = browser.GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_TRUE(playlists->CreateUntitledPlaylist());
    std::vector<PresetData> presets(2);
    for (size_t i = 0; i < presets.size(); ++i)
        presets[i].mId = MakeId("Song " + std::to_string(i), "Bank B", false, "Pad", "Wide", "Ada");
    ASSERT_EQ(playlists->AddPresetsToPlaylist(presets, -1, -1), 2);
    // A copy of the playlist's entries from before the deletion, kept so that a file path can
    // still be checked once the list has changed.
    const auto copies = playlists->GetPlaylists().back().presets;
    ASSERT_EQ(copies.size(), 2u);
    // Row 2 holds the second preset, Song 1. The next check confirms this before anything is
    // deleted.
    ASSERT_TRUE(playlists->MarkCurrentRow(2));
    ASSERT_EQ(playlists->GetCurrentPreset().name, "Song 1");
    mManager.GetState().mPresetData.mId = presets[1].mId;
    // Marks the shown preset as a playlist's copy. Apart from this field its id is the one that
    // was handed to the playlist.
    mManager.GetState().mPresetData.mId.mPlaylistPreset = 2;

    mToolbar.OnListMenuResult(SimplePresetToolbar::kDeleteItem);
    EXPECT_EQ(mMessage->GetText(), "Are you sure you want to delete preset Song 1?");
    Press(*mOk);
    const auto left = playlists->GetPlaylists().back().presets;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "Song 0");
    EXPECT_TRUE(std::filesystem::exists(copies[0].filePath));
    EXPECT_EQ(mModel->GetRows().size(), 5u) << "no browser preset was touched";
    // The browser is local to this test while the manager belongs to the fixture and outlives it,
    // so the pointer is withdrawn first.
    mManager.SetPresetBrowser(nullptr);
}

} // namespace

namespace
{

// One element's text and the values the toolbar's getters must then report. The cases fill it by
// position, so the order of the fields matters.
struct AttributeCase
{
    const char* mLabel;
    const char* mXml;
    bool mInlineDelete, mShowPlaylistIO, mEnableSave, mSelectAfterImport;
    int mDelay;
    std::string mExtension;
};

class SimplePresetToolbarAttributeTests : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(SimplePresetToolbarAttributeTests, TheElementSetsTheToolbar)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    // An attribute may name a constant instead of giving a number. 0.2 is chosen to show the
    // rounding: it becomes 0, so show-playlist-io="OFF" reads as false.
    shared.numericConstants["OFF"] = 0.2;
    JuceTestSupport::XmlFragment xml(GetParam().mXml);
    // Create returns a bare pointer that the caller owns; the unique_ptr takes it over, and the
    // toolbar pointer below only borrows it.
    std::unique_ptr<DeclarativeUI::SmartComponent> made(SimplePresetToolbar::Create(xml.Root(), "Bar", shared));
    auto* toolbar = dynamic_cast<SimplePresetToolbar*>(made.get());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetInlineDelete(), GetParam().mInlineDelete);
    EXPECT_EQ(toolbar->GetShowPlaylistIO(), GetParam().mShowPlaylistIO);
    EXPECT_EQ(toolbar->GetSaveEnabled(), GetParam().mEnableSave);
    EXPECT_EQ(toolbar->GetSelectAfterImport(), GetParam().mSelectAfterImport);
    EXPECT_EQ(toolbar->GetLoadDelay(), GetParam().mDelay);
    EXPECT_EQ(toolbar->GetExtension(), GetParam().mExtension);
    // No attribute in these cases touches the list mode, so a new toolbar starts with ALL in each
    // of them.
    EXPECT_EQ(toolbar->GetListMode(), SimplePresetToolbar::kListAll);
}

// The first case pins the defaults of an element without attributes. The second gives every
// attribute a value other than its default, so one that was ignored would show up.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimplePresetToolbarAttributeTests,
    ::testing::Values(
        AttributeCase{"Absent", "<simple_browser_toolbar_preset/>", false, true, true, true, 10, ""},
        AttributeCase{"Set",
                      R"(<simple_browser_toolbar_preset inline-delete="1" show-playlist-io="0" enable-save="0"
                         select-after-import="0" preset-load-delay="250" extension="x3preset"/>)",
                      true, false, false, false, 250, "x3preset"},
        AttributeCase{"ConstantRoundsToZero", R"(<simple_browser_toolbar_preset show-playlist-io="OFF"/>)", false,
                      false, true, true, 10, ""}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// Three ways to be wrong: a word where a flag belongs, a flag that is neither 0 nor 1, and a delay
// above 2147483647, the largest 32-bit int. Each must throw instead of falling back to a default.
TEST(SimplePresetToolbarAttributes, ABadValueIsRefused)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    for (const char* text : {R"(<simple_browser_toolbar_preset inline-delete="yes"/>)",
                             R"(<simple_browser_toolbar_preset enable-save="2"/>)",
                             R"(<simple_browser_toolbar_preset preset-load-delay="3000000000"/>)"})
    {
        JuceTestSupport::XmlFragment xml(text);
        // The unique_ptr frees the toolbar should Create return one after all, so a failing case
        // does not leak.
        EXPECT_ANY_THROW(std::unique_ptr<DeclarativeUI::SmartComponent>(
            SimplePresetToolbar::Create(xml.Root(), "Bar", shared)))
            << text;
    }
}

} // namespace

} // namespace SimplePresetToolbarTestsLocal
