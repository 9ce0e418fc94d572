// The demo engine library: one processor type that plays the instrument when
// it has no inputs (a part, or a single-slot instrument) and mixes its input
// pairs (the parts) when the shell routes them to it (the main slot).

#include "KeyZone.h"
#include "NoteGrid.h"
#include "SamplePlayer.h"
#include "StepGate.h"
#include "BandLevels.h"
#include "EffectsCurves.h"
#include "EffectsChain.h"
#include "NoteMessage.h"
#include "ParameterDescription.h"
#include "PhraseEnvelope.h"
#include "PerformanceInput.h"
#include "Shaper.h"
#include "Tremolo.h"
#include "VectorMix.h"
#include "Synth.h"

#include <QuarvinProcessor/ProcessorInterface.h>

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
using namespace Quarvin::Processor;
using namespace Solvane::Engine;

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kMaxBlockEvents = 1024;
// The sample source's parameters follow the synth's.
constexpr uint32_t kSampleParamBase = kParamCount;
// Then the step sequencer's.
constexpr uint32_t kGateParamBase = kSampleParamBase + uint32_t(kSampleParamCount);
// Then the tremolo's.
constexpr uint32_t kTremoloParamBase = kGateParamBase + uint32_t(kGateParamCount);
// Then the note grid's.
constexpr uint32_t kRollParamBase = kTremoloParamBase + uint32_t(kTremoloParamCount);
// Then the key zone's.
constexpr uint32_t kZoneParamBase = kRollParamBase + uint32_t(kRollParamCount);
// Then oscillator 2's harmonic levels.
constexpr uint32_t kHarmonicParamBase = kZoneParamBase + uint32_t(kZoneParamCount);
// Then the output's band levels, reported by the mixing slot.
constexpr uint32_t kBandParamBase = kHarmonicParamBase + kHarmonicCount;
// Then the part's vector mix.
constexpr uint32_t kVectorParamBase = kBandParamBase + kBandCount;
// Then the part's shaper.
constexpr uint32_t kShaperParamBase = kVectorParamBase + uint32_t(kVectorParamCount);
// Then the part's phrase envelope.
constexpr uint32_t kPhraseParamBase = kShaperParamBase + uint32_t(kShaperParamCount);
// Then one value reported for the editor's rulers: how many sixteenth notes
// of the host's tempo last 8 seconds (64 at 120 BPM), up to kMaxTempoSteps.
constexpr uint32_t kTempoStepsParam = kPhraseParamBase + uint32_t(kPhraseParamCount);
// Then the main output's effects chain (the mixing slot runs it).
constexpr uint32_t kEffectsParamBase = kTempoStepsParam + 1;
// Then the harmonic oscillator 2 plays alone (0: all).
constexpr uint32_t kHarmonicSoloParam = kEffectsParamBase + uint32_t(kFxParamCount);
// Then the voice slots' detune and level, one float each (data).
constexpr uint32_t kVoiceDetuneParam = kHarmonicSoloParam + 1;
constexpr uint32_t kVoiceLevelParam = kVoiceDetuneParam + 1;
// Then the LFO's phase and its output (0..1), reported for the shape screen's dot.
constexpr uint32_t kLfoPhaseParam = kVoiceLevelParam + 1;
constexpr uint32_t kLfoValueParam = kLfoPhaseParam + 1;
// Then the performance settings both parts share.
constexpr uint32_t kArpParamBase = kLfoValueParam + 1;
// Then what switches the drive and the reverb (FxSwitchState), reported for their buttons.
constexpr uint32_t kDriveSwitchParam = kArpParamBase + PerformanceInput::kCount;
constexpr uint32_t kReverbSwitchParam = kDriveSwitchParam + 1;
// Then the EQ's and the filter's curves for the response view (data) and the view's width.
constexpr uint32_t kEqCurveParam = kReverbSwitchParam + 1;
constexpr uint32_t kFilterCurveParam = kEqCurveParam + 1;
constexpr uint32_t kCurveWidthParam = kFilterCurveParam + 1;
// Then the value texts the shell asks for by index (a float) and the text
// that answers, as data.
constexpr uint32_t kTooltipUpdateParam = kCurveWidthParam + 1;
constexpr uint32_t kTooltipTextParam = kTooltipUpdateParam + 1;
// Then the per-channel expression the shell names "MPE_PitchBend_<channel>",
// "MPE_Aftertouch_<channel>" and "MPE_Brightness_<channel>" (16 each), and
// "MPE_GlobalBrightness".
constexpr uint32_t kMpeParamBase = kTooltipTextParam + 1;
constexpr uint32_t kMpeChannelParams = 3 * uint32_t(kMidiChannels);
constexpr uint32_t kMpeGlobalSlideParam = kMpeParamBase + kMpeChannelParams;
constexpr uint32_t kMpeParamEnd = kMpeGlobalSlideParam + 1;
// Then the key curve's levels (data, see KeyCurve.h) and, reported, whether
// each note plays ("note_played_1" for note 0 to "note_played_128").
constexpr uint32_t kKeyCurveParam = kMpeParamEnd;
constexpr uint32_t kNotePlayedBase = kKeyCurveParam + 1;
constexpr uint32_t kNotePlayedCount = uint32_t(KeyCurve::kNotes);
constexpr uint32_t kAllParamCount = kNotePlayedBase + kNotePlayedCount;
// The texts: 0 the effects filter's cutoff with the note nearest to it.
constexpr uint32_t kTooltipTextCount = 1;
constexpr uint32_t kTooltipTextBytes = 48;
// A description answer: its text, the text's NUL, then the request it
// answers (the float the request carried), by which the shell and the
// interface tell an answer to the control left from one to the control now
// under the pointer.
constexpr uint32_t kAnswerBytes = 64;
constexpr float kMaxTempoSteps = 480.f;
// Display streams: the output summed to mono, then the LFO (0..1), then the
// output again six times: each view drains the ring it reads, so the scope,
// the spectrum, the trace, the effects page's spectrum and its response and
// band limits views, and the spectrum window's wave each read a copy of their
// own.
constexpr uint32_t kFeedbackStreams = 8;

