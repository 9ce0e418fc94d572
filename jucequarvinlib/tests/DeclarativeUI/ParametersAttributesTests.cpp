/*
 * Parses small XML snippets and checks the parameter record that ParametersAttributes reads from
 * their first node. The fixture's shared state supplies the name lookup and the constants, and the
 * tests change it between reads to reach other paths. A parameter can be given singly, as a
 * pattern over an index range or as child elements, and 0xFFFFFFFF stands for none.
 */
#include "DeclarativeUI/ParametersAttributes.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

class ParameterAttributes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lookup reads ids through this at each call, and answers an unknown name with the id
        // that means no parameter.
        shared.paramIdLookup = [this](const std::string&, const std::string& name, bool&) {
            const auto it = ids.find(name);
            return it == ids.end() ? 0xFFFFFFFFu : it->second;
        };
        shared.stringConstants = {{"PARAM_IDX", "0"}};
    }
    // The document parses the characters in place, so the buffer is a member that lives as long as
    // the nodes do. A further Read replaces both.
    SParameterAttribute Read(const std::string& xml)
    {
        buffer = xml + '\0';
        document.parse<0>(buffer.data());
        return ParametersAttributes::GetParameterAttribute(document.first_node(), "widget", shared);
    }
    std::map<std::string, uint32_t> ids{{"Cutoff", 7}, {"Osc1", 11}, {"Osc2", 12}, {"Osc3", 13}, {"Osc4", 14}};
    SShared shared;
    std::string buffer;
    xml_tools::Document document;
};

TEST_F(ParameterAttributes, NothingBound)
{
    const auto record = Read(R"(<knob/>)");
    EXPECT_EQ(record.paramId, 0xFFFFFFFFu);
    EXPECT_TRUE(record.paramIds.empty());
}

TEST_F(ParameterAttributes, SingleParameterByName)
{
    const auto record = Read(R"(<knob param="Cutoff" param-tooltip="0" param-tooltip-popup="1"/>)");
    EXPECT_EQ(record.paramId, 7u);
    EXPECT_EQ(record.paramName, "Cutoff");
    EXPECT_FALSE(record.showTooltip);
    EXPECT_EQ(record.tooltipPopup, 1);
}

TEST_F(ParameterAttributes, MultiParamOverAnIndexRange)
{
    // The index takes the place of PARAM_IDX in the pattern, so 1 to 4 give Osc1 to Osc4.
    const auto record = Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="1" param-idx-max="4"/>)");
    EXPECT_EQ(record.paramIds, (std::vector<uint32_t>{11, 12, 13, 14}));
    EXPECT_EQ(record.paramNames, (std::vector<std::string>{"Osc1", "Osc2", "Osc3", "Osc4"}));
    // Without a single parameter the record takes the first listed id.
    EXPECT_EQ(record.paramId, 11u);
    EXPECT_EQ(record.paramName, "Osc4");
    EXPECT_EQ(shared.numericConstants.at("PARAM_MAX"), 4.0);
    // The range holds max - min + 1 entries: 3 to 2 gives 0, an empty list, while 3 to 1 gives -1
    // and throws.
    EXPECT_TRUE(Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="3" param-idx-max="2"/>)").paramIds.empty());
    EXPECT_THROW(Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="3" param-idx-max="1"/>)"), Quarvin::CException);
}

TEST_F(ParameterAttributes, ChildrenListParameters)
{
    const auto record = Read(
        R"(<knob><params><multiple_params param="Osc1" title="one"/><multiple_params param="Osc2"/></params></knob>)");
    EXPECT_EQ(record.paramIds, (std::vector<uint32_t>{11, 12}));
    // Only a child with a title adds a name, so this list can be shorter than the ids and must not
    // be indexed alongside them.
    EXPECT_EQ(record.paramNames, (std::vector<std::string>{"one"}));
    EXPECT_EQ(record.paramId, 11u);
}

TEST_F(ParameterAttributes, UnresolvedNames)
{
    // The lookup does not know this name, and its leading digits are then taken as the id.
    EXPECT_EQ(Read(R"(<knob param="42abc"/>)").paramId, 42u);
    EXPECT_EQ(Read(R"(<knob param="Unknown"/>)").paramId, 0xFFFFFFFFu);
    shared.paramNamesRequired = true;
    try
    {
        Read(R"(<knob param="Unknown"/>)");
        FAIL();
    }
    catch (const Quarvin::CException& e)
    {
        // rfind from position 0 tests the beginning of the text only, so whatever follows the name
        // is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Param id not found Unknown", 0), 0u);
    }
    // Without the PARAM_IDX constant the range form throws, although Osc1 and Osc2 are both known.
    shared.stringConstants.clear();
    EXPECT_THROW(Read(R"(<knob multi-param="OscPARAM_IDX" param-idx-min="1" param-idx-max="2"/>)"),
                 Quarvin::CException);
}

}  // namespace
