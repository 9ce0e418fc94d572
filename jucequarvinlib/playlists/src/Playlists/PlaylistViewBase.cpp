/*
 * Keeps the rows of the playlists in one flat vector, where a header is simply a row that owns an
 * expand button and the rows after it, up to the next header, are its presets. AddRow builds that
 * vector together with mPresetCounts; folding and filtering only change which rows are visible,
 * and UpdateLayout then stacks the visible ones. Mouse events arrive from the rows through the
 * listener callbacks, change mSelection, and are followed by NotifySelectionChanged and
 * RefreshRowColours. The selection holds row indices, so ClearRows drops it, while mFolded holds
 * names and outlives a rebuild. Attributes have to be read before rows are added and before the
 * height companion is looked up.
 */
#include "Playlists/PlaylistViewBase.h"

#include "Playlists/PlaylistLook.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Playlists
{

namespace
{
// Truncates toward zero: a row height of 87 at scale 0.5 is 43.5 and becomes 43.
int ScaledInt(float scale, float value)
{
    const float result = scale * value;
    // Converting a NaN or an out-of-range float to int is undefined in C++, hence the zero and the
    // clamp ahead of the cast.
    return std::isfinite(result) ? static_cast<int>(std::clamp(result, -1.0e6f, 1.0e6f)) : 0;
}
} // namespace

PlaylistViewBase::PlaylistViewBase(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
}

// The rows are members and outlive this body, so they are detached first and cannot report to a
// half-destroyed view. The row parked in mDraggedRow is no longer in mRowComponents and needs its
// own call.
PlaylistViewBase::~PlaylistViewBase()
{
    for (auto& row : mRowComponents)
        row->RemoveListener(this);
    if (mDraggedRow)
        mDraggedRow->RemoveListener(this);
}

void PlaylistViewBase::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // A rebuilt interface may no longer hold the old companion.
    mMinHeightComponent = nullptr;
    // The name comes from ReadPlaylistViewAttributes; if that has not run yet, the pointer stays
    // null and UpdateLayout uses its own minimum.
    if (root != nullptr && !mMinHeightComponentName.empty())
        mMinHeightComponent = root->FindChild(mMinHeightComponentName, true);
}

void PlaylistViewBase::ReadPlaylistViewAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    mMinHeightComponentName = UIBuilderUtils::GetAttributeString("minimum-height-component", node, style, {}, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    mItemHoverColour = AColour::GetOptionalColourAttribute("item-hover-color", node, style, mItemHoverColour, context);
    mActiveTextColour =
        AColour::GetOptionalColourAttribute("text-color-active", node, style, mActiveTextColour, context);
    mSeparatorColour = AColour::GetOptionalColourAttribute("separator-color", node, style, mSeparatorColour, context);
    const double offset = UIBuilderUtils::GetAttributeDouble("children-offset-x", node, style, 0.0, shared.numericConstants);
    // Clamped before the cast for the same reason as in ScaledInt. The value is stored unscaled;
    // UpdateLayout and PaintOverlay apply the scale.
    mChildrenOffsetX = std::isfinite(offset) ? static_cast<int>(std::clamp(offset, -100000.0, 100000.0)) : 0;
    mRowButtonAttributes = Button::GetIconAttribute(node, shared);
}

// ---- rows

PlaylistViewBase::Row* PlaylistViewBase::GetRow(int index) const
{
    // Accepts any index, including the -1 of IndexOfRow, so results can be passed on to
    // IsHeaderRow without a check in between.
    if (index < 0 || index >= GetNumberOfRows())
        return nullptr;
    return mRowComponents[static_cast<size_t>(index)].get();
}

int PlaylistViewBase::IndexOfRow(const juce::Component* component) const
{
    // Compares addresses only, so null, a foreign component and the row parked in mDraggedRow all
    // give -1.
    for (size_t i = 0; i < mRowComponents.size(); ++i)
        if (mRowComponents[i].get() == component)
            return static_cast<int>(i);
    return -1;
}

