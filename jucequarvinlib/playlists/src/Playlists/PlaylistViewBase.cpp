#include "Playlists/PlaylistViewBase.h"

namespace Quarvin::JuceQuarvinLib::Playlists
{

PlaylistViewBase::PlaylistViewBase(const std::string& name) : SmartComponent(name) {}

void PlaylistViewBase::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // A rebuilt interface may no longer hold the old companion.
    mMinHeightComponent = nullptr;
    if (root != nullptr && !mMinHeightComponentName.empty())
        mMinHeightComponent = root->FindChild(mMinHeightComponentName, true);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
