/*
 * Runs guided tours over the plugin's interface: it reads the tutorial files, fills a list with
 * them and leads the user through the steps of one. Create gathers tutorials and parameter ids,
 * and onAllGUILoaded has to run before a tour can show, because it finds the widgets the steps
 * need. A launch goes through LoadTuto to ShowStep, which moves between steps and ends in
 * CloseTuto. The running tour is held as a pointer into the tutorial list, an index and a separate
 * copy of the steps, so replacing the list has to renew the pointer.
 */
#include "Tutorials/TutorialAction.h"

#include "Browser/PresetToolbar.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "UIActions/Animation/MultipleStepComponentAnimator.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"

#include <algorithm>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// The caller passes its line, since __LINE__ written in here would name this function's own.
template <typename... Parts>
void LogRunner(int line, const char* method, const Parts&... parts)
{
    CLog::Log("gui", CLog::kError, "TutorialAction.cpp:", line, " [ ", method, " ] ", parts...);
}

}  // namespace

// The signals are registered by raw pointer, so the objects behind them must stay in place while
// the registrations are in use. The int signal carries 1 from LoadTuto and 0 from CloseTuto.
TutorialAction::TutorialAction(const std::string& name, const std::string& tourTitle,
                               std::unique_ptr<ITutorialHost> host, const std::vector<uint32_t>& paramIds,
                               const std::vector<Tutorial>& tutorials, SShared& shared,
                               const std::string& tutorialsFolder, bool hasCategories)
    : ISmartComponentListener(name),
      IViewControlled(shared.generator, paramIds, nullptr),
      mTutorials(tutorials),
      mTourTitle(tourTitle),
      mActionName(name),
      mShared(shared),
      mHost(std::move(host)),
      mTutoLaunched(std::make_unique<boost::signals2::signal<void(int)>>()),
      mTutoLaunchedVoid(std::make_unique<boost::signals2::signal<void()>>()),
      mTutoHelpLaunched(std::make_unique<boost::signals2::signal<void()>>()),
      mTutoClosedVoid(std::make_unique<boost::signals2::signal<void()>>()),
      mTutorialsFolder(tutorialsFolder),
      mHasCategories(hasCategories),
      mBoundIds(paramIds)
{
    // Looked up here and not again in FindWidgets, so the toolbars must be in namedComponents
    // before this object is made. A null toolbar makes IsInToolbar answer false.
    mTopToolbar = FindComponent("Toolbar_BG");
    mBottomToolbar = FindComponent("Toolbar_bottom_BG");
    using namespace DeclarativeUI;
    RegisterSignal<void(int)>("TutoLaunched", e_void_int, mTutoLaunched.get());
    RegisterSignal<void()>("TutoLaunchedVoid", e_void_void, mTutoLaunchedVoid.get());
    RegisterSignal<void()>("TutoHelpLaunched", e_void_void, mTutoHelpLaunched.get());
    RegisterSignal<void()>("TutoClosedVoid", e_void_void, mTutoClosedVoid.get());
    RegisterSlot<void()>("LoadTutoHelp", e_void_void, [this] {
        const int32_t help = FindHelpTutorial();
        // Asking for the help while it is already running changes nothing, so the user is not
        // thrown back to its first step.
        if (help >= 0 && help != mCurrentTutorialIndex)
        {
            CloseTuto();
            LoadTuto(help);
        }
    });
    RegisterSlot<void()>("CloseTutoHelp", e_void_void, [this] {
        const int32_t help = FindHelpTutorial();
        // Without the test for help >= 0, a missing help tutorial (-1) would match the index
        // CloseTuto leaves behind (-1).
        if (help >= 0 && help == mCurrentTutorialIndex)
            CloseTuto();
    });
    RegisterSlot<void()>("CloseTuto", e_void_void, [this] {
        if (mCurrentTutorial)
            CloseTuto();
    });
}

TutorialAction::~TutorialAction()
{
    // The slots capture this, so incoming connections are cut before the members they use are
    // destroyed.
    DisconnectAllIncoming();
}

DeclarativeUI::ISmartComponentListener* TutorialAction::Create(xml_tools::Node* node, const std::string& name, SShared& shared,
                                                IPresetManager* presetManager, int32_t productKind)
{
    return Create(node, name, shared, std::make_unique<PresetManagerTutorialHost>(presetManager), productKind);
}

