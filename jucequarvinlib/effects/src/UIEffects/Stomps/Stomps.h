#pragma once
// A chain of stomp-box slots: each slot parameter's index chooses which of
// its panels (children named "Effect..." ending in the slot number) shows.
// An effect sits in one slot at most (choosing one another slot holds swaps
// the two), and when a loading phase ends, empty slots get an effect no slot
// holds and the effects no slot holds go back to their defaults.
// StompCable only carries the two slot numbers it joins.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kStartLoading = "Start Loading Stomps";
    static constexpr const char* kStopLoading = "Stop Loading Stomps";

    // Throws CException without "nb-effects" or with fewer parameters than slots.
    static Stomps* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int slots, int emptyIndex);
    ~Stomps() override;

    // An "Effect..." child whose name does not end in a digit is logged and left out of the slots.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateEffectVisibility();

    const std::vector<std::vector<SmartComponent*>>& Groups() const { return mGroups; }
    bool IsLoading() const { return mLoading; }

private:
    void Update(uint32_t paramId);
    int Index(uint32_t id);
    SmartComponent* Panel(std::size_t group, int index) const;
    void ResetPanel(int index);
    void Repair();

    std::vector<std::vector<SmartComponent*>> mGroups;
    int mSlots = 0;
    std::vector<uint32_t> mSlotIds;
    std::map<uint32_t, float> mLastValues;
    bool mLoaded = false;
    bool mLoading = false;
    uint32_t mStartId = kNoParam;
    uint32_t mStopId = kNoParam;
    int mEmptyIndex = -1;
    // (slot, index) pairs already logged as having no panel: said once, not on every refresh.
    std::set<std::pair<std::size_t, int>> mMissingLogged;
};

class StompCable : public DeclarativeUI::SmartComponent
{
public:
    // Throws CException without "from-slot" or "to-slot".
    static StompCable* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    StompCable(const std::string& name, int from, int to) : SmartComponent(name), fromSlot(from), toSlot(to) {}

    int fromSlot = 0;
    int toSlot = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
