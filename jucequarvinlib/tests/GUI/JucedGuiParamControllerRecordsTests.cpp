// The records the controller sends a bound widget's MIDI overlay: a record of
// the wrong size is logged (and read when it holds what is needed); a ghost
// position that is data shows nothing.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"

#include "DeclarativeUI/IViewControlled.h"
#include "GUI/JucedUIBuilder.h"
#include "Midi/MidiAssignable.h"
#include "VST3/ControllerTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using namespace JuceQuarvinLib::DeclarativeUI;

// Binds a widget that stores its ghost values to a parameter of a real controller, sends edits
// through PerformEdit and reads the outcome straight after the call. The JucedUIBuilder is the
// generator that links widget and controller, so it is created first and outlives the widget. The
// size test looks at the overlay's assigned controller, the last ghost and the log; the ghost test
// sets a data edit against a float edit. Both keep their widgets in an inner scope, so that these
// are destroyed before terminate() runs.
class RecordsWidget : public SmartComponent, public IViewControlled
{
public:
    RecordsWidget(IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent("w"), IViewControlled(generator, id, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
    void SetGhostValue(uint32_t, float value) override { ghosts.push_back(value); }
    std::vector<float> ghosts;
};

// Packs the integers without gaps in the machine's own byte order, so n integers give a data value
// of 4n bytes: three make 12.
ParamValue RecordOf(const std::vector<int32_t>& ints)
{
    std::vector<uint8_t> bytes(ints.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), ints.data(), bytes.size());
    return ParamValue(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

struct WrongSizeCase
{
    const char* test;
    size_t ints;    // the record's 4-byte integers
    bool read;      // whether the overlay takes the assignment
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrongSizeCase; without it a failure prints the struct's raw bytes.
void PrintTo(const WrongSizeCase& c, std::ostream* os)
{
    *os << c.test;
}

class AssignmentRecordSize : public ::testing::TestWithParam<WrongSizeCase>
{
};

// The assignment record is 24 bytes; a shorter one is logged with both sizes
// and still read when it holds the parameter, controller and channel.
TEST_P(AssignmentRecordSize, AWrongSizeIsLoggedAndReadWhenItHoldsTheAssignment)
{
    const WrongSizeCase& p = GetParam();
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    const int32_t recordId = c->GetMidiAssignmentChangedParamId();
    if (recordId == -1)
        GTEST_SKIP() << "no assignment record in this instrument";
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        RecordsWidget widget(&builder, id);
        widget.InitMidiAssignables(c.get(), &widget);
        JuceQuarvinLib::MidiAssignable* overlay = widget.GetMidiOverlay();
        // Taken before the edit, since a record too short to read has to leave the assignment as
        // it was.
        const int32_t before = overlay->GetAssignedController();
        // The full record is built first and then cut: a size of 3 keeps the id, 23 and one zero,
        // a size of 1 keeps the id alone.
        std::vector<int32_t> ints{static_cast<int32_t>(id), 23, 0, 0, 0, 0};
        ints.resize(p.ints);
        const std::string logged = "ParamIdMidiAssignmentChanged data value size is wrong for param :" +
                                   std::to_string(id) + ", is " + std::to_string(p.ints * 4) + " should be :24";
        {
            // The inner scope limits the capture to this one edit.
            ErrorLogCapture log({"gui"});
            c->PerformEdit(kOriginInternal, static_cast<uint32_t>(recordId), RecordOf(ints));
            EXPECT_EQ(log.Logged(logged), p.ints != 6) << log.Text();
        }
        EXPECT_EQ(overlay->GetAssignedController(), p.read ? 23 : before);
        // A record that was read ends with a ghost of -1, which clears the old position; the
        // unread one must not end that way.
        EXPECT_EQ(!widget.ghosts.empty() && widget.ghosts.back() == -1.0f, p.read) << "the old ghost goes";
    }
    c->terminate();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AssignmentRecordSize,
                         ::testing::Values(WrongSizeCase{"TheRightSize", 6, true},
                                           WrongSizeCase{"ShortButHoldingTheAssignment", 3, true},
                                           WrongSizeCase{"TooShortToRead", 1, false}),
                         [](const ::testing::TestParamInfo<WrongSizeCase>& info) { return info.param.test; });

// A ghost position reaches a widget as a float; a data value has none to show.
TEST(ParamControllerGhost, ADataValueGivesNoGhost)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const int32_t nameId = c->mSpecialParamIds.mReservedInternal[0][kReservedMidiControllerName];
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(nameId, -1);
    ASSERT_NE(id, kInvalidParamId);
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        RecordsWidget dataWidget(&builder, static_cast<uint32_t>(nameId));
        RecordsWidget floatWidget(&builder, id);
        // An array, not a pointer, so sizeof gives 4 bytes: three letters and the terminating
        // zero.
        const char text[] = "abc";
        c->PerformEdit(kOriginGhost, static_cast<uint32_t>(nameId),
                       ParamValue(reinterpret_cast<const uint8_t*>(text), sizeof(text)));
        // The float edit is the control: it shows that ghost edits do reach widgets here, so the
        // empty list of the data widget means something.
        c->PerformEdit(kOriginGhost, id, ParamValue(0.25f));
        EXPECT_TRUE(dataWidget.ghosts.empty());
        EXPECT_EQ(floatWidget.ghosts, (std::vector<float>{0.25f}));
    }
    c->terminate();
}

} // namespace
} // namespace Quarvin::WrapperLib::Testing
