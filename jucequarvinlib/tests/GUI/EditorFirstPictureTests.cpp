// An editor attached to a host window that the host maps only after the
// call (JUCE's hosts do) paints nothing that would be lost inside the call,
// paints its first picture when the window maps, and takes its OpenGL
// context only after that picture.
#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pluginterfaces/gui/iplugview.h>

#include <atomic>

using namespace Quarvin::WrapperLib;

namespace
{

struct FirstPictureProbe : juce::Component
{
    explicit FirstPictureProbe(const JucedViewComp& root) : mRoot(root) {}
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::orange);
        if (mPaints++ == 0)
            mFirstWithoutContext = mRoot.GetOpenGLContext() == nullptr;
    }
    const JucedViewComp& mRoot;
    std::atomic<int> mPaints{0};
    std::atomic<bool> mFirstWithoutContext{false};
};

TEST(EditorFirstPicture, AWindowMappedAfterTheAttachGetsThePictureWhenItMapsAndTheContextAfterIt)
{
    juce::Component host;
    host.setBounds(40, 40, 320, 240);
    host.addToDesktop(0); // not visible yet: its window is unmapped
    JucedViewComp root;
    root.setSize(320, 240);
    FirstPictureProbe probe(root);
    probe.setBounds(0, 0, 40, 40);
    root.addAndMakeVisible(probe);
    root.GetRenderContext().RegisterOpenGLUse();
    JucedBaseView view(nullptr, &root, nullptr, true);
    root.SetBaseView(&view);

    ASSERT_EQ(view.attached(host.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    EXPECT_EQ(probe.mPaints, 0) << "nothing painted into a window that shows nothing";
    EXPECT_FALSE(view.IsShowingInHost());
    EXPECT_TRUE(root.IsAttachWaitingForPaint());
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 150);
    EXPECT_EQ(root.GetOpenGLContext(), nullptr) << "no context before a picture is on the screen";

    const int paintsBeforeMap = probe.mPaints;
    host.setVisible(true);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view.IsShowingInHost(); }, 3000));
    EXPECT_GT(probe.mPaints, paintsBeforeMap) << "painted as the window maps, not at a later repaint";
    EXPECT_TRUE(probe.mFirstWithoutContext);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return root.GetRenderedFrameCount() > 0; }, 3000))
        << "the context takes over after the picture";
    EXPECT_FALSE(root.IsAttachWaitingForPaint());

    view.removed();
    root.removeChildComponent(&probe);
    root.DetachOpenGLContext();
}

} // namespace
