/*
 * Holds the fixed data that presets are named, sorted, checked and migrated by. The table
 * accessors build their table on the first call, in a function-local static, and return a const
 * reference that stays valid until the program ends; C++ makes that first build thread-safe. The
 * catalogue, an array indexed by instrument id, is the base: the name lookups, the effect test,
 * the factory bank choice and the host selector defaults all read it. The type trees, vocabularies
 * and legacy maps are linked only by their exact spelling, so a term renamed in one table has to
 * be renamed in the others that use it.
 */
#include "Preset/PresetTables.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// Effects of the catalogue (kind 5).
constexpr int32_t kEffectIds[] = {20, 24, 29, 30, 31, 32, 33, 40, 41, 42, 43,
                                  44, 45, 46, 47, 49, 54, 55, 56, 61, 63, 64};

// Fills the rows in layers, and the order matters: generic rows first, then the effect kind and
// the versions, which patch single members, and last the named products, which replace a whole
// row. A kind or version patched into a row that is named further down would be lost. The ids
// index the array without a check, so each one listed here must stay below kInstrumentCount.
std::array<InstrumentEntry, kInstrumentCount> BuildCatalogue()
{
    std::array<InstrumentEntry, kInstrumentCount> rows;
    // Starts at 1 because 0 means "no instrument" in the name lookups. Id 7, for example, gets
    // "Instrument 7" as both of its names and "instrument-7" as the last text.
    for (int32_t id = 1; id < kInstrumentCount; ++id)
        rows[id] = {"Instrument " + std::to_string(id), 1, "", 0, "Instrument " + std::to_string(id),
                    "instrument-" + std::to_string(id)};
    // Runs after the generic rows, which are written with kind 0 and would otherwise wipe the
    // effect kind again.
    for (const int32_t id : kEffectIds)
        rows[id].mKind = kEffectKind;
    // Products that went through several generations carry their version.
    for (const auto& [id, version] : std::initializer_list<std::pair<int32_t, int32_t>>{
             {9, 2}, {12, 3}, {15, 2}, {16, 2}, {22, 3}, {28, 3}, {38, 2}, {59, 2}})
    {
        // The names stay as they are: row 9 gets version 2 and the qualifier " V", but the number
        // is not added to its display name.
        rows[id].mVersion = version;
        rows[id].mQualifier = " V";
    }
    // The version and qualifier are given apart from the full text: 3 and " X" beside "Solvane
    // X3". The parts are not joined here, so a new version has to be written into each of these
    // texts by hand.
    rows[kOwnInstrumentId] = {"Solvane", 3, " X", 0, "Solvane X3", "solvane-x3"};
    rows[kFmInstrumentId] = {"Solvane FM", 1, "", 0, "Solvane FM", "solvane-fm"};
    rows[kFirstOwnPartInstrumentId] = {"Solvane X3 Part1", 1, "", 0, "Solvane X3 Part1", "solvane-x3-part1"};
    rows[kSecondOwnPartInstrumentId] = {"Solvane X3 Part2", 1, "", 0, "Solvane X3 Part2", "solvane-x3-part2"};
    rows[kOrganInstrumentId] = {"SolvO", 1, "", 0, "SolvO", "solv-o"};
    rows[kFirstLegacyInstrumentId] = {"SolvaX1", 1, "", 0, "SolvaX1", "solva-x1"};
    rows[kSecondLegacyInstrumentId] = {"SolX2", 1, "", 0, "SolX2", "sol-x2"};
    // The two-part host: its multi presets are listed, and chosen as "Multi",
    // under the host product's name (the database's kHostProductName).
    rows[kHostInstrumentId] = {"Tonehall", 5, "", 0, "Tonehall", "tonehall"};
    return rows;
}

// Ids without variations have no row, so a lookup has to cope with a missing key. Since emplace
// keeps the first row of an id, a second one added further down would be ignored without notice.
std::map<int32_t, InstrumentVariation> BuildVariations()
{
    std::map<int32_t, InstrumentVariation> table;
    table.emplace(0, InstrumentVariation{"", {"Undefined"}, false});
    table.emplace(6, InstrumentVariation{"SYNTH_MODE", {"Solvane 5", "Solvane VS", "Solvane VS"}, true});
    table.emplace(16, InstrumentVariation{"Mic Setup Type", {"Piano Upright", "Piano Grand"}, true});
    table.emplace(28, InstrumentVariation{"Mic Setup Type", {"Piano Upright", "Piano Grand"}, true});
    // Not the full list of effects: 24, 31, 32, 43, 47 and 49 are in kEffectIds but get no Stereo
    // and Mono variation here.
    for (const int32_t id : {20, 29, 30, 33, 40, 41, 42, 44, 45, 46, 54, 55, 56, 61, 63, 64})
        table.emplace(id, InstrumentVariation{"Variations", {"Stereo", "Mono"}, false});
    return table;
}

}  // namespace

