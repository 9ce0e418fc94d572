// The EQ spectrum built from gui files over fake parameters: the refused
// elements, the roles of the ids, the feedback curves and their slots and
// fades, the forced EQ curve and the handles that edit it.
#include "UIEffects/RegisterUIEffects.h"
#include "UIEffects/Spectrum/EQSpectrum.h"

#include "EffectsGLSupport.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace EQSpectrumTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::EQSpectrum;
using EffectsTests::ReadPixel;
using WidgetTests::MouseAt;

// The ids are spread out so that the stream, the feedback curves, the width and the forced bands
// do not overlap in the one set of fake parameters.
constexpr uint32_t kStream = 10;
constexpr uint32_t kCurve1 = 20;
constexpr uint32_t kCurve2 = 21;
constexpr uint32_t kWidth = 22;
// Force-eq bands: 30 + label index.
constexpr uint32_t kBand = 30;

// Declared ahead because a layout test uses it before its definition, which stands with the
// drawing tests.
bool Draw(EQSpectrum& eq, const std::function<void()>& probe);

class EQSpectrumWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        builder.generator.params[kStream].isData = true;
        // The stream's data carries the address of a buffer in eight bytes. Zeros are a null
        // address, so no stream is there until a test stores a real one.
        builder.generator.params[kStream].data.assign(8, 0);
        // On a range of 0 to 1000 a width reads as a thousandth per pixel: 300 pixels become 0.3.
        builder.Linear(kWidth, 0.0f, 1000.0f);
        // 0, 3 and 6 are the frequencies of the low shelf, the bell and the high shelf, and the
        // label after each is its gain. Force-filter elements use the same ids for other labels,
        // so their tests add the ranges they lack.
        for (uint32_t k : {0u, 3u, 6u})
        {
            builder.Exponential(kBand + k, 6.907755f, 20.0f, 20000.0f);
            // On -15 to 15 dB a position of 0.5 is 0 dB, 0.8 is +9 dB and 0.2 is -9 dB. The tests
            // below count on these numbers.
            builder.Linear(kBand + k + 1, -15.0f, 15.0f);
            builder.generator.params[kBand + k + 1].value = 0.5f;
            // The default is what a double click on a handle puts back.
            builder.generator.params[kBand + k + 1].defaultValue = 0.5f;
        }
    }
    void TearDown() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
    }
    // Builds one element inside a root of its own; null when nothing was made.
    EQSpectrum* Build(const std::string& element)
    {
        // The count of files made so far keeps several builds of one test apart, and the process
        // id keeps parallel runs apart.
        const std::string path = ::testing::TempDir() + "/eqspectrum-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(files.size()) + "_gui.xml";
        // Noted before it is written, so TearDown removes it even when the build is refused.
        files.push_back(path);
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
                               "  <components x=\"0\" y=\"0\" w=\"600\" h=\"300\">\n"
                            << element << "\n  </components>\n</rootnode>\n";
        builder.BuildUI(path, "", false);
        return dynamic_cast<EQSpectrum*>(builder.FindWidget("EQ"));
    }
    // The stream, then the filter's parameters in their named order.
    static std::string ForceFilter()
    {
        // Unlike in ForceEq, the ids stand in label order: label k gets parameter kBand + k. The
        // low pass frequency is thus parameter 30, whose range SetUp has already given.
        std::string element = "<eq_spectrum title=\"EQ\" x=\"0\" y=\"0\" w=\"500\" h=\"200\" nb-spectrum-streams=\"1\" "
                              "filter-curve-type=\"force-filter\" window-size-samples=\"4096\" min-frequency=\"20\" "
                              "max-frequency=\"20000\"><multiple_params param=\"10\" title=\"Spectrum Stream 1\"/>";
        for (std::size_t k = 0; k < EQSpectrum::kForceFilterCount; ++k)
            element += "<multiple_params param=\"" + std::to_string(kBand + k) + "\" title=\"" +
                       EQSpectrum::ForceFilterLabels()[k] + "\"/>";
        return element + "</eq_spectrum>";
    }
    static std::string ForceEq(const std::string& extra = "")
    {
        std::string text = "<eq_spectrum title=\"EQ\" x=\"0\" y=\"0\" w=\"500\" h=\"200\" nb-spectrum-streams=\"1\" "
                           "filter-curve-type=\"force-eq\" window-size-samples=\"4096\" min-frequency=\"20\" "
                           "max-frequency=\"20000\" filter-min-db=\"-30\" filter-max-db=\"20\" " +
                           extra + ">";
        // The loop below tests k before lowering it, so the unsigned counter passes through 0 and
        // stops without wrapping round.
        const auto& labels = EQSpectrum::ForceEqLabels();
        // The labels in reverse and the stream last: places come from the names.
        for (std::size_t k = labels.size(); k-- > 0;)
            text += "<multiple_params param=\"" + std::to_string(kBand + k) + "\" title=\"" + labels[k] + "\"/>";
        text += "<multiple_params param=\"10\" title=\"Spectrum Stream 1\"/></eq_spectrum>";
        return text;
    }
    // The ids carry no titles here, so their order alone gives the roles: stream, first curve,
    // second curve, width. The argument cuts the list short, and with 3 the width is missing.
    static std::string Feedback(const std::string& extra, int ids = 4)
    {
        std::string text = "<eq_spectrum title=\"EQ\" x=\"0\" y=\"0\" w=\"300\" h=\"100\" nb-spectrum-streams=\"1\" "
                           "nb-filter-feedbacks=\"2\" filter-curve-type=\"feedback\" window-size-samples=\"4096\" "
                           "filter-color-1=\"FF102030\" filter-color-2=\"FF405060\" " +
                           extra + ">";
        const uint32_t all[] = {kStream, kCurve1, kCurve2, kWidth};
        for (int i = 0; i < ids; ++i)
            text += "<multiple_params param=\"" + std::to_string(all[i]) + "\"/>";
        return text + "</eq_spectrum>";
    }
    void SetBand(int label, float normalized)
    {
        // Writes the fake parameter only; the widget is not told. A test that needs the curve to
        // follow calls UpdateViewFromModel or ComputeForcedCurve itself.
        builder.generator.params[kBand + uint32_t(label)].value = normalized;
    }
    // Shelves at 100 Hz and 10 kHz, the bell at 1 kHz: three handles apart.
    void PlaceBands()
    {
        // One mapping serves all three frequencies, because SetUp gives them the same range.
        const auto& mapping = builder.mappings[kBand];
        SetBand(EQSpectrum::kLowShelfFreq, mapping.ValueToPosition(100.0f));
        SetBand(EQSpectrum::kBellFreq, mapping.ValueToPosition(1000.0f));
        SetBand(EQSpectrum::kHighShelfFreq, mapping.ValueToPosition(10000.0f));
    }

    // The builder points to the root, so the root is declared first and outlives it.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::vector<std::string> files;
};

