#pragma once
// A plug-in host without windows, on JUCE's own VST3 hosting, so the bundle
// is loaded exactly as JUCE-based hosts load it. Call everything from the
// thread that created the JUCE message manager.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::Tools
{

// The bundle built next to this program ("<build>/Solvane X3.vst3").
juce::File DefaultBundle();

// The plug-in classes the bundle lists (empty on failure, with the reason).
juce::OwnedArray<juce::PluginDescription> ScanBundle(const juce::File& bundle, juce::String& error);

// A prepared instance of the named class, stereo out, or null with the reason.
std::unique_ptr<juce::AudioPluginInstance> CreateInstance(const juce::File& bundle, const juce::String& name,
                                                          double sampleRate, int blockSize, juce::String& error);

// Four bars of a C major phrase at 120 beats a minute, in seconds.
juce::MidiMessageSequence BuiltInPhrase();

// The first track with notes of a MIDI file, its times in seconds.
bool LoadMidiFile(const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error);

// Called before each block with the block's first sample.
using BlockCallback = std::function<void(juce::AudioPluginInstance&, juce::int64 startSample)>;

// The longest render: ten minutes of stereo float audio stay near 200 MB.
inline constexpr double kMaxRenderSeconds = 600.0;

// False, with the reason, for a render length that is not a number of
// seconds between 0 and kMaxRenderSeconds.
bool CheckRenderLength(double seconds, juce::String& error);

// Plays the sequence (times in seconds) for the given length, block by
// block, and returns the stereo output; no samples for a length that
// CheckRenderLength refuses.
juce::AudioBuffer<float> Render(juce::AudioPluginInstance& instance, const juce::MidiMessageSequence& sequence,
                                double seconds, int blockSize, const BlockCallback& beforeBlock = {});

bool WriteWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

// Index of the host parameter with that name, -1 when none.
int FindParameter(juce::AudioPluginInstance& instance, const juce::String& name);

} // namespace Quarvin::Tools
