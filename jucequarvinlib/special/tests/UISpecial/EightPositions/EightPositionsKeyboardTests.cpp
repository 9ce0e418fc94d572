// The eight-position keyboard: its rules as tables (white keys, positions,
// velocities, glides, neighbours, stacking), then a three-key keyboard
// built from a temporary picture folder: layout, the pictures that follow
// the keys' parameters, and playing and gliding with the mouse.
#include "UISpecial/EightPositions/EightPositionsKeyboard.h"
#include "UISpecial/EightPositions/EightPositionsModel.h"

#include "SpecialTestSupport.h"

#include "Images/QuarvinImageManager.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

// The file's own names: its unity batch holds other test files.
namespace EightPositionsKeyboardTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = EightPositions;

// The four Position results fit flags worth 1, 2 and 4 in argument order: the last two flags give
// 2 + 4 = 6, all three give 7. The keyboard tests further down read these same sums back from
// GetPosition.
TEST(EightPositionsRules, WhiteKeysAndPositions)
{
    std::vector<int> white;
    for (int note = 60; note < 72; ++note)
        if (Model::IsWhite(note))
            white.push_back(note);
    EXPECT_EQ(white, (std::vector<int>{60, 62, 64, 65, 67, 69, 71}));
    // 256 + 60 is 316, whose low 8 bits are 60 again, so a note number with higher bits set must
    // still be classed by its pitch.
    EXPECT_TRUE(Model::IsWhite(256 + 60)) << "the low 8 bits count";
    EXPECT_EQ(Model::Position(true, false, false), 1);
    EXPECT_EQ(Model::Position(false, true, false), 2);
    EXPECT_EQ(Model::Position(false, true, true), 6);
    EXPECT_EQ(Model::Position(true, true, true), 7);
}

// One row of the velocity table: a height y within a playable height h, and the velocity expected
// there. The name becomes the suffix of the generated test.
struct VelocityCase
{
    const char* name;
    float y;
    float h;
    int velocity;
};

class KeyVelocity : public ::testing::TestWithParam<VelocityCase>
{
};

TEST_P(KeyVelocity, SoftAtTheTopFullAtTheBottom)
{
    EXPECT_EQ(Model::Velocity(GetParam().y, GetParam().h), GetParam().velocity);
}

// Half of 127 is 63.5 and 63 is expected, so the fraction is dropped. The result stays within 1 to
// 127: the very top still sounds at 1, and 140 of 100 is held at 127. A height of 0 must give 127
// instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, KeyVelocity,
                         ::testing::Values(VelocityCase{"top", 0.0f, 100.0f, 1}, VelocityCase{"half_white", 50.0f, 100.0f, 63},
                                           VelocityCase{"bottom", 100.0f, 100.0f, 127},
                                           VelocityCase{"below", 140.0f, 100.0f, 127},
                                           // A black key 100 high with 0.6 of it playable.
                                           VelocityCase{"black_half", 30.0f, 60.0f, 63},
                                           VelocityCase{"black_below_body", 70.0f, 60.0f, 127},
                                           VelocityCase{"no_height", 5.0f, 0.0f, 127}),
                         [](const auto& info) { return std::string(info.param.name); });

// The six ints are passed to GlideChanges in the order they are declared, and the rows below fill
// them by position, so reordering the fields would silently change what each row checks.
struct GlideCase
{
    const char* name;
    int tn, u, px, lx, ty, ly;
    bool changes;
};

class Glides : public ::testing::TestWithParam<GlideCase>
{
};

TEST_P(Glides, FollowTheDirectionRule)
{
    const auto& c = GetParam();
    EXPECT_EQ(Model::GlideChanges(c.tn, c.u, c.px, c.lx, c.ty, c.ly), c.changes);
}

