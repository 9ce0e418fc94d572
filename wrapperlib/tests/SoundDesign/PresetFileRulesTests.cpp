// The preset file and metadata rules as a table on in-memory presets.

#include "SoundDesign/PresetFileRules.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Checks the rules for preset metadata and for instrument variations on presets in memory. The
// first table changes a good preset, runs CheckPresetFileRules and compares the complete list of
// findings, so an extra result fails a case just as a lacking one does. Two single tests look at
// what the table leaves out: message texts, comment trimming, the modified mark and independence
// between runs. The last table calls CheckInstrumentVariation directly, which also reaches the
// parts of a multi by slot number. MicPiano serves both tables, HostMulti only the second.
struct RuleCase
{
    const char* mName;
    std::function<void(PresetData&)> mChange;
    // "E<type>" for errors, "W<type>" for warnings, in container order.
    std::vector<std::string> mExpected;
    // A case that renames the pack has to list the new name here, or an E18 would join its
    // findings: "Night_Pads" is expected to give E6 alone.
    std::vector<std::string> mAllowedPacks = {"Night Pads"};
};

void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.mName;
}

// Writes one code per result, not per type, so two results of one type appear as "E19", "E19".
// Errors come first, then warnings, each by ascending type.
std::vector<std::string> Findings(const PresetCheckResultContainer& errors, const PresetCheckResultContainer& warnings)
{
    std::vector<std::string> found;
    for (const auto& [type, results] : errors.mResults)
        for (std::size_t i = 0; i < results.size(); ++i)
            found.push_back("E" + std::to_string(type));
    for (const auto& [type, results] : warnings.mResults)
        for (std::size_t i = 0; i < results.size(); ++i)
            found.push_back("W" + std::to_string(type));
    return found;
}

class PresetFileRulesTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(PresetFileRulesTest, ReportsExactlyTheBrokenRules)
{
    PresetData preset = GoodPreset("Soft Choir");
    GetParam().mChange(preset);
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetFileRules(errors, warnings, preset, GetParam().mAllowedPacks, 3, modified);
    EXPECT_EQ(Findings(errors, warnings), GetParam().mExpected);
}

const auto kNothing = [](PresetData&) {};

// An instrument of the tables with a variation selector (two models).
void MicPiano(PresetData& p)
{
    p.mId.mInstrumentId = 28;
    p.mId.mVariationIndex = 0;
    // The demo instrument's selector has no place in a piano; the piano's own selector takes over
    // on the next line.
    p.mValues.erase("SYNTH_MODE");
    p.mValues["Mic Setup Type"] = 0.f;
}

