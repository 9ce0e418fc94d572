/*
 * Shows the preset name of one target and, when pressed, a menu to load, save or delete presets.
 * The menu runs asynchronously: mouseDown builds it, and HandleChoice later turns the returned id
 * into an action on the linked manager. A preset is known by one index running over factory
 * presets first and user presets after them, with -1 for none. Save and message popups are found
 * in the page and not owned, so mSavePopupOpen records whether this browser opened the save popup.
 * The controlled variant takes its target from a parameter.
 */
#include "UIControls/LocalPresets/LocalPresetComboboxBrowser.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace Menu = LocalPresetMenu;

namespace
{

// Logs what the body throws and swallows it, so that exceptions do not escape into the event loop
// or a destructor. Work done before the throw is not undone.
template <typename F>
void Guarded(const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "LocalPresetComboboxBrowser [ ", what, " ] ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "LocalPresetComboboxBrowser [ ", what, " ] unknown error");
    }
}

constexpr const char* kDeleteGlyph = "\xEE\xA4\x85";  // U+E905

// The icon font; a missing font file draws with the default font instead.
juce::Font GlyphFont(const std::string& name)
{
    try
    {
        return AFont::GetInstance()->GetFont(name);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "LocalPresetComboboxBrowser: ", e.what());
        return {};
    }
}

}  // namespace

// One preset entry of the drop-down: its name, and on user presets a delete
// glyph whose zone marks the press as a delete request.
class LocalPresetComboboxBrowser::PopupItem : public juce::PopupMenu::CustomComponent
{
public:
    // Worked out once per menu in mouseDown and copied into each preset entry, so the entries look
    // alike.
    struct Look
    {
        juce::Font font;
        juce::Colour hover;
        juce::Colour text;
        juce::Colour emphasis;
        int height = 20;
        float scale = 1.0f;
    };

    // The flag is shared by all entries of a menu and its result callback, because the menu
    // reports only an id and not where the entry was pressed.
    PopupItem(const std::string& name, bool deletable, bool current, const Look& look,
              std::shared_ptr<bool> deleteRequested)
        : mName(name), mDeletable(deletable), mCurrent(current), mLook(look),
          mDeleteRequested(std::move(deleteRequested))
    {
        mGlyphFont = GlyphFont(FontNames::kGlyphFont);
    }

    void getIdealSize(int& width, int& height) override
    {
        const float textWidth = mLook.font.getStringWidthFloat(juce::String::fromUTF8(mName.c_str()));
        // Room for the margins and glyph grows with the scale, while the text is measured as it
        // is: scale 1.5 and a text of 80.3 give 75 + 81 = 156.
        width = static_cast<int>(mLook.scale * 50.0f + std::ceil(textWidth));
        height = mLook.height;
    }

    void paint(juce::Graphics& g) override
    {
        // The highlight wins over the mark of the current preset, though both use the emphasis
        // colour for the text.
        const bool highlighted = isItemHighlighted();
        if (highlighted)
            g.fillAll(mLook.hover);
        else if (mCurrent)
            g.fillAll(juce::Colour(Menu::CurrentBackground(mLook.hover.getARGB())));
        g.setColour(highlighted || mCurrent ? mLook.emphasis : mLook.text);
        // LayoutItem places the glyph and IsDeleteZone in mouseDown tests the press; the two must
        // agree on where the glyph is.
        const auto layout = Menu::LayoutItem(getWidth(), getHeight(), mDeletable);
        g.setFont(mLook.font);
        g.drawFittedText(juce::String::fromUTF8(mName.c_str()), layout.textX, 1, layout.textWidth, layout.height,
                         juce::Justification::centredLeft, 1);
        if (mDeletable)
        {
            g.setFont(mGlyphFont.withHeight(0.75f * static_cast<float>(getHeight())));
            g.drawFittedText(juce::String::fromUTF8(kDeleteGlyph), layout.glyphX, 1, layout.glyphWidth,
                             layout.height, juce::Justification::centred, 1);
        }
    }

