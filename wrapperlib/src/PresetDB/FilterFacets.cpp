/*
 * Keeps the presets the browser may show in memory and answers from there which presets pass the
 * search and the filters, which filter names still lead to presets, and how many presets stand
 * behind a name. Load fills the entries and lookup tables; a query then turns the chosen names
 * into key sets with Resolve, the search text into one flag per entry with SearchHits, and walks
 * the entries. When names are matched or counted for a filter, that filter's own condition is left
 * out, so its other choices stay reachable; characteristics are the exception, since they are
 * chosen all-of. Search hits and cached lookups are positions in mEntries, so they are valid only
 * until the next Load. The const queries write those caches, so calls on one object must not
 * overlap.
 */
#include "PresetDB/FilterFacets.h"

#include "PresetDB/Database.h"
#include "PresetDB/SearchFold.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// Folds ASCII letters only and leaves other bytes alone, so UTF-8 text stays intact. It serves the
// sort order in Count; searching uses FoldForSearch instead.
std::string Lower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Walks the whole table because it is keyed by id, not by name. Rows that share a name all
// contribute their keys, and a name without a row contributes nothing, so the result can be larger
// or smaller than the set of names.
template <class Map>
std::set<int64_t> KeysNamed(const Map& table, const std::set<std::string>& names)
{
    std::set<int64_t> keys;
    for (const auto& [key, named] : table)
        if (names.count(named.mName))
            keys.insert(key);
    return keys;
}
} // namespace

// The chosen names of one query translated to keys, so that testing an entry compares integers
// instead of strings.
struct FilterFacets::Resolved
{
    // An empty optional: the filter adds no condition.
    std::optional<std::set<int64_t>> mPacks;
    // Resolve fills this even when no type is chosen; mTypesActive, not the optional, decides
    // whether the type condition applies. It must hold a value whenever mTypesActive is set,
    // because the tests dereference it then.
    std::optional<std::set<int64_t>> mTypes;
    std::set<int64_t> mSubtypes;
    bool mTypesActive = false;
    std::optional<std::set<int64_t>> mVariations;
    // The Multi choice is no row of the variations table, so it is carried as a flag beside the
    // keys.
    bool mMulti = false;
    std::optional<std::set<int64_t>> mDesigners;
    // All-of: the characteristic keys wanted and how many names were chosen.
    std::set<int64_t> mCharacteristics;
    // Counts the chosen names, not the keys found for them: a chosen name without a row still has
    // to be met, and then no preset passes.
    size_t mCharacteristicCount = 0;
    std::optional<std::set<int64_t>> mTags;
};

