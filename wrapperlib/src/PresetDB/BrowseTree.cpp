/*
 * Lets hardware controls browse the preset library as a tree whose levels come from the model's
 * filters, and steps through playlists instead while a playlist list is shown. A turn, enter or
 * back moves mCurrentNode, applies the item chosen on the way to the model's filters, and returns
 * two display lines: the item and the level it belongs to. At a preset list, MoveSelection notes
 * the chosen row in mPendingIndex, a timer delays the load, LoadPending hands the row to the
 * model, and NotifyPresetLoaded clears the note. BuildBrowseTree has to run before browsing,
 * because moves and entries assume that the root has children.
 */
#include "PresetDB/BrowseTree.h"

#include "Preset/PresetInstruments.h"
#include "PresetDB/FilterControllers.h"
#include "PresetDB/IPresetListStepper.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/HardwareDisplayText.h"
#include "VST3/MessageThread.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// ApplyFilterItemOf selects nothing for this item when the filter offers it as its "All" entry.
constexpr const char* kAllItem = "All";
// The hardware's category buttons 1 to 8.
constexpr std::array<const char*, 8> kCategoryTypes = {"Piano", "Electric Piano", "Organ",    "Pad",
                                                       "Bass",  "Synth Lead",     "Sequence", "Keys"};
// SelectCategory sets this one in the variations filter for category 9, whereas categories 1 to 8
// go to the types filter.
constexpr const char* kCategoryVariation = "Multi";
// The key codes of the up and down arrows.
constexpr int kPlaylistKeyUp = 0xF700;
constexpr int kPlaylistKeyDown = 0xF701;
} // namespace

// ---- nodes

int BrowseTreeNode::ItemCount() const
{
    // A level is listed either from its filter or from its child nodes. In the first case its one
    // child stands for whichever item is entered, so the number of children says nothing about the
    // number of items.
    if (mItemsFromFilter)
        return mFilter != nullptr ? mFilter->GetItemCount() : 0;
    return static_cast<int>(mChildren.size());
}

std::string BrowseTreeNode::ItemName(int index) const
{
    // The range check also covers a missing filter: ItemCount is then 0, every index is refused,
    // and mFilter is not dereferenced below.
    if (index < 0 || index >= ItemCount())
        return {};
    if (mItemsFromFilter)
        return mFilter->GetItemName(index);
    return mChildren[static_cast<size_t>(index)]->mName;
}

BrowseTree::BrowseTree(PresetBrowserModel& model, Services services)
    : mModel(model), mServices(std::move(services))
{
    mRoot.mName = "Root";
    mRoot.mKind = kPresetListNode;
}

BrowseTree::~BrowseTree()
{
    // Ends a waiting load before the members it would use are destroyed.
    mPendingTimer.Stop();
}

IBrowseNodeView* BrowseTree::PanelView(const std::string& name) const
{
    return mServices.mPanelView ? mServices.mPanelView(name) : nullptr;
}

// The returned pointer stays valid when the parent gains more children, since the vector holds
// unique_ptrs and only those move when it grows. The parent owns the node; the filter, the view
// and mParent are plain pointers that are not owned here.
BrowseTreeNode* BrowseTree::AddBrowseNode(BrowseTreeNode& parent, const std::string& name, int kind,
                                          SmartFilledController* filter, IBrowseNodeView* view)
{
    auto node = std::make_unique<BrowseTreeNode>();
    node->mName = name;
    node->mKind = kind;
    node->mFilter = filter;
    node->mView = view;
    node->mParent = &parent;
    parent.mChildren.push_back(std::move(node));
    return parent.mChildren.back().get();
}

// Turns the parent into a level listed from its filter, with this child as the shared target of
// all its items. autoEnter is stored on the parent, because it is the parent that gets skipped
// when it has too few items. The parent needs a filter of its own, as MoveBrowseHighlight uses it
// unchecked.
BrowseTreeNode* BrowseTree::AddBrowseItemChild(BrowseTreeNode& parent, int kind, int autoEnter,
                                               SmartFilledController* filter, IBrowseNodeView* view)
{
    parent.mItemsFromFilter = true;
    parent.mAutoEnter = autoEnter;
    return AddBrowseNode(parent, {}, kind, filter, view);
}

