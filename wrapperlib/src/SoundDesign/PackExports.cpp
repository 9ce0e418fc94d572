/*
 * Writes reports about the selected pack, or about the last validation's spelling warnings, into
 * the export folder. Each export announces itself in the status, builds its whole text in a
 * stream, and hands it to WriteExport together with the target path. The pack exports first check
 * the pack's name, because it goes into the file name. WriteExport reports its own failures, so
 * the success status is set only when it returns true. Progress is added along the way for the bar
 * that shows the task.
 */
#include "SoundDesign/ExportText.h"
#include "SoundDesign/NameText.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"
#include "SafePath.h"

#include <juce_core/juce_core.h>

#include "CLog.h"

#include <locale>
#include <map>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
constexpr const char* kOpenError = "Error when trying to open file";

// The pack's name becomes part of file names: one plain component only.
bool CheckExportPack(SoundDesignerModeController& controller)
{
    // Sets the error status itself, so callers just return on false, and must do so before they
    // build a path from the name.
    if (controller.mSelectedPack.empty() || !IsSafePathComponent(controller.mSelectedPack))
    {
        controller.SetStatus("Please select a pack", StatusError);
        return false;
    }
    return true;
}

std::string InstrumentNameOf(int32_t id)
{
    // An unknown id gives an empty string rather than an error, so the export goes on with a blank
    // field.
    const InstrumentEntry* entry = FindInstrument(id);
    return entry == nullptr ? std::string() : entry->mName;
}

std::string InstrumentSlugOf(int32_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    return entry == nullptr ? std::string() : entry->mWebName;
}

// The text is built whole and then replaces the file: a cancelled or failed
// export leaves the previous one, and a link at the file's place is refused
// rather than followed.
bool WriteExport(SoundDesignerModeController& controller, const std::string& path, const std::string& text)
{
    std::string error;
    // On false the status already holds the reason, and a caller must not overwrite it with a
    // success message.
    if (WriteFileReplacing(path, text, error))
        return true;
    CLog::Log("common", CLog::kError, " [ Export ] ", error);
    controller.SetStatus(std::string(kOpenError) + ": " + error, StatusError);
    return false;
}

// A new stream takes the global locale, which may group digits. The classic locale keeps a count
// such as 1200 from being written as 1,200.
std::ostringstream ExportText()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// The separator goes before each part but the first, so "Warm" and "Dark" with a comma give
// "Warm,Dark", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : separator) + parts[i];
    return out;
}
}  // namespace

std::string SoundDesignerModeController::GetExportPath()
{
    std::string folder;
    // A missing or empty preference does not stop the export: the status shows the error and the
    // desktop takes the folder's place.
    if (!mPresetManager.GetPreferenceText(kExportFolderPreference, folder) || folder.empty())
    {
        SetStatus("Can't set export path ! Desktop by default", StatusError);
        folder = juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName().toStdString();
    }
    mExportFolder = folder;
    return mExportFolder;
}

void SoundDesignerModeController::ExportPresetsToCsv()
{
    SetStatus("Exporting " + mSelectedPack + " to CSV", StatusInfo);
    if (!CheckExportPack(*this))
        return;
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    const std::string path = GetExportPath() + "/" + mSelectedPack + ".csv";
    std::ostringstream out = ExportText();
    out << "Preset,Designer,Bank,Instrument,Type,Comment,Styles\n";
    // Four presets add 0.25 each. The test for an empty pack avoids a division by zero; the file
    // then holds just the header row.
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        PresetData preset;
        // Hides the outer path inside the loop: here it is the preset's own file, while after the
        // loop the name means the CSV file again.
        const std::string path = Presets().GetPresetFilePath(id, true);
        // A preset that cannot be located or read gets no row and adds no progress, and the export
        // continues with the next one.
        if (path.empty() || !ReadPresetFile(path, preset, kReadConvert))
            continue;
        // Returning here drops the rows built so far; nothing has been written yet, so an earlier
        // CSV file stays as it was.
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            SetStatus("Export cancelled", StatusWarning);
            return;
        }
        out << CsvField(id.mName) << ',' << CsvField(id.mSoundDesigner) << ',' << CsvField(id.mPackName) << ','
            << CsvField(InstrumentNameOf(id.mInstrumentId)) << ',' << CsvField(id.mType) << ','
            << CsvField(id.mComment);
        // The characteristics are taken from the file just read, whereas the columns before them
        // come from the pack's listing. Each kind is joined first and then passed to CsvField, so
        // its commas belong to one field.
        for (const auto& [kind, values] : preset.mId.mCharacteristics)
            out << ',' << CsvField(Join(values, ","));
        out << '\n';
        AddProgress(step);
    }
    if (WriteExport(*this, path, out.str()))
        SetStatus("Successfully exported to CSV", StatusInfo);
}

