/*
 * Runs an editable text box around a JUCE text editor, either free or bound to a parameter. What
 * is typed passes an input filter, then the editor callbacks, and when Accepts allows it SetText
 * filters it again, stores it in canonical form and calls EncodeText, which tells the listeners
 * and, in the bound box, writes the parameter. The way back, UpdateViewFromModel, sets the text
 * without EncodeText, so the parameter is not written again. Editing starts and ends through
 * SetFocusState; a global mouse listener runs meanwhile, so that a press elsewhere validates the
 * text. The bound box opens an edit gesture at its first write and must close it once the edit
 * ends.
 */
#include "Widgets/TextBox.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "UIControls/Text/RemoveCharactersFilter.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr const char* kTextBoxNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// Characters that Windows reserves in file names. FilterText uses this list through AllowedInType;
// typing into a filename box goes through the RemoveCharactersFilter set in the constructor.
constexpr const char* kTextBoxFilenameRefused = "\\/:*?\"<>|";

// Judges one character without its position: a minus or an x passes anywhere in the text. Whether
// the whole is a number is settled later by NumberText and Accepts.
bool AllowedInType(juce::juce_wchar c, int dataType, bool allowMinus)
{
    switch (dataType)
    {
        case TextBox::kFilename: return c > 127 || std::strchr(kTextBoxFilenameRefused, static_cast<int>(c)) == nullptr;
        // The test for 0 matters because strchr also finds the terminator of the list, so a null
        // character would pass as allowed.
        case TextBox::kLimitedString: return c < 128 && c != 0 && std::strchr(kTextBoxNameCharacters, static_cast<int>(c));
        case TextBox::kDec: return (c >= '0' && c <= '9') || (allowMinus && c == '-');
        case TextBox::kHex:
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x';
        default: return true;
    }
}

// Filters what is typed into the editor by the box's rules.
class DataTypeFilter : public juce::TextEditor::InputFilter
{
public:
    // Keeps a reference to the box instead of a copied flag, so that AllowsMinus is asked at each
    // insertion and follows a later change. The editor owns the filter and is itself a member of
    // the box, so the reference outlives its use.
    DataTypeFilter(const TextBox& box, int dataType, int maxLength) : mBox(box), mDataType(dataType), mMaxLength(maxLength) {}
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        juce::String kept;
        for (auto c : newInput)
            if (AllowedInType(c, mDataType, mBox.AllowsMinus()))
                kept += c;
        if (mMaxLength > 0)
        {
            // The highlighted text is about to be replaced, so it counts as free room. With a
            // maximum of 8, 8 characters present and 3 of them highlighted, 3 new ones fit.
            const int room = mMaxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
            // The text may be over the limit already, which makes the room negative; nothing is
            // inserted then.
            kept = kept.substring(0, std::max(0, room));
        }
        return kept;
    }

private:
    const TextBox& mBox;
    int mDataType;
    int mMaxLength;
};

}  // namespace

// ---- Rules ------------------------------------------------------------------------------

std::string TextBox::FilterText(const std::string& text, int dataType, int maxLength, bool allowMinus)
{
    juce::String kept;
    // Counts kept characters, so refused ones use up no length: "a1b2c3" as kDec with a maximum of
    // 2 gives "12". A maximum of 0 or less sets no limit.
    int count = 0;
    for (auto c : juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())))
    {
        if (maxLength > 0 && count == maxLength)
            break;
        if (AllowedInType(c, dataType, allowMinus))
        {
            kept += c;
            ++count;
        }
    }
    return kept.toStdString();
}

namespace
{
// Whether the digits ParseUnsigned accepted name more than 32 bits (it gives 0xFFFFFFFF then).
bool ExceedsUnsigned32(const std::string& text, bool hex)
{
    std::string_view digits(text);
    if (hex && digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // Leading zeros must go before lengths are compared: "0000000001" has ten digits but is small.
    // One digit is left so that "0" does not become empty.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    const std::string_view largest = hex ? std::string_view("ffffffff") : std::string_view("4294967295");
    if (digits.size() != largest.size())
        return digits.size() > largest.size();
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(digits[i])) != largest[i])
            return true;
    return false;
}
}  // namespace

