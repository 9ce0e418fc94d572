/*
 * Connects the toolbar's buttons, menus, signals and slots to the preset manager and the browser
 * model. Steps and the preset menu do not load at once: they note a path, show the name and start
 * a timer whose tick runs LoadPending. SavePreset either opens the save popup or calls PopupSaveOk
 * itself, and mSavePart carries the part from one to the other. Imports and exports begin in a
 * file dialog, and a playlist archive is then worked off in timed slices by StepPlaylistImport.
 * Slot 0 is the main toolbar with its buttons and popups, while a higher slot stands for one part.
 * Callbacks that may come late hold a weak pointer to mAlive and test it first.
 */
#include "Browser/PresetToolbar.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/BrowserStrings.h"
#include "Browser/PresetBrowser.h"

#include "CException.h"
#include "Loaders/PresetPopupMenu.h"
#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/SoundDesignModes.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "PresetDB/ActiveFiltersModel.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/IPresetListStepper.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PlaylistArchiveImport.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetListQueries.h"
#include "Preset/IPresetBrowser.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetFavorites.h"
#include "Projects/ProjectController.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// The font a button paints its label in: its own face (one named by the XML
// "font" is kept) at 55 % of its height, from 9 to 14 points.
juce::Font LabelFontOf(const Button& button)
{
    // A button 20 pixels high gives 11 points; one of 10 pixels would give 5.5 and is raised to 9,
    // one of 40 would give 22 and is held at 14.
    const float height = std::clamp(static_cast<float>(button.getHeight()) * 0.55f, 9.f, 14.f);
    const juce::Font current = button.GetCurrentFont();
    if (current.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return current.withHeight(height);
    return juce::Font(height);
}
} // namespace

// Slot 0 is the main toolbar, slot n the toolbar of part n. Registering with the manager here has
// its counterpart in the destructor.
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
    // Stopped before the members go, so that no tick reaches a toolbar that is half taken down.
    stopTimer(kReloadTimer);
    stopTimer(kPlaylistImportTimer);
    // An import cut short keeps what it made.
    mPlaylistImport.reset();
    for (Button* button : {mPresetButton, mSettingsButton, mPreviousButton, mNextButton, mFavoriteButton, mSaveButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    mPresetMenu.reset();
    // The popup belongs to the interface and may live longer than the toolbar. Without this it
    // would call a destroyed listener when it next closes or saves. ForgetListener leaves a
    // listener that another toolbar has set in the meantime alone.
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
}

// The unique_ptr frees the toolbar if reading the attributes throws; release() passes ownership to
// the caller. A negative slot index becomes 0, the main toolbar.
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
    // Reads a yes/no attribute and gives the fallback when it is absent. Passing the toolbar's
    // present value as the fallback keeps the default the class has set.
    const auto flag = [&](const char* name, bool fallback) {
        const xml_tools::Attribute* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr);
        return attribute != nullptr ? xml_tools::GetBoolAttributeWithConstants(attribute, element, shared.numericConstants)
                                    : fallback;
    };
    toolbar.SetUIBuilder(dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator));
    toolbar.SetStandalone(shared.standalone, shared.hostKind);
    toolbar.SetExtension(UIBuilderUtils::GetAttributeString("extension", node, nullptr, "", shared));
    // Set only when the attribute is present, so that its absence leaves the class default in
    // place; the same goes for the image path below.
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
    // A value that is not finite falls back to 10 and a negative one becomes 0. The places that
    // start the reload timer raise 0 to 1, since a delay of 0 is accepted here.
    toolbar.SetLoadDelay(std::isfinite(delay) ? static_cast<int>(std::max(0.0, delay)) : 10);
}

// Slot 2 of a preset with two or more children shows the second child, at index 1. A slot beyond
// the children falls back to the identity of the whole preset, as does slot 0.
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
    // Without live parameters the current preset data is the next best source. Data without a
    // preset name is taken as not filled in, and the manager's state is used instead.
    PresetData data = mPresetManager->GetCurrentPresetData();
    return data.mId.mName.empty() ? mPresetManager->GetState().mPresetData : data;
}

// For actions that make no sense without a browser: the exception ends the action, and the Guarded
// wrapper around the click or callback deals with it. Code that can do without the model uses
// GetModel or MadeModel and tests for null.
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

// The model is looked up on first need and then kept. A lookup that finds nothing is not
// remembered, so the next call tries again.
PresetBrowserModel* PresetToolbar::GetModel()
{
    if (mModel == nullptr)
        SetModel(FindBrowserModel(mPresetManager));
    return mModel;
}

PresetBrowserModel* PresetToolbar::MadeModel()
{
    // The plug-in makes its browser on first use: showing a name must not make it.
    if (mModel == nullptr && mPresetManager != nullptr && mPresetManager->GetMadePresetBrowser() != nullptr)
        SetModel(mPresetManager->GetMadePresetBrowser()->GetBrowserModel());
    return mModel;
}

void PresetToolbar::SetModel(PresetBrowserModel* model)
{
    mModel = model;
    // Only the main toolbar reports how the browser's loads went.
    if (mModel == nullptr || mSlot != 0)
        return;
    // The model keeps this listener and may outlive the toolbar, hence the weak pointer instead of
    // a bare this.
    std::weak_ptr<bool> alive = mAlive;
    mModel->SetLoadResultListener([this, alive](PresetLoadResult result) {
        if (alive.expired())
            return;
        Guarded("PresetToolbar load result", [&] { OnPresetLoadResult(static_cast<int>(result)); });
    });
}

// ---- children

namespace
{
// A second toolbar on the same page names its buttons "<prefix> <name>":
// component names are unique per page.
Button* FindButtonNamed(juce::Component& parent, const std::string& suffix)
{
    // Searches depth first and returns the first match. The suffix starts with a space, so for "
    // Play" a button "Second Play" matches and "Replay" does not. The name has to be longer than
    // the suffix, which leaves out a name without a prefix.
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
    // The exact name is tried first; the search by suffix serves a toolbar whose buttons carry a
    // prefix.
    const auto find = [this](const char* name) {
        if (auto* button = dynamic_cast<Button*>(FindChild(name, true)))
            return button;
        return FindButtonNamed(*this, std::string(" ") + name);
    };
    // Looked up before the early return for part toolbars, because those show their name in this
    // button as well.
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
    // The save button is not in this check: a layout may leave it out, and the code below tests it
    // before use. The other five have to exist, or the toolbar is not built.
    if (mPresetButton == nullptr || mSettingsButton == nullptr || mPreviousButton == nullptr ||
        mNextButton == nullptr || mFavoriteButton == nullptr)
    {
        CLog::Log("internal", CLog::kError, "Missing mandatory button in toolbar. ");
        throw CException("Missing at least one mandatory button", __FILE__, __LINE__);
    }
    // Pairs with the destructor, which removes the listener from the same six buttons.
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
        // The main toolbar saves and reports through these two: an interface
        // without them is not built.
        mSavePopup = dynamic_cast<PresetSavePopup*>(root->FindChild(BrowserStrings::PresetSavePopupName, true));
        if (mSavePopup == nullptr)
            throw std::runtime_error("Mandatory component preset save popup not found in BrowserToolbarPreset");
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
        if (mMessagePopup == nullptr)
            throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" +
                                     " not found  in BrowserToolbarPreset");
    }
    // Comes after the two lookups, so that the name, the heart and the signals of the first
    // refresh go out when the popups are already known.
    RefreshAll();
    // Without the database library the browser stays empty: say why.
    if (isVisible() && mMessagePopup != nullptr)
        if (PresetBrowserModel* model = MadeModel(); model != nullptr && !model->GetDatabase().IsLoaded())
            ShowMessage("Error", "Some critical files are corrupted. Please reinstall your plugin.");
    EmitIf(mIsStandaloneSignal, mIsStandalone ? 1 : 0);
}

// Both the room for the name and the font size follow the size of the button. The fit starts again
// from the whole name kept in mShownName and not from the cut text on the button, so widening the
// window brings cut letters back.
void PresetToolbar::resized()
{
    SmartComponent::resized();
    if (mPresetButton != nullptr && !mShownName.empty())
        ShowName(mShownName, mShownSuffix);
}

// ---- name and heart

std::string PresetToolbar::FitName(const std::string& name, const juce::Font& font, int width,
                                   const std::string& suffix)
{
    // Widths are rounded up, so a text that is a fraction of a pixel too wide counts as too wide.
    const auto widthOf = [&font](const juce::String& text) {
        return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
    };
    const juce::String whole = juce::String::fromUTF8(name.c_str());
    // A button not laid out yet has no width to fit.
    if (width <= 0 || widthOf(whole) <= width)
        return name + suffix;
    // With fewer than two characters there is nothing to cut, and the loop below would have no
    // first step.
    if (whole.length() < 2)
        return name;
    const juce::String tail = juce::String("...") + juce::String::fromUTF8(suffix.c_str());
    juce::String candidate;
    // At least two characters give way to the dots. "Warm Pad" is tried as "Warm P...", then "Warm
    // ...", then "Warm...", and so on until it fits. If nothing fits, the loop ends with the dots
    // and the suffix alone.
    for (int keep = whole.length() - 2; keep >= 0; --keep)
    {
        candidate = whole.substring(0, keep) + tail;
        if (widthOf(candidate) <= width)
            break;
    }
    return candidate.toStdString();
}

