// The controller's message listener tells parameter listeners (widgets) the
// current values on the message thread, filtered by what the change was.
#include "ControllerFixture.h"
#include "../JuceTimerThread.h"

#include "VST3/BaseControllerMessageListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

// Notifications arrive on the message thread, which may be another thread.
class OriginRecorder : public IParamListener
{
public:
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin origin) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(origin);
    }
    std::vector<int32_t> Origins()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    std::mutex mutex;
    std::vector<int32_t> seen;
};

// Waits until the message thread has handled what was posted before.
void Drain(BaseController& c)
{
    std::atomic<bool> done{false};
    c.GetMessageListener()->PostTask([&done] { done = true; });
    for (int i = 0; i < 500 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(done.load());
}

// A host parameter of slot 0 whose descriptor has (or lacks) a flag.
uint32_t FindParamWith(BaseController& c, uint64_t flag, bool present)
{
    const auto& proxy = c.GetParamDescProxy();
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0); ++i)
    {
        const ParamDescriptor& d = proxy.GetDescriptor(0, i);
        if (d.HasFlag(flag) == present && !d.HasFlag(kIgnoreOnLoad))
            return i;
    }
    return kInvalidParamId;
}

TEST(MessageListener, PresetLoadTellsOnlyWhatPresetsHold)
{
    auto c = MakeController();
    const uint32_t inPreset = FindParamWith(*c, kSavedInPreset, true);
    const uint32_t notInPreset = FindParamWith(*c, kSavedInPreset, false);
    if (inPreset == kInvalidParamId || notInPreset == kInvalidParamId)
        GTEST_SKIP() << "the instrument lacks one of the two kinds of parameter";
    OriginRecorder presetListener;
    OriginRecorder otherListener;
    c->RegisterParamListener(inPreset, &presetListener);
    c->RegisterParamListener(notInPreset, &otherListener);

    ASSERT_NE(c->GetParamInterface(inPreset), nullptr);
    c->RequestListenersRefresh(kOriginPreset, 0);
    Drain(*c);
    EXPECT_EQ(presetListener.Origins(), (std::vector<int32_t>{kOriginPreset}));
    EXPECT_TRUE(otherListener.Origins().empty());

    c->RequestListenersRefresh(kOriginInternal, 0);
    Drain(*c);
    EXPECT_EQ(presetListener.Origins(), (std::vector<int32_t>{kOriginPreset, kOriginInternal}));
    EXPECT_EQ(otherListener.Origins(), (std::vector<int32_t>{kOriginInternal}));

    c->UnregisterParamListener(inPreset, &presetListener);
    c->UnregisterParamListener(notInPreset, &otherListener);
    c->terminate();
}

// A widget told a value may write back (a fader following its mute switch):
// a refresh only shows values, so that write changes nothing; the same write
// outside a refresh is an edit.
class WritingBack : public IParamListener
{
public:
    WritingBack(BaseController& controller, uint32_t id) : c(controller), mId(id) {}
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override
    {
        applied.push_back(c.PerformEdit(kFirstSourceId + 1, mId, ParamValue(0.25f)));
    }
    BaseController& c;
    uint32_t mId;
    std::vector<bool> applied;
};

TEST(MessageListener, AWidgetWritingBackWhileToldChangesNothing)
{
    auto c = MakeController();
    const uint32_t id = FindParamWith(*c, kSavedInPreset, true);
    if (id == kInvalidParamId)
        GTEST_SKIP() << "no preset parameter";
    c->GetMessageListener()->PostTask([&c, id] { c->PerformEdit(kOriginInternal, id, ParamValue(0.75f)); });
    Drain(*c);
    ASSERT_FLOAT_EQ(c->GetParamValue(id), 0.75f);
    WritingBack widget(*c, id);
    c->RegisterParamListener(id, &widget);
    c->RequestListenersRefresh(kOriginPreset, 0);
    Drain(*c);
    ASSERT_EQ(widget.applied, (std::vector<bool>{false}));
    EXPECT_FLOAT_EQ(c->GetParamValue(id), 0.75f);
    c->UnregisterParamListener(id, &widget);
    bool applied = false;
    c->GetMessageListener()->PostTask(
        [&c, &applied, id] { applied = c->PerformEdit(kFirstSourceId + 1, id, ParamValue(0.25f)); });
    Drain(*c);
    EXPECT_TRUE(applied);
    EXPECT_FLOAT_EQ(c->GetParamValue(id), 0.25f);
    c->terminate();
}

TEST(MessageListener, RequestWithoutPendingSlotTellsNobody)
{
    auto c = MakeController();
    const uint32_t id = FindParamWith(*c, kSavedInPreset, true);
    if (id == kInvalidParamId)
        GTEST_SKIP() << "no preset parameter";
    OriginRecorder listener;
    c->RegisterParamListener(id, &listener);
    c->GetMessageListener()->PostTask([&c] {
        c->GetMessageListener()->HandleControllerMessage(BaseControllerMessageListener::kRefreshListeners,
                                                         kOriginInternal, 0, ParamValue(0.f));
    });
    Drain(*c);
    EXPECT_TRUE(listener.Origins().empty());
    c->UnregisterParamListener(id, &listener);
    c->terminate();
}

// A slot switch without an editor releases the replaced engine on the
// message thread's own timer: JUCE's timer thread, once started, would wake
// ten times a second for as long as the process lives.
TEST(MessageListener, ReleasingSwitchedSlotsStartsNoJuceTimerThread)
{
    if (JuceTimerThreadRuns())
        GTEST_SKIP() << "an earlier test in this process started it";
    auto c = MakeController();
    c->RequestSlotSwitch(1, 7);
    EXPECT_TRUE(c->GetMessageListener()->ReleaseSlotsTimer().IsRunning());
    Drain(*c);
    EXPECT_FALSE(JuceTimerThreadRuns());
    c->terminate();
}

}  // namespace
}  // namespace Quarvin::WrapperLib::Testing