// Reads a whole text as an unsigned number and saturates: "4294967296" succeeds with 0xFFFFFFFF.
// Hex takes an optional 0x prefix. It returns false, with value untouched, for an empty text, a
// bare "0x", a minus sign or any trailing character.
bool TextBox::ParseUnsigned(const std::string& text, bool hex, uint32_t& value)
{
    std::string_view digits(text);
    if (hex && digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    uint64_t parsed = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so an end short of the text means
    // something else was in it. On overflow it still moves past all the digits, which lets huge
    // numbers reach the next test.
    if (digits.empty() || result.ptr != digits.data() + digits.size())
        return false;
    // Both tests are needed: a number past 64 bits leaves parsed at 0 and shows in the error code
    // alone, while one between 32 and 64 bits parses without error.
    if (result.ec == std::errc::result_out_of_range || parsed > 0xFFFFFFFFull)
    {
        value = 0xFFFFFFFFu;
        return true;
    }
    if (result.ec != std::errc())
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Signed counterpart of ParseUnsigned for decimal text. Hex still goes through ParseUnsigned, so
// it is never negative and saturates at 32 bits, whereas a decimal number beyond 64 bits fails
// instead of saturating.
bool TextBox::ParseInteger(const std::string& text, bool hex, int64_t& value)
{
    if (hex)
    {
        uint32_t unsignedValue = 0;
        if (!ParseUnsigned(text, true, unsignedValue))
            return false;
        value = unsignedValue;
        return true;
    }
    int64_t parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Gives the canonical spelling that NumberText stores and ModelText returns, so that the two can
// be compared as strings: 255 becomes "255" or "0xff", with lower-case digits.
std::string TextBox::FormatUnsigned(uint32_t value, bool hex)
{
    // Ten decimal digits are the longest case, so 16 bytes suffice. to_chars writes no terminator,
    // hence the end pointer when the string is built.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, hex ? 16 : 10);
    return (hex ? "0x" : "") + std::string(buffer, result.ptr);
}

// Masks by character and not by byte: a two-byte UTF-8 letter gives one mask character, so the
// mask is as long as the text looks.
std::string TextBox::DisplayText(const std::string& text, juce::juce_wchar passwordChar)
{
    if (passwordChar == 0)
        return text;
    const int length = juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())).length();
    return juce::String::repeatedString(juce::String::charToString(passwordChar), length).toStdString();
}

// ---- Creation ---------------------------------------------------------------------------

TextBox::STextBoxAttribute TextBox::GetTextBoxAttribute(xml_tools::Node* node, SShared& shared, const std::string& name)
{
    STextBoxAttribute record;
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto flag = [&](const char* attribute, bool fallback) {
        return Utils::GetBoolAttribute(attribute, node, style, fallback, shared.numericConstants);
    };
    if (const auto* type = Utils::GetAttribute("data-type", node, style))
    {
        const std::string text = Utils::AttributeText(type);
        static const std::pair<const char*, int> kTypes[] = {
            {"dec", kDec}, {"string", kString}, {"filename", kFilename}, {"limited-string", kLimitedString}, {"hex", kHex}};
        bool known = false;
        for (const auto& [keyword, value] : kTypes)
            if (text == keyword)
            {
                record.dataType = value;
                known = true;
            }
        // A misspelt type stops the creation of the box instead of falling back to a default that
        // would filter the text differently.
        if (!known)
            throw CException(name + ": unknown data type '" + text + "'", "widgets/TextBox", 860);
    }
    if (const std::string password = Utils::GetAttributeString("password-char", node, style, "", shared); !password.empty())
    {
        const juce::String utf16 = juce::String::fromUTF8(password.c_str(), static_cast<int>(password.size()));
        if (utf16.length() != 1 || utf16[0] > 0xFFFF)
            throw CException(name + ": password-char: must be only one unicode character.", "widgets/TextBox", 878);
        record.passwordChar = utf16[0];
    }
    record.editable = flag("editable", false);
    record.fitToText = flag("fit-to-text", false);
    record.showScrollbar = flag("show-scrollbar", false);
    if (const auto* max = Utils::GetAttribute("max-length", node, style))
    {
        // Tested for NaN before the conversion, because NaN has no integer value to convert to.
        const double length = Utils::EvaluateAttribute(max, shared.numericConstants);
        if (std::isnan(length))
            throw CException(name + ": max-length is not a number", "widgets/TextBox", 884);
        record.maxLength = SaturatingCast<int>(length);
    }
    record.multiline = flag("multiline", false);
    // Read when the multiline attribute is present, whatever its value; without that attribute the
    // record keeps its default.
    if (Utils::GetAttribute("multiline", node, style))
        record.returnStartsNewLine = flag("return-starts-new-line", false);
    record.immediateTextUpdate = flag("immediate-text-update", true);
    if (const auto* empty = Utils::GetAttribute("empty-text", node, style))
        record.emptyText = ReplaceConstants(Utils::AttributeText(empty), shared.stringConstants);
    record.dontEditOnSimpleClick = flag("dont-edit-on-simple-click", false);
    record.discreteOffset = GetBoundedAttribute<int>("discrete-offset", node, style, 0, shared.numericConstants, 2147483647);
    record.ellipsize = flag("ellipsize", false);
    record.hideEditorIfNotFocused = flag("hide-editor-if-not-focused", false);
    // Transparent white means "not given": a box cannot ask for it.
    const SStyleContext styleContext = StyleAttributes::StyleContextOf(shared);
    // Reads one colour into the given field and leaves the field as it was when the attribute is
    // absent. The line number goes into the exception, so that each of the three colours reports
    // its own.
    const auto colour = [&](const char* attribute, int line, uint32_t& field) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        if (found == nullptr)
            return;
        field = AColour::GetColourFromAttribute(found, styleContext).getARGB();
        if (field == kColourNotSet)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + attribute +
                                 " on component " + name + " as it is the default value",
                             "GetTextBoxAttribute", line);
    };
    colour("highlight-color", 910, record.highlightColour);
    colour("highlighted-text-color", 919, record.highlightedTextColour);
    colour("focused-border-color", 928, record.focusedBorderColour);
    return record;
}

// Sets the editor up as a mute child: it draws text and caret, while the box paints the frame,
// receives the mouse and decides when editing starts. The colours set here are placeholders until
// UpdateAfterChildrenLoading has the ones from the XML.
TextBox::TextBox(const std::string& name, const STextBoxAttribute& attributes)
    : SmartComponent(name),
      mDataType(attributes.dataType),
      mEditable(attributes.editable),
      mImmediateTextUpdate(attributes.immediateTextUpdate),
      mPasswordChar(attributes.passwordChar),
      mMaxLength(attributes.maxLength),
      mEmptyText(attributes.emptyText),
      mDiscreteOffset(attributes.discreteOffset),
      mEllipsize(attributes.ellipsize),
      mHideEditorIfNotFocused(attributes.hideEditorIfNotFocused),
      mDontEditOnSimpleClick(attributes.dontEditOnSimpleClick),
      mShowScrollbar(attributes.showScrollbar),
      mFitToText(attributes.fitToText),
      mFocusedBorderColour(attributes.focusedBorderColour),
      mEditor(juce::String::fromUTF8((name + " TextEditor").c_str()), attributes.passwordChar)
{
    // A display keeps its editor disabled, so that it takes no focus at all.
    mEditor.setEnabled(mEditable);
    mEditor.setPopupMenuEnabled(false);
    // The caret blinks on a timer: it exists only while editing.
    mEditor.setCaretVisible(false);
    mEditor.addListener(this);
    // Every mouse event reaches the box, which hands the editor what it needs.
    mEditor.setInterceptsMouseClicks(false, false);
    // The box is the one that takes the focus at first; focusGained then hands it on to the
    // editor.
    setWantsKeyboardFocus(true);
    // Added hidden; ShowEditor below makes it visible once it is configured.
    addChildComponent(mEditor);
    // The editor takes ownership of either filter through the true argument, so neither is deleted
    // here.
    if (mDataType == kFilename)
        mEditor.setInputFilter(new RemoveCharactersFilter(RemoveCharactersFilter::kFileNameCharacters, mMaxLength),
                               true);
    else
        mEditor.setInputFilter(new DataTypeFilter(*this, mDataType, mMaxLength), true);
    // The box paints background and border; the editor only text and caret.
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::focusedOutlineColourId,
                         juce::TextEditor::outlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, juce::Colours::transparentBlack);
    mEditor.setScrollbarsShown(mShowScrollbar);
    // Until the XML's common attributes replace them.
    mBackgroundColour = juce::Colours::black;
    // This also gives the editor its empty text: mEmptyText is already set by the initializer
    // list, and SetTextColour passes it on through SetEmptyText.
    SetTextColour(juce::Colours::white);
    mBorderColour = juce::Colours::white;
    if (attributes.highlightColour != kColourNotSet)
        mEditor.setColour(juce::TextEditor::highlightColourId, juce::Colour(attributes.highlightColour));
    if (attributes.highlightedTextColour != kColourNotSet)
        mEditor.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(attributes.highlightedTextColour));
    mEditor.setMultiLine(attributes.multiline, true);
    mEditor.setReturnKeyStartsNewLine(attributes.returnStartsNewLine);
    ShowEditor(true);
    UpdateEditorVisibility();
    RegisterSignal("TextValidatedSuccessfully", e_void_string, &mTextValidatedSuccessfully);
}

