// The values the host reads of the plug-in's parameters, through the bundle's
// VST3 entry: a value that rounds to zero reads without a minus sign (the
// master volume rests at 0 dB a hair below zero through its float mapping;
// the edit history names values by the same text).

#include "TestHost.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ustring.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace ValueTextTestsLocal
{

using namespace TestHost;

namespace
{

std::string ValueTextAscii(const char16* text)
{
    char out[256] = {};
    UString(const_cast<char16*>(text), 128).toAscii(out, 256);
    return out;
}

struct ValueTextCase
{
    // The master volume in dB (-60 to 12, linear).
    double decibels;
    const char* text;
};

} // namespace

TEST(ValueText, AValueThatRoundsToZeroReadsWithoutASign)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    IEditController* controller = instance.Controller();
    const ParamID volume = instance.FindParam("Master Volume");
    ASSERT_NE(volume, kNoParamId);

    ParameterInfo info{};
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && info.id == volume)
            break;
    ASSERT_EQ(info.id, volume);
    String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(volume, info.defaultNormalizedValue, text), kResultOk);
    EXPECT_EQ(ValueTextAscii(text), "0.000") << "the volume's rest, 0 dB";

    const ValueTextCase cases[] = {
        {-60.0, "-60.0"}, {-0.0001, "0.000"}, {-0.02, "-0.020"}, {-0.5, "-0.500"}, {0.0001, "0.000"}, {12.0, "12.0"},
    };
    for (const ValueTextCase& c : cases)
    {
        // As a float, the way a widget or the history hands the value over.
        const double normalized = static_cast<float>((c.decibels + 60.0) / 72.0);
        ASSERT_EQ(controller->getParamStringByValue(volume, normalized, text), kResultOk);
        EXPECT_EQ(ValueTextAscii(text), c.text) << c.decibels << " dB";
    }
}

} // namespace ValueTextTestsLocal
