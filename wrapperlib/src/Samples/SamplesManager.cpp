/*
 * Keeps two parameters per sample in step: the reference, a relative path with an indexer node,
 * and the processor path that the engine plays. Create reads the XML node, registers for parameter
 * and preset changes and makes the indexers. A changed reference goes through ApplyAudioSample to
 * a file path; a changed processor path goes through SetSampleFromPath back to a reference.
 * WriteParameterData raises mBusy around its edits so that they do not return as new changes.
 * CheckSampleFile decides which files may be played, and listeners are told the outcome.
 */
#include "Samples/SamplesManager.h"

#include "Params/BaseParameter.h"
#include "Samples/SamplesFolders.h"

#include "CException.h"
#include "CLog.h"
#include "LogAssert.h"
#include "SafePath.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::WrapperLib
{
namespace
{
using AudioSample = JuceQuarvinLib::ISamplesManager::AudioSample;

// Limits what AddPathToIndexer puts in use, whatever the table's capacity; SetIndexerNode does not
// look at it.
constexpr size_t kMaxNodesInUse = 16;
// Longest processor path the engine takes (its 260-byte field, terminator included).
constexpr size_t kMaxProcessorPath = 259;
// Used by ApplyAudioSample, which writes the path without a terminator. SetProcessorPath has the
// larger limit above and writes the terminator too.
constexpr size_t kMaxAppliedPath = 255;

std::string NodeName(const FilePathIndexer::PathNode& node)
{
    // strnlen stops at the field's end, so a name that fills all of it without a terminator is
    // still read within bounds.
    return std::string(node.mName, strnlen(node.mName, FilePathIndexer::kNameCapacity));
}

bool InUse(const FilePathIndexer::PathNode& node)
{
    return node.mName[0] != 0;
}

// A node is in use when it has a name; the count only follows from that.
void RecountNodes(FilePathIndexer& indexer)
{
    indexer.mCount = static_cast<int32_t>(std::count_if(indexer.mNodes.begin(), indexer.mNodes.end(), InUse));
}

// Stored capacities come from outside: never allocate beyond what was stored.
int32_t BoundedCapacity(int32_t storedCapacity, size_t storedNodes)
{
    // The bound is the larger of the stored node count and the default capacity. A stored capacity
    // of a million with three stored nodes therefore cannot give more than that bound, and zero or
    // a negative value gives the default.
    const size_t bound = std::max<size_t>(storedNodes, FilePathIndexer::kDefaultCapacity);
    if (storedCapacity <= 0)
        return FilePathIndexer::kDefaultCapacity;
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(storedCapacity), bound));
}

// The capacity stored indexer bytes give. Every instance of a project starts
// from the same stored bytes (the parameter's default): they are read once
// per process.
int32_t StoredCapacity(const uint8_t* bytes, uint32_t size)
{
    // The whole byte string is the key, so different stored bytes never share an entry. The lock
    // is not held while the bytes are parsed: two threads may both parse the same ones, which
    // costs a second entry but gives the same capacity.
    static std::mutex mutex;
    static std::vector<std::pair<std::string, int32_t>> known;
    constexpr size_t kKept = 8;
    const std::string_view key(reinterpret_cast<const char*>(bytes), size);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [stored, capacity] : known)
            if (stored == key)
                return capacity;
    }
    const FilePathIndexer stored(bytes, size);
    const int32_t capacity = BoundedCapacity(stored.mCapacity, stored.mNodes.size());
    const std::lock_guard<std::mutex> lock(mutex);
    // At most eight entries are kept and the oldest goes first. The key is copied on insertion
    // because the view points into the caller's bytes.
    if (known.size() >= kKept)
        known.erase(known.begin());
    known.emplace_back(std::string(key), capacity);
    return capacity;
}

// Errors count as "does not exist" and do not throw. The status is handed out in either case, so a
// caller can tell a file from a folder without asking the disk again.
bool SamplePathExists(const std::string& path, fs::file_status* statusOut = nullptr)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (statusOut)
        *statusOut = status;
    return !error && fs::exists(status);
}

std::string JoinSamplePath(const std::string& folder, const std::string& rest)
{
    if (folder.empty())
        return rest;
    if (rest.empty())
        return folder;
    if (folder.back() == '/')
        return folder + rest;
    return folder + "/" + rest;
}

// Gives the extension with its dot, ".wav" for "Kick.WAV". CheckSampleFile compares the result
// with mExtensions as they stand, so entries there match only in lower case and with the dot.
std::string LowerExtension(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of non-ASCII names can be.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void LogInternal(int line, const std::string& text)
{
    CLog::Log("internal", CLog::kError, text, " (", SourceBaseName(__FILE__), ":", line, ")");
}
} // namespace

// The number goes before the last extension: "/a/kick.wav" with 2 becomes "/a/kick_2.wav", and
// "/a/kick" becomes "/a/kick_2". The method does not look at the disk, so finding a free number is
// up to the caller.
std::string MakeNumberedFileName(const std::string& path, int number)
{
    const fs::path p(path);
    const std::string suffix = "_" + std::to_string(number);
    if (!p.has_extension())
        return path + suffix;
    fs::path numbered = p.parent_path() / (p.stem().string() + suffix + p.extension().string());
    return numbered.generic_string();
}

// ---------------------------------------------------------------------------
// Creation

std::unique_ptr<SamplesManager> SamplesManager::Create(xml_tools::Node* node, const std::string& /*name*/,
                                                       const SampleParamNameToId& nameToId, ISamplesHost* host,
                                                       int32_t instrumentId, bool factoryFollowsInstallation)
{
    // The checks come in a fixed order: node, parameter names, instrument, host, preset manager.
    // Listeners are registered only after all of them, so a throw from these checks leaves no
    // registration behind.
    if (node == nullptr)
        throw CException("No samplesmanager node.", "SamplesManager", __LINE__);
    std::unique_ptr<SamplesManager> manager(new SamplesManager());
    manager->mFactoryFolder = GetSamplesFolder(GetSamplesInstrumentName(instrumentId));

    SamplesManagerNode read = ReadSamplesManagerNode(node, "SamplesManager");
    // Both a missing lookup function and an unknown name end in the same exception, so the id
    // lists hold only ids that were found.
    const auto toId = [&](const std::string& paramName) {
        const uint32_t id = nameToId ? nameToId(paramName) : 0xFFFFFFFFu;
        if (id == 0xFFFFFFFFu)
            throw CException("[SAMPLES MANAGER] unknown parameter " + paramName, "operator()", __LINE__);
        return id;
    };
    for (const auto& n : read.mSettings.mIndexerParams)
        manager->mIndexerParams.push_back(toId(n));
    for (size_t k = 0; k < read.mSettings.mSampleParams.size(); ++k)
    {
        // The two lists grow together: index k in mSampleParams and mProcessorParams is the same
        // sample, and SampleIndex and ProcessorIndex rely on that.
        manager->mSampleParams.push_back(toId(read.mSettings.mSampleParams[k]));
        manager->mProcessorParams.push_back(toId(read.mSettings.mProcessorParams[k]));
    }
    manager->mUserFolderNode = -1;
    manager->mInstrumentId = instrumentId;
    manager->mFactoryFollowsInstallation = factoryFollowsInstallation;

    if (!UsesSamples(instrumentId))
        throw CException("[SamplesManager] You need to add the current instrumentId to `JuceQuarvinLib::UsesSamples`",
                         "SamplesManager", __LINE__);
    if (host == nullptr)
        throw CException("[SamplesManager] Controller not initialized", "SamplesManager", __LINE__);
    if (host->GetPresetManager() == nullptr)
        throw CException("[SamplesManager] Preset Manager not initialized", "SamplesManager", __LINE__);
    manager->mHost = host;
    manager->mPresetManager = host->GetPresetManager();
    // From here on a throw destroys the manager, whose destructor takes this registration back.
    manager->mPresetManager->AddListener(manager.get());
    // Marks the manager's own edits when they are handed to PerformEdit.
    manager->mOrigin = host->NewSourceId();
    for (uint32_t id : manager->mSampleParams)
        host->GetParameter(id).AddListener(manager.get());
    for (uint32_t id : manager->mProcessorParams)
        host->GetParameter(id).AddListener(manager.get());

    for (size_t i = 0; i < manager->mIndexerParams.size(); ++i)
    {
        uint32_t size = 0;
        const uint8_t* bytes = nullptr;
        int32_t capacity = FilePathIndexer::kDefaultCapacity;
        // Only the capacity is taken from the stored bytes here. The stored nodes are adopted
        // later, in OnCurrentPresetChanged.
        if (host->GetParameterData(manager->mIndexerParams[i], size, bytes) && size > 0 && bytes != nullptr)
            capacity = StoredCapacity(bytes, size);
        if (manager->FindIndexer(static_cast<int32_t>(i)) == nullptr)
            manager->mIndexers.push_back(std::make_unique<FilePathIndexer>(static_cast<int32_t>(i), -1, capacity));
    }
    if (manager->mIndexers.empty())
        throw CException("[SAMPLE MGR] Indexer count insufficient", "SamplesManager", __LINE__);
    int32_t factoryNode = -1;
    // The result is not checked: without a factory folder the manager still works with a user
    // folder or an extra one.
    manager->AddPathToIndexer(0, manager->mFactoryFolder, factoryNode, -1);

    manager->mExtensions = read.mExtensions.empty() ? std::vector<std::string>{".wav"} : read.mExtensions;
    manager->mExportSubfolders = read.mSettings.mExportSubfolders;
    manager->mIgnoredExportExtensions = read.mSettings.mIgnoredExportExtensions;
    manager->mIgnoredExportFolders = read.mSettings.mIgnoredExportFolders;
    manager->mFullInAppExport = read.mSettings.mFullInAppExport;
    return manager;
}

SamplesManager::~SamplesManager()
{
    // Null when Create threw before it registered, in which case there is nothing to remove.
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
    // The parameters' own registrations are left by IParamListener's destructor.
}

