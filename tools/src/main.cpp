// solvane-demo: plays the instrument through the built bundle into a WAV file.
//   solvane-demo <out.wav> [--midi file.mid] [--bundle path] [--seconds n]
//   solvane-demo --list [--bundle path]   prints the class and its parameters
//   solvane-demo --standalone [out.wav] [--seconds n] [--bundle path] [--console name]
//       runs as the standalone host in real time (until interrupted, or for n
//       seconds) with the command console started under the name (the
//       plug-in's default otherwise); solvane-console [--server name] drives it.
//       --editor also opens the editor in a window of its own, and the host
//       runs until that window closes (or n seconds, or an interrupt); its
//       settings menu's "Audio Midi Settings" lists the file, the rate, the
//       block size and the MIDI input (the console) the host plays with.
//   solvane-demo --screenshot out.png [--gui file.xml] [--set name=value]...
//                [--size WxH] [--bundle path]
//       opens the editor (an X server is needed, e.g. under xvfb-run) and
//       writes what its window shows. --gui builds that interface file in
//       place of the instrument's (exit 1 with the builder's message when it
//       does not build); --set gives a parameter a value, as the plug-in
//       writes it, before the shot; --size sets the window's size.
//       --check (with --gui) builds the file as a check build: the element
//       names it uses go to "usedcomponents_<name>.csv" beside it, and the
//       files it includes are listed, one "used <path>" line each.

#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"
#include "StandaloneHost.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 256;

std::atomic<bool> gStop{false};

// Read by the plug-in's editor (see its ControllerEditor): the interface
// file to build, and where it reports the build.
constexpr const char* kGuiFileVariable = "SOLVANE_GUI_FILE";
constexpr const char* kGuiReportVariable = "SOLVANE_GUI_REPORT";
constexpr const char* kGuiCheckVariable = "SOLVANE_GUI_CHECK";
constexpr int kMaxWindowSide = 16384;

struct ScreenshotOptions
{
    juce::String out;
    juce::String gui;
    std::vector<std::pair<juce::String, juce::String>> values;
    int width = 0;
    int height = 0;
    bool check = false;
};

int Usage()
{
    std::cerr << "usage: solvane-demo <out.wav> [--midi file.mid] [--bundle path] [--seconds n]\n"
                 "       solvane-demo --list [--bundle path]\n"
                 "       solvane-demo --standalone [out.wav] [--editor] [--seconds n] [--bundle path] [--console name]\n"
                 "       solvane-demo --screenshot out.png [--gui file.xml [--check]] [--set name=value]... [--size WxH]"
                 " [--bundle path]\n";
    return 2;
}

bool WritePlayed(const juce::String& out, const juce::AudioBuffer<float>& played)
{
    juce::String error;
    if (out.isNotEmpty() && !Quarvin::Tools::WriteWav(juce::File::getCurrentWorkingDirectory().getChildFile(out),
                                                      played, kSampleRate, error))
    {
        std::cerr << error << "\n";
        return false;
    }
    return true;
}

// The editor on the message thread, the instrument on an audio thread of its
// own, as in a host; the console serves both.
int StandaloneWithEditor(juce::AudioPluginInstance& instance, const juce::File& bundle, const juce::String& out,
                         double seconds, const juce::String& consoleName)
{
    juce::String error;
    Quarvin::Tools::StandaloneSession session;
    if (!session.Start(instance, consoleName, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    // The editor's settings menu opens the window that lists these.
    Quarvin::Tools::StandaloneSettings settings;
    if (out.isNotEmpty())
        settings.output = juce::File::getCurrentWorkingDirectory().getChildFile(out);
    settings.sampleRate = kSampleRate;
    settings.blockSize = kBlockSize;
    settings.bundle = bundle;
    session.SetSettings(settings);
    auto window = Quarvin::Tools::OpenEditor(instance, error, true);
    if (!window)
    {
        std::cerr << error << "\n";
        return 1;
    }
    bool closed = false;
    window->onCloseRequest = [&closed] { closed = true; };
    std::cout << "console ready: " << session.GetConsoleName() << std::endl;
    std::cout << "editor window: " << window->GetWindowId() << std::endl;

    juce::AudioBuffer<float> played;
    std::atomic<bool> stopAudio{false};
    std::atomic<bool> audioDone{false};
    // Until the window closes, unless a length was given; a file keeps at
    // most the first ten minutes.
    const double keep = out.isEmpty() ? 0.0 : (seconds > 0 ? seconds : 600.0);
    std::thread audio([&] {
        session.Play(instance, seconds, keep, kBlockSize, stopAudio, played);
        audioDone.store(true);
    });
    while (!closed && !gStop.load() && !audioDone.load())
        Quarvin::Tools::RunMessageLoop(20);
    stopAudio.store(true);
    audio.join();
    std::cout << (closed ? "editor closed" : "stopped") << std::endl;
    window.reset();
    return WritePlayed(out, played) ? 0 : 1;
}

int Standalone(const juce::File& bundle, const juce::String& out, double seconds, const juce::String& consoleName,
               bool editor)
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
    if (editor)
    {
        const int result = StandaloneWithEditor(*instance, bundle, out, seconds, consoleName);
        instance->releaseResources();
        return result;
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
    return WritePlayed(out, played) ? 0 : 1;
}

// "WxH", both sides from 1 to kMaxWindowSide.
bool ParseSize(const juce::String& text, int& width, int& height)
{
    const juce::String w = text.upToFirstOccurrenceOf("x", false, false);
    const juce::String h = text.fromFirstOccurrenceOf("x", false, false);
    const auto side = [](const juce::String& digits, int& value) {
        if (digits.isEmpty() || digits.length() > 5 || !digits.containsOnly("0123456789"))
            return false;
        value = digits.getIntValue();
        return value >= 1 && value <= kMaxWindowSide;
    };
    return side(w, width) && side(h, height);
}

juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(256) == name)
            return parameter;
    return nullptr;
}

