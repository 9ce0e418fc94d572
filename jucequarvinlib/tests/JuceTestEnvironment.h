#pragma once
// A pump for messages posted to the message thread (the test main's thread,
// which holds JUCE's GUI layer for the whole run).

#include <juce_gui_basics/juce_gui_basics.h>


namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace JuceTests
{

// Handles every message waiting on the message thread (this thread).
inline void DispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

}  // namespace JuceTests
