#pragma once
// Where an instrument's samples live: the factory folder that ships with the
// bundle and the user folder under the user's data folder.

#include <cstdint>
#include <string>

namespace Quarvin::WrapperLib
{

// The instrument's name as the samples folders use it (empty for id 0).
std::string GetSamplesInstrumentName(int32_t instrumentId);
// Whether the instrument may declare a samples manager.
bool UsesSamples(int32_t instrumentId);
// The folder under which user content lies; RegisterUserSamplesFolder adds
// "/Samples/" and the instrument's name.
std::string GetUserContentFolder();

} // namespace Quarvin::WrapperLib