struct RefusedCase
{
    // Used as the test's name, so it must be unique and made of letters, digits and underscores.
    const char* name;
    std::string element;
    const char* message;  // empty: nothing reported
};

// The widget fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EQSpectrumRefused : public EQSpectrumWidget, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(EQSpectrumRefused, BuildsNothing)
{
    EXPECT_EQ(Build(GetParam().element), nullptr);
    if (*GetParam().message)
        EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
    else  // the widget reports nothing; the builder only notes that no node came back
        EXPECT_EQ(builder.GetLastError().find("eq_spectrum title = EQ:"), std::string::npos) << builder.GetLastError();
}

// The element is left open on purpose: a case appends more ids, or just the closing tag. The eight
// bands take ids 30 to 37, so 38 is the next free one, and no stream is asked for.
std::string EightNamedBands()
{
    std::string text = "<eq_spectrum title=\"EQ\" w=\"100\" h=\"50\" nb-spectrum-streams=\"0\" "
                       "filter-curve-type=\"force-eq\">";
    for (std::size_t k = 0; k < 8; ++k)
        text += "<multiple_params param=\"" + std::to_string(kBand + k) + "\" title=\"" +
                EQSpectrum::ForceEqLabels()[k] + "\"/>";
    return text;
}

// Each case breaks one rule. Mode names are case-sensitive, and an unknown one builds nothing
// without a message of the widget's own. Feedback needs stream, two curves and width, so three ids
// are one short. A forced EQ needs enough ids, a title on each, and titles it knows: "Spectrum
// Stream 3" is unknown where no stream was asked for. Equal decibel bounds leave a range of zero,
// by which no height could be divided.
INSTANTIATE_TEST_SUITE_P(
    Elements, EQSpectrumRefused,
    ::testing::Values(
        RefusedCase{"CapitalType",
                    "<eq_spectrum title=\"EQ\" w=\"10\" h=\"10\" nb-spectrum-streams=\"1\" "
                    "filter-curve-type=\"FEEDBACK\" param=\"10\"/>",
                    ""},
        RefusedCase{"FeedbackShort", EQSpectrumWidget::Feedback("", 3),
                    "EQ: not enough stream/feedback parameters provided. nb-spectrum-streams = 1 . "
                    "nb-filter-feedbacks = 2"},
        RefusedCase{"EightBandsNoStream", EightNamedBands() + "</eq_spectrum>",
                    "EQ: not enough spectrum stream + force EQ parameters provided."},
        RefusedCase{"NineIdsEightNames", EightNamedBands() + "<multiple_params param=\"38\"/></eq_spectrum>",
                    "EQ: Each parameter must be named."},
        RefusedCase{"UnknownName",
                    EightNamedBands() + "<multiple_params param=\"38\" title=\"Treble\"/></eq_spectrum>",
                    "EQ: unknown parameter for force-eq mode."},
        RefusedCase{"StreamOutOfRange",
                    EightNamedBands() + "<multiple_params param=\"38\" title=\"High Shelf Curve\"/>"
                    "<multiple_params param=\"10\" title=\"Spectrum Stream 3\"/></eq_spectrum>",
                    "unknown parameter for force-eq mode."},
        RefusedCase{"FillWithoutTwoCurves", EQSpectrumWidget::Feedback("fill-between-filters=\"1\""),
                    "fill-between-filters"},
        RefusedCase{"EqualDbBounds", EQSpectrumWidget::Feedback("filter-min-db=\"6\" filter-max-db=\"6\""),
                    "must differ"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(EQSpectrumWidget, FeedbackIdsTakeTheirRolesAndTheWidthGoesOutQuietly)
{
    // The fade-in is given so that its step count can be checked: 300 becomes 30 steps, one for
    // every 10.
    EQSpectrum* eq = Build(Feedback("fill-between-filters-fadein=\"300\""));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    EXPECT_EQ(eq->GetMode(), EQSpectrum::CurveMode::FromFeedback);
    // The ids between the stream and the width are the feedback curves, kept in their order in the
    // file.
    EXPECT_EQ(eq->GetFeedbackIds(), (std::vector<uint32_t>{kCurve1, kCurve2}));
    EXPECT_EQ(eq->GetWidthParamId(), kWidth);
    EXPECT_EQ(eq->GetCurveColours(), (std::vector<uint32_t>{0xFF102030u, 0xFF405060u}));
    EXPECT_EQ(eq->GetCurveFade(0).steps, 30);
    eq->setSize(300, 100);
    eq->UpdateLayout();
    // The layout itself writes the width to its parameter: 300 on a range of 0 to 1000 is 0.3.
    EXPECT_FLOAT_EQ(builder.generator.params[kWidth].value, 0.3f);
}

TEST_F(EQSpectrumWidget, FeedbackCurvesAreActiveBelowAMeanOfSixtyDecibels)
{
    EQSpectrum* eq = Build(Feedback(""));
    ASSERT_NE(eq, nullptr);
    // A flat curve has its own value as mean. Exactly 60 is already inactive and 59.9 still
    // active, so the bound is strict.
    builder.SetFloats(kCurve1, std::vector<float>(300, 60.0f));
    builder.SetFloats(kCurve2, std::vector<float>(300, 59.9f));
    eq->UpdateViewFromModel(kCurve1);
    eq->UpdateViewFromModel(kCurve2);
    EXPECT_FALSE(eq->IsCurveActive(0));
    EXPECT_TRUE(eq->IsCurveActive(1));
    EXPECT_EQ(eq->GetCurveValues()[1].size(), 300u);
    // Without values there is no mean to compare, and the curve counts as inactive.
    builder.SetFloats(kCurve2, {});
    eq->UpdateViewFromModel(kCurve2);
    EXPECT_FALSE(eq->IsCurveActive(1));
}

TEST_F(EQSpectrumWidget, SlotsColourFillAndShowCurves)
{
    // A short fade, so that it can be walked to its end below.
    EQSpectrum* eq = Build(Feedback("fill-between-filters-fadein=\"30\""));
    ASSERT_NE(eq, nullptr);
    eq->setSize(300, 100);
    eq->UpdateLayout();
    // Text that is no colour gives a transparent white. Curve numbers start at 1 in these calls
    // and at 0 in the getters, so curve 2 is entry 1.
    eq->SetFilterColour("not hex", 2);
    EXPECT_EQ(eq->GetCurveColours()[1], 0x00FFFFFFu);
    eq->SetFilterColour("FF00FF00", 7);  // no curve 7: ignored
    // The pair names two curve numbers, and the second argument adds the pair or takes it away.
    eq->FillBetweenFilters("1,2", 1);
    eq->FillBetweenFilters("2,1", 1);  // pairs are unordered
    ASSERT_EQ(eq->GetFillPairs().size(), 1u);
    EXPECT_TRUE(eq->GetFillFade().Running());
    // Text without two numbers, or with a curve that does not exist on either side, adds nothing.
    // The single pair from before stays.
    eq->FillBetweenFilters("x", 1);
    eq->FillBetweenFilters("1,3", 1);  // no curve 3
    eq->FillBetweenFilters("9,2", 1);
    EXPECT_EQ(eq->GetFillPairs().size(), 1u);
    // A pair is removed in either order, and spaces around the numbers do no harm.
    eq->FillBetweenFilters(" 2, 1", 0);
    EXPECT_TRUE(eq->GetFillPairs().empty());
    // The top byte is the alpha: with its last pair gone the fill is transparent at once, with no
    // fade-out.
    EXPECT_EQ(eq->GetFillFade().current >> 24, 0u);

    // Hidden: at once transparent; shown again: fades in from there.
    eq->DisplayFilter(1, 0);
    EXPECT_FALSE(eq->IsCurveDisplayed(0));
    EXPECT_EQ(eq->GetCurveFade(0).current, 0x00102030u);
    eq->DisplayFilter(1, 1);
    // A flat 0 lies below the mean of 60, so the curve is active and has something to fade in.
    builder.SetFloats(kCurve1, std::vector<float>(300, 0.0f));
    eq->UpdateViewFromModel(kCurve1);
    int frames = 0;
    // The bound of 10 ends the loop even if the fade fails to stop, and the count below then
    // reports it.
    while (eq->GetCurveFade(0).Running() && frames < 10)
    {
        eq->AdvanceFades();
        ++frames;
    }
    // By the same tenth as above, 30 makes three steps. The fade no longer counts as running after
    // the fourth advance.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(eq->GetCurveFade(0).current, 0xFF102030u);
    eq->DisplayFilter(0, 1);  // curve numbers start at 1: ignored
}

TEST_F(EQSpectrumWidget, ForcedEqCurveFollowsTheBandsWhateverTheirOrder)
{
    EQSpectrum* eq = Build(ForceEq());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(500, 200);
    eq->UpdateLayout();
    EXPECT_TRUE(eq->CurvesDirty());
    eq->ComputeForcedCurve();
    // One value for each of the 500 pixel columns.
    ASSERT_EQ(eq->GetCurveValues()[0].size(), 500u);
    // All three gains stand at 0.5, which is 0 dB, so the sum of the bands is flat wherever their
    // frequencies lie.
    for (float v : eq->GetCurveValues()[0])
        EXPECT_NEAR(v, 0.0f, 1e-3f);

    // Bell at 1 kHz, +9 dB.
    PlaceBands();
    SetBand(EQSpectrum::kBellQ, 0.6f);
    // -15 + 0.8 x 30 = 9 dB.
    SetBand(EQSpectrum::kBellGain, 0.8f);
    // An update only marks the curve as out of date. The values change when it is worked out, on a
    // tick or by the direct call below.
    eq->UpdateViewFromModel(kBand + EQSpectrum::kBellGain);
    EXPECT_TRUE(eq->CurvesDirty());
    eq->ComputeForcedCurve();
    const auto& values = eq->GetCurveValues()[0];
    const auto peak = std::max_element(values.begin(), values.end());
    EXPECT_NEAR(*peak, 9.0f, 0.1f);
    const auto edges = eq->ColumnEdges();
    // The edges share their index with the values, so the peak's index leads to its frequency.
    EXPECT_NEAR(edges[std::size_t(peak - values.begin())], 1000.0f, 20.0f);
    // The handle sits at the bell's column and at the gain's height.
    const auto handle = eq->GetHandlePosition(1);
    EXPECT_NEAR(handle.x, float(peak - values.begin()), 1.5f);
    // The handle is placed on the gain's own range, not on the curve's decibel axis: 200 x (9 +
    // 15) / 30 = 160, counted from the bottom. On the axis of -30 to 20 dB it would be 156.
    EXPECT_NEAR(handle.y, 160.0f, 1e-3f);
}

TEST_F(EQSpectrumWidget, OnceTheRateIsKnownTheCurveUsesTheSpectrumsOwnColumns)
{
    EQSpectrum* eq = Build(ForceEq());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(500, 200);
    eq->UpdateLayout();
    PlaceBands();
    // Showing, so that a tick works the curve out.
    eq->setVisible(true);
    // In JUCE a component counts as showing only when it and its parents are visible and it has a
    // window, which this gives it.
    eq->addToDesktop(0);
    // The tick is called by hand, so the test does not wait for the timer.
    eq->timerCallback();
    ASSERT_FALSE(eq->CurvesDirty());

    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    // The buffer carries 44100 as its length. The spectrum's own columns are there once the widget
    // has read it.
    stream.SetLength(44100.0f);
    // The parameter passes the buffer's address, not its samples, so the buffer must outlive every
    // read the widget makes.
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    builder.generator.params[kStream].data.resize(sizeof(address));
    std::memcpy(builder.generator.params[kStream].data.data(), &address, sizeof(address));
    eq->UpdateViewFromModel(kStream);
    const auto& spectrum = eq->GetAnalysis().ColumnEdges();
    // 500 columns have 501 edges, one more than there are values.
    ASSERT_EQ(spectrum.size(), 501u);
    // From now on the curve and the spectrum share one set of columns, so the same frequency falls
    // on the same pixel in both.
    EXPECT_EQ(eq->ColumnEdges(), spectrum);
    EXPECT_LT(spectrum[0], 20.0f) << "edges lie half a column off the centres";
    EXPECT_TRUE(eq->CurvesDirty()) << "the curve moves onto the new columns at the next tick";
    eq->timerCallback();
    EXPECT_FALSE(eq->CurvesDirty());

    // A drag takes the frequency of the spectrum's column under the mouse.
    const auto handle = eq->GetHandlePosition(1);
    // Handle positions count up from the bottom and mouse positions down from the top, hence 200 -
    // y.
    eq->mouseDown(MouseAt(*eq, {handle.x, 200.0f - handle.y}));
    ASSERT_EQ(eq->GetSelectedHandle(), 1);
    eq->mouseDrag(MouseAt(*eq, {300.0f, 100.0f}));
    EXPECT_NEAR(builder.mappings[kBand + 3].PositionToValue(builder.generator.params[kBand + 3].value), spectrum[300],
                1.0f);
    eq->mouseUp(MouseAt(*eq, {300.0f, 100.0f}));
    // The timer and the window go before the local stream is destroyed, since the widget itself
    // lives on in the fixture and still holds the stream's address.
    eq->stopTimer();
    eq->removeFromDesktop();
}

TEST_F(EQSpectrumWidget, ALayoutGivesTheDrawingPassRoomForEveryColumn)
{
    EQSpectrum* eq = Build(Feedback(""));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(300, 100);
    eq->UpdateLayout();
    for (std::size_t k = 0; k < 2; ++k)
    {
        // Room for one point per column. A strip of 300 points has 299 segments, which at ten
        // floats each need at least 2990.
        EXPECT_GE(eq->CurvePointRoom(k), 300u);
        EXPECT_GE(eq->CurveStripRoom(k), 10u * 299u) << "ten floats per segment";
    }
    builder.SetFloats(kCurve1, std::vector<float>(300, 10.0f));
    builder.SetFloats(kCurve2, std::vector<float>(300, -20.0f));
    eq->UpdateViewFromModel(kCurve1);
    eq->UpdateViewFromModel(kCurve2);
    // Taken after the values have arrived but before a frame is drawn, so that any growth during
    // the draw shows up.
    const std::size_t points = eq->CurvePointRoom(0), strip = eq->CurveStripRoom(0);
    ASSERT_TRUE(Draw(*eq, [] {}));
    // The layout has already made the room, so drawing a frame needs no larger buffers.
    EXPECT_EQ(eq->CurvePointRoom(0), points) << "the first frame after the layout grows nothing";
    EXPECT_EQ(eq->CurveStripRoom(0), strip);
}

TEST_F(EQSpectrumWidget, DraggingABandHandleSetsFrequencyAndGain)
{
    EQSpectrum* eq = Build(ForceEq());
    ASSERT_NE(eq, nullptr);
    eq->setSize(500, 200);
    eq->UpdateLayout();
    PlaceBands();
    const auto handle = eq->GetHandlePosition(1);
    // Turned from the handle's upward y to the mouse's downward y.
    const juce::Point<float> grab(handle.x, 200.0f - handle.y);
    // Within 20 pixels of the handle (the exact bound: SpectrumAxis.HandleHitIsStrictAtTwentyScaledPixels).
    EXPECT_EQ(eq->HandleAt((grab + juce::Point<float>(21.0f, 0.0f)).toInt()), -1);
    // Handle 1 is the bell; the low shelf is 0 and the high shelf 2.
    EXPECT_EQ(eq->HandleAt((grab + juce::Point<float>(0.0f, 18.0f)).toInt()), 1);

    eq->mouseDown(MouseAt(*eq, grab));
    EXPECT_EQ(eq->GetSelectedHandle(), 1);
    eq->mouseDrag(MouseAt(*eq, {300.0f, 0.0f}));
    // The top edge of the widget is the highest gain, and the height maps linearly down to 0 at
    // the bottom.
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kBellGain].value, 1.0f);
    // The drag takes the frequency of the column under the mouse, so the expected value comes from
    // the same edges.
    const float f = eq->ColumnEdges()[300];
    EXPECT_NEAR(builder.mappings[kBand + 3].PositionToValue(builder.generator.params[kBand + 3].value), f, 1.0f);
    eq->mouseDrag(MouseAt(*eq, {300.0f, 199.0f}));
    // One pixel above the bottom of 200 leaves 1 - 199 / 200 = 0.005.
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kBellGain].value, 1.0f - 199.0f / 200.0f);
    // Far beyond the edges the values stay in range.
    eq->mouseDrag(MouseAt(*eq, {900.0f, 450.0f}));
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kBellGain].value, 0.0f);
    eq->mouseUp(MouseAt(*eq, {900.0f, 450.0f}));
    // Releasing the button drops the selection; -1 means no handle.
    EXPECT_EQ(eq->GetSelectedHandle(), -1);

    // A double click on the handle puts frequency and gain back.
    builder.generator.params[kBand + 3].defaultValue = 0.4f;
    // The drag moved the handle, so its place is asked for again.
    const auto moved = eq->GetHandlePosition(1);
    // The pointer is brought over the handle first, as it would be before a real double click.
    eq->mouseMove(MouseAt(*eq, {moved.x, 200.0f - moved.y}));
    eq->mouseDoubleClick(MouseAt(*eq, {moved.x, 200.0f - moved.y}));
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + 3].value, 0.4f);
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kBellGain].value, 0.5f);
}

