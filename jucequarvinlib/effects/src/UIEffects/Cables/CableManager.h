#pragma once
// Virtual patch cables between the cable inputs and outputs placed below
// the manager. Each input's discrete parameter says which output feeds it;
// the manager keeps no connection of its own: it draws a cable per plugged
// input from the parameters and changes connections only by writing them
// (popup menus on the sockets, dragging cables), so automation, undo and
// preset loads move the cables too.

#include "UIEffects/Cables/CableStyle.h"
#include "UIEffects/Model/CableMenus.h"
#include "UIEffects/Model/CablePhysics.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class CableInput;
class CableOutput;

class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    static constexpr int kTimerMs = 25;

    // Throws CException for missing counts, a parameter list that does not
    // match the inputs, a parameter without items or a bad submenu child.
    static CableManager* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int nbInputs,
                 int nbOutputs, int noneIndex, int dragIndex, Physics physics);
    ~CableManager() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentShowingChanged(SmartComponent* component, bool showing) override;
    // The animation runs only while the manager shows.
    void OnShowingChanged(bool showing) override;
    void timerCallback() override;
    bool RegisterSlotImpl(const std::string& name) override;
    // "ComponentDraggedY": the pointer's height in the manager during a cable drag.
    bool RegisterSignalImpl(const std::string& name) override;

    // The menus, built apart from showing them; a choice is applied later.
    juce::PopupMenu BuildOutputMenu(int position);
    void ApplyOutputChoice(int position, int choice);
    juce::PopupMenu BuildInputMenu(int input);
    void ApplyInputChoice(int input, int choice);

    // A drag step at pointer (manager coordinates) from socket, and the drop
    // of a drag that began at socket on the component under the pointer.
    void DragAt(SmartComponent* socket, juce::Point<int> pointer);
    void DropOn(SmartComponent* socket, juce::Component* under);
    // One animation tick at nowMs with the pointer in manager coordinates.
    void Tick(int32_t nowMs, bool mouseDown, juce::Point<int> pointer);

    int DragMode() const { return mDragMode; }
    int DragIndex() const { return mDragIndex; }
    const Physics& GetPhysics() const { return mPhysics; }
    CableSimulation* Cable(std::size_t k) const { return k < mCables.size() ? mCables[k].get() : nullptr; }
    CableSimulation& CurrentCable() { return mCurrentCable; }
    CableInput* InputSocket(std::size_t k) const { return k < mInputs.size() ? mInputs[k] : nullptr; }
    CableOutput* OutputSocket(std::size_t p) const { return p < mOutputs.size() ? mOutputs[p] : nullptr; }
    const std::vector<Cables::CableSubMenu>& InputSubMenus() const { return mInputMenus; }
    const std::vector<Cables::CableSubMenu>& OutputSubMenus() const { return mOutputMenus; }
    // A socket's centre in the manager's coordinates.
    juce::Point<int> Centre(const juce::Component& socket) const;

private:
    void ReadSubMenus(xml_tools::Node* node, SShared& shared);
    void UpdateCable(std::size_t k);
    int Items(std::size_t k);
    int ValueIndexOf(std::size_t k);
    void Write(std::size_t k, int index);
    int InputPosition(const SmartComponent* socket) const;
    int OutputPosition(const SmartComponent* socket) const;
    void Outline(bool inputs, bool outputs);
    // Stacking sockets: their counts follow the parameters; a full output takes no more cables.
    void CountStacks();
    void Ring();
    // Calls f(socket, stack) for every stacking input, then every stacking output.
    template <typename F>
    void ForEachStack(F&& f);
    bool OutputTakes(int position, std::size_t k);
    void HighlightUnder(juce::Component* under);
    juce::Colour OutputColour(int position) const;
    void ShowMenu(juce::PopupMenu menu, SmartComponent* socket, std::function<void(int)> apply);

    std::vector<uint32_t> mInputIds;
    int mNbInputs = 0;
    int mNbOutputs = 0;
    int mNoneIndex = 0;
    int mDragIndex = 0;
    Physics mPhysics;
    std::vector<std::unique_ptr<CableSimulation>> mCables;
    CableSimulation mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragMode = 0;
    bool mUndoOpen = false;
    std::vector<Cables::CableSubMenu> mInputMenus;
    std::vector<Cables::CableSubMenu> mOutputMenus;
    uint32_t mPresetLoadingId = 0;
    bool mHasPresetLoading = false;
    bool mResolved = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDraggedY;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
