#pragma once
// What every composed slider class shares, kept out of the template so it
// is compiled once: the attribute map, the set-up from the element and the
// tooltip mark.

#include "UISliders/ISlider.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IMidiAssignmentManager;
}

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The attribute map of a composed class: the view's entries under the
// view's name, the read-only "type", then each mixin's attributes.
DeclarativeUI::AttributesMap* MakeComposedMap(const char* viewName, const DeclarativeUI::AttributesMap& viewMap,
                                              std::string_view type,
                                              std::initializer_list<void (*)(DeclarativeUI::AttributesMap&)> adders);

// The set-up common to every composed class, with the construction of the
// one class passed in (it returns the new slider, owned by the caller).
using SliderConstructor = ISlider* (*)(const std::string& name, const ISliderAttribute& record,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids);
ISlider* BuildComposedSlider(SliderConstructor construct, xml_tools::Node* node, const std::string& name,
                             IMidiAssignmentManager* midiManager, SShared& shared);

// Marks the first entry of the parameter last chosen by a mouse handler.
void MarkCurrentEntry(const ISlider& slider, std::vector<DeclarativeUI::STooltipEntry>& entries);

}  // namespace Quarvin::JuceQuarvinLib::Sliders
