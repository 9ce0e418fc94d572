/*
 * Carries a preset identity through the save form and back. PrepareForSave stores the identity,
 * the listener and the part and fills the widgets; on confirmation ValidateAndSave reads the
 * widgets, runs them through the rules in PresetSaveRules and then shows a refusal, asks about an
 * overwrite or hands the built identity to the listener. The widgets are the working state:
 * BuildPresetId reads them again, even after the form has closed, so text corrected by a check is
 * written back to them first. An overwrite question closes the form, and its two answers end in
 * ConfirmOverwrite or CancelOverwrite.
 */
#include "Browser/PresetSavePopup.h"

#include "Browser/BrowserCombobox.h"
#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/BrowserStrings.h"
#include "Browser/EditableButton.h"
#include "Browser/SimpleFilledComponent.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// Gives null both when there is no such child and when the child is not a TextBox, so the caller
// needs one test for the two cases.
TextBox* FindTextBox(DeclarativeUI::SmartComponent& parent, const char* name)
{
    return dynamic_cast<TextBox*>(parent.FindChild(name, true));
}

// Text still in an open editor is taken over first, so that a save started in the middle of typing
// sees the latest characters. A box that displays a shortened text gives its full one; otherwise
// the cut form would be saved. A missing box reads as empty.
std::string TextOf(TextBox* box)
{
    if (box == nullptr)
        return {};
    if (box->IsEditing())
        box->UpdateTextFromEditor();
    return box->IsShortened() ? box->GetFullText() : box->GetText();
}

} // namespace

PresetSavePopup::PresetSavePopup(const std::string& name, IPresetManager* presetManager)
    : ATopLevelComponent(name, kCloseOnClick | kCloseOnEscape | kDarkenParent | kCenterOnOpening),
      mPresetManager(presetManager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    *mAlive = false;
    stopTimer();
    for (Button* button : {mCancel, mOk})
        if (button != nullptr)
            button->RemoveListener(this);
}

// The unique_ptr keeps ownership while the attributes are read, so an exception there frees the
// popup; release() then hands it to the caller as a raw pointer. Without the editable attribute
// the member keeps its default of true.
DeclarativeUI::SmartComponent* PresetSavePopup::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto popup = std::make_unique<PresetSavePopup>(name, FindPresetManager(shared));
    popup->ReadTopLevelAttributes(node, shared);
    if (const xml_tools::Attribute* editable =
            UIBuilderUtils::GetAttribute(BrowserStrings::SavePopupEditableCharacteristics, node, nullptr))
        popup->SetEditableCharacteristics(xml_tools::GetBoolAttributeWithConstants(
            editable, node != nullptr ? node->name() : std::string(), shared.numericConstants));
    return popup.release();
}

PresetBrowserModel* PresetSavePopup::Model() const
{
    return FindBrowserModel(mPresetManager);
}

// Finds the widgets by name and sets them up. The mandatory ones are tested together after the
// lookups, so the code further down may use them without a test; the selectors' text boxes and the
// characteristic viewers may be absent.
void PresetSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mName = FindTextBox(*this, kNameField);
    mAuthor = FindTextBox(*this, kAuthorField);
    mPackSelector = dynamic_cast<BrowserCombobox*>(FindChild(kPackSelector, true));
    mTypeSelector = dynamic_cast<BrowserCombobox*>(FindChild(kTypeSelector, true));
    mPack = mPackSelector != nullptr ? mPackSelector->GetTextBox() : nullptr;
    mType = mTypeSelector != nullptr ? mTypeSelector->GetTextBox() : nullptr;
    mComment = FindTextBox(*this, kCommentField);
    // Emptied first, so that a second run does not list the same viewers twice.
    mViewers.clear();
    // The key does two jobs: it completes the component name ("Save Viewer Characteristics Styles"
    // for "Styles") and it names the characteristic group in the model and in the saved identity.
    // Renaming one here cuts the viewer off from its group.
    for (const char* key : {"Styles", "Genres", "Characteristics"})
        if (auto* viewer = dynamic_cast<SimpleFilledComponent*>(
                FindChild(std::string("Save Viewer Characteristics ") + key, true)))
        {
            // Items made later, and names typed into the add element, too.
            viewer->SetItemInputRestriction(16, BrowserStrings::AllowedTextCharacters);
            mViewers.emplace_back(key, viewer);
        }
    mCancel = dynamic_cast<Button*>(FindChild(kCancelButton, true));
    mOk = dynamic_cast<Button*>(FindChild(kOkButton, true));
    mTitleButton = dynamic_cast<Button*>(FindChild(kTitle, true));
    if (mName == nullptr || mAuthor == nullptr || mPackSelector == nullptr || mTypeSelector == nullptr || mComment == nullptr ||
        mCancel == nullptr || mOk == nullptr || mTitleButton == nullptr)
        throw CException("Missing mandatory button in PresetSavePopup", __FILE__, __LINE__);
    // Leaves the type selector out of text entry from the start; the same call follows when the
    // popup closes.
    EndTypeEntry();
    const std::string freeText = BrowserStrings::FreeTextCharacters;
    mName->SetInputRestriction(32, BrowserStrings::AllowedTextCharacters);
    mAuthor->SetInputRestriction(21, BrowserStrings::AllowedTextCharacters);
    if (mPack != nullptr)
        mPack->SetInputRestriction(22, BrowserStrings::AllowedTextCharacters);
    if (mType != nullptr)
        mType->SetInputRestriction(20, freeText);
    mComment->SetInputRestriction(250, freeText);
    // The list type is spelled out because the pointers are of different classes and the compiler
    // could not deduce a common one. None of the seven can be null here: the check above has
    // thrown otherwise.
    for (DeclarativeUI::SmartComponent* child : std::initializer_list<DeclarativeUI::SmartComponent*>{
             mName, mAuthor, mPackSelector, mTypeSelector, mComment, mCancel, mOk})
        child->AddListener(this);
}

