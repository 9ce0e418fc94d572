// The FM part's toolbar in the main page's part strip, as the host's editor
// shows a sound whose part 1 plays the FM instrument: its name, MUTE, VOICES
// and level, as every part's strip has them, each working on the FM part's
// own parameters.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Preset/PresetTables.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"
#include "DeclarativeUI/IViewControlled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace DemoFmPartStripTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

// Takes the largest absolute sample, so a negative swing counts as much as a positive one: {0.2,
// -0.5} gives 0.5. An empty buffer gives 0, the same as silence.
float FmStripPeak(const std::vector<float>& samples)
{
    float peak = 0.f;
    for (const float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

struct FmStripWidgetCase
{
    const char* widget;
    const char* param;
};

} // namespace

// Opens the host's editor for each test. The FM controls are looked up in the part's own builder
// and their place in the main page's builder, so a test can check that the one sits inside the
// other.
class DemoFmPartStrip : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        HoldMessageThread();
        MakeDemoController();
        // Skipping here leaves fm and place null; the test body does not run after a skip in
        // SetUp.
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        // A fatal assertion inside the helper returns only from the helper; this wrapper ends
        // SetUp too, before hostEditor is used below.
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(TwoPartSound(J::kFmInstrumentId, "FM Strip"), true));
        fm = hostEditor->GetSlotBuilder(1);
        place = hostEditor->GetBuilder()->FindWidget("Slot 1 Toolbar_Specific");
        ASSERT_NE(place, nullptr);
    }
    SmartComponent& Part(const char* name)
    {
        SmartComponent* widget = fm->FindWidget(name);
        // ASSERT macros need a function returning void, so a missing widget throws instead;
        // GoogleTest reports the exception as a failure of the running test.
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    uint32_t Param(const char* name)
    {
        // Looks only in slot 1; a parameter of the other part needs its own lookup with slot 2.
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(1, name, id)) << name;
        return id;
    }

    J::DeclarativeUI::UIBuilder* fm = nullptr;
    SmartComponent* place = nullptr;
};

// Each control stands whole in the strip, bound to the FM part's parameter.
TEST_F(DemoFmPartStrip, HasTheNameMuteVoicesAndLevelOfEveryPartsStrip)
{
    const std::vector<FmStripWidgetCase> cases = {
        {"FM Mute", "part_mute"}, {"FM Voices", "voices"}, {"FM Volume", "part_volume"}};
    for (const auto& [name, param] : cases)
    {
        SCOPED_TRACE(name);
        SmartComponent& widget = Part(name);
        EXPECT_TRUE(place->isParentOf(&widget)) << "in the part strip";
        EXPECT_TRUE(widget.isVisible());
        // The widget's bounds are converted into the place's coordinates first, since the two may
        // have different parents. A control that overhangs by a single pixel fails.
        EXPECT_TRUE(place->getLocalBounds().contains(place->getLocalArea(&widget, widget.getLocalBounds())))
            << "whole inside its place";
        auto* bound = dynamic_cast<J::DeclarativeUI::IViewControlled*>(&widget);
        ASSERT_NE(bound, nullptr);
        // Both parts have a part_mute, so comparing ids rather than names catches a control tied
        // to the wrong part.
        EXPECT_EQ(bound->GetParamIdFromIdx(0), Param(param)) << "on the FM part's own " << param;
    }
    EXPECT_TRUE(place->isParentOf(&Part("FM Name")));
    EXPECT_TRUE(Part("FM Voices Label").isVisible());
    auto* voices = dynamic_cast<J::Combobox*>(&Part("FM Voices"));
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->GetFaceText(), "8") << "the FM part's eight voices";
}

// MUTE silences the FM part: with part 2 muted, a key is heard only from part 1.
TEST_F(DemoFmPartStrip, MuteSilencesTheFmPart)
{
    // The lambda runs on the spot to supply part 2's id, as Param reads slot 1 only.
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, [&] {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(2, "part_mute", id));
        return id;
    }(), ParamValue(1.f)));
    // Heard before the click, so that the silence measured afterwards can be put down to MUTE.
    ASSERT_GT(FmStripPeak(RenderNote(*c)), 0.01f) << "the FM part sounds";

    auto* mute = dynamic_cast<J::Button*>(&Part("FM Mute"));
    ASSERT_NE(mute, nullptr);
    const auto centre = mute->getLocalBounds().getCentre().toFloat();
    mute->mouseDown(WidgetTests::MouseAt(*mute, centre));
    mute->mouseUp(WidgetTests::MouseAt(*mute, centre));
    // Read straight after the release with no messages pumped: the click has to reach the
    // controller within the mouse calls.
    EXPECT_FLOAT_EQ(c->GetParamValue(Param("part_mute")), 1.f);
    EXPECT_EQ(mute->GetText(), "MUTED");
    // 1e-4 of full scale is -80 dB, against the -40 dB (0.01) the sounding part had to exceed.
    EXPECT_LT(FmStripPeak(RenderNote(*c)), 1e-4f) << "MUTE silences the FM part";
}

// The label wears the part's violet in the strip: it reads on the button's
// face, playing and muted.
TEST_F(DemoFmPartStrip, TheMuteLabelReadsOnBothFaces)
{
    auto* mute = dynamic_cast<J::Button*>(&Part("FM Mute"));
    ASSERT_NE(mute, nullptr);
    for (const bool muted : {false, true})
    {
        SCOPED_TRACE(muted ? "muted" : "playing");
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, Param("part_mute"), ParamValue(muted ? 1.f : 0.f)));
        // The button follows the edit through posted messages; until they are handled it could
        // still show the previous state.
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        ASSERT_EQ(mute->GetToggleState(), muted);
        const juce::Image face = mute->createComponentSnapshot(mute->getLocalBounds(), false, 2.0f);
        // The snapshot is drawn at double size, so x = 2 lies one unit in from the left edge, at
        // half height.
        const juce::Colour background = face.getPixelAt(2, face.getHeight() / 2);
        // Asked of the button, not read from the picture, where smoothed letter edges blend with
        // the face.
        const juce::Colour label(mute->GetCurrentTextColour());
        EXPECT_GE(WidgetTests::ReadingContrast(label, background), 4.5)
            << label.toDisplayString(false) << " on " << background.toDisplayString(false);
    }
}

} // namespace DemoFmPartStripTestsLocal
