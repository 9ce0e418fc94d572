/*
 * Converts sample references and folder tables to and from portable binary archive bytes, and
 * normalises paths. Both record types go through Store and Restore; Restore turns an exception
 * into a log line and false, and its caller decides what a refused record becomes. AudioSample
 * keeps what was read and bounds it, while FilePathIndexer falls back to an empty table. Node
 * lists load through StoredNodes, and ReadShared keeps a few parsed indexers behind a mutex.
 */
#include "Interfaces/FilePathIndexer.h"
#include "Interfaces/ISamplesManager.h"

#include "CLog.h"
#include "archive/portable_binary_iarchive.hpp"
#include "archive/portable_binary_oarchive.hpp"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>

// Without tracking, Boost stores no object ids and does not merge repeated addresses. The setting
// is part of the stored layout, so changing it breaks reading of existing bytes.
BOOST_CLASS_TRACKING(Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Quarvin::WrapperLib::FilePathIndexer, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Quarvin::WrapperLib::FilePathIndexer::PathNode, boost::serialization::track_never)

namespace Quarvin::WrapperLib
{
namespace
{
// Loads the nodes framed exactly as std::vector's own serialization stores
// them (the same class header, count, item version and items), but refuses
// a count the remaining bytes cannot hold before anything is allocated.
struct StoredNodes
{
    std::vector<FilePathIndexer::PathNode>& mNodes;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        // A stored node takes at least a byte for its link and its whole name.
        constexpr boost::intmax_t kMinNodeBytes = 1 + FilePathIndexer::kNameCapacity;
        boost::serialization::collection_size_type count;
        archive >> BOOST_SERIALIZATION_NVP(count);
        boost::serialization::item_version_type itemVersion(0);
        // Archives of library version 3 or lower hold no item version; reading one there would
        // shift everything after it.
        if (boost::serialization::library_version_type(3) < archive.get_library_version())
            archive >> BOOST_SERIALIZATION_NVP(itemVersion);
        // The least node size is 1 + 260 = 261 bytes, so 1000 remaining bytes allow 3 nodes and a
        // count of 4 is refused. A negative remainder skips the check.
        const boost::intmax_t available = archive.remaining_bytes();
        if (available >= 0 && static_cast<boost::intmax_t>(static_cast<size_t>(count)) > available / kMinNodeBytes)
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
        mNodes.resize(count);
        for (FilePathIndexer::PathNode& node : mNodes)
            archive >> boost::serialization::make_nvp("item", node);
    }
};
} // namespace
} // namespace Quarvin::WrapperLib
// The macro specialises a Boost template, so it has to stand at global scope, outside the
// namespaces above.
BOOST_CLASS_TRACKING(Quarvin::WrapperLib::StoredNodes, boost::serialization::track_never)

namespace
{
template <class Record>
std::string Store(const Record& record)
{
    std::ostringstream stream(std::ios::binary);
    {
        // The inner scope destroys the archive before str() is taken, so whatever it writes on
        // destruction is included.
        portable_binary_oarchive archive(stream, 0);
        archive << record;
    }
    return stream.str();
}

// Reads a record; the text names the record in the log lines. False when
// the bytes were refused (the record may then be partly read).
template <class Record>
bool Restore(Record& record, const void* bytes, size_t size, const char* what)
{
    try
    {
        std::string copy(static_cast<const char*>(bytes), bytes ? size : 0);
        std::istringstream stream(copy, std::ios::binary);
        portable_binary_iarchive archive(stream, 0);
        archive >> record;
        return true;
    }
    catch (const boost::archive::archive_exception& e)
    {
        CLog::Log("parameters", CLog::kError, what, ", boost exception: ", e.what());
    }
    catch (const std::exception& e)
    {
        CLog::Log("parameters", CLog::kError, what, " with error : ", e.what());
    }
    catch (...)
    {
        CLog::Log("parameters", CLog::kError, what);
    }
    return false;
}
} // namespace

