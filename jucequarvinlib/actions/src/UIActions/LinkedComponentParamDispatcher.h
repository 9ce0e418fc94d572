#pragma once
// Makes a chosen subset of a numbered family of parameters follow a master
// of the same family: by the same step, keeping their distance, or taking
// its value. The interface names the master and the followers through the
// status slot and forwards the master's changes.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    enum class Status : int32_t
    {
        Unlinked = 0,
        Linked = 1,
        Master = 3,
    };

    struct SOptions
    {
        bool updateBySignal = false;
        bool absoluteLink = false;
        bool keepDiff = false;
    };

    LinkedComponentParamDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, const SOptions& options);
    ~LinkedComponentParamDispatcher() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // A follower edited on its own keeps its new distance to the master.
    void UpdateViewFromModel(uint32_t paramId) override;

    // The member at a binding index leads, follows or leaves; an index
    // outside the family is logged and ignored.
    void SetStatus(int32_t index, int32_t status);
    void OnMasterChanged(uint32_t paramId, float value);

    bool HasMaster() const { return mHasMaster; }
    uint32_t GetMaster() const { return mMasterParamId; }
    float GetMasterValue() const { return mMasterValue; }
    const std::unordered_map<uint32_t, float>& GetFollowers() const { return mLinkedDiffs; }

private:
    float CurrentValue(uint32_t paramId);

    bool mHasMaster = false;
    uint32_t mMasterParamId = kNoParam;
    std::unordered_map<uint32_t, float> mLinkedDiffs;
    SOptions mOptions;
    float mMasterValue = -1.0f;
    boost::signals2::signal<void(int, float)> mUpdateParam;
};

}  // namespace Quarvin::JuceQuarvinLib
