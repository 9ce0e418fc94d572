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

private:
    void* mController;
    int32_t mRpnValueMode;
    std::string mCurrentControllerName;
};

} // namespace Quarvin::JuceQuarvinLib
