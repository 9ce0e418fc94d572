/*
 * Pins the text format of presets and sample file lists: the exact bytes written, what is read
 * back, and which input is refused with which message. Archive texts come from the writer,
 * sometimes cut or damaged, or are spelled out token by token, mainly to cover older record
 * versions. Some identity fields travel through its metadata map, so the two functions that mirror
 * fields to and from that map are tested as well. File lists are also read from a stream into a
 * sink, which gets a start call for a file and then its bytes in pieces.
 */
#include "Preset/PresetArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

// Builds archive text token by token: texts become "<length> <bytes>".
struct Tokens
{
    std::string out;
    // Adds one token, or several already parted by spaces, after a separating space. An empty text
    // gets no leading space.
    Tokens& N(const std::string& token)
    {
        if (!out.empty())
            out += ' ';
        out += token;
        return *this;
    }
    // The byte count goes through N, then come one space and the raw bytes, so spaces and line
    // breaks need no escaping. An empty text becomes "0 " and the next token adds its own
    // separator, which is why archives show two spaces after such a zero.
    Tokens& T(const std::string& text)
    {
        N(std::to_string(text.size()));
        out += ' ';
        out += text;
        return *this;
    }
    std::string Str() const { return out + "\n"; }
};

// Signature and library version that open an archive. The writer emits version 10; the reader also
// takes 3 and refuses 11.
Tokens Header(int libraryVersion = 10)
{
    Tokens t;
    t.T("serialization::archive").N(std::to_string(libraryVersion));
    return t;
}

// Takes the preset by value because writing can alter the preset it is given, and the caller's own
// should stay as it was.
PresetData RoundTrip(PresetData data)
{
    const std::string text = WritePresetDataToString(data);
    PresetData read;
    ReadPresetDataFromString(text, read);
    return read;
}

// 22 is the byte length of the signature and 10 the library version. The next two 7s are the
// versions of the preset record and of its identity.
const std::string kDefaultLine =
    "22 serialization::archive 10 0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  0 0 0 0 0 0 0 "
    "7 0 0 0 0 0 0 0 0 0 0\n";

}  // namespace

// Equality covers only part of the identity. The test first changes a group of excluded fields
// together, then compared fields one at a time.
TEST(PresetDataId, DefaultsConstructorAndComparedFields)
{
    const PresetDataId id;
    EXPECT_EQ(id.mLegacyType, "Unknown");
    EXPECT_EQ(id.mDefaultType, "Custom");
    EXPECT_EQ(id.mVariationIndex, -1);
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(id.mInstrumentPart2VariationIdx, -1);
    EXPECT_TRUE(id.mName.empty());
    EXPECT_EQ(id.mInstrumentId, 0);

    const PresetDataId made("Factory", "Lead", "", "", 2);
    EXPECT_EQ(made.mPackName, "Factory");
    EXPECT_EQ(made.mName, "Lead");
    EXPECT_EQ(made.mMode, 2);
    EXPECT_EQ(made.mLegacyType, "Unknown");

    // Fields outside the comparison do not make identities differ.
    PresetDataId other = made;
    other.mMetadata["x"] = "y";
    other.mProductIds = {3};
    other.mVariationIndex = 4;
    other.mLegacyType = "Bass";
    other.mPlaylistPreset = 2;
    other.mInstrumentPart1 = 7;
    other.mHostVersionLast = "1.0";
    other.mTransientText = "t";
    EXPECT_EQ(made, other);

    // Tags are compared in order.
    PresetDataId a = made, b = made;
    a.mTags = {"x", "y"};
    b.mTags = {"y", "x"};
    EXPECT_NE(a, b);
    // Makes the tags equal again, so that mAuxByte3 alone causes the next difference.
    b.mTags = a.mTags;
    b.mAuxByte3 = 1;
    EXPECT_NE(a, b);
}

