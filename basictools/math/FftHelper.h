#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarvin {

// Forward real FFT of one size. The output is the unscaled half spectrum,
// n/2 + 1 complex values with real and imaginary parts interleaved.
class FftHelper
{
public:
    // A size of 0 leaves the helper empty. A size that is not a power of two
    // is rounded down to one.
    explicit FftHelper(uint64_t size = 0);
    ~FftHelper();
    FftHelper(const FftHelper&) = delete;
    FftHelper& operator=(const FftHelper&) = delete;

    void Init();
    // source: GetSize() floats; destination: GetSize() + 2 floats.
    void Forward(const float* source, float* destination) const;

    uint64_t GetSize() const { return mSize; }
    uint64_t GetTransformSize() const { return mTransformSize; }
    bool IsReady() const { return mPlan != nullptr; }

private:
    void ReleasePlan();

    uint64_t mSize = 0;
    uint64_t mTransformSize = 0;
    void* mPlan = nullptr;
};

// Zero-initialised aligned float array.
class FloatBuffer
{
public:
    FloatBuffer() = default;
    ~FloatBuffer();
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    // Same length: contents kept. Other length: fresh zeros.
    void Resize(std::size_t length);
    // Copies count floats to data + offset; refuses a copy past the end.
    bool CopyIn(std::size_t count, const float* source, std::size_t offset);
    float* Element(std::size_t index) { return mData + index; }
    const float* Element(std::size_t index) const { return mData + index; }
    float* GetData() { return mData; }
    std::size_t GetLength() const { return mLength; }

private:
    float* mData = nullptr;
    std::size_t mLength = 0;
};

} // namespace Quarvin
