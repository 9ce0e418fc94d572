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

const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

class FakeBuilder : public UIBuilder
{
public:
    explicit FakeBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0)
    {
        generator.params[3].value = 0.5f;
        generator.params[4].value = 0.25f;
        generator.params[4].unit = "dB";
    }
    IParameterController* CreateParameterController(uint32_t id, SmartComponent* component,
                                                     IViewControlled* view) override
    {
        return generator.CreateParameterController(id, component, view);
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}

    WidgetTests::FakeGenerator generator;
};

class SliderBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUISliders();
    }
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
    EXPECT_EQ(builder.FindWidget("Amount")->GetText(), "0.250 dB");
    EXPECT_NE(dynamic_cast<ISlider*>(builder.FindWidget("Dial")), nullptr);
    // A change of the parameter reaches the text.
    builder.generator.Change(4, 0.5f);
    EXPECT_EQ(builder.FindWidget("Amount")->GetText(), "0.500 dB");
}

TEST_F(SliderBuild, UnknownTypeStopsTheBuildNamingIt)
{
    EXPECT_FALSE(builder.BuildUI(kData + "unknown_type_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("ISlider: slider unknown. view:'softbar', type='Fader'"), std::string::npos)
        << builder.GetLastError();
}

}  // namespace
