/*
 * Checks a real-to-complex transform and an aligned float buffer against values that can be worked
 * out by hand. A spectrum is read as interleaved real and imaginary floats, so n samples give n/2
 * + 1 bins in n + 2 floats. Sizes that are zero or no power of two, and copies past the buffer's
 * end, are covered as well.
 */
#include "math/FftHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quarvin;

TEST(FftHelper, ConstantAndSineSpectra)
{
    constexpr int n = 1024;
    FftHelper fft(n);
    ASSERT_TRUE(fft.IsReady());
    EXPECT_EQ(fft.GetTransformSize(), 1024u);

    std::vector<float> ones(n, 1.0f);
    // The -7 fill makes a float that Forward leaves unwritten fail the checks for 0.
    std::vector<float> spectrum(n + 2, -7.0f);
    fft.Forward(ones.data(), spectrum.data());
    EXPECT_NEAR(spectrum[0], 1024.0f, 1e-3f);
    for (int i = 1; i < n + 2; ++i)
        ASSERT_NEAR(spectrum[i], 0.0f, 1e-3f) << i;

    // A sine in bin 37 puts -n/2 in the imaginary part of that bin only.
    constexpr int bin = 37;
    std::vector<float> sine(n + 1); // offset by one: unaligned input works too
    for (int i = 0; i < n; ++i)
        sine[i + 1] = static_cast<float>(std::sin(2.0 * M_PI * bin * i / n));
    fft.Forward(sine.data() + 1, spectrum.data());
    EXPECT_EQ(sine[1], 0.0f); // input preserved
    for (int k = 0; k <= n / 2; ++k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        if (k == bin)
        {
            EXPECT_NEAR(re, 0.0f, 1e-2f);
            EXPECT_NEAR(im, -n / 2.0f, 1e-2f);
        }
        else
            ASSERT_NEAR(std::hypot(re, im), 0.0f, 1e-2f) << k;
    }
}

TEST(FftHelper, EmptyAndTruncatedSizes)
{
    FftHelper empty(0);
    EXPECT_FALSE(empty.IsReady());
    float dummy[4] = {1, 2, 3, 4};
    empty.Forward(dummy, dummy); // does nothing
    EXPECT_EQ(dummy[0], 1.0f);

    // 1000 is cut down to 512, the largest power of two that fits in it.
    FftHelper odd(1000);
    EXPECT_EQ(odd.GetTransformSize(), 512u);
}

TEST(FloatBuffer, ResizeZeroesAndCopyStaysInside)
{
    FloatBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    buffer.Resize(8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(*buffer.Element(i), 0.0f);
    const float source[3] = {1, 2, 3};
    // Three floats at offset 5 end at 5 + 3 = 8 and just fit; at offset 6 they would need 9 and
    // are refused.
    EXPECT_TRUE(buffer.CopyIn(3, source, 5));
    EXPECT_EQ(*buffer.Element(7), 3.0f);
    EXPECT_FALSE(buffer.CopyIn(3, source, 6));

    buffer.Resize(8); // same length keeps contents
    EXPECT_EQ(*buffer.Element(6), 2.0f);
    buffer.Resize(16);
    EXPECT_EQ(*buffer.Element(6), 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
}