    // Only raises the flag. The menu still picks the entry in its usual way, and HandleChoice then
    // reads id and flag together.
    void mouseDown(const juce::MouseEvent& event) override
    {
        if (Menu::IsDeleteZone(event.position.x, getWidth(), mDeletable))
            *mDeleteRequested = true;
    }

private:
    std::string mName;
    bool mDeletable;
    bool mCurrent;
    Look mLook;
    juce::Font mGlyphFont;
    std::shared_ptr<bool> mDeleteRequested;
};

// Closes the save popup when the browser that opened it is no longer showing, or on Escape. It
// refers to its owner, which holds it and removes it as key listener before it goes.
class LocalPresetComboboxBrowser::SavePopupWatch : public juce::ComponentMovementWatcher, public juce::KeyListener
{
public:
    explicit SavePopupWatch(LocalPresetComboboxBrowser& owner) : juce::ComponentMovementWatcher(&owner), mOwner(owner)
    {
    }
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { CloseWhenHidden(); }
    void componentVisibilityChanged() override { CloseWhenHidden(); }
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        // Escape is taken only while this browser's popup is open; otherwise false lets the key go
        // on to others.
        if (key != juce::KeyPress::escapeKey || !mOwner.mSavePopupOpen)
            return false;
        Guarded("save popup escape", [this] { mOwner.CloseSavePopup(); });
        return true;
    }

private:
    void CloseWhenHidden()
    {
        // isShowing is also false when a parent is hidden, so leaving the page closes the popup as
        // well.
        if (mOwner.mSavePopupOpen && !mOwner.isShowing())
            Guarded("save popup hidden", [this] { mOwner.CloseSavePopup(); });
    }
    LocalPresetComboboxBrowser& mOwner;
};

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    RegisterSlot<void()>("UnselectPreset", e_void_void, [this] {
        Guarded("UnselectPreset", [this] {
            // The index is reset before RefreshText, which would otherwise fall back on the name
            // at the old index.
            mCurrentIndex = -1;
            if (mLocalPresetManager)
                mLocalPresetManager->SetPresetNameOfTarget(mTargetId, "");
            RefreshText(false);
        });
    });
    RegisterSlot<void()>("CloseSavePopup", e_void_void, [this] {
        Guarded("CloseSavePopup", [this] { CloseSavePopup(); });
    });
    RegisterSlot<void()>("ReloadCurrentPreset", e_void_void, [this] {
        Guarded("ReloadCurrentPreset", [this] {
            // Applies the preset to the target again; without a known index nothing happens.
            if (mCurrentIndex != -1 && mLocalPresetManager)
                mLocalPresetManager->LoadPreset(static_cast<std::size_t>(mCurrentIndex), mTargetId);
        });
    });
}

// Pending callbacks hold a weak pointer to mAlive and test whether it has expired, which is the
// case once the members are destroyed. A popup or menu answered later then does nothing.
LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser()
{
    *mAlive = false;
    // A popup opened from here does not stay on the page without it.
    if (mSavePopupOpen)
        Guarded("close save popup", [this] { CloseSavePopup(); });
    // The popup and the editor keep a bare pointer to the watch, so it must be taken off both
    // before it is freed.
    if (mSavePopupWatch)
    {
        if (mSavePopup)
            mSavePopup->removeKeyListener(mSavePopupWatch.get());
        if (mNameEditor)
            mNameEditor->GetEditor().removeKeyListener(mSavePopupWatch.get());
    }
    if (mOkButton)
        mOkButton->RemoveListener(this);
    if (mCancelButton)
        mCancelButton->RemoveListener(this);
    DisconnectAllIncoming();
}

SmartComponent* LocalPresetComboboxBrowser::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
    browser->ReadAttributes(node, shared);
    return browser.release();
}

