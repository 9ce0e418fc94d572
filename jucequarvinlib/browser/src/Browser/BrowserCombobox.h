#pragma once
// The chooser of a preset's type and subtype, or of its pack: a text box
// that shows the value and a button that opens a menu. In types mode the
// menu holds one submenu of subtypes per type plus a " + New" entry that
// lets the user type a new subtype; in packs mode it lists the pack names
// and the text box stays editable, so that a new pack can be typed.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class PresetBrowserModel;
class TextBox;
class Button;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum EItemKind : int
    {
        kTypes = 0,
        kPacks = 1,
        kNoItems = 2,
    };
    static constexpr const char* kNewEntry = " + New";
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    // The numbering of the types menu: the subtypes of every type from 1 in
    // type order, then one " + New" entry per type.
    struct TypesMenuIds
    {
        std::vector<std::string> types;
        std::vector<int> firstSubtypeId;
        std::vector<int> subtypeCount;
        std::vector<std::string> menuSubtypes;  // the subtype of id i at i - 1

        int NewEntryId(std::size_t type) const { return static_cast<int>(menuSubtypes.size() + 1 + type); }
        // The type index an id belongs to (-1 for none); isNew tells a " + New" entry.
        int TypeOf(int id, bool& isNew) const;
    };
    static TypesMenuIds NumberTypesMenu(const std::vector<std::pair<std::string, std::vector<std::string>>>& table);

    // Throws std::runtime_error when the manager has no browser controller.
    BrowserCombobox(const std::string& name, IPresetManager& manager, bool fixedButtonWidth);
    ~BrowserCombobox() override;

    // The "browsercombobox" element: "fixed-button-w" (optional) and
    // "item-type" ("Types", "Packs"; required).
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetItemKind(int kind) { mItemKind = kind; }
    int GetItemKind() const { return mItemKind; }

    // ---- SmartComponent
    void UpdateAfterChildrenLoading() override;
    using SmartComponent::SetText;
    void SetText(const std::string& text) override;
    void enablementChanged() override;

    // ---- ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event) override;
    // The text box's end of editing.
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool validated) override;

    // ---- the menu
    // Rebuilds the items and returns the menu the button shows.
    juce::PopupMenu BuildMenu();
    // Applies a menu result (0: dismissed).
    void OnMenuResult(int result);

    // ---- the ellipsis slots
    void SetEllipsis();
    void SetNoEllipsis();

    // ---- state the owners read and set
    const std::string& GetCurrentType() const { return mCurrentType; }
    void SetCurrentType(const std::string& type) { mCurrentType = type; }
    const std::string& GetPreviousType() const { return mPreviousType; }
    void SetPreviousType(const std::string& type) { mPreviousType = type; }
    int GetChosenIndex() const { return mChosenIndex; }
    bool IsNewSubtype() const { return mNewSubtype; }
    void ClearNewSubtype() { mNewSubtype = false; }
    bool IsEllipsisShown() const { return mEllipsisShown; }
    const std::vector<std::string>& GetItems() const { return mItems; }
    const std::vector<std::string>& GetSubtypes() const { return mSubtypes; }
    TextBox* GetTextBox() const { return mTextBox; }
    Button* GetMenuButton() const { return mButton; }
    // The whole value, with what is being typed, even when the box shortens it.
    std::string GetValue() const;
    // Commits what is typed and makes the text read-only until the next
    // " + New" (or, in packs mode, until the combobox is enabled again).
    void EndTextEntry() { MakeReadOnly(); }

    // The type names of the menu; the process-wide type table unless set.
    void SetTypeNames(std::vector<std::string> types) { mTypeNames = std::move(types); mOwnTypeNames = true; }

private:
    PresetBrowserModel& Model() const;
    std::vector<std::string> TypeNames() const;
    bool Shortens() const;
    void ResizeForEllipsis(int textBoxDelta);
    void MakeEditable();
    void MakeReadOnly();
    void ShowMenu();

    TextBox* mTextBox = nullptr;
    Button* mButton = nullptr;
    bool mEllipsisShown = false;
    int mChosenIndex = -1;
    bool mNewSubtype = false;
    IPresetManager& mPresetManager;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubtypes;
    std::vector<std::string> mMenuSubtypes;
    TypesMenuIds mMenuIds;
    int mItemKind = kNoItems;
    std::string mCurrentType;
    std::string mPreviousType;
    bool mFixedButtonWidth = false;
    std::vector<std::string> mTypeNames;
    bool mOwnTypeNames = false;
    boost::signals2::signal<void(int)> mTextIsEditable;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
