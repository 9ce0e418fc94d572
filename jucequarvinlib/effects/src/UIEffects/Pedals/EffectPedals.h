#pragma once
// The pedal board of an effect chain: a pedal at its head, effect slots
// whose contents parameters choose (an effect sits in one slot at most), and
// cable pictures joining the input, the occupied positions and the output.
// The pedals and effects are the element's children; the board only shows,
// hides and places them and the cables.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Pictures
    {
        std::string in;
        std::vector<std::string> out;
        std::vector<std::string> directOut;
        std::vector<std::string> link;
        std::string noStomp;
        std::string noStompDirect;
    };

    static EffectPedals* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, float slotWidth, Pictures pictures);
    ~EffectPedals() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    const std::vector<SmartComponent*>& Pedals() const { return mPedals; }
    const std::vector<SmartComponent*>& EffectsList() const { return mEffects; }
    const std::vector<int32_t>& ChainPositions() const { return mChain; }
    SmartComponent* InCable(std::size_t o) const { return o < mIn.size() ? mIn[o] : nullptr; }
    SmartComponent* OutCable(std::size_t o) const { return o < mOut.size() ? mOut[o] : nullptr; }
    SmartComponent* DirectOutCable(std::size_t o) const { return o < mDirectOut.size() ? mDirectOut[o] : nullptr; }
    SmartComponent* LinkCable(std::size_t from, std::size_t k) const;
    SmartComponent* NoStompCable() const { return mNoStomp; }
    SmartComponent* NoStompDirectCable() const { return mNoStompDirect; }
    float SlotFraction() const { return mSlotWidth; }

private:
    int32_t Index(uint32_t id);
    // A cable with its picture placed by place(w, h); null when the picture is missing.
    template <typename Place>
    SmartComponent* MakeCable(const std::string& name, const std::string& picture, const char* what, bool back,
                              Place&& place);

    std::vector<SmartComponent*> mPedals;
    std::vector<SmartComponent*> mEffects;
    float mSlotWidth = 0.0f;
    int32_t mPositions = 0;
    std::vector<int32_t> mChain;
    Pictures mPictures;
    std::vector<SmartComponent*> mIn;
    std::vector<SmartComponent*> mOut;
    std::vector<SmartComponent*> mDirectOut;
    std::vector<std::vector<SmartComponent*>> mLinks;
    SmartComponent* mNoStomp = nullptr;
    SmartComponent* mNoStompDirect = nullptr;
    uint32_t mRoutingId = kNoParam;
    uint32_t mPedalId = kNoParam;
    std::vector<uint32_t> mSlotIds;
    bool mLoaded = false;
    // Missing pedals (slot -1) and effects (their slot) already logged: said once, not on every refresh.
    std::set<std::pair<int64_t, int32_t>> mMissingLogged;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
