// The standalone application link: the command console, the MIDI controller
// device the application found, and the slot transfer toggles.

#include "VST3/BaseController.h"

#include "Console/RemoteController.h"

#include "CLog.h"

#include <algorithm>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

tresult PLUGIN_API BaseController::onStandaloneHostEvent(int32 event, const char* text)
{
    try
    {
        OnStandaloneHostEvent(event, text);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "Standalone host event ", event, " failed: ", e.what());
        return kInternalError;
    }
}

tresult PLUGIN_API BaseController::setStandaloneHost(Quarvin::IStandaloneHost* host)
{
    try
    {
        SetStandaloneHost(host);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "Setting the standalone host failed: ", e.what());
        return kInternalError;
    }
}

void BaseController::OnStandaloneHostEvent(int32_t event, const char* text)
{
    if (event == kStandaloneEventStartConsole)
    {
        StartConsole(text != nullptr && text[0] != '\0' ? text : RemoteController::kDefaultName);
        return;
    }
    if (event != kStandaloneEventControllerDevice || text == nullptr || text[0] == '\0' || !mOutputMidiManager)
        return;
    if (!mOutputMidiManager->DetectController(text))
        return;
    uint32_t id = 0;
    if (!mParamDescProxy.FindParamId(0, "MIDI Controller", id))
        return;
    const std::string& name = mOutputMidiManager->GetCurrentControllerName();
    float value = 0.f;
    if (!name.empty())
    {
        const auto& items = GetParamDescriptor(id).GetItems();
        const auto item = std::find(items.begin(), items.end(), name);
        if (item == items.end())
            return;
        const auto count = items.size();
        value = count <= 1 ? 0.f
                           : static_cast<float>(item - items.begin()) / static_cast<float>(count - 1);
    }
    PerformEdit(kOriginExternal, id, ParamValue(value));
}

void BaseController::StartConsole(const std::string& name)
{
    // The old console gives its name up first, so that a replacement may take it.
    mRemoteController.reset();
    auto console = std::make_unique<RemoteController>(this, name);
    if (!console->GetServer().IsListening())
    {
        // Another instance holds the name, or the socket folder is not ours: clients would reach
        // someone else, so this console serves nobody.
        console.reset();
        const std::string reason = "the console name " + name + " is in use or its folder is not private";
        CLog::Log("console", CLog::kError, "Console not started: ", reason);
        NotifyHost(kStandaloneEventConsoleFailed, reason.c_str());
        return;
    }
    mRemoteController = std::move(console);
    NotifyHost(kStandaloneEventConsoleReady, name.c_str());
}

void BaseController::SetStandaloneHost(Quarvin::IStandaloneHost* host)
{
    GetStandaloneHostNotifier().SetListener(host);
    // An interface already showing offers the audio settings from now on, or no longer.
    if (mEditor)
        mEditor->RaiseAudioSettingsEnabled(host != nullptr);
    if (host == nullptr || !mOutputMidiManager)
        return;
    const std::string device =
        mOutputMidiManager->FindControllerDeviceName(mOutputMidiManager->GetCurrentControllerName());
    if (!device.empty())
        NotifyHost(kStandaloneEventControllerName, device.c_str());
}

bool BaseController::ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t /*id*/, float& value,
                                        bool& found)
{
    uint32_t transferId = 0;
    if (!mParamDescProxy.FindParamId(0, "SlotTransfer" + std::to_string(part) + "_" + edited.mName, transferId))
        return false;
    // Once per switch while the select buttons are held (their release
    // empties the list): keyed on the switch, so that with both parts held
    // the second part's switch turns too.
    if (mParamMappingMgr.AddUniqueId(static_cast<int32_t>(transferId)))
        return false;
    BaseParameter* transfer = FindParameter(transferId);
    const float current = transfer != nullptr && transfer->GetValue().IsFloat() ? transfer->GetValue().GetFloat()
                                                                                : -1.f;
    value = 1.f - current;
    found = true;
    PerformEdit(kOriginInternal, transferId, ParamValue(value));
    return true;
}

bool ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return false;
    bool replaced = false;
    for (size_t pos = text.find(search); pos != std::string::npos;
         pos = text.find(search, pos + replacement.size()))
    {
        text.replace(pos, search.size(), replacement);
        replaced = true;
    }
    return replaced;
}

} // namespace Quarvin::WrapperLib
