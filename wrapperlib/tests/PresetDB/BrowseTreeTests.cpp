// The hardware's browse tree over a small corpus, with no panel (null
// views) and with recording views: its shape, the walk down and up with
// auto-enter on single subtypes, leaving at the first type, steps between
// the lists of neighbouring types, the knob's fractions, the category
// buttons, the pending row and its load, and the display texts.

#include "PresetDB/BrowseTree.h"
#include "PresetDB/FilterControllers.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// Keeps the names of loaded presets in the order they arrive and reports success each time, so a
// test can tell a row that was merely highlighted from one that was loaded.
class RecordingLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData& preset, uint32_t) override
    {
        mLoaded.push_back(preset.mId.mName);
        return true;
    }
    std::vector<std::string> mLoaded;
};

// Stands in for a panel button and records what the tree does to it. A click switches it on and
// nothing switches it off again, so the click count shows whether the tree checks IsOn() before
// clicking.
class BrowseTreeRecordingView : public IBrowseNodeView
{
public:
    void SetBrowseMark(bool marked) override { mMarked = marked; }
    bool IsOn() const override { return mOn; }
    void Click() override
    {
        ++mClicks;
        mOn = true;
    }
    void HoverEnter() override { mHovered = true; }
    void HoverExit() override { mHovered = false; }

    bool mMarked = false;
    bool mOn = false;
    bool mHovered = false;
    int mClicks = 0;
};

// Six presets make up four types with different shapes: Bass has one subtype with two presets,
// Keys and Pad have one subtype with one preset each, and Lead has two subtypes with one preset
// each. The row counts and step results below follow from this, so a change to the corpus means
// working them out again.
class BrowseTreeTests : public ::testing::Test
{
protected:
    BrowseTreeTests() : mFolder("tree")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Keys", "EP", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Delta", "Bank B", false, "Lead", "Saw", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Epsilon", "Bank B", false, "Lead", "Square", "Cy"));
        WritePreset(mFolder.Path(), MakeId("Zeta", "Bank A", true, "Pad", "Wide", "Cy"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mLoads);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
        // With this filter off, the tree's first section is "Types". Switched on, it would put
        // "Instruments" in front, and the tests that start browsing on the types list would begin
        // elsewhere.
        mModel->GetFilter(FilterKind::kVariations).SetEnabled(false);
    }

    // Builds the tree with the services a test passes in, replacing two of them: speech is
    // collected in mSpoken, and the current preset is called "Init". Each call replaces mTree, so
    // a reference returned by an earlier call must not be used afterwards.
    BrowseTree& Tree(BrowseTree::Services services = {})
    {
        services.mSpeak = [this](const std::string& text) { mSpoken.push_back(text); };
        services.mCurrentPresetName = [] { return std::string("Init"); };
        mTree = std::make_unique<BrowseTree>(*mModel, std::move(services));
        // No timer fires on another thread while the test runs.
        mTree->SetManualPendingTimer(true);
        mTree->BuildBrowseTree();
        // While this flag is set, a step back from the first type keeps its place. A test that
        // wants to leave the tree has to clear it first.
        mTree->SetBrowseTreeFlag(true);
        return *mTree;
    }

    // One entry per row, with repeats kept, so a single comparison checks both the active type and
    // the number of rows: {"Bass", "Bass"} stands for a list of two.
    std::vector<std::string> RowTypes() const
    {
        std::vector<std::string> types;
        for (const auto& row : mModel->GetRows())
            types.push_back(row.mId.mType);
        return types;
    }

    ScopedFolder mFolder;
    RecordingLoads mLoads;
    std::unique_ptr<PresetBrowserModel> mModel;
    // Declared after the model, so it is destroyed first; the tree is built on a reference to that
    // model.
    std::unique_ptr<BrowseTree> mTree;
    std::vector<std::string> mSpoken;
};

std::vector<std::string> Names(const BrowseTreeNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.mChildren)
        names.push_back(child->mName);
    return names;
}

} // namespace

