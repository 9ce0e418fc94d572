// The part's volume fader on the voice panel: its mute picture follows the
// part's mute whatever set it (the strip's MUTE, a host's state, a sound, the
// host, with the editor open or closed meanwhile), and only the fader's own
// pull past its bottom moves the level; showing the mute is no edit (no undo
// step, no gesture). Built from the demo's files over the product's controller.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "Preset/PresetArchive.h"
#include "UIControls/Messages/MessageManager.h"
#include "UISliders/ISlider.h"
#include "VST3/UndoSystem.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoFaderMuteTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

constexpr float kMinus3 = 57.0f / 72.0f;
constexpr float kMinus6 = 54.0f / 72.0f;

// A drag of the pointer from where it went down.
juce::MouseEvent FaderMuteDrag(juce::Component& target, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                            &target, now, down, now, 1, true);
}

// How the part's mute is changed from outside the fader.
enum class MuteSource
{
    HostState,
    Sound,
    Host,
};

struct MuteCase
{
    const char* name;
    MuteSource source;
    // Closed while the mute changes, then opened again.
    bool editorClosed;
};

} // namespace

class DemoFaderMute : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        c->setComponentHandler(&host);
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }
    void TearDown() override
    {
        if (c)
            c->setComponentHandler(nullptr);
        DemoMainEditorFixture::TearDown();
    }

    void OpenEditor()
    {
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        for (uint32_t slot : {1u, 2u})
            ASSERT_TRUE(editor->BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false))
                << (editor->GetSlotBuilder(slot) ? editor->GetSlotBuilder(slot)->GetLastError() : std::string());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    }
    void CloseEditor()
    {
        if (root != nullptr)
            root->removeFromDesktop();
        root = nullptr;
        editor.reset();
    }
    uint32_t Id(uint32_t slot, const char* name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
        return id;
    }
    float Value(uint32_t slot, const char* name) { return c->GetParamValue(Id(slot, name)); }
    SmartComponent& PartWidget(uint32_t slot, const std::string& name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(slot)->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }
    J::Sliders::ISlider& Fader(uint32_t slot)
    {
        auto* fader = dynamic_cast<J::Sliders::ISlider*>(&PartWidget(slot, "Part Volume Fader"));
        if (fader == nullptr)
            throw std::runtime_error("the volume fader is no slider");
        return *fader;
    }
    // The switch's picture stands over the fader (its level is not drawn).
    bool ShowsMuted(uint32_t slot) { return Fader(slot).GetValueDisplayState() == 1; }
    void ShowPart(uint32_t slot)
    {
        Click(Widget(slot == 1 ? "Part 1 Tab" : "Part 2 Tab"));
        JuceTestSupport::PumpMessagesUntil([&] { return Fader(slot).isShowing(); }, 2000);
    }
    // The fader down to its end and on past it.
    void PullPastTheBottom(uint32_t slot)
    {
        ShowPart(slot);
        J::Sliders::ISlider& fader = Fader(slot);
        const juce::Point<float> down = fader.getLocalBounds().getCentre().toFloat();
        const juce::Point<float> end = down + juce::Point<float>(0.0f, 300.0f);
        const juce::Point<float> past = end + juce::Point<float>(0.0f, 300.0f);
        fader.mouseDown(WidgetTests::MouseAt(fader, down));
        fader.mouseDrag(FaderMuteDrag(fader, down, end));
        fader.mouseDrag(FaderMuteDrag(fader, down, past));
        fader.mouseUp(FaderMuteDrag(fader, down, past));
    }
    // The host heard of a level of the part other than this one (the fader
    // pulled to its end by its switch would send 0).
    bool OtherLevelSentToHost(uint32_t slot, float level)
    {
        const uint32_t volume = Id(slot, "part_volume");
        const uint32_t published = c->PublishedHostId(volume).value_or(volume);
        for (const auto& edit : host.edits)
            if (edit.first == published && std::fabs(edit.second - level) > 1e-6)
                return true;
        return false;
    }
    // Part 1's mute and level given from outside the fader, as the case says.
    void GiveMute(const MuteCase& how, float mute, float level)
    {
        const uint32_t muteId = Id(1, "part_mute");
        const uint32_t levelId = Id(1, "part_volume");
        if (how.source == MuteSource::Host)
        {
            ASSERT_EQ(c->setParamNormalized(c->PublishedHostId(levelId).value_or(levelId), level), Steinberg::kResultOk);
            ASSERT_EQ(c->setParamNormalized(c->PublishedHostId(muteId).value_or(muteId), mute), Steinberg::kResultOk);
            return;
        }
        // The state or sound is taken with those values, and the part set
        // otherwise before it comes back.
        const float mutedBefore = c->GetParamValue(muteId);
        const float levelBefore = c->GetParamValue(levelId);
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, levelId, ParamValue(level)));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, muteId, ParamValue(mute)));
        const std::string state = StateOf(*c);
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, muteId, ParamValue(mutedBefore)));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, levelId, ParamValue(levelBefore)));
        if (how.source == MuteSource::HostState)
        {
            ASSERT_EQ(SetStateFrom(*c, state), Steinberg::kResultOk);
            return;
        }
        J::PresetData sound;
        J::ReadPresetDataFromString(state, sound);
        sound.mId.mName = "Fader Mute Test";
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(sound, 0));
    }

    RecordingComponentHandler host;
};

