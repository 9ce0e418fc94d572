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

namespace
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
} // namespace

bool RunStandalone(juce::AudioPluginInstance& instance, double seconds, int blockSize,
                   const std::atomic<bool>& stop, const juce::String& consoleName,
                   const std::function<void(const juce::String&)>& ready, juce::AudioBuffer<float>& played,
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
    StandaloneLink link;
    listener->setStandaloneHost(&link);
    listener->onStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole,
                                    consoleName.isEmpty() ? nullptr : consoleName.toRawUTF8());
    if (!link.mConsoleServes)
    {
        error = "the console could not start: " + link.mConsoleText;
        listener->setStandaloneHost(nullptr);
        listener->release();
        return false;
    }
    if (ready)
        ready(link.mConsoleText);

    const double sampleRate = instance.getSampleRate() > 0 ? instance.getSampleRate() : 44100.0;
    // Keep at most ten minutes of what was played.
    const double wanted = seconds > 0 && std::isfinite(seconds) ? std::min(seconds, 600.0) * sampleRate : 0.0;
    const int total = static_cast<int>(wanted);
    played.setSize(2, total);
    played.clear();
    const int channels = std::max(2, std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t position = 0; !stop.load() && (total == 0 || position < total); position += blockSize)
    {
        const int length = total == 0 ? blockSize : static_cast<int>(std::min<int64_t>(blockSize, total - position));
        midi.clear();
        link.TakePending(midi);
        block.setSize(channels, length, false, false, true);
        block.clear();
        instance.processBlock(block, midi);
        if (position < total)
            for (int ch = 0; ch < 2; ++ch)
                played.copyFrom(ch, static_cast<int>(position), block, std::min(ch, block.getNumChannels() - 1), 0,
                                length);
        // Real time: the console's commands land while the instrument plays.
        const auto due = start + std::chrono::duration<double>((position + length) / sampleRate);
        std::this_thread::sleep_until(due);
    }
    listener->setStandaloneHost(nullptr);
    listener->release();
    return true;
}

} // namespace Quarvin::Tools
