/*
 * Creates modifiers that relabel one parameter according to the value of another and records what
 * they send to the target. The child elements become entries; a change of the source through
 * host.Set selects one by position and applies what it carries, such as name, mapping, unit and
 * default. RecordingTarget keeps those calls, while a reset of the destination's value shows up in
 * the host. Malformed nodes have to fail at creation.
 */
#include "actions/ParamInfoModifier.h"

#include "ActionTestHost.h"
#include "CException.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace ActionTests;

namespace
{

constexpr uint32_t kInternal = 0x80000000u;

struct RecordingTarget : IParamInfoTarget
{
    void SetParamName(uint32_t, const std::string& n) override { name = n; }
    void SetParamMapping(uint32_t, const Quarvin::MappingTools::PotardMappingVariant& m) override
    {
        mappingMax = m.mMax;
    }
    void SetParamUnit(uint32_t, const std::string& u) override { unit = u; }
    // Kept in a list, so a test can count the calls as well as see the last value.
    void SetParamDefaultNormalized(uint32_t, float v) override { defaults.push_back(v); }
    std::optional<Quarvin::MappingTools::PotardMappingVariant> ReadMappingAttributes(xml_tools::Node* element,
                                                                                     const std::string&) override
    {
        const auto* max = element->first_attribute("mapping-max");
        // An empty result means that the entry brings no mapping.
        if (!max)
            return std::nullopt;
        Quarvin::MappingTools::PotardMappingVariant mapping;
        mapping.mMin = 0.f;
        mapping.mMax = std::stof(max->value());
        return mapping;
    }

    // Start values that no entry uses, so a field never set differs from one set to an empty text.
    std::string name = "unset", unit = "unset";
    float mappingMax = -1.f;
    std::vector<float> defaults;
};

class InfoModifierTest : public ::testing::Test
{
protected:
    InfoModifierTest()
    {
        // Three items match the three entries below, one for each.
        mode = host.Add("Mode", kInternal | 1, {"Low", "Mid", "High"});
        knob = host.Add("Knob", kInternal | 2, {}, 0.4f);
    }
    std::unique_ptr<ParamInfoModifier> Create(const std::string& text)
    {
        Xml xml(text);
        return ParamInfoModifier::Create(xml.node, host.NameToId(), &host, &target, shared);
    }

    TestHost host;
    RecordingTarget target;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t mode, knob;
};

// The first default is in mapped units, the second is normalized but above 1. The third entry's
// empty name is allowed because the attribute is there.
constexpr const char* kThreeEntries = R"(<param_info_modifier src="Mode" dest="Knob">
    <child name="Gain" unit="dB" mapping-max="10" defaultvalmapped="5" reset_on_change="0"/>
    <child name="Drive" defaultvalnorm="1.5"/>
    <child name=""/>
  </param_info_modifier>)";

} // namespace

TEST_F(InfoModifierTest, EachSourceValuePicksItsEntry)
{
    auto action = Create(kThreeEntries);
    ASSERT_EQ(action->GetEntries().size(), 3u);
    EXPECT_EQ(action->GetEntries()[1].mDefault, 1.5f); // kept as written
    EXPECT_EQ(target.name, "unset");                   // nothing is applied at creation

    // The position is the value times 2, cut to a whole number: 0.99 gives 1.98 and so entry 1,
    // and it takes the full 1 to reach entry 2. Values outside 0 to 1 end at the nearest entry.
    const std::map<float, std::string> expected = {{0.f, "Gain"}, {0.5f, "Drive"}, {0.99f, "Drive"}, {1.f, ""},
                                                   {7.f, ""},     {-3.f, "Gain"}};
    for (const auto& [value, name] : expected)
    {
        host.Set(mode, value);
        EXPECT_EQ(target.name, name) << value;
    }
}

TEST_F(InfoModifierTest, AppliesMappingUnitAndAClampedDefault)
{
    auto action = Create(kThreeEntries);
    host.Set(mode, 0.f);
    EXPECT_EQ(target.unit, "dB");
    EXPECT_EQ(target.mappingMax, 10.f);
    ASSERT_EQ(target.defaults.size(), 1u);
    // 5 on the range 0 to 10 is 0.5 normalized.
    EXPECT_FLOAT_EQ(target.defaults[0], 0.5f);
    // "reset_on_change" counts by its presence.
    EXPECT_FLOAT_EQ(host.Value(knob), 0.5f);

    // Drops the reset made by the first entry. The second has no "reset_on_change", so the knob
    // must get no edit.
    host.edits.clear();
    host.Set(mode, 0.5f);
    EXPECT_FLOAT_EQ(target.defaults.back(), 1.f); // 1.5 never reaches the host
    EXPECT_TRUE(host.EditsOf(knob).empty());
}

TEST_F(InfoModifierTest, MalformedNodesAreRefused)
{
    EXPECT_THROW(Create(R"(<param_info_modifier src="Mode" dest="Knob"><other/></param_info_modifier>)"),
                 Quarvin::CException);
    // A name may be empty but not absent.
    EXPECT_THROW(Create(R"(<param_info_modifier src="Mode" dest="Knob"><child/></param_info_modifier>)"),
                 Quarvin::CException);
    // Two defaults exclude each other, even with a mapping present.
    EXPECT_THROW(Create(R"(<param_info_modifier src="Mode" dest="Knob">
        <child name="a" defaultvalnorm="0" defaultvalmapped="0" mapping-max="1"/></param_info_modifier>)"),
                 Quarvin::CException);
    // A mapped default cannot be normalized without a mapping.
    EXPECT_THROW(Create(R"(<param_info_modifier src="Mode" dest="Knob">
        <child name="a" defaultvalmapped="0"/></param_info_modifier>)"),
                 Quarvin::CException);
    EXPECT_THROW(Create(R"(<param_info_modifier dest="Knob"/>)"), Quarvin::CException);
    // An unknown name fails with a different exception type than a malformed node.
    EXPECT_THROW(Create(R"(<param_info_modifier src="Nothing" dest="Knob"/>)"), std::out_of_range);
}
