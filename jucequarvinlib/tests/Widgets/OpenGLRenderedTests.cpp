// Components drawn from a buffer while an OpenGL context exists: the buffer
// follows what was repainted, the render scale and the context's life, the
// part adapter announces the context once, and under a real context (Mesa
// under Xvfb) a popup of a root view gets its buffer from the frames.
#include "Widgets/OpenGLRendered.h"
#include "Widgets/TopLevel.h"

#include "DeclarativeUI/RootViews.h"
#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

class Box : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour{0xFFFF0000u};
};

// A page with a render context of its own, as a root view has.
class GlPage : public SmartComponent
{
public:
    GlPage() : SmartComponent("page") { setBounds(0, 0, 100, 80); }
    RenderContext* GetOwnRenderContext() override { return &context; }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF808080u)); }
    RenderContext context{this};
};

class Buffered : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.addAndMakeVisible(buffered);
        buffered.setBounds(10, 10, 40, 30);
        buffered.addAndMakeVisible(box);
        box.setBounds(0, 0, 40, 30);
    }
    juce::Colour Shown(int x, int y) { return page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f).getPixelAt(x, y); }
    juce::Colour Buffer(int x, int y) { return buffered.GetCachedImage()->GetImage().getPixelAt(x, y); }

    GlPage page;
    OpenGLRenderedSmartComponent buffered{"buffered"};
    Box box{"box"};
};

TEST_F(Buffered, TheBufferFollowsWhatWasRepainted)
{
    EXPECT_TRUE(buffered.IsOpenGLRendered());
    EXPECT_FALSE(buffered.IsOpenGLRenderingNeeded());
    EXPECT_EQ(buffered.GetCachedImage(), nullptr);

    page.NewOpenGLContextCreated();
    ASSERT_NE(buffered.GetCachedImage(), nullptr);
    buffered.RenderOpenGLWithinParentContext();
    ASSERT_TRUE(buffered.GetCachedImage()->GetImage().isValid());
    EXPECT_EQ(Buffer(5, 5), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(Shown(20, 20), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(Shown(5, 5), juce::Colour(0xFF808080u));

    // Drawn from the buffer: a change nobody repainted does not show...
    box.colour = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(Shown(20, 20), juce::Colour(0xFFFF0000u));
    // ...a repainted one shows at the next frame.
    box.repaint();
    buffered.RenderOpenGLWithinParentContext();
    EXPECT_EQ(Buffer(5, 5), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(Shown(20, 20), juce::Colour(0xFF00FF00u));

    // A layout change redraws the whole buffer at the new size.
    buffered.setSize(20, 30);
    box.colour = juce::Colour(0xFF0000FFu);
    buffered.RenderOpenGLWithinParentContext();
    EXPECT_EQ(buffered.GetCachedImage()->GetImage().getWidth(), 20);
    EXPECT_EQ(Buffer(5, 5), juce::Colour(0xFF0000FFu));
}

TEST_F(Buffered, AScaleChangeOrANewContextMakesANewBuffer)
{
    page.NewOpenGLContextCreated();
    buffered.RenderOpenGLWithinParentContext();
    const ACachedComponentImage* first = buffered.GetCachedImage();
    buffered.RenderOpenGLWithinParentContext();
    EXPECT_EQ(buffered.GetCachedImage(), first);

    page.context.renderScale = 2.0f;
    buffered.RenderOpenGLWithinParentContext();
    EXPECT_NE(buffered.GetCachedImage(), first);
    EXPECT_FLOAT_EQ(buffered.GetLastRenderScale(), 2.0f);

    // Closed: no buffer, and the component paints itself as it is now.
    page.OpenGLContextClosing();
    EXPECT_EQ(buffered.GetCachedImage(), nullptr);
    EXPECT_TRUE(buffered.NeedsNewCache());
    box.colour = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(Shown(20, 20), juce::Colour(0xFF00FF00u));
    buffered.RenderOpenGLWithinParentContext();  // nothing to draw without a context

    page.NewOpenGLContextCreated();
    const ACachedComponentImage* announced = buffered.GetCachedImage();
    ASSERT_NE(announced, nullptr);
    buffered.RenderOpenGLWithinParentContext();
    EXPECT_NE(buffered.GetCachedImage(), announced);
    EXPECT_FALSE(buffered.NeedsNewCache());
    EXPECT_EQ(Buffer(5, 5), juce::Colour(0xFF00FF00u));
}

TEST(BaseViewOpenGLAdapter, AnnouncesTheContextOnceOnTheFirstFrame)
{
    BaseViewOpenGLAdapter adapter("Slot 1 View Comp");
    adapter.setBounds(0, 0, 50, 50);
    OpenGLRenderedSmartComponent child("child");
    child.setBounds(0, 0, 10, 10);
    adapter.addAndMakeVisible(child);
    EXPECT_TRUE(adapter.IsOpenGLRendered());
    adapter.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(adapter.HasAnnouncedContext());
    const ACachedComponentImage* first = child.GetCachedImage();
    ASSERT_NE(first, nullptr);
    adapter.RenderOpenGLWithinParentContext();
    EXPECT_EQ(child.GetCachedImage(), first);
}

TEST(TopLevelLayout, AnOpenPopupResizedIsOpenedAgain)
{
    GlPage page;
    page.setBounds(0, 0, 400, 300);
    ATopLevelComponent popup("popup", ATopLevelComponent::kCenterOnOpening | ATopLevelComponent::kDarkenParent);
    page.addChildComponent(popup);
    popup.setBounds(0, 0, 200, 100);
    popup.UpdateAfterChildrenLoading();
    page.addToDesktop(0);
    page.setVisible(true);
    popup.OpenComponent({});
    EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(100, 100, 200, 100));
    // Opened again by the layout: centred at its new size, panel over the parent.
    popup.setSize(100, 51);
    EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(150, 125, 100, 51));
    popup.CloseComponent({});
    popup.setSize(300, 101);
    EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(50, 100, 300, 101));
    EXPECT_FALSE(popup.isVisible());
    page.removeFromDesktop();
}

// A root view on screen with a real context: the frames announce the context
// to the tree, and a popup's buffer then follows its repaints.
TEST(BufferedUnderOpenGL, APopupOfTheRootViewIsDrawnFromItsBuffer)
{
    ViewComp root("root");
    BaseView view(nullptr, &root, true);
    root.setBounds(0, 0, 120, 90);
    root.SetBaseView(&view);
    view.setBounds(0, 0, 120, 90);
    OpenGLRenderedSmartComponent popup("popup");
    popup.setBounds(20, 20, 40, 30);
    root.addAndMakeVisible(popup);
    Box box("box");
    box.setBounds(0, 0, 40, 30);
    popup.addAndMakeVisible(box);
    view.addToDesktop(0);
    view.setVisible(true);
    root.UpdateRootViewFromParent();

    const auto bufferShows = [&](juce::Colour colour) {
        const auto* cached = popup.GetCachedImage();
        return cached != nullptr && cached->GetImage().isValid() && cached->GetImage().getPixelAt(5, 5) == colour;
    };
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return bufferShows(juce::Colour(0xFFFF0000u)); }));
    box.colour = juce::Colour(0xFF00FF00u);
    box.repaint();
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return bufferShows(juce::Colour(0xFF00FF00u)); }));

    root.DetachOpenGLContext();
    EXPECT_EQ(popup.GetCachedImage(), nullptr);
    view.removeFromDesktop();
}

}  // namespace
