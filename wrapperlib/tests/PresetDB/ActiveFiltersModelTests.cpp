// The active filters: one entry per chosen value, removal through the
// value's own filter, and what a click tells the browser panel.

#include "PresetDB/ActiveFiltersModel.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// Gives the browser model a load target that reports success without loading anything, as these
// tests look at filtering alone.
class ActiveFiltersModelNoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

// Counts or records what the browser model tells its panel. The shown flags are kept as a list, so
// a test can check both how often the call came and with which value.
class ActiveFiltersModelRecordingPanel : public IBrowserPanel
{
public:
    void CloseAllPanels() override { ++mClosed; }
    void ShowHideResultButton(bool show) override { mShown.push_back(show); }
    void OnResultsChanged() override { ++mResults; }
    int mClosed = 0;
    int mResults = 0;
    std::vector<bool> mShown;
};

class ActiveFiltersModelTests : public ::testing::Test
{
protected:
    // The presets overlap on purpose: Alpha and Beta share a bank, Alpha and Gamma a designer, so
    // one filter can leave two rows and a second narrows them further. The files are written
    // before the model exists, then setup is started and waited for, and finally the database
    // changes are processed, so that the rows are ready when a test begins.
    ActiveFiltersModelTests() : mFolder("active")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& row : mModel->GetRows())
            names.push_back(row.mId.mName);
        return names;
    }

    // The order of these members matters: the model is declared last and is therefore destroyed
    // first, while the folder with its database and the load target it points to still exist.
    ScopedFolder mFolder;
    ActiveFiltersModelNoLoads mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
};

} // namespace

// The parameter says whether the instrument filter is enabled. Adding the parameter interface to
// the plain fixture lets this test reuse the same three presets.
class ActiveFiltersOrderTests : public ActiveFiltersModelTests, public ::testing::WithParamInterface<bool>
{
};

namespace
{
// Ignores what it is filled with; what counts is that a view is registered at all.
class StylesView : public IFilterItemView
{
public:
    void Fill(const std::vector<std::string>&) override {}
};
} // namespace

// Types, subtypes, instruments (while their filter is enabled), characteristics, banks, designers.
TEST_P(ActiveFiltersOrderTests, EntriesFollowTheFiltersOrder)
{
    const bool instruments = GetParam();
    // The choices are made in exactly the reverse of the expected order, so the entries cannot
    // pass by simply following the order of selection.
    const std::pair<FilterKind, const char*> chosen[] = {
        {FilterKind::kDesigners, "Ada"},         {FilterKind::kPacks, "Bank A"},  {FilterKind::kCharacteristics, "Dark"},
        {FilterKind::kVariations, "Multi"}, {FilterKind::kSubtypes, "Sub"}, {FilterKind::kTypes, "Bass"}};
    for (const auto& [kind, name] : chosen)
        mModel->GetFilter(kind).SetSelectedItems({name}, false);
    // The filter is switched after its value was chosen, so in the disabled case a selection
    // exists and must still give no entry.
    mModel->GetFilter(FilterKind::kVariations).SetEnabled(instruments);
    ActiveFiltersModel active(*mModel);
    active.Rebuild();
    const std::vector<std::string> withoutViews = active.GetNames();
    EXPECT_EQ(std::count(withoutViews.begin(), withoutViews.end(), "Dark"), 0)
        << "no characteristics view: no characteristics entry";
    StylesView styles;
    // A cast to a reference throws if the filter has another type, so the test fails here and does
    // not go on with a null pointer.
    auto& characteristics = dynamic_cast<FilterCharacteristicsController&>(mModel->GetFilter(FilterKind::kCharacteristics));
    characteristics.AddKindView("Styles", &styles);
    active.Rebuild();
    // The view is a local object while the model lives on in the fixture, so it is taken out
    // before it goes out of scope. The entries were rebuilt just before, and the names compared
    // below come from that list.
    characteristics.ClearViews();
    std::vector<std::string> expected{"Bass", "Sub"};
    // With the filter enabled the list reads Bass, Sub, Multi, Dark, Bank A, Ada; without it
    // "Multi" drops out and the rest keeps its order.
    if (instruments)
        expected.push_back("Multi");
    expected.insert(expected.end(), {"Dark", "Bank A", "Ada"});
    EXPECT_EQ(active.GetNames(), expected);
}

INSTANTIATE_TEST_SUITE_P(ActiveFilters, ActiveFiltersOrderTests, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InstrumentsEnabled" : "InstrumentsDisabled"; });

TEST_F(ActiveFiltersModelTests, EachChosenValueIsAnEntryAndRemovingItRefilters)
{
    ActiveFiltersModel active(*mModel);
    std::vector<std::vector<std::string>> told;
    active.mOnChanged = [&](const std::vector<std::string>& names) { told.push_back(names); };
    mModel->SetFilterItemSelected(FilterKind::kPacks, "Bank A", true);
    mModel->SetFilterItemSelected(FilterKind::kTypes, "Lead", true);
    // The choices went to the filters; this call reads them into the list of entries.
    active.Rebuild();
    EXPECT_EQ(active.GetNames(), (std::vector<std::string>{"Lead", "Bank A"})) << "filters in their panel order";
    // Bank A holds Alpha and Beta, and the type Lead leaves Beta.
    EXPECT_EQ(Names(), std::vector<std::string>{"Beta"});

    // Index 0 is "Lead", not the bank that was chosen first. With true the value is also
    // deselected in its filter, so the bank alone decides and Alpha returns.
    active.RemoveFilter(0, true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(mModel->GetFilter(FilterKind::kTypes).HasSelection());
    ASSERT_FALSE(told.empty());

    // The last one: the list is read again from the filters.
    active.RemoveFilter(0, true);
    EXPECT_TRUE(active.GetEntries().empty());
    EXPECT_EQ(Names().size(), 3u);

    // The list is already empty here, so 5 lies outside it and must be ignored.
    active.RemoveFilter(5, true);
    EXPECT_TRUE(active.GetEntries().empty()) << "an index outside the list changes nothing";
}

TEST_F(ActiveFiltersModelTests, WithoutInvokeTheEntryGoesButTheFilterStays)
{
    ActiveFiltersModel active(*mModel);
    mModel->SetFilterItemSelected(FilterKind::kPacks, "Bank A", true);
    mModel->SetFilterItemSelected(FilterKind::kTypes, "Lead", true);
    active.Rebuild();
    // Index 1 is "Bank A". With false the entry leaves the list while the filter keeps its
    // selection.
    active.RemoveFilter(1, false);
    EXPECT_EQ(active.GetNames(), std::vector<std::string>{"Lead"});
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kPacks).IsItemSelected("Bank A"));
}

