// The smart component's slot for a slider's scaled value: the value becomes
// the text, as a musician reads it, and a value no label can show leaves the
// text alone.
#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace ValueTextSlotTestsLocal
{

using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry;

struct ValueTextCase
{
    const char* name;
    double value;
    const char* text;  // the text after the slot, from "RATE"
};

class ValueTextSlot : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P(ValueTextSlot, WritesTheValueOrKeepsTheText)
{
    SmartComponent label("label");
    label.SetText("RATE");
    SSignalSlotEntry entry;
    ASSERT_TRUE(label.GetSlot("SetValueText", entry));
    // The first argument, the slider's parameter id, does not show.
    boost::any_cast<std::function<void(double, double)>>(entry.value)(17.0, GetParam().value);
    EXPECT_EQ(label.GetText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextSlot,
    testing::Values(ValueTextCase{"TwoDecimals", 4.2049, "4.2"}, ValueTextCase{"Rounded", 19.996, "20"},
                    ValueTextCase{"Whole", 10.0, "10"}, ValueTextCase{"Negative", -3.456, "-3.46"},
                    ValueTextCase{"TinyNegativeIsZero", -0.004, "0"}, ValueTextCase{"Zero", 0.0, "0"},
                    ValueTextCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "RATE"},
                    ValueTextCase{"Infinite", std::numeric_limits<double>::infinity(), "RATE"},
                    ValueTextCase{"TooLarge", 1e300, "RATE"}),
    [](const testing::TestParamInfo<ValueTextCase>& info) { return std::string(info.param.name); });

}  // namespace ValueTextSlotTestsLocal
