// The end of a preset load comes after the loaded values reached the widgets,
// and once the slots are free again, so that what it sends reaches the engines.
#include "ControllerFixture.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using Quarvin::JuceQuarvinLib::PresetData;

// Widgets that write, in one list, what they are told of a load: the load
// switch's values and the loaded values' arrival.
struct LoadEndEvents : IParamListener
{
    LoadEndEvents(BaseController& controller, uint32_t switchId, std::vector<std::string>& list)
        : c(controller), loadSwitch(switchId), events(list)
    {
    }
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamChangeOrigin origin) override
    {
        if (id == loadSwitch)
            events.push_back(value.IsFloat() && value.GetFloat() > 0.5f ? "loading" : "loaded");
        else if (origin == kOriginPreset)
            events.push_back(c.IsPresetLoadingFlag() ? "values" : "values after the end");
    }
    BaseController& c;
    uint32_t loadSwitch;
    std::vector<std::string>& events;
};

// The host, asked to read every value again, writes it in the same list.
struct LoadEndHost : RecordingComponentHandler
{
    explicit LoadEndHost(std::vector<std::string>& list) : events(list) {}
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
            events.push_back("host reads the values");
        return Steinberg::kResultOk;
    }
    std::vector<std::string>& events;
};

uint32_t LoadEndParamId(BaseController& c, uint32_t slot, const std::string& name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

PresetData LoadEndPreset()
{
    PresetData preset;
    preset.mId = Quarvin::JuceQuarvinLib::PresetDataId("Tests", "Load End", "Lead", "Tests", 0);
    preset.mId.mInstrumentId = 6;
    return preset;
}

TEST(PresetLoadEnd, TheLoadEndsWithTheWidgetsRefreshBeforeTheHostReadsTheValues)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t loading = LoadEndParamId(*c, 0, "PresetLoading");
    const uint32_t cutoff = LoadEndParamId(*c, 1, "filter_cutoff");

    PresetData preset = LoadEndPreset();
    ASSERT_TRUE(c->GetPluginPresetManager()->SaveSlotPreset(preset, 0, true));
    namespace J = Quarvin::JuceQuarvinLib;
    const std::string path = J::GetPresetFilePath(
        c->GetPresetManager()->GetPresetsRoot() + "/" + J::GetInstrumentNameFromId(6), preset.mId);
    PresetData saved;
    ASSERT_TRUE(J::ReadPresetFile(path, saved, J::kReadCheckFileSystem | J::kReadConvert));
    c->PerformEdit(kOriginInternal, cutoff, ParamValue(c->GetParamValue(cutoff) > 0.5f ? 0.1f : 0.9f));

    std::vector<std::string> events;
    LoadEndEvents switchWidget(*c, loading, events), cutoffWidget(*c, loading, events);
    c->RegisterParamListener(loading, &switchWidget);
    c->RegisterParamListener(cutoff, &cutoffWidget);
    LoadEndHost host(events);
    c->setComponentHandler(&host);
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(saved, 0));
    c->setComponentHandler(nullptr);
    c->UnregisterParamListener(cutoff, &cutoffWidget);
    c->UnregisterParamListener(loading, &switchWidget);

    // The load ends with the widgets' refresh, before the host is asked to
    // read the loaded values.
    EXPECT_EQ(events, (std::vector<std::string>{"loading", "values", "loaded", "host reads the values"}));
    EXPECT_FALSE(c->IsPresetLoadingFlag());
    c->terminate();
}

} // namespace
} // namespace Quarvin::WrapperLib::Testing