void PresetToolbar::ShowName(const std::string& name, const std::string& suffix)
{
    // Remembered uncut and before the button is tested: resized() needs the whole name and its
    // suffix to fit them again.
    mShownName = name;
    mShownSuffix = suffix;
    if (mPresetButton == nullptr)
        return;
    // The button paints its label inside a 2-pixel margin.
    const std::string text = FitName(name, LabelFontOf(*mPresetButton), mPresetButton->getWidth() - 4, suffix);
    // An unchanged label is neither set nor repainted, which matters because refreshes often end
    // in the same text.
    if (text == mPresetButton->GetText())
        return;
    mPresetButton->SetText(text);
    mPresetButton->repaint();
}

// Normal and hover image both go back to the one noted when the children were loaded. Without a
// banner, or with one that had no image, nothing is touched.
void PresetToolbar::RestoreBannerImage()
{
    if (mBanner == nullptr || mBannerImage.empty())
        return;
    mBanner->SetBackgroundImageName(mBannerImage);
    mBanner->SetBackgroundHoverImageName(mBannerImage);
}

// A preset without a name is shown as "Init", on the button as well as in the name signals.
std::string PresetToolbar::ShownNameText(const PresetDataId& shown)
{
    return shown.mName.empty() ? std::string("Init") : shown.mName;
}

std::string PresetToolbar::ModifiedMark() const
{
    return mPresetManager != nullptr ? mPresetManager->GetModifiedMarker() : std::string();
}

void PresetToolbar::UpdatePresetName()
{
    ShowName(ShownNameText(ShownIdentity()), ModifiedMark());
    EmitPresetName();
}

// The signal carries the whole name with its mark, not the text cut to the button. A preset of
// mode 1 goes out on the multi signal, others on the ordinary one, so a layout can show the two in
// different places.
void PresetToolbar::EmitPresetName()
{
    const PresetDataId shown = ShownIdentity();
    const std::string name = ShownNameText(shown) + ModifiedMark();
    if (shown.mMode == 1)
        EmitIf(mPresetMultiNameChanged, name);
    else
        EmitIf(mPresetNameChanged, name);
}

void PresetToolbar::UpdateFavoriteButton()
{
    if (mFavoriteButton == nullptr || mPresetManager == nullptr)
        return;
    // The heart follows the whole preset, not one of its parts.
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

// There are three kinds of step. With a playlist entry playing, the model moves along the
// playlist; an open list of its own that the model offers takes the step next; otherwise the
// filtered list moves and the new preset is loaded after a delay. The first two return early and
// leave the delayed load below out.
void PresetToolbar::Step(int direction)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    CLog::Log("preset", CLog::kNotice, direction > 0 ? "Load Next Preset - val:" : "Load Previous Preset - val:", 1);
    // A playlist entry playing: the steps walk the playlist, whose entries load themselves.
    if (mPresetManager != nullptr && mPresetManager->IsPresetBrowserControllerCreated() &&
        !mPresetManager->GetPlaylistSelection().GetCurrentPresetName().empty())
    {
        // A delayed load still waiting from an earlier step is dropped, or it would replace the
        // playlist's preset a moment later.
        mPendingIndex = -1;
        mPendingPresetPath.clear();
        stopTimer(kReloadTimer);
        if (direction > 0)
            model->LoadNextPreset();
        else
            model->LoadPreviousPreset();
        return;
    }
    // The sound store walks the list it shows while it is open.
    if (auto* stepper = dynamic_cast<IPresetListStepper*>(model); stepper != nullptr && stepper->StepOwnPresetList(direction))
        return;
    // The list's own steps: they stop at its ends and make only a loadable
    // row current, so a step that made nothing new current loads nothing.
    const int before = model->GetCurrentIndex();
    // The path is noted beside the index, because an unchanged index can stand for a different
    // preset. The step counts as made when at least one of the two has changed.
    const std::string beforePath = model->GetCurrentPresetPath();
    const int reached = direction > 0 ? model->LoadNextPreset() : model->LoadPreviousPreset();
    if (reached < 0 || (reached == before && model->GetCurrentPresetPath() == beforePath))
        return;
    const PresetDataId& selected = model->GetCurrentPreset();
    if (model->GetCurrentPresetPath().empty() || selected.mInstrumentId == 0)
        return;
    // The target is noted now and loaded when the timer fires. Starting a running timer again
    // restarts its countdown, so with quick clicks the presets passed on the way are not loaded
    // and the last one is. The name on the button changes at once.
    mPendingIndex = model->GetCurrentIndex();
    mPendingPresetPath = model->GetCurrentPresetPath();
    CLog::Log("preset", CLog::kNotice, "PreviousNextReloadTimer Selected : ", selected.mPackName, ",", selected.mName);
    ShowName(selected.mName);
    startTimer(kReloadTimer, std::max(1, mPresetLoadDelay));
}

// Loads the path that a step, the preset menu or LoadPresetFile has noted. The result is true only
// when the preset was loaded; an empty path or a missing model gives false without a message.
bool PresetToolbar::LoadPending()
{
    // The timer would repeat otherwise. This also cancels a countdown when the call comes from
    // LoadPresetFile and not from the timer.
    stopTimer(kReloadTimer);
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || mPendingPresetPath.empty())
        return false;
    // Taken out of the member before the load starts, so that a call made during the load finds
    // nothing pending and does not load the same file twice.
    const std::string path = std::exchange(mPendingPresetPath, {});
    mPendingIndex = -1;
    const PresetLoadResult result = model->LoadPresetFromPath(path);
    if (result != PresetLoadResult::kLoaded)
    {
        // Files not found or too new were reported as the load was prepared.
        if (result == PresetLoadResult::kRefused)
            ShowMessage("Error", "The preset could not be loaded: " + path);
        // The button already showed the name of the preset that was asked for. It goes back to the
        // one that is still current.
        ShowName(ShownNameText(ShownIdentity()), ModifiedMark());
        return false;
    }
    // The row is selected after the load has worked, so a failed load does not move the selection
    // here.
    model->SelectPresetByPath(path);
    UpdatePresetName();
    UpdateFavoriteButton();
    return true;
}

// The result is false in each case, which lets a caller report and return in one statement. With
// two reasons the message has three lines: the path line and one line for each reason.
bool PresetToolbar::FailPlaylistImport(const std::string& path, const std::vector<std::string>& reasons)
{
    // What stopped it is shown with it, a reason a line.
    mLastError = "An error occured while importing " + path;
    CLog::Log("playlist", CLog::kError, " [ ", "Import", " ] ", "An error occured while importing ", path);
    for (const std::string& reason : reasons)
        mLastError += "\n" + reason;
    ShowMessage("Error", mLastError);
    return false;
}

// One pass of the playlist import, made by ImportFile at the start and by the timer afterwards. A
// pass first tells the end of an earlier import if one is waiting, then does a slice of work, and
// finally tells the end of the present import. False means that there was nothing to do or that
// the import told here has failed; true also stands for "still going on".
bool PresetToolbar::StepPlaylistImport()
{
    if (mPlaylistImport == nullptr && mPlaylistEndsToTell.empty())
        return false;
    // The import's progress is in the popup while its resets are still at
    // the count the import left: another message that took it stays.
    const auto owned = [this] {
        return mMessagePopup != nullptr && mPlaylistImportShown && mMessagePopup->mResetCount == mPlaylistImportToken;
    };
    // The timer is started when a pass leaves something for later, so a running timer tells that
    // this pass continues earlier work.
    const bool stepped = isTimerRunning(kPlaylistImportTimer);
    // Ends wait for another message in the popup to close.
    const bool behindAnother = stepped && mMessagePopup != nullptr && mMessagePopup->isVisible() && !owned();
    if (!mPlaylistEndsToTell.empty() && !behindAnother)
    {
        // Taken out of the queue before it is told, one end for each pass, so that the messages do
        // not replace one another.
        const EndedPlaylistImport end = std::move(mPlaylistEndsToTell.front());
        mPlaylistEndsToTell.erase(mPlaylistEndsToTell.begin());
        // What is left to tell, and the progress, wait for this end's message to close.
        startTimer(kPlaylistImportTimer, kPlaylistImportTickMs);
        TellPlaylistImportEnd(end, true);
        return true;
    }
    // A slice that leaves work to do keeps the import going. The IsDone test keeps a finished
    // import, which may be waiting behind a message, from being stepped again.
    if (mPlaylistImport != nullptr && !mPlaylistImport->IsDone() &&
        mPlaylistImport->Step(std::chrono::milliseconds(kPlaylistImportSliceMs)))
    {
        std::string text = "Importing, please wait . . .";
        if (const std::string progress = mPlaylistImport->GetProgress(); !progress.empty())
            text += "\n" + progress;
        const bool first = !stepped;
        // The wait message opens on the first pass, and again if the popup was closed in between.
        // When the popup still shows it, a new text is enough; a reset there would change the
        // count by which ownership is recognised.
        if (mMessagePopup != nullptr && (first || !mMessagePopup->isVisible()))
        {
            ShowPleaseWait("Import", text);
            mPlaylistImportShown = true;
            // Read after ShowPleaseWait, because that call resets the popup and the count has to
            // be the one it left behind.
            mPlaylistImportToken = mMessagePopup->mResetCount;
        }
        else if (owned())
            mMessagePopup->SetMessage(text);
        // The interface gets as long as the slice took.
        mPlaylistImportPacer.SliceEnded();
        startTimer(kPlaylistImportTimer, kPlaylistImportTickMs);
        return true;
    }
    // The import is finished but another message is open. The timer is still running in this case,
    // so a later tick comes back here and tells the end then.
    if (behindAnother)
        return true;
    stopTimer(kPlaylistImportTimer);
    mPlaylistImportShown = false;
    // Reached when the queue has run empty and no import is left: the timer had just been waiting
    // for the last message to close.
    if (mPlaylistImport == nullptr)
        return true;
    // Moved out of the member before the message is shown, so the toolbar counts as free for the
    // next import from then on. The path is exchanged for an empty one in the same step.
    const std::unique_ptr<PlaylistArchiveImporter> ended = std::move(mPlaylistImport);
    return TellPlaylistImportEnd(
        {std::exchange(mPlaylistImportPath, std::string()), ended->Succeeded(), ended->GetRefusals()}, stepped);
}

