/*
 * Registers a GoogleTest environment before main runs; GoogleTest then owns it.
 */
#include "JuceTestEnvironment.h"

namespace
{
[[maybe_unused]] auto* const gJuceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceTests::JuceEnvironment);
}