void LocalPresetComboboxBrowser::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const auto* style = Utils::GetPredefinedStyle(node, shared);
    // A missing colour gives 0, and the users of these fields treat 0 as not set. An explicit
    // colour of value 0 therefore gets the fallback too.
    const auto colour = [&](const char* name) -> uint32_t {
        const auto* attribute = Utils::GetAttribute(name, node, style);
        return attribute ? AColour::GetColourFromAttribute(attribute, StyleAttributes::StyleContextOf(shared)).getARGB() : 0u;
    };
    const auto flag = [&](const char* name) {
        const auto* attribute = Utils::GetAttribute(name, node, style);
        return attribute &&
               xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);
    };
    mEmphasisColour = colour("browser-text-color");
    mHoverColour = colour("browser-hover-color");
    if (const auto* header = Utils::GetAttribute("browser-header", node, style))
        mHeader = Utils::AttributeText(header);
    // The other drop-down attributes are read only if this one is present, whatever its value; the
    // value decides whether the glyph is painted.
    if (Utils::GetAttribute("display-drop-down", node, style))
    {
        mDisplayDropDown = flag("display-drop-down");
        mDropDownFont = GlyphFont(Utils::GetAttributeString("drop-down-font", node, style, FontNames::kGlyphFont, shared));
        mDropDownIcon = Utils::GetAttributeString("custom-dropdown-icon", node, style, mDropDownIcon, shared);
        const uint32_t glyphColour = colour("drop-down-color");
        mDropDownColour = glyphColour != 0 ? glyphColour : GetTextColour();
        // The default of -1 stands for the height of the control, see DropDownSize.
        mDropDownSize = static_cast<float>(Utils::GetAttributeDouble("drop-down-size", node, style, -1.0,
                                                                     shared.numericConstants,
                                                                     std::numeric_limits<float>::max()));
    }
    mNoneText = Utils::GetAttributeString("none-text", node, style, "None", shared);
    mShowPresetName = flag("show-preset-name");
    mShowSave = flag("show-save");
    mCustomItem = Utils::GetAttributeString("custom-item", node, style, "", shared);
    mTargetId = static_cast<std::size_t>(WrapperLib::ActionXml::GetIntAttributeWithMax<int32_t>(
        "target-id", node, style, 0, shared, std::numeric_limits<int32_t>::max()));
}

bool LocalPresetComboboxBrowser::RegisterSignalImpl(const std::string& name)
{
    // The signal is created only when this name is asked for; until then the pointer is null,
    // which HandleChoice tests. Other names go to the base class.
    if (name == "CustomItemClicked")
    {
        mCustomItemClicked = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, e_void_void, mCustomItemClicked.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

// Starts with no preset. With a drop-down the text width is reduced: a width of 200, a glyph of 24
// and a text start of 6 leave 200 - 12 - 6 = 182.
void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    mPresetText.clear();
    mCurrentIndex = -1;
    // The text stops before the glyph's half, as a combobox's does.
    if (mDisplayDropDown)
        SetTextWPixels(static_cast<float>(getWidth() - static_cast<int>(DropDownSize() * 0.5f) - GetTextXPixels()));
}

// The manager must be linked before this call, and the page must hold the save popup; either one
// missing throws. The editor and the buttons may be absent and are tested before use.
void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(SmartComponent* root)
{
    if (!mLocalPresetManager)
        throw CException("Local Preset Combo Browser : no manager linked.",
                         "jucequarvinlib/src/widgets/LocalPresetComboboxBrowser", 202);
    mSavePopup = root ? root->FindChild("LocalPresetSavePopup", true) : nullptr;
    if (!mSavePopup)
        throw CException("Mandatory component local preset save popup not found", __FILE__, __LINE__);
    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->FindChild("Save LocalPreset Name Editor", true));
    mOkButton = dynamic_cast<Button*>(mSavePopup->FindChild("LocalPreset Save Buttons Ok", true));
    mCancelButton = dynamic_cast<Button*>(mSavePopup->FindChild("LocalPreset Save Buttons Cancel", true));
    if (mOkButton)
        mOkButton->AddListener(this);
    if (mCancelButton)
        mCancelButton->AddListener(this);
    // Made once, so a repeated call does not register a second watch.
    if (!mSavePopupWatch)
    {
        mSavePopupWatch = std::make_unique<SavePopupWatch>(*this);
        // The name editor hears keys first: Escape is taken before it.
        mSavePopup->addKeyListener(mSavePopupWatch.get());
        if (mNameEditor)
            mNameEditor->GetEditor().addKeyListener(mSavePopupWatch.get());
    }
    // A part page's message popup belongs to the page that holds it: look
    // again when it is needed.
    if (!FindMessagePopup(root))
        CLog::Log("gui", CLog::kInfo, "LocalPresetComboboxBrowser: MessagePopup not found yet");
    RefreshText(false);
}