// Reads the scope's presets first and their links and names after, since the link rows are
// attached through the index built from the presets. Everything is emptied beforehand, so when the
// database is not loaded the queries find mLoaded false and return empty answers.
void FilterFacets::Load(Database& db, const BrowserScope& scope)
{
    mEntries.clear();
    mPacks.clear();
    mTypes.clear();
    mSubtypes.clear();
    mVariations.clear();
    mDesigners.clear();
    mCharacteristics.clear();
    mTags.clear();
    mTagSearch.clear();
    // The remembered hits and entries are positions in the old mEntries. Kept over a reload, they
    // would narrow the next search to the wrong presets or index past the end.
    mLastSearch.clear();
    mLastHits.clear();
    mLastKeys.clear();
    mLastEntries.clear();
    mLoaded = db.IsLoaded();
    if (!mLoaded)
        return;

    std::string where = " WHERE (pi.hide_in_browser = 0)";
    const std::string replaced = BuildReplacedInstrumentsCondition();
    if (!replaced.empty())
        where += " AND " + replaced;
    std::vector<SqlValue> values;
    // The key is bound as a parameter; the order of values has to follow the order of the question
    // marks in the statement.
    if (scope.mVariationKey)
    {
        where += " AND pi.instrument_variation_key_id = ?";
        values.emplace_back(*scope.mVariationKey);
    }
    // Maps a preset's key to its position in mEntries. It stays in use after loading, when
    // EntriesOf translates key lists.
    std::unordered_map<int64_t, size_t>& index = mIndexByKey;
    index.clear();
    // The callback reads columns by position, so the select list and the row indices below must
    // change together. The instrument condition is selected as a column instead of joining the
    // WHERE clause, because subtypes are also offered for presets outside the scope's instruments.
    db.Execute("SELECT pi.key_id, pi.pack, pi.type_v2, pi.subtype_v2, pi.instrument_variation_key_id, "
               "pi.sound_designer, (pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0), (" +
                   BuildInstrumentCondition(scope.mInstrumentKeys, true) +
                   "), pi.name, pi.comment FROM Preset_Id pi" +
                   where,
               values, [&](const SqlRow& row) {
                   Entry& entry = mEntries.emplace_back();
                   entry.mKey = row.Integer(0);
                   entry.mPack = row.Integer(1);
                   entry.mType = row.Integer(2);
                   entry.mSubtype = row.Integer(3);
                   entry.mVariation = row.Integer(4);
                   entry.mDesigner = row.Integer(5);
                   entry.mMultiParts = row.Integer(6) != 0;
                   entry.mInInstruments = row.Integer(7) != 0;
                   // Name and comment are folded once here, so a search is a plain substring test
                   // against text folded by MakeSearchText.
                   FoldForSearch(row.Text(8), entry.mNameSearch);
                   FoldForSearch(row.Text(9), entry.mCommentSearch);
                   index.emplace(entry.mKey, mEntries.size() - 1);
               });
    db.Execute("SELECT preset_key, characteristic_key FROM Preset_Characteristics", {}, [&](const SqlRow& row) {
        // Links of presets that the WHERE clause left out have no index entry and are dropped.
        if (auto found = index.find(row.Integer(0)); found != index.end())
            mEntries[found->second].mCharacteristics.push_back(row.Integer(1));
    });
    db.Execute("SELECT preset_key, tag_key FROM Preset_Tags", {}, [&](const SqlRow& row) {
        if (auto found = index.find(row.Integer(0)); found != index.end())
            mEntries[found->second].mTags.push_back(row.Integer(1));
    });
    // Fills a lookup table from a statement whose columns are, in this order, key, name, group,
    // parent and flag. Trailing columns may be left off, and the fields then keep their defaults.
    const auto readNames = [&](const char* sql, std::map<int64_t, Named>& table) {
        db.Execute(sql, {}, [&](const SqlRow& row) {
            Named& named = table[row.Integer(0)];
            named.mName = row.String(1);
            if (row.ColumnCount() > 2)
                named.mGroup = row.String(2);
            if (row.ColumnCount() > 3)
                named.mParent = row.Integer(3);
            if (row.ColumnCount() > 4)
                named.mFlag = row.Integer(4);
        });
    };
    // The empty text and the 0 only hold the places of group and parent, so that factory arrives
    // in column 4 and lands in mFlag.
    readNames("SELECT key_id, name, '', 0, factory FROM Packs", mPacks);
    readNames("SELECT key_id, name FROM Types_V2", mTypes);
    // The group of a subtype is its type's name, which Resolve compares with the chosen type
    // names. The inner join leaves out subtypes without a type row.
    readNames("SELECT st.key_id, st.name, t.name, st.type_key FROM Subtypes_V2 st INNER JOIN Types_V2 t ON t.key_id = "
              "st.type_key",
              mSubtypes);
    readNames("SELECT key_id, name FROM Variations", mVariations);
    readNames("SELECT key_id, name FROM Sound_Designers", mDesigners);
    readNames("SELECT c.key_id, c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
              "ct.key_id = c.type_key",
              mCharacteristics);
    readNames("SELECT key_id, name FROM Tags", mTags);
    // A folded copy of the tag names for searching; mTags keeps the spelling shown to the user.
    db.Execute("SELECT key_id, name FROM Tags", {},
               [&](const SqlRow& row) { mTagSearch[row.Integer(0)] = FoldForSearch(row.Text(1)); });
}

