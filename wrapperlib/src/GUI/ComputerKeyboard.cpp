/*
 * Turns key events into note parameter edits, treating part of the computer keyboard as a small
 * piano. A key event is first mapped to a layout-independent physical code, which KeyPressed then
 * matches against the octave keys and the note table. Held entries remember the JUCE key code that
 * started them, so that key-state changes and a polling timer can find the ones that went up. Both
 * note-on and note-off compute their note from the shared octave, so held notes must end before it
 * changes.
 */
#include "GUI/ComputerKeyboard.h"

#include "Params/BaseParameter.h"

#include "GUI/X11Keymap.h"

#include <algorithm>
#include <typeinfo>

namespace Quarvin::WrapperLib
{
namespace
{

constexpr int kOctaveDown = 6;  // Z
constexpr int kOctaveUp = 7;    // X
// With table notes 48 to 62, these limits keep sent notes between 48 - 36 = 12 and 62 + 24 = 86.
constexpr int kLowestOctave = -3;
constexpr int kHighestOctave = 2;

// evdev key codes (X11 hardware codes) of the keys the keyboard uses, with
// their physical codes.
struct X11Key
{
    int x11;
    int physical;
    char usLetter;
};
constexpr std::array<X11Key, 17> kX11Keys = {{
    {38, 0, 'a'},  {25, 13, 'w'}, {39, 1, 's'},  {26, 14, 'e'}, {40, 2, 'd'},  {41, 3, 'f'},
    {28, 17, 't'}, {42, 5, 'g'},  {29, 16, 'y'}, {43, 4, 'h'},  {30, 32, 'u'}, {44, 38, 'j'},
    {45, 40, 'k'}, {32, 31, 'o'}, {46, 37, 'l'}, {52, 6, 'z'},  {53, 7, 'x'},
}};

}  // namespace

int PhysicalKeyCodeFromX11Keycode(int x11Keycode)
{
    for (const auto& key : kX11Keys)
        if (key.x11 == x11Keycode)
            return key.physical;
    return -1;
}

int GetPhysicalKeyCode(const juce::KeyPress& key)
{
    const auto character = static_cast<char>(juce::CharacterFunctions::toLowerCase(key.getTextCharacter()));
    if (char keys[32] = {}; QueryX11Keymap(keys))
    {
        int found = -1;
        int count = 0;
        // The keymap holds one bit per hardware code: 38 (A) is byte 4, bit 6. With A still down
        // while S is typed, A is found first and S then replaces it because its letter matches the
        // event.
        for (const auto& k : kX11Keys)
            if (keys[k.x11 / 8] & (1 << (k.x11 % 8)))
            {
                // Several keys down: the one typed is the one that matches.
                if (count == 0 || k.usLetter == character)
                    found = k.physical;
                ++count;
            }
        if (found >= 0)
            return found;
    }
    // No server answer (the key already up): the US layout's letters.
    for (const auto& k : kX11Keys)
        if (k.usLetter == character)
            return k.physical;
    return -1;
}

ComputerKeyboard::ComputerKeyboard(IParamManager* manager, uint32_t noteBaseId, bool enabled, bool instrument)
    : mManager(manager),
      mNoteBaseId(noteBaseId),
      mKeys{{{0, 48}, {13, 49}, {1, 50}, {14, 51}, {2, 52}, {3, 53}, {17, 54}, {5, 55}, {16, 56}, {4, 57}, {32, 58},
             {38, 59}, {40, 60}, {31, 61}, {37, 62}}},
      mEnabled(enabled),
      mInstrument(instrument)
{
    // The desktop keeps a plain pointer to the handler, so the destructor has to remove it before
    // the member goes away.
    juce::Desktop::getInstance().addFocusChangeListener(&mFocusHandler);
}

ComputerKeyboard::~ComputerKeyboard()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(&mFocusHandler);
}

bool ComputerKeyboard::Active(const juce::ModifierKeys& modifiers) const
{
    return mEnabled && mInstrument && !modifiers.isAnyModifierKeyDown();
}

