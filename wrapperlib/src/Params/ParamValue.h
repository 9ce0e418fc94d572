#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarvin::WrapperLib
{

// Parameter ids: slot * kParamIdsPerSlot + index, with bit 31 set for the
// parameters the host does not see.
inline constexpr uint32_t kParamIdsPerSlot = 1000000;
inline constexpr uint32_t kInternalParamFlag = 0x80000000u;
inline constexpr uint32_t kNbProcessorSlots = 3;
inline constexpr uint32_t kInvalidParamId = 0xFFFFFFFFu;
// Host ids of the main slot's internal parameters that the host lists too:
// past every slot's ids, this number + the parameter's internal index.
inline constexpr uint32_t kFirstPublishedSettingId = kNbProcessorSlots * kParamIdsPerSlot;

constexpr uint32_t MakeParamId(uint32_t slot, uint32_t index, bool internal)
{
    const uint32_t id = slot * kParamIdsPerSlot + index;
    return internal ? (id | kInternalParamFlag) : id;
}
constexpr bool IsInternalParamId(uint32_t id) { return (id & kInternalParamFlag) != 0; }
constexpr uint32_t GetSlotFromParamId(uint32_t id) { return (id & ~kInternalParamFlag) / kParamIdsPerSlot; }
constexpr uint32_t GetIndexFromParamId(uint32_t id)
{
    const uint32_t plain = id & ~kInternalParamFlag;
    return plain - (plain / kParamIdsPerSlot) * kParamIdsPerSlot;
}
constexpr bool IsValidSlotParamId(uint32_t id) { return GetSlotFromParamId(id) < kNbProcessorSlots; }

namespace InternalParamIds
{
// The id with its internal flag cleared.
constexpr uint32_t GetParamIndex(uint32_t id) { return id & ~kInternalParamFlag; }
} // namespace InternalParamIds

// Where a change comes from; 10 and above are listener source numbers.
using ParamChangeOrigin = int32_t;
enum : int32_t
{
    kOriginExternal = 0,
    kOriginState = 1,
    kOriginInternal = 2,
    kOriginProcessor = 3,
    kOriginPreset = 4,
    kOriginMidiAssignment = 5,
    kOriginGhost = 6,
    kOriginMappingUpdate = 8,
    kOriginMacro = 9,
    kFirstSourceId = 10,
};

enum ParamNotifyMode : int32_t
{
    kNotifyNever = 0,
    kNotifyAlways = 1,
    kNotifyIfChanged = 2,
};

// A parameter value: one float, or a block of bytes (inline up to 16 bytes,
// on the heap above). Not thread-safe; values cross threads as copies.
class ParamValue
{
public:
    enum Kind : int32_t
    {
        kFloat = 1,
        kDataOnHeap = 2,
        kDataInline = 3,
    };
    static constexpr uint64_t kInlineCapacity = 16;

    ParamValue() noexcept { mStorage.mFloat = 0.f; }
    ParamValue(float value) noexcept { mStorage.mFloat = value; }
    ParamValue(const void* data, uint64_t size) { SetData(data, size); }
    ParamValue(const ParamValue& other);
    ParamValue(ParamValue&& other) noexcept;
    ~ParamValue() { FreeHeap(); }

    ParamValue& operator=(const ParamValue& other);
    ParamValue& operator=(ParamValue&& other) noexcept { return MoveAssign(other); }
    ParamValue& operator=(float value) noexcept
    {
        SetFloat(value);
        return *this;
    }
    ParamValue& MoveAssign(ParamValue& other) noexcept;

    void SetFloat(float value) noexcept;
    // Logs and returns 0 for a data value.
    float GetFloat() const;

    // Stores a copy of the bytes (zeros for a null pointer). The source may
    // lie inside this value's own storage.
    void SetData(const void* data, uint64_t size);
    void CopyData(void* out, uint64_t capacity) const;

    const uint8_t* GetData() const
    {
        return mKind == kDataOnHeap ? mStorage.mHeap.mBlock : mStorage.mBytes;
    }
    uint8_t* GetData() { return mKind == kDataOnHeap ? mStorage.mHeap.mBlock : mStorage.mBytes; }
    void GetDataAndSize(const uint8_t*& data, uint32_t& size) const
    {
        data = GetData();
        size = static_cast<uint32_t>(mSize);
    }

    uint64_t GetSize() const { return mSize; }
    int32_t GetKind() const { return mKind; }
    uint64_t GetCapacity() const { return mKind == kDataOnHeap ? mStorage.mHeap.mCapacity : kInlineCapacity; }
    bool IsFloat() const { return mKind == kFloat; }
    bool IsData() const { return mKind != kFloat; }
    bool IsDataOnHeap() const { return mKind == kDataOnHeap; }

    bool operator==(const ParamValue& other) const;
    bool operator!=(const ParamValue& other) const { return !(*this == other); }
    bool operator==(float value) const { return mKind == kFloat && mStorage.mFloat == value; }
    bool operator!=(float value) const { return !(*this == value); }

private:
    void FreeHeap() noexcept;

    int32_t mKind = kFloat;
    union Storage
    {
        float mFloat;
        uint8_t mBytes[kInlineCapacity];
        struct
        {
            uint8_t* mBlock;
            uint64_t mCapacity;
        } mHeap;
    } mStorage{};
    uint64_t mSize = 4;
};

// Forms that accept a missing value.
const uint8_t* GetData(const ParamValue* value);
void GetDataAndSize(const ParamValue* value, const uint8_t*& data, uint32_t& size);
float GetFloat(const ParamValue* value);

} // namespace Quarvin::WrapperLib
