/*
 * Runs plug-in handlers on fake engines and checks what a handler takes from its engine and how it
 * answers afterwards: info fields by interface version, block sizes, parameter ids and values,
 * failed initialisation, shared parameter tables and page faults on feedback streams. A test
 * builds a factory of fakes, gets a handler from MakePlugInHandler, calls Initialize, then
 * compares the handler's answers with fixed numbers or with the fake reached through the factory's
 * mLast. SetUpProcessing follows Initialize where block sizes or PreProcess are tested. Teardown
 * has a fixed order: the handler is destroyed first, then the factory it was built on is released.
 */
#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInHandler.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace EngineTest;
using namespace Quarvin::WrapperLib;

namespace
{
// Builds a handler with a main engine only; the empty first entry is the pre-processor's place.
// The factory comes back through the reference because the caller still needs it, to look at the
// fake and to release it after the handler is gone.
std::unique_ptr<PlugInHandler> Make(FakeFactory*& factory, std::function<FakeProcessor*()> make)
{
    factory = new FakeFactory(std::move(make));
    return MakePlugInHandler("fake", {nullptr, factory});
}
} // namespace

// The fake offers the same info values in every case, so a zero in the handler's copy can only
// mean that the field was left out for that version.
TEST(PlugInHandler, CopiesOnlyTheInfoBytesOfTheEngineVersion)
{
    struct Case
    {
        uint32_t version;
        bool force;
        uint32_t expectVersion, expectBlock, expectSideChain;
        uint8_t expectMidiFlag;
    };
    // Version 3 brings the block size, 4 adds the side-chain count and 5 the MIDI flag. Version 1
    // yields none of them, and a version 4 engine initialised with force ends up with the same
    // zeros as version 1.
    for (const Case& c : {Case{1, false, 0, 0, 0, 0}, Case{3, false, 3, 32, 0, 0}, Case{4, false, 4, 32, 2, 0},
                          Case{4, true, 0, 0, 0, 0}, Case{5, false, 5, 32, 2, 1}})
    {
        SCOPED_TRACE(c.version);
        FakeFactory* factory = nullptr;
        auto handler = Make(factory, [&] {
            auto* p = new FakeProcessor(c.version, 2, 32);
            p->mEngineInfo.mFeedbackNumber = 1;
            p->mEngineInfo.mSideChainNumber = 2;
            p->mEngineInfo.mBlockMidiOutput = 1;
            return p;
        });
        ASSERT_TRUE(handler->Initialize(c.force));
        const auto* info = handler->GetInfo();
        EXPECT_EQ(info->mInterfaceVersion, c.expectVersion);
        EXPECT_EQ(info->mBlockSize, c.expectBlock);
        EXPECT_EQ(info->mSideChainNumber, c.expectSideChain);
        EXPECT_EQ(info->mBlockMidiOutput, c.expectMidiFlag);
        // The output count is expected in all cases, even where the copied version reads 0.
        EXPECT_EQ(info->mOutputNumber, 2u);
        handler.reset();
        factory->Release();
    }
}

// The block of 100 samples is no multiple of the engine's 64, yet it must arrive as one direct
// call. The 1 at the very first sample shows that no block of delay was put in front of the
// output.
TEST(PlugInHandler, ForcedVersionOneProcessesDirectly)
{
    FakeFactory* factory = nullptr;
    auto handler = Make(factory, [] { return new FakeProcessor(4, 2, 64); });
    ASSERT_TRUE(handler->Initialize(true));
    std::vector<float> l(100), r(100);
    float* out[2] = {l.data(), r.data()};
    P::SProcessData d;
    d.mOutputs = out;
    d.mOutputNumber = 2;
    d.mBlockLength = 100;
    ASSERT_TRUE(handler->Process(&d));
    EXPECT_EQ(factory->mLast->mDirectProcessCalls, 1);
    EXPECT_EQ(l[0], 1.f);
    handler.reset();
    factory->Release();
}