// Limits are pinned from both sides. A comment is measured after trimming: " Short but complete. "
// has 19 characters left and gives W12, while "Short but completed." has 20 and passes. A trimmed
// comment of one character counts as missing and gives W13 without an additional W12. Pack names
// may have 22 characters, and 23 give E14. For words, "d'Or" passes but "dOr" gives E5. Test names
// come from the first column, so the entries have to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, PresetFileRulesTest,
    ::testing::Values(
        RuleCase{"good", kNothing, {}},
        RuleCase{"superseded_instrument_is_skipped",
                 [](PresetData& p) {
                     // The values that follow would break several rules for a current instrument;
                     // the empty expectation shows that none of them is applied to this one.
                     p.mId.mInstrumentId = 16;
                     p.mId.mIsFactory = false;
                     p.mId.mName = "bad_name";
                     p.mId.mComment = "";
                 },
                 {}},
        RuleCase{"user_and_favourite", [](PresetData& p) { p.mId.mIsFactory = false, p.mId.mIsFavorite = true; },
                 {"E8", "E9"}},
        RuleCase{"host_multi_in_single_mode",
                 [](PresetData& p) {
                     p.mId.mInstrumentId = 60;
                     p.mValues.clear();
                 },
                 {"E25"}},
        RuleCase{"variation_agrees", MicPiano, {}},
        RuleCase{"variation_index_disagrees", [](PresetData& p) { MicPiano(p), p.mId.mVariationIndex = 1; }, {"E7"}},
        RuleCase{"variation_parameter_missing", [](PresetData& p) { MicPiano(p), p.mValues.erase("Mic Setup Type"); },
                 {"E7"}},
        RuleCase{"variation_value_not_a_number",
                 [](PresetData& p) {
                     // MicPiano has to run first, since it writes 0 to the same parameter. Every
                     // ordered comparison with NaN is false, so a range test alone could let it
                     // pass; the case expects a finding.
                     MicPiano(p);
                     p.mValues["Mic Setup Type"] = std::numeric_limits<float>::quiet_NaN();
                 },
                 {"E7"}},
        // The demo instrument's model selector: a preset without it names no model.
        RuleCase{"demo_instrument_without_selector", [](PresetData& p) { p.mValues.erase("SYNTH_MODE"); }, {"E7"}},
        RuleCase{"demo_instrument_vs_model", [](PresetData& p) { p.mValues["SYNTH_MODE"] = 0.9f, p.mId.mVariationIndex = 2; },
                 {}},
        RuleCase{"unknown_type", [](PresetData& p) { p.mId.mType = "Weird"; }, {"E15"}},
        RuleCase{"subtype_of_another_type", [](PresetData& p) { p.mId.mSubtype = "Kick"; }, {"E16"}},
        RuleCase{"template_without_subtype", [](PresetData& p) { p.mId.mType = "Template", p.mId.mSubtype = ""; },
                 {}},
        RuleCase{"unknown_sound_designer", [](PresetData& p) { p.mId.mSoundDesigner = "Nobody"; }, {"E17"}},
        RuleCase{"demo_factory_designer", [](PresetData& p) { p.mId.mSoundDesigner = "M. Okafor"; }, {}},
        RuleCase{"default_must_be_an_empty_template",
                 [](PresetData& p) {
                     // The name alone brings in stricter rules: the good preset's type, its
                     // subtype and a style that is accepted elsewhere are now errors, one each.
                     p.mId.mName = "Default";
                     p.mId.mCharacteristics["Styles"] = {"Warm"};
                 },
                 {"E15", "E16", "E19"}},
        RuleCase{"default_template_passes",
                 [](PresetData& p) {
                     p.mId.mName = "Default";
                     p.mId.mType = "Template";
                     p.mId.mSubtype = "";
                 },
                 {}},
        RuleCase{"pack_not_selected", [](PresetData& p) { p.mId.mPackName = "Other Pack"; }, {"E18"}},
        RuleCase{"instrument_22_in_its_own_pack",
                 [](PresetData& p) {
                     p.mId.mInstrumentId = 22;
                     // The pack isn't in the allowed list, which still holds only "Night Pads",
                     // yet instrument 22 may use it.
                     p.mId.mPackName = "Chromval 3.0";
                 },
                 {}},
        RuleCase{"bad_styles_one_result_each",
                 [](PresetData& p) {
                     // "Nope" and the entry under "Colours" give one result each; "Warm" and the
                     // empty list give none.
                     p.mId.mCharacteristics["Styles"] = {"Warm", "Nope"};
                     p.mId.mCharacteristics["Colours"] = {"Red"};
                     p.mId.mCharacteristics["Empty"] = {};
                 },
                 {"E19", "E19"}},
        RuleCase{"blank_comment_only_no_comment", [](PresetData& p) { p.mId.mComment = "  x  "; }, {"W13"}},
        RuleCase{"nineteen_characters", [](PresetData& p) { p.mId.mComment = " Short but complete. "; }, {"W12"}},
        RuleCase{"twenty_characters", [](PresetData& p) { p.mId.mComment = "Short but completed."; }, {}},
        RuleCase{"comment_lower_case_and_open_end",
                 [](PresetData& p) { p.mId.mComment = "a warm choir pad that opens slowly"; }, {"W0", "W1"}},
        RuleCase{"comment_starting_with_a_digit", [](PresetData& p) { p.mId.mComment = "808 style choir pad, warm!"; },
                 {}},
        RuleCase{"pack_small_word_passes", [](PresetData& p) { p.mId.mPackName = "Pads of 2 Nights"; }, {},
                 {"Pads of 2 Nights"}},
        RuleCase{"pack_lower_case_word", [](PresetData& p) { p.mId.mPackName = "Night pads"; }, {"E11"},
                 {"Night pads"}},
        RuleCase{"pack_underscore", [](PresetData& p) { p.mId.mPackName = "Night_Pads"; }, {"E6"}, {"Night_Pads"}},
        RuleCase{"pack_of_22_characters", [](PresetData& p) { p.mId.mPackName = "Twenty Two Characters."; }, {},
                 {"Twenty Two Characters."}},
        RuleCase{"pack_of_23_characters", [](PresetData& p) { p.mId.mPackName = "Twenty Three Characters"; },
                 {"E14"}, {"Twenty Three Characters"}},
        RuleCase{"reserved_word", [](PresetData& p) { p.mId.mName = "Big MOOG Bass"; }, {"E23"}},
        RuleCase{"reserved_word_exempt_name", [](PresetData& p) { p.mId.mName = "Moogle Bells"; }, {}},
        RuleCase{"blank_after_parenthesis", [](PresetData& p) { p.mId.mName = "Pad ( Soft)"; }, {"E2"}},
        RuleCase{"blank_before_parenthesis", [](PresetData& p) { p.mId.mName = "Pad (Soft )"; }, {"E3"}},
        RuleCase{"underscore_and_lower_word", [](PresetData& p) { p.mId.mName = "soft_Pad"; }, {"E4", "E5"}},
        RuleCase{"allowed_word_forms", [](PresetData& p) { p.mId.mName = "Pad w Choir wStrings d'Or '80s (Soft) a"; },
                 {}},
        RuleCase{"d_followed_by_a_letter", [](PresetData& p) { p.mId.mName = "Pad dOr"; }, {"E5"}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.mName); });

