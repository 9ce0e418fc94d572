#pragma once
// Where the samples of a pack that is downloaded but not yet installed lie,
// as the module that downloads packs (the sound store, a library of its own)
// answers it for an instance's preset browser. Asked at each sample lookup,
// so that choosing another pack moves the folder with it.

#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
}

namespace Quarvin::WrapperLib
{

// The browser's current pack download folder, or empty; null when the browser
// is not one that downloads packs.
using PackDownloadFolderSource = std::function<std::string(JuceQuarvinLib::PresetBrowserModel*)>;

// Set once when the bundle loads; an empty source removes it.
void SetPackDownloadFolderSource(PackDownloadFolderSource source);

// Empty without a source, without a browser or when the source fails.
std::string GetPackDownloadFolder(JuceQuarvinLib::PresetBrowserModel* browser);

} // namespace Quarvin::WrapperLib
