/*
 * Drives a modulation manager through complete XML interfaces and checks what its buttons, knobs,
 * signals and menus do. MatrixBuilder plays the plug-in: it keeps the parameter values in a map,
 * hands out controllers that read that map, and tells the bound views when a value changes. The
 * fixture's Build writes an interface with three source buttons, two destination knobs and two
 * select buttons around a manager titled "mm", then looks the manager up and starts logging its
 * FocusedSrc signal. Tests must call Build first, then move the selector parameters or call the
 * manager's handlers, and read the result from the widgets, the map or the log.
 */
#include "UIActions/Modulation/ModulationManager.h"

#include "XmlActionTestSupport.h"

#include "DeclarativeUI/ModulationManagerDest.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Widgets/ButtonControlled.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using XmlActionTests::FakeParam;

namespace
{

// Controllers that follow their binding when the manager moves it to another
// cell, and tell every view of a parameter about a change, as the plug-in does.
class MatrixBuilder;

// A controller stores no value of its own: every read goes to the builder's map under the current
// mId. Rewriting mId is therefore all it takes to bind the controller, and the widget using it, to
// another cell.
class MovableController : public IParameterController
{
public:
    MovableController(uint32_t id, MatrixBuilder& owner, IViewControlled* view) : mId(id), mOwner(owner), mView(view) {}
    uint32_t GetParamId() const override { return mId; }
    float GetValue() const override;
    float GetDefaultValue() const override { return 0.5f; }
    const std::string& GetName() const override { return mName; }
    const std::string& GetDisplayName() const override { return mName; }
    std::string GetValueText() const override { return {}; }
    bool IsItemList() const override { return !Param().items.empty(); }
    const std::vector<std::string>& GetItemList() const override { return Param().items; }
    int32_t GetNbDiscreteValues() const override { return Param().discreteCount; }
    int32_t GetDiscreteIndex() const override
    {
        // The 0 to 1 value is spread over n - 1 intervals and rounded. With 4 values, 1/3 becomes
        // 1/3 * 3 = 1. A count of 0 or 1 has no interval to scale by and gives index 0.
        const int32_t n = GetNbDiscreteValues();
        return n <= 1 ? 0 : static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(n - 1)));
    }
    uint32_t GetEngineParamId() const override { return mId; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    void SetValueFromGui(bool refresh, float value) override;
    void SetValueData(const uint8_t*, std::size_t, bool) override {}

    uint32_t mId;
    IViewControlled* View() const { return mView; }

private:
    // Const, yet it returns a writable reference, because the value belongs to the builder and not
    // to the controller.
    FakeParam& Param() const;
    MatrixBuilder& mOwner;
    IViewControlled* mView;
    std::string mName = "param";
};

class MatrixBuilder : public UIBuilder
{
public:
    explicit MatrixBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0)
    {
        Actions::RegisterUIActions();
    }
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        auto* controller = new MovableController(id, *this, view);
        controllers.push_back(controller);
        return controller;
    }
    void SetParameterControllerId(IParameterController* controller, uint32_t id) override
    {
        // The cast holds because CreateParameterController makes nothing but MovableController. No
        // view is told here; the new cell is seen at the next read through the controller.
        static_cast<MovableController*>(controller)->mId = id;
    }
    void Change(uint32_t id, float value)
    {
        // The value is stored before any view is told, so a view that reads back during its update
        // gets the new value.
        params[id].value = value;
        log.push_back(std::to_string(id) + "=" + std::to_string(value));
        // The loop walks a copy because a view's update may end up creating controllers, and a
        // push_back on the member vector would invalidate the iterators. The id is compared at
        // each turn, so a controller moved by an earlier update is matched under its new id.
        const auto copy = controllers;
        for (auto* controller : copy)
            if (controller->mId == id && controller->View())
                controller->View()->UpdateViewFromModel(id);
    }
    bool BuildText(const std::string& text)
    {
        // The folder joins the resource paths before the build, since the interface text is
        // written into it as test_gui.xml.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        return BuildUI(mFolder.Write("test_gui.xml", text), "", true);
    }
    // Holds the only copy of each value. A std::map keeps references to its elements valid when
    // other ids are added, which the references handed out by Param rely on.
    std::map<uint32_t, FakeParam> params;
    std::vector<MovableController*> controllers;
    std::vector<std::string> log;

