/*
 * Packs named byte blocks into a ZIP archive without compressing them, and reads such archives
 * back after checking their structure. AddFile keeps the data in a map and a matching directory
 * entry in a list, and Write emits local records, then the directory, then the end record from
 * those two. Both readers go through ReadLayout, which validates headers and yields data spans
 * sorted by file position; Read then copies the spans into the map, while ReadEach streams them to
 * a callback. File access while reading goes through BoundedReader, so a bad size or offset ends
 * in a logged CException.
 */
#include "ZipFile.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>
#include <set>
#include <string>

namespace Quarvin {

namespace {

// Becomes part of the exception's location text; the tests search what() for this path followed by
// a colon, so changing it breaks them.
constexpr const char* kZipSourceFile = "ziptool/src/ZipFile";
constexpr const char* kZipCategory = "common";

// Signatures are compared as little-endian integers: 0x04034B50 is stored as the bytes 50 4B 03
// 04, which starts with the letters PK.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054B50;
// These sizes cover only the fixed part of each record; names, extra fields and comments follow it
// and are added separately wherever a position is computed.
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kEndOfDirectorySize = 22;

// Logs before throwing, so the failure is recorded even if a caller swallows the exception.
// Callers pass their own __LINE__, which makes the exception point at the failed check and not at
// this helper.
[[noreturn]] void ThrowZipError(const std::string& text, int line)
{
    CLog::Log(kZipCategory, CLog::kError, text);
    throw CException(text, kZipSourceFile, line);
}

const std::array<uint32_t, 256>& CrcTable()
{
    // Built once on first use; C++ guarantees that initialising a function-local static is
    // thread-safe. Each slot holds the effect of shifting one byte value through the reflected
    // CRC-32 polynomial, so Crc32 can handle a byte per lookup instead of a bit per step.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void PutU16(std::ostream& out, uint16_t v)
{
    // Splitting by shifts gives little-endian output whatever the host's byte order: 0x1234 is
    // written as 34 12.
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void PutU32(std::ostream& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

// Reads little-endian fields at explicit offsets; every read is checked
// against the stream's size first, so sizes and offsets from the file can
// never lead outside it.
class BoundedReader
{
public:
    explicit BoundedReader(std::istream& in) : mIn(in)
    {
        // Clears any end-of-file or error state left by earlier use, since a failed stream would
        // refuse to seek. This lets the same stream be read more than once.
        mIn.clear();
        mIn.seekg(0, std::ios::end);
        const std::streamoff end = mIn.tellg();
        // tellg gives -1 on failure, which becomes size 0, so every read of at least one byte is
        // then refused.
        mSize = end > 0 ? static_cast<uint64_t>(end) : 0;
        mIn.clear();
        mIn.seekg(0, std::ios::beg);
    }

    uint64_t Size() const { return mSize; }
    bool Fits(uint64_t position, uint64_t length) const
    {
        // Written as a subtraction because position + length could wrap around in 64 bits. The
        // first test keeps mSize - position from going below zero: with size 100, position 90 and
        // length 20, the check is 20 <= 10 and fails.
        return position <= mSize && length <= mSize - position;
    }

    void Bytes(uint64_t position, char* out, uint64_t length, int line)
    {
        // The line argument is the caller's, so a truncation error identifies which field could
        // not be read.
        if (!Fits(position, length))
            ThrowZipError("incorrect file format, zip file is truncated", line);
        if (length == 0)
            return;
        mIn.clear();
        mIn.seekg(static_cast<std::streamoff>(position), std::ios::beg);
        mIn.read(out, static_cast<std::streamsize>(length));
        // The size was measured in the constructor; a stream that delivers less than that now is
        // also reported as truncation.
        if (!mIn || static_cast<uint64_t>(mIn.gcount()) != length)
            ThrowZipError("incorrect file format, zip file is truncated", line);
    }

    uint16_t U16(uint64_t position, int line)
    {
        unsigned char b[2];
        Bytes(position, reinterpret_cast<char*>(b), 2, line);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }

    uint32_t U32(uint64_t position, int line)
    {
        unsigned char b[4];
        Bytes(position, reinterpret_cast<char*>(b), 4, line);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }

    std::string Text(uint64_t position, uint64_t length, int line)
    {
        // Checked before the string is allocated, although Bytes checks again, so a length claimed
        // by the file cannot cause an allocation larger than the file itself.
        if (!Fits(position, length))
            ThrowZipError("incorrect file format, zip file is truncated", line);
        std::string text(static_cast<std::size_t>(length), '\0');
        Bytes(position, text.data(), length, line);
        return text;
    }

private:
    // Held by reference: the stream must outlive the reader, and its read position is moved by
    // every non-empty read.
    std::istream& mIn;
    uint64_t mSize = 0;
};

void DosTimeAndDate(uint16_t& time, uint16_t& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Packs hours from bit 11, minutes from bit 5 and seconds halved to fit five bits: 13:45:30
    // gives 15 + 45 * 32 + 13 * 2048 = 28079, so odd seconds are rounded down.
    time = static_cast<uint16_t>(local.tm_sec / 2 + local.tm_min * 32 + local.tm_hour * 2048);
    const int year = local.tm_year + 1900 - 1980;
    // Years count from 1980, from bit 9, and earlier years are clamped to 0. tm_mon starts at 0,
    // hence the + 1: 5 March 2024 gives 5 + 3 * 32 + 44 * 512 = 22629.
    date = static_cast<uint16_t>(local.tm_mday + (local.tm_mon + 1) * 32 + (year < 0 ? 0 : year) * 512);
}

} // namespace

uint32_t ZipFile::Crc32(const char* data, std::size_t size)
{
    // Starts from all ones and inverts at the end, as CRC-32 in ZIP requires; empty data therefore
    // gives 0. The cast to unsigned char matters because a negative char would sign-extend and
    // disturb the upper bits.
    const auto& table = CrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool ZipFile::AddFile(const std::string& name, std::istream& input)
{
    // Names are the map's keys and the link between an entry and its data, so a second file with
    // the same name is refused and the first one stays.
    if (mDatas.count(name) != 0)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "This file ", name, " is already in the ZipFile");
        return false;
    }
    constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
    // The end record stores the entry count in 16 bits, and each header stores the name length in
    // 16 bits, so 65,535 is the limit for both.
    if (mEntries.size() >= 0xFFFF || name.size() > 0xFFFF)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "This file ", name, " does not fit in the ZipFile");
        return false;
    }

