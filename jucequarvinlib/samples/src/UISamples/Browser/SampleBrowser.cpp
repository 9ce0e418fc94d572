/*
 * Keeps the sample browser panel in step with the parameter that stores the current sample path. A
 * chosen row reaches OnSampleSelected, which writes the path to the parameter; UpdateViewFromModel
 * reads it back, lets ParseSamplePath find bank and sample, and refreshes the lists. Two states
 * are kept apart: mLoaded is what the parameter holds, while the mShown members are the bank being
 * looked at, which may differ. The constructor checks the parameters, UpdateAfterChildrenLoading
 * must then find the child lists and buttons, and InitAfterAllGUILoaded comes after that to show
 * the first state and find the popup.
 */
#include "UISamples/Browser/SampleBrowser.h"
#include "UISamples/Browser/SoundDesignFlags.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/ISamplesManager.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/MessagePopup.h"

#include "CException.h"
#include "CLog.h"
#include "SafePath.h"
#include "StringUtils.h"

#include <algorithm>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

namespace
{
// Counted in bytes, not characters: a path of 256 bytes is accepted, one of 257 is refused.
constexpr std::size_t kMaxSamplePathBytes = 256;
}

// Runs work and logs any std::exception instead of letting it reach the signal, key or message
// code that called. Nothing is rolled back: members changed before the throw keep their new
// values.
template <typename F>
void SampleBrowser::Guarded(const char* what, F&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "[SAMPLE BROWSER] ", what, ": ", e.what());
    }
}

