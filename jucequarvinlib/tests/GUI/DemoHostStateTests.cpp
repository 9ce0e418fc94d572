// A host's state given while the demo's editor is open, built from the
// demo's files over the real controller: every widget bound to a value the
// state changed shows the state's value at once, as a reopened editor
// would, and the load is no edit (no undo step, no gesture, macros as saved).

#include "DemoEditorSupport.h"

#include "GUI/JucedUIBuilder.h"
#include "Preset/PresetArchive.h"
#include "TestSupport.h"
#include "UISliders/ImageSlider.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"
#include "Widgets/ButtonControlled.h"
#include "Widgets/Combobox.h"
#include "Widgets/Slider.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoHostStateTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

// What a widget keeps of the value it was last told, against what its
// parameter holds now: empty when they agree, else both.
std::string StaleView(J::DeclarativeUI::SmartComponent& widget, float held)
{
    const auto differ = [](auto shown, auto wanted) {
        return shown == wanted ? std::string()
                               : "shows " + std::to_string(shown) + ", the value gives " + std::to_string(wanted);
    };
    if (auto* knob = dynamic_cast<J::Slider*>(&widget))
        return differ(knob->GetCurrentFrame(), J::Slider::FrameForPosition(knob->GetImageCount(), knob->GetPosition()));
    if (auto* image = dynamic_cast<J::Sliders::ImageSlider*>(&widget))
        return differ(image->GetCurrentFrame(), image->GetFrameIndex());
    if (auto* button = dynamic_cast<J::ButtonControlled*>(&widget))
        return differ(button->GetToggleState(), held >= 0.5f);
    if (auto* box = dynamic_cast<J::Combobox*>(&widget))
    {
        const int count = box->GetParamNbDiscreteValues(J::DeclarativeUI::IViewControlled::kNoParam);
        const int index = count > 1 ? static_cast<int>(std::lround(held * static_cast<float>(count - 1))) : 0;
        return differ(box->GetDisplayValue(), box->GetDisplayOrder().DisplayOf(index));
    }
    return "no reader for this kind of widget";
}

// The keys whose values differ between two host states.
std::string ValuesChangedSince(const std::string& given, const std::string& now)
{
    J::PresetData a;
    J::PresetData b;
    J::ReadPresetDataFromString(given, a);
    J::ReadPresetDataFromString(now, b);
    std::string changed;
    for (const auto& [key, value] : a.mValues)
        if (const auto it = b.mValues.find(key); it == b.mValues.end() || it->second != value)
            changed += key + " ";
    for (const auto& [key, bytes] : a.mStringValues)
        if (const auto it = b.mStringValues.find(key); it == b.mStringValues.end() || it->second != bytes)
            changed += key + " ";
    return changed;
}

struct BoundWidget
{
    const char* widget;
    uint32_t slot;  // 0: the main page, 1: part 1's page
    const char* param;
    float stateValue;  // normalized; the value before the state is the default
};

// One of each kind that keeps what it shows: a switch's light, a list's
// item, a macro's image frame on the main page, a knob's frame on a part's
// page. None is a macro's destination: a plain edit of one leaves the
// macro's row behind, which the state's load then sets right.
const std::vector<BoundWidget> kBoundWidgets = {
    {"Limiter", 0, "Master Limiter", 0.0f},
    {"Velocity", 0, "Velocity Curve Type", 2.0f / 3.0f},
    {"Macro 1", 0, "Macro1", 0.75f},
    {"P1 filter_keytrack", 1, "filter_keytrack", 0.8f},
};

} // namespace

class DemoHostState : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        c->setComponentHandler(&host);
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    }
    void TearDown() override
    {
        if (c)
            c->setComponentHandler(nullptr);
        DemoMainEditorFixture::TearDown();
    }

    uint32_t IdOf(const BoundWidget& bound)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(bound.slot, bound.param, id)) << bound.param;
        return id;
    }
    float Held(const BoundWidget& bound) { return c->FindParameterQuiet(IdOf(bound))->GetValue().GetFloat(); }
    J::DeclarativeUI::SmartComponent& WidgetOf(const BoundWidget& bound)
    {
        J::DeclarativeUI::SmartComponent* widget = bound.slot == 0
                                                       ? editor->GetBuilder()->FindWidget(bound.widget)
                                                       : editor->GetSlotBuilder(bound.slot)->FindWidget(bound.widget);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + bound.widget);
        return *widget;
    }
    // A hand on the controls: the value reaches the widgets as any edit does.
    void Edit(const BoundWidget& bound, float value)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, IdOf(bound), ParamValue(value))) << bound.param;
    }

    std::string part;
    RecordingComponentHandler host;
};

TEST_F(DemoHostState, TheOpenEditorShowsTheStatesValues)
{
    std::vector<float> before;
    for (const BoundWidget& bound : kBoundWidgets)
    {
        before.push_back(Held(bound));
        ASSERT_NE(before.back(), bound.stateValue) << bound.param << ": the state must change it";
        Edit(bound, bound.stateValue);
    }
    const std::string state = StateOf(*c);
    for (std::size_t i = 0; i < kBoundWidgets.size(); ++i)
    {
        Edit(kBoundWidgets[i], before[i]);
        ASSERT_EQ(StaleView(WidgetOf(kBoundWidgets[i]), Held(kBoundWidgets[i])), "")
            << kBoundWidgets[i].widget << " before the state";
    }

    host.gestures.clear();
    host.restarts.clear();
    const std::size_t steps = c->GetUndoSystem().GetTransactionCount();
    ASSERT_EQ(SetStateFrom(*c, state), Steinberg::kResultOk);
    for (const BoundWidget& bound : kBoundWidgets)
    {
        EXPECT_FLOAT_EQ(Held(bound), bound.stateValue) << bound.param;
        EXPECT_EQ(StaleView(WidgetOf(bound), Held(bound)), "") << bound.widget;
    }
    EXPECT_EQ(ValuesChangedSince(state, StateOf(*c)), "") << "the widgets changed what the state restored";
    EXPECT_EQ(c->GetUndoSystem().GetTransactionCount(), steps) << "a host's state is no edit";
    EXPECT_TRUE(host.gestures.empty()) << "a widget wrote back what it was told";
    EXPECT_EQ(std::count(host.restarts.begin(), host.restarts.end(), Steinberg::Vst::kParamValuesChanged), 1)
        << "the host reads the values once";
}

} // namespace DemoHostStateTestsLocal
