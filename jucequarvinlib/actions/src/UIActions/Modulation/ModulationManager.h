/*
 * Holds the state and entry points that join widget events, parameter changes and hover timers.
 * AddAllSrcAndDst fills a ModulationManagerAttributes with widget entries and counts before any
 * manager exists, and the manager derives from that struct, so its methods use those lists as
 * their own members. Mouse callbacks, timerCallback and UpdateViewFromModel bring events in; the
 * private Display and Update methods work on the shared current and hovered indices. Amounts are
 * addressed by parameter id, one per pair of source and destination, which Cell works out from the
 * first id of a block.
 */
#pragma once
// Drives the interface of a modulation matrix that lives in parameter
// blocks: selecting a source (current-mod-src) binds every destination
// widget to that source's amount on itself; selecting a destination
// (current-mod-dest) binds the source widgets to that destination's row.
// It previews what the mouse hovers, keeps one source on destinations that
// allow only one, removes assignments from a menu and relays slots and
// signals to groups of its widgets.

#include "UIActions/IViewControlledWithParamList.h"

#include "DeclarativeUI/ModulationManagerDest.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2.hpp>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
// Both classes are only declared here. The deque below owns SignalDispatcher objects through
// unique_ptr, so the code that destroys it needs the full type.
class ButtonControlled;
class SignalDispatcher;

// One destination entry. The pointers are raw and the struct deletes nothing, so an entry must not
// be used after its widgets have gone.
struct SModDest
{
    uint64_t destIndex = 0;
    DeclarativeUI::SmartComponent* widget = nullptr;
    DeclarativeUI::IViewControlled* controlled = nullptr;
    DeclarativeUI::SmartComponent* selectWidget = nullptr;
    ModulationManagerDest* modDest = nullptr;
    bool onlyOneSrc = false;
    // A destination has room for three group numbers, while SModSrc and SModMisc carry one each.
    std::array<int32_t, 3> destGroups{0, 0, 0};
};

struct SModSrc
{
    uint64_t srcIndex = 0;
    ButtonControlled* titleButton = nullptr;
    DeclarativeUI::SmartComponent* amountWidget = nullptr;
    DeclarativeUI::IViewControlled* sidechainWidget = nullptr;
    DeclarativeUI::IViewControlled* scAmountWidget = nullptr;
    DeclarativeUI::IViewControlled* activatedWidget = nullptr;
    int32_t srcGroup = 0;
    int32_t scAmountParamIdx = 0;
};

struct SModMisc
{
    int32_t miscGroup = 0;
    DeclarativeUI::SmartComponent* component = nullptr;
};

struct ModulationManagerAttributes
{
    bool hoverOnSrc = false;
    bool signalAssignedToDst = false;
    std::vector<SModDest> dests;
    std::vector<SModSrc> srcs;
    std::vector<SModMisc> miscs;
    // Matrix dimensions, held apart from the sizes of dests and srcs. The cell arithmetic strides
    // by the number of sources, so a wrong nbSrcs shifts every row after the first.
    uint64_t nbDests = 0;
    uint64_t nbSrcs = 0;
    // Both defaults are white with zero alpha, hence fully transparent until a colour is set.
    juce::Colour srcColorAssigned{0x00FFFFFFu};
    juce::Colour srcColorDefault{0x00FFFFFFu};
    bool useSrcColors = false;
    bool allowRmPopup = false;
};

