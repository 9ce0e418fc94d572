#pragma once
// The preset the browser is about to load. While one is pending, the
// single/multi switches of the current preset are refused.

#include "Preset/PresetData.h"

#include <string>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

class PresetLoader
{
public:
    void SetPresetToLoad(PresetData preset, std::string path)
    {
        mPending = std::move(preset);
        mPath = std::move(path);
    }
    // A pending preset has a name and a pack name.
    bool HasPendingPreset() const { return !mPending.mId.mName.empty() && !mPending.mId.mPackName.empty(); }
    const PresetData& GetPendingPreset() const { return mPending; }
    const std::string& GetPath() const { return mPath; }
    void Reset()
    {
        mPending = PresetData();
        mPath.clear();
    }

private:
    PresetData mPending;
    std::string mPath;
};

}  // namespace Quarvin::JuceQuarvinLib
