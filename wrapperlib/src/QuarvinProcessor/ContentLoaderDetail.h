#pragma once

#include "CException.h"
#include "xml_tools.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the files of the contents reader.
namespace Quarvin::WrapperLib::ContentLoaderDetail
{

inline constexpr const char* kFile = "wrapperlib/src/QuarvinProcessor/ContentLoader";

[[noreturn]] inline void Throw(const std::string& message, int line)
{
    throw CException(message, kFile, line);
}

// Item lists count processor values in 64 bits and store them in 32: a count
// running past the range is a broken file, not a wrap-around.
inline int32_t CheckedProcessorValue(int64_t value, const std::string& owner, int line)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        Throw(owner + ": processor value " + std::to_string(value) + " beyond the 32-bit range.", line);
    return static_cast<int32_t>(value);
}

// The attribute names a parameter element may carry.
std::vector<std::string_view> ParamAttributeNames();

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