// Runs when the whole interface exists, because the message box lives outside this popup. A null
// root fails in the same way as a root without the box.
void PresetSavePopup::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    ATopLevelComponent::InitAfterAllGUILoaded(root);
    mMessagePopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

void PresetSavePopup::Prepare(const PresetDataId& id, SavePopupListener* listener, int part)
{
    // The widgets of other families call this from their click handlers.
    Guarded("PresetSavePopup prepare", [&] { PrepareForSave(id, listener, part); });
}

void PresetSavePopup::PrepareForSave(const PresetDataId& id, SavePopupListener* listener, int part)
{
    PresetBrowserModel* model = Model();
    // Tested before a member changes, so a call that fails leaves the earlier preparation as it
    // was.
    if (model == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mListener = listener;
    mPrepared = id;
    // The identity built on confirmation starts as a copy of this one, so clearing the playlist
    // mark here keeps it out of what the listener receives.
    mPrepared.mPlaylistPreset = 0;
    mPart = part;
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (mAuthor != nullptr)
        mAuthor->SetText(id.mSoundDesigner);
    if (mPackSelector != nullptr)
    {
        // Only a bank the user may save into is proposed.
        const std::vector<std::string> banks = model->GetPacksList(soundDesign ? 2 : 1);
        // Outside sound-design mode a "Factory" preset proposes "User". A bank found in the list
        // is kept, and one that is not in it falls back to "User" as well.
        std::string bank = "User";
        if (id.mPackName == "Factory")
            bank = soundDesign ? "Factory" : "User";
        else if (std::find(banks.begin(), banks.end(), id.mPackName) != banks.end())
            bank = id.mPackName;
        mPackSelector->SetText(bank);
    }
    if (mTitleButton != nullptr)
    {
        // Part 0 keeps the plain title. For part 2 the name of part index 1 is looked up: a part
        // called "Lead" gives "Save As (Lead)", one without a name "Save As (Part 2)". The clamps
        // to 0 keep a negative number from turning into a huge unsigned index.
        std::string title = "Save As";
        if (part != 0)
        {
            // Instruments without part names still say which part.
            std::string partName =
                GetPartName(static_cast<uint32_t>(std::max(0, part - 1)), static_cast<uint32_t>(std::max(0, id.mInstrumentId)))
                    .second;
            if (partName.empty())
                partName = "Part " + std::to_string(part);
            title = "Save As (" + partName + ")";
        }
        else if (id.mInstrumentId == kHostInstrumentId && id.mMode == 1)
            title = std::string("Save As ") + "Tonehall" + " Preset";
        mTitleButton->SetText(title);
    }
    if (mTypeSelector != nullptr)
    {
        // The visible text is the subtype and the type travels beside it. Both are set together
        // because ReadFields takes both, and a type left over from an earlier preset would be
        // saved with the new subtype.
        mTypeSelector->SetText(id.mSubtype);
        mTypeSelector->SetCurrentType(id.mType);
        mTypeSelector->SetPreviousType(id.mType);
        mTypeSelector->ClearNewSubtype();
    }
    if (mComment != nullptr)
        mComment->SetText(id.mComment);
    if (mName != nullptr)
        mName->SetText(id.mName);
    // The selected names of the groups are joined into one list, which is then offered to each
    // viewer, whatever group a name came from.
    std::vector<std::string> values;
    for (const auto& [kind, names] : id.mCharacteristics)
        values.insert(values.end(), names.begin(), names.end());
    const auto known = model->GetCharacteristicsByType();
    for (auto& [kind, viewer] : mViewers)
    {
        // A group that the model does not list leaves its viewer as it is, without filling or
        // selecting.
        const auto found = known.find(kind);
        if (found == known.end())
            continue;
        std::vector<std::string> names = found->second;
        // With editing allowed, the add element goes in as one more name after the known ones.
        if (mEditableCharacteristics)
            names.push_back(viewer->GetAddElementName());
        viewer->Fill(names, false, true);
        viewer->SetSelectedNames(values, true);
    }
    // The name field takes the focus when the popup has been open a moment.
}

// The base opens the popup before the countdown starts, since GiveNameFocus grabs the editor focus
// only when the popup is showing.
void PresetSavePopup::OpenComponent(const std::string& text)
{
    ATopLevelComponent::OpenComponent(text);
    startTimer(kFocusDelayMs);
}

// Also runs when the popup closes to make room for an overwrite question, so PopupSaveClosed does
// not mean that the save was given up. The listener is kept on purpose: ConfirmOverwrite still
// needs it after this call. Stopping the timer first keeps a quick close from being followed by a
// focus grab.
void PresetSavePopup::CloseComponent(const std::string& text)
{
    stopTimer();
    ATopLevelComponent::CloseComponent(text);
    if (mListener != nullptr)
        mListener->PopupSaveClosed();
    EndTypeEntry();
}

void PresetSavePopup::timerCallback()
{
    Guarded("PresetSavePopup focus", [this] { GiveNameFocus(); });
}

void PresetSavePopup::GiveNameFocus()
{
    // A juce::Timer repeats until it is stopped; stopping it here makes the focus a single event
    // for each opening.
    stopTimer();
    if (mName == nullptr)
        return;
    mName->SetFocusState(true);
    // The editor is touched only when the field can take text and is on screen.
    if (mName->IsEditable() && mName->isEnabled() && isShowing())
    {
        mName->GetEditor().moveCaretToEnd(false);
        mName->GrabEditorFocus();
    }
}

void PresetSavePopup::EndTypeEntry()
{
    if (mTypeSelector != nullptr && mType != nullptr)
        mTypeSelector->EndTextEntry();
}

void PresetSavePopup::SetCurrentType(const std::string& type)
{
    if (mTypeSelector != nullptr)
        mTypeSelector->SetCurrentType(type);
}

std::string PresetSavePopup::GetCurrentType() const
{
    return mTypeSelector != nullptr ? mTypeSelector->GetCurrentType() : std::string();
}

void PresetSavePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // A click outside the popup leaves it open, whatever close-on-click says.
    Guarded("PresetSavePopup click", [&] {
        if (component == mCancel)
            CloseComponent("");
        else if (component == mOk)
            ValidateAndSave();
    });
}

