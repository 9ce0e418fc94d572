/*
 * Drives a modulation matrix manager through host parameter changes and reads back the engine
 * amounts it writes. A user row picks a source, the column picks a destination, and the display
 * values of the cells, from -1 to 1, are added up for each pair of source and destination. A sum s
 * is written as 0.5 * s + 0.5, held within 0 to 1. The manager has to exist before host.Set moves
 * the selectors and cells, as it works by reacting to those changes.
 */
#include "actions/ModMatrixManager.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

using namespace ActionTests;

namespace
{

// Engine matrix 3 sources x 2 destinations (ids 200..205); user matrix 2 rows
// (source selectors 300, 301) x 1 column (destination selector 400), cells 500, 501.
class ModMatrixTest : public ::testing::Test
{
protected:
    ModMatrixTest()
    {
        // Amounts start at 0.5, which is also what a sum of zero gives.
        for (uint32_t k = 0; k < 6; ++k)
            host.Add("Amount" + std::to_string(k), 200 + k, {}, 0.5f);
        // Four items are "none" plus three sources; Dest0 has "none" plus two destinations in the
        // same way.
        host.Add("Src0", 300, Items(4));
        host.Add("Src1", 301, Items(4));
        host.Add("Dest0", 400, Items(3));
        host.Add("Cell0", 500, {}, 0.5f);
        host.Add("Cell1", 501, {}, 0.5f);
        for (uint32_t cell : {500u, 501u})
        {
            // With this range a cell at 0.5 adds nothing, one at 0.75 adds 0.5 and one at 0 takes
            // away 1.
            host.Descriptor(cell).mMapping.mMin = -1.f;
            host.Descriptor(cell).mMapping.mMax = 1.f;
        }
    }
    std::unique_ptr<ModMatrixManager> Create(const std::string& attributes = R"(nb-rows="2" nb-cols="1" engine-src="3" engine-dest="2")")
    {
        Xml xml("<modmatrixmanager " + attributes + R"(><first_amount param="Amount0"/><first_gui_src param="Src0"/>
                 <first_gui_dest param="Dest0"/><first_gui_amount param="Cell0"/></modmatrixmanager>)");
        return ModMatrixManager::Create(xml.node, "modmatrixmanager", host.NameToId(), &host, shared);
    }
    // Selection k of n choices (0 = none) as a normalized value.
    static float Select(int k, int n) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(n + 1); }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
};

TEST_F(ModMatrixTest, TwoRowsOnOnePairSumTheirDisplayValues)
{
    auto manager = Create();
    host.Set(400, Select(2, 2));  // destination 1
    host.Set(500, 0.75f);         // +0.5
    host.Set(501, 1.f);           // +1
    host.Set(300, Select(1, 3));  // source 0
    host.Set(301, Select(1, 3));
    // Ids run through the sources first: 200 + 1 * 3 + 0 = 203.
    EXPECT_EQ(manager->GetAmountParamId(0, 1), 203u);
    EXPECT_FLOAT_EQ(host.Value(203), 1.f) << "0.5 * 1.5 + 0.5, clamped";
    // The sum is now 0.5 - 1 = -0.5, which is written as 0.25.
    host.Set(501, 0.f);  // -1
    EXPECT_FLOAT_EQ(host.Value(203), 0.25f);
}

TEST_F(ModMatrixTest, RowLeavingASourceRecomputesOrResetsThePair)
{
    auto manager = Create();
    host.Set(400, Select(1, 2));
    host.Set(500, 1.f);
    host.Set(501, 1.f);
    host.Set(300, Select(3, 3));
    host.Set(301, Select(3, 3));
    // Both rows together add up to 2, which is clamped to 1.
    EXPECT_FLOAT_EQ(host.Value(202), 1.f);
    host.Set(301, 0.f);  // row 1 to none: row 0 still routes source 2
    EXPECT_FLOAT_EQ(host.Value(202), 1.f);
    // This tells whether row 1's share is really gone: with it the sum would be 1.5 and the amount
    // would stay at 1.
    host.Set(500, 0.75f);
    EXPECT_FLOAT_EQ(host.Value(202), 0.75f);
    host.Set(300, 0.f);  // nobody routes source 2 any more
    EXPECT_FLOAT_EQ(host.Value(202), 0.5f);
}

TEST_F(ModMatrixTest, CellsWithoutSourceOrDestinationWriteNothing)
{
    auto manager = Create();
    // Drops whatever creation may have written. host.Set itself adds no edit, so the list shows
    // the manager's writes alone.
    host.edits.clear();
    host.Set(500, 1.f);
    // A source alone makes no pair, as the column still has no destination.
    host.Set(300, Select(1, 3));
    EXPECT_TRUE(host.edits.empty());
}

TEST_F(ModMatrixTest, FlippedCellCountsWithItsComplement)
{
    host.Descriptor(500).mMapping.mFlipped = true;
    auto manager = Create();
    host.Set(400, Select(1, 2));
    host.Set(500, 0.25f);  // read as 0.75: +0.5
    host.Set(300, Select(1, 3));
    // Without the flip the cell would count as -0.5 and the amount would be 0.25.
    EXPECT_FLOAT_EQ(host.Value(200), 0.75f);
}

TEST_F(ModMatrixTest, NodeErrors)
{
    const auto error = [&](const std::string& attributes) { return ErrorOf([&] { Create(attributes); }); };
    EXPECT_NE(error(R"(nb-cols="1" engine-src="1" engine-dest="1")").find("[ModMatrixManager] attribute nb-rows missing"),
              std::string::npos);
    EXPECT_NE(error(R"(nb-rows="1" nb-cols="1" engine-src="1")").find("[ModMatrixManager] attribute engine-dest missing"),
              std::string::npos);
    EXPECT_NE(error(R"(nb-rows="-1" nb-cols="1" engine-src="1" engine-dest="1")").find("must not be negative"),
              std::string::npos);
    EXPECT_NE(error(R"(nb-rows="1" nb-cols="-2" engine-src="1" engine-dest="1")").find("must not be negative"),
              std::string::npos);
    // first_amount is there, so the next required node is the one reported.
    Xml missing(R"(<modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1"><first_amount param="Amount0"/></modmatrixmanager>)");
    EXPECT_NE(ErrorOf([&] { ModMatrixManager::Create(missing.node, "m", host.NameToId(), &host, shared); })
                  .find("[ModMatrixManager] node first_gui_src missing"),
              std::string::npos);
    auto manager = Create();
    // Valid sources are 0 to 2 and destinations 0 to 1, so both calls use the first index past the
    // end.
    EXPECT_NE(ErrorOf([&] { manager->GetAmountParamId(3, 0); }).find("out of range src index."), std::string::npos);
    EXPECT_NE(ErrorOf([&] { manager->GetAmountParamId(0, 2); }).find("out of range dest index."), std::string::npos);
}

} // namespace
