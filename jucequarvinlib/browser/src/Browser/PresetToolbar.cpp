#include "Browser/PresetToolbar.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/BrowserStrings.h"

#include "CException.h"
#include "Loaders/PresetPopupMenu.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PlaylistController.h"
#include "Preset/IPresetBrowser.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetFavorites.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
constexpr const char* kBundleWildcard = "*.bundle";
constexpr const char* kUserBank = "User";
} // namespace

PresetToolbar::PresetToolbar(const std::string& name, IPresetManager* presetManager, uint32_t slot)
    : SmartComponent(name), mPresetManager(presetManager), mSlot(slot),
      mLastFolder(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory))
{
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

PresetToolbar::~PresetToolbar()
{
    *mAlive = false;
    stopTimer(kReloadTimer);
    for (Button* button : {mPresetButton, mSettingsButton, mPreviousButton, mNextButton, mFavoriteButton, mSaveButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    mPresetMenu.reset();
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
}

DeclarativeUI::SmartComponent* PresetToolbar::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto toolbar = std::make_unique<PresetToolbar>(name, FindPresetManager(shared),
                                                   static_cast<uint32_t>(std::max(0, shared.slotIndex)));
    ReadAttributes(*toolbar, node, shared);
    return toolbar.release();
}

void PresetToolbar::ReadAttributes(PresetToolbar& toolbar, xml_tools::Node* node, SShared& shared)
{
    const std::string element = node != nullptr ? node->name() : std::string();
    const auto flag = [&](const char* name, bool fallback) {
        const xml_tools::Attribute* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr);
        return attribute != nullptr ? xml_tools::GetBoolAttributeWithConstants(attribute, element, shared.numericConstants)
                                    : fallback;
    };
    toolbar.SetExtension(UIBuilderUtils::GetAttributeString("extension", node, nullptr, "", shared));
    if (const xml_tools::Attribute* inlineDelete = UIBuilderUtils::GetAttribute("inline-delete", node, nullptr))
        toolbar.SetInlineDelete(xml_tools::ParseBool(inlineDelete->value(), element, "inline-delete"));
    toolbar.SetShowPlaylistIO(flag("show-playlist-io", toolbar.GetShowPlaylistIO()));
    if (UIBuilderUtils::GetAttribute("instruments-img-path", node, nullptr) != nullptr)
        toolbar.SetInstrumentsImagePath(
            UIBuilderUtils::GetAttributeString("instruments-img-path", node, nullptr, "", shared));
    toolbar.SetSaveEnabled(flag("enable-save", true));
    toolbar.SetSelectAfterImport(flag("select-after-import", true));
    const double delay =
        UIBuilderUtils::GetAttributeDouble("preset-load-delay", node, nullptr, 10.0, shared.numericConstants, 2147483647.0);
    toolbar.SetLoadDelay(std::isfinite(delay) ? static_cast<int>(std::max(0.0, delay)) : 10);
}

PresetDataId PresetToolbar::ShownIdentity() const
{
    if (mPresetManager == nullptr)
        return {};
    const PresetData& current = mPresetManager->GetState().mPresetData;
    if (mSlot != 0 && mSlot <= current.mChildren.size())
        return current.mChildren[mSlot - 1];
    return current.mId;
}

PresetData PresetToolbar::LivePresetData()
{
    if (mPresetManager == nullptr)
        return {};
    // The sound as it plays now: the stored preset carries none of the edits.
    if (mPresetManager->GetPresetParamWrapper() != nullptr)
        return mPresetManager->GetLivePresetData(0);
    PresetData data = mPresetManager->GetCurrentPresetData();
    return data.mId.mName.empty() ? mPresetManager->GetState().mPresetData : data;
}

PresetBrowserModel& PresetToolbar::RequireBrowserModel()
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *model;
}

void PresetToolbar::Guard(const char* what, const std::function<void()>& body)
{
    Guarded(what, body);
}

PresetBrowserModel* PresetToolbar::GetModel()
{
    if (mModel == nullptr)
        mModel = FindBrowserModel(mPresetManager);
    return mModel;
}

// ---- children