void SoundDesignerModeController::ExportCommentsToText()
{
    SetStatus("Exporting comments to text", StatusInfo);
    if (!CheckExportPack(*this))
        return;
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    const std::string path = GetExportPath() + "/" + mSelectedPack + "_COMMENTS.txt";
    std::ostringstream out = ExportText();
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        // Name and comment are already in the listing, so no preset file is opened here.
        out << '[' << id.mName << "] " << id.mComment << "\n\n";
        AddProgress(step);
    }
    // Sets the end value outright, since an empty pack adds no steps and summed fractions may miss
    // 1 slightly.
    SetProgress(1.0);
    if (WriteExport(*this, path, out.str()))
        SetStatus("Successfully exported comments to text", StatusInfo);
}

void SoundDesignerModeController::ExportSpellIssuesToText()
{
    SetStatus("Exporting spell issues to text", StatusInfo);
    // The file name is fixed, so no pack needs to be selected.
    const std::string path = GetExportPath() + "/preset_spell_issues.txt";
    std::ostringstream out = ExportText();
    std::vector<PresetCheckResult> issues;
    {
        // The warnings are copied under the lock and the lock is released before the text is built
        // and written, so slow file access does not block other users of the results.
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mWarnings.mResults.find(CommentSpelling);
        // No spelling entry means an empty list, and the export still goes ahead with an empty
        // text.
        if (found != mWarnings.mResults.end())
            issues = found->second;
    }
    for (const PresetCheckResult& issue : issues)
        out << issue.mMessage << '\n';
    SetProgress(1.0);
    if (WriteExport(*this, path, out.str()))
        SetStatus("Successfully exported spell issues to text", StatusInfo);
}

void SoundDesignerModeController::ExportPackInfoToYaml()
{
    SetStatus("Exporting to .Yaml", StatusWarning);
    if (!CheckExportPack(*this))
        return;
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    // Four loops below each add one step per preset, so each gets a quarter of the bar: 10 presets
    // make 40 steps of 0.025.
    const double step = presets.empty() ? 0.0 : 0.25 / static_cast<double>(presets.size());
    std::string designers;
    for (const PresetDataId& id : presets)
    {
        if (!id.mSoundDesigner.empty() && designers.find(id.mSoundDesigner) == std::string::npos)
            designers += id.mSoundDesigner + " , ";
        AddProgress(step);
    }
    const std::string path = GetExportPath() + "/" + mSelectedPack + "_info.yml";
    std::ostringstream out = ExportText();
    // Name, designers and preset count come from the pack; the other values in this head are fixed
    // text. The indentation is part of the YAML structure and must match the sections that follow.
    out << "---\n"
        << "  product_id: TBD\n"
        << "  slug: TBD\n"
        << "  is_inapp: true\n"
        << "  name: " << YamlValue(mSelectedPack) << "\n"
        << "  baseline: TBD\n"
        << "  intro_phrase: TBD\n"
        << "  sound_designer: " << YamlValue(designers) << "\n"
        << "  preset_count: " << presets.size() << "\n"
        << "  price: 500\n"
        << "  title_color: 0xFFFF0000\n"
        << "  bg_color: 0xFFFF0000\n"
        << "  description: TBD\n"
        << "\n"
        << "  previewable: \n";
    for (int i = 0; i < 5; ++i)
        out << "    - \n";
    out << "\n  all_presets: \n";
    for (const PresetDataId& id : presets)
    {
        out << "    - " << YamlValue(id.mName) << "\n";
        AddProgress(step);
    }
    std::map<std::string, int> types;
    for (const PresetDataId& id : presets)
    {
        // A type seen for the first time starts at 0, so this also creates its entry. The map
        // keeps the types sorted, which makes the output order independent of the preset order.
        ++types[id.mType];
        AddProgress(step);
    }
    out << "\n  sounds_distribution: \n";
    for (const auto& [type, count] : types)
    {
        // Lowered in a copy because the map's key is const.
        std::string lower = type;
        for (char& c : lower)
            c = NameText::ToLower(c);
        out << "    - type: " << YamlValue(lower) << "\n      nb: " << count << "\n";
    }
    // Counted by id, so the list is ordered by id and not by slug; the slug is looked up only when
    // the entry is written.
    std::map<int32_t, int> instruments;
    for (const PresetDataId& id : presets)
    {
        ++instruments[id.mInstrumentId];
        AddProgress(step);
    }
    out << "\n  plugins_distribution: \n";
    for (const auto& [instrument, count] : instruments)
        out << "    - slug: " << YamlValue(InstrumentSlugOf(instrument)) << "\n      nb: " << count << "\n";
    out << "\n  demo_songs: \n    - title:\n      file:\n";
    SetProgress(1.0);
    if (WriteExport(*this, path, out.str()))
        SetStatus("Successfully exported " + mSelectedPack + " to .YAML", StatusInfo);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
