/*
 * Moves items when the "animate" slot fires. AnimateLayout packs through AnimateItem, which sizes
 * an item at once and then either reverses its unfinished move or appends a new one. A new move
 * ends at the packed place or, for an item that Create stored fractions for, at one of its two
 * points. The moves share one duration, mTimeMs.
 */
#include "UIActions/Layout/ComponentAnimator.h"

#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::GetAttribute;
using UIBuilderUtils::NodeName;

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttribute& record)
    : MovingLayout(name, record)
{
    // Replaces the kScaleFixed that the Layout constructor gave these items, so it has to come
    // after the base is built.
    for (auto& item : mItems)
        item.component->SetScaleMode(DeclarativeUI::kScaleResizing);
    RegisterSlot<void()>("animate", DeclarativeUI::e_void_void, [this] { AnimateLayout(); });
}

DeclarativeUI::ISmartComponentListener* ComponentAnimator::Create(xml_tools::Node* node, const std::string& name,
                                                                 SShared& shared)
{
    auto animator = std::make_unique<ComponentAnimator>(name, GetLayoutAttribute(node, name, shared));
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) != "smartcomponent")
            throw CException("[ComponentAnimator] Unknown node " + NodeName(child), __FILE__, __LINE__);
        const auto* title = GetAttribute("title", child);
        if (!title || !GetAttribute("time-ms", child) || !GetAttribute("nb-step", child))
            continue;
        const std::string text = UIBuilderUtils::AttributeText(title);
        const auto fraction = [&](const char* attribute) {
            const auto* found = GetAttribute(attribute, child);
            return found ? static_cast<float>(UIBuilderUtils::EvaluateAttribute(found, shared.numericConstants))
                         : 0.0f;
        };
        for (const auto& item : animator->mItems)
            if (item.component->getName().toStdString() == text)
            {
                ReadTiming(child, "ComponentAnimator", animator->mTimeMs, animator->mNbStep);
                // A missing fraction counts as 0. The entry is keyed by component name, the same
                // key that AnimateItem looks up.
                animator->mPositions[text] = {fraction("initial-pos-x"), fraction("initial-pos-y"),
                                              fraction("final-pos-x"), fraction("final-pos-y")};
            }
    }
    return animator.release();
}

void ComponentAnimator::AnimateLayout()
{
    if (!mContainer)
        return;
    PackWithMoves(mHorizontal ? GetLayoutWidth() : GetLayoutHeight(), "AnimateLayout",
                  [this](SmartComponent* c, int x, int y, int w, int h) { AnimateItem(c, x, y, w, h); });
}

void ComponentAnimator::AnimateItem(SmartComponent* component, int x, int y, int w, int h)
{
    const int32_t index = ItemIndexByName(component);
    component->setBounds(component->getX(), component->getY(), w, h);
    for (auto& move : mMoves)
        if (move.itemIndex == index && !move.IsSpent())
        {
            std::swap(move.startX, move.endX);
            std::swap(move.startY, move.endY);
            // Swapping the ends alone would make the item jump. With mTimeMs 400 and 100 elapsed,
            // the way back starts at 300, leaving 100 to go: as long as the item had been under
            // way.
            move.elapsed = mTimeMs - move.elapsed;
            RestartFast();
            return;
        }
    juce::Point<int> start = component->getPosition();
    juce::Point<int> end(x, y);
    // For an item with an entry the packed x and y go unused; only w and h count.
    if (const auto it = mPositions.find(component->getName().toStdString()); it != mPositions.end() && mContainer)
    {
        const float width = static_cast<float>(mContainer->getWidth());
        const float height = static_cast<float>(mContainer->getHeight());
        const float sx = it->second[0] * width;
        const float sy = it->second[1] * height;
        const float fx = it->second[2] * width;
        const float fy = it->second[3] * height;
        const auto near = [](float at, int value) { return at - 10.0f <= value && value <= at + 10.0f; };
        // Converting a NaN or an out-of-range float to int is undefined, hence the finite test and
        // the clamp.
        const auto whole = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f)) : 0; };
        const auto point = [&](float px, float py) { return juce::Point<int>(whole(px), whole(py)); };
        // A travel shorter than the tolerance is near both ends: the nearer end is where it is.
        const auto distance = [&](float px, float py) {
            return std::abs(px - static_cast<float>(component->getX())) +
                   std::abs(py - static_cast<float>(component->getY()));
        };
        // With a container 200 wide and x fractions 0 and 0.5, the points are 0 and 100. An item
        // at 4 is near the initial point and goes to 100; one at 97 goes back to 0. One at 50 is
        // near neither and also takes the way back, starting from 100.
        if (near(sx, component->getX()) && near(sy, component->getY()) && distance(sx, sy) <= distance(fx, fy))
        {
            start = point(sx, sy);
            end = point(fx, fy);
        }
        else
        {
            start = point(fx, fy);
            end = point(sx, sy);
        }
    }
    // An item already at its end with its size set needs no move.
    if (component->getPosition() == end && component->getWidth() == w && component->getHeight() == h)
        return;
    AppendMove(index, start, end);
}

}  // namespace Quarvin::JuceQuarvinLib
