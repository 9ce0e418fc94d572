// The range selector: grabbing, dragging and crossing the ends headless,
// then the widget over fake parameters: its construction checks, drags as
// gestures, split parameters and the shading painted over the keyboard.
#include "UISpecial/Range/RangeSelector.h"
#include "UISpecial/Range/RangeSelectorModel.h"

#include "SpecialTestSupport.h"

#include "Resources.h"

#include "UICurves/CurveViews/IDrawableComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace RangeSelectorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;
namespace Model = RangeSelectorModel;

// One press, with the end it should take; kNone means that the press belongs to the keyboard
// below.
struct GrabCase
{
    const char* name;
    float x;
    float y;
    Model::End end;
};

class RangeGrab : public ::testing::TestWithParam<GrabCase>
{
};

// A keyboard of 101 pixels at x = 0: value v lies at 100 v.
TEST_P(RangeGrab, TakesTheEndWithinReachOfTheTopStrip)
{
    // The ends are at x 20 and 25, and the last argument, 10, is the reach.
    EXPECT_EQ(Model::Grab(GetParam().x, GetParam().y, 0.2f, 0.25f, 0, 101, 10.0f), GetParam().end);
}

// At 23 both ends are in reach and the start is taken although the stop is nearer. 33 is 13 from
// the start but 8 from the stop, so only the stop is left. A press at y 10 still counts as in the
// strip, and one at 11 does not.
INSTANTIATE_TEST_SUITE_P(
    Presses, RangeGrab,
    ::testing::Values(GrabCase{"OnTheStart", 19.0f, 4.0f, Model::End::kStart},
                      GrabCase{"BothInReachTakesTheStart", 23.0f, 4.0f, Model::End::kStart},
                      GrabCase{"OnlyTheStop", 33.0f, 10.0f, Model::End::kStop},
                      GrabCase{"BelowTheStrip", 20.0f, 11.0f, Model::End::kNone},
                      GrabCase{"OutOfReach", 60.0f, 2.0f, Model::End::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeDrag, ValuesClampAndEndsCross)
{
    // The value is the distance divided by the width less one, 50 / 100, so that the last pixel is
    // exactly 1.
    EXPECT_FLOAT_EQ(Model::DragValue(50.0f, 0, 101), 0.5f);
    EXPECT_FLOAT_EQ(Model::DragValue(-20.0f, 0, 101), 0.0f);
    EXPECT_FLOAT_EQ(Model::DragValue(500.0f, 0, 101), 1.0f);
    // A width of one pixel leaves a span of 0, which must give 0 and not a division by zero.
    EXPECT_FLOAT_EQ(Model::DragValue(5.0f, 0, 1), 0.0f);
    // An end dragged past the other becomes the other: a start taken to 0.6 with the stop at 0.5
    // goes on as the stop. This keeps the start from passing the stop.
    EXPECT_EQ(Model::DraggedEnd(Model::End::kStart, 0.6f, 0.2f, 0.5f), Model::End::kStop);
    EXPECT_EQ(Model::DraggedEnd(Model::End::kStop, 0.1f, 0.2f, 0.5f), Model::End::kStart);
    EXPECT_EQ(Model::DraggedEnd(Model::End::kStart, 0.4f, 0.2f, 0.5f), Model::End::kStart);
    EXPECT_EQ(Model::MarkerX(Model::End::kStart, 0, 8, 100), 0);
    // The stop marker lies to the left of its position, 99 - 8 = 91. Near the left edge 4 - 8
    // would be negative, so it is held at 0.
    EXPECT_EQ(Model::MarkerX(Model::End::kStop, 99, 8, 100), 91);
    EXPECT_EQ(Model::MarkerX(Model::End::kStop, 4, 8, 100), 0);
}

// The child stands in for the keyboard and is plain white, so that shading over it can be read
// from single pixels. Returns null when the build fails.
RangeSelector* Build(BuiltInterface& ui, const std::string& attributes)
{
    if (!ui.Build("<rangeselector title=\"Zone\" x=\"0\" y=\"0\" w=\"101\" h=\"40\" " + attributes +
                  "><smartcomponent title=\"Zone_Child\" x=\"0\" y=\"0\" w=\"101\" h=\"40\" bg-color=\"FFFFFFFF\"/>"
                  "</rangeselector>"))
        return nullptr;
    return ui.Find<RangeSelector>("Zone");
}

struct ErrorCase
{
    const char* name;
    // The values the two parameters hold before the build, which is when the selector checks them.
    float start;
    float stop;
    std::string attributes;
    const char* error;
};

class RangeCreation : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(RangeCreation, RefusesWhatIsNotANormalizedRange)
{
    BuiltInterface ui;
    ui.Param(1).value = GetParam().start;
    ui.Param(2).value = GetParam().stop;
    EXPECT_EQ(Build(ui, GetParam().attributes), nullptr);
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().error), std::string::npos) << ui.builder.GetLastError();
}

