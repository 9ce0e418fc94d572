#pragma once
// The interface's file chooser: a window of the editor's own look over the
// editor, holding JUCE's file browser. It opens inside the interface's root
// view, so it follows the zoom and cannot fall behind the host's window, and
// darkens and blocks the page under it. Asynchronous: LaunchAsync returns at
// once; the callback hears the choice once the window has closed, with no
// file when it was cancelled (its close button, Cancel or Escape). Saving
// over an existing file is asked first, in the same window. Message thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class FileDialogWindow;

class FileDialog
{
public:
    using Callback = std::function<void(const FileDialog&)>;

    // patterns: wildcards separated by semicolons ("*.wav;*.aif"), as
    // juce::FileChooser takes them. initial: the folder to start in, or a
    // file whose folder it is and whose name is proposed.
    FileDialog(const juce::String& title, const juce::File& initial, const juce::String& patterns);
    // An open window goes without calling back.
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // flags: juce::FileBrowserComponent's (open or save mode, files and/or
    // folders, several items, warnAboutOverwriting). over: a component of
    // the interface; the window opens in its root view. Without one the
    // window opens on the desktop. A window still open is replaced, without
    // calling back.
    void LaunchAsync(juce::Component* over, int flags, Callback callback);

    // Save mode: a name typed without any of these extensions (";"
    // separated, the first is the default) gets the first before the window
    // asks about replacing and in the answer.
    void SetDefaultExtension(const juce::String& extensions);
    // The file as the window saves it: with the default extension when it
    // has none of them.
    juce::File WithDefaultExtension(const juce::File& file) const;

    // The first chosen file; none when cancelled or not yet answered.
    juce::File GetResult() const { return mResults.isEmpty() ? juce::File() : mResults.getFirst(); }
    const juce::Array<juce::File>& GetResults() const { return mResults; }
    const juce::String& GetTitle() const { return mTitle; }
    bool IsOpen() const;
    // The open window, null when none is.
    juce::Component* GetWindow() const;
    // The browser of the open window, null when none is.
    juce::FileBrowserComponent* GetBrowser() const;

    // Cancels the open file window inside that tree, whatever has the keys
    // (Escape of the editor); false when none is open there.
    static bool CancelOpenIn(juce::Component& tree);
    // The component whose tree takes the window: the outermost root view
    // above that component, else its top-level component.
    static juce::Component* HostFor(juce::Component* over);

private:
    friend class FileDialogWindow;
    void Finish(const juce::Array<juce::File>& chosen);

    juce::String mTitle;
    juce::File mInitial;
    juce::String mPatterns;
    juce::StringArray mExtensions;
    Callback mCallback;
    juce::Array<juce::File> mResults;
    std::unique_ptr<FileDialogWindow> mWindow;
    // Expires with the dialog: a callback posted after the window closed
    // finds it gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Quarvin::JuceQuarvinLib
