#pragma once
// The element names of the basic widget families and their creators.

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Widgets
{

// The value of a "color" constant, read as every colour attribute is: a
// literal, a colour name, or an earlier colour or text constant naming one.
uint32_t ReadColourConstantValue(const SShared& shared, const std::string& text);

// Registers the creators with the UI builder's component factory; the first
// call does it, later calls do nothing.
void RegisterBasicWidgets();

}  // namespace Quarvin::JuceQuarvinLib::Widgets
