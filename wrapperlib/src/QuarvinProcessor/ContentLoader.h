#pragma once

#include "MultiThreadLoader.h"
#include "ReadBudget.h"
#include "Params/ParameterDescriptors.h"
#include "xml_tools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::WrapperLib
{

class ContentLoader;

// The tables of one read of a processor contents file.
struct ProcessorContents
{
    std::unordered_map<std::string, ItemList*> mItemLists;
    std::map<std::string, double> mDoubleConstants;
    std::map<std::string, std::string> mStringConstants;
    std::map<std::string, std::unique_ptr<xml_tools::XmlFileDocument>> mLoadedFiles;
    std::string mFilePath;
    InstrumentParamDesc* mDescriptors = nullptr;
    ContentLoader* mLoader = nullptr;
    xml_tools::Node* mRootNode = nullptr;
    // Canonical paths of the files being read, outermost first: an include
    // found again in this chain is a cycle.
    std::vector<std::string> mIncludeChain;
    // Blocks, list entries and includes of this read.
    ReadBudget mBudget;
};

// Reads one processor contents file into the descriptor table of a slot
// (and, for the main slot, registers the engine processors). Run through
// MultiThreadLoader::LoadOnce, so each file is read once per process.
class ContentLoader : public MultiThreadLoader
{
public:
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(InstrumentParamDesc* descriptors, bool readingVst, bool isMainSlot,
                                bool allowAssignableInternalParam, bool midiAssignableByDefault);
        virtual ~ParametersParsingHelper() = default;
        // Called with every descriptor read from a "param" element, before its insertion.
        virtual void OnParameterRead(ParamDescriptor& /*descriptor*/, const xml_tools::Node* /*node*/) {}

        uint32_t InsertDescriptor(const ParamDescriptor& descriptor);
        uint32_t InsertDescriptor(ParamDescriptor&& descriptor);

        InstrumentParamDesc* mDescriptors;
        std::unordered_map<const xml_tools::Node*, uint64_t> mParamCounts;
        bool mReadingVst;
        bool mIsMainSlot;
        bool mAutomatableAllowed = true;
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        std::string mProcessorName;

    private:
        void Check(ParamDescriptor& descriptor);
    };

    // The seven mapping attributes of an element, each possibly absent.
    struct MappingAttributes
    {
        const xml_tools::Attribute* mMapping = nullptr;
        const xml_tools::Attribute* mMin = nullptr;
        const xml_tools::Attribute* mMax = nullptr;
        const xml_tools::Attribute* mPrecision = nullptr;
        const xml_tools::Attribute* mPrecisionFinetune = nullptr;
        const xml_tools::Attribute* mFlipped = nullptr;
        const xml_tools::Attribute* mTable = nullptr;
    };

    ContentLoader(uint32_t slotIndex, const std::vector<std::string>& controllerNames);
    ~ContentLoader() override;

    // The read: 1 when the file was read and checked, 2 when it failed.
    // The context is a std::string* (may be null).
    virtual int ReadContent(void* context);
    virtual MappingTools::PotardMappingVariant CreateMappingFromTag(const std::string& tag, ProcessorContents& contents);
    virtual void ReadExtraTables(ProcessorContents& /*contents*/) {}
    virtual std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(
        InstrumentParamDesc* descriptors, bool readingVst, bool isMainSlot, bool allowAssignableInternalParam,
        bool midiAssignableByDefault);

    // Reads a file directly, outside the load-once cache (tools, tests, benchmarks).
    int ReadFile(const std::string& path, const std::string& context = {});

    InstrumentParamDesc& GetInstrumentParamDesc() const;
    uint32_t GetSlotIndex() const { return mSlotIndex; }
    const std::string& GetProcessorName() const { return mProcessorName; }
    const std::string& GetReadArgument() const { return mReadArgument; }
    ProcessorContents& GetContents() { return mContents; }

    // Sections, blocks and included files.
    void ReadParamsTags(xml_tools::Node* section, ProcessorContents& contents, ParametersParsingHelper& helper);
    void ReadAndInsertParamsTags(xml_tools::Node* section, ProcessorContents& contents,
                                 ParametersParsingHelper& helper, const std::string& namePrefix,
                                 const std::string& displayNamePrefix, const std::string& engineNamePrefix,
                                 bool useUnderscore, bool noEngineNamePrefix);
    uint64_t CountParameters(xml_tools::Node* element, ParametersParsingHelper& helper, ProcessorContents& contents);
    xml_tools::XmlFileDocument* LoadIncludedParametersFile(xml_tools::Node* includeNode, ProcessorContents& contents,
                                                           std::string& canonicalPath);
    static ItemList* GetBlockItemList(ProcessorContents& contents, const std::string& listName,
                                      const std::string& blockName, int64_t nbBlock);

    // One parameter element.
    ParamDescriptor ReadParamTag(xml_tools::Node* node, ProcessorContents& contents, bool isVst,
                                 const std::string& namePrefix, const std::string& displayNamePrefix,
                                 const std::string& engineNamePrefix, bool useUnderscore, bool noEngineNamePrefix,
                                 const std::string& defaultProcessorName, bool allowAssignableInternalParam,
                                 bool midiAssignableByDefault);

    // Block index substitution and range lists.
    static std::string ReplaceBlockIndex(const std::string& text, const std::string& referenceName, int32_t offset);
    static ItemList* GetPrecomputedFromToList(ItemList* target, xml_tools::Node* rangeNode,
                                              const std::string& ownerName, ProcessorContents& contents,
                                              int64_t& nextValue);

    // Constants, item lists and mapping tables.
    static bool ParseConstants(xml_tools::Node* firstNode, ProcessorContents& contents);
    static void ReadItemLists(xml_tools::Node* parent, ProcessorContents& contents, bool clearFirst);
    static ItemList* ReadUnversionnedItemList(xml_tools::Node* listNode, ProcessorContents& contents,
                                              const std::string& listName, bool processorValuesRequired);
    static void ReadMappingTables(xml_tools::Node* firstNode, ProcessorContents& contents);

    // Mapping attributes.
    static std::optional<MappingTools::PotardMappingVariant> ReadMappingAttributes(xml_tools::Node* node,
                                                                                  const std::string& paramName,
                                                                                  ProcessorContents& contents);
    static std::optional<MappingTools::PotardMappingVariant> BuildMappingFromAttributes(
        const std::string& tagName, const MappingAttributes& attributes, const std::string& paramName,
        ProcessorContents& contents);

    // Parameters the reader adds by itself, and the checks after the read.
    void AddReservedVstParameters(ParametersParsingHelper& helper);
    void AddBuiltInInternalParameters(ParametersParsingHelper& helper);
    static ParamDescriptor MakeProgramChangeDescriptor(ParametersParsingHelper& helper, uint32_t channel);
    bool CheckQuarvinMandatoryParameterDescriptors();

protected:
    int Load(void* context) override { return ReadContent(context); }

    uint32_t mSlotIndex;
    std::vector<std::string> mControllerNames;
    ProcessorContents mContents;
    std::string mReadArgument;
    std::string mProcessorName;
    bool mToneHallParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;

private:
    void ReadRootAndProcessors(xml_tools::Node* root);
    void WalkIncludedFile(xml_tools::Node* includeNode, ProcessorContents& contents, ParametersParsingHelper& helper);
};

} // namespace Quarvin::WrapperLib
