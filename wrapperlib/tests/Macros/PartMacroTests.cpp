// A part's own macros through a whole demo instance: the part description's
// default list, a part macro moving the part's sound, widget edits of what a
// part macro drives, and host changes of a macro that drives a part macro.
#include "MacroRig.h"
#include "../Support/ErrorLogCapture.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetTables.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/MessageThread.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace PartMacroTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

uint32_t PartIdOf(BaseController& c, uint32_t slot, const std::string& name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name << " in slot " << slot;
    return id;
}

// The destination a part macro's row holds, as a full id (-1: none).
int32_t RowDestination(BaseController& c, uint32_t slot, uint32_t macro, uint32_t row)
{
    int32_t destination = -1;
    if (!c.GetParamMappingMgr().GetMappedDestination(
            PartIdOf(c, slot, "__Macro" + std::to_string(macro)), destination, row))
        return -1;
    return destination;
}

bool PartsBuilt(BaseController& c)
{
    return !c.GetSlot(1).mInstrumentName.empty() && !c.GetSlot(2).mInstrumentName.empty();
}

} // namespace

// Each part plays the instrument's own id and takes the macros of the
// description it plays: the eight defaults resolve to that part's own
// parameters, and the main slot keeps its own list.
TEST(PartMacroDefaults, EachPartTakesItsDescriptionsMacrosOnItsOwnParameters)
{
    ErrorLogCapture errors({"parameters", "macro"});
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    if (!PartsBuilt(*c))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    EXPECT_EQ(errors.Text().find("| error"), std::string::npos) << errors.Text();
    namespace J = Quarvin::JuceQuarvinLib;
    const ParamMappingMgr& mgr = c->GetParamMappingMgr();
    EXPECT_EQ(mgr.GetSlotMappings(1).mInstrument, J::kFirstOwnPartInstrumentId);
    EXPECT_EQ(mgr.GetSlotMappings(2).mInstrument, J::kSecondOwnPartInstrumentId);
    EXPECT_EQ(c->GetSlot(1).mInstrumentId, J::kOwnInstrumentId);

    struct Row
    {
        uint32_t macro;
        uint32_t row;
        const char* destination;
    };
    const Row rows[] = {{1, 0, "filter_cutoff"}, {2, 0, "filter_resonance"}, {3, 0, "filter_env_amount"},
                        {4, 0, "amp_attack"},    {4, 1, "filter_attack"},    {5, 0, "amp_release"},
                        {5, 1, "filter_release"}, {6, 0, "lfo_to_cutoff"},   {7, 0, "lfo_to_pitch"},
                        {8, 0, "osc2_detune"}};
    for (uint32_t slot = 1; slot <= 2; ++slot)
        for (const Row& row : rows)
            EXPECT_EQ(RowDestination(*c, slot, row.macro, row.row),
                      static_cast<int32_t>(PartIdOf(*c, slot, row.destination)))
                << "part " << slot << " macro " << row.macro << " row " << row.row;
    // A macro with one destination leaves its other rows free.
    EXPECT_EQ(RowDestination(*c, 1, 1, 1), -1);

    int32_t level = -1;
    ASSERT_TRUE(c->GetParamMappingMgr().GetMappedDestination(PartIdOf(*c, 0, "Macro3"), level, 0));
    EXPECT_EQ(level, static_cast<int32_t>(PartIdOf(*c, 0, "part1_level")));
}

// A part macro turned from the interface moves what it drives in its own
// part's engine, and nothing of the other part.
TEST(PartMacroMoves, APartMacroTurnedFromTheInterfaceMovesItsPartsEngine)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(PartsBuilt(*c));
    PlugInsManager& engines = *c->GetPlugInsManager();
    const auto engineValue = [&](uint32_t slot, const char* name) {
        const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(PartIdOf(*c, slot, name));
        float v = -1.f;
        PlugInHandler* engine = engines.GetActiveHandler(slot);
        EXPECT_NE(engine, nullptr);
        if (engine != nullptr)
        {
            EXPECT_TRUE(engine->GetParameterValue(d.mEngineParamId, &v));
        }
        return v;
    };
    const auto source = static_cast<ParamChangeOrigin>(kFirstSourceId);
    const uint32_t macro = PartIdOf(*c, 1, "__Macro1");
    const float otherPart = engineValue(2, "filter_cutoff");
    ASSERT_TRUE(c->PerformEdit(source, macro, ParamValue(0.f)));
    const float closed = engineValue(1, "filter_cutoff");
    ASSERT_TRUE(c->PerformEdit(source, macro, ParamValue(1.f)));
    const float open = engineValue(1, "filter_cutoff");
    EXPECT_GT(open, closed) << "the cutoff macro opens the filter";
    EXPECT_EQ(engineValue(2, "filter_cutoff"), otherPart);
    // The release macro lengthens both envelopes' release.
    const uint32_t release = PartIdOf(*c, 1, "__Macro5");
    ASSERT_TRUE(c->PerformEdit(source, release, ParamValue(0.f)));
    const float shortAmp = engineValue(1, "amp_release"), shortFilter = engineValue(1, "filter_release");
    ASSERT_TRUE(c->PerformEdit(source, release, ParamValue(1.f)));
    EXPECT_GT(engineValue(1, "amp_release"), shortAmp);
    EXPECT_GT(engineValue(1, "filter_release"), shortFilter);

    // A main macro that drives the part's cutoff macro, turned from the
    // interface: the part's engine plays the cutoff the parameter shows.
    const uint32_t mainMacro = PartIdOf(*c, 0, "Macro5");
    c->GetParamMappingMgr().SetMappedParameterModel(mainMacro, static_cast<int32_t>(macro), 0);
    const uint32_t cutoff = PartIdOf(*c, 1, "filter_cutoff");
    const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(cutoff);
    for (const float turned : {0.1f, 0.9f})
    {
        ASSERT_TRUE(c->PerformEdit(source, mainMacro, ParamValue(turned)));
        EXPECT_FLOAT_EQ(c->GetParamValue(macro), turned);
        Quarvin::Processor::ParameterPacket shown;
        ASSERT_TRUE(engines.GetActiveHandler(1)->CreateParameterPacket(d, shown, c->GetParamValue(cutoff)));
        EXPECT_FLOAT_EQ(engineValue(1, "filter_cutoff"), shown.mValue) << turned;
    }
}

