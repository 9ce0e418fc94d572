// The soft keyboard: playable keys, velocity, glissando, the offset slot and
// the shading of keys that cannot be played.
#include "UIControls/Keyboards/SoftKeyboard.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <juce_graphics/juce_graphics.h>

// The file's own names: its unity batch holds other test files.
namespace SoftKeyboardTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using WidgetTests::FakeGenerator;

// Parameter of display key 0; Param() counts from here by index, not by note.
constexpr uint32_t kFirstId = 200;
// Opaque and distinct, so one pixel tells the key's colour and state. White has equal red and
// blue, which the veil check relies on.
const juce::Colour kWhite{0xFFF0F0F0u};
const juce::Colour kWhiteDown{0xFFA0C0F0u};
const juce::Colour kBlack{0xFF101010u};
const juce::Colour kBlackDown{0xFF204080u};

std::string Png(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// Builds a left-button event in the component's coordinates. The press point is passed apart from
// the current one, so that a drag keeps its origin; for a press both are the same.
juce::MouseEvent Mouse(juce::Component& component, juce::Point<float> down, juce::Point<float> now)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, now, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, time, down, time, 1, false);
}

class SoftKeyboardTest : public ::testing::Test
{
protected:
    // Builds twelve keys from note 60. The first argument is how many parameters exist, the second
    // the lowest note that may play. It is a method and not SetUp because the tests vary both.
    void Make(int handled, int firstActive)
    {
        // Images load only from the resource folders.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        SoftKeyboard::SAttributes attributes;
        attributes.nbKeys = 12;
        attributes.firstNote = 60;
        attributes.firstActiveNote = firstActive;
        std::vector<uint32_t> ids;
        for (int k = 0; k < handled; ++k)
            ids.push_back(kFirstId + static_cast<uint32_t>(k));
        mKeyboard = std::make_unique<SoftKeyboard>("soft", &mGenerator, ids, attributes);
        const std::pair<const char*, std::string> images[] = {
            {"WhitePressed", mFolder.Write("wp.png", Png(kWhiteDown, 40, 200))},
            {"WhiteReleased", mFolder.Write("wr.png", Png(kWhite, 40, 200))},
            {"BlackPressed", mFolder.Write("bp.png", Png(kBlackDown, 24, 120))},
            {"BlackReleased", mFolder.Write("br.png", Png(kBlack, 24, 120))}};
        // ASSERT leaves this method only, not the calling test, and it requires the method to
        // return void.
        for (const auto& [key, path] : images)
            ASSERT_TRUE(mKeyboard->LoadImage(key, path, false)) << path;
        // Seven white keys on 700 pixels are 100 wide each; the click and pixel positions in the
        // tests depend on this size.
        mKeyboard->setBounds(0, 0, 700, 100);
        mKeyboard->UpdateAfterChildrenLoading();
    }
    float Param(int k) { return mGenerator.params[kFirstId + static_cast<uint32_t>(k)].value; }
    void Press(float x, float y) { mKeyboard->mouseDown(Mouse(*mKeyboard, {x, y}, {x, y})); }
    juce::Colour PixelAt(int x, int y)
    {
        return mKeyboard->createComponentSnapshot(mKeyboard->getLocalBounds(), true, 1.0f).getPixelAt(x, y);
    }

    JuceTestSupport::TempFolder mFolder;
    FakeGenerator mGenerator;
    std::unique_ptr<SoftKeyboard> mKeyboard;
};

TEST_F(SoftKeyboardTest, VelocityFromHeightOfWhiteAndBlackKeys)
{
    Make(12, 60);
    EXPECT_EQ(mKeyboard->GetWhiteCount(), 7);
    Press(50.0f, 0.0f);
    EXPECT_FLOAT_EQ(Param(0), 1.0f / 127.0f);
    Press(50.0f, 100.0f);
    EXPECT_FLOAT_EQ(Param(0), 1.0f);
    // The black key's own height (60 of 100) is its full velocity.
    Press(100.0f, 60.0f);
    EXPECT_FLOAT_EQ(Param(1), 1.0f);
    EXPECT_TRUE(mKeyboard->IsKeyPressed(1));
}

