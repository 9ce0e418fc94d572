#pragma once
// A toggle button whose label can be edited in place: a text box laid over
// the label, Return commits, Escape or a lost focus cancels. Long labels
// are shortened with "...", and the button may carry a small icon button
// at its right edge (a delete cross) and one at its left edge (expand).

#include "Browser/BrowserStrings.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

// The colours of an item; unset entries (kColourNotSet) fall back.
struct EditableButtonLook
{
    uint32_t mBackground = 0xFF2A2D35u;
    uint32_t mBackgroundOn = 0xFF1E63B5u;
    uint32_t mBackgroundHover = DeclarativeUI::kColourNotSet;
    uint32_t mBackgroundDisabled = DeclarativeUI::kColourNotSet;
    uint32_t mText = 0xFFE8ECF4u;
    uint32_t mTextOn = 0xFFFFFFFFu;
    uint32_t mTextHover = DeclarativeUI::kColourNotSet;
    // Unset: the text colour at alpha 0x66.
    uint32_t mTextDisabled = DeclarativeUI::kColourNotSet;
    // A selected item under the mouse; unset keeps the selected background.
    uint32_t mBackgroundHoverOn = DeclarativeUI::kColourNotSet;
    uint32_t mBorderOn = DeclarativeUI::kColourNotSet;
    // The border of an item under the mouse while it is off.
    uint32_t mBorderHover = DeclarativeUI::kColourNotSet;
    float mCornerSize = 4.f;
    // Which corners are rounded: top 1, bottom 2, left 4, right 8 (a corner is rounded when either of its sides is).
    int mCornerSides = 15;
    // The label sits this far below the middle (a picture above it).
    int mTextTop = 0;
    juce::Justification mJustification = juce::Justification::centred;
};

class EditableButton : public DeclarativeUI::SmartComponent, private juce::TextEditor::Listener
{
public:
    static constexpr int kDefaultInputMaxLength = 32;
    static constexpr const char* kInputCharacters = BrowserStrings::AllowedTextCharacters;
    // The one instrument name shown shortened when no ellipsis count is set.
    static constexpr const char* kAbbreviatedLongName = "Solvane FM";
    static constexpr const char* kAbbreviation = "FM";
    // The expand button's glyphs (icon font): closed and open.
    static constexpr const char* kExpandGlyph = "\xEF\x83\x9A";
    static constexpr const char* kExpandedGlyph = "\xEF\x83\x97";

    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    // The "editablebutton" element: "editable" and "respect-text-display"
    // take 0 or 1 (anything else throws CException).
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The factory's steps after construction, for widgets built on this one.
    static bool ReadEditable(xml_tools::Node* node, SShared& shared);
    static void Configure(EditableButton& button, xml_tools::Node* node, SShared& shared);

    // ---- text: the whole text, and the one shown (shortened)
    using SmartComponent::SetText;
    void SetText(const std::string& text) override;
    // The whole text; the item name of the filter views.
    std::string GetFullText() const;
    const std::string& GetDisplayedText() const { return GetText(); }
    // The shown form of a text under an ellipsis count: its first count-4
    // bytes, "...", its last 4 bytes (cut on character boundaries).
    static std::string ShortenText(const std::string& text, int count);

    // ---- editing
    void StartEdit();
    void CancelEdit();
    bool IsEditing() const { return mEditor != nullptr && mEditor->isVisible(); }
    juce::TextEditor* GetEditor() const { return mEditor.get(); }
    void SetEditable(bool editable) { mEditable = editable; }
    bool IsEditable() const { return mEditable; }
    // Called with the committed text (the text is already set).
    std::function<void(EditableButton&, const std::string&)> mOnCommitted;
    // Called after an edit ended without a commit.
    std::function<void(EditableButton&)> mOnCancelled;
    // Called once the text box shows.
    std::function<void(EditableButton&)> mOnEditStarted;

    // ---- state
    // Emits "ToggleStateChanged" (0/1) and "ToggleOn" or "ToggleOff" when it changes.
    void SetToggleState(bool on);
    bool RegisterSignalImpl(const std::string& name) override;
    bool GetToggleState() const { return mState; }
    // Toggles on a plain left press (never on a popup click) and reports it.
    void SetToggleOnMouseDown(bool toggle) { mToggleOnMouseDown = toggle; }
    // A plain button reports its clicks and keeps its state.
    void SetToggling(bool toggling) { mToggling = toggling; }
    bool IsToggling() const { return mToggling; }

