// The text box: typing rules, number texts, masking, and the parameter-bound
// box on discrete and data parameters.
#include "Widgets/TextBox.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Quarvin::JuceQuarvinLib;
using namespace WidgetTests;

namespace
{

// One row of the filter table: `text` goes through the filter for `dataType`, and `kept` is what
// must come out. Forbidden characters are dropped one by one, so a text with a bad character is
// shortened rather than refused.
struct FilterCase
{
    const char* text;
    int dataType;
    // Counted in characters, not bytes. The rows with 0 come out uncut, so 0 sets no limit.
    int maxLength;
    const char* kept;
    // Defaults to false, so a row that leaves it out expects a minus to be dropped: "-7" gives "7"
    // there and "-7" in the row that passes true.
    bool allowMinus = false;
};

class TextBoxFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(TextBoxFilter, KeepsWhatTheTypeAllows)
{
    // The filter is called as a static function with the type and limit as arguments, so its rules
    // are checked without building a box.
    const auto& c = GetParam();
    EXPECT_EQ(TextBox::FilterText(c.text, c.dataType, c.maxLength, c.allowMinus), c.kept);
}

// The limited string loses the two-byte é and the "!" but keeps the space, brackets and digit. Hex
// keeps the "0x" prefix and the case of the digits and drops the G. The row cut at 3 has four
// characters in six bytes; keeping three characters leaves five bytes, where a cut at three bytes
// would give two characters.
INSTANTIATE_TEST_SUITE_P(
    Types, TextBoxFilter,
    ::testing::Values(FilterCase{"My/Preset:1", TextBox::kFilename, 0, "MyPreset1"},
                      FilterCase{"Caf\xC3\xA9 (2)!", TextBox::kLimitedString, 0, "Caf (2)"},
                      FilterCase{"12a3", TextBox::kDec, 0, "123"}, FilterCase{"-7", TextBox::kDec, 0, "7"},
                      FilterCase{"-7", TextBox::kDec, 0, "-7", true}, FilterCase{"0xFfG", TextBox::kHex, 0, "0xFf"},
                      // Cut by characters, never inside one.
                      FilterCase{"\xC3\xA9t\xC3\xA9s", TextBox::kString, 3, "\xC3\xA9t\xC3\xA9"},
                      FilterCase{"anything", TextBox::kString, 0, "anything"}));

// One row of the parse table. `parsed` is the expected return value, apart from the number itself,
// because a refused text is reported by false and not by an exception.
struct NumberCase
{
    const char* text;
    bool hex;
    bool parsed;
    // Compared only when `parsed` is true; in the refused rows the 0 is a filler.
    uint32_t value;
};

class TextBoxNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(TextBoxNumber, ParsesWithoutThrowing)
{
    const auto& c = GetParam();
    // Starts at 7, a value no row expects, so a parse that reports success without writing its
    // result is caught.
    uint32_t value = 7;
    EXPECT_EQ(TextBox::ParseUnsigned(c.text, c.hex, value), c.parsed);
    // What the output holds after a refused text is left open here, so callers should look at the
    // return value first.
    if (c.parsed)
    {
        EXPECT_EQ(value, c.value);
    }
}

// In hex the prefix is optional and the case is free: "0x2a" and "2A" are both 2 * 16 + 10 = 42.
// The empty text, a trailing letter and a minus are refused. Too many digits are not a failure:
// the value stops at 4294967295, the largest uint32_t, and the parse still returns true.
INSTANTIATE_TEST_SUITE_P(Texts, TextBoxNumber,
                         ::testing::Values(NumberCase{"42", false, true, 42}, NumberCase{"0x2a", true, true, 42},
                                           NumberCase{"2A", true, true, 42}, NumberCase{"", false, false, 0},
                                           NumberCase{"4x", false, false, 0}, NumberCase{"-1", false, false, 0},
                                           NumberCase{"99999999999999999999", false, true, 4294967295u}));

TEST(TextBoxRules, NumbersAndPasswords)
{
    EXPECT_EQ(TextBox::FormatUnsigned(42, true), "0x2a");
    EXPECT_EQ(TextBox::FormatUnsigned(42, false), "42");
    // The literal is in two pieces because a hex escape takes as many hex digits as follow, and
    // the "c" of "cret" would be read into \xA9. The text is seven bytes but six characters, and
    // the mask has one star per character.
    EXPECT_EQ(TextBox::DisplayText("s\xC3\xA9" "cret", '*'), "******");
    // A password character of 0 means no masking, so the text passes through as it is.
    EXPECT_EQ(TextBox::DisplayText("open", 0), "open");
}

TEST(TextBoxRules, PasswordIsNeverShownOrTooltipped)
{
    TextBox::STextBoxAttribute attributes;
    attributes.passwordChar = '*';
    attributes.hideEditorIfNotFocused = true;
    // The attributes leave `editable` alone, so this is a plain display of a masked text.
    TextBox box("pw", attributes);
    box.setBounds(0, 0, 120, 20);
    box.SetText("hunter2");
    // Masking concerns what is shown; the committed text stays readable to code that asks the box
    // for it.
    EXPECT_EQ(box.GetCommittedText(), "hunter2");
    // The tooltip would otherwise give the text away: the "SetTextBoxText" slot, tried further
    // down without a password character, does make the text the tooltip.
    EXPECT_TRUE(box.GetTooltipText().empty());
    // With a text present and no edit running, hideEditorIfNotFocused hides the editor, which
    // holds the text of the box.
    EXPECT_FALSE(box.GetEditor().isVisible());
}

// "hide-editor-if-not-focused": outside editing the editor shows only to
// show the empty text; while editing it always shows.
TEST(TextBoxEditing, HiddenEditorShowsForEmptyTextAndWhileEditing)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.hideEditorIfNotFocused = true;
    attributes.emptyText = "name";
    TextBox box("t", attributes);
    box.setBounds(0, 0, 120, 20);
    // No text has been set yet, so the editor has to be visible to show "name".
    EXPECT_TRUE(box.GetEditor().isVisible());
    box.SetText("abc");
    EXPECT_FALSE(box.GetEditor().isVisible());
    // mTextDisplay goes together with the hidden editor: it is set when a text is shown without
    // the editor and unset again below, once the text is empty.
    EXPECT_TRUE(box.mTextDisplay);
    box.SetText("");
    EXPECT_TRUE(box.GetEditor().isVisible());
    EXPECT_FALSE(box.mTextDisplay);
    // Focus is set before the text on purpose: with the edit already running, a non-empty text
    // must not hide the editor as "abc" did above.
    box.SetFocusState(true);
    box.SetText("typed");
    EXPECT_TRUE(box.GetEditor().isVisible());
    // Ending the edit has to work out the visibility again; "typed" is not empty, so the editor
    // disappears without another SetText.
    box.SetFocusState(false);
    EXPECT_FALSE(box.GetEditor().isVisible());
}

TEST(TextBoxRules, UnknownDataTypeAndLongPasswordCharAreRefused)
{
    SShared shared;
    // Both are refused while the XML is read, before a box exists: a data type outside the known
    // names, and a password character that is two characters long.
    for (const char* text : {R"(<textbox title="t" data-type="float"/>)", R"(<textbox title="t" password-char="ab"/>)"})
    {
        JuceTestSupport::XmlFragment xml(text);
        EXPECT_THROW(TextBox::GetTextBoxAttribute(xml.Root(), shared, "t"), std::exception) << text;
    }
}

TEST(TextBoxColours, HighlightAndFocusedBorderReachTheEditor)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<textbox title="t" highlight-color="FF112233" highlighted-text-color="FF445566"
                                        focused-border-color="FFAA0000"/>)");
    // The colours travel from the XML into the attribute struct and from there, in the
    // constructor, into the box and its editor.
    TextBox box("t", TextBox::GetTextBoxAttribute(xml.Root(), shared, "t"));
    EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::highlightColourId).getARGB(), 0xFF112233u);
    EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::highlightedTextColourId).getARGB(), 0xFF445566u);
    // The focused border belongs to the box, so it is read from there and not from the editor's
    // colour table.
    EXPECT_EQ(box.GetFocusedBorderColour(), 0xFFAA0000u);

    // 00FFFFFF is JUCE's transparentWhite. The box takes it as the default, so giving it
    // explicitly could not be told from giving nothing, and it is refused instead of silently
    // ignored.
    JuceTestSupport::XmlFragment white(R"(<textbox title="w" focused-border-color="00FFFFFF"/>)");
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try
    {
        TextBox::GetTextBoxAttribute(white.Root(), shared, "w");
        FAIL() << "no exception";
    }
    catch (const Quarvin::CException& e)
    {
        // rfind with position 0 can match only at the start, so this compares the beginning of the
        // message and leaves what follows it free.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot use transparentwhite colour for attribute focused-border-color on "
                                              "component w as it is the default value",
                                              0),
                  0u);
    }
}

TEST(TextBoxEditing, SlotsSwitchEditabilityAndOpenTheEditor)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    // Without immediate updates the typed text waits in the editor, so the test can tell a commit
    // at the end of the edit from one made while typing.
    attributes.immediateTextUpdate = false;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 120, 20);
    // Each entry carries its function in a boost::any. The cast has to name the exact
    // std::function type, or boost throws bad_any_cast.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry open, editable;
    ASSERT_TRUE(box.GetSlot("OpenEditor", open));
    ASSERT_TRUE(box.GetSlot("SetEditable", editable));
    // The int works as a switch: 1 opens the editor and 0, used at the end, closes it.
    boost::any_cast<std::function<void(int)>>(open.value)(1);
    EXPECT_TRUE(box.IsEditing());
    // Sent without notification, so the box does not learn of the text yet; the commit checked
    // below has to come from the slot reading the editor.
    box.GetEditor().setText("typed", juce::dontSendNotification);
    // Taking editability away commits the typed text and ends the edit.
    boost::any_cast<std::function<void(int)>>(editable.value)(0);
    EXPECT_FALSE(box.IsEditing());
    // Order matters inside the slot: the text must be taken from the editor before the box turns
    // into a display, otherwise "typed" would be lost.
    EXPECT_FALSE(box.IsEditable());
    EXPECT_EQ(box.GetCommittedText(), "typed");
    EXPECT_TRUE(box.GetEditor().isReadOnly());
    EXPECT_FALSE(box.GetEditor().isEnabled()) << "a display disables its editor";
    boost::any_cast<std::function<void(int)>>(open.value)(1);
    EXPECT_FALSE(box.IsEditing()) << "a box that is not editable does not open";
    boost::any_cast<std::function<void(int)>>(editable.value)(1);
    // Opening works again after "SetEditable" with 1, so the refused attempt above has left no
    // lasting state behind.
    boost::any_cast<std::function<void(int)>>(open.value)(1);
    EXPECT_TRUE(box.IsEditing());
    boost::any_cast<std::function<void(int)>>(open.value)(0);
    EXPECT_FALSE(box.IsEditing());
}

// "fit-to-text" sizes the box to its text plus 30 pixels; "show-scrollbar"
// reaches the editor.
TEST(TextBoxLayout, FitsItsTextAndShowsScrollbars)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<textbox title="t" fit-to-text="1" show-scrollbar="1" multiline="1"/>)");
    TextBox box("t", TextBox::GetTextBoxAttribute(xml.Root(), shared, "t"));
    // Ten pixels are too few for the text, so a box that keeps this width has not been fitted.
    box.setBounds(0, 0, 10, 20);
    box.SetText("A rather long name");
    // Measured with the editor's own font, since that is the font the text is drawn in. A width of
    // 101.2, for example, is rounded up to 102 and gives a box 132 wide.
    const float text = box.GetEditor().getFont().getStringWidthFloat("A rather long name");
    EXPECT_EQ(box.getWidth(), static_cast<int>(std::ceil(text)) + 30);
    EXPECT_TRUE(box.GetEditor().areScrollbarsShown());

    // The counterpart without the attributes: the same text leaves the width at 10, and the
    // scrollbars stay off.
    JuceTestSupport::XmlFragment plain(R"(<textbox title="p"/>)");
    TextBox fixed("p", TextBox::GetTextBoxAttribute(plain.Root(), shared, "p"));
    fixed.setBounds(0, 0, 10, 20);
    fixed.SetText("A rather long name");
    EXPECT_EQ(fixed.getWidth(), 10);
    EXPECT_FALSE(fixed.GetEditor().areScrollbarsShown());
}

// One row for the max-length attribute: the text as it stands in the XML and the int the box ends
// up with.
struct MaxLengthCase
{
    const char* text;
    int expected;
};

class TextBoxMaxLength : public ::testing::TestWithParam<MaxLengthCase>
{
};

// Truncated toward zero; lengths beyond an int saturate instead of overflowing.
TEST_P(TextBoxMaxLength, IsTruncatedAndSaturated)
{
    SShared shared;
    // The text is pasted between quotes into the XML, so a row must not contain a quote or markup
    // characters.
    JuceTestSupport::XmlFragment xml(std::string("<textbox title=\"t\" max-length=\"") + GetParam().text + "\"/>");
    EXPECT_EQ(TextBox::GetTextBoxAttribute(xml.Root(), shared, "t").maxLength, GetParam().expected);
}

// "3.9" drops its fraction and gives 3. The eleven-digit numbers do not fit an int and stop at
// INT_MAX or INT_MIN, depending on the sign. "1/0" is treated like a number that is too large, not
// as an error.
INSTANTIATE_TEST_SUITE_P(Lengths, TextBoxMaxLength,
                         ::testing::Values(MaxLengthCase{"12", 12}, MaxLengthCase{"3.9", 3}, MaxLengthCase{"99999999999", INT_MAX},
                                           MaxLengthCase{"-99999999999", INT_MIN}, MaxLengthCase{"1/0", INT_MAX}));

