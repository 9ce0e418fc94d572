// The composed sliders of the image digit view, one per feature tag.
#include "UISliders/ImageSlider.h"
#include "UISliders/SliderComposer.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

#define SOLVANE_COMPOSED_VIEW ImageTextSlider
SOLVANE_DEFINE_COMPOSED_FACTORY(ImageTextSlider)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
