/*
 * Checks the filter controllers in two settings: alone and filled by hand, and inside a
 * PresetBrowserModel that reads presets from a temporary folder. Recording views take the place of
 * real ones, so a test can see which names were pushed to a view and how often. A test on the
 * shared fixture writes its extra presets before it first calls Model(), which sets the model up
 * once and then keeps returning it. Clicks go through ToggleItem, and their effect is read back
 * from the result rows, the matching names or the views.
 */
#include "PresetDB/FilterControllers.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Preset/IPresetManager.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{
class RecordingFilterView : public IFilterItemView
{
public:
    void Fill(const std::vector<std::string>& names) override
    {
        // Each fill replaces the last, so this shows only the latest list; the counter below
        // reveals a repeated fill with the same names.
        mNames = names;
        ++mFills;
    }
    void HighlightItem(int index, bool /*value*/) override { mHighlighted = index; }
    std::vector<std::string> mNames;
    int mFills = 0;
    int mHighlighted = -2;
};

std::vector<FilterItem> FilterRowsOf(const std::vector<std::string>& names)
{
    std::vector<FilterItem> rows;
    // Each name gets a count of 1, so the tests on a lone controller need no database to count
    // from.
    for (const std::string& name : names)
        rows.push_back({name, 1, {}});
    return rows;
}

std::vector<std::string> ChosenNames(const SmartFilledController& filter)
{
    // GetSelectedItems is called twice, so both iterators belong to one container only if it
    // returns a reference. The names come out sorted, not in click order: warm, then dark gives
    // {dark, warm}.
    return {filter.GetSelectedItems().begin(), filter.GetSelectedItems().end()};
}
} // namespace

// ---- one controller on its own

TEST(SmartFilledControllerTests, SingleChoiceReplacesOnAPlainClickMultipleChoiceAlwaysAdds)
{
    SmartFilledController single;
    single.LoadDescriptions({"Types_V2", "type_v2", "Types", "t"}, nullptr);
    single.FillFromItems(FilterRowsOf({"Bass", "Keys", "Pad"}));
    // Setting names directly may leave two chosen in a single-choice filter; it is the plain click
    // that narrows them, here from {Bass, Keys} to {Pad}.
    single.SetSelectedItems({"Bass", "Keys"}, false);
    single.ToggleItem("Pad", false, false);
    EXPECT_EQ(ChosenNames(single), std::vector<std::string>{"Pad"});
    // The second argument makes the click additive, so Pad stays beside Bass.
    single.ToggleItem("Bass", true, false);
    EXPECT_EQ(ChosenNames(single), (std::vector<std::string>{"Bass", "Pad"}));
    // A plain click on a chosen name takes back just that name: {Bass, Pad} becomes {Bass}, not
    // {Pad}.
    single.ToggleItem("Pad", false, false);
    EXPECT_EQ(ChosenNames(single), std::vector<std::string>{"Bass"}) << "a chosen name is unchosen, even in single choice";

    FilterTableInfo info{"Tags", "", "Tags", "ta"};
    // This flag is the difference that makes plain clicks add up instead of replacing each other.
    info.mKeepOpen = true;
    SmartFilledController multiple;
    multiple.LoadDescriptions(info, nullptr);
    // This controller was never filled, so a name can be chosen without being among its items.
    multiple.ToggleItem("warm", false, false);
    multiple.ToggleItem("dark", false, false);
    EXPECT_EQ(ChosenNames(multiple), (std::vector<std::string>{"dark", "warm"}));

    single.SetHasAllItem(true);
    single.SetSelectedItems({"All", "Bass"}, false);
    EXPECT_FALSE(single.HasSelection()) << "All stands for no restriction";
}

