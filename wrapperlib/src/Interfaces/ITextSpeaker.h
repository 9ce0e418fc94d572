#pragma once
// Speaks a text for users who rely on speech. The speech engine lives with
// the user interface; the controller side reaches it through this.

#include <string>

namespace Quarvin::WrapperLib
{

class ITextSpeaker
{
public:
    virtual ~ITextSpeaker() = default;
    // Message thread; repeats and timing are the speaker's business.
    virtual void Speak(const std::string& text) = 0;
};

}  // namespace Quarvin::WrapperLib
