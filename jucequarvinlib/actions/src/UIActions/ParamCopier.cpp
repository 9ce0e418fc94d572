/*
 * Copies the values of parameter blocks and pastes them into other blocks. Create expands a short
 * id list into selectors, all block parameters and a final target parameter, and every later index
 * relies on that layout. Copies are packed from the start of a preallocated store, with
 * mCopiedCount telling how many entries are valid; pastes read whole blocks from it. Slots start
 * the operations and signals report them. PasteFirst and PasteLast bracket a series of pastes in
 * one undo transaction.
 */
#include "UIActions/ParamCopier.h"

#include "UIActions/ActionAttributes.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"

#include <algorithm>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace Copier
{

// bound holds the selectors, the first and last id of block 0, and the target. With 2 selectors,
// jump 2 and bound 10, 11, 100, 103, 50, the block size is 4 and block 1 starts at 100 + 1 * (4 +
// 2) = 106, giving 10, 11, 100 to 103, 106 to 109, 50.
std::vector<uint32_t> ExpandParamIds(const std::vector<uint32_t>& bound, int32_t selectors, int32_t jump)
{
    if (selectors < 0 || bound.size() != static_cast<std::size_t>(selectors) + 3)
        return {};
    const uint32_t first = bound[static_cast<std::size_t>(selectors)];
    const uint32_t last = bound[static_cast<std::size_t>(selectors) + 1];
    // A last parameter before the first makes blocks of no parameters.
    const int64_t blockSize = std::max<int64_t>(static_cast<int64_t>(last) - first + 1, 0);
    std::vector<uint32_t> ids(bound.begin(), bound.begin() + selectors);
    for (int64_t b = 0; b < selectors; ++b)
        for (int64_t k = 0; k < blockSize; ++k)
            ids.push_back(static_cast<uint32_t>(first + b * (blockSize + jump) + k));
    ids.push_back(bound.back());
    return ids;
}

std::string TransactionName(const std::string& name, int32_t targetBlock, const std::string& fallback)
{
    if (name.empty())
        return fallback;
    std::string result = name;
    // Only the first '@' is replaced, by the block number counted from 1: "Paste @" for block 1
    // becomes "Paste 2". The 64-bit sum keeps the largest block number from overflowing.
    if (const auto at = result.find('@'); at != std::string::npos)
        result.replace(at, 1, std::to_string(static_cast<int64_t>(targetBlock) + 1));
    return result;
}

}  // namespace Copier

ParamCopier::ParamCopier(const std::string& name, IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, const SOptions& options)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mOptions(options),
      mParamIds(paramIds)
{
    // Room for every block at once, since CopySelected may copy them all.
    const std::size_t capacity =
        static_cast<std::size_t>(std::max(mOptions.selectors, 0)) * static_cast<std::size_t>(mOptions.blockSize);
    if (mOptions.isData)
    {
        mCopiedData.resize(capacity);
        // Reserved up front so that assigning data within the size limit needs no allocation
        // during a copy.
        for (auto& record : mCopiedData)
            record.reserve(kMaxDataBytes);
    }
    else
        mCopiedValues.assign(capacity, 0.0f);

    RegisterSignal("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSignal("CopySignalVoid", e_void_void, &mCopySignalVoid);
    RegisterSignal("PasteSignalVoid", e_void_void, &mPasteSignalVoid);
    const std::string where = "ParamCopier " + name;
    RegisterSlot<void()>("Copy", e_void_void, Actions::Guarded<void()>(where, [this] { CopySelected(mOptions.copyAsReset); }));
    RegisterSlot<void()>("CopyAsReset", e_void_void, Actions::Guarded<void()>(where, [this] { CopySelected(true); }));
    RegisterSlot<void()>("Paste", e_void_void, Actions::Guarded<void()>(where, [this] { Paste(); }));
    RegisterSlot<void()>("PasteFirst", e_void_void, Actions::Guarded<void()>(where, [this] { PasteFirst(); }));
    RegisterSlot<void()>("PasteLast", e_void_void, Actions::Guarded<void()>(where, [this] { PasteLast(); }));
    RegisterSlot<void(int)>("CopyAtIndex", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int block) { CopyBlock(block, mOptions.copyAsReset); }));
    RegisterSlot<void(int)>("CopyAtIndexAsReset", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int block) { CopyBlock(block, true); }));
    RegisterSlot<void(int)>("PasteAtIndex", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int block) { PasteAtIndex(block, true); }));
}

ParamCopier::~ParamCopier()
{
    // The slots capture this, so they are disconnected before any member is destroyed.
    DisconnectAllIncoming();
}