// A block's events, each written before it is read. Bytes begin the array's
// life without writing it (the event type zeroes itself when constructed), so
// its pages stay untouched until a block holds that many events.
struct EventScratch
{
    alignas(SMidiEvent) unsigned char mBytes[kMaxBlockEvents * sizeof(SMidiEvent)];
    SMidiEvent* data() noexcept { return std::launder(reinterpret_cast<SMidiEvent*>(mBytes)); }
    SMidiEvent& operator[](uint32_t i) noexcept { return data()[i]; }
};

// Flushes denormals for the duration of a call, in case the host did not.
struct FlushDenormals
{
    unsigned mSaved;
    FlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(mSaved); }
};

class SolvaneProcessor final : public IProcessor_V4
{
public:
    SolvaneProcessor()
    {
        SProcessorInfo info;
        info.mParameterNumber = kAllParamCount;
        info.mOutputNumber = 2;
        info.mInputNumber = 4;
        info.mFeedbackNumber = kFeedbackStreams;
        info.mBlockSize = kBlockSize;
        info.mInterfaceVersion = kCurrentInterfaceVersion;
        info.mSideChainNumber = 0;
        WriteInfoToObject(this, kCurrentInterfaceVersion, info);
    }

    const SProcessorInfo* GetInfo() override
    {
        ReadInfoFromObject(this, kCurrentInterfaceVersion, mInfoCopy);
        return &mInfoCopy;
    }

    bool Process(SProcessData* data) override
    {
        if (!data) return false;
        try
        {
            FlushDenormals ftz;
            BeginBlock();
            for (uint32_t i = 0; data->mParamEvents && i < data->mParamEventNumber; ++i)
                SetParameterValue(data->mParamEvents[i].mId, data->mParamEvents[i].mValue);
            EndParameterChanges();
            for (uint32_t i = 0; data->mMidiEvents && i < data->mMidiEventNumber; ++i)
                ProcessMidiEvent(&data->mMidiEvents[i]);
            return Render(data);
        }
        catch (...)
        {
            return false;
        }
    }

    bool SetUpProcessing(const SProcessSetup* setup) override
    {
        if (!setup) return false;
        mSynth.SetSampleRate(setup->mSampleRate);
        mSampler.SetSampleRate(setup->mSampleRate);
        mGate.SetSampleRate(setup->mSampleRate);
        mTremolo.SetSampleRate(setup->mSampleRate);
        mEffects.SetSampleRate(setup->mSampleRate);
        mCurves.SetSampleRate(setup->mSampleRate);
        mRoll.SetSampleRate(setup->mSampleRate);
        mBands.SetSampleRate(setup->mSampleRate);
        mVector.SetSampleRate(setup->mSampleRate);
        mPhrase.SetSampleRate(setup->mSampleRate);
        mPerformance.mArp.SetSampleRate(setup->mSampleRate);
        return true;
    }

    bool Init(IProcessorHandler* handler) override
    {
        mHandler = handler;
        mSynth.Reset();
        mSampler.Reset();
        mRoll.Forget();
        mZone.Forget();
        mPerformance.Reset();
        mEventCount = 0;
        // Notes left from before are taken back from the display.
        for (int& held : mHeld)
            if (held >= 0)
            {
                held = -1;
                mNotesChanged = true;
            }
        return true;
    }

    bool Terminate() override
    {
        mSynth.Reset();
        return true;
    }

