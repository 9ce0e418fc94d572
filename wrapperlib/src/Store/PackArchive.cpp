/*
 * Checks a ZIP pack archive and unpacks it into a pack folder. Scanning and installing both go
 * through OpenChecked, which parses the central directory itself, judges the entries' names, types
 * and flags, and only then lets POCO open the same stream. Installing adds a size limit and
 * unpacks into a staging folder beside the destination, which is renamed into place once complete.
 * Failures inside either step, exceptions included, come back as false with a text in error.
 */
#include "Store/PackArchive.h"

#include "SafePath.h"

#include <Poco/Exception.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

bool IsPlainPackName(const std::string& name)
{
    return Quarvin::IsSafePathComponent(name) && name.find('\\') == std::string::npos;
}

// Judged by whole components: "a/../b" is refused while "a..b" passes. A leading '/' matters
// because joining an absolute path to the staging folder would replace that folder, and a NUL
// would cut the name short in system calls.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

namespace
{

// The file-type bits of a Unix mode, in octal.
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kRegular = 0100000;
constexpr uint32_t kFolder = 0040000;


struct CentralEntry
{
    std::string mName;
    uint32_t mExternalAttributes = 0;
    uint32_t mUncompressedSize = 0;
    uint16_t mFlags = 0;
};

uint32_t Read16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Little-endian and built byte by byte, so alignment and host byte order do not matter: the bytes
// 50 4b 05 06 give 0x06054b50.
uint32_t Read32(const unsigned char* p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

// POCO keeps the external attributes (which carry the Unix file type) to
// itself, so the central directory is read here.
bool ReadCentralDirectory(std::istream& in, std::vector<CentralEntry>& entries, std::string& error)
{
    in.seekg(0, std::ios::end);
    const auto size = static_cast<int64_t>(in.tellg());
    // The end record has 22 fixed bytes and a comment of at most 65535, so it must start within
    // this tail.
    const int64_t tail = std::min<int64_t>(size, 22 + 65535);
    std::vector<unsigned char> end(static_cast<size_t>(tail));
    in.seekg(size - tail);
    in.read(reinterpret_cast<char*>(end.data()), tail);
    if (!in || tail < 22)
    {
        error = "not a ZIP archive";
        return false;
    }
    // Searches backwards from the last place where a full record fits, so the fixed fields read
    // below always lie inside the buffer.
    int64_t at = tail - 22;
    while (at >= 0 && Read32(&end[size_t(at)]) != 0x06054b50)
        --at;
    if (at < 0)
    {
        error = "not a ZIP archive";
        return false;
    }
    const unsigned char* record = &end[size_t(at)];
    const uint32_t count = Read16(record + 10);
    const uint32_t length = Read32(record + 12);
    const uint32_t offset = Read32(record + 16);
    // The all-ones values mark a ZIP64 archive, which is not handled. The sum is taken in 64 bits
    // because an offset of 0xfffffff0 plus a length of 0x20 would wrap to 0x10 in 32. This test
    // also bounds the allocation below by the file's size.
    if (count == 0xffff || offset == 0xffffffff || int64_t(offset) + length > size)
    {
        error = "unsupported ZIP directory";
        return false;
    }
    std::vector<unsigned char> directory(length);
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(directory.data()), length);
    if (!in)
    {
        error = "damaged ZIP directory";
        return false;
    }
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (pos + 46 > directory.size() || Read32(&directory[pos]) != 0x02014b50)
        {
            error = "damaged ZIP directory";
            return false;
        }
        const unsigned char* h = &directory[pos];
        const size_t nameLength = Read16(h + 28);
        // A header is 46 fixed bytes, then name, extra field and comment. With a 5-byte name and
        // nothing else, the next one starts 51 bytes on. The end is checked before the name is
        // copied.
        const size_t next = pos + 46 + nameLength + Read16(h + 30) + Read16(h + 32);
        if (next > directory.size())
        {
            error = "damaged ZIP directory";
            return false;
        }
        CentralEntry entry;
        entry.mFlags = static_cast<uint16_t>(Read16(h + 8));
        entry.mExternalAttributes = Read32(h + 38);
        entry.mUncompressedSize = Read32(h + 24);
        entry.mName.assign(reinterpret_cast<const char*>(h + 46), nameLength);
        entries.push_back(std::move(entry));
        pos = next;
    }
    // POCO reads the same stream from its beginning afterwards.
    in.clear();
    in.seekg(0);
    return true;
}

bool ScanEntries(const std::vector<CentralEntry>& entries, std::string& error)
{
    for (const auto& entry : entries)
    {
        if (!IsSafeEntryName(entry.mName))
        {
            error = "unsafe entry name: " + entry.mName;
            return false;
        }
        // The Unix mode sits in the upper half: 0x81A40000 gives 0100644, whose type is kRegular.
        // Zero passes too, since archives made without Unix modes carry none; a symbolic link does
        // not.
        const uint32_t type = (entry.mExternalAttributes >> 16) & kTypeMask;
        if (type != 0 && type != kRegular && type != kFolder)
        {
            error = "entry is no plain file or folder: " + entry.mName;
            return false;
        }
        if (entry.mFlags & 1)
        {
            error = "encrypted entry: " + entry.mName;
            return false;
        }
    }
    return true;
}

// Reads the directory, checks it, and opens the archive with POCO; the
// local headers (what gets extracted) must all be ones the directory listed.
std::unique_ptr<Poco::Zip::ZipArchive> OpenChecked(std::istream& in, std::vector<CentralEntry>& entries,
                                                   std::string& error)
{
    if (!ReadCentralDirectory(in, entries, error) || !ScanEntries(entries, error))
        return nullptr;
    auto zip = std::make_unique<Poco::Zip::ZipArchive>(in);
    // A local header absent from the directory would have bypassed the type and encryption checks
    // in ScanEntries.
    for (auto it = zip->headerBegin(); it != zip->headerEnd(); ++it)
    {
        bool listed = false;
        for (const auto& entry : entries)
            listed = listed || entry.mName == it->first;
        if (!listed || !IsSafeEntryName(it->first))
        {
            error = "entry missing from the directory: " + it->first;
            return nullptr;
        }
    }
    return zip;
}