namespace
{
// A second toolbar on the same page names its buttons "<prefix> <name>":
// component names are unique per page.
Button* FindButtonNamed(juce::Component& parent, const std::string& suffix)
{
    for (juce::Component* child : parent.getChildren())
    {
        const std::string name = child->getName().toStdString();
        if (auto* button = dynamic_cast<Button*>(child);
            button != nullptr && name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return button;
        if (Button* found = FindButtonNamed(*child, suffix))
            return found;
    }
    return nullptr;
}
} // namespace

void PresetToolbar::UpdateAfterChildrenLoading()
{
    const auto find = [this](const char* name) {
        if (auto* button = dynamic_cast<Button*>(FindChild(name, true)))
            return button;
        return FindButtonNamed(*this, std::string(" ") + name);
    };
    mPresetButton = find(kPresetButton);
    mBanner = FindChild(kBanner, true);
    if (mBanner != nullptr)
        mBannerImage = mBanner->GetBackgroundImageName();
    // A part toolbar only shows its part's name: it binds nothing.
    if (mSlot != 0)
        return;
    mSettingsButton = find(kSettingsButton);
    mPreviousButton = find(kPreviousButton);
    mNextButton = find(kNextButton);
    mFavoriteButton = find(kFavoriteButton);
    mSaveButton = find(kSaveButton);
    if (mPresetButton == nullptr || mSettingsButton == nullptr || mPreviousButton == nullptr ||
        mNextButton == nullptr || mFavoriteButton == nullptr)
    {
        CLog::Log("internal", CLog::kError, "Missing mandatory button in toolbar. ");
        throw CException("Missing at least one mandatory button", __FILE__, __LINE__);
    }
    for (Button* button : {mPresetButton, mSettingsButton, mPreviousButton, mNextButton, mFavoriteButton, mSaveButton})
        if (button != nullptr)
            button->AddListener(this);
    if (mSaveButton != nullptr)
        mSaveButton->setVisible(mEnableSave);
}

void PresetToolbar::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    if (root != nullptr && mSlot == 0)
    {
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
        mSavePopup = dynamic_cast<PresetSavePopup*>(root->FindChild(BrowserStrings::PresetSavePopupName, true));
    }
    RestoreBannerImage();
    UpdatePresetName();
    UpdateFavoriteButton();
}

void PresetToolbar::resized()
{
    SmartComponent::resized();
    if (mPresetButton != nullptr && !mShownName.empty())
        ShowName(mShownName);
}

// ---- name and heart

std::string PresetToolbar::FitName(const std::string& name, const juce::Font& font, int width)
{
    const juce::String whole = juce::String::fromUTF8(name.c_str());
    if (width <= 0 || font.getStringWidthFloat(whole) <= static_cast<float>(width))
        return name;
    const juce::String dots("...");
    for (int keep = whole.length() - 1; keep > 0; --keep)
    {
        const juce::String cut = whole.substring(0, keep).trimEnd() + dots;
        if (font.getStringWidthFloat(cut) <= static_cast<float>(width))
            return cut.toStdString();
    }
    return dots.toStdString();
}

void PresetToolbar::ShowName(const std::string& name)
{
    mShownName = name;
    if (mPresetButton == nullptr)
        return;
    const juce::Font font = BrowserFont(std::max(8.f, static_cast<float>(mPresetButton->getHeight()) * 0.55f));
    mPresetButton->SetText(FitName(name, font, mPresetButton->getWidth() - 12));
    mPresetButton->repaint();
}

void PresetToolbar::RestoreBannerImage()
{
    if (mBanner == nullptr || mBannerImage.empty())
        return;
    mBanner->SetBackgroundImageName(mBannerImage);
    mBanner->SetBackgroundHoverImageName(mBannerImage);
}

void PresetToolbar::UpdatePresetName()
{
    std::string name = ShownIdentity().mName;
    if (name.empty())
        name = "Init";
    if (mPresetManager != nullptr)
        name += mPresetManager->GetModifiedMarker();
    ShowName(name);
    if (mPresetNameChanged)
        (*mPresetNameChanged)(name);
}

void PresetToolbar::UpdateFavoriteButton()
{
    if (mFavoriteButton == nullptr || mPresetManager == nullptr)
        return;
    mFavoriteButton->SetToggleState(mPresetManager->GetState().mPresetData.mId.mIsFavorite);
}

// ---- stepping

