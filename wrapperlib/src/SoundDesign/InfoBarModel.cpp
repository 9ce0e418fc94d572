/*
 * Keeps the state behind a status bar and derives its colours and geometry. A notification resets
 * the fade and starts the timer; each tick then pulls text and level from the controller and
 * either collects a finished task, waits for a running one or advances the fade. The caller keeps
 * ticking until Tick returns false. Colours are computed on demand from the stored message colour
 * and alpha, and the static helpers depend on their arguments alone.
 */
#include "SoundDesign/InfoBarModel.h"

#include "SoundDesign/SoundDesignerModeController.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

uint32_t InfoBarModel::LevelColour(int level, uint32_t current)
{
    switch (level)
    {
    case StatusError: return 0xFFFF0000;
    case StatusInfo: return 0xFF008000;
    case StatusWarning: return 0xFFFFA500;
    default: return current;
    }
}

void InfoBarModel::OnStateChanged()
{
    mCancelVisible = true;
    mFadeAlpha = 0.f;
    mTimerRunning = true;
}

bool InfoBarModel::Tick(SoundDesignerModeController& controller)
{
    // The status is read before a finished task is collected, so a text set during collection
    // appears on the next tick.
    const auto [text, level] = controller.GetStatus();
    mText = text;
    mMessageColour = LevelColour(level, mMessageColour);
    switch (controller.GetTaskState())
    {
    case TaskFinished:
        // Observers hear of it, this bar included (which restarts the fade).
        controller.CollectFinishedTask();
        break;
    case TaskRunning:
        break;
    default:
        mCancelVisible = false;
        mFadeAlpha += kFadeStep;
        // From 0, steps of 0.0075 need about 100 ticks to get here; the alpha then jumps to 1,
        // which makes the background fully black.
        if (mFadeAlpha >= 0.75f)
        {
            mFadeAlpha = 1.f;
            mTimerRunning = false;
        }
        break;
    }
    // Read after the switch, so a restart triggered by the collection above keeps the timer going.
    return mTimerRunning;
}

uint32_t InfoBarModel::BackgroundColour() const
{
    // Black over the colour: each channel scaled by (1 - alpha), opaque.
    const float keep = 1.f - std::clamp(mFadeAlpha, 0.f, 1.f);
    uint32_t out = 0xFF000000;
    for (const int shift : {16, 8, 0})
    {
        const auto channel = static_cast<float>((mMessageColour >> shift) & 0xFF);
        // Orange 0xFFFFA500 at alpha 0.5 gives 127.5 and 82.5, rounded to 128 and 83, hence
        // 0xFF805300.
        out |= static_cast<uint32_t>(std::lround(channel * keep)) << shift;
    }
    return out;
}

uint32_t InfoBarModel::ReadableTextColour(uint32_t background)
{
    // Relative luminance as the web contrast guidelines define it.
    double luminance = 0.0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    const int shifts[] = {16, 8, 0};
    for (int i = 0; i < 3; ++i)
    {
        const double c = static_cast<double>((background >> shifts[i]) & 0xFF) / 255.0;
        luminance += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    const double onWhite = 1.05 / (luminance + 0.05);
    const double onBlack = (luminance + 0.05) / 0.05;
    // Pure red has a luminance of 0.2126, so white reaches about 4.0 and black about 5.3: black
    // wins. A tie goes to white.
    return onBlack > onWhite ? kBlack : 0xFFFFFFFF;
}

int InfoBarModel::ProgressWidth(int width, double progress)
{
    const double full = std::round(width * 0.75);
    // NaN and infinity must be caught before the cast to int, which is undefined for them. Width
    // 200 gives 75 at progress 0.5 and stays at 150 above 1.
    if (!std::isfinite(progress) || progress <= 0.0)
        return 0;
    return static_cast<int>(std::min(full, std::round(width * 0.75 * progress)));
}

BarRect InfoBarModel::LabelBounds(int width, int height, bool taskRunning)
{
    return {0, 0, taskRunning ? static_cast<int>(width * 0.75) : width, height};
}

BarRect InfoBarModel::CancelBounds(int width, int height)
{
    // The left edge truncates exactly as the label width does while a task runs, so the two
    // rectangles meet without overlapping.
    return {static_cast<int>(0.75 * width), 0, static_cast<int>(width * 0.25), height};
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
