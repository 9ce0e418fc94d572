// What applying a host's state does beyond the values: the hardware
// controller the state was saved with comes back, except in the standalone
// application.
#include "ControllerFixture.h"

#include "Midi/OutputMidiManager.h"
#include "VST3/ControllerTables.h"
#include "../Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::IBStream;

// Runs on JUCE's message thread, where a host's UI thread calls setState.
void StateApplyOnMessageThread(std::function<void()> body)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* f) -> void* {
            (*static_cast<std::function<void()>*>(f))();
            return nullptr;
        },
        &body);
}

struct HardwareResetCase
{
    const char* test;
    const char* hostName;  // empty: the one the controller has
    bool reset;
};

void PrintTo(const HardwareResetCase& c, std::ostream* os)
{
    *os << c.test;
}

class StateHardwareReset : public ::testing::TestWithParam<HardwareResetCase>
{
};

// The state names the hardware controller chosen when it was saved: applying
// it selects that controller's MIDI configuration and device, logs it and
// shows it in the "MIDI Controller" list; the standalone application keeps
// the device it has.
TEST_P(StateHardwareReset, AStateBringsBackItsHardwareController)
{
    const HardwareResetCase& p = GetParam();
    ControllerPtr saver = MakeController();
    std::optional<ScopedMessageThreadAccess> access(std::in_place);
    const int32_t listId = saver->mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
    ASSERT_NE(listId, -1);
    const auto items = saver->FindParameter(static_cast<uint32_t>(listId))->GetItems();
    ControllerPtr c = MakeController();
    const std::string before = c->GetCurrentControllerMIDIConfigName();
    const auto other = std::find_if(items.begin(), items.end(), [&](const std::string& n) { return n != before; });
    if (other == items.end())
        GTEST_SKIP() << "the demo knows one hardware controller";
    const auto chosen = static_cast<std::size_t>(other - items.begin());
    const float value = static_cast<float>(chosen) / static_cast<float>(items.size() - 1);
    saver->PerformEdit(kOriginInternal, static_cast<uint32_t>(listId), ParamValue(value));
    const std::string state = StateOf(*saver);
    const std::string wanted = saver->GetCurrentControllerMIDIConfigName();
    ASSERT_EQ(wanted, *other);

    if (*p.hostName != '\0')
        c->mHostName = p.hostName;
    const float listBefore = c->GetParamValue(static_cast<uint32_t>(listId));
    const std::string deviceBefore = c->mOutputMidiManager->GetCurrentControllerName();
    access.reset();  // the message thread applies the state
    StateApplyOnMessageThread([&] {
        {
            ErrorLogCapture log({"state"}, "notice");
            ASSERT_EQ(SetStateFrom(*c, state), Steinberg::kResultOk);
            EXPECT_EQ(
                log.Logged("Reset the midi controller config to " + wanted + " for state except for standalone"),
                p.reset)
                << log.Text();
        }
        if (p.reset)
        {
            EXPECT_EQ(c->GetCurrentControllerMIDIConfigName(), wanted);
            EXPECT_EQ(c->mOutputMidiManager->GetCurrentControllerName(), wanted);
            EXPECT_NEAR(c->GetParamValue(static_cast<uint32_t>(listId)), value, 1e-6);
        }
        else
        {
            EXPECT_EQ(c->GetCurrentControllerMIDIConfigName(), before);
            EXPECT_EQ(c->mOutputMidiManager->GetCurrentControllerName(), deviceBefore);
            EXPECT_FLOAT_EQ(c->GetParamValue(static_cast<uint32_t>(listId)), listBefore);
        }
    });
    c->terminate();
    saver->terminate();
}

INSTANTIATE_TEST_SUITE_P(Hosts, StateHardwareReset,
                         ::testing::Values(HardwareResetCase{"APluginHost", "", true},
                                           HardwareResetCase{"TheStandaloneApplication", "Standalone Quarvin",
                                                             false}),
                         [](const ::testing::TestParamInfo<HardwareResetCase>& info) { return info.param.test; });

} // namespace
} // namespace Quarvin::WrapperLib::Testing
