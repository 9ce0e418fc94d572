/*
 * Rewrites a preset stored in an older form, in place, so that its identity and values fit the
 * current names and scales. Control enters at ConvertPresetNames, which classifies identities
 * through ConvertPresetTypeNames and runs MigratePresetParameterNames for the preset and then its
 * parts. Migration is driven mainly by rule tables: a step picks rules by instrument, in some
 * cases also by version, and edits the shared maps mValues and mStringValues, so later steps see
 * what earlier ones wrote. The stored versions are not advanced, so a second run can scale a value
 * again. RemoveMacrosParameters stands apart and erases macro data on request.
 */
#include "Preset/PresetConversions.h"

#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"

#include "CLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

void SetTypes(PresetDataId& id, const char* type, const char* subtype)
{
    id.mType = type;
    id.mSubtype = subtype;
}

// Type and subtype from the instrument or the old classification.
void DeriveTypeAndSubtype(PresetDataId& id, bool effect)
{
    // The instrument decides first: an id listed here ignores both the effect flag and the old
    // type. For 16 and 28 only the type is fixed, and the subtype depends on the variation's name.
    switch (id.mInstrumentId)
    {
        case 9:
        case 17:
            return SetTypes(id, "Electric Piano", "Classic EP");
        case 11:
        case 14:
            return SetTypes(id, "Organ", "Combo Organ");
        case 18:
        case 38:
            return SetTypes(id, "Organ", "Tonewheel Organ");
        case 23:
            return SetTypes(id, "Electric Piano", kInstrument23Subtype);
        case 16:
        case 28:
        {
            id.mType = "Piano";
            const auto& table = InstrumentVariationTable();
            const auto row = table.find(id.mInstrumentId);
            // An index of -1, the field's default, or an instrument without variation names leaves
            // the subtype empty. Other negative indices must throw before the cast, which would
            // turn them into huge positions; an index past the end throws from at().
            if (id.mVariationIndex != -1 && row != table.end() && !row->second.mNames.empty())
            {
                if (id.mVariationIndex < 0)
                    throw std::out_of_range("variation index out of range");
                const std::string& name = row->second.mNames.at(static_cast<std::size_t>(id.mVariationIndex));
                if (name == "Piano Upright")
                    id.mSubtype = "Upright Piano";
                else if (name == "Piano Grand")
                    id.mSubtype = "Grand Piano";
            }
            return;
        }
        default:
            break;
    }
    if (effect)
    {
        static const std::map<int32_t, std::pair<const char*, const char*>> effects = {
            {24, {"Filter", "Sequenced Filter"}}, {31, {"Filter", "Sequenced Filter"}},
            {32, {"Filter", "Sequenced Filter"}}, {29, {"EQ", "Classic EQ"}},
            {30, {"EQ", "Classic EQ"}},           {33, {"EQ", "Classic EQ"}},
            {40, {"Dynamics", "Compressor"}},     {41, {"Dynamics", "Compressor"}},
            {42, {"Dynamics", "Compressor"}},     {43, {"Reverb", "Room"}},
            {44, {"Delay", "Tape Delay"}},        {45, {"Delay", "Digital Delay"}},
            {46, {"Delay", "Analog Delay"}},      {47, {"Reverb", "Spring"}},
            {49, {"Reverb", "Plate"}},            {54, {"Modulation", "Chorus"}},
            {61, {"Modulation", "Chorus"}},       {55, {"Modulation", "Flanger"}},
            {56, {"Modulation", "Phaser"}}};
        // An effect missing from the map keeps its type and gets no subtype. Characteristics are
        // not consulted for effects.
        if (const auto found = effects.find(id.mInstrumentId); found != effects.end())
            SetTypes(id, found->second.first, found->second.second);
        return;
    }
    const auto& characteristics = id.mLegacyCharacteristics;
    if (characteristics.empty())
        return;
    const std::string& old = id.mLegacyType;
    // Walks the characteristics in the order the preset holds them, so the first one with an entry
    // wins, whatever the table's order. at() throws std::out_of_range for an unknown table name.
    const auto bySubtypeTable = [&](const std::string& table) {
        const auto& map = SubtypeByCharacteristic().at(table);
        for (const std::string& c : characteristics)
            if (const auto found = map.find(c); found != map.end())
            {
                id.mSubtype = found->second;
                return;
            }
    };
    // These four keep the type they came with. The subtype stays empty when no characteristic
    // matches.
    if (old == "Bass" || old == "Lead" || old == "Pad" || old == "Strings")
        bySubtypeTable(old);
    else if (old == "SFX")
    {
        id.mType = "Sound Effects";
        bySubtypeTable("SFX");
    }
    else if (old == "Brass")
        SetTypes(id, "Brass & Winds", "Synth Brass");
    else if (old == "Keys")
        id.mSubtype = Contains(characteristics, "Funky") ? "Plucked Keys" : "Classic Synth Keys";
    else if (old == "Organ")
        id.mSubtype = "Synth Organ";
    else if (old == "Sequence")
    {
        std::string lower = id.mName;
        // Going through unsigned char keeps std::tolower defined for bytes above 127, as found in
        // UTF-8 names.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A name containing "arp" in any letter case outranks the Noise characteristic.
        if (lower.find("arp") != std::string::npos)
            id.mSubtype = "Arpeggio";
        else if (Contains(characteristics, "Noise"))
            id.mSubtype = "Noise Sequence";
    }
}

