/*
 * Holds the save decisions apart from the form. The expected order is CheckSaveFields, which trims
 * and refuses, then BuildSaveIdentity, which merges the fields into the prepared identity, and
 * then DecideSaveStep, which weighs the database's answer against that of PresetFileExistsAnyCase.
 * The first two change the SaveFields passed in, so the caller has to carry those changes back to
 * what the user sees. The remaining functions trim text, look up types and word the question.
 */
#include "Browser/PresetSaveRules.h"

#include "CLog.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PresetBrowserModel.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// Takes an unsigned char because std::isspace is undefined for negative values, which a plain char
// can hold for bytes outside ASCII.
bool IsBlank(unsigned char c)
{
    return std::isspace(c) != 0;
}

// Works byte by byte; the cast is there for the same reason as in IsBlank.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Subject and suffix are joined when shown: "Author" becomes "Author's name is mandatory."
SaveMessage Missing(const char* subject)
{
    return {subject, kMissingInformation, kMandatorySuffix};
}
} // namespace

// Whitespace of any kind goes from both ends: "  Bass \t" gives "Bass". For a blank text the first
// loop already reaches the end, the second does not run, and the result is empty.
std::string TrimBoth(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// "Lead  " gives "Lead", while leading spaces and trailing tabs stay. A text of nothing but spaces
// has no last character to keep and becomes empty.
std::string TrimTrailingSpaces(const std::string& text)
{
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

SaveMessage CheckSaveFields(SaveFields& fields, bool soundDesignMode, bool hasBrowserController)
{
    fields.mName = TrimBoth(fields.mName);
    if (fields.mName.empty())
        return Missing("Preset Name");
    // An author or type made of spaces counts as missing, but neither is trimmed here;
    // BuildSaveIdentity drops their trailing spaces later.
    if (fields.mAuthor.find_first_not_of(' ') == std::string::npos)
        return Missing("Author");
    fields.mPack = TrimBoth(fields.mPack);
    if (fields.mPack.empty())
        return Missing("Bank");
    // Only the factory template may go without a subtype.
    const bool factoryTemplate = fields.mCurrentType == "Template" && fields.mPack == "Factory" &&
                                 fields.mName == "Default" && soundDesignMode;
    if (!factoryTemplate && fields.mSubtype.find_first_not_of(' ') == std::string::npos)
        return Missing("Type");
    // Compared in lower case, so "FACTORY" and "factory" are refused like "Factory". The message
    // repeats the bank as it was typed.
    if (!soundDesignMode && Lower(fields.mPack) == "factory")
        return {fields.mPack, kReservedBankTitle, kReservedBankSuffix};
    // Placed after the checks for missing fields, so a user with an empty field gets a message
    // about it and not this exception.
    if (!hasBrowserController)
        throw std::runtime_error(kNoBrowserController);
    // The bank is validated before the preset name; with both invalid, the message is about the
    // bank. The subject stays empty because the error text is a complete message.
    if (const NameCheck check = ValidateName(fields.mPack); check != kNameValid)
        return {"", kActionCanceled, GetNameErrorMessage("bank", check)};
    if (const NameCheck check = ValidateName(fields.mName); check != kNameValid)
        return {"", kActionCanceled, GetNameErrorMessage("preset", check)};
    // An empty title is what IsRefused takes for "accepted".
    return {};
}

PresetDataId BuildSaveIdentity(SaveFields& fields, const PresetDataId& prepared, bool soundDesignMode, uint64_t now,
                               const std::function<std::string(const std::string&)>& typeOfSubtype)
{
    // Starting from the prepared identity keeps what the form does not show, such as the
    // instrument and the mode.
    PresetDataId id = prepared;
    id.mName = TrimTrailingSpaces(fields.mName);
    id.mSoundDesigner = TrimTrailingSpaces(fields.mAuthor);
    id.mPackName = TrimTrailingSpaces(fields.mPack);
    id.mSubtype = TrimTrailingSpaces(fields.mSubtype);
    // A type that is already set is used without a lookup. With an empty one, the subtype's type
    // is taken if it is known and "Custom" if not, or if no lookup function was given.
    if (fields.mCurrentType.empty())
    {
        const std::string found = typeOfSubtype ? typeOfSubtype(id.mSubtype) : std::string();
        fields.mCurrentType = found.empty() ? std::string(kCustomType) : found;
    }
    id.mType = fields.mCurrentType;
    id.mComment = fields.mComment;
    // A group the layout has no viewer for keeps its values: a save must not
    // drop styles the user never saw.
    for (const auto& [key, values] : fields.mCharacteristics)
        id.mCharacteristics[key] = values;
    id.mTimeLastSave = now;
    id.mIsFactory = soundDesignMode;
    if (soundDesignMode)
        CLog::Log("preset", CLog::kNotice, "Sound Design Mode : save into Factory");
    else if (prepared.mIsFactory)
    {
        // A user copy of a factory preset remembers where it came from: "Warm Pad" of "Factory"
        // saved as "My Pad" in "User" keeps "Factory" and "Warm Pad" as its origin.
        id.mOriginalPackName = prepared.mPackName;
        id.mOriginalPresetName = prepared.mName;
    }
    return id;
}

// A file without an exact database match means a clash in letter case: "bass" typed beside a
// stored "Bass" is refused. With neither file nor match the save goes ahead. An exact match asks,
// and the factory wording is used when a preset that was not a factory one is about to replace it
// in sound-design mode.
SaveStep DecideSaveStep(bool fileExists, const std::string& storedPath, bool soundDesignMode, bool preparedIsFactory)
{
    if (fileExists && storedPath.empty())
        return SaveStep::kRefuseCase;
    if (storedPath.empty())
        return SaveStep::kSave;
    if (soundDesignMode && !preparedIsFactory)
        return SaveStep::kAskFactoryOverwrite;
    return SaveStep::kAskOverwrite;
}

std::string OverwriteQuestion(bool soundDesignMode)
{
    return std::string("The preset you chose already exists") + (soundDesignMode ? " (FACTORY)" : "") +
           ". Are you sure you want to overwrite it ? This operation can not be reverted.";
}

std::string TypeOfSubtypeName(PresetBrowserModel& model, const std::string& subtype)
{
    if (subtype.empty())
        return {};
    // A subtype name can exist under several types. Ordering by key and taking one row makes the
    // answer the type with the lowest key each time.
    const auto names = model.GetDatabase().QueryStringList(
        "SELECT t.name FROM Subtypes_V2 st INNER JOIN Types_V2 t ON t.key_id = st.type_key WHERE st.name = ? "
        "ORDER BY t.key_id LIMIT 1",
        {subtype});
    return names.empty() ? std::string() : names.front();
}

bool PresetFileExistsAnyCase(IPresetManager& manager, const PresetDataId& id)
{
    const std::string folder = manager.GetPresetsFolderOfManager() + "/" + GetInstrumentNameFromId(id.mInstrumentId);
    const std::string path = GetPresetFilePath(folder, id);
    if (path.empty())
        return false;
    const std::filesystem::path file(path);
    // The overloads with an error code report a missing or unreadable folder as "not there"
    // instead of throwing when it is opened.
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return true;
    // The exact path was not found, so names are compared in lower case from here on: a wanted
    // "bass" matches an entry "Bass".
    const std::string wanted = Lower(file.filename().string());
    std::filesystem::path bankFolder = file.parent_path();
    // The bank folder itself may differ in case from the typed bank name.
    if (!std::filesystem::is_directory(bankFolder, ec))
    {
        const std::string bank = Lower(bankFolder.filename().string());
        // Emptied so that it can tell afterwards whether the loop found a folder; the first one
        // that matches is used.
        bankFolder.clear();
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path().parent_path(), ec))
            if (entry.is_directory(ec) && Lower(entry.path().filename().string()) == bank)
            {
                bankFolder = entry.path();
                break;
            }
        if (bankFolder.empty())
            return false;
    }
    // Saved presets carry no extension; files that came with one count by their stem.
    for (const auto& entry : std::filesystem::directory_iterator(bankFolder, ec))
        if (Lower(entry.path().filename().string()) == wanted || Lower(entry.path().stem().string()) == wanted)
            return true;
    return false;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
