/*
 * Checks one preset against the rules of a single instrument, chosen by number, and for some rules
 * rewrites the preset's values in memory. CheckInstrumentGuidelines wraps the caller's containers,
 * preset and modified flag in a Context and hands it to the matching rule function. Findings go to
 * the warning or error container, and a few go to the log. Repairs change the preset and set the
 * modified flag, which the caller shares and some rules read back, so earlier changes can alter
 * what a rule does. Saving a repaired preset is left to the caller.
 */
#include "SoundDesign/PresetGuidelines.h"

#include <cstdint>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// Holds references to the caller's objects, so it must not outlive the call that builds it.
// Changes made through it are seen by the caller at once.
struct Context
{
    PresetCheckResultContainer& mErrors;
    PresetCheckResultContainer& mWarnings;
    PresetData& mPreset;
    int mIndex;
    bool& mModified;

    float Get(const std::string& name) { return ReadGuidelineValue(mPreset, name); }
    void Set(const std::string& name, float value) { mPreset.mValues[name] = value; }
    void Warn(const std::string& text) { ReportGuidelineWarning(mWarnings, mPreset, text, mIndex); }
    void Fail(const std::string& text) { ReportGuidelineFailure(mErrors, mPreset, text, mIndex); }
    // Sets the flag and writes the log line but adds no warning; rules that repair call Warn
    // themselves beforehand.
    void Repaired(const char* tag, const char* ending = " (modified)")
    {
        mModified = true;
        LogGuideline(tag + mPreset.mId.mName + ending);
    }
    // Reports a wheel value other than 0 and leaves it as it is.
    void ModWheel()
    {
        const float wheel = Get("VST3_CtrlModWheel");
        if (wheel != 0.f)
            Warn("Mod Wheel activated " + FixedSix(wheel));
    }
};

std::string N(int n)
{
    return std::to_string(n);
}

void Instrument12(Context& c)
{
    // The volume must be exactly 0 to count as muted. With Cello at 0.4 and Bass Volume at 0, the
    // volume becomes 0.5 and both instruments go to 0, so the preset stays silent in this section
    // while its fader gets a usable position.
    if ((c.Get("Contrabass") > 0.f || c.Get("Cello") > 0.f) && c.Get("Bass Volume") == 0.f)
    {
        c.Warn("Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set Bass Volume "
               "to 0.5 for TQ integration");
        c.Set("Bass Volume", 0.5f);
        c.Set("Contrabass", 0.f);
        c.Set("Cello", 0.f);
        c.mModified = true;
    }
    bool upper = false;
    for (const char* name : {"Violin", "Viola", "Trumpet", "Humana", "Horn"})
        if (!upper)
            upper = c.Get(name) > 0.f;
    // Independent of the bass test above, so one preset can get both warnings and both repairs.
    if (upper && c.Get("Upper Volume") == 0.f)
    {
        c.Warn("Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, Horn and Humana "
               "and set Upper Volume to 0.5 for TQ integration");
        c.Set("Upper Volume", 0.5f);
        for (const char* name : {"Violin", "Viola", "Trumpet", "Horn", "Humana"})
            c.Set(name, 0.f);
        c.mModified = true;
    }
}

// Looks for a modulation slot that links the two wanted values and, if there is none, wires one
// into a free slot. The values are compared as exact floats, so the constants must be computed in
// the same way as the stored ones.
void Instrument3(Context& c)
{
    const float lfo = 8.f / 15.f;
    const float cutoff = 11.f / 35.f;
    bool connected = false;
    int freeSlot = 0;
    for (int i = 1; i <= 8; ++i)
    {
        const std::string slot = "MODULATION0" + N(i);
        const float input = c.Get(slot + "_INPUT");
        // Input and output must match within the same slot; the right input in slot 1 and the
        // right output in slot 2 do not count.
        if (input == lfo && c.Get(slot + "_OUTPUT") == cutoff)
            connected = true;
        // The last match wins: with slots 2 and 5 at 0.8, slot 5 is used. Slot numbers start at 1,
        // which leaves 0 to mean that none is free.
        if (input == 0.8f)
            freeSlot = i;
    }
    if (!connected)
    {
        c.Warn("LFO must be connected on CUTOFF on modulation matrix" +
               (freeSlot != 0 ? " (Slot " + N(freeSlot) + " Available)" : std::string()));
        // Without a free slot the warning stands alone and the preset is not changed.
        if (freeSlot != 0)
        {
            const std::string slot = "MODULATION0" + N(freeSlot);
            c.Set(slot + "_INPUT", lfo);
            c.Set(slot + "_AMOUNT", 0.5f);
            c.Set(slot + "_OUTPUT", cutoff);
            c.Repaired("[Brisa] ");
        }
    }
    if (c.Get("TRAPPE_MODUL") == 0.f)
        c.Warn("Modulation Matrix OFF");
    c.ModWheel();
}