// Return in the type field finishes the typed subtype, and in the bank field it does nothing here;
// from the other widgets it saves. Selector and inner text box are both compared, so the result is
// the same whichever of them reports the key.
void PresetSavePopup::onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component)
{
    Guarded("PresetSavePopup return", [&] {
        if (component == mTypeSelector || component == mType)
            EndTypeEntry();
        else if (component != mPackSelector && component != mPack)
            ValidateAndSave();
    });
}

// Not const, since TextOf may move text from an open editor into its box. The type comes from the
// selector's state and not from a visible text.
SaveFields PresetSavePopup::ReadFields()
{
    SaveFields fields;
    fields.mName = TextOf(mName);
    fields.mAuthor = TextOf(mAuthor);
    fields.mPack = TextOf(mPack);
    fields.mSubtype = TextOf(mType);
    fields.mCurrentType = GetCurrentType();
    fields.mComment = TextOf(mComment);
    for (const auto& [key, viewer] : mViewers)
        fields.mCharacteristics.emplace_back(key, viewer->GetSelectedNames());
    return fields;
}

// Reads the widgets anew instead of taking the fields of ValidateAndSave, which lets
// ConfirmOverwrite and CancelOverwrite call it later, when those fields are gone.
PresetDataId PresetSavePopup::BuildPresetId()
{
    SaveFields fields = ReadFields();
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    const uint64_t now =
        mNow != 0 ? mNow
                  : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    PresetBrowserModel* model = Model();
    // Without a model the lookup answers with an empty string, which BuildSaveIdentity turns into
    // the "Custom" type.
    PresetDataId id = BuildSaveIdentity(fields, mPrepared, soundDesign, now,
                                        [model](const std::string& subtype) {
                                            return model != nullptr ? TypeOfSubtypeName(*model, subtype) : std::string();
                                        });
    // The type may just have been looked up from the subtype. Storing it in the selector lets the
    // next read find it without another lookup.
    SetCurrentType(fields.mCurrentType);
    return id;
}

