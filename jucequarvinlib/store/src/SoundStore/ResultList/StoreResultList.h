#pragma once
// The current pack's presets as a list ("storeresultlist"): name, designer,
// instrument and type columns, one row selected at a time, rows that may
// not be loaded shown but never selectable. The store fills the rows; the
// list never sorts them itself.

#include "DeclarativeXml/SShared.h"
#include "Store/SoundStoreController.h"
#include "UIControls/Lists/ResultList.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

// Title and fractions of the usable width of the list's four columns.
struct StoreResultColumn
{
    const char* mTitle;
    float mWidth;
    float mInset;
};
const std::vector<StoreResultColumn>& StoreResultColumns();

class StoreResultListRows : public Controls::ISRows
{
public:
    int GetNumRows() const override { return static_cast<int>(mRows.size()); }
    // Column 0 name, 1 designer, 2 instrument, 3 type, 4 pack.
    std::string GetCellText(int row, int column) const override;
    const std::vector<StoreResultListRow>& GetRows() const { return mRows; }

protected:
    // Until the first fill: one empty row that cannot be selected.
    std::vector<StoreResultListRow> mRows{MakeEmptyRow()};

private:
    static StoreResultListRow MakeEmptyRow();
};

class StoreResultList : public StoreResultListRows, public Controls::ResultList
{
public:
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    StoreResultList(const std::string& name, const Controls::SResultListInfos& style);
    ~StoreResultList() override;

    // Replaces the rows; the hover goes and "ListChanged" is emitted.
    void SetRows(std::vector<StoreResultListRow> rows);
    bool IsRowSelectable(int row) const override;
    void OnRowsChanged() override { RowsChanged(); }
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
