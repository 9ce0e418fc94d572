// The demo's second engine library: a two-operator FM voice, a synthesis
// model other than the subtractive synth, so that a preset whose part names
// the FM instrument switches that part's engine.

#include "EngineParameters.h"
#include "NoteMessage.h"
#include "ParameterDescription.h"
#include "PerformanceInput.h"

#include <QuarvinProcessor/ProcessorInterface.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
using namespace Quarvin::Processor;

constexpr uint32_t kBlockSize = 64;
// Capacity of both the incoming queue and the list of notes handed back for playing;
// ProcessMidiEvent drops what arrives once the queue is full.
constexpr uint32_t kMaxBlockEvents = 1024;
constexpr int kVoiceCount = 8;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kMinus60Db = -6.90775528f; // ln(0.001)

// Spaces the time and level ids below; changing it also means changing the rows of kFmParams,
// which are written out one by one.
constexpr uint32_t kIndexEnvPoints = 8;

// The values index mNorm, mPlain and kFmParams alike, so a new entry needs its table row at the
// same position.
enum FmParam : uint32_t
{
    kRatio,
    kIndex,
    kAttack,
    kRelease,
    kLevel,
    // While it is on, the index follows an envelope over each note: up to
    // eight points (time as a share of the length, level), the last one held.
    kIndexEnvOn,
    kIndexEnvLength,
    kIndexEnvLast,
    // Only the first time and the first level are named: point p, counted from 0, has its time at
    // kIndexEnvTime1 + p and its level at kIndexEnvLevel1 + p. The times take ids 8 to 15 and the
    // levels 16 to 23.
    kIndexEnvTime1,
    kIndexEnvLevel1 = kIndexEnvTime1 + kIndexEnvPoints,
    // The part strip's controls, as every part has them.
    kVoices = kIndexEnvLevel1 + kIndexEnvPoints,
    kPartVolume,
    kPartMute,
    // The main instrument's all-notes-off and all-sounds-off, passed on.
    kAllNotesOff,
    kAllSoundsOff,
    kFmParamCount
};

// Then the performance settings both parts share.
constexpr uint32_t kArpParamBase = kFmParamCount;
// Ids from kArpParamBase up belong to mPerformance, which is given them with the base subtracted.
constexpr uint32_t kAllParamCount = kArpParamBase + Solvane::Engine::PerformanceInput::kCount;

using Solvane::Engine::Curve;
using Solvane::Engine::NoOutput;
using Solvane::Engine::ParamRange;
using Solvane::Engine::ToNormalized;
using Solvane::Engine::ToPlain;