TEST_F(BrowseTreeTests, WithoutAPanelTheTreeHasItsCategoriesAndNoViews)
{
    BrowseTree& tree = Tree();
    const BrowseTreeNode& root = tree.GetRoot();
    EXPECT_EQ(Names(root), (std::vector<std::string>{"Types", "My Library"}));
    const BrowseTreeNode& types = *root.mChildren[0];
    EXPECT_EQ(types.mKind, kTypesNode);
    EXPECT_TRUE(types.mItemsFromFilter);
    // The four items come from the filter, not from child nodes. The one child is the subtypes
    // list that serves whichever type is entered.
    EXPECT_EQ(types.ItemCount(), 4);
    ASSERT_EQ(types.mChildren.size(), 1u);
    EXPECT_EQ(types.mChildren[0]->mKind, kSubtypesNode);
    EXPECT_EQ(types.mChildren[0]->mAutoEnter, 2);
    EXPECT_EQ(Names(*root.mChildren[1]),
              (std::vector<std::string>{"Recently Played", "Liked Sounds", "My Presets", "My Banks"}));
    // Visits the whole tree with a list of nodes still to check. Without a panel service, no node
    // at any depth may have a view.
    std::vector<const BrowseTreeNode*> pending{&root};
    while (!pending.empty())
    {
        const BrowseTreeNode* node = pending.back();
        pending.pop_back();
        EXPECT_EQ(node->mView, nullptr) << node->mName;
        for (const auto& child : node->mChildren)
            pending.push_back(child.get());
    }

    mModel->GetFilter(FilterKind::kVariations).SetEnabled(true);
    // The filter change reaches the tree only through a rebuild. The root is fetched again
    // afterwards, because nodes found earlier may no longer exist.
    tree.BuildBrowseTree();
    EXPECT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"Instruments", "Types", "My Library"}));
}

TEST_F(BrowseTreeTests, AWalkDownASingleSubtypeAndBackSkipsTheSubtypeLevelBothWays)
{
    BrowseTree& tree = Tree();
    SBrowseDisplay display = tree.BrowseStart();
    EXPECT_TRUE(tree.IsHardwareBrowsing());
    EXPECT_EQ(display.mLine2, "Types");
    EXPECT_EQ(display.mLine1, "Bass");
    EXPECT_EQ(mSpoken.back(), "Browsing Types, Bass");

    // The types come in the order Bass, Keys, Lead, Pad, so one step from Bass reaches Keys. Its
    // only subtype is EP, and entering Keys therefore passes the subtype list and ends on the
    // presets.
    display = tree.BrowseTurn(1, 0.f);
    EXPECT_EQ(display.mLine1, "Keys");
    display = tree.BrowseEnter(true);
    ASSERT_NE(tree.GetCurrentNode(), nullptr);
    EXPECT_EQ(tree.GetCurrentNode()->mKind, kPresetListNode) << "one subtype: entered on";
    EXPECT_EQ(display.mLine2, "EP");
    EXPECT_EQ(display.mLine1, "Gamma") << "the pending row of the list";
    EXPECT_EQ(RowTypes(), (std::vector<std::string>{"Keys"}));
    EXPECT_TRUE(tree.IsBrowsingPresetList());

    display = tree.BrowseBack();
    EXPECT_EQ(tree.GetCurrentNode()->mKind, kTypesNode);
    EXPECT_EQ(display.mLine1, "Keys");
    EXPECT_EQ(RowTypes().size(), 6u) << "going up clears the filters";
}

TEST_F(BrowseTreeTests, SeveralSubtypesAreAListOfTheirOwn)
{
    BrowseTree& tree = Tree();
    tree.BrowseStart();
    // Two steps from Bass reach Lead. It has the subtypes Saw and Square, so entering it stops at
    // the subtype list and a second enter is needed to reach presets.
    tree.BrowseTurn(2, 0.f);
    SBrowseDisplay display = tree.BrowseEnter(true);
    EXPECT_EQ(tree.GetCurrentNode()->mKind, kSubtypesNode);
    EXPECT_EQ(display.mLine2, "Lead");
    EXPECT_EQ(display.mLine1, "Saw");
    display = tree.BrowseTurn(1, 0.f);
    EXPECT_EQ(display.mLine1, "Square");
    display = tree.BrowseEnter(true);
    EXPECT_EQ(display.mLine2, "Square");
    EXPECT_EQ(display.mLine1, "Epsilon");
}

TEST_F(BrowseTreeTests, ABackStepAtTheFirstTypeLeavesTheTree)
{
    BrowseTree& tree = Tree();
    tree.BrowseStart();
    tree.SetBrowseTreeFlag(true);
    EXPECT_EQ(tree.BrowseTurn(-1, 0.f).mLine1, "Bass") << "while the flag is set the position stays";
    tree.SetBrowseTreeFlag(false);
    // Bass is at index 0, so with the flag cleared a step back has nowhere to go within the list.
    // Browsing leaves the tree, and both display lines become empty.
    const SBrowseDisplay display = tree.BrowseTurn(-1, 0.f);
    EXPECT_EQ(tree.GetCurrentNode(), nullptr);
    EXPECT_TRUE(display.mLine1.empty());
    EXPECT_TRUE(display.mLine2.empty());
}

TEST_F(BrowseTreeTests, NextPresetWhileBrowsingShowsTheNextTypesList)
{
    BrowseTree& tree = Tree();
    tree.BrowseStart();
    // Bass has the single subtype Sub, so this enter goes straight to the list with Alpha and
    // Beta.
    tree.BrowseEnter(true);
    ASSERT_EQ(RowTypes(), (std::vector<std::string>{"Bass", "Bass"}));
    // On a preset list, the step moves to the neighbouring type and not to the next row: from
    // Alpha it goes to the list of Keys, passing over Beta.
    EXPECT_TRUE(tree.SelectNextPreset(false));
    EXPECT_EQ(RowTypes(), (std::vector<std::string>{"Keys"}));
    EXPECT_EQ(tree.GetBrowseDisplay().mLine1, "Gamma");
    EXPECT_TRUE(tree.SelectPreviousPreset(false));
    EXPECT_EQ(RowTypes(), (std::vector<std::string>{"Bass", "Bass"}));
}

