/*
 * A clickable item that holds an on/off state, paints itself in layers and can turn its label into
 * a text field for renaming. Mouse presses and releases change the state and then tell the
 * listeners, and a release on an editable item also opens the text field. Return, Escape and loss
 * of focus all close the field through CancelEdit before any callback runs, with mEnding silencing
 * focus events meanwhile. UpdateLayout places the text field and the expand and side buttons, and
 * sets the text start that the painting code builds on. Painting and hit testing share the same
 * choice of colours and pictures.
 */
#include "Browser/EditableButton.h"

#include "LookAndFeel/AFont.h"

#include "Browser/BrowserLook.h"
#include "Browser/SimpleFilledComponent.h"

#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Browser
{

using DeclarativeUI::kColourNotSet;

namespace
{

// One of the little glyph buttons an item carries.
class IconButton final : public juce::Button
{
public:
    // Without a toggled glyph the button shows the same glyph in both states, because an empty
    // string falls back to the first one.
    IconButton(const std::string& name, std::string glyph, std::string toggledGlyph = {})
        : juce::Button(name), mGlyph(std::move(glyph)), mToggledGlyph(std::move(toggledGlyph))
    {
    }
    juce::Colour mColour{0xFFE8ECF4u};
    juce::Colour mHoverColour{0xFFFFFFFFu};

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        g.setColour(highlighted || down ? mHoverColour : mColour);
        // The glyph follows the button's height, so a button 20 pixels high draws it at 18.
        g.setFont(GlyphFont(static_cast<float>(getHeight()) * 0.9f));
        const std::string& glyph = getToggleState() && !mToggledGlyph.empty() ? mToggledGlyph : mGlyph;
        g.drawText(juce::String::fromUTF8(glyph.c_str()), getLocalBounds(), juce::Justification::centred, false);
    }
    bool mIconFont = false;
    const std::string& GetGlyph() const { return getToggleState() && !mToggledGlyph.empty() ? mToggledGlyph : mGlyph; }

private:
    juce::Font GlyphFont(float height) const
    {
        // When the icon font can't be fetched the exception is swallowed and the browser font is
        // used, so painting goes on with a plain character in place of the icon.
        if (mIconFont)
            try
            {
                return AFont::GetInstance()->GetFont(FontNames::kIconFont).withHeight(height);
            }
            catch (const std::exception&)
            {
            }
        return BrowserFont(height, true);
    }

    std::string mGlyph;
    std::string mToggledGlyph;
};

// "0"/"1" on the node or its style; absent gives the default.
bool ReadFlag(xml_tools::Node* node, const xml_tools::Node* style, std::string_view name, bool defaultValue)
{
    // The node is handed over with its style, and the default counts only when neither yields the
    // attribute. Text other than "0" or "1", such as "true", throws instead of being read as off.
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    const std::string text = UIBuilderUtils::AttributeText(attribute);
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    throw CException("Attribute " + std::string(name) + " must be 0 or 1, not " + text, __FILE__, __LINE__);
}

// A cut that does not split a UTF-8 sequence: moved back to a lead byte.
size_t LeadByteAtOrBefore(const std::string& text, size_t at)
{
    // Continuation bytes have the form 10xxxxxx, which the mask tests. With the bytes 61 C3 A9 and
    // a cut at 2, A9 is a continuation byte, so the cut moves to 1, before the whole character. A
    // cut at the end of the text stays where it is.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
        --at;
    return at;
}

} // namespace

EditableButton::EditableButton(const std::string& name, bool editable)
    : SmartComponent(name), mEditable(editable), mFont(BrowserFont(13.f))
{
    // The item itself stays out of keyboard focus; during an edit the text field takes the focus
    // on its own.
    setWantsKeyboardFocus(false);
}

EditableButton::~EditableButton()
{
    // The listener goes before the members are destroyed, so the text field can't report a lost
    // focus to a half-destroyed item while it is torn down.
    if (mEditor)
        mEditor->removeListener(this);
}

DeclarativeUI::SmartComponent* EditableButton::Create(xml_tools::Node* node, const std::string& name,
                                                      SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    // The unique_ptr keeps the button until Configure is through, as a malformed attribute throws
    // and would otherwise leak it. After release the caller owns the button.
    auto button = std::make_unique<EditableButton>(name, ReadFlag(node, style, "editable", false));
    Configure(*button, node, shared);
    return button.release();
}

// Gives the same answer that Create passes to the constructor, without making a button.
bool EditableButton::ReadEditable(xml_tools::Node* node, SShared& shared)
{
    return ReadFlag(node, UIBuilderUtils::GetPredefinedStyle(node, shared), "editable", false);
}