bool PlaylistViewBase::IsHeaderRow(int index) const
{
    const Row* row = GetRow(index);
    return row != nullptr && row->GetExpandButton() != nullptr;
}

// Rows have to arrive in display order, each header ahead of its presets, because a preset is
// counted and folded under the header added last. A preset added before any header belongs to no
// playlist and stays visible. The row gets no position here; a later UpdateLayout places it.
void PlaylistViewBase::AddRow(std::unique_ptr<Row> row, bool header)
{
    if (!row)
        return;
    addAndMakeVisible(row.get());
    row->AddListener(this);
    if (!mRowButtonAttributes.text.empty())
    {
        const float scale = GetGlobalScale();
        juce::Font font = AFont::GetInstance()->GetFont(mRowButtonAttributes.fontName);
        // A positive font size from the icon attributes wins; otherwise the height of the view's
        // own font is used, scaled either way.
        const float height = mRowButtonAttributes.fontSize > 0.f ? mRowButtonAttributes.fontSize * scale
                                                                  : GetStoredFont().getHeight() * scale;
        font.setHeight(std::clamp(std::isfinite(height) ? height : 12.f, 0.1f, 10000.f));
        row->SetIcon(mRowButtonAttributes, font, scale);
    }
    Browser::EditableButtonLook look = row->GetLook();
    look.mText = look.mTextOn = GetTextColour();
    row->SetLook(look);
    row->setVisible(true);
    row->SetScaleMode(GetScaleMode());
    if (header)
    {
        juce::Button* expand = row->CreateExpandButton();
        const std::string name = row->GetText();
        // Remembered for the presets that follow, which have no name of their playlist to look up.
        mLastHeaderFolded = IsPlaylistFolded(name);
        // The open glyph while the presets show.
        expand->setToggleState(!mLastHeaderFolded, juce::dontSendNotification);
        // The name is copied into the callback, so the fold is stored under the text the header
        // had when it was added. The button is on while the presets show, so folded is the
        // opposite of its state.
        row->mOnExpandClicked = [this, name](Row& clicked) {
            const juce::Button* button = clicked.GetExpandButton();
            SetPlaylistFolded(name, button != nullptr && !button->getToggleState());
        };
        // At scale 1 the icon is 0.4 * 87 = 34.8, cut to 34.
        row->SetIconSize(ScaledInt(kExpandButtonRatio, static_cast<float>(ScaledInt(GetGlobalScale(), kRowHeight))));
        row->UpdateLayout();
        mPresetCounts.push_back(0);
    }
    else
    {
        // Folded presets count as well: the counts describe positions in the flat list, not what
        // is on screen.
        if (!mPresetCounts.empty())
            ++mPresetCounts.back();
        if (mLastHeaderFolded && !mPresetCounts.empty())
            row->setVisible(false);
    }
    mRowComponents.push_back(std::move(row));
}

void PlaylistViewBase::ClearRows()
{
    // A rebuild can happen while a row is still handling the mouse, and deleting that row would
    // pull the component away under its own event. It is moved to mDraggedRow instead, hidden but
    // still a child of the view with its listener attached.
    const bool mouseDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // Only one row is parked at a time; further rebuilds during the same press leave it where it
    // is.
    if (mouseDown && !mDraggedRow)
    {
        juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        // The row itself or one of its parts (text box, expand button).
        for (auto it = mRowComponents.begin(); it != mRowComponents.end(); ++it)
            if (under != nullptr && (under == it->get() || (*it)->isParentOf(under)))
            {
                mDraggedRow = std::move(*it);
                // The erase invalidates the iterator, so the loop must be left right after it.
                mRowComponents.erase(it);
                mDraggedRow->setVisible(false);
                break;
            }
    }
    else if (!mouseDown && mDraggedRow)
        mRowComponents.push_back(std::move(mDraggedRow));
    // After the release the parked row is back in the vector at this point and is detached and
    // deleted with the others.
    for (auto& row : mRowComponents)
    {
        row->RemoveListener(this);
        removeChildComponent(row.get());
    }
    mRowComponents.clear();
    mPresetCounts.clear();
    mLastHeaderFolded = false;
    // The indices would point at different rows after the rebuild. Listeners are told, and so
    // receive a count of 0.
    mSelection.Clear();
    NotifySelectionChanged();
    repaint();
}

