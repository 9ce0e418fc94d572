#pragma once
// The drop-down list of a discrete parameter: the face shows the current
// value's text, the drop-down lists the values in a display order (with
// left-out values, disabled values and submenus), and a choice writes the
// value. Message thread only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Display positions against parameter indices.
class ComboboxDisplayOrder
{
public:
    struct SubMenu
    {
        std::string title;
        std::vector<int> positions;
    };

    // Identity order over n values.
    void Reset(int count);
    // The main list; throws CException for an index outside 0..n-1 or more
    // entries than values. The component and the order's text name the error.
    void SetOrder(const std::vector<int>& indices, const std::string& component = {});
    // Appends a submenu after the positions in use; same errors.
    void AddSubMenu(const std::string& title, const std::vector<int>& indices, const std::string& component = {},
                    const std::string& orderText = {});
    // Forgets the submenus (their positions go with the order).
    void ClearSubMenus() { mSubMenus.clear(); }

    int Count() const { return static_cast<int>(mParamToDisplay.size()); }
    int PositionCount() const { return mPositionCount; }
    int MainCount() const { return mMainCount; }
    // -1 when the index is not displayed or out of range.
    int DisplayOf(int paramIndex) const;
    // -1 when the position holds none or is out of range.
    int ParamOf(int position) const;
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }

private:
    std::vector<int> mParamToDisplay;
    std::vector<int> mDisplayToParam;
    int mPositionCount = 0;
    int mMainCount = 0;
    std::vector<SubMenu> mSubMenus;
};

// One entry of the drop-down in icon mode: its text over its background,
// the hover colour while the menu highlights it.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxIconItem(const std::string& name) : SmartComponent(name) {}
    void PaintSmartComponent(juce::Graphics& g) override;
    bool mSelected = false;
};

class Combobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Combobox() override;

    // The XML factory of "combobox".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void SetComboboxAttributes(xml_tools::Node* node, SShared& shared);

    // The parameter index of a value among n values, and back.
    static int IndexOfValue(float value, int count);
    static float ValueOfIndex(int index, int count);
    // The first bytes of a UTF-8 text, at most maxBytes, never cutting a character.
    static std::string CutUtf8(const std::string& text, std::size_t maxBytes);
    // Long lists open in columns of at most this many items, never one tall
    // column off the screen.
    static constexpr int kMenuItemsPerColumn = 12;
    static int MenuColumns(int itemCount);

    void UpdateViewFromModel(uint32_t paramId) override;
    virtual void UpdateTextValue();
    virtual void ApplyDisplayValue();
    // Opens the drop-down; the choice arrives later (asynchronous menu).
    void ShowPopupMenu();
    // What a choice of the drop-down does (result 0: dismissed).
    void OnMenuResult(int result);
    int GetParamIdxDisplayed() const;

    int GetDisplayValue() const { return mDisplayValue; }
    const ComboboxDisplayOrder& GetDisplayOrder() const { return mOrder; }
    // Disabled by the element, or excluded because another parameter of an
    // exclusive group holds the item; the current item stays selectable.
    bool IsDisabled(int paramIndex) const;
    // Exclusion flags, one per item, set by an exclusive group.
    int GetExclusionCount() const { return static_cast<int>(mExcluded.size()); }
    void SetExcluded(int paramIndex, bool excluded);
    bool IsExcluded(int paramIndex) const;
    const std::string& GetFaceText() const { return mFaceText; }
    // The entries the drop-down would show: text, enabled, ticked (main list).
    struct Entry
    {
        std::string text;
        bool enabled;
        bool ticked;
    };
    std::vector<Entry> GetMenuEntries();

    // The entry components of icon mode, made for the drop-down.
    std::vector<std::unique_ptr<ComboboxIconItem>> MakeIconItems();
    bool UsesIcon() const { return mUsesIcon; }
    // Where the drop-down glyph is drawn (x, 0, size, height); empty without glyph.
    juce::Rectangle<int> GetGlyphArea();

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    int ParamCount();
    const std::vector<std::string>& Texts();
    std::string EntryText(int paramIndex);
    void ResetForCount(int count);
    // The label stops before the drop-down glyph.
    void FitTextBeforeGlyph();

    ComboboxDisplayOrder mOrder;
    int mDisplayValue = 0;
    std::vector<bool> mDisabled;
    std::vector<bool> mExcluded;
    std::map<int, std::string> mItemTexts;
    std::map<std::string, std::string> mFaceReplacements;
    int mMaxCharacters = -1;
    bool mHeaderShown = true;
    std::string mHeaderText;
    bool mTextDisplayed = true;
    std::string mDefaultText;
    bool mUpdateSelectedText = true;
    bool mForceNotify = false;
    bool mShowPopup = true;
    bool mGlyphShown = false;
    bool mUsesIcon = false;
    uint32_t mActiveBackground = DeclarativeUI::kColourNotSet;
    int mItemHeight = -1;
    float mItemHeightFactor = 1.0f;
    std::string mGlyph = "\xEE\xA4\x88";  // U+E908
    uint32_t mGlyphColour = DeclarativeUI::kColourNotSet;
    juce::Font mGlyphFont;
    float mGlyphSize = -1.0f;
    bool mResponsiveGlyph = false;
    std::vector<std::unique_ptr<ComboboxIconItem>> mIconItems;
    std::string mFaceText;
    juce::PopupMenu mMenu;

    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchIdx;
    std::unique_ptr<boost::signals2::signal<void(int)>> mClickOnItem;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mClickOnItemString;
};

}  // namespace Quarvin::JuceQuarvinLib
