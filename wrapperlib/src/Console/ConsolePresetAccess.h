#pragma once
// What the console's preset and import commands need of the preset browser,
// the preset manager, projects and playlists. The controller hands out none
// until those exist; the commands then answer with an error.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class IConsolePresetAccess
{
public:
    virtual ~IConsolePresetAccess() = default;

    // Catalogue index of an instrument name or display name, 0 when unknown.
    virtual int32_t GetInstrumentIndexFromName(const std::string& name) = 0;
    virtual int32_t GetInstrumentIndexFromDisplayName(const std::string& name) = 0;

    virtual bool BankExists(const std::string& bank) = 0;
    virtual bool PresetNameExists(const std::string& name) = 0;
    // (file path, instrument key) of the presets with exactly that name.
    virtual std::vector<std::pair<std::string, int32_t>> FindPresetFiles(const std::string& name,
                                                                         const std::string& bank,
                                                                         int32_t instrument) = 0;
    virtual std::vector<std::string> ListPresetNames(const std::string& prefix, const std::string& bank,
                                                     int32_t instrument) = 0;
    virtual std::vector<std::string> ListBankNames(const std::string& prefix, const std::string& preset,
                                                   int32_t instrument) = 0;
    virtual std::vector<std::string> ListInstrumentNames(const std::string& prefix, const std::string& preset,
                                                         const std::string& bank) = 0;
    virtual bool LoadPresetFromPath(uint32_t part, const std::string& path, int32_t flags) = 0;
    // Why the preset list is empty or no longer kept up to date (a database
    // of a newer version, a folder that cannot be written); empty otherwise.
    virtual std::string GetBrowserNotice() { return {}; }

    // Each false on failure, with one line per reason in refusals when
    // given. A project or playlist importer that does not exist counts as a
    // failure.
    virtual bool ImportProject(const std::string& path, std::vector<std::string>* refusals = nullptr) = 0;
    virtual bool ImportPlaylist(const std::string& path, std::vector<std::string>* refusals = nullptr) = 0;
    // ImportPlaylist in steps on the message thread: it returns at once and
    // done gets the result when the last step ends (at once when it cannot
    // start). Message thread only.
    using ImportDone = std::function<void(bool imported, const std::vector<std::string>& refusals)>;
    virtual void StartPlaylistImport(const std::string& path, ImportDone done)
    {
        std::vector<std::string> refusals;
        const bool imported = ImportPlaylist(path, &refusals);
        done(imported, refusals);
    }
    // Number of presets made from the file.
    virtual size_t ConvertSysExFile(const std::string& path, const std::string& destination) = 0;
    // Imports a preset or bank bundle and adds its presets to the preset
    // database, all or none; refusals gets one line per refused entry or file.
    virtual bool ImportPresets(const std::string& path, std::vector<std::string>* refusals = nullptr) = 0;
};

} // namespace Quarvin::WrapperLib
