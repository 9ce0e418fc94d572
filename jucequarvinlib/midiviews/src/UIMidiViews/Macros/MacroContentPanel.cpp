/*
 * Ties the rows of macro destinations on screen to the mapping manager. Initialisation looks the
 * widgets up by name and keeps pointers to them, and until that has succeeded no refresh is
 * requested. Clicks, the delete key and menu answers become calls on the manager, mostly followed
 * by UpdateContent, which asks the manager to refresh the panel. The Bind, label and enable
 * methods work the other way and write the ids, texts and states they are given into the widgets.
 * Row and macro indices are checked against the stored lists, so calls made while these are empty
 * do nothing.
 */
#include "UIMidiViews/Macros/MacroContentPanel.h"

#include "Macros/ParamMappingMgr.h"
#include "DeclarativeUI/IViewControlled.h"
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "UISliders/ISlider.h"
#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

#include "CException.h"
#include "CLog.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>

namespace Quarvin::WrapperLib
{

namespace DUI = JuceQuarvinLib::DeclarativeUI;
using JuceQuarvinLib::Button;
using JuceQuarvinLib::TextBoxControlled;
using JuceQuarvinLib::Sliders::ISlider;

namespace
{
constexpr const char* kSource = "wrapperlib/src/Macros/MacroContentPanel";
constexpr int kDeleteItem = 1;

// __LINE__ is the line of this throw for every caller, so the member name is what tells one failed
// lookup from another.
[[noreturn]] void Fail(const std::string& member)
{
    throw CException("Error in MacroContentPanel " + member, kSource, __LINE__);
}

// A null parent, a missing child and a child of another type all end in the same exception, so
// callers can use the result unchecked.
template <typename T>
T* Required(DUI::SmartComponent* parent, const std::string& name, bool recursive, const char* member)
{
    T* found = parent != nullptr ? dynamic_cast<T*>(parent->FindChild(name, recursive)) : nullptr;
    if (found == nullptr)
        Fail(member);
    return found;
}

// Searches the whole subtree and gives null where Required would throw, so whoever uses the stored
// pointer has to check it.
template <typename T>
T* Optional(DUI::SmartComponent* parent, const std::string& name)
{
    return parent != nullptr ? dynamic_cast<T*>(parent->FindChild(name, true)) : nullptr;
}

// Changes binding 0 only. An id of -1 leaves the previous binding in place rather than clearing
// it, and a null view is skipped, which lets the optional widgets be passed in directly.
void Rebind(DUI::IViewControlled* view, int32_t id)
{
    if (view != nullptr && id != -1 && view->GetBindingCount() > 0)
        view->SetParamIdForIndex(0, static_cast<uint32_t>(id), true);
}

// Handlers of clicks, keys and menus never let an exception reach JUCE.
template <typename F>
void Guarded(const char* what, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[macro panel] ", what, " failed: ", e.what());
    }
}
} // namespace

// RegisterSignal is given the addresses of these members, so the object has to stay in one place
// for as long as the panel lives.
struct MacroContentPanel::SSignals
{
    boost::signals2::signal<void()> openMacroPanel;
    boost::signals2::signal<void()> closeMacroPanel;
    boost::signals2::signal<void(int)> openEditViewPanel;
};

MacroContentPanel::MacroContentPanel(const std::string& name, ParamMappingMgr& manager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager),
      mSignals(std::make_unique<SSignals>())
{
    setWantsKeyboardFocus(true);
    RegisterSignal("OpenMacroPanel", DUI::e_void_void, &mSignals->openMacroPanel);
    RegisterSignal("CloseMacroPanel", DUI::e_void_void, &mSignals->closeMacroPanel);
    RegisterSignal("OpenEditViewPanel", DUI::e_void_int, &mSignals->openEditViewPanel);
    RegisterSlot<void()>("QuitAssignMode", DUI::e_void_void,
                         [this] { Guarded("quitting the assign mode", [this] { QuitAssignMode(); }); });
    // Comes last, so the manager gets to know the panel only once its signals and slot are
    // registered.
    mManager.SetMacroPanel(this);
}

MacroContentPanel::~MacroContentPanel()
{
    // Incoming connections go first, so that no signal can start QuitAssignMode while the panel is
    // being taken apart.
    DisconnectAllIncoming();
    // The manager must never reach a panel that is gone.
    mManager.ReleaseMacroPanel(this);
    for (const SDestinationRow& row : mRows)
        if (row.mContainer != nullptr)
            row.mContainer->RemoveListener(this);
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
    mRows.clear();
    mMacroRows.clear();
}

// Takes the panel off each container's listeners before dropping the pointers, so that a repeated
// initialisation doesn't leave it registered from the earlier run. The add button is not handled
// here.
void MacroContentPanel::ForgetComponents()
{
    for (const SDestinationRow& row : mRows)
        if (row.mContainer != nullptr)
            row.mContainer->RemoveListener(this);
    mRows.clear();
    mMacroRows.clear();
}

