#pragma once
// The plug-in's editor in a window of the headless host, for screenshots and
// tests under an X server (Xvfb). Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Quarvin::Tools
{

// A top-level window holding the editor of an instance, at the top-left
// corner of the screen.
class EditorWindow : public juce::Component
{
public:
    // decorated: a window of the desktop's own with a title bar and a close
    // button (the host's frame), for a person; otherwise a bare window at the
    // top-left corner, for tests that read its pixels.
    explicit EditorWindow(std::unique_ptr<juce::AudioProcessorEditor> editor, bool decorated = false);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& GetEditor() { return *mEditor; }
    // The X11 window id of this window.
    unsigned long GetWindowId() const;
    void resized() override;
    // Called when the desktop asks the window to close (its close button).
    std::function<void()> onCloseRequest;
    void userTriedToCloseWindow() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    // A person's window takes the size the editor chooses (its zoom menu).
    bool mFollowEditor = false;
};

// Opens the editor; null with the reason when the instance has none.
std::unique_ptr<EditorWindow> OpenEditor(juce::AudioPluginInstance& instance, juce::String& error,
                                         bool decorated = false);

// Runs the host's messages (and with them the plug-in's run-loop timers)
// for a while of this thread's own time: longer on a loaded machine.
void PumpMessages(int milliseconds);
// The same, asleep between events as a host's loop is (PumpMessages polls).
void RunMessageLoop(int milliseconds);

// Writes what the screen shows of a window, its children included, as PNG.
bool WriteWindowScreenshot(unsigned long windowId, const juce::File& file, juce::String& error);

// Runs xdotool with its arguments (no shell); false when it failed.
bool Xdotool(const juce::StringArray& arguments);
// The colour of one screen pixel of a window (window coordinates); false
// without an X server.
bool ReadWindowPixel(unsigned long windowId, int x, int y, juce::Colour& colour);

} // namespace Quarvin::Tools
