/*
 * Draws a list of presets with icons over its rows, and turns clicks, keys and drags into signals,
 * listener calls and playlist changes. Rows come in through SetRows as display data only; the
 * files behind a drag are looked up in the browser model by the same row index, so both must hold
 * their rows in the same order. mColumns feeds both painting and the heart's click zone. A drag
 * runs from StartRowsDrag, which works on mDraggedRows, to mouseUp and EndOwnDrag. Code that calls
 * out to the manager, playlists or callbacks is mostly run through Guarded.
 */
#include "Browser/PresetBrowserResultList.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Playlists/PlaylistComponent.h"
#include "Preset/PresetFiles.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{

// The match is exact and case sensitive: "1" and "true" switch the option on, while "True" or
// "yes" leave it off.
bool AttributeTrue(xml_tools::Node* node, const xml_tools::Node* style, SShared& shared, std::string_view name)
{
    const std::string text = UIBuilderUtils::GetAttributeString(name, node, style, {}, shared);
    return text == "1" || text == "true";
}

// Halves whatever alpha the colour already has instead of setting a fixed one, so a translucent
// theme colour stays proportionally fainter. An alpha of 200 becomes 100.
juce::Colour HalfAlpha(juce::Colour colour)
{
    return colour.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(colour.getAlpha() * 0.5f))));
}

// Glyphs of the icon font (the bundled glyph font has no hearts).
const juce::juce_wchar kLockGlyph = 0xF023;
const juce::juce_wchar kFeaturedGlyph = 0xF005;
const juce::juce_wchar kHeartFilledGlyph = 0xF004;
const juce::juce_wchar kHeartOutlineGlyph = 0xF08A;

} // namespace

// The object hands itself to ResultList as the row source, because it is both the list and its own
// SRows<SBrowserRow>. The column mode is fixed here; SetUpColumns reads it and therefore runs
// last.
PresetBrowserResultList::PresetBrowserResultList(const std::string& name, const Controls::SResultListInfos& style,
                                                 ColumnsToDisplay columns)
    : ResultList(name, style, static_cast<Controls::SRows<SBrowserRow>&>(*this)), mColumnsMode(columns)
{
    // An empty row until the panel fills the list.
    mRows.push_back({});
    mDragEnabled = true;
    mPopupClickAsClick = true;
    RegisterSignal("StartDraggingPreset", DeclarativeUI::e_void_void, &mStartDraggingPreset);
    RegisterSignal("StartDraggingPresetList", DeclarativeUI::e_void_int, &mStartDraggingPresetList);
    RegisterSignal("PresetDropped", DeclarativeUI::e_void_void, &mPresetDropped);
    RegisterSignal("OpenRecommendation", DeclarativeUI::e_void_void, &mOpenRecommendation);
    RegisterSignal("EscapePressed", DeclarativeUI::e_void_void, &mEscapePressed);
    // A slot and a signal share this name: calling the slot runs OpenRecommendation, which in turn
    // fires the signal.
    RegisterSlot<void()>("OpenRecommendation", DeclarativeUI::e_void_void,
                         [this] { Guarded("OpenRecommendation", [this] { OpenRecommendation(); }); });
    SetUpColumns();
}

PresetBrowserResultList::~PresetBrowserResultList()
{
    // The registered slot captures this, so incoming connections are cut in the destructor body,
    // while the members it uses still exist.
    DisconnectAllIncoming();
}

