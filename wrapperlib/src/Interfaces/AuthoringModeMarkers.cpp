/*
 * Reads two authoring flags from marker files in a maker folder and writes the sound design one as
 * a single character.
 */
#include "Interfaces/SoundDesignModes.h"

#include <filesystem>
#include <fstream>

namespace Quarvin::WrapperLib
{

AuthoringModeMarkers AuthoringModeMarkers::Read(const std::string& makerFolder)
{
    AuthoringModeMarkers markers;
    const std::string soundDesign = makerFolder + "/" + kSoundDesignFile;
    // With an error_code, a failed lookup gives false instead of throwing, so it reads as a
    // missing file.
    std::error_code error;
    markers.mSoundDesignAvailable = std::filesystem::exists(soundDesign, error);
    if (markers.mSoundDesignAvailable)
    {
        std::ifstream file(soundDesign, std::ios::binary);
        char first = 0;
        // An empty file counts as on.
        markers.mSoundDesignOn = !(file.get(first) && first == '0');
    }
    // The validator file counts only while no sound design file exists, even one that holds 0.
    markers.mValidatorMode =
        !markers.mSoundDesignAvailable && std::filesystem::exists(makerFolder + "/" + kValidatorFile, error);
    return markers;
}

bool AuthoringModeMarkers::WriteSoundDesignMode(const std::string& makerFolder, bool on)
{
    std::ofstream file(makerFolder + "/" + kSoundDesignFile, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    file << (on ? "1" : "0");
    return static_cast<bool>(file);
}

} // namespace Quarvin::WrapperLib
