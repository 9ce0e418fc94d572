/*
 * Holds the rules that keep sample and loop markers in order, and the geometry that places and
 * finds them. ApplyOutsideChange and ApplyDrag change nothing themselves: they return the moves to
 * carry out, with pushed markers before the one that was asked for. SMarkerView converts between
 * positions and pixels, MarkerShape builds the handles from it, and HitTest tries those handles
 * before falling back to the distance from a line. No state is kept between calls.
 */
#include "UISamples/Markers/MarkerModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{

float ClampPosition(float value)
{
    // Only NaN differs from itself. It has to be caught first, since std::clamp would hand it back
    // unchanged.
    if (!(value == value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

std::vector<SMarkerMove> ApplyOutsideChange(const SMarkerPositions& positions, EMarker marker, float value,
                                            float minLoop)
{
    if (!(value == value))
        value = 0.0f;
    const float s = positions[EMarker::kStart];
    const float e = positions[EMarker::kEnd];
    const float ls = positions[EMarker::kLoopStart];
    const float le = positions[EMarker::kLoopEnd];
    std::vector<SMarkerMove> moves;
    switch (marker)
    {
    case EMarker::kStart:
    {
        // The inner max keeps the upper bound from falling below 0, as std::clamp needs ordered
        // bounds. With e = 0.3 and minLoop = 0.1, a value of 0.5 becomes 0.2.
        const float next = std::clamp(value, 0.0f, std::max(e - minLoop, 0.0f));
        if (ls < next)
            moves.push_back({EMarker::kLoopStart, next});
        // Both loop markers can land on the same position here; ApplyDrag keeps minLoop between
        // them instead.
        if (le < next)
            moves.push_back({EMarker::kLoopEnd, next});
        moves.push_back({marker, next});
        break;
    }
    case EMarker::kEnd:
    {
        const float lower = std::min(s + minLoop, 1.0f);
        // The lower bound holds the end at least minLoop after the start, up to 1: with s = 0.4
        // and minLoop = 0.1, a value of 0.3 becomes 0.5.
        const float next = value < lower ? lower : std::min(value, 1.0f);
        if (le > next)
            moves.push_back({EMarker::kLoopEnd, next});
        if (ls > next)
            moves.push_back({EMarker::kLoopStart, next});
        moves.push_back({marker, next});
        break;
    }
    case EMarker::kLoopStart:
        // The outer max lets the sample start win when the loop end leaves no room for minLoop; in
        // the loop end case the outer min lets the sample end win.
        moves.push_back({marker, std::max(std::min(value, le - minLoop), s)});
        break;
    case EMarker::kLoopEnd:
        moves.push_back({marker, std::min(std::max(value, ls + minLoop), e)});
        break;
    case EMarker::kNone:
        break;
    }
    return moves;
}

SDragResult ApplyDrag(const SMarkerPositions& positions, EMarker marker, float v, float minLoop,
                      bool preserveLoopSize, float savedLoopLength)
{
    const float s = positions[EMarker::kStart];
    const float e = positions[EMarker::kEnd];
    const float ls = positions[EMarker::kLoopStart];
    const float le = positions[EMarker::kLoopEnd];
    SDragResult result;
    switch (marker)
    {
    case EMarker::kStart:
    {
        const float next = v < 0.0f ? 0.0f : std::min(v, std::min(e - minLoop, 1.0f));
        float loopStart = ls;
        if (ls < next)
        {
            loopStart = next;
            result.moves.push_back({EMarker::kLoopStart, next});
            result.pushedLoop = true;
        }
        // Keeps the shortest loop ahead of the new start: with next = 0.5 and minLoop = 0.1, a
        // loop end at 0.55 is pushed to 0.6.
        if (le < next + minLoop)
        {
            result.moves.push_back({EMarker::kLoopEnd, next + minLoop});
            result.pushedLoop = true;
        }
        // This can be a second move for the loop end, so moves must be applied in order for it to
        // prevail. With the loop start pushed to 0.5, a saved length of 0.2 and e = 0.6, the loop
        // end stops at 0.6.
        if (preserveLoopSize)
            result.moves.push_back({EMarker::kLoopEnd, std::min(loopStart + savedLoopLength, e)});
        result.moves.push_back({marker, next});
        break;
    }
    case EMarker::kEnd:
    {
        const float lower = std::max(s + minLoop, 0.0f);
        const float next = v < lower ? lower : std::min(v, 1.0f);
        // The loop start gives way first, to leave minLoop before the new end: with next = 0.5 and
        // minLoop = 0.1, a loop start at 0.45 moves to 0.4.
        if (ls > next - minLoop)
        {
            result.moves.push_back({EMarker::kLoopStart, next - minLoop});
            result.pushedLoop = true;
        }
        if (le > next)
        {
            result.moves.push_back({EMarker::kLoopEnd, next});
            result.pushedLoop = true;
        }
        result.moves.push_back({marker, next});
        break;
    }
    case EMarker::kLoopStart:
    {
        const float wanted = std::max(s, v);
        float loopEnd = le;
        if (preserveLoopSize)
        {
            // The new loop end is settled first because it limits the start below. With wanted =
            // 0.7, a saved length of 0.2 and e = 0.8, it is capped at 0.8 and the loop shrinks to
            // 0.1.
            loopEnd = std::min(savedLoopLength + wanted, e);
            result.moves.push_back({EMarker::kLoopEnd, loopEnd});
        }
        result.moves.push_back({marker, std::min(wanted, std::max(0.0f, loopEnd - minLoop))});
        break;
    }
    case EMarker::kLoopEnd:
        // Here the outer max lets the shortest loop win over the sample end, the reverse of
        // ApplyOutsideChange.
        result.moves.push_back({marker, std::max(std::min(ls + minLoop, 1.0f), std::min(e, v))});
        break;
    case EMarker::kNone:
        break;
    }
    return result;
}

float MinLoopFromFrames(int frames, float minLoopFrames)
{
    // The negated test covers NaN as well as 0 and below. 64 frames out of 6400 give 0.01, and a
    // shortest loop longer than the sample gives 1.
    if (frames < 1 || !(minLoopFrames > 0.0f))
        return 0.0f;
    // Never below 0: a negative shortest loop would let the loop end pass the loop start.
    return std::min(1.0f, minLoopFrames / float(frames));
}

float MinLoopFromMs(double frames, double sampleRate, float minLoopMs)
{
    // Rejects NaN and infinity before the division. As an example, 10 ms at 48000 Hz are 480
    // frames, which is 0.01 of a sample of 48000 frames.
    if (!(frames >= 1.0) || !std::isfinite(frames) || !std::isfinite(sampleRate))
        return 0.0f;
    // Never below 0 (a record without a usable rate, a negative attribute):
    // a negative shortest loop would let the loop end pass the loop start.
    return std::clamp(float(sampleRate * 0.001 * double(minLoopMs) / frames), 0.0f, 1.0f);
}

bool STriangle::Contains(float x, float y) const
{
    const auto cross = [&](std::size_t a, std::size_t b) {
        return (p[b].first - p[a].first) * (y - p[a].second) - (p[b].second - p[a].second) * (x - p[a].first);
    };
    const float c0 = cross(0, 1), c1 = cross(1, 2), c2 = cross(2, 0);
    const bool anyNegative = c0 < 0 || c1 < 0 || c2 < 0;
    const bool anyPositive = c0 > 0 || c1 > 0 || c2 > 0;
    // Each cross product tells on which side of an edge the point lies. Mixed signs mean outside;
    // zero counts for neither side, so points on an edge are inside, and the corners may run in
    // either direction.
    return !(anyNegative && anyPositive);
}

float SMarkerView::X(float position) const
{
    if (!(zoomWidth > 0.0f))
        return margin;
    // With zoomStart 0.25, zoomWidth 0.5, drawingWidth 200 and margin 10, position 0.5 lands at
    // 0.25 * 200 / 0.5 + 10 = 110.
    return (position - zoomStart) * drawingWidth / zoomWidth + margin;
}

float SMarkerView::PositionAt(float x) const
{
    if (!(drawingWidth > 0.0f))
        return zoomStart;
    // The inverse of X: 110 gives 100 * 0.5 / 200 + 0.25 = 0.5. The result isn't clamped, so
    // pixels outside the drawing can give positions below 0 or above 1.
    return (x - margin) * zoomWidth / drawingWidth + zoomStart;
}

STriangle MarkerShape(const SMarkerView& view, EMarker marker, float position)
{
    const float x = view.X(position);
    const float h = view.height;
    const float r = view.ratio;
    // Height of the loop handles' tip: with h = 100 and r = 0.1 it is 95, the middle of the
    // handle's side, for full handles, and otherwise 100, level with the bottom edge.
    const float t = view.fullLoopHandles ? h * (1.0f - r / 2.0f) : h;
    switch (marker)
    {
    case EMarker::kStart:
        return {{{{x, h * r}, {x + h * r, h * r / 2.0f}, {x, 0.0f}}}};
    case EMarker::kEnd:
        return {{{{x, h * r}, {x - h * r, h * r / 2.0f}, {x, 0.0f}}}};
    case EMarker::kLoopStart:
        return {{{{x, h * (1.0f - r)}, {x, h}, {x + h * r, t}}}};
    case EMarker::kLoopEnd:
    default:
        return {{{{x, h * (1.0f - r)}, {x, h}, {x - h * r, t}}}};
    }
}

SMarkerShapes MarkerShapes(const SMarkerView& view, const SMarkerPositions& positions)
{
    SMarkerShapes shapes;
    for (int i = 0; i < 4; ++i)
        shapes[std::size_t(i)] = {MarkerShape(view, EMarker(i), positions[EMarker(i)])};
    return shapes;
}

EMarker HitTest(const SMarkerView& view, const SMarkerPositions& positions, float x, float y)
{
    return HitTest(view, positions, MarkerShapes(view, positions), x, y);
}

EMarker HitTest(const SMarkerView& view, const SMarkerPositions& positions, const SMarkerShapes& shapes, float x,
                float y)
{
    EMarker hit = EMarker::kNone;
    // The search stops at the first match, so where handles overlap the lower index wins.
    for (int i = 0; i < 4 && hit == EMarker::kNone; ++i)
        for (const STriangle& t : shapes[std::size_t(i)])
            if (t.Contains(x, y))
            {
                hit = EMarker(i);
                break;
            }
    if (hit == EMarker::kNone)
    {
        // Off the handles, a marker line can be grabbed within one handle width: 10 pixels for
        // height 100 and ratio 0.1. The upper half reaches only start and end, the lower half only
        // the loop markers, and the first of the pair wins if both are near.
        const float tolerance = view.height * view.ratio;
        const bool upper = y <= view.height / 2.0f;
        const EMarker first = upper ? EMarker::kStart : EMarker::kLoopStart;
        const EMarker second = upper ? EMarker::kEnd : EMarker::kLoopEnd;
        if (std::abs(view.X(positions[first]) - x) < tolerance)
            hit = first;
        else if (std::abs(view.X(positions[second]) - x) < tolerance)
            hit = second;
    }
    // Markers on top of each other: pick the one that can be pulled apart.
    const float xs = view.X(positions[EMarker::kStart]);
    // A start at pixel 0 with the end at most 1.5 pixels to its right would hide the end, so the
    // end is taken instead.
    if (hit == EMarker::kStart && xs == 0.0f && view.X(positions[EMarker::kEnd]) <= xs + 1.5f)
        hit = EMarker::kEnd;
    const float xls = view.X(positions[EMarker::kLoopStart]);
    // The same for a loop start held against the sample start: it has no room to the left, so the
    // loop end on top of it is taken.
    if (hit == EMarker::kLoopStart && xls <= xs + 1.5f && view.X(positions[EMarker::kLoopEnd]) <= xls + 1.5f)
        hit = EMarker::kLoopEnd;
    return hit;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
