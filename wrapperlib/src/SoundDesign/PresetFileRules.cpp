/*
 * Checks one preset's metadata against the naming, pack, type and variation rules and files what
 * it finds. CheckPresetFileRules takes the rules in a fixed order and goes on after a failure, so
 * one pass can report several. Comment findings go to the warnings, the others to the errors. The
 * small words and CheckInstrumentVariation also serve the corrections, so a change to them alters
 * what counts as corrected there.
 */
#include "SoundDesign/PresetFileRules.h"

#include "Preset/PresetTables.h"

#include "SoundDesign/NameText.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

using namespace NameText;

namespace
{

// Looks only at the older side of each pair, so an instrument that replaces another is still
// checked unless it has been replaced itself.
bool IsSuperseded(int32_t instrument)
{
    for (const auto& [older, newer] : SupersededInstrumentMap())
        if (static_cast<int32_t>(older) == instrument)
            return true;
    return false;
}

// Besides the small words, a lower-case start passes for "w" before a capital and for "d'", as in
// "wMod" and "d'Or"; "soft" fails.
bool NameWordPasses(const std::string& word)
{
    if (SmallWords().count(word) != 0 || IsExemptFirstCharacter(word[0]))
        return true;
    if (word.size() >= 2)
    {
        const char a = word[0];
        const char b = word[1];
        if ((a == 'w' && IsUpper(b)) || (a == 'd' && b == '\'') || (a == '\'' && IsDigit(b)) ||
            (a == '(' && (IsUpper(b) || IsDigit(b))))
            return true;
    }
    return !IsLower(word[0]);
}
}  // namespace

const std::set<std::string>& SmallWords()
{
    // Words are compared whole and with their case, which is why "it)" needs an entry of its own.
    // The set is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const std::set<std::string> words = {"and", "to",  "in",  "of",  "is", "as",   "at",  "a",   "an",
                                                "it",  "or",  "on",  "the", "&",  "n",    "for", "into", "w",
                                                "with", "m7", "m9",  "bpm", "la", "du",   "le",  "un",  "les",
                                                "des", "ne",  "de",  "it)"};
    return words;
}

bool IsExemptFirstCharacter(char c)
{
    return IsDigit(c) || c == '\'' || c == '"';
}

const std::set<std::string>& SoundDesignerNames()
{
    static const std::set<std::string> names = {
        // The demo's factory presets are signed by these three.
        "L. Brandt",      "M. Okafor",       "J. Ferreira",
        "Quarvin",        "Quarvin Factory", "Aurelie Brandt", "Bastian Kohl",   "Cedric Lenoir",  "Dana Whitlock",
        "Elias Marrow",   "Fenna Oosting",   "Gideon Pryce",   "Hilde Sandvik",  "Ivo Castellan",  "Jonas Verhey",
        "Kaito Murase",   "Lena Ardent",     "Marek Zielny",   "Nadia Ferro",    "Oskar Lindqvist", "Pia Montero",
        "Quinn Harlow",   "Rafael Duarte",   "Selma Varga",    "Tobias Rehn",    "Ulla Berget",    "Viktor Sand",
        "Wren Alcott",    "Yara Okafor",     "Zeno Brill",     "Ashgrove Audio", "Copperline Sound", "Driftwave Labs",
        "Fieldnote Studio", "Lowtide Sounds", "Nightjar Patches", "Saltmarsh Audio", "Tinfoil Tones", "Vellum Sound"};
    return names;
}

const std::set<std::string>& KavrinBankPackNames()
{
    static const std::set<std::string> names = {
        "ANALOG",   "BELLS",    "CYMBALS1", "DRUMS2",    "EFFECTS3",  "GUITARS2", "HUMANS2",  "LOSTRING",
        "MODE1",    "PIANO",    "STRINGS3", "ANIMALS",   "BRASS1",    "CYMBALS2", "EFFECTS1", "EFFECTS4",
        "HISTRING", "KEYBOARD1", "MACHINES", "PERCUSN1", "REEDS1",    "WIND",     "BASS",     "BRASS2",
        "DRUMS1",   "EFFECTS2", "GUITARS1", "HUMANS1",   "KEYBOARD2", "MALLETS",  "PERCUSN2", "REEDS2"};
    return names;
}

const std::set<std::string>& ChromvalPackNames()
{
    static const std::set<std::string> names = {"Chromval 2.0", "Chromval 3.0"};
    return names;
}

const std::string& ReservedWord()
{
    static const std::string word = "moog";
    return word;
}

const std::set<std::string>& ReservedWordExemptNames()
{
    static const std::set<std::string> names = {"Moogle Bells"};
    return names;
}

