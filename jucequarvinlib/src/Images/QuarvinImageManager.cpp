/*
 * Turns picture names into files and decoded pictures and remembers the results. A name has its
 * aliases replaced, is checked against the permitted folders and is then looked up in the resource
 * folders; only an absolute result is read. Decoded bitmaps are shared through JUCE's image cache,
 * by path and by file content, while the manager's own tables hold named images, strip frames and
 * drawables under the unexpanded name. Changing the skin or size folder therefore updates the
 * alias first and then reloads the same names from their new places.
 */
#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"
#include "Images/ResourcePaths.h"
#include "PathUtils.h"
#include "Resources.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

namespace fs = std::filesystem;

namespace
{

// Extension of the last path element, "." included; "" when it has none.
std::size_t ImageExtensionStart(const std::string& path)
{
    // A dot in a folder name is no extension: in "skins.v2/knob" the dot at 5 lies before the
    // slash at 8, so the result is npos.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

// Prefixes the working folder only when folder and file together are still relative: with "/app"
// as working folder, "res/" becomes "/app/res/".
std::string ImageFolderWithWorkingFolder(const std::string& folder, const std::string& file)
{
    const std::string full = folder + file;
    if (ResourcePaths::IsAbsolute(full))
        return folder;
    std::error_code error;
    return fs::current_path(error).string() + "/" + folder;
}

bool ImagePathExists(const std::string& path)
{
    // The error_code form keeps exists from throwing, so a path that can't be examined counts as
    // missing.
    std::error_code error;
    return !path.empty() && fs::exists(fs::path(path), error);
}

// Gives the lookups that return a reference something to refer to after a miss; being static, it
// outlives the call.
const juce::Image& SharedNullImage()
{
    static const juce::Image null;
    return null;
}

}  // namespace

QuarvinImageManager::QuarvinImageManager() = default;
QuarvinImageManager::~QuarvinImageManager() = default;

std::string QuarvinImageManager::ExpandAliases(const std::string& name) const
{
    return ReplaceConstants(name, mAliases);
}

bool QuarvinImageManager::IsAllowedPath(const std::string& expanded) const
{
    // Until InitSharedFolder has chosen a folder there is no second root to permit, so the empty
    // text is not passed on as one.
    if (mSharedFolder.empty())
        return ResourcePaths::IsAllowedResourceName(expanded);
    return ResourcePaths::IsAllowedResourceName(expanded, {mSharedFolder});
}

std::string QuarvinImageManager::FrameFileName(const std::string& path, uint32_t frame)
{
    const std::size_t dot = ImageExtensionStart(path);
    // Without an extension the number goes at the very end: "knob" and 3 give "knob3".
    if (dot == std::string::npos)
        return path + std::to_string(frame);
    return path.substr(0, dot) + std::to_string(frame) + path.substr(dot);
}

// Callers tell success by testing the result with IsAbsolute, since a relative name that was not
// found comes back merely expanded.
std::string QuarvinImageManager::ResolvePath(const std::string& name)
{
    const std::string expanded = ExpandAliases(name);
    if (!IsAllowedPath(expanded))
        return {};
    std::string result = expanded;
    // An absolute name skips the folder search; it either exists as written or gives "".
    if (ResourcePaths::IsAbsolute(expanded))
        return ImagePathExists(expanded) ? expanded : std::string();
    std::string found;
    if (Resources::GetInstance()->FindFile(expanded, found, true))
    {
        result = found;
        // The search may answer with a path relative to the working folder; it is made absolute
        // here because callers take a relative result for a miss.
        if (!ResourcePaths::IsAbsolute(result))
        {
            std::error_code error;
            result = fs::current_path(error).string() + "/" + result;
        }
    }
    return result;
}

bool QuarvinImageManager::FindImageFile(const std::string& name, std::string& located, bool isStrip,
                                        bool warnIfMissing)
{
    const std::string expanded = ExpandAliases(name);
    if (!IsAllowedPath(expanded))
        return false;
    Resources* resources = Resources::GetInstance();
    const std::vector<std::string> folders = resources->GetFolderList();
    const std::string resourcesFolder = resources->GetResourcesFolder();

    std::string folder;
    std::string file;
    bool found = false;
    // A strip is looked for by its first frame, then by its plain name: "knob.png" tries
    // "knob1.png" and falls back to "knob.png".
    if (isStrip)
    {
        file = FrameFileName(expanded, 1);
        found = Resources::FindFileInFolders(file, folder, warnIfMissing, resourcesFolder, folders);
    }
    if (!found)
    {
        file = expanded;
        found = Resources::FindFileInFolders(file, folder, warnIfMissing, resourcesFolder, folders);
    }
    if (!found)
        return false;

    folder = ImageFolderWithWorkingFolder(folder, file);
    // For a strip this names the strip and not its frame 1, whereas the case check below takes the
    // file that was really found. That check throws on a mismatch, so in checking mode this method
    // can throw as well as return false.
    located = folder + name;
    if (mCheckPathCase)
        CheckPathCase(folder + file);
    return true;
}

juce::Image QuarvinImageManager::LoadImageFromFile(const std::string& name)
{
    CLog::Log("gui", CLog::kInfo, "[QuarvinImageManager] Load image from file ", name);
    const std::string path = ResolvePath(name);
    // A relative result was found nowhere: never read it from the working folder.
    if (!ResourcePaths::IsAbsolute(path))
        return {};
    // Kept images are keyed by resolved path, so two names that lead to one file share an entry,
    // and a skin change that leads to another file misses it.
    if (mKeepLoadedImages)
        if (const auto kept = mKeptImages.find(path); kept != mKeptImages.end())
            return kept->second;
    // Only reading and decoding are timed; path lookup and hits in the kept table add nothing to
    // the total.
    const auto start = std::chrono::steady_clock::now();
    juce::Image image = DecodeShared(juce::File(juce::String::fromUTF8(path.c_str())));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    mLoadTimeMicros += std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    // Failed loads are not kept, so a file that appears later is picked up by the next call. A
    // kept image also holds a reference to its pixels, which stops JUCE's cache from releasing it
    // as unused.
    if (mKeepLoadedImages && image.isValid())
        mKeptImages[path] = image;
    return image;
}

// Tries three sources in order of cost: the picture cached for this path, a cached picture decoded
// from identical bytes, and finally a fresh decode. An unreadable, empty or undecodable file gives
// an invalid image and leaves the tables alone.
juce::Image QuarvinImageManager::DecodeShared(const juce::File& file)
{
    // By path first, as JUCE's cache does it.
    const juce::int64 pathKey = file.hashCode64();
    if (juce::Image cached = juce::ImageCache::getFromHashCode(pathKey); cached.isValid())
        return cached;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() == 0)
        return {};
    const std::string_view content(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // The hash only narrows the search. Different contents can share a hash, so the bytes
    // themselves are compared before a picture is reused.
    const std::size_t contentKey = std::hash<std::string_view>{}(content);
    if (const auto found = mDecodedContents.find(contentKey); found != mDecodedContents.end())
        for (const SDecodedContent& entry : found->second)
            if (entry.bytes == bytes)
                if (juce::Image shared = juce::ImageCache::getFromHashCode(entry.pathKey); shared.isValid())
                {
                    // Registers the shared picture under this path too, so the next load of the
                    // path is answered without reading the file.
                    juce::ImageCache::addImageToCache(shared, pathKey);
                    return shared;
                }
    juce::Image image = juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize());
    if (!image.isValid())
        return {};
    // The path's picture is decoded from these bytes now: no older entry
    // may lead to it.
    for (auto& [key, entries] : mDecodedContents)
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [pathKey](const SDecodedContent& e) { return e.pathKey == pathKey; }),
                      entries.end());
    // Must follow the removal above, which would otherwise drop this new entry because it carries
    // the same pathKey.
    mDecodedContents[contentKey].push_back({std::move(bytes), pathKey});
    juce::ImageCache::addImageToCache(image, pathKey);
    // The stored bytes would pile up over a long session, so after 256 fresh decodes the entries
    // whose picture is gone are dropped.
    if (++mDecodesSincePrune >= kDecodesBetweenPrunes)
        PruneDecodedContents();
    return image;
}

