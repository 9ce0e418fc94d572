// Picture meters built from a gui file: frames of a strip, a revealed single
// picture, peak bands and peak segments.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/VuMeters/ImageVuMeter.h"

#include "MetersTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own names: its unity batch holds other test files.
namespace ImageVuMeterTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using JuceTestSupport::Pixel;

constexpr uint32_t kLevel = 1;

// The red channel of the demo knob strip's frame.
int KnobRed(int frame)
{
    return 20 + 28 * frame;
}

TEST(ImageVuFrames, LevelAndPeakIndexes)
{
    EXPECT_EQ(VuPictures::LevelFrameFor(10, 0.55f), 6);
    EXPECT_EQ(VuPictures::LevelFrameFor(10, 1.0f), 10);
    EXPECT_EQ(VuPictures::LevelFrameFor(10, 3.0f), 10);
    EXPECT_EQ(VuPictures::LevelFrameFor(10, 0.0f), 1);
    EXPECT_EQ(VuPictures::LevelFrameFor(10, std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_EQ(VuPictures::PeakFrameFor(10, 0.75f), 6);
    EXPECT_EQ(VuPictures::PeakFrameFor(10, 0.05f), -1);
    EXPECT_EQ(VuPictures::DefaultPeakImage("vu.png", 12), "vu12.png");
    EXPECT_EQ(VuPictures::DefaultPeakImage("vu.png", 1), "vu.png");
    EXPECT_EQ(VuPictures::DefaultPeakImage("a.b/vu.png", 3), "a.b/vu3.png");
}

class ImageMeters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "image_meters_gui.xml", "", false))
            << builder.GetLastError();
    }
    ImageVuMeter* Find(const char* name)
    {
        auto* meter = dynamic_cast<ImageVuMeter*>(builder.FindWidget(name));
        EXPECT_NE(meter, nullptr) << name;
        return meter;
    }
    void Show(ImageVuMeter& meter, float value)
    {
        builder.generator.Change(kLevel, value);
        meter.UpdateLevel();
    }
    static juce::Image Snapshot(juce::Component& c)
    {
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    }

    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
};

TEST_F(ImageMeters, StripShowsTheLevelsFrameAndThePeakBand)
{
    auto* meter = Find("Strip");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->IsPeakEnabled());  // no cursor size needed
    EXPECT_TRUE(meter->GetPeakSegments().empty());  // knob8.png is a single picture
    Show(*meter, 1.0f);                             // ppm 1.0: frame 8
    EXPECT_EQ(meter->GetLevelFrame(), 8);
    Show(*meter, 0.01f);  // ppm 0.15: frame 2, the peak held in band 6
    EXPECT_EQ(meter->GetLevelFrame(), 2);
    EXPECT_EQ(meter->GetPeakFrame(), 6);
    const juce::Image image = Snapshot(*meter);
    EXPECT_EQ(juce::Colour(Pixel(image, 16, 60)).getRed(), KnobRed(2));
    // Band 6 of seven: the top seventh, cut from the last frame.
    EXPECT_EQ(juce::Colour(Pixel(image, 16, 5)).getRed(), KnobRed(8));
    EXPECT_EQ(juce::Colour(Pixel(image, 16, 20)).getRed(), KnobRed(2));
}

TEST_F(ImageMeters, SinglePictureIsRevealedFromTheBottom)
{
    auto* meter = Find("Single");
    ASSERT_NE(meter, nullptr);
    Show(*meter, 0.1f);  // ppm 0.5
    const juce::Image image = Snapshot(*meter);
    EXPECT_EQ(juce::Colour(Pixel(image, 5, 75)).getRed(), KnobRed(3));
    EXPECT_EQ(juce::Colour(Pixel(image, 5, 25)).getAlpha(), 0);
    // Repaints follow any visible change of a single picture.
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.5f, 0.51f));
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.5f, 0.500001f));
}

TEST_F(ImageMeters, PeakSegmentsFollowOneAnotherWithTheirOverlap)
{
    auto* meter = Find("Segments");
    ASSERT_NE(meter, nullptr);
    const auto& segments = meter->GetPeakSegments();
    ASSERT_EQ(segments.size(), 3u);
    // Frames of 112 pixels, overlapping by 4: offsets 216, 108, 0 of 328.
    EXPECT_NEAR(segments[2].offset, 0.0f, 1e-6f);
    EXPECT_NEAR(segments[1].offset, 108.0f / 328.0f, 1e-6f);
    EXPECT_NEAR(segments[0].offset, 216.0f / 328.0f, 1e-6f);
    EXPECT_NEAR(segments[0].size, 112.0f / 328.0f, 1e-6f);
}

// A frame as drawImage scales it over w x h, at a snapshot's scale.
juce::Image Direct(const juce::Image& frame, int w, int h, float scale)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(float(w) * scale), juce::roundToInt(float(h) * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
    return image;
}

int DifferentPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB() ? 1 : 0;
    return count;
}

TEST_F(ImageMeters, ScaledFramesAreKeptShowTheSamePixelsAndFollowANewStrip)
{
    auto* dial = Find("Dial");
    ASSERT_NE(dial, nullptr);
    const auto scaledAt = [&](float scale) { return dial->createComponentSnapshot(dial->getLocalBounds(), true, scale); };
    for (const float value : {0.0f, 0.05f, 1.0f})
    {
        Show(*dial, value);
        const juce::Image frame = dial->GetStripFrame("fg-image", uint32_t(dial->GetLevelFrame()));
        ASSERT_TRUE(frame.isValid()) << value;
        for (const float scale : {1.0f, 2.0f, 1.5f})
            EXPECT_EQ(DifferentPixels(scaledAt(scale), Direct(frame, 26, 26, scale)), 0) << value << " at " << scale;
    }
    // The frame shown is scaled once for its size.
    Show(*dial, 0.0f);
    scaledAt(1.0f);
    const auto& kept = dial->GetPictures().scaledFrames.at(0);
    const juce::Image first = kept.Kept();
    scaledAt(1.0f);
    EXPECT_TRUE(first.isValid() && kept.Kept() == first);
    // Another strip (a skin or a size names other files) shows at once.
    ASSERT_TRUE(dial->SetImage("fg-image", "images/knob.png"));
    const juce::Image knob = dial->GetStripFrame("fg-image", 1);
    ASSERT_TRUE(knob.isValid());
    EXPECT_EQ(DifferentPixels(scaledAt(1.0f), Direct(knob, 26, 26, 1.0f)), 0);
    EXPECT_EQ(juce::Colour(Pixel(scaledAt(1.0f), 13, 13)).getRed(), KnobRed(1));
}

TEST(ImageMeterBuild, MissingStripIsRefusedWithTheMetersName)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "missing_meter_image_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("Can't find image strip images/nowhere/vu.png for vumeter Lost"),
              std::string::npos)
        << builder.GetLastError();
}

}  // namespace

} // namespace ImageVuMeterTestsLocal
