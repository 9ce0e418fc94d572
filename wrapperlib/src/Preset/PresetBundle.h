#pragma once
// Import and export bundles: a stored-entry ZIP with one entry per preset,
// its archive optionally followed by the files the preset needs.

#include "Preset/PresetData.h"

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
// May move the files elsewhere: they are written under fileRoot, which the
// hook may change (it starts as the root given to Import).
using ImportHook = std::function<void(PresetData&, std::vector<FileToImport>&, std::string& fileRoot)>;

// Presets are changed in place (host presets in single mode become their
// slot 1, factory presets user presets). False when the bundle could not be
// written; the previous file at path then stays as it was.
bool Export(const std::string& path, std::vector<PresetData>& presets, const ExportHook& hook);
// Appends the imported presets; additional files go under fileRoot and
// never outside it. False when any entry or file failed.
bool Import(const std::string& path, std::vector<PresetData>& presets, const ImportHook& hook,
            const std::string& fileRoot);
// The bundle entry name of a preset; empty when its names are not safe.
std::string BundleEntryName(const PresetDataId& id);
// "Bass_12" -> "Bass"; "Bass_x" and "2024" stay.
std::string StripNumericSuffix(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib
