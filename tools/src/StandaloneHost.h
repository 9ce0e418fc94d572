#pragma once
// The headless host as a standalone application: it keeps one instance
// playing in real time, asks it for its command console, and plays the MIDI
// messages the console sends it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace Quarvin::Tools
{

// Plays the instance in real time for the given length (until stop is set
// when seconds is 0) and returns what it played. The console serves
// consoleName (the plug-in's default when empty); ready is called with the
// name once it serves. False, with the reason, when the plug-in offers no
// standalone link or its console could not start.
bool RunStandalone(juce::AudioPluginInstance& instance, double seconds, int blockSize,
                   const std::atomic<bool>& stop, const juce::String& consoleName,
                   const std::function<void(const juce::String&)>& ready, juce::AudioBuffer<float>& played,
                   juce::String& error);

} // namespace Quarvin::Tools
