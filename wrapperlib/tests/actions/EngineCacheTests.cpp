/*
 * Builds engine caches from short XML texts and checks the limits read for the instruments, the
 * smooth flag and the error messages. The fixture keeps the host and the shared constants that a
 * created cache is given, so a test sets a constant before it calls Create.
 */
#include "actions/EngineCache.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace EngineCacheTestsLocal
{

using namespace ActionTests;

namespace
{

class EngineCacheTest : public ::testing::Test
{
protected:
    std::unique_ptr<EngineCache> Create(const std::string& text)
    {
        // xml is gone when this returns, so the cache cannot lean on its node afterwards.
        Xml xml(text);
        return EngineCache::Create(xml.node, &host, shared);
    }
    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
};

TEST_F(EngineCacheTest, ReadsCountsWithConstantsAndMergesRepeatedInstruments)
{
    shared.numericConstants["ENGINES"] = 3;
    // The expression gives 3 + 1 = 4. The first instrument has no limits of its own and gets 0 to
    // 4; the two part elements merge into one entry, with 1 from the first and 3 from the second.
    auto cache = Create(R"(<engine_cache max_count="ENGINES + 1" smooth_transition="1">
        <instrument name="main"/>
        <instrument name="part" min_count="1"/>
        <instrument name="part" max_count="ENGINES"/>
    </engine_cache>)");
    EXPECT_EQ(cache->GetMaxCount(), 4);
    EXPECT_TRUE(cache->IsSmoothTransition());
    EXPECT_EQ(cache->GetLimits().at(0), std::make_pair(0u, 4u));
    EXPECT_EQ(cache->GetLimits().at(1), std::make_pair(1u, 3u));
}

TEST_F(EngineCacheTest, EmptyNodeAndDefaults)
{
    auto cache = Create(R"(<engine_cache max_count="0"/>)");
    EXPECT_TRUE(cache->GetLimits().empty());
    EXPECT_FALSE(cache->IsSmoothTransition());
}

TEST_F(EngineCacheTest, Errors)
{
    EXPECT_NE(ErrorOf([&] { Create(R"(<engine_cache/>)"); })
                  .find("engine_cache: Attribute (max_count) required not defined"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Create(R"(<engine_cache max_count="1"><instrument name="none"/></engine_cache>)"); })
                  .find("Instrument name 'none' not linked to an audio processor."),
              std::string::npos);
    // The unsigned reading wraps -1 to the largest count, which the limit allows.
    auto cache = Create(R"(<engine_cache max_count="1"><instrument name="main" max_count="-1"/></engine_cache>)");
    // Nor is it cut down to the cache's own maximum of 1.
    EXPECT_EQ(cache->GetLimits().at(0).second, 4294967295u);
}

} // namespace

} // namespace EngineCacheTestsLocal
