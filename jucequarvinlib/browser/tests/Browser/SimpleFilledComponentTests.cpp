// The item view without a controller: filling and reusing items, the
// selection signals, the add element, paging and the not-matching modes.

#include "Browser/SimpleFilledComponent.h"

#include "TestSupport.h"

#include "CException.h"
#include "Resources.h"
#include "Images/QuarvinImageManager.h"
#include "Drawables/DrawableImage.h"
#include "Widgets/MessagePopup.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace SimpleFilledComponentTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Rows of 20-high items with gaps of 10, so a second row starts at 20 + 10 = 30. A perRow of 0
// gives flowing items whose width follows their name, and a maxRows of 0 leaves the view without
// paging.
SmartFilledAttributes Grid(int perRow, int maxRows = 0)
{
    SmartFilledAttributes a;
    a.mItemHeight = 20;
    a.mElemByRow = perRow;
    a.mMaxRows = maxRows;
    a.mPadding = 10;
    return a;
}

// A view of a set width whose layout runs without a built interface.
struct View
{
    // The bounds are set before the layout is enabled, so the first fill already has 300 pixels of
    // width to share among its items.
    explicit View(const SmartFilledAttributes& attributes) : view("Types", attributes)
    {
        view.setBounds(0, 0, 300, 20);
        view.EnableLayout();
    }
    // Reads each item's own visible flag, which needs no window on screen. Items kept from a
    // longer list drop out because the view hides them, and the add element is listed like any
    // other item while it is shown.
    std::vector<std::string> Visible() const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < view.GetItemCount(); ++i)
            if (view.GetItem(i).isVisible())
                names.push_back(view.GetItem(i).GetFullText());
        return names;
    }
    SimpleFilledComponent view;
};

// Builds a left-button press at (2, 2) that can be handed straight to mouseDown, without a message
// loop or a real pointer. The event carries the left button alone, so a test that wants the
// command key down sets JUCE's current modifiers instead.
juce::MouseEvent Click(juce::Component& on)
{
    // One time serves as both the event time and the press time, which with a click count of 1 and
    // no drag makes a single fresh press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.f, 2.f},
                            juce::ModifierKeys::leftButtonModifier, 1.f, 0.f, 0.f, 0.f, 0.f, &on, &on, now, {2.f, 2.f},
                            now, 1, false);
}

} // namespace

// The view keeps its items when a shorter list arrives and hides the surplus, so the item count is
// the longest list seen so far, not the number of names shown. Here it goes 5, 5, 6 for lists of
// 5, 3 and 6 names.
TEST(SimpleFilledComponentTests, ItemsAreReusedAndOnlyHiddenWhenTheListShrinks)
{
    View v(Grid(3));
    v.view.Fill({"a", "b", "c", "d", "e"}, false, true);
    EXPECT_EQ(v.view.GetItemCount(), 5u);
    // The address is kept to prove reuse: after two more fills item 0 must still be the same
    // object, so pointers to items survive a refill.
    auto* first = &v.view.GetItem(0);
    v.view.Fill({"x", "y", "z"}, false, true);
    EXPECT_EQ(v.view.GetItemCount(), 5u);
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"x", "y", "z"}));
    // Six names need one item more than the five that exist, so the two hidden ones come back and
    // a single new one is made.
    v.view.Fill({"1", "2", "3", "4", "5", "6"}, false, true);
    EXPECT_EQ(v.view.GetItemCount(), 6u);
    EXPECT_EQ(&v.view.GetItem(0), first);
    EXPECT_EQ(v.Visible().size(), 6u);
    // Index 3 with three per row is row 1, column 0, hence x = 0 and y = 20 + 10. The view's
    // height of 70 equals two steps of 30 plus one more gap of 10.
    EXPECT_EQ(v.view.GetItem(3).getPosition(), juce::Point<int>(0, 30)) << "second row below the gap";
    EXPECT_EQ(v.view.getHeight(), 70);
    // Six items have the indexes 0 to 5, so 6 is the first index past the end and must throw
    // rather than touch memory outside the list.
    EXPECT_THROW(v.view.UpdateItem(6), std::out_of_range);
}

// Two signals report a click: one carries the whole selection as a sorted, comma-separated text,
// the other the single name with 1 for added or 0 for removed. The names are filled as b, a, c so
// that sorted order differs from both item order and click order.
TEST(SimpleFilledComponentTests, AClickAnnouncesTheWholeSortedSelection)
{
    View v(Grid(3));
    // The first flag is true here, while the other direct fills in these tests pass false. With
    // it, the clicks below turn up in the pending changes.
    v.view.Fill({"b", "a", "c"}, true, true);
    std::vector<std::string> selections;
    std::vector<std::pair<std::string, int>> changes;
    // The signals are reached through the view's own registry, as connections do.
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(v.view.GetSignal("SelectedNames", entry));
    auto* selectedSignal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
    ASSERT_TRUE(v.view.GetSignal("AddOrRemoveNames", entry));
    auto* addedSignal = boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value);
    selectedSignal->connect([&](const std::string& names) { selections.push_back(names); });
    addedSignal->connect([&](const std::string& name, int on) { changes.emplace_back(name, on); });

    // Item 0 is b and item 1 is a, so the selection text goes from "b" to "a,b", and the last
    // single change is a with 1.
    for (size_t i : {0u, 1u})
    {
        v.view.GetItem(i).mouseDown(Click(v.view.GetItem(i)));
    }
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections.back(), "a,b");
    EXPECT_EQ(changes.back(), (std::pair<std::string, int>("a", 1)));
    ASSERT_EQ(v.view.GetPendingChanges().size(), 2u) << "recorded while asked to";

    // A second press on b takes it out again. The pending list does not grow: b's entry, the first
    // because b was pressed first, changes to not added.
    v.view.GetItem(0).mouseDown(Click(v.view.GetItem(0)));
    EXPECT_EQ(selections.back(), "a");
    EXPECT_EQ(changes.back(), (std::pair<std::string, int>("b", 0)));
    EXPECT_FALSE(v.view.GetPendingChanges()[0].mAdded) << "one entry per name with its last state";

    // The add element's name and an empty name are not real choices, so neither reaches the
    // selection signal even though notify is true.
    const size_t before = selections.size();
    v.view.AddOrRemoveName(true, " + ", false, true);
    v.view.AddOrRemoveName(true, "", false, true);
    EXPECT_EQ(selections.size(), before);
}

// The slot splits its text at the commas: "a,b,,c" gives a, b, an empty part and c, and the empty
// part makes no item. Unlike a plain Fill it also selects every name, without recording that as
// pending changes.
TEST(SimpleFilledComponentTests, FillWithNamesDropsEmptyPartsAndSelectsEverything)
{
    View v(Grid(3));
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(v.view.GetSlot("FillWithNames", entry));
    // The registry holds the slot as a boost::any, so the cast must name the exact function type
    // it was stored with; another type would throw boost::bad_any_cast.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("a,b,,c");
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(v.view.GetSelectedNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(v.view.GetPendingChanges().empty());
}

// The add element is an extra item after the names, and the one item that can be edited. Typing a
// name that is already listed must leave the list as it was and bring the add element's own text
// back.
TEST(SimpleFilledComponentTests, TheAddElementTurnsATypedNameIntoAnItemOnce)
{
    SmartFilledAttributes a = Grid(0);
    a.mLastElement = true;
    a.mLastElementName = " + ";
    View v(a);
    v.view.Fill({"a", "b"}, false, true);
    // Two names plus the add element make three shown items, with the add element at index 2.
    ASSERT_EQ(v.view.GetShownCount(), 3u);
    EXPECT_TRUE(v.view.GetItem(2).IsEditable());
    EXPECT_FALSE(v.view.GetItem(0).IsEditable());

    // The typed text is on the add element when AddName runs.
    v.view.GetItem(2).SetText("a");
    v.view.AddName("a");
    EXPECT_EQ(v.view.GetItem(2).GetFullText(), " + ") << "a duplicate becomes the add element again";

    // The items take any length and character (the views set no typing limits).
    v.view.GetItem(2).StartEdit();
    ASSERT_NE(v.view.GetItem(2).GetEditor(), nullptr);
    // 40 letters and two signs make 42 characters. insertTextAtCaret passes through the editor's
    // input filter, as typing does, so a length limit or a set of allowed characters would show up
    // as a shorter text.
    const juce::String typed = juce::String::repeatedString("x", 40) + "#&";
    v.view.GetItem(2).GetEditor()->insertTextAtCaret(typed);
    EXPECT_EQ(v.view.GetItem(2).GetEditor()->getText(), typed);
    v.view.GetItem(2).CancelEdit();
}

// A page is one row of four. A step moves by 4 - 1 = 3, so the last name of one page is the first
// of the next: from 0, 1, 2, 3 on to a page that starts at 3.
TEST(SimpleFilledComponentTests, PagingStepsOneItemLessThanARowAndShowAllSuspendsIt)
{
    View v(Grid(4, 1));
    v.view.Fill({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, false, true);
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"0", "1", "2", "3"}));
    v.view.ScrollNext();
    EXPECT_EQ(v.view.GetFirstIndex(), 3);
    EXPECT_EQ(v.Visible().front(), "3");
    v.view.ScrollPrevious();
    EXPECT_EQ(v.view.GetFirstIndex(), 0);

    v.view.ShowAll(1);
    EXPECT_TRUE(v.view.IsShowingAll());
    EXPECT_EQ(v.Visible().size(), 10u);
    // A second ShowAll(1) must not toggle back: the argument states the wanted mode, and 0 is what
    // brings the page of four back.
    v.view.ShowAll(1);
    EXPECT_TRUE(v.view.IsShowingAll());
    v.view.ShowAll(0);
    EXPECT_EQ(v.Visible().size(), 4u);

    // With one item per row the step is 1 - 1 = 0, so the first index stays at 0 even though a
    // third name is still hidden.
    View one(Grid(1, 2));
    one.view.Fill({"a", "b", "c"}, false, true);
    one.view.ScrollNext();
    EXPECT_EQ(one.view.GetFirstIndex(), 0) << "with one item per row a step moves nothing";

    // Without a maximum of rows there is no page, which the first index reports as -1, so callers
    // must not use it as an item index unchecked.
    View unpaged(Grid(4));
    unpaged.view.ShowAll(1);
    EXPECT_TRUE(unpaged.view.IsShowingAll()) << "without max-rows nothing changes";
    EXPECT_EQ(unpaged.view.GetFirstIndex(), -1);
}

// A view whose "b" no longer matches.
class PartlyMatchingView : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    // Stands for a filter result: b is the one name refused, so item 0 and item 1 of the same view
    // can be compared.
    bool IsNameMatching(const std::string& name) const override { return name != "b"; }
};

