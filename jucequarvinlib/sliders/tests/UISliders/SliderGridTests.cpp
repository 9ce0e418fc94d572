// One slider per view and per look (plain, fader, modulation shown, ghost,
// switch on, highlighted region), painted side by side into one picture with
// pixel probes: what each feature draws, and where a view draws nothing.
// The picture is written to sliders.png beside the test program.
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;

// Paints each slider view in each look and compares the pictures, so that a feature is seen to
// draw where its view supports it and to draw nothing elsewhere. The kViews table holds the
// expectations per view, and kLooks holds the attributes and children that switch one feature on.
// For each pair the test builds a slider, paints it into its own image, copies that into the grid
// and probes it. The look "none" is painted first in each row and serves as the reference for the
// ghost, modulation and highlight looks.
constexpr int kCellW = 80;
constexpr int kCellH = 120;
// A slider is smaller than its cell, which leaves a margin of (80 - 56) / 2 = 12 px at the sides
// and (120 - 88) / 2 = 16 px above and below.
constexpr int kSliderW = 56;
constexpr int kSliderH = 88;
constexpr int kLabelW = 110;
constexpr int kHeaderH = 24;
// This has to equal the fader-color of the "Fader" look, because the handle probe compares against
// it.
constexpr uint32_t kFaderColour = 0xFFE8ECF4u;

struct GridView
{
    const char* element;
    const char* attributes;
    bool drawsSpans;    // ghost and modulation spans
    bool drawsRegions;  // highlighted regions
    // Tells whether the fader handle is drawn: the test expects the handle colour exactly where
    // this is true.
    bool keepsReferenceHeight;
    uint32_t param = 7;
};

// The flags are checked both ways: a view marked false fails the test if the feature starts to
// draw there.
const GridView kViews[] = {
    {"slider", "", false, false, true},
    {"softbar", " bg-color='FF3A3D45' fg-color='FFE8A33D'", true, true, true},
    {"softknob", " bg-color='FF3A3D45' fg-color='FFE8A33D' radius='0.9' ring-thickness='0.18'", true, true, true},
    {"softimageknob", " center-image='images/synth/dial1.png' bg-color='FF3A3D45' fg-color='FFE8A33D'", true, true,
     true},
    {"slidingknob", " bg-color='FF3A3D45' fg-color='FFE8A33D'", true, true, true},
    {"imageslider", " image='images/synth/dial.png' image-nb='64'", false, false, true},
    {"textslider", " text-color='FFE8ECF4' fontsize='14' bg-color='FF2A2D34'", true, false, false},
    // Digits show an item of a list: a parameter of its own, at its first item.
    {"imagetextslider", " image='images/synth/digit.png'", false, false, false, 11},
};

struct GridLook
{
    const char* name;
    const char* attributes;
    const char* children;
};

// "none" must stay first, since later looks in the row are compared with its picture. The test
// chooses its checks by these names, so renaming one sends it to another branch.
const GridLook kLooks[] = {
    {"none", "", ""},
    {"Fader", " type='fader' fader-size='10' fader-color='FFE8ECF4'", ""},
    {"modulation", " type='modulation' mod-assign-always-on='1' mod-color='FF2EC4B6'",
     "<multiple_params param='8' title='mod-amount'/>"},
    {"Ghost", " type='ghost' ghost-color='FF2E9BFF'", ""},
    {"Switch on", " type='switch' switch-img='images/sliders/mute_on.png'",
     "<multiple_params param='9' title='Switch'/>"},
    {"Highlight", " type='highlight' highlight-color='FFFFD23F'",
     "<multiple_params param='10' title='highlighted-region'/>"},
};

std::vector<uint8_t> RegionBytes(float min, float max)
{
    std::vector<uint8_t> bytes(8);
    // The region is stored as two floats in the machine's own byte order, the lower bound first.
    // memcpy copies the bytes without any alignment demand on the buffer.
    std::memcpy(bytes.data(), &min, 4);
    std::memcpy(bytes.data() + 4, &max, 4);
    return bytes;
}

class SliderGrid : public ::testing::Test
{
protected:
    SliderGrid()
    {
        JuceTestSupport::UseRepoResources();
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        generator.params[7].defaultValue = 0.5f;
        generator.params[8].value = 0.75f;  // modulation amount: depth +0.5
        generator.params[9].value = 1.0f;   // switch on
        generator.params[10].isData = true;
        // The region begins at 0.55, above the slider's value of 0.35, so it is not hidden in the
        // part of the bar already filled.
        generator.params[10].data = RegionBytes(0.55f, 0.9f);
        // This gives 25 items, from -12 to 12, for the view that shows digits.
        for (int semitone = -12; semitone <= 12; ++semitone)
            generator.params[11].items.push_back(std::to_string(semitone));
    }

