#pragma once
// How the project views reach the project controller: through the preset
// manager's browser, which makes it once the playlists exist. Until then a
// view asks again on a timer.

#include <juce_events/juce_events.h>

#include <functional>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class PlaylistController;
class ProjectController;

// Null when the browser or its projects do not exist (yet).
ProjectController* FindProjects(IPresetManager* manager);
PlaylistController* FindProjectPlaylists(IPresetManager* manager);
// Throws std::runtime_error when the manager has no preset browser.
void RequireBrowser(IPresetManager* manager);

// Runs body; an exception is logged, never passed on (event handlers).
void GuardProjectEvent(const char* what, const std::function<void()>& body);

// Runs attempt every interval until it returns true.
class ProjectBindRetry : private juce::Timer
{
public:
    static constexpr int kIntervalMs = 250;
    explicit ProjectBindRetry(std::function<bool()> attempt) : mAttempt(std::move(attempt)) {}
    ~ProjectBindRetry() override { stopTimer(); }
    // Tries at once, then on the timer.
    void Start();
    void Stop() { stopTimer(); }
    bool IsWaiting() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    std::function<bool()> mAttempt;
};

} // namespace Quarvin::JuceQuarvinLib
