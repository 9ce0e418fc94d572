#include "Preset/PresetArchive.h"
#include "basictools/tests/CommaDecimalLocale.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

// Old presets (data version 0) keep numbers as texts: a host's comma-decimal
// locale must not turn "0.625" into 0.
TEST(PresetArchive, OldNumericTextsReadUnderACommaDecimalLocale)
{
    CommaDecimalLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    const std::string text = "22 serialization::archive 3 0 0 11 12 13 0 1 0 0 3 Old 7 Someone 3 Pad 1 "
                             "0 0 0 0 0 0 0 0 2 0 0 3 Cut 5 0.625 5 Label 4 text\n";
    PresetData data;
    ReadPresetDataFromString(text, data);
    ASSERT_EQ(data.mValues.count("Cut"), 1u);
    EXPECT_EQ(data.mValues.at("Cut"), 0.625f);
    EXPECT_EQ(data.mStringValues.at("Label"), "text");
}
