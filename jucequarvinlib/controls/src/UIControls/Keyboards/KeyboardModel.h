#pragma once
// The maths of the on-screen keyboards, apart from any component: key-folder
// parsing, velocity from the click height, soft-key spans and hit tests.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class KeyboardKey;

// One key of the bitmap keyboard: its two bitmaps and, once laid out, its geometry.
struct KeyInfo
{
    int note = 0;
    std::string downFile;
    int downX = -1;
    std::string upFile;
    int upX = -1;
    KeyboardKey* key = nullptr;
    int layoutDownX = 0;
    int layoutUpX = 0;
    int downWidth = 0;
    int downHeight = 0;
    int upWidth = 0;
    int upHeight = 0;
};

using KeyTable = std::map<uint32_t, KeyInfo>;

namespace KeyboardModel
{

constexpr float kMinVelocity = 1.0f / 127.0f;

// Notes whose pitch class is a black key of the piano.
bool IsBlackKey(int note);
// A leading decimal integer as std::stoi reads it; anything else throws
// CException with the conversion's text.
int ParseDecimal(const std::string& text);
// Leading decimal integer, 0 when the text holds none.
int ParseDecimalOrZero(const std::string& text);

// Velocity 1..127 from a height y in a key of height h: the ratio clamped to
// [1/127, 1], times 127, truncated. A height of 0 or less reads as 1.
int VelocityFromHeight(int y, int height);

// Fills the key table from the files of a bitmap folder (file name, full
// path). Throws CException for badly named bitmaps and a wrong key count.
KeyTable ParseKeyFolder(const std::vector<std::pair<std::string, std::string>>& files, int midiFirst, int nbKeys,
                        float xScale);

// Subtracts the first key's smaller x from every key; returns that offset.
int ApplyKeyXOffset(KeyTable& keys, int midiFirst);

// Semitone step back to the previous white key by pitch class (0: black key).
int PreviousWhiteStep(int note);

// Equalises the gaps between neighbouring white keys (laid-out down x and
// widths); calls apply(note) for every key it widens or narrows.
template <typename Apply>
void AdjustSpacing(KeyTable& keys, int minimalSpacing, Apply apply);

// The soft keyboard's geometry.
struct SoftKeyLayout
{
    std::vector<std::pair<int, int>> spans;  // left and right x per display index
    int blackKeyHeight = 0;
};

struct SoftKeyImages
{
    int whiteWidth = 1, whiteHeight = 1, blackWidth = 1, blackHeight = 1;
};

int CountWhiteKeys(int firstNote, int nbKeys);
SoftKeyLayout ComputeSoftKeyLayout(int firstNote, int nbKeys, int width, int height, int whiteMargin,
                                   float widthScale, const SoftKeyImages& images);
// The display index under (x, y), black keys first; nullopt for none.
std::optional<int> SoftKeyHit(const SoftKeyLayout& layout, int firstDisplayedNote, int width, int height, int x,
                              int y);
// The shaded strip of unplayable keys (left, right), nullopt for none.
std::optional<std::pair<int, int>> SoftKeyShade(const SoftKeyLayout& layout, int firstNote, int startOffset,
                                                int firstActiveNote, int paramCount);
bool SoftKeyPlayable(int displayIndex, int firstNote, int startOffset, int firstActiveNote, int paramCount);

}  // namespace KeyboardModel

template <typename Apply>
void KeyboardModel::AdjustSpacing(KeyTable& keys, int minimalSpacing, Apply apply)
{
    const auto previous = [&](const KeyInfo& info) -> KeyInfo* {
        const int step = PreviousWhiteStep(info.note);
        if (step == 0 || info.upWidth <= 0)
            return nullptr;
        const auto found = keys.find(static_cast<uint32_t>(info.note - step));
        return found == keys.end() ? nullptr : &found->second;
    };
    int smallest = 1000;
    bool any = false;
    for (auto& [note, info] : keys)
        if (const KeyInfo* before = previous(info))
        {
            any = true;
            smallest = std::min(smallest, info.layoutDownX - before->layoutDownX - before->downWidth);
        }
    if (!any)
        return;
    const int target = std::max(smallest, minimalSpacing);
    for (auto& [note, info] : keys)
        if (KeyInfo* before = previous(info))
        {
            const int gap = info.layoutDownX - before->layoutDownX - before->downWidth;
            if (gap != target)
            {
                before->downWidth += gap - target;
                before->upWidth += gap - target;
                apply(before->note);
            }
        }
}

}  // namespace Quarvin::JuceQuarvinLib
