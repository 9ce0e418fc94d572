#pragma once

namespace Quarvin::JuceQuarvinLib::Playlists
{
// Registers "playlistcomponent" and "playlistlivepanel" with the UI builder (once).
void RegisterUIPlaylists();
}
