// Hardware moves from an audio thread while the message thread shows them.
#include "actions/OutputHWDisplay.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

using namespace ActionTests;

TEST(HardwareDisplayThreads, TheMessageThreadShowsTheLastMoveOfTheAudioThread)
{
    // Makes the test's thread the message thread, so moves from the other one have to be handed
    // over.
    juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    const uint32_t mode = host.Add("Mode", 1, {"Low", "Mid", "High"});
    const uint32_t level = host.Add("Level", 2);
    OutputHWDisplay::Services services;
    services.showOnHardware = [](const std::string&) {};
    OutputHWDisplay display(host, std::move(services));

    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Even steps move Level and odd ones Mode; a header garbled between two moves would fail
        // the prefix check below.
        for (int i = 0; i < 20000; ++i)
            display.ShowParameterValue(i % 2 == 0 ? level : mode, static_cast<float>(i % 100) / 100.f);
        display.ShowParameterValue(mode, 1.f);
        done = true;
    });
    while (!done.load())
    {
        display.TakeHandedOverMove();
        const std::string& header = display.GetHeaderText();
        if (!header.empty())
        {
            EXPECT_TRUE(header.rfind("Mode:\n", 0) == 0 || header.rfind("Level:\n", 0) == 0) << header;
        }
    }
    audio.join();
    // done can be set after the loop's last take, so the final move may still be waiting. Mode at
    // 1 is its third item.
    display.TakeHandedOverMove();
    EXPECT_EQ(display.GetHeaderText(), "Mode:\nHigh");
}
