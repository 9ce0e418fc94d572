#pragma once
// An error caught in a click, chooser or timer handler is logged and shown
// on the information bar, so the user sees why nothing happened.

#include "CLog.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <exception>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

inline void ShowHandlerError(SoundDesignerModeController& controller, const char* where, const std::exception& e)
{
    CLog::Log("common", CLog::kError, where, e.what());
    controller.SetStatus(e.what(), StatusError);
    controller.NotifyStateChanged();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
