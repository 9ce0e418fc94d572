// The demo part page's key level window, built from its files with the real
// controller and the demo engine: the curve drawn there is the level each
// note plays at, and a played note lights its key on the curve.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "TestSupport.h"
#include "UICurves/Mseg/NoteCurveEditor.h"
#include "VST3/MessageThread.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoKeyLevelTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::NoteCurveEditor;

namespace
{

constexpr int kKeyLevelLow = 36;
constexpr int kKeyLevelHigh = 96;

// The events of one block: a note on or off, once.
struct KeyLevelEvents : Steinberg::Vst::IEventList
{
    std::vector<Steinberg::Vst::Event> events;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }
    void Key(bool on, int pitch)
    {
        Steinberg::Vst::Event e{};
        e.type = on ? Steinberg::Vst::Event::kNoteOnEvent : Steinberg::Vst::Event::kNoteOffEvent;
        if (on)
        {
            e.noteOn.pitch = static_cast<Steinberg::int16>(pitch);
            e.noteOn.velocity = 0.8f;
            e.noteOn.noteId = -1;
        }
        else
        {
            e.noteOff.pitch = static_cast<Steinberg::int16>(pitch);
            e.noteOff.noteId = -1;
        }
        events.push_back(e);
    }
};

juce::MouseEvent KeyLevelMouse(juce::Component& on, juce::Point<float> where, juce::Point<float> down, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on,
                            &on, now, down, now, 1, dragged);
}

} // namespace

// Part 1's page with its key level window open, the engine running; part 2
// is muted so that the output is part 1's alone.
class KeyLevelWindow : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        const std::string part = c->GetSlot(1).mInstrumentName;
        if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "Key Curve", table))
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
        UIBuilder& builder = *editor->GetSlotBuilder(1);
        SmartComponent* opener = builder.FindWidget("Key Level Button");
        ASSERT_NE(opener, nullptr);
        const auto centre = opener->getLocalBounds().getCentre().toFloat();
        opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
        opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
        ASSERT_NE(builder.FindWidget("Key Level Window"), nullptr);
        ASSERT_TRUE(builder.FindWidget("Key Level Window")->isVisible()) << "the button opens the window";
        curve = dynamic_cast<NoteCurveEditor*>(builder.FindWidget("Key Level Editor"));
        ASSERT_NE(curve, nullptr);

        uint32_t mute = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(2, "part_mute", mute));
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, mute, ParamValue(1.0f)));
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }

    void Process(KeyLevelEvents* events = nullptr)
    {
        block.data.inputEvents = events;
        EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
        block.data.inputEvents = nullptr;
    }
    // The note's level while it holds, after its attack; then it is let go.
    double Level(int pitch)
    {
        KeyLevelEvents on;
        on.Key(true, pitch);
        Process(&on);
        double sum = 0.0;
        int count = 0;
        for (int b = 1; b < 40; ++b)
        {
            Process();
            if (b < 20)
                continue;
            for (const float s : block.left)
                sum += double(s) * s;
            count += static_cast<int>(block.left.size());
        }
        KeyLevelEvents off;
        off.Key(false, pitch);
        Process(&off);
        for (int b = 0; b < 100; ++b)
            Process();
        return std::sqrt(sum / count);
    }
    std::vector<float> Table()
    {
        ParamValue value;
        bool changed = false;
        EXPECT_TRUE(c->GetParamValue(table, value, changed));
        std::vector<float> levels(value.GetSize() / sizeof(float));
        if (!levels.empty())
            std::memcpy(levels.data(), value.GetData(), levels.size() * sizeof(float));
        return levels;
    }

    uint32_t table = kInvalidParamId;
    NoteCurveEditor* curve = nullptr;
    StereoOutputBlock block{256};
};

