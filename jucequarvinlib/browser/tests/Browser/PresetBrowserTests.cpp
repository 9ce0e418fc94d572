// The browser panel over a fixture database: filter views bound by their
// filter, clicks that narrow the list, active filters, rows that load and
// stay selected by their file, and hearts.

#include "Browser/ActiveFiltersComponent.h"
#include "Browser/PresetBrowser.h"
#include "Browser/PresetBrowserResultListHeader.h"
#include "Playlists/PlaylistComponent.h"
#include "Browser/SmartFilledComponent.h"
#include "Browser/SmartSearchBar.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"
#include "BuildFromText.h"

#include "CException.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/ActiveFiltersModel.h"
#include "PresetDB/IBrowserPanel.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PresetBrowserTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// The tests' shared look for filter views. Counts are on because the tests read badges such as "2"
// for Bass; the active-filters view starts from the same record and switches them off. The tests
// pass 0, 2 or 3 as perRow.
SmartFilledAttributes FilterLook(int perRow)
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    a.mElemByRow = perRow;
    a.mPadding = 4;
    a.mShowCounts = true;
    return a;
}

// Name and bank of each shown row: without a header the third column shows
// the designer, so the bank comes from the model's row at the same place.
std::vector<std::string> RowNames(const PresetBrowser& panel, const PresetBrowserModel& model)
{
    // Each entry reads "Alpha/Bank B", because two presets of the corpus share the name Alpha and
    // a bare name could not tell them apart. The model is indexed with the panel's row number, so
    // both lists must have the same length and order when this is called.
    std::vector<std::string> names;
    for (size_t i = 0; i < panel.GetRows().size(); ++i)
        names.push_back(panel.GetRows()[i].mName + "/" + model.GetRows()[i].mId.mPackName);
    return names;
}

// Shared setup: a panel with a types view, a banks view, an active-filters view and a result list,
// joined to a model over the corpus. Most tests start from this state, with five rows and no
// filter chosen, and then click views, call slots or drive the model directly.
class PresetBrowserTests : public ::testing::Test
{
protected:
    PresetBrowserTests()
    {
        // Both views carry names without a "Grid", "List" or "Home" prefix, from which the panel
        // derives no kind, so the kind is set explicitly. It has to be there before SetModel,
        // which binds the views and throws when the banks or types view is not found.
        mTypes.SetFilterKind(FilterKind::kTypes);
        mBanks.SetFilterKind(FilterKind::kPacks);
        mPanel.setBounds(0, 0, 700, 500);
        // The element type is spelled out because the three addresses point to different classes,
        // from which a braced list cannot deduce a common type.
        for (juce::Component* view : std::initializer_list<juce::Component*>{&mTypes, &mBanks, &mActive})
        {
            view->setBounds(0, 0, 300, 20);
            mPanel.addAndMakeVisible(view);
        }
        // The order matters from here: all children are added first, UpdateAfterChildrenLoading
        // then runs over them, and SetModel comes last because it binds the views found in the
        // panel and fills the list.
        mBody = AddResultList(mPanel);
        mPanel.UpdateAfterChildrenLoading();
        mModel = mCorpus.MakeModel();
        mPanel.SetModel(mModel.get());
    }

    // Finds an item by its text. EXPECT is used since ASSERT cannot return from a function with a
    // result; a missing name therefore records a failure and goes on with item 0, which still
    // needs a view holding at least one item.
    EditableButton& Item(SimpleFilledComponent& view, const std::string& name)
    {
        const int index = view.IndexOfName(name);
        EXPECT_GE(index, 0) << name;
        return view.GetItem(static_cast<size_t>(std::max(0, index)));
    }

    // Calls the item's mouse handler directly, so the click takes effect before the function
    // returns and no message loop is needed. Filters and lists can be checked on the next line.
    void Click(SimpleFilledComponent& view, const std::string& name)
    {
        EditableButton& item = Item(view, name);
        item.mouseDown(ClickOn(item));
    }

    // The declaration order is also the lifetime order. Members are destroyed in reverse, so the
    // panel goes first, while its views, the model and the corpus still exist and can be let go
    // of.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    SmartFilledComponent mTypes{"Types Filter", FilterLook(3)};
    SmartFilledComponent mBanks{"Banks Filter", FilterLook(0)};
    // The look is adjusted in a lambda that is called on the spot, since a member initializer has
    // room for one expression. The cross is what the tests later find as each checked item's side
    // button.
    ActiveFiltersComponent mActive{PresetBrowser::kActiveFiltersName, [] {
                                       SmartFilledAttributes a = FilterLook(0);
                                       a.mCross = true;
                                       a.mShowCounts = false;
                                       return a;
                                   }()};
    PresetBrowser mPanel{"Browser", nullptr};
    // Set in the constructor body by AddResultList; the heart and selection tests use it to reach
    // the list's own rows beside the panel's.
    PresetBrowserResultList* mBody = nullptr;
};

} // namespace

TEST_F(PresetBrowserTests, ViewsAreBoundByTheirFilterAndShowCounts)
{
    // Comparing addresses shows that the view holds the model's own filter object, not an equal
    // copy of it.
    EXPECT_EQ(mTypes.GetController(), &mModel->GetFilter(FilterKind::kTypes));
    EXPECT_EQ(mPanel.GetActiveFiltersView(), &mActive);
    // Five rows are the whole corpus: two presets in Bank A and three in Bank B, which is why Bank
    // B's badge reads 3.
    EXPECT_EQ(mPanel.GetRows().size(), 5u);
    EXPECT_EQ(mPanel.GetCountText(), "5 presets");
    EXPECT_EQ(Item(mTypes, "Bass").GetBadge(), "2");
    EXPECT_EQ(Item(mBanks, "Bank B").GetBadge(), "3");
    EXPECT_EQ(mActive.GetShownCount(), 0u);
    // No header chooses the third column: it shows the designer.
    for (size_t i = 0; i < mPanel.GetRows().size(); ++i)
        EXPECT_EQ(mPanel.GetRows()[i].mThirdColumn, mModel->GetRows()[i].mId.mSoundDesigner) << i;
}

TEST_F(PresetBrowserTests, ATypeClickNarrowsTheListDimsDeadEndsAndShowsAsActiveFilter)
{
    // Beta of Bank A is the one preset of type Lead. Bank B is therefore left with no match and
    // its item is disabled, while Bank A's badge falls from its two presets to 1.
    Click(mTypes, "Lead");
    EXPECT_EQ(RowNames(mPanel, *mModel), (std::vector<std::string>{"Beta/Bank A"}));
    EXPECT_EQ(mPanel.GetCountText(), "1 preset");
    EXPECT_TRUE(Item(mTypes, "Lead").GetToggleState());
    EXPECT_FALSE(Item(mBanks, "Bank B").isEnabled()) << "no lead preset is left in Bank B";
    EXPECT_TRUE(Item(mBanks, "Bank A").isEnabled());
    EXPECT_EQ(Item(mBanks, "Bank A").GetBadge(), "1");
    // A fatal check, because the next lines read item 0, which does not exist in an empty view.
    ASSERT_EQ(mActive.GetShownCount(), 1u);
    EXPECT_EQ(mActive.GetItem(0).GetFullText(), "Lead");
    EXPECT_NE(mActive.GetItem(0).GetSideButton(), nullptr);

    // A second type replaces the first: the types are a single choice.
    Click(mTypes, "Pad");
    EXPECT_EQ(RowNames(mPanel, *mModel), (std::vector<std::string>{"Gamma/Bank B"}));
    EXPECT_FALSE(Item(mTypes, "Lead").GetToggleState());

    // With Pad and Bank B chosen the active view lists the type before the bank, so item 0 is Pad.
    Click(mBanks, "Bank B");
    ASSERT_EQ(mActive.GetShownCount(), 2u);
    EXPECT_EQ(mActive.GetItem(0).GetFullText(), "Pad");
    // A click on an active filter takes it out of its own filter. The view is filled again by
    // this, so item 0 is looked up anew afterwards: it was Pad and is now Bank B.
    mActive.GetItem(0).mouseDown(ClickOn(mActive.GetItem(0)));
    EXPECT_EQ(mPanel.GetRows().size(), 3u) << "the type left its filter: the three presets of Bank B";
    ASSERT_EQ(mActive.GetShownCount(), 1u);
    EXPECT_EQ(mActive.GetItem(0).GetFullText(), "Bank B");
    mActive.GetItem(0).mouseDown(ClickOn(mActive.GetItem(0)));
    EXPECT_EQ(mPanel.GetRows().size(), 5u);
    EXPECT_EQ(mActive.GetShownCount(), 0u);
}