    std::unique_ptr<ISlider> Build(const GridView& view, const GridLook& look)
    {
        // A switch turned on moves the value to its end: each slider starts from the same value.
        generator.params[7].value = 0.35f;
        const std::string text = std::string("<") + view.element + " x='0' y='0' w='" + std::to_string(kSliderW) +
                                 "' h='" + std::to_string(kSliderH) + "' param='" + std::to_string(view.param) + "'" +
                                 view.attributes +
                                 look.attributes + ">" + look.children + "</" + view.element + ">";
        // The fragments are collected in the fixture and not replaced, so each one lasts until the
        // end of the test. Growing the vector moves the pointers, not the fragments.
        xml.push_back(std::make_unique<XmlFragment>(text));
        std::unique_ptr<ISlider> slider(CreateSlider(xml.back()->Root(), look.name, nullptr, shared));
        // The component's common attributes are read in a separate step after the slider has been
        // created.
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(xml.back()->Root(), slider.get(), shared);
        slider->setBounds(0, 0, kSliderW, kSliderH);
        // Called by hand once attributes and bounds are set, because no builder runs here.
        slider->UpdateAfterChildrenLoading();
        // The ghost is set for every look and lies well away from the value 0.35, so its span is
        // wide enough to change the picture.
        slider->SetGhostValue(7, 0.8f);
        // The parameters were written straight into the generator, so the slider is told to read
        // them now, before it is painted.
        for (uint32_t id : {7u, 8u, 9u, 10u})
            slider->UpdateViewFromModel(id);
        return slider;
    }

    static juce::Image Paint(ISlider& slider)
    {
        juce::Image image(juce::Image::ARGB, kSliderW, kSliderH, true);
        juce::Graphics g(image);
        // The background is opaque and the same for all cells, so a difference between two cells
        // comes from the slider.
        g.fillAll(juce::Colour(0xFF1E2026u));
        slider.PaintSmartComponent(g);
        return image;
    }

    static bool Differs(const juce::Image& a, const juce::Image& b)
    {
        // Stops at the first differing pixel. The size of the first image is used for both, which
        // holds because Paint makes them equal.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return true;
        return false;
    }

    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::vector<std::unique_ptr<XmlFragment>> xml;
};

TEST_F(SliderGrid, EveryViewInEveryLook)
{
    constexpr int columns = static_cast<int>(std::size(kLooks));
    constexpr int rows = static_cast<int>(std::size(kViews));
    juce::Image grid(juce::Image::ARGB, kLabelW + columns * kCellW, kHeaderH + rows * kCellH, true);
    juce::Graphics g(grid);
    g.fillAll(juce::Colour(0xFF15161Au));
    g.setFont(juce::Font(13.0f));
    g.setColour(juce::Colour(0xFFBCC1CCu));
    for (int c = 0; c < columns; ++c)
        g.drawText(kLooks[c].name, kLabelW + c * kCellW, 0, kCellW, kHeaderH, juce::Justification::centred);

    const juce::Image switchImage = juce::ImageFileFormat::loadFrom(
        juce::File(SOLVANE_RESOURCES_DIR).getChildFile("images/sliders/mute_on.png"));
    // Without this image the switch check would have nothing to compare with, so the test ends
    // here.
    ASSERT_TRUE(switchImage.isValid());

    for (int r = 0; r < rows; ++r)
    {
        const GridView& view = kViews[r];
        g.setColour(juce::Colour(0xFFBCC1CCu));
        g.drawText(view.element, 6, kHeaderH + r * kCellH, kLabelW - 6, kCellH, juce::Justification::centredLeft);
        // Declared inside the row loop, so a view is never compared with the plain picture of
        // another one.
        juce::Image plain;
        for (int c = 0; c < columns; ++c)
        {
            const GridLook& look = kLooks[c];
            // Adds the view and the look to any failure below, since the same checks run for all
            // pairs.
            SCOPED_TRACE(std::string(view.element) + " / " + look.name);
            std::unique_ptr<ISlider> slider;
            ASSERT_NO_THROW(slider = Build(view, look));
            const juce::Image cell = Paint(*slider);
            // The cell is centred in its place: for the first view and look it lands at x = 110 +
            // 12 = 122 and y = 24 + 16 = 40.
            g.drawImageAt(cell, kLabelW + c * kCellW + (kCellW - kSliderW) / 2,
                          kHeaderH + r * kCellH + (kCellH - kSliderH) / 2);
            const std::string name = look.name;
            if (name == "none")
            {
                // juce::Image shares its pixels when copied, so this keeps the picture alive after
                // cell goes out of scope.
                plain = cell;
                continue;
            }
            if (name == "Fader")
            {
                // The handle at the value, in its colour; none without a reference height.
                const auto handle = dynamic_cast<WithFader&>(*slider).HandleBounds().getCentre().toInt();
                // The centre pixel of the handle is probed, away from edges that smoothing could
                // blend with the background.
                const bool drawn = cell.getPixelAt(handle.x, handle.y).getARGB() == kFaderColour;
                EXPECT_EQ(drawn, view.keepsReferenceHeight);
            }
            else if (name == "Switch on")
            {
                // The switch image stretched over the whole slider, in place of the view.
                EXPECT_EQ(slider->GetValueDisplayState(), 1);
                const int x = kSliderW / 2;
                const int y = kSliderH / 2;
                // The probe is scaled to the image's own size: at x = 28 of 56 it reads the column
                // at half the image's width, and the row in the same way.
                const auto expected = switchImage.getPixelAt(x * switchImage.getWidth() / kSliderW,
                                                             y * switchImage.getHeight() / kSliderH);
                EXPECT_EQ(cell.getPixelAt(x, y).getARGB(), expected.getARGB());
            }
            else if (name == "Highlight")
                EXPECT_EQ(Differs(cell, plain), view.drawsRegions);
            else
                EXPECT_EQ(Differs(cell, plain), view.drawsSpans);
        }
    }
    // Beside the test program, in the build folder.
    const juce::File out =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("sliders.png");
    // A juce::FileOutputStream opens an existing file at its end, so without this a second run
    // would append its picture to the old one.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    // The test fails here if the folder cannot be written to, before anything is encoded.
    ASSERT_TRUE(stream.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(grid, stream));
}

}  // namespace