// Names as in the instrument's description (SolvaneX3_fm.xml).
constexpr std::array<ParamRange, kFmParamCount> kFmParams = {{
    {"fm_ratio", Curve::Linear, 0.5f, 8.f, 2.f, 0},
    {"fm_index", Curve::Linear, 0.f, 10.f, 3.f, 0},
    {"fm_attack", Curve::Log, 0.001f, 5.f, 0.005f, 0},
    {"fm_release", Curve::Log, 0.001f, 5.f, 0.4f, 0},
    {"fm_level", Curve::Linear, 0.f, 1.f, 0.8f, 0},
    {"fm_ienv_on", Curve::List, 0.f, 1.f, 0.f, 2},
    {"fm_ienv_length", Curve::Log, 0.05f, 10.f, 1.f, 0},
    {"fm_ienv_last", Curve::Int, 0.f, 7.f, 3.f, 0},
    {"fm_ienv_t1", Curve::Linear, 0.f, 1.f, 0.f, 0},
    {"fm_ienv_t2", Curve::Linear, 0.f, 1.f, 0.08f, 0},
    {"fm_ienv_t3", Curve::Linear, 0.f, 1.f, 0.35f, 0},
    {"fm_ienv_t4", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_t5", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_t6", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_t7", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_t8", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_l1", Curve::Linear, 0.f, 1.f, 1.f, 0},
    {"fm_ienv_l2", Curve::Linear, 0.f, 1.f, 0.55f, 0},
    {"fm_ienv_l3", Curve::Linear, 0.f, 1.f, 0.3f, 0},
    {"fm_ienv_l4", Curve::Linear, 0.f, 1.f, 0.15f, 0},
    {"fm_ienv_l5", Curve::Linear, 0.f, 1.f, 0.15f, 0},
    {"fm_ienv_l6", Curve::Linear, 0.f, 1.f, 0.15f, 0},
    {"fm_ienv_l7", Curve::Linear, 0.f, 1.f, 0.15f, 0},
    {"fm_ienv_l8", Curve::Linear, 0.f, 1.f, 0.15f, 0},
    {"voices", Curve::Int, 1.f, float(kVoiceCount), float(kVoiceCount), 0},
    {"part_volume", Curve::Linear, -60.f, 12.f, 0.f, 0},
    {"part_mute", Curve::List, 0.f, 1.f, 0.f, 2},
    {"all_notes_off", Curve::Linear, 0.f, 1.f, 0.f, 0},
    {"all_sounds_off", Curve::Linear, 0.f, 1.f, 0.f, 0},
}};

// A default-constructed voice is an idle one, so assigning FmVoice() is how a voice is freed,
// silenced or cleared for a new note.
struct FmVoice
{
    // Attack covers the rise and the hold at full level, so a held note stays in it until
    // something moves it to Release.
    enum class Stage : uint8_t
    {
        Idle,
        Attack,
        Release,
    };
    Stage mStage = Stage::Idle;
    int mNote = -1;
    float mVelocity = 0.f;
    float mCarrierPhase = 0.f;
    float mModulatorPhase = 0.f;
    // Amplitude envelope, 0 to 1; velocity and the part's gain are applied on top while rendering.
    float mLevel = 0.f;
    float mAge = 0.f; // seconds since the note began
    uint64_t mStarted = 0; // order of the note's start among the part's notes
};

// The host can hand over a whole block through Process, or call BeginBlock, SetParameterValue,
// ProcessMidiEvent and ProcessBlock itself. Both ways queue the events first and end in Render,
// which turns them into notes and sound.
class FmProcessor final : public IProcessor_V4
{
public:
    FmProcessor()
    {
        SProcessorInfo info;
        info.mParameterNumber = kAllParamCount;
        info.mOutputNumber = 2;
        info.mInputNumber = 0;
        info.mFeedbackNumber = 0;
        info.mBlockSize = kBlockSize;
        info.mInterfaceVersion = kCurrentInterfaceVersion;
        info.mSideChainNumber = 0;
        WriteInfoToObject(this, kCurrentInterfaceVersion, info);
        // The two arrays have no initializers, so this loop must fill them before anything reads a
        // parameter.
        for (uint32_t i = 0; i < kFmParamCount; ++i)
        {
            mPlain[i] = kFmParams[i].mDefault;
            mNorm[i] = ToNormalized(kFmParams[i], mPlain[i]);
        }
    }

    const SProcessorInfo* GetInfo() override
    {
        // The returned pointer is to a member, which the next GetInfo or GetLatency call writes
        // again.
        ReadInfoFromObject(this, kCurrentInterfaceVersion, mInfoCopy);
        return &mInfoCopy;
    }

    bool Process(SProcessData* data) override
    {
        if (!data)
            return false;
        BeginBlock();
        // Parameters are applied before any event is played, so one block sounds with its final
        // values from the first sample on.
        for (uint32_t i = 0; data->mParamEvents && i < data->mParamEventNumber; ++i)
            SetParameterValue(data->mParamEvents[i].mId, data->mParamEvents[i].mValue);
        for (uint32_t i = 0; data->mMidiEvents && i < data->mMidiEventNumber; ++i)
            ProcessMidiEvent(&data->mMidiEvents[i]);
        return Render(data);
    }

    bool SetUpProcessing(const SProcessSetup* setup) override
    {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates; the rate is a divisor in RenderVoices.
        if (!setup || !(setup->mSampleRate > 0.f))
            return false;
        mSampleRate = setup->mSampleRate;
        mPerformance.mArp.SetSampleRate(setup->mSampleRate);
        return true;
    }

    bool Init(IProcessorHandler* handler) override
    {
        mHandler = handler;
        // Stops all voices and drops queued events, but the part's own parameter values stay as
        // they were set.
        mVoices = {};
        mEventCount = 0;
        mPerformance.Reset();
        return true;
    }

    bool Terminate() override
    {
        mVoices = {};
        return true;
    }

    bool GetParameterValue(uint32_t id, float* value) override
    {
        if (id >= kArpParamBase)
            return value && mPerformance.GetParameter(id - kArpParamBase, *value);
        if (!value || id >= kFmParamCount)
            return false;
        *value = mNorm[id];
        return true;
    }

    bool SetParameterValue(uint32_t id, float value) override
    {
        if (id >= kArpParamBase)
            return mPerformance.SetParameter(id - kArpParamBase, value);
        // NaN has to be refused here because std::clamp would let it through into the stored
        // values.
        if (id >= kFmParamCount || !std::isfinite(value))
            return false;
        mNorm[id] = std::clamp(value, 0.f, 1.f);
        mPlain[id] = ToPlain(kFmParams[id], mNorm[id]);
        // Acts each time a value of 0.5 or more is set, not only on a change. Voices already
        // fading keep their fade.
        if (id == kAllNotesOff && mPlain[id] >= 0.5f)
            for (FmVoice& v : mVoices)
                if (v.mStage == FmVoice::Stage::Attack)
                    v.mStage = FmVoice::Stage::Release;
        // Unlike all-notes-off, this cuts the voices at once with no release.
        if (id == kAllSoundsOff && mPlain[id] >= 0.5f)
            mVoices = {};
        // Fewer voices let the ones beyond the count go.
        if (id == kVoices)
            for (int i = VoiceLimit(); i < kVoiceCount; ++i)
                if (mVoices[i].mStage == FmVoice::Stage::Attack)
                    mVoices[i].mStage = FmVoice::Stage::Release;
        return true;
    }

    bool GetData(uint32_t, void*, uint32_t* size) override
    {
        if (size)
            *size = 0;
        return false;
    }

    bool SetData(uint32_t id, const void* data, uint32_t* size) override
    {
        return id >= kArpParamBase && mPerformance.SetData(id - kArpParamBase, data, size);
    }

    bool GetParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info) override
    {
        if (!id || !info || index >= kAllParamCount)
            return false;
        const char* name = nullptr;
        float min = 0.f, max = 1.f;
        uint32_t items = 0;
        if (index < kFmParamCount)
        {
            name = kFmParams[index].mName;
            min = kFmParams[index].mMin;
            max = kFmParams[index].mMax;
        }
        else if (!mPerformance.Describe(index - kArpParamBase, name, min, max, items))
            return false;
        return Solvane::Engine::Describe(index, id, info, name, min, max, items);
    }

    void Release() override { delete this; }

    void ProcessMidiEvent(const SMidiEvent* event) override
    {
        // The event is copied and waits in the queue until Render plays it at its offset.
        if (event && mEventCount < kMaxBlockEvents)
            mEvents[mEventCount++] = *event;
    }

    void BeginBlock() override { mEventCount = 0; }
    void EndParameterChanges() override {}

    bool GetOutputParameterValues(SParameterEvent** list, uint32_t* count) override { return NoOutput(list, count); }
    bool GetOutputDataValues(SDataItem** list, uint32_t* count) override { return NoOutput(list, count); }
    bool GetOutputEvents(SMidiEvent** list, uint32_t* count) override { return NoOutput(list, count); }

    uint32_t GetBlockSize(const SProcessSetup*) override { return kBlockSize; }
    bool ProcessBlock_V3(SProcessData* data) override { return ProcessBlock(data); }
    // Does not clear the queue first, since the events for this block were already added by
    // ProcessMidiEvent.
    bool ProcessBlock(SProcessData* data) override { return Render(data); }

    uint32_t GetLatency() override
    {
        ReadInfoFromObject(this, kCurrentInterfaceVersion, mInfoCopy);
        return mInfoCopy.mBlockSize;
    }

private:
    // Runs between two stretches of rendering, so a change made here is heard from the event's own
    // sample on.
    void HandleMidi(const uint8_t bytes[3])
    {
        const Solvane::Engine::NoteMessage message = Solvane::Engine::ReadNoteMessage(bytes);
        if (message.mOn)
        {
            // Within the part's voice count: a free voice, else the oldest
            // of those fading out, else the oldest held.
            FmVoice* voice = nullptr;
            const auto ranks = [](const FmVoice& v) { return v.mStage == FmVoice::Stage::Idle ? 0
                                                        : v.mStage == FmVoice::Stage::Release ? 1 : 2; };
            for (int i = 0; i < VoiceLimit(); ++i)
            {
                FmVoice& candidate = mVoices[i];
                // Lower rank wins, then the earlier start: of two held voices started 5th and 9th,
                // the 5th is taken. Idle voices all have mStarted 0, so the lowest free slot is
                // used.
                if (voice == nullptr || ranks(candidate) < ranks(*voice) ||
                    (ranks(candidate) == ranks(*voice) && candidate.mStarted < voice->mStarted))
                    voice = &candidate;
            }
            *voice = FmVoice();
            // Incremented before use, so a sounding voice never shares the 0 of an idle one.
            voice->mStarted = ++mNotesStarted;
            voice->mStage = FmVoice::Stage::Attack;
            voice->mNote = message.mKey;
            voice->mVelocity = static_cast<float>(message.mVelocity) / 127.f;
        }
        else if (message.mOff)
        {
            // Searches all voices, not just those within the limit, and releases each held one
            // with this key; a key struck twice is let go by one note-off.
            for (FmVoice& v : mVoices)
                if (v.mNote == message.mKey && v.mStage == FmVoice::Stage::Attack)
                    v.mStage = FmVoice::Stage::Release;
        }
        else if (message.mAllOff)
            mVoices = {};
    }

    int VoiceLimit() const noexcept
    {
        // Never below 1, so a note-on always finds a voice to take.
        return std::clamp(static_cast<int>(std::lround(mPlain[kVoices])), 1, kVoiceCount);
    }

    // The envelope's level at a share of its length; past the last point in
    // use its level holds.
    float IndexEnvelope(float share) const noexcept
    {
        const auto last = static_cast<uint32_t>(std::clamp(mPlain[kIndexEnvLast], 0.f, float(kIndexEnvPoints - 1)));
        float previousTime = mPlain[kIndexEnvTime1];
        float previousLevel = mPlain[kIndexEnvLevel1];
        // Up to the first point its level holds, even if that point is not at time 0. With the
        // last point set to 0 this level holds for the whole note.
        if (share <= previousTime)
            return previousLevel;
        for (uint32_t p = 1; p <= last; ++p)
        {
            const float time = mPlain[kIndexEnvTime1 + p];
            const float level = mPlain[kIndexEnvLevel1 + p];
            // The share is past the previous point's time here, so the divisor is positive. With
            // the default points, share 0.04 lies halfway between times 0 and 0.08, giving 1 +
            // (0.55 - 1) * 0.5 = 0.775.
            if (share <= time)
                return time > previousTime ? previousLevel + (level - previousLevel) * (share - previousTime) /
                                                                 (time - previousTime)
                                           : level;
            previousTime = time;
            previousLevel = level;
        }
        return previousLevel;
    }

    // Adds the voices to what the buffers hold, so Render clears them first. The settings are read
    // once per call and stay fixed over its n samples.
    void RenderVoices(float* left, float* right, int n)
    {
        const bool indexEnv = mPlain[kIndexEnvOn] > 0.5f;
        const float ageStep = 1.f / mSampleRate;
        const float lengthInv = 1.f / std::max(mPlain[kIndexEnvLength], 0.001f);
        // Level gained per sample: 0.005 s at 44100 Hz is 220.5 samples, about 0.0045 each. The
        // floor of one sample keeps the step from exceeding full level.
        const float attackStep = 1.f / std::max(mPlain[kAttack] * mSampleRate, 1.f);
        // The release time is the fall to -60 dB.
        const float releaseCoef = std::exp(kMinus60Db / std::max(mPlain[kRelease] * mSampleRate, 1.f));
        const float reference = mPerformance.mPlay.ReferenceHz();
        // Mute only zeroes the gain; envelopes and phases run on, so a held note returns where it
        // would have been.
        const float partGain = mPlain[kPartMute] >= 0.5f ? 0.f : Solvane::Engine::DbToGain(mPlain[kPartVolume]);
        for (FmVoice& v : mVoices)
        {
            if (v.mStage == FmVoice::Stage::Idle)
                continue;
            // Key 69 sounds at the reference frequency, and 12 keys up doubles it.
            const float frequency = reference * std::exp2((static_cast<float>(v.mNote) - 69.f) / 12.f);
            const float carrierStep = frequency / mSampleRate;
            const float modulatorStep = carrierStep * mPlain[kRatio];
            // The 0.25 leaves headroom: four voices at full level and velocity sum to at most 1
            // when the part volume is 0 dB.
            const float gain = mPlain[kLevel] * v.mVelocity * 0.25f * partGain;
            for (int i = 0; i < n; ++i)
            {
                if (v.mStage == FmVoice::Stage::Attack)
                    v.mLevel = std::min(v.mLevel + attackStep, 1.f);
                else
                    v.mLevel *= releaseCoef;
                const float index = indexEnv ? mPlain[kIndex] * IndexEnvelope(v.mAge * lengthInv) : mPlain[kIndex];
                v.mAge += ageStep;
                // The modulator shifts the carrier's phase in radians, so an index of 3 swings it
                // by up to 3 either way.
                const float modulator = std::sin(kTwoPi * v.mModulatorPhase) * index;
                const float sample = std::sin(kTwoPi * v.mCarrierPhase + modulator) * v.mLevel * gain;
                left[i] += sample;
                right[i] += sample;
                v.mCarrierPhase += carrierStep;
                v.mCarrierPhase -= std::floor(v.mCarrierPhase);
                v.mModulatorPhase += modulatorStep;
                // Phases count in cycles and wrap to keep their precision on long notes. Taking
                // off the floor rather than 1 matters here: a high key at ratio 8 can advance more
                // than one cycle per sample.
                v.mModulatorPhase -= std::floor(v.mModulatorPhase);
            }
            // The fade is exponential and would linger near zero, so the voice is freed below
            // 1e-5, or -100 dB. The stage test spares a new note whose level is still rising from
            // 0.
            if (v.mStage == FmVoice::Stage::Release && v.mLevel < 1e-5f)
                v = FmVoice();
        }
    }

    bool Render(SProcessData* data)
    {
        if (!data || !data->mOutputs || data->mOutputNumber < 1 || !data->mOutputs[0])
            return false;
        const int n = static_cast<int>(std::min<uint32_t>(data->mBlockLength, kMaxEngineBlockSize));
        float* left = data->mOutputs[0];
        // With a single output the right channel goes to a scratch buffer nobody reads; both
        // channels carry the same signal, so nothing is lost.
        float* right = data->mOutputNumber > 1 && data->mOutputs[1] ? data->mOutputs[1] : mScratch;
        std::memset(left, 0, sizeof(float) * static_cast<size_t>(n));
        std::memset(right, 0, sizeof(float) * static_cast<size_t>(n));
        // The keys go through the shared transpose and velocity curve, then
        // the arpeggiator, which hands back the notes to play.
        const uint32_t played =
            mPerformance.Run(mEvents, mEventCount, n, data->mTime.mTempo, mPlayed, kMaxBlockEvents);
        // Render between events so that each lands on its sample.
        int pos = 0;
        for (uint32_t i = 0; i < played; ++i)
        {
            // Holds the offset inside the block, and at 0 when the block is empty.
            const int at = std::clamp(mPlayed[i].mOffset, 0, n > 0 ? n - 1 : 0);
            // Events on the same sample render nothing between them. In a block of 64 with offsets
            // 10, 10 and 40, the stretches are 0 to 10, 10 to 40 and 40 to 64.
            if (at > pos)
            {
                RenderVoices(left + pos, right + pos, at - pos);
                pos = at;
            }
            HandleMidi(mPlayed[i].mBytes);
        }
        if (n > pos)
            RenderVoices(left + pos, right + pos, n - pos);
        // Emptied once played, so that a further ProcessBlock without BeginBlock does not repeat
        // the notes.
        mEventCount = 0;
        return true;
    }

    SProcessorInfo mInfoCopy;
    float mSampleRate = 44100.f;
    float mNorm[kFmParamCount];
    float mPlain[kFmParamCount];
    std::array<FmVoice, kVoiceCount> mVoices{};
    SMidiEvent mEvents[kMaxBlockEvents];
    SMidiEvent mPlayed[kMaxBlockEvents];
    uint32_t mEventCount = 0;
    // Only the order of the counts matters, so neither Init nor all-sounds-off sets it back.
    uint64_t mNotesStarted = 0;
    Solvane::Engine::PerformanceInput mPerformance;
    float mScratch[kMaxEngineBlockSize];
};

class FmFactory final : public IProcessorFactory
{
public:
    FmFactory()
    {
        std::strncpy(mVersion, "1.0.0", sizeof(mVersion) - 1);
        std::strncpy(mVendor, "Solvane", sizeof(mVendor) - 1);
        std::strncpy(mName, "Solvane X3 FM Engine", sizeof(mName) - 1);
    }

    // Returns null when memory runs out instead of throwing across the library's boundary; the
    // processor is freed through its own Release.
    IProcessor* CreateProcessor() override { return new (std::nothrow) FmProcessor(); }
    void Release() override { delete this; }
};

} // namespace

// The library's entry point: C linkage keeps the name unmangled for lookup, and default visibility
// exports it even in a build that hides symbols. Each call makes a new factory, freed through its
// Release.
extern "C" __attribute__((visibility("default"))) Quarvin::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new (std::nothrow) FmFactory();
}
