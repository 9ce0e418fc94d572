/*
 * Shows the search hits as clickable chips in rows, one section and one zone per group of names.
 * UpdateAfterChildrenLoading finds the sections and zones by name and has to succeed before Search
 * runs, since Search uses them unchecked. Search empties the old rows, asks the model for names
 * kind by kind, lets PlaceChip fill each row from the left, then stacks the zones that hold chips
 * and sizes the dialog to them. A clicked chip goes to the search bar for validation, while Apply
 * runs the callback that Search stored in it. The sections hold the chips and mChips only points
 * at them, so both are emptied together.
 */
#include "Browser/SearchResultDialog.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/PresetSaveRules.h"
#include "Browser/SmartSearchBar.h"

#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "PresetDB/FilterControllers.h"
#include "PresetDB/PresetBrowserModel.h"

#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

// An unknown kind gives an empty string and not null, because the chip's constructor builds a
// std::string from the result.
const char* SearchResultDisplayName(SearchResultType kind)
{
    // Indexed by the enum's numbers: kStoreBank is 5 and reads "Store (Bank)". A new kind needs an
    // entry here and a higher bound below.
    static const char* const names[] = {"Instrument",   "Type",           "Subtype", "Style", "Bank",
                                        "Store (Bank)", "Store (Preset)", "Designer"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < 8 ? names[i] : "";
}

// The two store kinds share section 5, so from there on section and kind differ: kDesigner is kind
// 7 but section 6.
int SearchResultSection(SearchResultType kind)
{
    static const int sections[] = {0, 1, 2, 3, 4, 5, 5, 6};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < 8 ? sections[i] : -1;
}

// Highest number of names asked for per kind; 0 for a kind out of range.
int SearchResultLimit(SearchResultType kind)
{
    // Seven entries serve eight kinds: kDesigner (7) reads the last one, 2, which also belongs to
    // kStorePreset (6).
    static const int limits[] = {3, 3, 2, 3, 2, 2, 2};
    const int i = static_cast<int>(kind);
    if (i == 7)
        return limits[6];
    return i >= 0 && i < 7 ? limits[i] : 0;
}

// Search dereferences this result without a test, so each kind in its loop needs a case here.
std::optional<FilterKind> SearchResultFilter(SearchResultType kind)
{
    switch (kind)
    {
    case SearchResultType::kType: return FilterKind::kTypes;
    case SearchResultType::kSubtype: return FilterKind::kSubtypes;
    case SearchResultType::kStyle: return FilterKind::kCharacteristics;
    case SearchResultType::kBank: return FilterKind::kPacks;
    default: return std::nullopt;
    }
}

// ---- one chip

SearchResultComponent::SearchResultComponent(SearchResultData data, int index, SmartSearchBarPresetBrowser* searchBar)
    : SmartComponent(std::string(SearchResultDisplayName(data.mKind)) + " " + data.mText + " Filter Result"),
      mData(std::move(data)),
      mIndex(index),
      mSearchBar(searchBar)
{
    // A click on a chip leaves the keyboard focus where the user is typing.
    setWantsKeyboardFocus(false);
}

void SearchResultComponent::mouseDown(const juce::MouseEvent&)
{
    Guarded("SearchResultComponent click", [this] {
        auto* dialog = findParentComponentOfClass<SearchResultDialog>();
        // The index is the chip's position at the time it was placed. A click counts only while
        // the chip hangs in a dialog and that position still exists in the dialog's list.
        if (mSearchBar == nullptr || dialog == nullptr || mIndex < 0 ||
            mIndex >= static_cast<int>(dialog->GetChips().size()))
            return;
        mSearchBar->ValidateResult(*this);
    });
}

void SearchResultComponent::Apply() const
{
    // Calling an empty std::function would throw, so a chip without a callback does nothing.
    if (mData.mApply)
        mData.mApply(mData.mText, mData.mModel);
}

void SearchResultComponent::PaintSmartComponent(juce::Graphics& g)
{
    // Half a pixel inwards on each side keeps the smoothed edge of the rounded shape inside the
    // component.
    const auto area = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(mBackground);
    g.fillRoundedRectangle(area, mCorner);
    g.setColour(mTextColourNow);
    g.setFont(BrowserFont(mFontHeight));
    g.drawText(juce::String::fromUTF8(mData.mText.c_str()), getLocalBounds().reduced(4, 0),
               juce::Justification::centred, true);
}

// ---- the dialog

SearchResultDialog::SearchResultDialog(const std::string& name) : SmartComponent(name)
{
    setWantsKeyboardFocus(false);
}

SearchResultDialog::~SearchResultDialog() = default;

DeclarativeUI::SmartComponent* SearchResultDialog::Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared)
{
    // The chips are the browser's names: no browser, no dialog.
    if (FindBrowserModel(FindPresetManager(shared)) == nullptr)
        throw std::runtime_error(kNoBrowserController);
    // Held by a unique_ptr until the end, so an attribute that throws while being read doesn't
    // leak the dialog; release then hands it to the caller. Each colour read passes the member's
    // present value as its default.
    auto dialog = std::make_unique<SearchResultDialog>(name);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    dialog->mItemBackground =
        AColour::GetOptionalColourAttribute("item-bg-color", node, style, dialog->mItemBackground, context);
    dialog->mItemText = AColour::GetOptionalColourAttribute("item-text-color", node, style, dialog->mItemText, context);
    dialog->mItemTextActive =
        AColour::GetOptionalColourAttribute("item-text-color-active", node, style, dialog->mItemTextActive, context);
    dialog->mHoverBackground =
        AColour::GetOptionalColourAttribute("item-hover-color", node, style, dialog->mHoverBackground, context);
    const double width =
        UIBuilderUtils::GetAttributeDouble("search-result-width", node, style, 0.0, shared.numericConstants);
    // A width that is not finite becomes 0, which Search takes as "use the caller's width". The
    // clamp comes before the cast because converting a double that doesn't fit an int is
    // undefined.
    dialog->mResultWidth = std::isfinite(width) ? static_cast<int>(std::clamp(width, 0.0, 100000.0)) : 0;
    return dialog.release();
}

