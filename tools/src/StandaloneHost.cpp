/*
 * Plays a plug-in instance in real time and feeds it the MIDI that arrives from its own console.
 * Start asks the instance for its listener interface, hands it a StandaloneLink and has it start
 * the console; events then come back through onPluginEvent, which queues MIDI under a mutex. Play
 * empties that queue before each block, processes the block, keeps the first part of the sound and
 * sleeps until the block is due. A settings event instead posts a message that rebuilds the
 * settings window from the shared Settings. The session's destructor unlinks the plug-in before
 * the link is freed.
 */
#include "StandaloneHost.h"

#include "StandaloneHostLink.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Quarvin::Tools
{

namespace
{

// The product's colours and text fonts: the window stands beside its editor.
const juce::Colour kBackground(0xFF1B1D22u);
const juce::Colour kText(0xFFE8ECF4u);
const juce::Colour kDimText(0xFFA9AFBAu);
const juce::Colour kButton(0xFF2A2D35u);
const juce::Colour kButtonOver(0xFF1E63B5u);
const juce::Colour kRule(0xFF3A3D46u);

// Loads both faces once, at construction. A face that does not load stays null, and Text falls
// back instead of failing.
class ProductFonts : public juce::LookAndFeel_V4
{
public:
    explicit ProductFonts(const juce::File& bundle)
    {
        const juce::File fonts = bundle.getChildFile("Contents/Resources/fonts");
        mRegular = Load(fonts.getChildFile("Inter-Regular.otf"));
        mSemiBold = Load(fonts.getChildFile("Inter-SemiBold.otf"));
    }
    juce::Font Text(float height, bool bold) const
    {
        // Bold without the semi-bold face uses the regular one; without that either, JUCE's
        // default font is used, with its own bold style.
        const juce::Typeface::Ptr face = bold && mSemiBold ? mSemiBold : mRegular;
        return face ? juce::Font(face).withHeight(height) : juce::Font(height, bold ? juce::Font::bold : 0);
    }
    juce::Font getTextButtonFont(juce::TextButton&, int) override { return Text(12.f, true); }

private:
    static juce::Typeface::Ptr Load(const juce::File& file)
    {
        juce::MemoryBlock data;
        // Files over 8 << 20 = 8388608 bytes are not read; like a missing, unreadable or empty
        // file, they yield a null face.
        if (!file.existsAsFile() || file.getSize() > (8 << 20) || !file.loadFileAsData(data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    }
    juce::Typeface::Ptr mRegular;
    juce::Typeface::Ptr mSemiBold;
};

using SettingsRows = std::vector<std::pair<juce::String, juce::String>>;

// Builds the rows as finished text, so the window and the printed line show the same. A rate of
// 44100.0 and a block of 256 become "44100 Hz" and "256 samples".
SettingsRows ListSettings(const StandaloneSettings& settings, const juce::String& console)
{
    // A default-made File stands for no output.
    const juce::String output = settings.output == juce::File() ? juce::String("None: the sound is not kept")
                                                                 : "WAV file " + settings.output.getFullPathName();
    return {{"Audio output", output},
            {"Sample rate", juce::String(juce::roundToInt(settings.sampleRate)) + " Hz"},
            {"Block size", juce::String(settings.blockSize) + " samples"},
            {"MIDI input",
             console.isEmpty() ? juce::String("None") : "The command console " + console + " (solvane-console)"}};
}

// "Audio Midi Settings": what the application plays with. It has no device
// to choose: the sound goes to a file, MIDI comes from the command console.
class AudioSettingsWindow final : public juce::Component
{
public:
    static constexpr const char* kTitle = "Audio Midi Settings";

    AudioSettingsWindow(const juce::File& bundle, SettingsRows rows) : mFonts(bundle), mRows(std::move(rows))
    {
        setName(kTitle);
        setLookAndFeel(&mFonts);
        // Opaque holds because paint fills the whole area first; a paint that left gaps would
        // break it.
        setOpaque(true);
        setWantsKeyboardFocus(true);
        mClose.setButtonText("CLOSE");
        mClose.setColour(juce::TextButton::buttonColourId, kButton);
        mClose.setColour(juce::TextButton::buttonOnColourId, kButtonOver);
        mClose.setColour(juce::TextButton::textColourOffId, kText);
        mClose.setColour(juce::TextButton::textColourOnId, kText);
        mClose.setColour(juce::ComboBox::outlineColourId, kRule);
        mClose.onClick = [this] { Close(); };
        addAndMakeVisible(mClose);
        // The height fits four rows: they start at 54 and take 36 each, so the note begins at 54 +
        // 4 * 36 = 198, ends at 218, and the button starts at 262 - 42 = 220. Another row needs a
        // taller window.
        setSize(480, 262);
    }
    ~AudioSettingsWindow() override
    {
        if (isOnDesktop())
            removeFromDesktop();
        // The component base outlives mFonts, so it must let go of the look-and-feel before the
        // members are destroyed.
        setLookAndFeel(nullptr);
    }

    void Show()
    {
        // The window must be on the desktop and visible before it can take the keyboard focus,
        // which Escape in keyPressed depends on.
        if (!isOnDesktop())
            addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
        setVisible(true);
        toFront(true);
        grabKeyboardFocus();
    }
    // Hides without destroying: this runs inside the button's own click callback, where deleting
    // the window would delete the button too. Settings::window keeps the object until the next
    // opening or the session's end.
    void Close() { setVisible(false); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(kBackground);
        g.setColour(kText);
        g.setFont(mFonts.Text(15.f, true));
        g.drawText("AUDIO MIDI SETTINGS", 20, 14, getWidth() - 40, 22, juce::Justification::centredLeft);
        g.setColour(kRule);
        g.fillRect(20, 42, getWidth() - 40, 1);
        int y = 54;
        for (const auto& [name, value] : mRows)
        {
            g.setColour(kDimText);
            g.setFont(mFonts.Text(12.f, false));
            // The label sits on the value's first line.
            g.drawText(name, 20, y, 110, 18, juce::Justification::topLeft);
            g.setColour(kText);
            g.setFont(mFonts.Text(13.f, false));
            // A long path takes a second line rather than being cut.
            g.drawFittedText(value, 130, y, getWidth() - 150, 36, juce::Justification::topLeft, 2, 0.9f);
            y += 36;
        }
        g.setColour(kDimText);
        g.setFont(mFonts.Text(12.f, false));
        g.drawFittedText("This application plays into a file: it opens no audio or MIDI device.", 20, y,
                         getWidth() - 40, 20, juce::Justification::centredLeft, 1, 0.9f);
    }
    void resized() override { mClose.setBounds(getWidth() - 110, getHeight() - 42, 90, 28); }
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::escapeKey)
            return false;
        Close();
        return true;
    }
    void userTriedToCloseWindow() override { Close(); }

private:
    ProductFonts mFonts;
    SettingsRows mRows;
    juce::TextButton mClose;
};

} // namespace

// Held by a shared pointer so that a posted menu message can test, through a weak one, whether the
// session still exists.
struct StandaloneSession::Settings
{
    StandaloneSettings settings;
    juce::String console;
    std::unique_ptr<juce::Component> window;

    // Made again at each opening: it lists what holds now, also on the
    // application's output.
    void Open()
    {
        SettingsRows rows = ListSettings(settings, console);
        std::cout << "audio settings";
        for (const auto& [name, value] : rows)
            std::cout << "\t" << name << ": " << value;
        std::cout << std::endl;
        // The new window is built and shown before it replaces the old one, so an exception on the
        // way leaves the previous window in place.
        auto shown = std::make_unique<AudioSettingsWindow>(settings.bundle, std::move(rows));
        shown->Show();
        window = std::move(shown);
    }
};

// The application's end of the link: MIDI from the console waits here for the next block.
class StandaloneLink final : public Quarvin::IStandaloneHost
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // Both interface ids give the same object, with a reference added for the caller; any
        // other id clears the pointer.
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Quarvin::IStandaloneHost_iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid))
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    // Reaching zero frees nothing: the session's Link owns this object, and the count is there for
    // the interface's contract.
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }

    // The kind decides what data points to: text for the controller name and the console's answer,
    // a StandaloneMidiMessage for MIDI. Other kinds, and these with null data, are ignored.
    void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) override
    {
        if (kind == Quarvin::kStandaloneEventOpenAudioSettings)
        {
            // After the plug-in's menu has closed; only the message thread opens windows.
            if (mOpenSettings)
                juce::MessageManager::callAsync(mOpenSettings);
            return;
        }
        if (kind == Quarvin::kStandaloneEventControllerName && data != nullptr)
        {
            std::cout << "controller\t" << static_cast<const char*>(data) << std::endl;
            return;
        }
        if ((kind == Quarvin::kStandaloneEventConsoleReady || kind == Quarvin::kStandaloneEventConsoleFailed) &&
            data != nullptr)
        {
            // The text is the console's name on success and the reason on failure; Start reads the
            // flag to tell which.
            mConsoleServes = kind == Quarvin::kStandaloneEventConsoleReady;
            mConsoleText = static_cast<const char*>(data);
            return;
        }
        if (kind != Quarvin::kStandaloneEventMidi || data == nullptr)
            return;
        const auto* message = static_cast<const Quarvin::StandaloneMidiMessage*>(data);
        // Empty messages and those over 65536 bytes are dropped before the length is narrowed to
        // int.
        if (message->length == 0 || message->length > 65536)
            return;
        // Play may run on another thread than the caller, so the queue is locked for both adding
        // and taking.
        std::lock_guard<std::mutex> lock(mMutex);
        // All messages get sample position 0: they sound at the start of the next block, in order
        // of arrival.
        mPending.addEvent(message->bytes, static_cast<int>(message->length), 0);
    }

    void TakePending(juce::MidiBuffer& into)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A count of -1 takes every event from position 0 on. Copying and clearing under one lock
        // keeps a message from being lost or played twice.
        into.addEvents(mPending, 0, -1, 0);
        mPending.clear();
    }

    // Opens the audio settings window; set before the plug-in is linked.
    std::function<void()> mOpenSettings;
    // What the plug-in said of its console: its name, or why it did not start.
    bool mConsoleServes = false;
    // Stands as the reason in Start's error when no console event comes back.
    juce::String mConsoleText = "the plug-in did not say whether its console started";

private:
    std::atomic<Steinberg::uint32> mRefs{1};
    std::mutex mMutex;
    juce::MidiBuffer mPending;
};

// The listener pointer carries the reference queryInterface added; whoever drops the Link must
// first unlink and release it.
struct StandaloneSession::Link
{
    StandaloneLink link;
    Quarvin::IStandaloneHostListener* listener = nullptr;
};

StandaloneSession::StandaloneSession() : mSettings(std::make_shared<Settings>()) {}

// Clearing the plug-in's host pointer comes before the release and before mLink is freed;
// otherwise the plug-in would keep a pointer to a dead object.
StandaloneSession::~StandaloneSession()
{
    mSettings->window.reset();
    if (mLink && mLink->listener != nullptr)
    {
        mLink->listener->setStandaloneHost(nullptr);
        mLink->listener->release();
    }
}

bool StandaloneSession::Start(juce::AudioPluginInstance& instance, const juce::String& consoleName,
                              juce::String& error)
{
    // The visitor's method runs for a VST3 instance; for another format component stays null and
    // Start reports that there is no link.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::FUnknown* component = nullptr;
    } finder;
    instance.getExtensions(finder);
    Steinberg::FUnknown* component = finder.component;
    Quarvin::IStandaloneHostListener* listener = nullptr;
    if (component == nullptr ||
        component->queryInterface(Quarvin::IStandaloneHostListener_iid, reinterpret_cast<void**>(&listener)) !=
            Steinberg::kResultOk ||
        listener == nullptr)
    {
        error = "the plug-in offers no standalone link";
        return false;
    }
    auto link = std::make_unique<Link>();
    link->listener = listener;
    // The weak pointer lets a message delivered after the session's end do nothing. Exceptions are
    // caught here because this runs from the message loop, with no caller to handle them.
    link->link.mOpenSettings = [weak = std::weak_ptr<Settings>(mSettings)] {
        if (auto settings = weak.lock())
        {
            try
            {
                settings->Open();
            }
            catch (const std::exception& error)
            {
                std::cerr << "the audio settings window did not open: " << error.what() << std::endl;
            }
        }
    };
    // The host is set before the start event, so the plug-in has somewhere to send the answer.
    listener->setStandaloneHost(&link->link);
    listener->onStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole,
                                    consoleName.isEmpty() ? nullptr : consoleName.toRawUTF8());
    // The answer has to arrive during the call above, as the flag is read at once; silence counts
    // as failure. The failure path undoes the link itself, since mLink is not set yet.
    if (!link->link.mConsoleServes)
    {
        error = "the console could not start: " + link->link.mConsoleText;
        listener->setStandaloneHost(nullptr);
        listener->release();
        return false;
    }
    // Moving the pointer leaves the Link at the same address, which the plug-in already holds.
    mLink = std::move(link);
    mSettings->console = mLink->link.mConsoleText;
    return true;
}