TEST_F(PresetBrowserTests, ARowClickLoadsItsFileAndTheSelectionFollowsTheFileNotTheName)
{
    // Alpha exists in both banks, so the search compares the bank as well. The row number is
    // looked up rather than written down, which keeps the test independent of the sort order.
    int row = -1;
    for (size_t i = 0; i < mPanel.GetRows().size(); ++i)
        if (mPanel.GetRows()[i].mName == "Alpha" && mModel->GetRows()[i].mId.mPackName == "Bank B")
            row = static_cast<int>(i);
    // Must stop the test here: -1 cast to size_t would index far past the end of the rows.
    ASSERT_GE(row, 0);
    // A copy, not a reference, because the clicks below rebuild the rows this string comes from.
    const std::string secondAlpha = mPanel.GetRows()[static_cast<size_t>(row)].mFilePath;
    // The second argument tells whether the heart was hit; false means the row itself, which loads
    // the preset.
    mPanel.OnRowClicked(row, false);
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), 1u);
    // The loaded values are compared instead of the name, which the two Alpha presets share.
    EXPECT_FLOAT_EQ(mCorpus.mTarget.mLoaded[0].mValues.at("Volume"), 0.5f);
    EXPECT_EQ(mPanel.GetSelectedIndex(), row);

    // The list changes around it: the same file stays selected.
    Click(mBanks, "Bank B");
    // The row number may differ now that Bank A's presets are gone, so the check first asks for
    // any selection and then compares the file path behind it.
    ASSERT_GE(mPanel.GetSelectedIndex(), 0);
    EXPECT_EQ(mPanel.GetRows()[static_cast<size_t>(mPanel.GetSelectedIndex())].mFilePath, secondAlpha);
    Click(mTypes, "Bass");
    EXPECT_EQ(mPanel.GetSelectedIndex(), -1) << "filtered out: nothing selected";
}

TEST_F(PresetBrowserTests, AHeartLikesAUserPresetInItsFileAndAFactoryOneInTheDatabase)
{
    // Looks a preset up by name and bank together and gives -1 when no row fits. It captures by
    // reference, so it reads the rows as they are at the time of the call.
    const auto rowOf = [&](const std::string& name, const std::string& bank) {
        for (size_t i = 0; i < mPanel.GetRows().size(); ++i)
            if (mPanel.GetRows()[i].mName == name && mModel->GetRows()[i].mId.mPackName == bank)
                return static_cast<int>(i);
        return -1;
    };
    const int gamma = rowOf("Gamma", "Bank B");
    const int beta = rowOf("Beta", "Bank A");
    // The paths are taken before any heart click, so the later file checks do not depend on where
    // the rows stand by then.
    const std::string gammaPath = mPanel.GetRows()[static_cast<size_t>(gamma)].mFilePath;
    const std::string betaPath = mPanel.GetRows()[static_cast<size_t>(beta)].mFilePath;
    // The factory file's content before the click, to be compared byte for byte afterwards.
    const std::string betaBytes = FileBytes(betaPath);
    // Gamma is a user preset and Beta a factory one. The same click has to store the mark in two
    // different places: in Gamma's file, and in the database for Beta.
    mPanel.OnRowClicked(gamma, true);
    mPanel.OnRowClicked(beta, true);
    EXPECT_TRUE(mPanel.GetRows()[static_cast<size_t>(gamma)].mFavorite);
    EXPECT_TRUE(mCorpus.mTarget.mLoaded.empty()) << "a heart click loads nothing";

    PresetData read;
    // Reads the file from disk again, so the mark is proved to be stored and not merely shown in
    // the panel's row.
    ASSERT_TRUE(ReadPresetFile(gammaPath, read, 0));
    EXPECT_TRUE(read.mId.mIsFavorite);
    EXPECT_EQ(FileBytes(betaPath), betaBytes) << "factory files are never rewritten";

    // A new instance on the same database sees both.
    auto second = mCorpus.MakeModel();
    int liked = 0;
    for (const auto& row : second->GetRows())
        liked += row.mId.mIsFavorite ? 1 : 0;
    // Two likes, one for each way of storing: Gamma's and Beta's. A model that looked in just one
    // of the places would give 1.
    EXPECT_EQ(liked, 2);

    // Runs the list with the liked presets alone, so the five rows shrink to the same two.
    mPanel.SetLikedOnly(true);
    EXPECT_EQ(mPanel.GetRows().size(), 2u);
}

namespace
{
// How the list is queried when the heart is clicked. It decides whether the click can move or
// remove rows, which is where a mark could end up on the wrong preset.
enum class HeartList
{
    kPlain, // the list does not run again
    kLikedFirst,
    kLikedOnly,
};

struct HeartCase
{
    // Used as the last part of the test's name, so it holds letters alone: the test framework
    // accepts no spaces or punctuation there.
    const char* name;
    HeartList list;
    bool throughBody; // the result list's heart, else the panel's own list
};

// WithParamInterface supplies GetParam without a second ::testing::Test base; TestWithParam would
// bring one in beside the one inherited from the fixture.
class PresetBrowserHeartTests : public PresetBrowserTests, public ::testing::WithParamInterface<HeartCase>
{
protected:
    // Gives -1 for a preset that is not listed, which Heart turns into a failure. It has to be
    // called again after each heart click, since the click may have moved the rows.
    int RowOf(const std::string& name, const std::string& bank)
    {
        for (size_t i = 0; i < mPanel.GetRows().size(); ++i)
            if (mPanel.GetRows()[i].mName == name && mModel->GetRows()[i].mId.mPackName == bank)
                return static_cast<int>(i);
        return -1;
    }

    // Clicks a row's heart on one of two paths: straight through the panel's handler, or through
    // the result list's click recording and timer. The asserts end this helper only; the calling
    // test goes on after a failure.
    void Heart(int row)
    {
        ASSERT_GE(row, 0);
        if (!GetParam().throughBody)
        {
            mPanel.OnRowClicked(row, true);
            return;
        }
        mBody->UpdateLayout(); // lays the columns out at the list's width
        // The click lands one pixel inside the zone, so the zone has to be wider than two pixels
        // for that point to be clear of its edges.
        ASSERT_GT(mBody->HeartZone().getLength(), 2);
        // The list reads time through this function, which returns mNow at the moment of each
        // call, so moving mNow forward later is seen by the list without setting the clock again.
        mBody->SetClock([this] { return mNow; });
        // Aims at the middle of the row: with a row height of 20, row 3 gives 3 * 20 + 10 = 70,
        // which lies between 60 and 80 and so belongs to row 3.
        mBody->RecordClick(mBody->HeartZone().getStart() + 1, row * mBody->GetRowHeight() + mBody->GetRowHeight() / 2,
                           false, false, false);
        // The recorded click is handled when the click timer fires. One second is added to the
        // test's clock and the callback is called by hand, so nothing really waits.
        mNow += std::chrono::seconds(1);
        mBody->timerCallback(PresetBrowserResultList::kClickTimer);
    }

    // A fixed start keeps runs repeatable; the real clock plays no part.
    std::chrono::system_clock::time_point mNow{std::chrono::seconds(1000)};
};
} // namespace

// The list may run again after a heart click and move rows: every shown heart,
// in both lists, must still be the one of its own preset.
TEST_P(PresetBrowserHeartTests, AfterAHeartEveryRowShowsItsOwnPresetsMark)
{
    // A copy of the current request. The cases below change one field and hand the whole back with
    // SetRequest, so the other settings stay as they were.
    ResultRequest request = mModel->GetRequest();
    const bool likedOnly = GetParam().list == HeartList::kLikedOnly;
    if (GetParam().list == HeartList::kPlain)
    {
        const int delta = RowOf("Delta", "Bank B");
        Heart(delta);
        // In a plain list the mark changes in place, so Delta must have the same row number before
        // and after.
        EXPECT_EQ(RowOf("Delta", "Bank B"), delta) << "nothing moves";
    }
    else if (likedOnly)
    {
        // Two liked presets; unliking the first leaves the other, still liked, in its place.
        Heart(RowOf("Alpha", "Bank A"));
        // The row is looked up after the first heart rather than together with Alpha's, in case
        // that click changed the list.
        Heart(RowOf("Gamma", "Bank B"));
        request.mFavoritesOnly = true;
        mModel->SetRequest(request);
        ASSERT_EQ(mPanel.GetRows().size(), 2u);
        // Alpha's second heart takes the mark away. The list shows liked presets alone, so Alpha's
        // row disappears and Gamma moves from the second row to the first.
        Heart(RowOf("Alpha", "Bank A"));
        ASSERT_EQ(mPanel.GetRows().size(), 1u);
    }
    else
    {
        // The liked preset jumps to the top; the one now at its old place stays unliked.
        request.mFavoritesFirst = true;
        mModel->SetRequest(request);
        const int delta = RowOf("Delta", "Bank B");
        // Delta must not be at the top already, or the move to row 0 checked below would prove
        // nothing.
        ASSERT_GT(delta, 0);
        Heart(delta);
        EXPECT_EQ(RowOf("Delta", "Bank B"), 0);
    }

    const auto& model = mModel->GetRows();
    // Panel, result list and model are compared row by row below, so their lengths have to agree
    // first; a shorter one would be read past its end.
    ASSERT_EQ(mPanel.GetRows().size(), model.size());
    ASSERT_EQ(mBody->GetRows().size(), model.size());
    for (size_t i = 0; i < model.size(); ++i)
    {
        const std::string name = mPanel.GetRows()[i].mName;
        // The panel's mark and the list's mark are each held against the model's row at the same
        // place. After a move, a mark still tied to the old row number would show up here as a
        // mismatch.
        EXPECT_EQ(mPanel.GetRows()[i].mFavorite, model[i].mId.mIsFavorite) << name;
        EXPECT_EQ(mBody->GetRows()[i].mFavorite, model[i].mId.mIsFavorite) << name;
        // Exactly one preset is liked at the end of each case: Gamma in the liked-only list, where
        // Alpha was liked and unliked, and Delta in the other two. Both Alpha presets count as
        // unliked, so the shared name does no harm.
        EXPECT_EQ(model[i].mId.mIsFavorite, name == (likedOnly ? "Gamma" : "Delta")) << name;
    }
}

