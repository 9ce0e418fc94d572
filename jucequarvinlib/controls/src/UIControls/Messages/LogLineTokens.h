#pragma once
// Colours of the log view's lines: each line takes the last level word it
// names, or the level of the line before it.

#include <cstdint>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::LogLineTokens
{

inline constexpr int kLevelCount = 7;

// "debug", "info", ... "assert", by token type.
const char* LevelName(int type);
// ARGB colour of a token type; black outside the table.
uint32_t LevelColour(int type);

// The type of one line (without its newline): of the level words found,
// the one latest in the level order wins; none found keeps previous.
int ClassifyLine(std::string_view line, int previous);

}  // namespace Quarvin::JuceQuarvinLib::LogLineTokens