bool PresetToolbar::TellPlaylistImportEnd(const EndedPlaylistImport& end, bool stepped)
{
    // A failure opens the error message and gives false; a success reports under
    // ImportKind::kOther, which is not announced as an import of presets.
    if (!end.succeeded)
        return FailPlaylistImport(end.path, end.refusals);
    ShowImportSuccess(ImportKind::kOther, "Playlists imported successfully.");
    // Ended at once, the import's caller updates the filters.
    if (stepped)
        UpdateActiveFilters();
    return true;
}

void PresetToolbar::timerCallback(int timerId)
{
    if (timerId == kPlaylistImportTimer)
    {
        // Ticks that fall into the pacer's rest are skipped, which leaves the message thread to
        // the interface between slices.
        Guarded("PresetToolbar playlist import", [this] {
            if (!mPlaylistImportPacer.Resting())
                StepPlaylistImport();
        });
        return;
    }
    if (timerId != kReloadTimer)
        return;
    Guarded("PresetToolbar reload", [this] { LoadPending(); });
}

// Turns the mark round in two places: in the manager's current preset and, when a row is current,
// in the browser's data for that row. The panel is told afterwards so that the list shows the same
// heart as the button.
void PresetToolbar::ToggleFavorite()
{
    PresetBrowserModel* model = GetModel();
    if (mPresetManager == nullptr)
        return;
    const bool liked = !mPresetManager->GetState().mPresetData.mId.mIsFavorite;
    mPresetManager->SetCurrentPresetFavorite(liked);
    if (model != nullptr && model->GetCurrentIndex() >= 0)
    {
        SetPresetFavorite(*model, model->GetCurrentIndex(), liked, mPresetManager);
        if (model->GetBrowserPanel() != nullptr)
            model->GetBrowserPanel()->OnResultsChanged();
    }
    UpdateFavoriteButton();
}

// ---- saving

void PresetToolbar::SavePreset(bool saveAs, int part)
{
    // Decides between writing at once and asking in the popup. "Save" writes directly when the
    // preset has a name and a bank, is not a protected factory preset and has not lost its
    // playlist entry; otherwise it turns into "Save As".
    if (mPresetManager == nullptr)
        return;
    const PresetData& current = mPresetManager->GetState().mPresetData;
    mPresetManager->AddPresetEvent("Preset", part != 0 ? "Save As Part" : "Save As",
                                   PresetDataIdToKeyValueMap(current.mId, false), 1);

    // A host-product preset is saved through one of its parts.
    PresetDataId id = current.mId;
    // 0 stands for the whole preset of this instrument. A host preset of mode 1 is saved through
    // the part that was asked for, one of another mode through part 1.
    int savePart = 0;
    if (id.mInstrumentId == kHostInstrumentId)
        savePart = id.mMode == 1 ? part : 1;
    // The identity of the child takes over, so the tests below and the popup deal with the part
    // and not with the host preset around it. Part 2 is child index 1.
    if (savePart > 0 && static_cast<size_t>(savePart) <= current.mChildren.size())
        id = current.mChildren[static_cast<size_t>(savePart - 1)];
    // Kept in a member because the popup's answer may come much later, through PopupSaveOk, which
    // is not told the part.
    mSavePart = savePart;

    bool needsDialog = saveAs;
    bool playlistGone = false;
    // A factory preset is open to a direct save in sound-design mode, and as a playlist entry,
    // which has a copy of its own.
    if (id.mIsFactory && !mPresetManager->IsSoundDesignMode() && id.mPlaylistPreset == 0)
    {
        CLog::Log("preset", CLog::kNotice, "can t save factory preset, use save as instead");
        needsDialog = true;
    }
    if (id.mName.empty() || id.mPackName.empty())
    {
        CLog::Log("preset", CLog::kNotice, "can t save preset with no name or bank or type, use save as instead p b t ",
                  id.ToString());
        needsDialog = true;
    }
    // The entry's row is gone from the playlist, so there is no place left to write the copy to.
    if (id.mPlaylistPreset != 0 && RequirePlaylistController(mPresetManager).GetCurrentRow() == -1)
    {
        CLog::Log("preset", CLog::kNotice,
                  "Can t save preset if the file have already been deleted, use save as instead p b t ",
                  id.ToString());
        playlistGone = true;
    }
    if ((needsDialog || playlistGone) && mSavePopup != nullptr)
    {
        // What leaves the popup is an ordinary preset and no longer an entry of a playlist.
        id.mPlaylistPreset = 0;
        mSavePopup->PrepareForSave(id, this, part);
        mSavePopup->OpenComponent("");
        return;
    }
    // Without the popup nobody else sets the save time. From here on a direct save takes the same
    // way as a confirmed one.
    id.mTimeLastSave = GetCurrentTimeInSeconds();
    PopupSaveOk(id);
}

// Writes the sound under the confirmed identity, whether the popup or SavePreset calls. The new
// identity is made current first, then the file is written, and a failure puts the old identity
// back. Name, heart and the save-done signal follow only after a successful write.
void PresetToolbar::PopupSaveOk(const PresetDataId& id)
{
    if (mPresetManager == nullptr)
        return;
    // A copy, not a reference: SetCurrentPresetId changes the state below, while the old identity
    // is still needed to undo it.
    const PresetDataId previous = mPresetManager->GetState().mPresetData.mId;
    // The sound as it plays now, under the confirmed identity.
    PresetData data = LivePresetData();
    data.mId = previous;
    const size_t part = static_cast<size_t>(std::max(0, mSavePart));
    if (part == 0)
    {
        data.mId = id;
        data.mId.mInstrumentId = kOwnInstrumentId;
    }
    else
    {
        // In a preset of mode 1 the identity around the parts stays and just the child changes.
        // Otherwise the confirmed identity goes in twice: as the outer one, marked as a host
        // preset of mode 0, and as the child.
        if (previous.mMode != 1)
        {
            data.mId = id;
            data.mId.mInstrumentId = kHostInstrumentId;
            data.mId.mMode = 0;
        }
        // The list of children grows if the part lies beyond it, so that the index part - 1 below
        // is valid.
        if (data.mChildren.size() < part)
            data.mChildren.resize(part);
        data.mChildren[part - 1] = id;
    }
    data.mId.mConvertedToMulti = false;
    data.mId.mBothPartsSet = false;
    // Nothing is written without a preset name and a bank name.
    if (data.mId.mName.empty() || data.mId.mPackName.empty())
        return;
    // A playlist's copy is written without becoming the current preset.
    const bool makeCurrent = previous.mPlaylistPreset == 0;
    // The saved preset is current before the list refreshes, so that the
    // list selects its row and not the one it was saved from.
    if (makeCurrent && part == 0)
        mPresetManager->SetCurrentPresetId(data.mId, 0);
    if (!mPresetManager->SavePresetFileAndUpdatePresetList(data, static_cast<uint32_t>(part), false, 0))
    {
        // Undoes the early change, so that the toolbar does not name a preset that was not
        // written.
        if (makeCurrent && part == 0)
            mPresetManager->SetCurrentPresetId(previous, 0);
        CLog::Log("preset", CLog::kError, "BrowserToolbarPreset", ":", 555, " [ ", "PopupSaveOk", " ] ",
                  "could not save preset ... ", data.mId.ToString());
        ShowMessage("Error", "The preset could not be saved.");
        return;
    }
    // The copy of a playlist entry ends here: the current preset, the name on the button and the
    // save-done signal are left alone.
    if (!makeCurrent)
        return;
    if (part == 0)
    {
        // Saved as it sounds: the name loses its mark.
        mPresetManager->ClearCurrentPresetModified();
        mPresetManager->PostNotification(IPresetManager::kCurrentPresetChanged);
    }
    UpdatePresetName();
    UpdateFavoriteButton();
    if (mSaveDone)
        (*mSaveDone)();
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
    // A user preset can be saved over, a factory preset only in sound-design mode or as a playlist
    // entry. "Delete Preset" follows the same test and is also withheld from a preset that was
    // converted to multi.
    const bool canSave = mPresetManager->IsSoundDesignMode() || !current.mIsFactory || current.mPlaylistPreset != 0;
    if (canSave)
        menu.addItem(kPresetMenuSave, "Save");
    menu.addItem(kPresetMenuSaveAs, "Save As");
    if (canSave && !current.mConvertedToMulti)
        menu.addItem(kPresetMenuDelete, "Delete Preset");
    IPresetBrowser* browser = mPresetManager->GetPresetBrowser();
    PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
    // Playlists belong to the current project: without one, there is no playlist to add to.
    ProjectController* projects = browser != nullptr ? browser->GetProjectController() : nullptr;
    bool inProject = false;
    if (projects != nullptr)
    {
        // The current project's name has to be among the known projects; a name left over from one
        // that is gone does not count.
        const std::vector<std::string> names = projects->GetProjectNames();
        inProject = std::find(names.begin(), names.end(), projects->GetCurrentProjectName()) != names.end();
    }
    if (inProject && playlists != nullptr && !playlists->GetPlaylists().empty())
        menu.addItem(kPresetMenuAddToPlaylist, "Add Preset To Playlist");
    return menu;
}

