#pragma once
// The filter lists with their counts, worked out in memory: the filter keys
// of every preset the browser may show are read once (again after the
// database changed), and each keystroke or filter click counts them without
// a statement. Gives what QueryFilterItems gives.

#include "PresetDB/PresetQuery.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Database;

class FilterFacets
{
public:
    // Reads the presets and the lookup tables; the scope's base conditions apply.
    void Load(Database& db, const BrowserScope& scope);
    bool IsLoaded() const { return mLoaded; }
    void Invalidate() { mLoaded = false; }

    std::vector<FilterItem> Count(FilterKind kind, const std::string& searchText, const FilterSelection& filters) const;

    // For each of those filters, the names that still lead to a preset
    // under the search and the other filters (a filter's own choice counts
    // only for characteristics): the names Count gives a count above 0, in
    // one walk for all of them.
    std::map<FilterKind, std::set<std::string>> MatchingNames(const std::vector<FilterKind>& kinds,
                                                              const std::string& searchText,
                                                              const FilterSelection& filters) const;

    // For rows of the result list, by preset key: -1 when the preset does
    // not pass the search and every filter, else its search rank (1 name,
    // 2 comment, 3 tag; 0 without a search).
    std::vector<int> RankPresets(const std::vector<int64_t>& keys, const std::string& searchText,
                                 const FilterSelection& filters) const;

private:
    struct Entry
    {
        int64_t mKey = 0;
        int64_t mPack = 0;
        int64_t mType = 0;
        int64_t mSubtype = 0;
        int64_t mVariation = 0;
        int64_t mDesigner = 0;
        bool mMultiParts = false; // both part instruments set
        bool mInInstruments = false;
        std::string mNameSearch;
        std::string mCommentSearch;
        std::vector<int64_t> mCharacteristics;
        std::vector<int64_t> mTags;
    };
    struct Named
    {
        std::string mName;
        std::string mGroup; // characteristic group or subtype's type name
        int64_t mParent = 0; // subtype's type key
        int64_t mFlag = 0;   // pack's factory flag
    };
    // The conditions of a selection, resolved to keys once per count.
    struct Resolved;

    Resolved Resolve(const FilterSelection& filters) const;
    bool Passes(const Entry& entry, const Resolved& resolved, std::optional<FilterKind> skip,
                const std::vector<bool>& hits, size_t index) const;
    std::vector<bool> SearchHits(const std::string& text, std::vector<int>* ranks) const;
    // The entries of those keys (kNoEntry for none), kept while the same
    // keys come again.
    const std::vector<size_t>& EntriesOf(const std::vector<int64_t>& keys) const;
    static constexpr size_t kNoEntry = static_cast<size_t>(-1);

    bool mLoaded = false;
    std::vector<Entry> mEntries;
    std::unordered_map<int64_t, size_t> mIndexByKey;
    std::map<int64_t, Named> mPacks, mTypes, mSubtypes, mVariations, mDesigners, mCharacteristics, mTags;
    std::map<int64_t, std::string> mTagSearch;
    // Typing narrows: a text that holds the last one is only looked for
    // among the entries the last one found. Used by one thread at a time.
    mutable std::string mLastSearch;
    mutable std::vector<uint32_t> mLastHits;
    mutable std::vector<int64_t> mLastKeys;
    mutable std::vector<size_t> mLastEntries;
};

} // namespace Quarvin::JuceQuarvinLib