// Rebuilds all nodes, so node pointers taken earlier are invalid afterwards. A position inside the
// tree is dropped and hardware browsing switched off, while a position on the root survives
// because mRoot itself is a member.
void BrowseTree::BuildBrowseTree()
{
    // The position must never point into the nodes about to go.
    if (mCurrentNode != nullptr && mCurrentNode != &mRoot)
    {
        mCurrentNode = nullptr;
        mOptions[kBrowsingOption] = false;
    }
    mRoot.mChildren.clear();
    mRoot.mItemsFromFilter = false;

    SmartFilledController& variations = mModel.GetFilter(FilterKind::kVariations);
    if (variations.IsEnabled())
    {
        BrowseTreeNode* node =
            AddBrowseNode(mRoot, "Instruments", kInstrumentsNode, &variations, PanelView("Instruments"));
        AddBrowseItemChild(*node, kPresetListNode, 0, &variations, nullptr);
    }
    SmartFilledController& types = mModel.GetFilter(FilterKind::kTypes);
    if (types.IsEnabled())
    {
        IBrowseNodeView* typesView = PanelView("Types");
        BrowseTreeNode* node = AddBrowseNode(mRoot, "Types", kTypesNode, &types, typesView);
        SmartFilledController& subtypes = mModel.GetFilter(FilterKind::kSubtypes);
        // Both levels share the "Types" view, so moving from types to subtypes stays in the same
        // panel. The 2 on the next call makes the subtypes level skip itself when it has at most
        // one item.
        BrowseTreeNode* subtypesNode = AddBrowseItemChild(*node, kSubtypesNode, 0, &subtypes, typesView);
        AddBrowseItemChild(*subtypesNode, kPresetListNode, 2, &subtypes, nullptr);
    }
    BrowseTreeNode* library = AddBrowseNode(mRoot, "My Library", kLibraryNode, nullptr, nullptr);
    AddBrowseNode(*library, "Recently Played", kRecentlyPlayedNode, nullptr, PanelView("Recently Played"));
    AddBrowseNode(*library, "Liked Sounds", kLikedNode, nullptr, PanelView("Liked Sounds"));
    AddBrowseNode(*library, "My Presets", kMyPresetsNode, nullptr, PanelView("My Presets"));
    SmartFilledController& packs = mModel.GetFilter(FilterKind::kPacks);
    if (packs.IsEnabled())
    {
        BrowseTreeNode* banks = AddBrowseNode(*library, "My Banks", kBanksNode, &packs, PanelView("My Banks"));
        AddBrowseItemChild(*banks, kPresetListNode, 0, &packs, nullptr);
    }
    // The projects stay offered through a rebuild (a panel coming or going).
    if (mServices.mProjectNames)
        AddPlaylistSection(mServices.mProjectNames());
}

void BrowseTree::AddPlaylistSection(const std::vector<std::string>& projectNames)
{
    // Only the last child of the root is checked, which is enough as long as this section is added
    // last. A second call leaves the existing section as it is, even with other names; new names
    // need a rebuild.
    if (projectNames.empty() || (!mRoot.mChildren.empty() && mRoot.mChildren.back()->mName == kPlaylistSectionName))
        return;
    BrowseTreeNode* section = AddBrowseNode(mRoot, kPlaylistSectionName, kPlaylistsNode, nullptr, nullptr);
    for (const std::string& name : projectNames)
        AddBrowseNode(*section, name, kPlaylistNode, nullptr, nullptr);
}

// ---- highlight

void BrowseTree::UpdateBrowseHighlight()
{
    // Without a position there is nothing to mark, which lets BrowseUp call this after stepping
    // above the root.
    BrowseTreeNode* node = mCurrentNode;
    if (node == nullptr)
        return;
    if (node->mFilter != nullptr)
        node->mFilter->SetHighlightedIndex(node->mIndex, true);
    // Items from a filter share one view, that of the single child, so the view is marked as a
    // whole and the filter shows which item is highlighted. front() relies on AddBrowseItemChild
    // having added that child.
    if (node->mItemsFromFilter)
    {
        if (IBrowseNodeView* view = node->mChildren.front()->mView)
        {
            view->SetBrowseMark(true);
            view->HoverEnter();
        }
        return;
    }
    for (size_t i = 0; i < node->mChildren.size(); ++i)
    {
        IBrowseNodeView* view = node->mChildren[i]->mView;
        if (view == nullptr)
            continue;
        // An index of -1 matches no child, so callers set it before a redraw to take the marks off
        // all the children's views.
        const bool highlighted = static_cast<int>(i) == node->mIndex;
        view->SetBrowseMark(highlighted);
        if (highlighted)
            view->HoverEnter();
        else
            view->HoverExit();
    }
    if (node->mKind == kPlaylistsNode && mServices.mHighlightProject)
        mServices.mHighlightProject(node->mIndex);
}

// Clicks the node's view unless it is already on, so that a repeated call does not click again.
// The browse mark is set only around the click and is gone afterwards; callers that want it shown
// call UpdateBrowseHighlight next, not before.
void BrowseTree::ActivateNodeView(BrowseTreeNode* node)
{
    if (node == nullptr || node->mView == nullptr || node->mView->IsOn())
        return;
    node->mView->SetBrowseMark(true);
    node->mView->Click();
    node->mView->SetBrowseMark(false);
}

// Turns fine encoder movement into whole steps by summing fractions in mStepRemainder until
// kStepFraction is reached in either direction. At most one step is added per call, and a whole 1
// is taken off rather than the threshold, so the rest carries over to the next call. Code that
// starts a new movement resets the remainder, or an old fraction would count towards it.
int BrowseTree::AccumulateSteps(int steps, float fraction)
{
    // A NaN added once would stay in the remainder and stop every later fraction from counting.
    if (!std::isfinite(fraction))
        fraction = 0.f;
    mStepRemainder += fraction;
    if (mStepRemainder >= kStepFraction)
    {
        mStepRemainder -= 1.f;
        ++steps;
    }
    else if (mStepRemainder <= -kStepFraction)
    {
        mStepRemainder += 1.f;
        --steps;
    }
    return steps;
}

void BrowseTree::PositionChanged(int reason)
{
    if (mServices.mBrowsePositionChanged)
        mServices.mBrowsePositionChanged(reason);
}

