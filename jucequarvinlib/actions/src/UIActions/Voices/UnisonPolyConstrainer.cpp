/*
 * Limits polyphony by the number of unison voices in use. UpdateViewFromModel turns changes of
 * four bound parameters into cached state: poly mode, unison voices, polyphony and the unison
 * switch, told apart by their place in mIds. Recompute then works out the highest polyphony
 * allowed, lowers the parameter if it is above that, and signals which items to disable. The value
 * before the reduction is kept and written back when unison goes off. mOwnWrite separates the echo
 * of such writes from the user's choices.
 */
#include "UIActions/Voices/UnisonPolyConstrainer.h"

#include "CException.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

namespace Unison
{

// Divides the largest polyphony among the unison voices and finds the highest list entry that
// fits. With 1, 2, 4, 8, 16 and 3 voices, q is 16 / 3 = 5, which lies between 4 and 8, so the
// result is position 2, count 4. The list must be ascending, as both back() and the search rely on
// it.
SAllowed Allowed(const std::vector<int32_t>& polyphonies, int32_t unisonVoices)
{
    if (polyphonies.empty())
        return {};
    const int32_t q = polyphonies.back() / std::max(unisonVoices, 1);
    const auto n = static_cast<int32_t>(polyphonies.size());
    // With a single entry there is no neighbour to compare, so the count is the quotient itself: 8
    // with 2 voices gives position 0, count 4.
    if (n == 1)
        return {0, q};
    for (int32_t i = 0; i + 1 < n; ++i)
        if (polyphonies[static_cast<std::size_t>(i)] <= q && q < polyphonies[static_cast<std::size_t>(i) + 1])
            return {i, polyphonies[static_cast<std::size_t>(i)]};
    // With one unison voice q equals the last entry, which no pair above takes in, so the whole
    // list is allowed.
    return {n - 1, q};
}

// Reads a comma-separated list in any order: "8,2,,4" gives 2, 4, 8. Empty parts are skipped, so
// empty text gives an empty list.
std::vector<int32_t> ParseVoiceList(const std::string& text)
{
    std::vector<int32_t> list;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        if (!part.empty())
            list.push_back(static_cast<int32_t>(
                std::clamp<long long>(ActionXml::LeadingInteger(part), INT32_MIN, INT32_MAX)));
        start = comma + 1;
    }
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace Unison

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& name, IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids, IPresetManager* presets)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mIds(ids), mPresets(presets)
{
    RegisterSignal("DisableItem", e_void_int_int, &mDisableItem);
}

ISmartComponentListener* UnisonPolyConstrainer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // A lone id still fails the next check, but the message then reports 1 instead of 0.
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    if (ids.size() < kPositionCount)
        throw CException("[UnisonPolyConstrainer] needs four parameters (poly mode, unison voices, polyphony, unison), "
                         "got " + std::to_string(ids.size()),
                         __FILE__, __LINE__);
    auto* builder = dynamic_cast<UIBuilder*>(shared.generator);
    auto constrainer = std::make_unique<UnisonPolyConstrainer>(name, shared.generator, ids,
                                                               builder ? builder->GetPresetManager() : nullptr);
    constrainer->ReadUnisonList();
    constrainer->SetInvertPolyMode(ActionXml::Bool(node, "invert-poly-mode", shared, false));
    // Without "poly-voices" no list is set here, and Recompute does nothing while the list is
    // empty.
    if (const auto voices = ActionXml::RawText(node, "poly-voices"))
        constrainer->SetPolyphonyList(Unison::ParseVoiceList(*voices));
    return constrainer.release();
}

void UnisonPolyConstrainer::SetPolyphonyList(std::vector<int32_t> list)
{
    // Sorted here too, since Unison::Allowed needs ascending order whatever the caller passes.
    std::sort(list.begin(), list.end());
    mPolyphonies = std::move(list);
}

// Fills mUnisonList so that a discrete index of the unison voices parameter looks up its number of
// voices. This is why the item count must equal the number of discrete values and each text must
// yield a number; the digits flag tells a text without one from a real 0.
void UnisonPolyConstrainer::ReadUnisonList()
{
    auto* controller = GetParameterController(IdAt(kUnisonVoices));
    const int32_t count = controller->GetNbDiscreteValues();
    if (count < 1)
        throw CException("[UnisonPolyConstrainer] Unison voices parameter must be discrete.", __FILE__, __LINE__);
    const auto& items = controller->GetItemList();
    if (items.size() != static_cast<std::size_t>(count))
        throw CException("[UnisonPolyConstrainer] Unison voices list must have as many elements as unison voices "
                         "parameters discrete values.",
                         __FILE__, __LINE__);
    mUnisonList.clear();
    for (const auto& item : items)
    {
        bool digits = false;
        const long long value = ActionXml::LeadingInteger(item, &digits);
        if (!digits || value < INT32_MIN || value > INT32_MAX)
            throw CException("[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                             "strings can be cast to integers.",
                             __FILE__, __LINE__);
        mUnisonList.push_back(static_cast<int32_t>(value));
    }
}

