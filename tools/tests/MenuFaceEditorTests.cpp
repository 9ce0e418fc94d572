// The interface's menus through the bundle: a menu opened over the page
// shows where it ends (its face lighter than the page under it) and its
// items read on that face.

#include "EditorFixture.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{

using namespace Quarvin::Tools;

double MenuFaceLuminance(juce::uint32 argb)
{
    const auto channel = [](juce::uint32 value) {
        const double c = static_cast<double>(value & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

double MenuFaceContrast(juce::uint32 a, juce::uint32 b)
{
    const double la = MenuFaceLuminance(a), lb = MenuFaceLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The screen's pixels in an area (editor coordinates: the editor sits at the
// screen's corner).
std::vector<juce::uint32> MenuFacePixels(juce::Rectangle<int> area)
{
    int width = area.getWidth(), height = area.getHeight();
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(RootX11Window(), area.getX(), area.getY(), width, height, pixels))
        return {};
    return {pixels.begin(), pixels.end()};
}

juce::uint32 MostCommonColour(const std::vector<juce::uint32>& pixels)
{
    std::map<juce::uint32, int> counts;
    for (const juce::uint32 pixel : pixels)
        ++counts[pixel];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0u : most->first;
}

struct MenuFaceCase
{
    const char* name;
    // The button that opens the menu, and an area inside the menu's items.
    juce::Point<int> opener;
    juce::Rectangle<int> items;
};

// The settings menu under the gear, and the preset name's menu (ALL, Banks,
// Types, Delete current), both over the header.
const MenuFaceCase kMenuFaceCases[] = {
    {"Settings", {594, 28}, {604, 44, 120, 90}},
    {"PresetName", {499, 28}, {466, 44, 100, 76}},
};

class MenuFace : public PluginEditorTest, public ::testing::WithParamInterface<MenuFaceCase>
{
};

} // namespace

TEST_P(MenuFace, ItsFaceStandsOutFromThePageAndItsItemsRead)
{
    const MenuFaceCase& menu = GetParam();
    OpenWindow(800);
    const std::vector<juce::uint32> before = MenuFacePixels(menu.items);
    ASSERT_FALSE(before.empty()) << "no X server";
    const juce::uint32 page = MostCommonColour(before);

    ClickAt(menu.opener, 100, 300);
    // Away from the items, so that none is highlighted.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "300", "600"}));
    std::vector<juce::uint32> shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = MenuFacePixels(menu.items);
        return !shown.empty() && shown != before;
    })) << "the menu did not open";
    PumpMessages(300);
    shown = MenuFacePixels(menu.items);
    const juce::uint32 face = MostCommonColour(shown);
    juce::uint32 text = face;
    for (const juce::uint32 pixel : shown)
        if (MenuFaceLuminance(pixel) > MenuFaceLuminance(text))
            text = pixel;

    EXPECT_NE(face, page) << "the menu's face is the page's colour: the menu shows no edge";
    EXPECT_GE(MenuFaceContrast(face, page), 1.3) << "face " << std::hex << face << " over the page " << page;
    EXPECT_GE(MenuFaceContrast(text, face), 4.5) << "items " << std::hex << text << " on the face " << face;

    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return MostCommonColour(MenuFacePixels(menu.items)) == page; }))
        << "Escape closes the menu";
}

INSTANTIATE_TEST_SUITE_P(DemoInterface, MenuFace, ::testing::ValuesIn(kMenuFaceCases),
                         [](const auto& info) { return std::string(info.param.name); });
