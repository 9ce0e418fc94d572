/*
 * Edits whole blocks of parameters by computing ids instead of storing them: block n of a kind
 * starts n times the kind's size after its first id. Create reads the kinds, their ignore lists
 * and the limits, and binds each id the slots can reach. Every slot first validates its block
 * numbers, then opens an edit on the parameters concerned, and only then writes. Ids without a
 * binding yield a null controller and are passed over. SetLimits must follow construction, because
 * the initial mMaxIndex of -1 refuses every block.
 */
#include "UIActions/Blocks/ParamBlockModifier.h"

#include "UIActions/ActionSupport.h"
#include "UIActions/Blocks/EditGroup.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "actions/ActionXml.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

namespace
{

// Lists the ids of count consecutive blocks for each kind: first 100, size 10 and count 4 give 100
// to 139. The product is 64-bit so that it cannot overflow, and a count of zero or less gives an
// empty list.
std::vector<uint32_t> BoundIds(const std::vector<ParamBlockModifier::Block>& blocks, int32_t count)
{
    std::vector<uint32_t> ids;
    for (const auto& block : blocks)
        for (int64_t k = 0; k < static_cast<int64_t>(block.size) * count; ++k)
            ids.push_back(static_cast<uint32_t>(block.first + k));
    return ids;
}

// Fills one kind's ignore list with ids of the first block, whichever block is edited later.
// Several elements for the same kind add to the same list.
void ReadIgnoreElement(xml_tools::Node* element, const std::string& actionName,
                       const std::vector<Blocks::SBlockKind>& kinds, std::vector<ParamBlockModifier::Block>& blocks,
                       int32_t startValue, SShared& shared)
{
    const bool copy = ActionXml::NodeName(element) == "copy_ignore";
    const std::string text = ActionXml::RequiredText(element, "block-start-param", shared, actionName);
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.text == text; });
    if (kind == kinds.end())
        throw CException(text + " is not a valid param name", __FILE__, __LINE__);
    // blocks was filled from kinds in the same order, so the index found in one is valid in the
    // other.
    auto& block = blocks[static_cast<std::size_t>(kind - kinds.begin())];
    auto& list = copy ? block.copyIgnore : block.swapIgnore;
    // The macro stands for the first block's number while the names are looked up, which makes the
    // stored ids comparable with kind.first + k. It lives in shared, so it is removed on the
    // throwing path too and cannot leak into later elements.
    Blocks::SetBlockMacro(shared, startValue);
    try
    {
        for (auto* child = element->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element && ActionXml::NodeName(child) == "multiple_params")
                list.push_back(Blocks::LookUpParamId(actionName, ActionXml::RequiredText(child, "param", shared, actionName),
                                                     shared));
    }
    catch (...)
    {
        Blocks::ClearBlockMacro(shared);
        throw;
    }
    Blocks::ClearBlockMacro(shared);
    if (list.empty())
        throw CException("No parameters found to add to the list of parameters to ignore", __FILE__, __LINE__);
    // Transfer and SwapBlock use binary_search, which needs sorted ids.
    std::sort(list.begin(), list.end());
}

}  // namespace

ParamBlockModifier::ParamBlockModifier(const std::string& name, IParameterControllerGenerator* generator,
                                       std::vector<uint32_t> paramIds, std::vector<Block> blocks)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mBlocks(std::move(blocks))
{
    const std::string where = "ParamBlockModifier " + name;
    RegisterSlot<void(int)>("ResetBlock", e_void_int, Actions::Guarded<void(int)>(where, [this](int s) { ResetBlock(s); }));
    RegisterSlot<void(int, int)>("CutPasteBlock", e_void_int_int, Actions::Guarded<void(int, int)>(where, [this](int a, int b) {
                                     CutPasteBlock(a, b);
                                 }));
    RegisterSlot<void(int, int)>("CopyPasteBlock", e_void_int_int, Actions::Guarded<void(int, int)>(where, [this](int a, int b) {
                                     CopyPasteBlock(a, b);
                                 }));
    RegisterSlot<void(int, int)>("SwapBlock", e_void_int_int,
                                 Actions::Guarded<void(int, int)>(where, [this](int a, int b) { SwapBlock(a, b); }));
}

ParamBlockModifier::~ParamBlockModifier()
{
    // The registered slots capture this, so their connections are cut before the members are
    // destroyed.
    DisconnectAllIncoming();
}

