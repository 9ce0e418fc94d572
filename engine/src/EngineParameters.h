#pragma once
// The engine's parameter table. Values arrive normalized (0..1) and are
// turned into plain values with the same curves as the instrument's
// parameter descriptions: linear, logarithmic, integer or list.

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace Solvane::Engine
{

enum class Curve : uint8_t { Linear, Log, Int, List };

struct ParamRange
{
    const char* mName;
    Curve mCurve;
    float mMin;
    float mMax;
    float mDefault; // plain
    uint32_t mItems; // list parameters only
};

enum ParamId : uint32_t
{
    kOsc1Wave, kOsc2Wave, kOsc1Coarse, kOsc2Coarse, kOsc1Fine, kOsc2Fine,
    kOsc1Level, kOsc2Level, kOsc2Detune, kNoiseLevel,
    kFilterType, kFilterCutoff, kFilterResonance, kFilterEnvAmount, kFilterKeytrack,
    kFilterAttack, kFilterDecay, kFilterRelease, kFilterSustain,
    kAmpAttack, kAmpDecay, kAmpRelease, kAmpSustain,
    kLfoWave, kLfoRate, kLfoToPitch, kLfoToCutoff, kLfoToAmp,
    kVelocitySens, kPitchbendRange, kGlide, kVoices, kPartVolume, kPartPan,
    kPart1Level, kPart2Level, kMasterVolume,
    // Host MIDI controllers as parameters, and a value the engine reports.
    kBend, kSustainPedal, kAllNotesOff, kAllSoundsOff, kOutputPeak,
    // Reported: the voices sounding, out of kMaxVoices.
    kActiveVoices,
    // The interface asks for a description of the parameter whose id it
    // writes into the request; the answer comes back as data.
    kDescribeRequest, kDescribeAnswer,
    // Reported as data: recent LFO outputs (see Synth::LfoOutput).
    kLfoTrace,
    // Per part: a transpose in semitones and a mute.
    kPartTranspose, kPartMute,
    // Unison: the switch and the voices per note (items of kUnisonCounts).
    kUnison, kUnisonVoices,
    // The modulation matrix: LFO and velocity onto pitch, cutoff and amp,
    // the two sources of one destination side by side.
    kModPitchLfo, kModPitchVel, kModCutoffLfo, kModCutoffVel, kModAmpLfo, kModAmpVel,
    // Oscillator 1's harmonics while its wave is the sine (see Drawbars.h).
    kDrawbar1, kDrawbar2, kDrawbar3, kDrawbar4, kDrawbar5, kDrawbar6, kDrawbar7, kDrawbar8,
    // The velocity curve (see VelocityCurve.h): its point count, the points'
    // x then y, and the velocity of the last note, reported.
    kVelocityCurvePoints,
    kVelocityCurveX1, kVelocityCurveX2, kVelocityCurveX3, kVelocityCurveX4,
    kVelocityCurveX5, kVelocityCurveX6, kVelocityCurveX7, kVelocityCurveX8,
    kVelocityCurveY1, kVelocityCurveY2, kVelocityCurveY3, kVelocityCurveY4,
    kVelocityCurveY5, kVelocityCurveY6, kVelocityCurveY7, kVelocityCurveY8,
    kVelocityPlayed,
    // The LFO's drawn shape (data, see LfoShape.h) and the switch to play it.
    kLfoShape, kLfoCustom,
    // Reported as data: the frequencies of the held notes, for the scope.
    kPlayedFrequencies,
    // The multi-segment envelope (see MsegEnvelope.h): each point's time and
    // level, the segments' curves, the last point in use, the sustain point,
    // the loop start and switch, the length, the depth onto the amp and the
    // editor's grid snap.
    kMsegP1Time, kMsegP1Level, kMsegP2Time, kMsegP2Level, kMsegP3Time, kMsegP3Level, kMsegP4Time, kMsegP4Level,
    kMsegP5Time, kMsegP5Level, kMsegP6Time, kMsegP6Level, kMsegP7Time, kMsegP7Level, kMsegP8Time, kMsegP8Level,
    kMsegCurve1, kMsegCurve2, kMsegCurve3, kMsegCurve4, kMsegCurve5, kMsegCurve6, kMsegCurve7,
    kMsegLastPoint, kMsegSustain, kMsegLoopStart, kMsegLoop, kMsegLength, kMsegToAmp, kMsegSnap,
    // Reported: the point that ends the segment the newest voice plays (of 7)
    // and how far into that segment it is.
    kMsegPhase, kMsegPhasePosition,
    // The LFO's bend (0.5: none), phase offset (of a period), unipolar
    // switch, smoothing, rate tracking of the last note (1: an octave per
    // octave) and fade-in after each note (in periods).
    kLfoSymmetry, kLfoOffset, kLfoUnipolar, kLfoSmooth, kLfoKeyTrack, kLfoFade,
    // The main mix: both parts, or one alone with the other silent (items
    // Both, Part 1 Solo, Part 2 Solo); the part levels stay as they are.
    kMixMode,
    // The main mix's model (items Solvane 5, Solvane VS, Solvane VS): the
    // classic sum of the parts, or a vector sweep between them.
    kSynthMode,
    // Voice groups over the voice slots of the spread (slot k plays voices
    // k, k + 4, ...): the group of each slot, and each group's tune in
    // semitones and cutoff offset in octaves.
    kVoice1Group, kVoice2Group, kVoice3Group, kVoice4Group,
    kVoiceGroup1Tune, kVoiceGroup2Tune, kVoiceGroup3Tune, kVoiceGroup4Tune,
    kVoiceGroup1Cutoff, kVoiceGroup2Cutoff, kVoiceGroup3Cutoff, kVoiceGroup4Cutoff,
    kParamCount
};

inline constexpr ParamRange kParamRanges[kParamCount] = {
    {"osc1_wave", Curve::List, 0, 4, 1, 5},
    {"osc2_wave", Curve::List, 0, 4, 1, 5},
    {"osc1_coarse", Curve::Int, -24, 24, 0, 0},
    {"osc2_coarse", Curve::Int, -24, 24, 0, 0},
    {"osc1_fine", Curve::Linear, -100, 100, 0, 0},
    {"osc2_fine", Curve::Linear, -100, 100, 0, 0},
    {"osc1_level", Curve::Linear, 0, 1, 0.8f, 0},
    {"osc2_level", Curve::Linear, 0, 1, 0.5f, 0},
    {"osc2_detune", Curve::Linear, 0, 50, 7, 0},
    {"noise_level", Curve::Linear, 0, 1, 0, 0},
    {"filter_type", Curve::List, 0, 2, 0, 3},
    {"filter_cutoff", Curve::Log, 20, 20000, 4000, 0},
    {"filter_resonance", Curve::Linear, 0, 1, 0.2f, 0},
    {"filter_env_amount", Curve::Linear, -1, 1, 0.3f, 0},
    {"filter_keytrack", Curve::Linear, 0, 1, 0.5f, 0},
    {"filter_attack", Curve::Log, 0.001f, 10, 0.005f, 0},
    {"filter_decay", Curve::Log, 0.001f, 10, 0.4f, 0},
    {"filter_release", Curve::Log, 0.001f, 10, 0.3f, 0},
    {"filter_sustain", Curve::Linear, 0, 1, 0.3f, 0},
    {"amp_attack", Curve::Log, 0.001f, 10, 0.003f, 0},
    {"amp_decay", Curve::Log, 0.001f, 10, 0.3f, 0},
    {"amp_release", Curve::Log, 0.001f, 10, 0.25f, 0},
    {"amp_sustain", Curve::Linear, 0, 1, 0.8f, 0},
    {"lfo_wave", Curve::List, 0, 3, 0, 4},
    {"lfo_rate", Curve::Log, 0.05f, 20, 5, 0},
    {"lfo_to_pitch", Curve::Linear, 0, 12, 0, 0},
    {"lfo_to_cutoff", Curve::Linear, 0, 1, 0, 0},
    {"lfo_to_amp", Curve::Linear, 0, 1, 0, 0},
    {"velocity_sens", Curve::Linear, 0, 1, 0.5f, 0},
    {"pitchbend_range", Curve::Int, 0, 24, 2, 0},
    {"glide", Curve::Linear, 0, 2, 0, 0},
    {"voices", Curve::Int, 1, 32, 16, 0},
    {"part_volume", Curve::Linear, -60, 12, 0, 0},
    {"part_pan", Curve::Linear, -1, 1, 0, 0},
    {"part1_level", Curve::Linear, 0, 1, 1, 0},
    {"part2_level", Curve::Linear, 0, 1, 1, 0},
    {"master_volume", Curve::Linear, -60, 12, 0, 0},
    {"pitch_bend", Curve::Linear, -1, 1, 0, 0},
    {"sustain_pedal", Curve::Linear, 0, 1, 0, 0},
    {"all_notes_off", Curve::Linear, 0, 1, 0, 0},
    {"all_sounds_off", Curve::Linear, 0, 1, 0, 0},
    {"output_peak", Curve::Linear, 0, 1, 0, 0},
    {"active_voices", Curve::Linear, 0, 32, 0, 0},
    {"describe_request", Curve::Linear, 0, 1, 0, 0},
    {"describe_answer", Curve::Linear, 0, 1, 0, 0},
    {"lfo_trace", Curve::Linear, 0, 1, 0, 0},
    {"part_transpose", Curve::Int, -12, 12, 0, 0},
    {"part_mute", Curve::List, 0, 1, 0, 2},
    {"unison", Curve::List, 0, 1, 0, 2},
    {"unison_voices", Curve::List, 0, 3, 0, 4},
    {"mod_pitch_lfo", Curve::Linear, -1, 1, 0, 0},
    {"mod_pitch_vel", Curve::Linear, -1, 1, 0, 0},
    {"mod_cutoff_lfo", Curve::Linear, -1, 1, 0, 0},
    {"mod_cutoff_vel", Curve::Linear, -1, 1, 0, 0},
    {"mod_amp_lfo", Curve::Linear, -1, 1, 0, 0},
    {"mod_amp_vel", Curve::Linear, -1, 1, 0, 0},
    {"drawbar_1", Curve::Linear, 0, 1, 1, 0},
    {"drawbar_2", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_3", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_4", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_5", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_6", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_7", Curve::Linear, 0, 1, 0, 0},
    {"drawbar_8", Curve::Linear, 0, 1, 0, 0},
    {"velocity_curve_points", Curve::Int, 0, 8, 2, 0},
    {"velocity_curve_x1", Curve::Linear, 0, 1, 0, 0},
    {"velocity_curve_x2", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x3", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x4", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x5", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x6", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x7", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_x8", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y1", Curve::Linear, 0, 1, 0, 0},
    {"velocity_curve_y2", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y3", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y4", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y5", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y6", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y7", Curve::Linear, 0, 1, 1, 0},
    {"velocity_curve_y8", Curve::Linear, 0, 1, 1, 0},
    {"velocity_played", Curve::Linear, 0, 1, 0, 0},
    {"lfo_shape", Curve::Linear, 0, 1, 0, 0},
    {"lfo_custom", Curve::List, 0, 1, 0, 2},
    {"played_freqs", Curve::Linear, 0, 1, 0, 0},
    {"mseg_p1_time", Curve::Linear, 0, 1, 0, 0},
    {"mseg_p1_level", Curve::Linear, 0, 1, 0, 0},
    {"mseg_p2_time", Curve::Linear, 0, 1, 0.05f, 0},
    {"mseg_p2_level", Curve::Linear, 0, 1, 1, 0},
    {"mseg_p3_time", Curve::Linear, 0, 1, 0.2f, 0},
    {"mseg_p3_level", Curve::Linear, 0, 1, 0.45f, 0},
    {"mseg_p4_time", Curve::Linear, 0, 1, 0.35f, 0},
    {"mseg_p4_level", Curve::Linear, 0, 1, 0.8f, 0},
    {"mseg_p5_time", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_p5_level", Curve::Linear, 0, 1, 0.3f, 0},
    {"mseg_p6_time", Curve::Linear, 0, 1, 0.65f, 0},
    {"mseg_p6_level", Curve::Linear, 0, 1, 0.6f, 0},
    {"mseg_p7_time", Curve::Linear, 0, 1, 0.8f, 0},
    {"mseg_p7_level", Curve::Linear, 0, 1, 0.25f, 0},
    {"mseg_p8_time", Curve::Linear, 0, 1, 1, 0},
    {"mseg_p8_level", Curve::Linear, 0, 1, 0, 0},
    {"mseg_curve_1", Curve::Linear, 0, 1, 0.3f, 0},
    {"mseg_curve_2", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_curve_3", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_curve_4", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_curve_5", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_curve_6", Curve::Linear, 0, 1, 0.5f, 0},
    {"mseg_curve_7", Curve::Linear, 0, 1, 0.7f, 0},
    {"mseg_last_point", Curve::Int, 0, 7, 7, 0},
    {"mseg_sustain", Curve::Int, 0, 7, 5, 0},
    {"mseg_loop_start", Curve::Int, 0, 7, 2, 0},
    {"mseg_loop", Curve::List, 0, 1, 0, 2},
    {"mseg_length", Curve::Log, 0.05f, 10, 2, 0},
    {"mseg_to_amp", Curve::Linear, 0, 1, 0, 0},
    {"mseg_snap", Curve::List, 0, 1, 0, 2},
    {"mseg_phase", Curve::Int, 0, 7, 0, 0},
    {"mseg_phase_position", Curve::Linear, 0, 1, 0, 0},
    {"lfo_symmetry", Curve::Linear, 0, 1, 0.5f, 0},
    {"lfo_offset", Curve::Linear, 0, 1, 0, 0},
    {"lfo_unipolar", Curve::List, 0, 1, 0, 2},
    {"lfo_smooth", Curve::Linear, 0, 1, 0, 0},
    {"lfo_keytrack", Curve::Linear, 0, 1, 0, 0},
    {"lfo_fade", Curve::Linear, 0, 1, 0, 0},
    {"mix_mode", Curve::List, 0, 2, 0, 3},
    {"synth_mode", Curve::List, 0, 2, 0, 3},
    {"Voice1_Group", Curve::List, 0, 3, 0, 4},
    {"Voice2_Group", Curve::List, 0, 3, 0, 4},
    {"Voice3_Group", Curve::List, 0, 3, 0, 4},
    {"Voice4_Group", Curve::List, 0, 3, 0, 4},
    {"VoiceGroup1_Tune", Curve::Linear, -12, 12, 0, 0},
    {"VoiceGroup2_Tune", Curve::Linear, -12, 12, 0, 0},
    {"VoiceGroup3_Tune", Curve::Linear, -12, 12, 0, 0},
    {"VoiceGroup4_Tune", Curve::Linear, -12, 12, 0, 0},
    {"VoiceGroup1_Cutoff", Curve::Linear, -2, 2, 0, 0},
    {"VoiceGroup2_Cutoff", Curve::Linear, -2, 2, 0, 0},
    {"VoiceGroup3_Cutoff", Curve::Linear, -2, 2, 0, 0},
    {"VoiceGroup4_Cutoff", Curve::Linear, -2, 2, 0, 0},
};

// The settings that change what the LFO draws: every "lfo_" setting but its
// routes' depths ("lfo_to_"). Read from the names so that a new setting
// refreshes the LFO's trace without being listed again.
inline constexpr std::array<bool, kParamCount> kShapesLfo = [] {
    std::array<bool, kParamCount> shapes{};
    for (uint32_t id = 0; id < kParamCount; ++id)
    {
        const std::string_view name = kParamRanges[id].mName;
        shapes[id] = name.starts_with("lfo_") && !name.starts_with("lfo_to_") && id != kLfoTrace;
    }
    return shapes;
}();

inline float ToPlain(const ParamRange& s, float v)
{
    v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    switch (s.mCurve)
    {
    case Curve::Log: return s.mMin * std::pow(s.mMax / s.mMin, v);
    case Curve::Int: return std::round(s.mMin + v * (s.mMax - s.mMin));
    case Curve::List:
        return s.mItems > 1 ? std::round(v * float(s.mItems - 1)) : 0.f;
    case Curve::Linear: break;
    }
    return s.mMin + v * (s.mMax - s.mMin);
}

inline float ToNormalized(const ParamRange& s, float plain)
{
    float v = 0.f;
    switch (s.mCurve)
    {
    case Curve::Log: v = std::log(plain / s.mMin) / std::log(s.mMax / s.mMin); break;
    case Curve::List: v = s.mItems > 1 ? plain / float(s.mItems - 1) : 0.f; break;
    default: v = (plain - s.mMin) / (s.mMax - s.mMin); break;
    }
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// A level in dB as a gain; the levels' floor, -60 dB, is silence.
inline float DbToGain(float db) { return db <= -59.9f ? 0.f : std::pow(10.f, db / 20.f); }

} // namespace Solvane::Engine
