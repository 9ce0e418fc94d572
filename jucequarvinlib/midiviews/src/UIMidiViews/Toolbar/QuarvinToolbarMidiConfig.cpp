/*
 * Turns clicks in the toolbar's MIDI area into operations on the assignment manager, and sends the
 * resulting assignments out as 24-byte records. A menu answer goes from ShowMenu to
 * ApplyMenuResult, which acts at once or opens a popup. When unsaved changes stand in the way of a
 * switch, the load travels as a std::function through OpenPopupSaveConfig, and for a reserved name
 * on through mOnSaveDone and ValidateSaveName, until the user decides. UpdateAfterChildrenLoading
 * and InitAfterAllGUILoaded look up the components, so they must run before the menu and popups
 * are used.
 */
#include "UIMidiViews/Toolbar/QuarvinToolbarMidiConfig.h"

#include "DeclarativeXml/SShared.h"
#include "Preset/UserDataFolder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include "CLog.h"

#include <cstring>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::MidiViews
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kSaveAsText = "Save Current Config As... ";
constexpr const char* kDefault = MidiConfigManager::kDefaultName;
constexpr const char* kEmpty = MidiConfigManager::kEmptyName;
// Counted in characters, not bytes; see FirstChars.
constexpr std::size_t kMaxNameChars = 127;

// Reserved names can be current but not written or removed by the user: BuildMenu disables Save
// and Delete for them and ValidateSaveName refuses them. The comparison is exact, so a different
// letter case is not reserved.
bool IsReserved(const std::string& name)
{
    return name == kDefault || name == kEmpty;
}

// Runs body at once and logs a std::exception instead of letting it reach the caller, here JUCE's
// event and menu callbacks. What follows the throwing statement inside body is skipped, which is
// why a pending load does not run after a failed save. Exceptions of other types still pass
// through.
template <typename F>
void ToolbarGuarded(const char* method, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("midi", CLog::kError, "[QuarvinToolbarMidiConfig::", method, "] ", e.what());
    }
}

// Cuts through juce::String so that the limit falls between characters and never inside a UTF-8
// sequence: 200 two-byte letters become 127 letters, or 254 bytes. Shorter text comes back whole.
std::string FirstChars(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str()).substring(0, static_cast<int>(kMaxNameChars)).toStdString();
}
}  // namespace

// The base initialiser asks the manager argument for the parameter id because mManager is not
// bound yet at that point. Only a reference is kept, so the manager must outlive this component,
// whose destructor still calls it.
QuarvinToolbarMidiConfig::QuarvinToolbarMidiConfig(const std::string& name, IMidiAssignmentManager& manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   std::string extension)
    : SmartComponent(name),
      IViewControlled(generator, static_cast<uint32_t>(manager.GetMidiAssignmentChangedParamId()), this),
      ISmartComponentListener(name + "_Listener"),
      mExtension(std::move(extension)),
      mManager(manager)
{
    mManager.AddListener(this);
}

// Timer and manager are detached first, so neither calls into an object being torn down.
// Components that the interface tree has already freed read as null through their SafePointer and
// are skipped.
QuarvinToolbarMidiConfig::~QuarvinToolbarMidiConfig()
{
    stopTimer();
    mManager.RemoveListener(this);
    for (Button* button : {mMenuButton, mOkButton, mCancelButton, mDiscardButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mNameEditor != nullptr)
        mNameEditor->GetEditor().removeListener(this);
}

SmartComponent* QuarvinToolbarMidiConfig::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // Without a manager there is nothing to control, so a plain component takes the same place in
    // the tree. This test also makes the dereference of the manager below valid.
    if (shared.plainComponents || shared.midiAssignmentManager == nullptr)
        return new SmartComponent(name);
    // A missing node or attribute leaves the extension empty; FilePattern then shows every file
    // and ExportFile appends nothing.
    const std::string extension =
        node != nullptr ? UIBuilderUtils::GetAttributeString("extension", node, nullptr, "", shared) : std::string();
    return new QuarvinToolbarMidiConfig(name, *shared.midiAssignmentManager, shared.generator, extension);
}

void QuarvinToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The cast gives null both when no child has this name and when the child is not a Button. The
    // area then works without a menu.
    mMenuButton = dynamic_cast<Button*>(FindChild("Toolbar_MidiConfig_MidiMenu", true));
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigNameLabel = FindChild("Toolbar_MidiConfig_ConfigName", true);
}

// Runs once the whole tree exists, because the popups are searched from the root and not among
// this component's children. The save popup and the message popup are mandatory and throw when
// missing; the editor, buttons and texts inside the save popup may be absent.
void QuarvinToolbarMidiConfig::InitAfterAllGUILoaded(SmartComponent* root)
{
    mSavePopup = root != nullptr ? root->FindChild("MidiSavePopup", true) : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component midiconfig save popup not found");
    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->FindChild("Save MidiConfig Name Editor", true));
    if (mNameEditor != nullptr)
        mNameEditor->GetEditor().addListener(this);
    auto button = [this](const char* name) {
        auto* found = dynamic_cast<Button*>(mSavePopup->FindChild(name, true));
        if (found != nullptr)
            found->AddListener(this);
        return found;
    };
    mOkButton = button("MidiConfig Save Buttons Ok");
    mCancelButton = button("MidiConfig Save Buttons Cancel");
    mDiscardButton = button("MidiConfig Save Buttons Discard");
    mSaveLabel = mSavePopup->FindChild("Save MidiConfig Name Label", false);
    // The original texts are remembered before OpenPopupSaveConfig can replace them, so that
    // RestoreMidiSavePopupDefaultState can bring them back.
    if (mSaveLabel != nullptr)
        mDefaultSaveLabel = mSaveLabel->GetText();
    mSaveTitle = mSavePopup->FindChild("MidiConfig_Save_Title", false);
    if (mSaveTitle != nullptr)
        mDefaultSaveTitle = mSaveTitle->GetText();
    // root cannot be null here: a null root leaves mSavePopup null, which has already thrown
    // above.
    mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
    if (mMessagePopup == nullptr)
    {
        CLog::Log("Mandatory component ", CLog::kError, "MessagePopup not found in QuarvinToolbarMidiConfig");
        throw std::runtime_error("Mandatory component MessagePopup not found in QuarvinToolbarMidiConfig");
    }
    // The first display has no change notification to trigger it, so label and records are brought
    // up to date by hand.
    UpdateConfigNameLabel();
    PublishAllAssignments();
}

const std::string& QuarvinToolbarMidiConfig::GetLabelText() const
{
    // The method returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    return mConfigNameLabel != nullptr ? mConfigNameLabel->GetText() : none;
}

// Reads name and modified state afresh from the manager, so it can be called after any change: a
// modified "Live" shows as "Live*". The assignment and range callbacks in the header rely on this
// to make the star appear.
void QuarvinToolbarMidiConfig::UpdateConfigNameLabel()
{
    if (mConfigNameLabel == nullptr)
        return;
    std::string text = mManager.GetCurrentMIDIConfigName();
    if (mManager.IsCurrentMIDIConfigModified(false))
        text += "*";
    mConfigNameLabel->SetText(text);
    mConfigNameLabel->repaint();
}

// Packs one assignment into a fixed layout and sends it through SetValueDataOnAll. The ids fill
// bytes 0 to 11, the two floats bytes 12 to 19 and the relative flag byte 20; bytes 21 to 23 stay
// zero. The values are copied in the machine's own byte order, so the reader must use the same
// layout.
void QuarvinToolbarMidiConfig::WriteRecord(int32_t paramId, int32_t controller, int32_t channel, float min,
                                           float max, bool relative)
{
    // The controller's record: three ids, the range, relative, configuration flag.
    const int32_t ids[3] = {paramId, controller, channel};
    const float range[2] = {min, max};
    uint8_t record[24] = {};
    std::memcpy(record, ids, sizeof(ids));
    std::memcpy(record + 12, range, sizeof(range));
    record[20] = relative ? 1 : 0;
    SetValueDataOnAll(record, sizeof(record), true);
}

