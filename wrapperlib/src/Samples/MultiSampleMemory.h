#pragma once
// Decoded audio of the numbered sample path parameters ("sample-path-1",
// "sample-path-2", ...) for the sample views of the interface. Each change
// of a path parameter reads the file at once (message thread) and tells the
// listeners of that slot. The interface binds it through Binding, so the
// memory itself depends on no widget class.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MultiSampleMemory
{
public:
    static constexpr uint64_t kAllSlots = ~uint64_t(0);
    static constexpr uint64_t kDefaultMaxDurationMs = 60000;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnSampleChanged(uint64_t slot) = 0;
        virtual void OnMemoryDeleted() = 0;

        uint64_t mSlotIndex = kAllSlots;
        MultiSampleMemory* mMemory = nullptr;
    };

    struct Sample
    {
        int32_t mChannels = 0; // 0: empty
        float mSampleRate = 44100.f;
        uint64_t mFrames = 0;
        std::vector<float> mFirst;
        std::vector<float> mSecond; // empty for mono
    };

    // What the interface gives the memory.
    struct Binding
    {
        // The bound parameters in binding order: name and id.
        std::vector<std::pair<std::string, int32_t>> mParameters;
        std::function<bool(int32_t)> mIsData;
        // The data bytes up to the first zero byte.
        std::function<std::string(int32_t)> mValueText;
        // Opens the interface's message popup (title, message); may be empty.
        std::function<void(const std::string&, const std::string&)> mShowMessage;
    };

    // Throws CException when a path parameter is not a data parameter.
    MultiSampleMemory(const std::string& title, Binding binding, int64_t memoryIndex,
                      uint64_t maxDurationMs = kDefaultMaxDurationMs);
    virtual ~MultiSampleMemory();
    MultiSampleMemory(const MultiSampleMemory&) = delete;
    MultiSampleMemory& operator=(const MultiSampleMemory&) = delete;

    void AddListener(Listener* listener, uint64_t slot);
    void RemoveListener(Listener* listener, uint64_t slot);
    int64_t GetMemoryIndex() const { return mMemoryIndex; }
    uint64_t GetSlotCount() const { return mSlotCount; }
    const Sample& GetSample(uint64_t slot) const { return mSamples.at(slot); }

    // A parameter changed: reads the slot's new file, or empties the slot.
    virtual void UpdateViewFromModel(int32_t paramId);
    virtual bool LoadSampleData(const std::string& path, Sample& sample, std::string& error, uint64_t slot);

private:
    void Tell(uint64_t slot);

    std::string mTitle;
    Binding mBinding;
    int64_t mMemoryIndex;
    uint64_t mMaxDurationMs;
    uint64_t mMinDurationMs = 1;
    uint64_t mSlotCount = 0;
    std::vector<std::set<Listener*>> mListeners;
    std::vector<Sample> mSamples;
    std::vector<std::string> mPaths;
    std::vector<int32_t> mPathParams;
};

} // namespace Quarvin::JuceQuarvinLib