TEST(SmartFilledControllerTests, ARefillDropsChosenNamesThatAreGoneAndViewsAreFilledOnce)
{
    SmartFilledController filter;
    RecordingFilterView view;
    filter.FillFromItems(FilterRowsOf({"A", "B"}));
    filter.AddView(&view);
    // Adding the same view again must not register or fill it twice, hence the single fill
    // expected below.
    filter.AddView(&view);
    EXPECT_EQ(view.mFills, 1);
    EXPECT_EQ(view.mNames, (std::vector<std::string>{"A", "B"}));
    filter.SetSelectedItems({"A", "B"}, false);
    // Only names in both the old choice and the new list survive: {A, B} against {B, C} leaves
    // {B}.
    filter.FillFromItems(FilterRowsOf({"B", "C"}));
    EXPECT_EQ(ChosenNames(filter), std::vector<std::string>{"B"});
    EXPECT_EQ(view.mNames, (std::vector<std::string>{"B", "C"}));
    filter.FillFromItems({});
    EXPECT_FALSE(filter.HasSelection());
}

TEST(SmartFilledControllerTests, ARemovedViewIsNeverFilledAgain)
{
    SmartFilledController filter;
    RecordingFilterView view;
    RecordingFilterView home;
    filter.AddView(&view);
    filter.SetHomeView(&home);
    // RemoveView also lets go of a view that was set as the home view, not just of those added
    // with AddView.
    filter.RemoveView(&view);
    filter.RemoveView(&home);
    // Adding a view can fill it at once, so the count is taken after the removal and compared,
    // rather than expected to be zero.
    const int fills = view.mFills + home.mFills;
    filter.FillFromItems(FilterRowsOf({"A"}));
    EXPECT_EQ(view.mFills + home.mFills, fills) << "a closed editor's views are gone";
    EXPECT_FALSE(filter.HasViews());
}

TEST(SmartFilledControllerTests, KeyboardStepsOneActiveItemAtATime)
{
    SmartFilledController filter;
    filter.FillFromItems(FilterRowsOf({"A", "B", "C", "D"}));
    // Every item matches after a fill: all are active while open.
    EXPECT_EQ(filter.GetNextActiveIndex(2, 5), 3);
    EXPECT_EQ(filter.GetNextActiveIndex(3, 1), 3) << "the last active item stays";
    // A step of zero stays where it is.
    EXPECT_EQ(filter.GetNextActiveIndex(1, 0), 1);
    // A step longer than the list still ends inside it: -4 from index 1 gives 0, just as 5 from
    // index 2 gave 3.
    EXPECT_EQ(filter.GetNextActiveIndex(1, -4), 0);

    // Closing changes which items are active, from the matching ones to the chosen ones; A and C
    // then leave indices 0 and 2.
    filter.SetOpen(false);
    filter.SetSelectedItems({"A", "C"}, false);
    EXPECT_EQ(filter.GetActiveIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(filter.GetNextActiveIndex(0, 1), 2) << "closed: unchosen names are skipped";
    EXPECT_EQ(filter.GetNextActiveIndex(2, 1), 2);
    // The start need not be active itself: from the unchosen B at 1, the next active item ahead is
    // C at 2.
    EXPECT_EQ(filter.GetNextActiveIndex(1, 1), 2);
    EXPECT_EQ(filter.GetNextActiveIndex(3, 1), 3) << "nothing ahead and not active: the last index";
    EXPECT_EQ(filter.GetNextActiveIndex(0, -1), 0);
    EXPECT_EQ(filter.GetNextActiveIndex(1, -1), 0);
    filter.SetSelectedItems({}, false);
    // With nothing chosen while closed there is no active item, and the answer is -1 rather than
    // the start index.
    EXPECT_EQ(filter.GetNextActiveIndex(1, -1), -1);
    // An index past the four items gives an empty name here; the subtypes filter answers with its
    // nearest item instead.
    EXPECT_EQ(filter.GetItemName(9), "");

    // With -1 highlighted, the toggle must do nothing; with 1 it chooses the second item, B.
    filter.SetHighlightedIndex(-1, true);
    filter.ToggleHighlightedItem();
    EXPECT_FALSE(filter.HasSelection());
    filter.SetHighlightedIndex(1, true);
    filter.ToggleHighlightedItem();
    EXPECT_EQ(ChosenNames(filter), std::vector<std::string>{"B"});

    SmartFilledController empty;
    EXPECT_EQ(empty.GetNextActiveIndex(0, 1), -1);
}

// ---- the browser's filters

namespace
{
// Five presets over four types, three designers and two styles, from which the tests below take
// their expected names.
class FilterControllersTests : public ::testing::Test
{
protected:
    FilterControllersTests() : mFolder("filters")
    {
        Write("Low", "Bass", "Bass Line", "Ada", {"Dark"});
        Write("Sub", "Bass", "Sub Bass", "Ada", {});
        Write("Glass", "Keys", "Bells", "Bo", {"Bright"});
        Write("Frame", "Template", "", "Bo", {});
        Write("Odd", "Weird", "", "Cy", {});
    }

    void Write(const std::string& name, const std::string& type, const std::string& subtype,
               const std::string& designer, const std::vector<std::string>& styles)
    {
        PresetDataId id = MakeId(name, "Bank A", true, type, subtype, designer);
        // A preset without styles gets no Styles entry at all, rather than an empty one.
        if (!styles.empty())
            id.mCharacteristics["Styles"] = styles;
        WritePreset(mFolder.Path(), id);
    }

    PresetBrowserModel& Model()
    {
        // Built on first use, so a test can write more presets beforehand; later calls return the
        // same model without setting it up again.
        if (!mModel)
        {
            mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), nullptr);
            mModel->Initialize(false);
            mModel->ProcessDatabaseChanges();
        }
        return *mModel;
    }

    // Declared before the model so that the model is destroyed first, while the folder with its
    // database still exists.
    ScopedFolder mFolder;
    std::unique_ptr<PresetBrowserModel> mModel;
};
} // namespace

TEST_F(FilterControllersTests, TypesComeInTheFixedOrderAndAClickOnOneNarrowsTheResults)
{
    PresetBrowserModel& model = Model();
    SmartFilledController& types = model.GetFilter(FilterKind::kTypes);
    EXPECT_EQ(types.GetItems(), (std::vector<std::string>{"Bass", "Keys", "Template"})) << "Weird is not offered";
    types.ToggleItem("Keys", false, true);
    // A failed size check ends the test here, before row 0 is read.
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(model.GetRows()[0].mId.mName, "Glass");
    EXPECT_EQ(model.GetFilterSelection().mTypes, std::set<std::string>{"Keys"});
    // Designers that still lead somewhere under the chosen type.
    EXPECT_EQ(model.GetFilter(FilterKind::kDesigners).GetMatchingNames(), std::set<std::string>{"Bo"});
    // Keys is still chosen, and the preset Frame is a Template, so no preset meets both the search
    // and the type and no designer is left.
    model.SetSearchText("frame");
    EXPECT_TRUE(model.GetFilter(FilterKind::kDesigners).GetMatchingNames().empty());
}

TEST_F(FilterControllersTests, AChosenNameIsAUsageEventOfThePresetManager)
{
    IPresetManager manager;
    PresetManagerLoadTarget target(manager);
    // This test builds its own model because the one from Model() has no load target, and the
    // events must reach the manager through one.
    PresetBrowserModel model(mFolder.DatabasePath(), &target);
    model.Initialize(false);
    model.ProcessDatabaseChanges();
    SmartFilledController& types = model.GetFilter(FilterKind::kTypes);
    types.ToggleItem("Keys", false, false);
    // The second click takes Keys back, so two clicks must leave one event.
    types.ToggleItem("Keys", false, false);
    ASSERT_EQ(manager.GetEvents().size(), 1u) << "taking a name back is no choice";
    const IPresetManager::SEvent& event = manager.GetEvents().back();
    EXPECT_EQ(event.category, "Filter");
    EXPECT_EQ(event.action, types.GetDisplayName());
    EXPECT_EQ(event.properties.at("text"), "Keys");
    EXPECT_EQ(event.value, 1);
}

