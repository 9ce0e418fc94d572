/*
 * Drives the demo engine through the shell: loading and name lookup directly, sound by way of a
 * ShellRig run block by block. A sound test builds a rig, activates its mixer, collects parameter
 * changes and notes, and hands both to Render, which sends them with the first block and gathers
 * the left channel. The tests then measure pitch, RMS level or exact equality on that sound,
 * mostly from 0.2 s on so that the onset is left out. Each sound case takes a new rig, so no voice
 * carries over into the next.
 */
#include "EngineShellRig.h"
#include "../Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

using namespace EngineTest;

namespace
{
// Itanium ABI: a pointer to a virtual member holds 1 + the slot's byte offset.
template <typename F>
ptrdiff_t SlotOf(F member)
{
    // The two words of a member pointer under this ABI. The assertion below stops the build where
    // a member pointer has another size.
    struct Repr
    {
        uintptr_t mPtr;
        ptrdiff_t mAdj;
    };
    static_assert(sizeof(F) == sizeof(Repr));
    Repr r;
    std::memcpy(&r, &member, sizeof(r));
    // Taking off the 1 leaves the byte offset, and dividing by the pointer size gives the slot:
    // with 8-byte pointers, a stored 57 is offset 56, slot 7.
    return ptrdiff_t(r.mPtr - 1) / ptrdiff_t(sizeof(void*));
}

// Renders seconds of audio in blocks, returning the left channel.
std::vector<float> Render(ShellRig& rig, double seconds, int32_t block, ParamChanges* first = nullptr,
                          EventList* events = nullptr)
{
    // Whole blocks are rendered until the length is reached, so the result can run over: 0.6 s is
    // 28800 samples, which takes 113 blocks of 256 and returns 28928.
    std::vector<float> out;
    const size_t total = size_t(seconds * 48000.0);
    bool firstBlock = true;
    while (out.size() < total)
    {
        // Changes and events go with the first block, so their sample offsets count from its start
        // and should lie below the block size.
        EXPECT_TRUE(rig.Run(block, firstBlock ? first : nullptr, firstBlock ? events : nullptr));
        out.insert(out.end(), rig.mHost.mLeft.begin(), rig.mHost.mLeft.begin() + block);
        firstBlock = false;
    }
    return out;
}

// Settings for one slot that leave a steady tone for the pitch measurement: second oscillator
// down, filter open, key tracking, velocity and LFO pitch at zero. A caller with two parts appends
// the second part's queues to the first's.
ParamChanges CleanSine(ShellRig& rig, uint32_t slot)
{
    ParamChanges c;
    c.Add(rig.ParamId(slot, "osc1_wave"), {{0, 0.0}});
    c.Add(rig.ParamId(slot, "osc2_level"), {{0, 0.0}});
    c.Add(rig.ParamId(slot, "filter_cutoff"), {{0, 1.0}});
    c.Add(rig.ParamId(slot, "filter_env_amount"), {{0, 0.5}});
    c.Add(rig.ParamId(slot, "filter_keytrack"), {{0, 0.0}});
    c.Add(rig.ParamId(slot, "velocity_sens"), {{0, 0.0}});
    c.Add(rig.ParamId(slot, "lfo_to_pitch"), {{0, 0.0}});
    return c;
}
} // namespace