ISmartComponentListener* ParamCopier::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> bound = record.paramIds;
    if (bound.empty() && record.paramId != kNoParam)
        bound.push_back(record.paramId);
    SOptions options;
    options.selectors = Actions::LeadingIntAttribute(node, "selectors_count", shared, 0);
    const int32_t jump = Actions::LeadingIntAttribute(node, "jump", shared, 0);
    // No selectors is allowed: a copier without blocks, which copies and pastes nothing.
    if (options.selectors < 0 || bound.size() != static_cast<std::size_t>(options.selectors) + 3)
        throw CException("[ParamCopier] invalid number of parameters :" + std::to_string(bound.size()), __FILE__,
                         __LINE__);
    // Worked out in 64 bits and checked before the expansion, so an oversized range throws before
    // its list is built. A span of 0 or less passes and gives empty blocks.
    const int64_t span = static_cast<int64_t>(bound[static_cast<std::size_t>(options.selectors) + 1]) -
                         bound[static_cast<std::size_t>(options.selectors)] + 1;
    if (span > 0 && span * options.selectors > kMaxBlockParams)
        throw CException("[ParamCopier] too many parameters in the blocks: " + std::to_string(span) + " x " +
                             std::to_string(options.selectors),
                         __FILE__, __LINE__);
    const auto ids = Copier::ExpandParamIds(bound, options.selectors, jump);
    // The parameters of one block, as the expanded list holds them.
    const std::size_t blockParams = ids.size() - 1 - static_cast<std::size_t>(options.selectors);
    // For 2 selectors and 11 expanded ids, 11 - 1 - 2 leaves 8 block parameters, 4 per block. The
    // test avoids dividing by zero when there are no selectors.
    options.blockSize = options.selectors > 0
                            ? static_cast<int32_t>(blockParams / static_cast<std::size_t>(options.selectors))
                            : 0;
    options.isData = Actions::OneFlag(node, "is_data", shared);
    options.copyAsReset = Actions::OneFlag(node, "reset", shared);
    options.pasteInSelected = Actions::OneFlag(node, "paste-in-selected", shared);
    options.notEmpty = Actions::OneFlag(node, "not-empty", shared);
    if (const auto* attribute = node->first_attribute("transaction_name"))
        options.transactionName = std::string(attribute->value(), attribute->value_size());
    return new ParamCopier(name, shared.generator, ids, options);
}

uint32_t ParamCopier::IdAt(int32_t index) const
{
    return GetParamIdFromIdx(index);
}

IParameterController* ParamCopier::ControllerAt(int32_t index)
{
    const uint32_t id = IdAt(index);
    // Callers must test for null, which stands for an index without a parameter.
    return id == kNoParam ? nullptr : GetParameterController(id);
}

// Appends at mCopiedCount without resetting it, so callers zero the count first and can pack
// several blocks in a row. On failure it returns false without a signal, and the entries already
// stored stay counted.
bool ParamCopier::CopyAtIndex(int32_t block, bool useDefault, bool emitVoid)
{
    const int32_t n = mOptions.blockSize;
    for (int32_t j = 0; j < n; ++j)
    {
        auto* controller = ControllerAt(mOptions.selectors + block * n + j);
        // Only one of the two stores is filled, depending on isData, so the larger size is the
        // capacity in use.
        if (!controller || static_cast<std::size_t>(mCopiedCount) >= std::max(mCopiedValues.size(), mCopiedData.size()))
            return false;
        if (mOptions.isData)
        {
            if (!controller->IsDataParameter())
                return false;
            const auto bytes = controller->GetValueData();
            if (bytes.size() > kMaxDataBytes)
            {
                CLog::Log("parameters", CLog::kError, "ParamCopier:", __LINE__,
                          " [ CopyAtIndex ] [Param Copier] : param data is bigger than max allowed : ", bytes.size());
                return false;
            }
            mCopiedData[static_cast<std::size_t>(mCopiedCount)].assign(bytes.begin(), bytes.end());
        }
        else
        {
            if (controller->IsDataParameter())
                return false;
            // Copying as reset takes the default only where the parameter can be reset; others
            // still give their current value. Data parameters ignore useDefault.
            mCopiedValues[static_cast<std::size_t>(mCopiedCount)] =
                useDefault && controller->IsResetable() ? controller->GetDefaultValue() : controller->GetValue();
        }
        ++mCopiedCount;
    }
    mCopySignal(block);
    if (emitVoid)
        mCopySignalVoid();
    return true;
}

void ParamCopier::CopyBlock(int32_t block, bool useDefault)
{
    // Cleared before the range check, so a rejected block number also leaves nothing to paste.
    mCopiedCount = 0;
    if (block < 0 || block >= mOptions.selectors)
    {
        CLog::Log("gui", CLog::kError, "[ParamCopier] ", GetListenerName(), ": no block ", block, " to copy (",
                  mOptions.selectors, " blocks)");
        return;
    }
    CopyAtIndex(block, useDefault, true);
}