void Instrument8(Context& c)
{
    const auto slotSourceIs = [&c](float value) {
        for (int k = 1; k <= 8; ++k)
            if (c.Get("Modulation " + N(k) + " Source") == value)
                return true;
        return false;
    };
    // An oscillator's source counts only if its mix has moved away from 0.5: a nonzero VCO1 source
    // with VCO1 Mix at 0.5 is ignored, at 0.7 it is enough. Failing that, a slot source of 0.875
    // or 1.0 anywhere in the matrix will do.
    const bool routed = c.Get("VCF Modulation Source") != 0.f ||
                        (c.Get("VCO1 Modulation Source") != 0.f && c.Get("VCO1 Mix") != 0.5f) ||
                        (c.Get("VCO2 Modulation Source") != 0.f && c.Get("VCO2 Mix") != 0.5f) ||
                        slotSourceIs(0.875f) || slotSourceIs(1.0f);
    if (routed)
        return;
    c.Warn("LFO not connected on modulation matrix / filter / vco1 / vco2");
    // If the flag is already set, possibly by a check that ran before this one, the rule ends with
    // the warning: no slot is rewired and no failure is reported.
    if (c.mModified)
        return;
    for (int k = 1; k <= 8; ++k)
    {
        const std::string slot = "Modulation " + N(k);
        // A source of 0 marks a slot as empty. The lowest empty one is taken and the function
        // returns, so the failure below is reached only when all eight are occupied.
        if (c.Get(slot + " Source") == 0.f)
        {
            c.Set(slot + " Source", 0.875f);
            c.Set(slot + " Amount", 0.5f);
            c.Set(slot + " Destination", 4.f / 13.f);
            c.Repaired("[Ostrel] ");
            return;
        }
    }
    c.Fail("LFO not connected - no empty slot");
}

// The demo instrument: its parts have no mode whose LFO must be wired (an
// LFO routed nowhere is a choice), so only the mod wheel is checked.
void Instrument6(Context& c)
{
    c.ModWheel();
}

void Instrument4(Context& c)
{
    // Reports the mismatch without repairing it. It cannot fire together with the next test, which
    // needs a sustain time of 0.
    if (c.Get("SUSTAIN_TIME") != 0.f && c.Get("PEDALE_SUSTAIN_ON") == 0.f)
        c.Warn("Sustain Time defined but Pedal not activated");
    if (c.Get("SUSTAIN_TIME") == 0.f)
    {
        c.Warn("Sustain Time = 0, No Sustain Effect");
        // Time and pedal are set together, because a sustain time with the pedal off is what the
        // test above warns about.
        c.Set("SUSTAIN_TIME", 1.f);
        c.Set("PEDALE_SUSTAIN_ON", 1.f);
        c.Repaired("[RV12] ");
    }
    if (c.Get("ON_CHORUS") == 0.f && c.Get("TYPE_CHORUS") == 0.f && c.Get("DEPTH_CHORUS") == 0.f)
        c.Warn("Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency into Tonehall");
    c.ModWheel();
}

// Warns only if all five amounts are exactly 0; one nonzero amount ends the search.
void Instrument5(Context& c)
{
    bool empty = true;
    for (const char* name :
         {"AMOUNT_FM3_OSC1", "AMOUNT_FM3_OSC2", "AMOUNT_FM3_OSC3", "AMOUNT_FM2_FILTER", "AMOUNT_AM_EXP_VCA"})
        if (empty)
            empty = c.Get(name) == 0.f;
    if (empty)
        c.Warn("Amount ADSR empty");
    c.ModWheel();
}

void Instrument26(Context& c)
{
    const auto& children = c.mPreset.mChildren;
    // The slot rules below assume ten children, so a preset with another number is passed over
    // without a message.
    if (children.size() != 10)
        return;
    int defined = 0;
    bool firstFourHaveEmpty = false;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        const bool empty = children[i].mName == "Empty";
        if (!empty)
            ++defined;
        if (i < 4 && empty)
            firstFourHaveEmpty = true;
        // Goes to the log, not to the results. Leaving the loop here means at most three defined
        // children among the first four plus this one, so the count stays at 4 or less and the
        // warning below cannot follow.
        if (i >= 4 && !empty && firstFourHaveEmpty)
        {
            LogGuideline("[Kavrin] " + c.mPreset.mId.mName +
                         " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
            break;
        }
    }
    // Reached with 9 or 10 only when the first four children are all defined.
    if (defined >= 9)
        c.Warn("More than 8 Voices defined, cannot access all voices level in Tonehall (8 faders available)");
}

