/*
 * Decides whether an edit of a preset's name or bank may go ahead, and gives the refusal text if
 * not. The check first validates changed names, then looks for a preset already in the target
 * place, both in the browser's database and on disk. A multiple selection takes its own path,
 * testing each selected preset against the new bank. The context bundles what the check needs to
 * know of the manager and the browser, so the check itself changes nothing.
 */
#include "PresetDB/PresetMoveCheck.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/Database.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetEditInfo.h"

#include <charconv>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
const char* const kBankNotAllowed = "This bank name is not allowed.";
const char* const kMultipleExists =
    "You are trying to move a multiple selection, but one of the preset is already existing.\nOperation not permitted.";
const char* const kUpdateExists = "You are trying to update to an existing preset.\nOperation not permitted.";
const char* const kUserOverFactory = "You are trying to save a modified USER preset under a FACTORY preset with the "
                                     "SAME PRESET and BANK name.\nOperation not permitted.";

// The whole text must be a number: "12" gives 12, while "12a", an empty text or a number too large
// for the type gives 0.
int32_t InstrumentOf(const std::string& text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Asks the model with the factory flag taken into account, so a user and a factory preset of the
// same name are told apart. Without a model nothing is visible.
bool Visible(const PresetMoveContext& context, const PresetDataId& id)
{
    return context.mModel != nullptr && !context.mModel->FindPresetFilePath(id, true).empty();
}

bool FileExists(const PresetMoveContext& context, const PresetDataId& id)
{
    return context.mFileExists && context.mFileExists(id);
}

// Returns false so that a check can set the message and leave in one statement.
bool Refuse(std::string& message, std::string text)
{
    message = std::move(text);
    return false;
}
} // namespace

bool CheckPresetMove(const PresetEditInfo& newValues, const PresetEditInfo& oldValues,
                     const PresetMoveContext& context, std::string& message)
{
    const std::string& newName = newValues.Get(PresetEditInfo::kName);
    const std::string& newBank = newValues.Get(PresetEditInfo::kBankName);
    const std::string& oldName = oldValues.Get(PresetEditInfo::kName);
    const std::string& oldBank = oldValues.Get(PresetEditInfo::kBankName);
    // Without a model the edit counts as a single one, so the multiple branch can use mModel
    // without testing it.
    const bool multiple = context.mModel != nullptr && context.mSelectedRows > 1;

    PresetDataId target;
    target.mName = newName;
    target.mPackName = newBank;
    // The instrument comes from the old values, while the factory flag follows the mode in which
    // the preset would be saved.
    target.mInstrumentId = InstrumentOf(oldValues.Get(PresetEditInfo::kInstrumentKey));
    target.mIsFactory = context.mSoundDesign;

    // Only a changed bank is validated, so a preset whose present bank breaks the rules can still
    // be renamed.
    if (!multiple && newBank != oldBank)
    {
        if (const NameCheck check = ValidateName(newBank); check != kNameValid)
            return Refuse(message, GetNameErrorMessage("bank", check));
        if (newBank == "Factory" && !context.mSoundDesign)
            return Refuse(message, kBankNotAllowed);
    }
    if (!multiple && newName != oldName)
        if (const NameCheck check = ValidateName(newName); check != kNameValid)
            return Refuse(message, GetNameErrorMessage("preset", check));

    // An empty bank or the multiple selection text means that the user chose no new bank, so there
    // is nothing to move.
    if (multiple && !newBank.empty() && newBank != kMultipleSelectionBank && newBank != oldBank)
    {
        bool conflict = false;
        for (const std::string& key : oldValues.mKeys)
        {
            int64_t number = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
            // A key that is not wholly a number, or has no row, leaves the path empty, and the
            // lookup below gets that empty path.
            std::string path;
            if (error == std::errc() && end == key.data() + key.size())
                path = context.mModel->GetDatabase()
                           .QueryString("SELECT file_path FROM Preset_Id WHERE key_id = ?", {number})
                           .value_or(std::string());
            PresetDataId moved = context.mModel->GetPresetIdByPath(path);
            moved.mPackName = newBank;
            moved.mIsFactory = context.mSoundDesign;
            // The old value of conflict stands last in the expression, so once true it stays true
            // whatever the later presets give.
            conflict = Visible(context, moved) || FileExists(context, moved) || conflict;
        }
        if (conflict)
            return Refuse(message, kMultipleExists);
    }

    if (!multiple)
    {
        // Catches a file that is on disk but not in the browser, when the target bank differs from
        // the current preset's bank.
        if (FileExists(context, target) && !Visible(context, target) && target.mPackName != context.mCurrent.mPackName)
            return Refuse(message, kUpdateExists);
        // In sound design mode the target is a factory preset, so a visible target means a user
        // preset would land on a factory one.
        if (context.mSoundDesign && !oldValues.mFactory && Visible(context, target))
            return Refuse(message, kUserOverFactory);
    }

    if (multiple || context.mModel == nullptr)
        return true;
    // A visible target is accepted only if it is the current preset itself. With A in bank X
    // loaded, saving as A in X passes, while saving as an existing B in X is refused.
    if (Visible(context, target) &&
        !(target.mName == context.mCurrent.mName && target.mPackName == context.mCurrent.mPackName))
        return Refuse(message, kUpdateExists);
    return true;
}

PresetMoveContext MakePresetMoveContext(IPresetManager& manager, PresetBrowserModel* model, size_t selectedRows)
{
    PresetMoveContext context;
    context.mModel = model;
    // The callback refers to the manager, so the context must not be used after the manager is
    // gone. The other fields are fixed at the time of this call.
    context.mFileExists = [&manager](const PresetDataId& id) { return manager.PresetFileExists(id); };
    context.mCurrent = manager.GetState().mPresetData.mId;
    context.mSoundDesign = manager.IsSoundDesignMode();
    context.mSelectedRows = selectedRows;
    return context;
}

} // namespace Quarvin::JuceQuarvinLib
