#pragma once
// The preset information view's smaller database questions: the
// characteristics and tags of the presets it shows, bank and subtype keys,
// and a bank, type or subtype name the user typed into one of its boxes.

#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

// Keys are decimal key_id texts; an index inside the list asks only that
// preset, any other index all of them. Anything but digits is left out.
// (characteristic name, group name) pairs by name.
std::vector<std::pair<std::string, std::string>> GetCharacteristicsOfPresets(PresetBrowserModel& model,
                                                                             const std::vector<std::string>& keys,
                                                                             int index);
std::vector<std::string> GetTagsOfPresets(PresetBrowserModel& model, const std::vector<std::string>& keys, int index);

// Empty for an empty name or no row.
std::string GetPackKey(PresetBrowserModel& model, const std::string& name, bool factory);
std::string GetSubtypeKey(PresetBrowserModel& model, const std::string& subtype, const std::string& type);

// A bank box (table "Packs", kind 1) or a type box (table "Types", kind 0)
// after the user typed into it.
struct EnteredName
{
    std::string mTable;
    std::string mTypeName;   // the type a typed subtype goes under
    int mBoxKind = 0;
    int mSelectedIndex = -1; // -1: nothing selected
    std::string mSelectedText;
    std::string mEditedText;
    // The preset manager's sound design mode: banks made then are factory banks.
    bool mSoundDesign = false;
};

struct EnteredNameResult
{
    bool mRefilled = false;
    std::vector<std::string> mItems;
    // Set when the box shows the typed text because no item has it.
    bool mShowEditedText = false;
};

// A bank is made once whatever its kind (factory in sound design mode);
// a typed subtype is made under its type.
EnteredNameResult AddEnteredName(PresetBrowserModel& model, const EnteredName& entered);

} // namespace Quarvin::JuceQuarvinLib