SampleBrowser::SampleBrowser(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, const SampleBrowserSettings& settings)
    : ATopLevelComponent(name, kCenterOnOpening), IViewControlled(generator, ids, this), mSettings(settings),
      mFileNameChanged(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mOpenFolderNavigator(std::make_unique<boost::signals2::signal<void()>>()),
      mOpenFileNavigator(std::make_unique<boost::signals2::signal<void()>>()),
      mRemovedSample(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mRemovedFolder(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mSwitchedToFactory(std::make_unique<boost::signals2::signal<void(int)>>())
{
    // A single id is the path parameter itself. Otherwise the first id is the slot selector and
    // one path id per slot follows, so 5 ids mean 4 slots and the selector must have exactly 4
    // discrete values. An empty list has no selector and throws below.
    mSingleMode = ids.size() == 1;
    mSlotCount = mSingleMode ? 1 : int(ids.size()) - 1;
    if (!mSingleMode)
    {
        IParameterController* selector = ids.empty() ? nullptr : GetParameterController(ids.front());
        if (selector == nullptr || selector->GetNbDiscreteValues() != mSlotCount)
            throw CException(
                "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.",
                __FILE__, __LINE__);
    }
    for (int slot = 0; slot < mSlotCount; ++slot)
    {
        // Slot 0 reads index 0 in single mode and index 1 otherwise, because the selector takes
        // index 0.
        IParameterController* path = GetParameterController(ids[mSingleMode ? 0 : std::size_t(slot) + 1]);
        if (path == nullptr || !path->IsDataParameter())
            throw CException("SampleBrowser : Sample path param must be a data.", __FILE__, __LINE__);
    }
    if (mSettings.sampleRoot.empty())
        throw CException("SampleBrowser : sample root folder not defined.", __FILE__, __LINE__);
    // Without a user root of its own, the "User" folder is looked for beside "Factory" in the
    // sample root.
    if (mSettings.userRoot.empty())
        mSettings.userRoot = mSettings.sampleRoot;

    // The signals are registered as raw pointers, while the unique_ptr members keep ownership.
    RegisterSignal("FileNameChanged", e_void_string, mFileNameChanged.get());
    RegisterSignal("OpenFolderNavigator", e_void_void, mOpenFolderNavigator.get());
    RegisterSignal("OpenFileNavigator", e_void_void, mOpenFileNavigator.get());
    RegisterSignal("RemovedSample", e_void_string, mRemovedSample.get());
    RegisterSignal("RemovedFolder", e_void_string, mRemovedFolder.get());
    RegisterSignal("SwitchedToFactoryBankList", e_void_int, mSwitchedToFactory.get());

    using StringSlot = void(const std::string&);
    // The slots capture this, so they must be disconnected before the browser goes; the destructor
    // does that first.
    RegisterSlot<StringSlot>("AddFolder", e_void_string, [this](const std::string& path) {
        Guarded("AddFolder", [&] { ImportFolder(path, true); });
    });
    RegisterSlot<StringSlot>("AddSample", e_void_string, [this](const std::string& path) {
        Guarded("AddSample", [&] { ImportSample(path, true, true); });
    });
    RegisterSlot<StringSlot>("AddSamples", e_void_string,
                             [this](const std::string& list) { Guarded("AddSamples", [&] { AddSamples(list); }); });
    RegisterSlot<StringSlot>("AddMultipleSamples", e_void_string, [this](const std::string& list) {
        Guarded("AddMultipleSamples", [&] { AddMultipleSamples(list); });
    });
    RegisterSlot<void()>("LoadPrevious", e_void_void, [this] { Guarded("LoadPrevious", [&] { StepSample(-1); }); });
    RegisterSlot<void()>("LoadNext", e_void_void, [this] { Guarded("LoadNext", [&] { StepSample(1); }); });
    RegisterSlot<void()>("LoadingFailed", e_void_void, [this] { ShowLoadingFailed({}); });
    RegisterSlot<StringSlot>("LoadInSampleRoot", e_void_string, [this](const std::string& text) {
        Guarded("LoadInSampleRoot", [&] { LoadInSampleRoot(text); });
    });
    RegisterSlot<void(int)>("ViewFactoryBankList", e_void_int, [this](int value) {
        Guarded("ViewFactoryBankList", [&] { ViewFactoryBankList(value); });
    });
}

SampleBrowser::~SampleBrowser()
{
    // Comes first, so that no incoming signal can run a slot on a half-destroyed browser.
    DisconnectAllIncoming();
    // A button that was deleted earlier has been set to null by onSmartComponentBeingDeleted and
    // is skipped here.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

SampleBrowser* SampleBrowser::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // A binding gives either a list of ids or one id; the single id is turned into a list of one,
    // which selects single mode in the constructor.
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != IViewControlled::kNoParam)
        ids.push_back(record.paramId);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const std::string where = UIBuilderUtils::NodeName(node);
    SampleBrowserSettings settings;
    settings.defaultBank = UIBuilderUtils::GetMandatoryAttributeString(where, "default-bank", node, style, shared);
    settings.defaultSample = UIBuilderUtils::GetMandatoryAttributeString(where, "default-sample", node, style, shared);
    settings.defaultUserBank =
        UIBuilderUtils::GetMandatoryAttributeString(where, "default-user-bank", node, style, shared);
    settings.bankSubfolder = UIBuilderUtils::GetAttributeString("bank-subfolder", node, style, "", shared);
    // Without a samples manager the sample root stays empty, and the constructor then throws.
    if (shared.samplesManager != nullptr)
    {
        settings.sampleRoot = shared.samplesManager->GetFactorySamplesFolder();
        settings.userRoot = shared.samplesManager->GetUserSamplesFolder();
    }
    // The unique_ptr frees the browser if reading the remaining attributes throws; after the
    // release the caller owns it.
    auto browser = std::make_unique<SampleBrowser>(name, shared.generator, ids, settings);
    browser->ReadTopLevelAttributes(node, shared);
    browser->SetSoundDesignFlags(GetSoundDesignModeFlags(shared));
    return browser.release();
}

std::string SampleBrowser::GetBankSubfolderSuffix() const
{
    return mSettings.bankSubfolder.empty() ? std::string() : "/" + mSettings.bankSubfolder;
}

BrowserFiles::BankRoots SampleBrowser::Roots() const
{
    // Filled by position, so the order must follow the fields of BankRoots. Four of the five are
    // strings next to each other, and a swap would still compile.
    return {mSettings.sampleRoot, mSettings.userRoot, GetBankSubfolderSuffix(), mSettings.defaultBank,
            mSettings.defaultSample};
}

std::string SampleBrowser::UserBanksFolder() const
{
    return mSettings.userRoot + "/" + UserRootName();
}

std::string SampleBrowser::FactoryBanksFolder() const
{
    return mSettings.sampleRoot + "/" + FactoryRootName();
}

bool SampleBrowser::FactoryEditing() const
{
    return (mSoundDesignFlags & kFactoryEditingFlag) != 0;
}

std::string SampleBrowser::BankPathOf(const std::string& bankRoot, const std::string& bankName) const
{
    return BrowserFiles::BankFolder(Roots(), bankRoot, bankName);
}

// In slot mode the selector's index is moved up by one to skip the selector itself: slot 2 has its
// path at index 3.
uint32_t SampleBrowser::GetCurrentPathParamId() const
{
    if (mSingleMode)
        return GetParamIdFromIdx(0);
    auto* self = const_cast<SampleBrowser*>(this);
    IParameterController* selector = self->GetParameterController(GetParamIdFromIdx(0));
    const int32_t slot = selector ? selector->GetDiscreteIndex() : -1;
    return GetParamIdFromIdx(slot + 1);
}

// ---- Children and life cycle

void SampleBrowser::UpdateAfterChildrenLoading()
{
    // The panel sits in its parent as it is: no click-catching panel, no centring.
    SmartComponent::UpdateAfterChildrenLoading();
    // Children are found by the browser's own name plus a suffix: a browser named "Samples" needs
    // "Samples_SampleList", and so on. A missing child throws in find, and one of the wrong type
    // throws after the cast.
    const std::string prefix = getName().toStdString();
    const auto find = [&](const std::string& suffix, const char* message) {
        SmartComponent* child = FindChild(prefix + suffix, true);
        if (child == nullptr)
            throw CException(message, __FILE__, __LINE__);
        return child;
    };
    mFactoryList = dynamic_cast<SampleBankList*>(
        find("_FactoryBankList", "SampleBrowser : couldn't find sample factory bank list component."));
    if (mFactoryList == nullptr)
        throw CException("SampleBrowser : couldn't find sample factory bank list component.", __FILE__, __LINE__);
    mUserList = dynamic_cast<SampleBankList*>(
        find("_UserBankList", "SampleBrowser : couldn't find sample user bank list component."));
    if (mUserList == nullptr)
        throw CException("SampleBrowser : couldn't find sample user bank list component.", __FILE__, __LINE__);
    mSampleList = dynamic_cast<SampleList*>(find("_SampleList", "SampleBrowser : couldn't find sample list component."));
    if (mSampleList == nullptr)
        throw CException("SampleBrowser : couldn't find sample list component.", __FILE__, __LINE__);
    mCloseButton = find("_Close", "SampleBrowser : couldn't find close button.");
    mImportFolderButton = find("_ImportFolder", "SampleBrowser : couldn't find import folder button.");
    mImportSampleButton = find("_ImportSample", "SampleBrowser : couldn't find import sample button.");

    // The default bank and sub-folder have to be set before the lists are first loaded, since
    // SampleBankList reads both while scanning.
    for (SampleBankList* list : {mFactoryList, mUserList})
    {
        list->SetOwner(this);
        list->SetDefaultUserBank(mSettings.defaultUserBank);
        list->SetBankSubfolder(mSettings.bankSubfolder);
    }
    // Each bank list shows one kind only, which lets mCurrentBankList tell factory from user
    // banks.
    mFactoryList->SetShowBanks(true, false);
    mUserList->SetShowBanks(false, true);
    mSampleList->SetOwner(this);
    mSampleList->SetDefaultSampleName(mSettings.defaultSample);
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        button->AddListener(this);
    mCurrentBankList = mFactoryList;
}

void SampleBrowser::InitAfterAllGUILoaded(SmartComponent* root)
{
    ATopLevelComponent::InitAfterAllGUILoaded(root);
    // Runs before the popup is looked up, so mPopup is still null during this first update.
    UpdateViewFromModel(GetCurrentPathParamId());
    mPopup = root ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (mPopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
}

// Both lists are read again at each opening, so files changed while the panel was closed show up.
// If that fails, the error is logged and the panel opens all the same.
void SampleBrowser::OpenComponent(const std::string& text)
{
    Guarded("open", [&] {
        if (mShownBankRoot.empty() || mShownBankName.empty())
            ShowBank(mLoaded.bankRoot, mLoaded.bankName);
        RefreshLists(true, true);
    });
    SmartComponent::OpenComponent(text);
}

void SampleBrowser::CloseComponent(const std::string& text)
{
    // Gives back the wish for keyboard focus that OnSampleSelected set, so a closed panel no
    // longer asks for the arrow keys.
    setWantsKeyboardFocus(false);
    SmartComponent::CloseComponent(text);
}

// The up and down keys count as handled even when the step fails, because Guarded has already
// logged the error.
bool SampleBrowser::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        Guarded("key", [&] { StepSample(-1); });
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        Guarded("key", [&] { StepSample(1); });
        return true;
    }
    return false;
}

void SampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mCloseButton)
        CloseComponent({});
    else if (component == mImportFolderButton)
        (*mOpenFolderNavigator)();
    else if (component == mImportSampleButton)
        (*mOpenFileNavigator)();
}

