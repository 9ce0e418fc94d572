// The older four-band EQ screen over fake parameters: which screen the
// factory builds, its margins, the press that grabs the nearest band inside
// edit gestures, the right-drag on a peak's Q, and what it refuses.
#include "UIEffects/Eq/DeprecatedParamEQ.h"
#include "UIEffects/Eq/ParamEQ.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::DeprecatedParamEQ;

// Parameters 1 .. 14 in the screen's order.
constexpr uint32_t kLowFreq = 1, kLowGain = 2, kLowOn = 3, kBell1Freq = 4, kBell1Gain = 5, kBell1Q = 6,
                   kHighGain = 13;
// The sibling instrument whose part pages keep the older screen.
constexpr const char* kLegacyInstrument = "SolvaX1";

// A builder for a part page (slot 1) when asked.
class SlotBuilder : public EffectsTests::FakeBuilder
{
public:
    using FakeBuilder::FakeBuilder;
    // The slot belongs to the state the builder shares while it builds, so it has to be set before
    // BuildUI; a later change doesn't swap a screen that already exists.
    void SetSlot(int32_t slot) { mShared.slotIndex = slot; }
};

// Holds fourteen fake parameters and builds the screen over them from a gui file. With every
// frequency and gain at 0.5 and all four bands on, the response is flat and the points coincide,
// so tests choose a band by switching the lower ones off. Build returns whatever screen the
// factory made, BuildOld only the older one, and PointOf tells where to press. Press, Drag and
// Release act on the screen directly; some tests go through the mouse handlers instead.
class DeprecatedParamEqWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // Two names are handed over, but only the first one leads to the older screen; the factory
        // cases check the second on slot 1 as well.
        builder.SetLegacyInstrumentNames(kLegacyInstrument, "SolX2");
        // 0.5 is the middle of each range, which for a gain means 0 dB.
        for (uint32_t id = 1; id <= 14; ++id)
            builder.generator.params[id].value = 0.5f;
        // These are the on parameters of the four bands in order: the shelves have no Q, so they
        // take three parameters each and the peaks take four.
        for (uint32_t on : {3u, 7u, 11u, 14u})
            builder.generator.params[on].value = 1.0f;
    }
    void TearDown() override { std::remove(path.c_str()); }
    // h 301 without the grid: a plot 300 high under the top margin of 1.
    SmartComponent* Build(const std::string& attributes = "draw-grid=\"0\"", int slot = 1,
                          const std::string& instrument = kLegacyInstrument, int count = 14)
    {
        // The process id keeps test processes that run side by side from sharing a file.
        path = ::testing::TempDir() + "/deprecated-parameq-" + std::to_string(::getpid()) + "_gui.xml";
        std::string params;
        for (int id = 1; id <= count; ++id)
            params += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
        // Written through a temporary stream, which closes the file before BuildUI reads it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"500\" h=\"301\"><param-eq title=\"EQ\" x=\"0\" y=\"0\" w=\"500\" h=\"301\" "
                               "color=\"FF2E9BFF\" "
                            << attributes << ">" << params << "</param-eq></components></rootnode>\n";
        builder.SetSlot(slot);
        builder.BuildUI(path, instrument, false);
        return builder.FindWidget("EQ");
    }
    // Gives null both when the element was refused and when the factory chose the other screen, so
    // tests print the builder's last error with the check.
    DeprecatedParamEQ* BuildOld(const std::string& attributes = "draw-grid=\"0\"")
    {
        return dynamic_cast<DeprecatedParamEQ*>(Build(attributes));
    }
    // Gives access to the fake parameter itself. Writing to it doesn't notify the screen, so tests
    // that do so after building call UpdateViewFromModel next.
    WidgetTests::FakeParam& Param(uint32_t id) { return builder.generator.params[id]; }
    // Computes a band's place from the values the screen holds: gain 1 is at the top margin and
    // gain 0 at the foot of the plot. Without the grid, a gain of 0.5 gives 1 + 0.5 x 300 = 151.
    // The gain isn't limited here, so a value outside 0 to 1 gives a point outside the plot.
    juce::Point<float> PointOf(DeprecatedParamEQ& eq, std::size_t band)
    {
        const auto axis = eq.GetAxis();
        return {static_cast<float>(Effects::ParamEq::FreqValueToX(eq.Bands()[band], axis)),
                static_cast<float>(axis.top) + (1.0f - eq.Bands()[band].gainValue) * axis.PlotHeight()};
    }

    // The builder takes its address, so it is declared first and destroyed last.
    SmartComponent root{"View Component"};
    SlotBuilder builder{&root};
    std::string path;
};

