#pragma once
// What the macro and mapping manager needs of the plug-in object beyond the
// parameter edit interface, and the widgets that show a mapping.

#include "Params/ParamValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class BaseParameter;

// What the slot selection reads of the current preset.
struct SPresetFacts
{
    bool multi = false;
    bool factory = false;
    bool convertedFromSingle = false;
    std::string versionFirst; // "TQVersionFirst"
    std::string versionLast;  // "TQVersionLast"; empty when the preset never had one
    int32_t part1 = 0;        // "InstrumentPart1"
    int32_t part2 = 0;        // "InstrumentPart2"
    int32_t playlistPreset = 0;
    bool known = false;           // a preset manager answered
    int32_t instrument = 0;       // the preset's own instrument id
    std::vector<int32_t> partInstruments; // the instrument id of each part it lists
};

class IMappingHost
{
public:
    virtual ~IMappingHost() = default;

    // Internal parameter of a role of the special table (13 "MapAssignModeOn",
    // 14 "MapControllerTab", 15 "Macro Edited", ...); null when absent.
    virtual BaseParameter* GetInternalParameter(uint32_t role, uint32_t slot) = 0;
    // Reserved controller parameter ("MIDI Assign" 2, ...); null when absent.
    virtual BaseParameter* GetControllerParameter(uint32_t index, uint32_t slot) = 0;
    // The title a parameter shows to the host; empty restores the descriptor's.
    virtual void SetParamTitle(uint32_t id, const std::string& title) = 0;
    // Undo: whether a change may be recorded now (history on, not replaying).
    virtual bool CanRecordUndo() = 0;
    virtual void AddUndoChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) = 0;
    // The name of the history step the next undoable change starts.
    virtual void NameNextUndoStep(const std::string& /*name*/) {}
    // An undoable edit of a parameter to a value, as the edit path records it.
    virtual void RecordParamUndo(uint32_t id, const ParamValue& value) = 0;
    virtual void MarkPresetModified() = 0;
    // The instrument id of the current preset and of its parts (0 when none).
    virtual int32_t GetPresetInstrument(uint32_t slot) = 0;
    virtual bool IsMultiPreset() = 0;
    virtual SPresetFacts GetPresetFacts() { return {}; }
    // A line for the musician about a change the editor made on its own
    // (a destination taken from another macro); shown after the current event.
    virtual void ShowMappingNotice(const std::string& /*text*/) {}
};

// A widget that shows which destination a macro or mapped control drives.
class IMappedWidget
{
public:
    virtual ~IMappedWidget() = default;
    virtual void SetMappingText(const std::string& text) = 0;
    virtual void RepaintMapping() = 0;
    virtual void EmitBool(const char* signal, bool value) = 0;
    virtual void EmitInt(const char* signal, int32_t value) = 0;
    // Whether the widget (and its children) take clicks; only asked of a
    // widget that took clicks when it was loaded.
    virtual void EnableClicks(bool enabled) = 0;

    int32_t mMappingIndex = -1; // the mapping position shown, -1 any
    bool mShowSlotPrefix = false;
    bool mDefined = false;
    // The widget took clicks once its children were loaded: only such
    // widgets are switched between clickable and not.
    bool mClickEnabled = false;
};

struct SMappingEnvelope;

// The macro editing panel as the manager drives it: destination rows of the
// macro being edited and one knob, name field and two buttons per macro.
class IMacroPanel
{
public:
    virtual ~IMacroPanel() = default;
    virtual bool IsOpen() const = 0;
    virtual bool IsShowing() const = 0;
    virtual size_t GetRowCount() const = 0;
    virtual size_t GetMacroCount() const = 0;
    // A row's minimum, maximum and source controls and its envelope editor.
    virtual void BindRow(size_t row, int32_t minId, int32_t maxId, int32_t sourceId,
                         const SMappingEnvelope& envelope) = 0;
    // The destination's name (empty closes the label); selected toggles it on.
    virtual void SetRowLabel(size_t row, const std::string& text, bool selected) = 0;
    virtual void CloseRowLabel(size_t row) = 0;
    virtual void BindMacro(size_t macro, int32_t knobId, int32_t nameId) = 0;
    virtual void EnableMacroButtons(size_t macro, bool enabled) = 0;
    virtual void RepaintMappingMode() = 0;
    // The panel's content follows the manager's tables (a panel not yet
    // initialised ignores it).
    virtual void UpdateContent() {}
    // Leaves the assign mode: its add button off, no assignment, nothing
    // selected or highlighted.
    virtual void QuitAssignMode() {}
    // Signals the interface connects to the views that open and close.
    virtual void EmitOpenMacroPanel() {}
    virtual void EmitCloseMacroPanel() {}
    virtual void EmitOpenEditViewPanel(int32_t /*slot*/) {}
};

} // namespace Quarvin::WrapperLib