TextBox::~TextBox()
{
    // Done while the box is still whole, so that nothing the editor does during its own
    // destruction calls back into a half-destroyed listener.
    mEditor.removeListener(this);
    DisconnectAllIncoming();
}

void TextBox::ShowEditor(bool show)
{
    mEditor.setVisible(show);
    repaint();
}

// Works only for boxes that hide their editor out of focus; for the others the editor stays as
// ShowEditor left it. It depends on both mEditing and the stored text, so it has to run after
// either of them changes.
void TextBox::UpdateEditorVisibility()
{
    if (!mHideEditorIfNotFocused)
        return;
    // An empty box keeps its editor up to show the empty text.
    const bool show = mEditing || GetText().empty();
    ShowEditor(show);
    mTextDisplay = !show;
}

// Goes through EditorText, so that a shortened display is not committed with its dots.
void TextBox::UpdateTextFromEditor()
{
    SetText(EditorText());
}

// The common way to commit a text, from typing, slots and focus loss alike. It filters, brings
// numbers to canonical form, stores, redraws and then notifies. A text equal to the stored one
// stops before the notifications, which ends loops between boxes that set each other.
void TextBox::SetText(const std::string& text)
{
    const std::string given = FilterText(text, mDataType, mMaxLength, AllowsMinus());
    const std::string filtered = NumberText(given);
    const bool changed = filtered != GetText();
    if (changed)
        ADrawable::SetText(std::string_view(filtered));
    // Done even without a change: when editing ends the text is often the same, yet the editor
    // must go from the full text to the shortened one.
    if (mEllipsize)
        mFullText = filtered;
    if (changed || mEllipsize)
        ShowDisplayText(filtered);
    if (!changed)
        return;
    UpdateEditorVisibility();
    repaint();
    // The number as given, before it was written saturated: EncodeText warns of it.
    {
        // Holds the text as typed for the length of EncodeText and clears it on leaving the scope,
        // also when a listener throws. For "99999999999" in a kDec box the stored text is
        // "4294967295" while the held one keeps the eleven digits for the warning.
        struct Source
        {
            std::string& held;
            ~Source() { held.clear(); }
        } source{mCommitSource = given};
        EncodeText();
    }
    // Emitted after EncodeText, because the bound box may put the parameter's own text back there.
    EmitTextChanged();
    if (mFitToText)
        FitWidthToText(DisplayText(filtered, mPasswordChar));
}

// Brings numbers to one spelling, so that equal values compare equal: "007" becomes "7" in a kDec
// box and "FF" becomes "0xff" in a kHex one. Empty texts and the types that hold no number pass
// unchanged.
std::string TextBox::NumberText(const std::string& text) const
{
    if (text.empty() || (mDataType != kDec && mDataType != kHex))
        return text;
    const bool hex = mDataType == kHex;
    uint32_t value = 0;
    if (ParseUnsigned(text, hex, value))
        return FormatUnsigned(value, hex);
    // A negative discrete offset shows signed numbers.
    int64_t signedValue = 0;
    if (AllowsMinus() && ParseInteger(text, false, signedValue))
        return std::to_string(signedValue);
    // No number: the bound box parses the committed text, so it stays as it was.
    return GetText();
}

// Writes the editor's content. While the user edits it shows the given text in full; otherwise it
// shows the stored text, shortened if the box ellipsizes. It must keep mShortened in step, since
// EditorText relies on it.
void TextBox::ShowDisplayText(const std::string& given)
{
    const bool userEditing = mEditable && (mEditing || EditorHasFocus());
    std::string shown = userEditing ? given : GetText();
    mShortened = false;
    if (!userEditing && mEllipsize)
    {
        shown = ShortenToEditor(shown);
        mShortened = shown != GetText();
    }
    // Sent without notification: the callback would otherwise lead to textEditorTextChanged and
    // back into SetText.
    mEditor.setText(juce::String::fromUTF8(shown.data(), static_cast<int>(shown.size())), juce::dontSendNotification);
}

// Drops characters from the end until the text fits the editor's width, then gives up about three
// more bytes for the dots. If 20 bytes of a 30-byte ASCII text fit, the result is the first 17 and
// "...".
std::string TextBox::ShortenToEditor(const std::string& text) const
{
    const int width = mEditor.getWidth();
    // Not laid out yet: resized() shortens it.
    if (width <= 0)
        return text;
    const juce::Font font = mEditor.getFont();
    const auto fits = [&](const std::string& t) {
        return std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(t.data(), static_cast<int>(t.size())))) <= width;
    };
    // Whole UTF-8 characters only, so that the editor never gets a broken one.
    const auto characterStart = [](const std::string& t, std::size_t at) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them reaches the
        // first byte of the character. For the bytes C3 A9, an index on A9 moves to C3.
        while (at > 0 && at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    std::string kept = text;
    while (!kept.empty() && !fits(kept))
        kept.resize(characterStart(kept, kept.size() - 1));
    if (kept.size() >= text.size())
        return text;
    // With fewer than three bytes kept there is nothing to trade for the dots, and the subtraction
    // would wrap around on an unsigned size.
    const std::size_t length = kept.size() < 3 ? kept.size() : characterStart(text, kept.size() - 3);
    return text.substr(0, length) + "...";
}

// While the display is shortened the editor holds text ending in dots, so the stored text stands
// in for it. Code that commits what is in the editor should read it here and not from mEditor.
std::string TextBox::EditorText() const
{
    return mShortened ? GetText() : mEditor.getText().toStdString();
}

void TextBox::FitWidthToText(const std::string& text)
{
    // The text's width in the editor's font, and room for the margins.
    const float width = mEditor.getFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
    // A measured width of 57.2 gives a box 88 pixels wide.
    SetWidth(static_cast<int>(std::ceil(width)) + 30);
}

