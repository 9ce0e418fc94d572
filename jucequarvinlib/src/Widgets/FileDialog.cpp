/*
 * Shows a file browser in a window of its own look and delivers the choice later through a
 * callback. The dialog owns the window; the window turns clicks, keys and browser events into
 * either a question about replacing a file or a call to the dialog's Finish. Finish stores the
 * files, hides the window, takes the dialog off the list of open ones and posts a message that
 * destroys the window and then runs the callback. The delay matters because the window is usually
 * still inside its own event handler at that point. An expiring token lets the posted message
 * notice that the dialog has been destroyed or launched again.
 */
#include "Widgets/FileDialog.h"

#include "DeclarativeUI/RootViews.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/DialogColours.h"
#include "LookAndFeel/AFont.h"

#include "CLog.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// The window in root units: it fits a 75 % editor drawn at 100 % too.
constexpr int kWidth = 620;
constexpr int kHeight = 480;
constexpr int kMargin = 20;
constexpr int kTitleHeight = 34;
constexpr int kBottomHeight = 52;
constexpr int kButtonHeight = 30;

// Colours of the editor's windows; the blue and the white keep 4.5:1.
const juce::Colour kDarkening(0x99000000u);
const juce::Colour kOutline(DialogPalette::kOutline);
const juce::Colour kButtonFace(0xFF33343Bu);
const juce::Colour kButtonHover(0xFF40424Au);
const juce::Colour kActionFace(DialogPalette::kSelection);
const juce::Colour kActionHover(0xFF2670C4u);
const juce::Colour kText(DialogPalette::kText);
const juce::Colour kQuestionFace(DialogPalette::kPanel);

// A failure to load the font is logged and answered with JUCE's default font at the same height,
// so that no exception leaves a paint call.
juce::Font TextFont(float height, bool bold)
{
    try
    {
        return AFont::GetInstance()
            ->GetFont(bold ? FontNames::kTextSemiBoldFont : FontNames::kTextFont)
            .withHeight(height);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kWarning, "File window without its font: ", error.what());
    }
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Colour NamedColour(const char* name)
{
    return AColour::GetInstance()->GetColour(name);
}

// A push button of the window: the action in blue, the others grey.
class DialogButton : public juce::Button
{
public:
    DialogButton(const juce::String& text, bool action) : juce::Button(text), mAction(action)
    {
        setButtonText(text);
        setWantsKeyboardFocus(false);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }
    int WidthForText() const
    {
        // Measured with the font paintButton uses, plus 36 pixels of padding, and at least 96: a
        // text 50 wide gives 96, one 80 wide gives 116.
        return std::max(96, juce::roundToInt(TextFont(15.0f, true).getStringWidthFloat(getButtonText())) + 36);
    }
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto area = getLocalBounds().toFloat().reduced(0.5f);
        juce::Colour face = mAction ? (highlighted ? kActionHover : kActionFace)
                                    : (highlighted ? kButtonHover : kButtonFace);
        if (down)
            face = face.darker(0.15f);
        g.setColour(face.withMultipliedAlpha(isEnabled() ? 1.0f : 0.45f));
        g.fillRoundedRectangle(area, 4.0f);
        g.setColour(kText.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
        g.setFont(TextFont(15.0f, true));
        g.drawFittedText(getButtonText(), getLocalBounds().reduced(8, 2), juce::Justification::centred, 1);
    }

private:
    bool mAction;
};

// The title bar's close sign, as the editor's windows draw it.
class CloseButton : public juce::Button
{
public:
    CloseButton() : juce::Button("Close")
    {
        setWantsKeyboardFocus(false);
        setTooltip("Cancel");
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }
    void paintButton(juce::Graphics& g, bool highlighted, bool) override
    {
        const juce::Colour colour = highlighted ? juce::Colours::white : NamedColour(ColourNames::kWindowTitleText);
        g.setColour(colour);
        const auto area = getLocalBounds().toFloat().withSizeKeepingCentre(11.0f, 11.0f);
        g.drawLine(area.getX(), area.getY(), area.getRight(), area.getBottom(), 1.8f);
        g.drawLine(area.getRight(), area.getY(), area.getX(), area.getBottom(), 1.8f);
    }
};

