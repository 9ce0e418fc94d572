/*
 * Checks the preset list query, the filter counts and the designer counts against small, known
 * data, and then two forms of the list query against each other. The fixture writes five preset
 * files and passes them through the indexer, so the rows under test are made the same way as
 * indexed ones. List tests mostly go through its Query helper, which runs the fast and the plain
 * shape and fails when their keys differ in content or order. The last test repeats that
 * comparison on 400 generated presets, where no expected names are written down.
 */
#include "PresetDB/PresetQuery.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;
namespace fs = std::filesystem;

namespace
{
// Keeps the order of the rows, since most expectations are about order as well as content.
std::vector<std::string> NamesOf(const std::vector<PresetResultRow>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.mId.mName);
    return names;
}

// Keys rather than names are used to compare the two query shapes, because generated presets could
// share a name.
std::vector<int64_t> KeysOf(const std::vector<PresetResultRow>& rows)
{
    std::vector<int64_t> keys;
    for (const auto& row : rows)
        keys.push_back(row.mKey);
    return keys;
}

// The instrument key 6 used by these tests; the other scope settings keep their defaults.
BrowserScope OwnScope()
{
    BrowserScope scope;
    scope.mInstrumentKeys = {"6"};
    return scope;
}

// A small hand-made database: every row here is there for one test below.
class PresetQueryTests : public ::testing::Test
{
protected:
    // The schema must be there before the first Add. The five rows are tuned to each other: "deep"
    // sits in a name, a tag and a comment, two presets are favourites, two are factory ones, and
    // two carry SQL wildcards in a name or a tag. Changing one row can alter the expected lists of
    // several tests.
    PresetQueryTests() : mFolder("query"), mDb(mFolder.DatabasePath()), mIndexer(mDb)
    {
        PrepareSchema(mDb);
        Add("Deep Bass", "Factory", true, "Bass", "Sub", "Ada", {"dark"}, {{"Timbre", {"Warm", "Dark"}}}, "", true);
        Add("Bright Lead", "Factory", true, "Lead", "Saw", "Bo", {"bright", "deep"}, {{"Timbre", {"Warm"}}}, "", false);
        Add("Glass Pad", "User Bank", false, "Pad", "Wide", "Ada", {"glass", "airy", "soft"},
            {{"Timbre", {"Warm", "Dark"}}}, "a deep evolving pad", false);
        Add("O'Hara 100%_off", "User Bank", false, "Pad", "Wide", "Cy", {}, {}, "", true);
        Add("Plain", "Other", false, "Keys", "EP", "Cy", {"100%"}, {}, "", false);
    }

    // Writes the preset to disk and indexes that file. The file name is a running number, so names
    // with quotes or percent signs never become part of a path. A key of zero or less counts as a
    // failure. The ASSERT works here because this is a void method; GoogleTest does not allow it
    // directly in the constructor.
    void Add(const std::string& name, const std::string& pack, bool factory, const std::string& type,
             const std::string& subtype, const std::string& designer, std::vector<std::string> tags,
             std::map<std::string, std::vector<std::string>> characteristics, const std::string& comment,
             bool favorite)
    {
        PresetDataId id = MakeId(name, pack, factory, type, subtype, designer);
        id.mTags = std::move(tags);
        id.mCharacteristics = std::move(characteristics);
        id.mComment = comment;
        id.mIsFavorite = favorite;
        const std::string path = WritePreset(mFolder.Path(), id, 0.5f, std::to_string(mCount++) + ".preset");
        ASSERT_GT(mIndexer.AddOrUpdatePreset(id, path, 0, true), 0);
    }

    // Comparing the shapes here means that each test calling this helper also checks that they
    // agree, order included. The names returned are those of the fast shape.
    std::vector<std::string> Query(const ResultRequest& request, const FilterSelection& filters = {})
    {
        const auto fast = QueryResultRows(mDb, request, filters, OwnScope(), QueryShape::kFast);
        const auto plain = QueryResultRows(mDb, request, filters, OwnScope(), QueryShape::kPlain);
        EXPECT_EQ(KeysOf(fast), KeysOf(plain)) << "the fast query must give the plain query's rows";
        return NamesOf(fast);
    }

    static ResultRequest Search(const std::string& text)
    {
        ResultRequest request;
        request.mSearchText = text;
        return request;
    }

