#pragma once
// Deleting a bank and giving a user bank a new name, on disk and in the
// database. Bank names come from preset files: they are used as a path
// only when they are one plain component whose folder lies inside its
// parent, so that no name reaches outside the presets folders.

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

enum class BankResult : int
{
    kDone = 0,
    // "Factory", the host's factory bank, or a bank the browser does not list.
    kRefused,
    // Not a single plain path component.
    kUnsafeName,
    // The new name is taken (a bank of that name, or its folder).
    kTargetExists,
    // A folder cannot be written (a read-only installation): nothing changed.
    kReadOnly,
    // A file operation failed; what was done before stays, the lists are refreshed.
    kFailed,
};

bool IsUserBank(PresetBrowserModel& model, const std::string& name);
// Removes the bank's presets (rows in one transaction, then their files),
// its preset folders, its ".json" file and its "Shared" folder.
BankResult DeleteBank(PresetBrowserModel& model, const std::string& bank);
// Renames a user bank: its "User" folders, its presets' files and rows, and
// its own row (never the factory bank of the same name).
BankResult RenameBank(PresetBrowserModel& model, const std::string& oldName, const std::string& newName);

} // namespace Quarvin::JuceQuarvinLib
