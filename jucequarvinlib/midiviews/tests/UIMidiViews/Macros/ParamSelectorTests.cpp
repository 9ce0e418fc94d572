// The destination selector on the demo's macros: its element, the menu it
// builds, the answers, the click rules before any menu, and the arrow.
#include "MacroTestSupport.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/SShared.h"
#include "UIMidiViews/Macros/ParamSelector.h"
#include "VST3/UndoSystem.h"

#include "CException.h"
#include "xml_tools.h"

#include <chrono>
#include <memory>

namespace MacroViewTests
{
namespace
{

// Records the panel signals a selector asks for.
struct PanelRecorder : IMacroPanel
{
    bool IsOpen() const override { return false; }
    bool IsShowing() const override { return false; }
    size_t GetRowCount() const override { return 0; }
    size_t GetMacroCount() const override { return 0; }
    void BindRow(size_t, int32_t, int32_t, int32_t, const SMappingEnvelope&) override {}
    void SetRowLabel(size_t, const std::string&, bool) override {}
    void CloseRowLabel(size_t) override {}
    void BindMacro(size_t, int32_t, int32_t) override {}
    void EnableMacroButtons(size_t, bool) override {}
    void RepaintMappingMode() override {}
    void EmitOpenMacroPanel() override { lines.push_back("OpenMacroPanel"); }
    void EmitCloseMacroPanel() override { lines.push_back("CloseMacroPanel"); }
    void EmitOpenEditViewPanel(int32_t slot) override { lines.push_back("OpenEditViewPanel(" + std::to_string(slot) + ")"); }
    std::vector<std::string> lines;
};

class Selector : public MacroInstance
{
protected:
    // The panel is registered before a test makes its first selector, so the signals of the whole
    // test body land in one list.
    void SetUp() override { mgr.SetMacroPanel(&panel); }
    void TearDown() override
    {
        // The manager lets go of the panel while the controller is still running; the base
        // TearDown terminates it right afterwards.
        mgr.ReleaseMacroPanel(&panel);
        MacroInstance::TearDown();
    }
    // An index of -1 makes the selector of the macro itself, while 0 and up pick one of its
    // destination rows. With popup false, a click has no menu to offer.
    std::unique_ptr<ParamSelector> Make(const std::string& param, int32_t index, bool popup = true)
    {
        ParamSelector::SAttributes attributes;
        attributes.mMappingIndex = index;
        attributes.mShowPopup = popup;
        return std::make_unique<ParamSelector>("selector", mgr, param, attributes);
    }
    const SParamSelectorMenu::SEntry* Entry(const SParamSelectorMenu& menu, const std::string& text)
    {
        for (const auto& submenu : menu.submenus)
            for (const auto& entry : submenu.entries)
                if (entry.text == text)
                    return &entry;
        return nullptr;
    }
    std::string DisplayName(const std::string& name)
    {
        return mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf(name)), false);
    }

    PanelRecorder panel;
};

} // namespace

TEST_F(Selector, RegistersUnderItsMappedParameterAndFollowsAssignments)
{
    auto selector = Make("Macro5", 0);
    EXPECT_TRUE(selector->IsRegistered());
    SignalLog log;
    log.Int(*selector, "SetParamDefined");
    mgr.SetMappedParameterModel(IdOf("Macro5"), static_cast<int32_t>(IdOf("master_volume")), 0);
    EXPECT_EQ(selector->GetText(), DisplayName("master_volume"));
    EXPECT_TRUE(selector->mDefined);
    // Only the last emission is compared, so earlier ones during the assignment do not matter.
    EXPECT_EQ(log.lines.back(), "SetParamDefined(1)");

    // A parameter that maps nothing keeps no selector.
    EXPECT_FALSE(Make("master_volume", -1)->IsRegistered());
    // Gone, it is no longer in the manager's list.
    selector.reset();
    // The lookup uses at(), which throws on a missing key. The macro's entry must therefore
    // survive with an empty list after its last selector is gone.
    const auto& list = mgr.GetSlotMappings(0).mMappableWidgets.at(IdOf("Macro5"));
    EXPECT_TRUE(list.empty());
}

