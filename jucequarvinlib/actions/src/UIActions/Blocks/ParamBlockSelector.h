#pragma once
// One panel edits any block of a kind of repeated parameters: its widgets are
// declared on the first block, and a discrete selecting parameter re-binds
// them to the same positions in the chosen block.

#include "UIActions/Blocks/BlockDefinitions.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Signals
{
public:
    struct Target
    {
        DeclarativeUI::IViewControlled* view = nullptr;
        std::string name;
        // The block kind of each binding, in binding order.
        std::vector<std::size_t> kinds;
    };

    ParamBlockSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t selectingParam, std::vector<Blocks::SBlockKind> blocks, bool firstItemIsNone);

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // Binds every target to block n; no range check (the updates filter).
    void SelectBlockIndex(int32_t n);
    // Throws CException on a parameter in no block or in two.
    void AddTarget(const std::string& name, DeclarativeUI::IViewControlled* view);
    void AddChildTargets(DeclarativeUI::SmartComponent* component, const std::vector<std::string>& excluded);
    void SetMaxIndex(int32_t maxIndex) { mMaxIndex = maxIndex; }

    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<Target>& GetTargets() const { return mTargets; }

private:
    void ReadTargetNode(xml_tools::Node* child, SShared& shared);
    std::string DescribeBlock(const Blocks::SBlockKind& block);
    std::string ParamName(uint32_t id);

    std::vector<Blocks::SBlockKind> mBlocks;
    std::vector<Target> mTargets;
    int32_t mCurrentIndex = 0;
    int32_t mMaxIndex = -1;
    bool mFirstItemIsNone = false;
    boost::signals2::signal<void()> mBlockUpdated;
    boost::signals2::signal<void(int)> mBlockUpdating;
};

}  // namespace Quarvin::JuceQuarvinLib
