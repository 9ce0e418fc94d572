// Parameters that only show another one's value on a widget of their own.
// The part's volume fader has a mute switch of its own, so that pulling the
// fader past its end mutes the part while the strip's MUTE, a sound or the
// host mute it without moving the level; its switch still shows the part's
// mute whatever set it, while the editor is closed too.
#include "VST3/BaseController.h"

#include "CLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

namespace Quarvin::WrapperLib
{
namespace
{
// The followed parameter, then the one that shows it; both of one slot.
constexpr std::array<std::pair<const char*, const char*>, 1> kShownValues = {{
    {"part_mute", "Fader Mute"},
}};
} // namespace

void BaseController::UpdateShownValueFollowers(uint32_t slot)
{
    if (slot >= kNbProcessorSlots)
        return;
    auto& followers = mShownValueFollowers[slot];
    followers.clear();
    if (GetSlotDescriptorIndex(slot) < 0)
        return;
    for (const auto& [sourceName, followerName] : kShownValues)
    {
        uint32_t sourceId = 0;
        uint32_t followerId = 0;
        if (!mParamDescProxy.FindParamId(slot, sourceName, sourceId) ||
            !mParamDescProxy.FindParamId(slot, followerName, followerId))
            continue;
        BaseParameter* source = FindParameterQuiet(sourceId);
        BaseParameter* follower = FindParameterQuiet(followerId);
        if (source == nullptr || follower == nullptr || !source->GetValue().IsFloat() ||
            !follower->GetValue().IsFloat())
            continue;
        // Ids, not objects: a part load replaces its parameters.
        auto listener = std::make_unique<ShownValueFollower>(
            sourceId, [this, followerId](const ParamValue& value) { ShowFollowedValue(followerId, value); });
        source->AddListener(listener.get());
        follower->SetValue(source->GetValue(), kOriginInternal, kNotifyNever);
        followers.push_back(std::move(listener));
    }
}

void BaseController::ShowFollowedValue(uint32_t followerId, const ParamValue& value)
{
    BaseParameter* follower = FindParameterQuiet(followerId);
    if (follower == nullptr || !value.IsFloat() || !follower->GetValue().IsFloat() || !std::isfinite(value.GetFloat()))
        return;
    // A host may set a list anywhere between two items: the follower shows
    // the item, as a switch compares whole items.
    float shown = std::clamp(value.GetFloat(), 0.0f, 1.0f);
    if (const uint32_t items = follower->GetItemCount(); follower->IsList() && items >= 2)
    {
        const float last = static_cast<float>(items - 1);
        shown = std::min(last, std::floor(shown * static_cast<float>(items))) / last;
    }
    if (follower->GetValue() == ParamValue(shown))
        return;
    follower->SetValue(ParamValue(shown), kOriginInternal, kNotifyNever);
    TellingListenersScope telling(*this);
    // A widget that fails leaves the change that came here alone.
    try
    {
        follower->NotifyValueViews(kOriginInternal);
    }
    catch (const std::exception& e)
    {
        CLog::Log("parameters", CLog::kError, "A widget did not show ", follower->GetName(), ": ", e.what());
    }
    catch (...)
    {
        CLog::Log("parameters", CLog::kError, "A widget did not show ", follower->GetName());
    }
}

} // namespace Quarvin::WrapperLib