ISmartComponentListener* ParamBlockModifier::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const auto startValue =
        ActionXml::GetIntAttributeWithMax<int32_t>("start-value", node, nullptr, 1, shared, 2147483647);
    // The ignore elements are read before the check for at least one block.
    const auto kinds = Blocks::ReadBlockDefinitions(name, node, startValue, shared, false);
    std::vector<Block> blocks;
    for (const auto& kind : kinds)
        blocks.push_back({kind.first, kind.size, {}, {}});
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = ActionXml::NodeName(child);
        if (element == "copy_ignore" || element == "swap_ignore")
            ReadIgnoreElement(child, name, kinds, blocks, startValue, shared);
    }
    Blocks::RequireOneBlock(name, blocks.size());
    const int32_t count =
        UIBuilderUtils::GetMandatoryAttributeInt(name, "max-block", node, nullptr, shared.numericConstants);
    // -1 means that the block's full size is handled. A smaller block-size limits how many leading
    // parameters are touched but leaves the distance between blocks unchanged.
    int32_t blockSize = -1;
    if (const auto* attribute = UIBuilderUtils::GetAttribute("block-size", node, style))
    {
        const double value =
            ExpressionEvaluator::evaluate(UIBuilderUtils::AttributeText(attribute), shared.numericConstants);
        // Converting a double outside the int32_t range is undefined behaviour, hence the test
        // before the cast. The cast drops the fraction, so 7.9 becomes 7.
        if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
            throw CException(name + ": block-size out of range", __FILE__, __LINE__);
        blockSize = static_cast<int32_t>(value);
        // A larger size would run into the next block: with size 10, position 10 of block 0 is
        // position 0 of block 1.
        if (blockSize >= 0)
            for (const auto& block : blocks)
                if (block.size < blockSize)
                    throw CException(name + ": param_block_selector block-size is greater than the size of the block",
                                     __FILE__, __LINE__);
    }
    // Bindings for every block that the slots may touch.
    const int64_t total = [&] {
        int64_t sum = 0;
        for (const auto& block : blocks)
            sum += static_cast<int64_t>(block.size) * std::max(count, 0);
        return sum;
    }();
    // The sum is 64-bit, so a huge max-block is caught here instead of wrapping: size 100000 with
    // 30000 blocks is 3000000000, above the int32_t range. The check comes before BoundIds
    // allocates the list.
    if (total > 65536)
        throw CException(name + ": too many parameters in the blocks (" + std::to_string(total) + ")", __FILE__,
                         __LINE__);
    auto ids = BoundIds(blocks, count);
    // A binding needs a parameter: without blocks to edit it holds the first
    // block's first id, which no slot reaches (no index is valid).
    if (ids.empty())
        ids.push_back(blocks.front().first);
    auto* modifier = new ParamBlockModifier(name, shared.generator, std::move(ids), std::move(blocks));
    // max-block is a count and the limit an index: 4 blocks give a last index of 3, and a count of
    // zero or less gives -1, which CheckIndex refuses for every block.
    modifier->SetLimits(count > 0 ? count - 1 : -1, blockSize);
    return modifier;
}

// The two signals are created when first asked for and stay null otherwise, which CopyPasteBlock
// tests. A repeated request registers the existing signal again, so earlier connections are kept.
bool ParamBlockModifier::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](std::unique_ptr<boost::signals2::signal<void()>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, e_void_void, signal.get());
        return true;
    };
    if (name == "BeforePaste")
        return make(mBeforePaste);
    if (name == "AfterPaste")
        return make(mAfterPaste);
    return false;
}

