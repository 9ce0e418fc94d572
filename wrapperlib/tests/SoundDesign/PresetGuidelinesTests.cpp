// The guideline rule sets as tables on in-memory presets: what each reports
// and what it repairs in the run's copy.

#include "SoundDesign/PresetGuidelines.h"

#include "SoundDesignFixture.h"

#include <cstring>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

using Values = std::vector<std::pair<std::string, float>>;

// A rule set is chosen by the instrument number, run on a bare preset and judged by three
// outcomes: the reported texts in order, selected parameter values afterwards and the modified
// flag. A case that expects no repair can leave the last two at their defaults.
struct GuidelineCase
{
    const char* mName;
    int mInstrument;
    std::function<void(PresetData&)> mSetup;
    // "W:" / "E:" then the text after the prefix, or "31" / "32" for the organ's typed results.
    std::vector<std::string> mExpected;
    // Values the preset holds afterwards.
    Values mAfter = {};
    bool mModified = false;
    // Starts the check with the flag already set. Instrument 8 then still reports its unconnected
    // LFO but writes no repair.
    bool mStartModified = false;
};

void PrintTo(const GuidelineCase& c, std::ostream* out)
{
    *out << c.mName;
}

// Turns messages into short texts that a table can hold. Warnings are listed before errors, and
// within a container by ascending type. The letter comes from the failure mark in the message, not
// from the container that holds it.
std::vector<std::string> Reported(const PresetCheckResultContainer& errors, const PresetCheckResultContainer& warnings,
                                  const PresetData& preset)
{
    const std::string prefix = "[" + InstrumentBaseName(preset.mId.mInstrumentId) + "] " + preset.mId.mName;
    std::vector<std::string> found;
    for (const auto* container : {&warnings, &errors})
        for (const auto& [type, results] : container->mResults)
            for (const auto& result : results)
            {
                // Typed results are compared by number alone; the cutting below is meant for the
                // layout of guideline messages.
                if (type != Guideline)
                {
                    found.push_back(std::to_string(type));
                    continue;
                }
                // Cuts by length and doesn't compare the prefix. "[Instrument 4] Keys - Sustain
                // Time = 0, No Sustain Effect." keeps " - Sustain Time = 0, No Sustain Effect."
                // The message must be built from the same base name and preset name, or the text
                // is cut in the wrong place.
                std::string text = result.mMessage.substr(prefix.size());
                const bool failure = text.rfind(" (failed). ", 0) == 0;
                // 11 is the length of " (failed). " and 3 that of " - ", so a change of either
                // separator has to be made here too.
                text = text.substr(failure ? 11 : 3);
                text.pop_back();  // the final "."
                found.push_back((failure ? "E:" : "W:") + text);
            }
    return found;
}

class PresetGuidelinesTest : public ::testing::TestWithParam<GuidelineCase>
{
};

TEST_P(PresetGuidelinesTest, ReportsAndRepairs)
{
    const GuidelineCase& c = GetParam();
    // Starts empty, unlike the good preset of the other tests, so a parameter is present only if
    // the setup or the check put it there.
    PresetData preset;
    preset.mId.mName = "Test Sound";
    preset.mId.mInstrumentId = c.mInstrument;
    // Assigned before the setup so that a case can replace it; the template case for instrument 3
    // does.
    preset.mId.mType = "Pad";
    c.mSetup(preset);
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = c.mStartModified;
    CheckPresetGuidelines(errors, warnings, preset, 5, modified);
    EXPECT_EQ(Reported(errors, warnings, preset), c.mExpected);
    // operator[] gives 0 for a parameter that isn't there, so an expected 0 holds for an absent
    // one as well. The comparison of floats is exact.
    for (const auto& [name, value] : c.mAfter)
        EXPECT_EQ(preset.mValues[name], value) << name;
    EXPECT_EQ(modified, c.mModified || c.mStartModified);
}

void Set(PresetData& p, const Values& values)
{
    for (const auto& [name, value] : values)
        p.mValues[name] = value;
}

std::function<void(PresetData&)> With(Values values)
{
    // Captures a copy, because the parameter is gone by the time the test runs the setup.
    return [values](PresetData& p) { Set(p, values); };
}