// The question before an existing file is replaced, over the list.
class QuestionPanel : public juce::Component
{
public:
    // The panel takes the clicks itself, so they don't reach the file list it covers.
    QuestionPanel() { setInterceptsMouseClicks(true, false); }
    void SetText(const juce::String& text)
    {
        mText = text;
        repaint();
    }
    void paint(juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat().reduced(0.5f);
        g.setColour(kQuestionFace);
        g.fillRoundedRectangle(area, 6.0f);
        g.setColour(kOutline);
        g.drawRoundedRectangle(area, 6.0f, 1.0f);
        g.setColour(kText);
        g.setFont(TextFont(15.0f, false));
        g.drawFittedText(mText, getLocalBounds().reduced(18, 12), juce::Justification::centred, 4);
    }

private:
    juce::String mText;
};

}  // namespace

// ---- The window -------------------------------------------------------------------------

class FileDialogWindow : public juce::Component,
                         private juce::FileBrowserListener,
                         private juce::FocusChangeListener,
                         private juce::KeyListener,
                         private juce::ComponentListener
{
public:
    // The filter gets one pattern for files and one for folders. Blank file patterns mean "*",
    // while a kind that can't be selected gets an empty pattern, which matches nothing. The action
    // button takes its text from the browser, so the browser must be built before it.
    FileDialogWindow(FileDialog& owner, int flags)
        : mOwner(owner),
          mFlags(flags),
          mFilter((flags & juce::FileBrowserComponent::canSelectFiles) != 0
                      ? (owner.mPatterns.trim().isEmpty() ? juce::String("*") : owner.mPatterns)
                      : juce::String(),
                  (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
          mBrowser(flags, owner.mInitial, &mFilter, nullptr),
          mAction(mBrowser.getActionVerb(), true),
          mCancel("Cancel", false)
    {
        setName(owner.mTitle);
        setTitle(owner.mTitle);
        setWantsKeyboardFocus(true);
        mBrowser.setFilenameBoxLabel("File:");
        mBrowser.addListener(this);
        addAndMakeVisible(mBrowser);
        addAndMakeVisible(mClose);
        addAndMakeVisible(mCancel);
        addAndMakeVisible(mAction);
        addChildComponent(mQuestion);
        mClose.onClick = [this] { Cancel(); };
        // While the question is shown, this button goes back to the list instead of closing the
        // window.
        mCancel.onClick = [this] { mAsking ? Ask(false) : Cancel(); };
        mAction.onClick = [this] { mAsking ? Finish() : Confirm(); };
        // A typed path confirms at once; JUCE's box only goes to its folder.
        if (juce::TextEditor* box = NameBox())
        {
            // JUCE's own handler is kept and called first. The text is read before that, because
            // the handler may change the box, and the flags are read after it, because it may
            // already have closed the window or asked the question. A name without a separator is
            // left to JUCE's handler.
            auto previous = box->onReturnKey;
            box->onReturnKey = [this, previous] {
                const juce::String typed = NameBox() != nullptr ? NameBox()->getText() : juce::String();
                if (previous)
                    previous();
                if (!mClosing && !mAsking && typed.containsChar(juce::File::getSeparatorChar()) &&
                    !mBrowser.getSelectedFile(0).isDirectory())
                    Confirm();
            };
        }
        UpdateAction();
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }

    ~FileDialogWindow() override
    {
        // The desktop, the host and the focused component hold plain pointers to this window as a
        // listener; each must be dropped before the window goes, or the next event would call a
        // destroyed object.
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        if (mHost != nullptr)
            mHost->removeComponentListener(this);
        StopListening();
        mBrowser.removeListener(this);
    }

    // Inside the host, over all of it; on the desktop, a window of its own.
    void Open(juce::Component* host)
    {
        // Taken before the window is shown, as showing it moves the focus. Close uses it to give
        // the keys back.
        mFocusBefore = juce::Component::getCurrentlyFocusedComponent();
        // Must be set before the first setBounds or setSize, because resized() picks the panel's
        // shape from it.
        mInHost = host != nullptr;
        if (host != nullptr)
        {
            host->addAndMakeVisible(this);
            setBounds(host->getLocalBounds());
            // Over all of the root while it is resized or zoomed.
            mHost = host;
            host->addComponentListener(this);
            setAlwaysOnTop(true);
            toFront(false);
        }
        else
        {
            setSize(kWidth, kHeight);
            // Holds on the desktop because the panel then fills the whole window with square
            // corners; inside a host the surroundings are translucent.
            setOpaque(true);
            addToDesktop(juce::ComponentPeer::windowHasDropShadow);
            centreWithSize(kWidth, kHeight);
            setAlwaysOnTop(true);
            setVisible(true);
            toFront(true);
        }
        FocusNameBox();
        // A menu that opened the window gives the keys back to what had them
        // once it has gone: the name box takes them after that.
        juce::Component::SafePointer<FileDialogWindow> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr && !self->mClosing)
                self->FocusNameBox();
        });
    }

    // Hides the window and gives the keys back to what had them.
    void Close()
    {
        // Set before hiding, so that a focus change caused by it is not answered by taking the
        // keys back.
        mClosing = true;
        StopListening();
        setVisible(false);
        // The pointer is null if that component was deleted meanwhile. Then, or when it is no
        // longer on screen, the parent gets the keys.
        if (mFocusBefore != nullptr && mFocusBefore->isShowing())
            mFocusBefore->grabKeyboardFocus();
        else if (auto* parent = getParentComponent(); parent != nullptr && parent->isShowing())
            parent->grabKeyboardFocus();
    }

    juce::FileBrowserComponent& GetBrowser() { return mBrowser; }
    bool IsClosing() const { return mClosing; }

    void Cancel()
    {
        if (mClosing)
            return;
        // An empty list is how the callback learns of a cancel.
        mOwner.Finish({});
    }

    void paint(juce::Graphics& g) override
    {
        if (mInHost)
            g.fillAll(kDarkening);
        const auto panel = mPanel.toFloat();
        g.setColour(NamedColour(ColourNames::kWindowBg));
        g.fillRoundedRectangle(panel, mInHost ? 6.0f : 0.0f);
        const auto title = mPanel.withHeight(kTitleHeight);
        g.setColour(NamedColour(ColourNames::kWindowTitleBg));
        g.fillRect(title);
        g.setColour(NamedColour(ColourNames::kWindowTitleTextInactive).withMultipliedAlpha(0.5f));
        g.fillRect(title.getX() + 16, title.getBottom(), title.getWidth() - 32, 1);
        g.setColour(NamedColour(ColourNames::kWindowTitleText));
        g.setFont(TextFont(16.0f, true));
        // Leaves 40 pixels free on both sides, so the centred title stays clear of the close
        // button, which sits in the 34 at the right.
        g.drawFittedText(getName(), title.reduced(kTitleHeight + 6, 0), juce::Justification::centred, 1);
        g.setColour(kOutline);
        g.drawRoundedRectangle(panel.reduced(0.5f), mInHost ? 6.0f : 0.0f, 1.0f);
    }

    void resized() override
    {
        const auto bounds = getLocalBounds();
        // The panel keeps a margin of 20 on each side and shrinks with the host: a host of 1000 x
        // 700 gives 620 x 480, one of 500 x 400 gives 460 x 360.
        mPanel = mInHost ? bounds.withSizeKeepingCentre(std::min(kWidth, bounds.getWidth() - 2 * kMargin),
                                                        std::min(kHeight, bounds.getHeight() - 2 * kMargin))
                         : bounds;
        auto area = mPanel;
        auto title = area.removeFromTop(kTitleHeight);
        mClose.setBounds(title.removeFromRight(kTitleHeight).reduced(4));
        area.removeFromTop(6);
        // Trims 11 pixels from the top and bottom of the 52, which leaves the 30 of a button. The
        // buttons are then cut off from the right, the action first.
        auto bottom = area.removeFromBottom(kBottomHeight).reduced(16, (kBottomHeight - kButtonHeight) / 2);
        mAction.setBounds(bottom.removeFromRight(mAction.WidthForText()));
        bottom.removeFromRight(12);
        mCancel.setBounds(bottom.removeFromRight(mCancel.WidthForText()));
        mBrowser.setBounds(area.reduced(8, 0));
        mQuestion.setBounds(mBrowser.getBounds().withSizeKeepingCentre(std::min(460, mBrowser.getWidth() - 16),
                                                                        std::min(130, mBrowser.getHeight())));
    }

    // The page under the window takes no click while it is open.
    void mouseDown(const juce::MouseEvent&) override { FocusNameBox(); }

    bool keyPressed(const juce::KeyPress& key) override { return HandleKey(key); }