// Clears the pointer so that neither a later click nor the destructor uses a deleted button.
void SampleBrowser::onSmartComponentBeingDeleted(SmartComponent* component)
{
    ATopLevelComponent::onSmartComponentBeingDeleted(component);
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == component)
            *button = nullptr;
}

// ---- Following the parameter

void SampleBrowser::UpdateViewFromModel(uint32_t paramId)
{
    // Three kinds of update arrive here. A change of the slot selector, or of all parameters in
    // single mode, is sent round once more with the current path id. An update of the current path
    // is shown. The path of any other slot is ignored.
    Guarded("update", [&] {
        const uint32_t current = GetCurrentPathParamId();
        // Not again from inside a slot switch: a binding that repeats its
        // slot selector as a path would recurse without end.
        if (!mInSlotSwitch &&
            ((!mSingleMode && paramId == GetParamIdFromIdx(0)) || (mSingleMode && paramId == kNoParam)))
        {
            // The inner call catches its own std::exception, so the flag is also reset after such
            // a failure.
            mInSlotSwitch = true;
            UpdateViewFromModel(current);
            mInSlotSwitch = false;
            return;
        }
        // A slot outside the binding has no path parameter: only the update
        // of all parameters goes on, and shows the empty path.
        if (paramId != current)
            return;
        // Stays empty when there is no controller, which is then treated like an empty path.
        std::string value;
        if (IParameterController* controller = GetParameterController(current))
        {
            const std::vector<uint8_t> bytes = controller->GetValueData();
            // The text ends at its first zero byte, or with the data.
            const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
            value.assign(bytes.begin(), end);
        }
        BrowserFiles::LoadedSample loaded = BrowserFiles::ParseSamplePath(value, Roots());
        // No default sample to stand for the empty path: the loaded bank stays.
        if (value.empty() && mSettings.defaultSample.empty())
        {
            loaded.bankRoot = mLoaded.bankRoot;
            loaded.bankName = mLoaded.bankName;
        }
        mLoaded = loaded;
        // A slot switch changes what is loaded but leaves the user in the bank being looked at;
        // RefreshLists then marks the sample only if that bank is the loaded one.
        if (!(mInSlotSwitch && !mSingleMode))
            ShowBank(mLoaded.bankRoot, mLoaded.bankName);
        RefreshLists(false, false);
        (*mFileNameChanged)(mLoaded.sampleName.empty() ? std::string("Empty") : mLoaded.sampleName);
    });
}

