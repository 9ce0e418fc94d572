#pragma once
// Polyphonic subtractive synthesizer of the demo instrument: two
// oscillators and noise, a state-variable filter with its own envelope, an
// amplitude envelope, one LFO, velocity, pitch bend and glide. Everything
// is preallocated; rendering allocates nothing and is deterministic.

#include "EngineParameters.h"
#include "Harmonics.h"
#include "KeyCurve.h"
#include "LfoShape.h"
#include "LfoWave.h"
#include "MsegEnvelope.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

inline constexpr int kMaxVoices = 32;
inline constexpr int kControlRate = 16; // samples between modulation updates
// Offsets given per voice slot (slot k plays voices k, k + 4, ...), each -1 .. 1:
// the detune (a semitone at 1) and the level (9 dB at 1).
inline constexpr int kSpreadVoices = 4;
enum class Spread : int { Detune, Level };
// Groups the voice slots belong to, each with a tune and a cutoff offset.
inline constexpr int kVoiceGroups = 4;
static_assert(kVoiceGroups == kSpreadVoices, "one group per voice slot at most");
inline constexpr int kSpreadKinds = 2;
// Per-channel expression (one note per channel, as MPE controllers send it):
// a member channel's bend spans this many semitones each way, its slide
// moves the cutoff by up to two octaves each way from the middle.
inline constexpr int kMidiChannels = 16;
inline constexpr float kMpeBendRange = 48.f;
enum class Expression : int { Bend, Pressure, Slide };

struct Envelope
{
    enum Stage : uint8_t { Idle, Attack, Decay, Sustain, Release };
    Stage mStage = Idle;
    float mLevel = 0.f;

    void Start() { mStage = Attack; }
    void Stop() { if (mStage != Idle) mStage = Release; }
    // Advances by n samples; rates are per-sample values precomputed by the caller.
    float Advance(int n, float attackStep, float decayCoef, float sustain, float releaseCoef);
};

struct Voice
{
    bool mActive = false;
    bool mReleased = false;
    bool mSustained = false; // note-off arrived while the pedal was down
    uint8_t mNote = 0;
    uint8_t mChannel = 0;
    float mVelocity = 0.f;
    uint64_t mStartOrder = 0;
    float mPitch = 0.f;       // current pitch in semitones (glides toward mNote)
    float mDetune = 0.f;      // unison offset in semitones
    float mGain = 1.f;        // unison share of the note's level
    double mPhase1 = 0.0;
    double mPhase2 = 0.0;
    uint32_t mNoise = 1;
    float mIc1 = 0.f, mIc2 = 0.f;
    Envelope mAmpEnv;
    Envelope mFilterEnv;
    float mMsegPosition = 0.f; // 0..1 of the multi-segment envelope's length
    float mKeyLevel = 1.f;     // the key curve's level of mNote, as it glides
};

class Synth
{
public:
    Synth();

    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }
    // The frequency of A4 (MIDI note 69) the oscillators are tuned to; a
    // value that is not a positive number is ignored.
    void SetReferencePitch(float hz) noexcept
    {
        if (std::isfinite(hz) && hz > 0.f) mReferenceHz = hz;
    }
    float GetReferencePitch() const noexcept { return mReferenceHz; }

    // Normalized value in, kept for GetParameterValue.
    bool SetParameter(uint32_t id, float normalized);
    bool GetParameter(uint32_t id, float& normalized) const;

    void NoteOn(uint8_t note, uint8_t velocity, uint8_t channel = 0);
    void NoteOff(uint8_t note, uint8_t channel = 0);
    // One channel's expression, normalized (a bend rests at 0.5); false when
    // the channel or the value is out of range.
    bool SetExpression(Expression kind, uint32_t channel, float normalized) noexcept;
    // Every channel's expression back where it moves nothing.
    void RestExpression() noexcept;
    bool GetExpression(Expression kind, uint32_t channel, float& normalized) const noexcept;
    // The slide of every channel at once.
    void SetGlobalSlide(float normalized) noexcept;
    float GetGlobalSlide() const noexcept { return mGlobalSlide; }
    void AllNotesOff();
    void SetLfoShape(const void* data, uint32_t size) noexcept { mLfoShape.Set(data, size); }
    // The level of each note (KeyCurve.h). Any thread.
    bool SetKeyCurve(const void* data, uint32_t size) noexcept { return mKeyCurve.Set(data, size); }
    // 1 while a key of the note is held, and for kNoteShownSeconds after it
    // started, so that a short note is still seen; else 0.
    float NotePlayed(uint32_t note) const noexcept { return note < kNoteCount && mNotePlayed[note] ? 1.f : 0.f; }
    // One float per voice slot; missing slots keep 0, extra values are dropped. Any thread.
    void SetSpread(Spread kind, const void* data, uint32_t size) noexcept;
    float GetSpread(Spread kind, int slot) const noexcept;
    // Oscillator 2's harmonic levels while its wave is the sine (Harmonics.h).
    bool SetHarmonic(uint32_t index, float level) noexcept
    {
        if (index >= kHarmonicCount || !std::isfinite(level)) return false;
        mHarmonics[index] = level < 0.f ? 0.f : (level > 1.f ? 1.f : level);
        return true;
    }
    bool GetHarmonic(uint32_t index, float& level) const noexcept
    {
        if (index >= kHarmonicCount) return false;
        level = mHarmonics[index];
        return true;
    }
    // The one harmonic oscillator 2 plays alone (0: all of them).
    void SetHarmonicSolo(float normalized) noexcept
    {
        mHarmonicSoloValue = std::isfinite(normalized) ? std::clamp(normalized, 0.f, 1.f) : 0.f;
        mHarmonicSolo = HarmonicSoloFrom(normalized);
    }
    float GetHarmonicSolo() const noexcept { return mHarmonicSoloValue; }
    // Silences every voice at once.
    void AllSoundsOff();
    void PitchBend(int value14);
    // Held notes outlast their note-off until the pedal is released.
    void Sustain(bool down);
    // The output's peak, reported as parameter output_peak.
    void ReportOutputPeak(const float* left, const float* right, int n);
    void HandleMidi(const uint8_t bytes[3]);

    // Adds the voices into out (stereo, n samples, n <= 4096).
    void Render(float* left, float* right, int n);
    // Sums stereo pairs of inputs into out with the part levels.
    void Mix(float* const* inputs, uint32_t inputCount, float* left, float* right, int n);

    int ActiveVoices() const;
    // The LFO's last output, 0..1 (0.5 at rest).
    float LfoOutput() const noexcept { return LfoShownValue(); }
    // The last block's LFO phase and output (0..1), for the shell's polls.
    float LfoShownPhase() const noexcept { return mLfoShownPhase.load(std::memory_order_relaxed); }
    float LfoShownValue() const noexcept { return mLfoShownValue.load(std::memory_order_relaxed); }
    void Reset();

