#pragma once
// The main output's effects: a five-band EQ (low shelf, three bells, high
// shelf), a multimode filter with resonance, a distortion and a reverb, run
// in the order of four slot parameters (a slot may be empty; an effect
// chosen in two slots runs once, in the first), while the board is on. Every
// effect is neutral at its defaults, so the output only changes when a
// setting does.
// Patch cables route two modulators to the filter's cutoff and the drive:
// a sine LFO and an envelope follower of the chain's input, each cable
// input a parameter whose item says which modulator feeds it.
// A comb filter follows the slots: a delay of one period of its frequency,
// fed back (peaks at every multiple) or fed forward (peaks and notches), its
// frequency, feedback and mix smoothed so that moving them does not click.
// Two stomp boxes follow the comb, each a parameter choosing its effect;
// their input cables say what feeds each: the effects (both at once: the two
// run side by side) or, for the second, the first stomp (one after the other).
// Gates let the same modulators switch the drive and the reverb's send:
// the LFO opens a gate in its upper half, the follower above half its range;
// with both on either opens it. A gated effect follows its gate in place of
// its own switch; each effect reports which of the two switches it.
// Audio thread: nothing here allocates, locks or throws; the reverb's lines
// are sized for the rate when it is set (off the audio thread), and the
// reverb stays silent until then.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ListItem.h"
#include "ResidentPages.h"
#include "ToneEq.h"

namespace Solvane::Engine
{

enum EffectsParamId : uint32_t
{
    kFxEqOn,
    kFxEq1Freq, kFxEq1Gain, kFxEq1Q,
    kFxEq2Freq, kFxEq2Gain, kFxEq2Q,
    kFxEq3Freq, kFxEq3Gain, kFxEq3Q,
    kFxEq4Freq, kFxEq4Gain, kFxEq4Q,
    kFxEq5Freq, kFxEq5Gain, kFxEq5Q,
    kFxFilterOn, kFxFilterType, kFxFilterCutoff, kFxFilterResonance,
    kFxDistOn, kFxDistDrive, kFxDistMix,
    kFxReverbOn, kFxReverbSize, kFxReverbMix,
    kFxSlot1, kFxSlot2, kFxSlot3, kFxSlot4,
    kFxBoardOn,
    kFxCableCutoff, kFxCableDrive, kFxModRate, kFxModDepth,
    kFxToneOn,
    kFxTone1Freq, kFxTone1Gain,
    kFxTone2Freq, kFxTone2Gain, kFxTone2Q,
    kFxTone3Freq, kFxTone3Gain, kFxTone3Q,
    kFxTone4Freq, kFxTone4Gain, kFxTone4Q,
    kFxTone5Freq, kFxTone5Gain,
    kFxGateDriveLfo, kFxGateDriveFollower, kFxGateReverbLfo, kFxGateReverbFollower,
    kFxEqBands, kFxToneBands,
    kFxStomp1, kFxStomp2,
    kFxCombOn, kFxCombFreq, kFxCombFeedback, kFxCombMix, kFxCombFeedFwd,
    kFxStomp1In, kFxStomp2In,
    // The filter's type (fourteen, see FxFilterShape) and its slope.
    kFxFilterMode, kFxFilterSlope,
    // The band limits before the slots: a low cut (high pass) and a high cut
    // (low pass), each off at the end of its frequency range.
    kFxLowCutFreq, kFxLowCutRes, kFxHighCutFreq, kFxHighCutRes,
    kFxParamCount
};

inline constexpr uint32_t kFxBands = 5;
inline constexpr uint32_t kFxSlots = 4;
// Slot items: none, then the four effects.
inline constexpr uint32_t kFxEffects = 5;
enum class FxEffect : int { None, Eq, Filter, Distortion, Reverb };
enum class FxFilterType : int { LowPass, HighPass, BandPass, Notch };
// Cable input items: unplugged, then the modulators.
enum class FxModSource : int { Off, Lfo, Follower };
inline constexpr uint32_t kFxModSources = 3;
// What switches a gated effect, as its button shows it: its own switch off or
// on, or a gate shut or open.
enum class FxSwitchState : int { Off, GateShut, GateOpen, On };
inline constexpr uint32_t kFxSwitchStates = 4;
// The LFO's rate: 0.1 Hz to 10 Hz, exponential.
inline float FxModRateHz(float normalized) noexcept { return 0.1f * std::pow(100.f, std::clamp(normalized, 0.f, 1.f)); }
inline constexpr uint32_t kFxFilterTypes = 4;
// The filter's types: first-order low pass, low pass at 12, 24, 36 dB per
// octave, first-order high pass, high pass, band pass and notch at the three
// slopes. A type sets the family and the slope; the family and slope
// parameters then set theirs one by one, and the filter plays the last word.
inline constexpr uint32_t kFxFilterModes = 14;
inline constexpr uint32_t kFxFilterSlopes = 3;
inline constexpr int kFxFilterLowPass6 = 0;
inline constexpr int kFxFilterHighPass6 = 4;
struct FxFilterShape
{
    int mode = 1;  // low pass, 12 dB per octave
    int family = 0;
    int slope = 0;  // 0: 12, 1: 24, 2: 36 dB per octave

