#pragma once
// The plug-in's editor in a window of the headless host, for screenshots and
// tests under an X server (Xvfb). Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Quarvin::Tools
{

// A top-level window holding the editor of an instance, at the top-left
// corner of the screen.
class EditorWindow : public juce::Component
{
public:
    explicit EditorWindow(std::unique_ptr<juce::AudioProcessorEditor> editor);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& GetEditor() { return *mEditor; }
    // The X11 window id of this window.
    unsigned long GetWindowId() const;
    void resized() override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
};

// Opens the editor; null with the reason when the instance has none.
std::unique_ptr<EditorWindow> OpenEditor(juce::AudioPluginInstance& instance, juce::String& error);

// Runs the host's messages (and with them the plug-in's run-loop timers)
// for a while.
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
