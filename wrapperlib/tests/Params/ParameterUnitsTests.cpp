// A parameter's units on the demo instrument: read from its descriptor, and
// given a new text through the controller (as an action gives it) for that
// parameter alone, whichever parameters shared the text before.
#include "../Controller/ControllerFixture.h"

#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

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