// The same names go through both modes. Obscure leaves b on screen, disabled and with its text at
// alpha 0x66, which is 102 of 255 or 40 percent; hide takes it off screen and out of the
// selection.
TEST(SimpleFilledComponentTests, NotMatchingItemsAreDimmedOrHidden)
{
    SmartFilledAttributes a = Grid(3);
    a.mNotMatching = NotMatchingMode::kObscure;
    // These views are made without EnableLayout, so what is checked comes from updating the items
    // and not from placing them.
    PartlyMatchingView obscure("obscure", a);
    obscure.setBounds(0, 0, 300, 20);
    obscure.Fill({"a", "b"}, false, true);
    EXPECT_TRUE(obscure.GetItem(1).isVisible());
    EXPECT_FALSE(obscure.GetItem(1).isEnabled());
    EXPECT_EQ(obscure.GetItem(1).GetCurrentTextColour().getAlpha(), 0x66);

    a.mNotMatching = NotMatchingMode::kHide;
    PartlyMatchingView hide("hide", a);
    hide.setBounds(0, 0, 300, 20);
    hide.Fill({"a", "b"}, false, true);
    // The item is switched on by hand first, so that UpdateItem has something to clear: a name
    // that no longer matches must not stay chosen while nobody can see it.
    hide.GetItem(1).SetToggleState(true);
    hide.UpdateItem(1);
    EXPECT_FALSE(hide.GetItem(1).isVisible());
    EXPECT_FALSE(hide.GetItem(1).GetToggleState());
}

// The text given to the view, and the ARGB value expected both in the view and in its item's look.
struct ColourCase
{
    std::string text;
    uint32_t colour;
};

class SetTextColorActiveTests : public ::testing::TestWithParam<ColourCase>
{
};

// The colour is set after the fill, so it has to reach items that already exist, without waiting
// for the next fill to restyle them.
TEST_P(SetTextColorActiveTests, HexadecimalOrTransparentWhite)
{
    View v(Grid(3));
    v.view.Fill({"a"}, false, true);
    v.view.SetTextColorActive(GetParam().text);
    EXPECT_EQ(v.view.GetTextActiveColour().getARGB(), GetParam().colour);
    EXPECT_EQ(v.view.GetItem(0).GetLook().mTextOn, GetParam().colour);
}

// "green" is not a hexadecimal number and gives white with alpha 0. "1ff00ff00" has nine digits,
// one more than 32 bits can hold; the leading 1 is dropped and ff00ff00 remains.
INSTANTIATE_TEST_SUITE_P(Texts, SetTextColorActiveTests,
                         ::testing::Values(ColourCase{"ff00ff00", 0xFF00FF00u}, ColourCase{"green", 0x00FFFFFFu},
                                           ColourCase{"1ff00ff00", 0xFF00FF00u}));

// Reading refuses a view without an item height, but takes a height of 0, so the attribute has to
// be present rather than positive. A wrong word or a wrong count of numbers falls back quietly,
// while a part that is not a number throws.
TEST(SimpleFilledComponentTests, AttributesFromTheDescription)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    {
        JuceTestSupport::XmlFragment xml(R"(<simplefilledcomponent elem-by-row="2"/>)");
        EXPECT_THROW(SimpleFilledComponent::ReadAttributes(xml.Root(), shared), ::Quarvin::CException);
    }
    {
        JuceTestSupport::XmlFragment xml(
            R"(<simplefilledcomponent item-h="0" not-matching="Hide" title-bounds="1,,2,3,4" element-bounds="1,2,3"/>)");
        // "1,,2,3,4" has five parts, one of them empty; the empty one is dropped and exactly four
        // numbers are left, so the title bounds are taken. The element bounds have three numbers
        // and are therefore left empty.
        const SmartFilledAttributes a = SimpleFilledComponent::ReadAttributes(xml.Root(), shared);
        EXPECT_EQ(a.mItemHeight, 0);
        EXPECT_EQ(a.mNotMatching, NotMatchingMode::kObscure) << "only the lower-case words count";
        EXPECT_EQ(a.mTitleBounds, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_TRUE(a.mElementBounds.empty());
    }
    {
        JuceTestSupport::XmlFragment xml(R"(<simplefilledcomponent item-h="20" title-bounds="1,x,3,4"/>)");
        EXPECT_THROW(SimpleFilledComponent::ReadAttributes(xml.Root(), shared), std::exception);
    }
}

// The ComponentChanged signal fires on each fill and carries the chosen names of the current page
// alone. With two items per row and one row, c and b are on the page and a is not.
TEST(SimpleFilledComponentTests, ComponentChangedAnnouncesTheChosenNamesOnScreen)
{
    View v(Grid(2, 1));
    // A null root is accepted and skips the search for the message popup, which suits a view that
    // stands alone.
    v.view.InitAfterAllGUILoaded(nullptr);
    // The signal is registered by hand, since it has to be in the view's registry before GetSignal
    // can find it.
    v.view.RegisterSignalImpl("ComponentChanged");
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(v.view.GetSignal("ComponentChanged", entry));
    std::vector<std::string> announced;
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& names) { announced.push_back(names); });
    v.view.Fill({"c", "b", "a"}, false, true);
    // Passing false keeps this silent, so the two announcements counted below come from the two
    // fills. The second fill also shows that a selection outlives a refill with the same names.
    v.view.SetSelectedNames({"c", "a"}, false);
    v.view.Fill({"c", "b", "a"}, false, true);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0], "") << "nothing chosen yet";
    EXPECT_EQ(announced[1], "c") << "a is chosen but on the next page";
}

// Ending an edit with no text must not make an empty item. The item that was being edited shows
// the add element's name again, and the list of visible names is the same as before.
TEST(SimpleFilledComponentTests, AnEmptyTypedNameGivesTheAddElementBack)
{
    SmartFilledAttributes a = Grid(0);
    a.mLastElement = true;
    a.mLastElementName = " + ";
    View v(a);
    v.view.Fill({"a"}, false, true);
    EditableButton& add = v.view.GetItem(1);
    add.StartEdit();
    // The text is emptied without a change message, so the return key below is the one event the
    // view has to react to.
    add.GetEditor()->setText("", false);
    add.GetEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // TextEditor posts its return key as a message instead of handling it at once, so the edit
    // ends when the message loop runs. The wait gives up after 2000 ms, and the assertion after it
    // then fails the test.
    JuceTestSupport::PumpMessagesUntil([&] { return !add.IsEditing(); }, 2000);
    ASSERT_FALSE(add.IsEditing());
    EXPECT_EQ(add.GetFullText(), " + ");
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"a", " + "}));
}

// Given a root, initialisation needs a component called MessagePopup below it. The first call must
// throw, and the second call on the same view must succeed once the popup is there, so a failed
// attempt does not spoil the view.
TEST(SimpleFilledComponentTests, TheInterfacesMessagePopupIsMandatory)
{
    DeclarativeUI::SmartComponent root("View Component");
    View v(Grid(3));
    // A try block is used instead of EXPECT_THROW because the exact message is checked too;
    // ADD_FAILURE catches the case where nothing is thrown.
    try
    {
        v.view.InitAfterAllGUILoaded(&root);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Mandatory component MessagePopup not found");
    }
    auto* popup = new MessagePopup("MessagePopup");
    // The popup joins the JUCE tree and the root's relative children, as a loaded interface would
    // have it.
    root.addChildComponent(popup);
    root.AddRelativeChild(popup);
    v.view.InitAfterAllGUILoaded(&root);
    EXPECT_EQ(v.view.GetMessagePopup(), popup);
}

// Inside a zoomable view: the view finds it once the interface is built, and a
// fill lets it re-fit its height to the new rows.
TEST(SimpleFilledComponentTests, AFillRefitsTheEnclosingZoomableView)
{
    // The zoomable is made with the name "Types", and the view placed in it carries that same
    // name.
    Controls::ZoomableComponent zoom("Zoom", "Types", "", false, false, false, false, false);
    zoom.setBounds(0, 0, 300, 20);
    auto* view = new SimpleFilledComponent("Types", Grid(3));
    view->setBounds(0, 0, 300, 20);
    zoom.addAndMakeVisible(view);
    zoom.AddRelativeChild(view);
    // Runs after the view has been added, so the zoomable can pick it up among its children; the
    // view's own initialisation comes later and finds the zoomable from its side.
    zoom.UpdateAfterChildrenLoading();
    zoom.SetAdaptHeight(true, 1000);
    view->InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(view->GetZoomable(), &zoom);

    // Six names at three per row need two rows, but the zoomable has no window yet, so its height
    // must stay at 20.
    view->Fill({"1", "2", "3", "4", "5", "6"}, false, true);
    EXPECT_EQ(zoom.getHeight(), 20) << "not on screen: left alone";
    // Being on the desktop and visible makes the zoomable count as showing. The same fill now
    // takes it from 20 to 70, the height of two rows, which is well below the limit of 1000.
    zoom.addToDesktop(0);
    zoom.setVisible(true);
    view->Fill({"1", "2", "3", "4", "5", "6"}, false, true);
    EXPECT_EQ(view->getHeight(), 70);
    EXPECT_EQ(zoom.getHeight(), 70) << "two rows and their gaps";
    // The window is taken down before the next view is tried, so nothing of this test stays on the
    // desktop.
    zoom.removeFromDesktop();

    // With no zoomable around it the view must end up with a null pointer, which callers have to
    // expect.
    SimpleFilledComponent alone("Alone", Grid(3));
    alone.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(alone.GetZoomable(), nullptr);
}

// With element resizing, the drawn element is a smaller box inside its grid cell, and a separate
// title is placed relative to that box. With two columns and one row, the third name falls on the
// next page.
TEST(SimpleFilledComponentTests, ResizedElementsCarryTheirTitlesAndPagesHideBoth)
{
    SmartFilledAttributes a = Grid(2, 1);
    a.mPadding = 0;
    a.mItemHeight = 40;
    a.mElementResize = true;
    a.mElementBounds = {10, 4, 50, 20};
    a.mDisplayTitleOutOfElement = true;
    a.mTitleBounds = {0, 22, 70, 12};
    View v(a);
    v.view.setBounds(0, 0, 200, 40);
    v.view.InitAfterAllGUILoaded(nullptr);
    v.view.Fill({"Bass", "Keys", "Pad"}, false, true);

    EXPECT_EQ(v.view.GetItem(0).getBounds(), juce::Rectangle<int>(10, 4, 50, 20));
    // The second column starts at 101, so the element is at 101 + 10 = 111 and keeps its own top
    // of 4 and its size of 50 by 20.
    EXPECT_EQ(v.view.GetItem(1).getBounds(), juce::Rectangle<int>(111, 4, 50, 20)) << "column 101 (gap spread)";
    EditableButton* title = v.view.GetItemTitle(1);
    ASSERT_NE(title, nullptr);
    // The title's component name is the view's name, the word title and the item's name, joined by
    // spaces, so a title can be told from its item in the tree.
    EXPECT_EQ(title->getName().toStdString(), "Types title Keys");
    EXPECT_EQ(title->GetFullText(), "Keys");
    // The title bounds are an offset from the element: 111 + 0 across and 4 + 22 = 26 down, with a
    // width of 70 that is more than the element's 50.
    EXPECT_EQ(title->getBounds(), juce::Rectangle<int>(111, 26, 70, 12)) << "below its element";
    EXPECT_EQ(title->getParentComponent(), &v.view) << "titles may reach beyond their item";
    EXPECT_TRUE(title->isVisible());
    // A title exists for the off-page item as well. It is a child of the view and not of the item,
    // so hiding the item does not hide it; the view has to do both.
    ASSERT_NE(v.view.GetItemTitle(2), nullptr);
    EXPECT_FALSE(v.view.GetItemTitle(2)->isVisible()) << "Pad is on the next page";
    // Both flags start as true, so a false afterwards must have been written by the call.
    bool clicks = true, childClicks = true;
    title->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks) << "a plain title lets clicks through";
}

