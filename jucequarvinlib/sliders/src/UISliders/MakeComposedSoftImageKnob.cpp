// The composed sliders of the image knob view, one per feature tag.
#include "UISliders/KnobVariants.h"
#include "UISliders/SliderComposer.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Knobs order the centre redirection with the feature hooks.
template <>
struct ViewTraits<SoftImageKnob>
{
    static constexpr bool kKnobRule = true;
    static constexpr bool kTextRule = false;
};

#define SOLVANE_COMPOSED_VIEW SoftImageKnob
SOLVANE_DEFINE_COMPOSED_FACTORY(SoftImageKnob)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
