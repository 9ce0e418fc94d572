/*
 * Joins a text box and a button into a combobox that picks an instrument type's subtype or a pack,
 * or takes typed text. A click on the button runs ShowMenu and BuildMenu, and the chosen id comes
 * back later in OnMenuResult, which is read with the tables BuildMenu left in the members. The
 * text box and button are found in UpdateAfterChildrenLoading; until then both pointers are null
 * and the methods have to cope with that. An ended edit arrives through
 * onSmartComponentTextValidated, which passes it on to the combobox's own listeners.
 */
#include "Browser/BrowserCombobox.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/BrowserStrings.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetTables.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
}

// Finds the type a menu id belongs to, or -1 for an id outside the menu. The subtype ranges are
// tried first, then the block of "new" entries, which must hold one id per type in type order.
// With 2, 0 and 3 subtypes the ranges start at 1, 3 and 3; id 4 misses the first two, the second
// being empty, and gives type 2.
int BrowserCombobox::TypesMenuIds::TypeOf(int id, bool& isNew) const
{
    isNew = false;
    for (std::size_t t = 0; t < types.size(); ++t)
        if (id >= firstSubtypeId[t] && id < firstSubtypeId[t] + subtypeCount[t])
            return static_cast<int>(t);
    const int firstNew = NewEntryId(0);
    if (id >= firstNew && id < firstNew + static_cast<int>(types.size()))
    {
        isNew = true;
        return id - firstNew;
    }
    return -1;
}

// Numbers the subtypes of all types in one run from 1, since JUCE reports 0 for a dismissed menu.
// Subtype id n is therefore entry n - 1 of menuSubtypes, which OnMenuResult relies on.
BrowserCombobox::TypesMenuIds BrowserCombobox::NumberTypesMenu(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& table)
{
    TypesMenuIds ids;
    for (const auto& [type, subtypes] : table)
    {
        ids.types.push_back(type);
        ids.firstSubtypeId.push_back(static_cast<int>(ids.menuSubtypes.size()) + 1);
        ids.subtypeCount.push_back(static_cast<int>(subtypes.size()));
        ids.menuSubtypes.insert(ids.menuSubtypes.end(), subtypes.begin(), subtypes.end());
    }
    return ids;
}

BrowserCombobox::BrowserCombobox(const std::string& name, IPresetManager& manager, bool fixedButtonWidth)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(manager),
      mFixedButtonWidth(fixedButtonWidth)
{
    // Fails at construction rather than at the first menu, which could not be filled without the
    // model.
    if (FindBrowserModel(&mPresetManager) == nullptr)
        throw std::runtime_error(kNoController);
    RegisterSlot<void()>(BrowserStrings::ComboSetEllipsis, DeclarativeUI::e_void_void,
                         [this] { Guarded("BrowserCombobox SetEllipsis", [this] { SetEllipsis(); }); });
    RegisterSlot<void()>(BrowserStrings::ComboSetNoEllipsis, DeclarativeUI::e_void_void,
                         [this] { Guarded("BrowserCombobox SetNoEllipsis", [this] { SetNoEllipsis(); }); });
    RegisterSignal("TextIsEditable", DeclarativeUI::e_void_int, &mTextIsEditable);
}

BrowserCombobox::~BrowserCombobox() = default;

DeclarativeUI::SmartComponent* BrowserCombobox::Create(xml_tools::Node* node, const std::string& name,
                                                      SShared& shared)
{
    const std::string nodeName = node != nullptr ? node->name() : std::string();
    bool fixed = false;
    if (const xml_tools::Attribute* attribute = UIBuilderUtils::GetAttribute("fixed-button-w", node, nullptr))
        fixed = xml_tools::GetBoolAttributeWithConstants(attribute, nodeName, shared.numericConstants);
    IPresetManager* manager = FindPresetManager(shared);
    if (manager == nullptr || FindBrowserModel(manager) == nullptr)
        throw std::runtime_error(kNoController);
    // Held by a unique_ptr because a missing item type throws below; release hands ownership to
    // the caller once nothing can fail any more.
    auto combobox = std::make_unique<BrowserCombobox>(name, *manager, fixed);
    const xml_tools::Attribute* itemType = UIBuilderUtils::GetAttribute(BrowserStrings::ComboAttrItemType, node, nullptr);
    ThrowRequiredAttributeMissing(itemType, __FILE__, __LINE__, BrowserStrings::ComboAttrItemType);
    const std::string value = itemType->value();
    // The comparison is case-sensitive. Any other value gives a combobox whose menu stays empty
    // and whose text can be typed freely.
    combobox->SetItemKind(value == "Types" ? kTypes : value == "Packs" ? kPacks : kNoItems);
    return combobox.release();
}