void PresetToolbar::OnPresetInfoMenuResult(int result)
{
    switch (result)
    {
    case kPresetMenuSave:
        // "Save" goes out as a signal and is not carried out here: the interface decides what is
        // wired to it. "Save As" below opens the popup directly.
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
        // The sound is added as it plays, edits that were not saved included.
        playlists->AddPresetsToPlaylist({LivePresetData()}, -1, -1);
        if (mPresetAddedToPlaylist)
            (*mPresetAddedToPlaylist)();
        break;
    }
    default:
        break;
    }
}

juce::Component* PresetToolbar::PresetInfoMenuTarget() const
{
    // The menu opens at the button that asked for it, which may be any
    // button of the interface wired to the slot: the one under the pointer.
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    juce::Component* top = getTopLevelComponent();
    // The pointer may be over an inner component, such as a label. Climbing to the nearest
    // SmartComponent gives the button that contains it.
    while (under != nullptr && dynamic_cast<DeclarativeUI::SmartComponent*>(under) == nullptr)
        under = under->getParentComponent();
    // The component found counts only if it is on screen, lies in the toolbar's own window and is
    // not the toolbar itself. Otherwise the menu opens at the preset button.
    if (under != nullptr && under != this && under->isShowing() && top != nullptr && top->isParentOf(under))
        return under;
    return mPresetButton;
}

void PresetToolbar::ShowPresetInfoMenu()
{
    std::weak_ptr<bool> alive = mAlive;
    juce::PopupMenu::Options options;
    if (juce::Component* target = PresetInfoMenuTarget())
        options = options.withTargetComponent(target);
    // The menu answers later, when the interface may already be gone, hence the test before the
    // toolbar is used.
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
        // A load for the main browser takes the way of a delayed one without the delay:
        // LoadPending stops a countdown that is running, and the new path replaces one still
        // waiting. A part is loaded straight through the model and does not disturb a pending
        // load.
        mPendingPresetPath = path;
        LoadPending();
        return;
    }
    model.LoadPresetFromPath(path, part);
}

juce::PopupMenu PresetToolbar::BuildPresetMenu()
{
    RequireBrowserModel();
    // The menu object is made once and kept, because OnPresetMenuResult asks this same object what
    // the chosen item stands for.
    if (!mPresetMenu)
        mPresetMenu = std::make_unique<Loaders::PresetPopupMenu>(mPresetManager, Loaders::PresetPopupMenu::kAll, true);
    // The toolbar's menu offers presets by bank and type, not the filtered rows.
    mPresetMenu->mWithFilterSubmenu = false;
    mPresetMenu->SetSelected(ShownIdentity(), 0);
    return mPresetMenu->Build(Loaders::PresetPopupMenu::kPackMenu);
}

void PresetToolbar::OpenPresetList()
{
    if (mPresetButton == nullptr || mPresetManager == nullptr)
        return;
    juce::PopupMenu menu = BuildPresetMenu();
    // The button looks pressed while the list is open. The callback releases it first and then
    // acts, so it also comes up when the menu is dismissed.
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

void PresetToolbar::UpdateActiveFilters()
{
    // The imported banks are the bank selection now: the panel's list of
    // active filters shows them.
    IBrowserPanel* panel = RequireBrowserModel().GetBrowserPanel();
    if (auto* browser = dynamic_cast<PresetBrowser*>(panel); browser != nullptr && browser->GetActiveFiltersModel())
        browser->GetActiveFiltersModel()->Rebuild();
}

void PresetToolbar::OnPresetMenuResult(int itemId)
{
    // Turns the item id into a position in the menu. Without a menu, or with nothing chosen, the
    // position is not above 0 and nothing happens.
    const int position = mPresetMenu ? mPresetMenu->Choose(itemId) : 0;
    if (position <= 0)
        return;
    const PresetDataId chosen = mPresetMenu->GetSelected();
    PresetBrowserModel& model = RequireBrowserModel();
    // A preset taken from the last bank's "All Types" shows in the browser
    // with no filter left; one taken from a type of it, under that type.
    const int sectionStart = mPresetMenu->GetTypeSectionStart();
    // With a section start of 40 and a count of 5, positions 41 to 45 clear the filters and those
    // from 46 on filter by the preset's type. Positions up to 40 leave the filters as they are.
    const int sectionEnd = sectionStart + mPresetMenu->GetTypeSectionCount();
    if (position > sectionStart)
    {
        if (position <= sectionEnd)
            model.ClearFilterSelections(true);
        else
        {
            // The old filters are cleared and the type is selected before the view is refreshed,
            // so the refresh sees the finished selection.
            model.ClearFilterSelections(false);
            model.GetTypesFilter().SetSelectedItems({chosen.mType}, false);
            model.RefreshView(true, true);
        }
        UpdateActiveFilters();
    }
    // A second lookup with the other setting follows before the choice is given up. Without a path
    // or an instrument there is nothing to load.
    std::string path = model.FindPresetFilePath(chosen, true);
    if (path.empty())
        path = model.FindPresetFilePath(chosen, false);
    if (path.empty() || chosen.mInstrumentId == 0)
        return;
    // The choice is the browser's selected preset at once, so that a step
    // before the load goes on from it; shown now, loaded after the delay.
    model.SelectPresetByPath(path);
    // The choice replaces a step that was still waiting, and its start of the timer begins a new
    // countdown.
    mPendingIndex = -1;
    mPendingPresetPath = path;
    ShowName(chosen.mName);
    startTimer(kReloadTimer, std::max(1, mPresetLoadDelay));
}

// ---- export and import

namespace
{
constexpr const char* kPleaseWait = "Please wait";

// Gives a sortable form without characters that file names forbid; five past two in the afternoon
// ends in "_14h05".
std::string Timestamp()
{
    return juce::Time::getCurrentTime().formatted("%Y%m%d_%Hh%M").toStdString();
}

// Letter case is ignored, so ".SYX" is taken for ".syx".
bool SameExtension(const std::string& extension, const char* wanted)
{
    return juce::String(extension).equalsIgnoreCase(wanted);
}

} // namespace

std::string PresetToolbar::ExportPresetFileName() const
{
    if (mPresetManager == nullptr)
        return {};
    const PresetData& current = mPresetManager->GetState().mPresetData;
    const int32_t instrument = GetDisplayInstrumentId(current);
    std::string shortName;
    if (instrument == kOwnInstrumentId)
        shortName = "Solvane";
    else if (const InstrumentEntry* entry = FindInstrument(instrument))
        shortName = entry->mName;
    // The parts are joined with underscores, as in "<instrument>_Preset_Warm Pad_<time>". An
    // instrument that is not in the table leaves the first part empty.
    return shortName + "_Preset_" + current.mId.mName + "_" + Timestamp();
}

std::string PresetToolbar::ExportBankFileName(const std::string& bank) const
{
    return GetInstrumentNameFromId(kOwnInstrumentId) + "_Bank_" + bank + "_" + Timestamp();
}

// Exports either the current preset as it sounds, with unsaved edits, or the files of a bank as
// they are stored. It also ends the wait message: a failure replaces it with the error, a success
// closes it.
bool PresetToolbar::ExportTo(const std::string& path, bool wholeBank, const std::string& bank)
{
    if (mPresetManager == nullptr)
        return false;
    std::vector<PresetData> presets;
    const PresetData current = LivePresetData();
    PresetBrowserModel* model = GetModel();
    if (wholeBank && model != nullptr)
    {
        // This instrument's presets of the bank, hidden ones too; a factory
        // bank of the same name only goes along in sound-design mode.
        const std::string name = bank.empty() ? current.mId.mPackName : bank;
        // In this call 1 leaves factory presets out and 2 lets them in, following the mode.
        const int factory = mPresetManager->IsSoundDesignMode() ? 2 : 1;
        for (const std::string& path : GetBankPresetPaths(*model, 2, name, factory, "", kOwnInstrumentId))
        {
            // An unreadable file still goes, with the values of a new preset.
            PresetData preset;
            // The result of the read is not tested: a preset that could not be read keeps its
            // default values and still takes its place in the bundle.
            if (!path.empty())
                ReadPresetFile(path, preset, 0);
            presets.push_back(std::move(preset));
        }
    }
    else
        presets.push_back(current);
    const bool written = mPresetManager->Export(path, std::move(presets));
    if (!written)
    {
        mLastError = wholeBank ? "An error occured while exporting the bank."
                               : "An error occured while exporting the preset(s).";
        CLog::Log("preset", CLog::kError, "export to ", path, ": ", mLastError);
        if (mMessagePopup != nullptr)
        {
            mMessagePopup->Reset();
            mMessagePopup->SetTitle("Error");
            mMessagePopup->SetMessage(mLastError);
            mMessagePopup->OpenComponent("");
        }
    }
    else
        CloseMessage();
    return written;
}

// Shows a message whose button just says "Please wait". It does not close by itself here: the code
// that opened it has to call CloseMessage or put another message in its place, also when the user
// cancels the file dialog.
void PresetToolbar::ShowPleaseWait(const std::string& title, const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, kPleaseWait, [] { return true; }, false, true);
    mMessagePopup->OpenComponent("");
}

