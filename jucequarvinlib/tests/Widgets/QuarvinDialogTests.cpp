// The dialog base: the name check, the button row and field layout, the
// XML attributes, and the window's life: modal runs ended by buttons (an
// empty callback included) and non-modal teardown through the message queue.
#include "DeclarativeUI/UIBuilder.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "Widgets/Button.h"
#include "Widgets/FileNavigator.h"
#include "Widgets/OkCancelDialog.h"
#include "Widgets/QuarvinDialog.h"
#include "Widgets/SampleMissingPopup.h"

#include "../JuceTestEnvironment.h"
#include "../TestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Tests the dialog base from its parts up to a whole interface file. The name check and the layout
// run on dialogs without a window; the window tests place a dialog on a page, open it, and record
// its signals in one list, so that their order can be compared as well. Button clicks and window
// teardown go through the message queue, so those tests pump messages before they look at the
// result. Listen connects a handler to a signal that a component publishes by name. The skin tests
// change shared singletons and put the skin in use and the default colour back afterwards.
void Listen(SmartComponent& component, const std::string& name, std::function<void()> handler)
{
    SSignalSlotEntry entry;
    // A failed ASSERT leaves this helper only; the calling test runs on without the handler.
    ASSERT_TRUE(component.GetSignal(name, entry)) << name;
    // The cast needs the exact stored type, a pointer to a signal without arguments; any other
    // type throws bad_any_cast.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(std::move(handler));
}

// ---- Name check -------------------------------------------------------------------------

struct NameCase
{
    const char* label;
    std::string name;
    int maxLength;
    bool accepted;
    // For accepted names this is the text the test put in beforehand, since success must leave the
    // error alone.
    const char* error;
};

class ConfigName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ConfigName, AcceptsOrNamesTheRule)
{
    const NameCase& c = GetParam();
    // A known start value shows whether the check wrote to the string.
    std::string error = "untouched";
    EXPECT_EQ(ValidateConfigName(c.name, c.maxLength, error), c.accepted);
    EXPECT_EQ(error, c.error);
}

// The 8 in the text has to match the maxLength of the cases that use it.
const char* const kLength8 = "The name's length cannot exceed 8 characters";
const char* const kCharacters = "Please use alphanumeric characters or any of ' _-.&(){}[]'";

