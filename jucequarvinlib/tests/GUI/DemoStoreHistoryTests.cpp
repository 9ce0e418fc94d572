// The sound store opened from the main page and closed again without an
// audition leaves the undo history as it was: the sound never changed, so
// no load is put back and no step comes of it.

#include "DemoEditorSupport.h"

#include "Store/SoundStoreController.h"
#include "TestSupport.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace DemoStoreHistoryTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

// The sound is edited before the store opens, or not.
class DemoStoreHistory : public DemoMainEditorFixture, public testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        if (c)
            c->GetUndoSystem().SetClock({});
        DemoMainEditorFixture::TearDown();
    }
    std::vector<std::string> History()
    {
        std::vector<std::string> names;
        const UndoSystem& undo = c->GetUndoSystem();
        for (uint32_t i = 1; i <= undo.GetTransactionCount(); ++i)
            names.push_back(undo.GetTransactionName(i));
        return names;
    }

    // Each step a while after the one before, as a musician's would come.
    UndoSystem::TimePoint now = UndoSystem::Clock::now();
};

TEST_P(DemoStoreHistory, OpeningAndClosingTheStoreAddsNoStep)
{
    const bool edited = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    UndoSystem& undo = c->GetUndoSystem();
    undo.SetClock([this] { return now; });
    now += std::chrono::seconds(5);
    ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(std::string(SOLVANE_RESOURCES_DIR) +
                                                        "/../presets/Solvane X3/Factory/Textures/Acid Line"),
              J::PresetLoadResult::kLoaded);
    if (edited)
    {
        now += std::chrono::seconds(5);
        uint32_t level = 0;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "part1_level", level));
        c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), level, ParamValue(0.5f));
    }
    ASSERT_EQ(c->GetPluginPresetManager()->GetState().mModified, edited);
    const std::vector<std::string> before = History();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(undo.GetCurrentTransactionNumber(), static_cast<int32_t>(before.size()));

    auto* store = dynamic_cast<J::SoundStoreController*>(c->GetPresetBrowser());
    ASSERT_NE(store, nullptr);
    now += std::chrono::seconds(5);
    ASSERT_NO_FATAL_FAILURE(Click(Widget("Left_Panel_SoundStore")));
    ASSERT_TRUE(Widget("Store Window").isVisible());
    ASSERT_TRUE(store->IsStoreOpen());
    now += std::chrono::seconds(5);
    ASSERT_NO_FATAL_FAILURE(Click(Widget("Store Close Button")));
    ASSERT_FALSE(Widget("Store Window").isVisible());
    // The close runs on the store's timer, as a host's message loop would run it.
    ASSERT_TRUE(store->isTimerRunning(J::kStoreCloseTimer));
    store->timerCallback(J::kStoreCloseTimer);
    ASSERT_FALSE(store->IsStoreOpen());
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());

    EXPECT_EQ(History(), before);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), static_cast<int32_t>(before.size()));
    EXPECT_EQ(c->GetPluginPresetManager()->GetState().mModified, edited);
}

INSTANTIATE_TEST_SUITE_P(DemoStoreHistory, DemoStoreHistory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "EditedSound" : "SoundAsLoaded");
                         });

} // namespace

} // namespace DemoStoreHistoryTestsLocal
