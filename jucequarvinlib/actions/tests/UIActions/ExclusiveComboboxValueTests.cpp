/*
 * Checks the action that keeps several comboboxes from offering the same item: an item chosen in
 * one is greyed out in the others. The tests build three parameters, their comboboxes and one
 * action from generated XML, move parameters through the builder, and read back which menu entries
 * are enabled. The refusal cases feed the same build method a differing item count or an extra
 * child and look for the message in the builder's last error.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/ExclusiveComboboxValue.h"
#include "Widgets/Combobox.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace ExclusiveComboboxValueTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

class Exclusive : public ::testing::Test
{
protected:
    // Parameters 10, 20, 30 of four items, each shown by a combobox c10, c20, c30.
    bool Build(const std::string& attributes = {}, const std::string& extraChildren = {}, int32_t lastCount = 4)
    {
        // The parameters are set up before the build, which compares their item counts. The items
        // are refilled to match the count, which for parameter 30 is 3 in one refusal case.
        for (uint32_t id : {10u, 20u, 30u})
        {
            auto& param = builder.Discrete(id, id == 30 ? lastCount : 4);
            param.items.clear();
            for (int i = 0; i < param.discreteCount; ++i)
                param.items.push_back("item " + std::to_string(i));
        }
        std::string components;
        // The id doubles as the y position: with a height of 10, the comboboxes at 10, 20 and 30
        // stack without overlapping.
        for (uint32_t id : {10u, 20u, 30u})
            components += "<combobox title=\"c" + std::to_string(id) + "\" x=\"0\" y=\"" + std::to_string(id) +
                          "\" w=\"100\" h=\"10\" param=\"" + std::to_string(id) + "\"/>";
        components += "<label title=\"note\" x=\"0\" y=\"60\" w=\"10\" h=\"10\"/>";
        return builder.BuildText(Interface(components, "<exclusive_combobox title=\"ex\" " + attributes + ">" +
                                                           ParamList({10, 20, 30}) +
                                                           "<combobox title=\"c10\"/><combobox title=\"c20\"/>"
                                                           "<combobox title=\"c30\"/>" +
                                                           extraChildren + "</exclusive_combobox>"));
    }
    // Which items a combobox's drop-down offers, as "1101".
    std::string Offered(uint32_t id)
    {
        auto* combobox = dynamic_cast<Combobox*>(builder.FindWidget("c" + std::to_string(id)));
        std::string text;
        for (const auto& entry : combobox->GetMenuEntries())
            text += entry.enabled ? '1' : '0';
        return text;
    }
    // Four items lie at 0, 1/3, 2/3 and 1, so item 2 is sent as 2 / 3.
    void Set(uint32_t id, int item) { builder.Change(id, static_cast<float>(item) / 3.0f); }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

// A combobox keeps its own item enabled: 10 holds item 2 and loses only 1 and 3. When 10 moves to
// item 0, combobox 20 loses 0 and regains 2, so "1100" becomes "0110".
TEST_F(Exclusive, HeldItemsAreGreyedOutElsewhere)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    EXPECT_EQ(Offered(20), "1111");  // all three hold item 0 ... of their own
    Set(10, 2);
    Set(20, 1);
    Set(30, 3);
    EXPECT_EQ(Offered(10), "1010");
    EXPECT_EQ(Offered(20), "1100");
    Set(10, 0);
    EXPECT_EQ(Offered(20), "0110");
}

// Parameters 10 and 20 both hold item 1. When 10 leaves it for item 2, combobox 30 offers item 1
// again although 20 still holds it, and only item 2 is greyed.
TEST_F(Exclusive, LeavingAnItemFreesItThoughAnotherParameterStillHoldsIt)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Set(10, 1);
    Set(20, 1);
    Set(30, 3);
    Set(10, 2);
    EXPECT_EQ(Offered(30), "1101");
}

TEST_F(Exclusive, ShareableItemsAndDeletedComboboxes)
{
    ASSERT_TRUE(Build("non-excl-values=\"0,3\"")) << builder.GetLastError();
    Set(10, 3);
    Set(20, 2);
    // Item 3 is listed as shareable, so 30 may still choose it while 10 holds it.
    EXPECT_EQ(Offered(30), "1101");
    auto* gone = builder.FindWidget("c20");
    // The name entry and the parameter's views go before the widget itself, so that neither leads
    // to it afterwards.
    builder.GetShared().namedComponents.erase("c20");
    builder.params[20].views.clear();
    auto* parent = dynamic_cast<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*>(gone->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->RemoveRelativeChild(gone);
    Set(10, 1);
    // Parameter 20 still holds item 2, though its combobox is gone.
    EXPECT_EQ(Offered(30), "1001");
}

struct Refusal
{
    const char* name;
    std::string children;
    int32_t lastCount;
    std::string message;
};

class ExclusiveRefusals : public Exclusive, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ExclusiveRefusals, AtBuild)
{
    EXPECT_FALSE(Build({}, GetParam().children, GetParam().lastCount));
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Exclusive, ExclusiveRefusals,
    ::testing::Values(Refusal{"ItemCountsDiffer", "", 3,
                              "[ExclusiveComboboxValue] Not all the parameters have the same number of items"},
                      Refusal{"UnknownChild", "<knob title=\"c10\"/>", 4, "[ExclusiveComboboxValue] Unknown node knob"},
                      Refusal{"MissingCombobox", "<combobox title=\"c99\"/>", 4,
                              "The ExclusiveComboboxValue target component c99 has not been found."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exclusive, OtherWidgetsNamedAsComboboxesAreLeftOut)
{
    EXPECT_TRUE(Build({}, "<combobox title=\"note\"/>")) << builder.GetLastError();
}

}  // namespace

} // namespace ExclusiveComboboxValueTestsLocal