bool AtOrBelow(const std::string& version, const char* limit)
{
    // Plain text order, character by character, so an empty version is at or below every limit.
    return version.compare(limit) <= 0;
}

bool IsWhole(float value)
{
    // The finite test is there for infinity, which equals its own floor and would otherwise pass.
    return std::isfinite(value) && std::floor(value) == value;
}

// The prefix goes in front of a value's name to reach the part's own copy, and is empty for the
// preset itself. Steps that leave it out work on the unprefixed values.
struct PartView
{
    int32_t mInstrument;
    std::string mVersion;
    std::string mPrefix;
};

// Parts count from 1 and mChildren from 0, so part 2 reads mChildren[1]. The texts are copied, so
// later edits to the preset do not change the view.
PartView SelectPart(const PresetData& preset, uint32_t part)
{
    if (part == 0)
        return {preset.mId.mInstrumentId, preset.mId.mInstrumentVersion, std::string()};
    if (part > preset.mChildren.size())
        throw std::out_of_range("part " + std::to_string(part) + " beyond the preset's parts");
    const PresetDataId& id = preset.mChildren[part - 1];
    return {id.mInstrumentId, id.mInstrumentVersion, GetPartName(part, kHostInstrumentId).first};
}

void MigrateGrids(PresetData& preset, const PartView& view)
{
    for (const GridRule& rule : PresetMigrationRules().mGrids)
    {
        if (rule.mInstrument != view.mInstrument)
            continue;
        // A preset saved without the value has nothing to bring over.
        const auto found = preset.mValues.find(view.mPrefix + rule.mName);
        if (found == preset.mValues.end())
            continue;
        float& value = found->second;
        // Both tests need the stored value, not the result of the first one. With mFrom 4 and mTo
        // 5, a stored 0.5 is step 2 and becomes 2/5 = 0.4. A stored 1.0 is whole on both grids:
        // the first test gives 0.8, then the second puts back 5/5 = 1.0. A value on neither grid
        // is left alone.
        const float original = value;
        const float step = 1.f / static_cast<float>(rule.mTo);
        if (IsWhole(original * static_cast<float>(rule.mFrom)))
            value = std::trunc(original * static_cast<float>(rule.mFrom)) * step;
        if (IsWhole(original * static_cast<float>(rule.mTo)))
            value = std::trunc(original * static_cast<float>(rule.mTo)) * step;
    }
}

bool InVersionRange(const std::string& version, const AffineRule& rule)
{
    // An empty minimum leaves the range open below. Both ends are inclusive.
    return (rule.mMinVersion[0] == '\0' || version.compare(rule.mMinVersion) >= 0) &&
           AtOrBelow(version, rule.mMaxVersion);
}

