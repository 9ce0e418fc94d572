#pragma once
// A layout that packs its items on its "animate" slot, moving each one to
// its place over time; an item may instead go back and forth between two
// positions given as fractions of the container. Message thread only.

#include "UIActions/Layout/MovingLayout.h"

#include <array>
#include <map>

namespace Quarvin::JuceQuarvinLib
{

class ComponentAnimator : public MovingLayout
{
public:
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    ComponentAnimator(const std::string& name, const LayoutAttribute& record);

    // The placement is the slot's alone.
    void ApplyLayout(bool) override {}
    void ResizeLayout(SmartComponent*) override {}
    int32_t GetLayoutHeight() override { return mContainer ? mContainer->getHeight() : 0; }
    int32_t GetLayoutWidth() override { return mContainer ? mContainer->getWidth() : 0; }

    void AnimateLayout();
    // Sizes the component at once and starts (or reverses) its move to (x, y).
    void AnimateItem(SmartComponent* component, int x, int y, int w, int h);

private:
    // Initial x, initial y, final x, final y: fractions of the container.
    std::map<std::string, std::array<float, 4>> mPositions;
};

}  // namespace Quarvin::JuceQuarvinLib