void ComputerKeyboard::SendNote(int note, bool on, bool forced)
{
    if (!mManager || mNoteBaseId == 0xFFFFFFFFu)
        return;
    // Each note has its own parameter: base id 1000 and note 60 address parameter 1060.
    const uint32_t id = mNoteBaseId + static_cast<uint32_t>(note);
    // An unforced note-off is dropped when the parameter is missing or already zero; note-ons and
    // forced note-offs skip this check.
    if (!on && !forced)
    {
        BaseParameter* param = mManager->GetParamInterface(id);
        if (!param || param->GetValue().GetFloat() == 0.0f)
            return;
    }
    mManager->BeginEdit(kOriginInternal, id);
    mManager->performEdit(kOriginInternal, id, ParamValue(on ? kNoteOnValue : 0.0f));
    mManager->EndEdit(kOriginInternal, id);
}

void ComputerKeyboard::Release(Entry& entry)
{
    if (!entry.held)
        return;
    // Clearing the entry first makes a repeated release a no-op, so one press sends one forced
    // note-off.
    entry.held = false;
    entry.keyCode = -1;
    SendNote(mOctave * 12 + entry.note, false, true);
}

template <typename Predicate>
void ComputerKeyboard::ReleaseWhere(Predicate release)
{
    for (auto& entry : mKeys)
        if (entry.held && release(entry))
            Release(entry);
}

void ComputerKeyboard::ReleaseAll()
{
    ReleaseWhere([](const Entry&) { return true; });
}

bool ComputerKeyboard::IsHeld(int physicalCode) const
{
    for (const auto& entry : mKeys)
        if (entry.physicalCode == physicalCode)
            return entry.held;
    return false;
}

bool ComputerKeyboard::KeyPressed(const juce::KeyPress& key, int physicalCode)
{
    if (!Active(key.getModifiers()) || physicalCode < 0)
        return false;
    if (physicalCode == kOctaveUp || physicalCode == kOctaveDown)
    {
        const int limit = physicalCode == kOctaveUp ? kHighestOctave : kLowestOctave;
        // At the limit the key is reported as unused and held notes keep sounding.
        if (mOctave == limit)
            return false;
        // Must precede the octave change: A held at octave 0 started note 48, but after the step
        // its release would address note 60.
        ReleaseAll();
        mOctave += physicalCode == kOctaveUp ? 1 : -1;
        return true;
    }
    for (auto& entry : mKeys)
    {
        if (entry.physicalCode != physicalCode)
            continue;
        if (entry.held)
            return true;  // auto-repeat
        entry.held = true;
        entry.keyCode = key.getKeyCode();
        SendNote(mOctave * 12 + entry.note, true, false);
        // Key releases can go unseen while a modal window has the focus:
        // polled only while some key is held.
        if (!isTimerRunning())
            startTimer(kHeldKeyPollMs);
        return true;
    }
    return false;
}

void ComputerKeyboard::KeyStateChanged()
{
    if (!Active(juce::ModifierKeys::currentModifiers))
        return;
    ReleaseWhere([](const Entry& entry) { return !juce::KeyPress::isKeyCurrentlyDown(entry.keyCode); });
}

void ComputerKeyboard::timerCallback()
{
    // The timer ends itself once nothing is held; the next new note in KeyPressed starts it again.
    if (std::none_of(mKeys.begin(), mKeys.end(), [](const Entry& entry) { return entry.held; }))
    {
        stopTimer();
        return;
    }
    // Without a modal component, releases are left to KeyStateChanged.
    if (!Active(juce::ModifierKeys::currentModifiers) ||
        juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        return;
    ReleaseWhere([](const Entry& entry) { return !juce::KeyPress::isKeyCurrentlyDown(entry.keyCode); });
}

// Focus moving to a popup menu ends all held notes at once, without waiting for their key-ups.
void ComputerKeyboard::FocusHandler::globalFocusChanged(juce::Component* focused)
{
    // JUCE's popup menu window has no public type: its class name tells it.
    if (focused && std::string(typeid(*focused).name()).find("MenuWindow") != std::string::npos)
        mOwner.ReleaseAll();
}

}  // namespace Quarvin::WrapperLib
