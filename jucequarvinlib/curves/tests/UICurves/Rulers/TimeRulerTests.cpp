// Time rulers: tick choice and labels as tables, then zoom, scroll and the
// slots on rulers built from a gui file.
#include "UICurves/Rulers/SyncedTimeRuler.h"
#include "UICurves/Rulers/TimeRuler.h"

#include "CurvesTestSupport.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Checks time rulers in two stages: first the static functions that choose steps, labels and
// levels, as tables of plain numbers, then whole rulers built from a gui file. The built rulers
// are driven through the slots and mouse calls that other views would use, while the fixture
// records what the zoom signal sends, so a test can tell a followed zoom from one the ruler
// reports itself. The last tests build small broken elements and look for the error text.
TEST(TimeLabels, WholeQuarterAndFinerTimes)
{
    // Whole numbers get no decimals, multiples of a quarter get two, and anything finer gets
    // three, so 0.1 reads "0.100".
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"}, {2, "2"}, {2.5, "2.50"}, {2.25, "2.25"}, {2.125, "2.125"}, {0.1, "0.100"}, {1000, "1000"}};
    for (const auto& [t, text] : cases)
        EXPECT_EQ(TimeRuler::FormatTime(t), text) << t;
}

struct StepCase
{
    const char* name;
    float pixelsPerUnit;
    int labelWidth;
    float minor;
    float major;
};

class TickSteps : public ::testing::TestWithParam<StepCase>
{
};

// The minor step is the first whose double is wider than the label, and the major step is the next
// in the list. At 100 pixels a unit, 0.25 gives 50, too little for 60, while 0.5 gives 100, so the
// pair is 0.5 and 1.
TEST_P(TickSteps, FirstStepWhoseDoubleFitsALabel)
{
    const auto& c = GetParam();
    const std::vector<float> steps{0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};
    const auto [minor, major] = TimeRuler::ChooseTickSteps(steps, c.pixelsPerUnit, c.labelWidth);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(major, c.major);
}

// When the last step is the first to fit it serves as both: 2 * 1000 * 0.05 = 100. If none fits,
// both fall back to 1. The comparison is strict: at 60 pixels a unit the double of 0.5 is exactly
// 60 and is passed over.
INSTANTIATE_TEST_SUITE_P(Widths, TickSteps,
                         ::testing::Values(StepCase{"hundred_per_unit", 100.0f, 60, 0.5f, 1.0f},
                                           StepCase{"fine", 1000.0f, 60, 0.125f, 0.25f},
                                           StepCase{"coarse", 0.05f, 60, 1000.0f, 1000.0f},
                                           StepCase{"nothing_fits", 0.01f, 60, 1.0f, 1.0f},
                                           StepCase{"exact_fit_is_too_small", 60.0f, 60, 1.0f, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TickSteps, EmptyListGivesUnitSteps)
{
    EXPECT_EQ(TimeRuler::ChooseTickSteps({}, 100.0f, 10), std::make_pair(1.0f, 1.0f));
}

TEST(TickSteps, ListTextMustMatchWholly)
{
    std::vector<float> steps{9.0f};
    EXPECT_TRUE(TimeRuler::ParseTickSteps("0.5, 2,4", steps));
    // The parsed steps replace the old list, so the 9 is gone. A space is accepted after a comma
    // but not before one.
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 2.0f, 4.0f}));
    for (const char* bad : {"", "1,", "-1, 2", "1 ,2", "a", "1.,2"})
    {
        std::vector<float> kept{9.0f};
        EXPECT_FALSE(TimeRuler::ParseTickSteps(bad, kept)) << bad;
        // Text that is refused leaves the caller's list untouched.
        EXPECT_EQ(kept, std::vector<float>{9.0f}) << bad;
    }
}

struct LabelCase
{
    int resolution;
    int step;
    const char* label;
    // 0 is a bar, 1 a beat, and higher numbers are finer divisions. A step can have a level but an
    // empty label.
    int level;
};

class StepLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(StepLabels, BarBeatSubdivision)
{
    const auto& c = GetParam();
    EXPECT_EQ(SyncedTimeRuler::FormatStepLabel(c.resolution, c.step), c.label);
    EXPECT_EQ(SyncedTimeRuler::StepLevel(c.resolution, c.step), c.level);
}

