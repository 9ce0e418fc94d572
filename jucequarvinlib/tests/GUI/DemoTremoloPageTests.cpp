// The demo part page's tremolo, built from its files with the real
// controller: the drawing over the phase knob and the knob's own signals.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "UISliders/ISlider.h"
#include "VST3/MessageThread.h"
#include "DeclarativeUI/Signals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoTremoloPageTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

juce::MouseEvent At(juce::Component& on, juce::Point<float> where, juce::Point<float> down, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on,
                            &on, now, down, now, 1, dragged);
}

juce::MouseEvent Pointing(juce::Component& on, juce::ModifierKeys modifiers)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre{on.getWidth() / 2.0f, on.getHeight() / 2.0f};
    return juce::MouseEvent(source, centre, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on, now, centre, now, 0,
                            false);
}

struct WheelNotch
{
    const char* name;
    float deltaY;
    juce::ModifierKeys modifiers;
    const char* hint;  // the hint line after the notch
};

} // namespace

// The part page of part 1, built from the demo's files, with a host that
// records the gestures it is sent.
class TremoloPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        Quarvin::JuceQuarvinLib::InstallSoundStore();
        TestRoot();
        c.reset(new StoreController());
        c->initialize(nullptr);
        const std::string part = c->GetSlot(1).mInstrumentName;
        if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "trem_phase", phase))
            GTEST_SKIP() << "the demo engine is not built: no parts";
        access = std::make_unique<ScopedMessageThreadAccess>();
        c->setComponentHandler(&host);
        editor = std::make_unique<ControllerEditor>(*c);
        ASSERT_TRUE(editor->LoadGuiDescription(false)) << editor->GetBuilder()->GetLastError();
        ASSERT_TRUE(editor->BuildSlotGui(1, part, false))
            << (editor->GetSlotBuilder(1) ? editor->GetSlotBuilder(1)->GetLastError() : std::string());
        knob = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(Widget("Tremolo Phase"));
        ASSERT_NE(knob, nullptr);
    }
    void TearDown() override
    {
        editor.reset();
        if (c)
            c->setComponentHandler(nullptr);
        access.reset();
    }
    SmartComponent* Widget(const char* name) { return editor->GetSlotBuilder(1)->FindWidget(name); }

    ControllerPtr c;
    uint32_t phase = kInvalidParamId;
    RecordingComponentHandler host;
    std::unique_ptr<ScopedMessageThreadAccess> access;
    std::unique_ptr<ControllerEditor> editor;
    Quarvin::JuceQuarvinLib::Sliders::ISlider* knob = nullptr;
};

// The drawing is a mask over the phase knob: a mouse dispatcher hands its
// drags, press and release on to the knob. The drawing is a plain component,
// not a slider: its release must reach its listeners as a slider's does, or
// the knob's edit gesture stays open in the host.
TEST_F(TremoloPage, ADragOnTheDrawingMovesThePhaseInOneClosedGesture)
{
    SmartComponent* mask = Widget("Tremolo Shape Drag");
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(mask), nullptr) << "a plain component";
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, phase, ParamValue(0.5f)));
    host.gestures.clear();

    const juce::Point<float> down{mask->getWidth() / 2.0f, mask->getHeight() * 0.75f};
    const juce::Point<float> up{down.x, mask->getHeight() * 0.25f};
    mask->mouseDown(At(*mask, down, down, false));
    for (float y = down.y - 4.0f; y >= up.y; y -= 4.0f)
        mask->mouseDrag(At(*mask, {down.x, y}, down, true));
    mask->mouseUp(At(*mask, up, down, true));

    EXPECT_GT(c->getParamNormalized(phase), 0.5) << "the drag turned the phase";
    int open = 0;
    bool began = false;
    for (const auto& [kind, id] : host.gestures)
        if (id == phase)
        {
            open += kind == 'b' ? 1 : -1;
            began = began || kind == 'b';
            EXPECT_GE(open, 0) << "an end before its begin";
        }
    EXPECT_TRUE(began) << "the phase's edit is a gesture";
    EXPECT_EQ(open, 0) << "every begin of the phase's edit has its end";
}

// The knob's wheel and value signals exist from its construction, as a
// signal made on demand does not. What they tell is tried with the wheel's
// own case of the demo sliders; what the page makes of them below.
TEST_F(TremoloPage, ThePhaseKnobHasItsWheelAndValueSignalsBeforeAnyoneAsks)
{
    EXPECT_TRUE(knob->HasRegisteredSignal("MouseWheelMove"));
    EXPECT_TRUE(knob->HasRegisteredSignal("ValueScaledChanged"));
    EXPECT_FALSE(knob->HasRegisteredSignal("MouseDoubleClickVoid")) << "a signal made on demand is not there yet";
}

// A notch of the wheel over the phase knob tells on the hint line which way
// the wheel turns the phase; back on the knob row the hint tells how the
// knobs are played again. A notch with shift goes to the page, not the knob,
// and leaves the line as it was.
TEST_F(TremoloPage, TheHintLineTellsWhichWayTheWheelTurnsThePhase)
{
    SmartComponent* hint = Widget("Tremolo Knob Hint");
    SmartComponent* row = Widget("Tremolo Knob Row");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(row, nullptr);
    const std::string howToPlay = "Drag a knob up or down to set it";
    ASSERT_EQ(hint->GetText(), howToPlay);
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, phase, ParamValue(0.5f)));

    const WheelNotch notches[] = {
        {"up", 1.0f, juce::ModifierKeys(), "Wheel up: toward a later phase"},
        {"down", -1.0f, juce::ModifierKeys(), "Wheel down: toward an earlier phase"},
        {"up again", 0.5f, juce::ModifierKeys(), "Wheel up: toward a later phase"},
        {"shift: the page scrolls", -1.0f, juce::ModifierKeys::shiftModifier, "Wheel up: toward a later phase"},
    };
    knob->mouseEnter(Pointing(*knob, {}));
    for (const WheelNotch& notch : notches)
    {
        SCOPED_TRACE(notch.name);
        const juce::MouseWheelDetails wheel{0.0f, notch.deltaY, false, false, false};
        knob->mouseWheelMove(Pointing(*knob, notch.modifiers), wheel);
        EXPECT_EQ(hint->GetText(), notch.hint);
    }
    knob->mouseExit(Pointing(*knob, {}));

    SSignalSlotEntry entered;
    ASSERT_TRUE(row->GetSignal("MouseEnterVoid", entered));
    auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(entered.value);
    ASSERT_NE(signal, nullptr);
    (*signal)();
    EXPECT_EQ(hint->GetText(), howToPlay) << "the pointer back on the row";
}

} // namespace DemoTremoloPageTestsLocal
