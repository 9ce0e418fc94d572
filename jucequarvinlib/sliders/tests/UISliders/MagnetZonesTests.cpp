// Magnet zones: the position-to-value mapping, drags, wheel steps and
// tooltip placeholders as tables, and a magnetic slider built from XML.
#include "UISliders/MagnetZones.h"
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace MagnetZonesTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;
using WidgetTests::MouseAt;

// Checks how MagnetZones turns slider positions into values and back, first on the class alone and
// then through a slider built from XML. ThreeZones supplies the layout shared by the mapping, drag
// and wrap tests, while the lone, flat and wheel cases set their own zones. Message runs a Set
// call that should be refused and returns the exception text, so the refusal tests compare wording
// and not just the throw. The last test sends mouse events to a whole slider and reads the outcome
// from the fake generator's parameter 7.
std::string Message(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Quarvin::CException& error)
    {
        const std::string text = error.what();
        // The text is cut at its last opening parenthesis, so the comparisons do not depend on
        // what follows it. With no parenthesis rfind gives npos and the whole text is returned.
        return text.substr(0, text.rfind('('));
    }
    // A call that does not throw gives this text, which makes the comparison in the test fail
    // visibly.
    return "no error";
}

// Below the magnet 0..0.5, the magnet at 0.5, above it 0.5..1.
MagnetZones ThreeZones(bool skip = false)
{
    MagnetZones zones;
    // The fields run from, to, val-from, val-to, skip and tooltip. The zones are listed from the
    // top down, so the tests also rely on Set taking them in an order that is not ascending.
    zones.Set({{0.55f, 1.0f, 0.5f, 1.0f, false, ""}, {0.45f, 0.55f, 0.5f, 0.5f, skip, "{zval*100:0}"},
               {0.0f, 0.45f, 0.0f, 0.5f, false, ""}},
              "s");
    return zones;
}

struct MagnetCase
{
    const char* name;
    float position;
    float value;
};

class MagnetValue : public ::testing::TestWithParam<MagnetCase>
{
};

TEST_P(MagnetValue, OfAPosition)
{
    EXPECT_NEAR(ThreeZones().ValueOf(GetParam().position), GetParam().value, 1e-6f);
}