// Where "1/0" still has a direction to saturate in, "0/0" has no value at all, so no int could
// stand for it and reading the attribute fails.
TEST(TextBoxRules, MaxLengthThatIsNoNumberIsRefused)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<textbox title="t" max-length="0/0"/>)");
    try
    {
        TextBox::GetTextBoxAttribute(xml.Root(), shared, "t");
        FAIL() << "no exception";
    }
    catch (const Quarvin::CException& e)
    {
        // Searched anywhere in the message, so text around it may change; the component's title
        // has to be in it, so the user can find the faulty element.
        EXPECT_NE(std::string(e.what()).find("t: max-length is not a number"), std::string::npos) << e.what();
    }
}

using Quarvin::JuceQuarvinLib::DeclarativeUI::kColourNotSet;

// One row of border colours. kColourNotSet marks a colour that is not given, and it is also what
// the box reports as its border colour in that state.
struct BorderCase
{
    const char* name;
    uint32_t focused;     // focused-border-color, or unset
    uint32_t xmlBorder;   // the XML's border colour, or unset for no border
    // Equal to `focused` when that is set, otherwise to the text colour the test gives the box.
    uint32_t caret;       // caret colour while editing
};

class TextBoxBorder : public ::testing::TestWithParam<BorderCase>
{
};

// Editing: the focused colour (unset: invisible), caret alike or the text
// colour; otherwise the XML's border, or none.
TEST_P(TextBoxBorder, FollowsTheEditingState)
{
    const BorderCase& c = GetParam();
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.focusedBorderColour = c.focused;
    TextBox box("t", attributes);
    // A colour that no row uses for a border, so a caret in this colour must have got it from the
    // text.
    box.SetTextColour(juce::Colour(0xFF102030u));
    // The setters run only in the rows with an XML border; in the others the box sees no border
    // attribute at all, as with an XML that does not mention one.
    if (c.xmlBorder != kColourNotSet)
    {
        const auto& map = box.GetAttributesMap();
        map.At("border").setter(box, Quarvin::JuceQuarvinLib::DeclarativeUI::AttributeValue(true));
        map.At("border-color").setter(box, Quarvin::JuceQuarvinLib::DeclarativeUI::AttributeValue(juce::Colour(c.xmlBorder)));
    }
    // Called after the attributes are written, because the box takes over the XML's border at this
    // point as its look outside editing.
    box.UpdateAfterChildrenLoading();
    // Holds in the row without an XML border too: the border stays switched on and an unset colour
    // makes it invisible, so starting an edit needs to change only the colour.
    EXPECT_TRUE(box.IsBorderShown());
    EXPECT_EQ(box.GetBorderColour(), c.xmlBorder);
    box.SetFocusState(true);
    // In the XmlOnly row this is kColourNotSet, so the XML's border goes away during the edit and
    // has to be restored afterwards.
    EXPECT_EQ(box.GetBorderColour(), c.focused);
    EXPECT_EQ(box.GetEditor().findColour(juce::CaretComponent::caretColourId).getARGB(), c.caret);
    // The focused colour replaces the current one, so the box must remember the XML's colour to
    // bring it back here.
    box.SetFocusState(false);
    EXPECT_EQ(box.GetBorderColour(), c.xmlBorder);
}

// The last argument builds the test names from the rows. GoogleTest wants these unique and made of
// letters, digits or underscores, so keep that in mind for new rows.
INSTANTIATE_TEST_SUITE_P(
    Colours, TextBoxBorder,
    ::testing::Values(BorderCase{"FocusedOnly", 0xFFAA0000u, kColourNotSet, 0xFFAA0000u},
                      BorderCase{"FocusedAndXml", 0xFFAA0000u, 0xFF445566u, 0xFFAA0000u},
                      BorderCase{"XmlOnly", kColourNotSet, 0xFF445566u, 0xFF102030u}),
    [](const auto& info) { return std::string(info.param.name); });

// A display (not editable) or a disabled box shows "disable-color".
TEST(TextBoxColours, BackgroundIsTheDisableColourUnlessEditableAndEnabled)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    // The parent is there to disable the box from outside later; the box's own enabled flag is not
    // touched in this test.
    DeclarativeUI::SmartComponent parent("parent");
    TextBox box("t", attributes);
    parent.addAndMakeVisible(box);
    const auto& map = box.GetAttributesMap();
    map.At("bg-color").setter(box, DeclarativeUI::AttributeValue(juce::Colour(0xFF202428u)));
    // Differs from the "bg-color" above, so the checks can tell which of the two the box is using.
    box.SetDisableColour(juce::Colour(0xFF555555u));
    box.UpdateAfterChildrenLoading();
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF202428u);
    box.SetEditable(false);
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF555555u);
    // The colour from the XML must survive the change to a display; the disable colour covers it
    // for a time and does not overwrite it.
    box.SetEditable(true);
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF202428u);
    // JUCE counts a component as disabled when one of its parents is, so the box has to react to a
    // change it did not make itself.
    parent.setEnabled(false);
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF555555u) << "a disabled parent disables the box";
    parent.setEnabled(true);
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF202428u);
}

TEST(TextBoxAttributes, MapNamedTextboxReadsAndWritesTheBox)
{
    using Quarvin::JuceQuarvinLib::DeclarativeUI::AttributeValue;
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    TextBox box("t", attributes);
    const auto& map = box.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "textbox");
    EXPECT_TRUE(map.Contains("bg-color")) << "built on the component's map";
    // The box starts out editable and "editable" comes last, so the other attributes are written
    // while it is still editable.
    const std::pair<const char*, AttributeValue> writes[] = {
        {"show-scrollbar", AttributeValue(true)},
        {"highlight-color", AttributeValue(juce::Colour(0xFF112233u))},
        {"highlighted-text-color", AttributeValue(juce::Colour(0xFF445566u))},
        {"focused-border-color", AttributeValue(juce::Colour(0xFFAA0000u))},
        {"multiline", AttributeValue(true)},
        {"return-starts-new-line", AttributeValue(true)},
        {"immediate-text-update", AttributeValue(false)},
        {"empty-text", AttributeValue(std::string("Name"))},
        {"discrete-offset", AttributeValue(-24)},
        {"ellipsize", AttributeValue(true)},
        {"editable", AttributeValue(false)},
    };
    for (const auto& [name, value] : writes)
    {
        map.At(name).setter(box, value);
        // Each value is read back through the map right after its write, so a getter wired to the
        // wrong field shows up under its name.
        EXPECT_TRUE(map.At(name).getter(box) == value) << name;
    }
    // The round trip above would also pass if the setters only stored their values; these checks
    // look at the box and its editor to see that the values took effect.
    EXPECT_EQ(box.GetDiscreteOffset(), -24);
    EXPECT_EQ(box.GetFocusedBorderColour(), 0xFFAA0000u);
    EXPECT_TRUE(box.GetEditor().isMultiLine());
    EXPECT_EQ(box.GetEditor().getTextToShowWhenEmpty(), "Name");
    EXPECT_FALSE(box.IsEditable());
    EXPECT_TRUE(box.GetEditor().isReadOnly());
}

