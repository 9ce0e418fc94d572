#pragma once

#include <filesystem>
// What the editor tests through the bundle share: an instance with its
// editor in a window, and xdotool's view of the screen.

#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace Quarvin::Tools
{

// Runs xdotool and gives what it printed; empty when it failed.
inline juce::String XdotoolOutput(const juce::StringArray& arguments)
{
    juce::StringArray command("xdotool");
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return {};
    const juce::String output = process.readAllProcessOutput();
    return process.getExitCode() == 0 ? output : juce::String();
}

// Runs the host's messages until the condition holds, for at most that long:
// what a test checks on the screen may come late on a busy machine.
template <typename Condition>
bool WaitUntil(Condition&& holds, int maxMs = 4000)
{
    for (int waited = 0; !holds(); waited += 100)
    {
        if (waited >= maxMs)
            return false;
        PumpMessages(100);
    }
    return true;
}

// Where a top-level window of that exact title is on the screen, and its id;
// empty when none is shown.
inline juce::Rectangle<int> WindowOnScreen(const juce::String& title, unsigned long& id)
{
    const juce::String found = XdotoolOutput({"search", "--onlyvisible", "--name", "^" + title + "$"});
    id = static_cast<unsigned long>(found.trim().upToFirstOccurrenceOf("\n", false, false).getLargeIntValue());
    if (id == 0)
        return {};
    std::map<juce::String, int> values;
    for (const auto& line : juce::StringArray::fromLines(XdotoolOutput({"getwindowgeometry", "--shell", juce::String(id)})))
        values[line.upToFirstOccurrenceOf("=", false, false)] = line.fromFirstOccurrenceOf("=", false, false).getIntValue();
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

inline juce::Rectangle<int> WindowOnScreen(const juce::String& title)
{
    unsigned long id = 0;
    return WindowOnScreen(title, id);
}

// The demo offers its tour in a popup over the page at the first start: a data
// folder without preferences is taken as having seen it already, so that the
// page shows as a returning user has it. A test that wants the offer stores its
// own preferences first.
inline void StoreTourAlreadyOffered()
{
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home == nullptr || *home == '\0')
        return;
    const auto folder = std::filesystem::path(home) / "Quarvin" / "Solvane X3" / "tmp";
    std::error_code error;
    if (std::filesystem::exists(folder / "plugin.pref.xml", error))
        return;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "plugin.pref.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
           "  <gui name=\"StartTutoOnLaunch\" value=\"0.000000\"/>\n</rootnode>\n";
}

// An instance of the bundle at 44.1 kHz in blocks of 256, made in SetUp;
// OpenWindow shows its editor.
class PluginEditorTest : public ::testing::Test
{
protected:
    static constexpr double kHostRate = 44100.0;
    static constexpr int kHostBlock = 256;

    void SetUp() override
    {
        StoreTourAlreadyOffered();
        juce::String error;
        instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kHostRate, kHostBlock, error);
        ASSERT_TRUE(instance) << error;
    }
    void TearDown() override
    {
        window.reset();
        if (instance)
            instance->releaseResources();
        instance.reset();
    }
    // Opens the editor and lets it settle for that long.
    void OpenWindow(int settleMs)
    {
        juce::String error;
        window = OpenEditor(*instance, error);
        ASSERT_TRUE(window) << error;
        PumpMessages(settleMs);
    }
    juce::String WindowIdText() const { return juce::String(window->GetWindowId()); }
    // Moves the pointer there (window coordinates) and clicks, with the host's
    // messages running for the given times after the move and the click.
    void ClickAt(juce::Point<int> at, int afterMoveMs, int afterClickMs)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(afterMoveMs);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(afterClickMs);
    }
    // The interface's file window, centred over the window it opened in (the
    // editor at 100 % unless told): its panel, and whether it shows (its
    // title bar and its side in their colours, not darkened as what is under
    // it).
    static juce::Rectangle<int> FileWindowPanel(juce::Rectangle<int> over)
    {
        return over.withSizeKeepingCentre(std::min(620, over.getWidth() - 40), std::min(480, over.getHeight() - 40));
    }
    static bool FileWindowShown(unsigned long in, juce::Rectangle<int> over)
    {
        const auto panel = FileWindowPanel(over);
        juce::Colour title, side;
        return ReadWindowPixel(in, panel.getX() + 8, panel.getY() + 8, title) &&
               ReadWindowPixel(in, panel.getX() + 4, panel.getY() + 60, side) && title.getARGB() == 0xFF111015u &&
               side.getARGB() == 0xFF27272Du;
    }
    static bool WaitForFileWindow(bool shown, unsigned long in, juce::Rectangle<int> over)
    {
        for (int tries = 0; tries < 40; ++tries)
        {
            if (FileWindowShown(in, over) == shown)
                return true;
            PumpMessages(100);
        }
        return FileWindowShown(in, over) == shown;
    }
    bool FileWindowShown() const { return FileWindowShown(window->GetWindowId(), window->getLocalBounds()); }
    bool WaitForFileWindow(bool shown) const
    {
        return WaitForFileWindow(shown, window->GetWindowId(), window->getLocalBounds());
    }
    // Gives the file window opened (for that title) a path, typed into its
    // name box, and confirms it; a folder typed is opened, then chosen.
    void ChooseFile(const juce::String& title, const std::filesystem::path& path) { ChooseFile(title, path, 0); }
    // The same in another top-level window of the plug-in (0: the editor).
    void ChooseFile(const juce::String& title, const std::filesystem::path& path, unsigned long in)
    {
        juce::Rectangle<int> over = window->getLocalBounds();
        if (in == 0)
            in = window->GetWindowId();
        else
        {
            std::map<juce::String, int> values;
            for (const auto& line :
                 juce::StringArray::fromLines(XdotoolOutput({"getwindowgeometry", "--shell", juce::String(in)})))
                values[line.upToFirstOccurrenceOf("=", false, false)] =
                    line.fromFirstOccurrenceOf("=", false, false).getIntValue();
            over = {values["WIDTH"], values["HEIGHT"]};
        }
        const juce::String id(static_cast<juce::int64>(in));
        const auto click = [&](juce::Point<int> at) {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
            PumpMessages(100);
            ASSERT_TRUE(Xdotool({"click", "1"}));
            PumpMessages(300);
        };
        ASSERT_TRUE(WaitForFileWindow(true, in, over)) << "the file window did not open: " << title;
        const auto panel = FileWindowPanel(over);
        // The name box above the buttons, and the action button at the right.
        click({panel.getCentreX() + 25, panel.getY() + 413});
        ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "20", path.string()}));
        PumpMessages(200);
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(300);
        // The action button, while the window is still there: one that closed
        // late must not let the click land on the page under it.
        const juce::Point<int> action{panel.getRight() - 60, panel.getBottom() - 26};
        for (int tries = 0; tries < 5 && !WaitForFileWindow(false, in, over); ++tries)
        {
            if (!FileWindowShown(in, over))
                break;
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(action.x), juce::String(action.y)}));
            PumpMessages(100);
            if (!FileWindowShown(in, over))
                break;
            ASSERT_TRUE(Xdotool({"click", "1"}));
            PumpMessages(300);
        }
        ASSERT_TRUE(WaitForFileWindow(false, in, over)) << "the file window stayed open: " << title;
        PumpMessages(1000);
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", id}));
    }
    juce::AudioProcessorParameter& Param(const juce::String& name)
    {
        const int index = FindParameter(*instance, name);
        EXPECT_GE(index, 0) << name;
        return *instance->getParameters()[std::max(index, 0)];
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
};