void PlaylistViewBase::SetPlaylistFilter(int playlist)
{
    mFilteredPlaylist = playlist;
    ApplyPlaylistFilter();
}

// Works out the visibility of all preset rows again in one pass, carrying the state of each header
// down to the rows below it. The name is the key, so playlists with equal names fold together.
void PlaylistViewBase::SetPlaylistFolded(const std::string& name, bool folded)
{
    if (folded)
        mFolded.insert(name);
    else
        mFolded.erase(name);
    bool hidden = false;
    for (auto& row : mRowComponents)
    {
        if (row->GetExpandButton() != nullptr)
        {
            hidden = IsPlaylistFolded(row->GetText());
            row->GetExpandButton()->setToggleState(!hidden, juce::dontSendNotification);
        }
        else
            row->setVisible(!hidden);
    }
    // Runs last because an active filter overrides what folding has just set.
    ApplyPlaylistFilter();
}

void PlaylistViewBase::ApplyPlaylistFilter()
{
    // Playlists are numbered from 0 in header order. With counts {2, 3} the headers are rows 0 and
    // 3, and filter 1 shows rows 4 to 6 and hides the rest, folded or not. A number outside the
    // playlists changes no visibility and only runs the layout.
    if (mFilteredPlaylist >= 0 && mFilteredPlaylist < static_cast<int>(mPresetCounts.size()))
    {
        int playlist = -1;
        for (auto& row : mRowComponents)
        {
            const bool header = row->GetExpandButton() != nullptr;
            if (header)
                ++playlist;
            row->setVisible(!header && playlist == mFilteredPlaylist);
        }
    }
    UpdateLayout();
}

// ---- layout and painting

void PlaylistViewBase::resized()
{
    SmartComponent::resized();
    UpdateLayout();
}

// Places the visible rows from top to bottom and then fits the height of the view to them. Hidden
// rows take no space and keep their old bounds.
void PlaylistViewBase::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Resizing below runs the layout again; once is enough.
    if (mLayingOut)
        return;
    const juce::ScopedValueSetter<bool> layingOut(mLayingOut, true);
    const float scale = GetGlobalScale();
    const int indent = ScaledInt(scale, static_cast<float>(mChildrenOffsetX));
    const int rowHeight = ScaledInt(scale, kRowHeight);
    const juce::Font base = GetStoredFont();
    int y = 0;
    for (size_t i = 0; i < mRowComponents.size(); ++i)
    {
        Row& row = *mRowComponents[i];
        if (!row.isVisible())
            continue;
        const bool header = row.GetExpandButton() != nullptr;
        // The very first row gets no gap. At scale 1, a header with two presets fills 0 to 261, so
        // the next header starts at 261 + 92 = 353.
        if (header && i != 0)
            y += ScaledInt(scale, kHeaderGap);
        const float height = scale * base.getHeight() * (header ? kHeaderFontFactor : 1.f);
        row.SetFont(base.withHeight(std::clamp(std::isfinite(height) ? height : 12.f, 0.1f, 10000.f)));
        // An indent wider than the view gives a width of 0 rather than a negative one.
        row.setBounds(indent, y, std::max(0, getWidth() - indent), rowHeight);
        row.repaint();
        y += rowHeight;
    }
    const int height = mMinHeightComponent != nullptr ? std::max(mMinHeightComponent->getHeight(), y) : std::max(10, y);
    // setSize calls resized, which comes back into this method; mLayingOut stops that inner call
    // after the base class part.
    if (height != getHeight())
        setSize(getWidth(), height);
    repaint();
}

