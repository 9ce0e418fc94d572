/*
 * Adds a popup menu to bank tiles and carries out deleting, renaming and exporting a bank. A popup
 * click goes through OpenMenu and MenuItemsFor to an asynchronous menu, whose answer reaches
 * HandleMenuResult. Delete and rename first store the bank's name in a member and ask;
 * OnDeleteConfirmed and OnRenameConfirmed read that member when the user agrees and pass the work
 * to the PacksController. Export has no question and leaves through the ExportPack signal. Since
 * the answers come later, the callbacks check that the view still exists.
 */
#include "Browser/SmartFilledBank.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Preset/IPresetManager.h"

#include "PresetDB/Database.h"
#include "PresetDB/PacksController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetEditInfo.h"
#include "PresetDB/PresetMoveCheck.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/OkCancelDialog.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// Every answer of the bank menu shows in the one message popup, with one button.
void ShowNotice(MessagePopup& popup, const std::string& title, const std::string& message)
{
    // The popup is shared with the delete question, so it is reset before the notice's own text
    // and single button are put in.
    popup.Reset();
    popup.SetTitle(title);
    popup.SetMessage(message);
    popup.SetButton(0, "Ok", {}, true, true);
    popup.OpenComponent("");
}
} // namespace

SmartFilledBank::SmartFilledBank(const std::string& name, const SmartFilledAttributes& attributes,
                                 const ItemImageAttributes& imageAttributes)
    : SmartFilledWithImage(name, attributes, imageAttributes)
{
    // During construction this virtual call reaches the version of this class, even for a derived
    // object, so mExportPack is made here and not by a later override.
    RegisterSignalImpl("ExportPack");
}

// Defined here and not in the header, where OkCancelDialog is just declared: the unique_ptr member
// needs the full type to destroy it.
SmartFilledBank::~SmartFilledBank() = default;

DeclarativeUI::SmartComponent* SmartFilledBank::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    // The view is owned locally until everything is read, so a binding that throws, for example on
    // an unknown filter word, does not leak it.
    auto view = std::make_unique<SmartFilledBank>(name, ReadAttributes(node, shared),
                                                  ReadImageAttributes(node, shared));
    ReadBinding(*view, node, shared);
    view->SetPresetManager(FindPresetManager(shared));
    return view.release();
}

bool SmartFilledBank::IsProtectedBank(const std::string& name)
{
    // The comparison is exact, upper and lower case included.
    return name == "Factory" || name == std::string(kHostProductName) + " Factory";
}

// Gives null when there is no controller or when it is of another kind, so each caller tests the
// result before using it.
PacksController* SmartFilledBank::Packs() const
{
    return dynamic_cast<PacksController*>(GetController());
}

// An empty result means that no menu opens at all. A user bank "Pads" gets delete, rename and
// export; a bank the controller does not count as a user bank, or a view without a packs
// controller, gets just the delete entry.
std::vector<std::pair<int, std::string>> SmartFilledBank::MenuItemsFor(const std::string& bank)
{
    if (bank.empty() || IsProtectedBank(bank))
        return {};
    std::vector<std::pair<int, std::string>> items{{kMenuDelete, "Delete bank " + bank}};
    if (PacksController* packs = Packs(); packs != nullptr && packs->IsUserBank(bank))
    {
        items.emplace_back(kMenuRename, "Rename bank " + bank);
        items.emplace_back(kMenuExport, "Export bank " + bank);
    }
    return items;
}

void SmartFilledBank::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("SmartFilledBank menu", [&] {
        // The click may come from a child that is not an item button; the cast then gives null and
        // the click is ignored.
        auto* item = dynamic_cast<EditableButton*>(component);
        if (item != nullptr && event.mods.isPopupMenu())
            OpenMenu(*item);
    });
}