TutorialAction* TutorialAction::Create(xml_tools::Node* node, const std::string& name, SShared& shared,
                                       std::unique_ptr<ITutorialHost> host, int32_t productKind)
{
    std::string resources = shared.resourcesFolder.empty() ? Resources::GetInstance()->GetResourcesFolder()
                                                            : shared.resourcesFolder;
    if (!resources.empty() && resources.back() != '/')
        resources += '/';
    const std::string folder = resources + kTutorialsSubfolder;
    float start = 0.0f;
    // The preference is written only when none can be read; a stored 0 is kept. The attribute
    // counts by its presence and not its value, so launch-first-time="0" also gives 1.
    if (host && !host->GetPreference(kStartPreference, start))
        host->SetPreference(kStartPreference, node->first_attribute("launch-first-time") ? 1.0f : 0.0f, false);
    const std::string tourTitle =
        std::string("Explore The ") + (productKind == kEffectProductKind ? "Effect" : "Instrument");

    std::vector<Tutorials::TutorialFile> files;
    Tutorials::ListTutorialFiles(folder, files);
    std::vector<Tutorial> tutorials;
    bool hasCategories = false;
    std::vector<uint32_t> ids;
    Tutorials::ReadTutorials(files, tutorials, hasCategories, ids, shared, host ? host->GetPresetsFolder() : "");
    // Repeated ids are dropped, which needs the sort because std::unique only removes neighbours.
    // The action's own id then goes in front, outside that order: 7, 3, 7 with the own id 5
    // becomes 5, 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto own = ParametersAttributes::GetParameterAttribute(node, name, shared, "param");
    if (own.paramId == 0xFFFFFFFFu && shared.missingParamIsZero)
        own.paramId = 0;
    ids.insert(ids.begin(), own.paramId);
    return new TutorialAction(name, tourTitle, std::move(host), ids, tutorials, shared, folder, hasCategories);
}

DeclarativeUI::SmartComponent* TutorialAction::FindComponent(const std::string& name) const
{
    const auto found = mShared.namedComponents.find(name);
    return found == mShared.namedComponents.end() ? nullptr : found->second;
}

// Only the instance with slotIndex 0 throws for a missing widget. In the others the pointer stays
// null, so code that uses mWidgets has to test it first.
void TutorialAction::FindWidgets()
{
    const bool main = mShared.slotIndex == 0;
    const auto require = [main](bool found, const std::string& text) {
        if (!found && main)
            throw CException(text, __FILE__, __LINE__);
    };
    mWidgets = {};
    mWidgets.focus = FindComponent(mActionName + "_Focus");
    mWidgets.focusView = dynamic_cast<Tutorials::ITutoFocusView*>(mWidgets.focus);
    // focus and focusView are either both set or both null. ShowStep relies on this: it tests
    // focus alone and then calls through focusView. list and listView follow the same rule below.
    if (!mWidgets.focusView)
        mWidgets.focus = nullptr;
    require(mWidgets.focus != nullptr, "TutoFocusComponent " + mActionName + "_Focus not found .");
    mWidgets.main = FindComponent(mActionName + "_Main");
    require(mWidgets.main != nullptr, "Tuto_ " + mActionName + " not found .");
    mWidgets.list = FindComponent("Tuto_List");
    mWidgets.listView = dynamic_cast<Tutorials::ITutoListView*>(mWidgets.list);
    if (!mWidgets.listView)
        mWidgets.list = nullptr;
    require(mWidgets.list != nullptr, "Tuto_List not found .");
    mWidgets.textView = dynamic_cast<Tutorials::ITutoTextView*>(FindComponent(mActionName + "_TextDisplay"));
    require(mWidgets.textView != nullptr, "TutoTextDisplay " + mActionName + "_TextDisplay not found.");
    mWidgets.title = FindComponent(mActionName + "_Title");
    require(mWidgets.title != nullptr, "TutoTitle " + mActionName + "_Title not found.");
    mWidgets.viewport = dynamic_cast<Controls::ZoomableComponent*>(FindComponent("Tuto Text Viewport"));
    require(mWidgets.viewport != nullptr, "Tuto Text Viewport from tuto-gui-generated not found.");
}

// FindWidgets comes first because ReloadTutos fills the list widget found there. The animators are
// kept as raw pointers and get their flag from LoadTuto and CloseTuto, so they must not be
// destroyed while a tour can still start or end.
void TutorialAction::onAllGUILoaded()
{
    FindWidgets();
    mAnimators.clear();
    for (const auto& [name, listener] : mShared.namedActions)
        if (auto* animator = dynamic_cast<MultipleStepComponentAnimator*>(listener))
            mAnimators.push_back(animator);
    ReloadTutos(mShared);
    if (mWidgets.focusView)
        mWidgets.focusView->WatchTopLevelComponents();
    OfferFirstStartTour();
}

