/*
 * Stores texts by index and folds several values for one index into one: MergeValue keeps a text
 * until a different one arrives, then empties it and sets the index's bit in mVaries.
 */
#include "PresetDB/PresetEditInfo.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
uint64_t BitOf(int index)
{
    return index >= 0 && index < 64 ? uint64_t(1) << index : 0;
}
} // namespace

const std::string& PresetEditInfo::Get(int index) const
{
    if (index >= 0 && index < kFieldCount)
        return mFields[index];
    static const std::string empty;
    const auto found = mSpare.find(index);
    return found == mSpare.end() ? empty : found->second;
}

void PresetEditInfo::Set(int index, const std::string& text)
{
    if (index >= 0 && index < kFieldCount)
        mFields[index] = text;
    else
        mSpare[index] = text;
}

bool PresetEditInfo::Varies(int index) const
{
    return (mVaries & BitOf(index)) != 0;
}

void PresetEditInfo::Clear()
{
    for (std::string& field : mFields)
        field.clear();
    mKeys.clear();
    mMap.clear();
    mFactory = false;
    mSecondFlag = false;
    // Marks of indices 12 to 15 outlast a clear; the others go.
    mVaries &= uint64_t(0xF000);
}

void PresetEditInfo::MergeValue(int index, const std::string& text)
{
    // Without this check, the next value would refill the emptied field: "A", "B", "C" would end
    // as "C".
    if (Varies(index))
        return;
    const std::string& stored = Get(index);
    if (stored == text)
        return;
    if (stored.empty())
    {
        Set(index, text);
        return;
    }
    Set(index, {});
    mVaries |= BitOf(index);
}

} // namespace Quarvin::JuceQuarvinLib