// May be called again with another root. The first call adds a node; later ones rewrite that node
// in place, so references that hold its index follow to the new folder.
void SamplesManager::RegisterUserSamplesFolder(const std::string& root)
{
    const std::string folder = root + "/Samples/" + GetSamplesInstrumentName(mInstrumentId);
    mUserFolder = folder;
    // Stays -1 when the indexer had no room, so the next call tries to add the folder again.
    if (mUserFolderNode == -1)
        AddPathToIndexer(0, folder, mUserFolderNode, -1);
    else
        SetIndexerNode(0, mUserFolderNode, folder, -1);
}

SampleExportHelper SamplesManager::GetExportSettings() const
{
    // Ids are turned back into names in list order, so the lists stay parallel. The result matches
    // what the XML reader gives, with the user folder added.
    SampleExportHelper settings;
    for (uint32_t id : mIndexerParams)
        settings.mIndexerParams.push_back(mHost->GetParamName(id));
    for (uint32_t id : mSampleParams)
        settings.mSampleParams.push_back(mHost->GetParamName(id));
    for (uint32_t id : mProcessorParams)
        settings.mProcessorParams.push_back(mHost->GetParamName(id));
    settings.mIgnoredExportExtensions = mIgnoredExportExtensions;
    settings.mIgnoredExportFolders = mIgnoredExportFolders;
    settings.mExportSubfolders = mExportSubfolders;
    settings.mSamplesFolder = mFactoryFolder;
    settings.mUserSamplesFolder = mUserFolder;
    settings.mFullInAppExport = mFullInAppExport;
    return settings;
}

// ---------------------------------------------------------------------------
// Indexers

FilePathIndexer* SamplesManager::FindIndexer(int32_t id) const
{
    // Searches by mId and not by position, because indexers adopted from a preset bring their own
    // ids. With equal ids the first one wins.
    for (const auto& indexer : mIndexers)
        if (indexer->mId == id)
            return indexer.get();
    return nullptr;
}

// Finds or creates the node for a folder. An existing node is reused only when its link matches as
// well. On failure nodeIndex becomes -1 for a folder that is too long or a full table, but keeps
// the caller's value when the indexer is missing or has no free node.
bool SamplesManager::AddPathToIndexer(int32_t indexerId, const std::string& folder, int32_t& nodeIndex,
                                      int32_t parentNodeIndex)
{
    FilePathIndexer* indexer = FindIndexer(indexerId);
    if (indexer == nullptr)
    {
        LogInternal(__LINE__, "Unable to find indexer with id " + std::to_string(indexerId));
        return false;
    }
    // Recounted first because the limit below depends on the count, and the nodes themselves
    // decide it.
    RecountNodes(*indexer);
    if (folder.size() > 258 || static_cast<size_t>(indexer->mCount) >= kMaxNodesInUse)
    {
        nodeIndex = -1;
        return false;
    }
    // Nodes hold the form NormalizePath returns, so the search has to use that form too.
    const std::string normal = NormalizePath(folder);
    const int32_t found = indexer->FindNode(normal);
    if (found >= 0 && indexer->mNodes[static_cast<size_t>(found)].mLink == parentNodeIndex)
    {
        nodeIndex = found;
        return true;
    }
    // A free node is one with an empty name, so searching for the empty name finds it.
    const int32_t free = indexer->FindNode(std::string());
    if (free < 0)
        return false;
    if (normal.empty())
    {
        // An empty folder names no node: the free one is reported, not taken.
        nodeIndex = free;
        return true;
    }
    auto& node = indexer->mNodes[static_cast<size_t>(free)];
    // Clearing the whole field removes what is left of an earlier, longer name. The copy stops one
    // byte short of the capacity, so the last zero stays as terminator.
    std::memset(node.mName, 0, sizeof(node.mName));
    std::memcpy(node.mName, normal.data(), std::min(normal.size(), FilePathIndexer::kNameCapacity - 1));
    node.mLink = parentNodeIndex;
    nodeIndex = free;
    RecountNodes(*indexer);
    return true;
}

// Unlike AddPathToIndexer this writes a given node and looks neither for duplicates nor for the
// limit of nodes in use. When it returns false the table is unchanged.
bool SamplesManager::SetIndexerNode(int32_t indexerId, int32_t nodeIndex, const std::string& folder,
                                    int32_t parentNodeIndex)
{
    FilePathIndexer* indexer = FindIndexer(indexerId);
    if (indexer == nullptr)
    {
        LogInternal(__LINE__, "Unable to find indexer with id " + std::to_string(indexerId));
        return false;
    }
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= indexer->mNodes.size() ||
        folder.size() > FilePathIndexer::kNameCapacity)
        return false;
    const std::string normal = NormalizePath(folder);
    // A name that does not fit with its terminator is refused here, not cut as in
    // AddPathToIndexer.
    if (normal.size() > FilePathIndexer::kNameCapacity - 1)
        return false;
    auto& node = indexer->mNodes[static_cast<size_t>(nodeIndex)];
    // Any node of the table may be written (a name puts it in use); an empty folder frees it.
    if (!InUse(node) && normal.empty())
        return true;
    std::memset(node.mName, 0, sizeof(node.mName));
    std::memcpy(node.mName, normal.data(), normal.size());
    node.mLink = parentNodeIndex;
    RecountNodes(*indexer);
    return true;
}

