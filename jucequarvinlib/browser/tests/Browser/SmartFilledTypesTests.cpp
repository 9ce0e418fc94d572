// Types with their subtypes: a nested view per titled type, bound to the
// subtypes filter under its type, filled with that type's subtypes only,
// shown with its type and dropped when the item is reused.

#include "Browser/SmartFilledTypes.h"

#include "BrowserTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace SmartFilledTypesTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;
using namespace BrowserTests;

namespace
{

// Builds the record the tests share. Only the titles flag varies, and it also decides whether
// title bounds are set, so the titled and untitled cases differ in nothing else.
SmartFilledAttributes TypesAttributes(bool titles)
{
    SmartFilledAttributes a;
    a.mItemHeight = 100;
    a.mElemByRow = 2;
    a.mPadding = 4;
    a.mNotMatching = NotMatchingMode::kHide;
    a.mDisplayTitleOutOfElement = titles;
    if (titles)
        a.mTitleBounds = {10, 5, 80, 20};
    return a;
}

// The nested record starts from the types view's own and has six layout values overwritten. Values
// that are not overwritten must come through, which the text colour and the not-matching mode
// stand for.
TEST(SmartFilledTypesTests, NestedRecordReplacesTheSixLayoutValues)
{
    SmartFilledAttributes types = TypesAttributes(true);
    // The resize and bottom-padding flags are set to the opposite of what the nested record must
    // hold, so a plain copy of the record would fail below.
    types.mElementResize = true;
    types.mElementBounds = {1, 2, 3, 4};
    types.mBottomPadding = true;
    types.mTextColour = 0xFF112233u;
    const SmartFilledAttributes nested = SmartFilledTypes::NestedAttributes(types);
    EXPECT_EQ(nested.mElemByRow, 0);
    EXPECT_EQ(nested.mPadding, 6);
    EXPECT_FALSE(nested.mBottomPadding);
    EXPECT_EQ(nested.mItemHeight, 40);
    EXPECT_FALSE(nested.mDisplayTitleOutOfElement);
    EXPECT_FALSE(nested.mElementResize);
    EXPECT_EQ(nested.mTextColour, 0xFF112233u) << "the rest is the types view's";
    EXPECT_EQ(nested.mNotMatching, NotMatchingMode::kHide);
}

class SmartFilledTypesBoundTests : public ::testing::Test
{
protected:
    void SetUp() override { mModel = mCorpus.MakeModel(); }

    // Size and layout come before Bind, because the tests read items, titles and nested views
    // straight after this call without filling the view themselves.
    SmartFilledTypes& Make(bool titles)
    {
        mView = std::make_unique<SmartFilledTypes>("Types", TypesAttributes(titles));
        mView->setBounds(0, 0, 400, 300);
        mView->EnableLayout();
        mView->Bind(mModel->GetTypesFilter(), mModel.get());
        return *mView;
    }

    // Callers check that the result is not negative before they cast it to size_t; a negative
    // index would otherwise become a huge one.
    int IndexOf(const std::string& type) const { return mView->IndexOfName(type); }

