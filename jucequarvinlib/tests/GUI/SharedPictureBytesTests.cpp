// Picture files with the same bytes are decoded once and share one picture:
// the demo keyboard's keys of one shape, and any two files of the image
// manager. A file whose bytes changed on disk is decoded again and never
// hands its new picture to files with its old bytes.

#include "DemoEditorSupport.h"

#include "Images/QuarvinImageManager.h"
#include "Resources.h"
#include "TestSupport.h"
#include "UIControls/Keyboards/Keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace SharedPictureBytesTestsLocal
{

using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;

namespace
{

void WritePicture(const std::string& path, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 3, 2, true);
    image.clear(image.getBounds(), colour);
    juce::File(path).deleteFile();
    juce::FileOutputStream out{juce::File(path)};
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << path;
}

const juce::uint8* PixelsOf(const juce::Image& image)
{
    return image.isValid() ? juce::Image::BitmapData(image, juce::Image::BitmapData::readOnly).data : nullptr;
}

}  // namespace

class SharedPictureFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        J::QuarvinImageManager::DestroyInstance();
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path());
        Quarvin::Resources::GetInstance()->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
        manager = J::QuarvinImageManager::GetInstance();
    }
    void TearDown() override
    {
        J::QuarvinImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }
    std::string Path(const char* name) const { return folder.Path() + name; }

    JuceTestSupport::TempFolder folder;
    J::QuarvinImageManager* manager = nullptr;
};

TEST_F(SharedPictureFiles, SameBytesShareOnePictureOtherBytesDoNot)
{
    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("red_a.png"), juce::Colours::red));
    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("red_b.png"), juce::Colours::red));
    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("blue.png"), juce::Colours::blue));
    const juce::Image a = manager->LoadImageFromFile(Path("red_a.png"));
    const juce::Image b = manager->LoadImageFromFile(Path("red_b.png"));
    const juce::Image blue = manager->LoadImageFromFile(Path("blue.png"));
    ASSERT_TRUE(a.isValid() && b.isValid() && blue.isValid());
    EXPECT_EQ(PixelsOf(a), PixelsOf(b));
    EXPECT_NE(PixelsOf(a), PixelsOf(blue));
    EXPECT_EQ(Pixel(b, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(blue, 0, 0), 0xFF0000FFu);
    EXPECT_FALSE(manager->LoadImageFromFile(Path("missing.png")).isValid());
}

// The first file of some bytes is rewritten and read again: a later file
// with the old bytes gets the old picture, not the rewritten file's.
TEST_F(SharedPictureFiles, ARewrittenFileKeepsItsNewPictureToItself)
{
    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("first.png"), juce::Colours::red));
    EXPECT_EQ(Pixel(manager->LoadImageFromFile(Path("first.png")), 0, 0), 0xFFFF0000u);
    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("first.png"), juce::Colours::lime));
    // JUCE's cache lets go of a picture nobody holds, as its timer does.
    juce::ImageCache::releaseUnusedImages();
    const juce::Image rewritten = manager->LoadImageFromFile(Path("first.png"));
    EXPECT_EQ(Pixel(rewritten, 0, 0), 0xFF00FF00u);

    ASSERT_NO_FATAL_FAILURE(WritePicture(Path("later.png"), juce::Colours::red));
    const juce::Image later = manager->LoadImageFromFile(Path("later.png"));
    EXPECT_EQ(Pixel(later, 0, 0), 0xFFFF0000u);
    EXPECT_NE(PixelsOf(later), PixelsOf(rewritten));
}

// The demo's keyboard as the editor builds it: its 42 keys have a dozen
// shapes, each decoded once for every key of that shape.
class SharedKeyPictures : public DemoMainEditorFixture
{
};

TEST_F(SharedKeyPictures, KeysOfOneShapeShareTheirPictures)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    auto* keyboard = dynamic_cast<J::Keyboard*>(&Widget("Demo Keyboard"));
    ASSERT_NE(keyboard, nullptr);
    std::map<int, const J::KeyboardKey*> keys;
    for (const auto& [note, info] : keyboard->GetKeys())
        if (info.key != nullptr)
            keys[info.key->GetNote()] = info.key;
    ASSERT_EQ(keys.size(), 42u);
    // C2 and C3 are drawn from two files with the same bytes, D2 from others.
    const J::KeyboardKey* c2 = keys.at(36);
    const J::KeyboardKey* c3 = keys.at(48);
    const J::KeyboardKey* d2 = keys.at(38);
    ASSERT_TRUE(c2->GetUpImage().isValid() && c2->GetDownImage().isValid());
    EXPECT_EQ(PixelsOf(c2->GetUpImage()), PixelsOf(c3->GetUpImage()));
    EXPECT_EQ(PixelsOf(c2->GetDownImage()), PixelsOf(c3->GetDownImage()));
    EXPECT_NE(PixelsOf(c2->GetUpImage()), PixelsOf(c2->GetDownImage()));
    EXPECT_NE(PixelsOf(c2->GetUpImage()), PixelsOf(d2->GetUpImage()));
    std::map<const juce::uint8*, int> distinct;
    for (const auto& [note, key] : keys)
    {
        ++distinct[PixelsOf(key->GetUpImage())];
        ++distinct[PixelsOf(key->GetDownImage())];
    }
    EXPECT_LE(distinct.size(), 12u);
}

}  // namespace SharedPictureBytesTestsLocal
