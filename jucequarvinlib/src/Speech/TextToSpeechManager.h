#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Quarvin::Accessibility
{

// The rules of what is spoken and when: repeats within five seconds are
// dropped, a pending context prefix goes before the next text, and a delayed
// text waits until the previous one had time to be said. The speaking itself
// is PlatformSpeak. Message thread only.
class ITextToSpeechManager : public juce::Timer
{
public:
    ~ITextToSpeechManager() override = default;

    void Speak(const std::string& text);
    void SetPrefix(const std::string& prefix);
    void SpeakDelayed(const std::string& text, int32_t delayMs);
    void SetEnabled(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }

    void timerCallback() override;

    const std::string& GetLastText() const { return mLastText; }
    const std::optional<std::string>& GetDelayedText() const { return mDelayedText; }

protected:
    virtual void PlatformSpeak(const std::string& text) = 0;
    // Microseconds of the system clock; tests replace it.
    virtual int64_t NowMicros() const;

private:
    std::string mLastText;
    int64_t mLastTime = 0;
    std::string mPrefix;
    bool mPrefixPending = false;
    std::optional<std::string> mDelayedText;
    bool mEnabled = false;
};

// Speaks through espeak-ng: one engine per process on a worker thread of its
// own, so the caller never waits. Without an audio device, or when the
// library does not start, speaking is a silent no-op (logged once).
class EspeakTextToSpeechManager : public ITextToSpeechManager
{
public:
    EspeakTextToSpeechManager() = default;
    ~EspeakTextToSpeechManager() override;

protected:
    void PlatformSpeak(const std::string& text) override;
};

// The process's speech engine.
namespace SpeechEngine
{
enum class EState
{
    kStarting,
    kAvailable,
    kUnavailable,
};
// Starts the engine (once) and hands it the latest text; returns at once.
void Say(const std::string& text);
EState GetState();
// Waits (for tests and shutdown) until the engine has started or failed.
EState WaitUntilStarted(int timeoutMs);
// Texts handed to the synthesizer since the engine started.
int64_t GetSpokenCount();
}  // namespace SpeechEngine

}  // namespace Quarvin::Accessibility
