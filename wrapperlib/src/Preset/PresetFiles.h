#pragma once
// Preset files on disk: where they go, writing with a read-back check,
// reading with the repairs and conversions older files need, favourite side
// files of factory presets and the mode marker files.
//
// Writes go to a temporary sibling that is checked and then renamed over the
// target: a failed write leaves the previous file byte for byte.

#include "Preset/PresetData.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

inline constexpr uint32_t kReadCheckFileSystem = 1u << 0;
inline constexpr uint32_t kReadConvert = 1u << 1;

// The presets shipped beside the resources (the factory presets); not
// created when missing. Saves go to GetUserPresetsFolder.
std::string GetPresetsFolder();
// folder / "Factory" or "User" / pack / name; empty (with a log line) when the
// pack or the name is not a single safe path component.
std::string GetPresetFilePath(const std::string& folder, const PresetDataId& id);
// A name a preset or bank file may take: one path component, not hidden
// (the browser never lists hidden files, so such a preset would be lost).
bool IsPresetFileName(const std::string& name);
bool WritePresetFile(const std::string& path, PresetData& data);
bool ReadPresetFile(const std::string& path, PresetData& out, uint32_t flags);
bool ReadPresetId(const std::string& path, PresetDataId& out, uint32_t flags);
// The file and folder names on disk win over the names stored inside.
void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id);
std::string GetFactoryModifiedInfoPath(const std::string& presetPath);
void ReadFactoryModifiedInfo(const std::string& presetPath, PresetDataId& id);
bool WriteFactoryModifiedInfo(const std::string& presetPath, const PresetDataId& id);
void OpenPresetOutputFile(std::ofstream& out, const std::string& path, std::ios::openmode mode);
// Writes bytes to path through a temporary sibling and a rename.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// The same for a new file: false, and nothing changed, when path exists.
bool CreateFileAtomically(const std::string& path, const std::string& bytes);

struct SpecialModes
{
    bool mSoundDesign = false;
    bool mFactorySave = false;
    bool mValidator = false;
};
SpecialModes ReadModeMarkerFiles();
std::string GetModeMarkerFolder();
inline std::string GetFeaturedPresetsFileName()
{
    return "presets.featured.xml";
}

// The path between double quotes, with '"' and '&' escaped by '&'.
std::string QuotePath(const std::string& path);
// Equal as a save must read back: tags compared as a sorted set.
bool PresetsReadBackEqual(const PresetData& read, const PresetData& written);

namespace Testing
{
// Called with the temporary file between the write and the read-back check.
void SetBeforeCommitHook(std::function<void(const std::string& tempPath)> hook);
}  // namespace Testing

}  // namespace Quarvin::JuceQuarvinLib
