// A part's LFO trace wakes the message thread with every window: the engine
// sends it only while a display (a view registered on it) reads it.
#include "ControllerFixture.h"

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"

#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace P = Quarvin::Processor;

namespace
{

// Registration alone is what the test varies, so the callback ignores its values; windows are
// counted in the engine's output instead.
struct View : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}
};

TEST(DisplayStreamReaders, TheTraceIsSentWhileAViewIsRegisteredOnIt)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    constexpr uint32_t part = 1;
    PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(part);
    ASSERT_NE(engine, nullptr);
    uint32_t index = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamIndex(part, "LFO Trace", index));
    // Controller ids are laid out slot by slot: with part 1, this is one full slot range plus the
    // index found within the part.
    const uint32_t trace = part * kParamIdsPerSlot + index;
    // The engine tags its output with its own parameter id, not the controller's, so the counting
    // below compares against this one.
    const uint32_t traceEngineId = c->GetParamDescriptor(trace).mEngineParamId;
    // A second parameter of the same part gives the view somewhere to move without leaving this
    // engine.
    uint32_t otherIndex = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamIndex(part, "LFO Shape", otherIndex));
    const uint32_t other = part * kParamIdsPerSlot + otherIndex;

    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    ASSERT_TRUE(engine->SetUpProcessing(&setup));
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    P::SMidiEvent noteOn{{0x90, 60, 100, 0}, 0, 3};
    // Trace windows the part sends over that many blocks of 256 samples,
    // a note held from the first.
    const auto windowsOver = [&](int blocks) {
        // The count restarts with each call, while the engine runs on from where the previous call
        // left it.
        int windows = 0;
        for (int b = 0; b < blocks; ++b)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 256;
            data.mFeedbackNumber = engine->GetInfo()->mFeedbackNumber;
            data.mMidiEvents = &noteOn;
            data.mMidiEventNumber = noteOn.mBytes[0] != 0 ? 1 : 0;
            noteOn.mBytes[0] = 0;
            EXPECT_TRUE(engine->Process(&data));
            // A block without output data counts as zero, and entries for other parameters are
            // passed over.
            for (uint32_t i = 0; data.mOutData && i < data.mOutDataNumber; ++i)
                windows += data.mOutData[i].mId == traceEngineId ? 1 : 0;
        }
        return windows;
    };

    // 8 * 4 blocks of 256 samples are 8192 samples, about 171 ms at 48 kHz; the four windows
    // expected with a view mean one per 2048 samples, or eight blocks.
    EXPECT_EQ(windowsOver(8 * 4), 0) << "no view: a sounding note sends nothing";
    View first, second;
    c->RegisterParamListener(trace, &first);
    EXPECT_EQ(windowsOver(8 * 4), 4) << "one view";
    // The second view registers before the first leaves, so the trace keeps at least one reader
    // throughout.
    c->RegisterParamListener(trace, &second);
    c->UnregisterParamListener(trace, &first);
    EXPECT_EQ(windowsOver(8 * 4), 4) << "one view of two gone";
    c->ChangeRegisteredController(&second, trace, other);
    EXPECT_EQ(windowsOver(8 * 4), 0) << "the last view moved to another parameter";
    c->ChangeRegisteredController(&second, other, trace);
    EXPECT_EQ(windowsOver(8 * 4), 4) << "and back";
    // Both views are now unregistered before they are destroyed, which happens ahead of the
    // controller declared above them.
    c->UnregisterParamListener(trace, &second);
    EXPECT_EQ(windowsOver(8 * 4), 0) << "the last view gone";
}

} // namespace
