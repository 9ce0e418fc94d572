// The combobox: display order and submenus, conversions, face text, and the
// choices that reach the parameter.
#include "Widgets/Combobox.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Quarvin::JuceQuarvinLib;
using namespace WidgetTests;

namespace
{

// One conversion from a normalised parameter value and a number of choices to the expected choice
// index. The fields are passed to IndexOfValue in this order.
struct IndexCase
{
    float value;
    int count;
    int index;
};

class ComboboxIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(ComboboxIndex, OfValue)
{
    EXPECT_EQ(Combobox::IndexOfValue(GetParam().value, GetParam().count), GetParam().index);
}

// Values at or past the ends stay inside the list: 1.0 and 1.5 with four choices both give 3, and
// -0.1 gives 0. A count of 0 must give 0 as well, although there is no choice to point at. In the
// middle, 0.3 of five choices gives 1.
INSTANTIATE_TEST_SUITE_P(Values, ComboboxIndex,
                         ::testing::Values(IndexCase{0.999f, 4, 3}, IndexCase{1.0f, 4, 3}, IndexCase{1.5f, 4, 3},
                                           IndexCase{-0.1f, 4, 0}, IndexCase{0.5f, 0, 0}, IndexCase{0.3f, 5, 1}));

// The limit counts bytes of UTF-8, not characters, so a text with accents can come out shorter
// than the limit allows.
struct CutCase
{
    const char* text;
    std::size_t max;
    const char* cut;
};

class ComboboxCut : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(ComboboxCut, KeepsWholeCharacters)
{
    EXPECT_EQ(Combobox::CutUtf8(GetParam().text, GetParam().max), GetParam().cut);
}

// The accented letter takes two bytes. With a limit of 4 the first letter and the "t" use three
// bytes, and the second accented letter would be split, so the result stops at three. The last
// character tested takes three bytes and a limit of 2 leaves nothing of it. A text exactly as long
// as its limit comes back whole.
INSTANTIATE_TEST_SUITE_P(Texts, ComboboxCut,
                         ::testing::Values(CutCase{"Sawtooth", 3, "Saw"}, CutCase{"Saw", 3, "Saw"},
                                           CutCase{"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9"},
                                           CutCase{"\xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t"},
                                           CutCase{"\xE2\x82\xAC", 2, ""}, CutCase{"abc", 0, ""}));

TEST(ComboboxOrder, MainListAndSubmenus)
{
    ComboboxDisplayOrder order;
    order.Reset(5);
    // The list is read as position to value: position 0 shows value 2, position 1 value 0,
    // position 2 value 1. DisplayOf goes the other way, so value 0 is found at position 1, and
    // value 3, which is in no list yet, gives -1.
    order.SetOrder({2, 0, 1});
    EXPECT_EQ(order.DisplayOf(0), 1);
    EXPECT_EQ(order.ParamOf(0), 2);
    EXPECT_EQ(order.DisplayOf(3), -1);
    // Submenu entries take the positions after the main list, in the order given: value 4 gets
    // position 3 and value 3 gets position 4. The main count stays 3 while the total reaches 5,
    // which is as many positions as there are values.
    order.AddSubMenu("More", {4, 3});
    EXPECT_EQ(order.PositionCount(), 5);
    EXPECT_EQ(order.MainCount(), 3);
    EXPECT_EQ(order.DisplayOf(4), 3);
    ASSERT_EQ(order.GetSubMenus().size(), 1u);
    EXPECT_EQ(order.GetSubMenus()[0].positions, (std::vector<int>{3, 4}));
    // A full list leaves no room for a submenu entry.
    EXPECT_THROW(order.AddSubMenu("Again", {0}), std::exception);
    // A shorter list forgets the submenus made for the old one.
    order.Reset(2);
    EXPECT_TRUE(order.GetSubMenus().empty());
    EXPECT_EQ(order.ParamOf(3), -1);
}

TEST(ComboboxOrder, RefusesIndicesOutsideTheValues)
{
    ComboboxDisplayOrder order;
    order.Reset(3);
    // Valid indices for three values run from 0 to 2, so 3 is already one too far. The last list
    // holds only valid indices but has four entries for three values, and its length alone gets it
    // refused.
    EXPECT_THROW(order.SetOrder({0, 3}), std::exception);
    EXPECT_THROW(order.SetOrder({0, -1}), std::exception);
    EXPECT_THROW(order.SetOrder({0, 1, 2, 0}), std::exception);
}

// Builds a combobox on a fake parameter of five choices. The combobox writes to the fixture's
// generator, so a test must let go of it before the fixture ends; a local variable in the test
// body does that.
class ComboboxWidget : public ::testing::Test
{
protected:
    // The markup always carries a submenu holding value 4, which needs a free position. The
    // attributes must therefore keep at least one value out of the main list, through
    // display-order or exclude-elements; with neither, creation throws.
    std::unique_ptr<Combobox> Make(const std::string& attributes, float value)
    {
        auto& param = generator.params[kId];
        // Five choices lie 0.25 apart on the normalised scale, so index 2 is written as 2 / 4 =
        // 0.5 and index 4 as 1.0.
        param.discreteCount = 5;
        param.items = {"Sine", "Saw", "Square", "Noise", "Sampl\xC3\xA9"};
        param.value = value;
        xml = std::make_unique<JuceTestSupport::XmlFragment>("<combobox title=\"c\" param=\"Wave\" " + attributes +
                                                             "><submenu title=\"More\" display-order=\"4\"/></combobox>");
        shared.generator = &generator;
        // Any parameter name resolves to the same id, so the name in the markup needs no table
        // behind it.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return kId; };
        return std::unique_ptr<Combobox>(dynamic_cast<Combobox*>(Combobox::Create(xml->Root(), "c", shared)));
    }
    static constexpr uint32_t kId = 4;
    FakeGenerator generator;
    SShared shared;
    std::unique_ptr<JuceTestSupport::XmlFragment> xml;
};

// A limit past the int range reads as the largest one, not as undefined.
TEST_F(ComboboxWidget, AnOutOfRangeCharacterLimitCutsNothing)
{
    // renamed-elements is a list of pairs, the item's text and then the text to show for it. Value
    // 0.0 is "Sine" and shows as "Pure". The last limit, 2, shows that the attribute does take
    // effect when it is in range.
    const std::string list = R"(display-order="2_0_1" renamed-elements="Sine,Pure" )";
    EXPECT_EQ(Make(list + R"(nb-char-max="99999999999999999999")", 0.0f)->GetText(), "Pure");
    EXPECT_EQ(Make(list + R"(nb-char-max="-99999999999999999999")", 0.0f)->GetText(), "Pure");
    EXPECT_EQ(Make(list + R"(nb-char-max="2")", 0.0f)->GetText(), "Pu");
}

TEST_F(ComboboxWidget, DisplayOrderFaceAndChoice)
{
    auto combobox = Make(R"(display-order="2_0_1" disable-elements="Saw" renamed-elements="Sine,Pure" nb-char-max="3")", 0.0f);
    // Value 0 stands second in the order 2, 0, 1, so its display position is 1. The face cuts the
    // renamed text to three characters.
    EXPECT_EQ(combobox->GetDisplayValue(), 1);
    EXPECT_EQ(combobox->GetText(), "Pur");
    const auto entries = combobox->GetMenuEntries();
    ASSERT_EQ(entries.size(), 3u);
    // The menu shows the full text: the character limit applies to the face only. The submenu's
    // entry is not among these three.
    EXPECT_EQ(entries[0].text, "Square");
    EXPECT_TRUE(entries[1].ticked);
    EXPECT_FALSE(entries[2].enabled);  // Saw is disabled
    // Menu results count from 1, so result 1 is position 0, which holds value 2, and 2 / 4 is 0.5.
    // Result 4 below is position 3, the first one after the main list, where the submenu's value 4
    // sits.
    combobox->OnMenuResult(1);          // the first entry: index 2 of 5
    EXPECT_FLOAT_EQ(generator.params[kId].value, 0.5f);
    EXPECT_EQ(combobox->GetText(), "Squ");
    combobox->OnMenuResult(4);          // the submenu's entry
    EXPECT_FLOAT_EQ(generator.params[kId].value, 1.0f);
    EXPECT_EQ(combobox->GetText(), "Sam");

    // The same choice again writes nothing.
    generator.params[kId].log.clear();
    combobox->OnMenuResult(4);
    // The gesture is still opened and closed around the unchanged choice; no value is logged
    // between the two.
    EXPECT_EQ(generator.params[kId].log, (std::vector<std::string>{"begin", "end"}));
}

struct RefusedAttributesCase
{
    // Used as the test's name, where GoogleTest accepts only letters, digits and underscores.
    const char* name;
    const char* attributes;
    const char* message;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ComboboxRefusal : public ComboboxWidget, public ::testing::WithParamInterface<RefusedAttributesCase>
{
};

// Every refusal names the component, and the order or the piece at fault.
TEST_P(ComboboxRefusal, SaysWhatIsWrong)
{
    try
    {
        Make(GetParam().attributes, 0.0f);
        ADD_FAILURE() << "accepted " << GetParam().attributes;
    }
    catch (const std::exception& e)
    {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the message may go on after the expected text.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
    }
}

// Five values allow the indices 0 to 4 and at most five pieces, which the six pieces and the index
// 5 overstep. A negative index is reported as an unsigned 32-bit number, so -1 appears in the
// message as 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ComboboxRefusal,
    ::testing::Values(
        RefusedAttributesCase{"OrderAndExclusion", R"(display-order="0_1" exclude-elements="Saw")",
                              "c: display-order and exclude-elements are not compatible"},
        RefusedAttributesCase{"TooManyPieces", R"(display-order="0_1_2_3_4_0")",
                              "display-order 0_1_2_3_4_0 attribute on component c not well formed (idxVstX_idxVstY_...)"},
        RefusedAttributesCase{"IndexBeyond", R"(display-order="0_5")",
                              "display-order attribute on component c out of order for indexParam 5"},
        RefusedAttributesCase{"NegativeIndex", R"(display-order="-1")",
                              "display-order attribute on component c out of order for indexParam 4294967295"},
        RefusedAttributesCase{"UnknownExcluded", R"(exclude-elements="Saw,Pulse")",
                              "c: exclude-elements: 'Pulse' not found in text array."},
        RefusedAttributesCase{"UnknownDisabled", R"(disable-elements="Pulse")",
                              "c: disable-elements: 'Pulse' not found in text array."},
        RefusedAttributesCase{"RenamedWithoutPair", R"(renamed-elements="Sine")", "c: renamed-elements badly formatted"},
        // The submenu's value 4 is in the main list already: no position left.
        RefusedAttributesCase{"SubmenuWithoutRoom", "",
                              "display-order 4 attribute on component c out of order for indexParam 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// As the standard conversion reads them: "2 " and "1x" are 2 and 1.
TEST_F(ComboboxWidget, OrderPiecesAreReadAsTheirLeadingNumber)
{
    auto combobox = Make(R"(display-order="2_1x_0")", 0.0f);
    const auto entries = combobox->GetMenuEntries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "Square");
    EXPECT_EQ(entries[1].text, "Saw");
}

// The height of the menu a combobox of that many values opens on the screen.
int OpenedMenuHeight(int values)
{
    FakeGenerator generator;
    auto& param = generator.params[1];
    param.discreteCount = values;
    for (int i = 1; i <= values; ++i)
        param.items.push_back(std::to_string(i));
    JuceTestSupport::XmlFragment xml(R"(<combobox title="Voices" param="voices"/>)");
    SShared shared;
    shared.generator = &generator;
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 1u; };
    std::unique_ptr<Combobox> combobox(dynamic_cast<Combobox*>(Combobox::Create(xml.Root(), "Voices", shared)));
    combobox->setBounds(100, 40, 60, 22);
    // On the desktop the combobox is a top-level component of its own. The search below relies on
    // that: any other showing desktop component is taken for the menu.
    combobox->addToDesktop(0);
    combobox->setVisible(true);
    combobox->ShowPopupMenu();
    juce::Component* menu = nullptr;
    JuceTestSupport::PumpMessagesUntil([&] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != combobox.get() && c->isShowing())
                menu = c;
        return menu != nullptr;
    });
    // The height is read before the menus are dismissed, because the menu component goes away with
    // them. If no menu appeared the result is -1, which the caller's checks for a positive height
    // catch.
    const int height = menu != nullptr ? menu->getHeight() : -1;
    juce::PopupMenu::dismissAllActiveMenus();
    // Waits until only the combobox is left on the desktop, so that a menu still closing is not
    // mistaken for the next call's menu.
    JuceTestSupport::PumpMessagesUntil([] { return juce::Desktop::getInstance().getNumComponents() <= 1; }, 2000);
    return height;
}

