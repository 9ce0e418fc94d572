/*
 * Makes archives in memory and gives the store's tests small file helpers to go with them. MakeZip
 * turns a list of entries into the bytes of a ZIP file without checking names or modes, GoodPack
 * supplies a well-formed list to start from, and WriteFile puts the result on disk. TempFolder
 * holds the files of one test, while ReadFile and ListTree show what is there afterwards.
 */
#pragma once
// Builds ZIP archives byte by byte (stored entries), so that tests can make
// entries no archiver would: "../" names, absolute names, symlinks, devices.

#include <Poco/Checksum.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace StoreTest
{

struct ZipEntry
{
    std::string mName;
    std::string mData;
    uint32_t mMode = 0100644; // Unix mode: type and permissions
};

// Low byte first, as ZIP requires: 0x0102 is written as 02 01. Bits above the lower 16 are
// dropped.
inline void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}

inline void Put32(std::string& out, uint32_t v)
{
    // The low half goes first, which keeps the whole number little-endian: 0x04034b50 comes out as
    // the bytes 'P', 'K', 3, 4.
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

inline std::string MakeZip(const std::vector<ZipEntry>& entries)
{
    // Each entry is written twice, as a header with its data into out and as a record into
    // directory. The directory belongs behind all the data, so it is collected separately and
    // appended at the end.
    std::string out, directory;
    for (const auto& e : entries)
    {
        Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
        crc.update(e.mData.data(), static_cast<unsigned>(e.mData.size()));
        // Must be taken before the header is appended, since the directory record has to point at
        // the header's first byte.
        const auto offset = static_cast<uint32_t>(out.size());
        const auto size = static_cast<uint32_t>(e.mData.size());
        Put32(out, 0x04034b50);
        // Version needed, flags, method, time and date. Method 0 means stored, so the data goes in
        // unchanged; 0x21 is month 1, day 1, as a date of 0 would have no valid month or day.
        for (uint32_t v : {20u, 0u, 0u, 0u, 0x21u})
            Put16(out, v);
        Put32(out, crc.checksum());
        // Compressed and uncompressed size, equal because the data is stored.
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(e.mName.size()));
        Put16(out, 0);
        out += e.mName;
        out += e.mData;

        Put32(directory, 0x02014b50);
        // The 3 in the upper byte says the entry was made on Unix. Readers need it to take the
        // upper half of the external attributes below as a Unix mode.
        for (uint32_t v : {(3u << 8) | 20u, 20u, 0u, 0u, 0u, 0x21u})
            Put16(directory, v);
        Put32(directory, crc.checksum());
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, static_cast<uint32_t>(e.mName.size()));
        for (uint32_t v : {0u, 0u, 0u, 0u})
            Put16(directory, v);
        // The mode sits in the upper 16 bits: 0100644 is 0x81a4 and becomes 0x81a40000. This is
        // how an entry is marked as a symlink or a device.
        Put32(directory, e.mMode << 16);
        Put32(directory, offset);
        directory += e.mName;
    }
    // Taken before the directory is appended, while the size of out is still the place where the
    // directory will start.
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The entry count is needed twice, for this disk and for the whole archive; both are the same
    // in a one-part archive.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// A pack as the store serves it.
inline std::vector<ZipEntry> GoodPack(const std::string& name)
{
    // A folder entry has a name ending in a slash, no data and a directory mode. The other entries
    // keep the default mode of a regular file.
    return {{"Presets/", "", 040755},
            {"Presets/" + name + ".json", "{\"name\":\"" + name + "\"}"},
            {"Presets/Keys/Soft.preset", "soft"},
            {"Samples/soft.wav", std::string(3000, 'w')},
            {"Shared/" + name + "/icon.png", "png"}};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& data)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per process and name, removed on destruction.
struct TempFolder
{
    std::filesystem::path mPath;
    explicit TempFolder(const std::string& name)
        : mPath(std::filesystem::temp_directory_path() / ("solvane-store-" + name + "-" + std::to_string(::getpid())))
    {
        // Clears what an earlier process with the same id may have left, so the folder starts
        // empty.
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
};

// Every regular file and symlink below root, relative to it.
inline std::vector<std::string> ListTree(const std::filesystem::path& root)
{
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        found.push_back(e.path().lexically_relative(root).generic_string());
    // Directory iteration has no fixed order, so the list is sorted to be comparable with an
    // expected one.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace StoreTest