void PresetToolbar::SelectNext()
{
    Step(1);
}

void PresetToolbar::SelectPrevious()
{
    Step(-1);
}

void PresetToolbar::Step(int direction)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    const auto& rows = model->GetRows();
    if (rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    int from = mPendingIndex >= 0 && mPendingIndex < count ? mPendingIndex : model->GetCurrentIndex();
    int next = 0;
    if (from < 0)
        next = direction > 0 ? 0 : count - 1;
    else
        next = ((from + direction) % count + count) % count;
    mPendingIndex = next;
    mPendingPresetPath = rows[static_cast<size_t>(next)].mFilePath;
    ShowName(rows[static_cast<size_t>(next)].mId.mName);
    startTimer(kReloadTimer, std::max(1, mPresetLoadDelay));
}

bool PresetToolbar::LoadPending()
{
    stopTimer(kReloadTimer);
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || mPendingPresetPath.empty())
        return false;
    const std::string path = std::exchange(mPendingPresetPath, {});
    mPendingIndex = -1;
    const PresetLoadResult result = model->LoadPresetFromPath(path);
    if (result != PresetLoadResult::kLoaded)
    {
        ShowMessage("Error", result == PresetLoadResult::kNotAPreset ? "This file is not a preset: " + path
                                                                      : "The preset could not be loaded: " + path);
        UpdatePresetName();
        return false;
    }
    model->SelectPresetByPath(path);
    UpdatePresetName();
    UpdateFavoriteButton();
    return true;
}

void PresetToolbar::timerCallback(int timerId)
{
    if (timerId != kReloadTimer)
        return;
    Guarded("PresetToolbar reload", [this] { LoadPending(); });
}

void PresetToolbar::ToggleFavorite()
{
    PresetBrowserModel* model = GetModel();
    if (mPresetManager == nullptr)
        return;
    const bool liked = !mPresetManager->GetState().mPresetData.mId.mIsFavorite;
    mPresetManager->SetCurrentPresetFavorite(liked);
    if (model != nullptr && model->GetCurrentIndex() >= 0)
    {
        SetPresetFavorite(*model, model->GetCurrentIndex(), liked);
        if (model->GetBrowserPanel() != nullptr)
            model->GetBrowserPanel()->OnResultsChanged();
    }
    UpdateFavoriteButton();
}

// ---- saving

bool PresetToolbar::Save()
{
    if (mPresetManager == nullptr)
        return false;
    const PresetData current = LivePresetData();
    if ((current.mId.mIsFactory && !mPresetManager->IsSoundDesignMode()) || current.mId.mName.empty())
    {
        SavePreset(true, 0);
        return false;
    }
    if (!mPresetManager->SavePresetFileAndUpdatePresetList(current, 0, false, 0))
    {
        ShowMessage("Error", "The preset could not be saved.");
        return false;
    }
    UpdatePresetName();
    return true;
}

bool PresetToolbar::SaveAs(const std::string& name, const std::string& bank)
{
    if (mPresetManager == nullptr)
        return false;
    const std::pair<std::string, const char*> names[] = {{name, "preset"}, {bank, "bank"}};
    for (const auto& [text, kind] : names)
        if (const NameCheck check = ValidateName(text); check != kNameValid)
        {
            ShowMessage("Error", GetNameErrorMessage(kind, check));
            return false;
        }
    PresetData data = LivePresetData();
    data.mId.mName = name;
    data.mId.mPackName = bank;
    data.mId.mIsFactory = false;
    if (!mPresetManager->SavePresetFileAndUpdatePresetList(data, 0, false, 0))
    {
        mLastError = "The preset could not be saved.";
        ShowMessage("Error", mLastError);
        return false;
    }
    mPresetManager->SetCurrentPresetId(data.mId, 0);
    UpdatePresetName();
    return true;
}

void PresetToolbar::SavePreset(bool saveAs, int part)
{
    if (mPresetManager == nullptr)
        return;
    mSavePart = part;
    if (!saveAs)
    {
        Save();
        return;
    }
    if (mSavePopup == nullptr)
    {
        AskSaveAs();
        return;
    }
    mSavePopup->Prepare(LivePresetData().mId, this, part);
    mSavePopup->OpenComponent("");
}

