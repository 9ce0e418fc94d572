#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

// A small table of sample folders; sample references name a node of it.
class FilePathIndexer
{
public:
    static constexpr size_t kNameCapacity = 260;
    static constexpr int32_t kDefaultCapacity = 16;

    struct PathNode
    {
        int32_t mLink = -1;
        char mName[kNameCapacity] = {};

        template <class Archive>
        void serialize(Archive& archive, const unsigned int /*version*/)
        {
            archive & mLink;
            for (char& c : mName)
                archive & c;
        }
    };

    FilePathIndexer(int32_t id, int32_t parentId, int32_t capacity);
    // Reads stored bytes; never throws. An id still -1 afterwards means
    // nothing usable was stored.
    FilePathIndexer(const void* bytes, size_t size);
    virtual ~FilePathIndexer() = default;
    // The same read, shared: every new instance reads the same stored
    // indexers, so a content read once is kept for the process (the last
    // few). Refused bytes are read (and logged) again each time.
    static std::shared_ptr<const FilePathIndexer> ReadShared(const void* bytes, size_t size);

    std::string Serialize() const;
    // First node whose name equals the text (the first free node for "").
    int32_t FindNode(const std::string& text) const;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        archive & mCount;
        archive & mId;
        archive & mParentId;
        archive & mCapacity;
        if constexpr (Archive::is_loading::value)
            LoadNodes(archive);
        else
            archive & mNodes;
    }
    // Reads mNodes as the vector's own loader does, but refuses a count the
    // remaining bytes cannot hold before anything is allocated.
    template <class Archive>
    void LoadNodes(Archive& archive);

    int32_t mCount = 0;
    int32_t mId = -1;
    int32_t mParentId = -1;
    int32_t mCapacity = kDefaultCapacity;
    std::vector<PathNode> mNodes;
};

// Lexically normal form of a path ("/a/b/../c/./d" -> "/a/c/d").
std::string NormalizePath(const std::string& path);
// Canonical form of the existing leading part, then the normalised rest.
std::string WeaklyCanonicalPath(const std::string& path);

} // namespace Quarvin::WrapperLib
