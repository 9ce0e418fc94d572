/*
 * Holds the demo instrument's own XML files to what the engine and the host side expect of them.
 * The fixture reads the main file and the two part files into slots 0 to 2 and puts one proxy over
 * them, through which the tests find parameters by slot and name. These tests pin the counts, the
 * ids, the binding to the engine's parameter table and the conversion of values. One test needs no
 * loading: it searches the XML text for the attributes the reader knows. A parameter added to a
 * demo file therefore has to be matched in the counts and, where it moves others, in the ids.
 */
#include "ContentLoaderFixture.h"

#include "Params/VstParam.h"
#include "QuarvinProcessor/ContentLoaderDetail.h"
#include "engine/src/EngineParameters.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace ContentLoaderTests;

namespace
{
class DemoInstrument : public ContentLoaderTest
{
protected:
    void SetUp() override
    {
        ContentLoaderTest::SetUp();
        // The order of the three reads matters: processors are numbered as they are registered,
        // and the tests below rely on main, part1 and part2 being 0, 1 and 2. A failed read is a
        // fatal failure in the set-up, so GoogleTest does not go on to the test body.
        ASSERT_EQ(Read(ResourcesFolder() / "Solvane X3.xml", 0), 1) << Log();
        ASSERT_EQ(Read(ResourcesFolder() / "Solvane X3 Part1.xml", 1), 1) << Log();
        ASSERT_EQ(Read(ResourcesFolder() / "Solvane X3 Part2.xml", 2), 1) << Log();
        mProxy = std::make_unique<InstrumentParamDescProxy>(3);
        // Slots and tables are numbered separately, so each part's slot is tied to the table its
        // file was read into. Here the two numbers are the same.
        mProxy->SetInstrumentIndexForSlot(1, 1);
        mProxy->SetInstrumentIndexForSlot(2, 2);
    }

    // A host parameter built from a descriptor, as the controller does.
    std::unique_ptr<VstParam> MakeVstParam(uint32_t slot, const std::string& name)
    {
        // The id given to the parameter is the proxy's, which includes the slot, and not the index
        // inside the slot's own table.
        const uint32_t id = mProxy->GetParamId(slot, name).value_or(kInvalidParamId);
        const ParamDescriptor& d = mProxy->GetDescriptor(id);
        return std::unique_ptr<VstParam>(new VstParam(id, d.mIsList, d.mDisplayName, d.mUnit,
                                                                static_cast<int32_t>(d.mVstFlags),
                                                                d.mDefaultValue.GetFloat(), &d.GetItems(),
                                                                d.mVstUnitId, d.mMapping));
    }

    std::unique_ptr<InstrumentParamDescProxy> mProxy;
};
} // namespace

// Parameter attributes the reader knows and no demo file gives, each with
// the reason the demo has no use for it.
const std::map<std::string, std::string, std::less<>> kParamAttributesNotInTheDemo = {
    {"processor_instance", "every demo file declares the one processor its parameters belong to, which is what the "
                           "reader gives them unasked: naming it changes nothing, and naming another file's processor "
                           "would cut the parameter off, as a slot's parameters reach only the slot's active "
                           "processor (ProcessDataManager's SetUpParams)"},
    {"sendatendloading", "the reader accepts the name and sets nothing: there is no field or step of the product it "
                         "could change"},
    {"second_name", "nothing in the product reads the second name"},
    {"hide-on-mono", "the reader sets the flag and no step of the product reads it; the instrument has no mono "
                     "mode either (no \"Mono\", \"MonoInput\" or \"MonoOutput\" parameter for SetMonoMode to "
                     "set, one stereo output)"},
    {"part_number", "the demo's part copy and reset ask for each part's own slot, which the number would only repeat"},
    {"vstunitid", "initialize declares two units, the root (0, every parameter's unit by default) and 1 "
                  "\"Program\", which owns the program list; any other id names a unit the host is never told of, "
                  "and unit 1 is for the program list's program change parameters (see isprogramchange)"},
    {"isprogramchange", "the built-in VST_ProgramChange_0 to 15 of the program unit take each channel's program "
                        "change; a host change of a program change parameter selects a preset for the channel id - "
                        "id of VST_ProgramChange_0, and every file parameter comes before the built-ins, so it has "
                        "no channel (setParamNormalized takes it for a plain value); a part's would not reach the "
                        "host (parts publish no program change parameter)"},
    {"map_assignable", "the one mappable it could be taken off is the hardware knob, and the host lists that knob "
                       "under the name of what it drives (MidiLearn.TheHardwareKnobShowsWhatItDrives): with \"0\" a "
                       "musician's automation of that entry would move nothing (only the pad's controller 75 would), "
                       "and hiding it from the host means moving it after the read-only peak, which moves the host ids "
                       "of Mapped Control and Bypass that host projects keep; the macros and the mapped control are "
                       "there for the host to automate"},
    {"savedinpresetifuserchangemacro", "it means something on the macros' mapping parameters alone, which a saved "
                                       "sound then leaves out while the mapping manager's edited mark is clear; "
                                       "SelectSlot sets that mark from the slots it visits only, so after a "
                                       "selection that visited part 1 alone (a single-part sound of the host "
                                       "instrument) the main slot's macros in use would be left out of the next "
                                       "saved sound, and its load would give the instrument's default macros in "
                                       "their place"},
};