// The last point dragged to the bottom: the levels written for the engine
// fall across the keys, and the high note the part plays falls with them
// while the low one keeps most of its level.
TEST_F(KeyLevelWindow, DraggingAPointSetsTheLevelTheEnginePlaysEachNoteAt)
{
    const double lowBefore = Level(kKeyLevelLow);
    const double highBefore = Level(kKeyLevelHigh);
    ASSERT_GT(lowBefore, 1e-4) << "the part sounds";
    ASSERT_GT(highBefore, 1e-4);
    ASSERT_GE(curve->GetNumPoints(), 2);

    auto* last = curve->GetPoint(curve->GetNumPoints() - 1);
    ASSERT_NE(last, nullptr);
    const juce::Point<float> down = last->getLocalBounds().getCentre().toFloat();
    last->mouseDown(KeyLevelMouse(*last, down, down, false));
    for (float dy = 8.0f; dy <= static_cast<float>(curve->getHeight()); dy += 8.0f)
        last->mouseDrag(KeyLevelMouse(*last, down + juce::Point<float>(0.0f, dy), down, true));
    last->mouseUp(KeyLevelMouse(*last, down + juce::Point<float>(0.0f, static_cast<float>(curve->getHeight())), down,
                                true));

    const std::vector<float> levels = Table();
    ASSERT_EQ(levels.size(), 128u) << "the editor writes the table the engine plays";
    EXPECT_GT(levels[kKeyLevelLow], 0.6f);
    EXPECT_LT(levels[kKeyLevelHigh], 0.4f);
    EXPECT_LT(levels[127], levels[kKeyLevelHigh]) << "falling to the last note";
    EXPECT_FLOAT_EQ(levels[0], 1.0f) << "the top of the curve plays full level";
    EXPECT_FLOAT_EQ(levels[127], 0.0f) << "the bottom silences the note";
    // The curve's points are kept with the sound.
    EXPECT_EQ(curve->GetGuiData().count, 2);
    EXPECT_GT(curve->GetGuiData().y[1], 0.9f) << "the last point at the bottom";

    const double lowAfter = Level(kKeyLevelLow);
    const double highAfter = Level(kKeyLevelHigh);
    EXPECT_NEAR(lowAfter / lowBefore, levels[kKeyLevelLow], 0.05);
    EXPECT_NEAR(highAfter / highBefore, levels[kKeyLevelHigh], 0.05);

    // A double click brings the point back up: the table the engine plays
    // follows the drawn curve at once.
    const juce::Point<float> centre = last->getLocalBounds().getCentre().toFloat();
    last->mouseDoubleClick(KeyLevelMouse(*last, centre, centre, false));
    const std::vector<float> reset = Table();
    ASSERT_EQ(reset.size(), 128u);
    EXPECT_FLOAT_EQ(reset[127], 1.0f) << "the table kept the curve from before the double click";
    EXPECT_FLOAT_EQ(reset[kKeyLevelHigh], 1.0f);
}

// A key played lights a full-height marker at its note, which fades; the
// other notes stay dark.
TEST_F(KeyLevelWindow, APlayedNoteLightsItsMarker)
{
    ASSERT_EQ(curve->GetNoteCounter(kKeyLevelHigh), 0);
    KeyLevelEvents on;
    on.Key(true, kKeyLevelHigh);
    Process(&on);
    const bool lit = JuceTestSupport::PumpMessagesUntil(
        [&] {
            Process();
            c->GetProcessDataManager()->timerCallback();
            return curve->GetNoteCounter(kKeyLevelHigh) > 0;
        },
        4000);
    ASSERT_TRUE(lit) << "the note's report reaches its marker";
    EXPECT_EQ(curve->GetNoteMarkerHeight(kKeyLevelHigh), curve->getHeight());
    EXPECT_EQ(curve->GetNoteCounter(kKeyLevelLow), 0);
    KeyLevelEvents off;
    off.Key(false, kKeyLevelHigh);
    Process(&off);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return curve->GetNoteCounter(kKeyLevelHigh) == 0; }, 4000))
        << "the marker fades";
}

} // namespace DemoKeyLevelTestsLocal
