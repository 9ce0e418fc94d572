/*
 * Looks up the element's predefined style once and reads both size changes against it; a style
 * name that is not declared throws before either attribute is read.
 */
#include "DeclarativeXml/ResizerAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "actions/ActionXml.h"

#include <limits>

namespace Quarvin::JuceQuarvinLib
{

std::pair<int32_t, int32_t> ResizerAttributes::ReadAttributes(const xml_tools::Node* node, const SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    // Lets through whatever the 32-bit result can hold.
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    const int width = WrapperLib::ActionXml::GetIntAttributeWithMax<int>("width-resize", node, style, 0, shared, kMax);
    const int height = WrapperLib::ActionXml::GetIntAttributeWithMax<int>("height-resize", node, style, 0, shared, kMax);
    return {width, height};
}

} // namespace Quarvin::JuceQuarvinLib
