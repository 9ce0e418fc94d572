/*
 * Builds two filter screens from XML nodes and supplies the response that the base screen draws.
 * Each factory reads the parameter list, constructs the screen and applies the shared attributes;
 * the constructors match parameter names to ids. After that, UpdateFilterParam copies a
 * controller's value into plain fields and raises a flag when something differs, and
 * ComputeResponseDb turns those fields into one curve for the given frequencies. The drag edits
 * parameters through the base and does not touch these fields directly.
 */
#include "UIEffects/Filter/MultiModeBiquadScreen.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

namespace
{
constexpr const char* kFilterFile = "jucequarvinlib/src/widgets/filterScreen/MultiModeBiquadScreen";

// An absent attribute counts as false. The multimode screen uses the flag to take the resonance
// value as Q, the comb to scale its gain linearly instead of through the mapping.
bool WithQ(xml_tools::Node* node, SShared& shared)
{
    const auto* found = Utils::GetAttribute("with-q", node);
    return found && xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
}
}  // namespace

// The caller takes ownership of the returned pointer. Until the release at the end the unique_ptr
// holds the screen, so an unknown mode or a throwing attribute does not leak it.
MultiModeBiquadScreen* MultiModeBiquadScreen::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ReadParameterList(node, name, shared, true);
    auto screen =
        std::make_unique<MultiModeBiquadScreen>(name, shared.generator, record.paramIds, record.paramNames,
                                                WithQ(node, shared));
    if (const auto* mode = Utils::GetAttribute("mode", node))
    {
        const int32_t type = Filters::TypeFromName(Utils::AttributeText(mode));
        if (type < 0)
            throw CException("Unknown mode", kFilterFile, __LINE__);
        screen->SetMode(type);
    }
    screen->ReadAttributes(node, shared);
    return screen.release();
}

// Ids and names are paired by index up to the shorter list. Names that match nothing here are
// skipped, and a role without a match keeps kNoParam, which UpdateFilterParam rejects.
MultiModeBiquadScreen::MultiModeBiquadScreen(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                             bool withQ)
    : IFilterScreen(name, generator, ids, names), mWithQ(withQ)
{
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        const uint32_t id = ids[i];
        if (names[i] == "Type")
            mTypeId = id;
        else if (names[i] == "Family")
            mFamilyId = id;
        else if (names[i] == "Slope")
            mSlopeId = id;
    }
}

void MultiModeBiquadScreen::SetMode(int32_t type)
{
    if (type != mState.type)
        Filters::ApplyType(mState, type);
}

// With the flag set, the mapped resonance already is the Q. Otherwise the knob position, not the
// mapped value, is converted to a Q.
float MultiModeBiquadScreen::CurrentQ() const
{
    return mWithQ ? mResonance : Filters::QFromPosition(ResonancePosition());
}

void MultiModeBiquadScreen::ComputeResponseDb(const std::vector<float>& freqs, std::vector<float>& out)
{
    Filters::MultiModeResponse(mState, mCutoff, CurrentQ(), freqs, out);
}

// Sets changed to true when a field differs and otherwise leaves it alone, so a caller can pass
// one flag through several calls and learn whether any of them mattered.
void MultiModeBiquadScreen::UpdateFilterParam(uint32_t paramId, bool& changed)
{
    const uint32_t id = paramId;
    auto* controller = id != kNoParam ? GetParameterController(paramId) : nullptr;
    if (!controller || (id != mTypeId && id != mFamilyId && id != mSlopeId))
        return;
    const int32_t n = controller->GetDiscreteIndex();
    if (id == mTypeId)
    {
        if (n == mState.type)
            return;
        // A new type goes through ApplyType with the whole state, as in SetMode, whereas family
        // and slope are plain assignments.
        Filters::ApplyType(mState, n);
    }
    else if (id == mFamilyId)
    {
        if (n == mState.family)
            return;
        mState.family = n;
    }
    else
    {
        if (n == mState.slope)
            return;
        mState.slope = n;
    }
    changed = true;
}

CombFilterScreen* CombFilterScreen::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ReadParameterList(node, name, shared, true);
    auto screen = std::make_unique<CombFilterScreen>(name, shared.generator, record.paramIds, record.paramNames,
                                                     WithQ(node, shared));
    screen->ReadAttributes(node, shared);
    return screen.release();
}

CombFilterScreen::CombFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                   bool withQ)
    : IFilterScreen(name, generator, ids, names), mWithQ(withQ)
{
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        const uint32_t id = ids[i];
        if (names[i] == "Freq")
            mFreqId = id;
        else if (names[i] == "Freq_Cont")
            mFreqContId = id;
        else if (names[i] == "Gain")
            mGainId = id;
        else if (names[i] == "Gain_Cont")
            mGainContId = id;
        else if (names[i] == "FeedFwd")
            mFeedFwdId = id;
    }
    // The mapping comes from the first id if it is bound, else from the second. With neither
    // bound, or no controller, the default mapping stays.
    const auto copy = [this](uint32_t preferred, uint32_t fallback, MappingTools::PotardMappingVariant& out) {
        const uint32_t id = preferred != kNoParam ? preferred : fallback;
        if (id != kNoParam)
            if (auto* controller = GetParameterController(id))
                out = controller->GetMapping();
    };
    // Both mappings must be in place before the loop below, because UpdateFilterParam converts
    // positions through them.
    copy(mFreqContId, mFreqId, mFreqMapping);
    copy(mGainContId, mGainId, mGainMapping);
    // The comb shows its parameters from the start, not only after a change.
    bool unused = false;
    for (uint32_t id : {mFreqId, mGainId, mFeedFwdId})
        if (id != kNoParam)
            UpdateFilterParam(id, unused);
    MarkDirty();
}

void CombFilterScreen::ComputeResponseDb(const std::vector<float>& freqs, std::vector<float>& out)
{
    Filters::CombResponse(mFrequency, mGain, mFeedForward, freqs, out);
}

// Freq_Cont and Gain_Cont match no branch: they serve the drag and the mappings, while the curve
// follows Freq, Gain and FeedFwd.
void CombFilterScreen::UpdateFilterParam(uint32_t paramId, bool& changed)
{
    const uint32_t id = paramId;
    if (id == kNoParam)
        return;
    const float v = NormalizedValue(paramId);
    if (id == mFreqId)
    {
        const float value = MappedValue(mFreqMapping, v);
        changed = changed || value != mFrequency;
        mFrequency = value;
    }
    else if (id == mGainId)
    {
        // A position of 1 gives a gain of 0.99 and 0.5 gives 0.495. Staying below 1 keeps the
        // peaks of a feedback comb finite.
        const float value = mWithQ ? v * 0.99f : MappedValue(mGainMapping, v);
        changed = changed || value != mGain;
        mGain = value;
    }
    else if (id == mFeedFwdId)
    {
        // Exactly 0.5 still counts as feedback.
        const bool value = v > 0.5f;
        changed = changed || value != mFeedForward;
        mFeedForward = value;
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