// Finds the index for a name set elsewhere. With 3 factory presets, the second user preset has
// index 3 + 1 = 4. A name in both lists counts as the factory one, and an unknown name is still
// displayed but has index -1.
void LocalPresetComboboxBrowser::OnPresetNameChanged(std::size_t target, const std::string& name)
{
    if (target != mTargetId || !mLocalPresetManager)
        return;
    mPresetText = name;
    mCurrentIndex = -1;
    const auto& factory = mLocalPresetManager->GetFactoryPresets();
    const auto& user = mLocalPresetManager->GetUserPresets();
    if (const auto it = std::find(factory.begin(), factory.end(), name); it != factory.end())
        mCurrentIndex = static_cast<int>(it - factory.begin());
    else if (const auto u = std::find(user.begin(), user.end(), name); u != user.end())
        mCurrentIndex = static_cast<int>(factory.size() + static_cast<std::size_t>(u - user.begin()));
    SetDisplayedText(name);
}

// With onlyParamName the name comes solely from the target, even if it is empty. Otherwise an
// empty name is replaced by that of the current index.
void LocalPresetComboboxBrowser::RefreshText(bool onlyParamName)
{
    if (!mLocalPresetManager)
        return;
    std::string name = mLocalPresetManager->GetPresetNameOfTarget(mTargetId);
    if (!onlyParamName && name.empty() && mCurrentIndex != -1)
        name = mLocalPresetManager->GetPresetNameFromIdx(static_cast<std::size_t>(mCurrentIndex));
    mPresetText = name;
    SetDisplayedText(name);
}

void LocalPresetComboboxBrowser::SetDisplayedText(const std::string& name)
{
    // Without show-preset-name the displayed text is left as it is; mPresetText is kept up to date
    // by the callers all the same.
    if (!mShowPresetName)
        return;
    const juce::Font font = GetCurrentFont();
    // The name may take nine tenths of the width, so 180 of 200. Only the displayed text is
    // shortened; saving uses the full name in mPresetText.
    const float limit = 0.9f * static_cast<float>(getWidth());
    std::string shown = Menu::Shorten(name, limit, [&font](const std::string& text) {
        return font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
    });
    SetText(shown.empty() ? mNoneText : shown);
    repaint();
}

