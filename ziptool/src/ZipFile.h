#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Quarvin {

struct ZipDirectoryEntry
{
    uint16_t mVersionMadeBy = 0;
    uint16_t mVersionNeeded = 0;
    uint16_t mFlags = 0;
    uint16_t mCompression = 0;
    uint16_t mTime = 0;
    uint16_t mDate = 0;
    uint32_t mCrc32 = 0;
    uint32_t mCompressedSize = 0;
    uint32_t mUncompressedSize = 0;
    uint16_t mDiskNumberStart = 0;
    uint16_t mInternalAttributes = 0;
    uint32_t mExternalAttributes = 0;
    uint32_t mLocalHeaderOffset = 0;
    std::string mName;
    std::string mExtra;
    std::string mComment;
};

// In-memory ZIP container of uncompressed ("stored") entries. It reads only
// the layout it writes: one disk, no extra fields in local headers.
class ZipFile
{
public:
    // False when the name is already present, the stream cannot be read, or
    // the entry would not fit the 32-bit sizes and offsets of the format.
    bool AddFile(const std::string& name, std::istream& input);
    // Writes the whole archive from position 0.
    std::ostream& Write(std::ostream& output) const;
    // Reads a whole archive from position 0. Throws CException on a damaged
    // or truncated file; a stream without entries leaves the container as is.
    ZipFile& Read(std::istream& input);

    static uint32_t Crc32(const char* data, std::size_t size);

    std::map<std::string, std::string> mDatas;
    std::vector<ZipDirectoryEntry> mEntries;
};

} // namespace Quarvin
