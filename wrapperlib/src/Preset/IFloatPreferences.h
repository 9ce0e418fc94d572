#pragma once
// Preferences read as the float they are stored as: an integer read folds
// 1.5 into 1 and NaN into 0, which toggles compared with 1 cannot afford.

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IFloatPreferences
{
public:
    virtual ~IFloatPreferences() = default;
    virtual bool GetPreferenceFloat(const std::string& name, float& value) = 0;
};

} // namespace Quarvin::JuceQuarvinLib