namespace
{
// Every rule of the configuration, controller by controller, channel by channel.
template <typename F>
void ForEachAssignment(IMidiAssignmentManager& manager, F&& each)
{
    for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            // param is reset for every pair because -1 is the sign of "no rule" tested below; a
            // value left from the previous pair would report a rule that does not exist.
            int32_t param = -1, takeover = 0;
            float min = 0.0f, max = 1.0f;
            bool relative = false;
            manager.GetAssignedParam(cc, channel, param, min, max, relative, takeover, false);
            if (param != -1)
                each(param, cc, channel, min, max, relative);
        }
}
}  // namespace

// Sends one record per existing rule and then notifies the manager's listeners, so they hear of
// the change after the records are out. Parameters without a rule get no record, which is why a
// switch has to clear the old ones first.
void QuarvinToolbarMidiConfig::PublishAllAssignments()
{
    ForEachAssignment(mManager, [this](int32_t param, int32_t cc, int32_t channel, float min, float max, bool relative) {
        WriteRecord(param, cc, channel, min, max, relative);
    });
    mManager.NotifyMidiConfigChanged();
}

// Sends "unassigned" records without changing the manager. Each parameter that has a rule gets
// controller and channel -1 with the range 0 to 1; a parameter with two rules gets the record
// twice. The walk reads the manager's present rules, so it must run before another configuration
// becomes current.
void QuarvinToolbarMidiConfig::ClearAllAssignments()
{
    ForEachAssignment(mManager, [this](int32_t param, int32_t, int32_t, float, float, bool) {
        WriteRecord(param, -1, -1, 0.0f, 1.0f, false);
    });
    // A closing record with parameter -1, sent even when the configuration has no rules at all.
    WriteRecord(-1, -1, -1, 0.0f, 1.0f, false);
}

void QuarvinToolbarMidiConfig::LoadConfig(const std::string& name)
{
    // Must precede SetCurrentMIDIConfig: afterwards the walk would find the new rules, and
    // parameters used only by the old configuration would never be told that they lost theirs.
    ClearAllAssignments();
    mManager.SetCurrentMIDIConfig(name);
    UpdateConfigNameLabel();
    PublishAllAssignments();
}

juce::PopupMenu QuarvinToolbarMidiConfig::BuildMenu() const
{
    const std::string& current = mManager.GetCurrentMIDIConfigName();
    const bool modified = mManager.IsCurrentMIDIConfigModified(false);
    const int32_t count = mManager.GetNbMIDIConfigs();
    juce::PopupMenu menu;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAs, kSaveAsText, true, false);
    menu.addItem(kSave, "Save Current Config", modified && !IsReserved(current), false);
    menu.addItem(kDelete, "Delete Current Config", count > 0 && !IsReserved(current), false);
    menu.addSeparator();
    menu.addItem(kImport, "Import Config", true, false);
    menu.addItem(kExport, "Export Current Config", count > 0, false);
    menu.addSeparator();
    // Configuration ids follow the fixed items in list order, so the third name gets 6 + 2 = 8.
    // ApplyMenuResult subtracts kFirstConfig to get back to the index.
    int id = kFirstConfig;
    for (const std::string& name : mManager.GetMIDIConfigNames())
    {
        // The last id given out is 2147483646; the increment then reaches the largest int, and
        // stopping here keeps the next one from overflowing.
        if (id > 2147483646)
        {
            CLog::Log("midi", CLog::kError, "Could not add midi config to the popup");
            break;
        }
        // A modified configuration loses its tick, since what is in use no longer matches the
        // stored entry of that name.
        menu.addItem(id++, name, true, name == current && !modified);
    }
    return menu;
}

