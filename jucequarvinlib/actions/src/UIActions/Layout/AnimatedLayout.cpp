/*
 * Places items through a SetItemBounds override: the size is set directly, and a changed position
 * becomes a move handed to AppendMove. The fitting pass of the base reaches the override by
 * virtual call, while ResizeLayout hands it to PackWithMoves as the placing callback. Create reads
 * a single timing, shared by the items, from children that name one of them.
 */
#include "UIActions/Layout/AnimatedLayout.h"

#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::GetAttribute;
using UIBuilderUtils::NodeName;

DeclarativeUI::ISmartComponentListener* AnimatedLayout::Create(xml_tools::Node* node, const std::string& name,
                                                              SShared& shared)
{
    // Owned here until release(), because the loop below can still throw.
    auto layout = std::make_unique<AnimatedLayout>(name, GetLayoutAttribute(node, name, shared));
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + NodeName(child), __FILE__, __LINE__);
        const auto* title = GetAttribute("title", child);
        if (!title || !GetAttribute("time-ms", child) || !GetAttribute("nb-step", child))
            continue;
        const std::string text = UIBuilderUtils::AttributeText(title);
        for (const auto& item : layout->mItems)
            if (item.component->getName().toStdString() == text)
                ReadTiming(child, "AnimatedLayout", layout->mTimeMs, layout->mNbStep);
    }
    return layout.release();
}

void AnimatedLayout::ResizeLayout(SmartComponent* component)
{
    if (!mContainer || !component)
        return;
    PackWithMoves(mHorizontal ? Layout::GetLayoutWidth() : Layout::GetLayoutHeight(), "ResizeLayout",
                  [this](SmartComponent* c, int x, int y, int w, int h) { SetItemBounds(c, x, y, w, h); });
}

void AnimatedLayout::SetItemBounds(SmartComponent* component, int x, int y, int w, int h)
{
    if (component->getBounds() == juce::Rectangle<int>(x, y, w, h))
        return;
    const int32_t index = ItemIndexByName(component);
    // The first item, a component not in the list (-1), a hidden one and anything placed during
    // loading go straight to their place.
    if (index <= 0 || !component->isVisible() || mLoading)
    {
        component->setBounds(x, y, w, h);
        return;
    }
    // The fitting pass reads the component's length right after this call, so the size cannot wait
    // for the move.
    component->setBounds(component->getX(), component->getY(), w, h);
    AppendMove(index, component->getPosition(), {x, y});
}

}  // namespace Quarvin::JuceQuarvinLib
