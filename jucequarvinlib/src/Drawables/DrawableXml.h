#pragma once

#include "Drawables/ADrawable.h"
#include "LookAndFeel/StyleContext.h"

namespace Quarvin::JuceQuarvinLib
{

// Configures a drawable from one GUI XML element and its predefined style.
// With skipGeometry the drawable fills its owner whatever "x y w h" say.
void GetDrawableAttribute(const xml_tools::Node* node, ADrawable& drawable, const SStyleContext& context,
                          bool skipGeometry);

}  // namespace Quarvin::JuceQuarvinLib