// Moves the highlight within the current level, or leaves the level when it cannot move back any
// further. Without a position the steps are not used: browsing starts by entering Types, or at the
// root's first child when there is no Types level. applyOnRoot matters only for that first entry.
void BrowseTree::MoveBrowseHighlight(int steps, bool applyOnRoot)
{
    if (mCurrentNode == nullptr)
    {
        mCurrentNode = &mRoot;
        const auto types = std::find_if(mRoot.mChildren.begin(), mRoot.mChildren.end(),
                                        [](const auto& child) { return child->mKind == kTypesNode; });
        if (types != mRoot.mChildren.end())
        {
            mRoot.mIndex = static_cast<int>(types - mRoot.mChildren.begin());
            EnterBrowseItem(kReasonEnter, applyOnRoot);
        }
        else
            BrowseUp();
        return;
    }
    BrowseTreeNode* node = mCurrentNode;
    // A level without items is a preset list. With mBrowseTreeFlag the steps move through its
    // presets; otherwise a turn leads back out, and past the subtypes to the types.
    if (!node->HasItems())
    {
        if (mBrowseTreeFlag)
        {
            MoveSelection(steps);
            return;
        }
        BrowseUp();
        if (mCurrentNode != nullptr && mCurrentNode->mKind == kSubtypesNode)
            BrowseUp();
        return;
    }
    const int old = node->mIndex;
    int index = old;
    if (node->mItemsFromFilter)
    {
        // The filter decides where a step lands (and whether it wraps).
        const int direction = steps < 0 ? -1 : 1;
        // Steps are taken one at a time because the filter may pass over inactive items, so the
        // target cannot be computed from the count. Zero steps leave the index alone.
        for (int taken = 0; taken < std::abs(steps); ++taken)
            index = node->mFilter->GetNextActiveIndex(index, direction);
    }
    else
    {
        const int64_t count = static_cast<int64_t>(node->mChildren.size());
        // The second modulo brings negative values back into range: with 5 items, one step back
        // from 0 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4. Without wrapping, 3 steps on from 4
        // stay at 4. The sums use 64 bits so that a large step count cannot overflow.
        if (node->mFilter != nullptr && node->mFilter->Wraps() && count > 0)
            index = static_cast<int>((((old + static_cast<int64_t>(steps)) % count) + count) % count);
        else
            index = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(old) + steps, 0, std::max<int64_t>(0, count - 1)));
    }
    // A forward or zero step that changes nothing still refreshes the view. Only a backward step
    // that did not move falls through and leaves the level, and with mBrowseTreeFlag not even that
    // one.
    if (index != old || steps >= 0 || mBrowseTreeFlag)
    {
        node->mIndex = index;
        ActivateNodeView(node);
        UpdateBrowseHighlight();
        return;
    }
    // A step back at the first item.
    if (node->mKind == kTypesNode)
        mCurrentNode = nullptr;
    else
        BrowseUp();
}

// Makes the node's highlighted item the only filter selection. "All" and an empty name leave the
// selections as they are, but the active filters are still refreshed. The node is passed in
// because StepPresetList applies the item of a level above the current one.
void BrowseTree::ApplyFilterItemOf(const BrowseTreeNode& node)
{
    if (node.mFilter != nullptr)
    {
        const std::string name = node.ItemName(node.mIndex);
        if (!(node.mFilter->HasAllItem() && name == kAllItem) && !name.empty())
        {
            mModel.ClearFilterSelections(false);
            node.mFilter->SetSelectedItems({name}, true);
        }
    }
    if (mServices.mUpdateActiveFilters)
        mServices.mUpdateActiveFilters();
}

void BrowseTree::ApplyBrowseFilterItem()
{
    if (mCurrentNode != nullptr)
        ApplyFilterItemOf(*mCurrentNode);
}