void TutorialAction::OfferFirstStartTour()
{
    float start = 0.0f;
    // Written as a negated comparison, so that a NaN also counts as no offer.
    if (!mHost || !mHost->GetPreference(kStartPreference, start) || !(start > 0.0f))
        return;
    const std::string popupName = std::string("First Start ") + "MessagePopup";
    auto* popup = dynamic_cast<MessagePopup*>(FindComponent(popupName));
    if (!popup)
        throw std::runtime_error("Mandatory component " + popupName + " not found");
    popup->Reset();
    popup->SetTitle("Welcome");
    popup->SetMessage("Hello! Thank you for installing this Quarvin plugin. Would you like to take a quick tour of "
                      "some of its features?");
    popup->SetButton(
        0, "Yes",
        [this] {
            return RunGuarded("Tour", [this] {
                // The same as the toolbar's Tutorials entry.
                if (auto* toolbar = dynamic_cast<Browser::PresetToolbar*>(FindComponent("ToolbarPreset")))
                {
                    DeclarativeUI::SSignalSlotEntry entry;
                    // The entry holds a pointer to the signal, and any_cast on an address returns
                    // a pointer to what is held, hence the two dereferences. A held type that
                    // differs gives null, and the click then does nothing.
                    if (toolbar->GetSignal("TutoClicked", entry))
                        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))
                            (**signal)();
                }
            });
        },
        true, true);
    popup->SetButton(1, "No", [] { return true; }, true, true);
    DeclarativeUI::SmartComponent* ancestor = nullptr;
    for (auto* parent = popup->getParentComponent(); parent && !ancestor; parent = parent->getParentComponent())
        ancestor = dynamic_cast<DeclarativeUI::SmartComponent*>(parent);
    // Without a SmartComponent above the popup nothing opens and the preference stays set, so the
    // offer is still due the next time.
    if (!ancestor)
        return;
    // Cleared before the popup opens, so the question is not repeated whichever way the user
    // answers.
    mHost->SetPreference(kStartPreference, 0.0f, true);
    popup->OpenComponent({});
    // Centres the popup: an ancestor 800 wide and a popup 300 wide give x = 250.
    const int x = (ancestor->getWidth() - popup->getWidth()) / 2;
    const int y = (ancestor->getHeight() - popup->getHeight()) / 2;
    popup->setBounds(x, y, popup->getWidth(), popup->getHeight());
    ancestor->SetRelativeChildBounds(popup, x, y, popup->getWidth(), popup->getHeight());
}

// Everything is read into locals first and replaces the members only when no file was refused. The
// parameter ids end up in dropped and go no further: the set given to IViewControlled at
// construction stays.
void TutorialAction::ReloadTutos(SShared& shared)
{
    std::vector<Tutorials::TutorialFile> files;
    Tutorials::ListTutorialFiles(mTutorialsFolder, files);
    std::vector<Tutorial> tutorials;
    bool hasCategories = false;
    std::vector<uint32_t> dropped;
    std::vector<std::string> refused;
    try
    {
        refused = Tutorials::ReadTutorials(files, tutorials, hasCategories, dropped, shared,
                                           mHost ? mHost->GetPresetsFolder() : "");
    }
    catch (const std::exception& e)
    {
        // An exception is recorded as one more refusal, so both kinds of failure leave through the
        // same exit below.
        refused.push_back(e.what());
    }
    // A file with a fault refuses the whole reload: the list and the running
    // tour stay as they were.
    if (!refused.empty())
    {
        LogRunner(__LINE__, "ReloadTutos", "Tutorials not reloaded: ", refused.front());
        return;
    }
    // The running tutorial is found again by its place in the new list, or
    // closed when the list no longer reaches it.
    const std::string runningName = mCurrentTutorial ? mCurrentTutorial->mName : std::string();
    // The pointer refers to an element of mTutorials, which the next assignment replaces. It is
    // still null if CloseTuto is called below, so the closing step is skipped in that case.
    mCurrentTutorial = nullptr;
    mTutorials = std::move(tutorials);
    mHasCategories = hasCategories;
    if (mCurrentTutorialIndex >= 0)
    {
        // Place and name must both match: a tour running at 2 is closed if its tutorial has moved
        // to 3. A tour that goes on keeps the steps copied at launch, so edited steps appear only
        // when it is launched again.
        if (static_cast<std::size_t>(mCurrentTutorialIndex) < mTutorials.size() &&
            mTutorials[static_cast<std::size_t>(mCurrentTutorialIndex)].mName == runningName)
            mCurrentTutorial = &mTutorials[static_cast<std::size_t>(mCurrentTutorialIndex)];
        else
            CloseTuto();
    }
    FillTutorialList();
}