private:
    JuceTestSupport::TempFolder mFolder;
};

float MovableController::GetValue() const
{
    return Param().value;
}
FakeParam& MovableController::Param() const
{
    // Indexing the map creates a default entry for an id not seen before, so a controller moved to
    // a new id can be read at once.
    return mOwner.params[mId];
}
void MovableController::SetValueFromGui(bool refresh, float value)
{
    // With refresh, the write goes through Change and reaches every view of the id. Without it,
    // only the map is altered and the views keep what they show.
    if (refresh)
        mOwner.Change(mId, value);
    else
        mOwner.params[mId].value = value;
}

// A destination widget: its value, then the amount it shows.
class DestKnob : public SmartComponent, public IViewControlled, public ModulationManagerDest
{
public:
    // The ids arrive in the order of the XML: the knob's own parameter first, the amount second.
    DestKnob(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent(name), IViewControlled(generator, ids, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
    // An index into the knob's ids, not a parameter id: for ids {1, 100} it points at 100. The two
    // getters after it return -1 because the knob carries neither of those parameters.
    int32_t GetAmountParamIdx() override { return 1; }
    int32_t GetActivatedParamIdx() override { return -1; }
    int32_t GetAssignedParamIdx() override { return -1; }
    void SetDestIndex(std::size_t index) override { destIndex = index; }
    float GetNeutralAmount() override { return 0.5f; }
    void SetAssignMode(bool on) override { shown = on; }
    // Looks the id up at each call, so it shows the cell the manager last bound the knob to, not
    // the one written in the XML.
    uint32_t AmountId() const { return GetParamIdFromIdx(1); }

    // Starts at a value that neither destination can have, so a test can tell that the manager has
    // set it.
    std::size_t destIndex = 99;
    bool shown = false;
};

void RegisterDestKnob()
{
    // Component creators are registered on UIBuilder itself and outlive a test, while SetUp runs
    // before each one. The flag keeps the registration to a single time per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    UIBuilder::RegisterComponentCreator("test-destknob",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&) {
                                            const auto record =
                                                ParametersAttributes::GetParameterAttribute(node, title, shared);
                                            return static_cast<SmartComponent*>(
                                                new DestKnob(title, shared.generator, record.paramIds));
                                        });
}

constexpr uint32_t kAmount = 100;  // 3 sources x 2 destinations: 100..105
// Both selectors keep step 0 for "none", so index k sits on step k + 1. Source 2 is step 3 of 0 to
// 3, which is the value 1.0.
constexpr uint32_t kSrc = 200;
constexpr uint32_t kDest = 201;

// The text in rest lands just before the closing "/>". The knobs use this to nest children: their
// rest opens with ">" and ends with "</test-destknob", which leaves "</test-destknob/>" for
// ReplaceSelfClosing to repair.
std::string Box(const std::string& element, const std::string& title, int x, const std::string& rest)
{
    return "<" + element + " title=\"" + title + "\" x=\"" + std::to_string(x) + "\" y=\"0\" w=\"10\" h=\"10\" " +
           rest + "/>";
}

