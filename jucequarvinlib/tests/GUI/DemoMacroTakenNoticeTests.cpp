// A destination belongs to one macro: + ADD DESTINATION in the macro editor
// and a touch of a control another macro drives moves it, and the message
// line says from which macro, where the other macro's row just went away.
// On the demo's Dusk Strings the master volume is Macro 4's, named Volume.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "Macros/ParamMappingMgr.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "PresetDB/PresetBrowserModel.h"
#include "TestSupport.h"
#include "UIControls/Messages/MessageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DemoMacroTakenNoticeTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

bool TakenNoticeHolds(ParamMappingMgr& mapping, uint32_t macro, uint32_t destination)
{
    const std::vector<uint32_t> sources = mapping.GetMappedParamsForDestination(destination);
    return std::find(sources.begin(), sources.end(), macro) != sources.end();
}

void TakenNoticeClick(SmartComponent& widget)
{
    const auto centre = widget.getLocalBounds().getCentre().toFloat();
    widget.mouseDown(WidgetTests::MouseAt(widget, centre));
    widget.mouseUp(WidgetTests::MouseAt(widget, centre));
}

// A press on the knob, a drag of a few pixels up and the release.
void TakenNoticeNudge(juce::Component& knob)
{
    const juce::Point<float> down = knob.getLocalBounds().getCentre().toFloat();
    const juce::Point<float> to = down - juce::Point<float>(0.0f, 5.0f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto at = [&](juce::Point<float> where, bool dragged) {
        return juce::MouseEvent(source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &knob, &knob, now, down, now, 1, dragged);
    };
    knob.mouseDown(at(down, false));
    knob.mouseDrag(at(to, true));
    knob.mouseUp(at(to, true));
}

struct TakenNoticeShown
{
    std::string text;
    bool holding; // the line still held the text before
    bool whole;
};

// Whether the line draws its text whole: rows no deeper or wider than the
// line (the drawing drops a row past it for an ellipsis), one row no wider.
bool TakenNoticeWhole(J::MessageManager& area)
{
    SmartComponent& shown = area.GetNotificationLine();
    const auto bounds = shown.GetOwnTextBounds(false);
    const float oneRow = shown.GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(shown.GetText().c_str()));
    return (shown.IsMultiline() || oneRow <= static_cast<float>(shown.GetTextWidth())) &&
           bounds.getHeight() <= static_cast<float>(shown.GetTextHeight()) &&
           bounds.getWidth() <= static_cast<float>(shown.GetTextWidth()) + 0.5f;
}

} // namespace

class DemoMacroTakenNotice : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        HoldMessageThread();
        MakeDemoController();
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        const std::string dusk =
            std::string(SOLVANE_RESOURCES_DIR) + "/../presets/Solvane X3/Factory/Essentials/Dusk Strings";
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(dusk), J::PresetLoadResult::kLoaded);
        opened = std::make_unique<EditorViewOf>(*c);
        ASSERT_NE(opened->view, nullptr);
        hostEditor = dynamic_cast<ControllerEditor*>(c->GetEditor());
        ASSERT_NE(hostEditor, nullptr);
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        line = dynamic_cast<J::MessageManager*>(&Main("Message Line"));
        ASSERT_NE(line, nullptr);
        // Playing: the engine answers the hover with its words for the knob.
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(c->setActive(true), Steinberg::kResultOk);
        c->setProcessing(true);
        playing = true;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "master_volume", master));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro4", volume));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro1", gate));
    }
    void TearDown() override
    {
        if (playing)
        {
            c->setProcessing(false);
            c->setActive(false);
        }
        DemoMainEditorFixture::TearDown();
    }
    // The engine's blocks and their drain, the messages between them; done
    // counts only after the given number of blocks.
    bool PlayUntil(const std::function<bool()>& done, int leastBlocks = 0)
    {
        for (int i = 1; i <= 1000; ++i)
        {
            c->process(block.data);
            c->GetProcessDataManager()->timerCallback();
            if (JuceTestSupport::PumpMessagesUntil([&] { return done() && i >= leastBlocks; }, 10))
                return true;
        }
        return false;
    }
    SmartComponent& Main(const char* name)
    {
        SmartComponent* widget = hostEditor->GetBuilder()->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    std::string Line() { return line->GetNotificationLine().GetText(); }
    // EDIT opens the macro editor on Macro 1, + ADD DESTINATION, and the
    // pointer comes to rest on the control before it presses.
    SmartComponent& AddAndRestOn(const char* control)
    {
        TakenNoticeClick(Main("Macro Editor Button"));
        HandleWhatIsPosted();
        EXPECT_TRUE(Main("Macro Editor").isVisible()) << "EDIT opens the macro editor";
        TakenNoticeClick(Main("Panel Macro Add Destination"));
        SmartComponent& touched = Main(control);
        const auto centre = touched.getLocalBounds().getCentre().toFloat();
        touched.mouseEnter(WidgetTests::MouseAt(touched, centre, juce::ModifierKeys()));
        touched.mouseMove(WidgetTests::MouseAt(touched, centre, juce::ModifierKeys()));
        return touched;
    }
    // Then a touch, once the engine's words for the control are on the line.
    void AddByTouching(const char* control)
    {
        SmartComponent& touched = AddAndRestOn(control);
        const std::string engineWords = "Output level, ";
        ASSERT_TRUE(PlayUntil([&] { return Line().rfind(engineWords, 0) == 0; }))
            << "the engine describes the control: " << Line();
        TakenNoticeNudge(touched);
        // The line's texts as they come, and whether the line was still
        // holding the one before, until the engine's words come back.
        // A few blocks give the engine time to answer again after the touch.
        ASSERT_TRUE(PlayUntil(
            [&] {
                const std::string now = Line();
                if (seen.empty() || seen.back().text != now)
                    seen.push_back({now, line->IsHolding(), TakenNoticeWhole(*line)});
                return !line->IsHolding() && now.rfind(engineWords, 0) == 0;
            },
            4))
            << "the line comes back to the control: " << Line();
    }

    // The texts the line took, each as it came.
    std::vector<TakenNoticeShown> seen;
    J::MessageManager* line = nullptr;
    uint32_t master = 0, volume = 0, gate = 0;
    StereoOutputBlock block{256};
    bool playing = false;
};