TEST_F(BrowseTreeTests, ARebuildEndsBrowsingSoNoPositionOutlivesItsNode)
{
    BrowseTree& tree = Tree();
    tree.BrowseStart();
    tree.BrowseEnter(true);
    // A rebuild replaces the nodes, so a current node kept from before would point at a destroyed
    // one. The position is dropped and browsing ends with it.
    tree.BuildBrowseTree();
    EXPECT_EQ(tree.GetCurrentNode(), nullptr);
    EXPECT_FALSE(tree.IsHardwareBrowsing());
    EXPECT_TRUE(tree.GetBrowseDisplay().mLine2.empty());
}

// A list of children follows its filter's wrap flag; without a filter it stops at both ends.
struct WrapCase
{
    // Becomes part of the test's name, where GoogleTest wants unique names made of letters and
    // digits.
    const char* name;
    bool withFilter;
    bool wraps;
    int steps;
    // The library node's index after the turn, counted from its first child at 0.
    int expected;
};

class BrowseTreeWrapTests : public BrowseTreeTests, public ::testing::WithParamInterface<WrapCase>
{
};

TEST_P(BrowseTreeWrapTests, ChildrenOfAWrappingFilterStepRound)
{
    // With the types filter off as well, the library is the first section, so browsing starts on
    // its four children.
    mModel->GetFilter(FilterKind::kTypes).SetEnabled(false);
    BrowseTree& tree = Tree();
    BrowseTreeNode& library = *tree.GetRoot().mChildren.front();
    ASSERT_EQ(library.mKind, kLibraryNode);
    const int count = static_cast<int>(library.mChildren.size());
    ASSERT_EQ(count, 4);
    // A filter lent to the library node just for its wrap flag. It lives on this function's stack
    // while the tree belongs to the fixture, so the node has to give it up again before the test
    // ends.
    SmartFilledController rule;
    rule.SetWraps(GetParam().wraps);
    if (GetParam().withFilter)
        library.mFilter = &rule;
    tree.BrowseStart();
    ASSERT_EQ(tree.GetCurrentNode(), &library);
    tree.BrowseTurn(GetParam().steps, 0.f);
    ASSERT_EQ(tree.GetCurrentNode(), &library);
    EXPECT_EQ(library.mIndex, GetParam().expected);
    library.mFilter = nullptr;
}