void TutorialAction::FillTutorialList()
{
    if (!mWidgets.listView)
        return;
    for (const auto& [category, names] : GetTutosByCategory())
        mWidgets.listView->FillCategory(category, names, true);
    mWidgets.listView->LayoutList();
}

std::vector<std::string> TutorialAction::GetTutoNames() const
{
    std::vector<std::string> names;
    for (const auto& tutorial : mTutorials)
        names.push_back(tutorial.mName);
    return names;
}

// Among equal names the first wins. An unknown name gives -1, which LoadTuto turns down.
int32_t TutorialAction::GetTutoIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mName == name)
            return static_cast<int32_t>(i);
    return -1;
}

std::vector<std::pair<std::string, std::vector<std::string>>> TutorialAction::GetTutosByCategory() const
{
    return Tutorials::ByCategory(mTutorials);
}

void TutorialAction::LaunchTutoByName(const std::string& name)
{
    ShouldOverrideCurrentPresetAndLoadTuto(GetTutoIndex(name));
}

// Launches at once only when the preset is unmodified or there is no host to ask. Otherwise it
// returns with the popup open, and the launch happens later in the Ok callback.
void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(int32_t index)
{
    if (!mHost || !mHost->IsPresetModified())
    {
        // CloseTuto runs before the index is checked, so a name that was not found still ends the
        // running tour.
        CloseTuto();
        LoadTuto(index);
        return;
    }
    auto* library = dynamic_cast<Button*>(FindComponent("Toolbar_Preset_Lib"));
    auto* popup = dynamic_cast<MessagePopup*>(FindComponent("MessagePopup"));
    if (!popup)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    popup->Reset();
    popup->SetTitle("Warning");
    popup->mKeepOpenOnOtherClicks = true;
    popup->SetMessage("Launching tutorial will override your current preset. Make sure you have saved your "
                      "modifications before continuing.");
    // The answer comes after this method has returned, and the button may be gone by then; the
    // SafePointer turns null in that case.
    juce::Component::SafePointer<Button> safeLibrary(library);
    popup->SetButton(
        0, "Ok",
        [this, safeLibrary, index] {
            return RunGuarded("Launch tutorial", [&] {
                if (safeLibrary)
                    safeLibrary->SetToggleState(false);
                CloseTuto();
                LoadTuto(index);
            });
        },
        true, true);
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->OpenComponent({});
}

// Reporting can itself throw, and an exception leaving a noexcept function ends the process, so
// the handler below swallows it. The log entry is written first and does not depend on the popup
// being there.
void TutorialAction::ShowFailure(const std::string& what, const std::string& error) noexcept
{
    try
    {
        LogRunner(__LINE__, what.c_str(), "Tutorials - ", what, " failed: ", error);
        if (auto* popup = dynamic_cast<MessagePopup*>(FindComponent("MessagePopup")))
        {
            popup->Reset();
            popup->SetTitle("Error");
            popup->SetMessage(what + " failed: " + error);
            popup->SetButton(0, "Ok", {}, true, true);
            popup->OpenComponent({});
        }
    }
    catch (...)
    {
    }
}

int32_t TutorialAction::FindHelpTutorial() const
{
    if (mTutorials.empty())
        return -1;
    return GetTutoIndex(mHelpTutorialName);
}

void TutorialAction::SetUndoEnabled(bool enabled)
{
    if (mHost)
        mHost->SetUndoEnabled(enabled);
}