// What the listeners of a box hear, in order.
class TextListener : public Quarvin::JuceQuarvinLib::DeclarativeUI::ISmartComponentListener
{
public:
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextChanged(DeclarativeUI::SmartComponent*) override { log.push_back("changed"); }
    // `ok` tells the two ends of an edit apart: true when it was accepted, false when it was given
    // up, as with Escape.
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent*, bool ok) override
    {
        log.push_back(ok ? "validated" : "cancelled");
    }
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent*) override { log.push_back("return"); }
    // The tests clear it between steps, so each comparison covers one edit and the order of the
    // entries counts.
    std::vector<std::string> log;
};

TEST(TextBoxEditing, ListenersHearCommitsAndTheEndOfEachEdit)
{
    using Log = std::vector<std::string>;
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.immediateTextUpdate = false;
    TextBox box("t", attributes);
    TextListener listener;
    // The box is given a plain pointer. The listener is declared after the box and so is destroyed
    // before it, which is why it is removed again at the end.
    box.AddListener(&listener);
    box.SetText("a");
    box.SetText("a");
    // Two calls with the same text leave one entry: the second "a" equals the committed text, so
    // nobody is told.
    EXPECT_EQ(listener.log, Log{"changed"}) << "an unchanged text is no commit";

    listener.log.clear();
    box.SetFocusState(true);
    // The false suppresses the editor's change message, so "b" reaches the box through the Return
    // handler and through nothing else.
    box.GetEditor().setText("b", false);
    box.textEditorReturnKeyPressed(box.GetEditor());
    // The text is committed first, then the edit ends, then the key is reported, so a listener
    // reacting to Return already finds the new text.
    EXPECT_EQ(listener.log, (Log{"changed", "validated", "return"}));
    EXPECT_FALSE(box.IsEditing());

    // Escape reverts and still encodes.
    listener.log.clear();
    box.SetFocusState(true);
    box.GetEditor().setText("c", false);
    box.textEditorEscapeKeyPressed(box.GetEditor());
    // "changed" is heard although the committed text is "b" before and after. A listener must not
    // take the entry as proof of a different text.
    EXPECT_EQ(listener.log, (Log{"changed", "cancelled"}));
    EXPECT_EQ(box.GetCommittedText(), "b");
    EXPECT_FALSE(box.IsEditing());
    box.RemoveListener(&listener);
}

// A press on another component ends the edit and validates; on the box it does not.
TEST(TextBoxEditing, MouseDownElsewhereValidatesTheEdit)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.immediateTextUpdate = false;
    DeclarativeUI::SmartComponent window("window");
    DeclarativeUI::SmartComponent other("other");
    TextBox box("t", attributes);
    window.setBounds(40, 40, 300, 100);
    box.setBounds(10, 10, 120, 22);
    other.setBounds(150, 10, 100, 22);
    window.addAndMakeVisible(box);
    window.addAndMakeVisible(other);
    // Keyboard focus needs a native window, so the parent goes on the desktop; the box alone could
    // not get it.
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    TextListener listener;
    box.AddListener(&listener);
    // Listening to the desktop's mouse costs a pointer poll and the caret a
    // blink timer: both only while editing.
    EXPECT_FALSE(box.IsListeningToDesktopMouse());
    EXPECT_FALSE(box.GetEditor().isCaretVisible());
    box.SetFocusState(true);
    // The focus arrives through the message loop, so messages are pumped until it is there. The
    // true also counts focus held by a child of the editor. A display without keyboard focus skips
    // the test rather than failing it.
    if (!JuceTestSupport::PumpMessagesUntil([&] { return box.GetEditor().hasKeyboardFocus(true); }, 3000))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_TRUE(box.IsListeningToDesktopMouse());
    EXPECT_TRUE(box.GetEditor().isCaretVisible());
    box.GetEditor().setText("typed", false);
    // The desktop hands every press to its global listeners: do as it does.
    const juce::MouseEvent onBox = MouseAt(box, {5, 5});
    // Handed to the box itself; pressing inside the text being edited must move the caret, not end
    // the edit.
    box.mouseDown(onBox);
    EXPECT_TRUE(box.IsEditing());
    const juce::MouseEvent elsewhere = MouseAt(other, {5, 5});
    // The handler is built for this box and called directly. The event comes from `other`, which
    // is how a press outside the box is recognised.
    GlobalMouseHandler handler(&box);
    handler.mouseDown(elsewhere);
    EXPECT_FALSE(box.IsEditing());
    // The edit is over at once, but the listeners may hear of it later through the message loop,
    // so the log is polled instead of compared straight away.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return std::find(listener.log.begin(), listener.log.end(), "validated") != listener.log.end(); }, 3000));
    EXPECT_EQ(box.GetCommittedText(), "typed");
    // Letting go of the desktop's mouse can also take until the loop has run, hence another wait.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !box.IsListeningToDesktopMouse(); }, 3000));
    EXPECT_FALSE(box.GetEditor().isCaretVisible());
    box.RemoveListener(&listener);
    window.removeFromDesktop();
}

// Builds boxes bound to one fake parameter. A test sets up Param() first and then calls Make,
// because the box picks its type and first text from the parameter while it is created.
class BoundTextBox : public ::testing::Test
{
protected:
    // Adds the given attributes to a fixed element and hands the box to the caller. The pointer is
    // null if Create returns another kind of component, which some tests check before going on.
    std::unique_ptr<TextBoxControlled> Make(const std::string& attributes)
    {
        // Kept in the fixture so that the XML outlives the box, which is a local of the test. A
        // second call replaces the fragment of the first.
        xml = std::make_unique<JuceTestSupport::XmlFragment>("<textbox title=\"t\" param=\"P\" " + attributes + "/>");
        shared.generator = &generator;
        // Answers with the same id for any name, so the "P" in the XML has no meaning of its own.
        // kId is static, which lets the lambda use it without a capture.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return kId; };
        auto* component = TextBoxControlled::Create(xml->Root(), "t", shared);
        return std::unique_ptr<TextBoxControlled>(dynamic_cast<TextBoxControlled*>(component));
    }
    FakeParam& Param() { return generator.params[kId]; }
    static constexpr uint32_t kId = 5;
    // Declared before `shared`, which holds a pointer to it, so the generator is destroyed after
    // it.
    FakeGenerator generator;
    SShared shared;
    std::unique_ptr<JuceTestSupport::XmlFragment> xml;
};

TEST_F(BoundTextBox, DiscreteValueWithOffsetAndClamping)
{
    Param().discreteCount = 5;
    // With five values the index is 0.5 * 4 = 2, and the offset of 1 makes it the "3" shown.
    Param().value = 0.5f;
    auto box = Make(R"(data-type="dec" discrete-offset="1")");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetCommittedText(), "3");
    // The shown range is 1 to 5. SetText moves a number outside it to the nearest end, so 9
    // becomes 5, index 4, value 4 / 4 = 1. Text typed into the editor is treated differently and
    // refused, as tested further down.
    box->SetText("9");
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
    EXPECT_EQ(box->GetCommittedText(), "5");
    // A commit leaves the host's gesture open; the end of the edit closes it, so the log runs from
    // "begin" to "end".
    box->NotifyTextValidated(true);
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
}

