// A parameter's units on the demo instrument: read from its descriptor, and
// given a new text through the controller (as an action gives it) for that
// parameter alone, whichever parameters shared the text before.
#include "../Controller/ControllerFixture.h"

#include "Params/VstParam.h"

#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{
// The new text is written into the process's descriptor too: it gets its
// text back whatever fails, for the tests that follow.
struct RestoredUnits
{
    BaseController& c;
    uint32_t id;
    std::string units = c.GetParamDescProxy().GetDescriptor(id).mUnit;
    ~RestoredUnits() { c.SetParamUnits(id, units); }
};
} // namespace

TEST(ParameterUnits, ANewUnitTextIsThatParametersAlone)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    std::vector<BaseParameter*> plain;
    BaseParameter* withUnits = nullptr;
    for (InternalParam& p : c->GetSlot(0).mInternalParameters)
    {
        const std::string& units = c->GetParamDescProxy().GetDescriptor(p.GetId()).mUnit;
        EXPECT_EQ(p.GetUnits(), units) << p.GetName();
        if (units.empty() && plain.size() < 2)
            plain.push_back(&p);
        if (!units.empty() && withUnits == nullptr)
            withUnits = &p;
    }
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_NE(withUnits, nullptr);
    const RestoredUnits restored[] = {{*c, plain[0]->GetId()}, {*c, withUnits->GetId()}};

    struct Case
    {
        BaseParameter* changed;
        const char* units;
        BaseParameter* untouched;
    } cases[] = {{plain[0], "dB", plain[1]}, {withUnits, "Hz", plain[1]}, {plain[0], "", withUnits}};
    for (const Case& k : cases)
    {
        const std::string before = k.untouched->GetUnits();
        c->SetParamUnits(k.changed->GetId(), k.units);
        EXPECT_EQ(k.changed->GetUnits(), k.units) << k.changed->GetName();
        EXPECT_EQ(k.untouched->GetUnits(), before) << k.untouched->GetName();
    }
}

// The descriptors are shared by every instance of the process: another
// instance's parameters keep the units they were made with, as its host
// reads them too; an instance made later takes the new text.
TEST(ParameterUnits, ANewUnitTextLeavesAnotherInstancesParametersAsTheyWere)
{
    ControllerPtr a = MakeController();
    ControllerPtr b = MakeController();
    ScopedMessageThreadAccess access;
    // The main slot's host parameters come first in the host's list.
    Steinberg::int32 hostIndex = 0;
    BaseParameter* hostListed = nullptr;
    for (VstParam& p : b->GetSlot(0).mVstParameters)
    {
        if (!p.GetUnits().empty())
        {
            hostListed = &p;
            break;
        }
        ++hostIndex;
    }
    BaseParameter* internal = nullptr;
    for (InternalParam& p : b->GetSlot(0).mInternalParameters)
        if (internal == nullptr && !p.GetUnits().empty())
            internal = &p;
    ASSERT_NE(hostListed, nullptr);
    ASSERT_NE(internal, nullptr);
    const auto hostUnits = [hostIndex](BaseController& c) {
        Steinberg::Vst::ParameterInfo info{};
        EXPECT_EQ(c.getParameterInfo(hostIndex, info), Steinberg::kResultTrue);
        return Utf16ToUtf8(info.units, 128);
    };
    const std::string hostBefore = hostUnits(*b);
    ASSERT_FALSE(hostBefore.empty());

    for (BaseParameter* p : {hostListed, internal})
    {
        const uint32_t id = p->GetId();
        const std::string before = p->GetUnits();
        const RestoredUnits restored{*a, id};
        a->SetParamUnits(id, "V");
        EXPECT_EQ(a->GetParamInterface(id)->GetUnits(), "V") << p->GetName();
        EXPECT_EQ(b->GetParamInterface(id)->GetUnits(), before) << p->GetName();
        EXPECT_EQ(hostUnits(*b), hostBefore);
        ControllerPtr later = MakeController();
        EXPECT_EQ(later->GetParamInterface(id)->GetUnits(), "V") << p->GetName();
    }
}