void MacroContentPanel::InitAfterAllGUILoaded(DUI::SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    ForgetComponents();
    // Only the number of ids matters here: it decides how many rows are looked up. If the manager
    // can't supply them, the panel is left without rows.
    std::vector<int32_t> ids;
    if (!mManager.GetMainMacroDestinationIds(ids))
        return;
    for (size_t i = 1; i <= ids.size(); ++i)
    {
        // Widget names count from 1 and rows from 0: with three ids, "Macro Container 1" to "Macro
        // Container 3" become rows 0 to 2.
        const std::string n = std::to_string(i);
        SDestinationRow row;
        row.mContainer = Required<Button>(this, "Macro Container " + n, false, "mButton");
        row.mMinSlider = Required<ISlider>(row.mContainer, "Macro Min " + n + " Knob", false, "mMinSlider");
        row.mMaxSlider = Required<ISlider>(row.mContainer, "Macro Max " + n + " Knob", false, "mMaxSlider");
        row.mMacroViewSlider =
            Required<ISlider>(this, "Macro Envelope " + n + " Macro View", true, "mMacroViewSlider");
        row.mMacroEnv =
            Required<JuceQuarvinLib::BasicMultiPointEnvelopEditor>(this, "Macro Envelope " + n + " Editor", true,
                                                                   "mMacroEnv");
        // Done after all lookups of the row: if one of them throws, this container has not been
        // given a listener that mRows knows nothing about.
        row.mContainer->AddListener(this);
        mRows.push_back(row);
    }
    DUI::SmartComponent* macroPanel = root != nullptr ? root->FindChild("macroPanel", true) : nullptr;
    if (macroPanel == nullptr)
        Fail("parent");
    // The number of macros is taken from slot 0 alone, whichever slot is selected.
    const size_t macros = mManager.GetSlotMappings(0).mMacroParamIds.size();
    for (size_t i = 1; i <= macros; ++i)
    {
        const std::string n = std::to_string(i);
        SMacroRow row;
        row.mToolbarSlider = Optional<ISlider>(root, "Toolbar_Macros " + n + " Slider");
        row.mInfoKnob = Optional<ISlider>(root, "Info Macro " + n + " Knob");
        row.mKnob = Optional<ISlider>(macroPanel, "Macro " + n + " Knob");
        row.mName = Optional<TextBoxControlled>(macroPanel, "Macro " + n + " Name");
        mMacroRows.push_back(row);
    }
    // The button from an earlier run has to lose its listener before the pointer is overwritten,
    // as nothing else here would still know it.
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
    mAddDestination = Required<Button>(macroPanel, "Panel Macro Add Destination", true, "mAddDestination");
    mAddDestination->AddListener(this);
    // Set only at the end, so a first run that throws in a lookup leaves UpdateContent idle and
    // IsOpen false.
    mInitialised = true;
}

// Fills ids and returns how many indices are valid in both lists, since the manager's list may
// have changed in length since the rows were built. Five ids and four rows give 4; a failed query
// gives 0.
size_t MacroContentPanel::CountUsableRows(std::vector<int32_t>& ids)
{
    if (!mManager.GetMacroDestinationIds(ids))
        return 0;
    return std::min(ids.size(), mRows.size());
}

void MacroContentPanel::onSmartComponentClicked(DUI::SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("click", [&] {
        // Tested before the kind of click, so a right click on the add button acts like a left
        // one.
        if (component != nullptr && component == mAddDestination.getComponent())
        {
            ClickAddDestination();
            return;
        }
        // JUCE counts ctrl-click as a popup click on macOS only; the second test makes it open the
        // menu on the other platforms too.
        const bool menuClick = event.mods.isPopupMenu() || event.mods.isCtrlDown();
        if (!menuClick)
        {
            ClickContainer(component);
            return;
        }
        std::vector<int32_t> ids;
        const size_t n = CountUsableRows(ids);
        for (size_t i = 0; i < n; ++i)
            if (mRows[i].mContainer == component)
                OpenDeleteMenu(i);
    });
}

// Works as a switch: a mapping in progress is ended, otherwise one is started for the selected
// slot, with the edit view opened on it. Both ways drop the selected and highlighted destination,
// so assigning never starts with an old selection.
void MacroContentPanel::ClickAddDestination()
{
    bool assigning = false;
    if (mManager.IsMappingInProgress())
        SwitchOffAddDestination();
    else
    {
        const auto slot = static_cast<int32_t>(mManager.GetSelectedSlot());
        mManager.SetEditedPart(slot);
        EmitOpenEditViewPanel(slot);
        assigning = true;
    }
    mManager.SetMappingInProgress(assigning);
    mManager.SelectDestination(-1);
    mManager.HighlightDestination(-1, false);
    UpdateContent();
}

