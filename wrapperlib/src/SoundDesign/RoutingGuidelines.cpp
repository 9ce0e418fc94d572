/*
 * Checks the modulation routing of instrument 13 and the mixer, matrix and style tags of
 * instrument 48. Sources and destinations are stored as index divided by list size, such as n / 27
 * for a source and n / 47 for a destination, and are recognised by computing the same quotient
 * again. The first check may assign a free envelope to the filter and then sets modified. The
 * second takes a const preset and skips parameters that are absent instead of adding them as 0.
 */
#include "SoundDesign/PresetGuidelines.h"

#include "CLog.h"

#include <cmath>
#include <optional>
#include <set>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
std::string ModSlot(int n, const char* part)
{
    return "Voice1_ModSlot" + std::to_string(n) + part;
}

// Envelopes 1 to 5 are sources 11 to 15 of 27, so envelope 1 is 11 / 27, about 0.407. The LFOs
// follow as 16 to 20.
float EnvSource(int e)
{
    return static_cast<float>(10 + e) / 27.f;
}

// Exact comparison: a stored value matches only if it is the very float this division gives.
bool IsEnvSource(float value)
{
    for (int e = 1; e <= 5; ++e)
        if (value == EnvSource(e))
            return true;
    return false;
}

bool IsLfoSource(float value)
{
    for (int l = 16; l <= 20; ++l)
        if (value == static_cast<float>(l) / 27.f)
            return true;
    return false;
}

// Keeps an absent parameter apart from one stored as 0 and, unlike ReadGuidelineValue, leaves the
// preset as it is.
std::optional<float> Present(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mValues.find(name);
    if (found == preset.mValues.end())
        return std::nullopt;
    return found->second;
}
}  // namespace

// Works in two passes over the 40 slots. The first looks for an envelope on the filter and repairs
// the preset if there is none; the second looks for an envelope on VCA2 and an LFO on the cutoff,
// which are only reported.
void CheckModSlotRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings, PresetData& preset,
                         int presetIndex, bool& modified)
{
    if (preset.mId.mInstrumentId != 13)
        return;
    const float filterFreq = 7.f / 47.f;
    const float filterRes = 8.f / 47.f;
    const float vca2 = 10.f / 47.f;
    const auto get = [&preset](const std::string& name) { return ReadGuidelineValue(preset, name); };

    bool envOnFilter = false;
    for (int n = 1; n <= 40; ++n)
    {
        const float dest = get(ModSlot(n, "_dest"));
        const float src = get(ModSlot(n, "_src"));
        if ((dest == filterFreq || dest == filterRes) && IsEnvSource(src))
            envOnFilter = true;
    }
    if (!envOnFilter)
    {
        ReportGuidelineWarning(warnings, preset, "No Envelope assigned to filter", presetIndex);
        int freeSlot = 0;
        // Source 0 marks a slot as free, and an absent slot reads as 0 too. The lowest free one is
        // taken.
        for (int n = 1; n <= 40 && freeSlot == 0; ++n)
            if (get(ModSlot(n, "_src")) == 0.f)
                freeSlot = n;
        int freeEnv = 0;
        // An envelope is free only if no modulation slot and none of the seven other inputs uses
        // it; otherwise the new settings below would change a sound that already depends on it.
        for (int e = 1; e <= 5 && freeEnv == 0; ++e)
        {
            const float source = EnvSource(e);
            bool used = false;
            for (int n = 1; n <= 40 && !used; ++n)
                used = get(ModSlot(n, "_src")) == source;
            for (const char* input : {"Voice1_Lag_In", "Voice1_Track1_Input", "Voice1_Track2_Input", "Voice1_LFO1_Input",
                                      "Voice1_LFO2_Input", "Voice1_LFO3_Input", "Voice1_LFO4_Input"})
                used = used || get(input) == source;
            if (!used)
                freeEnv = e;
        }
        // The repair needs both a slot and an envelope. If either is lacking, nothing is written.
        if (freeEnv == 0 || freeSlot == 0)
            ReportGuidelineFailure(errors, preset, "No Env mapped on Filter Freq/Res - no Env available", presetIndex);
        else
        {
            LogGuideline("[Cobrel] " + preset.mId.mName + " (failed). Assign unused Env " + std::to_string(freeEnv) +
                         " to Filter Freq on modulation slot " + std::to_string(freeSlot));
            preset.mValues[ModSlot(freeSlot, "_src")] = EnvSource(freeEnv);
            preset.mValues[ModSlot(freeSlot, "_dest")] = filterFreq;
            preset.mValues[ModSlot(freeSlot, "_amount")] = 0.5f;
            const std::string env = "Voice1_Env" + std::to_string(freeEnv);
            // The listed stages are all overwritten, so that whatever the unused envelope held
            // before does not shape the filter.
            for (const auto& [stage, value] : {std::pair<const char*, float>{"_Delay", 0.f}, {"_Attack", 0.f},
                                               {"_Decay", 26.f / 63.f}, {"_Sustain", 0.f}, {"_Release", 0.f},
                                               {"_Amp", 1.f}})
                preset.mValues[env + stage] = value;
            modified = true;
        }
    }
    // The repair fills only a slot whose source was 0 and points it at the filter frequency, so it
    // can neither create nor destroy what this pass looks for.
    bool envOnVca2 = false;
    bool lfoOnCutoff = false;
    for (int n = 1; n <= 40; ++n)
    {
        const float dest = get(ModSlot(n, "_dest"));
        const float src = get(ModSlot(n, "_src"));
        // Neighbouring destinations lie 1 / 47, about 0.021, apart, so this tolerance absorbs
        // rounding without reaching the next one.
        if (std::fabs(dest - vca2) < 0.00001f && IsEnvSource(src))
            envOnVca2 = true;
        if (IsLfoSource(src) && std::fabs(dest - filterFreq) < 0.00001f)
            lfoOnCutoff = true;
    }
    if (!envOnVca2)
        ReportGuidelineFailure(errors, preset, "No Env mapped on VCA2", presetIndex);
    if (!lfoOnCutoff)
        ReportGuidelineWarning(warnings, preset, "No LFO as input of CUTOFF on modulation", presetIndex);
}