private:
    // Takes a voice (a free one, else a stolen one) for one sound of a note.
    void StartVoice(uint8_t note, uint8_t velocity, uint8_t channel, float detune, float gain);

    void UpdateVoiceLimit();
    void UpdateCoefficients();
    void RenderVoice(Voice& v, float* mono, int n);
    MsegShape Mseg() const noexcept;
    // Reports where the newest voice is in the multi-segment envelope.
    void ReportMsegPhase() noexcept;
    void AdvanceLfo(int n) noexcept;
    void ReportNotesPlayed(int n) noexcept;

    float mSampleRate = 44100.f;
    float mReferenceHz = 440.f;
    float mNorm[kParamCount];
    float mPlain[kParamCount];
    Voice mVoices[kMaxVoices];
    uint64_t mOrder = 0;
    float mBend = 0.f;      // -1..1
    bool mSustain = false;
    float mLastPitch = -1.f;
    double mLfoPhase = 0.0;
    float mLfoValue = 0.f; // what the routes see
    float mLfoSmoothed = 0.f;
    float mLfoFadePosition = 1e6f; // periods since the last note on
    std::atomic<float> mLfoShownPhase{0.f};
    std::atomic<float> mLfoShownValue{0.5f}; // 0..1, as the shape screen draws it
    float mLfoHold = 0.f;
    LfoShape mLfoShape;
    KeyCurve mKeyCurve;
    static constexpr uint32_t kNoteCount = KeyCurve::kNotes;
    static constexpr float kNoteShownSeconds = 0.1f;
    // The share of the way to a changed key level a voice goes each control block.
    float mKeyGlide = 1.f - std::exp(-float(kControlRate) / (0.01f * 44100.f));
    bool mNotePlayed[kNoteCount] = {};
    int mNoteShownSamples[kNoteCount] = {};
    float mHarmonics[kHarmonicCount] = {1.f};
    uint32_t mHarmonicSolo = 0;
    float mHarmonicSoloValue = 0.f;
    uint32_t mLfoRandom = 0x12345678u;
    float mGainL = 1.f, mGainR = 1.f; // smoothed output gains
    double mVectorPhase = 0.0; // the main mix's sweep between the parts, of a period
    float mShare[2] = {1.f, 1.f}; // each part's share of the main mix, as it glides
    // Per-sample envelope and glide coefficients, kept in step with the parameters.
    float mAmpAttack = 0.f, mAmpDecay = 0.f, mAmpRelease = 0.f;
    float mFilterAttack = 0.f, mFilterDecay = 0.f, mFilterRelease = 0.f, mGlideCoef = 0.f;
    float mMono[4096];
    std::atomic<float> mSpread[kSpreadKinds][kSpreadVoices] = {};
    // Normalized per-channel expression, each at rest at 0.5.
    float mExpression[3][kMidiChannels];
    float mGlobalSlide = 0.5f;
};

} // namespace Solvane::Engine