TEST_F(EQSpectrumWidget, ForcedFilterCurveFollowsTheLowPassAndItsHandleEditsIt)
{
    // SetUp gives ranges only to ids 30, 33 and 36. The high pass frequency of this mode lies
    // elsewhere and needs its own.
    builder.Exponential(kBand + EQSpectrum::kHighPassFreq, 6.907755f, 20.0f, 20000.0f);
    EQSpectrum* eq = Build(ForceFilter());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    EXPECT_EQ(eq->GetMode(), EQSpectrum::CurveMode::ForceFilter);
    // One handle for the low pass and one for the high pass.
    EXPECT_EQ(eq->HandleCount(), 2);
    eq->setSize(500, 200);
    eq->UpdateLayout();
    // Low pass at 1 kHz; the high pass at its lowest frequency is off.
    SetBand(EQSpectrum::kLowPassFreq, builder.mappings[kBand].ValueToPosition(1000.0f));
    // Position 0 is 20 Hz, the bottom of the range, where the high pass drops out of the curve.
    SetBand(EQSpectrum::kHighPassFreq, 0.0f);
    eq->UpdateViewFromModel(kBand + EQSpectrum::kLowPassFreq);
    EXPECT_TRUE(eq->CurvesDirty());
    eq->ComputeForcedCurve();
    const auto& values = eq->GetCurveValues()[0];
    ASSERT_EQ(values.size(), 500u);
    const auto edges = eq->ColumnEdges();
    // Finds the first edge at or above a frequency by binary search, which relies on the edges
    // rising. A frequency past the last edge would give an index beyond the values.
    const auto columnOf = [&](float f) {
        return std::size_t(std::lower_bound(edges.begin(), edges.end(), f) - edges.begin());
    };
    EXPECT_NEAR(values[columnOf(100.0f)], 0.0f, 0.5f) << "the pass band";
    EXPECT_LT(values[columnOf(10000.0f)], -20.0f) << "two octaves past the cut-off, well down";
    // 30 Hz lies just above the lowest frequency, where a high pass still at work at 20 Hz would
    // be seen first.
    EXPECT_NEAR(values[columnOf(30.0f)], 0.0f, 0.5f) << "no high pass while it sits at its lowest";

    // The low pass handle follows the mouse: column to frequency, height to resonance.
    const auto handle = eq->GetHandlePosition(0);
    eq->mouseDown(MouseAt(*eq, {handle.x, 200.0f - handle.y}));
    ASSERT_EQ(eq->GetSelectedHandle(), 0);
    eq->mouseDrag(MouseAt(*eq, {300.0f, 0.0f}));
    EXPECT_NEAR(builder.mappings[kBand].PositionToValue(builder.generator.params[kBand].value), edges[300], 1.0f);
    // The top edge of the widget is full resonance, as it is full gain for the EQ's bands.
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kLowPassRes].value, 1.0f);
    eq->mouseUp(MouseAt(*eq, {300.0f, 0.0f}));
}

