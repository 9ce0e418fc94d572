#pragma once
// The parts of a multi preset, one preset loader each ("presetmultiloader").
// Parts that play the same preset form a group: a preset chosen for one part
// loads into its whole group. The panel follows the preset manager's state
// and reports which parts belong to the group being edited.

#include "Loaders/PresetLoaderComponent.h"
#include "Loaders/SavePopupInterface.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Preset/IPresetManager.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Loaders
{

struct PresetMultiLoaderAttributes
{
    int mNbChild = 0;
    std::string mSingleType = "single";
    // Empty: a reset returns the part's parameters to their defaults.
    std::string mResetPresetName;
};

class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener,
                                   public PresetMultiLoaderAttributes
{
public:
    struct Part
    {
        int mIndex = -1;
        Button* mNext = nullptr;
        Button* mPrevious = nullptr;
        Button* mSave = nullptr;
        Button* mReset = nullptr;
        Button* mSingle = nullptr;
        PresetLoaderComponent* mLoader = nullptr;
        PresetDataId mPresetId = DefaultPresetId();
        DeclarativeUI::SmartComponent* mGroup = nullptr;
        int mGroupId = -1;
        bool mNameSuffixed = false;
        // The suffix that was added, so that exactly it is replaced later.
        std::string mSuffix;
    };

    PresetMultiLoaderComponent(const std::string& name, IPresetManager* manager,
                               const PresetMultiLoaderAttributes& attributes, unsigned slot);
    ~PresetMultiLoaderComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static PresetDataId DefaultPresetId();

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override { RefreshParts(); }
    void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override;
    void PopupSaveOk(const PresetDataId& id) override;

    void RefreshParts();
    void SendSingleState();
    // One record per group id: the group's first part, or an empty record.
    std::vector<Part> BuildGroupList() const;
    static bool IsEnabled(const Part& record);
    void ChangeActiveGroup(int direction);
    // A SEL clicked: its part's group becomes the active one.
    void SingleClicked(const Part& part);

    void OnPresetChanged(const std::string& loaderName);
    void StepPart(int partIndex, bool forward);
    juce::PopupMenu BuildGroupMenu(int partIndex) const;
    void AssignGroupId(int partIndex, int groupId);
    void WritePartsToState();

    void SaveClicked(int partIndex);
    void ResetClicked(int partIndex);
    void ResetPart(int partIndex);
    void SetSingleName(const std::string& name, int partIndex);
    void PresetModified(int partIndex);
    void MarkPartModified(int partIndex);
    PresetDataId GetPartPresetId(int partIndex) const;

    const std::vector<Part>& GetParts() const { return mParts; }
    int GetActiveGroup() const { return mActiveGroup; }
    unsigned GetSlotNumber() const { return mSlot; }

    boost::signals2::signal<void(int, int)> mChildrenStateChanged;
    boost::signals2::signal<void(const std::string&)> mGroupPresetName;
    boost::signals2::signal<void(const std::string&)> mGroupId;
    boost::signals2::signal<void(int)> mSingleWasReset;

private:
    // The base preset and the part list this panel shows.
    const PresetDataId& BasePreset() const;
    const std::vector<PresetDataId>& PartList() const;
    bool InRange(int partIndex) const { return partIndex >= 0 && partIndex < static_cast<int>(mParts.size()); }
    void ShowGroupMenu(int partIndex);
    void RenamePart(Part& part, const std::string& name);

    IPresetManager* mManager;
    IPresetSavePopup* mSavePopup = nullptr;
    DeclarativeUI::SmartComponent* mSavePopupComponent = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    int mPartBeingSaved = -1;
    unsigned mSlot;
    std::vector<Part> mParts;
    int mActiveGroup = -1;
};

} // namespace Quarvin::JuceQuarvinLib::Loaders