// The rows come in pairs that differ in one number. With 62 against 60, 30 against 10 changes the
// note and 5 against 10 does not; with 60 against 62, 20 against 30 changes it and 35 against 30
// does not. The black and white rows keep both x numbers at 10, so the last two numbers decide.
// Equal notes never change, however far the mouse went.
INSTANTIATE_TEST_SUITE_P(Cases, Glides,
                         ::testing::Values(GlideCase{"right_onto_higher", 62, 60, 30, 10, 0, 0, true},
                                           GlideCase{"left_onto_higher", 62, 60, 5, 10, 0, 0, false},
                                           GlideCase{"back_left_past_the_last_change", 60, 62, 20, 30, 0, 0, true},
                                           GlideCase{"back_left_not_past_it", 60, 62, 35, 30, 0, 0, false},
                                           GlideCase{"down_from_black_onto_white", 62, 61, 10, 10, 80, 40, true},
                                           GlideCase{"up_from_white_onto_black", 61, 62, 10, 10, 20, 40, true},
                                           GlideCase{"same_key", 60, 60, 50, 10, 90, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EightPositionsRules, LeftNeighboursAndStacking)
{
    // The set has a gap at 63 and another after 65, which lets the lookup be tried with a black
    // key present, with a black key missing and at the end of the keys.
    const std::set<int> keys{60, 61, 62, 64, 65, 71};
    // LeftNeighbourOf knows the keys only through the predicate it is given, so the set above is
    // the whole keyboard here. A result of -1 means that there is no such neighbour.
    const auto neighbour = [&](int note) {
        return Model::LeftNeighbourOf(note, [&](int n) { return keys.count(n) > 0; });
    };
    EXPECT_EQ(neighbour(60), 62) << "a white key lights the next white one";
    EXPECT_EQ(neighbour(61), 62);
    EXPECT_EQ(neighbour(64), 65);
    // 62 is white and the next white key, 64, is in the set, yet the answer is -1: the missing 63
    // ends the search. From 60 the search gets past 61 because 61 exists.
    EXPECT_EQ(neighbour(62), -1) << "63 is missing";
    EXPECT_EQ(neighbour(71), -1) << "the last key";

    using S = Model::SStackStep;
    // The vectors are compared step by step, so order and repeats both count: 61 is expected twice
    // in a row, and folding the repeat into one step would break the match.
    EXPECT_EQ(Model::StackingOrder(60, 3), (std::vector<S>{{61, false}, {61, false}, {60, true}, {62, true}}));
    // Two white keys side by side: the inner upper pictures come forward again.
    EXPECT_EQ(Model::StackingOrder(64, 2), (std::vector<S>{{65, false}, {64, false}, {64, true}, {65, true},
                                                           {65, false}, {64, false}, {65, true}}));
}

TEST(EightPositionsRules, BlackKeyRatioFromThePicture)
{
    // The last constructor argument clears the image to transparent. Rows 0 to 11 of 20 are then
    // made opaque, and 12 / 20 gives the 0.6 expected below.
    juce::Image image(juce::Image::ARGB, 12, 20, true);
    image.clear({0, 0, 12, 12}, juce::Colours::black);
    EXPECT_FLOAT_EQ(EightPositionsKeyboard::MeasureBlackKeyRatio(image), 0.6f);
    // A null image has no rows to measure and must give 1.0, the same as a fully opaque picture,
    // so that the whole key height counts as playable.
    EXPECT_FLOAT_EQ(EightPositionsKeyboard::MeasureBlackKeyRatio(juce::Image()), 1.0f);
    juce::Image full(juce::Image::ARGB, 12, 20, true);
    full.clear(full.getBounds(), juce::Colours::black);
    EXPECT_FLOAT_EQ(EightPositionsKeyboard::MeasureBlackKeyRatio(full), 1.0f);
}

// Keys 60 (white, with lower pictures), 61 (black, two positions) and 62
// (white) in 20-pixel pictures: the keyboard 200 wide scales them by 5.
class ThreeKeys : public ::testing::Test
{
protected:
    // Writes the whole picture folder before adding it to the resources path. The number after x_
    // in a name is the key's left edge in picture pixels: 0 for key 60, 14 for 61 and 20 for 62.
    void SetUp() override
    {
        // The white keys get all eight pictures, one for each sum of the three flags from 0 to 7;
        // picture number p stands for position p - 1.
        for (int position = 1; position <= 8; ++position)
        {
            const std::string p = std::to_string(position);
            Png("key_60/upper_pos_" + p + "_x_0.png", 20, 20, 20);
            Png("key_60/lower_pos_" + p + "_x_0.png", 20, 20, 20);
            Png("key_62/upper_pos_" + p + "_x_20.png", 20, 20, 20);
        }
        // Opaque in 12 of 20 rows, which is what gives the black key its ratio of 0.6 and its
        // transparent lower part.
        Png("key_61/pos_1_x_14.png", 12, 20, 12);
        Png("key_61/pos_2_x_14.png", 12, 20, 12);
        pictures.Write("kbd/info.txt", "");
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(pictures.Path());
    }
    // w x h, opaque down to row opaqueRows.
    void Png(const std::string& name, int w, int h, int opaqueRows)
    {
        // Starts fully transparent, so the rows from opaqueRows down keep alpha 0 and refuse the
        // mouse in the hit tests.
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear({0, 0, w, opaqueRows}, juce::Colours::white);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // The length is passed explicitly because PNG data contains zero bytes, and a string built
        // from the pointer alone would stop at the first of them.
        pictures.Write("kbd/" + name, std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }
    // Places extra among the element's attributes and returns null when the build fails, so
    // callers assert on the result before using it. With param 1 and three keys from note 60,
    // parameters 1, 2 and 3 belong to keys 60, 61 and 62.
    EightPositionsKeyboard* Build(const std::string& extra = "")
    {
        if (!ui.Build("<eight-positions-keyboard title=\"Kbd\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" param=\"1\" "
                      "img-path=\"kbd\" midi-first=\"60\" nb-keys=\"3\" " +
                      extra + "/>"))
            return nullptr;
        return ui.Find<EightPositionsKeyboard>("Kbd");
    }
    // Both points are relative to the key that was pressed, even when the second lies over another
    // key.
    juce::MouseEvent At(juce::Component& key, juce::Point<float> down, juce::Point<float> at)
    {
        return SpecialTests::DragEvent(key, down, at);
    }

    JuceTestSupport::TempFolder pictures;
    // Made first, the interface names the repository's resources, which the
    // keys' folder pushes aside until the test ends.
    SpecialTests::BuiltInterface ui;
    // Built before SetUp runs, so before the temporary folder joins the resources path. As the
    // last member it is also destroyed first, while the folder and the interface still exist.
    Quarvin::ScopedResourcesFront restore;
};

TEST_F(ThreeKeys, LaysTheKeysOutInPicturePixelsScaledToTheWidth)
{
    auto* keyboard = Build();
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    // The rightmost key starts at 20 and is 20 wide, which makes 40 picture pixels; the 200 wide
    // keyboard then scales by 200 / 40 = 5.
    EXPECT_EQ(keyboard->GetTotalWidth(), 40);
    EXPECT_FLOAT_EQ(keyboard->GetXScale(), 5.0f);
    ASSERT_NE(keyboard->GetUpperKey(61), nullptr);
    EXPECT_NE(keyboard->GetLowerKey(60), nullptr);
    EXPECT_EQ(keyboard->GetLowerKey(61), nullptr) << "black keys have no lower picture";
    // The bounds stay in unscaled picture pixels, with x taken from the file name. The scale sits
    // in the key layer's transform, so a key's own coordinates do not change with the keyboard's
    // width.
    EXPECT_EQ(keyboard->GetUpperKey(61)->getBounds(), juce::Rectangle<int>(14, 0, 12, 20));
    EXPECT_EQ(keyboard->GetUpperKey(62)->getBounds(), juce::Rectangle<int>(20, 0, 20, 20));
    EXPECT_EQ(keyboard->GetUpperKey(62)->getName(), "Kbd_62_Upper");
    // Transparent below its body, the black key lets the white ones take clicks.
    EXPECT_TRUE(keyboard->GetUpperKey(61)->hitTest(6, 5));
    EXPECT_FALSE(keyboard->GetUpperKey(61)->hitTest(6, 15));
    // The black key in front of the white ones.
    auto* layer = keyboard->GetKeyLayer();
    // In JUCE a child with a higher index is drawn in front and is asked first for the mouse, so
    // key 61 must come after 62 although its note is lower.
    EXPECT_GT(layer->getIndexOfChildComponent(keyboard->GetUpperKey(61)),
              layer->getIndexOfChildComponent(keyboard->GetUpperKey(62)));
}

TEST_F(ThreeKeys, KeysTakeTheMouseAboveAlpha63AndTheKeyScaleShrinksTheLayer)
{
    auto* keyboard = Build("scale-keys-pos-x=\"0.9\"");
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    // The attribute multiplies the width scale: 5 x 0.9 = 4.5 on the layer's horizontal axis.
    EXPECT_FLOAT_EQ(keyboard->GetKeyLayer()->getTransform().mat00, 5.0f * 0.9f);
    auto* key = keyboard->GetUpperKey(62);
    juce::Image image(juce::Image::ARGB, 2, 1, true);
    // The uint8 cast picks the overload that takes alpha as 0 to 255 instead of the one that takes
    // a float from 0 to 1. 63 and 64 are the two sides of the limit.
    image.setPixelAt(0, 0, juce::Colours::white.withAlpha(juce::uint8(63)));
    image.setPixelAt(1, 0, juce::Colours::white.withAlpha(juce::uint8(64)));
    key->SetKeyImage(image);
    // Sized like the picture, so that the points x = 0 and x = 1 fall on the two pixels one to
    // one.
    key->setSize(2, 1);
    EXPECT_FALSE(key->hitTest(0, 0));
    EXPECT_TRUE(key->hitTest(1, 0));
    // Without a picture only an opaque background takes the mouse.
    key->SetKeyImage(juce::Image());
    EXPECT_FALSE(key->hitTest(1, 0));
}

TEST_F(ThreeKeys, PicturesFollowTheKeysAndTheirLeftNeighbours)
{
    auto* keyboard = Build();
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    // A key's position is a sum: 1 for being played itself, 2 for the black key to its left and 4
    // for the white one. With 60 and 61 both down, 62 is at 4 + 2 = 6, and letting go of 60 leaves
    // 2.
    const auto position = [&](int note) { return keyboard->GetUpperKey(note)->GetPosition(); };
    ui.builder.generator.Change(1, 0.5f);
    EXPECT_EQ(position(60), 1);
    EXPECT_EQ(position(61), 0) << "a white key lights the next white key only";
    EXPECT_EQ(position(62), 4);
    ui.builder.generator.Change(2, 0.5f);
    EXPECT_EQ(position(61), 1);
    EXPECT_EQ(position(62), 6);
    ui.builder.generator.Change(1, 0.0f);
    EXPECT_EQ(position(62), 2);
    // Key 61 has two positions: the third is logged and shows nothing.
    EXPECT_EQ(keyboard->GetUpperKey(61)->GetKeyPositionImagePath(2), "");
}

// Playing flips a key between pictures it showed before: they are not looked
// up on disk again (gone from the folder, they still show) until the
// pictures are reloaded, as a skin change does.
TEST_F(ThreeKeys, PicturesShownBeforeAreKeptUntilThePicturesAreReloaded)
{
    auto* keyboard = Build();
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    auto* key = keyboard->GetUpperKey(62);
    // Both halves are needed: the position moves even when no picture can be loaded, as the end of
    // this test shows, so the position alone would not prove that anything is displayed.
    const auto shows = [&](int position) {
        return key->GetPosition() == position && key->GetKeyImage().isValid();
    };
    // Both pictures have to be shown once while their files still exist; one that was never shown
    // could not have been kept when the folder goes.
    ui.builder.generator.Change(1, 0.5f);
    ASSERT_TRUE(shows(4));
    ui.builder.generator.Change(1, 0.0f);
    ASSERT_TRUE(shows(0));
    std::filesystem::remove_all(pictures.Path() + "kbd/key_62");
    for (int i = 0; i < 2; ++i)
    {
        ui.builder.generator.Change(1, 0.5f);
        EXPECT_TRUE(shows(4)) << i;
        ui.builder.generator.Change(1, 0.0f);
        EXPECT_TRUE(shows(0)) << i;
    }
    // After the reload the kept pictures no longer count. The key still moves to position 4, but
    // its files are gone, so the picture it ends up with is invalid.
    Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance()->ReloadAll();
    ui.builder.generator.Change(1, 0.5f);
    EXPECT_EQ(key->GetPosition(), 4);
    EXPECT_FALSE(key->GetKeyImage().isValid()) << "a reload looks for the files again";
}

TEST_F(ThreeKeys, APressPlaysItsVelocityAndAGlideMovesTheNote)
{
    auto* keyboard = Build();
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    auto* c = keyboard->GetUpperKey(60);
    // VelocityValue turns a velocity into the parameter's value, so the expectations stay in
    // velocities. Key 60 is 20 high, and y = 10 is half of it, hence 63.
    const float half = Model::VelocityValue(63);
    // Mouse down halfway down key 60: velocity 63 on its parameter.
    keyboard->onSmartComponentClicked(c, At(*c, {5, 10}, {5, 10}));
    EXPECT_FLOAT_EQ(ui.Param(1).value, half);
    // Dragged right onto 62 (its x 20..40 in the layer, below the black
    // key's body): 60 stops, 62 plays at the velocity of its own height.
    keyboard->onSmartComponentMouseDrag(c, At(*c, {5, 10}, {30, 15}));
    EXPECT_EQ(ui.Param(1).value, 0.0f);
    EXPECT_FLOAT_EQ(ui.Param(3).value, Model::VelocityValue(95));
    // A press stays filed under the key where the mouse went down, 60, and records which note
    // sounds now. The release comes back to key 60, so this entry is what lets it stop 62.
    EXPECT_EQ(keyboard->GetPresses().at(60).sounding, 62);
    // The release stops the sounding note and forgets the press.
    keyboard->onSmartComponentMouseUp(c, At(*c, {5, 10}, {30, 15}));
    EXPECT_EQ(ui.Param(3).value, 0.0f);
    EXPECT_TRUE(keyboard->GetPresses().empty());
    // A release without its press changes nothing.
    ui.Param(3).value = 0.25f;
    keyboard->NoteOffMouse(60);
    EXPECT_EQ(ui.Param(3).value, 0.25f);
}

TEST_F(ThreeKeys, ABlackKeyPlaysFullVelocityBelowItsPlayablePart)
{
    auto* keyboard = Build();
    ASSERT_NE(keyboard, nullptr) << ui.builder.GetLastError();
    auto* black = keyboard->GetUpperKey(61);
    // Measured from its picture: 12 of its 20 rows.
    keyboard->onSmartComponentClicked(black, At(*black, {6, 6}, {6, 6}));
    EXPECT_FLOAT_EQ(keyboard->GetBlackKeyRatio(), 0.6f);
    EXPECT_FLOAT_EQ(ui.Param(2).value, Model::VelocityValue(63));
    keyboard->onSmartComponentMouseUp(black, At(*black, {6, 6}, {6, 6}));
    // The handler is called directly, so the hit test, which would refuse this transparent row,
    // plays no part.
    keyboard->onSmartComponentClicked(black, At(*black, {6, 13}, {6, 13}));
    EXPECT_FLOAT_EQ(ui.Param(2).value, Model::VelocityValue(127));
}

TEST_F(ThreeKeys, ADiscreteKeyParameterLeavesOutOnlyTheKeyboard)
{
    // The keyboard takes parameters 1 to 3, so this makes the middle key's parameter discrete. It
    // has to be set before the build, where the keyboard is refused.
    ui.Param(2).discreteCount = 2;
    EXPECT_FALSE(ui.Build("<label title=\"Before\" x=\"0\" y=\"0\" w=\"40\" h=\"10\" text=\"A\"/>"
                          "<eight-positions-keyboard title=\"Kbd\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" param=\"1\" "
                          "img-path=\"kbd\" midi-first=\"60\" nb-keys=\"3\"/>"
                          "<label title=\"After\" x=\"0\" y=\"20\" w=\"40\" h=\"10\" text=\"B\"/>"));
    const std::string error = ui.builder.GetLastError();
    EXPECT_NE(error.find("Do not use a discrete parameter"), std::string::npos) << error;
    EXPECT_EQ(ui.builder.FindWidget("Kbd"), nullptr);
    EXPECT_EQ(ui.builder.FindWidget("Kbd_60_Upper"), nullptr);
    // The two labels are the only children left: the build reports failure, but widgets before and
    // after the refused keyboard stay, and neither the keyboard nor its first key can be found.
    EXPECT_EQ(ui.root.getNumChildComponents(), 2);
    EXPECT_NE(ui.builder.FindWidget("Before"), nullptr);
    EXPECT_NE(ui.builder.FindWidget("After"), nullptr);
}

TEST_F(ThreeKeys, MissingAttributesAndKeysThatDoNotFitAreRefused)
{
    EXPECT_FALSE(ui.Build("<eight-positions-keyboard title=\"Kbd\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" "
                          "param=\"1\" img-path=\"kbd\" midi-first=\"60\"/>"));
    EXPECT_NE(ui.builder.GetLastError().find("nb-keys"), std::string::npos) << ui.builder.GetLastError();
    // The folder holds three keys and the element asks for four; the message must carry both
    // numbers.
    EXPECT_FALSE(ui.Build("<eight-positions-keyboard title=\"Kbd\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" "
                          "param=\"1\" img-path=\"kbd\" midi-first=\"60\" nb-keys=\"4\"/>"));
    EXPECT_NE(ui.builder.GetLastError().find("Nb keys in xml (4) is different of nb resources files (3)"),
              std::string::npos)
        << ui.builder.GetLastError();
}

}  // namespace

} // namespace EightPositionsKeyboardTestsLocal