// The index is the instrument id. Callers outside this file's loops do better with FindInstrument,
// since the array itself does not check the range.
const std::array<InstrumentEntry, kInstrumentCount>& InstrumentCatalogue()
{
    static const auto rows = BuildCatalogue();
    return rows;
}

// Null for an id outside the catalogue. The 64-bit parameter takes signed and unsigned 32-bit ids
// without changing their value: an unsigned 4294967295 arrives as that number and fails the upper
// bound instead of turning into -1. Id 0 is in range, so it gives row 0 and not null.
const InstrumentEntry* FindInstrument(int64_t id)
{
    // Has to come before the cast to size_t, where a negative id would become a huge index.
    if (id < 0 || id >= kInstrumentCount)
        return nullptr;
    return &InstrumentCatalogue()[static_cast<std::size_t>(id)];
}

namespace
{
// Linear search through the member that the caller picks with a member pointer, so both name
// lookups share one loop. The match is exact, including case, and the lowest id wins if two rows
// carry the same text. Row 0 is never searched, which leaves 0 free to mean "not found"; an empty
// text gives 0 as well.
template <typename Field>
int32_t FindInstrumentBy(const std::string& text, Field field)
{
    if (text.empty())
        return 0;
    const auto& rows = InstrumentCatalogue();
    for (int32_t id = 1; id < kInstrumentCount; ++id)
        if (rows[static_cast<std::size_t>(id)].*field == text)
            return id;
    return 0;
}
}  // namespace

// Gives 0 for an unknown name. The name and the display name are not interchangeable: the row of
// kOwnInstrumentId holds both "Solvane" and "Solvane X3", so a text found by one lookup can give 0
// in the other.
int32_t GetInstrumentIndexFromName(const std::string& name)
{
    return FindInstrumentBy(name, &InstrumentEntry::mName);
}

// Same search and same 0 for "not found" as GetInstrumentIndexFromName, but on the text shown to
// the user.
int32_t GetInstrumentIndexFromDisplayName(const std::string& displayName)
{
    return FindInstrumentBy(displayName, &InstrumentEntry::mDisplayName);
}

// Compares with fixed ids and does not read the catalogue, so an id out of range is simply false.
// A new multi-part host has to be added here by hand, as no member of its row marks it.
bool IsMultiPartHost(int32_t instrumentId)
{
    return instrumentId == 1 || instrumentId == 50 || instrumentId == kHostInstrumentId;
}

// Goes through FindInstrument, so a negative or too large id is false and never reaches the array.
bool IsEffectInstrument(int32_t instrumentId)
{
    const InstrumentEntry* entry = FindInstrument(instrumentId);
    return entry != nullptr && entry->mKind == kEffectKind;
}

// Keyed by instrument id; id 0 has a row of its own, "Undefined", but it is not returned by itself
// for ids that are missing.
const std::map<int32_t, InstrumentVariation>& InstrumentVariationTable()
{
    static const auto table = BuildVariations();
    return table;
}

