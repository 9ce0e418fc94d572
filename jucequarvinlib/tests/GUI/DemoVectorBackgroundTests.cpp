// A background picture at build time: a vector picture gives the component
// its size, the component's size hook hears of the picture, and the picture
// is also the hover picture unless "bg-image-hover" names another.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoVectorBackgroundTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// The about box's mark has no size in the file: its vector picture gives it,
// centred over the product's name.
TEST_F(DemoMainEditorFixture, TheAboutMarkTakesItsVectorPicturesSizeAndHoversAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    SmartComponent& mark = Widget("About Mark");
    EXPECT_EQ(mark.getBounds(), juce::Rectangle<int>(170, 6, 20, 20));
    EXPECT_EQ(mark.GetImageName("bg-image-hover"), mark.GetImageName("bg-image"));
    // Drawn: the accent square, the white wave across it.
    const juce::Image shot = mark.createComponentSnapshot(mark.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(10, 1).getARGB(), 0xFF2E9BFFu);
    int wave = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            wave += shot.getPixelAt(x, y).getARGB() == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GE(wave, 10);
}

// A component that notes what its size hook hears, and whether the picture
// is there by then.
class SizeHookListener : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void AdjustSizeToImage(const std::string& key) override
    {
        heard.push_back(key + (HasImage(key) ? " loaded" : " missing"));
        SmartComponent::AdjustSizeToImage(key);
    }
    std::vector<std::string> heard;
};

TEST(BackgroundSizeHook, HearsOfTheBackgroundOnceItIsLoaded)
{
    JuceTestSupport::UseRepoResources();
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 200, 200);
    SShared shared;
    for (const char* xml : {R"(<e x="0" y="0" bg-image="images/knob1.png"/>)",
                            R"(<e x="0" y="0" bg-image="images/logo.svg" bg-image-hover="images/knob2.png"/>)"})
    {
        SCOPED_TRACE(xml);
        JuceTestSupport::XmlFragment fragment(xml);
        auto child = std::make_unique<SizeHookListener>("child");
        parent.addChildComponent(child.get());
        SmartComponent::GetSmartComponentAttribute(fragment.Root(), child.get(), shared);
        EXPECT_EQ(child->heard, std::vector<std::string>{"bg-image loaded"});
        parent.removeChildComponent(child.get());
    }
}

} // namespace DemoVectorBackgroundTestsLocal