    bool GetParameterValue(uint32_t id, float* value) override
    {
        if (id == kKeyCurveParam) return false;
        if (id >= kNotePlayedBase && id < kAllParamCount)
        {
            if (!value) return false;
            *value = mSynth.NotePlayed(id - kNotePlayedBase);
            return true;
        }
        if (id >= kMpeParamBase && id < kMpeParamEnd)
        {
            if (!value) return false;
            if (id == kMpeGlobalSlideParam)
            {
                *value = mSynth.GetGlobalSlide();
                return true;
            }
            const uint32_t local = id - kMpeParamBase;
            return mSynth.GetExpression(Expression(local / kMidiChannels), local % kMidiChannels, *value);
        }
        if (value && (id == kDriveSwitchParam || id == kReverbSwitchParam))
        {
            const FxSwitchState state = id == kDriveSwitchParam ? mEffects.DriveSwitchState() : mEffects.ReverbSwitchState();
            *value = float(state) / float(kFxSwitchStates - 1);
            return true;
        }
        if (value && id == kCurveWidthParam)
        {
            *value = float(mCurves.Columns()) / float(EffectsCurves::kMaxColumns);
            return true;
        }
        if (id == kEqCurveParam || id == kFilterCurveParam || id == kTooltipTextParam) return false;
        if (value && id == kTooltipUpdateParam)
        {
            *value = float(mTextRequested.load());
            return true;
        }
        if (value && (id == kLfoPhaseParam || id == kLfoValueParam))
        {
            *value = id == kLfoPhaseParam ? mSynth.LfoShownPhase() : mSynth.LfoShownValue();
            return true;
        }
        if (id >= kArpParamBase) return value && mPerformance.GetParameter(id - kArpParamBase, *value);
        if (value && id == kHarmonicSoloParam)
        {
            *value = mSynth.GetHarmonicSolo();
            return true;
        }
        if (value && id >= kEffectsParamBase) return mEffects.GetParameter(id - kEffectsParamBase, *value);
        if (value && id == kTempoStepsParam)
        {
            *value = mTempoSteps.load() / kMaxTempoSteps;
            return true;
        }
        if (value && id >= kPhraseParamBase) return mPhrase.GetParameter(id - kPhraseParamBase, *value);
        if (value && id >= kShaperParamBase) return mShaper.GetParameter(id - kShaperParamBase, *value);
        if (value && id >= kVectorParamBase) return mVector.GetParameter(id - kVectorParamBase, *value);
        if (value && id >= kBandParamBase) return mBands.GetParameter(id - kBandParamBase, *value);
        if (value && id >= kHarmonicParamBase) return mSynth.GetHarmonic(id - kHarmonicParamBase, *value);
        if (value && id >= kZoneParamBase) return mZone.GetParameter(id - kZoneParamBase, *value);
        if (value && id >= kRollParamBase) return mRoll.GetParameter(id - kRollParamBase, *value);
        if (value && id >= kTremoloParamBase) return mTremolo.GetParameter(id - kTremoloParamBase, *value);
        if (value && id >= kGateParamBase) return mGate.GetParameter(id - kGateParamBase, *value);
        if (value && id >= kParamCount) return mSampler.GetParameter(id - kParamCount, *value);
        return value && mSynth.GetParameter(id, *value);
    }

    bool SetParameterValue(uint32_t id, float value) override
    {
        if (id == kDescribeRequest) return RequestDescription(value);
        if (id == kTooltipUpdateParam) return RequestValueText(value);
        if (id == kTooltipTextParam) return true;
        // The notes played are ours to write; the key curve comes as data.
        if (id >= kKeyCurveParam && id < kAllParamCount) return true;
        if (id >= kMpeParamBase && id < kMpeParamEnd)
        {
            if (id == kMpeGlobalSlideParam)
            {
                mSynth.SetGlobalSlide(value);
                return true;
            }
            const uint32_t local = id - kMpeParamBase;
            return mSynth.SetExpression(Expression(local / kMidiChannels), local % kMidiChannels, value);
        }
        // The LFO's phase and output are ours to write.
        if (id == kLfoPhaseParam || id == kLfoValueParam) return true;
        // So are the effects' switch states and curves.
        if (id == kDriveSwitchParam || id == kReverbSwitchParam || id == kEqCurveParam || id == kFilterCurveParam)
            return true;
        if (id == kCurveWidthParam)
        {
            mCurves.SetWidth(value);
            return true;
        }
        if (id >= kArpParamBase) return mPerformance.SetParameter(id - kArpParamBase, value);
        if (id == kHarmonicSoloParam)
        {
            mSynth.SetHarmonicSolo(value);
            return true;
        }
        if (id >= kEffectsParamBase) return mEffects.SetParameter(id - kEffectsParamBase, value);
        // The tempo steps are ours to write.
        if (id == kTempoStepsParam) return true;
        if (id >= kPhraseParamBase) return mPhrase.SetParameter(id - kPhraseParamBase, value);
        if (id >= kShaperParamBase) return mShaper.SetParameter(id - kShaperParamBase, value);
        if (id >= kVectorParamBase) return mVector.SetParameter(id - kVectorParamBase, value);
        // The band levels are ours to write.
        if (id >= kBandParamBase) return id < kBandParamBase + kBandCount;
        if (id >= kHarmonicParamBase) return mSynth.SetHarmonic(id - kHarmonicParamBase, value);
        if (id >= kZoneParamBase) return mZone.SetParameter(id - kZoneParamBase, value);
        if (id >= kRollParamBase) return mRoll.SetParameter(id - kRollParamBase, value);
        if (id >= kTremoloParamBase) return mTremolo.SetParameter(id - kTremoloParamBase, value);
        if (id >= kGateParamBase) return mGate.SetParameter(id - kGateParamBase, value);
        if (id >= kParamCount) return mSampler.SetParameter(id - kParamCount, value);
        if (id < kParamCount && kShapesLfo[id]) ShowLfoAWhile();
        return mSynth.SetParameter(id, value);
    }

    bool GetData(uint32_t, void*, uint32_t* size) override
    {
        if (size) *size = 0;
        return false;
    }

