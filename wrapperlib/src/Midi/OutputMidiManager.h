#pragma once
// MIDI output to hardware controllers. No controller definitions are read
// yet: the manager keeps its RPN value mode and an empty current controller.

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class OutputMidiManager
{
public:
    OutputMidiManager(void* controller, int32_t rpnValueMode) : mController(controller), mRpnValueMode(rpnValueMode) {}
    virtual ~OutputMidiManager() = default;

    int32_t GetRpnValueMode() const { return mRpnValueMode; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }
    std::vector<std::string> ParseControllerNames(const std::string& /*path*/) { return {}; }
    void StopListeningToConfiguredParameters() {}
    void* GetController() const { return mController; }
    // Makes the definition that matches a connected device current; none is read yet.
    bool DetectController(const std::string& /*deviceName*/) { return false; }
    // The output device of a controller definition, empty when unknown.
    std::string FindControllerDeviceName(const std::string& /*controllerName*/) const { return {}; }

private:
    void* mController;
    int32_t mRpnValueMode;
    std::string mCurrentControllerName;
};

} // namespace Quarvin::JuceQuarvinLib
