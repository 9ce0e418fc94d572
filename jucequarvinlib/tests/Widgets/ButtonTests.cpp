// Buttons: the click filter and state machine, the toggle signals, and the
// parameter-bound button's two-way binding.
#include "Widgets/Button.h"
#include "Widgets/ButtonControlled.h"
#include "DeclarativeUI/UIBuilder.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

// One press and the button's two click filters. With neither filter set both kinds of press pass;
// with one set only its own kind does, so a popup press fails leftOnly and passes rightOnly. Both
// filters at once are not in the table, as such a button is refused when it is created.
struct ClickCase
{
    bool popup;
    bool leftOnly;
    bool rightOnly;
    bool accepted;
};

class ButtonClickFilter : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(ButtonClickFilter, Accepts)
{
    const auto& c = GetParam();
    EXPECT_EQ(Button::AcceptsClick(c.popup, c.leftOnly, c.rightOnly), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Filters, ButtonClickFilter,
                         ::testing::Values(ClickCase{false, false, false, true}, ClickCase{true, false, false, true},
                                           ClickCase{false, true, false, true}, ClickCase{true, true, false, false},
                                           ClickCase{false, false, true, false}, ClickCase{true, false, true, true}));

// Records what the button's signals say.
struct SignalLog
{
    // Connects to both signals and notes what they send, in order. The connected functions capture
    // this, so the log must stay where it is and outlive the last signal the button sends.
    explicit SignalLog(Button& button)
    {
        for (const char* name : {"ToggleStateChanged", "ToggleStatus"})
        {
            // The signal is registered before it is looked up. The entry then holds a pointer to
            // it, so connecting below reaches the signal the button fires and not a copy.
            button.RegisterSignalImpl(name);
            SSignalSlotEntry entry;
            button.GetSignal(name, entry);
            auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
            signal->connect([this, name](int v) { lines.push_back(std::string(name) + " " + std::to_string(v)); });
        }
    }
    std::vector<std::string> lines;
};

// The first call changes the state and sends both signals, the change first. The second finds the
// button already on and sends only ToggleStatus.
TEST(ButtonState, SameStateOnlyReportsStatus)
{
    Button button("b", true);
    SignalLog log(button);
    button.SetToggleState(true);
    button.SetToggleState(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ToggleStateChanged 1", "ToggleStatus 1", "ToggleStatus 1"}));
}

// The release decides. At x = 100 it is outside the 40 pixel wide button and leaves it off,
// although the press was inside; the same press with a release at (5, 5) turns it on.
TEST(ButtonState, ToggleFlipsOnReleaseInsideOnly)
{
    Button button("b", true);
    button.setBounds(0, 0, 40, 20);
    button.mouseDown(MouseAt(button, {5, 5}));
    button.mouseUp(MouseAt(button, {100, 5}));
    EXPECT_FALSE(button.GetToggleState());
    button.mouseDown(MouseAt(button, {5, 5}));
    button.mouseUp(MouseAt(button, {5, 5}));
    EXPECT_TRUE(button.GetToggleState());
}

// The attributes go into the button element as they stand. The expected hit is checked twice, on
// the button's own hitTest and on what the parent finds at that point.
struct HitCase
{
    const char* name;
    const char* attributes;
    bool hit;
};

class ButtonHit : public ::testing::TestWithParam<HitCase>
{
};

// Built as the builder builds it: a transparent face is no hit unless
// "alpha-hit-test"="0" makes the whole rectangle the button.
TEST_P(ButtonHit, FollowsTheFaceAndAlphaHitTest)
{
    JuceTestSupport::XmlFragment xml(std::string(R"(<button title="b" x="0" y="0" w="40" h="20" )") +
                                     GetParam().attributes + "/>");
    SShared shared;
    SmartComponent parent("parent");
    // The parent needs a size and has to be visible, since getComponentAt finds nothing in a
    // hidden or empty component.
    parent.setBounds(0, 0, 100, 100);
    parent.setVisible(true);
    std::unique_ptr<SmartComponent> button(Button::Create(xml.Root(), "b", shared));
    parent.addAndMakeVisible(*button);
    // The button is already in its parent when its attributes are read, and
    // UpdateAfterChildrenLoading comes last. The painting tests below keep the same order.
    SmartComponent::GetSmartComponentAttribute(xml.Root(), button.get(), shared);
    button->UpdateAfterChildrenLoading();
    EXPECT_EQ(button->hitTest(10, 10), GetParam().hit);
    EXPECT_EQ(parent.getComponentAt(10, 10) == button.get(), GetParam().hit);
    // The unique_ptr owns the button, not the parent, so the button leaves the parent here before
    // the unique_ptr deletes it.
    parent.removeChildComponent(button.get());
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ButtonHit,
    ::testing::Values(HitCase{"DefaultFace", "", true}, HitCase{"OpaqueFace", R"(bg-color="FF202020")", true},
                      HitCase{"TransparentFace", R"(bg-color="00000000")", false},
                      HitCase{"TransparentFaceWholeRectangle", R"(bg-color="00000000" alpha-hit-test="0")", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A disabled button drawn as text alone (a clear face, no picture) keeps its
// clear face: no dark patch under the label, which takes its disabled colour
// at full strength, or its own colour at half strength without one.
TEST(ButtonPainting, ADisabledTextOnlyButtonVeilsNoBox)
{
    struct Case
    {
        const char* attributes;
        int minAlpha;  // of the label's most opaque pixel
        int maxAlpha;
    };
    // The first case expects almost full alpha. The second expects half of 255, about 128, which
    // lies inside 40 to 160; a label drawn at full strength would go over that upper limit.
    const Case cases[] = {
        {R"(text-color="FF808080" text-disable-color="FFFF0000")", 230, 255},
        {R"(text-color="FFFF0000")", 40, 160},
    };
    for (const Case& c : cases)
    {
        JuceTestSupport::XmlFragment xml(std::string(R"(<button title="b" x="0" y="0" w="60" h="24" text="MMMMMM" bg-color="00000000" )") +
                                         c.attributes + "/>");
        SShared shared;
        SmartComponent parent("parent");
        parent.setBounds(0, 0, 100, 100);
        std::unique_ptr<SmartComponent> button(Button::Create(xml.Root(), "b", shared));
        parent.addAndMakeVisible(*button);
        SmartComponent::GetSmartComponentAttribute(xml.Root(), button.get(), shared);
        button->UpdateAfterChildrenLoading();
        button->setEnabled(false);
        // The snapshot starts out clear, so the alpha of a pixel shows what the button itself
        // painted there.
        const juce::Image image = button->createComponentSnapshot(button->getLocalBounds(), false);
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0) << c.attributes << ": a veil over the clear face";
        // Looks for the strongest pixel, since the soft edges of the letters have less alpha than
        // the colour they are drawn in. The search starts from alpha 0, so a label that is not
        // drawn at all fails the lower limit.
        juce::Colour label(0u);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > label.getAlpha())
                    label = image.getPixelAt(x, y);
        EXPECT_GE(label.getAlpha(), c.minAlpha) << c.attributes;
        EXPECT_LE(label.getAlpha(), c.maxAlpha) << c.attributes;
        // getPixelAt gives the colour without the alpha multiplied in, so a red label keeps a red
        // above 200 even at half strength.
        EXPECT_GT(label.getRed(), 200) << c.attributes << ": the label is red";
        parent.removeChildComponent(button.get());
    }
}

// A disabled label is drawn in "text-disable-color".
TEST(ButtonPainting, DisabledLabelTakesTheDisableTextColour)
{
    // Green while enabled and red while disabled, on a black face: the two channels that are
    // compared below belong to the label alone.
    JuceTestSupport::XmlFragment xml(
        R"(<button title="b" x="0" y="0" w="60" h="24" text="MMMMMM" bg-color="FF000000" text-color="FF00FF00" text-disable-color="FFFF0000"/>)");
    SShared shared;
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    std::unique_ptr<SmartComponent> button(Button::Create(xml.Root(), "b", shared));
    parent.addAndMakeVisible(*button);
    SmartComponent::GetSmartComponentAttribute(xml.Root(), button.get(), shared);
    button->UpdateAfterChildrenLoading();
    // Returns how far red leads green and how far green leads red, each at the pixel where the
    // lead is greatest. Black, white and grey pixels have no lead, so the face and the neutral
    // edges of the letters leave both numbers at 0.
    const auto reddest = [&] {
        const juce::Image image = button->createComponentSnapshot(button->getLocalBounds(), false);
        int red = 0, green = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                red = std::max(red, static_cast<int>(c.getRed()) - c.getGreen());
                green = std::max(green, static_cast<int>(c.getGreen()) - c.getRed());
            }
        return std::make_pair(red, green);
    };
    const auto enabled = reddest();
    EXPECT_GT(enabled.second, 100);
    EXPECT_LT(enabled.first, 20);
    button->setEnabled(false);
    const auto disabled = reddest();
    EXPECT_GT(disabled.first, 40);
    EXPECT_LT(disabled.second, 20);
    parent.removeChildComponent(button.get());
}

// Under the debug window an Alt-click selects a button without pressing it.
TEST(ButtonState, AltClickUnderInspectionLeavesTheStateAlone)
{
    Button button("b", true);
    button.setBounds(0, 0, 40, 20);
    const juce::ModifierKeys alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    button.SetDebugInspection(true);
    button.mouseDown(MouseAt(button, {5, 5}, alt));
    button.mouseUp(MouseAt(button, {5, 5}, alt));
    EXPECT_FALSE(button.GetToggleState());
    // The same Alt-click once more without inspection: Alt by itself does not keep a button from
    // being pressed.
    button.SetDebugInspection(false);
    button.mouseDown(MouseAt(button, {5, 5}, alt));
    button.mouseUp(MouseAt(button, {5, 5}, alt));
    EXPECT_TRUE(button.GetToggleState());
}

// A page's colour constants serve the state colours as they serve "bg-color".
TEST(ButtonState, StateColoursTakeColourConstants)
{
    JuceTestSupport::XmlFragment xml(R"(<button title="b" bg-active-color="PART_ACCENT" text-color-hover="FF102030"/>)");
    SShared shared;
    // The constant has to be in the shared map before GetToggleAttribute reads the XML, as the
    // name is looked up there. A plain hex value such as FF102030 needs no entry.
    shared.colourConstants["PART_ACCENT"] = 0xFFE8A33Du;
    const auto record = Button::GetToggleAttribute(xml.Root(), shared);
    EXPECT_EQ(record.backgroundActive, 0xFFE8A33Du);
    EXPECT_EQ(record.textColourHover, 0xFF102030u);
}

// A label that is a symbol needs the face the XML names ("font"): drawn in
// the default face the glyph is an empty box.
TEST(ButtonLook, TheLabelIsDrawnInTheFaceTheXmlNames)
{
    // The face is found through the resources, so their folders must be set before a button asks
    // for it.
    JuceTestSupport::UseRepoResources();
    // Draws the same symbol at the same size with a button of its own each time; an empty face
    // name leaves the default in place, so the face is the only difference between two pictures.
    const auto draw = [](const std::string& face) {
        Button button("Sort", false);
        button.setBounds(0, 0, 30, 22);
        if (!face.empty())
            button.SetFontFace(face);
        button.SetText("\xEF\x83\x97");
        return button.createComponentSnapshot(button.getLocalBounds());
    };
    const juce::Image plain = draw("");
    const juce::Image glyph = draw("fontawesome-webfont.ttf");
    // One differing pixel is enough and ends both loops. The test shows that the named face has an
    // effect, not what the symbol looks like.
    bool differs = false;
    for (int y = 0; y < plain.getHeight() && !differs; ++y)
        for (int x = 0; x < plain.getWidth() && !differs; ++x)
            differs = plain.getPixelAt(x, y) != glyph.getPixelAt(x, y);
    EXPECT_TRUE(differs);
}

// A monostable button is on from the press to the release, wherever the release happens. Here it
// comes at x = 100, outside the 40 pixels, and still turns the button off; a toggling button would
// have ignored it.
TEST(ButtonState, MomentaryIsOnWhilePressed)
{
    JuceTestSupport::XmlFragment xml(R"(<button title="m" monostable="1"/>)");
    SShared shared;
    std::unique_ptr<SmartComponent> component(Button::Create(xml.Root(), "m", shared));
    // The cast is to a reference, so a component of another type throws here and fails the test
    // instead of leaving a null pointer.
    auto& button = dynamic_cast<Button&>(*component);
    button.setBounds(0, 0, 40, 20);
    button.mouseDown(MouseAt(button, {5, 5}));
    EXPECT_TRUE(button.GetToggleState());
    button.mouseUp(MouseAt(button, {100, 5}));
    EXPECT_FALSE(button.GetToggleState());
}

// OFF is set after creation and is nowhere in the XML, so the button has to remember the text it
// showed when it went on in order to bring it back.
TEST(ButtonState, ActiveTextRestoresTheTextShownBefore)
{
    JuceTestSupport::XmlFragment xml(R"(<button title="t" text-active="ON"/>)");
    SShared shared;
    std::unique_ptr<SmartComponent> component(Button::Create(xml.Root(), "t", shared));
    auto& button = dynamic_cast<Button&>(*component);
    button.SetText("OFF");
    button.SetToggleState(true);
    EXPECT_EQ(button.GetText(), "ON");
    button.SetToggleState(false);
    EXPECT_EQ(button.GetText(), "OFF");
}

TEST(ButtonState, HoverImageSlotForcesTheHoverLook)
{
    Button button("b", true);
    SSignalSlotEntry entry;
    ASSERT_TRUE(button.GetSlot("DisplayHoverImage", entry));
    // The entry holds the slot as a std::function of exactly this type; any_cast throws when the
    // type differs in any way. The tests further down fetch the hover slot the same way, to get
    // the hover look without a real pointer.
    auto slot = boost::any_cast<std::function<void(int)>>(entry.value);
    EXPECT_FALSE(button.IsHovered());
    slot(1);
    EXPECT_TRUE(button.IsHovered());
    slot(0);
    EXPECT_FALSE(button.IsHovered());
}

// Builds pages that have no bound parameters: it hands out no parameter controller, so the pages
// in these tests hold plain buttons only.
class PlainBuilder : public UIBuilder
{
public:
    explicit PlainBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
};

// Under the pointer a tab takes "hover-color" while off and
// "hover-active-color" while on, as the XML gives them.
TEST(ButtonLook, HoverBackgroundFollowsTheState)
{
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Write("tab_gui.xml", R"(<rootnode><components x="0" y="0" w="100" h="40">
  <button title="Tab" x="0" y="0" w="84" h="28" bg-color="FF2A2D35" bg-active-color="FF1E63B5"
          hover-color="FF343843" hover-active-color="FF2672CC"/>
</components></rootnode>)");
    // Declared before the builder, which is given its address, so that it is destroyed after the
    // builder.
    SmartComponent root("View Component");
    PlainBuilder builder(&root);
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    auto* tab = dynamic_cast<Button*>(builder.FindWidget("Tab"));
    ASSERT_NE(tab, nullptr);
    SSignalSlotEntry entry;
    ASSERT_TRUE(tab->GetSlot("DisplayHoverImage", entry));
    auto hover = boost::any_cast<std::function<void(int)>>(entry.value);
    // Paints the tab anew at each call and reads the middle of its 84 by 28 pixels. The tab has no
    // text, so the bare face is there and its colour can be compared exactly.
    const auto centre = [tab] { return tab->createComponentSnapshot(tab->getLocalBounds()).getPixelAt(42, 14).getARGB(); };
    EXPECT_EQ(centre(), 0xFF2A2D35u);
    hover(1);
    EXPECT_EQ(centre(), 0xFF343843u);
    // The hover is still forced, so the change of state alone has to swap one hover colour for the
    // other.
    tab->SetToggleState(true);
    EXPECT_EQ(centre(), 0xFF2672CCu);
    hover(0);
    EXPECT_EQ(centre(), 0xFF1E63B5u);
    // The tab is still on, so the active hover colour is the one it must not show once disabled.
    tab->setEnabled(false);
    hover(1);
    EXPECT_NE(centre(), 0xFF2672CCu) << "a disabled button shows no hover";
}

// Each element has one reason to be refused: two click filters that shut each other out, an active
// background whose alpha is 00, and a picture that cannot be loaded. Create has to throw for each,
// so a page never gets such a button.
TEST(ButtonAttributes, RefusedCombinations)
{
    SShared shared;
    for (const char* text : {R"(<button title="x" left-click-only="1" right-click-only="1"/>)",
                             R"(<button title="x" bg-active-color="00FFFFFF"/>)",
                             R"(<button title="x" img-on="images/none.png"/>)"})
    {
        JuceTestSupport::UseRepoResources();
        JuceTestSupport::XmlFragment xml(text);
        EXPECT_THROW(std::unique_ptr<SmartComponent>(Button::Create(xml.Root(), "x", shared)), std::exception) << text;
    }
}

// count is the number of discrete values, 0 for a parameter that has none. Without discrete values
// no exact match is needed: 0.01 shows on although onValue is 1, while 0 and -2 show off. With
// three values only the matching one is on, so 1.0 is off when onValue is 0.5.
struct MatchCase
{
    float value;
    float onValue;
    int32_t count;
    bool on;
};

class BoundButtonMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(BoundButtonMatch, ShowsOn)
{
    const auto& c = GetParam();
    EXPECT_EQ(ButtonControlled::MatchesOn(c.value, c.onValue, c.count), c.on);
}

INSTANTIATE_TEST_SUITE_P(Values, BoundButtonMatch,
                         ::testing::Values(MatchCase{0.0f, 1.0f, 0, false}, MatchCase{0.01f, 1.0f, 0, true},
                                           MatchCase{0.5f, 0.5f, 3, true}, MatchCase{1.0f, 0.5f, 3, false},
                                           MatchCase{-2.0f, 1.0f, 0, false}));

// Value 2 is the last of three discrete values, 0, 1 and 2, and so 2 / (3 - 1) = 1.0 on the
// parameter's 0 to 1 scale. That is what the click must write; 0.5, the middle value, must turn
// the button off again.
TEST(BoundButton, ClickWritesAndParameterFollows)
{
    FakeGenerator generator;
    // Set before Create, which checks the discrete attributes against this count and throws when
    // the parameter has no discrete values.
    generator.params[3].discreteCount = 3;
    JuceTestSupport::XmlFragment xml(R"(<buttoncontrolled title="solo" param="Mix Mode" state-on-discrete-value="2"/>)");
    SShared shared;
    shared.generator = &generator;
    // Whatever name is asked for, the answer is 3, so the button is bound to the fake's entry 3.
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 3u; };
    std::unique_ptr<SmartComponent> component(ButtonControlled::Create(xml.Root(), "solo", shared));
    auto& button = dynamic_cast<ButtonControlled&>(*component);
    button.setBounds(0, 0, 40, 20);
    button.UpdateAfterChildrenLoading();
    EXPECT_FALSE(button.GetToggleState());

    button.mouseDown(MouseAt(button, {5, 5}));
    button.mouseUp(MouseAt(button, {5, 5}));
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_FLOAT_EQ(generator.params[3].value, 1.0f);
    // The click must open the edit before anything else is logged and close it last, so that the
    // write falls inside one begin and end pair.
    EXPECT_EQ(generator.params[3].log.front(), "begin");
    EXPECT_EQ(generator.params[3].log.back(), "end");

    // A change that comes from the parameter's side, without a click; the button has to follow it
    // in both directions.
    generator.Change(3, 0.5f);
    EXPECT_FALSE(button.GetToggleState());
    generator.Change(3, 1.0f);
    EXPECT_TRUE(button.GetToggleState());
}

// Attributes that Create must refuse for a parameter with discreteCount values. The message is the
// start of the expected error, including the button's title, so that the author of a page can find
// the element.
struct RefusedSideCase
{
    const char* name;
    const char* attributes;
    int32_t discreteCount;
    const char* message;
};

class BoundButtonRefusal : public ::testing::TestWithParam<RefusedSideCase>
{
};

TEST_P(BoundButtonRefusal, NamesTheButtonAndTheAttribute)
{
    const RefusedSideCase& c = GetParam();
    FakeGenerator generator;
    generator.params[3].discreteCount = c.discreteCount;
    JuceTestSupport::XmlFragment xml(std::string(R"(<buttoncontrolled title="solo" param="Mix Mode" )") + c.attributes +
                                     "/>");
    SShared shared;
    shared.generator = &generator;
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 3u; };
    try
    {
        std::unique_ptr<SmartComponent> component(ButtonControlled::Create(xml.Root(), "solo", shared));
        // Reached only when Create returns without throwing, which is the failure this test looks
        // for.
        ADD_FAILURE() << "accepted " << c.attributes;
    }
    catch (const std::exception& e)
    {
        // rfind with position 0 can match only at the very start and then returns 0. The error has
        // to begin with the message, and whatever follows it does not matter.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
}

// The first two cases name one side both ways. The next two ask for a discrete value where the
// count is 0. In the last, three values have the indexes 0 to 2, so 3 is one past the end.
INSTANTIATE_TEST_SUITE_P(
    Sides, BoundButtonRefusal,
    ::testing::Values(
        RefusedSideCase{"Exclusive", R"(state-on-value="1" state-on-discrete-value="1")", 3,
                        "buttoncontrolled solo: state-on-value and state-on-discrete-value are exclusive."},
        RefusedSideCase{"ExclusiveOff", R"(state-off-value="0" state-off-discrete-value="0")", 3,
                        "buttoncontrolled solo: state-off-value and state-off-discrete-value are exclusive."},
        RefusedSideCase{"NotDiscreteOn", R"(state-on-discrete-value="1")", 0,
                        "buttoncontrolled solo: can't use state-on-discrete-value with non-discrete parameter.param"},
        RefusedSideCase{"NotDiscreteOff", R"(state-off-discrete-value="1")", 0,
                        "buttoncontrolled solo: can't use state-off-discrete-value with non-discrete parameter param"},
        RefusedSideCase{"OutOfRange", R"(state-on-discrete-value="3")", 3,
                        "buttoncontrolled solo: using state-on-discrete-value=\"3\" but param has 3 discrete values."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// The text is what the slot receives, and shown is the label's colour afterwards in the state
// given by on.
struct TextColourSlotCase
{
    const char* name;
    const char* slot;
    const char* text;
    bool on;
    juce::uint32 shown;
};

class ButtonTextColourSlot : public ::testing::TestWithParam<TextColourSlotCase>
{
};

TEST_P(ButtonTextColourSlot, SetsTheStateColour)
{
    const auto& c = GetParam();
    Button button("b", true);
    // The state is set first because GetTextColour answers for the state the button is in; a
    // colour written for the other state would not show.
    button.SetToggleState(c.on);
    // These slots have to be registered by name before they are fetched, while DisplayHoverImage
    // is fetched in the other tests without this step.
    ASSERT_TRUE(button.RegisterSlotImpl(c.slot));
    SSignalSlotEntry entry;
    ASSERT_TRUE(button.GetSlot(c.slot, entry));
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)(c.text);
    EXPECT_EQ(button.GetTextColour(), c.shown);
}

// The text is read as a hex number. Leading blanks and 0x are skipped, reading stops at the first
// character that is no hex digit, and the low 32 bits are kept, so 12ff00ff00 gives FF00FF00. Text
// without a digit at its start and a number that is too large both end as 00FFFFFF, a fully clear
// white.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTextColourSlot,
    ::testing::Values(TextColourSlotCase{"ActiveGreen", "SetTextColorActive", "ff00ff00", true, 0xFF00FF00u},
                      TextColourSlotCase{"PrefixAndBlanks", "SetTextColorInactive", "  0xff102030", false, 0xFF102030u},
                      TextColourSlotCase{"StopsAtNonDigit", "SetTextColorInactive", "ff0000ffzz", false, 0xFF0000FFu},
                      TextColourSlotCase{"NotANumber", "SetTextColorInactive", "green", false, 0x00FFFFFFu},
                      TextColourSlotCase{"LowBitsOfWideNumber", "SetTextColorInactive", "12ff00ff00", false,
                                         0xFF00FF00u},
                      TextColourSlotCase{"TooLarge", "SetTextColorActive", "1ffffffffffffffffff", true, 0x00FFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// Buttons built from one XML page, as the editor builds them.
class ButtonPage : public ::testing::Test
{
protected:
    // Puts the elements into a page of 300 by 200 and builds it. The resources come first because
    // the pages name pictures from them. A failure is reported here with the builder's error, and
    // the result is returned so that the test can stop before it uses buttons that do not exist.
    bool Build(const std::string& components)
    {
        JuceTestSupport::UseRepoResources();
        const std::string file = folder.Write("buttons_gui.xml", R"(<rootnode><components x="0" y="0" w="300" h="200">)" +
                                                                     components + "</components></rootnode>");
        const bool built = builder.BuildUI(file, "", false);
        EXPECT_TRUE(built) << builder.GetLastError();
        return built;
    }
    // Gives null when the page has no widget of that name and also when the widget is not a
    // Button.
    Button* Find(const char* name) { return dynamic_cast<Button*>(builder.FindWidget(name)); }
    static juce::Image Shown(Button& button) { return button.createComponentSnapshot(button.getLocalBounds(), false); }
    // Presses and releases at (5, 5), so a button clicked this way has to cover that point; a
    // release outside would not toggle it.
    static void Click(Button& button, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        button.mouseDown(MouseAt(button, {5, 5}, mods));
        button.mouseUp(MouseAt(button, {5, 5}, mods));
    }
    // How far the pixels of an area are from a colour, summed.
    static int64_t Distance(const juce::Image& image, juce::Rectangle<int> area, juce::Colour from)
    {
        // Alpha is left out, so 0 means that red, green and blue all agree. One pixel adds at most
        // 3 * 255 = 765.
        int64_t sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                sum += std::abs(c.getRed() - from.getRed()) + std::abs(c.getGreen() - from.getGreen()) +
                       std::abs(c.getBlue() - from.getBlue());
            }
        return sum;
    }

    // The order of these three matters. They are destroyed from last to first: the builder goes
    // before the root it was given, and the folder with the page's files goes last.
    JuceTestSupport::TempFolder folder;
    SmartComponent root{"View Component"};
    PlainBuilder builder{&root};
};

// "text-glow-active" lights the label's halo with the state and
// "inner-shadow-active" gives the outline its lit shadow, as the demo's
// filter modes use them.
TEST_F(ButtonPage, GlowAndInnerShadowFollowTheState)
{
    // Both buttons share this look and differ only in text-glow-active, so whatever sets their
    // labels apart is the halo.
    const std::string look = R"(w="60" h="24" text="MM" text-color="FFFFFFFF" bg-color="FF15161A"
        bg-active-color="FF1E63B5" fontsize="11" border="1" border-color="FF2A2D35" inner-shadow-radius="4"
        inner-shadow="linear-backlight" inner-shadow-active="downpos")";
    ASSERT_TRUE(Build(R"(<button title="Glow" x="0" y="0" text-glow-active="1" )" + look + "/>" +
                      R"(<button title="Plain" x="0" y="40" )" + look + "/>"));
    Button* glow = Find("Glow");
    Button* plain = Find("Plain");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(plain, nullptr);
    // The attribute map gives the shadow as a number: 2 is linear-backlight and 0 is downpos.
    const auto shadow = [](Button& b) { return b.GetAttributesMap().At("inner-shadow").getter(b).ToInt(); };
    const auto glowing = [](Button& b) { return b.GetAttributesMap().At("text-glow").getter(b).ToBool(); };
    EXPECT_EQ(shadow(*glow), 2) << "linear-backlight while off";
    EXPECT_FALSE(glowing(*glow));
    Click(*glow);
    // The plain button is switched on as well, so that both have the same active background when
    // their pictures are compared.
    Click(*plain);
    ASSERT_TRUE(glow->GetToggleState());
    EXPECT_EQ(shadow(*glow), 0) << "downpos while on";
    EXPECT_TRUE(glowing(*glow));
    EXPECT_FALSE(glowing(*plain));
    const juce::Colour lit(0xFF1E63B5u);
    // The area around the letters. The white letters are equally far from the face colour on both
    // buttons, so the extra distance of more than 200 comes from the halo between and around them.
    const juce::Rectangle<int> label(8, 6, 44, 12);
    EXPECT_GT(Distance(Shown(*glow), label, lit), Distance(Shown(*plain), label, lit) + 200) << "no halo";
    // The lit shadow darkens the face inside the outline, not its middle.
    const juce::Image on = Shown(*glow);
    EXPECT_LT(on.getPixelAt(2, 12).getBrightness(), on.getPixelAt(10, 12).getBrightness());
    // Switched off again, the button must return to the look it had before, not keep the lit one.
    Click(*glow);
    EXPECT_EQ(shadow(*glow), 2);
    EXPECT_FALSE(glowing(*glow));
}

// The label keeps to the text box and the size the XML gives.
TEST_F(ButtonPage, LabelTakesTheTextBoxOfTheXml)
{
    // Boxed has its text in the right half, from x = 60 on, at size 24; Free takes the defaults.
    // Both have white letters on black, so a bright pixel is part of a letter.
    ASSERT_TRUE(Build(R"(<button title="Boxed" x="0" y="0" w="120" h="40" text="MMM" text-color="FFFFFFFF"
        bg-color="FF000000" text-x="60" text-w="60" fontsize="24"/>
      <button title="Free" x="0" y="50" w="120" h="40" text="MMM" text-color="FFFFFFFF" bg-color="FF000000"/>)"));
    // Counts the rows from the first to the last one that has a pixel brighter than half, with any
    // gap between them included. The start values, the image's height and -1, make the first
    // bright pixel set both ends; if bottom stays at -1 nothing is lit and the answer is 0.
    const auto litRows = [](const juce::Image& image, juce::Rectangle<int> area) {
        int top = image.getHeight(), bottom = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom < 0 ? 0 : bottom - top + 1;
    };
    const juce::Image boxed = Shown(*Find("Boxed"));
    // Covers the columns 0 to 57, which end two pixels before the text box.
    EXPECT_EQ(litRows(boxed, {0, 0, 58, 40}), 0) << "the label left its box";
    EXPECT_GT(litRows(boxed, {60, 0, 60, 40}), 0);
    const juce::Image free = Shown(*Find("Free"));
    // The letters are the same, so only the font size can make the boxed label taller; it has to
    // gain more than three rows.
    EXPECT_GT(litRows(boxed, {60, 0, 60, 40}), litRows(free, {0, 0, 120, 40}) + 3) << "fontsize 24 is not used";
}

// Vector state pictures are drawn in the text colour, one per state, as
// the demo's level link shows them.
TEST_F(ButtonPage, VectorStatePicturesTakeTheTextColour)
{
    // Text colour green, disabled text colour blue, face black: the channel that is bright in the
    // middle tells which of them the picture was drawn in.
    ASSERT_TRUE(Build(R"(<button title="Link" x="0" y="0" w="34" h="18" img-off="images/link_off.svg"
        img-on="images/link_on.svg" bg-color="FF000000" text-color="FF00FF00" text-disable-color="FF0000FF"/>)"));
    Button* link = Find("Link");
    ASSERT_NE(link, nullptr);
    // The top of the middle: the links meet there only when they are closed.
    const auto middle = [&] { return Shown(*link).getPixelAt(17, 5); };
    // Off, the links are open and the black face shows at that point.
    EXPECT_LT(middle().getGreen(), 100);
    Click(*link);
    ASSERT_TRUE(link->GetToggleState());
    EXPECT_GT(middle().getGreen(), 150);
    EXPECT_LT(middle().getRed(), 60);
    link->setEnabled(false);
    // Disabled: the disabled text colour, under the veil of a disabled button.
    const juce::Colour veiled = juce::Colour(0xFF0000FFu).overlaidWith(link->GetDisableColour());
    // The expected colour is calculated and the shown one is painted, so each channel may differ
    // by up to 8.
    EXPECT_NEAR(middle().getBlue(), veiled.getBlue(), 8) << middle().toDisplayString(true);
    EXPECT_NEAR(middle().getGreen(), veiled.getGreen(), 8) << middle().toDisplayString(true);
}

// Two buttons showing one vector file: each draws its black in its own text
// colour, and the file's white stays white for both.
TEST_F(ButtonPage, ButtonsSharingAVectorPictureKeepItsOtherColours)
{
    // The left half is black and the right half white. The pixel at (5, 5) lies in the part that
    // takes the text colour, the one at (15, 5) in the part that must not.
    folder.Write("two_tone.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"
        viewBox="0 0 20 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/>
        <rect x="10" y="0" width="10" height="10" fill="#FFFFFF"/></svg>)");
    auto* resources = Quarvin::Resources::GetInstance();
    // The buttons name the file without a folder, so the temporary folder has to be among the
    // resource paths while the page is built.
    resources->AddNewResourcesPath(folder.Path());
    const bool built = Build(R"(<button title="White" x="0" y="0" w="20" h="10" img-off="two_tone.svg"
        text-color="FFFFFFFF"/><button title="Red" x="0" y="20" w="20" h="10" img-off="two_tone.svg"
        text-color="FFFF0000"/>)");
    // Set back before the ASSERT, which can leave the test early. The Resources object is shared
    // by the whole test program, and UseRepoResources does its work only once, so it would not
    // restore the folder for later tests.
    resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
    ASSERT_TRUE(built);
    Button* white = Find("White");
    Button* red = Find("Red");
    ASSERT_NE(white, nullptr);
    ASSERT_NE(red, nullptr);
    // White is drawn before Red in both rounds. The second round therefore paints White after Red
    // has used the same file, and would show a colour that one button had left behind for the
    // other.
    for (int round = 0; round < 2; ++round)
    {
        const juce::Image whiteShown = Shown(*white);
        const juce::Image redShown = Shown(*red);
        EXPECT_EQ(whiteShown.getPixelAt(5, 5).getARGB(), 0xFFFFFFFFu) << round;
        EXPECT_EQ(whiteShown.getPixelAt(15, 5).getARGB(), 0xFFFFFFFFu) << round;
        EXPECT_EQ(redShown.getPixelAt(5, 5).getARGB(), 0xFFFF0000u) << round;
        EXPECT_EQ(redShown.getPixelAt(15, 5).getARGB(), 0xFFFFFFFFu) << "the file's white took a text colour, round "
                                                                     << round;
    }
}

// Under the pointer a picture takes the hover colour in its own shape.
TEST_F(ButtonPage, HoverTintsTheShapeOfABitmapPicture)
{
    ASSERT_TRUE(Build(R"(<button title="Face" x="0" y="0" w="40" h="20" img-off="images/button_off.png"
        img-on="images/button_on.png" hover-color="FFFF0000" monostable="1"/>)"));
    Button* face = Find("Face");
    ASSERT_NE(face, nullptr);
    SSignalSlotEntry entry;
    ASSERT_TRUE(face->GetSlot("DisplayHoverImage", entry));
    auto hover = boost::any_cast<std::function<void(int)>>(entry.value);
    const juce::Image plain = Shown(*face);
    // The pixel must not be red already, and the left half must be clear before the hover;
    // otherwise the checks below would say nothing about the tint.
    ASSERT_NE(plain.getPixelAt(20, 10).getARGB(), 0xFFFF0000u);
    // Inside the button's rounded outline, where a tint of the whole button would show.
    ASSERT_EQ(plain.getPixelAt(10, 10).getAlpha(), 0) << "the picture's left half is clear";
    hover(1);
    const juce::Image hovered = Shown(*face);
    EXPECT_EQ(hovered.getPixelAt(20, 10).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(hovered.getPixelAt(10, 10).getAlpha(), 0) << "the tint left the picture's shape";
    // The hover is still forced at this point, so disabling the button has to take the tint away
    // without any help.
    face->setEnabled(false);
    EXPECT_NE(Shown(*face).getPixelAt(20, 10).getARGB(), 0xFFFF0000u) << "a disabled button shows no hover";
}

// The mouse's own moves over the window bring the hover picture and leave it.
TEST_F(ButtonPage, TheMouseOverTheButtonShowsItsHoverPicture)
{
    // Ref shows as its normal picture the one Face has for hovering. Comparing the two buttons
    // tells which picture Face shows without writing down any of the pictures' colours.
    ASSERT_TRUE(Build(R"(<button title="Face" x="0" y="0" w="40" h="20" img-off="images/button_off.png"
        img-hover-off="images/button_on.png"/>
        <button title="Ref" x="100" y="0" w="40" h="20" img-off="images/button_on.png"/>)"));
    Button* face = Find("Face");
    Button* ref = Find("Ref");
    ASSERT_NE(face, nullptr);
    ASSERT_NE(ref, nullptr);
    juce::Component* window = face->getTopLevelComponent();
    // Only a component on the desktop has a peer, and the mouse events below are sent through the
    // peer.
    window->addToDesktop(0);
    window->setVisible(true);
    juce::ComponentPeer* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    // Takes a point in Face's own coordinates and converts it to those of the window, which the
    // peer expects. The modifiers are empty, so no mouse button is held and the event is a plain
    // move.
    const auto move = [peer, face](int x, int y) {
        const auto at = peer->getComponent().getLocalPoint(face, juce::Point<int>(x, y)).toFloat();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    const auto pixel = [](Button& button) { return Shown(button).getPixelAt(30, 10).getARGB(); };
    const uint32_t plain = pixel(*face);
    ASSERT_NE(plain, pixel(*ref)) << "the two pictures differ there";
    move(30, 10);
    EXPECT_EQ(pixel(*face), pixel(*ref)) << "the hover picture";
    // Face ends at x = 40 and Ref starts at 100, so this point is over neither button.
    move(60, 10);
    EXPECT_EQ(pixel(*face), plain);
    window->removeFromDesktop();
}

// Pressed through the window's own mouse input, with the other button (a
// left-click-only button keeps its state), and shown from its buffered
// image, which only takes the areas repainted: the press itself takes the
// tint away and the release brings it back. (The hover is forced: the
// display's pointer is left where it is.)
TEST_F(ButtonPage, APicturesHoverTintGoesWhileTheButtonIsHeld)
{
    // Both states name the same picture, so switching the button on changes nothing at the tested
    // pixel and the green there can only be the hover tint.
    ASSERT_TRUE(Build(R"(<button title="Face" x="0" y="0" w="40" h="20" img-off="images/button_off.png"
        img-on="images/button_off.png" hover-active-color="FF00FF00" left-click-only="1"/>)"));
    Button* face = Find("Face");
    ASSERT_NE(face, nullptr);
    Click(*face);
    ASSERT_TRUE(face->GetToggleState());
    SSignalSlotEntry entry;
    ASSERT_TRUE(face->GetSlot("DisplayHoverImage", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    face->setBufferedToImage(true);
    root.setBounds(0, 0, 300, 200);
    root.addToDesktop(0);
    root.setVisible(true);
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    // Sends one mouse event at (20, 10), a point on Face. The modifiers carry the buttons held,
    // and a change in them from one event to the next is what makes a press or a release.
    const auto pointer = [peer](juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {20.0f, 10.0f}, mods, 1.0f, 0.0f,
                               juce::Time::currentTimeMillis());
    };
    // Whatever fails below, the mouse input is not left held.
    struct Release
    {
        // Called from the destructor, so it also runs when an ASSERT returns early. It still uses
        // the peer at that moment, which is why root stays on the desktop to the end of the test.
        std::function<void()> release;
        ~Release() { release(); }
    } release{[&] { pointer(juce::ModifierKeys()); }};
    // Through its parent: only a parent paints a child from its buffer.
    const auto middle = [&] { return root.createComponentSnapshot({20, 10, 1, 1}).getPixelAt(0, 0).getARGB(); };
    // A first event with no button held puts the pointer on Face, so that the next one is seen as
    // a press.
    pointer(juce::ModifierKeys());
    ASSERT_EQ(middle(), 0xFF00FF00u);
    pointer(juce::ModifierKeys::rightButtonModifier);
    // Makes sure that the press reached Face through the window; without it the next check could
    // fail or pass for another reason.
    ASSERT_TRUE(face->isMouseButtonDown());
    EXPECT_NE(middle(), 0xFF00FF00u) << "the held button kept its tint";
    pointer(juce::ModifierKeys());
    // The press came from the right button and left-click-only refused it, so the button is still
    // on and the active hover colour is the one to come back.
    ASSERT_TRUE(face->GetToggleState());
    EXPECT_EQ(middle(), 0xFF00FF00u) << "the released button lost its tint";
}

// A button made in code manages no background: on or off, the pointer
// brings the drawable's hover colour.
TEST_F(ButtonPage, ACodeMadeOnButtonKeepsItsHoverColour)
{
    // Made without XML; the page's builder has no part in this test, only the helper that takes
    // the snapshot.
    Button edit("Edit", true);
    edit.setSize(40, 20);
    edit.SetHoverColour(juce::Colour(0xFFFF0000u));
    edit.SetToggleState(true);
    ASSERT_TRUE(edit.GetToggleState());
    // The button is on but not hovered and is not red, so the red below comes from the hover
    // colour.
    ASSERT_NE(Shown(edit).getPixelAt(20, 10).getARGB(), 0xFFFF0000u);
    SSignalSlotEntry entry;
    ASSERT_TRUE(edit.GetSlot("DisplayHoverImage", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    EXPECT_EQ(Shown(edit).getPixelAt(20, 10).getARGB(), 0xFFFF0000u);
}

// An on button without "hover-active-color" is tinted with its on
// background, in the picture's shape.
TEST_F(ButtonPage, AnOnButtonWithoutAHoverColourTakesItsOnBackground)
{
    // The active background is blue with alpha 80, about half, so the tint mixes with the picture
    // instead of replacing it. That is why the test measures a move towards blue and not an exact
    // colour.
    ASSERT_TRUE(Build(R"(<button title="Face" x="0" y="0" w="40" h="20" img-off="images/button_off.png"
        img-on="images/button_off.png" bg-active-color="800000FF"/>)"));
    Button* face = Find("Face");
    ASSERT_NE(face, nullptr);
    Click(*face);
    ASSERT_TRUE(face->GetToggleState());
    SSignalSlotEntry entry;
    ASSERT_TRUE(face->GetSlot("DisplayHoverImage", entry));
    const juce::Image plain = Shown(*face);
    const juce::Colour blue(0xFF0000FFu);
    // The pixel must start more than 60 away from blue, or it could not come more than 30 closer.
    ASSERT_GT(Distance(plain, {20, 10, 1, 1}, blue), 60) << "the picture is not blue of its own";
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    const juce::Image hovered = Shown(*face);
    EXPECT_LT(Distance(hovered, {20, 10, 1, 1}, blue), Distance(plain, {20, 10, 1, 1}, blue) - 30);
    // This point is in the clear left half of the picture, which must not change at all.
    EXPECT_EQ(hovered.getPixelAt(10, 10), plain.getPixelAt(10, 10)) << "the tint left the picture's shape";
}

// The page is built without the Build helper, which would count the builder's error as a failure.
// What BuildUI returns is left open: the test asks only that the button is absent and that the
// error names it.
TEST_F(ButtonPage, AMissingVectorPictureFailsTheButton)
{
    JuceTestSupport::UseRepoResources();
    const std::string file = folder.Write("missing_gui.xml", R"(<rootnode><components x="0" y="0" w="100" h="100">
  <button title="Missing" x="0" y="0" w="34" h="18" img-on="images/none_on.svg"/></components></rootnode>)");
    builder.BuildUI(file, "", false);
    EXPECT_EQ(Find("Missing"), nullptr);
    EXPECT_NE(builder.GetLastError().find("Can't find image for button Missing"), std::string::npos)
        << builder.GetLastError();
}

// Under the debug window a Shift-click picks the button to move it; it
// does not press it.
TEST_F(ButtonPage, ShiftClickUnderTheDebugWindowLeavesTheStateAlone)
{
    ASSERT_TRUE(Build(R"(<button title="Toggle" x="0" y="0" w="40" h="20"/>)"));
    Button* button = Find("Toggle");
    ASSERT_NE(button, nullptr);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Does nothing with a click. Setting it as the debug listener is enough to bring the page's
    // buttons under inspection.
    class Inspector : public ISmartComponentListener
    {
    public:
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    } inspector;
    builder.SetDebugListener(&inspector);
    Click(*button, shift);
    EXPECT_FALSE(button->GetToggleState());
    // The inspector is a local object, so the builder must let go of it before the test ends. This
    // also ends the inspection, and the same Shift-click then toggles the button.
    builder.SetDebugListener(nullptr);
    Click(*button, shift);
    EXPECT_TRUE(button->GetToggleState());
}

}  // namespace