void PresetToolbar::CloseMessage()
{
    if (mMessagePopup != nullptr && mMessagePopup->isVisible())
        mMessagePopup->CloseComponent("");
}

void PresetToolbar::ChooseExportFile(const std::string& title, const std::string& fileName,
                                     std::function<void(const juce::File&)> chosen)
{
    // The dialog runs asynchronously and has to stay alive until it answers, so a member owns it.
    // Opening another one replaces it.
    mChooser = std::make_unique<FileDialog>(juce::String::fromUTF8(title.c_str()),
                                                   mLastFolder.getChildFile(juce::String::fromUTF8(fileName.c_str())),
                                                   juce::String(PresetWildcard()));
    std::weak_ptr<bool> alive = mAlive;
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [this, alive, chosen = std::move(chosen)](const FileDialog& chooser) {
                              if (alive.expired())
                                  return;
                              Guarded("PresetToolbar export", [&] {
                                  const juce::File file = chooser.GetResult();
                                  // An empty file is the answer of a cancelled dialog. The wait
                                  // message was opened before the dialog and has to go here, or it
                                  // would stay.
                                  if (file == juce::File())
                                  {
                                      CloseMessage();
                                      return;
                                  }
                                  // Shared by export and import: the next dialog of either kind
                                  // opens in this folder.
                                  mLastFolder = file.getParentDirectory();
                                  chosen(file);
                              });
                          });
}

void PresetToolbar::onExportPreset()
{
    if (IsPreview() || mPresetManager == nullptr)
        return;
    const PresetDataId& id = mPresetManager->GetState().mPresetData.mId;
    const std::string title = std::string("Export Preset ") + (id.mIsFactory ? "Factory" : "User") + "/" +
                              id.mPackName + "/" + id.mName;
    // Shown before the dialog opens, so it is already there when the chosen file is being written.
    ShowPleaseWait("Export Preset", "Exporting , please wait . . .");
    // The callback reads the state again instead of capturing id, which is a reference into the
    // manager and may stand for another preset by the time the dialog answers.
    ChooseExportFile(title, ExportPresetFileName(), [this](const juce::File& file) {
        if (mPresetManager != nullptr)
            mPresetManager->AddPresetEvent("Preset", "Export Preset",
                    PresetDataIdToKeyValueMap(mPresetManager->GetState().mPresetData.mId, false), 1);
        ExportTo(file.getFullPathName().toStdString(), false);
    });
}

void PresetToolbar::onExportPack(const std::string& bank)
{
    if (IsPreview() || mPresetManager == nullptr)
        return;
    ShowPleaseWait("Export Bank", "Exporting, please wait . . .");
    const bool factory = mPresetManager->GetState().mPresetData.mId.mIsFactory;
    const std::string title = std::string("Export Bank ") + (factory ? "Factory" : "User") + "/" + bank;
    ChooseExportFile(title, ExportBankFileName(bank), [this, bank](const juce::File& file) {
        // Checks for the browser before the event is recorded; if there is none, the exception
        // ends in the guard of ChooseExportFile.
        RequireBrowserModel();
        if (mPresetManager != nullptr)
            mPresetManager->AddPresetEventWithText("Preset", "Export Bank", bank, 1);
        ExportTo(file.getFullPathName().toStdString(), true, bank);
    });
}

// A pattern "*.abc" becomes "*.abc;*.tqplaylist;*.qplst;*.tqconcert", and ";*.syx" follows when
// the manager can convert such files. Each of these extensions has its branch in ImportFile.
std::string PresetToolbar::ImportPatterns(const std::string& pattern) const
{
    std::string patterns = pattern + ";*" + ".tqplaylist" + ";" + "*" + ".qplst" + ";*" + ".tqconcert";
    if (mPresetManager != nullptr && mPresetManager->CanImportSysEx(""))
        patterns += ";*.syx";
    return patterns;
}

void PresetToolbar::Import(const std::string& pattern)
{
    ShowPleaseWait("Import", "Importing, please wait . . .");
    mChooser = std::make_unique<FileDialog>("Import", mLastFolder, juce::String(ImportPatterns(pattern)));
    std::weak_ptr<bool> alive = mAlive;
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, alive](const FileDialog& chooser) {
                              if (alive.expired())
                                  return;
                              Guarded("PresetToolbar import", [&] {
                                  const juce::File file = chooser.GetResult();
                                  if (file == juce::File())
                                  {
                                      CloseMessage();
                                      return;
                                  }
                                  mLastFolder = file.getParentDirectory();
                                  // True also means that a playlist import has started and goes on
                                  // in slices. In that case StepPlaylistImport updates the filters
                                  // once more when the import ends.
                                  if (ImportFile(file.getFullPathName().toStdString()))
                                      UpdateActiveFilters();
                              });
                          });
}

// Chooses the importer by file extension: system-exclusive data, a project or concert, a playlist
// archive, and for everything else ImportFrom. True means imported or, for a playlist archive,
// possibly still running.
bool PresetToolbar::ImportFile(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    const std::string extension = file.getFileExtension().toStdString();
    // What stopped a playlist or concert import is shown with it, a reason a line.
    std::vector<std::string> reasons;
    // The lambda holds the list by reference, so reasons added further down are in the message
    // when it is called.
    const auto failed = [&] { return FailPlaylistImport(path, reasons); };
    if (SameExtension(extension, ".syx"))
    {
        std::vector<PresetData> presets;
        if (mPresetManager != nullptr && file.exists())
        {
            mPresetManager->PostEvent("Preset", "Import Sysex", 1);
            // A converter failure of any kind ends in the message below, never
            // with the wait popup left open.
            try
            {
                // The name of the folder that holds the file goes along with the path; the
                // converted presets come back in the list.
                mPresetManager->ImportSysEx(path, presets, file.getParentDirectory().getFileName().toStdString());
            }
            catch (const std::exception& e)
            {
                // Whatever was converted before the failure is thrown away, so the test below
                // treats a partial result as a failure.
                presets.clear();
                CLog::Log("preset", CLog::kError, "sysex import: ", e.what());
            }
            catch (...)
            {
                presets.clear();
                CLog::Log("preset", CLog::kError, "sysex import: unknown error");
            }
        }
        // Also catches a file that does not exist and a missing manager, since the list stays
        // empty in both cases.
        if (presets.empty())
        {
            mLastError = "The Sysex file could not be converted.";
            ShowMessage("Error", mLastError);
            return false;
        }
    }
    else if (SameExtension(extension, ".qplst") || SameExtension(extension, ".tqconcert"))
    {
        // Asked for before the import starts, because the success message refreshes the model:
        // without one the action stops before it has changed anything.
        RequireBrowserModel();
        IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetPresetBrowser() : nullptr;
        ProjectController* projects = browser != nullptr ? browser->GetProjectController() : nullptr;
        bool imported = false;
        try
        {
            std::string reason;
            // The test for null comes first, so without a project controller the import counts as
            // failed, with no reason to show.
            imported = projects != nullptr && projects->ImportProject(path, &reason);
            if (!imported && !reason.empty())
                reasons.push_back(reason);
        }
        catch (const std::exception& e)
        {
            CLog::Log("playlist", CLog::kError, "project import: ", e.what());
        }
        catch (...)
        {
            CLog::Log("playlist", CLog::kError, "project import: ", "unknown error");
        }
        if (!imported)
            return failed();
        return ShowImportSuccess(ImportKind::kOther);
    }
    else if (SameExtension(extension, ".tqplaylist"))
    {
        PlaylistController& playlists = RequirePlaylistController(mPresetManager);
        // A finished import that waits to tell its end behind another
        // message holds nothing: its end is told before the next one's.
        if (mPlaylistImport != nullptr && mPlaylistImport->IsDone())
        {
            // Path and result are copied into the queue before the importer is destroyed.
            // StepPlaylistImport tells the queued ends first and then goes on with the new import.
            mPlaylistEndsToTell.push_back({std::exchange(mPlaylistImportPath, std::string()),
                                           mPlaylistImport->Succeeded(), mPlaylistImport->GetRefusals()});
            mPlaylistImport.reset();
        }
        // One at a time, the console's and the playlists window's included.
        if (mPlaylistImport != nullptr || playlists.IsImportRunning())
            return FailPlaylistImport(path, {"Another playlist import is running"});
        try
        {
            // The presets of the instruments the browser shows, its own before it registered them.
            std::vector<std::string> keys = RequireBrowserModel().GetScope().mInstrumentKeys;
            if (keys.empty())
                keys.push_back(std::to_string(kOwnInstrumentId));
            mPlaylistImport = std::make_unique<PlaylistArchiveImporter>(playlists, path, std::move(keys));
            // Set after the importer has been made: if its constructor throws, no path is left
            // behind for an import that does not exist.
            mPlaylistImportPath = path;
        }
        catch (const std::exception& e)
        {
            CLog::Log("playlist", CLog::kError, "playlist import: ", e.what());
            return failed();
        }
        // It goes on in steps while the interface draws; its end shows the result.
        return StepPlaylistImport();
    }
    else if (!ImportFrom(path))
        return false;
    return ShowImportSuccess();
}

