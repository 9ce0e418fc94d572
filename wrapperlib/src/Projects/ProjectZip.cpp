/*
 * Packs a folder into a ZIP file through Poco and unpacks archives with its own reader on top of
 * zlib. Unpacking has two stages that share one list of entries: the central directory is parsed
 * and checked in full, then the entries are extracted in that order from the data positions worked
 * out in the first stage. The second stage takes non-empty names and checked data positions for
 * granted, so it depends on the first. Failures travel up as false plus a text in error, and
 * exceptions caught on the way become the same kind of result.
 */
#include "Projects/ProjectZip.h"

#include "SafePath.h"

#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

// A failure after the file was opened ends at the removal below. A file that cannot be opened
// returns at once, so whatever stands at destination is left alone.
bool WriteFolderToZip(const fs::path& folder, const std::string& rootName, const fs::path& destination,
                      std::string& error)
{
    try
    {
        std::ofstream out(destination, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot open " + destination.native() + " for writing";
            return false;
        }
        // The output is declared seekable, so Poco can go back and complete the local headers.
        // ZIP64 is not forced, since ReadDirectory refuses such archives.
        Poco::Zip::Compress compress(out, true, false);
        const Poco::Path source = Poco::Path::forDirectory(folder.native());
        if (rootName.empty())
            compress.addRecursive(source, Poco::Zip::ZipCommon::CL_MAXIMUM, true);
        else
            compress.addRecursive(source, Poco::Zip::ZipCommon::CL_MAXIMUM, false, Poco::Path::forDirectory(rootName));
        // The central directory is written by close(), and buffered bytes may reach the disk as
        // late as out.close(), so the stream is tested after both. Otherwise a full disk could
        // pass as success.
        compress.close();
        out.close();
        if (!out)
        {
            error = "cannot write " + destination.native();
        }
        else
        {
            return true;
        }
    }
    catch (const Poco::Exception& e)
    {
        // Poco::Exception derives from std::exception, so it has to be caught first to get its
        // fuller displayText().
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // Leaving the try block closed the stream, so the partial file can be removed even where open
    // files are locked. The error code is dropped to keep the first reason.
    std::error_code ignored;
    fs::remove(destination, ignored);
    return false;
}

namespace
{
namespace ProjectZipDetail
{

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
// Length of the fixed part of a record; names, extra fields and comments follow it, with their
// lengths stored inside it.
constexpr uint64_t kLocalSize = 30;
constexpr uint64_t kCentralSize = 46;
constexpr uint64_t kEndSize = 22;

// ZIP numbers are little-endian and may be unaligned, so they are built byte by byte: 50 4B gives
// 0x4B50.
uint32_t Get16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Shifts bind tighter than |, so the high half moves up before the halves join: 50 4B 05 06 gives
// 0x06054B50.
uint32_t Get32(const unsigned char* p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

// Holds the fields of a central directory record, except mDataStart, which is derived from the
// entry's local header.
struct Entry
{
    std::string mName;
    uint32_t mCrc = 0;
    uint32_t mCompressedSize = 0;
    uint32_t mUncompressedSize = 0;
    uint32_t mLocalOffset = 0;
    uint16_t mMethod = 0;
    uint64_t mDataStart = 0;
};

// Positioned reads that never go past the file's real end.
class File
{
public:
    explicit File(const fs::path& path) : mIn(path, std::ios::binary)
    {
        // A file whose size cannot be read counts as not open, because Read takes its bounds from
        // that size.
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        mOpen = mIn && !ec;
        mSize = mOpen ? size : 0;
    }
    bool IsOpen() const { return mOpen; }
    uint64_t Size() const { return mSize; }
    bool Read(uint64_t position, uint64_t length, unsigned char* out)
    {
        // The length is compared with what is left after position, so no sum can overflow: with a
        // size of 100, reading 20 bytes at 90 compares 20 with 10 and fails.
        if (position > mSize || length > mSize - position)
            return false;
        // An earlier failed read leaves error bits that would make this one fail as well.
        mIn.clear();
        mIn.seekg(static_cast<std::streamoff>(position));
        mIn.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
        return mIn && static_cast<uint64_t>(mIn.gcount()) == length;
    }

private:
    std::ifstream mIn;
    uint64_t mSize = 0;
    bool mOpen = false;
};

// Rounds down to whole units of 1048576 bytes: the default limit of 2 << 30 reads as 2048 MB.
std::string Megabytes(uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

// The whole directory is checked against the file before anything is
// written: one disk, no ZIP64 records, the directory just before its end
// record, every entry's data inside the file and before the directory, and
// the listed sizes together within the limit.
bool ReadDirectory(File& file, std::vector<Entry>& entries, uint64_t maxBytes, std::string& error)
{
    const uint64_t size = file.Size();
    // The end record is 22 bytes plus a comment of at most 65535, so it starts within the last
    // 65557 bytes.
    const uint64_t tailSize = std::min<uint64_t>(size, kEndSize + 0xFFFF);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (tailSize < kEndSize || !file.Read(size - tailSize, tailSize, tail.data()))
    {
        error = "not a ZIP archive";
        return false;
    }
    // The end record's comment must reach the end of the file exactly.
    std::size_t at = static_cast<std::size_t>(tailSize - kEndSize) + 1;
    bool found = false;
    // Searches backwards. The index starts one too high because at-- compares before it
    // decrements: a tail of 22 bytes starts at 1 and tests position 0. After a hit, !found ends
    // the loop before at changes again.
    while (!found && at-- > 0)
        found = Get32(&tail[at]) == kEndSignature && at + kEndSize + Get16(&tail[at + 20]) == tailSize;
    if (!found)
    {
        error = "not a ZIP archive";
        return false;
    }
    const uint64_t endPosition = size - tailSize + at;
    const unsigned char* end = &tail[at];
    const uint32_t count = Get16(end + 10);
    const uint32_t directorySize = Get32(end + 12);
    const uint32_t directoryOffset = Get32(end + 16);
    // The ZIP64 locator is 20 bytes long and stands directly before the end record; at >= 20 keeps
    // the index from wrapping. Fields at their maximum say that the real value is in a ZIP64
    // record.
    const bool zip64 = (at >= 20 && Get32(&tail[at - 20]) == kZip64LocatorSignature) || count == 0xFFFF ||
                       directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF;
    if (zip64)
    {
        error = "ZIP64 archives are not supported";
        return false;
    }
    if (Get16(end + 4) != 0 || Get16(end + 6) != 0 || Get16(end + 8) != count)
    {
        error = "archives on several disks are not supported";
        return false;
    }
    if (count > kMaxProjectEntries)
    {
        error = "the archive holds more than " + std::to_string(kMaxProjectEntries) + " entries";
        return false;
    }
    // The exact fit also limits directorySize to the file's size before the buffer below is
    // allocated. The sum is made in 64 bits so that it cannot wrap.
    if (uint64_t(directoryOffset) + directorySize != endPosition || count * kCentralSize > directorySize)
    {
        error = "damaged ZIP directory";
        return false;
    }
    std::vector<unsigned char> directory(directorySize);
    if (!file.Read(directoryOffset, directorySize, directory.data()))
    {
        error = "damaged ZIP directory";
        return false;
    }
    uint64_t total = 0;
    std::size_t pos = 0;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (pos + kCentralSize > directory.size() || Get32(&directory[pos]) != kCentralSignature)
        {
            error = "damaged ZIP directory";
            return false;
        }
        const unsigned char* h = &directory[pos];
        const std::size_t nameLength = Get16(h + 28);
        // The next record follows the name, extra field and comment: a name of 8 bytes without the
        // other two puts it 54 bytes on.
        const std::size_t next = pos + kCentralSize + nameLength + Get16(h + 30) + Get16(h + 32);
        if (next > directory.size())
        {
            error = "damaged ZIP directory";
            return false;
        }
        Entry entry;
        entry.mName.assign(reinterpret_cast<const char*>(h + kCentralSize), nameLength);
        entry.mMethod = static_cast<uint16_t>(Get16(h + 10));
        entry.mCrc = Get32(h + 16);
        entry.mCompressedSize = Get32(h + 20);
        entry.mUncompressedSize = Get32(h + 24);
        entry.mLocalOffset = Get32(h + 42);
        pos = next;
        // ExtractEntries looks at the first and last character, so a name must not be empty. A
        // zero byte would cut the path short when it is handed to the system.
        if (entry.mName.empty() || entry.mName.find('\0') != std::string::npos)
        {
            error = "damaged ZIP directory";
            return false;
        }
        if ((Get16(h + 8) & 1) != 0)
        {
            error = "encrypted entry " + entry.mName;
            return false;
        }
        // Method 0 is stored and 8 is deflate, the two that ExtractEntry can read.
        if (entry.mMethod != 0 && entry.mMethod != 8)
        {
            error = "entry " + entry.mName + " uses an unsupported compression";
            return false;
        }
        if (entry.mCompressedSize == 0xFFFFFFFF || entry.mUncompressedSize == 0xFFFFFFFF ||
            entry.mLocalOffset == 0xFFFFFFFF)
        {
            error = "ZIP64 archives are not supported";
            return false;
        }
        total += entry.mUncompressedSize;
        if (total > maxBytes)
        {
            error = "the archive unpacks to more than " + Megabytes(maxBytes);
            return false;
        }
        unsigned char local[kLocalSize];
        if (uint64_t(entry.mLocalOffset) + kLocalSize > directoryOffset ||
            !file.Read(entry.mLocalOffset, kLocalSize, local) || Get32(local) != kLocalSignature)
        {
            error = "damaged entry " + entry.mName;
            return false;
        }
        // The local extra field may differ in length from the directory's, so the local lengths
        // count here: offset 0, a name of 10 bytes and an extra field of 4 give 44.
        entry.mDataStart = entry.mLocalOffset + kLocalSize + Get16(local + 26) + Get16(local + 28);
        // The start is tested first so that the subtraction cannot go below zero.
        if (entry.mDataStart > directoryOffset || entry.mCompressedSize > directoryOffset - entry.mDataStart ||
            Get16(local + 26) != nameLength)
        {
            error = "damaged entry " + entry.mName;
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Inflates (or copies) one entry's data into out, never past its listed
// size, and checks its length and checksum.
bool ExtractEntry(File& file, const Entry& entry, std::ofstream& out, std::string& error)
{
    std::vector<unsigned char> input(65536);
    std::vector<unsigned char> output(65536);
    z_stream stream{};
    const bool deflated = entry.mMethod == 8;
    // Negative window bits select raw deflate, because ZIP entries carry no zlib header.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    {
        error = "cannot extract entry " + entry.mName;
        return false;
    }
    uint64_t read = 0;
    uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    // An empty entry may come without a deflate stream at all.
    bool ended = !deflated || (entry.mCompressedSize == 0 && entry.mUncompressedSize == 0);
    bool ok = true;
    while (ok && read < entry.mCompressedSize && !(deflated && ended))
    {
        const uint64_t want = std::min<uint64_t>(input.size(), entry.mCompressedSize - read);
        if (!file.Read(entry.mDataStart + read, want, input.data()))
        {
            ok = false;
            break;
        }
        read += want;
        if (!deflated)
        {
            written += want;
            // Tested before the write, so a chunk that exceeds the listed size does not reach the
            // disk; the inflating loop does the same.
            if (written > entry.mUncompressedSize)
                break;
            crc = crc32(crc, input.data(), static_cast<uInt>(want));
            out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(want));
            continue;
        }
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(want);
        // One input chunk can fill several output buffers. A full buffer may mean that more is
        // pending, so inflate runs again; if nothing was left it returns Z_BUF_ERROR with no
        // bytes, which is therefore no failure here.
        do
        {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            {
                ok = false;
                break;
            }
            const std::size_t got = output.size() - stream.avail_out;
            written += got;
            if (written > entry.mUncompressedSize)
                break;
            crc = crc32(crc, output.data(), static_cast<uInt>(got));
            out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(got));
            ended = result == Z_STREAM_END;
        } while (!ended && stream.avail_out == 0);
        if (written > entry.mUncompressedSize)
            break;
    }
    // The loops above leave by break instead of return so that zlib's state is released after a
    // failure too.
    if (deflated)
        inflateEnd(&stream);
    if (written > entry.mUncompressedSize)
    {
        error = "entry " + entry.mName + " is longer than listed";
        return false;
    }
    // A cut-off deflate stream may give no error code, but it does not reach its end, which ended
    // reveals.
    if (!ok || !ended || written != entry.mUncompressedSize || crc != entry.mCrc)
    {
        error = "damaged entry " + entry.mName;
        return false;
    }
    return true;
}

bool ExtractEntries(const fs::path& archive, const fs::path& root, uint64_t maxBytes, std::string& error)
{
    File file(archive);
    if (!file.IsOpen())
    {
        error = "cannot open " + archive.native();
        return false;
    }
    std::vector<Entry> entries;
    if (!ReadDirectory(file, entries, maxBytes, error))
        return false;
    for (const Entry& entry : entries)
    {
        // Normalising resolves ".." before the test: root /a/b with the name ../x gives /a/x,
        // which is outside.
        const fs::path target = (root / entry.mName).lexically_normal();
        if (entry.mName.front() == '/' || !Quarvin::IsLexicallyInside(root, target))
        {
            error = "entry " + entry.mName + " leaves the target folder";
            return false;
        }
        if (entry.mName.back() == '/')
        {
            if (entry.mUncompressedSize != 0)
            {
                error = "damaged entry " + entry.mName;
                return false;
            }
            fs::create_directories(target);
            continue;
        }
        // An archive may list a file without listing its folder.
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot write " + target.native();
            return false;
        }
        if (!ExtractEntry(file, entry, out, error))
            return false;
        // ExtractEntry does not test its writes; the stream keeps its error state, so this check
        // after closing covers them too.
        out.close();
        if (!out)
        {
            error = "cannot write " + target.native();
            return false;
        }
    }
    return true;
}

} // namespace ProjectZipDetail
} // namespace

bool ExtractZip(const fs::path& archive, const fs::path& target, std::string& error, uint64_t maxUnpackedBytes)
{
    std::error_code ec;
    // The containment test compares paths as text, so the root must be absolute and free of links
    // and ".." parts.
    const fs::path root = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec || !fs::is_directory(root))
    {
        error = "target folder " + target.native() + " does not exist";
        return false;
    }
    try
    {
        if (ProjectZipDetail::ExtractEntries(archive, root, maxUnpackedBytes, error))
            return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    if (error.empty())
        error = "cannot extract " + archive.native();
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
