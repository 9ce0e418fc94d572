#pragma once
// Featured-preset list files: "rootnode" with one "item" per preset, rank =
// position. Written with the path as a child element, the form the preset
// database reads; read in that form and with a "path" attribute.

#include "Preset/PresetData.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// "/" + instrument folder + "/" + Factory|User + "/" + pack + "/" + name.
std::string FeaturedItemPath(const PresetDataId& id);
bool WriteFeaturedList(const std::string& file, const std::vector<PresetDataId>& presets);
// One entry per child of the root, in order (empty when it names no path).
std::vector<std::string> ReadFeaturedList(const std::string& file);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
