#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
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

    // Checks the archive as Read does, then hands each entry's data to sink
    // in pieces of at most kPieceSize bytes, in file order, without keeping
    // them: first is true for an entry's first piece (an empty entry gets one
    // empty piece). Throws CException as Read does, and when the entries'
    // data together exceed maxDataBytes, before any piece is handed on.
    static constexpr std::size_t kPieceSize = 65536;
    using PieceSink = std::function<void(const ZipDirectoryEntry& entry, std::string_view piece, bool first)>;
    static void ReadEach(std::istream& input, uint64_t maxDataBytes, const PieceSink& sink);

    static uint32_t Crc32(const char* data, std::size_t size);

    std::map<std::string, std::string> mDatas;
    std::vector<ZipDirectoryEntry> mEntries;
};

} // namespace Quarvin