// Builds a node's full folder by walking from indexer to parent indexer: mLink is an index into
// the parent's nodes, and -1 ends the chain. If node "Kicks" links to node 0 of the parent and
// that is "/s", the result is "/s/Kicks". The caller's path is written only on success.
int32_t SamplesManager::ReconstructNodePath(const FilePathIndexer& start, int32_t nodeIndex, std::string& path) const
{
    const FilePathIndexer* indexer = &start;
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= indexer->mNodes.size())
        return kNodeMissing;
    std::string result;
    // A chain can loop through stored parent ids: it can be no longer than the list.
    for (size_t step = 0; step <= mIndexers.size() + 1; ++step)
    {
        const auto& node = indexer->mNodes[static_cast<size_t>(nodeIndex)];
        if (!InUse(node))
            return kNodeMissing;
        result = result.empty() ? NodeName(node) : JoinSamplePath(NodeName(node), result);
        if (node.mLink == -1)
        {
            path = result;
            return kSampleOk;
        }
        if (indexer->mParentId == -1)
            return kNoParentIndexer;
        const FilePathIndexer* parent = FindIndexer(indexer->mParentId);
        if (parent == nullptr)
            return kIndexerMissing;
        // The link may come from a stored preset, so it is checked against the parent's table
        // before the next round uses it as an index.
        if (node.mLink < 0 || static_cast<size_t>(node.mLink) >= parent->mNodes.size())
            return kNodeMissing;
        nodeIndex = node.mLink;
        indexer = parent;
    }
    // Reached when the walk has taken more steps than a chain without a loop can have.
    return kIndexerMissing;
}

