/*
 * Lets one set of controls edit any block of repeated parameters by shifting the ids they are
 * bound to. Create collects the targets, whose bindings must all lie in the first block, and
 * AddTarget records which kind each binding belongs to. When the selecting parameter changes,
 * UpdateViewFromModel turns its value into a block index and SelectBlockIndex moves each binding
 * by the distance from mCurrentIndex. The shift is relative, so mCurrentIndex must always match
 * where the targets stand. Targets are held as plain pointers that the selector does not own.
 */
#include "UIActions/Blocks/ParamBlockSelector.h"

#include "UIActions/ActionLookup.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "actions/ActionXml.h"

#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

ParamBlockSelector::ParamBlockSelector(const std::string& name, IParameterControllerGenerator* generator,
                                       uint32_t selectingParam, std::vector<Blocks::SBlockKind> blocks,
                                       bool firstItemIsNone)
    : ISmartComponentListener(name), IViewControlled(generator, selectingParam, nullptr), mBlocks(std::move(blocks)),
      mFirstItemIsNone(firstItemIsNone)
{
}

// The steps depend on each other: the kinds must be known before targets are sorted into them, and
// the signals are registered here so that onAllGUILoaded can connect them by name. A failed check
// throws while the unique_ptr still owns the selector.
ISmartComponentListener* ParamBlockSelector::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // If several parameters are given, the first is the selecting one. It becomes binding 0, the
    // one UpdateViewFromModel listens to.
    uint32_t selecting = record.paramIds.empty() ? record.paramId : record.paramIds.front();
    if (selecting == kNoParam)
        throw CException(name + ": param_block_selector needs a selecting parameter (param)", __FILE__, __LINE__);
    const auto startValue =
        ActionXml::GetIntAttributeWithMax<int32_t>("start-value", node, nullptr, 1, shared, 2147483647);
    auto blocks = Blocks::ReadBlockDefinitions(name, node, startValue, shared);
    const bool firstNone = ActionXml::Bool(node, "param-first-item-none", shared, false);
    auto selector = std::make_unique<ParamBlockSelector>(name, shared.generator, selecting, std::move(blocks), firstNone);

    // The product bounds the largest shift SelectBlockIndex can be asked for, which has to fit in
    // 32 bits: 128 values with size 100 give 12800. It is computed in 64 bits so that the test
    // itself cannot overflow.
    const int64_t count = selector->GetParamNbDiscreteValues(selecting);
    for (const auto& block : selector->mBlocks)
        if (count * static_cast<int64_t>(block.size) > std::numeric_limits<int32_t>::max())
            throw CException(name + ": Block size is way too big, there must be a problem in the parameters you gave.",
                             __FILE__, __LINE__);
    selector->RegisterSignal("BlockUpdated", e_void_void, &selector->mBlockUpdated);
    selector->RegisterSignal("BlockUpdating", e_void_int, &selector->mBlockUpdating);
    const auto maxBlock = ActionXml::GetIntAttributeWithMax<int32_t>("max-block", node, nullptr, 0, shared, 2147483647);
    // A max-block of 4 makes 3 the last index. Zero leaves mMaxIndex at its initial value.
    if (maxBlock > 0)
        selector->mMaxIndex = maxBlock - 1;
    ActionXml::ForEachChild(node, shared, [&](xml_tools::Node* child) { selector->ReadTargetNode(child, shared); });
    return selector.release();
}