TEST_F(ActiveFiltersModelTests, RemoveAllClearsEveryFilter)
{
    ActiveFiltersModel active(*mModel);
    mModel->SetFilterItemSelected(FilterKind::kPacks, "Bank B", true);
    // No rebuild comes first, so the test does not rely on the choice having been listed: the
    // filters themselves have to be cleared. Bank B alone would leave Gamma, so three rows prove
    // it.
    active.RemoveAll();
    EXPECT_TRUE(active.GetEntries().empty());
    EXPECT_EQ(Names().size(), 3u);
}

// The two middle flags are the arguments of the click. The last two are the outcome: how many
// times the panels were closed, and the value passed for the result button.
struct ClickCase
{
    FilterKind kind;
    bool closeOnClick;
    bool command;
    int closed;
    bool shown;
};

class ItemClickPanelTests : public ActiveFiltersModelTests, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ItemClickPanelTests, MultipleChoiceOrCommandKeepsThePanelsOpen)
{
    ActiveFiltersModelRecordingPanel panel;
    mModel->SetBrowserPanel(&panel);
    const ClickCase& c = GetParam();
    mModel->GetFilter(c.kind).OnItemClicked(c.closeOnClick, c.command);
    EXPECT_EQ(panel.mClosed, c.closed);
    ASSERT_EQ(panel.mShown.size(), 1u);
    EXPECT_EQ(panel.mShown[0], c.shown);
    // The panel is local and the model outlives it, so it is detached here. The same step sets up
    // the last check, a click with no panel present.
    mModel->SetBrowserPanel(nullptr);
    EXPECT_NO_THROW(mModel->GetFilter(c.kind).OnItemClicked(true, false)) << "no panel: nothing to tell";
}

// The panels close when closing on click is asked for, no command key is held and the filter is
// not the characteristics one. Holding the key, or choosing a characteristic, keeps them open and
// shows the result button. The second row keeps them open too, but without the button.
INSTANTIATE_TEST_SUITE_P(Clicks, ItemClickPanelTests,
                         ::testing::Values(ClickCase{FilterKind::kTypes, true, false, 1, false},
                                           ClickCase{FilterKind::kTypes, false, false, 0, false},
                                           ClickCase{FilterKind::kTypes, true, true, 0, true},
                                           ClickCase{FilterKind::kCharacteristics, true, false, 0, true}));

TEST_F(ActiveFiltersModelTests, TheResultListTellsThePanel)
{
    ActiveFiltersModelRecordingPanel panel;
    mModel->SetBrowserPanel(&panel);
    mModel->SetSearchText("a");
    // One change of the search text must give exactly one notification.
    EXPECT_EQ(panel.mResults, 1);
    mModel->SetBrowserPanel(nullptr);
}

TEST_F(ActiveFiltersModelTests, ATypedNameIsOfferedChosenAndMatching)
{
    SmartFilledController& tags = mModel->GetFilter(FilterKind::kTags);
    tags.AddTypedName("night");
    EXPECT_NE(tags.FindItem("night"), tags.GetItems().end());
    EXPECT_TRUE(tags.IsItemSelected("night"));
    EXPECT_EQ(tags.GetMatchingNames().count("night"), 1u);
    // The count is taken after the first addition, so it shows that neither the repeated name nor
    // the empty one adds an item.
    const size_t count = tags.GetItems().size();
    tags.AddTypedName("night");
    tags.AddTypedName("");
    EXPECT_EQ(tags.GetItems().size(), count);
}

// An entry keeps the group its value is listed under (handed back to its
// remove callback with its name and kind); removing it leaves the group.
TEST_F(ActiveFiltersModelTests, EntriesCarryTheirGroupToTheRemoveCallback)
{
    mModel->SetFilterItemSelected(FilterKind::kTypes, "Bass", true);
    mModel->SetFilterItemSelected(FilterKind::kSubtypes, "Sub", true);
    mModel->SetFilterItemSelected(FilterKind::kPacks, "Bank A", true);
    ActiveFiltersModel active(*mModel);
    active.Rebuild();
    // This stops the test if the list is not as expected, because the next lines index into the
    // entries directly.
    ASSERT_EQ(active.GetNames(), (std::vector<std::string>{"Bass", "Sub", "Bank A"}));
    EXPECT_EQ(active.GetEntries()[1].mFirstValue, "Bass") << "the subtype's type";
    EXPECT_EQ(active.GetEntries()[2].mFirstValue, "");

    // Index 1 is "Sub". Its type "Bass" was chosen separately and must stay selected, although the
    // entry carried it as its group.
    active.RemoveFilter(1, true);
    EXPECT_FALSE(mModel->GetFilter(FilterKind::kSubtypes).IsItemSelected("Sub"));
    EXPECT_TRUE(mModel->GetFilter(FilterKind::kTypes).IsItemSelected("Bass"));
}
