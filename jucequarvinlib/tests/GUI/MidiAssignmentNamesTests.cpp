// The names the MIDI assignment list of the demo's editor gives controllers
// learned from the host's MIDI: the FM voice's plain names read as the FM
// voice's, the synth voice's own names stand as they are.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Preset/PresetTables.h"
#include "TestSupport.h"
#include "UIMidiViews/Assignments/MidiAssignmentResultList.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace MidiAssignmentNamesTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

struct LearnedName
{
    uint32_t slot;
    const char* param;
    int32_t cc;
    const char* shown;
};

class MidiAssignmentNames : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        // Part 1 plays the FM voice, part 2 the synth voice.
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(TwoPartSound(J::kFmInstrumentId, "Learned Names"), false));
        ASSERT_NE(hostEditor->GetBuilder(), nullptr);
        list = dynamic_cast<J::MidiViews::MidiAssignmentResultList*>(hostEditor->GetBuilder()->FindWidget("MIDI List"));
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        list = nullptr;
        DemoMainEditorFixture::TearDown();
    }
    // Learns the parameter from a controller the host passes on, as a musician
    // turns a knob while the parameter waits for it.
    void Learn(uint32_t param, int32_t cc)
    {
        c->SetMidiLearnActive(true);
        c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
        const uint32_t helper = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0) + static_cast<uint32_t>(cc);
        ASSERT_EQ(c->setParamNormalized(helper, 0.5), Steinberg::kResultOk);
        // The list shows the new assignment (on channel 1) once its short wait is over.
        JuceTestSupport::PumpMessagesUntil([&] { return CellFor(param, 0) == "1"; }, 2000);
        c->SetMidiLearnActive(false);
    }
    std::string CellFor(uint32_t param, int column) const
    {
        for (int row = 0; row < list->GetNumRows(); ++row)
            if (list->GetRows()[static_cast<std::size_t>(row)].paramId == static_cast<int32_t>(param))
                return list->GetCellText(row, column);
        return "(no row)";
    }

    J::MidiViews::MidiAssignmentResultList* list = nullptr;
};

TEST_F(MidiAssignmentNames, TheFmVoicesPlainNamesReadAsItsOwn)
{
    const LearnedName cases[] = {
        {1, "fm_ratio", 40, "FM Ratio"},
        {1, "fm_release", 41, "FM Release"},
        // Already its own: no prefix.
        {1, "fm_ienv_length", 42, "Index Envelope Length"},
        {2, "filter_cutoff", 43, "Filter Cutoff"},
    };
    for (const LearnedName& t : cases)
    {
        uint32_t id = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(t.slot, t.param, id)) << t.param;
        Learn(id, t.cc);
        EXPECT_EQ(c->GetParamForController(t.cc, 0, 0), static_cast<int32_t>(id)) << t.param << ": learned";
    }
    for (const LearnedName& t : cases)
    {
        uint32_t id = kInvalidParamId;
        c->GetParamDescProxy().FindParamId(t.slot, t.param, id);
        EXPECT_EQ(CellFor(id, 2), t.shown) << t.param;
    }
}

}  // namespace MidiAssignmentNamesTestsLocal