    bool FirstOrder() const noexcept { return mode == kFxFilterLowPass6 || mode == kFxFilterHighPass6; }
    // Second-order sections that run (a first-order type runs one section).
    int Sections() const noexcept { return FirstOrder() ? 1 : std::clamp(slope, 0, 2) + 1; }
    void SetMode(int m) noexcept
    {
        static constexpr int kFamily[kFxFilterModes] = {3, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3};
        static constexpr int kSlope[kFxFilterModes] = {-1, 0, 1, 2, -1, 0, 1, 2, 0, 1, 2, 0, 1, 2};
        mode = std::clamp(m, 0, int(kFxFilterModes) - 1);
        family = kFamily[mode];
        if (kSlope[mode] >= 0) slope = kSlope[mode];
    }
};
// Which of the five bands run, one bit per band (bit 0: the low shelf); all by default.
inline constexpr uint32_t kFxBandMasks = 32;
// Two stomp boxes after the slots, in their own order: none, a bit crusher, a wobble.
enum class FxStomp : int { None, Crush, Wobble };
inline constexpr uint32_t kFxStompKinds = 3;
inline constexpr uint32_t kFxStompSlots = 2;
// A stomp's input cable: unplugged (the stomp is left out), the effects' output, the first stomp's output.
enum class FxStompInput : int { Off, Effects, Stomp1 };
inline constexpr uint32_t kFxStompInputs = 3;
// The comb's frequency: 20 Hz to 2 kHz, exponential; the feedback reaches 0.99.
inline constexpr float kFxCombMinHz = 20.f;
inline float FxCombHz(float normalized) noexcept { return kFxCombMinHz * std::pow(100.f, std::clamp(normalized, 0.f, 1.f)); }
inline float FxCombGain(float normalized) noexcept { return 0.99f * std::clamp(normalized, 0.f, 1.f); }

struct EffectsParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault;  // normalized
    uint32_t mItems;
};

// Frequencies follow the interface's exponential mapping over 20 Hz .. 20 kHz.
inline constexpr float kFxFreqOrder = 6.907755f;
inline float FxFrequency(float normalized) noexcept
{
    const float n = std::clamp(normalized, 0.f, 1.f);
    return 20.f + 19980.f * (std::exp(kFxFreqOrder * n) - 1.f) / (std::exp(kFxFreqOrder) - 1.f);
}
inline float FxFrequencyNormalized(float hz) noexcept
{
    const float m = std::clamp((hz - 20.f) / 19980.f, 0.f, 1.f);
    return std::log(1.f + m * (std::exp(kFxFreqOrder) - 1.f)) / kFxFreqOrder;
}

inline const EffectsParamRange kEffectsParamRanges[kFxParamCount] = {
    {"fx_eq_on", 0, 1, 1, 2},
    {"fx_eq1_freq", 20, 20000, FxFrequencyNormalized(80.f), 0},
    {"fx_eq1_gain", -15, 15, 0.5f, 0},
    {"fx_eq1_q", 0, 1, 0.5f, 0},
    {"fx_eq2_freq", 20, 20000, FxFrequencyNormalized(300.f), 0},
    {"fx_eq2_gain", -15, 15, 0.5f, 0},
    {"fx_eq2_q", 0, 1, 0.5f, 0},
    {"fx_eq3_freq", 20, 20000, FxFrequencyNormalized(1000.f), 0},
    {"fx_eq3_gain", -15, 15, 0.5f, 0},
    {"fx_eq3_q", 0, 1, 0.5f, 0},
    {"fx_eq4_freq", 20, 20000, FxFrequencyNormalized(3000.f), 0},
    {"fx_eq4_gain", -15, 15, 0.5f, 0},
    {"fx_eq4_q", 0, 1, 0.5f, 0},
    {"fx_eq5_freq", 20, 20000, FxFrequencyNormalized(10000.f), 0},
    {"fx_eq5_gain", -15, 15, 0.5f, 0},
    {"fx_eq5_q", 0, 1, 0.5f, 0},
    {"fx_filter_on", 0, 1, 0, 2},
    {"fx_filter_type", 0, 3, 0, kFxFilterTypes},
    {"fx_filter_cutoff", 20, 20000, FxFrequencyNormalized(2000.f), 0},
    {"fx_filter_resonance", 0, 1, 0.37f, 0},
    {"fx_dist_on", 0, 1, 0, 2},
    {"fx_dist_drive", 0, 1, 0.5f, 0},
    {"fx_dist_mix", 0, 1, 1, 0},
    {"fx_reverb_on", 0, 1, 0, 2},
    {"fx_reverb_size", 0, 1, 0.5f, 0},
    {"fx_reverb_mix", 0, 1, 0.3f, 0},
    {"fx_slot_1", 0, 4, 0.25f, kFxEffects},
    {"fx_slot_2", 0, 4, 0.5f, kFxEffects},
    {"fx_slot_3", 0, 4, 0.75f, kFxEffects},
    {"fx_slot_4", 0, 4, 1, kFxEffects},
    {"fx_board_on", 0, 1, 1, 2},
    {"fx_cable_cutoff", 0, 2, 0, kFxModSources},
    {"fx_cable_drive", 0, 2, 0, kFxModSources},
    {"fx_mod_rate", 0.1f, 10, 0.5f, 0},
    {"fx_mod_depth", 0, 1, 0.5f, 0},
    {"fx_tone_on", 0, 1, 0, 2},
    {"fx_tone1_freq", 0, 1, 0.1f, 0},
    {"fx_tone1_gain", 0, 1, 0.5f, 0},
    {"fx_tone2_freq", 0, 1, 0.3f, 0},
    {"fx_tone2_gain", 0, 1, 0.5f, 0},
    {"fx_tone2_q", 0, 1, 0.3f, 0},
    {"fx_tone3_freq", 0, 1, 0.5f, 0},
    {"fx_tone3_gain", 0, 1, 0.5f, 0},
    {"fx_tone3_q", 0, 1, 0.3f, 0},
    {"fx_tone4_freq", 0, 1, 0.7f, 0},
    {"fx_tone4_gain", 0, 1, 0.5f, 0},
    {"fx_tone4_q", 0, 1, 0.3f, 0},
    {"fx_tone5_freq", 0, 1, 0.9f, 0},
    {"fx_tone5_gain", 0, 1, 0.5f, 0},
    {"fx_gate_drive_lfo", 0, 1, 0, 2},
    {"fx_gate_drive_follower", 0, 1, 0, 2},
    {"fx_gate_reverb_lfo", 0, 1, 0, 2},
    {"fx_gate_reverb_follower", 0, 1, 0, 2},
    {"fx_eq_bands", 0, float(kFxBandMasks - 1), 1, kFxBandMasks},
    {"fx_tone_bands", 0, float(kFxBandMasks - 1), 1, kFxBandMasks},
    {"fx_stomp_1", 0, float(kFxStompKinds - 1), 0, kFxStompKinds},
    {"fx_stomp_2", 0, float(kFxStompKinds - 1), 0, kFxStompKinds},
    {"fx_comb_on", 0, 1, 0, 2},
    {"fx_comb_freq", kFxCombMinHz, 100.f * kFxCombMinHz, 0.5f, 0},
    {"fx_comb_feedback", 0, 1, 0.5f, 0},
    {"fx_comb_mix", 0, 1, 0.5f, 0},
    {"fx_comb_feedfwd", 0, 1, 0, 2},
    {"fx_stomp_1_in", 0, float(kFxStompInputs - 1), 0.5f, kFxStompInputs},
    {"fx_stomp_2_in", 0, float(kFxStompInputs - 1), 1, kFxStompInputs},
    {"fx_filter_mode", 0, float(kFxFilterModes - 1), 1.f / float(kFxFilterModes - 1), kFxFilterModes},
    {"fx_filter_slope", 0, float(kFxFilterSlopes - 1), 0, kFxFilterSlopes},
    {"fx_lowcut_freq", 20, 20000, 0, 0},
    {"fx_lowcut_res", 0, 1, 0, 0},
    {"fx_highcut_freq", 20, 20000, 1, 0},
    {"fx_highcut_res", 0, 1, 0, 0},
};

