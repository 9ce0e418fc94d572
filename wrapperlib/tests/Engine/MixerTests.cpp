#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// The file's own names: its unity batch holds other test files.
namespace MixerTestsLocal
{

using namespace EngineTest;

namespace
{
std::function<P::IProcessorFactory*()> Fakes(std::vector<FakeProcessor*>* made = nullptr, uint32_t inputs = 4)
{
    return [made, inputs] {
        return new FakeFactory([made, inputs] {
            auto* p = new FakeProcessor(4, 4, 64, inputs);
            if (made) made->push_back(p);
            return p;
        });
    };
}

bool AllZero(const std::vector<float>& v, size_t n)
{
    return std::all_of(v.begin(), v.begin() + long(n), [](float x) { return x == 0.f; });
}
} // namespace

// Binding a slot sends each value once: what the binding itself sent is not
// sent a second time by the value pass that follows it. A later bind (the
// values once more, for a preset) sends each again, once.
TEST(PlugInsManager, BindingSendsEachValueOnce)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made), {"p0", "p1", "p2", "p3"});
    ASSERT_EQ(made.size(), 1u);
    const auto expectOnce = [&](const char* when) {
        ASSERT_EQ(made[0]->mValueSets.size(), 4u) << when;
        for (const auto& [id, sets] : made[0]->mValueSets)
            EXPECT_EQ(sets, 1) << when << ", parameter " << id;
        made[0]->mValueSets.clear();
    };
    expectOnce("first bind");
    rig.mManager.BindVst3AndEngineParameters(0, 0);
    expectOnce("second bind");
}

// A bind sends a data parameter the controller holds no value for as its
// default bytes; one it holds goes as the controller holds it (here a value).
TEST(PlugInsManager, ABindSendsDataTheControllerLacksAsItsDefault)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made), {"p0", "p1", "p2", "p3"});
    ASSERT_EQ(made.size(), 1u);
    W::InstrumentParamDesc& table = rig.mProxy.GetInstrumentParamDesc(0);
    for (uint32_t k : {1u, 2u})
        table.mVstParamDescriptors[k].mDefaultValue = W::ParamValue("abcdefgh", 8);
    rig.mController.mValues.erase(W::MakeParamId(0, 1, false));
    rig.mController.mValues[W::MakeParamId(0, 2, false)] = 0.25f;
    made[0]->mData.clear();
    rig.mManager.BindVst3AndEngineParameters(0, 0);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {table.mVstParamDescriptors[1].mEngineParamId, "abcdefgh"}};
    EXPECT_EQ(made[0]->mData, expected);
}

TEST(PlugInsMixer, RefusedOrUnrenderedBlocksLeaveSilence)
{
    ShellRig rig(1, Fakes(), {"p0", "p1", "p2", "p3"});
    rig.mMixer->SetActive(true);
    std::fill(rig.mHost.mLeft.begin(), rig.mHost.mLeft.end(), 7.f);
    EXPECT_FALSE(rig.Run(4097));
    EXPECT_TRUE(AllZero(rig.mHost.mLeft, 4097));
    EXPECT_TRUE(rig.Run(4096));

    // Main slot held by another thread: nothing rendered, and nothing stale left behind.
    std::fill(rig.mHost.mLeft.begin(), rig.mHost.mLeft.end(), 7.f);
    rig.mManager.LockActiveFromThread(0);
    EXPECT_FALSE(rig.Run(256));
    EXPECT_TRUE(AllZero(rig.mHost.mLeft, 256));
    rig.mManager.UnlockActive(0);
    EXPECT_TRUE(rig.Run(256));
    EXPECT_NE(rig.mHost.mLeft[255], 0.f);
}