void MigrateValueCurves(PresetData& preset, const PartView& view)
{
    const MigrationRules& rules = PresetMigrationRules();
    const std::string& own = preset.mId.mInstrumentVersion;
    for (const AffineRule& rule : rules.mAffines)
    {
        // The instrument is the part's, while the version and the value names are the preset's
        // own, without the part prefix.
        if (rule.mInstrument != view.mInstrument || !InVersionRange(own, rule))
            continue;
        // operator[] adds a missing value as 0, which the rule then turns into its offset;
        // mIfPresent prevents that. With scale 0.5 and offset 0.25, a stored 0.8 becomes 0.65 and
        // a missing value becomes 0.25.
        if (rule.mIfPresent && preset.mValues.count(rule.mName) == 0)
            continue;
        float& value = preset.mValues[rule.mName];
        value = std::clamp(rule.mScale * value + rule.mOffset, 0.f, 1.f);
    }
    for (const AffineRule& rule : rules.mCurves)
    {
        if (rule.mInstrument != view.mInstrument || !InVersionRange(own, rule))
            continue;
        float& value = preset.mValues[rule.mName];
        const float v = value;
        // Two exponential halves meet at 0.5 and form an S, which then passes through a logarithm.
        // The ends stay put: 0 gives y = 0 and log(1) = 0, while 1 gives y = 1 and about 6.5 * 2 /
        // 13 = 1. In the middle, 0.5 gives y = 0.5 and a result near 0.894.
        const float y = v <= 0.5f ? std::exp(7.f * v - 3.5f) * 0.515568852f - 0.0155688524f
                                  : std::exp(3.5f - 7.f * v) * -0.515568852f + 1.01556885f;
        value = std::log(664.141663f * y + 1.f) * 2.f / 13.f;
    }
}

void MigrateRenames(PresetData& preset)
{
    const PresetDataId& id = preset.mId;
    for (const RenameRule& rule : PresetMigrationRules().mRenames)
    {
        if (!std::count(rule.mInstruments.begin(), rule.mInstruments.end(), id.mInstrumentId))
            continue;
        const int order = id.mInstrumentVersion.compare(rule.mVersion);
        // mStrictlyBelow leaves out the limit version itself; otherwise a preset at exactly that
        // version is renamed too.
        if (rule.mStrictlyBelow ? order >= 0 : order > 0)
            continue;
        // Pairs work on the live map in turn, so a pair can pick up a name that an earlier pair
        // wrote. A missing old name is skipped.
        for (const auto& [from, to] : rule.mFloatRenames)
            if (const auto found = preset.mValues.find(from); found != preset.mValues.end())
            {
                // Read before the erase, which invalidates the iterator. A value already stored
                // under the new name is overwritten.
                const float value = found->second;
                preset.mValues.erase(found);
                preset.mValues[to] = value;
            }
        for (const auto& [from, to] : rule.mStringRenames)
            if (const auto found = preset.mStringValues.find(from); found != preset.mStringValues.end())
            {
                std::string text = std::move(found->second);
                preset.mStringValues.erase(found);
                preset.mStringValues[to] = std::move(text);
            }
    }
}