// The same fixed mappings as the EQ view's curves, so what is drawn is heard.
inline float FxBellQ(float normalized) noexcept
{
    const float n = std::clamp(normalized, 0.f, 1.f);
    return 0.1f + 11.9f * (std::exp(5.f * n) - 1.f) / (std::exp(5.f) - 1.f);
}
inline float FxShelfQ(float curve) noexcept { return 0.307f * std::clamp(curve, 0.f, 1.f) + 0.4f; }
// The filter's Q as its screen draws it: 0.1 to 15, exponential.
inline float FxFilterQ(float normalized) noexcept
{
    const float n = std::clamp(normalized, 0.f, 1.f);
    return 0.1f + 14.9f * (std::exp(5.f * n) - 1.f) / (std::exp(5.f) - 1.f);
}

// The band limits' resonance as their screen draws it: Q from 0.5 to about 27.5.
inline float FxLimitQ(float normalized) noexcept
{
    const float n = std::clamp(normalized, 0.f, 1.f);
    const float r = (std::exp(-2.26f * n) - 1.f) / (std::exp(-2.26f) - 1.f);
    return 1.f / (2.f - 1.9636412f * r);
}

// A transposed direct form II biquad, one state per channel.
struct FxBiquad
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {}, z2[2] = {};
    bool active = false;

    float Run(int ch, float x) noexcept
    {
        const float y = b0 * x + z1[ch];
        z1[ch] = b1 * x - a1 * y + z2[ch];
        z2[ch] = b2 * x - a2 * y;
        return y;
    }
    void RunBlock(float* l, float* r, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = Run(0, l[i]);
            r[i] = Run(1, r[i]);
        }
    }
    void Clear() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.f; }
    // The squared magnitude at a frequency given as phi = 4 sin^2(w / 2): the
    // form in phi keeps its precision far below the rate, where the one in
    // cos(w) cancels itself out.
    float Power(float phi) const noexcept
    {
        const double p = phi;
        const double num = double(b0 + b1 + b2) * double(b0 + b1 + b2) -
                           p * (double(b0) * b1 + double(b1) * b2 + 4.0 * b0 * b2) + p * p * b0 * b2;
        const double den = (1.0 + a1 + a2) * (1.0 + a1 + a2) - p * (double(a1) + double(a1) * a2 + 4.0 * a2) +
                           p * p * a2;
        return den > 0.0 ? float(std::max(num, 0.0) / den) : 1.f;
    }
    void Set(double nb0, double nb1, double nb2, double a0, double na1, double na2) noexcept
    {
        b0 = float(nb0 / a0); b1 = float(nb1 / a0); b2 = float(nb2 / a0);
        a1 = float(na1 / a0); a2 = float(na2 / a0);
    }
    // Bilinear sections of the analogue prototypes the view draws.
    void Peak(double fs, double f, double db, double q) noexcept
    {
        const double a = std::pow(10.0, db / 40.0), w = 2.0 * 3.141592653589793 * f / fs;
        const double al = std::sin(w) / (2.0 * q), c = std::cos(w);
        Set(1 + al * a, -2 * c, 1 - al * a, 1 + al / a, -2 * c, 1 - al / a);
    }
    void Shelf(double fs, double f, double db, double q, bool low) noexcept
    {
        const double a = std::pow(10.0, db / 40.0), w = 2.0 * 3.141592653589793 * f / fs;
        const double al = std::sin(w) / (2.0 * q), c = std::cos(w), s = 2.0 * std::sqrt(a) * al;
        if (low)
            Set(a * ((a + 1) - (a - 1) * c + s), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - s),
                (a + 1) + (a - 1) * c + s, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - s);
        else
            Set(a * ((a + 1) + (a - 1) * c + s), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - s),
                (a + 1) - (a - 1) * c + s, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - s);
    }
    void Filter(double fs, double f, double q, FxFilterType type) noexcept
    {
        const double w = 2.0 * 3.141592653589793 * std::min(f, 0.45 * fs) / fs;
        const double al = std::sin(w) / (2.0 * q), c = std::cos(w);
        switch (type)
        {
        case FxFilterType::LowPass: Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al); break;
        case FxFilterType::HighPass: Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al); break;
        // The peak is sqrt(Q), as drawn (10 log10 Q dB per section).
        case FxFilterType::BandPass: Set(al * std::sqrt(q), 0, -al * std::sqrt(q), 1 + al, -2 * c, 1 - al); break;
        case FxFilterType::Notch: Set(1, -2 * c, 1, 1 + al, -2 * c, 1 - al); break;
        }
    }
    // A first-order low or high pass (bilinear, warped at the cutoff).
    void FirstOrder(double fs, double f, bool highPass) noexcept
    {
        const double k = std::tan(3.141592653589793 * std::min(f, 0.45 * fs) / fs);
        if (highPass)
            Set(1, -1, 0, 1 + k, k - 1, 0);
        else
            Set(k, k, 0, 1 + k, k - 1, 0);
    }
};

