// The keyboard as the controller sees it: keys reported to the host, the
// split point learned from a key, and the host keyboard's light guide.
#include "VST3/BaseController.h"

#include "VST3/ControllerTables.h"
#include "actions/IActionHost.h"
#include "VST3/VST2/NKSHostNotifier.h"

#include "StringUtils.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quarvin::WrapperLib
{
namespace
{
// MIDI keys run from 0 to 127. The count bounds the incoming key and also the run of consecutive
// note colour parameters, where id base + 60 belongs to key 60.
constexpr uint32_t kKeyCount = 128;
// Divisor that turns a key into a normalised parameter value, so key 127 becomes 1.
constexpr float kTopKey = 127.f;
}  // namespace

// Passes the key to the host link as plain on or off, then uses a press to learn the split point
// between the two slots. Slot 1 gets the keys below the pressed one and slot 2 gets that key and
// those above. mSplitLearn carries the last key, its velocity and whether a split is set from one
// call to the next.
void BaseController::OnKeyboardNote(uint32_t key, float value)
{
    // Checked before the narrowing to uint8_t, which would otherwise wrap key 300 round to key 44.
    if (key >= kKeyCount)
        return;
    const auto note = static_cast<uint8_t>(key);
    if (mVst2HostLink != nullptr)
        mVst2HostLink->SendPairValue(note, value > 0.f ? 1 : 0);

    const auto& special = mSpecialParamIds.mSpecial[0];
    const int32_t lowOne = special[kSpecialSlot1LowNote], highOne = special[kSpecialSlot1HighNote];
    const int32_t lowTwo = special[kSpecialSlot2LowNote], highTwo = special[kSpecialSlot2HighNote];
    // Learning needs a press, not a release, and four mapped range parameters; with one of them
    // missing the split would be written only in part.
    if (!mParamMappingMgr.mPartSelected[0] || !(value > 0.f) || lowOne == -1 || highOne == -1 || lowTwo == -1 ||
        highTwo == -1)
        return;
    // A repeat with the same key and the same velocity is dropped here, so it does not toggle the
    // split.
    const bool sameKey = note == mSplitLearn.mLastKey;
    if (sameKey && value == mSplitLearn.mLastVelocity)
        return;
    auto edit = [this](int32_t id, float v) { PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(v)); };
    mSplitLearn.mLastKey = note;
    mSplitLearn.mLastVelocity = value;
    // The same key again takes the split away.
    if (sameKey && mSplitLearn.mSet)
    {
        // Both slots go back to the full range 0 to 1. With mSet cleared, a later press of this
        // key at another velocity sets the split again.
        mSplitLearn.mSet = false;
        edit(lowOne, 0.f);
        edit(highOne, 1.f);
        edit(lowTwo, 0.f);
        edit(highTwo, 1.f);
        ShowParameterName("Split Point:\nOff");
        return;
    }
    mSplitLearn.mSet = true;
    edit(lowOne, 0.f);
    // The two ranges meet without overlap: key 60 ends slot 1 at 59/127 and starts slot 2 at
    // 60/127.
    edit(highOne, (static_cast<float>(note) - 1.f) / kTopKey);
    edit(lowTwo, static_cast<float>(note) / kTopKey);
    edit(highTwo, 1.f);
    ShowParameterName("Split Point:\n" + GetMidiNoteName(note));
}

