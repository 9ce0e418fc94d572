/*
 * Implements construction, moving and equality for a preset's identity. The move constructor hands
 * over to move assignment, so one member list decides what is transferred: texts and containers
 * leave the source empty, while numbers and flags remain in both objects. Copying is defaulted in
 * the class and follows new fields by itself, but the lists here are kept by hand.
 */
#include "Preset/PresetData.h"

#include <utility>

namespace Quarvin::JuceQuarvinLib
{

// The type goes into mType, so mLegacyType keeps its default "Unknown" and the instrument id stays
// 0.
PresetDataId::PresetDataId(const std::string& packName, const std::string& name, const std::string& type,
                           const std::string& soundDesigner, int32_t mode)
    : mName(name), mPackName(packName), mSoundDesigner(soundDesigner), mMode(mode), mType(type)
{
}

// Members first take their in-class defaults, then the assignment overwrites them.
PresetDataId::PresetDataId(PresetDataId&& other) noexcept
{
    *this = std::move(other);
}

PresetDataId& PresetDataId::operator=(PresetDataId&& other) noexcept
{
    // Without this test a self-move would reach the clearing at the end and wipe the object's own
    // texts.
    if (this == &other)
        return *this;
    // Numbers and flags are copied (the source keeps them); the rest moves.
    mName = std::move(other.mName);
    // A new field needs a line here, or the target silently keeps its former value. A text or
    // container must also be cleared in the source below.
    mPackName = std::move(other.mPackName);
    mInstrumentId = other.mInstrumentId;
    mSoundDesigner = std::move(other.mSoundDesigner);
    mLegacyType = std::move(other.mLegacyType);
    mDefaultType = std::move(other.mDefaultType);
    mLegacyCharacteristics = std::move(other.mLegacyCharacteristics);
    mIsFactory = other.mIsFactory;
    mIsFavorite = other.mIsFavorite;
    mComment = std::move(other.mComment);
    mTimeLastSave = other.mTimeLastSave;
    mInstrumentVersion = std::move(other.mInstrumentVersion);
    mVariationIndex = other.mVariationIndex;
    mAuxByte1 = other.mAuxByte1;
    mAuxByte2 = other.mAuxByte2;
    mAuxByte3 = other.mAuxByte3;
    mMode = other.mMode;
    mTransientFlag = other.mTransientFlag;
    mTransientText = std::move(other.mTransientText);
    mConvertedToMulti = other.mConvertedToMulti;
    mBothPartsSet = other.mBothPartsSet;
    mProductIds = std::move(other.mProductIds);
    mExtraText = std::move(other.mExtraText);
    mMetadata = std::move(other.mMetadata);
    mTags = std::move(other.mTags);
    mPlaylistPreset = other.mPlaylistPreset;
    mPlaylistPresetMappingInitialized = other.mPlaylistPresetMappingInitialized;
    mOriginalPackName = std::move(other.mOriginalPackName);
    mOriginalPresetName = std::move(other.mOriginalPresetName);
    mInstrumentPart1 = other.mInstrumentPart1;
    mInstrumentPart2 = other.mInstrumentPart2;
    mInstrumentPart1VariationIdx = other.mInstrumentPart1VariationIdx;
    mInstrumentPart2VariationIdx = other.mInstrumentPart2VariationIdx;
    mHostVersionFirst = std::move(other.mHostVersionFirst);
    mHostVersionLast = std::move(other.mHostVersionLast);
    mSubtype = std::move(other.mSubtype);
    mType = std::move(other.mType);
    mCharacteristics = std::move(other.mCharacteristics);
    // Moved-from standard containers are valid but unspecified: make them empty.
    for (std::string* text : {&other.mName, &other.mPackName, &other.mSoundDesigner, &other.mLegacyType,
                              &other.mDefaultType, &other.mComment, &other.mInstrumentVersion, &other.mTransientText,
                              &other.mExtraText, &other.mOriginalPackName, &other.mOriginalPresetName,
                              &other.mHostVersionFirst, &other.mHostVersionLast, &other.mSubtype, &other.mType})
        text->clear();
    other.mLegacyCharacteristics.clear();
    other.mProductIds.clear();
    other.mMetadata.clear();
    other.mTags.clear();
    other.mCharacteristics.clear();
    return *this;
}

bool PresetDataId::operator==(const PresetDataId& other) const
{
    // Identities that differ only in fields not listed, such as the legacy type, variation index,
    // product ids or metadata, compare equal. The save time does count, so two saves of the same
    // content at different times differ. Tags compare in order: "a", "b" is not equal to "b", "a".
    return mName == other.mName && mSoundDesigner == other.mSoundDesigner && mPackName == other.mPackName &&
           mType == other.mType && mSubtype == other.mSubtype && mInstrumentId == other.mInstrumentId &&
           mIsFavorite == other.mIsFavorite && mCharacteristics == other.mCharacteristics &&
           mComment == other.mComment && mIsFactory == other.mIsFactory && mTimeLastSave == other.mTimeLastSave &&
           mInstrumentVersion == other.mInstrumentVersion && mAuxByte1 == other.mAuxByte1 &&
           mAuxByte2 == other.mAuxByte2 && mAuxByte3 == other.mAuxByte3 && mMode == other.mMode &&
           mTags == other.mTags;
}

}  // namespace Quarvin::JuceQuarvinLib