private:
    // The browser offers no access to its name box, so it is searched for among its direct
    // children. Callers must handle null.
    juce::TextEditor* NameBox()
    {
        for (juce::Component* child : mBrowser.getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*>(child))
                return box;
        return nullptr;
    }

    void FocusNameBox()
    {
        if (!isShowing())
            return;
        juce::TextEditor* box = NameBox();
        // When the box can't be typed in, or the question is shown, the window itself takes the
        // keys, so that Escape and Return still reach keyPressed.
        if (box != nullptr && !box->isReadOnly() && !mAsking)
            box->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }

    // While asking, the files are already held in mAsked, so the button stays usable whatever the
    // browser reports.
    void UpdateAction() { mAction.setEnabled(mAsking || mBrowser.currentFileIsValid()); }

    // The chosen files, as JUCE's own chooser gives them.
    juce::Array<juce::File> Chosen() const
    {
        juce::Array<juce::File> chosen;
        for (int i = 0; i < mBrowser.getNumSelectedFiles(); ++i)
            chosen.add(Saved(mBrowser.getSelectedFile(i)));
        return chosen;
    }

    // Only files in save mode are renamed; when opening, and for folders, the selection is passed
    // on as it is. Confirm and Chosen both go through here, so the name asked about is the name
    // returned.
    juce::File Saved(const juce::File& file) const
    {
        if (!mBrowser.isSaveMode() || file.isDirectory())
            return file;
        const juce::File saved = mOwner.WithDefaultExtension(file);
        // A folder of the extended name is no file to save over.
        return saved.isDirectory() ? file : saved;
    }

    // The common way in for the button, a double click and a typed path. Further calls while the
    // question is open or after closing do nothing, which keeps a second Return or click from
    // asking twice.
    void Confirm()
    {
        if (mClosing || mAsking || !mBrowser.currentFileIsValid())
            return;
        const juce::File first = Saved(mBrowser.getSelectedFile(0));
        if ((mFlags & juce::FileBrowserComponent::warnAboutOverwriting) != 0 && mBrowser.isSaveMode() &&
            first.existsAsFile())
        {
            mQuestion.SetText("There is already a file called \"" + first.getFileName() + "\" in " +
                              first.getParentDirectory().getFullPathName() + ".\nReplace it?");
            // Taken now: the browser disabled under the question reads its
            // list's selection, not the typed name.
            mAsked = Chosen();
            Ask(true);
            return;
        }
        Finish();
    }

    void Finish()
    {
        // The stored list is used after a question, the live selection otherwise. The check for
        // mClosing limits the window to one answer.
        if (!mClosing)
            mOwner.Finish(mAsking ? mAsked : Chosen());
    }

    void Ask(bool asking)
    {
        // The state changes first, since UpdateAction and FocusNameBox below read it.
        mAsking = asking;
        mQuestion.setVisible(asking);
        mBrowser.setEnabled(!asking);
        mAction.setButtonText(asking ? "Replace" : mBrowser.getActionVerb());
        mCancel.setButtonText(asking ? "Back" : "Cancel");
        // The new button texts have other widths, so the bottom row is laid out again.
        resized();
        UpdateAction();
        if (asking)
            grabKeyboardFocus();
        else
            FocusNameBox();
    }

    bool HandleKey(const juce::KeyPress& key)
    {
        if (mClosing)
            return false;
        // Modifiers without Shift are not handled: Ctrl+Escape is passed on, Shift+Escape acts
        // like Escape.
        if (key.getModifiers().getRawFlags() != 0 && !key.getModifiers().isShiftDown())
            return false;
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            mAsking ? Ask(false) : Cancel();
            return true;
        }
        // Without a question Return is not consumed here, so it stays with whatever has the keys,
        // such as the name box.
        if (key.getKeyCode() == juce::KeyPress::returnKey && mAsking)
        {
            Finish();
            return true;
        }
        return false;
    }

    // Escape reaches the window whatever inside it has the keys (a text
    // box keeps Escape for itself otherwise).
    void globalFocusChanged(juce::Component* focused) override
    {
        try
        {
            // The previous component is released first, so at most one is listened to at a time.
            StopListening();
            // Reclaims the keys only from components in the same host tree. A window on the
            // desktop has no parent and never does. The limit of 4 counts over the window's whole
            // life and ends a tug of war with a component that keeps taking the focus.
            if (focused != nullptr && focused != this && !isParentOf(focused) && !mClosing && isShowing() &&
                getParentComponent() != nullptr && getParentComponent()->isParentOf(focused) && mReclaims < 4)
            {
                // The page under the window takes no keys while it is open
                // (a menu that opened it gives them back to the page later).
                ++mReclaims;
                juce::Component::SafePointer<FileDialogWindow> self(this);
                // Posted, so that the focus is not moved again from within the notification of its
                // change. The safe pointer covers a window destroyed before the message arrives.
                juce::MessageManager::callAsync([self] {
                    if (self != nullptr && !self->mClosing)
                        self->FocusNameBox();
                });
                return;
            }
            // When the window itself has the focus, its own keyPressed gets the key, so a listener
            // is needed only for components inside it.
            if (focused == nullptr || focused == this || !isParentOf(focused))
                return;
            mListened = focused;
            focused->addKeyListener(this);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "File window focus: ", error.what());
        }
    }

    // Called for keys pressed in the component inside the window being listened to. An exception
    // is logged and the key counts as not handled.
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        try
        {
            return HandleKey(key);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "File window key: ", error.what());
        }
        return false;
    }

    void StopListening()
    {
        if (mListened != nullptr)
            mListened->removeKeyListener(this);
        mListened = nullptr;
    }

    void componentMovedOrResized(juce::Component& host, bool, bool wasResized) override
    {
        // A move alone needs nothing, as the bounds are relative to the host.
        if (wasResized && &host == mHost.getComponent() && getParentComponent() == &host)
            setBounds(host.getLocalBounds());
    }

    void selectionChanged() override { UpdateAction(); }
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    // Goes through Confirm, so a double click on an existing file in save mode can bring up the
    // question too.
    void fileDoubleClicked(const juce::File&) override { Confirm(); }
    void browserRootChanged(const juce::File&) override { UpdateAction(); }

    // The owner destroys this window in its own destructor, so the reference stays valid for as
    // long as the window exists.
    FileDialog& mOwner;
    const int mFlags;
    // Must stay declared before mBrowser, which keeps a pointer to it: members are built in this
    // order and destroyed in reverse.
    juce::WildcardFileFilter mFilter;
    juce::FileBrowserComponent mBrowser;
    CloseButton mClose;
    DialogButton mAction;
    DialogButton mCancel;
    QuestionPanel mQuestion;
    juce::Rectangle<int> mPanel;
    bool mInHost = false;
    bool mAsking = false;
    // The answer as it stood when the question was opened; Finish reads it only while mAsking is
    // set.
    juce::Array<juce::File> mAsked;
    bool mClosing = false;
    int mReclaims = 0;
    juce::Component::SafePointer<juce::Component> mFocusBefore;
    // The component that has this window as key listener. It may be deleted at any time, in which
    // case the pointer turns null and StopListening has nothing to remove.
    juce::Component::SafePointer<juce::Component> mListened;
    juce::Component::SafePointer<juce::Component> mHost;
};