void SmartFilledBank::OpenMenu(EditableButton& item)
{
    // The names are copied out of the button, because the view can be filled again while the menu
    // is open and the tile may then carry another bank.
    const std::string bank = item.GetFullText();
    const auto entries = MenuItemsFor(bank);
    if (entries.empty())
        return;
    juce::PopupMenu menu;
    for (const auto& [id, text] : entries)
        menu.addItem(id, juce::String::fromUTF8(text.c_str()));
    // Two guards for a late answer: mAlive expires with this class's own members, while the
    // SafePointer is cleared when the juce::Component base is destroyed.
    std::weak_ptr<bool> alive = mAlive;
    juce::Component::SafePointer<SmartFilledBank> self(this);
    const std::string itemName = item.getName().toStdString();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&item).withMinimumWidth(item.getWidth()),
                       [self, alive, bank, itemName](int result) {
                           if (alive.expired() || self == nullptr)
                               return;
                           Guarded("SmartFilledBank menu choice",
                                   [&] { self->HandleMenuResult(result, bank, itemName); });
                       });
}

// The bank name decides what is acted on; itemName, the component's name, is used for the log
// alone.
void SmartFilledBank::HandleMenuResult(int result, const std::string& bank, const std::string& itemName)
{
    switch (result)
    {
    case kMenuExport:
        CLog::Log("gui", CLog::kInfo, "Right-Click - Export ", itemName);
        if (mExportPack)
            (*mExportPack)(bank);
        break;
    case kMenuRename:
        AskRename(bank);
        break;
    case kMenuDelete:
        CLog::Log("gui", CLog::kInfo, "Right-Click - Delete ", itemName);
        AskDelete(bank);
        break;
    default:
        break;
    }
}

void SmartFilledBank::AskDelete(const std::string& bank)
{
    // Stored for OnDeleteConfirmed, which gets no argument from the button. A later question
    // overwrites it.
    mBankToDelete = bank;
    // Deleting cannot be undone, so without a popup to ask in, the request ends here with a log
    // entry.
    if (mMessagePopup == nullptr)
    {
        CLog::Log("gui", CLog::kError, " [ SmartFilledBank ] no message popup to ask before deleting ", bank);
        return;
    }
    // The answer may come after the view is gone; the button's callback then returns false and
    // touches nothing.
    juce::Component::SafePointer<SmartFilledBank> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage("Are you sure you want to delete bank " + bank +
                              " ? This will delete any presets it contains. This process cannot be undone.");
    mMessagePopup->SetButton(0, "Ok", [self] { return self != nullptr && self->OnDeleteConfirmed(); }, true, true);
    mMessagePopup->SetButton(1, "Cancel", {}, true, true);
    mMessagePopup->OpenComponent("");
}

// Opens the dialog with the present name already in its editor. The editor is registered under
// kRenameField, the key with which OnRenameConfirmed reads the text back, so both must use the
// same one.
void SmartFilledBank::AskRename(const std::string& bank)
{
    mBankToRename = bank;
    juce::Component::SafePointer<SmartFilledBank> self(this);
    auto dialog = std::make_unique<OkCancelDialog>(
        "Rename bank", "Please choose a new name for this bank :",
        [self](QuarvinDialog& d) { return self != nullptr && self->OnRenameConfirmed(d); }, "", "", false,
        QuarvinDialog::Callback(), "");
    dialog->SetWindowTitle("Rename bank");
    dialog->AddTextEditor(kRenameField, "", bank);
    // The view owns the dialog and keeps it until the next rename, which destroys the old one at
    // this assignment.
    mRenameDialog = std::move(dialog);
    mRenameDialog->OpenComponent("");
}