TEST(ComboboxMenu, LongListOpensInColumns)
{
    const int six = OpenedMenuHeight(6);
    const int many = OpenedMenuHeight(32);
    ASSERT_GT(six, 0);
    ASSERT_GT(many, 0);
    // 32 values in three columns of at most 12: twice the six's rows at most.
    EXPECT_LE(many, six * 2 + 10);
}

TEST_F(ComboboxWidget, NotDisplayedValueAndSteps)
{
    auto combobox = Make(R"(exclude-elements="Noise")", 0.75f);
    // 0.75 is index 3, "Noise", which is excluded and so has no display position.
    EXPECT_EQ(combobox->GetDisplayValue(), -1);
    combobox->RegisterSlotImpl("SetNextItem");
    combobox->RegisterSlotImpl("SwitchToIdx");
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry next, toIndex;
    ASSERT_TRUE(combobox->GetSlot("SetNextItem", next));
    // The cast must name the stored function type exactly, otherwise any_cast throws. Stepping on
    // from a value that is not displayed lands on the first entry, value 0.
    boost::any_cast<std::function<void()>>(next.value)();
    EXPECT_FLOAT_EQ(generator.params[kId].value, 0.0f);
    ASSERT_TRUE(combobox->GetSlot("SwitchToIdx", toIndex));
    boost::any_cast<std::function<void(int)>>(toIndex.value)(-3);
    EXPECT_FLOAT_EQ(generator.params[kId].value, 0.0f);
    // The slot takes the parameter's index, not a display position: 3 reaches the excluded "Noise"
    // at 0.75, whereas position 3 of the shown list would be the last value, 1.0.
    boost::any_cast<std::function<void(int)>>(toIndex.value)(3);
    EXPECT_FLOAT_EQ(generator.params[kId].value, 0.75f);
}

