// Slider elements built by the interface builder from gui files.
#include "UISliders/ISlider.h"
#include "UISliders/RegisterUISliders.h"
#include "UISliders/SoftKnob.h"
#include "UISliders/TextSlider.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Sliders;

// Builds slider elements through the whole path from a gui file to finished widgets. FakeBuilder
// takes the place of the real parameter connection by handing out controllers of a fake generator,
// so a test can change a parameter and see the widget follow. The fixture registers the slider
// elements before each build. The tests then find widgets by title and check their type, text,
// colours and the error of a failed build.
const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

class FakeBuilder : public UIBuilder
{
public:
    explicit FakeBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0)
    {
        // The generator is a member and is constructed after the base class, so the body is the
        // first place where its parameters can be filled. Ids 3 and 4 are the ones used by the XML
        // below.
        generator.params[3].value = 0.5f;
        generator.params[4].value = 0.25f;
        generator.params[4].unit = "dB";
    }
    IParameterController* CreateParameterController(uint32_t id, SmartComponent* component,
                                                     IViewControlled* view) override
    {
        // A widget that asks for its parameter during the build is connected to the fake generator
        // here, which is why a later Change reaches it.
        return generator.CreateParameterController(id, component, view);
    }
    // The ids stay as they were at creation, so there is nothing to move.
    void SetParameterControllerId(IParameterController*, uint32_t) override {}

    WidgetTests::FakeGenerator generator;
};

class SliderBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        // The builder can create slider elements only once they are registered, so this has to
        // come before BuildUI.
        RegisterUISliders();
    }
    // The root is declared before the builder, which takes its address, and is destroyed after it.
    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

TEST_F(SliderBuild, EverySliderElementBuildsItsComposedSlider)
{
    ASSERT_TRUE(builder.BuildUI(kData + "sliders_gui.xml", "", false)) << builder.GetLastError();
    auto* knob = dynamic_cast<SoftKnob*>(builder.FindWidget("Cutoff"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetAttributesMap().At("type").getter(*knob).To<std::string>(), "fader");
    EXPECT_NE(dynamic_cast<ISlider*>(builder.FindWidget("Level")), nullptr);
    // The value 0.25 and the unit "dB" both come from the FakeBuilder constructor, shown with
    // three decimals.
    EXPECT_EQ(builder.FindWidget("Amount")->GetText(), "0.250 dB");
    EXPECT_NE(dynamic_cast<ISlider*>(builder.FindWidget("Dial")), nullptr);
    // A change of the parameter reaches the text.
    builder.generator.Change(4, 0.5f);
    EXPECT_EQ(builder.FindWidget("Amount")->GetText(), "0.500 dB");
}

TEST_F(SliderBuild, UnknownTypeStopsTheBuildNamingIt)
{
    EXPECT_FALSE(builder.BuildUI(kData + "unknown_type_gui.xml", "", false));
    // The type names are case sensitive: "fader" builds, while "Fader" is refused, and the message
    // names both the view and the type.
    EXPECT_NE(builder.GetLastError().find("ISlider: slider unknown. view:'softbar', type='Fader'"), std::string::npos)
        << builder.GetLastError();
}

// The page's colour constants, one naming another, on the colours the sliders
// and their features read themselves.
TEST_F(SliderBuild, ColourConstantsReachTheSlidersAndTheirFeatures)
{
    JuceTestSupport::TempFolder folder;
    // ALIAS names ACCENT, which holds the colour, so attributes set to ALIAS pass only if a
    // constant is followed through another one.
    const std::string file = folder.Write(
        "colours_gui.xml",
        R"(<rootnode><constants><color name="ACCENT" value="FF112233"/><color name="ALIAS" value="ACCENT"/>)"
        R"(</constants><components x="0" y="0" w="400" h="300">)"
        R"(<softknob title="Cutoff" x="0" y="0" w="60" h="60" param="3" type="fader" fader-size="8")"
        R"( fader-color="ALIAS" center-value-color="ACCENT"/>)"
        R"(<slider title="Level" view="softbar" x="70" y="0" w="20" h="100" param="4" center-color="ALIAS"/>)"
        R"(<textslider title="Amount" x="100" y="0" w="80" h="20" param="4" display-arrows="1" arrows-color="ACCENT"/>)"
        R"(<softimageknob title="Dial" x="200" y="0" w="56" h="56" param="3" bg-image-color="ALIAS")"
        R"( center-image="images/knob1.png"/>)"
        R"(</components></rootnode>)");
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    // A missing widget or attribute gives 0, which cannot equal the opaque colour expected, so the
    // check fails without following a null pointer. Both returns need the same type, hence the
    // explicit juce::uint32.
    const auto colourOf = [&](const char* widget, const char* attribute) {
        SmartComponent* found = builder.FindWidget(widget);
        if (found == nullptr || !found->GetAttributesMap().Contains(attribute))
            return juce::uint32{0};
        return found->GetAttributesMap().At(attribute).getter(*found).ToColour().getARGB();
    };
    EXPECT_EQ(colourOf("Cutoff", "center-value-color"), 0xFF112233u);
    EXPECT_EQ(colourOf("Cutoff", "fader-color"), 0xFF112233u);
    EXPECT_EQ(colourOf("Level", "center-color"), 0xFF112233u);
    EXPECT_EQ(colourOf("Dial", "bg-image-color"), 0xFF112233u);
    // For the text slider the test asks just that it was built with the constant in arrows-color.
    EXPECT_NE(builder.FindWidget("Amount"), nullptr);
}

}  // namespace