// The length is checked before emptiness: with a maximum of -1 even the empty name, length 0, is
// too long. Length counts bytes: four accented letters of two bytes plus one stray byte make 9,
// over the limit of 8, though far fewer characters are seen. An accented letter within the limit
// fails the character rule instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigName,
    ::testing::Values(NameCase{"ExactlyMax", "abcdefgh", 8, true, "untouched"},
                      NameCase{"OneOver", "abcdefghi", 8, false, kLength8},
                      NameCase{"Empty", "", 8, false, "Please enter a name for this config"},
                      NameCase{"NegativeMaxBeforeEmpty", "", -1, false,
                               "The name's length cannot exceed -1 characters"},
                      NameCase{"Punctuation", "Preset (v2)", 32, true, "untouched"},
                      NameCase{"AllExtras", "a_-.&(){}[]' 9", 32, true, "untouched"},
                      NameCase{"Slash", "Bank/1", 32, false, kCharacters},
                      NameCase{"Accented", "Caf\xC3\xA9", 32, false, kCharacters},
                      NameCase{"AccentCountsBytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3", 8, false, kLength8}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Layout -----------------------------------------------------------------------------

struct RowCase
{
    int buttons;
    int width;
    int buttonWidth;
    // Expected left edges, one for each button in the order added.
    std::vector<int> xs;
};

class ButtonRow : public ::testing::TestWithParam<RowCase>
{
};

// Each button takes its width plus a gap of 20. Three of 80 fill 300 exactly and start at 0, 100
// and 200. Four would need 400, so they shrink to (300 - 4 * 20) / 4 = 55 and stand 75 apart. A
// single one in 600 starts at 600 - 100 = 500.
TEST_P(ButtonRow, RightAlignedEachFollowedByTheGap)
{
    const RowCase& c = GetParam();
    QuarvinDialog dialog("d", c.width, 100, nullptr, false);
    for (int i = 0; i < c.buttons; ++i)
        dialog.AddButton("b" + std::to_string(i), {});
    // Checked after the last button is in, because adding one shifts those before it: the first of
    // three ends at 0, while alone it would stand at 200. The row's y is 100 - 22 - 5 = 73, which
    // leaves 5 below it.
    for (int i = 0; i < c.buttons; ++i)
    {
        const auto bounds = dialog.GetButton(static_cast<std::size_t>(i))->getBounds();
        EXPECT_EQ(bounds, juce::Rectangle<int>(c.xs[static_cast<std::size_t>(i)], 73, c.buttonWidth, 22)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonRow,
                         ::testing::Values(RowCase{3, 300, 80, {0, 100, 200}}, RowCase{4, 300, 55, {0, 75, 150, 225}},
                                           RowCase{1, 600, 80, {500}}));

TEST(DialogLayout, FieldsStackBelowTheDescription)
{
    QuarvinDialog dialog("d", 400, 200, nullptr, false);
    dialog.SetDescription("Rename", 40);
    // A margin of 10 on both sides leaves 400 - 20 = 380 for the label.
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 380, 40));
    dialog.AddTextEditor("first", "First", "a", 25, 16, {});
    dialog.AddTextEditor("second", "Second", "b", 30, 20, {});
    // Fields start 5 below what stands above them: the label ends at 5 + 40 = 45, so the first is
    // at 50; that one ends at 75, so the second is at 80.
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds(), juce::Rectangle<int>(100, 50, 200, 25));
    EXPECT_EQ(dialog.GetTextEditor(1)->getBounds(), juce::Rectangle<int>(100, 80, 200, 30));
    // The length given with the second field, not the 16 of the first.
    EXPECT_EQ(dialog.GetEditLength(), 20);

    // An empty description shrinks to nothing; the fields move up to its y plus the gap.
    dialog.SetDescription("");
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 0, 0));
    // The label still counts with its y of 5 and height 0, so the gap of 5 puts the field at 10.
    EXPECT_EQ(dialog.GetTextEditor(0)->getY(), 10);

    // -1 fills down to the button row.
    dialog.SetDescription("Long text");
    // The label ends at 168, 5 above the button row, which starts at 200 - 27 = 173.
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 200 - 5 - 32);
    dialog.SetErrorMessage("Bad", true);
    // An error takes a fixed height in place of the fill of the line before. The OK/Cancel dialog
    // shows its errors at 50 instead.
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 30);
    EXPECT_EQ(dialog.GetDescriptionLabel().findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000u));
    EXPECT_TRUE(dialog.GetDescriptionLabel().getFont().isBold());
}

TEST(DialogLayout, FieldsTakeAtMostTheirLength)
{
    QuarvinDialog dialog("d", 400, 200, nullptr, false);
    dialog.AddTextEditor("name", "Name", "", 25, 4, {});
    juce::TextEditor& editor = *dialog.GetTextEditor(0);
    // Inserting at the caret obeys the editor's length limit as typing does, so the last two
    // letters are dropped.
    editor.insertTextAtCaret("abcdef");
    EXPECT_EQ(editor.getText(), "abcd");
}

// ---- Attributes -------------------------------------------------------------------------