// A stage that stopped (did not run in a block) starts from silence when it
// runs again: the caller clears what it held then, on the audio thread,
// rather than when it stops.
class FxRestart
{
public:
    explicit FxRestart(bool stopped) noexcept : mStopped(stopped) {}
    void Stop() noexcept { mStopped = true; }
    // True once after a stop.
    bool Restarting() noexcept { return std::exchange(mStopped, false); }

private:
    bool mStopped;
};

class EffectsChain
{
public:
    static constexpr int kCombs = 4;
    static constexpr int kAllpasses = 2;
    static constexpr int kMaxDelay = 8192;  // room for 192 kHz
    // Rates above this are refused: the lines' lengths are computed from the rate.
    static constexpr float kMaxSampleRate = 768000.f;

    EffectsChain()
    {
        for (uint32_t i = 0; i < kFxParamCount; ++i) mValues[i] = kEffectsParamRanges[i].mDefault;
        Update();
    }

    // Not on the audio thread: the reverb's lines are made here (without
    // memory for them the reverb is silent).
    void SetSampleRate(float sampleRate) noexcept
    {
        if (!(sampleRate > 0.f) || !(sampleRate <= kMaxSampleRate)) return;
        // Lines exist only for the rate they were sized for.
        const bool resize = sampleRate != mSampleRate || mLines.empty();
        mSampleRate = sampleRate;
        mDirty = true;
        try
        {
            if (resize)
                SizeLines();
        }
        catch (...)
        {
            mLines = {};
            mCombFilterLine = {};
        }
        // About 10 ms for the comb's settings to follow a move.
        mCombFilterSmooth = 1.f - std::exp(-1.f / (0.01f * mSampleRate));
        // Lines just sized are zero already: every instance sizes them at
        // creation, and the reverb's are most of its memory.
        Clear(!resize);
    }

    bool SetParameter(uint32_t id, float value) noexcept
    {
        if (id >= kFxParamCount || !std::isfinite(value)) return false;
        const float before = mValues[id];
        mValues[id] = std::clamp(value, 0.f, 1.f);
        mDirty = true;
        if (id == kFxFilterMode || id == kFxFilterType || id == kFxFilterSlope) FollowFilterShape(id, before);
        return true;
    }

    // The type, family and slope the filter plays.
    const FxFilterShape& FilterShape() const noexcept { return mShape; }

    bool GetParameter(uint32_t id, float& value) const noexcept
    {
        if (id >= kFxParamCount) return false;
        value = mValues[id];
        return true;
    }

    // The slot's effect (0 none, 1 EQ, 2 filter, 3 distortion, 4 reverb).
    FxEffect SlotEffect(uint32_t slot) const noexcept
    {
        return FxEffect(Item(kFxSlot1 + std::min(slot, kFxSlots - 1), kFxEffects));
    }

    bool InSlot(FxEffect effect) const noexcept
    {
        for (uint32_t slot = 0; slot < kFxSlots; ++slot)
            if (SlotEffect(slot) == effect) return true;
        return false;
    }

    // Modulation moves the cutoff and the drive every kModChunk samples.
    static constexpr int kModChunk = 32;

    void Process(float* left, float* right, int n) noexcept
    {
        if (n <= 0) return;
        if (!On(kFxBoardOn))
        {
            mBoardRestart.Stop();
            return;
        }
        // What the lines held when the board went off is long gone from the sound.
        if (mBoardRestart.Restarting())
            Clear();
        if (mDirty || mRestoreKnobs) Update();
        const bool routed = Source(kFxCableCutoff) != FxModSource::Off || Source(kFxCableDrive) != FxModSource::Off ||
                            Gated(kFxGateDriveLfo) || Gated(kFxGateReverbLfo);
        if (!routed)
        {
            RunSlots(left, right, n);
            return;
        }
        for (int at = 0; at < n; at += kModChunk)
        {
            const int count = std::min(kModChunk, n - at);
            Modulate(left + at, right + at, count);
            RunSlots(left + at, right + at, count);
        }
        // The next unmodulated block starts from the knobs' settings again.
        mRestoreKnobs = true;
    }

    // The modulators' outputs as the last chunk left them: LFO in -1 .. 1, follower in 0 .. 1.
    float LfoValue() const noexcept { return std::sin(6.283185307f * mLfoPhase); }
    float FollowerValue() const noexcept { return mFollower; }
    // Whether the reverb's send lets sound through at the modulators' current values.
    bool ReverbGateOpen() const noexcept { return GateOpen(kFxGateReverbLfo); }
    // The level in dB the EQ, the filter and the band limits give each
    // frequency (as phi = 4 sin^2(w / 2) at the rate), as they run now; an
    // effect that is off gives kFxCurveOff. A null limitsDb skips the limits.
    // Computes pending settings first.
    static constexpr float kFxCurveOff = 100.f;
    // A frequency in Hz as Responses takes it at the given rate.
    static float PhiOf(float hz, float rate) noexcept
    {
        const float half = 3.14159265f * hz / rate;
        return 4.f * std::sin(half) * std::sin(half);
    }
    void Responses(const float* phi, int n, float* eqDb, float* filterDb, float* limitsDb) noexcept
    {
        if (mDirty) Update();
        const auto db = [](float power) { return power > 1e-12f ? 10.f * std::log10(power) : -120.f; };
        // A curve shows only what the sound goes through: its switch on, the board on and the effect in a slot.
        const bool eqRuns = On(kFxBoardOn) && On(kFxEqOn) && InSlot(FxEffect::Eq);
        const bool filterRuns = On(kFxBoardOn) && On(kFxFilterOn) && InSlot(FxEffect::Filter);
        // Under a cable the filter's curve is the one the last block ran; the next block designs its own.
        if (Source(kFxCableCutoff) != FxModSource::Off && mModCutoff >= 0.f)
        {
            DesignFilter(mModCutoff);
            mRestoreKnobs = true;
        }
        for (int i = 0; i < n; ++i)
        {
            float eq = 1.f;
            if (eqRuns)
                for (const FxBiquad& b : mEq)
                    if (b.active) eq *= b.Power(phi[i]);
            eqDb[i] = eqRuns ? db(eq) : kFxCurveOff;
            float filter = 1.f;
            if (filterRuns)
                for (int s = 0; s < mFilterSections; ++s) filter *= mFilter[s].Power(phi[i]);
            filterDb[i] = filterRuns ? db(filter) : kFxCurveOff;
            if (limitsDb == nullptr) continue;
            float limits = 1.f;
            for (const FxBiquad* b : {&mLowCut, &mHighCut})
                if (b->active) limits *= b->Power(phi[i]);
            limitsDb[i] = db(limits);
        }
    }

