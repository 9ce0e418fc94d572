/*
 * Stores preset records and file lists as a text archive of space-separated numbers and
 * length-prefixed texts, and reads them back. A writer or reader object serves one archive and
 * remembers which record types it has met, because a type's version stands before its first use
 * alone; write and read functions must therefore visit fields in the same order. Reading follows
 * the versions found, so older layouts load too. Part of an id is mirrored in its metadata map,
 * which is refreshed before writing and parsed back after reading. Presets are read into a copy
 * that replaces the target on success, while the stream reader for file lists hands data to a sink
 * as it arrives.
 */
#include "Preset/PresetArchive.h"

#include "NumberText.h"
#include "StringUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <ostream>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

constexpr std::string_view kArchiveSignature = "serialization::archive";

// Record types that carry a "tracking, version" prefix on first use.
enum RecordType : std::size_t
{
    kRecordPresetData,
    kRecordPresetDataId,
    kRecordFactoryModified,
    kRecordFileToImport,
    kRecordStringVector,
    kRecordIdVector,
    kRecordIdVectorVector,
    kRecordFloatMap,
    kRecordFloatPair,
    kRecordStringMap,
    kRecordStringPair,
    kRecordFileVector,
    // Must stay last: it sizes the per-type arrays of the writer and both readers, which the other
    // enumerators index.
    kRecordTypeCount
};

constexpr uint32_t kIdItemVersion = 7;
constexpr std::size_t kMaxArchiveMemory = std::size_t(64) << 20;
// Flat allowance for a map node, added to the charge for each map entry read.
constexpr std::size_t kNodeOverhead = 64;
constexpr uint32_t kFileItemVersion = 1;

[[noreturn]] void FailInput()
{
    throw ArchiveError("input stream error");
}

// A number token of an archive as an unsigned value; anything else is refused.
uint64_t UnsignedOfToken(std::string_view token)
{
    // For an unsigned target from_chars takes no sign, so "-1" and "+1" are refused, as are
    // overflow and trailing characters.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size())
        FailInput();
    return value;
}

uint32_t NarrowedToUInt32(uint64_t value)
{
    if (value > UINT32_MAX)
        FailInput();
    return static_cast<uint32_t>(value);
}

// The archive's opening: its signature, then a library version this reader knows.
template <typename Reader>
uint32_t CheckedOpening(Reader& reader, std::string (Reader::*signatureText)())
{
    // The member pointer lets both readers share this check, one passing Text and the other
    // SmallText. It runs inside their constructors, so the members those methods use must be
    // initialised by then.
    std::string signature;
    try
    {
        signature = (reader.*signatureText)();
    }
    catch (const ArchiveError&)
    {
        // Input that does not even start with a readable text is reported as a wrong signature,
        // not as a stream error. A bad version token further down keeps the stream error.
        throw ArchiveError("invalid signature");
    }
    if (signature != kArchiveSignature)
        throw ArchiveError("invalid signature");
    const uint32_t version = reader.UInt32();
    if (version > kArchiveLibraryVersion)
        throw ArchiveError("unsupported version");
    return version;
}

// Throws std::runtime_error rather than ArchiveError, so a handler for ArchiveError alone does not
// catch a record that is too new.
[[noreturn]] void FailVersion(const char* record, uint32_t version)
{
    throw std::runtime_error(std::string(record) + " version " + std::to_string(version) +
                             " is too high. Can't read preset.");
}

// Builds one archive in a string, which begins with "22 serialization::archive" and the library
// version. Use an object for a single archive: the seen flags are not reset, and Finish moves the
// buffer out.
class ArchiveWriter
{
public:
    ArchiveWriter()
    {
        Text(kArchiveSignature);
        UInt(kArchiveLibraryVersion);
    }

    void UInt(uint64_t value) { Token(std::to_string(value)); }
    void Int(int64_t value) { Token(std::to_string(value)); }
    void Bool(bool value) { Token(value ? "1" : "0"); }
    void Byte(uint8_t value) { UInt(value); }
    void Float(float value)
    {
        // The shortest text that reads back as the same float, whatever the
        // locale: eight digits lost the last bit of some values.
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
        Token(error == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(end - buffer))
                                   : std::string_view("0"));
    }
    void Text(std::string_view text)
    {
        // The length counts bytes and the text follows raw, so spaces and newlines need no
        // escaping: "a b" becomes "3 a b". An empty text still gets its separator, which the
        // readers require.
        UInt(text.size());
        mOut += ' ';
        mOut += text;
    }
    void Prefix(RecordType type, uint32_t version)
    {
        // Writes the tracking flag 0 and the version once per type. Skipping a call, or making it
        // later than the reader does, shifts all tokens that follow.
        if (mSeen[type])
            return;
        mSeen[type] = true;
        UInt(0);
        UInt(version);
    }
    void CollectionHeader(uint64_t count, uint32_t itemVersion)
    {
        // The readers expect the item version only when the library version is above 3, so
        // kArchiveLibraryVersion has to stay above 3 for this header to read back.
        UInt(count);
        UInt(itemVersion);
    }
    std::string Finish()
    {
        mOut += '\n';
        return std::move(mOut);
    }

