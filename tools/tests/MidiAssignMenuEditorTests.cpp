// The MIDI assignments' ADD... menu through the bundle: opened at the
// pointer, it is drawn at the editor's zoom like the editor's other menus.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace MidiAssignMenuEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// Editor coordinates at 100 %: the list's button in the header, and ADD...
// in the list's window, which opens centred at (185, 241).
const juce::Point<int> kListButton{239, 28};
const juce::Point<int> kAddButton{185 + 288 + 45, 241 + 216 + 11};

// The width of the open popup menu's window, 0 when none shows.
int MenuWidth()
{
    juce::ChildProcess search;
    if (!search.start(juce::StringArray{"xdotool", "search", "--onlyvisible", "--name", "^menu$"}))
        return 0;
    const juce::String ids = search.readAllProcessOutput().trim();
    if (ids.isEmpty())
        return 0;
    juce::ChildProcess geometry;
    if (!geometry.start(juce::StringArray{"xdotool", "getwindowgeometry", "--shell",
                                          ids.upToFirstOccurrenceOf("\n", false, false)}))
        return 0;
    for (const auto& line : juce::StringArray::fromLines(geometry.readAllProcessOutput()))
        if (line.startsWith("WIDTH="))
            return line.fromFirstOccurrenceOf("=", false, false).getIntValue();
    return 0;
}

class MidiAssignMenu : public DataHomeEditorTest
{
protected:
    // ADD...'s menu opened in the list's window, its width, and both closed.
    int AddMenuWidth(int scale)
    {
        ClickAt(Scaled(kListButton, scale), 100, 700);
        ClickAt(Scaled(kAddButton, scale), 100, 700);
        int width = 0;
        WaitUntil([&] { return (width = MenuWidth()) > 0; }, 3000);
        Xdotool({"key", "Escape"});
        PumpMessages(400);
        Xdotool({"key", "Escape"});
        PumpMessages(600);
        return width;
    }
};

} // namespace

TEST_F(MidiAssignMenu, TheParameterMenuIsDrawnAtTheEditorsZoom)
{
    OpenPersonsWindow();
    const int unit = AddMenuWidth(1);
    ASSERT_GT(unit, 0) << "ADD... opens no menu at 100 %";
    ChooseSize(1, 5);
    ASSERT_EQ(window->getWidth(), 1520) << "the editor at 200 %";
    const int zoomed = AddMenuWidth(2);
    ASSERT_GT(zoomed, 0) << "ADD... opens no menu at 200 %";
    EXPECT_GE(zoomed, unit * 18 / 10) << "the menu keeps the size it has at 100 %: " << unit << " then " << zoomed;
    ChooseSize(2, 2);
}

} // namespace MidiAssignMenuEditorTestsLocal
