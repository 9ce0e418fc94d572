#pragma once
// The browser's questions to the preset database: the result list under the
// filters, the search and the sort settings, and the filter lists with their
// preset counts. Every text of the user or of a preset file travels as a
// bound value; the statement texts come only from fixed pieces.

#include "Preset/PresetData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Database;
class SqlRow;

// One row of the result list.
struct PresetResultRow
{
    PresetDataId mId;
    int64_t mKey = 0;
    std::string mFilePath;
    bool mFeatured = false;
    bool mHostFactory = false;
    // 1 name, 2 comment, 3 tag; 0 without a search.
    int mSearchRank = 0;
};

enum class SortKind : int
{
    kNone = 0,
    kName = 1,
    kTypeSubtype = 2,
    kDesigner = 3,
    kInstrument = 4,
    kPack = 5,
    kFeatured = 6,
};

// The settings of one result-list query.
struct ResultRequest
{
    std::string mSearchText;
    bool mFavoritesOnly = false;
    bool mFavoritesFirst = false;
    bool mFeaturedFirst = false;
    bool mRecentOnly = false;
    bool mUserPresetsOnly = false;
    int mSortKind = 1;
    bool mDescending = false;
    int mSecondSortKind = 3;
    bool mSecondDescending = false;
    bool mSingleResult = false;
};

enum class FilterKind : int
{
    kPacks,
    kTypes,
    kSubtypes,
    kCharacteristics,
    kVariations,
    kDesigners,
    kTags,
};

// The chosen items of every filter. Characteristics match all-of, the other
// filters any-of; the chosen subtypes of a type stand in for that type.
struct FilterSelection
{
    std::set<std::string> mPacks;
    std::set<std::string> mTypes;
    std::set<std::string> mSubtypes;
    std::set<std::string> mCharacteristics;
    std::set<std::string> mVariations;
    std::set<std::string> mDesigners;
    std::set<std::string> mTags;

    std::set<std::string>& Of(FilterKind kind);
    const std::set<std::string>& Of(FilterKind kind) const;
    bool Empty() const;
};

// What the browser shows besides the filters.
struct BrowserScope
{
    // Decimal ids of the instruments whose presets are shown.
    std::vector<std::string> mInstrumentKeys;
    // The Featured rows of this instrument count.
    int32_t mInstrumentId = 6;
    std::optional<int64_t> mVariationKey;
};

struct FilterItem
{
    std::string mName;
    int64_t mCount = 0;
    // Characteristics only: its group.
    std::string mGroup;
};

// A statement text with the values of its placeholders, in order.
struct BoundQuery
{
    std::string mText;
    std::vector<std::variant<int64_t, std::string>> mValues;

    int Run(Database& db, const std::function<void(const SqlRow&)>& onRow) const;
};

enum class QueryShape
{
    // The straightforward statement over every join, tags included: the
    // reference the fast shape must agree with.
    kPlain,
    // Search ranks from the folded names, filters as key lists, no
    // tag join: the same rows in the same order.
    kFast,
};

// The text with LIKE's wildcards and escape character taken literally
// (for "LIKE ? ESCAPE '\\'").
std::string EscapeLike(const std::string& text);
// The search pattern: folded (SearchFold.h), the LIKE wildcards
// of the text taken literally (escape character '\').
std::string MakeSearchPattern(const std::string& searchText);
// The same text without the wildcards around it and without escapes.
std::string MakeSearchText(const std::string& searchText);


std::string BuildSortOrder(int kind, bool descending);
// "(0=0)" for no keys; key 26 keeps only its multi presets.
std::string BuildInstrumentCondition(const std::vector<std::string>& keys, bool withExclusions);
std::string BuildReplacedInstrumentsCondition();

BoundQuery BuildResultQuery(Database& db, const ResultRequest& request, const FilterSelection& filters,
                            const BrowserScope& scope, QueryShape shape);

// Runs the query and returns its rows.
std::vector<PresetResultRow> QueryResultRows(Database& db, const ResultRequest& request,
                                             const FilterSelection& filters, const BrowserScope& scope,
                                             QueryShape shape = QueryShape::kFast);
// The same into rows, whose elements are reused.
void QueryResultRows(Database& db, const ResultRequest& request, const FilterSelection& filters,
                     const BrowserScope& scope, std::vector<PresetResultRow>& rows,
                     QueryShape shape = QueryShape::kFast);

// The items of one filter among the presets the browser may show, each with
// the number of presets that would remain when it were chosen under the
// current search and the other filters (its own choice left out, except for
// the all-of characteristics). Items whose count is 0 are listed too, so a
// view can grey them out. Ordered as the filter lists show them.
std::vector<FilterItem> QueryFilterItems(Database& db, FilterKind kind, const std::string& searchText,
                                         const FilterSelection& filters, const BrowserScope& scope);

// Number of presets of each sound designer in the whole database, most first.
std::vector<FilterItem> QueryDesignerCounts(Database& db);

} // namespace Quarvin::JuceQuarvinLib
