// What drives a destination follows every way a mapping row's destination is
// written on the demo instrument: an assignment by name, its undo and redo, a
// host's state, and a state's value written into the row without the manager
// being told.
#include "../Controller/ControllerFixture.h"

#include "VST3/UndoSystem.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

uint32_t MappingDestinationIdOf(BaseController& c, const std::string& name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(0, name, id)) << name;
    return id;
}

int32_t MappingDestinationHeld(BaseController& c, uint32_t row)
{
    const ParamValue& value = c.GetParamInterface(row)->GetValue();
    int32_t held = -1;
    if (value.IsData() && value.GetSize() >= 4)
        std::memcpy(&held, value.GetData(), 4);
    return held;
}

class MappingDestinationDrivers : public testing::Test
{
protected:
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    const uint32_t macro = MappingDestinationIdOf(*c, "Macro1");
    // Its second row (the rows count from 1 in their names).
    const uint32_t row = MappingDestinationIdOf(*c, "Macro1_Mapped2");
    const uint32_t volume = MappingDestinationIdOf(*c, "master_volume");

    // Whether the macro is among what drives the destination.
    bool Drives(uint32_t destination) { return Drives(mgr, destination); }
    bool Drives(ParamMappingMgr& in, uint32_t destination)
    {
        std::vector<SMappingRecord> records;
        in.GetAllMappablesAndAmountsForMapped(destination, records);
        for (const SMappingRecord& record : records)
            if (record.mSourceId == static_cast<int32_t>(macro))
                return true;
        return false;
    }
    void WriteAsAState(int32_t held)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginState, row, ParamValue(&held, 4)));
    }
};

} // namespace

// Asked between the writes, as the destination's value changes are: each
// answer is the row's destination at that moment.
TEST_F(MappingDestinationDrivers, FollowEveryWriteOfTheRow)
{
    ASSERT_FALSE(Drives(volume)) << "the demo's macro 1 does not drive the volume";
    const int32_t original = MappingDestinationHeld(*c, row);

    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 1, 0));
    EXPECT_TRUE(Drives(volume)) << "assigned by name";
    const int32_t held = MappingDestinationHeld(*c, row);
    ASSERT_NE(held, original);

    WriteAsAState(original);
    EXPECT_FALSE(Drives(volume)) << "a state's earlier value, the manager not told";
    WriteAsAState(held);
    EXPECT_TRUE(Drives(volume)) << "a state's value, the manager not told";
    WriteAsAState(-1);
    EXPECT_FALSE(Drives(volume)) << "a state's empty row";
}

// A macro moved after its row's destination came from a state moves that
// destination.
TEST_F(MappingDestinationDrivers, AMacroMovesTheDestinationItsRowTookFromAState)
{
    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 1, 0));
    const int32_t held = MappingDestinationHeld(*c, row);
    WriteAsAState(-1);
    const auto source = static_cast<ParamChangeOrigin>(kFirstSourceId);
    ASSERT_TRUE(c->PerformEdit(source, macro, ParamValue(0.f)));
    WriteAsAState(held);

    const float before = c->GetParamInterface(volume)->GetValue().GetFloat();
    ASSERT_TRUE(c->PerformEdit(source, macro, ParamValue(1.f)));
    EXPECT_NE(c->GetParamInterface(volume)->GetValue().GetFloat(), before);
}

// Each answer asked before the next write, in this instance and in another
// that takes this one's state from its host.
TEST_F(MappingDestinationDrivers, FollowAnUndoneAssignmentAndAHostsState)
{
    ControllerPtr other = MakeController();
    ParamMappingMgr& theirs = other->GetParamMappingMgr();
    const std::string unassigned = StateOf(*c);
    ASSERT_FALSE(Drives(volume));
    ASSERT_FALSE(Drives(theirs, volume));

    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 1, 0));
    ASSERT_TRUE(Drives(volume));
    ASSERT_TRUE(c->GetUndoSystem().CanUndo());
    c->GetUndoSystem().Undo();
    EXPECT_FALSE(Drives(volume)) << "undone";
    ASSERT_TRUE(c->GetUndoSystem().CanRedo());
    c->GetUndoSystem().Redo();
    EXPECT_TRUE(Drives(volume)) << "redone";

    ASSERT_EQ(SetStateFrom(*other, StateOf(*c)), Steinberg::kResultOk);
    EXPECT_TRUE(Drives(theirs, volume)) << "the host's state of the assignment";
    ASSERT_EQ(SetStateFrom(*other, unassigned), Steinberg::kResultOk);
    EXPECT_FALSE(Drives(theirs, volume)) << "the host's state from before";
}