TEST_F(FilterControllersTests, SubtypesFollowTheChosenTypes)
{
    PresetBrowserModel& model = Model();
    SmartFilledController& types = model.GetFilter(FilterKind::kTypes);
    FilterSubtypesController& subtypes = model.GetSubtypesFilter();
    RecordingFilterView general, bassView;
    // A view bound to a type lists that type's subtypes whatever is chosen, while a general view
    // follows the chosen types.
    subtypes.BindTypeView("Bass", &bassView);
    subtypes.AddView(&general);
    subtypes.UpdateViews();
    EXPECT_TRUE(general.mNames.empty()) << "no type chosen";
    EXPECT_EQ(bassView.mNames, (std::vector<std::string>{"Bass Line", "Sub Bass"}));

    types.ToggleItem("Bass", false, true);
    subtypes.ToggleItem("Sub Bass", false, true);
    EXPECT_EQ(general.mNames, (std::vector<std::string>{"Bass Line", "Sub Bass"}));
    // Indices outside the list go to the nearest end: 7 gives the last subtype and -2 the first.
    EXPECT_EQ(subtypes.GetItemName(7), "Sub Bass");
    EXPECT_EQ(subtypes.GetItemName(-2), "Bass Line");
    // The chosen subtype stands for its type and keeps its list in view.
    types.ToggleItem("Bass", false, true);
    // The click before this took Bass back, yet its subtypes stay listed because Sub Bass is still
    // chosen.
    EXPECT_EQ(general.mNames, (std::vector<std::string>{"Bass Line", "Sub Bass"}));
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(model.GetRows()[0].mId.mName, "Sub");

    // A plain click on a type clears the subtypes; an additive one keeps them.
    types.ToggleItem("Keys", true, false);
    EXPECT_TRUE(subtypes.HasSelection());
    // Unlike the earlier click that took Bass back, this one chooses it, and that drops the chosen
    // subtypes.
    types.ToggleItem("Bass", false, true);
    EXPECT_FALSE(subtypes.HasSelection());
    // The views are locals and end before the fixture's model, so the controller lets go of them
    // first.
    subtypes.ClearViews();
}

TEST_F(FilterControllersTests, DesignersWithFewerThanFifteenPresetsAreNotOffered)
{
    // Fourteen and fifteen presets are the two sides of the limit. The files must be written
    // before Model() is first called below.
    for (int i = 0; i < 14; ++i)
        Write("Few " + std::to_string(i), "Pad", "", "Few", {});
    for (int i = 0; i < 15; ++i)
        Write("Many " + std::to_string(i), "Pad", "", "Many", {});
    SmartFilledController& designers = Model().GetFilter(FilterKind::kDesigners);
    // The fixture's own designers have at most two presets each and are left out too. The limit
    // applies to the offered items: Bo still appears in GetMatchingNames elsewhere.
    EXPECT_EQ(designers.GetItems(), std::vector<std::string>{"Many"});
}

TEST_F(FilterControllersTests, CharacteristicsAreListedByKindAndKindViewsKeepTheirNames)
{
    PresetBrowserModel& model = Model();
    // GetFilter returns the base type, and this cast is unchecked: it holds only while this kind
    // is served by that class.
    auto& characteristics = static_cast<FilterCharacteristicsController&>(model.GetFilter(FilterKind::kCharacteristics));
    EXPECT_TRUE(characteristics.IsMultipleChoice());
    RecordingFilterView styles, genres;
    characteristics.AddKindView("Styles", &styles);
    characteristics.AddKindView("Genres", &genres);
    // Put in by hand so that a fill with an empty list would show: Jazz survives only if the view
    // is not filled.
    genres.mNames = {"Jazz"};
    characteristics.UpdateViews();
    EXPECT_EQ(styles.mNames, (std::vector<std::string>{"Bright", "Dark"}));
    EXPECT_EQ(genres.mNames, std::vector<std::string>{"Jazz"}) << "no preset has a genre";
    // Dark belongs to Low and Bright to Glass. Chosen characteristics must all be met by one
    // preset, so both together find nothing.
    characteristics.ToggleItem("Dark", false, true);
    characteristics.ToggleItem("Bright", false, true);
    EXPECT_TRUE(model.GetRows().empty()) << "all of them";
}