// The same with a user data folder of the test's own (presets, rules and
// profiles the test saves), and the editor opened with the keyboard focus.
class DataHomeEditorTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_DATA_HOME");
        mPreviousDataHome = previous ? previous : "";
        mDataHome = juce::File::createTempFile("solvane-e2e-data");
        mDataHome.createDirectory();
        ::setenv("XDG_DATA_HOME", mDataHome.getFullPathName().toRawUTF8(), 1);
        PrepareDataHome();
        PluginEditorTest::SetUp();
    }
    // What the plug-in should find in the data folder when it starts.
    virtual void PrepareDataHome() {}
    std::filesystem::path DataHomePath() const { return mDataHome.getFullPathName().toStdString(); }
    void TearDown() override
    {
        PluginEditorTest::TearDown();
        mDataHome.deleteRecursively();
        mPreviousDataHome.empty() ? ::unsetenv("XDG_DATA_HOME")
                                  : ::setenv("XDG_DATA_HOME", mPreviousDataHome.c_str(), 1);
    }
    // Without a window manager the editor gets the keyboard only when asked.
    void OpenFocused()
    {
        OpenWindow(600);
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
        PumpMessages(150);
    }
    // A person's window, which takes the size the size menu asks for.
    void OpenPersonsWindow()
    {
        juce::String error;
        window = OpenEditor(*instance, error, true);
        ASSERT_TRUE(window) << error;
        PumpMessages(800);
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    }
    // An editor point at 100 % where the editor is drawn at that scale.
    static juce::Point<int> Scaled(juce::Point<int> at, float scale)
    {
        return {juce::roundToInt(static_cast<float>(at.x) * scale), juce::roundToInt(static_cast<float>(at.y) * scale)};
    }
    // The header's size menu's item, counted from its first (75 %), by its
    // keys, with the editor drawn at scale.
    void ChooseSize(float scale, int item)
    {
        static const juce::Point<int> kSizeMenuAt100{706, 28};
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
        ClickAt(Scaled(kSizeMenuAt100, scale), 100, 400);
        for (int step = 0; step < item; ++step)
        {
            ASSERT_TRUE(Xdotool({"key", "Down"}));
            PumpMessages(200);
        }
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(1000);
    }

    juce::File mDataHome;

private:
    std::string mPreviousDataHome;
};

} // namespace Quarvin::Tools
