#pragma once
// The banks filter. Besides choosing banks it knows which banks are also
// store packs (their product ids and icons), lists those in the browser's
// home view, copies a store pack's icon into a view's image folder when the
// view has none, and deletes or renames banks on behalf of the bank tiles.

#include "PresetDB/BankOperations.h"
#include "PresetDB/FilterControllers.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PacksController : public SmartFilledController
{
public:
    // Also reads the store data of the offered banks.
    void FillFromItems(const std::vector<FilterItem>& rows) override;
    // The views get the banks; the home view only the store packs, by name.
    void UpdateViews() override;
    // The first view's image of the bank; a store pack's icon is copied
    // into each view's image folder first when that view has none.
    std::string GetImagePath(const std::string& name) override;

    // False without an owner.
    bool IsUserBank(const std::string& name);
    virtual BankResult DeleteBank(const std::string& bankName);
    virtual BankResult RenameBank(const std::string& oldName, const std::string& newName);

    const std::map<std::string, int64_t>& GetProductIds() const { return mProductIds; }
    const std::string& GetIconsFolder() const { return mIconsFolder; }
    // The store packs among the current banks, in name order.
    std::vector<std::string> GetHomeNames() const;

protected:
    // The store packs by name and the folder of their icons; a store list fills them from its own statement.
    std::map<std::string, int64_t> mProductIds;
    // Kept when a fill finds no folder.
    std::string mIconsFolder;

private:
    void ReadStoreData();
};

} // namespace Quarvin::JuceQuarvinLib
