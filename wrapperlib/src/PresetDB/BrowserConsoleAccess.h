#pragma once
// The console's preset commands answered by the preset browser model: finding
// presets by name, bank and instrument, the completion lists, and loading.
// Preset and bank bundles and SysEx files are imported by the preset
// manager, playlist archives by the playlists, concerts by the projects.

#include "Console/ConsolePresetAccess.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class PlaylistArchiveImporter;
class PresetBrowserModel;

class BrowserConsoleAccess final : public WrapperLib::IConsolePresetAccess
{
public:
    BrowserConsoleAccess(PresetBrowserModel& model, IPresetManager& manager);
    // An import still running ends here: what it made is kept, and its
    // console hears that it stopped.
    ~BrowserConsoleAccess() override;
    BrowserConsoleAccess(const BrowserConsoleAccess&) = delete;
    BrowserConsoleAccess& operator=(const BrowserConsoleAccess&) = delete;

    int32_t GetInstrumentIndexFromName(const std::string& name) override;
    int32_t GetInstrumentIndexFromDisplayName(const std::string& name) override;
    bool BankExists(const std::string& bank) override;
    bool PresetNameExists(const std::string& name) override;
    std::vector<std::pair<std::string, int32_t>> FindPresetFiles(const std::string& name, const std::string& bank,
                                                                 int32_t instrument) override;
    std::vector<std::string> ListPresetNames(const std::string& prefix, const std::string& bank,
                                             int32_t instrument) override;
    std::vector<std::string> ListBankNames(const std::string& prefix, const std::string& preset,
                                           int32_t instrument) override;
    std::vector<std::string> ListInstrumentNames(const std::string& prefix, const std::string& preset,
                                                 const std::string& bank) override;
    bool LoadPresetFromPath(uint32_t part, const std::string& path, int32_t flags) override;
    std::string GetBrowserNotice() override;
    bool ImportProject(const std::string& path, std::vector<std::string>* refusals = nullptr) override;
    bool ImportPlaylist(const std::string& path, std::vector<std::string>* refusals = nullptr) override;
    // Steps of about 40 ms from a timer, as the playlists window imports.
    void StartPlaylistImport(const std::string& path, ImportDone done) override;
    size_t ConvertSysExFile(const std::string& path, const std::string& destination) override;
    // Only an absolute path of a regular file is read.
    bool ImportPresets(const std::string& path, std::vector<std::string>* refusals = nullptr) override;

private:
    class SteppedImport;
    // Sets up an import of the archive; nullptr (with the reason) when it cannot start.
    std::unique_ptr<PlaylistArchiveImporter> MakeImporter(const std::string& path, std::vector<std::string>* refusals);

    PresetBrowserModel& mModel;
    IPresetManager& mManager;
    std::vector<std::unique_ptr<SteppedImport>> mImports;
};

} // namespace Quarvin::JuceQuarvinLib