void StandaloneSession::SetSettings(const StandaloneSettings& settings)
{
    // Copied, and read at the next opening; a window already shown keeps its rows.
    mSettings->settings = settings;
}

juce::String StandaloneSession::GetConsoleName() const
{
    return mLink ? mLink->link.mConsoleText : juce::String();
}

void StandaloneSession::Play(juce::AudioPluginInstance& instance, double seconds, double keepSeconds, int blockSize,
                             const std::atomic<bool>& stop, juce::AudioBuffer<float>& played)
{
    if (!mLink || blockSize <= 0)
        return;
    const double sampleRate = instance.getSampleRate() > 0 ? instance.getSampleRate() : 44100.0;
    const auto samples = [sampleRate](double length) {
        // Zero, negative and non-finite lengths become 0, longer ones are cut to 600 seconds. At
        // 44100 Hz that is at most 26460000 samples, which fits the int used for kept.
        return length > 0 && std::isfinite(length) ? static_cast<int64_t>(std::min(length, 600.0) * sampleRate)
                                                   : int64_t{0};
    };
    // A total of 0 means playing until stop is set.
    const int64_t total = samples(seconds);
    const int kept = static_cast<int>(samples(keepSeconds));
    played.setSize(2, kept);
    played.clear();
    // At least two channels, so that the stereo copy below has a source for both; more when the
    // instance's buses need them, as input and output share the buffer.
    const int channels = std::max(2, std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    int64_t position = 0;
    for (; !stop.load() && (total == 0 || position < total); position += blockSize)
    {
        // The last block may be shorter: a total of 1000 with blocks of 256 gives 256, 256, 256
        // and 232.
        const int length = total == 0 ? blockSize : static_cast<int>(std::min<int64_t>(blockSize, total - position));
        midi.clear();
        mLink->link.TakePending(midi);
        // Never longer than the first allocation, so the resize reuses its memory instead of
        // allocating while playing.
        block.setSize(channels, length, false, false, true);
        block.clear();
        instance.processBlock(block, midi);
        if (position < kept)
        {
            // Only the part that still fits is copied: with 600 samples kept, the block at 512
            // gives 88.
            const int copied = static_cast<int>(std::min<int64_t>(length, kept - position));
            for (int ch = 0; ch < 2; ++ch)
                played.copyFrom(ch, static_cast<int>(position), block, std::min(ch, block.getNumChannels() - 1), 0,
                                copied);
        }
        // Real time: the console's commands land while the instrument plays.
        const auto due = start + std::chrono::duration<double>((position + length) / sampleRate);
        // Due times count from the start, not from the last wake-up, so delays do not add up;
        // after a late block the sleep returns at once until playing has caught up.
        std::this_thread::sleep_until(due);
    }
    // Stopped early: the file ends where the playing did.
    if (position < kept)
        played.setSize(2, static_cast<int>(position), true, false, true);
}

bool RunStandalone(juce::AudioPluginInstance& instance, double seconds, int blockSize,
                   const std::atomic<bool>& stop, const juce::String& consoleName,
                   const std::function<void(const juce::String&)>& ready, juce::AudioBuffer<float>& played,
                   juce::String& error)
{
    // The session ends with this function, so the plug-in is unlinked before the caller releases
    // the instance.
    StandaloneSession session;
    if (!session.Start(instance, consoleName, error))
        return false;
    if (ready)
        ready(session.GetConsoleName());
    // The length is also the length kept, so playing until stopped (0 seconds) returns an empty
    // buffer.
    session.Play(instance, seconds, seconds, blockSize, stop, played);
    return true;
}

} // namespace Quarvin::Tools
