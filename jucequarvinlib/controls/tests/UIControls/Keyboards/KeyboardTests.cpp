// The bitmap keyboard on a folder of generated key bitmaps: keys and their
// parameters, velocity by height, glissando, and the pressed key's bitmap.
#include "UIControls/Keyboards/Keyboard.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using WidgetTests::FakeGenerator;
using WidgetTests::MouseAt;

// Parameter of note 60; note 61 uses the next id. Param() relies on this order.
constexpr uint32_t kFirstId = 100;
// Opaque colours that PNG stores without loss, so pixels can be compared exactly.
const juce::Colour kUp{0xFFEEEEEEu};
const juce::Colour kDown{0xFF3060C0u};

// Encodes a plain bitmap in memory. The string is built with an explicit length because PNG data
// contains NUL bytes.
std::string Png(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Images load only from the resource folders.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        mFolder.Write("info.txt", "keys\n");
        // Two 40x100 white-ish keys side by side, note 61 drawn as a black key.
        mFolder.Write("key_up_60_bounds_0_40.png", Png(kUp, 40, 100));
        mFolder.Write("key_down_60_bounds_0_40.png", Png(kDown, 40, 100));
        mFolder.Write("key_up_61_bounds_40_80.png", Png(kUp, 40, 100));
        mFolder.Write("key_down_61_bounds_40_80.png", Png(kDown, 40, 100));
        Keyboard::SAttributes attributes;
        attributes.firstParamId = kFirstId;
        attributes.midiFirst = 60;
        attributes.nbKeys = 2;
        // The folder is read for the same first note and key count as in the attributes; the two
        // have to agree.
        mKeyboard = std::make_unique<Keyboard>("kbd", &mGenerator,
                                               Keyboard::ReadKeyFolder(mFolder.Path(), 60, 2, 1.0f), attributes);
        mKeyboard->setBounds(0, 0, 80, 100);
        mKeyboard->setVisible(true);
        // Comes last, after the bounds are set. Key() dereferences a key component, so the tests
        // use it once this has run.
        mKeyboard->BuildDynamicChildren();
    }

    // at() throws for a note without a key, so a wrong note in a test does not quietly add an
    // entry to the table.
    KeyboardKey& Key(int note) { return *mKeyboard->GetKeys().at(static_cast<uint32_t>(note)).key; }
    float Param(int note) { return mGenerator.params[kFirstId + static_cast<uint32_t>(note - 60)].value; }
    // Presses at a fixed x of 10, inside the key, with y in the key's own coordinates; y alone
    // decides the velocity.
    void Press(int note, int y)
    {
        KeyboardKey& key = Key(note);
        key.mouseDown(MouseAt(key, {10.0f, static_cast<float>(y)}));
    }

    JuceTestSupport::TempFolder mFolder;
    FakeGenerator mGenerator;
    std::unique_ptr<Keyboard> mKeyboard;
};

TEST_F(KeyboardTest, EachKeyIsBoundToItsOwnParameter)
{
    ASSERT_EQ(mKeyboard->GetKeys().size(), 2u);
    EXPECT_EQ(Key(60).GetParamIdFromIdx(0), kFirstId);
    EXPECT_EQ(Key(61).GetParamIdFromIdx(0), kFirstId + 1);
    EXPECT_EQ(Key(61).getX(), 40);
    EXPECT_EQ(Key(60).getName(), "kbd_60");
}

TEST_F(KeyboardTest, VelocityByHeightThenReleaseToZero)
{
    Press(60, 0);
    // The parameter holds velocity / 127. The top edge gives velocity 1, so the key sounds rather
    // than being written as released.
    EXPECT_FLOAT_EQ(Param(60), 1.0f / 127.0f);
    EXPECT_TRUE(Key(60).GetToggleState());
    Key(60).mouseUp(MouseAt(Key(60), {10.0f, 0.0f}));
    EXPECT_EQ(Param(60), 0.0f);
    EXPECT_FALSE(Key(60).GetToggleState());
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());

    Press(60, 100);
    EXPECT_FLOAT_EQ(Param(60), 1.0f);
    // A black key reaches full velocity half way down.
    Press(61, 50);
    // Half way down a white key would give 63 / 127. The black key reaches 127 because its
    // velocity is measured over half of the height.
    EXPECT_FLOAT_EQ(Param(61), 1.0f);
    // Edits are wrapped in a gesture.
    const auto& log = mGenerator.params[kFirstId].log;
    // At least a begin, one edit and an end. The log also holds the earlier press and release of
    // this key, so only its two ends are checked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
}