// ---- The dialog -------------------------------------------------------------------------

namespace
{
// The open windows, for Escape from wherever the keys are.
std::vector<FileDialog*>& OpenDialogs()
{
    // Holds plain pointers and owns nothing, so a dialog must leave the list before it is gone;
    // both Finish and the destructor see to that. New entries go at the end.
    static std::vector<FileDialog*> dialogs;
    return dialogs;
}
}  // namespace

FileDialog::FileDialog(const juce::String& title, const juce::File& initial, const juce::String& patterns)
    : mTitle(title), mInitial(initial), mPatterns(patterns)
{
}

FileDialog::~FileDialog()
{
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // Destroyed here, while the dialog's other members still exist, because the window refers to
    // them.
    mWindow.reset();
}

void FileDialog::LaunchAsync(juce::Component* over, int flags, Callback callback)
{
    // An answer posted for the window replaced is dropped.
    mAlive = std::make_shared<bool>(true);
    mWindow.reset();
    mResults.clear();
    mCallback = std::move(callback);
    mWindow = std::make_unique<FileDialogWindow>(*this, flags);
    auto& open = OpenDialogs();
    // A dialog launched again while still open is already listed and keeps its place.
    if (std::find(open.begin(), open.end(), this) == open.end())
        open.push_back(this);
    mWindow->Open(HostFor(over));
}