void QuarvinImageManager::PruneDecodedContents()
{
    mDecodesSincePrune = 0;
    // An entry whose picture JUCE's cache let go leads nowhere.
    for (auto it = mDecodedContents.begin(); it != mDecodedContents.end();)
    {
        auto& entries = it->second;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const SDecodedContent& e) {
                                         return !juce::ImageCache::getFromHashCode(e.pathKey).isValid();
                                     }),
                      entries.end());
        // erase returns the following element, which keeps the iterator valid while emptied
        // buckets are removed during the walk.
        it = entries.empty() ? mDecodedContents.erase(it) : std::next(it);
    }
}

// This is what fills mImages: GetImage only looks up and never loads, so a name must pass through
// here first. A failed load stores an invalid image under the name.
void QuarvinImageManager::ReloadImage(const std::string& name)
{
    if (name.empty())
        return;
    mImages[name] = LoadImageFromFile(ExpandAliases(name));
}

const juce::Image& QuarvinImageManager::GetImage(const std::string& name) const
{
    const auto found = mImages.find(name);
    return found == mImages.end() ? SharedNullImage() : found->second;
}

// The table owns the drawable and the caller gets a plain pointer, which ClearCache makes invalid.
// Names that resolve to no absolute path are not stored, so they are looked up again next time.
juce::Drawable* QuarvinImageManager::GetDrawable(const std::string& name)
{
    if (const auto found = mDrawables.find(name); found != mDrawables.end())
        return found->second.get();
    try
    {
        const std::string path = ResolvePath(name);
        if (!ResourcePaths::IsAbsolute(path))
            return nullptr;
        auto drawable = juce::Drawable::createFromSVGFile(juce::File(juce::String::fromUTF8(path.c_str())));
        auto& slot = mDrawables[name];
        slot = std::move(drawable);
        return slot.get();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "QuarvinImageManager:", __LINE__, " [ GetDrawable ] ",
                  "drawable image was not found : ", name, " (", error.what(), ")");
        return nullptr;
    }
}

