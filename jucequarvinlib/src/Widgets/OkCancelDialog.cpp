/*
 * Builds a modal question with OK, Cancel and an optional "don't show again" button on top of
 * QuarvinDialog. A click on OK collects the values, validates each text field, asks the OK
 * callback and only then closes and signals. A failed check disables OK, and typing enables it
 * again. Other buttons are left to the base class.
 */
#include "Widgets/OkCancelDialog.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Names/WidgetNames.h"

#include "xml_tools.h"

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
// Serves where a callback is required but nothing is to be done; its true lets the dialog close.
bool ReturnTrue(QuarvinDialog&)
{
    return true;
}
}  // namespace

OkCancelDialog::OkCancelDialog(const std::string& name, const std::string& description, Callback okCallback,
                               const std::string& okText, const std::string& cancelText, bool showDontShow,
                               Callback dontShowCallback, const std::string& dontShowText)
    : QuarvinDialog(name, kWidth, kHeight, nullptr, true)
{
    QuarvinDialog::SetDescription(description, kDescriptionHeight);
    mFieldPadding = kPadding;
    // Later code reaches the buttons through the index constants, so the order of these calls must
    // agree with them. The first button is added even when it is not wanted, and merely hidden, so
    // the indices do not shift.
    AddButton(dontShowText.empty() ? "Don't show this again" : dontShowText, std::move(dontShowCallback));
    AddButton(cancelText.empty() ? "Cancel" : cancelText, ReturnTrue);
    AddButton(okText.empty() ? "Ok" : okText, std::move(okCallback));
    GetButton(kDontShowButton)->setVisible(showDontShow);
    RegisterSignal(Names::OkCancelDialog::Signals::kOkPressed, e_void_void, &mOkPressed);
}

OkCancelDialog::~OkCancelDialog() = default;

SmartComponent* OkCancelDialog::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    namespace Attributes = Names::OkCancelDialog::Attributes;
    const auto* title = Utils::GetAttribute(Attributes::kWindowTitle, node);
    ThrowRequiredAttributeMissing(title, "dialogs/OkCancelDialog", 149, Attributes::kWindowTitle);
    const auto* label = Utils::GetAttribute(Attributes::kLabel, node);
    // The empty strings select the default button texts in the constructor. With ReturnTrue as the
    // OK callback, listeners learn of the answer through the signal.
    auto dialog = std::make_unique<OkCancelDialog>(name, label ? Utils::AttributeText(label) : std::string(),
                                                   ReturnTrue, std::string(), std::string(), false, ReturnTrue,
                                                   std::string());
    dialog->SetWindowTitle(Utils::AttributeText(title));
    // A question about the sound asks over the page it is about.
    dialog->ReadWindowPlacement(node, shared, true);
    return dialog.release();
}

// The height passed in is ignored; the description gets the fixed kDescriptionHeight.
void OkCancelDialog::SetDescription(const std::string& text, int)
{
    QuarvinDialog::SetDescription(text, kDescriptionHeight);
    mFieldPadding = kPadding;
}

void OkCancelDialog::SetErrorMessage(const std::string& text, bool okEnabled)
{
    GetButton(kOkButton)->setEnabled(okEnabled);
    QuarvinDialog::SetErrorMessage(text, okEnabled);
}

void OkCancelDialog::AddTextEditor(const std::string& name, const std::string& labelText, const std::string& text)
{
    QuarvinDialog::AddTextEditor(name, labelText, text, kFieldHeight, kFieldLength, ReturnTrue);
}

// Shows the reason for a rejected text and disables OK until textEditorTextChanged or the Return
// key enables it.
bool OkCancelDialog::CheckText(const std::string& text)
{
    std::string error;
    if (ValidateConfigName(text, mEditLength, error))
        return true;
    SetErrorMessage(error, false);
    return false;
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    if (button == GetButton(kOkButton))
    {
        // The OK callback reads the fields from the collected values.
        CollectValues();
        // The first invalid field ends the attempt: the dialog stays open and the OK callback is
        // not run.
        for (const auto& [editor, callback] : mTextFields)
            if (!CheckText(editor->getText().toStdString()))
                return;
        // A callback that returns false keeps the dialog open, and no signal is sent.
        if (!RunCallback(mButtons[kOkButton].second, *this))
            return;
        ExitModal(static_cast<int>(kOkButton));
        mOkPressed();
        return;
    }
    QuarvinDialog::buttonClicked(button);
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    // Any text enables OK; whether it is valid is decided on the click.
    if (editor.getTotalNumChars() > 0)
        GetButton(kOkButton)->setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().toStdString().empty())
        return;
    // A failed check may have left OK disabled, so it is enabled first to let the triggered click
    // through and have the text checked again.
    GetButton(kOkButton)->setEnabled(true);
    GetButton(kOkButton)->triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    GetButton(kCancelButton)->triggerClick();
}

}  // namespace Quarvin::JuceQuarvinLib