// Goes one level down from the highlighted item, or loads the highlighted preset when the position
// is a preset list and mBrowseTreeFlag is set. It may go down further by calling itself for levels
// that auto-enter skips. Returns null without a position and after opening a project; otherwise it
// returns the new position.
BrowseTreeNode* BrowseTree::EnterBrowseItem(int reason, bool apply)
{
    BrowseTreeNode* node = mCurrentNode;
    if (node == nullptr)
        return nullptr;
    mStepRemainder = 0.f;
    // Read before the filter is applied, so that the name is that of the item the user chose.
    const std::string noted = node->ItemName(node->mIndex);
    BrowseTreeNode* target = nullptr;
    if (node->HasItems())
    {
        if (node == &mRoot && mServices.mRootEntered)
            mServices.mRootEntered();
        if (node->mItemsFromFilter)
            target = node->mChildren.front().get();
        else
        {
            const int count = static_cast<int>(node->mChildren.size());
            // The index can be -1 after a highlight was cleared; the first child is entered then.
            const int at = node->mIndex >= 0 && node->mIndex < count ? node->mIndex : 0;
            target = node->mChildren[static_cast<size_t>(at)].get();
        }
        if (apply)
            ApplyBrowseFilterItem();
        // A node with a view is opened by clicking it. Only a library node without one goes
        // through mEnterLibraryMode; of these, Liked Sounds keeps the filter selections, while the
        // other two clear them first and select the loaded preset again afterwards.
        if (target->mView != nullptr)
            ActivateNodeView(target);
        else if (target->mKind == kLikedNode || target->mKind == kRecentlyPlayedNode ||
                 target->mKind == kMyPresetsNode)
        {
            if (target->mKind != kLikedNode)
                mModel.ClearFilterSelections(false);
            if (mServices.mEnterLibraryMode)
                mServices.mEnterLibraryMode(target->mKind);
            if (target->mKind != kLikedNode)
                mModel.SelectPresetByPath(mModel.GetCurrentPresetPath());
        }
    }
    else if (mBrowseTreeFlag)
        LoadHighlighted();

    if (target != nullptr)
    {
        mCurrentNode = target;
        // The shared child takes the name of the item it now stands for. After "Piano" is entered
        // under Types, the subtypes node is called "Piano", and GetBrowseDisplay shows that as the
        // name of the level.
        if (node->mItemsFromFilter)
            target->mName = noted;
    }
    BrowseTreeNode* current = mCurrentNode;
    if (!current->HasItems())
    {
        // Zero steps keep the row but make it the pending one, moving on only if it has no
        // instrument name.
        MoveSelection(0);
        if (mServices.mCloseAllPanels)
            mServices.mCloseAllPanels();
    }
    else
    {
        // Asking for the next active item after -1 yields the first active one; a result of -1
        // becomes 0.
        if (current->mResetIndexOnEnter)
            current->mIndex = current->mItemsFromFilter ? std::max(0, current->mFilter->GetNextActiveIndex(-1, 1)) : 0;
        UpdateBrowseHighlight();
        // Not on the way up, where auto-enter would send the user straight back into the level
        // just left.
        if (reason != kReasonUp && current->mFilter != nullptr && current->mItemsFromFilter)
        {
            const int items = current->ItemCount();
            // Mode 1 skips a level with exactly one item and applies that item. Mode 2 also skips
            // an empty one and applies nothing, so the selection made in the level above stays in
            // force.
            if (current->mAutoEnter == 1 && items == 1)
                EnterBrowseItem(kReasonEnter, true);
            else if (current->mAutoEnter == 2 && items <= 1)
                EnterBrowseItem(kReasonEnter, false);
        }
    }
    if (reason != 0)
        PositionChanged(reason);
    if (mCurrentNode != nullptr && mCurrentNode->mKind == kPlaylistNode)
    {
        if (mServices.mOpenProject)
            mServices.mOpenProject(mCurrentNode->mIndex, noted);
        return nullptr;
    }
    return mCurrentNode;
}

// Leaves the current level for its parent, clearing library modes and filter selections on the
// way. Browsing does not rest on the root: arriving there, or having no position, leads into the
// root's first child.
void BrowseTree::BrowseUp()
{
    if (mServices.mLeaveLibraryModes)
        mServices.mLeaveLibraryModes();
    mModel.SelectPresetByPath(mModel.GetCurrentPresetPath());
    mModel.ClearFilterSelections(true);
    mStepRemainder = 0.f;
    if (mCurrentNode != nullptr)
    {
        mCurrentNode = mCurrentNode->mParent;
        ActivateNodeView(mCurrentNode);
        UpdateBrowseHighlight();
    }
    if (mCurrentNode == nullptr || mCurrentNode == &mRoot)
    {
        mCurrentNode = &mRoot;
        // The redraw with -1 unmarks all top-level views before the first child is entered.
        mRoot.mIndex = -1;
        UpdateBrowseHighlight();
        mRoot.mIndex = 0;
        EnterBrowseItem(kReasonUp, true);
        return;
    }
    // A parent with a filter means that this level's items depend on the item chosen there, and
    // that choice was cleared above. Entering again from the parent reapplies it: leaving a preset
    // list below the subtypes first selects the type "Piano" again, then shows its subtypes.
    // EnterBrowseItem reports the position in that case.
    if (mCurrentNode->mParent != nullptr && mCurrentNode->mParent->mFilter != nullptr)
    {
        mCurrentNode = mCurrentNode->mParent;
        EnterBrowseItem(kReasonUp, true);
    }
    else
        PositionChanged(kReasonUp);
    // A level that auto-enter skipped on the way down is skipped going up.
    if (mCurrentNode != nullptr && mCurrentNode->mAutoEnter != 0 && mCurrentNode->ItemCount() <= 1)
        BrowseUp();
}

// ---- the hardware's operations

PlaylistController* BrowseTree::Playlists() const
{
    return mServices.mPlaylists ? mServices.mPlaylists() : nullptr;
}

bool BrowseTree::IsPlaylistMode() const
{
    return Playlists() != nullptr && mServices.mPlaylistListShown && mServices.mPlaylistListShown();
}

SBrowseDisplay BrowseTree::PlaylistDisplay() const
{
    SBrowseDisplay display;
    if (const PlaylistController* playlists = Playlists())
    {
        display.mLine1 = playlists->GetCurrentPresetLabel(true);
        display.mLine2 = playlists->GetCurrentPlaylist();
    }
    return display;
}

