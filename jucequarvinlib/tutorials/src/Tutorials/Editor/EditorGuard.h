#pragma once
// The editor's handlers run inside JUCE callbacks: what they throw is logged
// and shown in the editor, never passed on.

#include "Tutorials/TutoEditorController.h"

#include "CLog.h"

#include <exception>
#include <string>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

template <typename Body>
bool EditorGuard(TutoEditorController* controller, const char* what, Body&& body) noexcept
{
    std::string error;
    try
    {
        body();
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    catch (...)
    {
        error = "unknown error";
    }
    try
    {
        CLog::Log("TutoEditor", CLog::kError, "[", what, "] ", error);
        if (controller != nullptr && controller->mShowError)
            controller->mShowError(std::string(what) + ": " + error);
    }
    catch (...)
    {
    }
    return false;
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
