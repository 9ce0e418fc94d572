// Key folders, velocities and the soft keyboard's geometry, without windows.
#include "UIControls/Keyboards/KeyboardModel.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using Files = std::vector<std::pair<std::string, std::string>>;

// Pairs each file name with a made-up path. The parser works on these pairs alone, so no folder
// has to exist on disk.
Files Folder(const std::vector<std::string>& names)
{
    Files files;
    for (const auto& name : names)
        files.emplace_back(name, "/keys/" + name);
    return files;
}

// A valid folder for notes 60 and 61, plus a text file the parser has to skip. The up and down
// positions of note 60 differ (0 and 2), so a test can tell whether they were swapped.
const std::vector<std::string> kTwoKeys = {"info.txt", "key_up_60_bounds_0_40.png", "key_down_60_bounds_2_40.png",
                                           "key_up_61_bounds_30_50.png", "key_down_61_bounds_30_50.png"};

// Parses for the error alone and returns its text, or "no error". An exception of another type is
// not caught here and fails the test.
std::string ErrorOf(const Files& files, int midiFirst, int nbKeys, float scale = 1.0f)
{
    try
    {
        KeyboardModel::ParseKeyFolder(files, midiFirst, nbKeys, scale);
    }
    catch (const Quarvin::CException& error)
    {
        const std::string text = error.what();
        // Cuts the text at its last opening bracket, where the exception adds a part of its own.
        // It has to be the last one because messages contain brackets too: "(3)" and "(2)" in the
        // key count message survive only since another bracket follows them. Without a bracket,
        // rfind gives npos and the whole text is kept.
        return text.substr(0, text.rfind('('));
    }
    return "no error";
}

TEST(KeyFolder, TwoKeysGiveTheirFilesAndPositions)
{
    KeyTable keys = KeyboardModel::ParseKeyFolder(Folder(kTwoKeys), 60, 2, 1.0f);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[60].upFile, "/keys/key_up_60_bounds_0_40.png");
    EXPECT_EQ(keys[60].downFile, "/keys/key_down_60_bounds_2_40.png");
    EXPECT_EQ(keys[60].upX, 0);
    EXPECT_EQ(keys[60].downX, 2);
    EXPECT_EQ(keys[61].upX, 30);
    // The smaller of the first key's two positions, 0 and 2, is the offset, so nothing moves here.
    EXPECT_EQ(KeyboardModel::ApplyKeyXOffset(keys, 60), 0);
}

TEST(KeyFolder, OffsetOfTheFirstKeyMovesEveryKey)
{
    // Note 61 has no down bitmap, and the folder is still accepted as two keys: notes are counted,
    // not files.
    KeyTable keys = KeyboardModel::ParseKeyFolder(
        Folder({"key_up_60_bounds_12_40.png", "key_down_60_bounds_10_40.png", "key_up_61_bounds_42_50.png"}), 60, 2,
        1.0f);
    // The offset is 10, the smaller of 12 and 10, and it is taken off all positions: 12 becomes 2,
    // 10 becomes 0 and 42 becomes 32. Using the up position alone would push the down bitmap to
    // -2.
    EXPECT_EQ(KeyboardModel::ApplyKeyXOffset(keys, 60), 10);
    EXPECT_EQ(keys[60].upX, 2);
    EXPECT_EQ(keys[60].downX, 0);
    EXPECT_EQ(keys[61].upX, 32);
}

TEST(KeyFolder, ScaleTruncatesPositions)
{
    // 101 * 0.5 is 50.5, which must become 50 and not 51.
    KeyTable keys = KeyboardModel::ParseKeyFolder(Folder({"key_up_60_bounds_101_40.png"}), 60, 1, 0.5f);
    EXPECT_EQ(keys[60].upX, 50);
}

TEST(KeyFolder, NotesOutsideTheRangeAreIgnored)
{
    auto names = kTwoKeys;
    // Two keys from 60 cover notes 60 and 61. Note 72 is left out before the count is compared, so
    // it causes no mismatch error.
    names.push_back("key_up_72_bounds_0_40.png");
    EXPECT_EQ(KeyboardModel::ParseKeyFolder(Folder(names), 60, 2, 1.0f).size(), 2u);
}

