#pragma once
// The shell's handle on one engine processor: creates, initialises and runs
// it (directly, or in fixed blocks through a Rebufferizer), keeps its info
// record and parameter tables, and converts values between host and engine.

#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/Rebufferizer.h"
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarvin
{
class SharedLibrary;
}

namespace Quarvin::WrapperLib
{
struct ParamDescriptor;

// What a value conversion needs to know of a parameter description.
struct SParamConversion
{
    uint32_t mEngineParamId = 0xFFFFFFFFu;
    std::string_view mName;
    bool mHasProcessorValues = false;
    uint32_t mItemCount = 0;                   // item names of a list parameter
    const int32_t* mProcessorValues = nullptr; // one per item when mHasProcessorValues
    uint32_t mProcessorValueCount = 0;
};

// (pre-processor factory or none, processor factory or none); not owned here.
struct SFactoryPair
{
    Processor::IProcessorFactory* mPreProcessor = nullptr;
    Processor::IProcessorFactory* mProcessor = nullptr;
};

class PlugInHandler : public Processor::IProcessorHandler
{
public:
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kFeedbackLength = 4096;

    PlugInHandler(std::string name, Processor::IProcessorFactory* factory);
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // Engine side.
    void Log(const char* text, int32_t severity) override;
    void DumpData(const void* data, uint64_t size) override;

    virtual ~PlugInHandler();
    virtual void Reset();
    virtual bool Process(Processor::SProcessData* data);
    virtual bool PreProcess(Processor::SProcessData* data);
    virtual bool SetUpProcessing(const Processor::SProcessSetup* setup);
    virtual bool SetFixedBlockSize(Processor::SOptionalBlockSize size);
    virtual bool Initialize(bool forceVersion1);
    virtual bool Terminate();
    virtual bool SetParameterValue(uint32_t id, float value);
    virtual bool GetParameterValue(uint32_t id, float* value);
    virtual bool SetData(uint32_t id, const void* data, uint32_t* size);
    virtual bool GetData(uint32_t id, void* buffer, uint32_t* size);
    const Processor::SProcessorInfo* GetInfo() const { return &mInfo; }

    // Loads an engine library and its factories; none on failure.
    // readable: the caller found the file readable in this same set-up.
    static SFactoryPair LoadPlugIn(SharedLibrary& library, const std::string& path, bool readable = false);

    bool CreateParameterPacket(const SParamConversion& desc, Processor::ParameterPacket& packet, float normalized);
    float ScaleIProcessorValueToParam(const SParamConversion& desc, float engineValue);
    bool CreateParameterPacket(const ParamDescriptor& desc, Processor::ParameterPacket& packet, float normalized);
    float ScaleIProcessorValueToParam(const ParamDescriptor& desc, float engineValue);
    bool FindParamIdByName(std::string_view name, uint32_t& id) const;
    uint32_t GetLatency();

    bool IsInitialized() const { return mIsInitialized; }
    const std::string& GetName() const { return mName; }
    Processor::IProcessor* GetProcessor() const { return mProcessor; }
    float** GetFeedbackBuffers() { return mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data(); }
    // Off the audio thread, before blocks of up to samples frames: the front
    // of every stream is written once, so that the audio thread's writes
    // there take no first-touch page fault.
    void PrepareFeedback(uint32_t samples) noexcept;
    uint32_t GetFeedbackNumber() const { return mInfo.mFeedbackNumber; }
    uint32_t GetParamIdBase() const { return mParamIdBase; }
    // Looked up by a view of the name: binding an instance asks once per
    // parameter, and a key built for each ask would allocate for the longer names.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    using IdsByName = std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>>;
    const IdsByName& GetParamIdsByName() const { return mTables->mIdsByName; }
    // The tables themselves, to tell whether two handlers read the same ones.
    std::shared_ptr<const void> GetParamTables() const { return mTables; }
    const std::unordered_map<uint32_t, Processor::SParameterInfo>& GetParamInfos() const { return mTables->mInfos; }

    // What an engine reports of its parameters, by id and by name.
    struct ParamTables
    {
        std::unordered_map<uint32_t, Processor::SParameterInfo> mInfos;
        IdsByName mIdsByName;
    };
    Rebufferizer& GetRebufferizer() { return mRebufferizer; }

protected:
    bool InitializeProcessor(Processor::IProcessor* processor, Rebufferizer& rebufferizer, bool forceVersion1,
                             bool clearMaps);
    bool ProcessRebufferized(Processor::IProcessor* processor, Rebufferizer& rebufferizer,
                             Processor::SProcessData* data, bool useProcessBlock);
    void SendToEngineHandler(Processor::IProcessor* processor, const char* text);

    Processor::IProcessor* mProcessor = nullptr;
    std::string mName;
    // Read-only once set: every handler of an engine that reports the same
    // parameters shares one copy in the process.
    std::shared_ptr<const ParamTables> mTables;
    bool mIsInitialized = false;
    Processor::SProcessorInfo mInfo;
    Rebufferizer mRebufferizer;
    // kFeedbackLength floats a stream on fresh zero pages: a stream takes
    // memory only for the part of it that blocks write.
    ZeroPagedArray<float> mFeedbackStore;
    std::vector<float*> mFeedbackPointers;
    uint32_t mFeedbackTouched = 0;
    uint32_t mParamIdBase = 0;
};

// Two processors behind one handler: the processor and a pre-processor that
// share one parameter id space (the pre-processor's ids are shifted up).
class MultiPlugInHandler : public PlugInHandler
{
public:
    MultiPlugInHandler(std::string name, SFactoryPair factories);
    ~MultiPlugInHandler() override;

    void Reset() override;
    bool PreProcess(Processor::SProcessData* data) override;
    bool SetUpProcessing(const Processor::SProcessSetup* setup) override;
    bool SetFixedBlockSize(Processor::SOptionalBlockSize size) override;
    bool Initialize(bool forceVersion1) override;
    bool Terminate() override;
    bool SetParameterValue(uint32_t id, float value) override;
    bool GetParameterValue(uint32_t id, float* value) override;
    bool SetData(uint32_t id, const void* data, uint32_t* size) override;
    bool GetData(uint32_t id, void* buffer, uint32_t* size) override;

    Processor::IProcessor* GetPreProcessor() const { return mPreProcessor; }

private:
    Processor::IProcessor* mPreProcessor = nullptr;
    Rebufferizer mPreRebufferizer;
};

std::unique_ptr<PlugInHandler> MakePlugInHandler(std::string name, SFactoryPair factories);

// The conversion view of a parameter description.
SParamConversion MakeConversion(const ParamDescriptor& desc);

// Copies the bytes of the engine's info record that its version defines.
void CopyProcessorInfo(const Processor::SProcessorInfo& from, Processor::SProcessorInfo& to, bool forceVersion1);

} // namespace Quarvin::WrapperLib