// Each of the three list kinds runs on both click paths, six cases in all.
INSTANTIATE_TEST_SUITE_P(Lists, PresetBrowserHeartTests,
                         ::testing::Values(HeartCase{"PlainPanelList", HeartList::kPlain, false},
                                           HeartCase{"PlainResultList", HeartList::kPlain, true},
                                           HeartCase{"LikedFirstPanelList", HeartList::kLikedFirst, false},
                                           HeartCase{"LikedFirstResultList", HeartList::kLikedFirst, true},
                                           HeartCase{"LikedOnlyPanelList", HeartList::kLikedOnly, false},
                                           HeartCase{"LikedOnlyResultList", HeartList::kLikedOnly, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetBrowserTests, TheCountTextAndTheTypeLabel)
{
    // The first argument is the number selected, the second the number found. Counts of 0 and 1
    // keep the singular, and the selected part is absent for 1 of 0 but present for 3 of 12.
    EXPECT_EQ(ResultCountText(0, 1), "1 preset");
    EXPECT_EQ(ResultCountText(1, 0), "0 preset");
    EXPECT_EQ(ResultCountText(3, 12), "12 presets ( 3 selected )");
    PresetResultRow row;
    row.mId.mType = "Bass";
    row.mId.mSubtype = "Other";
    // Layout 1 puts the subtype in front of the type, and an empty subtype leaves the type alone
    // without a stray space. Layout 2 writes them as a path, from type to subtype.
    EXPECT_EQ(MakeTypeLabel(row, 1), "Other Bass");
    row.mId.mSubtype = "";
    EXPECT_EQ(MakeTypeLabel(row, 1), "Bass");
    row.mId.mSubtype = "Sub";
    EXPECT_EQ(MakeTypeLabel(row, 2), "Bass > Sub");
}

namespace
{
// Records what the filters ask of the panel.
class RecordingPanel : public IBrowserPanel
{
public:
    // Stands in for the panel and keeps what a filter view passes on: the item's name, whether it
    // is first or last, the size and the position. The unnamed parameters are dropped.
    void ShowDescription(SmartFilledController&, int x, int y, const std::string& name, const std::string&, float size,
                         const std::string&, bool first, bool last) override
    {
        mShown.push_back({name, first, last, size});
        mCentre = {x, y};
    }
    // Its field order matters, because ShowDescription fills it with a braced list by position.
    // Being declared below that method is fine, since member function bodies see the whole class.
    struct Shown
    {
        std::string name;
        bool first;
        bool last;
        float size;
    };
    std::vector<Shown> mShown;
    // Holds the position of the latest call alone, while mShown grows with each one.
    juce::Point<int> mCentre;
};
} // namespace

TEST(SmartFilledComponentTests, TheDescriptionWaitsForAPagedHoverPanelAndTellsItsPlace)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    // Created after the model and therefore destroyed before it. That is why the test gives the
    // model a null panel at its end: otherwise the model would be left with a pointer to a dead
    // object.
    RecordingPanel panel;
    model->SetBrowserPanel(&panel);

    SmartFilledAttributes plain;
    plain.mItemHeight = 20;
    plain.mElemByRow = 2;
    SmartFilledComponent unpaged("Unpaged", plain);
    // The hover panel is on here, so the missing row limit is the one thing that can keep the
    // description timer from starting.
    unpaged.mHoverPanel = true;
    unpaged.setBounds(0, 0, 200, 20);
    unpaged.Bind(model->GetFilter(FilterKind::kPacks), model.get());
    unpaged.onSmartComponentMouseEnter(&unpaged.GetItem(0), ClickOn(unpaged.GetItem(0)));
    EXPECT_FALSE(unpaged.IsDescriptionTimerRunning()) << "no paging: no description";

    SmartFilledAttributes paged = plain;
    // A row limit is what makes the view paged. With two items in a row and one row, a page holds
    // two items, just enough for the corpus's two banks.
    paged.mMaxRows = 1;
    SmartFilledComponent view("Paged", paged);
    view.setBounds(0, 0, 200, 20);
    view.EnableLayout();
    view.Bind(model->GetFilter(FilterKind::kPacks), model.get());
    // First with paging but no hover panel, then with both. Taken with the unpaged view above,
    // this shows that each condition is needed and that the two together are enough.
    view.onSmartComponentMouseEnter(&view.GetItem(1), ClickOn(view.GetItem(1)));
    EXPECT_FALSE(view.IsDescriptionTimerRunning()) << "without hover-panel: no description";
    view.mHoverPanel = true;
    view.onSmartComponentMouseEnter(&view.GetItem(1), ClickOn(view.GetItem(1)));
    EXPECT_TRUE(view.IsDescriptionTimerRunning());
    // Leaving the item before the time is up cancels the description, so the recording panel has
    // still received nothing.
    view.onSmartComponentMouseExit(&view.GetItem(1), ClickOn(view.GetItem(1)));
    EXPECT_FALSE(view.IsDescriptionTimerRunning());
    EXPECT_TRUE(panel.mShown.empty());

    view.onSmartComponentMouseEnter(&view.GetItem(1), ClickOn(view.GetItem(1)));
    // Called directly in place of the timer's callback. It describes the item last entered and
    // also stops the timer, as the check below confirms.
    view.ShowHoveredDescription();
    ASSERT_EQ(panel.mShown.size(), 1u);
    EXPECT_EQ(panel.mShown[0].name, view.GetItem(1).GetFullText());
    // Item 1 is the second of two in its row, so it is last but not first.
    EXPECT_FALSE(panel.mShown[0].first);
    EXPECT_TRUE(panel.mShown[0].last) << "the last of a two-item row";
    EXPECT_FLOAT_EQ(panel.mShown[0].size, 10.f);
    EXPECT_FALSE(view.IsDescriptionTimerRunning());
    // The model outlives the recording panel, which is destroyed as this function returns, so the
    // pointer is taken back first.
    model->SetBrowserPanel(nullptr);
}

TEST(SmartFilledComponentTests, BrowsingFromHardwareHoversTheItemAndStartsItsDescription)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    RecordingPanel panel;
    model->SetBrowserPanel(&panel);
    SmartFilledAttributes paged;
    paged.mItemHeight = 20;
    paged.mElemByRow = 2;
    paged.mMaxRows = 1;
    SmartFilledComponent view("Paged", paged);
    view.mHoverPanel = true;
    view.setBounds(0, 0, 200, 20);
    view.EnableLayout();
    view.Bind(model->GetFilter(FilterKind::kPacks), model.get());
    // Highlighting from outside counts as hovering: it starts the description timer just as the
    // mouse entering the item does.
    view.HighlightItem(1, 0.f);
    EXPECT_TRUE(view.IsDescriptionTimerRunning());
    // Moving from item 1 to item 0 involves leaving one item and entering another. If the leave
    // were handled last, it would stop the timer that the new item had just started.
    view.HighlightItem(0, 0.f);
    EXPECT_TRUE(view.IsDescriptionTimerRunning()) << "leaving the old item does not cancel the new one";
    view.ShowHoveredDescription();
    // One description and not two: item 1 was left before its time was up, so item 0 alone is
    // described.
    ASSERT_EQ(panel.mShown.size(), 1u);
    EXPECT_EQ(panel.mShown[0].name, view.GetItem(0).GetFullText());
    model->SetBrowserPanel(nullptr);
}

// One value of the hover-panel attribute and the state it should give. The text is either a number
// or the name of a constant defined in the test.
struct HoverPanelCase
{
    const char* name;
    const char* text;
    bool on;
};

class SmartFilledHoverPanelTests : public ::testing::TestWithParam<HoverPanelCase>
{
};

