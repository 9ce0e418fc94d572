// The composed sliders of the bar view, one per feature tag.
#include "UISliders/SliderComposer.h"
#include "UISliders/SoftBar.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

#define SOLVANE_COMPOSED_VIEW SoftBar
SOLVANE_DEFINE_COMPOSED_FACTORY(SoftBar)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