namespace Quarvin::JuceQuarvinLib
{

ISamplesManager::AudioSample::AudioSample(const std::string& path, int32_t indexerId, int32_t nodeIndex)
    : mIndexerId(indexerId), mNodeIndex(nodeIndex)
{
    // Longer paths are cut to 255 bytes. mPath starts zeroed, so the byte after the copy ends the
    // string.
    const size_t length = std::min(path.size(), kPathCapacity - 1);
    std::memcpy(mPath, path.data(), length);
    mLength = length;
}

ISamplesManager::AudioSample::AudioSample(const std::string& bytes) : AudioSample(bytes.data(), bytes.size()) {}

ISamplesManager::AudioSample::AudioSample(const void* bytes, size_t size) : AudioSample()
{
    Restore(*this, bytes, size, "[AudioSample]: Unable to deserialize audio sample data");
    // The stored length may exceed the array, and a refused read may stop midway: 4000 becomes 255
    // here, and the last byte is zeroed so that a C-string read ends inside mPath.
    mLength = std::min<uint64_t>(mLength, kPathCapacity - 1);
    mPath[kPathCapacity - 1] = 0;
}

std::string ISamplesManager::AudioSample::GetPath() const
{
    return std::string(mPath, static_cast<size_t>(std::min<uint64_t>(mLength, kPathCapacity - 1)));
}

std::string ISamplesManager::AudioSample::Serialize() const
{
    return Store(*this);
}

} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::WrapperLib
{

FilePathIndexer::FilePathIndexer(int32_t id, int32_t parentId, int32_t capacity)
    : mId(id), mParentId(parentId), mCapacity(capacity > 0 ? capacity : kDefaultCapacity)
{
    // Every node exists from the start with link -1 and an empty name, which is what FindNode
    // matches for an empty text.
    mNodes.resize(static_cast<size_t>(mCapacity));
}

FilePathIndexer::FilePathIndexer(const void* bytes, size_t size) : FilePathIndexer(-1, -1, kDefaultCapacity)
{
    // A failed read may already have changed some fields, so the whole object is replaced and the
    // id is -1 again.
    if (!Restore(*this, bytes, size, "[FILE PATH INDEXER]: Unable to deserialize indexer data"))
        *this = FilePathIndexer(-1, -1, kDefaultCapacity);
}

std::shared_ptr<const FilePathIndexer> FilePathIndexer::ReadShared(const void* bytes, size_t size)
{
    struct Known
    {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::shared_ptr<const FilePathIndexer>>> read;
    };
    // Never destroyed: instances closed while the library unloads may still ask.
    static auto* known = new Known;
    constexpr size_t kKept = 8;
    const std::string_view key(static_cast<const char*>(bytes), bytes ? size : 0);
    {
        // The lock is released before parsing. Two threads that miss on the same bytes may both
        // parse and add them; the earlier entry then answers later lookups.
        const std::lock_guard<std::mutex> lock(known->mutex);
        for (const auto& [stored, indexer] : known->read)
            if (stored == key)
                return indexer;
    }
    auto indexer = std::make_shared<FilePathIndexer>(-1, -1, kDefaultCapacity);
    if (!Restore(*indexer, bytes, size, "[FILE PATH INDEXER]: Unable to deserialize indexer data"))
        return std::make_shared<const FilePathIndexer>(-1, -1, kDefaultCapacity);
    const std::lock_guard<std::mutex> lock(known->mutex);
    // A hit does not move its entry, so a ninth content drops the one added first, not the one
    // least used. Callers still holding the dropped indexer keep it alive through their
    // shared_ptr.
    if (known->read.size() >= kKept)
        known->read.erase(known->read.begin());
    known->read.emplace_back(std::string(key), indexer);
    return indexer;
}


template <class Archive>
void FilePathIndexer::LoadNodes(Archive& archive)
{
    StoredNodes stored{mNodes};
    archive >> BOOST_SERIALIZATION_NVP(stored);
}

std::string FilePathIndexer::Serialize() const
{
    return Store(*this);
}

int32_t FilePathIndexer::FindNode(const std::string& text) const
{
    // A name may fill all 260 bytes with no terminator, hence the bounded strnlen below; a text of
    // 260 bytes can match, one of 261 cannot.
    if (text.size() > kNameCapacity)
        return -1;
    for (size_t i = 0; i < mNodes.size(); ++i)
    {
        const char* name = mNodes[i].mName;
        const size_t length = strnlen(name, kNameCapacity);
        if (length == text.size() && std::memcmp(name, text.data(), length) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string NormalizePath(const std::string& path)
{
    if (path.empty())
        return path;
    // Works on the text alone: the path need not exist and symbolic links are not followed.
    return std::filesystem::path(path).lexically_normal().generic_string();
}

std::string WeaklyCanonicalPath(const std::string& path)
{
    std::error_code error;
    const auto result = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    // When the file system cannot resolve the path, the lexical form is returned instead of an
    // error.
    if (error)
        return NormalizePath(path);
    return result.generic_string();
}

} // namespace Quarvin::WrapperLib
