/*
 * Declares a bank list that can show factory banks, user banks or both, and reports choices to an
 * Owner. The setters only store values, which the next ReloadItems reads, so set them before the
 * list is loaded.
 */
#pragma once
// The banks of one kind (factory or user) in the sample browser: one row per
// bank folder, the default user bank always first among the user banks.

#include "UISamples/Browser/SampleBrowserList.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

class SampleBankList : public SampleBrowserList
{
public:
    // Receives the bank events. Both calls carry the bare folder name, not a path.
    class Owner
    {
    public:
        virtual void OnBankSelected(const std::string& name, bool isFactoryBank) = 0;
        virtual void OnBankRemoved(const std::string& name) = 0;

    protected:
        // Protected and not virtual: an owner can't be deleted through this interface.
        ~Owner() = default;
    };

    explicit SampleBankList(const std::string& name);
    static SampleBankList* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(SampleBrowserItem* item) override;
    std::string GetRemoveConfirmationText(const std::string& name) override;

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultUserBank(const std::string& name) { mDefaultUserBank = name; }
    void SetBankSubfolder(const std::string& folder) { mBankSubfolder = folder; }
    void SetIgnoreList(std::vector<std::string> names) { mIgnore = std::move(names); }
    void SetShowBanks(bool factory, bool user)
    {
        mShowFactory = factory;
        mShowUser = user;
    }

protected:
    void ReloadItems(bool isProtected, bool withDefaultItem) override;

private:
    // Not owned; it may be null, and then choices and removals are not reported.
    Owner* mOwner = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    // Folder names to leave out of both scans, compared exactly.
    std::vector<std::string> mIgnore;
    bool mShowFactory = true;
    bool mShowUser = true;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
