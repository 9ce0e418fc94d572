// A sound whose part 1 plays the FM instrument, the other part muted: the
// host's all-notes-off controller lets the FM part's held key fade out, its
// all-sounds-off cuts it at once, and without either the key sounds on.

#include "DemoEditorSupport.h"

#include "../../../wrapperlib/tests/Engine/EngineTestSupport.h"

#include "Preset/PresetTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace DemoFmPartNotesOffTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

struct FmNotesOffCase
{
    const char* name;
    int controller; // -1: none
    int blocksAfter; // blocks of 256 samples between the controller and the check
    bool sounds;
};

} // namespace

class DemoFmPartNotesOff : public DemoMainEditorFixture, public ::testing::WithParamInterface<FmNotesOffCase>
{
protected:
    void SetUp() override
    {
        HoldMessageThread();
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(TwoPartSound(J::kFmInstrumentId, "FM Notes Off"), false));
        uint32_t other = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(2, "part_mute", other));
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, other, ParamValue(1.f)));
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }
    // The peak of the next blocks, the first carrying the events and changes.
    float Peak(int blocks, EngineTest::EventList* events = nullptr, EngineTest::ParamChanges* changes = nullptr)
    {
        float peak = 0.f;
        for (int b = 0; b < blocks; ++b)
        {
            host.Set(256, b == 0 ? changes : nullptr, b == 0 ? events : nullptr);
            EXPECT_EQ(c->process(host.mData), Steinberg::kResultOk);
            for (int i = 0; i < 256; ++i)
                peak = std::max(peak, std::fabs(host.mLeft[static_cast<size_t>(i)]));
        }
        return peak;
    }

    EngineTest::HostBlock host;
};

TEST_P(DemoFmPartNotesOff, TheFmPartsHeldKeyEndsAsTheControllerSays)
{
    const FmNotesOffCase& test = GetParam();
    EngineTest::EventList key;
    key.NoteOn(0, 60, 1.f);
    ASSERT_GT(Peak(20, &key), 0.01f) << "the FM part sounds";
    ASSERT_GT(Peak(4), 0.01f) << "while the key is held";

    EngineTest::ParamChanges changes;
    if (test.controller >= 0)
    {
        Steinberg::Vst::ParamID id = 0;
        ASSERT_EQ(c->getMidiControllerAssignment(0, 0, static_cast<Steinberg::Vst::CtrlNumber>(test.controller), id),
                  Steinberg::kResultOk);
        changes.Add(id, {{0, 0.0}});
    }
    Peak(1 + test.blocksAfter, nullptr, &changes);
    const float after = Peak(4);
    if (test.sounds)
        EXPECT_GT(after, 0.01f) << "the held key sounds on";
    else
        EXPECT_LT(after, 1e-4f) << "the FM part is silent";
}

INSTANTIATE_TEST_SUITE_P(Controllers, DemoFmPartNotesOff,
                         ::testing::Values(FmNotesOffCase{"NoControllerKeepsItSounding", -1, 200, true},
                                           // The release is 0.4 s: past a second nothing is left.
                                           FmNotesOffCase{"AllNotesOffLetsItFade", 123, 200, false},
                                           FmNotesOffCase{"AllSoundsOffCutsIt", 120, 1, false}),
                         [](const ::testing::TestParamInfo<FmNotesOffCase>& info) { return info.param.name; });

} // namespace DemoFmPartNotesOffTestsLocal