TEST(DialogAttributes, ReadFromTheElement)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(
        R"(<dialog title="d" window-title="Save As" padding-w="20px" edit-length="40" modal="0"
                   darkening-parent="1"/>)");
    std::unique_ptr<SmartComponent> component(QuarvinDialog::Create(xml.Root(), "d", shared));
    auto& dialog = dynamic_cast<QuarvinDialog&>(*component);
    EXPECT_EQ(dialog.GetWindowTitle(), "Save As");
    EXPECT_EQ(dialog.GetFieldPadding(), 20);
    EXPECT_EQ(dialog.GetEditLength(), 40);
    EXPECT_FALSE(dialog.IsModal());
    // The darkening attribute gives the panel behind the dialog a half-transparent black.
    EXPECT_EQ(dialog.GetPanel().GetBackgroundColour(), 0x80000000u);

    JuceTestSupport::XmlFragment letters(R"(<dialog title="e" window-title="T" padding-w="wide"/>)");
    std::unique_ptr<SmartComponent> other(QuarvinDialog::Create(letters.Root(), "e", shared));
    // A padding without digits reads as 0 and does not throw, while "20px" above gives its leading
    // number.
    EXPECT_EQ(dynamic_cast<QuarvinDialog&>(*other).GetFieldPadding(), 0);
    // Without the attribute a dialog is modal.
    EXPECT_TRUE(dynamic_cast<QuarvinDialog&>(*other).IsModal());

    JuceTestSupport::XmlFragment untitled(R"(<dialog title="f"/>)");
    EXPECT_THROW(std::unique_ptr<SmartComponent>(QuarvinDialog::Create(untitled.Root(), "f", shared)),
                 std::exception);
}

// Values are collected when the dialog closes, not read from the field on request, so "Init" is
// not reported yet.
TEST(DialogValues, NoneBeforeTheFirstClose)
{
    QuarvinDialog dialog("d", 400, 200, nullptr, false);
    dialog.AddTextEditor("name", "Name", "Init", 25, 16, {});
    EXPECT_EQ(dialog.GetAttributeValue("name"), "");
}

// ---- Window life ------------------------------------------------------------------------

class DialogOverPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 500, 300);
        page.addChildComponent(dialog);
        dialog.setBounds(0, 0, 300, 120);
        dialog.UpdateAfterChildrenLoading();
        // The field is added before the dialog is opened, so the window tests have a value to
        // collect.
        dialog.AddTextEditor("name", "Name", "Lead", 25, 16, {});
        Listen(dialog, "IsVisible", [this] { events.push_back("visible"); });
        Listen(dialog, "IsNotVisible", [this] { events.push_back("not visible"); });
        Listen(dialog, "ButtonClosePressed", [this] { events.push_back("close pressed"); });
    }
    void Pump() { JuceTestSupport::PumpMessagesUntil([] { return false; }, 100); }

    class Page : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        // An opaque mid grey, so that darkening by the panel can be measured.
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF808080u)); }
    };
    // Declared before dialog, its child, so the dialog is destroyed first and leaves a page that
    // still exists.
    Page page{"page"};
    QuarvinDialog dialog{"d", 300, 120, nullptr, true};
    // Destroyed before dialog, whose signals write here, so a test has to close its window before
    // it ends.
    std::vector<std::string> events;
};

TEST_F(DialogOverPage, ModalRunEndsOnAButtonWithAnEmptyCallback)
{
    int refusals = 0;
    // The count is never negative, so this callback returns false, which refuses the close.
    dialog.AddButton("Keep", [&](QuarvinDialog&) { return ++refusals < 0; });
    dialog.AddButton("Done", {});
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_TRUE(dialog.GetPanel().isVisible());
    EXPECT_EQ(dialog.GetPanel().getBounds(), page.getLocalBounds());
    // The argument false also accepts a modal component that is not the foremost one.
    EXPECT_TRUE(dialog.GetWindow()->isCurrentlyModal(false));

    dialog.GetTextEditor(0)->setText("Bass", false);
    dialog.GetButton(0)->triggerClick();
    Pump();
    EXPECT_EQ(refusals, 1);
    // The refused close leaves the window up, and the same run goes on to the next button.
    ASSERT_NE(dialog.GetWindow(), nullptr);

    dialog.GetButton(1)->triggerClick();
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_FALSE(dialog.GetPanel().isVisible());
    EXPECT_EQ(dialog.GetAttributeValue("name"), "Bass");
    // A close by button raises no "close pressed"; CloseComponent does, as the next tests show.
    EXPECT_EQ(events, (std::vector<std::string>{"visible", "not visible"}));
}