// With four children and a start at index 0, -1 wraps to 3 and 5 wraps to 1, while 9 without
// wrapping stops at the last index, 3.
INSTANTIATE_TEST_SUITE_P(BrowseTree, BrowseTreeWrapTests,
                         ::testing::Values(WrapCase{"WrapsBackToTheLast", true, true, -1, 3},
                                           WrapCase{"WrapsForwardPastTheLast", true, true, 5, 1},
                                           WrapCase{"ClampedWithoutTheFlag", true, false, 9, 3},
                                           WrapCase{"ClampedWithoutAFilter", false, false, 9, 3},
                                           // up to the root, which enters its first child again
                                           WrapCase{"BackAtTheFirstGoesUpWithoutTheFlag", true, false, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Browsing keeps the "My Banks" choice while it applies a filter item; going up clears it.
TEST_F(BrowseTreeTests, ApplyingAFilterItemKeepsTheUserBanksAndGoingUpClearsThem)
{
    BrowseTree& tree = Tree();
    PacksController& myBanks = mModel->GetUserPacksFilter();
    ASSERT_EQ(myBanks.GetItems(), (std::vector<std::string>{"Bank B"})) << "user banks only";
    // The tree starts on the types list; entering a type applies it.
    tree.BrowseStart();
    // The second argument runs the filter at once, which leaves the three presets of "Bank B":
    // Gamma, Delta and Epsilon.
    myBanks.SetSelectedItems({"Bank B"}, true);
    EXPECT_EQ(mModel->GetRows().size(), 3u);
    // Moves on to Keys and enters it. The type now filters together with the bank, so each
    // remaining row still has to come from "Bank B".
    tree.BrowseTurn(1, 0.f);
    tree.BrowseEnter(true);
    EXPECT_EQ(myBanks.GetSelectedItems(), std::set<std::string>{"Bank B"});
    EXPECT_EQ(mModel->GetFilterSelection().mTypes.size(), 1u);
    for (const auto& row : mModel->GetRows())
        EXPECT_EQ(row.mId.mPackName, "Bank B");
    tree.BrowseBack();
    EXPECT_TRUE(myBanks.GetSelectedItems().empty());
    EXPECT_EQ(mModel->GetRows().size(), 6u);
}

TEST_F(BrowseTreeTests, ResultListChangesReachThePanelAndRefreshRunsTheResultsAgain)
{
    int changed = 0;
    BrowseTree::Services services;
    services.mResultListChanged = [&] { ++changed; };
    BrowseTree& tree = Tree(services);
    tree.NotifyResultListChanged();
    EXPECT_EQ(changed, 1);
    // This builds a second tree and destroys the first, so the reference taken above is no longer
    // valid. The lines below go through mTree for that reason.
    Tree().NotifyResultListChanged();  // without a panel: nothing to tell
    // A selection made without a refilter shows once the results are refreshed.
    mModel->GetTypesFilter().SetSelectedItems({"Lead"}, false);
    // Selecting with false stores the choice but leaves the six rows as they were. The refresh
    // then applies it, and only Delta and Epsilon, the two Lead presets, remain.
    EXPECT_EQ(mModel->GetRows().size(), 6u);
    mTree->RefreshResults();
    EXPECT_EQ(mModel->GetRows().size(), 2u);
}

// The spoken prefix names the list; lists of presets add their number.
TEST_F(BrowseTreeTests, TurnsSpeakTheListAndOnPresetListsTheirPresetCount)
{
    std::vector<std::string> prefixes;
    BrowseTree::Services services;
    services.mSetSpeechPrefix = [&](const std::string& prefix) { prefixes.push_back(prefix); };
    BrowseTree& tree = Tree(services);
    tree.BrowseStart();
    // Drops what the start said, so the checks below see only what the turns speak.
    mSpoken.clear();
    tree.BrowseTurn(1, 0.f);
    // On a turn the list's name goes to the prefix service and the item is spoken by itself.
    ASSERT_FALSE(prefixes.empty());
    EXPECT_EQ(prefixes.back(), "Browsing Types, ");
    EXPECT_EQ(mSpoken.back(), "Keys");
    // Into Keys (one subtype, passed through): its single preset.
    tree.BrowseEnter(true);
    ASSERT_EQ(tree.GetCurrentNode()->mKind, kPresetListNode);
    // The list holds one preset, so a turn by one ends on Gamma again. The prefix carries the
    // list's name and its count of 1.
    tree.BrowseTurn(1, 0.f);
    EXPECT_EQ(prefixes.back(), "Browsing " + tree.GetCurrentNode()->mName + ", 1presets, ");
    EXPECT_EQ(mSpoken.back(), "Gamma");
}

TEST_F(BrowseTreeTests, EndClearsThePositionAndShowsThePendingPreset)
{
    std::vector<std::string> sent;
    std::vector<int> browsingValues;
    BrowseTree::Services services;
    services.mSendHardwareDisplay = [&](const std::string& text) { sent.push_back(text); };
    services.mSetHardwareBrowsingValue = [&](int value) { browsingValues.push_back(value); };
    BrowseTree& tree = Tree(services);
    tree.BrowseStart();
    tree.BrowseEnter(true);
    // The returned pair has the preset's name second. Entering Bass made its first row pending, so
    // that name is Alpha.
    const auto names = tree.BrowseEnd(false);
    EXPECT_EQ(tree.GetCurrentNode(), nullptr);
    EXPECT_FALSE(tree.IsHardwareBrowsing());
    EXPECT_EQ(names.second, "Alpha");
    ASSERT_FALSE(sent.empty());
    // The space before the name is where the current preset would have an asterisk; the current
    // preset here is "Init", so Alpha is shown without one.
    EXPECT_EQ(sent.back(), "Preset:\n Alpha");
    // Start, enter and end together send two values, so entering a list must not send one of its
    // own.
    EXPECT_EQ(browsingValues, (std::vector<int>{0, 1}));
}

TEST_F(BrowseTreeTests, PanelButtonsAreClickedOnceAndMarkedWhileHighlighted)
{
    std::map<std::string, BrowseTreeRecordingView> views;
    BrowseTree::Services services;
    // The map creates a view the first time its name is asked for. Elements of a std::map keep
    // their address when others are added, so the pointers already given to the tree stay valid.
    services.mPanelView = [&](const std::string& name) -> IBrowseNodeView* { return &views[name]; };
    BrowseTree& tree = Tree(services);
    tree.BrowseStart();
    EXPECT_EQ(views["Types"].mClicks, 1) << "entering the types clicks their button";
    EXPECT_TRUE(views["Types"].mMarked);
    EXPECT_TRUE(views["Types"].mHovered);
    // The highlight moves from Bass to Keys within the same section. Its button has been on since
    // the first click, so the click count stays at 1.
    tree.BrowseTurn(1, 0.f);
    EXPECT_EQ(views["Types"].mClicks, 1) << "a button already on is left alone";
    EXPECT_EQ(views["Liked Sounds"].mClicks, 0);
    EXPECT_EQ(mModel->GetFilter(FilterKind::kTypes).GetHighlightedIndex(), 1) << "the filter knows the highlight";
}

namespace
{

// mSteps holds the result of each call in turn, and mRemainder what is left over after the last
// one.
struct BrowseTreeFractionCase
{
    std::vector<float> mFractions;
    std::vector<int> mSteps;
    float mRemainder;
};

class BrowseTreeFractionTests : public BrowseTreeTests, public ::testing::WithParamInterface<BrowseTreeFractionCase>
{
};

} // namespace

TEST_P(BrowseTreeFractionTests, AFractionPastPoint55IsOneStep)
{
    BrowseTree& tree = Tree();
    std::vector<int> steps;
    // Each fraction is passed with no whole step, so any step returned comes from the fractions
    // the tree has added up over the calls.
    for (float fraction : GetParam().mFractions)
        steps.push_back(tree.AccumulateSteps(0, fraction));
    EXPECT_EQ(steps, GetParam().mSteps);
    // The remainder is a sum of floats, so it is compared within a small tolerance.
    EXPECT_NEAR(tree.GetStepRemainder(), GetParam().mRemainder, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Turns, BrowseTreeFractionTests,
                         ::testing::Values(BrowseTreeFractionCase{{0.3f, 0.3f}, {0, 1}, -0.4f},
                                           BrowseTreeFractionCase{{-0.55f}, {-1}, 0.45f},
                                           BrowseTreeFractionCase{{0.5f, -0.5f}, {0, 0}, 0.f}));

namespace
{

// mActive is the button lit so far and mPressed the one being pressed. mTypes is the selection
// expected afterwards, and mCategory the value sent back to the hardware.
struct CategoryCase
{
    int mActive;
    int mPressed;
    std::vector<std::string> mTypes;
    int mCategory;
};

class BrowseTreeCategoryTests : public BrowseTreeTests, public ::testing::WithParamInterface<CategoryCase>
{
};

} // namespace

TEST_P(BrowseTreeCategoryTests, TheButtonSelectsOneTypeOrClears)
{
    std::vector<int> categories;
    BrowseTree::Services services;
    services.mSetHardwareCategoryValue = [&](int category) { categories.push_back(category); };
    BrowseTree& tree = Tree(services);
    // Starts from a selected type that none of the cases expects at the end, so both replacing and
    // clearing the selection show up.
    mModel->GetFilter(FilterKind::kTypes).SetSelectedItems({"Lead"}, true);
    EXPECT_TRUE(tree.SelectCategory(GetParam().mActive, GetParam().mPressed));
    const auto& selected = mModel->GetFilter(FilterKind::kTypes).GetSelectedItems();
    EXPECT_EQ(std::vector<std::string>(selected.begin(), selected.end()), GetParam().mTypes);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0], GetParam().mCategory);
    if (!GetParam().mTypes.empty())
        EXPECT_EQ(mSpoken.back(), "Select " + GetParam().mTypes[0]);
    // A load is left waiting in every case, also when the press only clears the selection.
    EXPECT_TRUE(tree.IsPendingLoadWaiting());
}

// Pressing 5 while nothing is active selects Bass and sends 5; pressing it while it is active
// clears the selection and sends 0. In the last case 12 selects no type, yet 12 is still sent.
INSTANTIATE_TEST_SUITE_P(Buttons, BrowseTreeCategoryTests,
                         ::testing::Values(CategoryCase{0, 5, {"Bass"}, 5}, CategoryCase{5, 5, {}, 0},
                                           CategoryCase{0, 4, {"Pad"}, 4}, CategoryCase{3, 8, {"Keys"}, 8},
                                           CategoryCase{0, 12, {}, 12}));

TEST_F(BrowseTreeTests, ThePendingRowWrapsAndItsLoadStartsOrCancels)
{
    BrowseTree& tree = Tree();
    const int count = static_cast<int>(mModel->GetRows().size());
    ASSERT_EQ(count, 6);
    // The first move counts from row 0, so a move of 5 reaches the last of the six rows.
    auto names = tree.MoveSelection(count - 1);
    EXPECT_EQ(tree.GetPendingIndex(), count - 1);
    EXPECT_FALSE(names.first.empty()) << "the instrument's name";
    tree.MoveSelection(1);
    EXPECT_EQ(tree.GetPendingIndex(), 0) << "past the end: the first row";
    // From row 0, a move of -13 goes more than twice round: -13 + 18 = 5.
    tree.MoveSelection(-13);
    EXPECT_EQ(tree.GetPendingIndex(), 5);

    // This only sets a load waiting. The fixture's timer is manual, so nothing is loaded until
    // LoadPending() is called below.
    tree.LoadHighlighted();
    EXPECT_TRUE(tree.IsPendingLoadWaiting());
    tree.LoadHighlighted();
    EXPECT_FALSE(tree.IsPendingLoadWaiting()) << "a second start cancels";
    // Loads the pending row directly, although the waiting load was cancelled just before. The
    // cancel did not move the highlight, so row 5 is the one loaded.
    tree.LoadPending();
    ASSERT_EQ(mLoads.mLoaded.size(), 1u);
    EXPECT_EQ(mLoads.mLoaded[0], mModel->GetRows()[5].mId.mName);
}

TEST_F(BrowseTreeTests, RowsAreFoundByBankAndName)
{
    BrowseTree& tree = Tree();
    // Type, subtype and author are left empty in the id, yet the row is found: the lookup compares
    // bank and name. The second argument is a row to try as a hint, and -1 gives none.
    const int beta = tree.FindPresetRow(MakeId("Beta", "Bank A", true, "", "", ""), -1);
    ASSERT_GE(beta, 0);
    EXPECT_EQ(mModel->GetRows()[static_cast<size_t>(beta)].mId.mName, "Beta");
    EXPECT_EQ(tree.FindPresetRow(MakeId("Beta", "Bank A", true, "", "", ""), 0), beta) << "a wrong hint is passed by";
    // The hint points at the row called Beta, but that row is in "Bank A", so a matching name
    // alone is not enough.
    EXPECT_EQ(tree.FindPresetRow(MakeId("Beta", "Bank B", true, "", "", ""), beta), -1);
    EXPECT_EQ(tree.FindPresetRow(MakeId("Beta", "", true, "", "", ""), -1), -1) << "an empty bank finds empty banks";
}

TEST_F(BrowseTreeTests, DisplayTextsMarkTheCurrentPreset)
{
    BrowseTree& tree = Tree();
    EXPECT_EQ(tree.GetPresetDisplayText("Init"), "Preset:\n*Init");
    EXPECT_EQ(tree.GetPresetDisplayText("Other"), "Preset:\n Other");
    EXPECT_EQ(tree.GetLoadedPresetDisplayText(), "Preset:\n*Init");
    // There are only six rows, so 99 is out of range and gives a pair of empty strings.
    EXPECT_EQ(tree.GetRowNames(99), (std::pair<std::string, std::string>{}));
    EXPECT_EQ(tree.GetPendingIndex(), -1) << "an invalid row changes nothing";
}

TEST_F(BrowseTreeTests, BrowseOptionsMapToTheirSlots)
{
    BrowseTree& tree = Tree();
    tree.SetOption(5, true);
    tree.SetOption(7, true);
    // Option 5 is read after option 7 was set, so the later call must not have overwritten it.
    EXPECT_TRUE(tree.GetOption(5));
    EXPECT_FALSE(tree.IsHardwareBrowsing()) << "option 7 is the browsing state, not a setting";
    tree.SetBrowseOption(9, true);
    EXPECT_TRUE(tree.IsBrowsingPresetList()) << "not browsing: the preset list";
}

// ---- playlist mode: the hardware steps through the shown playlists.

namespace
{

// Adds a playlist controller to the tree's fixture. Its rows form one flat list in which each
// playlist has a header row followed by its entries. Loads are recorded by path in mPlaylistLoads,
// apart from the model's own loads in mLoads.
class BrowseTreePlaylistTests : public BrowseTreeTests
{
protected:
    BrowseTreePlaylistTests()
    {
        PlaylistController::Services services;
        services.mLoadPreset = [this](const std::string& path) {
            mPlaylistLoads.push_back(path);
            return true;
        };
        mPlaylists = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                          (mFolder.Path() / "Playlist").string(), services);
        // Rows: 0 Opening, 1 Piano, 2 Strings, 3 Empty, 4 Ballad, 5 Pad
        for (const char* name : {"Opening", "Empty", "Ballad"})
            EXPECT_TRUE(mPlaylists->CreatePlaylist(name, -1, false));
        // The first argument is the playlist's index, not a row. Playlist 1, "Empty", gets no
        // presets, so the tests can see whether steps pass over it.
        Add(0, {"Piano", "Strings"});
        Add(2, {"Pad"});
    }

    void Add(int playlist, const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            preset.mId = MakeId(name, "Bank", false, "Pad", "", "Ada");
            presets.push_back(preset);
        }
        // The call returns how many presets were added, so one dropped on the way fails here and
        // not later as a row number that is off.
        ASSERT_EQ(mPlaylists->AddPresetsToPlaylist(presets, playlist, -1), static_cast<int>(names.size()));
    }

    BrowseTree& PlaylistTree()
    {
        BrowseTree::Services services;
        // Both services look at the fixture whenever they are called, so a change to mShown takes
        // effect without building a new tree.
        services.mPlaylists = [this] { return mPlaylists.get(); };
        services.mPlaylistListShown = [this] { return mShown; };
        return Tree(std::move(services));
    }

    std::unique_ptr<PlaylistController> mPlaylists;
    std::vector<std::string> mPlaylistLoads;
    bool mShown = true;
};

} // namespace

