#pragma once
// The browse tree of a hardware controller: categories (instruments, types
// and their subtypes, the library with its banks) above lists of presets.
// An encoder turn moves the highlight, a press enters the highlighted item,
// back goes up; every step yields the two lines of the controller's display.
// Nodes may stand for buttons of the browser panel; without a panel they
// have none. Message thread only.

#include "PresetDB/PresetQuery.h"
#include "Preset/PresetData.h"
#include "VST3/MessageThread.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;
class PresetBrowserModel;
class SmartFilledController;

// The browser's view as the hardware side sees it.
class IHardwareBrowserView
{
public:
    virtual ~IHardwareBrowserView() = default;
    virtual void OnSpeechSettingsEntered() = 0;
    virtual void OnSpeechSettingsLeft() = 0;
    // While an overlay panel shows, hardware browsing is ignored.
    virtual bool ShowsOverlay() const { return false; }
};

// What the plug-in controller's hardware handler keeps between its calls.
struct HardwareBrowseState
{
    bool mHardwareBrowsing = false;
    bool mValidateHeld = false;
    // The select buttons of the live part and the two parts.
    std::array<bool, 3> mPartSelect{};
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    // Three exclusive list modes of the browser's view.
    std::array<bool, 3> mListModes{};
    bool mTextToSpeech = false;
};

// A panel button that stands for a node.
class IBrowseNodeView
{
public:
    virtual ~IBrowseNodeView() = default;
    virtual void SetBrowseMark(bool marked) = 0;
    virtual bool IsOn() const = 0;
    // A press and release, as the mouse would give.
    virtual void Click() = 0;
    virtual void HoverEnter() = 0;
    virtual void HoverExit() = 0;
};

enum BrowseNodeKind : int
{
    kInstrumentsNode = 0,
    kTypesNode = 1,
    kSubtypesNode = 2,
    kBanksNode = 3,
    kPresetListNode = 4,
    kLibraryNode = 5,
    kMyPresetsNode = 6,
    kRecentlyPlayedNode = 7,
    kLikedNode = 8,
    kPlaylistsNode = 9,
    kPlaylistNode = 10,
};

struct BrowseTreeNode
{
    // For the node that stands for a filter's items: the item last entered.
    std::string mName;
    SmartFilledController* mFilter = nullptr;
    BrowseTreeNode* mParent = nullptr;
    std::vector<std::unique_ptr<BrowseTreeNode>> mChildren;
    int mKind = kPresetListNode;
    IBrowseNodeView* mView = nullptr;
    // The highlighted item; -1 none.
    int mIndex = 0;
    // The items are the filter's; the single child stands for any of them.
    bool mItemsFromFilter = false;
    bool mResetIndexOnEnter = true;
    // 1: enter on when the filter has exactly one item; 2: at most one.
    int mAutoEnter = 0;

    bool HasItems() const { return !mChildren.empty(); }
    int ItemCount() const;
    // Empty outside the items.
    std::string ItemName(int index) const;
};

struct SBrowseDisplay
{
    std::string mLine1;
    std::string mLine2;
    bool mIsCurrent = false;
};

class BrowseTree
{
public:
    // Reasons handed to the browse-position hook.
    static constexpr int kReasonEnter = 1;
    static constexpr int kReasonStep = 2;
    static constexpr int kReasonUp = 3;
    // A knob fraction worth one step.
    static constexpr float kStepFraction = 0.55f;
    static constexpr int kPendingLoadMs = 10;
    // The pending load of a slow encoder step.
    static constexpr int kSlowPendingLoadMs = 1000;
    // Instrument ids from this one on have no display name.
    static constexpr int64_t kFirstUnnamedInstrument = 77;
    // The option set while hardware browsing is active.
    static constexpr int kBrowsingOption = 7;

