#pragma once
// Whether JUCE's timer thread runs in this process: once started it wakes ten
// times a second for good, so work that goes on without an editor keeps to
// the message thread's own timers.

#include <filesystem>
#include <fstream>
#include <string>

inline bool JuceTimerThreadRuns()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "JUCE Timer")
            return true;
    }
    return false;
}