private:
    void Token(std::string_view token)
    {
        // The very first token gets no leading space; later ones bring their own separator.
        if (!mOut.empty())
            mOut += ' ';
        mOut += token;
    }

    std::string mOut;
    std::array<bool, kRecordTypeCount> mSeen{};
};

// Reads from memory only: every count and length is checked against what is
// left of the input before anything is allocated for it.
class ArchiveReader
{
public:
    explicit ArchiveReader(std::string_view input, std::size_t maxSize = kMaxArchiveSize) : mIn(input)
    {
        // The input is held as a view, so its bytes must outlive the reader.
        if (mIn.size() > maxSize)
            FailInput();
        // -1 marks a type whose prefix has not been read yet; 0 is a valid version and could not
        // serve.
        mVersions.fill(-1);
        mLibraryVersion = CheckedOpening(*this, &ArchiveReader::Text);
    }

    uint64_t UInt64() { return UnsignedOfToken(NumberToken()); }
    uint32_t UInt32() { return NarrowedToUInt32(UInt64()); }
    int32_t Int32()
    {
        std::string_view token = NumberToken();
        // from_chars refuses a leading plus, so it is dropped here. A lone "+" is left in place
        // and fails below.
        if (token.size() > 1 && token.front() == '+')
            token.remove_prefix(1);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size())
            FailInput();
        return value;
    }
    // Read as a 16-bit number, kept to its low byte.
    uint8_t Byte()
    {
        // For example 300 is read as 44, while 65536 is refused.
        const uint64_t value = UInt64();
        if (value > UINT16_MAX)
            FailInput();
        return static_cast<uint8_t>(value & 0xFF);
    }
    bool Bool()
    {
        const uint64_t value = UInt64();
        if (value > 1)
            FailInput();
        return value == 1;
    }
    float Float()
    {
        std::string_view token = NumberToken();
        if (token.size() > 1 && token.front() == '+')
            token.remove_prefix(1);
        // Only digits, signs, points and exponents: no "nan" or "inf".
        for (const char c : token)
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
                FailInput();
        float value = 0.f;
        const auto [end, error] =
            std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
        // A number too large for a float, such as 1e99, is reported by from_chars as out of range
        // and refused rather than clamped.
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
            FailInput();
        return value;
    }
    std::string Text()
    {
        const uint64_t length = UInt64();
        // Even an empty text needs its separator, so an archive that ends right after the length
        // is refused. The check also keeps the subtraction below from wrapping.
        if (mPos >= mIn.size())
            FailInput();
        ++mPos;  // the one separator character, whatever it is
        // Compares with the bytes left instead of adding the length to the position, which could
        // overflow for a huge length.
        if (length > mIn.size() - mPos)
            FailInput();
        Charge(static_cast<std::size_t>(length));
        std::string text(mIn.substr(mPos, static_cast<std::size_t>(length)));
        mPos += static_cast<std::size_t>(length);
        return text;
    }

    // Version of the record type: read from its prefix on first use.
    uint32_t Prefix(RecordType type)
    {
        // Later records of the same type reuse the version stored here. The slots are 64 bits wide
        // so that the whole 32-bit version range fits beside the -1 marker.
        if (mVersions[type] < 0)
        {
            Bool();  // tracking
            mVersions[type] = UInt32();
        }
        return static_cast<uint32_t>(mVersions[type]);
    }
    // Element count, bounded by the bytes left (every element takes at least one).
    uint64_t CollectionHeader()
    {
        const uint64_t count = UInt64();
        if (count > mIn.size() - mPos)
            FailInput();
        // Archives of library version 3 and below have no item version. It is read to move past
        // it, and its value is not used.
        if (mLibraryVersion > 3)
            UInt32();  // item version
        return count;
    }

    // A few input bytes can make a large record: every element read is
    // charged against a memory budget.
    void Charge(std::size_t bytes)
    {
        // mCharged never exceeds the budget, so the subtraction cannot wrap, whereas adding first
        // might.
        if (bytes > kMaxArchiveMemory - mCharged)
            FailInput();
        mCharged += bytes;
    }

