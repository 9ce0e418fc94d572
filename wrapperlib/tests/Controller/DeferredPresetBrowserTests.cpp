// A state applied before the preset browser is made (the host's, or the
// default preset at initialize) takes no undo step: it does not make the
// browser, and the browser made later names that preset where the hardware
// display shows it.

#include "ControllerFixture.h"

#include "../PresetDB/PresetDbFixture.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/PresetBrowserModel.h"

#include <string>

namespace DeferredPresetBrowserTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

TEST(DeferredPresetBrowser, AStateLeavesItUnmadeAndItNamesThatPresetWhenMade)
{
    ScopedMessageThreadAccess access;
    ControllerPtr c = MakeController();
    J::TestSupport::ScopedFolder folder("deferred");
    c->DestroyPresetBrowser();
    J::IPresetManager& manager = *c->GetPresetManager();
    manager.SetPresetsRoot(folder.Path().string());
    c->DeferPresetBrowser(folder.DatabasePath());
    TestController* controller = c.get();
    manager.SetBrowserMaker([controller] { controller->CreateDeferredPresetBrowser(); });

    const uint32_t param = FindPresetFloatParam(*c);
    ASSERT_NE(param, kInvalidParamId);
    J::PresetData preset;
    preset.mId = J::TestSupport::MakeId("Night Choir", "Bank C", false, "Pad", "", "Ada");
    preset.mValues[c->GetParamDescProxy().GetDescriptor(0, param).mName] = 0.4f;
    ASSERT_TRUE(c->setStateFromPresetData(preset, true));
    EXPECT_EQ(manager.GetMadePresetBrowser(), nullptr) << "the state made the browser";
    EXPECT_EQ(c->GetPresetBrowser(), nullptr);

    J::IPresetBrowser* browser = manager.GetPresetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetDisplayText(), "Preset:\nNight Choir");
    c->GetPresetBrowser()->WaitForSetup();
}

} // namespace
} // namespace DeferredPresetBrowserTestsLocal
