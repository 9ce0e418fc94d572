#pragma once

#include "PresetDB/PresetBrowserModel.h"

#include <juce_events/juce_events.h>

namespace Quarvin::WrapperLib
{

// Message thread: what the database set-up changed reaches the result list.
class PresetBrowserPump final : public juce::Timer
{
public:
    explicit PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model) : mModel(model) { startTimer(100); }
    ~PresetBrowserPump() override { stopTimer(); }
    void timerCallback() override { mModel.ProcessDatabaseChanges(); }

private:
    JuceQuarvinLib::PresetBrowserModel& mModel;
};

} // namespace Quarvin::WrapperLib
