#pragma once
// A MIDI message as the engines read it: a note-on of velocity 0 ends the
// note, and controllers 120 and 123 end every note.

#include <cstdint>

namespace Solvane::Engine
{

struct NoteMessage
{
    bool mOn = false;
    bool mOff = false;
    bool mAllOff = false;
    int mKey = 0;
    int mVelocity = 0;
};

inline NoteMessage ReadNoteMessage(const uint8_t* bytes) noexcept
{
    const uint8_t kind = bytes[0] & 0xF0;
    NoteMessage message;
    message.mKey = bytes[1] & 0x7F;
    message.mVelocity = bytes[2] & 0x7F;
    message.mOn = kind == 0x90 && bytes[2] != 0;
    message.mOff = kind == 0x80 || (kind == 0x90 && bytes[2] == 0);
    message.mAllOff = kind == 0xB0 && (bytes[1] == 120 || bytes[1] == 123);
    return message;
}

} // namespace Solvane::Engine
