// The resize amounts of the window resizer buttons, from the element or its style.

#include "DeclarativeXml/ResizerAttributes.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <string>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

struct ResizerCase
{
    // The instantiation below turns this into the test's name suffix, so it must be unique and
    // hold letters and digits only.
    const char* label;
    std::string element;
    int32_t width;
    int32_t height;
};

class ResizerAttributesTest : public ::testing::TestWithParam<ResizerCase>
{
};

TEST_P(ResizerAttributesTest, ElementThenStyle)
{
    // parse takes a writable buffer, so the texts are strings and not literals, and they are
    // declared before the documents so that they outlive them. The style's width of 5 must lose
    // where the element has its own: StyleFillsTheRest gets 7 from the element and only the 30
    // from the style.
    std::string styleText = "<style height-resize=\"30\" width-resize=\"5\"/>";
    std::string elementText = GetParam().element;
    xml_tools::Document styleDocument;
    xml_tools::Document elementDocument;
    styleDocument.parse<0>(styleText.data());
    elementDocument.parse<0>(elementText.data());
    SShared shared;
    shared.predefinedStyles["Big"] = styleDocument.first_node();
    // Lets the Expression row evaluate "STEP * 2" to 24.
    shared.numericConstants["STEP"] = 12.0;
    const auto [width, height] = ResizerAttributes::ReadAttributes(elementDocument.first_node(), shared);
    EXPECT_EQ(width, GetParam().width);
    EXPECT_EQ(height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ResizerAttributesTest,
    ::testing::Values(ResizerCase{"None", "<windowresizerbutton/>", 0, 0},
                      ResizerCase{"Negative", "<windowresizerbutton width-resize=\"-40\"/>", -40, 0},
                      ResizerCase{"StyleFillsTheRest", "<windowresizerbutton predefined-style=\"Big\" width-resize=\"7\"/>",
                                  7, 30},
                      ResizerCase{"Expression", "<windowresizerbutton height-resize=\"STEP * 2\"/>", 0, 24}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ResizerAttributesErrors, ATextThatDoesNotEvaluateFailsTheBuild)
{
    // As a number this lies far beyond the int32_t maximum of 2147483647. Only the exception's
    // type is checked, not its text.
    std::string text = "<windowresizerbutton width-resize=\"1e12\"/>";
    xml_tools::Document document;
    document.parse<0>(text.data());
    EXPECT_THROW(ResizerAttributes::ReadAttributes(document.first_node(), SShared{}), CException);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