void EditableButton::Configure(EditableButton& made, xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    EditableButton* button = &made;
    button->SetRespectTextDisplay(ReadFlag(node, style, "respect-text-display", false));
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    // The look starts from its built-in values, and each colour read below passes its present
    // value as the default, so an absent attribute leaves that colour as it was. The finished look
    // replaces the button's whole look, including fields that no attribute here sets.
    EditableButtonLook look;
    look.mBackground = AColour::GetOptionalColourAttribute("bg-color", node, style, juce::Colour(look.mBackground),
                                                           context).getARGB();
    look.mBackgroundOn = AColour::GetOptionalColourAttribute("bg-active-color", node, style,
                                                             juce::Colour(look.mBackgroundOn), context)
                             .getARGB();
    look.mText =
        AColour::GetOptionalColourAttribute("text-color", node, style, juce::Colour(look.mText), context).getARGB();
    look.mTextOn = AColour::GetOptionalColourAttribute("text-color-active", node, style, juce::Colour(look.mTextOn),
                                                       context)
                       .getARGB();
    button->SetLook(look);
    const float fontSize =
        static_cast<float>(UIBuilderUtils::GetAttributeDouble("fontsize", node, style, 13.0, shared.numericConstants));
    // Sizes are held between 1 and 200, so 0 becomes 1 and 500 becomes 200.
    button->SetFont(BrowserFont(std::clamp(fontSize, 1.f, 200.f)));
    const std::string text = UIBuilderUtils::GetAttributeString("text", node, style, {}, shared);
    if (!text.empty())
        button->SetText(text);
}

// Keeps the first count - 4 bytes and the last 4, with dots between. For the 16 letters
// "abcdefghijklmnop" and a count of 10, the head is 6 bytes and the tail starts at 12, giving
// "abcdef...mnop". Counts are in bytes, not characters, and the dots come on top of them. A count
// of zero or less turns shortening off.
std::string EditableButton::ShortenText(const std::string& text, int count)
{
    if (count <= 0 || text.size() <= static_cast<size_t>(count))
        return text;
    const size_t headBytes = static_cast<size_t>(std::max(0, count - 4));
    const size_t head = LeadByteAtOrBefore(text, headBytes);
    // Moving the cut back to a lead byte can make the tail longer than 4 bytes, but it never
    // starts in the middle of a character.
    size_t tail = LeadByteAtOrBefore(text, text.size() - std::min<size_t>(4, text.size()));
    tail = std::max(tail, head);
    return text.substr(0, head) + "..." + text.substr(tail);
}

void EditableButton::SetText(const std::string& text)
{
    // With shortening on, the base class holds only the short form, so the whole text has to be
    // kept apart in mFullText. With it off, one particular long name is swapped for its
    // abbreviation, and GetFullText swaps it back.
    if (mNbCharBeforeEllipsize > 0)
    {
        mFullText = text;
        SmartComponent::SetText(ShortenText(text, mNbCharBeforeEllipsize));
    }
    else
        SmartComponent::SetText(text == kAbbreviatedLongName ? std::string(kAbbreviation) : text);
    repaint();
}

// The inverse of SetText: callers that need the real name must come here, since GetText may return
// a shortened or abbreviated label.
std::string EditableButton::GetFullText() const
{
    if (mNbCharBeforeEllipsize > 0)
        return mFullText;
    return GetText() == kAbbreviation ? std::string(kAbbreviatedLongName) : GetText();
}

void EditableButton::SetEllipsisCount(int count)
{
    // The whole text must be read before the count changes, because GetFullText uses the count to
    // decide where the text is kept. Setting it again then rebuilds the label under the new count,
    // or restores it in full when the count is 0.
    const std::string whole = GetFullText();
    mNbCharBeforeEllipsize = count;
    SetText(whole);
}

juce::Rectangle<int> EditableButton::GetLabelArea() const
{
    auto area = getLocalBounds().withTrimmedLeft(std::clamp(GetTextStart(), 0, getWidth() + 1)).reduced(6, 0);
    // Trimming twice the wanted shift from the top moves the centre by just that shift. With a
    // height of 20 and mTextTop at 3, 6 pixels go, and the centre of the remaining area moves from
    // 10 to 13. The clamp keeps the area from getting a negative height.
    area = area.withTrimmedTop(std::clamp(2 * mLook.mTextTop, 0, area.getHeight()));
    // One room on the right: the side button's or the one a negative shift asks for, never both.
    const int room = std::max(mSideButton ? getHeight() : 0, std::max(0, -mTextX));
    return area.withTrimmedRight(std::min(room, area.getWidth()));
}