    // The size is found by seeking to the end, so the input must be seekable. The whole stream is
    // taken from its beginning, wherever its read position was.
    input.clear();
    input.seekg(0, std::ios::end);
    const std::streamoff end = input.tellg();
    input.seekg(0, std::ios::beg);
    if (end < 0 || !input || static_cast<uint64_t>(end) > kMax32)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "This file ", name, " cannot be read or is too big for the ZipFile");
        return false;
    }
    std::string bytes(static_cast<std::size_t>(end), '\0');
    input.read(bytes.data(), end);
    if (input.gcount() != end)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "This file ", name, " cannot be read");
        return false;
    }

    ZipDirectoryEntry entry;
    DosTimeAndDate(entry.mTime, entry.mDate);
    entry.mCrc32 = Crc32(bytes.data(), bytes.size());
    // Stored entries have equal compressed and uncompressed sizes. The cast loses nothing because
    // the size was checked against kMax32 above.
    entry.mCompressedSize = static_cast<uint32_t>(bytes.size());
    entry.mUncompressedSize = entry.mCompressedSize;
    entry.mName = name;

    const auto inserted = mDatas.emplace(name, std::move(bytes)).first;

    // The new local record starts where all earlier ones end, so their lengths are summed in list
    // order, the order Write uses. After "a.txt" with 3 bytes, the next offset is 30 + 5 + 3 = 38.
    uint64_t offset = 0;
    for (const ZipDirectoryEntry& previous : mEntries)
    {
        const auto data = mDatas.find(previous.mName);
        if (data == mDatas.end())
        {
            CLog::Log(kZipCategory, CLog::kWarning, "This file ", previous.mName,
                      " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + previous.mName.size() + data->second.size();
    }
    // Offsets and the directory position are 32-bit on the wire.
    const uint64_t archiveEnd = offset + kLocalHeaderSize + name.size() + entry.mCompressedSize;
    if (offset > kMax32 || archiveEnd > kMax32)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "This file ", name, " does not fit in the ZipFile");
        // Takes the data back out, so that the map does not keep a block that has no directory
        // entry and the name can be added again.
        mDatas.erase(inserted);
        return false;
    }
    entry.mLocalHeaderOffset = static_cast<uint32_t>(offset);
    mEntries.push_back(std::move(entry));
    return true;
}

