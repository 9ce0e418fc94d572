/*
 * Ties five element names of the declarative UI to the static Create functions of the playlist and
 * loader components, so that the UI builder can make these components by name. All five
 * registrations sit in one block that a once flag guards, so further calls to
 * RegisterUIPlaylists() have no effect.
 */
#include "Playlists/RegisterUIPlaylists.h"

#include "Loaders/PresetLoaderComponent.h"
#include "Loaders/PresetMultiLoaderComponent.h"
#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistLiveComponent.h"
#include "Playlists/PlaylistLivePanel.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Playlists
{

void RegisterUIPlaylists()
{
    // The flag is shared by all callers. A second thread that arrives during the registration
    // waits in call_once until it is done, so the names are known to the builder whenever this
    // function returns.
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        // The explicit SmartComponent* return type gives the lambdas one signature, although each
        // Create belongs to a different class. The bool reference is left unnamed and unchanged.
        UIBuilder::RegisterComponentCreator(
            "playlistcomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> SmartComponent* { return PlaylistComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "liveplaylistpanel", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> SmartComponent* { return PlaylistLivePanel::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "liveplaylistcomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                         -> SmartComponent* { return PlaylistLiveComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "presetloader", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> SmartComponent* { return Loaders::PresetLoaderComponent::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "presetmultiloader", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                     -> SmartComponent* {
                return Loaders::PresetMultiLoaderComponent::Create(node, title, shared);
            });
    });
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