private:
    std::string_view NumberToken()
    {
        // Leading whitespace is skipped, but the position stops on the character after the number.
        // Text relies on this: that character is the separator it steps over.
        while (mPos < mIn.size() && IsSpace(mIn[mPos]))
            ++mPos;
        const std::size_t start = mPos;
        while (mPos < mIn.size() && !IsSpace(mIn[mPos]))
            ++mPos;
        if (start == mPos)
            FailInput();
        return mIn.substr(start, mPos - start);
    }
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

    std::string_view mIn;
public:
    std::size_t Position() const { return mPos; }

private:
    std::size_t mPos = 0;
    uint32_t mLibraryVersion = 0;
    std::array<int64_t, kRecordTypeCount> mVersions{};
    std::size_t mCharged = 0;
};

// ---- writing ----

void WriteStringVector(ArchiveWriter& w, const std::vector<std::string>& texts)
{
    // The prefix comes before the count, and ReadStringVector takes them in this order. The item
    // version 0 is skipped by the reader.
    w.Prefix(kRecordStringVector, 0);
    w.CollectionHeader(texts.size(), 0);
    for (const std::string& text : texts)
        w.Text(text);
}

void WriteStringMap(ArchiveWriter& w, const std::map<std::string, std::string>& map)
{
    w.Prefix(kRecordStringMap, 0);
    w.CollectionHeader(map.size(), 0);
    for (const auto& [key, value] : map)
    {
        // Inside the loop, so an empty map carries no pair prefix and the first pair of the
        // archive carries the only one.
        w.Prefix(kRecordStringPair, 0);
        w.Text(key);
        w.Text(value);
    }
}

// Writes the layout that ReadId expects for version 7: tags and the playlist number have no place
// of their own and travel in the metadata. The id is not const because its metadata is refreshed
// on the way.
void WriteId(ArchiveWriter& w, PresetDataId& id)
{
    w.Prefix(kRecordPresetDataId, kPresetRecordVersion);
    w.Text(id.mName);
    w.Text(id.mPackName);
    w.Int(id.mInstrumentId);
    w.Text(id.mSoundDesigner);
    w.Text(id.mLegacyType);
    WriteStringVector(w, id.mLegacyCharacteristics);
    w.Bool(id.mIsFactory);
    w.Bool(id.mIsFavorite);
    w.Text(id.mComment);
    w.UInt(id.mTimeLastSave);
    w.Text(id.mInstrumentVersion);
    w.Byte(id.mAuxByte1);
    w.Byte(id.mAuxByte2);
    w.Byte(id.mAuxByte3);
    w.Int(id.mMode);
    w.Int(id.mVariationIndex);
    // Unlike the string vectors, this list has a header but no type prefix, and ReadId reads it
    // the same way.
    w.CollectionHeader(id.mProductIds.size(), 0);
    for (const int32_t product : id.mProductIds)
        w.Int(product);
    w.Text(id.mExtraText);
    // Must run before the map is written, or the archive would carry metadata that lags behind the
    // fields.
    SyncMetadataFromFields(id);
    WriteStringMap(w, id.mMetadata);
}

void WriteIdVector(ArchiveWriter& w, std::vector<PresetDataId>& ids)
{
    w.Prefix(kRecordIdVector, 0);
    w.CollectionHeader(ids.size(), kIdItemVersion);
    for (PresetDataId& id : ids)
        WriteId(w, id);
}

void WritePresetData(ArchiveWriter& w, PresetData& data)
{
    w.Prefix(kRecordPresetData, kPresetRecordVersion);
    WriteId(w, data.mId);
    WriteIdVector(w, data.mChildren);
    w.Prefix(kRecordIdVectorVector, 0);
    w.CollectionHeader(data.mChildrenOfChildren.size(), 0);
    for (std::vector<PresetDataId>& ids : data.mChildrenOfChildren)
        WriteIdVector(w, ids);
    // Changes the caller's data: infinities and NaN become 0. ArchiveReader::Float refuses "inf"
    // and "nan", so a single such value would make the whole preset unreadable.
    for (auto& entry : data.mValues)
        if (!std::isfinite(entry.second))
            entry.second = 0.f;
    w.Prefix(kRecordFloatMap, 0);
    w.CollectionHeader(data.mValues.size(), 0);
    for (const auto& [key, value] : data.mValues)
    {
        w.Prefix(kRecordFloatPair, 0);
        w.Text(key);
        w.Float(value);
    }
    WriteStringMap(w, data.mStringValues);
}

