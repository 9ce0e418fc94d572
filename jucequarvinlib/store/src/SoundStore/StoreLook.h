#pragma once
// The store views' shared look (the editor's dark skin) and small helpers.

#include "SoundStore/Model/StorePageLayout.h"

#include "CLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::SoundStore::Look
{

inline const juce::Colour kBackground{0xFF1B1D22};
inline const juce::Colour kTile{0xFF2A2D35};
inline const juce::Colour kAccent{0xFF2E9BFF};
inline const juce::Colour kText{0xFFE8ECF4};
inline const juce::Colour kSecondary{0xFFA9AFBA};
inline const juce::Colour kInstalled{0xFF5BD68A};
inline const juce::Colour kError{0xFFFF8A80};

inline juce::Rectangle<int> ToRect(const Box& box)
{
    return {box.x, box.y, box.w, box.h};
}

// Handlers never let an exception reach the host: it is logged.
template <typename F>
void Guarded(const char* what, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[SoundStore] ", what, ": ", e.what());
    }
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore::Look