bool UnisonPolyConstrainer::IsLoading()
{
    return mPresets && mPresets->IsPresetLoading();
}

void UnisonPolyConstrainer::SetPolyphonyPosition(int32_t position)
{
    const auto n = static_cast<int32_t>(mPolyphonies.size());
    // Spreads the entries evenly over 0..1: position 2 of five entries gives 2 / 4 = 0.5. A list
    // of one gives 0, which avoids dividing by zero.
    const float value = n <= 1 ? 0.0f : static_cast<float>(std::clamp(position, 0, n - 1)) / static_cast<float>(n - 1);
    // Only a write that changes the value comes back as an echo; arming the
    // guard for one that does not would swallow a later choice of that value.
    auto* controller = GetParameterController(IdAt(kPolyphony));
    if (controller && std::abs(controller->GetValue() - value) >= 1e-6f)
        mOwnWrite = value;
    else
        mOwnWrite.reset();
    // Must come after mOwnWrite is set, because the echo may arrive before this call returns.
    SetValue(IdAt(kPolyphony), false, value);
}

void UnisonPolyConstrainer::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find(mIds.begin(), mIds.end(), paramId);
    if (it == mIds.end())
        return;
    // The place in mIds gives the parameter its role, so the ids must be passed in the order of
    // the cases below. Ids beyond the fourth end in the default case.
    const auto position = static_cast<int32_t>(it - mIds.begin());
    auto* controller = GetParameterController(paramId);
    const bool loading = IsLoading();
    switch (position)
    {
    case kPolyMode:
    {
        const float value = controller->GetValue();
        // The two senses have different thresholds: inverted is active below 0.5, the normal one
        // at anything above 0.
        mPolyModeActive = mInvertPolyMode ? value < 0.5f : value > 0.0f;
        break;
    }
    case kUnisonVoices:
        if (!mUnisonList.empty())
        {
            const auto index = std::clamp<int32_t>(controller->GetDiscreteIndex(), 0,
                                                   static_cast<int32_t>(mUnisonList.size()) - 1);
            // At least 1, so an item of 0 or less counts as a single voice.
            mUnisonVoices = std::max(mUnisonList[static_cast<std::size_t>(index)], 1);
        }
        break;
    case kPolyphony:
        // The plug-in echoes our own write back: it is no choice of the user's.
        if (mOwnWrite && std::abs(*mOwnWrite - controller->GetValue()) < 1e-6f)
        {
            // Returning here keeps mSavedPolyphony untouched. Handled as a choice, the echo of a
            // lowered value would overwrite it, and switching unison off would have nothing to
            // restore.
            mOwnWrite.reset();
            return;
        }
        mOwnWrite.reset();
        if (!mPolyphonies.empty())
        {
            const auto index = std::clamp<int32_t>(controller->GetDiscreteIndex(), 0,
                                                   static_cast<int32_t>(mPolyphonies.size()) - 1);
            // A real choice sets both, so from now on it is also the value to go back to.
            mPolyphony = mSavedPolyphony = mPolyphonies[static_cast<std::size_t>(index)];
            mNoPolyphonyYet = false;
        }
        break;
    case kUnisonSwitch:
        mUnisonOn = controller->GetValue() > 0.5f;
        // The two differ only after Recompute has lowered the polyphony. Nothing is written back
        // while a preset loads or before a first polyphony has been read.
        if (!loading && !mUnisonOn && !mNoPolyphonyYet && mPolyphony != mSavedPolyphony)
        {
            mPolyphony = mSavedPolyphony;
            const auto found = std::find(mPolyphonies.begin(), mPolyphonies.end(), mSavedPolyphony);
            // A saved value that is not in the list gives the position past the end, which
            // SetPolyphonyPosition clamps to the last entry.
            SetPolyphonyPosition(static_cast<int32_t>(found - mPolyphonies.begin()));
        }
        break;
    default:
        return;
    }
    // The unison switch recomputes in every case, even during loading or with poly mode off. The
    // other parameters do so only outside loading and with poly mode active.
    const bool recompute = position == kUnisonSwitch || (!loading && mPolyModeActive);
    if (recompute)
        Recompute();
}

void UnisonPolyConstrainer::Recompute()
{
    if (mPolyphonies.empty())
        return;
    const auto allowed = Unison::Allowed(mPolyphonies, mUnisonVoices);
    // With 1, 2, 4, 8, 16, polyphony 16 and 3 voices, 16 is saved, the polyphony becomes 4 and
    // position 2 is written. A polyphony already within the limit is left alone.
    if (mUnisonOn && mPolyphony > allowed.count)
    {
        mSavedPolyphony = mPolyphony;
        mPolyphony = allowed.count;
        SetPolyphonyPosition(allowed.position);
    }
    // Every item is sent each time, with 0 as well as 1, so items disabled earlier are released
    // when the limit rises or unison goes off. In the example above, positions 3 and 4 get 1.
    for (int32_t j = 0; j < static_cast<int32_t>(mPolyphonies.size()); ++j)
        mDisableItem(j, mUnisonOn && j > allowed.position ? 1 : 0);
}

}  // namespace Quarvin::JuceQuarvinLib