// The strip's MUTE, twice, at -3 dB, then both presses undone: the fader
// shows the mute while it lasts and keeps the level; each press is one step
// of the history and the host hears of no change of the level.
TEST_F(DemoFaderMute, TheStripsMuteShowsOnTheFaderAndKeepsTheLevel)
{
    // Presses a second apart, as a musician's: each its own step.
    UndoSystem::TimePoint now = UndoSystem::Clock::now() + std::chrono::seconds(5);
    c->GetUndoSystem().SetClock([&now] { return now; });
    for (uint32_t slot : {2u, 1u})
    {
        SCOPED_TRACE(slot);
        ShowPart(slot);
        const uint32_t volume = Id(slot, "part_volume");
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, volume, ParamValue(kMinus3)));
        SmartComponent& button = PartWidget(slot, "Part " + std::to_string(slot) + " Mute");
        ASSERT_TRUE(button.isShowing());
        host.edits.clear();
        const int32_t steps = c->GetUndoSystem().GetCurrentTransactionNumber();
        for (const bool muted : {true, false})
        {
            SCOPED_TRACE(muted ? "muted" : "playing again");
            now += std::chrono::seconds(1);
            Click(button);
            EXPECT_FLOAT_EQ(Value(slot, "part_mute"), muted ? 1.0f : 0.0f);
            EXPECT_EQ(ShowsMuted(slot), muted) << "the fader's picture";
            EXPECT_NEAR(c->GetParamValue(volume), kMinus3, 1e-6f) << "the level";
        }
        EXPECT_EQ(c->GetUndoSystem().GetCurrentTransactionNumber(), steps + 2) << "one step a press";
        for (const bool muted : {true, false})
        {
            SCOPED_TRACE(muted ? "undone to muted" : "undone to playing");
            now += std::chrono::seconds(1);
            ASSERT_TRUE(c->GetUndoSystem().CanUndo());
            c->GetUndoSystem().Undo();
            ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !c->GetUndoSystem().IsBusy(); }, 4000));
            EXPECT_FLOAT_EQ(Value(slot, "part_mute"), muted ? 1.0f : 0.0f);
            EXPECT_EQ(ShowsMuted(slot), muted) << "the fader's picture";
            EXPECT_NEAR(c->GetParamValue(volume), kMinus3, 1e-6f) << "the level";
        }
        EXPECT_FALSE(OtherLevelSentToHost(slot, kMinus3)) << "the fader wrote its level";
    }
    c->GetUndoSystem().SetClock({});
}

// The fader pulled past its bottom mutes the part and shows it; the strip's
// MUTE plays it again and the picture goes with it.
TEST_F(DemoFaderMute, TheFadersOwnPullMutesAndMutePlaysAgain)
{
    PullPastTheBottom(1);
    EXPECT_FLOAT_EQ(Value(1, "part_volume"), 0.0f) << "pulled to the bottom";
    EXPECT_FLOAT_EQ(Value(1, "part_mute"), 1.0f) << "the fader's switch mutes the part";
    EXPECT_TRUE(ShowsMuted(1));
    Click(PartWidget(1, "Part 1 Mute"));
    EXPECT_FLOAT_EQ(Value(1, "part_mute"), 0.0f);
    EXPECT_FALSE(ShowsMuted(1)) << "the fader still shows the mute";
}