    // The sample path may arrive on any thread, the audio thread included.
    bool SetData(uint32_t id, const void* data, uint32_t* size) override
    {
        // The trace is ours to write: what the shell sends back is dropped,
        // except its one-byte note that a display reads the trace (1) or no
        // longer does (0). A display that comes gets a fresh window.
        if (id == kLfoTrace && data && size && *size == 1)
        {
            const bool read = *static_cast<const uint8_t*>(data) != 0;
            if (read && !mTraceRead.exchange(true)) ShowLfoAWhile();
            if (!read) mTraceRead.store(false);
            return true;
        }
        if (id == kLfoTrace || id == kPlayedFrequencies || id == kTooltipTextParam) return true;
        // The curves likewise: only the note that a view reads them counts.
        if (id == kEqCurveParam || id == kFilterCurveParam)
        {
            if (data && size && *size == 1) mCurves.SetRead(*static_cast<const uint8_t*>(data) != 0);
            return true;
        }
        if (id == kKeyCurveParam)
        {
            mSynth.SetKeyCurve(data, data && size ? *size : 0);
            return true;
        }
        if (id == kLfoShape)
        {
            mSynth.SetLfoShape(data, data && size ? *size : 0);
            ShowLfoAWhile();
            return true;
        }
        if (id >= kArpParamBase && mPerformance.SetData(id - kArpParamBase, data, size)) return true;
        if (id >= kRollParamBase && id < kZoneParamBase)
            return mRoll.SetData(id - kRollParamBase, data, data && size ? *size : 0);
        if (id == kVoiceDetuneParam || id == kVoiceLevelParam)
        {
            mSynth.SetSpread(id == kVoiceDetuneParam ? Spread::Detune : Spread::Level, data, data && size ? *size : 0);
            return true;
        }
        if (id != kSampleParamBase + uint32_t(kSamplePath)) return false;
        mSampler.SetPath(data, data && size ? *size : 0);
        return true;
    }

    bool GetParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info) override
    {
        if (!id || !info) return false;
        if (index == kKeyCurveParam) return Describe(index, id, info, "key_curve", 0.f, 1.f, 0);
        if (index >= kNotePlayedBase && index < kAllParamCount)
            return Describe(index, id, info, NotePlayedName(index - kNotePlayedBase), 0.f, 1.f, 0);
        if (index >= kMpeParamBase && index < kMpeParamEnd) return GetExpressionParameterInfo(index, id, info);
        if (index >= kParamCount) return GetSampleParameterInfo(index, id, info);
        const ParamRange& param = kParamRanges[index];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mCurve == Curve::List ? param.mItems : 0);
    }

    void Release() override { delete this; }

    void ProcessMidiEvent(const SMidiEvent* event) override
    {
        if (event && mEventCount < kMaxBlockEvents) mEvents[mEventCount++] = *event;
    }

    void BeginBlock() override { mEventCount = 0; }
    void EndParameterChanges() override {}

    bool GetOutputParameterValues(SParameterEvent** list, uint32_t* count) override { return NoOutput(list, count); }

    // A description answer (one per request, naming it) and the LFO trace
    // once per full window; the items point into this object.
    bool GetOutputDataValues(SDataItem** list, uint32_t* count) override
    {
        if (!list || !count) return false;
        // Most blocks have nothing to hand back: no locked exchange then.
        if (!mAnswerPending.load(std::memory_order_relaxed) && !mTextPending.load(std::memory_order_relaxed) &&
            !mTraceReady && !mNotesChanged && !mCurvesReady)
            return NoOutput(list, count);
        return CollectOutputData(list, count);
    }

    [[gnu::noinline]] bool CollectOutputData(SDataItem** list, uint32_t* count)
    {
        uint32_t n = 0;
        if (mAnswerPending.exchange(false))
        {
            SDataItem& answer = mOutputItems[n++];
            answer.mId = kDescribeAnswer;
            answer.mSize = WriteAnswer(mRequest.load());
            answer.mData = mAnswerSent;
        }
        if (mTextPending.exchange(false))
        {
            SDataItem& text = mOutputItems[n++];
            text.mId = kTooltipTextParam;
            text.mSize = WriteValueText(mTextRequested.load());
            text.mData = mTextSent;
        }
        if (mTraceReady)
        {
            mTraceReady = false;
            std::memcpy(mTraceSent, mTrace, sizeof(mTrace));
            SDataItem& trace = mOutputItems[n++];
            trace.mId = kLfoTrace;
            trace.mSize = sizeof(mTraceSent);
            trace.mData = mTraceSent;
        }
        if (mNotesChanged)
        {
            mNotesChanged = false;
            const float reference = mPerformance.mPlay.ReferenceHz();
            for (uint32_t i = 0; i < kHeldNotes; ++i)
                mFrequenciesSent[i] = mHeld[i] < 0 ? 0.f : reference * std::exp2((float(mHeld[i]) - 69.f) / 12.f);
            SDataItem& notes = mOutputItems[n++];
            notes.mId = kPlayedFrequencies;
            notes.mSize = sizeof(mFrequenciesSent);
            notes.mData = mFrequenciesSent;
        }
        if (mCurvesReady)
        {
            mCurvesReady = false;
            const uint32_t bytes = uint32_t(sizeof(float)) * mCurves.Sent();
            SDataItem& eq = mOutputItems[n++];
            eq.mId = kEqCurveParam;
            eq.mSize = bytes;
            eq.mData = const_cast<float*>(mCurves.Eq());
            SDataItem& filter = mOutputItems[n++];
            filter.mId = kFilterCurveParam;
            filter.mSize = bytes;
            filter.mData = const_cast<float*>(mCurves.Filter());
        }
        if (n == 0) return NoOutput(list, count);
        *list = mOutputItems;
        *count = n;
        return true;
    }

    bool GetOutputEvents(SMidiEvent** list, uint32_t* count) override { return NoOutput(list, count); }

    uint32_t GetBlockSize(const SProcessSetup*) override { return kBlockSize; }

    bool ProcessBlock_V3(SProcessData* data) override { return ProcessBlock(data); }

    bool ProcessBlock(SProcessData* data) override
    {
        try
        {
            FlushDenormals ftz;
            return Render(data);
        }
        catch (...)
        {
            return false;
        }
    }

    uint32_t GetLatency() override
    {
        ReadInfoFromObject(this, kCurrentInterfaceVersion, mInfoCopy);
        return mInfoCopy.mBlockSize;
    }