    FxSwitchState DriveSwitchState() const noexcept { return SwitchState(kFxDistOn, kFxGateDriveLfo); }
    FxSwitchState ReverbSwitchState() const noexcept { return SwitchState(kFxReverbOn, kFxGateReverbLfo); }

private:
    FxModSource Source(uint32_t id) const noexcept { return FxModSource(Item(id, kFxModSources)); }

    // Only a changed item counts: hosts send unchanged values again.
    void FollowFilterShape(uint32_t id, float before) noexcept
    {
        const auto changed = [&](uint32_t items) {
            const int item = int(Item(id, items));
            return ListItem(before, int(items)) != item ? item : -1;
        };
        if (id == kFxFilterMode)
        {
            if (const int mode = changed(kFxFilterModes); mode >= 0) mShape.SetMode(mode);
        }
        else if (id == kFxFilterType)
        {
            if (const int family = changed(kFxFilterTypes); family >= 0) mShape.family = family;
        }
        else if (const int slope = changed(kFxFilterSlopes); slope >= 0)
            mShape.slope = slope;
    }

    // Sets every section of the filter for a cutoff (normalized); sections
    // that join start from silence.
    void DesignFilter(float cutoff) noexcept
    {
        const double fs = mSampleRate, f = FxFrequency(cutoff);
        const int sections = mShape.Sections();
        for (int i = mFilterSections; i < sections; ++i) mFilter[i].Clear();
        mFilterSections = sections;
        if (mShape.FirstOrder())
        {
            mFilter[0].FirstOrder(fs, f, mShape.mode == kFxFilterHighPass6);
            return;
        }
        const double q = FxFilterQ(mValues[kFxFilterResonance]);
        const auto family = FxFilterType(std::clamp(mShape.family, 0, int(kFxFilterTypes) - 1));
        for (int i = 0; i < sections; ++i) mFilter[i].Filter(fs, f, q, family);
    }

    // A gate's two switches sit side by side: the LFO's, then the follower's.
    bool Gated(uint32_t lfoId) const noexcept { return On(lfoId) || On(lfoId + 1); }
    // A limit that joins starts from silence.
    void DesignLimits() noexcept
    {
        const double fs = mSampleRate;
        const bool lowCut = mValues[kFxLowCutFreq] > 0.f, highCut = mValues[kFxHighCutFreq] < 1.f;
        if (lowCut && !mLowCut.active) mLowCut.Clear();
        if (highCut && !mHighCut.active) mHighCut.Clear();
        mLowCut.active = lowCut;
        mHighCut.active = highCut;
        mLowCut.Filter(fs, FxFrequency(mValues[kFxLowCutFreq]), FxLimitQ(mValues[kFxLowCutRes]), FxFilterType::HighPass);
        mHighCut.Filter(fs, FxFrequency(mValues[kFxHighCutFreq]), FxLimitQ(mValues[kFxHighCutRes]),
                        FxFilterType::LowPass);
    }

    // A gate, when there is one, switches its effect; otherwise the effect's own switch does.
    bool Switched(uint32_t onId, uint32_t lfoId) const noexcept
    {
        const FxSwitchState state = SwitchState(onId, lfoId);
        return state == FxSwitchState::On || state == FxSwitchState::GateOpen;
    }
    FxSwitchState SwitchState(uint32_t onId, uint32_t lfoId) const noexcept
    {
        if (Gated(lfoId)) return GateOpen(lfoId) ? FxSwitchState::GateOpen : FxSwitchState::GateShut;
        return On(onId) ? FxSwitchState::On : FxSwitchState::Off;
    }
    bool GateOpen(uint32_t lfoId) const noexcept
    {
        if (!Gated(lfoId)) return true;
        return (On(lfoId) && LfoValue() > 0.f) || (On(lfoId + 1) && mFollower > 0.5f);
    }

    float ModValue(FxModSource source) const noexcept
    {
        switch (source)
        {
        case FxModSource::Lfo: return LfoValue();
        case FxModSource::Follower: return 2.f * mFollower - 1.f;
        case FxModSource::Off: break;
        }
        return 0.f;
    }

    // Advances the modulators over one chunk and sets the routed cutoff and drive.
    void Modulate(const float* left, const float* right, int n) noexcept
    {
        float peak = 0.f;
        for (int i = 0; i < n; ++i) peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
        const float seconds = float(n) / mSampleRate;
        // Fast attack, 150 ms release; a peak of 0.25 reads as full.
        const float target = std::min(1.f, 4.f * peak);
        const float k = target > mFollower ? 1.f - std::exp(-seconds / 0.005f) : 1.f - std::exp(-seconds / 0.15f);
        mFollower += k * (target - mFollower);
        mLfoPhase += FxModRateHz(mValues[kFxModRate]) * seconds;
        mLfoPhase -= std::floor(mLfoPhase);
        const float depth = 0.5f * mValues[kFxModDepth];
        if (const FxModSource s = Source(kFxCableCutoff); s != FxModSource::Off)
        {
            mModCutoff = std::clamp(mValues[kFxFilterCutoff] + depth * ModValue(s), 0.f, 1.f);
            DesignFilter(mModCutoff);
        }
        if (const FxModSource s = Source(kFxCableDrive); s != FxModSource::Off)
        {
            const float drive = std::clamp(mValues[kFxDistDrive] + depth * ModValue(s), 0.f, 1.f);
            mDrive = 1.f + 30.f * drive * drive;
            mDriveNorm = 1.f / std::tanh(mDrive);
        }
    }

