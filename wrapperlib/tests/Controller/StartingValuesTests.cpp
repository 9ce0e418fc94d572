// What a new instance's engines hold before its first block when a default
// preset is applied at start: each loaded slot is sent once, after the
// preset, and every engine then holds each of its values as the controller does.
#include "ControllerFixture.h"

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "VST3/ControllerActions.h"
#include "VST3/SlotValueSends.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace StartingValuesLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace fs = std::filesystem;

// A shipped preset that sets values of every slot ("Glass Pad") as the
// featured default preset of the tests' presets folder, for one test.
class FeaturedGlassPad
{
public:
    FeaturedGlassPad()
    {
        fs::remove_all(mPresets);
        const fs::path shipped = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "presets" / "Solvane X3";
        const fs::path bank = mPresets / "Solvane X3" / "Factory" / "Essentials";
        fs::create_directories(bank);
        fs::copy_file(shipped / "Factory" / "Essentials" / "Glass Pad", bank / "Glass Pad");
        std::ofstream(mPresets / "Solvane X3" / "presets.featured.xml")
            << "<rootnode><item><path>Solvane X3/Factory/Essentials/Glass Pad</path></item></rootnode>";
    }
    ~FeaturedGlassPad()
    {
        std::error_code ignored;
        fs::remove_all(mPresets, ignored);
    }
    FeaturedGlassPad(const FeaturedGlassPad&) = delete;
    FeaturedGlassPad& operator=(const FeaturedGlassPad&) = delete;

private:
    fs::path mPresets = TestRoot() / "preset";
};

struct EngineValueCheck
{
    int compared = 0;
    int differing = 0;
    int differingFromEngineDefault = 0;
};

// Every float value the slot's binding sends, read back from its engine.
EngineValueCheck CompareEngineWithController(TestController& c, uint32_t slot, PlugInHandler& engine)
{
    EngineValueCheck check;
    const InstrumentParamDescProxy& proxy = c.GetParamDescProxy();
    const auto compare = [&](const ParamDescriptor& d, uint32_t id) {
        if (d.mEngineParamId == kUnsetIndex || !d.mTransmittedToProcessor || d.HasFlag(kIgnoreOnLoad) ||
            d.mEngineListener || (d.mVstFlags & kVstIsReadOnly) != 0 || !d.mDefaultValue.IsFloat() || d.mIsStream)
            return;
        BaseParameter* parameter = c.FindParameterQuiet(id);
        if (parameter == nullptr || !parameter->GetValue().IsFloat())
            return;
        // A slot's polyphony reaches its engine capped by its limiter.
        const ParamValue sent = c.GetActions().LimitedValue(id, parameter->GetValue());
        Quarvin::Processor::ParameterPacket packet{};
        float held = 0.f;
        if (!sent.IsFloat() || !engine.CreateParameterPacket(d, packet, sent.GetFloat()) ||
            !engine.GetParameterValue(d.mEngineParamId, &held))
            return;
        ++check.compared;
        if (held != packet.mValue)
        {
            ++check.differing;
            ADD_FAILURE() << "slot " << slot << " " << d.mName << ": the engine holds " << held << ", the controller "
                          << packet.mValue;
        }
        Quarvin::Processor::ParameterPacket fromDefault{};
        if (engine.CreateParameterPacket(d, fromDefault, d.mDefaultValue.GetFloat()) &&
            fromDefault.mValue != packet.mValue)
            ++check.differingFromEngineDefault;
    };
    for (uint32_t k = 0; k < proxy.GetNbInternalParams(slot); ++k)
        compare(proxy.GetDescriptor(slot, kInternalParamFlag + k), MakeParamId(slot, k, true));
    for (uint32_t k = 0; k < proxy.GetNbVstParams(slot); ++k)
        compare(proxy.GetDescriptor(slot, k), MakeParamId(slot, k, false));
    return check;
}

// Two instances one after the other: the second finds its tables bound to
// the same engine tables by the first and sends only the values.
TEST(StartingWithTheDefaultPreset, SendsEachLoadedSlotOnceAndEveryEngineHoldsTheControllersValues)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    FeaturedGlassPad featured;
    for (int instance = 0; instance < 2; ++instance)
    {
        SCOPED_TRACE("instance " + std::to_string(instance));
        const uint64_t before = SlotValueSendCount();
        ControllerPtr c = MakeController();
        ASSERT_TRUE(c->WasDefaultPresetApplied());
        const uint64_t sends = SlotValueSendCount() - before;
        ScopedMessageThreadAccess access;

        uint64_t loaded = 0;
        int presetValuesSeen = 0;
        for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        {
            PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(slot);
            if (engine == nullptr)
                continue;
            ++loaded;
            const EngineValueCheck check = CompareEngineWithController(*c, slot, *engine);
            EXPECT_GT(check.compared, 0) << "slot " << slot << " has values its engine reports";
            EXPECT_EQ(check.differing, 0) << "slot " << slot;
            presetValuesSeen += check.differingFromEngineDefault;
        }
        ASSERT_GE(loaded, 3u) << "the main engine and both parts";
        EXPECT_EQ(sends, loaded) << "each loaded slot's values went to its engine once";
        EXPECT_GT(presetValuesSeen, 0) << "the preset sets values other than the defaults";
        EXPECT_EQ(c->GetPresetManager()->GetState().mPresetData.mId.mName, "Glass Pad");
    }
}

} // namespace StartingValuesLocal
