#pragma once
// A builder over fake parameters for the control families' tests.

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include <string>

namespace ControlsTests
{

inline const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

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

    // A data parameter holding that text.
    void SetData(uint32_t id, const std::string& text)
    {
        auto& param = generator.params[id];
        param.isData = true;
        param.data.assign(text.begin(), text.end());
    }

    WidgetTests::FakeGenerator generator;
};

}  // namespace ControlsTests