// Returns the first preset row of the next playlist in the given direction, or -1. Empty playlists
// are passed over. With rows A, preset, B, C, preset and a start at row 1, going forward finds B
// at 2 followed by another header, then C at 3 followed by a preset, and returns 4. Going back
// from 4 skips B and returns 1.
int BrowseTree::FirstRowOfNeighbourPlaylist(const PlaylistController& playlists, int row, int direction)
{
    const auto& rows = playlists.GetRows();
    const int count = static_cast<int>(rows.size());
    // The header of the row's playlist; before the first row, none.
    int header = std::min(row, count - 1);
    while (header >= 0 && !rows[static_cast<size_t>(header)].isPlaylist)
        --header;
    const std::string own = header >= 0 ? rows[static_cast<size_t>(header)].playlist.name : std::string();
    // Headers in the direction, each followed by a preset row when it has presets.
    for (int r = header + direction; r >= 0 && r < count; r += direction)
    {
        if (!rows[static_cast<size_t>(r)].isPlaylist || rows[static_cast<size_t>(r)].playlist.name == own)
            continue;
        if (r + 1 < count && !rows[static_cast<size_t>(r + 1)].isPlaylist)
            return r + 1;
    }
    return -1;
}

// Selects the next preset row in the direction, crossing into neighbouring playlists without
// wrapping. Each header on the way becomes the current row, and it stays so when no preset
// follows; the result is then false.
bool BrowseTree::StepPlaylistEntry(PlaylistController& playlists, int direction)
{
    const auto& rows = playlists.GetRows();
    const int count = static_cast<int>(rows.size());
    for (int r = playlists.GetCurrentRow() + direction; r >= 0 && r < count; r += direction)
    {
        if (rows[static_cast<size_t>(r)].isPlaylist)
        {
            playlists.MarkCurrentRow(r);
            continue;
        }
        return playlists.SelectPreset(r, false, false);
    }
    return false;
}

bool BrowseTree::StepPlaylist(int direction, bool stepPresets)
{
    // Dereferenced without a check, so callers must have seen IsPlaylistMode return true.
    PlaylistController& playlists = *Playlists();
    if (stepPresets || playlists.GetPlaylists().size() < 2)
        StepPlaylistEntry(playlists, direction);
    else
    {
        const int row = FirstRowOfNeighbourPlaylist(playlists, playlists.GetCurrentRow(), direction);
        if (row >= 0)
            playlists.SelectPreset(row, false, false);
    }
    // The highlight follows the current row even when nothing was selected. The result is true in
    // any case, meaning that the step was handled and not that it moved.
    if (playlists.GetCurrentRow() >= 0)
        playlists.HighlightRow(playlists.GetCurrentRow());
    return true;
}

bool BrowseTree::HandlePlaylistKey(int key)
{
    PlaylistController* playlists = Playlists();
    // False leaves the key to the caller. Once a row is current, an arrow key counts as handled
    // even at the end of the list.
    if (playlists == nullptr || playlists->GetCurrentRow() < 0)
        return false;
    if (key != kPlaylistKeyUp && key != kPlaylistKeyDown)
        return false;
    StepPlaylistEntry(*playlists, key == kPlaylistKeyUp ? -1 : 1);
    return true;
}

// Names the playlist by searching upwards for the nearest header. A header or a row past the end
// gives "No preset"; a preset gives the last part of its path with the extension kept, so
// "Live/Warm.json" becomes "Warm.json".
std::pair<std::string, std::string> BrowseTree::GetPlaylistDisplayNames(const PlaylistController& playlists)
{
    const int current = playlists.GetCurrentRow();
    if (current == -1)
        return {};
    const auto& rows = playlists.GetRows();
    std::string playlist;
    for (int r = std::min(current, static_cast<int>(rows.size()) - 1); r >= 0; --r)
        if (rows[static_cast<size_t>(r)].isPlaylist)
        {
            playlist = rows[static_cast<size_t>(r)].playlist.name;
            break;
        }
    if (current < 0 || current >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(current)].isPlaylist)
        return {playlist, "No preset"};
    const std::string& path = rows[static_cast<size_t>(current)].preset.filePath;
    const size_t slash = path.rfind('/');
    return {playlist, slash == std::string::npos ? path : path.substr(slash + 1)};
}

SBrowseDisplay BrowseTree::BrowseTurn(int steps, float fraction)
{
    steps = AccumulateSteps(steps, fraction);
    if (IsPlaylistMode())
    {
        PlaylistController& playlists = *Playlists();
        // With a single playlist a turn moves through its entries. With several it jumps between
        // playlists and only highlights the first preset of the one reached; BrowseEnter then
        // selects it.
        if (playlists.GetPlaylists().size() == 1)
        {
            if (steps > 0)
                playlists.SelectNextEntry();
            else if (steps < 0)
                playlists.SelectPreviousEntry();
        }
        else if (steps != 0)
        {
            const int row = FirstRowOfNeighbourPlaylist(playlists, playlists.GetSelectedRow(), steps > 0 ? 1 : -1);
            if (row >= 0)
                playlists.HighlightRow(row);
        }
        if (mServices.mSpeak)
            mServices.mSpeak(playlists.GetCurrentPlaylist());
        return PlaylistDisplay();
    }
    MoveBrowseHighlight(steps, true);
    if (steps != 0 && mServices.mSelectionChanged)
        mServices.mSelectionChanged();
    SBrowseDisplay display = GetBrowseDisplay();
    AnnounceBrowsingPosition(display);
    return display;
}

