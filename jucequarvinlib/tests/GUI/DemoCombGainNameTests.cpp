// The effects comb's gain, through the demo's files: its name follows the
// comb's mode, in the host's parameter list and on the parameter itself, as
// the musician switches the mode on the effects page.

#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Combobox.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoCombGainNameTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// The host's title of a parameter, ASCII only as the demo's names are.
std::string CombGainHostTitle(BaseController& c, uint32_t id)
{
    for (Steinberg::int32 i = 0; i < c.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (c.getParameterInfo(i, info) != Steinberg::kResultOk || info.id != id)
            continue;
        std::string title;
        for (const Steinberg::Vst::TChar* t = info.title; *t != 0; ++t)
            title += static_cast<char>(*t);
        return title;
    }
    return "(not published)";
}

} // namespace

TEST(DemoCombGainName, TheCombModeNamesItsGainForTheHostAndTheEditor)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    uint32_t gain = kInvalidParamId;
    uint32_t mode = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "fx_comb_feedback", gain));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "fx_comb_feedfwd", mode));
    // Until the mode first changes, the gain keeps its own name.
    EXPECT_EQ(CombGainHostTitle(*c, gain), "Comb Feedback");

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* menu = dynamic_cast<Quarvin::JuceQuarvinLib::Combobox*>(editor.GetBuilder()->FindWidget("Effects Comb Mode"));
    ASSERT_NE(menu, nullptr);
    const struct
    {
        int item;
        float value;
        const char* name;
    } kCases[] = {{2, 1.f, "Comb Feed-forward Gain"}, {1, 0.f, "Comb Feedback"}, {2, 1.f, "Comb Feed-forward Gain"}};
    for (const auto& step : kCases)
    {
        SCOPED_TRACE(step.name);
        menu->OnMenuResult(step.item);
        ASSERT_EQ(c->GetParameter(mode).GetValue().GetFloat(), step.value);
        EXPECT_EQ(CombGainHostTitle(*c, gain), step.name);
        EXPECT_EQ(c->GetParameter(gain).GetName(), step.name);
    }
}

} // namespace DemoCombGainNameTestsLocal