// A frame the pass draws before the first forced curve is worked out (it has
// nothing to draw yet) does not keep the curve from being worked out later.
TEST_F(EQSpectrumWidget, AFrameBeforeTheFirstCurveDoesNotLoseIt)
{
    builder.Exponential(kBand + EQSpectrum::kHighPassFreq, 6.907755f, 20.0f, 20000.0f);
    builder.Exponential(kBand + EQSpectrum::kLowPassFreq, 6.907755f, 20.0f, 20000.0f);
    // Position 1 is 20000 Hz, the upper end of the range, where the low pass counts as off.
    builder.generator.params[kBand + EQSpectrum::kLowPassFreq].value = 1.0f;
    EQSpectrum* eq = Build(ForceFilter());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(500, 200);
    eq->UpdateLayout();
    JuceTestSupport::GLTestHost host(500, 200, true);
    // The frame comes before ComputeForcedCurve on purpose: the pass finds no values yet and must
    // leave the later curve its place.
    ASSERT_TRUE(host.Run([&] { eq->RenderOpenGLWithinParentContext(); }));
    eq->ComputeForcedCurve();
    ASSERT_EQ(eq->GetCurveValues()[0].size(), 500u) << "one value per column";
    // Both filters at the ends of their ranges are off: the curve is flat to the top.
    EXPECT_NEAR(eq->GetCurveValues()[0].back(), 0.0f, 1e-3f);
}