// Looked up on each call instead of being kept, so no stale pointer to the model is held here.
PresetBrowserModel& BrowserCombobox::Model() const
{
    PresetBrowserModel* model = FindBrowserModel(&mPresetManager);
    if (model == nullptr)
        throw std::runtime_error(kNoController);
    return *model;
}

std::vector<std::string> BrowserCombobox::TypeNames() const
{
    // A list of its own replaces the built-in table altogether, even when that list is empty.
    if (mOwnTypeNames)
        return mTypeNames;
    std::vector<std::string> names;
    for (const auto& entry : InstrumentTypeTable())
        names.push_back(entry.first);
    return names;
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = getChildComponent(i);
        const std::string childName = child->getName().toStdString();
        // Children are told apart by a part of their name, and "text" is tested first: a child
        // named "text_button" has to be a TextBox, or the build fails with an exception.
        if (childName.find("text") != std::string::npos)
        {
            auto* box = dynamic_cast<TextBox*>(child);
            if (box == nullptr)
                throw std::runtime_error("TextBox is nullptr");
            box->SetInputRestriction(0, kAllowedCharacters);
            box->SetGrabFocusOnStateChange(false);
            box->setEnabled(true);
            box->AddListener(this);
            mTextBox = box;
        }
        else if (childName.find("button") != std::string::npos)
        {
            auto* button = dynamic_cast<Button*>(child);
            if (button == nullptr)
                throw std::runtime_error("button is nullptr");
            button->AddListener(this);
            mButton = button;
        }
    }
}

void BrowserCombobox::SetText(const std::string& text)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetText(text);
    // With the caret at the front, a text wider than the box shows its beginning.
    mTextBox->GetEditor().setCaretPosition(0);
    mTextBox->repaint();
}

std::string BrowserCombobox::GetValue() const
{
    if (mTextBox == nullptr)
        return {};
    // Typed text still sits in the editor during an edit and has to be fetched before it is read.
    if (mTextBox->IsEditing())
        mTextBox->UpdateTextFromEditor();
    // A shortened box displays a cut text, so the full one is returned in its place.
    return mTextBox->IsShortened() ? mTextBox->GetFullText() : mTextBox->GetText();
}

bool BrowserCombobox::Shortens() const
{
    if (mTextBox == nullptr)
        return false;
    return mTextBox->GetAttributesMap().At("ellipsize").getter(*mTextBox).ToBool();
}

// Needs a text box. SetEllipsis and SetNoEllipsis make sure of it through Shortens, which is false
// without one; enablementChanged checks the pointer itself.
void BrowserCombobox::ResizeForEllipsis(int textBoxDelta)
{
    mTextBox->setSize(std::max(0, mTextBox->getWidth() + textBoxDelta), mTextBox->getHeight());
    // Unless its width is fixed, the button becomes as wide as the combobox is high.
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->setSize(getHeight(), mButton->getHeight());
}

void BrowserCombobox::SetEllipsis()
{
    // The flag makes a repeated signal harmless: without it the box would shrink again each time.
    // At a height of 20, a box 180 wide goes to 160 once, and SetNoEllipsis brings it back to 180.
    if (mEllipsisShown || !Shortens())
        return;
    mEllipsisShown = true;
    ResizeForEllipsis(-getHeight());
}

