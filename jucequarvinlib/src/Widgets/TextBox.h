#pragma once
// The text field: an inner editor takes the keyboard while the user edits,
// the box keeps the committed text, filters what can be typed by data type,
// masks passwords and reports the end of each edit. TextBoxControlled writes
// the committed text to a data or discrete parameter. Message thread only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class TextBox;

// Ends a box's edit on a mouse down anywhere else in the application. It
// listens to the desktop only while the box's editor has the focus: a
// global mouse listener makes the desktop poll the pointer ten times a
// second.
class GlobalMouseHandler : public juce::MouseListener
{
public:
    explicit GlobalMouseHandler(TextBox* owner);
    ~GlobalMouseHandler() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void SetListening(bool listening);
    bool IsListening() const { return mListening; }

private:
    TextBox* mOwner;
    bool mListening = false;
};

class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    enum DataType : int
    {
        kString = 0,
        kFilename = 1,
        kLimitedString = 2,
        kDec = 3,
        kHex = 4,
    };

    struct STextBoxAttribute
    {
        int dataType = kString;
        bool editable = false;
        bool multiline = false;
        bool returnStartsNewLine = false;
        bool immediateTextUpdate = true;
        juce::juce_wchar passwordChar = 0;
        int maxLength = 0;
        std::string emptyText;
        int discreteOffset = 0;
        bool ellipsize = false;
        bool hideEditorIfNotFocused = false;
        bool dontEditOnSimpleClick = false;
        bool showScrollbar = false;
        bool fitToText = false;
        // kColourNotSet: the editor's own colours, the default border.
        uint32_t highlightColour = DeclarativeUI::kColourNotSet;
        uint32_t highlightedTextColour = DeclarativeUI::kColourNotSet;
        uint32_t focusedBorderColour = DeclarativeUI::kColourNotSet;
    };

    TextBox(const std::string& name, const STextBoxAttribute& attributes);
    ~TextBox() override;

    // Throws CException for an unknown data type, a password character that
    // is not one UTF-16 unit, an unset colour named explicitly and a
    // "max-length" that is not a number (out-of-range lengths saturate).
    static STextBoxAttribute GetTextBoxAttribute(xml_tools::Node* node, SShared& shared, const std::string& name);
    // The text as the data type lets it be typed, cut to maxLength characters
    // (0: no limit) on UTF-8 character boundaries.
    static std::string FilterText(const std::string& text, int dataType, int maxLength, bool allowMinus = false);
    // An unsigned number in decimal, or in hexadecimal with an optional "0x";
    // false (no exception) for a text that is no number. Values above
    // 4294967295 saturate.
    static bool ParseUnsigned(const std::string& text, bool hex, uint32_t& value);
    static std::string FormatUnsigned(uint32_t value, bool hex);
    // A whole number as typed: decimal with an optional sign, or hexadecimal
    // as ParseUnsigned reads it; false for anything else or out of range.
    static bool ParseInteger(const std::string& text, bool hex, int64_t& value);
    // The colour of a text the box refuses.
    static constexpr juce::uint32 kRefusedTextColour = 0xFFFF5A5Au;
    // What the box shows for a text: the password character once per character.
    static std::string DisplayText(const std::string& text, juce::juce_wchar passwordChar);

    // Commits a text: filtered or written as a number, shown, then
    // EncodeText and "TextChanged" when it changed.
    using SmartComponent::SetText;
    void SetText(const std::string& text) override;
    // Commits what the inner editor holds.
    void UpdateTextFromEditor();
    const std::string& GetCommittedText() const { return GetText(); }
    int GetDataType() const { return mDataType; }
    bool IsEditing() const { return mEditing; }
    // With "ellipsize", outside editing the editor shows the text cut to its
    // width and ending with "..."; the full text comes back for editing.
    bool IsShortened() const { return mShortened; }
    const std::string& GetFullText() const { return mFullText; }
    juce::TextEditor& GetEditor() { return mEditor; }
    // Whether a press anywhere else is watched (only while editing, as the
    // caret exists only then).
    bool IsListeningToDesktopMouse() const { return mGlobalMouse.IsListening(); }

    // Tells the listeners of a commit; the bound box also writes its parameter.
    virtual void EncodeText();
    // Whether the box takes a text when an edit ends; a refused text stays in
    // the editor, selected and red, and nothing is written.
    virtual bool Accepts(const std::string&) { return true; }
    // Told of a text refused as an edit ends (Return or the keys going elsewhere).
    virtual void NotifyTextRefused(const std::string&) {}
    bool IsShowingRefusal() const { return mRefused; }
    // During a commit's EncodeText, the text as given before a number was
    // written saturated; empty otherwise.
    const std::string& CommitSource() const { return mCommitSource; }
    virtual void NotifyTextValidated(bool validated);

    // Leaving editability commits what the editor holds and ends the edit.
    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    // Enters (when editable and enabled) or leaves the editing state. Entering
    // keeps the caret where it is: only a double click selects everything.
    void SetFocusState(bool editing);
    // Owners that manage the keyboard focus themselves turn this off.
    void SetGrabFocusOnStateChange(bool grab) { mGrabFocusOnStateChange = grab; }
    void SetEmptyText(const std::string& text);
    void SetInputRestriction(int maxLength, const std::string& allowedCharacters);
    // The editor covers the drawable's text area in the drawable's font; a
    // single-line editor centres the text vertically, 4 pixels from the left.
    void LayoutEditor();
    // What the "SetTextBoxText" slot does: commits, shows the text from its
    // first character and makes it the tooltip.
    virtual void SetTextFromSlot(const std::string& text);
    void SelectAll();
    void MoveCaretToEnd();
    // Commits and leaves editing when the editor has the keyboard focus.
    void CloseEditorIfFocused();
    void GrabEditorFocus();
    void AddEditorListener(juce::TextEditor::Listener* listener);
    uint32_t GetFocusedBorderColour() const { return mFocusedBorderColour; }
    uint32_t GetUnfocusedBorderColour() const { return mUnfocusedBorderColour; }
    int GetDiscreteOffset() const { return mDiscreteOffset; }
    // Only a "dec" box whose values start below zero takes a minus sign.
    bool AllowsMinus() const { return mDataType == kDec && mDiscreteOffset < 0; }
    // Set by the global mouse handler: the focus loss that follows validates.
    void SetValidateOnFocusLoss() { mValidateOnFocusLoss = true; }

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetFont(const juce::Font& font) override;
    // Editable and enabled: the background of the XML; otherwise "disable-color".
    void enablementChanged() override;
    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override;
    // Tab (or a click on the box) into the box starts an edit, caret at the end.
    void focusGained(juce::Component::FocusChangeType cause) override;
    using SmartComponent::SetTextColour;
    void SetTextColour(juce::Colour colour) override;

    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    // Set while SetEditable commits the editor's text: that commit is no user edit.
    bool IsCommittingForEditable() const { return mCommittingForEditable; }
    void StartEditing();
    void ShowEditor(bool show);
    // With "hide-editor-if-not-focused": the editor shows while editing or
    // while there is no text, else the box paints the text.
    void UpdateEditorVisibility();
    void FitWidthToText(const std::string& text);
    // Shows the editor's text as refused (or as normal again).
    void ShowRefused(bool refused);
    // Border and caret in the focused colours while editing, else the border
    // of the XML (unset: no border).
    void ApplyFocusColours(bool focused);
    bool EditorHasFocus() const { return mEditor.hasKeyboardFocus(true); }
    // Puts the committed text in the editor: as given while the user edits,
    // else shortened when "ellipsize" asks for it.
    void ShowDisplayText(const std::string& given);
    std::string ShortenToEditor(const std::string& text) const;
    // "dec" and "hex" commit numbers in their base: 0012 is 12, FF is 0xff.
    std::string NumberText(const std::string& text) const;
    // What the user has in the editor: the committed text while it shows a
    // shortened copy.
    std::string EditorText() const;

    int mDataType;
    bool mEditable;
    bool mImmediateTextUpdate;
    juce::juce_wchar mPasswordChar;
    int mMaxLength;
    std::string mEmptyText;
    int mDiscreteOffset;
    bool mEllipsize;
    bool mHideEditorIfNotFocused;
    bool mDontEditOnSimpleClick;
    bool mEditing = false;
    bool mGrabFocusOnStateChange = true;
    bool mShowScrollbar;
    bool mFitToText;
    uint32_t mFocusedBorderColour;
    uint32_t mUnfocusedBorderColour = DeclarativeUI::kColourNotSet;
    bool mValidateOnFocusLoss = false;
    // Known once the common attributes are read; until then the background is
    // left as its owner set it.
    std::optional<juce::Colour> mEditableBackground;
    // Set while a wheel event is passed on, so that it does not come back.
    bool mWheelGuard = false;
    bool mRefused = false;
    std::string mCommitSource;
    std::string mFullText;
    bool mShortened = false;
    juce::TextEditor mEditor;
    std::unique_ptr<boost::signals2::signal<void()>> mReturnKeyPressed;
    std::unique_ptr<boost::signals2::signal<void()>> mEscapeKeyPressed;
    boost::signals2::signal<void(const std::string&)> mTextValidatedSuccessfully;
    GlobalMouseHandler mGlobalMouse{this};
    bool mCommittingForEditable = false;

    // The click watcher and the caret, only while the editor has the focus.
    void WatchWhileEditing(bool editing);
};

class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~TextBoxControlled() override;

    // The XML factory of "textbox": a plain box without "param".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The text of the parameter's value.
    std::string ModelText();
    void EncodeText() override;
    // A discrete parameter takes its numbers only; a numeric data parameter
    // any number the type can hold (32 bits unsigned).
    bool Accepts(const std::string& text) override;
    // A number too big for the data block is logged, once per edit's end.
    void NotifyTextRefused(const std::string& text) override;
    void NotifyTextValidated(bool validated) override;
    // An edit that ends without validation (tab, another component) still
    // ends the host gesture it opened.
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    // A text that a signal sets is one whole edit: nobody types on to end it.
    void SetTextFromSlot(const std::string& text) override;
    // Tells the widgets connected to "TextChanged" the text the parameter
    // holds, as a bound button tells its state: the value came before the
    // connections. An empty text leaves them their own.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

private:
    bool mGestureOpen = false;
};

}  // namespace Quarvin::JuceQuarvinLib
