#pragma once
// The panel in which the user chooses a part's sample: the factory or user
// bank list, the samples of the shown bank, previous/next stepping across
// banks, and import and removal of user banks and samples. The choice is
// the full path of the file in a data parameter (empty for the default
// sample); with several bound parameters the first selects the slot whose
// path parameter the panel shows and writes.

#include "UISamples/Browser/BrowserFiles.h"
#include "UISamples/Browser/SampleBankList.h"
#include "UISamples/Browser/SampleList.h"

#include "DeclarativeUI/IViewControlled.h"
#include "Widgets/TopLevel.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Samples
{

struct SampleBrowserSettings
{
    std::string sampleRoot;   // the factory samples folder
    std::string userRoot;     // where the user banks live ("" for the sample root)
    std::string defaultBank;
    std::string defaultSample;
    std::string defaultUserBank;
    std::string bankSubfolder;
};

class SampleBrowser : public ATopLevelComponent,
                      public DeclarativeUI::IViewControlled,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener
{
public:
    // Throws CException for a binding that does not fit, or without a sample root.
    SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, const SampleBrowserSettings& settings);
    ~SampleBrowser() override;

    static SampleBrowser* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void OnBankSelected(const std::string& name, bool isFactoryBank) override;
    void OnBankRemoved(const std::string& name) override;
    void OnSampleSelected(const std::string& path, bool isDefaultItem) override;
    void OnSampleRemoved(const std::string& path) override;
    void OnSampleDoubleClicked(const std::string& path) override;
    void handleMessage(const juce::Message& message) override;

    // Import: a folder becomes a new user bank; a file goes into the shown
    // user bank (the default user bank while factory banks are shown).
    void ImportFolder(const std::string& source, bool refresh);
    void ImportSample(const std::string& source, bool refresh, bool select);
    void AddSamples(const std::string& list);
    void AddMultipleSamples(const std::string& list);
    void LoadInSampleRoot(const std::string& text);
    void ViewFactoryBankList(int value);

    void StepSample(int delta);
    void ShowLoadingFailed(const std::string& detail);
    void RefreshLists(bool reloadBanks, bool reloadSamples);
    void SwitchBankList(bool factory, const std::string& bankName);
    void ShowBank(const std::string& bankRoot, const std::string& bankName);
    std::string GetBankSubfolderSuffix() const;

    const BrowserFiles::LoadedSample& GetLoaded() const { return mLoaded; }
    // GetSoundDesignModeFlags of the build: with factory editing on, imports
    // may go into a shown factory bank and factory samples may be removed.
    void SetSoundDesignFlags(int32_t flags) { mSoundDesignFlags = flags; }
    const std::string& GetShownBankRoot() const { return mShownBankRoot; }
    const std::string& GetShownBankName() const { return mShownBankName; }
    bool IsFactoryListShown() const { return mCurrentBankList == mFactoryList; }
    SampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    SampleList* GetSampleList() const { return mSampleList; }
    uint32_t GetCurrentPathParamId() const;

private:
    BrowserFiles::BankRoots Roots() const;
    std::string UserBanksFolder() const;
    std::string FactoryBanksFolder() const;
    bool FactoryEditing() const;
    std::string BankPathOf(const std::string& bankRoot, const std::string& bankName) const;
    std::string FactoryRootName() const { return std::string(BrowserFiles::kFactoryFolder) + GetBankSubfolderSuffix(); }
    std::string UserRootName() const { return std::string(BrowserFiles::kUserFolder) + GetBankSubfolderSuffix(); }
    // Runs a slot's work; nothing escapes into the interface.
    template <typename F>
    void Guarded(const char* what, F&& work);

    bool mSingleMode = true;
    int32_t mSoundDesignFlags = 0;
    int mSlotCount = 1;
    SampleBrowserSettings mSettings;
    BrowserFiles::LoadedSample mLoaded;
    std::string mShownBankRoot;
    std::string mShownBankName;
    bool mShownIsFactory = true;
    SampleBankList* mCurrentBankList = nullptr;
    SampleList* mSampleList = nullptr;
    SampleBankList* mFactoryList = nullptr;
    SampleBankList* mUserList = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    MessagePopup* mPopup = nullptr;
    bool mInSlotSwitch = false;
    bool mSwitchingLists = false;

    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mFileNameChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenFolderNavigator;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenFileNavigator;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mRemovedSample;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mRemovedFolder;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchedToFactory;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
