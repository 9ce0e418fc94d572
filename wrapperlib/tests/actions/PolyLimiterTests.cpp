/*
 * Checks how a PolyLimiter caps the voice count that a polyphony parameter asks for. The fixture
 * sets up polyphony and unison parameters in a test host; a test creates the limiter for one
 * instrument, picks that instrument with SelectInstrument and reads GetLimitedValue, or the slot
 * parameters when no polyphony parameter is named. The limits take effect on selection and are
 * worked out again when a watched parameter moves. The host's own polyphony value stays as it was
 * set.
 */
#include "actions/PolyLimiter.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

using namespace ActionTests;

namespace
{

class LimiterTest : public ::testing::Test
{
protected:
    LimiterTest()
    {
        poly = host.Add("Poly", 1000001, {"1", "2", "4", "8", "16"}, 1.f);
        unison = host.Add("Unison", 1000002, {"1", "2", "4"});
        unisonOn = host.Add("UnisonOn", 1000003);
        limiterParam = host.Add("PolyLimiter", 1000004);
        budget = host.Add("PolyBudget", 1000005);
    }
    std::unique_ptr<PolyLimiter> Create(const std::string& attributes, uint32_t slot = 1)
    {
        Xml xml("<poly_limiter><instrument name=\"Solvane X3\" " + attributes + "/></poly_limiter>");
        return PolyLimiter::Create(xml.node, slot, &host, shared);
    }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t poly, unison, unisonOn, limiterParam, budget;
};

struct LimitCase
{
    const char* name;
    int maxVoices;
    float unison;
    float unisonOn;
    float limited;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimiterCases : public LimiterTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(LimiterCases, EngineReceivesTheCappedValueWhileTheParameterKeepsItsOwn)
{
    // Set before the limiter exists, so selection has to read the present values instead of
    // waiting for changes.
    host.Set(unison, GetParam().unison);
    host.Set(unisonOn, GetParam().unisonOn);
    auto limiter = Create("max_voices=\"" + std::to_string(GetParam().maxVoices) +
                          "\" poly_param=\"Poly\" unison_param=\"Unison\" unison_on_param=\"UnisonOn\"");
    limiter->SelectInstrument(6);
    EXPECT_TRUE(limiter->IsPolyParam(poly));
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), GetParam().limited);
    EXPECT_FLOAT_EQ(host.Value(poly), 1.f);
}

// The result is the largest item whose voices times unison stay within the maximum. With 8 voices
// and unison off that is item 3 of 0 to 4, so 0.75; with unison 2 it is 4 voices, so 0.5. A
// maximum of 0 sets no cap, and 3 voices at unison 4 fit no item, so the first one is taken.
INSTANTIATE_TEST_SUITE_P(Limits, LimiterCases,
                         ::testing::Values(LimitCase{"EightVoicesUnisonOff", 8, 0.5f, 0.f, 0.75f},
                                           LimitCase{"EightVoicesUnisonTwo", 8, 0.5f, 1.f, 0.5f},
                                           LimitCase{"NoCap", 0, 1.f, 1.f, 1.f},
                                           LimitCase{"BelowEveryCount", 0 + 3, 1.f, 1.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LimiterTest, ChangesOfWatchedParametersRecompute)
{
    auto limiter = Create(R"(max_voices="8" poly_param="Poly" unison_param="Unison" unison_on_param="UnisonOn")");
    limiter->SelectInstrument(6);
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 0.75f);
    host.Set(unisonOn, 1.f);
    host.Set(unison, 0.5f);
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 0.5f);
    // Two voices times unison 2 is 4, below the 8 allowed, so the polyphony value passes
    // unchanged.
    host.Set(poly, 0.25f);
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 0.25f);
}

TEST_F(LimiterTest, UnisonCountOfZeroCountsAsOne)
{
    host.Descriptor(unison).mItemList->mItems = {"0", "2"};
    host.Set(unisonOn, 1.f);
    auto limiter = Create(R"(max_voices="8" poly_param="Poly" unison_param="Unison" unison_on_param="UnisonOn")");
    limiter->SelectInstrument(6);
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 0.75f);
}

TEST_F(LimiterTest, ItemsWithoutNumbersCountTheirValuePlusOne)
{
    // No item holds a number, so the counts come from the processor values plus one: 1, 2 and 3. A
    // maximum of 2 picks the middle item, 1 / 2 = 0.5.
    host.Descriptor(poly).mItemList->mItems = {"low", "mid", "high"};
    host.Descriptor(poly).mItemList->mProcessorValues = {0, 1, 2};
    host.Set(poly, 1.f);
    auto limiter = Create(R"(max_voices="2" poly_param="Poly")");
    limiter->SelectInstrument(6);
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 0.5f);
}

TEST_F(LimiterTest, WithoutPolyphonyParameterTheSlotParametersCarryTheLimits)
{
    // The voice limit is sent as a fraction of 512 and the budget as a fraction of 1000.
    auto limiter = Create(R"(max_voices="12" budget="250")");
    limiter->SelectInstrument(6);
    EXPECT_FLOAT_EQ(host.Value(limiterParam), 12.f / 512.f);
    EXPECT_FLOAT_EQ(host.Value(budget), 0.25f);
    host.edits.clear();
    limiter->SelectInstrument(7);
    ASSERT_EQ(host.EditsOf(limiterParam).size(), 1u) << "an unknown instrument sends the previous limit again";
    EXPECT_FLOAT_EQ(host.Value(limiterParam), 12.f / 512.f);
}

TEST_F(LimiterTest, AttributesAndErrors)
{
    // The slot_id attribute wins over the slot argument, 0 here.
    Xml slotted(R"(<poly_limiter slot_id="2"/>)");
    EXPECT_EQ(PolyLimiter::Create(slotted.node, 0, &host, shared)->GetSlotId(), 2u);
    EXPECT_NE(ErrorOf([&] {
                  Xml xml(R"(<poly_limiter><instrument name="Nobody"/></poly_limiter>)");
                  PolyLimiter::Create(xml.node, 0, &host, shared);
              }).find("poly_limiter: Unknown instrument \"Nobody\"."),
              std::string::npos);
    auto mainSlot = Create(R"(poly_param="Poly")", 0);
    host.Add("MainPoly", 5, {"1", "2"});
    // Creation accepts the parameter with id 5; the refusal comes only once an instrument is
    // selected.
    auto hostParam = Create(R"(poly_param="MainPoly")", 0);
    EXPECT_NE(ErrorOf([&] { hostParam->SelectInstrument(6); })
                  .find("PolyLimiter must be used with internal parameters only param:MainPoly"),
              std::string::npos);
}

} // namespace
