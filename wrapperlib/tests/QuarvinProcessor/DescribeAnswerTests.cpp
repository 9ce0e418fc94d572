// The engine's description answer as the shell delivers it to the
// controller: the engine's text as it is, naming the request as the message
// area wrote it; an answer to a request made before the last one is not
// delivered, since the area has asked about another parameter since.
#include "../Controller/ControllerFixture.h"

#include "QuarvinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DescribeAnswerTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

class DescribeAnswer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EngineBuilt())
            GTEST_SKIP() << "the demo engine is not built";
        c = MakeController();
        access.emplace();
        const auto requestId = c->GetParamDescProxy().GetParamId(0, "describe_request");
        const auto answerId = c->GetParamDescProxy().GetParamId(0, "describe_answer");
        ASSERT_TRUE(requestId && answerId);
        request = *requestId;
        answer = *answerId;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), kResultOk);
        ASSERT_EQ(c->setActive(true), kResultOk);
        c->setProcessing(true);
    }
    void TearDown() override
    {
        if (c)
        {
            c->setProcessing(false);
            c->setActive(false);
        }
        access.reset();
        c.reset();
    }
    uint32_t Id(uint32_t slot, const char* name)
    {
        const auto id = c->GetParamDescProxy().GetParamId(slot, name);
        EXPECT_TRUE(id) << name;
        return id ? *id : 0;
    }
    // What the message area does every 20 ms while a control is hovered.
    void Ask(uint32_t hovered) { c->PerformEdit(kOriginInternal, request, ParamValue(static_cast<float>(hovered))); }
    void Block() { EXPECT_EQ(c->process(block.data), kResultOk); }
    // The drain, and every value the answer parameter took in it (the shell
    // empties it again after the engine's answer).
    std::vector<std::vector<uint8_t>> Drain()
    {
        std::vector<std::vector<uint8_t>> taken;
        listening = &taken;
        c->GetProcessDataManager()->timerCallback();
        listening = nullptr;
        return taken;
    }

    struct AnswerListener : IParamListener
    {
        explicit AnswerListener(DescribeAnswer& owner) : mOwner(owner) {}
        void OnParamChanged(uint32_t id, const ParamValue& value, ParamChangeOrigin) override
        {
            if (id == mOwner.answer && mOwner.listening != nullptr && value.IsData() && value.GetSize() > 0 &&
                value.GetData()[0] != 0)
                mOwner.listening->emplace_back(value.GetData(), value.GetData() + value.GetSize());
        }
        DescribeAnswer& mOwner;
    };

    ControllerPtr c;
    std::optional<ScopedMessageThreadAccess> access;
    uint32_t request = 0, answer = 0;
    StereoOutputBlock block{256};
    std::vector<std::vector<uint8_t>>* listening = nullptr;
};

std::vector<uint8_t> Named(const std::string& text, float request)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    uint8_t raw[4];
    std::memcpy(raw, &request, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
    return bytes;
}

TEST_F(DescribeAnswer, NamesTheRequestAsWrittenAndDropsTheAnswersOfEarlierOnes)
{
    AnswerListener listener(*this);
    c->GetParameter(answer).AddListener(&listener);
    const uint32_t master = Id(0, "master_volume");
    const uint32_t part2 = Id(0, "part2_level");

    // The engine answers by its own ids; the answer names the shell's.
    Ask(master);
    Block();
    EXPECT_EQ(Drain(), (std::vector<std::vector<uint8_t>>{Named("Output level@", static_cast<float>(master))}));

    // Answered, then asked about another before the drain: the answer to
    // the first is not delivered; the next block answers the second.
    Ask(part2);
    Block();
    Ask(master);
    EXPECT_TRUE(Drain().empty());
    Block();
    EXPECT_EQ(Drain(), (std::vector<std::vector<uint8_t>>{Named("Output level@", static_cast<float>(master))}));

    // Asked about again after the answer: still the same request's.
    Ask(part2);
    Block();
    Ask(part2);
    EXPECT_EQ(Drain(), (std::vector<std::vector<uint8_t>>{Named("Part 2 in the mix@", static_cast<float>(part2))}));
    c->GetParameter(answer).RemoveListener(&listener);
}

} // namespace DescribeAnswerTestsLocal
