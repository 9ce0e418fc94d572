#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

struct AEffect;

namespace Quarvin
{
// The VST 2.4 host callback, as fst declares it.
using Vst2HostCallback = long (*)(AEffect*, int, int, long, void*, float);

// Vendor-specific channel between the plug-in and an NKS host, owned by the
// VST 2.4 adapter. Under VST3 there is none and the controller's pointer to
// it stays null.
class NKSHostNotifier
{
public:
    // Index families of the vendor-specific calls (high 16 bits).
    static constexpr uint32_t kFamilySend = 0x4B49; // plug-in -> host
    static constexpr uint32_t kFamilyGet = 0x4E49;  // host asks a value
    static constexpr uint32_t kFamilySet = 0x6E69;  // host sets a value
    static constexpr uint32_t kFamilySize = 0x4E69; // host asks size and writability

    static constexpr const char* kHostCapability = "NIMKPIVendorSpecificCallbacks";

    NKSHostNotifier() = default;
    virtual ~NKSHostNotifier() = default;
    NKSHostNotifier(const NKSHostNotifier&) = delete;
    NKSHostNotifier& operator=(const NKSHostNotifier&) = delete;

    // Keyboard key marks (selector 20): key number 0..127 and a code.
    virtual bool SendKeyValue(uint8_t a, uint8_t b);
    // Selector 19.
    virtual bool SendPairValue(uint8_t a, uint8_t b);
    // Selector 22.
    virtual bool SendByteValue(uint8_t a);
    // Calls the host with family "send"; true when the host answers 1.
    virtual bool SendVendorSpecific(uint16_t selector, const void* bytes, int64_t count);

    // Given by the adapter right after it is built; clears the view-mode flag.
    void Attach(AEffect* effect, Vst2HostCallback hostCallback);

    // The effect has an editor and the host answers the NKS capability query.
    bool HostSupportsVendorCallbacks() const;

    // Reads and clears the view-mode-changed flag.
    bool TakeViewModeChanged();

    // Called on the host's thread after each view-mode switch, so that the
    // editor takes the switch at once; empty to stop.
    void SetViewModeListener(std::function<void()> listener);

    // Answers a vendor-specific call of the host: 0 or 1.
    int HandleHostVendorSpecific(int32_t index, int64_t value, void* pointer);
    int HandleSetValue(uint16_t selector, const void* pointer, int64_t count);

    static bool IsNKSCallbacksQuery(const char* text);

private:
    AEffect* mEffect = nullptr;
    Vst2HostCallback mHostCallback = nullptr;
    // Set by the host's call, taken by the editor's size check.
    std::atomic<bool> mViewModeChanged{false};
    std::mutex mListenerMutex;
    std::function<void()> mViewModeListener;
};
} // namespace Quarvin
