#pragma once
// The values the preset information view shows and edits for one or several
// presets at once: a value the presets disagree on is shown empty and
// marked as varying.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct PresetEditInfo
{
    enum Field : int
    {
        kName = 0,
        kTypeKey,
        kTypeName,
        kSubtypeKey,
        kSubtypeName,
        kBankKey,
        kBankName,
        kDesigner,
        kInstrumentKey,
        kFavorite,
        kFilePath,
        kComment,
        kFieldCount
    };

    const std::string& Get(int index) const;
    void Set(int index, const std::string& text);
    bool Varies(int index) const;

    // Keeps varies bits 12 to 15: they belong to the view, not to one edit.
    void Clear();
    // Called once per edited preset and value; the first disagreement
    // empties the value for good.
    void MergeValue(int index, const std::string& text);

    std::vector<std::string> mKeys;
    std::map<std::string, std::string> mMap;
    bool mFactory = false;
    bool mSecondFlag = false;
    uint64_t mVaries = 0;

private:
    std::string mFields[kFieldCount];
    std::map<int, std::string> mSpare;
};

} // namespace Quarvin::JuceQuarvinLib
