/*
 * Keeps the store's preset rows and serves them to the generic result list as text by row and
 * column. StoreResultList is its own row model: the rows base is built first, so the list base can
 * take a reference to it. New rows come in through SetRows, which then tells the list to refresh.
 */
#include "SoundStore/ResultList/StoreResultList.h"

#include "UIControls/Lists/ResultListStyle.h"

namespace Quarvin::JuceQuarvinLib::SoundStore
{

StoreResultListRow StoreResultListRows::MakeEmptyRow()
{
    StoreResultListRow row;
    row.allowed = false;
    return row;
}

std::string StoreResultListRows::GetCellText(int row, int column) const
{
    // A row or column out of range gives empty text, so a stale row number does not read past the
    // vector.
    if (row < 0 || row >= GetNumRows())
        return {};
    const StoreResultListRow& r = mRows[static_cast<size_t>(row)];
    switch (column)
    {
    case 0:
        return r.name;
    case 1:
        return r.designer;
    case 2:
        return r.instrument;
    case 3:
        return r.type;
    case 4:
        return r.pack;
    default:
        return {};
    }
}

const std::vector<StoreResultColumn>& StoreResultColumns()
{
    // The four widths add up to 1.0 (0.28 + 3 * 0.24); the pack text, column 4 of the rows, has no
    // entry and so no width here.
    static const std::vector<StoreResultColumn> columns{
        {"Name", 0.28f, 0.005f}, {"Designer", 0.24f, 0.0f}, {"Instrument", 0.24f, 0.0f}, {"Type", 0.24f, 0.0f}};
    return columns;
}

DeclarativeUI::SmartComponent* StoreResultList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    return new StoreResultList(name, style);
}

StoreResultList::StoreResultList(const std::string& name, const Controls::SResultListInfos& style)
    : ResultList(name, style, static_cast<Controls::ISRows&>(*this))
{
    for (const StoreResultColumn& look : StoreResultColumns())
    {
        Controls::SResultListColumn column;
        column.widthRatio = look.mWidth;
        column.indentRatio = look.mInset;
        column.justification = juce::Justification::centredLeft;
        mColumns.push_back(column);
    }
    mMultipleSelection = false;
    mDeleteKeyEnabled = false;
}

StoreResultList::~StoreResultList()
{
    DisconnectAllIncoming();
}

void StoreResultList::SetRows(std::vector<StoreResultListRow> rows)
{
    // The new rows must be in place before the notice goes out, so that whoever hears it reads
    // them and not the old ones.
    mRows = std::move(rows);
    OnRowsChanged();
}

bool StoreResultList::IsRowSelectable(int row) const
{
    return row >= 0 && row < GetNumRows() && mRows[static_cast<size_t>(row)].allowed;
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
