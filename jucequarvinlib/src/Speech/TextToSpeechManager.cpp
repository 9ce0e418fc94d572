/*
 * Decides which texts are spoken and says them through espeak-ng without blocking the caller.
 * Speak filters a text and passes it to PlatformSpeak, which hands it to the process-wide Engine;
 * SpeakDelayed reaches Speak later through the timer. The Engine holds a single pending text,
 * which its worker thread takes out and synthesizes. The worker makes the espeak-ng calls itself,
 * from initialisation to termination, so the library is used from one thread.
 */
#include "Speech/TextToSpeechManager.h"

#include "CLog.h"

#include <alsa/asoundlib.h>
#include <espeak-ng/espeak_ng.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Quarvin::Accessibility
{

namespace
{
constexpr int64_t kRepeatWindowMicros = 5000000;
constexpr int64_t kMillisPerByte = 85;
constexpr int64_t kMillisSlack = 300;
}  // namespace

int64_t ITextToSpeechManager::NowMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void ITextToSpeechManager::Speak(const std::string& text)
{
    if (!mEnabled)
        return;
    const int64_t now = NowMicros();
    // A dropped repeat does not renew mLastTime, so a text sent every second is spoken again once
    // five seconds have passed since it was last let through.
    if (text == mLastText && now - mLastTime < kRepeatWindowMicros)
        return;
    mLastTime = now;
    mLastText = text;
    std::string toSay = text;
    // This comes after the repeat check, so a dropped text does not use up the prefix. mLastText
    // holds the text without the prefix, which keeps later comparisons independent of it.
    if (mPrefixPending)
    {
        toSay = mPrefix + " " + text;
        mPrefixPending = false;
    }
    PlatformSpeak(toSay);
    CLog::Log("accessibility", CLog::kNotice, "[Speak] ", text);
}

void ITextToSpeechManager::SetPrefix(const std::string& prefix)
{
    // Setting the same prefix again must not make it pending, or it would be spoken before every
    // text instead of once per change.
    if (prefix == mPrefix)
        return;
    mPrefix = prefix;
    mPrefixPending = true;
}

void ITextToSpeechManager::SpeakDelayed(const std::string& text, int32_t delayMs)
{
    if (!mEnabled)
        return;
    // A newer delayed text replaces the waiting one and starts the delay afresh.
    mDelayedText = text;
    stopTimer();
    startTimer(delayMs);
}

void ITextToSpeechManager::timerCallback()
{
    // A juce::Timer keeps firing until it is stopped, so each path through here stops it.
    if (!mDelayedText)
    {
        stopTimer();
        return;
    }
    const int64_t elapsedMs = (NowMicros() - mLastTime) / 1000;
    // Estimates how long the previous text takes to say: 20 bytes need 85 * 20 + 300 = 2000 ms. If
    // 500 ms have passed, the timer is set for the remaining 1500 ms and the check runs again.
    const int64_t neededMs = kMillisPerByte * int64_t(mLastText.size()) + kMillisSlack;
    if (elapsedMs < neededMs)
    {
        stopTimer();
        startTimer(int(neededMs - elapsedMs));
        return;
    }
    // Speak applies its own checks again, so nothing is said if speaking was disabled during the
    // wait or the text repeats the last one.
    Speak(*mDelayedText);
    stopTimer();
}

// ---- the espeak-ng engine

namespace SpeechEngine
{
namespace
{
// A sound card, or a sound server that may have one.
bool HasAudioOutput()
{
    // snd_card_next started with -1 yields the first card, and leaves -1 when there is none.
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0)
        return true;
    if (std::getenv("PULSE_SERVER") != nullptr)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The error_code overload returns false instead of throwing; an exception escaping on the
    // worker thread would end the process.
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", error);
}

// mMutex guards mPending and mStop; mState and mSpoken are atomic so that they can be read without
// it.
class Engine
{
public:
    Engine() : mWorker([this] { Run(); }) {}
    ~Engine()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mWorker.join();
    }

    void Say(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mPending = text;  // the latest text replaces one not yet said
        }
        // Both the worker and callers of WaitUntilStarted sleep on mWake, so notifying just one
        // could wake the wrong thread and leave the text waiting.
        mWake.notify_all();
    }

    EState State() const { return mState.load(); }

    EState WaitUntilStarted(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // On a timeout the result is still kStarting.
        mWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mState != EState::kStarting; });
        return mState;
    }

    int64_t Spoken() const { return mSpoken.load(); }

