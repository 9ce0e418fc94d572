#pragma once

#include "xml_tools.h"

#include <cstddef>
#include <memory>
#include <string>

struct stat;

namespace xml_tools
{

// A file that ships with the plug-in, parsed once per process and shared
// read-only by every instance; parsed again when its size or time changes,
// or, while the file's time is within the last seconds, when its text does.
// Null when it cannot be read; a malformed file throws as LoadXmlFile does.
// SaveXmlFile drops the file's document, so a change written in this process
// is read at the next load whatever the file system's clock.
std::shared_ptr<const XmlFileDocument> LoadSharedXmlFile(const std::string& path);
// The same with the file's stat the caller has just taken (when it found it).
std::shared_ptr<const XmlFileDocument> LoadSharedXmlFile(const std::string& path, const struct stat& seen);

// How many times the shared loads have read and parsed a file.
size_t SharedXmlFileParses();

} // namespace xml_tools
