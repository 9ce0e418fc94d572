/*
 * Keeps level names and colours in one table indexed by token type, and classifies a line by
 * searching it for those names.
 */
#include "UIControls/Messages/LogLineTokens.h"

namespace Quarvin::JuceQuarvinLib::LogLineTokens
{
namespace
{
struct SLevel
{
    const char* name;
    uint32_t colour;
};

constexpr SLevel kLevels[kLevelCount] = {
    {"debug", 0xFF0000FFu},  {"info", 0xFF000000u},   {"notice", 0xFF000000u}, {"warning", 0xFFFFA500u},
    {"error", 0xFFFF0000u},  {"except", 0xFF800080u}, {"assert", 0xFFFF0000u},
};
}  // namespace

const char* LevelName(int type)
{
    return type >= 0 && type < kLevelCount ? kLevels[type].name : "";
}

uint32_t LevelColour(int type)
{
    return type >= 0 && type < kLevelCount ? kLevels[type].colour : 0xFF000000u;
}

int ClassifyLine(std::string_view line, int previous)
{
    int type = previous;
    // The search has no early exit: a line with both "info" and "error" matches at 1 and 4 and
    // ends as 4.
    for (int i = 0; i < kLevelCount; ++i)
        if (line.find(kLevels[i].name) != std::string_view::npos)
            type = i;
    return type;
}

}  // namespace Quarvin::JuceQuarvinLib::LogLineTokens
