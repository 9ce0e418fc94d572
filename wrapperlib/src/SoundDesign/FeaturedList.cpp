/*
 * Writes presets to an XML list and reads such lists back as paths. Only paths are stored, so a
 * reader gets the strings and not the preset identities.
 */
#include "SoundDesign/FeaturedList.h"

#include "CLog.h"
#include "Preset/PresetInstruments.h"
#include "SoundDesign/PresetCheckResults.h"
#include "xml_tools.h"

#include <cstring>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

std::string FeaturedItemPath(const PresetDataId& id)
{
    return "/" + GetInstrumentNameFromId(id.mInstrumentId) + "/" + GetPresetRelativePath(id);
}

bool WriteFeaturedList(const std::string& file, const std::vector<PresetDataId>& presets)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = document->allocate_node(rapidxml::node_element, "rootnode");
    document->append_node(root);
    for (const PresetDataId& id : presets)
    {
        xml_tools::Node* item = document->allocate_node(rapidxml::node_element, "item");
        root->append_node(item);
        const std::string path = FeaturedItemPath(id);
        // rapidxml keeps pointers and does not copy text, so the path, which dies with this loop
        // pass, is first copied into the document's own memory.
        item->append_node(document->allocate_node(rapidxml::node_element, "path",
                                                  document->allocate_string(path.c_str(), path.size() + 1),
                                                  0, path.size()));
    }
    return xml_tools::SaveXmlFile(file, document);
}

std::vector<std::string> ReadFeaturedList(const std::string& file)
{
    std::vector<std::string> paths;
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        // Parsed nodes can point into this text, so it has to live until the values are copied
        // out.
        std::string buffer;
        const xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(file, document, buffer);
        if (root == nullptr)
            return paths;
        for (const xml_tools::Node* item = root->first_node(); item != nullptr; item = item->next_sibling())
        {
            if (const auto* attribute = item->first_attribute("path"))
                paths.emplace_back(attribute->value(), attribute->value_size());
            else if (const auto* child = item->first_node("path"))
                paths.emplace_back(child->value(), child->value_size());
            else
                paths.emplace_back();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Featured list not read: ", file, ": ", e.what());
        // Drops entries read before the failure, so the caller gets no partial list.
        paths.clear();
    }
    return paths;
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