// Needs a linked manager, which mouseDown checks before calling.
Menu::Menu LocalPresetComboboxBrowser::BuildMenu()
{
    mLocalPresetManager->RefreshPresetLists();
    // After the refresh the same index may hold another preset. If 4 was "Warm" and is now "Wide",
    // the index is dropped, so that the wrong entry is not marked as current.
    if (mCurrentIndex != -1 &&
        mLocalPresetManager->GetPresetNameFromIdx(static_cast<std::size_t>(mCurrentIndex)) != mPresetText)
        mCurrentIndex = -1;
    Menu::Options options;
    options.header = mHeader;
    options.showSave = mShowSave;
    options.customItem = mCustomItem;
    options.currentIndex = mCurrentIndex;
    return Menu::Build(mLocalPresetManager->GetFactoryPresets(), mLocalPresetManager->GetUserPresets(), options);
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent&)
{
    Guarded("mouseDown", [this] {
        if (!mLocalPresetManager)
            return;
        const Menu::Menu menu = BuildMenu();
        auto& lookAndFeel = getLookAndFeel();
        PopupItem::Look look;
        look.font = lookAndFeel.getPopupMenuFont();
        // The row is 1.4 times the font's height in points, rounded: 14 points give 19.6, so 20.
        look.height = static_cast<int>(std::lround(look.font.getHeightInPoints() * 1.4f));
        look.text = lookAndFeel.findColour(juce::PopupMenu::textColourId);
        look.emphasis = mEmphasisColour != 0 ? juce::Colour(mEmphasisColour)
                                             : lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId);
        look.hover = mHoverColour != 0 ? juce::Colour(mHoverColour)
                                       : lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId);
        look.scale = GetGlobalScale();
        // On the heap, because the menu and its callback outlive this method.
        auto deleteRequested = std::make_shared<bool>(false);
        juce::PopupMenu popup;
        popup.setLookAndFeel(&lookAndFeel);
        for (const auto& entry : menu.entries)
        {
            switch (entry.kind)
            {
                case Menu::Entry::Kind::Header:
                    popup.addSectionHeader(juce::String::fromUTF8(entry.text.c_str()));
                    break;
                case Menu::Entry::Kind::Separator:
                    popup.addSeparator();
                    break;
                case Menu::Entry::Kind::Preset:
                    // The id is what the menu returns for this entry; HandleChoice turns it back
                    // into an index.
                    popup.addCustomItem(entry.id,
                                        std::make_unique<PopupItem>(entry.text, entry.deletable, entry.current, look,
                                                                    deleteRequested),
                                        nullptr, juce::String::fromUTF8(entry.text.c_str()));
                    break;
                case Menu::Entry::Kind::Action:
                    popup.addItem(entry.id, juce::String::fromUTF8(entry.text.c_str()), entry.enabled);
                    break;
            }
        }
        std::weak_ptr<bool> alive = mAlive;
        // The callback keeps its own copy of the menu, so the id is read against the entries that
        // were shown even if the lists change meanwhile. The expiry test comes before any use of
        // this.
        popup.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                            [this, alive, menu, deleteRequested](int result) {
                                if (alive.expired())
                                    return;
                                const bool remove = *deleteRequested;
                                *deleteRequested = false;
                                Guarded("menu", [&] { HandleChoice(menu, result, remove); });
                            });
    });
}

// A result of 0 means the menu was dismissed. The ids of the actions are tested first; what
// remains up to presetCount is a preset, numbered from 1.
void LocalPresetComboboxBrowser::HandleChoice(const Menu::Menu& menu, int result, bool deleteRequested)
{
    if (result <= 0 || !mLocalPresetManager)
        return;
    if (result == menu.saveId)
    {
        // Saves over the preset of the current name, so an existing one is not an error here.
        SaveUnderName(mPresetText, false);
    }
    else if (result == menu.saveAsId)
    {
        if (mSavePopup)
        {
            mSavePopup->OpenComponent("");
            // A browser inside a window (which stays on top of its siblings):
            // the popup opens over the window, not under it.
            mSavePopup->setAlwaysOnTop(true);
            mSavePopup->toFront(false);
        }
        // Marks this browser as the one that opened the popup; its buttons, Escape and hiding are
        // ignored without it.
        mSavePopupOpen = true;
        FocusNameEditor();
    }
    else if (result == menu.customId)
    {
        if (mCustomItemClicked)
            (*mCustomItemClicked)();
    }
    else if (result <= menu.presetCount)
    {
        // Id 5 is index 4 in the joined factory and user order.
        const int index = result - 1;
        if (deleteRequested)
        {
            // Stored because the answer comes later, through the popup's button. Without a popup
            // to ask in, nothing is removed.
            mPendingDeleteIndex = index;
            if (!FindMessagePopup(nullptr))
            {
                CLog::Log("gui", CLog::kError, "LocalPresetComboboxBrowser ", getName().toStdString(),
                          ": no MessagePopup to confirm the removal; the preset is kept");
                return;
            }
            mMessagePopup->Reset();
            mMessagePopup->SetTitle("Delete Preset");
            mMessagePopup->SetMessage("Are you sure you want to remove this preset ?");
            // The message popup belongs to the page and can outlast this browser, so its Ok button
            // must not use this unchecked.
            std::weak_ptr<bool> alive = mAlive;
            mMessagePopup->SetButton(
                0, "Ok", [this, alive] { return !alive.expired() && DeletePendingPreset(); }, true, true);
            mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
            mMessagePopup->OpenComponent("");
        }
        else if (mLocalPresetManager->LoadPreset(static_cast<std::size_t>(index), mTargetId))
        {
            // Only a successful load moves the index; after a failure the old preset stays current
            // and the error is shown.
            mCurrentIndex = index;
            RefreshText(false);
        }
        else
        {
            ShowError();
        }
    }
}