TEST_F(EQSpectrumWidget, RightDragEditsTheThirdParameterOnlyWhenEnabled)
{
    EQSpectrum* eq = Build(ForceEq("enable-right-click-control=\"1\""));
    ASSERT_NE(eq, nullptr);
    eq->setSize(500, 200);
    eq->UpdateLayout();
    PlaceBands();
    SetBand(EQSpectrum::kBellQ, 0.5f);
    const auto handle = eq->GetHandlePosition(1);
    const juce::Point<float> grab(handle.x, 200.0f - handle.y);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    eq->mouseDown(MouseAt(*eq, grab, right));
    // 20 pixels down on a height of 200 is a tenth, and it raises the value: 0.5 becomes 0.6.
    eq->mouseDrag(MouseAt(*eq, grab + juce::Point<float>(0.0f, 20.0f), right));
    EXPECT_NEAR(builder.generator.params[kBand + EQSpectrum::kBellQ].value, 0.6f, 1e-5f);
    // The gain stays put, so the right button edits the third parameter instead of the vertical
    // one, not along with it.
    EXPECT_FLOAT_EQ(builder.generator.params[kBand + EQSpectrum::kBellGain].value, 0.5f);
}

// The OpenGL pass read back from a window of the widget's size (y up).
bool Draw(EQSpectrum& eq, const std::function<void()>& probe)
{
    // The probe runs inside the same callback as the drawing, because pixels can only be read
    // while the OpenGL context is current and the frame still stands. The result tells whether the
    // run succeeded, so callers assert on it before they trust what the probe read.
    JuceTestSupport::GLTestHost host(eq.getWidth(), eq.getHeight(), true);
    return host.Run([&] {
        eq.RenderOpenGLWithinParentContext();
        probe();
    });
}