// Sets the shown bank and list before the signal goes out, so a receiver already finds the new
// state. It doesn't fill the lists: callers follow it with RefreshLists.
void SampleBrowser::SwitchBankList(bool factory, const std::string& bankName)
{
    mShownBankRoot = factory ? FactoryRootName() : UserRootName();
    mCurrentBankList = factory ? mFactoryList : mUserList;
    mShownBankName = bankName;
    // The signal can come straight back as ViewFactoryBankList, which would replace bankName by
    // the list's own selection. The flag makes it return at once, and it has to be cleared on the
    // throwing path too, or later switches would be ignored.
    mSwitchingLists = true;
    try
    {
        (*mSwitchedToFactory)(factory ? 1 : 0);
    }
    catch (...)
    {
        mSwitchingLists = false;
        throw;
    }
    mSwitchingLists = false;
}

void SampleBrowser::ShowBank(const std::string& bankRoot, const std::string& bankName)
{
    // Any root other than the factory one leads to the user list.
    SwitchBankList(bankRoot == FactoryRootName(), bankName);
}

// Works from the outside in: first the bank list and its selected row, then the samples of the
// shown bank, then the selected sample. The two flags ask for a new read of the folders.
void SampleBrowser::RefreshLists(bool reloadBanks, bool reloadSamples)
{
    if (mCurrentBankList)
    {
        const bool factory = mCurrentBankList == mFactoryList;
        mCurrentBankList->ShowFolder(factory ? mSettings.sampleRoot : mSettings.userRoot, reloadBanks, true, false);
        mCurrentBankList->SelectItemByName(mShownBankName);
    }
    mShownIsFactory = mCurrentBankList == mFactoryList;
    if (!mSampleList)
        return;
    // The default item belongs only to the default factory bank, and only when a default sample is
    // configured.
    const bool withDefault =
        mShownIsFactory && mShownBankName == mSettings.defaultBank && !mSettings.defaultSample.empty();
    // Only plain bank names become folders to read.
    if (IsSafePathComponent(mShownBankName))
        mSampleList->ShowFolder(BankPathOf(mShownBankRoot, mShownBankName), reloadSamples, mShownIsFactory,
                                withDefault);
    // Sample names can repeat between banks, so a row is marked only when the shown bank is the
    // loaded one, by root and by name.
    if (mShownBankRoot == mLoaded.bankRoot && mShownBankName == mLoaded.bankName)
        mSampleList->SelectItemByName(mLoaded.sampleName);
    else
        mSampleList->ClearSelection();
}

