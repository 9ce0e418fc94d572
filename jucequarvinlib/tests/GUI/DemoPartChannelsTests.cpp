// The PLAY panel's part channels, built from the demo's files with the real
// controller: the window its button opens, and what the channels chosen there
// make of the notes and controllers the host sends.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Combobox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoPartChannelsTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Combobox;

class DemoPartChannels : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    }
    void TearDown() override
    {
        // The channels are part of the sound: later tests start from every channel again.
        if (c)
            for (const char* name : {"Slot1_MidiChannel", "Slot2_MidiChannel"})
                c->PerformEdit(kOriginInternal, Id(name), ParamValue(0.f));
        DemoMainEditorFixture::TearDown();
    }
    SmartComponent* Widget(const char* name) { return editor->GetBuilder()->FindWidget(name); }
    void Click(const char* name)
    {
        SmartComponent& button = *Widget(name);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
    }
    uint32_t Id(const std::string& name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(0, name, id)) << name;
        return id;
    }
};

float PeakOf(const std::vector<float>& samples)
{
    float m = 0.f;
    for (float v : samples)
        m = std::max(m, std::abs(v));
    return m;
}

// The button opens the window and closes it again; a channel chosen for
// each part there decides which notes sound and where the host sends each
// keyboard's mod wheel.
TEST_F(DemoPartChannels, TheWindowsChannelsSplitNotesAndControllersBetweenTheParts)
{
    SmartComponent* window = Widget("Part Channels");
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->isVisible());
    Click("Play Part Channels Button");
    EXPECT_TRUE(window->isVisible()) << "the button opens the window";

    auto* part1 = dynamic_cast<Combobox*>(Widget("Part Channels Part 1"));
    auto* part2 = dynamic_cast<Combobox*>(Widget("Part Channels Part 2"));
    ASSERT_NE(part1, nullptr);
    ASSERT_NE(part2, nullptr);
    ASSERT_EQ(part1->GetMenuEntries().size(), 17u) << "every channel, then channels 1 to 16";
    RecordingComponentHandler host;
    c->setComponentHandler(&host);
    part1->OnMenuResult(2); // channel 1
    part2->OnMenuResult(3); // channel 2
    c->setComponentHandler(nullptr);
    // Hosts keep the controller mapping: they are asked for it again after each choice.
    EXPECT_EQ(std::count(host.restarts.begin(), host.restarts.end(), Steinberg::Vst::kMidiCCAssignmentChanged), 2);
    // The old channel's note-offs would miss what it started: what sounded is let go.
    std::vector<double> pulses;
    for (const auto& [edited, value] : host.edits)
        if (edited == Id("VST3_CtrlAllSoundsOff"))
            pulses.push_back(value);
    EXPECT_EQ(pulses, (std::vector<double>{1., 0., 1., 0.})) << "all sounds off, pressed and released, per choice";

    Steinberg::Vst::ParamID mapped = 0;
    ASSERT_EQ(c->getMidiControllerAssignment(0, 0, 1, mapped), Steinberg::kResultOk);
    EXPECT_EQ(mapped, Id("OnlySlot1_VST3_CtrlModWheel")) << "channel 1's wheel moves part 1";
    ASSERT_EQ(c->getMidiControllerAssignment(0, 1, 1, mapped), Steinberg::kResultOk);
    EXPECT_EQ(mapped, Id("OnlySlot2_VST3_CtrlModWheel")) << "channel 2's wheel moves part 2";
    EXPECT_EQ(c->getMidiControllerAssignment(0, 2, 1, mapped), Steinberg::kResultFalse) << "no part plays channel 3";

    EXPECT_GT(PeakOf(RenderNote(*c, 0)), 0.01f) << "a note on channel 1 sounds";
    EXPECT_LT(PeakOf(RenderNote(*c, 2)), 1e-4f) << "a note on channel 3 is heard by no part";

    Click("Play Part Channels Button");
    EXPECT_FALSE(window->isVisible()) << "a second click closes it";
}

} // namespace DemoPartChannelsTestsLocal