// Parts are counted from 1, and trailing first parts are dropped. With 32 steps a bar a beat has
// 8, so step 10 is two steps into the second beat, its second quarter: "1.2.2". With 24 a beat has
// 6 and step 8 reads the same. A resolution of 0 gives an empty label and level 0 instead of a
// division by zero.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, StepLabels,
    ::testing::Values(LabelCase{16, 0, "1", 0}, LabelCase{16, 4, "1.2", 1}, LabelCase{16, 5, "1.2.2", 3},
                      LabelCase{16, 16, "2", 0}, LabelCase{32, 9, "", 4}, LabelCase{32, 10, "1.2.2", 3},
                      LabelCase{24, 7, "", 4}, LabelCase{24, 8, "1.2.2", 3}, LabelCase{12, 4, "1.2.2", 3},
                      LabelCase{12, 3, "1.2", 1}, LabelCase{8, 2, "1.2", 1}, LabelCase{8, 3, "", 2},
                      LabelCase{6, 6, "2", 0}, LabelCase{6, 2, "", 1}, LabelCase{4, 5, "2.2", 1},
                      LabelCase{5, 3, "", 1}, LabelCase{0, 3, "", 0}));

TEST(StepLevels, WhatFitsTheWidthGetsLabelsAndTicks)
{
    // Four bars of sixteenths across 1000 pixels, labels 30 and 40 wide.
    using L = SyncedTimeRuler::Levels;
    // The flags stand in the order of the step levels. Bars lie 250 pixels apart, beats 62.5 and
    // sixteenths about 15.6. That is room for labels on the bars alone, but for ticks on the beats
    // too.
    EXPECT_EQ(SyncedTimeRuler::LabelLevels(1000, 64, 16, 30, 40), (L{true, false, false, false, false}));
    EXPECT_EQ(SyncedTimeRuler::TickLevels(1000, 64, 16), (L{true, true, false, false, false}));
    EXPECT_EQ(SyncedTimeRuler::LabelLevels(4000, 16, 8, 30, 40), (L{true, true, true, false, false}));
    // A level can be off while finer ones are on: 32 steps a bar leave level 2 out however wide
    // the ruler is.
    EXPECT_EQ(SyncedTimeRuler::LabelLevels(100000, 64, 32, 30, 40), (L{true, true, false, true, true}));
    EXPECT_EQ(SyncedTimeRuler::LabelLevels(10, 64, 16, 30, 40), (L{}));
    EXPECT_EQ(SyncedTimeRuler::TickLevels(100, 64, 0), (L{true, false, false, false, false}));
}

class Rulers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the build, because the rulers are bound to their parameters there.
        ui.builder.generator.params[22].discreteCount = 7;
        ASSERT_TRUE(ui.Build("rulers_gui.xml")) << ui.builder.GetLastError();
        ruler = ui.Find<TimeRuler>("Ruler");
        ASSERT_NE(ruler, nullptr);
        ASSERT_TRUE(ruler->GetSignal("ZoomChanged", zoomEntry));
        // The signal comes as a pointer inside a boost::any, and the cast needs its exact type;
        // another signature would throw.
        auto* signal = boost::any_cast<boost::signals2::signal<void(double, double)>*>(zoomEntry.value);
        signal->connect([this](double f, double s) { zooms.emplace_back(f, s); });
    }
    template <typename Sig>
    std::function<Sig> Slot(TimeRuler* r, const char* name)
    {
        SSignalSlotEntry entry;
        EXPECT_TRUE(r->GetSlot(name, entry)) << name;
        // The signature has to match the stored one exactly, so a slot taking doubles cannot be
        // fetched as one taking floats.
        return boost::any_cast<std::function<Sig>>(entry.value);
    }

    CurvesTests::BuiltInterface ui;
    TimeRuler* ruler = nullptr;
    SSignalSlotEntry zoomEntry;
    std::vector<std::pair<double, double>> zooms;
};

TEST_F(Rulers, ZoomStaysWithinItsBoundsAndTheContentWithinItsRange)
{
    // 10 seconds, at least half a second visible: zoom up to 20.
    EXPECT_EQ(ruler->GetMaxZoom(), 20);
    // The arguments are the visible fraction and the start as a fraction. A quarter visible means
    // zoom 4 and 4 * 400 = 1600 pixels, and starting halfway puts x at -800.
    Slot<void(double, double)>(ruler, "NewZoom")(0.25, 0.5);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 4.0f);
    EXPECT_EQ(ruler->getWidth(), 1600);
    EXPECT_EQ(ruler->getX(), -800);
    EXPECT_TRUE(zooms.empty());  // following another view does not echo
    Slot<void(double, double)>(ruler, "NewZoom")(0.25, 0.9);
    // A start of 0.9 would put x at -1440, but 400 - 1600 = -1200 already shows the end.
    EXPECT_EQ(ruler->getX(), -1200);  // no space beyond the end
    Slot<void(double)>(ruler, "SetMaxValue")(2.0);
    // Half a second must stay visible, so 2 / 0.5 = 4. A fraction of 0.01 would mean zoom 100 and
    // is held at 4, and one of 3.0 is held at zoom 1, the whole range.
    EXPECT_EQ(ruler->GetMaxZoom(), 4);
    Slot<void(double, double)>(ruler, "NewZoom")(0.01, 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 4.0f);
    Slot<void(double, double)>(ruler, "NewZoom")(3.0, 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f);
    EXPECT_EQ(ruler->getX(), 0);
}