TEST(PlugInsMixer, SwitchingAPartCrossfadesToTheNewEngine)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(3, Fakes(&made), {"p0", "p1", "p2", "p3"});
    rig.mMixer->SetActive(true);
    ASSERT_TRUE(rig.Run(256));
    FakeProcessor* oldPart = made[1];

    rig.mManager.LockPendingFromThread(1);
    ASSERT_TRUE(rig.mManager.PreparePendingSlot(1, 1));
    rig.mManager.UnlockPending(1);
    FakeProcessor* newPart = made.back();
    ASSERT_NE(newPart, oldPart);

    // The main engine copies part 1 to the right output: the old part plays a
    // constant 1, the new one silence, so the right output is the old part's gain.
    oldPart->mLevel = 1.f;
    newPart->mLevel = 0.f;
    std::vector<float> right;
    auto run = [&](int32_t samples) {
        const bool ok = rig.Run(samples);
        right.insert(right.end(), rig.mHost.mRight.begin(), rig.mHost.mRight.begin() + samples);
        return ok;
    };
    ASSERT_TRUE(run(256));
    ASSERT_FLOAT_EQ(right.back(), 1.f);
    right.clear();

    rig.RequestSwitch(1);
    const size_t oldBefore = oldPart->mBlocks.size();
    ASSERT_TRUE(run(128));
    // Both engines ran during the fade; slot 2 was kept silent meanwhile.
    EXPECT_GT(oldPart->mBlocks.size(), oldBefore);
    EXPECT_FALSE(newPart->mBlocks.empty());
    EXPECT_EQ(rig.mSwitch.mSwitchState[1], 2);
    ASSERT_TRUE(run(256)); // 5 ms at 48 kHz: the fade ends within this block
    EXPECT_EQ(rig.mSwitch.mSwitchState[1], 0);

    // The old part fades out linearly over 240 samples (one step of 200/48000
    // per sample), after the main engine's latency, and is then gone.
    const float step = rig.mSwitch.mShortRampStep;
    size_t start = 0;
    while (start < right.size() && right[start] == 1.f)
        ++start;
    ASSERT_GT(start, 0u);
    ASSERT_LE(start + 300, right.size());
    for (size_t m = 0; m < 300; ++m)
        ASSERT_NEAR(right[start - 1 + m], std::max(0.f, 1.f - float(m) * step), 1e-4f) << "sample " << m;
    EXPECT_EQ(right.back(), 0.f);

    const size_t oldAfter = oldPart->mBlocks.size();
    const size_t newAfter = newPart->mBlocks.size();
    ASSERT_TRUE(rig.Run(256));
    EXPECT_EQ(oldPart->mBlocks.size(), oldAfter);
    EXPECT_GT(newPart->mBlocks.size(), newAfter);
    EXPECT_EQ(rig.mManager.GetActiveHandler(1)->GetProcessor(), newPart);

    // The new part plays at full gain.
    newPart->mLevel = 0.25f;
    ASSERT_TRUE(rig.Run(256));
    ASSERT_TRUE(rig.Run(256));
    EXPECT_EQ(rig.mHost.mRight[255], 0.25f);

    rig.mMixer->ReleaseSlot(1);
    EXPECT_EQ(rig.mManager.GetPendingHandler(1), nullptr);
}

TEST(PlugInsMixer, GainRampFollowsTheLinearLaw)
{
    for (float gain : {1.f, 0.5f, 0.f})
        for (uint32_t count : {1u, 7u, 64u})
        {
            std::vector<float> buffer(count, 1.f);
            W::ApplyGainRamp(buffer.data(), count, 0.01f, gain);
            for (uint32_t j = 0; j < count; ++j)
                ASSERT_FLOAT_EQ(buffer[j], std::clamp(gain - 0.01f * float(j), 0.f, 1.f));
        }
}

TEST(PlugInsMixer, EngineOutputReachesTheMessageThreadDrain)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made, 0), {"p0", "p1", "p2", "p3"});
    rig.mMixer->SetActive(true);
    FakeProcessor* engine = made[0];
    engine->mOutParams = {{2, 0, 0.75f}, {99, 0, 0.1f}}; // an unknown id is skipped
    std::vector<std::string> payloads(300, "0123456789");
    std::string big(8193, 'x');
    for (auto& s : payloads) engine->mOutData.push_back({1, 0, s.size(), s.data()});
    ASSERT_TRUE(rig.Run(64));

    rig.mProcessData->timerCallback();
    const uint32_t p1 = rig.ParamId(0, "p1"), p2 = rig.ParamId(0, "p2");
    size_t values = 0, messages = 0;
    for (const auto& [id, value] : rig.mController.mEdits)
    {
        if (id == p2 && value.IsFloat() && value.GetFloat() == 0.75f) ++values;
        if (id == p1 && value.IsData() && value.GetSize() == 10) ++messages;
    }
    EXPECT_EQ(values, 1u);
    // More than 256 items in one block: the first 256 are handed on, the rest dropped.
    EXPECT_EQ(messages, 256u);
    EXPECT_EQ(rig.mController.mApplyCalls, 1);

    // A large item cannot use the arena and travels on the heap.
    engine->mOutParams.clear();
    engine->mOutData = {{1, 0, big.size(), big.data()}};
    rig.mController.mEdits.clear();
    ASSERT_TRUE(rig.Run(64));
    rig.mProcessData->timerCallback();
    ASSERT_EQ(rig.mController.mEdits.size(), 1u);
    EXPECT_EQ(rig.mController.mEdits[0].second.GetSize(), 8193u);
}

TEST(PlugInsMixer, LinkedParametersFollowAndCyclesEnd)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made, 0), {"p0", "p1", "a", "b", "c"});
    rig.mMixer->SetActive(true);
    auto& table = rig.mProxy.GetInstrumentParamDesc(0);
    const uint32_t a = rig.ParamId(0, "a"), b = rig.ParamId(0, "b"), c = rig.ParamId(0, "c");
    for (uint32_t id : {a, b, c})
    {
        auto& d = table.mVstParamDescriptors[W::GetIndexFromParamId(id)];
        d.mProcessorId = W::kUnsetIndex; // not connected to the engine
    }
    table.mVstParamDescriptors[W::GetIndexFromParamId(a)].mLinkedParamId = int32_t(b);
    table.mVstParamDescriptors[W::GetIndexFromParamId(b)].mLinkedParamId = int32_t(a);
    table.mVstParamDescriptors[W::GetIndexFromParamId(c)].mLinkedParamId = int32_t(rig.ParamId(0, "p1"));

    ParamChanges changes;
    changes.Add(a, {{0, 0.3}});
    changes.Add(c, {{0, 0.2}});
    ASSERT_TRUE(rig.Run(64, &changes)); // the a <-> b cycle must not recurse forever
    EXPECT_FLOAT_EQ(made[0]->mValues[1], 0.8f);
}

