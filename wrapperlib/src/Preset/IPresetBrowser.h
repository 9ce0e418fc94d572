#pragma once
// What the preset manager asks of the preset browser and its database.

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;
class ProjectController;
class PresetBrowserModel;

// The two lines a hardware display shows for the browser.
struct TwoLineDisplay
{
    std::string mLower;
    std::string mUpper;
    bool mModified = false;
};

// How the last load was asked for: by hardware browsing, a previous or next
// step, or browsing in the interface.
struct PresetBrowseMarks
{
    bool mHardwareBrowse = false;
    bool mNextStep = false;
    bool mPreviousStep = false;
    bool mBrowse = false;
};

class IPresetBrowser
{
public:
    virtual ~IPresetBrowser() = default;
    // The folder of the preset database file.
    virtual std::string GetDatabaseFolder() = 0;
    // The file the database holds for an identity; empty when none.
    virtual std::string FindPresetFile(const PresetDataId& id, bool sameFactory) = 0;
    virtual bool PackExists(const std::string& pack) = 0;
    // A preset of that name in any pack, for any instrument.
    virtual bool PresetNameExists(const std::string& name) = 0;
    virtual void RegisterPreset(const PresetDataId& id, const std::string& path) = 0;
    virtual void UpdateSmartFilledControllers(bool all) = 0;
    virtual void RefreshView(int32_t viewOption) = 0;
    // The file of the current playlist row; empty without one.
    virtual std::string GetCurrentPlaylistPresetPath() = 0;
    virtual bool IsReady() { return true; }
    // Why the preset list is empty or no longer kept up to date; empty
    // when it is whole. The browser's views show it in place of the list.
    virtual std::string GetNotice() { return {}; }
    virtual void OnPresetLoaded(const PresetData& /*preset*/) {}
    // The current sound changed, whatever changed it; on the message thread.
    virtual void OnCurrentPresetChanged() {}
    virtual void OnPresetBuilt(const PresetData& /*preset*/) {}
    // The model the browser's views show; null when there is none.
    virtual PresetBrowserModel* GetBrowserModel() { return nullptr; }
    // The playlists of the instrument; null when there are none.
    virtual PlaylistController* GetPlaylistController() { return nullptr; }
    // The user's projects (sets of playlists); null when there are none.
    virtual ProjectController* GetProjectController() { return nullptr; }

    // ---- Feedback after a load: hardware display and speech.
    virtual bool IsPlaylistMode() { return false; }
    // A label, ":", a line feed and the loaded preset's name.
    virtual std::string GetDisplayText() { return {}; }
    virtual TwoLineDisplay GetDisplayLines() { return {}; }
    virtual PresetBrowseMarks GetBrowseMarks() { return {}; }

    // ---- Part selection from the macro tabs and the hardware's select buttons.
    // True when the browser switched parts; text goes to the hardware display.
    virtual bool SelectPartFromHardware(uint32_t /*selectedSlot*/, uint32_t /*pressedSlot*/, std::string& /*text*/)
    {
        return false;
    }
    virtual bool OnCurrentPartChanged(uint32_t /*slot*/) { return true; }
    virtual void OnSelectedPartChanged(uint32_t /*slot*/) {}
};

}  // namespace Quarvin::JuceQuarvinLib
