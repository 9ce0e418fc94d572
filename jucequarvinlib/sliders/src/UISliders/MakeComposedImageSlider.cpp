// The composed sliders of the image strip view, one per feature tag.
#include "UISliders/ImageSlider.h"
#include "UISliders/SliderComposer.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

#define SOLVANE_COMPOSED_VIEW ImageSlider
SOLVANE_DEFINE_COMPOSED_FACTORY(ImageSlider)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