class Modulation : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDestKnob(); }

    // An empty children or params string selects the default block, so a test spells out only the
    // part it changes. The default srcValues of 4 is the three sources plus "none".
    bool Build(const std::string& attributes = "", const std::string& children = "", int srcValues = 4,
               const std::string& params = "")
    {
        // 0.5 is the neutral amount the knobs report, so a test starts with nothing assigned in
        // any of the six cells.
        for (uint32_t id = kAmount; id < kAmount + 6; ++id)
            builder.params[id].value = 0.5f;
        builder.params[kSrc].discreteCount = srcValues;
        // The names follow the selector's steps, so source k is called items[k + 1]: source 0 is
        // LFO and source 2 is Velocity.
        builder.params[kSrc].items = {"None", "LFO", "Env", "Velocity"};
        builder.params[kDest].discreteCount = 3;
        std::string components;
        for (int s = 0; s < 3; ++s)
            components += Box("buttoncontrolled", "s" + std::to_string(s), s * 10, "param=\"200\" toggle=\"1\"");
        for (int d = 0; d < 2; ++d)
        {
            // Both knobs name parameter 100 as their amount. It is the manager that moves each one
            // to its own cell, which is why the tests check AmountId after a selection.
            components += Box("test-destknob", "d" + std::to_string(d), 40 + d * 10,
                              "><params><multiple_params param=\"" + std::to_string(1 + d) +
                                  "\"/><multiple_params param=\"100\"/></params></test-destknob");
            components += Box("buttoncontrolled", "sel" + std::to_string(d), 70 + d * 10, "param=\"201\" toggle=\"1\"");
        }
        components = ReplaceSelfClosing(components);
        const std::string paramList =
            params.empty() ? "<params><multiple_params param=\"100\" title=\"first-amount\"/>"
                             "<multiple_params param=\"200\" title=\"current-mod-src\"/>"
                             "<multiple_params param=\"201\" title=\"current-mod-dest\"/></params>"
                           : params;
        const std::string body = children.empty() ? "<src title=\"s0\"/><src title=\"s1\"/><src title=\"s2\"/>"
                                                    "<dest title=\"d0\" select=\"sel0\" group=\"1\"/>"
                                                    "<dest title=\"d1\" select=\"sel1\" group=\"2,1\"/>"
                                                  : children;
        const bool built = builder.BuildText(XmlActionTests::Interface(
            components, "<modulationmanager title=\"mm\" " + attributes + ">" + paramList + body +
                            "</modulationmanager>"));
        const auto& actions = builder.GetShared().namedActions;
        const auto it = actions.find("mm");
        // After a refused build there may be no "mm" at all, so the lookup uses find and leaves
        // manager null. Tests that use the manager assert on Build first.
        manager = it == actions.end() ? nullptr : dynamic_cast<ModulationManager*>(it->second);
        // Connected after the build, so anything signalled while the interface was being made is
        // not in the log.
        if (manager)
            log.Int(*manager, "FocusedSrc");
        return built;
    }
    // The knob element above is written with its children: undo the "/>".
    static std::string ReplaceSelfClosing(std::string text)
    {
        const std::string bad = "</test-destknob/>";
        // Each round shortens one match by the stray slash and the result no longer matches, so
        // the loop ends after one round per knob.
        for (auto at = text.find(bad); at != std::string::npos; at = text.find(bad))
            text.replace(at, bad.size(), "</test-destknob>");
        return text;
    }
    template <typename T>
    T* Widget(const std::string& name)
    {
        // An unknown name throws from at(), while a widget of another type comes back as null.
        return dynamic_cast<T*>(builder.GetShared().namedComponents.at(name));
    }
    // Takes the selector's step, not a source index: SelectSrc(0) clears the source and
    // SelectSrc(3) picks source 2. The divisor fits a selector of 4 values, and the one in
    // SelectDest a selector of 3.
    void SelectSrc(int k) { builder.Change(kSrc, static_cast<float>(k) / 3.0f); }
    void SelectDest(int k) { builder.Change(kDest, static_cast<float>(k) / 2.0f); }

    // Declared before the builder, which is given its address, so the root is constructed first
    // and destroyed after it.
    SmartComponent root{"View Component"};
    MatrixBuilder builder{&root};
    ModulationManager* manager = nullptr;
    XmlActionTests::SignalLog log;
};

