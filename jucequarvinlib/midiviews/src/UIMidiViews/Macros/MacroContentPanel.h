#pragma once
// The controller of the macro editing view: it finds the rows of the edited
// macro's destinations (a toggle naming the destination, minimum and maximum
// knobs, a macro view and an envelope editor), one row per macro and the
// add-destination button once the interface is built, and turns clicks,
// right-clicks and the Delete key into operations of the mapping manager,
// which binds and labels the rows.

#include "DeclarativeUI/SmartComponent.h"
#include "Macros/IMappingHost.h"
#include "Widgets/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
namespace DeclarativeUI
{
class IViewControlled;
}
class BasicMultiPointEnvelopEditor;
class Button;
class TextBoxControlled;
namespace Sliders
{
class ISlider;
}
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::WrapperLib
{

class ParamMappingMgr;

class MacroContentPanel : public JuceQuarvinLib::DeclarativeUI::SmartComponent,
                          public JuceQuarvinLib::DeclarativeUI::ISmartComponentListener,
                          public IMacroPanel
{
public:
    struct SDestinationRow
    {
        JuceQuarvinLib::Button* mContainer = nullptr;
        JuceQuarvinLib::Sliders::ISlider* mMinSlider = nullptr;
        JuceQuarvinLib::Sliders::ISlider* mMaxSlider = nullptr;
        JuceQuarvinLib::Sliders::ISlider* mMacroViewSlider = nullptr;
        // The envelope editor, bound to the envelope's point parameters (x
        // and y of each point, in pairs).
        JuceQuarvinLib::BasicMultiPointEnvelopEditor* mMacroEnv = nullptr;
    };
    struct SMacroRow
    {
        JuceQuarvinLib::Sliders::ISlider* mKnob = nullptr;
        JuceQuarvinLib::TextBoxControlled* mName = nullptr;
        JuceQuarvinLib::Sliders::ISlider* mToolbarSlider = nullptr;
        JuceQuarvinLib::Sliders::ISlider* mInfoKnob = nullptr;
    };

    MacroContentPanel(const std::string& name, ParamMappingMgr& manager);
    ~MacroContentPanel() override;

    // SmartComponent
    bool keyPressed(const juce::KeyPress& key) override;
    // Finds the rows; throws CException "Error in MacroContentPanel <member>"
    // for a missing destination row member, "macroPanel" or add button.
    void InitAfterAllGUILoaded(JuceQuarvinLib::DeclarativeUI::SmartComponent* root) override;
    void OnShowingChanged(bool showing) override;

    // ISmartComponentListener
    void onSmartComponentClicked(JuceQuarvinLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(JuceQuarvinLib::DeclarativeUI::SmartComponent* component) override;

    // IMacroPanel
    bool IsOpen() const override;
    bool IsShowing() const override;
    size_t GetRowCount() const override { return mRows.size(); }
    size_t GetMacroCount() const override { return mMacroRows.size(); }
    void BindRow(size_t row, int32_t minId, int32_t maxId, int32_t sourceId,
                 const SMappingEnvelope& envelope) override;
    void SetRowLabel(size_t row, const std::string& text, bool selected) override;
    void CloseRowLabel(size_t row) override;
    void BindMacro(size_t macro, int32_t knobId, int32_t nameId) override;
    void EnableMacroButtons(size_t macro, bool enabled) override;
    void RepaintMappingMode() override;
    void UpdateContent() override;
    void EmitOpenMacroPanel() override;
    void EmitCloseMacroPanel() override;
    void EmitOpenEditViewPanel(int32_t slot) override;

    // The click of the add-destination button, a container's click or the
    // "Delete" answer of its menu (tests drive them directly).
    void ClickAddDestination();
    void ClickContainer(JuceQuarvinLib::DeclarativeUI::SmartComponent* component);
    // Removes row i's destination (i below the edited macro's row count).
    void DeleteRow(size_t row, bool logged);
    // The slot "QuitAssignMode", also run after a touch assigned a control.
    void QuitAssignMode() override;

    bool IsInitialised() const { return mInitialised; }
    const std::vector<SDestinationRow>& GetRows() const { return mRows; }
    const std::vector<SMacroRow>& GetMacroRows() const { return mMacroRows; }
    JuceQuarvinLib::Button* GetAddDestination() const { return mAddDestination; }

private:
    struct SSignals;

    // The rows the edited macro has, of those the panel shows.
    size_t CountUsableRows(std::vector<int32_t>& ids);
    void SwitchOffAddDestination();
    void LeaveAssignMode();
    void ForgetComponents();
    void OpenDeleteMenu(size_t row);

    ParamMappingMgr& mManager;
    bool mInitialised = false;
    juce::Component::SafePointer<JuceQuarvinLib::Button> mAddDestination;  // lives in the macro panel, not here
    std::vector<SDestinationRow> mRows;
    std::vector<SMacroRow> mMacroRows;
    std::unique_ptr<SSignals> mSignals;
};

} // namespace Quarvin::WrapperLib
