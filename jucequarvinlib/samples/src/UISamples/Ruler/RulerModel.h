#pragma once
// The zoom ruler's arithmetic: the tick and label steps for a label width,
// the ticks of a window, label texts, and the window after a drag step.

#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

struct SZoomWindow
{
    double start = 0.0;
    double end = 1.0;
    double Width() const { return end - start; }
};

struct STickSteps
{
    double tick = 1.0;
    double label = 1.0;
};

// labelWidth: pixels of the widest label; pixelsPerUnit: P.
STickSteps ChooseTickSteps(double labelWidth, double pixelsPerUnit);

struct STick
{
    double value = 0.0;
    double x = 0.0;
    bool labelled = false;
    // Fraction of the full tick height (1 or 0.6).
    bool full = true;
};

// Ticks of the window over 0..maxValue on a ruler of that width. Empty when
// the window or the range is degenerate.
std::vector<STick> MakeTicks(const SZoomWindow& window, double maxValue, double width, double labelWidth);

// "%.f" for whole values, "%.2f" for quarters, else "%.3f"; locale-free.
std::string TickLabel(double value);

// Left edge of a label box centred on x: the width is halved as an integer.
int LabelLeft(double x, int labelWidth);

// One drag event: dx = last x - x, dy = y - last y. Empty when nothing
// changes (a zoom factor of 0 or below).
std::optional<SZoomWindow> DragZoom(const SZoomWindow& window, int dx, int dy, double width, double anchor,
                                    double shortest);

}  // namespace Quarvin::JuceQuarvinLib::Samples