// On failure ShowError fills the same message popup with the reason, and false is returned to the
// button that called.
bool LocalPresetComboboxBrowser::DeletePendingPreset()
{
    if (mPendingDeleteIndex < 0 || !mLocalPresetManager)
        return false;
    if (mLocalPresetManager->RemovePreset(static_cast<std::size_t>(mPendingDeleteIndex)))
        return true;
    ShowError();
    return false;
}

void LocalPresetComboboxBrowser::CloseSavePopup()
{
    // Cleared before the popup closes, so that events raised by the closing find it already closed
    // and do not close it again.
    mSavePopupOpen = false;
    if (!mSavePopup)
        return;
    // Takes back what HandleChoice set when it opened the popup.
    mSavePopup->setAlwaysOnTop(false);
    mSavePopup->CloseComponent("");
}

void LocalPresetComboboxBrowser::FocusNameEditor()
{
    // The name is typed at once: the keyboard goes to the name editor once
    // the menu's window is gone (it held the keyboard, and its window
    // system hands it back to no window of ours).
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        // The popup may have been closed, or the browser deleted, between posting this message and
        // running it.
        if (alive.expired() || !mSavePopupOpen || !mNameEditor)
            return;
        Guarded("name editor focus", [this] {
            if (mNameEditor->isShowing())
                mNameEditor->SetFocusState(true);
        });
    });
}

// Searches the given root first, then the top-level component if that is a SmartComponent. A popup
// once found is kept, while a failed search is repeated on the next call.
MessagePopup* LocalPresetComboboxBrowser::FindMessagePopup(SmartComponent* root)
{
    if (mMessagePopup)
        return mMessagePopup;
    if (root)
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
    if (!mMessagePopup)
        if (auto* top = dynamic_cast<SmartComponent*>(getTopLevelComponent()))
            mMessagePopup = dynamic_cast<MessagePopup*>(top->FindChild("MessagePopup", true));
    return mMessagePopup;
}

// Shows the manager's current error message, so it has to be called straight after the failed
// operation, before another call can replace it.
void LocalPresetComboboxBrowser::ShowError()
{
    if (!mLocalPresetManager)
        return;
    if (!FindMessagePopup(nullptr))
    {
        // Nowhere to show it: the error still reaches the log.
        CLog::Log("gui", CLog::kError, "LocalPresetComboboxBrowser ", getName().toStdString(), ": ",
                  mLocalPresetManager->GetErrorMessage(), " (no MessagePopup to show it)");
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(mLocalPresetManager->GetErrorMessage());
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    mMessagePopup->OpenComponent("");
}

// Save passes false for failIfExists and overwrites; the save popup's Ok passes true and refuses a
// name already in use.
void LocalPresetComboboxBrowser::SaveUnderName(const std::string& name, bool failIfExists)
{
    // Empties the editor for the next use, before saving. The caller must have copied the typed
    // name by then.
    if (mNameEditor)
        mNameEditor->SetText("");
    if (!mLocalPresetManager->SavePreset(name, mTargetId, failIfExists))
    {
        ShowError();
        return;
    }
    const auto& factory = mLocalPresetManager->GetFactoryPresets();
    const auto& user = mLocalPresetManager->GetUserPresets();
    // Only the user list is searched, and its position is moved past the factory presets: with 3
    // of those, the first user preset is 3. If the name is not found the index stays.
    if (const auto it = std::find(user.begin(), user.end(), name); it != user.end())
        mCurrentIndex = static_cast<int>(factory.size() + static_cast<std::size_t>(it - user.begin()));
    RefreshText(false);
}

void LocalPresetComboboxBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("onSmartComponentClicked", [&] {
        // Browsers on one page find the same popup by its name and all hear its buttons; only the
        // one that opened it may react.
        if (!mSavePopupOpen)
            return;
        if (component == mCancelButton)
        {
            CloseSavePopup();
        }
        else if (component == mOkButton)
        {
            // The popup closes before saving, so an error message does not open while it is still
            // on top. The typed text is read into a copy, as SaveUnderName clears the editor.
            CloseSavePopup();
            const std::string name = mNameEditor ? mNameEditor->GetEditor().getText().toStdString() : std::string();
            SaveUnderName(name, true);
        }
        mSavePopupOpen = false;
    });
}

