#pragma once

#include "xml_tools.h"

#include <memory>
#include <string>

namespace xml_tools
{

// A file that ships with the plug-in, parsed once per process and shared
// read-only by every instance; parsed again when its size or time changes.
// Null when it cannot be read; a malformed file throws as LoadXmlFile does.
std::shared_ptr<const XmlFileDocument> LoadSharedXmlFile(const std::string& path);

} // namespace xml_tools
