#pragma once
// The resizable corner's size rules, apart from the component.

#include <vector>

namespace Quarvin::JuceQuarvinLib::CornerModel
{

constexpr int kNoLimit = 1073741823;

struct SSizeLimits
{
    int minWidth = 0;
    int maxWidth = kNoLimit;
    int minHeight = 0;
    int maxHeight = kNoLimit;
    double ratio = 0.0;
};

enum class EMode
{
    kFree,
    kUniform,
    kVertical,
    kHorizontal,
};

EMode ModeFromText(const char* text);

// The limits of one drag: the XML limits scaled by the global scale, the
// heights capped by the room left below the parent's top on the screens.
SSizeLimits LimitsForDrag(int minWidth, int minHeight, int maxHeight, float scale, int room, double ratio,
                          SSizeLimits previous);

struct SSize
{
    int width = 0;
    int height = 0;
};

// The parent's new size for a drag of (dx, dy) from its start size.
SSize SizeForDrag(EMode mode, const SSizeLimits& limits, SSize start, SSize current, int dx, int dy);

// The index of the scale nearest to where a drag of (dx, dy) takes a start
// size shown at startScale: the axis that moved more, relative to the size,
// leads. -1 without scales or with a start size or scale that gives none.
int NearestScaleForDrag(const std::vector<double>& scales, double startScale, SSize start, int dx, int dy);

}  // namespace Quarvin::JuceQuarvinLib::CornerModel