TEST_F(Selector, AMacrosOwnSelectorShowsTheMacrosName)
{
    // Both selectors belong to the same macro and differ only in index: -1 shows the macro's name,
    // 0 shows what the first row drives.
    auto name = Make("Macro2", -1), row = Make("Macro2", 0);
    mgr.SetMappedParameterModel(IdOf("Macro2"), static_cast<int32_t>(IdOf("part2_level")), 0);
    mgr.RefreshMappedParams(false);
    EXPECT_FALSE(name->GetText().empty());
    EXPECT_EQ(row->GetText(), DisplayName("part2_level")) << "the name's refresh leaves the rows alone";
}

// Only a hardware control that a MIDI controller moves takes the steps of
// what it acts on: a macro's rows are reset to plain on a load, an on/off
// destination included.
TEST_F(Selector, ASlotLoadResetsAMacrosRowsToPlain)
{
    auto first = Make("Macro5", 0), second = Make("Macro5", 1);
    // The first row gets an on/off destination, the case in which a count of 2 steps could show
    // up. The second row stays unassigned for comparison.
    mgr.SetMappedParameterModel(IdOf("Macro5"), static_cast<int32_t>(IdOf("Master Limiter")), 0);
    SignalLog log, other;
    log.Int(*first, "SetNbDiscretizationSteps");
    other.Int(*second, "SetNbDiscretizationSteps");
    mgr.LoadCurrentSlot(2, false, false, 0, false);
    ASSERT_FALSE(log.lines.empty());
    // The first row must announce 0 steps before anything else. The two counts below then make
    // sure that 2 is not sent at any later point of the load, for either row.
    EXPECT_EQ(log.lines.front(), "SetNbDiscretizationSteps(0)");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "SetNbDiscretizationSteps(2)"), 0);
    EXPECT_EQ(std::count(other.lines.begin(), other.lines.end(), "SetNbDiscretizationSteps(2)"), 0);
}

TEST_F(Selector, TheMenuGroupsTheDestinationsAndTicksTheShownOne)
{
    auto selector = Make("Macro5", 0);
    // Only the text is set here, with no assignment made, so the tick checked below follows the
    // displayed name and not the mapping.
    selector->SetText(DisplayName("part2_level"));
    const SParamSelectorMenu menu = selector->BuildMenu();
    ASSERT_EQ(menu.submenus.size(), 3u);
    EXPECT_EQ(menu.submenus[0].name, "Main");
    EXPECT_EQ(menu.submenus[1].name, "Part 1");
    EXPECT_EQ(menu.submenus[2].name, "Part 2");
    // Main is expected to list each item once and in the order of menu.items, which is what lets
    // an entry's id lead back to its item.
    ASSERT_EQ(menu.submenus[0].entries.size(), menu.items.size());
    for (size_t k = 0; k < menu.items.size(); ++k)
    {
        const auto& entry = menu.submenus[0].entries[k];
        // Ids are positions plus one: the item at index 0 has id 1. JUCE reports 0 for a dismissed
        // menu, so 0 cannot stand for an entry.
        EXPECT_EQ(entry.id, static_cast<int>(k) + 1);
        EXPECT_EQ(entry.ticked, entry.text == DisplayName("part2_level")) << entry.text;
    }
    EXPECT_TRUE(menu.withAssign);
    EXPECT_FALSE(menu.clearTicked);

    // A dash as text stands for no destination, so the tick moves to the clear entry, which was
    // unticked while a name was shown.
    selector->SetText("-");
    EXPECT_TRUE(selector->BuildMenu().clearTicked);
}

struct MenuAnswer
{
    const char* name;
    const char* choice; // a destination name, "-" or a name no slot has
    const char* expected; // the row's destination afterwards ("" for none)
    const char* text;     // "=" for the destination's display name
};

class SelectorAnswers : public Selector, public testing::WithParamInterface<MenuAnswer>
{
};

