/*
 * Wraps an FFTW real-to-complex plan and the aligned float memory used around it. Init picks the
 * transform size and builds the plan under a process-wide planner lock, Forward runs it on the
 * caller's arrays without that lock, and ReleasePlan destroys it under the lock. FloatBuffer owns
 * one allocation made with the same helpers.
 */
#include "math/FftHelper.h"
#include "math/AlignedMemory.h"

#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Quarvin {

namespace {

// FFTW's planner is not thread-safe; execution is.
std::mutex& FftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

constexpr std::size_t kFloatAlignment = 64;

} // namespace

float* AllocateAlignedFloats(std::size_t count)
{
    if (count == 0)
        return nullptr;
    // Leaves room for the rounding below, so the byte count cannot wrap.
    if (count > (SIZE_MAX - kFloatAlignment) / sizeof(float))
        throw std::bad_alloc();
    // aligned_alloc wants a multiple of the alignment: 17 floats are 68 bytes, rounded up to 128.
    const std::size_t bytes = (count * sizeof(float) + kFloatAlignment - 1) / kFloatAlignment * kFloatAlignment;
    void* data = std::aligned_alloc(kFloatAlignment, bytes);
    if (data == nullptr)
        throw std::bad_alloc();
    return static_cast<float*>(data);
}

void FreeAlignedFloats(float* data)
{
    std::free(data);
}

void ZeroFloats(float* data, std::size_t count)
{
    if (data != nullptr && count != 0)
        std::memset(data, 0, count * sizeof(float));
}

void CopyFloats(const float* source, float* destination, std::size_t count)
{
    // memmove allows the two ranges to overlap.
    if (source != nullptr && destination != nullptr && count != 0)
        std::memmove(destination, source, count * sizeof(float));
}

FftHelper::FftHelper(uint64_t size)
    : mSize(size)
{
    if (mSize != 0)
        Init();
}

FftHelper::~FftHelper()
{
    ReleasePlan();
}

void FftHelper::ReleasePlan()
{
    if (mPlan != nullptr)
    {
        std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        fftwf_destroy_plan(static_cast<fftwf_plan>(mPlan));
        mPlan = nullptr;
    }
}

void FftHelper::Init()
{
    ReleasePlan();
    // Cleared first, so an early return leaves an empty helper.
    mTransformSize = 0;
    if (mSize == 0)
        return;
    unsigned order = 0;
    // Finds the largest power of two within mSize: 1000 ends at order 9, hence n = 512.
    while (order < 62 && (uint64_t{2} << order) <= mSize)
        ++order;
    const uint64_t n = uint64_t{1} << order;
    // FFTW takes the length as an int.
    if (n > static_cast<uint64_t>(INT32_MAX))
        return;

    // Planning scratch only; the plan runs on the caller's arrays (unaligned allowed).
    float* in = AllocateAlignedFloats(static_cast<std::size_t>(n));
    float* out = nullptr;
    try
    {
        // n/2 + 1 complex values need n + 2 floats.
        out = AllocateAlignedFloats(static_cast<std::size_t>(n + 2));
    }
    catch (...)
    {
        FreeAlignedFloats(in);
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        mPlan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, reinterpret_cast<fftwf_complex*>(out),
                                      FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    FreeAlignedFloats(in);
    FreeAlignedFloats(out);
    if (mPlan != nullptr)
        mTransformSize = n;
}

void FftHelper::Forward(const float* source, float* destination) const
{
    if (mPlan == nullptr || source == nullptr || destination == nullptr)
        return;
    // r2c leaves its input untouched.
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(mPlan), const_cast<float*>(source),
                          reinterpret_cast<fftwf_complex*>(destination));
}

FloatBuffer::~FloatBuffer()
{
    FreeAlignedFloats(mData);
}

void FloatBuffer::Resize(std::size_t length)
{
    if (length == mLength)
        return;
    // Allocating before freeing keeps the old contents if the allocation throws.
    float* fresh = AllocateAlignedFloats(length);
    FreeAlignedFloats(mData);
    mData = fresh;
    mLength = length;
    ZeroFloats(mData, mLength);
}

bool FloatBuffer::CopyIn(std::size_t count, const float* source, std::size_t offset)
{
    // Subtracting instead of adding avoids overflow: with length 8 and offset 6, a count of 3
    // exceeds the remaining 2.
    if (offset > mLength || count > mLength - offset)
        return false;
    CopyFloats(source, mData + offset, count);
    return true;
}

} // namespace Quarvin
