#pragma once
// The dialog base: a description, a right-aligned row of push buttons and a
// column of labelled text fields, shown in a native dialog window of its
// own while a transparent panel covers the component it belongs to. When the
// window goes, the fields' texts are kept by field name.
//
// Plug-ins may not run nested message loops, so a modal dialog blocks input
// to the rest of the interface (JUCE modal state) but OpenComponent returns
// at once; the window is torn down when the modal state ends. Message thread
// only.

#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Whether a user-typed name is acceptable; error receives the reason when it is not.
bool ValidateConfigName(const std::string& name, int maxLength, std::string& error);

class QuarvinDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    // Takes the dialog; true closes a modal dialog (button callbacks). An
    // empty callback counts as one that returns true.
    using Callback = std::function<bool(QuarvinDialog&)>;

    // The native window that shows a dialog; it does not own the dialog.
    class TempDialog : public juce::DialogWindow
    {
    public:
        TempDialog(QuarvinDialog* owner, juce::Colour background);
        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;
        // The window is drawn at the zoom of the interface it opens over.
        float getDesktopScaleFactor() const override;
        QuarvinDialog* GetOwner() const { return mOwner; }

    private:
        QuarvinDialog* mOwner;
    };

    // Posted by a non-modal dialog to itself: its window goes outside its own notification.
    class CloseNonModalMessage : public juce::Message
    {
    };

    QuarvinDialog(const std::string& name, int width, int height, juce::Component* centreAround, bool keepOnTop);
    ~QuarvinDialog() override;

    // The XML factory of "dialog"; "window-title" is required.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    bool RegisterSignalImpl(const std::string& name) override;

    // A height of -1 fills the dialog down to the button row; an empty text
    // shrinks the label to nothing.
    virtual void SetDescription(const std::string& text, int height = -1);
    // The text in bold red; the flag is for dialogs with an OK button.
    virtual void SetErrorMessage(const std::string& text, bool okEnabled);
    void buttonClicked(juce::Button* button) override;
    virtual void OnTextEditorEvent(juce::TextEditor& editor);
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void handleMessage(const juce::Message& message) override;
    void comboBoxChanged(juce::ComboBox*) override {}

    void AddButton(const std::string& text, Callback callback);
    void AddTextEditor(const std::string& name, const std::string& labelText, const std::string& text, int height,
                       int maxLength, Callback callback);
    // The field's text when the dialog last closed; empty (and an error log) when there is none.
    std::string GetAttributeValue(const std::string& name) const;

    bool IsModal() const { return mModal; }
    void SetModal(bool modal) { mModal = modal; }
    const std::string& GetWindowTitle() const { return mTitle; }
    void SetWindowTitle(const std::string& title) { mTitle = title; }
    int GetEditLength() const { return mEditLength; }
    int GetFieldPadding() const { return mFieldPadding; }
    TempDialog* GetWindow() const { return mWindow.get(); }
    std::size_t GetButtonCount() const { return mButtons.size(); }
    juce::TextButton* GetButton(std::size_t index) const;
    std::size_t GetTextEditorCount() const { return mTextFields.size(); }
    juce::TextEditor* GetTextEditor(std::size_t index) const;
    juce::Label& GetDescriptionLabel() { return mDescription; }
    DeclarativeUI::SmartComponent& GetPanel() { return *mPanel; }

    static constexpr int kButtonWidth = 80;

protected:
    static bool RunCallback(const Callback& callback, QuarvinDialog& dialog) { return !callback || callback(dialog); }
    void CollectValues();
    // What a dialog element says of its window: it opens centred over the
    // interface, over a darkened page unless "darkening-parent" says
    // otherwise (darkenByDefault when it says nothing).
    void ReadWindowPlacement(xml_tools::Node* node, SShared& shared, bool darkenByDefault);
    // Ends the modal state of the window that shows the dialog, if any.
    void ExitModal(int result);

    int mLeftMargin = 10;
    int mButtonGap = 20;
    int mFieldPadding = 100;
    int mVerticalGap = 5;
    int mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    int mInitialWidth;
    int mInitialHeight;
    int mEditLength = 128;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, Callback>> mButtons;
    std::vector<std::pair<juce::TextEditor*, Callback>> mTextFields;
    std::vector<std::unique_ptr<juce::TextEditor>> mEditors;
    std::vector<std::unique_ptr<juce::Label>> mLabels;
    juce::Label mDescription{"DialogDescription", {}};
    juce::Component* mCentreAround;
    std::map<std::string, std::string> mValues;
    std::unique_ptr<TempDialog> mWindow;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParentComponent;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPanel;
    bool mKeepOnTop;

private:
    void ShowWindow();
    void TearDownWindow();
    void FinishModalRun(unsigned generation);

    unsigned mWindowGeneration = 0;
    boost::signals2::signal<void()> mButtonClosePressed;
    std::unique_ptr<boost::signals2::signal<void()>> mIsVisible;
    std::unique_ptr<boost::signals2::signal<void()>> mIsNotVisible;
};

}  // namespace Quarvin::JuceQuarvinLib
