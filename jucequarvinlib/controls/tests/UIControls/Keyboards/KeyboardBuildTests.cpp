// Building the keyboard widgets from XML: every refusal is the system's
// exception, with the text the builder logs.
#include "UIControls/Keyboards/Keyboard.h"
#include "UIControls/Keyboards/Ribbon.h"
#include "UIControls/Keyboards/SoftKeyboard.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace Quarvin::JuceQuarvinLib;

// One XML fragment and the outcome expected from building it.
struct BuildCase
{
    const char* name;
    const char* xml;
    const char* error;  // start of the message; "" builds
};

class KeyboardWidgetBuild : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(KeyboardWidgetBuild, RefusesWithTheSystemException)
{
    // The relative image paths in the cases are looked up in the resource folders, so this must
    // come before the build.
    JuceTestSupport::UseRepoResources();
    WidgetTests::FakeGenerator generator;
    SShared shared;
    shared.generator = &generator;
    // Resolves whatever name it is given to id 5, so the param="k" of the fragments needs no real
    // parameter table.
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 5u; };
    JuceTestSupport::XmlFragment xml(GetParam().xml);
    // The root element's name selects the builder below; a name other than keyboard or ribbon goes
    // to SoftKeyboard.
    const std::string element = xml.Root()->name();
    // Stays in place when nothing is thrown, so success and failure are compared through the same
    // string.
    std::string message = "built";
    try
    {
        // Holds the widget inside the try block, so it is destroyed before shared and the
        // generator it was built with.
        std::unique_ptr<DeclarativeUI::SmartComponent> widget(
            element == "keyboard"  ? Keyboard::Create(xml.Root(), "w", shared)
            : element == "ribbon" ? Ribbon::Create(xml.Root(), "w", shared)
                                  : SoftKeyboard::Create(xml.Root(), "w", shared));
    }
    catch (const Quarvin::CException& error)
    {
        message = error.what();
    }
    catch (const std::exception& error)
    {
        // The prefix makes an exception of another type fail even when its text is right: a bare
        // std::invalid_argument would read "foreign exception: stoi" and not match "stoi".
        message = std::string("foreign exception: ") + error.what();
    }
    // Only the start of the message is compared, so a case such as "w: Attribute" need not spell
    // out the rest. An error field without characters is replaced by "built", since an empty
    // prefix would match whatever happened.
    const std::string expected = *GetParam().error ? GetParam().error : "built";
    EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
}

// The literals join with their neighbours into one XML string. Each starts with a space, which
// keeps its first attribute apart from the one before it.
#define SOFT_IMAGES                                                                                                   \
    R"( white-pressed="images/soft_white_down.png" white-released="images/soft_white_up.png")"                        \
    R"( black-pressed="images/soft_black_down.png" black-released="images/soft_black_up.png" white-margin="1")"

// The vector and directory_iterator texts come from libstdc++, so these rows are tied to that
// standard library. Negative counts surface as the vector's own growth error. The count 2000000000
// still fits an int, so it gets past stoi and is refused by the builder's limit instead. DemoKeys
// and KeyCountDiffers share a folder with bitmaps for 42 keys and differ only in the count they
// ask for.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardWidgetBuild,
    ::testing::Values(
        BuildCase{"DemoKeys", R"(<keyboard param="k" img-path="images/keys" midi-first="36" nb-keys="42"/>)", ""},
        BuildCase{"KeyCountDiffers", R"(<keyboard param="k" img-path="images/keys" midi-first="36" nb-keys="43"/>)",
                  "Nb keys in xml (43) is different of nb resources files (42)"},
        BuildCase{"NoKeyFolder", R"(<keyboard param="k" img-path="images/nokeys" midi-first="36" nb-keys="4"/>)",
                  "directory_iterator::directory_iterator: No such file or directory"},
        BuildCase{"NoCount", R"(<keyboard param="k" img-path="images/keys" midi-first="36"/>)", "w: Attribute"},
        BuildCase{"SoftKeys", R"(<soft-keyboard param="k" nb-keys="25" first-midi-note="48")" SOFT_IMAGES "/>", ""},
        BuildCase{"SoftNegativeCount", R"(<soft-keyboard param="k" nb-keys="-2" first-midi-note="48")" SOFT_IMAGES "/>",
                  "vector::_M_default_append"},
        BuildCase{"SoftNegativeHandled",
                  R"(<soft-keyboard param="k" nb-keys="12" nb-keys-handled="-1" first-midi-note="48")" SOFT_IMAGES "/>",
                  "vector::_M_default_append"},
        BuildCase{"SoftCountNotANumber",
                  R"(<soft-keyboard param="k" nb-keys="twelve" first-midi-note="48")" SOFT_IMAGES "/>", "stoi"},
        BuildCase{"SoftHugeCount",
                  R"(<soft-keyboard param="k" nb-keys="2000000000" first-midi-note="48")" SOFT_IMAGES "/>",
                  "attribute nb-keys too big"},
        BuildCase{"SoftMissingImage",
                  R"(<soft-keyboard param="k" nb-keys="12" first-midi-note="48" white-pressed="images/none.png")"
                  R"( white-released="images/none.png" black-pressed="images/none.png")"
                  R"( black-released="images/none.png" white-margin="1"/>)",
                  "Can't find image images/none.png for soft-keyboard w"},
        BuildCase{"RibbonWithoutIndicator", R"(<ribbon param="k" image=""/>)", ""},
        BuildCase{"RibbonMissingImage", R"(<ribbon param="k" image="images/none.png"/>)",
                  "Can't find image images/none.png for ribbon w"},
        BuildCase{"RibbonNoImageAttribute", R"(<ribbon param="k"/>)", "w: Attribute"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
