#pragma once
// Interfaces built from gui files for the control families' tests.

#include "UIControls/RegisterUIControls.h"

#include "../ControlsTestSupport.h"
#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include "CException.h"

#include <string>

namespace ControlsTests
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

inline std::string DataFile(const std::string& name)
{
    return std::string(SOLVANE_TEST_DIR) + "/data/" + name;
}

// A root view with a builder that knows the control families.
class BuiltInterface
{
public:
    BuiltInterface()
    {
        JuceTestSupport::UseRepoResources();
        Quarvin::JuceQuarvinLib::Controls::RegisterUIControls();
    }
    bool Build(const std::string& file) { return builder.BuildUI(DataFile(file), "", false); }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

}  // namespace ControlsTests