// A resized element moves its own label out past its right edge; a refill
// starts every label at 0 again.
TEST(SimpleFilledComponentTests, ResizedElementsMoveTheirLabelOutAndARefillResetsIt)
{
    SmartFilledAttributes a = Grid(2);
    a.mPadding = 0;
    a.mItemHeight = 40;
    a.mElementResize = true;
    a.mElementBounds = {10, 4, 50, 20};
    View resized(a);
    resized.view.setBounds(0, 0, 200, 40);
    resized.view.Fill({"Bass", "Keys"}, false, true);
    // The label starts at the element's left edge plus its width plus 30, counted in the view: 10
    // + 50 + 30 = 90 here and 111 + 50 + 30 = 191 for the second item.
    EXPECT_EQ(resized.view.GetItem(0).GetTextX(), 10 + 50 + 30);
    EXPECT_EQ(resized.view.GetItem(1).GetTextX(), 111 + 50 + 30) << "column 101 (gap spread)";
    // The item is 50 wide and its label starts at or beyond that width, so the text falls outside
    // what the item can paint.
    EXPECT_GE(resized.view.GetItem(1).GetTextStart(), resized.view.GetItem(1).getWidth()) << "label not drawn";

    // A reused item starts its label at 0 again.
    SmartFilledAttributes plain = Grid(0);
    View flow(plain);
    flow.view.Fill({"Lead"}, false, true);
    // 55 stands for an offset left over from earlier use. The next fill reuses this item for
    // another name and must bring the label back to 0.
    flow.view.GetItem(0).SetTextX(55);
    flow.view.Fill({"Pad"}, false, true);
    EXPECT_EQ(flow.view.GetItem(0).GetTextX(), 0);
}

// The picture is looked up as the item's name with .png in the image folder, and default.png of
// that folder stands in when there is no such file. This happens when elements are resized;
// otherwise the path stays empty.
TEST(SimpleFilledComponentTests, ResizedElementsShowTheirNamesPictureOrTheDefault)
{
    JuceTestSupport::UseRepoResources();
    SmartFilledAttributes a = Grid(2);
    a.mItemHeight = 40;
    a.mElementResize = true;
    a.mElementBounds = {0, 0, 40, 40};
    a.mImagePath = "images/browser/banks/";
    View v(a);
    v.view.setBounds(0, 0, 200, 40);
    v.view.Fill({"Textures", "Other"}, false, true);
    // Compares file names alone, because the full path depends on where the resources lie on the
    // machine.
    const auto fileOf = [&](size_t index) {
        return juce::File(v.view.GetItem(index).GetBackgroundImagePath()).getFileName().toStdString();
    };
    EXPECT_EQ(fileOf(0), "Textures.png");
    EXPECT_EQ(fileOf(1), "default.png") << "a name without a picture takes the folder's default";
    EXPECT_TRUE(v.view.GetItem(0).GetBackgroundImage().isValid());
    // Without element resizing the names keep no picture of their own.
    a.mElementResize = false;
    View plain(a);
    plain.view.setBounds(0, 0, 200, 40);
    plain.view.Fill({"Textures"}, false, true);
    EXPECT_TRUE(plain.view.GetItem(0).GetBackgroundImagePath().empty());
}

// With mIsTitleButton set, a title takes clicks itself and changes the selection of the item it
// belongs to. The signal carries the item's name, so a listener cannot tell which of the two was
// pressed.
TEST(SimpleFilledComponentTests, ATitleButtonSelectsLikeItsItem)
{
    SmartFilledAttributes a = Grid(3);
    a.mDisplayTitleOutOfElement = true;
    a.mIsTitleButton = true;
    a.mTitleBounds = {0, 20, 80, 14};
    View v(a);
    v.view.Fill({"Bass", "Keys"}, false, true);
    EditableButton* title = v.view.GetItemTitle(0);
    ASSERT_NE(title, nullptr);
    std::vector<std::pair<std::string, int>> changes;
    v.view.RegisterSignalImpl("AddOrRemoveNames");
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(v.view.GetSignal("AddOrRemoveNames", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value)->connect(
        [&](const std::string& name, int on) { changes.emplace_back(name, on); });
    // The press goes to the title and not to item 0, yet Bass must be reported as added, once.
    title->mouseDown(Click(*title));
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, int>>{{"Bass", 1}}));
    EXPECT_GT(title->getWidth(), 20) << "as wide as its text";
}

// An item has a picture for each state, and a missing one falls back to the picture of the same on
// or off state. The steps go off, off with hover, on with hover, then on and disabled, with no
// picture given for the last two.
TEST(SimpleFilledComponentTests, ItemPicturesFollowTheStateAndTheHoverOnesFallBack)
{
    JuceTestSupport::UseRepoResources();
    SmartFilledAttributes a = Grid(2);
    a.mItemImageOn = "images/browser/item_on.png";
    a.mItemImageOff = "images/browser/item_off.png";
    a.mItemImageOffHover = "images/browser/item_off_hover.png";
    // One pixel is enough to tell the pictures apart, read through the image manager from the same
    // paths the view is given.
    const auto pixelOf = [](const std::string& path) {
        return QuarvinImageManager::GetInstance()->LoadImageFromFile(path).getPixelAt(1, 1);
    };
    const juce::Colour on = pixelOf(a.mItemImageOn);
    const juce::Colour off = pixelOf(a.mItemImageOff);
    const juce::Colour offHover = pixelOf(a.mItemImageOffHover);
    // The comparisons below mean something just when the three pictures differ at that pixel, so
    // this is asserted first.
    ASSERT_NE(on, off);
    ASSERT_NE(off, offHover);
    {
        View v(a);
        v.view.Fill({"a", "b"}, false, true);
        EditableButton& item = v.view.GetItem(1);
        // A null picture becomes a default transparent colour, so a missing picture shows as a
        // failed comparison and not as a crash.
        const auto colourOf = [&] {
            const juce::Image* image = item.GetStateImage();
            return image == nullptr ? juce::Colour() : image->getPixelAt(1, 1);
        };
        EXPECT_EQ(colourOf(), off);
        item.SetForcedHover(true);
        EXPECT_EQ(colourOf(), offHover);
        item.SetToggleState(true);
        EXPECT_EQ(colourOf(), on) << "no on-hover picture: the on picture";
        item.SetForcedHover(false);
        item.setEnabled(false);
        EXPECT_EQ(colourOf(), on) << "no disabled picture: the state's";
    }
    // A picture path that is set but has no file behind it is refused by the constructor, before
    // any item exists; an unset path merely falls back.
    a.mItemImageDisable = "images/browser/missing.png";
    EXPECT_THROW(SimpleFilledComponent("Types", a), ::Quarvin::CException);
}

// A drawable added to the view is moved from the view to its items when the children are loaded.
// The view then stops drawing it, and each item, whether made before or after, draws it within its
// own area.
TEST(SimpleFilledComponentTests, DecorationsAreDrawnByEveryItemAtTheirPlaceInTheItem)
{
    View v(Grid(3));
    v.view.setBounds(0, 0, 320, 20);
    auto* line = new DrawableLine("underline");
    // The line starts out sized for the whole view, 320 wide, with its ends at 10 and 50 and a
    // height of 18.
    line->SetSize(320, 20);
    line->SetRelPoints(10, 50, 18, 18);
    v.view.AddDrawable(line);
    v.view.Fill({"a"}, false, true);
    // Taken before the children are loaded, to show that a fill alone hands no decoration to the
    // items.
    const size_t before = v.view.GetItem(0).GetDecorationCount();
    // As the builder does: the view's drawables are read before it is filled.
    line->SetSize(320, 20);
    line->SetRelPoints(10, 50, 18, 18);
    // This call takes the drawables over. Afterwards the view's drawable count is 0 and its
    // decoration count is 1.
    v.view.UpdateAfterChildrenLoading();
    EXPECT_EQ(v.view.GetDrawableCount(), 0u) << "the view no longer draws it";
    ASSERT_EQ(v.view.GetDecorationCount(), 1u);
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(v.view.GetItem(0).GetDecorationCount(), 1u) << "items made before";
    // Item width (320 - 2 * 10) / 3 = 100: the line keeps its pixels.
    EXPECT_EQ(line->GetBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    // The line's box shrinks from 320 to the item's 100, but its points stay where they were. Had
    // they been scaled with the box, 10 would have become 3.125.
    EXPECT_FLOAT_EQ(line->GetX1(), 10.f);
    EXPECT_FLOAT_EQ(line->GetX2(), 50.f);
    EXPECT_FLOAT_EQ(line->GetY1(), 18.f);
    v.view.Fill({"a", "b", "c", "d"}, false, true);
    EXPECT_EQ(v.view.GetItem(3).GetDecorationCount(), 1u) << "and items made after";
    // A second pass replaces the decorations with what it finds, which is nothing because the
    // first pass took the line. The items lose it as well, so a repeated load does not keep old
    // decorations.
    v.view.UpdateAfterChildrenLoading();
    EXPECT_EQ(v.view.GetDecorationCount(), 0u) << "taken once; a second pass finds none";
    EXPECT_EQ(v.view.GetItem(0).GetDecorationCount(), 0u);
}

// The description sets no number per row, so the items flow and their width follows their content.
// Two views that differ in nothing but the icon text show how much the icon adds.
TEST(SimpleFilledComponentTests, IconAttributesReachEveryItemAndWidenFlowingOnes)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    JuceTestSupport::XmlFragment xml(
        R"(<simplefilledcomponent item-h="20" padding="4" icon-text="*" icon-fontsize="12" item-bg-img-on=""/>)");
    const SmartFilledAttributes withIcon = SimpleFilledComponent::ReadAttributes(xml.Root(), shared);
    EXPECT_EQ(withIcon.mIcon.text, "*");
    EXPECT_FLOAT_EQ(withIcon.mIcon.fontSize, 12.f);
    SmartFilledAttributes plain = withIcon;
    // Clearing the text is what removes the icon; its font size of 12 stays and has no effect
    // without a text.
    plain.mIcon.text.clear();

    View iconView(withIcon);
    View plainView(plain);
    iconView.view.setBounds(0, 0, 600, 20);
    plainView.view.setBounds(0, 0, 600, 20);
    iconView.view.Fill({"Bass", "Lead"}, false, true);
    plainView.view.Fill({"Bass", "Lead"}, false, true);
    EXPECT_EQ(iconView.view.GetItem(0).GetIconText(), "*");
    EXPECT_FALSE(iconView.view.GetItem(0).GetIconArea().isEmpty());
    EXPECT_GT(iconView.view.GetItem(0).getWidth(), plainView.view.GetItem(0).getWidth());
    EXPECT_TRUE(plainView.view.GetItem(0).GetIconArea().isEmpty());
}

namespace
{
// One highlight alpha and the ARGB hover border it should give, on an active border colour of
// 112233.
struct HoverBorderCase
{
    const char* name;
    float alpha;
    uint32_t expected;
};

class SimpleFilledHoverBorderTests : public ::testing::TestWithParam<HoverBorderCase>
{
};
} // namespace

// An item's hover border is the active border colour with the view's "highlight-alpha".
TEST_P(SimpleFilledHoverBorderTests, TheHoverBorderTakesTheHighlightAlpha)
{
    // The hover colour is worked out from the active border colour with its alpha replaced. The
    // selected border must keep its full alpha of FF, whatever the highlight says.
    SmartFilledAttributes a = Grid(3);
    a.mBorderActiveColour = 0xFF112233u;
    a.mHighlightAlpha = GetParam().alpha;
    View v(a);
    v.view.Fill({"a", "b"}, false, true);
    EXPECT_EQ(v.view.GetItem(1).GetLook().mBorderHover, GetParam().expected);
    EXPECT_EQ(v.view.GetItem(1).GetLook().mBorderOn, 0xFF112233u);
}

