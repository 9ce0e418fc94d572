/*
 * Checks that macro names and mappings survive both ways of keeping a sound: the host state and
 * the live preset data. Each test loads a factory sound into one controller, takes a state and a
 * preset from it, and gives them to other controllers whose macros are then read back. The helpers
 * turn a parameter name into an id first, then read or edit through that id. Macro names are
 * parameters holding raw bytes, while mappings and amounts are floats.
 */
#include "ControllerFixture.h"

#include "Preset/PresetArchive.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace MacroSettingsSavingTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// Whether a state holds a value under that key (written as its length and its text).
bool Holds(const std::string& state, const std::string& key)
{
    // The length and the spaces make the match exact: "MacroMap3Name" is sought as " 13
    // MacroMap3Name ", so a longer key that merely contains it does not count.
    return state.find(" " + std::to_string(key.size()) + " " + key + " ") != std::string::npos;
}

uint32_t Id(TestController& c, const char* name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(0, name, id)) << name;
    return id;
}

std::string MacroName(TestController& c, int macro)
{
    const std::string key = "MacroMap" + std::to_string(macro) + "Name";
    BaseParameter* p = c.FindParameterQuiet(Id(c, key.c_str()));
    // "?" differs from every name the tests expect, so a missing or non-data parameter fails the
    // comparison instead of dereferencing null.
    if (p == nullptr || !p->GetValue().IsData() || p->GetValue().GetData() == nullptr)
        return "?";
    const auto* text = reinterpret_cast<const char*>(p->GetValue().GetData());
    // Stops at the first zero byte or at the data's size, since a name filling the whole field has
    // no terminator.
    return std::string(text, strnlen(text, p->GetValue().GetSize()));
}

float Value(TestController& c, const char* name)
{
    auto* parameter = c.FindParameterQuiet(Id(c, name));
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << name;
        return 0.0f;
    }
    return parameter->GetValue().GetFloat();
}

void Rename(TestController& c, int macro, const std::string& name)
{
    const std::string key = "MacroMap" + std::to_string(macro) + "Name";
    std::string bytes = name;
    // The edit passes exactly 32 bytes: "Wobble" gets 26 zeros after it, and a longer name would
    // be cut.
    bytes.resize(32, '\0');
    ASSERT_TRUE(c.PerformEdit(kOriginInternal, Id(c, key.c_str()), ParamValue(bytes.data(), 32)));
}

// A factory sound, as the browser reads it: it names no macro.
Quarvin::JuceQuarvinLib::PresetData FactorySound()
{
    Quarvin::JuceQuarvinLib::PresetData preset;
    std::ifstream in(std::filesystem::path(SOLVANE_RESOURCES_DIR).parent_path() / "presets" / "Solvane X3" / "Factory" /
                         "Essentials" / "Neon Lead",
                     std::ios::binary);
    EXPECT_TRUE(in.is_open());
    Quarvin::JuceQuarvinLib::ReadPresetDataFromStream(in, preset);
    return preset;
}

} // namespace

// Unedited, the macros are the instrument's own: a host state and a saved
// sound give them back, names and targets, over an instance that renamed one.
TEST(MacroSettingsSaving, UneditedMacrosComeBackAsTheInstrumentsOwn)
{
    ControllerPtr a = MakeController();
    ASSERT_TRUE(a->GetPresetManager()->Load(FactorySound(), 0));
    ASSERT_EQ(MacroName(*a, 1), "Gate");
    const float destination = Value(*a, "Macro1_Mapped1");
    const std::string state = StateOf(*a);
    const Quarvin::JuceQuarvinLib::PresetData sound = a->GetPresetManager()->GetLivePresetData(0);

    ControllerPtr b = MakeController();
    // Makes this instance differ from the defaults, so "Gate" below has to come from the restored
    // state.
    Rename(*b, 1, "Other");
    ASSERT_EQ(SetStateFrom(*b, state), kResultOk);
    EXPECT_EQ(MacroName(*b, 1), "Gate");
    EXPECT_EQ(MacroName(*b, 4), "Volume");
    EXPECT_FLOAT_EQ(Value(*b, "Macro1_Mapped1"), destination);
    // Macro 1 is already back, so another macro is changed to show that the preset load restores
    // names too.
    Rename(*b, 2, "Other");
    ASSERT_TRUE(b->GetPresetManager()->Load(sound, 0));
    EXPECT_EQ(MacroName(*b, 2), "Swing");
    EXPECT_FLOAT_EQ(Value(*b, "Macro1_Mapped1"), destination);
}

// Once edited, the macros are the user's: both keep them.
TEST(MacroSettingsSaving, EditedMacrosAreSavedAndRestored)
{
    ControllerPtr a = MakeController();
    ASSERT_TRUE(a->GetPresetManager()->Load(FactorySound(), 0));
    Rename(*a, 3, "Wobble");
    ASSERT_TRUE(a->PerformEdit(kOriginInternal, Id(*a, "Macro1_Mapped1_Amount"), ParamValue(0.25f)));
    const std::string state = StateOf(*a);
    EXPECT_TRUE(Holds(state, "MacroMap3Name"));
    EXPECT_TRUE(Holds(state, "Macro1_Mapped1_Amount"));
    const Quarvin::JuceQuarvinLib::PresetData sound = a->GetPresetManager()->GetLivePresetData(0);
    EXPECT_EQ(sound.mStringValues.count("MacroMap3Name"), 1u);

    ControllerPtr b = MakeController();
    ASSERT_EQ(SetStateFrom(*b, state), kResultOk);
    EXPECT_EQ(MacroName(*b, 3), "Wobble");
    EXPECT_EQ(MacroName(*b, 1), "Gate");
    EXPECT_FLOAT_EQ(Value(*b, "Macro1_Mapped1_Amount"), 0.25f);
    // A fresh instance, so the values can only come from the preset and not from the state given
    // to b.
    ControllerPtr c = MakeController();
    ASSERT_TRUE(c->GetPresetManager()->Load(sound, 0));
    EXPECT_EQ(MacroName(*c, 3), "Wobble");
    EXPECT_FLOAT_EQ(Value(*c, "Macro1_Mapped1_Amount"), 0.25f);
}

} // namespace MacroSettingsSavingTestsLocal