void BrowserCombobox::SetNoEllipsis()
{
    if (!mEllipsisShown || !Shortens())
        return;
    mEllipsisShown = false;
    ResizeForEllipsis(getHeight());
}

void BrowserCombobox::MakeEditable()
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetEditable(true);
    mTextIsEditable(1);
    // JUCE gives keyboard focus only to a component that is showing.
    if (mTextBox->isShowing())
        mTextBox->GrabEditorFocus();
}

void BrowserCombobox::MakeReadOnly()
{
    if (mTextBox == nullptr)
        return;
    // The typed text is taken over before focus and editability go, while the box still counts as
    // editing.
    if (mTextBox->IsEditing())
        mTextBox->UpdateTextFromEditor();
    mTextBox->SetFocusState(false);
    mTextBox->SetEditable(false);
    mTextIsEditable(0);
}

void BrowserCombobox::enablementChanged()
{
    SmartComponent::enablementChanged();
    Guarded("BrowserCombobox enablement", [this] {
        const bool enabled = isEnabled();
        if (mTextBox != nullptr)
        {
            if (!enabled)
            {
                mTextBox->setEnabled(false);
                mTextBox->SetFocusState(false);
                if (mButton != nullptr)
                {
                    mButton->setEnabled(false);
                    mButton->setVisible(false);
                }
                if (Shortens())
                    ResizeForEllipsis(getHeight());
            }
            else
            {
                // A type's text is typed only after choosing the "new" entry, so enabling leaves
                // it read-only. The other kinds become editable at once, without the focus grab
                // that MakeEditable does.
                if (mItemKind == kTypes)
                    MakeReadOnly();
                else
                {
                    mTextBox->SetEditable(true);
                    mTextIsEditable(1);
                }
                mTextBox->setEnabled(true);
                mTextBox->SetFocusState(true);
                if (mButton != nullptr)
                {
                    mButton->setEnabled(true);
                    mButton->setVisible(true);
                }
                if (Shortens())
                    ResizeForEllipsis(-getHeight());
            }
            mEllipsisShown = mTextBox->IsShortened();
        }
        const juce::Colour colour = enabled ? GetEnabledTextColour() : GetTextDisableColour();
        // An unset colour leaves the text colour as it is.
        if (colour.getARGB() != DeclarativeUI::kColourNotSet)
            SetTextColour(colour);
        repaint();
    });
}

void BrowserCombobox::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("BrowserCombobox click", [&] {
        // The child's event is passed on as the combobox's own, converted to its coordinates.
        SmartComponent::mouseUp(event.getEventRelativeTo(this));
        // The null test matters: a click reported without a component would otherwise equal a
        // missing button and open the menu.
        if (component == mButton && mButton != nullptr)
            ShowMenu();
        else if (component == mTextBox && mItemKind == kTypes && mNewSubtype)
            MakeEditable();
    });
}

void BrowserCombobox::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    Guarded("BrowserCombobox double click", [&] { SmartComponent::mouseDoubleClick(event.getEventRelativeTo(this)); });
}

void BrowserCombobox::onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool validated)
{
    if (component != mTextBox)
        return;
    Guarded("BrowserCombobox edit ended", [&] {
        // An abandoned new subtype brings back the type shown before.
        if (mItemKind == kTypes && mTextBox != nullptr && mTextBox->GetText().empty() && !mPreviousType.empty())
            mCurrentType = mPreviousType;
        // A copy, so a listener that registers or unregisters during the call does not disturb the
        // loop.
        const auto listeners = GetListeners();
        for (auto* listener : listeners)
            listener->onSmartComponentTextValidated(this, validated);
        // Comes last, so the text stays editable until the listeners have been told.
        if (mItemKind == kTypes && mTextBox != nullptr)
            MakeReadOnly();
    });
}