void TextBox::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A wheel event the editor has no use for goes up to its parent, which is this box. Without
    // the guard it would be passed on to the outer component and the editor over and over.
    if (mWheelGuard)
        return;
    // A list around the box scrolls first; the box's own text after it.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
    mWheelGuard = true;
    if (mShowScrollbar)
        mEditor.mouseWheelMove(event.getEventRelativeTo(&mEditor), wheel);
    mWheelGuard = false;
}

// Listeners may stop listening from their callbacks: iterate over a copy.
void TextBox::EncodeText()
{
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentTextChanged(this);
}

// Listeners hear of both outcomes, the signal of a success only. The text is read after the
// listeners ran, so the signal carries any change they made.
void TextBox::NotifyTextValidated(bool validated)
{
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentTextValidated(this, validated);
    if (validated)
        mTextValidatedSuccessfully(GetText());
}

void TextBox::ShowRefused(bool refused)
{
    // Recolouring is skipped when the state stays the same, so callers can clear the refusal
    // without asking first.
    if (refused == mRefused)
        return;
    mRefused = refused;
    const juce::Colour normal = mEditor.findColour(juce::TextEditor::textColourId);
    // The false argument leaves the colour for new text alone, and textColourId is not touched
    // either; that is how the normal colour is found again afterwards.
    mEditor.applyColourToAllText(refused ? juce::Colour(kRefusedTextColour) : normal, false);
}

void TextBox::textEditorTextChanged(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    // The first edit after a refusal takes the warning colour away; the new text is judged again
    // at Return or on focus loss.
    if (mRefused)
        ShowRefused(false);
    // A text that is not acceptable yet, such as the "1" of "12" when the range starts at 10,
    // stays in the editor without being stored. An ellipsizing box commits while typing even
    // without immediate update.
    if ((mImmediateTextUpdate || mEllipsize) && Accepts(text))
        SetText(text);
}

// A refused text keeps the editing open, selected so that the next key replaces it, and sends no
// validation. An accepted one is stored before the editing ends and before the signals, so that
// whoever receives them reads the new text. The focus loss that follows finds it stored already.
void TextBox::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = EditorText();
    if (!Accepts(text))
    {
        ShowRefused(true);
        editor.selectAll();
        NotifyTextRefused(text);
        return;
    }
    SetText(text);
    SetFocusState(false);
    if (mReturnKeyPressed)
        (*mReturnKeyPressed)();
    NotifyTextValidated(true);
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentReturnKeyPressed(this);
}

// Goes back to the last stored text. With immediate update the accepted changes were stored as
// they were typed, so this is not necessarily the text from before the edit.
void TextBox::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    editor.setText(juce::String::fromUTF8(GetText().c_str()), juce::dontSendNotification);
    ShowRefused(false);
    SetFocusState(false);
    // Sends the stored text out again although it did not change. The bound box may open a gesture
    // here, which the NotifyTextValidated below closes, so that call has to come last.
    EncodeText();
    if (mEscapeKeyPressed)
        (*mEscapeKeyPressed)();
    NotifyTextValidated(false);
}

// Only a mouse down elsewhere validates; tab or a focus taken by another
// component commits alone.
void TextBox::textEditorFocusLost(juce::TextEditor& editor)
{
    // Focus that went to the box itself is not a departure: SetFocusState moves it there to end an
    // edit. Anywhere else, the editing state has to be taken down here.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != &mEditor)
    {
        WatchWhileEditing(false);
        mEditing = false;
        ApplyFocusColours(false);
        UpdateEditorVisibility();
    }
    const std::string text = EditorText();
    // Leaving a refused text puts the committed one back.
    if (Accepts(text))
        SetText(text);
    else
    {
        // Refused at Return already: one warning per edit.
        if (!mRefused)
            NotifyTextRefused(text);
        editor.setText(juce::String::fromUTF8(GetText().c_str()), juce::dontSendNotification);
    }
    ShowRefused(false);
    if (mValidateOnFocusLoss)
    {
        // Set by GlobalMouseHandler before it ends the edit. It is cleared before the callbacks,
        // so that a focus loss they cause does not validate a second time.
        mValidateOnFocusLoss = false;
        NotifyTextValidated(true);
    }
}

void TextBox::SetEditable(bool editable)
{
    if (!editable)
    {
        // Tells the bound box that this commit comes from the switch and not from the user, so
        // that EncodeText opens no gesture for it. The previous value is kept for nested calls and
        // is put back even when a listener throws.
        const bool previous = mCommittingForEditable;
        mCommittingForEditable = true;
        try
        {
            UpdateTextFromEditor();
        }
        catch (...)
        {
            mCommittingForEditable = previous;
            throw;
        }
        mCommittingForEditable = previous;
        // Comes after the commit, because ending the edit may rewrite the editor with the stored
        // text.
        SetFocusState(false);
    }
    mEditor.setEnabled(editable);
    mEditable = editable;
    // Must follow the change of mEditable, from which it picks the background.
    enablementChanged();
    repaint();
}

// Opens or ends the editing. Opening is left to StartEditing, which ignores a box that is
// read-only or disabled. Ending commits nothing by itself: callers store the text first or rely on
// the focus loss.
void TextBox::SetFocusState(bool editing)
{
    if (editing)
    {
        StartEditing();
        return;
    }
    mEditing = false;
    WatchWhileEditing(false);
    ApplyFocusColours(false);
    UpdateEditorVisibility();
    if (mEllipsize)
        ShowDisplayText(GetText());
    repaint();
    // The box takes the focus back, so that the editor's focus loss commits.
    if (mGrabFocusOnStateChange && isShowing() && EditorHasFocus())
    {
        // Without a selection and with the caret at the start, the box shows the beginning of its
        // text once it is idle.
        mEditor.setHighlightedRegion({});
        mEditor.setCaretPosition(0);
        const bool wanted = getWantsKeyboardFocus();
        // focusOfChildComponentChanged makes the box stop wanting focus while the editor has it,
        // and JUCE gives the focus only to a component that wants it.
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        setWantsKeyboardFocus(wanted);
    }
}