void FileDialog::SetDefaultExtension(const juce::String& extensions)
{
    mExtensions.clear();
    for (juce::String extension : juce::StringArray::fromTokens(extensions, ";", ""))
    {
        // Strips spaces, then leading stars and dots, so "*.wav; aif;.wav" gives ".wav" and
        // ".aif", with the repeat dropped.
        extension = extension.trim().trimCharactersAtStart("*.");
        if (extension.isNotEmpty())
            mExtensions.addIfNotAlreadyThere("." + extension);
    }
}

juce::File FileDialog::WithDefaultExtension(const juce::File& file) const
{
    if (mExtensions.isEmpty() || file == juce::File())
        return file;
    // A known extension typed in other letters takes the listed spelling: the
    // file asked about is the file written, and its import finds it.
    for (const juce::String& extension : mExtensions)
        if (file.getFileExtension().equalsIgnoreCase(extension))
            return file.withFileExtension(extension);
    // Appended, not swapped: a dot inside the name is kept.
    return file.getSiblingFile(file.getFileName() + mExtensions[0]);
}

bool FileDialog::IsOpen() const
{
    // Between Close and the posted message the window object still exists; it must already count
    // as closed then.
    return mWindow != nullptr && mWindow->isVisible() && !mWindow->IsClosing();
}