// Adds the targets named by one child element; elements with other names are passed over without
// an error. Components and actions must already exist when the node is read, since both are looked
// up by title at once.
void ParamBlockSelector::ReadTargetNode(xml_tools::Node* child, SShared& shared)
{
    const std::string element = ActionXml::NodeName(child);
    const std::string& name = GetListenerName();
    if (element == "smartcomponent")
    {
        const std::string title = ActionXml::RequiredText(child, "title", shared, name);
        auto* component = Actions::FindComponent(shared, title);
        if (!component)
            throw CException(name + ": smartcomponent " + title + " not found.", __FILE__, __LINE__);
        auto* view = dynamic_cast<IViewControlled*>(component);
        const bool include = ActionXml::Bool(child, "include-children", shared, false);
        // A component that is no IViewControlled is accepted as a mere container, provided that
        // its children are to be searched.
        if (!view && !include)
            throw CException(name + ": if include-children is false, smartcomponent \"" + title +
                                 "\" must be a IViewControlled.",
                             __FILE__, __LINE__);
        // The named component itself is added even when include-children is set, and the exclude
        // list is applied to its descendants only.
        if (view)
            AddTarget(title, view);
        std::vector<std::string> excluded;
        for (UIBuilderUtils::XmlAttributeIterator it(child, "exclude"); it; ++it)
            excluded.push_back(ReplaceConstants(UIBuilderUtils::AttributeText(it.Get()), shared.stringConstants));
        if (!include && !excluded.empty())
            throw CException(name + ": exclude is accepted only if include-children is true", __FILE__, __LINE__);
        if (include)
            AddChildTargets(component, excluded);
    }
    else if (element == "action")
    {
        const std::string title = ActionXml::RequiredText(child, "title", shared, name);
        const auto it = shared.namedActions.find(title);
        if (it == shared.namedActions.end() || !it->second)
            throw CException(name + ": action " + title + " not found.", __FILE__, __LINE__);
        auto* view = dynamic_cast<IViewControlled*>(it->second);
        if (!view)
            throw CException(name + ": action \"" + title + "\" is not a IViewControlled.", __FILE__, __LINE__);
        if (child->first_attribute("include-children"))
            throw CException(name + ": include-children is not accepted on actions.", __FILE__, __LINE__);
        AddTarget(title, view);
    }
}

// Walks the tree depth first. A child that is no SmartComponent ends its branch, and an excluded
// name drops the child with everything below it.
void ParamBlockSelector::AddChildTargets(SmartComponent* component, const std::vector<std::string>& excluded)
{
    for (int i = 0; i < component->getNumChildComponents(); ++i)
    {
        auto* child = dynamic_cast<SmartComponent*>(component->getChildComponent(i));
        if (!child)
            continue;
        const std::string childName = child->getName().toStdString();
        if (std::find(excluded.begin(), excluded.end(), childName) != excluded.end())
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(child))
            AddTarget(childName, view);
        AddChildTargets(child, excluded);
    }
}

// Finds the kind of each binding and stores it at the same position in target.kinds, which
// SelectBlockIndex later reads in parallel. The target joins mTargets once all of its bindings
// have passed.
void ParamBlockSelector::AddTarget(const std::string& name, IViewControlled* view)
{
    Target target{view, name, {}};
    for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
    {
        const uint32_t id = view->GetParamIdFromIdx(static_cast<int32_t>(i));
        // mBlocks.size() serves as the mark for "no kind found". The search goes on after a hit to
        // detect overlaps: with kinds covering 100 to 109 and 105 to 114, id 107 matches both and
        // is refused, since its shift would be ambiguous.
        std::size_t found = mBlocks.size();
        for (std::size_t b = 0; b < mBlocks.size(); ++b)
            if (Blocks::Contains(mBlocks[b], id))
            {
                if (found != mBlocks.size())
                    throw CException(GetListenerName() + ": blocks managed by the same param_block_selector can't overlap !",
                                     __FILE__, __LINE__);
                found = b;
            }
        // An id outside every kind is an error, because there would be no block size to shift it
        // by.
        if (found == mBlocks.size())
        {
            std::string list;
            for (std::size_t b = 0; b < mBlocks.size(); ++b)
                list += (b ? "  or " : "") + DescribeBlock(mBlocks[b]);
            throw CException("ParamBlockSelector '" + GetListenerName() + "': Bad parameter in target \"" + name +
                                 "\":\n  Got param " + view->GetParamName(id) + " (id " + std::to_string(id) +
                                 ").\n  But expected a param " + list + "  You might want to add \"" + name +
                                 "\" to the exclude list, or check the block-start-param attributes.\n",
                             __FILE__, __LINE__);
        }
        target.kinds.push_back(found);
    }
    mTargets.push_back(std::move(target));
}

