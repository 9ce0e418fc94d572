#pragma once
// What the sound-design window's information bar shows, apart from its
// component: the status message in its level's colour fading to black, the
// running task's progress, the CANCEL button, and the collection of a
// finished task on the bar's timer tick.

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SoundDesignerModeController;

struct BarRect
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool operator==(const BarRect& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
    }
};

class InfoBarModel
{
public:
    static constexpr uint32_t kBlack = 0xFF000000;
    static constexpr uint32_t kAccent = 0xFF03BCFA;
    static constexpr int kTickMilliseconds = 3;
    static constexpr float kFadeStep = 0.0075f;

    // The message colour of a status level (0 red, 1 green, 2 orange); other
    // levels keep the current one.
    static uint32_t LevelColour(int level, uint32_t current);

    // Any notification: the message shows fully and the timer (re)starts.
    void OnStateChanged();
    // One timer tick: takes the status, collects a finished task (which
    // notifies every observer) and fades when no task runs. False when the
    // timer is to stop.
    bool Tick(SoundDesignerModeController& controller);

    bool IsTimerRunning() const { return mTimerRunning; }
    bool IsCancelVisible() const { return mCancelVisible; }
    float GetFadeAlpha() const { return mFadeAlpha; }
    uint32_t GetMessageColour() const { return mMessageColour; }
    const std::string& GetText() const { return mText; }

    // The bar's colour: the message colour overlaid with black of the fade's alpha.
    uint32_t BackgroundColour() const;
    // Black or white, whichever reads better on the colour: the message
    // colours are bright (orange, red), so white alone is not enough.
    static uint32_t ReadableTextColour(uint32_t background);
    // Width of the progress fill: three quarters of the bar at progress 1.
    static int ProgressWidth(int width, double progress);
    static BarRect LabelBounds(int width, int height, bool taskRunning);
    static BarRect CancelBounds(int width, int height);

private:
    std::string mText = "Please select a Pack and press Validate";
    uint32_t mMessageColour = kBlack;
    float mFadeAlpha = 0.f;
    bool mCancelVisible = false;
    bool mTimerRunning = false;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