// A click puts the caret where it lands (no selection), so typing inserts there.
TEST_F(BoundTextBox, ClickPlacesTheCaretSoTypingInsertsThere)
{
    Param().discreteCount = 24;
    // Index 1 of 24 values, shown as "2" because of the offset.
    Param().value = 1.0f / 23.0f;
    auto box = Make(R"(data-type="dec" discrete-offset="1" editable="1" immediate-text-update="0")");
    box->setBounds(0, 0, 100, 22);
    EXPECT_EQ(box->GetCommittedText(), "2");
    // Far to the right of the one digit in a box 100 wide, so the caret lands behind the "2".
    box->mouseDown(MouseAt(*box, {95, 11}));
    EXPECT_TRUE(box->GetEditor().getHighlightedRegion().isEmpty());
    // With the "2" selected this would replace it and leave "3"; with a plain caret the text
    // becomes "23".
    box->GetEditor().insertTextAtCaret("3");
    EXPECT_EQ(box->GetEditor().getText(), "23");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetCommittedText(), "23");
    // The offset is taken off before scaling: 23 - 1 = 22, out of a highest index of 23.
    EXPECT_NEAR(Param().value, 22.0f / 23.0f, 1e-6f);
}

struct RefusedCase
{
    const char* name;
    const char* typed;
};

// Adds the parameter through WithParamInterface, because BoundTextBox already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class BoundTextBoxRefusal : public BoundTextBox, public ::testing::WithParamInterface<RefusedCase>
{
};

// 24 values from 1: what lies outside or is no number stays in the box, red
// and selected, and the parameter keeps its value.
TEST_P(BoundTextBoxRefusal, KeepsTheValueAndShowsTheRefusal)
{
    Param().discreteCount = 24;
    Param().value = 1.0f / 23.0f;
    auto box = Make(R"(data-type="dec" discrete-offset="1" editable="1" immediate-text-update="0")");
    // Put into the editor and not through SetText, which would clamp the number instead of
    // refusing it.
    box->GetEditor().setText(GetParam().typed, false);
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_TRUE(box->IsShowingRefusal());
    EXPECT_EQ(box->GetCommittedText(), "2");
    EXPECT_FLOAT_EQ(Param().value, 1.0f / 23.0f);
    EXPECT_EQ(box->GetEditor().getText(), juce::String(GetParam().typed));
    // The whole text is selected, so the next key replaces it; that is what the insertion below
    // relies on.
    EXPECT_EQ(box->GetEditor().getHighlightedRegion().getLength(), box->GetEditor().getTotalNumChars());
    // Typing again takes the red away; leaving a refused text puts the value back.
    box->GetEditor().insertTextAtCaret("99");
    box->textEditorTextChanged(box->GetEditor());  // JUCE calls it asynchronously
    EXPECT_FALSE(box->IsShowingRefusal());
    // "99" is out of range as well, but Escape does not judge it: the box goes back to the
    // committed "2".
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetEditor().getText(), "2");
}