TEST_F(Rulers, AutoZoomFitsTheEnvelopeOrFallsBackToTheDefault)
{
    auto* autoRuler = ui.Find<TimeRuler>("Auto");
    ASSERT_NE(autoRuler, nullptr);
    EXPECT_FLOAT_EQ(autoRuler->GetZoom(), 2.0f);
    EXPECT_EQ(autoRuler->GetTickSteps(), (std::vector<float>{0.5f, 2.0f, 4.0f}));
    Slot<void(double)>(autoRuler, "AutoZoom")(0.2);
    // Five percent of room is left after the end: 0.2 * 1.05 = 0.21 of the range is shown. An end
    // of 0 has nothing to fit and brings back the default zoom of 2.
    EXPECT_NEAR(autoRuler->GetZoom(), 1.0f / 0.21f, 1e-4f);
    Slot<void(double)>(autoRuler, "AutoZoom")(0.0);
    EXPECT_FLOAT_EQ(autoRuler->GetZoom(), 2.0f);
}

TEST_F(Rulers, ScrollDeltaBringsTheDraggedPointInsideByItsMargin)
{
    Slot<void(double, double)>(ruler, "NewZoom")(0.25, 0.0);  // 1600 wide, showing 0..400
    EXPECT_EQ(ruler->GetScrollDelta(200, 10.0f), 0);
    // 395 plus the margin of 10 is five pixels past the visible 400, so the content has to move
    // left by 5.
    EXPECT_EQ(ruler->GetScrollDelta(395, 10.0f), -5);
    EXPECT_EQ(ruler->GetScrollDelta(5000, 10.0f), -1200);  // limited to the range
    // The view already starts at 0, so there is nothing further left to show.
    EXPECT_EQ(ruler->GetScrollDelta(-50, 10.0f), 0);
    ruler->ScrollBy(-300);
    EXPECT_EQ(ruler->getX(), -300);
    // Now 300 to 700 is visible, and 305 less the margin of 10 is five pixels before that.
    EXPECT_EQ(ruler->GetScrollDelta(305, 10.0f), 5);
    ruler->ScrollBy(1000);
    EXPECT_EQ(ruler->getX(), 0);
    // Unlike a zoom taken from another view, scrolling here is sent on to the listeners.
    EXPECT_FALSE(zooms.empty());
}

TEST_F(Rulers, DoubleClickResetsOrAsksForTheEnvelopeEnd)
{
    Slot<void(double, double)>(ruler, "NewZoom")(0.25, 0.5);
    ruler->mouseDoubleClick(WidgetTests::MouseAt(*ruler, {10, 10}));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f);
    // The slot call sends nothing, so both entries come from the double click.
    EXPECT_EQ(zooms.size(), 2u);

    auto* autoRuler = ui.Find<TimeRuler>("Auto");
    SSignalSlotEntry entry;
    ASSERT_TRUE(autoRuler->GetSignal("AutoZoomReset", entry));
    int asked = 0;
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++asked; });
    autoRuler->mouseDoubleClick(WidgetTests::MouseAt(*autoRuler, {10, 10}));
    // This ruler does not reset itself; it asks through the signal and leaves the answer to
    // whoever knows the envelope's end.
    EXPECT_EQ(asked, 1);
}

TEST_F(Rulers, PaintsTicksFromTheTopOfTheStrip)
{
    const juce::Image image = ruler->createComponentSnapshot(ruler->getLocalBounds(), false, 1.0f);
    // 10 seconds over 400 pixels: the tick of 5 s at x = 200, 40 / 4 long.
    EXPECT_EQ(image.getPixelAt(200, 8).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(202, 8).getARGB(), 0xFF000000u);
}

