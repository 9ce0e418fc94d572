// Popups: a window opens centred over its darkened parent, a click on the
// panel or Escape closes it, and the flags follow their attributes.
#include "Widgets/TopLevel.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

class Page : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF808080u)); }
};

class WindowOverPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 400, 300);
        page.addChildComponent(window);
        window.setBounds(0, 0, 200, 100);
        window.UpdateAfterChildrenLoading();
    }
    Page page{"page"};
    AWindow window{"w", "Settings"};
};

TEST_F(WindowOverPage, OpensCentredOverTheDarkenedParent)
{
    window.OpenComponent({});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(100, 100, 200, 100));
    const juce::Image shown = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    // Grey 0x80 under black at half alpha, and the window's own colour inside.
    const juce::Colour outside = shown.getPixelAt(20, 20);
    EXPECT_NEAR(outside.getRed(), 0x40, 2);
    EXPECT_EQ(shown.getPixelAt(150, 150), juce::Colour(0xFF27272Du));
}

TEST_F(WindowOverPage, PanelClickAndEscapeClose)
{
    window.OpenComponent({});
    window.GetPanel().mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5},
                                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                                 &window.GetPanel(), &window.GetPanel(), juce::Time::getCurrentTime(),
                                                 {5, 5}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.GetPanel().isVisible());
    window.OpenComponent({});
    EXPECT_FALSE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window.isVisible());
}

TEST(TopLevelAttributes, FlagsAndRequiredTitle)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<toplevel title="t" close-on-click="1" center-on-opening="0" darkening-parent="1" darkening-color="40000000"/>)");
    std::unique_ptr<SmartComponent> component(ATopLevelComponent::Create(xml.Root(), "t", shared));
    auto& popup = dynamic_cast<ATopLevelComponent&>(*component);
    EXPECT_EQ(popup.GetFlags(), ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kDarkenParent);
    EXPECT_EQ(popup.GetDarkeningColour(), juce::Colour(0x40000000u));
    // Without a parent a popup does not open.
    popup.OpenComponent({});
    EXPECT_FALSE(popup.GetPanel().isVisible());

    JuceTestSupport::XmlFragment untitled(R"(<window title="w"/>)");
    EXPECT_THROW(std::unique_ptr<SmartComponent>(AWindow::Create(untitled.Root(), "w", shared)), std::exception);
}

}  // namespace