// Prepares the state, loads the preset, shows the widgets and then the first step. The launch
// signals go out before mCurrentTutorial changes, so a slot run by them does not see the new tour
// yet.
bool TutorialAction::LoadTuto(int32_t index)
{
    // A name no tutorial has arrives as -1: nothing to launch.
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
        return false;
    (*mTutoLaunched)(1);
    (*mTutoLaunchedVoid)();
    for (auto* animator : mAnimators)
        animator->mTutorialRunning = true;
    mCurrentTutorial = &mTutorials[static_cast<std::size_t>(index)];
    mCurrentTutorialIndex = index;
    // This is a copy, so a reload that replaces the list does not take away the step mCurrentStep
    // points at.
    mCurrentSteps = mCurrentTutorial->mSteps;
    // A null step tells ShowStep to begin at index 0 instead of moving on from mCurrentStepIndex.
    mCurrentStep = nullptr;
    mCurrentStepIndex = 0;
    if (FindHelpTutorial() == index)
        (*mTutoHelpLaunched)();
    if (!mCurrentTutorial->mLaunchPreset.empty())
    {
        // A missing browser controller throws, while a preset that does not load returns false, so
        // callers have to expect both.
        if (!mHost || !mHost->HasPresetBrowserController())
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        if (!mHost->LoadPreset(mCurrentTutorial->mLaunchPreset))
        {
            LogRunner(__LINE__, "LoadTuto", "Tutorials - [LoadTuto] Couldn't load preset ",
                      mCurrentTutorial->mLaunchPreset);
            return false;
        }
    }
    if (mWidgets.main && mWidgets.focus && mWidgets.list && mWidgets.title)
    {
        mWidgets.focus->setVisible(true);
        mWidgets.focus->setWantsKeyboardFocus(true);
        mWidgets.main->setVisible(true);
        mWidgets.title->SetText(GetTutoDisplayName(*mCurrentTutorial));
        mWidgets.title->repaint();
    }
    // Has to come before ShowStep: a tutorial without steps is closed in there, which enables undo
    // again. In the other order undo would stay off with no tour running.
    SetUndoEnabled(false);
    return ShowStep(1);
}

// A tutorial in the routing help category is shown under its first step's title, if that has one;
// otherwise the display name is derived from mName.
std::string TutorialAction::GetTutoDisplayName(const Tutorial& tutorial) const
{
    if (tutorial.mCategory == Tutorials::kRoutingHelpCategory && !tutorial.mSteps.empty() &&
        !tutorial.mSteps.front().mContent.mTitle.empty())
        return tutorial.mSteps.front().mContent.mTitle;
    return Tutorials::DisplayName(tutorial.mName);
}

// A name that is not in the list still gets a display form, made from the name alone.
std::string TutorialAction::GetTutoDisplayName(const std::string& name) const
{
    const int32_t index = GetTutoIndex(name);
    if (index >= 0 && static_cast<std::size_t>(index) < mTutorials.size())
        return GetTutoDisplayName(mTutorials[static_cast<std::size_t>(index)]);
    return Tutorials::DisplayName(name);
}