// The names a, b, a belong to ids 0, 1 and 2, so looking up "a" must give 2 and not 0.
TEST(PlugInHandler, DuplicateNamesKeepTheLaterIdAndEmptyEnginesStillInitialize)
{
    FakeFactory* factory = nullptr;
    auto handler = Make(factory, [] {
        auto* p = new FakeProcessor(4, 3, 64);
        p->mNames = {"a", "b", "a"};
        return p;
    });
    ASSERT_TRUE(handler->Initialize(false));
    uint32_t id = 0;
    ASSERT_TRUE(handler->FindParamIdByName("a", id));
    EXPECT_EQ(id, 2u);
    handler.reset();
    factory->Release();

    // Make overwrites the factory pointer, so the first factory has to be released before this
    // call.
    auto empty = Make(factory, [] { return new FakeProcessor(4, 0, 64); });
    EXPECT_TRUE(empty->Initialize(false));
    empty.reset();
    factory->Release();
}

// Both sizes pass Initialize; the limit takes effect in SetUpProcessing. A fixed size of 4096 is
// refused too, and the refusal must leave the rebufferizer without a fixed size, also when the
// engine's own 4095 was accepted just before.
TEST(PlugInHandler, BlockSizeOf4096IsRefusedAnd4095Accepted)
{
    for (uint32_t size : {4095u, 4096u})
    {
        FakeFactory* factory = nullptr;
        auto handler = Make(factory, [size] { return new FakeProcessor(4, 1, size); });
        ASSERT_TRUE(handler->Initialize(false));
        P::SProcessSetup setup;
        EXPECT_EQ(handler->SetUpProcessing(&setup), size == 4095);
        EXPECT_FALSE(handler->SetFixedBlockSize({4096, 1}));
        EXPECT_FALSE(handler->GetRebufferizer().GetFixedBlockSize().has_value());
        handler.reset();
        factory->Release();
    }
}

TEST(PlugInHandler, SetUpWritesTheBlockSizeIntoTheEngineObject)
{
    FakeFactory* factory = nullptr;
    auto handler = Make(factory, [] { return new FakeProcessor(4, 1, 48); });
    ASSERT_TRUE(handler->Initialize(false));
    P::SProcessSetup setup;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    P::SProcessorInfo inObject;
    // Reads the engine object itself rather than the handler's copy, which GetInfo would return.
    // The latency checked below is one engine block, 48 samples.
    P::ReadInfoFromObject(factory->mLast, 4, inObject);
    EXPECT_EQ(inObject.mBlockSize, 48u);
    EXPECT_EQ(handler->GetLatency(), 48u);
    handler.reset();
    factory->Release();
}

// With nine engine values, 0 to 8, the host value 0.5 selects the middle item, index 2. Its
// processor value is 4, and 4 of 8 steps gives 0.5 again. The way back must end at the same
// number.
TEST(PlugInHandler, ListValuesMapThroughProcessorValues)
{
    FakeFactory* factory = nullptr;
    auto handler = Make(factory, [] {
        auto* p = new FakeProcessor(4, 1, 64);
        p->mValuesNb = 9;
        return p;
    });
    ASSERT_TRUE(handler->Initialize(false));
    const int32_t values[] = {0, 2, 4, 6, 8};
    SParamConversion desc;
    desc.mEngineParamId = 0;
    desc.mName = "list";
    desc.mHasProcessorValues = true;
    desc.mItemCount = 5;
    desc.mProcessorValues = values;
    desc.mProcessorValueCount = 5;
    P::ParameterPacket packet;
    ASSERT_TRUE(handler->CreateParameterPacket(desc, packet, 0.5f));
    EXPECT_FLOAT_EQ(packet.mValue, 0.5f);
    EXPECT_FLOAT_EQ(handler->ScaleIProcessorValueToParam(desc, 0.5f), 0.5f);

    // An item beyond the processor values travels as -1 with a true result.
    desc.mProcessorValueCount = 2;
    // 0.9 selects the last of the five items, index 4, while only indices 0 and 1 still have a
    // processor value.
    ASSERT_TRUE(handler->CreateParameterPacket(desc, packet, 0.9f));
    EXPECT_FLOAT_EQ(packet.mValue, -1.f);
    // Unknown engine ids are refused.
    desc.mEngineParamId = 7;
    // The engine has a single parameter, id 0, so 7 matches nothing.
    EXPECT_FALSE(handler->CreateParameterPacket(desc, packet, 0.5f));
    handler.reset();
    factory->Release();
}