// Looks through the 64 connection parameters for one that carries the given source number. Each
// float packs an integer, and the source sits in bits 7 to 13.
bool IsMatrixSourceConnected(const PresetData& preset, int source)
{
    for (int i = 0; i < 64; ++i)
    {
        const auto x = Present(preset, "Matrix_ConnectionMap_" + std::to_string(i));
        // The negated comparison also drops a NaN. Values under 0.5 would unpack to a negative
        // number.
        if (!x || !(*x >= 0.5f) || !std::isfinite(*x))
            continue;
        // Maps 0.5 to 1 onto 0 to 8192. A stored 0.5703125 gives 0.140625 * 8192 = 1152, and 1152
        // >> 7 is source 9; the low seven bits play no part in the comparison.
        const double scaled = static_cast<double>(2.f * *x - 1.f) * 8192.0;
        // Values past 1 would not fit the connection's bits.
        if (scaled >= 2147483647.0)
            continue;
        const int32_t bits = static_cast<int32_t>(scaled);
        if (((bits >> 7) & 0x7F) == source)
            return true;
    }
    return false;
}

void CheckMixerMatrixRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                             const PresetData& preset, int presetIndex)
{
    if (preset.mId.mInstrumentId != 48)
        return;
    const auto warn = [&](const std::string& text) { ReportGuidelineWarning(warnings, preset, text, presetIndex); };
    for (const char* name : {"Vcfs_MasterCutoff_A", "Vcfs_MasterCutoff_B"})
    {
        const auto v = Present(preset, name);
        if (v && (*v < 0.35f || *v > 0.65f))
            warn(std::string(name) + " is not around 0.5 (Value :  " + FixedSix(*v) + ")");
    }
    const auto wheel = Present(preset, "ModWheel_Dest");
    // Destination 0 is the matrix. The wheel then has an effect only if some connection takes
    // source 9.
    if (wheel && *wheel == 0.f && !IsMatrixSourceConnected(preset, 9))
        warn("Wheel destination is Matrix but no modulation is using this source");
    const auto morph = Present(preset, "MorphCtrl_Dest");
    // Each axis is tested by itself, so one preset can get up to three of these warnings.
    if (morph && *morph == 0.f)
        for (const auto& [source, axis] : {std::pair<int, const char*>{9, "X"}, {10, "Y"}, {11, "Z"}})
            if (!IsMatrixSourceConnected(preset, source))
                warn(std::string("Velorim destination is Matrix but modulation source ") + axis + " is unused");
    // The order matters: entries 2 * pair and 2 * pair + 1 must be the Steiner and Ladder sends of
    // the same source on the same side, because the pair loop below relies on it.
    static const char* const kMixer[12] = {
        "Mixer_Vco1_ToSteiner_A",  "Mixer_Vco1_ToLadder_A",  "Mixer_Vco2_ToSteiner_A", "Mixer_Vco2_ToLadder_A",
        "Mixer_Noise_ToSteiner_A", "Mixer_Noise_ToLadder_A", "Mixer_Vco1_ToSteiner_B", "Mixer_Vco1_ToLadder_B",
        "Mixer_Vco2_ToSteiner_B",  "Mixer_Vco2_ToLadder_B",  "Mixer_Noise_ToSteiner_B", "Mixer_Noise_ToLadder_B"};
    for (const char* name : kMixer)
    {
        const auto v = Present(preset, name);
        // The upper limit is a little under 0.75 so that a value just short of it still passes.
        // 0.25 itself passes, 0.5 is reported.
        if (v && *v > 0.25f && *v < 0.745f)
            warn(std::string(name) +
                 " is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be fully or not routed to filters. "
                 "(Value : " +
                 FixedSix(*v) + ")");
    }
    for (int pair = 0; pair < 6; ++pair)
    {
        const char* first = kMixer[2 * pair];
        const char* second = kMixer[2 * pair + 1];
        const auto a = Present(preset, first);
        const auto b = Present(preset, second);
        // Reported when neither filter receives the source: sends of 0.25 and 0.1 warn, while 0.75
        // and 0.1 do not. A pair with an absent send is skipped.
        if (a && b && *a <= 0.25f && *b <= 0.25f)
            warn(std::string("VCO1, VCO2 And Noise should be fully routed to at least one filter (") + first + " = " +
                 FixedSix(*a) + ", " + second + " = " + FixedSix(*b) + ")");
    }
    static const std::set<std::string> kStyles = {"Acid",   "Aggressive", "Ambient", "Bizarre", "Bright",
                                                  "Complex", "Dark",      "Digital", "Ensemble", "Evolving",
                                                  "FM",     "Funky",      "Hard",    "Long",     "Noise",
                                                  "Quiet",  "Short",      "Simple",  "Soft",     "Soundtrack"};
    // The values of every kind are held against the one list, and case counts: "Acid" passes,
    // "acid" is a failure.
    for (const auto& [kind, values] : preset.mId.mCharacteristics)
        for (const std::string& value : values)
            if (kStyles.count(value) == 0)
                ReportGuidelineFailure(errors, preset, "'" + value + "' is not an allowed style", presetIndex);
    if (preset.mId.mCharacteristics.empty())
        ReportGuidelineFailure(errors, preset, "No selected style", presetIndex);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
