/*
 * Computes where each key lies in pixels and answers pointer and marker questions from those
 * rectangles. The functions keep no state: ComputeKeyBounds fills an array indexed by note number,
 * and RootMarkerBounds, KeyAt and ChooseMode read it, so it must be filled first with the same
 * layout. ChooseMode also expects the key under the pointer in its input, which is the answer
 * KeyAt gives. The black key walk relies on a white first key, a condition CheckKeys tests.
 */
#include "UISpecial/Keyboard/KeyboardSelectorModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::Special::KeyboardSelectorModel
{

bool IsWhite(int note)
{
    // The second modulo brings negative notes into 0..11: -1 becomes 11, a white key.
    const int pitch = ((note % 12) + 12) % 12;
    // Bits 0, 2, 4, 5, 7, 9 and 11 of the mask are set, one for each white pitch from C to B. Note
    // 61 has pitch 1, whose bit is clear, so it is black.
    return ((0xAB5 >> pitch) & 1) != 0;
}

int WhiteCount(int firstKey, int nbKeys)
{
    int count = 0;
    for (int n = firstKey; n < firstKey + nbKeys; ++n)
        count += IsWhite(n) ? 1 : 0;
    return count;
}

int NoteOf(float value)
{
    // NaN would pass through the clamp and make the integer cast undefined. Both infinities also
    // read as 0.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value * 128.0f), 0.0f, 127.0f));
}

float ValueOf(int note)
{
    // NoteOf undoes this for each note: 60 / 127 x 128 is 60.47, which truncates to 60, while 127
    // gives 128 and is clamped back to 127.
    return static_cast<float>(note) / 127.0f;
}

std::string CheckKeys(int firstKey, int nbKeys)
{
    // No keys leave nothing to divide the width by.
    if (nbKeys < 1)
        return "nb-keys must be at least 1";
    if (!IsWhite(firstKey))
        return "first key must be white";
    // The sum wraps to a byte for the colour test only. The range test below uses the full sum, so
    // keys that wrap are still refused.
    if (!IsWhite((firstKey + nbKeys - 1) & 0xFF))
        return "last key must be white";
    if (firstKey + nbKeys > 128)
        return "keys must be in [0,127]";
    return {};
}

void ComputeKeyBounds(const SKeyboardLayout& layout, float width, float keyboardHeight, KeyRects& rects)
{
    // Clearing first removes the keys of an earlier layout and leaves notes outside this one
    // empty.
    rects.fill(KeyRect{});
    if (layout.nbKeys <= 0)
        return;
    const int fullHeight = static_cast<int>(std::ceil(keyboardHeight));
    const int end = std::min(layout.firstKey + layout.nbKeys, 128);
    if (layout.constantSpaced)
    {
        const float e = width / static_cast<float>(layout.nbKeys);
        float p = 0.0f;
        for (int n = layout.firstKey; n < end; ++n)
        {
            // Left edges round down and right edges round up, so neighbours may share a pixel but
            // leave no gap: three keys over 10 pixels start at 0, 3 and 6, and the first ends at
            // 4.
            const int x = static_cast<int>(std::floor(p));
            p += e;
            rects[static_cast<std::size_t>(n)] = {x, 0, static_cast<int>(std::ceil(p)) - x, fullHeight};
        }
        return;
    }
    const int whites = WhiteCount(layout.firstKey, layout.nbKeys);
    if (whites == 0)
        return;
    const float e = width / static_cast<float>(whites);
    int previousRight = 0;
    int white = 0;
    for (int n = layout.firstKey; n < end; ++n)
    {
        if (!IsWhite(n))
            continue;
        // (k + 1) x width / whites - 1 without the drift of a running sum:
        // the last key ends at the widget's edge.
        const int right =
            static_cast<int>(std::ceil(static_cast<double>(white + 1) * width / static_cast<double>(whites) - 1.0));
        // Starting at the previous right edge leaves no gap between whites. Three keys over 100
        // pixels get right edges 33, 66 and 99.
        const int x = white == 0 ? 0 : previousRight;
        rects[static_cast<std::size_t>(n)] = {x, 0, right - x, fullHeight};
        previousRight = right;
        ++white;
    }
    const float bw = std::trunc(layout.blackWidth * e);
    const int blackHeight = static_cast<int>(std::ceil(keyboardHeight * layout.blackHeight));
    // Centre of the first black key in white key widths from the left, looked up by the first
    // key's pitch. The zeros belong to black pitches, which cannot start a keyboard.
    static const float kFirstCentre[12] = {0.95f, 0, 1.05f, 0, 1.9f, 0.9f, 0, 1.0f, 0, 1.1f, 0, 1.95f};
    const int pitch = layout.firstKey % 12;
    // No black key follows E or B directly, so from there the first one is two notes up.
    int note = layout.firstKey + (pitch == 4 || pitch == 11 ? 2 : 1);
    float c = kFirstCentre[pitch] * e;
    while (note < end)
    {
        const int left = static_cast<int>(std::floor(c - bw / 2.0f));
        const int right = static_cast<int>(std::ceil(c - bw / 2.0f + bw));
        rects[static_cast<std::size_t>(note)] = {left, 0, right - left, blackHeight};
        const int blackPitch = note % 12;
        const bool wide = blackPitch == 3 || blackPitch == 10;  // D# and A#
        // The steps of one octave, 1.1 three times and 1.85 twice, add up to 7 white widths, so
        // the pattern repeats without shifting. Changing one step means adjusting the others.
        c += (wide ? 1.85f : 1.1f) * e;
        note += wide ? 3 : 2;
    }
}

KeyRect RootMarkerBounds(const SKeyboardLayout& layout, const KeyRects& rects, int root, float width,
                         float keyboardHeight, float fadingBarRatio)
{
    if (root < layout.firstKey || root > layout.LastKey() || root > 127)
        return {};
    const int whites = WhiteCount(layout.firstKey, layout.nbKeys);
    if (whites == 0)
        return {};
    const float h = keyboardHeight;
    const float l = 0.15f * h;
    const float m = 0.7f * width / static_cast<float>(whites);
    const KeyRect& key = rects[static_cast<std::size_t>(root)];
    float cx = static_cast<float>(key.x + key.width / 2);
    float y = 0.0f;
    // Centres the marker in the strip below the black keys: with height 100 and black height 0.5
    // its top is (50 - 15) / 2 + 50 = 67.5.
    if (layout.blackHeight <= 0.5f)
        y = ((1.0f - layout.blackHeight) * h - l) / 2.0f + layout.blackHeight * h;
    else
    {
        // Centres it between the fading bar and the lower end of the black keys. A white root then
        // has black neighbours at this height, so the marker moves to the middle of the gap
        // between them; the end tests keep root - 1 and root + 1 inside the layout.
        y = ((layout.blackHeight + fadingBarRatio) * h - l) / 2.0f;
        if (IsWhite(root))
        {
            const int left = root == layout.firstKey ? 0 : rects[static_cast<std::size_t>(root - 1)].Right();
            const int right = root == layout.LastKey() ? static_cast<int>(width)
                                                       : rects[static_cast<std::size_t>(root + 1)].x;
            cx = static_cast<float>((left + right) / 2);
        }
    }
    const int x0 = static_cast<int>(std::floor(cx - m / 2.0f));
    const int y0 = static_cast<int>(std::floor(y));
    return {x0, y0, static_cast<int>(std::ceil(cx - m / 2.0f + m)) - x0, static_cast<int>(std::ceil(y + l)) - y0};
}

int KeyAt(const SKeyboardLayout& layout, const KeyRects& rects, int x)
{
    const int end = std::min(layout.firstKey + layout.nbKeys, 128);
    for (int n = layout.firstKey; n < end; ++n)
    {
        if (rects[static_cast<std::size_t>(n)].Right() < x)
            continue;
        // A white key's rectangle runs on beneath the next black one. With C at 0..19 and C# at
        // 12..26, x = 15 reaches C first but yields C#. An x left of the keyboard yields the first
        // key.
        if (IsWhite(n) && n + 1 < end && !IsWhite(n + 1) && rects[static_cast<std::size_t>(n + 1)].x < x)
            return n + 1;
        return n;
    }
    return std::min(layout.firstKey + layout.nbKeys, 127);
}

int ChooseMode(const SKeyboardLayout& layout, const KeyRects& rects, const SKeyboardRange& range,
               const SModeInput& input)
{
    const KeyRect& marker = input.rootMarker;
    // The marker gets a 5 pixel margin on each side. Without the empty test, a missing marker
    // would grow into a 10 by 10 area at the corner.
    if (input.rootBound && !marker.Empty() &&
        KeyRect{marker.x - 5, marker.y - 5, marker.width + 10, marker.height + 10}.Contains(input.x, input.y))
        return kModeRoot;
    if (static_cast<float>(input.y) < input.height * input.fadingBarRatio && input.fadesBound)
    {
        const int low = std::abs(rects[static_cast<std::size_t>(std::clamp(range.lowFadeEnd, 0, 127))].x - input.x);
        const int high =
            std::abs(rects[static_cast<std::size_t>(std::clamp(range.highFadeStart, 0, 127))].Right() - input.x);
        // Equal distances go to the high fade.
        return low < high ? kModeLowFade : kModeHighFade;
    }
    const int n = input.key;
    if (n < range.first)
        return kModeFirst;
    if (n > range.last)
        return kModeLast;
    const int s = std::max(range.first, layout.firstKey);
    const int e = std::min(range.last, layout.firstKey + layout.nbKeys);
    // Within six keys of the visible low end. If the high end is near too, the range is split into
    // thirds: for 60..66 the third is 2, so 62 takes the first note, 63 moves the range and 64
    // takes the last note.
    if (n - s <= 6)
    {
        if (e - n > 6)
            return kModeFirst;
        const int t = (range.last - range.first) / 3;
        if (n - range.first <= t)
            return kModeFirst;
        if (range.last - n <= t)
            return kModeLast;
        return kModeMove;
    }
    return e - n <= 6 ? kModeLast : kModeMove;
}

int LimitedMove(int delta, int first, int last)
{
    // Limiting the shift rather than each end keeps the range's width: 120..125 moved by 5 goes
    // only 2 keys.
    return delta < 0 ? std::max(delta, -first) : std::min(delta, 127 - last);
}

}  // namespace Quarvin::JuceQuarvinLib::Special::KeyboardSelectorModel
