/*
 * Fills the bank list with one row per bank folder and passes clicks and removals on to its owner.
 * ReloadItems scans the factory and user folders under mFolder as the two show flags ask, and
 * creates the user folders when they are absent. LayoutItems then places the rows by the measures
 * of BankRows. The list changes no bank itself when a row is chosen or removed: SelectItem and
 * RemoveItem only tell the owner.
 */
#include "UISamples/Browser/SampleBankList.h"
#include "UISamples/Browser/SoundDesignFlags.h"

#include "UISamples/Browser/BrowserFiles.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CLog.h"
#include "SafePath.h"
#include "StringUtils.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::Samples
{

SampleBankList::SampleBankList(const std::string& name) : SampleBrowserList(name)
{
    mSampleType = "sample";
}

// The caller takes ownership of the returned pointer. Until the release, the unique_ptr frees the
// list if reading an attribute throws.
SampleBankList* SampleBankList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto list = std::make_unique<SampleBankList>(name);
    list->ReadSelectionColours(node, shared);
    list->SetSoundDesignFlags(GetSoundDesignModeFlags(shared));
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const std::string ignore = UIBuilderUtils::GetAttributeString("ignore-banks", node, style, "", shared);
    if (!ignore.empty())
    {
        std::vector<std::string> names;
        SplitString(ignore, names, ",");
        list->SetIgnoreList(std::move(names));
    }
    list->mSampleType = UIBuilderUtils::GetAttributeString("sample-type", node, style, "sample", shared);
    return list.release();
}

// Both arguments are ignored: the kind of bank decides the flags given to each row.
void SampleBankList::ReloadItems(bool, bool)
{
    const std::string sub = mBankSubfolder.empty() ? std::string() : "/" + mBankSubfolder;
    std::error_code error;
    if (mShowFactory)
    {
        const fs::path factory = mFolder + "/" + BrowserFiles::kFactoryFolder + sub;
        // A "Factory" that is no folder lists nothing; the interface goes on.
        if (fs::exists(factory, error))
            for (const std::string& bank : BrowserFiles::ListBankFolders(factory, mIgnore, error))
                AddItem(std::make_unique<SampleBrowserItem>(bank, true, true, mItemStyle, false, mSoundDesignFlags));
    }
    if (!mShowUser)
        return;
    // The index where the user rows begin. The default bank is inserted here, so it comes before
    // the other user banks but after any factory rows.
    const std::size_t firstUser = mItems.size();
    std::vector<std::string> banks;
    // Creating folders and scanning may both throw. A failure is logged, and the banks found
    // before it still get their rows below, because banks is filled before the error is thrown.
    try
    {
        const fs::path user = mFolder + "/" + BrowserFiles::kUserFolder + sub;
        if (!fs::exists(user))
            fs::create_directories(user);
        // The default bank's name comes from the interface: only a plain name becomes a folder.
        if (IsSafePathComponent(mDefaultUserBank) && !fs::exists(user / mDefaultUserBank))
            fs::create_directories(user / mDefaultUserBank);
        error.clear();
        banks = BrowserFiles::ListBankFolders(user, mIgnore, error);
        if (error)
            throw fs::filesystem_error("scan", user, error);
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "Failed to create sample default user bank directory: ", e.what());
    }
    for (const std::string& bank : banks)
    {
        const bool isDefault = bank == mDefaultUserBank;
        auto* row = AddItem(std::make_unique<SampleBrowserItem>(bank, isDefault, false, mItemStyle, false, mSoundDesignFlags),
                            isDefault ? firstUser : std::size_t(-1));
        // Only user rows are given this list as their container; the factory rows above are not.
        row->SetContainer(this);
    }
}

int SampleBankList::LayoutItems()
{
    const BrowserFiles::RowLayout rows = BrowserFiles::BankRows(getWidth(), int(mItems.size()));
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, int(i) * rows.pitch, rows.width, rows.height);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    // Includes the spare pitch below the last row that BankRows adds.
    return rows.total;
}

void SampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner)
        mOwner->OnBankRemoved(name);
}

void SampleBankList::SelectItem(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    // The default user bank's row can be protected as well, so its name is checked to keep it from
    // being reported as a factory bank.
    if (mOwner)
        mOwner->OnBankSelected(name, item->IsProtected() && name != mDefaultUserBank);
    // The item is used again after the owner's call, so that call must not delete the row.
    ScrollToItem(item);
}

std::string SampleBankList::GetRemoveConfirmationText(const std::string& name)
{
    return BrowserFiles::BankRemovalQuestion(name, mSampleType);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
