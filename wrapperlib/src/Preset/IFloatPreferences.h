#pragma once
// Preferences read as the float they are stored as: an integer read folds
// 1.5 into 1 and NaN into 0, which toggles compared with 1 cannot afford.

#include "Preset/IPresetManager.h"

#include <optional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IFloatPreferences
{
public:
    virtual ~IFloatPreferences() = default;
    virtual bool GetPreferenceFloat(const std::string& name, float& value) = 0;
};

// The stored value, as a float where the manager keeps floats, else its
// integer; nothing when it is not stored.
inline std::optional<float> ReadPreferenceFloat(IPresetManager& manager, const std::string& name)
{
    float value = 0.f;
    if (auto* floats = dynamic_cast<IFloatPreferences*>(&manager))
        return floats->GetPreferenceFloat(name, value) ? std::optional<float>(value) : std::nullopt;
    int32_t integer = 0;
    return manager.GetPreferenceInt(name, integer) ? std::optional<float>(static_cast<float>(integer)) : std::nullopt;
}

} // namespace Quarvin::JuceQuarvinLib