void EditableButton::SetTextX(int pixels)
{
    if (pixels == mTextX)
        return;
    mTextX = pixels;
    UpdateLayout();
}

void EditableButton::SetInputRestriction(int maxLength, const std::string& characters)
{
    // The limits are stored even when no text field exists yet, as StartEdit applies them when it
    // makes one. A field already made gets them at once.
    mInputMaxLength = maxLength;
    mInputCharacters = characters;
    if (mEditor)
        mEditor->setInputRestrictions(mInputMaxLength, juce::String::fromUTF8(mInputCharacters.c_str()));
}

// Opens the text field, making it on first use and keeping it hidden between edits. It puts no
// text into the field: CancelEdit leaves it empty, so a starting text has to come from elsewhere,
// for instance from the mOnEditStarted callback, which runs once the field is laid out and
// visible.
void EditableButton::StartEdit()
{
    // The painted label would show around or behind the text field, so it is hidden for the length
    // of the edit unless "respect-text-display" is on. CancelEdit tests the same flag to bring it
    // back.
    if (!mRespectTextDisplay)
        mTextShown = false;
    if (!mEditor)
    {
        mEditor = std::make_unique<juce::TextEditor>(getName() + "_textEditor");
        mEditor->setFont(mFont);
        mEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(mLook.mBackground));
        mEditor->setColour(juce::TextEditor::textColourId, juce::Colour(mLook.mText));
        mEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(mLook.mText).withAlpha(0.4f));
        mEditor->setColour(juce::TextEditor::highlightedTextColourId,
                           juce::Colour(mLook.mBackground).contrasting(0.8f));
        mEditor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(mLook.mText));
        mEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentWhite);
        mEditor->setInputRestrictions(mInputMaxLength, juce::String::fromUTF8(mInputCharacters.c_str()));
        // Return and Escape stop at the text field, so they end the edit without also acting as
        // keys for a parent component.
        mEditor->setEscapeAndReturnKeysConsumed(true);
        mEditor->addListener(this);
        addChildComponent(mEditor.get());
    }
    // Set on each start and not just at creation, since an edit can also be started by a direct
    // call on an item that isn't editable; the field then only shows text.
    mEditor->setReadOnly(!mEditable);
    mEditor->setEnabled(true);
    mEditor->setVisible(true);
    UpdateLayout();
    // JUCE expects a component to be on screen before it takes keyboard focus, so an edit started
    // on a hidden item opens without it.
    if (isShowing())
        mEditor->grabKeyboardFocus();
    repaint();
    if (mOnEditStarted)
        mOnEditStarted(*this);
}

void EditableButton::SetBackgroundImage(const juce::Image& image, const std::string& path)
{
    mBackgroundImage = image;
    // The path is kept only with a valid picture, so a path that isn't empty means there is a
    // picture to go with it.
    mBackgroundImagePath = image.isValid() ? path : std::string();
    repaint();
}

// Closes the text field without reporting anything; the three key and focus handlers use it as
// their common end and report afterwards. It may be called when no field was ever made, and then
// just shows the label and lays out again.
void EditableButton::CancelEdit()
{
    if (!mRespectTextDisplay)
        mTextShown = true;
    if (mEditor)
    {
        // Hiding a focused field or giving away its focus can lead to textEditorFocusLost. The
        // flag makes that handler ignore the event, which would otherwise report a cancel for an
        // edit that is being committed.
        mEnding = true;
        mEditor->setEnabled(false);
        mEditor->setVisible(false);
        mEditor->setText({}, false);
        if (mEditor->hasKeyboardFocus(true))
            mEditor->giveAwayKeyboardFocus();
        mEnding = false;
    }
    UpdateLayout();
    repaint();
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    Guarded("EditableButton commit", [&] {
        // The text is copied first because CancelEdit empties the field. The callback comes last,
        // when the label, the field and the toggle state are already settled, and it receives the
        // text as typed, not the form SetText may have shortened.
        const std::string typed = editor.getText().toStdString();
        SetText(typed);
        CancelEdit();
        SetToggleState(false);
        if (mOnCommitted)
            mOnCommitted(*this, typed);
    });
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    Guarded("EditableButton escape", [&] {
        if (!IsEditing())
            return;
        CancelEdit();
        SetToggleState(false);
        if (mOnCancelled)
            mOnCancelled(*this);
    });
}

