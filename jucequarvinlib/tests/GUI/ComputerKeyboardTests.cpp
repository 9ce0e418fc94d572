#include "GUI/ComputerKeyboard.h"

#include "Params/BaseParameter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;

namespace
{

constexpr uint32_t kNoteBase = 0x80000000u + 500;
constexpr int kA = 0;
constexpr int kZ = 6;
constexpr int kX = 7;

class NoteParam : public BaseParameter
{
public:
    explicit NoteParam(uint32_t id) : BaseParameter(id, "note", false, nullptr, "", 0.0f) {}
    const ParamValue& GetValue() override { return mValue; }
    void ApplyValue(const ParamValue& value, ParamChangeOrigin) override { mValue = value; }

private:
    ParamValue mValue{0.0f};
};

// Records the notes switched on (+note) and off (-note).
class NoteManager : public IParamManager
{
public:
    NoteParam& Param(uint32_t id)
    {
        auto& p = params[id];
        if (!p)
            p = std::make_unique<NoteParam>(id);
        return *p;
    }
    void performEdit(ParamChangeOrigin, uint32_t id, const ParamValue& value) override
    {
        Param(id).ApplyValue(value, kOriginInternal);
        const int note = static_cast<int>(id - kNoteBase);
        notes.push_back(value.GetFloat() > 0 ? note : -note);
    }
    void BeginEdit(int32_t, uint32_t) override { ++gestures; }
    void EndEdit(int32_t, uint32_t) override {}
    int32_t RegisterParamListener(uint32_t, IParamListener*) override { return 11; }
    void UnregisterParamListener(uint32_t, IParamListener*) override {}
    void ChangeRegisteredController(IParamListener*, uint32_t, uint32_t) override {}
    BaseParameter* GetParamInterface(uint32_t id) override { return &Param(id); }

    std::map<uint32_t, std::unique_ptr<NoteParam>> params;
    std::vector<int> notes;
    int gestures = 0;
};

class Keyboard : public ::testing::Test
{
protected:
    juce::KeyPress Key(int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress(code, modifiers, 0); }
    NoteManager manager;
    ComputerKeyboard keyboard{&manager, kNoteBase, true, true};
};

TEST_F(Keyboard, HeldKeyPlaysOnceAndReleasesOnce)
{
    EXPECT_TRUE(keyboard.KeyPressed(Key('a'), kA));
    EXPECT_TRUE(keyboard.KeyPressed(Key('a'), kA));
    keyboard.KeyStateChanged();
    EXPECT_EQ(manager.notes, (std::vector<int>{48, -48}));
    EXPECT_FALSE(keyboard.IsHeld(kA));
}

// An idle keyboard wakes nothing: it polls only while a key is held.
TEST_F(Keyboard, PollsOnlyWhileAKeyIsHeld)
{
    EXPECT_FALSE(keyboard.isTimerRunning());
    keyboard.KeyPressed(Key('a'), kA);
    EXPECT_TRUE(keyboard.isTimerRunning());
    keyboard.KeyStateChanged();
    keyboard.timerCallback();
    EXPECT_FALSE(keyboard.isTimerRunning());
}

TEST_F(Keyboard, OctaveChangeReleasesHeldNotesFirst)
{
    keyboard.KeyPressed(Key('a'), kA);
    EXPECT_TRUE(keyboard.KeyPressed(Key('x'), kX));
    EXPECT_EQ(keyboard.GetOctave(), 1);
    keyboard.KeyStateChanged();
    EXPECT_EQ(manager.notes, (std::vector<int>{48, -48}));
    keyboard.KeyPressed(Key('a'), kA);
    EXPECT_EQ(manager.notes.back(), 60);
}

TEST_F(Keyboard, OctavesStopAtTheirLimits)
{
    for (int i = 0; i < 3; ++i)
        keyboard.KeyPressed(Key('x'), kX);
    EXPECT_EQ(keyboard.GetOctave(), 2);
    EXPECT_FALSE(keyboard.KeyPressed(Key('x'), kX));
    for (int i = 0; i < 6; ++i)
        keyboard.KeyPressed(Key('z'), kZ);
    EXPECT_EQ(keyboard.GetOctave(), -3);
}

TEST_F(Keyboard, ModifiersAndUnknownKeysPlayNothing)
{
    EXPECT_FALSE(keyboard.KeyPressed(Key('a', juce::ModifierKeys::shiftModifier), kA));
    EXPECT_FALSE(keyboard.KeyPressed(Key('q'), 12));
    EXPECT_FALSE(keyboard.KeyPressed(Key('a'), -1));
    EXPECT_TRUE(manager.notes.empty());
}

TEST(KeyboardSetup, WithoutNoteParametersOrOutsideTheStandaloneNothingIsSent)
{
    NoteManager manager;
    ComputerKeyboard noNotes(&manager, 0xFFFFFFFFu, true, true);
    noNotes.KeyPressed(juce::KeyPress('a'), kA);
    ComputerKeyboard plugin(&manager, kNoteBase, false, true);
    EXPECT_FALSE(plugin.KeyPressed(juce::KeyPress('a'), kA));
    EXPECT_TRUE(manager.notes.empty());
}

TEST(PhysicalKeys, X11HardwareCodesMapToPositions)
{
    // The key left of S is A on a US keyboard and Q on a French one: same code.
    EXPECT_EQ(PhysicalKeyCodeFromX11Keycode(38), kA);
    EXPECT_EQ(PhysicalKeyCodeFromX11Keycode(52), kZ);
    EXPECT_EQ(PhysicalKeyCodeFromX11Keycode(53), kX);
    EXPECT_EQ(PhysicalKeyCodeFromX11Keycode(24), -1);
}

}  // namespace