// Muted by the strip at -6 dB, the fader's line names it as the musician
// sees it, and the fader plays again the way it is pushed: a drag or a
// wheel notch down leaves it muted, one up plays the level kept.
TEST_F(DemoFaderMute, MutedFromOutsideItNamesItselfAndPlaysAgainWhenPushedUp)
{
    ShowPart(1);
    const uint32_t volume = Id(1, "part_volume");
    J::Sliders::ISlider& fader = Fader(1);
    SmartComponent& mute = PartWidget(1, "Part 1 Mute");
    auto* line = dynamic_cast<J::MessageManager*>(&PartWidget(1, "Part Message Line"));
    ASSERT_NE(line, nullptr);
    const juce::Point<float> centre = fader.getLocalBounds().getCentre().toFloat();
    struct Push
    {
        const char* name;
        bool wheel;
        float up;  // drag pixels or notches, up positive
        bool plays;
    };
    const Push pushes[] = {
        {"dragged down", false, -40.0f, false},
        {"wheel down", true, -1.0f, false},
        {"wheel up", true, 1.0f, true},
        {"dragged up", false, 40.0f, true},
    };
    for (const Push& push : pushes)
    {
        SCOPED_TRACE(push.name);
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, volume, ParamValue(kMinus6)));
        if (Value(1, "part_mute") == 0.0f)
            Click(mute);
        ASSERT_FLOAT_EQ(Value(1, "part_mute"), 1.0f);
        ASSERT_TRUE(ShowsMuted(1));
        fader.mouseEnter(WidgetTests::MouseAt(fader, centre));
        fader.mouseMove(WidgetTests::MouseAt(fader, centre));
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] { return line->GetNotificationLine().GetText() == "Volume Fader: Muted: push up to play"; }, 4000))
            << line->GetNotificationLine().GetText();
        if (push.wheel)
        {
            const juce::MouseWheelDetails wheel{0.0f, push.up * 0.25f, false, false, false};
            fader.mouseWheelMove(WidgetTests::MouseAt(fader, centre), wheel);
        }
        else
        {
            const juce::Point<float> to = centre - juce::Point<float>(0.0f, push.up);
            fader.mouseDown(WidgetTests::MouseAt(fader, centre));
            fader.mouseDrag(FaderMuteDrag(fader, centre, to));
            fader.mouseUp(FaderMuteDrag(fader, centre, to));
        }
        fader.mouseExit(WidgetTests::MouseAt(fader, {0.0f, 0.0f}));
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        EXPECT_FLOAT_EQ(Value(1, "part_mute"), push.plays ? 0.0f : 1.0f);
        EXPECT_EQ(ShowsMuted(1), !push.plays) << "the fader's picture";
        EXPECT_NEAR(c->GetParamValue(volume), kMinus6, 1e-6f) << "the level kept";
    }
}

class DemoFaderMuteSources : public DemoFaderMute, public ::testing::WithParamInterface<MuteCase>
{
};

// Part 1 muted by its fader, then played at -3 dB and muted again at -6 dB
// by a host's state, a sound or the host, with the editor open or closed
// meanwhile: the fader shows each and keeps the level given; none is an
// edit of the fader.
TEST_P(DemoFaderMuteSources, FollowsTheMuteGivenFromOutside)
{
    const MuteCase& how = GetParam();
    PullPastTheBottom(1);
    ASSERT_TRUE(ShowsMuted(1));
    struct Step
    {
        const char* name;
        float mute;
        float level;
    };
    for (const Step step : {Step{"plays", 0.0f, kMinus3}, Step{"mutes", 1.0f, kMinus6}})
    {
        SCOPED_TRACE(step.name);
        if (how.editorClosed)
            CloseEditor();
        host.edits.clear();
        ASSERT_NO_FATAL_FAILURE(GiveMute(how, step.mute, step.level));
        if (how.editorClosed)
        {
            ASSERT_NO_FATAL_FAILURE(OpenEditor());
        }
        const bool muted = step.mute == 1.0f;
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return ShowsMuted(1) == muted; }, 3000))
            << "the fader's picture";
        EXPECT_FLOAT_EQ(Value(1, "part_mute"), step.mute);
        EXPECT_NEAR(Value(1, "part_volume"), step.level, 1e-6f) << "the level given";
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        EXPECT_FALSE(OtherLevelSentToHost(1, step.level)) << "the fader wrote its level";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, DemoFaderMuteSources,
                         ::testing::Values(MuteCase{"HostStateEditorOpen", MuteSource::HostState, false},
                                           MuteCase{"HostStateEditorClosed", MuteSource::HostState, true},
                                           MuteCase{"SoundEditorOpen", MuteSource::Sound, false},
                                           MuteCase{"SoundEditorClosed", MuteSource::Sound, true},
                                           MuteCase{"HostEditorOpen", MuteSource::Host, false},
                                           MuteCase{"HostEditorClosed", MuteSource::Host, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoFaderMuteTestsLocal
