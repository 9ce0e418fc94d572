/*
 * Lets tests build widgets from interface files without a plug-in. FakeBuilder gives each
 * controller the value record its generator keeps under the same id, so a test can set values
 * before the build and change them afterwards.
 */
#pragma once
// A builder over fake parameters for the meter family's tests.

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace MetersTests
{

inline const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

// Discrete parameters report their index from the value, as the plug-in's do.
class DiscreteController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    int32_t GetDiscreteIndex() const override
    {
        // Rounds to the nearest step: five values at 0.5 give 0.5 * 4 = 2. A count of 1 or less
        // gives index 0.
        const int32_t count = GetNbDiscreteValues();
        return count > 1 ? static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(count - 1))) : 0;
    }
};

class FakeBuilder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    explicit FakeBuilder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root)
        : UIBuilder(nullptr, nullptr, root, 0)
    {
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        // Looking up an unknown id creates its record, so tests need not declare parameters first.
        generator.params[id].views.push_back(view);
        return new DiscreteController(id, generator.params[id], view);
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    // A data parameter holding these floats.
    void SetFloats(uint32_t id, const std::vector<float>& samples)
    {
        auto& param = generator.params[id];
        param.isData = true;
        // The samples are stored as raw bytes, three floats taking 12. An empty list skips the
        // copy, as its pointer may be null.
        param.data.resize(samples.size() * sizeof(float));
        if (!samples.empty())
            std::memcpy(param.data.data(), samples.data(), param.data.size());
    }

    // Constructed after the UIBuilder base, so it is not available while the base constructor
    // runs.
    WidgetTests::FakeGenerator generator;
};

}  // namespace MetersTests
