/*
 * Gives the playlist views their text font and a wrapper that keeps exceptions inside.
 */
#include "Playlists/PlaylistLook.h"

#include "CLog.h"
#include "LookAndFeel/AFont.h"

namespace Quarvin::JuceQuarvinLib::Playlists
{

juce::Font PlaylistFont(float height, bool bold)
{
    // Made before the load, so a throwing GetFont leaves a usable face; withHeight at the end then
    // gives either font the size asked for.
    juce::Font font(height);
    try
    {
        font = AFont::GetInstance()->GetFont(bold ? "Inter-SemiBold.otf" : "Inter-Regular.otf");
    }
    catch (const std::exception&)
    {
        // Tests without the bundle's fonts: JUCE's default face.
    }
    return font.withHeight(height);
}

void Guarded(const char* what, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "playlists: ", what, ": ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "playlists: ", what, ": unknown error");
    }
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
