// A window beside a blurable page blurs it while shown; a window elsewhere
// leaves it alone, and the watch ends with either side.
#include "UISpecial/Blur/WindowBlur.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;

// Help shares the parent Panel with Page, while Elsewhere sits one level up, beside Panel. Both
// windows start hidden, so the tests decide when each one is shown.
const char* const kPage = "<smartcomponent title=\"Panel\" x=\"0\" y=\"0\" w=\"300\" h=\"200\">"
                          "<blurable-component title=\"Page\" x=\"0\" y=\"0\" w=\"300\" h=\"200\">"
                          "<button title=\"Inside\" x=\"10\" y=\"10\" w=\"60\" h=\"20\" text=\"OK\"/>"
                          "</blurable-component>"
                          "<window title=\"Help\" x=\"0\" y=\"0\" w=\"120\" h=\"80\" window-title=\"Help\" hide=\"1\"/>"
                          "</smartcomponent>"
                          "<window title=\"Elsewhere\" x=\"0\" y=\"0\" w=\"120\" h=\"80\" window-title=\"Elsewhere\" hide=\"1\"/>";

TEST(WindowBlur, TheWindowBesideThePageBlursItWhileShown)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(kPage)) << ui.builder.GetLastError();
    auto* page = ui.Find<BlurableComponent>("Page");
    auto* help = ui.builder.FindWidget("Help");
    auto* elsewhere = ui.builder.FindWidget("Elsewhere");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    // The text holds two windows but only one pair of siblings with a blurable page, hence 1.
    EXPECT_EQ(WindowBlur::AttachAll(ui.root), 1);
    bool selfBefore = false, childrenBefore = false;
    page->getInterceptsMouseClicks(selfBefore, childrenBefore);

    // Elsewhere has to be opened before Help: once Help has blurred the page, an unwanted blur
    // from Elsewhere could no longer be told apart.
    elsewhere->OpenComponent({});
    EXPECT_EQ(page->GetBlurMode(), BlurableComponent::kOff);
    help->OpenComponent({});
    EXPECT_EQ(page->GetBlurMode(), BlurableComponent::kBoth);
    EXPECT_FLOAT_EQ(page->GetBlurAmount(), 10.0f);
    EXPECT_TRUE(page->IsCapturePending());
    // Both start as true, so the false values checked below can only come from the page.
    bool self = true, children = true;
    page->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "clicks pass through the blurred page";
    help->CloseComponent({});
    EXPECT_EQ(page->GetBlurMode(), BlurableComponent::kOff);
    // Compared with the flags read before the blur rather than with fixed values, so the test
    // holds whatever the page's normal click setting is.
    page->getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, selfBefore) << "clicks come back with the window gone";
    EXPECT_EQ(children, childrenBefore);
}

TEST(WindowBlur, AWindowGoneFirstLeavesThePageWorking)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(kPage)) << ui.builder.GetLastError();
    auto* page = ui.Find<BlurableComponent>("Page");
    auto* panel = ui.builder.FindWidget("Panel");
    auto* help = ui.builder.FindWidget("Help");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(WindowBlur::AttachAll(ui.root), 1);
    // Taken out before the page: the watcher goes with it.
    std::unique_ptr<juce::Component> gone(panel->ReleaseRelativeChild("Help"));
    ASSERT_EQ(gone.get(), help);
    // The released window is owned by this pointer alone, so it is destroyed here while the page
    // lives on.
    gone.reset();
    // Sends visibility changes through the page after the window's end; they must neither fail nor
    // switch the blur on.
    page->setVisible(false);
    page->setVisible(true);
    EXPECT_EQ(page->GetBlurMode(), BlurableComponent::kOff);
}

}  // namespace
