/*
 * Stores either a float or a run of bytes, with short data held inside the object and longer data
 * in a heap block it owns. The kind tells which part of the storage is valid, so each change frees
 * or reuses the old block before setting the new kind and size.
 */
#include "Params/ParamValue.h"

#include "CLog.h"

#include <cstring>
#include <new>

namespace Quarvin::WrapperLib
{

ParamValue::ParamValue(const ParamValue& other)
{
    mStorage.mFloat = 0.f;
    *this = other;
}

ParamValue::ParamValue(ParamValue&& other) noexcept
{
    mStorage.mFloat = 0.f;
    MoveAssign(other);
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this == &other)
        return *this;
    if (other.IsFloat())
        SetFloat(other.mStorage.mFloat);
    else
        SetData(other.GetData(), other.mSize);
    return *this;
}

ParamValue& ParamValue::MoveAssign(ParamValue& other) noexcept
{
    if (this == &other)
        return *this;
    FreeHeap();
    mKind = other.mKind;
    // Copies the raw storage, heap pointer included. The source then becomes float 0 with size 4,
    // so only one object will delete the block.
    std::memcpy(&mStorage, &other.mStorage, sizeof(mStorage));
    mSize = other.mSize;
    other.mKind = kFloat;
    std::memset(&other.mStorage, 0, sizeof(other.mStorage));
    other.mSize = 4;
    return *this;
}

// Leaves the size as it was, so the caller must set kind and size afterwards.
void ParamValue::FreeHeap() noexcept
{
    if (mKind == kDataOnHeap)
    {
        delete[] mStorage.mHeap.mBlock;
        mStorage.mHeap.mBlock = nullptr;
        mStorage.mHeap.mCapacity = 0;
        mKind = kDataInline;
    }
}

void ParamValue::SetFloat(float value) noexcept
{
    FreeHeap();
    std::memset(&mStorage, 0, sizeof(mStorage));
    mStorage.mFloat = value;
    mKind = kFloat;
    mSize = 4;
}

float ParamValue::GetFloat() const
{
    if (mKind == kFloat)
        return mStorage.mFloat;
    CLog::Log("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
    return 0.f;
}

void ParamValue::SetData(const void* data, uint64_t size)
{
    const auto* source = static_cast<const uint8_t*>(data);
    if (size > kInlineCapacity)
    {
        // Reuses a block that is large enough but at most twice the need: 1000 bytes of capacity
        // serve 500 to 1000, while 499 gets a new block, so a small value does not hold a large
        // one.
        if (mKind == kDataOnHeap && mStorage.mHeap.mCapacity >= size && mStorage.mHeap.mCapacity <= 2 * size)
        {
            // memmove: the source may be a part of this very block.
            if (source)
                std::memmove(mStorage.mHeap.mBlock, source, size);
            else
                std::memset(mStorage.mHeap.mBlock, 0, size);
        }
        else
        {
            // Allocated before anything is changed, so if new throws, the old value is still
            // whole.
            auto* block = new uint8_t[size]();
            // The old storage is still alive here, so a source inside it reads fine.
            if (source)
                std::memcpy(block, source, size);
            FreeHeap();
            mStorage.mHeap.mBlock = block;
            mStorage.mHeap.mCapacity = size;
            mKind = kDataOnHeap;
        }
    }
    else
    {
        // Goes through a local copy because the source may lie in the storage about to be freed or
        // overwritten. Unused tail bytes become zero.
        uint8_t bytes[kInlineCapacity] = {};
        if (source && size > 0)
            std::memcpy(bytes, source, size);
        FreeHeap();
        std::memcpy(mStorage.mBytes, bytes, kInlineCapacity);
        mKind = kDataInline;
    }
    mSize = size;
}

void ParamValue::CopyData(void* out, uint64_t capacity) const
{
    if (!out)
        return;
    if (mKind == kFloat && capacity >= 4)
    {
        std::memcpy(out, &mStorage.mFloat, 4);
        return;
    }
    // Longer data is cut without notice: 10 bytes into a capacity of 6 gives the first 6.
    const uint64_t count = mSize < capacity ? mSize : capacity;
    if (count > 0)
        std::memcpy(out, GetData(), count);
}

bool ParamValue::operator==(const ParamValue& other) const
{
    if (IsFloat() != other.IsFloat())
        return false;
    // Float comparison: NaN differs even from itself, and 0 equals -0.
    if (IsFloat())
        return mStorage.mFloat == other.mStorage.mFloat;
    return mSize == other.mSize && (mSize == 0 || std::memcmp(GetData(), other.GetData(), mSize) == 0);
}

const uint8_t* GetData(const ParamValue* value)
{
    return value ? value->GetData() : nullptr;
}

void GetDataAndSize(const ParamValue* value, const uint8_t*& data, uint32_t& size)
{
    if (value)
    {
        value->GetDataAndSize(data, size);
        return;
    }
    data = nullptr;
    size = 0;
}

float GetFloat(const ParamValue* value)
{
    if (value)
        return value->GetFloat();
    // A null value logs the same message as data does, and also reads as 0.
    CLog::Log("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
    return 0.f;
}

} // namespace Quarvin::WrapperLib