// Forgets a button that is going away, so the destructor does not call RemoveListener on it.
void LocalPresetComboboxBrowser::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mOkButton)
        mOkButton = nullptr;
    if (component == mCancelButton)
        mCancelButton = nullptr;
}

// A negative size means as high as the control; otherwise the size is scaled, so 16 at a scale of
// 1.5 is 24.
float LocalPresetComboboxBrowser::DropDownSize() const
{
    return mDropDownSize < 0.0f ? static_cast<float>(getHeight())
                                : mDropDownSize * const_cast<LocalPresetComboboxBrowser*>(this)->GetGlobalScale();
}

juce::Rectangle<float> LocalPresetComboboxBrowser::DropDownArea() const
{
    // Whole pixels, at the right edge: a width of 200 and a size of 24.7 give an area from 176 to
    // 200.
    const float size = std::trunc(DropDownSize());
    return {static_cast<float>(getWidth()) - size, 0.0f, size, static_cast<float>(getHeight())};
}

void LocalPresetComboboxBrowser::PaintSmartComponent(juce::Graphics& g)
{
    // The base paints first, so the glyph lies over the background and text.
    SmartComponent::PaintSmartComponent(g);
    if (!mDisplayDropDown)
        return;
    g.setFont(mDropDownFont.withHeight(DropDownSize()));
    g.setColour(juce::Colour(mDropDownColour));
    g.drawText(juce::String::fromUTF8(mDropDownIcon.c_str()), DropDownArea(), juce::Justification::centredLeft,
               false);
}

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(const std::string& name,
                                                                           IParameterControllerGenerator* generator,
                                                                           uint32_t paramId)
    : LocalPresetComboboxBrowser(name), IViewControlled(generator, paramId, this)
{
}

LocalPresetComboboxBrowserControlled::~LocalPresetComboboxBrowserControlled() = default;

SmartComponent* LocalPresetComboboxBrowserControlled::Create(xml_tools::Node* node, const std::string& name,
                                                              SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    auto browser = std::make_unique<LocalPresetComboboxBrowserControlled>(name, shared.generator, record.paramId);
    auto* controller = browser->GetParameterController(record.paramId);
    // The parameter's discrete index selects the target, so it must be an item list or have more
    // than one discrete value.
    if (!(controller->IsItemList() || controller->GetNbDiscreteValues() > 1))
        throw CException("Local Preset Combo Browser Controlled: parameter must be discrete.",
                         "jucequarvinlib/src/widgets/LocalPresetComboboxBrowser", 543);
    browser->LocalPresetComboboxBrowser::ReadAttributes(node, shared);
    // The value is clamped to the 32-bit range before the cast, so an oversized number cannot
    // wrap. Without the attribute the member keeps its value.
    if (const auto offset = WrapperLib::ActionXml::RawText(node, "target-id-offset"))
        browser->mTargetIdOffset = static_cast<int32_t>(std::clamp<long long>(
            WrapperLib::ActionXml::LeadingInteger(*offset), std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max()));
    return browser.release();
}

void LocalPresetComboboxBrowserControlled::UpdateViewFromModel(uint32_t paramId)
{
    Guarded("UpdateViewFromModel", [&] {
        const int64_t index = GetParameterController(paramId)->GetDiscreteIndex();
        // The offset is subtracted: index 5 with offset 2 is target 3, and index 1 with offset 3
        // is held at 0, since a negative number would wrap in the unsigned type.
        const auto target = static_cast<std::size_t>(std::max<int64_t>(index - mTargetIdOffset, 0));
        const bool changed = target != GetTargetId();
        SetTargetId(target);
        // After a change of target the current index still belongs to the old one, so only the new
        // target's own name is shown, without the fallback.
        RefreshText(changed);
    });
}

}  // namespace Quarvin::JuceQuarvinLib