// One page slot and instrument, and whether that pair should bring up the older screen.
struct FactoryCase
{
    int slot;
    std::string instrument;
    bool older;
};

class DeprecatedParamEqFactory : public DeprecatedParamEqWidget, public ::testing::WithParamInterface<FactoryCase>
{
};

TEST_P(DeprecatedParamEqFactory, BuildsTheOlderScreenOnlyOnTheLegacyInstrumentsPartPages)
{
    const auto& c = GetParam();
    // The same 18 parameters build either screen, so their number can't be what decides between
    // them. The older one needs 14 and accepts the rest.
    SmartComponent* built = Build("", c.slot, c.instrument, 18);
    ASSERT_NE(built, nullptr) << builder.GetLastError();
    // Both types are tested, so a widget of some third kind fails as well.
    EXPECT_EQ(dynamic_cast<DeprecatedParamEQ*>(built) != nullptr, c.older);
    EXPECT_EQ(dynamic_cast<Effects::ParamEQ*>(built) != nullptr, !c.older);
}

INSTANTIATE_TEST_SUITE_P(SlotsAndInstruments, DeprecatedParamEqFactory,
                         ::testing::Values(FactoryCase{1, kLegacyInstrument, true},
                                           FactoryCase{0, kLegacyInstrument, false},
                                           FactoryCase{1, "SolvaneX3", false}, FactoryCase{1, "SolX2", false},
                                           FactoryCase{1, "", false}));

TEST_F(DeprecatedParamEqWidget, TheGridWidensTheMargins)
{
    auto* eq = BuildOld("point-size=\"10\"");
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    auto axis = eq->GetAxis();
    // This leaves a plot of 301 - 14 - 5 = 282 pixels whose foot is at 301 - 14 = 287.
    EXPECT_EQ(std::vector<int>({axis.left, axis.bottom, axis.right, axis.top}), std::vector<int>({35, 14, 10, 5}));
    EXPECT_EQ(axis.gainRange, 40);
    // Without min-freq and max-freq the screen falls back to these limits.
    EXPECT_EQ(std::vector<int>({axis.lowest, axis.highest}), std::vector<int>({12, 20000}));
    // 0 db at y = floor(287 - 40 x 282 / 80) = 146; its label left of x = 31.
    const juce::Image shot = eq->createComponentSnapshot(eq->getLocalBounds(), false, 1.0f);
    // Counts inked pixels in the rows around the line instead of comparing an image, since the
    // shape of the glyphs depends on the font.
    int inked = 0;
    for (int y = 142; y < 150; ++y)
        for (int x = 0; x < 31; ++x)
            inked += shot.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the 0 db label sits in the left margin";
}

TEST_F(DeprecatedParamEqWidget, TheLimitsAndBandRangesComeFromAttributes)
{
    auto* eq = BuildOld("draw-grid=\"0\" min-freq=\"20\" max-freq=\"20000\" min2=\"100\" max2=\"5000\"");
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    const auto axis = eq->GetAxis();
    EXPECT_EQ(std::vector<int>({axis.left, axis.bottom, axis.right, axis.top}), std::vector<int>({0, 0, 1, 1}));
    // A copy, so setting its frequency to the lowest position leaves the screen alone.
    auto band = eq->Bands()[0];
    band.freqValue = 0.0f;
    EXPECT_NEAR(Effects::ParamEq::BandFrequency(band, axis), 130.105f, 1e-3f) << "the table starts above 20 Hz";
    // The number in min2 and max2 counts bands from 1, so they belong to index 1.
    EXPECT_TRUE(eq->Bands()[1].HasCustomRange());
    EXPECT_FALSE(eq->Bands()[2].HasCustomRange());
}

