// A destination belongs to one macro. On the demo's Dusk Strings the master
// volume is the Volume macro's: + ADD DESTINATION on Gate and a touch of the
// master moves it to Gate, and the undo gives it back to Volume as it was,
// Volume's own value and row settings included.

#include "DemoEditorSupport.h"

#include "Macros/ParamMappingMgr.h"
#include "PresetDB/PresetBrowserModel.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace DemoMacroDestinationMoveTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

// Whether the macro parameter drives the destination.
bool Holds(ParamMappingMgr& mapping, uint32_t macro, uint32_t destination)
{
    const std::vector<uint32_t> sources = mapping.GetMappedParamsForDestination(destination);
    return std::find(sources.begin(), sources.end(), macro) != sources.end();
}

TEST(DemoMacroDestinationMove, TheUndoGivesTheDestinationBackToItsMacroAsItWas)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    uint32_t master = 0, volume = 0, gate = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "master_volume", master));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro4", volume));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro1", gate));
    ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
    const std::string dusk = std::string(SOLVANE_RESOURCES_DIR) + "/../presets/Solvane X3/Factory/Essentials/Dusk Strings";
    ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(dusk), J::PresetLoadResult::kLoaded);
    ParamMappingMgr& mapping = c->GetParamMappingMgr();
    ASSERT_TRUE(Holds(mapping, volume, master)) << "Dusk Strings' Volume macro drives the master";
    const auto value = [&](uint32_t id) { return c->GetParameter(id).GetValue().GetFloat(); };
    const float volumeBefore = value(volume);
    const float gateBefore = value(gate);
    const float masterBefore = value(master);

    // + ADD DESTINATION with Gate edited, then a touch and a nudge of the master.
    UndoSystem::TimePoint now = UndoSystem::Clock::now();
    c->GetUndoSystem().SetClock([&now] { return now; });
    now += std::chrono::seconds(5);
    mapping.SelectEditedMacro(0);
    mapping.SetMappingInProgress(true);
    c->SetLastSelectedParameterId(static_cast<int32_t>(master), false, false);
    now += std::chrono::seconds(5);
    c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), master, ParamValue(masterBefore + 0.05f));
    ASSERT_TRUE(Holds(mapping, gate, master)) << "the touch gave the master to Gate";
    EXPECT_FALSE(Holds(mapping, volume, master)) << "one macro at a time";

    for (int step = 0; step < 4 && !Holds(mapping, volume, master); ++step)
    {
        ASSERT_TRUE(c->GetUndoSystem().CanUndo());
        c->GetUndoSystem().Undo();
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !c->GetUndoSystem().IsBusy(); }, 4000));
    }
    EXPECT_TRUE(Holds(mapping, volume, master)) << "the undo gives the master back to Volume";
    EXPECT_FALSE(Holds(mapping, gate, master));
    EXPECT_NEAR(value(volume), volumeBefore, 1e-5f) << "Volume was not touched";
    EXPECT_NEAR(value(gate), gateBefore, 1e-5f);
    EXPECT_NEAR(value(master), masterBefore, 1e-4f);
    // Volume still drives the master from where it was.
    c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), volume, ParamValue(volumeBefore - 0.2f));
    EXPECT_LT(value(master), masterBefore - 0.01f);
}

} // namespace DemoMacroDestinationMoveTestsLocal
