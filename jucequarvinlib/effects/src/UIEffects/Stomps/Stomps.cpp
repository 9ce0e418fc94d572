/*
 * Shows one effect panel per slot and swaps effects between slots so that two do not hold the same
 * one. A slot is a discrete parameter whose index picks a panel from that slot's group. The groups
 * are filled from the child components once these have loaded, and updates arriving earlier are
 * ignored. A start and a stop parameter bracket a loading phase, after which empty slots are given
 * unused effects and the panels are shown again.
 */
#include "UIEffects/Stomps/Stomps.h"

#include "UIEffects/Cables/CableInput.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cctype>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
// An absent attribute throws, unlike "empty-index", which Create treats as optional.
int RequiredStompInt(xml_tools::Node* node, const char* name)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node);
    if (attribute == nullptr)
        throw CException(std::string("Attribute (") + name + ") required not defined", "Stomps", __LINE__);
    return LeadingInt(UIBuilderUtils::AttributeText(attribute));
}
}  // namespace

// The order of the bound parameters matters: the first "nb-effects" of them become the slots. With
// 4 slots and 6 parameters, the last two can only serve as the start and stop signals.
Stomps* Stomps::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute record = ReadParameterList(node, name, shared, false);
    const int slots = RequiredStompInt(node, "nb-effects");
    int emptyIndex = -1;
    if (const auto* empty = UIBuilderUtils::GetAttribute("empty-index", node))
        emptyIndex = LeadingInt(UIBuilderUtils::AttributeText(empty));
    if (slots < 0 || record.paramIds.size() < static_cast<std::size_t>(slots))
        throw CException("[" + name + "] stomps need a parameter per slot", "Stomps", __LINE__);
    // Each bound parameter's name as the file gives it: its title, else its parameter text.
    std::vector<std::string> names;
    // A child with neither attribute still adds an empty name, so that names and ids stay matched
    // by position.
    for (xml_tools::Node* child : XmlChildIterator(node, "multiple_params"))
    {
        const auto* title = child->first_attribute("title");
        const auto* param = child->first_attribute("param");
        names.push_back(title ? UIBuilderUtils::AttributeText(title)
                              : param ? UIBuilderUtils::AttributeText(param) : std::string());
    }
    return new Stomps(name, shared.generator, record.paramIds, names, slots, emptyIndex);
}

// Needs 0 <= slots <= ids.size(), which Create checks, because the slot ids are copied from the
// front of the list without a further test.
Stomps::Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int slots, int emptyIndex)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mGroups(static_cast<std::size_t>(slots)),
      mSlots(slots),
      mSlotIds(ids.begin(), ids.begin() + slots),
      mEmptyIndex(emptyIndex)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        auto* controller = GetParameterController(ids[i]);
        const std::string own = controller ? controller->GetName() : std::string();
        // The given names are used only when there is one per id; otherwise the position would not
        // tell which parameter a name belongs to.
        const std::string given = names.size() == ids.size() ? names[i] : std::string();
        if (own == kStopLoading || given == kStopLoading)
            mStopId = ids[i];
        if (own == kStartLoading || given == kStartLoading)
            mStartId = ids[i];
    }
}

Stomps::~Stomps() = default;

// A slot without a controller counts as empty, so it takes no part in swaps.
int Stomps::Index(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetDiscreteIndex() : mEmptyIndex;
}

// Null for an index outside the group, including the -1 that stands for empty when no
// "empty-index" is given. Callers must test the result.
DeclarativeUI::SmartComponent* Stomps::Panel(std::size_t group, int index) const
{
    if (group >= mGroups.size() || index < 0 || static_cast<std::size_t>(index) >= mGroups[group].size())
        return nullptr;
    return mGroups[group][static_cast<std::size_t>(index)];
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (const auto& record : GetRelativeChildren())
    {
        SmartComponent* child = record.child.get();
        const std::string name = child ? child->getName().toStdString() : std::string();
        if (name.compare(0, 6, "Effect") != 0)
            continue;
        // The last character alone picks the slot: "EffectDelay2" goes to the second group.
        const char last = name.back();
        if (!std::isdigit(static_cast<unsigned char>(last)))
        {
            // One misnamed panel must not take the whole interface down.
            CLog::Log("gui", CLog::kError, "[", getName().toStdString(), "] ", name,
                      " does not end in a slot number: left out of the slots");
            continue;
        }
        const int k = last - '0';
        if (k < 1 || k > mSlots)
            continue;
        // A panel's place in its group is the discrete index that shows it, so reordering the
        // children changes which effect a value displays. The pointers are borrowed from the child
        // records.
        mGroups[static_cast<std::size_t>(k - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    // Seeds the previous values, so that the first change of a slot already has something to hand
    // over in a swap.
    for (const uint32_t id : mSlotIds)
        if (auto* controller = GetParameterController(id))
            mLastValues[id] = controller->GetValue();
    mLoaded = true;
}

void Stomps::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (!mGroups.empty())
        UpdateViewFromModel(kNoParam);
}

void Stomps::UpdateEffectVisibility()
{
    // Hiding everything first means that a slot's former panel needs no tracking.
    for (auto& group : mGroups)
        for (auto* panel : group)
            panel->setVisible(false);
    for (std::size_t s = 0; s < mSlotIds.size(); ++s)
    {
        const int i = Index(mSlotIds[s]);
        if (auto* panel = Panel(s, i))
            panel->setVisible(true);
        else if (mMissingLogged.emplace(s, i).second)
            CLog::Log("parameters", CLog::kWarning, "[Stomps] ", getName().toStdString(), ": no panel ", i,
                      " in slot ", s + 1);
    }
}

void Stomps::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        Update(paramId);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Stomps [ UpdateViewFromModel ] ", getName().toStdString(), ": ", e.what());
    }
}