    void RunSlots(float* left, float* right, int n) noexcept
    {
        for (FxBiquad* b : {&mLowCut, &mHighCut})
            if (b->active) b->RunBlock(left, right, n);
        if (On(kFxToneOn))
            for (FxBiquad& b : mTone)
                if (b.active) b.RunBlock(left, right, n);
        bool done[kFxEffects] = {};
        bool reverbRan = false;
        for (uint32_t slot = 0; slot < kFxSlots; ++slot)
        {
            const FxEffect effect = SlotEffect(slot);
            if (done[int(effect)]) continue;
            done[int(effect)] = true;
            switch (effect)
            {
            case FxEffect::None: break;
            case FxEffect::Eq: RunEq(left, right, n); break;
            case FxEffect::Filter: RunFilter(left, right, n); break;
            case FxEffect::Distortion: RunDistortion(left, right, n); break;
            case FxEffect::Reverb: reverbRan = RunReverb(left, right, n); break;
            }
        }
        if (!reverbRan) mReverbRestart.Stop();
        RunComb(left, right, n);
        RunStomps(left, right, n);
    }

    FxStompInput StompInput(uint32_t slot) const noexcept
    {
        return FxStompInput(Item(kFxStomp1In + slot, kFxStompInputs));
    }

    // Runs one stomp's box over the block.
    void RunStomp(uint32_t slot, float* left, float* right, int n) noexcept
    {
        const auto stomp = FxStomp(Item(kFxStomp1 + slot, kFxStompKinds));
        if (stomp == FxStomp::Crush) RunCrush(left, right, n);
        if (stomp == FxStomp::Wobble) RunWobble(left, right, n);
    }

    // The stomps' cables: the first takes the effects or is left out (a cable into its own output
    // feeds it nothing); the second takes the first's output (one after the other), the effects (side by
    // side with the first, the two halved) or is left out. One box side by side with itself is that box.
    void RunStomps(float* left, float* right, int n) noexcept
    {
        const bool first = StompInput(0) == FxStompInput::Effects;
        const FxStompInput second = StompInput(1);
        const bool sameBox = Item(kFxStomp1, kFxStompKinds) == Item(kFxStomp2, kFxStompKinds);
        if (second != FxStompInput::Effects || !first || sameBox)
        {
            // A box that both stomps hold plays once, in the first when that one is fed.
            if (first) RunStomp(0, left, right, n);
            if (second != FxStompInput::Off && !(first && sameBox)) RunStomp(1, left, right, n);
            return;
        }
        constexpr int kChunk = 64;
        float dryLeft[kChunk], dryRight[kChunk];
        for (int at = 0; at < n; at += kChunk)
        {
            const int count = std::min(kChunk, n - at);
            std::copy(left + at, left + at + count, dryLeft);
            std::copy(right + at, right + at + count, dryRight);
            RunStomp(0, left + at, right + at, count);
            RunStomp(1, dryLeft, dryRight, count);
            for (int i = 0; i < count; ++i)
            {
                left[at + i] = 0.5f * (left[at + i] + dryLeft[i]);
                right[at + i] = 0.5f * (right[at + i] + dryRight[i]);
            }
        }
    }

    // The comb: y = x + g * y(t - 1/F) fed back, y = x + g * x(t - 1/F) fed forward; the delay is read
    // between samples so that the frequency glides.
    void RunComb(float* left, float* right, int n) noexcept
    {
        if (!On(kFxCombOn) || mCombFilterLine.empty())
        {
            mCombRestart.Stop();
            return;
        }
        // Switched on again: start from silence, not from what the lines held when it went off.
        const bool restarting = mCombRestart.Restarting();
        if (restarting)
        {
            std::fill(mCombFilterLine.begin(), mCombFilterLine.end(), 0.f);
            mCombFilterWrite = 0;
        }
        const float delay = std::clamp(mSampleRate / FxCombHz(mValues[kFxCombFreq]), 1.f, float(mCombFilterCapacity - 2));
        const float gain = FxCombGain(mValues[kFxCombFeedback]);
        const float mix = mValues[kFxCombMix];
        const bool feedForward = On(kFxCombFeedFwd);
        if (restarting)
        {
            mCombFilterDelay = delay;
            mCombFilterGain = gain;
            mCombFilterMix = mix;
        }
        float* lines[2] = {mCombFilterLine.data(), mCombFilterLine.data() + mCombFilterCapacity};
        float* io[2] = {left, right};
        for (int i = 0; i < n; ++i)
        {
            mCombFilterDelay += mCombFilterSmooth * (delay - mCombFilterDelay);
            mCombFilterGain += mCombFilterSmooth * (gain - mCombFilterGain);
            mCombFilterMix += mCombFilterSmooth * (mix - mCombFilterMix);
            float read = float(mCombFilterWrite) - mCombFilterDelay;
            if (read < 0.f) read += float(mCombFilterCapacity);
            const int at = std::min(int(read), mCombFilterCapacity - 1);
            const int next = at + 1 < mCombFilterCapacity ? at + 1 : 0;
            const float frac = read - float(at);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = io[ch][i];
                const float delayed = lines[ch][at] + frac * (lines[ch][next] - lines[ch][at]);
                const float y = x + mCombFilterGain * delayed;
                lines[ch][mCombFilterWrite] = feedForward ? x : y;
                io[ch][i] = x + mCombFilterMix * (y - x);
            }
            if (++mCombFilterWrite >= mCombFilterCapacity) mCombFilterWrite = 0;
        }
    }

    // Sixteen levels, each value held for four samples.
    void RunCrush(float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            if (mCrushCount++ % 4 == 0)
            {
                mCrushHeld[0] = std::round(left[i] * 8.f) / 8.f;
                mCrushHeld[1] = std::round(right[i] * 8.f) / 8.f;
            }
            left[i] = mCrushHeld[0];
            right[i] = mCrushHeld[1];
        }
    }

    // The level swings between 0.2 and 1 five times a second.
    void RunWobble(float* left, float* right, int n) noexcept
    {
        const float step = 5.f / mSampleRate;
        for (int i = 0; i < n; ++i)
        {
            const float gain = 0.6f + 0.4f * std::sin(6.283185307f * mWobblePhase);
            left[i] *= gain;
            right[i] *= gain;
            mWobblePhase += step;
            if (mWobblePhase >= 1.f) mWobblePhase -= 1.f;
        }
    }

