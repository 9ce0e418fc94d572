// The demo's hardware knob and mapped control belong to the main slot: a
// preset applied to one part makes that part current, and the knob must go
// on driving the mapped control, and the mapped control its parameter.
#include "../Controller/ControllerFixture.h"

// The file's own names: its unity batch holds other test files.
namespace HardwareKnobSlotTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

TEST(DemoHardwareKnob, KeepsItsChainWhicheverPartIsCurrent)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    const auto id = [&](const char* name) {
        uint32_t found = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(0, name, found)) << name;
        return static_cast<int32_t>(found);
    };
    const int32_t knob = id("Hardware Knob"), mapped = id("Mapped Control"), gain = id("fx_eq1_gain");
    for (const uint32_t part : {0u, 1u, 2u, 0u})
    {
        c->SelectPart(part);
        EXPECT_EQ(mgr.GetCurrentSlot(), 0u) << "the main instrument's mappings stay current, part " << part;
        int32_t destination = -1;
        EXPECT_TRUE(mgr.GetMappedDestination(static_cast<uint32_t>(knob), destination, 0)) << part;
        EXPECT_EQ(destination, mapped) << "the knob drives the mapped control, part " << part;
        destination = -1;
        EXPECT_TRUE(mgr.GetMappedDestination(static_cast<uint32_t>(mapped), destination, 0)) << part;
        EXPECT_EQ(destination, gain) << "the mapped control drives the low shelf's gain, part " << part;
    }
}

} // namespace HardwareKnobSlotTestsLocal
