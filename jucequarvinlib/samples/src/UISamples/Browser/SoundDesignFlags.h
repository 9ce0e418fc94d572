#pragma once
// The authoring modes as the sample browser tests them, taken from the
// preset manager of the build that makes the browser.

#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Samples
{

// The sound-design marker exists.
inline constexpr int32_t kSoundDesignAvailableFlag = 1 << 0;
// ... and does not begin with '0': factory banks may be edited.
inline constexpr int32_t kFactoryEditingFlag = 1 << 8;
// The validator marker exists without the sound-design one.
inline constexpr int32_t kValidatorFlag = 1 << 16;

// 0 when the build has no preset manager.
int32_t GetSoundDesignModeFlags(SShared& shared);

}  // namespace Quarvin::JuceQuarvinLib::Samples
