// The histogram: bar and value geometry, locks, spectra and index rotation
// headless, then the widget over fake parameters: tools, shift, animation,
// the bar-count checks and a sawtooth painted.
#include "UISpecial/Histogram/Histogram.h"
#include "UISpecial/Histogram/HistogramModel.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace HistogramTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;
namespace Model = HistogramModel;

TEST(HistogramGeometry, BarsAndValuesClampAtTheEdges)
{
    // With 160 pixels and 16 bars each is 10 wide, so x = 15 falls in bar 1. x = 160 would give
    // 16, one past the end, and is held at 15. A width of 0 gives bar 0 instead of a division by
    // zero.
    EXPECT_EQ(Model::BarAt(15, 160, 16), 1);
    EXPECT_EQ(Model::BarAt(160, 160, 16), 15);
    EXPECT_EQ(Model::BarAt(400, 160, 16), 15);
    EXPECT_EQ(Model::BarAt(-3, 160, 16), 0);
    EXPECT_EQ(Model::BarAt(5, 0, 16), 0);
    // Values grow upwards while y grows downwards: y = 25 of 100 gives 1 - 0.25 = 0.75. Drags
    // beyond the edge are held within 0 to 1.
    EXPECT_FLOAT_EQ(Model::ValueAt(25, 100), 0.75f);
    EXPECT_FLOAT_EQ(Model::ValueAt(-5, 100), 1.0f);
    EXPECT_FLOAT_EQ(Model::ValueAt(130, 100), 0.0f);
    // Both end bars are included, so bars 2 to 6 give five values, 0.1 apart.
    const std::vector<float> line = Model::LineValues(0.2f, 0.6f, 2, 6);
    ASSERT_EQ(line.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(line[static_cast<std::size_t>(k)], 0.2f + static_cast<float>(k) * 0.4f / 4.0f);
}

// Entry i of locked belongs to harmonic i + 1, so an odd harmonic has an even index.
struct LockCase
{
    const char* name;
    int restriction;
    std::vector<bool> locked;
};

class HistogramLocks : public ::testing::TestWithParam<LockCase>
{
};

TEST_P(HistogramLocks, LeaveTheHarmonicsOfThePatternEditable)
{
    EXPECT_EQ(Model::LockedBars(GetParam().restriction, 8), GetParam().locked);
}

// With eight bars, octaves leave harmonics 1, 2, 4 and 8 free, which are indexes 0, 1, 3 and 7.
// Three times the octaves leaves 3 and 6, indexes 2 and 5. An unknown restriction locks nothing.
INSTANTIATE_TEST_SUITE_P(
    Restrictions, HistogramLocks,
    ::testing::Values(LockCase{"None", 0, std::vector<bool>(8, false)},
                      LockCase{"OddOnly", 1, {false, true, false, true, false, true, false, true}},
                      LockCase{"EvenOnly", 2, {true, false, true, false, true, false, true, false}},
                      LockCase{"Octaves", 3, {false, false, true, false, true, true, true, false}},
                      LockCase{"ThreeTimesOctaves", 4, {true, true, false, true, true, false, true, true}},
                      LockCase{"Unknown", 9, std::vector<bool>(8, false)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistogramQuantisation, RotatesIndexesByHalfTheRangeWithinOne)
{
    // 4 values: index 0 sends index 2.
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.1f, 4), 2.0f / 3.0f);
    // 3 values, index 1: (1 + 1) mod 3 over 2 is 1, never 1.5.
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.5f, 3), 1.0f);
    // Index 2 of 3 moves on by one and wraps to 0.
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.9f, 3), 0.0f);
    // A single value has just index 0, and the result must not come from a division by count - 1,
    // which is zero. A count of 0 or below means there are no indexes to rotate, so the value
    // passes through unchanged.
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.7f, 1), 0.0f);
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.7f, 0), 0.7f);
    EXPECT_FLOAT_EQ(Model::RotatedIndexValue(0.7f, -2), 0.7f);
    // Undoes the rotation for display: 2/3 of 4 values is index 2, which is shown as index 0.
    EXPECT_FLOAT_EQ(Model::ShownIndexValue(2.0f / 3.0f, 4), 0.0f);
    EXPECT_FLOAT_EQ(Model::Shifted(0.25f, 0.5f, false), 0.75f);
    // A sum of exactly 1 is the ambiguous case: the flag decides whether it stays at the top or
    // wraps round to 0.
    EXPECT_FLOAT_EQ(Model::Shifted(0.5f, 0.5f, true), 1.0f);
    EXPECT_FLOAT_EQ(Model::Shifted(0.5f, 0.5f, false), 0.0f);
    // The tenth step must land on exactly 1, so that the animation ends at the bars' true heights.
    EXPECT_FLOAT_EQ(Model::Ease(10), 1.0f);
    EXPECT_FLOAT_EQ(Model::Ease(0), 0.0f);
}