// Checks the binary contract first and the shell's use of it after. The slot numbers are positions
// in the virtual tables that a separately built library is called through, so a virtual function
// inserted or moved in an interface shifts those behind it and fails here.
TEST(DemoEngine, LibraryExportsOnlyTheProcessorFactoryWithTheAgreedSlots)
{
    void* lib = dlopen(EngineFile(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "GetProcessorFactory"), nullptr);
    EXPECT_EQ(dlsym(lib, "GetPreProcessorFactory"), nullptr);
    dlclose(lib);

    EXPECT_EQ(SlotOf(&P::IProcessor::GetInfo), 0);
    EXPECT_EQ(SlotOf(&P::IProcessor::GetParameterValue), 7);
    EXPECT_EQ(SlotOf(&P::IProcessor::GetParameterInfo), 12);
    EXPECT_EQ(SlotOf(&P::IProcessor::Release), 14);
    EXPECT_EQ(SlotOf(&P::IProcessor_V2::ProcessMidiEvent), 18);
    EXPECT_EQ(SlotOf(&P::IProcessor_V2::BeginBlock), 22);
    EXPECT_EQ(SlotOf(&P::IProcessor_V2::GetBlockSize), 27);
    EXPECT_EQ(SlotOf(&P::IProcessor_V3::ProcessBlock_V3), 28);
    EXPECT_EQ(SlotOf(&P::IProcessor_V4::GetLatency), 30);
    EXPECT_EQ(SlotOf(&P::IProcessorFactory::CreateProcessor), 1);
    EXPECT_EQ(SlotOf(&P::IProcessorFactory::Release), 3);
    EXPECT_EQ(SlotOf(&P::IProcessorHandler::DumpData), 1);

    Quarvin::SharedLibrary library;
    auto pair = W::PlugInHandler::LoadPlugIn(library, EngineFile());
    ASSERT_NE(pair.mProcessor, nullptr);
    EXPECT_EQ(pair.mPreProcessor, nullptr);
    EXPECT_STREQ(pair.mProcessor->mName, "Solvane X3 Engine");
    auto handler = W::MakePlugInHandler(pair.mProcessor->mName, pair);
    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_EQ(handler->GetInfo()->mInterfaceVersion, 4u);
    uint32_t id = 0;
    for (const char* name : {"osc1_wave", "filter_cutoff", "voices", "part_pan", "master_volume"})
        EXPECT_TRUE(handler->FindParamIdByName(name, id)) << name;
    // A part of a name, or a name running on, is not the name.
    for (const char* name : {"osc1_wav", "osc1_wave_", "", "OSC1_WAVE"})
        EXPECT_FALSE(handler->FindParamIdByName(name, id)) << name;
    // The handler uses the processor factory, so it is destroyed before the factory is released.
    // The library object was declared earlier and outlives both.
    handler.reset();
    pair.mProcessor->Release();

    Quarvin::SharedLibrary missing;
    {
        Quarvin::WrapperLib::Testing::ErrorLogCapture log({"process"});
        EXPECT_EQ(W::PlugInHandler::LoadPlugIn(missing, "/nonexistent/libnothing.so").mProcessor, nullptr);
        EXPECT_TRUE(log.Logged("Library not found - Path = /nonexistent/libnothing.so")) << log.Text();
    }
    EXPECT_FALSE(missing.IsLoaded());
}

// A note through the full shell path (parts rendered, main mixing them) is
// at the right pitch, and falls silent after its release.
TEST(DemoEngine, NotePlaysAtItsPitchAndReleasesToSilence)
{
    struct Case
    {
        int note;
        double hz;
    };
    for (const Case& c : {Case{57, 220.0}, Case{69, 440.0}, Case{84, 1046.502}})
    {
        SCOPED_TRACE(c.note);
        // Slots 1 and 2 are the parts and get the same sine, while slot 0 mixes them.
        ShellRig rig(3, {}, PartParameterNames());
        rig.mMixer->SetActive(true);
        ParamChanges setup = CleanSine(rig, 1);
        for (auto& q : CleanSine(rig, 2).mQueues) setup.mQueues.push_back(q);
        EventList on;
        on.NoteOn(10, c.note, 0.8f);
        std::vector<float> sound = Render(rig, 0.6, 256, &setup, &on);
        // The stretch runs from 0.2 s to 0.5 s, inside the 0.6 s rendered.
        const size_t from = 9600, count = 14400;
        const double hz = MeasureFrequency(sound.data() + from, count, 48000.0);
        // The ratio of measured to wanted pitch in cents, 1200 to the octave. 3 cents at 440 Hz is
        // about 0.76 Hz.
        EXPECT_NEAR(1200.0 * std::log2(hz / c.hz), 0.0, 3.0) << "measured " << hz;
        EXPECT_GT(Rms(sound.data() + from, count), 0.01);

        EventList off;
        off.NoteOff(0, c.note);
        std::vector<float> tail = Render(rig, 1.5, 256, nullptr, &off);
        EXPECT_GT(Rms(tail.data(), 512), 0.001); // the release is still sounding
        // From 1 s to 1.5 s after the release the output must be exactly zero, so a voice that
        // merely keeps fading fails.
        EXPECT_EQ(Rms(tail.data() + 48000, 24000), 0.0);
    }
}

