// The browser's delete questions through the bundle: a question asked from a
// menu keeps the keys, so Escape pressed once closes it, also after another
// question of the browser was answered with the mouse.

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

// Editor coordinates at 100 %.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kSaveButton{608, 113};
// The save popup's name and bank fields and its SAVE.
const juce::Point<int> kSaveName{380, 296};
const juce::Point<int> kSaveBank{447, 342};
const juce::Point<int> kSaveConfirm{484, 535};
// The preset menu (beside the name) and its Delete Preset; the question's Cancel.
const juce::Point<int> kPresetMenu{463, 113};
const juce::Point<int> kDeletePreset{115, 175};
const juce::Point<int> kCancel{440, 431};
// The third bank tile (the user's bank) and its menu's Delete bank.
const juce::Point<int> kUserBankTile{274, 515};
const juce::Point<int> kDeleteBank{300, 588};
// Inside the question's face, over the list when no question shows.
const juce::Point<int> kInsideQuestion{520, 420};
constexpr juce::uint32 kQuestionFace = 0xFF1B1D22u;

class BrowserQuestion : public DataHomeEditorTest
{
protected:
    bool QuestionShown()
    {
        juce::Colour colour;
        return ReadWindowPixel(window->GetWindowId(), kInsideQuestion.x, kInsideQuestion.y, colour) &&
               colour.getARGB() == kQuestionFace;
    }
    void TypeInto(juce::Point<int> field, const char* text)
    {
        ClickAt(field, 100, 200);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "20", text}));
        PumpMessages(200);
    }
};

} // namespace

TEST_F(BrowserQuestion, TheBankQuestionClosesByOneEscapeAfterThePresetQuestionsCancel)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    ClickAt(kBrowserButton, 100, 1500);
    // A preset of the user's in a bank of its own.
    ClickAt(kSaveButton, 100, 1000);
    TypeInto(kSaveName, "Walk Lead");
    TypeInto(kSaveBank, "Stage Bank");
    ClickAt(kSaveConfirm, 100, 1500);
    const fs::path bank = DataHomePath() / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Stage Bank";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(bank / "Walk Lead"); })) << "the preset is saved";

    ClickAt(kPresetMenu, 100, 800);
    ClickAt(kDeletePreset, 100, 800);
    ASSERT_TRUE(WaitUntil([&] { return QuestionShown(); })) << "the preset's delete question opens";
    ClickAt(kCancel, 100, 800);
    ASSERT_TRUE(WaitUntil([&] { return !QuestionShown(); })) << "Cancel closes it";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kUserBankTile.x),
                         juce::String(kUserBankTile.y)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    PumpMessages(1000);
    ClickAt(kDeleteBank, 100, 800);
    ASSERT_TRUE(WaitUntil([&] { return QuestionShown(); })) << "the bank's delete question opens";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !QuestionShown(); }, 1500)) << "one Escape closes the question";
    EXPECT_TRUE(fs::exists(bank / "Walk Lead")) << "the bank is kept";
}

} // namespace BrowserQuestionEditorTestsLocal