namespace
{
// A view with a component name, which knows when it is taken out of its parent.
class NamedFilterView : public RecordingFilterView
{
public:
    explicit NamedFilterView(std::string name) : mName(std::move(name)) {}
    std::string GetViewName() const override { return mName; }
    // Only counts the calls, so a test can tell which views a replacement took out.
    void RemoveFromParent() override { ++mRemoved; }
    std::string mName;
    int mRemoved = 0;
};
} // namespace

TEST_F(FilterControllersTests, AKindViewBuiltAgainUnderItsNameReplacesTheEarlierOne)
{
    auto& characteristics = static_cast<FilterCharacteristicsController&>(Model().GetFilter(FilterKind::kCharacteristics));
    // A replacement needs the same view name and the same kind: list differs from first in its
    // name, genres only in the kind it is added under.
    NamedFilterView first("Grid Characteristics Styles Filter"), again("Grid Characteristics Styles Filter"),
        list("List Characteristics Styles Filter"), genres("Grid Characteristics Styles Filter");
    characteristics.AddKindView("Styles", &first);
    // Filled at once, under the kind's last word.
    EXPECT_EQ(first.mNames, (std::vector<std::string>{"Bright", "Dark"}));
    characteristics.AddKindView("Styles", &list);
    characteristics.AddKindView("Music Genres", &genres);
    EXPECT_TRUE(genres.mNames.empty()) << "no preset has a genre";
    characteristics.AddKindView("Styles", &again);
    EXPECT_EQ(first.mRemoved, 1);
    EXPECT_EQ(list.mRemoved, 0) << "another name stays";
    EXPECT_EQ(genres.mRemoved, 0) << "another kind stays";
    // The earlier view is no longer filled.
    first.mNames.clear();
    characteristics.UpdateViews();
    EXPECT_TRUE(first.mNames.empty());
    EXPECT_EQ(again.mNames, (std::vector<std::string>{"Bright", "Dark"}));
    EXPECT_EQ(list.mNames, (std::vector<std::string>{"Bright", "Dark"}));
    characteristics.ClearViews();
}

TEST_F(FilterControllersTests, DescriptionsComeFromTheDatabase)
{
    PresetBrowserModel& model = Model();
    model.GetDatabase().Execute(
        "INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Types', 'Bass', 'Low end')");
    // Loaded after the insert so that the new row is read; the row's table_display_name equals the
    // third field here. A name without a row, such as Keys, has an empty description.
    model.GetTypesFilter().LoadDescriptions({"Types_V2", "type_v2", "Types", "t"}, &model);
    EXPECT_EQ(model.GetTypesFilter().GetDescription("Bass"), "Low end");
    EXPECT_EQ(model.GetTypesFilter().GetDescription("Keys"), "");
}

TEST_F(FilterControllersTests, ViewsAreToldWhichNamesStillMatchAfterEveryQuery)
{
    PresetBrowserModel& model = Model();
    SmartFilledController& designers = model.GetFilter(FilterKind::kDesigners);
    RecordingFilterView view;
    designers.AddView(&view);
    // Adding the view may already have filled it, so only fills beyond this number count as caused
    // by the search.
    const int fills = view.mFills;
    model.SetSearchText("glass");
    EXPECT_GT(view.mFills, fills) << "worked out with the query, not when asked";
    EXPECT_EQ(designers.GetMatchingNames(), std::set<std::string>{"Bo"});
    designers.ClearViews();
}