std::string ParamBlockSelector::ParamName(uint32_t id)
{
    if (!mGenerator)
        return std::to_string(id);
    // The controller is created just to read the name and is deleted on return. Without a
    // generator or a controller the id itself serves as the name.
    std::unique_ptr<IParameterController> controller(mGenerator->CreateParameterController(id, nullptr, nullptr));
    return controller ? controller->GetName() : std::to_string(id);
}

std::string ParamBlockSelector::DescribeBlock(const Blocks::SBlockKind& block)
{
    // The second bound is exclusive, as in Contains: first 100 and size 10 print 100 and 110,
    // while 109 is the last id accepted.
    const uint32_t end = block.first + static_cast<uint32_t>(block.size);
    return "between " + ParamName(block.first) + " (id " + std::to_string(block.first) + ") and " + ParamName(end) +
           " (id " + std::to_string(end) + ").\n";
}

void ParamBlockSelector::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId != GetParamIdFromIdx(0))
        return;
    int32_t k = GetParameterController(paramId)->GetDiscreteIndex();
    // With a "none" entry, value 0 chooses no block and the targets stay where they are; value 3
    // then means block index 2.
    if (mFirstItemIsNone)
    {
        if (k == 0)
            return;
        --k;
    }
    // An unchanged index is dropped so that no signals go out for nothing. One beyond the limit is
    // ignored as well, which leaves the current block in place.
    if (k == mCurrentIndex || (mMaxIndex >= 0 && k > mMaxIndex))
        return;
    SelectBlockIndex(k);
}

void ParamBlockSelector::SelectBlockIndex(int32_t n)
{
    // Listeners get BlockUpdating(1) before any id moves and BlockUpdating(0) after all have
    // moved. BlockUpdated comes last, when mCurrentIndex is already the new one.
    mBlockUpdating(1);
    // Going from index 1 to 3 with size 10 gives steps 2 and a shift of +20; going back gives -2
    // and -20. Bindings past the recorded kinds are not shifted.
    const int64_t steps = static_cast<int64_t>(n) - mCurrentIndex;
    for (auto& target : mTargets)
        target.view->OffsetParamIdsBy([&](std::size_t i) {
            // 32-bit wrap-around arithmetic on the ids, as the blocks are laid out.
            return i < target.kinds.size()
                       ? static_cast<int32_t>(static_cast<uint32_t>(steps) *
                                              static_cast<uint32_t>(mBlocks[target.kinds[i]].size))
                       : 0;
        });
    mCurrentIndex = n;
    mBlockUpdating(0);
    mBlockUpdated();
}

// Connects the targets that have an UpdatingParamBlock slot, then applies the present value of the
// selecting parameter. In this order the connected editors are also told about that first switch.
void ParamBlockSelector::onAllGUILoaded()
{
    // Editors that keep per-block state take the notice through this slot.
    for (auto& target : mTargets)
    {
        // Targets may be actions, which need not be components; those are skipped, as are
        // components without the slot.
        auto* component = dynamic_cast<SmartComponent*>(target.view);
        if (!component || !component->HasRegisteredSlot("UpdatingParamBlock"))
            continue;
        SignalConnector connector(this, component);
        if (!connector.Connect("BlockUpdating", "UpdatingParamBlock"))
            throw CException("Cannot connect signal BlockUpdating from ParamBlockSelector to slot UpdatingParamBlock "
                             "from BasicMultiPointEnvelopEditor",
                             __FILE__, __LINE__);
    }
    // An interface built while the selecting parameter already chooses
    // another block (an editor opened again) edits that block, not the first.
    UpdateViewFromModel(GetParamIdFromIdx(0));
}

}  // namespace Quarvin::JuceQuarvinLib