TEST_F(BrowseTreePlaylistTests, TurnsJumpBetweenPlaylistsWithPresetsAndEnterLoadsTheHighlightedEntry)
{
    BrowseTree& tree = PlaylistTree();
    ASSERT_TRUE(tree.IsPlaylistMode());
    ASSERT_TRUE(mPlaylists->SelectPreset(1, false, true));
    // Opening starts at header row 0 and the highlight is on its entry 1. The turn passes header
    // 3, which has no entries, and header 4, and stops at row 5, the first preset of Ballad.
    SBrowseDisplay display = tree.BrowseTurn(1, 0.f);
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 5) << "Empty has no preset: on to Ballad";
    EXPECT_EQ(display.mLine2, "Ballad");
    EXPECT_EQ(mSpoken.back(), "Ballad");
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 1) << "a turn only highlights";
    EXPECT_TRUE(mPlaylistLoads.empty());
    // 0.3 is below the step threshold of 0.55, so the highlight stays on row 5.
    tree.BrowseTurn(0, 0.3f);
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 5) << "a fraction below the threshold moves nothing";
    // Entering makes the highlighted row current and loads it, the first load since the test
    // began.
    display = tree.BrowseEnter(true);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 5);
    ASSERT_EQ(mPlaylistLoads.size(), 1u);
    // One playlist back from Ballad passes Empty again and lands on row 1, the first preset of
    // Opening.
    tree.BrowseTurn(-1, 0.f);
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 1);
}

