// The part page's MACROS window, built from the demo's files over the
// product's controller: a part macro's knob moves what its name says in the
// part's own engine, and a knob of the page bound to a parameter that a part
// macro drives reaches the engine once per move, sent by the macro engine
// alone.

#include "DemoEditorSupport.h"

#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"
#include "../Widgets/WidgetTestSupport.h"

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoPartMacrosTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

// A drag of the pointer from where it went down, as the window reports a moved press.
juce::MouseEvent PartMacroDrag(juce::Component& target, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                            &target, now, down, now, 1, true);
}

// How many times the engine was sent the parameter's value.
size_t PartMacroSends(const std::string& log, const std::string& name)
{
    const std::string pushed = "Controller::pushToProcessQueue (" + name + " = ";
    size_t count = 0;
    for (size_t at = log.find(pushed); at != std::string::npos; at = log.find(pushed, at + 1))
        ++count;
    return count;
}

} // namespace

class DemoPartMacros : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty() || !EngineBuilt())
            GTEST_SKIP() << "the demo engine is not built: no parts";
    }
    void OpenMacrosWindow()
    {
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        Click(Widget("Part 1 Tab"));
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget("Part Macros Button").isShowing(); }, 2000);
        ASSERT_TRUE(PartWidget("Part Macros Button").isShowing());
        Click(PartWidget("Part Macros Button"));
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget("Part Macros Window").isShowing(); }, 2000);
        ASSERT_TRUE(PartWidget("Part Macros Window").isShowing());
    }
    SmartComponent& PartWidget(const std::string& name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(1)->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }
    uint32_t PartParam(uint32_t slot, const char* name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
        return id;
    }
    float Value(const char* name) { return c->GetParamValue(PartParam(1, name)); }
    float EngineValue(uint32_t slot, const char* name)
    {
        const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(PartParam(slot, name));
        float v = -1.f;
        PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(slot);
        EXPECT_NE(engine, nullptr);
        if (engine != nullptr)
        {
            EXPECT_TRUE(engine->GetParameterValue(d.mEngineParamId, &v)) << name;
        }
        return v;
    }
    // What the engine holds for the parameter's present value.
    float EngineValueOfParam(const char* name)
    {
        const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(PartParam(1, name));
        Quarvin::Processor::ParameterPacket packet;
        PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(1);
        EXPECT_TRUE(engine != nullptr && engine->CreateParameterPacket(d, packet, Value(name))) << name;
        return packet.mValue;
    }
    // A knob dragged up by the pixels (down when negative), in one move.
    void DragUp(SmartComponent& knob, float pixels)
    {
        ASSERT_TRUE(knob.isShowing()) << knob.getName();
        const juce::Point<float> down = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown(WidgetTests::MouseAt(knob, down));
        knob.mouseDrag(PartMacroDrag(knob, down, down - juce::Point<float>(0.0f, pixels)));
        knob.mouseUp(PartMacroDrag(knob, down, down - juce::Point<float>(0.0f, pixels)));
    }
};

// The window's first knob opens part 1's filter in part 1's engine and
// leaves part 2 alone; the release knob lengthens both envelopes' release.
TEST_F(DemoPartMacros, AMacroKnobMovesWhatItsNameSaysInThePartsEngine)
{
    ASSERT_NO_FATAL_FAILURE(OpenMacrosWindow());
    const float otherPart = EngineValue(2, "filter_cutoff");
    struct Turn
    {
        const char* knob;
        const char* macro;
        std::vector<const char*> moved;
    };
    const Turn turns[] = {{"Part Macro 1", "__Macro1", {"filter_cutoff"}},
                          {"Part Macro 5", "__Macro5", {"amp_release", "filter_release"}},
                          {"Part Macro 8", "__Macro8", {"osc2_detune"}}};
    for (const Turn& turn : turns)
    {
        // Down to its start, then up a little.
        DragUp(PartWidget(turn.knob), -400.0f);
        const float start = Value(turn.macro);
        std::vector<float> before;
        for (const char* name : turn.moved)
            before.push_back(EngineValue(1, name));
        DragUp(PartWidget(turn.knob), 40.0f);
        EXPECT_GT(Value(turn.macro), start) << turn.knob;
        for (size_t k = 0; k < turn.moved.size(); ++k)
            EXPECT_GT(EngineValue(1, turn.moved[k]), before[k]) << turn.knob << " moves " << turn.moved[k];
    }
    EXPECT_EQ(EngineValue(2, "filter_cutoff"), otherPart) << "part 2's engine";
}

// The voice panel's detune knob, which the part's DETUNE macro drives: one
// move sends the engine its value once (the macro engine sends it, the edit
// does not send it again); the noise knob, which no macro drives, once too.
TEST_F(DemoPartMacros, AKnobOfWhatAPartMacroDrivesReachesTheEngineOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenMacrosWindow());
    ASSERT_NO_FATAL_FAILURE(PartWidget("Part Macros Window").CloseComponent({}));
    std::vector<SMappingRecord> records;
    c->GetParamMappingMgr().GetAllMappablesAndAmountsForMapped(PartParam(1, "osc2_detune"), records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mSourceId, static_cast<int32_t>(PartParam(1, "__Macro8")));
    struct Knob
    {
        const char* widget;
        const char* param;
    };
    for (const Knob& knob : {Knob{"P1 osc2_detune", "osc2_detune"}, Knob{"P1 noise_level", "noise_level"}})
    {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, PartParam(1, knob.param), ParamValue(0.3f)));
        const float before = Value(knob.param);
        ErrorLogCapture sends({"parameters"}, "info");
        DragUp(PartWidget(knob.widget), 30.0f);
        ASSERT_GT(Value(knob.param), before) << knob.widget;
        EXPECT_EQ(PartMacroSends(sends.Text(), knob.param), 1u) << knob.widget << "\n" << sends.Text();
        EXPECT_FLOAT_EQ(EngineValue(1, knob.param), EngineValueOfParam(knob.param)) << knob.widget;
    }
}

} // namespace DemoPartMacrosTestsLocal