TEST_F(KeyboardTest, GlissandoMovesTheSoundingNote)
{
    Press(60, 50);
    // JUCE keeps sending drag events to the component that was pressed, so the positions below
    // stay relative to key 60 even when the mouse is over key 61.
    KeyboardKey& origin = Key(60);
    // Within the same key: nothing changes.
    origin.mouseDrag(MouseAt(origin, {20.0f, 50.0f}));
    EXPECT_GT(Param(60), 0.0f);
    EXPECT_EQ(Param(61), 0.0f);
    // Onto the next key, at its bottom edge: full velocity, no black-key rule needed.
    origin.mouseDrag(MouseAt(origin, {50.0f, 99.0f}));
    EXPECT_EQ(Param(60), 0.0f);
    // x = 50 lies in key 61, which covers 40 to 80. The velocity is 99 / 100 * 127 = 125.7, cut to
    // 125; the half-height rule of a direct press on a black key would have given 127.
    EXPECT_FLOAT_EQ(Param(61), 125.0f / 127.0f);
    // Off every key: the last one keeps sounding.
    origin.mouseDrag(MouseAt(origin, {500.0f, 50.0f}));
    EXPECT_GT(Param(61), 0.0f);
    // The release reaches key 60 but must stop note 61, the one now sounding. The keyboard
    // therefore tracks the current note and not the pressed component.
    origin.mouseUp(MouseAt(origin, {500.0f, 50.0f}));
    EXPECT_EQ(Param(61), 0.0f);
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());
}

TEST_F(KeyboardTest, ReleaseWithoutPressChangesNothing)
{
    // A value that did not come from a press. A release without a matching press must not
    // overwrite it with 0.
    mGenerator.params[kFirstId].value = 0.25f;
    mKeyboard->NoteOffMouse(60);
    EXPECT_EQ(Param(60), 0.25f);
    // Note 72 has no key, so it must not be recorded as playing.
    mKeyboard->NoteOnMouse(72, 100, 72);
    EXPECT_TRUE(mKeyboard->GetPlaying().empty());
}

TEST_F(KeyboardTest, PressedKeyShowsItsDownBitmap)
{
    // Renders the keyboard and returns the pixel in the middle of each key, note 60 first and note
    // 61 second.
    const auto probe = [&] {
        const juce::Image image = mKeyboard->createComponentSnapshot(mKeyboard->getLocalBounds(), true, 1.0f);
        return std::make_pair(image.getPixelAt(20, 50), image.getPixelAt(60, 50));
    };
    EXPECT_EQ(probe().first, kUp);
    // From elsewhere (the host, an automation): the key follows its parameter.
    mGenerator.Change(kFirstId, 0.4f);
    // A value above 0 is enough for the down bitmap, and the neighbour's bitmap must not change
    // with it.
    EXPECT_EQ(probe().first, kDown);
    EXPECT_EQ(probe().second, kUp);
    mGenerator.Change(kFirstId, 0.0f);
    EXPECT_EQ(probe().first, kUp);
}

TEST_F(KeyboardTest, DiscreteKeyParameterIsRefused)
{
    // The fixture has already built the keys once, so the parameter is changed here and the build
    // repeated to reach the check.
    mGenerator.params[kFirstId + 1].discreteCount = 2;
    try
    {
        mKeyboard->BuildDynamicChildren();
        // FAIL records the failure and returns, so the handler below does not mistake it for the
        // expected exception.
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("Do not use a discrete parameter for Keyboard keys"),
                  std::string::npos);
    }
}

TEST(KeyboardFolder, MissingFolderIsASystemException)
{
    // The file system's own error for a missing folder has to arrive as a CException, the type the
    // builder's callers expect.
    EXPECT_THROW(Keyboard::ReadKeyFolder("/nonexistent/solvane/keys", 60, 2, 1.0f), Quarvin::CException);
}

}  // namespace
