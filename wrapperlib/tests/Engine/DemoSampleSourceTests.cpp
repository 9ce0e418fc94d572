// The demo engine's sample source, driven through the processor interface:
// the path arrives as data, the file is read off the audio thread, notes
// play it at their pitch against the root key.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

constexpr float kRate = 48000.f;
constexpr uint32_t kBlock = 256;

// SOLVANE_RESOURCES_DIR has no fallback in this file, so the build must define it.
std::string FactorySample(const char* name)
{
    return std::string(SOLVANE_RESOURCES_DIR) + "/Samples/Solvane/Factory/" + name;
}

// Owns one processor and the factory that made it, so each test works on its own part. The
// constructor can stop early and reports nothing; the other methods use the processor unchecked,
// so a test must assert Ok() before anything else.
class EnginePart
{
public:
    EnginePart()
    {
        // RTLD_NOW resolves the library's functions here, so an unresolved one shows as a null
        // handle instead of failing in the middle of a test.
        mLibrary = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!mLibrary)
            return;
        auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(mLibrary, "GetProcessorFactory"));
        mFactory = get ? get() : nullptr;
        mProcessor = mFactory ? mFactory->CreateProcessor() : nullptr;
        if (!mProcessor)
            return;
        mProcessor->Init(nullptr);
        P::SProcessSetup setup;
        setup.mSampleRate = kRate;
        mProcessor->SetUpProcessing(&setup);
        const P::SProcessorInfo info = *mProcessor->GetInfo();
        // Parameters are addressed by name in the tests; a parameter whose info can't be read gets
        // no entry.
        for (uint32_t i = 0; i < info.mParameterNumber; ++i)
        {
            uint32_t id = 0;
            P::SParameterInfo p;
            if (mProcessor->GetParameterInfo(i, &id, &p))
                mIds[p.mName] = id;
        }
        // Only the sample source sounds.
        mProcessor->SetParameterValue(mIds.at("osc1_level"), 0.f);
        mProcessor->SetParameterValue(mIds.at("osc2_level"), 0.f);
    }
    ~EnginePart()
    {
        // The processor goes before the factory that created it. Either may be null when the
        // constructor stopped early.
        if (mProcessor)
            mProcessor->Release();
        if (mFactory)
            mFactory->Release();
        // The library stays loaded: other tests of the process use it.
    }
    bool Ok() const { return mProcessor != nullptr && mIds.count("sample_path") != 0; }

    // Any thread.
    void SendPath(const std::string& path)
    {
        // The size counts the characters only, so the receiver gets no terminating zero with the
        // path.
        uint32_t size = uint32_t(path.size());
        mProcessor->SetData(mIds.at("sample_path"), path.data(), &size);
    }
    // at() throws on an unknown name, where operator[] would insert id 0 and set some other
    // parameter.
    void SetParameter(const char* name, float normalized) { mProcessor->SetParameterValue(mIds.at(name), normalized); }

    // Waits a fixed time, not for a signal: 40 rounds of at least 5 ms give the loader 200 ms or
    // more.
    void SetPath(const std::string& path)
    {
        SendPath(path);
        // The loader reads off the audio thread; blocks keep running meanwhile.
        for (int i = 0; i < 40; ++i)
        {
            Render(kBlock, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Returns whole blocks, so the length rounds up: 0.2 s is 9600 samples and gives 38 blocks,
    // 9728 samples. The note-off block and the 20 after it, about 112 ms, are rendered but not
    // returned, so that the release stays out of the next note's audio.
    std::vector<float> Play(uint8_t note, double seconds)
    {
        P::SMidiEvent on;
        on.mBytes[0] = 0x90;
        on.mBytes[1] = note;
        on.mBytes[2] = 127;
        std::vector<float> out;
        Render(kBlock, &on, &out);
        while (out.size() < size_t(seconds * kRate))
            Render(kBlock, nullptr, &out);
        P::SMidiEvent off = on;
        off.mBytes[0] = 0x80;
        Render(kBlock, &off);
        for (int i = 0; i < 20; ++i)
            Render(kBlock, nullptr);
        return out;
    }

    // The event belongs to this block alone. Only the left channel is kept, appended to what the
    // caller already has.
    void Render(uint32_t frames, P::SMidiEvent* event, std::vector<float>* out = nullptr)
    {
        std::vector<float> left(frames), right(frames);
        float* outputs[2] = {left.data(), right.data()};
        P::SProcessData data;
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mBlockLength = frames;
        data.mMidiEvents = event;
        data.mMidiEventNumber = event ? 1 : 0;
        mProcessor->Process(&data);
        if (out)
            out->insert(out->end(), left.begin(), left.end());
    }

    std::map<std::string, uint32_t> mIds;

private:
    void* mLibrary = nullptr;
    P::IProcessorFactory* mFactory = nullptr;
    P::IProcessor* mProcessor = nullptr;
};

// Frequency from positive-going zero crossings over the steady part.
double Frequency(const std::vector<float>& x)
{
    // The middle half leaves out the attack and the end. For 0.4 s of C4 that is 9600 samples with
    // about 52 crossings, so an error of one sample in the span shifts the result by only some
    // 0.03 Hz.
    const size_t from = x.size() / 4;
    size_t first = 0, last = 0, count = 0;
    for (size_t i = from + 1; i < x.size() * 3 / 4; ++i)
        if (x[i - 1] <= 0.f && x[i] > 0.f)
        {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    // N crossings span N - 1 periods. Fewer than two span none, and 0 also avoids dividing by
    // zero.
    return count > 1 ? double(count - 1) * kRate / double(last - first) : 0.0;
}

// Empty audio gives 0. A NaN loses the comparison in std::max and leaves the peak as it was.
double Peak(const std::vector<float>& x)
{
    double peak = 0.0;
    for (float v : x)
        peak = std::max(peak, double(std::fabs(v)));
    return peak;
}

TEST(DemoSampleSource, PlaysTheSampleAtTheNotesPitch)
{
    EnginePart part;
    ASSERT_TRUE(part.Ok());
    EXPECT_LT(Peak(part.Play(60, 0.2)), 1e-6) << "no sample, oscillators off: silence";

    part.SetPath(FactorySample("sine_c4.wav"));
    EXPECT_NEAR(Frequency(part.Play(60, 0.4)), 261.63, 2.0);
    // Twelve keys above the root double the playback rate: 261.63 Hz becomes 523.25 Hz.
    EXPECT_NEAR(Frequency(part.Play(72, 0.4)), 523.25, 4.0);
    // With the root key at 72 that note plays the sample as recorded.
    part.SetParameter("sample_root", 72.f / 127.f);
    EXPECT_NEAR(Frequency(part.Play(72, 0.4)), 261.63, 2.0);
}

// Peak of the window [from, to) seconds.
double PeakBetween(const std::vector<float>& x, double from, double to)
{
    // Both ends are clamped to the audio, so a window past its end is empty and has peak 0.
    const size_t a = std::min(x.size(), size_t(from * kRate));
    const size_t b = std::min(x.size(), size_t(to * kRate));
    return Peak(std::vector<float>(x.begin() + long(a), x.begin() + long(b)));
}

TEST(DemoSampleSource, MarkersSetWhereNotesStartStopAndLoop)
{
    EnginePart part;
    ASSERT_TRUE(part.Ok());
    // The pluck decays: starting halfway in gives a quieter onset.
    part.SetPath(FactorySample("pluck_c4.wav"));
    const double fullOnset = PeakBetween(part.Play(60, 0.3), 0.0, 0.02);
    part.SetParameter("sample_start", 0.5f);
    const double lateOnset = PeakBetween(part.Play(60, 0.3), 0.0, 0.02);
    EXPECT_GT(fullOnset, 0.1);
    EXPECT_LT(lateOnset, 0.7 * fullOnset);

    // The 0.6 s sine stops at its end marker (0.25 -> 0.15 s at the root key).
    part.SetPath(FactorySample("sine_c4.wav"));
    part.SetParameter("sample_start", 0.f);
    part.SetParameter("sample_end", 0.25f);
    const auto shortNote = part.Play(60, 0.5);
    // The windows keep 30 ms before and 50 ms after the stop at 0.15 s, so its exact sample
    // doesn't matter.
    EXPECT_GT(PeakBetween(shortNote, 0.05, 0.12), 0.1);
    EXPECT_LT(PeakBetween(shortNote, 0.2, 0.5), 1e-6);

    // With the loop on the note holds past the sample's own length.
    part.SetParameter("sample_end", 1.f);
    part.SetParameter("sample_loop_start", 0.3f);
    part.SetParameter("sample_loop_end", 0.6f);
    part.SetParameter("sample_loop_on", 1.f);
    // The loop runs from 0.18 to 0.36 s of the 0.6 s sample, so sound after 1.0 s can only come
    // from looping.
    EXPECT_GT(PeakBetween(part.Play(60, 1.5), 1.0, 1.5), 0.1);
    // Markers out of order from a preset still play inside the sample.
    part.SetParameter("sample_start", 0.9f);
    // The loop is still on from above, so both marker pairs are reversed at once.
    part.SetParameter("sample_end", 0.1f);
    part.SetParameter("sample_loop_start", 1.f);
    part.SetParameter("sample_loop_end", 0.f);
    EXPECT_LT(Peak(part.Play(60, 0.2)), 1.0);
}

TEST(DemoSampleSource, MissingOrBrokenFilesLeaveThePartSilent)
{
    EnginePart part;
    ASSERT_TRUE(part.Ok());
    part.SetPath(FactorySample("sine_c4.wav"));
    // Proves that a sample was loaded and heard, so the silence below comes from the bad path
    // replacing it.
    ASSERT_GT(Peak(part.Play(60, 0.2)), 0.1);

    part.SetPath("/nonexistent/none.wav");
    EXPECT_LT(Peak(part.Play(60, 0.2)), 1e-6);

    part.SetPath(FactorySample("sine_c4.wav"));
    part.SetPath(std::string(SOLVANE_RESOURCES_DIR) + "/Solvane X3.xml"); // not audio
    EXPECT_LT(Peak(part.Play(60, 0.2)), 1e-6);

    part.SetPath(""); // no sample
    EXPECT_LT(Peak(part.Play(60, 0.2)), 1e-6);
}

TEST(DemoSampleSource, PathsSwappedWhilePlayingFromAnotherThread)
{
    EnginePart part;
    ASSERT_TRUE(part.Ok());
    // Two readable files and a missing one take turns, so that loads and failed loads alternate
    // under the playing notes.
    const std::string names[] = {FactorySample("saw_c4.wav"), FactorySample("pluck_c4.wav"), "/nonexistent.wav"};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            part.SendPath(names[i % 3]);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    P::SMidiEvent on;
    on.mBytes[0] = 0x90;
    on.mBytes[1] = 64;
    on.mBytes[2] = 100;
    std::vector<float> out;
    // Starts a note every seventh block, 86 in all, without a note-off, so notes begin throughout
    // the swapping.
    for (int i = 0; i < 600; ++i)
        part.Render(kBlock, i % 7 == 0 ? &on : nullptr, &out);
    stop = true;
    // Joined before the first ASSERT that could leave the test: destroying a thread that is still
    // joinable ends the process, and the sender uses locals by reference.
    sender.join();
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));

    // The last request wins.
    part.SetPath(FactorySample("sine_c4.wav"));
    EXPECT_NEAR(Frequency(part.Play(60, 0.4)), 261.63, 2.0);
}

} // namespace
