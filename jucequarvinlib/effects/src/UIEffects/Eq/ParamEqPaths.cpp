/*
 * Turns the sampled EQ response into a stroke path and a closed fill path that share the same
 * sample points but end differently at the sides.
 */
#include "UIEffects/Eq/ParamEqPaths.h"

namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
{

void RebuildCurve(const std::vector<Band>& bands, const Axis& axis, Paths& paths)
{
    const Curve curve = SampleCurve(bands, axis);
    const float middle = static_cast<float>(axis.PlotHeight()) / 2.0f;
    const float width = static_cast<float>(axis.width);
    paths.curve.clear();
    paths.fill.clear();
    paths.curve.startNewSubPath(static_cast<float>(axis.left), curve.startY);
    paths.fill.startNewSubPath(0.0f, middle);
    // The fill runs level out to both component edges at the height of the first and last sample;
    // without samples it stays a flat line at the middle.
    if (!curve.xs.empty())
    {
        paths.fill.lineTo(0.0f, curve.ys.front());
        for (std::size_t i = 0; i < curve.xs.size(); ++i)
        {
            paths.curve.lineTo(curve.xs[i], curve.ys[i]);
            paths.fill.lineTo(curve.xs[i], curve.ys[i]);
        }
        paths.fill.lineTo(width, curve.ys.back());
    }
    paths.fill.lineTo(width, middle);
    paths.fill.closeSubPath();
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