std::ostream& ZipFile::Write(std::ostream& output) const
{
    // Positions recorded in the end record are absolute, so writing has to begin at 0 for the
    // offsets in the entries to be true.
    output.seekp(0, std::ios::beg);
    if (!output)
        output.setstate(std::ios::failbit);

    for (const ZipDirectoryEntry& e : mEntries)
    {
        const auto data = mDatas.find(e.mName);
        // mDatas and mEntries are public and can drift apart; an entry without data cannot be
        // written, so this throws, by which time earlier records may already be in the output.
        if (data == mDatas.end())
            ThrowZipError("ZipFile is corrupted, a directory entry does not exist in datas", __LINE__);
        PutU32(output, kLocalHeaderSignature);
        PutU16(output, e.mVersionNeeded);
        PutU16(output, e.mFlags);
        PutU16(output, e.mCompression);
        PutU16(output, e.mTime);
        PutU16(output, e.mDate);
        PutU32(output, e.mCrc32);
        PutU32(output, e.mCompressedSize);
        PutU32(output, e.mUncompressedSize);
        PutU16(output, static_cast<uint16_t>(e.mName.size()));
        // The local extra length is always 0, even for an entry with mExtra, which goes only into
        // the directory. ReadLayout's walk over the local records depends on this.
        PutU16(output, 0);
        output.write(e.mName.data(), static_cast<std::streamsize>(e.mName.size()));
        output.write(data->second.data(), static_cast<std::streamsize>(data->second.size()));
    }

    // The directory begins here. Its position is taken from the stream, and -1 stands in when the
    // stream has already failed.
    const std::streamoff start = output ? static_cast<std::streamoff>(output.tellp()) : -1;
    for (const ZipDirectoryEntry& e : mEntries)
    {
        PutU32(output, kCentralHeaderSignature);
        PutU16(output, e.mVersionMadeBy);
        PutU16(output, e.mVersionNeeded);
        PutU16(output, e.mFlags);
        PutU16(output, e.mCompression);
        PutU16(output, e.mTime);
        PutU16(output, e.mDate);
        PutU32(output, e.mCrc32);
        PutU32(output, e.mCompressedSize);
        PutU32(output, e.mUncompressedSize);
        PutU16(output, static_cast<uint16_t>(e.mName.size()));
        PutU16(output, static_cast<uint16_t>(e.mExtra.size()));
        PutU16(output, static_cast<uint16_t>(e.mComment.size()));
        PutU16(output, e.mDiskNumberStart);
        PutU16(output, e.mInternalAttributes);
        PutU32(output, e.mExternalAttributes);
        // This offset is not recomputed here, so it must match where the loop above put the
        // entry's local record.
        PutU32(output, e.mLocalHeaderOffset);
        output.write(e.mName.data(), static_cast<std::streamsize>(e.mName.size()));
        output.write(e.mExtra.data(), static_cast<std::streamsize>(e.mExtra.size()));
        output.write(e.mComment.data(), static_cast<std::streamsize>(e.mComment.size()));
    }
    const std::streamoff end = output ? static_cast<std::streamoff>(output.tellp()) : -1;

    const auto count = static_cast<uint16_t>(mEntries.size());
    PutU32(output, kEndOfDirectorySignature);
    PutU16(output, 0);
    PutU16(output, 0);
    PutU16(output, count);
    // The count appears twice, for this disk and for the whole archive; they are equal because
    // there is one disk, and ReadLayout insists on it.
    PutU16(output, count);
    PutU32(output, static_cast<uint32_t>(end - start));
    PutU32(output, static_cast<uint32_t>(start));
    PutU16(output, 0);
    return output;
}

