#pragma once
// One pack list of the store: the packs of Purchasable_Packs for the
// browser's instrument, limited by the list's kind flags, newest product
// first. Selecting a pack tells the store controller.

#include "PresetDB/PacksController.h"
#include "PresetDB/PresetQuery.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class SoundStoreController;

// Kind flags of a pack list.
enum PackListKind : int32_t
{
    kPackListAll = 0,
    kPackListLatest = 8,     // the five newest
    kPackListAllButLatest = 16,
    kPackListOnOffer = 32,
    kPackListNotOnOffer = 64,
};

class PurchasablePacksController : public PacksController
{
public:
    // The base set-up; the owner is kept as the store controller when it
    // is one, and the selection then goes to the store, not to the
    // browser's result list.
    void Configure(const FilterTableInfo& info, PresetBrowserModel* owner);
    // A tile click: the names become the selection and the store is told.
    void SelectItems(const std::vector<std::string>& names);

    // The list's statement: the values of the extra columns (numbered
    // placeholders) first, then the condition's, then the instrument id of
    // the description's filter column.
    BoundQuery BuildQuery(const BoundQuery& condition, const std::string& alias, const BoundQuery& columns) const;
    // Refills the names from the statement and the pack map from every pack.
    void FillFromQuery(const BoundQuery& query);
    // Every instrument's packs whose name holds text (taken literally), newest first.
    void FillWithNamesContaining(const std::string& text);
    // Highlights the item in every view and scrolls each of them to it.
    void HighlightItem(int index);
    // The selected packs' part of the store's preset statement, the terms
    // joined by separator; condition and joins are left alone when none of
    // the selected names is a pack.
    void BuildFilterCondition(const std::string& separator, BoundQuery& condition, std::string& joins);
    // Store packs are not banks: nothing is deleted.
    BankResult DeleteBank(const std::string& bankName) override;

    int32_t GetKindFlags() const { return mKindFlags; }
    void SetKindFlags(int32_t flags) { mKindFlags = flags; }
    const std::string& GetOrderText() const { return mOrderText; }
    void SetOrderText(std::string text) { mOrderText = std::move(text); }
    SoundStoreController* GetStoreController() const { return mStoreController; }

private:
    PresetBrowserModel* Model() const;

    int32_t mKindFlags = kPackListAll;
    SoundStoreController* mStoreController = nullptr;
    std::string mOrderText;
};

} // namespace Quarvin::JuceQuarvinLib
