/*
 * Picks and loads the preset an instrument starts with. ReadDefaultPreset takes a relative path
 * from ChooseDefaultPresetPath, resolves it under the presets folder, opens the file, parses it
 * and converts its names. The choice goes first to the featured list and then to a folder scan. An
 * empty string means nothing was found, and ReadDefaultPreset turns it into a log line and false.
 */
#include "Preset/PresetDefault.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetFiles.h"

#include "CLog.h"
#include "SafePath.h"
#include "SharedXmlFile.h"
#include "StringUtils.h"
#include "XMLReader.h"
#include "xml_tools.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

void LogNotFound(const std::string& relative, const std::string& full)
{
    CLog::Log("init", CLog::kError, "Load preset failed [File not found] ", "\n[LOG] ## ", "initPresetPath", " = ",
              relative, "\n[LOG] ## ", "path", " = ", full);
}

}  // namespace

std::string ChooseDefaultPresetPath(const std::string& presetsFolder, const std::string& instrument,
                                    const std::string& bank)
{
    const std::string list = presetsFolder + "/" + instrument + "/" + GetFeaturedPresetsFileName();
    std::error_code ec;
    // Every new instance asks: the list is parsed once per version of the file.
    const std::shared_ptr<const xml_tools::XmlFileDocument> shared = xml_tools::LoadSharedXmlFile(list);
    // The node points into the document that shared owns, so shared must stay alive for the whole
    // loop below; reader is declared out here for the same reason.
    xml_tools::Node* root = shared ? shared->document.first_node("rootnode") : nullptr;
    // Missing, unreadable or without a root: read and reported as before.
    std::optional<XMLReader> reader;
    // Without a usable root the function returns empty at once. The factory folder further down is
    // tried only when the list was read and no item matched.
    if (root == nullptr)
    {
        if (!fs::exists(list, ec))
            return {};
        reader.emplace(list);
        if (!reader->IsOpen() || reader->GetRootNode() == nullptr)
            return {};
        root = reader->GetRootNode();
    }
    int index = 0;
    for (xml_tools::Node* item : XmlChildIterator(root, "item"))
    {
        // Counted before the parse, so the logged number is the item's 1-based place in the list
        // even after skipped ones.
        ++index;
        std::string path;
        // The user may edit the list: one broken item costs only itself.
        try
        {
            path = xml_tools::GetRequiredChildValue(item, "path");
        }
        catch (const std::exception& e)
        {
            CLog::Log("init", CLog::kError, "Featured presets list ", list, ": item ", index, " skipped: ", e.what());
            continue;
        }
        std::vector<std::string> parts;
        SplitString(path, parts, "/");
        // "Piano/Factory/Jazz/Soft" splits into four parts and matches instrument Piano with bank
        // Jazz or with an empty bank, but not with bank Pop.
        if (parts.size() >= 2 && parts[0] == instrument && (bank.empty() || (parts.size() >= 3 && parts[2] == bank)))
            return path;
    }
    const std::string folderBank = bank.empty() ? "Factory" : bank;
    const fs::path folder = fs::path(presetsFolder) / instrument / "Factory" / folderBank;
    if (!fs::is_directory(folder, ec))
        return {};
    // Iteration order is unspecified, so with several files the file system decides which is
    // returned.
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !(name.size() >= 2 && name[0] == '.'))
            return instrument + "/Factory/" + folderBank + "/" + name;
    }
    return {};
}

bool ReadDefaultPreset(const std::string& presetsFolder, const std::string& instrument, const std::string& bank,
                       PresetData& out)
{
    const std::string relative = ChooseDefaultPresetPath(presetsFolder, instrument, bank);
    const std::string full = presetsFolder.empty() ? relative : presetsFolder + "/" + relative;
    // The list is outside input: its paths stay inside the presets folder.
    const auto resolved = relative.empty() ? std::nullopt : ResolveUnder(presetsFolder, relative);
    std::ifstream in;
    if (resolved)
        in.open(*resolved, std::ios::binary);
    if (relative.empty())
    {
        // No featured list, or none for this instrument: the parameters keep their defaults.
        CLog::Log("init", CLog::kInfo, "No default preset listed in ", presetsFolder);
        return false;
    }
    // Both tests are needed: a stream that was never opened is not in a failed state, so !in alone
    // would miss an unresolved path.
    if (!resolved || !in)
    {
        LogNotFound(relative, full);
        return false;
    }
    try
    {
        // The reader works directly on out, so its content is not to be relied on after a false
        // return.
        ReadPresetDataFromStream(in, out);
        ConvertPresetNames(out);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("init", CLog::kError, "Read preset failed : ", e.what(), " ", "\n[LOG] ## ", "initPresetPath",
                  " = ", relative, "\n[LOG] ## ", "path", " = ", full);
        return false;
    }
}

}  // namespace Quarvin::JuceQuarvinLib