    ScopedFolder mFolder;
    Database mDb;
    PresetIndexer mIndexer;
    int mCount = 0;
};
} // namespace

TEST_F(PresetQueryTests, DefaultListIsSortedByNameThenDesigner)
{
    EXPECT_EQ(Query({}), (std::vector<std::string>{"Bright Lead", "Deep Bass", "Glass Pad", "O'Hara 100%_off", "Plain"}));
    ResultRequest descending;
    descending.mDescending = true;
    EXPECT_EQ(Query(descending).front(), "Plain");
}

TEST_F(PresetQueryTests, SearchRanksNameHitsBeforeCommentHitsBeforeTagHits)
{
    // "deep": a name, a comment and a tag; blanks and case do not count.
    EXPECT_EQ(Query(Search("DE EP")), (std::vector<std::string>{"Deep Bass", "Glass Pad", "Bright Lead"}));
    // Calls the query directly, without naming a shape, because the helper returns names and drops
    // the rank.
    const auto rows = QueryResultRows(mDb, Search("deep"), {}, OwnScope());
    // An ASSERT, as the lines below index three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mSearchRank, 1);
    EXPECT_EQ(rows[1].mSearchRank, 2);
    EXPECT_EQ(rows[2].mSearchRank, 3);
}

// A search text holding characters that mean something in SQL or in a LIKE pattern, with the
// presets it should find when taken literally.
struct HostileSearchCase
{
    const char* mLabel;
    std::string mText;
    std::vector<std::string> mExpected;
};

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PresetQueryHostileSearchTests : public PresetQueryTests, public ::testing::WithParamInterface<HostileSearchCase>
{
};

TEST_P(PresetQueryHostileSearchTests, SearchTextIsMatchedLiterallyAndChangesNothing)
{
    EXPECT_EQ(Query(Search(GetParam().mText)), GetParam().mExpected);
    // All five presets must still be there after the search, whatever the text was.
    EXPECT_EQ(mDb.QueryInteger("SELECT COUNT(*) FROM Preset_Id"), 5);
}

