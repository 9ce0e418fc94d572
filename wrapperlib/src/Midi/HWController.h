#pragma once
// Hardware controller definitions as read from the controller definition
// file: the device names of each controller, one action per parameter and
// the actions sent when its output opens.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::WrapperLib
{

enum class HWActionType : uint64_t
{
    SetValue = 0,
    SetLed = 1,
    SetLedColor = 2,
    Lcd = 3,
    SendCurrentValues = 4,
    Rpn = 5,
    Nrpn = 6,
};
inline constexpr uint64_t kNbHWActionTypes = 7;
inline constexpr uint64_t kMaxProtocolVersion = 2;

// "set_value", ... ; null past the last type.
const char* HWActionTypeName(uint64_t type);

enum class HWCcMode : int32_t
{
    Always = 0,
    TransmitFromCC = 1,
    OnlyFromCC = 2,
};

enum HWControllerFlag : uint64_t
{
    kFlagDisplayValues = 1u << 0,
    kFlagCanSelectFilteringMode = 1u << 1,
    kFlagFixBrowsingParams = 1u << 2,
};

struct SHWAction
{
    uint64_t mType = 0;
    uint64_t mVersion = 0;
    int32_t mParamId = -1;
    uint32_t mItemId = 0;
    std::vector<int32_t> mItemIds;
    int32_t mOnValue = -1;
    int32_t mCcMode = 0;
    // Steady-clock nanoseconds of the parameter's last change from the hardware;
    // written by whichever thread delivers that change.
    mutable std::atomic<int64_t> mLastCcTime{0};

    SHWAction() = default;
    SHWAction(const SHWAction& other)
        : mType(other.mType), mVersion(other.mVersion), mParamId(other.mParamId), mItemId(other.mItemId),
          mItemIds(other.mItemIds), mOnValue(other.mOnValue), mCcMode(other.mCcMode),
          mLastCcTime(other.mLastCcTime.load(std::memory_order_relaxed))
    {
    }
    SHWAction& operator=(const SHWAction& other)
    {
        mType = other.mType;
        mVersion = other.mVersion;
        mParamId = other.mParamId;
        mItemId = other.mItemId;
        mItemIds = other.mItemIds;
        mOnValue = other.mOnValue;
        mCcMode = other.mCcMode;
        mLastCcTime.store(other.mLastCcTime.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    HWActionType GetType() const { return static_cast<HWActionType>(mType); }
    // mOnValue, or 127 when none was given.
    int32_t OnLevel() const { return mOnValue >= 0 ? mOnValue : 127; }
};

struct SHWController
{
    std::string mName;
    std::vector<std::string> mOutputNames;
    std::vector<std::string> mInputNames;
    std::unordered_map<int32_t, SHWAction> mParamActions;
    std::vector<SHWAction> mInitActions;
    bool mOpenOutput = true;
    bool mSynth = false;
    bool mMidiForward = false;
    bool mSubstr = false;
    uint64_t mFlags = 0;
};

} // namespace Quarvin::WrapperLib