// In StartPastOne the start is also above the stop, and the expected text shows that the check for
// values from 0 to 1 comes first.
INSTANTIATE_TEST_SUITE_P(
    Errors, RangeCreation,
    ::testing::Values(ErrorCase{"NoStop", 0.2f, 0.5f, "param-id-start=\"1\"", "Attribute (param-id-stop) required not defined"},
                      ErrorCase{"StartPastOne", 1.5f, 0.5f, "param-id-start=\"1\" param-id-stop=\"2\"",
                                "Param Value should be normalized 1.500000"},
                      ErrorCase{"StopBelowStart", 0.6f, 0.5f, "param-id-start=\"1\" param-id-stop=\"2\"",
                                "Value param 2 is lower than value param 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeSelectorWidget, DragsAreGesturesAndSplitsCopyIntoTheEnds)
{
    BuiltInterface ui;
    ui.Param(1).value = 0.2f;
    ui.Param(2).value = 0.5f;
    // Parameter 3 is the split: its value is copied into the start, parameter 1.
    RangeSelector* zone = Build(ui, "param-id-start=\"1\" param-id-stop=\"2\" split-param-start=\"3\"");
    ASSERT_NE(zone, nullptr) << ui.builder.GetLastError();
    // The start at 0.2 is at x 20, so 21 is within reach, and y 5 is inside the top strip.
    zone->mouseDown(MouseAt(*zone, {21.0f, 5.0f}));
    ASSERT_TRUE(zone->IsDragging());
    // Cleared after the press, so the "begin" found below was logged by the drag itself.
    ui.Param(1).log.clear();
    zone->mouseDrag(SpecialTests::DragEvent(*zone, {21.0f, 5.0f}, {30.0f, 5.0f}));
    EXPECT_FLOAT_EQ(ui.Param(1).value, 0.3f);
    EXPECT_EQ(ui.Param(1).log.size(), 3u);
    EXPECT_EQ(ui.Param(1).log.front(), "begin");
    // Past the stop the drag moves the stop; the start stays where it was passed.
    zone->mouseDrag(SpecialTests::DragEvent(*zone, {21.0f, 5.0f}, {70.0f, 5.0f}));
    // The drag went to 0.7, past the stop at 0.5. From there it writes parameter 2, and parameter
    // 1 keeps the 0.3 of the earlier drag.
    EXPECT_FLOAT_EQ(ui.Param(1).value, 0.3f);
    EXPECT_FLOAT_EQ(ui.Param(2).value, 0.7f);
    zone->mouseUp(MouseAt(*zone, {70.0f, 5.0f}));
    EXPECT_FALSE(zone->IsDragging());
    // A press lower down is the keyboard's.
    zone->mouseDown(MouseAt(*zone, {30.0f, 20.0f}));
    EXPECT_FALSE(zone->IsDragging());

    // No drag is under way here; a change of the split parameter alone moves the start, and
    // DraggedParam then names parameter 1.
    ui.builder.generator.Change(3, 0.5f);
    EXPECT_FLOAT_EQ(ui.Param(1).value, 0.5f);
    EXPECT_EQ(zone->DraggedParam(), 1u);
}

// A keyboard the user could draw into.
class DrawableKeys : public Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent,
                     public Quarvin::JuceQuarvinLib::DeclarativeUI::IDrawableComponent
{
public:
    using SmartComponent::SmartComponent;
};

TEST(RangeSelectorWidget, ADraggedMarkerStopsTheKeyboardDrawingUntilReleased)
{
    BuiltInterface ui;
    // The tag has to be registered before the build, because the builder meets it in the gui text
    // below.
    Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder::RegisterComponentCreator(
        "drawable-keys", [](xml_tools::Node*, const std::string& title, Quarvin::JuceQuarvinLib::SShared&, bool&) {
            return new DrawableKeys(title);
        });
    ui.Param(1).value = 0.2f;
    ui.Param(2).value = 0.5f;
    ASSERT_TRUE(ui.Build("<rangeselector title=\"Zone\" x=\"0\" y=\"0\" w=\"101\" h=\"40\" param-id-start=\"1\" "
                         "param-id-stop=\"2\"><drawable-keys title=\"Zone_Child\" x=\"0\" y=\"0\" w=\"101\" "
                         "h=\"40\"/></rangeselector>"))
        << ui.builder.GetLastError();
    auto* zone = ui.Find<RangeSelector>("Zone");
    auto* keys = ui.Find<DrawableKeys>("Zone_Child");
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(keys, nullptr);

    // y 20 is below the strip, so the keyboard must stay free to draw.
    zone->mouseDown(MouseAt(*zone, {30.0f, 20.0f}));
    EXPECT_TRUE(keys->IsDrawingAllowed()) << "a press on the keys is no grab";
    zone->mouseDown(MouseAt(*zone, {21.0f, 5.0f}));
    ASSERT_TRUE(zone->IsDragging());
    // While a marker is held, the same pointer movement must not also draw into the keys; the
    // release gives drawing back.
    EXPECT_FALSE(keys->IsDrawingAllowed());
    zone->mouseUp(MouseAt(*zone, {21.0f, 5.0f}));
    EXPECT_TRUE(keys->IsDrawingAllowed());
}

TEST(RangeSelectorWidget, ShadesOutsideTheRangeWithoutMarkerPictures)
{
    BuiltInterface ui;
    ui.Param(1).value = 0.2f;
    ui.Param(2).value = 0.6f;
    // The picture does not exist. The selector must still be built and paint its shade without a
    // marker.
    RangeSelector* zone = Build(ui, "param-id-start=\"1\" param-id-stop=\"2\" selector-img-path1=\"nowhere.png\"");
    ASSERT_NE(zone, nullptr) << ui.builder.GetLastError();
    const auto image = zone->createComponentSnapshot(zone->getLocalBounds(), true, 1.0f);
    // Half of dark grey over white, outside the range only.
    const auto shaded = [&](int x) { return juce::Colour(Pixel(image, x, 20)).getBrightness() < 0.8f; };
    // The range covers x 20 to 60: 10 and 80 lie outside and are darkened, while 40 and 21, just
    // past the start, are not.
    EXPECT_TRUE(shaded(10));
    EXPECT_EQ(Pixel(image, 40, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(shaded(80));
    EXPECT_FALSE(shaded(21));
}

// The marker pictures keep their own colour over the shade (drawn at full
// opacity, not at the shade's half alpha).
TEST(RangeSelectorWidget, MarkerPicturesKeepTheirColour)
{
    JuceTestSupport::TempFolder pictures;
    Quarvin::ScopedResourcesFront restore;
    juce::Image red(juce::Image::ARGB, 4, 40, true);
    red.clear(red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(red, stream);
    // The length is given explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    pictures.Write("marks/red.png", std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    // The folder must be known before the build, since the gui text names the picture by a
    // relative path.
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(pictures.Path());
    BuiltInterface ui;
    ui.Param(1).value = 0.2f;
    ui.Param(2).value = 0.6f;
    RangeSelector* zone = Build(ui, "param-id-start=\"1\" param-id-stop=\"2\" selector-img-path1=\"marks/red.png\" "
                                    "selector-img-path2=\"marks/red.png\"");
    ASSERT_NE(zone, nullptr) << ui.builder.GetLastError();
    const auto image = zone->createComponentSnapshot(zone->getLocalBounds(), true, 1.0f);
    // The picture is 4 pixels wide and runs right from the start, x 20 to 23.
    EXPECT_EQ(Pixel(image, 21, 20), 0xFFFF0000u) << "start marker, from x 20";
    // The stop marker ends at its position, so it covers x 56 to 59.
    EXPECT_EQ(Pixel(image, 58, 20), 0xFFFF0000u) << "stop marker, up to x 60";
    EXPECT_EQ(Pixel(image, 40, 20), 0xFFFFFFFFu);
}

}  // namespace

} // namespace RangeSelectorTestsLocal
