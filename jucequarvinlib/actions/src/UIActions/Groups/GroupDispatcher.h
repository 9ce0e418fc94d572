#pragma once
// Sorts a set of controls into four numbered groups: each node is a discrete
// parameter holding its group (0 = none) and the components that stand for
// it. In edit mode a click puts a node into the current group or takes it
// out; borders show each node's group in its colour.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    static constexpr int32_t kGroupCount = 5;  // no group, then groups 1..4
    static constexpr float kAssignedDash = -1.0f;
    static constexpr float kUnassignedDash = 2.0f;
    static constexpr uint32_t kEditIdleColour = 0xFFFFFFFFu;

    struct Node
    {
        uint32_t paramId = kNoParam;
        std::vector<DeclarativeUI::SmartComponent*> components;
    };

    GroupDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    std::vector<Node> nodes);
    ~GroupDispatcher() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // Colour of a group number; group 0 is the idle colour.
    static uint32_t GroupColour(int32_t group);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void SetCurrentGroup(int32_t group);
    void ClearGroup(int32_t group);
    void SetEditMode(bool on);
    void RefreshGroup(int32_t node);
    void Recount();

    int32_t GetCount(int32_t group) const { return mCounts[static_cast<std::size_t>(group)]; }
    bool IsEditMode() const { return mEditMode; }

private:
    int32_t IndexOf(const Node& node);
    void SetNode(const Node& node, float value);
    void WriteBorder(DeclarativeUI::SmartComponent* component, uint32_t colour, float dash, bool writeColour);
    void RefreshComponents();
    // A group number outside the counters is logged and ignored.
    bool IsCounted(int32_t group) const;

    std::vector<Node> mNodes;
    std::array<int32_t, kGroupCount> mCounts{};
    int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    uint64_t mRecounts = 0;
    boost::signals2::signal<void(int, int)> mGroupChanged;
    boost::signals2::signal<void(int)> mSelectGroup;
    boost::signals2::signal<void(int)> mGroupIsNonEmpty;
    boost::signals2::signal<void(int)> mGroupIsEmpty;
};

}  // namespace Quarvin::JuceQuarvinLib
