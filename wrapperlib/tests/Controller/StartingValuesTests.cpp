// What a new instance's engines hold before its first block when a default
// preset is applied at start: each loaded slot is sent once, after the
// preset, and every engine then holds each of its values as the controller does.
#include "ControllerFixture.h"

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "VST3/ControllerActions.h"
#include "VST3/PresetManager.h"
#include "VST3/SlotValueSends.h"
#include "VST3/UndoSystem.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// What a host and the engines can see of an instance after a load.
struct Observed
{
    std::string state;
    std::vector<ParamValue> values;
    std::vector<std::string> names;
    std::vector<double> normalized;
    std::vector<std::string> history;
    std::string preset;
    std::vector<float> engineValues;
};

Observed Observe(TestController& c)
{
    Observed seen;
    seen.state = StateOf(c);
    ScopedMessageThreadAccess access;
    const InstrumentParamDescProxy& proxy = c.GetParamDescProxy();
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        PlugInHandler* engine = c.GetPlugInsManager()->GetActiveHandler(slot);
        const auto read = [&](const ParamDescriptor& d, uint32_t id) {
            // A stream parameter holds an address of its own instance.
            if (d.mIsStream)
                return;
            BaseParameter* parameter = c.FindParameterQuiet(id);
            seen.values.push_back(parameter != nullptr ? parameter->GetValue() : ParamValue());
            seen.names.push_back(std::to_string(slot) + " " + d.mName);
            float held = -1.f;
            if (engine != nullptr && d.mEngineParamId != kUnsetIndex && !d.mEngineListener)
                engine->GetParameterValue(d.mEngineParamId, &held);
            seen.engineValues.push_back(held);
        };
        for (uint32_t k = 0; k < proxy.GetNbInternalParams(slot); ++k)
            read(proxy.GetDescriptor(slot, kInternalParamFlag + k), MakeParamId(slot, k, true));
        for (uint32_t k = 0; k < proxy.GetNbVstParams(slot); ++k)
            read(proxy.GetDescriptor(slot, k), MakeParamId(slot, k, false));
    }
    for (Steinberg::int32 i = 0; i < c.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (c.getParameterInfo(i, info) == Steinberg::kResultTrue)
            seen.normalized.push_back(c.getParamNormalized(info.id));
    }
    UndoSystem& undo = c.GetUndoSystem();
    for (uint32_t t = 0; t <= undo.GetTransactionCount(); ++t)
        seen.history.push_back(undo.GetTransactionName(t));
    seen.preset = c.GetPresetManager()->GetState().mPresetData.mId.mName + c.GetPresetManager()->GetModifiedMarker();
    return seen;
}

void ExpectSame(const Observed& direct, const Observed& edited)
{
    EXPECT_TRUE(direct.state == edited.state) << "the saved states differ, " << direct.state.size() << " and "
                                              << edited.state.size() << " bytes";
    ASSERT_EQ(direct.values.size(), edited.values.size());
    for (size_t i = 0; i < direct.values.size(); ++i)
        EXPECT_TRUE(direct.values[i] == edited.values[i]) << direct.names[i];
    EXPECT_EQ(direct.engineValues, edited.engineValues);
    EXPECT_EQ(direct.normalized, edited.normalized);
    EXPECT_EQ(direct.history, edited.history);
    EXPECT_EQ(direct.preset, edited.preset);
}

// A load stores most values without the edit path: a new instance on its
// default preset, and one given that instance's state by the host, are seen
// as when every value went through an edit.
TEST(StartingWithTheDefaultPreset, StoresTheValuesAsEditsWouldAndAHostStateToo)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    FeaturedGlassPad featured;
    struct DirectBack
    {
        ~DirectBack() { BaseController::SetLoadedValuesStoredDirectly(true); }
    } back;
    ControllerPtr direct = MakeController();
    ASSERT_TRUE(direct->WasDefaultPresetApplied());
    BaseController::SetLoadedValuesStoredDirectly(false);
    ControllerPtr edited = MakeController();
    ASSERT_TRUE(edited->WasDefaultPresetApplied());
    const Observed first = Observe(*direct);
    EXPECT_EQ(first.history, std::vector<std::string>{"Initial State"});
    EXPECT_EQ(first.preset, "Glass Pad");
    ExpectSame(first, Observe(*edited));

    // A shared setting the main slot forwards to the parts, then another
    // sound, then the host's state with that setting: the parts take it.
    uint32_t transpose = 0;
    {
        ScopedMessageThreadAccess access;
        ASSERT_TRUE(direct->GetParamDescProxy().FindParamId(0, "Transpose", transpose));
        ASSERT_TRUE(direct->PerformEdit(kOriginInternal, transpose, ParamValue(0.75f)));
    }
    const std::string shared = StateOf(*direct);
    for (TestController* c : {direct.get(), edited.get()})
    {
        BaseController::SetLoadedValuesStoredDirectly(c == direct.get());
        ASSERT_TRUE(c->GetPluginPresetManager()->InitSound({}));
        ASSERT_EQ(SetStateFrom(*c, shared), Steinberg::kResultOk);
    }
    ExpectSame(Observe(*direct), Observe(*edited));
    ScopedMessageThreadAccess access;
    const auto& proxy = direct->GetParamDescProxy();
    for (uint32_t part = 1; part <= 2; ++part)
    {
        uint32_t id = 0;
        ASSERT_TRUE(proxy.FindParamId(part, "Transpose", id)) << part;
        BaseParameter* p = direct->FindParameterQuiet(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetValue(), ParamValue(0.75f)) << "part " << part;
    }
}

} // namespace StartingValuesLocal
