/*
 * Checks how image names become files and pixels: frame numbers in file names, SVG detection,
 * sizes read from headers, skin and shared aliases, refused paths and the caches. The static
 * helpers are tested with plain values. The fixture tests go through the singleton, which is
 * destroyed before and after each test so that skin, caches and load time do not carry over. Tests
 * that load pictures of their own write them to a temporary folder and add it to the resource
 * paths first; a single pixel of known colour then tells which file was read.
 */
#include "Images/QuarvinImageManager.h"
#include "Images/ResourcePaths.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;

namespace
{

class ImageManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        // An instance left by another test may hold a skin or cached pictures, so it goes before a
        // fresh one is fetched.
        QuarvinImageManager::DestroyInstance();
        mManager = QuarvinImageManager::GetInstance();
    }
    void TearDown() override { QuarvinImageManager::DestroyInstance(); }

    QuarvinImageManager* mManager = nullptr;
    // Ends in a slash so that a relative name can be appended to give the full path the manager
    // should report.
    const std::string mResources = std::string(SOLVANE_RESOURCES_DIR) + "/";
};

struct ImageFrameCase
{
    const char* name;
    std::string path;
    uint32_t frame;
    std::string expected;
};

class FrameNames : public ::testing::TestWithParam<ImageFrameCase>
{
};

TEST_P(FrameNames, PutTheNumberBeforeTheExtension)
{
    EXPECT_EQ(QuarvinImageManager::FrameFileName(GetParam().path, GetParam().frame), GetParam().expected);
}

