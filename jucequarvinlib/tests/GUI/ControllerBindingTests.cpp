// A widget bound through the plug-in's UI builder to a parameter of the real
// controller: its gesture becomes one undo step, and undoing it moves the widget.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "DeclarativeUI/IViewControlled.h"
#include "GUI/JucedUIBuilder.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using namespace JuceQuarvinLib::DeclarativeUI;

class Knob : public SmartComponent, public IViewControlled
{
public:
    Knob(IParameterControllerGenerator* generator, uint32_t id) : SmartComponent("knob"), IViewControlled(generator, id, this) {}
    void UpdateViewFromModel(uint32_t id) override { shown.push_back(GetParamValue(id)); }
    void Drag(float value)
    {
        auto* controller = GetParameterController(kNoParam);
        controller->BeginEdit();
        SetValueOnAll(false, value);
        controller->EndEdit();
    }
    std::vector<float> shown;
};

TEST(ControllerBinding, GestureIsOneUndoStepAndUndoMovesTheWidget)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        Knob knob(&builder, id);
        const float before = c->GetParamValue(id);
        const float after = before > 0.5f ? 0.1f : 0.9f;
        knob.Drag(after);
        EXPECT_FLOAT_EQ(c->GetParamValue(id), after);
        EXPECT_TRUE(knob.shown.empty());  // its own edit does not come back
        ASSERT_TRUE(c->GetUndoSystem().CanUndo());
        c->GetUndoSystem().Undo();
        EXPECT_FLOAT_EQ(c->GetParamValue(id), before);
        ASSERT_FALSE(knob.shown.empty());
        EXPECT_FLOAT_EQ(knob.shown.back(), before);
    }
    c->terminate();
}

}  // namespace
}  // namespace Quarvin::WrapperLib::Testing
