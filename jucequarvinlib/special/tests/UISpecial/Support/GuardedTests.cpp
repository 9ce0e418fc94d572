// Mouse handlers and slots of the specialised controls keep a failing parameter write to themselves.
#include "UISpecial/Histogram/Histogram.h"
#include "UISpecial/Joystick/Joystick.h"
#include "UISpecial/Sequencer/StepSequencer.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace GuardedTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
using SpecialTests::DragEvent;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

// Numbers the parameter ids upwards from first: Params(1, 2) lists ids 1 and 2, and a count of 0
// gives an empty list.
std::string Params(int first, int count)
{
    std::string text = "<params>";
    for (int i = 0; i < count; ++i)
        text += "<multiple_params param=\"" + std::to_string(first + i) + "\"/>";
    return text + "</params>";
}

// One row of the test table. The name becomes the test's suffix, so it must be unique in the suite
// and hold only characters that gtest accepts there; widget must match the title given in gui,
// because the test looks the control up by it.
struct GuardCase
{
    const char* name;
    std::string gui;
    const char* widget;
    std::function<void(SmartComponent&)> act;
};

class RefusedWrite : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(RefusedWrite, StaysInsideTheHandler)
{
    const auto& c = GetParam();
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(c.gui)) << ui.builder.GetLastError();
    auto* widget = ui.Find<SmartComponent>(c.widget);
    ASSERT_NE(widget, nullptr);
    // Writes start to fail only once the interface is built, so an exception can come only from
    // the action. Ids 1 to 20 take in every parameter the cases use: up to 16 for the histogram,
    // and 10 to 13 for the sequencer's faders.
    for (uint32_t id = 1; id <= 20; ++id)
        ui.Param(id).failWrites = true;
    EXPECT_NO_THROW(c.act(*widget));
}

void Press(SmartComponent& w)
{
    // Both points are the same, so this is a press without movement. It lies inside the 160 by 100
    // histogram.
    w.mouseDown(DragEvent(w, {5.0f, 50.0f}, {5.0f, 50.0f}));
}

void Drag(SmartComponent& w)
{
    // The whole gesture runs, so an exception leaving any of the three handlers fails the test.
    // The first point stays put while the second moves by 30 right and 30 up, still within the 96
    // by 96 joystick.
    w.mouseDown(DragEvent(w, {40.0f, 40.0f}, {40.0f, 40.0f}));
    w.mouseDrag(DragEvent(w, {40.0f, 40.0f}, {70.0f, 10.0f}));
    w.mouseUp(DragEvent(w, {40.0f, 40.0f}, {70.0f, 10.0f}));
}

void DoubleClick(SmartComponent& w)
{
    w.mouseDoubleClick(DragEvent(w, {5.0f, 50.0f}, {5.0f, 50.0f}));
}

std::function<void(SmartComponent&)> Slot(const std::string& name)
{
    // The name is captured by copy, since the argument may be a temporary that is gone when the
    // test runs. The any_cast needs exactly this function type; another type throws, which the
    // test reports as a failure.
    return [name](SmartComponent& w) {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(w.GetSlot(name, entry));
        boost::any_cast<std::function<void()>>(entry.value)();
    };
}

const std::string kHistogram = "<histogram title=\"Bars\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bg-color=\"FF101010\" "
                               "fg-color=\"FF2E9BFF\">" +
                               Params(1, 16) + "</histogram>";
const std::string kJoystick = "<joystick title=\"Stick\" x=\"0\" y=\"0\" w=\"96\" h=\"96\" "
                              "image=\"images/special/joystick.png\" image-nb=\"25\">" +
                              Params(1, 2) + "</joystick>";

// The four faders are 20 wide and start at x 0, 20, 40 and 60, which fills the width of 80 and
// agrees with max-step. Their ids 10 to 13 stay clear of ids 1 and 2 in the sequencer's own list.
std::string Sequencer()
{
    std::string text = "<step-sequencer title=\"Seq\" x=\"0\" y=\"0\" w=\"80\" h=\"100\" max-step=\"4\" link=\"0\" "
                       "accent=\"0\">" +
                       Params(1, 2);
    for (int i = 0; i < 4; ++i)
        text += "<fader title=\"Step " + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                "\" y=\"0\" w=\"20\" h=\"100\" style=\"kVerticalBar\" param=\"" + std::to_string(10 + i) +
                "\" bg-color=\"FF202020\" fg-color=\"FF00FF00\" disable-color=\"FF000080\"/>";
    return text + "</step-sequencer>";
}

INSTANTIATE_TEST_SUITE_P(Handlers, RefusedWrite,
                         ::testing::Values(GuardCase{"HistogramPress", kHistogram, "Bars", Press},
                                           GuardCase{"HistogramDoubleClick", kHistogram, "Bars", DoubleClick},
                                           GuardCase{"JoystickDrag", kJoystick, "Stick", Drag},
                                           GuardCase{"JoystickDoubleClick", kJoystick, "Stick", DoubleClick},
                                           GuardCase{"SequencerEraseAll", Sequencer(), "Seq", Slot("EraseAll")},
                                           GuardCase{"SequencerRandomize", Sequencer(), "Seq", Slot("Randomize")}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace

} // namespace GuardedTestsLocal