bool IsOneOf(float value, const std::vector<float>& set)
{
    // Exact comparison without tolerance, so a rule must list the very float that is stored.
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Every condition reads (and so adds) its value, whether or not an earlier one failed.
bool ConditionsHold(PresetData& preset, const ConditionalRule& rule)
{
    bool holds = true;
    // The map access stands left of && so that short-circuiting cannot skip it. A value added this
    // way is compared as 0.
    for (const auto& [name, value] : rule.mWhen)
        holds = (preset.mValues[name] == value) && holds;
    for (const auto& [name, set] : rule.mWhenOneOf)
        holds = IsOneOf(preset.mValues[name], set) && holds;
    for (const auto& [name, set] : rule.mWhenNoneOf)
        holds = !IsOneOf(preset.mValues[name], set) && holds;
    return holds;
}

void MigrateConditionals(PresetData& preset, int32_t instrument)
{
    std::vector<int32_t> chainsDone;
    for (const ConditionalRule& rule : PresetMigrationRules().mConditionals)
    {
        if (rule.mInstrument != instrument)
            continue;
        // Within a non-zero chain the first rule that holds wins and the rest are passed over,
        // without reading their conditions. Rules with chain 0 are independent of each other.
        if (rule.mChain != 0 && std::count(chainsDone.begin(), chainsDone.end(), rule.mChain) != 0)
            continue;
        if (!ConditionsHold(preset, rule))
            continue;
        // Written at once, so the conditions of later rules test the new values.
        for (const auto& [name, value] : rule.mSet)
            preset.mValues[name] = value;
        if (rule.mChain != 0)
            chainsDone.push_back(rule.mChain);
    }
}

std::string Numbered(const SlotName& name, int32_t number)
{
    return name.mPrefix + std::to_string(number) + name.mSuffix;
}

// Adds one modulation-style route to a slot, unless a blocker value is set, the route already
// exists or no slot is free. The three writes at the end happen together or not at all.
void MigrateRoute(PresetData& preset, const RouteRule& rule)
{
    auto& values = preset.mValues;
    for (const auto& [name, value] : rule.mBlockers)
        if (values[name] == value)
            return;
    for (int32_t slot = 1; slot <= rule.mSlots; ++slot)
    {
        // Both values are read before the test, so a visited slot gains any missing source or
        // destination as 0.
        const bool source = values[Numbered(rule.mSource, slot)] == rule.mRouteSource;
        const bool destination = values[Numbered(rule.mDestination, slot)] == rule.mRouteDestination;
        if (source && destination)
            return;
    }
    // NaN marks a rule without this blocker.
    if (!std::isnan(rule.mSlotSourceBlocker))
        for (int32_t slot = 1; slot <= rule.mSlots; ++slot)
            if (values[Numbered(rule.mSource, slot)] == rule.mSlotSourceBlocker)
                return;
    int32_t free = 0;
    // Slots count from 1, so 0 can mean that none was found. With slots 2 and 5 free, the choice
    // is 2, or 5 when mFreeFromTop lets later matches replace earlier ones.
    for (int32_t slot = 1; slot <= rule.mSlots; ++slot)
        if (values[Numbered(rule.mSource, slot)] == rule.mFreeSource && (free == 0 || rule.mFreeFromTop))
            free = slot;
    if (free == 0)
        return;
    values[Numbered(rule.mSource, free)] = rule.mSetSource;
    values[Numbered(rule.mAmount, free)] = rule.mSetAmount;
    values[Numbered(rule.mDestination, free)] = rule.mSetDestination;
}

// Works in two stages: first it neutralises the first source if its steps are flat, then it makes
// sure one output is routed to the transpose destination. A sequencer with a step off neutral ends
// the work before either change.
void MigrateSequencer(PresetData& preset, const SequencerRule& rule)
{
    if (preset.mId.mPackName == rule.mExemptPack)
        return;
    auto& values = preset.mValues;
    // Sources count from 1 but outputs from 0 in these names, whereas the destination names below
    // use output + 1.
    const auto amountName = [&rule](int32_t source, int32_t output) {
        return rule.mAmountPrefix + std::to_string(source) + rule.mAmountMiddle + std::to_string(output) +
               rule.mAmountSuffix;
    };
    bool firstSourceUsed = false;
    // Uses find rather than operator[], so an absent amount counts as unused and is not added.
    for (int32_t output = 0; output < rule.mOutputs; ++output)
        if (const auto found = values.find(amountName(1, output)); found != values.end() && found->second != rule.mNeutral)
            firstSourceUsed = true;
    if (firstSourceUsed)
    {
        for (int32_t step = 1; step <= rule.mSteps; ++step)
            if (values[Numbered(rule.mStep, step)] != rule.mNeutral)
                return;  // the sequencer plays: leave it alone
        for (int32_t output = 0; output < rule.mOutputs; ++output)
            if (const auto found = values.find(amountName(1, output)); found != values.end())
                found->second = rule.mNeutral;
    }
    // With the switch already on, no route is added, though the amounts neutralised above stay
    // changed.
    if (values[rule.mTransposeSwitch] == rule.mTransposeOn)
        return;
    bool routed = false;
    for (int32_t output = 0; output < rule.mOutputs; ++output)
        if (values[Numbered(rule.mDestination, output + 1)] == rule.mTransposeDestination)
        {
            routed = true;
            // emplace fills in the amount only when it is missing; a stored amount is kept, even a
            // neutral one.
            values.emplace(amountName(rule.mRouteSource, output), rule.mRouteAmount);
        }
    if (routed)
        return;
    // Takes the first output whose stored amounts are neutral for all sources, an absent amount
    // counting as neutral. If none qualifies, nothing is routed.
    for (int32_t output = 0; output < rule.mOutputs; ++output)
    {
        bool neutral = true;
        for (int32_t source = 1; source <= rule.mSources && neutral; ++source)
            if (const auto found = values.find(amountName(source, output)); found != values.end())
                neutral = found->second == rule.mNeutral;
        if (!neutral)
            continue;
        values[Numbered(rule.mDestination, output + 1)] = rule.mTransposeDestination;
        values[amountName(rule.mRouteSource, output)] = rule.mRouteAmount;
        return;
    }
}

void MigrateFactoryRules(PresetData& preset, const PartView& view)
{
    if (!preset.mId.mIsFactory)
        return;
    const MigrationRules& rules = PresetMigrationRules();
    // Conditional rules go first, so the route and sequencer rules judge the values those have
    // already set.
    MigrateConditionals(preset, view.mInstrument);
    for (const RouteRule& rule : rules.mRoutes)
        if (rule.mInstrument == view.mInstrument)
            MigrateRoute(preset, rule);
    for (const SequencerRule& rule : rules.mSequencers)
        if (rule.mInstrument == view.mInstrument)
            MigrateSequencer(preset, rule);
}

void MigrateDestinations(PresetData& preset, const PartView& view)
{
    const MigrationRules& rules = PresetMigrationRules();
    const PresetDataId& id = preset.mId;
    // Mapped ranges are renumbered only in presets not marked as factory, judged by the preset's
    // own instrument and version. The macro rules below use the part's instead, with its prefix.
    if (!id.mIsFactory)
        for (const MappedRangeRule& rule : rules.mMappedRanges)
            if (rule.mInstrument == id.mInstrumentId && AtOrBelow(id.mInstrumentVersion, rule.mMaxVersion))
                RemapMappedParamRange(preset, rule.mFirst, rule.mLast);
    for (const MacroInternalRule& rule : rules.mMacroInternals)
        if (rule.mInstrument == view.mInstrument && AtOrBelow(view.mVersion, rule.mMaxVersion))
            MappingInternal(preset, view.mPrefix, rule.mMacro, rule.mOldIndices, rule.mNewBase);
}

void MigrateHostFxMix(PresetData& preset, const PartView& view)
{
    const MigrationRules& rules = PresetMigrationRules();
    if (preset.mId.mInstrumentId != kHostInstrumentId || preset.mId.mMode != 1 ||
        view.mVersion.compare(rules.mFxMixFrom) < 0 || !AtOrBelow(view.mVersion, rules.mFxMixTo))
        return;
    static const std::pair<const char*, const char*> kPairs[] = {{"FX1_SELECTOR", "FX1_Dry_Wet"},
                                                                 {"FX2_SELECTOR", "FX2_Dry_Wet"}};
    for (const auto& [selector, mix] : kPairs)
    {
        const auto s = preset.mValues.find(selector);
        const auto m = preset.mValues.find(mix);
        if (s == preset.mValues.end() || m == preset.mValues.end())
            continue;
        // Selects a selector from 9/13 up to just under 10/13, about 0.692 to 0.769. The mix is
        // doubled and capped, so 0.3 becomes 0.6 and 0.7 becomes 1.
        if (std::isfinite(s->second) && std::trunc(s->second * 13.f) == 9.f)
            m->second = std::min(2.f * m->second, 1.f);
    }
}

}  // namespace