    // What the tree asks of the controller, the panel and the hardware;
    // every entry may be empty.
    struct Services
    {
        // The panel button of a node, by the node's name ("Types", "My Banks" ...).
        std::function<IBrowseNodeView*(const std::string&)> mPanelView;
        std::function<void(const std::string&)> mSpeak;
        // What speech says before the next spoken text.
        std::function<void(const std::string&)> mSetSpeechPrefix;
        std::function<void(int reason)> mBrowsePositionChanged;
        std::function<void()> mSelectionChanged;
        std::function<void()> mCloseAllPanels;
        std::function<void()> mUpdateActiveFilters;
        // Kind 6, 7 or 8: that library mode on, the others off.
        std::function<void(int kind)> mEnterLibraryMode;
        std::function<void()> mLeaveLibraryModes;
        // The name of the preset the preset manager holds as current.
        std::function<std::string()> mCurrentPresetName;
        // The preset manager's hardware side.
        std::function<void(const std::string&)> mSendHardwareDisplay;
        std::function<void(int)> mSetHardwareBrowsingValue;
        std::function<void(int)> mSetHardwareCategoryValue;
        // The root was entered (the panel's signals).
        std::function<void()> mRootEntered;
        // The playlists; null while there are none.
        std::function<PlaylistController*()> mPlaylists;
        // Whether the live playlist list is shown: the hardware then steps through it.
        std::function<bool()> mPlaylistListShown;
        // The project list of the playlists nodes (kinds 9 and 10): its
        // highlight, and opening a project by index and name.
        std::function<void(int)> mHighlightProject;
        std::function<void(int, const std::string&)> mOpenProject;
        // The projects the playlists section offers (empty while there are no playlists).
        std::function<std::vector<std::string>()> mProjectNames;
        // The browser panel's reaction to a changed result list.
        std::function<void()> mResultListChanged;
    };

    BrowseTree(PresetBrowserModel& model, Services services);
    virtual ~BrowseTree();
    BrowseTree(const BrowseTree&) = delete;
    BrowseTree& operator=(const BrowseTree&) = delete;

    // Rebuilds the nodes under the root. Browsing ends first, so that the
    // position never refers to a destroyed node.
    void BuildBrowseTree();
    const BrowseTreeNode& GetRoot() const { return mRoot; }
    // The project list hangs its playlist nodes (kinds 9 and 10) here.
    BrowseTreeNode& GetRoot() { return mRoot; }
    static constexpr const char* kPlaylistSectionName = "My Playlist";
    // A last top-level section "My Playlist" (kind 9) with one node per
    // project (kind 10), unless it is there already or there is no project.
    void AddPlaylistSection(const std::vector<std::string>& projectNames);
    BrowseTreeNode* AddBrowseNode(BrowseTreeNode& parent, const std::string& name, int kind,
                                  SmartFilledController* filter, IBrowseNodeView* view);
    BrowseTreeNode* AddBrowseItemChild(BrowseTreeNode& parent, int kind, int autoEnter, SmartFilledController* filter,
                                       IBrowseNodeView* view);
    const BrowseTreeNode* GetCurrentNode() const { return mCurrentNode; }

    // ---- the hardware's operations
    SBrowseDisplay BrowseTurn(int steps, float fraction);
    SBrowseDisplay BrowseEnter(bool apply);
    SBrowseDisplay BrowseStart();
    SBrowseDisplay BrowseBack();
    std::pair<std::string, std::string> BrowseEnd(bool notify);
    SBrowseDisplay GetBrowseDisplay();
    // Speaks the display's first line after "Browsing <list>, ", with the
    // number of presets on a list of presets.
    void AnnounceBrowsingPosition(const SBrowseDisplay& display);
    bool SelectPreviousPreset(bool stepPresets);
    bool SelectNextPreset(bool stepPresets);
    bool SelectCategory(int active, int pressed);
    // Starts the pending load, or cancels it when it is waiting; in playlist
    // mode the highlighted playlist entry becomes current.
    void LoadHighlighted();
    // Up (0xF700) and down (0xF701) step the current playlist entry; false
    // for other keys and without a current entry.
    bool HandlePlaylistKey(int key);
    bool IsPlaylistMode() const;
    // The library may be browsed while a playlist is shown.
    virtual bool CanBrowseLibraryInPlaylistMode() const { return true; }
    // The playlist of the current entry and the entry's file name ("No preset" for a header).
    static std::pair<std::string, std::string> GetPlaylistDisplayNames(const PlaylistController& playlists);
    bool IsPendingLoadWaiting() const;
    // What the pending-load timer does when it fires.
    void LoadPending();
    // The preset encoder: steps the pending row, then starts the pending
    // load (10 ms when fast, else 1000 ms) or cancels it when it waits.
    void StepSelection(int steps, bool fast);
    void StopPendingLoad();
    // Tests drive the pending load themselves (LoadPending) instead of a
    // timer firing on the message thread.
    void SetManualPendingTimer(bool manual) { mManualTimer = manual; }
    // After a preset load: the loaded row is the one stepping starts from.
    void NotifyPresetLoaded();
    // Refilters and refreshes the result list.
    void RefreshResults();
    void NotifyResultListChanged();

