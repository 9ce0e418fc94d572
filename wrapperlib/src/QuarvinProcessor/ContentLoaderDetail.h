#pragma once

#include "CException.h"
#include "xml_tools.h"

#include <filesystem>
#include <string>
#include <string_view>

// Helpers shared by the files of the contents reader.
namespace Quarvin::WrapperLib::ContentLoaderDetail
{

inline constexpr const char* kFile = "wrapperlib/src/QuarvinProcessor/ContentLoader";

[[noreturn]] inline void Throw(const std::string& message, int line)
{
    throw CException(message, kFile, line);
}

inline std::string_view NodeName(const xml_tools::Node* node)
{
    return node ? std::string_view(node->name(), node->name_size()) : std::string_view();
}

inline std::string AttributeValue(const xml_tools::Attribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

inline std::string CanonicalOrSame(const std::string& path)
{
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace Quarvin::WrapperLib::ContentLoaderDetail
