// The edit history names each step by the parameter and its two values,
// written as the parameter's own display writes them (its precision, its
// unit, a time in s or ms), not as the host's plain text.

#include "DemoEditorSupport.h"

#include "TestSupport.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace DemoHistoryValueTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

class DemoHistoryValues : public DemoMainEditorFixture
{
protected:
    void TearDown() override
    {
        if (c)
            c->GetUndoSystem().SetClock({});
        DemoMainEditorFixture::TearDown();
    }
    UndoSystem::TimePoint now = UndoSystem::Clock::now();
};

TEST_F(DemoHistoryValues, StepsShowTheValuesAsTheParameterWritesThem)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    UndoSystem& undo = c->GetUndoSystem();
    undo.SetClock([this] { return now; });
    struct Case
    {
        uint32_t slot;
        const char* param;
        float to; // normalized
        const char* step;
    } cases[] = {
        // -60..12 dB, at 0 dB: its knob reads 0.00 dB.
        {0, "master_volume", 63.f / 72.f, "Master Volume : 0.00 dB > 3.00 dB"},
        // One decimal, as its mapping says.
        {0, "fx_eq1_gain", 0.6f, "EQ Low Shelf Gain : 0.0 dB > 3.0 dB"},
        // A gain from 0 to 1, without unit.
        {0, "part2_level", 0.808f, "Part 2 Level : 1.00 > 0.808"},
        // A time under "s-ms": in ms below a second.
        {1, "amp_attack", 0.5f, "Amp Attack : 3 ms > 100 ms"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.param);
        uint32_t id = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(each.slot, each.param, id));
        now += std::chrono::seconds(5);
        c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), id, ParamValue(each.to));
        ASSERT_GT(undo.GetTransactionCount(), 0u);
        EXPECT_EQ(undo.GetTransactionName(static_cast<uint32_t>(undo.GetTransactionCount())), each.step);
    }
}

} // namespace

} // namespace DemoHistoryValueTestsLocal
