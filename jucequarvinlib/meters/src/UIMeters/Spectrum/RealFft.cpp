/*
 * Runs a real-to-complex FFTW transform through buffers owned by Impl, with one shared mutex
 * around making and destroying plans.
 */
#include "UIMeters/Spectrum/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
// Several widgets may plan at once on different threads in tests.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
}  // namespace

struct RealFft::Impl
{
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    ~Impl()
    {
        // Destroying a plan is no more thread-safe in FFTW than making one.
        std::lock_guard<std::mutex> lock(PlannerMutex());
        if (plan)
            fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
};

bool RealFft::IsValidSize(std::size_t size)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
    return size >= 2 && size <= kMaxSize && (size & (size - 1)) == 0;
}

RealFft::RealFft(std::size_t size) : mSize(size), mImpl(std::make_unique<Impl>())
{
    if (!IsValidSize(size))
        throw std::invalid_argument("RealFft: size must be a power of two from 2 to 262144");
    // If a throw below leaves the constructor, this lock is released before mImpl is destroyed, so
    // ~Impl can take the mutex again.
    std::lock_guard<std::mutex> lock(PlannerMutex());
    mImpl->in = static_cast<float*>(fftwf_malloc(sizeof(float) * size));
    mImpl->out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1)));
    if (!mImpl->in || !mImpl->out)
        throw std::bad_alloc();
    mImpl->plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), mImpl->in, mImpl->out, FFTW_ESTIMATE);
    if (!mImpl->plan)
        throw std::runtime_error("RealFft: no plan");
}

RealFft::~RealFft() = default;

void RealFft::Forward(const float* input, float* output)
{
    // The plan is tied to these two buffers, so data is copied in and out. Size 8 gives 5 bins, 10
    // floats.
    std::memcpy(mImpl->in, input, sizeof(float) * mSize);
    fftwf_execute(mImpl->plan);
    std::memcpy(output, mImpl->out, sizeof(fftwf_complex) * (mSize / 2 + 1));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
