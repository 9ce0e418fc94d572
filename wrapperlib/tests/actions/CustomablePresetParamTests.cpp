/*
 * Checks an action that ties a discrete selector to other parameters: each item but the last
 * writes a row of values, and the last one recalls a custom setting. Create builds the action from
 * XML text against a TestHost. The tests then change the selector or a target with host.Set and
 * read what the action wrote. Changes that come from preset or state loads must leave both the
 * targets and the custom values alone.
 */
#include "actions/CustomablePresetParam.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace CustomablePresetParamTestsLocal
{

using namespace ActionTests;

namespace
{

class CustomableTest : public ::testing::Test
{
protected:
    CustomableTest()
    {
        // Four items need three rows, since the last item is the custom one.
        selector = host.Add("Style", 100, Items(4));
        x = host.Add("X", 101);
        y = host.Add("Y", 102);
    }
    std::unique_ptr<CustomablePresetParam> Create(const std::string& attributes = "", int rows = 3)
    {
        std::string text = "<customablepresetparam " + attributes +
                           R"(><preset_param name="Style"/><param name="X"/><param name="Y"/>)";
        // Row 0 is "0.1,,0.5", row 1 is "0.2,,0.6" and so on. The empty entry between the commas
        // does not count as a value: x takes the first number and y the second.
        for (int k = 0; k < rows; ++k)
            text += "<preset values=\"0." + std::to_string(k + 1) + ",,0." + std::to_string(k + 5) + "\"/>";
        // The XML text is gone when this function returns, so the action must have copied all it
        // needs from the nodes.
        Xml xml(text + "</customablepresetparam>");
        return CustomablePresetParam::Create(xml.node, "customablepresetparam", host.NameToId(), &host, shared);
    }
    // The normalized value of one of the four items: 0, 1/3, 2/3 or 1.
    static float Item(int index) { return static_cast<float>(index) / 3.f; }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t selector, x, y;
};

TEST_F(CustomableTest, FixedItemsWriteTheirRowAndLeaveTheCustomValues)
{
    auto action = Create();
    host.Set(selector, Item(1));
    EXPECT_FLOAT_EQ(host.Value(x), 0.2f);
    EXPECT_FLOAT_EQ(host.Value(y), 0.6f);
    EXPECT_EQ(action->GetCustomValues(), (std::vector<float>{0.f, 0.f}));
}

TEST_F(CustomableTest, EditingATargetStoresTheCustomSettingAndMovesToTheCustomItem)
{
    auto action = Create();
    // The selector is already at 0, but Set tells the listeners even when the value is unchanged,
    // so row 0 is written: x 0.1 and y 0.5.
    host.Set(selector, 0.f);
    host.Set(x, 0.33f, kOriginInternal);
    EXPECT_FLOAT_EQ(host.Value(selector), 1.f);
    EXPECT_FLOAT_EQ(host.Value(x), 0.33f);
    // The custom setting takes in all targets, not only the edited one: y keeps the 0.5 it had
    // from row 0.
    EXPECT_FLOAT_EQ(host.Value(y), 0.5f);
    host.Set(selector, Item(2));
    host.Set(selector, 1.f);
    EXPECT_FLOAT_EQ(host.Value(x), 0.33f);
    EXPECT_FLOAT_EQ(host.Value(y), 0.5f);
}

TEST_F(CustomableTest, CustomItemRecallsZerosUnlessNoRecall)
{
    host.Set(x, 0.7f, kOriginState);
    auto recall = Create();
    host.Set(selector, 1.f);
    EXPECT_FLOAT_EQ(host.Value(x), 0.f);
    // Removed before the next action is built, so that only one of them answers the selector.
    recall.reset();

    host.Set(x, 0.7f, kOriginState);
    auto noRecall = Create(R"(no-recall="1")");
    // The selector still stands at the custom item. Moving it back with the state origin writes no
    // row, so x is still 0.7 when the custom item is chosen again.
    host.Set(selector, 0.f, kOriginState);
    host.Set(selector, 1.f);
    EXPECT_FLOAT_EQ(host.Value(x), 0.7f);
}

TEST_F(CustomableTest, LoadsAndStatesNeitherApplyNorCapture)
{
    auto action = Create();
    host.Set(selector, Item(1), kOriginPreset);
    host.applyingState = true;
    host.Set(selector, Item(2));
    // The origin is the ordinary external one here, so only the applyingState flag can hold the
    // action back.
    host.Set(x, 0.9f);
    host.applyingState = false;
    EXPECT_TRUE(host.EditsOf(x).empty());
    EXPECT_EQ(action->GetCustomValues(), (std::vector<float>{0.f, 0.f}));
}

TEST_F(CustomableTest, RowCountsAndErrors)
{
    // Two rows are one short of the three fixed items, while five, more than needed, are accepted.
    EXPECT_NE(ErrorOf([&] { Create("", 2); }).find("[CustomablePresetParam] not enough preset nodes were given"),
              std::string::npos);
    EXPECT_EQ(ErrorOf([&] { Create("", 5); }), "no error");
    const auto error = [&](const std::string& body) {
        return ErrorOf([&] {
            Xml xml("<customablepresetparam>" + body + "</customablepresetparam>");
            CustomablePresetParam::Create(xml.node, "c", host.NameToId(), &host, shared);
        });
    };
    EXPECT_NE(error(R"(<param name="X"/>)").find("[CustomablePresetParam] should declare one preset_param node"),
              std::string::npos);
    EXPECT_NE(error(R"(<preset_param name="Style"/><param name="X"/><preset values="1,2"/>)")
                  .find("not enough or too many values given in preset node"),
              std::string::npos);
    EXPECT_NE(error(R"(<preset_param name="X"/>)").find("[CustomablePresetParam] preset param must be discrete"),
              std::string::npos);
    // A selected preset would store these in its parameters.
    for (const char* bad : {"nan", "inf", "-infinity"})
        EXPECT_NE(error(std::string(R"(<preset_param name="Style"/><param name="X"/><preset values=")") + bad + "\"/>")
                      .find("value is not a finite number: \"" + std::string(bad) + "\""),
                  std::string::npos)
            << bad;
}

} // namespace

} // namespace CustomablePresetParamTestsLocal