// Translates names to keys once per query. An empty optional means no condition, while an engaged
// but empty set means that no key satisfies it; the two must not be mixed up.
FilterFacets::Resolved FilterFacets::Resolve(const FilterSelection& filters) const
{
    Resolved resolved;
    const auto anyOf = [](const auto& table, const std::set<std::string>& names) -> std::optional<std::set<int64_t>> {
        if (names.empty())
            return std::nullopt;
        std::set<int64_t> keys = KeysNamed(table, names);
        // Chosen names that no longer exist add no condition.
        return keys.empty() ? std::nullopt : std::optional<std::set<int64_t>>(keys);
    };
    resolved.mPacks = anyOf(mPacks, filters.mPacks);
    resolved.mDesigners = anyOf(mDesigners, filters.mDesigners);

    // A type one of whose subtypes is chosen is represented by them.
    std::set<std::string> types = filters.mTypes;
    // Example: with types Bass and Lead and the subtype Sub of Bass chosen, Bass is erased. A
    // preset then passes as a Lead or as a Sub, but not as some other Bass. Erasing works on a
    // copy, so the caller's selection is untouched.
    for (auto it = types.begin(); it != types.end();)
    {
        const bool represented = std::any_of(mSubtypes.begin(), mSubtypes.end(), [&](const auto& entry) {
            return entry.second.mGroup == *it && filters.mSubtypes.count(entry.second.mName) > 0;
        });
        it = represented ? types.erase(it) : std::next(it);
    }
    const std::set<int64_t> typeKeys = KeysNamed(mTypes, types);
    // Subtypes are matched by name alone, so a name that occurs under several types brings in the
    // key of each.
    resolved.mSubtypes = KeysNamed(mSubtypes, filters.mSubtypes);
    // Subtype rows whose type row is missing still count by their key.
    resolved.mTypesActive = !typeKeys.empty() || !resolved.mSubtypes.empty();
    resolved.mTypes = typeKeys;

    std::set<int64_t> variationKeys = KeysNamed(mVariations, filters.mVariations);
    resolved.mMulti = filters.mVariations.count(kMultiVariation) > 0;
    // With Multi as the only choice the key set is empty but still engaged, so the condition
    // applies and only the Multi test can let a preset through.
    if (!variationKeys.empty() || resolved.mMulti)
        resolved.mVariations = variationKeys;

    resolved.mCharacteristicCount = filters.mCharacteristics.size();
    resolved.mCharacteristics = KeysNamed(mCharacteristics, filters.mCharacteristics);
    // Unlike packs and designers, chosen tags without a row still form a condition: the set is
    // engaged and empty, and no preset passes it.
    if (!filters.mTags.empty())
        resolved.mTags = KeysNamed(mTags, filters.mTags);
    return resolved;
}

// Tests one entry against the search and all filters, except the condition of the filter named by
// skip. Without a skip, each comparison of the empty optional with a kind is unequal, so every
// condition applies. The index must be the entry's position in mEntries, because hits is read with
// it.
bool FilterFacets::Passes(const Entry& entry, const Resolved& resolved, std::optional<FilterKind> skip,
                          const std::vector<bool>& hits, size_t index) const
{
    // An empty vector means there is no search text; a search that finds nothing yields a
    // full-length vector of false and rejects each entry.
    if (!hits.empty() && !hits[index])
        return false;
    if (skip != FilterKind::kPacks && resolved.mPacks && !resolved.mPacks->count(entry.mPack))
        return false;
    // Types and subtypes form one condition, met by either key, and it is left out for both kinds.
    // Otherwise choosing a subtype would make the other types appear to lead nowhere.
    if (skip != FilterKind::kTypes && skip != FilterKind::kSubtypes && resolved.mTypesActive &&
        !resolved.mTypes->count(entry.mType) && !resolved.mSubtypes.count(entry.mSubtype))
        return false;
    // Has no skip test: a further characteristic narrows the result, so its own names are judged
    // under those already chosen. With two names chosen, a preset carrying one of them gives 1
    // against 2 and fails.
    if (resolved.mCharacteristicCount > 0)
    {
        size_t found = 0;
        for (int64_t key : entry.mCharacteristics)
            found += resolved.mCharacteristics.count(key);
        if (found != resolved.mCharacteristicCount)
            return false;
    }
    if (skip != FilterKind::kVariations && resolved.mVariations)
    {
        const auto variation = mVariations.find(entry.mVariation);
        // Multi accepts a preset that has both instrument key parts set and whose variation is
        // named kHostProductName, whether or not that variation itself is chosen.
        const bool multi = resolved.mMulti && entry.mMultiParts && variation != mVariations.end() &&
                           variation->second.mName == kHostProductName;
        if (!resolved.mVariations->count(entry.mVariation) && !multi)
            return false;
    }
    if (skip != FilterKind::kDesigners && resolved.mDesigners && !resolved.mDesigners->count(entry.mDesigner))
        return false;
    // Any-of: one of the chosen tags is enough.
    if (skip != FilterKind::kTags && resolved.mTags &&
        std::none_of(entry.mTags.begin(), entry.mTags.end(), [&](int64_t key) { return resolved.mTags->count(key); }))
        return false;
    return true;
}

