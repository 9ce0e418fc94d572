/*
 * Builds and runs the browser's SQL: the result list, the filter lists with their counts, and the
 * designer counts. Chosen filter names are first looked up as keys or put into subselects, and
 * each filter becomes a condition that carries its own values. Conditions are then joined into a
 * clause, with the values kept in the order of their placeholders. The result query has a plain
 * and a fast shape, which differ in how they search and how they test tags and characteristics.
 * Rows are read by column number, so the select lists and the readers must change together.
 */
#include "PresetDB/PresetQuery.h"

#include "PresetDB/Database.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/SearchFold.h"

#include <algorithm>
#include <map>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
// Presets with this instrument key are matched only together with pi.mode=1;
// BuildInstrumentCondition keeps it apart from the other keys.
constexpr int32_t kMultiOnlyInstrument = 26;

using Values = std::vector<std::variant<int64_t, std::string>>;

// A condition text and the values of its placeholders.
struct Condition
{
    std::string mText;
    Values mValues;
    bool Empty() const { return mText.empty(); }
};

// Conditions joined as the WHERE (then HAVING) clause: " WHERE " first,
// " AND " after.
class ConditionStream
{
public:
    void Add(const Condition& condition)
    {
        // An empty condition adds no joiner, so callers can add every filter without first asking
        // whether it is in use.
        if (condition.Empty())
            return;
        mText += mText.empty() ? " WHERE " : " AND ";
        mText += condition.mText;
        // Values are appended in step with the text, which keeps them in placeholder order. Append
        // has no values to take, so its text must not contain placeholders.
        mValues.insert(mValues.end(), condition.mValues.begin(), condition.mValues.end());
    }
    void Add(const std::string& text) { Add(Condition{text, {}}); }
    // Text that follows without a joiner (GROUP BY ...).
    void Append(const std::string& text) { mText += text; }
    const std::string& Text() const { return mText; }
    const Values& GetValues() const { return mValues; }

private:
    std::string mText;
    Values mValues;
};

