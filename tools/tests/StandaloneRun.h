#pragma once
// The headless host run as the standalone application on a private copy of
// the built bundle, driven through solvane-console.

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace SolvaneHostTests
{

inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Runs solvane-console with the words; returns its exit status and output.
inline int Console(const std::string& words, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((Quoted(SOLVANE_CONSOLE_EXE) + " " + words + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline juce::AudioBuffer<float> ReadWav(const std::filesystem::path& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(file.string())));
    juce::AudioBuffer<float> audio;
    if (reader)
    {
        audio.setSize(int(reader->numChannels), int(reader->lengthInSamples));
        reader->read(&audio, 0, int(reader->lengthInSamples), 0, true, true);
    }
    return audio;
}

// Left channel RMS between two times in seconds; -1 when the span is empty.
inline float Rms(const juce::AudioBuffer<float>& audio, double from, double to)
{
    const int a = std::clamp(int(from * 44100), 0, audio.getNumSamples());
    const int b = std::clamp(int(to * 44100), a, audio.getNumSamples());
    return b > a ? audio.getRMSLevel(0, a, b - a) : -1.f;
}

// A per-process folder with runtime and data folders of its own (the
// console's name is fixed) and a copy of the built bundle whose presets
// folder is empty.
class StandaloneRun
{
public:
    using Clock = std::chrono::steady_clock;

    explicit StandaloneRun(const std::string& name)
        : mDir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        namespace fs = std::filesystem;
        fs::remove_all(mDir);
        fs::create_directories(mDir / "run");
        fs::permissions(mDir / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (mDir / "run").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (mDir / "data").c_str(), 1);
        fs::create_directories(Bundle() / "Contents");
        for (const char* part : {"x86_64-linux", "Resources"})
            fs::copy(fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / part, Bundle() / "Contents" / part,
                     fs::copy_options::recursive);
        fs::create_directories(Presets());
    }
    ~StandaloneRun()
    {
        if (mHost != nullptr)
            Finish();
        std::filesystem::remove_all(mDir);
    }
    StandaloneRun(const StandaloneRun&) = delete;
    StandaloneRun& operator=(const StandaloneRun&) = delete;

    const std::filesystem::path& Dir() const { return mDir; }
    std::filesystem::path Bundle() const { return mDir / "Solvane X3.vst3"; }
    // The factory presets sit beside the resources.
    std::filesystem::path Presets() const { return Bundle() / "Contents" / "preset"; }
    // What the instance writes: settings, the preset database, user presets.
    std::filesystem::path UserData() const { return mDir / "data" / "Quarvin" / "Solvane X3"; }
    std::filesystem::path UserPresets() const { return UserData() / "preset"; }
    std::filesystem::path Wav() const { return mDir / "out.wav"; }
    // What the host printed after its first line, once it has finished.
    const std::string& Rest() const { return mRest; }

    // The command that runs the host for the given seconds with more
    // arguments; a host that hangs is killed well after its end.
    std::string Command(int seconds, const std::string& more = {}) const
    {
        return mPrefix + "timeout -s KILL " + std::to_string(seconds + 20) + " " + Quoted(SOLVANE_DEMO_EXE) +
               " --standalone " + Quoted(Wav().string()) + " --seconds " + std::to_string(seconds) + " --bundle " +
               Quoted(Bundle().string()) + more;
    }

    // Words run before the host's command (which they get as arguments).
    void SetCommandPrefix(const std::string& prefix) { mPrefix = prefix; }

    // Starts the host for the given seconds; the answer is its first line.
    std::string Start(int seconds, const std::string& more = {})
    {
        const std::string command = Command(seconds, more);
        mHost = ::popen(command.c_str(), "r");
        if (mHost == nullptr)
            return {};
        char line[256] = {};
        const bool read = std::fgets(line, sizeof(line), mHost) != nullptr;
        mReady = Clock::now();
        return read ? line : std::string();
    }

    // Seconds since the host was ready: the position in the written wav.
    double Since() const { return std::chrono::duration<double>(Clock::now() - mReady).count(); }
    void SleepUntil(double seconds) const
    {
        std::this_thread::sleep_until(mReady + std::chrono::milliseconds(int(seconds * 1000)));
    }

    // Waits for the host's end; true when it exited cleanly.
    bool Finish()
    {
        char line[256];
        while (std::fgets(line, sizeof(line), mHost) != nullptr)
            mRest += line;
        const int status = ::pclose(mHost);
        mHost = nullptr;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::filesystem::path mDir;
    std::string mPrefix;
    FILE* mHost = nullptr;
    std::string mRest;
    Clock::time_point mReady;
};

} // namespace SolvaneHostTests