void TextBox::ApplyFocusColours(bool focused)
{
    if (focused)
    {
        // An unset focused colour leaves the border invisible while editing.
        mBorderColour = juce::Colour(mFocusedBorderColour);
        // The caret takes the focused border's colour, or the text colour when none is given; if
        // both are unset the editor keeps the caret colour it has.
        const uint32_t caret = mFocusedBorderColour != kColourNotSet ? mFocusedBorderColour : GetTextColour();
        if (caret != kColourNotSet)
            mEditor.setColour(juce::CaretComponent::caretColourId, juce::Colour(caret));
    }
    else
        mBorderColour = juce::Colour(mUnfocusedBorderColour);
    repaint();
}

void TextBox::UpdateAfterChildrenLoading()
{
    LayoutEditor();
    // Without a border in the XML the border shows only while editing.
    mUnfocusedBorderColour = mBorder ? mBorderColour.getARGB() : kColourNotSet;
    // From here on the colour alone decides: paint skips a border whose alpha is 0. The XML's own
    // colour has to be saved above first, because ApplyFocusColours overwrites mBorderColour.
    mBorder = true;
    ApplyFocusColours(mEditing);
    // Saved before enablementChanged may replace mBackgroundColour with the disabled colour. Until
    // this is set, enablementChanged leaves the background alone.
    mEditableBackground = mBackgroundColour;
    enablementChanged();
}

void TextBox::enablementChanged()
{
    SmartComponent::enablementChanged();
    // The editable background needs both conditions, the box's own flag and JUCE's enabled state;
    // losing either one gives the disabled colour.
    if (mEditableBackground)
        mBackgroundColour = mEditable && isEnabled() ? *mEditableBackground : GetDisableColour();
    mEditor.setColour(juce::TextEditor::textColourId, mTextColour);
    repaint();
}

void TextBox::SetTextColour(juce::Colour colour)
{
    SmartComponent::SetTextColour(colour);
    mEditor.setColour(juce::TextEditor::textColourId, mTextColour);
    // The empty text is tinted from the text colour, so it has to be handed over again with the
    // new one.
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // Text already in the editor keeps the colour it was typed in otherwise.
    mEditor.applyColourToAllText(mTextColour, true);
    repaint();
}

void TextBox::focusGained(juce::Component::FocusChangeType cause)
{
    try
    {
        if (!mEditable || !isEnabled())
            return;
        // Tab starts a full edit and a click on the box itself passes the focus on. Focus set by
        // code is left alone on purpose: SetFocusState grabs it to end an edit, and reacting here
        // would start that edit again.
        if (cause == focusChangedByTabKey)
            SetFocusState(true);
        else if (cause == focusChangedByMouseClick && isMouseOver(false))
            GrabEditorFocus();
        else
            return;
        mEditor.moveCaretToEnd(false);
    }
    catch (const std::exception& e)
    {
        // Logged here, so that an exception does not travel through JUCE's event dispatch.
        CLog::Log("gui", CLog::kError, "TextBox [ focusGained ] ", e.what());
    }
}

void TextBox::focusOfChildComponentChanged(juce::Component::FocusChangeType)
{
    if (EditorHasFocus())
        WatchWhileEditing(true);
    if (mEditable && isEnabled() && EditorHasFocus())
    {
        // A backward tab from the editor could otherwise land on the box, whose focusGained sends
        // a tab straight back to the editor.
        setWantsKeyboardFocus(false);
        ApplyFocusColours(true);
        return;
    }
    setWantsKeyboardFocus(true);
    ApplyFocusColours(false);
    mEditor.setHighlightedRegion({});
    mEditor.setCaretPosition(0);
}

void TextBox::SetEmptyText(const std::string& text)
{
    // Kept besides the editor's copy, because paint draws it itself and SetTextColour applies it
    // again.
    mEmptyText = text;
    const uint32_t colour = GetTextColour();
    mEditor.setTextToShowWhenEmpty(juce::String::fromUTF8(text.c_str()),
                                   juce::Colour(colour == kColourNotSet ? 0xFFE8ECF4u : colour).withAlpha(juce::uint8(0xB2)));
}

void TextBox::SetInputRestriction(int maxLength, const std::string& allowedCharacters)
{
    // Replaces the filter set by the constructor, which the editor deletes. This concerns typing
    // alone: SetText still filters by the box's own data type and length.
    mEditor.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(
                               maxLength, juce::String::fromUTF8(allowedCharacters.c_str())),
                           true);
}

void TextBox::SelectAll()
{
    mEditor.setCaretPosition(0);
    mEditor.moveCaretToEnd(true);
}

void TextBox::MoveCaretToEnd()
{
    if (!mEditable || !isEnabled())
        return;
    mEditor.moveCaretToEnd(false);
    repaint();
}

// Commits the text and ends the edit without any validated notification; does nothing when the
// editor is not focused.
void TextBox::CloseEditorIfFocused()
{
    if (!mEditor.hasKeyboardFocus(true))
        return;
    UpdateTextFromEditor();
    SetFocusState(false);
}

void TextBox::GrabEditorFocus()
{
    WatchWhileEditing(true);
    mEditor.grabKeyboardFocus();
}


// Ties the global mouse listener and the blinking caret together, so that an idle box costs
// neither. Several paths call it during one edit, which is harmless because SetListening ignores a
// repeated state.
void TextBox::WatchWhileEditing(bool editing)
{
    mGlobalMouse.SetListening(editing);
    mEditor.setCaretVisible(editing);
}

void TextBox::AddEditorListener(juce::TextEditor::Listener* listener)
{
    mEditor.addListener(listener);
}

// The editor is made visible before it is given the focus, since JUCE gives none to a hidden
// component. mEditing is set first, so that ShowDisplayText and the visibility rule already treat
// the box as being edited.
void TextBox::StartEditing()
{
    if (!mEditable || !isEnabled())
        return;
    mEditing = true;
    WatchWhileEditing(true);
    ApplyFocusColours(true);
    ShowEditor(true);
    if (mGrabFocusOnStateChange && isShowing())
        GrabEditorFocus();
}

