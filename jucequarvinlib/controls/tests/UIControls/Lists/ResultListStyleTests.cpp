// The style reader: a predefined style fills the gaps, except the title flag.
#include "UIControls/Lists/ResultListStyle.h"

#include "DeclarativeXml/SShared.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace ResultListStyleTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Controls;

// Leaves out the padding and the non-clickable icon so that their defaults show, writes the row
// height as an expression, and turns the title off to prove that this flag is not inherited.
constexpr const char* kFullStyle =
    R"(<style title-color="FF010203" header-color="FF111111" bar-color="FF222222" font="Inter-Regular.otf"
              fontsize-title="14" fontsize="11" scrollbar-width="6" row-height="2 * 10" bg-hover-color="FF333333"
              bg-active-color="FF444444" text-hover-color="FF555555" text-active-color="FF666666"
              text-color-grey="FF777777" display-title="0"/>)";

class StyleRead : public ::testing::Test
{
protected:
    SResultListInfos Read(const char* element)
    {
        JuceTestSupport::XmlFragment node(element);
        SResultListInfos infos;
        ReadResultListStyle(infos, node.Root(), "History", shared);
        return infos;
    }
    // `style` is declared before `shared` and so is destroyed after it; the entry for "S" cannot
    // outlast its document.
    void SetUp() override { shared.predefinedStyles["S"] = style.Root(); }

    JuceTestSupport::XmlFragment style{kFullStyle};
    SShared shared;
};

TEST_F(StyleRead, PredefinedStyleFillsEverythingButTheTitleFlag)
{
    // The element's own bar-color wins over the style's FF222222. The row height "2 * 10" is
    // evaluated to 20.
    const auto infos = Read(R"(<undosystemdisplaylist predefined-style="S" bar-color="FF999999"/>)");
    EXPECT_EQ(infos.titleColour.getARGB(), 0xFF010203u);
    EXPECT_EQ(infos.barColour.getARGB(), 0xFF999999u);
    EXPECT_EQ(infos.titleFont, "Inter-Regular.otf");
    EXPECT_FLOAT_EQ(infos.rowHeight, 20.0f);
    EXPECT_FLOAT_EQ(infos.paddingX, 0.0f);
    EXPECT_TRUE(infos.nonClickableIcon.empty());
    // The style says 0, yet the title stays on; the next check shows that a 0 on the element
    // itself does turn it off.
    EXPECT_TRUE(infos.displayTitle);
    EXPECT_FALSE(Read(R"(<l predefined-style="S" display-title="0"/>)").displayTitle);
}

struct RefusalCase
{
    const char* name;
    const char* element;
    const char* message;
};

// WithParamInterface adds the parameter to the StyleRead fixture. TestWithParam would bring in a
// second Test base class.
class StyleRefusal : public StyleRead, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(StyleRefusal, NamesTheAttribute)
{
    try
    {
        Read(GetParam().element);
        ADD_FAILURE() << "no refusal";
    }
    catch (const ::Quarvin::CException& e)
    {
        // Searches for a part of the message, so text around it may change; the whole message is
        // printed on failure.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The second element names no predefined style, so nothing fills the gap after title-color. The
// expected text begins with "History", the list name that Read passes in.
INSTANTIATE_TEST_SUITE_P(Cases, StyleRefusal,
                         ::testing::Values(RefusalCase{"TitleFlagIsZeroOrOne",
                                                       R"(<l predefined-style="S" display-title="true"/>)",
                                                       "display-title"},
                                           RefusalCase{"MissingColourNamesListAndAttribute",
                                                       R"(<l title-color="FF000000"/>)",
                                                       "History: Attribute (header-color) required not defined"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace ResultListStyleTestsLocal
