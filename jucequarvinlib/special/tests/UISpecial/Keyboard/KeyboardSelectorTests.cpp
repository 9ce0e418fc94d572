// The keyboard selector built from gui text over fake parameters: its
// construction errors, how the range follows its parameters and the mouse,
// its slots and signals, the playable keyboard, and what it paints.
#include "UISpecial/Keyboard/KeyboardSelector.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace KeyboardSelectorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

namespace Model = KeyboardSelectorModel;

enum ParamId : uint32_t
{
    kFirst = 1,
    kLast,
    kRoot,
    kLow,
    kHigh,
    // The first id of a run with one parameter per key: the key n semitones above the first has id
    // 20 + n. The 13 keys of the playable test take 20 to 32, clear of the ids above.
    kPressed = 20
};

// All colours are opaque and differ from each other, so a single pixel tells which state a key was
// painted in. The trailing space lets more attributes follow directly.
const char* kColours = "white-inactive=\"FF808080\" white-active=\"FFFFFFFF\" black-inactive=\"FF202020\" "
                       "black-active=\"FF000000\" root-active=\"FFFF0000\" root-inactive=\"FF0000FF\" ";

// Writes the roles in the order given, with the role as the title. The order matters, since
// NotePressed is refused unless it comes last.
std::string Params(const std::vector<std::pair<uint32_t, const char*>>& roles)
{
    std::string text = "<params>";
    for (const auto& [id, role] : roles)
        text += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"" + role + "\"/>";
    return text + "</params>";
}

KeyboardSelector* Build(BuiltInterface& ui, const std::string& attributes,
                        const std::vector<std::pair<uint32_t, const char*>>& roles, int width = 390)
{
    // Returns null when the build is refused, and also when no selector is found under the title,
    // so callers assert on the result. The selector belongs to the interface passed in and must
    // not be used after it.
    if (!ui.Build("<keyboardselector title=\"Keys\" x=\"0\" y=\"0\" w=\"" + std::to_string(width) +
                  "\" h=\"80\" " + kColours + attributes + ">" + Params(roles) + "</keyboardselector>"))
        return nullptr;
    auto* keys = ui.Find<KeyboardSelector>("Keys");
    // Lays the keys out now, so that tests can read the key bounds and the root marker and aim the
    // mouse at them.
    if (keys != nullptr)
        keys->UpdateLayout();
    return keys;
}

const std::vector<std::pair<uint32_t, const char*>> kRange = {{kFirst, "FirstNote"}, {kLast, "LastNote"},
                                                              {kRoot, "RootNote"}};

struct ErrorCase
{
    const char* name;
    std::string attributes;
    std::vector<std::pair<uint32_t, const char*>> roles;
    const char* error;
};

class KeyboardSelectorCreation : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(KeyboardSelectorCreation, RefusesWithTheTextOfTheFault)
{
    BuiltInterface ui;
    EXPECT_EQ(Build(ui, GetParam().attributes, GetParam().roles), nullptr);
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().error), std::string::npos) << ui.builder.GetLastError();
}

// Some cases break more than one rule and so fix which fault is named: NoKeys also starts on a
// black key, but the count is reported. RealWithoutKeys asks for a playable keyboard without
// giving a NotePressed role. PressedNotLast has both range ends and fails because NotePressed is
// listed first.
INSTANTIATE_TEST_SUITE_P(
    Errors, KeyboardSelectorCreation,
    ::testing::Values(
        ErrorCase{"NoKeyCount", "first-key=\"36\"", kRange, "Keys: Attribute (nb-keys) required not defined"},
        ErrorCase{"TooManyKeys", "nb-keys=\"129\"", kRange, "Keys: attribute nb-keys too big: 129 (max 128)"},
        ErrorCase{"BlackFirstKey", "nb-keys=\"61\" first-key=\"37\"", kRange, "Keys: first key must be white"},
        ErrorCase{"NoKeys", "nb-keys=\"0\" first-key=\"1\"", kRange, "Keys: nb-keys must be at least 1"},
        ErrorCase{"OnlyFirstNote", "nb-keys=\"61\" first-key=\"36\"", {{kFirst, "FirstNote"}},
                  "Keys: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        ErrorCase{"OneFade", "nb-keys=\"61\" first-key=\"36\"", {{kFirst, "FirstNote"}, {kLast, "LastNote"}, {kLow, "LowFading"}},
                  "Keys: You need to provide both 2 fading parameters or none"},
        ErrorCase{"RealWithoutKeys", "nb-keys=\"61\" first-key=\"36\" is-real-kbd=\"1\"", kRange,
                  "Keys: Can't be real kbd if no note linked"},
        ErrorCase{"PressedNotLast", "nb-keys=\"61\" first-key=\"36\"", {{kPressed, "NotePressed"}, {kFirst, "FirstNote"}, {kLast, "LastNote"}},
                  "Keys: NotePressed must be the last parameter."}),
    [](const auto& info) { return std::string(info.param.name); });

