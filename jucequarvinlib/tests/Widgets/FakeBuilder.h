#pragma once
// A builder whose parameters are the fake generator's, for the widget
// families' tests that build interfaces from text or files.

#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

namespace WidgetTests
{

class FakeBuilder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    explicit FakeBuilder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root)
        : UIBuilder(nullptr, nullptr, root, 0)
    {
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* component,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        return generator.CreateParameterController(id, component, view);
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    FakeGenerator generator;
};

}  // namespace WidgetTests