TEST_F(DeprecatedParamEqWidget, APressGrabsTheNearestBandWithinReachAndMovesItInsideGestures)
{
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // Every point at the same place: the tie goes to the lowest band that is on.
    const juce::Point<float> p = PointOf(*eq, 0);
    // The squared distance is compared with the limit: 20 x 20 = 400 against 30, so the reach is a
    // little under 5.5 pixels.
    eq->Press(p + juce::Point<float>(20.0f, 0.0f), false);
    EXPECT_EQ(eq->GrabbedBand(), -1) << "400 is beyond the hit limit of 3 x point size";
    EXPECT_TRUE(Param(kLowFreq).log.empty()) << "no gesture, no change";

    // 3 and 4 pixels away: 25 is within 30.
    eq->Press(p + juce::Point<float>(3.0f, -4.0f), false);
    // GrabbedBand counts from 1 and is -1 when nothing is held, while Bands() is indexed from 0.
    EXPECT_EQ(eq->GrabbedBand(), 1);
    // The press itself moves the band to the pointer. From y = 151 it goes to 147, which gives (1
    // - 147) / 300 + 1 = 0.5133.
    EXPECT_NEAR(Param(kLowGain).value, (1.0f - (p.y - 4.0f)) / 300.0f + 1.0f, 1e-5f);
    // The gesture has to open before the first value is written, so begin must be the oldest entry
    // in the log.
    EXPECT_EQ(Param(kLowGain).log.front(), "begin");
    EXPECT_EQ(Param(kLowFreq).log.front(), "begin");
    EXPECT_GT(Param(kLowFreq).value, 0.5f);
    eq->Release();
    EXPECT_EQ(eq->GrabbedBand(), -1);
    EXPECT_EQ(Param(kLowGain).log.back(), "end");
    EXPECT_EQ(Param(kLowOn).log, std::vector<std::string>()) << "the on parameter is never touched";

    // Puts band 1 back on the spot all points share and switches it off, so the tie now falls to
    // band 2.
    Param(kLowOn).value = 0.0f;
    Param(kLowFreq).value = 0.5f;
    Param(kLowGain).value = 0.5f;
    eq->UpdateViewFromModel(kLowOn);
    eq->Press(PointOf(*eq, 1), false);
    EXPECT_EQ(eq->GrabbedBand(), 2) << "a band that is off is never grabbed";
    EXPECT_EQ(Param(kBell1Q).log.front(), "begin") << "a peak's Q is inside the gesture too";
    eq->Release();
}

TEST_F(DeprecatedParamEqWidget, AGainBeyondItsRangeSitsAtThePlotEdge)
{
    Param(kLowGain).value = 1.0e30f;
    // The opposite extreme on another band, which keeps its point away from the top edge pressed
    // below.
    Param(kHighGain).value = -1.0e30f;
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    const auto axis = eq->GetAxis();
    const float x = static_cast<float>(Effects::ParamEq::FreqValueToX(eq->Bands()[0], axis));
    // PointOf is no use here, as it would follow the huge gain far off the screen. The other
    // points lie at least 150 pixels lower, so only band 1 is in reach.
    eq->Press({x, static_cast<float>(axis.top)}, false);
    EXPECT_EQ(eq->GrabbedBand(), 1) << "the low shelf's point is held at the top edge";
    eq->Release();
    const juce::Image shot = eq->createComponentSnapshot(eq->getLocalBounds(), false, 1.0f);
    EXPECT_GT(shot.getPixelAt(static_cast<int>(x), axis.top + 1).getAlpha(), 0) << "and drawn there";
}