// Once this returns, no entry of the two arrays is null. PlaceChip and the zone loops in Search
// rely on that.
void SearchResultDialog::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < kSectionCount; ++i)
    {
        mSections[static_cast<size_t>(i)] = FindChild(kSectionNames[i], true);
        mZones[static_cast<size_t>(i)] = FindChild(kZoneNames[i], true);
    }
    for (DeclarativeUI::SmartComponent* section : mSections)
    {
        if (section == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Results component have been found.");
        section->setWantsKeyboardFocus(false);
        // The zone behind shows through: the chips carry the colours.
        section->mBackgroundColour = juce::Colour(0x00FFFFFFu);
    }
    for (DeclarativeUI::SmartComponent* zone : mZones)
    {
        if (zone == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
        zone->setWantsKeyboardFocus(false);
    }
    // The dialog's own text stays on one line within its width.
    SetMultiline(false);
    SetFitted(true);
    SetTextColour(mTextColour);
    setAlwaysOnTop(true);
}

void SearchResultDialog::UpdateLayout()
{
    // A new size closes the results, except while a search lays them out.
    if (!mSearching)
        HideResults();
    SmartComponent::UpdateLayout();
}

// A loss by mouse click closes the results, other causes leave them open. HideResults has to run
// before the selection is dropped, since it uses mSelection to find the chip whose text colour it
// resets.
void SearchResultDialog::focusLost(juce::Component::FocusChangeType cause)
{
    if (cause == juce::Component::focusChangedByMouseClick)
        HideResults();
    mSelection = -1;
    UpdateItemColours();
}

void SearchResultDialog::ClearChips()
{
    for (DeclarativeUI::SmartComponent* section : mSections)
        if (section != nullptr)
            section->ClearRelativeChildren();
    // These pointers are stale once the sections have let go of their chips, so the list is
    // cleared in the same step.
    mChips.clear();
    mSelection = -1;
}

int SearchResultDialog::SectionOfChip(int index) const
{
    if (index < 0 || index >= static_cast<int>(mChips.size()))
        return -1;
    return SearchResultSection(mChips[static_cast<size_t>(index)]->GetData().mKind);
}

// Adds the chip to the right end of its section's row, or returns false and lets it be destroyed.
// With the default sizes at scale 1, "Bass" takes 4 * 16 + 30 = 94 pixels from x 0; "Pad" then
// needs 94 + 10 + 78 = 182, which must stay below the section's width. Search goes on after a
// refusal, so a shorter name may still fit.
bool SearchResultDialog::PlaceChip(std::unique_ptr<SearchResultComponent> chip, int sectionIndex)
{
    DeclarativeUI::SmartComponent* section = mSections[static_cast<size_t>(sectionIndex)];
    const float scale = GetGlobalScale();
    // Counts bytes of UTF-8, so an accented letter reserves the room of two.
    const int width = static_cast<int>(chip->GetData().mText.size()) * mCharacterWidth + mChipExtraWidth;
    // -1 stands for an empty row. Its first chip is accepted as soon as the section has a width,
    // even if the chip is wider.
    int lastRight = -1;
    for (const SearchResultComponent* placed : mChips)
        if (placed->getParentComponent() == section)
            lastRight = std::max(lastRight, placed->getRight());
    const bool fits = lastRight < 0 ? section->getWidth() > 0
                                    : lastRight + static_cast<int>((mChipGap + width) * scale) < section->getWidth();
    if (!fits)
        return false;
    const int scaledWidth = static_cast<int>(width * scale);
    const int height = std::min(section->getHeight(), static_cast<int>(std::min(mChipHeight, mChipMaxHeight) * scale));
    const int x = lastRight < 0 ? 0 : lastRight + static_cast<int>(mChipGap * scale);
    chip->setBounds(x, (section->getHeight() - height) / 2, scaledWidth, height);
    chip->mBackground = mItemBackground;
    chip->mHoverBackground = mHoverBackground;
    chip->mTextColourNow = mItemText;
    chip->mCorner = static_cast<float>(mCornerSize) * scale * 0.5f;
    chip->mFontHeight = std::max(8.f, static_cast<float>(height) * 0.5f);
    // Position in mChips, taken just before the push below; the click check and the selection both
    // count by it.
    chip->SetIndex(static_cast<int>(mChips.size()));
    auto* raw = chip.release();
    section->addAndMakeVisible(raw);
    section->AddRelativeChild(raw);
    mChips.push_back(raw);
    return true;
}

void SearchResultDialog::Search(const std::string& text, int x, int y, int width)
{
    // Stays set until the dialog has its final size. Otherwise the setBounds and setSize below
    // would reach UpdateLayout and close the results being built.
    mSearching = true;
    ClearChips();
    const float scale = GetGlobalScale();
    // The declared height: the dialog's own re-layouts stretch the zones.
    mZoneHeight = mZones[0] != nullptr ? static_cast<int>(mZones[0]->GetInitialBounds().getHeight() * scale) : 0;
    if (mZoneHeight <= 0 && mZones[0] != nullptr)
        mZoneHeight = mZones[0]->getHeight();
    const int dialogWidth = mResultWidth != 0 ? static_cast<int>(mResultWidth * scale) : width;
    setBounds(x, y, dialogWidth, getHeight());
    for (const SearchResultType kind :
         {SearchResultType::kType, SearchResultType::kSubtype, SearchResultType::kStyle, SearchResultType::kBank})
    {
        // Without a model no chip is made, and the dialog ends up hidden.
        if (mModel == nullptr)
            break;
        const FilterKind filter = *SearchResultFilter(kind);
        const std::vector<std::string> names = mModel->SearchFilterNames(filter, text, SearchResultLimit(kind));
        for (const std::string& name : names)
        {
            if (name.empty())
                continue;
            SearchResultData data;
            data.mKind = kind;
            data.mText = name;
            data.mModel = mModel;
            // The filter kind is captured by value because the chip outlives this loop.
            data.mApply = [filter](const std::string& value, PresetBrowserModel* model) {
                if (model != nullptr)
                    model->GetFilter(filter).ToggleItem(value, true, true);
            };
            auto chip = std::make_unique<SearchResultComponent>(std::move(data), static_cast<int>(mChips.size()),
                                                                mSearchBar);
            PlaceChip(std::move(chip), SearchResultSection(kind));
        }
    }
    mShownZones = 0;
    if (!mChips.empty())
        for (int i = 0; i < kSectionCount; ++i)
        {
            bool holds = false;
            // A zone is shown when at least one chip sits in the section of the same index.
            for (const SearchResultComponent* chip : mChips)
                holds = holds || chip->getParentComponent() == mSections[static_cast<size_t>(i)];
            mZones[static_cast<size_t>(i)]->setVisible(holds);
            mShownZones += holds ? 1 : 0;
        }
    // Two rows with zones 60 high give a dialog 120 high; with no chips the height is 0.
    setSize(getWidth(), mZoneHeight * mShownZones);
    mSearching = false;
    // The shown zones stack in the order of their sections, each at its declared height.
    int top = 0;
    for (int i = 0; i < kSectionCount && !mChips.empty(); ++i)
    {
        DeclarativeUI::SmartComponent* zone = mZones[static_cast<size_t>(i)];
        if (!zone->isVisible())
            continue;
        DeclarativeUI::SmartComponent* section = mSections[static_cast<size_t>(i)];
        // How far the zone is about to move. A section inside its zone moves along with it; one
        // placed elsewhere is shifted by the same amount, such as -60 for a zone going from 120 to
        // 60.
        const int offset = top - zone->getY();
        zone->setBounds(0, top, getWidth(), mZoneHeight);
        if (!zone->isParentOf(section))
            section->setTopLeftPosition(section->getX(), section->getY() + offset);
        top += mZoneHeight;
    }
    if (!mChips.empty())
    {
        UpdateItemColours();
        setVisible(true);
        // Raised without taking the keyboard focus.
        toFront(false);
        mVisible = true;
    }
    else
    {
        setVisible(false);
        mVisible = false;
    }
    repaint();
}

// Only hides: the chips stay in the list, and GetChips still returns them until the next search.
void SearchResultDialog::HideResults()
{
    if (mSelection >= 0 && mSelection < static_cast<int>(mChips.size()))
        mChips[static_cast<size_t>(mSelection)]->mTextColourNow = mItemText;
    setVisible(false);
    mVisible = false;
}

bool SearchResultDialog::IsActive(const SearchResultComponent& chip) const
{
    const auto filter = SearchResultFilter(chip.GetData().mKind);
    // The chosen names as the query has them: asking the filter itself would
    // recompute every filter's matching names on each keystroke.
    return mModel != nullptr && filter && mModel->GetFilterSelection().Of(*filter).count(chip.GetData().mText) != 0;
}

void SearchResultDialog::UpdateItemColours()
{
    for (size_t i = 0; i < mChips.size(); ++i)
    {
        SearchResultComponent& chip = *mChips[i];
        // The selected chip borrows its own hover colour as background; text colour is independent
        // of that and shows whether the name is already chosen in the filter.
        if (static_cast<int>(i) == mSelection)
            chip.mBackground = chip.mHoverBackground;
        else
            chip.mBackground = mItemBackground;
        chip.mTextColourNow = IsActive(chip) ? mItemTextActive : mItemText;
        chip.repaint();
    }
}

// Moves to the first chip of the next row. This works by counting up because Search adds the chips
// in section order: with sections 1, 1, 2 the selection goes from 0 to 2 and then to 3, the chip
// count. There no chip is highlighted, and a further call returns at once.
void SearchResultDialog::SelectNextRow()
{
    const int count = static_cast<int>(mChips.size());
    if (mSelection == -1)
    {
        if (count > 0)
            mSelection = 0;
    }
    else
    {
        const int from = SectionOfChip(mSelection);
        if (from == -1)
            return;
        while (mSelection < count && SectionOfChip(mSelection) == from)
            ++mSelection;
    }
    UpdateItemColours();
}

} // namespace Quarvin::JuceQuarvinLib::Browser