// The pre-processor's ids start above the processor's largest id, not at its
// entry count: with sparse processor ids the two spaces must not overlap.
TEST(PlugInHandler, PreProcessorIdsStartAboveTheLargestProcessorId)
{
    auto* main = new FakeFactory([] {
        auto* p = new FakeProcessor(4, 3, 64);
        p->mIdOffset = 10; // ids 10, 11, 12
        return p;
    });
    auto* pre = new FakeFactory([] { return new FakeProcessor(4, 3, 64); });
    // The pre-processor's factory goes first, the main one second; having both is what makes this
    // a MultiPlugInHandler.
    auto handler = MakePlugInHandler("pair", {pre, main});
    ASSERT_NE(dynamic_cast<MultiPlugInHandler*>(handler.get()), nullptr);
    ASSERT_TRUE(handler->Initialize(false));
    // The largest processor id is 12, so the base is 13. Counting the three entries instead would
    // give 3, and pre-processor ids could then run into 10 to 12.
    EXPECT_EQ(handler->GetParamIdBase(), 13u);
    // 14 is at or above the base, so it goes to the pre-processor as 14 - 13 = 1.
    ASSERT_TRUE(handler->SetParameterValue(14, 0.25f));
    EXPECT_FLOAT_EQ(pre->mLast->mValues[1], 0.25f);
    // 11 lies below the base and goes to the main engine, where it is also the second parameter.
    // Reading 14 afterwards shows that this write did not reach the pre-processor.
    ASSERT_TRUE(handler->SetParameterValue(11, 0.75f));
    float v = 0.f;
    EXPECT_TRUE(handler->GetParameterValue(14, &v));
    EXPECT_FLOAT_EQ(v, 0.25f);

    // PreProcess lowers the ids of the record's events for the pre-processor.
    std::vector<float> l(64), r(64);
    float* out[2] = {l.data(), r.data()};
    P::SParameterEvent ev{14, 0, 0.5f};
    P::SProcessData d;
    d.mOutputs = out;
    d.mOutputNumber = 2;
    d.mBlockLength = 64;
    d.mParamEvents = &ev;
    d.mParamEventNumber = 1;
    P::SProcessSetup setup;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    // The id is rewritten in the caller's own event, from 14 to 1, so the record no longer holds
    // the handler's numbering after this call.
    ASSERT_TRUE(handler->PreProcess(&d));
    EXPECT_EQ(ev.mId, 1u);
    handler.reset();
    main->Release();
    pre->Release();
}

// After a failed Initialize the handler stays usable as an object: setting a value and terminating
// report false instead of reaching the engine.
TEST(PlugInHandler, FailedInitLeavesHandlerUninitialized)
{
    FakeFactory* factory = nullptr;
    auto handler = Make(factory, [] {
        auto* p = new FakeProcessor(4, 1, 64);
        p->mInitResult = false;
        return p;
    });
    EXPECT_FALSE(handler->Initialize(false));
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_FALSE(handler->SetParameterValue(0, 1.f));
    EXPECT_FALSE(handler->Terminate());
    handler.reset();
    factory->Release();
}

// The main engine here would initialise; the pre-processor's failure alone is enough to fail the
// pair.
TEST(PlugInHandler, FailedPreProcessorInitLeavesThePairUninitialized)
{
    auto* main = new FakeFactory([] { return new FakeProcessor(4, 1, 64); });
    auto* pre = new FakeFactory([] {
        auto* p = new FakeProcessor(4, 1, 64);
        p->mInitResult = false;
        return p;
    });
    auto handler = MakePlugInHandler("pair", {pre, main});
    EXPECT_FALSE(handler->Initialize(false));
    EXPECT_FALSE(handler->IsInitialized());
    handler.reset();
    main->Release();
    pre->Release();
}