// Speaks the item alone and passes the level as a separate prefix, set before speaking. The number
// of rows is added only where the level is itself a list of presets.
void BrowseTree::AnnounceBrowsingPosition(const SBrowseDisplay& display)
{
    std::string prefix = "Browsing " + display.mLine2 + ", ";
    const int kind = mCurrentNode != nullptr ? mCurrentNode->mKind : -1;
    if (kind == kPresetListNode || kind == kMyPresetsNode || kind == kRecentlyPlayedNode || kind == kLikedNode)
        prefix += std::to_string(mModel.GetRows().size()) + "presets, ";
    if (mServices.mSetSpeechPrefix)
        mServices.mSetSpeechPrefix(prefix);
    if (mServices.mSpeak)
        mServices.mSpeak(display.mLine1);
}

SBrowseDisplay BrowseTree::BrowseEnter(bool apply)
{
    if (IsPlaylistMode())
    {
        PlaylistController& playlists = *Playlists();
        const int row = playlists.GetSelectedRow();
        // A highlighted header is not selectable, so enter then only returns the display.
        if (row >= 0 && row < static_cast<int>(playlists.GetRows().size()) &&
            !playlists.GetRows()[static_cast<size_t>(row)].isPlaylist)
            playlists.SelectPreset(row, false, false);
        return PlaylistDisplay();
    }
    EnterBrowseItem(kReasonEnter, apply);
    return GetBrowseDisplay();
}

// Browsing is signalled to the hardware with 0 here and ended with 1 in BrowseEnd. The lines
// change places: mLine2, the level, goes on top and mLine1, the item, below it.
void BrowseTree::SendDisplay(const SBrowseDisplay& display)
{
    if (mServices.mSetHardwareBrowsingValue)
        mServices.mSetHardwareBrowsingValue(0);
    if (mServices.mSendHardwareDisplay)
    {
        TwoLineDisplay lines;
        lines.mUpper = display.mLine2;
        lines.mLower = display.mLine1;
        mServices.mSendHardwareDisplay(WrapperLib::FormatTwoLineDisplayText(lines, true));
    }
}

SBrowseDisplay BrowseTree::BrowseStart()
{
    mStepRemainder = 0.f;
    // The first start shows the playlist; a second one browses the library.
    if (IsPlaylistMode() && !(IsHardwareBrowsing() && CanBrowseLibraryInPlaylistMode()))
    {
        mOptions[kBrowsingOption] = true;
        return PlaylistDisplay();
    }
    mOptions[kBrowsingOption] = true;
    BrowseUp();
    SBrowseDisplay display = GetBrowseDisplay();
    if (mServices.mSpeak)
        mServices.mSpeak("Browsing " + display.mLine2 + ", " + display.mLine1);
    SendDisplay(display);
    return display;
}

SBrowseDisplay BrowseTree::BrowseBack()
{
    BrowseUp();
    SBrowseDisplay display = GetBrowseDisplay();
    SendDisplay(display);
    return display;
}

// Leaves browsing and returns the names to show: playlist and preset in playlist mode, otherwise
// instrument and preset of the pending row. notify decides only whether the panels are closed.
std::pair<std::string, std::string> BrowseTree::BrowseEnd(bool notify)
{
    mOptions[kBrowsingOption] = false;
    mStepRemainder = 0.f;
    if (mCurrentNode != nullptr)
    {
        // Cleared before the redraw, so that the child views and the filter lose their highlighted
        // entry while the node is still known.
        mCurrentNode->mIndex = -1;
        UpdateBrowseHighlight();
        mCurrentNode = nullptr;
    }
    const bool playlistMode = IsPlaylistMode();
    auto result = playlistMode ? GetPlaylistDisplayNames(*Playlists()) : MoveSelection(0);
    if (mServices.mSetHardwareBrowsingValue)
        mServices.mSetHardwareBrowsingValue(1);
    if (!playlistMode && mServices.mSendHardwareDisplay)
        mServices.mSendHardwareDisplay(GetPresetDisplayText(result.second));
    if (notify && mServices.mCloseAllPanels)
        mServices.mCloseAllPanels();
    return result;
}

SBrowseDisplay BrowseTree::GetBrowseDisplay()
{
    if (IsPlaylistMode())
        return PlaylistDisplay();
    SBrowseDisplay display;
    const BrowseTreeNode* node = mCurrentNode;
    if (node == nullptr)
        return display;
    display.mLine2 = node->mName;
    if (!node->HasItems() && mBrowseTreeFlag)
    {
        // The pending row is the one the user has reached and may not be loaded yet; mIsCurrent
        // tells the display whether it is the model's current row.
        const int index = mPendingIndex >= 0 ? mPendingIndex : mModel.GetCurrentIndex();
        const auto& rows = mModel.GetRows();
        if (index >= 0 && static_cast<size_t>(index) < rows.size())
        {
            display.mLine1 = rows[static_cast<size_t>(index)].mId.mName;
            display.mIsCurrent = index == mModel.GetCurrentIndex();
        }
        return display;
    }
    display.mLine1 = node->ItemName(node->mIndex);
    return display;
}

