#pragma once

#include <string>

namespace Quarvin::WrapperLib
{

// The marker files of the internal authoring modes, read once when the
// preset manager is made. The folder is the maker's folder of the program
// data folder ("<program data>/Quarvin").
struct AuthoringModeMarkers
{
    static constexpr const char* kSoundDesignFile = "sounddesignmode.txt";
    static constexpr const char* kValidatorFile = "validatormode.txt";

    bool mSoundDesignAvailable = false; // the sound-design marker exists
    bool mSoundDesignOn = false;        // ... and does not begin with '0'
    bool mValidatorMode = false;        // the validator marker exists without the sound-design one

    static AuthoringModeMarkers Read(const std::string& makerFolder);
    // Rewrites the sound-design marker with "1" or "0"; false when it cannot be written.
    static bool WriteSoundDesignMode(const std::string& makerFolder, bool on);
};

// The authoring-mode queries of the preset manager; the base answers false.
// The preset manager decides them once, from AuthoringModeMarkers.
class ISoundDesignModes
{
public:
    virtual ~ISoundDesignModes() = default;
    virtual bool IsSoundDesignModeOn() const { return false; }
    virtual void SetSoundDesignMode(bool /*on*/) {}
    virtual bool IsSoundDesignModeAvailable() const { return false; }
    virtual bool IsValidatorMode() const { return false; }
};

} // namespace Quarvin::WrapperLib