// Refills mItems and, for types, the id tables. The ids of the returned menu are valid only
// against these members, so they must not be rebuilt before the result is handled.
juce::PopupMenu BrowserCombobox::BuildMenu()
{
    juce::PopupMenu menu;
    mItems.clear();
    if (mItemKind == kTypes)
    {
        mItems = TypeNames();
        std::vector<std::pair<std::string, std::vector<std::string>>> table;
        // The table follows mItems, so index t means the same type in the names, the table and
        // mMenuIds.
        for (const auto& type : mItems)
            table.emplace_back(type, Model().GetSubtypesOfType(type));
        mMenuIds = NumberTypesMenu(table);
        mMenuSubtypes = mMenuIds.menuSubtypes;
        menu.setLookAndFeel(&getLookAndFeel());
        for (std::size_t t = 0; t < table.size(); ++t)
        {
            juce::PopupMenu sub;
            // Names are converted from UTF-8 explicitly, because JUCE's plain char constructor
            // expects ASCII.
            for (int i = 0; i < mMenuIds.subtypeCount[t]; ++i)
                sub.addItem(mMenuIds.firstSubtypeId[t] + i,
                            juce::String::fromUTF8(table[t].second[static_cast<std::size_t>(i)].c_str()));
            // Added for every type, so one without subtypes still has an entry in its submenu.
            sub.addItem(mMenuIds.NewEntryId(t), kNewEntry);
            menu.addSubMenu(juce::String::fromUTF8(table[t].first.c_str()), sub);
        }
        return menu;
    }
    if (mItemKind == kPacks)
        mItems = Model().GetPacksList(mPresetManager.IsSoundDesignMode() ? 2 : 1);
    const std::string current = mTextBox != nullptr ? mTextBox->GetText() : std::string();
    // Ids are index + 1, which keeps 0 free for a dismissed menu. The item equal to the box's text
    // gets the tick.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(mItems[i].c_str()), true, mItems[i] == current);
    return menu;
}

void BrowserCombobox::ShowMenu()
{
    juce::PopupMenu menu = BuildMenu();
    // The menu is asynchronous and the combobox may be deleted while it is open, so the callback
    // holds a pointer that turns null in that case.
    juce::Component::SafePointer<BrowserCombobox> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(this)
                           .withMinimumWidth(getWidth())
                           .withMaximumNumColumns(1),
                       [self](int result) {
                           if (self != nullptr)
                               Guarded("BrowserCombobox menu", [&] { self->OnMenuResult(result); });
                       });
}

// Turns a menu id back into a choice. An existing entry is written to the box and reported as
// validated at once; a "new" entry only opens an empty text for typing, and the report follows
// when that edit ends.
void BrowserCombobox::OnMenuResult(int result)
{
    if (result <= 0 || mTextBox == nullptr)
        return;
    if (mItemKind != kTypes)
    {
        // For packs the id is the index + 1: with three items, ids 1 to 3 are accepted and 3 picks
        // mItems[2].
        if (result > static_cast<int>(mItems.size()))
            return;
        mChosenIndex = result - 1;
        SetText(mItems[static_cast<std::size_t>(mChosenIndex)]);
        mTextBox->NotifyTextValidated(true);
        return;
    }
    bool isNew = false;
    const int type = mMenuIds.TypeOf(result, isNew);
    if (type < 0)
        return;
    const std::string& typeName = mMenuIds.types[static_cast<std::size_t>(type)];
    if (!isNew)
    {
        mNewSubtype = false;
        // Type and subtypes are set before the notification, so whoever reacts to it finds them in
        // step with the text.
        mCurrentType = typeName;
        mSubtypes = Model().GetSubtypesOfType(typeName);
        // Indexes the flat list over all types: with 2 subtypes in the first type, id 3 reads
        // entry 2, the first subtype of the next type that has one.
        SetText(mMenuSubtypes[static_cast<std::size_t>(result - 1)]);
        mTextBox->NotifyTextValidated(true);
        return;
    }
    // Kept so that leaving the new name empty can bring this type back in
    // onSmartComponentTextValidated.
    mPreviousType = mCurrentType;
    mCurrentType = typeName;
    mTextBox->SetText(std::string());
    MakeEditable();
    mNewSubtype = true;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