private:
    bool Start()
    {
        if (!HasAudioOutput())
        {
            CLog::Log("accessibility", CLog::kWarning, "[Speak] no audio output, speaking is off");
            return false;
        }
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        // Each step runs only if the one before succeeded, so status keeps the first failure for
        // the log message below.
        if (status == ENS_OK)
            status = espeak_ng_InitializeOutput(espeak_ng_OUTPUT_MODE(ENOUTPUT_MODE_SYNCHRONOUS | ENOUTPUT_MODE_SPEAK_AUDIO),
                                                0, nullptr);
        if (status == ENS_OK)
            status = espeak_ng_SetVoiceByName("en");
        if (status == ENS_OK)
            return true;
        char message[256] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof(message));
        CLog::Log("accessibility", CLog::kWarning, "[Speak] text to speech unavailable, speaking is off: ", message);
        return false;
    }

    void Run()
    {
        bool started = Start();
        {
            // Changing the state under the lock keeps WaitUntilStarted from missing the
            // notification between testing its condition and going to sleep.
            std::lock_guard<std::mutex> lock(mMutex);
            mState = started ? EState::kAvailable : EState::kUnavailable;
        }
        mWake.notify_all();
        for (;;)
        {
            std::string text;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [this] { return mStop || mPending.has_value(); });
                // Tested before the text is taken, so a text still pending at shutdown is
                // discarded and the destructor waits at most for the one being spoken.
                if (mStop)
                    break;
                // The text is moved out under the lock but spoken after its release, so Say does
                // not wait for speech to finish.
                text = std::move(*mPending);
                mPending.reset();
            }
            // Without a working engine the loop goes on taking and discarding texts until it is
            // told to stop.
            if (!started)
                continue;
            // Plain text only: no SSML, no phoneme input.
            const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                                 espeakCHARS_UTF8, nullptr, nullptr);
            if (status == ENS_OK)
                espeak_ng_Synchronize();
            if (status != ENS_OK)
            {
                // The device went away: stay quiet from now on.
                CLog::Log("accessibility", CLog::kWarning, "[Speak] speech output failed, speaking is off");
                espeak_ng_Terminate();
                // Also keeps the end of Run from terminating the library a second time.
                started = false;
                mState = EState::kUnavailable;
                continue;
            }
            ++mSpoken;
        }
        if (started)
            espeak_ng_Terminate();
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::optional<std::string> mPending;
    bool mStop = false;
    std::atomic<EState> mState{EState::kStarting};
    std::atomic<int64_t> mSpoken{0};
    std::thread mWorker;  // last: starts once everything else exists
};

std::mutex gEngineMutex;
std::unique_ptr<Engine> gEngine;

// The engine is created on first use, so even GetState starts the worker and may return kStarting.
Engine& GetEngine()
{
    std::lock_guard<std::mutex> lock(gEngineMutex);
    if (!gEngine)
        gEngine = std::make_unique<Engine>();
    return *gEngine;
}
}  // namespace

void Say(const std::string& text)
{
    GetEngine().Say(text);
}

EState GetState()
{
    return GetEngine().State();
}

EState WaitUntilStarted(int timeoutMs)
{
    return GetEngine().WaitUntilStarted(timeoutMs);
}

int64_t GetSpokenCount()
{
    return GetEngine().Spoken();
}
}  // namespace SpeechEngine

EspeakTextToSpeechManager::~EspeakTextToSpeechManager()
{
    // The timer must stop while this class still exists, because its callback can lead to
    // PlatformSpeak, which is pure virtual in the base.
    stopTimer();
}

void EspeakTextToSpeechManager::PlatformSpeak(const std::string& text)
{
    SpeechEngine::Say(text);
}

}  // namespace Quarvin::Accessibility
