#pragma once
// The samples manager of one processor slot: keeps the path indexers, turns
// file paths into sample references and back, publishes full paths to the
// engine through the processor path parameters and reports each sample's
// status. Message thread only.

#include "Interfaces/FilePathIndexer.h"
#include "Interfaces/ISamplesManager.h"
#include "Params/ParamValue.h"
#include "Preset/IPresetManager.h"
#include "Samples/SampleExportHelper.h"
#include "actions/IParamAction.h"
#include "xml_tools.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseParameter;

// What the manager needs of the plug-in controller.
class ISamplesHost
{
public:
    virtual ~ISamplesHost() = default;
    // Throws std::out_of_range for an unknown id.
    virtual BaseParameter& GetParameter(uint32_t id) = 0;
    // The parameter's current bytes, not copied; false for an unknown id.
    virtual bool GetParameterData(uint32_t id, uint32_t& size, const uint8_t*& data) = 0;
    virtual void PerformEdit(int32_t origin, uint32_t id, const ParamValue& value) = 0;
    // A fresh origin tag for a listener's own writes.
    virtual int32_t NewSourceId() = 0;
    // Null before initialisation.
    virtual JuceQuarvinLib::IPresetManager* GetPresetManager() = 0;
    virtual std::string GetParamName(uint32_t id) = 0;
};

using SampleParamNameToId = std::function<uint32_t(const std::string&)>;