// Types with their subtypes, for instruments. No subtype stands under two types, which is what
// lets GetTypeOfSubtype return a single answer; keep it so when adding one. "Template" and
// "Custom" have no subtypes and can therefore never come out of that search.
const TypeTree& InstrumentTypeTable()
{
    static const TypeTree table = {
        {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Sub Bass"}},
        {"Brass & Winds", {"Orchestral Brass", "Creative Brass", "Wind Ensemble", "Woodwind", "Synth Brass"}},
        {"Keys",
         {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys", "Bells", "Mallets"}},
        {"Lead",
         {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead", "Plucked Lead",
          "Dirty Lead"}},
        {"Pad", {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
        {"Drums",
         {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion", "Creative Drums",
          "Drum Loop"}},
        {"Sound Effects",
         {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit", "Sweeps"}},
        {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
        {"Piano", {"Cinematic Piano", "Grand Piano", "Upright Piano", "Creative Piano"}},
        {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ"}},
        {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
        {"Template", {}},
        {"Custom", {}},
    };
    return table;
}

// The same structure for effects, but here a subtype does not settle its type: "Doubler" is listed
// under both "Delay" and "Pitch". A subtype has to be kept together with its type, and
// GetTypeOfSubtype does not search this tree.
const TypeTree& FxTypeTable()
{
    static const TypeTree table = {
        {"EQ",
         {"Classic EQ", "Dynamic EQ", "Graphical EQ", "Loudness Curve", "M/S EQ", "Resonant EQ", "Telephone FX",
          "Tilt", "Vocal Presence"}},
        {"Filter",
         {"Bandpass", "Comb Filter", "Envelope Filter", "Formant", "High pass", "Low pass", "Modulated Filter",
          "Multimode Filter", "Notch Filter", "Sequenced Filter", "Static Filter", "Wah FX"}},
        {"Dynamics",
         {"Clipper", "Compressor", "De-Esser", "Ducker", "Expander", "Gate", "Glue Comp", "Limiter", "Multiband Comp",
          "Levelling", "Transient Shaper"}},
        {"Reverb",
         {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb", "Gated Reverb", "Hall",
          "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room", "Spring", "Studio Reverb"}},
        {"Delay",
         {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay", "Modulated Delay",
          "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
        {"Modulation",
         {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation", "Tremolo", "Vibrato",
          "Frequency Shifter"}},
        {"Distortion",
         {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp", "Multiband Distortion",
          "Overdrive", "Preamp", "Saturation", "Tube Distortion", "Waveshaper"}},
        {"Pitch",
         {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift", "Pitch Correction",
          "Octaver", "Unison/Spread", "Vocoder"}},
        {"Utilities",
         {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator", "Tuner", "Modulator",
          "Phase Correction"}},
        {"FX Chain", {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"}},
        {"Other",
         {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass", "Surround",
          "Tape", "Template", "Time Stretch", "Vinyl"}},
        {"Template", {}},
        {"Custom", {}},
    };
    return table;
}

// Holds the same fifteen types as InstrumentTypeTable in another order. A new type needs an entry
// in both, with the same spelling.
const std::vector<std::string>& InstrumentTypeOrder()
{
    static const std::vector<std::string> order = {
        "Bass",  "Keys",          "Lead",  "Pad",      "Piano",    "Electric Piano", "Organ",   "Strings",
        "Brass & Winds", "Drums", "Sequence", "Vocal", "Sound Effects", "Custom", "Template"};
    return order;
}

// Terms are grouped by "Characteristics", "Styles" and "Genres". Compound terms have no spaces
// around the slash here, as in "Hip Hop/Trap", and the replacement terms in
// CharacteristicCorrections follow this spelling.
const TypeTree& InstrumentCharacteristicVocabulary()
{
    static const TypeTree table = {
        {"Characteristics",
         {"Acoustic", "Additive", "Amp", "Analog", "Arpeggiated", "Chord", "Delay", "Digital", "Distorted", "Dry",
          "Ensemble", "Evolving", "Filtered", "FM", "Gated", "Glide", "Glitch", "Granular", "Hoover", "Leslie",
          "Long Release", "Multi/Split", "Noise", "Processed", "Random", "Reese", "Reverb", "Reversed", "Rise",
          "Sample-based", "Sequence/Loop", "Short", "Slow Attack", "Stab", "Synced", "Transient", "Vibrato",
          "Vintage Factory", "Wah"}},
        {"Styles",
         {"Acid", "Airy", "Atmospheric", "Bizarre", "Bright", "Classic", "Clean", "Complex", "Dark", "Deep", "Dirty",
          "Funky", "Hard", "Harsh", "Huge", "Mellow", "Melodic", "Punchy", "Sad", "Sharp", "Simple", "Soft",
          "Soundscape", "Thin", "Warm"}},
        {"Genres",
         {"60s",        "70s",         "80s",        "90s",         "Ambient",      "Bass Music",   "Berlin",
          "Breakbeat",  "Chiptune",    "Cinematic",  "Disco",       "Detroit",      "Downtempo",    "Drum & Bass",
          "Dub/Reggae", "Dubstep",     "Electro",    "Experimental", "Footwork",    "Funk",         "Fusion",
          "Future Bass", "Game Audio", "Grime",      "Hard Techno", "Heavy Metal",  "Hip Hop/Trap", "House",
          "Industrial", "Indie Dance", "Jazz/Blues", "Jungle",      "Lofi",         "Minimal",      "Modern",
          "Pop",        "Psytrance",   "Reggaeton",  "Rock",        "Soundtrack",   "Soul/R&B",     "Synthwave",
          "Techno",     "Trance",      "Trip Hop",   "Tropical House", "UK Garage", "World"}},
    };
    return table;
}

// Uses the same three groups as the instrument vocabulary but not the same terms. Compound genres
// have spaces around the slash, "Dub / Reggae" against "Dub/Reggae" for instruments, so an exact
// comparison between the two vocabularies fails for them.
const TypeTree& FxCharacteristicVocabulary()
{
    static const TypeTree table = {
        {"Characteristics",
         {"Acoustic", "Bass", "Digital", "Distorted", "Drums", "Envelope Follower", "Evolving", "Feedback", "Filtered",
          "Gated", "Guitar", "Keys", "LFO", "Long Release", "Mechanical", "Mono", "Noise", "Orchestral", "Parallel",
          "Piano", "Plucks", "Random", "Resonant", "Reverse", "Rhythmic", "Rotating", "Sequenced", "Short Tail",
          "Side Chain", "Solid State", "Sound Effects", "Synth", "Tempo-Synced", "Threshold", "Transformer",
          "Transient", "Triggered", "Tube", "Vocals"}},
        {"Styles",
         {"Airy", "Atmospheric", "Bizarre", "Bright", "Chaotic", "Dark", "Dusty", "Fast", "Glitchy", "Harsh", "Hissy",
          "Hypnotic", "Loud", "Lush", "Mellow", "Metallic", "Piercing", "Pulsating", "Sci-Fi", "Shimmer", "Slammed",
          "Slow", "Subtle", "Thick", "Thin", "Warm", "Wide"}},
        {"Genres",
         {"60s",          "70s",          "80s",         "90s",        "Ambient",     "Bass Music",     "Berlin",
          "Breakbeat",    "Chiptune",     "Cinematic",   "Classical",  "Detroit",     "Disco",          "Downtempo",
          "Drum & Bass",  "Dub / Reggae", "Dubstep",     "Electro",    "Experimental", "Footwork",      "Funk",
          "Fusion",       "Future Bass",  "Game Audio",  "Grime",      "Hard Techno", "Heavy Metal",    "Hip Hop / Trap",
          "House",        "Indie Dance",  "Industrial",  "Jazz / Blues", "Jungle",    "Lofi",           "Minimal",
          "Modern",       "Neo-Classical", "Pop",        "Psytrance",  "Reggaeton",   "Rock",           "Soul / R&B",
          "Soundtrack",   "Synthwave",    "Techno",      "Trance",     "Trip Hop",    "Tropical House", "UK Garage",
          "World"}},
    };
    return table;
}

// Reverse search in the instrument tree: "Kick" gives {"Drums", true}. The flag tells a hit from a
// miss, where the type is empty. A type's own name is no match unless it is also a subtype, so
// "Bass" gives false.
std::pair<std::string, bool> GetTypeOfSubtype(const std::string& subtype)
{
    for (const auto& [type, subtypes] : InstrumentTypeTable())
        if (std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end())
            return {type, true};
    return {std::string(), false};
}

// The two ids with versioned banks are tested first, then the kind in the catalogue decides
// between the effect list and the plain one. "Factory" is the first entry of each list, so it is
// there for an unknown id too.
const std::vector<std::string>& GetFactoryBankNames(uint32_t instrumentId)
{
    static const std::vector<std::string> plain = {"Factory"};
    static const std::vector<std::string> effect = {"Factory", "Mono", "Stereo", "MonoToStereo"};
    static const std::vector<std::string> versioned = {"Factory", "Chromval 2.0", "Chromval 3.0"};
    if (instrumentId == 22 || instrumentId == 60)
        return versioned;
    // The range is checked while the id is still unsigned, so the cast to a signed id below cannot
    // change its value.
    if (instrumentId < static_cast<uint32_t>(kInstrumentCount) &&
        IsEffectInstrument(static_cast<int32_t>(instrumentId)))
        return effect;
    return plain;
}

// Old type names and the types of InstrumentTypeTable that replace them. A type that needs no
// change, such as "Bass", has no row, so a missing key does not mean an invalid type. The keys are
// types and not subtypes: the type "Guitar" becomes "Keys", while the subtype "Guitar" belongs to
// "Strings".
const std::map<std::string, std::string>& LegacyTypeMap()
{
    static const std::map<std::string, std::string> table = {
        {"Brass", "Brass & Winds"}, {"Guitar", "Keys"},         {"Percussion", "Drums"},
        {"Percussive", "Drums"},    {"SFX", "Sound Effects"},   {"Synth Lead", "Lead"}};
    return table;
}

// Finds a subtype from a type and one characteristic: "Lead" with "Funky" gives "Solo Lead". Both
// levels can miss, since types such as "Keys" have no row. A preset with several characteristics
// can match several rows, "Hard" and "Short" for "Bass" giving "Hard Bass" and "Plucked Bass", so
// the order in which they are tried decides. The key "SFX" is the old type name, which
// LegacyTypeMap turns into "Sound Effects"; a lookup with the converted name finds nothing.
const std::map<std::string, std::map<std::string, std::string>>& SubtypeByCharacteristic()
{
    static const std::map<std::string, std::map<std::string, std::string>> table = {
        {"Bass",
         {{"Aggressive", "Hard Bass"},
          {"Dark", "Sub Bass"},
          {"Digital", "Digital Bass"},
          {"Hard", "Hard Bass"},
          {"Quiet", "Sub Bass"},
          {"Short", "Plucked Bass"}}},
        {"Lead",
         {{"Aggressive", "Hard Lead"},
          {"Ambient", "Soft Lead"},
          {"Dark", "Soft Lead"},
          {"Ensemble", "Poly Lead"},
          {"Funky", "Solo Lead"},
          {"Hard", "Hard Lead"},
          {"Quiet", "Soft Lead"},
          {"Short", "Plucked Lead"},
          {"Simple", "Solo Lead"},
          {"Soft", "Soft Lead"}}},
        {"Pad",
         {{"Acid", "Bright Pad"},
          {"Aggressive", "Bright Pad"},
          {"Ambient", "Ambient Pad"},
          {"Bizarre", "Evolving Pad"},
          {"Bright", "Bright Pad"},
          {"Complex", "Evolving Pad"},
          {"Dark", "Ambient Pad"},
          {"Digital", "Bright Pad"},
          {"Hard", "Bright Pad"},
          {"Long", "Ambient Pad"},
          {"Quiet", "Ambient Pad"},
          {"Simple", "Ambient Pad"},
          {"Soft", "Ambient Pad"},
          {"Soundtrack", "Evolving Pad"}}},
        {"SFX", {{"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}}},
        {"Strings", {{"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}}},
    };
    return table;
}

// Besides the renamed terms it lists those that keep their name, mapped to themselves, so a hit
// also tells that an old term is known. Some results are in turn keys of
// CharacteristicCorrections: "Trap" gives "Hip Hop / Trap" here, and the corrections give "Hip
// Hop/Trap" for that.
const std::map<std::string, std::string>& LegacyCharacteristicMap()
{
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> rows;
        for (const char* same :
             {"60s",       "70s",      "80s",       "90s",     "Acoustic",     "Atmospheric", "Bass Music", "Berlin",
              "Chiptune",  "Cinematic", "Clean",    "Detroit", "Dubstep",      "Experimental", "Filtered",  "Gated",
              "Glitch",    "Harsh",    "Hoover",    "Industrial", "Kick",      "Lofi",        "Melodic",    "Minimal",
              "Modern",    "Punchy",   "Random",    "Reese",   "Reversed",     "Rise",        "Sad",        "Sharp",
              "Soundscapes", "Stab",   "Synthwave", "Techno",  "Transient"})
            rows.emplace(same, same);
        // Like emplace, insert does not overwrite. A term that gets a new name must therefore
        // leave the list above, or its row there would win.
        rows.insert({{"Arp", "Arpeggio"},
                     {"Bladerunner", "Soundtrack"},
                     {"Choir", "Synth Choir"},
                     {"Noisy", "Noise"},
                     {"Saturated", "Distorted"},
                     {"Trap", "Hip Hop / Trap"},
                     {"Wind", "Woodwind"}});
        return rows;
    }();
    return table;
}

// Brings single terms to the spelling of InstrumentCharacteristicVocabulary, as with "Soundscapes"
// and "Soundscape". Terms without a row need no correction. The keys are exact, so "Hip Hop /
// Trap" matches only with its spaces.
const std::map<std::string, std::string>& CharacteristicCorrections()
{
    static const std::map<std::string, std::string> table = {
        {"Soundscapes", "Soundscape"}, {"Sequence", "Sequence/Loop"}, {"Overdrive", "Distorted"},
        {"Pop/Rock", "Pop"},           {"Hip Hop / Trap", "Hip Hop/Trap"},
        {"Aggressive", ""},            {"Arpeggio", ""},               {"Kick", ""},
        {"Synth Choir", ""},           {"Woodwind", ""},               {"Initial", ""},
        {"Long", ""},                  {"Phase", ""},                  {"Quiet", ""}};
    return table;
}

// Pairs of the older id and the one that takes its place. No second id appears as a first one, so
// one pass is enough and the order of the rows does not matter; a pair such as 28 to another id
// would create a chain from 16.
const std::vector<std::pair<uint32_t, uint32_t>>& SupersededInstrumentMap()
{
    static const std::vector<std::pair<uint32_t, uint32_t>> table = {{16, 28}, {18, 38}, {17, 59}, {7, 58}, {1, 60}};
    return table;
}

// The key is the instrument's mName from the catalogue, not its id, so renaming a row there
// changes the key here as well. The listed ids contain none of kEffectIds.
const std::map<std::string, std::pair<int32_t, int32_t>>& HostFxSelectorDefaults()
{
    static const auto table = [] {
        std::map<std::string, std::pair<int32_t, int32_t>> rows;
        // Both numbers come from the id and lie between 4 and 7. Id 22 gives 22 % 4 = 2 and (22 /
        // 4) % 4 = 1, so (6, 5); id 7 gives (7, 5).
        for (const int32_t id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 25, 26,
                                 27, 28, 34, 35, 36, 37})
            rows.emplace(InstrumentCatalogue()[id].mName, std::make_pair(4 + id % 4, 4 + (id / 4) % 4));
        return rows;
    }();
    return table;
}

// The codes are fixed keys and not positions: there is no 31, and the entries after the gap keep
// their numbers.
const std::map<int32_t, std::string>& PresetCheckMessages()
{
    static const std::map<int32_t, std::string> table = {
        {0, "Comment shoud start with a capital letter "},
        {1, "Comment shoud finish with '.'"},
        {2, "[Preset] invalid [( ] instead of [(]"},
        {3, "[Preset] invalid [ )] instead of [)]"},
        {4, "[Preset] name should not contain _"},
        {5, "[Preset] All word should start with a capital letter"},
        {6, "Pack name should not contain _"},
        {7, "Invalid Instrument Variation"},
        {8, "Invalid Factory for file"},
        {9, "Invalid Favorite for file"},
        {10, "Guideline"},
        {11, "All pack word should start with a capital letter"},
        {12, "Comment must have at least 20 characters"},
        {13, "No comments"},
        {14, "Pack name length should be"},
        {15, "Invalid Type"},
        {16, "Invalid Subtype"},
        {17, "Invalid Sound Designer"},
        {18, "Invalid Pack"},
        {19, "Invalid Styles"},
        {20, "Invalid PackName for file"},
        {21, "Invalid PresetName for file (does not match the filesystem)"},
        {22, "The sample used by the preset cannot be found on the filesystem"},
        {23, "The preset name shouldn't contain the word \"Moog\""},
        {24, "Invalid file"},
        {25, "Invalid Mode for Tonehall preset file"},
        {26, "Invalid PresetData Version for file"},
        {27, "Invalid PresetDataVersion for file"},
        {28, "Invalid Header Boost for file"},
        {29, "Invalid Metadata PlaylistPreset for file"},
        {30, "Invalid Instrument ID"},
        {32, "Error in algorithm"},
        {33, "Invalid Preset Data for file"},
        {34, "Preset's comment may contain spell errors"},
        {35, "Preset's name may contain spell errors"},
        {36, "Missing or Invalid instrument version"},
    };
    return table;
}

// Throws std::out_of_range for a code without a message, 31 for example. The reference points into
// the static table, so it stays valid.
const std::string& PresetCheckMessage(int32_t code)
{
    return PresetCheckMessages().at(code);
}

// The rules are data only, in one list for each kind of change, with the instrument id and, in
// many rows, version limits beside the parameter names. Version limits are texts, and plain string
// order is not version order: "1.10.0" sorts before "1.9.0". The parameter names have to match the
// keys stored in presets letter for letter.
const MigrationRules& PresetMigrationRules()
{
    static const MigrationRules rules = [] {
        MigrationRules r;
        r.mGrids = {{25, "Algorithm", 32, 31}};
        // Read as factor and offset, 2 and -0.5 keep 0.5 where it is and carry 0.25 to 0 and 0.75
        // to 1. The noise rows use 2 and 0, so 0.5 becomes 1. Each slot and each FX unit needs its
        // own row, as the names are written out in full.
        r.mAffines = {
            {51, "", "0.90.1.B", "FX1_Compressor_InputGain", 2.f, -0.5f, false},
            {51, "", "0.90.1.B", "FX2_Compressor_InputGain", 2.f, -0.5f, false},
            {51, "", "0.90.1.B", "FX3_Compressor_InputGain", 2.f, -0.5f, false},
            // Up to 1.0.9 this instrument kept the part noise on half the range.
            {kOwnInstrumentId, "1.0", "1.0.9", "_Slot1_noise_level", 2.f, 0.f, true},
            {kOwnInstrumentId, "1.0", "1.0.9", "_Slot2_noise_level", 2.f, 0.f, true},
        };
        r.mCurves = {{51, "", "0.90.5.B", "Vibrato_Depth", 1.f, 0.f, true}};
        // Ids 60 and 1 share a row because SupersededInstrumentMap leads from 1 to 60, and both
        // use the same macro names. The macros and their "_Name" entries are listed apart, just as
        // a preset keeps numbers and texts in separate maps.
        r.mRenames = {
            {{60, 1},
             "4.90.0",
             true,
             {{"Macro1", "__Macro1"}, {"Macro2", "__Macro2"}, {"Macro3", "__Macro3"}, {"Macro4", "__Macro4"}},
             {{"Macro1_Name", "__Macro1_Name"},
              {"Macro2_Name", "__Macro2_Name"},
              {"Macro3_Name", "__Macro3_Name"},
              {"Macro4_Name", "__Macro4_Name"}}},
            // The master volume was renamed in 1.1.0.
            {{kOwnInstrumentId}, "1.0.9", false, {{"master_vol", "master_volume"}}, {}},
        };
        // About 0.597. Shared by the four filter rows below so that they write exactly the same
        // float.
        constexpr float kFilterInput = 95.f / 159.f;
        // Each row gives an instrument, the values to test and the values to write. Instrument 12
        // with "Resonator Mode" at 0, for example, gets its three cutoffs at 0.83 and gains of 1,
        // 0 and 0. The four filter rows carry the same number 1 after their values and compete, so
        // their order decides which one applies. The SELECT_FILTRE1 list stands in a different
        // position for FM1 than for RM1, and the empty braces hold that place. Some rows overwrite
        // the value they test, such as "Equalizer Low Shelf Active" from 0 to 1, so they no longer
        // match afterwards.
        r.mConditionals = {
            // Filter input defaults: the first matching line only.
            {2, {{"IN_FM2_FILTRE1", 0.f}}, {{"IN_FM2_FILTRE1", kFilterInput}, {"AMOUNT_FM2_FILTRE1", 0.5f}}, 1},
            {2, {{"IN_FM3_FILTRE1", 0.f}}, {{"IN_FM3_FILTRE1", kFilterInput}, {"AMOUNT_FM3_FILTRE1", 0.5f}}, 1},
            {2,
             {{"IN_FM1_FILTRE1", 0.f}},
             {{"IN_FM1_FILTRE1", kFilterInput}, {"AMOUNT_FM1_FILTRE1", 0.5f}},
             1,
             {},
             {{"SELECT_FILTRE1", {0.f, 1.f}}}},
            {2,
             {{"IN_RM1_FILTRE1", 0.f}},
             {{"IN_RM1_FILTRE1", kFilterInput}, {"AMOUNT_RES_FILTRE1", 0.5f}},
             1,
             {{"SELECT_FILTRE1", {0.f, 1.f}}}},
            {2,
             {{"TRANCHE2U_4", 1.f}},
             {{"TRANCHE2U_4", 0.5f}},
             0,
             {},
             {{"TRANCHE2U_1", {0.5f}}, {"TRANCHE2U_2", {0.5f}}, {"TRANCHE2U_3", {0.5f}}}},
            {11, {{"Tremolo On/Off", 0.f}}, {{"Tremolo Depth", 0.f}, {"Tremolo Rate", 0.f}}},
            {11, {{"Vibrato On/Off", 0.f}}, {{"Vibrato Depth", 0.f}, {"Vibrato Rate", 0.f}}},
            {12,
             {{"Resonator Mode", 0.f}},
             {{"Resonator Cutoff 1", 0.83f},
              {"Resonator Cutoff 2", 0.83f},
              {"Resonator Cutoff 3", 0.83f},
              {"Resonator Gain 1", 1.f},
              {"Resonator Gain 2", 0.f},
              {"Resonator Gain 3", 0.f}}},
            {13,
             {{"Vibrato_Amp", 0.f}, {"Voice1_Osc1_Vibrato", 0.f}, {"Voice1_Osc2_Vibrato", 0.f},
              {"Voice1_Filter_Vibrato", 0.f}},
             {{"Voice1_Osc1_Vibrato", 1.f}, {"Voice1_Osc2_Vibrato", 1.f}, {"Voice1_Filter_Vibrato", 1.f}}},
            {14, {{"Tremolo On/Off", 0.f}}, {{"Tremolo Rate", 0.f}, {"Tremolo Ratio", 0.f}}},
            {14, {{"AR Env On/Off", 0.f}}, {{"AR Env Attack", 0.f}, {"AR Env Release", 0.f}}},
            {15, {{"Partial Modulation 1", 0.f}, {"Index Envelope Sustain 1", 0.f}}, {{"Index Envelope Sustain 1", 1.f}}},
            {15, {{"Partial Modulation 2", 0.f}, {"Index Envelope Sustain 2", 0.f}}, {{"Index Envelope Sustain 2", 1.f}}},
            {28,
             {{"Equalizer Low Shelf Active", 0.f}},
             {{"Equalizer Low Shelf Active", 1.f}, {"Equalizer Low Shelf Gain", 0.5f}}},
            {28,
             {{"Equalizer High Shelf Active", 0.f}},
             {{"Equalizer High Shelf Active", 1.f}, {"Equalizer High Shelf Gain", 0.5f}}},
            {38, {{"Chorus Upper", 0.f}}, {{"Organ Chorus Type", 0.f}}},
            {59, {{"Preamp Vibrato On", 0.f}}, {{"Preamp Vibrato Intensity", 0.f}, {"Preamp Vibrato Speed", 0.5f}}},
        };
        // The pairs of texts are the start and end of a parameter name, with the number of the
        // modulation between them. The NaN in the row of instrument 3 is unequal to every number
        // and to itself, so a comparison with == against it can never match; replacing it with an
        // ordinary value such as 0 would make matches possible.
        r.mRoutes = {
            {3, 8, {"MODULATION0", "_INPUT"}, {"MODULATION0", "_AMOUNT"}, {"MODULATION0", "_OUTPUT"},
             8.f / 15.f, 11.f / 35.f, {}, std::numeric_limits<float>::quiet_NaN(), 0.8f, true,
             8.f / 15.f, 0.5f, 11.f / 35.f},
            {8, 8, {"Modulation ", " Source"}, {"Modulation ", " Amount"}, {"Modulation ", " Destination"},
             0.875f, 4.f / 13.f,
             {{"VCF Modulation Source", 0.5f}, {"VCF Modulation Source", 1.f}, {"VCO1 Modulation Source", 1.f},
              {"VCO2 Modulation Source", 1.f}},
             1.f, 0.f, false, 1.f, 0.5f, 4.f / 13.f},
        };
        r.mSequencers = {
            {36, kFactoryBank, "GroupModulations_Src", "_Out", "_Amount", 6, 4,
             {"GroupModulations_StepSeq_StepVal", ""}, 32, 0.5f, "Sequencer_KeyboardTranspose", 1.f,
             {"Param", "_ModDest"}, 2.f / 23.f, 2, 0.501f},
        };
        r.mMappedRanges = {{38, "2.1.1.B", 369, 386}, {4, "3.5.1.B", 1004, 1009}, {11, "2.5.1.B", 108, 132},
                           {27, "1.5.1.B", 254, 256}};
        // Gives 24 numbers, 18 apart: 10448, 10466 and so on up to 10448 + 18 * 23 = 10862.
        std::vector<uint32_t> every18;
        for (uint32_t j = 0; j < 24; ++j)
            every18.push_back(10448 + 18 * j);
        // Gives 36 numbers in 12 runs of three, each run starting 9 after the one before: 10444 to
        // 10446, then 10453 to 10455, up to 10543 to 10545.
        std::vector<uint32_t> groups;
        for (uint32_t g = 0; g < 12; ++g)
            for (uint32_t k = 0; k < 3; ++k)
                groups.push_back(10444 + 9 * g + k);
        // Both generated lists are copied into their rows, so they have to be complete by this
        // point. Instrument 52 has two rows, which means that the id alone does not identify a
        // row; the macro name is needed too.
        r.mMacroInternals = {
            {25, "1.8.0.B", "Macro1", {11390}, 0},
            {36, "1.4.0.B", "Macro4", {11030, 11031, 11032, 11033}, 20},
            {15, "2.8.0.B", "Macro3", {10514}, 0},
            {35, "1.4.0.B", "Macro3", every18, 6},
            {52, "1.1.1.B", "Macro1", {10566, 10567, 10579}, 0},
            {52, "1.1.1.B", "Macro4", groups, 22},
        };
        // One pair of version limits, the lower first, held in members of their own and without an
        // instrument id beside them.
        r.mFxMixFrom = "5.4.1.B";
        r.mFxMixTo = "5.4.3.B";
        return r;
    }();
    return rules;
}

}  // namespace Quarvin::JuceQuarvinLib