TEST(DemoParameterAttributes, EveryAttributeTheReaderKnowsIsGivenByADemoFile)
{
    // The XML files are joined into one text because it does not matter which of them gives an
    // attribute, only that one does. Included files in subfolders count too, thanks to the
    // recursive walk.
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(ResourcesFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    const auto given = [&text](std::string_view name) {
        // The white space before the name and the =" after it keep one attribute from being found
        // inside another: without the first, name would be found in second_name.
        for (const char* before : {" ", "\n", "\t"})
            if (text.find(before + std::string(name) + "=\"") != std::string::npos)
                return true;
        return false;
    };
    std::string missing, givenAfterAll;
    for (const std::string_view name : Quarvin::WrapperLib::ContentLoaderDetail::ParamAttributeNames())
    {
        // The list is declared with std::less<>, which lets it be searched by string_view without
        // building a string.
        const bool listed = kParamAttributesNotInTheDemo.find(name) != kParamAttributesNotInTheDemo.end();
        // The check works both ways. An attribute that no file gives must have its reason in the
        // list, and an entry for an attribute that a file does give is out of date. Both kinds are
        // collected first, so that one run names each of them.
        if (!given(name) && !listed)
            missing += "\n  " + std::string(name);
        else if (given(name) && listed)
            givenAfterAll += "\n  " + std::string(name);
    }
    EXPECT_EQ(missing, "") << "parameter attributes no demo file gives:";
    EXPECT_EQ(givenAfterAll, "") << "given now, take them off the list:";
}

// The LFO's trace is the one engine display whose window the next one
// replaces: only it may lose a message when its slot's arena is full.
TEST_F(DemoInstrument, OnlyTheLfoTraceMayLoseMessagesFromTheEngine)
{
    // The flag must be there on both parts' traces, and the scan below then makes sure that no
    // parameter of another name has it in the three slots, host or internal.
    for (uint32_t slot : {1u, 2u})
    {
        const auto trace = mProxy->GetParamId(slot, "LFO Trace");
        ASSERT_TRUE(trace.has_value()) << slot;
        EXPECT_TRUE(mProxy->GetDescriptor(*trace).mCanLoseMessageFromProcessor) << slot;
    }
    // Names are gathered in a string so that a failure shows which parameters have the flag, not
    // just that one does.
    std::string others;
    for (uint32_t slot = 0; slot < 3; ++slot)
        for (const ParamDescRange& range : {mProxy->GetVstParamRange(slot), mProxy->GetInternalParamRange(slot)})
            for (const ParamDescriptor& d : range)
                if (d.mCanLoseMessageFromProcessor && d.mName != "LFO Trace")
                    others += " " + d.mName;
    EXPECT_EQ(others, "");
}

TEST_F(DemoInstrument, ProcessorsAndCountsPerSlot)
{
    const ProcessorDescriptors* processors = ProcessorDescriptors::GetInstance();
    // Three files are read but four processors are registered: the main one, one for each part and
    // the second engine, whose id 3 puts it after the three that the slots use by default.
    ASSERT_EQ(processors->Size(), 4u);
    EXPECT_EQ(processors->GetMainProcessor().mProcessorInstanceName, "main");
    EXPECT_EQ(processors->GetDescriptor(0).mType, "./libsolvanex3engine.so");
    EXPECT_EQ(processors->GetDescriptor(2).mProcessorInstanceName, "part2");
    // The second engine, which a part switches to when a preset names its instrument.
    EXPECT_EQ(processors->GetDescriptor(3).mProcessorInstanceName, "fm");
    EXPECT_EQ(processors->GetDescriptor(3).mType, "./libsolvanex3fm.so");

    struct Count
    {
        // The counts are kept as sums so that a group of parameters can be added or taken out as
        // one term. In slot 0 the host terms before 2161 make 108, the id of VST_ProgramChange_0
        // in the next test, and 2161 is the number of built-in parameters. In the parts the
        // built-in term is 81, and the others make 203, which is where their VST_ProgramChange_0
        // stands. 8 * 4 * 13 is eight macros with four targets of 13 parameters each.
        uint32_t slot;
        uint32_t vst;
        uint32_t internal;
    } counts[] = {{0, 21 + 31 + 4 + 14 + 8 + 7 + 2 + 4 + 2 + 1 + 14 + 2161, 252 - 8 + 8 * 4 * 13 + 5 + 2 + 56 + 2 + 2 + 8 + 2 + 2 + 8 + 2 + 1 + 1 + 2 + 3 + 3 + 2 + 5 + 3 + 1 + 1 + 2 + 1 + 1 + 1 + 2 + 4 + 2 + 1 + 2 + 1},
                  {1, 40 + 2 + 2 + 6 + 8 + 5 + 81 + 20 + 17 + 1 + 1 + 30 + 2 + 4 + 3 + 5 + 16 + 3 + 12 + 4 + 12 + 1 + 2 + 7, 11 + 56 + 128 + 2 + 4 + 2 + 1 + 3 + 2 + 2 + 1 + 6 + 3 + 8 + 4 + 4 + 17 + 2 + 128 + 12 + 12 + 1 + 1 + 1 + 2 + 8 + 8 * 4 * 13},
                  {2, 40 + 2 + 2 + 6 + 8 + 5 + 81 + 20 + 17 + 1 + 1 + 30 + 2 + 4 + 3 + 5 + 16 + 3 + 12 + 4 + 12 + 1 + 2 + 7, 11 + 56 + 128 + 2 + 4 + 2 + 1 + 3 + 2 + 2 + 1 + 6 + 3 + 8 + 4 + 4 + 17 + 2 + 128 + 12 + 12 + 1 + 1 + 1 + 2 + 8 + 8 * 4 * 13}};
    for (const auto& c : counts)
    {
        EXPECT_EQ(mProxy->GetNbVstParams(c.slot), c.vst) << c.slot;
        EXPECT_EQ(mProxy->GetNbInternalParams(c.slot), c.internal) << c.slot;
    }
    // The controller helpers come last, after the file's 108 parameters and the 81 other built-in
    // ones, so the first of them is number 189.
    EXPECT_EQ(mProxy->GetFirstMIDICCHelperVstIndex(0), 21u + 31u + 4u + 14u + 8u + 7u + 2u + 4u + 2u + 1u + 14u + 81u);
    EXPECT_EQ(Table(0).mContentsVersionMinor, 1);
}

TEST_F(DemoInstrument, IdsReservedAndBuiltInParameters)
{
    // An id is the parameter's position in its slot's files plus 1000000 times the slot number, so
    // _Slot2_part_pan is position 33 of slot 2. The name prefix chooses the slot in the same way.
    // Internal ids count from 0x80000000 instead. Because ids follow position, a parameter
    // inserted among the earlier ones moves each id behind it, and host projects keep these ids;
    // new parameters therefore belong at the end of the file's own.
    struct Case
    {
        const char* name;
        uint32_t id;
    } ids[] = {{"master_volume", 0},
               {"part1_level", 1},
               {"part2_level", 2},
               {"Macro1", 3},
               {"fx_eq_on", 20},
               {"fx_board_on", 50},
               {"fx_cable_cutoff", 51},
               {"fx_mod_depth", 54},
               {"fx_tone_on", 55},
               {"fx_tone5_gain", 68},
               {"fx_gate_drive_lfo", 69},
               {"fx_gate_reverb_follower", 72},
               {"fx_tone_bands", 74},
               {"fx_stomp_2", 76},
               {"fx_comb_on", 77},
               {"fx_stomp_2_in", 83},
               {"fx_filter_mode", 84},
               {"fx_filter_slope", 85},
               {"fx_lowcut_freq", 86},
               {"fx_highcut_res", 89},
               {"Hardware Knob", 90},
               {"Mapped Control", 91},
               {"Bypass", 92},
               {"output_peak", 93},
               {"OnlySlot1_VST3_PitchBend", 94},
               {"OnlySlot2_VST3_CtrlAllSoundsOff", 107},
               {"VST_ProgramChange_0", 108},
               {"_Slot1_osc1_wave", 1000000},
               {"_Slot2_part_pan", 2000033},
               {"_Slot1_VST3_PitchBend", 1000034},
               {"_Slot1_drawbar_1", 1000048},
               {"_Slot2_drawbar_8", 2000055},
               {"_Slot1_velocity_curve_points", 1000080},
               {"_Slot2_velocity_curve_y8", 2000096},
               {"_Slot2_lfo_custom", 2000097},
               {"_Slot1_mseg_p1_time", 1000098},
               {"_Slot2_mseg_snap", 2000127},
               {"_Slot1_trem_wave", 1000128},
               {"_Slot2_trem_depth", 2000131},
               {"_Slot1_roll_on", 1000132},
               {"_Slot2_key_fade_high", 2000139},
               {"_Slot2_harm_16", 2000155},
               {"_Slot1_vec_on", 1000156},
               {"_Slot2_vec_y5", 2000167},
               {"_Slot2_shape_end", 2000171},
               {"_Slot1_penv_on", 1000172},
               {"_Slot2_penv_release_mode", 2000183},
               {"_Slot1_harm_solo", 1000184},
               {"_Slot1_lfo_symmetry", 1000185},
               {"_Slot2_lfo_fade", 2000190},
               {"_Slot1_VST_ProgramChange_0", 1000203},
               {"KeyboardNote1", 0x80000000u + 9 + 64 + 8 + 8 * 4 * 13 + 5 + 1}};
    for (const auto& c : ids)
    {
        uint32_t id = 0;
        // The result is checked as well as the id, because id starts at 0 and 0 is also the right
        // answer for master_volume.
        EXPECT_TRUE(mProxy->GetParamIdFromName(c.name, id)) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }

    uint32_t tableId = 0;
    // 64 is the MIDI controller number of the sustain pedal. As with the other controller lookup,
    // 0 means found, and the id handed back is an index into the slot's own table, not the proxy's
    // id.
    EXPECT_EQ(mProxy->GetReservedParamId(0, 64, tableId), 0);
    EXPECT_EQ(tableId, *mProxy->GetParamIndex(0, "VST3_CtrlSustainOnOff"));
    // With no flag set, the parameter is not offered to the host for automation, though it still
    // receives the controller.
    EXPECT_EQ(mProxy->GetDescriptor(0, tableId).mVstFlags, 0u);
    // The parts have their own sustain parameter, which the main one is passed on to.
    EXPECT_EQ(mProxy->GetReservedParamId(1, 64, tableId), 0);
    EXPECT_EQ(tableId, *mProxy->GetParamIndex(1, "VST3_CtrlSustainOnOff"));
    for (uint32_t table : {0u, 1u})
    {
        const ParamDescriptor& loading = ByName("PresetLoading", table);
        // A loading state belongs to the running session. It is kept out of both the saved state
        // and presets, and is ignored if a load brings a value for it.
        EXPECT_TRUE(loading.HasFlag(kIgnoreOnLoad));
        EXPECT_FALSE(loading.HasFlag(kSavedInState) || loading.HasFlag(kSavedInPreset));
    }

    const ParamDescriptor& macro = ByName("Macro3");
    EXPECT_EQ(macro.mSingleId, -1) << "a main macro belongs to no part";
    // Single ids count the parts from zero, so the second part has 1, while -1 means that a
    // parameter belongs to none.
    EXPECT_EQ(ByName("part2_level").mSingleId, 1);
    EXPECT_EQ(macro.mMappingFlags, kMappable | kMapAssignable);
    // A macro knows its targets by the name of the first one and their number, here Macro3_Mapped1
    // and 4. Each amount refers to the same first name and adds its own index from zero, so the
    // amount of the second target has index 1. Renaming the first target would break both links.
    EXPECT_EQ(macro.mMappingParamName, "Macro3_Mapped1");
    EXPECT_EQ(macro.mNbMapping, 4u);
    const ParamDescriptor& amount = ByName("Macro3_Mapped2_Amount");
    EXPECT_EQ(amount.mMappableParamName, "Macro3_Mapped1");
    EXPECT_EQ(amount.mMappingIndex, 1);
    EXPECT_EQ(ByName("Macro3_Mapped2").mMappingFlags, kMappingParam);
    EXPECT_EQ(ByName("MacroMap3Name").mDefaultValue.GetSize(), 32u);
    // Macros, their names, 13 parameters per macro target, the built-in mapped
    // controls' destinations, and the hardware knob and the mapped control.
    EXPECT_EQ(Table(0).GetMappingRoleParams().size(), 8u + 8u + 8u * 4u * 13u + 40u + 2u);
    // The knob and the mapped control are tied to the built-in destinations in the same manner, by
    // the name of number 0 of their group.
    EXPECT_EQ(ByName("Hardware Knob").mMappingParamName, "__HW_Mapped__0");
    EXPECT_EQ(ByName("Mapped Control").mMappingParamName, "__Mapped__0");

    EXPECT_EQ(ByName("GUI Visible").mProcessorId, 0u);
    EXPECT_EQ(ByName("PolyBudget", 1).mProcessorId, 1u); // a part's built-ins go to its own processor
    EXPECT_EQ(ByName("MPE_Aftertouch_0", 2).mProcessorId, 2u);
    EXPECT_TRUE(ByName("Layer Sample", 1).HasFlag(kAudioSampleObject));
    EXPECT_TRUE(ByName("Sample Folders", 2).HasFlag(kFileIndexer));
    std::set<std::string> prefFile;
    // The names are compared as a whole set, so a parameter that newly asks for the preference
    // file fails the test just as a lost one does.
    for (const auto& [id, d] : Table(0).GetPrefFileParams())
        prefFile.insert(d->mName);
    EXPECT_EQ(prefFile, (std::set<std::string>{"Show Tooltips", "MultiCore", "Reference Pitch", "Last Browsed Folder",
                                               "MIDI Channel", "MIDITakeOverMode", "TextToSpeech"}));
}

TEST_F(DemoInstrument, EngineParametersAreBoundToTheirProcessor)
{
    using namespace Solvane::Engine;
    // The walk goes over the engine's own table, so a parameter added to the engine but not to the
    // demo files fails here. Parameters that only the demo files have are not looked at.
    for (const ParamRange& param : kParamRanges)
    {
        const std::string name = param.mName;
        // The names listed here belong to the main processor and are looked for in slot 0 only.
        // The others must exist in both parts, since each part has an engine of its own.
        const bool mainParam = name == "part1_level" || name == "part2_level" || name == "master_volume" ||
                               name == "output_peak" || name == "describe_request" || name == "describe_answer" ||
                               name == "played_freqs" || name == "mix_mode" || name == "synth_mode";
        // The MIDI controller parameters keep the names the shell reserves for them.
        const std::map<std::string, std::string> controllers = {{"pitch_bend", "VST3_PitchBend"},
                                                                {"sustain_pedal", "VST3_CtrlSustainOnOff"},
                                                                {"all_notes_off", "VST3_CtrlAllNotesOff"},
                                                                {"all_sounds_off", "VST3_CtrlAllSoundsOff"},
                                                                {"active_voices", "Voices Playing"},
                                                                {"velocity_played", "Velocity Played"},
                                                                {"lfo_shape", "LFO Shape"},
                                                                {"lfo_trace", "LFO Trace"},
                                                                {"played_freqs", "Scope Notes"},
                                                                {"mix_mode", "Mix Mode"},
                                                                {"synth_mode", "SYNTH_MODE"},
                                                                {"mseg_phase", "MSEG Phase"},
                                                                {"mseg_phase_position", "MSEG Phase Position"}};
        // Where the two sides use different names, the parameter is found by the shell's name but
        // must still carry the engine's name as its processor parameter name, which is what ties
        // it to the engine. Velocity Played, for instance, has to carry velocity_played.
        const auto controller = controllers.find(name);
        const std::string shellName = controller != controllers.end() ? controller->second : name;
        for (uint32_t slot : mainParam ? std::vector<uint32_t>{0} : std::vector<uint32_t>{1, 2})
        {
            const auto id = mProxy->GetParamId(slot, shellName);
            ASSERT_TRUE(id.has_value()) << name << " in slot " << slot;
            const ParamDescriptor& d = mProxy->GetDescriptor(*id);
            EXPECT_TRUE(d.mTransmittedToProcessor) << name;
            EXPECT_EQ(d.mProcessorParamName, name);
            EXPECT_EQ(d.mProcessorId, slot) << name; // main, part1, part2 are processors 0, 1, 2
            size_t items = d.GetItems().size();
            if (param.mCurve == Curve::List)
            {
                // A list value travels as a position between 0 and 1. If the file had one item
                // more or less than the engine, the same position would pick different items on
                // the two sides.
                EXPECT_EQ(items, param.mItems) << name;
            }
            if (param.mCurve == Curve::Int && d.mIsList)
            {
                // A whole-number range shown as a list needs one item for each value, both ends
                // included: -24 to 24 would need 24 + 24 + 1 = 49. Whole-number parameters that
                // are not lists have no items to compare.
                EXPECT_EQ(items, static_cast<size_t>(param.mMax - param.mMin + 1)) << name;
            }
        }
    }
}

TEST_F(DemoInstrument, MappingsBothWays)
{
    auto volume = MakeVstParam(0, "master_volume");
    EXPECT_NEAR(volume->toPlain(volume->getNormalized()), 0., 1e-4); // default 0 dB, newest mapping -60..12
    // The ends are tested in the other direction, from plain to normalized, so an error in just
    // one of the two conversions shows up.
    EXPECT_NEAR(volume->toNormalized(-60.), 0., 1e-6);
    EXPECT_NEAR(volume->toNormalized(12.), 1., 1e-6);

    auto cutoff = MakeVstParam(1, "filter_cutoff");
    // The scale is logarithmic, so equal steps multiply the frequency. The default of 4000 Hz lies
    // at about 0.767, the logarithm of 4000 / 20 over that of 20000 / 20.
    EXPECT_NEAR(cutoff->toPlain(cutoff->getNormalized()), 4000., 1.);
    // The square root of 20 * 20000 is 632.46, where a linear scale would give 10010.
    EXPECT_NEAR(cutoff->toPlain(0.5), 632.46, 0.5); // geometric mid-point of 20..20000 Hz
    EXPECT_NEAR(cutoff->toNormalized(20.), 0., 1e-5);
    Steinberg::Vst::String128 text;
    cutoff->toString(1.0, text);
    // The host interface hands out UTF-16 text, which is turned into UTF-8 to be compared with a
    // plain literal. The text is the bare number, without a unit or decimals.
    EXPECT_EQ(Utf16ToUtf8(text, 128), "20000");

    auto wave = MakeVstParam(2, "osc1_wave");
    wave->toString(wave->getNormalized(), text);
    // The default is checked by its shown text and not by its index, so it fails if the wave list
    // is reordered without adjusting the default.
    EXPECT_EQ(Utf16ToUtf8(text, 128), "Saw");
    auto coarse = MakeVstParam(1, "osc2_coarse");
    EXPECT_EQ(coarse->toPlain(coarse->getNormalized()), 24.); // item 24 of -24..24: 0 semitones
    // For a list the plain value is the item's index, while the text is the item itself: index 24
    // is shown as 0 semitones.
    coarse->toString(coarse->getNormalized(), text);
    EXPECT_EQ(Utf16ToUtf8(text, 128), "0");
    auto voices = MakeVstParam(1, "voices");
    voices->toString(voices->getNormalized(), text);
    EXPECT_EQ(Utf16ToUtf8(text, 128), "16");
}