// Handlers of an engine that answers the same share one parameter table;
// any difference in an answer gives a handler the engine's own answers,
// and the earlier handler keeps its own.
TEST(PlugInHandler, SameEngineAnswersShareOneTableAndAnyDifferenceGetsItsOwn)
{
    struct Case
    {
        const char* what;
        std::function<void(FakeProcessor&)> change;
        // Whether the second handler must return the very same table object as the first; name, id
        // and valuesNb are what its own look-ups must give.
        bool shared;
        std::string name;
        uint32_t id, valuesNb;
    };
    // Each case after the first changes one answer only. The id offset of 7 moves "p1" from 1 to
    // 8.
    const std::vector<Case> cases{
        {"same answers", [](FakeProcessor&) {}, true, "p1", 1, 0},
        {"a name", [](FakeProcessor& p) { p.mNames[1] = "q1"; }, false, "q1", 1, 0},
        {"a value count", [](FakeProcessor& p) { p.mValuesNb = 4; }, false, "p1", 1, 4},
        {"the ids", [](FakeProcessor& p) { p.mIdOffset = 7; }, false, "p1", 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A name of its own per case: each case starts from a fresh first handler.
        const std::string engine = std::string("sharing ") + c.what;
        auto* first = new FakeFactory([] { return new FakeProcessor(4, 3, 64); });
        auto* second = new FakeFactory([&] {
            auto* p = new FakeProcessor(4, 3, 64);
            c.change(*p);
            return p;
        });
        auto a = MakePlugInHandler(engine, {nullptr, first});
        auto b = MakePlugInHandler(engine, {nullptr, second});
        ASSERT_TRUE(a->Initialize(false));
        ASSERT_TRUE(b->Initialize(false));
        // Compares addresses, not contents: equal copies would not count as shared.
        EXPECT_EQ(&a->GetParamInfos() == &b->GetParamInfos(), c.shared);
        uint32_t id = 0;
        ASSERT_TRUE(b->FindParamIdByName(c.name, id));
        EXPECT_EQ(id, c.id);
        ASSERT_EQ(b->GetParamInfos().count(c.id), 1u);
        EXPECT_EQ(b->GetParamInfos().at(c.id).mValuesNb, c.valuesNb);
        // The first handler still answers with its engine's own table.
        ASSERT_TRUE(a->FindParamIdByName("p1", id));
        EXPECT_EQ(id, 1u);
        EXPECT_EQ(a->GetParamInfos().at(1).mValuesNb, 0u);
        // A second life of the handler reads the engine again.
        ASSERT_TRUE(b->Terminate());
        EXPECT_TRUE(b->GetParamInfos().empty());
        ASSERT_TRUE(b->Initialize(false));
        EXPECT_TRUE(b->FindParamIdByName(c.name, id));
        a.reset();
        b.reset();
        first->Release();
        second->Release();
    }
}

namespace
{
// RUSAGE_THREAD counts the calling thread alone, so faults taken by other threads do not disturb
// the difference between two readings.
long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Writes the front of every feedback stream, as a block does; returns the
// minor faults it took.
long WriteFeedbackFronts(PlugInHandler& handler, uint32_t streams, uint32_t samples)
{
    // Fetched before the first reading, so that only the writes below are counted.
    float** buffers = handler.GetFeedbackBuffers();
    const long before = ThreadMinorFaults();
    for (uint32_t s = 0; s < streams; ++s)
        for (uint32_t i = 0; i < samples; ++i)
            buffers[s][i] = 0.25f;
    return ThreadMinorFaults() - before;
}
} // namespace

// Prepared off the audio thread, the streams' fronts take no page fault when
// the first block writes them; unprepared, the same writes do.
TEST(PlugInHandler, PreparedFeedbackStreamsTakeNoPageFaultInTheFirstBlock)
{
    // 512 floats take 2048 bytes, less than a usual 4096-byte page. Untouched streams on pages of
    // their own therefore cost at least one fault each, which is the lower limit of three expected
    // below.
    constexpr uint32_t kStreams = 3, kSamples = 512;
    for (const bool prepared : {false, true})
    {
        SCOPED_TRACE(prepared);
        FakeFactory* factory = nullptr;
        auto handler = Make(factory, [] {
            auto* p = new FakeProcessor(3, 2, 32);
            p->mEngineInfo.mFeedbackNumber = kStreams;
            return p;
        });
        ASSERT_TRUE(handler->Initialize(false));
        // WriteFeedbackFronts uses the buffers without a check, so the test must stop here if
        // there are none.
        ASSERT_NE(handler->GetFeedbackBuffers(), nullptr);
        if (prepared)
        {
            // The prepared length has to cover all the samples written afterwards, hence the same
            // constant for both.
            handler->PrepareFeedback(kSamples);
            // Prepared streams must hold silence up to their last sample. Only they are read here:
            // unprepared streams have to stay untouched until the counted writes.
            for (uint32_t s = 0; s < kStreams; ++s)
                EXPECT_EQ(handler->GetFeedbackBuffers()[s][kSamples - 1], 0.f);
        }
        const long faults = WriteFeedbackFronts(*handler, kStreams, kSamples);
        if (prepared)
            EXPECT_EQ(faults, 0);
        else
            EXPECT_GE(faults, long(kStreams));
        handler.reset();
        factory->Release();
    }
}