namespace {

// One local record as a half-open range from its header to the end of its data, with mDataStart
// past the name and extra field. mEntry points into the entry list given to ReadLayout, so that
// list must not grow or be destroyed while spans are in use.
struct LocalSpan
{
    uint64_t mStart;
    uint64_t mDataStart;
    uint64_t mEnd;
    const ZipDirectoryEntry* mEntry;
};

// Checks the whole layout and returns where each entry's data lies, in file
// order; entries are appended to the list. False for a stream without
// entries; a damaged or truncated file throws.
bool ReadLayout(BoundedReader& in, std::vector<ZipDirectoryEntry>& entries, std::vector<LocalSpan>& spans)
{
    // An archive without entries begins directly with its end record, so a different first
    // signature, or fewer than four bytes, is answered with a warning and false instead of an
    // exception.
    if (!in.Fits(0, 4) || in.U32(0, __LINE__) != kLocalHeaderSignature)
    {
        CLog::Log(kZipCategory, CLog::kWarning, "there is no data in this zip, or it is corrupted");
        return false;
    }

    // Walk the local records. Every step moves forward by at least a header,
    // so the walk ends; a record running past the end is truncation.
    uint64_t position = 0;
    uint32_t signature = kLocalHeaderSignature;
    while (signature == kLocalHeaderSignature)
    {
        // Only the name and data lengths are used to step forward; the extra length at offset 28
        // is not added, so a local extra field makes the next signature read land in the wrong
        // place and the file is refused.
        const uint32_t compressedSize = in.U32(position + 18, __LINE__);
        const uint16_t nameLength = in.U16(position + 26, __LINE__);
        position += kLocalHeaderSize + nameLength + compressedSize;
        signature = in.U32(position, __LINE__);
    }
    // The position found by walking is the one trusted from here on; the offset stored in the end
    // record is only compared with it, and a difference is logged without stopping the read.
    const uint64_t directoryStart = position;

    // This first pass only skips over the directory to find the end record, because the entry
    // count is stored there. The second pass below reads the fields.
    while (signature == kCentralHeaderSignature)
    {
        const uint16_t nameLength = in.U16(position + 28, __LINE__);
        const uint16_t extraLength = in.U16(position + 30, __LINE__);
        const uint16_t commentLength = in.U16(position + 32, __LINE__);
        position += kCentralHeaderSize + nameLength + extraLength + commentLength;
        signature = in.U32(position, __LINE__);
    }

    if (signature != kEndOfDirectorySignature)
        ThrowZipError("incorrect file format, signature of end dir central in zip file is " + std::to_string(signature),
                      __LINE__);
    // Reading the signature proved only that four bytes exist; the rest of the fixed end record
    // must be there too.
    if (!in.Fits(position, kEndOfDirectorySize))
        ThrowZipError("incorrect file format, zip file is truncated", __LINE__);

    const uint16_t disk = in.U16(position + 4, __LINE__);
    const uint16_t directoryDisk = in.U16(position + 6, __LINE__);
    if (disk != 0 || directoryDisk != 0)
        ThrowZipError("We dont support more than one disk, this disk id is " + std::to_string(disk) +
                          "the central dir records start on disk " + std::to_string(directoryDisk),
                      __LINE__);
    const uint16_t entriesOnDisk = in.U16(position + 8, __LINE__);
    const uint16_t entriesTotal = in.U16(position + 10, __LINE__);
    if (entriesOnDisk != entriesTotal)
        ThrowZipError("We dont support more than one disk, this disk id is ", __LINE__);
    const uint32_t directoryOffset = in.U32(position + 16, __LINE__);
    if (directoryOffset != directoryStart)
        CLog::Log(kZipCategory, CLog::kError,
                  "the position of the central directory computed by parsing the file and the one using the end "
                  "central dir are different");

    position = directoryStart;
    for (uint16_t i = 0; i < entriesOnDisk; ++i)
    {
        // The count comes from the end record, so it may claim more entries than the directory
        // has. The next record read would then be the end record, whose signature fails here.
        const uint32_t sig = in.U32(position, __LINE__);
        if (sig != kCentralHeaderSignature)
            ThrowZipError("incorrect file format, signature of dir central in zip file is " + std::to_string(sig),
                          __LINE__);
        ZipDirectoryEntry e;
        e.mVersionMadeBy = in.U16(position + 4, __LINE__);
        e.mVersionNeeded = in.U16(position + 6, __LINE__);
        e.mFlags = in.U16(position + 8, __LINE__);
        e.mCompression = in.U16(position + 10, __LINE__);
        e.mTime = in.U16(position + 12, __LINE__);
        e.mDate = in.U16(position + 14, __LINE__);
        e.mCrc32 = in.U32(position + 16, __LINE__);
        e.mCompressedSize = in.U32(position + 20, __LINE__);
        e.mUncompressedSize = in.U32(position + 24, __LINE__);
        const uint16_t nameLength = in.U16(position + 28, __LINE__);
        const uint16_t extraLength = in.U16(position + 30, __LINE__);
        const uint16_t commentLength = in.U16(position + 32, __LINE__);
        e.mDiskNumberStart = in.U16(position + 34, __LINE__);
        e.mInternalAttributes = in.U16(position + 36, __LINE__);
        e.mExternalAttributes = in.U32(position + 38, __LINE__);
        e.mLocalHeaderOffset = in.U32(position + 42, __LINE__);
        uint64_t field = position + kCentralHeaderSize;
        e.mName = in.Text(field, nameLength, __LINE__);
        field += nameLength;
        e.mExtra = in.Text(field, extraLength, __LINE__);
        field += extraLength;
        e.mComment = in.Text(field, commentLength, __LINE__);
        position = field + commentLength;
        entries.push_back(std::move(e));
    }

    // Each entry's header and data must lie apart from every other's and
    // before the directory: entries nested in another's data would make a
    // small file expand into its data many times over. So all the data read
    // together never exceeds the file's size.
    spans.reserve(entries.size());
    for (const ZipDirectoryEntry& e : entries)
    {
        const uint64_t local = e.mLocalHeaderOffset;
        if (!in.Fits(local, 4))
            ThrowZipError("incorrect file format, local header offset outside the zip file", __LINE__);
        const uint32_t sig = in.U32(local, __LINE__);
        if (sig != kLocalHeaderSignature)
            ThrowZipError("incorrect file format, signature of local header in zip file is " + std::to_string(sig),
                          __LINE__);
        const uint16_t compression = in.U16(local + 8, __LINE__);
        const uint32_t crc = in.U32(local + 14, __LINE__);
        const uint32_t compressedSize = in.U32(local + 18, __LINE__);
        const uint32_t uncompressedSize = in.U32(local + 22, __LINE__);
        const uint16_t nameLength = in.U16(local + 26, __LINE__);
        const uint16_t extraLength = in.U16(local + 28, __LINE__);
        const std::string name = in.Text(local + kLocalHeaderSize, nameLength, __LINE__);
        // Here the extra length is included, and the subtraction in the next check gives back the
        // position where the extra field begins.
        const uint64_t dataStart = local + kLocalHeaderSize + nameLength + extraLength;
        if (!in.Fits(dataStart - extraLength, extraLength))
            ThrowZipError("incorrect file format, zip file is truncated", __LINE__);

        // The two headers must agree, so later code can rely on the directory entry alone. The
        // checksums compared are the two recorded ones; the data is not hashed here.
        if (crc != e.mCrc32 || compressedSize != e.mCompressedSize || uncompressedSize != e.mUncompressedSize ||
            compression != e.mCompression || name != e.mName)
        {
            std::string text = "incorrect local header always <local value>[<directory value>]\n";
            // The tests compare this message from its first character, including the 284 spaces.
            text += std::string(284, ' ');
            text += "crc32, compressedsize, uncompressed, compressmethod, filename \n";
            text += std::to_string(crc) + "[" + std::to_string(e.mCrc32) + "]\n";
            text += std::to_string(compressedSize) + "[" + std::to_string(e.mCompressedSize) + "]\n";
            text += std::to_string(uncompressedSize) + "[" + std::to_string(e.mUncompressedSize) + "]\n";
            text += std::to_string(compression) + "[" + std::to_string(e.mCompression) + "]\n";
            text += name + "[" + e.mName + "]\n";
            ThrowZipError(text, __LINE__);
        }
        const uint64_t end = dataStart + compressedSize;
        if (end > directoryStart)
            ThrowZipError("incorrect file format, the entry at " + std::to_string(local) +
                              " runs into the central directory",
                          __LINE__);
        // Taking the address is valid because entries is complete by now; adding to it during this
        // loop would leave earlier spans dangling.
        spans.push_back({local, dataStart, end, &e});
    }
    // Once sorted by start, comparing neighbours is enough: if each span starts at or after the
    // end of the one before it, no two can overlap. The order is also what gives ReadEach its file
    // order.
    std::sort(spans.begin(), spans.end(), [](const LocalSpan& a, const LocalSpan& b) { return a.mStart < b.mStart; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].mStart == spans[i - 1].mStart)
            ThrowZipError("incorrect file format, two directory entries name the local entry at " +
                              std::to_string(spans[i].mStart),
                          __LINE__);
        else if (spans[i].mStart < spans[i - 1].mEnd)
            ThrowZipError("incorrect file format, the entry at " + std::to_string(spans[i].mStart) +
                              " overlaps the one at " + std::to_string(spans[i - 1].mStart),
                          __LINE__);

    return true;
}

} // namespace