bool BrowseTree::StepPresetList(int direction, bool stepPresets)
{
    // A model showing a list of its own (the open store) takes the step there.
    if (auto* stepper = dynamic_cast<IPresetListStepper*>(&mModel);
        stepper != nullptr && stepper->StepOwnPresetList(direction))
        return true;
    // Outside hardware browsing there is no level to step through, so the step goes to the
    // presets.
    if (!IsHardwareBrowsing())
        stepPresets = true;
    if (IsPlaylistMode())
        return StepPlaylist(direction, stepPresets);
    if (stepPresets)
    {
        mStepRemainder = 0.f;
        MoveSelection(direction);
        LoadHighlighted();
        return true;
    }
    // From here on the step changes the folder instead of the preset: up to the parent level, one
    // item along, and down into that item.
    BrowseTreeNode* node = mCurrentNode;
    if (node == nullptr || node->mParent == nullptr)
        return false;
    node->mIndex = -1;
    UpdateBrowseHighlight();
    mCurrentNode = node->mParent;
    // A level auto-enter passes through holds a single item: step in the one above.
    while (mCurrentNode->mAutoEnter != 0 && mCurrentNode->ItemCount() <= 1 && mCurrentNode->mParent != nullptr &&
           mCurrentNode->mParent->HasItems())
        mCurrentNode = mCurrentNode->mParent;
    // The level being stepped in may list items that depend on the choice above it, as subtypes do
    // on a type, so that choice is applied before the highlight moves.
    if (mCurrentNode->mParent != nullptr && mCurrentNode->mParent->mFilter != nullptr)
        ApplyFilterItemOf(*mCurrentNode->mParent);
    MoveBrowseHighlight(direction, true);
    EnterBrowseItem(kReasonStep, true);
    return true;
}

bool BrowseTree::SelectPreviousPreset(bool stepPresets)
{
    return StepPresetList(-1, stepPresets);
}

bool BrowseTree::SelectNextPreset(bool stepPresets)
{
    return StepPresetList(1, stepPresets);
}

// Filters by a hardware category and queues a load of the first matching selection. Pressing the
// active button again switches the category off: 3 while 3 is active gives 0 and no filter, while
// 5 gives index 4, "Bass". Numbers above 9 clear the filters without setting one.
bool BrowseTree::SelectCategory(int active, int pressed)
{
    const int category = active != 0 && active == pressed ? 0 : pressed;
    mModel.ClearFilterSelections(false);
    SmartFilledController& types = mModel.GetFilter(FilterKind::kTypes);
    SmartFilledController& variations = mModel.GetFilter(FilterKind::kVariations);
    if (category >= 1 && category <= static_cast<int>(kCategoryTypes.size()))
        types.SetSelectedItems({kCategoryTypes[static_cast<size_t>(category - 1)]}, false);
    else if (category == 9)
        variations.SetSelectedItems({kCategoryVariation}, false);
    if (mServices.mSpeak)
    {
        if (variations.GetSelectedItems().size() == 1)
            mServices.mSpeak("Select " + *variations.GetSelectedItems().begin());
        else if (types.GetSelectedItems().size() == 1)
            mServices.mSpeak("Select " + *types.GetSelectedItems().begin());
    }
    // Called once after both filters are settled, also when category 9 changed the variations
    // rather than the types.
    mModel.OnFilterChanged(types);
    if (mServices.mUpdateActiveFilters)
        mServices.mUpdateActiveFilters();
    if (mServices.mSetHardwareCategoryValue)
        mServices.mSetHardwareCategoryValue(category);
    mStepRemainder = 0.f;
    MoveSelection(0);
    LoadHighlighted();
    return true;
}

// In playlist mode a highlighted preset is selected at once. Everything else, a highlighted header
// included, goes through the delayed load.
void BrowseTree::LoadHighlighted()
{
    if (IsPlaylistMode())
    {
        PlaylistController& playlists = *Playlists();
        const int row = playlists.GetSelectedRow();
        if (row >= 0 && row < static_cast<int>(playlists.GetRows().size()) &&
            !playlists.GetRows()[static_cast<size_t>(row)].isPlaylist)
        {
            playlists.SelectPreset(row, false, false);
            return;
        }
    }
    StartOrCancelPendingLoad(kPendingLoadMs);
}

// Works as a toggle: a call during the wait cancels the load and does not prolong it. Use
// StopPendingLoad where nothing may be left waiting. With mManualTimer only a flag flips, and the
// load happens when FirePendingLoad is called.
void BrowseTree::StartOrCancelPendingLoad(int ms)
{
    if (mManualTimer)
    {
        mManualWaiting = !mManualWaiting;
        return;
    }
    if (mPendingTimer.IsRunning())
        mPendingTimer.Stop();
    else
        mPendingTimer.Start(ms);
}

void BrowseTree::StepSelection(int steps, bool fast)
{
    mStepRemainder = 0.f;
    MoveSelection(steps);
    StartOrCancelPendingLoad(fast ? kPendingLoadMs : kSlowPendingLoadMs);
}

void BrowseTree::StopPendingLoad()
{
    mManualWaiting = false;
    mPendingTimer.Stop();
}

void BrowseTree::NotifyPresetLoaded()
{
    mModel.RefreshResults();
    mModel.UpdateShortcutIndex();
    // Without a pending row, the next step starts from the model's current index, which is the
    // loaded preset.
    mPendingIndex = -1;
    mStepRemainder = 0.f;
}

void BrowseTree::RefreshResults()
{
    mModel.RefreshView(true, true);
}

void BrowseTree::NotifyResultListChanged()
{
    if (mServices.mResultListChanged)
        mServices.mResultListChanged();
}

bool BrowseTree::IsSetupRunning() const
{
    return mModel.IsSetupRunning();
}

bool BrowseTree::IsBusy() const
{
    return IsSetupRunning() || (mView != nullptr && mView->ShowsOverlay());
}

