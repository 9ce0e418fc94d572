#pragma once
// File comparison used when imported samples meet files already on disk.

#include <cstdint>
#include <istream>
#include <string>

namespace Quarvin::WrapperLib
{

// MD5 of everything the stream yields, as 32 lower-case hexadecimal digits.
std::string ComputeMd5Hex(std::istream& stream);
// The file is a regular file of exactly size bytes with the stream's digest.
// Throws std::filesystem::filesystem_error when the path is not a regular file.
bool HasSameContent(const std::string& path, std::istream& stream, uint64_t size);

} // namespace Quarvin::WrapperLib
