// The sound designer's macro reset of a two-part sound, through the preset
// manager of a whole plug-in instance.
#include "MacroRig.h"

#include "Macros/ParamMappingMgr.h"
#include "Preset/IPresetManager.h"

#include <cstring>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace MacroResetTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// The text a macro's name parameter holds.
std::string MacroResetName(BaseController& c, int32_t nameId)
{
    const ParamValue& value = c.GetParamInterface(static_cast<uint32_t>(nameId))->GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const char* text = reinterpret_cast<const char*>(value.GetData());
    return std::string(text, strnlen(text, static_cast<size_t>(value.GetSize())));
}

// A name typed into the macro's name field.
void MacroResetRename(BaseController& c, int32_t nameId, const std::string& name)
{
    c.PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), static_cast<uint32_t>(nameId),
                  ParamValue(name.data(), name.size()));
}

struct MacroResetCase
{
    const char* name;
    bool oneMacro;
    // What the other renamed macro is called after the reset.
    const char* otherName;
};

class FullMultiMacroReset : public ::testing::TestWithParam<MacroResetCase>
{
};

// Both parts' reset of macro 2 gives it its default name back; the other
// macros keep theirs only when one macro was asked for.
TEST_P(FullMultiMacroReset, TouchesOtherMacrosOnlyWithoutTheOneMacroFlag)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const SSlotMappings& slot = c->GetParamMappingMgr().GetSlotMappings(0);
    ASSERT_GE(slot.mMacroNameParamIds.size(), 4u);
    const int32_t reset = slot.mMacroNameParamIds[1];
    const int32_t other = slot.mMacroNameParamIds[3];
    ASSERT_NE(reset, -1);
    ASSERT_NE(other, -1);
    MacroResetRename(*c, reset, "Growl");
    MacroResetRename(*c, other, "Shimmer");
    ASSERT_EQ(MacroResetName(*c, reset), "Growl");
    ASSERT_EQ(MacroResetName(*c, other), "Shimmer");

    Quarvin::JuceQuarvinLib::IPresetManager& presets = *c->GetPresetManager();
    EXPECT_TRUE(presets.ResetMacros(1, 1, GetParam().oneMacro));
    EXPECT_TRUE(presets.ResetMacros(2, 1, GetParam().oneMacro));
    EXPECT_EQ(MacroResetName(*c, reset), "Timbre");
    EXPECT_EQ(MacroResetName(*c, other), GetParam().otherName);
}

INSTANTIATE_TEST_SUITE_P(Flags, FullMultiMacroReset,
                         ::testing::Values(MacroResetCase{"OneMacro", true, "Shimmer"},
                                           MacroResetCase{"AllMacros", false, "Movement"}),
                         [](const ::testing::TestParamInfo<MacroResetCase>& info) {
                             return std::string(info.param.name);
                         });

// A macro the instrument does not have is refused and changes nothing.
TEST(FullMultiMacroResetRange, AMacroBeyondTheLastIsRefused)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const SSlotMappings& slot = c->GetParamMappingMgr().GetSlotMappings(0);
    ASSERT_FALSE(slot.mMacroNameParamIds.empty());
    MacroResetRename(*c, slot.mMacroNameParamIds[0], "Growl");
    EXPECT_FALSE(c->GetPresetManager()->ResetMacros(1, slot.mMacroParamIds.size(), true));
    EXPECT_EQ(MacroResetName(*c, slot.mMacroNameParamIds[0]), "Growl");
}

} // namespace

} // namespace MacroResetTestsLocal
