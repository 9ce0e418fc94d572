/*
 * Asks for a project name in a popup and hands it to the callback given to Open. SetNameAndTitle
 * fills in the texts; Open shows the popup and starts a timer that moves the focus to the name
 * field. The OK button and an accepted edit both end in Confirm, which runs the callback and then
 * closes, while Cancel and a rejected edit close without running it.
 */
#include "Projects/ProjectSavePopup.h"

#include "Projects/ProjectComponent.h"
#include "Projects/ProjectPanelModel.h"

#include "CException.h"
#include "CLog.h"
#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

ProjectSavePopup::ProjectSavePopup(const std::string& name)
    : ATopLevelComponent(name, kCloseOnClick | kCloseOnEscape | kDarkenParent | kCenterOnOpening)
{
    SetScaleMode(DeclarativeUI::kScaleGlobal);
}

ProjectSavePopup::~ProjectSavePopup()
{
    stopTimer();
    // These pointers are still null if the children were never looked up, or if a lookup found
    // nothing.
    for (DeclarativeUI::SmartComponent* child :
         std::initializer_list<DeclarativeUI::SmartComponent*>{mName, mCancel, mOk})
        if (child != nullptr)
            child->RemoveListener(this);
}

DeclarativeUI::SmartComponent* ProjectSavePopup::Create(xml_tools::Node* node, const std::string& name,
                                                        SShared& shared)
{
    auto popup = std::make_unique<ProjectSavePopup>(name);
    popup->ReadTopLevelAttributes(node, shared);
    return popup.release();
}

void ProjectSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mName = dynamic_cast<TextBox*>(FindChild(kNameEditor, true));
    mCancel = dynamic_cast<Button*>(FindChild(kCancelButton, true));
    mOk = dynamic_cast<Button*>(FindChild(kOkButton, true));
    mTitle = dynamic_cast<Button*>(FindChild(kTitle, true));
    if (mName == nullptr || mCancel == nullptr || mOk == nullptr || mTitle == nullptr)
        throw CException(kMissingChild, kMissingChildSource, kMissingChildLine);
    // Kept so that an empty title in SetNameAndTitle brings back the one from the layout, even
    // after another was shown.
    mXmlTitle = mTitle->GetText();
    mName->SetInputRestriction(ProjectPanelModel::kTypedNameLength, ProjectPanelModel::kNameCharacters);
    mName->AddListener(this);
    mCancel->AddListener(this);
    mOk->AddListener(this);
}

void ProjectSavePopup::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    ATopLevelComponent::InitAfterAllGUILoaded(root);
    DeclarativeUI::SmartComponent* panel = root != nullptr ? root->FindChild(ProjectComponent::kName, true) : nullptr;
    // Only the panel's presence is checked; no pointer to it is kept.
    if (dynamic_cast<ProjectComponent*>(panel) == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + ProjectComponent::kName + " not found");
}

void ProjectSavePopup::SetNameAndTitle(const std::string& name, const std::string& title)
{
    if (mName != nullptr)
    {
        // The typing limit is the editor's; a given name is shown whole.
        mName->SetText(name);
        mName->GetEditor().setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
        mName->GetEditor().moveCaretToStartOfLine(false);
    }
    if (mTitle != nullptr)
        mTitle->SetText(title.empty() ? mXmlTitle : title);
}

void ProjectSavePopup::Open(NameCallback callback, const std::string& argument)
{
    mCallback = std::move(callback);
    // Qualified because this class's own OpenComponent does nothing; an unqualified call would
    // leave the popup closed.
    ATopLevelComponent::OpenComponent(argument);
    startTimer(kFocusDelayMs);
}

// Left empty, so a plain open request does not show the popup without a callback; Open is the way
// in.
void ProjectSavePopup::OpenComponent(const std::string&) {}

void ProjectSavePopup::CloseComponent(const std::string& text)
{
    // Cancels a focus change still pending when the popup closes within the delay.
    stopTimer();
    ATopLevelComponent::CloseComponent(text);
}

void ProjectSavePopup::timerCallback()
{
    GuardProjectEvent("ProjectSavePopup focus", [this] { GiveNameFocus(); });
}

void ProjectSavePopup::GiveNameFocus()
{
    // A JUCE timer repeats until stopped; this makes the focus change happen once per Open.
    stopTimer();
    if (mName == nullptr)
        return;
    mName->SetFocusState(true);
    mName->GetEditor().setCaretPosition(0);
    // Moving from position 0 to the end while selecting marks the whole name, so the first key
    // typed replaces it.
    mName->GetEditor().moveCaretToEnd(true);
    if (isShowing())
        mName->GrabEditorFocus();
}

std::string ProjectSavePopup::GetTypedName() const
{
    if (mName == nullptr)
        return {};
    // OK can be clicked while the edit is still going on, so the text is then taken straight from
    // the editor.
    if (mName->IsEditing())
        return mName->GetEditor().getText().toStdString();
    return mName->GetText();
}

void ProjectSavePopup::Confirm()
{
    // Reached only while open; a confirmation before any callback was given
    // just closes.
    const std::string name = GetTypedName();
    // A copy, since the callback may call Open again and replace mCallback while it is running.
    const NameCallback callback = mCallback;
    if (callback)
        callback(name);
    // Comes after the callback, so one that throws leaves the popup open.
    CloseComponent("");
}

void ProjectSavePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    GuardProjectEvent("ProjectSavePopup click", [&] {
        if (component == mCancel)
            CloseComponent("");
        else if (component == mOk)
            Confirm();
    });
}

void ProjectSavePopup::onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool accepted)
{
    if (component == mName)
        GuardProjectEvent("ProjectSavePopup edit", [&] { EditingFinished(accepted); });
}

void ProjectSavePopup::EditingFinished(bool accepted)
{
    // After OK has closed the popup, the editor's own end of editing is no
    // second confirmation.
    if (!isVisible())
        return;
    if (accepted)
        Confirm();
    else
        CloseComponent("");
}

} // namespace Quarvin::JuceQuarvinLib
