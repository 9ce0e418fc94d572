#pragma once

namespace Quarvin::JuceQuarvinLib::Playlists
{
// Registers "playlistcomponent", "playlistlivepanel" and "presetloader" with
// the UI builder (once).
void RegisterUIPlaylists();
}