    // ---- icon buttons: made once, placed by UpdateLayout
    juce::Button* CreateSideButton(const std::string& glyph);
    juce::Button* CreateExpandButton();
    void RemoveSideButton();
    juce::Button* GetSideButton() const { return mSideButton.get(); }
    juce::Button* GetExpandButton() const { return mExpandButton.get(); }
    void SetExpandButtonX(int x);
    // Makes a button a child icon of this one: its glyph (and the glyph it
    // shows while on) at sizeFactor times this label's text size, no face of
    // its own, this button's hover and selected text colours, hit only where
    // it paints. Its visibility stays the caller's; nothing for null.
    void SetUpIconButton(Button* icon, const std::string& glyph, const std::string& toggledGlyph, float sizeFactor);
    // The side length of the icon buttons; -1: three quarters of the height.
    void SetIconSize(int size) { mIconSize = size; }
    std::function<void(EditableButton&)> mOnSideClicked;
    std::function<void(EditableButton&)> mOnExpandClicked;
    // Where the label starts (after an expand button).
    int GetTextStart() const { return mTextStart + std::max(0, mTextX); }
    // Where the label is drawn.
    juce::Rectangle<int> GetLabelArea() const;
    // Extra shift of the label in pixels (negative leaves room on the right, past the width hides it).
    void SetTextX(int pixels);
    int GetTextX() const { return mTextX; }

    // ---- look
    void SetLook(const EditableButtonLook& look);
    const EditableButtonLook& GetLook() const { return mLook; }
    void SetFont(const juce::Font& font) { mFont = font; repaint(); }
    const juce::Font& GetFont() const { return mFont; }
    // A picture filling the button under its label; an invalid image removes it.
    void SetBackgroundImage(const juce::Image& image, const std::string& path);
    const juce::Image& GetBackgroundImage() const { return mBackgroundImage; }
    const std::string& GetBackgroundImagePath() const { return mBackgroundImagePath; }
    // Pictures of the states, drawn over the background; an invalid one is not drawn.
    struct StateImages
    {
        juce::Image mOn, mHoverOn, mOff, mDisable, mHoverOff;
    };
    void SetStateImages(const StateImages& images);
    // The state picture drawn now; null for none.
    const juce::Image* GetStateImage() const { return GetStateImage(IsHovered()); }
    // The same with the mouse over the button or not.
    const juce::Image* GetStateImage(bool hovered) const;
    // An icon text beside (or above) the label; icon geometry in unscaled pixels.
    void SetIcon(const SButtonIconAttributes& icon, const juce::Font& font, float scale);
    const std::string& GetIconText() const { return mIcon.text; }
    const SButtonIconAttributes& GetIcon() const { return mIcon; }
    const juce::Font& GetIconFont() const { return mIconFont; }
    // Where the icon is drawn; empty without one.
    juce::Rectangle<int> GetIconArea() const;
    // Drawables sized with the button and drawn over its background.
    void AddDecoration(std::unique_ptr<IDrawable> drawable);
    size_t GetDecorationCount() const { return mDecorations.size(); }
    // The first decoration of that title; null for none.
    IDrawable* GetDecoration(const std::string& title) const;
    void ClearDecorations() { mDecorations.clear(); }
    // A small text at the right edge (a count).
    void SetBadge(const std::string& badge);
    const std::string& GetBadge() const { return mBadge; }
    void SetEllipsisCount(int count);
    int GetEllipsisCount() const { return mNbCharBeforeEllipsize; }
    void SetInputRestriction(int maxLength, const std::string& characters);
    // The colour the text is drawn in now.
    juce::Colour GetCurrentTextColour() const;
    juce::Colour GetCurrentBackground() const { return GetCurrentBackground(IsHovered()); }
    juce::Colour GetCurrentBackground(bool hovered) const;
    // Hides the label while editing unless asked to keep it.
    void SetRespectTextDisplay(bool respect) { mRespectTextDisplay = respect; }

    void UpdateLayout() override;
    void ResizeDrawables() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    // The bevel frame of the drawable's outline settings, in the item's shape.
    void DrawBevelFrame(juce::Graphics& g, juce::Colour background);
    // With "alpha-hit-test" (the default) a point where the state picture or
    // the background picture is (nearly) transparent is not a hit.
    bool hitTest(int x, int y) override;
    // A refill names the item: its text box stays enabled only for the add
    // element, and an edit of any other name loses focus without reporting.
    void PrepareEditorForName(bool addElement);
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    std::unique_ptr<juce::Button> MakeIconButton(const std::string& glyph);
    void NotifyClicked(const juce::MouseEvent& event);

    std::unique_ptr<juce::TextEditor> mEditor;
    std::unique_ptr<juce::Button> mSideButton;
    std::unique_ptr<juce::Button> mExpandButton;
    int mExpandButtonX = -1;
    int mNbCharBeforeEllipsize = 0;
    std::string mFullText;
    int mInputMaxLength = kDefaultInputMaxLength;
    std::string mInputCharacters = kInputCharacters;
    bool mEditable;
    bool mRespectTextDisplay = false;
    bool mTextShown = true;
    int mIconSize = -1;
    int mTextStart = 0;
    int mTextX = 0;
    bool mState = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOff;
    bool mToggleOnMouseDown = true;
    bool mToggling = true;
    bool mEnding = false;
    std::string mBadge;
    juce::Image mBackgroundImage;
    StateImages mStateImages;
    SButtonIconAttributes mIcon;
    juce::Font mIconFont;
    float mIconScale = 1.f;
    std::vector<std::unique_ptr<IDrawable>> mDecorations;
    std::string mBackgroundImagePath;
    EditableButtonLook mLook;
    juce::Font mFont;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
