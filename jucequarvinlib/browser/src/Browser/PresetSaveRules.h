#pragma once
// What the save popup checks before a preset is written, without the popup:
// the fields in a fixed order (the first problem ends the save with its
// message), the identity handed to the saver, and whether an existing file
// asks before it is overwritten or is refused because only its letter case
// differs (a user's "bass" and a stored "Bass" would share a file on a
// case-blind file system, so the rule holds on Linux too).

#include "Preset/PresetData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

struct SaveFields
{
    std::string mName;
    std::string mAuthor;
    std::string mPack;
    // The type selector: its text is the subtype, its current type the type.
    std::string mSubtype;
    std::string mCurrentType;
    std::string mComment;
    // One entry per characteristic viewer, in viewer order.
    std::vector<std::pair<std::string, std::vector<std::string>>> mCharacteristics;
};

// A refusal shown in the message box: subject + text, under the title.
struct SaveMessage
{
    std::string mSubject;
    std::string mTitle;
    std::string mText;
    bool IsRefused() const { return !mTitle.empty(); }
};

inline constexpr const char* kNoBrowserController = "The preset Browser Controller hasn't been created yet";
inline constexpr const char* kMissingInformation = "Missing information";
inline constexpr const char* kMandatorySuffix = "'s name is mandatory.";
inline constexpr const char* kReservedBankTitle = "Reserved bank name";
inline constexpr const char* kReservedBankSuffix = " is a reserved bank name";
inline constexpr const char* kActionCanceled = "Action canceled";
inline constexpr const char* kCaseTitle = "Overwriting (Case-Sensitive)";
inline constexpr const char* kCaseText = "You are trying to update to an existing preset.\nOperation not permitted.";
inline constexpr const char* kFactoryOverwriteTitle = "Overwrite Factory file ?";
inline constexpr const char* kFactoryOverwriteText =
    "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and BANK name. "
    "This will erase the FACTORY preset. Are you sure you want to overwrite it ? This operation can not be reverted.";
inline constexpr const char* kOverwriteTitle = "Overwrite existing file ?";
inline constexpr const char* kCustomType = "Custom";

std::string TrimBoth(const std::string& text);
// Drops trailing spaces (the space character only).
std::string TrimTrailingSpaces(const std::string& text);

// The checks before any file lookup. The name and the pack are trimmed in
// place (the popup shows them trimmed); throws std::runtime_error when the
// fields pass but there is no browser controller.
SaveMessage CheckSaveFields(SaveFields& fields, bool soundDesignMode, bool hasBrowserController);

// The identity to save: the prepared one with the popup's fields (a
// characteristic group without a viewer keeps the prepared values). An empty
// current type is looked up from the subtype ("Custom" when unknown) and
// written back into fields.mCurrentType.
PresetDataId BuildSaveIdentity(SaveFields& fields, const PresetDataId& prepared, bool soundDesignMode, uint64_t now,
                               const std::function<std::string(const std::string&)>& typeOfSubtype);

enum class SaveStep : int
{
    kSave = 0,
    kRefuseCase,
    kAskFactoryOverwrite,
    kAskOverwrite,
};

// fileExists: a file of that name (in any letter case) in the bank's folder;
// storedPath: the database's preset of exactly that name, instrument, bank
// and kind.
SaveStep DecideSaveStep(bool fileExists, const std::string& storedPath, bool soundDesignMode, bool preparedIsFactory);

// The question of kAskOverwrite.
std::string OverwriteQuestion(bool soundDesignMode);

// The type a subtype belongs to; empty when the subtype is unknown.
std::string TypeOfSubtypeName(PresetBrowserModel& model, const std::string& subtype);

// Whether the bank folder of the identity holds a preset file whose name
// matches the identity's in any letter case.
bool PresetFileExistsAnyCase(IPresetManager& manager, const PresetDataId& id);

} // namespace Quarvin::JuceQuarvinLib::Browser