void EditableButton::textEditorFocusLost(juce::TextEditor&)
{
    Guarded("EditableButton focus lost", [&] {
        // Two cases are turned away: focus lost while CancelEdit or PrepareEditorForName is at
        // work, and a notice that comes when no edit is running. What is left is the user moving
        // elsewhere, which counts as a cancel and drops the typed text.
        if (mEnding || !IsEditing())
            return;
        CancelEdit();
        SetToggleState(false);
        if (mOnCancelled)
            mOnCancelled(*this);
    });
}

void EditableButton::SetToggleState(bool on)
{
    // Setting the state it already has does nothing, so the signals mark real changes only. The
    // handlers above can therefore switch the state off without checking it first.
    if (mState == on)
        return;
    mState = on;
    repaint();
    // A signal stays null until RegisterSignalImpl creates it, hence the tests. The signal
    // carrying the state as 1 or 0 fires before the plain on or off one, and both see the new
    // state.
    if (mToggleStateChanged)
        (*mToggleStateChanged)(on ? 1 : 0);
    if (auto& signal = on ? mToggleOn : mToggleOff)
        (*signal)();
}

bool EditableButton::RegisterSignalImpl(const std::string& name)
{
    // Signals are made on request, by name. Names not known here go to the base class, so its own
    // signals stay reachable.
    if (name == "ToggleStateChanged")
        return CreateSignal(mToggleStateChanged, name, DeclarativeUI::e_void_int);
    if (name == "ToggleOn" || name == "ToggleOff")
        return CreateSignal(name == "ToggleOn" ? mToggleOn : mToggleOff, name, DeclarativeUI::e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

// The child is added to this item, but JUCE takes no ownership of it; the returned pointer owns it
// and must be kept for as long as the icon should show.
std::unique_ptr<juce::Button> EditableButton::MakeIconButton(const std::string& glyph)
{
    auto icon = std::make_unique<IconButton>(getName().toStdString() + " icon", glyph);
    // Icons rest in the item's hover text colour, or in the plain text colour when no hover colour
    // is set. The colours are read once here, so a later SetLook doesn't change an existing icon.
    icon->mColour = juce::Colour(mLook.mTextHover != kColourNotSet ? mLook.mTextHover : mLook.mText);
    icon->mHoverColour = juce::Colour(mLook.mTextOn);
    addAndMakeVisible(icon.get());
    return icon;
}

void EditableButton::SetUpIconButton(Button* icon, const std::string& glyph, const std::string& toggledGlyph,
                                     float sizeFactor)
{
    if (icon == nullptr)
        return;
    const DeclarativeUI::AttributesMap& attributes = icon->GetAttributesMap();
    attributes.At("alpha-hit-test").setter(*icon, DeclarativeUI::AttributeValue(true));
    icon->SetIconText(glyph);
    // Stored relative to the icon's width, as the interface description gives it.
    attributes.At("icon-fontsize").setter(*icon, DeclarativeUI::AttributeValue(std::max(1.f, mFont.getHeight() * sizeFactor)));
    if (!toggledGlyph.empty())
        attributes.At("icon-text-active").setter(*icon, DeclarativeUI::AttributeValue(toggledGlyph));
    // No face: only the glyph shows, over this button.
    icon->SetHoverColour(juce::Colours::transparentWhite);
    attributes.At("bg-color").setter(*icon, DeclarativeUI::AttributeValue(juce::Colours::transparentWhite));
    const uint32_t hover = mLook.mTextHover != kColourNotSet ? mLook.mTextHover : mLook.mText;
    icon->SetTextColours(hover, mLook.mTextOn, mLook.mTextOn);
    // Added without being made visible, so whoever passed the icon decides when it shows.
    // Ownership stays with the caller here too.
    addChildComponent(icon);
    repaint();
}

juce::Button* EditableButton::CreateSideButton(const std::string& glyph)
{
    // A second call returns the existing button and ignores the new glyph; RemoveSideButton must
    // come first to change it.
    if (!mSideButton)
    {
        mSideButton = MakeIconButton(glyph);
        // The callback is looked up at the moment of the click, so mOnSideClicked may be set or
        // replaced after the button is made.
        mSideButton->onClick = [this] {
            Guarded("EditableButton side", [this] {
                if (mOnSideClicked)
                    mOnSideClicked(*this);
            });
        };
        UpdateLayout();
    }
    return mSideButton.get();
}

void EditableButton::RemoveSideButton()
{
    // Destroying the button also takes it out of this item's children. GetLabelArea tests the
    // pointer, so the label gets the room back at the next paint.
    mSideButton.reset();
}

juce::Button* EditableButton::CreateExpandButton()
{
    if (!mExpandButton)
    {
        auto icon = std::make_unique<IconButton>(getName().toStdString() + " expand", kExpandGlyph, kExpandedGlyph);
        icon->mColour = juce::Colour(mLook.mTextHover != kColourNotSet ? mLook.mTextHover : mLook.mText);
        icon->mHoverColour = juce::Colour(mLook.mTextOn);
        icon->mIconFont = true;
        addAndMakeVisible(icon.get());
        mExpandButton = std::move(icon);
        // JUCE flips the toggle state before calling onClick, so mOnExpandClicked already finds
        // the new state on the button.
        mExpandButton->setClickingTogglesState(true);
        mExpandButton->onClick = [this] {
            Guarded("EditableButton expand", [this] {
                if (mOnExpandClicked)
                    mOnExpandClicked(*this);
            });
        };
        UpdateLayout();
    }
    return mExpandButton.get();
}

void EditableButton::SetExpandButtonX(int x)
{
    // A negative value asks for automatic placement at the left edge, which also pushes the text
    // aside; zero or more places the button at that x and leaves the text start alone.
    mExpandButtonX = x;
    UpdateLayout();
}

void EditableButton::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int width = getWidth();
    const int height = getHeight();
    // By default icons take three quarters of the height. At a height of 24 the size is 18 and the
    // margin 3, so an automatically placed expand button sits at x 1, y 3, and mTextStart becomes
    // 21.
    const int size = mIconSize == -1 ? 3 * height / 4 : mIconSize;
    const int margin = std::max(0, (height - size) / 2);
    // Reset on each pass, so the text moves back when the expand button no longer takes up room at
    // the left.
    mTextStart = 0;
    if (mExpandButton)
    {
        if (mExpandButtonX < 0)
        {
            mExpandButton->setBounds(margin / 2, margin, size, size);
            mTextStart = margin + size;
        }
        else
            mExpandButton->setBounds(mExpandButtonX, margin, size, size);
    }
    if (mEditor)
        mEditor->setBounds(std::clamp(GetTextStart(), 0, width), 0, std::max(0, width - std::clamp(GetTextStart(), 0, width)),
                           height);
    // With a width of 200 and a height of 24, x is 200 - 21 - 3 = 176 and the button ends at 194.
    // The factor of 1.2 leaves extra space to its right.
    if (mSideButton)
        mSideButton->setBounds(width - static_cast<int>(static_cast<float>(size) * 1.2f) - margin, margin + 1, size,
                               size);
    repaint();
}

void EditableButton::SetLook(const EditableButtonLook& look)
{
    mLook = look;
    repaint();
}

void EditableButton::SetBadge(const std::string& badge)
{
    if (badge == mBadge)
        return;
    mBadge = badge;
    repaint();
}

juce::Colour EditableButton::GetCurrentTextColour() const
{
    // Disabled wins over on, and on wins over hover. Without a disabled colour the plain text
    // colour is used at an alpha of 0x66, or 40 percent; the cast selects JUCE's 0 to 255 overload
    // instead of the one taking a float.
    if (!isEnabled())
        return mLook.mTextDisabled != kColourNotSet ? juce::Colour(mLook.mTextDisabled)
                                                    : juce::Colour(mLook.mText).withAlpha(static_cast<uint8_t>(0x66));
    if (mState)
        return juce::Colour(mLook.mTextOn);
    if (IsHovered() && mLook.mTextHover != kColourNotSet)
        return juce::Colour(mLook.mTextHover);
    return juce::Colour(mLook.mText);
}

juce::Colour EditableButton::GetCurrentBackground(bool hovered) const
{
    // A disabled item without a colour of its own falls through to its on or off colour. An item
    // that is on never takes the hover colour meant for off: without mBackgroundHoverOn it keeps
    // mBackgroundOn. Hover is a parameter so that hitTest can ask without querying the mouse.
    if (!isEnabled() && mLook.mBackgroundDisabled != kColourNotSet)
        return juce::Colour(mLook.mBackgroundDisabled);
    if (mState)
        return juce::Colour(hovered && mLook.mBackgroundHoverOn != kColourNotSet ? mLook.mBackgroundHoverOn
                                                                                 : mLook.mBackgroundOn);
    if (hovered && mLook.mBackgroundHover != kColourNotSet)
        return juce::Colour(mLook.mBackgroundHover);
    return juce::Colour(mLook.mBackground);
}

void EditableButton::SetStateImages(const StateImages& images)
{
    mStateImages = images;
    repaint();
}

// Returns a pointer into mStateImages, or null when no picture fits. A missing hover picture falls
// back to the plain one of the same state, but an item that is on without an on picture gets null,
// not the off picture.
const juce::Image* EditableButton::GetStateImage(bool hovered) const
{
    // The wanted picture, else the fallback (none when there is no fallback).
    const auto pick = [](const juce::Image& wanted, const juce::Image* fallback) -> const juce::Image* {
        if (wanted.isValid())
            return &wanted;
        return fallback != nullptr && fallback->isValid() ? fallback : nullptr;
    };
    if (!isEnabled() && mStateImages.mDisable.isValid())
        return &mStateImages.mDisable;
    if (mState)
        return hovered ? pick(mStateImages.mHoverOn, &mStateImages.mOn) : pick(mStateImages.mOn, nullptr);
    return hovered ? pick(mStateImages.mHoverOff, &mStateImages.mOff) : pick(mStateImages.mOff, nullptr);
}

void EditableButton::SetIcon(const SButtonIconAttributes& icon, const juce::Font& font, float scale)
{
    mIcon = icon;
    mIconFont = font;
    // Zero, negative and non-finite scales become 1, so the areas computed from it stay usable.
    mIconScale = scale > 0.f && std::isfinite(scale) ? scale : 1.f;
    repaint();
}

juce::Rectangle<int> EditableButton::GetIconArea() const
{
    if (mIcon.text.empty())
        return {};
    const auto scaled = [this](float value) { return static_cast<int>(value * mIconScale); };
    // A fixed layout takes its position and size from the icon's attributes, scaled and cut to
    // whole pixels: x 5 at a scale of 1.5 gives 7.
    if (!mIcon.automaticLayout)
        return {scaled(mIcon.x), scaled(mIcon.y), scaled(mIcon.w), scaled(mIcon.h)};
    const int iconWidth =
        static_cast<int>(std::ceil(mIconFont.getStringWidthFloat(juce::String::fromUTF8(mIcon.text.c_str()))));
    if (mIcon.vertical)
        return {0, 0, getWidth(), getHeight() / 2};
    // A negative margin means unset and gives 6 unscaled pixels. With a width of 100, an icon 12
    // wide and no margins, an icon after the text starts at 82, and one before it at mTextStart +
    // 6.
    const int before = mIcon.marginBefore >= 0.f ? scaled(mIcon.marginBefore) : 6;
    const int after = mIcon.marginAfter >= 0.f ? scaled(mIcon.marginAfter) : 6;
    if (mIcon.textBeforeIcon)
        return {std::max(0, getWidth() - after - iconWidth), 0, iconWidth, getHeight()};
    return {mTextStart + before, 0, iconWidth, getHeight()};
}

void EditableButton::AddDecoration(std::unique_ptr<IDrawable> drawable)
{
    if (!drawable)
        return;
    // Sized at once, since a decoration added after the last resize would otherwise wait for the
    // next one; ResizeDrawables keeps it in step from then on.
    drawable->SetSize(getWidth(), getHeight());
    mDecorations.push_back(std::move(drawable));
    repaint();
}

IDrawable* EditableButton::GetDecoration(const std::string& title) const
{
    // The first match in order of adding wins when titles repeat. The item still owns what is
    // returned.
    for (const auto& decoration : mDecorations)
        if (decoration->GetTitle() == title)
            return decoration.get();
    return nullptr;
}

void EditableButton::ResizeDrawables()
{
    SmartComponent::ResizeDrawables();
    for (auto& decoration : mDecorations)
        decoration->SetSize(getWidth(), getHeight());
}

void EditableButton::DrawBevelFrame(juce::Graphics& g, juce::Colour background)
{
    // The drawable's bevel: its outline colour lights the frame, or the
    // vertical outline lights it from the background.
    juce::Colour light;
    // A vertical outline without a background colour to lighten falls back to the outline colour,
    // and without that no frame is drawn.
    if (mVerticalOutline && background.getARGB() != kColourNotSet)
        light = background.withMultipliedBrightness(1.3f);
    else if (mOutlineColour != kUnsetColour)
        light = mOutlineColour;
    else
        return;
    DrawRoundedShape(g, light, light.withMultipliedBrightness(0.4f), mState || mGradDown, 0.f, 0.f,
                     static_cast<float>(getWidth()), static_cast<float>(getHeight()), mLook.mCornerSize);
}

namespace
{
// The item's outline with only the chosen corners rounded.
juce::Path ItemShape(juce::Rectangle<float> area, float corner, int sides)
{
    juce::Path shape;
    // In sides, 1 stands for the top, 2 for the bottom, 4 for the left and 8 for the right, and a
    // corner is rounded when either side it touches is set. So 1 rounds both top corners, 4 both
    // left ones, 15 all four and 0 none.
    shape.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                              (sides & 5) != 0, (sides & 9) != 0, (sides & 6) != 0, (sides & 10) != 0);
    return shape;
}
} // namespace

