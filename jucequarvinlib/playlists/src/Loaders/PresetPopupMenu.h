#pragma once
// The cascading preset chooser of the preset loaders: packs, then types,
// then presets, of the instrument and mode of the current preset, with the
// entries of the current selection ticked. Beside the menu it keeps the
// flat list of what it offered (item id n is entry n-1), so that a choice
// maps back to a preset identity. Not a widget: its owner holds it.

#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Loaders
{

inline constexpr int kAnyInstrument = 77;
inline constexpr int kAnyMode = 2;

class PresetPopupMenu : public IPresetManager::IListener
{
public:
    enum Mode : int
    {
        kSingle = 0,
        kMulti = 1,
        kAll = 2,
    };
    enum MenuKind : int
    {
        kPackMenu = 0,
        kTypesMenu = 1,
    };
    struct Entry
    {
        PresetDataId mId;
        // 0 a whole preset, c part c of a multi preset, -1 a row of "Filter".
        int mChild = 0;
    };

    PresetPopupMenu(IPresetManager* manager, int mode, bool displayMultiChildren);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Builds the menu of that kind (its entries too); throws
    // std::runtime_error without a preset browser.
    juce::PopupMenu Build(int kind);
    // Opens the menu at the mouse; the choice becomes the selection and is
    // handed to onChosen (with its item id) when the menu answers.
    void ShowAsync(int kind, std::function<void(int)> onChosen);
    // The answer of a shown menu: the id's entry becomes the selection.
    // Returns the id, 0 when nothing (or nothing known) was chosen.
    int Choose(int itemId);

    const PresetDataId& GetSelected() const { return mSelected; }
    int GetSelectedChild() const { return mSelectedChild; }
    void SetSelected(const PresetDataId& id, int child)
    {
        mSelected = id;
        mSelectedChild = child;
    }
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    // The "All Types" section of the types menu built last: how many entries
    // come before it, and how many it holds (item ids start + 1 .. start + count).
    int GetTypeSectionStart() const { return mTypeSectionStart; }
    int GetTypeSectionCount() const { return mTypeSectionCount; }
    int GetInstrumentFilter() const { return mInstrument; }
    int GetModeFilter() const { return mModeFilter; }
    int GetMode() const { return mMode; }
    bool mWithFilterSubmenu = true;

    void OnPresetManagerChanged() override { mEntries.clear(); }
    void OnCurrentPresetChanged() override {}

private:
    PresetBrowserModel& RequireModel();
    void ReadFilters();
    juce::PopupMenu BuildTypesMenu(const std::vector<PresetDataId>& presets, const std::string& pack, int packKind);
    juce::PopupMenu BuildPresetsMenu(const std::vector<PresetDataId>& presets);
    bool IsSelected(const PresetDataId& id) const;

    IPresetManager* mManager;
    int mMode;
    bool mDisplayMultiChildren;
    int mInstrument = 60;
    int mModeFilter = kAnyMode;
    PresetDataId mSelected;
    int mSelectedChild = 0;
    std::vector<Entry> mEntries;
    int mTypeSectionStart = 0;
    int mTypeSectionCount = 0;
};

// Parts a multi preset of that instrument offers in a single-mode menu.
int MultiPartCount(int instrumentId);

} // namespace Quarvin::JuceQuarvinLib::Loaders
