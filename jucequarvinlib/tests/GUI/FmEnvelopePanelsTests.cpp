// The FM part's envelope panel, in the editor the host opens on a sound that
// plays the FM instrument: its tabs show the amp or the index envelope, the
// index envelope shows a panel of its own while it is off, and while it is on
// one of three editors, each editing the parameters the engine plays.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Preset/PresetTables.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"
#include "Widgets/Button.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace FmEnvelopePanelsTestsLocal
{

namespace
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

class FmEnvelopePanel : public DemoMainEditorFixture
{
protected:
    // The sound's index envelope switch, as the preset holds it.
    void Open(float indexEnvelopeOn)
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        J::PresetData preset = TwoPartSound(J::kFmInstrumentId, "FM Envelopes");
        preset.mValues["_Slot1_fm_ienv_on"] = indexEnvelopeOn;
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(preset, true));
        fm = hostEditor->GetSlotBuilder(1);
        page = hostEditor->GetRootView()->FindChild("Slot 1 View", true);
        ASSERT_NE(page, nullptr);
    }

    uint32_t Id(const char* param)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(1, param, id)) << param;
        return id;
    }
    float Value(const char* param)
    {
        const uint32_t id = Id(param);
        return id == kInvalidParamId ? -1.0f : static_cast<float>(c->GetParamValue(id));
    }
    // A value written from outside the editor (the host, automation).
    void Write(const char* param, float value)
    {
        const uint32_t id = Id(param);
        ASSERT_NE(id, kInvalidParamId);
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, id, ParamValue(value))) << param;
    }
    SmartComponent* Widget(const std::string& name)
    {
        SmartComponent* widget = fm->FindWidget(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // On screen: it and every parent up to the part's page are visible.
    bool Shown(const std::string& name)
    {
        SmartComponent* widget = Widget(name);
        if (widget == nullptr)
            return false;
        for (juce::Component* at = widget; at != nullptr && at != page; at = at->getParentComponent())
            if (!at->isVisible())
                return false;
        return true;
    }
    // The mouse at the widget's centre reaches it: nothing of the page lies over it.
    bool Reachable(SmartComponent& widget)
    {
        const auto centre = page->getLocalPoint(&widget, widget.getLocalBounds().getCentre());
        juce::Component* hit = page->getComponentAt(centre);
        return hit == &widget || widget.isParentOf(hit);
    }
    void Click(const std::string& name)
    {
        auto* button = dynamic_cast<J::Button*>(Widget(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(Shown(name)) << name << " is clicked where it cannot be seen";
        ASSERT_TRUE(Reachable(*button)) << name << " lies under another component";
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
    }
    // Drags a fader or knob from its centre by (dx, dy), in two moves.
    void Drag(const std::string& name, float dx, float dy)
    {
        SmartComponent* widget = Widget(name);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(Shown(name)) << name << " is dragged where it cannot be seen";
        ASSERT_TRUE(Reachable(*widget)) << name << " lies under another component";
        const juce::Point<float> from = widget->getLocalBounds().getCentre().toFloat();
        const juce::Point<float> to = from + juce::Point<float>(dx, dy);
        const auto at = [widget, from](juce::Point<float> position) {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent(source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                    0.0f, widget, widget, now, from, now, 1, position != from);
        };
        widget->mouseDown(at(from));
        widget->mouseDrag(at((from + to) / 2.0f));
        widget->mouseDrag(at(to));
        widget->mouseUp(at(to));
    }
    // Up by 40 pixels: a knob or a vertical fader rises.
    void DragUp(const std::string& name) { Drag(name, 0.0f, -40.0f); }
    // "101": which of the named components are on screen.
    std::string Which(const std::vector<std::string>& names)
    {
        std::string text;
        for (const auto& name : names)
            text += Shown(name) ? '1' : '0';
        return text;
    }

    UIBuilder* fm = nullptr;
    SmartComponent* page = nullptr;
};

const std::vector<std::string> kPages = {"FM Amp Env Page", "FM Index Env Page"};
const std::vector<std::string> kOffOn = {"FM Index Off Panel", "FM Index Off Note", "FM Index On Panel", "FM Index Views"};
const std::vector<std::string> kEditors = {"FM Index Draw View", "FM Index Fader View", "FM Index Knob View"};

// The tabs on the plate show one envelope at a time, and the amp's faders
// edit the amp envelope the engine plays.
TEST_F(FmEnvelopePanel, TheTabsShowTheAmpOrTheIndexEnvelope)
{
    Open(1.0f);
    if (fm == nullptr)
        return;
    EXPECT_EQ(Which(kPages), "01") << "the sound opens on the index envelope";
    Click("FM Env Amp Tab");
    EXPECT_FLOAT_EQ(Value("FM Env Page"), 0.0f);
    EXPECT_EQ(Which(kPages), "10");
    for (const char* fader : {"FM Amp Attack Fader", "FM Amp Release Fader"})
    {
        SCOPED_TRACE(fader);
        const float attack = Value("fm_attack"), release = Value("fm_release");
        // A bar fader rises to the right.
        if (SmartComponent* bar = Widget(fader))
            Drag(fader, static_cast<float>(bar->getWidth()) / 3.0f, 0.0f);
        const bool isAttack = std::string(fader) == "FM Amp Attack Fader";
        EXPECT_GT(Value(isAttack ? "fm_attack" : "fm_release"), (isAttack ? attack : release) + 0.1f);
        EXPECT_FLOAT_EQ(Value(isAttack ? "fm_release" : "fm_attack"), isAttack ? release : attack);
    }
    Click("FM Env Index Tab");
    EXPECT_FLOAT_EQ(Value("FM Env Page"), 1.0f);
    EXPECT_EQ(Which(kPages), "01");
    // From outside the editor the page follows too.
    Write("FM Env Page", 0.0f);
    EXPECT_EQ(Which(kPages), "10");
}

// Off, the index envelope shows its off panel and a word on the plate in
// place of an editor; the panel's button, the plate's ON and the host each
// switch it, and the panel follows.
TEST_F(FmEnvelopePanel, AnIndexEnvelopeThatIsOffShowsItsOffPanel)
{
    Open(0.0f);
    if (fm == nullptr)
        return;
    EXPECT_EQ(Which(kOffOn), "1100");
    Click("FM Index Off Switch");
    EXPECT_FLOAT_EQ(Value("fm_ienv_on"), 1.0f) << "the off panel's button switches the engine's envelope on";
    EXPECT_EQ(Which(kOffOn), "0011");
    EXPECT_TRUE(Shown("FM Index Env Editor"));
    Click("FM Index Env On");
    EXPECT_FLOAT_EQ(Value("fm_ienv_on"), 0.0f);
    EXPECT_EQ(Which(kOffOn), "1100");
    Write("fm_ienv_on", 1.0f);
    EXPECT_EQ(Which(kOffOn), "0011");
    // Switched off while the amp page is shown: the index page shows it off on return.
    Click("FM Env Amp Tab");
    Write("fm_ienv_on", 0.0f);
    EXPECT_FALSE(Shown("FM Index Off Panel")) << "the index page is not on screen";
    Click("FM Env Index Tab");
    EXPECT_EQ(Which(kOffOn), "1100");
}

struct EditorCase
{
    const char* tab;
    const char* shown;      // which of the three editors is on screen
    const char* control;    // a control of that editor
    const char* parameter;  // the parameter it edits
};

class FmIndexEditors : public FmEnvelopePanel, public ::testing::WithParamInterface<EditorCase>
{
};

// Each editor tab shows its editor alone, and that editor's control moves
// the index envelope the engine plays.
TEST_P(FmIndexEditors, ATabShowsItsEditorWhichEditsTheEnvelope)
{
    const EditorCase& e = GetParam();
    Open(1.0f);
    if (fm == nullptr)
        return;
    EXPECT_EQ(Which(kEditors), "100") << "the sound opens on the drawn editor";
    Click(e.tab);
    EXPECT_EQ(Which(kEditors), e.shown);
    const float before = Value(e.parameter);
    DragUp(e.control);
    EXPECT_GT(Value(e.parameter), before + 0.05f) << e.control << " moves " << e.parameter;
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, FmIndexEditors,
    ::testing::Values(EditorCase{"FM Index Faders Tab", "010", "FM Index Level Fader 3", "fm_ienv_l3"},
                      EditorCase{"FM Index Knobs Tab", "001", "FM Index Time Knob 2", "fm_ienv_t2"},
                      EditorCase{"FM Index Knobs Tab", "001", "FM Index Level Knob 4", "fm_ienv_l4"}),
    [](const ::testing::TestParamInfo<EditorCase>& info) {
        std::string name = info.param.control;
        std::erase(name, ' ');
        return name;
    });

// The index envelope keeps its editor across a look at the amp page, and an
// editor chosen while the index page is away is the one shown on return.
TEST_F(FmEnvelopePanel, TheIndexEditorOutlastsALookAtTheAmpPage)
{
    Open(1.0f);
    if (fm == nullptr)
        return;
    Click("FM Index Knobs Tab");
    ASSERT_EQ(Which(kEditors), "001");
    Click("FM Env Amp Tab");
    Click("FM Env Index Tab");
    EXPECT_EQ(Which(kEditors), "001") << "back on the knobs";
    EXPECT_EQ(Which(kOffOn), "0011");
    Click("FM Env Amp Tab");
    Write("FM Index View", 0.5f);
    EXPECT_EQ(Which(kPages), "10") << "the amp page stays";
    Click("FM Env Index Tab");
    EXPECT_EQ(Which(kEditors), "010") << "the faders, chosen meanwhile";
}

}  // namespace

}  // namespace FmEnvelopePanelsTestsLocal