// The presets the search text finds (all when it is empty: no hits at all),
// with their ranks when asked.
std::vector<bool> FilterFacets::SearchHits(const std::string& searchText, std::vector<int>* ranks) const
{
    std::vector<bool> hits;
    if (searchText.empty())
        return hits;
    const std::string text = MakeSearchText(searchText);
    // Tag names are tested once here, so each preset only looks up its tag keys instead of
    // searching the names again.
    std::set<int64_t> tagHits;
    for (const auto& [key, tag] : mTagSearch)
        if (tag.find(text) != std::string::npos)
            tagHits.insert(key);
    hits.resize(mEntries.size());
    // Ranks are filled only past the early return above; with an empty search text the caller's
    // vector stays empty, which RankPresets reads as no ranking.
    if (ranks)
        ranks->assign(mEntries.size(), 0);
    // Whatever holds the text holds every part of it.
    const bool narrowing = !mLastSearch.empty() && text.find(mLastSearch) != std::string::npos;
    std::vector<uint32_t> found;
    // Gives 1 for a hit in the name, 2 in the comment and 3 in a tag, taking the first that
    // applies. A preset with the text in both name and comment therefore gets 1.
    const auto test = [&](size_t i) {
        const Entry& entry = mEntries[i];
        int rank = 0;
        if (entry.mNameSearch.find(text) != std::string::npos)
            rank = 1;
        else if (entry.mCommentSearch.find(text) != std::string::npos)
            rank = 2;
        else if (std::any_of(entry.mTags.begin(), entry.mTags.end(),
                             [&](int64_t key) { return tagHits.count(key) > 0; }))
            rank = 3;
        if (rank == 0)
            return;
        hits[i] = true;
        found.push_back(static_cast<uint32_t>(i));
        if (ranks)
            (*ranks)[i] = rank;
    };
    // After a search for "ba", typing "bass" tests only the presets that "ba" found. Going back
    // from "bass" to "ba" tests all entries, since "ba" does not contain "bass".
    if (narrowing)
        for (const uint32_t i : mLastHits)
            test(i);
    else
        for (size_t i = 0; i < mEntries.size(); ++i)
            test(i);
    mLastSearch = text;
    // The new hits are collected apart and moved in only now, because the narrowing loop reads
    // mLastHits while it runs.
    mLastHits = std::move(found);
    return hits;
}

// Translates preset keys to positions in mEntries, in the order given, with kNoEntry for a key
// that was not loaded. The last list is remembered, so ranking the same list again after a changed
// search or filter skips the lookups. The returned reference is overwritten by the next call with
// other keys and emptied by Load.
const std::vector<size_t>& FilterFacets::EntriesOf(const std::vector<int64_t>& keys) const
{
    if (keys == mLastKeys && mLastEntries.size() == keys.size())
        return mLastEntries;
    mLastKeys = keys;
    mLastEntries.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto found = mIndexByKey.find(keys[i]);
        mLastEntries[i] = found == mIndexByKey.end() ? kNoEntry : found->second;
    }
    return mLastEntries;
}

// Answers in step with keys: -1 for a preset that is not loaded or does not pass, 0 for one that
// passes without a search text, and the rank 1 to 3 with one.
std::vector<int> FilterFacets::RankPresets(const std::vector<int64_t>& keys, const std::string& searchText,
                                           const FilterSelection& filters) const
{
    std::vector<int> result(keys.size(), -1);
    if (!mLoaded)
        return result;
    const Resolved resolved = Resolve(filters);
    std::vector<int> ranks;
    const std::vector<bool> hits = SearchHits(searchText, &ranks);
    const std::vector<size_t>& entries = EntriesOf(keys);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const size_t index = entries[i];
        // Must come before the access to mEntries, as kNoEntry is not a valid position.
        if (index == kNoEntry || (!hits.empty() && !hits[index]))
            continue;
        if (Passes(mEntries[index], resolved, std::nullopt, hits, index))
            result[i] = ranks.empty() ? 0 : ranks[index];
    }
    return result;
}

namespace
{
// Keys of one lookup table seen during a walk: a flag per key while the
// keys are small (they are row ids), a set otherwise.
class KeyMarks
{
public:
    explicit KeyMarks(int64_t largestKey)
    {
        // Bounds the flag table to about a million one-byte flags per filter; larger or negative
        // keys go to the set, whose size follows the marks made.
        constexpr int64_t kDenseLimit = 1 << 20;
        // A largest key of 5 gives six flags, for 0 to 5.
        if (largestKey >= 0 && largestKey < kDenseLimit)
            mDense.assign(static_cast<size_t>(largestKey) + 1, 0);
        else
            mSparse.emplace();
    }
    // In the dense form a key beyond the table's largest is ignored. It has no row and so no name
    // to report.
    void Mark(int64_t key)
    {
        if (mSparse)
            mSparse->insert(key);
        else if (key >= 0 && static_cast<size_t>(key) < mDense.size())
            mDense[static_cast<size_t>(key)] = 1;
    }
    bool IsMarked(int64_t key) const
    {
        if (mSparse)
            return mSparse->count(key) > 0;
        return key >= 0 && static_cast<size_t>(key) < mDense.size() && mDense[static_cast<size_t>(key)] != 0;
    }

private:
    std::vector<char> mDense;
    std::optional<std::set<int64_t>> mSparse;
};

// Relies on the map being ordered by key. An empty table gives 0, which makes a table of a single
// flag.
template <class Map>
int64_t LargestKey(const Map& table)
{
    return table.empty() ? 0 : table.rbegin()->first;
}
} // namespace