TEST_F(SoftKeyboardTest, UnplayableKeysIgnoreClicksAndAreShaded)
{
    Make(12, 64);
    // The three points lie below the black keys and hit C, D and D. The press at height 20 then
    // tries C#, so notes 60 to 62 are all tried.
    for (const float x : {50.0f, 150.0f, 100.0f})
        Press(x, 90.0f);
    Press(100.0f, 20.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Param(k), 0.0f) << k;
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());
    // Keys 60 to 62 are veiled, black keys above the veil stay clear, key 64 is clear.
    const auto veiled = [](juce::Colour c) { return std::abs(c.getRed() - 0x78) <= 2 && c.getRed() == c.getBlue(); };
    // The veil halves the white, 0xF0 to 0x78; the tolerance of 2 allows for rounding in the
    // blend. It ends at 200, so x = 190 is still under it.
    EXPECT_TRUE(veiled(PixelAt(20, 90))) << PixelAt(20, 90).toString();
    EXPECT_TRUE(veiled(PixelAt(190, 90))) << PixelAt(190, 90).toString();
    // C# lies within the veiled width but keeps its plain colour, so the black keys are drawn
    // after the veil.
    EXPECT_EQ(PixelAt(100, 20), kBlack);
    EXPECT_EQ(PixelAt(250, 90), kWhite);
    EXPECT_EQ(PixelAt(400, 20), kBlack);
}

TEST_F(SoftKeyboardTest, KeysBeyondTheHandledOnesCannotPlay)
{
    // Five parameters cover display indices 0 to 4, and the active range starts at the first key.
    Make(5, 60);
    Press(450.0f, 90.0f);  // note 67, display index 7
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());
    // The key cannot play but is not veiled, because no key lies below the first active note.
    EXPECT_EQ(PixelAt(450, 90), kWhite);
}

TEST_F(SoftKeyboardTest, GlissandoAndRelease)
{
    Make(12, 60);
    const juce::Point<float> down{50.0f, 90.0f};
    mKeyboard->mouseDown(Mouse(*mKeyboard, down, down));
    // x = 150 lies between C#, which ends at 124, and D#, which starts at 176, so even at half
    // height this is the white D: 50 / 100 * 127 gives 63.
    mKeyboard->mouseDrag(Mouse(*mKeyboard, down, {150.0f, 50.0f}));
    EXPECT_EQ(Param(0), 0.0f);
    EXPECT_FLOAT_EQ(Param(2), 63.0f / 127.0f);
    // Off every key: the sounding key stops and the press waits for a key.
    mKeyboard->mouseDrag(Mouse(*mKeyboard, down, {150.0f, 150.0f}));
    EXPECT_EQ(Param(2), 0.0f);
    // The entry of the press remains with -1 as its note. That is what lets the next drag start a
    // key again, and it is removed on release.
    EXPECT_EQ(mKeyboard->GetPlaying().at(0), -1);
    mKeyboard->mouseDrag(Mouse(*mKeyboard, down, {250.0f, 100.0f}));
    EXPECT_FLOAT_EQ(Param(4), 1.0f);
    mKeyboard->mouseUp(Mouse(*mKeyboard, down, {250.0f, 100.0f}));
    EXPECT_EQ(Param(4), 0.0f);
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());
}

TEST_F(SoftKeyboardTest, PressedLookFollowsTheParameter)
{
    // Twice as many parameters as keys shown, which leaves room for the octave shift below.
    Make(24, 60);
    mGenerator.Change(kFirstId + 2, 0.3f);
    EXPECT_TRUE(mKeyboard->IsKeyPressed(2));
    EXPECT_EQ(PixelAt(150, 90), kWhiteDown);
    // A value at or below 0 counts as released, not just exactly 0.
    mGenerator.Change(kFirstId + 2, -0.5f);
    EXPECT_FALSE(mKeyboard->IsKeyPressed(2));
    // The offset slot moves notes and parameters by an octave.
    mKeyboard->SetStartNoteOffset(12);
    mKeyboard->UpdateLayout();
    // With an offset of 12, display key 2 follows parameter 2 + 12 = 14.
    mGenerator.Change(kFirstId + 14, 1.0f);
    EXPECT_TRUE(mKeyboard->IsKeyPressed(2));
    Press(50.0f, 90.0f);
    // The shift applies to clicks as well: display key 0 now writes parameter 12.
    EXPECT_GT(Param(12), 0.0f);
}

}  // namespace

} // namespace SoftKeyboardTestsLocal