void ParamCopier::CopySelected(bool useDefault)
{
    mCopiedCount = 0;
    // Selected blocks are stored back to back whatever their numbers: with size 4, selected blocks
    // 1 and 3 fill entries 0 to 3 and 4 to 7.
    for (int32_t i = 0; i < mOptions.selectors; ++i)
        if (auto* selector = ControllerAt(i); selector && selector->GetValue() == 1.0f)
            CopyAtIndex(i, useDefault, false);
    // Sent once for the whole copy, even with nothing selected; the per-block calls pass false to
    // avoid repeats.
    mCopySignalVoid();
}

void ParamCopier::PasteBlock(int32_t block, int32_t sourceBlock)
{
    const int32_t n = mOptions.blockSize;
    for (int32_t j = 0; j < n; ++j)
    {
        const uint32_t id = IdAt(mOptions.selectors + block * n + j);
        // A missing parameter is skipped without shifting the others, because the source index
        // depends on j alone.
        if (id == kNoParam)
            continue;
        // sourceBlock counts copied blocks, not original block numbers: source 1, size 4 and j 2
        // read entry 6.
        const auto source = static_cast<std::size_t>(sourceBlock * n + j);
        if (mOptions.isData)
            SetValueData(id, mCopiedData[source].data(), mCopiedData[source].size(), true);
        else
            SetValue(id, true, mCopiedValues[source]);
    }
    mPasteSignal(block);
}

void ParamCopier::PasteAtIndex(int32_t block, bool emitVoid)
{
    const int32_t n = mOptions.blockSize;
    // The division drops an incomplete block: 6 entries of size 4 count as 1 block.
    const int32_t copiedBlocks = n > 0 ? mCopiedCount / n : 0;
    // Before a whole block is copied there is nothing to paste: the storage
    // holds zeros or an older copy's leftovers.
    if (copiedBlocks < 1)
        return;
    // The whole plan is made before the first write, so values written by the paste cannot change
    // which blocks are chosen.
    std::vector<std::pair<int32_t, int32_t>> pastes;  // (block, copied block)
    for (int32_t i = 0; i < mOptions.selectors; ++i)
    {
        int32_t source = 0;
        // In this mode every block with a nonzero selector receives the first copied block, and
        // the block argument is not used.
        if (mOptions.pasteInSelected)
        {
            auto* selector = ControllerAt(i);
            if (!selector || selector->GetValue() == 0.0f)
                continue;
        }
        else
        {
            if (i < block)
                continue;
            // Copied blocks go to consecutive targets: 2 copied blocks pasted at 2 give block 2
            // source 0 and block 3 source 1, then stop. Those that would land past the last block
            // are dropped.
            if (static_cast<int64_t>(i) >= static_cast<int64_t>(block) + copiedBlocks)
                break;
            source = i - block;
        }
        pastes.emplace_back(i, source);
    }
    // Every written parameter's edit stays open until the last write: a host
    // records the whole paste as one edit, as does the undo history.
    std::vector<IParameterController*> edited;
    for (const auto& paste : pastes)
        for (int32_t j = 0; j < n; ++j)
            if (auto* controller = ControllerAt(mOptions.selectors + paste.first * n + j))
                if (controller->BeginEdit())
                    edited.push_back(controller);
    try
    {
        for (const auto& paste : pastes)
            PasteBlock(paste.first, paste.second);
    }
    catch (...)
    {
        // A failed write must not leave edits open, so they are closed before the exception goes
        // on.
        for (auto* controller : edited)
            controller->EndEdit();
        throw;
    }
    for (auto* controller : edited)
        controller->EndEdit();
    if (emitVoid)
        mPasteSignalVoid();
}

int32_t ParamCopier::GetTargetBlock()
{
    auto* target = ControllerAt(static_cast<int32_t>(mParamIds.size()) - 1);
    if (!target)
        return -1;
    // With notEmpty the index is the block itself. Otherwise index 0 means no block and gives -1,
    // and index 3 gives block 2.
    return target->GetDiscreteIndex() - (mOptions.notEmpty ? 0 : 1);
}

void ParamCopier::Paste()
{
    if (mCopiedCount < mOptions.blockSize || mOptions.blockSize <= 0)
        return;
    // Passes false because the void signal is sent below; passing true would send it twice.
    PasteAtIndex(GetTargetBlock(), false);
    mPasteSignalVoid();
}

void ParamCopier::PasteFirst()
{
    // Opened before the paste and left open on return, so that later pastes join it until
    // PasteLast ends it. The name uses the target block at this moment. Without an undo system it
    // is a plain paste.
    if (auto* undo = GetUndoSystem())
        undo->BeginTransaction(Copier::TransactionName(mOptions.transactionName, GetTargetBlock(), GetListenerName()),
                               true);
    Paste();
}

void ParamCopier::PasteLast()
{
    // The last paste has to come before EndTransaction to belong to the transaction.
    Paste();
    if (auto* undo = GetUndoSystem())
        undo->EndTransaction(false);
}

}  // namespace Quarvin::JuceQuarvinLib