// Logs the rules in use, then opens the menu beside its button, or without a target component when
// there is no button.
void QuarvinToolbarMidiConfig::ShowMenu()
{
    for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            int32_t param = -1, takeover = 0;
            float min = 0.0f, max = 1.0f;
            bool relative = false;
            if (mManager.GetAssignedParam(cc, channel, param, min, max, relative, takeover, false) && param != -1)
                CLog::Log("midi", CLog::kNotice, "[Current midi config] CC", cc, "-Ch", channel, ":",
                          mManager.GetParamName(static_cast<uint32_t>(param)));
        }
    juce::Component::SafePointer<QuarvinToolbarMidiConfig> self(this);
    auto options = juce::PopupMenu::Options();
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    // showMenuAsync returns at once and the answer comes later, when this component may be gone;
    // the SafePointer turns that case into a no-op.
    BuildMenu().showMenuAsync(options, [self](int result) {
        if (self != nullptr)
            ToolbarGuarded("menu", [&] { self->ApplyMenuResult(result); });
    });
}

// Carries out a menu answer. The fixed ids are handled in the switch; other values fall through to
// the configuration list below it.
void QuarvinToolbarMidiConfig::ApplyMenuResult(int result)
{
    switch (result)
    {
    // JUCE reports 0 when the menu is dismissed, which is why the item ids start at 1.
    case 0:
        return;
    case kSaveAs:
        OpenSaveAs();
        return;
    case kSave:
        mManager.CommitCurrentMIDIConfig();
        UpdateConfigNameLabel();
        return;
    case kDelete:
        if (mMessagePopup == nullptr)
            return;
        // The message popup is shared by the delete, overwrite, reserved name and unsaved changes
        // questions, so it is reset before each use.
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Delete Current Config");
        mMessagePopup->SetMessage("Are you sure you want to delete this config?");
        mMessagePopup->SetButton(
            0, "Ok",
            [this] {
                ToolbarGuarded("DeleteCurrentConfig", [this] { DeleteCurrentConfig(); });
                return true;
            },
            true, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->OpenComponent({});
        return;
    case kImport:
    case kExport:
    {
        const bool import = result == kImport;
        // Held in a member because the dialog answers after this method has returned. Opening
        // another one replaces it.
        mChooser = std::make_unique<FileDialog>(
            import ? "Import MIDI Configuration File " : "Export MIDI Configuration", ConfigurationsFolder(),
            FilePattern());
        if (!import)
            mChooser->SetDefaultExtension(juce::String::fromUTF8(mExtension.c_str()));
        const int flags = import ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                 : juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                       juce::FileBrowserComponent::warnAboutOverwriting;
        juce::Component::SafePointer<QuarvinToolbarMidiConfig> self(this);
        mChooser->LaunchAsync(this, flags, [self, import](const FileDialog& chooser) {
            // An empty File means that the user cancelled the chooser.
            if (self == nullptr || chooser.GetResult() == juce::File())
                return;
            ToolbarGuarded(import ? "Import" : "Export", [&] {
                if (import)
                    self->ImportFile(chooser.GetResult());
                else
                    self->ExportFile(chooser.GetResult());
            });
        });
        return;
    }
    default:
        break;
    }
    // The names are fetched again, as the list may have changed while the menu was open. An index
    // past the end is therefore ignored: with two configurations, id 8 gives index 2 and does
    // nothing.
    const auto names = mManager.GetMIDIConfigNames();
    const auto index = static_cast<std::size_t>(result - kFirstConfig);
    if (result < kFirstConfig || index >= names.size())
        return;
    const std::string chosen = names[index];
    juce::Component::SafePointer<QuarvinToolbarMidiConfig> self(this);
    // The name is captured by value and the component through a SafePointer, because the load may
    // wait for a popup's answer long after this call.
    auto load = [self, chosen] {
        if (self != nullptr)
            self->LoadConfig(chosen);
    };
    // Without unsaved changes the switch happens immediately; otherwise OpenPopupSaveConfig
    // decides whether and when load runs.
    if (!mManager.IsCurrentMIDIConfigModified(false))
        load();
    else
        OpenPopupSaveConfig(load);
}

juce::File QuarvinToolbarMidiConfig::ConfigurationsFolder()
{
    // Exports and imports meet in one folder of the user's data, made when
    // first needed; the home folder when it cannot be.
    const std::string data = GetUserDataFolder();
    if (!data.empty())
    {
        const juce::File folder(juce::String::fromUTF8((data + "/" + kConfigurationsFolder).c_str()));
        if (folder.isDirectory() || folder.createDirectory().wasOk())
            return folder;
        CLog::Log("midi", CLog::kWarning, "[QuarvinToolbarMidiConfig] cannot create ",
                  folder.getFullPathName().toStdString());
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

std::string QuarvinToolbarMidiConfig::FilePattern() const
{
    // The extension is kept without its dot: "abc" gives "*.abc".
    return mExtension.empty() ? "*" : "*." + mExtension;
}

void QuarvinToolbarMidiConfig::ImportFile(const juce::File& file)
{
    mManager.ImportMIDIConfigFromFile(file.getFullPathName().toStdString());
}

// Returns true only once the finished file stands under its final name. A failed export or rename
// removes the temporary file and returns false.
bool QuarvinToolbarMidiConfig::ExportFile(const juce::File& chosen)
{
    // Import lists the configurations' extension only: a name typed without
    // it gets it (a dot inside the name is kept).
    const juce::String extension = juce::String::fromUTF8(mExtension.c_str());
    // With extension "abc", "live.v2" becomes "live.v2.abc", while "live.abc" is used as it is.
    // The suffix is appended rather than swapped, since replacing an extension would lose "v2".
    const juce::File file = extension.isEmpty() || chosen.hasFileExtension(extension)
                                ? chosen
                                : chosen.getSiblingFile(chosen.getFileName() + "." + extension);
    // Written beside the target and renamed over it: a failed write keeps the old file.
    const juce::File temporary = file.getSiblingFile("." + file.getFileName() + ".tmp");
    temporary.deleteFile();
    // The name passed along comes from the final file, so the configuration is not called after
    // the temporary one: "live.v2.abc" gives "live.v2".
    if (!mManager.ExportCurrentMIDIConfigOnFile(temporary.getFullPathName().toStdString(),
                                                file.getFileNameWithoutExtension().toStdString()))
    {
        temporary.deleteFile();
        return false;
    }
    if (!temporary.moveFileTo(file))
    {
        CLog::Log("midi", CLog::kError, "[QuarvinToolbarMidiConfig::ExportFile] cannot replace ",
                  file.getFullPathName().toStdString());
        temporary.deleteFile();
        return false;
    }
    return true;
}

// Undoes the "unsaved changes" form of the save popup. It also empties the editor and drops a
// pending load, so callers must set their own text and continuation afterwards.
void QuarvinToolbarMidiConfig::RestoreMidiSavePopupDefaultState()
{
    if (mSaveTitle != nullptr)
        mSaveTitle->SetText(mDefaultSaveTitle);
    if (mSaveLabel != nullptr)
        mSaveLabel->SetText(mDefaultSaveLabel);
    if (mNameEditor != nullptr)
        mNameEditor->SetText(std::string());
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    // An empty lambda rather than an empty std::function, so that mOnSaveDone can be called
    // without a test.
    mOnSaveDone = [] {};
    mUnsavedFace = false;
}

void QuarvinToolbarMidiConfig::OpenSaveAs()
{
    if (mSavePopup == nullptr || mNameEditor == nullptr)
        return;
    // Without this, a popup last used for unsaved changes would still show Discard and could run
    // that earlier load after the save.
    RestoreMidiSavePopupDefaultState();
    mSavePopup->OpenComponent({});
    mNameEditor->SetText(mManager.GetCurrentMIDIConfigName());
    // The editor gets the focus from timerCallback after kFocusDelayMs, not in the same call that
    // opens the popup.
    startTimer(kFocusDelayMs);
}

// Asks what to do with unsaved changes before then runs. A reserved configuration cannot be saved
// under its own name, so the save popup asks for a new one; for another name the message popup
// offers Save or Discard. If the needed popup is missing, then is not run and the changes stay.
void QuarvinToolbarMidiConfig::OpenPopupSaveConfig(std::function<void()> then)
{
    const std::string current = mManager.GetCurrentMIDIConfigName();
    if (IsReserved(current))
    {
        if (mSavePopup == nullptr || mNameEditor == nullptr)
            return;
        if (mSaveTitle != nullptr)
            mSaveTitle->SetText(kUnsavedTitle);
        if (mSaveLabel != nullptr)
            mSaveLabel->SetText("Enter a name to save the config or discard the changes");
        if (mDiscardButton != nullptr)
            mDiscardButton->setVisible(true);
        // Parked until Ok, Return or Discard takes it out.
        mOnSaveDone = std::move(then);
        mUnsavedFace = true;
        mNameEditor->SetText(current);
        mSavePopup->OpenComponent({});
        startTimer(kFocusDelayMs);
        return;
    }
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kUnsavedTitle);
    mMessagePopup->SetMessage("Would you like to save your current MIDI config ?");
    mMessagePopup->SetButton(
        1, "Save",
        [this, current, then] {
            ToolbarGuarded("Save", [&] {
                // The copy is stored before then() runs, because then() makes another
                // configuration current. If storing throws, the guard skips then() and the edited
                // rules remain in use.
                MidiAssignmentConfig copy = mManager.GetCurrentMIDIConfig(false);
                copy.SetName(FirstChars(current));
                mManager.AddMIDIConfig(current, copy, false);
                then();
            });
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        0, "Discard",
        [then] {
            ToolbarGuarded("Discard", [&] { then(); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent({});
}

// Decides between three outcomes for the typed name: a reserved one is refused and then is
// dropped, one in use needs a confirmation, and a new one is saved at once. then runs only after
// SaveConfigAs has returned.
void QuarvinToolbarMidiConfig::ValidateSaveName(std::function<void()> then)
{
    const std::string name = mNameEditor != nullptr ? mNameEditor->GetEditor().getText().toStdString() : "";
    if (IsReserved(name))
    {
        if (mMessagePopup == nullptr)
            return;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveAsText);
        mMessagePopup->SetMessage("This config name is reserved");
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
        mMessagePopup->OpenComponent({});
        return;
    }
    if (mManager.HasMIDIConfig(name))
    {
        if (mMessagePopup == nullptr)
            return;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveAsText);
        mMessagePopup->SetMessage("This config name is already in use. Overwrite ?");
        // The pending load waits for the answer, so the overwrite stores what the user was saving.
        mMessagePopup->SetButton(
            0, "Overwrite",
            [this, name, then] {
                ToolbarGuarded("Overwrite", [&] {
                    SaveConfigAs(name);
                    then();
                });
                return true;
            },
            true, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->OpenComponent({});
        return;
    }
    SaveConfigAs(name);
    then();
}

// Stores the current rules under a name and makes that entry current. The entry has to be added
// first, since SetCurrentMIDIConfig picks it by name. No records are sent, as the rules themselves
// stay the same.
void QuarvinToolbarMidiConfig::SaveConfigAs(const std::string& name)
{
    MidiAssignmentConfig copy = mManager.GetCurrentMIDIConfig(false);
    copy.SetName(FirstChars(name));
    mManager.AddMIDIConfig(name, copy, false);
    mManager.SetCurrentMIDIConfig(name);
    UpdateConfigNameLabel();
}

void QuarvinToolbarMidiConfig::DeleteCurrentConfig()
{
    // The records that unassign the parameters go out while the manager still knows the rules;
    // after the deletion they could no longer be derived. The default configuration then takes
    // over and is published like any other switch.
    ClearAllAssignments();
    mManager.DeleteMIDIConfig(mManager.GetCurrentMIDIConfigName());
    ClearAllAssignments();
    mManager.SetCurrentMIDIConfig(kDefault);
    UpdateConfigNameLabel();
    PublishAllAssignments();
}

void QuarvinToolbarMidiConfig::CloseSavePopup()
{
    if (mSavePopup != nullptr)
        mSavePopup->CloseComponent({});
}

// Tells the buttons apart by pointer, since one listener serves them all.
void QuarvinToolbarMidiConfig::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ToolbarGuarded("onSmartComponentClicked", [&] {
        // Needed before the comparisons: a button that was not found is null as well, so a null
        // component would match it.
        if (component == nullptr)
            return;
        if (component == mMenuButton.getComponent())
        {
            ShowMenu();
            return;
        }
        if (component == mOkButton.getComponent())
        {
            // Stops a pending focus request, which would otherwise reach the editor of a closed
            // popup.
            stopTimer();
            CloseSavePopup();
            // The continuation is taken out before it is used, so one answer can run it once at
            // most, and a popup opened later starts with a harmless empty one.
            auto then = std::exchange(mOnSaveDone, [] {});
            ValidateSaveName(then);
            return;
        }
        if (component == mDiscardButton.getComponent())
        {
            stopTimer();
            CloseSavePopup();
            auto then = std::exchange(mOnSaveDone, [] {});
            then();
            return;
        }
        // Cancel saves nothing and leaves the parked continuation unrun; both ways of opening the
        // popup set mOnSaveDone anew.
        if (component == mCancelButton.getComponent())
        {
            stopTimer();
            if (mNameEditor != nullptr)
                mNameEditor->SetText(std::string());
            CloseSavePopup();
            return;
        }
        CLog::Log("gui", CLog::kError, "assert fail  => [ onSmartComponentClicked ] No widgets contains the event");
    });
}

// Return in the name editor takes the same path as Ok: close, take out the continuation, validate
// the name.
void QuarvinToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor&)
{
    ToolbarGuarded("textEditorReturnKeyPressed", [&] {
        CloseSavePopup();
        auto then = std::exchange(mOnSaveDone, [] {});
        ValidateSaveName(then);
    });
}

void QuarvinToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (mNameEditor != nullptr)
        mNameEditor->SetText(std::string());
    CloseSavePopup();
}

void QuarvinToolbarMidiConfig::timerCallback()
{
    // A JUCE timer repeats until it is stopped; this makes it a single shot, so the focus is not
    // pulled back every half second.
    stopTimer();
    if (mNameEditor != nullptr)
        mNameEditor->SetFocusState(true);
}

// Forgets a component as soon as its deletion is announced, so the destructor does not try to
// unregister from it. The popups and the name label are not listed; their SafePointers become null
// by themselves.
void QuarvinToolbarMidiConfig::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mMenuButton.getComponent())
        mMenuButton = nullptr;
    if (component == mOkButton.getComponent())
        mOkButton = nullptr;
    if (component == mCancelButton.getComponent())
        mCancelButton = nullptr;
    if (component == mDiscardButton.getComponent())
        mDiscardButton = nullptr;
    if (component == mSaveTitle.getComponent())
        mSaveTitle = nullptr;
    if (component == mSaveLabel.getComponent())
        mSaveLabel = nullptr;
    if (component == mNameEditor.getComponent())
        mNameEditor = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