TEST_F(Modulation, ChoosingASourceShowsItsAmountOnEveryDestination)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    EXPECT_EQ(Widget<DestKnob>("d0")->destIndex, 0u);
    EXPECT_EQ(Widget<DestKnob>("d1")->destIndex, 1u);
    // The manager gives a button the selector value of its own step: source 2 is step 3 of 3,
    // hence 1.0, and destination 0 is step 1 of 2, hence 0.5.
    EXPECT_FLOAT_EQ(Widget<ButtonControlled>("s2")->GetOnValue(), 1.0f);
    EXPECT_FLOAT_EQ(Widget<ButtonControlled>("sel0")->GetOnValue(), 0.5f);

    SelectSrc(3);
    EXPECT_EQ(manager->GetCurrentSrc(), 2);
    // A cell id is 100 + destination * 3 + source. Source 2 gives 102 on destination 0 and 100 + 3
    // + 2 = 105 on destination 1.
    EXPECT_EQ(Widget<DestKnob>("d0")->AmountId(), kAmount + 2);
    EXPECT_EQ(Widget<DestKnob>("d1")->AmountId(), kAmount + 5);
    EXPECT_TRUE(Widget<DestKnob>("d1")->shown);
    SelectSrc(0);
    EXPECT_FALSE(Widget<DestKnob>("d0")->shown);
    // The signal carries the source index plus one, with 0 for no source, so choosing source 2 is
    // logged as 3.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"FocusedSrc(3)", "FocusedSrc(0)"}));
}

TEST_F(Modulation, HoveringASourcePreviewsItAndLeavingRestoresTheCurrentOne)
{
    ASSERT_TRUE(Build("hover-on-src=\"1\"")) << builder.GetLastError();
    SelectSrc(1);
    auto* title = Widget<SmartComponent>("s2");
    const auto event = WidgetTests::MouseAt(*title, {1.0f, 1.0f});
    manager->onSmartComponentMouseEnter(title, event);
    EXPECT_EQ(manager->GetHoveredSrc(), 2);
    // Entering the widget records the hovered source, and the preview is checked once the timer
    // has fired. The test calls the callback by hand instead of waiting for it.
    manager->timerCallback(ModulationManager::kHoverSrcTimer);
    EXPECT_EQ(Widget<DestKnob>("d1")->AmountId(), kAmount + 5);
    manager->onSmartComponentMouseExit(title, event);
    manager->timerCallback(ModulationManager::kHoverSrcTimer);
    // The knob goes back to source 0 on destination 1, which is cell 100 + 3 + 0.
    EXPECT_EQ(Widget<DestKnob>("d1")->AmountId(), kAmount + 3);
    EXPECT_EQ(manager->GetCurrentSrc(), 0);
    // The order of the list is select source 0, preview source 2, then the return to source 0,
    // which is signalled twice. As the whole list is compared, that repeat is part of the expected
    // behaviour.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"FocusedSrc(1)", "FocusedSrc(3)", "FocusedSrc(1)", "FocusedSrc(1)"}));
}

TEST_F(Modulation, ASourceAndADestinationAreNeverCurrentTogether)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    SelectSrc(1);
    // Step 2 of the destination selector is destination 1. Choosing it drops the source, so the
    // knobs leave the assign display as well.
    SelectDest(2);
    EXPECT_EQ(manager->GetCurrentDest(), 1);
    EXPECT_EQ(manager->GetCurrentSrc(), -1);
    EXPECT_FALSE(Widget<DestKnob>("d0")->shown);
    SelectSrc(3);
    EXPECT_EQ(manager->GetCurrentDest(), -1);
    EXPECT_EQ(manager->GetCurrentSrc(), 2);
    EXPECT_EQ(log.lines.back(), "FocusedSrc(3)");
}

