/*
 * Turns MIDI and normalized parameter writes into sound from a fixed pool of voices. Note events
 * start, steal or release entries of mVoices, while SetParameter keeps mNorm and mPlain in step
 * and refreshes what is derived from them, such as the envelope coefficients. Render advances the
 * one shared LFO first, then lets each active voice add itself into mMono, then pans that sum into
 * the caller's buffers, so the voices read an LFO value that stays fixed for the call. Mix is a
 * separate stage that adds up to two finished stereo pairs. Readouts such as the peak, the voice
 * count and the curve position go out as ordinary parameters.
 */
#include "Synth.h"
#include "Unison.h"
#include "ModMatrix.h"

#include "Drawbars.h"
#include "VelocityCurve.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

namespace Solvane::Engine
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kVoiceGain = 0.08f;
constexpr float kSilence = 1e-5f;

// Per-sample coefficient that brings an exponential segment to -60 dB in t seconds.
float SegmentCoef(float seconds, float rate) { return std::exp(-6.9f / std::max(seconds * rate, 1.f)); }

// Smooths the jump of a saw or square over one sample on each side of the wrap. The correction
// runs from -1 at t = 0 up to 0 at t = dt, and from 0 at 1 - dt up to 1 just before the wrap. A
// saw at phase 0 thus gives -1 - (-1) = 0, the middle of its jump.
float PolyBlep(double t, double dt)
{
    if (t < dt)
    {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.f;
}

float Osc(int wave, double phase, double dt, uint32_t& noise)
{
    switch (wave)
    {
    case 0: return std::sin(2.f * kPi * float(phase));
    case 1: return float(2.0 * phase - 1.0) - PolyBlep(phase, dt);
    case 2:
    {
        float s = phase < 0.5 ? 1.f : -1.f;
        s += PolyBlep(phase, dt);
        // The falling edge sits half a period later, so the same correction is applied again at a
        // shifted phase and subtracted.
        double p2 = phase + 0.5;
        if (p2 >= 1.0) p2 -= 1.0;
        return s - PolyBlep(p2, dt);
    }
    case 3: return float(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    default:
        noise = noise * 1664525u + 1013904223u;
        return float(int32_t(noise)) * (1.f / 2147483648.f);
    }
}

// Only the first call stops the envelopes. Pedal-up, a lowered voice limit and all-notes-off can
// all reach a voice that is already fading, and none of them disturbs its release.
void Release(Voice& v)
{
    if (v.mReleased) return;
    v.mReleased = true;
    v.mAmpEnv.Stop();
    v.mFilterEnv.Stop();
}
} // namespace

// Steps the envelope n samples and returns only the last level; RenderVoice draws a line between
// two such levels. The attack is linear, decay and release are exponential.
float Envelope::Advance(int n, float attackStep, float decayCoef, float sustain, float releaseCoef)
{
    for (int i = 0; i < n; ++i)
    {
        switch (mStage)
        {
        case Idle: return 0.f;
        case Attack:
            mLevel += attackStep;
            if (mLevel >= 1.f) { mLevel = 1.f; mStage = Decay; }
            break;
        case Decay:
            mLevel = sustain + (mLevel - sustain) * decayCoef;
            // The test is signed: if the sustain level is raised above the current level during
            // the decay, the difference is negative and the level goes straight to sustain.
            if (mLevel - sustain < 1e-4f) { mLevel = sustain; mStage = Sustain; }
            break;
        case Sustain: mLevel = sustain; break;
        case Release:
            mLevel *= releaseCoef;
            // The release coefficient is set for -60 dB but the stage ends at -100 dB, so a
            // release from full level lasts about 1.67 times its set time.
            if (mLevel < kSilence) { mLevel = 0.f; mStage = Idle; }
            break;
        }
    }
    return mLevel;
}

Synth::Synth()
{
    // The default goes to normalized and back so that mPlain holds exactly what SetParameter would
    // store for the same mNorm value.
    for (uint32_t i = 0; i < kParamCount; ++i)
    {
        mPlain[i] = kParamRanges[i].mDefault;
        mNorm[i] = ToNormalized(kParamRanges[i], mPlain[i]);
        mPlain[i] = ToPlain(kParamRanges[i], mNorm[i]);
    }
    std::memset(mMono, 0, sizeof(mMono));
    RestExpression();
    UpdateCoefficients();
}

// Bend and slide rest at their middle, 0.5, which RenderVoice maps to no shift; pressure rests at
// 0, which it maps to unity gain.
void Synth::RestExpression() noexcept
{
    std::fill(std::begin(mExpression[int(Expression::Bend)]), std::end(mExpression[int(Expression::Bend)]), 0.5f);
    std::fill(std::begin(mExpression[int(Expression::Pressure)]), std::end(mExpression[int(Expression::Pressure)]), 0.f);
    std::fill(std::begin(mExpression[int(Expression::Slide)]), std::end(mExpression[int(Expression::Slide)]), 0.5f);
}

bool Synth::SetExpression(Expression kind, uint32_t channel, float normalized) noexcept
{
    const int row = int(kind);
    // Finiteness is tested before the clamp because std::clamp lets a NaN through, and it would
    // then reach the pitch or the filter state.
    if (row < 0 || row > 2 || channel >= uint32_t(kMidiChannels) || !std::isfinite(normalized)) return false;
    mExpression[row][channel] = std::clamp(normalized, 0.f, 1.f);
    return true;
}

bool Synth::GetExpression(Expression kind, uint32_t channel, float& normalized) const noexcept
{
    const int row = int(kind);
    if (row < 0 || row > 2 || channel >= uint32_t(kMidiChannels)) return false;
    normalized = mExpression[row][channel];
    return true;
}

void Synth::SetGlobalSlide(float normalized) noexcept
{
    if (std::isfinite(normalized)) mGlobalSlide = std::clamp(normalized, 0.f, 1.f);
}

void Synth::SetSampleRate(float rate)
{
    // A rate outside these bounds leaves the previous one in force; the coefficients are then
    // rebuilt from that one.
    if (rate > 1000.f && rate < 1e6f) mSampleRate = rate;
    // The key curve's level glides over about 10 ms, a step a control block.
    mKeyGlide = 1.f - std::exp(-float(kControlRate) / (0.01f * mSampleRate));
    UpdateCoefficients();
}

// Has to run after a change of the sample rate or of an envelope or glide time, since RenderVoice
// reads only these cached values. An attack of 0.01 s at 48000 Hz is 480 samples, so the step is
// 1/480. Times shorter than a sample count as one sample.
void Synth::UpdateCoefficients()
{
    const float rate = mSampleRate;
    mAmpAttack = 1.f / std::max(mPlain[kAmpAttack] * rate, 1.f);
    mAmpDecay = SegmentCoef(mPlain[kAmpDecay], rate);
    mAmpRelease = SegmentCoef(mPlain[kAmpRelease], rate);
    mFilterAttack = 1.f / std::max(mPlain[kFilterAttack] * rate, 1.f);
    mFilterDecay = SegmentCoef(mPlain[kFilterDecay], rate);
    mFilterRelease = SegmentCoef(mPlain[kFilterRelease], rate);
    // Applied once per control block, not per sample: after the glide time about 37% of the
    // distance to the note is left. At 0.5 ms or less the coefficient is 0 and the pitch lands on
    // the note in the first block.
    mGlideCoef = mPlain[kGlide] > 0.0005f ? std::exp(-1.f / (mPlain[kGlide] * rate / kControlRate)) : 0.f;
}

bool Synth::SetParameter(uint32_t id, float normalized)
{
    if (id >= kParamCount || !std::isfinite(normalized)) return false;
    mNorm[id] = std::clamp(normalized, 0.f, 1.f);
    // mPlain must be written before the reactions below, because the functions they call read
    // their settings from it.
    mPlain[id] = ToPlain(kParamRanges[id], mNorm[id]);
    if (id == kVoices) UpdateVoiceLimit();
    if (id == kBend) mBend = mPlain[kBend];
    if (id == kSustainPedal) Sustain(mPlain[kSustainPedal] >= 0.5f);
    // The shell pulses these: 1 then 0.
    if (id == kAllNotesOff && mPlain[kAllNotesOff] >= 0.5f) AllNotesOff();
    if (id == kAllSoundsOff && mPlain[kAllSoundsOff] >= 0.5f) AllSoundsOff();
    // The range test relies on the order of the parameter enum: an envelope time listed outside it
    // would change mPlain but not the coefficients.
    if ((id >= kFilterAttack && id <= kAmpSustain) || id == kGlide) UpdateCoefficients();
    return true;
}

bool Synth::GetParameter(uint32_t id, float& normalized) const
{
    if (id >= kParamCount) return false;
    normalized = mNorm[id];
    return true;
}

// Voices above the new limit are released, not cut, so they still sound while they fade.
// StartVoice searches only below the limit and will not reuse them.
void Synth::UpdateVoiceLimit()
{
    const int limit = std::clamp(int(mPlain[kVoices]), 1, kMaxVoices);
    for (int i = limit; i < kMaxVoices; ++i)
        if (mVoices[i].mActive) Release(mVoices[i]);
}

void Synth::NoteOn(uint8_t note, uint8_t velocity, uint8_t channel)
{
    channel &= 0x0F;
    // In MIDI a note-on with velocity 0 means note-off.
    if (velocity == 0)
    {
        NoteOff(note, channel);
        return;
    }
    SetParameter(kVelocityPlayed, float(velocity) / 127.f);
    mNoteShownSamples[note & 0x7F] = int(kNoteShownSeconds * mSampleRate);
    const int count = UnisonCount(mPlain[kUnison] > 0.5f, mPlain[kUnisonVoices]);
    const float glideFrom = mLastPitch;
    for (int i = 0; i < count; ++i)
    {
        // StartVoice moves mLastPitch to the new note, so it is put back for each unison voice.
        // Without this only the first would glide and the others would start on the note.
        mLastPitch = glideFrom;
        StartVoice(note, velocity, channel, UnisonDetune(i, count), UnisonGain(count));
    }
}

// Takes the first free voice below the limit, or steals one. A stolen voice is wiped completely,
// so nothing of the old note's phase, filter or envelope state carries over.
void Synth::StartVoice(uint8_t note, uint8_t velocity, uint8_t channel, float detune, float gain)
{
    const int limit = std::clamp(int(mPlain[kVoices]), 1, kMaxVoices);
    Voice* target = nullptr;
    for (int i = 0; i < limit && !target; ++i)
        if (!mVoices[i].mActive) target = &mVoices[i];
    if (!target)
    {
        // Steal: the quietest released voice, else the oldest one.
        for (int i = 0; i < limit; ++i)
        {
            Voice& v = mVoices[i];
            // Once a released voice is the target, held voices can no longer replace it, and only
            // a quieter released one can. With a held voice of order 1 and released ones at 0.3
            // and 0.1, the one at 0.1 is taken.
            if (v.mReleased && (!target || !target->mReleased || v.mAmpEnv.mLevel < target->mAmpEnv.mLevel))
                target = &v;
            else if (!v.mReleased && (!target || (!target->mReleased && v.mStartOrder < target->mStartOrder)))
                target = &v;
        }
    }
    Voice& v = *target;
    // A negative mLastPitch means that no note has played since Reset, so there is nothing to
    // glide from.
    const bool glide = mPlain[kGlide] > 0.0005f && mLastPitch >= 0.f;
    v = Voice{};
    v.mActive = true;
    v.mNote = note;
    v.mChannel = channel;
    v.mVelocity = ApplyVelocityCurve(mPlain[kVelocityCurvePoints], &mPlain[kVelocityCurveX1], &mPlain[kVelocityCurveY1],
                                     float(velocity) / 127.f);
    v.mStartOrder = ++mOrder;
    v.mPitch = glide ? mLastPitch : float(note);
    v.mDetune = detune;
    v.mGain = gain;
    // Set directly, so a new voice begins at its key's level; only later changes of the curve
    // glide.
    v.mKeyLevel = mKeyCurve.Level(note);
    // The seed mixes the note with the slot, so unison voices of one note get different noise.
    v.mNoise = 0x9E3779B9u ^ (uint32_t(note) * 2654435761u) ^ uint32_t(target - mVoices);
    v.mAmpEnv.Start();
    v.mFilterEnv.Start();
    mLastPitch = float(note);
    // The LFO is shared, so a new note restarts the fade-in for the voices already sounding too.
    mLfoFadePosition = 0.f;
}

void Synth::NoteOff(uint8_t note, uint8_t channel)
{
    // The key's voices on the note-off's channel; when none plays there (the
    // arpeggiator's own notes are on the first channel), the key's voices on any.
    channel &= 0x0F;
    bool onChannel = false;
    for (const Voice& v : mVoices)
        onChannel = onChannel || (v.mActive && v.mNote == note && v.mChannel == channel);
    for (Voice& v : mVoices)
    {
        if (!v.mActive || v.mNote != note || (onChannel && v.mChannel != channel)) continue;
        // With the pedal down the voice is only marked and counts as held until Sustain(false)
        // releases it.
        if (mSustain)
            v.mSustained = true;
        else
            Release(v);
    }
}

void Synth::Sustain(bool down)
{
    mSustain = down;
    if (down) return;
    // Only voices whose key was let go while the pedal was down are released; keys still pressed
    // play on.
    for (Voice& v : mVoices)
        if (v.mActive && v.mSustained) Release(v);
}

// Cuts the voices at once with no release stage, unlike AllNotesOff, which lets them fade.
void Synth::AllSoundsOff()
{
    for (Voice& v : mVoices)
        v = Voice{};
}

void Synth::ReportOutputPeak(const float* left, const float* right, int n)
{
    float peak = 0.f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    // SetParameter clamps to 1, so a louder peak is reported as 1.
    SetParameter(kOutputPeak, peak);
    SetParameter(kActiveVoices, float(ActiveVoices()) / float(kMaxVoices));
}

// Releases held voices even while the pedal is down.
void Synth::AllNotesOff()
{
    for (Voice& v : mVoices)
        if (v.mActive) Release(v);
}

void Synth::PitchBend(int value14)
{
    // The centre 8192 gives 0, 0 gives -1 and 16383 gives just under 1. The kBend parameter writes
    // the same mBend, so the latest of the two applies.
    mBend = std::clamp(float(value14 - 8192) / 8192.f, -1.f, 1.f);
}

// Only notes use the channel here; bend and controllers act on the whole synth.
void Synth::HandleMidi(const uint8_t bytes[3])
{
    const uint8_t status = bytes[0] & 0xF0;
    switch (status)
    {
    case 0x90: NoteOn(bytes[1] & 0x7F, bytes[2] & 0x7F, bytes[0] & 0x0F); break;
    case 0x80: NoteOff(bytes[1] & 0x7F, bytes[0] & 0x0F); break;
    // The low seven bits come first: data bytes 0 and 64 make 64 << 7 = 8192, the centre.
    case 0xE0: PitchBend(int(bytes[1] & 0x7F) | (int(bytes[2] & 0x7F) << 7)); break;
    case 0xB0:
        if (bytes[1] == 64) Sustain(bytes[2] >= 64);
        if (bytes[1] == 120) AllSoundsOff();
        if (bytes[1] == 123) AllNotesOff();
        break;
    default: break;
    }
}

// One LFO for all voices, advanced at block granularity for modulation.
void Synth::AdvanceLfo(int n) noexcept
{
    // Key tracking: an octave of rate per octave of the last note at 1, from middle C.
    float rate = mPlain[kLfoRate];
    // With tracking at 1 and a last note of 72 the exponent is 12 / 12 = 1, which doubles the
    // rate.
    if (mLastPitch >= 0.f) rate *= std::exp2(mPlain[kLfoKeyTrack] * (std::clamp(mLastPitch, 0.f, 127.f) - 60.f) / 12.f);
    const double lfoStep = double(rate) / mSampleRate;
    const float phase = float(mLfoPhase);
    mLfoPhase += lfoStep * n;
    if (mLfoPhase >= 1.0)
    {
        // floor handles a fast LFO that passes several periods in one block; the held random value
        // is still drawn only once.
        mLfoPhase -= std::floor(mLfoPhase);
        mLfoRandom = mLfoRandom * 1664525u + 1013904223u;
        mLfoHold = float(int32_t(mLfoRandom)) * (1.f / 2147483648.f);
    }
    const int wave = std::clamp(int(mPlain[kLfoWave]), 0, int(LfoWave::SampleAndHold));
    float value = mPlain[kLfoCustom] > 0.5f
                      ? mLfoShape.At(phase)
                      : LfoWaveValue(LfoWave(wave), LfoTablePhase(phase, mPlain[kLfoOffset], mPlain[kLfoSymmetry]),
                                     mLfoHold);
    // Smoothing: a one-pole whose time constant is half the Smooth value in periods.
    const float periods = float(lfoStep * n);
    const float smooth = mPlain[kLfoSmooth];
    // With Smooth at 1 and half a period per block the factor is exp(-0.5 / 0.5), so about 37% of
    // the gap to the new value remains.
    mLfoSmoothed = smooth > 0.f ? value + (mLfoSmoothed - value) * std::exp(-periods / std::max(0.5f * smooth, 1e-6f))
                                : value;
    // Fade-in over the Fade value in periods, from each note on.
    mLfoFadePosition = std::min(mLfoFadePosition + periods, 1e6f);
    const float fade = mPlain[kLfoFade];
    // With a fade of 4 periods, one period after the note the LFO is at a quarter of its depth.
    const float fadeGain = fade > 0.f ? std::min(mLfoFadePosition / fade, 1.f) : 1.f;
    const float drawn = std::clamp(mLfoSmoothed * fadeGain, -1.f, 1.f);
    // Unipolar: the routes see 0..1, the rest at 0.
    mLfoValue = mPlain[kLfoUnipolar] > 0.5f ? 0.5f + 0.5f * drawn : drawn;
    // Two independent relaxed stores: a reader on another thread can pair the phase of one block
    // with the value of the next.
    mLfoShownPhase.store(phase, std::memory_order_relaxed);
    mLfoShownValue.store(0.5f + 0.5f * drawn, std::memory_order_relaxed);
}

// Follows the most recently started active voice, since each voice has its own position. With no
// voice active both readouts go to 0.
void Synth::ReportMsegPhase() noexcept
{
    const Voice* newest = nullptr;
    for (const Voice& v : mVoices)
        if (v.mActive && (!newest || v.mStartOrder > newest->mStartOrder)) newest = &v;
    int point = 0;
    float share = 0.f;
    if (newest) Mseg().Locate(newest->mMsegPosition, point, share);
    SetParameter(kMsegPhase, float(point) / float(kMsegMaxPoints - 1));
    SetParameter(kMsegPhasePosition, share);
}

void Synth::ReportNotesPlayed(int n) noexcept
{
    bool held[kNoteCount] = {};
    // A note kept only by the pedal counts as held, because its voice is not yet released.
    for (const Voice& v : mVoices)
        if (v.mActive && !v.mReleased) held[v.mNote & 0x7F] = true;
    for (uint32_t note = 0; note < kNoteCount; ++note)
    {
        int& shown = mNoteShownSamples[note];
        // The countdown is tested before it is reduced, so a note that starts and ends between two
        // blocks is still shown.
        mNotePlayed[note] = held[note] || shown > 0;
        shown = std::max(shown - n, 0);
    }
}

// The shape points into mPlain instead of copying it, so it must not outlive the synth, and it
// relies on the point and curve parameters lying in a row in the enum.
MsegShape Synth::Mseg() const noexcept
{
    MsegShape shape;
    shape.pairs = &mPlain[kMsegP1Time];
    shape.curves = &mPlain[kMsegCurve1];
    shape.lastPoint = mPlain[kMsegLastPoint];
    shape.sustain = mPlain[kMsegSustain];
    shape.loopStart = mPlain[kMsegLoopStart];
    shape.loop = mPlain[kMsegLoop] > 0.5f;
    return shape;
}

void Synth::SetSpread(Spread kind, const void* data, uint32_t size) noexcept
{
    const int row = std::clamp(int(kind), 0, kSpreadKinds - 1);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // An incomplete trailing float is dropped: 10 bytes hold two values. Slots without data, or
    // all slots when data is null, are set to 0, which is neutral.
    const int count = data ? int(std::min<uint32_t>(size / sizeof(float), kSpreadVoices)) : 0;
    for (int slot = 0; slot < kSpreadVoices; ++slot)
    {
        float value = 0.f;
        // memcpy is used because the incoming bytes need not be aligned for float.
        if (slot < count)
            std::memcpy(&value, bytes + std::size_t(slot) * sizeof(float), sizeof(float));
        mSpread[row][slot].store(std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f,
                                 std::memory_order_relaxed);
    }
}

float Synth::GetSpread(Spread kind, int slot) const noexcept
{
    if (slot < 0 || slot >= kSpreadVoices) return 0.f;
    return mSpread[std::clamp(int(kind), 0, kSpreadKinds - 1)][slot].load(std::memory_order_relaxed);
}

// Adds one voice into mono. Settings are read once per call, modulation is worked out once per
// control block, and only the oscillators, filter and amplitude ramp run per sample.
void Synth::RenderVoice(Voice& v, float* mono, int n)
{
    const float rate = mSampleRate;
    const float ampAttack = mAmpAttack, ampDecay = mAmpDecay, ampRelease = mAmpRelease;
    const float fAttack = mFilterAttack, fDecay = mFilterDecay, fRelease = mFilterRelease;
    const int w1 = int(mPlain[kOsc1Wave]);
    const int w2 = int(mPlain[kOsc2Wave]);
    const float l1 = mPlain[kOsc1Level], l2 = mPlain[kOsc2Level], ln = mPlain[kNoiseLevel];
    // The slot comes from the voice's place in mVoices, so v must be an element of that array.
    // Indices past kSpreadVoices wrap round.
    const int spreadSlot = int(&v - mVoices) % kSpreadVoices;
    const float spreadPitch = GetSpread(Spread::Detune, spreadSlot);
    // A spread of 1 gives 10^0.45, about 2.8 times or +9 dB; -1 gives -9 dB.
    const float spreadGain = std::pow(10.f, 0.45f * GetSpread(Spread::Level, spreadSlot));
    // The slot's group: its tune and its cutoff offset.
    const int group = std::clamp(int(mPlain[kVoice1Group + spreadSlot]), 0, kVoiceGroups - 1);
    const float groupTune = mPlain[kVoiceGroup1Tune + group];
    const float groupOctaves = mPlain[kVoiceGroup1Cutoff + group];
    const float velGain =
        (1.f - mPlain[kVelocitySens] + mPlain[kVelocitySens] * v.mVelocity) * v.mGain * spreadGain;
    const float res = mPlain[kFilterResonance];
    // Damping of the filter: 2 with no resonance and 0.06 at full. It stays above 0, so the filter
    // always keeps some damping.
    const float k = 2.f * (1.f - 0.97f * res);
    const int ftype = int(mPlain[kFilterType]);
    const float glideCoef = mGlideCoef;
    const DrawbarMix drawbars = DrawbarMix::From(&mPlain[kDrawbar1]);
    const HarmonicMix harmonics = HarmonicMix::From(mHarmonics, mHarmonicSolo);
    const MsegShape mseg = Mseg();
    const float msegDepth = mPlain[kMsegToAmp];
    const float msegStep = float(kControlRate) / (rate * std::max(mPlain[kMsegLength], 0.001f));
    // The voice's channel: its bend, its pressure (the level, unity at rest)
    // and its slide with every channel's (the cutoff).
    const int channel = v.mChannel & 0x0F;
    const float channelBend = (2.f * mExpression[int(Expression::Bend)][channel] - 1.f) * kMpeBendRange;
    // MPE controllers send no pressure at a note's start: unity there.
    const float pressureGain = 1.f + 0.5f * mExpression[int(Expression::Pressure)][channel];
    // Both slides rest at 0.5 and add nothing there; each one at full adds two octaves.
    const float slideOctaves =
        4.f * (mExpression[int(Expression::Slide)][channel] - 0.5f) + 4.f * (mGlobalSlide - 0.5f);
    // The key curve's level glides (about 10 ms) so that a curve dragged
    // under a held note does not click.
    const float keyLevel = mKeyCurve.Level(v.mNote);

    for (int start = 0; start < n; start += kControlRate)
    {
        const int len = std::min(kControlRate, n - start);
        // Control-rate modulation.
        v.mPitch = float(v.mNote) + (v.mPitch - float(v.mNote)) * glideCoef;
        const ModMatrixOffsets mod = ModMatrix(mPlain, mLfoValue, v.mVelocity);
        const float pitch = v.mPitch + v.mDetune + spreadPitch + groupTune + mPlain[kPartTranspose] + mBend * mPlain[kPitchbendRange] +
                            channelBend + mLfoValue * mPlain[kLfoToPitch] + mod.semitones;
        const float p1 = pitch + mPlain[kOsc1Coarse] + mPlain[kOsc1Fine] * 0.01f;
        const float p2 = pitch + mPlain[kOsc2Coarse] + mPlain[kOsc2Fine] * 0.01f + mPlain[kOsc2Detune] * 0.01f;
        // Pitch 69 plays at mReferenceHz and 81 at twice that. The cap keeps the step below half a
        // period per sample.
        const double dt1 = std::min(double(mReferenceHz) * std::exp2((p1 - 69.0) / 12.0) / rate, 0.49);
        const double dt2 = std::min(double(mReferenceHz) * std::exp2((p2 - 69.0) / 12.0) / rate, 0.49);

        const float ampStart = v.mAmpEnv.mLevel;
        const float ampEnd = v.mAmpEnv.Advance(len, ampAttack, ampDecay, mPlain[kAmpSustain], ampRelease);
        const float fenv = v.mFilterEnv.Advance(len, fAttack, fDecay, mPlain[kFilterSustain], fRelease);
        const float octaves = mPlain[kFilterEnvAmount] * 5.f * fenv + mLfoValue * mPlain[kLfoToCutoff] * 2.f
                              + mPlain[kFilterKeytrack] * (float(v.mNote) - 60.f) / 12.f + mod.octaves + slideOctaves
                              + groupOctaves;
        // tan grows without bound toward half the sample rate; stopping at 0.45 of the rate keeps
        // g at about 6.3 or less.
        const float cutoff = std::clamp(mPlain[kFilterCutoff] * std::exp2(octaves), 20.f, rate * 0.45f);
        const float g = std::tan(kPi * cutoff / rate);
        const float a1 = 1.f / (1.f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        v.mKeyLevel += (keyLevel - v.mKeyLevel) * mKeyGlide;
        // At full depth an LFO value of 1 silences the voice and -1 leaves it at full level, so
        // the LFO only ever lowers the gain.
        float lfoAmp = (1.f - mPlain[kLfoToAmp] * 0.5f * (1.f + mLfoValue)) * mod.gain * pressureGain * v.mKeyLevel;
        if (msegDepth > 0.f)
            lfoAmp *= 1.f - msegDepth + msegDepth * mseg.At(v.mMsegPosition);
        // Advances even when the depth is 0, so the reported position keeps moving and a depth
        // raised mid-note joins the curve in place. The factor shortens the step for a last block
        // with fewer samples.
        v.mMsegPosition = mseg.Advance(v.mMsegPosition, msegStep * float(len) / float(kControlRate), v.mReleased);

        float amp = ampStart;
        const float ampStep = (ampEnd - ampStart) / float(len);
        for (int i = 0; i < len; ++i)
        {
            // Wave 0 is not Osc's plain sine here: the first oscillator plays the drawbar mix and
            // the second the harmonic mix.
            const float o1 = w1 == 0 ? drawbars.Sample(v.mPhase1, dt1) : Osc(w1, v.mPhase1, dt1, v.mNoise);
            const float o2 = w2 == 0 ? harmonics.Sample(v.mPhase2, dt2) : Osc(w2, v.mPhase2, dt2, v.mNoise);
            float s = l1 * o1 + l2 * o2;
            if (ln > 0.f) s += ln * Osc(4, 0.0, 0.0, v.mNoise);
            v.mPhase1 += dt1;
            // One subtraction is enough because the step is at most 0.49.
            if (v.mPhase1 >= 1.0) v.mPhase1 -= 1.0;
            v.mPhase2 += dt2;
            if (v.mPhase2 >= 1.0) v.mPhase2 -= 1.0;

            // A state-variable filter in trapezoidal form: f1 is the band-pass, f2 the low-pass,
            // and the high-pass is what remains of the input. mIc1 and mIc2 are its memory and
            // must be updated for every sample in turn.
            const float v3 = s - v.mIc2;
            const float f1 = a1 * v.mIc1 + a2 * v3;
            const float f2 = v.mIc2 + a2 * v.mIc1 + a3 * v3;
            v.mIc1 = 2.f * f1 - v.mIc1;
            v.mIc2 = 2.f * f2 - v.mIc2;
            const float out = ftype == 0 ? f2 : (ftype == 1 ? f1 : s - k * f1 - f2);
            amp += ampStep;
            mono[start + i] += out * amp * velGain * lfoAmp;
        }
        // The slot is freed only after the block whose ramp ended at 0, so the voice does not stop
        // with a step.
        if (v.mAmpEnv.mStage == Envelope::Idle)
        {
            v.mActive = false;
            v.mIc1 = v.mIc2 = 0.f;
            return;
        }
    }
}

void Synth::Render(float* left, float* right, int n)
{
    if (n <= 0) return;
    // At most 4096 frames are rendered per call, so a caller with a longer block has to split it.
    n = std::min(n, 4096);
    std::memset(mMono, 0, sizeof(float) * size_t(n));

    AdvanceLfo(n);

    for (Voice& v : mVoices)
        if (v.mActive) RenderVoice(v, mMono, n);
    ReportMsegPhase();
    ReportNotesPlayed(n);

    const float pan = mPlain[kPartPan];
    const float gain = mPlain[kPartMute] >= 0.5f
                           ? 0.0f
                           : kVoiceGain * DbToGain(mPlain[kPartVolume]) * DbToGain(mPlain[kMasterVolume]);
    // Equal-power pan: the angle runs from 0 to a quarter turn. In the centre cos and sin are
    // 0.707, and the factor 1.414 brings both sides back to 1; hard left gives 1.414 and 0.
    const float angle = (pan + 1.f) * 0.25f * kPi;
    const float targetL = gain * std::cos(angle) * 1.41421356f;
    const float targetR = gain * std::sin(angle) * 1.41421356f;
    // The gain moves in a line across the block, so volume, pan and mute changes do not click.
    const float stepL = (targetL - mGainL) / float(n), stepR = (targetR - mGainR) / float(n);
    for (int i = 0; i < n; ++i)
    {
        mGainL += stepL;
        mGainR += stepR;
        left[i] += mMono[i] * mGainL;
        right[i] += mMono[i] * mGainR;
    }
    // Sets the exact targets so that rounding from the many small steps does not build up.
    mGainL = targetL;
    mGainR = targetR;
}

// Adds to left and right without clearing them. Inputs come as left and right pointers in turn;
// pairs after the second are ignored, and a pair with a null side adds nothing.
void Synth::Mix(float* const* inputs, uint32_t inputCount, float* left, float* right, int n)
{
    const float master = DbToGain(mPlain[kMasterVolume]);
    // A solo silences the other part and leaves both levels as they are.
    const int mode = int(mPlain[kMixMode]);
    // The VS models sweep from part 1 to part 2 and back at equal power, a
    // period every kVectorSeconds; the classic one sums them as they are.
    const bool vector = mPlain[kSynthMode] >= 0.5f;
    constexpr double kVectorSeconds = 4.0;
    const double step = 1.0 / (kVectorSeconds * double(mSampleRate));
    // Each part's share glides toward its model's value (about 10 ms) so a
    // switch between the models does not step the output.
    const float glide = 1.f - std::exp(-1.f / (0.01f * mSampleRate));
    const float* ins[2][2] = {};
    float level[2] = {};
    for (uint32_t pair = 0; pair * 2 + 1 < inputCount && pair < 2; ++pair)
    {
        ins[pair][0] = inputs[pair * 2];
        ins[pair][1] = inputs[pair * 2 + 1];
        const bool silenced = (pair == 0 && mode == 2) || (pair == 1 && mode == 1);
        level[pair] = silenced ? 0.f : master * (pair == 0 ? mPlain[kPart1Level] : mPlain[kPart2Level]);
    }
    double phase = vector ? mVectorPhase : 0.0;
    for (int i = 0; i < n; ++i)
    {
        float target[2] = {1.f, 1.f};
        if (vector)
        {
            // 0 on part 1, 1 on part 2.
            const float x = 0.5f - 0.5f * float(std::cos(2.0 * double(kPi) * phase));
            const float angle = x * 0.5f * kPi;
            target[0] = std::cos(angle);
            target[1] = std::sin(angle);
            phase += step;
        }
        for (int pair = 0; pair < 2; ++pair)
        {
            const float gap = target[pair] - mShare[pair];
            // The snap ends the glide at the exact target, which a purely exponential approach
            // would only come near.
            mShare[pair] = std::fabs(gap) < 1e-6f ? target[pair] : mShare[pair] + gap * glide;
            const float* inL = ins[pair][0];
            const float* inR = ins[pair][1];
            if (!inL || !inR) continue;
            const float g = level[pair] * mShare[pair];
            left[i] += inL[i] * g;
            right[i] += inR[i] * g;
        }
    }
    if (vector)
        mVectorPhase = phase - std::floor(phase);
    else
        mVectorPhase = 0.0;
}

int Synth::ActiveVoices() const
{
    int count = 0;
    for (const Voice& v : mVoices) count += v.mActive ? 1 : 0;
    return count;
}

// Clears playing state only; parameters and spreads stay as set.
void Synth::Reset()
{
    for (Voice& v : mVoices) v = Voice{};
    std::fill(std::begin(mNotePlayed), std::end(mNotePlayed), false);
    std::fill(std::begin(mNoteShownSamples), std::end(mNoteShownSamples), 0);
    mBend = 0.f;
    RestExpression();
    mGlobalSlide = 0.5f;
    mSustain = false;
    mLastPitch = -1.f;
    mLfoPhase = 0.0;
    mLfoHold = 0.f;
    mLfoSmoothed = 0.f;
    mLfoShownValue.store(0.5f, std::memory_order_relaxed);
    // The same value as the cap in AdvanceLfo, so the fade counts as finished until a note starts
    // it again.
    mLfoFadePosition = 1e6f;
    // A fixed seed makes the held random values repeat after each reset.
    mLfoRandom = 0x12345678u;
    mVectorPhase = 0.0;
    mShare[0] = mShare[1] = 1.f;
}

} // namespace Solvane::Engine