// ---- reading ----

void ReadStringVector(ArchiveReader& r, std::vector<std::string>& texts)
{
    r.Prefix(kRecordStringVector);
    texts.clear();
    const uint64_t count = r.CollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        // Charges the string object itself; Text charges its characters separately. Both happen
        // before the memory is used.
        r.Charge(sizeof(std::string));
        texts.push_back(r.Text());
    }
}

void ReadStringMap(ArchiveReader& r, std::map<std::string, std::string>& map)
{
    r.Prefix(kRecordStringMap);
    map.clear();
    const uint64_t count = r.CollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        r.Prefix(kRecordStringPair);
        r.Charge(kNodeOverhead + 2 * sizeof(std::string));
        std::string key = r.Text();
        std::string value = r.Text();
        map.emplace(std::move(key), std::move(value));  // the first of two equal keys stays
    }
}

// Versions mostly add fields at the end, so an older record returns early and the fields it lacks
// keep what the id held before. Version 0 has a layout of its own.
void ReadId(ArchiveReader& r, PresetDataId& id)
{
    const uint32_t version = r.Prefix(kRecordPresetDataId);
    if (version > kHighestReadableRecordVersion)
        FailVersion("PresetDataId", version);
    id.mName = r.Text();
    if (version == 0)
    {
        id.mSoundDesigner = r.Text();
        id.mLegacyType = r.Text();
        id.mIsFactory = r.Bool();
        // Version 0 stores no pack name, so it is derived from the factory flag.
        id.mPackName = id.mIsFactory ? "Factory" : "User";
        return;
    }
    id.mPackName = r.Text();
    id.mInstrumentId = r.Int32();
    id.mSoundDesigner = r.Text();
    id.mLegacyType = r.Text();
    ReadStringVector(r, id.mLegacyCharacteristics);
    id.mIsFactory = r.Bool();
    id.mIsFavorite = r.Bool();
    id.mComment = r.Text();
    id.mTimeLastSave = r.UInt64();
    id.mInstrumentVersion = r.Text();
    if (version < 2)
        return;
    id.mAuxByte1 = r.Byte();
    id.mAuxByte2 = r.Byte();
    id.mAuxByte3 = r.Byte();
    id.mMode = r.Int32();
    if (version < 4)
        return;
    id.mVariationIndex = r.Int32();
    if (version < 5)
        return;
    id.mProductIds.clear();
    const uint64_t products = r.CollectionHeader();
    for (uint64_t i = 0; i < products; ++i)
    {
        r.Charge(sizeof(int32_t));
        id.mProductIds.push_back(r.Int32());
    }
    id.mExtraText = r.Text();
    // Version 6 holds a single duration number where later versions hold the metadata map. Zero
    // counts as absent, and a duration already in the metadata is kept.
    if (version == 6)
    {
        const uint64_t sampleDuration = r.UInt64();
        if (sampleDuration != 0)
            id.mMetadata.try_emplace("SampleDuration", std::to_string(sampleDuration));
        return;
    }
    // Version 5 ends with the extra text.
    if (version < 7)
        return;
    ReadStringMap(r, id.mMetadata);
    // Needs the map just read, and has to run before the separate tags and playlist number below,
    // because it resets those fields from the metadata.
    SetFieldsFromMetadata(id);
    // From version 8 the tags are stored as their own list, which replaces those taken from the
    // metadata.
    if (version >= 8)
        ReadStringVector(r, id.mTags);
    // Read last, so it overrides the metadata's value.
    if (version == 9)
        id.mPlaylistPreset = r.Int32();
}

void ReadIdVector(ArchiveReader& r, std::vector<PresetDataId>& ids)
{
    r.Prefix(kRecordIdVector);
    ids.clear();
    const uint64_t count = r.CollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        r.Charge(sizeof(PresetDataId));
        // A fresh id per element: fields an old version lacks get default values here, not those
        // of the element before.
        PresetDataId id;
        ReadId(r, id);
        ids.push_back(std::move(id));
    }
}