TEST_F(Modulation, SourceButtonsAndSignalsTellWhatIsAssignedToTheShownDestination)
{
    ASSERT_TRUE(Build("src-color-assigned=\"FFFF8000\" src-color-default=\"FF808080\" signal-assigned-to-dst=\"1\""))
        << builder.GetLastError();
    log.lines.clear();
    SSignalSlotEntry entry;
    ASSERT_TRUE(manager->GetSignal("SrcAssignedToCurrentDst", entry));
    std::vector<std::string> assigned;
    // The any_cast needs the exact signal type and throws on another one. The signal passes the
    // assigned flag first and the source second; the lambda swaps them, so "1:1" reads as source
    // 1, assigned.
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect([&](int a, int s) {
        assigned.push_back(std::to_string(s) + ":" + std::to_string(a));
    });
    // Written straight into the map, so no view hears of it. The manager has to read the amounts
    // itself when the destination is chosen on the next line.
    builder.params[kAmount + 3 + 1].value = 0.8f;  // source 1 on destination 1
    SelectDest(2);
    EXPECT_EQ(Widget<Button>("s1")->GetOffTextColour(), 0xFFFF8000u);
    EXPECT_EQ(Widget<Button>("s0")->GetOffTextColour(), 0xFF808080u);
    // Choosing a destination reports each source once, in index order, whether it is assigned or
    // not.
    EXPECT_EQ(assigned, (std::vector<std::string>{"0:0", "1:1", "2:0"}));
    assigned.clear();
    // Id 105 is source 2 on destination 1, the shown one, so only that source is reported. The
    // test leaves the map at the neutral 0.5, so it is the 0.1 handed to the slot that makes the
    // source count as assigned.
    XmlActionTests::CallSlot(*manager, "SrcAmountChanged", static_cast<int>(kAmount + 3 + 2), 0.1f);
    EXPECT_EQ(assigned, std::vector<std::string>{"2:1"});
    EXPECT_EQ(Widget<Button>("s2")->GetOffTextColour(), 0xFFFF8000u);
    assigned.clear();
    // The id just past the block, and negative ones, are not cells.
    XmlActionTests::CallSlot(*manager, "SrcAmountChanged", static_cast<int>(kAmount + 6), 0.1f);
    XmlActionTests::CallSlot(*manager, "SrcAmountChanged", -5, 0.1f);
    EXPECT_TRUE(assigned.empty());
}

TEST_F(Modulation, RemovalMenuListsAssignedSourcesAndClearsThem)
{
    ASSERT_TRUE(Build("allow-rm-popup=\"1\"")) << builder.GetLastError();
    // The two amounts lie on either side of the neutral 0.5, so a negative modulation must be
    // listed just like a positive one.
    builder.params[kAmount + 0].value = 0.9f;  // source 0 and 2 on destination 0
    builder.params[kAmount + 2].value = 0.1f;
    manager->OpenRemovalMenu(0, nullptr);
    EXPECT_EQ(manager->GetCurrentDest(), 0);
    std::vector<std::string> items;
    // The iterator also returns the header and the separator, both with item id 0. The entries
    // that can be chosen are numbered from 1 in source order, with "Remove All" after the last.
    for (juce::PopupMenu::MenuItemIterator it(manager->GetLastMenu()); it.next();)
        items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"0 Modulators", "1 Remove LFO", "2 Remove Velocity", "0 ",
                                               "3 Remove All"}));
    // The list holds selector steps, so 1 is source 0 and 3 is source 2. The last argument is the
    // chosen menu id: 2 takes the second entry, step 3, and resets cell 102 alone.
    manager->ApplyRemoval(0, {1, 3}, 2);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 2].value, 0.5f);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 0].value, 0.9f);
    // A JUCE menu closed without a choice returns 0, and this must change nothing.
    manager->ApplyRemoval(0, {1}, 0);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 0].value, 0.9f);
    // 3 is one past the two listed sources, the id of "Remove All". It resets the cells of both.
    manager->ApplyRemoval(0, {1, 3}, 3);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 0].value, 0.5f);
    manager->OpenRemovalMenu(1, nullptr);
    juce::PopupMenu::MenuItemIterator none(manager->GetLastMenu());
    ASSERT_TRUE(none.next());
    EXPECT_EQ(none.getItem().text, "No modulation assigned");
    EXPECT_FALSE(none.getItem().isEnabled);
}