void PlaylistViewBase::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    const float scale = GetGlobalScale();
    // Truncated to whole pixels but at least one: scale 0.5 gives 1, scale 2.5 gives 2.
    const int thickness = std::max(1, ScaledInt(1.f, scale));
    const int x = ScaledInt(scale, static_cast<float>(mChildrenOffsetX));
    g.setColour(mSeparatorColour);
    for (const auto& row : mRowComponents)
        if (row->isVisible())
            g.fillRect(x, row->getBottom() - thickness, getWidth() - x, thickness);
}

juce::Colour PlaylistViewBase::RowBackground() const
{
    return juce::Colour(GetBackgroundColour());
}

// Has to be called after every change of mSelection, since the selection itself touches no row.
void PlaylistViewBase::RefreshRowColours()
{
    const juce::Colour background = RowBackground();
    for (size_t i = 0; i < mRowComponents.size(); ++i)
    {
        Row& row = *mRowComponents[i];
        const bool highlighted = IsRowHighlighted(static_cast<int>(i));
        Browser::EditableButtonLook look = row.GetLook();
        look.mBackground = (highlighted ? mItemHoverColour : background).getARGB();
        look.mBackgroundOn = mItemHoverColour.getARGB();
        look.mBackgroundHover = mItemHoverColour.getARGB();
        row.SetLook(look);
        // On the highlight the text takes the view's own colour: the active
        // colour would not read on it.
        row.SetToggleState(highlighted);
        row.SetHoverColour(mItemHoverColour);
        row.repaint();
    }
}

// ---- selection

int PlaylistViewBase::GetNumberOfSelectedPresets() const
{
    // With counts {2, 3} the headers are rows 0 and 3: row 1 lies before header 3 and counts, row
    // 3 is a header and does not.
    int count = 0;
    for (int selected : mSelection.Rows())
    {
        // Walk the headers: landing on one is a header, passing the row
        // makes it a preset of the playlist before.
        int header = 0;
        bool decided = false;
        for (uint64_t presets : mPresetCounts)
        {
            if (selected == header || selected < header)
            {
                count += selected < header ? 1 : 0;
                decided = true;
                break;
            }
            // Moves on to the next header. The cap keeps a huge 64-bit count from overflowing the
            // int conversion.
            header += static_cast<int>(std::min<uint64_t>(presets, 1u << 20)) + 1;
        }
        // No header follows the last playlist, so its presets are decided here: with counts {2, 3}
        // the walk ends at 7, row 5 counts and row 7 does not.
        if (!decided && selected < header)
            ++count;
    }
    return count;
}

void PlaylistViewBase::NotifySelectionChanged()
{
    // While listeners run, the flag makes ResetSelection do nothing, so a listener wired back to
    // that slot cannot wipe the selection being reported.
    const juce::ScopedValueSetter<bool> notifying(mNotifyingSelection, true);
    if (mSelectionChanged)
        (*mSelectionChanged)(static_cast<int>(mSelection.Rows().size()));
}

void PlaylistViewBase::ResetSelection()
{
    if (mNotifyingSelection)
        return;
    mSelection.Clear();
    RefreshRowColours();
}

// Updates the selection first and then decides between menu and click, so both handlers see the
// new selection. A component that is not in the stack skips the selection but can still reach
// OnRowClicked, with row -1.
void PlaylistViewBase::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("playlist row click", [&] {
        const int row = IndexOfRow(component);
        const bool header = IsHeaderRow(row);
        const ClickModifiers modifiers{event.mods.isShiftDown(), event.mods.isCommandDown(), event.mods.isPopupMenu()};
        bool single = false;
        if (row >= 0)
        {
            single = mSelection.Click(row, modifiers);
            // Without shift or command the click counts as single whatever the selection model
            // returned.
            if (!modifiers.mShift && !modifiers.mCommand)
                single = true;
            NotifySelectionChanged();
            RefreshRowColours();
        }
        if (modifiers.mPopup)
        {
            if (dynamic_cast<Browser::EditableButton*>(component) != nullptr)
                OnRowPopupMenu(component, event.mods);
            return;
        }
        // Headers never get here, nor does a release that ends a drag.
        if (!header && !event.mouseWasDraggedSinceMouseDown() && (single || row < 0))
            OnRowClicked(row, event.mods);
    });
}

