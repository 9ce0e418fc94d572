/*
 * Checks how sound files are decoded to floats, and what happens with damaged, forged or oversized
 * ones. A typical test writes a known ramp into a scratch folder through the Writer, opens the
 * file with SampleFile, lets ReadSampleFrames fill the left and right vectors, and compares them
 * with the formula that made the ramp. The tests for bad input change the bytes on disk between
 * writing and opening. The fixture has to find libsndfile before a test body runs, as the Writer
 * needs it too.
 */
#include "Samples/SampleFile.h"
#include "SndFileWriter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
namespace W = Quarvin::WrapperLib;

// Left: a ramp; right: its negative. 16-bit exact values.
std::vector<float> Fixture(int channels, int frames)
{
    std::vector<float> data;
    for (int i = 0; i < frames; ++i)
    {
        // Runs from -100/128 to 99/128 and repeats every 200 frames. A step of 1/128 is 256 steps
        // of a 16-bit sample, so frame 10 gives -90/128 = -23040/32768 with no rounding.
        const float v = float((i % 200) - 100) / 128.f;
        // Channels are interleaved, left first: two channels give 2 * frames values.
        data.push_back(v);
        if (channels == 2)
            data.push_back(-v);
    }
    return data;
}

class SampleFileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, the test name the tests of one run. A
        // parameterised test has a slash in its name, so the path can be two levels deep and needs
        // create_directories.
        mFolder = fs::temp_directory_path() /
                  ("solvane-sndfile-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended before TearDown may have left a folder under the same process
        // id.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // A fatal failure in SetUp skips the test body, so no test calls the writer through a null
        // function pointer.
        ASSERT_NE(mWriter.mOpen, nullptr) << "libsndfile.so.1 must be installed for these tests";
    }
    void TearDown() override { fs::remove_all(mFolder); }
    std::string Path(const std::string& name) { return (mFolder / name).string(); }

    fs::path mFolder;
    SamplesTest::Writer mWriter;
};

struct FormatCase
{
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters
    // and digits.
    const char* mName;
    const char* mFile;
    int mFormat;
    int mChannels;
};

class SampleFileFormats : public SampleFileFixture, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(SampleFileFormats, ReadsEveryFrameOfEachChannel)
{
    const FormatCase& c = GetParam();
    // Five full blocks cover 2560 frames; the 441 left over need a partial one.
    const int frames = 3001; // not a multiple of the 512-frame blocks
    ASSERT_TRUE(mWriter.Write(Path(c.mFile), c.mFormat, c.mChannels, 44100, Fixture(c.mChannels, frames)));

