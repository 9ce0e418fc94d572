// The ruler as a component: what its slots and life-cycle hooks announce,
// the shortest window of its zoom factor, and the pointer put back after a
// hidden-cursor drag.
#include "UISamples/Ruler/RulerModel.h"
#include "UISamples/Ruler/ZoomRuler.h"

#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using Samples::ZoomRuler;

// Records what the ruler announces as (width, start) pairs, whereas GetWindow gives start and end.
class RulerSignals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(ruler.GetSignal("ZoomChanged", entry));
        // The cast must name the exact signal type, since any_cast to a value throws on any other.
        boost::any_cast<boost::signals2::signal<void(double, double)>*>(entry.value)->connect(
            [this](double width, double start) { emitted.emplace_back(width, start); });
    }

    // Sig has to be spelled out and match the stored std::function exactly; argument types alone
    // do not select it. A failed assertion here only leaves Call, and the calling test runs on.
    template <typename Sig, typename... Args>
    void Call(const std::string& name, Args... args)
    {
        DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(ruler.GetSlot(name, entry)) << name;
        // The pointer form of any_cast gives null on a wrong signature instead of throwing, so the
        // next line can report the slot's name.
        const auto* function = boost::any_cast<std::function<Sig>>(&entry.value);
        ASSERT_NE(function, nullptr) << name;
        (*function)(args...);
    }

    ZoomRuler ruler{"Ruler", 10.0f, 512.0, false};
    std::vector<std::pair<double, double>> emitted;
};

TEST_F(RulerSignals, NewZoomIsSilentTheOthersAnnounceTheWindow)
{
    // The arguments are width, then start: 0.5 from 0.25 gives the window 0.25..0.75.
    Call<void(double, double)>("NewZoom", 0.5, 0.25);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(ruler.GetWindow().start, 0.25);
    EXPECT_EQ(ruler.GetWindow().end, 0.75);

    // Announced through 32-bit floats.
    Call<void(double, double)>("NewZoom", 0.1, 0.3);
    // This hook announces the current window and leaves it as it is, so the silent change above
    // now shows up as the first entry.
    ruler.InitAfterAllGUILoaded(nullptr);
    ASSERT_EQ(emitted.size(), 1u);
    // The width is taken as end minus start and then narrowed to float, so a comparison with the
    // double 0.1 would fail.
    EXPECT_EQ(emitted[0].first, double(float(0.4 - 0.3)));
    EXPECT_EQ(emitted[0].second, double(float(0.3)));

    // Unlike the hook before, this one goes back to the whole window, 0..1, and announces that.
    ruler.UpdateAfterChildrenLoading();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1], std::make_pair(1.0, 0.0));
    EXPECT_EQ(ruler.GetWindow().start, 0.0);
    EXPECT_EQ(ruler.GetWindow().end, 1.0);

    // Moves off the whole window first, so that ResetZoom has something to undo. The count of 3
    // below also shows that this call stayed silent.
    Call<void(double, double)>("NewZoom", 0.5, 0.25);
    Call<void()>("ResetZoom");
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_EQ(emitted[2], std::make_pair(1.0, 0.0));
    EXPECT_EQ(ruler.GetWindow().start, 0.0);
    EXPECT_EQ(ruler.GetWindow().end, 1.0);
}

class RulerFactor : public ::testing::TestWithParam<std::pair<double, double>>
{
};

TEST_P(RulerFactor, ShortestWindowIsTheInverse)
{
    const ZoomRuler ruler("Ruler", 10.0f, GetParam().first, false);
    EXPECT_EQ(ruler.GetShortestWindow(), GetParam().second);
}

// Factors of 0 and -3 have no usable inverse and give 1.0, the whole window, which leaves no room
// to zoom in.
INSTANTIATE_TEST_SUITE_P(Factors, RulerFactor,
                         ::testing::Values(std::make_pair(512.0, 1.0 / 512.0), std::make_pair(4.0, 0.25),
                                           std::make_pair(0.0, 1.0), std::make_pair(-3.0, 1.0)));

TEST(RulerLabelBox, WidthIsHalvedAsAnInteger)
{
    EXPECT_EQ(Samples::LabelLeft(100.0, 41), 80);
    EXPECT_EQ(Samples::LabelLeft(100.0, 40), 80);
    // 41 / 2 is 20, and 100.75 - 20 = 80.75 is cut to 80.
    EXPECT_EQ(Samples::LabelLeft(100.75, 41), 80);
    // The subtraction comes before the cut: 3.5 - 20 = -16.5 goes towards zero to -16, where
    // rounding down would give -17.
    EXPECT_EQ(Samples::LabelLeft(3.5, 41), -16);
}

// The pointer returns to the press point at any desktop scale, or stays where
// it is when the ruler keeps it visible.
struct SRelease
{
    float scale;
    bool displayMouse;
};

class RulerRelease : public ::testing::TestWithParam<SRelease>
{
protected:
    // The scale belongs to the process-wide Desktop, so without this reset it would carry over
    // into later tests.
    void TearDown() override { juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); }
};

TEST_P(RulerRelease, PointerGoesBackToThePress)
{
    juce::Desktop::getInstance().setGlobalScaleFactor(GetParam().scale);
    juce::Component parent;
    parent.setBounds(100, 50, 400, 100);
    ZoomRuler ruler("Ruler", 10.0f, 512.0, GetParam().displayMouse);
    parent.addAndMakeVisible(ruler);
    ruler.setBounds(20, 30, 300, 24);
    // A place away from both press and release, so that a pointer left alone can be told from one
    // put back.
    juce::Desktop::setMousePosition({300, 300});

    ruler.mouseDown(WidgetTests::MouseAt(ruler, {40.0f, 4.0f}));
    // Released away from the press, so a pointer put at the release point would fail the check.
    ruler.mouseUp(WidgetTests::MouseAt(ruler, {200.0f, 20.0f}));

    // The press in desktop coordinates is parent plus ruler plus local point: 100 + 20 + 40 = 160
    // and 50 + 30 + 4 = 84. These are logical units, so the same numbers hold at each scale.
    const juce::Point<int> expected = GetParam().displayMouse ? juce::Point<int>(300, 300) : juce::Point<int>(160, 84);
    EXPECT_EQ(juce::Desktop::getMousePosition(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, RulerRelease,
                         ::testing::Values(SRelease{1.0f, false}, SRelease{1.5f, false}, SRelease{2.0f, false},
                                           SRelease{2.0f, true}));

}  // namespace
