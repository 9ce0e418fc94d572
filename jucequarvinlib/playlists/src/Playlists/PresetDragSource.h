#pragma once
// A view from which presets are dragged: what a drop onto a playlist takes.

#include "Preset/PresetData.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Playlists
{

// The description of drags of result rows out of the preset browser.
inline constexpr const char* kRowPresetDrag = "ROW_PRESET_DRAG";
// The description of drags of rows out of a playlist view.
inline constexpr const char* kPlaylistPresetDrag = "DRAG_PRESETS_FROM_PLAYLISTS";

class IPresetDragSource
{
public:
    virtual ~IPresetDragSource() = default;
    // The file of the dragged preset when exactly one is dragged.
    virtual std::string GetSingleDraggedPresetPath() { return {}; }
    virtual std::vector<PresetData> GetDraggedPresets() = 0;
    virtual int GetNumberOfDraggedPresets() = 0;
    // Keeps the dragged presets for the rest of the drag: they are read at
    // most once per drag, however often a target asks.
    void CacheDraggedPresets()
    {
        if (mUseStoredPresets)
            return;
        mUseStoredPresets = true;
        mStoredPresets = GetDraggedPresets();
    }
    // Forgets the presets kept for the last drag, so that the next drag
    // carries its own.
    virtual void ClearDraggedPresets()
    {
        mUseStoredPresets = false;
        mStoredPresets.clear();
    }
    // Called once when the current drag ends, dropped or not; a source that
    // cannot tell ignores it.
    virtual void SetDragEndedCallback(std::function<void()> callback) { (void)callback; }

    // What a drop takes: the stored presets while they are in use, else the source's own.
    int CountDraggedPresets()
    {
        return mUseStoredPresets ? static_cast<int>(mStoredPresets.size()) : GetNumberOfDraggedPresets();
    }
    std::vector<PresetData> TakeDraggedPresets() { return mUseStoredPresets ? mStoredPresets : GetDraggedPresets(); }

    // Presets kept for the current drag (or handed to the source before it).
    std::vector<PresetData> mStoredPresets;
    bool mUseStoredPresets = false;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