constexpr uint32_t kCurveColour = 0xFFFFE4C4u;  // the default: no "filter-color-1"

TEST_F(EQSpectrumWidget, TheCurveIsDrawnAtItsDecibelHeightInEachColumn)
{
    EQSpectrum* eq = Build(ForceEq());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(500, 200);
    eq->UpdateLayout();
    PlaceBands();
    // The bell goes to +9 dB and the high shelf to -9 dB, so the curve has a level part, a peak
    // and a drop to compare.
    SetBand(EQSpectrum::kBellGain, 0.8f);
    SetBand(EQSpectrum::kHighShelfGain, 0.2f);
    eq->ComputeForcedCurve();
    const auto& values = eq->GetCurveValues()[0];
    const int peak = int(std::max_element(values.begin(), values.end()) - values.begin());
    // y(v) = height (v - min) / (max - min) with -30 .. 20 dB.
    const auto y = [&](int x) { return int(std::lround(200.0f * (values[std::size_t(x)] + 30.0f) / 50.0f)); };
    // Column 60 lies on the level part, the peak at the bell, and 490 well inside the high shelf.
    // The second number counts the rows that hit.
    std::vector<std::pair<int, int>> columns{{60, 0}, {peak, 0}, {490, 0}};
    juce::Colour below60;
    ASSERT_TRUE(Draw(*eq, [&] {
        // Rows y - 1 and y are the two that meet at the curve's height. Both must have its colour,
        // which fixes the line's place to the pixel.
        for (auto& [x, hits] : columns)
            for (int dy = -1; dy <= 0; ++dy)
                hits += ReadPixel(x, y(x) + dy) == juce::Colour(kCurveColour) ? 1 : 0;
        // Ten rows below the curve, to make sure that the line is a line and not a filled area.
        below60 = ReadPixel(60, y(60) - 10);
    }));
    for (const auto& [x, hits] : columns)
        EXPECT_EQ(hits, 2) << "column " << x << " at " << y(x);
    EXPECT_NE(below60, juce::Colour(kCurveColour));
    // On this axis 0 dB is 120 up, +9 dB 156 and -9 dB 84, so the steps of about 36 clear the
    // margin of 20.
    EXPECT_GT(y(peak), y(60) + 20) << "the bell's boost is drawn higher";
    EXPECT_LT(y(490), y(60) - 20) << "the shelf's cut lower";
}