// Ids run on from first, so with the default bar i drives parameter i + 1. The tests rely on this
// offset throughout.
std::string Params(int count, int first = 1)
{
    std::string text = "<params>";
    for (int i = 0; i < count; ++i)
        text += "<multiple_params param=\"" + std::to_string(first + i) + "\"/>";
    return text + "</params>";
}

// Returns null if the build fails and leaves the reason in the caller's interface. At 160 by 100
// with 16 bars, each bar is 10 pixels wide and a pixel of height is worth 0.01. The interface owns
// the returned widget.
Histogram* Build(BuiltInterface& ui, const std::string& attributes, int params = 16)
{
    if (!ui.Build("<histogram title=\"Bars\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" bg-color=\"FF101010\" "
                  "fg-color=\"FF2E9BFF\" " + attributes + ">" + Params(params) + "</histogram>"))
        return nullptr;
    return ui.Find<Histogram>("Bars");
}

TEST(HistogramCreation, RefusesMismatchedAndEmptyBars)
{
    BuiltInterface ui;
    EXPECT_EQ(Build(ui, "bars-count=\"8\"", 7), nullptr);
    EXPECT_NE(ui.builder.GetLastError().find("Histogram: The number of bars is different from the number of parameters"),
              std::string::npos);
    BuiltInterface none;
    // Zero bars also differ from the one parameter given, so this expects the check for at least
    // one bar to speak before the one for a mismatch.
    EXPECT_EQ(Build(none, "bars-count=\"0\"", 1), nullptr);
    EXPECT_NE(none.builder.GetLastError().find("Histogram: The number of bars must be at least 1"), std::string::npos);
    BuiltInterface shift;
    EXPECT_EQ(Build(shift, "shift=\"half\""), nullptr);
    EXPECT_NE(shift.builder.GetLastError().find("shift is not a number"), std::string::npos);
}