void PresetToolbar::PopupSaveOk(const PresetDataId& id)
{
    if (mPresetManager == nullptr)
        return;
    PresetData data = LivePresetData();
    data.mId = id;
    // The saved preset is current before the list refreshes, so that the
    // list selects its row and not the one it was saved from.
    const PresetDataId previous = mPresetManager->GetState().mPresetData.mId;
    if (mSavePart == 0)
        mPresetManager->SetCurrentPresetId(id, 0);
    if (!mPresetManager->SavePresetFileAndUpdatePresetList(data, static_cast<uint32_t>(std::max(0, mSavePart)), false,
                                                           0))
    {
        if (mSavePart == 0)
            mPresetManager->SetCurrentPresetId(previous, 0);
        CLog::Log("preset", CLog::kError, __FILE__, ":", __LINE__, " [ ", "PopupSaveOk", " ] ",
                  "could not save preset ... ", id.ToString());
        ShowMessage("Error", "The preset could not be saved.");
        return;
    }
    if (mSavePart == 0)
        mPresetManager->PostNotification(IPresetManager::kCurrentPresetChanged);
    UpdatePresetName();
    UpdateFavoriteButton();
}

void PresetToolbar::PopupSaveClosed()
{
    for (Button* button : {mNextButton, mPreviousButton})
        if (button != nullptr)
            button->SetToggleState(false);
}

juce::PopupMenu PresetToolbar::BuildPresetInfoMenu()
{
    RequireBrowserModel();
    juce::PopupMenu menu;
    const PresetDataId current = mPresetManager->GetState().mPresetData.mId;
    const bool canSave = mPresetManager->IsSoundDesignMode() || !current.mIsFactory || current.mPlaylistPreset != 0;
    if (canSave)
        menu.addItem(kPresetMenuSave, "Save");
    menu.addItem(kPresetMenuSaveAs, "Save As");
    if (canSave && !current.mConvertedToMulti)
        menu.addItem(kPresetMenuDelete, "Delete Preset");
    IPresetBrowser* browser = mPresetManager->GetPresetBrowser();
    PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
    if (playlists != nullptr && !playlists->GetPlaylists().empty())
        menu.addItem(kPresetMenuAddToPlaylist, "Add Preset To Playlist");
    return menu;
}

void PresetToolbar::OnPresetInfoMenuResult(int result)
{
    switch (result)
    {
    case kPresetMenuSave:
        if (mSaveSignal)
            (*mSaveSignal)(1);
        break;
    case kPresetMenuSaveAs:
        SavePreset(true, 0);
        break;
    case kPresetMenuDelete:
        if (mDeletePreset)
            (*mDeletePreset)();
        break;
    case kPresetMenuAddToPlaylist:
    {
        IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetPresetBrowser() : nullptr;
        PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
        if (playlists == nullptr)
            return;
        // Checked again: the playlist may have gone while the menu was open.
        if (playlists->GetPlaylists().empty())
            playlists->CreateUntitledPlaylist();
        playlists->AddPresetsToPlaylist({LivePresetData()}, -1, -1);
        if (mPresetAddedToPlaylist)
            (*mPresetAddedToPlaylist)();
        break;
    }
    default:
        break;
    }
}

void PresetToolbar::ShowPresetInfoMenu()
{
    std::weak_ptr<bool> alive = mAlive;
    juce::PopupMenu::Options options;
    if (mPresetButton != nullptr)
        options = options.withTargetComponent(mPresetButton);
    BuildPresetInfoMenu().showMenuAsync(options, [this, alive](int result) {
        if (!alive.expired())
            Guarded("PresetToolbar preset menu", [&] { OnPresetInfoMenuResult(result); });
    });
}

void PresetToolbar::LoadPresetFile(const std::string& path, uint32_t part)
{
    if (part == 0 && mSlot != 0)
    {
        // A load meant for the main browser reaches a part toolbar: it goes
        // to this toolbar's part.
        if (path.empty())
            return;
        CLog::Log("preset", CLog::kNotice, "a preset loaded on the toolbar of part ", mSlot,
                  " goes to the main browser: ", path);
        part = mSlot;
    }
    PresetBrowserModel& model = RequireBrowserModel();
    if (part == 0)
    {
        mPendingPresetPath = path;
        LoadPending();
        return;
    }
    model.LoadPresetFromPath(path, part);
}

