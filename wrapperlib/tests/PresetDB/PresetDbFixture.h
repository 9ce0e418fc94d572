#pragma once
// Generated preset folders for the preset database tests and benchmarks:
// <root>/Solvane X3/<Factory|User>/<bank>/<preset file>, every identity made
// from a seeded generator so that runs are repeatable.

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/UserDataFolder.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::TestSupport
{

namespace fs = std::filesystem;

// A folder removed with everything in it at the end of the scope.
class ScopedFolder
{
public:
    explicit ScopedFolder(const std::string& tag)
    {
        static int counter = 0;
        mPath = fs::temp_directory_path() /
                ("solvane-presetdb-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~ScopedFolder()
    {
        std::error_code error;
        fs::remove_all(mPath, error);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;
    const fs::path& Path() const { return mPath; }
    std::string DatabasePath() const { return (mPath / "db.db3").string(); }

private:
    fs::path mPath;
};

// Within the scope the folder and everything below it answer the writable
// check as a read-only mount would (as root, permission bits stop nothing).
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(const fs::path& folder)
    {
        Testing::SetFolderWritableCheck([folder](const std::string& path) {
            const fs::path relative = fs::path(path).lexically_relative(folder);
            return relative.empty() || *relative.begin() == "..";
        });
    }
    ~ScopedReadOnlyFolder() { Testing::SetFolderWritableCheck(nullptr); }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;
};

inline std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline PresetDataId MakeId(const std::string& name, const std::string& pack, bool factory, const std::string& type,
                           const std::string& subtype, const std::string& designer)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = pack;
    id.mIsFactory = factory;
    id.mType = type;
    id.mSubtype = subtype;
    id.mSoundDesigner = designer;
    id.mInstrumentId = 6;
    return id;
}

// Writes a preset file for the identity below root and returns its path.
inline std::string WritePreset(const fs::path& root, const PresetDataId& id, float value = 0.5f,
                               const std::string& fileName = {})
{
    const fs::path folder = root / "Solvane X3" / (id.mIsFactory ? "Factory" : "User") / id.mPackName;
    fs::create_directories(folder);
    PresetData preset;
    preset.mId = id;
    preset.mValues["Volume"] = value;
    const fs::path path = folder / (fileName.empty() ? id.mName + ".preset" : fileName);
    std::ofstream out(path, std::ios::binary);
    out << WritePresetDataToString(preset);
    return path.string();
}

// The vocabulary of generated presets.
struct GeneratedVocabulary
{
    std::vector<std::string> mWords = {"Deep", "Bright", "Warm", "Glass", "Dark", "Soft", "Wide", "Lead", "Pad",
                                       "Bass", "Bell", "Pluck", "Keys", "Drone", "Sweep", "Pulse", "Choir", "Brass"};
    std::vector<std::string> mTypes = {"Bass", "Keys", "Lead", "Pad", "Pluck", "Sequence", "Synth", "Texture"};
    std::vector<std::string> mDesigners = {"Ada", "Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo",
                                           "Kai", "Lu", "Mo", "Ned", "Ola", "Pia", "Quin", "Ray", "Sue", "Tom"};
    std::vector<std::string> mGroups = {"Character", "Genre", "Timbre"};
    std::vector<std::string> mTags = {"analog", "ambient", "cinematic", "dark", "evolving", "glassy", "gritty",
                                      "lofi", "mono", "poly", "punchy", "retro", "soft", "stereo", "warm"};
};

// A seeded identity: 12 banks (the first 8 factory), 8 types with three
// subtypes, 20 designers, up to three characteristics in three groups, up
// to three tags, every seventh a favourite.
inline PresetDataId GeneratedId(int index, std::mt19937& random, const GeneratedVocabulary& v = {})
{
    auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
    const int bank = static_cast<int>(random() % 12);
    const std::string type = pick(v.mTypes);
    PresetDataId id = MakeId(pick(v.mWords) + " " + pick(v.mWords) + " " + std::to_string(index),
                             "Bank " + std::to_string(bank), bank < 8, type,
                             type + " " + std::to_string(random() % 3), pick(v.mDesigners));
    id.mComment = random() % 3 == 0 ? "made with " + pick(v.mWords) + " layers" : std::string();
    const int characteristics = static_cast<int>(random() % 4);
    for (int c = 0; c < characteristics; ++c)
    {
        const std::string& group = v.mGroups[random() % v.mGroups.size()];
        const std::string name = group + " " + std::to_string(random() % 5);
        auto& names = id.mCharacteristics[group];
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    const int tags = static_cast<int>(random() % 4);
    for (int t = 0; t < tags; ++t)
        id.mTags.push_back(pick(v.mTags));
    std::sort(id.mTags.begin(), id.mTags.end());
    id.mTags.erase(std::unique(id.mTags.begin(), id.mTags.end()), id.mTags.end());
    id.mIsFavorite = index % 7 == 0;
    return id;
}

// Writes count generated presets below root.
inline void WriteGeneratedPresets(const fs::path& root, int count, uint32_t seed = 17)
{
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i)
        WritePreset(root, GeneratedId(i, random), static_cast<float>(i % 100) / 100.f);
}

} // namespace Quarvin::JuceQuarvinLib::TestSupport