TEST_F(Modulation, OnlyOneSourceDestinationDropsTheOthersOnClick)
{
    ASSERT_TRUE(Build("", "<src title=\"s0\"/><src title=\"s1\"/><src title=\"s2\"/>"
                          "<dest title=\"d0\" only-one-src=\"1\"/><dest title=\"d1\"/>"))
        << builder.GetLastError();
    // Every cell is moved off neutral, so a reset of the wrong one would show up.
    for (uint32_t id = kAmount; id < kAmount + 6; ++id)
        builder.params[id].value = 0.7f;
    auto* knob = Widget<DestKnob>("d0");
    const auto event = WidgetTests::MouseAt(*knob, {2.0f, 2.0f});
    manager->onSmartComponentClicked(knob, event);  // no current source: nothing
    EXPECT_FLOAT_EQ(builder.params[kAmount].value, 0.7f);
    // Step 2 is source 1. The click on d0 therefore keeps cell 101 and returns 100 and 102 to
    // neutral, while cell 103 belongs to d1 and stays.
    SelectSrc(2);
    manager->onSmartComponentClicked(knob, event);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 0].value, 0.5f);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 1].value, 0.7f);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 2].value, 0.5f);
    EXPECT_FLOAT_EQ(builder.params[kAmount + 3].value, 0.7f);  // the other destination
}

TEST_F(Modulation, TransferSlotReachesEveryMemberOfTheGroup)
{
    ASSERT_TRUE(Build("", "<src title=\"s0\" group=\"2\"/><src title=\"s1\"/><src title=\"s2\"/>"
                          "<dest title=\"d0\" group=\"1\"/><dest title=\"d1\" group=\"3,2\"/>"
                          "<misc title=\"sel0\" group=\"2\"/>"
                          "<slot title=\"Widen\" transfer-to-group=\"2\" slot=\"SetWidth\" type=\"int\"/>"))
        << builder.GetLastError();
    // The manager exposes "Widen" and passes its argument on to SetWidth of each member of group
    // 2. The members here are a source, a destination with two groups and a misc component; the
    // others keep the width of 10 that Box wrote.
    XmlActionTests::CallSlot(*manager, "Widen", 33);
    EXPECT_EQ(Widget<SmartComponent>("s0")->getWidth(), 33);
    EXPECT_EQ(Widget<SmartComponent>("d1")->getWidth(), 33);
    EXPECT_EQ(Widget<SmartComponent>("sel0")->getWidth(), 33);
    EXPECT_EQ(Widget<SmartComponent>("s1")->getWidth(), 10);
    EXPECT_EQ(Widget<SmartComponent>("d0")->getWidth(), 10);
}

// One interface that must not build. Empty strings fall back to Build's defaults, so a case shows
// only what makes it fail.
struct Refusal
{
    const char* label;
    std::string attributes;
    std::string children;
    int srcValues;
    std::string params;
    // Searched for inside the last error, so it may be just a part of the message.
    std::string error;
};

class ModulationRefusals : public Modulation, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ModulationRefusals, FailTheBuildWithTheirMessage)
{
    EXPECT_FALSE(Build(GetParam().attributes, GetParam().children, GetParam().srcValues, GetParam().params));
    EXPECT_NE(builder.GetLastError().find(GetParam().error), std::string::npos) << builder.GetLastError();
}