void MacroContentPanel::ClickContainer(DUI::SmartComponent* component)
{
    std::vector<int32_t> ids;
    if (!mManager.GetMacroDestinationIds(ids))
        return;
    const size_t n = std::min(ids.size(), mRows.size());
    // Runs over all rows, not just the first n, so that a toggled container beyond the manager's
    // ids is switched off as well. This keeps at most one container on.
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        Button* container = mRows[i].mContainer;
        if (container == component)
        {
            // Stays -1, which clears the selection, when the click switched the container off or
            // the row has no id. With four rows and three ids, a click on row 3 also ends here.
            int32_t target = -1;
            if (container->GetToggleState() && i < n)
            {
                // Without the focus, keyPressed would not receive the delete key for the row just
                // selected. JUCE expects a component to be showing when it grabs the focus.
                if (isShowing())
                    grabKeyboardFocus();
                if (ids[i] == -1 ||
                    !mManager.GetMappedDestination(static_cast<uint32_t>(ids[i]), target, static_cast<int64_t>(i)))
                    target = -1;
            }
            mManager.SelectDestination(target);
        }
        else if (container->GetToggleState())
            container->SetToggleState(false);
    }
}

void MacroContentPanel::OpenDeleteMenu(size_t row)
{
    Button* container = mRows[row].mContainer;
    juce::PopupMenu menu;
    menu.addItem(kDeleteItem, "Delete", true, false);
    // The menu answers later, when the panel or the button may be gone; safe pointers turn null in
    // that case, where plain ones would dangle.
    juce::Component::SafePointer<MacroContentPanel> self(this);
    juce::Component::SafePointer<Button> target(container);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(container).withMinimumWidth(container->getWidth()),
                       [self, target, row](int result) {
                           if (self == nullptr || result != kDeleteItem)
                               return;
                           Guarded("delete", [&] {
                               // The rows may have changed while the menu was open.
                               std::vector<int32_t> ids;
                               if (row < self->CountUsableRows(ids) && self->mRows[row].mContainer == target.getComponent())
                                   self->DeleteRow(row, true);
                           });
                       });
}

// Removes a mapping by setting its destination to -1; a row whose id is already -1 is left alone.
// The row number is logged counting from 1, so row 2 appears as 3.
void MacroContentPanel::DeleteRow(size_t row, bool logged)
{
    std::vector<int32_t> ids;
    if (row >= CountUsableRows(ids) || ids[row] == -1)
        return;
    if (logged)
        CLog::Log("gui", CLog::kInfo, "Right-Click - Delete Mapping ", row + 1);
    // The selection is cleared first, so that it doesn't stay on a destination whose mapping is
    // about to go.
    mManager.SelectDestination(-1);
    mManager.SetMappedParameterModel(static_cast<uint32_t>(ids[row]), -1, static_cast<int32_t>(row));
    if (mManager.GetHost() != nullptr)
        mManager.GetHost()->MarkPresetModified();
    UpdateContent();
}

// Deletes the mapping of the first toggled row. Returning false lets JUCE offer the key to the
// parent components, which happens for other keys, without a toggled row, or when the deletion
// throws.
bool MacroContentPanel::keyPressed(const juce::KeyPress& key)
{
    bool consumed = false;
    Guarded("key", [&] {
        std::vector<int32_t> ids;
        if (!mManager.GetMacroDestinationIds(ids) || key.getKeyCode() != juce::KeyPress::deleteKey)
            return;
        const size_t n = std::min(ids.size(), mRows.size());
        for (size_t i = 0; i < n; ++i)
            if (mRows[i].mContainer->GetToggleState())
            {
                DeleteRow(i, false);
                consumed = true;
                return;
            }
    });
    return consumed;
}

void MacroContentPanel::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    Guarded("showing change", [&] {
        if (showing)
            UpdateContent();
        else
            LeaveAssignMode();
    });
}

void MacroContentPanel::onSmartComponentBeingDeleted(DUI::SmartComponent* component)
{
    if (component != nullptr && component == mAddDestination.getComponent())
        mAddDestination = nullptr;
    // The component is telling its listeners from its destructor: no
    // listener is removed here (the listener base forgets it).
    mRows.clear();
    // Both lists are emptied whichever component goes, as the rest may be going with it.
    // CountUsableRows then gives 0 and the index checks in the Bind and label methods turn those
    // calls into no-ops.
    mMacroRows.clear();
}

void MacroContentPanel::SwitchOffAddDestination()
{
    if (mAddDestination != nullptr && mAddDestination->GetToggleState())
        mAddDestination->SetToggleState(false);
}

