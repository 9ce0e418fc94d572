#pragma once
// The colours of JUCE's own dialog parts (the file chooser's window, lists,
// path box and name box, and alert windows) in the product's dark look:
// without them they keep JUCE's light defaults beside the product's buttons.

namespace juce
{
class LookAndFeel;
}

#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{

// The editor's panels, lists, outlines, texts and selection (ARGB), shared by
// the dialog parts and the product's own windows.
namespace DialogPalette
{
inline constexpr std::uint32_t kPanel = 0xFF1E2026u;
inline constexpr std::uint32_t kList = 0xFF15161Au;
inline constexpr std::uint32_t kOutline = 0xFF3A3D45u;
inline constexpr std::uint32_t kText = 0xFFE8ECF4u;
inline constexpr std::uint32_t kSecondText = 0xFFA9AFBAu;
inline constexpr std::uint32_t kSelection = 0xFF1E63B5u;
}  // namespace DialogPalette

void ApplyDialogColours(juce::LookAndFeel& look);

}  // namespace Quarvin::JuceQuarvinLib