class KeyboardSelectorRange : public ::testing::Test
{
protected:
    // The ASSERT macros return from the function they are in, which a constructor does not allow,
    // so the set-up is done here.
    void SetUp() override
    {
        // Set before the build, so the selector starts on the range 60..62 with no change
        // notification sent.
        ui.Param(kFirst).value = Model::ValueOf(60);
        ui.Param(kLast).value = Model::ValueOf(62);
        ui.Param(kRoot).value = Model::ValueOf(60);
        keys = Build(ui, "nb-keys=\"61\" first-key=\"36\"", kRange);
        ASSERT_NE(keys, nullptr) << ui.builder.GetLastError();
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(keys->GetSignal("ActiveZoneDragged", entry));
        // The entry holds a pointer to the selector's signal inside a boost::any. The cast must
        // name the exact signature, or it throws.
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
            [this](int a, int b) { zones.emplace_back(a, b); });
        ASSERT_TRUE(keys->GetSignal("RootNoteDragged", entry));
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [this](int n) { roots.push_back(n); });
    }
    // Low on the keys, below the root marker.
    juce::Point<float> Centre(int note, float y = 77.0f) const
    {
        const KeyRect& r = keys->KeyBounds()[static_cast<std::size_t>(note)];
        return {static_cast<float>(r.x + r.width / 2), y};
    }
    void Drag(juce::Point<float> from, juce::Point<float> to)
    {
        // The move without a button comes first because hovering is what picks the handle; press,
        // drag and release then act on it.
        keys->mouseMove(MouseAt(*keys, from, juce::ModifierKeys()));
        keys->mouseDown(MouseAt(*keys, from));
        keys->mouseDrag(SpecialTests::DragEvent(*keys, from, to));
        keys->mouseUp(MouseAt(*keys, to));
    }
    // Reads the parameter and not the widget, so a test can check separately that a change was
    // written back.
    int Note(uint32_t id) { return Model::NoteOf(ui.Param(id).value); }

    BuiltInterface ui;
    KeyboardSelector* keys = nullptr;
    // Each emission in the order it came, so back() is the latest one.
    std::vector<std::pair<int, int>> zones;
    std::vector<int> roots;
};

TEST_F(KeyboardSelectorRange, FirstNotePastTheLastDragsItAlongAndBack)
{
    EXPECT_EQ(keys->FirstNote(), 60);
    EXPECT_EQ(keys->LastNote(), 62);
    // The new first note, 70, is above the last, 62, so the last is pulled up to 70 in the
    // parameter as well as in the widget. The range never stays inverted; below, the last note
    // going to 50 pulls the first down in the same way.
    ui.builder.generator.Change(kFirst, Model::ValueOf(70));
    EXPECT_EQ(Note(kLast), 70);
    EXPECT_EQ(keys->LastNote(), 70);
    ui.builder.generator.Change(kLast, Model::ValueOf(50));
    EXPECT_EQ(Note(kFirst), 50);
    EXPECT_EQ(keys->FirstNote(), 50);
}

TEST_F(KeyboardSelectorRange, MovingTheRangeKeepsItsWidthAndStopsAtTheEnds)
{
    // Press on the middle one of the three keys: the range moves, five keys
    // in one drag event.
    keys->mouseMove(MouseAt(*keys, Centre(61), juce::ModifierKeys()));
    // Checked before the press, because any other handle would change one end and the width with
    // it.
    ASSERT_EQ(keys->MouseMode(), kModeMove);
    keys->mouseDown(MouseAt(*keys, Centre(61)));
    // Five keys up from the press: 60 and 62 become 65 and 67, still two apart.
    keys->mouseDrag(SpecialTests::DragEvent(*keys, Centre(61), Centre(66)));
    EXPECT_EQ(Note(kFirst), 65);
    EXPECT_EQ(Note(kLast), 67);
    EXPECT_EQ(zones.back(), std::make_pair(65, 67));
    // And back ten keys.
    keys->mouseDrag(SpecialTests::DragEvent(*keys, Centre(61), Centre(56)));
    EXPECT_EQ(Note(kFirst), 55);
    EXPECT_EQ(Note(kLast), 57);
    keys->mouseUp(MouseAt(*keys, Centre(56)));
    // Releasing emits 127 and 0. With the first note above the last it cannot be a real zone, so
    // listeners can tell that the drag is over.
    EXPECT_EQ(zones.back(), std::make_pair(127, 0));
}