// Finds the first node, in table order, whose folder contains the path. With "/s" in use,
// "/s/Kicks/a.wav" gives root "/s" and relative "Kicks/a.wav". Without a match the root is empty,
// the relative part is the whole path and the node is -1.
bool SamplesManager::MakeRelativeToIndexer(const FilePathIndexer& indexer, const std::string& canonicalPath,
                                           std::string& root, std::string& relative, int32_t& nodeIndex) const
{
    for (size_t b = 0; b < indexer.mNodes.size(); ++b)
    {
        if (!InUse(indexer.mNodes[b]))
            continue;
        std::string folder;
        if (ReconstructNodePath(indexer, static_cast<int32_t>(b), folder) != kSampleOk)
        {
            LogInternal(__LINE__, "Unable to reconstruct path " + std::to_string(b) + " for indexer " +
                                      std::to_string(indexer.mId));
            continue;
        }
        // The comparison is a plain text prefix, so the folder needs the same form as
        // canonicalPath, which both callers pass through WeaklyCanonicalPath.
        folder = WeaklyCanonicalPath(folder);
        if (folder.empty() || folder.size() > canonicalPath.size())
            continue;
        if (canonicalPath.compare(0, folder.size(), folder) != 0)
            continue;
        // The folder must end where a path component ends: /a/b does not hold /a/bc.
        const bool whole = canonicalPath.size() == folder.size() || folder.back() == '/' ||
                           canonicalPath[folder.size()] == '/';
        if (!whole)
            continue;
        root = folder;
        relative = canonicalPath.substr(folder.size());
        // The separator is removed because a relative part that starts with "/" would be refused
        // by ResolveSamplePath.
        if (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        nodeIndex = static_cast<int32_t>(b);
        return true;
    }
    root.clear();
    relative = canonicalPath;
    nodeIndex = -1;
    return false;
}

// Looks at indexer 0 alone, the one that holds the factory and user folders. When it is missing,
// the output arguments keep their values.
bool SamplesManager::SplitPathOnFactoryIndexer(const std::string& filePath, std::string& root, std::string& relative,
                                               int32_t& nodeIndex)
{
    const FilePathIndexer* indexer = FindIndexer(0);
    if (indexer == nullptr)
    {
        LogInternal(__LINE__, "Unable to find indexer 0");
        return false;
    }
    return MakeRelativeToIndexer(*indexer, WeaklyCanonicalPath(filePath), root, relative, nodeIndex);
}

// Writes the indexer and then each of its parents to their parameters, because a stored reference
// can be resolved later only if the nodes it goes through are stored too. A false result can come
// after part of the chain was written.
bool SamplesManager::StoreIndexerChain(int32_t indexerId)
{
    if (indexerId == -1)
        return false;
    // Parent ids can form a loop, so the number of rounds is bound to the number of indexers.
    for (size_t step = 0; step <= mIndexers.size(); ++step)
    {
        const FilePathIndexer* indexer = FindIndexer(indexerId);
        // The id also serves as index into mIndexerParams, so it must lie within that list.
        if (indexer == nullptr || indexerId < 0 || static_cast<size_t>(indexerId) >= mIndexerParams.size())
            return false;
        const std::string bytes = indexer->Serialize();
        WriteParameterData(mIndexerParams[static_cast<size_t>(indexerId)], bytes.data(), bytes.size());
        if (indexer->mParentId == -1)
            return true;
        indexerId = indexer->mParentId;
    }
    return false;
}

// Null bytes mean "clear the parameter" and are sent as an empty value.
void SamplesManager::WriteParameterData(uint32_t paramId, const void* bytes, size_t size)
{
    // A value that already says the same is left alone, so resolving marks
    // nothing as modified: an empty write over an all-zero path is no change.
    uint32_t currentSize = 0;
    const uint8_t* current = nullptr;
    if (mHost->GetParameterData(paramId, currentSize, current))
    {
        // The size counts as well: the same path with and without its terminator are two different
        // values.
        const bool same = currentSize == size && (size == 0 || std::memcmp(current, bytes, size) == 0);
        const bool bothEmpty =
            (bytes == nullptr || size == 0) && std::all_of(current, current + currentSize, [](uint8_t b) { return b == 0; });
        if (same || bothEmpty)
            return;
    }
    // OnParamChanged returns at once while mBusy is set, so this edit starts no second round of
    // resolving. The earlier value is restored, not cleared, because this also runs inside
    // OnParamChanged, which still needs the flag.
    const bool wasBusy = mBusy;
    mBusy = true;
    mHost->PerformEdit(mOrigin, paramId, ParamValue(bytes, bytes ? size : 0));
    mBusy = wasBusy;
}

// ---------------------------------------------------------------------------
// References

int32_t SamplesManager::SampleIndex(uint32_t sampleParamId) const
{
    // The result is the index k shared by the sample and processor lists, or -1 for a parameter
    // that is not a sample.
    const auto it = std::find(mSampleParams.begin(), mSampleParams.end(), sampleParamId);
    return it == mSampleParams.end() ? -1 : static_cast<int32_t>(it - mSampleParams.begin());
}

int32_t SamplesManager::ProcessorIndex(uint32_t processorParamId) const
{
    const auto it = std::find(mProcessorParams.begin(), mProcessorParams.end(), processorParamId);
    return it == mProcessorParams.end() ? -1 : static_cast<int32_t>(it - mProcessorParams.begin());
}

// An unknown parameter or one without data gives a default sample instead of an error.
JuceQuarvinLib::ISamplesManager::AudioSample SamplesManager::GetAudioSample(uint32_t sampleParamId)
{
    if (SampleIndex(sampleParamId) < 0)
        return AudioSample();
    uint32_t size = 0;
    const uint8_t* bytes = nullptr;
    if (!mHost->GetParameterData(sampleParamId, size, bytes))
        return AudioSample();
    return AudioSample(bytes, size);
}

// Turns a reference into a file path, trying three places in order. For "Kicks/a.wav" these are
// the folder of the reference's node, the user folder, and the extra folder. The first place where
// the file exists decides: if CheckSampleFile refuses it there, the later ones are not tried. On
// failure the path still holds the reference or the last place tried, so a listener can show it.
int32_t SamplesManager::ResolveSamplePath(const AudioSample& sample, std::string& path)
{
    const std::string relative = sample.GetPath();
    path = relative;
    if (relative.empty())
        return kNoSample;
    // Node -1 is what SetSampleFromPath stores for a file under no indexer folder; the path then
    // stands by itself. If no such file exists, the search goes on and ends without a folder for
    // node -1.
    if (sample.mNodeIndex == -1 && SamplePathExists(relative))
        return CheckSampleFile(relative);
    const FilePathIndexer* indexer = FindIndexer(sample.mIndexerId);
    if (indexer == nullptr)
        return kIndexerMissing;
    std::string folder;
    if (const int32_t status = ReconstructNodePath(*indexer, sample.mNodeIndex, folder); status != kSampleOk)
        return status;
    // A relative reference names a file under its folder, never beside or above it.
    const std::string normal = NormalizePath(relative);
    if (normal.empty() || normal.front() == '/' || normal == ".." || normal.rfind("../", 0) == 0)
    {
        LogInternal(__LINE__, "Sample reference leaves its folder: " + relative);
        return kSampleFileMissing;
    }
    path = JoinSamplePath(folder, relative);

    // The folder's own state is kept apart from the file's, so the caller learns whether the
    // folder is missing, is a file, or only lacks the sample.
    fs::file_status folderStatus;
    int32_t status = kSampleOk;
    if (!SamplePathExists(folder, &folderStatus))
        status = kRootFolderMissing;
    else if (fs::is_regular_file(folderStatus))
        status = kRootIsAFile;
    else if (!SamplePathExists(path) && mUserFolderNode != -1)
    {
        std::string userFolder;
        if (ReconstructNodePath(*indexer, mUserFolderNode, userFolder) == kSampleOk)
            path = JoinSamplePath(userFolder, relative);
    }
    // A path found in the user folder passes the same check as one from the node's folder.
    if (status == kSampleOk && SamplePathExists(path))
        return CheckSampleFile(path);
    // A downloaded pack's presets play before the pack is installed.
    if (const std::string extra = ExtraSamplesFolder(); !extra.empty())
        if (const std::string candidate = JoinSamplePath(extra, relative); SamplePathExists(candidate))
        {
            path = candidate;
            return CheckSampleFile(path, &extra);
        }
    // With a usable folder the file itself is what is missing; otherwise the folder's problem is
    // reported.
    return status == kSampleOk ? kSampleFileMissing : status;
}

std::string SamplesManager::ExtraSamplesFolder() const
{
    // The provider is optional; without one there is no extra folder.
    if (!mExtraFolderProvider)
        return {};
    std::string folder;
    try
    {
        folder = mExtraFolderProvider();
    }
    catch (const std::exception& e)
    {
        // A provider that fails counts as no extra folder, so the factory and user samples keep
        // working.
        LogInternal(__LINE__, std::string("Extra samples folder not read: ") + e.what());
        return {};
    }
    if (folder.empty())
        return {};
    // Laid out as the installation copies it into the samples folder.
    return JoinSamplePath(JoinSamplePath(folder, "Samples"), GetSamplesInstrumentName(mInstrumentId));
}

// Without a folder at hand, the other overload asks the provider itself when it needs to.
int32_t SamplesManager::CheckSampleFile(const std::string& path) const
{
    return CheckSampleFile(path, nullptr);
}

// Judges extension and location only; whether the file exists is tested by the callers that need
// it. extraFolder passes on a folder the caller has already fetched, which saves a second query,
// while null means "ask if needed".
int32_t SamplesManager::CheckSampleFile(const std::string& path, const std::string* extraFolder) const
{
    const std::string extension = LowerExtension(path);
    if (std::find(mExtensions.begin(), mExtensions.end(), extension) == mExtensions.end())
        return kExtensionRefused;
    // References and indexer folders come from presets and states: whatever
    // they say, only files of the samples folders are played.
    std::error_code error;
    // Links are resolved before the comparison, so a link inside a samples folder is judged by the
    // file it leads to.
    const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return kOutsideSamplesFolders;
    const auto isInside = [&file](const std::string& folder)
    {
        if (folder.empty())
            return false;
        const auto base = Quarvin::ResolveUnder(folder, "");
        if (!base)
            return false;
        // The relative path shows where the file lies: from "/s", "/s/a.wav" is "a.wav", while
        // "/t/a.wav" is "../t/a.wav" and fails on its first component. ResolveUnder must accept
        // the rest as well.
        const fs::path inside = file.lexically_relative(*base);
        return !inside.empty() && *inside.begin() != ".." && Quarvin::ResolveUnder(*base, inside).has_value();
    };
    // Compares with the manager's own folders and not with indexer nodes, since a preset can put
    // any folder name into a node.
    if (isInside(mFactoryFolder) || isInside(mUserFolder))
        return kSampleOk;
    // The extra folder costs a store query: asked only when both miss.
    if (isInside(extraFolder ? *extraFolder : ExtraSamplesFolder()))
        return kSampleOk;
    LogInternal(__LINE__, "Sample outside the samples folders refused: " + path);
    return kOutsideSamplesFolders;
}

// Resolves a reference and writes the resulting path to the processor parameter of the same index.
// The resolved path is returned on failure too, for the listeners.
int32_t SamplesManager::ApplyAudioSample(const AudioSample& sample, uint32_t sampleParamId, bool storeReference,
                                         std::string& path)
{
    path.clear();
    const int32_t k = SampleIndex(sampleParamId);
    if (k < 0)
        return kNotASampleParameter;
    const uint32_t processorParam = mProcessorParams[static_cast<size_t>(k)];
    const int32_t status = ResolveSamplePath(sample, path);
    if (status != kSampleOk)
    {
        // Clearing the path keeps the engine from going on with the previous sample when the new
        // reference cannot be played.
        WriteParameterData(processorParam, nullptr, 0);
        return status;
    }
    // The indexers are stored before the path and the reference that depend on them.
    if (!StoreIndexerChain(sample.mIndexerId))
        return kIndexerMissing;
    if (path.size() > kMaxAppliedPath)
    {
        WriteParameterData(processorParam, nullptr, 0);
        return kPathTooLong;
    }
    WriteParameterData(processorParam, path.data(), path.size());
    // OnParamChanged and OnCurrentPresetChanged pass false, because the reference they apply was
    // just read from this parameter.
    if (storeReference)
    {
        const std::string bytes = sample.Serialize();
        WriteParameterData(sampleParamId, bytes.data(), bytes.size());
    }
    return kSampleOk;
}

// Goes the other way from ApplyAudioSample: starts with a file, finds the indexer folder that
// holds it, and stores the reference and, when asked, the processor path.
int32_t SamplesManager::SetSampleFromPath(const std::string& filePath, uint32_t sampleParamId,
                                          bool writeProcessorPath)
{
    const std::string canonical = WeaklyCanonicalPath(filePath);

    // Deeper indexers first: a more specific folder wins over the ones it hangs from.
    std::vector<std::pair<size_t, const FilePathIndexer*>> order;
    for (const auto& indexer : mIndexers)
    {
        size_t depth = 0;
        const FilePathIndexer* current = indexer.get();
        // Counts the parents above an indexer. The limit on depth ends the walk when parent ids
        // form a loop, and a missing parent ends it through null.
        while (current && current->mParentId != -1 && depth <= mIndexers.size())
        {
            current = FindIndexer(current->mParentId);
            if (current)
                ++depth;
        }
        order.emplace_back(depth, indexer.get());
    }
    // With indexer 1 hanging from indexer 0 the depths are 1 and 0, so indexer 1 is searched
    // first. The stable sort keeps the list order among equal depths.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // The fallback keeps the whole path with node -1. It names indexer 0, because
    // StoreIndexerChain refuses an id of -1 and the reference would then not be stored.
    AudioSample reference(filePath, 0, -1);
    for (const auto& [depth, indexer] : order)
    {
        std::string root;
        std::string relative;
        int32_t node = -1;
        if (MakeRelativeToIndexer(*indexer, canonical, root, relative, node))
        {
            reference = AudioSample(relative, indexer->mId, node);
            break;
        }
    }
    const int32_t k = SampleIndex(sampleParamId);
    if (k >= 0 && StoreIndexerChain(reference.mIndexerId))
    {
        const std::string bytes = reference.Serialize();
        WriteParameterData(sampleParamId, bytes.data(), bytes.size());
    }
    if (k < 0)
        return writeProcessorPath ? kNotASampleParameter : kSampleOk;
    if (!writeProcessorPath)
    {
        // The caller wrote what the engine plays (a sample browser's pick):
        // the views learn it as well.
        TellListeners(sampleParamId, filePath.empty() ? kNoSample : kSampleOk, filePath);
        return kSampleOk;
    }
    const uint32_t processorParam = mProcessorParams[static_cast<size_t>(k)];
    // An empty path means that the sample was removed: the engine's path is cleared and the
    // listeners are told so.
    if (filePath.empty())
    {
        WriteParameterData(processorParam, nullptr, 0);
        TellListeners(sampleParamId, kNoSample, filePath);
        return kNoSample;
    }
    const int32_t status = SetProcessorPath(filePath, processorParam);
    // Its own writes tell no one: the views learn what the part plays now.
    // A refused file is only stored, and what the part played is gone: the
    // caller says why.
    if (status == kSampleOk)
        TellListeners(sampleParamId, status, filePath);
    return status;
}

// Writes the path with its terminator, so the longest accepted one takes 259 + 1 = 260 bytes. A
// path that is too long or refused clears the parameter, so the engine does not keep the previous
// file.
int32_t SamplesManager::SetProcessorPath(const std::string& path, uint32_t paramId)
{
    if (path.size() > kMaxProcessorPath)
    {
        WriteParameterData(paramId, nullptr, 0);
        return kPathTooLong;
    }
    // The engine plays what this names: only a sample of the samples folders.
    if (const int32_t status = CheckSampleFile(path); status != kSampleOk)
    {
        WriteParameterData(paramId, nullptr, 0);
        return status;
    }
    WriteParameterData(paramId, path.c_str(), path.size() + 1);
    return kSampleOk;
}

// ---------------------------------------------------------------------------
// Notifications

void SamplesManager::TellListeners(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    // A listener may leave the set while it is told.
    const std::set<ISamplesManager::IListener*> listeners = mListeners;
    // Goes through the copy but asks the live set before each call, so a listener removed by an
    // earlier one is not called. One added meanwhile is not told this time.
    for (ISamplesManager::IListener* listener : listeners)
        if (mListeners.count(listener))
            listener->OnSampleStatusChanged(sampleParamId, status, path);
}

// Entry point for changes from outside. mBusy stays set until the listeners have been told, so
// changes reported here in the meantime are ignored.
void SamplesManager::OnParamChanged(uint32_t paramId, const ParamValue& /*value*/, ParamChangeOrigin /*origin*/)
{
    if (mBusy)
        return;
    mBusy = true;
    try
    {
        if (SampleIndex(paramId) >= 0)
        {
            std::string path;
            const int32_t status = ApplyAudioSample(GetAudioSample(paramId), paramId, false, path);
            TellListeners(paramId, status, path);
        }
        else if (const int32_t k = ProcessorIndex(paramId); k >= 0)
            OnProcessorPathChanged(static_cast<size_t>(k));
    }
    catch (...)
    {
        // Without this reset an exception would leave the flag set, and later parameter changes
        // would be ignored.
        mBusy = false;
        throw;
    }
    mBusy = false;
}

// Brings the reference in line with a processor path set from outside. The path is first completed
// and checked, then compared with what the stored reference resolves to. The reference is replaced
// only when the two name different files.
void SamplesManager::OnProcessorPathChanged(size_t k)
{
    const uint32_t processorParam = mProcessorParams[k];
    const uint32_t sampleParam = mSampleParams[k];
    uint32_t size = 0;
    const uint8_t* bytes = nullptr;
    std::string text;
    // The value may carry a terminator and more bytes after it; the text ends at the first zero or
    // at the value's size.
    if (mHost->GetParameterData(processorParam, size, bytes) && bytes != nullptr)
        text.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
    const AudioSample reference = GetAudioSample(sampleParam);
    // A path without a leading "/" is taken as relative to the factory folder: "Kicks/a.wav" with
    // factory folder "/f" becomes "/f/Kicks/a.wav".
    const bool relative = !text.empty() && text.front() != '/';
    if (relative)
        text = JoinSamplePath(mFactoryFolder, text);
    // A host or a state may name any file: the engine gets none outside the samples folders.
    if (!text.empty() && CheckSampleFile(text) != kSampleOk)
    {
        WriteParameterData(processorParam, nullptr, 0);
        return;
    }
    std::string resolved;
    const int32_t status = ResolveSamplePath(reference, resolved);
    // The last argument asks for a write-back only when the path was relative. An absolute one is
    // already in the parameter in the form the engine needs.
    if (status != kSampleOk || WeaklyCanonicalPath(resolved) != WeaklyCanonicalPath(text))
        SetSampleFromPath(text, sampleParam, relative);
    else if (relative && text.size() <= kMaxProcessorPath)
        mHost->PerformEdit(kOriginProcessor, processorParam, ParamValue(text.c_str(), text.size() + 1));
}

// Rebuilds the indexers from the preset's parameters, puts the installation's own folders back,
// and then applies each sample. The samples come last because resolving one may go through several
// indexers, which must all be in place.
void SamplesManager::OnCurrentPresetChanged()
{
    // The user folder's name is saved first, since the loop below replaces the table that holds
    // it.
    std::string userFolder;
    if (mUserFolderNode != -1)
        if (const FilePathIndexer* indexer0 = FindIndexer(0);
            indexer0 && static_cast<size_t>(mUserFolderNode) < indexer0->mNodes.size() &&
            InUse(indexer0->mNodes[static_cast<size_t>(mUserFolderNode)]))
            userFolder = NodeName(indexer0->mNodes[static_cast<size_t>(mUserFolderNode)]);

    for (size_t i = 0; i < mIndexerParams.size() && i < mIndexers.size(); ++i)
    {
        uint32_t size = 0;
        const uint8_t* bytes = nullptr;
        mHost->GetParameterData(mIndexerParams[i], size, bytes);
        const std::shared_ptr<const FilePathIndexer> shared = FilePathIndexer::ReadShared(bytes, bytes ? size : 0);
        const FilePathIndexer& stored = *shared;
        const int32_t capacity = BoundedCapacity(stored.mCapacity, stored.mNodes.size());
        std::unique_ptr<FilePathIndexer> adopted;
        bool storedNodesInUse = false;
        // A negative id is treated as nothing usable stored: the indexer starts empty, with its
        // position as id and no parent.
        if (stored.mId < 0)
            adopted = std::make_unique<FilePathIndexer>(static_cast<int32_t>(i), -1, capacity);
        else
        {
            adopted = std::make_unique<FilePathIndexer>(stored.mId, stored.mParentId, capacity);
            // The two tables can differ in size, so only the nodes that fit both are copied.
            const size_t copied = std::min(stored.mNodes.size(), adopted->mNodes.size());
            std::copy_n(stored.mNodes.begin(), copied, adopted->mNodes.begin());
            // Stored names may fill the field without a terminator, so the last byte is set to
            // zero before the names are used.
            for (auto& node : adopted->mNodes)
                node.mName[FilePathIndexer::kNameCapacity - 1] = 0;
            RecountNodes(*adopted);
            storedNodesInUse = adopted->mCount > 0;
        }
        mIndexers[i] = std::move(adopted);
        // A preset may have been saved where the factory folder was elsewhere. Node 0 is therefore
        // overwritten with this installation's folder, and references to node 0 then resolve here.
        // An empty table gets the folder as a new node.
        if (i == 0 && mFactoryFollowsInstallation)
        {
            int32_t node = -1;
            if (storedNodesInUse)
                SetIndexerNode(0, 0, mFactoryFolder, -1);
            else
                AddPathToIndexer(0, mFactoryFolder, node, -1);
        }
    }
    // The preset's nodes may have taken the old place, so the user folder can get another index,
    // and mUserFolderNode is updated with it.
    if (!userFolder.empty())
        AddPathToIndexer(0, userFolder, mUserFolderNode, -1);

    for (uint32_t sampleParam : mSampleParams)
    {
        std::string path;
        // The references themselves are not written back; the processor paths and indexers are
        // written only where they differ.
        const int32_t status = ApplyAudioSample(GetAudioSample(sampleParam), sampleParam, false, path);
        TellListeners(sampleParam, status, path);
    }
}

// Resolves the references again and reports the result without writing a parameter, so the preset
// is not marked as modified. This suits a change on disk, such as files that appeared or went
// away, but the processor paths keep their values.
void SamplesManager::RefreshAllSamples()
{
    for (uint32_t sampleParam : mSampleParams)
    {
        std::string path;
        const int32_t status = ResolveSamplePath(GetAudioSample(sampleParam), path);
        TellListeners(sampleParam, status, path);
    }
}

} // namespace Quarvin::WrapperLib