bool QuarvinImageManager::IsSvgFile(const std::string& path)
{
    if (path.empty())
        return false;
    const std::size_t dot = ImageExtensionStart(path);
    // The comparison runs to the end of the path and is case-sensitive: "a/b.svg" matches,
    // "a/b.SVG" does not.
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".svg") == 0;
}

// Reads the size from the header of a JPEG, PNG or GIF without decoding pixels. On false, width
// and height keep the values the caller gave them.
bool QuarvinImageManager::ReadImageSize(const std::string& path, int32_t& width, int32_t& height)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff fileSize = file.tellg();
    // 24 bytes reach exactly to the end of the PNG height field, the furthest field read from the
    // first block.
    if (fileSize < 24)
        return false;
    file.seekg(0, std::ios::beg);
    std::array<unsigned char, 24> b{};
    file.read(reinterpret_cast<char*>(b.data()), 24);
    if (file.gcount() < 24)
        return false;

    auto be16 = [&b](int i) { return int32_t(b[size_t(i)]) << 8 | int32_t(b[size_t(i + 1)]); };
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
    {
        auto isStartOfFrame = [](unsigned char code) {
            return code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC3 || code == 0xC9 || code == 0xCA ||
                   code == 0xCB;
        };
        // Walks the JPEG segments until a start-of-frame marker. The current segment always sits
        // at b[2]: marker in b[2] and b[3], length in b[4] and b[5]; offset is its place in the
        // file.
        std::streamoff offset = 2;
        while (!isStartOfFrame(b[3]))
        {
            const std::streamoff length = be16(4);
            // The length counts its own two bytes but not the marker's two, so the next segment
            // starts at offset + length + 2 and 12 bytes are needed from there. With offset 2 and
            // length 16 it starts at 20, and the file must have at least 32 bytes.
            if (offset + length + 14 > fileSize)
                return false;
            offset += length + 2;
            file.seekg(offset, std::ios::beg);
            file.read(reinterpret_cast<char*>(b.data() + 2), 12);
            if (file.gcount() < 12 || b[2] != 0xFF)
                return false;
        }
        // b[6] holds the sample precision; height comes before width in a JPEG frame header.
        height = be16(7);
        width = be16(9);
        return true;
    }
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(kPng, kPng + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R')
    {
        auto be32 = [&b](int i) {
            // The shifts are done unsigned because a top byte of 0x80 or more would not fit a
            // signed 32-bit value.
            return int32_t(uint32_t(b[size_t(i)]) << 24 | uint32_t(b[size_t(i + 1)]) << 16 |
                           uint32_t(b[size_t(i + 2)]) << 8 | uint32_t(b[size_t(i + 3)]));
        };
        width = be32(16);
        height = be32(20);
        return true;
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    {
        // GIF stores its sizes low byte first: 0x80, 0x02 is 640.
        width = int32_t(b[6]) | int32_t(b[7]) << 8;
        height = int32_t(b[8]) | int32_t(b[9]) << 8;
        return true;
    }
    return false;
}

bool QuarvinImageManager::IsFullyTransparent(const juce::Image& image)
{
    // An invalid image has nothing to show and counts as transparent; otherwise the scan stops at
    // the first pixel with any alpha.
    if (!image.isValid())
        return true;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int x = 0; x < data.width; ++x)
        for (int y = 0; y < data.height; ++y)
            if (data.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

void QuarvinImageManager::SetAlias(const char* alias, const std::string& value)
{
    mAliases[alias] = value;
}

void QuarvinImageManager::InitSharedFolder()
{
    Resources* resources = Resources::GetInstance();
    const std::string resourcesFolder = resources->GetResourcesFolder();
    // The text is joined without a separator, so the resources folder has to end in one: "/a/res/"
    // gives "/a/res/../Shared", normalised below to "/a/Shared". The last fallback is taken
    // without checking that it exists.
    std::string chosen = resourcesFolder + ".." + "/" + "Shared";
    if (!ImagePathExists(chosen))
    {
        chosen = resources->GetProgramDataPath() + "/" + "Quarvin" + "/" + "Shared";
        if (!ImagePathExists(chosen))
            chosen = GetParentFolder(resourcesFolder) + "/" + "Shared";
    }
    // The alias must never carry "..": names built on it would be refused.
    chosen = fs::path(chosen).lexically_normal().string();
    if (chosen == mSharedFolder)
        return;
    mSharedFolder = chosen;
    SetAlias(ImageAliases::kShared, chosen);
}

void QuarvinImageManager::SetRecordUsedFiles(bool on)
{
    // Only the change from off to on clears the record. Switching on twice keeps what was
    // gathered, and switching off leaves it readable.
    if (on && !mRecordUsedFiles)
        mUsedFiles.clear();
    mRecordUsedFiles = on;
}

void QuarvinImageManager::RecordUsedFile(const std::string& absolutePath)
{
    if (mRecordUsedFiles && !absolutePath.empty())
        mUsedFiles.insert(absolutePath);
}

void QuarvinImageManager::SetCheckPathCase(bool on)
{
    mCheckPathCase = on;
    // Forgetting the verified paths makes a later checking session examine them afresh.
    if (!on)
        mCheckedPaths.clear();
}

// Rebuilds the path element by element and compares each with the names its folder really lists.
// Throws on a wrong case, and also, from canonical, when the path doesn't exist.
void QuarvinImageManager::CheckPathCase(const std::string& path)
{
    if (!mCheckPathCase || mCheckedPaths.count(path) != 0)
        return;
    const fs::path canonical = fs::canonical(fs::path(path));
    fs::path built = canonical.root_path();
    for (auto element = std::next(canonical.begin()); element != canonical.end(); ++element)
    {
        const fs::path folder = built;
        built /= *element;
        const std::string wanted = element->string();
        std::string onDisk;
        bool found = false;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string candidate = entry.path().filename().string();
            // The three-iterator std::equal below reads as many characters from wanted as
            // candidate has, so the lengths must agree first.
            if (candidate.size() != wanted.size())
                continue;
            const bool same = std::equal(candidate.begin(), candidate.end(), wanted.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            });
            if (!same)
                continue;
            found = true;
            onDisk = candidate;
            // An exact match ends the search; on a case-sensitive disk a sibling such as
            // "Knob.png" must not hide "knob.png".
            if (candidate == wanted)
                break;
        }
        if (!found)
            throw CException("Internal error: path doesn't exist: " + built.string(),
                             "jucequarvinlib/src/QuarvinImageManager", __LINE__);
        if (onDisk != wanted)
        {
            const std::string message =
                "Path " + built.string() + " doesn't have the right case: expected " + onDisk;
            CLog::Log("gui", CLog::kError, message);
            throw CException(message, "jucequarvinlib/src/QuarvinImageManager", __LINE__);
        }
    }
    // Reached only when all elements matched, so a path that failed is examined, and throws, again
    // on its next use.
    mCheckedPaths.insert(path);
}