// Any value above 0 means the factory list, matching the 1 and 0 that SwitchBankList sends.
void SampleBrowser::ViewFactoryBankList(int value)
{
    if (mSwitchingLists)
        return;
    const bool factory = value > 0;
    mShownBankRoot = factory ? FactoryRootName() : UserRootName();
    mCurrentBankList = factory ? mFactoryList : mUserList;
    // Returns to the bank last selected in that list, or to the default bank of its kind when none
    // is selected.
    const std::string selected = mCurrentBankList ? mCurrentBankList->GetSelectedName() : std::string();
    mShownBankName = !selected.empty() ? selected : factory ? mSettings.defaultBank : mSettings.defaultUserBank;
    RefreshLists(true, true);
}

// ---- Choosing

void SampleBrowser::OnBankSelected(const std::string& name, bool)
{
    // Only the name changes: the bank is taken from the list on view, so the shown root stays. The
    // parameter isn't touched until a sample is chosen.
    mShownBankName = name;
    RefreshLists(false, false);
}

void SampleBrowser::OnSampleSelected(const std::string& path, bool isDefaultItem)
{
    // The default sample is stored as an empty text, which ParseSamplePath turns back into the
    // default bank and sample.
    const std::string value = isDefaultItem ? std::string() : path;
    if (value.size() > kMaxSamplePathBytes)
    {
        CLog::Log("sample", CLog::kError, "The selected sample path is too long to be loaded. (", path, ").");
        ShowLoadingFailed("Sample path is too long.");
        return;
    }
    // The size leaves out any closing zero byte; UpdateViewFromModel ends the text at the first
    // zero or at the end of the data.
    SetValueData(GetCurrentPathParamId(), reinterpret_cast<const uint8_t*>(value.data()), value.size(), true);
    // Takes the keyboard so that the up and down keys step on from this sample. JUCE expects a
    // component to be showing when it grabs the focus, hence the check.
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void SampleBrowser::OnSampleDoubleClicked(const std::string&)
{
    CloseComponent({});
}

void SampleBrowser::LoadInSampleRoot(const std::string& text)
{
    std::vector<std::string> parts;
    SplitString(text, parts, "/");
    // The text must have exactly two parts, bank and sample, and the bank must be a plain name.
    // Other texts are dropped without a message.
    if (parts.size() != 2 || !IsSafePathComponent(parts[0]))
        return;
    // The bank goes first, so the lists already stand on it when the sample is chosen.
    OnBankSelected(parts[0], true);
    OnSampleSelected(parts[1], parts[1] == mSettings.defaultSample);
}

void SampleBrowser::ShowLoadingFailed(const std::string& detail)
{
    // A failure reported before InitAfterAllGUILoaded has found the popup shows nothing.
    if (mPopup == nullptr)
        return;
    mPopup->Reset();
    mPopup->SetTitle("Loading failed");
    mPopup->SetMessage(detail.empty() ? std::string("Failed to load sample.") : "Failed to load sample: " + detail);
    mPopup->SetButton(0, "OK", [] { return true; }, true, true);
    mPopup->OpenComponent(std::string());
}

void SampleBrowser::StepSample(int delta)
{
    // Steps count from the loaded sample, so a user looking at another bank is first brought back
    // to the loaded one.
    if (mShownBankRoot != mLoaded.bankRoot || mShownBankName != mLoaded.bankName)
    {
        ShowBank(mLoaded.bankRoot, mLoaded.bankName);
        RefreshLists(false, false);
    }
    if (!mSampleList || !mCurrentBankList)
        return;
    const int rows = int(mSampleList->GetItemCount());
    const int next = int(mSampleList->GetSelectedIndex()) + delta;
    // With 5 rows and row 4 selected, a step forward gives 5 and moves on to the next bank. With
    // nothing selected (-1), a step forward gives row 0.
    if (next >= 0 && next < rows)
    {
        mSampleList->SelectIndex(next);
        return;
    }
    const int banks = int(mCurrentBankList->GetItemCount());
    int bank = int(mCurrentBankList->GetSelectedIndex());
    // Selecting a bank has to refill the sample list before this returns, because the item counts
    // read afterwards must be those of the new bank.
    const auto moveBank = [&] {
        bank = BrowserFiles::StepBank(bank, banks, delta);
        mCurrentBankList->SelectIndex(bank);
    };
    moveBank();
    // Passes over empty banks. The limit ends the search when every bank is empty: with 3 banks,
    // at most 3 more moves follow the first.
    for (int tries = 0; mSampleList->GetItemCount() == 0 && tries < banks; ++tries)
        moveBank();
    const int count = int(mSampleList->GetItemCount());
    if (count == 0)
        return;
    // The new bank may be the loaded one again, for instance when it is the only one, and then a
    // row is already selected. With 5 rows, going back from row 0 or from none gives 4, and going
    // forward from row 4 or from none gives 0.
    const int selected = int(mSampleList->GetSelectedIndex());
    if (delta < 0)
        mSampleList->SelectIndex(selected > 0 ? selected : count - 1);
    else
        mSampleList->SelectIndex(selected < 0 || selected + 1 >= count ? 0 : selected + 1);
}

// JUCE delivers posted messages later from its message loop, so the refresh doesn't run inside the
// call that posted them. Messages of other types are ignored.
void SampleBrowser::handleMessage(const juce::Message& message)
{
    const auto* browserMessage = dynamic_cast<const SampleBrowserMessage*>(&message);
    if (browserMessage == nullptr)
        return;
    Guarded("refresh", [&] {
        // A removed sample needs only the sample folder read again, a removed bank only the list
        // of banks.
        if (browserMessage->GetKind() == SampleBrowserMessage::kSampleRemoved)
            RefreshLists(false, true);
        else if (browserMessage->GetKind() == SampleBrowserMessage::kBankRemoved)
            RefreshLists(true, false);
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
