#include "HeadlessHost.h"

#include <cmath>
#include <limits>

namespace Quarvin::Tools
{

juce::File DefaultBundle()
{
    juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // <build>/tools/solvane-demo or <build>/tools/tests/...: look upwards.
    for (juce::File dir = exe.getParentDirectory(); dir.exists() && !dir.isRoot(); dir = dir.getParentDirectory())
    {
        juce::File candidate = dir.getChildFile("Solvane X3.vst3");
        if (candidate.isDirectory())
            return candidate;
    }
    return exe.getParentDirectory().getParentDirectory().getChildFile("Solvane X3.vst3");
}

juce::OwnedArray<juce::PluginDescription> ScanBundle(const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (!bundle.isDirectory())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return types;
    }
    juce::VST3PluginFormat format;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
        error = "the bundle lists no plug-in class: " + bundle.getFullPathName();
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> CreateInstance(const juce::File& bundle, const juce::String& name,
                                                          double sampleRate, int blockSize, juce::String& error)
{
    auto types = ScanBundle(bundle, error);
    for (auto* type : types)
    {
        if (type->name != name)
            continue;
        juce::AudioPluginFormatManager manager;
        manager.addFormat(new juce::VST3PluginFormat());
        auto instance = manager.createPluginInstance(*type, sampleRate, blockSize, error);
        if (!instance)
        {
            if (error.isEmpty())
                error = "could not create " + name;
            return nullptr;
        }
        juce::AudioProcessor::BusesLayout layout = instance->getBusesLayout();
        for (auto& output : layout.outputBuses)
            output = juce::AudioChannelSet::stereo();
        instance->setBusesLayout(layout);
        instance->setNonRealtime(true);
        instance->prepareToPlay(sampleRate, blockSize);
        return instance;
    }
    if (error.isEmpty())
        error = "no class named " + name;
    return nullptr;
}

juce::MidiMessageSequence BuiltInPhrase()
{
    juce::MidiMessageSequence phrase;
    const double beat = 0.5; // 120 beats a minute
    struct Note
    {
        int key;
        double start;
        double length;
        juce::uint8 velocity;
    };
    const Note notes[] = {
        {60, 0, 1, 100},  {64, 1, 1, 90},   {67, 2, 1, 90},  {72, 3, 1, 100}, {71, 4, 0.5, 80}, {67, 4.5, 0.5, 80},
        {69, 5, 1, 90},   {65, 6, 1, 90},   {64, 7, 1, 85},  {62, 8, 1, 90},  {59, 9, 1, 85},   {62, 10, 1, 90},
        {67, 11, 1, 100}, {48, 12, 4, 90},  {60, 12, 4, 95}, {64, 12, 4, 90}, {67, 12, 4, 90},
    };
    for (const Note& note : notes)
    {
        phrase.addEvent(juce::MidiMessage::noteOn(1, note.key, note.velocity), note.start * beat);
        phrase.addEvent(juce::MidiMessage::noteOff(1, note.key), (note.start + note.length) * beat - 0.01);
    }
    phrase.updateMatchedPairs();
    phrase.sort();
    return phrase;
}

bool LoadMidiFile(const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }
    juce::MidiFile midi;
    if (!midi.readFrom(stream))
    {
        error = "not a MIDI file: " + file.getFullPathName();
        return false;
    }
    midi.convertTimestampTicksToSeconds();
    sequence.clear();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        sequence.addSequence(*midi.getTrack(t), 0.0);
    sequence.updateMatchedPairs();
    sequence.sort();
    return true;
}

bool CheckRenderLength(double seconds, juce::String& error)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
    {
        error = "the render length is not a number of seconds";
        return false;
    }
    if (seconds > kMaxRenderSeconds)
    {
        error = "the render would last " + juce::String(seconds, 1) + " s; the longest is "
                + juce::String(kMaxRenderSeconds, 0) + " s";
        return false;
    }
    return true;
}

juce::AudioBuffer<float> Render(juce::AudioPluginInstance& instance, const juce::MidiMessageSequence& sequence,
                                double seconds, int blockSize, const BlockCallback& beforeBlock)
{
    const double sampleRate = instance.getSampleRate() > 0 ? instance.getSampleRate() : 44100.0;
    juce::String refused;
    const double wanted = seconds * sampleRate;
    const int total = CheckRenderLength(seconds, refused) && std::isfinite(wanted)
                          ? static_cast<int>(std::min(wanted, static_cast<double>(std::numeric_limits<int>::max() / 2)))
                          : 0;
    const int channels = std::max(2, std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> out(2, total);
    out.clear();
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    int next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min(blockSize, total - start);
        if (beforeBlock)
            beforeBlock(instance, start);
        midi.clear();
        const double blockEnd = (start + length) / sampleRate;
        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& message = sequence.getEventPointer(next)->message;
            if (message.getTimeStamp() >= blockEnd)
                break;
            auto offset = static_cast<int>(message.getTimeStamp() * sampleRate) - start;
            midi.addEvent(message, juce::jlimit(0, length - 1, offset));
        }
        block.setSize(channels, length, false, false, true);
        block.clear();
        instance.processBlock(block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom(ch, start, block, std::min(ch, block.getNumChannels() - 1), 0, length);
    }
    return out;
}

bool WriteWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
    if (!writer)
    {
        error = "cannot make a WAV writer";
        return false;
    }
    stream.release(); // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
    {
        error = "write failed: " + file.getFullPathName();
        return false;
    }
    return true;
}

int FindParameter(juce::AudioPluginInstance& instance, const juce::String& name)
{
    const auto& parameters = instance.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getName(256) == name)
            return i;
    return -1;
}

} // namespace Quarvin::Tools