void TextBox::SetTextFromSlot(const std::string& text)
{
    SetText(text);
    // A text longer than the box shows its beginning, not its end.
    mEditor.moveCaretToStartOfLine(false);
    // A tooltip would show a password in clear, so boxes with a mask character get none.
    if (mPasswordChar == 0)
        SetTooltipText(GetText());
}

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // A box set not to edit on a simple click waits for a double click; once it is being edited,
    // clicks work normally.
    if (!mEditable || !isEnabled() || (mDontEditOnSimpleClick && !mEditing))
        return;
    // A click takes the focus whatever mGrabFocusOnStateChange says; StartEditing does so only
    // when that flag is set.
    if (isShowing())
        GrabEditorFocus();
    if (mEllipsize)
    {
        // The full text must be back before the click is passed on, or the caret would be placed
        // by the shortened text.
        mShortened = false;
        mEditor.setText(juce::String::fromUTF8(GetText().c_str()), juce::dontSendNotification);
    }
    SetFocusState(true);
    // The caret goes where the click landed.
    mEditor.mouseDown(event.getEventRelativeTo(&mEditor));
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // A visible caret stands for a running edit here, so dragging over an idle box selects
    // nothing.
    if (!mEditable || !isEnabled() || !mEditor.isCaretVisible() || !mEditor.isEnabled())
        return;
    mEditor.mouseDrag(event.getEventRelativeTo(&mEditor));
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (!mEditable || !isEnabled())
        return;
    // Starts the edit even in a box that ignores simple clicks.
    SetFocusState(true);
    // Selects from the start of the caret's line to the end of the text, which in a single-line
    // box is everything.
    mEditor.moveCaretToStartOfLine(false);
    mEditor.moveCaretToEnd(true);
    repaint();
}

void TextBox::resized()
{
    // The base runs UpdateLayout, which places the editor.
    SmartComponent::resized();
    // The number of characters that fit depends on the width, and a box without a layout was not
    // shortened at all, so this has to follow the base call.
    if (mEllipsize)
        ShowDisplayText(GetText());
}

void TextBox::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    LayoutEditor();
}

void TextBox::LayoutEditor()
{
    mEditor.setBounds(GetTextArea());
    const juce::Font font = GetCurrentFont();
    if (!mEditor.isMultiLine())
    {
        mEditor.setBorder({});
        // Centres a single line by its top indent: a height of 24 and a font height of 14 give 5.
        // A multi-line editor keeps its own border and indents.
        const int top = (mEditor.getHeight() - static_cast<int>(font.getHeight())) / 2;
        // setIndents re-lays the text out: only when something changed.
        if (mEditor.getLeftIndent() != 4 || mEditor.getTopIndent() != top)
            mEditor.setIndents(4, top);
    }
    mEditor.applyFontToAllText(font);
}

void TextBox::SetFont(const juce::Font& font)
{
    SmartComponent::SetFont(font);
    mEditor.applyFontToAllText(GetCurrentFont());
}

void TextBox::paint(juce::Graphics& g)
{
    // Inset by half a pixel so that the one-pixel border is centred on pixels and stays sharp.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    const uint32_t background = GetBackgroundColour();
    g.setColour(background == kColourNotSet ? juce::Colour(0xFF111015u) : juce::Colour(background));
    g.fillRoundedRectangle(bounds, 3.0f);
    // The border follows the focus rule: unset colours draw nothing.
    if (mBorder && mBorderColour.getAlpha() != 0)
    {
        g.setColour(mBorderColour);
        g.drawRoundedRectangle(bounds, 3.0f, 1.0f);
    }
    // A visible editor draws the text itself; painting it here too would show it twice.
    if (mEditor.isVisible())
        return;
    // Outside editing the box paints its text, masked for a password.
    const std::string shown = DisplayText(GetText(), mPasswordChar);
    const uint32_t textColour = GetTextColour();
    g.setColour(textColour == kColourNotSet ? juce::Colour(0xFFE8ECF4u) : juce::Colour(textColour));
    g.setFont(GetCurrentFont());
    // Where the editor shows it.
    const auto area = mEditor.getBounds().withTrimmedLeft(mEditor.getLeftIndent());
    const juce::String text = juce::String::fromUTF8(shown.empty() ? mEmptyText.c_str() : shown.c_str());
    if (mEllipsize)
        g.drawText(text, area, juce::Justification::centredLeft, true);
    else
        g.drawFittedText(text, area, juce::Justification::centredLeft, 1);
}

