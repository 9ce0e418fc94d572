/*
 * Supplies the parameters that exist without a declaration in the instrument's file, and later
 * checks the ones the file has to get right. Descriptors are filled one at a time and passed to
 * the ParametersParsingHelper, while item lists and MIDI controller links go straight into the
 * InstrumentParamDesc table it points to. Several internal built-ins look their name up in that
 * table first, so the file's own parameters must be in it before AddBuiltInInternalParameters
 * runs. The mandatory check works on the filled table, edits some descriptors in place, and
 * reports failure through its result and the log.
 */
#include "QuarvinProcessor/ContentLoader.h"

#include "CLog.h"
#include "PathUtils.h"
#include "QuarvinProcessor/ContentLoaderDetail.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "Resources.h"
#include "VST3/HostDetection.h"

#include <array>

namespace Quarvin::WrapperLib
{

using namespace ContentLoaderDetail;

namespace
{
struct ReservedController
{
    const char* mName;
    // VST3 numbering: 0 to 127 are the MIDI controllers, 128 is channel pressure and 129 is pitch
    // bend.
    int32_t mController;
};

// Parameters a file may declare to stand for a host MIDI controller.
constexpr std::array<ReservedController, 14> kReservedControllers = {{
    {"VST3_PitchBend", 129},
    {"VST3_AfterTouch", 128},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
}};

struct NamedReserved
{
    const char* mName;
    const char* mDisplayName;
    bool mMidiAssignable;
};

// Order matters: AddReservedVstParameters walks these by position and singles out indexes 11 and
// 12, so an entry inserted before them would shift that test onto the wrong names.
constexpr std::array<NamedReserved, 16> kNamedReserved = {{
    {"Select Preset Timeout", "Select Preset Timeout", false},
    {"Browse Preset", "Navigate through presets", true},
    {"Validate Preset", "Select Preset", true},
    {"Browse Filter", "Navigate through filters", true},
    {"Validate Filter", "Add/Remove selected filter", true},
    {"Select Multi Filter", "Select Multi Filter", false},
    {"Clear Filters", "Clear Filters", false},
    {"Active Filter Preset", "Active Filter Preset", false},
    {"Active Filter Category", "Active Filter Category", false},
    {"Browse Back", "Browse Back", false},
    {"SendValuesToMIDIController", "SendValuesToMIDIController", false},
    {"Previous Preset", "Previous Preset", true},
    {"Next Preset", "Next Preset", true},
    {"Select TastrelMk2 Filter", "Select TastrelMk2 Filter", false},
    {"Oct Minus", "Oct Minus", false},
    {"Oct Plus", "Oct Plus", false},
}};

// Starting point for values that stay on the wrapper side. A caller that wants the engine to
// receive the value has to set both fields again, as engineBound does.
ParamDescriptor ShellDescriptor()
{
    ParamDescriptor d;
    d.mTransmittedToProcessor = false;
    d.mProcessorId = kUnsetIndex;
    return d;
}

// The list is created by the table and its raw pointer ends up in descriptors, so the table must
// outlive them. Both from and to are included: a first text with 1 and 512 gives 513 items.
ItemList* NumberedList(InstrumentParamDesc& table, const char* first, int32_t from, int32_t to, bool processorValues)
{
    ItemList* list = table.AddItemList();
    if (first)
        list->mItems.emplace_back(first);
    for (int32_t i = from; i <= to; ++i)
        list->mItems.push_back(std::to_string(i));
    // Processor values equal item positions. With a first text and from at 1, the item reading 512
    // sits at position 512 and carries the value 512, while the first text carries 0.
    if (processorValues)
        for (int32_t i = 0; i < static_cast<int32_t>(list->mItems.size()); ++i)
            list->mProcessorValues.push_back(i);
    return list;
}

// A negative id alone is not refused: it is logged when no instance has the name, and the throw
// depends on the returned descriptor having an empty instance name. ReadParamTag is stricter and
// throws on the negative id.
const ProcessorDescriptor& FindFileProcessor(const std::string& processorName)
{
    const ProcessorDescriptors* processors = ProcessorDescriptors::GetInstance();
    const ProcessorDescriptor& processor = processors->FindByInstanceName(processorName);
    if (processor.mProcessorId < 0 && !processors->HasInstanceName(processorName))
        ProcessorDescriptors::LogProcessorNotFound(processorName);
    if (processor.mProcessorInstanceName.empty())
        Throw("No main processor !", __LINE__);
    return processor;
}
} // namespace

// Each call adds its own list of 128 numbers, so channels do not share one. Names count channels
// from 0, which gives VST_ProgramChange_0 to VST_ProgramChange_15 for the loop in
// AddReservedVstParameters.
ParamDescriptor ContentLoader::MakeProgramChangeDescriptor(ParametersParsingHelper& helper, uint32_t channel)
{
    ParamDescriptor d;
    d.mIsList = true;
    d.mItemList = NumberedList(*helper.mDescriptors, nullptr, 0, 127, false);
    d.mDefaultValue = 0.f;
    d.mVstFlags = kVstIsProgramChange;
    d.mVstUnitId = 1;
    d.mFlags = kIgnoreOnLoad;
    d.mTransmittedToProcessor = false;
    d.mName = "VST_ProgramChange_" + std::to_string(channel);
    d.mDisplayName = d.mName;
    return d;
}

void ContentLoader::AddReservedVstParameters(ParametersParsingHelper& helper)
{
    InstrumentParamDesc& table = *helper.mDescriptors;
    for (const auto& reserved : kReservedControllers)
        table.SetReservedParam(reserved.mName, reserved.mController);
    CLog::Log("description", CLog::kInfo, "[XML] Init Vst Reserved parameters.");

    for (uint32_t channel = 0; channel < 16; ++channel)
        helper.InsertDescriptor(MakeProgramChangeDescriptor(helper, channel));

    // Directory and extension are stripped before the comparison, so the file may be moved or
    // change its suffix, but the remaining name has to match exactly.
    const bool legacyNames = RemoveExtension(GetFileName(mFileName)) == "Korde X";
    for (size_t i = 0; i < kNamedReserved.size(); ++i)
    {
        ParamDescriptor d = ShellDescriptor();
        d.mName = kNamedReserved[i].mName;
        d.mDisplayName = kNamedReserved[i].mDisplayName;
        bool assignable = kNamedReserved[i].mMidiAssignable;
        // The two entries are renamed and lose MIDI assignment, but they are still inserted, so
        // the number and order of descriptors stay the same as for other files.
        if (legacyNames && (i == 11 || i == 12))
        {
            d.mName = i == 11 ? "Unused" : "Unused2";
            d.mDisplayName = d.mName;
            assignable = false;
        }
        d.mVstFlags = kVstIsReadOnly;
        d.mFlags = kIgnoreOnLoad | (assignable ? uint64_t{kMidiAssignable} : uint64_t{0});
        helper.InsertDescriptor(std::move(d));
    }

    // Looked up once and captured by reference for the lambda below. Without a usable main
    // processor this throws, after the program changes and named entries have already been
    // inserted.
    const ProcessorDescriptor& processor = FindFileProcessor(mProcessorName);
    // rest: the normalized value that moves nothing (no pressure, centred bend and slide).
    auto addMpe = [&](const std::string& name, float min, float rest, int32_t channel, int32_t controller) {
        ParamDescriptor d;
        d.mDefaultValue = rest;
        d.mResetValueNorm = rest;
        d.mName = name;
        d.mDisplayName = name;
        d.mVstFlags = kVstIsHidden;
        d.mFlags = kIgnoreOnLoad;
        // Unlike the named entries above, these values go to the engine, under the same name as
        // the parameter.
        d.mTransmittedToProcessor = true;
        d.mProcessorId = static_cast<uint32_t>(processor.mProcessorId);
        d.mProcessorParamName = name;
        d.mMapping.mMin = min;
        d.mMapping.mMax = 1.f;
        helper.InsertDescriptor(std::move(d));
        table.SetMidiControllerParam(name, channel, controller);
    };
    // The range is -1 to 1, so on a linear mapping the rest position 0.5 gives -1 + 0.5 * 2 = 0,
    // no bend. Channels here count from 0.
    for (int32_t c = 0; c < 16; ++c)
        addMpe("MPE_PitchBend_" + std::to_string(c), -1.f, 0.5f, c, 129);
    for (int32_t c = 0; c < 16; ++c)
        addMpe("MPE_Aftertouch_" + std::to_string(c), 0.f, 0.f, c, 128);
    // Controller 74 is the slide dimension in MPE. It rests in the middle of its travel, whereas
    // pressure above rests at 0.
    for (int32_t c = 0; c < 16; ++c)
        addMpe("MPE_Brightness_" + std::to_string(c), 0.f, 0.5f, c, 74);
    // -1 lies outside the 0 to 15 used above, so this link names no single channel; the pitch bend
    // and aftertouch calls below do the same.
    addMpe("MPE_GlobalBrightness", 0.f, 0.5f, -1, 74);
    table.SetMidiControllerParam("VST3_PitchBend", -1, 129);
    table.SetMidiControllerParam("VST3_AfterTouch", -1, 128);

    if (mSlotIndex == 0)
    {
        table.SetFirstMIDICCHelper();
        // Helpers go in channel by channel with 130 controllers each, 128 and 129 included.
        // Counted from 0, controller 7 of channel 2 is number 130 + 7 = 137 of 2080. Channels run
        // from 1 here, not from 0 as in the MPE names.
        for (int32_t channel = 1; channel <= 16; ++channel)
        {
            for (int32_t controller = 0; controller < 130; ++controller)
            {
                ParamDescriptor d = ShellDescriptor();
                d.mName = "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]";
                d.mDisplayName = d.mName;
                d.mVstFlags = kVstIsHidden;
                d.mFlags = 0;
                // -1 is outside the normalized range 0 to 1, so an untouched helper differs from
                // one that holds controller value 0.
                d.mDefaultValue = -1.f;
                d.mResetValueNorm = -1.f;
                helper.InsertDescriptor(std::move(d));
            }
        }
    }
    CLog::Log("description", CLog::kInfo, "[XML] Init Vst Reserved parameters done.");
}

void ContentLoader::AddBuiltInInternalParameters(ParametersParsingHelper& helper)
{
    InstrumentParamDesc& table = *helper.mDescriptors;
    // Resolved first, so an unusable processor name throws before a built-in is added.
    const ProcessorDescriptor& mainProcessor = FindFileProcessor(helper.mProcessorName);

    auto base = [] {
        ParamDescriptor d = ShellDescriptor();
        d.mVstFlags = kVstCanAutomate;
        // With no flags set, a block that adds none leaves its value out of both state and
        // presets.
        d.mFlags = 0;
        return d;
    };
    auto list = [&](ParamDescriptor& d, ItemList* items) {
        d.mIsList = true;
        d.mItemList = items;
        // Normalized 0 selects the first item, so index 0 should hold the neutral choice, as All,
        // Off and None do below.
        d.mDefaultValue = 0.f;
    };
    auto insertUnlessDeclared = [&](ParamDescriptor&& d) {
        // The file's declaration wins: the built-in is dropped, and the flags and default from the
        // file stay in force.
        if (table.mNameToId.count(d.mName) != 0)
        {
            CLog::Log("description", CLog::kWarning, "Internal parameter ", d.mName,
                      " is automatically added on the ContentLoader - please remove it from the param xml file");
            return;
        }
        d.mDisplayName = d.mName;
        helper.InsertDescriptor(static_cast<const ParamDescriptor&>(d));
    };
    // Unlike insertUnlessDeclared, this makes no name lookup before inserting.
    auto insert = [&](ParamDescriptor&& d) {
        d.mDisplayName = d.mName;
        helper.InsertDescriptor(static_cast<const ParamDescriptor&>(d));
    };

    {
        ParamDescriptor d = base();
        d.mName = "CPU";
        d.mDefaultValue = 0.f;
        d.mFlags = kNotSetModified;
        insertUnlessDeclared(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "MIDI Channel";
        // All is item 0 and channel n is item n, so the index can be read as the channel number.
        list(d, NumberedList(table, "All", 1, 16, false));
        d.mFlags = kSavedInState | kSavedInPrefFile;
        insertUnlessDeclared(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "MIDI Assign";
        ItemList* items = table.AddItemList();
        items->mItems = {"Off", "On"};
        list(d, items);
        d.mFlags = kNotSetModified | kIgnoreOnLoad;
        insertUnlessDeclared(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "ParamIdMidiAssignmentChanged";
        d.mDefaultValue.SetData(nullptr, 24);
        d.mFlags = kNotSetModified | kIgnoreOnLoad;
        insertUnlessDeclared(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "CurrentParamIdSelectedForMidiCCAssignment";
        d.mDefaultValue = -1.f;
        d.mFlags = kNotSetModified | kIgnoreOnLoad;
        insertUnlessDeclared(std::move(d));
    }
    if (mToneHallParams)
    {
        ParamDescriptor d = base();
        // The default is the four bytes of an int32 -1, the same value ReadParamTag gives to a
        // mapping parameter.
        const int32_t none = -1;
        d.mDefaultValue.SetData(&none, sizeof(none));
        d.mFlags = kSavedInState | kSavedInPreset;
        d.mMappingFlags = kMappingParam;
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
        {
            // One descriptor serves all 2 * 20 = 40 inserts and only its names change, so it is
            // passed as const and must come back intact.
            for (int n = 0; n < 20; ++n)
            {
                d.mName = prefix + std::to_string(n);
                d.mDisplayName = d.mName;
                helper.InsertDescriptor(static_cast<const ParamDescriptor&>(d));
            }
        }
    }
    {
        ParamDescriptor d = base();
        d.mName = "MIDI Controller";
        ItemList* items = table.AddItemList();
        // An empty set of names becomes the single item None, so the list has at least one item to
        // select.
        items->mItems = mControllerNames.empty() ? std::vector<std::string>{"None"} : mControllerNames;
        d.mIsList = true;
        d.mItemList = items;
        d.mFlags = kIgnoreOnLoad;
        d.mVstFlags = kVstIsReadOnly;
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "MidiControllerName";
        d.mDefaultValue.SetData(nullptr, 32);
        // A position in the list above has meaning only for the current mControllerNames, while a
        // name keeps its meaning in a saved state.
        d.mFlags = kSavedInState | kNotSetModified;
        d.mVstFlags = kVstIsReadOnly;
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "Hardware Display";
        d.mDefaultValue.SetData(nullptr, 32);
        d.mFlags = kNotSetModified;
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "Preview Mode";
        d.mDefaultValue = 0.f;
        d.mFlags = kNotSetModified;
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "Hardware TastrelMk2 Filter Display";
        ItemList* items = table.AddItemList();
        items->mItems.emplace_back("Off");
        for (int i = 1; i <= 9; ++i)
            items->mItems.push_back("Btn" + std::to_string(i));
        list(d, items);
        d.mFlags = kNotSetModified;
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "Hardware TastrelMk2 Filter Mode";
        ItemList* items = table.AddItemList();
        items->mItems = {"Category", "Preset"};
        list(d, items);
        d.mFlags = kNotSetModified;
        insert(std::move(d));
    }
    // Reads d.mName, so the name must be set before the call. It also replaces the untransmitted
    // state and unset id that base() leaves.
    auto engineBound = [&](ParamDescriptor& d) {
        d.mTransmittedToProcessor = true;
        d.mProcessorParamName = d.mName;
        d.mProcessorId = static_cast<uint32_t>(mainProcessor.mProcessorId);
    };
    {
        ParamDescriptor d = base();
        d.mName = "GUI Visible";
        d.mDefaultValue = 0.f;
        d.mFlags = kNotSetModified;
        engineBound(d);
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "PluginHostType";
        ItemList* items = table.AddItemList();
        // Item i names host type i, so the host type number serves as the item index without a
        // lookup.
        for (int i = 0; i < kHostTypeCount; ++i)
            items->mItems.emplace_back(kHostTypeNames[i]);
        list(d, items);
        d.mFlags = kNotSetModified;
        d.mProcessorParamName = "PluginHostType";
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "PolyLimiter";
        // The engine receives the number itself, 1 to 512, and 0 for None.
        list(d, NumberedList(table, "None", 1, 512, true));
        d.mFlags = kNotSetModified;
        engineBound(d);
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "PolyBudget";
        list(d, NumberedList(table, "None", 1, 1000, true));
        d.mFlags = kNotSetModified;
        engineBound(d);
        insert(std::move(d));
    }
    {
        ParamDescriptor d = base();
        d.mName = "HardwareMappingChanged";
        ItemList* items = table.AddItemList();
        items->mItems = {"Off", "On"};
        list(d, items);
        d.mFlags = kSavedInPreset;
        insert(std::move(d));
    }
}

namespace
{
// True when the set is absent or whole. Only number 1 is looked up, so a set without it counts as
// undefined and passes.
bool CheckNumberedRun(const InstrumentParamDesc& table, const char* prefix)
{
    auto it = table.mNameToId.find(std::string(prefix) + "1");
    if (it == table.mNameToId.end())
        return true;
    const uint32_t first = it->second;
    const auto& list = IsInternalParamId(first) ? table.mInternalParamDescriptors : table.mVstParamDescriptors;
    // With the internal bit masked off, the id is an index into the chosen vector. The names must
    // follow each other without gaps: with number 1 at index 40, number 128 must be at 167. The
    // size test comes first so that a short table ends the check and is not read past its end.
    const uint32_t index = first & ~kInternalParamFlag;
    for (uint32_t i = 0; i < 128; ++i)
        if (index + i >= list.size() || list[index + i].mName != std::string(prefix) + std::to_string(i + 1))
            return false;
    return true;
}

// Edits the stored descriptor through a reference, overriding whatever storage flags the file
// declared.
void MakeTransient(InstrumentParamDesc& table, uint32_t id)
{
    ParamDescriptor& d = table.GetDescriptorForQuarvinMandatoryParameter(id);
    d.SetFlag(kSavedInState, false);
    d.SetFlag(kSavedInPreset, false);
    d.SetFlag(kIgnoreOnLoad, true);
}
} // namespace

// Returns false and does not throw; descriptors changed by MakeTransient before a failure stay
// changed.
bool ContentLoader::CheckQuarvinMandatoryParameterDescriptors()
{
    CLog::Log("description", CLog::kInfo, "[XML] Check Internal Params Mandatory.");
    InstrumentParamDesc& table = GetInstrumentParamDesc();
    bool ok = true;
    // A file without this parameter passes. The condition tests whether an id was found, so id 0
    // counts as found.
    if (auto id = table.GetParamIndex("PresetLoading"))
        MakeTransient(table, *id);
    if (!CheckNumberedRun(table, "KeyboardNote"))
    {
        CLog::Log("description", CLog::kError,
                  "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the keyboard gui "
                  "automatically");
        ok = false;
    }
    // Skipped once a check has failed, so the log names the first problem and not those after it.
    if (ok && !CheckNumberedRun(table, "NoteColor"))
    {
        CLog::Log("description", CLog::kError,
                  "[XML] One parameter NoteColor is defined - 128 need to be defined to handle the keyboard gui "
                  "automatically");
        ok = false;
    }
    // Other slots and test builds may omit the two controllers. Where they are required, they are
    // also made transient, so neither is stored with a state or preset.
    if (ok && mSlotIndex == 0 && !Resources::IsWrapperLibTestBuild())
    {
        for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
        {
            auto id = table.GetParamIndex(name);
            if (!id)
            {
                CLog::Log("description", CLog::kError, "[XML] Cannot find mandatory parameter ", name);
                ok = false;
                break;
            }
            MakeTransient(table, *id);
        }
    }
    if (!ok)
        CLog::Log("description", CLog::kNotice, "[XML] CheckQuarvinMandatoryParameterDescriptors failed, exit.",
                  mFileName);
    return ok;
}

} // namespace Quarvin::WrapperLib