TEST_P(SmartFilledHoverPanelTests, TheHoverPanelIsAFlag)
{
    Quarvin::JuceQuarvinLib::SShared shared;
    // Two constants the attribute can name. The value 0.6 must count as on, which shows that the
    // number is not simply cut to an integer, as that would make it 0.
    shared.numericConstants["kOn"] = 1.0;
    shared.numericConstants["kMost"] = 0.6;
    // The attribute's text is placed inside the quotes of the element. The finished string is kept
    // in a variable, so the pointer given to the XML reader stays valid.
    const std::string text =
        std::string(R"(<smartfilledcomponent item-h="20" hover-panel=")") + GetParam().text + R"("/>)";
    JuceTestSupport::XmlFragment xml(text.c_str());
    // The family's shared reader holds it, so views built from the record alone see it too.
    const SmartFilledAttributes a = SimpleFilledComponent::ReadAttributes(xml.Root(), shared);
    EXPECT_EQ(a.mHoverPanel, GetParam().on);
    SmartFilledComponent view("Flags", a);
    // Read a second time on the view itself. The flag must keep the same value, so this step may
    // not reset what the record already brought in.
    SmartFilledComponent::ReadBinding(view, xml.Root(), shared);
    EXPECT_EQ(view.mHoverPanel, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Texts, SmartFilledHoverPanelTests,
                         ::testing::Values(HoverPanelCase{"One", "1", true}, HoverPanelCase{"Zero", "0", false},
                                           HoverPanelCase{"Constant", "kOn", true},
                                           HoverPanelCase{"ConstantAboveHalf", "kMost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmartFilledComponentTests, AnUnboundViewMatchesEverythingAndIgnoresTheAddElement)
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    SmartFilledComponent view("Loose", a);
    // Without Bind there is no controller to ask, so a name cannot be ruled out and each one
    // counts as matching.
    EXPECT_TRUE(view.IsNameMatching("anything"));
    view.Fill({"a", "b"}, false, true);
    // The add element would go through a filter, and this view has none, so the call must leave
    // the selection empty instead of failing.
    view.AddOrRemoveName(true, " + ", false, true);
    EXPECT_TRUE(view.GetSelectedNames().empty());
}

TEST(PresetBrowserNamesTests, ViewsWithoutAFilterAttributeAreBoundByTheirName)
{
    // Filled by KindFromViewName beside its result: group receives the characteristic's group and
    // home tells whether the name began with "Home".
    std::string group;
    bool home = false;
    EXPECT_EQ(PresetBrowser::KindFromViewName("Grid Packs Filter", group, home), FilterKind::kPacks);
    EXPECT_EQ(PresetBrowser::KindFromViewName("List Types Filter", group, home), FilterKind::kTypes);
    EXPECT_EQ(PresetBrowser::KindFromViewName("Home Designers Filter", group, home), FilterKind::kDesigners);
    EXPECT_TRUE(home);
    // The words between "Characteristics" and "Filter" name the group, here "Styles".
    EXPECT_EQ(PresetBrowser::KindFromViewName("List Characteristics Styles Filter", group, home),
              FilterKind::kCharacteristics);
    EXPECT_EQ(group, "Styles");
    // No result for a name without one of the known prefixes, nor for a prefix followed by a word
    // that is not a filter kind. Such a view needs its kind set explicitly.
    EXPECT_FALSE(PresetBrowser::KindFromViewName("Types Filter", group, home));
    EXPECT_FALSE(PresetBrowser::KindFromViewName("Home Subtypes Filter", group, home));

    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    SmartFilledComponent packs("Grid Packs Filter", a);
    SmartFilledComponent types("List Types Filter", a);
    SmartFilledComponent myBanks("My Banks Filter", a);
    // The views live outside the inner block and so outlast the panel inside it. This lets the
    // test look at them once the panel has been destroyed.
    Quarvin::JuceQuarvinLib::Playlists::PlaylistComponent playlists("Playlists Filter", nullptr, nullptr);
    {
        // No view here has its kind set, so the bindings checked below come from the names alone.
        PresetBrowser panel("Browser", nullptr);
        panel.addAndMakeVisible(packs);
        panel.addAndMakeVisible(types);
        panel.addAndMakeVisible(myBanks);
        panel.addAndMakeVisible(playlists);
        AddResultList(panel);
        panel.UpdateAfterChildrenLoading();
        panel.SetModel(model.get());
        EXPECT_EQ(packs.GetController(), &model->GetFilter(FilterKind::kPacks));
        EXPECT_EQ(types.GetController(), &model->GetFilter(FilterKind::kTypes));
        EXPECT_EQ(myBanks.GetController(), &model->GetUserPacksFilter()) << "the user banks' own filter";
        EXPECT_EQ(panel.GetPlaylistView(), &playlists);
        EXPECT_EQ(packs.GetShownCount(), 2u);

        // A reset empties the filters and the search but keeps the tags.
        model->SetFilterItemSelected(FilterKind::kPacks, "Bank A", true);
        panel.GetSearchBar().setText("alp", false);
        // The text is put in the field and given to the panel in separate steps, so the reset has
        // both a filled field and an active search to clear.
        panel.SetSearchText("alp");
        // The bank and the search work together: "alp" fits the Alpha of each bank, and Bank A
        // leaves one of them.
        ASSERT_EQ(panel.GetRows().size(), 1u);
        model->GetFilter(FilterKind::kTags).AddTypedName("night");
        panel.ResetFilters();
        EXPECT_TRUE(panel.GetSearchBar().isEmpty());
        EXPECT_FALSE(model->GetFilter(FilterKind::kPacks).HasSelection());
        EXPECT_TRUE(model->GetFilter(FilterKind::kTags).IsItemSelected("night"));
    }
    // The panel let go of its views as it was destroyed. A view that kept its controller could
    // later use a filter of a model that no longer exists.
    EXPECT_EQ(packs.GetController(), nullptr) << "a closed panel leaves no view with the filters";
    EXPECT_EQ(myBanks.GetController(), nullptr);
}

namespace
{

// Which of the two views the panel gets and the message expected from SetModel. An empty message
// means that the panel is complete and nothing is thrown.
struct MissingViewCase
{
    bool mBanks;
    bool mTypes;
    const char* mMessage;
};

class PresetBrowserRequiredViewTests : public ::testing::TestWithParam<MissingViewCase>
{
};

TEST_P(PresetBrowserRequiredViewTests, BanksAndTypesViewsAreRequired)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    PresetBrowser panel("Preset Browser", nullptr);
    SmartFilledComponent banks{"Grid Packs Filter", FilterLook(3)};
    // The two views use the two ways of being found: the banks view by its name, the types view by
    // its kind, since "Types" alone is no name the panel knows.
    SmartFilledComponent types{"Types", FilterLook(3)};
    types.SetFilterKind(FilterKind::kTypes);
    if (GetParam().mBanks)
        panel.addAndMakeVisible(banks);
    if (GetParam().mTypes)
        panel.addAndMakeVisible(types);
    AddResultList(panel);
    panel.UpdateAfterChildrenLoading();
    // The first character decides: an empty message takes the path without an exception and
    // returns before the checks for a failed binding.
    if (GetParam().mMessage[0] == '\0')
    {
        EXPECT_NO_THROW(panel.SetModel(model.get()));
        EXPECT_EQ(banks.GetController(), &model->GetFilter(FilterKind::kPacks)) << "bound by its name";
        return;
    }
    // Written out as try and catch because the message has to be examined, which a plain check for
    // the exception's type would not allow.
    try
    {
        panel.SetModel(model.get());
        // Reached only when SetModel returns normally; without this line a missing exception would
        // pass unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().mMessage), std::string::npos) << e.what();
    }
    // The model is stored before the views are checked, so it remains set after the exception.
    EXPECT_EQ(panel.GetModel(), model.get()) << "the model is kept";
    // Matters most in the case with banks but no types: the banks view is there and could be
    // bound, yet the check of both views comes before the first binding.
    EXPECT_EQ(banks.GetController(), nullptr) << "nothing is bound";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PresetBrowserRequiredViewTests,
    ::testing::Values(
        MissingViewCase{true, true, ""},
        MissingViewCase{false, true, "SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found"},
        MissingViewCase{true, false,
                        "SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found"}));

} // namespace

namespace
{

// One element that cannot be built. mName is its title, under which the test looks for it
// afterwards; mController tells whether the build gets a preset manager; mError is a part of the
// expected message.
struct BuildErrorCase
{
    const char* mName;
    bool mController;
    const char* mComponents;
    const char* mError;
};

class PresetBrowserBuildErrorTests : public ::testing::TestWithParam<BuildErrorCase>
{
};

TEST_P(PresetBrowserBuildErrorTests, TheElementIsLeftOutWithItsError)
{
    const BuildErrorCase& c = GetParam();
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    ManagerWithBrowser manager(*model);
    // A null manager is what leads to the message about the missing controller. With a manager,
    // the panel gets past that point and fails on its missing result list instead.
    BuiltText built(c.mComponents, c.mController ? &manager.mManager : nullptr);
    EXPECT_FALSE(built.IsBuilt());
    EXPECT_NE(built.GetError().find(c.mError), std::string::npos) << built.GetError();
    // The element may not remain findable after its error, since other code could then take it for
    // a working widget.
    EXPECT_EQ(built.Find<DeclarativeUI::SmartComponent>(c.mName), nullptr) << "no half-built widget stays";
}

INSTANTIATE_TEST_SUITE_P(
    Builds, PresetBrowserBuildErrorTests,
    ::testing::Values(
        BuildErrorCase{"PRL Body", false,
                       "<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" "
                       "font=\"Inter-Regular.otf\" fontsize=\"11\" row-height=\"20\" title-color=\"FFFFFFFF\" "
                       "header-color=\"FFFFFFFF\" bar-color=\"FF3A3D46\" fontsize-title=\"12\" "
                       "scrollbar-width=\"6\" bg-hover-color=\"FF22252C\" bg-active-color=\"FF1E63B5\" "
                       "text-hover-color=\"FFFFFFFF\" text-active-color=\"FFFFFFFF\" "
                       "text-color-grey=\"FFA9AFBA\"/>",
                       "The preset Browser Controller hasn't been created yet"},
        BuildErrorCase{"Preset Browser", false,
                       "<presetbrowser title=\"Preset Browser\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>",
                       "The preset Browser Controller hasn't been created yet"},
        BuildErrorCase{"Preset Browser", true,
                       "<presetbrowser title=\"Preset Browser\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>",
                       "Failed to load mandatory component PRL Body"},
        BuildErrorCase{"SearchResultDialog", false,
                       "<search-result-dialog title=\"SearchResultDialog\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>",
                       "The preset Browser Controller hasn't been created yet"}),
    [](const ::testing::TestParamInfo<BuildErrorCase>& info) {
        // Titles such as "PRL Body" contain spaces, which test names may not have, so each is
        // mapped to a word. "Preset Browser" occurs twice, and the controller prefix keeps those
        // two names distinct.
        const std::string name = info.param.mName;
        const std::string kind = name == "PRL Body" ? "List" : name == "Preset Browser" ? "Panel" : "Dialog";
        return std::string(info.param.mController ? "WithController" : "WithoutController") + kind;
    });

} // namespace

// ---- the panel's slots and signals

namespace
{

// Calls a slot by name, as a signal would. Sig is written by the caller and must be the slot's
// exact signature, while the argument types are deduced. A failed assert leaves this helper, and
// the calling test carries on.
template <typename Sig, typename... Args>
void CallSlot(DeclarativeUI::SmartComponent& on, const std::string& name, Args&&... args)
{
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(on.GetSlot(name, entry)) << name;
    // Given a pointer, any_cast answers a wrong type with null instead of an exception, so a
    // changed slot signature is reported with the slot's name. The types must be identical; a
    // convertible signature does not count.
    const auto* function = boost::any_cast<std::function<Sig>>(&entry.value);
    ASSERT_NE(function, nullptr) << name << " has another signature";
    (*function)(std::forward<Args>(args)...);
}

// Every emission of the panel's signals, in order, as "name(argument)".
class SignalLog
{
public:
    // Connects to the panel's signals, grouped by signature. What was emitted before the log is
    // created is not in it, so tests do their preparations first.
    explicit SignalLog(DeclarativeUI::SmartComponent& on)
    {
        // The handlers copy the pointer to the name. This is sound because it points to a string
        // literal, which lives as long as the program.
        for (const char* name : {"CloseFilterPanels", "ResultListSelectionChanged", "OpenSidePanelSettings",
                                 "CloseSidePanelSettings"})
            Connect<void()>(on, name, [this, name] { mLog.push_back(std::string(name) + "()"); });
        for (const char* name : {"ShowHideBanksPanel", "ShowHideResultButton"})
            Connect<void(int)>(on, name,
                               [this, name](int v) { mLog.push_back(std::string(name) + "(" + std::to_string(v) + ")"); });
        // The text itself is reduced to "text" or nothing, so the expected logs depend on whether
        // a name or picture was sent and not on its wording.
        for (const char* name : {"SetBankName", "SetBankImage"})
            Connect<void(const std::string&)>(on, name, [this, name](const std::string& t) {
                mLog.push_back(std::string(name) + "(" + (t.empty() ? "" : "text") + ")");
            });
    }
    std::vector<std::string> mLog;

private:
    // Looks a signal up by name and keeps the connection. A wrong name or signature fails here,
    // with the signal's name in the message.
    template <typename Sig, typename F>
    void Connect(DeclarativeUI::SmartComponent& on, const std::string& name, F f)
    {
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(on.GetSignal(name, entry)) << name;
        // The entry stores a pointer to the signal, so the cast gives a pointer to that pointer
        // and the signal is reached by following it once more.
        auto* const* signal = boost::any_cast<boost::signals2::signal<Sig>*>(&entry.value);
        ASSERT_NE(signal, nullptr) << name;
        mConnections.push_back((*signal)->connect(f));
    }
    // Each connection is cut when it is destroyed. Being declared after mLog, they go before it,
    // so no handler can write to a log that is already gone. Later emissions of the panel then
    // reach no handler of this log.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

// Preferences kept in memory.
class PreferenceManager : public IPresetManager
{
public:
    // An unknown name gives false and leaves value untouched. A known one loses its fraction in
    // the cast, so a stored 3.9 is read as 3.
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto it = mValues.find(name);
        if (it == mValues.end())
            return false;
        value = static_cast<int32_t>(it->second);
        return true;
    }
    // Keeps the value as it was given, fraction included; the unnamed flag is ignored.
    void SetPreferenceValue(const std::string& name, bool, float value) override { mValues[name] = value; }
    std::map<std::string, float> mValues;
};

} // namespace

TEST_F(PresetBrowserTests, ClosingPanelsAndTheSidePanelEmitInOrder)
{
    // ClosePanels accounts for the first three entries of the expected log and the two side panel
    // calls for one each.
    SignalLog log(mPanel);
    mPanel.ClosePanels();
    mPanel.OpenOrCloseSidePanelSettings(true);
    mPanel.OpenOrCloseSidePanelSettings(false);
    EXPECT_EQ(log.mLog, (std::vector<std::string>{"ShowHideBanksPanel(0)", "CloseFilterPanels()",
                                                  "ShowHideResultButton(0)", "OpenSidePanelSettings()",
                                                  "CloseSidePanelSettings()"}));
}

TEST_F(PresetBrowserTests, SelectingAPackNarrowsToItAndNamesItAnEmptyNameOnlyClosesTheBanksPanel)
{
    // A type is chosen beforehand so that the slot has something to clear. Were Bass still active,
    // the list below could not hold all three presets of Bank B.
    Click(mTypes, "Bass");
    SignalLog log(mPanel);
    CallSlot<void(const std::string&)>(mPanel, "SelectPackInBrowser", std::string("Bank B"));
    EXPECT_EQ(RowNames(mPanel, *mModel), (std::vector<std::string>{"Alpha/Bank B", "Delta/Bank B", "Gamma/Bank B"}))
        << "the type filter was cleared, the bank chosen";
    // rfind with position 0 tests for a prefix, so the check holds whether or not the bank has a
    // picture to send.
    EXPECT_EQ(log.mLog.back().rfind("SetBankImage(", 0), 0u) << "the bank's picture comes last";
    EXPECT_NE(std::find(log.mLog.begin(), log.mLog.end(), "ShowHideBanksPanel(1)"), log.mLog.end());
    EXPECT_NE(std::find(log.mLog.begin(), log.mLog.end(), "SetBankName(text)"), log.mLog.end());

    log.mLog.clear();
    CallSlot<void(const std::string&)>(mPanel, "SelectPackInBrowser", std::string());
    // The first three entries are those of ClosePanels. The slot then hides the banks panel once
    // more and sends neither a name nor a picture.
    EXPECT_EQ(log.mLog, (std::vector<std::string>{"ShowHideBanksPanel(0)", "CloseFilterPanels()",
                                                  "ShowHideResultButton(0)", "ShowHideBanksPanel(0)"}));
}

TEST_F(PresetBrowserTests, SetSelectedPresetLoadsByRowAndIgnoresItsText)
{
    // The text names one preset and the number points to a row. The loaded preset is compared with
    // row 1, so the number must decide.
    CallSlot<void(const std::string&, int)>(mPanel, "SetSelectedPreset", std::string("Gamma"), 1);
    ASSERT_EQ(mCorpus.mTarget.mLoaded.size(), 1u);
    EXPECT_EQ(mCorpus.mTarget.mLoaded[0].mId.mName, mPanel.GetRows()[1].mName);
    EXPECT_EQ(mPanel.GetSelectedIndex(), 1);
    CallSlot<void()>(mPanel, "SelectFirstPreset");
    EXPECT_EQ(mPanel.GetSelectedIndex(), 0);
    // A row beyond the list loads nothing and throws nothing out of the slot.
    CallSlot<void(const std::string&, int)>(mPanel, "SetSelectedPreset", std::string(), 99);
    // Two loads in total, one for row 1 and one from SelectFirstPreset, which loads as well as
    // selects. Row 99 added none.
    EXPECT_EQ(mCorpus.mTarget.mLoaded.size(), 2u);
}

TEST_F(PresetBrowserTests, TheListModesExcludeEachOtherAndExploreStopsWhileHomeIsOn)
{
    // A slot and the state of the three flags expected after it, of which at most one is set.
    struct Step
    {
        const char* slot;
        bool liked, recent, user;
    };
    // The steps run on the same panel, so each begins in the state the last one left. Each mode
    // must therefore switch off its predecessor, and home and explore must clear whatever was on.
    const Step steps[] = {
        {"SetFavoriteMode", true, false, false},    {"SetRecentlyPlayedMode", false, true, false},
        {"SetUserPresetsMode", false, false, true}, {"SetFavoriteMode", true, false, false},
        {"SetHomeMode", false, false, false},       {"SetUserPresetsMode", false, false, true},
        {"SetExploreMode", false, false, false},
    };
    for (const Step& step : steps)
    {
        CallSlot<void()>(mPanel, step.slot);
        const ResultRequest& request = mModel->GetRequest();
        EXPECT_EQ(request.mFavoritesOnly, step.liked) << step.slot;
        EXPECT_EQ(request.mRecentOnly, step.recent) << step.slot;
        EXPECT_EQ(request.mUserPresetsOnly, step.user) << step.slot;
    }
    // The last step left no mode on, so the whole corpus is listed again.
    EXPECT_EQ(mPanel.GetRows().size(), 5u);
    CallSlot<void()>(mPanel, "SetFavoriteMode");
    EXPECT_EQ(mPanel.GetRows().size(), 0u) << "nothing is liked yet";
}

TEST_F(PresetBrowserTests, RecentlyPlayedBlocksTheSortControlsUntilAnotherListMode)
{
    // The fixture has no header, so one is built here with two buttons and a sort control, the
    // three whose clicks are watched.
    auto* header = new PresetBrowserResultListHeader("PRL Header", Controls::SResultListInfos(), false);
    header->setBounds(0, 0, 376, 24);
    std::vector<Button*> controls;
    for (const char* name : {"PRL Header Favorites Button", "PRL Header Featured Button", "PRL Header Sort Button 1"})
    {
        auto* button = new Button(name, true);
        // Added twice on purpose: once to the JUCE component tree and once to the smart
        // component's own children.
        header->addAndMakeVisible(button);
        header->AddRelativeChild(button);
        controls.push_back(button);
    }
    // The header takes in its buttons first and the panel takes in the header afterwards. The
    // panel already ran this step in the fixture, so it has to run again to notice the new child.
    header->UpdateAfterChildrenLoading();
    mPanel.addAndMakeVisible(header);
    mPanel.AddRelativeChild(header);
    mPanel.UpdateAfterChildrenLoading();
    // Reports for each control whether it accepts clicks on itself. The second value, about clicks
    // on its children, is fetched because the call requires it but is not used.
    const auto clickable = [&] {
        std::vector<bool> states;
        for (Button* button : controls)
        {
            bool self = false, children = false;
            button->getInterceptsMouseClicks(self, children);
            states.push_back(self);
        }
        return states;
    };
    const std::vector<bool> all(3, true), none(3, false);
    CallSlot<void()>(mPanel, "SetRecentlyPlayedMode");
    EXPECT_EQ(clickable(), none) << "recently played keeps the order of playing";
    CallSlot<void()>(mPanel, "SetRecentlyPlayedMode");
    // Choosing the mode a second time is not a toggle: the controls stay blocked.
    EXPECT_EQ(clickable(), none);
    CallSlot<void()>(mPanel, "SetFavoriteMode");
    EXPECT_EQ(clickable(), all);
    CallSlot<void()>(mPanel, "SetRecentlyPlayedMode");
    CallSlot<void()>(mPanel, "SetHomeMode");
    EXPECT_EQ(clickable(), all);
    // The hardware's library modes, which reach the model without the slots.
    mModel->EnterLibraryMode(7);
    // Mode 7 blocks the controls as the recently played slot does. Both ways out, another mode
    // such as 8 or leaving the library modes altogether, have to free them again.
    EXPECT_EQ(clickable(), none);
    mModel->EnterLibraryMode(8);
    EXPECT_EQ(clickable(), all);
    mModel->EnterLibraryMode(7);
    mModel->LeaveLibraryModes();
    EXPECT_EQ(clickable(), all);
}

// Recently played needs no filter columns; the user presets show their
// bank in the third column; the slots and the hardware's modes agree.
TEST_F(PresetBrowserTests, TheListModesCollapseTheFilterColumnsAndChooseTheThirdColumn)
{
    auto* header = new PresetBrowserResultListHeader("PRL Header", Controls::SResultListInfos(), false);
    header->setBounds(0, 0, 376, 24);
    for (const char* name : {"PRL Header Favorites Button", "PRL Header Featured Button"})
    {
        auto* button = new Button(name, true);
        header->addAndMakeVisible(button);
        header->AddRelativeChild(button);
    }
    header->UpdateAfterChildrenLoading();
    mPanel.addAndMakeVisible(header);
    mPanel.AddRelativeChild(header);
    mPanel.UpdateAfterChildrenLoading();
    // The steps below compare the choice of the column with index 2, so that column must exist and
    // offer two choices, 0 and 1.
    ASSERT_EQ(header->GetColumns().size(), 3u);
    ASSERT_EQ(header->GetColumns()[2].choices.size(), 2u);
    // One change of mode, by slot or by hardware number, with the expected state of the filter
    // columns and of the third column.
    struct Step
    {
        const char* slot; // null: the hardware's mode
        int hardwareMode;
        bool columnsShown;
        uint64_t thirdChoice;
    };
    // The order mixes both ways of changing mode, so one has to undo the other: hardware mode 7
    // hides the columns that SetFavoriteMode showed, and hardware mode 6 shows them again with the
    // bank as third column. Choice 1 must also fall back to 0 as soon as another mode follows.
    const Step steps[] = {
        {"SetRecentlyPlayedMode", 0, false, 0}, {"SetFavoriteMode", 0, true, 0}, {nullptr, 7, false, 0},
        {nullptr, 6, true, 1},                  {"SetHomeMode", 0, true, 0},     {"SetUserPresetsMode", 0, true, 1},
        {"SetRecentlyPlayedMode", 0, false, 0}, {"SetExploreMode", 0, true, 0},  {nullptr, 7, false, 0},
        {nullptr, 8, true, 0},
    };
    for (const Step& step : steps)
    {
        // Names the step in each failure below. The mixed types are fine here, as the literal is
        // converted to the std::string of the other branch.
        SCOPED_TRACE(step.slot != nullptr ? step.slot : "hardware " + std::to_string(step.hardwareMode));
        if (step.slot != nullptr)
            CallSlot<void()>(mPanel, step.slot);
        else
            mModel->EnterLibraryMode(step.hardwareMode);
        EXPECT_EQ(mPanel.AreFilterColumnsShown(), step.columnsShown);
        // The panel's own answer is checked against the visibility of the actual views, the
        // active-filters view included.
        EXPECT_EQ(mTypes.isVisible(), step.columnsShown);
        EXPECT_EQ(mBanks.isVisible(), step.columnsShown);
        EXPECT_EQ(mActive.isVisible(), step.columnsShown);
        EXPECT_EQ(header->GetColumnChoice(2), step.thirdChoice);
    }
}

TEST_F(PresetBrowserTests, RecentlyPlayedHidesTheColumnTitlesAndTheFixedElementsToo)
{
    // Plain JUCE components, recognized by their names alone. They are destroyed before the
    // fixture's panel and remove themselves from it as they go.
    juce::Component typesTitle("Types Title"), activeTitle("Active Title"), subtypes("Subtypes Button"),
        liked("Liked Filter"), window("Subtypes Window"), other("Instrument Title");
    for (juce::Component* element : {&typesTitle, &activeTitle, &subtypes, &liked, &other})
        mPanel.addAndMakeVisible(element);
    // Added without being shown, unlike the others, so it is hidden before the mode starts.
    mPanel.addChildComponent(window);
    CallSlot<void()>(mPanel, "SetRecentlyPlayedMode");
    for (juce::Component* element : {&typesTitle, &activeTitle, &subtypes, &liked, &window})
        EXPECT_FALSE(element->isVisible()) << element->getName();
    EXPECT_TRUE(other.isVisible()) << "the title of no column stays";
    CallSlot<void()>(mPanel, "SetHomeMode");
    for (juce::Component* element : {&typesTitle, &activeTitle, &subtypes, &liked})
        EXPECT_TRUE(element->isVisible()) << element->getName();
    // The window was hidden beforehand, so showing all column elements on the way back would be
    // wrong; the panel has to remember which ones it hid itself.
    EXPECT_FALSE(window.isVisible()) << "only what the mode hid comes back";
}

// Once the interface is whole no filter panel is open; "My Banks" is the
// model's own state, which the filters' refresh reads.
TEST_F(PresetBrowserTests, AfterTheInterfaceNoFilterIsOpenAndMyBanksIsTheModels)
{
    const FilterKind five[] = {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics,
                               FilterKind::kVariations, FilterKind::kDesigners};
    for (const FilterKind kind : five)
        ASSERT_TRUE(mModel->GetFilter(kind).IsMatchingEnabled());
    // Null stands for an interface without a root to search, and the call has to work without one.
    mPanel.InitAfterAllGUILoaded(nullptr);
    for (const FilterKind kind : five)
        EXPECT_FALSE(mModel->GetFilter(kind).IsMatchingEnabled()) << static_cast<int>(kind);
    // Turning the matching off must not empty the views.
    EXPECT_GT(mTypes.GetShownCount(), 0u) << "the views keep their items";

    CallSlot<void(int)>(mPanel, "SetMyBanksMode", 1);
    // The slot's number is read as a flag. The model and the panel are both asked, since the
    // panel's answer has to agree with the model's state.
    EXPECT_TRUE(mModel->IsMyBanksMode());
    EXPECT_TRUE(mPanel.IsMyBanksMode());
    CallSlot<void(int)>(mPanel, "SetMyBanksMode", 0);
    EXPECT_FALSE(mModel->IsMyBanksMode());
}

TEST_F(PresetBrowserTests, AFilterShownAloneComputesItsMatchesHidingOneLeavesTheOthers)
{
    const FilterKind all[] = {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics,
                              FilterKind::kVariations, FilterKind::kDesigners};
    // Each slot with the filter it is meant to control, so a slot wired to the wrong filter shows
    // up under its own name.
    const std::pair<const char*, FilterKind> slots[] = {
        {"SetVariationsFilterVisible", FilterKind::kVariations},
        {"SetTypesFilterVisible", FilterKind::kTypes},
        {"SetCharacteristicsFilterVisible", FilterKind::kCharacteristics},
        {"SetPacksFilterVisible", FilterKind::kPacks},
        {"SetDesignersFilterVisible", FilterKind::kDesigners},
    };
    for (const auto& [slot, kind] : slots)
    {
        // Showing one filter turns matching on for it and off for the other four.
        CallSlot<void(int)>(mPanel, slot, 1);
        for (const FilterKind each : all)
            EXPECT_EQ(mModel->GetFilter(each).IsMatchingEnabled(), each == kind) << slot;
        for (const FilterKind each : all)
            mModel->GetFilter(each).SetMatchingEnabled(true);
        CallSlot<void(int)>(mPanel, slot, 0);
        for (const FilterKind each : all)
            EXPECT_EQ(mModel->GetFilter(each).IsMatchingEnabled(), each != kind) << slot << " hidden";
    }
}

TEST_F(PresetBrowserTests, TheCurrentPresetIsNotReselectedWhileTheSelectionIsAnnounced)
{
    // Loads row 2, which makes it the current preset that the later calls return to.
    mPanel.OnRowClicked(2, false);
    int calls = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mPanel.GetSignal("ResultListSelectionChanged", entry));
    // The entry holds a pointer to the signal; the cast on its address gives a pointer to that
    // pointer, followed here at once.
    auto* signal = *boost::any_cast<boost::signals2::signal<void()>*>(&entry.value);
    boost::signals2::scoped_connection connection = signal->connect([&] {
        ++calls;
        // A listener asks for the current preset while the user's selection is announced.
        CallSlot<void()>(mPanel, "UpdateResultListToCurrentPreset");
    });
    std::vector<int> chosen{4};
    // The selection is set first and announced separately, which gives the listener its chance to
    // interfere between the choice and the end of the announcement.
    mBody->SetSelection(chosen, false);
    mBody->NotifySelectionChanged(chosen);
    // One call shows that the request made inside the listener did not announce a further
    // selection.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mPanel.GetSelectedIndex(), 4) << "the user's row stays selected";
    CallSlot<void()>(mPanel, "UpdateResultListToCurrentPreset");
    // With the announcement over, the same slot works again. It returns to row 2, so selecting row
    // 4 in this way did not change the current preset.
    EXPECT_EQ(mPanel.GetSelectedIndex(), 2);
}

// The viewed count stored beforehand, the count now present, whether there are unviewed packs, and
// what is stored afterwards. An empty stored value means the preference does not exist yet.
struct UnviewedCase
{
    std::optional<float> stored;
    int count;
    bool unviewed;
    float storedAfter;
};

class PresetBrowserUnviewedPacksTests : public ::testing::TestWithParam<UnviewedCase>
{
};

TEST_P(PresetBrowserUnviewedPacksTests, AFirstCountIsStoredALargerOneIsUnviewed)
{
    const UnviewedCase& c = GetParam();
    PreferenceManager manager;
    if (c.stored)
        manager.mValues[PresetBrowser::kPacksViewedPreference] = *c.stored;
    PresetBrowser panel("Browser", &manager);
    // Without a stored count, 5 is taken as already viewed and stored. With 3 stored, 5 is larger
    // and unviewed, and the stored 3 stays until the count is set. A stored 3.9 is read as 3, so 4
    // is still larger; rounding to 4 would have given false.
    EXPECT_EQ(panel.HasUnviewedPacks(c.count), c.unviewed);
    EXPECT_FLOAT_EQ(manager.mValues.at(PresetBrowser::kPacksViewedPreference), c.storedAfter);
    // Setting the count is the step that replaces the stored value, whatever the case left there.
    panel.SetPacksViewedCount(7);
    EXPECT_FLOAT_EQ(manager.mValues.at(PresetBrowser::kPacksViewedPreference), 7.f);
}

INSTANTIATE_TEST_SUITE_P(Counts, PresetBrowserUnviewedPacksTests,
                         ::testing::Values(UnviewedCase{std::nullopt, 5, false, 5.f}, UnviewedCase{3.f, 5, true, 3.f},
                                           UnviewedCase{5.f, 5, false, 5.f}, UnviewedCase{3.9f, 4, true, 3.9f}));

TEST(PresetBrowserControllerTests, FollowingTheCurrentPresetNeedsTheControllerItsSlotOnlyLogs)
{
    PresetBrowser panel("Browser", nullptr);
    try
    {
        // Called directly, the method reports the missing controller to its caller by an
        // exception.
        panel.SelectCurrentPresetInList();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    // The same work through the slot must not throw, because an exception would pass through the
    // signal into whoever emitted it.
    EXPECT_NO_THROW(CallSlot<void()>(panel, "UpdateResultListToCurrentPreset"));
    EXPECT_NO_THROW(CallSlot<void(const std::string&, int)>(panel, "LoadPresetInPart", std::string("/x.preset"), 0));
}

// A reset empties the search field, which says so, and closes the banks panel.
TEST_F(PresetBrowserTests, AResetEmptiesTheSearchBarAndClosesTheBanksPanel)
{
    auto* bar = new SmartSearchBar("searchbar", TextBox::STextBoxAttribute{});
    mPanel.AddRelativeChild(bar);
    mPanel.UpdateAfterChildrenLoading();
    // Done before the listener and the log are connected, so what they receive comes from the
    // reset and not from this preparation.
    bar->SetText("bass");
    std::vector<int> empty;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(bar->GetSignal("IsEmpty", entry));
    // A cast of the value itself throws on a wrong type instead of giving null, so a changed
    // signal signature ends the test here.
    boost::signals2::scoped_connection heard =
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int v) { empty.push_back(v); });
    SignalLog log(mPanel);
    mModel->ResetFilters(false);
    EXPECT_EQ(bar->GetText(), "");
    // A change of the field's text can start a delayed search. The reset has already refreshed the
    // list, so a timer still running would repeat the query.
    EXPECT_FALSE(bar->isTimerRunning()) << "the reset ran the list; the field starts no search";
    ASSERT_FALSE(empty.empty());
    // The last report counts: 1 means that the field is empty. Earlier reports during the reset
    // are allowed.
    EXPECT_EQ(empty.back(), 1);
    EXPECT_EQ(log.mLog, std::vector<std::string>{"ShowHideBanksPanel(0)"});
}

// The filter and mode buttons stand for the hardware's browse nodes: one
// view per button, marked by hover, pressed as the mouse would.
TEST_F(PresetBrowserTests, ThePanelsButtonsStandForTheBrowseNodes)
{
    // Asked before the button exists. The later call finds a view, so this first answer must not
    // be remembered.
    EXPECT_EQ(mPanel.GetBrowseNodeView("Types"), nullptr) << "no button, no view";
    auto* button = new Button("Types Filter Button", true);
    button->setBounds(0, 0, 60, 20);
    mPanel.AddRelativeChild(button);
    IBrowseNodeView* view = mPanel.GetBrowseNodeView("Types");
    ASSERT_NE(view, nullptr);
    // The same pointer as before: the view is kept and handed out again, so a caller may hold on
    // to it between calls.
    EXPECT_EQ(mPanel.GetBrowseNodeView("Types"), view);
    EXPECT_EQ(mPanel.GetBrowseNodeView("My Library"), nullptr) << "a node without a button";
    EXPECT_FALSE(view->IsOn());
    view->SetBrowseMark(true);
    EXPECT_TRUE(button->IsHovered());
    // The hover mark alone did not switch the button on; the click does.
    view->Click();
    EXPECT_TRUE(view->IsOn());
    view->SetBrowseMark(false);
    EXPECT_FALSE(button->IsHovered());
}

TEST_F(PresetBrowserTests, TheListModesKeepTheMyBanksChoiceWhichHomeClears)
{
    SmartFilledController& myBanks = mModel->GetUserPacksFilter();
    // Chosen in the user banks' own filter, which is a different object from the banks filter that
    // the fixture's view is bound to.
    myBanks.SetSelectedItems(std::vector<std::string>{"Bank B"}, true);
    ASSERT_EQ(myBanks.GetSelectedItems(), std::set<std::string>{"Bank B"});
    for (const char* slot : {"SetRecentlyPlayedMode", "SetUserPresetsMode"})
    {
        CallSlot<void()>(mPanel, slot);
        EXPECT_EQ(myBanks.GetSelectedItems(), std::set<std::string>{"Bank B"}) << slot;
    }
    CallSlot<void()>(mPanel, "SetHomeMode");
    EXPECT_TRUE(myBanks.GetSelectedItems().empty());
    EXPECT_FALSE(mPanel.ShouldSaveBounds());
}

// A panel with a preset manager, beside the fixture's panel.
class PresetBrowserManagerTests : public PresetBrowserTests
{
protected:
    // Builds the second panel like the first but stops before SetModel, because the model still
    // belongs to the fixture's panel. Each test decides when to hand it over.
    PresetBrowserManagerTests()
    {
        mSecondTypes.SetFilterKind(FilterKind::kTypes);
        mSecondBanks.SetFilterKind(FilterKind::kPacks);
        mSecond.setBounds(0, 0, 700, 500);
        for (juce::Component* view : std::initializer_list<juce::Component*>{&mSecondTypes, &mSecondBanks})
        {
            view->setBounds(0, 0, 300, 20);
            mSecond.addAndMakeVisible(view);
        }
        mSecondBody = AddResultList(mSecond);
        mSecond.UpdateAfterChildrenLoading();
    }

    // Notes each value of the browser parameter in order, so tests can count the calls as well as
    // compare the values.
    struct RecordingManager : IPresetManager
    {
        void SetBrowserParameter(float value) override { mBrowserParameter.push_back(value); }
        std::vector<float> mBrowserParameter;
    };
    // Declared before mSecond, which receives its address, so it is constructed earlier and
    // destroyed later than the panel using it.
    RecordingManager mManager;
    SmartFilledComponent mSecondTypes{"Types Filter", FilterLook(3)};
    SmartFilledComponent mSecondBanks{"Banks Filter", FilterLook(0)};
    PresetBrowser mSecond{"Second Browser", &mManager};
    PresetBrowserResultList* mSecondBody = nullptr;
};

TEST_F(PresetBrowserManagerTests, ASecondPanelLeavesTheModelToTheFirstUntilItGoes)
{
    // Taken before the attempt, because the point is that the second list does not change,
    // whatever number of rows it holds.
    const int rowsBefore = mSecondBody->GetNumRows();
    // The model already has a panel, so this call is turned down: the second panel does not even
    // keep the model's address, and the first one's five rows stay.
    mSecond.SetModel(mModel.get());
    EXPECT_EQ(mModel->GetBrowserPanel(), &mPanel);
    EXPECT_EQ(mSecond.GetModel(), nullptr);
    EXPECT_EQ(mSecondBody->GetNumRows(), rowsBefore) << "its list is left alone";
    EXPECT_EQ(mBody->GetNumRows(), 5);

    // With the first panel detached, the same call as before succeeds.
    mModel->SetBrowserPanel(nullptr);
    mSecond.SetModel(mModel.get());
    EXPECT_EQ(mModel->GetBrowserPanel(), &mSecond);

    // A search typed there is recorded with its text.
    CallSlot<void()>(mSecond, "UpdateSearchBar");
    ASSERT_FALSE(mManager.GetEvents().empty());
    EXPECT_EQ(mManager.GetEvents().back().category, "Filter Search");
    EXPECT_EQ(mManager.GetEvents().back().value, 1);

    // Once the interface is built the instrument hears that the browser is there.
    DeclarativeUI::SmartComponent root("root");
    // The root needs a message popup among its children, both in the JUCE tree and in the smart
    // component tree, before the final setup step looks through it.
    auto* popup = new MessagePopup("MessagePopup");
    root.addChildComponent(popup);
    root.AddRelativeChild(popup);
    mSecond.InitAfterAllGUILoaded(&root);
    // Exactly one value: neither taking the model nor the search before it raised the parameter.
    EXPECT_EQ(mManager.mBrowserParameter, std::vector<float>{1.f});
    // Gives the model back to the fixture's panel, so teardown finds the same pairing the fixture
    // created.
    mModel->SetBrowserPanel(&mPanel);
}

// The slots that run the query again tell the instrument the browser is in use.
TEST_F(PresetBrowserManagerTests, TheSlotsThatRunTheQueryRaiseTheBrowserParameter)
{
    // The fixture's panel has to release the model first; otherwise the second panel would be
    // refused and its slots would work without one.
    mModel->SetBrowserPanel(nullptr);
    mSecond.SetModel(mModel.get());
    ASSERT_EQ(mModel->GetBrowserPanel(), &mSecond);
    for (const char* slot : {"SwitchToFilterModePreset", "ClearAllFilters", "SelectFirstPreset"})
    {
        SCOPED_TRACE(slot);
        // Comparing with the size before the call shows that each slot raises the parameter once,
        // not merely that it was raised at some time.
        const size_t before = mManager.mBrowserParameter.size();
        CallSlot<void()>(mSecond, slot);
        ASSERT_EQ(mManager.mBrowserParameter.size(), before + 1);
        EXPECT_EQ(mManager.mBrowserParameter.back(), 1.f);
    }
    mModel->SetBrowserPanel(&mPanel);
}

namespace
{
// Whether the filter is open and whether a name is chosen, with the expected visibility of the
// view and of an item that is not chosen.
struct OpenStateCase
{
    const char* mName;
    bool mOpen;
    bool mChosen;
    bool mViewVisible;
    bool mOtherItemVisible;
};
class SmartFilledOpenStateTests : public ::testing::TestWithParam<OpenStateCase>
{
};
} // namespace

// A closed filter keeps its view only while something is chosen, and then
// shows the chosen names alone; opening it shows every name again.
TEST_P(SmartFilledOpenStateTests, AClosedFilterShowsOnlyItsChosenNames)
{
    const OpenStateCase& c = GetParam();
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    SmartFilledController& banks = model->GetFilter(FilterKind::kPacks);
    SmartFilledComponent view("Grid", FilterLook(2));
    view.setBounds(0, 0, 200, 20);
    view.EnableLayout();
    view.setVisible(true);
    view.Bind(banks, model.get());
    // Items 0 and 1 play the chosen and the other name, so both must exist before they are read.
    ASSERT_GE(view.GetShownCount(), 2u);
    // Copied as a string, because the item itself may be filled anew when the selection changes.
    const std::string chosen = view.GetItem(0).GetFullText();
    if (c.mChosen)
        banks.SetSelectedItems({chosen}, false);
    banks.SetOpened(c.mOpen);
    EXPECT_EQ(banks.IsOpen(), c.mOpen);
    EXPECT_EQ(view.isVisible(), c.mViewVisible);
    // In JUCE, isVisible tells the component's own flag and not that of its parents. In the case
    // "Closed" the item therefore still counts as visible, although the view around it is hidden.
    EXPECT_EQ(view.GetItem(1).isVisible(), c.mOtherItemVisible);
    if (c.mChosen)
        EXPECT_TRUE(view.GetItem(0).isVisible()) << "the chosen name stays";

    // Each case ends with opening, so the names hidden by a closed filter are shown to come back
    // and not to be lost.
    banks.SetOpened(true);
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.GetItem(1).isVisible()) << "an open filter shows every name";
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartFilledOpenStateTests,
                         ::testing::Values(OpenStateCase{"Open", true, false, true, true},
                                           OpenStateCase{"OpenWithAChoice", true, true, true, true},
                                           OpenStateCase{"Closed", false, false, false, true},
                                           OpenStateCase{"ClosedWithAChoice", false, true, true, false}),
                         [](const ::testing::TestParamInfo<OpenStateCase>& info) { return std::string(info.param.mName); });