DeclarativeUI::SmartComponent* PresetBrowserResultList::Create(xml_tools::Node* node, const std::string& name,
                                                               SShared& shared)
{
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    const xml_tools::Node* predefined = UIBuilderUtils::GetPredefinedStyle(node, shared);
    ColumnsToDisplay columns = kThreeColumns;
    // When both attributes are set, the name-only layout wins.
    if (AttributeTrue(node, predefined, shared, "display-only-preset-name"))
        columns = kNameOnly;
    else if (AttributeTrue(node, predefined, shared, "display-only-two-columns"))
        columns = kTwoColumns;
    IPresetManager* manager = FindPresetManager(shared);
    PresetBrowserModel* model = FindBrowserModel(manager);
    // A list without a model could not resolve its rows to files, so creation stops before
    // anything is allocated.
    if (model == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list = std::make_unique<PresetBrowserResultList>(name, style, columns);
    list->SetPresetManager(manager);
    list->SetModel(model);
    const double favoriteX =
        UIBuilderUtils::GetAttributeDouble("favorite-x", node, predefined, -1.0, shared.numericConstants);
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 12.7 becomes 12; a NaN, an infinity or 2.0e9 falls back to -1, the same value as
    // a missing attribute.
    list->mFavoriteX = std::isfinite(favoriteX) && std::abs(favoriteX) < 1.0e9 ? static_cast<int>(favoriteX) : -1;
    // The optional is filled only if the attribute exists. Left empty, it makes
    // PaintSmartComponent use the row's own colour for the heart.
    if (UIBuilderUtils::GetAttribute("heart-color", node, predefined) != nullptr)
        list->mHeartColour = AColour::GetOptionalColourAttribute("heart-color", node, predefined, juce::Colour(),
                                                                 StyleAttributes::StyleContextOf(shared));
    list->repaint();
    // The unique_ptr frees the list if one of the steps above throws; from here on the caller owns
    // it.
    return list.release();
}

// Fills mColumns with ratios for the current mode and then has them laid out for the present
// width. In the two- and three-column modes the widths add up to 0.96, for example 0.61 + 0.35.
// The zone of the first column is the indent in front of its text, where the heart is drawn and
// clicked; the name-only mode gives it a ratio of 0.
void PresetBrowserResultList::SetUpColumns()
{
    struct ColumnLook
    {
        float width;
        float zone;
        int justification;
    };
    std::vector<ColumnLook> looks;
    const int left = juce::Justification::centredLeft;
    if (mColumnsMode == kNameOnly)
        looks = {{1.0f, 0.0f, juce::Justification::centred}};
    else if (mColumnsMode == kTwoColumns)
        looks = {{0.61f, 0.07f, left}, {0.35f, 0.0f, left}};
    else
        looks = {{0.36f, 0.07f, left}, {0.30f, 0.02f, left}, {0.30f, 0.02f, left}};
    mColumns.clear();
    for (const ColumnLook& look : looks)
    {
        Controls::SResultListColumn column;
        column.widthRatio = look.width;
        column.indentRatio = look.zone;
        column.justification = look.justification;
        mColumns.push_back(column);
    }
    Controls::LayoutResultListColumns(mColumns, getWidth(), mHorizontalMargin);
}

// Takes over the new rows and repairs the state that refers to rows by index. With three new rows,
// a selection of 1, 3 and 5 shrinks to 1. Indices that still fit are kept even if another preset
// now stands there, so a caller that wants the selection to follow a preset has to set it again.
void PresetBrowserResultList::SetRows(std::vector<SBrowserRow> rows)
{
    mRows = std::move(rows);
    // Rows may have gone: keep no selection or drag past the end.
    const int count = GetNumRows();
    mSelection.erase(std::remove_if(mSelection.begin(), mSelection.end(), [count](int r) { return r >= count; }),
                     mSelection.end());
    // Dragged rows are indices into the old rows, so they are dropped altogether instead of being
    // trimmed like the selection.
    mDraggedRows.clear();
    OnRowsChanged();
}

// Changes the flag in place without OnRowsChanged, so neither the layout nor the hover is touched
// and mListChanged does not fire. A row out of range or an unchanged flag is ignored without a
// repaint.
void PresetBrowserResultList::SetRowFavorite(int row, bool favorite)
{
    if (row < 0 || row >= GetNumRows() || mRows[static_cast<size_t>(row)].mFavorite == favorite)
        return;
    mRows[static_cast<size_t>(row)].mFavorite = favorite;
    repaint();
}

void PresetBrowserResultList::OnRowsChanged()
{
    // The hovered index may now belong to another preset, so it is cleared before the next paint.
    mHoveredRow = -1;
    // mUpdating is set just while the layout is recalculated. It is cleared again before
    // mListChanged fires, so listeners do not run in the middle of an update.
    mUpdating = true;
    UpdateLayout();
    mUpdating = false;
    repaint();
    mListChanged();
}

juce::Range<int> PresetBrowserResultList::HeartZone() const
{
    if (mColumns.empty())
        return {};
    // The zone runs from the column's left edge to where its text begins, the same two values the
    // heart's middle is computed from in PaintSmartComponent. Changing one without the other would
    // separate the drawn heart from its click area.
    return {mColumns[0].x, mColumns[0].textX};
}

void PresetBrowserResultList::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    ResultList::InitAfterAllGUILoaded(root);
    // The search bar belongs to another part of the tree and may be missing. The SafePointer turns
    // null if the bar is deleted, which keyPressed checks before moving the focus.
    mSearchBar = root != nullptr ? root->FindChild("searchbar", true) : nullptr;
}

// Locked presets cannot be selected. A bad index is treated as a programming error and throws,
// unlike SetRowFavorite, which ignores it.
bool PresetBrowserResultList::IsRowSelectable(int row) const
{
    if (row < 0 || row >= GetNumRows())
        throw CException("result row " + std::to_string(row) + " out of range", __FILE__, __LINE__);
    return mRows[static_cast<size_t>(row)].mAvailable;
}

int PresetBrowserResultList::GetColumnTextWidth(std::size_t column) const
{
    if (column >= mColumns.size())
        return 0;
    // Leaves a square of one row height free at the right end of the text, which in the first
    // column is where the lock is drawn. A text width of 200 with rows 24 high gives 176. The
    // deduction applies to the other columns too.
    return ResultList::GetColumnTextWidth(column) - GetRowHeight();
}

void PresetBrowserResultList::PaintSmartComponent(juce::Graphics& g)
{
    if (!mInitialised)
        return;
    // The base class paints first so that the icons below land on top of its rows.
    ResultList::PaintSmartComponent(g);
    if (mColumns.empty())
        return;
    const int rowH = GetRowHeight();
    const float textHeight = static_cast<float>(getWidth()) * mFontSizeRatio;
    const juce::Font lockFont = Controls::ListFont(FontNames::kIconFont, 1.5f * textHeight);
    const juce::Font glyphFont = Controls::ListFont(FontNames::kIconFont, 1.3f * textHeight);
    const auto& first = mColumns[0];
    const int x0 = first.x;
    const int w0 = first.width;
    // The middle of the indent zone: a column starting at 10 with text at 50 centres the heart on
    // 30.
    const int zoneMiddle = (first.x + first.textX) / 2;
    // The end is exclusive and capped at the row count, so a viewport taller than the list does
    // not index past mRows.
    const int end = std::min(GetLastVisibleRow(), GetNumRows());
    for (int row = std::max(0, GetFirstVisibleRow()); row < end; ++row)
    {
        const SBrowserRow& shown = mRows[static_cast<size_t>(row)];
        const int y = row * rowH;
        juce::Colour colour(GetTextColour());
        // Selection takes precedence over hover and highlight. The colour chosen here is shared by
        // the lock, the featured mark and a heart without a colour of its own.
        if (IsRowSelected(row))
            colour = mTextActiveColour;
        else if (row == mHoveredRow || row == mHighlightedRow)
            colour = mTextHoverColour;
        if (!shown.mAvailable)
        {
            // Halving happens before the other icons are drawn, so the featured mark and an
            // uncoloured heart of a locked preset are dimmed as well.
            colour = HalfAlpha(colour);
            g.setColour(colour);
            g.setFont(lockFont);
            g.drawText(juce::String::charToString(kLockGlyph), x0 + w0 - rowH, y, rowH, rowH,
                       juce::Justification::centredLeft, false);
        }
        // The lock uses a larger font, so the smaller one has to be set again for each row.
        g.setFont(glyphFont);
        if (shown.mFeatured)
        {
            g.setColour(colour);
            // Places the middle of the box 40 scaled pixels left of the column's right edge. With
            // x0 10, w0 300, rows 24 high and a scale of 1, left is 258 and the middle 270. The
            // header places its featured button by the same offset, so the two must change
            // together.
            const int left = x0 + w0 - rowH / 2 - juce::roundToInt(40.0f * GetGlobalScale());
            g.drawText(juce::String::charToString(kFeaturedGlyph), left, y, rowH, rowH, juce::Justification::centred,
                       false);
        }
        if (shown.mFavorite)
        {
            // A custom heart colour has not been through the dimming above and is halved here for
            // locked presets; the shared colour already has been.
            g.setColour(mHeartColour ? (shown.mAvailable ? *mHeartColour : HalfAlpha(*mHeartColour)) : colour);
            g.drawText(juce::String::charToString(kHeartFilledGlyph), zoneMiddle - rowH / 2, y, rowH, rowH,
                       juce::Justification::centred, false);
        }
        else if (row == mHoveredRow)
        {
            // The outline, at a fifth of full opacity (0x33 of 255), hints that a click would mark
            // the hovered row.
            g.setColour(mTextHoverColour.withAlpha(static_cast<juce::uint8>(0x33)));
            g.drawText(juce::String::charToString(kHeartOutlineGlyph), zoneMiddle - rowH / 2, y, rowH, rowH,
                       juce::Justification::centred, false);
        }
    }
}

// A click inside the heart zone toggles the favourite and ends there, so it does not reach the
// base class's click handling. Both edges of the zone are excluded: a zone from 10 to 50 reacts to
// 11 through 49, and an empty zone never reacts.
void PresetBrowserResultList::HandleRowClick(int kind)
{
    const juce::Range<int> zone = HeartZone();
    if (mClickX > zone.getStart() && mClickX < zone.getEnd() && mClickedRow >= 0 && mClickedRow < GetNumRows())
    {
        SBrowserRow& shown = mRows[static_cast<size_t>(mClickedRow)];
        shown.mFavorite = !shown.mFavorite;
        // The index is copied because a listener can cause mClickedRow to change before the
        // repaint.
        const int row = mClickedRow;
        // A listener may replace the rows: work on a copy of the set.
        const std::set<ResultList::IListener*> listeners = mListeners;
        // Listeners are stored by their base type; those that do not implement this class's own
        // IListener are passed over.
        for (ResultList::IListener* listener : listeners)
            if (auto* own = dynamic_cast<IListener*>(listener))
                own->OnFavoriteToggled(row, shown);
        RepaintRow(row);
        return;
    }
    ResultList::HandleRowClick(kind);
}

// Keys are offered in a fixed order: Tab to the search bar, arrows to the playlist, Escape as a
// signal, then the base class. Tab counts with no modifier or with Shift alone, and both go to the
// search bar.
bool PresetBrowserResultList::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::tabKey && mSearchBar != nullptr &&
        (!mods.isAnyModifierKeyDown() || mods == juce::ModifierKeys(juce::ModifierKeys::shiftModifier)))
    {
        mSearchBar->grabKeyboardFocus();
        return true;
    }
    // Starts false, so unless HandleArrowKey reports that it took the key, the arrow goes on to
    // the base class.
    bool stepped = false;
    Guarded("PresetBrowserResultList arrow", [&] { stepped = HandleArrowKey(key); });
    if (stepped)
        return true;
    // Firing the signal does not consume Escape; the base class still receives it.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
        mEscapePressed();
    return ResultList::keyPressed(key);
}

// Steps through the playlist instead of the result list while the loaded preset has a non-zero
// playlist id. Any modifier, a missing manager or browser, or no current playlist row returns
// false and leaves the key to the list.
bool PresetBrowserResultList::HandleArrowKey(const juce::KeyPress& key)
{
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    if ((!up && key.getKeyCode() != juce::KeyPress::downKey) || key.getModifiers().isAnyModifierKeyDown() ||
        mPresetManager == nullptr || mPresetManager->GetState().mPresetData.mId.mPlaylistPreset == 0)
        return false;
    IPresetBrowser* browser = mPresetManager->GetMadePresetBrowser();
    PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
    if (playlists == nullptr || playlists->GetCurrentRow() < 0)
        return false;
    // The next preset row, playlist headers passed over; it loads.
    const auto& rows = playlists->GetRows();
    int row = playlists->GetCurrentRow();
    // With a header, a preset, a header and a preset in rows 0 to 3 and row 1 current, Down passes
    // row 2 and loads row 3. Up passes row 0, ends at -1 and loads nothing.
    do
        row += up ? -1 : 1;
    while (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].isPlaylist);
    if (row >= 0 && row < static_cast<int>(rows.size()))
        playlists->SelectPreset(row, false, false);
    // The key also counts as taken at either end of the playlist, so the result list's selection
    // does not start moving there.
    return true;
}

void PresetBrowserResultList::StartRowsDrag(juce::DragAndDropContainer& container, const juce::Image& image,
                                            juce::Point<int> offset)
{
    if (mDraggedRows.empty())
        return;
    // Only the first dragged row is checked. An empty name stops the drag, which covers the
    // placeholder row the constructor adds.
    const int first = mDraggedRows.front();
    if (first < 0 || first >= GetNumRows() || mRows[static_cast<size_t>(first)].mName.empty())
        return;
    // A drag carries its own rows, never those a target kept from the last one.
    ClearDraggedPresets();
    // The description tells targets what kind of drag this is, and passing this as the source lets
    // them find the list and ask for its presets.
    container.startDragging(juce::var(Playlists::kRowPresetDrag), this, juce::ScaledImage(image), false, &offset);
    FireDragStarted();
}

// The list signal fires for every drag with the number of rows. The single-preset signal follows
// it only when exactly one valid row is dragged.
void PresetBrowserResultList::FireDragStarted()
{
    mStartDraggingPresetList(static_cast<int>(mDraggedRows.size()));
    if (mDraggedRows.size() == 1 && mDraggedRows.front() >= 0 && mDraggedRows.front() < GetNumRows())
        mStartDraggingPreset();
}

void PresetBrowserResultList::mouseUp(const juce::MouseEvent& event)
{
    // mDragging is read before the base class handles the release, so the end of the drag is
    // announced first.
    if (mDragging)
        Guarded("PresetBrowserResultList drag end", [this] { EndOwnDrag(); });
    ResultList::mouseUp(event);
}

// Fires PresetDropped wherever the mouse was released; it does not tell whether a target accepted
// the drop.
void PresetBrowserResultList::EndOwnDrag()
{
    mPresetDropped();
    if (mDragEnded)
    {
        // The callback may outlive the list: it runs only while the list exists.
        juce::Component::SafePointer<PresetBrowserResultList> self(this);
        // Emptying the member first makes the callback run once, and leaves room for a new one to
        // be set before the posted call runs.
        auto callback = std::exchange(mDragEnded, {});
        juce::MessageManager::callAsync([self, callback] {
            if (self != nullptr)
                Guarded("PresetBrowserResultList drag ended", callback);
        });
    }
}

bool PresetBrowserResultList::isInterestedInDragSource(const SourceDetails& details)
{
    // Accepts only presets coming from a playlist. The list's own drags carry kRowPresetDrag
    // instead.
    return details.description.toString() == Playlists::kPlaylistPresetDrag;
}

void PresetBrowserResultList::itemDragEnter(const SourceDetails&)
{
    mDragEntered = true;
}

void PresetBrowserResultList::itemDropped(const SourceDetails& details)
{
    // Dropping here deletes from a playlist, so three things must hold: the right kind of drag, no
    // drag of the list's own in progress, and an earlier itemDragEnter.
    if (details.description.toString() != Playlists::kPlaylistPresetDrag || mDragging || !mDragEntered)
        return;
    Guarded("PresetBrowserResultList drop", [&] {
        // The deletion is left to the playlist the drag came from and covers its current
        // selection. A source of another type changes nothing.
        if (auto* playlist = dynamic_cast<Playlists::PlaylistComponent*>(details.sourceComponent.get()))
            playlist->DeleteCurrentSelection();
    });
    mDragEntered = false;
}

// Returns an empty path unless exactly one row is dragged and a model is set. The index is checked
// against the model's rows, not mRows, and throws if the model has fewer.
std::string PresetBrowserResultList::GetSingleDraggedPresetPath()
{
    if (mDraggedRows.size() != 1 || mBrowserModel == nullptr)
        return {};
    const int row = mDraggedRows.front();
    const auto& rows = mBrowserModel->GetRows();
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        throw CException("dragged row " + std::to_string(row) + " out of range", __FILE__, __LINE__);
    return mBrowserModel->FindPresetFilePath(rows[static_cast<size_t>(row)].mId, true);
}

// Reads the dragged presets from disk in drag order. The result can be shorter than
// GetNumberOfDraggedPresets, because rows without a preset or pack name are skipped and unreadable
// files are only logged. An index outside the model's rows throws, and nothing is returned then.
std::vector<PresetData> PresetBrowserResultList::GetDraggedPresets()
{
    std::vector<PresetData> presets;
    if (mBrowserModel == nullptr)
        return presets;
    const auto& rows = mBrowserModel->GetRows();
    for (const int row : mDraggedRows)
    {
        if (row < 0 || static_cast<size_t>(row) >= rows.size())
            throw CException("dragged row " + std::to_string(row) + " out of range", __FILE__, __LINE__);
        const PresetDataId& id = rows[static_cast<size_t>(row)].mId;
        if (id.mName.empty() || id.mPackName.empty())
            continue;
        const std::string path = mBrowserModel->FindPresetFilePath(id, true);
        PresetData data;
        // An empty path short-circuits, so ReadPresetFile is not called for a preset whose file
        // was not found.
        if (!path.empty() && ReadPresetFile(path, data, 0))
            presets.push_back(std::move(data));
        else
            CLog::Log("internal", CLog::kError, "Preset " + path + " could not be read");
    }
    return presets;
}

void PresetBrowserResultList::OpenRecommendation()
{
    DeclarativeUI::SSignalSlotEntry tooltip;
    // The tooltip signal is looked up by name and may be absent. The pointer form of any_cast
    // yields null for a different signature instead of throwing, so a mismatch just skips the
    // call.
    if (GetSignal("NewTooltipMessage", tooltip))
        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(&tooltip.value))
            (**signal)("");
    mOpenRecommendation();
    // The selection is read after the signal, so a change made by its receivers is the one
    // scrolled to. Row 12 with rows 24 high puts 288 at the top of the view; a selected index past
    // the rows scrolls to 0. The horizontal position stays.
    if (!mSelection.empty() && mZoomableParent != nullptr)
    {
        const int row = mSelection.front();
        const int top = row >= 0 && row < GetNumRows() ? row * GetRowHeight() : 0;
        mZoomableParent->SetViewPosition(mZoomableParent->GetViewport().getViewPositionX(), top);
    }
}

} // namespace Quarvin::JuceQuarvinLib::Browser