// Cuts the range 0 to 1 into count equal steps. With 4 variations 0.5 gives 2, 0.74 gives 2.96 and
// is cut to 2, and 1.0 gives 4 and is held at 3.
int VariationIndexFromValue(float value, std::size_t count)
{
    // Must come before count - 1 below, which would wrap round to a huge number for an unsigned 0.
    if (count == 0)
        return 0;
    // Not-a-number would slip past both limit tests below, and converting it to int is undefined.
    if (!std::isfinite(value))
        return -1;
    const float scaled = static_cast<float>(count) * value;
    if (scaled <= 0.f)
        return 0;
    if (scaled >= static_cast<float>(count - 1))
        return static_cast<int>(count - 1);
    return static_cast<int>(scaled);
}

// Passes what it has nothing to compare for: an unknown slot, an empty part (instrument 0) or an
// instrument outside the table. Otherwise the parameter value is turned into an index and compared
// with the stored one, and in a multi with two parts also with the child's.
bool CheckInstrumentVariation(const PresetData& preset, int slot)
{
    const PresetDataId& id = preset.mId;
    int32_t instrument = 0;
    int32_t stored = 0;
    const char* prefix = "";
    switch (slot)
    {
    case 0:
        instrument = id.mInstrumentId;
        stored = id.mVariationIndex;
        break;
    case 1:
        instrument = id.mInstrumentPart1;
        stored = id.mInstrumentPart1VariationIdx;
        prefix = "_Slot1_";
        break;
    case 2:
        instrument = id.mInstrumentPart2;
        stored = id.mInstrumentPart2VariationIdx;
        prefix = "_Slot2_";
        break;
    default:
        return true;
    }
    const auto& table = InstrumentVariationTable();
    const auto entry = table.find(instrument);
    if (table.empty() || instrument == 0 || entry == table.end())
        return true;
    const bool hostMulti = id.mMode == 1 && (id.mInstrumentId == 60 || id.mInstrumentId == 1);
    const auto value = preset.mValues.find(prefix + entry->second.mParameterName);
    if (value == preset.mValues.end())
    {
        // Instrument 26 may lack the value, except in a host multi with both parts filled: part 1
        // = 26 passes with part 2 = 0 and fails with part 2 = 5.
        if (instrument != 26)
            return false;
        if (hostMulti && id.mInstrumentPart1 != 0)
            return id.mInstrumentPart2 == 0;
        return true;
    }
    const std::size_t count = entry->second.mNames.size();
    const int selected = VariationIndexFromValue(value->second, count);
    // The -1 of a value that is not finite is refused by itself, so it cannot match a stored -1.
    if (selected < 0 || selected != stored)
        return false;
    // Without names the index comes out as 0 and could match a stored 0, so an empty list is
    // refused separately.
    if (count == 0)
        return false;
    if (slot == 0 || !hostMulti || id.mInstrumentPart1 == 0 || id.mInstrumentPart2 == 0)
        return true;
    // The part's own identity must agree as well; a multi without it cannot.
    const std::size_t child = static_cast<std::size_t>(slot - 1);
    // Slot 1 reads child 0 and slot 2 child 1; the preset may hold fewer children than parts, so
    // the bound is tested first.
    if (child >= preset.mChildren.size())
        return false;
    return preset.mChildren[child].mVariationIndex == selected;
}