// The alpha is turned into a byte: 0.6 × 255 = 153 = 0x99, and 0.25 × 255 = 63.75, rounded to 64 =
// 0x40. Values below 0 and above 1 are clamped to 00 and FF, and a NaN counts as 0.
INSTANTIATE_TEST_SUITE_P(SimpleFilled, SimpleFilledHoverBorderTests,
                         ::testing::Values(HoverBorderCase{"Default", 0.6f, 0x99112233u},
                                           HoverBorderCase{"Quarter", 0.25f, 0x40112233u},
                                           HoverBorderCase{"BelowZero", -1.f, 0x00112233u},
                                           HoverBorderCase{"AboveOne", 7.f, 0xFF112233u},
                                           HoverBorderCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(),
                                                           0x00112233u}),
                         [](const auto& info) { return std::string(info.param.name); });

// The items' corners and label placement are the view's own: square and
// centred unless the view rounds its corners or places its text.
struct ItemLookCase
{
    // Also used as the test's name, so it has to be unique in the list and made of letters, digits
    // or underscores.
    const char* name;
    // Raw attribute text pasted into the element; an empty one tests the defaults.
    const char* attributes;
    float corner;
    // The justification as JUCE's flag number, so it can be compared with getFlags().
    int justification;
    int sides = 15; // rounded corners by side, as "rounded-corners" names them
};

class ItemLookFromTheViewTests : public ::testing::TestWithParam<ItemLookCase>
{
};

// The attributes are read from a description here, not set in code, so the test covers the way
// from the XML text through the view to the look of an item.
TEST_P(ItemLookFromTheViewTests, ItemsTakeTheViewsCornerAndJustification)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    JuceTestSupport::XmlFragment xml(std::string(R"(<simplefilledcomponent item-h="20" elem-by-row="2" )") +
                                     GetParam().attributes + "/>");
    const SmartFilledAttributes a = SimpleFilledComponent::ReadAttributes(xml.Root(), shared);
    View v(a);
    v.view.setBounds(0, 0, 300, 20);
    v.view.Fill({"Bass", "Lead"}, false, true);
    // Item 1 is looked at, so that a look given to the first item alone would not pass.
    const EditableButtonLook& look = v.view.GetItem(1).GetLook();
    EXPECT_FLOAT_EQ(look.mCornerSize, GetParam().corner);
    EXPECT_EQ(look.mJustification.getFlags(), GetParam().justification);
    EXPECT_EQ(look.mCornerSides, GetParam().sides);
}

// A size without named corners rounds all four, giving 15, and "t" gives 1. With rounded-corners
// at 0 the size of 5 is ignored, and both the size and the sides come out as 0. For the text, "l"
// means left and centred in height, and "rt" the top right.
INSTANTIATE_TEST_SUITE_P(
    Views, ItemLookFromTheViewTests,
    ::testing::Values(ItemLookCase{"Plain", "", 0.f, juce::Justification::centred},
                      ItemLookCase{"Rounded", R"(rounded-corners-size="6" text-justify="l")", 6.f,
                                   juce::Justification::centredLeft},
                      ItemLookCase{"RoundedOnTwoSides", R"(rounded-corners="t" rounded-corners-size="5")", 5.f,
                                   juce::Justification::centred, 1},
                      ItemLookCase{"SizeWithoutCorners", R"(rounded-corners="0" rounded-corners-size="5")", 0.f,
                                   juce::Justification::centred, 0},
                      ItemLookCase{"RightAtTheTop", R"(text-justify="rt")", 0.f, juce::Justification::topRight}),
    [](const auto& info) { return std::string(info.param.name); });

// The switch takes effect at the next fill, so each change is followed by one. Turning it on for a
// view without a name for the extra element does nothing: HasLastElement stays false and the fill
// adds no blank item.
TEST(SimpleFilledComponentTests, TheExtraElementFollowsItsSwitchOnlyWhenItHasAName)
{
    SmartFilledAttributes named = Grid(3);
    named.mLastElementName = "Edit";
    View withName(named);
    withName.view.SetLastElement(true);
    withName.view.Fill({"a", "b"}, false, true);
    EXPECT_EQ(withName.Visible(), (std::vector<std::string>{"a", "b", "Edit"}));
    withName.view.SetLastElement(false);
    withName.view.Fill({"a", "b"}, false, true);
    EXPECT_EQ(withName.Visible(), (std::vector<std::string>{"a", "b"}));

    View unnamed(Grid(3));
    unnamed.view.SetLastElement(true);
    EXPECT_FALSE(unnamed.view.HasLastElement()) << "an empty extra element is never shown";
    unnamed.view.Fill({"a"}, false, true);
    EXPECT_EQ(unnamed.Visible(), std::vector<std::string>{"a"});
}

namespace
{

// A view under an interface scale of its own.
class ScaledView : public SimpleFilledComponent
{
public:
    // The bounds and the layout are set in the constructor's body, after mScaleValue has its
    // value. While the base constructor runs, a call to GetGlobalScale would not yet reach the
    // override below.
    ScaledView(const SmartFilledAttributes& attributes, float scale)
        : SimpleFilledComponent("Types", attributes), mScaleValue(scale)
    {
        setBounds(0, 0, 300, 20);
        EnableLayout();
    }
    // Replaces the scale the interface would give. A test may change mScaleValue later, and then
    // has to call UpdateLayout for the items to follow.
    float GetGlobalScale() override { return mScaleValue; }
    float mScaleValue;
};

// The scale and element mode to lay out with, and the bounds expected for the line between the
// first two rows.
struct SeparatorCase
{
    const char* name;
    float scale;
    bool elementResize;
    juce::Rectangle<int> bounds;
};

class SeparatorTests : public ::testing::TestWithParam<SeparatorCase>
{
};

} // namespace

// A separator belongs to a row and is shown when another row follows. Six names at three per row
// give two separators, of which the second is hidden because nothing comes after it.
TEST_P(SeparatorTests, RowsAreSplitByALineInTheSeparatorColour)
{
    SmartFilledAttributes a = Grid(3);
    a.mSeparator = true;
    a.mSeparatorColour = 0xFF336699u;
    if (GetParam().elementResize)
    {
        a.mElementResize = true;
        a.mElementBounds = {0, 4, 50, 12};
    }
    ScaledView view(a, GetParam().scale);
    view.Fill({"a", "b", "c", "d", "e", "f"}, false, true);
    ASSERT_EQ(view.GetSeparatorCount(), 2u);
    juce::Component& line = view.GetSeparator(0);
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.getBounds(), GetParam().bounds);
    EXPECT_FALSE(view.GetSeparator(1).isVisible()) << "no third row";
    // The line is painted into an image and read half-way along its top edge, so the colour
    // checked is what appears on screen and not a stored setting.
    const juce::Image picture = line.createComponentSnapshot(line.getLocalBounds());
    EXPECT_EQ(picture.getPixelAt(line.getWidth() / 2, 0).getARGB(), 0xFF336699u);
    // The reference stays usable after the refill, since separators, like items, are hidden and
    // not removed when the list gets shorter.
    view.Fill({"a", "b", "c"}, false, true);
    EXPECT_FALSE(line.isVisible()) << "one row has no line";
}