// The first line of the editor's report says whether the interface built;
// a check build's "used" lines follow, whichever the answer.
bool ReadGuiReport(const juce::File& report, juce::String& error, juce::StringArray& used)
{
    juce::StringArray lines;
    report.readLines(lines);
    if (lines.isEmpty() || (lines[0] != "built" && lines[0] != "failed"))
    {
        error = "the plug-in did not report on the interface file";
        return false;
    }
    for (int i = lines.size(); --i >= 1;)
        if (lines[i].startsWith("used "))
        {
            used.insert(0, lines[i]);
            lines.remove(i);
        }
    if (lines[0] == "built")
        return true;
    lines.remove(0);
    lines.removeEmptyStrings();
    error = "the interface file does not build: " + lines.joinIntoString("\n");
    return false;
}

int Screenshot(const juce::File& bundle, const ScreenshotOptions& options)
{
    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    juce::TemporaryFile report(".txt");
    if (options.gui.isNotEmpty())
    {
        const juce::File gui = cwd.getChildFile(options.gui);
        if (!gui.existsAsFile())
        {
            std::cerr << "no interface file " << gui.getFullPathName() << "\n";
            return 1;
        }
        setenv(kGuiFileVariable, gui.getFullPathName().toRawUTF8(), 1);
        setenv(kGuiReportVariable, report.getFile().getFullPathName().toRawUTF8(), 1);
        if (options.check)
            setenv(kGuiCheckVariable, "1", 1);
    }
    juce::String error;
    auto instance = Quarvin::Tools::CreateInstance(bundle, "Solvane X3", kSampleRate, kBlockSize, error);
    if (!instance)
    {
        std::cerr << error << "\n";
        return 1;
    }
    for (const auto& [name, value] : options.values)
        if (FindParameter(*instance, name) == nullptr)
        {
            std::cerr << "no parameter named " << name << " (see --list)\n";
            return 2;
        }
    auto window = Quarvin::Tools::OpenEditor(*instance, error);
    bool written = false;
    bool built = true;
    if (window)
    {
        for (const auto& [name, value] : options.values)
        {
            auto* parameter = FindParameter(*instance, name);
            parameter->setValueNotifyingHost(parameter->getValueForText(value));
            std::cout << "set " << name << " = " << parameter->getCurrentValueAsText() << "\n";
        }
        if (options.width > 0)
            window->setSize(options.width, options.height);
        // Long enough for the interface's timers; then whatever is still
        // waiting to be painted is painted now, so a loaded machine that
        // has not reached the first paint yet gives the same picture.
        Quarvin::Tools::PumpMessages(1500);
        if (auto* peer = window->getPeer())
            peer->performAnyPendingRepaintsNow();
        Quarvin::Tools::PumpMessages(50);
        if (options.gui.isNotEmpty())
        {
            juce::StringArray used;
            built = ReadGuiReport(report.getFile(), error, used);
            for (const auto& line : used)
                std::cout << line << "\n";
        }
        juce::String writeError;
        written = Quarvin::Tools::WriteWindowScreenshot(window->GetWindowId(), cwd.getChildFile(options.out),
                                                        writeError);
        if (built && !written)
            error = writeError;
        window.reset();
    }
    instance->releaseResources();
    instance.reset();
    if (!built || !written)
    {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "wrote " << options.out << "\n";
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
    bool editor = false;
    ScreenshotOptions screenshot;
    juce::String consoleName;
    double seconds = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--list")
            list = true;
        else if (arg == "--standalone")
            standalone = true;
        else if (arg == "--editor")
            editor = true;
        else if (arg == "--console" && i + 1 < argc)
            consoleName = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot.out = argv[++i];
        else if (arg == "--gui" && i + 1 < argc)
            screenshot.gui = argv[++i];
        else if (arg == "--check")
            screenshot.check = true;
        else if (arg == "--set" && i + 1 < argc)
        {
            const juce::String assignment(argv[++i]);
            if (!assignment.containsChar('='))
                return Usage();
            screenshot.values.emplace_back(assignment.upToFirstOccurrenceOf("=", false, false),
                                           assignment.fromFirstOccurrenceOf("=", false, false));
        }
        else if (arg == "--size" && i + 1 < argc)
        {
            if (!ParseSize(argv[++i], screenshot.width, screenshot.height))
                return Usage();
        }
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
    if (editor && !standalone)
        return Usage();
    if (standalone)
        return Standalone(bundle, out, seconds, consoleName, editor);
    const bool screenshotOptions = screenshot.gui.isNotEmpty() || !screenshot.values.empty() || screenshot.width > 0 ||
                                   screenshot.check;
    if ((screenshot.out.isEmpty() && screenshotOptions) || (screenshot.check && screenshot.gui.isEmpty()))
        return Usage();
    if (screenshot.out.isNotEmpty())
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