private:
    uint32_t Item(uint32_t id, uint32_t items) const noexcept { return uint32_t(ListItem(mValues[id], int(items))); }
    bool On(uint32_t id) const noexcept { return mValues[id] > 0.5f; }
    bool BandRuns(uint32_t maskId, uint32_t band) const noexcept
    {
        return (Item(maskId, kFxBandMasks) >> band & 1u) != 0;
    }
    float Gain(uint32_t id) const noexcept { return -15.f + 30.f * mValues[id]; }

    void Clear(bool lines = true) noexcept
    {
        for (FxBiquad& b : mEq) b.Clear();
        for (FxBiquad& b : mTone) b.Clear();
        for (FxBiquad& b : mFilter) b.Clear();
        mLowCut.Clear();
        mHighCut.Clear();
        if (lines)
            ClearReverb();
        else
            for (float& v : mCombState) v = 0.f;
        // The comb clears its own lines on its next block.
        mCombRestart.Stop();
    }

    void ClearReverb() noexcept
    {
        for (float& v : mCombState) v = 0.f;
        std::fill(mLines.begin(), mLines.end(), 0.f);
    }

    // Each line as long as the largest room needs at this rate: a few
    // dozen kilobytes where the longest rate's room would be hundreds, in
    // every engine instance whether its reverb plays or not.
    void SizeLines()
    {
        const float scale = mSampleRate / 44100.f;
        size_t total = 0;
        int combCapacity[2][kCombs];
        int allpassCapacity[2][kAllpasses];
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int c = 0; c < kCombs; ++c)
                total += size_t(combCapacity[ch][c] = CombLength(c, ch, scale, 1.f));
            for (int a = 0; a < kAllpasses; ++a)
                total += size_t(allpassCapacity[ch][a] = AllpassLength(a, ch, scale));
        }
        const auto zeroed = [](std::vector<float>& line, size_t n) {
            line.clear();
            line.reserve(n);
            MakeResident(line.data(), n * sizeof(float));
            line.assign(n, 0.f);
        };
        zeroed(mLines, total);
        // The comb's lines hold one period of its lowest frequency.
        mCombFilterCapacity = int(std::ceil(mSampleRate / kFxCombMinHz)) + 4;
        zeroed(mCombFilterLine, 2 * size_t(mCombFilterCapacity));
        float* next = mLines.data();
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int c = 0; c < kCombs; ++c)
            {
                mCombs[ch * kCombs + c] = next;
                mCombCapacity[ch][c] = combCapacity[ch][c];
                next += combCapacity[ch][c];
            }
            for (int a = 0; a < kAllpasses; ++a)
            {
                mAllpass[ch * kAllpasses + a] = next;
                next += allpassCapacity[ch][a];
            }
        }
    }

    // Freeverb-like tunings at 44.1 kHz, scaled to the rate and the size.
    static int CombLength(int comb, int ch, float scale, float size) noexcept
    {
        static constexpr int kCombTune[kCombs] = {1116, 1277, 1422, 1557};
        return int(std::clamp(float(kCombTune[comb] + 23 * ch) * scale * (0.5f + 0.5f * size), 1.f, float(kMaxDelay)));
    }
    static int AllpassLength(int allpass, int ch, float scale) noexcept
    {
        static constexpr int kAllpassTune[kAllpasses] = {556, 341};
        return int(std::clamp(float(kAllpassTune[allpass] + 23 * ch) * scale, 1.f, float(kMaxDelay)));
    }

    void Update() noexcept
    {
        mDirty = false;
        mRestoreKnobs = false;
        const double fs = mSampleRate;
        // Bands 1 and 5 are shelves with the view's compensation peak at their frequency.
        for (uint32_t b = 0; b < kFxBands; ++b)
        {
            const uint32_t base = kFxEq1Freq + 3 * b;
            const double f = FxFrequency(mValues[base]);
            const double g = Gain(base + 1);
            const float q = mValues[base + 2];
            FxBiquad& main = mEq[b];
            const bool runs = BandRuns(kFxEqBands, b);
            main.active = runs && g != 0.0;
            if (b == 0 || b == kFxBands - 1)
            {
                main.Shelf(fs, std::min(f, 0.45 * fs), g, FxShelfQ(q), b == 0);
                FxBiquad& comp = mEq[kFxBands + (b == 0 ? 0 : 1)];
                const double compDb = -0.9 * g * std::clamp(q, 0.f, 1.f);
                comp.active = runs && compDb != 0.0;
                comp.Peak(fs, std::min(f, 0.45 * fs), compDb, 0.70710678);
            }
            else
                main.Peak(fs, std::min(f, 0.45 * fs), g, FxBellQ(q));
        }
        // The tone EQ runs the inverse of the screen's sections: what it draws.
        static constexpr uint32_t kToneFreq[Tone::kBands] = {kFxTone1Freq, kFxTone2Freq, kFxTone3Freq, kFxTone4Freq,
                                                            kFxTone5Freq};
        for (int b = 0; b < Tone::kBands; ++b)
        {
            const uint32_t base = kToneFreq[b];
            const Tone::Kind kind = b == 0 ? Tone::Kind::LowShelf : b == Tone::kBands - 1 ? Tone::Kind::HighShelf
                                                                                        : Tone::Kind::Peak;
            const float q = kind == Tone::Kind::Peak ? mValues[base + 2] : 0.f;
            const Tone::Section sec = Tone::Design(kind, mValues[base], mValues[base + 1], q, fs);
            mTone[b].active = BandRuns(kFxToneBands, uint32_t(b)) && mValues[base + 1] != 0.5f;
            mTone[b].Set(1.0, sec.a1, sec.a2, sec.b0, sec.b1, sec.b2);
        }
        DesignFilter(mValues[kFxFilterCutoff]);
        DesignLimits();
        mDrive = 1.f + 30.f * mValues[kFxDistDrive] * mValues[kFxDistDrive];
        mDriveNorm = 1.f / std::tanh(mDrive);
        const float scale = mSampleRate / 44100.f;
        const float size = mValues[kFxReverbSize];
        for (int c = 0; c < kCombs; ++c)
            for (int ch = 0; ch < 2; ++ch)
                mCombLength[ch][c] = std::min(CombLength(c, ch, scale, size), mCombCapacity[ch][c]);
        for (int a = 0; a < kAllpasses; ++a)
            for (int ch = 0; ch < 2; ++ch)
                mAllpassLength[ch][a] = AllpassLength(a, ch, scale);
        mFeedback = 0.7f + 0.28f * size;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int c = 0; c < kCombs; ++c)
                if (mCombPos[ch][c] >= mCombLength[ch][c]) mCombPos[ch][c] = 0;
            for (int a = 0; a < kAllpasses; ++a)
                if (mAllpassPos[ch][a] >= mAllpassLength[ch][a]) mAllpassPos[ch][a] = 0;
        }
    }

    void RunEq(float* left, float* right, int n) noexcept
    {
        if (!On(kFxEqOn)) return;
        for (FxBiquad& b : mEq)
            if (b.active) b.RunBlock(left, right, n);
    }

    void RunFilter(float* left, float* right, int n) noexcept
    {
        if (!On(kFxFilterOn)) return;
        for (int s = 0; s < mFilterSections; ++s) mFilter[s].RunBlock(left, right, n);
    }

    void RunDistortion(float* left, float* right, int n) noexcept
    {
        if (!Switched(kFxDistOn, kFxGateDriveLfo)) return;
        const float mix = mValues[kFxDistMix];
        for (int i = 0; i < n; ++i)
        {
            left[i] += mix * (std::tanh(mDrive * left[i]) * mDriveNorm - left[i]);
            right[i] += mix * (std::tanh(mDrive * right[i]) * mDriveNorm - right[i]);
        }
    }

    // False when it did not run.
    bool RunReverb(float* left, float* right, int n) noexcept
    {
        if ((!On(kFxReverbOn) && !Gated(kFxGateReverbLfo)) || mLines.empty()) return false;
        // Switched off, or out of the slots, and back: start from silence, not from the old tail.
        if (mReverbRestart.Restarting())
            ClearReverb();
        const float mix = mValues[kFxReverbMix];
        constexpr float kDamp = 0.3f;
        // A shut gate stops the send; the tail rings on.
        const float send = ReverbGateOpen() ? 0.015f : 0.f;
        for (int i = 0; i < n; ++i)
        {
            const float input = send * (left[i] + right[i]);
            float* io[2] = {left + i, right + i};
            for (int ch = 0; ch < 2; ++ch)
            {
                float wet = 0.f;
                for (int c = 0; c < kCombs; ++c)
                {
                    float* line = mCombs[ch * kCombs + c];
                    int& pos = mCombPos[ch][c];
                    const float out = line[pos];
                    float& state = mCombState[ch * kCombs + c];
                    state = out * (1.f - kDamp) + state * kDamp;
                    line[pos] = input + state * mFeedback;
                    if (++pos >= mCombLength[ch][c]) pos = 0;
                    wet += out;
                }
                for (int a = 0; a < kAllpasses; ++a)
                {
                    float* line = mAllpass[ch * kAllpasses + a];
                    int& pos = mAllpassPos[ch][a];
                    const float buffered = line[pos];
                    line[pos] = wet + buffered * 0.5f;
                    wet = buffered - wet;
                    if (++pos >= mAllpassLength[ch][a]) pos = 0;
                }
                *io[ch] += mix * wet;
            }
        }
        return true;
    }

    float mValues[kFxParamCount] = {};
    float mSampleRate = 44100.f;
    float mLfoPhase = 0.f;
    float mFollower = 0.f;
    float mModCutoff = -1.f;  // the cutoff the cable last set, normalized; below 0 before any
    float mWobblePhase = 0.f;
    uint32_t mCrushCount = 0;
    float mCrushHeld[2] = {};
    bool mDirty = true;
    // Modulation left its settings in place of the knobs' (curves read them as they are).
    bool mRestoreKnobs = false;
    // The five bands, then the two shelves' compensation peaks.
    FxBiquad mEq[kFxBands + 2];
    // Up to three identical sections (12, 24, 36 dB per octave).
    FxBiquad mFilter[3];
    FxBiquad mLowCut, mHighCut;
    int mFilterSections = 1;
    FxFilterShape mShape;
    FxRestart mReverbRestart{false};
    FxBiquad mTone[Tone::kBands];
    float mDrive = 1.f;
    float mDriveNorm = 1.f;
    float mFeedback = 0.84f;
    std::vector<float> mLines;  // every comb's and allpass's line, one after another
    float* mCombs[2 * kCombs] = {};
    float mCombState[2 * kCombs] = {};
    int mCombPos[2][kCombs] = {};
    int mCombLength[2][kCombs] = {};
    int mCombCapacity[2][kCombs] = {};
    float* mAllpass[2 * kAllpasses] = {};
    std::vector<float> mCombFilterLine;  // the comb's two lines, left then right
    int mCombFilterCapacity = 0;
    int mCombFilterWrite = 0;
    float mCombFilterDelay = 1.f;
    float mCombFilterGain = 0.f;
    float mCombFilterMix = 0.f;
    float mCombFilterSmooth = 1.f;
    FxRestart mCombRestart{true};
    FxRestart mBoardRestart{false};
    int mAllpassPos[2][kAllpasses] = {};
    int mAllpassLength[2][kAllpasses] = {};
};

}  // namespace Solvane::Engine