// At scale 1 the line covers y 28 to 30 and so ends where the second row begins. At scale 2 it is
// 4 thick instead of 2, while its width stays the view's 300. Resized elements change nothing,
// because the line follows the rows and not the boxes drawn in them.
INSTANTIATE_TEST_SUITE_P(
    Rows, SeparatorTests,
    ::testing::Values(SeparatorCase{"Plain", 1.f, false, {0, 28, 300, 2}},
                      SeparatorCase{"Scaled", 2.f, false, {0, 57, 300, 4}},
                      SeparatorCase{"ResizedElementsScaled", 2.f, true, {0, 57, 300, 4}}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

// The font heights are measured at scale 1 and then compared at scale 2, so the test holds for
// whatever base height the view gives. The title's ratio of 0.5 applies at both scales and so
// cancels out.
TEST(SimpleFilledComponentTests, ItemAndTitleTextFollowTheInterfaceScale)
{
    SmartFilledAttributes a = Grid(3);
    a.mFontSize = 12.f;
    a.mDisplayTitleOutOfElement = true;
    a.mTitleBounds = {0, 20, 60, 12};
    a.mTitleFontSizeRatio = 0.5f;
    ScaledView view(a, 1.f);
    view.Fill({"Bass", "Keys"}, false, true);
    ASSERT_NE(view.GetItemTitle(0), nullptr);
    const float itemHeight = view.GetItem(0).GetFont().getHeight();
    const float titleHeight = view.GetItemTitle(0)->GetFont().getHeight();

    view.mScaleValue = 2.f;
    // Nothing watches mScaleValue, so the new scale is applied by this layout. It also doubles the
    // item height from 20 to 40, without another fill.
    view.UpdateLayout();
    EXPECT_FLOAT_EQ(view.GetItem(1).GetFont().getHeight(), 2.f * itemHeight);
    EXPECT_FLOAT_EQ(view.GetItemTitle(0)->GetFont().getHeight(), 2.f * titleHeight);
    EXPECT_EQ(view.GetItem(0).getHeight(), 40);
}

namespace
{
// A subclass that gives one unselected item a background of its own.
class MarkedView : public SimpleFilledComponent
{
public:
    explicit MarkedView(const SmartFilledAttributes& a) : SimpleFilledComponent("Types", a) {}
    juce::Colour GetItemBgColour(size_t index, bool selected) const override
    {
        // Item 1 turns green while it is not selected; the other cases go to the base class, so
        // the view's usual colours still apply.
        return !selected && index == 1 ? juce::Colour(0xFF00AA00u) : SimpleFilledComponent::GetItemBgColour(index, selected);
    }
};
} // namespace

// The look of an unselected item gets its background through GetItemBgColour, which a subclass may
// override for each index. Item 0 shows the plain attribute colour and item 1 the subclass's own.
TEST(SimpleFilledComponentTests, AnUnselectedItemTakesItsBackgroundFromTheView)
{
    SmartFilledAttributes a = Grid(3);
    a.mItemBackgroundColour = 0xFF202020u;
    MarkedView view(a);
    view.Fill({"a", "b"}, false, true);
    EXPECT_EQ(view.GetItem(0).GetLook().mBackground, 0xFF202020u);
    EXPECT_EQ(view.GetItem(1).GetLook().mBackground, 0xFF00AA00u);
}

// Whether the view has a border, whether the item is chosen, and the colour expected at the item's
// edge.
struct ItemBorderCase
{
    const char* name;
    bool viewBorder;
    bool selected;
    uint32_t edge; // the item's left edge, half-way down
};

class ItemBorderTests : public ::testing::TestWithParam<ItemBorderCase>
{
};

// The border is checked by painting the item and reading one pixel near its left side. Without a
// border, the item's background or active colour reaches that far.
TEST_P(ItemBorderTests, ItemsHaveBordersOnlyWhenTheViewHasOne)
{
    SmartFilledAttributes a = Grid(3);
    a.mItemBackgroundColour = 0xFF202020u;
    a.mItemActiveColour = 0xFF1E3F66u;
    a.mBorderActiveColour = 0xFF2E9BFFu;
    View v(a);
    // The border settings are made before the fill, so the items take them over when they are
    // filled.
    v.view.mBorder = GetParam().viewBorder;
    v.view.mBorderColour = juce::Colour(0xFF3A3D46u);
    v.view.SetBorderThickness(2.f);
    v.view.Fill({"a", "b"}, false, true);
    // The list is empty in the cases without a selection, which makes the same call clear it. The
    // false keeps it from being announced.
    v.view.SetSelectedNames(GetParam().selected ? std::vector<std::string>{"a"} : std::vector<std::string>{}, false);
    EditableButton& item = v.view.GetItem(0);
    const juce::Image picture = item.createComponentSnapshot(item.getLocalBounds());
    // x = 1 lies inside the border, which is 2 thick and starts at the edge, and half-way down
    // stays clear of the corners.
    EXPECT_EQ(picture.getPixelAt(1, item.getHeight() / 2).getARGB(), GetParam().edge);
}

// With a border, the edge shows the active border colour for a chosen item and the view's border
// colour otherwise. Without one it shows the active or the plain background.
INSTANTIATE_TEST_SUITE_P(
    Views, ItemBorderTests,
    ::testing::Values(ItemBorderCase{"NoBorderSelected", false, true, 0xFF1E3F66u},
                      ItemBorderCase{"NoBorderPlain", false, false, 0xFF202020u},
                      ItemBorderCase{"BorderSelected", true, true, 0xFF2E9BFFu},
                      ItemBorderCase{"BorderPlain", true, false, 0xFF3A3D46u}),
    [](const ::testing::TestParamInfo<ItemBorderCase>& info) { return std::string(info.param.name); });

// In resize mode the border is twice as thick as on ordinary items, and both thickness and offset
// follow the interface scale: the thickness is 2 × 2 times the view's, the offset 1.5 × 2 = 3.
TEST(SimpleFilledComponentTests, ResizedElementsAreFullyRoundedWithADoubleOffsetBorder)
{
    SmartFilledAttributes a = Grid(2);
    a.mElementResize = true;
    a.mElementBounds = {4, 2, 40, 16};
    ScaledView view(a, 2.f);
    view.mBorder = true;
    view.mBorderOffset = 1.5f;
    view.SetBorderThickness(1.f);
    view.Fill({"a", "b"}, false, true);
    const EditableButton& item = view.GetItem(1);
    // 200 is far more than half of either side of the element, so its ends come out fully round
    // whatever its size. The value is the same at scale 2.
    EXPECT_FLOAT_EQ(item.GetLook().mCornerSize, 200.f);
    EXPECT_NEAR(item.GetBorderThickness(), 2.f * 2.f * view.GetBorderThickness(), 0.01f);
    EXPECT_FLOAT_EQ(item.mBorderOffset, 3.f);
}

// A title button is styled like an item: it takes the view's border and the items' two
// backgrounds. Its thickness is the view's 1.5 times the scale of 2, which is 3, without the extra
// doubling that resized elements get.
TEST(SimpleFilledComponentTests, ATitleButtonHasTheViewsBorderAndAFaintHoverOne)
{
    SmartFilledAttributes a = Grid(3);
    a.mDisplayTitleOutOfElement = true;
    a.mIsTitleButton = true;
    a.mTitleBounds = {0, 20, 80, 14};
    a.mBorderActiveColour = 0xFF2E9BFFu;
    a.mItemBackgroundColour = 0xFF202020u;
    a.mItemActiveColour = 0xFF1E3F66u;
    ScaledView view(a, 2.f);
    view.mBorder = true;
    view.SetBorderThickness(1.5f);
    view.Fill({"Bass"}, false, true);
    EditableButton* title = view.GetItemTitle(0);
    ASSERT_NE(title, nullptr);
    // Alpha 0x99 is 60 percent of the active border colour.
    EXPECT_EQ(title->GetLook().mBorderHover, 0x992E9BFFu);
    EXPECT_TRUE(title->mBorder);
    EXPECT_NEAR(title->GetBorderThickness(), 3.f, 0.01f);
    EXPECT_EQ(title->GetLook().mBackground, 0xFF202020u) << "styled like the items";
    EXPECT_EQ(title->GetLook().mBackgroundOn, 0xFF1E3F66u);
}

// A parent remembers a size for each relative child and applies it when it lays them out. The view
// therefore has to report the height its items give it, or the parent would set it back to the 20
// it started with.
TEST(SimpleFilledComponentTests, TheParentKeepsTheSizeTheItemsGiveTheView)
{
    DeclarativeUI::SmartComponent parent("Parent");
    parent.setBounds(0, 0, 400, 300);
    auto* view = new SimpleFilledComponent("Types", Grid(3));
    view->setBounds(10, 10, 300, 20);
    parent.addAndMakeVisible(view);
    parent.AddRelativeChild(view);
    view->EnableLayout();
    // Four names at three per row make two rows, so the view grows from 20 to 70.
    view->Fill({"a", "b", "c", "d"}, false, true);
    EXPECT_EQ(view->getHeight(), 70);
    ASSERT_EQ(parent.GetRelativeChildren().size(), 1u);
    EXPECT_DOUBLE_EQ(parent.GetRelativeChildren().front().unscaledHeight, 70.0);
    // One pixel more in height is enough to make the parent lay out its children again, which is
    // where an outdated height would come back.
    parent.setBounds(0, 0, 400, 301);
    EXPECT_EQ(view->getHeight(), 70) << "a parent layout keeps it";
}

// An icon with a place of its own adds its stated width to a flowing item: with icon-w at 0 the
// item is exactly as wide as without an icon, and with 0.3 it is wider.
TEST(SimpleFilledComponentTests, APlacedIconWithoutAWidthDoesNotWidenFlowingItems)
{
    JuceTestSupport::UseRepoResources();
    SShared shared;
    // Each call builds a new view from the same description plus the given icon attributes, so the
    // widths differ by the icon alone.
    const auto widthOf = [&](const std::string& icon) {
        JuceTestSupport::XmlFragment xml(R"(<simplefilledcomponent item-h="20" padding="4" )" + icon + "/>");
        View v(SimpleFilledComponent::ReadAttributes(xml.Root(), shared));
        v.view.setBounds(0, 0, 600, 20);
        v.view.Fill({"Bass"}, false, true);
        return v.view.GetItem(0).getWidth();
    };
    const int plain = widthOf("");
    EXPECT_EQ(widthOf(R"(icon-text="*" icon-fontsize="12" icon-x="0" icon-w="0")"), plain);
    EXPECT_GT(widthOf(R"(icon-text="*" icon-fontsize="12" icon-x="0" icon-w="0.3")"), plain);
}

namespace
{
// Light pixels (a label in the default text colour) of a component painted alone.
int LightPixels(juce::Component& component, juce::Rectangle<int> area)
{
    // The image starts out transparent and holds nothing but the component, so whatever lies
    // behind it in the view cannot add to the count.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    {
        // The Graphics object lives in a block of its own, so that drawing is finished before the
        // pixels are read.
        juce::Graphics g(image);
        component.paintEntireComponent(g, true);
    }
    int count = 0;
    // The area is in the component's own coordinates. A pixel counts when it is brighter than 0.6
    // and more than half opaque, which leaves out dark backgrounds and the faint rims of letters.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt(x, y).getBrightness() > 0.6f && image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
    return count;
}

// A perRow of 0 stands for flowing items, and a fontSize of 0 for an icon without a size of its
// own.
struct IconSizeCase
{
    const char* name;
    int perRow;
    float fontSize;
};
class IconSizeTests : public ::testing::TestWithParam<IconSizeCase>
{
};
} // namespace

// The icon size read is a share of the first item's width (made as wide as
// high), so an icon grows and shrinks with its item; without a size it takes
// the label's.
TEST_P(IconSizeTests, TheIconFollowsTheItemsWidth)
{
    const IconSizeCase& c = GetParam();
    JuceTestSupport::UseRepoResources();
    SmartFilledAttributes a = Grid(c.perRow);
    a.mIcon.isIcon = true;
    a.mIcon.text = "*";
    a.mIcon.fontName = "fontawesome-webfont.ttf";
    // Both the size as given and the size in use are set, since these attributes are made in code
    // and no reading step fills one from the other.
    a.mIcon.fontSizeGiven = c.fontSize;
    a.mIcon.fontSize = c.fontSize;
    View v(a);
    v.view.Fill({"Bass", "Keys", "Lead", "Pad"}, false, true);
    for (size_t i = 0; i < 4; ++i)
    {
        const EditableButton& item = v.view.GetItem(i);
        // The given size is divided by the item height of 20 and multiplied by the item's width: a
        // size of 10 is one half, so an item 80 wide would get an icon 40 high. Without a size,
        // the height of the label's font is expected.
        const float expected = c.fontSize > 0.f ? c.fontSize / 20.f * static_cast<float>(item.getWidth())
                                                : item.GetFont().getHeight();
        EXPECT_NEAR(item.GetIconFont().getHeight(), expected, 0.01f) << i << " width " << item.getWidth();
    }
}

// One and four per row give wide and narrow items of equal width, and flowing gives each item a
// width of its own, so the share has to be worked out item by item.
INSTANTIATE_TEST_SUITE_P(Cases, IconSizeTests,
                         ::testing::Values(IconSizeCase{"OnePerRow", 1, 10.f}, IconSizeCase{"FourPerRow", 4, 10.f},
                                           IconSizeCase{"Flowing", 0, 10.f}, IconSizeCase{"NoSize", 2, 0.f}),
                         [](const ::testing::TestParamInfo<IconSizeCase>& info) { return std::string(info.param.name); });

// A separate title wraps a long name onto the lines its bounds hold.
TEST(SimpleFilledComponentTests, ATitleWrapsALongNameOntoItsLines)
{
    // The title is 60 wide and 36 high, too narrow for "Warm Analog Keys" on one line. Light
    // pixels are counted in the upper and the lower half apart, so text on a single line in one of
    // them would fail the other.
    JuceTestSupport::UseRepoResources();
    SmartFilledAttributes a = Grid(2);
    a.mPadding = 0;
    a.mItemHeight = 40;
    a.mDisplayTitleOutOfElement = true;
    a.mTitleBounds = {0, 0, 60, 36};
    View v(a);
    v.view.setBounds(0, 0, 200, 40);
    v.view.Fill({"Warm Analog Keys", "Pad"}, false, true);
    EditableButton* title = v.view.GetItemTitle(0);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->mMultiline);
    const int half = title->getHeight() / 2;
    EXPECT_GT(LightPixels(*title, {0, 0, title->getWidth(), half}), 5) << "a first line";
    EXPECT_GT(LightPixels(*title, {0, half, title->getWidth(), title->getHeight() - half}), 5) << "and a second";
}

namespace
{
class TextDisplayTests : public ::testing::TestWithParam<bool>
{
};
} // namespace