// Loads frames one by one on first request. The returned reference stays valid while other frames
// are added, since map nodes don't move, but not after the strip is reloaded or cleared.
const juce::Image& QuarvinImageManager::GetImageFromStrip(const std::string& name, uint32_t frame)
{
    auto entry = mStrips.find(name);
    if (entry == mStrips.end())
    {
        ReloadImageStrip(name);
        entry = mStrips.find(name);
        if (entry == mStrips.end())
            return SharedNullImage();
    }
    SStrip& strip = entry->second;
    if (const auto loaded = strip.frames.find(frame); loaded != strip.frames.end())
        return loaded->second;
    const std::string file = FrameFileName(strip.path, frame);
    juce::Image image = LoadImageFromFile(file);
    if (!image.isValid())
    {
        CLog::Log("gui", CLog::kError, "QuarvinImageManager:", __LINE__, " [ GetImageFromStrip ] ",
                  "image was not found : ", file, "(", name, ")");
        // A missing frame is not stored, so each request for it tries the file again; callers can
        // use GetReloadCount to decide when asking again is worthwhile.
        return SharedNullImage();
    }
    return strip.frames.emplace(frame, std::move(image)).first->second;
}

// Reads no file: it creates the strip if needed, refreshes its path and drops its frames, leaving
// GetImageFromStrip to load them on demand.
void QuarvinImageManager::ReloadImageStrip(const std::string& name)
{
    const std::string expanded = ExpandAliases(name);
    try
    {
        SStrip& strip = mStrips[name];
        strip.path = expanded;
        strip.frames.clear();
        ++mReloads;
    }
    catch (const std::exception&)
    {
        CLog::Log("gui", CLog::kError, "QuarvinImageManager:", __LINE__, " [ ReloadImageStrip ] ",
                  "image was not found : ", expanded, "(", name, ")");
    }
}