TEST(HistogramTools, PencilLineEraseAndLocks)
{
    BuiltInterface ui;
    Histogram* bars = Build(ui, "");
    ASSERT_NE(bars, nullptr) << ui.builder.GetLastError();
    // x = 25 is bar 2, hence parameter 3, and y = 25 is the value 0.75.
    bars->mouseDown(MouseAt(*bars, {25.0f, 25.0f}));
    bars->mouseUp(MouseAt(*bars, {25.0f, 25.0f}));
    EXPECT_FLOAT_EQ(ui.Param(3).value, 0.75f);
    EXPECT_FLOAT_EQ(bars->GetValue(2), 0.75f);

    // Line from bar 2 at 0.2 to bar 6 at 0.6.
    bars->SetRestriction(0);
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(bars->GetSlot("SwitchTool", entry));
    // This slot takes the tool number as an argument, while SwitchTool_2 below has it in its name
    // and takes none. The two need different function types in the cast.
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    bars->mouseDown(MouseAt(*bars, {25.0f, 80.0f}));
    bars->mouseDrag(SpecialTests::DragEvent(*bars, {25.0f, 80.0f}, {65.0f, 40.0f}));
    bars->mouseUp(MouseAt(*bars, {65.0f, 40.0f}));
    for (int k = 0; k <= 4; ++k)
        EXPECT_FLOAT_EQ(ui.Param(3 + static_cast<uint32_t>(k)).value, 0.2f + static_cast<float>(k) * 0.4f / 4.0f) << k;

    // Erase over bars 2 to 6 with odd harmonics only: the even ones stay.
    ASSERT_TRUE(bars->GetSlot("SwitchTool_2", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    ASSERT_TRUE(bars->GetSlot("SwitchRestriction_1", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    EXPECT_EQ(bars->GetTool(), 2);
    EXPECT_TRUE(bars->IsLocked(3));
    bars->mouseDown(MouseAt(*bars, {25.0f, 50.0f}));
    bars->mouseDrag(SpecialTests::DragEvent(*bars, {25.0f, 50.0f}, {65.0f, 50.0f}));
    bars->mouseUp(MouseAt(*bars, {65.0f, 50.0f}));
    EXPECT_FLOAT_EQ(ui.Param(3).value, 0.0f);
    // Bar 3 is harmonic 4, even and therefore locked, so it keeps the 0.3 that the line gave it
    // while its neighbours drop to 0.
    EXPECT_FLOAT_EQ(ui.Param(4).value, 0.3f);
    EXPECT_FLOAT_EQ(ui.Param(5).value, 0.0f);
}

TEST(HistogramShift, SendsShiftedValuesAndShowsTheDrawnOne)
{
    BuiltInterface ui;
    Histogram* bars = Build(ui, "shift=\"0.5\"");
    ASSERT_NE(bars, nullptr) << ui.builder.GetLastError();
    bars->SetBar(0, 0.25f);
    EXPECT_FLOAT_EQ(ui.Param(1).value, 0.75f);
    // A discrete parameter is rotated by index instead of shifted by addition: 0.1 is index 0 of
    // 4, which becomes index 2 and is sent as 2/3.
    ui.Param(2).discreteCount = 4;
    bars->SetBar(1, 0.1f);
    EXPECT_FLOAT_EQ(ui.Param(2).value, 2.0f / 3.0f);

    // The pen tells listeners the parameter's value, not the bar's shown one.
    std::vector<std::pair<int, float>> heard;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(bars->GetSignal("ParameterValueChangedWithParamId", entry));
    boost::any_cast<boost::signals2::signal<void(int, float)>*>(entry.value)->connect([&heard](int id, float v) {
        heard.emplace_back(id, v);
    });
    // Parameter 4 becomes discrete while parameter 3 stays continuous, so the two presses cover
    // both ways of shifting.
    ui.Param(4).discreteCount = 4;
    for (const float x : {25.0f, 35.0f})
    {
        bars->mouseDown(MouseAt(*bars, {x, 25.0f}));
        bars->mouseUp(MouseAt(*bars, {x, 25.0f}));
    }
    ASSERT_EQ(heard.size(), 2u);
    for (std::size_t k = 0; k < heard.size(); ++k)
    {
        const auto id = static_cast<uint32_t>(heard[k].first);
        EXPECT_EQ(id, 3u + k);
        EXPECT_FLOAT_EQ(heard[k].second, ui.Param(id).value) << id;
        // Guards against the check above passing by chance. For parameter 3 the bar shows 0.75
        // while 0.75 + 0.5 wraps to 0.25, so announcing the shown value would be noticed.
        EXPECT_NE(heard[k].second, bars->GetValue(static_cast<int>(id) - 1)) << id;
    }
}

TEST(HistogramSpectra, SawtoothThenAnimationGrowsTheBars)
{
    BuiltInterface ui;
    Histogram* bars = Build(ui, "");
    ASSERT_NE(bars, nullptr) << ui.builder.GetLastError();
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(bars->GetSlot("SawtoothHarmonics", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(ui.Param(static_cast<uint32_t>(i + 1)).value, 1.0f / static_cast<float>(i + 1)) << i;

    auto image = bars->createComponentSnapshot(bars->getLocalBounds(), true, 1.0f);
    // Bar 0 full height, bar 1 half, bar 3 a quarter: columns 10 pixels wide.
    EXPECT_EQ(Pixel(image, 5, 2), 0xFF2E9BFFu);
    // Bar 1 has the value 0.5, so its top lies at y = 50: row 55 is filled and row 45 is not. Bar
    // 3 at 0.25 begins at y = 75, between rows 70 and 80.
    EXPECT_EQ(Pixel(image, 15, 55), 0xFF2E9BFFu);
    EXPECT_NE(Pixel(image, 15, 45), 0xFF2E9BFFu);
    EXPECT_EQ(Pixel(image, 35, 80), 0xFF2E9BFFu);
    EXPECT_NE(Pixel(image, 35, 70), 0xFF2E9BFFu);

    int triggered = 0;
    ASSERT_TRUE(bars->GetSignal("AnimationTriggered", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++triggered; });
    bars->Animate();
    // A second call during a running animation must not start or announce another one.
    bars->Animate();
    EXPECT_EQ(triggered, 1);
    // The bars drop to 0 at once, before the first timer step.
    EXPECT_EQ(bars->GetValue(0), 0.0f);
    // The steps are called by hand so that the test does not wait for a message loop. The limit of
    // 11 ends the loop even if the timer never stops, and the next check then fails.
    for (int step = 0; step < 11 && bars->isTimerRunning(); ++step)
        bars->timerCallback();
    EXPECT_FALSE(bars->isTimerRunning());
    EXPECT_FLOAT_EQ(bars->GetValue(1), 0.5f);
}

}  // namespace

} // namespace HistogramTestsLocal