namespace
{
// A filter view that counts its fills and layouts.
struct CountingFilterView : SmartFilledComponent
{
    using SmartFilledComponent::SmartFilledComponent;
    using SmartFilledComponent::Fill;
    // Counts the overload that takes names alone. Declaring it here would hide the base's other
    // Fill overloads, which the using declaration above brings back.
    void Fill(const std::vector<std::string>& names) override
    {
        ++mFills;
        SmartFilledComponent::Fill(names);
    }
    // Counts layouts the base class starts by itself too, since the call is virtual. This is how a
    // second layout hidden inside a fill would be noticed.
    void UpdateLayout() override
    {
        ++mLayouts;
        SmartFilledComponent::UpdateLayout();
    }
    int mFills = 0;
    int mLayouts = 0;
};
} // namespace

// A refresh fills each view once and lays it out once; the open state it
// applies again changes nothing, so it lays out nothing more.
TEST(SmartFilledRefreshTests, ARefreshFillsAndLaysOutEachViewOnce)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    SmartFilledController& banks = model->GetFilter(FilterKind::kPacks);
    // Set before binding, so that the refresh measured below works on an enabled filter.
    banks.SetEnabled(true);
    CountingFilterView view("Grid", FilterLook(2));
    view.setBounds(0, 0, 200, 20);
    view.EnableLayout();
    view.setVisible(true);
    view.Bind(banks, model.get());
    // One round without a choice, in which the closed view is hidden, and one with item 0 chosen,
    // in which it stays with that name alone.
    for (const bool chosen : {false, true})
    {
        SCOPED_TRACE(chosen);
        // Both branches are written as vectors because the conditional operator needs one common
        // type, which bare braces do not have.
        banks.SetSelectedItems(chosen ? std::vector<std::string>{view.GetItem(0).GetFullText()}
                                      : std::vector<std::string>{},
                               false);
        banks.SetOpened(false);
        // Choosing and closing may already have filled and laid out the view, so the counters
        // start again from zero and measure the refresh alone.
        view.mFills = view.mLayouts = 0;
        model->RefreshFilterViews();
        EXPECT_EQ(view.mFills, 1);
        EXPECT_EQ(view.mLayouts, 1);
        EXPECT_EQ(view.isVisible(), chosen);
        // Without a choice the view as a whole is hidden and its items keep their own flag; with a
        // choice the view stays and the other items are hidden one by one.
        EXPECT_EQ(view.GetItem(1).isVisible(), !chosen) << "a closed filter shows its chosen names alone";
    }
}

} // namespace PresetBrowserTestsLocal