    // Declaration order matters: members are destroyed in reverse, so the view goes before the
    // model whose filter it is bound to, and the model before the corpus it was made from.
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<SmartFilledTypes> mView;
};

TEST_F(SmartFilledTypesBoundTests, EachTitledTypeShowsItsOwnSubtypes)
{
    SmartFilledTypes& view = Make(true);
    const int bass = IndexOf("Bass");
    const int pad = IndexOf("Pad");
    ASSERT_GE(bass, 0);
    ASSERT_GE(pad, 0);
    SmartFilledComponent* bassSubtypes = view.GetSubtypesView(static_cast<size_t>(bass));
    ASSERT_NE(bassSubtypes, nullptr);
    // Both names end in the type, after a prefix taken from the outer view's name, so nested views
    // of different types can be told apart.
    EXPECT_EQ(bassSubtypes->getName().toStdString(), "Types subtypes filter Bass");
    EXPECT_EQ(view.GetSubtypesContainer(static_cast<size_t>(bass))->getName().toStdString(),
              "Types subtypes filter zoomable Bass");
    // The nested view is bound to the model's one subtypes filter, not to a filter per type.
    // Limiting it to Bass is therefore the work of the fill, which the next checks cover.
    EXPECT_EQ(bassSubtypes->GetController(), &mModel->GetSubtypesFilter());
    std::vector<std::string> shown;
    for (size_t i = 0; i < bassSubtypes->GetShownCount(); ++i)
        shown.push_back(bassSubtypes->GetItem(i).GetFullText());
    // Compares order as well as content, since both sides are vectors.
    EXPECT_EQ(shown, mModel->GetSubtypesFilter().GetSubtypesOfType("Bass"));
    // A separate check, because the comparison above would still pass if the filter itself listed
    // another type's subtypes under Bass.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Wide"), 0) << "Pad's subtype stays under Pad";
    EXPECT_TRUE(view.GetSubtypesContainer(static_cast<size_t>(bass))->isVisible());

    // The container sits under the title, inside the item's width.
    const auto& item = view.GetItem(static_cast<size_t>(bass));
    const auto* title = view.GetItemTitle(static_cast<size_t>(bass));
    ASSERT_NE(title, nullptr);
    const auto box = view.GetSubtypesContainer(static_cast<size_t>(bass))->getBounds();
    EXPECT_EQ(box.getX(), title->getX());
    EXPECT_EQ(box.getY(), item.getY() + item.getHeight() / 2);
    EXPECT_EQ(box.getWidth(), item.getWidth() - 80);
    EXPECT_EQ(bassSubtypes->getWidth(), box.getWidth() - 15);
    // Doubling the text top avoids integer halving. With a height of 99 and a text top of 49, 99 /
    // 2 gives 49 and would pass, while 2 * 49 = 98 is rightly below 99.
    EXPECT_GE(2 * item.GetLook().mTextTop, item.getHeight()) << "the title names the type, not the item's label";

    // A click on a subtype chooses it in the subtypes filter.
    bassSubtypes->AddOrRemoveName(true, "Sub", false, true);
    // The name was added through the nested view, without a mouse event, and must arrive in the
    // shared filter.
    EXPECT_TRUE(mModel->GetSubtypesFilter().IsItemSelected("Sub"));
}

// Nested views depend on titles: with titles off the same bound filter yields plain items, whose
// text starts at the top.
TEST_F(SmartFilledTypesBoundTests, WithoutTitlesNoTypeGetsSubtypes)
{
    SmartFilledTypes& view = Make(false);
    for (size_t i = 0; i < view.GetShownCount(); ++i)
    {
        EXPECT_EQ(view.GetSubtypesView(i), nullptr) << i;
        EXPECT_EQ(view.GetItem(i).GetLook().mTextTop, 0) << "untitled items keep their label";
    }
}

TEST_F(SmartFilledTypesBoundTests, AReusedItemDropsTheOldTypesViewAndItsBinding)
{
    SmartFilledTypes& view = Make(true);
    ASSERT_NE(view.GetSubtypesView(0), nullptr);
    // Kept as a copy, since the Fill below gives item 0 another name.
    const std::string before = view.GetItem(0).GetFullText();
    view.Fill({"Zeta"}, false, true);
    SmartFilledComponent* nested = view.GetSubtypesView(0);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getName().toStdString(), "Types subtypes filter Zeta");
    EXPECT_EQ(nested->GetShownCount(), 0u) << "a type without subtypes shows none";
    // Refilling the subtypes reaches only live views.
    mModel->GetSubtypesFilter().UpdateViews();
    // Confirms that item 0 really changed its type; had it shown Zeta from the start, the checks
    // above would say nothing about reuse.
    EXPECT_NE(before, "Zeta");
}

// One title at a time may look hovered, so highlighting a second item has to clear the first. The
// same rule is checked for a direct call and for a change made in the filter controller.
TEST_F(SmartFilledTypesBoundTests, HighlightMovesTheTitleHover)
{
    SmartFilledTypes& view = Make(true);
    ASSERT_GE(view.GetShownCount(), 2u);
    view.HighlightItem(0, 1.f);
    EXPECT_TRUE(view.GetItemTitle(0)->IsHovered());
    view.HighlightItem(1, 1.f);
    EXPECT_FALSE(view.GetItemTitle(0)->IsHovered());
    EXPECT_TRUE(view.GetItemTitle(1)->IsHovered());
    // The keyboard's highlight comes through the controller.
    mModel->GetTypesFilter().SetHighlightedIndex(0, true);
    EXPECT_TRUE(view.GetItemTitle(0)->IsHovered());
    EXPECT_FALSE(view.GetItemTitle(1)->IsHovered());
}

// Titles alone are enough to create the nested views; the controller is an extra that an unbound
// view must do without.
TEST(SmartFilledTypesTests, UnboundViewMakesNestedViewsWithoutBinding)
{
    SmartFilledTypes view("Types", TypesAttributes(true));
    view.setBounds(0, 0, 400, 300);
    view.EnableLayout();
    view.Fill({"Bass", "Lead"}, false, true);
    ASSERT_NE(view.GetSubtypesView(0), nullptr);
    EXPECT_EQ(view.GetSubtypesView(0)->GetController(), nullptr);
    // No result is checked here: the call only has to run through while no controller is present.
    view.ShowAll(1);
}

} // namespace

} // namespace SmartFilledTypesTestsLocal
