#include "EditorHost.h"

#include "X11Capture.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::Tools
{

EditorWindow::EditorWindow(std::unique_ptr<juce::AudioProcessorEditor> editor, bool decorated)
    : mEditor(std::move(editor)), mFollowEditor(decorated)
{
    setOpaque(true);
    setName("Solvane X3");
    addAndMakeVisible(*mEditor);
    setBounds(0, 0, std::max(1, mEditor->getWidth()), std::max(1, mEditor->getHeight()));
    addToDesktop(decorated ? juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton |
                                 juce::ComponentPeer::windowHasMinimiseButton |
                                 juce::ComponentPeer::windowAppearsOnTaskbar
                           : 0);
    setVisible(true);
}

void EditorWindow::childBoundsChanged(juce::Component* child)
{
    if (mFollowEditor && child == mEditor.get() && child->getWidth() > 0 && child->getHeight() > 0)
        setSize(child->getWidth(), child->getHeight());
}

void EditorWindow::userTriedToCloseWindow()
{
    if (onCloseRequest)
        onCloseRequest();
}

EditorWindow::~EditorWindow()
{
    // The editor goes while its window still exists, as in a host.
    mEditor.reset();
    if (isOnDesktop())
        removeFromDesktop();
}

void EditorWindow::resized()
{
    if (mEditor)
        mEditor->setBounds(getLocalBounds());
}

unsigned long EditorWindow::GetWindowId() const
{
    return reinterpret_cast<unsigned long>(getWindowHandle());
}

std::unique_ptr<EditorWindow> OpenEditor(juce::AudioPluginInstance& instance, juce::String& error, bool decorated)
{
    if (!instance.hasEditor())
    {
        error = "the plug-in has no editor";
        return nullptr;
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditor());
    if (!editor)
    {
        error = "the plug-in returned no editor";
        return nullptr;
    }
    auto window = std::make_unique<EditorWindow>(std::move(editor), decorated);
    // With its editor open the plug-in plays live, as in a host: an offline
    // render skips the values the engine reports (meters, voice count).
    if (instance.isNonRealtime())
    {
        const double rate = instance.getSampleRate();
        const int block = instance.getBlockSize();
        instance.releaseResources();
        instance.setNonRealtime(false);
        instance.prepareToPlay(rate, block);
    }
    // The editor follows the plug-in view's size once it is attached.
    window->setSize(std::max(1, window->GetEditor().getWidth()), std::max(1, window->GetEditor().getHeight()));
    return window;
}

namespace
{
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}
} // namespace

void PumpMessages(int milliseconds)
{
    // The pause counts the time this thread ran or chose to sleep, not the
    // time it waited for a core: on a loaded machine the editor gets about
    // the work it would have had on an idle one (within six times the wall).
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    constexpr double kSleepMs = 2.0, kSlackMs = 1.0;
    const auto limit = Clock::now() + std::chrono::milliseconds(milliseconds) * 6;
    double counted = 0.0;
    while (counted < milliseconds && Clock::now() < limit)
    {
        const auto wallBefore = Clock::now();
        const double cpuBefore = ThreadCpuMs();
        const bool slept = !juce::dispatchNextMessageOnSystemQueue(true);
        if (slept)
            std::this_thread::sleep_for(Ms(kSleepMs));
        const double wall = Ms(Clock::now() - wallBefore).count();
        counted += std::min(wall, ThreadCpuMs() - cpuBefore + (slept ? kSleepMs : 0.0) + kSlackMs);
    }
}

void RunMessageLoop(int milliseconds)
{
    struct Stop : juce::Timer
    {
        bool done = false;
        void timerCallback() override
        {
            done = true;
            stopTimer();
        }
    } stop;
    stop.startTimer(milliseconds);
    while (!stop.done)
        juce::dispatchNextMessageOnSystemQueue(false);
}

bool WriteWindowScreenshot(unsigned long windowId, const juce::File& file, juce::String& error)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(windowId, 0, 0, width, height, pixels) || width <= 0 || height <= 0)
    {
        error = "cannot read the editor's window (is an X server running?)";
        return false;
    }
    juce::Image image(juce::Image::RGB, width, height, false);
    {
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data.setPixelColour(x, y, juce::Colour(pixels[size_t(y) * size_t(width) + size_t(x)]));
    }
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

bool Xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command("xdotool");
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    process.waitForProcessToFinish(5000);
    return process.getExitCode() == 0;
}

bool ReadWindowPixel(unsigned long windowId, int x, int y, juce::Colour& colour)
{
    int width = 1, height = 1;
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(windowId, x, y, width, height, pixels) || pixels.empty())
        return false;
    colour = juce::Colour(pixels.front());
    return true;
}

} // namespace Quarvin::Tools