// Imports a preset bundle through the manager and, if the option is set, selects the banks it
// brought. Failures are turned into one exception, so the report to the user sits in the handlers
// below.
bool PresetToolbar::ImportFrom(const std::string& path)
{
    if (mPresetManager == nullptr)
        return false;
    std::string refused;
    try
    {
        mPresetManager->PostEvent("Preset", "Import Files", 1);
        std::vector<PresetData> presets;
        const ImportReport report = mPresetManager->Import(path, presets);
        // The refused entries are collected before the result is judged, so the exception text can
        // name them.
        for (const std::string& line : report.mRefused)
            refused += "\n" + line;
        // A file that yields no preset, or one with a refused entry, imported
        // nothing: reporting success would hide a file that is no bundle.
        if (!report || report.mImported.empty())
            throw std::runtime_error("not imported" + refused);
        if (!presets.empty() && mSelectAfterImport)
        {
            std::vector<std::string> banks;
            // One entry for each preset, so a bank with three presets appears three times in the
            // list. It has at least one entry, which front() below relies on.
            for (const PresetData& preset : presets)
                banks.push_back(preset.mId.mPackName);
            PresetBrowserModel& model = RequireBrowserModel();
            SmartFilledController& packs = model.GetFilter(FilterKind::kPacks);
            packs.SetSelectedItems(banks, true);
            if (auto* panel = dynamic_cast<PresetBrowser*>(model.GetBrowserPanel()))
                panel->AnnounceBank(banks.front(), packs.GetImagePath(banks.front()));
        }
    }
    catch (const std::exception& e)
    {
        mLastError = "An error occured while importing " + path + refused;
        CLog::Log("playlist", CLog::kError, "BrowserToolbarPreset", ":", __LINE__, " [ ", "Import", " ] ",
                  "An error occured while importing ", path, " : ", e.what());
        ShowMessage("Error", "An error occured while importing " + path);
        return false;
    }
    catch (...)
    {
        mLastError = "An error occured while importing " + path;
        CLog::Log("playlist", CLog::kError, "BrowserToolbarPreset", ":", __LINE__, " [ ", "Import", " ] ",
                  "An error occured while importing ", path);
        ShowMessage("Error", mLastError);
        return false;
    }
    return true;
}

// Shows the result and refreshes the browser at once, without waiting for the "Ok"; just the
// announcement of presets waits for it. The result is true in each case, so that an import can
// return it directly.
bool PresetToolbar::ShowImportSuccess(ImportKind kind, const std::string& text)
{
    // Presets that came in are announced; a playlist or concert import is
    // not, so that what follows an import of presets never loads over them.
    const bool presets = kind == ImportKind::kPresets;
    // Without a message box there is no "Ok" to wait for, and the signal goes out straight away.
    if (mMessagePopup == nullptr)
    {
        if (presets && mImportSuccessful)
            (*mImportSuccessful)();
    }
    else
    {
        // The import counts as done once the user has read the message.
        std::weak_ptr<bool> alive = mAlive;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Import");
        mMessagePopup->SetMessage(text);
        mMessagePopup->SetButton(
            0, "Ok",
            [this, alive, presets] {
                if (presets && !alive.expired())
                    Guarded("PresetToolbar import done", [this] { AnnounceImport(); });
                return true;
            },
            true, true);
        mMessagePopup->OpenComponent("");
    }
    PresetBrowserModel& model = RequireBrowserModel();
    // New banks and types have to enter the filters before the panel rebuilds its results from
    // them.
    model.UpdateSmartFilledControllers(true);
    if (model.GetBrowserPanel() != nullptr)
        model.GetBrowserPanel()->OnResultsChanged();
    return true;
}

// Tells the rest of the interface that presets came in. Listeners may load one of them, which
// would replace the sound, so with unsaved edits the user is asked first. Without edits, or
// without a popup to ask in, the signal goes out at once.
void PresetToolbar::AnnounceImport()
{
    if (!mImportSuccessful)
        return;
    const bool edited = mPresetManager != nullptr && mPresetManager->GetState().mModified;
    if (!edited || mMessagePopup == nullptr)
    {
        (*mImportSuccessful)();
        return;
    }
    // The question takes the popup once the message has closed.
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        if (!alive.expired())
            Guarded("PresetToolbar import question", [this] { AskBeforeImportLoad(); });
    });
}