bool TextBox::RegisterSignalImpl(const std::string& name)
{
    // Both signals stay null until they are registered by name, which is why the key handlers test
    // them before firing.
    if (name == "ReturnKeyPressed" || name == "EscapeKeyPressed")
        return CreateSignal(name == "ReturnKeyPressed" ? mReturnKeyPressed : mEscapeKeyPressed, name, e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

bool TextBox::RegisterSlotImpl(const std::string& name)
{
    // The slots that switch something take an int, where any value but 0 means on. The others go
    // to the base.
    if (name == "SetTextBoxText")
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [this](const std::string& text) { SetTextFromSlot(text); });
    else if (name == "SetEditable")
        RegisterSlot<void(int)>(name, e_void_int, [this](int editable) { SetEditable(editable != 0); });
    else if (name == "OpenEditor")
        RegisterSlot<void(int)>(name, e_void_int, [this](int editing) { SetFocusState(editing != 0); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ---- Mouse downs elsewhere ------------------------------------------------------------

GlobalMouseHandler::GlobalMouseHandler(TextBox* owner) : mOwner(owner) {}

GlobalMouseHandler::~GlobalMouseHandler()
{
    mOwner = nullptr;
    // JUCE's desktop keeps a plain pointer to the listener, so it must be unregistered before the
    // object goes.
    SetListening(false);
}

void GlobalMouseHandler::SetListening(bool listening)
{
    // Start and end are requested from several places during one edit; this keeps a single
    // registration with the desktop.
    if (listening == mListening)
        return;
    mListening = listening;
    if (listening)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

// Receives presses on any JUCE component, not only around the box, and ends the edit when the
// editor has the focus.
void GlobalMouseHandler::mouseDown(const juce::MouseEvent& event)
{
    try
    {
        // A press on the box itself (not its children) is the box's own.
        if (mOwner == nullptr || event.eventComponent == mOwner)
            return;
        if (mOwner->GetEditor().hasKeyboardFocus(true))
        {
            // The flag has to be set first: SetFocusState moves the focus away, and the focus loss
            // reads the flag to decide whether to validate.
            mOwner->SetValidateOnFocusLoss();
            mOwner->SetFocusState(false);
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "GlobalMouseHandler [ mouseDown ] ", e.what());
    }
}

// ---- Attributes by name ----------------------------------------------------------------

const DeclarativeUI::AttributesMap& TextBox::GetAttributesMap() const
{
    using C = TextBox;
    using juce::TextEditor;
    // The base map is static: any object reaches it.
    static const DeclarativeUI::AttributesMap map = [this] {
        // Built once and shared by all boxes. The accessors take the object as an argument and
        // capture no box, so the map stays valid after the box that built it is gone.
        DeclarativeUI::AttributesMap m("textbox", SmartComponent::GetAttributesMap());
        // Reads as true only when the box is also enabled, while writing changes the box's own
        // flag alone.
        m.DefAccessors<C>("editable", [](const C& c) { return c.mEditable && c.isEnabled(); },
                          [](C& c, bool v) { c.SetEditable(v); }, false);
        m.DefAccessors<C>("show-scrollbar", [](const C& c) { return c.mShowScrollbar; },
                          [](C& c, bool v) { c.mShowScrollbar = v; }, false);
        // The two highlight colours live in the editor and have no field in the box, so they are
        // read and written there.
        const auto editorColour = [&m](const char* name, int id) {
            m.DefAccessors<C>(name, [id](const C& c) { return c.mEditor.findColour(id); },
                              [id](C& c, juce::Colour v) { c.mEditor.setColour(id, v); }, juce::Colour(kColourNotSet));
        };
        editorColour("highlight-color", TextEditor::highlightColourId);
        editorColour("highlighted-text-color", TextEditor::highlightedTextColourId);
        m.DefAccessors<C>("focused-border-color", [](const C& c) { return juce::Colour(c.mFocusedBorderColour); },
                          [](C& c, juce::Colour v) { c.mFocusedBorderColour = v.getARGB(); },
                          juce::Colour(kColourNotSet));
        m.DefAccessors<C>("multiline", [](const C& c) { return c.mEditor.isMultiLine(); },
                          [](C& c, bool v) { c.mEditor.setMultiLine(v, true); }, false);
        m.DefAccessors<C>("return-starts-new-line", [](const C& c) { return c.mEditor.getReturnKeyStartsNewLine(); },
                          [](C& c, bool v) { c.mEditor.setReturnKeyStartsNewLine(v); }, false);
        m.DefAccessors<C>("immediate-text-update", [](const C& c) { return c.mImmediateTextUpdate; },
                          [](C& c, bool v) { c.mImmediateTextUpdate = v; }, true);
        m.DefAccessors<C>("empty-text", [](const C& c) -> const std::string& { return c.mEmptyText; },
                          [](C& c, const std::string& v) { c.SetEmptyText(v); }, std::string());
        m.DefAccessors<C>("discrete-offset", [](const C& c) { return c.mDiscreteOffset; },
                          [](C& c, int v) { c.mDiscreteOffset = v; }, 0);
        m.DefAccessors<C>("ellipsize", [](const C& c) { return c.mEllipsize; }, [](C& c, bool v) { c.mEllipsize = v; },
                          false);
        return m;
    }();
    return map;
}

// ---- Parameter-bound box ---------------------------------------------------------------

TextBoxControlled::TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                                     IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : TextBox(name, attributes), IViewControlled(generator, paramIds, this)
{
}

TextBoxControlled::~TextBoxControlled() = default;

// Makes a plain box without a "param" attribute and a bound one with it. A bound parameter must
// either hold data or be discrete, and a discrete one needs a numeric data type; otherwise an
// exception stops the creation. The caller owns the returned box.
SmartComponent* TextBoxControlled::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const STextBoxAttribute attributes = GetTextBoxAttribute(node, shared, name);
    if (!Utils::GetAttribute("param", node, Utils::GetPredefinedStyle(node, shared)))
        return new TextBox(name, attributes);
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    if (ids.empty())
        ids.push_back(parameters.paramId);
    // Held by a smart pointer until the checks are over, so that an exception frees the box.
    auto box = std::make_unique<TextBoxControlled>(name, attributes, shared.generator, ids);
    IParameterController* controller = box->GetParameterController(kNoParam);
    if (!controller->IsDataParameter())
    {
        if (controller->GetNbDiscreteValues() <= 0)
            throw CException(name + ": TextBox parameter must be data or discrete.", "widgets/TextBox", 649);
        if (attributes.dataType != kDec && attributes.dataType != kHex)
            throw CException(name + ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".",
                             "widgets/TextBox", 651);
    }
    box->UpdateViewFromModel(kNoParam);
    return box.release();
}

// Gives the text that stands for the parameter's current value, in the spelling of NumberText, so
// that UpdateViewFromModel can compare it with the stored one.
std::string TextBoxControlled::ModelText()
{
    IParameterController* controller = GetParameterController(kNoParam);
    const bool hex = mDataType == kHex;
    if (controller->IsDataParameter())
    {
        const std::vector<uint8_t> data = controller->GetValueData();
        if (mDataType == kString || mDataType == kFilename)
        {
            // The text ends at the first zero byte or at the end of the data, so a block filled to
            // its last byte needs no terminator.
            std::size_t end = 0;
            while (end < data.size() && data[end] != 0)
                ++end;
            return std::string(reinterpret_cast<const char*>(data.data()), end);
        }
        uint32_t value = 0;
        // Low byte first, as EncodeText writes it: the bytes 34 12 give 0x1234. Data shorter than
        // four bytes counts as filled up with zeros.
        for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
            value |= static_cast<uint32_t>(data[i]) << (8 * i);
        return FormatUnsigned(value, hex);
    }
    const int n = controller->GetNbDiscreteValues();
    int index = 0;
    if (n >= 1)
    {
        const double scaled = std::trunc(static_cast<double>(controller->GetValue()) * n);
        // Truncates to a step and clamps: with 5 values, 0.5 gives 2.5 and step 2, while 1.0 gives
        // 5 and is held at 4. Written this way round, the first test also sends NaN to 0.
        index = !(scaled > 0.0) ? 0 : scaled >= n - 1 ? n - 1 : static_cast<int>(scaled);
    }
    const int64_t shown = static_cast<int64_t>(index) + mDiscreteOffset;
    // A negative number keeps its minus sign in decimal; in hex it is written as its 32-bit
    // pattern.
    return hex || shown >= 0 ? FormatUnsigned(static_cast<uint32_t>(shown), hex) : std::to_string(shown);
}

// Writes the stored text to the parameter. The first write of an edit opens a gesture that spans
// the later ones; NotifyTextValidated, textEditorFocusLost or SetTextFromSlot closes it.
void TextBoxControlled::EncodeText()
{
    // Read before the listeners, which may commit again.
    const std::string source = CommitSource();
    // The listeners come first and may set another text, so the text to write is read after them.
    TextBox::EncodeText();
    IParameterController* controller = GetParameterController(kNoParam);
    if (!mGestureOpen && !IsCommittingForEditable())
    {
        controller->BeginEdit();
        mGestureOpen = true;
    }
    const std::string& text = GetText();
    const bool hex = mDataType == kHex;
    if (controller->IsDataParameter())
    {
        std::vector<uint8_t> block;
        // A limited-string box holds a number like "dec": ModelText reads the four bytes back.
        if (mDataType == kString || mDataType == kFilename)
            block.assign(text.begin(), text.end());
        else
        {
            uint32_t value = 0;
            // The stored text is already saturated, so the warning judges and quotes the digits as
            // typed whenever they are at hand.
            const std::string& given = source.empty() ? text : source;
            if (ParseUnsigned(text, hex, value))
            {
                if (value == 0xFFFFFFFFu && ExceedsUnsigned32(given, hex))
                    CLog::Log("gui", CLog::kWarning, "TextBox [ EncodeText ] the integer entered in textbox is too big : ",
                              given, ".");
                for (int i = 0; i < 4; ++i)
                    block.push_back(static_cast<uint8_t>(value >> (8 * i)));
            }
            else
                CLog::Log("gui", CLog::kError, "TextBox [ EncodeText ] the text entered in textbox is non ",
                          hex ? "hexa" : "decimal : ", text);
        }
        // Fits the block to the parameter's size: shorter content is filled with zeros, longer
        // content is cut. A text that is no number left the block empty, so it writes zeros.
        block.resize(controller->GetDataSize(), 0);
        controller->SetValueData(block.data(), block.size(), true);
        return;
    }
    if (text.empty() || text.size() >= 10)
    {
        // An empty or overlong text writes nothing, and the box goes back to what the parameter
        // holds.
        UpdateViewFromModel(kNoParam);
        return;
    }
    int64_t typed = 0;
    if (!ParseInteger(text, hex, typed))
    {
        // Keep the previous text: a number that does not parse writes nothing.
        CLog::Log("gui", CLog::kError, "TextBox [ EncodeText ] not a number: ", text);
        UpdateViewFromModel(kNoParam);
        return;
    }
    // Undoes the display offset: with offset 1 and 16 values, a typed 5 is step 4.
    const int64_t v = typed - mDiscreteOffset;
    const int64_t n = controller->GetNbDiscreteValues();
    const int64_t index = v >= n ? n - 1 : v;
    // Steps are spread over 0 to 1 by n - 1, so step 2 of 5 is written as 0.5, which ModelText
    // reads back as 2. A single value has no spread and gives 0 instead of a division by zero.
    const float value = n - 1 == 0 ? 0.0f : static_cast<float>(std::max<int64_t>(index, 0)) / static_cast<float>(n - 1);
    // The first argument is true when the typed number lay outside the steps and was clamped to
    // the first or last one.
    SetValueOnAll(v >= n || index < 0, value);
}

// Decides whether a text may be committed. Without a controller, or for types that hold no number,
// everything passes; for kDec and kHex an empty or unreadable text is refused.
bool TextBoxControlled::Accepts(const std::string& text)
{
    IParameterController* controller = GetParameterController(kNoParam);
    if (controller == nullptr || (mDataType != kDec && mDataType != kHex))
        return true;
    int64_t typed = 0;
    if (!ParseInteger(text, mDataType == kHex, typed))
        return false;
    // Hex digits past 32 bits parse saturated: the text tells.
    if (controller->IsDataParameter())
        return typed >= 0 && typed <= 0xFFFFFFFFll && !ExceedsUnsigned32(text, mDataType == kHex);
    const int64_t first = mDiscreteOffset;
    // With offset 1 and 16 values the accepted numbers are 1 to 16.
    const int64_t last = first + controller->GetNbDiscreteValues() - 1;
    return typed >= first && typed <= last;
}

void TextBoxControlled::NotifyTextRefused(const std::string& text)
{
    IParameterController* controller = GetParameterController(kNoParam);
    // A refusal is already visible in the box, so this adds a log line only, and only for numeric
    // boxes on data parameters.
    if (controller == nullptr || !controller->IsDataParameter() || (mDataType != kDec && mDataType != kHex))
        return;
    uint32_t value = 0;
    if (ParseUnsigned(text, mDataType == kHex, value) && ExceedsUnsigned32(text, mDataType == kHex))
        CLog::Log("gui", CLog::kWarning, "TextBox [ NotifyTextRefused ] the integer entered in textbox is too big : ", text,
                  ".");
}

void TextBoxControlled::NotifyTextValidated(bool validated)
{
    // The listeners and the signal run before the gesture closes, so that anything they write
    // still belongs to the same edit.
    TextBox::NotifyTextValidated(validated);
    if (mGestureOpen)
    {
        GetParameterController(kNoParam)->EndEdit();
        mGestureOpen = false;
    }
}

void TextBoxControlled::textEditorFocusLost(juce::TextEditor& editor)
{
    TextBox::textEditorFocusLost(editor);
    // Closes a gesture that no validation has closed, for example after tabbing away. If the base
    // call did validate, the flag is already down and EndEdit is not sent twice.
    if (mGestureOpen && !mEditing)
    {
        GetParameterController(kNoParam)->EndEdit();
        mGestureOpen = false;
    }
}

void TextBoxControlled::SetTextFromSlot(const std::string& text)
{
    TextBox::SetTextFromSlot(text);
    // No validation follows a text set through a slot, so the gesture its write opened is closed
    // at once. During an edit by the user it stays open until that edit ends.
    if (mGestureOpen && !IsEditing())
    {
        GetParameterController(kNoParam)->EndEdit();
        mGestureOpen = false;
    }
}

void TextBoxControlled::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    TextBox::InitAfterAllGUILoaded(root);
    // Create filled the text without emitting anything, so the first text is announced here, once
    // the interface has been loaded.
    if (!GetText().empty())
        EmitTextChanged();
}

void TextBoxControlled::UpdateViewFromModel(uint32_t)
{
    const std::string text = ModelText();
    if (text == GetText())
        return;
    // Calls the base class on purpose: TextBox::SetText would run EncodeText and write the
    // parameter's own value back to it, opening a gesture on the way.
    SmartComponent::SetText(text);
    if (mEllipsize)
        mFullText = text;
    ShowDisplayText(text);
    UpdateEditorVisibility();
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib
