// A hardware move handled on the audio thread must not allocate.
#include "actions/OutputHWDisplay.h"
#include "../actions/ActionTestHost.h"
#include "CountingAllocator.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace
{
using namespace ActionTests;

TEST(HardwareDisplayAlloc, MovesOnTheAudioThreadAllocateNothing)
{
    // JUCE's message system has to exist before the host and the display are built, and it
    // outlives both because it is declared first.
    juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    const uint32_t mode = host.Add("Mode", 1, {"Low", "Mid", "High"});
    const uint32_t level = host.Add("A Level With A Long Name", 2);
    OutputHWDisplay::Services services;
    services.showOnHardware = [](const std::string&) {};
    OutputHWDisplay display(host, std::move(services));

    // The baseline is taken after setup, so allocations made while building the host do not count.
    const long before = AllocCount::Total();
    std::thread audio([&] {
        AllocCount::Scope counting;
        for (int i = 0; i < 100; ++i)
            display.ShowParameterValue(i % 2 == 0 ? mode : level, static_cast<float>(i) / 100.f);
    });
    audio.join();
    EXPECT_EQ(AllocCount::Total() - before, 0);

    // The last move is i = 99, which is odd, so level is shown; rfind from 0 tests the prefix.
    display.TakeHandedOverMove();
    EXPECT_EQ(display.GetStatusText().rfind("A Level With A Long Name ", 0), 0u);
}

} // namespace