// mDefaultType does not appear in the archive text, as its default "Custom" is absent from
// kDefaultLine, so copying has to carry it over by itself.
TEST(PresetDataId, CopyKeepsMemoryOnlyFieldsAndMoveEmptiesSource)
{
    PresetDataId source("P", "N", "T", "S", 1);
    source.mDefaultType = "Other";
    source.mTransientText = "memo";
    source.mTransientFlag = true;
    source.mTags = {"a"};
    const PresetDataId copy = source;
    EXPECT_EQ(copy.mDefaultType, "Other");
    EXPECT_EQ(copy.mTransientText, "memo");
    EXPECT_TRUE(copy.mTransientFlag);

    PresetDataId moved = std::move(source);
    EXPECT_EQ(moved.mName, "N");
    EXPECT_EQ(moved.mTags.size(), 1u);
    // The moved-from identity gives up its name and tags, while its mode and flag are plain values
    // that a move merely copies.
    EXPECT_TRUE(source.mName.empty());
    EXPECT_TRUE(source.mTags.empty());
    EXPECT_EQ(source.mMode, 1);
    EXPECT_TRUE(source.mTransientFlag);
}

TEST(PresetArchive, DefaultPresetIsWrittenExactly)
{
    PresetData data;
    EXPECT_EQ(WritePresetDataToString(data), kDefaultLine);
}

TEST(PresetArchive, ValuesMapPrefixesAndNonFiniteValues)
{
    PresetData data;
    data.mValues["A"] = 0.5f;
    data.mValues["B"] = 0.25f;
    const std::string text = WritePresetDataToString(data);
    // The 2 is the number of values, followed by A and B, each with its name length in front. The
    // closing "0 0" is the empty map of text values.
    const std::string tail = " 0 0 2 0 0 0 1 A 0.5 1 B 0.25 0 0\n";
    // Stops the test on a shorter text, where the unsigned difference below would wrap and make
    // substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Text pairs carry their prefix once, in the metadata map that comes first.
    PresetData tagged;
    tagged.mId.mType = "Bass";
    tagged.mStringValues["s"] = "v";
    const std::string tagText = WritePresetDataToString(tagged);
    // Setting mType alone is enough: writing mirrors it into the metadata map as a Type entry.
    EXPECT_NE(tagText.find(" 0 0 1 0 0 0 4 Type 4 Bass "), std::string::npos) << tagText;
    EXPECT_NE(tagText.find(" 1 0 1 s 1 v\n"), std::string::npos) << tagText;

    PresetData odd;
    odd.mValues["n"] = std::numeric_limits<float>::quiet_NaN();
    odd.mValues["i"] = -std::numeric_limits<float>::infinity();
    odd.mValues["f"] = 0.000015f;
    odd.mValues["g"] = 123456.789f;
    const std::string oddText = WritePresetDataToString(odd);
    // Entries follow map order: f, g, i, n. Floats are written in a short form, so 123456.789f
    // becomes 123456.79, and infinity and NaN become 0, since the reader refuses nan as a value.
    EXPECT_NE(oddText.find("1 f 1.5e-05 1 g 123456.79 1 i 0 1 n 0 "), std::string::npos) << oddText;
    // The replacement by 0 happens in the preset passed in, not just in its text.
    EXPECT_EQ(odd.mValues["n"], 0.f);
    EXPECT_EQ(odd.mValues["i"], 0.f);
}