    W::SampleFile file;
    ASSERT_TRUE(file.Open(Path(c.mFile)));
    EXPECT_EQ(file.GetInfo().frames, frames);
    EXPECT_EQ(file.GetInfo().samplerate, 44100);
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(W::ReadSampleFrames(file, left, right, 0));
    ASSERT_EQ(left.size(), size_t(frames));
    EXPECT_EQ(right.size(), c.mChannels == 2 ? size_t(frames) : 0u);
    // 97 and the ramp's period of 200 share no factor, so the 31 frames checked fall on 31
    // different ramp values. One lost or doubled frame shifts the ramp by 1/128, about 0.0078, far
    // above the tolerance.
    for (int i = 0; i < frames; i += 97)
    {
        const float v = float((i % 200) - 100) / 128.f;
        EXPECT_NEAR(left[size_t(i)], v, 1e-4f) << i;
        if (c.mChannels == 2)
        {
            EXPECT_NEAR(right[size_t(i)], -v, 1e-4f) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SampleFileFormats,
    ::testing::Values(FormatCase{"WavMono", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
                      FormatCase{"WavStereo", "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                      FormatCase{"AiffStereo", "c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
                      FormatCase{"FlacMono", "d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
                      FormatCase{"FlacStereo", "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(SampleFileFixture, LongestDurationAndSharedVector)
{
    // At 1000 Hz one frame lasts one millisecond, so the limit of 250 below must keep 250 of the
    // 1000 frames.
    ASSERT_TRUE(mWriter.Write(Path("s.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1000, Fixture(2, 1000)));
    W::SampleFile file;
    ASSERT_TRUE(file.Open(Path("s.wav")));
    std::vector<float> both;
    ASSERT_TRUE(W::ReadSampleFrames(file, both, both, 250));
    ASSERT_EQ(both.size(), 250u) << "250 ms at 1 kHz";
    // Frame 10 is -90/128 on the left and 90/128 on the right, so the sign tells which channel was
    // kept.
    EXPECT_NEAR(both[10], -float(10 - 100) / 128.f, 1e-4f) << "one vector for both holds the second channel";
}

TEST_F(SampleFileFixture, EmptyPathKeepsThePreviousInfo)
{
    ASSERT_TRUE(mWriter.Write(Path("s.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, Fixture(1, 100)));
    W::SampleFile file;
    ASSERT_TRUE(file.Open(Path("s.wav")));
    // An empty path counts as success: it closes the file but leaves the frame count and rate of
    // the last one readable.
    ASSERT_TRUE(file.Open(""));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetInfo().frames, 100);
    EXPECT_EQ(file.GetInfo().samplerate, 22050);
}

TEST_F(SampleFileFixture, BadFilesAreRefusedOrReadOnlyAsFarAsTheyGo)
{
    // Random bytes: refused, with libsndfile's reason.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = char(random());
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before Open
    // reads them.
    std::ofstream(Path("noise.wav"), std::ios::binary) << noise;
    W::SampleFile file;
    EXPECT_FALSE(file.Open(Path("noise.wav")));
    EXPECT_FALSE(W::SampleFile::LastErrorText().empty());
    EXPECT_FALSE(file.Open(Path("does-not-exist.wav")));

    // A WAV cut in its data: the header promises more than there is.
    ASSERT_TRUE(mWriter.Write(Path("full.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, Fixture(2, 44100)));
    std::ifstream in(Path("full.wav"), std::ios::binary);
    // The extra brackets around the first iterator keep the line from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Path("cut.wav"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    // Refusing the file and reading it short are both accepted. A third of the file leaves roughly
    // 14,700 of the 44,100 frames.
    if (file.Open(Path("cut.wav")))
    {
        std::vector<float> left;
        std::vector<float> right;
        W::ReadSampleFrames(file, left, right, 0);
        EXPECT_LT(left.size(), 44100u) << "nothing beyond the bytes present";
        EXPECT_EQ(left.size(), right.size());
    }

    // A header claiming a huge data chunk over a few bytes.
    std::string forged = bytes.substr(0, 44) + std::string(64, '\1');
    const uint32_t huge = 0x7FFFFFF0u;
    // Offset 40 holds the data size in a plain 44-byte WAV header. The claimed 2147483632 bytes
    // would be 536870908 stereo frames, so vectors sized from the header alone would need about 2
    // GB each.
    std::memcpy(&forged[40], &huge, 4);
    std::ofstream(Path("forged.wav"), std::ios::binary) << forged;
    if (file.Open(Path("forged.wav")))
    {
        std::vector<float> left;
        std::vector<float> right;
        W::ReadSampleFrames(file, left, right, 0);
        EXPECT_LE(left.size(), 16u) << "64 bytes hold 16 stereo 16-bit frames";
    }
}

TEST(LibSndFileBinding, MissingLibraryGivesAClearError)
{
    try
    {
        W::LibSndFileBinding binding("libsolvane-no-such-sndfile.so.1");
        FAIL() << "loaded";
    }
    catch (const std::runtime_error& e)
    {
        // Searching backwards from position 0 can only match at the start, so this compares the
        // prefix and leaves the loader's own reason after the colon open.
        EXPECT_EQ(std::string(e.what()).rfind("ERROR : unable to load libsndfile at libsolvane-no-such-sndfile.so.1: ",
                                               0),
                  0u)
            << e.what();
    }
    // Only the bundle's own folder is looked at, never the current directory.
    EXPECT_EQ(W::LibSndFileBinding::FindLibraryFolder(""), std::nullopt);
    EXPECT_EQ(W::LibSndFileBinding::FindLibraryFolder("/nonexistent/Resources"), std::nullopt);
}

TEST(LibSndFileBinding, ClosingAClosedFileDoesNothing)
{
    W::SampleFile file;
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

} // namespace

// The rate a header states decides how much a duration limit reads: a rate
// outside the sane range is refused whatever the file holds.
class SampleFileRates : public SampleFileFixture, public ::testing::WithParamInterface<std::pair<uint32_t, bool>>
{
};

TEST_P(SampleFileRates, OutsideTheRangeAreRefused)
{
    ASSERT_TRUE(mWriter.Write(Path("r.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, Fixture(1, 100)));
    std::ifstream in(Path("r.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t rate = GetParam().first;
    // Mono 16-bit takes two bytes a frame. Even the largest rate, 0x7FFFFFFF, doubles to
    // 0xFFFFFFFE and still fits.
    const uint32_t byteRate = rate * 2;
    // In the plain WAV header the sample rate sits at offset 24 and the byte rate at 28; both are
    // changed so that they agree.
    std::memcpy(&bytes[24], &rate, 4);
    std::memcpy(&bytes[28], &byteRate, 4);
    std::ofstream(Path("rate.wav"), std::ios::binary) << bytes;
    W::SampleFile file;
    // A bad rate may be refused here or only by ReadSampleFrames below; a good one must pass both.
    if (!file.Open(Path("rate.wav")))
    {
        EXPECT_FALSE(GetParam().second) << "a sane rate must open";
        return;
    }
    std::vector<float> samples;
    EXPECT_EQ(W::ReadSampleFrames(file, samples, samples, 0), GetParam().second);
    EXPECT_EQ(samples.size(), GetParam().second ? 100u : 0u);
}

// The pairs 999/1000 and 768000/768001 pin both ends of the range, which are themselves allowed.
INSTANTIATE_TEST_SUITE_P(Rates, SampleFileRates,
                         ::testing::Values(std::make_pair(1u, false), std::make_pair(999u, false),
                                           std::make_pair(1000u, true), std::make_pair(768000u, true),
                                           std::make_pair(768001u, false), std::make_pair(0x7FFFFFFFu, false)),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.first); });

// A small compressed file can decode to far more than it weighs: the kept
// samples stop at the budget.
TEST_F(SampleFileFixture, DecodingStopsAtTheBudget)
{
    const uint64_t budgetFrames = W::kMaxDecodedSampleBytes / sizeof(float);
    // Mono, so one float per frame: the file holds 4096 frames more than the budget lets through.
    const std::vector<float> silence(budgetFrames + 4096, 0.f);
    ASSERT_TRUE(mWriter.Write(Path("long.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, silence));
    EXPECT_LT(fs::file_size(Path("long.flac")), W::kMaxDecodedSampleBytes / 16) << "the file itself is small";
    W::SampleFile file;
    ASSERT_TRUE(file.Open(Path("long.flac")));
    std::vector<float> samples;
    // The return value is left unchecked; what counts is that the vector ends exactly at the
    // budget.
    W::ReadSampleFrames(file, samples, samples, 0);
    EXPECT_EQ(samples.size(), budgetFrames);
}
