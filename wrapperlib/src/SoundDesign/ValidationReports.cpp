/*
 * Turns sound-design results into CSV. WriteValidationResults prints the errors and warnings a
 * validation has stored, holding mMutex while it walks them. FilterPresetsByParameterValue reads
 * the selected presets from disk, keeps those whose parameter passes the comparison, and sends
 * them to a report file and the browser's result list. The slow reading comes first, outside the
 * message lock; the output of matches runs under it.
 */
#include "SoundDesign/ExportText.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"
#include "SafePath.h"

#include <ctime>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// The separator goes before every part but the first: {"Pad", "Warm"} with ", " gives "Pad, Warm",
// and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : separator) + parts[i];
    return out;
}

// The caller must hold mMutex, as the container is walked by reference. A row has eight fixed
// fields, then one more for each kind of characteristic, with the values of that kind joined
// inside it.
void WriteResultRows(std::ostream& out, const PresetCheckResultContainer& container)
{
    for (const auto& [type, results] : container.mResults)
        for (const PresetCheckResult& result : results)
        {
            const PresetDataId& id = result.mPresetData.mId;
            // An unknown instrument id gives null; the field is then written empty so that the
            // later columns keep their places.
            const InstrumentEntry* instrument = FindInstrument(id.mInstrumentId);
            out << CsvField(id.mName) << ',' << CsvField(id.mSoundDesigner) << ',' << CsvField(id.mPackName) << ','
                << CsvField(instrument == nullptr ? std::string() : instrument->mName) << ',' << CsvField(id.mType)
                << ',' << CsvField(id.mComment) << ',' << CsvField(GetErrorTypeMessage(type)) << ','
                << CsvField(result.mMessage);
            for (const auto& [kind, values] : id.mCharacteristics)
                out << ',' << CsvField(Join(values, ", "));
            out << '\n';
            out.flush();
        }
}

// Compares exactly, without a tolerance. A NaN passes only NotEqual, and a comparison outside the
// enum matches nothing.
bool Compare(float v, int comparison, float t)
{
    switch (comparison)
    {
    case Equal: return v == t;
    case LessOrEqual: return v <= t;
    case GreaterOrEqual: return v >= t;
    case Less: return v < t;
    case Greater: return v > t;
    case NotEqual: return v != t;
    default: return false;
    }
}
}  // namespace

void SoundDesignerModeController::WriteValidationResults(std::ostream& out)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream when;
    // The classic locale keeps the form of the date independent of the program's global locale.
    when.imbue(std::locale::classic());
    when << std::put_time(&local, "%c");
    out << "Validation of bank " << mSelectedPack << " on " << when.str() << "\n\n";
    out << "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n";
    const std::lock_guard<std::mutex> lock(mMutex);
    WriteResultRows(out, mErrors);
    out << '\n';
    WriteResultRows(out, mWarnings);
    out << '\n';
    out.flush();
}

// Relies on mAllPresetsMulti matching the selected pack: when it is set, "Cutoff" is looked up,
// and the report named, as "_Slot1_Cutoff".
void SoundDesignerModeController::FilterPresetsByParameterValue(const std::string& parameter, int comparison,
                                                                float value)
{
    SetStatus("Filtering all the presets for the parameter " + parameter, StatusWarning);
    if (!Presets().HasBrowser())
        throw std::runtime_error(kNoBrowserMessage);
    // The parts of multi presets carry their slot's prefix; part 1 is looked at.
    const std::string name = (mAllPresetsMulti ? "_Slot1_" : "") + parameter;
    std::vector<std::pair<std::string, float>> matches;
    for (const PresetDataId& id : GetSelectedPackPresets())
    {
        const std::string path = Presets().GetPresetFilePath(id, true);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kReadConvert))
            continue;
        // A preset without the parameter is left out, even for NotEqual.
        const auto found = preset.mValues.find(name);
        if (found != preset.mValues.end() && Compare(found->second, comparison, value))
            matches.emplace_back(path, found->second);
    }
    // Returns before any output, so a report from an earlier run and the browser's list stay as
    // they were.
    if (matches.empty())
    {
        SetStatus("No preset match", StatusWarning);
        return;
    }
    RunWithMessageLock([&] {
        // The parameter name becomes a file name here. If it is refused, the report is skipped but
        // the result list is still offered.
        if (IsSafePathComponent(name + ".csv"))
        {
            std::ofstream out(GetExportPath() + "/" + name + ".csv", std::ios::binary | std::ios::trunc);
            // Keeps the decimal point: a locale with a decimal comma would write 0.5 as "0,5" and
            // split it over two columns.
            out.imbue(std::locale::classic());
            if (out)
            {
                out << "Preset,Value\n";
                for (const auto& [path, v] : matches)
                    out << CsvField(path) << ',' << v << '\n';
            }
        }
        std::vector<std::string> paths;
        for (const auto& match : matches)
            paths.push_back(match.first);
        const bool shown = Presets().ShowResultList(paths);
        SetStatus(std::to_string(matches.size()) + (shown ? " presets match. See the result list"
                                                         : " presets match. See the CSV report"),
                  StatusInfo);
    });
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
