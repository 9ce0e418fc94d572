#pragma once
// The question or new-name dialog: a description, optional name fields and
// the buttons "Don't show this again" (hidden unless asked for), "Cancel"
// and "Ok". OK runs its callback only when every field holds a valid name.

#include "Widgets/QuarvinDialog.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class OkCancelDialog : public QuarvinDialog
{
public:
    enum ButtonPosition : std::size_t
    {
        kDontShowButton = 0,
        kCancelButton = 1,
        kOkButton = 2,
    };
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 130;
    static constexpr int kDescriptionHeight = 50;
    static constexpr int kPadding = 20;
    static constexpr int kFieldHeight = 25;
    static constexpr int kFieldLength = 32;

    // Empty texts give the default button texts.
    OkCancelDialog(const std::string& name, const std::string& description, Callback okCallback,
                   const std::string& okText, const std::string& cancelText, bool showDontShow,
                   Callback dontShowCallback, const std::string& dontShowText);
    ~OkCancelDialog() override;

    // The XML factory of "okcanceldialog"; "window-title" is required.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Whatever the height, the description is 50 high.
    void SetDescription(const std::string& text, int height = -1) override;
    void SetErrorMessage(const std::string& text, bool okEnabled) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    using QuarvinDialog::AddTextEditor;
    // A name field 25 high that takes at most 32 characters.
    virtual void AddTextEditor(const std::string& name, const std::string& labelText, const std::string& text);

private:
    bool CheckText(const std::string& text);

    // Emitted once OK has been accepted and the dialog has closed.
    boost::signals2::signal<void()> mOkPressed;
};

}  // namespace Quarvin::JuceQuarvinLib
