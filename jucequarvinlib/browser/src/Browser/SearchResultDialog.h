#pragma once
// The chips under the browser's search bar: names of types, subtypes,
// styles and banks that contain the typed text, one row per kind. A chosen
// chip toggles its name in the browser's filter of that kind.

#include "DeclarativeUI/SmartComponent.h"
#include "PresetDB/PresetQuery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class SmartSearchBarPresetBrowser;

// The kinds of names a chip can carry (the active filters use the same numbers).
enum class SearchResultType : int
{
    kInstrument = 0,
    kType = 1,
    kSubtype = 2,
    kStyle = 3,
    kBank = 4,
    kStoreBank = 5,
    kStorePreset = 6,
    kDesigner = 7,
};

struct SearchResultData
{
    SearchResultType mKind = SearchResultType::kType;
    std::string mText;
    std::function<void(const std::string&, PresetBrowserModel*)> mApply;
    PresetBrowserModel* mModel = nullptr;
};

// The display name, section index and row limit of a kind.
const char* SearchResultDisplayName(SearchResultType kind);
int SearchResultSection(SearchResultType kind);
int SearchResultLimit(SearchResultType kind);
// The browser filter a searched kind toggles; none for the others.
std::optional<FilterKind> SearchResultFilter(SearchResultType kind);

class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    SearchResultComponent(SearchResultData data, int index, SmartSearchBarPresetBrowser* searchBar);
    void mouseDown(const juce::MouseEvent& event) override;
    const SearchResultData& GetData() const { return mData; }
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    // Applies the chip's filter.
    void Apply() const;
    void PaintSmartComponent(juce::Graphics& g) override;

    juce::Colour mBackground;
    juce::Colour mHoverBackground;
    juce::Colour mTextColourNow;
    float mCorner = 0.f;
    float mFontHeight = 12.f;

private:
    SearchResultData mData;
    int mIndex;
    SmartSearchBarPresetBrowser* mSearchBar;
};

class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSectionCount = 7;
    static constexpr const char* kSectionNames[kSectionCount] = {
        "Instrument Filter Result", "Type Filter Result",      "Subtype Filter Result", "Style Filter Result",
        "Banks Filter Result",      "SoundStore Filter Result", "Designer Filter Result"};
    static constexpr const char* kZoneNames[kSectionCount] = {
        "Instrument Filter Zone", "Type Filter Zone",      "Subtype Filter Zone", "Style Filter Zone",
        "Banks Filter Zone",      "SoundStore Filter Zone", "Designer Filter Zone"};

    explicit SearchResultDialog(const std::string& name);
    ~SearchResultDialog() override;

    // "search-result-dialog": "item-bg-color", "item-text-color",
    // "item-text-color-active", "search-result-width".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws when a section or a zone is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void focusLost(juce::Component::FocusChangeType cause) override;

    void SetModel(PresetBrowserModel* model) { mModel = model; }
    PresetBrowserModel* GetModel() const { return mModel; }
    void SetSearchBar(SmartSearchBarPresetBrowser* bar) { mSearchBar = bar; }
    // Places the dialog at (x, y), searches the names and shows their chips.
    void Search(const std::string& text, int x, int y, int width);
    void HideResults();
    void UpdateItemColours();
    void SelectNextRow();
    bool IsShowingResults() const { return mVisible; }

    const std::vector<SearchResultComponent*>& GetChips() const { return mChips; }
    int GetSelection() const { return mSelection; }
    void SetSelection(int selection) { mSelection = selection; }
    // The section holding chip i; -1 past the chips.
    int SectionOfChip(int index) const;
    int GetShownZones() const { return mShownZones; }
    DeclarativeUI::SmartComponent* GetSection(int i) const { return mSections[static_cast<size_t>(i)]; }
    DeclarativeUI::SmartComponent* GetZone(int i) const { return mZones[static_cast<size_t>(i)]; }

    int mChipGap = 10;
    int mChipExtraWidth = 30;
    int mCharacterWidth = 16;
    int mCornerSize = 20;
    int mChipHeight = 120;
    int mChipFontSize = 30;
    int mChipMaxHeight = 80;
    juce::Colour mItemBackground;
    juce::Colour mItemText;
    juce::Colour mItemTextActive;
    juce::Colour mHoverBackground{0xFF3A3D45u};
    int mResultWidth = 0;

private:
    void ClearChips();
    bool PlaceChip(std::unique_ptr<SearchResultComponent> chip, int section);
    bool IsActive(const SearchResultComponent& chip) const;

    bool mVisible = false;
    PresetBrowserModel* mModel = nullptr;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mSections{};
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mZones{};
    std::vector<SearchResultComponent*> mChips;
    int mSelection = -1;
    int mShownZones = 0;
    int mZoneHeight = 0;
    bool mSearching = false;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
