#pragma once
// Data values an engine reports for displays alone. The engine sends such a
// value only while a display reads it (every message wakes the message
// thread); the controller tells it with a one-byte note of the same id:
// 1 when the first display comes, 0 when the last one goes.

#include "Params/ParameterDescriptors.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

// A data value bound to the engine and stored nowhere (state, presets).
inline bool IsDisplayStream(const ParamDescriptor& d)
{
    return !d.mDefaultValue.IsFloat() && d.mTransmittedToProcessor && d.mEngineParamId != kUnsetIndex &&
           !d.HasFlag(kSavedInState) && !d.HasFlag(kSavedInPreset);
}

inline constexpr uint64_t kDisplayReaderNoteSize = 1;

} // namespace Quarvin::WrapperLib
