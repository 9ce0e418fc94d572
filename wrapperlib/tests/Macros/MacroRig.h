/*
 * Wires a controller to output buffers, parameter changes and an event list, so that a test can
 * queue changes and then call Block for each stretch of 256 samples. The constructor queues the
 * note, and the first Block delivers it.
 */
#pragma once
// A demo instance that plays one held note in offline blocks, with host
// parameter changes per block.

#include "../Controller/ControllerFixture.h"

#include "VST3/VST2/Vst2HostBuffers.h"

#include <vector>

namespace Quarvin::WrapperLib::Testing
{

struct MacroRig
{
    static constexpr int kBlock = 256;

    ControllerPtr c = MakeController();
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    // The host structures keep these raw pointers, so the two vectors must not be resized.
    float* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers out{};
    Steinberg::Vst::ProcessData data{};
    Vst2::HostParameterChanges changes{64};
    Vst2::HostEventList events{16};

    MacroRig()
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kOffline, Steinberg::Vst::kSample32, kBlock, 48000.};
        c->setupProcessing(setup);
        c->setActive(true);
        // Processing starts only after setup and activation; the destructor undoes the two in
        // reverse order.
        c->setProcessing(true);
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        Steinberg::Vst::Event on{};
        on.type = Steinberg::Vst::Event::kNoteOnEvent;
        on.noteOn.pitch = 57;
        on.noteOn.velocity = 1.f;
        on.noteOn.noteId = -1;
        events.addEvent(on);
    }
    ~MacroRig()
    {
        c->setProcessing(false);
        c->setActive(false);
    }
    // One block; returns its energy.
    double Block()
    {
        EXPECT_EQ(c->process(data), Steinberg::kResultOk);
        changes.Clear();
        // Without this the note-on would be sent again with each block. No note-off follows, so
        // the note stays held.
        events.Clear();
        double energy = 0.;
        // Only the left channel is summed.
        for (float v : left)
            energy += double(v) * v;
        return energy;
    }
};

} // namespace Quarvin::WrapperLib::Testing
