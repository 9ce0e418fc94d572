#pragma once
// The headless host as a standalone application: it keeps one instance
// playing in real time, asks it for its command console, and plays the MIDI
// messages the console sends it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Quarvin::Tools
{

// What the application plays with, as its audio settings window lists it:
// it plays into a file, with no audio or MIDI device of its own.
struct StandaloneSettings
{
    juce::File output; // the WAV file written at the end; none when nothing is kept
    double sampleRate = 0;
    int blockSize = 0;
    juce::File bundle; // the product's fonts come from its resources
};

// Plays the instance in real time for the given length (until stop is set
// when seconds is 0) and returns what it played. The console serves
// consoleName (the plug-in's default when empty); ready is called with the
// name once it serves. False, with the reason, when the plug-in offers no
// standalone link or its console could not start.
// The same in three steps, for a host whose message thread runs an editor
// while another thread plays: Start and the destructor on the message
// thread, Play on the audio thread.
class StandaloneSession
{
public:
    StandaloneSession();
    ~StandaloneSession();
    StandaloneSession(const StandaloneSession&) = delete;
    StandaloneSession& operator=(const StandaloneSession&) = delete;

    // Links the instance and starts its console; false with the reason.
    bool Start(juce::AudioPluginInstance& instance, const juce::String& consoleName, juce::String& error);
    // The name the console serves, once started.
    juce::String GetConsoleName() const;
    // What the settings window lists, from then on.
    void SetSettings(const StandaloneSettings& settings);
    // Plays in real time as RunStandalone does, after a successful Start,
    // and keeps the first keepSeconds of it (at most ten minutes).
    void Play(juce::AudioPluginInstance& instance, double seconds, double keepSeconds, int blockSize,
              const std::atomic<bool>& stop, juce::AudioBuffer<float>& played);

private:
    struct Link;
    struct Settings;
    std::unique_ptr<Link> mLink;
    // The message the menu entry posts holds it weakly: it may come after the session.
    std::shared_ptr<Settings> mSettings;
};

bool RunStandalone(juce::AudioPluginInstance& instance, double seconds, int blockSize,
                   const std::atomic<bool>& stop, const juce::String& consoleName,
                   const std::function<void(const juce::String&)>& ready, juce::AudioBuffer<float>& played,
                   juce::String& error);

} // namespace Quarvin::Tools