TEST_F(ComboboxWidget, BadAttributesAreRefused)
{
    for (const char* attributes : {R"(display-order="0_1" exclude-elements="Saw")", R"(exclude-elements="Organ")",
                                   R"(renamed-elements="Sine")", R"(display-order="0_1_2_3_4_0")"})
        EXPECT_THROW(Make(attributes, 0.0f), std::exception) << attributes;
}

TEST_F(ComboboxWidget, IconModeEntries)
{
    auto combobox = Make(R"(uses-icon="1" bg-active-color="FF204060" exclude-elements="Noise" item-height="30")", 0.5f);
    combobox->setBounds(0, 0, 100, 20);
    combobox->UpdateAfterChildrenLoading();
    const auto items = combobox->MakeIconItems();
    // Excluding "Noise" leaves four entries and also frees the position that the fixture's submenu
    // takes. The value 0.5 is index 2, so the third entry is the selected one and carries the
    // active colour.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2]->GetText(), "Square");
    EXPECT_TRUE(items[2]->mSelected);
    EXPECT_EQ(items[2]->mBackgroundColour.getARGB(), 0xFF204060u);
    EXPECT_FALSE(items[0]->mSelected);
    // Outside a menu an entry paints its background.
    items[2]->setBounds(0, 0, 100, 20);
    const juce::Image shown = items[2]->createComponentSnapshot(items[2]->getLocalBounds(), false, 1.0f);
    EXPECT_EQ(shown.getPixelAt(2, 2).getARGB(), 0xFF204060u);
    // "bg-active-color" is read only for icon mode.
    EXPECT_EQ(combobox->GetAttributesMap().At("item-height").getter(*combobox).To<int>(), 30);
}

