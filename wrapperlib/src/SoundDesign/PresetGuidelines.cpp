/*
 * Checks one preset against the rule set for its instrument and puts each finding both in the log
 * and in the caller's error or warning results. The entry point compares the instrument id with
 * fixed numbers and calls the matching check; the private checks here cover the organ effects, the
 * synthesizer and the polyphony instrument, and the others are declared in the header. Parameters
 * are floats looked up by name, and an integer choice is recovered by scaling and truncating.
 * Reading through ReadGuidelineValue can add entries to the preset, so even a check that only
 * reports may leave it larger. The organ check also reorders effect slots and then sets the
 * modified flag.
 */
#include "SoundDesign/PresetGuidelines.h"

#include "CLog.h"
#include "Preset/PresetTables.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// Ties the on/off parameter of an effect to the value an "FX n" slot holds when that effect sits
// in it. The values are multiples of 0.25, which a float holds exactly, so they can be compared
// with ==.
struct FxSwitch
{
    const char* mOnOff;
    float mSlotValue;
};
constexpr FxSwitch kFxSwitchTable[] = {{"Flanger On/Off", 0.0f},
                                       {"Phaser On/Off", 0.25f},
                                       {"Chorus On/Off", 0.5f},
                                       {"Delay On/Off", 0.75f},
                                       {"Overdrive On/Off", 1.0f}};

std::string FxSlotName(int slot)
{
    return "FX " + std::to_string(slot);
}

// Null means the slot value is none of the five in the table; callers must test for it before
// using the row.
const FxSwitch* FindFxSwitch(float value)
{
    for (const FxSwitch& row : kFxSwitchTable)
        if (row.mSlotValue == value)
            return &row;
    return nullptr;
}

// Warns when slot 5 is in use and, if some other slot is free, moves the active effects to the
// front so that slot 5 ends up with an inactive one. The on/off parameters stay as they are; only
// the slot assignment changes.
void CheckOrganFxSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings, PresetData& preset,
                       int presetIndex, bool& modified)
{
    // Taken before any change, because it gives both the new order and the reference for the check
    // at the end.
    const std::vector<std::string> before = ListActiveFx(preset);
    bool allActive = true;
    for (int slot = 1; slot <= 5 && allActive; ++slot)
        allActive = IsFxSlotActive(preset, warnings, presetIndex, slot);
    // With five active effects no order would leave slot 5 inactive, so there is only a warning.
    if (allActive)
    {
        ReportGuidelineWarning(warnings, preset, "All slots active. Knob 5 will not be accessible on Tonehall",
                               presetIndex);
        return;
    }
    if (!IsFxSlotActive(preset, warnings, presetIndex, 5))
        return;
    ReportGuidelineWarning(warnings, preset, "FX 5 active will not be accessible on Tonehall - please reorder your fx",
                           presetIndex);
    // Active effects keep their relative order and the inactive ones follow in table order. With
    // Flanger off in slot 1 and Phaser, Chorus, Delay and Overdrive on in slots 2 to 5, the order
    // becomes 0.25, 0.5, 0.75, 1.0, 0.0, and slot 5 gets the Flanger.
    std::vector<float> order;
    for (const std::string& name : before)
        for (const FxSwitch& row : kFxSwitchTable)
            if (name == row.mOnOff)
                order.push_back(row.mSlotValue);
    for (const FxSwitch& row : kFxSwitchTable)
        if (std::find(before.begin(), before.end(), row.mOnOff) == before.end())
            order.push_back(row.mSlotValue);
    // An effect active in two slots appears twice in the list: Delay on in two slots gives 2
    // entries plus the 4 other effects, so 6. That is no valid assignment, and the slots are left
    // alone.
    if (order.size() != 5)
    {
        AddPresetCheckResult(errors, AlgorithmError, "[Marelto] " + preset.mId.mName, preset, presetIndex);
        return;
    }
    for (int slot = 1; slot <= 5; ++slot)
        preset.mValues[FxSlotName(slot)] = order[static_cast<std::size_t>(slot - 1)];
    modified = true;
    // The switches were not touched, so the same effects must come out active in the same order as
    // before.
    if (ListActiveFx(preset) != before)
        ReportGuidelineFailure(errors, preset, "Conversion failed", presetIndex);
}

