/*
 * Computes key tables, velocities and soft-key geometry from plain values, with no state kept
 * between calls. For the bitmap keyboard, ParseKeyFolder turns file names into a KeyTable, which
 * ApplyKeyXOffset then shifts to start at 0. For the soft keyboard, ComputeSoftKeyLayout yields
 * one span per display index, and SoftKeyHit and SoftKeyShade read those spans, so they must be
 * given the same first displayed note as the layout.
 */
#include "UIControls/Keyboards/KeyboardModel.h"

#include "CException.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::KeyboardModel
{

namespace
{

constexpr const char* kBadName = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        // At the last part end is npos, and substr cuts the oversized count at the end of the
        // text. Empty parts are kept, so the positions of later parts stay fixed.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<int> LeadingDecimal(const std::string& text, bool& outOfRange)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand.
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    int value = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    outOfRange = result.ec == std::errc::result_out_of_range;
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

}  // namespace

bool IsBlackKey(int note)
{
    // The double modulo keeps negative notes in 0..11: -1 becomes 11, not -1.
    switch (((note % 12) + 12) % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: return true;
    default: return false;
    }
}

int ParseDecimal(const std::string& text)
{
    bool outOfRange = false;
    if (const auto value = LeadingDecimal(text, outOfRange))
        return *value;
    // Same text as the standard conversion that used to escape from here.
    throw CException("stoi", __FILE__, __LINE__);
}

int ParseDecimalOrZero(const std::string& text)
{
    bool outOfRange = false;
    return LeadingDecimal(text, outOfRange).value_or(0);
}

int VelocityFromHeight(int y, int height)
{
    const float ratio = height > 0 ? static_cast<float>(y) / static_cast<float>(height) : 1.0f;
    // Truncates, so y = 50 in a height of 100 gives 63.5 and so 63.
    return static_cast<int>(std::clamp(ratio, kMinVelocity, 1.0f) * 127.0f);
}

KeyTable ParseKeyFolder(const std::vector<std::pair<std::string, std::string>>& files, int midiFirst, int nbKeys,
                        float xScale)
{
    KeyTable keys;
    for (const auto& [fileName, path] : files)
    {
        const std::vector<std::string> parts = SplitAt(fileName, '_');
        // Names with fewer than five parts are taken as other files and skipped.
        // "key_up_60_bounds_120_150.png" splits into six, with the note in part 2 and the left x
        // in part 4.
        if (parts.size() < 5)
            continue;
        if (parts[0] != "key" || parts[3] != "bounds")
            throw CException(kBadName + path, __FILE__, __LINE__);
        const int note = ParseDecimal(parts[2]);
        // Compared in 64 bits: a huge first note plus a count must not wrap.
        if (note < midiFirst || static_cast<int64_t>(note) >= static_cast<int64_t>(midiFirst) + nbKeys)
            continue;
        const bool down = parts[1] == "down";
        if (!down && parts[1] != "up")
            throw CException(kBadName + path, __FILE__, __LINE__);
        const float scaled = static_cast<float>(ParseDecimal(parts[4])) * xScale;
        // Converting a float outside the int range is undefined, so such a product, or one that is
        // not finite, becomes 0.
        const int x = std::isfinite(scaled) && std::abs(scaled) < 1.0e9f ? static_cast<int>(scaled) : 0;
        KeyInfo& info = keys[static_cast<uint32_t>(note)];
        info.note = note;
        (down ? info.downFile : info.upFile) = path;
        (down ? info.downX : info.upX) = x;
    }
    // Counts notes, not files: an up and a down bitmap share one entry.
    if (static_cast<int64_t>(keys.size()) != nbKeys)
        throw CException("Nb keys in xml (" + std::to_string(nbKeys) + ") is different of nb resources files (" +
                             std::to_string(keys.size()) + ")",
                         __FILE__, __LINE__);
    return keys;
}

int ApplyKeyXOffset(KeyTable& keys, int midiFirst)
{
    const auto first = keys.find(static_cast<uint32_t>(midiFirst));
    if (first == keys.end())
        return 0;
    // The smaller x puts the leftmost edge of the first key at 0: with down at 10 and up at 12
    // they end at 0 and 2.
    const int offset = std::min(first->second.downX, first->second.upX);
    for (auto& [note, info] : keys)
    {
        info.downX -= offset;
        info.upX -= offset;
    }
    return offset;
}

int PreviousWhiteStep(int note)
{
    // Indexed by pitch class from C: C steps back 1 to B, D steps back 2 to C, and F steps back 1
    // to E.
    static constexpr int kSteps[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
    return kSteps[((note % 12) + 12) % 12];
}

int CountWhiteKeys(int firstNote, int nbKeys)
{
    int count = 0;
    for (int i = 0; i < nbKeys; ++i)
        count += IsBlackKey(firstNote + i) ? 0 : 1;
    return count;
}

SoftKeyLayout ComputeSoftKeyLayout(int firstNote, int nbKeys, int width, int height, int whiteMargin,
                                   float widthScale, const SoftKeyImages& images)
{
    SoftKeyLayout layout;
    // Spans start as {0, 0}, which SoftKeyHit treats as no key. This is what a caller gets when
    // there is no white key or the white image has no size.
    layout.spans.assign(static_cast<std::size_t>(std::max(nbKeys, 0)), {0, 0});
    const int whiteCount = CountWhiteKeys(firstNote, nbKeys);
    if (whiteCount <= 0 || images.whiteWidth <= 0 || images.whiteHeight <= 0)
        return layout;
    layout.blackKeyHeight = static_cast<int>(static_cast<double>(height) * images.blackHeight / images.whiteHeight);
    const float w = static_cast<float>(width) / static_cast<float>(whiteCount);
    const float margin = static_cast<float>(whiteMargin) * widthScale * static_cast<float>(width);
    const int m = std::isfinite(margin) && std::abs(margin) < 1.0e9f ? static_cast<int>(margin) : 0;
    // Black keys keep the width ratio of the images: with white keys 100 wide and images of 20 and
    // 12, b is 60.
    const int b = static_cast<int>(static_cast<float>(images.blackWidth) * w / static_cast<float>(images.whiteWidth));
    int j = 0;
    int pendingBlack = -1;
    for (int i = 0; i < nbKeys; ++i)
    {
        const int note = firstNote + i;
        if (IsBlackKey(note))
        {
            // A black key is placed from the white key that follows it, so it waits here. If the
            // range ends on a black key, its span stays {0, 0}.
            pendingBlack = i;
            continue;
        }
        const int left = static_cast<int>(static_cast<float>(j) * w);
        // Both edges are computed from j rather than by adding widths, so rounding does not build
        // up over the keys.
        const int right = std::min(static_cast<int>(static_cast<float>(j + 1) * w) - m, width);
        layout.spans[static_cast<std::size_t>(i)] = {left, right};
        if (pendingBlack >= 0)
        {
            const int pitch = ((note % 12) + 12) % 12;
            // Share of the black key that lies left of the white key's edge. Before D with left =
            // 100 and b = 60, 36 pixels lie to the left, giving the span 64 to 124.
            const float share = (pitch == 2 || pitch == 7) ? 0.6f : (pitch == 4 || pitch == 11) ? 0.4f : 0.5f;
            const int start = left - static_cast<int>(share * static_cast<float>(b));
            layout.spans[static_cast<std::size_t>(pendingBlack)] = {start, start + b};
            pendingBlack = -1;
        }
        ++j;
    }
    return layout;
}

std::optional<int> SoftKeyHit(const SoftKeyLayout& layout, int firstDisplayedNote, int width, int height, int x, int y)
{
    if (x < 0 || y < 0 || x > width || y > height)
        return std::nullopt;
    const int count = static_cast<int>(layout.spans.size());
    // Black keys overlap the white ones, so the first pass tests only black keys and the second
    // only white.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
        {
            const bool black = IsBlackKey(firstDisplayedNote + i);
            if (black != (pass == 0))
                continue;
            const auto [left, right] = layout.spans[static_cast<std::size_t>(i)];
            if (left == right)
                continue;
            if (black && y > layout.blackKeyHeight)
                continue;
            // Both edges count as inside; where two white spans meet, the lower index wins.
            if (left <= x && x <= right)
                return i;
        }
    return std::nullopt;
}

bool SoftKeyPlayable(int displayIndex, int firstNote, int startOffset, int firstActiveNote, int paramCount)
{
    // k is the parameter's index. It is summed in 64 bits so that large offsets cannot overflow:
    // first note 36, offset 12 and display index 3 give k = 15 and note 51.
    const int64_t k = static_cast<int64_t>(startOffset) + displayIndex;
    const int64_t note = static_cast<int64_t>(firstNote) + k;
    return k >= 0 && k < paramCount && note >= firstActiveNote;
}

std::optional<std::pair<int, int>> SoftKeyShade(const SoftKeyLayout& layout, int firstNote, int startOffset,
                                                int firstActiveNote, int paramCount)
{
    if (static_cast<int64_t>(firstNote) + startOffset >= firstActiveNote || layout.spans.empty())
        return std::nullopt;
    int last = -1;
    // Looks for the last unplayable white key; black keys are passed over so that the strip ends
    // at a white key's right edge.
    for (int i = 0; i < static_cast<int>(layout.spans.size()); ++i)
        if (!IsBlackKey(firstNote + startOffset + i) &&
            !SoftKeyPlayable(i, firstNote, startOffset, firstActiveNote, paramCount))
            last = i;
    if (last < 0)
        return std::nullopt;
    return std::make_pair(layout.spans.front().first, layout.spans[static_cast<std::size_t>(last)].second);
}

}  // namespace Quarvin::JuceQuarvinLib::KeyboardModel