TEST_F(EQSpectrumWidget, TheFillLiesBetweenItsTwoCurvesAndStopsWhenOneIsHidden)
{
    EQSpectrum* eq = Build(Feedback("filter-min-db=\"-30\" filter-max-db=\"20\""));
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(300, 100);
    builder.SetFloats(kCurve1, std::vector<float>(300, 10.0f));  // 80 up
    builder.SetFloats(kCurve2, std::vector<float>(300, -20.0f));  // 20 up
    // The curves are handed over before the layout, which further down applies the colours, so one
    // frame is enough to show both.
    eq->UpdateViewFromModel(kCurve1);
    eq->UpdateViewFromModel(kCurve2);
    eq->FillBetweenFilters("1,2", 1);
    eq->SetFillBetweenFiltersColour("FF3060FF");
    eq->UpdateLayout();  // no fade: the colours at once
    const juce::Colour fill(0xFF3060FFu), top(0xFF102030u);
    juce::Colour between, above, onTop;
    ASSERT_TRUE(Draw(*eq, [&] {
        // Row 50 lies midway between the curves at 20 and 80, row 90 above both, and row 80 on the
        // upper curve.
        between = ReadPixel(150, 50);
        above = ReadPixel(150, 90);
        onTop = ReadPixel(150, 80);
    }));
    EXPECT_EQ(between, fill) << between.toString();
    EXPECT_NE(above, fill);
    EXPECT_EQ(onTop, top) << "curves lie under the fill's edge colour: " << onTop.toString();
    // Hidden: neither the curve nor the fill at the next frame.
    eq->DisplayFilter(1, 0);
    ASSERT_TRUE(Draw(*eq, [&] {
        between = ReadPixel(150, 50);
        onTop = ReadPixel(150, 81);
    }));
    EXPECT_NE(between, fill);
    EXPECT_NE(onTop, top);
}

