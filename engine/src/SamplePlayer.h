#pragma once
// The sample voice source of a part: plays the sample file whose full path
// the shell sends as the "sample_path" data parameter, pitched by the note
// against a root key. The file is read by the process's one loader thread,
// shared by every part of every instance, and handed to the audio thread
// through atomics: the audio thread never locks, allocates or touches the
// file system.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Solvane::Engine
{

// Parameters of the sample source, listed after the synth's own.
enum SampleParamId : uint32_t
{
    kSamplePath,
    kSampleLevel,
    kSampleRoot,
    // Fractions of the sample's length; the loop plays while it is on.
    kSampleStart,
    kSampleEnd,
    kSampleLoopStart,
    kSampleLoopEnd,
    kSampleLoopOn,
    kSampleParamCount
};

struct SampleParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // plain
};

inline constexpr SampleParamRange kSampleParamRanges[kSampleParamCount] = {
    {"sample_path", 0, 1, 0},
    {"sample_level", 0, 1, 1},
    {"sample_root", 0, 127, 60},
    {"sample_start", 0, 1, 0},
    {"sample_end", 0, 1, 1},
    {"sample_loop_start", 0, 1, 0},
    {"sample_loop_end", 0, 1, 1},
    {"sample_loop_on", 0, 1, 0},
};

// Frame bounds of one sample under the marker parameters, kept in order
// whatever values arrive: start <= loop start < loop end <= end.
struct SamplePlayRange
{
    double mStart = 0.0;
    double mEnd = 0.0;
    double mLoopStart = 0.0;
    double mLoopEnd = 0.0;
    bool mLoop = false;
};
SamplePlayRange MakePlayRange(const float norm[], uint32_t frames) noexcept;

// Decoded audio, owned by whoever holds the pointer.
struct SampleData
{
    std::vector<float> mLeft;
    std::vector<float> mRight; // empty for mono
    uint32_t mFrames = 0;
    float mRate = 44100.f;
};

// Takes path requests from any thread and publishes decoded samples.
class SampleLoader
{
public:
    static constexpr size_t kMaxPath = 260;
    static constexpr double kMaxSeconds = 60.0;
    // Whatever the file's size and header say, decoding stops at this many
    // bytes of samples kept, and rates outside this range are refused.
    static constexpr uint64_t kMaxDecodedBytes = 64ull << 20;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 768000;

    SampleLoader();
    ~SampleLoader();
    SampleLoader(const SampleLoader&) = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;

    // Any thread, the audio thread included: the newest request wins.
    void Request(const void* bytes, size_t size) noexcept;
    // Audio thread: the newest decoded sample, or null when none is new.
    SampleData* TakeLoaded() noexcept;
    // Audio thread: hands a sample back for freeing; false when the
    // hand-back queue is full (the caller keeps it and tries later).
    bool Retire(SampleData* sample) noexcept;
    // Number of loads finished (tests wait on it).
    uint32_t LoadsDone() const { return mLoadsDone.load(std::memory_order_acquire); }
    // Reads a file the way the loader does (null when it cannot be used).
    static SampleData* Decode(const char* path);

private:
    static constexpr size_t kWords = (kMaxPath + 7) / 8;
    static constexpr size_t kRetireSlots = 8;

    friend class LoaderThread;
    // Loader thread: frees what was handed back, decodes a new request.
    void Serve();
    bool ReadRequest(char (&path)[kMaxPath + 1], uint32_t& seen);
    void FreeRetired();

    // Seqlock over the path words: odd while a writer is in the middle.
    std::atomic<uint32_t> mSeq{0};
    std::atomic<uint64_t> mWords[kWords];
    std::atomic<uint32_t> mLength{0};
    std::atomic<SampleData*> mPending{nullptr};
    std::atomic<SampleData*> mRetired[kRetireSlots];
    std::atomic<uint32_t> mLoadsDone{0};
    uint32_t mSeen = 0; // loader thread only
};

class SamplePlayer
{
public:
    static constexpr int kVoices = 16;

    SamplePlayer();
    ~SamplePlayer();

    void SetSampleRate(float rate) { mRate = rate > 0.f ? rate : 44100.f; }
    bool SetParameter(uint32_t id, float normalized);
    bool GetParameter(uint32_t id, float& normalized) const;
    // The "sample_path" bytes: text up to the first zero or the end.
    void SetPath(const void* bytes, size_t size) noexcept { mLoader.Request(bytes, size); }

    void HandleMidi(const uint8_t bytes[3]) noexcept;
    // Adds the sample voices into left and right.
    void Render(float* left, float* right, int n) noexcept;
    void Reset() noexcept;
    const SampleLoader& GetLoader() const { return mLoader; }

private:
    struct SampleVoice
    {
        bool mActive = false;
        bool mReleased = false;
        uint8_t mNote = 0;
        double mPosition = 0.0;
        double mStep = 1.0;
        float mGain = 0.f;
        float mEnvelope = 0.f;
    };

    void SwapInLoaded() noexcept;
    void NoteOn(uint8_t note, uint8_t velocity) noexcept;
    void NoteOff(uint8_t note) noexcept;

    SampleLoader mLoader;
    SampleData* mCurrent = nullptr;
    SampleData* mToRetire = nullptr;
    SampleVoice mVoices[kVoices];
    float mNorm[kSampleParamCount];
    float mRate = 44100.f;
};

} // namespace Solvane::Engine