// Runs the checks, builds the identity, looks for an existing preset and then acts on
// DecideSaveStep. The two reads of the widgets are tied together: CheckSaveFields trims its own
// copy, and that copy goes back into the boxes before BuildPresetId reads them.
void PresetSavePopup::ValidateAndSave()
{
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    SaveFields fields = ReadFields();
    PresetBrowserModel* model = Model();
    const SaveMessage refusal = CheckSaveFields(fields, soundDesign, model != nullptr);
    // The trimmed name and bank are shown as they will be saved.
    if (mName != nullptr && mName->GetText() != fields.mName)
        mName->SetText(fields.mName);
    if (mPack != nullptr && mPack->GetText() != fields.mPack)
        mPack->SetText(fields.mPack);
    // The form stays open under the message, so the user can correct the field and try again.
    if (refusal.IsRefused())
    {
        ShowMessage(refusal.mSubject, refusal.mTitle, refusal.mText);
        return;
    }
    const PresetDataId id = BuildPresetId();
    // The model cannot be null here: with acceptable fields and no model, CheckSaveFields has
    // thrown.
    const std::string stored = model->FindPresetFilePath(id, true);
    const bool exists = mPresetManager != nullptr && PresetFileExistsAnyCase(*mPresetManager, id);
    switch (DecideSaveStep(exists, stored, soundDesign, mPrepared.mIsFactory))
    {
    // The form stays open here too, unlike in the two questions below, because there is nothing to
    // confirm and the name has to change.
    case SaveStep::kRefuseCase:
        if (mMessagePopup != nullptr)
        {
            mMessagePopup->Reset();
            mMessagePopup->SetTitle(kCaseTitle);
            mMessagePopup->SetMessage(kCaseText);
            mMessagePopup->SetButton(0, "Ok", {}, true, true);
            mMessagePopup->OpenComponent("");
        }
        CLog::Log("preset", CLog::kNotice, kCaseTitle, " ", id.ToString());
        return;
    case SaveStep::kAskFactoryOverwrite:
        // The form closes before the question opens. The typed text stays in the widgets, from
        // which "Ok" builds the identity and with which "Cancel" opens the form again.
        CloseComponent("");
        Ask(kFactoryOverwriteTitle, kFactoryOverwriteText);
        return;
    case SaveStep::kAskOverwrite:
        CloseComponent("");
        Ask(kOverwriteTitle, OverwriteQuestion(soundDesign));
        return;
    case SaveStep::kSave:
        break;
    }
    // In this direct path the listener hears PopupSaveOk first and PopupSaveClosed second. After
    // an overwrite question the order is the other way round, so a listener must not rely on one
    // order.
    if (mListener != nullptr)
        mListener->PopupSaveOk(id);
    CloseComponent("");
}

// The answer "Ok" to the question. The fields were checked before the form closed and are not
// checked again; the identity is rebuilt, with a new save time.
bool PresetSavePopup::ConfirmOverwrite()
{
    const PresetDataId id = BuildPresetId();
    if (mListener != nullptr)
        mListener->PopupSaveOk(id);
    return true;
}

// The answer "Cancel" brings the form back with the fields as typed. The identity is built here
// for the log line, and no listener is called.
bool PresetSavePopup::CancelOverwrite()
{
    OpenComponent("");
    const PresetDataId id = BuildPresetId();
    CLog::Log("preset", CLog::kInfo, "save action canceled by the user to not overwrite another preset ",
              id.ToString());
    return true;
}

// The log line is written even when there is no message box, so a refusal leaves a trace in either
// case.
void PresetSavePopup::ShowMessage(const std::string& subject, const std::string& title, const std::string& text)
{
    CLog::Log("preset", CLog::kNotice, "save: ", title, ": ", subject, text);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(subject + text);
    mMessagePopup->OpenComponent("");
}

void PresetSavePopup::Ask(const std::string& title, const std::string& text)
{
    if (mMessagePopup == nullptr)
        return;
    // The message box belongs to the interface and may keep its button callbacks longer than this
    // popup lives. The weak pointer expires together with the popup's mAlive member, and an
    // expired one turns a late click into nothing.
    std::weak_ptr<bool> alive = mAlive;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->SetButton(
        0, "Ok",
        [this, alive] {
            if (!alive.expired())
                Guarded("PresetSavePopup overwrite", [this] { ConfirmOverwrite(); });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel",
        [this, alive] {
            if (!alive.expired())
                Guarded("PresetSavePopup cancel", [this] { CancelOverwrite(); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

} // namespace Quarvin::JuceQuarvinLib::Browser