TEST_F(BrowseTreePlaylistTests, StepsWalkEntriesOrPlaylistsAndHeadersBecomeCurrentOnTheWay)
{
    BrowseTree& tree = PlaylistTree();
    // Row 2 is the last entry of Opening, so the next entry lies beyond two header rows.
    ASSERT_TRUE(mPlaylists->SelectPreset(2, false, true));
    // Not browsing: steps always walk the entries.
    tree.SelectNextPreset(false);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 5) << "over the headers of Empty and Ballad";
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 5) << "the highlight follows";
    tree.SelectPreviousPreset(false);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 2);
    // Browsing: steps jump between playlists.
    tree.BrowseStart();
    ASSERT_TRUE(tree.IsHardwareBrowsing());
    tree.SelectNextPreset(false);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 5);
    // Going back from row 5 gives row 1 here, where the same call without browsing gave row 2: a
    // jump between playlists lands on the first preset.
    tree.SelectPreviousPreset(false);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 1) << "the first preset of Opening";
    // The keys: the header above the first entry becomes current, nothing is loaded.
    const size_t loads = mPlaylistLoads.size();
    // Moves the current row up by one, from entry 1 to header 0. The key counts as handled
    // although there was nothing to load; an ordinary letter is left to others.
    EXPECT_TRUE(tree.HandlePlaylistKey(0xF700));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 0);
    EXPECT_EQ(mPlaylistLoads.size(), loads);
    EXPECT_FALSE(tree.HandlePlaylistKey('a'));
}