// Items show their labels as the view's "text-display" says.
TEST_P(TextDisplayTests, ItemsFollowTheViewsTextDisplay)
{
    // The item's background is dark, with a brightness of about 0.2, so the pixels counted as
    // light come from the label. None may be found when the text is switched off.
    JuceTestSupport::UseRepoResources();
    SmartFilledAttributes a = Grid(2);
    a.mItemBackgroundColour = 0xFF2A2D35u;
    View v(a);
    // Set before the fill, which is when the items take the setting over.
    v.view.mTextDisplay = GetParam();
    v.view.Fill({"Bass", "Keys"}, false, true);
    EditableButton& item = v.view.GetItem(0);
    EXPECT_EQ(item.mTextDisplay, GetParam());
    const int light = LightPixels(item, item.getLocalBounds());
    if (GetParam())
        EXPECT_GT(light, 5);
    else
        EXPECT_EQ(light, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDisplayTests, ::testing::Bool());

// A refill keeps the add element's text box usable and takes any other
// name's box out of use without reporting a cancel.
TEST(SimpleFilledComponentTests, ARefillEnablesTheTextBoxOfTheAddElementOnly)
{
    // The grid has no last element switched on. The item counts as the add element because the
    // list holds its name, so the name alone decides whether it can be edited.
    View v(Grid(2));
    v.view.Fill({"a", SimpleFilledComponent::kAddElementName}, false, true);
    EditableButton& add = v.view.GetItem(1);
    add.StartEdit();
    ASSERT_TRUE(add.IsEditing());
    add.CancelEdit();
    // Ending an edit leaves the text box disabled, so without the refill below the user could not
    // type into it again.
    ASSERT_FALSE(add.GetEditor()->isEnabled());
    v.view.Fill({"a", SimpleFilledComponent::kAddElementName}, false, true);
    EXPECT_TRUE(add.GetEditor()->isEnabled()) << "the add element's box is ready again";

    // This time the item is refilled in the middle of an edit, with a name that is not the add
    // element's. A cancel would write the add element's text back over the new name, so the edit
    // has to end without one.
    add.StartEdit();
    v.view.Fill({"a", "b"}, false, true);
    EXPECT_FALSE(add.IsEditing());
    EXPECT_FALSE(add.GetEditor()->isEnabled());
    EXPECT_EQ(add.GetFullText(), "b") << "no cancel put the add element back";
}

namespace
{

// Looks up a signal by name and returns null when the view has none. The signature must be the
// exact one it was registered with; otherwise the cast throws boost::bad_any_cast.
template <typename Signature>
boost::signals2::signal<Signature>* SignalOf(SimpleFilledComponent& view, const std::string& name)
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!view.GetSignal(name, entry))
        return nullptr;
    return boost::any_cast<boost::signals2::signal<Signature>*>(entry.value);
}

// The same for slots, but the function is returned by value. It is empty when the view has no such
// slot, and calling an empty one throws std::bad_function_call.
template <typename Signature>
std::function<Signature> SlotOf(SimpleFilledComponent& view, const std::string& name)
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!view.GetSlot(name, entry))
        return {};
    return boost::any_cast<std::function<Signature>>(entry.value);
}

} // namespace