// A direction of 1 goes forward and any other value goes back. Running past either end closes the
// tour and returns CloseTuto's result, so true does not mean that a step is showing.
bool TutorialAction::ShowStep(int32_t direction)
{
    if (!mWidgets.focus || !mWidgets.main || !mWidgets.list || !mWidgets.viewport)
        return false;
    mWidgets.viewport->SetViewPosition(0, 0);
    mWidgets.focusView->CloseOpenTopLevelComponents();
    if (mCurrentSteps.empty())
        return CloseTuto();
    // The index is unsigned, so going back from 0 wraps to a huge value and the one range test
    // below catches both ends. With 3 steps, forward from 2 gives 3, which closes the tour as
    // well.
    const uint64_t index = mCurrentStep == nullptr ? 0 : direction == 1 ? mCurrentStepIndex + 1 : mCurrentStepIndex - 1;
    mCurrentStepIndex = index;
    if (index >= mCurrentSteps.size())
        return CloseTuto();
    mCurrentStep = &mCurrentSteps[index];
    mWidgets.listView->SetNextLabel(index + 1 == mCurrentSteps.size());
    // The action runs before the components are looked up and focused, so what it changes in the
    // interface is already in place for them.
    if (!ExecuteAction(mCurrentStep))
        return false;
    const StepContent& content = mCurrentStep->mContent;
    // Zones are passed on for every step shown, even when there are none, unlike the components,
    // which are only set when the step names some.
    mWidgets.focusView->SetZoneRects(content.mZones);
    if (!content.mComponents.empty())
    {
        std::vector<DeclarativeUI::SmartComponent*> components;
        std::size_t start = 0;
        while (true)
        {
            // "Knob;Fader" gives end = 4 and "Knob", then start = 5, where no further separator is
            // found and the rest, "Fader", is the last name. Names without a component are left
            // out.
            const auto end = content.mComponents.find(';', start);
            const std::string name = content.mComponents.substr(start, end == std::string::npos ? end : end - start);
            if (auto* component = FindComponent(name))
                components.push_back(component);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        bool toolbarFree = true;
        for (auto* component : components)
        {
            // One component inside a toolbar settles the flag, so the others need no check.
            if (!toolbarFree)
                break;
            // The flag stays true whenever the interface has no bottom toolbar.
            if (mBottomToolbar && (IsInToolbar(component, mTopToolbar) || IsInToolbar(component, mBottomToolbar)))
                toolbarFree = false;
        }
        mWidgets.focusView->SetFocusComponents(components, toolbarFree);
    }
    // The next button shows only for the condition that waits for it. The back button is hidden on
    // the first step, where going back would close the tour.
    mWidgets.listView->SetNextVisible(content.mCondition == Tutorials::kNextButton);
    mWidgets.listView->SetPrevVisible(index != 0);
    // The box is hidden while the text is exchanged and shown again afterwards.
    mWidgets.listView->SetStepBoxVisible(false);
    if (mWidgets.textView)
        mWidgets.textView->SetContent(content.mSubsteps);
    mWidgets.listView->SetStepBoxVisible(true);
    // Counted from 1 for the reader: index 0 of 5 steps shows "1/5".
    mWidgets.listView->SetStepsText(std::to_string(index + 1) + "/" + std::to_string(mCurrentSteps.size()));
    return true;
}

// Walks up from the component itself, so a toolbar counts as being inside itself. A null toolbar
// contains nothing.
bool TutorialAction::IsInToolbar(DeclarativeUI::SmartComponent* component,
                                 DeclarativeUI::SmartComponent* toolbar) const
{
    if (!toolbar)
        return false;
    for (juce::Component* c = component; c; c = c->getParentComponent())
        if (c == toolbar)
            return true;
    return false;
}

// Also called with no tour running, as before a launch: the closing step is then skipped, but the
// signals are sent and the widgets hidden all the same.
bool TutorialAction::CloseTuto()
{
    // A closing step that fails stops here, before any change: the tour stays current, its widgets
    // stay up and undo is not enabled again.
    if (mCurrentTutorial && !ExecuteAction(&mCurrentTutorial->mCloseStep))
    {
        LogRunner(__LINE__, "CloseTuto", "Tutorials - [CloseTuto] Couldn't close tutorial");
        return false;
    }
    SetUndoEnabled(true);
    (*mTutoLaunched)(0);
    (*mTutoClosedVoid)();
    for (auto* animator : mAnimators)
        animator->mTutorialRunning = false;
    // The pointer refers into mCurrentSteps, so it is reset along with them and ShowStep cannot
    // start from a removed step.
    mCurrentStep = nullptr;
    mCurrentSteps.clear();
    if (mWidgets.main && mWidgets.focus)
    {
        mWidgets.focus->setVisible(false);
        mWidgets.main->setVisible(false);
        mWidgets.focus->setWantsKeyboardFocus(false);
    }
    // A step without components keeps the previous step's; the next tour starts without this one's.
    if (mWidgets.focusView)
        mWidgets.focusView->SetFocusComponents({}, true);
    // Reset after the signals, so slots called by them still find the ending tour in place.
    mCurrentTutorial = nullptr;
    mCurrentTutorialIndex = -1;
    return true;
}

// An index out of range gives the first tutorial, so the list must not be empty: front() on an
// empty vector is undefined. The reference holds only until ReloadTutos replaces the list.
const TutorialAction::Tutorial& TutorialAction::GetTutorial(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
        return mTutorials.front();
    return mTutorials[static_cast<std::size_t>(index)];
}

// Paths are compared as plain text, so "a/b.xml" and "a//b.xml" are different. The caller has to
// pass the path in the form in which it was listed.
int32_t TutorialAction::GetTutorialIndexFromPath(const std::string& path) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mPath == path)
            return static_cast<int32_t>(i);
    return -1;
}

// Path first, name second, in list order: the form ExportAllTutorials takes. The strings are
// copies and stay valid after a reload.
std::vector<std::pair<std::string, std::string>> TutorialAction::GetTutorialPathsAndNames() const
{
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& tutorial : mTutorials)
        list.emplace_back(tutorial.mPath, tutorial.mName);
    return list;
}

}  // namespace Quarvin::JuceQuarvinLib