// Repaints the part of the light guide that depends on the changed parameter. Each block tests
// whether changedId fills one of its roles, then reads the other values it needs from the
// parameters. Later paints overwrite earlier ones on the same key, so the order of the calls
// decides the final colour.
void BaseController::UpdateKeyColours(int32_t changedId)
{
    if (mVst2HostLink == nullptr || changedId == -1)
        return;
    const auto& special = mSpecialParamIds.mSpecial[0];
    // Empty when the role is unmapped, its parameter is not found or its value is not a float, so
    // each block can choose its own fallback.
    auto valueOf = [this, &special](uint32_t role) -> std::optional<float> {
        if (special[role] == -1)
            return std::nullopt;
        BaseParameter* p = FindParameter(static_cast<uint32_t>(special[role]));
        if (p == nullptr || !p->GetValue().IsFloat())
            return std::nullopt;
        return p->GetValue().GetFloat();
    };
    // Both ends are inclusive and cut to 0..127. A range whose start lies above its end paints
    // nothing, and the callers rely on that for empty zones.
    auto paint = [this](int32_t from, int32_t to, KeyColour colour) {
        for (int32_t key = std::max(from, 0); key <= std::min(to, 127); ++key)
            mVst2HostLink->SendKeyValue(static_cast<uint8_t>(key), colour);
    };
    auto is = [&special, changedId](uint32_t role) { return special[role] != -1 && special[role] == changedId; };

    if (is(kSpecialFirstPlayableNote))
        if (BaseParameter* p = FindParameter(static_cast<uint32_t>(changedId)); p && p->GetValue().IsFloat())
        {
            const auto items = static_cast<uint32_t>(p->GetItems().size());
            const auto first = static_cast<uint8_t>(ItemIndexOf(p->GetValue().GetFloat(), items));
            // With first at 36, keys 0 to 35 are painted; with first at 0 the range ends at -1 and
            // nothing is sent.
            paint(0, static_cast<int32_t>(first) - 1, kKeyColourUnused);
        }

    // A key's own colour parameter passes its value as the code.
    if (const int32_t colourBase = special[kSpecialNoteColor1];
        colourBase != -1 && changedId >= colourBase && changedId < colourBase + static_cast<int32_t>(kKeyCount))
        if (BaseParameter* p = FindParameter(static_cast<uint32_t>(changedId)); p && p->GetValue().IsFloat())
            mVst2HostLink->SendKeyValue(static_cast<uint8_t>(changedId - colourBase),
                                        static_cast<uint8_t>(SaturatingCast<int32_t>(p->GetValue().GetFloat())));

    if (is(kSpecialSplitPoint) || is(kSpecialSplitMode))
        if (const auto point = valueOf(kSpecialSplitPoint))
        {
            const auto mode = valueOf(kSpecialSplitMode);
            // A missing split mode counts as split on; only a mode that reads exactly 0 gives the
            // plain keyboard.
            if (!mode || *mode != 0.f)
            {
                // A point of 0.5 gives key 64. A point of 1 gives 128, which leaves the upper zone
                // empty.
                const int32_t split = SaturatingCast<int32_t>(std::trunc(*point * 128.f));
                paint(0, split, kKeyColourLower);
                // Starts on the split key itself, which the line before has just painted lower, so
                // that key ends up in the upper colour.
                paint(split, 127, kKeyColourUpper);
            }
            else
                paint(0, 127, kKeyColourPlain);
        }

    if (is(kSpecialBassOnOff) || is(kSpecialGreyKeys))
        if (const auto bass = valueOf(kSpecialBassOnOff))
        {
            // The bass layout covers keys 21 to 108, the range of an 88-key piano; the keys on
            // both sides of it are marked unused.
            paint(0, 20, kKeyColourUnused);
            if (*bass != 0.f)
            {
                const auto grey = valueOf(kSpecialGreyKeys);
                // A missing grey keys parameter counts as off, so the lower zone then ends at 47.
                const int32_t lastLower = grey && *grey != 0.f ? 59 : 47;
                paint(21, lastLower, kKeyColourLower);
                paint(lastLower + 1, 108, kKeyColourUpper);
            }
            else
                paint(21, 108, kKeyColourPlain);
            paint(109, 127, kKeyColourUnused);
        }

    if (const auto midiMode = valueOf(kSpecialMidiMode))
    {
        // The normalised value stands for five modes, 0 to 4: 0.25 becomes mode 1 and 0.75 becomes
        // mode 3.
        const int32_t mode = SaturatingCast<int32_t>(std::lround(*midiMode * 4.f));
        const bool modeChanged = is(kSpecialMidiMode);
        // Only mode 1 depends on the split parameters, so a split change in another mode repaints
        // nothing here.
        if (mode == 1 && (modeChanged || is(kSpecialLowerSplit) || is(kSpecialUpperSplit)))
        {
            const auto keyOf = [](std::optional<float> v) {
                // The value covers 130 steps shifted down by one, from -1 at 0 to 128 at 1; 0.5
                // gives 64. A missing value also gives -1, which the limit of 36 below then
                // raises.
                return v ? SaturatingCast<int32_t>(std::lround(*v * 129.f)) - 1 : -1;
            };
            const int32_t lower = std::max(keyOf(valueOf(kSpecialLowerSplit)), 36);
            const int32_t upper = std::max(keyOf(valueOf(kSpecialUpperSplit)), 36);
            paint(0, 127, kKeyColourUnused);
            // The zones share keys 36 to 84. Splits at 48 and 60 give bass 36 to 47, lower 48 to
            // 59 and upper 60 to 84. The bass zone never passes key 48, so with the lower split at
            // 70 the keys 49 to 69 stay unused.
            paint(36, std::min(lower, 49) - 1, kKeyColourBass);
            paint(lower, std::min(upper, 85) - 1, kKeyColourLower);
            paint(upper, 84, kKeyColourUpper);
        }
        else if (modeChanged && mode != 1)
        {
            // Clears the whole keyboard first, as the previous mode may have lit keys outside the
            // new zone.
            paint(0, 127, kKeyColourUnused);
            if (mode == 2)
                paint(36, 48, kKeyColourBass);
            else if (mode == 3)
                paint(36, 84, kKeyColourLower);
            else
                paint(36, 84, kKeyColourUpper);
        }
    }
}

// Moves a part's octave parameter by step entries in its item list, then shows the new entry and
// speaks it if speech is available. Part 1 uses slot 1's parameter and any other number uses slot
// 2's. Without a mapped parameter or items it does nothing.
void BaseController::ChangePartOctave(uint32_t part, int32_t step)
{
    const int32_t id = mSpecialParamIds.mSpecial[0][part == 1 ? kSpecialSlot1TransposeOctave : kSpecialSlot2TransposeOctave];
    BaseParameter* p = id == -1 ? nullptr : FindParameter(static_cast<uint32_t>(id));
    if (p == nullptr)
        return;
    const auto& items = p->GetItems();
    const auto count = static_cast<int32_t>(items.size());
    if (count == 0)
        return;
    const float value = p->GetValue().IsFloat() ? p->GetValue().GetFloat() : -1.f;
    // Clamped, so a step past either end stays on the first or last item; the edit and the display
    // still follow.
    const int32_t index =
        std::clamp(static_cast<int32_t>(ItemIndexOf(value, static_cast<uint32_t>(count))) + step, 0, count - 1);
    // Turns the index back into a normalised value: index 3 of 5 items is 3/4 = 0.75. A single
    // item would divide by zero, so it gets 0.
    PerformEdit(kOriginInternal, static_cast<uint32_t>(id),
                ParamValue(count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.f));
    const std::string& item = items[static_cast<std::size_t>(index)];
    ShowParameterName("Part " + std::to_string(part) + " Oct:\n" + item);
    if (mPluginPresetManager != nullptr)
        if (ISpeechOutput* speech = GetSpeechOutput())
            speech->Speak("Octave Part " + std::to_string(part) + " " + item);
}

}  // namespace Quarvin::WrapperLib
