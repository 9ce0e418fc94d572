// Pickers of the demo part page, built from its files with the real
// controller: the multi-segment envelope's sustain and loop-start points,
// and the voice groups of the SPREAD window.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "UIActions/GroupVoiceManager.h"
#include "VST3/PresetManager.h"
#include "../Widgets/WidgetTestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoPartPickersTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::Combobox;
using Quarvin::JuceQuarvinLib::GroupVoiceManager;

// Part 1's page, built from the demo's files.
class DemoPartPage : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
    }
    SmartComponent* Widget(const char* name) { return editor->GetSlotBuilder(1)->FindWidget(name); }
    Combobox& Box(const char* name)
    {
        auto* box = dynamic_cast<Combobox*>(Widget(name));
        if (box == nullptr)
            throw std::runtime_error(std::string("no combobox ") + name);
        return *box;
    }
    // The drop-down as a musician reads it: '-' greyed out, '*' ticked, '+' free.
    static std::string Offered(Combobox& box)
    {
        std::string shown;
        for (const auto& entry : box.GetMenuEntries())
            shown += entry.ticked ? '*' : (entry.enabled ? '+' : '-');
        return shown;
    }
    uint32_t Id(const std::string& name, uint32_t slot = 1)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
        return id;
    }
    float Value(const std::string& name, uint32_t slot = 1)
    {
        return c->GetParameter(Id(name, slot)).GetValue().GetFloat();
    }
    void Set(const std::string& name, float value, uint32_t slot = 1)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, Id(name, slot), ParamValue(value))) << name;
    }
    // The voices whose EDIT is lit, as "1-3-".
    std::string Lit()
    {
        std::string lit;
        for (int k = 1; k <= 4; ++k)
        {
            auto* edit = dynamic_cast<Button*>(Widget(("Voice " + std::to_string(k) + " Group Edit").c_str()));
            lit += edit == nullptr ? '?' : (edit->GetToggleState() ? char('0' + k) : '-');
        }
        return lit;
    }
    GroupVoiceManager& Groups()
    {
        auto* groups = dynamic_cast<GroupVoiceManager*>(
            editor->GetSlotBuilder(1)->GetShared().namedActions.at("Voice Groups"));
        if (groups == nullptr)
            throw std::runtime_error("no voice groups");
        return *groups;
    }
    void Click(const char* name)
    {
        SmartComponent& button = *Widget(name);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
    }

    std::string part;
};

// One point cannot both sustain and start the loop: each menu greys out the
// point the other holds, and a point left becomes free again.
TEST_F(DemoPartPage, TheMsegPointPickersGreyOutThePointTheOtherHolds)
{
    Combobox& sustain = Box("Mseg Sustain Point");
    Combobox& loop = Box("Mseg Loop Start Point");
    EXPECT_EQ(sustain.GetFaceText(), "Point 6");
    EXPECT_EQ(loop.GetFaceText(), "Point 3");
    // The sound's own points: sustain on 6, the loop from 3.
    EXPECT_EQ(Offered(sustain), "++-++*++");
    EXPECT_EQ(Offered(loop), "++*++-++");

    // The loop's menu moves it to point 4: point 3 is free for the sustain.
    loop.OnMenuResult(4);
    EXPECT_FLOAT_EQ(c->GetParameter(Id("mseg_loop_start")).GetValue().GetFloat(), 3.0f / 7.0f);
    EXPECT_EQ(Offered(sustain), "+++-+*++");
    EXPECT_EQ(Offered(loop), "+++*+-++");

    // A value from elsewhere (a preset, the host, the editor's double-click)
    // greys out the new point and frees the one it left.
    ASSERT_EQ(c->setParamNormalized(Id("mseg_sustain"), 6.0 / 7.0), Steinberg::kResultOk);
    EXPECT_EQ(sustain.GetFaceText(), "Point 7");
    EXPECT_EQ(Offered(sustain), "+++-++*+");
    EXPECT_EQ(Offered(loop), "+++*++-+");
}

// The pickers belong to the point editor: the pen's tools take their place.
TEST_F(DemoPartPage, TheMsegPointPickersShowWithThePointEditorOnly)
{
    SmartComponent* pickers = Widget("Mseg Point Pickers");
    ASSERT_NE(pickers, nullptr);
    const auto shown = [&] {
        return std::string(pickers->isVisible() ? "P" : "-") + (Widget("Mseg Draw Tools")->isVisible() ? "D" : "-");
    };
    EXPECT_EQ(shown(), "P-");
    Click("Mseg Draw Tab");
    EXPECT_EQ(shown(), "-D");
    Click("Mseg Edit Tab");
    EXPECT_EQ(shown(), "P-");
}

