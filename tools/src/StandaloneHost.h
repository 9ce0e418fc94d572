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
// when seconds is 0) and returns what it played. ready is called once the
// console has been asked for. False, with the reason, when the plug-in offers
// no standalone link.
bool RunStandalone(juce::AudioPluginInstance& instance, double seconds, int blockSize,
                   const std::atomic<bool>& stop, const std::function<void()>& ready,
                   juce::AudioBuffer<float>& played, juce::String& error);

} // namespace Quarvin::Tools
