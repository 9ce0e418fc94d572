// A hardware move handled on the audio thread must not allocate. Replaces
// the global allocation functions of this executable only.
#include "actions/OutputHWDisplay.h"
#include "../actions/ActionTestHost.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    if (tCounting)
        ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace
{
using namespace ActionTests;

TEST(HardwareDisplayAlloc, MovesOnTheAudioThreadAllocateNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    const uint32_t mode = host.Add("Mode", 1, {"Low", "Mid", "High"});
    const uint32_t level = host.Add("A Level With A Long Name", 2);
    OutputHWDisplay::Services services;
    services.showOnHardware = [](const std::string&) {};
    OutputHWDisplay display(host, std::move(services));

    std::thread audio([&] {
        tCounting = true;
        for (int i = 0; i < 100; ++i)
            display.ShowParameterValue(i % 2 == 0 ? mode : level, static_cast<float>(i) / 100.f);
        tCounting = false;
    });
    audio.join();
    EXPECT_EQ(gAllocations.load(), 0);

    display.TakeHandedOverMove();
    EXPECT_EQ(display.GetStatusText().rfind("A Level With A Long Name ", 0), 0u);
}

} // namespace