// A folder that must be refused: kTwoKeys plus the extra names, the range asked for and the
// message without its bracketed end.
struct FolderError
{
    const char* name;
    std::vector<std::string> extra;
    int midiFirst;
    int nbKeys;
    std::string expected;
};

class KeyFolderErrors : public ::testing::TestWithParam<FolderError>
{
};

TEST_P(KeyFolderErrors, AreSystemExceptionsWithTheirText)
{
    // Starts from names that parse, so the extra name or the range is the one cause of the error.
    auto names = kTwoKeys;
    names.insert(names.end(), GetParam().extra.begin(), GetParam().extra.end());
    EXPECT_EQ(ErrorOf(Folder(names), GetParam().midiFirst, GetParam().nbKeys), GetParam().expected);
}

// The count in the message is that of the notes found inside the range: asking for 59 and 60 finds
// only 60, hence (1). A malformed name is reported with its path. A number that does not convert,
// or does not fit an int such as 99999999999, gives the bare "stoi" text, as a CException like the
// others.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFolderErrors,
    ::testing::Values(
        FolderError{"TooFewFiles", {}, 60, 3, "Nb keys in xml (3) is different of nb resources files (2)"},
        FolderError{"FirstNoteMissing", {}, 59, 2, "Nb keys in xml (2) is different of nb resources files (1)"},
        FolderError{"BadState",
                    {"key_side_60_bounds_0_40.png"},
                    60,
                    2,
                    "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "
                    "/keys/key_side_60_bounds_0_40.png"},
        FolderError{"BadPrefix",
                    {"pad_up_60_bounds_0_40.png"},
                    60,
                    2,
                    "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "
                    "/keys/pad_up_60_bounds_0_40.png"},
        // Conversions that used to throw std::invalid_argument past the builder.
        FolderError{"NoteNotANumber", {"key_up_CC_bounds_0_40.png"}, 60, 2, "stoi"},
        FolderError{"XNotANumber", {"key_up_60_bounds_left_40.png"}, 60, 2, "stoi"},
        FolderError{"NoteTooLarge", {"key_up_99999999999_bounds_0_40.png"}, 60, 2, "stoi"}),
    [](const auto& info) { return std::string(info.param.name); });

// A click height y on a key of the given height, and the MIDI velocity it must give.
struct VelocityCase
{
    const char* name;
    int y;
    int height;
    int velocity;
};

class Velocity : public ::testing::TestWithParam<VelocityCase>
{
};

TEST_P(Velocity, FromHeight)
{
    EXPECT_EQ(KeyboardModel::VelocityFromHeight(GetParam().y, GetParam().height), GetParam().velocity);
}

// Velocity is y / height * 127, truncated and kept within 1 to 127: 50 of 100 gives 63.5, so 63.
// The top edge gives 1 and not 0, since a key parameter of 0 means released. A height of 0 gives
// full velocity instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, Velocity,
                         ::testing::Values(VelocityCase{"TopEdge", 0, 100, 1}, VelocityCase{"Above", -20, 100, 1},
                                           VelocityCase{"Middle", 50, 100, 63}, VelocityCase{"Bottom", 100, 100, 127},
                                           VelocityCase{"Below", 300, 100, 127},
                                           VelocityCase{"NoHeight", 10, 0, 127}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyColour, BlackKeysByPitchClass)
{
    std::string pattern;
    for (int note = 60; note < 72; ++note)
        pattern += KeyboardModel::IsBlackKey(note) ? 'b' : 'w';
    // The string runs from C to B, with the black keys at notes 61, 63, 66, 68 and 70.
    EXPECT_EQ(pattern, "wbwbwwbwbwbw");
    // -11 is one semitone above -12, a C, so it is a black key. The plain % operator would leave
    // -11 here, so negative notes need their remainder brought into 0 to 11.
    EXPECT_TRUE(KeyboardModel::IsBlackKey(-11));
}

