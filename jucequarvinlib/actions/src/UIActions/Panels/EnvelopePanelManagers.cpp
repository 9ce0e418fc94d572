/*
 * Shows one editing panel for the envelope that a selector parameter picks. Each Create reads the
 * parameter ids from an xml node, selector first and then one per envelope, and looks up the
 * panels it names. A parameter change enters UpdateViewFromModel, which asks DecidingPosition
 * whose value counts and passes that id to the subclass's Show, where panels open and close.
 * onAllGUILoaded sends the selector through the same path. The selected envelope is remembered
 * between changes, so a change to another envelope leaves the panels alone.
 */
#include "UIActions/Panels/EnvelopePanelManagers.h"

#include "CException.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

namespace Panels
{

// With 3 envelopes and 4 parameters, selector index 2 returns position 2, the parameter of
// envelope 1. Index 0 returns 0, so the selector's own value is then the one Show reads.
int32_t DecidingPosition(int32_t position, int32_t selectorIndex, int32_t selectedEnvelope, int32_t envelopeCount,
                         std::size_t paramCount)
{
    // An index outside the parameter list gives -1, which keeps the caller from indexing past its
    // ids.
    if (position == 0)
        return selectorIndex >= 0 && static_cast<std::size_t>(selectorIndex) < paramCount ? selectorIndex : -1;
    // Position p belongs to envelope p - 1: position 3 decides while envelope 2 is selected and
    // gives -1 while envelope 0 is.
    if (position > envelopeCount || position - 1 != selectedEnvelope)
        return -1;
    return position;
}

}  // namespace Panels

namespace
{

SmartComponent* FindPanel(const SShared& shared, const std::string& name, const std::string& prefix)
{
    // Without a root component the panel counts as not found, so callers get either a usable
    // pointer or an exception.
    auto* found = shared.rootComponent ? shared.rootComponent->FindChild(name, true) : nullptr;
    if (!found)
        throw CException(prefix + " Component " + name + " does not exist.", __FILE__, __LINE__);
    return found;
}

int32_t CountAttribute(const xml_tools::Node* node, const char* name)
{
    const auto text = ActionXml::RawText(node, name);
    // A missing attribute counts as 0. The clamp runs before the narrowing to 32 bits: a parsed -2
    // becomes 0 and 5000 becomes 4096, so adding 1 for the selector cannot overflow.
    return text ? static_cast<int32_t>(std::clamp<long long>(ActionXml::LeadingInteger(*text), 0, 4096)) : 0;
}

// Each element child of that name, in document order, by its "name".
template <typename F>
void ForEachNamed(xml_tools::Node* node, const std::string& element, const std::string& context, F visit)
{
    for (auto* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && ActionXml::NodeName(child) == element)
        {
            const auto name = ActionXml::RawText(child, "name");
            if (!name)
                throw CException(context + " a " + element + " element has no name attribute", __FILE__, __LINE__);
            visit(*name);
        }
}

}  // namespace

PanelManagerBase::PanelManagerBase(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, int32_t envelopeCount)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mIds(ids), mEnvelopeCount(envelopeCount)
{
}

std::vector<uint32_t> PanelManagerBase::ReadIds(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The single id is used only when the record holds no list; with neither, the result is empty
    // and CheckCount rejects it.
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    return ids;
}

void PanelManagerBase::CheckCount(const std::vector<uint32_t>& ids, int32_t envelopeCount)
{
    // The selector takes one id of its own: 4 envelopes need 5 ids.
    if (ids.size() != static_cast<std::size_t>(envelopeCount) + 1)
        throw CException("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                             std::to_string(envelopeCount + 1) + ", actual : " + std::to_string(ids.size()),
                         __FILE__, __LINE__);
}

void PanelManagerBase::UpdateViewFromModel(uint32_t paramId)
{
    // The place of an id in mIds gives it its role, so the order read from the node must be kept.
    // Ids outside the list are ignored.
    const auto it = std::find(mIds.begin(), mIds.end(), paramId);
    if (it == mIds.end())
        return;
    const auto position = static_cast<int32_t>(it - mIds.begin());
    int32_t selectorIndex = 0;
    if (position == 0)
    {
        selectorIndex = GetParameterController(paramId)->GetDiscreteIndex();
        // Only a selector change moves the selection. Index 3 selects envelope 2; index 0 stores
        // -1, which no envelope position matches, so later envelope changes decide nothing.
        mSelectedEnvelope = selectorIndex - 1;
    }
    const int32_t deciding =
        Panels::DecidingPosition(position, selectorIndex, mSelectedEnvelope, mEnvelopeCount, mIds.size());
    if (deciding >= 0)
        Show(mIds[static_cast<std::size_t>(deciding)]);
}