std::string TooLargeError(uint64_t maxBytes)
{
    return "the pack unpacks to more than " + std::to_string(maxBytes) + " bytes";
}

// Copies at most limit + 1 bytes, so that an entry longer than it says is
// seen without inflating the rest of it.
uint64_t CopyBounded(std::istream& in, std::ostream& out, uint64_t limit)
{
    char buffer[65536];
    uint64_t copied = 0;
    while (copied <= limit && in)
    {
        // With a limit of 10, up to 11 bytes are asked for: a result of 10 means the entry fits,
        // 11 that it is too long. The loop condition keeps this at 1 or more.
        const uint64_t want = std::min<uint64_t>(sizeof(buffer), limit + 1 - copied);
        in.read(buffer, static_cast<std::streamsize>(want));
        const auto got = in.gcount();
        if (got <= 0)
            break;
        out.write(buffer, got);
        copied += static_cast<uint64_t>(got);
    }
    return copied;
}

bool Extract(const fs::path& archive, const fs::path& staging, std::string& error, uint64_t maxBytes)
{
    std::ifstream in(archive, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + archive.native();
        return false;
    }
    std::vector<CentralEntry> entries;
    const auto zip = OpenChecked(in, entries, error);
    if (!zip)
        return false;
    // Summed in 64 bits and tested before anything is written. As each entry is later held to its
    // listed size, the whole unpacking stays within maxBytes.
    uint64_t listedTotal = 0;
    for (const auto& entry : entries)
        listedTotal += entry.mUncompressedSize;
    if (listedTotal > maxBytes)
    {
        error = TooLargeError(maxBytes);
        return false;
    }
    for (auto it = zip->headerBegin(); it != zip->headerEnd(); ++it)
    {
        const auto& header = it->second;
        // Normalising turns "./a/b" into staging/a/b, so the comparisons below see plain paths.
        const fs::path target = (staging / it->first).lexically_normal();
        if (target == staging || target == staging / "")
            continue; // "./" names the staging folder itself
        if (!Quarvin::IsLexicallyInside(staging, target))
        {
            error = "entry leaves the staging folder: " + it->first;
            return false;
        }
        if (header.isDirectory())
        {
            fs::create_directories(target);
            continue;
        }
        // An archive may list a file without listing its folders.
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot write " + target.native();
            return false;
        }
        // The directory's size holds also for entries streamed with a data
        // descriptor, whose local header carries none.
        const auto listed = std::find_if(entries.begin(), entries.end(),
                                         [&](const CentralEntry& e) { return e.mName == it->first; });
        if (listed == entries.end())
        {
            error = "cannot extract " + it->first;
            return false;
        }
        // Reading the previous entry can leave the stream at end of file, and a stream in a failed
        // state would refuse the seek to this entry's data.
        in.clear();
        Poco::Zip::ZipInputStream entry(in, header, true);
        const uint64_t copied = CopyBounded(entry, out, listed->mUncompressedSize);
        // Closing flushes the last bytes, so a failed write, such as on a full disk, shows in the
        // test of out below.
        out.close();
        if (copied > listed->mUncompressedSize)
        {
            error = TooLargeError(maxBytes) + " (" + it->first + " is longer than listed)";
            return false;
        }
        if (!out || copied != listed->mUncompressedSize)
        {
            error = "cannot extract " + it->first;
            return false;
        }
    }
    return true;
}

} // namespace

// Writes nothing and looks at neither the unpacked size nor the descriptor, so an archive that
// passes here can still be refused by InstallPackArchive.
bool ScanPackArchive(const fs::path& archive, std::string& error)
{
    try
    {
        std::ifstream in(archive, std::ios::binary);
        if (!in)
        {
            error = "cannot open " + archive.native();
            return false;
        }
        std::vector<CentralEntry> entries;
        return OpenChecked(in, entries, error) != nullptr;
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return false;
}

bool InstallPackArchive(const fs::path& archive, const fs::path& destination, std::string& error,
                        uint64_t maxUnpackedBytes)
{
    const std::string name = destination.filename().string();
    if (!IsPlainPackName(name))
    {
        error = "invalid pack name: " + name;
        return false;
    }
    // A sibling of the destination, so the rename normally stays on one file system. "Foo" in
    // process 123 gives ".Foo.staging-123"; two installs of the same pack within one process would
    // share the folder and must not overlap.
    const fs::path staging = destination.parent_path() / ("." + name + ".staging-" + std::to_string(::getpid()));
    std::error_code ignored;
    try
    {
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(staging);
        fs::create_directories(staging);
        if (Extract(archive, staging, error, maxUnpackedBytes))
        {
            // The descriptor must carry the destination's own name, so a pack cannot be installed
            // under another one. symlink_status does not follow links, so a link in its place is
            // refused.
            const fs::path descriptor = staging / "Presets" / (name + ".json");
            if (!fs::is_regular_file(fs::symlink_status(descriptor)))
            {
                error = "the pack has no Presets/" + name + ".json";
            }
            else
            {
                // A rename cannot replace a folder that has contents, so the old pack goes first,
                // and only after the new one is fully unpacked.
                fs::remove_all(destination);
                fs::rename(staging, destination);
                return true;
            }
        }
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // The error_code overload keeps a failed cleanup from throwing or replacing the error already
    // reported.
    fs::remove_all(staging, ignored);
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