void PresetToolbar::AskBeforeImportLoad()
{
    if (mMessagePopup == nullptr || mPresetManager == nullptr)
        return;
    std::string sound = mPresetManager->GetState().mPresetData.mId.mName;
    if (sound.empty())
        sound = "Init";
    std::weak_ptr<bool> alive = mAlive;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage("The imported presets replace the sound: the changes to " + sound +
                              " will be lost. Open them anyway?");
    // "Cancel" keeps the edited sound. The imported presets stay in the browser; just the signal
    // that may load them is left out.
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(
        0, "Open",
        [this, alive] {
            if (!alive.expired() && mImportSuccessful)
                Guarded("PresetToolbar import done", [this] { (*mImportSuccessful)(); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

// ---- the settings menu

juce::PopupMenu PresetToolbar::BuildSettingsMenu()
{
    // Builds the menu and at the same time notes what its item ids mean: the lists of banks and
    // resolutions, their counts and the preview state. OnSettingsMenuResult decodes the answer
    // from these members, so the menu shown has to be the one built last.
    PresetBrowserModel& model = RequireBrowserModel();
    mMenuPreview = IsPreview();
    const bool preview = mMenuPreview;
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    // Banks by lower-case name: user banks, or all of them in sound-design mode.
    mMenuBanks = model.GetPackNames(soundDesign ? 2 : 1, 2, kOwnInstrumentId);
    // The order of this list is the order of the item ids, so it has to be sorted before the ids
    // are handed out. The stable sort keeps "Bass" and "bass" in the order they came in, as they
    // compare equal.
    std::stable_sort(mMenuBanks.begin(), mMenuBanks.end(), [](const std::string& a, const std::string& b) {
        return juce::String(a).toLowerCase().compare(juce::String(b).toLowerCase()) < 0;
    });
    mMenuResolutions.clear();
    std::string currentResolution;
    if (mUIBuilder != nullptr)
    {
        for (const Resolution& resolution : mUIBuilder->GetResolutions())
            mMenuResolutions.push_back(resolution.name);
        currentResolution = mUIBuilder->GetCurrentResolution();
    }
    // The counts go in before an id is used, because they limit the ranges for banks and
    // resolutions when the answer is decoded.
    mMenuIds.banks = static_cast<int>(mMenuBanks.size());
    mMenuIds.resolutions = static_cast<int>(mMenuResolutions.size());

    juce::PopupMenu banks;
    for (int i = 0; i < mMenuIds.banks; ++i)
        banks.addItem(mMenuIds.Bank(i), juce::String::fromUTF8(mMenuBanks[static_cast<size_t>(i)].c_str()));
    const bool shortcuts = mIsStandalone || mHost == 1;
    // The zoom keys take Ctrl on Linux, where there is no Cmd key.
    juce::PopupMenu sizes;
    sizes.addItem(kMenuZoomOut, juce::String("Zoom Out") + (shortcuts ? " (Ctrl -)" : ""));
    sizes.addItem(kMenuZoomIn, juce::String("Zoom In") + (shortcuts ? " (Ctrl +)" : ""));
    for (int i = 0; i < mMenuIds.resolutions; ++i)
    {
        const std::string& name = mMenuResolutions[static_cast<size_t>(i)];
        // The last argument ticks the resolution that is in use.
        sizes.addItem(mMenuIds.Resolution(i), juce::String::fromUTF8(name.c_str()), true, name == currentResolution);
    }
    juce::PopupMenu exports;
    exports.addItem(kMenuExportPreset, "Export Preset...", !preview);
    exports.addSubMenu("Export Bank", banks, !preview);

    juce::PopupMenu menu;
    // "New Preset..." loads the default preset, so it is offered only when that file exists on
    // disk.
    const std::string defaultPreset = model.GetDefaultPresetPath();
    if (!defaultPreset.empty() && juce::File(juce::String::fromUTF8(defaultPreset.c_str())).exists())
    {
        menu.addItem(kMenuNewPreset, "New Preset...", !preview);
        menu.addSeparator();
    }
    // Switching saving off takes import and export out of the menu together with the two save
    // items.
    if (mEnableSave)
    {
        const bool factory = mPresetManager != nullptr && mPresetManager->GetState().mPresetData.mId.mIsFactory;
        // In sound-design mode a factory preset can be overwritten; in normal use the item is
        // greyed out for one.
        menu.addItem(kMenuSave, soundDesign ? "Save (SD)" : "Save Preset", !preview && (soundDesign || !factory));
        menu.addItem(kMenuSaveAs, "Save Preset As...", !preview);
        if (!preview)
        {
            menu.addItem(kMenuImport, "Import...");
            menu.addSubMenu("Export", exports);
        }
        menu.addSeparator();
    }
    menu.addSubMenu("Resize Window", sizes);
    if (mAudioSettingsEnabled)
        menu.addItem(kMenuAudioMidiSettings, "Audio Midi Settings");
    menu.addSeparator();
    juce::PopupMenu help;
    help.addItem(mMenuIds.UserManual(), "User Manual");
    help.addItem(mMenuIds.Faq(), "FAQ");
    menu.addItem(kMenuTutorials, "Tutorials");
    menu.addSubMenu("Help", help);
    menu.addItem(kMenuAbout, "About");
    menu.addSeparator();
    // Null when the manager does not offer the interface or is itself null; the switch is left out
    // in both cases.
    auto* modes = dynamic_cast<WrapperLib::ISoundDesignModes*>(mPresetManager);
    if (modes != nullptr && modes->IsSoundDesignModeAvailable())
    {
        menu.addSeparator();
        menu.addItem(kMenuSoundDesignMode, "Sound Designer Mode ", true, soundDesign);
    }
    if (soundDesign || (mPresetManager != nullptr && mPresetManager->IsValidatorMode()))
        menu.addItem(kMenuSoundDesignWindow, "Open Sound Design Window ");
    if (mUIBuilder != nullptr && DeclarativeUI::UIBuilder::IsModeFilePresent("tutoeditor"))
        menu.addItem(kMenuTutoEditorWindow, "Open Tuto Editor Window ");
    if (mUIBuilder != nullptr && DeclarativeUI::UIBuilder::IsModeFilePresent("debug"))
        menu.addItem(kMenuDebugWindow, "Open Debug Window ");
    // Custom items count from this base, which keeps their ids apart from the ones used above.
    AddCustomMenuItems(mMenuIds.CustomBase(), menu);
    return menu;
}

void PresetToolbar::OnSettingsMenu()
{
    // Built before the button is pressed in: if the build throws, the button does not stay down
    // with no menu open.
    juce::PopupMenu menu = BuildSettingsMenu();
    if (mSettingsButton != nullptr)
        mSettingsButton->SetToggleState(true);
    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
        options = options.withTargetComponent(mSettingsButton).withMinimumWidth(mSettingsButton->getWidth());
    std::weak_ptr<bool> alive = mAlive;
    menu.showMenuAsync(options, [this, alive](int result) {
        if (alive.expired())
            return;
        Guarded("PresetToolbar menu", [&] {
            if (mSettingsButton != nullptr)
                mSettingsButton->SetToggleState(false);
            OnSettingsMenuResult(result);
        });
    });
}

// A signal object exists only once something has registered for its name, so null means that there
// is nobody to tell.
void PresetToolbar::Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal)
        (*signal)();
}

void PresetToolbar::OnSettingsMenuResult(int result)
{
    // Taken from the time the menu was built, so that the answer is judged by the same state as
    // the items the user saw.
    const bool preview = mMenuPreview;
    switch (result)
    {
    case kMenuSave:
        // Handled like "Save" in the preset menu: the signal goes out and the interface decides
        // what follows.
        if (!preview && mSaveSignal)
            (*mSaveSignal)(1);
        return;
    case kMenuSaveAs:
        if (!preview)
            SavePreset(true, 0);
        return;
    case kMenuNewPreset:
    {
        // The hook runs before the default preset is loaded, while the previous one is still
        // current.
        OnNewPreset();
        PresetBrowserModel& model = RequireBrowserModel();
        model.LoadPresetFromPath(model.GetDefaultPresetPath(), 0);
        return;
    }
    case kMenuImport:
        if (!preview)
            Import(PresetWildcard());
        return;
    case kMenuExportPreset:
        onExportPreset();
        return;
    case kMenuAudioMidiSettings:
        Emit(mOpenAudioSettings);
        return;
    case kMenuAbout:
        Emit(mOpenAbout);
        return;
    case kMenuTutorials:
        Emit(mTutoClicked);
        return;
    case kMenuSoundDesignMode:
        // A successful cast also proves that mPresetManager is not null, so it is used without
        // another test.
        if (auto* modes = dynamic_cast<WrapperLib::ISoundDesignModes*>(mPresetManager))
            modes->SetSoundDesignMode(!mPresetManager->IsSoundDesignMode());
        return;
    case kMenuSoundDesignWindow:
        if (mPresetManager != nullptr)
            OpenSoundDesignWindow(*mPresetManager);
        return;
    case kMenuTutoEditorWindow:
        if (mPresetManager != nullptr)
            OpenTutoEditorWindow(*mPresetManager);
        return;
    case kMenuDebugWindow:
        if (mUIBuilder != nullptr)
            mUIBuilder->OpenDebugWindow();
        return;
    case kMenuZoomIn:
        Emit(mZoomIn);
        return;
    case kMenuZoomOut:
        Emit(mZoomOut);
        return;
    default:
        break;
    }
    // Ids of the banks and resolutions depend on how many there are and cannot be case labels. If
    // the first bank had id 100, the answer 102 would be the bank at index 2. With no banks the
    // range is empty and the test fails.
    if (result >= mMenuIds.Bank(0) && result < mMenuIds.Bank(mMenuIds.banks))
        onExportPack(mMenuBanks[static_cast<size_t>(result - mMenuIds.Bank(0))]);
    else if (result >= mMenuIds.Resolution(0) && result < mMenuIds.Resolution(mMenuIds.resolutions))
    {
        if (mUIBuilder != nullptr)
            mUIBuilder->SetResolution(mMenuResolutions[static_cast<size_t>(result - mMenuIds.Resolution(0))]);
    }
    else if (result == mMenuIds.UserManual() || result == mMenuIds.Faq())
    {
        const InstrumentEntry* own = FindInstrument(kOwnInstrumentId);
        // The page is named after the instrument's display name without spaces and in lower case:
        // "Grand Stage" becomes "grandstage", followed by "/faq" or "/resources".
        const std::string webName = own != nullptr ? juce::String(own->mDisplayName).removeCharacters(" ").toLowerCase().toStdString()
                                                   : std::string();
        const std::string address =
            std::string(kProductPagesBase) + webName + (result == mMenuIds.Faq() ? "/faq" : "/resources");
        juce::URL(juce::String::fromUTF8(address.c_str())).launchInDefaultBrowser();
    }
    else
        OnCustomMenuItemChosen(mMenuIds.CustomBase(), result);
}

namespace
{
// A function-local static is made on first use, so another source file may set the maker during
// static initialisation, whatever the order. All toolbars share it.
PresetToolbar::SoundDesignWindowMaker& SoundDesignMaker()
{
    static PresetToolbar::SoundDesignWindowMaker maker;
    return maker;
}
}  // namespace

// Sets the maker for all toolbars; an empty one makes OpenSoundDesignWindow log a warning and
// return.
void PresetToolbar::SetSoundDesignWindowMaker(SoundDesignWindowMaker maker)
{
    SoundDesignMaker() = std::move(maker);
}

void PresetToolbar::OpenSoundDesignWindow(IPresetManager& manager)
{
    if (!SoundDesignMaker())
    {
        CLog::Log("gui", CLog::kWarning, "the sound design window is not part of this build");
        return;
    }
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                                          : juce::Rectangle<int>(0, 0, 1280, 800);
    const int w = area.getWidth();
    const int h = area.getHeight();
    // Opening again replaces the previous window.
    mSoundDesignWindow.reset();
    std::weak_ptr<bool> alive = mAlive;
    // The callback given to the maker drops the window from the member that owns it, and does
    // nothing once the toolbar is gone.
    mSoundDesignWindow = SoundDesignMaker()(manager, false, [this, alive] {
        if (!alive.expired())
            mSoundDesignWindow.reset();
    });
    if (mSoundDesignWindow == nullptr)
        return;
    // Centred on the screen: on the fallback area of 1280 by 800 the window is 480 by 700 and
    // starts at 400, 50, which leaves 400 on either side and 50 above and below.
    mSoundDesignWindow->setBounds(w / 2 - 3 * w / 16, h / 2 - 7 * h / 16, 3 * w / 8, 7 * h / 8);
    mSoundDesignWindow->setVisible(true);
}

namespace
{
PresetToolbar::TutoEditorWindowMaker& TutoEditorMaker()
{
    static PresetToolbar::TutoEditorWindowMaker maker;
    return maker;
}
}  // namespace

void PresetToolbar::SetTutoEditorWindowMaker(TutoEditorWindowMaker maker)
{
    TutoEditorMaker() = std::move(maker);
}

void PresetToolbar::OpenTutoEditorWindow(IPresetManager& manager)
{
    // An editor that is already open is kept, unlike the sound design window, which is replaced.
    // The builder is needed because the editor listens to its components.
    if (mTutoEditorWindow != nullptr || mUIBuilder == nullptr)
        return;
    if (!TutoEditorMaker())
    {
        CLog::Log("gui", CLog::kWarning, "the tutorial editor is not part of this build");
        return;
    }
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;
    const int w = display->userArea.getWidth();
    const int h = display->userArea.getHeight();
    std::weak_ptr<bool> alive = mAlive;
    // Handed to the maker with the call, and installed in the builder only after the window has
    // been made and shown.
    DeclarativeUI::ISmartComponentListener* listener = nullptr;
    mTutoEditorWindow = TutoEditorMaker()(
        manager, *mUIBuilder,
        [this, alive] {
            if (alive.expired())
                return;
            // The listener is taken out of the builder before the window goes, so that the builder
            // does not keep a pointer to something that ended with the window.
            if (mUIBuilder != nullptr && mUIBuilder->GetComponentsListener() != nullptr)
                mUIBuilder->SetComponentsListener(nullptr);
            mTutoEditorWindow.reset();
        },
        listener);
    if (mTutoEditorWindow == nullptr)
        return;
    // On a screen of 1280 by 800 this gives 960 by 640 at 160, 50: centred from left to right,
    // with its top edge 50 from the top.
    mTutoEditorWindow->setBounds(w / 2 - (6 * w) / 16, h / 2 - (7 * h) / 16, (6 * w) / 8, (4 * h) / 5);
    mTutoEditorWindow->setUsingNativeTitleBar(true);
    mTutoEditorWindow->setVisible(true);
    mUIBuilder->SetComponentsListener(listener);
}

// The text is kept as the last error and logged even without a popup, whatever the title says.
// Reset comes first, so that buttons of an earlier message do not stay.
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
    // The guard keeps an exception from an action, such as a missing browser, from leaving the
    // mouse handler.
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
            OnSettingsMenu();
    });
}

