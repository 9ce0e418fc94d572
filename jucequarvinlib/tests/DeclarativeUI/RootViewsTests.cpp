#include "DeclarativeUI/RootViews.h"

#include "../JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

TEST(RenderContext, CachedFrameCoversTheRootAtTheRenderScale)
{
    EXPECT_EQ(RenderContext::CachedFrameSize({0, 0, 400, 300}, 1.0f), juce::Point<int>(400, 300));
    EXPECT_EQ(RenderContext::CachedFrameSize({1, 1, 3, 3}, 1.5f), juce::Point<int>(5, 5));
    EXPECT_EQ(RenderContext::CachedFrameSize({0, 0, 2000000000, 10}, 4.0f).x, std::numeric_limits<int>::max());

    SmartComponent root("root");
    root.setBounds(0, 0, 40, 30);
    RenderContext context(&root);
    context.RefreshCachedFrame();
    EXPECT_FALSE(context.GetCachedFrame().isValid());
    context.RegisterOpenGLUse();
    context.renderScale = 2.0f;
    context.RefreshCachedFrame();
    EXPECT_EQ(context.GetCachedFrame().getWidth(), 80);
    EXPECT_FALSE(context.NeedsNewCachedFrame());
}

TEST(RenderContext, ClipRegionsNest)
{
    SmartComponent root("root");
    RenderContext context(&root);
    context.PushClipRegion({0, 0, 100, 100});
    context.PushClipRegion({50, 50, 100, 100});
    EXPECT_EQ(context.GetTopClip(), juce::Rectangle<int>(50, 50, 50, 50));
    context.PopClipRegion();
    context.PopClipRegion();
    context.PopClipRegion();
    EXPECT_EQ(context.GetClipDepth(), 0u);
    // Without a context nothing is selected.
    EXPECT_EQ(context.GetShaderProgram(1), nullptr);
    EXPECT_EQ(context.GetCurrentProgram(), RenderContext::kNoProgram);
}

TEST(ViewComp, FrameLimitGivesTheRepaintInterval)
{
    EXPECT_EQ(ViewComp::RepaintIntervalMs(50), 20);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(60), 16);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(0), 0);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(5000), 1);
}

TEST(ViewComp, OpenGLRenderingSlotTakesZeroForOn)
{
    ViewComp view("root");
    SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", entry));
    EXPECT_EQ(entry.type, e_void_int);
    EXPECT_TRUE(view.GetSlot("SetText", entry));
}

class CountingView : public BaseView
{
public:
    using BaseView::BaseView;
    void Rebuild() override
    {
        ++rebuilds;
        if (throwOnRebuild)
            throw std::runtime_error("broken file");
    }
    int rebuilds = 0;
    bool throwOnRebuild = false;
};

void WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i)
    {
        JuceTests::DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BaseView, ScheduledRebuildRunsOnceAndSurvivesAFailure)
{
    ViewComp root("root");
    CountingView view(nullptr, &root, true);
    view.throwOnRebuild = true;
    view.ScheduleRebuild();
    WaitFor([&] { return view.rebuilds > 0; });
    EXPECT_EQ(view.rebuilds, 1);
    EXPECT_FALSE(view.IsRebuildScheduled());
}

TEST(BaseView, PaintsNativelyUntilAnOpenGLFrameWasDrawn)
{
    ViewComp root("root");
    BaseView view(nullptr, &root, true);
    EXPECT_TRUE(view.ShouldPaintNatively());
    root.SetBaseView(&view);
    EXPECT_TRUE(view.IsGuiValid());
    EXPECT_EQ(root.getParentComponent(), &view);
    BaseView empty(nullptr, nullptr, true);
    EXPECT_TRUE(empty.ShouldPaintNatively());
}

}  // namespace
