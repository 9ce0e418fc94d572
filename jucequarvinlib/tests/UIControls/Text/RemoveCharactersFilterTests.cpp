/*
 * Checks the text filter that drops a set of characters and then cuts what is left to the room in
 * the editor. A table calls the filter directly with made-up lengths; two more tests type through
 * a real juce::TextEditor and through a text box built from XML.
 */
#include "UIControls/Text/RemoveCharactersFilter.h"

#include "DeclarativeXml/SShared.h"
#include "Widgets/TextBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Quarvin::JuceQuarvinLib::RemoveCharactersFilter;

// One call of Filter: total is the length of the editor's text, selected the part the insert will
// replace. The room is maxLength - total + selected, so 10 - 10 + 4 lets four characters in and 3
// - 7 + 1 lets in none. A maxLength of zero or less sets no limit.
struct RemoveFilterCase
{
    const char* name;
    const char* remove;
    int maxLength;
    const char* input;
    int total;
    int selected;
    const char* expected;
};

class RemoveCharacters : public ::testing::TestWithParam<RemoveFilterCase>
{
};

TEST_P(RemoveCharacters, InsertsWhatIsLeft)
{
    const auto& c = GetParam();
    const RemoveCharactersFilter filter(c.remove, c.maxLength);
    EXPECT_EQ(filter.Filter(juce::String::fromUTF8(c.input), c.total, c.selected), juce::String::fromUTF8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveCharacters,
    ::testing::Values(
        RemoveFilterCase{"SlashAndColonDropped", RemoveCharactersFilter::kFileNameCharacters, 0, "Pad/Warm:2", 0, 0, "PadWarm2"},
        RemoveFilterCase{"EveryFileNameCharacter", RemoveCharactersFilter::kFileNameCharacters, 0, "a\\/:*?\"<>|b", 0, 0, "ab"},
        RemoveFilterCase{"FullEditorTakesNothing", "", 10, "x", 10, 0, ""},
        RemoveFilterCase{"SelectionMakesRoom", "", 10, "abcdefgh", 10, 4, "abcd"},
        RemoveFilterCase{"RoomCountsAfterRemoval", "/", 4, "a/b/c/d/e", 0, 0, "abcd"},
        RemoveFilterCase{"ZeroMeansNoLimit", "", 0, "a long name", 1000, 0, "a long name"},
        RemoveFilterCase{"NegativeMeansNoLimit", "", -3, "abc", 5, 0, "abc"},
        RemoveFilterCase{"EmptySetKeepsCharacters", "", 0, "a/b:c", 0, 0, "a/b:c"},
        RemoveFilterCase{"OverfullEditorTakesNothing", "", 3, "abc", 7, 1, ""},
        RemoveFilterCase{"NonAsciiKept", "/", 0, "Caf\xc3\xa9/1", 0, 0, "Caf\xc3\xa9" "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveCharactersEditor, TypedAndPastedTextIsFiltered)
{
    juce::TextEditor editor;
    // With true the editor owns the filter and deletes it.
    editor.setInputFilter(new RemoveCharactersFilter(RemoveCharactersFilter::kFileNameCharacters, 10), true);
    editor.insertTextAtCaret("my/preset:");
    EXPECT_EQ(editor.getText(), "mypreset");
    // mypreset has 8 characters, so only 12 fits under the limit of 10.
    editor.insertTextAtCaret("12345");
    EXPECT_EQ(editor.getText(), "mypreset12");
    // The editor is full, but the two selected characters make room for ab; the rest of abcd is
    // cut.
    editor.setHighlightedRegion({0, 2});
    editor.insertTextAtCaret("abcd");
    EXPECT_EQ(editor.getText(), "abpreset12");
}

// The text box's mode for names that become file names types through it.
TEST(RemoveCharactersEditor, FilenameTextBoxTypesThroughIt)
{
    using namespace Quarvin::JuceQuarvinLib;
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<textbox title="t" data-type="filename" max-length="8" editable="1"/>)");
    TextBox box("t", TextBox::GetTextBoxAttribute(xml.Root(), shared, "t"));
    box.setBounds(0, 0, 160, 22);
    auto& editor = box.GetEditor();
    ASSERT_NE(dynamic_cast<RemoveCharactersFilter*>(editor.getInputFilter()), nullptr);
    // Each key passes the filter alone. PadWarm2 fills the 8 places, so x, y and z are dropped.
    for (const char c : std::string("Pad/Warm:2?xyz"))
        editor.keyPressed(juce::KeyPress(0, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    EXPECT_EQ(editor.getText(), "PadWarm2");
}

}  // namespace