TEST_F(DeprecatedParamEqWidget, AWriteTheHostRefusesStaysInsideTheScreen)
{
    // Set before building, so that no write can succeed at any time in the gesture.
    for (uint32_t id = 1; id <= 14; ++id)
        Param(id).failWrites = true;
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    const juce::Point<float> p = PointOf(*eq, 0);
    // Goes through the mouse handlers and not through Press, since it is out of them that nothing
    // may escape into JUCE.
    EXPECT_NO_THROW(eq->mouseDown(WidgetTests::MouseAt(*eq, p)));
    EXPECT_NO_THROW(eq->mouseDrag(WidgetTests::MouseAt(*eq, p + juce::Point<float>(0.0f, -20.0f))));
    EXPECT_NO_THROW(eq->mouseUp(WidgetTests::MouseAt(*eq, p)));
    EXPECT_FLOAT_EQ(Param(kLowGain).value, 0.5f);
}

TEST_F(DeprecatedParamEqWidget, ARightDragChangesAPeaksQAndNothingOnAShelf)
{
    Param(kBell1Q).value = 0.6f;
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // All points coincide, so band 1 has to be off before a press can reach the first peak.
    Param(kLowOn).value = 0.0f;
    eq->UpdateViewFromModel(kLowOn);
    eq->Press(PointOf(*eq, 1), true);
    ASSERT_EQ(eq->GrabbedBand(), 2);
    // A right press only grabs: unlike a left press, it moves neither gain nor Q before the drag.
    EXPECT_FLOAT_EQ(Param(kBell1Q).value, 0.6f);
    EXPECT_FLOAT_EQ(Param(kBell1Gain).value, 0.5f);
    eq->Drag(PointOf(*eq, 1), true, 30.0f);
    // Dragging 30 pixels down takes off 30 / 300 = 0.1, from 0.6 to 0.5.
    EXPECT_NEAR(Param(kBell1Q).value, 0.5f, 1e-5f) << "30 pixels of a 300-pixel plot";
    EXPECT_FLOAT_EQ(Param(kBell1Freq).value, 0.5f);
    eq->Release();

    // Only the high shelf is on now.
    for (uint32_t on : {7u, 11u})
        Param(on).value = 0.0f;
    // 0 is none of the fourteen ids, yet this one call has to take up both switches changed above,
    // or the press would still grab a peak.
    eq->UpdateViewFromModel(0);
    eq->Press(PointOf(*eq, 3), true);
    ASSERT_EQ(eq->GrabbedBand(), 4);
    // The pointer moves both ways, but a right drag sets Q alone and a shelf has none, so the log
    // holds nothing after its begin.
    eq->Drag(PointOf(*eq, 3) + juce::Point<float>(40.0f, 30.0f), true, 30.0f);
    EXPECT_EQ(Param(kHighGain).log, std::vector<std::string>({"begin"}));
    eq->Release();
}

TEST_F(DeprecatedParamEqWidget, AFlatResponseIsALineAtZeroDbAndABoostRaisesTheCurve)
{
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // The bounds are a copy of that moment, so they are fetched again after the gain changes.
    auto bounds = eq->GetPaths().curve.getBounds();
    EXPECT_NEAR(bounds.getHeight(), 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.getY(), 301.0f - 150.0f, 0.01f);
    Param(kHighGain).value = 1.0f;
    eq->UpdateViewFromModel(kHighGain);
    bounds = eq->GetPaths().curve.getBounds();
    // +20 dB on the +-40 dB axis: a quarter of the plot above the middle.
    EXPECT_NEAR(bounds.getY(), 301.0f - 150.0f - 75.0f, 3.0f);
}

