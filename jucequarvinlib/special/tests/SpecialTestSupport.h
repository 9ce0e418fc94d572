#pragma once
// Interfaces built from inline gui text for the special controls' tests.

#include "UISpecial/RegisterUISpecial.h"

#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include "CException.h"

#include <fstream>
#include <string>

namespace SpecialTests
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

using FakeBuilder = WidgetTests::FakeBuilder;

// A root view whose builder knows the special controls; Build takes the
// components' text and reports a build error as the exception's text.
class BuiltInterface
{
public:
    BuiltInterface()
    {
        JuceTestSupport::UseRepoResources();
        Quarvin::JuceQuarvinLib::Special::RegisterUISpecial();
    }
    // Parameters that must hold values before the widgets read them.
    WidgetTests::FakeParam& Param(uint32_t id) { return builder.generator.params[id]; }
    bool Build(const std::string& components)
    {
        const std::string file = folder.Write("test_gui.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                              "<rootnode><components x=\"0\" y=\"0\" w=\"400\" "
                                                              "h=\"300\">" +
                                                                  components + "</components></rootnode>");
        return builder.BuildUI(file, "", false);
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    JuceTestSupport::TempFolder folder;
    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

// A mouse event of a drag that started at down and is now at position.
inline juce::MouseEvent DragEvent(juce::Component& component, juce::Point<float> down, juce::Point<float> position,
                                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down,
                            now, 1, false);
}

}  // namespace SpecialTests
