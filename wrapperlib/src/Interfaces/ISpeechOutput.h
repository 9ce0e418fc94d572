#pragma once
// Spoken announcements. The controller lives in a library without the speech
// engine; the bundle installs the factory, and without one nothing is spoken.
// Message thread only: never call it from the audio thread.

#include <cstdint>
#include <memory>
#include <string>

namespace Quarvin::WrapperLib
{

class ISpeechOutput
{
public:
    virtual ~ISpeechOutput() = default;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    // Now, unless speech is off or the same text was said moments ago.
    virtual void Speak(const std::string& text) = 0;
    // After delayMs, once the announcement before it had time to end; a later
    // call replaces a text still waiting.
    virtual void SpeakDelayed(const std::string& text, int32_t delayMs) = 0;
    // Context said once before the next text; pending only when it changed.
    virtual void SetPrefix(const std::string& /*prefix*/) {}
};

using SpeechOutputFactory = std::unique_ptr<ISpeechOutput> (*)();

// Process-wide; set once by the bundle before any controller exists.
void SetSpeechOutputFactory(SpeechOutputFactory factory);
SpeechOutputFactory GetSpeechOutputFactory();

}  // namespace Quarvin::WrapperLib
