#pragma once
// Interfaces built from XML text with parameters that live in the test:
// numeric parameter ids, controllers that keep their value and log edits.

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Resources.h"
#include "UIActions/RegisterUIActions.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace ActionTests
{

using WidgetTests::FakeParam;

// The fake controller with the discrete index that its value designates.
class Controller : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetNbDiscreteValues();
        return n <= 1 ? 0 : static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(n - 1)));
    }
};

class Builder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    explicit Builder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root,
                     Quarvin::JuceQuarvinLib::IPresetManager* presets = nullptr)
        : UIBuilder(presets, nullptr, root, 0)
    {
        Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        params[id].views.push_back(view);
        return new Controller(id, params[id], view);
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    // A change from elsewhere (the host, a preset): every binding hears of it.
    void Change(uint32_t id, float value)
    {
        params[id].value = value;
        for (auto* view : params[id].views)
            view->UpdateViewFromModel(id);
    }

    // Builds an interface file of that text; false with GetLastError() on failure.
    bool BuildText(const std::string& text)
    {
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        return BuildUI(mFolder.Write("test_gui.xml", text), "", true);
    }

    // Parameters must exist before the build to have a discrete count.
    FakeParam& Discrete(uint32_t id, int32_t count, float value = 0.0f)
    {
        auto& param = params[id];
        param.discreteCount = count;
        param.value = value;
        return param;
    }

    std::map<uint32_t, FakeParam> params;

private:
    JuceTestSupport::TempFolder mFolder;
};

// Wraps components and actions XML into an interface file of w x h.
inline std::string Interface(const std::string& components, const std::string& actions, int w = 400, int h = 300)
{
    return "<rootnode><components x=\"0\" y=\"0\" w=\"" + std::to_string(w) + "\" h=\"" + std::to_string(h) +
           "\" bg-color=\"FF000000\">" + components + "</components><actions>" + actions + "</actions></rootnode>";
}

// A left click on a component, as a mouse delivers it.
inline void Click(juce::Component& component)
{
    const juce::Point<float> centre(component.getWidth() / 2.0f, component.getHeight() / 2.0f);
    component.mouseDown(WidgetTests::MouseAt(component, centre));
    component.mouseUp(WidgetTests::MouseAt(component, centre));
}

}  // namespace ActionTests
