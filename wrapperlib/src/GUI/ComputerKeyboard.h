#pragma once
// The computer keyboard as a piano in the standalone application: fifteen
// keys by their position on the keyboard (whatever the layout), two octave
// keys, and releases that keep notes from sticking when key-ups are lost.

#include "Interfaces/IParamManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace Quarvin::WrapperLib
{

// Physical key codes are the positions of a US keyboard, numbered as the
// macOS virtual key codes (A = 0, S = 1, ... Z = 6, X = 7); -1 for none.
// On X11 they come from the key's hardware code (evdev numbering), found by
// asking the server which keys are down while a key event is handled.
int PhysicalKeyCodeFromX11Keycode(int x11Keycode);
// The physical code of a key event; -1 when it cannot be found.
int GetPhysicalKeyCode(const juce::KeyPress& key);

class ComputerKeyboard : public juce::Timer
{
public:
    static constexpr float kNoteOnValue = 100.0f / 127.0f;

    // noteBaseId: the id of "KeyboardNote1" (note n is that id + n), or
    // 0xFFFFFFFF when the instrument has none.
    static constexpr int kHeldKeyPollMs = 50;

    ComputerKeyboard(IParamManager* manager, uint32_t noteBaseId, bool enabled, bool instrument);
    ~ComputerKeyboard() override;

    // The editor's key step with the event's physical code; true when used.
    bool KeyPressed(const juce::KeyPress& key, int physicalCode);
    // No key down any more: releases held entries whose key is up.
    void KeyStateChanged();
    void ReleaseAll();
    int GetOctave() const { return mOctave; }
    bool IsHeld(int physicalCode) const;

    void SendNote(int note, bool on, bool forced);
    void timerCallback() override;

private:
    struct Entry
    {
        int physicalCode;
        int note;
        bool held = false;
        int keyCode = -1;
    };
    class FocusHandler : public juce::FocusChangeListener
    {
    public:
        explicit FocusHandler(ComputerKeyboard& owner) : mOwner(owner) {}
        void globalFocusChanged(juce::Component* focused) override;

    private:
        ComputerKeyboard& mOwner;
    };

    bool Active(const juce::ModifierKeys& modifiers) const;
    void Release(Entry& entry);
    template <typename Predicate>
    void ReleaseWhere(Predicate keep);

    IParamManager* mManager;
    uint32_t mNoteBaseId;
    int mOctave = 0;
    std::array<Entry, 15> mKeys;
    bool mEnabled;
    bool mInstrument;
    FocusHandler mFocusHandler{*this};
};

}  // namespace Quarvin::WrapperLib