void QuarvinImageManager::SetSkin(const std::string& skin)
{
    // The alias is set before the comparison so that it exists even when the skin equals the
    // initial mSkin, and before ReloadAll, which expands names with it.
    SetAlias(ImageAliases::kSkin, skin);
    if (skin == mSkin)
        return;
    mSkin = skin;
    ReloadAll();
}

void QuarvinImageManager::SetSizeFolder(const std::string& folder)
{
    SetAlias(ImageAliases::kSize, folder);
    if (folder == mSizeFolder)
        return;
    mSizeFolder = folder;
    ReloadAll();
}

void QuarvinImageManager::ReloadAll()
{
    // Named images are read again at once, while strips only get a new path and load lazily.
    // Assigning to existing entries adds no keys, so the walk stays valid.
    for (auto& [name, image] : mImages)
        image = LoadImageFromFile(ExpandAliases(name));
    for (auto& [name, strip] : mStrips)
    {
        strip.path = ExpandAliases(name);
        strip.frames.clear();
    }
    ++mReloads;
    // The order matters: JUCE's cache lets go only of images nobody else holds, so the old ones
    // are dropped first, and pruning then finds the entries whose picture has gone.
    juce::ImageCache::releaseUnusedImages();
    PruneDecodedContents();
}

void QuarvinImageManager::ClearImages()
{
    mImages.clear();
    mStrips.clear();
    // Tells widgets that their notes on missing frames are out of date, as after a reload.
    ++mReloads;
    juce::ImageCache::releaseUnusedImages();
    PruneDecodedContents();
}

void QuarvinImageManager::ClearCache()
{
    mDrawables.clear();
    ClearImages();
}

}  // namespace Quarvin::JuceQuarvinLib
