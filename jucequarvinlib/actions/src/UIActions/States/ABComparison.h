#pragma once
// Two versions of the sound, A and B: one is live in the parameters, the
// other is kept here. A switch exchanges them, a duplicate copies the live
// one over the kept one; each is one undo step. "ABView" shows which is live.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    static constexpr uint32_t kFirstInternalId = 0x80000000u;
    // Each candidate costs a temporary controller at build time.
    static constexpr uint32_t kMaxCandidates = 100000;

    // ids: the compared parameters, then the AB view parameter last.
    ABComparison(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids);
    ~ABComparison() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // Plug-in ids firstPlugin..lastPlugin, then internal ids from
    // firstInternal (at least 0x80000000) to lastInternal when that has the
    // top bit set. The first ids are 0 and 0x80000000 unless the XML binds
    // "FirstVSTParam" / "FirstInternalParam".
    static std::vector<uint32_t> Candidates(uint32_t lastPlugin, uint32_t lastInternal, uint32_t firstPlugin = 0,
                                            uint32_t firstInternal = kFirstInternalId);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    void SwitchStates();
    void DuplicateCurrentState();

    bool IsSwitching() const { return mSwitching; }
    std::size_t GetComparedValueCount() const { return mOther.size(); }
    std::size_t GetComparedDataCount() const { return mOtherData.size(); }

private:
    void RunSwitch();
    void RunDuplicate();
    void Record(uint32_t paramId);
    IUndoSystem* UsableUndo();
    std::size_t LiveLength(uint32_t id);

    uint32_t mViewParam = kNoParam;
    std::map<uint32_t, float> mCurrent;
    std::map<uint32_t, float> mOther;
    // Data values, each sized from its parameter (and grown with a longer value).
    std::map<uint32_t, std::vector<uint8_t>> mCurrentData;
    std::map<uint32_t, std::vector<uint8_t>> mOtherData;
    std::map<uint32_t, std::vector<uint8_t>> mShadowData;
    bool mSwitching = false;
    boost::signals2::signal<void(int)> mStartSwitching;
    // The undo history outlives the editor and every rebuilt interface: its
    // steps reach this comparison only while it exists.
    std::shared_ptr<ABComparison*> mAlive = std::make_shared<ABComparison*>(this);
};

}  // namespace Quarvin::JuceQuarvinLib