// Paints from back to front: face, state picture, named picture, decorations, bevel, border, then
// icon, badge and label. Later steps cover earlier ones, so the order decides what stays visible.
void EditableButton::PaintSmartComponent(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Colour background = GetCurrentBackground();
    if (background.getARGB() != kColourNotSet)
    {
        g.setColour(background);
        g.fillPath(ItemShape(bounds, mLook.mCornerSize, mLook.mCornerSides));
    }
    if (const juce::Image* image = GetStateImage())
        g.drawImage(*image, bounds, juce::RectanglePlacement::stretchToFit);
    if (mBackgroundImage.isValid())
    {
        // A named picture keeps to the element's rounded corners.
        juce::Graphics::ScopedSaveState saved(g);
        if (mLook.mCornerSize > 0.f)
        {
            g.reduceClipRegion(ItemShape(bounds, mLook.mCornerSize, mLook.mCornerSides));
        }
        g.drawImage(mBackgroundImage, bounds, juce::RectanglePlacement::stretchToFit);
    }
    for (auto& decoration : mDecorations)
        decoration->Draw(g);
    DrawBevelFrame(g, background);
    // Borders only with "border" and a thickness: the selected, hover or plain colour.
    const float thickness = mBorder ? GetBorderThickness() : 0.f;
    if (thickness > 0.f && std::isfinite(thickness))
    {
        uint32_t colour = mBorderColour.getARGB();
        // An item that is on never takes the hover border; without a border colour for on it keeps
        // the plain one.
        if (mState && mLook.mBorderOn != kColourNotSet)
            colour = mLook.mBorderOn;
        else if (!mState && mLook.mBorderHover != kColourNotSet && IsHovered())
            colour = mLook.mBorderHover;
        // A stroke lies half on each side of its path, so the path moves in by half the thickness.
        // With an offset of 3 and a thickness of 2 it runs 4 pixels in, and the line covers pixels
        // 3 to 5.
        const auto area = bounds.reduced(std::max(0.f, mBorderOffset) + thickness * 0.5f);
        if (colour != kColourNotSet && juce::Colour(colour).getAlpha() != 0 && !area.isEmpty())
        {
            g.setColour(juce::Colour(colour));
            g.strokePath(ItemShape(area, std::min(mLook.mCornerSize, std::min(area.getWidth(), area.getHeight()) * 0.5f),
                                   mLook.mCornerSides),
                         juce::PathStrokeType(thickness));
        }
    }
    // While an edit hides the label, the icon and badge go with it.
    if (!mTextShown)
        return;
    auto area = GetLabelArea();
    if (!mIcon.text.empty())
    {
        const auto icon = GetIconArea();
        g.setColour(GetCurrentTextColour());
        g.setFont(mIconFont);
        {
            juce::Graphics::ScopedSaveState state(g);
            // The angle is in radians and turns the glyph about the centre of its area. The saved
            // state undoes the turn before the badge and label are drawn.
            if (mIcon.rotation > 0.f)
                g.addTransform(juce::AffineTransform::rotation(mIcon.rotation, static_cast<float>(icon.getCentreX()),
                                                               static_cast<float>(icon.getCentreY())));
            g.drawText(juce::String::fromUTF8(mIcon.text.c_str()), icon, juce::Justification::centred, false);
        }
        // The label keeps clear of an icon beside it.
        if (mIcon.automaticLayout && mIcon.vertical)
            area = area.withTrimmedTop(icon.getHeight());
        else if (mIcon.automaticLayout && mIcon.textBeforeIcon)
            area = area.withRight(std::max(area.getX(), icon.getX()));
        else if (mIcon.automaticLayout)
            area = area.withLeft(std::min(area.getRight(), icon.getRight() + 4));
    }
    g.setColour(GetCurrentTextColour());
    if (!mBadge.empty())
    {
        const juce::Font badgeFont = mFont.withHeight(mFont.getHeight() * 0.85f);
        const juce::String badge = juce::String::fromUTF8(mBadge.c_str());
        const int badgeWidth = static_cast<int>(std::ceil(badgeFont.getStringWidthFloat(badge))) + 2;
        g.setFont(badgeFont);
        g.setColour(GetCurrentTextColour().withMultipliedAlpha(0.75f));
        // Taking the badge's strip off the area here also narrows what the label gets below, so
        // the two can't overlap.
        g.drawText(badge, area.removeFromRight(badgeWidth), juce::Justification::centredRight, false);
        g.setColour(GetCurrentTextColour());
    }
    // "text-display" off keeps the label out of the picture.
    if (!mTextDisplay)
        return;
    g.setFont(mFont);
    // A multi-line label wraps into as many lines as its area holds.
    const int lines =
        mMultiline && mFont.getHeight() > 0.f
            ? std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / mFont.getHeight()))
            : 1;
    g.drawFittedText(juce::String::fromUTF8(GetText().c_str()), area, mLook.mJustification, lines, 0.9f);
}