TEST_P(SelectorAnswers, SetTheRowsDestinationAndText)
{
    const MenuAnswer& answer = GetParam();
    auto selector = Make("Macro6", 1);
    // The menu is a local copy that the test may extend. ApplyMenuResult gets it together with the
    // id, so the answer is looked up in this copy.
    SParamSelectorMenu menu = selector->BuildMenu();
    int id = ParamSelector::kMenuClear;
    if (std::string(answer.choice) != "-")
    {
        // An entry whose name the slot does not know stands for a stale menu.
        menu.items.push_back({0, answer.choice, "Stale"});
        // Starts at the id of the appended stale entry. The loop leaves that last entry out and
        // replaces the id if the name is a real one. With three real items the stale id is 4; a
        // match at index 1 changes it to 2.
        id = static_cast<int>(menu.items.size());
        for (size_t k = 0; k + 1 < menu.items.size(); ++k)
            if (menu.items[k].mName == answer.choice)
                id = static_cast<int>(k) + 1;
    }
    selector->ApplyMenuResult(id, menu);
    const std::string expected = answer.expected;
    // With no expected name the conditional skips IdOf, which would otherwise record a failure for
    // an empty name. Destination also gives -1 for an unmapped row, so both sides agree.
    EXPECT_EQ(Destination("Macro6", 1), expected.empty() ? -1 : static_cast<int32_t>(IdOf(expected)));
    EXPECT_EQ(selector->GetText(), std::string(answer.text) == "=" ? DisplayName(expected) : answer.text);
}

INSTANTIATE_TEST_SUITE_P(Answers, SelectorAnswers,
                         // Cleared, the manager shows the row's (empty) destination name.
                         testing::Values(MenuAnswer{"Destination", "part1_level", "part1_level", "="},
                                         MenuAnswer{"Clear", "-", "", ""},
                                         MenuAnswer{"UnknownName", "No Such Param", "", ""}),
                         [](const testing::TestParamInfo<MenuAnswer>& info) { return std::string(info.param.name); });

// A macro chosen for a macro that already drives the chooser would make a
// loop: the row keeps what it held, shows it, and the history has no step.
TEST_F(Selector, ARefusedLoopKeepsTheRowsDestinationAndMakesNoStep)
{
    auto selector = Make("Macro1", 0);
    // Macro2 already drives Macro1, so giving Macro1 the destination Macro2 would close the
    // circle. Macro1's row first receives a harmless destination, which gives the refusal
    // something to preserve.
    mgr.SetMappedParameterModel(IdOf("Macro2"), static_cast<int32_t>(IdOf("Macro1")), 0);
    mgr.SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("part1_level")), 0);
    ASSERT_EQ(selector->GetText(), DisplayName("part1_level"));
    // Later than any step the set-up made, so no step is joined to those.
    UndoSystem& undo = c->GetUndoSystem();
    const UndoSystem::TimePoint later = UndoSystem::Clock::now() + std::chrono::hours(1);
    undo.SetClock([later] { return later; });
    // Counted after the set-up assignments, so the comparison at the end covers the refused choice
    // alone.
    const std::size_t steps = undo.GetTransactionCount();

    // The demo's lists offer no macro: the entry stands for a list that does.
    SParamSelectorMenu menu = selector->BuildMenu();
    menu.items.push_back({0, "Macro2", "Macro 2"});
    // Ids start at 1, so the size of the list is the id of the entry just appended.
    selector->ApplyMenuResult(static_cast<int>(menu.items.size()), menu);

    EXPECT_EQ(Destination("Macro1", 0), static_cast<int32_t>(IdOf("part1_level")));
    EXPECT_EQ(selector->GetText(), DisplayName("part1_level"));
    EXPECT_EQ(undo.GetTransactionCount(), steps);
    // The other half of the would-be loop is checked too: refusing the choice must not undo the
    // mapping that was there first.
    EXPECT_EQ(Destination("Macro2", 0), static_cast<int32_t>(IdOf("Macro1")));
}

TEST_F(Selector, AMacrosOwnSelectorOpensTheMacroPanelOnItsMacro)
{
    // An assignment is already running, so the click has to end it as well as open the panel.
    mgr.SetMappingInProgress(true);
    auto selector = Make("Macro7", -1);
    // False tells the caller that no popup menu is to follow; opening the panel was the whole
    // effect of the click.
    EXPECT_FALSE(selector->HandleClick());
    EXPECT_FALSE(mgr.IsMappingInProgress());
    // The order counts: the edit view is opened on slot 0 before the macro panel. The vector
    // comparison also rules out an extra close signal from the assignment that just ended.
    EXPECT_EQ(panel.lines, (std::vector<std::string>{"OpenEditViewPanel(0)", "OpenMacroPanel"}));
    std::vector<int32_t> rows;
    ASSERT_TRUE(mgr.GetMacroDestinationIds(rows));
    // The first id in the list is that of the macro itself, which shows that the panel was aimed
    // at the clicked macro.
    EXPECT_EQ(rows.front(), static_cast<int32_t>(IdOf("Macro7")));
}

