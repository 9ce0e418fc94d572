/*
 * Mirrors a small user matrix into the engine's full one. Rows select a source, columns a
 * destination, and every change of a selector or cell ends in edits of the engine amounts for the
 * pairs concerned. mRowSources and mColDests remember the last selections, which is how the pair
 * that was just left can be found and set back to neutral. Parameters are addressed by offset from
 * the first id of each block, so the ids in a block must be consecutive.
 */
#include "actions/ModMatrixManager.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::WrapperLib
{
namespace
{

int32_t ReadCount(const xml_tools::Node* element, const char* name)
{
    const auto text = ActionXml::RawText(element, name);
    if (!text)
        throw CException(std::string("[ModMatrixManager] attribute ") + name + " missing", "Create", __LINE__);
    // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a negative
    // count.
    const long long value = ActionXml::LeadingInteger(*text);
    return static_cast<int32_t>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

} // namespace

std::unique_ptr<ModMatrixManager> ModMatrixManager::Create(const xml_tools::Node* element,
                                                           const std::string& /*elementName*/,
                                                           const NameToIdFunction& nameToId, IActionHost* host,
                                                           const JuceQuarvinLib::SShared& /*shared*/)
{
    const int32_t rows = ReadCount(element, "nb-rows");
    const int32_t cols = ReadCount(element, "nb-cols");
    const int32_t engineSrc = ReadCount(element, "engine-src");
    const int32_t engineDest = ReadCount(element, "engine-dest");
    // Negative counts would size the caches from a wrapped number.
    if (rows < 0 || cols < 0)
        throw CException("[ModMatrixManager] nb-rows and nb-cols must not be negative", "Create", __LINE__);

    // The order here fixes the meaning of ids[0] to ids[3] further down.
    const char* childNames[] = {"first_amount", "first_gui_src", "first_gui_dest", "first_gui_amount"};
    const xml_tools::Node* children[4] = {};
    for (int k = 0; k < 4; ++k)
        children[k] = element->first_node(childNames[k]);
    for (int k = 0; k < 4; ++k)
        if (!children[k])
            throw CException(std::string("[ModMatrixManager] node ") + childNames[k] + " missing", "Create",
                             __LINE__);
    uint32_t ids[4] = {};
    for (int k = 0; k < 4; ++k)
    {
        const auto param = ActionXml::RawText(children[k], "param");
        ThrowRequiredAttributeMissing(param ? &*param : nullptr, "Create", __LINE__, "param", childNames[k]);
        ids[k] = nameToId(*param);
    }

    std::unique_ptr<ModMatrixManager> manager(new ModMatrixManager());
    manager->mHost = host;
    manager->mRows = rows;
    manager->mCols = cols;
    manager->mEngineSrc = engineSrc;
    manager->mEngineDest = engineDest;
    manager->mFirstAmount = ids[0];
    manager->mFirstSrc = ids[1];
    manager->mFirstDest = ids[2];
    manager->mFirstCell = ids[3];
    // -1 stands for no selection. Both caches need their full size before the loops below, whose
    // handlers read the old entry first.
    manager->mRowSources.assign(static_cast<size_t>(rows), -1);
    manager->mColDests.assign(static_cast<size_t>(cols), -1);
    if (host)
    {
        for (int32_t r = 0; r < rows; ++r)
        {
            BaseParameter& selector = host->GetParamOrThrow(manager->mFirstSrc + static_cast<uint32_t>(r));
            selector.AddListener(manager.get());
            manager->OnSourceChanged(r, selector.GetValue().GetFloat());
        }
        for (int32_t c = 0; c < cols; ++c)
        {
            BaseParameter& selector = host->GetParamOrThrow(manager->mFirstDest + static_cast<uint32_t>(c));
            selector.AddListener(manager.get());
            manager->OnDestChanged(c, selector.GetValue().GetFloat());
        }
        // Only now are both caches complete. The handlers called above summed over partly filled
        // ones, so every cell is worked out once more to leave the right amounts in the engine.
        const uint32_t cells = static_cast<uint32_t>(rows) * static_cast<uint32_t>(cols);
        for (uint32_t k = 0; k < cells; ++k)
        {
            host->GetParamOrThrow(manager->mFirstCell + k).AddListener(manager.get());
            manager->UpdateEngineAmount(manager->mFirstCell + k);
        }
    }
    // Set last, so that callbacks arriving during set-up are ignored; the loops above call the
    // handlers directly instead.
    manager->mInitialised = true;
    return manager;
}

// Sources run fastest in the amount block: with 8 engine sources, source 2 and destination 3 give
// mFirstAmount + 26. Only the upper bounds are tested, so callers must sort out -1 beforehand.
uint32_t ModMatrixManager::GetAmountParamId(int32_t source, int32_t destination) const
{
    if (source >= mEngineSrc)
        throw CException("[ModMatrixManager] out of range src index.", "GetAmountParamId", __LINE__);
    if (destination >= mEngineDest)
        throw CException("[ModMatrixManager] out of range dest index.", "GetAmountParamId", __LINE__);
    return mFirstAmount + static_cast<uint32_t>(source) +
           static_cast<uint32_t>(destination) * static_cast<uint32_t>(mEngineSrc);
}

int32_t ModMatrixManager::Selection(uint32_t selectorId, int32_t count) const
{
    const float v = mHost->GetFloatOr(selectorId, 0.f);
    return static_cast<int32_t>(ItemIndexOf(v, count + 1 <= 0 ? 0u : static_cast<uint32_t>(count + 1)));
}

float ModMatrixManager::CellDisplayValue(uint32_t id) const
{
    return mHost->GetDescriptor(id).mMapping.PositionToValue(mHost->GetFloatOr(id, 0.f));
}

// Moves a row from its old source to the new one. The cache is updated before counting, so users
// tells how many rows still feed the old source, and the sums in UpdateEngineAmount already see
// the new routing.
void ModMatrixManager::OnSourceChanged(int32_t row, float value)
{
    const int32_t count = mEngineSrc + 1 <= 0 ? 0 : mEngineSrc + 1;
    const int32_t newSource = static_cast<int32_t>(ItemIndexOf(value, static_cast<uint32_t>(count))) - 1;
    const int32_t oldSource = mRowSources[static_cast<size_t>(row)];
    mRowSources[static_cast<size_t>(row)] = newSource;
    const auto users = std::count(mRowSources.begin(), mRowSources.end(), oldSource);
    if (mCols == 0)
        return;
    for (int32_t c = 0; c < mCols; ++c)
    {
        const int32_t selection = Selection(mFirstDest + static_cast<uint32_t>(c), mEngineDest);
        if (selection == 0)
            continue;
        // Cells are stored row by row: with 4 columns, row 2 and column 1 give mFirstCell + 9.
        const auto cell = [&](int32_t r) {
            return mFirstCell + static_cast<uint32_t>(r) * static_cast<uint32_t>(mCols) + static_cast<uint32_t>(c);
        };
        // While other rows still use the old source, its amount is summed again from them;
        // otherwise it returns to the neutral 0.5. An old source of -1 has no amount to reset, and
        // testing for it here keeps it out of GetAmountParamId.
        if (oldSource == -1 || users >= 1)
        {
            for (int32_t j = 0; j < mRows; ++j)
                if (mRowSources[static_cast<size_t>(j)] == oldSource)
                    UpdateEngineAmount(cell(j));
        }
        else
            mHost->PerformEdit(kOriginInternal, GetAmountParamId(oldSource, selection - 1), ParamValue(0.5f));
        if (newSource != -1)
            UpdateEngineAmount(cell(row));
    }
}

// The counterpart of OnSourceChanged for a column: the same steps with rows and columns exchanged,
// so both must be changed together.
void ModMatrixManager::OnDestChanged(int32_t column, float value)
{
    const int32_t count = mEngineDest + 1 <= 0 ? 0 : mEngineDest + 1;
    const int32_t newDest = static_cast<int32_t>(ItemIndexOf(value, static_cast<uint32_t>(count))) - 1;
    const int32_t oldDest = mColDests[static_cast<size_t>(column)];
    mColDests[static_cast<size_t>(column)] = newDest;
    const auto users = std::count(mColDests.begin(), mColDests.end(), oldDest);
    if (mRows == 0)
        return;
    for (int32_t r = 0; r < mRows; ++r)
    {
        const int32_t selection = Selection(mFirstSrc + static_cast<uint32_t>(r), mEngineSrc);
        if (selection == 0)
            continue;
        const auto cell = [&](int32_t c) {
            return mFirstCell + static_cast<uint32_t>(r) * static_cast<uint32_t>(mCols) + static_cast<uint32_t>(c);
        };
        if (oldDest == -1 || users >= 1)
        {
            for (int32_t j = 0; j < mCols; ++j)
                if (mColDests[static_cast<size_t>(j)] == oldDest)
                    UpdateEngineAmount(cell(j));
        }
        else
            mHost->PerformEdit(kOriginInternal, GetAmountParamId(selection - 1, oldDest), ParamValue(0.5f));
        if (newDest != -1)
            UpdateEngineAmount(cell(column));
    }
}

void ModMatrixManager::UpdateEngineAmount(uint32_t cellId)
{
    // Multiplied in 64 bits, as the product of two large counts may not fit in 32.
    const uint64_t cells = static_cast<uint64_t>(mRows) * static_cast<uint64_t>(mCols);
    if (cellId < mFirstCell || static_cast<uint64_t>(cellId - mFirstCell) >= cells || mCols == 0)
        return;
    // Undoes the row by row layout: with 4 columns, offset 9 is row 2, column 1.
    const uint32_t k = cellId - mFirstCell;
    const uint32_t r = k / static_cast<uint32_t>(mCols);
    const uint32_t c = k % static_cast<uint32_t>(mCols);
    // The pair comes from the selectors' current values while the sum below uses the caches, so a
    // handler must update its cache before calling this.
    const int32_t s = Selection(mFirstSrc + r, mEngineSrc) - 1;
    const int32_t d = Selection(mFirstDest + c, mEngineDest) - 1;
    if (mEngineDest + 1 <= 0 || s == -1 || d == -1)
        return;
    // Several rows or columns may select the same pair, so the whole user matrix is searched and
    // not just this cell.
    float sum = 0.f;
    for (int32_t i = 0; i < mRows; ++i)
        for (int32_t j = 0; j < mCols; ++j)
            if (mRowSources[static_cast<size_t>(i)] == s && mColDests[static_cast<size_t>(j)] == d)
                sum += CellDisplayValue(mFirstCell + static_cast<uint32_t>(i) * static_cast<uint32_t>(mCols) +
                                        static_cast<uint32_t>(j));
    // Maps a sum of -1..1 to 0..1 with 0 in the middle: cells of 0.4 and -0.1 give 0.65, while a
    // sum of 1.5 gives 1.25 and is held at 1.
    const float value = std::clamp(0.5f * sum + 0.5f, 0.f, 1.f);
    mHost->PerformEdit(kOriginInternal, GetAmountParamId(s, d), ParamValue(value));
}

// Sorts the id into the source, destination or cell block by its offset. The origin is not looked
// at, so changes from a preset or state refresh the engine amounts as well.
void ModMatrixManager::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin /*origin*/)
{
    if (!mInitialised)
        return;
    if (paramId >= mFirstSrc && paramId - mFirstSrc < static_cast<uint32_t>(mRows))
        OnSourceChanged(static_cast<int32_t>(paramId - mFirstSrc), value.GetFloat());
    else if (paramId >= mFirstDest && paramId - mFirstDest < static_cast<uint32_t>(mCols))
        OnDestChanged(static_cast<int32_t>(paramId - mFirstDest), value.GetFloat());
    else if (paramId >= mFirstCell &&
             static_cast<uint64_t>(paramId - mFirstCell) < static_cast<uint64_t>(mRows) * static_cast<uint64_t>(mCols))
        UpdateEngineAmount(paramId);
}

} // namespace Quarvin::WrapperLib