TEST(PresetFileRules, MessagesTrimmingAndModifiedMark)
{
    PresetData preset = GoodPreset("Soft Choir");
    preset.mId.mPackName = "Other";
    preset.mId.mType = "Weird";
    // The blanks around this text are what gets trimmed, and the changed comment is what sets the
    // modified mark.
    preset.mId.mComment = "  Trimmed comment that is long enough.  ";
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetFileRules(errors, warnings, preset, {"Night Pads"}, 4, modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(preset.mId.mComment, "Trimmed comment that is long enough.");
    EXPECT_EQ(errors.mResults[InvalidPack][0].mMessage, "Other for file Solvane X3/Factory/Other/Soft Choir");
    EXPECT_EQ(errors.mResults[InvalidType][0].mMessage, "Invalid Type Weird for file Solvane X3/Factory/Other/Soft Choir");
    EXPECT_EQ(errors.mResults[InvalidPack][0].mPresetIndex, 4);
}

// Packs allowed in one run are not allowed in the next.
TEST(PresetFileRules, AllowedPacksDoNotCarryOverToALaterRun)
{
    PresetData preset = GoodPreset("Soft Choir", "Earlier Pack");
    // Instrument 22 has an exemption for its own pack, which must not extend to packs allowed in
    // an earlier call.
    preset.mId.mInstrumentId = 22;
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    bool modified = false;
    CheckPresetFileRules(errors, warnings, preset, {"Earlier Pack"}, 0, modified);
    EXPECT_EQ(errors.mResults.count(InvalidPack), 0u);
    // Same containers, different list: the count rises from 0 to 1 only if the second call judges
    // by its own argument.
    CheckPresetFileRules(errors, warnings, preset, {"Night Pads"}, 0, modified);
    EXPECT_EQ(errors.mResults.count(InvalidPack), 1u);
}

struct VariationCase
{
    const char* mName;
    std::function<void(PresetData&)> mChange;
    // 0 is the preset's own instrument, 1 and 2 are the parts of a multi. Another number has
    // nothing to compare and passes, as slot 5 does with index 9.
    int mSlot;
    bool mPasses;
};

class InstrumentVariationTest : public ::testing::TestWithParam<VariationCase>
{
};

// A multi of the host with both parts set: two pianos, part 1 on its second model.
PresetData HostMulti()
{
    PresetData preset = GoodPreset("Two Parts");
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = 1;
    preset.mId.mInstrumentPart1 = 28;
    preset.mId.mInstrumentPart2 = 28;
    // The variation of a part is held in three places that must agree: here, in the child and, as
    // a value, in the slot's selector. Part 1 has index 1, child index 1 and selector 0.6, the
    // second of two models. The table breaks this agreement once in a child and once in a stored
    // index.
    preset.mId.mInstrumentPart1VariationIdx = 1;
    preset.mId.mInstrumentPart2VariationIdx = 0;
    preset.mValues["_Slot1_Mic Setup Type"] = 0.6f;
    preset.mValues["_Slot2_Mic Setup Type"] = 0.f;
    preset.mChildren.resize(2);
    preset.mChildren[0].mVariationIndex = 1;
    preset.mChildren[1].mVariationIndex = 0;
    return preset;
}

TEST_P(InstrumentVariationTest, AgreesWithTheVariationParameter)
{
    PresetData preset = GoodPreset("Soft Choir");
    GetParam().mChange(preset);
    EXPECT_EQ(CheckInstrumentVariation(preset, GetParam().mSlot), GetParam().mPasses);
}

// Selector value 1 is the top of the range and has to give index 1, the last of two models, not 2.
// Instrument 26 passes without its parameter, whereas the piano of the first table fails without
// its own.
INSTANTIATE_TEST_SUITE_P(
    Slots, InstrumentVariationTest,
    ::testing::Values(
        VariationCase{"own_instrument", [](PresetData&) {}, 0, true},
        VariationCase{"last_variation_clamped", [](PresetData& p) { MicPiano(p), p.mValues["Mic Setup Type"] = 1.f, p.mId.mVariationIndex = 1; }, 0, true},
        VariationCase{"no_variations_instrument", [](PresetData& p) { p.mId.mInstrumentId = 3; }, 0, true},
        VariationCase{"unknown_slot", [](PresetData& p) { p.mId.mVariationIndex = 9; }, 5, true},
        VariationCase{"instrument_26_without_parameter", [](PresetData& p) { p.mId.mInstrumentId = 26; }, 0, true},
        VariationCase{"multi_part_agrees_with_child", [](PresetData& p) { p = HostMulti(); }, 1, true},
        VariationCase{"multi_part_child_disagrees", [](PresetData& p) { p = HostMulti(), p.mChildren[0].mVariationIndex = 0; }, 1, false},
        // A multi whose part identities are missing fails rather than reading past them.
        VariationCase{"multi_without_children", [](PresetData& p) { p = HostMulti(), p.mChildren.clear(); }, 2, false},
        VariationCase{"multi_part_stored_index_disagrees", [](PresetData& p) { p = HostMulti(), p.mId.mInstrumentPart2VariationIdx = 1; }, 2, false}),
    [](const ::testing::TestParamInfo<VariationCase>& info) { return std::string(info.param.mName); });

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
