#pragma once
// A builder over fake parameters for the control families' tests.

#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/WidgetTestSupport.h"

#include <string>

namespace ControlsTests
{

inline const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

// The widget families' fake builder, with data parameters set from text.
class FakeBuilder : public WidgetTests::FakeBuilder
{
public:
    using WidgetTests::FakeBuilder::FakeBuilder;

    // A data parameter holding that text.
    void SetData(uint32_t id, const std::string& text)
    {
        auto& param = generator.params[id];
        param.isData = true;
        param.data.assign(text.begin(), text.end());
    }
};

}  // namespace ControlsTests