TEST_F(BrowseTreePlaylistTests, StartShowsThePlaylistFirstAndTheLibraryOnASecondStart)
{
    BrowseTree& tree = PlaylistTree();
    ASSERT_TRUE(mPlaylists->SelectPreset(5, false, true));
    SBrowseDisplay display = tree.BrowseStart();
    EXPECT_EQ(display.mLine2, "Ballad");
    EXPECT_EQ(tree.GetCurrentNode(), nullptr) << "the library is not entered yet";
    tree.BrowseStart();
    EXPECT_NE(tree.GetCurrentNode(), nullptr) << "a second start browses the library";
    // Browsing the library did not change the current playlist row, so the names returned at the
    // end are still those of row 5.
    const auto names = tree.BrowseEnd(false);
    EXPECT_EQ(names.first, "Ballad");
    EXPECT_FALSE(tree.IsHardwareBrowsing());
}

struct PlaylistNamesCase
{
    int mRow;
    std::string mPlaylist;
    // The expected preset name, or a marker for it: empty means an empty name, "No preset" is
    // taken literally, and anything else means the file name found in the row itself.
    std::string mPreset;
};

class PlaylistDisplayNamesTests : public BrowseTreePlaylistTests,
                                  public ::testing::WithParamInterface<PlaylistNamesCase>
{
};

