/*
 * Resolves a font name to a juce::Font, either from a JUCE placeholder or from a file under
 * fonts/, and caches the result by requested name. GetFont is the way in; LoadFont reads the whole
 * file into memory and hands it to JUCE. Refused names and missing or unopenable files throw,
 * while an empty or incompletely read file gives a null typeface, which GetFont answers with a
 * default font.
 */
#include "LookAndFeel/AFont.h"

#include "CException.h"
#include "CLog.h"
#include "Images/QuarvinImageManager.h"
#include "Images/ResourcePaths.h"
#include "Resources.h"

#include <fstream>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Only JUCE's placeholders name system typefaces: listing the installed
// families opens every system font file (a third of a second here, seconds
// on a desktop with thousands of fonts), and the interface's fonts are files
// of the bundle.
AFont::AFont()
{
    mAvailableNames.add(juce::Font::getDefaultSansSerifFontName());
    mAvailableNames.add(juce::Font::getDefaultSerifFontName());
    mAvailableNames.add(juce::Font::getDefaultMonospacedFontName());
}

juce::Font AFont::GetFont(const std::string& name)
{
    if (const auto found = mFonts.find(name); found != mFonts.end())
        return found->second;

    juce::Font font;
    const juce::String juceName = juce::String::fromUTF8(name.c_str());
    // StringArray::contains compares exactly (case-sensitive).
    if (mAvailableNames.contains(juceName))
    {
        font.setTypefaceName(juceName);
    }
    else
    {
        CLog::Log("gui", CLog::kInfo, "Font ", name, " not available on the system");
        const juce::Typeface::Ptr typeface = LoadFont(name);
        if (typeface == nullptr)
        {
            CLog::Log("gui", CLog::kError, "Font ", name, " could not be loaded.");
            // The default font is returned without being stored, so the next request for this name
            // tries the file again.
            return {};
        }
        font = juce::Font(typeface);
    }
    const std::string typefaceName = font.getTypefaceName().toStdString();
    // Two files can carry the same typeface name; emplace then leaves the first one's entry in
    // place.
    mRequestedNames.emplace(typefaceName, name);
    return mFonts.insert_or_assign(name, font).first->second;
}

std::string AFont::GetRequestedName(const std::string& typefaceName) const
{
    const auto found = mRequestedNames.find(typefaceName);
    return found == mRequestedNames.end() ? typefaceName : found->second;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& name)
{
    std::string path;
    const std::string relative = "fonts/" + name;
    // The check comes before the lookup because the name is simply appended to "fonts/":
    // "../x.ttf" would climb to the parent folder.
    if (ResourcePaths::IsAbsolute(name) || ResourcePaths::HasParentElement(name))
    {
        CLog::Log("gui", CLog::kError, "[AFont] refused font name outside fonts/: ", name);
        throw CException("Font " + name + " not existing on folder fonts/", "LoadFont", __LINE__);
    }
    if (!Resources::GetInstance()->FindFile(relative, path, true))
        throw CException("Font " + name + " not existing on folder fonts/", "LoadFont", __LINE__);

    QuarvinImageManager::GetInstance()->CheckPathCase(path);

    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    // The size is the position at the end, so the stream must go back to the start before reading.
    // A failed tellg gives -1 and counts as empty below.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size <= 0)
        return nullptr;
    std::vector<char> data(static_cast<std::size_t>(size));
    file.read(data.data(), size);
    if (file.gcount() != size)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.data(), data.size());
}

}  // namespace Quarvin::JuceQuarvinLib