// The part of a PresetData that comes before its identity, and the identity.
uint32_t ReadPresetDataHead(ArchiveReader& r, PresetData& data)
{
    const uint32_t version = r.Prefix(kRecordPresetData);
    if (version > kHighestReadableRecordVersion)
        FailVersion("PresetData", version);
    if (version != 0)
    {
        ReadId(r, data.mId);
        return version;
    }
    // Version 0 puts three bytes, a mode and a flag before the identity. The flag is read just to
    // get past it.
    const uint8_t b1 = r.Byte();
    const uint8_t b2 = r.Byte();
    const uint8_t b3 = r.Byte();
    const int32_t mode = r.Int32();
    r.Bool();
    ReadId(r, data.mId);
    // The values are assigned after ReadId so that they win over those an id record may bring
    // itself. The first byte goes to mAuxByte2 and the second to mAuxByte1.
    data.mId.mAuxByte2 = b1;
    data.mId.mAuxByte1 = b2;
    data.mId.mAuxByte3 = b3;
    // Modes above 1 collapse to 1, so 3 becomes 1, while 0 and negative modes stay.
    data.mId.mMode = mode <= 0 ? mode : 1;
    return version;
}

// The counterpart of WritePresetData. Data is changed step by step, so callers pass a copy and
// keep it only if nothing was thrown.
void ReadPresetData(ArchiveReader& r, PresetData& data)
{
    const uint32_t version = ReadPresetDataHead(r, data);
    ReadIdVector(r, data.mChildren);
    // Older presets have no nested lists, and what the target held there stays.
    if (version >= 3)
    {
        r.Prefix(kRecordIdVectorVector);
        data.mChildrenOfChildren.clear();
        const uint64_t count = r.CollectionHeader();
        for (uint64_t i = 0; i < count; ++i)
        {
            r.Charge(sizeof(std::vector<PresetDataId>));
            std::vector<PresetDataId> ids;
            ReadIdVector(r, ids);
            data.mChildrenOfChildren.push_back(std::move(ids));
        }
    }
    r.Prefix(kRecordFloatMap);
    data.mValues.clear();
    const uint64_t count = r.CollectionHeader();
    for (uint64_t i = 0; i < count; ++i)
    {
        r.Prefix(kRecordFloatPair);
        r.Charge(kNodeOverhead + sizeof(std::string));
        std::string key = r.Text();
        const float value = r.Float();
        // emplace keeps the first of two equal keys.
        data.mValues.emplace(std::move(key), value);
    }
    ReadStringMap(r, data.mStringValues);

    if (version == 0)
    {
        // Old presets kept numbers as texts.
        for (auto it = data.mStringValues.begin(); it != data.mStringValues.end();)
        {
            // A text from which ReadFloat uses no characters stays a string. Otherwise the number
            // moves to mValues, replacing a value under the same key.
            size_t used = 0;
            const float value = ReadFloat(it->second, &used);
            if (used > 0)
            {
                data.mValues[it->first] = value;
                // erase returns the next element, which is why the loop header has no increment.
                it = data.mStringValues.erase(it);
            }
            else
                ++it;
        }
    }
}

// std::stoi throws std::invalid_argument or std::out_of_range when the text holds no usable
// number. That passes through SetFieldsFromMetadata and ReadId to the caller of the read.
int32_t ToInt(const std::string& text)
{
    return std::stoi(text);
}

}  // namespace

// ---- metadata mirroring ----

void SyncMetadataFromFields(PresetDataId& id)
{
    auto& map = id.mMetadata;
    // A field at its default erases its key, so a stale entry cannot come back on the next read.
    // Keys not handled here stay in the map. The defaults tested below must match the fallbacks in
    // SetFieldsFromMetadata: 0, -1 or empty.
    const auto setOrErase = [&map](const char* key, bool set, const std::string& value) {
        if (set)
            map[key] = value;
        else
            map.erase(key);
    };
    setOrErase("Tags", !id.mTags.empty(), stlutils::join("|", id.mTags.begin(), id.mTags.end()));
    setOrErase("PlaylistPreset", id.mPlaylistPreset >= 1, std::to_string(id.mPlaylistPreset));
    setOrErase("PlaylistPresetMappingInitialized", id.mPlaylistPresetMappingInitialized, "1");
    // Signed text: a negative id written unsigned could not be read back.
    setOrErase("InstrumentPart1", id.mInstrumentPart1 != 0, std::to_string(id.mInstrumentPart1));
    setOrErase("InstrumentPart2", id.mInstrumentPart2 != 0, std::to_string(id.mInstrumentPart2));
    setOrErase("InstrumentPart1VariationIdx", id.mInstrumentPart1VariationIdx != -1,
               std::to_string(id.mInstrumentPart1VariationIdx));
    setOrErase("InstrumentPart2VariationIdx", id.mInstrumentPart2VariationIdx != -1,
               std::to_string(id.mInstrumentPart2VariationIdx));
    setOrErase("TQVersionFirst", !id.mHostVersionFirst.empty(), id.mHostVersionFirst);
    setOrErase("TQVersionLast", !id.mHostVersionLast.empty(), id.mHostVersionLast);
    setOrErase("OriginalPackName", !id.mOriginalPackName.empty(), id.mOriginalPackName);
    setOrErase("OriginalPresetName", !id.mOriginalPresetName.empty(), id.mOriginalPresetName);
    setOrErase("Subtype", !id.mSubtype.empty(), id.mSubtype);
    setOrErase("Type", !id.mType.empty(), id.mType);
    if (id.mCharacteristics.empty())
    {
        map.erase("Characteristics");
        return;
    }
    std::string text;
    // Each group becomes its name, a comma, the values joined by "|" and a semicolon: Mood with
    // dark and warm gives "Mood,dark|warm;".
    for (const auto& [name, values] : id.mCharacteristics)
    {
        text += name;
        text += ',';
        text += stlutils::join("|", values.begin(), values.end());
        text += ';';
    }
    map["Characteristics"] = std::move(text);
}

