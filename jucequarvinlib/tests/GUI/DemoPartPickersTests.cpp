// Pickers of the demo part page, built from its files with the real
// controller: the multi-segment envelope's sustain and loop-start points.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoPartPickersTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::Combobox;

// Part 1's page, built from the demo's files.
class DemoPartPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        c = MakeStoreController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        access = std::make_unique<ScopedMessageThreadAccess>();
        editor = std::make_unique<ControllerEditor>(*c);
        ASSERT_TRUE(editor->LoadGuiDescription(false)) << editor->GetBuilder()->GetLastError();
        ASSERT_TRUE(editor->BuildSlotGui(1, part, false))
            << (editor->GetSlotBuilder(1) ? editor->GetSlotBuilder(1)->GetLastError() : std::string());
    }
    void TearDown() override
    {
        editor.reset();
        access.reset();
    }
    SmartComponent* Widget(const char* name) { return editor->GetSlotBuilder(1)->FindWidget(name); }
    Combobox& Box(const char* name)
    {
        auto* box = dynamic_cast<Combobox*>(Widget(name));
        if (box == nullptr)
            throw std::runtime_error(std::string("no combobox ") + name);
        return *box;
    }
    // The drop-down as a musician reads it: '-' greyed out, '*' ticked, '+' free.
    static std::string Offered(Combobox& box)
    {
        std::string shown;
        for (const auto& entry : box.GetMenuEntries())
            shown += entry.ticked ? '*' : (entry.enabled ? '+' : '-');
        return shown;
    }
    uint32_t Id(const char* name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(1, name, id)) << name;
        return id;
    }
    void Click(const char* name)
    {
        SmartComponent& button = *Widget(name);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
    }

    ControllerPtr c;
    std::string part;
    std::unique_ptr<ScopedMessageThreadAccess> access;
    std::unique_ptr<ControllerEditor> editor;
};

// One point cannot both sustain and start the loop: each menu greys out the
// point the other holds, and a point left becomes free again.
TEST_F(DemoPartPage, TheMsegPointPickersGreyOutThePointTheOtherHolds)
{
    Combobox& sustain = Box("Mseg Sustain Point");
    Combobox& loop = Box("Mseg Loop Start Point");
    EXPECT_EQ(sustain.GetFaceText(), "Point 6");
    EXPECT_EQ(loop.GetFaceText(), "Point 3");
    // The sound's own points: sustain on 6, the loop from 3.
    EXPECT_EQ(Offered(sustain), "++-++*++");
    EXPECT_EQ(Offered(loop), "++*++-++");

    // The loop's menu moves it to point 4: point 3 is free for the sustain.
    loop.OnMenuResult(4);
    EXPECT_FLOAT_EQ(c->GetParameter(Id("mseg_loop_start")).GetValue().GetFloat(), 3.0f / 7.0f);
    EXPECT_EQ(Offered(sustain), "+++-+*++");
    EXPECT_EQ(Offered(loop), "+++*+-++");

    // A value from elsewhere (a preset, the host, the editor's double-click)
    // greys out the new point and frees the one it left.
    ASSERT_EQ(c->setParamNormalized(Id("mseg_sustain"), 6.0 / 7.0), Steinberg::kResultOk);
    EXPECT_EQ(sustain.GetFaceText(), "Point 7");
    EXPECT_EQ(Offered(sustain), "+++-++*+");
    EXPECT_EQ(Offered(loop), "+++*++-+");
}

// The pickers belong to the point editor: the pen's tools take their place.
TEST_F(DemoPartPage, TheMsegPointPickersShowWithThePointEditorOnly)
{
    SmartComponent* pickers = Widget("Mseg Point Pickers");
    ASSERT_NE(pickers, nullptr);
    const auto shown = [&] {
        return std::string(pickers->isVisible() ? "P" : "-") + (Widget("Mseg Draw Tools")->isVisible() ? "D" : "-");
    };
    EXPECT_EQ(shown(), "P-");
    Click("Mseg Draw Tab");
    EXPECT_EQ(shown(), "-D");
    Click("Mseg Edit Tab");
    EXPECT_EQ(shown(), "P-");
}

} // namespace DemoPartPickersTestsLocal
