/*
 * Turns values reported by the engine and mouse positions into step numbers, and works out what a
 * step column looks like. The functions keep no state and can be called in any order, since each
 * result depends on the arguments alone. Values outside 0 to 1 are clamped before they are scaled,
 * so a step number cannot leave the row.
 */
#include "UISpecial/Sequencer/StepSequencerModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special::StepSequencerModel
{

int ActiveSteps(float lengthValue, int minStep, int steps)
{
    const float v = std::isfinite(lengthValue) ? std::clamp(lengthValue, 0.0f, 1.0f) : 0.0f;
    const int low = std::clamp(minStep, 0, std::max(steps, 0));
    // With minStep 1 and 16 steps, 0.5 gives 1 + 15 * 0.5 = 8.5, which rounds to 9.
    const float active = static_cast<float>(low) + static_cast<float>(steps - low) * v;
    return std::clamp(static_cast<int>(std::round(active)), low, std::max(steps, 0));
}

int PlayingStep(float positionValue, int steps)
{
    if (steps <= 0 || !std::isfinite(positionValue))
        return 0;
    const float scaled = std::clamp(positionValue, 0.0f, 1.0f) * static_cast<float>(steps);
    // A position of exactly 1.0 scales to steps itself, one past the last index, so 16 steps yield
    // 15.
    return std::clamp(static_cast<int>(scaled), 0, steps - 1);
}

int StepAt(const std::vector<int>& leftEdges, int x)
{
    if (leftEdges.empty())
        return 0;
    std::size_t step = 0;
    // The search stops at the first edge beyond x, so the edges must be ascending.
    for (std::size_t i = 1; i < leftEdges.size() && leftEdges[i] <= x; ++i)
        step = i;
    return static_cast<int>(step);
}

float ValueAt(int y, int height)
{
    if (height <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(height - y) / static_cast<float>(height), 0.0f, 1.0f);
}

std::vector<std::pair<int, float>> LineValues(int a, float va, int b, float vb)
{
    if (a > b)
    {
        std::swap(a, b);
        std::swap(va, vb);
    }
    std::vector<std::pair<int, float>> values;
    if (a == b)
    {
        // One step has no slope, and dividing by the span would divide by zero; the second value
        // wins.
        values.emplace_back(b, vb);
        return values;
    }
    const int span = b - a;
    values.reserve(static_cast<std::size_t>(span) + 1);
    for (int k = 0; k <= span; ++k)
        values.emplace_back(a + k, va + static_cast<float>(k) * (vb - va) / static_cast<float>(span));
    return values;
}

uint8_t ColumnAlpha(uint8_t alpha, int step, bool uniform)
{
    if (uniform || (step / kStepsPerGroup) % 2 == 0)
        return alpha;
    return static_cast<uint8_t>(std::min(255L, std::lround(static_cast<float>(alpha) * kGroupAlphaScale)));
}

int TrailStart(int rightEdge, int stepWidth, int playingStep)
{
    if (playingStep < kTrailSteps)
        return 0;
    return rightEdge - kTrailSteps * stepWidth;
}

}  // namespace Quarvin::JuceQuarvinLib::Special::StepSequencerModel