// Comparing mId skips fields such as the metadata, product ids and playlist number, so these are
// checked one by one. The second write at the end compares the whole text and so covers stored
// fields that no check names.
TEST(PresetArchive, RoundTripKeepsEveryStoredField)
{
    PresetData data;
    data.mId = PresetDataId("My Pack", "Name with spaces\nand a line", "Keys", "Designer", 1);
    data.mId.mInstrumentId = 60;
    data.mId.mLegacyCharacteristics = {"Funky", ""};
    data.mId.mIsFactory = true;
    data.mId.mIsFavorite = true;
    data.mId.mComment = "  padded ";
    data.mId.mTimeLastSave = 1700000000123ull;
    data.mId.mInstrumentVersion = "3.9.1";
    data.mId.mVariationIndex = 2;
    data.mId.mAuxByte1 = 255;
    data.mId.mAuxByte2 = 7;
    data.mId.mAuxByte3 = 1;
    data.mId.mProductIds = {4, -9};
    data.mId.mExtraText = "extra";
    data.mId.mMetadata["Custom Key"] = "kept as is";
    // Already sorted and without repeats. Reading tags from the metadata sorts them and drops
    // duplicates, and identities compare tags in order, so {"b", "a"} would not come back equal.
    data.mId.mTags = {"a", "b"};
    data.mId.mPlaylistPreset = 3;
    data.mId.mPlaylistPresetMappingInitialized = true;
    data.mId.mInstrumentPart1 = 6;
    data.mId.mInstrumentPart2 = -2;  // must still read back
    data.mId.mInstrumentPart2VariationIdx = 1;
    data.mId.mHostVersionFirst = "1.0";
    data.mId.mSubtype = "Sub";
    data.mId.mCharacteristics = {{"Genre", {"Ambient", "Pop"}}, {"Timbre", {"Dark"}}};
    PresetDataId part("P1", "Part one", "", "", 0);
    part.mTags = {"t"};
    data.mChildren = {part, PresetDataId()};
    // One list for each child. The second is empty but must still come back, or the outer list
    // would fall out of step with mChildren.
    data.mChildrenOfChildren = {{part}, {}};
    // The attack needs nine digits to come back as the same float.
    data.mValues = {{"Cutoff", 0.125f}, {"", 1.f}, {"Neg", -3.5f}, {"Attack", 0.11928026378154755f}};
    // The explicit length of 5 is needed because the zero byte would otherwise end the text. The
    // length prefix in the archive lets the zero byte, the line break and 0xff through unchanged.
    data.mStringValues = {{"Blob", std::string("\0\x01 \n\xff", 5)}, {"Empty", ""}};

    const std::string written = WritePresetDataToString(data);
    PresetData read;
    ReadPresetDataFromString(written, read);
    EXPECT_EQ(read.mId, data.mId);
    EXPECT_EQ(read.mId.mMetadata, data.mId.mMetadata);
    EXPECT_EQ(read.mId.mProductIds, data.mId.mProductIds);
    EXPECT_EQ(read.mId.mExtraText, "extra");
    EXPECT_EQ(read.mId.mVariationIndex, 2);
    EXPECT_EQ(read.mId.mPlaylistPreset, 3);
    EXPECT_TRUE(read.mId.mPlaylistPresetMappingInitialized);
    EXPECT_EQ(read.mId.mInstrumentPart1, 6);
    EXPECT_EQ(read.mId.mInstrumentPart2, -2);
    EXPECT_EQ(read.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_EQ(read.mId.mLegacyCharacteristics, data.mId.mLegacyCharacteristics);
    ASSERT_EQ(read.mChildren.size(), 2u);
    EXPECT_EQ(read.mChildren[0], part);
    ASSERT_EQ(read.mChildrenOfChildren.size(), 2u);
    EXPECT_EQ(read.mChildrenOfChildren[0].size(), 1u);
    EXPECT_EQ(read.mValues, data.mValues);
    EXPECT_EQ(read.mStringValues, data.mStringValues);
    // What was written reads back to the same text.
    PresetData again = read;
    EXPECT_EQ(WritePresetDataToString(again), written);
}

// A failed read must leave the target as it was, so each case starts from a copy of the good
// preset and checks its values after the exception.
TEST(PresetArchive, RefusesBadInputAndKeepsTheTarget)
{
    PresetData good;
    good.mValues["A"] = 0.5f;
    const std::string valid = WritePresetDataToString(good);
    // A well-formed record up to and including the -1. Cases append a remainder that goes wrong at
    // one chosen point.
    const std::string validHead = "22 serialization::archive 10 0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 ";

    struct Case
    {
        const char* name;
        std::string input;
        std::string error;  // empty: any error
    };
    // Version refusals have their own messages, while damage inside a record, such as a length
    // larger than the text, a bool of 2 or a nan, ends in the general stream error. In the last
    // case "x" is a well-formed text and fails only when PlaylistPreset is turned into a number.
    const std::vector<Case> cases = {
        {"empty", "", "invalid signature"},
        {"other signature", "22 serialization::archivX 10 0 7\n", "invalid signature"},
        {"newer library", "22 serialization::archive 11 0 7\n", "unsupported version"},
        {"record version 10", "22 serialization::archive 10 0 10\n",
         "PresetData version 10 is too high. Can't read preset."},
        {"identity version 12", "22 serialization::archive 10 0 7 0 12\n",
         "PresetDataId version 12 is too high. Can't read preset."},
        {"truncated", valid.substr(0, valid.size() / 2), "input stream error"},
        {"nan value", validHead + "0 0 0  0 0 0 0 0 0 0 7 0 0 0 0 0 0 1 0 0 0 1 A nan 0 0\n",
         "input stream error"},
        {"huge text length", validHead + "0 0 99999999999999 x\n", "input stream error"},
        {"huge collection", validHead + "18446744073709551615 0\n", "input stream error"},
        {"bool of 2", "22 serialization::archive 10 0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 2\n", "input stream error"},
        {"letters for a number", "22 serialization::archive 10 0 7 0 7 0  0  abc\n", "input stream error"},
        {"bad metadata number", Header().N("0 7 0 7").T("").T("").N("0").T("").T("Unknown").N("0 0 0 0 0 0")
                                    .T("").N("0").T("").N("0 0 0 0 -1 0 0").T("").N("0 0 1 0 0 0")
                                    .T("PlaylistPreset").T("x").Str(),
         ""},
    };
    for (const Case& c : cases)
    {
        PresetData target = good;
        bool threw = false;
        try
        {
            ReadPresetDataFromString(c.input, target);
        }
        catch (const std::exception& e)
        {
            threw = true;
            if (!c.error.empty())
            {
                EXPECT_EQ(std::string(e.what()), c.error) << c.name;
            }
        }
        // Checked outside the catch block, so that a read which returns normally fails the case.
        EXPECT_TRUE(threw) << c.name;
        EXPECT_EQ(target.mValues, good.mValues) << c.name;
    }

    // Versions 8 and 9 are read: their tags and playlist number override the map.
    Tokens v9 = Header();
    v9.N("0 7 0 9").T("N").T("P").N("6").T("").T("Unknown").N("0 0 0 0 0 0").T("").N("0").T("").N("0 0 0 0 -1 0 0")
        .T("").N("0 0 1 0 0 0").T("Tags").T("z|y").N("2 0").T("b").T("a").N("5");
    v9.N("0 0 0 7 0 0 0 0 0 0 0 0 0 0");
    PresetData nine;
    ReadPresetDataFromString(v9.Str(), nine);
    // The order b, a is kept: tags from the record's own list are not sorted, unlike those taken
    // from the map.
    EXPECT_EQ(nine.mId.mTags, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(nine.mId.mPlaylistPreset, 5);
    EXPECT_EQ(nine.mId.mMetadata.at("Tags"), "z|y");
}

TEST(PresetArchive, OlderRecordVersions)
{
    // Identity version 2 into a default record: later fields keep their defaults.
    Tokens v2 = Header();
    v2.N("0 7 0 2").T("Name").T("Pack").N("6").T("").T("Unknown").N("0 0 0 0").N("1 0").T("").N("0").T("1.0.0");
    // These four numbers are what version 2 has beyond version 1. Mode 1 and the 3 in mAuxByte3
    // come from here, and no variation index or product list follows.
    v2.N("1 2 3 1");
    v2.N("0 0 0 7").N("0 0 0 0").N("0 0 1 0 0 0").T("A").N("0.5").N("0 0 0 0");
    PresetData two;
    ReadPresetDataFromString(v2.Str(), two);
    EXPECT_EQ(two.mId.mName, "Name");
    EXPECT_EQ(two.mId.mMode, 1);
    EXPECT_EQ(two.mId.mAuxByte3, 3);
    EXPECT_EQ(two.mId.mVariationIndex, -1);
    EXPECT_TRUE(two.mId.mProductIds.empty());
    EXPECT_EQ(two.mValues.at("A"), 0.5f);

    // Identity version 1 keeps mode 0.
    Tokens v1 = Header();
    // Without the four numbers of version 2 the mode has no source in the text and stays at its
    // default.
    v1.N("0 7 0 1").T("N").T("P").N("6").T("").T("Unknown").N("0 0 0 0").N("0 0").T("").N("0").T("");
    v1.N("0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0");
    PresetData one;
    ReadPresetDataFromString(v1.Str(), one);
    EXPECT_EQ(one.mId.mMode, 0);
    EXPECT_EQ(one.mId.mPackName, "P");

    // PresetData version 0 in a library-3 archive (no item versions): leading
    // bytes and mode, pack from the factory flag, numeric texts become values.
    for (const auto& [mode, expected] : std::vector<std::pair<int, int>>{{5, 1}, {-3, -3}, {0, 0}})
    {
        Tokens v0 = Header(3);
        v0.N("0 0").N("11 12 13").N(std::to_string(mode)).N("1");
        v0.N("0 0").T("Old").T("Someone").T("Pad").N("1");
        v0.N("0 0 0");                 // children
        v0.N("0 0 0");                 // values
        // The leading space and trailing letters do not keep " 0.75xyz" from being read as 0.75,
        // while "text" holds no number and stays a text. Cut is moved, not copied, so one text
        // value remains.
        v0.N("0 0 2 0 0").T("Cut").T(" 0.75xyz").T("Label").T("text");
        PresetData zero;
        ReadPresetDataFromString(v0.Str(), zero);
        // A mode of 5 is brought down to 1 while -3 is kept, so the limit works from above only.
        EXPECT_EQ(zero.mId.mMode, expected);
        // The three bytes are not stored in the order of the field numbers: 11 goes to mAuxByte2,
        // 12 to mAuxByte1 and 13 to mAuxByte3.
        EXPECT_EQ(zero.mId.mAuxByte2, 11);
        EXPECT_EQ(zero.mId.mAuxByte1, 12);
        EXPECT_EQ(zero.mId.mAuxByte3, 13);
        EXPECT_EQ(zero.mId.mPackName, "Factory");
        EXPECT_EQ(zero.mId.mSoundDesigner, "Someone");
        EXPECT_EQ(zero.mValues.at("Cut"), 0.75f);
        EXPECT_EQ(zero.mStringValues.size(), 1u);
        EXPECT_EQ(zero.mStringValues.at("Label"), "text");
    }

    // Identity version 6: the sample duration goes to the metadata and stays there.
    Tokens v6 = Header();
    v6.N("0 7 0 6").T("N").T("P").N("6").T("").T("Unknown").N("0 0 0 0").N("0 0").T("").N("0").T("");
    v6.N("0 0 0 0 -1 0 0").T("").N("1500");
    v6.N("0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0");
    PresetData six;
    ReadPresetDataFromString(v6.Str(), six);
    EXPECT_EQ(six.mId.mMetadata.at("SampleDuration"), "1500");
    EXPECT_EQ(RoundTrip(six).mId.mMetadata.at("SampleDuration"), "1500");
}

TEST(PresetArchive, IdentityOnlyReadIgnoresLaterDamage)
{
    PresetData data;
    data.mId = PresetDataId("Pack", "Name", "Type", "Me", 0);
    data.mValues["A"] = 1.f;
    const std::string text = WritePresetDataToString(data);
    // The text ends in "0 1 A 1 0 0" and a line break, so removing twelve characters cuts into the
    // values map and leaves the identity whole.
    const std::string damaged = text.substr(0, text.size() - 12) + "garbage";

    PresetDataParseHelper full, partial;
    ReadPresetDataParseHelper(text, full);
    // Must return normally, as an exception here would fail the test. The reader therefore has to
    // stop once it has the identity.
    ReadPresetDataParseHelper(damaged, partial);
    EXPECT_EQ(full.mId, data.mId);
    EXPECT_EQ(partial.mId, data.mId);
    EXPECT_TRUE(partial.mValues.empty());
}

TEST(PresetArchive, InfoFileAndBundleFileList)
{
    EXPECT_EQ(WriteFactoryModifiedToString({true}), "22 serialization::archive 10 0 7 1\n");
    PresetDataFactoryModified info;
    ReadFactoryModifiedFromString("22 serialization::archive 10 0 7 1\n", info);
    EXPECT_TRUE(info.mIsFavorite);

    const std::vector<FileToImport> files = {{"a.txt", "xyz"}};
    const std::string list = WriteFileListToString(files);
    EXPECT_EQ(list, "22 serialization::archive 10 0 0 1 1 0 1 5 a.txt 3 xyz\n");
    std::vector<FileToImport> read;
    ReadFileListFromString(list, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mFileData, "xyz");
}

namespace
{

// A list of sample files whose bytes are made as they are read: a list far
// larger than the reader may hold costs no memory to give it.
class GeneratedListBuf : public std::streambuf
{
public:
    GeneratedListBuf(std::string head, uint64_t dataBytes) : mHead(std::move(head)), mDataLeft(dataBytes)
    {
        // One 64 KiB chunk is filled here and handed out again at each refill.
        mChunk.assign(1 << 16, 'x');
    }
    // Bytes handed to the stream so far, whether or not they were consumed.
    uint64_t mServed = 0;

protected:
    // Called by the stream when its current characters are used up. It serves the whole head at
    // once, then chunks until mDataLeft is 0, then end of file.
    int_type underflow() override
    {
        if (mHeadPos < mHead.size())
        {
            char* begin = mHead.data() + mHeadPos;
            setg(begin, begin, mHead.data() + mHead.size());
            mServed += mHead.size() - mHeadPos;
            mHeadPos = mHead.size();
            // Returns the current character without advancing, as underflow requires. The
            // conversion keeps a byte of 0xff from looking like end of file.
            return traits_type::to_int_type(*gptr());
        }
        if (mDataLeft == 0)
            return traits_type::eof();
        // The minimum is taken in 64 bits before narrowing, so a large remainder is not truncated
        // where size_t has 32 bits.
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(mDataLeft, mChunk.size()));
        mDataLeft -= n;
        mServed += n;
        setg(mChunk.data(), mChunk.data(), mChunk.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string mHead;
    std::size_t mHeadPos = 0;
    uint64_t mDataLeft;
    std::string mChunk;
};

// What the sink was handed: per file its path, length and bytes (or their
// count), and the largest piece.
struct ReadList
{
    std::vector<std::string> paths;
    std::vector<uint64_t> lengths;
    std::vector<std::string> bytes;
    std::vector<uint64_t> counted;
    std::size_t largestPiece = 0;
    // Off for the large list, where storing the bytes would take the memory the test is meant to
    // save. The counts are still kept.
    bool keep = true;

    // The returned function points to this ReadList, which must therefore outlive the read. A
    // temporary is enough as an argument, since it lives until the whole call expression ends.
    FileListSink Sink()
    {
        return [this](const std::string& path, std::string_view piece, bool start, uint64_t length) {
            // A start call opens a new file and its piece is ignored; later calls add to the file
            // opened last. The back() calls below rely on that order, and an empty file is
            // recorded by its start call alone.
            if (start)
            {
                paths.push_back(path);
                lengths.push_back(length);
                bytes.emplace_back();
                counted.push_back(0);
                return;
            }
            largestPiece = std::max(largestPiece, piece.size());
            counted.back() += piece.size();
            if (keep)
                bytes.back().append(piece);
        };
    }
};

TEST(PresetArchiveFileListStream, ReadsWhatTheStringReaderReadsABufferAtATime)
{
    // Three full pieces and 17 bytes more, so the file needs at least four pieces.
    const std::string big(3 * kFileListPieceSize + 17, 'b');
    const std::vector<FileToImport> files = {{"User/a.wav", "xyz"}, {"User/big.wav", big}, {"User/empty.wav", ""}};
    const std::string list = WriteFileListToString(files);
    std::istringstream in(list);
    ReadList read;
    ReadFileListFromStream(in, list.size(), read.Sink());
    EXPECT_EQ(read.paths, (std::vector<std::string>{"User/a.wav", "User/big.wav", "User/empty.wav"}));
    EXPECT_EQ(read.lengths, (std::vector<uint64_t>{3, big.size(), 0}));
    EXPECT_EQ(read.bytes, (std::vector<std::string>{"xyz", big, ""}));
    EXPECT_LE(read.largestPiece, kFileListPieceSize);
}

// A list of 900 MiB, inside the bound, goes through the one buffer; one past
// the bound is refused before a byte is read.
TEST(PresetArchiveFileListStream, ALargeListNeverTakesMoreThanItsBuffer)
{
    constexpr uint64_t kData = uint64_t(900) << 20;
    // The data length stated in the text must match the number of bytes the buffer serves after
    // the head.
    const std::string head = "22 serialization::archive 10 0 0 1 0 0 0 7 big.wav " + std::to_string(kData) + " ";
    GeneratedListBuf buffer(head, kData);
    std::istream in(&buffer);
    ReadList read;
    read.keep = false;
    // The 943718400 data bytes arrive as 14400 chunks of 65536, and the total given here includes
    // the head.
    ReadFileListFromStream(in, head.size() + kData, read.Sink());
    ASSERT_EQ(read.counted.size(), 1u);
    EXPECT_EQ(read.counted[0], kData);
    EXPECT_LE(read.largestPiece, kFileListPieceSize);

    GeneratedListBuf past(head, kMaxFileListSize);
    std::istream pastIn(&past);
    // The data alone equals the limit, so the head takes the declared size past it. That size
    // argument is enough to refuse the list.
    EXPECT_THROW(ReadFileListFromStream(pastIn, head.size() + kMaxFileListSize, ReadList().Sink()), ArchiveError);
    EXPECT_EQ(past.mServed, 0u);
}

struct DamagedList
{
    // Becomes part of the generated test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* label;
    std::string text;
    const char* error;
};

class PresetArchiveDamagedList : public ::testing::TestWithParam<DamagedList>
{
};

TEST_P(PresetArchiveDamagedList, IsRefusedWithItsReason)
{
    const DamagedList& c = GetParam();
    std::istringstream in(c.text);
    try
    {
        ReadFileListFromStream(in, c.text.size(), ReadList().Sink());
        // Reached only if the read returns normally. An exception of another type is not caught
        // here and GoogleTest reports it as a failure.
        ADD_FAILURE() << "read";
    }
    catch (const ArchiveError& e)
    {
        EXPECT_STREQ(e.what(), c.error);
    }
}

const std::string kOneFile = WriteFileListToString({{"User/a.wav", std::string(1000, 'a')}});

// A count of 99999 is above the limit of 4096 too, yet the expected reason is the stream error, so
// the count is held against the bytes left before it is held against the limit. The last list has
// an entry for each file it counts, which leaves the limit as the reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Lists, PresetArchiveDamagedList,
    ::testing::Values(DamagedList{"CutShort", kOneFile.substr(0, kOneFile.size() / 2), "input stream error"},
                      DamagedList{"NoSignature", "22 other::archive 10 0 0 1 0 0 0 7 a 1 x", "invalid signature"},
                      DamagedList{"NewerVersion", "22 serialization::archive 99 0 0 1 0 0 0 7 a 1 x",
                                  "unsupported version"},
                      DamagedList{"MoreFilesThanBytes", "22 serialization::archive 10 0 0 99999 0 0 0 7 a 1 x",
                                  "input stream error"},
                      DamagedList{"LongerThanTheList", "22 serialization::archive 10 0 0 1 0 0 0 7 a 99999999 x",
                                  "input stream error"},
                      DamagedList{"EndlessNumber", "22 serialization::archive 10 0 0 " + std::string(100, '1'),
                                  "input stream error"},
                      DamagedList{"Empty", "", "invalid signature"},
                      DamagedList{"MoreFilesThanTheBound",
                                  WriteFileListToString(std::vector<FileToImport>(kMaxFileListEntries + 1,
                                                                                  {"User/a.wav", ""})),
                                  "the list names more than 4096 files"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

// The two functions are not exact inverses: tags b, a, b go into the map as they stand and come
// back as a, b.
TEST(PresetMetadata, FieldsAndEntries)
{
    PresetDataId id;
    id.mMetadata = {{"Type", "stale"}, {"Other", "kept"}};
    id.mTags = {"b", "a", "b"};
    id.mPlaylistPresetMappingInitialized = true;
    id.mCharacteristics = {{"Mood", {}}};
    SyncMetadataFromFields(id);
    // Type is dropped because mType is empty, so a stale entry does not outlive its field, while
    // Other belongs to no field and stays. A category without values is written as "Mood,;".
    EXPECT_EQ(id.mMetadata, (std::map<std::string, std::string>{{"Tags", "b|a|b"},
                                                                 {"PlaylistPresetMappingInitialized", "1"},
                                                                 {"Characteristics", "Mood,;"},
                                                                 {"Other", "kept"}}));
    SetFieldsFromMetadata(id);
    EXPECT_EQ(id.mTags, (std::vector<std::string>{"a", "b"}));

    // An identity with nothing to mirror writes an empty map.
    PresetDataId empty;
    empty.mMetadata = {{"Type", "x"}, {"Tags", "y"}};
    SyncMetadataFromFields(empty);
    EXPECT_TRUE(empty.mMetadata.empty());

    struct Case
    {
        std::map<std::string, std::string> map;
        std::vector<std::string> tags;
        bool mappingInitialized;
        std::map<std::string, std::vector<std::string>> characteristics;
    };
    // Holds 150 tags from t1149 down to t1000. Starting at 1000 gives each number four digits, so
    // text order equals number order.
    std::string many;
    for (int i = 149; i >= 0; --i)
        many += "t" + std::to_string(1000 + i) + "|";
    // Empty tags between bars are dropped, and a flag of 2 counts as set. In the characteristics a
    // repeated category keeps its last values, an entry with an empty name is skipped, and text
    // after a second comma is ignored.
    const std::vector<Case> cases = {
        {{{"Tags", "|a||b|"}}, {"a", "b"}, false, {}},
        {{{"PlaylistPresetMappingInitialized", "0"}}, {}, false, {}},
        {{{"PlaylistPresetMappingInitialized", "2"}}, {}, true, {}},
        {{{"Characteristics", "Mood,Calm;Mood,Dark;"}}, {}, false, {{"Mood", {"Dark"}}}},
        {{{"Characteristics", "Mood;,,;Genre,Pop|Rock,ignored"}}, {}, false, {{"Mood", {}}, {"Genre", {"Pop", "Rock"}}}},
    };
    for (const Case& c : cases)
    {
        PresetDataId read;
        read.mMetadata = c.map;
        SetFieldsFromMetadata(read);
        EXPECT_EQ(read.mTags, c.tags);
        EXPECT_EQ(read.mPlaylistPresetMappingInitialized, c.mappingInitialized);
        EXPECT_EQ(read.mCharacteristics, c.characteristics);
        // Reading the fields leaves the map as it was, including entries that were skipped.
        EXPECT_EQ(read.mMetadata, c.map);
    }

    PresetDataId hundred;
    hundred.mMetadata["Tags"] = many;
    SetFieldsFromMetadata(hundred);
    ASSERT_EQ(hundred.mTags.size(), 100u);
    // The first 100 tags in text order, t1149 to t1050, are taken and then sorted. Sorting before
    // applying the limit would put t1000 in front.
    EXPECT_EQ(hundred.mTags.front(), "t1050");
    EXPECT_EQ(hundred.mTags.back(), "t1149");
}