TEST_F(EQSpectrumWidget, AHoveredHandleIsARingAroundADiscAndTheOthersTwoRings)
{
    EQSpectrum* eq = Build(ForceEq());
    ASSERT_NE(eq, nullptr) << builder.GetLastError();
    eq->setSize(500, 200);
    eq->UpdateLayout();
    PlaceBands();
    eq->ComputeForcedCurve();
    const auto handle = eq->GetHandlePosition(1);
    // Handle and curve are on different scales: at 0 dB the handle is at half height and the curve
    // 20 pixels higher. The row probed below therefore meets the handle's shapes and not the
    // curve.
    ASSERT_FLOAT_EQ(handle.y, 100.0f);  // the curve lies at 0 dB, 120 up
    // Turns a distance from the handle's centre into the column of the pixel that holds it.
    const auto x = [&](float d) { return int(std::floor(handle.x + d)); };
    const juce::Colour colour(kCurveColour);
    // Distances from the centre along the row: 0 (disc), 7 (small rings), 10 (large ring).
    const auto probe = [&](std::array<bool, 3>& on) {
        return Draw(*eq, [&] {
            on = {ReadPixel(x(0), 100) == colour, ReadPixel(x(7), 100) == colour, ReadPixel(x(10), 100) == colour};
        });
    };
    std::array<bool, 3> on{};
    ASSERT_TRUE(probe(on));
    // The outer ring, 14 across, has its line at distance 7. The centre is hollow, and nothing
    // reaches 10.
    EXPECT_EQ(on, (std::array<bool, 3>{false, true, false})) << "two rings, 14 and 8 across";
    // Three pixels off the centre are well within the handle's reach of 20, so the handle counts
    // as hovered without a button pressed.
    eq->mouseMove(MouseAt(*eq, {handle.x + 3.0f, 200.0f - handle.y}));
    ASSERT_TRUE(probe(on));
    // The disc, 8 across, covers the centre and ends at 4, and the ring, 20 across, runs at 10.
    // Distance 7 falls in the gap between them.
    EXPECT_EQ(on, (std::array<bool, 3>{true, false, true})) << "a ring 20 across around a disc 8 across";
}
}  // namespace

} // namespace EQSpectrumTestsLocal