// Resets button, mapping flag, selection and highlight together, and can be called when no
// assignment is running. QuitAssignMode adds the refresh for a panel that stays on screen.
void MacroContentPanel::LeaveAssignMode()
{
    SwitchOffAddDestination();
    mManager.SetMappingInProgress(false);
    mManager.SelectDestination(-1);
    mManager.HighlightDestination(-1, false);
}

void MacroContentPanel::QuitAssignMode()
{
    LeaveAssignMode();
    UpdateContent();
}

bool MacroContentPanel::IsOpen() const
{
    // isVisible is the panel's own flag and can be true inside a hidden parent; IsShowing below
    // also takes the parents into account.
    return mInitialised && isVisible();
}

bool MacroContentPanel::IsShowing() const
{
    return isShowing();
}

void MacroContentPanel::BindRow(size_t row, int32_t minId, int32_t maxId, int32_t sourceId,
                                const SMappingEnvelope& envelope)
{
    if (row >= mRows.size())
        return;
    const SDestinationRow& r = mRows[row];
    Rebind(r.mMinSlider, minId);
    Rebind(r.mMaxSlider, maxId);
    Rebind(r.mMacroViewSlider, sourceId);
    // Point k's x and y are the bindings 2k and 2k + 1; bindings beyond the
    // envelope's points keep theirs.
    DUI::IViewControlled* env = r.mMacroEnv;
    const size_t points = std::min(envelope.mXIds.size(), envelope.mYIds.size());
    // Testing the y index ensures that a point is never bound by half. With three points and five
    // bindings, k = 0 and 1 fill bindings 0 to 3, and k = 2 stops because 5 < 5 is false.
    for (size_t k = 0; k < points && 2 * k + 1 < env->GetBindingCount(); ++k)
    {
        env->SetParamIdForIndex(static_cast<int32_t>(2 * k), static_cast<uint32_t>(envelope.mXIds[k]), false);
        env->SetParamIdForIndex(static_cast<int32_t>(2 * k + 1), static_cast<uint32_t>(envelope.mYIds[k]),
                                false);
    }
    // The point count follows the row as well, so a curve keeps the number
    // of points its own mapping gives.
    const int count = r.mMacroEnv->GetPointCountBinding();
    if (envelope.mSelectorId != -1 && count >= 0 && static_cast<size_t>(count) < env->GetBindingCount())
        env->SetParamIdForIndex(count, static_cast<uint32_t>(envelope.mSelectorId), false);
    // Follows both the points and their count, so the curve is refreshed from one complete
    // mapping.
    env->RefreshAllParameters();
}

void MacroContentPanel::SetRowLabel(size_t row, const std::string& text, bool selected)
{
    if (row >= mRows.size())
        return;
    Button* container = mRows[row].mContainer;
    container->SetText(text);
    container->repaint();
    // The text decides whether the row is open: an empty label closes it.
    container->OpenOrClose(text.empty() ? 0 : 1);
    // A container that is not in toggle mode is always set to off, even for a selected row.
    container->SetToggleState(container->IsToggleMode() && selected);
}

void MacroContentPanel::CloseRowLabel(size_t row)
{
    if (row < mRows.size())
        mRows[row].mContainer->CloseComponent({});
}

// Covers only the two widgets inside the macro panel; the toolbar slider and info knob are not
// rebound here.
void MacroContentPanel::BindMacro(size_t macro, int32_t knobId, int32_t nameId)
{
    if (macro >= mMacroRows.size())
        return;
    Rebind(mMacroRows[macro].mKnob, knobId);
    Rebind(mMacroRows[macro].mName, nameId);
}

void MacroContentPanel::EnableMacroButtons(size_t macro, bool enabled)
{
    if (macro >= mMacroRows.size())
        return;
    // Either widget may be absent from the layout, hence the null check. The knob in the macro
    // panel keeps its enabled state.
    for (ISlider* slider : {mMacroRows[macro].mToolbarSlider, mMacroRows[macro].mInfoKnob})
        if (slider != nullptr)
            slider->setEnabled(enabled);
}

void MacroContentPanel::RepaintMappingMode()
{
    // The button is looked up under "macroPanel", not under this component, so repainting the
    // panel alone need not reach it.
    if (mAddDestination != nullptr)
        mAddDestination->repaint();
    repaint();
}

void MacroContentPanel::UpdateContent()
{
    if (mInitialised)
        mManager.RefreshMacroPanel();
}

// Connected slots run before this returns, as boost signals call them directly; with none
// connected nothing happens. The same goes for the two methods below.
void MacroContentPanel::EmitOpenMacroPanel()
{
    mSignals->openMacroPanel();
}

void MacroContentPanel::EmitCloseMacroPanel()
{
    mSignals->closeMacroPanel();
}

void MacroContentPanel::EmitOpenEditViewPanel(int32_t slot)
{
    mSignals->openEditViewPanel(slot);
}

} // namespace Quarvin::WrapperLib