void AddToMultiMap(const std::string& text, const std::string& key,
                   std::map<std::string, std::vector<std::string>>& map)
{
    // operator[] creates the list for a new key. Repeated texts are kept, in call order.
    map[key].push_back(text);
}

bool ConvertPresetTypeNames(PresetDataId& id)
{
    if (id.mType.empty())
        id.mType = id.mLegacyType;
    const bool effect = IsEffectInstrument(id.mInstrumentId);
    if (id.mSubtype.empty() && id.mName != "Default")
    {
        DeriveTypeAndSubtype(id, effect);
        const TypeTree& types = effect ? FxTypeTable() : InstrumentTypeTable();
        // A type that is neither the old one nor known to either table is treated as a subtype:
        // "Foo" moves to mSubtype, replacing a derived one, and mType falls back to mDefaultType.
        // Names in LegacyTypeMap are spared because they are renamed just below.
        if (id.mType != id.mLegacyType && types.count(id.mType) == 0 && LegacyTypeMap().count(id.mType) == 0)
        {
            id.mSubtype = id.mType;
            id.mType = id.mDefaultType;
        }
    }
    if (const auto renamed = LegacyTypeMap().find(id.mType); renamed != LegacyTypeMap().end())
        id.mType = renamed->second;

    const auto& tagMap = LegacyCharacteristicMap();
    // A tag with a known meaning moves to the characteristics and leaves the tag list, even when
    // the characteristic was already there. erase returns the next position, so only the other
    // branch advances.
    for (auto tag = id.mTags.begin(); tag != id.mTags.end();)
    {
        const auto found = tagMap.find(*tag);
        if (found == tagMap.end())
        {
            ++tag;
            continue;
        }
        if (!Contains(id.mLegacyCharacteristics, found->second))
            id.mLegacyCharacteristics.push_back(found->second);
        tag = id.mTags.erase(tag);
    }

    if (id.mIsFactory)
    {
        std::vector<std::string> corrected;
        for (const std::string& c : id.mLegacyCharacteristics)
        {
            // A correction to an empty text drops the characteristic; one without an entry is kept
            // as it is.
            const auto found = CharacteristicCorrections().find(c);
            if (found == CharacteristicCorrections().end())
                corrected.push_back(c);
            else if (!found->second.empty())
                corrected.push_back(found->second);
        }
        // Corrections can turn two entries into the same text. std::unique removes only
        // neighbours, so the sort must come first.
        std::sort(corrected.begin(), corrected.end());
        corrected.erase(std::unique(corrected.begin(), corrected.end()), corrected.end());
        id.mLegacyCharacteristics = std::move(corrected);
        if (id.mSubtype == "Ambient Pad")
            id.mSubtype = Contains(id.mLegacyCharacteristics, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    // Groups already present are left untouched, so the old characteristics are not merged into
    // them.
    if (id.mCharacteristics.empty())
    {
        const TypeTree& groups = effect ? FxCharacteristicVocabulary() : InstrumentCharacteristicVocabulary();
        for (const std::string& c : id.mLegacyCharacteristics)
        {
            std::string group = "Characteristics";
            // The first vocabulary group holding the text wins, and a text found in none stays
            // under "Characteristics". at() throws if a group looked up here is absent from the
            // vocabulary.
            for (const char* name : {"Characteristics", "Genres", "Styles"})
                if (Contains(groups.at(name), c))
                {
                    group = name;
                    break;
                }
            AddToMultiMap(c, group, id.mCharacteristics);
        }
    }
    return true;
}

bool RemoveMacrosParameters(PresetData& preset, uint32_t part, bool keepAssigned, uint32_t macro, bool oneMacro)
{
    const std::string prefix =
        part == 0 ? std::string() : GetPartName(part, static_cast<uint32_t>(preset.mId.mInstrumentId)).first;
    // Macros are numbered 0 to 3 here and 1 to 4 in the value names. The index is ignored when
    // oneMacro is false.
    if (oneMacro && macro > 3)
    {
        CLog::Log("preset", CLog::kError, " [ RemoveMacrosParameters ] ", "Cannot remove macro at index ", macro);
        return false;
    }
    std::vector<std::string> floats;
    std::vector<std::string> strings;
    const uint32_t first = oneMacro ? macro : 0;
    const uint32_t last = oneMacro ? macro : 3;
    for (uint32_t index = first; index <= last; ++index)
    {
        const std::string macroName = prefix + "Macro" + std::to_string(index + 1);
        if (!keepAssigned)
        {
            floats.push_back(prefix + "__Macro" + std::to_string(index + 1));
            strings.push_back(prefix + "__Macro" + std::to_string(index + 1) + "_Name");
        }
        for (int k = 1; k <= 36; ++k)
        {
            const std::string n = std::to_string(k);
            // A slot with a real destination keeps its whole set of values. A slot with no
            // mapping, or one that reads as -1, is cleared.
            if (keepAssigned)
            {
                const auto mapped = preset.mStringValues.find(macroName + "_Mapped" + n);
                if (mapped != preset.mStringValues.end() && ReadDestination(mapped->second) != -1)
                    continue;
            }
            strings.push_back(macroName + "_Mapped" + n);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                floats.push_back(macroName + field + n);
            floats.push_back(macroName + "_Env" + n + "_LastActivePointIndex");
            // With the five fields and the last point index, these 64 coordinates make 70 numeric
            // names per slot, or 2520 for the 36 slots of a macro.
            for (int i = 1; i <= 32; ++i)
            {
                floats.push_back(macroName + "_Env" + n + "_PointX" + std::to_string(i));
                floats.push_back(macroName + "_Env" + n + "_PointY" + std::to_string(i));
            }
        }
    }
    // These mappings belong to no single macro, so they go only when all four are removed
    // outright.
    if (!oneMacro && !keepAssigned)
        for (int j = 0; j < 20; ++j)
        {
            strings.push_back(prefix + kHwMappedPrefix + std::to_string(j));
            strings.push_back(prefix + "__Mapped__" + std::to_string(j));
        }
    std::size_t erased = 0;
    for (const std::string& name : floats)
        erased += preset.mValues.erase(name);
    for (const std::string& name : strings)
        erased += preset.mStringValues.erase(name);
    // False also when nothing was stored under the names, so true means that the preset changed.
    return erased > 0;
}

void RemapMappedParamRange(PresetData& preset, uint32_t first, uint32_t last)
{
    for (auto& [key, bytes] : preset.mStringValues)
    {
        if (key.size() < 10 || key.compare(0, 10, "__Mapped__") != 0)
            continue;
        // As unsigned, the unassigned -1 becomes the largest number and falls outside a range that
        // ends lower.
        const auto destination = static_cast<uint32_t>(ReadDestination(bytes));
        // The offset within the range is kept and the top bit marks it as internal: with first =
        // 100, destination 103 becomes 0x80000003. Only the text changes, not the key, so the loop
        // over the map stays valid.
        if (destination >= first && destination <= last)
            bytes = WriteDestination(static_cast<int32_t>((destination - first) | 0x80000000u));
    }
}

void MappingInternal(PresetData& preset, const std::string& prefix, const std::string& macro,
                     const std::vector<uint32_t>& oldIndices, uint32_t newBase)
{
    // front() below needs at least one entry.
    if (oldIndices.empty())
        return;
    for (int i = 1; i <= 36; ++i)
    {
        const auto found = preset.mStringValues.find(prefix + macro + "_Mapped" + std::to_string(i));
        if (found == preset.mStringValues.end())
            continue;
        const int32_t destination = ReadDestination(found->second);
        if (destination == -1)
            continue;
        for (const uint32_t entry : oldIndices)
        {
            if (static_cast<uint32_t>(destination) != (entry | 0x80000000u))
                continue;
            // The distance from the first old index is kept, gaps included: with old indices 10,
            // 11, 13 and base 40, entry 13 becomes 43. Comparison and result both carry the top
            // bit of internal destinations.
            const uint32_t renumbered = newBase + (entry - oldIndices.front());
            found->second = WriteDestination(static_cast<int32_t>(renumbered | 0x80000000u));
            CLog::Log("common", CLog::kError, "[MappingInternal] Preset ", preset.mId.mName);
            break;
        }
    }
}

bool MigratePresetParameterNames(PresetData& preset, uint32_t part)
{
    // Runs before any step, so a part number out of range throws with the preset unchanged. The
    // order of the steps matters: grids and curves look up names before the renames, and the steps
    // after them look up the new ones.
    const PartView view = SelectPart(preset, part);
    MigrateGrids(preset, view);
    MigrateValueCurves(preset, view);
    MigrateRenames(preset);
    MigrateFactoryRules(preset, view);
    MigrateDestinations(preset, view);
    MigrateHostFxMix(preset, view);
    return true;
}

bool ConvertPresetNames(PresetData& preset)
{
    // Changes are made directly in the preset, so an exception from a later step leaves the
    // earlier ones in place.
    ConvertPresetTypeNames(preset.mId);
    MigratePresetParameterNames(preset, 0);
    for (PresetDataId& child : preset.mChildren)
        ConvertPresetTypeNames(child);
    for (uint32_t part = 1; part <= preset.mChildren.size(); ++part)
        MigratePresetParameterNames(preset, part);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
