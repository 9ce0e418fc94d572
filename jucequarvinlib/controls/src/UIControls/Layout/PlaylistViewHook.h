#pragma once
// What a playlist view does once the whole interface is built: it finds its
// companion component by name. The playlist views derive from this and call
// FindCompanion from their InitAfterAllGUILoaded; until they exist the two
// hooks stay empty.

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistViewHook
{
public:
    virtual ~PlaylistViewHook() = default;

    // Looks the companion up below root, recursively; null when the name is
    // empty or nothing bears it.
    void FindCompanion(DeclarativeUI::SmartComponent* root)
    {
        mCompanion = root != nullptr && !mCompanionName.empty() ? root->FindChild(mCompanionName, true) : nullptr;
    }
    DeclarativeUI::SmartComponent* GetCompanion() const { return mCompanion; }
    const std::string& GetCompanionName() const { return mCompanionName; }

    // Empty hooks for the playlist views.
    virtual void OnPlaylistChanged() {}
    virtual void OnPlaylistItemSelected(void* /*item*/) {}

protected:
    std::string mCompanionName;
    DeclarativeUI::SmartComponent* mCompanion = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