void Stomps::Update(uint32_t paramId)
{
    if (!mLoaded)
        return;
    // A refresh from the layout or the binding shows the panels again.
    if (paramId == kNoParam)
    {
        UpdateEffectVisibility();
        return;
    }
    if (paramId == mStartId)
        mLoading = true;
    else if (paramId == mStopId)
    {
        // Cleared before the repair, so slot updates handled from here on switch panel buttons on
        // again.
        mLoading = false;
        Repair();
        UpdateEffectVisibility();
        return;
    }
    const auto found = std::find(mSlotIds.begin(), mSlotIds.end(), paramId);
    if (found == mSlotIds.end())
        return;
    const auto s = static_cast<std::size_t>(found - mSlotIds.begin());
    const int i = Index(paramId);
    // A missing panel is logged when the panels are shown, below.
    if (SmartComponent* panel = Panel(s, i))
    {
        // The panel's last child, if it is a button, is switched on when its effect is picked.
        // This is held back during loading, where it would override the button's loaded state.
        const auto& children = panel->GetRelativeChildren();
        if (!children.empty())
            if (auto* button = dynamic_cast<Button*>(panel->FindChild(children.back().name)); button && !mLoading)
                button->SetToggleState(true);
    }
    auto* controller = GetParameterController(paramId);
    const float x = controller ? controller->GetValue() : 0.0f;
    // The empty index is exempt, since several slots may be empty together.
    if (i != mEmptyIndex)
    {
        // Must be read before the new value is stored below. Example: slot A goes from effect 2 to
        // 5 while B holds 5; A's stored value is still that of 2, so B receives it.
        const float previous = mLastValues[paramId];
        for (auto& [id, last] : mLastValues)
            if (id != paramId && Index(id) == i)
            {
                last = previous;
                SetValue(id, false, previous);
            }
    }
    mLastValues[paramId] = x;
    UpdateEffectVisibility();
}

// Looks the panel up in the first slot's group, and resets the parameters of its direct children.
void Stomps::ResetPanel(int index)
{
    SmartComponent* panel = Panel(0, index);
    if (panel == nullptr)
        return;
    for (const auto& record : panel->GetRelativeChildren())
        if (auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(record.child.get()))
            view->ResetAllToDefault(true);
}

void Stomps::Repair()
{
    // Asks the parameters for their present index; the stored values only supply the ids. An
    // effect given out in one turn of the loop below thus counts as held in the next.
    const auto held = [&](int i) {
        for (const auto& entry : mLastValues)
            if (Index(entry.first) == i)
                return true;
        return false;
    };
    for (const uint32_t id : mSlotIds)
    {
        if (Index(id) != mEmptyIndex)
            continue;
        auto* controller = GetParameterController(id);
        const int n = controller ? controller->GetNbDiscreteValues() : 0;
        for (int i = 0; i < n; ++i)
            if (i != mEmptyIndex && !held(i))
            {
                // Maps an index to the 0 to 1 range: with 4 values, index 1 gives 1/3. A single
                // value would divide by zero, hence the 0.
                const float v = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
                mLastValues[id] = v;
                SetValue(id, false, v);
                ResetPanel(i);
                break;
            }
    }
    if (mSlotIds.empty())
        return;
    auto* first = GetParameterController(mSlotIds.front());
    const int n = first ? first->GetNbDiscreteValues() : 0;
    // Effects that still have no slot after the filling go back to their defaults too.
    for (int i = 0; i < n; ++i)
        if (i != mEmptyIndex && !held(i))
            ResetPanel(i);
}

// Both slot numbers are required, and are passed on as read.
StompCable* StompCable::Create(xml_tools::Node* node, const std::string& name, SShared&)
{
    const int from = RequiredStompInt(node, "from-slot");
    const int to = RequiredStompInt(node, "to-slot");
    return new StompCable(name, from, to);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