// Finds the names that still lead to presets for several filters in one walk over the entries. For
// each entry it works out which conditions fail, then marks the entry's keys for the kinds those
// failures permit, and turns marked keys into names at the end. The conditions repeat those of
// Passes and Count, so a change to one belongs in the others.
std::map<FilterKind, std::set<std::string>> FilterFacets::MatchingNames(const std::vector<FilterKind>& kinds,
                                                                        const std::string& searchText,
                                                                        const FilterSelection& filters) const
{
    std::map<FilterKind, std::set<std::string>> result;
    // Creates an entry for each kind asked for, so callers find an empty set instead of no entry
    // when nothing matches or nothing is loaded.
    for (FilterKind kind : kinds)
        result[kind];
    if (!mLoaded || kinds.empty())
        return result;
    const Resolved resolved = Resolve(filters);
    const std::vector<bool> hits = SearchHits(searchText, nullptr);
    const auto tableOf = [this](FilterKind kind) -> const std::map<int64_t, Named>& {
        switch (kind)
        {
        case FilterKind::kPacks: return mPacks;
        case FilterKind::kTypes: return mTypes;
        case FilterKind::kSubtypes: return mSubtypes;
        case FilterKind::kCharacteristics: return mCharacteristics;
        case FilterKind::kVariations: return mVariations;
        case FilterKind::kDesigners: return mDesigners;
        case FilterKind::kTags: break;
        }
        return mTags;
    };
    std::vector<KeyMarks> marks;
    marks.reserve(kinds.size());
    // Keeps marks in step with kinds; both are read with the same index k below.
    for (FilterKind kind : kinds)
        marks.emplace_back(LargestKey(tableOf(kind)));

    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        const Entry& entry = mEntries[i];
        // Presets whose pack has no row are left out for all kinds, as in Count.
        if (!mPacks.count(entry.mPack))
            continue;
        // The search and the characteristics hold for every filter.
        if (!hits.empty() && !hits[i])
            continue;
        if (resolved.mCharacteristicCount > 0)
        {
            size_t found = 0;
            for (int64_t key : entry.mCharacteristics)
                found += resolved.mCharacteristics.count(key);
            if (found != resolved.mCharacteristicCount)
                continue;
        }
        // Each other condition is left out for its own filter only.
        const bool packFails = resolved.mPacks && !resolved.mPacks->count(entry.mPack);
        const bool typeFails = resolved.mTypesActive && !resolved.mTypes->count(entry.mType) &&
                               !resolved.mSubtypes.count(entry.mSubtype);
        bool variationFails = false;
        if (resolved.mVariations)
        {
            const auto variation = mVariations.find(entry.mVariation);
            const bool multi = resolved.mMulti && entry.mMultiParts && variation != mVariations.end() &&
                               variation->second.mName == kHostProductName;
            variationFails = !resolved.mVariations->count(entry.mVariation) && !multi;
        }
        const bool designerFails = resolved.mDesigners && !resolved.mDesigners->count(entry.mDesigner);
        const bool tagFails = resolved.mTags && std::none_of(entry.mTags.begin(), entry.mTags.end(), [&](int64_t key) {
                                  return resolved.mTags->count(key);
                              });
        const bool knownVariation = mVariations.count(entry.mVariation) > 0;
        for (size_t k = 0; k < kinds.size(); ++k)
        {
            const FilterKind kind = kinds[k];
            // Only subtypes are also gathered from presets outside the scope's instruments.
            if (kind != FilterKind::kSubtypes && !entry.mInInstruments)
                continue;
            // While Multi is chosen, a preset without a variation row counts only for the
            // variations filter; needsVariation in Count applies the same rule.
            if (kind != FilterKind::kVariations && resolved.mMulti && !knownVariation)
                continue;
            // A preset that fails only the pack condition still marks its pack, since choosing
            // that pack would lead to it. One that fails both pack and designer marks neither,
            // because changing a single filter would not bring it back.
            if ((packFails && kind != FilterKind::kPacks) ||
                (typeFails && kind != FilterKind::kTypes && kind != FilterKind::kSubtypes) ||
                (variationFails && kind != FilterKind::kVariations) ||
                (designerFails && kind != FilterKind::kDesigners) || (tagFails && kind != FilterKind::kTags))
                continue;
            KeyMarks& marked = marks[k];
            switch (kind)
            {
            case FilterKind::kPacks: marked.Mark(entry.mPack); break;
            case FilterKind::kTypes: marked.Mark(entry.mType); break;
            case FilterKind::kSubtypes:
                // A subtype counts only when the preset's own type has a row, matching Count.
                if (mTypes.count(entry.mType))
                    marked.Mark(entry.mSubtype);
                break;
            case FilterKind::kCharacteristics:
                for (int64_t key : entry.mCharacteristics)
                    marked.Mark(key);
                break;
            case FilterKind::kVariations: marked.Mark(entry.mVariation); break;
            case FilterKind::kDesigners: marked.Mark(entry.mDesigner); break;
            case FilterKind::kTags:
                for (int64_t key : entry.mTags)
                    marked.Mark(key);
                break;
            }
        }
    }
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        std::set<std::string>& names = result[kinds[k]];
        // Walks the lookup table instead of the marks, so keys without a row drop out, and rows of
        // equal name merge in the set.
        for (const auto& [key, named] : tableOf(kinds[k]))
            if (marks[k].IsMarked(key))
                names.insert(named.mName);
    }
    return result;
}