// Shared by the cases whose subject is something other than the sources.
const std::string kSrcs = "<src title=\"s0\"/><src title=\"s1\"/><src title=\"s2\"/>";

// Sources and destinations come from the node or from its style, never both:
// an empty element of the node reserves an index, so it counts.
TEST_F(Modulation, StyleAddsNoDestinationsOrSourcesAfterTheNodes)
{
    // The fragment stays in scope through both builds, because its root node is registered as the
    // style.
    JuceTestSupport::XmlFragment style{R"(<predefined-style title="MM"><dest title="d1"/><src title="s2"/></predefined-style>)"};
    builder.GetShared().predefinedStyles["MM"] = style.Root();
    for (const auto& [children, error] : std::vector<std::pair<std::string, std::string>>{
             {kSrcs + "<dest/>", "mm: can't have dest nodes in the predefined-style if there are dests"},
             {"<src/>", "mm: can't have src nodes in the predefined-style if there are srcs"}})
    {
        EXPECT_FALSE(Build("predefined-style=\"MM\"", children)) << children;
        EXPECT_NE(builder.GetLastError().find(error), std::string::npos) << builder.GetLastError();
    }
}

// The selector needs one value more than there are sources, which is why 3 values for 3 sources
// are refused. In DestWithoutAmount, s0 is a button and so offers no amount parameter.
// SlotTypeIsExact differs from a valid type only by its capital letter, and SignalOverNoWidget
// names a group that no widget belongs to.
INSTANTIATE_TEST_SUITE_P(
    ModulationManager, ModulationRefusals,
    ::testing::Values(
        Refusal{"WrongSourceCount", "", "", 3, "",
                "mm: modulationmanager has 3 sources, but the param for current mod source has 3 discrete values. "
                "It should have 4 values."},
        Refusal{"OneParameter", "", "", 4, "<params><multiple_params param=\"100\" title=\"first-amount\"/></params>",
                "mm: ModulationManager requires at least 2 parameters"},
        Refusal{"TransparentWhite", "src-color-default=\"00FFFFFF\"", "", 4, "",
                "Cannot use transparentwhite colour for attribute src-color-default on component "
                "modulationmanageras it is the default value"},
        Refusal{"DestWithoutAmount", "", kSrcs + "<dest title=\"s0\"/><dest title=\"d1\"/>", 4, "",
                "mm: Component s0 doesn't have a parameter for modulation amount."},
        Refusal{"MissingDest", "", kSrcs + "<dest title=\"nope\"/><dest title=\"d1\"/>", 4, "",
                "mm: Component nope not found."},
        Refusal{"FourGroups", "", kSrcs + "<dest title=\"d0\" group=\"1,2,3,4\"/><dest title=\"d1\"/>", 4, "",
                "mm: dests are currently limited to 3 groups maximum."},
        Refusal{"TitleNotAButton", "", "<src title=\"d0\"/><src/><src/><dest title=\"d1\"/><dest/>", 4, "",
                "mm: src: Component d0 not a buttoncontrolled."},
        Refusal{"SelectOnAnotherParameter", "", kSrcs + "<dest title=\"d0\" select=\"s0\"/><dest title=\"d1\"/>", 4,
                "",
                "mm: dest 0: 'select' component s0 should be a buttoncontrolled connected to the current-mod-dest "
                "param."},
        Refusal{"SlotTypeIsExact", "",
                kSrcs + "<dest title=\"d0\"/><dest title=\"d1\"/>"
                        "<slot title=\"X\" transfer-to-group=\"0\" slot=\"SetWidth\" type=\"Int\"/>",
                4, "", "mm: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        Refusal{"SignalOverNoWidget", "",
                kSrcs + "<dest title=\"d0\"/><dest title=\"d1\"/>"
                        "<signal title=\"Any\" from-group=\"7\" signal=\"WidthChanged\" type=\"int\" combine=\"Or\"/>",
                4, "", "nb-generated-slots"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