TEST(AdjustSpacing, WidensLeftNeighboursToTheSmallestGap)
{
    KeyTable keys;
    // Gives the pressed and released bitmaps the same position and width, so that one gap
    // describes both.
    const auto add = [&](int note, int x, int w) {
        KeyInfo& info = keys[static_cast<uint32_t>(note)];
        info.note = note;
        info.layoutDownX = info.layoutUpX = x;
        info.downWidth = info.upWidth = w;
    };
    // Three white keys that cover 0 to 20, 24 to 44 and 50 to 70, which leaves gaps of 4 and 6.
    add(60, 0, 20);
    add(62, 24, 20);
    add(64, 50, 20);
    std::vector<int> applied;
    // A spacing of 0 means the smallest gap found, here 4. Key 62 grows by 2 to end at 46, four
    // before key 64. Key 60 already has that gap, so its width stays and the callback is not made
    // for it.
    KeyboardModel::AdjustSpacing(keys, 0, [&](int note) { applied.push_back(note); });
    EXPECT_EQ(keys[60].downWidth, 20);
    EXPECT_EQ(keys[62].downWidth, 22);
    EXPECT_EQ(keys[62].upWidth, 22);
    EXPECT_EQ(applied, std::vector<int>{62});

    applied.clear();
    // An explicit spacing of 6 can also narrow keys. This run starts from the widths left by the
    // first one: 60 must end at 18, and 62, now 22 wide from 24, must end at 44.
    KeyboardModel::AdjustSpacing(keys, 6, [&](int note) { applied.push_back(note); });
    EXPECT_EQ(keys[60].downWidth, 18);
    EXPECT_EQ(keys[62].downWidth, 20);
}