juce::Component* FileDialog::GetWindow() const
{
    return IsOpen() ? mWindow.get() : nullptr;
}

juce::FileBrowserComponent* FileDialog::GetBrowser() const
{
    return IsOpen() ? &mWindow->GetBrowser() : nullptr;
}

juce::Component* FileDialog::HostFor(juce::Component* over)
{
    juce::Component* root = nullptr;
    // The walk goes on to the top without stopping at the first match, so the outermost root view
    // wins. With a null component the result is null, and the window opens on the desktop.
    for (juce::Component* up = over; up != nullptr; up = up->getParentComponent())
        if (dynamic_cast<DeclarativeUI::ViewComp*>(up) != nullptr)
            root = up;
    if (root == nullptr && over != nullptr)
        root = over->getTopLevelComponent();
    return root;
}

bool FileDialog::CancelOpenIn(juce::Component& tree)
{
    // Runs backwards, so that of several windows in the tree the one listed last is cancelled
    // first.
    for (auto it = OpenDialogs().rbegin(); it != OpenDialogs().rend(); ++it)
    {
        FileDialog* dialog = *it;
        if (dialog->IsOpen() && (&tree == dialog->mWindow.get() || tree.isParentOf(dialog->mWindow.get())))
        {
            dialog->mWindow->Cancel();
            // The loop has to end here: Cancel leads to Finish, which erases from this very list
            // and invalidates the iterator.
            return true;
        }
    }
    return false;
}

void FileDialog::Finish(const juce::Array<juce::File>& chosen)
{
    // Stored before the window closes, so the callback finds the files through GetResults.
    mResults = chosen;
    if (mWindow != nullptr)
        mWindow->Close();
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // After the click or key that closed it: the callback may replace this
    // dialog, and the window may not go while it handles its own event.
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        // The token is gone if the dialog was destroyed, or was launched again, which replaces it.
        // This test must come before any member is touched.
        if (alive.expired())
            return;
        // The callback may destroy this dialog before it throws.
        const std::string title = mTitle.toStdString();
        try
        {
            // The window goes before the callback runs, so the callback may launch this dialog
            // again.
            mWindow.reset();
            // A copy, because a new launch from inside the callback assigns mCallback and would
            // otherwise destroy the function while it runs.
            const Callback callback = mCallback;
            if (callback)
                callback(*this);
        }
        catch (const std::exception& error)
        {
            // Uses the local title, as the members may no longer exist here.
            CLog::Log("gui", CLog::kError, "File window \"", title, "\": ", error.what());
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "File window \"", title, "\": unknown error");
        }
    });
}

}  // namespace Quarvin::JuceQuarvinLib