juce::PopupMenu PresetToolbar::BuildPresetMenu()
{
    RequireBrowserModel();
    if (!mPresetMenu)
        mPresetMenu = std::make_unique<Loaders::PresetPopupMenu>(mPresetManager, Loaders::PresetPopupMenu::kAll, true);
    mPresetMenu->SetSelected(ShownIdentity(), 0);
    return mPresetMenu->Build(Loaders::PresetPopupMenu::kPackMenu);
}

void PresetToolbar::OpenPresetList()
{
    if (mPresetButton == nullptr || mPresetManager == nullptr)
        return;
    juce::PopupMenu menu = BuildPresetMenu();
    mPresetButton->SetToggleState(true);
    std::weak_ptr<bool> alive = mAlive;
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(mPresetButton)
                           .withMinimumWidth(mPresetButton->getWidth()),
                       [this, alive](int result) {
                           if (alive.expired())
                               return;
                           Guarded("PresetToolbar preset list", [&] {
                               if (mPresetButton != nullptr)
                                   mPresetButton->SetToggleState(false);
                               OnPresetMenuResult(result);
                           });
                       });
}

void PresetToolbar::OnPresetMenuResult(int itemId)
{
    if (!mPresetMenu || mPresetMenu->Choose(itemId) <= 0)
        return;
    const PresetDataId chosen = mPresetMenu->GetSelected();
    PresetBrowserModel& model = RequireBrowserModel();
    std::string path = model.FindPresetFilePath(chosen, true);
    if (path.empty())
        path = model.FindPresetFilePath(chosen, false);
    if (path.empty() || chosen.mInstrumentId == 0)
        return;
    // Shown at once, loaded after the delay, as a step is.
    mPendingIndex = -1;
    mPendingPresetPath = path;
    ShowName(chosen.mName);
    startTimer(kReloadTimer, std::max(1, mPresetLoadDelay));
}

void PresetToolbar::AskSaveAs()
{
    mSaveAsWindow = std::make_unique<juce::AlertWindow>("Save Preset As", "Name of the new preset",
                                                        juce::MessageBoxIconType::NoIcon, this);
    std::string name = mPresetManager != nullptr ? mPresetManager->GetState().mPresetData.mId.mName : std::string();
    mSaveAsWindow->addTextEditor("name", juce::String::fromUTF8(name.c_str()), "Name");
    mSaveAsWindow->addTextEditor("bank", kUserBank, "Bank");
    mSaveAsWindow->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    mSaveAsWindow->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    std::weak_ptr<bool> alive = mAlive;
    mSaveAsWindow->enterModalState(true, juce::ModalCallbackFunction::create([this, alive](int result) {
        if (alive.expired())
            return;
        Guarded("PresetToolbar save as", [&] {
            if (result == 1 && mSaveAsWindow)
                SaveAs(mSaveAsWindow->getTextEditorContents("name").toStdString(),
                       mSaveAsWindow->getTextEditorContents("bank").toStdString());
        });
        mSaveAsWindow.reset();
    }));
}

// ---- export and import

bool PresetToolbar::ExportTo(const std::string& path, bool wholeBank, const std::string& bank)
{
    if (mPresetManager == nullptr)
        return false;
    std::vector<PresetData> presets;
    const PresetData current = LivePresetData();
    PresetBrowserModel* model = GetModel();
    if (wholeBank && model != nullptr)
    {
        const auto files = model->GetDatabase().QueryStringList(
            "SELECT pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
            "WHERE p.name = ? AND pi.hide_in_browser = 0 ORDER BY pi.name",
            {bank.empty() ? current.mId.mPackName : bank});
        for (const std::string& file : files)
        {
            PresetData preset;
            if (ReadPresetFile(file, preset, 0))
                presets.push_back(std::move(preset));
        }
    }
    if (presets.empty())
        presets.push_back(current);
    const bool written = mPresetManager->Export(path, std::move(presets));
    if (!written)
        ShowMessage("Error", "An error occured while exporting " + path);
    return written;
}

