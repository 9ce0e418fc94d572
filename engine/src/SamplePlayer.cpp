/*
 * Plays a sample file on several voices at once, while a separate thread does the file reading and
 * decoding. A path enters through Request, the LoaderThread wakes and calls Serve, and the decoded
 * sample waits in mPending until Render picks it up at the start of a block. The replaced sample
 * travels back through the mRetired slots, so rendering does not free it. Each sample has one
 * owner at a time, passed on by atomic exchange. Notes and parameters change voice state without a
 * lock, so the caller must keep those calls from overlapping with Render.
 */
#include "SamplePlayer.h"

#include "NoteMessage.h"

#include <sndfile.h>

#include <dlfcn.h>

#include <semaphore.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace Solvane::Engine
{
namespace
{
constexpr float kReleaseSeconds = 0.05f;
constexpr float kAttackSeconds = 0.002f;
constexpr int kMaxChannels = 8;
// Counted in frames, not single values: a six-channel file needs room for 4096 * 6 floats per
// read.
constexpr sf_count_t kDecodeBlock = 4096;

// libsndfile, opened once by its versioned name from the system's library path.
struct SndFile
{
    using OpenFn = SNDFILE* (*)(const char*, int, SF_INFO*);
    using CloseFn = int (*)(SNDFILE*);
    using ReadFn = sf_count_t (*)(SNDFILE*, float*, sf_count_t);

    OpenFn mOpen = nullptr;
    CloseFn mClose = nullptr;
    ReadFn mRead = nullptr;

    SndFile()
    {
        // The handle stays open for the life of the process, because the three function pointers
        // are valid only while the library is loaded.
        if (void* handle = dlopen("libsndfile.so.1", RTLD_LAZY | RTLD_LOCAL))
        {
            mOpen = reinterpret_cast<OpenFn>(dlsym(handle, "sf_open"));
            mClose = reinterpret_cast<CloseFn>(dlsym(handle, "sf_close"));
            mRead = reinterpret_cast<ReadFn>(dlsym(handle, "sf_readf_float"));
        }
    }
    // If the library or one symbol is missing, Decode returns null and each request ends in an
    // empty sample.
    bool Usable() const { return mOpen && mClose && mRead; }
};

const SndFile& GetSndFile()
{
    static const SndFile library;
    return library;
}

float Clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
} // namespace

// ---------------------------------------------------------------------------
// Loader

// One thread decodes for every loader of the process: it starts with the
// first loader and serves all of them at each wake-up.
class LoaderThread
{
public:
    static LoaderThread& Get()
    {
        static LoaderThread thread;
        return thread;
    }

    void Add(SampleLoader* loader)
    {
        // The thread is started under the mutex, so two loaders created together cannot both start
        // one. It keeps running after its loaders are gone, until the process-wide object is
        // destroyed.
        std::lock_guard lock(mMutex);
        mLoaders.push_back(loader);
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }

    // On return the thread does not touch the loader.
    void Remove(SampleLoader* loader)
    {
        std::unique_lock lock(mMutex);
        // mServing is set and cleared under this same mutex, so once the wait ends the thread
        // cannot pick the loader again before it is erased. A decode in progress is waited out,
        // which may take as long as the file needs.
        mIdle.wait(lock, [&] { return mServing != loader; });
        std::erase(mLoaders, loader);
        // The round under way may skip the loader that moved into its place.
        Wake();
    }

    // Any thread, the audio thread included.
    void Wake() noexcept { sem_post(&mWake); }

private:
    LoaderThread() { sem_init(&mWake, 0, 0); }
    ~LoaderThread()
    {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        // The thread may be asleep in sem_wait, where it cannot see mStop. The post has to come
        // before the join, and the semaphore may go only after the thread has ended.
        Wake();
        if (mThread.joinable())
            mThread.join();
        sem_destroy(&mWake);
    }

    void Run()
    {
        // The semaphore counts, so a post made during a round is kept and leads to another round;
        // no request is lost between the last Serve and the next wait. Surplus posts only cause
        // rounds in which Serve finds nothing new.
        std::unique_lock lock(mMutex);
        while (!mStop)
        {
            lock.unlock();
            while (sem_wait(&mWake) != 0 && errno == EINTR)
            {
            }
            lock.lock();
            // A decode runs without the mutex: creating or removing another
            // loader does not wait for it.
            for (std::size_t i = 0; i < mLoaders.size() && !mStop; ++i)
            {
                // Set before the mutex is released, so that Remove can see which loader is in use.
                // The list may change during Serve, which is why the loop goes by index and reads
                // the size again each time.
                mServing = mLoaders[i];
                lock.unlock();
                mServing->Serve();
                lock.lock();
                mServing = nullptr;
                mIdle.notify_all();
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mIdle;
    std::vector<SampleLoader*> mLoaders;
    SampleLoader* mServing = nullptr;
    bool mStop = false;
    sem_t mWake;
    std::thread mThread;
};

SampleLoader::SampleLoader()
{
    for (auto& word : mWords)
        word.store(0, std::memory_order_relaxed);
    for (auto& slot : mRetired)
        slot.store(nullptr, std::memory_order_relaxed);
    // Comes last, since the thread may call Serve on this loader as soon as it is listed.
    LoaderThread::Get().Add(this);
}

SampleLoader::~SampleLoader()
{
    // Must come first: after it no Serve can run, so nothing can refill mPending or touch the
    // slots while they are emptied.
    LoaderThread::Get().Remove(this);
    delete mPending.exchange(nullptr);
    FreeRetired();
}

// Copies the path, so the caller's buffer is free again on return. The copy stops at the first
// zero byte, at size or at kMaxPath; a null pointer gives an empty path, which later loads an
// empty sample.
void SampleLoader::Request(const void* bytes, size_t size) noexcept
{
    const char* text = static_cast<const char*>(bytes);
    size_t length = 0;
    while (text && length < size && length < kMaxPath && text[length] != 0)
        ++length;

    // Writers take the odd sequence number by exchange; a second writer waits
    // only for the few stores of the first.
    uint32_t seq = mSeq.load(std::memory_order_relaxed);
    for (;;)
    {
        if ((seq & 1u) == 0 && mSeq.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire))
            break;
        seq = mSeq.load(std::memory_order_relaxed);
    }
    // Keeps the word stores below from becoming visible ahead of the odd sequence number, so a
    // reader that sees a new word also finds the number changed.
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t w = 0; w < kWords; ++w)
    {
        uint64_t word = 0;
        for (size_t b = 0; b < 8; ++b)
        {
            // Byte 9 of the path lands in word 1, shifted by 8 bits. Bytes past the length are
            // stored as zero, so nothing of a longer earlier path remains.
            const size_t at = w * 8 + b;
            if (at < length)
                word |= uint64_t(static_cast<unsigned char>(text[at])) << (8 * b);
        }
        mWords[w].store(word, std::memory_order_relaxed);
    }
    mLength.store(static_cast<uint32_t>(length), std::memory_order_relaxed);
    // Even again, and two higher than before: the reader takes any change of the even number as a
    // new request.
    mSeq.store(seq + 2, std::memory_order_release);
    LoaderThread::Get().Wake();
}

// Returns true once per new request and false if the sequence number is still the one in seen.
// Requests that arrive faster than they are read collapse into the latest.
bool SampleLoader::ReadRequest(char (&path)[kMaxPath + 1], uint32_t& seen)
{
    for (;;)
    {
        const uint32_t before = mSeq.load(std::memory_order_acquire);
        if (before == seen)
            return false;
        if (before & 1u)
        {
            std::this_thread::yield();
            continue;
        }
        uint64_t words[kWords];
        for (size_t w = 0; w < kWords; ++w)
            words[w] = mWords[w].load(std::memory_order_relaxed);
        const uint32_t length = std::min<uint32_t>(mLength.load(std::memory_order_relaxed), kMaxPath);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A changed number means a writer came in during the copy, and the words may mix two
        // paths. The copy is dropped and read again.
        if (mSeq.load(std::memory_order_relaxed) != before)
            continue;
        for (size_t i = 0; i < kMaxPath; ++i)
            path[i] = static_cast<char>((words[i / 8] >> (8 * (i % 8))) & 0xFF);
        path[length] = 0;
        seen = before;
        return true;
    }
}

// Runs on the loader thread and returns a sample the caller owns, or null if the file cannot be
// opened, has an unsupported channel count or rate, or yields no frames.
SampleData* SampleLoader::Decode(const char* path)
{
    const SndFile& library = GetSndFile();
    if (path == nullptr || path[0] == 0 || !library.Usable())
        return nullptr;
    SF_INFO info{};
    SNDFILE* file = library.mOpen(path, SFM_READ, &info);
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<SampleData> data;
    if (info.channels >= 1 && info.channels <= kMaxChannels && info.samplerate >= kMinRate &&
        info.samplerate <= kMaxRate)
    {
        data = std::make_unique<SampleData>();
        data->mRate = static_cast<float>(info.samplerate);
        const auto channels = static_cast<size_t>(info.channels);
        const uint64_t keptChannels = channels > 1 ? 2 : 1;
        // The limit is in frames, the smaller of the time limit and the memory limit. A stereo
        // frame takes 8 bytes and a mono frame 4, so mono may keep twice as many frames under the
        // same memory limit.
        const auto limit = std::min(static_cast<uint64_t>(kMaxSeconds * info.samplerate),
                                    kMaxDecodedBytes / (keptChannels * sizeof(float)));
        std::vector<float> block(static_cast<size_t>(kDecodeBlock) * channels);
        // Grows with what is read: a header that promises more costs nothing.
        uint64_t total = 0;
        while (total < limit)
        {
            const sf_count_t want = static_cast<sf_count_t>(std::min<uint64_t>(limit - total, kDecodeBlock));
            const sf_count_t got = library.mRead(file, block.data(), want);
            if (got <= 0)
                break;
            for (sf_count_t i = 0; i < got; ++i)
            {
                // Frames are interleaved: with six channels, frame 2 starts at value 12. Channels
                // after the second are dropped, and a mono file leaves mRight empty, which Render
                // takes as a sign to use the left data twice.
                const float* frame = &block[static_cast<size_t>(i) * channels];
                data->mLeft.push_back(frame[0]);
                if (channels > 1)
                    data->mRight.push_back(frame[1]);
            }
            total += static_cast<uint64_t>(got);
        }
        data->mFrames = static_cast<uint32_t>(data->mLeft.size());
        if (data->mFrames == 0)
            data.reset();
    }
    library.mClose(file);
    return data.release();
}

void SampleLoader::Serve()
{
    // Done before the request check, because a wake-up may come from Retire alone, with no new
    // path.
    FreeRetired();
    char path[kMaxPath + 1] = {};
    if (!ReadRequest(path, mSeen))
        return;
    SampleData* loaded = nullptr;
    // Growing the sample vectors can throw when memory runs out. An exception leaving this
    // function would end the process, as it runs on the thread's own stack.
    try
    {
        loaded = Decode(path);
    }
    catch (...)
    {
        loaded = nullptr;
    }
    // An empty sample stands for "play nothing" (no path, or a file that cannot be used).
    if (loaded == nullptr)
        loaded = new (std::nothrow) SampleData();
    // A sample still waiting here was never picked up by the player, so it is deleted and the
    // newer one takes its place.
    if (loaded)
        delete mPending.exchange(loaded, std::memory_order_acq_rel);
    mLoadsDone.fetch_add(1, std::memory_order_release);
}

SampleData* SampleLoader::TakeLoaded() noexcept
{
    // The plain load keeps the usual case, nothing waiting, free of an atomic exchange in each
    // block. The exchange then decides ownership and makes the decoded contents visible to this
    // thread.
    if (mPending.load(std::memory_order_relaxed) == nullptr)
        return nullptr;
    return mPending.exchange(nullptr, std::memory_order_acq_rel);
}

// Returns false when all slots are taken; the sample then still belongs to the caller, who must
// try again later.
bool SampleLoader::Retire(SampleData* sample) noexcept
{
    if (sample == nullptr)
        return true;
    for (auto& slot : mRetired)
    {
        SampleData* expected = nullptr;
        if (slot.compare_exchange_strong(expected, sample, std::memory_order_acq_rel))
        {
            LoaderThread::Get().Wake();
            return true;
        }
    }
    return false;
}

void SampleLoader::FreeRetired()
{
    for (auto& slot : mRetired)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------
// Player

SamplePlayer::SamplePlayer()
{
    for (uint32_t i = 0; i < kSampleParamCount; ++i)
    {
        const SampleParamRange& param = kSampleParamRanges[i];
        // Stores the default as a position within its range: a default of 60 in a range of 0 to
        // 120 becomes 0.5. An empty range gives 0 instead of a division by zero.
        mNorm[i] = param.mMax > param.mMin ? (param.mDefault - param.mMin) / (param.mMax - param.mMin) : 0.f;
    }
}

SamplePlayer::~SamplePlayer()
{
    delete mCurrent;
    delete mToRetire;
}

bool SamplePlayer::SetParameter(uint32_t id, float normalized)
{
    // NaN has to be refused here, since Clamp01 would let it through: both of its comparisons are
    // false for NaN.
    if (id >= kSampleParamCount || id == kSamplePath || !std::isfinite(normalized))
        return false;
    mNorm[id] = Clamp01(normalized);
    return true;
}

bool SamplePlayer::GetParameter(uint32_t id, float& normalized) const
{
    if (id >= kSampleParamCount)
        return false;
    normalized = mNorm[id];
    return true;
}

void SamplePlayer::SwapInLoaded() noexcept
{
    // mToRetire holds at most one sample. While it cannot be handed over, no new sample is taken,
    // otherwise the old pointer would be overwritten and its memory lost.
    if (mToRetire != nullptr)
    {
        if (!mLoader.Retire(mToRetire))
            return;
        mToRetire = nullptr;
    }
    SampleData* loaded = mLoader.TakeLoaded();
    if (loaded == nullptr)
        return;
    // The voices played the old sample: they stop with it.
    for (auto& voice : mVoices)
        voice.mActive = false;
    mToRetire = mCurrent;
    mCurrent = loaded;
    if (mLoader.Retire(mToRetire))
        mToRetire = nullptr;
}

void SamplePlayer::NoteOn(uint8_t note, uint8_t velocity) noexcept
{
    if (mCurrent == nullptr || mCurrent->mFrames == 0)
        return;
    SampleVoice* voice = nullptr;
    for (auto& v : mVoices)
        if (!v.mActive)
        {
            voice = &v;
            break;
        }
    if (voice == nullptr)
    {
        // Steal the quietest.
        voice = &mVoices[0];
        // Compared by envelope alone; the gain from velocity does not count. On a tie the earlier
        // voice is taken.
        for (auto& v : mVoices)
            if (v.mEnvelope < voice->mEnvelope)
                voice = &v;
    }
    const float root = std::round(kSampleParamRanges[kSampleRoot].mMin +
                                  mNorm[kSampleRoot] * (kSampleParamRanges[kSampleRoot].mMax -
                                                        kSampleParamRanges[kSampleRoot].mMin));
    voice->mActive = true;
    voice->mReleased = false;
    voice->mNote = note;
    voice->mPosition = MakePlayRange(mNorm, mCurrent->mFrames).mStart;
    // Frames of the sample to move per output frame. A note 12 above the root doubles the pitch:
    // for a 44100 Hz file at 48000 Hz output the step is 2 * 0.91875 = 1.8375.
    voice->mStep = std::pow(2.0, (double(note) - double(root)) / 12.0) * double(mCurrent->mRate) / double(mRate);
    voice->mGain = float(velocity) / 127.f;
    // The attack starts from silence, also for a stolen voice.
    voice->mEnvelope = 0.f;
}

void SamplePlayer::NoteOff(uint8_t note) noexcept
{
    // Several voices may hold the same note after repeated note-ons; one note-off releases all of
    // them. They go on sounding until Render has faded them out.
    for (auto& voice : mVoices)
        if (voice.mActive && voice.mNote == note)
            voice.mReleased = true;
}

void SamplePlayer::HandleMidi(const uint8_t bytes[3]) noexcept
{
    const NoteMessage message = ReadNoteMessage(bytes);
    if (message.mOn)
        NoteOn(message.mKey, message.mVelocity);
    else if (message.mOff)
        NoteOff(message.mKey);
    else if (message.mAllOff)
        for (auto& voice : mVoices)
            voice.mReleased = true;
}

// Adds to the buffers and does not clear them, so the caller must supply them with defined
// contents. Samples are swapped only here, before the first voice is read, so the data pointers
// hold for the whole block.
void SamplePlayer::Render(float* left, float* right, int n) noexcept
{
    SwapInLoaded();
    const SampleData* sample = mCurrent;
    if (sample == nullptr || sample->mFrames < 2 || n <= 0)
        return;
    const float level = mNorm[kSampleLevel];
    // At 48000 Hz the attack takes 96 frames, a step of 1/96 each. The release multiplies by
    // exp(-1/2400) per frame, so it falls to about 37% in 0.05 s and reaches the 1e-4 cut-off from
    // full level after about 0.46 s.
    const float attackStep = 1.f / std::max(1.f, kAttackSeconds * mRate);
    const float releaseCoef = std::exp(-1.f / std::max(1.f, kReleaseSeconds * mRate));
    const float* l = sample->mLeft.data();
    const float* r = sample->mRight.empty() ? l : sample->mRight.data();
    const SamplePlayRange range = MakePlayRange(mNorm, sample->mFrames);
    const double last = range.mEnd;
    for (auto& voice : mVoices)
    {
        if (!voice.mActive)
            continue;
        for (int i = 0; i < n; ++i)
        {
            // Tested before the end check, so that a loop reaching up to mEnd wraps instead of
            // stopping the voice. Subtracting the loop length keeps the fraction of the position,
            // which a jump to the loop start would lose.
            if (range.mLoop && voice.mPosition >= range.mLoopEnd)
                voice.mPosition -= range.mLoopEnd - range.mLoopStart;
            // Also guards the interpolation: mEnd is at most the last frame, so with 1000 frames
            // the index stays at 998 or below and index + 1 exists.
            if (voice.mPosition >= last)
            {
                voice.mActive = false;
                break;
            }
            if (voice.mReleased)
            {
                voice.mEnvelope *= releaseCoef;
                if (voice.mEnvelope < 1e-4f)
                {
                    voice.mActive = false;
                    break;
                }
            }
            else
                voice.mEnvelope = std::min(1.f, voice.mEnvelope + attackStep);
            const auto index = static_cast<size_t>(voice.mPosition);
            const float frac = static_cast<float>(voice.mPosition - double(index));
            const float gain = voice.mGain * voice.mEnvelope * level;
            left[i] += gain * (l[index] + frac * (l[index + 1] - l[index]));
            right[i] += gain * (r[index] + frac * (r[index + 1] - r[index]));
            voice.mPosition += voice.mStep;
        }
    }
}

// Keeps start <= loop start <= loop end <= end for any parameters from 0 to 1. With 1001 frames,
// an end of 0.8 gives 800, and a start of 0.9 is pulled back from 900 to 800, so the range is
// empty and a voice stops at once.
SamplePlayRange MakePlayRange(const float norm[], uint32_t frames) noexcept
{
    SamplePlayRange range;
    if (frames < 2)
        return range;
    const double last = double(frames - 1);
    // The parameters arrive clamped to 0..1 (SetParameter).
    const double end = double(norm[kSampleEnd]) * last;
    const double start = std::min(double(norm[kSampleStart]) * last, end);
    range.mStart = start;
    range.mEnd = end;
    range.mLoopStart = std::clamp(double(norm[kSampleLoopStart]) * last, start, end);
    range.mLoopEnd = std::clamp(double(norm[kSampleLoopEnd]) * last, range.mLoopStart, end);
    // A loop shorter than a frame would spin in place.
    range.mLoop = norm[kSampleLoopOn] > 0.5f && range.mLoopEnd - range.mLoopStart >= 1.0;
    return range;
}

// Cuts the voices without a release; the sample and the parameters stay.
void SamplePlayer::Reset() noexcept
{
    for (auto& voice : mVoices)
        voice.mActive = false;
}

} // namespace Solvane::Engine
