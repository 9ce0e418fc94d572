#include "StandaloneHost.h"

#include "StandaloneHostLink.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace Quarvin::Tools
{

// The application's end of the link: MIDI from the console waits here for the next block.
class StandaloneLink final : public Quarvin::IStandaloneHost
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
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
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }

    void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) override
    {
        if (kind == Quarvin::kStandaloneEventControllerName && data != nullptr)
        {
            std::cout << "controller\t" << static_cast<const char*>(data) << std::endl;
            return;
        }
        if ((kind == Quarvin::kStandaloneEventConsoleReady || kind == Quarvin::kStandaloneEventConsoleFailed) &&
            data != nullptr)
        {
            mConsoleServes = kind == Quarvin::kStandaloneEventConsoleReady;
            mConsoleText = static_cast<const char*>(data);
            return;
        }
        if (kind != Quarvin::kStandaloneEventMidi || data == nullptr)
            return;
        const auto* message = static_cast<const Quarvin::StandaloneMidiMessage*>(data);
        if (message->length == 0 || message->length > 65536)
            return;
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.addEvent(message->bytes, static_cast<int>(message->length), 0);
    }

    void TakePending(juce::MidiBuffer& into)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        into.addEvents(mPending, 0, -1, 0);
        mPending.clear();
    }

    // What the plug-in said of its console: its name, or why it did not start.
    bool mConsoleServes = false;
    juce::String mConsoleText = "the plug-in did not say whether its console started";

private:
    std::atomic<Steinberg::uint32> mRefs{1};
    std::mutex mMutex;
    juce::MidiBuffer mPending;
};

struct StandaloneSession::Link
{
    StandaloneLink link;
    Quarvin::IStandaloneHostListener* listener = nullptr;
};

StandaloneSession::StandaloneSession() = default;

StandaloneSession::~StandaloneSession()
{
    if (mLink && mLink->listener != nullptr)
    {
        mLink->listener->setStandaloneHost(nullptr);
        mLink->listener->release();
    }
}

bool StandaloneSession::Start(juce::AudioPluginInstance& instance, const juce::String& consoleName,
                              juce::String& error)
{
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
    listener->setStandaloneHost(&link->link);
    listener->onStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole,
                                    consoleName.isEmpty() ? nullptr : consoleName.toRawUTF8());
    if (!link->link.mConsoleServes)
    {
        error = "the console could not start: " + link->link.mConsoleText;
        listener->setStandaloneHost(nullptr);
        listener->release();
        return false;
    }
    mLink = std::move(link);
    return true;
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
        return length > 0 && std::isfinite(length) ? static_cast<int64_t>(std::min(length, 600.0) * sampleRate)
                                                   : int64_t{0};
    };
    const int64_t total = samples(seconds);
    const int kept = static_cast<int>(samples(keepSeconds));
    played.setSize(2, kept);
    played.clear();
    const int channels = std::max(2, std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    int64_t position = 0;
    for (; !stop.load() && (total == 0 || position < total); position += blockSize)
    {
        const int length = total == 0 ? blockSize : static_cast<int>(std::min<int64_t>(blockSize, total - position));
        midi.clear();
        mLink->link.TakePending(midi);
        block.setSize(channels, length, false, false, true);
        block.clear();
        instance.processBlock(block, midi);
        if (position < kept)
        {
            const int copied = static_cast<int>(std::min<int64_t>(length, kept - position));
            for (int ch = 0; ch < 2; ++ch)
                played.copyFrom(ch, static_cast<int>(position), block, std::min(ch, block.getNumChannels() - 1), 0,
                                copied);
        }
        // Real time: the console's commands land while the instrument plays.
        const auto due = start + std::chrono::duration<double>((position + length) / sampleRate);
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
    StandaloneSession session;
    if (!session.Start(instance, consoleName, error))
        return false;
    if (ready)
        ready(session.GetConsoleName());
    session.Play(instance, seconds, seconds, blockSize, stop, played);
    return true;
}

} // namespace Quarvin::Tools
