#pragma once
// The keyboard selector's rules apart from its component: which keys are
// white, where each key lies, which key a point is over, where the root
// marker goes, which handle a pointer takes, and how notes read and write
// as parameter values.

#include <array>
#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{

struct KeyRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const KeyRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

using KeyRects = std::array<KeyRect, 128>;

struct SKeyboardLayout
{
    int nbKeys = 61;
    int firstKey = 36;
    float blackHeight = 0.5f;
    float blackWidth = 0.7f;
    bool constantSpaced = false;

    int LastKey() const { return firstKey + nbKeys - 1; }
};

// What the mouse is doing: the numbers 0..4 are also the role each edits.
enum KeyboardMouseMode : int
{
    kModeFirst = 0,
    kModeLast = 1,
    kModeRoot = 2,
    kModeLowFade = 3,
    kModeHighFade = 4,
    kModeMove = 7,
};

// The selector's notes as the mode choice sees them.
struct SKeyboardRange
{
    int first = 0;
    int last = 127;
    int lowFadeEnd = 0;
    int highFadeStart = 127;
};

namespace KeyboardSelectorModel
{

bool IsWhite(int note);
int WhiteCount(int firstKey, int nbKeys);
// A note or a note count from a normalized value: trunc(v x 128) within 0..127.
int NoteOf(float value);
// n / 127 in single precision.
float ValueOf(int note);
// Empty when the keys may be built, else the error's text after "<name>: ".
std::string CheckKeys(int firstKey, int nbKeys);

void ComputeKeyBounds(const SKeyboardLayout& layout, float width, float keyboardHeight, KeyRects& rects);
// Empty without a root on the keyboard.
KeyRect RootMarkerBounds(const SKeyboardLayout& layout, const KeyRects& rects, int root, float width,
                         float keyboardHeight, float fadingBarRatio);
// The key under x: black keys win over their whole width; right of every
// key, the key after the last (127 at most).
int KeyAt(const SKeyboardLayout& layout, const KeyRects& rects, int x);

struct SModeInput
{
    int x = 0;
    int y = 0;
    int key = 0;
    float height = 0.0f;
    float fadingBarRatio = 0.0f;
    bool rootBound = false;
    bool fadesBound = false;
    KeyRect rootMarker;
};
int ChooseMode(const SKeyboardLayout& layout, const KeyRects& rects, const SKeyboardRange& range,
               const SModeInput& input);

// Where a range move of delta keys may go without leaving 0..127.
int LimitedMove(int delta, int first, int last);

}  // namespace KeyboardSelectorModel

}  // namespace Quarvin::JuceQuarvinLib::Special
