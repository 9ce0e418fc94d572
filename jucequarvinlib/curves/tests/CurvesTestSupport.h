#pragma once
// Interfaces built from gui files for the curve editors' tests.

#include "UICurves/RegisterUICurves.h"

#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include <string>

namespace CurvesTests
{

inline const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

using FakeBuilder = WidgetTests::FakeBuilder;

// A root view with a builder that knows the curve editors.
class BuiltInterface
{
public:
    BuiltInterface()
    {
        JuceTestSupport::UseRepoResources();
        Quarvin::JuceQuarvinLib::Curves::RegisterUICurves();
    }
    bool Build(const std::string& file) { return builder.BuildUI(kData + file, "", false); }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

}  // namespace CurvesTests