class SamplesManager final : public JuceQuarvinLib::ISamplesManager,
                             public JuceQuarvinLib::IPresetManager::IListener,
                             public IParamAction
{
public:
    // Throws CException for a bad node, an instrument that does not use
    // samples or a host without a preset manager.
    static std::unique_ptr<SamplesManager> Create(xml_tools::Node* node, const std::string& name,
                                                  const SampleParamNameToId& nameToId, ISamplesHost* host,
                                                  int32_t instrumentId, bool factoryFollowsInstallation);
    ~SamplesManager() override;

    // Keeps the host adapter alive as long as the manager.
    void AdoptHost(std::unique_ptr<ISamplesHost> host) { mOwnedHost = std::move(host); }
    // root + "/Samples/" + the instrument's name becomes the user folder node of indexer 0.
    void RegisterUserSamplesFolder(const std::string& root);
    // Answers the folder of a pack that is downloaded but not installed (or
    // empty); its "Samples/<instrument>" folder is searched after the factory
    // and user folders, and its files may play.
    using ExtraFolderProvider = std::function<std::string()>;
    void SetExtraFolderProvider(ExtraFolderProvider provider) { mExtraFolderProvider = std::move(provider); }
    // Resolves every sample and tells the listeners; writes nothing.
    void RefreshAllSamples();
    SampleExportHelper GetExportSettings() const;

    // ---- ISamplesManager
    bool AddPathToIndexer(int32_t indexerId, const std::string& folder, int32_t& nodeIndex,
                          int32_t parentNodeIndex) override;
    bool SplitPathOnFactoryIndexer(const std::string& filePath, std::string& root, std::string& relative,
                                   int32_t& nodeIndex) override;
    int32_t ResolveSamplePath(const AudioSample& sample, std::string& path) override;
    bool SetIndexerNode(int32_t indexerId, int32_t nodeIndex, const std::string& folder,
                        int32_t parentNodeIndex) override;
    int32_t ApplyAudioSample(const AudioSample& sample, uint32_t sampleParamId, bool storeReference,
                             std::string& path) override;
    int32_t SetSampleFromPath(const std::string& filePath, uint32_t sampleParamId, bool writeProcessorPath) override;
    int32_t SetProcessorPath(const std::string& path, uint32_t paramId) override;
    std::string GetFactorySamplesFolder() override { return mFactoryFolder; }
    std::string GetUserSamplesFolder() override { return mUserFolder; }
    AudioSample GetAudioSample(uint32_t sampleParamId) override;
    const std::vector<uint32_t>& GetSampleParameters() const override { return mSampleParams; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }

    // ---- IPresetManager::IListener
    void OnPresetManagerChanged() override {}
    // Adopts the indexers stored in the applied preset and resolves every sample again.
    void OnCurrentPresetChanged() override;

    // ---- IParamListener
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

    // ---- Indexer chain
    int32_t ReconstructNodePath(const FilePathIndexer& indexer, int32_t nodeIndex, std::string& path) const;
    bool MakeRelativeToIndexer(const FilePathIndexer& indexer, const std::string& canonicalPath, std::string& root,
                               std::string& relative, int32_t& nodeIndex) const;
    bool StoreIndexerChain(int32_t indexerId);
    void WriteParameterData(uint32_t paramId, const void* bytes, size_t size);

    // ---- Sample export and import with presets (no manager needed)
    struct ExportRecord
    {
        std::string mSource;
        std::string mDestination;
        std::string mBaseFolder;
    };
    struct ImportEntry
    {
        std::string mName;
        std::string mContent;
        std::string mDataFile;  // the content's file, when it is not held
    };
    // Lists the sample files of the preset and points its references at their names in the export.
    static void ExportSamples(JuceQuarvinLib::PresetData& preset, std::vector<ExportRecord>& records,
                              const SampleExportHelper& settings, const std::string& namePrefix, bool inApp);
    // Chooses where each imported sample lands in the samples folder; entries that need not be
    // written are removed, the others get the full path to write to.
    // Once stop is set it ends early, leaving the rest of the entries as
    // they are.
    static void ImportSamplesFromArchive(JuceQuarvinLib::PresetData& preset, std::vector<ImportEntry>& entries,
                                         const SampleExportHelper& settings, const std::string& namePrefix,
                                         const std::atomic<bool>* stop = nullptr);

    // The import for the preset bundle's hook, whose files stay relative to
    // the folder they are written under (the settings' samples folder).
    static void ImportSamplesIntoBundleFiles(JuceQuarvinLib::PresetData& preset,
                                             std::vector<JuceQuarvinLib::FileToImport>& files,
                                             const SampleExportHelper& settings, const std::string& namePrefix,
                                             const std::atomic<bool>* stop = nullptr);

    // kSampleOk for an existing file with a sample extension inside the
    // factory, the user or the extra samples folder.
    int32_t CheckSampleFile(const std::string& path) const;

    // Read access for tests and the export.
    const std::vector<std::unique_ptr<FilePathIndexer>>& GetIndexers() const { return mIndexers; }
    const std::vector<uint32_t>& GetProcessorPathParameters() const { return mProcessorParams; }
    const std::vector<uint32_t>& GetIndexerParameters() const { return mIndexerParams; }
    int32_t GetUserFolderNode() const { return mUserFolderNode; }

private:
    SamplesManager() = default;

    FilePathIndexer* FindIndexer(int32_t id) const;
    int32_t SampleIndex(uint32_t sampleParamId) const;
    int32_t ProcessorIndex(uint32_t processorParamId) const;
    void TellListeners(uint32_t sampleParamId, int32_t status, const std::string& path);
    void OnProcessorPathChanged(size_t k);
    // The extra folder's samples of this instrument, or empty.
    std::string ExtraSamplesFolder() const;
    // As the public form; the extra folder, when the caller already has it,
    // saves asking the store for it again.
    int32_t CheckSampleFile(const std::string& path, const std::string* extraFolder) const;

    std::unique_ptr<ISamplesHost> mOwnedHost;
    ISamplesHost* mHost = nullptr;
    JuceQuarvinLib::IPresetManager* mPresetManager = nullptr;
    int32_t mOrigin = 0;
    std::vector<std::unique_ptr<FilePathIndexer>> mIndexers;
    std::vector<uint32_t> mIndexerParams;
    std::vector<uint32_t> mSampleParams;
    std::vector<uint32_t> mProcessorParams;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    bool mFullInAppExport = false;
    std::string mFactoryFolder;
    std::string mUserFolder;
    ExtraFolderProvider mExtraFolderProvider;
    int32_t mUserFolderNode = -1;
    int32_t mInstrumentId = 0;
    bool mFactoryFollowsInstallation = true;
    bool mBusy = false;
    // Names of the parameters (for the export settings).
    std::vector<std::string> mIndexerParamNames;
    std::vector<std::string> mSampleParamNames;
    std::vector<std::string> mProcessorParamNames;
};

// "x/a.wav", 3 -> "x/a_3.wav"; without an extension the suffix ends the path.
std::string MakeNumberedFileName(const std::string& path, int number);

} // namespace Quarvin::WrapperLib