// The reverse of SyncMetadataFromFields. A missing key resets its field to the default, so the
// mirrored fields afterwards reflect the map alone, whatever they held before.
void SetFieldsFromMetadata(PresetDataId& id)
{
    const auto& map = id.mMetadata;
    const auto find = [&map](const char* key) -> const std::string* {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const auto intOr = [&find](const char* key, int32_t fallback) {
        const std::string* text = find(key);
        return text ? ToInt(*text) : fallback;
    };

    id.mTags.clear();
    if (const std::string* tags = find("Tags"))
    {
        SplitString(*tags, id.mTags, "|", false, 100);
        // unique drops only neighbouring duplicates, so the sort has to come first: b, a, b
        // becomes a, b.
        std::sort(id.mTags.begin(), id.mTags.end());
        id.mTags.erase(std::unique(id.mTags.begin(), id.mTags.end()), id.mTags.end());
    }
    id.mPlaylistPreset = intOr("PlaylistPreset", 0);
    id.mInstrumentPart1 = intOr("InstrumentPart1", 0);
    id.mInstrumentPart2 = intOr("InstrumentPart2", 0);
    id.mInstrumentPart1VariationIdx = intOr("InstrumentPart1VariationIdx", -1);
    id.mInstrumentPart2VariationIdx = intOr("InstrumentPart2VariationIdx", -1);
    id.mPlaylistPresetMappingInitialized = intOr("PlaylistPresetMappingInitialized", 0) > 0;
    const auto textOf = [&find](const char* key) {
        const std::string* text = find(key);
        return text ? *text : std::string();
    };
    id.mHostVersionFirst = textOf("TQVersionFirst");
    id.mHostVersionLast = textOf("TQVersionLast");
    id.mOriginalPackName = textOf("OriginalPackName");
    id.mOriginalPresetName = textOf("OriginalPresetName");
    id.mSubtype = textOf("Subtype");
    id.mType = textOf("Type");

    id.mCharacteristics.clear();
    if (const std::string* characteristics = find("Characteristics"))
    {
        std::vector<std::string> pieces;
        SplitString(*characteristics, pieces, ";");
        for (const std::string& piece : pieces)
        {
            std::vector<std::string> parts;
            SplitString(piece, parts, ",");
            if (parts.empty())
                continue;  // only commas: no name
            // A name without values is kept with an empty list.
            std::vector<std::string> values;
            if (parts.size() > 1)
                SplitString(parts[1], values, "|");
            // When a name occurs twice, the later piece replaces the earlier one.
            id.mCharacteristics[parts[0]] = std::move(values);
        }
    }
}

// ---- entry points ----

std::string WritePresetDataToString(PresetData& data)
{
    // The data may change while it is written: metadata is refreshed and non-finite values become
    // 0.
    ArchiveWriter w;
    WritePresetData(w, data);
    return w.Finish();
}

void WritePresetDataToStream(std::ostream& out, PresetData& data)
{
    // The whole archive is built first, so a failure while building leaves the stream untouched.
    const std::string text = WritePresetDataToString(data);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw ArchiveError("output stream error");
}

void ReadPresetDataFromString(std::string_view archive, PresetData& data)
{
    // Read into a copy: fields the archive's version lacks keep their
    // values, and a failure leaves the target untouched.
    PresetData result = data;
    ArchiveReader r(archive);
    ReadPresetData(r, result);
    data = std::move(result);
}

std::size_t ReadPresetDataPrefix(std::string_view archive, PresetData& data)
{
    PresetData result = data;
    // Other data may follow the preset, so the input is cut to the size limit instead of letting
    // the reader refuse a longer buffer.
    ArchiveReader r(archive.substr(0, std::min(archive.size(), kMaxArchiveSize)));
    ReadPresetData(r, result);
    data = std::move(result);
    // The position just after the last value read; the newline that Finish appends is not
    // included.
    return r.Position();
}

void ReadPresetDataFromStream(std::istream& in, PresetData& data)
{
    ReadPresetDataFromString(ReadWholeStream(in), data);
}

// Stops after the identity, so the children and values are not parsed and errors in them go
// unnoticed. Only mId is handed back, and it stays as it was if reading fails.
void ReadPresetDataParseHelper(std::string_view archive, PresetDataParseHelper& data)
{
    PresetData result = data;
    ArchiveReader r(archive);
    ReadPresetDataHead(r, result);
    data.mId = std::move(result.mId);
}

std::string WriteFactoryModifiedToString(const PresetDataFactoryModified& data)
{
    ArchiveWriter w;
    w.Prefix(kRecordFactoryModified, kPresetRecordVersion);
    w.Bool(data.mIsFavorite);
    return w.Finish();
}

void ReadFactoryModifiedFromString(std::string_view archive, PresetDataFactoryModified& data)
{
    ArchiveReader r(archive);
    r.Prefix(kRecordFactoryModified);
    // Bool throws before the assignment, so bad input leaves the flag as it was.
    data.mIsFavorite = r.Bool();
}

std::string WriteFileListToString(const std::vector<FileToImport>& files)
{
    ArchiveWriter w;
    w.Prefix(kRecordFileVector, 0);
    w.CollectionHeader(files.size(), kFileItemVersion);
    for (const FileToImport& file : files)
    {
        w.Prefix(kRecordFileToImport, kFileItemVersion);
        // Path and contents are both length-prefixed, so file bytes go in raw, whatever they
        // contain.
        w.Text(file.mFilePath);
        w.Text(file.mFileData);
    }
    return w.Finish();
}

namespace
{
// Shared by both list readers, and called before the first entry is read.
void CheckFileListEntries(uint64_t count)
{
    if (count > kMaxFileListEntries)
        throw ArchiveError("the list names more than " + std::to_string(kMaxFileListEntries) + " files");
}
} // namespace

void ReadFileListFromString(std::string_view archive, std::vector<FileToImport>& files)
{
    // File lists have their own size limit, but the reader's 64 MiB memory budget still covers
    // paths and contents together. ReadFileListFromStream has no such budget, as it does not hold
    // the contents.
    ArchiveReader r(archive, kMaxFileListSize);
    r.Prefix(kRecordFileVector);
    std::vector<FileToImport> result;
    const uint64_t count = r.CollectionHeader();
    CheckFileListEntries(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        r.Prefix(kRecordFileToImport);
        r.Charge(sizeof(FileToImport));
        FileToImport file;
        file.mFilePath = r.Text();
        file.mFileData = r.Text();
        result.push_back(std::move(file));
    }
    files = std::move(result);
}

namespace
{

// The file list read from a stream through one buffer: every count and
// length is checked against the bytes left before it is used, and a file's
// bytes go to the sink a buffer at a time.
class StreamArchiveReader
{
public:
    // The size is the number of bytes the caller expects in the stream; no more than that is read
    // from it.
    StreamArchiveReader(std::istream& in, uint64_t size) : mIn(in), mLeft(size), mBuffer(kFileListPieceSize)
    {
        mLibraryVersion = CheckedOpening(*this, &StreamArchiveReader::SmallText);
    }

    uint64_t UInt64() { return UnsignedOfToken(NumberToken()); }
    uint32_t UInt32() { return NarrowedToUInt32(UInt64()); }
    void Prefix(RecordType type)
    {
        if (mVersions[type] < 0)
        {
            UInt64();  // tracking
            mVersions[type] = UInt32();
        }
    }
    uint64_t CollectionHeader()
    {
        const uint64_t count = UInt64();
        if (count > Left())
            FailInput();
        if (mLibraryVersion > 3)
            UInt32();  // item version
        return count;
    }
    // A name: short, held whole.
    std::string SmallText()
    {
        const uint64_t length = TextLength();
        // Checked before the text is gathered. The signature is read through here too, so it has
        // the same limit.
        if (length > kMaxNameLength)
            FailInput();
        std::string text;
        TextPieces(length, [&text](std::string_view piece) { text.append(piece); });
        return text;
    }
    // A file's bytes, handed on a buffer at a time.
    void TextPieces(uint64_t length, const std::function<void(std::string_view)>& piece)
    {
        // The view passed on points into mBuffer and is overwritten by the next refill, so the
        // receiver must copy what it keeps. A length of 0 makes no call at all.
        while (length > 0)
        {
            if (!Fill())
                FailInput();
            const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(length, mEnd - mPos));
            piece(std::string_view(mBuffer.data() + mPos, take));
            mPos += take;
            length -= take;
        }
    }
    // Leaves the position at the first byte of the text. The caller must then take exactly this
    // many bytes with TextPieces, or the next number would be read from the middle of the text.
    uint64_t TextLength()
    {
        const uint64_t length = UInt64();
        if (!Fill())
            FailInput();
        ++mPos;  // the one separator character, whatever it is
        if (length > Left())
            FailInput();
        return length;
    }

private:
    static constexpr std::size_t kMaxNameLength = 64 * 1024;
    static constexpr std::size_t kMaxTokenLength = 64;

    [[noreturn]] static void FailInput() { throw ArchiveError("input stream error"); }
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

    // What is left of the input, the buffered bytes included.
    uint64_t Left() const { return mLeft + (mEnd - mPos); }
    // At least one byte in the buffer, unless the input ended.
    bool Fill()
    {
        // Refills only once the buffer is used up, because a refill starts again at its beginning.
        if (mPos < mEnd)
            return true;
        mPos = mEnd = 0;
        if (mLeft == 0)
            return false;
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(mLeft, mBuffer.size()));
        mIn.read(mBuffer.data(), static_cast<std::streamsize>(want));
        const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(mIn.gcount(), 0));
        mEnd = got;
        mLeft -= got;
        // A short read means the stream ended before the announced size. Clearing the rest keeps
        // Left from promising bytes that will not come, so later counts and lengths are checked
        // against what is really there.
        if (got < want)
            mLeft = 0;
        return got > 0;
    }
    std::string NumberToken()
    {
        // A token may straddle two buffers, so it is copied character by character instead of
        // viewed in place as in ArchiveReader.
        while (Fill() && IsSpace(mBuffer[mPos]))
            ++mPos;
        std::string token;
        while (Fill() && !IsSpace(mBuffer[mPos]))
        {
            // Stops a long run without spaces from growing the token without limit.
            if (token.size() == kMaxTokenLength)
                FailInput();
            token += mBuffer[mPos++];
        }
        if (token.empty())
            FailInput();
        return token;
    }

    std::istream& mIn;
    uint64_t mLeft;
    std::vector<char> mBuffer;
    std::size_t mPos = 0;
    std::size_t mEnd = 0;
    uint32_t mLibraryVersion = 0;
    // Starts at -1, meaning not read yet, as in ArchiveReader.
    std::array<int64_t, kRecordTypeCount> mVersions = [] {
        std::array<int64_t, kRecordTypeCount> versions{};
        versions.fill(-1);
        return versions;
    }();
};

} // namespace

