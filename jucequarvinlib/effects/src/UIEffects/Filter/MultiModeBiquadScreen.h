#pragma once
// Filter screens of two kinds: a multimode filter of second-order sections
// (low pass, high pass, band pass, notch at 12, 24 or 36 dB per octave, and
// first-order low and high pass), and a comb, feed-forward or feedback.

#include "UIEffects/Filter/IFilterScreen.h"
#include "UIEffects/Model/FilterResponse.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

class MultiModeBiquadScreen : public IFilterScreen
{
public:
    static MultiModeBiquadScreen* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    MultiModeBiquadScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ);

    void ComputeResponseDb(const std::vector<float>& freqs, std::vector<float>& out) override;
    void UpdateFilterParam(uint32_t paramId, bool& changed) override;
    // The Q drawn at the current resonance.
    float CurrentQ() const;
    const Filters::MultiModeState& State() const { return mState; }
    void SetMode(int32_t type);

private:
    uint32_t mTypeId = kNoParam, mFamilyId = kNoParam, mSlopeId = kNoParam;
    Filters::MultiModeState mState;
    bool mWithQ = false;
};

class CombFilterScreen : public IFilterScreen
{
public:
    static CombFilterScreen* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    CombFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ);

    void ComputeResponseDb(const std::vector<float>& freqs, std::vector<float>& out) override;
    void UpdateFilterParam(uint32_t paramId, bool& changed) override;
    uint32_t GetHorizontalDragParamId() const override { return mFreqContId; }
    uint32_t GetVerticalDragParamId() const override { return mGainContId; }
    float Frequency() const { return mFrequency; }
    float Gain() const { return mGain; }
    bool FeedForward() const { return mFeedForward; }

private:
    uint32_t mFreqId = kNoParam, mFreqContId = kNoParam, mGainId = kNoParam, mGainContId = kNoParam;
    uint32_t mFeedFwdId = kNoParam;
    MappingTools::PotardMappingVariant mFreqMapping;
    MappingTools::PotardMappingVariant mGainMapping;
    float mFrequency = 0.0f;
    float mGain = 0.0f;
    bool mWithQ = false;
    bool mFeedForward = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
