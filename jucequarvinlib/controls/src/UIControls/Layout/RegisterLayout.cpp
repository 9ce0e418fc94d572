/*
 * Ties four layout element names to their factories in UIBuilder, so that a node bearing such a
 * name is built by the matching Create function. The lambdas leave their bool reference untouched
 * and hand back the raw pointer that Create returns.
 */
#include "UIControls/Layout/RegisterLayout.h"

#include "DeclarativeUI/UIBuilder.h"
#include "UIControls/Layout/DynaList.h"
#include "UIControls/Layout/Flex.h"
#include "UIControls/Layout/ZoomableComponent.h"

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

void RegisterLayoutWidgets()
{
    UIBuilder::RegisterComponentCreator(
        "zoomablecomponent", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                bool&) -> SmartComponent* { return ZoomableComponent::Create(node, title, shared); });
    // The two flex names share one factory, and its last argument sets the direction: true here
    // for horizontal, false for vertical. Swapping the flags would exchange the layouts without
    // any compile error.
    UIBuilder::RegisterComponentCreator(
        "flex-horizontal", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                              bool&) -> SmartComponent* { return Flex::Create(node, title, shared, true); });
    UIBuilder::RegisterComponentCreator(
        "flex-vertical", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                            bool&) -> SmartComponent* { return Flex::Create(node, title, shared, false); });
    UIBuilder::RegisterComponentCreator(
        "dynalist", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                       bool&) -> SmartComponent* { return DynaList::Create(node, title, shared); });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