TEST_F(DeprecatedParamEqWidget, APinImageSetsThePointSizeAndTheReach)
{
    auto* eq = BuildOld("draw-grid=\"0\" pin-image=\"images/synth/fader_cap.png\"");
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // Read from the loaded image, so the distances below follow the picture if it is replaced.
    const int pin = eq->GetImage("pin-image").getHeight();
    // Above 4, half the height less one is at least 1, so the second press is still off the
    // centre.
    ASSERT_GT(pin, 4);
    // At the height the children were loaded at, the pin keeps its own height.
    EXPECT_EQ(eq->PointDrawSize(), pin);
    // Reach: half the pin's height; the dots' 3 x point size no longer applies.
    const juce::Point<float> p = PointOf(*eq, 0);
    // For a pin 40 high the reach is 20: 21 pixels away misses and 19 pixels away grabs.
    eq->Press(p + juce::Point<float>(0.0f, static_cast<float>(pin / 2 + 1)), false);
    EXPECT_EQ(eq->GrabbedBand(), -1);
    eq->Press(p + juce::Point<float>(0.0f, static_cast<float>(pin / 2 - 1)), false);
    EXPECT_EQ(eq->GrabbedBand(), 1);
    eq->Release();
}

TEST_F(DeprecatedParamEqWidget, APressOnADisabledScreenIsDropped)
{
    auto* eq = BuildOld();
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    // JUCE counts a component as disabled when its parent is, so switching off the root is enough.
    // The handler is called directly here, so it has to make that check itself.
    root.setEnabled(false);
    eq->mouseDown(WidgetTests::MouseAt(*eq, PointOf(*eq, 0)));
    EXPECT_EQ(eq->GrabbedBand(), -1);
    root.setEnabled(true);
    // The same press on the enabled screen does grab, which shows that the first was dropped for
    // its state and not for its position.
    eq->mouseDown(WidgetTests::MouseAt(*eq, PointOf(*eq, 0)));
    EXPECT_EQ(eq->GrabbedBand(), 1);
    eq->mouseUp(WidgetTests::MouseAt(*eq, PointOf(*eq, 0)));
    EXPECT_EQ(Param(kLowFreq).log.back(), "end");
}

// The attributes and parameter count of one faulty element, with a piece of the message it must
// give.
struct RefusedCase
{
    std::string attributes;
    int count;
    std::string reason;
};

class DeprecatedParamEqRefused : public DeprecatedParamEqWidget, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(DeprecatedParamEqRefused, WithItsReason)
{
    // Slot 1 and the legacy instrument make sure that it is the older screen that refuses.
    EXPECT_EQ(Build(GetParam().attributes, 1, kLegacyInstrument, GetParam().count), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().reason), std::string::npos) << builder.GetLastError();
}

// The frequency limits must come as a pair, so each is tried alone. The counts of lines and the
// point size are tried with extreme integers; the smallest one, -2147483648, has no positive
// counterpart in 32 bits, so a range check that first negates it would overflow.
INSTANTIATE_TEST_SUITE_P(
    Configurations, DeprecatedParamEqRefused,
    ::testing::Values(RefusedCase{"min-freq=\"20\"", 14, "One of the attributes (freq-min or freq-max) is not defined"},
                      RefusedCase{"max-freq=\"20000\"", 14, "One of the attributes (freq-min or freq-max)"},
                      RefusedCase{"pin-image=\"no-such-pin.png\"", 14, "Can't find image no-such-pin.png"},
                      RefusedCase{"", 13, "needs 14 parameters"},
                      RefusedCase{"min-freq=\"0\" max-freq=\"100\"", 14, "min-freq"},
                      RefusedCase{"freq-lines=\"0\"", 14, "freq-lines"},
                      RefusedCase{"freq-lines=\"99999999\"", 14, "within 256 either way"},
                      RefusedCase{"dB-lines=\"2147483647\"", 14, "within 256 either way"},
                      RefusedCase{"dB-lines=\"-2147483648\"", 14, "within 256 either way"},
                      RefusedCase{"point-size=\"2147483647\"", 14, "point-size within 0 .. 256"},
                      RefusedCase{"point-size=\"-10\"", 14, "point-size within 0 .. 256"}));

}  // namespace
