#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Identity and metadata of a preset or of one part of a multi preset.
// Fields marked "memory only" never reach a file.
class PresetDataId
{
public:
    PresetDataId() = default;
    PresetDataId(const std::string& packName, const std::string& name, const std::string& type,
                 const std::string& soundDesigner, int32_t mode);

    PresetDataId(const PresetDataId&) = default;
    PresetDataId& operator=(const PresetDataId&) = default;
    // The source keeps its numbers and flags; its texts and containers are emptied.
    PresetDataId(PresetDataId&& other) noexcept;
    PresetDataId& operator=(PresetDataId&& other) noexcept;

    // Compares the fields a preset file must give back after a save.
    bool operator==(const PresetDataId& other) const;
    bool operator!=(const PresetDataId& other) const { return !(*this == other); }

    // One line appended to every preset log message.
    std::string ToString() const;

    std::string mName;
    std::string mPackName;
    int32_t mInstrumentId = 0;
    std::string mSoundDesigner;
    std::string mLegacyType = "Unknown";
    std::string mDefaultType = "Custom";  // memory only
    std::vector<std::string> mLegacyCharacteristics;
    bool mIsFactory = false;
    bool mIsFavorite = false;
    std::string mComment;
    uint64_t mTimeLastSave = 0;
    std::string mInstrumentVersion;
    int32_t mVariationIndex = -1;
    uint8_t mAuxByte1 = 0;
    uint8_t mAuxByte2 = 0;
    uint8_t mAuxByte3 = 0;
    int32_t mMode = 0;
    bool mTransientFlag = false;     // memory only
    std::string mTransientText;      // memory only
    bool mConvertedToMulti = false;  // memory only
    bool mBothPartsSet = false;      // memory only
    std::vector<int32_t> mProductIds;
    std::string mExtraText;
    std::map<std::string, std::string> mMetadata;
    // Carried through mMetadata in files.
    std::vector<std::string> mTags;
    int32_t mPlaylistPreset = 0;
    bool mPlaylistPresetMappingInitialized = false;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    int32_t mInstrumentPart1 = 0;
    int32_t mInstrumentPart2 = 0;
    int32_t mInstrumentPart1VariationIdx = -1;
    int32_t mInstrumentPart2VariationIdx = -1;
    std::string mHostVersionFirst;
    std::string mHostVersionLast;
    std::string mSubtype;
    std::string mType;
    std::map<std::string, std::vector<std::string>> mCharacteristics;
};

// One preset: parameter values by name, text values, identity and parts.
class PresetData
{
public:
    PresetData() = default;
    PresetData(const PresetData&) = default;
    PresetData& operator=(const PresetData&) = default;
    PresetData(PresetData&&) noexcept = default;
    PresetData& operator=(PresetData&&) noexcept = default;

    std::map<std::string, float> mValues;
    std::map<std::string, std::string> mStringValues;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mChildrenOfChildren;
};

// Reading one fills only its identity (see ReadPresetDataParseHelper).
class PresetDataParseHelper : public PresetData
{
};

// The user's change to a factory preset (".info" side file).
struct PresetDataFactoryModified
{
    bool mIsFavorite = false;
};

// One file carried in an import or export bundle.
struct FileToImport
{
    std::string mFilePath;
    std::string mFileData;  // raw bytes
    // When not empty, the bytes are in this file instead, so that large ones
    // are never held in memory.
    std::string mDataFile = {};
};

}  // namespace Quarvin::JuceQuarvinLib