TEST_F(KeyboardSelectorRange, EndHandlesAndRootMarkerFollowTheMouse)
{
    // Note 48 is below the range 60..62, so the press takes the first note's handle and the drag
    // leaves it at 50. In the same way 84, above the range, takes the last note's handle.
    Drag(Centre(48), Centre(50));
    EXPECT_EQ(Note(kFirst), 50);
    EXPECT_EQ(zones.back(), std::make_pair(127, 0));
    Drag(Centre(84), Centre(79));
    EXPECT_EQ(Note(kLast), 79);

    const KeyRect marker = keys->RootMarker();
    // The point computed below would mean nothing for an empty rect.
    ASSERT_FALSE(marker.Empty());
    const juce::Point<float> onMarker(static_cast<float>(marker.x + marker.width / 2),
                                      static_cast<float>(marker.y + marker.height / 2));
    // Keeps y on the marker and changes x alone, ending over the middle of key 72.
    Drag(onMarker, {Centre(72).x, onMarker.y});
    EXPECT_EQ(Note(kRoot), 72);
    EXPECT_EQ(keys->RootNote(), 72);
    // The root signal ends a drag with 255, a number no note can have.
    EXPECT_EQ(roots.back(), 255);
}

TEST(KeyboardSelectorSlots, ZoneAndColour)
{
    BuiltInterface ui;
    // Neither range end is bound here, so the zone can be driven through the slot instead of
    // parameters.
    KeyboardSelector* keys = Build(ui, "nb-keys=\"61\" first-key=\"36\"", {{kRoot, "RootNote"}});
    ASSERT_NE(keys, nullptr) << ui.builder.GetLastError();
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(keys->GetSlot("SetActiveZone", entry));
    // Notes outside 0..127 are not clamped into a zone over all the keys; the result is the
    // inverted pair 127 and 0, which covers no key.
    boost::any_cast<std::function<void(int, int)>>(entry.value)(-1, 200);
    EXPECT_EQ(keys->FirstNote(), 127);
    EXPECT_EQ(keys->LastNote(), 0);
    ASSERT_TRUE(keys->GetSlot("SetWhiteActiveColor", entry));
    // A reference to the function stored inside entry, so entry must not be filled again while
    // setWhite is in use.
    const auto& setWhite = boost::any_cast<const std::function<void(const std::string&)>&>(entry.value);
    setWhite("ff00ff00");
    EXPECT_EQ(keys->whiteActive.getARGB(), 0xff00ff00u);
    // Text that is not a colour does not keep the earlier green: the result is white with zero
    // alpha.
    setWhite("zz");
    EXPECT_EQ(keys->whiteActive.getARGB(), 0x00FFFFFFu);
}

TEST(KeyboardSelectorFades, StayOnTheKeysAndNeverOverlap)
{
    BuiltInterface ui;
    // A range at the very top of the keyboard, so that a fade of any size soon runs out of keys.
    ui.Param(kFirst).value = Model::ValueOf(120);
    ui.Param(kLast).value = Model::ValueOf(127);
    KeyboardSelector* keys = Build(ui, "nb-keys=\"128\" first-key=\"0\"",
                                   {{kFirst, "FirstNote"}, {kLast, "LastNote"}, {kLow, "LowFading"}, {kHigh, "HighFading"}});
    ASSERT_NE(keys, nullptr) << ui.builder.GetLastError();
    // No attribute sets this, so it is the default when fades are bound.
    EXPECT_FLOAT_EQ(keys->FadingBarRatio(), 0.2f);
    // 120 + 20 is past the last key: the fade ends at the high fade's start.
    ui.builder.generator.Change(kLow, Model::ValueOf(20));
    EXPECT_EQ(keys->LowFadeEnd(), 127);
    // The fade parameters hold a length in keys, not a note. The length actually used is written
    // back: 127 - 120 = 7 in place of 20.
    EXPECT_EQ(Model::NoteOf(ui.Param(kLow).value), 7);
    // Five keys down from 127 would be 122, but the low fade already reaches 127. The high fade
    // must not start before the low one ends, so it shrinks to length 0.
    ui.builder.generator.Change(kHigh, Model::ValueOf(5));
    EXPECT_EQ(keys->HighFadeStart(), 127);
    EXPECT_EQ(Model::NoteOf(ui.Param(kHigh).value), 0);
    // With the range now 100..127 both fades fit: the low one ends at 100 + 10 = 110 and the high
    // one starts at 127 - 5 = 122.
    ui.builder.generator.Change(kFirst, Model::ValueOf(100));
    ui.builder.generator.Change(kLow, Model::ValueOf(10));
    ui.builder.generator.Change(kHigh, Model::ValueOf(5));
    EXPECT_EQ(keys->LowFadeEnd(), 110);
    EXPECT_EQ(keys->HighFadeStart(), 122);
}

