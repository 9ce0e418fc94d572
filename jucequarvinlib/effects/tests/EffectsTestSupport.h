/*
 * Builds gui files over fake parameters that a test reads and writes directly. Asking the builder
 * for a controller adds the requesting view to that parameter's entry and returns a new controller
 * over the same entry, so tests, views and controllers share one state, keyed by parameter id.
 * Value mappings sit in a second map under the same ids and are looked up once, when a controller
 * is created, so they have to be set before the gui is built. The indexed variant works out a
 * parameter's discrete index from its value and ignores the mappings.
 */
#pragma once
// A builder over fake parameters for the effect screens' tests: parameters
// can carry a value mapping, as the plug-in's do.

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"
#include "math/mapping/PotardMapping.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace EffectsTests
{

inline const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

class MappedController : public WidgetTests::FakeController
{
public:
    MappedController(uint32_t id, WidgetTests::FakeParam& param,
                     Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view,
                     const Quarvin::MappingTools::PotardMappingVariant* mapping)
        : FakeController(id, param, view), mMapping(mapping)
    {
    }
    // Without a mapping of its own the parameter keeps the one the base fake gives.
    const Quarvin::MappingTools::PotardMappingVariant& GetMapping() const override
    {
        return mMapping ? *mMapping : FakeController::GetMapping();
    }

private:
    // Not owned. It points into the builder's mappings, a std::map, so adding other ids later does
    // not move it.
    const Quarvin::MappingTools::PotardMappingVariant* mMapping;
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
        generator.params[id].views.push_back(view);
        const auto found = mappings.find(id);
        return new MappedController(id, generator.params[id], view,
                                    found != mappings.end() ? &found->second : nullptr);
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    // An exponential mapping over [lo, hi], as the frequency parameters have.
    void Exponential(uint32_t id, float order, float lo, float hi)
    {
        auto& mapping = mappings[id];
        // The second argument is one over the rise of exp(order * x) - 1 from x = 0 to 1: order 2
        // gives 1 / 6.389, about 0.157. Order 0 would divide by zero.
        mapping.Emplace(Quarvin::MappingTools::ExponentialPotardMapping(order, 1.0f / (std::exp(order) - 1.0f)));
        mapping.mMin = lo;
        mapping.mMax = hi;
    }
    void Linear(uint32_t id, float lo, float hi)
    {
        // Only the range is written, so an id already made exponential keeps its curve.
        auto& mapping = mappings[id];
        mapping.mMin = lo;
        mapping.mMax = hi;
    }
    void SetFloats(uint32_t id, const std::vector<float>& samples)
    {
        auto& param = generator.params[id];
        param.isData = true;
        param.data.resize(samples.size() * sizeof(float));
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!samples.empty())
            std::memcpy(param.data.data(), samples.data(), param.data.size());
    }

    WidgetTests::FakeGenerator generator;
    std::map<uint32_t, Quarvin::MappingTools::PotardMappingVariant> mappings;
};

// Discrete parameters whose index follows their value, as the plug-in's do.
class IndexedController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetNbDiscreteValues();
        // Rounds to the nearest step: with 3 values, 0.5 gives 0.5 * 2 + 0.5 = 1.5, cut to index
        // 1. One value or none gives 0.
        return n > 1 ? int32_t(GetValue() * float(n - 1) + 0.5f) : 0;
    }
};

class IndexedBuilder : public FakeBuilder
{
public:
    using FakeBuilder::FakeBuilder;
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        generator.params[id].views.push_back(view);
        return new IndexedController(id, generator.params[id], view);
    }
};

// How many times part occurs in text (a log said once, or on every refresh).
inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes behind the match, so overlaps are not counted: "aa" occurs twice in
    // "aaaa". The part must not be empty, or the search would never advance.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace EffectsTests
