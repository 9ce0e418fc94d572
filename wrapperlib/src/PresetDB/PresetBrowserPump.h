#pragma once

#include "CLog.h"
#include "PresetDB/PresetBrowserModel.h"

#include <juce_events/juce_events.h>

namespace Quarvin::WrapperLib
{

// Message thread: what the database set-up changed reaches the result list.
// Runs only until the set-up has ended and its end was taken in.
class PresetBrowserPump final : public juce::Timer
{
public:
    explicit PresetBrowserPump(JuceQuarvinLib::PresetBrowserModel& model) : mModel(model) { startTimer(100); }
    ~PresetBrowserPump() override { stopTimer(); }
    void timerCallback() override
    {
        try
        {
            mModel.ProcessDatabaseChanges();
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "preset browser update failed: ", e.what());
        }
        if (mModel.IsSetupSettled())
            stopTimer();
    }

private:
    JuceQuarvinLib::PresetBrowserModel& mModel;
};

} // namespace Quarvin::WrapperLib