void PresetToolbar::OnPresetManagerChanged()
{
    Guarded("PresetToolbar refresh", [this] { RefreshAll(); });
}

void PresetToolbar::RefreshAll()
{
    RestoreBannerImage();
    // Part toolbars are left out here, as they bind no other buttons.
    if (mSlot == 0)
        enablementChanged();
    OnCurrentPresetChanged();
}

// Brings the toolbar in line with the preset that is current now. The stop signals go out first,
// then those for the kind of preset and for its playlist entry, then the general one; the fitted
// name, the heart and the buttons follow. Layouts wired to these signals depend on that order.
void PresetToolbar::OnCurrentPresetChanged()
{
    Guarded("PresetToolbar current preset", [this] {
        EmitIf(mIsPreviewMode, IsPreview() ? 1 : 0);
        const PresetDataId shown = ShownIdentity();
        // The whole name until the steps below are done: it is fitted once, at the end.
        if (mPresetButton != nullptr)
        {
            mPresetButton->SetText(ShownNameText(shown) + ModifiedMark());
            mPresetButton->repaint();
        }
        if (mSlot == 0)
            if (PresetBrowserModel* model = MadeModel(); model != nullptr && model->GetBrowserPanel() != nullptr)
            {
                // Selecting the row also tells the panel's "NewPresetToDisplay" listeners.
                IBrowserPanel* panel = model->GetBrowserPanel();
                // Reached only if the browser already exists: MadeModel does not create it.
                panel->SelectCurrentRow();
                if (auto* browser = dynamic_cast<PresetBrowser*>(panel))
                    browser->GiveKeysToResultList(false);
            }
        // Tested in the same way as in OnPresetLoadResult, so that a start signal of one kind is
        // answered by a stop signal of the same kind.
        const bool multiLoad = mPresetManager != nullptr && mPresetManager->IsMultiPartLoad();
        if (multiLoad)
            EmitIf(mStopLoadPresetMulti);
        else
            EmitIf(mStopLoadPreset);
        // Here the preset shown decides and not the way it was loaded, so the signal may be of the
        // other kind than the stop signal above.
        if (shown.mMode == 1)
            EmitIf(mLoadPresetMulti);
        else
            EmitIf(mLoadPreset);
        EmitIf(mLoadPresetFromPlaylist, static_cast<int>(shown.mPlaylistPreset));
        EmitIf(mLoadAnyPreset);
        UpdatePresetName();
        // A hook for derived toolbars, called once the button and the name signal carry the new
        // name.
        OnPresetNameUpdated();
        UpdateFavoriteButton();
        for (Button* button : {mNextButton, mPreviousButton})
            if (button != nullptr)
                button->setEnabled(true);
        setEnabled(true);
    });
}

void PresetToolbar::OnPresetLoadingEnded()
{
    Guarded("PresetToolbar loading ended", [this] {
        EmitIf(mPresetLoadedAllDone);
        UpdateFavoriteButton();
    });
}

void PresetToolbar::OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part)
{
    Guarded("PresetToolbar modified", [&] {
        // While a preset loads, its parameters change without the user having edited anything, and
        // such changes must not mark the name as modified.
        if (mPresetManager == nullptr || mPresetManager->IsPresetLoading() || mPresetManager->IsLoading())
            return;
        if (mPresetButton != nullptr)
        {
            // Slot 0 with part -1 stands for the whole preset, and the identity passed in is
            // named; for other changes it is the one this toolbar shows. The second branch is a
            // temporary, so the expression yields a copy, whose life the reference extends to the
            // end of the block.
            const PresetDataId& named = slot == 0 && part == -1 ? id : ShownIdentity();
            ShowName(ShownNameText(named), mPresetManager->GetModifiedMarker());
        }
        EmitPresetName();
    });
}

// 0 means that a load begins, 1 that the file was not found and 2 that it was made for a later
// version. Other values do nothing here; LoadPending reports a refused load itself.
void PresetToolbar::OnPresetLoadResult(int result)
{
    if (result == 0)
    {
        // The step buttons are released as soon as the load begins.
        for (Button* button : {mNextButton, mPreviousButton})
            if (button != nullptr)
                button->SetToggleState(false);
        if (mPresetManager != nullptr && mPresetManager->IsMultiPartLoad())
            EmitIf(mStartLoadPresetMulti);
        else
            EmitIf(mStartLoadPreset);
        return;
    }
    // A toolbar that is not visible stays silent, so that no message comes from a hidden
    // interface.
    if (!isVisible())
        return;
    if (result == 1)
        ShowMessage("Error", "The preset can't be found.");
    else if (result == 2)
        ShowMessage("Error", std::string("This preset can't be opened in this version of ") + "Solvane X3" +
                                 ".\nPlease update to the latest version.");
}

// Makes a signal the first time its name is asked for and registers it. A second request reuses
// the same object, which keeps the connections already made to it. True means the name was handled
// here; other names go to the base class.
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
    // Covers the signals without an argument; withInt below does the same for those with a number.
    // Both return true, so that a branch can return the call itself.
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
    if (name == BrowserStrings::Toolbar::SaveDone)
        return plain(mSaveDone);
    if (name == BrowserStrings::Toolbar::OpenAudioSettings)
        return plain(mOpenAudioSettings);
    if (name == BrowserStrings::Toolbar::OpenAbout)
        return plain(mOpenAbout);
    if (name == BrowserStrings::Toolbar::TutoClicked)
        return plain(mTutoClicked);
    if (name == BrowserStrings::Toolbar::ZoomIn)
        return plain(mZoomIn);
    if (name == BrowserStrings::Toolbar::ZoomOut)
        return plain(mZoomOut);
    if (name == BrowserStrings::Toolbar::PresetAddedToPlaylist)
        return plain(mPresetAddedToPlaylist);
    const auto withInt = [&](std::unique_ptr<boost::signals2::signal<void(int)>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, DeclarativeUI::e_void_int, signal.get());
        return true;
    };
    if (name == "CustomItemClicked")
        return withInt(mCustomItemClicked);
    if (name == "LoadPresetFromPlaylist")
        return withInt(mLoadPresetFromPlaylist);
    if (name == "IsPreviewMode")
        return withInt(mIsPreviewMode);
    if (name == "IsStandalone")
        return withInt(mIsStandaloneSignal);
    if (name == "ChangeCurrentPresetMultiName")
    {
        if (!mPresetMultiNameChanged)
            mPresetMultiNameChanged = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, DeclarativeUI::e_void_string, mPresetMultiNameChanged.get());
        return true;
    }
    if (name == "LoadAnyPreset")
        return plain(mLoadAnyPreset);
    if (name == "LoadPreset")
        return plain(mLoadPreset);
    if (name == "LoadPresetMulti")
        return plain(mLoadPresetMulti);
    if (name == "StartLoadPresetMulti")
        return plain(mStartLoadPresetMulti);
    if (name == "StopLoadPresetMulti")
        return plain(mStopLoadPresetMulti);
    if (name == "StartLoadPreset")
        return plain(mStartLoadPreset);
    if (name == "StopLoadPreset")
        return plain(mStopLoadPreset);
    if (name == "PresetLoadedAllDone")
        return plain(mPresetLoadedAllDone);
    return SmartComponent::RegisterSignalImpl(name);
}

// Binds the slot names a layout may use to the toolbar's actions. As with the signals, a name that
// is not known here is passed on to the base class.
bool PresetToolbar::RegisterSlotImpl(const std::string& name)
{
    namespace Names = BrowserStrings::Toolbar;
    const auto plain = [&](std::function<void()> body) {
        // The name is copied into the slot, since the reference is valid only during this call
        // while the slot runs much later. The guard then logs under the name of the slot.
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [what = name, body = std::move(body)] {
            Guarded(what.c_str(), body);
        });
        return true;
    };
    if (name == Names::SaveSlot)
        return plain([this] { SavePreset(false, 0); });
    if (name == Names::SaveAs)
        return plain([this] { SavePreset(true, 0); });
    // Accepted without an action, so a layout that wires this name still finds a slot.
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
        // Takes effect when the settings menu is next built; 0 and negative numbers hide the audio
        // entry.
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int value) { mAudioSettingsEnabled = value > 0; });
        return true;
    }
    if (name == Names::ExportPack || name == "ExportBank")
    {
        // A bank tile's export: the bank named, whatever preset is current.
        RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string, [this](const std::string& bank) {
            Guarded("ExportBank", [&] {
                if (!bank.empty())
                    onExportPack(bank);
            });
        });
        return true;
    }
    if (name == "NewPresetToLoad")
    {
        RegisterSlot<void(const std::string&, int)>(name, DeclarativeUI::e_void_string_int,
                                                    [this](const std::string& path, int part) {
                                                        Guarded("NewPresetToLoad", [&] {
                                                            // A negative part becomes 0, which LoadPresetFile
                                                            // takes for the main browser or, on a part toolbar,
                                                            // for that toolbar's own part.
                                                            LoadPresetFile(path,
                                                                           static_cast<uint32_t>(std::max(0, part)));
                                                        });
                                                    });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
