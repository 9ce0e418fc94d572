// Pixel probes and state of a smart component's painting and images.
#include "DeclarativeUI/SmartComponent.h"

#include "CException.h"
#include "Drawables/DrawableImage.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using JuceTestSupport::Pixel;
using JuceTestSupport::XmlFragment;

namespace
{

// Opaque ARGB values: the pixel checks compare all 32 bits, so an alpha below FF in the painted
// result fails the test even when the hue is right.
constexpr juce::uint32 kRed = 0xFFFF0000u;
constexpr juce::uint32 kGreen = 0xFF00FF00u;
constexpr juce::uint32 kBlue = 0xFF0000FFu;
// The flat colour of frame n of the demo's knob strip.
juce::uint32 KnobFrame(int n)
{
    // Frame 1 has red 20 + 28 = 48 and frame 5 has 20 + 140 = 160, so neighbouring frames can't be
    // confused in an exact comparison. n must stay at 8 or below, because 20 + 28 * 9 = 272 would
    // wrap in the uint8 cast.
    return juce::Colour(juce::uint8(20 + 28 * n), 40, 200).getARGB();
}

// Calls the two paint methods directly instead of JUCE's full paint pass, so child components and
// component effects are not in the result. The component needs a size before this is called.
juce::Image Paint(SmartComponent& component)
{
    // The last argument clears the image to transparent, so a pixel nobody paints reads as 0. The
    // excluded region cases depend on that.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paint(g);
    component.paintOverChildren(g);
    return image;
}

// A 32 x 32 component with a red background and a green hover colour.
class Painting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        component.setBounds(0, 0, 32, 32);
        component.mBackgroundColour = juce::Colour(kRed);
        component.SetHoverColour(juce::Colour(kGreen));
    }
    juce::uint32 Centre() { return Pixel(Paint(component), 16, 16); }

    // Declared before `component` so that it is destroyed after it: a juce::Component takes itself
    // out of its parent in its destructor, and that parent must still exist then.
    SmartComponent parent{"parent"};
    SmartComponent component{"c"};
};

struct BackgroundCase
{
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    bool enabled;
    bool hovered;
    // Whether the test sets a separate colour for the disabled state. When false, a disabled
    // component is expected to fall back on its own background.
    bool disableColour;
    juce::uint32 expected;
};

class BackgroundState : public Painting, public ::testing::WithParamInterface<BackgroundCase>
{
};