// The indices 0 to 23 are shown as 1 to 24, so "25" and "0" lie one step outside at either end.
// The lone minus has no digits, and the huge number must be refused without wrapping round into
// the range.
INSTANTIATE_TEST_SUITE_P(Typed, BoundTextBoxRefusal,
                         ::testing::Values(RefusedCase{"AboveTheRange", "25"}, RefusedCase{"BelowTheRange", "0"},
                                           RefusedCase{"Negative", "-3"}, RefusedCase{"LoneMinus", "-"},
                                           RefusedCase{"Huge", "99999999999999999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

// 49 values from -24 run up to 24. The negative offset is what lets a minus through the filter; a
// box without one drops it and reads "-3" as 3.
TEST_F(BoundTextBox, NegativeOffsetShowsAndTakesSignedNumbers)
{
    Param().discreteCount = 49;
    Param().value = 0.0f;
    auto box = Make(R"(data-type="dec" discrete-offset="-24" editable="1" immediate-text-update="0")");
    EXPECT_EQ(box->GetCommittedText(), "-24");
    box->GetEditor().setText("-3", false);
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FALSE(box->IsShowingRefusal());
    // -3 minus the offset of -24 is index 21, out of a highest index of 48.
    EXPECT_NEAR(Param().value, 21.0f / 48.0f, 1e-6f);
}

// The common "SetText" slot commits like typing: in the box's base, written to
// the parameter before "TextChanged" tells anyone; a model update writes nothing.
TEST_F(BoundTextBox, TextSlotCommitsAndTheParameterIsWrittenBeforeTextChanged)
{
    Param().discreteCount = 24;
    Param().value = 0.0f;
    // No offset is given, so the number is the index itself.
    auto box = Make(R"(data-type="dec")");
    DeclarativeUI::SSignalSlotEntry setText, changed;
    ASSERT_TRUE(box->GetSlot("SetText", setText));
    ASSERT_TRUE(box->GetSignal("TextChanged", changed));
    std::vector<std::pair<std::string, float>> heard;
    // The signal is held as a pointer in the boost::any, so the cast names the pointer type. The
    // listener notes the parameter's value at the moment of the call, which a look afterwards
    // could not show.
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(changed.value)
        ->connect([&](const std::string& text) { heard.push_back({text, Param().value}); });
    // Leading zeros go when the number is written anew, so both the committed text and the editor
    // hold "12".
    boost::any_cast<std::function<void(const std::string&)>>(setText.value)("0012");
    EXPECT_EQ(box->GetCommittedText(), "12");
    EXPECT_EQ(box->GetEditor().getText(), "12");
    // An assertion that stops the test, because heard[0] is read next and must exist.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].second, 12.0f / 23.0f, 1e-6f);
    Param().log.clear();
    // Changed behind the box's back, as a host would; the box learns of it with the update call.
    // The value 1 is index 23.
    Param().value = 1.0f;
    box->UpdateViewFromModel(kId);
    EXPECT_EQ(box->GetCommittedText(), "23");
    // If the update wrote the value back, a change from the host would return to it as a new edit.
    EXPECT_TRUE(Param().log.empty());
}

// One row for the data parameter: the text set, the eight bytes it must leave in the parameter,
// and the text read back from them.
struct DataCommitCase
{
    const char* name;
    const char* attributes;
    const char* typed;
    // The full block and not just the part that was used, so the bytes behind the text or number
    // are checked as well.
    std::vector<uint8_t> block;
    const char* shown;
};

class BoundTextBoxData : public BoundTextBox, public ::testing::WithParamInterface<DataCommitCase>
{
};

// On an 8-byte data parameter: the texts keep their bytes, every other type is
// a 32-bit number that reads back as the text it shows.
TEST_P(BoundTextBoxData, WritesTheBlockAndShowsItBack)
{
    const DataCommitCase& c = GetParam();
    Param().isData = true;
    // Filled with 0xAA so that a byte the box fails to write stands out; the unused ones must
    // become 0.
    Param().data.assign(8, 0xAA);
    auto box = Make(c.attributes);
    box->SetText(c.typed);
    EXPECT_EQ(Param().data, c.block);
    // ModelText works from the parameter's bytes, so this checks the way back. After the update
    // the box itself must show the same text.
    EXPECT_EQ(box->ModelText(), c.shown);
    box->UpdateViewFromModel(kId);
    EXPECT_EQ(box->GetCommittedText(), c.shown);
}

// Numbers are stored lowest byte first: 256 is {0, 1} because 1 * 256 + 0, and 0x1234 is {0x34,
// 0x12}. A string of twelve characters is cut to eight and fills the block with no terminating
// zero. "Lead 2" is not a number and is written as 0, although the type lets its characters
// through. The too large number stops at four 0xFF bytes, and the upper four stay 0.
INSTANTIATE_TEST_SUITE_P(
    Types, BoundTextBoxData,
    ::testing::Values(
        DataCommitCase{"String", R"(data-type="string")", "abc", {'a', 'b', 'c', 0, 0, 0, 0, 0}, "abc"},
        DataCommitCase{"StringCut", R"(data-type="string")", "abcdefghijkl", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
                       "abcdefgh"},
        DataCommitCase{"LimitedStringNumber", R"(data-type="limited-string")", "256", {0, 1, 0, 0, 0, 0, 0, 0}, "256"},
        DataCommitCase{"LimitedStringName", R"(data-type="limited-string")", "Lead 2", {0, 0, 0, 0, 0, 0, 0, 0}, "0"},
        DataCommitCase{"Hex", R"(data-type="hex")", "0x1234", {0x34, 0x12, 0, 0, 0, 0, 0, 0}, "0x1234"},
        DataCommitCase{"DecTooBig", R"(data-type="dec")", "99999999999", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
                       "4294967295"}),
    [](const auto& info) { return std::string(info.param.name); });

// Making the box a display commits what the editor holds, without a host gesture.
TEST_F(BoundTextBox, LeavingEditabilityCommitsWithoutAGesture)
{
    Param().isData = true;
    Param().data.assign(8, 0);
    auto box = Make(R"(data-type="dec" editable="1" immediate-text-update="0")");
    // Only the editor holds "42" at this point; nothing has been committed.
    box->GetEditor().setText("42", false);
    box->SetEditable(false);
    EXPECT_EQ(Param().data, (std::vector<uint8_t>{42, 0, 0, 0, 0, 0, 0, 0}));
    // One write of eight bytes with no "begin" or "end" around it: switching the box over is not
    // something the user does to the parameter.
    EXPECT_EQ(Param().log, (std::vector<std::string>{"data 8"}));
    // A typed commit afterwards still opens and closes its own.
    box->SetEditable(true);
    // Here the commit opens a gesture, and the validation on the next line closes it. The log
    // still starts with the earlier write, so the added part shows one complete pair.
    box->SetText("43");
    box->NotifyTextValidated(true);
    EXPECT_EQ(Param().log, (std::vector<std::string>{"data 8", "begin", "data 8", "end"}));
}

// Typing commits at once and keeps the host's gesture open; the focus going
// to another component (no validation) closes it, once.
TEST_F(BoundTextBox, FocusLeavingAfterACommitEndsTheGestureOnce)
{
    Param().discreteCount = 24;
    Param().value = 0.0f;
    auto box = Make(R"(data-type="dec" discrete-offset="1" editable="1" immediate-text-update="1")");
    ASSERT_TRUE(box);
    DeclarativeUI::SmartComponent window("window");
    DeclarativeUI::SmartComponent other("other");
    // Without this, JUCE would not give the component the focus, and the box would not lose it.
    other.setWantsKeyboardFocus(true);
    window.setBounds(40, 40, 300, 100);
    box->setBounds(10, 10, 120, 22);
    other.setBounds(150, 10, 100, 22);
    window.addAndMakeVisible(*box);
    window.addAndMakeVisible(other);
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    // Takes the window apart on every way out, including the early return of the skip. It is
    // declared last and so destroyed first, while the window and the box both still exist.
    struct Remove
    {
        juce::Component& window;
        juce::Component& box;
        ~Remove()
        {
            window.removeChildComponent(&box);
            window.removeFromDesktop();
        }
    } remove{window, *box};
    box->SetFocusState(true);
    if (!JuceTestSupport::PumpMessagesUntil([&] { return box->GetEditor().hasKeyboardFocus(true); }, 3000))
        GTEST_SKIP() << "the display gives no keyboard focus";
    box->GetEditor().setText("12", false);
    // The immediate update commits here: "12" less the offset of 1 is index 11 of 23.
    box->textEditorTextChanged(box->GetEditor());  // JUCE calls it asynchronously
    EXPECT_EQ(box->GetCommittedText(), "12");
    EXPECT_NEAR(Param().value, 11.0f / 23.0f, 1e-6f);
    // Counts afresh at each call, so the same lambda serves for the check now and for the wait
    // below.
    const auto ends = [&] { return std::count(Param().log.begin(), Param().log.end(), "end"); };
    EXPECT_EQ(ends(), 0) << "the gesture stays open while the box has the focus";
    other.grabKeyboardFocus();
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return ends() > 0; }, 3000));
    // Calling front or back on an empty log would be undefined, so the test stops here if nothing
    // was recorded.
    ASSERT_FALSE(Param().log.empty());
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
    EXPECT_EQ(std::count(Param().log.begin(), Param().log.end(), "begin"), 1);
    EXPECT_EQ(ends(), 1);
    EXPECT_FALSE(box->IsEditing());
    // Closing the gesture must not write the value again or put the old one back.
    EXPECT_NEAR(Param().value, 11.0f / 23.0f, 1e-6f);
}

// The box needs a parameter with steps or a data block. With the parameter's untouched settings
// even a number box is refused. With three steps a string box is refused, since a step is chosen
// by number; on a data parameter the same type is accepted.
TEST_F(BoundTextBox, ContinuousParameterIsRefused)
{
    EXPECT_THROW(Make(R"(data-type="dec")"), std::exception);
    Param().discreteCount = 3;
    EXPECT_THROW(Make(R"(data-type="string")"), std::exception);
}

}  // namespace

namespace
{

// Until the XML says otherwise: black background, white text and border;
// the editor's text follows the box's text colour.
TEST(TextBoxColours, ConstructorDefaultsAndTextColourReachTheEditor)
{
    TextBox box("t", TextBox::STextBoxAttribute{});
    EXPECT_EQ(box.GetBackgroundColour(), 0xFF000000u);
    EXPECT_EQ(box.GetTextColour(), 0xFFFFFFFFu);
    EXPECT_EQ(box.GetBorderColour(), 0xFFFFFFFFu);
    EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::textColourId).getARGB(), 0xFFFFFFFFu);
    // Editing is off unless asked for, and a box that is not editable disables its editor.
    EXPECT_FALSE(box.GetEditor().isEnabled());
    box.SetTextColour(juce::Colour(0xFF203040u));
    EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::textColourId).getARGB(), 0xFF203040u);
}