TEST_F(DialogOverPage, DarkensItsParentAndPaintsTheModalWindow)
{
    dialog.GetPanel().mBackgroundColour = juce::Colour(0x80000000u);
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    const juce::Image behind = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    // Black at 0x80 over the grey of 0x80 leaves about half, 128 * 127 / 255 = 64 or 0x40; the
    // tolerance takes up rounding.
    EXPECT_NEAR(behind.getPixelAt(250, 150).getRed(), 0x40, 2);
    auto& window = *dialog.GetWindow();
    const juce::Image shown = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    // Below the title bar, left of the field's label: the modal window's colour.
    const int y = window.getHeight() - 8;
    EXPECT_EQ(shown.getPixelAt(window.getWidth() / 2, y), juce::Colour(0xFF27272Du));
    // Near the top edge lies the title bar, so the window colour must not show there.
    EXPECT_NE(shown.getPixelAt(window.getWidth() / 2, 4), juce::Colour(0xFF27272Du));
    dialog.CloseComponent({});
    Pump();
}

TEST_F(DialogOverPage, ModalCloseComponentEndsTheRun)
{
    dialog.OpenComponent({});
    dialog.CloseComponent({});
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    // The signal for the request comes before the one for the hidden window.
    EXPECT_EQ(events, (std::vector<std::string>{"visible", "close pressed", "not visible"}));
}

TEST_F(DialogOverPage, NonModalTeardownFollowsTheHiddenWindow)
{
    dialog.SetModal(false);
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_TRUE(dialog.GetWindow()->isVisible());
    dialog.GetTextEditor(0)->setText("Pad", false);
    // Escape hides the window: values collected, no close-pressed signal.
    juce::Component& window = *dialog.GetWindow();
    // Called through juce::Component, where keyPressed is public. The reference is good only until
    // the Pump below, which destroys the window.
    ASSERT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Read before pumping: the values are collected as the window hides, while the window itself
    // goes later through the queue.
    EXPECT_EQ(dialog.GetAttributeValue("name"), "Pad");
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"visible", "not visible"}));

    // A second opening on the same dialog shows that the teardown left it usable.
    events.clear();
    dialog.OpenComponent({});
    dialog.CloseComponent({});
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"visible", "close pressed", "not visible"}));
}

TEST_F(DialogOverPage, ReopeningReplacesTheWindow)
{
    dialog.SetModal(false);
    dialog.OpenComponent({});
    // Opened again without a close in between: the dialog has to end up inside the new window,
    // with its panel still shown.
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.getParentComponent(), dialog.GetWindow());
    EXPECT_TRUE(dialog.GetPanel().isVisible());
    dialog.CloseComponent({});
    Pump();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
}

// A non-modal window takes "window-bg" of the skin in use; a skin without it
// gives the fallback red, and without read skins the default colour stands.
struct SkinCase
{
    const char* skin;
    uint32_t expected;
};

class DialogSkin : public DialogOverPage, public ::testing::WithParamInterface<SkinCase>
{
protected:
    void SetUp() override
    {
        // The base SetUp builds the page and dialog first; the dialog is opened in the test, after
        // the skin has been chosen.
        DialogOverPage::SetUp();
        JuceTestSupport::XmlFragment night(R"(<skin name="dialog-night"><style name="window-bg" color="FF102030"/></skin>)");
        JuceTestSupport::XmlFragment bare(R"(<skin name="dialog-bare"><style name="text" color="FF000000"/></skin>)");
        AColour::GetInstance()->ReadSkin(night.Root(), mContext);
        AColour::GetInstance()->ReadSkin(bare.Root(), mContext);
        // Saved before it is overwritten. The replacement differs from the expected colours of the
        // other two skins, so each outcome can be told apart.
        mSavedDefault = AColour::GetInstance()->GetColour(ColourNames::kWindowBg);
        AColour::GetInstance()->SetColour(ColourNames::kWindowBg, juce::Colour(0xFF0A0B0Cu));
        mSavedSkin = QuarvinImageManager::GetInstance()->GetSkin();
        QuarvinImageManager::GetInstance()->SetSkin(GetParam().skin);
    }
    // Both singletons outlive the test, so a skin or colour left behind would reach later ones.
    // The two skins stay read, under names of their own.
    void TearDown() override
    {
        QuarvinImageManager::GetInstance()->SetSkin(mSavedSkin);
        AColour::GetInstance()->SetColour(ColourNames::kWindowBg, mSavedDefault);
    }

