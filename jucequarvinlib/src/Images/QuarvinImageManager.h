#pragma once

#include "CSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Path aliases of image names.
namespace ImageAliases
{
inline constexpr const char* kSkin = "__SKIN__";
inline constexpr const char* kSize = "__SIZE__";
inline constexpr const char* kShared = "__SHARED__";
}  // namespace ImageAliases

// The process-wide keeper of the interface's pictures: expands the skin, size
// and shared aliases, finds files in the resource folders, caches bitmaps,
// image strips (numbered frame files) and SVG drawables, reads image sizes
// from file headers and, in checking mode, the letter case of paths.
// Names that climb out of a folder ("..") or point outside the resource and
// shared folders are refused. Message thread only.
class QuarvinImageManager : public CSingleton<QuarvinImageManager>
{
    friend class CSingleton<QuarvinImageManager>;

public:
    ~QuarvinImageManager() override;

    static QuarvinImageManager* GetInstance() { return CSingleton<QuarvinImageManager>::GetInstance(); }

    // Full path of an image name, "" when refused or an absolute name is
    // missing, the expanded name when a relative one is found nowhere.
    std::string ResolvePath(const std::string& name);
    // Locates name (as a strip: its frame 1); located = folder + name as given.
    bool FindImageFile(const std::string& name, std::string& located, bool isStrip, bool warnIfMissing);
    juce::Image LoadImageFromFile(const std::string& name);
    void ReloadImage(const std::string& name);
    const juce::Image& GetImage(const std::string& name) const;
    juce::Drawable* GetDrawable(const std::string& name);

    static bool IsSvgFile(const std::string& path);
    static bool ReadImageSize(const std::string& path, int32_t& width, int32_t& height);
    static bool IsFullyTransparent(const juce::Image& image);
    int32_t GetTotalLoadTimeMs() const { return static_cast<int32_t>(mLoadTimeMicros / 1000); }

    void InitSharedFolder();
    std::string GetSharedFolder() const { return mSharedFolder; }
    std::string GetSkin() const { return mSkin; }
    std::string GetSizeFolder() const { return mSizeFolder; }

    void SetCheckPathCase(bool on);
    bool IsCheckingPathCase() const { return mCheckPathCase; }
    void CheckPathCase(const std::string& path);
    void CheckPathCase(const std::filesystem::path& path) { CheckPathCase(path.string()); }

    // Image strips, skins and sizes.
    const juce::Image& GetImageFromStrip(const std::string& name, uint32_t frame);
    // Changes whenever strip frames are dropped (reload, skin, size, clear)
    // or a strip is first named, so that a widget can forget the frames it
    // found missing.
    uint32_t GetReloadCount() const { return mReloads; }
    void ReloadImageStrip(const std::string& name);
    void SetSkin(const std::string& skin);
    void SetSizeFolder(const std::string& folder);
    void ReloadAll();
    // Forgets the images and strips (drawables stay); the next lookup of a
    // name reads its file again.
    void ClearImages();
    // Empties every cache table, drawables too, and lets go of the images
    // nobody holds.
    void ClearCache();

    // While set, every image read from a file is kept by path and later
    // loads of that path take the kept one: a rebuilt interface reads no
    // file twice. The table lives until ClearKeptImages.
    void SetKeepLoadedImages(bool on) { mKeepLoadedImages = on; }
    bool IsKeepingLoadedImages() const { return mKeepLoadedImages; }
    void ClearKeptImages() { mKeptImages.clear(); }
    std::size_t GetKeptImageCount() const { return mKeptImages.size(); }

    // While on, the files the interface reads (by absolute path, each once)
    // are recorded; switching it on starts an empty record.
    void SetRecordUsedFiles(bool on);
    bool IsRecordingUsedFiles() const { return mRecordUsedFiles; }
    void RecordUsedFile(const std::string& absolutePath);
    const std::set<std::string>& GetUsedFiles() const { return mUsedFiles; }

    // Name of frame n of a strip path: "a/knob.png", 3 -> "a/knob3.png".
    static std::string FrameFileName(const std::string& path, uint32_t frame);
    // Aliases of name replaced by their current values.
    std::string ExpandAliases(const std::string& name) const;
    // False (with a log line) for a name with a ".." element or an absolute
    // path outside the resource and shared folders.
    bool IsAllowedPath(const std::string& expanded) const;

private:
    QuarvinImageManager();

    struct SStrip
    {
        std::string path;
        std::map<uint32_t, juce::Image> frames;
    };

    void SetAlias(const char* alias, const std::string& value);
    // Files with the same bytes (a keyboard's keys, repeated strip frames)
    // share one picture, decoded once while JUCE's image cache keeps it.
    juce::Image DecodeShared(const juce::File& file);
    void PruneDecodedContents();

    struct SDecodedContent
    {
        juce::MemoryBlock bytes;
        juce::int64 pathKey = 0;  // the file's key in JUCE's image cache
    };
    static constexpr int kDecodesBetweenPrunes = 256;

    int64_t mLoadTimeMicros = 0;  // 64 bits: a long session must not wrap
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, juce::Image> mImages;
    std::unordered_map<std::size_t, std::vector<SDecodedContent>> mDecodedContents;
    int mDecodesSincePrune = 0;
    std::unordered_map<std::string, SStrip> mStrips;
    uint32_t mReloads = 0;
    std::string mSkin;
    std::string mSizeFolder;
    std::string mSharedFolder;
    std::map<std::string, std::string> mAliases;
    bool mCheckPathCase = false;
    bool mKeepLoadedImages = false;
    std::unordered_map<std::string, juce::Image> mKeptImages;
    std::unordered_set<std::string> mCheckedPaths;
    bool mRecordUsedFiles = false;
    std::set<std::string> mUsedFiles;
};

}  // namespace Quarvin::JuceQuarvinLib