void ReadFileListFromStream(std::istream& in, uint64_t size, const FileListSink& sink)
{
    if (size > kMaxFileListSize)
        throw ArchiveError("input stream error");
    StreamArchiveReader r(in, size);
    r.Prefix(kRecordFileVector);
    const uint64_t count = r.CollectionHeader();
    CheckFileListEntries(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        r.Prefix(kRecordFileToImport);
        const std::string path = r.SmallText();
        const uint64_t length = r.TextLength();
        // Announces the file and its length with an empty piece and true; the contents follow in
        // calls with false. An empty file gets just the announcement. If a later entry fails, the
        // sink has already received the earlier ones.
        sink(path, std::string_view(), true, length);
        r.TextPieces(length, [&](std::string_view piece) { sink(path, piece, false, length); });
    }
}

std::string ReadWholeStream(std::istream& in, std::size_t maxSize)
{
    std::string text;
    char buffer[65536];
    while (in)
    {
        in.read(buffer, sizeof(buffer));
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still gives the bytes received. They are appended before the loop condition ends it.
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // Checked before appending, so the text never grows past the limit.
        if (text.size() + got > maxSize)
            throw ArchiveError("input stream error");
        text.append(buffer, got);
    }
    return text;
}

}  // namespace Quarvin::JuceQuarvinLib