ZipFile& ZipFile::Read(std::istream& input)
{
    BoundedReader in(input);
    std::vector<LocalSpan> spans;
    if (!ReadLayout(in, mEntries, spans))
        return *this;
    // emplace leaves an existing key untouched, so data already held under a name is not replaced.
    for (const LocalSpan& span : spans)
        mDatas.emplace(span.mEntry->mName, in.Text(span.mDataStart, span.mEnd - span.mDataStart, __LINE__));
    return *this;
}

void ZipFile::ReadEach(std::istream& input, uint64_t maxDataBytes, const PieceSink& sink)
{
    BoundedReader in(input);
    std::vector<ZipDirectoryEntry> entries;
    std::vector<LocalSpan> spans;
    if (!ReadLayout(in, entries, spans))
        return;
    // Spans lie apart inside the file, so this is at most the file's size.
    uint64_t total = 0;
    for (const LocalSpan& span : spans)
        total += span.mEnd - span.mDataStart;
    // Data of exactly maxDataBytes is accepted. The message shows the bound in whole megabytes,
    // rounded down by the shift.
    if (total > maxDataBytes)
        ThrowZipError("the zip file holds more than " + std::to_string(maxDataBytes >> 20) + " MB", __LINE__);
    // One buffer is reused for all pieces, so the view handed to sink is valid only during that
    // call; a sink that needs the bytes later must copy them.
    std::string piece;
    for (const LocalSpan& span : spans)
    {
        uint64_t position = span.mDataStart;
        bool first = true;
        // The test comes last so that an empty entry still produces one call with an empty piece.
        // A 131,079-byte entry comes as 65,536, 65,536 and 7 bytes, with first true only for the
        // first.
        do
        {
            const uint64_t length = std::min<uint64_t>(kPieceSize, span.mEnd - position);
            piece.resize(static_cast<std::size_t>(length));
            in.Bytes(position, piece.data(), length, __LINE__);
            position += length;
            sink(*span.mEntry, piece, first);
            first = false;
        } while (position < span.mEnd);
    }
}

} // namespace Quarvin
