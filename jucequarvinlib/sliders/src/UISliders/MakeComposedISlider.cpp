// The composed sliders of the bare view, one per feature tag.
#include "UISliders/SliderComposer.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

#define SOLVANE_COMPOSED_VIEW ISlider
SOLVANE_DEFINE_COMPOSED_FACTORY(ISlider)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