    // ---- the hardware handler's state and the view it talks to
    HardwareBrowseState& GetState() { return mState; }
    void AttachView(IHardwareBrowserView* view) { mView = view; }
    IHardwareBrowserView* GetView() const { return mView; }
    bool IsSetupRunning() const;
    // The set-up runs or the view shows an overlay: hardware actions wait.
    bool IsBusy() const;
    bool IsListModeActive() const;

    // ---- the tree's steps
    void MoveBrowseHighlight(int steps, bool applyOnRoot);
    BrowseTreeNode* EnterBrowseItem(int reason, bool apply);
    void BrowseUp();
    void UpdateBrowseHighlight();
    void ActivateNodeView(BrowseTreeNode* node);
    void ApplyBrowseFilterItem();

    // ---- rows
    // Steps the pending row through the result rows, wrapping, past rows
    // whose instrument has no name; its instrument's and preset's names.
    // A fraction adds to the remainder as a turn's does.
    std::pair<std::string, std::string> MoveSelection(int steps, float fraction = 0.f);
    std::pair<std::string, std::string> GetRowNames(int index);
    int FindPresetRow(const PresetDataId& preset, int hint) const;
    int GetPendingIndex() const { return mPendingIndex; }

    // ---- display texts
    virtual std::string GetPresetWord() const { return "Preset"; }
    std::string GetPresetDisplayText(const std::string& name) const;
    std::string GetLoadedPresetDisplayText() const;

    // ---- options and state
    bool IsHardwareBrowsing() const { return mOptions[kBrowsingOption]; }
    bool IsBrowsingPresetList() const;
    // Options 0, 1 and 5; other numbers read false and set nothing.
    bool GetOption(int which) const;
    void SetOption(int which, bool value);
    // 0, 1 and 2 set options 4, 2 and 3.
    void SetBrowseOption(int which, bool value);
    void SetBrowseTreeFlag(bool flag) { mBrowseTreeFlag = flag; }
    bool GetBrowseTreeFlag() const { return mBrowseTreeFlag; }
    float GetStepRemainder() const { return mStepRemainder; }
    // Adds the fraction; a remainder past +-0.55 is worth one more step.
    int AccumulateSteps(int steps, float fraction);

private:
    // The pending load, caught and logged.
    void FirePendingLoad();
    IBrowseNodeView* PanelView(const std::string& name) const;
    void ApplyFilterItemOf(const BrowseTreeNode& node);
    // Starts the pending load, or cancels it when it waits.
    void StartOrCancelPendingLoad(int ms);
    void SendDisplay(const SBrowseDisplay& display);
    void PositionChanged(int reason);
    bool StepPresetList(int direction, bool stepPresets);
    PlaylistController* Playlists() const;
    SBrowseDisplay PlaylistDisplay() const;
    // The first preset row of the nearest playlist with presets after (direction 1)
    // or before (-1) the playlist of the row; -1 when none.
    static int FirstRowOfNeighbourPlaylist(const PlaylistController& playlists, int row, int direction);
    // From the current row one preset row on: headers passed over become current.
    static bool StepPlaylistEntry(PlaylistController& playlists, int direction);
    bool StepPlaylist(int direction, bool stepPresets);

    PresetBrowserModel& mModel;
    Services mServices;
    BrowseTreeNode mRoot;
    BrowseTreeNode* mCurrentNode = nullptr;
    bool mBrowseTreeFlag = false;
    float mStepRemainder = 0.f;
    std::array<bool, 8> mOptions{};
    int mPendingIndex = -1;
    HardwareBrowseState mState;
    IHardwareBrowserView* mView = nullptr;
    bool mManualTimer = false;
    bool mManualWaiting = false;
    // The wait before a hardware-chosen preset loads runs without an editor:
    // on the message thread's own timer, since JUCE's timer thread, once
    // started, wakes ten times a second for as long as the process lives.
    // Last, so that it stops before anything its callback uses goes.
    WrapperLib::MessageThreadTimer mPendingTimer{[this] { FirePendingLoad(); }};
};

} // namespace Quarvin::JuceQuarvinLib
