#pragma once
// The rules of the eight-position keyboard without components: which keys
// are white, which picture a key shows, velocities from the pointer, when a
// glide changes note and the order that stacks overlapping key pictures.

#include <vector>

namespace Quarvin::JuceQuarvinLib::Special::EightPositions
{

// The note's low 8 bits modulo 12 is one of 0, 2, 4, 5, 7, 9, 11.
bool IsWhite(int note);

// The picture (0..7) a key shows: its own state, then a pressed black and a
// pressed white key on its left.
int Position(bool on, bool blackLeftPressed, bool whiteLeftPressed);

// 1..127 from y in a key h high: near the top soft, at the bottom 127.
int Velocity(float y, float h);

// The parameter value of a velocity (1/127 steps).
float VelocityValue(int velocity);

// A glide from the sounding note u onto tn: right onto a higher key, left
// onto a lower one, down from a black key onto a white one, up from a white
// key onto a black one. px, lx: pointer x now and at the last change; ty,
// ly: pointer y in tn's key and at the last change.
bool GlideChanges(int tn, int u, int px, int lx, int ty, int ly);

// The key whose white-left or black-left flag a change of note follows:
// a white key lights the next white key (one or two notes up), a black key
// the next note. -1 when that note is not among the keys.
template <typename HasKey>
int LeftNeighbourOf(int note, HasKey&& has)
{
    if (IsWhite(note))
    {
        if (!has(note + 1))
            return -1;
        if (IsWhite(note + 1))
            return note + 1;
        return has(note + 2) ? note + 2 : -1;
    }
    return has(note + 1) ? note + 1 : -1;
}

// One step of the stacking: bring that key to the front of the key layer.
struct SStackStep
{
    int note = 0;
    bool lower = false;

    bool operator==(const SStackStep& other) const { return note == other.note && lower == other.lower; }
};

// The keys from the outside in, so the middle ones end in front; the caller
// skips keys that do not exist.
std::vector<SStackStep> StackingOrder(int firstNote, int keyCount);

}  // namespace Quarvin::JuceQuarvinLib::Special::EightPositions