// Lists the names of one filter with the number of presets passing the search and the other
// filters. Names come from the entries, so one that no loaded preset carries is absent, while one
// whose presets all fail stays in the list with 0.
std::vector<FilterItem> FilterFacets::Count(FilterKind kind, const std::string& searchText,
                                            const FilterSelection& filters) const
{
    if (!mLoaded)
        return {};
    const Resolved resolved = Resolve(filters);
    const std::vector<bool> hits = SearchHits(searchText, nullptr);
    // The Multi choice of another filter reads each preset's variation row.
    const bool needsVariation = kind != FilterKind::kVariations && resolved.mMulti;

    // Counted by the addresses of the stored names (no string is copied per
    // preset), then folded by name: equal names of two rows count together.
    static const std::string kNoGroup;
    // The addresses remain valid because the lookup tables do not change during the call, and
    // kNoGroup is a single object, so entries without a group share one address.
    std::map<std::pair<const std::string*, const std::string*>, std::pair<int64_t, int64_t>> byName;
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        const Entry& entry = mEntries[i];
        const auto pack = mPacks.find(entry.mPack);
        if (pack == mPacks.end() || (kind != FilterKind::kSubtypes && !entry.mInInstruments))
            continue;
        if (needsVariation && !mVariations.count(entry.mVariation))
            continue;
        // Added even when it is 0; that is what keeps names without passing presets in the list.
        const int64_t passes = Passes(entry, resolved, kind, hits, i) ? 1 : 0;
        const auto add = [&](const std::string& name, const std::string& group, int64_t flag) {
            auto& slot = byName[{&name, &group}];
            slot.first += passes;
            slot.second = std::max(slot.second, flag);
        };
        switch (kind)
        {
        case FilterKind::kPacks: add(pack->second.mName, kNoGroup, pack->second.mFlag); break;
        case FilterKind::kTypes:
            if (auto type = mTypes.find(entry.mType); type != mTypes.end())
                add(type->second.mName, kNoGroup, 0);
            break;
        case FilterKind::kSubtypes:
            // The group is the type of the preset itself, not the type recorded with the subtype.
            if (mTypes.count(entry.mType))
                if (auto subtype = mSubtypes.find(entry.mSubtype); subtype != mSubtypes.end())
                    add(subtype->second.mName, mTypes.at(entry.mType).mName, 0);
            break;
        case FilterKind::kCharacteristics:
            for (int64_t key : entry.mCharacteristics)
                if (auto found = mCharacteristics.find(key); found != mCharacteristics.end())
                    add(found->second.mName, found->second.mGroup, 0);
            break;
        case FilterKind::kVariations:
            if (auto variation = mVariations.find(entry.mVariation); variation != mVariations.end())
                add(variation->second.mName, kNoGroup, 0);
            break;
        case FilterKind::kDesigners:
            if (auto designer = mDesigners.find(entry.mDesigner); designer != mDesigners.end())
                add(designer->second.mName, kNoGroup, 0);
            break;
        case FilterKind::kTags:
            for (int64_t key : entry.mTags)
                if (auto found = mTags.find(key); found != mTags.end())
                    add(found->second.mName, kNoGroup, 0);
            break;
        }
    }

    // (name, group) -> (count, factory flag)
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> counts;
    // Two rows with the same name and group have different addresses: with 4 and 2 presets they
    // become one item with 6. The flag is the larger of the two, so one factory row marks the
    // whole item.
    for (const auto& [names, value] : byName)
    {
        auto& slot = counts[{*names.first, *names.second}];
        slot.first += value.first;
        slot.second = std::max(slot.second, value.second);
    }
    std::vector<std::tuple<std::string, std::string, int64_t, int64_t>> items;
    for (const auto& [name, value] : counts)
        items.emplace_back(name.first, name.second, value.first, value.second);
    // Packs put the one named Factory first, then higher flags, then names regardless of case; the
    // other kinds start at the name. Items that compare equal keep the map's order, so "Bass"
    // comes before "bass".
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        if (kind == FilterKind::kPacks)
        {
            const bool aFactory = std::get<0>(a) == "Factory", bFactory = std::get<0>(b) == "Factory";
            if (aFactory != bFactory)
                return aFactory;
            if (std::get<3>(a) != std::get<3>(b))
                return std::get<3>(a) > std::get<3>(b);
        }
        const std::string la = Lower(std::get<0>(a)), lb = Lower(std::get<0>(b));
        if (la != lb)
            return la < lb;
        // Equal subtype names under different types are ordered by type name, which keeps their
        // order independent of letter case.
        if (kind == FilterKind::kSubtypes)
            return Lower(std::get<1>(a)) < Lower(std::get<1>(b));
        return false;
    });
    std::vector<FilterItem> result;
    result.reserve(items.size());
    const bool grouped = kind == FilterKind::kSubtypes || kind == FilterKind::kCharacteristics;
    for (auto& [name, group, count, flag] : items)
        result.push_back({name, count, grouped ? group : std::string()});
    return result;
}

} // namespace Quarvin::JuceQuarvinLib
