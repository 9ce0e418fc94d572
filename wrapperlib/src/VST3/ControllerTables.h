/*
 * Ties positions, names and codes together for the parameters the controller handles by itself. A
 * name's position in its table is the parameter's index, and the enums give readable names to the
 * indices used in code. The order is therefore data: moving an entry changes what an index means,
 * and the matching enum has to follow. A null entry keeps the place of an index without a name, so
 * a search must test for it before comparing. The run lengths belong to the first entries of each
 * table.
 */
#pragma once
// Names and codes that the controller resolves by table.

#include <array>
#include <cstdint>

namespace Quarvin::WrapperLib
{

// Special ids, per slot; index 6 has no name.
inline constexpr std::array<const char*, 47> kSpecialParamNames = {
    "KeyboardNote1", "NoteColor1", "SlotActive1", "ControllerTabSelect1", "PresetLoading", "PresetMode", nullptr,
    "GUI Size", "Anti-aliasing", "FrameLimiter", "Mono", "MonoInput", "MonoOutput", "MapAssignModeOn",
    "MapControllerTab", "Macro Edited", "CurrentMapAssignTargetParamId", "MacroAssignedParamIdChanged",
    "FirstPlayableNote", "MIDITakeOverMode", "MultiCore", "TextToSpeech", "Split Mode", "Split Point",
    "Bass On/Off", "Grey Keys", "Lower Split", "Upper Split", "MIDI Mode", "Slot1_LowNote", "Slot1_HighNote",
    "Slot1_MidiChannel", "Slot1_Transpose", "Slot1_TransposeOctave", "Slot2_LowNote", "Slot2_HighNote",
    "Slot2_MidiChannel", "Slot2_Transpose", "Slot2_TransposeOctave", "StartPage", "MPE_Enabled",
    "MPE_GlobalChannel", "MPE_NoteChannelsNb", "MPE_SlideCC", "MPE_SlideMode", "LatencyUpdated",
    "Firmware Update"};

// The size is written out: a 22nd name without raising 21 does not compile, while removing one
// would silently leave a null at the end.
inline constexpr std::array<const char*, 21> kReservedVstParamNames = {
    "MPE_PitchBend_0", "MPE_Aftertouch_0", "MPE_Brightness_0", "VST_ProgramChange_0", "Select Preset Timeout",
    "Browse Preset", "Validate Preset", "Browse Filter", "Validate Filter", "Select Multi Filter",
    "Clear Filters", "Active Filter Preset", "Active Filter Category", "Browse Back",
    "SendValuesToMIDIController", "Previous Preset", "Next Preset", "Oct Minus", "Oct Plus",
    "Select TastrelMk2 Filter", "MPE_GlobalBrightness"};

// Index 10 has no name.
inline constexpr std::array<const char*, 18> kReservedInternalParamNames = {
    "__Mapped__0", "__HW_Mapped__0", "MIDI Assign", "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged", "MIDI Channel", "CPU", "MIDI Controller", "MidiControllerName",
    "Hardware Display", nullptr, "Hardware TastrelMk2 Filter Mode", "Hardware TastrelMk2 Filter Display",
    "GUI Visible", "PluginHostType", "PolyLimiter", "PolyBudget", "HardwareMappingChanged"};

// Indices used by name in the controller.
enum SpecialParam : uint32_t
{
    // Each value is a position in kSpecialParamNames: kSpecialMultiCore is 20, and entry 20 is
    // "MultiCore". A name inserted before it would move it to 21, and this list would have to
    // change with it.
    kSpecialKeyboardNote1 = 0,
    kSpecialNoteColor1 = 1,
    kSpecialSlotActive1 = 2,
    kSpecialControllerTabSelect1 = 3,
    kSpecialPresetLoading = 4,
    kSpecialGuiSize = 7,
    kSpecialAntiAliasing = 8,
    kSpecialFrameLimiter = 9,
    kSpecialMono = 10,
    kSpecialMonoInput = 11,
    kSpecialMonoOutput = 12,
    kSpecialMapAssignModeOn = 13,
    kSpecialMacroEdited = 15,
    kSpecialMidiTakeOverMode = 19,
    // The entries are not in strictly rising order here and further down; since each value is
    // explicit, the order in the enum has no effect.
    kSpecialFirstPlayableNote = 18,
    kSpecialMultiCore = 20,
    kSpecialTextToSpeech = 21,
    kSpecialSplitMode = 22,
    kSpecialSplitPoint = 23,
    kSpecialBassOnOff = 24,
    kSpecialGreyKeys = 25,
    kSpecialLowerSplit = 26,
    kSpecialUpperSplit = 27,
    kSpecialMidiMode = 28,
    kSpecialSlot1LowNote = 29,
    kSpecialSlot1HighNote = 30,
    kSpecialSlot1TransposeOctave = 33,
    kSpecialSlot1MidiChannel = 31,
    kSpecialSlot2LowNote = 34,
    kSpecialSlot2HighNote = 35,
    kSpecialSlot2MidiChannel = 36,
    kSpecialSlot2TransposeOctave = 38,
    kSpecialStartPage = 39,
    kSpecialMpeEnabled = 40,
    kSpecialMpeGlobalChannel = 41,
    kSpecialMpeNoteChannelsNb = 42,
    kSpecialMpeSlideCC = 43,
    // Not each table entry has an enumerator: "MPE_SlideMode" at 44 and "Firmware Update" at 46
    // can be reached by position or name only.
    kSpecialLatencyUpdated = 45,
};

// Light-guide colour codes of the host keyboard.
enum KeyColour : uint8_t
{
    // These are codes, not a running count, so a new colour needs its own explicit value.
    kKeyColourLower = 1,
    kKeyColourUpper = 6,
    kKeyColourBass = 10,
    kKeyColourPlain = 16,
    kKeyColourUnused = 17,
};

enum ReservedVstParam : uint32_t
{
    // Positions in kReservedVstParamNames. Entries 0 to 2 have no enumerator here, and neither
    // does the last one, "MPE_GlobalBrightness" at 20.
    kReservedVstProgramChange = 3,
    kReservedVstSelectPresetTimeout = 4,
    kReservedVstBrowsePreset = 5,
    kReservedVstValidatePreset = 6,
    kReservedVstBrowseFilter = 7,
    kReservedVstValidateFilter = 8,
    kReservedVstSelectMultiFilter = 9,
    kReservedVstClearFilters = 10,
    kReservedVstActiveFilterPreset = 11,
    kReservedVstActiveFilterCategory = 12,
    kReservedVstBrowseBack = 13,
    kReservedVstSendValues = 14,
    kReservedVstPreviousPreset = 15,
    kReservedVstNextPreset = 16,
    kReservedVstOctMinus = 17,
    kReservedVstOctPlus = 18,
    kReservedVstSelectTastrelFilter = 19,
};

enum ReservedInternalParam : uint32_t
{
    // Positions in kReservedInternalParamNames, starting after the two entries that open the runs
    // in kReservedInternalParamRuns. Values 10 and 11 are left out: 10 is the unnamed entry, 11
    // has no enumerator.
    kReservedMidiAssign = 2,
    kReservedCurrentParamIdSelected = 3,
    kReservedParamIdMidiAssignmentChanged = 4,
    kReservedMidiChannel = 5,
    kReservedCpu = 6,
    kReservedMidiController = 7,
    kReservedMidiControllerName = 8,
    kReservedHardwareDisplay = 9,
    // The enumerator and the table differ in wording: position 12 holds "Hardware TastrelMk2
    // Filter Display".
    kReservedListSelect = 12,
    kReservedGuiVisible = 13,
    kReservedPluginHostType = 14,
};

// Runs of consecutive ids that the controller listens to from the first
// entries of each table.
inline constexpr std::array<uint32_t, 4> kSpecialParamRuns = {128, 128, 2, 3};
// Entry n gives the run length for name n: 16 consecutive ids from "MPE_PitchBend_0", and as many
// from each of the next three names, 64 in all.
inline constexpr std::array<uint32_t, 4> kReservedVstParamRuns = {16, 16, 16, 16};
// Covers "__Mapped__0" and "__HW_Mapped__0": with a first id of n, a run spans n to n + 19.
inline constexpr std::array<uint32_t, 2> kReservedInternalParamRuns = {20, 20};

// The parameters standing for the host's MIDI controllers, in the order of
// each slot's reserved-controller table.
inline constexpr std::array<const char*, 14> kReservedControllerNames = {
    "VST3_PitchBend",          "VST3_AfterTouch",       "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn",
};

inline constexpr int32_t kOwnInstrumentId = 6;
inline constexpr int32_t kProductKind = 1; // an instrument (5 would be an effect)
inline constexpr const char* kOwnInstrumentName = "Solvane";
// Sibling instruments whose part pages keep their older layout (see
// UIBuilder::SetLegacyInstrumentNames); the demo's catalogue has both
// (kFirstLegacyInstrumentId, kSecondLegacyInstrumentId).
inline constexpr const char* kFirstLegacyInstrumentName = "SolvaX1";
inline constexpr const char* kSecondLegacyInstrumentName = "SolX2";
// The catalogue's organ (kOrganInstrumentId) whose part page keeps room below
// its tone hall (see UIBuilder::SetPaddedInstrumentName).
inline constexpr const char* kPaddedInstrumentName = "SolvO";

} // namespace Quarvin::WrapperLib