bool BrowseTree::IsListModeActive() const
{
    return std::any_of(mState.mListModes.begin(), mState.mListModes.end(), [](bool on) { return on; });
}

bool BrowseTree::IsPendingLoadWaiting() const
{
    return mManualTimer ? mManualWaiting : mPendingTimer.IsRunning();
}

// Errors from loading are logged and stop here, so that they do not travel into the code that
// fired the timer.
void BrowseTree::FirePendingLoad()
{
    mPendingTimer.Stop();
    try
    {
        LoadPending();
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ BrowseTree ] pending load: ", e.what());
    }
}

void BrowseTree::LoadPending()
{
    // Stopped first, so that a direct call does not leave the timer to load a second time.
    // mPendingIndex is kept until NotifyPresetLoaded.
    StopPendingLoad();
    const int index = mPendingIndex >= 0 ? mPendingIndex : mModel.GetCurrentIndex();
    if (index >= 0 && static_cast<size_t>(index) < mModel.GetRows().size())
        mModel.LoadBrowsedFromHardware(index);
}

// ---- rows

std::pair<std::string, std::string> BrowseTree::GetRowNames(int index)
{
    const auto& rows = mModel.GetRows();
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return {};
    mPendingIndex = index;
    const PresetDataId& id = rows[static_cast<size_t>(index)].mId;
    const std::string instrument =
        id.mInstrumentId >= 0 && id.mInstrumentId < kFirstUnnamedInstrument ? GetInstrumentNameFromId(id.mInstrumentId)
                                                                             : std::string();
    return {instrument, id.mName};
}

// Moves the pending row, wrapping at both ends, and returns its names without starting a load.
// With 10 rows and a start at 9, two steps reach 11 % 10 = 1.
std::pair<std::string, std::string> BrowseTree::MoveSelection(int steps, float fraction)
{
    steps = AccumulateSteps(steps, fraction);
    const auto count = static_cast<int64_t>(mModel.GetRows().size());
    if (count == 0)
        return {};
    int64_t start = mPendingIndex;
    // The pending row may lie beyond a list that has become shorter; the model's current row is
    // used then, or row 0 when there is none.
    if (start < 0 || start >= count)
        start = std::max(0, mModel.GetCurrentIndex());
    const auto wrap = [count](int64_t value) { return ((value % count) + count) % count; };
    int64_t reached = wrap(start + steps);
    auto names = GetRowNames(static_cast<int>(reached));
    // Rows without an instrument name are passed over in the same stride, or one by one when steps
    // is 0. The count limits the search, so a list with no named row ends it too.
    for (int64_t looked = 1; names.first.empty() && looked < count; ++looked)
    {
        reached = wrap(reached + (steps == 0 ? 1 : steps));
        names = GetRowNames(static_cast<int>(reached));
    }
    return names;
}

// Finds a preset by pack and name only. The hint is tried first, which saves the search and keeps
// the caller's row when several rows match; otherwise the first match wins, and -1 means none.
int BrowseTree::FindPresetRow(const PresetDataId& preset, int hint) const
{
    const auto& rows = mModel.GetRows();
    if (rows.empty())
        return -1;
    if (hint >= 0 && static_cast<size_t>(hint) < rows.size())
    {
        const PresetDataId& id = rows[static_cast<size_t>(hint)].mId;
        if (id.mPackName == preset.mPackName && id.mName == preset.mName)
            return hint;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].mId.mPackName == preset.mPackName && rows[i].mId.mName == preset.mName)
            return static_cast<int>(i);
    return -1;
}

// ---- texts and options

std::string BrowseTree::GetPresetDisplayText(const std::string& name) const
{
    const std::string current = mServices.mCurrentPresetName ? mServices.mCurrentPresetName() : std::string();
    // The star marks the loaded preset and a space takes its place otherwise, so "*Warm" and "
    // Warm" keep the name in the same column.
    return GetPresetWord() + ":\n" + (name == current ? "*" : " ") + name;
}

std::string BrowseTree::GetLoadedPresetDisplayText() const
{
    const std::string current = mServices.mCurrentPresetName ? mServices.mCurrentPresetName() : std::string();
    return GetPresetWord() + ":\n" + "*" + current;
}

bool BrowseTree::IsBrowsingPresetList() const
{
    return !IsHardwareBrowsing() || (mCurrentNode != nullptr && mCurrentNode->mKind == kPresetListNode);
}

// Only options 0, 1 and 5 can be reached by these two methods; any other number reads as false and
// is ignored when set.
bool BrowseTree::GetOption(int which) const
{
    return (which == 0 || which == 1 || which == 5) && mOptions[static_cast<size_t>(which)];
}

void BrowseTree::SetOption(int which, bool value)
{
    if (which == 0 || which == 1 || which == 5)
        mOptions[static_cast<size_t>(which)] = value;
}

void BrowseTree::SetBrowseOption(int which, bool value)
{
    // The caller's numbers differ from the storage: 0 is kept in slot 4, 1 in slot 2 and 2 in slot
    // 3, the slots that GetOption and SetOption do not reach.
    static constexpr std::array<size_t, 3> kOptionOf = {4, 2, 3};
    if (which >= 0 && which < static_cast<int>(kOptionOf.size()))
        mOptions[kOptionOf[static_cast<size_t>(which)]] = value;
}

} // namespace Quarvin::JuceQuarvinLib