TEST_F(Selector, TheOpenerIsRememberedOnlyWhenThePresetAllowsEditing)
{
    auto selector = Make("Macro7", -1);
    // The flag is read at click time, so the same selector can be clicked again once it has
    // changed. Both clicks return false; only the remembered opener differs.
    c->GetPresetManager()->GetState().mMappingEditable = false;
    EXPECT_FALSE(selector->HandleClick());
    EXPECT_FALSE(mgr.IsSelectedFromParamSelector());
    c->GetPresetManager()->GetState().mMappingEditable = true;
    EXPECT_FALSE(selector->HandleClick());
    EXPECT_TRUE(mgr.IsSelectedFromParamSelector());
}

TEST_F(Selector, OnlyASelectorClickableAsLoadedIsSwitched)
{
    auto selector = Make("Macro5", 0);
    SignalLog log;
    log.Int(*selector, "EnableClick");
    // This call takes note of whether the component accepts clicks at that moment. It has to come
    // before EnableClicks, which relies on that note to decide whether it may switch anything.
    selector->UpdateAfterChildrenLoading();
    ASSERT_TRUE(selector->IsClickableAsLoaded());
    selector->EnableClicks(false);
    // Both start as true so that the false values expected below can only come from the component.
    bool self = true, children = true;
    selector->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    selector->EnableClicks(true);
    selector->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self && children);
    // The whole list is compared, so each switch emits once and UpdateAfterChildrenLoading emits
    // nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"EnableClick(0)", "EnableClick(1)"}));

    // A selector loaded without clicks stays as it was.
    auto fixed = Make("Macro5", 1);
    // Clicks are turned off before the loading call, so the selector is noted as not clickable and
    // the later EnableClicks(true) neither switches it nor emits.
    fixed->setInterceptsMouseClicks(false, false);
    fixed->UpdateAfterChildrenLoading();
    SignalLog none;
    none.Int(*fixed, "EnableClick");
    fixed->EnableClicks(true);
    fixed->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(none.lines.empty());
}

TEST_F(Selector, AClickEndsAnAssignmentBeforeAnyMenu)
{
    auto selector = Make("Macro5", 0);
    mgr.SetMappingInProgress(true);
    // True means a menu may follow: the click ends the running assignment first and then goes on
    // to the popup.
    EXPECT_TRUE(selector->HandleClick());
    EXPECT_FALSE(mgr.IsMappingInProgress());
    EXPECT_EQ(panel.lines, std::vector<std::string>{"CloseMacroPanel"});

    // Without its popup the click only ends the assignment.
    auto quiet = Make("Macro5", 1, false);
    // The first click ended the assignment, so it is started again for the selector without a
    // popup.
    mgr.SetMappingInProgress(true);
    EXPECT_FALSE(quiet->HandleClick());
    EXPECT_FALSE(mgr.IsMappingInProgress());

    // A name the main slot does not know gets no menu.
    EXPECT_FALSE(Make("No Such Param", 0)->HandleClick());
}

TEST_F(Selector, AssignStartsAnAssignmentFromTheEditView)
{
    auto selector = Make("Macro5", 0);
    // A destination is highlighted beforehand so that the -1 at the end proves the highlight was
    // cleared by starting the assignment.
    mgr.HighlightDestination(static_cast<int32_t>(IdOf("master_volume")), true);
    selector->ApplyMenuResult(ParamSelector::kMenuAssign, selector->BuildMenu());
    EXPECT_TRUE(mgr.IsMappingInProgress());
    // Only the edit view opens. The macro panel is neither opened nor closed, unlike a click on a
    // macro's own selector.
    EXPECT_EQ(panel.lines, std::vector<std::string>{"OpenEditViewPanel(0)"});
    const ParamValue& highlight = c->GetParamInterface(IdOf("MacroAssignedParamIdChanged"))->GetValue();
    int32_t highlighted = 0;
    // The parameter carries an int32 as raw bytes, so its four bytes are copied out instead of
    // being read as a float.
    std::memcpy(&highlighted, highlight.GetData(), 4);
    EXPECT_EQ(highlighted, -1);
}

