#pragma once
// The name the VST 2.4 wrapper gives itself as the plug-in's host: the
// controller knows by it that the real host's product comes from the wrapper.

namespace Quarvin::WrapperLib
{
inline constexpr const char* kVst2WrapperHostName = "VST2 Wrapper";
} // namespace Quarvin::WrapperLib