class DemoMacroTakenNoticeAt : public DemoMacroTakenNotice, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DemoMacroTakenNoticeAt, TheLineNamesTheMacroADestinationWasTakenFrom)
{
    const ResolutionBackAtEnd back{*hostEditor};
    hostEditor->SetGuiResolution(GetParam());
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    line = dynamic_cast<J::MessageManager*>(&Main("Message Line"));
    ASSERT_NE(line, nullptr);
    ParamMappingMgr& mapping = c->GetParamMappingMgr();
    ASSERT_TRUE(TakenNoticeHolds(mapping, volume, master)) << "Dusk Strings' Macro 4 drives the master";
    ASSERT_NO_FATAL_FAILURE(AddByTouching("Master Volume"));
    ASSERT_TRUE(TakenNoticeHolds(mapping, gate, master)) << "the touch gave the master to Macro 1";
    EXPECT_FALSE(TakenNoticeHolds(mapping, volume, master));
    // Read as it came: a loaded machine may let the hold run out before the check.
    const std::string notice = "Master Volume moved from Volume (Macro 4)";
    const auto shown = std::find_if(seen.begin(), seen.end(), [&](const auto& text) { return text.text == notice; });
    std::string texts;
    for (const auto& text : seen)
        texts += " \"" + text.text + "\"";
    ASSERT_NE(shown, seen.end()) << "the macro as its knob is labelled, and its number; the line showed" << texts;
    EXPECT_TRUE(shown->whole) << "the line shows the notice whole at " << GetParam();
    if (shown + 1 != seen.end())
    {
        EXPECT_FALSE(shown[1].holding) << "the hold gave way to " << shown[1].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, DemoMacroTakenNoticeAt, ::testing::Values("75%", "100%", "200%"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).size() - 1);
                         });

// A control no macro drove is simply added: nothing moved, nothing to say.
TEST_F(DemoMacroTakenNotice, ADestinationOfNoMacroIsAddedWithoutTheNotice)
{
    ParamMappingMgr& mapping = c->GetParamMappingMgr();
    ASSERT_TRUE(mapping.GetMappedParamsForDestination(master).size() == 1u);
    // Macro 4 gives the master up first: then no macro drives it.
    mapping.SetMappedParameterModel(volume, -1, 0);
    for (int32_t row = 1; row < 8 && TakenNoticeHolds(mapping, volume, master); ++row)
        mapping.SetMappedParameterModel(volume, -1, row);
    ASSERT_TRUE(mapping.GetMappedParamsForDestination(master).empty());
    ASSERT_NO_FATAL_FAILURE(AddByTouching("Master Volume"));
    ASSERT_TRUE(TakenNoticeHolds(mapping, gate, master));
    for (const TakenNoticeShown& shown : seen)
        EXPECT_EQ(shown.text.find("moved from"), std::string::npos) << shown.text;
}

// The pointer leaves the knob while the notice still holds the line: the
// engine's bubble beside the knob goes with the pointer, as every hover
// text does, and does not come back when the hold ends.
TEST_F(DemoMacroTakenNotice, TheKnobsBubbleGoesWhenThePointerLeavesDuringTheNotice)
{
    SmartComponent& knob = AddAndRestOn("Master Volume");
    J::TooltipComponent& bubble = line->GetPopup();
    ASSERT_TRUE(PlayUntil([&] { return bubble.isOnDesktop() && bubble.isVisible(); }))
        << "the engine's words come up beside the knob";
    TakenNoticeNudge(knob);
    ASSERT_TRUE(PlayUntil([&] { return line->IsHolding(); })) << "the notice holds the line: " << Line();
    knob.mouseExit(WidgetTests::MouseAt(knob, {-20.0f, -20.0f}, juce::ModifierKeys()));
    EXPECT_FALSE(bubble.isVisible() && bubble.isOnDesktop()) << "left over: " << bubble.GetText();
    ASSERT_TRUE(PlayUntil([&] { return !line->IsHolding(); }));
    EXPECT_FALSE(bubble.isVisible() && bubble.isOnDesktop()) << "back after the hold: " << bubble.GetText();
}

} // namespace DemoMacroTakenNoticeTestsLocal