// ---- drag start

juce::Image PlaylistViewBase::MakeDragImage(int draggedRow, int& rowOffset) const
{
    // Stays 0 when the dragged row is not part of the selection.
    rowOffset = 0;
    const Row* dragged = GetRow(draggedRow);
    if (dragged == nullptr)
        return {};
    int height = 0;
    for (int selected : mSelection.Rows())
        if (const Row* row = GetRow(selected))
            height += row->getHeight();
    if (dragged->getWidth() <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, dragged->getWidth(), height, true);
    {
        // The block ends the Graphics, and with it the painting, before the alpha of the image is
        // changed.
        juce::Graphics g(image);
        int y = 0;
        for (int selected : mSelection.Rows())
        {
            Row* row = GetRow(selected);
            if (row == nullptr)
                continue;
            // With rows 87 high, selected rows 1, 2 and 4 and a drag on row 4, the offset is 174.
            if (selected == draggedRow)
                rowOffset = y;
            const juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, y);
            g.reduceClipRegion(0, 0, row->getWidth(), row->getHeight());
            row->paintEntireComponent(g, false);
            y += row->getHeight();
        }
    }
    image.multiplyAllAlphas(0.7f);
    return image;
}

void PlaylistViewBase::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("playlist row drag", [&] {
        const int row = IndexOfRow(component);
        if (row < 0 || event.getDistanceFromDragStart() < kDragThreshold)
            return;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        // Drag events keep coming while a drag runs; this return lets only the first one past the
        // threshold start it.
        if (container == nullptr || container->isDragAndDropActive())
            return;
        // A drag on a selected row takes the whole selection along. On an unselected row, command
        // adds it and anything else selects it alone.
        if (!IsRowSelected(row))
        {
            if (event.mods.isCommandDown())
                mSelection.Add(row);
            else
                mSelection.SelectOnly(row);
            mSelection.SetAnchor(row);
            NotifySelectionChanged();
            RefreshRowColours();
        }
        // Comes after the check for an active drag, so the presets kept for a running drag are not
        // lost.
        ClearDraggedPresets();
        // Only a held button drags (a replayed event has none).
        if (!event.source.isDragging())
            return;
        int rowOffset = 0;
        const juce::Image image = MakeDragImage(row, rowOffset);
        // The offset places the picture relative to the mouse so that the grabbed row stays under
        // it: a grab at (20, 30) with a row offset of 174 gives (-20, -204).
        const juce::Point<int> at = event.getEventRelativeTo(component).getPosition();
        const juce::Point<int> offset(-at.x, -(at.y + rowOffset));
        container->startDragging(juce::String(GetDragDescription()), this, juce::ScaledImage(image), false, &offset,
                                 nullptr);
    });
}

// ---- signals and slots

bool PlaylistViewBase::RegisterSignalImpl(const std::string& name)
{
    if (name == "SelectionChanged")
    {
        // Created once, so registering the name again keeps the existing connections. Until the
        // first registration NotifySelectionChanged has nothing to emit.
        if (!mSelectionChanged)
            mSelectionChanged = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, DeclarativeUI::e_void_int, mSelectionChanged.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool PlaylistViewBase::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "FilterPlaylist")
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [this](int playlist) { Guarded("FilterPlaylist", [&] { SetPlaylistFilter(playlist); }); });
        return true;
    }
    if (name == "ResetSelection")
    {
        RegisterSlot<void()>(name, e_void_void, [this] { Guarded("ResetSelection", [&] { ResetSelection(); }); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