// EDIT lights the voices of its voice's group, names the group and hands
// the tune and cutoff knobs that group's settings; the window opens on
// voice 1's group.
TEST_F(DemoPartPage, TheSpreadWindowsEditButtonsChooseTheGroupTheKnobsEdit)
{
    Set("Voice3_Group", 1.0f / 3.0f);
    Set("Voice4_Group", 1.0f / 3.0f);
    Click("Voice 1 Group Edit");
    EXPECT_EQ(Lit(), "12--");
    EXPECT_EQ(Widget("Voice Group Editing")->GetText(), "G1");

    Click("Voice 3 Group Edit");
    EXPECT_EQ(Lit(), "--34");
    EXPECT_EQ(Widget("Voice Group Editing")->GetText(), "G2");
    // A turn of the knobs edits group 2 alone.
    auto* tune = dynamic_cast<IViewControlled*>(Widget("Voice Group Tune"));
    auto* cutoff = dynamic_cast<IViewControlled*>(Widget("Voice Group Cutoff"));
    ASSERT_NE(tune, nullptr);
    ASSERT_NE(cutoff, nullptr);
    tune->SetValueOnAll(true, 0.75f);
    cutoff->SetValueOnAll(true, 0.25f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Tune"), 0.75f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Cutoff"), 0.25f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup1_Tune"), 0.5f) << "group 1 keeps its tune";
    EXPECT_FLOAT_EQ(Value("VoiceGroup1_Cutoff"), 0.5f);

    // Opened again, the window edits voice 1's group.
    Click("Spread Button");
    EXPECT_EQ(Lit(), "12--");
    EXPECT_EQ(Widget("Voice Group Editing")->GetText(), "G1");
    tune->SetValueOnAll(true, 0.25f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup1_Tune"), 0.25f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Tune"), 0.75f);
}

// A voice's box offers the groups in use and a new one; the new group is the
// lowest free one and starts as a copy of the edited group, in this page's
// part whatever part the macros last addressed.
TEST_F(DemoPartPage, ANewVoiceGroupStartsAsACopyOfTheEditedOne)
{
    if (c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "no second part";
    Set("VoiceGroup1_Tune", 0.875f);
    Set("VoiceGroup1_Cutoff", 0.125f);
    Set("Voice4_Group", 2.0f / 3.0f);
    GroupVoiceManager& groups = Groups();
    const auto items = [&groups] {
        std::string shown;
        for (juce::PopupMenu::MenuItemIterator it(groups.BuildGroupMenu()); it.next();)
            if (!it.getItem().isSeparator && !it.getItem().isSectionHeader)
                shown += it.getItem().text.toStdString() + ";";
        return shown;
    };
    EXPECT_EQ(items(), "G1;G3;Create New group;");
    ASSERT_NE(c->GetPluginPresetManager(), nullptr);
    c->GetPluginPresetManager()->SetEditedPart(2);
    Click("Voice 1 Group Edit");

    groups.OnGroupMenuResult(1, 5); // voice 2, "Create New group"
    EXPECT_EQ(Box("Voice 2 Group Box").GetFaceText(), "G2");
    EXPECT_FLOAT_EQ(Value("Voice2_Group"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Tune"), 0.875f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Cutoff"), 0.125f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup2_Tune", 2), 0.5f) << "part 2's groups stay";
    EXPECT_EQ(Lit(), "-2--") << "the new group is the one edited";
    EXPECT_EQ(Widget("Voice Group Editing")->GetText(), "G2");
    EXPECT_EQ(items(), "G1;G2;G3;Create New group;");

    // An existing group: the voice joins it, nothing is copied.
    Set("VoiceGroup3_Tune", 0.5f);
    groups.OnGroupMenuResult(0, 3); // voice 1, G3
    EXPECT_FLOAT_EQ(Value("Voice1_Group"), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value("VoiceGroup3_Tune"), 0.5f);
    EXPECT_EQ(Lit(), "1--4");
    // Dismissed, the menu changes nothing.
    groups.OnGroupMenuResult(2, 0);
    EXPECT_FLOAT_EQ(Value("Voice3_Group"), 0.0f);
    EXPECT_EQ(Lit(), "1--4");
}

// Through the plug-in's audio path: part 1's voices, moved by their boxes'
// menus to a group tuned an octave up, play middle C an octave higher.
TEST_F(DemoPartPage, VoicesMovedToATunedGroupPlayItsTune)
{
    if (c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "no second part";
    // A plain sine in part 1 alone.
    Set("osc1_wave", 0.0f);
    Set("osc2_level", 0.0f);
    Set("filter_cutoff", 1.0f);
    Set("part_mute", 1.0f, 2);
    GroupVoiceManager& groups = Groups();
    groups.OnGroupMenuResult(0, 5); // voice 1 to a new group: G2, a copy of G1
    Set("VoiceGroup2_Tune", 1.0f);  // an octave up
    for (int voice = 1; voice < 4; ++voice)
        groups.OnGroupMenuResult(voice, 2); // the others join G2
    EXPECT_EQ(Lit(), "1234");
    EXPECT_EQ(Widget("Voice Group Editing")->GetText(), "G2");
    const std::vector<float> played = RenderNote(*c);
    long crossings = 0;
    for (std::size_t i = played.size() / 2 + 1; i < played.size(); ++i)
        crossings += (played[i] >= 0.0f) != (played[i - 1] >= 0.0f) ? 1 : 0;
    const double seconds = static_cast<double>(played.size() / 2) / 48000.0;
    EXPECT_NEAR(static_cast<double>(crossings), 2.0 * 523.25 * seconds, 3.0) << "C5, not middle C";
}

} // namespace DemoPartPickersTestsLocal
