// The blurable container: the passes each mode draws, and what switching the
// blur on and off does to its children and to mouse clicks.
#include "UISpecial/Blur/BlurableComponent.h"

#include "DeclarativeUI/RootViews.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
using Pass = BlurableComponent::SPass;

struct PassCase
{
    const char* name;
    int mode;
    float amount;
    std::vector<Pass> expected;
};

class BlurPasses : public ::testing::TestWithParam<PassCase>
{
};

TEST_P(BlurPasses, ProgramsAndBlurSizes)
{
    EXPECT_EQ(BlurableComponent::Passes(GetParam().mode, GetParam().amount), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BlurPasses,
    ::testing::Values(PassCase{"Off", 0, 10.0f, {}}, PassCase{"Horizontal", 1, 4.0f, {{1, "width", 5.0f}}},
                      PassCase{"Vertical", 2, 4.0f, {{2, "height", 5.0f}}},
                      PassCase{"BothHalvesTheFirstPass", 3, 10.0f, {{1, "width", 6.0f}, {2, "height", 11.0f}}},
                      PassCase{"UnknownMode", 7, 10.0f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class BlurBuilt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Build("<blurable-component title=\"Veil\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
                             "<button title=\"Inside\" x=\"10\" y=\"10\" w=\"60\" h=\"20\" text=\"OK\"/>"
                             "<label title=\"Caption\" x=\"10\" y=\"40\" w=\"100\" h=\"20\" text=\"Hello\"/>"
                             "</blurable-component>"))
            << ui.builder.GetLastError();
        veil = ui.Find<BlurableComponent>("Veil");
        ASSERT_NE(veil, nullptr);
        ASSERT_EQ(veil->GetRelativeChildren().size(), 2u);
    }
    bool AllChildrenVisible(bool visible) const
    {
        for (const auto& record : veil->GetRelativeChildren())
            if (record.child->isVisible() != visible)
                return false;
        return true;
    }
    std::pair<bool, bool> Clicks() const
    {
        bool self = false, children = false;
        veil->getInterceptsMouseClicks(self, children);
        return {self, children};
    }
    BuiltInterface ui;
    BlurableComponent* veil = nullptr;
};

TEST_F(BlurBuilt, OffItIsAPlainContainer)
{
    EXPECT_TRUE(veil->IsOpenGLRendered());
    EXPECT_EQ(veil->GetBlurMode(), 0);
    EXPECT_TRUE(AllChildrenVisible(true));
    // Plain children: nothing to draw through OpenGL.
    EXPECT_FALSE(veil->IsOpenGLRenderingNeeded());
}

TEST_F(BlurBuilt, OnHidesChildrenAtRefreshAndOffRestoresClicksExactly)
{
    veil->setInterceptsMouseClicks(true, false);
    veil->SetBlur(3, 10.0f);
    EXPECT_TRUE(veil->IsCapturePending());
    EXPECT_EQ(Clicks(), std::make_pair(false, false));
    EXPECT_TRUE(AllChildrenVisible(true));
    EXPECT_TRUE(veil->IsOpenGLRenderingNeeded());

    veil->Refresh();
    EXPECT_FALSE(veil->IsCapturePending());
    EXPECT_TRUE(AllChildrenVisible(false));

    // A new amount while on changes only the amount; clicks stay saved.
    veil->SetBlur(1, 4.0f);
    EXPECT_FLOAT_EQ(veil->GetBlurAmount(), 4.0f);
    EXPECT_FALSE(veil->IsCapturePending());

    veil->SetBlur(0, 99.0f);
    EXPECT_EQ(Clicks(), std::make_pair(true, false));
    EXPECT_TRUE(AllChildrenVisible(true));
    EXPECT_FLOAT_EQ(veil->GetBlurAmount(), 4.0f);
    EXPECT_FALSE(veil->IsOpenGLRenderingNeeded());
}

TEST_F(BlurBuilt, TheSoftwarePictureIsWorkedOutOnlyWhenAskedFor)
{
    veil->SetBlur(BlurableComponent::kBoth, 10.0f);
    veil->Refresh();
    // The capture alone blurs nothing yet.
    EXPECT_TRUE(veil->IsSoftwareBlurPending());
    const juce::Image first = veil->GetBlurredImage();
    EXPECT_FALSE(veil->IsSoftwareBlurPending());
    EXPECT_EQ(first.getBounds(), veil->GetCapturedImage().getBounds());
    // A new amount waits for the next use, which sees the new amount.
    veil->SetBlur(BlurableComponent::kBoth, 2.0f);
    EXPECT_TRUE(veil->IsSoftwareBlurPending());
    const juce::Image second = veil->GetBlurredImage();
    EXPECT_FALSE(veil->IsSoftwareBlurPending());
    EXPECT_TRUE(!second.isValid() || !(second == first));
    // Off drops the picture and nothing is left to work out.
    veil->SetBlur(BlurableComponent::kOff, 0.0f);
    EXPECT_FALSE(veil->IsSoftwareBlurPending());
    EXPECT_FALSE(veil->GetBlurredImage().isValid());
}

TEST_F(BlurBuilt, RefusesAnUnknownModeAndANonFiniteAmount)
{
    veil->SetBlur(5, 3.0f);
    EXPECT_EQ(veil->GetBlurMode(), 0);
    EXPECT_FALSE(veil->IsCapturePending());
    veil->SetBlur(2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(veil->GetBlurMode(), 2);
    EXPECT_FLOAT_EQ(veil->GetBlurAmount(), 0.0f);
}

}  // namespace

namespace
{

TEST(BlurFrames, ABlurChangeAsksTheRootViewForAFrame)
{
    // The blur is drawn only in the OpenGL pass: without the request a still
    // interface would keep showing the old picture.
    Quarvin::JuceQuarvinLib::DeclarativeUI::ViewComp root("root");
    Quarvin::JuceQuarvinLib::Special::BlurableComponent blur("blur");
    root.addChildComponent(blur);
    ASSERT_FALSE(root.IsFrameWanted());
    blur.SetBlur(Quarvin::JuceQuarvinLib::Special::BlurableComponent::kHorizontal, 4.0f);
    EXPECT_TRUE(root.IsFrameWanted());
    root.removeChildComponent(&blur);
}

// The processor's blur spreads a bright column along the blurred axis only,
// keeping the picture's overall level.
TEST(BlurImage, SpreadsAlongTheBlurredAxisOnly)
{
    juce::Image column(juce::Image::ARGB, 21, 21, true);
    column.clear(column.getBounds(), juce::Colours::black);
    column.clear({10, 0, 1, 21}, juce::Colours::white);
    const juce::Image across = BlurableComponent::BlurImage(column, BlurableComponent::kHorizontal, 4.0f);
    EXPECT_GT(across.getPixelAt(12, 10).getRed(), 0) << "two texels along, the first tap";
    EXPECT_LT(across.getPixelAt(10, 10).getRed(), 255);
    EXPECT_EQ(across.getPixelAt(0, 10).getRed(), 0);
    const juce::Image along = BlurableComponent::BlurImage(column, BlurableComponent::kVertical, 4.0f);
    EXPECT_EQ(along.getPixelAt(12, 10).getRed(), 0);
    EXPECT_EQ(along.getPixelAt(10, 10).getRed(), 255);
    EXPECT_FALSE(BlurableComponent::BlurImage(column, BlurableComponent::kOff, 4.0f).isNull());
}

}  // namespace
