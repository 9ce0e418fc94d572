#include "Midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Quarvin::JuceQuarvinLib;

// Edits on one thread, lookups and takeover as the audio thread does them on another.
TEST(MidiConfigThreads, AudioReadsSeeWholeRulesWhileTheMessageThreadEdits)
{
    MidiConfigManager manager;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread audio([&] {
        while (!stop.load())
            for (int32_t cc = 0; cc < 8; ++cc)
            {
                int32_t param = -1, takeover = 0;
                float min = 0.f, max = 0.f;
                bool relative = false;
                if (manager.GetAssignedParam(cc, 0, param, min, max, relative, takeover) && param != 1000 + cc)
                    ++torn;
                float value = 0.5f;
                manager.ApplyTakeover(1, cc, 0, 1, value, 0.7f);
            }
    });
    for (int round = 0; round < 300; ++round)
    {
        const int32_t cc = round % 8;
        manager.SetMIDICCAssigned(1000 + cc, cc, 0, false, false);
        manager.SetControllerMinMax(cc, 0, 0.1f, 0.9f, false);
        if (round % 3 == 0)
            manager.SetMIDICCAssigned(1000 + cc, -1, -1, false, false);
        manager.ResetTakeoverStates();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(torn.load(), 0);
}