bool PresetToolbar::ImportFrom(const std::string& path)
{
    if (mPresetManager == nullptr)
        return false;
    bool imported = false;
    std::string refused;
    try
    {
        std::vector<PresetData> presets;
        const ImportReport report = mPresetManager->Import(path, presets);
        // A file that yields no preset imported nothing: that is a failure too.
        imported = static_cast<bool>(report) && !report.mImported.empty();
        for (const std::string& line : report.mRefused)
            refused += "\n" + line;
    }
    catch (...)
    {
        imported = false;
    }
    if (!imported)
    {
        mLastError = "An error occured while importing " + path + refused;
        CLog::Log("playlist", CLog::kError, __FILE__, ":", __LINE__, " [ ", "Import", " ] ",
                  "An error occured while importing ", path, refused);
        ShowMessage("Error", mLastError);
        return false;
    }
    if (PresetBrowserModel* model = GetModel())
        model->UpdateSmartFilledControllers(true);
    if (mMessagePopup == nullptr)
    {
        if (mImportSuccessful)
            (*mImportSuccessful)();
        return true;
    }
    // The import counts as done once the user has read the message.
    std::weak_ptr<bool> alive = mAlive;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Import");
    mMessagePopup->SetMessage("Presets imported successfully.");
    mMessagePopup->SetButton(
        0, "Ok",
        [this, alive] {
            if (!alive.expired() && mImportSuccessful)
                Guarded("PresetToolbar import done", [this] { (*mImportSuccessful)(); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
    return true;
}

juce::PopupMenu PresetToolbar::BuildSettingsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(kMenuSave, "Save", mEnableSave);
    menu.addItem(kMenuSaveAs, "Save As...", mEnableSave);
    menu.addSeparator();
    menu.addItem(kMenuExportPreset, "Export Preset...");
    menu.addItem(kMenuExportBank, "Export Bank...");
    menu.addItem(kMenuImport, "Import...");
    return menu;
}

void PresetToolbar::OnSettingsMenuResult(int result)
{
    switch (result)
    {
    case kMenuSave:
        SavePreset(false, 0);
        break;
    case kMenuSaveAs:
        SavePreset(true, 0);
        break;
    case kMenuExportPreset:
        ChooseExport(false);
        break;
    case kMenuExportBank:
        ChooseExport(true);
        break;
    case kMenuImport:
        ChooseImport();
        break;
    default:
        break;
    }
}

void PresetToolbar::ChooseExport(bool wholeBank, const std::string& bank)
{
    std::string name = bank.empty() ? "Preset" : bank;
    if (mPresetManager != nullptr && bank.empty())
        name = wholeBank ? mPresetManager->GetState().mPresetData.mId.mPackName
                         : mPresetManager->GetState().mPresetData.mId.mName;
    mChooser = std::make_unique<juce::FileChooser>(
        "Export", mLastFolder.getChildFile(juce::String::fromUTF8(name.c_str()) + ".bundle"), kBundleWildcard);
    std::weak_ptr<bool> alive = mAlive;
    mChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [this, alive, wholeBank, bank](const juce::FileChooser& chooser) {
                              if (alive.expired())
                                  return;
                              const juce::File file = chooser.getResult();
                              if (file == juce::File())
                                  return;
                              mLastFolder = file.getParentDirectory();
                              Guarded("PresetToolbar export",
                                      [&] { ExportTo(file.getFullPathName().toStdString(), wholeBank, bank); });
                          });
}

void PresetToolbar::ChooseImport()
{
    mChooser = std::make_unique<juce::FileChooser>("Import", mLastFolder, kBundleWildcard);
    std::weak_ptr<bool> alive = mAlive;
    mChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, alive](const juce::FileChooser& chooser) {
                              if (alive.expired())
                                  return;
                              const juce::File file = chooser.getResult();
                              if (file == juce::File())
                                  return;
                              mLastFolder = file.getParentDirectory();
                              Guarded("PresetToolbar import",
                                      [&] { ImportFrom(file.getFullPathName().toStdString()); });
                          });
}

void PresetToolbar::ShowMessage(const std::string& title, const std::string& message)
{
    mLastError = message;
    CLog::Log("preset", CLog::kNotice, "toolbar: ", message);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    mMessagePopup->OpenComponent("");
}

// ---- clicks and notifications

