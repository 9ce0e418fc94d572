// The drawable attribute table: properties read and written by name.
#include "Drawables/ADrawable.h"

#include "Drawables/DrawableImage.h"
#include "DeclarativeUI/SmartComponent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Quarvin::JuceQuarvinLib;
using DeclarativeUI::AttributesMap;
using DeclarativeUI::AttributeValue;

namespace
{

// Font attributes reach the font registry, which reads the resources.
class DrawableAttributes : public ::testing::Test
{
protected:
    void SetUp() override { JuceTestSupport::UseRepoResources(); }
};

// Goes through the table's type-erased setter, as a caller that knows a property by its name alone
// would.
void Set(ADrawable& drawable, const std::string& name, const AttributeValue& value)
{
    drawable.GetAttributesMap().At(name).setter(drawable, value);
}

AttributeValue Get(const ADrawable& drawable, const std::string& name)
{
    return drawable.GetAttributesMap().At(name).getter(drawable);
}

TEST_F(DrawableAttributes, OneTableForEveryDrawable)
{
    ADrawable drawable("d");
    DrawableImage image("i");
    EXPECT_EQ(&drawable.GetAttributesMap(), &image.GetAttributesMap());
    EXPECT_EQ(drawable.GetAttributesMap().GetName(), "drawable");
    EXPECT_EQ(drawable.GetAttributesMap().GetEntries().size(), 38u);

    // The component's table takes in the drawable's 38 entries and adds 45; the title is in both
    // and counts once, which gives 82.
    DeclarativeUI::SmartComponent component("c");
    const auto& smart = component.GetAttributesMap();
    EXPECT_EQ(smart.GetName(), "smartcomponent");
    EXPECT_EQ(smart.GetEntries().size(), 38u + 45u - 1u) << "the drawable's entries plus its own; one title";
    EXPECT_TRUE(smart.Contains("text-color"));
}

// The recorded default is not the state of a new drawable: border-bottom is recorded as false
// while the constructor leaves it true. Code that resets a property from the table therefore does
// not get back the constructed value. The 36 is JUCE's centred flag, 4 + 32.
TEST_F(DrawableAttributes, RecordedDefaultsDifferFromConstruction)
{
    const auto& map = ADrawable::DrawableAttributesMap();
    EXPECT_EQ(map.At("border-bottom").defaultValue, AttributeValue(false));
    EXPECT_EQ(map.At("text-color").defaultValue, AttributeValue(juce::Colour(0xFF000000u)));
    EXPECT_EQ(map.At("fontsize").defaultValue, AttributeValue(14.0));
    EXPECT_EQ(map.At("text-justify").defaultValue, AttributeValue(36));
    ADrawable drawable("d");
    EXPECT_TRUE(drawable.mBorderBottom);
}

TEST_F(DrawableAttributes, SettersWriteOnlyTheirField)
{
    ADrawable drawable("d");
    Set(drawable, "border-color", juce::Colour(0xFF112233u));
    EXPECT_FALSE(drawable.mBorder) << "a colour alone does not show the border";
    EXPECT_EQ(drawable.mBorderColour.getARGB(), 0xFF112233u);

    // The setter takes the integer as a truth value, so 5 is stored as 1. The getter compares with
    // 1, so a field set directly to 2 reads as false.
    Set(drawable, "uppercase", 5);
    EXPECT_EQ(drawable.mUppercase, 1);
    drawable.mUppercase = 2;
    EXPECT_EQ(Get(drawable, "uppercase"), AttributeValue(false)) << "only exactly 1 reads as true";

    // Multiline and fitted exclude each other. Turning multiline on clears fitted, and turning it
    // off again does not bring fitted back, so the order of the writes matters.
    Set(drawable, "text-fitted", true);
    Set(drawable, "text-multiline", true);
    EXPECT_FALSE(drawable.mFitted);
    Set(drawable, "text-multiline", false);
    EXPECT_FALSE(drawable.mMultiline);
    EXPECT_FALSE(drawable.mFitted);

    Set(drawable, "inner-shadow", 2u);
    EXPECT_EQ(drawable.mInnerShadowType, ADrawable::kLinearBacklight);
    // A string is not converted to a number, even when it spells one; the setter refuses the wrong
    // type.
    EXPECT_THROW(Set(drawable, "text-x", std::string("12")), std::invalid_argument);
}

TEST_F(DrawableAttributes, TextGettersReferToTheStoredText)
{
    // The title getter gives a pointer to the drawable's own string, so the value may be used only
    // while the drawable lives. The font getter gives a string by value and has no such tie.
    ADrawable drawable("knob");
    const auto title = Get(drawable, "title");
    ASSERT_TRUE(std::holds_alternative<const std::string*>(title.Get()));
    EXPECT_EQ(std::get<const std::string*>(title.Get()), &drawable.GetTitle());
    EXPECT_TRUE(std::holds_alternative<std::string>(Get(drawable, "font").Get())) << "the font name is a copy";
}

// The title identifies a drawable, so copying the table's attributes carries over colour, text and
// flags but leaves the destination its own name.
TEST_F(DrawableAttributes, CopyLeavesTheTitle)
{
    ADrawable source("source");
    source.mBackgroundColour = juce::Colour(0xFF0000FFu);
    source.SetText(std::string_view("Hello"));
    source.mTextDisplay = false;
    ADrawable destination("destination");
    DeclarativeUI::CopyAttributes(destination, source);
    EXPECT_EQ(destination.GetTitle(), "destination");
    EXPECT_EQ(destination.mBackgroundColour.getARGB(), 0xFF0000FFu);
    EXPECT_EQ(destination.GetText(), "Hello");
    EXPECT_FALSE(destination.mTextDisplay);
}

TEST_F(DrawableAttributes, ParsersReadSidesAndJustification)
{
    // The flags add up: t is 1 and l is 4, so "tl" gives 5; left 1 and bottom 16 make "lb" 17. A
    // colour has no parser of its own, and callers must test for that before they call it.
    const auto& map = ADrawable::DrawableAttributesMap();
    EXPECT_EQ(map.At("rounded-corners").parser("tl", "d"), AttributeValue(int64_t{5}));
    EXPECT_EQ(map.At("text-justify").parser("lb", "d"), AttributeValue(int64_t{17}));
    EXPECT_FALSE(map.At("bg-color").parser);
}

}  // namespace