TEST_F(Selector, TheElementNeedsTheEditorsViewAsRoot)
{
    // The attributes differ from plain literals on purpose: mapping-index is an expression that
    // must come out as 2, and arrow-color is hexadecimal without a prefix. The parser works on
    // this string's own writable buffer, so the string is declared before the document and
    // outlives it.
    std::string text = "<param-selector param=\"Macro2\" show-popup=\"0\" mapping-index=\"1 + 1\" indirection=\"1\" "
                       "show-prefix=\"1\" arrow-color=\"FF102030\"/>";
    xml_tools::Document document;
    document.parse<0>(text.data());
    Quarvin::JuceQuarvinLib::SShared& shared = builder.GetShared();
    EXPECT_THROW(
        {
            try
            {
                ParamSelector::Create(document.first_node(), "selector", mgr, shared);
            }
            catch (const Quarvin::CException& e)
            {
                EXPECT_NE(std::string(e.what()).find("[ParamSelector] RootComponent should be a JucedViewComp"),
                          std::string::npos);
                throw;
            }
        },
        Quarvin::CException);

    // The same element and shared state now succeed, since only the root's type has changed. The
    // view is declared before the selector made under it and so is destroyed after it.
    DUI::ViewComp view("View Component");
    shared.rootComponent = &view;
    std::unique_ptr<DUI::SmartComponent> made(ParamSelector::Create(document.first_node(), "selector", mgr, shared));
    // The shared state belongs to the builder and outlives this local view, so the root is put
    // back before the view goes out of scope.
    shared.rootComponent = &root;
    auto* selector = dynamic_cast<ParamSelector*>(made.get());
    ASSERT_NE(selector, nullptr);
    const ParamSelector::SAttributes& a = selector->GetAttributes();
    EXPECT_FALSE(a.mShowPopup);
    EXPECT_EQ(a.mMappingIndex, 2);
    EXPECT_EQ(a.mIndirection, 1);
    EXPECT_TRUE(a.mShowPrefix);
    EXPECT_EQ(a.mArrowColour, 0xFF102030u);
    EXPECT_EQ(selector->GetParamName(), "Macro2");
}

struct ArrowCase
{
    const char* name;
    uint32_t colour;
    int width, height;
    bool drawn;
    // Compared only when drawn is true; the undrawn cases leave it empty.
    juce::Rectangle<float> bounds; // of the triangle
};

class SelectorArrow : public Selector, public testing::WithParamInterface<ArrowCase>
{
};

TEST_P(SelectorArrow, IsADownwardTriangleAtTheRightEdge)
{
    const ArrowCase& arrow = GetParam();
    ParamSelector::SAttributes attributes;
    attributes.mArrowColour = arrow.colour;
    ParamSelector selector("selector", mgr, "Macro5", attributes);
    selector.setBounds(0, 0, arrow.width, arrow.height);
    // Setting the bounds is followed by an explicit layout call, and the path is read after that.
    selector.UpdateLayout();
    EXPECT_EQ(!selector.GetArrowPath().isEmpty(), arrow.drawn);
    if (arrow.drawn)
    {
        EXPECT_EQ(selector.GetArrowPath().getBounds(), arrow.bounds);
    }
}

// The triangle is 2 * m1 wide and stops m2 short of the right edge: 100 - 1 - 8 = 91 and 120 - 1 -
// 8 = 111. Both undrawn cases have a zero alpha byte but different colour bits, so the alpha
// decides and not the colour.
INSTANTIATE_TEST_SUITE_P(
    Arrows, SelectorArrow,
    testing::Values(
        // m1 = trunc(100 * 0.08) / 2 = 4, m2 = trunc(100 * 0.02) / 2 = 1, y0 = 12 - 2, y1 = y0 + 4
        ArrowCase{"Coloured", 0xFFFFFFFFu, 100, 24, true, {91.f, 10.f, 8.f, 4.f}},
        ArrowCase{"TextColour", 0x00FFFFFFu, 100, 24, false, {}},
        ArrowCase{"Transparent", 0x00102030u, 100, 24, false, {}},
        // m1 = trunc(9.6) / 2 = 4, m2 = trunc(2.4) / 2 = 1, y0 = 15 - 2, y1 = y0 + 5
        ArrowCase{"Wide", 0xFF000000u, 120, 30, true, {111.f, 13.f, 8.f, 5.f}}),
    [](const testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

} // namespace MacroViewTests
