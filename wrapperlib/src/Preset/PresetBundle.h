#pragma once
// Import and export bundles: a stored-entry ZIP with one entry per preset,
// its archive optionally followed by the files the preset needs.

#include "Preset/PresetData.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct FileToExport
{
    std::string mSourcePath;  // read on this machine
    std::string mBundlePath;  // stored in the bundle, relative
    std::string mExtra;
};

using ExportHook = std::function<void(PresetData&, std::vector<FileToExport>&)>;

// Where the files carried by a bundle may be written: their names are
// relative to mRoot, and only new files below mRoot/mOwnedFolder (mRoot
// itself when empty) whose extension (lower case, with its dot) is listed are
// taken. No root, no files.
struct ImportFileRules
{
    std::string mRoot;
    std::string mOwnedFolder;
    std::vector<std::string> mExtensions;
    // Set by an import that may be abandoned midway: the file work stops
    // early once it is set (its result is dropped then).
    const std::atomic<bool>* mStop = nullptr;
};

// May rename and move the files and change the rules (they start as the ones
// given to Import); returns why the preset is refused, empty to take it.
using ImportHook = std::function<std::string(PresetData&, std::vector<FileToImport>&, ImportFileRules&)>;
// The file work of placing an imported preset's files (renaming them and the
// preset's references where a different file has the name, setting the
// rules): made where the preset manager lives, run on any thread.
using SampleImportPlan = std::function<void(PresetData&, std::vector<FileToImport>&, ImportFileRules&)>;

// What an import took and what it refused, entry by entry.
struct ImportReport
{
    std::vector<std::string> mImported;  // "pack/name"
    std::vector<std::string> mRefused;   // "entry: reason"
    bool mRead = false;                  // the file was a bundle at all
    explicit operator bool() const { return mRead && mRefused.empty(); }
};

// Whether an export left with no preset writes its empty bundle (the in-app
// package always carries one) or fails.
enum class EmptyBundle
{
    kRefuse,
    kWrite
};

// Presets are changed in place (host presets in single mode become their
// slot 1, factory presets user presets). False when the bundle could not be
// written or would hold no preset (unless empty is kWrite); the previous file
// at path then stays as it was.
bool Export(const std::string& path, std::vector<PresetData>& presets, const ExportHook& hook,
            EmptyBundle empty = EmptyBundle::kRefuse);
// All or nothing: every entry and file is checked first, and one refusal
// leaves the disk and presets untouched. Files are created, never replace
// one (an identical file already there is kept). Appends the presets.
ImportReport Import(const std::string& path, std::vector<PresetData>& presets, const ImportHook& hook,
                    const ImportFileRules& rules);
// Why a preset's names cannot become a file and its folder; empty when they can.
std::string PresetNameProblem(const PresetDataId& id);
// The bundle entry name of a preset; empty when its names are not safe.
std::string BundleEntryName(const PresetDataId& id);
// "Bass_12" -> "Bass"; "Bass_x" and "2024" stay.
std::string StripNumericSuffix(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib
