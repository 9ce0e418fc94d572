/*
 * Checks how an OpenGL version string and a renderer string are judged together, and which
 * verdicts cost the context. A table of driver strings runs through JudgeRenderer, one test per
 * row. A second test passes the verdicts to DropsContext with the override off and on. The strings
 * are given as literals, so no OpenGL context is needed.
 */
#include "DeclarativeUI/RendererChoice.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

struct RendererCase
{
    // Ends up in the test's name, so it must be unique and made of letters, digits or underscores.
    const char* name;
    const char* version;
    const char* renderer;
    RendererVerdict verdict;
};

class RendererVerdicts : public ::testing::TestWithParam<RendererCase>
{
};

TEST_P(RendererVerdicts, FollowTheVersionAndTheRenderer)
{
    const auto& c = GetParam();
    EXPECT_EQ(JudgeRenderer(c.version, c.renderer), c.verdict);
}

// Mixed rows fix the order of the checks: "1.5 Mesa" on llvmpipe is VersionOne, so the version
// counts before the renderer. "10.0" is Usable, so the major number is read whole and not by its
// first digit.
INSTANTIATE_TEST_SUITE_P(
    Drivers, RendererVerdicts,
    ::testing::Values(
        RendererCase{"Llvmpipe", "4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)",
                     RendererVerdict::SoftwareRasterizer},
        RendererCase{"Softpipe", "3.3 (Compatibility Profile) Mesa 22.3.6", "softpipe",
                     RendererVerdict::SoftwareRasterizer},
        RendererCase{"Swrast", "2.1 Mesa 10.1.3", "Mesa X11 SWRAST", RendererVerdict::SoftwareRasterizer},
        RendererCase{"Hardware", "4.6.0 NVIDIA 535.54", "NVIDIA GeForce RTX 3060/PCIe/SSE2", RendererVerdict::Usable},
        RendererCase{"NoRendererText", "4.6", nullptr, RendererVerdict::Usable},
        RendererCase{"VersionOne", "1.4 Mesa", "Some Card", RendererVerdict::VersionOne},
        RendererCase{"VersionOneOnSoftware", "1.5 Mesa", "llvmpipe", RendererVerdict::VersionOne},
        RendererCase{"EsOne", "OpenGL ES-CM 1.1", "Some Card", RendererVerdict::VersionOne},
        RendererCase{"VersionTen", "10.0", "Some Card", RendererVerdict::Usable},
        RendererCase{"NoVersion", nullptr, "Some Card", RendererVerdict::NoVersion},
        RendererCase{"EmptyVersion", "", "Some Card", RendererVerdict::NoVersion},
        RendererCase{"VersionWithoutDigits", "unknown", "Some Card", RendererVerdict::NoVersion}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererChoice, OnlyTheSoftwareRasterizerYieldsToTheVariable)
{
    for (const bool forced : {false, true})
    {
        EXPECT_EQ(DropsContext(RendererVerdict::SoftwareRasterizer, forced), !forced);
        EXPECT_TRUE(DropsContext(RendererVerdict::NoVersion, forced));
        EXPECT_TRUE(DropsContext(RendererVerdict::VersionOne, forced));
        EXPECT_FALSE(DropsContext(RendererVerdict::Usable, forced));
        EXPECT_FALSE(DropsContext(RendererVerdict::Unknown, forced));
    }
    EXPECT_FALSE(IsSoftwareRasterizer(nullptr));
    // Part of the name is not enough, while upper and lower case are alike.
    EXPECT_FALSE(IsSoftwareRasterizer("llvm"));
    EXPECT_TRUE(IsSoftwareRasterizer("LLVMPIPE"));
}

}  // namespace