// The page's arrows hear whether a step is left either way, from the start and after every fill.
TEST(SimpleFilledComponentTests, TheArrowsAreDisabledAtTheEndsOfThePage)
{
    View v(Grid(3, 1));
    // Both start at -1, a value the signals are not expected to send, so an arrow that was never
    // told anything cannot pass for one that was told 0 or 1.
    int previous = -1, next = -1;
    auto* previousSignal = SignalOf<void(int)>(v.view, "DisablePrevious");
    auto* nextSignal = SignalOf<void(int)>(v.view, "DisableNext");
    ASSERT_NE(previousSignal, nullptr);
    ASSERT_NE(nextSignal, nullptr);
    previousSignal->connect([&](int value) { previous = value; });
    nextSignal->connect([&](int value) { next = value; });
    // Reads both values when called, because they are captured by reference, so each check sees
    // the latest announcement.
    const auto arrows = [&] { return std::pair<int, int>(previous, next); };

    v.view.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(arrows(), std::make_pair(1, 1)) << "no names: nowhere to go";
    // Seven names on pages of three with steps of two: the first index goes 0, 2, 4, and at 4 the
    // page holds the last three names. A signal value of 1 disables its arrow.
    v.view.Fill({"a", "b", "c", "d", "e", "f", "g"}, false, true);
    EXPECT_EQ(arrows(), std::make_pair(1, 0));
    v.view.ScrollNext();
    EXPECT_EQ(arrows(), std::make_pair(0, 0));
    v.view.ScrollNext();
    EXPECT_EQ(v.view.GetFirstIndex(), 4);
    EXPECT_EQ(arrows(), std::make_pair(0, 1));
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"e", "f", "g"}));
    v.view.ScrollPrevious();
    v.view.ScrollPrevious();
    EXPECT_EQ(arrows(), std::make_pair(1, 0));

    // A shorter list never leaves the page past its end, nor the arrows on.
    v.view.ScrollNext();
    v.view.ScrollNext();
    // The page stood at index 4 and the new list has two names, so the view has to move back to 0.
    // With everything on one page, both arrows are disabled.
    v.view.Fill({"x", "y"}, false, true);
    EXPECT_EQ(v.view.GetFirstIndex(), 0);
    EXPECT_EQ(v.Visible(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(arrows(), std::make_pair(1, 1)) << "fewer names than a row";
}

// Items past the shown names keep their old names: they are neither shown nor chosen.
TEST(SimpleFilledComponentTests, AShorterListLeavesNoStaleItemShownOrChosen)
{
    // The grid and the flowing layout are both tried, and SCOPED_TRACE names the one that failed.
    for (const int perRow : {3, 0})
    {
        SCOPED_TRACE(perRow == 0 ? "flowing" : "grid");
        View v(Grid(perRow));
        v.view.Fill({"a", "b", "c", "d", "e"}, false, true);
        // Both chosen names lie beyond the two of the next fill, so their items are hidden while
        // still switched on unless the fill clears them.
        v.view.SetSelectedNames({"c", "e"}, false);
        v.view.Fill({"a", "b"}, false, true);
        EXPECT_EQ(v.Visible(), (std::vector<std::string>{"a", "b"}));
        EXPECT_TRUE(v.view.GetSelectedNames().empty());
        // The third item is reused for d. It last showed the chosen c, so an old toggle state
        // would make d look chosen here.
        v.view.Fill({"a", "b", "d"}, false, true);
        EXPECT_TRUE(v.view.GetSelectedNames().empty()) << "the item that showed c comes back off";
        EXPECT_FALSE(v.view.GetItem(2).GetToggleState());
        // Choosing a name only a hidden item still carries chooses nothing.
        v.view.Fill({"a", "b"}, false, true);
        // The hidden third item still carries the name d, so a search through all items would find
        // it. The search has to stop at the shown ones, or x would come up chosen in the next
        // fill.
        v.view.SetSelectedNames({"d"}, false);
        v.view.Fill({"a", "b", "x"}, false, true);
        EXPECT_TRUE(v.view.GetSelectedNames().empty());
    }
}

// An XML element and the three values expected from it. The attributes a case leaves out show
// their defaults: no shortening, a ratio of 1 and no last element.
struct ReadCase
{
    const char* name;
    const char* xml;
    int ellipsis;
    float ratio;
    bool lastElement;
};

class ReadAttributesTests : public ::testing::TestWithParam<ReadCase>
{
};

// The three constants feed the cases below. $RATIO is a text that itself uses the number kTen, so
// reading it takes two steps: first the text "kTen/4", then 10 / 4 = 2.5.
TEST_P(ReadAttributesTests, CountsAreLeadingDigitsAndExpressionsTakeTextConstants)
{
    SShared shared;
    shared.numericConstants["kTen"] = 10.0;
    shared.stringConstants["$RATIO"] = "kTen/4";
    shared.stringConstants["$ON"] = "1";
    JuceTestSupport::XmlFragment xml(GetParam().xml);
    const SmartFilledAttributes a = SimpleFilledComponent::ReadAttributes(xml.Root(), shared);
    EXPECT_EQ(a.mNbCharBeforeEllipsize, GetParam().ellipsis);
    EXPECT_FLOAT_EQ(a.mTitleFontSizeRatio, GetParam().ratio);
    EXPECT_EQ(a.mLastElement, GetParam().lastElement);
}

// The character count takes leading digits, after blanks if there are any: "12px" gives 12 and "
// 7" gives 7. It is not an expression, so "kTen" gives 0 although that constant is known. A ratio
// of 40 is kept as it is, with no upper limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAttributesTests,
    ::testing::Values(
        ReadCase{"Digits", R"(<v item-h="20" nb-char-before-ellipsize="12px"/>)", 12, 1.f, false},
        ReadCase{"NoDigits", R"(<v item-h="20" nb-char-before-ellipsize="kTen"/>)", 0, 1.f, false},
        ReadCase{"Spaced", R"(<v item-h="20" nb-char-before-ellipsize=" 7"/>)", 7, 1.f, false},
        ReadCase{"TextConstants", R"(<v item-h="20" title-fontsize-ratio="$RATIO" last-element="$ON"/>)", 0, 2.5f,
                 true},
        ReadCase{"LargeRatio", R"(<v item-h="20" title-fontsize-ratio="40"/>)", 0, 40.f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// 99999999999 is more than a 32-bit int can hold, and 1e39 is more than a float can, whose largest
// value is about 3.4e38. Such numbers throw and are not cut down to fit. Five title bounds, on the
// other hand, do not throw; they are left empty.
TEST(SimpleFilledComponentTests, OutOfRangeNumbersRefuseTheView)
{
    SShared shared;
    for (const char* text : {R"(<v item-h="20" nb-char-before-ellipsize="99999999999"/>)",
                             R"(<v item-h="20" highlight-alpha="1e39"/>)",
                             R"(<v item-h="20" title-bounds="1,2,3,4" display-title-out-of-element="1" title-fontsize-ratio="1e39"/>)"})
    {
        SCOPED_TRACE(text);
        JuceTestSupport::XmlFragment xml(text);
        EXPECT_THROW(SimpleFilledComponent::ReadAttributes(xml.Root(), shared), std::exception);
    }
    JuceTestSupport::XmlFragment xml(R"(<v item-h="20" title-bounds="1,2,3,4,5"/>)");
    EXPECT_TRUE(SimpleFilledComponent::ReadAttributes(xml.Root(), shared).mTitleBounds.empty());
}

// The four colours a view can have for its text, whether an item is chosen, and the colour text
// listeners should receive.
struct AnnouncedCase
{
    const char* name;
    uint32_t text, titleText, titleSelected, textActive;
    bool selected;
    const char* announced;
};

class AnnouncedColourTests : public ::testing::TestWithParam<AnnouncedCase>
{
};

// The signal sends one colour for other components to follow, as eight upper-case hexadecimal
// digits with the alpha first. Which colour it is depends on whether anything is selected, so the
// selection is made before the call to NotifyListenersColor.
TEST_P(AnnouncedColourTests, TheColourFollowsTheSelection)
{
    SmartFilledAttributes a = Grid(3);
    a.mTextColour = GetParam().text;
    a.mTitleTextColour = GetParam().titleText;
    a.mTitleTextSelectedColour = GetParam().titleSelected;
    a.mTextActiveColour = GetParam().textActive;
    View v(a);
    std::string announced;
    auto* signal = SignalOf<void(const std::string&)>(v.view, "UpdateListenersColor");
    ASSERT_NE(signal, nullptr);
    signal->connect([&](const std::string& colour) { announced = colour; });
    // announced keeps the last text received, so anything sent during the fill or the selection is
    // overwritten by the explicit call.
    v.view.Fill({"a", "b"}, false, true);
    if (GetParam().selected)
        v.view.SetSelectedNames({"b"}, false);
    v.view.NotifyListenersColor();
    EXPECT_EQ(announced, GetParam().announced);
}

constexpr uint32_t kUnset = DeclarativeUI::kColourNotSet;

// Without a selection, the title's colour goes before the view's text colour; with one, the
// title's selected colour goes before the active colour. When nothing is set, the result is white
// with alpha 0, 00FFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnnouncedColourTests,
    ::testing::Values(AnnouncedCase{"NothingSet", kUnset, kUnset, kUnset, kUnset, false, "00FFFFFF"},
                      AnnouncedCase{"ViewText", 0xFF102030u, kUnset, kUnset, kUnset, false, "FF102030"},
                      AnnouncedCase{"Title", 0xFF102030u, 0xFFA0B0C0u, kUnset, kUnset, false, "FFA0B0C0"},
                      AnnouncedCase{"SelectedActive", kUnset, kUnset, kUnset, 0x8000FF00u, true, "8000FF00"},
                      AnnouncedCase{"SelectedTitle", kUnset, kUnset, 0xFF0000FFu, 0x8000FF00u, true, "FF0000FF"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace
{

// Notes the component each double click is reported for and can be told to throw, to see how the
// view copes with a failing listener.
struct Recorder : DeclarativeUI::ISmartComponentListener
{
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        // The call is noted before the throw, so a test can tell that the listener was reached
        // even though it failed.
        from.push_back(component);
        if (fail)
            throw std::runtime_error("listener failed");
    }
    std::vector<DeclarativeUI::SmartComponent*> from;
    bool fail = false;
};

} // namespace

// The view listens to its items and passes their double clicks on to its own listeners with itself
// as the source, so those listeners do not need to know the items. An exception from a listener
// must not get out of the view.
TEST(SimpleFilledComponentTests, TheViewListensUnderItsOwnNameAndForwardsDoubleClicks)
{
    View v(Grid(3));
    EXPECT_EQ(v.view.GetListenerName(), "Types_Listener");
    v.view.Fill({"a"}, false, true);
    Recorder failing;
    failing.fail = true;
    v.view.AddListener(&failing);
    EXPECT_NO_THROW(v.view.onSmartComponentDoubleClicked(&v.view.GetItem(0), Click(v.view.GetItem(0))));
    ASSERT_EQ(failing.from.size(), 1u);
    EXPECT_EQ(failing.from[0], &v.view) << "the view passes it on as its own";
    // The recorder is destroyed before the view, as it was declared later, so it is taken off the
    // list while both still exist.
    v.view.RemoveListener(&failing);
}

// The signals and slots the interface files connect, through the view's registry.
TEST(SimpleFilledComponentTests, SlotsAndSignalsThroughTheRegistry)
{
    SmartFilledAttributes a = Grid(2, 1);
    a.mDisplayTitleOutOfElement = true;
    a.mIsTitleButton = true;
    a.mTitleBounds = {0, 20, 80, 14};
    View v(a);
    std::vector<int> empty;
    int clicked = 0;
    // IsEmpty is sent on each fill with 1 for an empty list and 0 otherwise, so three fills give
    // 0, 1, 0.
    SignalOf<void(int)>(v.view, "IsEmpty")->connect([&](int value) { empty.push_back(value); });
    SignalOf<void()>(v.view, "ElementClicked")->connect([&] { ++clicked; });
    SlotOf<void(const std::string&)>(v.view, "FillWithNames")("a,b,c");
    v.view.Fill({}, false, true);
    SlotOf<void(const std::string&)>(v.view, "FillWithNames")("a,b,c");
    EXPECT_EQ(empty, (std::vector<int>{0, 1, 0}));

    // The order and the empty part of the text do not matter: "c,,a" selects a and c. c is on the
    // second page, so a name can be chosen while its item is hidden.
    SlotOf<void(const std::string&)>(v.view, "SelectedNames")("c,,a");
    EXPECT_EQ(v.view.GetSelectedNames(), (std::vector<std::string>{"a", "c"}));
    SlotOf<void()>(v.view, "ClearSelection")();
    EXPECT_TRUE(v.view.GetSelectedNames().empty());
    EXPECT_FALSE(v.view.GetItem(0).GetToggleState());

    // One row of two shows two of the three names; the slot with 1 shows all three, and with 0
    // goes back to the page.
    SlotOf<void(int)>(v.view, "ShowAll")(1);
    EXPECT_EQ(v.Visible().size(), 3u);
    SlotOf<void(int)>(v.view, "ShowAll")(0);
    EXPECT_EQ(v.Visible().size(), 2u);

    v.view.GetItem(1).mouseDown(Click(v.view.GetItem(1)));
    EditableButton* title = v.view.GetItemTitle(0);
    ASSERT_NE(title, nullptr);
    title->mouseDown(Click(*title));
    EXPECT_EQ(clicked, 2) << "an item and a title button";

    // A plain JUCE parent is enough, since a component counts as disabled when any ancestor is. A
    // name that is not in the list gives false even then.
    juce::Component parent;
    parent.addAndMakeVisible(v.view);
    EXPECT_FALSE(v.view.IsItemDisabled("a"));
    parent.setEnabled(false);
    EXPECT_TRUE(v.view.IsItemDisabled("a")) << "through a disabled ancestor";
    EXPECT_FALSE(v.view.IsItemDisabled("zz"));
    parent.removeChildComponent(&v.view);
}

TEST(SimpleFilledComponentTests, ACrossIsRoomOnTopOfTheSmallestWidth)
{
    SmartFilledAttributes a = Grid(0);
    a.mItemHeight = 22;
    a.mPadding = 4;
    a.mCross = true;
    View v(a);
    v.view.Fill({"a"}, false, true);
    // The name is shorter than the smallest width, which is twice the item height, 2 × 22 = 44.
    // The 30 for the cross is added to that, giving 74, and is not absorbed by it.
    EXPECT_EQ(v.view.GetItem(0).getWidth(), 2 * 22 + 30);
}

// Subclasses set the width of the selected last element.
class LastWidthView : public SimpleFilledComponent
{
public:
    LastWidthView(const SmartFilledAttributes& attributes, int lastWidth) : SimpleFilledComponent("Types", attributes)
    {
        // Set before the layout is enabled, so the first fill already uses it.
        mLastElementWidth = lastWidth;
        setBounds(0, 0, 300, 20);
        EnableLayout();
    }
};

// With dynamic widths an item is as wide as its full name, except that a chosen item at the last
// index of the page takes the subclass's fixed width of 60.
TEST(SimpleFilledComponentTests, DynamicWidthsMeasureTheNameAndEndThePageWindow)
{
    SmartFilledAttributes a = Grid(3, 1);
    a.mDynamicWidth = true;
    a.mNbCharBeforeEllipsize = 4;
    LastWidthView view(a, 60);
    view.Fill({"a", "b", "c", "Longer name", "e"}, false, true);
    view.SetSelectedNames({"c", "e"}, false);
    // The width depends on the selection, so after a silent change of it the layout is run by
    // hand.
    view.UpdateLayout();
    EXPECT_EQ(view.GetItem(2).getWidth(), 60) << "the window's last index takes the selected width";
    // Pages of three move by two: the first step goes from 0 to 2. The page then covers indexes 2
    // to 4, the end of the five names, so the second step changes nothing.
    view.ScrollNext();
    view.ScrollNext();
    ASSERT_EQ(view.GetFirstIndex(), 2);
    const EditableButton& item = view.GetItem(3);
    // The label is cut because the name has more than four characters, yet the width below is
    // measured from the whole name, rounded up, plus 10.
    EXPECT_NE(item.GetText(), item.GetFullText()) << "shown shortened";
    EXPECT_EQ(item.getWidth(),
              static_cast<int>(std::ceil(item.GetFont().getStringWidthFloat(juce::String("Longer name")))) + 10);
    EXPECT_EQ(view.GetItem(4).getWidth(), 60);
}

TEST(SimpleFilledComponentTests, ScrollingToAnItemMovesTheZoomableViewsViewport)
{
    Controls::ZoomableComponent zoom("Zoom", "Types", "", false, false, false, false, false);
    zoom.setBounds(0, 0, 300, 40);
    auto* view = new SimpleFilledComponent("Types", Grid(1));
    view->setBounds(0, 0, 300, 20);
    zoom.addAndMakeVisible(view);
    zoom.AddRelativeChild(view);
    zoom.UpdateAfterChildrenLoading();
    view->InitAfterAllGUILoaded(nullptr);
    view->Fill({"a", "b", "c", "d", "e", "f", "g", "h"}, false, true);
    ASSERT_EQ(view->GetZoomable(), &zoom);
    auto& viewport = zoom.GetViewport();
    // The scroll can be seen just when the view is higher than the viewport; eight rows in a
    // 40-high zoomable make sure of that.
    ASSERT_GT(view->getHeight(), viewport.getHeight());
    // The item's place in the view, against the view position (wherever the view sits in its zoomable).
    view->setTopLeftPosition(0, 10);
    const auto start = viewport.getViewPosition();
    view->ScrollToItem(7);
    const auto scrolled = viewport.getViewPosition();
    EXPECT_GT(scrolled.y, start.y) << "down towards the last item";
    // The viewport goes back to its start, so that the same scroll can be repeated through JUCE
    // directly and the two end positions compared.
    viewport.setViewPosition(start);
    const auto& item = view->GetItem(7);
    // autoScroll takes a point relative to the viewport, hence the item's place minus the view
    // position. The item's height is the border that triggers it, and 10000 is a speed high enough
    // to get there in one call.
    viewport.autoScroll(-start.x, item.getY() - start.y, item.getHeight(), 10000);
    EXPECT_EQ(scrolled, viewport.getViewPosition());
}

// A plain JUCE viewport around the view is not a zoomable, so ScrollToItem must leave it alone and
// not look for whatever viewport happens to be above.
TEST(SimpleFilledComponentTests, WithoutAZoomableParentScrollingToAnItemMovesNothing)
{
    juce::Viewport viewport;
    viewport.setBounds(0, 0, 300, 40);
    View v(Grid(1));
    // The false tells the viewport not to delete the view, which belongs to v. It is detached at
    // the end, while both still exist.
    viewport.setViewedComponent(&v.view, false);
    v.view.Fill({"a", "b", "c", "d", "e", "f", "g", "h"}, false, true);
    v.view.ScrollToItem(7);
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>());
    viewport.setViewedComponent(nullptr, false);
}

// A view whose add element does not match.
class ClosedAddView : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    bool IsNameMatching(const std::string& name) const override { return name != " + "; }
};

// The colours are set before the fill, and then each item is brought into one state: item 0 chosen
// and under the mouse, item 1 disabled because b does not match.
TEST(SimpleFilledComponentTests, ItemsTakeTheViewsHoverDisabledAndActiveTexts)
{
    SmartFilledAttributes a = Grid(3);
    a.mItemHoverColour = 0xFF3A3D45u;
    a.mItemActiveColour = 0xFF1E63B5u;
    a.mNotMatching = NotMatchingMode::kObscure;
    a.mDisplayTitleOutOfElement = true;
    a.mTitleBounds = {0, 20, 80, 14};
    PartlyMatchingView view("Types", a);
    view.setBounds(0, 0, 300, 20);
    SlotOf<void(const std::string&)>(view, "SetTextDisableColor")("FF405060");
    view.Fill({"a", "b"}, false, true);
    view.SetSelectedNames({"a"}, false);
    // Hover goes before selection for the background: the item is chosen, yet it shows the hover
    // colour and not the active one.
    view.HighlightItem(0, 0.f);
    EXPECT_EQ(view.GetItem(0).GetCurrentBackground().getARGB(), 0xFF3A3D45u) << "selected under the mouse";
    ASSERT_FALSE(view.GetItem(1).isEnabled());
    // With a disabled text colour set, it is used as given, with its alpha of FF, and is not
    // dimmed to the 0x66 seen without one.
    EXPECT_EQ(view.GetItem(1).GetCurrentTextColour().getARGB(), 0xFF405060u);
    ASSERT_NE(view.GetItemTitle(1), nullptr);
    EXPECT_EQ(view.GetItemTitle(1)->GetLook().mTextDisabled, 0xFF405060u) << "a plain title too";
    EXPECT_EQ(view.GetItem(0).GetLook().mTextOn, 0x00FFFFFFu) << "unset selected text stays unset";

    SmartFilledAttributes h = Grid(3);
    h.mNotMatching = NotMatchingMode::kHide;
    ClosedAddView hide("Tags", h);
    hide.setBounds(0, 0, 300, 20);
    hide.Fill({"a", " + "}, false, true);
    EXPECT_FALSE(hide.GetItem(1).isVisible()) << "hide mode asks about the add element as well";
}

// The title keeps alpha 0x99, which is 0.6, although the view asks for 0.2. An item's hover border
// would follow the view here: 0.2 × 255 = 51 = 0x33.
TEST(SimpleFilledComponentTests, ATitleButtonsHoverBorderIsAlwaysFaint)
{
    SmartFilledAttributes a = Grid(3);
    a.mDisplayTitleOutOfElement = true;
    a.mIsTitleButton = true;
    a.mTitleBounds = {0, 20, 80, 14};
    a.mBorderActiveColour = 0xFF2E9BFFu;
    a.mHighlightAlpha = 0.2f;
    View v(a);
    v.view.Fill({"Bass"}, false, true);
    ASSERT_NE(v.view.GetItemTitle(0), nullptr);
    EXPECT_EQ(v.view.GetItemTitle(0)->GetLook().mBorderHover, 0x992E9BFFu);
}

// While a view has pages, the page decides what is visible, even in hide mode. b does not match
// but lies in the window of three and is shown; d matches but lies outside it and is not.
TEST(SimpleFilledComponentTests, APageShowsEveryItemOfItsWindow)
{
    SmartFilledAttributes a = Grid(3, 1);
    a.mNotMatching = NotMatchingMode::kHide;
    PartlyMatchingView view("Types", a);
    view.setBounds(0, 0, 300, 20);
    view.EnableLayout();
    view.Fill({"a", "b", "c", "d"}, false, true);
    EXPECT_TRUE(view.GetItem(1).isVisible());
    EXPECT_FALSE(view.GetItem(3).isVisible());
}

TEST(SimpleFilledComponentTests, ItemsTakeTheFaceTheViewNames)
{
    View v(Grid(3));
    // The 10 in this font is ignored and its typeface name alone is used; the items stay 12 high.
    v.view.SetFont(juce::Font("DejaVu Serif", 10.f, juce::Font::plain));
    v.view.Fill({"a"}, false, true);
    EXPECT_EQ(v.view.GetItem(0).GetFont().getTypefaceName(), "DejaVu Serif");
    EXPECT_FLOAT_EQ(v.view.GetItem(0).GetFont().getHeight(), 12.f) << "the height stays the view's font size";
}

// Records whether a click asked for a choice among several.
class MultipleView : public SimpleFilledComponent
{
public:
    // Sets the view's modifier switch, which no attribute used here reaches, so that a case can
    // turn it off.
    MultipleView(const SmartFilledAttributes& attributes, bool modifierSelection)
        : SimpleFilledComponent("Types", attributes)
    {
        mModifierSelection = modifierSelection;
    }
    // Notes the multiple flag and then does the normal work, so the click behaves as in the base
    // class.
    void AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify) override
    {
        mMultiple.push_back(multiple);
        SimpleFilledComponent::AddOrRemoveName(add, name, multiple, notify);
    }
    std::vector<bool> mMultiple;
};

// The three conditions for a multiple choice, and whether one is expected from them.
struct MultipleCase
{
    const char* name;
    bool usingCommand, modifierSelection, commandDown, multiple;
};

class MultipleSelectionTests : public ::testing::TestWithParam<MultipleCase>
{
};

TEST_P(MultipleSelectionTests, TheCommandKeyAsksForSeveral)
{
    const MultipleCase& c = GetParam();
    SmartFilledAttributes a = Grid(3);
    a.mMultipleSelectionUsingCommand = c.usingCommand;
    MultipleView view(a, c.modifierSelection);
    view.setBounds(0, 0, 300, 20);
    view.Fill({"a", "b"}, false, true);
    // The current modifiers are shared by the whole process. They are saved here and put back
    // right after the click, so later tests do not see a command key held down.
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers =
        c.commandDown ? juce::ModifierKeys(juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
    view.GetItem(1).mouseDown(Click(view.GetItem(1)));
    juce::ModifierKeys::currentModifiers = before;
    // Comparing the whole list also checks that one click makes exactly one call.
    EXPECT_EQ(view.mMultiple, std::vector<bool>{c.multiple});
}

// All three have to hold: the view uses the command key, its modifier switch is on, and the key is
// down. Each of the last three cases breaks one of them.
INSTANTIATE_TEST_SUITE_P(Cases, MultipleSelectionTests,
                         ::testing::Values(MultipleCase{"CommandDown", true, true, true, true},
                                           MultipleCase{"CommandUp", true, true, false, false},
                                           MultipleCase{"NotUsingCommand", false, true, true, false},
                                           MultipleCase{"ModifiersCleared", true, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hover pictures come from the folder's "hover/" and are remembered under
// the name followed by "_hover", apart from the plain ones.
TEST(SimpleFilledComponentTests, HoverPicturesAreLookedUpInTheirFolderAndRemembered)
{
    // The process id in the folder's name keeps test runs that go on at the same time from writing
    // to each other's files.
    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("sfc-hover-" + juce::String(static_cast<int>(::getpid())));
    const juce::File folder = root.getChildFile("pics");
    // Creates the folders on the way to the file and writes a 2 by 2 picture. Its content does not
    // matter, as the paths are what is compared.
    const auto write = [](const juce::File& file) {
        file.getParentDirectory().createDirectory();
        juce::Image image(juce::Image::ARGB, 2, 2, true);
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, out);
    };
    write(folder.getChildFile("hover/Bass.png"));
    write(folder.getChildFile("default.png"));
    // Makes the temporary folder one of the places searched for resources, so the relative "pics/"
    // below can be found in it.
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(root.getFullPathName().toStdString());
    SmartFilledAttributes a = Grid(2);
    a.mImagePath = "pics/";
    View v(a);
    // Both sides are brought to a full path first, so different ways of writing the same path
    // compare as equal.
    const auto full = [](const std::string& path) { return juce::File(path).getFullPathName().toStdString(); };
    const std::string hover = v.view.GetItemImagePath("Bass", true, true);
    EXPECT_EQ(full(hover), folder.getChildFile("hover/Bass.png").getFullPathName().toStdString());
    // There is no pics/Bass.png, so the plain lookup ends at default.png. Had the two kinds shared
    // one remembered entry, the hover path found just before would come back instead.
    EXPECT_EQ(full(v.view.GetItemImagePath("Bass", false, true)),
              folder.getChildFile("default.png").getFullPathName().toStdString())
        << "the plain picture is looked up apart";
    // With the files gone, a new search could not find the picture, so the same answer afterwards
    // must come from memory.
    root.deleteRecursively();
    EXPECT_EQ(v.view.GetItemImagePath("Bass", true, true), hover) << "remembered once found";
}

namespace
{
// The threshold to set, and whether a half-transparent part of the picture should then take a
// click.
struct ItemThresholdCase
{
    const char* name;
    double threshold;
    bool hitOnHalfAlpha;
};
using ItemAlphaThresholdTests = ::testing::TestWithParam<ItemThresholdCase>;
} // namespace

// An item's picture takes a click where its alpha reaches the view's own
// "alpha-hit-test-threshold".
TEST_P(ItemAlphaThresholdTests, AnItemsPictureIsHitAsItsViewsThresholdSays)
{
    const ItemThresholdCase& c = GetParam();
    View v(Grid(1));
    v.view.Fill({"Bass"}, false, true);
    // Set through the attribute's setter after the fill, so the existing items have to follow the
    // view's new threshold.
    v.view.GetAttributesMap().At("alpha-hit-test-threshold").setter(v.view, DeclarativeUI::AttributeValue(c.threshold));
    EditableButton& item = v.view.GetItem(0);
    ASSERT_GT(item.getWidth(), 0);
    // The left half is opaque and the right half has an alpha of 0.5. The picture is 20 wide
    // whatever the item's width, so the points tested are near the item's own edges: 1 from the
    // left and 2 from the right.
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    picture.clear({0, 0, 10, 10}, juce::Colours::white);
    picture.clear({10, 0, 10, 10}, juce::Colours::white.withAlpha(0.5f));
    EditableButton::StateImages images;
    images.mOff = picture;
    item.SetStateImages(images);
    EXPECT_TRUE(item.hitTest(1, 1)) << "the opaque half";
    EXPECT_EQ(item.hitTest(item.getWidth() - 2, 1), c.hitOnHalfAlpha);
}

// 64 / 255 is about 0.25, which an alpha of 0.5 reaches, while 0.75 is above it and lets the click
// through. A threshold of 0 is reached by both halves.
INSTANTIATE_TEST_SUITE_P(Cases, ItemAlphaThresholdTests,
                         ::testing::Values(ItemThresholdCase{"Default", 64.0 / 255.0, true},
                                           ItemThresholdCase{"AboveHalf", 0.75, false},
                                           ItemThresholdCase{"Zero", 0.0, true}),
                         [](const ::testing::TestParamInfo<ItemThresholdCase>& info) { return std::string(info.param.name); });

// A skin's threshold that works out infinite is no threshold: the items keep
// the default one, and a hit test throws nothing into the host.
TEST(SimpleFilledComponentTests, AnInfiniteThresholdFromTheSkinLeavesItemsTheDefault)
{
    SShared shared;
    View v(Grid(1));
    JuceTestSupport::XmlFragment xml(R"(<e x="0" y="0" w="300" h="20" alpha-hit-test-threshold="1/0"/>)");
    // The attributes are read into the view before it is filled. The division by zero gives an
    // infinite threshold, which no alpha could reach if it were used.
    DeclarativeUI::SmartComponent::GetSmartComponentAttribute(xml.Root(), &v.view, shared);
    v.view.Fill({"Bass"}, false, true);
    EditableButton& item = v.view.GetItem(0);
    ASSERT_GT(item.getWidth(), 0);
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    picture.clear({0, 0, 20, 10}, juce::Colours::white.withAlpha(0.5f));
    EditableButton::StateImages images;
    images.mOff = picture;
    item.SetStateImages(images);
    // Starts as false, so a true afterwards must come from the hit test. The picture's alpha of
    // 0.5 is above the default threshold of 64 / 255.
    bool hit = false;
    EXPECT_NO_THROW(hit = item.hitTest(1, 1));
    EXPECT_TRUE(hit);
}

} // namespace SimpleFilledComponentTestsLocal
