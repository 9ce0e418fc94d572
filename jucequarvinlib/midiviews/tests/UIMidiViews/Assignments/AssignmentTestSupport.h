#pragma once
// The MIDI assignment manager with real configurations and a recorded learn
// state, parameters with names and mappings, and the preset manager's list
// of parameters.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Midi/MidiConfigManager.h"
#include "Preset/IPresetManager.h"
#include "UIControls/Lists/ResultListStyle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MidiViewTests
{

using namespace Quarvin::JuceQuarvinLib;

// Returned by LearnManager as the id of the "assignment changed" parameter. It should differ from
// the ids a test gives its own parameters, or the two could not be told apart.
constexpr int32_t kChangedParam = 999;

// Every controller counts as an ordinary one here, because the aftertouch, pitch bend and program
// change tests all answer false.
class LearnManager : public IMidiAssignmentManager
{
public:
    bool IsAftertouchController(int32_t) const override { return false; }
    bool IsPitchBendController(int32_t) const override { return false; }
    bool IsProgramChangeController(int32_t, int32_t) const override { return false; }
    bool IsMidiLearnActive() override { return learn; }
    void SetMidiLearnActive(bool on) override { learn = on; }
    int32_t GetSelectedParamIdForMidiLearn() override { return selected; }
    void SelectParameterForMidiLearn(int32_t paramId) override
    {
        // Stored before the notification, so a listener that asks for the selected parameter
        // during the callback gets the new id.
        selected = paramId;
        NotifySelectedParamChanged(paramId);
    }
    int32_t GetMidiAssignParamId() override { return -1; }
    int32_t GetMidiAssignmentChangedParamId() override { return kChangedParam; }
    std::string GetParamName(uint32_t id) override { return "P" + std::to_string(id); }

    // Shortens GetAssignedParam for checks: the result stays -1 when the controller and channel
    // have no rule, and range, relative and takeover are discarded.
    int32_t ParamOf(int32_t cc, int32_t channel) const
    {
        int32_t param = -1, takeover = 0;
        float min = 0, max = 1;
        bool relative = false;
        GetAssignedParam(cc, channel, param, min, max, relative, takeover, false);
        return param;
    }

    bool learn = true;
    int32_t selected = -1;
};

// What a test can set for one parameter; by default it is assignable, with an empty unit.
struct Param
{
    bool assignable = true;
    std::string unit;
    Quarvin::MappingTools::PotardMappingVariant mapping;
};

// Unit, mapping and assignability are read through the reference at each call, so later edits of
// the Param show at once. Values are fixed at 0 and edits have no effect.
class NamedController : public DeclarativeUI::IParameterController
{
public:
    NamedController(uint32_t id, Param& param) : mId(id), mParam(param), mName("P" + std::to_string(id)) {}
    uint32_t GetParamId() const override { return mId; }
    float GetValue() const override { return 0.0f; }
    float GetDefaultValue() const override { return 0.0f; }
    const std::string& GetName() const override { return mName; }
    const std::string& GetDisplayName() const override { return mName; }
    std::string GetValueText() const override { return {}; }
    bool IsItemList() const override { return false; }
    const std::vector<std::string>& GetItemList() const override { return mItems; }
    int32_t GetNbDiscreteValues() const override { return 0; }
    int32_t GetDiscreteIndex() const override { return 0; }
    uint32_t GetEngineParamId() const override { return mId; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    void SetValueFromGui(bool, float) override {}
    void SetValueData(const uint8_t*, std::size_t, bool) override {}
    std::string GetMidiPrefixName() const override { return mPrefix; }
    const std::string& GetUnit() const override { return mParam.unit; }
    const Quarvin::MappingTools::PotardMappingVariant& GetMapping() const override { return mParam.mapping; }
    bool IsMidiAssignable() const override { return mParam.assignable; }

private:
    uint32_t mId;
    Param& mParam;
    std::string mName;
    std::string mPrefix = "Main ";
    std::vector<std::string> mItems;
};

class NamedGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    DeclarativeUI::IParameterController* CreateParameterController(uint32_t id, DeclarativeUI::SmartComponent*,
                                                                   DeclarativeUI::IViewControlled*) override
    {
        // An unknown id gets a default Param on first use. References into a std::map survive
        // later insertions, so existing controllers stay valid as more are created. The caller
        // receives the new object as a raw pointer.
        return new NamedController(id, params[id]);
    }
    void SetParameterControllerId(DeclarativeUI::IParameterController*, uint32_t) override {}
    std::map<uint32_t, Param> params;
};

class ParamList : public IPresetManager
{
public:
    // Returns the list set by the test, whatever argument is passed.
    std::vector<uint32_t> GetParameterIds(uint32_t) override { return ids; }
    std::vector<uint32_t> ids;
};

// A complete style with opaque colours; hover and active rows differ in background only, as both
// use white text.
inline Controls::SResultListInfos ListStyle()
{
    Controls::SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 12.0f;
    style.rowHeight = 20.0f;
    style.bgHoverColour = juce::Colour(0xFF303030u);
    style.bgActiveColour = juce::Colour(0xFF2060C0u);
    style.textHoverColour = juce::Colour(0xFFFFFFFFu);
    style.textActiveColour = juce::Colour(0xFFFFFFFFu);
    style.textGreyColour = juce::Colour(0xFF909090u);
    style.barColour = juce::Colour(0xFF505050u);
    return style;
}

}  // namespace MidiViewTests