// The order of precedence under test: disabled beats hovered, and hovered beats the plain
// background. A disabled and hovered component shows blue if a disable colour is set and otherwise
// its own red, but not the green of the hover.
TEST_P(BackgroundState, PaintsTheStatesColour)
{
    parent.addAndMakeVisible(component);
    parent.setEnabled(GetParam().enabled);  // an ancestor disables its children
    component.SetForcedHover(GetParam().hovered);
    if (GetParam().disableColour)
        component.SetBackgroundDisableColour(juce::Colour(kBlue));
    EXPECT_EQ(Centre(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SmartComponent, BackgroundState,
                         ::testing::Values(BackgroundCase{"Normal", true, false, false, kRed},
                                           BackgroundCase{"Hovered", true, true, false, kGreen},
                                           BackgroundCase{"DisabledHoveredWithColour", false, true, true, kBlue},
                                           BackgroundCase{"DisabledHoveredOwnBackground", false, true, false, kRed},
                                           BackgroundCase{"DisableColourIgnoredWhileEnabled", true, false, true, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mouse's own moves over a window mark the widget under it, and only
// while the mouse is on it.
TEST_F(Painting, TheWidgetUnderTheMouseIsHoveredUntilTheMouseLeavesIt)
{
    // The parent is twice as wide as the component, which covers x 0 to 31. The point (48, 16) is
    // therefore still inside the window but off the component.
    parent.setBounds(0, 0, 64, 32);
    parent.addAndMakeVisible(component);
    // Gives the parent a native window. Without one getPeer() returns null and there is nothing to
    // send mouse events through.
    parent.addToDesktop(0);
    parent.setVisible(true);
    juce::ComponentPeer* peer = parent.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto move = [peer](float x, float y) {
        // Enters at the window's peer, so JUCE itself finds the component under the pointer and
        // sends the enter and exit calls. The empty modifiers mean that no button is held, which
        // makes this a move and not a drag.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    move(16.0f, 16.0f);
    EXPECT_TRUE(component.IsHovered());
    EXPECT_EQ(Centre(), kGreen);
    move(48.0f, 16.0f);
    EXPECT_FALSE(component.IsHovered());
    EXPECT_EQ(Centre(), kRed);
    // Destroys the peer, so the pointer captured by `move` must not be used after this.
    parent.removeFromDesktop();
}

TEST_F(Painting, HoverImageWinsOnlyWhileHovered)
{
    ASSERT_TRUE(component.SetBackgroundImageName("images/knob1.png"));
    component.SetForcedHover(true);
    // No hover picture is set yet, and the plain hover colour must not replace the background
    // picture: the centre is frame 1 with red 48, not green.
    EXPECT_EQ(Centre(), KnobFrame(1)) << "the background image also shows while hovered";
    ASSERT_TRUE(component.SetBackgroundHoverImageName("images/knob2.png"));
    EXPECT_EQ(Centre(), KnobFrame(2));
    component.SetForcedHover(false);
    EXPECT_EQ(Centre(), KnobFrame(1));
    // A name that can't be loaded is reported by the return value here, while the attribute reader
    // turns the same failure into an exception.
    EXPECT_FALSE(component.SetBackgroundImageName("images/none.png"));
    EXPECT_EQ(component.GetBackgroundImageName(), component.GetImageName("bg-image")) << "entry unchanged";
}

TEST_F(Painting, SvgBackgroundIsTintedWithTheTextColour)
{
    JuceTestSupport::TempFolder folder;
    // Black inside, a white frame that is no text colour's.
    folder.Write("tint.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                             R"(<rect x="0" y="0" width="32" height="32" fill="#FFFFFF"/>)"
                             R"(<rect x="4" y="4" width="24" height="24" fill="#000000"/></svg>)");
    // A raster hover picture is set on purpose. If it were used for a drawing, the centre would be
    // frame 2 and not the blue expected below.
    ASSERT_TRUE(component.SetBackgroundHoverImageName("images/knob2.png"));
    auto* resources = Quarvin::Resources::GetInstance();
    resources->AddNewResourcesPath(folder.Path());
    ASSERT_TRUE(component.SetBackgroundImageName("tint.svg"));
    component.SetTextColour(juce::Colour(kBlue));
    component.SetForcedHover(true);
    EXPECT_EQ(Centre(), kBlue) << "black drawn in the text colour; no hover image for drawings";
    // A second colour is needed to show that painting doesn't change the drawing for good. If the
    // black had stayed blue after the first paint, there would be no black left to turn green.
    component.SetTextColour(juce::Colour(kGreen));
    EXPECT_EQ(Centre(), kGreen) << "the drawing was given its black back";
    // The black rectangle starts at 4, so (1, 1) lies in the white frame while Centre() at (16,
    // 16) lies in the black part.
    const auto frame = [this] { return Pixel(Paint(component), 1, 1); };
    // With white text the tinted part and the frame have the same colour during the paint. Undoing
    // the tint by turning white back into black would catch the frame too, and the next paint
    // would then draw it green.
    component.SetTextColour(juce::Colours::white);
    EXPECT_EQ(frame(), 0xFFFFFFFFu);
    component.SetTextColour(juce::Colour(kGreen));
    EXPECT_EQ(frame(), 0xFFFFFFFFu) << "the white frame took the text colour once white was drawn in white";
    // The resources object is shared between tests, so its folder is set again before `folder`
    // goes out of scope.
    resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
}

TEST_F(Painting, ReplacementImagePaintsInstead)
{
    // Only 2 x 2 pixels, so a blue centre at (16, 16) also shows that the picture is stretched
    // over the 32 x 32 component. It is created uncleared because the next line fills all of it.
    juce::Image replacement(juce::Image::ARGB, 2, 2, false);
    replacement.clear(replacement.getBounds(), juce::Colour(kBlue));
    component.SetReplacementImage(replacement);
    EXPECT_EQ(Centre(), kBlue);
    // A null image ends the replacement and the ordinary background shows again.
    component.SetReplacementImage({});
    EXPECT_EQ(Centre(), kRed);
}

TEST_F(Painting, ForegroundDisabledVeilAndHighlight)
{
    component.SetForegroundColour(juce::Colour(0x800000FFu));
    // JUCE's own blend gives the expected value: blue at alpha 0x80 over red leaves a blue channel
    // near 0x80. Only that channel is compared, with a tolerance of 2 for rounding in the
    // renderer.
    const auto veiled = juce::Colour(kRed).overlaidWith(juce::Colour(0x800000FFu)).getARGB();
    EXPECT_NEAR(Pixel(Paint(component), 16, 16) & 0xFF, veiled & 0xFF, 2);

    // Takes the foreground away again so that it doesn't mix with the highlight colours checked
    // next.
    component.SetForegroundColour(juce::Colour(kColourNotSet));
    // Blue has no red in it, so red found at the centre must come from the highlight and not from
    // the background.
    component.mBackgroundColour = juce::Colour(kBlue);
    component.SetHighlighted(true);
    const auto image = Paint(component);
    EXPECT_EQ(Pixel(image, 1, 16), kRed) << "outline of the highlight";
    EXPECT_GT(image.getPixelAt(16, 16).getRed(), 0x20) << "red veil over the background";

    component.SetHighlighted(false);
    // The veil is drawn alone on a transparent image, which lets its own alpha be read back. The
    // same image serves both calls because the first one, while enabled, must leave it untouched.
    juce::Image veil(juce::Image::ARGB, 32, 32, true);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g(veil);
        component.PaintDisabledState(g);
    }
    EXPECT_EQ(Pixel(veil, 16, 16), 0u) << "no veil while enabled";
    component.setEnabled(false);
    {
        juce::Graphics g(veil);
        component.PaintDisabledState(g);
    }
    EXPECT_EQ(veil.getPixelAt(16, 16).getAlpha(), 0xD4);
    // ARGB images store premultiplied colour, so reading the red back at alpha 0xD4 can be off by
    // one.
    EXPECT_NEAR(veil.getPixelAt(16, 16).getRed(), 0x55, 1);
}

struct ExcludedCase
{
    const char* name;
    // In pixels of the component. The test writes the values into the XML as integers, so
    // fractions would be lost.
    juce::Rectangle<float> region;
    // 0 means that the centre stayed transparent, which is how an excluded pixel differs from one
    // painted in any opaque colour.
    juce::uint32 centre;
};

class ExcludedRegion : public Painting, public ::testing::WithParamInterface<ExcludedCase>
{
};

TEST_P(ExcludedRegion, IsLeftUnpainted)
{
    SShared shared;
    auto* child = new SmartComponent("child");
    parent.setBounds(0, 0, 64, 64);
    // The child needs its parent before its attributes are read, since bounds are worked out and
    // checked against the parent's size.
    parent.addChildComponent(child);
    const auto r = GetParam().region;
    XmlFragment xml("<e x=\"0\" y=\"0\" w=\"32\" h=\"32\" bg-color=\"FFFF0000\" excluded-region=\"" +
                    std::to_string(int(r.getX())) + "," + std::to_string(int(r.getY())) + "," +
                    std::to_string(int(r.getWidth())) + "," + std::to_string(int(r.getHeight())) + "\"/>");
    SmartComponent::GetSmartComponentAttribute(xml.Root(), child, shared);
    parent.AddRelativeChild(child);
    EXPECT_EQ(Pixel(Paint(*child), 16, 16), GetParam().centre);
    // A corner outside the region must still be painted. Otherwise a component that paints nothing
    // at all would pass the "Middle" case.
    EXPECT_EQ(Pixel(Paint(*child), 1, 1), kRed);
}

// The region (8, 8, 16, 16) covers 8 to 23 both ways and so holds the probe at 16. With a height
// of 0 it is empty, and the whole component is painted.
INSTANTIATE_TEST_SUITE_P(SmartComponent, ExcludedRegion,
                         ::testing::Values(ExcludedCase{"Middle", {8, 8, 16, 16}, 0u},
                                           ExcludedCase{"ZeroHeightExcludesNothing", {8, 8, 16, 0}, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first text colour also becomes the disabled one, and later colours leave that alone. After
// red and then green the component is green when enabled and red when disabled, and
// GetTextColour() picks between them by the current state, including a disabled parent.
TEST(SmartComponentColours, DisabledTextColourFollowsTheFirstColourUntilSet)
{
    SmartComponent parent("parent");
    auto* component = new SmartComponent("c");
    parent.AddRelativeChild(component);
    component->SetTextColour(juce::Colour(kRed));
    EXPECT_EQ(component->GetTextDisableColour().getARGB(), kRed);
    component->SetTextColour(juce::Colour(kGreen));
    EXPECT_EQ(component->GetTextDisableColour().getARGB(), kRed) << "kept once set";
    parent.setEnabled(false);
    EXPECT_EQ(component->GetTextColour(), kRed);
    parent.setEnabled(true);
    EXPECT_EQ(component->GetTextColour(), kGreen);
}

TEST(SmartComponentColours, SkinRecoloursTheSubtree)
{
    // The colour table is a shared instance. It is destroyed before and after the test so that
    // earlier entries can't affect the lookup and the "dark" skin doesn't stay for later tests.
    AColour::DestroyInstance();
    SStyleContext context;
    XmlFragment skin(R"(<skin name="dark"><style name="label" color="FF00FF00"/></skin>)");
    AColour::GetInstance()->ReadSkin(skin.Root(), context);
    SmartComponent parent("parent");
    auto* child = new SmartComponent("child");
    parent.AddRelativeChild(child);
    // The child holds a style name and no colour of its own. The green can therefore come only
    // from looking up "label" in the skin set on the parent.
    child->mTextColourName = "label";
    parent.SetSkin("dark");
    EXPECT_EQ(child->GetTextColour(), kGreen);
    EXPECT_EQ(child->GetEnabledTextColour().getARGB(), kGreen);
    EXPECT_EQ(parent.GetSkinName(), "dark");
    QuarvinImageManager::GetInstance()->SetSkin("");
    AColour::DestroyInstance();
}

TEST(SmartComponentShadow, RemovingLeavesAnotherEffectInPlace)
{
    SmartComponent component("c");
    component.SetDropShadow(true);
    EXPECT_TRUE(component.HasDropShadow());
    component.SetDropShadow(true);
    EXPECT_TRUE(component.HasDropShadow()) << "replaced, still installed";
    juce::GlowEffect glow;
    // A JUCE component has one effect and does not own it, so this displaces the drop shadow.
    // Switching the shadow off afterwards must first check whether the installed effect is its
    // own.
    component.setComponentEffect(&glow);
    component.SetDropShadow(false);
    EXPECT_EQ(component.getComponentEffect(), &glow);
    // `glow` is destroyed before `component`, which would otherwise keep a pointer to a dead
    // effect.
    component.setComponentEffect(nullptr);
}

TEST(SmartComponentText, FitWidthAddsABlankEachSideAndRoundsUp)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 10, 20);
    // Fitting is switched on before the text is set, so that SetText() itself has to change the
    // width from its starting value of 10.
    component.SetFitToText(false, true);
    component.SetText(std::string("Cutoff"));
    const float expected = component.GetCurrentFont().getStringWidthFloat(" Cutoff ");
    // Rounded up because a width cut down to whole pixels could be narrower than the text: 41.2
    // has to give 42, not 41.
    EXPECT_EQ(component.getWidth(), static_cast<int>(std::ceil(expected)));
}

struct ExtensionCase
{
    const char* name;
    const char* input;
    const char* output;
};

class NameWithoutExtension : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(NameWithoutExtension, CutsAtTheLastDotOfTheFileName)
{
    EXPECT_EQ(SmartComponent::NameWithoutExtension(GetParam().input), GetParam().output);
}

// A dot counts only after the last slash. "a/knob.x.png" loses just ".png", while "a.b/knob" stays
// whole because its dot belongs to the folder.
INSTANTIATE_TEST_SUITE_P(SmartComponent, NameWithoutExtension,
                         ::testing::Values(ExtensionCase{"Plain", "knob.png", "knob"},
                                           ExtensionCase{"Folder", "a/knob.x.png", "a/knob.x"},
                                           ExtensionCase{"DotInFolder", "a.b/knob", "a.b/knob"},
                                           ExtensionCase{"None", "knob", "knob"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmartComponentImages, StripFramesAndSlots)
{
    JuceTestSupport::UseRepoResources();
    SmartComponent component("c");
    ASSERT_TRUE(component.SetImage("image", "images/knob.png"));
    int w = 0, h = 0;
    EXPECT_TRUE(component.GetStripFrameSize("image", 3, w, h));
    EXPECT_EQ(juce::Point<int>(w, h), juce::Point<int>(32, 32));
    // An index past the end of the strip is refused by the return value, not clamped to the last
    // frame.
    EXPECT_FALSE(component.GetStripFrameSize("image", 9, w, h));
    EXPECT_EQ(Pixel(component.GetStripFrame("image", 5), 16, 16), KnobFrame(5));

    SSignalSlotEntry entry;
    ASSERT_TRUE(component.GetSlot("SetBackgroundImage", entry));
    // The slot's function is stored in a boost::any, so the cast must name exactly the
    // std::function type it was registered with. Any other signature throws bad_any_cast.
    auto setBackground = boost::any_cast<std::function<void(const std::string&)>>(entry.value);
    setBackground("images/knob1.png");
    EXPECT_TRUE(component.HasImage("bg-image"));
    // The component has had no bounds until now, so the 32 x 32 must come from the picture.
    component.AdjustSizeToImage("bg-image");
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(0, 0, 32, 32));
    setBackground("");
    EXPECT_FALSE(component.HasImage("bg-image"));
    EXPECT_TRUE(component.HasImage("image")) << "later entries stay";
}

// The attribute reader gives the component its drawable, images and extra drawables.
class ComponentReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        parent.setBounds(0, 0, 200, 200);
    }
    // Shown before its attributes are read, as the builder does.
    SmartComponent* Read(const std::string& xml)
    {
        XmlFragment fragment(xml);
        // The unique_ptr keeps ownership until AddRelativeChild() has run. If the reader throws,
        // the child is deleted here and leaves the parent's list by itself, which is what
        // ErrorOf() relies on.
        auto child = std::make_unique<SmartComponent>("child");
        child->setVisible(true);
        parent.addChildComponent(child.get());
        SmartComponent::GetSmartComponentAttribute(fragment.Root(), child.get(), shared);
        parent.AddRelativeChild(child.get());
        return child.release();
    }
    // Returns the exception's text up to its last opening bracket, so that the expected messages
    // needn't contain what follows it. Without a bracket the whole text is returned. Exceptions of
    // other types are not caught and fail the test.
    std::string ErrorOf(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const Quarvin::CException& e)
        {
            const std::string text = e.what();
            return text.substr(0, text.rfind('('));
        }
        return "no exception";
    }
    SmartComponent parent{"parent"};
    // Handed to every Read() of a test, so a switch set on it holds for all the reads that follow.
    SShared shared;
};

TEST_F(ComponentReader, DrawingAttributesAndGraphics)
{
    auto* child = Read(R"(<e x="0" y="0" w="40" h="20" bg-color="FF0000FF" text="A" fg-color="00FFFFFF"
                            hover-color="FF00FF00" rotate="0" dropshadow="1">
                            <graphics>
                              <drawable title="mark" x="0" y="0" w="10" h="10" bg-color="FFFF0000"/>
                              <line title="rule" x1="0" x2="40" y1="19" y2="19"/>
                            </graphics></e>)");
    EXPECT_EQ(child->GetBackgroundColour(), kBlue);
    EXPECT_EQ(child->GetText(), "A");
    EXPECT_EQ(child->GetForegroundColour(), kColourNotSet);
    EXPECT_EQ(child->GetHoverBackgroundColour().getARGB(), kGreen);
    EXPECT_TRUE(child->HasDropShadow());
    // One drawable and one line: the component's own background is not counted.
    EXPECT_EQ(child->GetDrawableCount(), 2u);
    ASSERT_NE(child->GetDrawable("mark"), nullptr);
    EXPECT_EQ(child->GetDrawable("missing"), nullptr);
    const auto image = Paint(*child);
    EXPECT_EQ(Pixel(image, 5, 5), kRed) << "the extra drawable paints over the background";
    // Right of the 10 x 10 mark and well above the line at y 19, so the plain background must show
    // here.
    EXPECT_EQ(Pixel(image, 38, 2), kBlue);
}

TEST_F(ComponentReader, TooltipOffsetsDefaultToOne)
{
    const SmartComponent madeInCode("code");
    EXPECT_EQ(madeInCode.GetTooltipOffsetX(), 0) << "1 only when read from a file";
    EXPECT_EQ(madeInCode.GetTooltipOffsetXLeft(), 0);
    EXPECT_EQ(madeInCode.GetTooltipOffsetY(), 0);
    auto* plain = Read(R"(<e x="0" y="0" w="5" h="5" tooltip="Tip"/>)");
    EXPECT_EQ(plain->GetTooltipText(), "Tip");
    EXPECT_EQ(plain->GetTooltipOffsetX(), 1);
    EXPECT_EQ(plain->GetTooltipOffsetXLeft(), 1);
    EXPECT_EQ(plain->GetTooltipOffsetY(), 1);
    auto* moved = Read(R"(<e x="0" y="0" w="5" h="5" tooltip-offset-x="12" tooltip-offset-x-left="-4"
                            tooltip-offset-y="7"/>)");
    EXPECT_EQ(moved->GetTooltipOffsetX(), 12);
    EXPECT_EQ(moved->GetTooltipOffsetXLeft(), -4);
    EXPECT_EQ(moved->GetTooltipOffsetY(), 7);
}

TEST_F(ComponentReader, HostedSwitchesActOnlyInsideAHost)
{
    const std::string xml = R"(<e x="0" y="0" w="5" h="5" hide-if-hosted="1" disable-if-hosted="1"/>)";
    auto* standalone = Read(xml);
    EXPECT_TRUE(standalone->isVisible());
    EXPECT_TRUE(standalone->isEnabled());
    // Outside a host the value is not even examined.
    EXPECT_TRUE(Read(R"(<e x="0" y="0" w="5" h="5" hide-if-hosted="yes"/>)")->isVisible());
    // From here on the reader behaves as inside a host, where a value of 1 acts and a value of 0
    // leaves the component alone.
    shared.hosted = true;
    auto* hosted = Read(xml);
    EXPECT_FALSE(hosted->isVisible());
    EXPECT_FALSE(hosted->isEnabled());
    EXPECT_TRUE(Read(R"(<e x="0" y="0" w="5" h="5" hide-if-hosted="0" disable-if-hosted="0"/>)")->isEnabled());
}

TEST_F(ComponentReader, BackgroundImageGivesTheSize)
{
    auto* child = Read(R"(<e x="0" y="0" bg-image="images/knob1.png" bg-image-hover="images/knob2.png"/>)");
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(0, 0, 32, 32));
    // "scale" derives the height from the picture's proportions: 32 x 32 at a width of 64 gives 32
    // * 64 / 32 = 64.
    EXPECT_EQ(Read(R"(<e x="0" y="0" w="64" h="scale" bg-image="images/knob1.png"/>)")->getHeight(), 64);
}

// A vector background is sized by its drawable; the background is also the
// hover picture until "bg-image-hover" names another.
TEST_F(ComponentReader, VectorBackgroundsHaveASizeAndTheBackgroundIsTheHoverPicture)
{
    EXPECT_EQ(Read(R"(<e x="0" y="0" bg-image="images/logo.svg"/>)")->getBounds(), juce::Rectangle<int>(0, 0, 20, 20));
    const auto* plain = Read(R"(<e x="0" y="0" bg-image="images/knob1.png"/>)");
    // With no hover picture named, asking for one gives the background's entry, so hovering
    // doesn't change the picture.
    EXPECT_EQ(plain->GetImageName("bg-image-hover"), plain->GetImageName("bg-image"));
    const auto* own = Read(R"(<e x="0" y="0" bg-image="images/knob1.png" bg-image-hover="images/knob2.png"/>)");
    EXPECT_NE(own->GetImageName("bg-image-hover"), own->GetImageName("bg-image"));
}

TEST_F(ComponentReader, RefusesMissingImagesAndUnknownDrawables)
{
    // The message must name both the file and the component, as that is all the author of a layout
    // has to find the bad element.
    EXPECT_EQ(ErrorOf(R"(<e x="0" y="0" w="5" h="5" bg-image="images/none.png"/>)"),
              "Can't find background image images/none.png for component child");
    EXPECT_EQ(ErrorOf(R"(<e x="0" y="0" w="5" h="5"><graphics><circle title="o"/></graphics></e>)"),
              "Unknown drawable type : circle for drawable o");
}

}  // namespace