private:
    // The shell asks about one of our own parameters by our id: those of
    // the main page's levels have a short text of their own (the line is
    // narrow). The trailing "@" asks the interface to complete the text with
    // its own line (name and value). Of any other control we know no more
    // than its own hint says: naming its section in front of every hint
    // would only push the hint off the line, so the answer is empty and the
    // hint stands alone.
    static const char* DescriptionOf(uint32_t request)
    {
        switch (request)
        {
        case kMasterVolume: return "Output level@";
        case kPart1Level: return "Part 1 in the mix@";
        case kPart2Level: return "Part 2 in the mix@";
        case kMixMode: return "Parts playing@";
        default: return "";
        }
    }

    bool RequestDescription(float value)
    {
        // Any id: our own are small and the float keeps them whole; the
        // others, in their slot's millions, may round but never onto ours.
        if (!(value >= 0.f && value < 4294967296.f)) return false;
        mRequest.store(value);
        mAnswerPending.store(true);
        return true;
    }

    // Audio thread: the answer to that request into mAnswerSent; its length.
    uint32_t WriteAnswer(float request)
    {
        const char* text = DescriptionOf(uint32_t(request));
        const size_t length = std::min(std::strlen(text), size_t(kAnswerBytes - 1 - sizeof(request)));
        std::memcpy(mAnswerSent, text, length);
        mAnswerSent[length] = '\0';
        std::memcpy(mAnswerSent + length + 1, &request, sizeof(request));
        return uint32_t(length + 1 + sizeof(request));
    }

    // The shell writes the index as a float (not normalized).
    bool RequestValueText(float value)
    {
        if (!(value >= 0.f && value < float(kTooltipTextCount))) return false;
        mTextRequested.store(uint32_t(value));
        mTextPending.store(true);
        return true;
    }

    // Audio thread: the text of that index into mTextSent, without
    // allocating or the locale; its length.
    uint32_t WriteValueText(uint32_t index)
    {
        static constexpr const char* kNotes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        char* out = mTextSent;
        char* const end = mTextSent + kTooltipTextBytes - 1;
        const auto put = [&out, end](const char* text) {
            while (*text != '\0' && out < end) *out++ = *text++;
        };
        const auto putNumber = [&out, end](long number) {
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof(digits) - 1, number);
            *written.ptr = '\0';
            for (const char* d = digits; *d != '\0' && out < end; ++d) *out++ = *d;
        };
        if (index == 0)
        {
            float normalized = 0.f;
            mEffects.GetParameter(kFxFilterCutoff, normalized);
            const float hz = FxFrequency(normalized);
            const long note = std::lround(69.f + 12.f * std::log2(hz / mPerformance.mPlay.ReferenceHz()));
            putNumber(std::lround(hz));
            put(" Hz (");
            put(kNotes[((note % 12) + 12) % 12]);
            putNumber(note >= 0 ? note / 12 - 1 : (note - 11) / 12 - 1);
            put(")");
        }
        *out = '\0';
        return uint32_t(out - mTextSent);
    }

    bool Render(SProcessData* data)
    {
        if (!data || !data->mOutputs || data->mOutputNumber < 1) return false;
        const int n = int(std::min<uint32_t>(data->mBlockLength, kMaxEngineBlockSize));
        float* left = data->mOutputs[0];
        float* right = data->mOutputNumber > 1 ? data->mOutputs[1] : nullptr;
        if (!left) return false;
        float* r = right ? right : mScratch;
        const float tempo = data->mTime.mTempo;
        if (std::isfinite(tempo) && tempo > 0.f)
            mTempoSteps.store(std::min(kMaxTempoSteps, std::round(tempo * 8.f / 15.f)));
        std::memset(left, 0, sizeof(float) * size_t(n));
        std::memset(r, 0, sizeof(float) * size_t(n));

        if (data->mInputs && data->mInputNumber >= 2)
        {
            mSynth.Mix(data->mInputs, data->mInputNumber, left, r, n);
            mEffects.Process(left, r, n);
            mCurvesReady = mCurves.Advance(mEffects, n) || mCurvesReady;
            mSynth.ReportOutputPeak(left, r, n);
            mBands.Process(left, r, n);
            WriteFeedback(data, left, r, n);
            TrackNotes();
            mEventCount = 0;
            return true;
        }

        // The note grid's notes of this block start with it.
        mRoll.Advance(n, [this](uint8_t status, uint8_t key, uint8_t velocity) {
            const uint8_t bytes[3] = {status, key, velocity};
            mSynth.HandleMidi(bytes);
        });

        // The keys go through the shared transpose and velocity curve, then
        // the arpeggiator, which hands back the notes to play.
        const uint32_t played = mPerformance.Run(mEvents.data(), mEventCount, n, tempo, mPlayed.data(), kMaxBlockEvents);
        mSynth.SetReferencePitch(mPerformance.mPlay.ReferenceHz());

        // Render between events so that each lands on its sample.
        int pos = 0;
        for (uint32_t i = 0; i < played; ++i)
        {
            const SMidiEvent& event = mPlayed[i];
            const int at = std::clamp(event.mOffset, 0, n > 0 ? n - 1 : 0);
            if (at > pos)
            {
                mSynth.Render(left + pos, r + pos, at - pos);
                mSampler.Render(left + pos, r + pos, at - pos);
                mGate.Apply(left + pos, r + pos, at - pos);
                mTremolo.Apply(left + pos, r + pos, at - pos);
                mVector.Apply(left + pos, r + pos, at - pos);
                mShaper.Apply(left + pos, r + pos, at - pos);
                mPhrase.Apply(left + pos, r + pos, at - pos);
                pos = at;
            }
            if (StartsFromSilence(event.mBytes))
            {
                mGate.Restart();
                mTremolo.Restart();
                mVector.Restart();
                mPhrase.Restart();
            }
            // The key zone decides whether and how the part plays a key.
            uint8_t bytes[3] = {event.mBytes[0], event.mBytes[1], event.mBytes[2]};
            if (mZone.Apply(bytes))
            {
                mSynth.HandleMidi(bytes);
                mSampler.HandleMidi(bytes);
                TrackKeys(bytes);
            }
        }
        if (n > pos) mSynth.Render(left + pos, r + pos, n - pos);
        if (n > pos) mSampler.Render(left + pos, r + pos, n - pos);
        if (n > pos) mGate.Apply(left + pos, r + pos, n - pos);
        if (n > pos) mTremolo.Apply(left + pos, r + pos, n - pos);
        if (n > pos) mVector.Apply(left + pos, r + pos, n - pos);
        if (n > pos) mShaper.Apply(left + pos, r + pos, n - pos);
        if (n > pos) mPhrase.Apply(left + pos, r + pos, n - pos);
        mSynth.ReportOutputPeak(left, r, n);
        WriteFeedback(data, left, r, n);
        RecordLfo(n);
        mEventCount = 0;
        return true;
    }

    // A note-on while nothing sounds.
    bool StartsFromSilence(const uint8_t bytes[3]) const noexcept
    {
        return ReadNoteMessage(bytes).mOn && mSynth.ActiveVoices() == 0;
    }

    bool GetExpressionParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index == kMpeGlobalSlideParam) return Describe(index, id, info, "MPE_GlobalBrightness", 0.f, 1.f, 0);
        const uint32_t local = index - kMpeParamBase;
        const uint32_t kind = local / kMidiChannels;
        return Describe(index, id, info, ExpressionName(local), kind == 0 ? -1.f : 0.f, 1.f, 0);
    }

    // Numbered names are written once per process: every engine made asks
    // for each of them.
    static const char* NotePlayedName(uint32_t note)
    {
        static const auto names = [] {
            std::array<std::array<char, 24>, kNotePlayedCount> table{};
            for (uint32_t k = 0; k < kNotePlayedCount; ++k)
                std::snprintf(table[k].data(), table[k].size(), "note_played_%u", unsigned(k + 1));
            return table;
        }();
        return names[note].data();
    }

    static const char* ExpressionName(uint32_t local)
    {
        static const auto names = [] {
            static constexpr const char* kPrefixes[3] = {"MPE_PitchBend_", "MPE_Aftertouch_", "MPE_Brightness_"};
            std::array<std::array<char, 32>, kMpeChannelParams> table{};
            for (uint32_t k = 0; k < kMpeChannelParams; ++k)
                std::snprintf(table[k].data(), table[k].size(), "%s%u", kPrefixes[k / kMidiChannels],
                              unsigned(k % kMidiChannels));
            return table;
        }();
        return names[local].data();
    }

    bool GetSampleParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kGateParamBase) return GetGateParameterInfo(index, id, info);
        if (index >= kAllParamCount) return false;
        const SampleParamRange& param = kSampleParamRanges[index - kParamCount];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, 0);
    }

    bool GetEffectsParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index == kHarmonicSoloParam)
            return Describe(index, id, info, "harm_solo", 0.f, float(kHarmonicCount), kHarmonicCount + 1);
        if (index == kVoiceDetuneParam) return Describe(index, id, info, "voice_detune", -1.f, 1.f, 0);
        if (index == kVoiceLevelParam) return Describe(index, id, info, "voice_level", -1.f, 1.f, 0);
        if (index == kLfoPhaseParam) return Describe(index, id, info, "lfo_phase", 0.f, 1.f, 0);
        if (index == kLfoValueParam) return Describe(index, id, info, "lfo_value", 0.f, 1.f, 0);
        if (index == kDriveSwitchParam || index == kReverbSwitchParam)
            return Describe(index, id, info, index == kDriveSwitchParam ? "fx_dist_state" : "fx_reverb_state", 0.f,
                            float(kFxSwitchStates - 1), kFxSwitchStates);
        if (index == kEqCurveParam) return Describe(index, id, info, "fx_eq_curve", 0.f, 1.f, 0);
        if (index == kFilterCurveParam) return Describe(index, id, info, "fx_filter_curve", 0.f, 1.f, 0);
        if (index == kCurveWidthParam)
            return Describe(index, id, info, "fx_curve_width", 0.f, float(EffectsCurves::kMaxColumns), 0);
        if (index == kTooltipUpdateParam)
            return Describe(index, id, info, "tooltip_update", 0.f, 1.f, 0);
        if (index == kTooltipTextParam) return Describe(index, id, info, "tooltip_text", 0.f, 1.f, 0);
        if (index >= kArpParamBase)
        {
            const char* name = nullptr;
            float min = 0.f, max = 1.f;
            uint32_t items = 0;
            return mPerformance.Describe(index - kArpParamBase, name, min, max, items) &&
                   Describe(index, id, info, name, min, max, items);
        }
        const EffectsParamRange& param = kEffectsParamRanges[index - kEffectsParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    bool GetTempoParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kEffectsParamBase) return GetEffectsParameterInfo(index, id, info);
        if (index != kTempoStepsParam) return false;
        return Describe(index, id, info, "tempo_steps", 0.f, kMaxTempoSteps, uint32_t(kMaxTempoSteps) + 1);
    }

    bool GetPhraseParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kTempoStepsParam) return GetTempoParameterInfo(index, id, info);
        const PhraseParamRange& param = kPhraseParamRanges[index - kPhraseParamBase];
        return Describe(index, id, info, param.mName, 0.f, 1.f, param.mItems);
    }

    // The keys down, for the phrase envelope's release.
    void TrackKeys(const uint8_t bytes[3]) noexcept
    {
        const NoteMessage message = ReadNoteMessage(bytes);
        const int key = message.mKey;
        const bool wasDown = mKeysDown > 0;
        if (message.mOn)
        {
            if (!mKeyDown[key]) ++mKeysDown;
            mKeyDown[key] = true;
        }
        else if (message.mOff && mKeyDown[key])
        {
            mKeyDown[key] = false;
            --mKeysDown;
        }
        else if (message.mAllOff)
        {
            std::fill(std::begin(mKeyDown), std::end(mKeyDown), false);
            mKeysDown = 0;
        }
        if (wasDown && mKeysDown == 0) mPhrase.Release();
    }

    bool GetShaperParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kPhraseParamBase) return GetPhraseParameterInfo(index, id, info);
        return Describe(index, id, info, kShaperParamRanges[index - kShaperParamBase].mName, 0.f, 1.f, 0);
    }

    bool GetVectorParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kShaperParamBase) return GetShaperParameterInfo(index, id, info);
        const VectorParamRange& param = kVectorParamRanges[index - kVectorParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    bool GetBandParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kVectorParamBase) return GetVectorParameterInfo(index, id, info);
        return Describe(index, id, info, kBandParamRanges[index - kBandParamBase].mName, 0.f, 1.f, 0);
    }

    bool GetTremoloParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kRollParamBase) return GetRollParameterInfo(index, id, info);
        const TremoloParamRange& param = kTremoloParamRanges[index - kTremoloParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    bool GetHarmonicParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kBandParamBase) return GetBandParameterInfo(index, id, info);
        return Describe(index, id, info, kHarmonicParamRanges[index - kHarmonicParamBase].mName, 0.f, 1.f, 0);
    }

    bool GetZoneParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kHarmonicParamBase) return GetHarmonicParameterInfo(index, id, info);
        const KeyZoneParamRange& param = kKeyZoneParamRanges[index - kZoneParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    bool GetRollParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kZoneParamBase) return GetZoneParameterInfo(index, id, info);
        const RollParamRange& param = kRollParamRanges[index - kRollParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    bool GetGateParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info)
    {
        if (index >= kTremoloParamBase) return GetTremoloParameterInfo(index, id, info);
        const GateParamRange& param = kGateParamRanges[index - kGateParamBase];
        return Describe(index, id, info, param.mName, param.mMin, param.mMax, param.mItems);
    }

    // The shell hands out buffers for as many streams as we report, but
    // any of them may be missing; the LFO moves once per render call.
    void WriteFeedback(SProcessData* data, const float* left, const float* right, int n) noexcept
    {
        if (!data->mFeedback) return;
        const uint32_t streams = std::min(data->mFeedbackNumber, kFeedbackStreams);
        // The mono mix is worked out once and copied to its other streams.
        const float* mono = nullptr;
        for (uint32_t stream = 0; stream < streams; ++stream)
        {
            float* out = data->mFeedback[stream];
            if (!out || stream == 1) continue;
            if (mono) std::copy_n(mono, n, out);
            else
            {
                for (int i = 0; i < n; ++i) out[i] = 0.5f * (left[i] + right[i]);
                mono = out;
            }
        }
        if (streams > 1 && data->mFeedback[1]) std::fill_n(data->mFeedback[1], n, mSynth.LfoOutput());
    }

    // The notes held, up to kHeldNotes, for the scope's period: the mixing
    // slot's own report (the parts have no parameter for it).
    void TrackNotes() noexcept
    {
        for (uint32_t e = 0; e < mEventCount; ++e)
        {
            const NoteMessage message = ReadNoteMessage(mEvents[e].mBytes);
            const int key = message.mKey;
            for (int& held : mHeld)
                if ((message.mOff && held == key) || (message.mAllOff && held >= 0))
                {
                    held = -1;
                    mNotesChanged = true;
                }
            if (message.mOn && std::find(std::begin(mHeld), std::end(mHeld), key) == std::end(mHeld))
                if (int* free = std::find(std::begin(mHeld), std::end(mHeld), -1); free != std::end(mHeld))
                {
                    *free = key;
                    mNotesChanged = true;
                }
        }
    }

    // One LFO sample every kTraceStep samples; a full window is sent while
    // the LFO moves something (a voice sounds) and for a while after one of
    // its settings changed, so that the trace shows the change. A silent
    // part sends nothing: its display rests. Without a display nothing is
    // sent at all: each window would wake the shell's message thread.
    void RecordLfo(int n) noexcept
    {
        mTraceClock += uint32_t(n);
        if (mTraceClock < kTraceStep) return;
        mTraceClock -= kTraceStep;
        mTrace[mTraceFill++] = mSynth.LfoOutput();
        if (mTraceFill == kTraceSamples)
        {
            mTraceFill = 0;
            const bool shown = mLfoShownWindows > 0 || mSynth.ActiveVoices() > 0;
            if (mLfoShownWindows > 0) --mLfoShownWindows;
            if (shown && mTraceRead.load(std::memory_order_relaxed)) mTraceReady = true;
        }
    }

    void ShowLfoAWhile() noexcept { mLfoShownWindows.store(kLfoShownWindows); }

    static constexpr uint32_t kTraceSamples = 8;
    static constexpr uint32_t kTraceStep = 256;
    // About three seconds of windows at 44.1 kHz.
    static constexpr int kLfoShownWindows = 64;

    SProcessorInfo mInfoCopy;
    Synth mSynth;
    SamplePlayer mSampler;
    StepGate mGate;
    Tremolo mTremolo;
    NoteGrid mRoll;
    KeyZone mZone;
    BandLevels mBands;
    VectorMix mVector;
    Shaper mShaper;
    PhraseEnvelope mPhrase;
    EffectsChain mEffects;
    std::atomic<float> mTempoSteps{64.f};
    bool mKeyDown[128] = {};
    int mKeysDown = 0;
    EventScratch mEvents;
    EventScratch mPlayed;
    PerformanceInput mPerformance;
    uint32_t mEventCount = 0;
    float mScratch[kMaxEngineBlockSize];
    // Requests may arrive on any thread; answers go out on the audio thread.
    // The request as it came (a valid id as a float): one value, so the
    // answer's text and the request it names always agree.
    std::atomic<float> mRequest{0.f};
    static_assert(std::atomic<float>::is_always_lock_free);
    std::atomic<bool> mAnswerPending{false};
    char mAnswerSent[kAnswerBytes] = {};
    std::atomic<uint32_t> mTextRequested{0};
    std::atomic<bool> mTextPending{false};
    char mTextSent[kTooltipTextBytes] = {};
    float mTrace[kTraceSamples] = {};
    float mTraceSent[kTraceSamples] = {};
    uint32_t mTraceFill = 0;
    uint32_t mTraceClock = 0;
    bool mTraceReady = false;
    // Settings arrive on the audio thread or, for the shape, on any thread.
    std::atomic<int> mLfoShownWindows{kLfoShownWindows};
    std::atomic<bool> mTraceRead{false};
    static constexpr uint32_t kHeldNotes = 8;
    int mHeld[kHeldNotes] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float mFrequenciesSent[kHeldNotes] = {};
    bool mNotesChanged = false;
    EffectsCurves mCurves;
    bool mCurvesReady = false;
    SDataItem mOutputItems[6];
};

class SolvaneFactory final : public IProcessorFactory
{
public:
    SolvaneFactory()
    {
        std::strncpy(mVersion, "1.0.0", sizeof(mVersion) - 1);
        std::strncpy(mVendor, "Solvane", sizeof(mVendor) - 1);
        std::strncpy(mName, "Solvane X3 Engine", sizeof(mName) - 1);
    }

    IProcessor* CreateProcessor() override { return new (std::nothrow) SolvaneProcessor(); }
    void Release() override { delete this; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) Quarvin::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new (std::nothrow) SolvaneFactory();
}
