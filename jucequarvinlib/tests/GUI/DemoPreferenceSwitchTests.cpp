// A setting the user changes in the demo's interface is in the preferences
// file at once, not only when the instance ends.

#include "DemoEditorSupport.h"

#include "Params/Preferences.h"
#include "Widgets/Button.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

// The file's own names: its unity batch holds other test files.
namespace DemoPreferenceSwitchTestsLocal
{
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

// The value the preferences file holds for a parameter, read from the file.
std::optional<float> PreferenceInTheFile(BaseController& c, uint32_t id)
{
    Preferences& prefs = *c.GetSlot(0).mPreferences;
    if (!prefs.Load())
        return std::nullopt;
    std::optional<float> stored;
    prefs.ForEachStoredValue(c.GetParamDescProxy().GetInstrumentParamDesc(0), [&](uint32_t at, const ParamValue& v) {
        if (at == id && v.IsFloat())
            stored = v.GetFloat();
    });
    return stored;
}

// The PLAY panel's multi-core switch is kept with the preferences: each
// click is written to the file as it is made.
TEST(DemoPreferenceSwitch, AClickOnTheMultiCoreSwitchIsWrittenToThePreferencesAtOnce)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    uint32_t multiCore = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "MultiCore", multiCore));
    ASSERT_TRUE(c->GetParamDescriptor(multiCore).HasFlag(kSavedInPrefFile));
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* button = dynamic_cast<Quarvin::JuceQuarvinLib::Button*>(editor.GetBuilder()->FindWidget("Play Multi Core"));
    ASSERT_NE(button, nullptr);
    const auto click = [button] {
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
    };
    const bool startedOn = button->GetToggleState();

    click();
    ASSERT_NE(button->GetToggleState(), startedOn);
    EXPECT_EQ(PreferenceInTheFile(*c, multiCore), std::optional<float>(startedOn ? 0.f : 1.f));
    click();
    ASSERT_EQ(button->GetToggleState(), startedOn);
    EXPECT_EQ(PreferenceInTheFile(*c, multiCore), std::optional<float>(startedOn ? 1.f : 0.f));
}

} // namespace DemoPreferenceSwitchTestsLocal