// The first three characters of the version text as a number; false when
// they do not start with one.
bool ReadVersionPrefix(const std::string& text, float& version)
{
    const std::string prefix = text.substr(0, 3);
    const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), version);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    return error == std::errc() && end != prefix.data() && std::isfinite(version);
}

// Counts highlighted parameters, modulation wheel uses and macro uses in one walk over the
// preset's names, then reports what is absent or out of range. It changes nothing in the preset.
void CheckSynthesizer(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings, PresetData& preset,
                      int presetIndex)
{
    // Static, so the patterns are compiled on the first call and reused for later presets.
    static const std::regex highlight("^Highlight_.*");
    static const std::regex wheel("^Modulations_.*?_MW_Amount.*");
    static const std::regex sideChain("^Modulations_.*?_SideChain");
    static const std::regex combinate("^Combinate.*?_Source");
    static const std::regex macro("^Modulations_.*?_Macro ([1-4])_Amount.*");
    int highlightCount = 0;
    for (const auto& [name, value] : preset.mStringValues)
        if (std::regex_match(name, highlight))
            ++highlightCount;
    int wheelCount = 0;
    // Indexed by macro number 1 to 4; element 0 stays unused.
    int macroCount[5] = {0, 0, 0, 0, 0};
    bool noVersion = false;
    bool fx1 = false;
    bool fx2 = false;
    for (const auto& [name, value] : preset.mValues)
    {
        std::smatch match;
        // A wheel amount counts by its name alone, whatever its value. For the side chain and
        // Combinate sources below, the value decides what is connected.
        if (std::regex_match(name, wheel))
            ++wheelCount;
        else if (std::regex_match(name, sideChain) || std::regex_match(name, combinate))
        {
            float version = 0.f;
            if (preset.mId.mInstrumentVersion.empty() || !ReadVersionPrefix(preset.mId.mInstrumentVersion, version))
            {
                // Only remembered here, so that a preset with many such parameters gets one error
                // after the loop instead of one for each.
                noVersion = true;
                continue;
            }
            // The text "1.2" is read as the float nearest to 1.2, which is slightly above the
            // double 1.2, so version 1.2 itself counts as newer.
            const bool newer = static_cast<double>(version) >= 1.2;
            // The scale of the source list depends on the version, so the same value can mean
            // another source. 0.5 gives 13 with the factor 26, which is macro 2, but 12.5 and so
            // 12 with the factor 25, which is macro 1.
            const int source = newer ? TruncatedIndex(value, 26.f, 0, 25) : TruncatedIndex(value, 25.f, 0, 24);
            if (source == 18)
                ++wheelCount;
            else if (source >= 12 && source <= 15)
                ++macroCount[source - 11];
        }
        else if (std::regex_search(name, match, macro, std::regex_constants::match_continuous))
            ++macroCount[match[1].str()[0] - '0'];
        else if (name == "FX1_ModuleType" && value > 0.f)
            fx1 = true;
        else if (name == "FX2_ModuleType" && value > 0.f)
            fx2 = true;
    }
    if (noVersion)
    {
        CLog::Log("Preset Guideline", CLog::kError, "No Chromval version in the preset");
        ReportGuidelineFailure(errors, preset, "ERROR : No Chromval version in the preset", presetIndex);
    }
    if (highlightCount < 2 || highlightCount > 8)
        ReportGuidelineWarning(warnings, preset,
                               ": Invalid number (2-8) of highlighted parameters. Current: " +
                                   std::to_string(highlightCount),
                               presetIndex);
    if (wheelCount == 0)
        ReportGuidelineWarning(warnings, preset, ": Modwheel is not assigned", presetIndex);
    for (int m = 1; m <= 4; ++m)
        if (macroCount[m] == 0)
            ReportGuidelineWarning(warnings, preset, ": Macro" + std::to_string(m) + " is not assigned", presetIndex);
    if (!(fx1 && fx2))
        ReportGuidelineWarning(warnings, preset, ": Invalid FX configuration", presetIndex);
}

