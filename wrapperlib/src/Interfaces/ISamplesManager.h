#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// What widgets, the sample browser and the preset export see of the samples
// manager. Everything runs on the message thread.
class ISamplesManager
{
public:
    // Sample status codes; 0 and 9 mean nothing is missing.
    enum SampleStatus : int32_t
    {
        kSampleOk = 0,
        kNotASampleParameter = 1,
        kIndexerMissing = 2,
        kNodeMissing = 3,
        kRootFolderMissing = 4,
        kRootIsAFile = 5,
        kSampleFileMissing = 6,
        kExtensionRefused = 7,
        kNoParentIndexer = 8,
        kNoSample = 9,
        kPathTooLong = 10,
        // The file lies outside the factory and user samples folders.
        kOutsideSamplesFolders = 11,
    };

    // A reference to a sample file, stored as the bytes of a data parameter.
    struct AudioSample
    {
        static constexpr size_t kPathCapacity = 256;

        AudioSample() : AudioSample(std::string(), -1, -1) {}
        AudioSample(const std::string& path, int32_t indexerId, int32_t nodeIndex);
        // Reads stored bytes; never throws (logs and keeps what was read).
        explicit AudioSample(const std::string& bytes);
        AudioSample(const void* bytes, size_t size);

        std::string GetPath() const;
        std::string Serialize() const;

        template <class Archive>
        void serialize(Archive& archive, const unsigned int /*version*/)
        {
            for (char& c : mPath)
                archive & c;
            archive & mLength;
            archive & mIndexerId;
            archive & mNodeIndex;
        }

        char mPath[kPathCapacity] = {};
        uint64_t mLength = 0;
        int32_t mIndexerId = -1;
        int32_t mNodeIndex = -1;
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path) = 0;
        // The manager is going away (a part switched instrument): forget it.
        virtual void OnSamplesManagerDeleted() {}
    };

    virtual ~ISamplesManager()
    {
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->OnSamplesManagerDeleted();
    }
    virtual bool AddPathToIndexer(int32_t indexerId, const std::string& folder, int32_t& nodeIndex,
                                  int32_t parentNodeIndex) = 0;
    virtual bool SplitPathOnFactoryIndexer(const std::string& filePath, std::string& root, std::string& relative,
                                           int32_t& nodeIndex) = 0;
    virtual int32_t ResolveSamplePath(const AudioSample& sample, std::string& path) = 0;
    virtual bool SetIndexerNode(int32_t indexerId, int32_t nodeIndex, const std::string& folder,
                                int32_t parentNodeIndex) = 0;
    virtual int32_t ApplyAudioSample(const AudioSample& sample, uint32_t sampleParamId, bool storeReference,
                                     std::string& path) = 0;
    virtual int32_t SetSampleFromPath(const std::string& filePath, uint32_t sampleParamId,
                                      bool writeProcessorPath) = 0;
    virtual int32_t SetProcessorPath(const std::string& path, uint32_t paramId) = 0;
    virtual std::string GetFactorySamplesFolder() = 0;
    // The user's own samples folder (user banks, imports); empty when there is none apart.
    virtual std::string GetUserSamplesFolder() { return {}; }
    virtual AudioSample GetAudioSample(uint32_t sampleParamId) = 0;
    virtual const std::vector<uint32_t>& GetSampleParameters() const = 0;
    virtual const std::vector<std::string>& GetSampleExtensions() const = 0;

    // The instrument's factory samples folder; empty when there is none.
    static std::string GetSamplesFolder(const std::string& instrumentName);

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

protected:
    std::set<IListener*> mListeners;
};

} // namespace Quarvin::JuceQuarvinLib
