// The composed sliders of the knob view, one per feature tag.
#include "UISliders/SliderComposer.h"
#include "UISliders/SoftKnob.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Knobs order the centre redirection with the feature hooks.
template <>
struct ViewTraits<SoftKnob>
{
    static constexpr bool kKnobRule = true;
    static constexpr bool kTextRule = false;
};

#define SOLVANE_COMPOSED_VIEW SoftKnob
SOLVANE_DEFINE_COMPOSED_FACTORY(SoftKnob)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