// One row for a way of gaining focus: what caused it, whether the box may be edited, and whether
// an edit must start.
struct FocusCase
{
    const char* name;
    juce::Component::FocusChangeType cause;
    bool editable;
    bool edits;
};

class TextBoxFocusGained : public ::testing::TestWithParam<FocusCase>
{
};

// Only tab into an editable box starts an edit, with the caret after the text.
TEST_P(TextBoxFocusGained, TabStartsAnEdit)
{
    const FocusCase& c = GetParam();
    TextBox::STextBoxAttribute attributes;
    attributes.editable = c.editable;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 120, 22);
    box.SetText("abcd");
    // Called directly with the cause, so neither a window nor real focus is needed.
    box.focusGained(c.cause);
    EXPECT_EQ(box.IsEditing(), c.edits);
    if (c.edits)
    {
        // Behind the last of the four letters, so typing continues the text.
        EXPECT_EQ(box.GetEditor().getCaretPosition(), 4);
        EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
    }
}

// A click is reported as a focus change too, but the edit is started by the mouse press, which
// knows the position. Focus by click without a press on the box must therefore leave it closed.
INSTANTIATE_TEST_SUITE_P(
    Causes, TextBoxFocusGained,
    ::testing::Values(FocusCase{"Tab", juce::Component::focusChangedByTabKey, true, true},
                      FocusCase{"TabIntoDisplay", juce::Component::focusChangedByTabKey, false, false},
                      FocusCase{"Directly", juce::Component::focusChangedDirectly, true, false},
                      FocusCase{"ClickWithMouseElsewhere", juce::Component::focusChangedByMouseClick, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The click's position picks the caret; a drag from there selects up to the mouse.
TEST(TextBoxEditing, ClickPlacesTheCaretAndDragSelects)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 200, 22);
    box.SetText("abcdefgh");
    // Left of the first letter, so the caret goes to position 0 and becomes the fixed end of the
    // drag that follows.
    box.mouseDown(MouseAt(box, {1, 11}));
    EXPECT_TRUE(box.IsEditing());
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 0);
    EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
    box.mouseDrag(MouseAt(box, {199, 11}));
    EXPECT_EQ(box.GetEditor().getHighlightedRegion(), juce::Range<int>(0, 8));
    // A new press drops the old selection and places the caret again, this time behind the eighth
    // letter.
    box.mouseDown(MouseAt(box, {199, 11}));
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 8);
    EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
    // A display neither moves its caret nor selects.
    box.SetEditable(false);
    box.mouseDown(MouseAt(box, {1, 11}));
    box.mouseDrag(MouseAt(box, {199, 11}));
    EXPECT_FALSE(box.IsEditing());
    EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
}

// One row: a text and whether it is too wide for the test's box of 70 pixels.
struct EllipsizeCase
{
    const char* name;
    const char* text;
    bool shortened;
};

class TextBoxEllipsize : public ::testing::TestWithParam<EllipsizeCase>
{
};

// Outside editing the editor shows the text's beginning and "..."; a click
// brings the full text back and leaving the edit shortens it again.
TEST_P(TextBoxEllipsize, ShortensOutsideEditing)
{
    const EllipsizeCase& c = GetParam();
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.ellipsize = true;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 70, 20);
    box.SetText(c.text);
    // Shortening affects the editor's content only; whoever asks for the text gets it in full.
    EXPECT_EQ(box.GetCommittedText(), c.text);
    EXPECT_EQ(box.GetFullText(), c.text);
    // Used before and after an edit. The returns inside, including the one of ASSERT_GT, leave the
    // lambda and not the test.
    const auto expectShown = [&] {
        EXPECT_EQ(box.IsShortened(), c.shortened);
        const std::string shown = box.GetEditor().getText().toStdString();
        if (!c.shortened)
        {
            EXPECT_EQ(shown, c.text);
            return;
        }
        // Guards the subtraction below: size() is unsigned, so a text shorter than three bytes
        // would wrap round to a huge position.
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        // What stands before the dots must be the start of the full text, again checked with rfind
        // at position 0.
        EXPECT_EQ(std::string(c.text).rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
        EXPECT_LT(shown.size(), std::string(c.text).size());
    };
    expectShown();
    box.mouseDown(MouseAt(box, {5, 10}));
    EXPECT_FALSE(box.IsShortened());
    EXPECT_EQ(box.GetEditor().getText().toStdString(), c.text);
    box.SetFocusState(false);
    expectShown();
    // Leaving editability commits the full text, not the shortened one.
    box.SetEditable(false);
    EXPECT_EQ(box.GetCommittedText(), c.text);
}

