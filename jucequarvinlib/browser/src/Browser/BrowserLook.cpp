/*
 * Loads the browser's font, shortens its texts and wraps calls so that an exception ends in the
 * log instead of reaching the caller.
 */
#include "Browser/BrowserLook.h"

#include "CLog.h"
#include "LookAndFeel/AFont.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

juce::Font BrowserFont(float height, bool bold)
{
    juce::Font font(height);
    try
    {
        font = AFont::GetInstance()->GetFont(bold ? "Inter-SemiBold.otf" : "Inter-Regular.otf");
    }
    catch (const std::exception&)
    {
        // Tests without the bundle's fonts: JUCE's default face.
    }
    // Set again on both paths, because the face from AFont replaces the font built above together
    // with its height.
    return font.withHeight(height);
}

std::string Ellipsize(const std::string& text, int maxChars)
{
    if (maxChars <= 0)
        return text;
    const juce::String whole = juce::String::fromUTF8(text.c_str());
    // The length is counted in characters, not bytes, and the dots come on top: Ellipsize("Warm
    // Pad", 4) gives "Warm...", 7 characters.
    if (whole.length() <= maxChars)
        return text;
    return (whole.substring(0, maxChars) + "...").toStdString();
}

void Guarded(const char* what, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Preset browser [ ", what, " ] ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "Preset browser [ ", what, " ] unknown error");
    }
}

} // namespace Quarvin::JuceQuarvinLib::Browser