// Reports a missing wheel assignment and unusable effect slots as failures, then compares
// polyphony with unison and only warns about those.
void CheckPolyphony(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings, PresetData& preset,
                    int presetIndex)
{
    if (preset.mId.mName == "Default")
        return;
    bool wheel = false;
    // One slot of 5 to 10 is enough, if its amount is off the 0.5 centre and its destination is
    // not 0. An absent destination reads as 0 and so does not count.
    for (int n = 5; n <= 10 && !wheel; ++n)
        wheel = ReadGuidelineValue(preset, "ModMatrixAmount_Src8_Dest" + std::to_string(n)) != 0.5f &&
                ReadGuidelineValue(preset, "ModMatrixDest" + std::to_string(n)) != 0.f;
    if (!wheel)
        ReportGuidelineFailure(errors, preset, ": Modwheel is not assigned", presetIndex);
    for (int k = 1; k <= 2; ++k)
    {
        const std::string slot = std::to_string(k);
        if (ReadGuidelineValue(preset, "FX" + slot + "_ModuleType") == 0.f)
            ReportGuidelineFailure(errors, preset, ": No FX is selected on slot " + slot, presetIndex);
        // An absent bypass parameter also reads as 0 and is reported as bypassed.
        if (ReadGuidelineValue(preset, "FX" + slot + "_Bypass") == 0.f)
            ReportGuidelineFailure(errors, preset, ": FX " + slot + " is bypassed", presetIndex);
    }
    const float unisonNb = ReadGuidelineValue(preset, "UnisonNb");
    const float polyphony = ReadGuidelineValue(preset, "Polyphony");
    const float unisonOn = ReadGuidelineValue(preset, "UnisonOn");
    const int polyIndex = TruncatedIndex(polyphony, 10.f, 0, 9);
    // Indices 0 to 7 stand for 1 to 8 voices; the two positions above them are no plain voice
    // count, so the comparison with unison is skipped.
    if (polyIndex > 7)
        return;
    const int poly = polyIndex + 1;
    const int unison = TruncatedIndex(unisonNb, 8.f, 0, 7) + 1;
    // Polyphony 0.125 gives index 1 and so 2 voices, unison 0.375 gives index 3 and so 4; 2 is
    // below 4, and the message suggests 2 * 4 = 8.
    if (poly < unison)
        ReportGuidelineWarning(warnings, preset,
                               "Uni = " + std::to_string(unison) + " and poly = " + std::to_string(poly) +
                                   ". You should consider changing the poly to " + std::to_string(poly * unison),
                               presetIndex);
    if (poly == 4 && unison == 4 && !(unisonOn > 0.5f))
        ReportGuidelineWarning(warnings, preset, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration",
                               presetIndex);
}
}  // namespace

std::string InstrumentBaseName(int64_t instrumentId)
{
    const InstrumentEntry* entry = FindInstrument(instrumentId);
    return entry == nullptr ? std::string() : entry->mName;
}

// emplace leaves an existing entry alone and returns it, or inserts 0 and returns that. The
// insertion does not set any modified flag. Code that must not add entries has to look the name up
// itself.
float ReadGuidelineValue(PresetData& preset, const std::string& name)
{
    return preset.mValues.emplace(name, 0.f).first->second;
}

std::string ReadGuidelineText(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mStringValues.find(name);
    if (found == preset.mStringValues.end())
        return {};
    // Without a NUL, find returns npos and substr then takes the whole text.
    return found->second.substr(0, found->second.find('\0'));
}

