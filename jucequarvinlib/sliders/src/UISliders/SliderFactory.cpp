/*
 * Creates sliders from interface nodes and holds the code that composed classes share.
 * RegisterUISliders gives the interface builder the view names and a callback into CreateSlider,
 * which works out view and type. MakeComposedSlider then picks the view's factory, and that
 * factory comes back to BuildComposedSlider through the matching class. A nullptr on the way back
 * means an unknown combination, which CreateSlider turns into an exception.
 */
#include "UISliders/SliderFactory.h"

#include "UISliders/ComposedSupport.h"
#include "UISliders/FeatureTags.h"
#include "UISliders/RegisterUISliders.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <array>
#include <memory>
#include <mutex>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

#define SOLVANE_VIEW_NAME(View, XmlName) std::string_view(XmlName),
// The element count is deduced from the view table, and the trailing comma left by the macro is
// allowed in the braces.
constexpr std::array kViewNames = {SOLVANE_SLIDER_VIEWS(SOLVANE_VIEW_NAME)};
#undef SOLVANE_VIEW_NAME

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && a == b;
}

}  // namespace

// Uses the same list that is registered with the builder, so the names offered and the names
// accepted cannot drift apart.
bool IsSliderViewName(const std::string& name)
{
    for (const auto view : kViewNames)
        if (SameText(name, view))
            return true;
    return false;
}

// This chain is written by hand beside the view table. A view added to the table alone would be
// registered and accepted, yet end here in nullptr and make CreateSlider throw.
ISlider* MakeComposedSlider(std::string_view view, std::string_view type, xml_tools::Node* node,
                            const std::string& name, IMidiAssignmentManager* midiManager, SShared& shared)
{
    if (SameText(view, "slider"))
        return MakeComposedISlider(type, node, name, midiManager, shared);
    if (SameText(view, "softbar"))
        return MakeComposedSoftBar(type, node, name, midiManager, shared);
    if (SameText(view, "softknob"))
        return MakeComposedSoftKnob(type, node, name, midiManager, shared);
    if (SameText(view, "textslider"))
        return MakeComposedTextSlider(type, node, name, midiManager, shared);
    if (SameText(view, "imageslider"))
        return MakeComposedImageSlider(type, node, name, midiManager, shared);
    if (SameText(view, "imagetextslider"))
        return MakeComposedImageTextSlider(type, node, name, midiManager, shared);
    if (SameText(view, "softimageknob"))
        return MakeComposedSoftImageKnob(type, node, name, midiManager, shared);
    if (SameText(view, "slidingknob"))
        return MakeComposedSlidingKnob(type, node, name, midiManager, shared);
    return nullptr;
}

ISlider* CreateSlider(xml_tools::Node* node, const std::string& name, IMidiAssignmentManager* midiManager,
                      SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto* typeAttribute = Utils::GetAttribute("type", node, style);
    std::string view = Utils::NodeName(node);
    // The element name is the view, and just the generic "slider" element may name another one.
    // With view "softknob" it becomes a softknob, while a view attribute on a softbar element is
    // not read here.
    if (view == "slider")
        if (const auto* viewAttribute = Utils::GetAttribute("view", node, style))
            view = ReplaceConstants(Utils::AttributeText(viewAttribute), shared.stringConstants);
    // Constants are replaced before the comparisons below, so a type can be given through a string
    // constant.
    const std::string type =
        typeAttribute ? ReplaceConstants(Utils::AttributeText(typeAttribute), shared.stringConstants) : std::string();
    ISlider* slider = nullptr;
    // The type "slider" means the same as no type: both ask the factory for the empty type.
    if (type.empty() || type == "slider")
    {
        slider = MakeComposedSlider(view, {}, node, name, midiManager, shared);
        if (!slider)
            throw CException("ISlider: view unknown:'" + view + "'", __FILE__, __LINE__);
    }
    else
    {
        slider = MakeComposedSlider(view, type, node, name, midiManager, shared);
        if (!slider)
            throw CException("ISlider: slider unknown. view:'" + view + "', type='" + type + "'", __FILE__,
                             __LINE__);
    }
    // Runs after the checks above, so a failed creation records no name. Without a type the plain
    // view name is stored, otherwise type and view joined by an underscore.
    if (shared.recordUsedNames)
    {
        shared.usedNames.insert("ISlider");
        shared.usedNames.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

void RegisterUISliders()
{
    static std::once_flag once;
    // call_once also makes a concurrent caller wait until the registration has finished, so the
    // factory is in place when either call returns.
    std::call_once(once, [] {
        UIBuilder::RegisterSliderFactory(
            std::vector<std::string>(kViewNames.begin(), kViewNames.end()), IsSliderViewName,
            [](xml_tools::Node* node, const std::string& title, SShared& shared) -> SmartComponent* {
                return CreateSlider(node, title, shared.midiAssignmentManager, shared);
            });
    });
}

// ---- What every composed class shares ----------------------------------------------------------

AttributesMap* MakeComposedMap(const char* viewName, const AttributesMap& viewMap, std::string_view type,
                               std::initializer_list<void (*)(AttributesMap&)> adders)
{
    // Kept for the rest of the process, like the classes' own static maps.
    auto* map = new AttributesMap(viewName, viewMap);
    // The type is set on a copy of the view's map, so the view's own map stays untouched. The
    // adders then run in mixin order.
    map->DefConstant("type", AttributeValue(std::string(type)));
    for (auto* add : adders)
        add(*map);
    return map;
}

// Flags the first entry for the current parameter and stops, so a later duplicate stays unflagged
// by this call. With no current parameter nothing changes.
void MarkCurrentEntry(const ISlider& slider, std::vector<STooltipEntry>& entries)
{
    const uint32_t current = slider.GetCurrentParamId();
    if (current == IViewControlled::kNoParam)
        return;
    for (auto& entry : entries)
        if (entry.paramId == current)
        {
            entry.flag = true;
            return;
        }
}

// The order of steps matters: the record and parameter list must exist before construction, the
// view reads its attributes before the features do, and the first update from the model comes once
// all of them are set.
ISlider* BuildComposedSlider(SliderConstructor construct, xml_tools::Node* node, const std::string& name,
                             IMidiAssignmentManager* midiManager, SShared& shared)
{
    SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared, "param");
    // Makes the main parameter the first in the list, which also guarantees that front() below is
    // valid. Id 7 with an empty list gives {7}, and with {3} gives {7, 3}. The empty name keeps
    // both vectors in step.
    if (parameters.paramIds.empty() || parameters.paramIds.front() != parameters.paramId)
    {
        parameters.paramIds.insert(parameters.paramIds.begin(), parameters.paramId);
        parameters.paramNames.insert(parameters.paramNames.begin(), std::string());
    }
    ISliderAttribute record;
    ReadISliderAttributes(node, shared, record);
    // Held by a unique_ptr so that an exception in a later step frees the half-configured slider.
    // The release at the end passes ownership to the caller.
    std::unique_ptr<ISlider> slider(construct(name, record, shared.generator, parameters.paramIds));
    slider->ReadAttributes(node, name, shared, parameters, false);
    slider->InitMidiAssignables(midiManager, slider.get());
    // The registrar is optional, and without one the slider is built all the same.
    if (shared.paramTooltipRegistrar != nullptr)
        shared.paramTooltipRegistrar->RegisterParamTooltip(slider.get(), slider.get(), node, shared);
    slider->SetSpecificAttributes(node, shared);
    slider->SetFeatureAttributes(node, name, shared, parameters);
    slider->UpdateViewFromModel(parameters.paramIds.front());
    return slider.release();
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
