// The browser's delete questions through the bundle, at 100 % and at 200 %
// (on a screen of 2560 x 1800): a question asked from a menu keeps the keys,
// so Escape pressed once closes it, also after another question of the
// browser was answered with the mouse.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace BrowserQuestionEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

// Editor coordinates at 100 %, drawn at the zoom.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kSaveButton{608, 113};
// The save popup's name and bank fields and its SAVE.
const juce::Point<int> kSaveName{380, 296};
const juce::Point<int> kSaveBank{447, 342};
const juce::Point<int> kSaveConfirm{484, 535};
// The preset menu (beside the name), which opens under it, and its Delete
// Preset; the question's Cancel.
const juce::Point<int> kPresetMenu{463, 113};
const juce::Point<int> kDeletePreset{490, 175};
const juce::Point<int> kCancel{440, 431};
// The third bank tile (the user's bank) and its menu's Delete bank.
const juce::Point<int> kUserBankTile{274, 515};
const juce::Point<int> kDeleteBank{300, 588};
// Inside the question's face, over the list when no question shows.
const juce::Point<int> kInsideQuestion{520, 420};
constexpr juce::uint32 kQuestionFace = 0xFF1B1D22u;

struct ZoomCase
{
    const char* name;
    int scale;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

class BrowserQuestion : public DataHomeEditorTest, public ::testing::WithParamInterface<ZoomCase>
{
protected:
    juce::Point<int> At(juce::Point<int> at) const { return at * GetParam().scale; }
    void Click(juce::Point<int> at, int afterClickMs) { ClickAt(At(at), 100, afterClickMs); }
    bool QuestionShown()
    {
        juce::Colour colour;
        const juce::Point<int> inside = At(kInsideQuestion);
        return ReadWindowPixel(window->GetWindowId(), inside.x, inside.y, colour) && colour.getARGB() == kQuestionFace;
    }
    void TypeInto(juce::Point<int> field, const char* text)
    {
        Click(field, 200);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "20", text}));
        PumpMessages(200);
    }
};

} // namespace

TEST_P(BrowserQuestion, TheBankQuestionClosesByOneEscapeAfterThePresetQuestionsCancel)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    if (GetParam().scale != 1)
    {
        const auto screen = juce::StringArray::fromTokens(XdotoolOutput({"getdisplaygeometry"}), false);
        if (screen.size() < 2 || screen[0].getIntValue() < 760 * GetParam().scale ||
            screen[1].getIntValue() < 792 * GetParam().scale)
            GTEST_SKIP() << "the screen cannot show the editor at this zoom";
        // The host's window resized: the editor takes the zoom of that size.
        window->setSize(760 * GetParam().scale, 792 * GetParam().scale);
        PumpMessages(1000);
        ASSERT_EQ(window->GetEditor().getWidth(), 760 * GetParam().scale) << "the editor follows its window";
    }
    Click(kBrowserButton, 1500);
    // A preset of the user's in a bank of its own.
    Click(kSaveButton, 1000);
    TypeInto(kSaveName, "Walk Lead");
    TypeInto(kSaveBank, "Stage Bank");
    Click(kSaveConfirm, 1500);
    const fs::path bank = DataHomePath() / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Stage Bank";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(bank / "Walk Lead"); })) << "the preset is saved";

    Click(kPresetMenu, 800);
    Click(kDeletePreset, 800);
    ASSERT_TRUE(WaitUntil([&] { return QuestionShown(); })) << "the preset's delete question opens";
    Click(kCancel, 800);
    ASSERT_TRUE(WaitUntil([&] { return !QuestionShown(); })) << "Cancel closes it";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(At(kUserBankTile).x),
                         juce::String(At(kUserBankTile).y)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    PumpMessages(1000);
    Click(kDeleteBank, 800);
    ASSERT_TRUE(WaitUntil([&] { return QuestionShown(); })) << "the bank's delete question opens";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !QuestionShown(); }, 1500)) << "one Escape closes the question";
    EXPECT_TRUE(fs::exists(bank / "Walk Lead")) << "the bank is kept";
}

INSTANTIATE_TEST_SUITE_P(Zooms, BrowserQuestion,
                         ::testing::Values(ZoomCase{"At100", 1}, ZoomCase{"At200", 2}),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

} // namespace BrowserQuestionEditorTestsLocal