// Organ slots: each slot's value selects an effect, on or off.
std::function<void(PresetData&)> Organ(std::vector<float> slots, std::vector<const char*> on)
{
    // Slot values give the order of the effects, and the names switch effects on. In the case that
    // moves slot 5, its value 1 is on and the 0.25 in slot 2 is off, so 1 moves to slot 2 while
    // 0.25, 0.5 and 0.75 each shift one slot on. With all five on there is no free place, and slot
    // 5 keeps its value.
    return [slots, on](PresetData& p) {
        for (std::size_t i = 0; i < slots.size(); ++i)
            p.mValues["FX " + std::to_string(i + 1)] = slots[i];
        for (const char* name : on)
            p.mValues[name] = 1.f;
    };
}

// Written as a fraction because repaired values are compared for equality; a rounded decimal could
// miss the float that the repair writes.
const float kLfo3 = 8.f / 15.f;
const float kCutoff3 = 11.f / 35.f;

// Instrument 13: a slot n from source to destination.
Values Slot13(int n, float source, float destination)
{
    // In the repair case slots 1 and 3 are taken, so the repair uses slot 2, and as source 11/27
    // is in use it picks 12/27. The last case of this instrument puts 11/27 to 15/27 on five other
    // inputs, which leaves no envelope to take, and the check reports failures instead of
    // repairing.
    const std::string slot = "Voice1_ModSlot" + std::to_string(n);
    return {{slot + "_src", source}, {slot + "_dest", destination}};
}

// Highlights are counted by string values named "Highlight_0" and up: 2 and 8 are accepted, 9 is
// reported. An empty version passes as long as no side-chain source is set, while "abc" beside the
// source 0.5 is an error.
std::function<void(PresetData&)> Synth22(const std::string& version, Values values, int highlights)
{
    return [=](PresetData& p) {
        // The version decides how a source value is read: 0.74 counts as the wheel under 1.1.8 but
        // not under 1.2.
        p.mId.mInstrumentVersion = version;
        Set(p, values);
        for (int i = 0; i < highlights; ++i)
            p.mStringValues["Highlight_" + std::to_string(i)] = "x";
    };
}

// Wheel and macros count as assigned through the mere presence of an amount, since each amount
// here is 0. Both effect slots need a module: with FX1 alone the configuration is reported as
// invalid.
const Values kSynth22Complete = {{"Modulations_A_MW_Amount", 0.f},
                                 {"Modulations_A_Macro 1_Amount", 0.f},
                                 {"Modulations_A_Macro 2_Amount", 0.f},
                                 {"Modulations_A_Macro 3_Amount", 0.f},
                                 {"Modulations_A_Macro 4_Amount", 0.f},
                                 {"FX1_ModuleType", 0.2f},
                                 {"FX2_ModuleType", 0.2f}};

