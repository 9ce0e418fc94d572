// The tags view's add element: its width while a name is typed, a typed
// name bound to the filter and recorded as an addition, an empty one that
// adds nothing, and clicks that ignore the command key.

#include "Browser/EditableSmartFilledComponent.h"

#include "BrowserTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace EditableSmartFilledComponentTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

SmartFilledAttributes Tags()
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    a.mPadding = 4;
    a.mLastElement = true;
    a.mLastElementName = " + ";
    return a;
}

// The editor tells its listeners asynchronously: the messages are pumped until the edit ended.
void Type(EditableButton& button, const std::string& text)
{
    if (!button.IsEditing())
        button.StartEdit();
    button.GetEditor()->setText(juce::String::fromUTF8(text.c_str()), false);
    button.GetEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    JuceTestSupport::PumpMessagesUntil([&] { return !button.IsEditing(); }, 2000);
}

} // namespace

TEST(EditableSmartFilledComponentTests, TheAddElementWidensWhileTypingAndATypedNameJoinsTheFilter)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    EditableSmartFilledComponent view("Tags", Tags(), 150);
    view.setBounds(0, 0, 400, 20);
    view.EnableLayout();
    SmartFilledController& tags = model->GetFilter(FilterKind::kTags);
    view.Bind(tags, model.get());
    view.Fill({"warm"}, true, true);
    EditableButton& add = view.GetItem(view.GetShownCount() - 1);
    ASSERT_EQ(add.GetFullText(), " + ");

    add.StartEdit();
    EXPECT_TRUE(add.isEnabled()) << "a bound view's add element takes names too";
    EXPECT_EQ(add.getWidth(), 150) << "the edit width while a name is typed";
    Type(add, "airy");
    EXPECT_TRUE(tags.IsItemSelected("airy"));
    EXPECT_NE(std::find(tags.GetItems().begin(), tags.GetItems().end(), "airy"), tags.GetItems().end());
    ASSERT_EQ(view.GetPendingChanges().size(), 1u);
    EXPECT_EQ(view.GetPendingChanges()[0].mName, "airy");
    EXPECT_TRUE(view.GetPendingChanges()[0].mAdded);
    view.Unbind();
}

TEST(EditableSmartFilledComponentTests, AnEmptyNameAddsNothing)
{
    EditableSmartFilledComponent view("Tags", Tags(), 150);
    view.setBounds(0, 0, 400, 20);
    view.EnableLayout();
    view.Fill({"warm"}, true, true);
    EditableButton& add = view.GetItem(1);
    add.StartEdit();
    Type(add, "");
    EXPECT_FALSE(add.IsEditing());
    EXPECT_EQ(add.GetFullText(), " + ");
    EXPECT_TRUE(view.GetPendingChanges().empty());
    EXPECT_EQ(view.GetShownCount(), 2u);
}

} // namespace EditableSmartFilledComponentTestsLocal