// The labels at the ruler's two ends stay whole: the one of 0 s, centred
// on the first tick, would lose its left half at the edge.
TEST_F(Rulers, TheLabelsAtTheEndsStayInsideTheRuler)
{
    const juce::Image image = ruler->createComponentSnapshot(ruler->getLocalBounds(), false, 1.0f);
    // Lit label pixels in columns [from, to), below the ticks' quarter.
    const auto lit = [&](int from, int to) {
        // Rows from 12 down leave out the ticks, which are 10 pixels long and just as bright as
        // the text.
        int count = 0;
        for (int x = std::max(0, from); x < std::min(image.getWidth(), to); ++x)
            for (int y = 12; y < image.getHeight(); ++y)
                count += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        return count;
    };
    // The glyph of "0" lies wholly right of the edge: its left stroke is
    // lit in the first columns, and there is ink before column 8 and past 3.
    EXPECT_GT(lit(0, 3), 0) << "the label of 0 s lost its left part";
    EXPECT_GT(lit(3, 8), 0);
    // The last label (10 s) ends before the right edge and is not empty.
    EXPECT_GT(lit(image.getWidth() - 20, image.getWidth()), 0);
    EXPECT_EQ(lit(image.getWidth() - 1, image.getWidth()), 0) << "the last label reaches past the edge";
}

TEST_F(Rulers, SyncedRulersTakeTheirResolutionFromTheirBinding)
{
    auto* bars = ui.Find<SyncedTimeRuler>("Bars");
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->GetMaxTime(), 64.0f);
    EXPECT_EQ(bars->GetMaxZoom(), 64);

    auto* switchable = ui.Find<SyncableTimeRuler>("Switchable");
    ASSERT_NE(switchable, nullptr);
    EXPECT_FALSE(switchable->IsSyncEnabled());

    auto* controlled = ui.Find<SyncedTimeRulerControlled>("Controlled");
    ASSERT_NE(controlled, nullptr);
    // Index 0 is 32 steps a bar; "length" counts 32nds.
    EXPECT_EQ(controlled->GetResolution(), 32);
    EXPECT_EQ(controlled->GetMaxTime(), 64.0f);
    EXPECT_EQ(controlled->GetMaxZoom(), 7);
    // The length stays two bars: 64 thirty-seconds become 8 steps when a bar has 4.
    controlled->SetResolution(SyncedTimeRuler::ResolutionOfIndex(6));
    EXPECT_EQ(controlled->GetMaxTime(), 8.0f);
    EXPECT_EQ(controlled->GetMaxZoom(), 32);
    EXPECT_EQ(SyncedTimeRuler::ResolutionOfIndex(2), 16);
    // An index past the end gives the last resolution.
    EXPECT_EQ(SyncedTimeRuler::ResolutionOfIndex(99), 4);
}

struct BrokenCase
{
    const char* name;
    const char* element;
    // Only a part of the error text, so the rest of the message may change freely.
    const char* message;
};

class BrokenRuler : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenRuler, IsRefusedWithItsMessage)
{
    const auto& c = GetParam();
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Path() + "gui.xml";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\">" << c.element
                        << "</components></rootnode>";
    CurvesTests::BuiltInterface ui;
    EXPECT_FALSE(ui.builder.BuildUI(file, "", false));
    EXPECT_NE(ui.builder.GetLastError().find(c.message), std::string::npos) << ui.builder.GetLastError();
}

// Each element breaks a single rule and is otherwise valid, so the expected message can come from
// that rule alone.
INSTANTIATE_TEST_SUITE_P(
    Elements, BrokenRuler,
    ::testing::Values(
        BrokenCase{"no_max_time", "<timeruler title=\"R\" w=\"10\" h=\"10\" ruler_height=\"5\"/>",
                   "undefined max time value"},
        BrokenCase{"no_height", "<timeruler title=\"R\" w=\"10\" h=\"10\" max_time=\"4\"/>", "undefined ruler height"},
        BrokenCase{"both_zoom_limits",
                   "<timeruler title=\"R\" w=\"10\" h=\"10\" max_time=\"4\" ruler_height=\"5\" max-zoom-factor=\"4\" "
                   "min-time-interval=\"1\"/>",
                   "are mutually exclusive"},
        BrokenCase{"loose_truth_value",
                   "<timeruler title=\"R\" w=\"10\" h=\"10\" max_time=\"4\" ruler_height=\"5\" zoom_reset=\"yes\"/>",
                   "required 0 or 1"},
        BrokenCase{"no_length", "<syncedtimeruler title=\"R\" w=\"10\" h=\"10\" ruler_height=\"5\" resolution=\"4\"/>",
                   "undefined length"},
        BrokenCase{"no_resolution", "<syncedtimeruler title=\"R\" w=\"10\" h=\"10\" ruler_height=\"5\" length=\"4\"/>",
                   "undefined resolution"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
