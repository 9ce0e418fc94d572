// The piano roll's header on part 1's page, built from the demo's files over
// the product's controller: it names the step the part plays as a musician
// counts it, and a click on the grid puts no raw cell pair there.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoRollHeaderTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

class DemoRollHeader : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "Roll Step", step));
    }
    SmartComponent& PartWidget(const char* name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(1)->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    // The engine reports the step it plays, as a share of the last one.
    void Plays(int oneBased)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginProcessor, step, ParamValue(static_cast<float>(oneBased - 1) / 15.0f)));
    }
    std::string Header() { return PartWidget("Roll Position").GetText(); }

    std::string part;
    uint32_t step = kInvalidParamId;
};

// The first, a middle and the last of the sixteen steps, counted from 1.
TEST_F(DemoRollHeader, NamesTheStepThePartPlays)
{
    for (const int played : {7, 16, 1})
    {
        SCOPED_TRACE(played);
        ASSERT_NO_FATAL_FAILURE(Plays(played));
        EXPECT_EQ(Header(), "STEP " + std::to_string(played));
    }
}

// A click on a cell edits it; the header keeps the step and shows no pair.
TEST_F(DemoRollHeader, AClickOnTheGridPutsNoCellPairOnTheHeader)
{
    ASSERT_NO_FATAL_FAILURE(Plays(5));
    Click(Widget("Part 1 Tab"));
    Click(PartWidget("Perform Button"));
    Click(PartWidget("Perform Roll Button"));
    SmartComponent& roll = PartWidget("Piano Roll");
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return roll.isShowing(); }, 2000)) << "the roll opens";
    uint32_t notes = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "Roll Notes", notes));
    const ParamValue before = c->GetParameter(notes).GetValue();
    // Row 8, step 7 of the 12 by 16 grid.
    const juce::Point<float> cell(roll.getWidth() * (6.5f / 16.0f), roll.getHeight() * (7.5f / 12.0f));
    roll.mouseDown(WidgetTests::MouseAt(roll, cell));
    roll.mouseUp(WidgetTests::MouseAt(roll, cell));
    EXPECT_FALSE(c->GetParameter(notes).GetValue() == before) << "the click added no note";
    EXPECT_EQ(Header(), "STEP 5");
    for (juce::Component* child : roll.getParentComponent()->getChildren())
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
            EXPECT_EQ(widget->GetText().find('['), std::string::npos) << widget->getName() << ": " << widget->GetText();
}

} // namespace DemoRollHeaderTestsLocal