void PanelManagerBase::OpenOrClose(const Panel& panel, bool open)
{
    // The SafePointer reads as null once its component has been deleted.
    if (panel != nullptr)
        panel->OpenOrClose(open ? 1 : 0);
}

void PanelManagerBase::onAllGUILoaded()
{
    // Updating the selector is enough, since it leads on to the parameter of the envelope it
    // selects.
    if (!mIds.empty())
        UpdateViewFromModel(mIds.front());
}

ISmartComponentListener* EnvelopePanelManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto ids = ReadIds(node, name, shared);
    const int32_t count = CountAttribute(node, "nb-env");
    // Held by unique_ptr so that an exception from the checks or lookups below frees it; release
    // hands it to the caller at the end.
    auto manager = std::make_unique<EnvelopePanelManager>(name, shared.generator, ids, count);
    CheckCount(ids, count);
    ForEachNamed(node, "panel", "[Env Panel Manager]", [&](const std::string& panel) {
        auto* component = FindPanel(shared, panel, "[Env Panel Manager]");
        // Checked before adding, so a fourth panel throws. Fewer than three are accepted here, but
        // Show then changes nothing.
        if (manager->mPanels.size() >= kPanelCount)
            throw CException("[Envelope Panel Manager] Trying to have more than 3 panels.", __FILE__, __LINE__);
        manager->mPanels.emplace_back(component);
    });
    return manager.release();
}

void EnvelopePanelManager::Show(uint32_t decidingId)
{
    const int32_t choice = GetParameterController(decidingId)->GetDiscreteIndex();
    if (mPanels.size() != kPanelCount)
        return;
    // Document order gives the panel numbers. Choice 1 opens the second panel and closes the other
    // two; a choice outside 0 to 2 closes all three.
    for (std::size_t i = 0; i < kPanelCount; ++i)
        OpenOrClose(mPanels[i], choice == static_cast<int32_t>(i));
    mShownPanel = choice;
}

ISmartComponentListener* MsegPanelManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto ids = ReadIds(node, name, shared);
    const int32_t count = CountAttribute(node, "nb-envs");
    auto manager = std::make_unique<MsegPanelManager>(name, shared.generator, ids, count);
    CheckCount(ids, count);
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = ActionXml::NodeName(child);
        if (element != "panel" && element != "presets")
            continue;
        const auto panel = ActionXml::RawText(child, "name");
        if (!panel)
            throw CException("[Mseg Panel Manager] a " + element + " element has no name attribute", __FILE__, __LINE__);
        auto* component = FindPanel(shared, *panel, "[Mseg Panel Manager]");
        // Panels and presets fill separate lists with the same limit. In both, the first entry
        // goes with the off state and the second with the on state.
        auto& list = element == "panel" ? manager->mPanels : manager->mCompanions;
        if (list.size() >= kPanelCount)
            throw CException(element == "panel" ? "[Envelope Panel Manager] Trying to have more than 2 panels."
                                                : "[Envelope Panel Manager] Trying to have more than 2 presets.",
                             __FILE__, __LINE__);
        list.emplace_back(component);
    }
    return manager.release();
}

void MsegPanelManager::Show(uint32_t decidingId)
{
    const bool on = GetParameterController(decidingId)->GetValue() > 0.0f;
    if (mPanels.size() != kPanelCount)
        return;
    OpenOrClose(mPanels[0], !on);
    // Companions may be missing: a single preset follows the off panel, and the on panel then
    // opens alone.
    if (!mCompanions.empty())
        OpenOrClose(mCompanions[0], !on);
    OpenOrClose(mPanels[1], on);
    if (mCompanions.size() > 1)
        OpenOrClose(mCompanions[1], on);
    mShownOn = on;
}

}  // namespace Quarvin::JuceQuarvinLib