// Returns false just when there is no controller or no stored name. A bank that could not be
// deleted still returns true, and the reason is shown in a separate notice.
bool SmartFilledBank::OnDeleteConfirmed()
{
    PacksController* packs = Packs();
    if (packs == nullptr || mBankToDelete.empty())
        return false;
    const std::string bank = mBankToDelete;
    const BankResult result = packs->DeleteBank(bank);
    if (result == BankResult::kDone)
        return true;
    // The general wording stands for any result without a text of its own; the read-only and the
    // incomplete case replace it below.
    std::string message = "The bank " + bank + " cannot be deleted.";
    if (result == BankResult::kReadOnly)
        message = "The bank " + bank + " cannot be deleted: its folder cannot be written.";
    else if (result == BankResult::kFailed)
        message = "The bank " + bank + " could not be deleted completely: its folder holds other files.";
    CLog::Log("gui", CLog::kError, " [ SmartFilledBank ] ", message);
    // The question closes when this returns: the answer follows it.
    juce::Component::SafePointer<SmartFilledBank> self(this);
    // Question and notice use the same popup: opened right here, the notice would be closed by the
    // return value below. The view and the popup are tested again because the message runs later.
    juce::MessageManager::callAsync([self, message] {
        if (self == nullptr || self->mMessagePopup == nullptr)
            return;
        Guarded("SmartFilledBank delete failure", [&] { ShowNotice(*self->mMessagePopup, "Error", message); });
    });
    return true;
}

// Checks the rename as if a preset moved from the old bank to the new one, and renames when that
// check passes. A refusal also returns true, so the dialog closes and the reason appears in the
// popup.
bool SmartFilledBank::OnRenameConfirmed(QuarvinDialog& dialog)
{
    PacksController* packs = Packs();
    PresetBrowserModel* model = packs != nullptr ? GetModel() : nullptr;
    if (model == nullptr)
        return false;
    // Taken as typed; whether the name is acceptable is left to CheckPresetMove and then to
    // RenameBank.
    const std::string newName = dialog.GetAttributeValue(kRenameField);
    // The instrument of the preset the browser holds now, and the manager's
    // current preset and mode, as for a preset moved into the new bank.
    const std::string instrument =
        std::to_string(mPresetManager != nullptr ? mPresetManager->GetState().mPresetData.mId.mInstrumentId
                                                 : model->GetScope().mInstrumentId);
    // Both sides carry the same instrument, so the bank name is the one difference the check sees.
    PresetEditInfo destination;
    destination.Set(PresetEditInfo::kBankName, newName);
    destination.Set(PresetEditInfo::kInstrumentKey, instrument);
    PresetEditInfo source;
    source.Set(PresetEditInfo::kBankName, mBankToRename);
    source.Set(PresetEditInfo::kInstrumentKey, instrument);
    PresetMoveContext context;
    if (mPresetManager != nullptr)
        context = MakePresetMoveContext(*mPresetManager, model, 0);
    // Set outside the condition, so that the check has a model even when there is no preset
    // manager.
    context.mModel = model;
    std::string message;
    // On a refusal the check has filled in the message; when it passes but the rename fails, the
    // message is written below instead.
    if (CheckPresetMove(destination, source, context, message))
    {
        const BankResult result = packs->RenameBank(mBankToRename, newName);
        if (result == BankResult::kDone)
            return true;
        message = result == BankResult::kTargetExists ? "A bank named " + newName + " already exists."
                                                      : "The bank " + mBankToRename + " could not be renamed.";
    }
    // The notice can open at once here, unlike after a delete: the question was asked in
    // mRenameDialog, so the popup is not the window being closed.
    if (mMessagePopup != nullptr)
        ShowNotice(*mMessagePopup, "Operation canceled", message);
    else
        CLog::Log("gui", CLog::kError, " [ SmartFilledBank ] rename refused: ", message);
    return true;
}

bool SmartFilledBank::RegisterSignalImpl(const std::string& name)
{
    if (name == "ExportPack")
    {
        // A repeated registration keeps the existing signal and thereby its connections. The
        // registered type, e_void_string, has to match the signal's signature of one string and no
        // result.
        if (!mExportPack)
            mExportPack = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, DeclarativeUI::e_void_string, mExportPack.get());
        return true;
    }
    return SmartFilledWithImage::RegisterSignalImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
