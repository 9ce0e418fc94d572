#pragma once
// Makes a composed slider from a slider element: the view from the element's
// name (or its "view" when the name is "slider"), the feature tag from its
// "type", then the set-up from the element.

#include "UISliders/ISlider.h"

#include <string>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{
class IMidiAssignmentManager;
}

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Whether an element name is one of the eight slider view names (exact).
bool IsSliderViewName(const std::string& name);

// The slider an element asks for, owned by the caller. Throws CException
// "ISlider: view unknown:'<view>'" or "ISlider: slider unknown.
// view:'<view>', type='<type>'" when the request names no slider.
ISlider* CreateSlider(xml_tools::Node* node, const std::string& name, IMidiAssignmentManager* midiManager,
                      SShared& shared);

// The member of a (view name, type) pair, or null when either names
// nothing; the empty type is the view without features.
ISlider* MakeComposedSlider(std::string_view view, std::string_view type, xml_tools::Node* node,
                            const std::string& name, IMidiAssignmentManager* midiManager, SShared& shared);

// One factory per view, each in its own unit.
#define SOLVANE_DECLARE_VIEW_FACTORY(View, XmlName)                                                   \
    ISlider* MakeComposed##View(std::string_view type, xml_tools::Node* node, const std::string& name, \
                                IMidiAssignmentManager* midiManager, SShared& shared);
SOLVANE_DECLARE_VIEW_FACTORY(ISlider, "slider")
SOLVANE_DECLARE_VIEW_FACTORY(SoftBar, "softbar")
SOLVANE_DECLARE_VIEW_FACTORY(SoftKnob, "softknob")
SOLVANE_DECLARE_VIEW_FACTORY(SoftImageKnob, "softimageknob")
SOLVANE_DECLARE_VIEW_FACTORY(SlidingKnob, "slidingknob")
SOLVANE_DECLARE_VIEW_FACTORY(TextSlider, "textslider")
SOLVANE_DECLARE_VIEW_FACTORY(ImageSlider, "imageslider")
SOLVANE_DECLARE_VIEW_FACTORY(ImageTextSlider, "imagetextslider")
#undef SOLVANE_DECLARE_VIEW_FACTORY

}  // namespace Quarvin::JuceQuarvinLib::Sliders