// The face shows the drop-down glyph at its right end in the glyph colour.
TEST_F(ComboboxWidget, FaceShowsItsGlyph)
{
    JuceTestSupport::UseRepoResources();
    auto combobox = Make(R"(display-drop-down="1" drop-down-color="FFFF0000" exclude-elements="Noise")", 0.0f);
    combobox->setBounds(0, 0, 120, 24);
    combobox->UpdateAfterChildrenLoading();
    const auto area = combobox->GetGlyphArea();
    // The glyph gets a square as wide as the face is high, placed at the right end: 120 - 24 = 96.
    EXPECT_EQ(area, juce::Rectangle<int>(96, 0, 24, 24));
    const juce::Image shown = combobox->createComponentSnapshot(combobox->getLocalBounds(), false, 1.0f);
    int red = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = area.getX(); x < 120; ++x)
        {
            const auto pixel = shown.getPixelAt(x, y);
            // The bounds are loose because smoothed edges mix the glyph's red with the background.
            if (pixel.getRed() > 180 && pixel.getGreen() < 80)
                ++red;
        }
    EXPECT_GT(red, 10);
    // No red left of the glyph.
    for (int x = 0; x < area.getX() - 2; ++x)
        EXPECT_LT(shown.getPixelAt(x, 12).getRed(), 0xE0) << x;

    auto hidden = Make(R"(display-drop-down="0" drop-down-color="FFFF0000" exclude-elements="Noise")", 0.0f);
    EXPECT_TRUE(hidden->GetGlyphArea().isEmpty());
}

}  // namespace

namespace
{

TEST_F(ComboboxWidget, SetItemTextReplacesTheShownTextOfThatItem)
{
    // The value 0.5 selects index 2. Renaming item 1 must therefore leave the face alone, while
    // renaming item 2 changes it at once.
    auto combobox = Make(R"(exclude-elements="Noise")", 0.5f);
    EXPECT_EQ(combobox->GetText(), "Square");
    combobox->RegisterSlotImpl("SetItemText");
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(combobox->GetSlot("SetItemText", entry));
    auto slot = boost::any_cast<std::function<void(const std::string&, int)>>(entry.value);
    slot("Pulse", 1);
    EXPECT_EQ(combobox->GetText(), "Square");
    slot("Pulse", 2);
    EXPECT_EQ(combobox->GetText(), "Pulse");
    // The item is addressed by index and not by its former text, so it can be renamed again after
    // its first change.
    slot("PWM", 2);
    EXPECT_EQ(combobox->GetText(), "PWM");
}

}  // namespace