TEST(KeyboardSelectorPainting, FramesTheRangeAndMarksTheRoot)
{
    BuiltInterface ui;
    ui.Param(kFirst).value = Model::ValueOf(60);
    ui.Param(kLast).value = Model::ValueOf(72);
    ui.Param(kRoot).value = Model::ValueOf(64);
    KeyboardSelector* keys = Build(ui, "nb-keys=\"61\" first-key=\"36\"", kRange);
    ASSERT_NE(keys, nullptr) << ui.builder.GetLastError();
    // Taken at scale 1, so the key bounds can be used directly as pixel positions.
    const auto image = keys->createComponentSnapshot(keys->getLocalBounds(), true, 1.0f);
    // Bounds are indexed by note number. E is a good key to probe near its right edge, as there is
    // no black key between E and F to cover the top row.
    const KeyRect& e4 = keys->KeyBounds()[64];
    const KeyRect& c2 = keys->KeyBounds()[36];
    // Inside the range the white keys are active, outside inactive.
    EXPECT_EQ(Pixel(image, e4.x + 3, 70), 0xFFFFFFFFu);
    // Row 70 is below the black keys, which take the upper half of the 80 rows.
    EXPECT_EQ(Pixel(image, c2.x + 5, 70), 0xFF808080u);
    // The frame's top and bottom lines over the range, not outside it.
    EXPECT_EQ(Pixel(image, e4.Right() - 3, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(image, e4.Right() - 3, 79), 0xFF000000u);
    // Outside the range the top row has the inactive black colour and not the frame's FF000000.
    EXPECT_EQ(Pixel(image, c2.x + 5, 0), 0xFF202020u);
    // The root marker over E4, inside the range.
    const KeyRect& marker = keys->RootMarker();
    EXPECT_EQ(Pixel(image, marker.x + marker.width / 2, marker.y + marker.height / 2), 0xFFFF0000u);
    // Black keys inside the range are active.
    const KeyRect& fSharp = keys->KeyBounds()[66];
    // Row 10 stays clear of the frame's line in row 0, which has the same colour as an active
    // black key and would hide a wrong one.
    EXPECT_EQ(Pixel(image, fSharp.x + fSharp.width / 2, 10), 0xFF000000u);
    const KeyRect& cSharp = keys->KeyBounds()[37];
    EXPECT_EQ(Pixel(image, cSharp.x + cSharp.width / 2, 10), 0xFF202020u);
}

TEST(KeyboardSelectorPlayable, DragPressesOneKeyAtATime)
{
    BuiltInterface ui;
    // 13 keys from note 60 to 72 over 130 pixels. NotePressed is listed once with id 20, and the
    // ids after it serve the other keys.
    KeyboardSelector* keys =
        Build(ui, "nb-keys=\"13\" first-key=\"60\" is-real-kbd=\"1\"", {{kPressed, "NotePressed"}}, 130);
    ASSERT_NE(keys, nullptr) << ui.builder.GetLastError();
    const auto centre = [&](int note) {
        const KeyRect& r = keys->KeyBounds()[static_cast<std::size_t>(note)];
        return juce::Point<float>(static_cast<float>(r.x + r.width / 2), 70.0f);
    };
    keys->mouseDown(MouseAt(*keys, centre(60)));
    EXPECT_EQ(ui.Param(kPressed).value, 1.0f);
    // Gliding to another key lets go of the first before the check: id 20 is back at 0 and id 22
    // is at 1. The offset of 2 counts semitones, so the black key between has an id too.
    keys->mouseDrag(SpecialTests::DragEvent(*keys, centre(60), centre(62)));
    EXPECT_EQ(ui.Param(kPressed).value, 0.0f);
    EXPECT_EQ(ui.Param(kPressed + 2).value, 1.0f);
    EXPECT_TRUE(keys->IsPressed(62));
    // Right of every key the last key plays.
    keys->mouseDrag(SpecialTests::DragEvent(*keys, centre(60), {200.0f, 70.0f}));
    EXPECT_EQ(ui.Param(kPressed + 2).value, 0.0f);
    EXPECT_EQ(ui.Param(kPressed + 12).value, 1.0f);
    keys->mouseUp(MouseAt(*keys, {200.0f, 70.0f}));
    EXPECT_EQ(ui.Param(kPressed + 12).value, 0.0f);
    // 255 stands for no key held, as it is outside the note range.
    EXPECT_EQ(keys->HeldNote(), 255);
}

}  // namespace

} // namespace KeyboardSelectorTestsLocal
