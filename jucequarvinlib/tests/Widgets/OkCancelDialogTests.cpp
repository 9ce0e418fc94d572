// The OK/Cancel dialog: its fixed buttons, the name check before OK (OK
// disabled until the text changes), Return and Escape in a field, and the
// XML element.
#include "Widgets/OkCancelDialog.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Checks the OK/Cancel dialog mostly without a window, by calling its button and key handlers
// directly, and once as an open modal window. OK passes the field's text through the name check: a
// valid name reaches the callback, a refused one disables OK and puts the reason into the
// description label. What the dialog or JUCE posts to the message queue arrives only while
// messages are pumped, so Pump, whose condition never holds, runs the queue for its full 100 ms
// before such results are read.
void Pump()
{
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 100);
}

class RenameDialog : public ::testing::Test
{
protected:
    RenameDialog()
        : dialog("Rename", "Rename the bank",
                 [this](QuarvinDialog& d) {
                     // Reads the collected value, not the field, so the tests see the right name
                     // only if values are collected before the callback runs.
                     accepted.push_back(d.GetAttributeValue("name"));
                     return true;
                 },
                 "", "", false, {}, "")
    {
        dialog.AddTextEditor("name", "Name", "Bank A");
    }
    juce::TextButton& Ok() { return *dialog.GetButton(OkCancelDialog::kOkButton); }

    // Declared before dialog, whose callback writes here, so it is built first and destroyed last.
    std::vector<std::string> accepted;
    OkCancelDialog dialog;
};

TEST_F(RenameDialog, DefaultButtonsKeepTheirPlaces)
{
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Don't show this again");
    EXPECT_EQ(dialog.GetButton(1)->getButtonText(), "Cancel");
    EXPECT_EQ(Ok().getButtonText(), "Ok");
    EXPECT_FALSE(dialog.GetButton(0)->isVisible());
    // The hidden button keeps its place in the row. Each button takes 80 plus a gap of 20, so in a
    // width of 600 they start at 300, 400 and 500.
    EXPECT_EQ(dialog.GetButton(0)->getX(), 300);
    EXPECT_EQ(dialog.GetButton(1)->getX(), 400);
    EXPECT_EQ(Ok().getX(), 500);
    EXPECT_EQ(dialog.GetEditLength(), 32);
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds().getX(), 20);
    dialog.SetDescription("Other", 10);
    // The label comes out 50 high although 10 was passed.
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 50);
}

struct OkCase
{
    const char* label;
    std::string text;
    bool accepted;
    // Compared only for refused names; accepted cases leave it empty.
    const char* message;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the fixture's.
class OkCheck : public RenameDialog, public ::testing::WithParamInterface<OkCase>
{
};

TEST_P(OkCheck, RunsTheCallbackOnlyForAValidName)
{
    const OkCase& c = GetParam();
    // Sent without a change notification, so the state of OK comes from the click alone.
    dialog.GetTextEditor(0)->setText(juce::String::fromUTF8(c.text.c_str()), false);
    dialog.buttonClicked(&Ok());
    if (c.accepted)
    {
        EXPECT_EQ(accepted, std::vector<std::string>{c.text});
        EXPECT_TRUE(Ok().isEnabled());
        return;
    }
    EXPECT_TRUE(accepted.empty());
    EXPECT_FALSE(Ok().isEnabled());
    EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), c.message);
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 50);
}

// The 33 letters are one over the edit length of 32. The labels become test names, which must be
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, OkCheck,
    ::testing::Values(OkCase{"Valid", "Bank (v2)", true, ""},
                      OkCase{"Emptied", "", false, "Please enter a name for this config"},
                      OkCase{"TooLong", std::string(33, 'a'), false, "The name's length cannot exceed 32 characters"},
                      OkCase{"Slash", "A/B", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RenameDialog, TypingEnablesOkAgain)
{
    dialog.GetTextEditor(0)->setText("A/B", false);
    dialog.buttonClicked(&Ok());
    ASSERT_FALSE(Ok().isEnabled());
    // An emptied field leaves OK as it is; a typed character enables it.
    dialog.GetTextEditor(0)->setText("", true);
    // The editor posts its change notification, so without pumping the checks would run before the
    // dialog hears of it.
    Pump();
    EXPECT_FALSE(Ok().isEnabled());
    dialog.GetTextEditor(0)->setText("AB", true);
    Pump();
    EXPECT_TRUE(Ok().isEnabled());
}

TEST_F(RenameDialog, ReturnClicksOkOnlyInAFilledField)
{
    juce::TextEditor& field = *dialog.GetTextEditor(0);
    field.setText("", false);
    // With an empty field Return must not reach the callback; the same call with "Keys" below
    // does.
    dialog.textEditorReturnKeyPressed(field);
    Pump();
    EXPECT_TRUE(accepted.empty());
    field.setText("Keys", false);
    dialog.textEditorReturnKeyPressed(field);
    Pump();
    EXPECT_EQ(accepted, std::vector<std::string>{"Keys"});
}

TEST(OkCancelModal, EscapeClosesThroughCancel)
{
    bool okRan = false;
    OkCancelDialog dialog("Ask", "Sure?", [&](QuarvinDialog&) { return okRan = true; }, "Yes", "No", true, {}, "Never");
    dialog.AddTextEditor("name", "Name", "x");
    EXPECT_TRUE(dialog.GetButton(0)->isVisible());
    EXPECT_EQ(dialog.GetButton(1)->getButtonText(), "No");
    // Returns while the modal window is still up, which lets the test go on to press Escape.
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    dialog.textEditorEscapeKeyPressed(*dialog.GetTextEditor(0));
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_FALSE(okRan);
    // Closing through Cancel collects the field values too.
    EXPECT_EQ(dialog.GetAttributeValue("name"), "x");
}

TEST(OkCancelXml, TitleRequiredLabelOptional)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<okcanceldialog title="q" window-title="Delete" label="Delete the preset?"/>)");
    std::unique_ptr<SmartComponent> component(OkCancelDialog::Create(xml.Root(), "q", shared));
    auto& dialog = dynamic_cast<OkCancelDialog&>(*component);
    EXPECT_EQ(dialog.GetWindowTitle(), "Delete");
    EXPECT_EQ(dialog.GetDescriptionLabel().getText(), "Delete the preset?");
    // The element gives no width, so this is the default.
    EXPECT_EQ(dialog.getWidth(), 600);

    JuceTestSupport::XmlFragment untitled(R"(<okcanceldialog title="q"/>)");
    try
    {
        // Owned at once, so a dialog created against expectation is freed before FAIL ends the
        // test.
        std::unique_ptr<SmartComponent>(OkCancelDialog::Create(untitled.Root(), "q", shared));
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Attribute (window-title) required not defined"), std::string::npos);
    }
}

}  // namespace