// Either default name is enough for the warning; the macros themselves are not examined.
void Instrument25(Context& c)
{
    if (ReadGuidelineText(c.mPreset, "Macro 3 Name") == "Carr Env RM" ||
        ReadGuidelineText(c.mPreset, "Macro 4 Name") == "Mods Env RM")
        c.Warn("Default Macro. Probably no real effect => please make sure the macros are well connected and update "
               "the name to what the macro do");
}

void Instrument28(Context& c)
{
    for (const char* shelf : {"Low", "High"})
    {
        const std::string name = std::string("Equalizer ") + shelf + " Shelf";
        if (c.Get(name + " Active") == 0.f)
        {
            c.Warn(name + " Not Active");
            c.Set(name + " Active", 1.f);
            c.Set(name + " Gain", 0.5f);
            c.mModified = true;
        }
    }
    for (int b = 1; b <= 3; ++b)
    {
        const std::string band = "Equalizer Band " + N(b);
        // A band is left alone only when it is active and its gain differs from 0.5. Otherwise its
        // Q is brought back to 0.1: an active band with gain 0.5 and Q 0.3 is changed, the same
        // band with gain 0.6 is not.
        if (c.Get(band + " Gain") != 0.5f && c.Get(band + " Active") != 0.f)
            continue;
        if (c.Get(band + " Q") != 0.1f)
        {
            c.Warn("Bad Equalizer Band " + N(b) + " Q default value -> set to 0.1f");
            c.Set(band + " Q", 0.1f);
            c.mModified = true;
        }
    }
    // The flag may have been set before this rule ran, in which case the line is logged even if
    // nothing changed here.
    if (c.mModified)
        LogGuideline("[Dulcen] " + c.mPreset.mId.mName + " (modified).");
}

void Instrument59(Context& c)
{
    // One pedal of this type in any of the four positions satisfies the rule.
    for (const int n : {4, 3, 2, 1})
        if (c.Get("Fennick_Pedal" + N(n) + "_ModuleType") == 0.6f)
            return;
    c.Warn("No Stereo Pan defined as FW (needed for macro Movement");
}

// A mapping holds the assigned index in its first four bytes; a shorter
// value holds none.
bool IsMappingAssigned(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mStringValues.find(name);
    if (found == preset.mStringValues.end() || found->second.size() < sizeof(int32_t))
        return false;
    int32_t index = 0;
    // Copied byte by byte because the string's buffer need not be aligned for an int32_t.
    std::memcpy(&index, found->second.data(), sizeof index);
    // Four 0xFF bytes read as -1 and mean unassigned, while four zero bytes are index 0 and count
    // as assigned.
    return index != -1;
}

void Instrument60(Context& c)
{
    for (int m = 1; m <= 4; ++m)
    {
        const std::string name = ReadGuidelineText(c.mPreset, "__Macro" + N(m) + "_Name");
        bool assigned = false;
        // One assigned mapping out of four is enough, so the search stops there. A macro with both
        // a name and a mapping, or with neither, gives no warning.
        for (int s = 1; s <= 4 && !assigned; ++s)
            assigned = IsMappingAssigned(c.mPreset, "Macro" + N(m) + "_Mapped" + N(s));
        if (assigned && name.empty())
            c.Warn("Macro " + N(m) + " has an empty name but has defined assigned paramaters");
        else if (!assigned && !name.empty())
            c.Warn("Macro " + N(m) + " has a defined name but no assigned paramaters");
    }
}
}  // namespace

// The step is the instrument's number; numbers without a case are accepted with no check.
void CheckInstrumentGuidelines(int step, PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                               PresetData& preset, int presetIndex, bool& modified)
{
    Context c{errors, warnings, preset, presetIndex, modified};
    // Templates skip the rules of 3, 6, 7 and 8; the other cases apply to them as well.
    const bool isTemplate = preset.mId.mType == "Template";
    switch (step)
    {
    case 12: Instrument12(c); break;
    case 3: if (!isTemplate) Instrument3(c); break;
    case 7: if (!isTemplate) c.ModWheel(); break;
    case 8: if (!isTemplate) Instrument8(c); break;
    case 6: if (!isTemplate) Instrument6(c); break;
    case 4: Instrument4(c); break;
    case 5: Instrument5(c); break;
    case 26: Instrument26(c); break;
    case 25: Instrument25(c); break;
    case 28: Instrument28(c); break;
    case 59: Instrument59(c); break;
    case 60: Instrument60(c); break;
    default: break;
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
