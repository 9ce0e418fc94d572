#pragma once
// The unscaled forward FFT of real input of a power-of-two size, through
// FFTW's single-precision library. The plan is made once, on the thread that
// builds the object (FFTW's planner is not thread-safe); Forward may run on
// any one thread afterwards and allocates nothing.

#include <cstddef>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

class RealFft
{
public:
    // Throws std::invalid_argument unless 2 <= size <= kMaxSize and a power of two.
    explicit RealFft(std::size_t size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    static constexpr std::size_t kMaxSize = std::size_t(1) << 18;
    static bool IsValidSize(std::size_t size);

    std::size_t Size() const { return mSize; }
    // input: Size() floats; output: Size() + 2 floats, re/im pairs of the
    // bins 0 .. Size()/2.
    void Forward(const float* input, float* output);

private:
    struct Impl;
    std::size_t mSize;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
