// solvane-demo: plays the instrument through the built bundle into a WAV file.
//   solvane-demo <out.wav> [--midi file.mid] [--bundle path] [--seconds n]
//   solvane-demo --list [--bundle path]   prints the class and its parameters
//   solvane-demo --standalone [out.wav] [--seconds n] [--bundle path] [--console name]
//       runs as the standalone host in real time (until interrupted, or for n
//       seconds) with the command console started under the name (the
//       plug-in's default otherwise); solvane-console [--server name] drives it.
//   solvane-demo --screenshot out.png [--bundle path]
//       opens the editor (an X server is needed, e.g. under xvfb-run) and
//       writes what its window shows.

#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"
#include "StandaloneHost.h"

#include <atomic>
#include <csignal>

#include <iostream>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 256;

std::atomic<bool> gStop{false};

int Usage()
{
    std::cerr << "usage: solvane-demo <out.wav> [--midi file.mid] [--bundle path] [--seconds n]\n"
                 "       solvane-demo --list [--bundle path]\n"
                 "       solvane-demo --standalone [out.wav] [--seconds n] [--bundle path] [--console name]\n"
                 "       solvane-demo --screenshot out.png [--bundle path]\n";
    return 2;
}

int Standalone(const juce::File& bundle, const juce::String& out, double seconds, const juce::String& consoleName)
{
    std::signal(SIGINT, [](int) { gStop.store(true); });
    std::signal(SIGTERM, [](int) { gStop.store(true); });
    juce::String error;
    auto instance = Quarvin::Tools::CreateInstance(bundle, "Solvane X3", kSampleRate, kBlockSize, error);
    if (!instance)
    {
        std::cerr << error << "\n";
        return 1;
    }
    juce::AudioBuffer<float> played;
    const bool ran = Quarvin::Tools::RunStandalone(
        *instance, out.isEmpty() ? seconds : std::max(seconds, 0.1), kBlockSize, gStop, consoleName,
        [](const juce::String& name) { std::cout << "console ready: " << name << std::endl; }, played, error);
    instance->releaseResources();
    instance.reset();
    if (!ran)
    {
        std::cerr << error << "\n";
        return 1;
    }
    if (out.isNotEmpty() && !Quarvin::Tools::WriteWav(juce::File::getCurrentWorkingDirectory().getChildFile(out),
                                                      played, kSampleRate, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

int Screenshot(const juce::File& bundle, const juce::String& out)
{
    juce::String error;
    auto instance = Quarvin::Tools::CreateInstance(bundle, "Solvane X3", kSampleRate, kBlockSize, error);
    if (!instance)
    {
        std::cerr << error << "\n";
        return 1;
    }
    auto window = Quarvin::Tools::OpenEditor(*instance, error);
    bool written = false;
    if (window)
    {
        // Long enough for the first paint and the interface's timers.
        Quarvin::Tools::PumpMessages(1500);
        written = Quarvin::Tools::WriteWindowScreenshot(
            window->GetWindowId(), juce::File::getCurrentWorkingDirectory().getChildFile(out), error);
        window.reset();
    }
    instance->releaseResources();
    instance.reset();
    if (!written)
    {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "wrote " << out << "\n";
    return 0;
}

int List(const juce::File& bundle)
{
    juce::String error;
    auto types = Quarvin::Tools::ScanBundle(bundle, error);
    if (types.isEmpty())
    {
        std::cerr << error << "\n";
        return 1;
    }
    for (auto* type : types)
        std::cout << "class\t" << type->name << "\t" << type->category << "\t" << type->manufacturerName << "\t"
                  << type->version << "\t" << (type->isInstrument ? "instrument" : "effect") << "\n";
    auto instance = Quarvin::Tools::CreateInstance(bundle, types[0]->name, kSampleRate, kBlockSize, error);
    if (!instance)
    {
        std::cerr << error << "\n";
        return 1;
    }
    for (auto* parameter : instance->getParameters())
        std::cout << "param\t" << parameter->getName(256) << "\t" << parameter->getText(0.f, 64) << "\t"
                  << parameter->getText(1.f, 64) << "\t" << parameter->getDefaultValue() << "\n";
    instance->releaseResources();
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    Quarvin::Tools::InstallLenientX11ErrorHandler();
    juce::File bundle = Quarvin::Tools::DefaultBundle();
    juce::String out, midiPath;
    bool list = false;
    bool standalone = false;
    juce::String screenshot;
    juce::String consoleName;
    double seconds = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--list")
            list = true;
        else if (arg == "--standalone")
            standalone = true;
        else if (arg == "--console" && i + 1 < argc)
            consoleName = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (arg == "--midi" && i + 1 < argc)
            midiPath = argv[++i];
        else if (arg == "--bundle" && i + 1 < argc)
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::String(argv[++i]).getDoubleValue();
        else if (!arg.startsWith("--") && out.isEmpty())
            out = arg;
        else
            return Usage();
    }
    if (list)
        return List(bundle);
    if (standalone)
        return Standalone(bundle, out, seconds, consoleName);
    if (screenshot.isNotEmpty())
        return Screenshot(bundle, screenshot);
    if (out.isEmpty())
        return Usage();

    juce::String error;
    juce::MidiMessageSequence sequence = Quarvin::Tools::BuiltInPhrase();
    if (midiPath.isNotEmpty() &&
        !Quarvin::Tools::LoadMidiFile(juce::File::getCurrentWorkingDirectory().getChildFile(midiPath), sequence,
                                      error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    if (seconds <= 0)
        seconds = sequence.getEndTime() + 2.0; // let the release ring out
    if (!Quarvin::Tools::CheckRenderLength(seconds, error))
    {
        std::cerr << (midiPath.isNotEmpty() ? "refused " + midiPath + ": " : juce::String()) << error << "\n";
        return 1;
    }
    auto instance = Quarvin::Tools::CreateInstance(bundle, "Solvane X3", kSampleRate, kBlockSize, error);
    if (!instance)
    {
        std::cerr << error << "\n";
        return 1;
    }
    juce::AudioBuffer<float> audio = Quarvin::Tools::Render(*instance, sequence, seconds, kBlockSize);
    instance->releaseResources();
    instance.reset();

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(out);
    if (!Quarvin::Tools::WriteWav(file, audio, kSampleRate, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "wrote " << file.getFullPathName() << " (" << audio.getNumSamples() / kSampleRate << " s, peak "
              << audio.getMagnitude(0, audio.getNumSamples()) << ")\n";
    return 0;
}
