// The composed sliders of the text view, one per feature tag.
#include "UISliders/SliderComposer.h"
#include "UISliders/TextSlider.h"

namespace Quarvin::JuceQuarvinLib::Sliders
{

// A press that no feature took arms typed entry.
template <>
struct ViewTraits<TextSlider>
{
    static constexpr bool kKnobRule = false;
    static constexpr bool kTextRule = true;
};

#define SOLVANE_COMPOSED_VIEW TextSlider
SOLVANE_DEFINE_COMPOSED_FACTORY(TextSlider)
#undef SOLVANE_COMPOSED_VIEW

}  // namespace Quarvin::JuceQuarvinLib::Sliders
