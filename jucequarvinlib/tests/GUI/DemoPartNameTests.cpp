// The part's name on its toolbar, built from the demo's files with the real
// controller: a click types a new name over it, Return keeps it in the
// part's name parameter (in one gesture the host sees end), Escape and a
// lost focus keep the old one, and the plug-in's state brings it back.

#include "DemoEditorSupport.h"

#include "Browser/EditableButton.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoPartNameTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

} // namespace

class DemoPartName : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "Part Name", nameId))
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        c->setComponentHandler(&host);
        Build(*c);
    }
    void TearDown() override
    {
        TakeDown();
        if (c)
            c->setComponentHandler(nullptr);
        DemoMainEditorFixture::TearDown();
    }
    void Build(BaseController& controller)
    {
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor(controller));
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        chip = dynamic_cast<J::Browser::EditableButton*>(editor->GetSlotBuilder(1)->FindWidget("Part 1 Name"));
        ASSERT_NE(chip, nullptr);
        ASSERT_TRUE(chip->isShowing()) << "on the part's toolbar in the main page's part strip";
    }
    void TakeDown()
    {
        if (root != nullptr)
            root->removeFromDesktop();
        root = nullptr;
        chip = nullptr;
        editor.reset();
    }
    // The name the part's parameter holds: its bytes up to the first zero.
    std::string SavedName(TestController& controller) const
    {
        BaseParameter* p = controller.FindParameterQuiet(nameId);
        if (p == nullptr || !p->GetValue().IsData() || p->GetValue().GetData() == nullptr)
            return "?";
        const auto* text = reinterpret_cast<const char*>(p->GetValue().GetData());
        return std::string(text, strnlen(text, p->GetValue().GetSize()));
    }
    void ClickChip()
    {
        ASSERT_NO_FATAL_FAILURE(Click(*chip));
        ASSERT_TRUE(chip->IsEditing()) << "a click opens the name for typing";
    }
    // Types a name into the open editor and ends with a key, as the keyboard would.
    void Type(const std::string& text, int endKey)
    {
        juce::TextEditor* typing = chip->GetEditor();
        ASSERT_NE(typing, nullptr);
        typing->insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        EXPECT_TRUE(typing->keyPressed(juce::KeyPress(endKey)));
        EXPECT_TRUE(Ended()) << "the editor tells its end through the message queue";
    }
    bool Ended() const
    {
        return JuceTestSupport::PumpMessagesUntil([this] { return !chip->IsEditing(); }, 3000);
    }
    int Gestures(char kind) const
    {
        int count = 0;
        for (const auto& [what, id] : host.gestures)
            count += what == kind && id == nameId;
        return count;
    }

    std::string part;
    uint32_t nameId = kInvalidParamId;
    RecordingComponentHandler host;
    J::Browser::EditableButton* chip = nullptr;
};

TEST_F(DemoPartName, ReturnKeepsTheTypedNameInThePartsParameterInOneGesture)
{
    EXPECT_EQ(chip->GetText(), "SYNTH 1") << "an unnamed part shows its own name";
    EXPECT_EQ(SavedName(*c), "");
    c->GetPresetManager()->ClearCurrentPresetModified();
    ClickChip();
    Type("Warm Pad", juce::KeyPress::returnKey);
    EXPECT_EQ(c->GetPresetManager()->GetModifiedMarker(), "") << "the name is not part of the sound";
    EXPECT_FALSE(chip->IsEditing());
    EXPECT_FALSE(chip->GetToggleState());
    EXPECT_EQ(chip->GetText(), "Warm Pad");
    EXPECT_EQ(SavedName(*c), "Warm Pad");
    EXPECT_EQ(Gestures('b'), 1);
    EXPECT_EQ(Gestures('e'), 1) << "the host sees the edit end";

    // A second name: the first gesture is over, a new one begins and ends.
    ClickChip();
    Type("Lead", juce::KeyPress::returnKey);
    EXPECT_EQ(SavedName(*c), "Lead");
    EXPECT_EQ(Gestures('b'), 2);
    EXPECT_EQ(Gestures('e'), 2);
}

// Escape, and a click elsewhere that takes the focus, keep the old name.
TEST_F(DemoPartName, EscapeOrALostFocusKeepsTheOldName)
{
    ClickChip();
    Type("Keys", juce::KeyPress::returnKey);
    ASSERT_EQ(SavedName(*c), "Keys");
    ClickChip();
    Type("Other", juce::KeyPress::escapeKey);
    EXPECT_FALSE(chip->IsEditing());
    EXPECT_EQ(chip->GetText(), "Keys");
    EXPECT_EQ(SavedName(*c), "Keys");
    ClickChip();
    chip->GetEditor()->insertTextAtCaret("Other");
    chip->GetEditor()->giveAwayKeyboardFocus();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(chip->GetText(), "Keys");
    EXPECT_EQ(SavedName(*c), "Keys");
}

// The plug-in's state keeps the name: another instance given it shows it.
TEST_F(DemoPartName, TheStateBringsTheNameBackOnTheToolbar)
{
    ClickChip();
    Type("Bass", juce::KeyPress::returnKey);
    const std::string state = StateOf(*c);
    TakeDown();

    ControllerPtr other = MakeStoreController();
    ASSERT_EQ(SetStateFrom(*other, state), Steinberg::kResultOk);
    EXPECT_EQ(SavedName(*other), "Bass");
    Build(*other);
    EXPECT_EQ(chip->GetText(), "Bass");
    TakeDown();
}

} // namespace DemoPartNameTestsLocal