class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlledWithParamList,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public juce::MultiTimer
{
public:
    // RoleId and IsBound pass the enumerator straight to GetParamIdByName, so the enum has to stay
    // unscoped, and inserting a role in the middle renumbers those after it.
    enum Role : std::size_t
    {
        kFirstAmount,
        kCurrentModSrc,
        kCurrentModDest,
        kFirstActivated,
        kFirstDestAssigned,
        kFirstSidechain,
        kFirstSidechainAmount,
    };
    enum class SlotType
    {
        Void = 0,
        Int = 1,
        String = 2,
    };
    // Unscoped so that it converts to the int that timerCallback receives. Each id is a separate
    // juce::MultiTimer timer: starting one leaves the others running, while starting the same id
    // again restarts its delay.
    enum TimerId
    {
        kHoverSrcTimer = 0,
        kHoverDestTimer = 1,
        kHoverSrcOnDestTimer = 2,
    };
    static constexpr int kHoverDelayMs = 50;
    static const std::vector<std::string>& RoleNames();

    ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                      const ModulationManagerAttributes& attributes);
    // Defined out of line because destroying internalDispatchers needs the complete
    // SignalDispatcher, which this header does not have.
    ~ModulationManager() override;

    // RegisterModulationActions passes this function to the UIBuilder, so its signature must stay
    // one that RegisterActionCreator accepts.
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    static void AddAllSrcAndDst(xml_tools::Node* node, ModulationManagerAttributes& attributes,
                                const std::string& name, SShared& shared);
    void AddSlotToTransfer(const std::string& name, const std::vector<int32_t>& groups, const std::string& slot,
                           SlotType type);
    void AddSignalToTransfer(const std::string& name, const std::vector<int32_t>& groups, const std::string& signal,
                             SlotType type, const std::string& combine);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback(int timerId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // The removal menu of destination d, shown asynchronously; chosen(r)
    // applies a menu result (tests call it directly).
    void OpenRemovalMenu(uint64_t dest, DeclarativeUI::SmartComponent* selectWidget);
    // JUCE reports 0 for a menu closed without a choice, which is why sources are listed as s + 1:
    // source 0 is 1 and cannot be mistaken for a dismissal.
    void ApplyRemoval(uint64_t dest, const std::vector<uint64_t>& listed, int result);
    // The sources (s + 1) whose amount on d differs from its neutral amount.
    std::vector<uint64_t> AssignedSources(uint64_t dest);
    // Takes a destination and no source: one neutral amount holds for the whole row.
    float NeutralAmount(uint64_t dest) const;

    int64_t GetCurrentSrc() const { return currentSrc; }
    int64_t GetCurrentDest() const { return currentDest; }
    int64_t GetHoveredSrc() const { return hoveredSrc; }
    int64_t GetHoveredDest() const { return hoveredDest; }
    // The last menu built by OpenRemovalMenu (for inspection).
    const juce::PopupMenu& GetLastMenu() const { return mLastMenu; }

private:
    void DisplaySrcOnDests(int64_t src, int64_t destFilter);
    void DisplayDest(int64_t dest);
    void UpdateSrcsAssignedToDest(uint64_t dest, float neutral);
    void SrcAmountChanged(int id, float value);
    void SrcBlockChanged(int64_t firstId, int id);
    void SetSrcColour(ButtonControlled* button, bool assigned);
    // The controller of a cell through the role's probe binding; null for -1.
    DeclarativeUI::IParameterController* Probe(Role role, int64_t cellId);
    // Cells of one destination are contiguous. With nbSrcs 4, source 1 on destination 2 is firstId
    // + 4 * 2 + 1, or firstId + 9.
    int64_t Cell(int64_t firstId, uint64_t src, uint64_t dest) const;
    // Gives kNoParam for an unbound role, so test IsBound before using the id.
    uint32_t RoleId(Role role) const { return GetParamIdByName(role); }
    bool IsBound(Role role) const { return GetParamIdByName(role) != kNoParam; }
    void SetSelection(Role role, float value);
    // The body is not in this header, so it must be visible in the source file that instantiates
    // it.
    template <typename F>
    void Guarded(const char* what, F&& body);
    std::vector<DeclarativeUI::SmartComponent*> GroupMembers(const std::vector<int32_t>& groups) const;

    // -1 marks an absent block. It stays negative when widened to int64_t, and CellParamId then
    // answers -1 instead of a plausible id.
    int32_t firstAmountParam = -1;
    int32_t firstActivatedParam = -1;
    int32_t firstSidechainParam = -1;
    int32_t firstScAmountParam = -1;
    int64_t hoveredSrc = -1;
    int64_t hoveredDest = -1;
    // Zero-based, with -1 for none, the convention of SelectionOf: step 0 of the parameter is none
    // and step 1 is entry 0.
    int64_t currentSrc = -1;
    int64_t currentDest = -1;
    boost::signals2::signal<void(int)> mFocusedSrc;
    boost::signals2::signal<void(int)> mHoveredDest;
    boost::signals2::signal<void(int, int)> mSrcAssignedToCurrentDst;
    // Declared after the three signals above, hence destroyed before them.
    std::deque<std::unique_ptr<SignalDispatcher>> internalDispatchers;
    // A signal cannot be copied; holding it by unique_ptr also keeps its address fixed while the
    // map grows.
    std::unordered_map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> transferSignals;
    juce::PopupMenu mLastMenu;
    // A weak_ptr taken from this expires with the manager, provided nobody keeps a shared copy, so
    // a late callback can detect that the manager is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Quarvin::JuceQuarvinLib
