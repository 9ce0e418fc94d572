// A host's state tells the widgets only the values it changed: the FX board's
// slot order ("optimizeload") is not told again when the state keeps it.
#include "../Controller/ControllerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using Steinberg::int32;
using Steinberg::IBStream;

// A widget's binding: it shows the value, and records each time it is told.
struct OptimizedLoadWidget : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin origin) override { origins.push_back(origin); }
    bool ShowsValueOnly() const override { return true; }
    std::vector<int32_t> origins;
};

uint32_t OptimizedLoadParamId(BaseController& c, const char* name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(0, name, id)) << name;
    return id;
}

} // namespace

TEST(StateOptimizedLoad, AStateTellsTheFxOrderOnlyWhenItChangedIt)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t order = OptimizedLoadParamId(*c, "fx_slot_1");
    const uint32_t gain = OptimizedLoadParamId(*c, "fx_eq1_gain");
    ASSERT_TRUE(c->GetParamDescriptor(order).HasFlag(kOptimizeLoad));
    ASSERT_FALSE(c->GetParamDescriptor(gain).HasFlag(kOptimizeLoad));
    const float savedOrder = c->GetParamValue(order);
    const float savedGain = c->GetParamValue(gain);
    const std::string state = StateOf(*c);

    OptimizedLoadWidget orderWidget, gainWidget;
    c->RegisterParamListener(order, &orderWidget);
    c->RegisterParamListener(gain, &gainWidget);
    ASSERT_EQ(SetStateFrom(*c, state), Steinberg::kResultOk);
    EXPECT_TRUE(orderWidget.origins.empty()) << "the order the state keeps is not told";
    EXPECT_TRUE(gainWidget.origins.empty()) << "nor any value the state keeps";

    // Both moved away, then the state brings them back: each widget hears it once.
    c->PerformEdit(kOriginInternal, order, ParamValue(savedOrder > 0.5f ? 0.f : 1.f));
    c->PerformEdit(kOriginInternal, gain, ParamValue(savedGain > 0.5f ? 0.f : 1.f));
    orderWidget.origins.clear();
    gainWidget.origins.clear();
    ASSERT_EQ(SetStateFrom(*c, state), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(c->GetParamValue(order), savedOrder);
    EXPECT_EQ(orderWidget.origins, (std::vector<int32_t>{kOriginState})) << "the order the state changed is told once";
    EXPECT_EQ(gainWidget.origins, (std::vector<int32_t>{kOriginState}));

    c->UnregisterParamListener(order, &orderWidget);
    c->UnregisterParamListener(gain, &gainWidget);
}

} // namespace Quarvin::WrapperLib::Testing
