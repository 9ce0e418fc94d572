#pragma once
// An error caught in a click, chooser or timer handler is logged and shown
// on the information bar, so the user sees why nothing happened.

#include "CLog.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <exception>
#include <string>
#include <utility>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

inline void ShowHandlerError(SoundDesignerModeController& controller, const char* where, const std::exception& e)
{
    CLog::Log("common", CLog::kError, where, e.what());
    controller.SetStatus(e.what(), StatusError);
    controller.NotifyStateChanged();
}

// For handlers that run inside a state notification: the observers hear of
// the error once, not again when it is already shown.
inline void ShowHandlerErrorOnce(SoundDesignerModeController& controller, const char* where, const std::exception& e)
{
    if (controller.GetStatus() == std::make_pair(std::string(e.what()), int(StatusError)))
    {
        CLog::Log("common", CLog::kError, where, e.what());
        return;
    }
    ShowHandlerError(controller, where, e);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