// The multibyte row uses two bytes per character, so its length in bytes and in characters differ
// when the cut is chosen.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextBoxEllipsize,
    ::testing::Values(EllipsizeCase{"Short", "ab", false},
                      EllipsizeCase{"Long", "a text far wider than the little box", true},
                      EllipsizeCase{"LongMultibyte", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
                                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// One row for a commit: the text given to a box of `dataType` and the text it holds afterwards.
struct CommitCase
{
    const char* name;
    int dataType;
    const char* given;
    const char* committed;
};

class TextBoxNumberText : public ::testing::TestWithParam<CommitCase>
{
};

// Numbers are committed in the box's base; a text that is no number leaves
// the committed "7" (0x7) as it was.
TEST_P(TextBoxNumberText, CommitsInTheBoxBase)
{
    const CommitCase& c = GetParam();
    TextBox::STextBoxAttribute attributes;
    attributes.dataType = c.dataType;
    TextBox box("n", attributes);
    // Gives the box something to keep, so a refused text can be told from one committed as empty
    // or as 0.
    box.SetText("7");
    box.SetText(c.given);
    EXPECT_EQ(box.GetCommittedText(), c.committed);
}

// An empty text is a valid commit and clears the box, while "x" has no digits and leaves the
// "0x7". 4294967296 is one more than a uint32_t holds and stops at 4294967295. In "-3" the filter
// removes the minus before the number is parsed, which gives 3 rather than a refusal. The string
// type does no rewriting and keeps its zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextBoxNumberText,
    ::testing::Values(CommitCase{"DecLeadingZeros", TextBox::kDec, "0012", "12"},
                      CommitCase{"DecSaturates", TextBox::kDec, "4294967296", "4294967295"},
                      CommitCase{"DecEmpty", TextBox::kDec, "", ""},
                      CommitCase{"DecWithoutNegativeOffsetDropsTheMinus", TextBox::kDec, "-3", "3"},
                      CommitCase{"HexUpperCase", TextBox::kHex, "FF", "0xff"},
                      CommitCase{"HexPrefixed", TextBox::kHex, "0xff", "0xff"},
                      CommitCase{"HexOnlyX", TextBox::kHex, "x", "0x7"},
                      CommitCase{"StringUntouched", TextBox::kString, "0012", "0012"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// One row of the layout table: the text area, the drawable it belongs to and the editor bounds in
// pixels that must follow.
struct EditorAreaCase
{
    const char* name;
    // Fractions, not pixels. A width or height of 0 means the area takes the rest of the drawable.
    float textX, textY, textW, textH;
    juce::Rectangle<int> drawable;  // where the drawable sits in the 200x40 box
    bool multiline;
    juce::Rectangle<int> editor;
};

class TextBoxEditorArea : public ::testing::TestWithParam<EditorAreaCase>
{
};

// The editor covers the drawable's text area; a single-line editor has no
// border and centres the drawable's font vertically, 4 pixels in.
TEST_P(TextBoxEditorArea, FollowsTheTextAreaAndFont)
{
    const EditorAreaCase& c = GetParam();
    TextBox::STextBoxAttribute attributes;
    attributes.multiline = c.multiline;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 200, 40);
    box.SetRelBounds(c.drawable.getX(), c.drawable.getY(), c.drawable.getWidth(), c.drawable.getHeight());
    box.mTextX = c.textX;
    box.mTextY = c.textY;
    box.mTextW = c.textW;
    box.mTextH = c.textH;
    box.SetFont(juce::Font(12.0f));
    // The fields above are plain members, so setting them moves nothing; the layout has to be
    // asked for once they and the font are in place.
    box.LayoutEditor();
    const juce::TextEditor& editor = box.GetEditor();
    EXPECT_EQ(editor.getBounds(), c.editor);
    // Compared with the drawable's current font and not with the 12 set above, because the size
    // can follow the height of the box.
    EXPECT_FLOAT_EQ(editor.getFont().getHeight(), box.GetCurrentFont().getHeight());
    // An untouched editor supplies JUCE's own border and indent, which a multiline box must leave
    // as they are.
    const juce::TextEditor fresh;
    if (c.multiline)
    {
        EXPECT_EQ(editor.getBorder(), fresh.getBorder());
        EXPECT_EQ(editor.getTopIndent(), fresh.getTopIndent());
        return;
    }
    EXPECT_EQ(editor.getBorder(), juce::BorderSize<int>(0));
    EXPECT_EQ(editor.getLeftIndent(), 4);
    // Half of the free height goes above the text: a font 12 high in an editor 40 high would start
    // at (40 - 12) / 2 = 14.
    EXPECT_EQ(editor.getTopIndent(), (c.editor.getHeight() - static_cast<int>(editor.getFont().getHeight())) / 2);
}

// GivenArea takes 0.1 * 200 = 20 and 0.25 * 40 = 10 as its corner, and half of each side as its
// size. RestOfTheWidth has 200 - 20 = 180 left. In MovedDrawableAndArea the offset is a fraction
// of the box, 20 + 0.1 * 200 = 40, while the width is a fraction of the drawable, 0.5 * 100 = 50.
INSTANTIATE_TEST_SUITE_P(
    Areas, TextBoxEditorArea,
    ::testing::Values(EditorAreaCase{"WholeBox", 0, 0, 0, 0, {0, 0, 200, 40}, false, {0, 0, 200, 40}},
                      EditorAreaCase{"GivenArea", 0.1f, 0.25f, 0.5f, 0.5f, {0, 0, 200, 40}, false, {20, 10, 100, 20}},
                      EditorAreaCase{"RestOfTheWidth", 0.1f, 0, 0, 0, {0, 0, 200, 40}, false, {20, 0, 180, 40}},
                      EditorAreaCase{"MovedDrawable", 0, 0, 0, 0, {20, 4, 100, 20}, false, {20, 4, 100, 20}},
                      EditorAreaCase{"MovedDrawableAndArea", 0.1f, 0, 0.5f, 0, {20, 4, 100, 20}, false, {40, 4, 50, 20}},
                      EditorAreaCase{"Multiline", 0.1f, 0.25f, 0.5f, 0.5f, {0, 0, 200, 40}, true, {20, 10, 100, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drawable's font reaches the text already typed, and follows the box's
// height when the box is resized.
TEST(TextBoxLayout, EditorTakesTheDrawableFont)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 300, 40);
    box.SetText("some words");
    // Measures the ten characters as laid out in the editor, so it shows the font they really have
    // and not just the one set for new text.
    const auto textWidth = [&box] { return box.GetEditor().getTextBounds({0, 10}).getBounds().getWidth(); };
    const int before = textWidth();
    // Set after the text on purpose: JUCE's setFont alone applies to text added later, so the box
    // has to restyle what is already there.
    box.SetFont(juce::Font(20.0f));
    EXPECT_FLOAT_EQ(box.GetEditor().getFont().getHeight(), 20.0f);
    EXPECT_GT(textWidth(), before);
    box.setSize(300, 80);
    // Twice the height gives twice the font, 20 to 40, and the text is centred again with an
    // indent of about (80 - 40) / 2 = 20.
    EXPECT_NEAR(box.GetEditor().getFont().getHeight(), 40.0f, 0.5f);
    EXPECT_EQ(box.GetEditor().getTopIndent(), (80 - static_cast<int>(box.GetEditor().getFont().getHeight())) / 2);
}

using StringSlot = std::function<void(const std::string&)>;
using IntSlot = std::function<void(int)>;

// "SetTextBoxText" shows a long text from its first character and makes it
// the tooltip; "OpenEditor" starts an edit without selecting the text.
TEST(TextBoxEditing, TextSlotShowsTheStartAndOpeningKeepsTheCaret)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    TextBox box("t", attributes);
    box.setBounds(0, 0, 60, 20);
    DeclarativeUI::SSignalSlotEntry setText, open;
    ASSERT_TRUE(box.GetSlot("SetTextBoxText", setText));
    ASSERT_TRUE(box.GetSlot("OpenEditor", open));
    // The second round replaces a long text with another, so the start must be shown again and the
    // tooltip must not keep the old text.
    for (const char* text : {"a text much wider than the box", "another long text for the box"})
    {
        // Puts the caret at the far end first, so the 0 checked below is the slot's doing.
        box.GetEditor().moveCaretToEnd(false);
        boost::any_cast<StringSlot>(setText.value)(text);
        EXPECT_EQ(box.GetCommittedText(), text);
        EXPECT_EQ(box.GetEditor().getCaretPosition(), 0) << text;
        EXPECT_EQ(box.GetTooltipText(), text);
    }
    // A position that is neither the start nor the end, so a slot that moves the caret would be
    // noticed. Tabbing into the box differs: that puts the caret behind the text.
    box.GetEditor().setCaretPosition(3);
    boost::any_cast<IntSlot>(open.value)(1);
    EXPECT_TRUE(box.IsEditing());
    EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 3);
    // A double click still selects everything.
    box.mouseDoubleClick(MouseAt(box, {30, 10}));
    EXPECT_EQ(box.GetEditor().getHighlightedRegion(), juce::Range<int>(0, box.GetEditor().getTotalNumChars()));
}

}  // namespace
