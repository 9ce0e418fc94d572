/*
 * Carries vendor-specific calls both ways between the plug-in and a VST 2.4 host. Outgoing calls
 * end in SendVendorSpecific, which first checks that the host supports them and then packs family
 * and selector into one index. Incoming calls are unpacked by HandleHostVendorSpecific, which
 * answers values and sizes itself and passes writes to HandleSetValue. A view-mode write is
 * reported twice, through an atomic flag to be taken later and through a listener called at once.
 * Attach has to come first, since sends return false without it.
 */
#include "VST3/VST2/NKSHostNotifier.h"

#include "VST3/VST2/FstInclude.h"

#include "CLog.h"

#include <cstring>
#include <type_traits>

namespace Quarvin
{
// The header spells out the callback type without including fst, so this stops the build if the
// two declarations drift apart.
static_assert(std::is_same_v<Vst2HostCallback, audioMasterCallback>,
              "host callback type must match the VST 2.4 declaration");

namespace
{
// Copies bytes because the host's pointer may not be aligned for T. Callers name T explicitly, as
// it fixes how many bytes are written.
template <typename T>
void WriteAt(void* pointer, T value)
{
    std::memcpy(pointer, &value, sizeof(T));
}

struct NksSelectorSize
{
    uint16_t selector;
    int64_t size;
    bool writable;
};

// For 12, 13, 28 and 32 the size equals the width that HandleHostVendorSpecific writes for that
// selector, so change both together.
constexpr NksSelectorSize kNksSelectorSizes[] = {
    {12, 4, false}, {13, 4, true}, {22, 1, false}, {28, 1, false}, {32, 8, true},
};
} // namespace

bool NKSHostNotifier::SendKeyValue(uint8_t a, uint8_t b)
{
    const uint8_t bytes[2] = {a, b};
    return SendVendorSpecific(20, bytes, sizeof(bytes));
}

bool NKSHostNotifier::SendPairValue(uint8_t a, uint8_t b)
{
    const uint8_t bytes[2] = {a, b};
    return SendVendorSpecific(19, bytes, sizeof(bytes));
}

bool NKSHostNotifier::SendByteValue(uint8_t a)
{
    return SendVendorSpecific(22, &a, 1);
}

bool NKSHostNotifier::SendVendorSpecific(uint16_t selector, const void* bytes, int64_t count)
{
    if (mHostCallback == nullptr || !HostSupportsVendorCallbacks())
        return false;
    // Family in the high 16 bits, selector in the low 16: selector 20 gives 0x4B490014.
    const int index = static_cast<int>((kFamilySend << 16) | selector);
    const long answer = mHostCallback(mEffect, WrapperLib::Vst2::kAudioMasterVendorSpecific, index,
                                      static_cast<long>(count), const_cast<void*>(bytes), 0.0f);
    return answer == 1;
}

void NKSHostNotifier::Attach(AEffect* effect, Vst2HostCallback hostCallback)
{
    mEffect = effect;
    mHostCallback = hostCallback;
    mViewModeChanged.store(false);
}

bool NKSHostNotifier::HostSupportsVendorCallbacks() const
{
    if (mEffect == nullptr || mHostCallback == nullptr)
        return false;
    if ((mEffect->flags & effFlagsHasEditor) == 0)
        return false;
    return mHostCallback(mEffect, audioMasterCanDo, 0, 0, const_cast<char*>(kHostCapability), 0.0f) != 0;
}

void NKSHostNotifier::SetViewModeListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(mListenerMutex);
    mViewModeListener = std::move(listener);
}

bool NKSHostNotifier::TakeViewModeChanged()
{
    // One atomic step, so a switch arriving between reading and clearing is not lost. Several
    // switches before a call yield a single true.
    return mViewModeChanged.exchange(false);
}

int NKSHostNotifier::HandleHostVendorSpecific(int32_t index, int64_t value, void* pointer)
{
    // Shifted as unsigned so that a negative index is not sign-extended; 0x4E69000D splits into
    // family 0x4E69 and selector 13.
    const uint32_t family = static_cast<uint32_t>(index) >> 16;
    const auto selector = static_cast<uint16_t>(static_cast<uint32_t>(index) & 0xFFFFu);

    switch (family)
    {
    case kFamilyGet:
        if (pointer == nullptr)
            return 0;
        switch (selector)
        {
        case 12: WriteAt<int32_t>(pointer, 3); return 1;
        case 13: WriteAt<int32_t>(pointer, 0); return 1;
        case 28: WriteAt<uint8_t>(pointer, 1); return 1;
        case 32: WriteAt<int64_t>(pointer, 1); return 1;
        default: return 0;
        }
    case kFamilySet:
        return HandleSetValue(selector, pointer, value);
    case kFamilySize:
        for (const NksSelectorSize& entry : kNksSelectorSizes)
        {
            if (entry.selector != selector)
                continue;
            if (pointer != nullptr)
            {
                // The answer takes 9 bytes: for selector 13, the size 4 in bytes 0 to 7 and a 1 in
                // byte 8.
                WriteAt<int64_t>(pointer, entry.size);
                WriteAt<uint8_t>(static_cast<char*>(pointer) + sizeof(int64_t), entry.writable ? 1 : 0);
            }
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int NKSHostNotifier::HandleSetValue(uint16_t selector, const void* pointer, int64_t count)
{
    if (pointer == nullptr)
        return 0;
    if (selector == 13 && count == 4)
    {
        int32_t mode = 0;
        std::memcpy(&mode, pointer, sizeof(mode));
        const char* text = mode == 1 ? "big" : mode == 2 ? "compact" : "not embedded";
        CLog::Log("host", CLog::kInfo, "Set the plugin to ", text, " view");
        // Set before the listener runs, so that a listener calling TakeViewModeChanged sees this
        // switch.
        mViewModeChanged.store(true);
        // Held during the call, so once SetViewModeListener returns, the old listener is no longer
        // running. The listener must not call SetViewModeListener itself, as this mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(mListenerMutex);
        if (mViewModeListener)
        {
            try
            {
                mViewModeListener();
            }
            catch (const std::exception& e)
            {
                CLog::Log("host", CLog::kError, "View mode listener failed: ", e.what());
            }
            catch (...)
            {
                CLog::Log("host", CLog::kError, "View mode listener failed");
            }
        }
        return 1;
    }
    if (selector == 32 && count == 8)
    {
        uint64_t version = 0;
        std::memcpy(&version, pointer, sizeof(version));
        CLog::Log("host", CLog::kInfo, "Current host version is: ", version);
        return 1;
    }
    return 0;
}

bool NKSHostNotifier::IsNKSCallbacksQuery(const char* text)
{
    return text != nullptr && std::strcmp(text, "NKSCallbacks") == 0;
}
} // namespace Quarvin
