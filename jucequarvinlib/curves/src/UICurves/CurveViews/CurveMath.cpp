/*
 * Turns curve values and mouse or tracking positions into indices, pixel rows, gradient stops and
 * edited curves. Positions from -1 to 1 go through IndexOf, values are limited by SanitizeValue,
 * and the Draw functions write limited values straight into the vector they are given. For the
 * trail, UpdateTracking must run before TrackingStops, since the stops are read from the ages and
 * direction it leaves in TrackingState. CurveHistory is separate and moves whole copies of a curve
 * between two stacks.
 */
#include "UICurves/CurveViews/CurveMath.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::CurveMath
{

int QuantizeSteps(int index)
{
    // An index outside the table gives 0, the same as quantisation off.
    static constexpr int kSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
    return index >= 0 && index < 8 ? kSteps[index] : 0;
}

int QuantizedIndex(int i, int steps, int count)
{
    if (count <= 0)
        return 0;
    // With 16 steps q is 3, so i = 7 falls in block 7 / 3 = 2 and reads index 6. With 0 steps q is
    // 1 and i comes back unchanged, apart from the clamp.
    const float q = steps > 0 ? 48.0f / static_cast<float>(steps) : 1.0f;
    // More than 48 steps would make the width 0 and the division below fail, hence the minimum of
    // 1.
    const int width = std::max(1, static_cast<int>(q));
    const int index = static_cast<int>(static_cast<float>(i / width) * q);
    return std::clamp(index, 0, count - 1);
}

// The finite test must come first, because clamping a NaN leaves it a NaN.
float SanitizeValue(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

int ValueY(float value, int height)
{
    // The axis is flipped: 1 is row 0 and -1 is row height. At height 200 a value of 0.5 gives row
    // 50.
    const float y = (0.5f - 0.5f * SanitizeValue(value)) * static_cast<float>(height);
    return std::clamp(static_cast<int>(y), 0, std::max(0, height));
}

int IndexOf(float nx, float halfRange)
{
    // halfRange is (N - 1) / 2 for N values: with 101 values it is 50, so 0 maps to index 50 and 1
    // to index 100. The result is not limited to a curve's size, so callers must bound it
    // themselves.
    const float index = (SanitizeValue(nx) + 1.0f) * halfRange;
    return std::isfinite(index) ? static_cast<int>(std::lround(std::clamp(index, 0.0f, 1.0e6f))) : 0;
}

void UpdateTracking(TrackingState& state, float value, float halfRange)
{
    const int n = static_cast<int>(state.ages.size());
    // Ages grow by one per call, not by time, and stop at 100, where AgeAlpha reaches 0.
    for (int& age : state.ages)
        age = std::min(100, age + 1);
    if (!std::isfinite(value))
        value = 0.0f;
    int direction = 0;
    // Undoes the direction offset: 100.5 is position 0.5 moving forward, -99.5 is position 0.5
    // moving backward.
    if (value > 50.0f)
    {
        direction = 1;
        value -= 100.0f;
    }
    else if (value < -50.0f)
    {
        direction = -1;
        value += 100.0f;
    }
    state.direction = direction;
    if (n == 0)
        return;
    // d is the new index and b the previous one; the indices passed between them get age 0.
    const int d = std::clamp(IndexOf(value, halfRange), 0, n - 1);
    const int b = std::clamp(state.index, 0, n - 1);
    const auto clear = [&](int from, int to) {
        for (int i = std::max(0, from); i <= std::min(n - 1, to); ++i)
            state.ages[static_cast<std::size_t>(i)] = 0;
    };
    if (direction == 0)
        clear(0, n - 1);
    else if (b == d)
        clear(b, b);
    else if (b < d)
    {
        if (direction == 1)
            clear(b, d);
        else
        {
            clear(0, b - 1);
            clear(d, n - 1);
        }
    }
    else
    {
        if (direction == -1)
            clear(d, b);
        else
        {
            // Moving forward to a lower index means the position wrapped. With n = 10, b = 8 and d
            // = 2, indices 8, 9, 0 and 1 are cleared. The backward wrap above mirrors this.
            clear(b, n - 1);
            clear(0, d - 1);
        }
    }
    state.index = d;
}

uint8_t AgeAlpha(int age)
{
    const double opacity = 1.0 - 0.01 * age;
    if (opacity <= 0.0)
        return 0;
    if (opacity >= 1.0)
        return 255;
    return static_cast<uint8_t>(std::lround(opacity * 255.0));
}

std::vector<GradientStop> TrackingStops(const TrackingState& state)
{
    const int n = static_cast<int>(state.ages.size());
    if (state.direction == 0 || n == 0)
        return {{0.0f, 255}, {1.0f, 255}};
    const auto age = [&](int i) { return state.ages[static_cast<std::size_t>(i)]; };
    const auto at = [&](int i) { return static_cast<float>(i) / static_cast<float>(n); };
    // Both ends get a stop first, so the gradient covers the full width even if the walk below
    // adds none.
    std::vector<GradientStop> stops = {{0.0f, AgeAlpha(age(0))}, {1.0f, AgeAlpha(age(n - 1))}};
    bool inside = false;
    int counter = 0;
    const int step = state.direction > 0 ? 1 : -1;
    // Walks in the direction of travel, where ages fall towards the newest position. Forward ages
    // {100, 2, 1, 0, 100} add alpha 0 at 0.0, then 255 at 0.6 and 0 at 0.8.
    for (int a = step > 0 ? 0 : n - 1; step > 0 ? a <= n - 2 : a >= 1; a += step)
    {
        const int b = a + step;
        if (!inside && age(b) < age(a))
        {
            stops.push_back({at(a), AgeAlpha(age(a))});
            inside = true;
            counter = 0;
        }
        else if (counter >= 11 && age(b) < age(a))
        {
            // Extra stops along a long trail are at least 11 indices apart, which keeps the list
            // short.
            stops.push_back({at(a), AgeAlpha(age(b))});
            counter = 0;
        }
        if (age(a) < age(b))
        {
            // The age jumps up just past the newest position, so two neighbouring stops make a
            // hard edge there.
            stops.push_back({at(a), AgeAlpha(age(a))});
            stops.push_back({at(b), AgeAlpha(age(b))});
            inside = false;
            counter = 0;
        }
        ++counter;
    }
    return stops;
}

namespace
{
bool Range(const std::vector<float>& work, int i0, int i1)
{
    // i1 > i0 also keeps the divisor i1 - i0 in the shape functions from being zero.
    return i0 >= 0 && i1 > i0 && i1 < static_cast<int>(work.size());
}
}  // namespace

void DrawLine(std::vector<float>& values, float x0, float y0, float x1, float y1, float halfRange)
{
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int i0 = IndexOf(x0, halfRange);
    const int i1 = IndexOf(x1, halfRange);
    // Written as a negation so that a NaN halfRange is refused too.
    if (x1 == x0 || !(halfRange > 0.0f))
        return;
    // Change per index: from (-1, -1) to (0, 1) with halfRange 50 it is 2 / 50 = 0.04.
    const float slope = (y1 - y0) / (halfRange * (x1 - x0));
    for (int i = std::max(0, i0); i <= std::min(i1, static_cast<int>(values.size()) - 1); ++i)
        values[static_cast<std::size_t>(i)] = SanitizeValue(y0 + static_cast<float>(i - i0) * slope);
}

void DrawExponential(std::vector<float>& work, int i0, int i1, float amplitude, float curvature)
{
    if (!Range(work, i0, i1))
        return;
    const double k = curvature;
    const double norm = 1.0 - std::exp(-k);
    for (int i = i0; i <= i1; ++i)
    {
        const double t = static_cast<double>(i - i0) / static_cast<double>(i1 - i0);
        // Runs from 0 to amplitude. With curvature 2 the midpoint is already at about 0.73 of it;
        // curvature 0 makes norm 0 and falls back to a straight line.
        const double v = norm != 0.0 ? (1.0 - std::exp(-k * t)) * amplitude / norm : amplitude * t;
        work[static_cast<std::size_t>(i)] = SanitizeValue(static_cast<float>(v));
    }
}

void DrawSine(std::vector<float>& work, int i0, int i1, float amplitude)
{
    if (!Range(work, i0, i1))
        return;
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = i0; i <= i1; ++i)
        work[static_cast<std::size_t>(i)] = SanitizeValue(static_cast<float>(
            std::sin(kTwoPi * static_cast<double>(i - i0) / static_cast<double>(i1 - i0)) * amplitude));
}

void DrawRandom(std::vector<float>& work, const std::vector<float>& curve, int i0, int i1, float amplitude,
                uint32_t& state)
{
    if (!Range(work, i0, i1) || curve.size() != work.size())
        return;
    for (int i = i0; i <= i1; ++i)
    {
        // The state read as a signed number spans about ±2^31, so the noise stays within about
        // ±0.215 times the amplitude.
        const auto noise = static_cast<double>(static_cast<int32_t>(state)) * (static_cast<double>(amplitude) * 1e-10);
        work[static_cast<std::size_t>(i)] =
            SanitizeValue(static_cast<float>(curve[static_cast<std::size_t>(i)] + noise));
        state = state * 196314165u + 907633515u;
    }
}

void DrawSquare(std::vector<float>& work, int i0, int i1, float amplitude)
{
    if (!Range(work, i0, i1))
        return;
    // For 0 to 5 the middle is 2.5: indices 0 to 2 are low, 3 to 5 high.
    const double middle = i0 + (i1 - i0) * 0.5;
    for (int i = i0; i <= i1; ++i)
        work[static_cast<std::size_t>(i)] = SanitizeValue(i < middle ? -amplitude : amplitude);
}

bool CurveHistory::Record(const std::vector<float>& curve)
{
    if (!mUndo.empty() && mUndo.back() == curve)
        return false;
    mUndo.push_back(curve);
    // Replaces the whole redo stack, so curves undone earlier can't come back after a new edit.
    mRedo.assign(1, curve);
    return true;
}

bool CurveHistory::Undo(std::vector<float>& curve)
{
    // The oldest entry stays, because it is the state to return to. With A then B recorded, undo
    // moves B to the redo stack and hands back A.
    if (mUndo.size() <= 1)
        return false;
    mRedo.push_back(mUndo.back());
    mUndo.pop_back();
    curve = mUndo.back();
    return true;
}

bool CurveHistory::Redo(std::vector<float>& curve)
{
    if (mRedo.empty())
        return false;
    curve = mRedo.back();
    mRedo.pop_back();
    mUndo.push_back(curve);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::CurveMath
