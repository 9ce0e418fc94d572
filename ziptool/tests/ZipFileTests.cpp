/*
 * Checks ZipFile against archives built in memory, both intact and damaged. Most tests start from
 * one small two-entry archive whose layout is fixed by constants, then patch single fields at
 * known offsets to trigger one particular check in the reader. The expected messages are compared
 * as prefixes, so wording and order of the checks in the reader matter here. The last test covers
 * streaming in pieces and its size bound.
 */
#include "CException.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Quarvin;

namespace {

// Overwrites four bytes in place, low byte first as in the archive, so the string must already
// reach offset + 3. Nothing shifts, which keeps the other offsets valid.
void PutU32At(std::string& bytes, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutU16At(std::string& bytes, size_t offset, uint16_t v)
{
    bytes[offset] = static_cast<char>(v & 0xFF);
    bytes[offset + 1] = static_cast<char>(v >> 8);
}

uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    // Goes from the highest byte down, so each shift makes room for the next lower one. The cast
    // stops bytes of 0x80 and above from sign-extending.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}

// Two entries: "a.txt" (3 bytes) at 0 and "b.bin" (4 bytes) at 38.
std::string TwoEntryArchive(ZipFile& zip)
{
    std::istringstream a("abc");
    // The length is given explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    std::istringstream b(std::string("\x00\x01\x02\x03", 4));
    EXPECT_TRUE(zip.AddFile("a.txt", a));
    EXPECT_TRUE(zip.AddFile("b.bin", b));
    std::stringstream out;
    zip.Write(out);
    return out.str();
}

// Returns the exception text, or a phrase that matches none of the expected messages, so an
// archive that is wrongly accepted fails the comparison.
std::string ReadError(const std::string& bytes)
{
    std::istringstream in(bytes);
    ZipFile zip;
    try
    {
        zip.Read(in);
    }
    catch (const CException& e)
    {
        return e.what();
    }
    return "no error";
}

// Each local record is 30 bytes plus name plus data, and each directory record 46 plus name, so
// the end record lies at 77 + 2 * 51 = 179 and the archive is 201 bytes long.
constexpr size_t kDirectoryStart = 30 + 5 + 3 + 30 + 5 + 4; // 77
constexpr size_t kEndRecord = kDirectoryStart + 2 * (46 + 5);

} // namespace

TEST(ZipFile, WriteThenReadRoundTrips)
{
    ZipFile zip;
    const std::string bytes = TwoEntryArchive(zip);
    ASSERT_EQ(zip.mEntries.size(), 2u);
    EXPECT_EQ(zip.mEntries[1].mLocalHeaderOffset, 38u);
    EXPECT_EQ(zip.mEntries[0].mCrc32, ZipFile::Crc32("abc", 3));
    // The well-known check value of CRC-32, which ties the table and both inversions to the
    // standard and not merely to themselves.
    EXPECT_EQ(ZipFile::Crc32("123456789", 9), 0xCBF43926u);
    ASSERT_EQ(bytes.size(), kEndRecord + 22);
    EXPECT_EQ(U32At(bytes, 0), 0x04034B50u);
    EXPECT_EQ(U32At(bytes, kDirectoryStart), 0x02014B50u);
    EXPECT_EQ(U32At(bytes, kEndRecord), 0x06054B50u);
    EXPECT_EQ(U32At(bytes, kEndRecord + 12), 2u * (46 + 5));
    EXPECT_EQ(U32At(bytes, kEndRecord + 16), kDirectoryStart);

    std::istringstream in(bytes);
    ZipFile back;
    back.Read(in);
    ASSERT_EQ(back.mEntries.size(), 2u);
    EXPECT_EQ(back.mEntries[0].mName, "a.txt");
    EXPECT_EQ(back.mEntries[1].mName, "b.bin");
    EXPECT_EQ(back.mDatas.at("a.txt"), "abc");
    EXPECT_EQ(back.mDatas.at("b.bin"), std::string("\x00\x01\x02\x03", 4));

    std::istringstream again("xyz");
    EXPECT_FALSE(back.AddFile("a.txt", again));
    EXPECT_EQ(back.mDatas.at("a.txt"), "abc");
}

TEST(ZipFile, EmptyContainerAndEmptyStream)
{
    ZipFile empty;
    std::stringstream out;
    empty.Write(out);
    // With no entries the directory starts and ends at 0, so everything in the end record after
    // the signature is zero.
    std::string expected(22, '\0');
    PutU32At(expected, 0, 0x06054B50);
    EXPECT_EQ(out.str(), expected);

    // None of the three starts with a local header signature: the first has an end record there,
    // and the others are shorter than four bytes. All count as having no entries, without an
    // exception.
    for (const std::string& bytes : {out.str(), std::string(), std::string("PK")})
    {
        std::istringstream in(bytes);
        ZipFile zip;
        zip.Read(in);
        EXPECT_TRUE(zip.mEntries.empty());
        EXPECT_TRUE(zip.mDatas.empty());
    }
}

TEST(ZipFile, DamagedArchivesAreRefused)
{
    ZipFile zip;
    const std::string good = TwoEntryArchive(zip);

    struct Case
    {
        const char* label;
        std::string bytes;
        std::string expectedStart;
    };
    std::vector<Case> cases;

    // The cuts fall inside the first local header, the second local header, the first directory
    // record and the end record, so each stage of the reader meets the end of the file.
    for (size_t cut : {size_t(10), size_t(40), kDirectoryStart + 20, kEndRecord + 10})
        cases.push_back({"truncated", good.substr(0, cut), "incorrect file format"});

    std::string hugeSize = good;
    // The reader adds this to a 64-bit position, so the sum does not wrap to a small value and the
    // next signature read falls outside the file.
    PutU32At(hugeSize, 18, 0xFFFFFFF0u); // local compressed size
    cases.push_back({"huge local size", hugeSize, "incorrect file format, zip file is truncated"});

    std::string hugeBoth = good;
    // Local and directory sizes agree here, so the comparison between headers could not catch it;
    // the bounds check during the walk has to.
    for (size_t at : {size_t(18), size_t(22)})
        PutU32At(hugeBoth, at, 0x7FFFFFFFu);
    PutU32At(hugeBoth, kDirectoryStart + 20, 0x7FFFFFFFu);
    PutU32At(hugeBoth, kDirectoryStart + 24, 0x7FFFFFFFu);
    cases.push_back({"consistent huge sizes", hugeBoth, "incorrect file format"});

    std::string badOffset = good;
    PutU32At(badOffset, kDirectoryStart + 42, 0xFFFFFF00u);
    cases.push_back({"offset outside", badOffset, "incorrect file format"});

    std::string wrongOffset = good;
    // Offset 5 is inside the file, so the range check passes and the signature check must refuse
    // it.
    PutU32At(wrongOffset, kDirectoryStart + 42, 5);
    cases.push_back({"offset to garbage", wrongOffset, "incorrect file format, signature of local header in zip "
                                                       "file is "});

    std::string badEnd = good;
    PutU32At(badEnd, kEndRecord, 0x12345678);
    cases.push_back({"end signature", badEnd, "incorrect file format, signature of end dir central in zip file is " +
                                                  std::to_string(0x12345678)});

    std::string twoDisks = good;
    PutU16At(twoDisks, kEndRecord + 4, 1);
    cases.push_back({"disk", twoDisks,
                     "We dont support more than one disk, this disk id is 1the central dir records start on disk 0"});

    std::string moreEntries = good;
    // Both counts are raised together, since unequal counts would stop at an earlier check. The
    // third record is then read at the end record's position.
    PutU16At(moreEntries, kEndRecord + 8, 3);
    PutU16At(moreEntries, kEndRecord + 10, 3);
    cases.push_back({"count beyond directory", moreEntries, "incorrect file format, signature of dir central"});

    std::string crc = good;
    // Only the local checksum changes; the directory keeps the real one, so the message shows both
    // values and the remaining fields in agreement.
    PutU32At(crc, 14, 0xDEADBEEF);
    cases.push_back({"crc mismatch", crc,
                     "incorrect local header always <local value>[<directory value>]\n" + std::string(284, ' ') +
                         "crc32, compressedsize, uncompressed, compressmethod, filename \n" +
                         std::to_string(0xDEADBEEFu) + "[" + std::to_string(ZipFile::Crc32("abc", 3)) + "]\n3[3]\n3[3]\n0[0]\na.txt[a.txt]\n"});

    // An extra field in a local header shifts everything the scan expects.
    std::string extra = good.substr(0, 35) + std::string("\x01\x00\x00\x00", 4) + good.substr(35);
    // Declares the four inserted bytes as an extra field, so the header itself is consistent. The
    // walk still expects the second record at 38, where it now finds shifted data.
    PutU16At(extra, 28, 4);
    cases.push_back({"local extra field", extra, "incorrect file format"});

    // Both directory records name the local entry at 0: reading it once per
    // record would let 65,535 records multiply its data.
    std::string sameEntry = good;
    // The two names have equal length, so the replacement keeps every position and count valid,
    // leaving the shared offset as the only fault.
    sameEntry.replace(kDirectoryStart + 46 + 5, 46 + 5, good.substr(kDirectoryStart, 46 + 5));
    cases.push_back({"two records, one entry", sameEntry,
                     "incorrect file format, two directory entries name the local entry at 0"});

    // A directory record naming a local entry stored inside another entry's
    // data: nested entries would be read once each, the data many times.
    {
        ZipFile inner;
        std::istringstream content("xyz");
        inner.AddFile("in", content);
        std::stringstream innerOut;
        inner.Write(innerOut);
        const std::string innerBytes = innerOut.str();
        // The inner local record alone, 35 bytes, becomes the data of "out", so a genuine header
        // sits at 30 + 3 = 33 in the outer archive.
        const std::string innerLocal = innerBytes.substr(0, 30 + 2 + 3);
        std::string innerRecord = innerBytes.substr(innerLocal.size(), 46 + 2);
        ZipFile outer;
        std::istringstream nested(innerLocal);
        outer.AddFile("out", nested);
        std::stringstream outerOut;
        outer.Write(outerOut);
        const std::string outerBytes = outerOut.str();
        const size_t outerLocal = 30 + 3 + innerLocal.size();
        // Points the inner directory record at that nested header. The spans are then 0 to 68 for
        // "out" and 33 to 68 for "in", which overlap.
        PutU32At(innerRecord, 42, 30 + 3);
        std::string bomb = outerBytes.substr(0, outerLocal + 46 + 3) + innerRecord;
        std::string end = outerBytes.substr(outerLocal + 46 + 3);
        // The end record is brought into line with the added directory record, two entries and 97
        // bytes. The directory's start stays at 68, so its offset needs no change.
        PutU16At(end, 8, 2);
        PutU16At(end, 10, 2);
        PutU32At(end, 12, 46 + 3 + 46 + 2);
        bomb += end;
        cases.push_back({"entry inside another's data", bomb,
                         "incorrect file format, the entry at 33 overlaps the one at 0"});
    }

    for (const Case& c : cases)
    {
        const std::string error = ReadError(c.bytes);
        EXPECT_EQ(error.substr(0, c.expectedStart.size()), c.expectedStart) << c.label << ": " << error;
        EXPECT_NE(error.find("(ziptool/src/ZipFile:"), std::string::npos) << c.label << ": " << error;
    }
}

TEST(ZipFile, StoredMethodFieldIsNotInterpreted)
{
    ZipFile zip;
    std::string bytes = TwoEntryArchive(zip);
    // Both headers get the same method, or the comparison between them would refuse the archive.
    // The data then comes back byte for byte, with no attempt to inflate it.
    PutU16At(bytes, 8, 8); // local: "deflated"
    PutU16At(bytes, kDirectoryStart + 10, 8);
    std::istringstream in(bytes);
    ZipFile back;
    back.Read(in);
    EXPECT_EQ(back.mDatas.at("a.txt"), "abc");
    EXPECT_EQ(back.mEntries[0].mCompression, 8);
}

// Entries arrive piece by piece, never larger than a piece, in file order;
// an archive holding more than the bound is refused before any piece.
TEST(ZipFile, ReadEachHandsOverBoundedPiecesAndRefusesPastItsBound)
{
    ZipFile zip;
    // Two full pieces and 7 bytes more, so the entry needs a short third piece.
    const std::string big(ZipFile::kPieceSize * 2 + 7, 'x');
    std::istringstream a(big);
    std::istringstream empty("");
    ASSERT_TRUE(zip.AddFile("big.bin", a));
    ASSERT_TRUE(zip.AddFile("empty.txt", empty));
    std::stringstream archive;
    zip.Write(archive);

    std::vector<std::pair<std::string, std::string>> read;
    size_t largest = 0;
    // The bound equals the total data size, since the second entry is empty, and must still be
    // accepted.
    ZipFile::ReadEach(archive, big.size(), [&](const ZipDirectoryEntry& entry, std::string_view piece, bool first) {
        // Starting a record on first also proves that the empty entry is announced; without its
        // one empty piece, "empty.txt" would be absent from the result.
        if (first)
            read.emplace_back(entry.mName, "");
        read.back().second.append(piece);
        largest = std::max(largest, piece.size());
    });
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{{"big.bin", big}, {"empty.txt", ""}}));
    EXPECT_EQ(largest, ZipFile::kPieceSize);

    int pieces = 0;
    // One byte below the total is refused. The same stream is used again, which works because the
    // reader resets its state and position.
    EXPECT_THROW(ZipFile::ReadEach(archive, big.size() - 1, [&](const auto&, std::string_view, bool) { ++pieces; }),
                 CException);
    EXPECT_EQ(pieces, 0);
}