    SStyleContext mContext;
    juce::Colour mSavedDefault;
    std::string mSavedSkin;
};

TEST_P(DialogSkin, NonModalWindowTakesTheSkinBackground)
{
    dialog.SetModal(false);
    dialog.OpenComponent({});
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.GetWindow()->getBackgroundColour().getARGB(), GetParam().expected);
    dialog.CloseComponent({});
    Pump();
}

// "dialog-unread" is never passed to ReadSkin, which gives the case without a read skin. Test
// names may not contain a hyphen, so the label skips the 7 characters of "dialog-" and becomes
// "night", "bare" or "unread".
INSTANTIATE_TEST_SUITE_P(Skins, DialogSkin,
                         ::testing::Values(SkinCase{"dialog-night", 0xFF102030u}, SkinCase{"dialog-bare", 0xFFFF0000u},
                                           SkinCase{"dialog-unread", 0xFF0A0B0Cu}),
                         [](const auto& info) { return std::string(info.param.skin + 7); });

// ---- From the interface files ----------------------------------------------------------

class NoControllers : public UIBuilder
{
public:
    explicit NoControllers(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    // Null means no parameter is attached to the component; the dialogs are tested here without
    // any.
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
};

TEST(DialogsFromXml, BuiltAndOpenedThroughTheirConnections)
{
    SmartComponent root("View Component");
    NoControllers builder(&root);
    ASSERT_TRUE(builder.BuildUI(std::string(SOLVANE_TEST_DIR) + "/data/gui_xml/dialogs_gui.xml", "", false))
        << builder.GetLastError();
    auto* question = dynamic_cast<OkCancelDialog*>(builder.FindWidget("Question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetWindowTitle(), "Sure?");
    auto* plain = dynamic_cast<QuarvinDialog*>(builder.FindWidget("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsModal());
    auto* navigator = dynamic_cast<FileNavigator*>(builder.FindWidget("Navigator"));
    ASSERT_NE(navigator, nullptr);
    // The selector is named in the XML and has to resolve to the very widget the builder made.
    EXPECT_EQ(navigator->GetSelector(), builder.FindWidget("Browse"));
    EXPECT_EQ(builder.GetShared().stringConstants.count("__PROGRAM_DATA__"), 1u);
    auto* popup = SampleMissingPopup::Find(builder.GetShared());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());

    auto* ask = dynamic_cast<Button*>(builder.FindWidget("Ask"));
    ASSERT_NE(ask, nullptr);
    ask->mouseDown(WidgetTests::MouseAt(*ask, {5, 5}));
    ask->mouseUp(WidgetTests::MouseAt(*ask, {5, 5}));
    // The click opens the dialog through its connection within mouseUp, so the window is there
    // without pumping.
    ASSERT_NE(question->GetWindow(), nullptr);
    EXPECT_TRUE(question->GetWindow()->isCurrentlyModal(false));
    question->GetButton(OkCancelDialog::kCancelButton)->triggerClick();
    // Waits until the window is gone, at most 2000 ms. Running out of time is not a failure by
    // itself, so the check below decides.
    JuceTestSupport::PumpMessagesUntil([question] { return question->GetWindow() == nullptr; }, 2000);
    EXPECT_EQ(question->GetWindow(), nullptr);
}

}  // namespace