// The modified flag is only ever set to true here, so the caller has to give it its starting
// value.
void CheckPresetFileRules(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                          PresetData& preset, const std::vector<std::string>& allowedPacks, int presetIndex,
                          bool& modified)
{
    PresetDataId& id = preset.mId;
    // Leaves before the comment is trimmed, so a preset of a superseded instrument gets no results
    // and no change.
    if (IsSuperseded(id.mInstrumentId))
        return;
    const std::string display = GetPresetDisplayPath(id);
    const auto error = [&](int type, const std::string& message) {
        AddPresetCheckResult(errors, type, message, preset, presetIndex);
    };
    const auto warning = [&](int type) { AddPresetCheckResult(warnings, type, display, preset, presetIndex); };
    const bool single = id.mMode == 0;

    if (!id.mIsFactory)
    {
        error(InvalidFactory, display);
        modified = true;
    }
    if (id.mIsFavorite)
    {
        error(InvalidFavorite, display);
        modified = true;
    }
    if (id.mInstrumentId == 60 && single)
        error(InvalidTonehallMode, display);
    // The three slots share one result, which does not say which of them failed;
    // FixPresetCheckResult runs the test again to find out.
    if (!CheckInstrumentVariation(preset, 0) || !CheckInstrumentVariation(preset, 1) ||
        !CheckInstrumentVariation(preset, 2))
        error(InvalidInstrumentVariation, display);

    const TypeTree& types = InstrumentTypeTable();
    // An empty table switches the type and subtype lookups off instead of failing every preset.
    if (!types.empty())
    {
        const auto type = types.find(id.mType);
        if (type == types.end())
            error(InvalidType, "Invalid Type " + id.mType + " for file " + display);
        else if (!(id.mInstrumentId == 26 && single) && !(id.mSubtype.empty() && id.mType == "Template"))
        {
            const auto& subtypes = type->second;
            if (id.mSubtype.empty() || std::find(subtypes.begin(), subtypes.end(), id.mSubtype) == subtypes.end())
                error(InvalidSubtype, "Invalid SubType " + id.mSubtype + " [Type:" + id.mType + "] for file " + display);
        }
    }

    if (SoundDesignerNames().count(id.mSoundDesigner) == 0)
        error(InvalidSoundDesigner, "Invalid Sound Designer " + id.mSoundDesigner + " for file " + display);

    // These rules come on top of the general ones, so a type can be filed twice for one preset: an
    // unlisted subtype is reported above and again here for not being empty.
    if (id.mName == "Default")
    {
        if (id.mType != "Template" && kProductKind != kEffectProductKind)
            error(InvalidType, "Expected Type:Template for file " + display);
        if (!id.mSubtype.empty())
            error(InvalidSubtype, "Expected empty Subtype for file " + display);
        for (const auto& [name, values] : id.mCharacteristics)
            if (!values.empty())
                error(InvalidStyles, "Expected empty characs for file " + display);
    }

    const bool allowed = std::find(allowedPacks.begin(), allowedPacks.end(), id.mPackName) != allowedPacks.end();
    // For these presets a fixed list of pack names counts as well as the caller's; for the others
    // the caller's list alone decides.
    if (id.mInstrumentId == 22 || (id.mInstrumentId == 26 && single))
    {
        const auto& fixed = id.mInstrumentId == 22 ? ChromvalPackNames() : KavrinBankPackNames();
        if (!allowed && fixed.count(id.mPackName) == 0)
            error(InvalidPack, id.mPackName + " for file " + display);
    }
    else if (!allowed)
    {
        error(InvalidPack, id.mPackName + " for file " + display);
        modified = true;
    }

    const TypeTree& characteristics = InstrumentCharacteristicVocabulary();
    for (const auto& [name, values] : id.mCharacteristics)
    {
        // An unknown characteristic reports each of its values. The end test has to stay first in
        // the condition below, since known is dereferenced right after it.
        const auto known = characteristics.find(name);
        for (const std::string& value : values)
            if (known == characteristics.end() ||
                std::find(known->second.begin(), known->second.end(), value) == known->second.end())
                error(InvalidStyles, name + "|" + value + " for file " + display);
    }

    // Trimmed before the tests, so that outer spaces neither add to the length nor hide the
    // closing mark. Results filed above hold a copy with the untrimmed comment.
    boost::algorithm::trim(id.mComment);
    const std::string& comment = id.mComment;
    // Sizes are in bytes: 0 or 1 counts as no comment, 2 to 19 as too short. A short one still
    // goes through the ending and capital tests, which need at least one character.
    if (comment.size() <= 1)
        warning(NoComment);
    else
    {
        if (comment.size() <= 19)
            warning(CommentTooShort);
        const char last = comment.back();
        if (last != '.' && last != '?' && last != '!')
            warning(CommentBadEnding);
        const bool instrumentMark = id.mInstrumentId == 26 && comment.compare(0, 3, ".IN") == 0;
        if (!IsUpper(comment[0]) && !IsExemptFirstCharacter(comment[0]) && !instrumentMark)
            warning(CommentStartsLowercase);
    }

    for (const std::string& word : Words(id.mPackName))
    {
        if (SmallWords().count(word) == 0 && !IsExemptFirstCharacter(word[0]) && IsLower(word[0]))
        {
            error(PackNameWordCase, "Pack " + id.mPackName + " for file " + display);
            // One result covers the pack name, however many of its words fail.
            break;
        }
    }
    if (Contains(id.mPackName, "_"))
        error(PackNameUnderscore, id.mPackName);
    std::string lowerName = id.mName;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), ToLower);
    // The search runs on the lower-case copy and so finds the word in any spelling, but the
    // exemption needs the exact name: "Moogle Bells" passes and "moogle bells" is reported.
    if (ReservedWordExemptNames().count(id.mName) == 0 && Contains(lowerName, ReservedWord().c_str()))
        error(PresetNameContainsReservedWord, id.mName);
    // A name of 22 bytes still passes, one of 23 does not.
    if (id.mPackName.size() > 22)
        error(PackNameTooLong, "22characters max");
    if (Contains(id.mName, "( "))
        error(PresetNameSpaceAfterParenthesis, display);
    if (Contains(id.mName, " )"))
        error(PresetNameSpaceBeforeParenthesis, display);
    if (Contains(id.mName, "_"))
        error(PresetNameUnderscore, display);
    const auto words = Words(id.mName);
    // One failing word is enough and one result covers the whole name, since the correction goes
    // through all its words.
    if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return !NameWordPasses(w); }))
        error(PresetNameWordCase, display);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
