#pragma once
// A layout whose items glide to the places that its fitting and packing
// give them: sizes change at once, positions over time.

#include "UIActions/Layout/MovingLayout.h"

namespace Quarvin::JuceQuarvinLib
{

class AnimatedLayout : public MovingLayout
{
public:
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    using MovingLayout::MovingLayout;

    void ResizeLayout(SmartComponent* component) override;
    void SetItemBounds(SmartComponent* component, int x, int y, int w, int h) override;
};

}  // namespace Quarvin::JuceQuarvinLib
