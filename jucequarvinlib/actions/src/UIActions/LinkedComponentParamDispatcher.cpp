/*
 * Turns each change of a master parameter into new values for the parameters linked to it.
 * SetStatus, reached through one slot, chooses the master and adds or removes followers, storing
 * for each the master's value minus its own. OnMasterChanged, reached through the other slot,
 * computes a target per follower and either writes it or emits it as a signal. It does nothing
 * until a master has been set. UpdateViewFromModel measures the stored distance again when a
 * follower's own value changes.
 */
#include "UIActions/LinkedComponentParamDispatcher.h"

#include "UIActions/ActionAttributes.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "CLog.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;

namespace
{
// A family larger than this is a typing error, not an interface.
constexpr int32_t kMaxMembers = 4096;
}  // namespace

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& name,
                                                               IParameterControllerGenerator* generator,
                                                               const std::vector<uint32_t>& paramIds,
                                                               const SOptions& options)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mOptions(options)
{
    RegisterSignal("lcpd_updateparam", e_void_int_float, &mUpdateParam);
    const std::string where = "LinkedComponentParamDispatcher " + name;
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 Actions::Guarded<void(int, int)>(where, [this](int index, int status) {
                                     SetStatus(index, status);
                                 }));
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   Actions::Guarded<void(int, float)>(where, [this](int id, float value) {
                                       OnMasterChanged(static_cast<uint32_t>(id), value);
                                   }));
}

LinkedComponentParamDispatcher::~LinkedComponentParamDispatcher()
{
    // The registered slots capture this, so they are disconnected before the members they use are
    // destroyed.
    DisconnectAllIncoming();
}

ISmartComponentListener* LinkedComponentParamDispatcher::Create(xml_tools::Node* node, const std::string& name,
                                                                SShared& shared)
{
    SOptions options;
    // Anything but the exact text "signal", a missing attribute included, selects direct writing.
    options.updateBySignal = Xml::Text(node, "update-mode", shared).value_or("") == "signal";
    const auto prefix = Xml::Text(node, "param_prefix", shared);
    if (!prefix)
        throw CException("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix", __FILE__, __LINE__);
    const std::string suffix = Xml::Text(node, "param_suffix", shared).value_or("");
    // Tested apart from the number, so that an absent attribute is reported as missing and not as
    // a count out of range.
    if (!node->first_attribute("params_count"))
        throw CException("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count", __FILE__, __LINE__);
    const int32_t count = Actions::LeadingIntAttribute(node, "params_count", shared, 0);
    if (count < 1 || count > kMaxMembers)
        throw CException("[LINKED COMPONENT PARAM DISPATCHER] params_count out of range: " + std::to_string(count),
                         __FILE__, __LINE__);
    options.absoluteLink = Actions::OneFlag(node, "absolute_link", shared);
    options.keepDiff = Actions::OneFlag(node, "keep_diff", shared);
    std::vector<uint32_t> ids;
    // Numbering starts at 1 and the ids keep that order: prefix "p", suffix "_x" and count 3 give
    // p1_x, p2_x and p3_x.
    for (int32_t i = 1; i <= count; ++i)
    {
        const std::string member = *prefix + std::to_string(i) + suffix;
        // The lookup's flag asks for (and reports) an internal parameter;
        // an unknown name gives no id.
        bool internal = false;
        // Without a lookup function the first member already fails, with the same exception as an
        // unknown name.
        const uint32_t id = shared.paramIdLookup ? shared.paramIdLookup(name, member, internal) : kNoParam;
        if (id == kNoParam)
            throw CException("Param id not found " + member, __FILE__, __LINE__);
        ids.push_back(id);
    }
    return new LinkedComponentParamDispatcher(name, shared.generator, ids, options);
}

float LinkedComponentParamDispatcher::CurrentValue(uint32_t paramId)
{
    return GetParameterController(paramId)->GetValue();
}

void LinkedComponentParamDispatcher::SetStatus(int32_t index, int32_t status)
{
    const uint32_t id = GetParamIdFromIdx(index);
    // An index outside the family names no parameter: it must not reach the
    // first member's controller.
    if (id == kNoParam)
        return;
    switch (static_cast<Status>(status))
    {
        case Status::Master:
            // The new master's value is the base of the next step.
            mHasMaster = true;
            mMasterParamId = id;
            mMasterValue = CurrentValue(id);
            // Left among the followers, the new master would be given a target by its own change.
            mLinkedDiffs.erase(id);
            break;
        case Status::Linked:
            // Linking a follower again keeps the distance it already has. With the master at 0.8
            // and the follower at 0.5, 0.3 is stored.
            if (!mLinkedDiffs.count(id))
                mLinkedDiffs.emplace(id, mMasterValue - CurrentValue(id));
            break;
        case Status::Unlinked: mLinkedDiffs.erase(id); break;
        default: break;
    }
}

void LinkedComponentParamDispatcher::OnMasterChanged(uint32_t paramId, float value)
{
    if (!mHasMaster || paramId != mMasterParamId)
        return;
    // Stopped before it is stored: a NaN or infinite master value would spoil the step computed at
    // the next change too.
    if (!std::isfinite(value))
    {
        CLog::Log("gui", CLog::kError, "[LinkedComponentParamDispatcher ", GetListenerName(), "] master value ", value,
                  " ignored");
        return;
    }
    const float old = mMasterValue;
    // Stored before the loop, so an UpdateViewFromModel call made while followers are being
    // written measures against the new value.
    mMasterValue = value;
    // -1 stands for no earlier master value, from which no step can be derived.
    const float delta = old == -1.0f ? 0.0f : value - old;
    // The loop walks the map itself, so nothing called from it may add or remove followers.
    // UpdateViewFromModel only changes a distance in place, which leaves the iteration valid.
    for (const auto& [follower, diff] : mLinkedDiffs)
    {
        const float current = CurrentValue(follower);
        // absoluteLink wins over keepDiff. When the master goes from 0.5 to 0.6, a follower at 0.2
        // with distance 0.3 gets 0.6 with absoluteLink, and 0.3 in both other modes. These two
        // part once a follower has been clamped, as the step starts from its current value and not
        // from the distance.
        float target = mOptions.absoluteLink ? value : mOptions.keepDiff ? value - diff : current + delta;
        // std::clamp cannot order a NaN, so it becomes 0 first.
        target = std::isnan(target) ? 0.0f : std::clamp(target, 0.0f, 1.0f);
        if (target == current)
            continue;
        // In signal mode nothing is written here; the parameter changes only if a receiver of the
        // signal does it.
        if (mOptions.updateBySignal)
            mUpdateParam(static_cast<int>(follower), target);
        else
            SetValue(follower, false, target);
    }
}

// With the master at 0.8, a follower moved to 0.6 now has distance 0.2. Ids that are not followers
// are ignored, and mMasterValue is left to SetStatus and OnMasterChanged.
void LinkedComponentParamDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    if (const auto it = mLinkedDiffs.find(paramId); it != mLinkedDiffs.end())
        it->second = mMasterValue - CurrentValue(paramId);
}

}  // namespace Quarvin::JuceQuarvinLib