// Renders one input on two separate rigs and compares sample for sample, without tolerance. State
// that leaks between instances or starts out unset would show up as a difference.
TEST(DemoEngine, SameInputGivesTheSameOutput)
{
    std::vector<float> runs[2];
    for (auto& run : runs)
    {
        ShellRig rig(1, {}, PartParameterNames());
        rig.mMixer->SetActive(true);
        ParamChanges noise;
        // The second point falls at sample 100, so the parameter changes in the middle of the
        // first 173-sample block.
        noise.Add(rig.ParamId(0, "lfo_to_pitch"), {{0, 0.3}, {100, 0.6}});
        EventList notes;
        // The last note starts at sample 161, still inside the first block. Keys run from 40 to 63
        // and velocities from 0.2 to 0.89.
        for (int k = 0; k < 24; ++k) notes.NoteOn(k * 7, 40 + k, 0.2f + 0.03f * float(k));
        run = Render(rig, 0.5, 173, &noise, &notes);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(Rms(runs[0].data(), runs[0].size()), 0.01);
}

// The first note is never released. With one voice allowed, the second must take it over, so the
// pitch is 440 Hz and not 220 Hz.
TEST(DemoEngine, VoiceLimitStealsTheOldestVoice)
{
    ShellRig rig(1, {}, PartParameterNames());
    rig.mMixer->SetActive(true);
    ParamChanges limit = CleanSine(rig, 0);
    limit.Add(rig.ParamId(0, "voices"), {{0, 0.0}}); // one voice
    EventList notes;
    notes.NoteOn(0, 57, 1.f);
    notes.NoteOn(128, 69, 1.f);
    std::vector<float> sound = Render(rig, 0.5, 256, &limit, &notes);
    const double hz = MeasureFrequency(sound.data() + 9600, 9600, 48000.0);
    EXPECT_NEAR(1200.0 * std::log2(hz / 440.0), 0.0, 3.0) << "measured " << hz;
}

// A part's transpose moves every note by whole semitones; its mute silences it.
TEST(DemoEngine, PartTransposeShiftsThePitchAndMuteSilences)
{
    struct Case
    {
        const char* name;
        double transpose; // normalized: -12..12 semitones
        double mute;
        double hz;        // 0: silence
    };
    std::vector<std::string> names = PartParameterNames();
    names.push_back("part_transpose");
    names.push_back("part_mute");
    // The normalized value maps to -12 + 24 * value semitones: 0.75 gives +6, and 440 Hz times
    // 2^(6/12) is 622.254 Hz.
    for (const Case& c : {Case{"Up12", 1.0, 0.0, 880.0}, Case{"Down12", 0.0, 0.0, 220.0},
                          Case{"Up6", 0.75, 0.0, 622.254}, Case{"Muted", 0.5, 1.0, 0.0}})
    {
        SCOPED_TRACE(c.name);
        ShellRig rig(3, {}, names);
        rig.mMixer->SetActive(true);
        ParamChanges setup = CleanSine(rig, 1);
        for (auto& q : CleanSine(rig, 2).mQueues) setup.mQueues.push_back(q);
        for (uint32_t slot : {1u, 2u})
        {
            setup.Add(rig.ParamId(slot, "part_transpose"), {{0, c.transpose}});
            setup.Add(rig.ParamId(slot, "part_mute"), {{0, c.mute}});
        }
        EventList on;
        on.NoteOn(10, 69, 0.8f);
        std::vector<float> sound = Render(rig, 0.6, 256, &setup, &on);
        const size_t from = 9600, count = 14400;
        if (c.hz == 0.0)
        {
            // A muted part must give exact zeros. There is no pitch to measure then, so the case
            // ends here.
            EXPECT_EQ(Rms(sound.data() + from, count), 0.0);
            continue;
        }
        const double hz = MeasureFrequency(sound.data() + from, count, 48000.0);
        EXPECT_NEAR(1200.0 * std::log2(hz / c.hz), 0.0, 3.0) << "measured " << hz;
    }
}

// Unison: one note on several voices detuned around it; their beating makes
// the level swell and fall, where a single voice holds it steady.
TEST(DemoEngine, UnisonSoundsANoteOnDetunedVoices)
{
    // Returns the loudest 20 ms window's level divided by the quietest one's. The voice count is 8
    // in both runs, so the unison switch is the sole difference.
    const auto swing = [](bool unison) {
        ShellRig rig(1, {}, PartParameterNames());
        rig.mMixer->SetActive(true);
        ParamChanges setup = CleanSine(rig, 0);
        setup.Add(rig.ParamId(0, "unison"), {{0, unison ? 1.0 : 0.0}});
        setup.Add(rig.ParamId(0, "unison_voices"), {{0, 1.0}});  // 8 voices
        EventList on;
        on.NoteOn(0, 57, 1.f);
        std::vector<float> sound = Render(rig, 1.2, 256, &setup, &on);
        double low = 1e9, high = 0.0;
        for (size_t from = 9600; from + 960 <= sound.size(); from += 960)
        {
            const double level = Rms(sound.data() + from, 960);
            low = std::min(low, level);
            high = std::max(high, level);
        }
        // The floor keeps a silent window from causing a division by zero.
        return high / std::max(low, 1e-9);
    };
    // A window holds 4.4 periods of 220 Hz, so even a steady tone's levels differ a little and the
    // limit lies above 1.
    EXPECT_LT(swing(false), 1.1);
    EXPECT_GT(swing(true), 1.5);
}