TEST(AdjustSpacing, NothingWithoutAPreviousWhiteKey)
{
    KeyTable keys;
    keys[60].note = 60;
    keys[60].upWidth = keys[60].downWidth = 20;
    keys[61].note = 61;
    keys[61].upWidth = keys[61].downWidth = 12;
    bool called = false;
    // Note 61 is black and note 60 has no white key to its left, so there is no pair to space,
    // even with a spacing of 10.
    KeyboardModel::AdjustSpacing(keys, 10, [&](int) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(keys[60].downWidth, 20);
}

// White 40x200 and black 24x120 images.
const KeyboardModel::SoftKeyImages kImages{40, 200, 24, 120};

TEST(SoftKeyLayout, OneOctaveFromMiddleC)
{
    EXPECT_EQ(KeyboardModel::CountWhiteKeys(60, 12), 7);
    // Seven white keys share 700 pixels, 100 each. The margin is 0, so the scale factor before the
    // images has no effect here.
    const auto layout = KeyboardModel::ComputeSoftKeyLayout(60, 12, 700, 100, 0, 1.0f / 700.0f, kImages);
    // The black width follows the scaling of the white image: 24 * 100 / 40 = 60. The height is
    // scaled in the same way, 120 * 100 / 200 = 60.
    const int b = static_cast<int>(24.0f * 100.0f / 40.0f);
    EXPECT_EQ(layout.blackKeyHeight, 60);
    EXPECT_EQ(layout.spans[0], std::make_pair(0, 100));
    EXPECT_EQ(layout.spans[2], std::make_pair(100, 200));
    // Black keys are not centred on the line between two white ones. C# and F# lie 0.6 of their
    // width to the left of it, D# 0.4 and G# 0.5, so C# covers 64 to 124 and D# starts at 176.
    EXPECT_EQ(layout.spans[1], std::make_pair(100 - static_cast<int>(0.6f * b), 100 - static_cast<int>(0.6f * b) + b));
    EXPECT_EQ(layout.spans[3].first, 200 - static_cast<int>(0.4f * b));
    EXPECT_EQ(layout.spans[6].first, 400 - static_cast<int>(0.6f * b));
    EXPECT_EQ(layout.spans[8].first, 500 - static_cast<int>(0.5f * b));
    EXPECT_EQ(layout.spans[11], std::make_pair(600, 700));
}

TEST(SoftKeyLayout, MarginScalesWithWidthAndLastBlackKeyHasNoSpan)
{
    // 11 keys from C end on A#; the margin was given for a width of 350.
    const auto layout = KeyboardModel::ComputeSoftKeyLayout(60, 11, 600, 100, 7, 1.0f / 350.0f, kImages);
    // Six white keys share 600 pixels, 100 each. The margin grows with the width, 7 * 600 / 350 =
    // 12, and is taken off the right side of the key: 100 - 12 = 88.
    EXPECT_EQ(layout.spans[0], std::make_pair(0, 88));
    EXPECT_EQ(layout.spans[9], std::make_pair(500, 588));
    // A# has no white key after it to be placed against, so its span stays empty.
    EXPECT_EQ(layout.spans[10], std::make_pair(0, 0));
}

// A point on the one-octave layout and the display index, counted from the first key, that it must
// hit.
struct HitCase
{
    const char* name;
    int x;
    int y;
    int index;  // -1: none
};

class SoftKeyHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(SoftKeyHitTest, BlackKeysFirst)
{
    const auto layout = KeyboardModel::ComputeSoftKeyLayout(60, 12, 700, 100, 0, 1.0f / 700.0f, kImages);
    const auto hit = KeyboardModel::SoftKeyHit(layout, 60, 700, 100, GetParam().x, GetParam().y);
    // A miss is an empty optional; -1 stands for it because no display index is negative.
    EXPECT_EQ(hit.value_or(-1), GetParam().index);
}

// C# covers 64 to 124 down to a height of 60. The point (110, 80) is inside that width but below
// the key, so it hits D, index 2. The right and bottom edges belong to the keyboard: (700, 100)
// still hits the last key, while 701 and 101 miss.
INSTANTIATE_TEST_SUITE_P(Cases, SoftKeyHitTest,
                         ::testing::Values(HitCase{"WhiteLow", 50, 90, 0}, HitCase{"BlackOverWhite", 100, 30, 1},
                                           HitCase{"BelowBlackIsWhite", 110, 80, 2},
                                           HitCase{"LastWhite", 700, 100, 11}, HitCase{"Left", -1, 10, -1},
                                           HitCase{"Right", 701, 10, -1}, HitCase{"Below", 10, 101, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoftKeyShade, CoversWhiteKeysBelowTheFirstActiveNote)
{
    const auto layout = KeyboardModel::ComputeSoftKeyLayout(60, 12, 700, 100, 0, 1.0f / 700.0f, kImages);
    // With 64 as the first active note, notes 60 to 63 cannot play. The white ones among them are
    // C and D, so the shade covers 0 to 200.
    const auto shade = KeyboardModel::SoftKeyShade(layout, 60, 0, 64, 12);
    ASSERT_TRUE(shade);
    EXPECT_EQ(*shade, std::make_pair(0, 200));
    EXPECT_FALSE(KeyboardModel::SoftKeyPlayable(3, 60, 0, 64, 12));
    EXPECT_TRUE(KeyboardModel::SoftKeyPlayable(4, 60, 0, 64, 12));
    // The first active note is the first key, so nothing lies below it and no span is returned.
    EXPECT_FALSE(KeyboardModel::SoftKeyShade(layout, 60, 0, 60, 12));
}

TEST(SoftKeyShade, KeysWithoutParametersShadeOnlyBelowTheActiveRange)
{
    const auto layout = KeyboardModel::ComputeSoftKeyLayout(60, 12, 700, 100, 0, 1.0f / 700.0f, kImages);
    // Index 5 is the first key past the five that have parameters. It cannot play, yet it causes
    // no shade as long as nothing lies below the active range.
    EXPECT_FALSE(KeyboardModel::SoftKeyPlayable(5, 60, 0, 60, 5));
    EXPECT_FALSE(KeyboardModel::SoftKeyShade(layout, 60, 0, 60, 5));
    // Raising the first active note to 62 leaves keys below it, so there is a shade. It is a
    // single span, and it then also takes in the keys without parameters at the right end, up to
    // 700.
    const auto shade = KeyboardModel::SoftKeyShade(layout, 60, 0, 62, 5);
    ASSERT_TRUE(shade);
    EXPECT_EQ(*shade, std::make_pair(0, 700));
}

}  // namespace