TEST_P(PlaylistDisplayNamesTests, PlaylistAndFileNameOfTheCurrentRow)
{
    // A row of -1 is accepted too and leaves no row current, which is how the case with two empty
    // names is reached.
    ASSERT_TRUE(mPlaylists->MarkCurrentRow(GetParam().mRow));
    const auto names = BrowseTree::GetPlaylistDisplayNames(*mPlaylists);
    EXPECT_EQ(names.first, GetParam().mPlaylist);
    if (GetParam().mPreset.empty())
        EXPECT_TRUE(names.second.empty());
    else if (GetParam().mPreset == "No preset")
        EXPECT_EQ(names.second, "No preset");
    else
        EXPECT_EQ(names.second, std::filesystem::path(mPlaylists->GetRows()[static_cast<size_t>(GetParam().mRow)]
                                                          .preset.filePath)
                                    .filename()
                                    .string());
}

// Row 0 is a header, so it has a playlist but no preset. Rows 2 and 5 are Strings in Opening and
// Pad in Ballad.
INSTANTIATE_TEST_SUITE_P(Rows, PlaylistDisplayNamesTests,
                         ::testing::Values(PlaylistNamesCase{-1, "", ""}, PlaylistNamesCase{0, "Opening", "No preset"},
                                           PlaylistNamesCase{2, "Opening", "file"},
                                           PlaylistNamesCase{5, "Ballad", "file"}));

// The projects of the playlists are a last section "My Playlist" with one
// node per project; a rebuild keeps it, a second offer adds nothing, and
// entering a project opens it by name.
TEST_F(BrowseTreeTests, TheProjectsAreALastSectionWhoseNodesOpenTheirProject)
{
    std::vector<std::string> projects;
    std::vector<std::string> opened;
    BrowseTree::Services services;
    // Captures the list by reference, so names filled in later are seen when the tree is rebuilt
    // and asks for them again.
    services.mProjectNames = [&] { return projects; };
    services.mOpenProject = [&](int, const std::string& name) { opened.push_back(name); };
    BrowseTree& tree = Tree(std::move(services));
    EXPECT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"Types", "My Library"})) << "no project, no section";

    projects = {"Gig", "Rehearsal"};
    // Offered twice on purpose: the root may have only one "My Playlist" section afterwards.
    tree.AddPlaylistSection(projects);
    tree.AddPlaylistSection(projects);
    ASSERT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"Types", "My Library", "My Playlist"}));
    const BrowseTreeNode& section = *tree.GetRoot().mChildren.back();
    EXPECT_EQ(section.mKind, kPlaylistsNode);
    EXPECT_EQ(Names(section), projects);
    EXPECT_EQ(section.mChildren[1]->mKind, kPlaylistNode);
    tree.BuildBrowseTree();
    EXPECT_EQ(Names(tree.GetRoot()).back(), "My Playlist") << "a rebuild offers the projects again";

    // Start on the types, step over the library to the section, onto the second project.
    tree.BrowseStart();
    // On a section, each step goes to the next one: from "Types" to "My Library", then to "My
    // Playlist".
    tree.SelectNextPreset(false);
    tree.SelectNextPreset(false);
    ASSERT_NE(tree.GetCurrentNode(), nullptr);
    ASSERT_EQ(tree.GetCurrentNode()->mKind, kPlaylistsNode);
    // The highlight starts on "Gig", so one step reaches "Rehearsal", and entering it passes that
    // name to mOpenProject.
    tree.BrowseTurn(1, 0.f);
    tree.BrowseEnter(true);
    EXPECT_EQ(opened, std::vector<std::string>{"Rehearsal"});
}

// Without panel buttons the tree's library nodes switch the model's modes
// themselves; going up leaves them.
TEST_F(BrowseTreeTests, LibraryNodesWithoutButtonsSwitchTheModelsModes)
{
    BrowseTree::Services services;
    services.mEnterLibraryMode = [this](int kind) { mModel->EnterLibraryMode(kind); };
    services.mLeaveLibraryModes = [this] { mModel->LeaveLibraryModes(); };
    BrowseTree& tree = Tree(std::move(services));
    // Starts afresh each time: it ends any browsing, starts on the types, steps to the library,
    // moves the highlight to the given child, enters it and returns the model's mode. Without the
    // end and new start, the second call would begin inside the list the first one had entered.
    const auto library = [&](int childIndex) {
        tree.BrowseEnd(false);
        tree.BrowseStart();
        tree.SelectNextPreset(false);
        tree.MoveBrowseHighlight(childIndex, true);
        tree.BrowseEnter(true);
        return mModel->GetLibraryMode();
    };
    EXPECT_EQ(library(0), kRecentlyPlayedNode);
    EXPECT_EQ(library(1), kLikedNode);
    EXPECT_EQ(library(2), kMyPresetsNode);
    EXPECT_TRUE(mModel->GetRequest().mUserPresetsOnly);
    // "Recently Played" was entered first, so its flag would still be set here if entering another
    // mode did not clear it.
    EXPECT_FALSE(mModel->GetRequest().mRecentOnly) << "one mode at a time";
    tree.BrowseBack();
    // A mode of -1 means that none is active.
    EXPECT_EQ(mModel->GetLibraryMode(), -1);
}
