/*
 * Forwards the controller's speech calls unchanged to an eSpeak manager held by value, and
 * registers the factory that creates such an output.
 */
#include "GUI/SpeechOutput.h"

#include "Interfaces/ISpeechOutput.h"
#include "Speech/TextToSpeechManager.h"

namespace Quarvin::WrapperLib
{
namespace
{

class EspeakSpeechOutput : public ISpeechOutput
{
public:
    void SetEnabled(bool on) override { mManager.SetEnabled(on); }
    bool IsEnabled() const override { return mManager.IsEnabled(); }
    void Speak(const std::string& text) override { mManager.Speak(text); }
    void SpeakDelayed(const std::string& text, int32_t delayMs) override { mManager.SpeakDelayed(text, delayMs); }
    void SetPrefix(const std::string& prefix) override { mManager.SetPrefix(prefix); }

private:
    Accessibility::EspeakTextToSpeechManager mManager;
};

}  // namespace

void InstallSpeechOutput()
{
    // The lambda captures nothing, so it depends on no object's lifetime. Each call gives the
    // caller sole ownership of a new output.
    SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> { return std::make_unique<EspeakSpeechOutput>(); });
}

}  // namespace Quarvin::WrapperLib