// Every finite float fits the buffer, as the largest has 39 digits before the point. A far larger
// double does not fit, and the failed conversion then gives "nan".
std::string FixedSix(double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

int TruncatedIndex(float value, float factor, int low, int high)
{
    const float scaled = value * factor;
    // Both limits are tested before the cast, because converting a float outside the range of int
    // is undefined. An infinite product gives low as well, even a positive one.
    if (!std::isfinite(scaled) || scaled <= static_cast<float>(low))
        return low;
    if (scaled >= static_cast<float>(high))
        return high;
    return static_cast<int>(scaled);
}

void LogGuideline(const std::string& text)
{
    CLog::Log("common", CLog::kWarning, text);
}

// The text must come without a final full stop, since one is added here; the same holds for
// failures.
void ReportGuidelineWarning(PresetCheckResultContainer& warnings, const PresetData& preset, const std::string& text,
                            int presetIndex)
{
    const std::string message =
        "[" + InstrumentBaseName(preset.mId.mInstrumentId) + "] " + preset.mId.mName + " - " + text + ".";
    LogGuideline(message);
    AddPresetCheckResult(warnings, Guideline, message, preset, presetIndex);
}

void ReportGuidelineFailure(PresetCheckResultContainer& errors, const PresetData& preset, const std::string& text,
                            int presetIndex)
{
    const std::string message =
        "[" + InstrumentBaseName(preset.mId.mInstrumentId) + "] " + preset.mId.mName + " (failed). " + text + ".";
    LogGuideline(message);
    AddPresetCheckResult(errors, Guideline, message, preset, presetIndex);
}

// A slot whose value matches no effect is passed over silently, whereas IsFxSlotActive reports it.
// An effect held by two slots is listed twice if it is on.
std::vector<std::string> ListActiveFx(PresetData& preset)
{
    std::vector<std::string> active;
    for (int slot = 1; slot <= 5; ++slot)
    {
        const FxSwitch* row = FindFxSwitch(ReadGuidelineValue(preset, FxSlotName(slot)));
        if (row != nullptr && ReadGuidelineValue(preset, row->mOnOff) != 0.f)
            active.emplace_back(row->mOnOff);
    }
    return active;
}

// Not a pure query: each call that meets an unknown slot value adds a warning. An absent slot
// parameter reads as 0, which is the Flanger's value.
bool IsFxSlotActive(PresetData& preset, PresetCheckResultContainer& warnings, int presetIndex, int slot)
{
    const FxSwitch* row = FindFxSwitch(ReadGuidelineValue(preset, FxSlotName(slot)));
    if (row == nullptr)
    {
        AddPresetCheckResult(warnings, UnknownFxSlotValue, "[Marelto] " + preset.mId.mName, preset, presetIndex);
        return false;
    }
    return ReadGuidelineValue(preset, row->mOnOff) > 0.f;
}

void CheckPresetGuidelines(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int presetIndex, bool& modified)
{
    // The ids tested below are all different, so a preset meets at most one of these comparisons.
    const int32_t instrument = preset.mId.mInstrumentId;
    if (instrument == 14)
        CheckOrganFxSlots(errors, warnings, preset, presetIndex, modified);
    for (const int step : {12, 3, 7, 8, 6, 4, 5})
        if (instrument == step)
            CheckInstrumentGuidelines(step, errors, warnings, preset, presetIndex, modified);
    // Called for every preset; it returns at once unless the instrument is 13.
    // CheckMixerMatrixRouting does the same for 48.
    CheckModSlotRouting(errors, warnings, preset, presetIndex, modified);
    for (const int step : {26, 25, 28, 59, 60})
        if (instrument == step)
            CheckInstrumentGuidelines(step, errors, warnings, preset, presetIndex, modified);
    if (instrument == 22)
        CheckSynthesizer(errors, warnings, preset, presetIndex);
    CheckMixerMatrixRouting(errors, warnings, preset, presetIndex);
    if (instrument == 51)
        CheckPolyphony(errors, warnings, preset, presetIndex);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