// A host change of a main macro that drives a part's macro leaves, after the
// block, the part macro's last value as the message thread makes it from the
// same change: the part macro's own rows start from it.
TEST(PartMacroHostChanges, AMainMacroDrivingAPartMacroLeavesItsLastValueAfterTheBlock)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    MacroRig rig;
    BaseController& c = *rig.c;
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(PartsBuilt(c));
    const uint32_t mainMacro = PartIdOf(c, 0, "Macro5");
    const uint32_t partMacro = PartIdOf(c, 1, "__Macro1");
    // As the macro panel's destination selector points it.
    c.GetParamMappingMgr().SetMappedParameterModel(mainMacro, static_cast<int32_t>(partMacro), 0);
    int32_t driven = -1;
    ASSERT_TRUE(c.GetParamMappingMgr().GetMappedDestination(mainMacro, driven, 0));
    ASSERT_EQ(driven, static_cast<int32_t>(partMacro));
    rig.Block();
    // What the part macro drives is its own engine's: the main engine is told nothing of it.
    const ParamDescriptor& cutoff = c.GetParamDescProxy().GetDescriptor(PartIdOf(c, 1, "filter_cutoff"));
    PlugInHandler* mainEngine = c.GetPlugInsManager()->GetActiveHandler(0);
    ASSERT_NE(mainEngine, nullptr);
    float mainBefore = -1.f;
    const bool mainHasTheId = mainEngine->GetParameterValue(cutoff.mEngineParamId, &mainBefore);
    const ProcessDataManager& data = *c.GetProcessDataManager();
    for (const double v : {0.8, 0.25, 1.0})
    {
        Steinberg::int32 index = 0;
        Vst::IParamValueQueue* queue = rig.changes.addParameterData(mainMacro, index);
        ASSERT_NE(queue, nullptr);
        queue->addPoint(0, v, index);
        rig.Block();
        const float cached = data.GetCachedValue(partMacro);
        float mainNow = -1.f;
        if (mainHasTheId && mainEngine->GetParameterValue(cutoff.mEngineParamId, &mainNow))
            EXPECT_EQ(mainNow, mainBefore) << v;
        ASSERT_EQ(c.setParamNormalized(mainMacro, v), kResultOk);
        const float made = c.GetParamInterface(partMacro)->GetValue().GetFloat();
        EXPECT_FLOAT_EQ(cached, made) << v;
    }
}

// A sound saved before the parts had macros (none of their values in it)
// plays as it was saved: its part values stay as they are, and the part
// macros take the description's defaults around them. A sound that points a
// part macro elsewhere keeps its own row.
TEST(PartMacroState, AnOlderSoundWithoutPartMacrosPlaysAsSavedAndTakesTheDefaults)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    if (!PartsBuilt(*c))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    const uint32_t cutoff = PartIdOf(*c, 1, "filter_cutoff"), attack = PartIdOf(*c, 2, "amp_attack");
    const uint32_t resonance = PartIdOf(*c, 1, "filter_resonance");
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, cutoff, ParamValue(0.3f)));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, attack, ParamValue(0.6f)));
    Quarvin::JuceQuarvinLib::PresetData older;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(StateOf(*c), older);
    const auto partMacroValue = [](const std::string& name) {
        return name.find("__Macro") != std::string::npos ||
               (name.rfind("_Slot", 0) == 0 && name.find("_Macro") != std::string::npos);
    };
    size_t erased = 0;
    for (auto* values : {&older.mValues})
        for (auto it = values->begin(); it != values->end();)
            it = partMacroValue(it->first) ? (++erased, values->erase(it)) : std::next(it);
    for (auto it = older.mStringValues.begin(); it != older.mStringValues.end();)
        it = partMacroValue(it->first) ? (++erased, older.mStringValues.erase(it)) : std::next(it);
    ASSERT_GT(erased, 0u) << "the state holds the part macros";

    // Meanwhile the sound changed, and part 1's first macro drives the
    // resonance (its row holds the part's own index, as a saved sound has it).
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, cutoff, ParamValue(0.9f)));
    int32_t row = static_cast<int32_t>(resonance - kParamIdsPerSlot);
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, PartIdOf(*c, 1, "Macro1_Mapped1"), ParamValue(&row, 4)));
    ASSERT_EQ(RowDestination(*c, 1, 1, 0), static_cast<int32_t>(resonance));
    const std::string moved = StateOf(*c);

    ASSERT_EQ(SetStateFrom(*c, Quarvin::JuceQuarvinLib::WritePresetDataToString(older)), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff), 0.3f);
    EXPECT_FLOAT_EQ(c->GetParamValue(attack), 0.6f);
    EXPECT_EQ(RowDestination(*c, 1, 1, 0), static_cast<int32_t>(cutoff)) << "the default row";

    ASSERT_EQ(SetStateFrom(*c, moved), Steinberg::kResultOk);
    EXPECT_EQ(RowDestination(*c, 1, 1, 0), static_cast<int32_t>(resonance)) << "the sound's own row";
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff), 0.9f);
}

} // namespace PartMacroTestsLocal
