// The program list a host reads through the unit calls: 128 program changes
// named "ProgramChange1" to "ProgramChange128" on the "Program" unit, as
// many after a rename, and nothing past either end.
#include "ControllerFixture.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ProgramListLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Steinberg;

// Reads up to the first zero or the full 128 units, so a name without a terminator can't run past
// the array. The cast keeps one byte per UTF-16 unit, which is faithful only for ASCII names.
std::string Narrow(const Vst::String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

struct ProgramNameCase
{
    int32 index;
    tresult result;
    const char* name;
};

// Each case gets a fresh zeroed buffer, so no name carries over from the one before. The text is
// compared only where kResultTrue is expected; the "" in a failing case is never checked.
void ExpectNames(TestController& c, Vst::ProgramListID list, const std::vector<ProgramNameCase>& cases)
{
    for (const ProgramNameCase& expected : cases)
    {
        Vst::String128 name = {};
        EXPECT_EQ(c.getProgramName(list, expected.index, name), expected.result) << "program " << expected.index;
        if (expected.result == kResultTrue)
            EXPECT_EQ(Narrow(name), expected.name) << "program " << expected.index;
    }
}

TEST(HostProgramList, NamesEachProgramChangeAndKeepsARename)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ASSERT_EQ(c->getProgramListCount(), 1);
    Vst::ProgramListInfo info{};
    ASSERT_EQ(c->getProgramListInfo(0, info), kResultTrue);
    EXPECT_EQ(info.programCount, 128);
    EXPECT_EQ(Narrow(info.name), "ProgramList");
    // The checks below still use info.id, so they rely on this failed call leaving info as it was.
    EXPECT_EQ(c->getProgramListInfo(1, info), kResultFalse);

    Vst::UnitInfo unit{};
    ASSERT_EQ(c->getUnitInfo(1, unit), kResultTrue);
    EXPECT_EQ(Narrow(unit.name), "Program");
    EXPECT_EQ(unit.programListId, info.id);

    // Indices start at 0 and names at 1, so index 9 gives "ProgramChange10"; 128 and -1 lie just
    // outside the ends.
    ExpectNames(*c, info.id,
                {{0, kResultTrue, "ProgramChange1"},
                 {9, kResultTrue, "ProgramChange10"},
                 {127, kResultTrue, "ProgramChange128"},
                 {128, kResultFalse, ""},
                 {-1, kResultFalse, ""}});
    Vst::String128 value = {};
    EXPECT_EQ(c->getProgramInfo(info.id, 5, "MediaType", value), kResultFalse);
    Vst::String128 none = {};
    EXPECT_EQ(c->getProgramName(info.id + 1, 0, none), kResultFalse) << "no other list";

    // A renamed program keeps its new name; the others keep theirs.
    const std::u16string renamed = u"Lead";
    // The copy brings only the four letters of "Lead"; the zeros already here end the string.
    Vst::String128 name = {};
    std::copy(renamed.begin(), renamed.end(), name);
    ASSERT_EQ(c->setProgramName(info.id, 4, name), kResultTrue);
    // Indices 3 and 5 border the renamed 4, so a rename that hits the wrong entry shows up.
    ExpectNames(*c, info.id,
                {{3, kResultTrue, "ProgramChange4"},
                 {4, kResultTrue, "Lead"},
                 {5, kResultTrue, "ProgramChange6"},
                 {127, kResultTrue, "ProgramChange128"},
                 {128, kResultFalse, ""}});
    ASSERT_EQ(c->getProgramListInfo(0, info), kResultTrue);
    EXPECT_EQ(info.programCount, 128);
}

} // namespace ProgramListLocal