TEST(PlugInsMixer, SideChainChannelsAreClampedToTheEngine)
{
    // The host offers three channels on each input bus; the tables hold two.
    for (const auto& [engineChannels, expected] : {std::pair{0u, 0u}, {1u, 1u}, {4u, 2u}})
    {
        const uint32_t engineSideChain = engineChannels;
        std::vector<FakeProcessor*> made;
        ShellRig rig(1,
                     [&made, engineSideChain] {
                         return new FakeFactory([&made, engineSideChain] {
                             auto* p = new FakeProcessor(4, 1, 64, 2);
                             p->mEngineInfo.mSideChainNumber = engineSideChain;
                             P::WriteInfoToObject(p, 4, p->mEngineInfo);
                             made.push_back(p);
                             return p;
                         });
                     },
                     {"p0"});
        rig.mMixer->SetActive(true);
        std::vector<float> in(4096, 0.5f);
        float* channels[3] = {in.data(), in.data(), in.data()};
        Vst::AudioBusBuffers buses[2];
        for (auto& bus : buses)
        {
            bus.numChannels = 3;
            bus.channelBuffers32 = channels;
        }
        rig.mHost.mData.numInputs = 2;
        rig.mHost.mData.inputs = buses;
        ASSERT_TRUE(rig.Run(64));
        EXPECT_EQ(rig.mMixer->GetRecord(0).mProcessData.mSideChainNumber, expected);
        EXPECT_EQ(rig.mMixer->GetRecord(0).mProcessData.mInputNumber, 2u);
    }
}

TEST(PlugInsMixer, ParametersWithoutAudioReachTheEngine)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made, 0), {"p0", "p1"});
    ParamChanges changes;
    changes.Add(rig.ParamId(0, "p1"), {{0, 0.25}});
    rig.mMixer->ProcessParametersOnly(&changes);
    EXPECT_FLOAT_EQ(made[0]->mValues[1], 0.25f);
}

// Engines made at creation wait for the host's rate: set up once, at that
// rate, not first at a default one; a host that starts without a rate gets
// the default when it activates.
TEST(PlugInsMixer, EnginesAreSetUpOnceAtTheHostsRate)
{
    {
        std::vector<FakeProcessor*> made;
        ShellRig rig(3, Fakes(&made), {"p0"});
        ASSERT_EQ(made.size(), 3u);
        for (FakeProcessor* p : made) EXPECT_EQ(p->mSetUpRates, std::vector<float>{48000.f});
        rig.mManager.LockPendingFromThread(1);
        ASSERT_TRUE(rig.mManager.PreparePendingSlot(1, 1));
        rig.mManager.UnlockPending(1);
        EXPECT_EQ(made.back()->mSetUpRates, std::vector<float>{48000.f});
        rig.mMixer->SetSampleRate(96000.f);
        EXPECT_EQ(made[0]->mSetUpRates, (std::vector<float>{48000.f, 96000.f}));
    }
    {
        std::vector<FakeProcessor*> made;
        ShellRig rig(1, Fakes(&made), {"p0"}, false);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(made[0]->mSetUpRates.empty());
        rig.mMixer->SetActive(true);
        EXPECT_EQ(made[0]->mSetUpRates, std::vector<float>{44100.f});
        EXPECT_TRUE(rig.Run(256));
    }
}

TEST(EngineCache, FailedEnginesAreDestroyedNotCached)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(3, Fakes(&made), {"p0"});
    // Engines of processor 2 can no longer initialise.
    rig.mManager.SetFactories(2, {nullptr, new FakeFactory([] {
                                      auto* p = new FakeProcessor(4, 1, 64, 4);
                                      p->mInitResult = false;
                                      return p;
                                  })});
    W::EngineCacheConfig config;
    config.mMaxCachedEngines = 8;
    config.mLimits[1] = {2, 3};
    config.mLimits[2] = {1, 2};
    rig.mManager.SetCacheConfig(config);
    rig.mManager.ApplyCacheConfig();
    EXPECT_EQ(rig.mManager.CountCached(1), 1u); // one active plus one cached reach min 2
    EXPECT_EQ(rig.mManager.CountCached(2), 0u);

    // A slot taking processor 1 again gets the cached engine.
    ASSERT_TRUE(rig.mManager.PutProcessorInstanceInSlot(-1, 1, 1));
    EXPECT_EQ(rig.mManager.CountCached(1), 2u);
    ASSERT_TRUE(rig.mManager.PutProcessorInstanceInSlot(1, 1, 1));
    EXPECT_EQ(rig.mManager.CountCached(1), 1u);
}

} // namespace MixerTestsLocal