void PresetToolbar::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("PresetToolbar click", [&] {
        if (component == mNextButton)
            SelectNext();
        else if (component == mPreviousButton)
            SelectPrevious();
        else if (component == mFavoriteButton)
            ToggleFavorite();
        else if (component == mSaveButton)
            SavePreset(false, 0);
        else if (component == mPresetButton)
            OpenPresetList();
        else if (component == mSettingsButton)
        {
            std::weak_ptr<bool> alive = mAlive;
            BuildSettingsMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(mSettingsButton),
                                              [this, alive](int result) {
                                                  if (!alive.expired())
                                                      Guarded("PresetToolbar menu",
                                                              [&] { OnSettingsMenuResult(result); });
                                              });
        }
    });
}

void PresetToolbar::OnPresetManagerChanged()
{
    Guarded("PresetToolbar refresh", [this] {
        UpdatePresetName();
        UpdateFavoriteButton();
    });
}

void PresetToolbar::OnCurrentPresetChanged()
{
    OnPresetManagerChanged();
}

void PresetToolbar::OnPresetLoadingEnded()
{
    OnPresetManagerChanged();
}

bool PresetToolbar::RegisterSignalImpl(const std::string& name)
{
    if (name == "ChangeCurrentPresetName")
    {
        if (!mPresetNameChanged)
            mPresetNameChanged = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, DeclarativeUI::e_void_string, mPresetNameChanged.get());
        return true;
    }
    if (name == "ImportSuccessful")
    {
        if (!mImportSuccessful)
            mImportSuccessful = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, DeclarativeUI::e_void_void, mImportSuccessful.get());
        return true;
    }
    const auto plain = [&](std::unique_ptr<boost::signals2::signal<void()>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, DeclarativeUI::e_void_void, signal.get());
        return true;
    };
    if (name == BrowserStrings::Toolbar::SaveSignal)
    {
        if (!mSaveSignal)
            mSaveSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, DeclarativeUI::e_void_int, mSaveSignal.get());
        return true;
    }
    if (name == BrowserStrings::Toolbar::DeletePreset)
        return plain(mDeletePreset);
    if (name == BrowserStrings::Toolbar::PresetAddedToPlaylist)
        return plain(mPresetAddedToPlaylist);
    return SmartComponent::RegisterSignalImpl(name);
}

bool PresetToolbar::RegisterSlotImpl(const std::string& name)
{
    namespace Names = BrowserStrings::Toolbar;
    const auto plain = [&](std::function<void()> body) {
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [what = name, body = std::move(body)] {
            Guarded(what.c_str(), body);
        });
        return true;
    };
    if (name == Names::SaveSlot)
        return plain([this] { SavePreset(false, 0); });
    if (name == Names::SaveAs)
        return plain([this] { SavePreset(true, 0); });
    if (name == Names::ResultListChanged)
        return plain([] {});
    if (name == Names::ConvertSingleToMulti)
        return plain([this] {
            if (mPresetManager != nullptr)
                mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(true);
        });
    if (name == Names::ConvertSingleToMultiWithoutDuplicatingChild)
        return plain([this] {
            if (mPresetManager != nullptr)
                mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(false);
        });
    if (name == Names::ConvertMultiToSingle)
        return plain([this] {
            if (mPresetManager != nullptr)
                mPresetManager->ConvertCurrentEditedPresetFromMultiToSingle();
        });
    if (name == Names::PresetInfoMenuClicked)
        return plain([this] { ShowPresetInfoMenu(); });
    if (name == Names::SetAudioSettingsEnabled)
    {
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int value) { mAudioSettingsEnabled = value > 0; });
        return true;
    }
    if (name == Names::ExportPack || name == "ExportBank")
    {
        // A bank tile's export: the bank named, whatever preset is current.
        RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string, [this](const std::string& bank) {
            Guarded("ExportBank", [&] {
                if (!bank.empty())
                    ChooseExport(true, bank);
            });
        });
        return true;
    }
    if (name == "NewPresetToLoad")
    {
        RegisterSlot<void(const std::string&, int)>(name, DeclarativeUI::e_void_string_int,
                                                    [this](const std::string& path, int part) {
                                                        Guarded("NewPresetToLoad", [&] {
                                                            LoadPresetFile(path,
                                                                           static_cast<uint32_t>(std::max(0, part)));
                                                        });
                                                    });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