// Takes the first list by value and appends, so the constants stay untouched. A name in both lists
// appears twice, and the later value wins in Set: Polyphony 0.85 from kPoly51Good gives way to
// 0.35.
Values Plus(Values a, const Values& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Passes the rules for instrument 51 as it stands, so a case appends just what it wants to break.
// The value 1 under a Bypass name satisfies the check; without it the effect is reported as
// bypassed. Polyphony 0.35 and unison 0.4 both read as 4, whereas 0.1 and 0.3 read as 2 and 3,
// where 6 is proposed.
const Values kPoly51Good = {{"ModMatrixAmount_Src8_Dest5", 0.7f}, {"ModMatrixDest5", 0.3f}, {"FX1_ModuleType", 0.5f},
                            {"FX1_Bypass", 1.f}, {"FX2_ModuleType", 0.5f}, {"FX2_Bypass", 1.f}, {"Polyphony", 0.85f}};

INSTANTIATE_TEST_SUITE_P(
    Instruments, PresetGuidelinesTest,
    ::testing::Values(
        GuidelineCase{"other_instrument_nothing", 9, [](PresetData&) {}, {}},
        // Organ (14)
        GuidelineCase{"organ_all_slots_active", 14,
                      Organ({0.f, 0.25f, 0.5f, 0.75f, 1.f},
                            {"Flanger On/Off", "Phaser On/Off", "Chorus On/Off", "Delay On/Off", "Overdrive On/Off"}),
                      {"W:All slots active. Knob 5 will not be accessible on Tonehall"},
                      {{"FX 5", 1.f}}},
        GuidelineCase{"organ_slot_5_moves_forward", 14,
                      Organ({0.f, 0.25f, 0.5f, 0.75f, 1.f}, {"Flanger On/Off", "Overdrive On/Off"}),
                      {"W:FX 5 active will not be accessible on Tonehall - please reorder your fx"},
                      {{"FX 1", 0.f}, {"FX 2", 1.f}, {"FX 3", 0.25f}, {"FX 4", 0.5f}, {"FX 5", 0.75f}},
                      true},
        GuidelineCase{"organ_same_effect_twice", 14,
                      Organ({0.5f, 0.5f, 0.f, 0.25f, 1.f}, {"Chorus On/Off", "Overdrive On/Off"}),
                      {"W:FX 5 active will not be accessible on Tonehall - please reorder your fx", "32"},
                      {{"FX 1", 0.5f}, {"FX 5", 1.f}}},
        GuidelineCase{"organ_unknown_slot_value", 14, Organ({0.3f, 0.25f, 0.5f, 0.75f, 0.f}, {}), {"31"}},
        // 12
        GuidelineCase{"bass_without_volume", 12, With({{"Cello", 0.3f}}),
                      {"W:Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set "
                       "Bass Volume to 0.5 for TQ integration"},
                      {{"Bass Volume", 0.5f}, {"Cello", 0.f}},
                      true},
        // 3
        GuidelineCase{"lfo_cutoff_repaired_in_highest_free_slot", 3,
                      With({{"MODULATION02_INPUT", 0.8f}, {"MODULATION06_INPUT", 0.8f}, {"TRAPPE_MODUL", 1.f}}),
                      {"W:LFO must be connected on CUTOFF on modulation matrix (Slot 6 Available)"},
                      {{"MODULATION06_INPUT", kLfo3}, {"MODULATION06_OUTPUT", kCutoff3}, {"MODULATION02_INPUT", 0.8f}},
                      true},
        GuidelineCase{"lfo_cutoff_no_free_slot_matrix_off_wheel", 3, With({{"VST3_CtrlModWheel", 0.5f}}),
                      {"W:LFO must be connected on CUTOFF on modulation matrix", "W:Modulation Matrix OFF",
                       "W:Mod Wheel activated 0.500000"}},
        GuidelineCase{"template_skips_its_rule_set", 3, [](PresetData& p) { p.mId.mType = "Template"; }, {}},
        // 8
        GuidelineCase{"vco1_mix_at_half_is_not_routed", 8,
                      With({{"VCO1 Modulation Source", 0.3f}, {"VCO1 Mix", 0.5f}, {"Modulation 1 Source", 0.2f}}),
                      {"W:LFO not connected on modulation matrix / filter / vco1 / vco2"},
                      {{"Modulation 2 Source", 0.875f}, {"Modulation 2 Destination", 4.f / 13.f}},
                      true},
        GuidelineCase{"already_modified_no_repair", 8, [](PresetData&) {},
                      {"W:LFO not connected on modulation matrix / filter / vco1 / vco2"},
                      {{"Modulation 1 Source", 0.f}},
                      false,
                      true},
        GuidelineCase{"no_empty_slot", 8,
                      With({{"Modulation 1 Source", 0.1f}, {"Modulation 2 Source", 0.1f}, {"Modulation 3 Source", 0.1f},
                            {"Modulation 4 Source", 0.1f}, {"Modulation 5 Source", 0.1f}, {"Modulation 6 Source", 0.1f},
                            {"Modulation 7 Source", 0.1f}, {"Modulation 8 Source", 0.1f}}),
                      {"W:LFO not connected on modulation matrix / filter / vco1 / vco2",
                       "E:LFO not connected - no empty slot"}},
        // 6: the demo instrument: an LFO routed nowhere is fine; the mod wheel is not.
        GuidelineCase{"demo_lfo_routed_nowhere", 6,
                      With({{"_Slot1_lfo_rate", 0.6f}, {"_Slot1_lfo_to_amp", 0.f}, {"_Slot1_lfo_to_cutoff", 0.f}}), {},
                      {{"_Slot1_lfo_to_amp", 0.f}, {"_Slot1_lfo_to_cutoff", 0.f}}},
        GuidelineCase{"demo_mod_wheel", 6, With({{"VST3_CtrlModWheel", 0.5f}}), {"W:Mod Wheel activated 0.500000"}},
        // 4
        GuidelineCase{"no_sustain_time", 4, With({{"ON_CHORUS", 1.f}}),
                      {"W:Sustain Time = 0, No Sustain Effect"},
                      {{"SUSTAIN_TIME", 1.f}, {"PEDALE_SUSTAIN_ON", 1.f}},
                      true},
        GuidelineCase{"pedal_off_chorus_off", 4, With({{"SUSTAIN_TIME", 0.4f}}),
                      {"W:Sustain Time defined but Pedal not activated",
                       "W:Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency "
                       "into Tonehall"}},
        // 5
        GuidelineCase{"adsr_amounts_empty", 5, [](PresetData&) {}, {"W:Amount ADSR empty"}},
        // 26
        GuidelineCase{"ten_voices", 26,
                      [](PresetData& p) {
                          p.mChildren.resize(10);
                          for (auto& child : p.mChildren)
                              child.mName = "Voice";
                          // The last child doesn't count, which leaves nine voices, one more than
                          // the eight faders.
                          p.mChildren[9].mName = "Empty";
                      },
                      {"W:More than 8 Voices defined, cannot access all voices level in Tonehall (8 faders "
                       "available)"}},
        GuidelineCase{"gap_in_first_four_stops_count", 26,
                      [](PresetData& p) {
                          p.mChildren.resize(10);
                          for (auto& child : p.mChildren)
                              child.mName = "Voice";
                          // Nine children still have the name "Voice", but a gap this early ends
                          // the count, so no warning is due.
                          p.mChildren[1].mName = "Empty";
                      },
                      {}},
        // 25
        GuidelineCase{"default_macro_name", 25, [](PresetData& p) { p.mStringValues["Macro 4 Name"] = "Mods Env RM"; },
                      {"W:Default Macro. Probably no real effect => please make sure the macros are well connected and "
                       "update the name to what the macro do"}},
        // 28
        GuidelineCase{"equalizer_repairs", 28,
                      With({{"Equalizer Low Shelf Active", 1.f}, {"Equalizer Band 1 Gain", 0.5f},
                            {"Equalizer Band 1 Q", 0.1f}, {"Equalizer Band 2 Gain", 0.5f}, {"Equalizer Band 2 Q", 0.2f},
                            {"Equalizer Band 3 Gain", 0.7f}, {"Equalizer Band 3 Active", 1.f}}),
                      {"W:Equalizer High Shelf Not Active", "W:Bad Equalizer Band 2 Q default value -> set to 0.1f"},
                      {{"Equalizer High Shelf Active", 1.f}, {"Equalizer High Shelf Gain", 0.5f},
                       {"Equalizer Band 2 Q", 0.1f}, {"Equalizer Band 3 Q", 0.f}},
                      true},
        // 59
        GuidelineCase{"stereo_pan_pedal_missing", 59, [](PresetData&) {},
                      {"W:No Stereo Pan defined as FW (needed for macro Movement"}},
        GuidelineCase{"stereo_pan_pedal_found", 59, With({{"Fennick_Pedal2_ModuleType", 0.6f}}), {}},
        // 60: a mapping of fewer than four bytes holds no assignment.
        GuidelineCase{"macro_names_and_mappings", 60,
                      [](PresetData& p) {
                          const int32_t index = 3;
                          const int32_t none = -1;
                          // The length has to be given. The int 3 contains zero bytes, where a
                          // plain C string would end, and the four bytes of -1 have no terminator.
                          // Macro 1 thus has an assignment and no name.
                          p.mStringValues["Macro1_Mapped2"] = std::string(reinterpret_cast<const char*>(&index), 4);
                          p.mStringValues["__Macro2_Name"] = "Cutoff";
                          // -1 marks an unused mapping, so the named macro 2 counts as unassigned.
                          p.mStringValues["Macro2_Mapped1"] = std::string(reinterpret_cast<const char*>(&none), 4);
                          p.mStringValues["__Macro3_Name"] = "Drive";
                          // Two bytes can't hold an index, so the named macro 3 counts as
                          // unassigned as well.
                          p.mStringValues["Macro3_Mapped1"] = "ab";
                      },
                      {"W:Macro 1 has an empty name but has defined assigned paramaters",
                       "W:Macro 2 has a defined name but no assigned paramaters",
                       "W:Macro 3 has a defined name but no assigned paramaters"}},
        // 22
        GuidelineCase{"synth_complete", 22, Synth22("1.2", kSynth22Complete, 2), {}},
        GuidelineCase{"synth_old_version_wheel_source", 22,
                      Synth22("1.1.8",
                              {{"Modulations_A_SideChain", 0.74f},
                               {"Modulations_A_Macro 1_Amount", 0.f},
                               {"Combinate1_Source", 13.5f / 25.f},
                               {"Modulations_B_Macro 3_Amount", 0.f},
                               {"Modulations_B_Macro 4_Amount", 0.f},
                               {"FX1_ModuleType", 0.2f},
                               {"FX2_ModuleType", 0.2f}},
                              8),
                      {}},
        GuidelineCase{"synth_newer_version_not_wheel", 22,
                      Synth22("1.2", Plus({{"Modulations_A_SideChain", 0.74f}}, {{"FX1_ModuleType", 0.2f}}), 9),
                      {"W:: Invalid number (2-8) of highlighted parameters. Current: 9", "W:: Modwheel is not assigned",
                       "W:: Macro1 is not assigned", "W:: Macro2 is not assigned", "W:: Macro3 is not assigned",
                       "W:: Macro4 is not assigned", "W:: Invalid FX configuration"}},
        // A version that is no number is a missing version, not a crash.
        GuidelineCase{"synth_version_not_a_number", 22,
                      Synth22("abc", Plus(kSynth22Complete, {{"Modulations_A_SideChain", 0.5f}}), 2),
                      {"E:ERROR : No Chromval version in the preset"}},
        GuidelineCase{"synth_without_source_needs_no_version", 22, Synth22("", kSynth22Complete, 2), {}},
        // 51
        GuidelineCase{"poly_default_skipped", 51, [](PresetData& p) { p.mId.mName = "Default"; }, {}},
        GuidelineCase{"poly_nothing_set", 51, With({{"Polyphony", 0.85f}}),
                      {"E:: Modwheel is not assigned", "E:: No FX is selected on slot 1", "E:: FX 1 is bypassed",
                       "E:: No FX is selected on slot 2", "E:: FX 2 is bypassed"}},
        GuidelineCase{"poly_four_four", 51, With(Plus(kPoly51Good, {{"Polyphony", 0.35f}, {"UnisonNb", 0.4f}})),
                      {"W:Poly and unison are equal to 4. Maybe switch to 8/8 configuration"}},
        GuidelineCase{"poly_below_unison", 51, With(Plus(kPoly51Good, {{"Polyphony", 0.1f}, {"UnisonNb", 0.3f}})),
                      {"W:Uni = 3 and poly = 2. You should consider changing the poly to 6"}},
        // 13
        GuidelineCase{"mod_slots_env_repair", 13,
                      With(Plus(Slot13(1, 11.f / 27.f, 10.f / 47.f), Slot13(3, 17.f / 27.f, 0.5f))),
                      {"W:No Envelope assigned to filter", "W:No LFO as input of CUTOFF on modulation"},
                      {{"Voice1_ModSlot2_src", 12.f / 27.f}, {"Voice1_ModSlot2_dest", 7.f / 47.f},
                       {"Voice1_ModSlot2_amount", 0.5f}, {"Voice1_Env2_Decay", 26.f / 63.f}, {"Voice1_Env2_Amp", 1.f}},
                      true},
        GuidelineCase{"mod_slots_env_res_and_lfo", 13,
                      With(Plus(Plus(Slot13(1, 13.f / 27.f, 8.f / 47.f), Slot13(2, 11.f / 27.f, 10.f / 47.f + 5e-6f)),
                                Slot13(3, 16.f / 27.f, 7.f / 47.f))),
                      {}},
        GuidelineCase{"mod_slots_envs_all_used", 13,
                      With({{"Voice1_Lag_In", 11.f / 27.f}, {"Voice1_Track1_Input", 12.f / 27.f},
                            {"Voice1_Track2_Input", 13.f / 27.f}, {"Voice1_LFO1_Input", 14.f / 27.f},
                            {"Voice1_LFO4_Input", 15.f / 27.f}}),
                      {"W:No Envelope assigned to filter", "W:No LFO as input of CUTOFF on modulation",
                       "E:No Env mapped on Filter Freq/Res - no Env available", "E:No Env mapped on VCA2"}},
        // 48
        GuidelineCase{"mixer_bounds_and_styles", 48,
                      [](PresetData& p) {
                          // Values close to a bound are accepted: cutoff A at 0.35 and the first
                          // ladder level at 0.745 raise nothing. Cutoff B at 0.3 and the second
                          // steiner level at 0.5 are reported. Noise at 0 on both filters is
                          // reported since neither receives it in full.
                          Set(p, {{"Vcfs_MasterCutoff_A", 0.35f}, {"Vcfs_MasterCutoff_B", 0.3f},
                                  {"Mixer_Vco1_ToSteiner_A", 0.25f}, {"Mixer_Vco1_ToLadder_A", 0.745f},
                                  {"Mixer_Vco2_ToSteiner_A", 0.5f}, {"Mixer_Vco2_ToLadder_A", 1.f},
                                  {"Mixer_Noise_ToSteiner_A", 0.f}, {"Mixer_Noise_ToLadder_A", 0.f}});
                          // Styles are compared with their case, so "Acid" passes and "acid"
                          // doesn't. An empty entry is reported as a style that isn't allowed, not
                          // as a missing choice.
                          p.mId.mCharacteristics["Styles"] = {"Acid", "acid", ""};
                      },
                      {"W:Vcfs_MasterCutoff_B is not around 0.5 (Value :  0.300000)",
                       "W:Mixer_Vco2_ToSteiner_A is not at 0.25 or 0.75 (Which are actually 0 and 1). Osc should be "
                       "fully or not routed to filters. (Value : 0.500000)",
                       "W:VCO1, VCO2 And Noise should be fully routed to at least one filter (Mixer_Noise_ToSteiner_A "
                       "= 0.000000, Mixer_Noise_ToLadder_A = 0.000000)",
                       "E:'acid' is not an allowed style", "E:'' is not an allowed style"}},
        GuidelineCase{"matrix_sources", 48,
                      [](PresetData& p) {
                          // 0.5 is a connection from source 0; source 9 serves the wheel and the X axis.
                          Set(p, {{"ModWheel_Dest", 0.f}, {"MorphCtrl_Dest", 0.f}, {"Matrix_ConnectionMap_0", 0.5f},
                                  {"Matrix_ConnectionMap_1", 0.5f + 9.f * 128.f / 16384.f},
                                  {"Matrix_ConnectionMap_2", 0.4999f}});
                      },
                      {"W:Velorim destination is Matrix but modulation source Y is unused",
                       "W:Velorim destination is Matrix but modulation source Z is unused", "E:No selected style"}}),
    [](const ::testing::TestParamInfo<GuidelineCase>& info) { return std::string(info.param.mName); });

TEST(PresetGuidelines, ResultsCarryTheReadParametersAndTheRepairedPreset)
{
    PresetData preset;
    preset.mId.mName = "Keys";
    preset.mId.mInstrumentId = 4;
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetGuidelines(errors, warnings, preset, 2, modified);
    const auto& results = warnings.mResults[Guideline];
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].mMessage, "[Instrument 4] Keys - Sustain Time = 0, No Sustain Effect.");
    // The setup never wrote SUSTAIN_TIME: reading it recorded it as 0. The result keeps the preset
    // as it was when it was added, before the repair.
    EXPECT_EQ(results[0].mPresetData.mValues.at("SUSTAIN_TIME"), 0.f);
    // The repair came between the two results, so the later one holds 1. Were the results to share
    // one preset, both would show the same value.
    EXPECT_EQ(results[1].mPresetData.mValues.at("SUSTAIN_TIME"), 1.f);
    EXPECT_EQ(results[1].mPresetData.mValues.count("DEPTH_CHORUS"), 1u);
    EXPECT_EQ(results[1].mPresetIndex, 2);
}

// Reading a parameter records it in the preset: the demo's rule reads only
// parameters the demo has, so a repaired preset carries no foreign ones.
TEST(PresetGuidelines, TheDemoInstrumentsRuleReadsOnlyItsOwnParameters)
{
    PresetData preset;
    preset.mId.mName = "Glass Pad";
    preset.mId.mInstrumentId = 6;
    preset.mId.mType = "Pad";
    preset.mValues["_Slot1_lfo_rate"] = 0.6f;
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetGuidelines(errors, warnings, preset, 0, modified);
    std::vector<std::string> names;
    for (const auto& [name, value] : preset.mValues)
        names.push_back(name);
    // Exactly two names: the rate from the setup and the wheel, recorded when it was read. The
    // capital V sorts before the underscore. A rule that read another parameter would leave its
    // name here too.
    EXPECT_EQ(names, (std::vector<std::string>{"VST3_CtrlModWheel", "_Slot1_lfo_rate"}));
    // Recording a read isn't a repair and must not set the flag.
    EXPECT_FALSE(modified);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