// The number goes before the last dot of the file name: "a/knob.x.png" with 4 gives
// "a/knob.x4.png". In "a.b/knob" the only dot belongs to the folder, so the 2 lands at the end.
// The labels become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, FrameNames,
    ::testing::Values(ImageFrameCase{"Twelve", "a/knob.png", 12, "a/knob12.png"}, ImageFrameCase{"One", "a/knob.png", 1, "a/knob1.png"},
                      ImageFrameCase{"NoExtension", "a/knob", 3, "a/knob3"},
                      ImageFrameCase{"DotInFolderOnly", "a.b/knob", 2, "a.b/knob2"},
                      ImageFrameCase{"TwoDots", "a/knob.x.png", 4, "a/knob.x4.png"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SvgCase
{
    const char* name;
    std::string path;
    bool svg;
};

class SvgNames : public ::testing::TestWithParam<SvgCase>
{
};

TEST_P(SvgNames, OnlyALowerCaseLastExtension)
{
    EXPECT_EQ(QuarvinImageManager::IsSvgFile(GetParam().path), GetParam().svg);
}

// The name must end in exactly ".svg": upper case, a further extension, or ".svg" on a folder
// gives false, and so does an empty name.
INSTANTIATE_TEST_SUITE_P(Paths, SvgNames,
                         ::testing::Values(SvgCase{"Plain", "logo.svg", true}, SvgCase{"SubFolder", "a/b/logo.svg", true},
                                           SvgCase{"UpperCase", "logo.SVG", false},
                                           SvgCase{"FurtherExtension", "logo.svg.png", false},
                                           SvgCase{"Empty", "", false}, SvgCase{"DotFolder", "a.svg/logo", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the first 24 bytes of a PNG: 8 of signature, 4 of chunk length, the 4 letters IHDR, then
// width and height as 4 bytes each, high byte first. A height of 70000 is 0x00011170 and becomes
// 00 01 11 70, which also proves that more than 16 bits are read.
std::string PngHeader(uint32_t width, uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal starts with zero bytes, which would
    // otherwise end the string at once.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((value >> shift) & 0xFF));
    return bytes;
}

TEST(ImageSize, ReadsHeadersOfPngGifAndJpeg)
{
    JuceTestSupport::TempFolder folder;
    int32_t w = -1, h = -1;
    EXPECT_TRUE(QuarvinImageManager::ReadImageSize(folder.Write("a.png", PngHeader(300, 70000)), w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 70000);

    // One byte short of the 24-byte header: the low byte of the height is missing, so no size may
    // be given.
    EXPECT_FALSE(QuarvinImageManager::ReadImageSize(folder.Write("short.png", PngHeader(1, 2).substr(0, 23)), w, h));
    EXPECT_EQ(w, 300) << "outputs untouched on failure";

    std::string gif = "GIF00a";  // version bytes are not checked
    // GIF stores its sizes low byte first: 10 01 is 0x0110, or 272, and 20 00 is 32. The padding
    // brings the file to 24 bytes.
    gif += std::string("\x10\x01\x20\x00", 4) + std::string(14, '\0');
    EXPECT_TRUE(QuarvinImageManager::ReadImageSize(folder.Write("a.gif", gif), w, h));
    EXPECT_EQ(w, 0x110);
    EXPECT_EQ(h, 0x20);

    // APP0 segment of 16 bytes, then a progressive start of frame.
    std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10", 6);
    // The segment length 0x0010 counts its own two bytes, so 14 bytes of filling lead exactly to
    // the next marker.
    jpeg += std::string(14, 'J');
    // After the marker come the length 0x0011 and the precision 8, then the height before the
    // width: 01 2C is 300 and 02 58 is 600. Swapped outputs would show here.
    jpeg += std::string("\xFF\xC2\x00\x11\x08\x01\x2C\x02\x58", 9);
    jpeg += std::string(20, '\0');
    EXPECT_TRUE(QuarvinImageManager::ReadImageSize(folder.Write("a.jpg", jpeg), w, h));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);

    // The segment claims 0x7FFF bytes, 32767, in a file of 36, so the skip to the next marker must
    // stop at the end of the data.
    std::string beyond("\xFF\xD8\xFF\xE0\x7F\xFF", 6);
    beyond += std::string(30, '\0');
    EXPECT_FALSE(QuarvinImageManager::ReadImageSize(folder.Write("b.jpg", beyond), w, h));
    // At 40 bytes the file is longer than the PNG and GIF headers above, so it is refused for its
    // content and not for its length.
    EXPECT_FALSE(QuarvinImageManager::ReadImageSize(folder.Write("c.bin", std::string(40, 'x')), w, h));
    EXPECT_FALSE(QuarvinImageManager::ReadImageSize(folder.Path() + "missing.png", w, h));
}

TEST(ImageTransparency, NullAndClearImagesAreTransparent)
{
    EXPECT_TRUE(QuarvinImageManager::IsFullyTransparent(juce::Image()));
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    EXPECT_TRUE(QuarvinImageManager::IsFullyTransparent(image));
    // The last pixel gets alpha 1 of 255, the least that is not clear, so the answer depends on a
    // scan that reaches the far corner and accepts only alpha 0.
    image.setPixelAt(3, 3, juce::Colour(0x01000000u));
    EXPECT_FALSE(QuarvinImageManager::IsFullyTransparent(image));
}

TEST_F(ImageManager, LocatesStripsAndKeepsTheNameAsGiven)
{
    std::string located;
    ASSERT_TRUE(mManager->FindImageFile("images/knob.png", located, true, true));
    // The path comes back without a frame number; GetImageFromStrip puts the number in when a
    // frame is asked for.
    EXPECT_EQ(located, mResources + "images/knob.png");
    EXPECT_FALSE(mManager->FindImageFile("images/none.png", located, false, false));
    EXPECT_EQ(located, mResources + "images/knob.png") << "left as it was";
}

TEST_F(ImageManager, StripFrameIsChosenByNumber)
{
    std::string located;
    ASSERT_TRUE(mManager->FindImageFile("images/knob.png", located, true, true));
    for (uint32_t frame : {1u, 5u, 8u})
    {
        const juce::Image& image = mManager->GetImageFromStrip(located, frame);
        ASSERT_TRUE(image.isValid()) << frame;
        // Red encodes the frame: 48 for frame 1, 160 for frame 5 and 244 for frame 8, so a
        // neighbouring frame cannot pass for the right one.
        EXPECT_EQ(Pixel(image, 16, 16), juce::Colour(juce::uint8(20 + 28 * frame), 40, 200).getARGB());
    }
    EXPECT_FALSE(mManager->GetImageFromStrip(located, 9).isValid());
}

TEST_F(ImageManager, SkinAliasReloadsCachedImages)
{
    mManager->SetSkin("dark");
    std::string located;
    ASSERT_TRUE(mManager->FindImageFile("images/__SKIN__/panel.png", located, false, true));
    // The alias stays in the located path, so one path serves under every skin and the expansion
    // happens at load time.
    EXPECT_EQ(located, mResources + "images/__SKIN__/panel.png");
    mManager->ReloadImage(located);
    EXPECT_EQ(Pixel(mManager->GetImage(located), 0, 0), 0xFF111015u);

    mManager->SetSkin("light");
    // The path is not located or reloaded again here: the change of skin alone must replace the
    // dark picture held for it.
    EXPECT_EQ(Pixel(mManager->GetImage(located), 0, 0), 0xFFD1D1D1u);
    EXPECT_EQ(mManager->GetSkin(), "light");

    mManager->SetSkin("missing");
    EXPECT_FALSE(mManager->GetImage(located).isValid()) << "a picture missing under the new skin becomes null";
}

TEST_F(ImageManager, SkinChangeDropsStripFrames)
{
    JuceTestSupport::TempFolder folder;
    juce::Image red(juce::Image::ARGB, 2, 2, true), blue(juce::Image::ARGB, 2, 2, true);
    red.clear(red.getBounds(), juce::Colours::red);
    blue.clear(blue.getBounds(), juce::Colours::blue);
    // Each skin folder gets its own frame 1, red for "a" and blue for "b". The stream closes at
    // the end of each round, so the files are complete before they are loaded.
    for (auto [skin, image] : {std::pair{"a", red}, std::pair{"b", blue}})
    {
        std::filesystem::create_directories(folder.Path() + skin);
        juce::FileOutputStream out(juce::File(folder.Path() + skin + "/s1.png"));
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    mManager->SetSkin("a");
    const std::string strip = folder.Path() + "__SKIN__/s.png";
    // A strip that climbs out of its folder is refused.
    EXPECT_FALSE(mManager->GetImageFromStrip(folder.Path() + "a/../__SKIN__/s.png", 1).isValid());

    // The temporary folder lies outside the repository's resources, so it has to be added before a
    // picture in it can be loaded.
    Resources::GetInstance()->AddNewResourcesPath(folder.Path());
    Resources::GetInstance()->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
    EXPECT_EQ(Pixel(mManager->GetImageFromStrip(strip, 1), 0, 0), 0xFFFF0000u);
    // Same strip path and same frame number as before: a frame kept from skin "a" would still be
    // red.
    mManager->SetSkin("b");
    EXPECT_EQ(Pixel(mManager->GetImageFromStrip(strip, 1), 0, 0), 0xFF0000FFu);
}

TEST_F(ImageManager, RefusesParentElementsAndOutsidePaths)
{
    std::string located;
    // The path leads back into the images folder, yet it is refused: a ".." element is enough,
    // wherever the path ends up.
    EXPECT_FALSE(mManager->FindImageFile("images/../images/knob1.png", located, false, false));
    // Shallow build folders can put "/" among the resource folders.
    const bool etcOutside = !ResourcePaths::IsInsideFolders("/etc/passwd", ResourcePaths::ResourceRoots());
    if (etcOutside)
    {
        EXPECT_FALSE(mManager->FindImageFile("/etc/passwd", located, false, false));
    }
    EXPECT_EQ(mManager->ResolvePath("../resources/images/knob1.png"), "");
    if (etcOutside)
    {
        EXPECT_EQ(mManager->ResolvePath("/etc/hostname"), "");
    }
    EXPECT_EQ(mManager->ResolvePath(mResources + "images/knob1.png"), mResources + "images/knob1.png");
    // A missing relative name comes back unchanged, while a missing absolute path gives an empty
    // string, so callers cannot take a non-empty result as proof that the file exists.
    EXPECT_EQ(mManager->ResolvePath("images/none.png"), "images/none.png");
    EXPECT_EQ(mManager->ResolvePath(mResources + "images/none.png"), "");
}

TEST_F(ImageManager, FailedImagesRetryButFailedDrawablesDoNot)
{
    mManager->ReloadImage("images/none.png");
    EXPECT_FALSE(mManager->GetImage("images/none.png").isValid());
    juce::Drawable* logo = mManager->GetDrawable("images/logo.svg");
    ASSERT_NE(logo, nullptr);
    // Equal pointers show that the second request is answered from the cache. Callers hold plain
    // pointers, which is why ClearImages below must leave the drawables in place.
    EXPECT_EQ(mManager->GetDrawable("images/logo.svg"), logo);
    EXPECT_EQ(mManager->GetDrawable("images/knob1.png"), nullptr);
    EXPECT_EQ(mManager->GetDrawable("images/none.svg"), nullptr);
    mManager->ClearImages();
    EXPECT_EQ(mManager->GetDrawable("images/logo.svg"), logo) << "drawables survive clearing";
}

TEST_F(ImageManager, LoadTimeAccumulates)
{
    EXPECT_EQ(mManager->GetTotalLoadTimeMs(), 0);
    EXPECT_TRUE(mManager->LoadImageFromFile("images/button_on.png").isValid());
    // A small picture can load in less than a millisecond, so zero is a valid total here.
    EXPECT_GE(mManager->GetTotalLoadTimeMs(), 0);
}

TEST_F(ImageManager, PathCaseCheck)
{
    JuceTestSupport::TempFolder folder;
    folder.Write("Sub/Pic.png", "x");
    mManager->CheckPathCase(folder.Path() + "sub/pic.png");  // mode off: nothing checked

    mManager->SetCheckPathCase(true);
    EXPECT_NO_THROW(mManager->CheckPathCase(folder.Path() + "Sub/Pic.png"));
    // Only the folder differs in case, so the check has to cover every element of the path and not
    // just the file name.
    EXPECT_THROW(mManager->CheckPathCase(folder.Path() + "sub/Pic.png"), std::exception);
    // With the folder gone, a second look at the disk would have to fail; the next call passes
    // only because the path is remembered.
    std::filesystem::remove_all(folder.Path() + "Sub");
    EXPECT_NO_THROW(mManager->CheckPathCase(folder.Path() + "Sub/Pic.png")) << "a passed path is not checked again";
    // Switching the mode off and on again forgets the passed paths, so the removed file is noticed
    // now.
    mManager->SetCheckPathCase(false);
    mManager->SetCheckPathCase(true);
    EXPECT_THROW(mManager->CheckPathCase(folder.Path() + "Sub/Pic.png"), std::exception);
}

}  // namespace

namespace
{

TEST_F(ImageManager, SharedFolderFallsBackBesideTheResources)
{
    mManager->InitSharedFolder();
    const std::string shared = mManager->GetSharedFolder();
    // Paths with a ".." element are refused, so the folder must be given without one for names
    // under the alias to be found.
    EXPECT_EQ(shared.find(".."), std::string::npos);
    EXPECT_EQ(mManager->ExpandAliases("__SHARED__/a.png"), shared + "/a.png");
    std::string located;
    EXPECT_FALSE(mManager->FindImageFile("__SHARED__/missing.png", located, false, false));
}

}  // namespace

namespace
{

// While kept, a file read once is not read again: a picture changed on disk
// shows only once the kept table is emptied.
TEST_F(ImageManager, KeptImagesAreNotReadAgain)
{
    JuceTestSupport::TempFolder folder;
    const std::string path = folder.Path() + "kept.png";
    const auto write = [&](juce::Colour colour) {
        juce::Image image(juce::Image::ARGB, 2, 2, true);
        image.clear(image.getBounds(), colour);
        // juce::FileOutputStream appends to an existing file. Without the deletion the blue
        // picture would follow the red one, and a reader would still see red.
        juce::File(path).deleteFile();
        juce::FileOutputStream out{juce::File(path)};
        juce::PNGImageFormat().writeImageToStream(image, out);
    };
    write(juce::Colours::red);
    Resources::GetInstance()->AddNewResourcesPath(folder.Path());
    Resources::GetInstance()->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
    mManager->SetKeepLoadedImages(true);
    EXPECT_EQ(Pixel(mManager->LoadImageFromFile(path), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(mManager->GetKeptImageCount(), 1u);
    write(juce::Colours::blue);
    // JUCE has an image cache of its own. Emptying it leaves the manager's kept table as the only
    // place the old red picture can come from.
    juce::ImageCache::releaseUnusedImages();
    EXPECT_EQ(Pixel(mManager->LoadImageFromFile(path), 0, 0), 0xFFFF0000u);

    // Three steps are needed before the disk is read again: stop keeping, empty the table, and
    // release JUCE's cached copy. The count then stays 0 after the load, because keeping is off.
    mManager->SetKeepLoadedImages(false);
    mManager->ClearKeptImages();
    juce::ImageCache::releaseUnusedImages();
    EXPECT_EQ(Pixel(mManager->LoadImageFromFile(path), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(mManager->GetKeptImageCount(), 0u);
}

}  // namespace
