// The information bar's behaviour without its component: flash and fade,
// progress and CANCEL, and the tick that collects a finished task.

#include "SoundDesign/InfoBarModel.h"

#include "SoundDesignFixture.h"

#include <cmath>
#include <future>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Drives the bar's model without a window: its geometry and colours, the contrast of its text, and
// one task followed from start to fade-out. The observer forwards controller state changes to the
// bar and counts them. The test calls Tick itself with the controller as argument, so no real
// timer is involved. The observer holds the bar by reference, so the bar must outlive it.
struct BarObserver : ObserverSoundDesigner
{
    explicit BarObserver(InfoBarModel& bar) : mBar(bar) {}
    void OnPackChanged() override {}
    void OnStateChanged(int) override
    {
        mBar.OnStateChanged();
        ++mNotified;
    }
    InfoBarModel& mBar;
    int mNotified = 0;
};

TEST(InfoBarModel, GeometryAndColours)
{
    // Full progress spans three quarters of the width: 401 * 0.75 * 0.5 is 150.375, which gives
    // 150. Progress of 1.3 is held at 1, and NaN gives 0.
    EXPECT_EQ(InfoBarModel::ProgressWidth(401, 0.5), 150);
    EXPECT_EQ(InfoBarModel::ProgressWidth(400, 1.3), 300);
    EXPECT_EQ(InfoBarModel::ProgressWidth(400, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(InfoBarModel::LabelBounds(400, 30, true), (BarRect{0, 0, 300, 30}));
    EXPECT_EQ(InfoBarModel::LabelBounds(400, 30, false), (BarRect{0, 0, 400, 30}));
    EXPECT_EQ(InfoBarModel::CancelBounds(400, 30), (BarRect{300, 0, 100, 30}));
    EXPECT_EQ(InfoBarModel::LevelColour(0, 0), 0xFFFF0000u);
    EXPECT_EQ(InfoBarModel::LevelColour(1, 0), 0xFF008000u);
    EXPECT_EQ(InfoBarModel::LevelColour(2, 0), 0xFFFFA500u);
    EXPECT_EQ(InfoBarModel::LevelColour(7, 0xFF123456u), 0xFF123456u);
}

// Relative luminance as WCAG defines it; alpha is ignored, black gives 0 and white 1.
double Luminance(uint32_t colour)
{
    double sum = 0.0;
    const std::pair<int, double> channels[] = {{16, 0.2126}, {8, 0.7152}, {0, 0.0722}};
    for (const auto& [shift, weight] : channels)
    {
        const double c = ((colour >> shift) & 0xFF) / 255.0;
        sum += weight * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The lighter colour goes on top, so argument order does not matter; black and white give 1.05 /
// 0.05 = 21.
double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every message colour, at every step of its fade to black, keeps its text readable.
TEST(InfoBarModel, TheMessageTextReadsOnEveryColourOfTheFade)
{
    EXPECT_EQ(InfoBarModel::ReadableTextColour(0xFFFFA500u), InfoBarModel::kBlack);
    EXPECT_EQ(InfoBarModel::ReadableTextColour(0xFF008000u), 0xFFFFFFFFu);
    EXPECT_EQ(InfoBarModel::ReadableTextColour(InfoBarModel::kBlack), 0xFFFFFFFFu);
    for (const int level : {0, 1, 2})
        for (int step = 0; step <= 20; ++step)
        {
            const uint32_t colour = InfoBarModel::LevelColour(level, 0);
            // Step 0 keeps the full colour and step 20 leaves black; at step 10 a channel of 255
            // becomes 128.
            const double keep = 1.0 - step / 20.0;
            uint32_t faded = 0xFF000000u;
            for (const int shift : {16, 8, 0})
                faded |= static_cast<uint32_t>(std::lround(((colour >> shift) & 0xFF) * keep)) << shift;
            EXPECT_GE(Contrast(InfoBarModel::ReadableTextColour(faded), faded), 4.5)
                << "level " << level << " step " << step;
        }
}

TEST_F(ControllerTest, TheBarFlashesTheMessageCollectsTheTaskAndFadesToBlack)
{
    InfoBarModel bar;
    BarObserver observer(bar);
    mController->AddObserver(&observer);
    EXPECT_FALSE(bar.IsTimerRunning());

    // The task blocks on this future, so the first tick is sure to meet a running task.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    mController->StartTask([this, released] {
        released.wait();
        mController->SetStatus("Done here", StatusInfo);
    });
    EXPECT_TRUE(bar.IsCancelVisible());
    EXPECT_TRUE(bar.Tick(*mController));
    EXPECT_TRUE(bar.IsCancelVisible());
    EXPECT_EQ(bar.GetFadeAlpha(), 0.f);

    release.set_value();
    // The tick collects only a finished task, so the wait has to come first.
    WaitUntilFinished();
    const int before = observer.mNotified;
    bar.Tick(*mController);
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    EXPECT_EQ(observer.mNotified, before + 1);
    EXPECT_EQ(bar.GetText(), "Done here");
    EXPECT_EQ(bar.BackgroundColour(), 0xFF008000u);

    // Counts the ticks that return true; the one that ends the loop is not counted.
    int ticks = 0;
    while (bar.Tick(*mController))
        ++ticks;
    // About 0.3 s at the nominal interval.
    EXPECT_EQ(ticks, 100);
    EXPECT_FALSE(bar.IsCancelVisible());
    EXPECT_EQ(bar.BackgroundColour(), 0xFF000000u);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
