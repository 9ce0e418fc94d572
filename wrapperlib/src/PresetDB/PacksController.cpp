/*
 * Ties the banks filter to the store's packs. Each fill first reads product ids and the icons
 * folder from the database, then lets the base class take the rows. The views later get every
 * current bank, while the home view gets just those that also have a product id. An image request
 * may first copy a pack's icon into the views' folders, and bank edits are passed to free
 * functions with the owner.
 */
#include "PresetDB/PacksController.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"

#include "CLog.h"
#include "SafePath.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

namespace fs = std::filesystem;

void PacksController::FillFromItems(const std::vector<FilterItem>& rows)
{
    ReadStoreData();
    SmartFilledController::FillFromItems(rows);
}

// Old ids are dropped before the owner check, so without a loaded database no bank counts as a
// store pack.
void PacksController::ReadStoreData()
{
    mProductIds.clear();
    if (mOwner == nullptr || !mOwner->IsDatabaseLoaded())
        return;
    mOwner->GetDatabase().Execute(
        "SELECT DISTINCT pp.product_id, pp.name, pp.icons_folder FROM Purchasable_Packs pp "
        "INNER JOIN Packs p ON p.name = pp.name",
        {}, [&](const SqlRow& row) {
            if (row.IsNull(0) || row.IsNull(1))
                return;
            // DISTINCT covers all three columns, so a name can come back with two products; the
            // last row wins.
            mProductIds[row.String(1)] = row.Integer(0);
            if (!row.IsNull(2) && !row.Text(2).empty())
                mIconsFolder = row.String(2);
        });
}

std::vector<std::string> PacksController::GetHomeNames() const
{
    // Only banks the filter offers now.
    const std::set<std::string> offered(mItems.begin(), mItems.end());
    // Walking the map rather than mItems gives the name order.
    std::vector<std::string> names;
    for (const auto& entry : mProductIds)
        if (offered.count(entry.first) != 0)
            names.push_back(entry.first);
    return names;
}

void PacksController::UpdateViews()
{
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->Fill(mItems);
    if (mHomeView != nullptr)
        mHomeView->Fill(GetHomeNames());
}

std::string PacksController::GetImagePath(const std::string& name)
{
    const auto product = mProductIds.find(name);
    // The bank name comes from preset files: it names a file only as one plain component.
    if (product != mProductIds.end() && !mIconsFolder.empty() && IsSafePathComponent(name))
    {
        // The folder and id are joined with no separator, so the stored folder must end in one:
        // "icons/" and 42 give "icons/42.png".
        const std::string source = mIconsFolder + std::to_string(product->second) + ".png";
        std::error_code error;
        for (IFilterItemView* view : mViews)
        {
            if (view == nullptr || view->HasOwnItemImage(name))
                continue;
            const std::string folder = view->GetImageFolder();
            if (folder.empty() || !fs::exists(source, error))
                continue;
            const fs::path destination = fs::path(folder) / (name + ".png");
            if (fs::exists(destination, error))
                continue;
            // copy_file also returns false when it skips an existing file, without setting the
            // error; only a real failure is logged.
            if (!fs::copy_file(source, destination, fs::copy_options::skip_existing, error) && error)
                CLog::Log("gui", CLog::kError, " [ PacksController ] cannot copy the icon of ", name, " to ",
                          destination.string(), ": ", error.message());
        }
    }
    // Looked up after the copying, so an icon just placed can be found.
    return SmartFilledController::GetImagePath(name);
}

bool PacksController::IsUserBank(const std::string& name)
{
    return mOwner != nullptr && Quarvin::JuceQuarvinLib::IsUserBank(*mOwner, name);
}

BankResult PacksController::DeleteBank(const std::string& bankName)
{
    if (mOwner == nullptr)
        return BankResult::kRefused;
    return Quarvin::JuceQuarvinLib::DeleteBank(*mOwner, bankName);
}

BankResult PacksController::RenameBank(const std::string& oldName, const std::string& newName)
{
    if (mOwner == nullptr)
        return BankResult::kRefused;
    return Quarvin::JuceQuarvinLib::RenameBank(*mOwner, oldName, newName);
}

} // namespace Quarvin::JuceQuarvinLib
