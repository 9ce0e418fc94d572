/*
 * Checks how a ParamBlockSelector rebinds its targets to another block of parameters when the
 * selecting parameter changes, and which configurations it refuses. The BlockSelector fixture
 * places some parameter-bound groups and one selector in an XML interface and builds it. A test
 * then changes parameter 1 and reads the ids the targets are bound to through Ids. A target moves
 * by the block index times the size of its own kind of block, so its place within the block is
 * kept. Targets must be set up before Build, which copies them into the interface text.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Blocks/ParamBlockSelector.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// Selecting parameter 1 (five items); numeric parameter names, so that
// "BLOCK_IDX0" names the blocks 10, 20, 30 ... (size 10) and "4BLOCK_IDX"
// the blocks 41, 42 ... (size 1).
class BlockSelector : public ::testing::Test
{
protected:
    // Parameter 1 gets five items, at 0, 0.25, 0.5, 0.75 and 1, so a value v selects item 4 * v.
    // It is defined before the interface that refers to it is built.
    bool Build(const std::string& attributes, const std::string& children, const std::string& components = {})
    {
        builder.Discrete(1, 5);
        return builder.BuildText(Interface(components, targets + "<param_block_selector title=\"sel\" param=\"1\" " +
                                                           attributes + ">" + children + "</param_block_selector>"));
    }
    ParamBlockSelector& Selector()
    {
        // Throws when the title is not found, so a test stops there instead of using a null
        // pointer.
        auto* selector = Action<ParamBlockSelector>(builder, "sel");
        if (!selector)
            throw std::runtime_error("no selector");
        return *selector;
    }
    std::vector<uint32_t> Ids(const std::string& action)
    {
        // An unknown title or an action without bindings gives a null view, and the loop condition
        // then yields an empty list rather than a crash.
        auto* view = Action<DeclarativeUI::IViewControlled>(builder, action);
        std::vector<uint32_t> ids;
        for (std::size_t i = 0; view && i < view->GetBindingCount(); ++i)
            ids.push_back(view->GetParamIdFromIdx(static_cast<int32_t>(i)));
        return ids;
    }
    // Parameter-bound actions stand for the panel's widgets.
    std::string targets = "<view_linked_group title=\"osc\">" + ParamList({10, 13, 19}) +
                          "</view_linked_group><view_linked_group title=\"env\">" + ParamList({41}) +
                          "</view_linked_group><view_linked_group title=\"mid\">" + ParamList({11}) +
                          "</view_linked_group><view_linked_group title=\"low\">" + ParamList({3}) +
                          "</view_linked_group>";
    // The builder keeps to root's address, so root is constructed first.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

TEST_F(BlockSelector, EachKindMovesByItsOwnSize)
{
    // Kinds of size 10 (10, 20, ...) and 1 (41, 42, ...).
    ASSERT_TRUE(Build("block-start-param=\"BLOCK_IDX0\" block-start-param=\"4BLOCK_IDX\" start-value=\"1\"",
                      "<action title=\"osc\"/><action title=\"env\"/>"))
        << builder.GetLastError();
    EXPECT_EQ(Selector().GetTargets().size(), 2u);
    // Signals are connected after the build, so the log holds nothing from loading.
    SignalLog log;
    log.Int(Selector(), "BlockUpdating");
    log.Void(Selector(), "BlockUpdated");
    builder.Change(1, 0.5f);  // item 2: block 2
    // Block 2 of the size 10 kind adds 20, so 10, 13 and 19 become 30, 33 and 39. The size 1 kind
    // adds 2, so 41 becomes 43.
    EXPECT_EQ(Ids("osc"), (std::vector<uint32_t>{30, 33, 39}));
    EXPECT_EQ(Ids("env"), std::vector<uint32_t>{43});
    // BlockUpdating is emitted with 1 and then with 0, and BlockUpdated follows once the update is
    // over.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"BlockUpdating(1)", "BlockUpdating(0)", "BlockUpdated"}));
    // Back to block 0; the same block again emits nothing.
    builder.Change(1, 0.0f);
    EXPECT_EQ(Ids("osc"), (std::vector<uint32_t>{10, 13, 19}));
    log.lines.clear();
    // With five items 0.1 lies nearest to item 0, since 4 * 0.1 = 0.4. The parameter's value
    // changes but the block does not.
    builder.Change(1, 0.1f);
    EXPECT_TRUE(log.lines.empty());
}

// An interface built again while the selecting parameter chooses block 2
// (an editor opened again) has its targets on block 2 once it is loaded.
TEST_F(BlockSelector, TargetsFollowTheSelectionTheInterfaceWasBuiltWith)
{
    // Parameter 1 starts at 0.5, item 2. Build is not used here because it would define the
    // parameter again without that starting value. No change is sent after loading, so the build
    // itself must have moved the targets.
    builder.Discrete(1, 5, 0.5f);
    ASSERT_TRUE(builder.BuildText(Interface({}, targets + "<param_block_selector title=\"sel\" param=\"1\" "
                                                          "block-start-param=\"BLOCK_IDX0\"><action title=\"osc\"/>"
                                                          "</param_block_selector>")))
        << builder.GetLastError();
    EXPECT_EQ(Ids("osc"), (std::vector<uint32_t>{30, 33, 39}));
}

// One selection: extra selector attributes, the value sent to parameter 1, and the id expected in
// the target's first binding.
struct SelectCase
{
    const char* attributes;
    float value;        // of the five-item selecting parameter
    uint32_t firstId;   // of the "osc" target afterwards
};

class BlockSelectorIndexes : public BlockSelector, public ::testing::WithParamInterface<SelectCase>
{
};

TEST_P(BlockSelectorIndexes, SelectingValueChoosesTheBlock)
{
    // Replaces the default groups before Build reads them, leaving a single target whose first
    // binding starts at 10.
    targets = "<view_linked_group title=\"osc\">" + ParamList({10, 13}) + "</view_linked_group>";
    ASSERT_TRUE(Build(std::string("block-start-param=\"BLOCK_IDX0\" ") + GetParam().attributes,
                      "<action title=\"osc\"/>"))
        << builder.GetLastError();
    builder.Change(1, GetParam().value);
    EXPECT_EQ(Ids("osc").front(), GetParam().firstId);
}

// The expected id is 10 + 10 * block. A refused index leaves the target on block 0, so it still
// reads 10. With max-block 3 the valid indexes are 0 to 2, and param-first-item-none moves the
// items down by one, so item 2 means block 1 and id 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockSelectorIndexes,
    ::testing::Values(SelectCase{"", 0.75f, 40},                                // item 3: block 3
                      SelectCase{"max-block=\"3\"", 0.75f, 10},                 // index 3 refused
                      SelectCase{"max-block=\"3\"", 0.5f, 30},                  // index 2 accepted
                      SelectCase{"max-block=\"0\"", 1.0f, 50},                  // no limit
                      SelectCase{"param-first-item-none=\"1\"", 0.0f, 10},      // first item: none
                      SelectCase{"param-first-item-none=\"1\"", 0.5f, 20}));    // item 2: block 1

// One refused configuration: attributes and children of the selector, and a part of the error text
// that must appear.
struct ErrorCase
{
    const char* attributes;
    const char* children;
    const char* text;
};

class BlockSelectorErrors : public BlockSelector, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(BlockSelectorErrors, RefusedWithItsText)
{
    builder.params[44];
    // Two components exist for the rows that name them: plain has no parameter binding, and k is
    // bound to parameter 10. Lookup succeeds for both, so the later checks are the ones that fail.
    EXPECT_FALSE(Build(GetParam().attributes, GetParam().children,
                       "<smartcomponent title=\"plain\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                       "<knob title=\"k\" x=\"20\" y=\"0\" w=\"10\" h=\"10\" param=\"10\"/>"));
    EXPECT_NE(builder.GetLastError().find(GetParam().text), std::string::npos) << builder.GetLastError();
}

// The texts are matched as substrings, so a row may give just the start of a longer message. In
// the overlap row the first kind has blocks of ten from 10 to 19, and the second kind starts at
// 11, inside that range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockSelectorErrors,
    ::testing::Values(
        ErrorCase{"block-start-param=\"10\"", "", "sel: block-start-param attribute MUST contain the BLOCK_IDX macro"},
        ErrorCase{"block-start-param=\"BLOCK_IDXBLOCK_IDX\"", "", "must contain the BLOCK_IDX macro ONLY ONCE."},
        ErrorCase{"", "", "sel: param_block_selector needs at least one block-start-param attribute."},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\"", "<smartcomponent title=\"missing\"/>",
                  "sel: smartcomponent missing not found."},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\"", "<smartcomponent title=\"plain\"/>",
                  "sel: if include-children is false, smartcomponent \"plain\" must be a IViewControlled."},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\"", "<smartcomponent title=\"k\" exclude=\"x\"/>",
                  "exclude is accepted only if include-children is true"},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\"", "<action title=\"nothing\"/>", "sel: action nothing not found."},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\"", "<action title=\"osc\" include-children=\"0\"/>",
                  "sel: include-children is not accepted on actions."},
        ErrorCase{"block-start-param=\"BLOCK_IDX0\" block-start-param=\"1BLOCK_IDX\"", "<action title=\"mid\"/>",
                  "blocks managed by the same param_block_selector can't overlap !"},
        // The env target's 41 lies in no block of the kind 11, 12, ...
        ErrorCase{"block-start-param=\"1BLOCK_IDX\"", "<action title=\"env\"/>",
                  "ParamBlockSelector 'sel': Bad parameter in target \"env\":\n  Got param"}));

TEST_F(BlockSelector, StartValueZeroNamesTheFirstBlocksZeroAndOne)
{
    // With start-value 0 the first block begins at 0 and the next at 10, so the size is 10 and
    // parameter 3 belongs to block 0. Counting from 1 would put the first block at 10, above
    // parameter 3.
    ASSERT_TRUE(Build("block-start-param=\"BLOCK_IDX0\" start-value=\"0\"", "<action title=\"low\"/>"))
        << builder.GetLastError();
    builder.Change(1, 0.5f);
    // Item 2 selects block 2, and 3 + 2 * 10 = 23.
    EXPECT_EQ(Ids("low"), std::vector<uint32_t>{23});
}

TEST_F(BlockSelector, BadParameterWhenBothNamesGiveOneId)
{
    builder.Discrete(1, 5);
    // The block size comes from the distance between the first two block starts. PBLOCK_IDX
    // becomes P1 and P2, both constants equal to 10, so that distance is zero and the build must
    // fail. The interface is written out in full because it needs its own constants element.
    EXPECT_FALSE(builder.BuildText(
        "<rootnode><constants><string name=\"P1\" value=\"10\"/><string name=\"P2\" value=\"10\"/></constants>"
        "<components x=\"0\" y=\"0\" w=\"100\" h=\"100\"/><actions><param_block_selector title=\"sel\" param=\"1\" "
        "block-start-param=\"PBLOCK_IDX\"/></actions></rootnode>"));
    EXPECT_NE(builder.GetLastError().find("sel: bad parameter. '10' is greater than '10'"), std::string::npos)
        << builder.GetLastError();
}

TEST_F(BlockSelector, IncludeChildrenTakesBoundDescendantsExceptExcludedSubtrees)
{
    // The panel and sub have no parameter of their own. Knobs k1 and k3 sit directly in the panel,
    // while k2 lies inside sub, the subtree named by exclude.
    const std::string components =
        "<smartcomponent title=\"panel\" x=\"0\" y=\"0\" w=\"300\" h=\"100\">"
        "<knob title=\"k1\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"10\"/>"
        "<smartcomponent title=\"sub\" x=\"40\" y=\"0\" w=\"100\" h=\"40\">"
        "<knob title=\"k2\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"99\"/></smartcomponent>"
        "<knob title=\"k3\" x=\"200\" y=\"0\" w=\"20\" h=\"20\" param=\"12\"/></smartcomponent>";
    ASSERT_TRUE(Build("block-start-param=\"BLOCK_IDX0\"",
                      "<smartcomponent title=\"panel\" include-children=\"1\" exclude=\"sub\"/>", components))
        << builder.GetLastError();
    std::vector<std::string> names;
    for (const auto& target : Selector().GetTargets())
        names.push_back(target.name);
    // The descendants become separate targets under their own titles, and neither the panel nor k2
    // is among them.
    EXPECT_EQ(names, (std::vector<std::string>{"k1", "k3"}));
    builder.Change(1, 0.25f);
    // The map holds components, so the binding interface is reached by a dynamic_cast, which gives
    // null if k3 does not implement it.
    auto* k3 = dynamic_cast<DeclarativeUI::IViewControlled*>(builder.GetShared().namedComponents.at("k3"));
    ASSERT_NE(k3, nullptr);
    // The value 0.25 is item 1, so parameter 12 moves by one block of ten to 22.
    EXPECT_EQ(k3->GetParamIdFromIdx(0), 22u);
}

}  // namespace
