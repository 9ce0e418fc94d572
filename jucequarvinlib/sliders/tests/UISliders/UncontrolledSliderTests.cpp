// The slider without a parameter: drag rule and bar, and a drag without a press.
#include "UISliders/UncontrolledSlider.h"

#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace Quarvin::JuceQuarvinLib::Sliders;

struct DragCase
{
    const char* name;
    float from;
    // Screen y grows downwards, so an upward drag is negative.
    int pixelsDown;
    bool bipolar;
    float to;
};

class UncontrolledDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(UncontrolledDrag, OnePixelUpAddsOneHundredth)
{
    const auto& c = GetParam();
    EXPECT_NEAR(UncontrolledDragValue(c.from, c.pixelsDown, c.bipolar), c.to, 1e-6f);
}

// Each pixel is worth 0.01: from 0.2, 50 pixels up give 0.7, while 100 up would give 1.2 and stop
// at 1. 40 down would give -0.2 and stops at 0, but a bipolar value may go on down to -1.
INSTANTIATE_TEST_SUITE_P(Cases, UncontrolledDrag,
                         ::testing::Values(DragCase{"Up50", 0.2f, -50, false, 0.7f},
                                           DragCase{"Up100Clamped", 0.2f, -100, false, 1.0f},
                                           DragCase{"DownBelowZero", 0.2f, 40, false, 0.0f},
                                           DragCase{"BipolarDown150", 0.0f, 150, true, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UncontrolledBar, BipolarNegativeFillsTheLowerOrLeftHalf)
{
    EXPECT_EQ(UncontrolledBar(-1.0f, true, false, 20.0f, 100.0f), juce::Rectangle<float>(0.0f, 50.0f, 20.0f, 50.0f));
    EXPECT_EQ(UncontrolledBar(-1.0f, true, true, 100.0f, 20.0f), juce::Rectangle<float>(0.0f, 0.0f, 50.0f, 20.0f));
    EXPECT_EQ(UncontrolledBar(0.5f, true, false, 20.0f, 100.0f), juce::Rectangle<float>(0.0f, 25.0f, 20.0f, 25.0f));
    EXPECT_EQ(UncontrolledBar(0.25f, false, false, 20.0f, 100.0f), juce::Rectangle<float>(0.0f, 75.0f, 20.0f, 25.0f));
}

class PlainValue : public IUncontrolledSlider
{
public:
    PlainValue() : IUncontrolledSlider("plain") {}
    float GetValue() override { return mValue; }
    void SetValue(float value) override
    {
        mValue = value;
        ++writes;
    }
    // Counts every write, so a test can tell that nothing was written rather than that the same
    // value was written again.
    int writes = 0;
};

// A drag with no press before it has no starting point and must not write. The value is then set
// from outside, so the press has to pick up 0.2 afresh; moving from y 80 to y 30 is 50 pixels up
// and gives 0.7.
TEST(UncontrolledSlider, DragWithoutPressChangesNothingAndValueIsReReadAtPress)
{
    PlainValue slider;
    slider.setBounds(0, 0, 20, 100);
    slider.mouseDrag(WidgetTests::MouseAt(slider, {10, 10}));
    EXPECT_EQ(slider.writes, 0);
    slider.SetValue(0.2f);
    slider.mouseDown(WidgetTests::MouseAt(slider, {10, 80}));
    slider.mouseDrag(WidgetTests::MouseAt(slider, {10, 30}));
    slider.mouseUp(WidgetTests::MouseAt(slider, {10, 30}));
    EXPECT_NEAR(slider.GetValue(), 0.7f, 1e-6f);
}

// Half-transparent white border and text over black: once drawn they are
// mid grey (128); drawn twice they would reach 192.
TEST(UncontrolledSlider, BorderAndTextAreDrawnOnceOverTheBar)
{
    PlainValue slider;
    slider.setBounds(0, 0, 60, 100);
    slider.mBackgroundColour = juce::Colours::black;
    slider.mBorder = true;
    slider.mBorderColour = juce::Colour(0x80FFFFFFu);
    slider.SetBorderThickness(4.0f);
    slider.SetText("HH");
    slider.SetTextColour(juce::Colour(0x80FFFFFFu));
    slider.mFontSize = 40.0f;
    slider.SetValue(0.5f);
    juce::Image image(juce::Image::ARGB, 60, 100, true);
    {
        juce::Graphics g(image);
        slider.PaintSmartComponent(g);
    }
    // Column 1 is inside the 4 pixel left border. The tolerance allows for rounding in the blend.
    EXPECT_NEAR(image.getPixelAt(1, 10).getRed(), 128, 2);
    int brightest = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 6; x < 54; ++x)
            brightest = std::max<int>(brightest, image.getPixelAt(x, y).getRed());
    EXPECT_GE(brightest, 120);  // the text is there
    EXPECT_LE(brightest, 130);
}

}  // namespace