// The expected lists tell literal matching from wildcards. "d_ep" would find "deep" if the
// underscore stood for any character, so it must find nothing, while "%_" is really part of
// "100%_off". "100%" gives O'Hara by its name and Plain by its tag, in rank order. The last text
// is built with its length, 5, because a plain literal would end at the NUL; it has to find the
// same three presets as "deep".
INSTANTIATE_TEST_SUITE_P(
    Texts, PresetQueryHostileSearchTests,
    ::testing::Values(HostileSearchCase{"Quote", "o'hara", {"O'Hara 100%_off"}},
                      HostileSearchCase{"Percent", "100%", {"O'Hara 100%_off", "Plain"}},
                      HostileSearchCase{"Underscore", "%_", {"O'Hara 100%_off"}},
                      HostileSearchCase{"LoneUnderscore", "d_ep", {}},
                      HostileSearchCase{"Statement", "'; DELETE FROM Preset_Id; --", {}},
                      HostileSearchCase{"Nul", std::string("de\0ep", 5), {"Deep Bass", "Glass Pad", "Bright Lead"}}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// With both values chosen a preset needs both: Bright Lead is Warm but not Dark and drops out. For
// Glass Pad, three tags times two values can make six joined rows, so a test for "two matches"
// must not count rows.
TEST_F(PresetQueryTests, CharacteristicsMatchAllEvenForPresetsWithSeveralTags)
{
    FilterSelection both;
    both.mCharacteristics = {"Warm", "Dark"};
    // Glass Pad carries three tags, which multiply its joined rows.
    EXPECT_EQ(Query({}, both), (std::vector<std::string>{"Deep Bass", "Glass Pad"}));
    FilterSelection one;
    one.mCharacteristics = {"Warm"};
    // "a" is in all five names, so the Warm filter does the narrowing: O'Hara and Plain have no
    // characteristics. The three left are all name hits and fall back to name order.
    EXPECT_EQ(Query(Search("a"), one), (std::vector<std::string>{"Bright Lead", "Deep Bass", "Glass Pad"}));
}

struct FilterCase
{
    const char* mLabel;
    FilterSelection mFilters;
    std::vector<std::string> mExpected;
};

class PresetQueryFilterTests : public PresetQueryTests, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(PresetQueryFilterTests, FiltersAloneAndCombined)
{
    EXPECT_EQ(Query({}, GetParam().mFilters), GetParam().mExpected);
}

// Fills a selection inside an expression, so a table row can set just the members it is about.
FilterSelection Filters(std::function<void(FilterSelection&)> fill)
{
    FilterSelection filters;
    fill(filters);
    return filters;
}

// Choices of one kind widen the list: the tags "dark" and "100%" give one preset each. Different
// kinds narrow it: Ada leaves Deep Bass and Glass Pad, Dark keeps both, and Factory leaves Deep
// Bass. The last row chooses a pack name that no preset has and expects the whole list.
INSTANTIATE_TEST_SUITE_P(
    Selections, PresetQueryFilterTests,
    ::testing::Values(
        FilterCase{"Pack", Filters([](auto& f) { f.mPacks = {"User Bank"}; }), {"Glass Pad", "O'Hara 100%_off"}},
        FilterCase{"Packs", Filters([](auto& f) { f.mPacks = {"Other", "Factory"}; }),
                   {"Bright Lead", "Deep Bass", "Plain"}},
        FilterCase{"Type", Filters([](auto& f) { f.mTypes = {"Pad"}; }), {"Glass Pad", "O'Hara 100%_off"}},
        // A chosen subtype stands in for its type; other types stay whole.
        FilterCase{"SubtypeOfType", Filters([](auto& f) {
                       // Sub is a subtype of Bass, so it narrows Bass. Keys has no chosen subtype,
                       // and Plain stays although its own subtype is EP.
                       f.mTypes = {"Bass", "Keys"};
                       f.mSubtypes = {"Sub"};
                   }),
                   {"Deep Bass", "Plain"}},
        FilterCase{"Designer", Filters([](auto& f) { f.mDesigners = {"Cy"}; }), {"O'Hara 100%_off", "Plain"}},
        FilterCase{"Tag", Filters([](auto& f) { f.mTags = {"dark", "100%"}; }), {"Deep Bass", "Plain"}},
        FilterCase{"Combined", Filters([](auto& f) {
                       f.mDesigners = {"Ada"};
                       f.mCharacteristics = {"Dark"};
                       f.mPacks = {"Factory"};
                   }),
                   {"Deep Bass"}},
        FilterCase{"HostileName", Filters([](auto& f) { f.mPacks = {"x') OR 1=1 --"}; }),
                   {"Bright Lead", "Deep Bass", "Glass Pad", "O'Hara 100%_off", "Plain"}}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(PresetQueryTests, FavouritesOnlyFirstAndUserModes)
{
    ResultRequest only;
    only.mFavoritesOnly = true;
    EXPECT_EQ(Query(only), (std::vector<std::string>{"Deep Bass", "O'Hara 100%_off"}));
    ResultRequest first;
    // Favourites move to the front but nothing is dropped; both groups are sorted by name on their
    // own.
    first.mFavoritesFirst = true;
    EXPECT_EQ(Query(first),
              (std::vector<std::string>{"Deep Bass", "O'Hara 100%_off", "Bright Lead", "Glass Pad", "Plain"}));
    ResultRequest user;
    user.mUserPresetsOnly = true;
    EXPECT_EQ(Query(user), (std::vector<std::string>{"Glass Pad", "O'Hara 100%_off", "Plain"}));
    ResultRequest single;
    // One row is left, and it is the first of the sorted list, not just any match.
    single.mSingleResult = true;
    EXPECT_EQ(Query(single), std::vector<std::string>{"Bright Lead"});
}

TEST_F(PresetQueryTests, FilterItemsCountThePresetsEachChoiceWouldLeave)
{
    FilterSelection filters;
    // Ada made Deep Bass in Factory and Glass Pad in User Bank, which gives the counts 1, 0 and 1.
    // Other stays in the list with 0 instead of being left out.
    filters.mDesigners = {"Ada"};
    const auto packs = QueryFilterItems(mDb, FilterKind::kPacks, "", filters, OwnScope());
    std::vector<std::pair<std::string, int64_t>> counted;
    for (const auto& item : packs)
        counted.emplace_back(item.mName, item.mCount);
    // The factory bank named "Factory" first, then factory banks, then the others.
    EXPECT_EQ(counted, (std::vector<std::pair<std::string, int64_t>>{{"Factory", 1}, {"Other", 0}, {"User Bank", 1}}));

    // A filter's own choice does not narrow its own counts.
    std::vector<std::pair<std::string, int64_t>> designers;
    // The search does apply to the counts: "pad" finds Glass Pad alone, once, though the word is
    // in both its name and its comment. O'Hara has the type Pad, but the type is not searched, so
    // Cy gets 0.
    for (const auto& item : QueryFilterItems(mDb, FilterKind::kDesigners, "pad", filters, OwnScope()))
        designers.emplace_back(item.mName, item.mCount);
    EXPECT_EQ(designers, (std::vector<std::pair<std::string, int64_t>>{{"Ada", 1}, {"Bo", 0}, {"Cy", 0}}));

    // Without filters Dark counts two presets and Warm three. They come sorted by name, so index 1
    // is Warm.
    const auto characteristics = QueryFilterItems(mDb, FilterKind::kCharacteristics, "", {}, OwnScope());
    ASSERT_EQ(characteristics.size(), 2u);
    EXPECT_EQ(characteristics[0].mName, "Dark");
    EXPECT_EQ(characteristics[0].mGroup, "Timbre");
    EXPECT_EQ(characteristics[1].mCount, 3);

    const auto designerTotals = QueryDesignerCounts(mDb);
    ASSERT_EQ(designerTotals.size(), 3u);
    // Ada and Cy have two presets each and Bo has one, so the first entry holds 2 whether the list
    // is sorted by name or by count.
    EXPECT_EQ(designerTotals[0].mCount, 2);
}

// The fast query against the plain one on a generated database, over many
// settings at once.
TEST(PresetQueryGeneratedTests, FastShapeGivesThePlainShapesRowsInOrder)
{
    ScopedFolder folder("generated");
    WriteGeneratedPresets(folder.Path(), 400);
    Database db(folder.DatabasePath());
    PrepareSchema(db);
    PresetIndexer indexer(db);
    ExistingPresetRows existing;
    // Must succeed before anything is compared: on an empty database the two shapes would agree
    // without showing anything.
    ASSERT_TRUE(indexer.ProcessPresetsFiles(folder.Path().string() + "/Solvane X3", true, existing, {}, true, false));

    const std::vector<std::string> searches = {"", "a", "deep", "glassy", "layers", "pad 1", "zz"};
    // The first selection stays without filters; the others cover one kind alone and kinds
    // combined.
    std::vector<FilterSelection> selections(6);
    selections[1].mPacks = {"Bank 1", "Bank 9"};
    selections[2].mTypes = {"Pad", "Bass"};
    selections[2].mSubtypes = {"Pad 1"};
    selections[3].mCharacteristics = {"Timbre 1", "Genre 2"};
    selections[4].mTags = {"warm"};
    selections[4].mDesigners = {"Ada", "Jo"};
    selections[5].mCharacteristics = {"Character 3"};
    selections[5].mPacks = {"Bank 2"};
    // Counts the combinations that returned rows. There are 7 searches, 6 selections and 7 sorts,
    // 294 in all, and more than 100 have to find something, otherwise equal but empty results
    // could pass.
    int compared = 0;
    for (const std::string& search : searches)
        for (const FilterSelection& filters : selections)
            for (int sort = 0; sort <= 6; ++sort)
            {
                // The other settings hang on the sort number, which avoids further loops: sorts 1,
                // 3 and 5 run descending, sort 3 also puts favourites first, and sort 4 takes a
                // different second sort.
                ResultRequest request;
                request.mSearchText = search;
                request.mSortKind = sort;
                request.mDescending = sort % 2 == 1;
                request.mFavoritesFirst = sort == 3;
                request.mSecondSortKind = sort == 4 ? 2 : 3;
                const auto fast = QueryResultRows(db, request, filters, OwnScope(), QueryShape::kFast);
                const auto plain = QueryResultRows(db, request, filters, OwnScope(), QueryShape::kPlain);
                if (sort == 0)
                {
                    // No ORDER BY: the same rows in any order.
                    auto a = KeysOf(fast), b = KeysOf(plain);
                    std::sort(a.begin(), a.end());
                    std::sort(b.begin(), b.end());
                    ASSERT_EQ(a, b) << search;
                }
                else
                {
                    ASSERT_EQ(KeysOf(fast), KeysOf(plain)) << "search '" << search << "' sort " << sort;
                }
                compared += fast.empty() ? 0 : 1;
            }
    EXPECT_GT(compared, 100);
}
