#pragma once
// The assignments of the current MIDI configuration as a list: one row per
// controller and channel with its parameter and range, editable in place.
// Every edit goes through the MIDI assignment manager, whose notifications
// then patch the rows.

#include "DeclarativeUI/IViewControlled.h"
#include "Midi/MidiConfigManager.h"
#include "UIControls/Lists/ResultList.h"
#include "UIControls/Lists/ResultListHeader.h"
#include "UIMidiViews/Assignments/MidiAssignmentEditors.h"
#include "Widgets/Button.h"
#include "xml_tools.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class IPresetManager;
struct SShared;
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::MidiViews
{

struct MidiAssignmentRow
{
    // First, so that the editors that point at it go before it.
    std::unique_ptr<DeclarativeUI::IParameterController> controller;
    int32_t paramId = -1;
    int32_t channel = -1;
    int32_t cc = -1;
    float min = 0.0f;
    float max = 0.0f;
    bool keptEmpty = false;
    std::unique_ptr<MidiMinMaxSlider> minSlider;
    std::unique_ptr<MidiMinMaxSlider> maxSlider;
    std::unique_ptr<MidiAssignementChannel> channelSelector;
    std::unique_ptr<MidiAssignementCC> ccBox;

    virtual ~MidiAssignmentRow() = default;
    MidiAssignmentRow() = default;
    MidiAssignmentRow(MidiAssignmentRow&&) = default;
    MidiAssignmentRow& operator=(MidiAssignmentRow&&) = default;

    std::string GetText(int) const { return {}; }
    // Descriptor text and parameter name.
    std::string Label() const;
};

struct MidiAssignmentListStyle
{
    int32_t sliderMargin = 0;
    juce::Colour sliderEmptyColour;
    juce::Colour sliderFillColour;
    juce::Colour sliderBorderColour;
    float sliderBorderThickness = 0.0f;
    juce::Colour sliderTextColour;
    float sliderBackgroundTransparency = 0.0f;
};

// Every attribute is required; throws CException naming the missing one.
MidiAssignmentListStyle ReadMidiAssignmentListStyle(const xml_tools::Node* node, const std::string& context,
                                                    const SShared& shared);

class MidiAssignmentResultList : public Controls::ResultList,
                                 public Controls::SRows<MidiAssignmentRow>,
                                 public DeclarativeUI::IViewControlled,
                                 public MidiConfigManager::IListener,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kPendingTimer = 2;
    static constexpr int kPendingMs = 50;
    static constexpr const char* kAssignButtonName = "Midi Assign From List";

    struct SColumn
    {
        const char* title;
        float width;
        int justification;
    };
    static const std::vector<SColumn>& Columns();

    MidiAssignmentResultList(const std::string& name, const Controls::SResultListInfos& style,
                             IPresetManager* presets, IMidiAssignmentManager& manager,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const MidiAssignmentListStyle& listStyle);
    ~MidiAssignmentResultList() override;
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // ResultList / SmartComponent
    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void OnShowingChanged(bool showing) override;
    void HandleRowClick(int kind) override;
    void timerCallback(int timerId) override;

    // Row model
    std::string GetCellText(int row, int column) const override;
    void OnRowsChanged() override { RowsChanged(); }

    // IViewControlled
    void UpdateViewFromModel(uint32_t) override {}

    // MidiConfigManager::IListener
    void OnMidiConfigChanged() override;
    void OnSelectedParamChanged(int32_t paramId) override;
    void OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float min, float max) override;
    void OnMinMaxChanged(int32_t controller, int32_t channel, float min, float max) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void OnAssignButtonClicked(DeclarativeUI::SmartComponent* component);
    void OnAssignButtonBeingDeleted(DeclarativeUI::SmartComponent* component);
    void RepaintList() { repaint(); }

    // The row menu of a row and what its answer does; the answer finds the
    // row again by its parameter and is dropped when the row went meanwhile.
    juce::PopupMenu BuildRowMenu(int row) const;
    void ApplyRowMenuResult(int32_t paramId, int result, std::optional<int32_t> chosenParam);
    // Every MIDI-assignable parameter, item id -> parameter id.
    juce::PopupMenu BuildParameterMenu(std::map<int, int32_t>& ids);
    // Clicks a row as the mouse would, for a kind of ResultList::EClickKind.
    void ClickRow(int row, int kind);

    const std::vector<MidiAssignmentRow>& GetRows() const { return mRows; }
    bool HasPendingUpdate() const { return mPending.has_value(); }
    void ApplyPendingUpdate();

private:
    struct SPendingUpdate
    {
        int32_t targetParamId = -1;
        std::unique_ptr<DeclarativeUI::IParameterController> controller;
        int32_t paramId = -1;
        int32_t channel = -1;
        int32_t cc = -1;
    };

    MidiAssignmentRow BuildRow(std::unique_ptr<DeclarativeUI::IParameterController> controller,
                               const MidiAssignmentConfig& config, int32_t channel, int32_t cc);
    std::unique_ptr<DeclarativeUI::IParameterController> MakeController(int32_t paramId);
    void PlaceSlider(MidiMinMaxSlider& slider, int column, int y, int rowHeight);
    void PlaceRow(MidiAssignmentRow& row, int y, int rowHeight);
    int FindRow(int32_t paramId) const;
    int FindRow(int32_t controller, int32_t channel) const;
    void RemoveRowsOf(int32_t paramId);
    void RemoveEmptiedRows(bool keepFlagged);
    void BringRowIntoView(int row);
    void ShowParameterChooser(std::function<void(std::optional<int32_t>)> then);
    void ShowRowMenu(int row);

    IPresetManager* mPresets;
    IMidiAssignmentManager& mManager;
    juce::Component::SafePointer<Button> mAssignButton;  // lives elsewhere in the tree
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    MidiAssignmentListStyle mStyle;
    std::optional<SPendingUpdate> mPending;
};

class MidiAssignmentResultListHeader : public Controls::ResultListHeader
{
public:
    MidiAssignmentResultListHeader(const std::string& name, const Controls::SResultListInfos& style);
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
};

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
