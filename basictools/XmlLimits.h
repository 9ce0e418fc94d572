#pragma once

#include <cstddef>
#include <string_view>

namespace xml_tools
{

// The parser recurses once per nesting level: files nested deeper than this
// are refused by LoadXmlFile before parsing (a CException naming the file and
// line).
constexpr std::size_t kMaxXmlDepth = 256;

// Offset of the first element of text that opens below maxDepth levels, or
// npos. Comments, CDATA, declarations and quoted attribute values are skipped.
std::size_t XmlDepthBeyond(std::string_view text, std::size_t maxDepth);

}  // namespace xml_tools