// A count of 3 gives "?,?,?" and 0 gives an empty text.
std::string Placeholders(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

Values TextValues(const std::set<std::string>& names)
{
    Values values;
    for (const std::string& name : names)
        values.emplace_back(name);
    return values;
}

std::vector<SqlValue> ToSqlValues(const Values& values)
{
    std::vector<SqlValue> result;
    result.reserve(values.size());
    for (const auto& value : values)
    {
        if (const auto* number = std::get_if<int64_t>(&value))
            result.emplace_back(*number);
        else
            result.emplace_back(std::string_view(std::get<std::string>(value)));
    }
    return result;
}

// Digits only: an empty text, a sign or a space fails.
bool IsDecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The table name goes into the statement as it is, so it must be a constant of the code; the names
// are bound. A name without a row gives no key.
std::vector<int64_t> KeysOfNames(Database& db, const char* table, const std::set<std::string>& names)
{
    std::vector<int64_t> keys;
    if (names.empty())
        return keys;
    const std::string sql =
        std::string("SELECT key_id FROM ") + table + " WHERE name IN (" + Placeholders(names.size()) + ")";
    const Values values = TextValues(names);
    db.Execute(sql, ToSqlValues(values), [&](const SqlRow& row) { keys.push_back(row.Integer(0)); });
    return keys;
}

// Any-of on a Preset_Id column. The plain shape spells it as the browser's
// filters always did, "(column=k OR column=k)".
Condition KeyCondition(const std::vector<int64_t>& keys, const std::string& column, QueryShape shape)
{
    // For the keys 3 and 7 on "pack" the plain shape gives "(pack=? OR pack=?)" and the other
    // "(pi.pack IN (?,?))". Both start and end with a bracket, which TypesCondition relies on when
    // it merges two of them.
    Condition condition;
    if (keys.empty())
        return condition;
    if (shape == QueryShape::kPlain)
    {
        for (int64_t key : keys)
        {
            condition.mText += condition.mText.empty() ? "(" + column + "=?" : " OR " + column + "=?";
            condition.mValues.emplace_back(key);
        }
        condition.mText += ")";
    }
    else
    {
        condition.mText = "(pi." + column + " IN (" + Placeholders(keys.size()) + "))";
        for (int64_t key : keys)
            condition.mValues.emplace_back(key);
    }
    return condition;
}

std::set<std::string> SubtypesOfType(Database& db, const std::string& type)
{
    std::set<std::string> result;
    db.Execute("SELECT st.name FROM Subtypes_V2 st INNER JOIN Types_V2 t ON t.key_id = st.type_key WHERE t.name = ?",
               {type}, [&](const SqlRow& row) { result.insert(row.String(0)); });
    return result;
}

// Types with their chosen subtypes: a type one of whose subtypes is chosen
// is represented by those subtypes only.
Condition TypesCondition(Database& db, const FilterSelection& filters, QueryShape shape)
{
    // A copy, because represented types are erased from it. If Bass and Lead are chosen along with
    // Acid, a subtype of Bass, only Lead stays here and Bass is covered by Acid.
    std::set<std::string> types = filters.mTypes;
    for (auto it = types.begin(); it != types.end();)
    {
        const auto subtypes = SubtypesOfType(db, *it);
        const bool represented = std::any_of(subtypes.begin(), subtypes.end(),
                                             [&](const std::string& s) { return filters.mSubtypes.count(s) > 0; });
        it = represented ? types.erase(it) : std::next(it);
    }
    Condition typeCondition = KeyCondition(KeysOfNames(db, "Types_V2", types), "type_v2", shape);
    Condition subtypeCondition = KeyCondition(KeysOfNames(db, "Subtypes_V2", filters.mSubtypes), "subtype_v2", shape);
    if (typeCondition.Empty())
        return subtypeCondition;
    if (subtypeCondition.Empty())
        return typeCondition;
    // Drops the closing bracket of the first text and the opening one of the second to make one
    // group: "(type_v2=?)" and "(subtype_v2=?)" become "(type_v2=? OR subtype_v2=?)". The type
    // values come first, as in the text.
    typeCondition.mText.pop_back();
    typeCondition.mText += " OR " + subtypeCondition.mText.substr(1);
    typeCondition.mValues.insert(typeCondition.mValues.end(), subtypeCondition.mValues.begin(),
                                 subtypeCondition.mValues.end());
    return typeCondition;
}

// Wrapped whole: the host-product clause is an alternative of the key list,
// not of the whole WHERE clause.
Condition VariationsCondition(Database& db, const FilterSelection& filters, QueryShape shape)
{
    Condition condition =
        KeyCondition(KeysOfNames(db, "Variations", filters.mVariations), "instrument_variation_key_id", shape);
    // This choice also matches by the host product's variation name with both instrument parts
    // set. It reads v.name, so the statement has to join Variations as v.
    if (filters.mVariations.count(kMultiVariation))
    {
        if (!condition.Empty())
            condition.mText += " OR ";
        condition.mText += std::string("(v.name='") + kHostProductName +
                           "' AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)";
    }
    // AND binds tighter than OR, so without these outer brackets the OR would split the conditions
    // joined around it.
    if (!condition.Empty())
        condition.mText = "(" + condition.mText + ")";
    return condition;
}

// All-of: presets that carry every chosen characteristic.
Condition CharacteristicsKeySet(const std::set<std::string>& names)
{
    Condition condition;
    if (names.empty())
        return condition;
    // The inner select finds presets with at least one of the names, and HAVING keeps those with
    // all: for two names, a preset with just one of them counts 1 and is dropped. DISTINCT keeps a
    // repeated link from counting twice.
    condition.mText = "pi.key_id IN (SELECT pc.preset_key FROM Preset_Characteristics pc WHERE "
                      "pc.characteristic_key IN (SELECT key_id FROM Characteristics WHERE name IN (" +
                      Placeholders(names.size()) +
                      ")) GROUP BY pc.preset_key HAVING COUNT(DISTINCT pc.characteristic_key) = " +
                      std::to_string(names.size()) + ")";
    condition.mValues = TextValues(names);
    return condition;
}

// Any-of, unlike the characteristics: a preset with one of the chosen tags is enough, so there is
// no count to compare.
Condition TagsKeySet(const std::set<std::string>& names)
{
    Condition condition;
    if (names.empty())
        return condition;
    condition.mText = "pi.key_id IN (SELECT pt.preset_key FROM Preset_Tags pt WHERE pt.tag_key IN (SELECT key_id "
                      "FROM Tags WHERE name IN (" +
                      Placeholders(names.size()) + ")))";
    condition.mValues = TextValues(names);
    return condition;
}

// The rank of the first place the search text (bound as ?1, already
// folded like search_fold's answers) was found: a substring test on the
// folded forms (search_has) answers what LIKE '%text%' answers on the
// joined rows, and the tag test runs once per statement, not per tag row.
const char* const kFastSearchColumn =
    ", CASE WHEN search_has(pi.name, ?1) THEN 1 WHEN search_has(pi.comment, ?1) THEN 2 WHEN pi.key_id IN (SELECT "
    "pt.preset_key FROM Preset_Tags pt WHERE pt.tag_key IN (SELECT key_id FROM Tags WHERE search_has(name, ?1))) "
    "THEN 3 END AS search_found";

// The presets the search text finds, for the grouped filter statements.
const char* const kSearchTable =
    "WITH search(key_id) AS (SELECT s.key_id FROM Preset_Id s WHERE search_has(s.name, ?1) OR "
    "search_has(s.comment, ?1) OR s.key_id IN (SELECT pt.preset_key FROM Preset_Tags pt WHERE pt.tag_key IN "
    "(SELECT key_id FROM Tags WHERE search_has(name, ?1)))) ";

// Works on the joined rows and reads ta.name, so it needs kTagJoin. ?1 is the escaped pattern
// here, not the bare folded text. A row that matches nowhere gets null.
const char* const kPlainSearchColumn =
    ", CASE WHEN search_fold(pi.name) LIKE ?1 ESCAPE '\\' THEN 1 WHEN search_fold(pi.comment) LIKE ?1 ESCAPE '\\' "
    "THEN 2 WHEN search_fold(ta.name) LIKE ?1 ESCAPE '\\' THEN 3 END search_found ";

// The queries select pi.key_id ahead of these, so they are columns 1 to 18; pi.time_last_open
// follows as 19 and the search rank as 20. QueryResultRows reads them by these numbers, so a
// column added in the middle shifts its reads.
const char* const kResultColumns =
    " pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name "
    "AS sdName, st.name AS subtypeName, pi.instrument_key, pi.favorite, p.factory, pi.mode, f.featured_idx, "
    "v.variation_idx, pi.instrument_key_part1, pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, "
    "pi.tonehall_factory";

// The outer joins keep presets that have no subtype or no part variations. The inner ones drop a
// preset whose type, instrument, pack, variation or designer row is absent.
const char* const kJoinsBeforeTags =
    "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN "
    "Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id = "
    "pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
    "pi.instrument_variation_part2_key_id INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
// Gives a preset one row for each of its tags, which the plain shape has to fold together again.
const char* const kTagJoin =
    "LEFT OUTER JOIN  Preset_Tags pt ON pt.preset_key = pi.key_id LEFT OUTER JOIN Tags ta ON ta.key_id = pt.tag_key ";
// Ends at the equals sign: the caller appends the scope's instrument id. As the id is part of the
// join and not of the WHERE clause, presets that are not featured stay in the list.
const char* const kFeaturedJoin = "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";

// The conditions every browser query starts with.
void AddBaseConditions(ConditionStream& stream, const BrowserScope& scope)
{
    stream.Add("(pi.hide_in_browser = 0)");
    // May be an empty text when no instrument is replaced, which the stream skips.
    stream.Add(BuildReplacedInstrumentsCondition());
    if (scope.mVariationKey)
        stream.Add(Condition{"pi.instrument_variation_key_id = ?", {*scope.mVariationKey}});
}

std::string OrderBy(const ResultRequest& request)
{
    // Sorting by name becomes kind 6, which puts the featured rank ahead of the name. Other sort
    // kinds are not affected by the option.
    const int primaryKind = request.mFeaturedFirst && request.mSortKind == 1 ? 6 : request.mSortKind;
    const int secondaryKind = request.mFeaturedFirst && request.mSecondSortKind == 1 ? 6 : request.mSecondSortKind;
    const std::string primary = BuildSortOrder(primaryKind, request.mDescending);
    // Without a known primary sort there is no ORDER BY at all, so the search rank, favorites and
    // recency terms are left out too.
    if (primary.empty())
        return {};
    const std::string secondary = BuildSortOrder(secondaryKind, request.mSecondDescending);
    std::string text = " ORDER BY ";
    // These leading terms are added only when there is a secondary sort. With all of them active
    // the order is search rank, favorites, last opened, primary, secondary, key.
    if (!secondary.empty())
    {
        // The ranks run from 1 to 3, single digits, so comparing them as text gives the same order
        // as comparing numbers.
        if (!request.mSearchText.empty())
            text += " cast(search_found as text) ASC, ";
        if (request.mFavoritesFirst)
            text += " favorite DESC, ";
        if (request.mRecentOnly)
            text += " pi.time_last_open DESC, ";
        text += primary + ", " + secondary;
    }
    else
    {
        text += primary;
    }
    // Rows the sort terms leave equal come in key order, so every shape of
    // the query gives them in the same order.
    return text + ", pi.key_id ASC ";
}

// Reads digits up to the first other character: "12abc" gives 12, while an empty text or "-3"
// gives 0.
int64_t LeadingInteger(std::string_view text)
{
    int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

// ---- FilterSelection

std::set<std::string>& FilterSelection::Of(FilterKind kind)
{
    // Reuses the const overload's switch. Casting const away is allowed because this overload runs
    // on an object that is not const.
    return const_cast<std::set<std::string>&>(static_cast<const FilterSelection&>(*this).Of(kind));
}

const std::set<std::string>& FilterSelection::Of(FilterKind kind) const
{
    switch (kind)
    {
    case FilterKind::kPacks: return mPacks;
    case FilterKind::kTypes: return mTypes;
    case FilterKind::kSubtypes: return mSubtypes;
    case FilterKind::kCharacteristics: return mCharacteristics;
    case FilterKind::kVariations: return mVariations;
    case FilterKind::kDesigners: return mDesigners;
    case FilterKind::kTags: return mTags;
    }
    // Reached only for a value outside the enumeration. The switch has no default, so compilers
    // that warn about unhandled enumerators can point out a new kind.
    return mPacks;
}

bool FilterSelection::Empty() const
{
    // A new filter set has to be added here as well, or a selection that uses only that set would
    // count as empty.
    return mPacks.empty() && mTypes.empty() && mSubtypes.empty() && mCharacteristics.empty() &&
           mVariations.empty() && mDesigners.empty() && mTags.empty();
}

int BoundQuery::Run(Database& db, const std::function<void(const SqlRow&)>& onRow) const
{
    return db.Execute(mText, ToSqlValues(mValues), onRow);
}

// ---- pieces

std::string EscapeLike(const std::string& text)
{
    // Makes the wildcards literal: "50%_a" becomes "50\%\_a". The backslash matches the ESCAPE
    // character named in kPlainSearchColumn.
    std::string escaped;
    for (const char c : text)
    {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string MakeSearchPattern(const std::string& searchText)
{
    // Folding comes first and escaping second, so the folding never sees the added backslashes. A
    // folded text of "a_b" becomes "%a\_b%".
    return "%" + EscapeLike(FoldForSearch(searchText)) + "%";
}

std::string MakeSearchText(const std::string& searchText) { return FoldForSearch(searchText); }

// Gives one sort term, or several joined by commas, without the ORDER BY words. An unknown kind
// gives an empty text, which OrderBy takes as "no such term".
std::string BuildSortOrder(int kind, bool descending)
{
    const std::string direction = descending ? " DESC " : " ASC ";
    switch (kind)
    {
    case 1: return "LOWER(pi.name)" + direction;
    case 2: return "LOWER(t.name)" + direction + ", LOWER(st.name)" + direction;
    case 3: return "LOWER(sd.name)" + direction;
    case 4:
        // The first part that is set decides the text: the variation name of part 1, else that of
        // part 2, else the instrument's own name.
        return "(CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN pi.instrument_key_part2 "
               "!= 0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END)" +
               direction;
    case 5:
        // Presets with tonehall_factory above 0 sort under the host product's name followed by "
        // Factory" instead of under their pack name.
        return std::string("(CASE WHEN pi.tonehall_factory > 0 THEN LOWER('") + kHostProductName +
               " Factory') ELSE LOWER(p.name) END)" + direction;
    // The direction applies to the name alone; the featured rank stays descending. SQLite treats
    // null as the smallest value, so presets without a rank come after the featured ones.
    case 6: return "f.featured_idx DESC, LOWER(pi.name)" + direction;
    default: return {};
    }
}

std::string BuildReplacedInstrumentsCondition()
{
    std::string list;
    for (const auto& entry : GetInstrumentReplacements())
        list += (list.empty() ? "" : ",") + std::to_string(entry.first);
    // Two replaced keys 4 and 9 give "(pi.instrument_key NOT IN (4,9))". Without replacements the
    // text is empty, so callers must not join it with AND unchecked.
    return list.empty() ? std::string() : "(pi.instrument_key NOT IN (" + list + "))";
}

std::string BuildInstrumentCondition(const std::vector<std::string>& keys, bool withExclusions)
{
    // No keys means any instrument, so the condition is always true. It returns before the
    // exclusions, which the browser's queries also add through AddBaseConditions.
    if (keys.empty())
        return "(0=0)";
    std::string general;
    std::string special;
    for (const std::string& key : keys)
    {
        // Keys are written into the statement: only decimal numbers pass.
        if (!IsDecimal(key))
            continue;
        // Compared as a number, so leading zeros make no difference. The digits test above keeps
        // stoll from meeting text it can't convert.
        std::string& list = std::stoll(key) == kMultiOnlyInstrument ? special : general;
        list += (list.empty() ? "" : ",") + key;
    }
    std::string text = "(";
    if (!general.empty())
        text += " (pi.instrument_key IN (" + general + ")) ";
    if (!special.empty())
    {
        // A length above 1 means that something already follows the opening bracket. The keys 3,
        // 26 and x give "( (pi.instrument_key IN (3)) OR (pi.mode=1 AND pi.instrument_key IN (26))
        // )".
        if (text.size() > 1)
            text += "OR";
        text += " (pi.mode=1 AND pi.instrument_key IN (" + special + ")) ";
    }
    // Keys were given but none was a number: the condition then matches nothing, unlike the empty
    // list above, which matches everything.
    if (general.empty() && special.empty())
        text += "0=1";
    text += ")";
    if (withExclusions)
    {
        const std::string excluded = BuildReplacedInstrumentsCondition();
        // Stands outside the closed bracket, so it limits both alternatives. The text now has an
        // AND at its top level, and the callers put the whole in brackets.
        if (!excluded.empty())
            text += " AND " + excluded;
    }
    return text;
}

// ---- result list

BoundQuery BuildResultQuery(Database& db, const ResultRequest& request, const FilterSelection& filters,
                            const BrowserScope& scope, QueryShape shape)
{
    // Building is not free of database work: the filter names are looked up as keys while the
    // conditions are made, so the text fits the database as it is at this call.
    const bool searching = !request.mSearchText.empty();
    BoundQuery query;
    Values head;
    if (searching)
        head.emplace_back(shape == QueryShape::kPlain ? MakeSearchPattern(request.mSearchText)
                                                      : MakeSearchText(request.mSearchText));

    ConditionStream stream;
    AddBaseConditions(stream, scope);
    const Condition packs = KeyCondition(KeysOfNames(db, "Packs", filters.mPacks), "pack", shape);
    const Condition types = TypesCondition(db, filters, shape);
    const Condition variations = VariationsCondition(db, filters, shape);
    const Condition designers =
        KeyCondition(KeysOfNames(db, "Sound_Designers", filters.mDesigners), "sound_designer", shape);
    const Condition instruments{"(" + BuildInstrumentCondition(scope.mInstrumentKeys, true) + ")", {}};
    // Used by the plain shape, where the joined characteristic rows have to be counted for each
    // preset. A single result query leaves the grouping out.
    const bool grouped = !request.mSingleResult && !filters.mCharacteristics.empty();

    std::string from = std::string(" FROM Preset_Id pi ");
    if (shape == QueryShape::kPlain)
    {
        // The tag join repeats a preset for each tag, and DISTINCT folds the equal rows. The rank
        // does not break this: a match in name or comment is the same on each of the rows, and
        // rows without any match are filtered out.
        query.mText = std::string("SELECT DISTINCT(pi.key_id),") + kResultColumns + ", pi.time_last_open" +
                      (searching ? kPlainSearchColumn : "");
        from += std::string(kJoinsBeforeTags) + kTagJoin + kFeaturedJoin + std::to_string(scope.mInstrumentId);
        Condition characteristics;
        if (!filters.mCharacteristics.empty())
        {
            from += " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                    "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ";
            characteristics = {"c0.name IN (" + Placeholders(filters.mCharacteristics.size()) + ")",
                               TextValues(filters.mCharacteristics)};
        }
        Condition tags;
        if (!filters.mTags.empty())
        {
            // A second tag join with its own aliases, so the tag filter does not take away the
            // rows the search reads through pt and ta.
            from += " JOIN Preset_Tags pt0 ON pi.key_id = pt0.preset_key JOIN Tags t0 ON pt0.tag_key = t0.key_id ";
            tags = {"t0.name IN (" + Placeholders(filters.mTags.size()) + ")", TextValues(filters.mTags)};
        }
        stream.Add(packs);
        stream.Add(types);
        stream.Add(characteristics);
        stream.Add(instruments);
        stream.Add(variations);
        stream.Add(designers);
        stream.Add(tags);
        // The bare column name serves as the condition: the rank is null where nothing matched,
        // and null does not pass.
        if (searching)
            stream.Add(" search_found ");
        // Distinct characteristic keys: the tag joins multiply the rows.
        if (grouped)
            stream.Append(" GROUP BY pi.key_id  HAVING COUNT(DISTINCT c0.key_id) = " +
                          std::to_string(filters.mCharacteristics.size()) + " ");
    }
    else
    {
        // Tags and characteristics are tested by subselects instead of joins, so they don't
        // multiply the rows and neither DISTINCT nor GROUP BY is needed.
        query.mText = std::string("SELECT pi.key_id,") + kResultColumns + ", pi.time_last_open" +
                      (searching ? kFastSearchColumn : "");
        from += std::string(kJoinsBeforeTags) + kFeaturedJoin + std::to_string(scope.mInstrumentId);
        stream.Add(packs);
        stream.Add(types);
        stream.Add(CharacteristicsKeySet(filters.mCharacteristics));
        stream.Add(instruments);
        stream.Add(variations);
        stream.Add(designers);
        stream.Add(TagsKeySet(filters.mTags));
        if (searching)
            stream.Add(" search_found ");
    }
    // In the grouped plain query the text already ends in a HAVING clause, so these conditions
    // extend that clause with AND. In the other cases they extend WHERE.
    if (request.mFavoritesOnly)
        stream.Add(" ( pi.favorite=1 ) ");
    if (request.mRecentOnly)
        stream.Add(" ( pi.time_last_open IS NOT 0 ) ");
    if (request.mUserPresetsOnly)
        stream.Add(" ( p.factory=0 ) ");

    std::string limit;
    // The single result limit takes precedence over the recent list's limit when both are asked
    // for.
    if (request.mSingleResult)
        limit = " LIMIT 1 ";
    else if (request.mRecentOnly)
        limit = " LIMIT 100 ";
    query.mText += from + stream.Text() + OrderBy(request) + limit;
    // The search value must come first: the rank column uses it as ?1 and stands ahead of the
    // plain question marks, which SQLite then numbers from 2. Without a search they start at 1.
    query.mValues = head;
    query.mValues.insert(query.mValues.end(), stream.GetValues().begin(), stream.GetValues().end());
    return query;
}

std::vector<PresetResultRow> QueryResultRows(Database& db, const ResultRequest& request,
                                             const FilterSelection& filters, const BrowserScope& scope,
                                             QueryShape shape)
{
    std::vector<PresetResultRow> rows;
    QueryResultRows(db, request, filters, scope, rows, shape);
    return rows;
}

void QueryResultRows(Database& db, const ResultRequest& request, const FilterSelection& filters,
                     const BrowserScope& scope, std::vector<PresetResultRow>& rows, QueryShape shape)
{
    const BoundQuery query = BuildResultQuery(db, request, filters, scope, shape);
    const bool searching = !request.mSearchText.empty();
    // Rows of the last query are filled again in place: their texts keep
    // their storage, and only fields the query fills are ever written.
    size_t count = 0;
    query.Run(db, [&](const SqlRow& row) {
        // With 5 old rows and 3 new ones, the first three are overwritten and the resize at the
        // end drops the other two. A field added to the row must also be set below, or it keeps
        // the value of an earlier query.
        PresetResultRow& result = count < rows.size() ? rows[count] : rows.emplace_back();
        ++count;
        result.mKey = row.Integer(0);
        result.mId.mName = row.Text(1);
        result.mId.mType = row.Text(2);
        result.mId.mPackName = row.Text(3);
        result.mFilePath = row.Text(5);
        result.mId.mSoundDesigner = row.Text(6);
        result.mId.mSubtype = row.Text(7);
        result.mId.mInstrumentId = static_cast<int32_t>(LeadingInteger(row.Text(8)));
        result.mId.mIsFavorite = row.Text(9) == "1";
        result.mId.mIsFactory = row.Text(10) == "1";
        result.mId.mMode = static_cast<int32_t>(LeadingInteger(row.Text(11)));
        // The featured join is an outer one, so a null here means that the preset has no featured
        // entry for this instrument.
        result.mFeatured = !row.IsNull(12);
        result.mId.mVariationIndex = static_cast<int32_t>(LeadingInteger(row.Text(13)));
        result.mId.mInstrumentPart1 = static_cast<int32_t>(LeadingInteger(row.Text(14)));
        result.mId.mInstrumentPart2 = static_cast<int32_t>(LeadingInteger(row.Text(15)));
        result.mId.mInstrumentPart1VariationIdx = static_cast<int32_t>(LeadingInteger(row.Text(16)));
        result.mId.mInstrumentPart2VariationIdx = static_cast<int32_t>(LeadingInteger(row.Text(17)));
        result.mHostFactory = row.Text(18) == "1";
        // Column 20 exists only in a search query; without one the rank is 0.
        result.mSearchRank = searching && row.ColumnCount() > 20 ? static_cast<int>(row.Integer(20)) : 0;
    });
    rows.resize(count);
}

// ---- filter lists

namespace
{
const std::string kPackJoin = "INNER JOIN Packs p ON p.key_id = pi.pack ";

struct FilterListShape
{
    const char* mSelect;  // name column(s)
    std::string mJoins;   // from Preset_Id pi; the bank always joins
    const char* mGroupBy;
    const char* mOrderBy;
    // False leaves out the scope's instrument condition, so names from presets of other
    // instruments are listed as well. Only the subtypes use that.
    bool mWithInstruments;
};

FilterListShape ShapeOf(FilterKind kind)
{
    switch (kind)
    {
    case FilterKind::kPacks:
        // Packs of the same name become one item, with the pack named Factory first, then the
        // names that have a factory pack, then the rest. MAX(p.factory) is an extra column between
        // the name and the count.
        return {"p.name, MAX(p.factory)", "INNER JOIN Packs p ON p.key_id = pi.pack ", "p.name",
                "p.name == 'Factory' DESC, MAX(p.factory) DESC, LOWER(p.name) ASC", true};
    case FilterKind::kTypes:
        return {"t.name", "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 " + kPackJoin, "t.name", "LOWER(t.name) ASC",
                true};
    case FilterKind::kSubtypes:
        // Grouped by both names, so a subtype name used under two types gives two items, told
        // apart by their type.
        return {"st.name, t.name",
                "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = "
                "pi.subtype_v2 " + kPackJoin,
                "st.name, t.name", "LOWER(st.name) ASC, LOWER(t.name) ASC", false};
    case FilterKind::kCharacteristics:
        return {"c.name, ct.name",
                "INNER JOIN Preset_Characteristics pc ON pc.preset_key = pi.key_id INNER JOIN Characteristics c ON "
                "c.key_id = pc.characteristic_key INNER JOIN Characteristics_Types ct ON ct.key_id = c.type_key " +
                    kPackJoin,
                "c.name, ct.name", "LOWER(c.name) ASC", true};
    case FilterKind::kVariations:
        return {"v.name", "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id " + kPackJoin,
                "v.name", "LOWER(v.name) ASC", true};
    case FilterKind::kDesigners:
        return {"sd.name", "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer " + kPackJoin,
                "sd.name", "LOWER(sd.name) ASC", true};
    case FilterKind::kTags:
        return {"ta.name",
                "INNER JOIN Preset_Tags pt ON pt.preset_key = pi.key_id INNER JOIN Tags ta ON ta.key_id = "
                "pt.tag_key " + kPackJoin,
                "ta.name", "LOWER(ta.name) ASC", true};
    }
    // A value outside the enumeration gets the shape of the types list; the inner call returns
    // from its own case, so this can't go on calling itself.
    return ShapeOf(FilterKind::kTypes);
}
} // namespace

std::vector<FilterItem> QueryFilterItems(Database& db, FilterKind kind, const std::string& searchText,
                                         const FilterSelection& filters, const BrowserScope& scope)
{
    // Two sets of conditions are kept apart: "where" decides which names are listed, "others" only
    // what is counted. A name whose presets all fail the other filters therefore stays in the list
    // with a count of 0.
    const FilterListShape shape = ShapeOf(kind);
    const bool searching = !searchText.empty();
    Values head;
    if (searching)
        head.emplace_back(MakeSearchText(searchText));

    // The items: every name among the presets the browser may show.
    ConditionStream where;
    AddBaseConditions(where, scope);
    if (shape.mWithInstruments)
        where.Add("(" + BuildInstrumentCondition(scope.mInstrumentKeys, true) + ")");

    // The count: presets that also pass the search and the other filters.
    ConditionStream others;
    if (searching)
        others.Add("pi.key_id IN (SELECT key_id FROM search)");
    // A list leaves out its own any-of filter. With one pack chosen, the other packs still show
    // how many presets choosing them would give.
    if (kind != FilterKind::kPacks)
        others.Add(KeyCondition(KeysOfNames(db, "Packs", filters.mPacks), "pack", QueryShape::kFast));
    // Types and subtypes form one combined condition, so both lists leave it out.
    if (kind != FilterKind::kTypes && kind != FilterKind::kSubtypes)
        others.Add(TypesCondition(db, filters, QueryShape::kFast));
    // Applies to the characteristics list too. These are all-of, so its counts tell how many
    // presets would still carry the chosen ones together with that item.
    others.Add(CharacteristicsKeySet(filters.mCharacteristics));
    if (kind != FilterKind::kVariations)
        others.Add(VariationsCondition(db, filters, QueryShape::kFast));
    if (kind != FilterKind::kDesigners)
        others.Add(KeyCondition(KeysOfNames(db, "Sound_Designers", filters.mDesigners), "sound_designer",
                                QueryShape::kFast));
    if (kind != FilterKind::kTags)
        others.Add(TagsKeySet(filters.mTags));
    // The variations condition reads v.name.
    const bool needsVariationJoin = kind != FilterKind::kVariations && filters.mVariations.count(kMultiVariation);

    std::string countExpression = "COUNT(*)";
    // Cuts off the 7 characters of the leading " WHERE " so the joined conditions can stand inside
    // CASE. Without other conditions each preset in the group counts.
    if (!others.Text().empty())
        countExpression = "SUM(CASE WHEN " + others.Text().substr(7) + " THEN 1 ELSE 0 END)";

    BoundQuery query;
    query.mText = std::string(searching ? kSearchTable : "") + "SELECT " + shape.mSelect + ", " + countExpression +
                  " FROM Preset_Id pi " + shape.mJoins +
                  (needsVariationJoin ? "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id " : "") +
                  where.Text() + " GROUP BY " + shape.mGroupBy + " ORDER BY " + shape.mOrderBy;
    // The order follows the statement: the search text for ?1 in the WITH part, then the count's
    // values from the select list, then those of WHERE. Changing the order would bind values to
    // the wrong conditions without any error.
    query.mValues = head;
    query.mValues.insert(query.mValues.end(), others.GetValues().begin(), others.GetValues().end());
    query.mValues.insert(query.mValues.end(), where.GetValues().begin(), where.GetValues().end());

    std::vector<FilterItem> items;
    const bool twoColumns = kind == FilterKind::kSubtypes || kind == FilterKind::kCharacteristics;
    query.Run(db, [&](const SqlRow& row) {
        if (row.IsNull(0))
            return;
        FilterItem& item = items.emplace_back();
        item.mName = row.String(0);
        if (twoColumns)
            item.mGroup = row.String(1);
        // The count is taken from the last column because the number of columns before it varies:
        // packs, subtypes and characteristics select two, the others one.
        item.mCount = row.Integer(row.ColumnCount() - 1);
    });
    return items;
}

std::vector<FilterItem> QueryDesignerCounts(Database& db)
{
    std::vector<FilterItem> items;
    // Counts over the whole database, without scope, search or hidden filter. The inner join
    // leaves out designers without presets, and equal counts are ordered by name.
    db.Execute("SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON pi.sound_designer = "
               "sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC, sd.name ASC",
               {}, [&](const SqlRow& row) {
                   if (!row.IsNull(0))
                       items.push_back({row.String(0), row.Integer(1), {}});
               });
    return items;
}

} // namespace Quarvin::JuceQuarvinLib
