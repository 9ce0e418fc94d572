// Status bars built from gui files over fake parameters; pixels of the painted bar.
#include "UIControls/Bars/StatusBars.h"
#include "UIControls/RegisterUIControls.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using ControlsTests::FakeBuilder;
using JuceTestSupport::Pixel;
using JuceTestSupport::PumpMessagesUntil;

constexpr uint32_t kProgress = 5;
constexpr uint32_t kStatus = 6;

// Builds the bars once per test. The root is declared before the builder, which keeps its address
// from construction, so it also outlives the builder.
class Bars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Controls::RegisterUIControls();
        // The status has to be a data parameter before the build, since the bars are bound to the
        // parameters while the gui file is read.
        builder.SetData(kStatus, "");
        ASSERT_TRUE(builder.BuildUI(ControlsTests::kData + "bars_gui.xml", "", false)) << builder.GetLastError();
        // The cast gives null both for a missing widget and for one of another kind; the fatal
        // check then keeps the test body from running on it.
        progress = dynamic_cast<StatusBarControlled<ProgressBar>*>(builder.FindWidget("Progress"));
        ASSERT_NE(progress, nullptr);
    }
    // Writes the status text first and announces it, then changes the progress, so the text is
    // current when the bar handles the new value. Leaving the status out clears one set by an
    // earlier call.
    void SetProgress(float value, const std::string& status = "")
    {
        builder.SetData(kStatus, status);
        builder.generator.Change(kStatus, 0.0f);
        builder.generator.Change(kProgress, value);
    }

    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
    StatusBarControlled<ProgressBar>* progress = nullptr;
};

TEST_F(Bars, EveryElementBuildsItsKind)
{
    EXPECT_NE(dynamic_cast<StatusBarControlled<CircularStatusBar>*>(builder.FindWidget("Ring")), nullptr);
    EXPECT_NE(dynamic_cast<StatusBarControlled<StatusBar>*>(builder.FindWidget("Status")), nullptr);
    auto* plain = builder.FindWidget("Plain");
    EXPECT_NE(dynamic_cast<ProgressBar*>(plain), nullptr);
    // The plain bar is not tied to any parameter, so tests drive it by calling it directly.
    EXPECT_EQ(dynamic_cast<IViewControlled*>(plain), nullptr);
}

TEST_F(Bars, HalfProgressFillsHalfTheBar)
{
    SetProgress(0.5f);
    ASSERT_TRUE(progress->IsShown());
    // At scale 1 image pixels are widget pixels. Half of 200 puts the edge at 100, so samples at
    // 97 and 102 stay clear of blending there, and 2 and 197 stay clear of the ends.
    const juce::Image image = progress->createComponentSnapshot(progress->getLocalBounds(), true, 1.0f);
    ASSERT_EQ(image.getWidth(), 200);
    EXPECT_EQ(Pixel(image, 2, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 97, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 102, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 197, 5), 0xFF000000u);
}

TEST_F(Bars, StatusTextPrecedesThePercentage)
{
    SetProgress(0.5f, "Loading");
    EXPECT_EQ(progress->GetText(), "50%");
    // Both bars follow the same parameters, but only this one joins the status to the percentage.
    EXPECT_EQ(builder.FindWidget("Loader")->GetText(), "Loading: 50%");
}

TEST_F(Bars, FinishedBarKeepsItsLastTextAndHidesOnce)
{
    // An unfinished value comes first so there is a text to keep: reaching 1.0 starts the hide
    // timer and leaves "99%" in place.
    SetProgress(0.99f);
    EXPECT_EQ(progress->GetText(), "99%");
    SetProgress(1.0f);
    EXPECT_EQ(progress->GetText(), "99%");
    EXPECT_TRUE(progress->isTimerRunning(IStatusBar::kHideTimer));
    const auto start = juce::Time::getMillisecondCounter();
    // Further updates do not postpone the hide.
    SetProgress(1.0f);
    // Timers fire from the message loop, so it has to be pumped. The 3000 ms only bounds the wait;
    // the next check requires the hide within a second of the first finish, which a timer
    // restarted by each update could miss.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !progress->IsShown(); }, 3000));
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST_F(Bars, BusyWithStatusStaysShown)
{
    SetProgress(-1.0f, "Scanning");
    EXPECT_EQ(progress->GetText(), "Scanning");
    EXPECT_TRUE(progress->IsShown());
    EXPECT_FALSE(progress->isTimerRunning(IStatusBar::kHideTimer));
    // Busy polls to keep the sweep moving.
    EXPECT_TRUE(progress->isTimerRunning(IStatusBar::kPollTimer));
}

TEST_F(Bars, NotFiniteProgressIsBusyNotAFault)
{
    SetProgress(std::numeric_limits<float>::quiet_NaN(), "Scanning");
    EXPECT_TRUE(progress->IsShown());
    // Taking the snapshot runs the paint code with the NaN value; the width only confirms that an
    // image came back.
    const juce::Image image = progress->createComponentSnapshot(progress->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getWidth(), 200);
}

TEST_F(Bars, FullHidePaintsNothingWhileHidden)
{
    auto* plain = dynamic_cast<ProgressBar*>(builder.FindWidget("Plain"));
    ASSERT_NE(plain, nullptr);
    plain->mBackgroundColour = juce::Colour(0xFF112233u);
    plain->mFullHide = false;
    auto image = plain->createComponentSnapshot(plain->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 5, 5), 0xFF112233u);
    // With full hide off, the bar painted its background without any progress set. With it on, the
    // same idle bar must leave the pixel fully transparent, until a progress value brings it back.
    plain->mFullHide = true;
    image = plain->createComponentSnapshot(plain->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 5, 5) >> 24, 0u);
    plain->SetProgress(0.25, true);
    EXPECT_EQ(plain->GetText(), "25%");
    image = plain->createComponentSnapshot(plain->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 150, 5), 0xFF112233u);
}

// Does without the fixture, whose setup requires a successful build. The text parameter stands
// where the bar expects its float progress.
TEST(BarBuild, TextParameterAsProgressIsRefusedAsAnException)
{
    JuceTestSupport::UseRepoResources();
    Controls::RegisterUIControls();
    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
    builder.SetData(kStatus, "text");
    // Refused with the builder's own error, the host stays up.
    EXPECT_FALSE(builder.BuildUI(ControlsTests::kData + "bad_bar_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("StatusBar first param should be a float (Progress)"), std::string::npos)
        << builder.GetLastError();
    EXPECT_EQ(builder.FindWidget("Wrong"), nullptr);
}

TEST(CircularBar, ArcRadiusFollowsTheScale)
{
    CircularStatusBar bar("Ring");
    bar.setSize(60, 60);
    bar.mRadius = 10.0f;
    bar.mThickness = 2.0f;
    bar.SetForegroundColour(juce::Colour(0xFFFF0000u));
    bar.setVisible(true);
    bar.SetProgress(1.0, true);
    // A thin ring is expected: red where the radius reaches, 30 - 10 = 20, and transparent both
    // outside it and at the centre, which a filled disc would cover.
    const auto image = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    // Full circle of radius 10 about (30, 30): its top at y 20, nothing at 15.
    EXPECT_EQ(Pixel(image, 30, 20) >> 16 & 0xFF, 0xFFu);
    EXPECT_EQ(Pixel(image, 30, 15) >> 24, 0u);
    EXPECT_EQ(Pixel(image, 30, 30) >> 24, 0u);
}

}  // namespace