bool ParamBlockModifier::CheckIndex(int32_t index) const
{
    if (index >= 0 && index <= mMaxIndex)
        return true;
    CLog::Log("gui", CLog::kError, "Trying to reset slot: ", index, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

// Equal numbers are refused because a cut of block 2 onto itself would copy each value in place
// and then reset it, losing the contents.
bool ParamBlockModifier::CheckPair(int32_t a, int32_t b, const char* leftName, const char* rightName) const
{
    if (!CheckIndex(a) || !CheckIndex(b))
        return false;
    if (a != b)
        return true;
    CLog::Log("gui", CLog::kError, leftName, ": ", a, "must be different than ", rightName, ":", b);
    return false;
}

int32_t ParamBlockModifier::HandledCount(const Block& block) const
{
    return mBlockSize == -1 ? block.size : mBlockSize;
}

// With first 100 and size 10, position 3 of block 2 is 100 + 2 * 10 + 3 = 123. The stride is the
// kind's full size even when mBlockSize limits the positions handled.
uint32_t ParamBlockModifier::IdOf(const Block& block, int32_t index, int32_t position)
{
    return static_cast<uint32_t>(block.first + static_cast<int64_t>(index) * block.size + position);
}

// The binding is looked up first, so an unbound id gives null. Reset, Copy and SwapBlock test for
// it, and EditGroup::Begin accepts it.
IParameterController* ParamBlockModifier::Controller(uint32_t id)
{
    return GetParamIdxFromId(id) >= 0 ? GetParameterController(id) : nullptr;
}

void ParamBlockModifier::Reset(uint32_t id)
{
    auto* controller = Controller(id);
    if (!controller || !controller->IsResetable())
        return;
    // Data parameters have no float default to write, so they are handed an empty value of length
    // zero.
    if (controller->IsDataParameter())
        SetValueData(id, nullptr, 0, true);
    else
        SetValue(id, true, controller->GetDefaultValue());
}

// The source alone decides between bytes and a float. If either side is unbound, the destination
// stays as it was.
void ParamBlockModifier::Copy(uint32_t from, uint32_t to)
{
    auto* source = Controller(from);
    if (!source || !Controller(to))
        return;
    if (source->IsDataParameter())
    {
        const auto bytes = source->GetValueData();
        SetValueData(to, bytes.data(), bytes.size(), true);
    }
    else
        SetValue(to, true, source->GetValue());
}

void ParamBlockModifier::ResetBlock(int32_t block)
{
    if (!CheckIndex(block))
        return;
    // The edits are opened in a separate pass so that all of them are open before the first write.
    // The destructor of edit closes them when the method returns, also after an exception.
    Blocks::EditGroup edit;
    for (const auto& kind : mBlocks)
        for (int32_t k = 0; k < HandledCount(kind); ++k)
            edit.Begin(Controller(IdOf(kind, block, k)));
    for (const auto& kind : mBlocks)
        for (int32_t k = 0; k < HandledCount(kind); ++k)
            Reset(IdOf(kind, block, k));
}

void ParamBlockModifier::Transfer(int32_t source, int32_t destination, bool resetSource)
{
    // The lists hold ids of the first block, so the position is tested against kind.first and not
    // against the source id. If 103 is listed and first is 100, position 3 is skipped in every
    // block.
    auto ignored = [](const Block& kind, int32_t k) {
        return std::binary_search(kind.copyIgnore.begin(), kind.copyIgnore.end(), kind.first + static_cast<uint32_t>(k));
    };
    Blocks::EditGroup edit;
    for (const auto& kind : mBlocks)
        for (int32_t k = 0; k < HandledCount(kind); ++k)
        {
            if (!ignored(kind, k))
                edit.Begin(Controller(IdOf(kind, destination, k)));
            // A cut also resets the ignored source positions, so their edits are opened whether or
            // not the position is copied.
            if (resetSource)
                edit.Begin(Controller(IdOf(kind, source, k)));
        }
    for (const auto& kind : mBlocks)
        for (int32_t k = 0; k < HandledCount(kind); ++k)
        {
            // Within a position the copy has to come before the reset, or the default would be
            // copied instead of the value.
            if (!ignored(kind, k))
                Copy(IdOf(kind, source, k), IdOf(kind, destination, k));
            if (resetSource)
                Reset(IdOf(kind, source, k));
        }
}

// Unlike CopyPasteBlock, a cut emits neither BeforePaste nor AfterPaste.
void ParamBlockModifier::CutPasteBlock(int32_t source, int32_t destination)
{
    if (CheckPair(source, destination, "inSrcIdx", "inDestIdx"))
        Transfer(source, destination, true);
}

void ParamBlockModifier::CopyPasteBlock(int32_t source, int32_t destination)
{
    if (!CheckPair(source, destination, "inSrcIdx", "inDestIdx"))
        return;
    // BeforePaste follows the index check, so a refused paste emits nothing. AfterPaste comes once
    // Transfer has returned and its edits are closed.
    if (mBeforePaste)
        (*mBeforePaste)();
    Transfer(source, destination, false);
    if (mAfterPaste)
        (*mAfterPaste)();
}

void ParamBlockModifier::SwapBlock(int32_t left, int32_t right)
{
    if (!CheckPair(left, right, "inLIdx", "inRIdx"))
        return;
    Blocks::EditGroup edit;
    for (const auto& kind : mBlocks)
        for (int32_t k = 0; k < HandledCount(kind); ++k)
        {
            edit.Begin(Controller(IdOf(kind, left, k)));
            edit.Begin(Controller(IdOf(kind, right, k)));
        }
    for (const auto& kind : mBlocks)
    {
        // Both sides of a kind are read before anything is written, as the first write would
        // destroy the value its partner needs. Each entry pairs a destination id with the value
        // from the other side: with first 100 and size 10, swapping blocks 0 and 2 at position 3
        // stores 123 with the value of 103, and 103 with that of 123.
        std::vector<std::pair<uint32_t, float>> values;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data;
        for (int32_t k = 0; k < HandledCount(kind); ++k)
        {
            if (std::binary_search(kind.swapIgnore.begin(), kind.swapIgnore.end(), kind.first + static_cast<uint32_t>(k)))
                continue;
            const uint32_t a = IdOf(kind, left, k), b = IdOf(kind, right, k);
            auto* ca = Controller(a);
            auto* cb = Controller(b);
            // A pair with one side unbound is left out entirely, so no value gets duplicated by
            // half a swap.
            if (!ca || !cb)
                continue;
            if (ca->IsDataParameter())
            {
                data.emplace_back(b, ca->GetValueData());
                data.emplace_back(a, cb->GetValueData());
            }
            else
            {
                values.emplace_back(b, ca->GetValue());
                values.emplace_back(a, cb->GetValue());
            }
        }
        for (const auto& [id, value] : values)
            SetValue(id, false, value);
        for (const auto& [id, bytes] : data)
            SetValueData(id, bytes.data(), bytes.size(), false);
    }
}

}  // namespace Quarvin::JuceQuarvinLib