bool EditableButton::hitTest(int x, int y)
{
    if (!SmartComponent::hitTest(x, y))
        return false;
    if (IsAlphaIgnoredInHitTest() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // The state's own picture, not its hover form: asking for the hover
    // asks for a hit test again.
    const juce::Image* state = GetStateImage(false);
    if (state == nullptr)
        state = GetStateImage(true);
    const bool hasState = state != nullptr;
    if (!hasState && !mBackgroundImage.isValid())
        return true;
    // A face painted under the pictures is hit wherever it is (its hover
    // colour aside, for the same reason).
    const juce::Colour face = GetCurrentBackground(false);
    if (face.getARGB() != kColourNotSet && face.getAlpha() != 0)
        return true;
    // An item takes its view's threshold; a button on its own, the default.
    const auto* view = findParentComponentOfClass<SimpleFilledComponent>();
    // At the default threshold a pixel with an alpha of 64 is hit and one with 63 is not.
    const float threshold = view != nullptr ? view->GetItemAlphaThreshold() : 64.f / 255.f;
    const auto opaqueAt = [&](const juce::Image& image) {
        // Pictures are stretched over the item, so the point is scaled to picture pixels: x 50 in
        // an item 100 wide reads column 100 of a picture 200 wide. The clamp keeps the last column
        // and row in range.
        const int px = std::clamp(static_cast<int>(static_cast<double>(x) * image.getWidth() / getWidth()), 0,
                                  image.getWidth() - 1);
        const int py = std::clamp(static_cast<int>(static_cast<double>(y) * image.getHeight() / getHeight()), 0,
                                  image.getHeight() - 1);
        return image.getPixelAt(px, py).getFloatAlpha() >= threshold;
    };
    return (hasState && opaqueAt(*state)) || (mBackgroundImage.isValid() && opaqueAt(mBackgroundImage));
}

void EditableButton::PrepareEditorForName(bool addElement)
{
    if (!mEditor)
        return;
    // No commit or cancel is reported while the list is refilled.
    const bool ending = mEnding;
    // The earlier value is put back at the end instead of false, so a call made while CancelEdit
    // is at work doesn't lift its silence early.
    mEnding = true;
    if (!addElement && mEditor->hasKeyboardFocus(true))
        mEditor->giveAwayKeyboardFocus();
    mEditor->setEnabled(addElement);
    mEnding = ending;
}

void EditableButton::NotifyClicked(const juce::MouseEvent& event)
{
    // The loop runs over a copy, so a listener may add or remove listeners while it is being
    // called.
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentClicked(this, event);
}

void EditableButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || !mToggleOnMouseDown)
        return;
    // Only the left button toggles: a popup (right) or middle press never does.
    if (event.mods.isPopupMenu() || !event.mods.isLeftButtonDown())
        return;
    // The state changes before the listeners are told, so they read the new one.
    if (mToggling)
        SetToggleState(!mState);
    NotifyClicked(event);
}

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A release outside the item is dropped, which lets the user back out of a click by dragging
    // away.
    if (!getLocalBounds().contains(event.getPosition()))
        return;
    // JUCE still reports the released button in the modifiers of a mouse up. When
    // mToggleOnMouseDown is set, mouseDown has already toggled and notified, so doing it here
    // would count one click twice.
    if (!mToggleOnMouseDown && !event.mods.isPopupMenu() && event.mods.isLeftButtonDown())
    {
        if (mToggling)
            SetToggleState(!mState);
        NotifyClicked(event);
    }
    if (event.mods.isPopupMenu())
        for (auto* listener : GetListeners())
            listener->onSmartComponentMouseUp(this, event);
    // Comes after the toggle and the listeners, so the text field opens on an item whose state is
    // already settled.
    if (mEditable)
        StartEdit();
}

void EditableButton::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    repaint();
}

void EditableButton::mouseExit(const juce::MouseEvent& event)
{
    // The icon children belong to the same hover zone.
    if (getLocalBounds().contains(event.getEventRelativeTo(this).getPosition()))
        return;
    SmartComponent::mouseExit(event);
    repaint();
}

} // namespace Quarvin::JuceQuarvinLib::Browser