// Below: 0.18 / 0.45 * 0.5 = 0.2. Above: 0.5 + (0.775 - 0.55) / 0.45 * 0.5 = 0.75. A position past
// the last zone comes back unchanged, so 1.2 stays 1.2.
INSTANTIATE_TEST_SUITE_P(Positions, MagnetValue,
                         ::testing::Values(MagnetCase{"Below", 0.18f, 0.2f}, MagnetCase{"MagnetStart", 0.45f, 0.5f},
                                           MagnetCase{"InMagnet", 0.52f, 0.5f}, MagnetCase{"Above", 0.775f, 0.75f},
                                           MagnetCase{"Outside", 1.2f, 1.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MagnetZones, DragSticksInTheMagnetUnlessItSkipsAtTheStart)
{
    const auto zones = ThreeZones();
    // Value 0.2 lies at position 0.18, and the delta is added to the position, not the value: 0.38
    // is still in the lower zone and maps to about 0.422.
    EXPECT_NEAR(zones.Drag(0.2f, 0.2f, false, false, false).value, 0.38f / 0.45f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(zones.Drag(0.2f, 0.3f, false, false, false).value, 0.5f);  // position 0.48: the magnet
    // A step of 0.04 is less than half the magnet's length of 0.1, so the value does not move.
    EXPECT_FLOAT_EQ(zones.Drag(0.5f, 0.04f, false, false, false).value, 0.5f);
    const auto skipping = ThreeZones(true);
    const auto left = skipping.Drag(0.5f, 0.01f, true, false, false);
    EXPECT_GT(left.value, 0.5f);  // leaves from the upper edge at once
    EXPECT_FALSE(left.reanchor);
    // With the fourth argument set in place of the third, the same small step asks the caller to
    // take a new anchor.
    EXPECT_TRUE(skipping.Drag(0.5f, 0.01f, false, true, false).reanchor);
    // A lone magnet catches a drag from anywhere on its first move.
    MagnetZones lone;
    lone.Set({{0.4f, 0.6f, 0.5f, 0.5f, false, ""}}, "s");
    EXPECT_FLOAT_EQ(lone.Drag(0.1f, 0.01f, false, false, false).value, 0.5f);
}

TEST(MagnetZones, WrapOnZonesWithoutLengthGivesNoNan)
{
    MagnetZones flat;
    // Zones of zero total length leave nothing to wrap around, so a wrap that divided by that
    // length would give NaN.
    flat.Set({{0.0f, 0.0f, 0.3f, 0.3f, false, ""}}, "s");
    EXPECT_FALSE(std::isnan(flat.Drag(0.3f, 0.2f, false, false, true).value));
    const auto zones = ThreeZones();
    // Value 1 is position 1. The step of 0.1 passes the end and comes back in at position 0.1,
    // which the lower zone maps to about 0.111.
    EXPECT_NEAR(zones.Drag(1.0f, 0.1f, false, false, true).value, 0.1f / 0.45f * 0.5f, 1e-5f);
}

TEST(MagnetZones, WheelJumpsToTheNextZone)
{
    MagnetZones zones;
    // A range up to 0.4 and a single point at 0.5 leave a gap that the wheel has to cross in one
    // step.
    zones.Set({{0.0f, 0.4f, 0.0f, 0.4f, false, ""}, {0.5f, 0.5f, 0.5f, 0.5f, false, ""}}, "s");
    bool consumed = false;
    EXPECT_EQ(zones.WheelTarget(0.4f, 1.0f, consumed), std::optional<float>(0.5f));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(zones.WheelTarget(0.2f, 1.0f, consumed), std::nullopt);  // inside a range: the slider's own step
    EXPECT_FALSE(consumed);
    EXPECT_EQ(zones.WheelTarget(0.5f, 1.0f, consumed), std::nullopt);  // no zone above: taken, nothing changes
    EXPECT_TRUE(consumed);
    // Downwards from the point, the target is the near end of the range below, not its start.
    EXPECT_EQ(zones.WheelTarget(0.5f, -1.0f, consumed), std::optional<float>(0.4f));
}

TEST(MagnetZones, TooltipPlaceholders)
{
    const std::map<std::string, double> variables = {{"nval", 0.25}, {"zval", 0.5}, {"mval", 440.0}};
    EXPECT_EQ(MagnetZones::ExpandTooltip("{zval*100:0} %", variables), std::optional<std::string>("50 %"));
    EXPECT_EQ(MagnetZones::ExpandTooltip("{mval} Hz", variables), std::optional<std::string>("440 Hz"));
    // The number after the colon sets the decimals. A brace that is not closed stays in the text
    // as it is.
    EXPECT_EQ(MagnetZones::ExpandTooltip("a {nval:2} {b", variables), std::optional<std::string>("a 0.25 {b"));
    // An operator without an operand makes the whole expansion fail, so no half-filled text is
    // returned.
    EXPECT_EQ(MagnetZones::ExpandTooltip("{nval*}", variables), std::nullopt);
}

TEST(MagnetZones, RefusesInconsistentZones)
{
    MagnetZones zones;
    EXPECT_EQ(Message([&] { zones.Set({{0.5f, 0.5f, 0.1f, 0.2f, false, ""}}, "s"); }),
              "(s) WithMagnetism: punctual zone can't have a val-from and a val-to");
    EXPECT_EQ(Message([&] { zones.Set({{0.6f, 0.5f, 0.1f, 0.1f, false, ""}}, "s"); }),
              "(s) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'.");
    // Skipping needs a zone that holds one value, and 0.1 to 0.2 is a range.
    EXPECT_EQ(Message([&] { zones.Set({{0.4f, 0.5f, 0.1f, 0.2f, true, ""}}, "s"); }),
              "(s) WithMagnetism: skip-at-drag-start is only for zones with a single 'val'.");
    EXPECT_EQ(Message([&] { zones.Set({}, "s"); }), "(s) WithMagnetism: need at least one <zone>.");
}

TEST(MagneticSlider, DragHoldsInTheMagnetAndTheTooltipShowsTheZone)
{
    WidgetTests::FakeGenerator generator;
    SShared shared;
    shared.generator = &generator;
    // The lookup gives the same id for any name, so the XML has to name its parameter by number.
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
    generator.params[7].value = 0.2f;
    XmlFragment xml("<slider param='7' unbounded-drag='0' type='magneticfader' fader-size='4'>"
                    "<zone from='0' to='0.45' val-from='0' val-to='0.5'/>"
                    "<zone from='0.45' to='0.55' val='0.5' tooltip='centre {zval:0}'/>"
                    "<zone from='0.55' to='1' val-from='0.5' val-to='1'/></slider>");
    std::unique_ptr<ISlider> slider(CreateSlider(xml.Root(), "m", nullptr, shared));
    slider->setBounds(0, 0, 40, 250);
    slider->mouseDown(MouseAt(*slider, {20, 200}));  // beside the handle: jumps to 0.2 through the zones
    slider->mouseDrag(MouseAt(*slider, {20, 135}));  // 65 px: position 0.18 + 0.26 -> 0.49
    const float held = generator.params[7].value;
    slider->mouseDrag(MouseAt(*slider, {20, 125}));  // 0.48 + ... still in the magnet
    EXPECT_FLOAT_EQ(generator.params[7].value, 0.5f);
    slider->mouseUp(MouseAt(*slider, {20, 125}));
    // The first drag may stop at or below the magnet's value but must not overshoot it.
    EXPECT_LE(held, 0.5f);
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    // The assertion ends the test on any other count, so the index below stays in range.
    ASSERT_EQ(entries.size(), 1u);
    // The text comes from the middle zone's tooltip attribute, which shows that the slider looks
    // up the zone it is held in.
    EXPECT_EQ(entries[0].valueText, "centre 1");
}

}  // namespace

} // namespace MagnetZonesTestsLocal
