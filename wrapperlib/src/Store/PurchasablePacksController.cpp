/*
 * Turns a pack list's kind flags, order text and search condition into SQL on the pack table,
 * fills the list with the resulting names, and turns a selection back into a condition on presets.
 * BuildQuery only composes text and values; FillFromQuery runs them, once wrapped in a join to
 * refresh the name-to-id map and once as they are for the visible rows. Configure decides between
 * two modes: a store controller as owner is told of selections, another owner is served through
 * the base class. It has to run before the other methods.
 */
#include "Store/PurchasablePacksController.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Store/SoundStoreController.h"

#include <charconv>

namespace Quarvin::JuceQuarvinLib
{

namespace
{


void AppendPackListCondition(std::string& text, bool& first, const std::string& condition)
{
    text += first ? " WHERE " : " AND ";
    text += condition;
    first = false;
}

} // namespace

// A SoundStoreController as owner is kept in mStoreController and the base gets null in its place,
// so the later null tests on mStoreController tell the two modes apart.
void PurchasablePacksController::Configure(const FilterTableInfo& info, PresetBrowserModel* owner)
{
    mStoreController = dynamic_cast<SoundStoreController*>(owner);
    LoadDescriptions(info, mStoreController != nullptr ? nullptr : owner);
}

PresetBrowserModel* PurchasablePacksController::Model() const
{
    return mStoreController != nullptr ? mStoreController : mOwner;
}

void PurchasablePacksController::SelectItems(const std::vector<std::string>& names)
{
    SetSelectedItems(names, mStoreController == nullptr);
    if (mStoreController != nullptr)
        mStoreController->PurchasablePackSelected(*this);
}

// Placeholders and values must stay in step: the column values go first because the columns stand
// first in the text. SQLite numbers a plain ? one above the highest number used so far, so after
// ?1 in the columns the instrument's ? becomes number 2.
BoundQuery PurchasablePacksController::BuildQuery(const BoundQuery& condition, const std::string& alias,
                                                  const BoundQuery& columns) const
{
    BoundQuery query;
    query.mText = "SELECT DISTINCT " + alias + ".name " + columns.mText + " FROM " + mInfo.mTable + " " + alias;
    query.mValues = columns.mValues;
    bool first = true;
    if (!condition.mText.empty())
    {
        AppendPackListCondition(query.mText, first, condition.mText);
        query.mValues.insert(query.mValues.end(), condition.mValues.begin(), condition.mValues.end());
    }
    if (!mInfo.mConditionColumn.empty())
    {
        AppendPackListCondition(query.mText, first, alias + "." + mInfo.mConditionColumn + " = ?");
        query.mValues.emplace_back(StoreInteger(mInfo.mConditionValue));
    }
    // Empty texts are written '' (a double-quoted "" would name a column).
    if ((mKindFlags & kPackListOnOffer) != 0)
        AppendPackListCondition(query.mText, first,
                        " (is_currently_free=1 OR NOT discount='' OR price != base_price)");
    else if ((mKindFlags & kPackListNotOnOffer) != 0)
        AppendPackListCondition(query.mText, first,
                        " (is_currently_free=0 AND discount='' AND price == base_price)");
    query.mText += " ORDER BY ";
    if (!mOrderText.empty())
        query.mText += mOrderText + ", ";
    // The product id as last sort key gives the limits below their meaning: the first five rows
    // are the highest ids, and OFFSET 5 skips exactly those, with LIMIT -1 standing for no upper
    // bound.
    query.mText += alias + ".product_id DESC";
    if ((mKindFlags & kPackListLatest) != 0)
        query.mText += " LIMIT 5 ";
    else if ((mKindFlags & kPackListAllButLatest) != 0)
        query.mText += " LIMIT -1 OFFSET 5 ";
    return query;
}

void PurchasablePacksController::FillFromQuery(const BoundQuery& query)
{
    // Every pack of the table, for the base's views: the left join keeps those the list leaves out.
    mProductIds.clear();
    std::vector<FilterItem> rows;
    if (PresetBrowserModel* model = Model())
    {
        Database& db = model->GetDatabase();
        // The list's statement is embedded whole, placeholders included, so its values have to be
        // bound here as well.
        BoundQuery all{"SELECT DISTINCT p.name, p.product_id, p.icons_folder FROM Purchasable_Packs p LEFT JOIN (" +
                           query.mText + ") AS r ON r.name = p.name",
                       query.mValues};
        all.Run(db, [this](const SqlRow& row) {
            if (!row.IsNull(0) && !row.IsNull(1))
                mProductIds[row.String(0)] = StoreInteger(row.Text(1));
            if (!row.IsNull(2))
                mIconsFolder = row.String(2);
        });
        query.Run(db, [&rows](const SqlRow& row) {
            if (!row.IsNull(0))
                rows.push_back(FilterItem{row.String(0), 0, {}});
        });
    }
    SmartFilledController::FillFromItems(rows);
}

void PurchasablePacksController::FillWithNamesContaining(const std::string& text)
{
    FillFromQuery(BoundQuery{
        "SELECT name FROM Purchasable_Packs WHERE name LIKE ? ESCAPE '\\' ORDER BY product_id DESC",
        {"%" + EscapeLike(text) + "%"}});
}

void PurchasablePacksController::HighlightItem(int index)
{
    mHighlightedIndex = index;
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->HighlightItem(index, true);
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->ScrollToItem(index);
}

void PurchasablePacksController::BuildFilterCondition(const std::string& separator, BoundQuery& condition,
                                                      std::string& joins)
{
    (void)joins; // the store's preset statement already joins the banks
    if (mStoreController == nullptr)
        return;
    condition = {};
    if (mSelectedItems.empty())
    {
        // With nothing selected, an open store must list no presets, so the condition is one that
        // no row meets. Otherwise it stays empty, which adds no limit to the caller's statement.
        if (mStoreController->GetView() != nullptr && mStoreController->IsStoreOpen())
            condition.mText = "1=0";
        return;
    }
    std::string sql = "SELECT product_id FROM " + mInfo.mTable + " WHERE name IN (";
    std::vector<SqlValue> values;
    for (const std::string& name : mSelectedItems)
    {
        // One value is added per name, so an empty vector marks the first one: two names give IN
        // (?,?).
        sql += values.empty() ? "?" : ",?";
        values.emplace_back(name);
    }
    sql += ")";
    const int64_t instrument = StoreInteger(mInfo.mConditionValue);
    if (!mInfo.mConditionColumn.empty())
    {
        sql += " AND " + mInfo.mConditionColumn + " = ?";
        values.emplace_back(instrument);
    }
    std::vector<int64_t> ids;
    mStoreController->GetDatabase().Execute(sql, values, [&ids](const SqlRow& row) {
        if (!row.IsNull(0))
            ids.push_back(StoreInteger(row.Text(0)));
    });
    if (ids.empty())
        return;
    // A pack's presets are those of the bank that carries the pack's name.
    condition.mText = "(";
    // The outer parentheses keep the terms together, because the caller adds further conditions
    // with AND, which binds tighter than OR. Ids 4 and 9 with " OR " give (p.name IN (...) OR
    // p.name IN (...)), with 4 and 9 bound in that order.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i != 0)
            condition.mText += separator;
        condition.mText += "p.name IN (SELECT sp.name FROM Purchasable_Packs sp WHERE sp.product_id = ?)";
        condition.mValues.emplace_back(ids[i]);
    }
    condition.mText += ")";
}

BankResult PurchasablePacksController::DeleteBank(const std::string& /*bankName*/)
{
    return BankResult::kRefused;
}

} // namespace Quarvin::JuceQuarvinLib
