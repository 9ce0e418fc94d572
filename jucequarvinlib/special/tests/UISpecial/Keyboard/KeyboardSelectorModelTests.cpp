// The keyboard selector's rules headless: key checks, the piano layout, the
// key under a point, the handle a pointer takes and how far a range moves.
#include "UISpecial/Keyboard/KeyboardSelectorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace KeyboardSelectorModelTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = KeyboardSelectorModel;

struct KeysCase
{
    const char* name;
    int first;
    int count;
    const char* fault;
};

class KeyboardKeyChecks : public ::testing::TestWithParam<KeysCase>
{
};

TEST_P(KeyboardKeyChecks, RefuseKeysThatCannotBeDrawn)
{
    EXPECT_EQ(Model::CheckKeys(GetParam().first, GetParam().count), GetParam().fault);
}

// The last key is first + count - 1. From 36, 62 keys end on 97, a C sharp. From 72, 60 keys end
// on 131, which would be white, so the range fault is the one reported. From 60, 69 keys end on
// 128, which is both black and past 127, and the colour fault comes first.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardKeyChecks,
    ::testing::Values(KeysCase{"FiveOctavesFromC", 36, 61, ""}, KeysCase{"BlackFirst", 37, 61, "first key must be white"},
                      KeysCase{"EndsOnCSharp", 36, 62, "last key must be white"},
                      KeysCase{"PastTheMidiKeys", 72, 60, "keys must be in [0,127]"},
                      KeysCase{"WhiteChecksFirst", 60, 69, "last key must be white"},
                      KeysCase{"NoKeys", 0, 0, "nb-keys must be at least 1"},
                      KeysCase{"AllKeys", 0, 128, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardLayout, WhiteKeysTouchAndBlackKeysSitAtTheirCentres)
{
    SKeyboardLayout layout;
    KeyRects rects;
    // The layout's defaults are 61 keys from note 36, so the rects of notes 36 to 96 are filled.
    // The table is indexed by note number, not by position on the keyboard.
    Model::ComputeKeyBounds(layout, 610.0f, 80.0f, rects);
    // The exact width of a white key, about 16.94 pixels, before edges are rounded to whole
    // pixels.
    const float e = 610.0f / 36.0f;
    EXPECT_EQ(Model::WhiteCount(36, 61), 36);
    EXPECT_EQ(rects[36], (KeyRect{0, 0, 16, 80}));
    EXPECT_EQ(rects[96].Right(), 609);
    int white = 0;
    for (int n = 36; n <= 96; ++n)
        if (Model::IsWhite(n))
        {
            // Edges are rounded from the exact position and not summed from rounded widths, so the
            // error does not grow along the keyboard. The first key ends at ceil(16.94 - 1) = 16
            // and the last at 609.
            EXPECT_EQ(rects[n].Right(), static_cast<int>(std::ceil((white + 1) * 610.0 / 36.0 - 1.0))) << n;
            // The white key before this one is one semitone down for E to F and B to C, and two
            // where a black key lies between. Starting at its right edge means no gap and no
            // overlap.
            if (n > 36)
                EXPECT_EQ(rects[n].x, rects[n - (Model::IsWhite(n - 1) ? 1 : 2)].Right()) << n;
            ++white;
        }
    // Black keys are 0.7 of a white key, cut to whole pixels: 11. C sharp is centred 0.95 white
    // keys in, at 16.1, so its left edge is floor(16.1 - 5.5) = 10.
    const float bw = std::trunc(0.7f * e);
    EXPECT_EQ(rects[37].x, static_cast<int>(std::floor(0.95f * e - bw / 2.0f)));
    EXPECT_EQ(rects[37].height, 40);
    // F# of the next octave: 7 + 3.9 white keys in.
    EXPECT_NEAR(rects[54].x + rects[54].width / 2.0f, 10.9f * e, 1.5f);
    EXPECT_TRUE(rects[97].Empty());
}

TEST(KeyboardLayout, ConstantSpacingGivesEveryNoteAColumn)
{
    SKeyboardLayout layout;
    layout.firstKey = 60;
    layout.nbKeys = 13;
    layout.constantSpaced = true;
    KeyRects rects;
    Model::ComputeKeyBounds(layout, 130.0f, 50.0f, rects);
    // 130 pixels over 13 notes give 10 pixels a note. Black keys get the same width and the full
    // height, so note 61 is at x 10 and is 50 high.
    for (int n = 60; n <= 72; ++n)
        EXPECT_EQ(rects[n], (KeyRect{(n - 60) * 10, 0, 10, 50})) << n;
}

TEST(KeyboardKeyAt, BlackKeysWinAndPointsPastTheEndTakeTheNextKey)
{
    SKeyboardLayout layout;
    KeyRects rects;
    Model::ComputeKeyBounds(layout, 610.0f, 80.0f, rects);
    EXPECT_EQ(Model::KeyAt(layout, rects, 2), 36);
    // This point is 12 pixels in, which lies on the first white key as well. Only x is passed, so
    // the black key wins at any height.
    EXPECT_EQ(Model::KeyAt(layout, rects, rects[37].x + 2), 37);
    EXPECT_EQ(Model::KeyAt(layout, rects, rects[38].x + rects[38].width / 2), 38);
    // The result may be one past the last key, 97 here, whose rect is empty, so callers must be
    // ready for it. The second half of the test shows the cap: with all 128 keys there is no next
    // note and 127 is returned.
    EXPECT_EQ(Model::KeyAt(layout, rects, 700), 97);
    layout.firstKey = 0;
    layout.nbKeys = 128;
    Model::ComputeKeyBounds(layout, 750.0f, 80.0f, rects);
    EXPECT_EQ(Model::KeyAt(layout, rects, 900), 127);
}

TEST(KeyboardNotes, ReadAndWriteAsParameterValues)
{
    // The value is the note divided by 127, so the way back must round and clamp: values outside
    // 0..1 stop at notes 0 and 127, and NaN gives 0.
    EXPECT_EQ(Model::NoteOf(Model::ValueOf(60)), 60);
    EXPECT_EQ(Model::NoteOf(Model::ValueOf(127)), 127);
    EXPECT_EQ(Model::NoteOf(1.0f), 127);
    EXPECT_EQ(Model::NoteOf(-0.5f), 0);
    EXPECT_EQ(Model::NoteOf(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(Model::ValueOf(1), 0.007874016f);
    // The arguments are the wanted move, the first note and the last note. The move is cut so that
    // the whole range stays within 0..127: from 4 it can go down by 4 at most, and from 120 up by
    // 7.
    EXPECT_EQ(Model::LimitedMove(-10, 4, 20), -4);
    EXPECT_EQ(Model::LimitedMove(10, 100, 120), 7);
    EXPECT_EQ(Model::LimitedMove(5, 60, 62), 5);
}

struct ModeCase
{
    const char* name;
    int key;
    int y;
    // The braces hold the range's first and last note and then the two fade notes, which equal the
    // ends except in the two fade strip cases.
    SKeyboardRange range;
    int mode;
};

class KeyboardMode : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(KeyboardMode, PicksTheHandleUnderThePointer)
{
    SKeyboardLayout layout;
    KeyRects rects;
    Model::ComputeKeyBounds(layout, 610.0f, 80.0f, rects);
    Model::SModeInput input;
    input.key = GetParam().key;
    input.x = rects[GetParam().key].x + 2;
    input.y = GetParam().y;
    // With these numbers y 5 lies in the fade strip at the top and y 60 below it, so the cases
    // choose between fades and range handles by y alone.
    input.height = 100.0f;
    input.fadingBarRatio = 0.2f;
    input.fadesBound = true;
    input.rootBound = true;
    // Put over key 84, above the range's end at 72. That key would otherwise pick the last note's
    // handle, so the RootMarker case shows that the marker is preferred.
    input.rootMarker = {rects[84].x, 80, 10, 10};
    EXPECT_EQ(Model::ChooseMode(layout, rects, GetParam().range, input), GetParam().mode);
}

// Outside the range the nearer end is taken. Inside 48..72, notes close to an end take that end
// and the rest move the range. The short range 60..69 is split into thirds instead, so that a
// middle part is left to grab: 60 takes the start, 64 moves and 67 takes the end.
INSTANTIATE_TEST_SUITE_P(
    Modes, KeyboardMode,
    ::testing::Values(ModeCase{"BelowTheRange", 40, 60, {48, 72, 48, 72}, kModeFirst},
                      ModeCase{"AboveTheRange", 80, 60, {48, 72, 48, 72}, kModeLast},
                      ModeCase{"NearTheStart", 50, 60, {48, 72, 48, 72}, kModeFirst},
                      ModeCase{"NearTheEnd", 71, 60, {48, 72, 48, 72}, kModeLast},
                      ModeCase{"InTheMiddle", 60, 60, {48, 72, 48, 72}, kModeMove},
                      ModeCase{"ShortRangeThirds", 64, 60, {60, 69, 60, 69}, kModeMove},
                      ModeCase{"ShortRangeLowThird", 60, 60, {60, 69, 60, 69}, kModeFirst},
                      ModeCase{"ShortRangeHighThird", 67, 60, {60, 69, 60, 69}, kModeLast},
                      ModeCase{"FadeStripNearTheLowEnd", 50, 5, {48, 72, 50, 70}, kModeLowFade},
                      ModeCase{"FadeStripNearTheHighEnd", 69, 5, {48, 72, 50, 70}, kModeHighFade},
                      ModeCase{"RootMarker", 84, 84, {48, 72, 48, 72}, kModeRoot}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardRootMarker, CentredBelowTheBlackKeysAndAbsentOffTheKeyboard)
{
    SKeyboardLayout layout;
    KeyRects rects;
    Model::ComputeKeyBounds(layout, 610.0f, 80.0f, rects);
    const KeyRect marker = Model::RootMarkerBounds(layout, rects, 60, 610.0f, 80.0f, 0.0f);
    const float m = 0.7f * 610.0f / 36.0f;
    const int cx = rects[60].x + rects[60].width / 2;
    EXPECT_EQ(marker.x, static_cast<int>(std::floor(cx - m / 2.0f)));
    const float l = 0.15f * 80.0f;
    // Centres the marker in the lower half of the keys, which black keys leave free: its length is
    // 0.15 * 80 = 12, so y is (40 - 12) / 2 + 40 = 54.
    const float y = ((1.0f - 0.5f) * 80.0f - l) / 2.0f + 0.5f * 80.0f;
    EXPECT_EQ(marker.y, static_cast<int>(std::floor(y)));
    // The top is rounded down and the bottom up, so the whole-pixel rect covers the exact one.
    EXPECT_EQ(marker.height, static_cast<int>(std::ceil(y + l)) - static_cast<int>(std::floor(y)));
    // Note 20 is below the first key, 36. A root off the keyboard yields an empty rect, not one
    // clamped to the nearest key.
    EXPECT_TRUE(Model::RootMarkerBounds(layout, rects, 20, 610.0f, 80.0f, 0.0f).Empty());
}

}  // namespace

} // namespace KeyboardSelectorModelTestsLocal
