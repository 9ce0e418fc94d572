/*
 * Draws the interface's JUCE widgets in a dark style and supplies their colours, fonts and sizes.
 * Construct fills the tables, InitFromXML changes them from a style node, and ApplyColours copies
 * the registry's colours into JUCE's colour ids, so it has to run after the registry changes. The
 * draw methods read those ids, the values in mConstants and the fonts of AFont, and some hand over
 * to JUCE's stock drawing. Destroying the process-wide instance also destroys AColour and AFont.
 */
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/DialogColours.h"

#include "CException.h"
#include "CLog.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/FocusCaret.h"
#include "LookAndFeel/StyleAttributes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
constexpr const char* kLookAndFeelSource = "jucequarvinlib/src/ALookAndFeel";

const juce::Colour kLafGrey(0xFF808080u);
const juce::Colour kLafLightGrey(0xFFD3D3D3u);
const juce::Colour kLafDarkGrey(0xFF555555u);
const juce::Colour kLafWhite(0xFFFFFFFFu);
const juce::Colour kLafBlack(0xFF000000u);

float ClampLafFontHeight(float height)
{
    return juce::jlimit(0.1f, 10000.0f, height);
}

// The leading decimal number of a text, 0 when it has none.
float LeadingLafNumber(std::string_view text)
{
    float value = 0.0f;
    // from_chars stops at the first character that does not fit, so "5px" gives 5. It reads a dot
    // as the decimal point in any locale and does not skip leading spaces, so " 5" gives 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}

// Never brings JUCE's desktop back once JUCE has shut down.
bool JuceIsRunning()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

bool IsLafDisabled(const juce::Component& component)
{
    return !component.isEnabled();  // isEnabled already looks at the parents
}
}  // namespace

// Marks the instance whose destruction takes AColour and AFont with it; the ToolWindowTag
// constructor leaves mProcessWide at its default.
ALookAndFeel::ALookAndFeel() : mProcessWide(true)
{
    Construct();
}

ALookAndFeel::ALookAndFeel(ToolWindowTag)
{
    Construct();
}

void ALookAndFeel::Construct()
{
    setUsingNativeAlertWindows(true);
    mUseStandardToggleDrawing = true;
    ApplyColours();
    // Runs after ApplyColours, so where both set the same colour id the dialog's value stands.
    ApplyDialogColours(*this);
    using namespace LookAndFeelConstants;
    // InitFromXML refuses names that are not in this table, so a new constant needs a starting
    // value here before a style node may set it.
    mConstants = {{kComboRoundedCorner, 5.0f},     {kComboTwoTriangles, 0.0f},
                  {kComboTextPadding, 2.0f},       {kScrollbarRoundedCorner, 0.0f},
                  {kScrollbarThumbIndent, 2.0f},   {kPopupMenuItemHeight, 32.0f}};
    const juce::Font glyphFont = GetGlyphFont();
    // One drawing per state of the close button: createDocumentWindowButton uses index 0 as
    // normal, 1 as hovered and 2 as pressed, the last two darkened from white below.
    for (auto& glyph : mCloseGlyphs)
    {
        glyph.setFont(glyphFont, true);
        // The box and the font height are both 60, so the glyph fills its square; the button later
        // scales the drawing to its own size.
        glyph.setBoundingBox(juce::Parallelogram<float>({0.0f, 0.0f}, {60.0f, 0.0f}, {0.0f, 60.0f}));
        glyph.setFontHeight(60.0f);
        glyph.setText(juce::String::charToString(Glyphs::kClose));
        glyph.setColour(kLafWhite);
    }
    mCloseGlyphs[1].setColour(mCloseGlyphs[0].getColour().darker(0.3f));
    mCloseGlyphs[2].setColour(mCloseGlyphs[0].getColour().darker(0.6f));
}

ALookAndFeel::~ALookAndFeel()
{
    // Tool windows' look-and-feels go while the interface lives on: only the
    // process-wide one takes the shared colours and fonts with it.
    if (mProcessWide)
    {
        // JUCE must stop pointing at this object before it is gone, and the typeface cache is
        // emptied because it can hold typefaces resolved through this look.
        if (JuceIsRunning() && &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        {
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
            juce::Typeface::clearTypefaceCache();
        }
        if (AColour::IsCreated())
            AColour::DestroyInstance();
        if (AFont::IsCreated())
            AFont::DestroyInstance();
    }
}

float ALookAndFeel::GetConstant(const std::string& name)
{
    // A name missing from the table reads as 0 and is added with that value, since operator[]
    // inserts; reading can therefore change mConstants.
    return mConstants[name];
}

// Applies the children in document order; a null node changes no table but still reapplies the
// colours. An invalid element throws midway: children before it have already changed the registry
// and the constants, but ApplyColours has not run.
bool ALookAndFeel::InitFromXML(const xml_tools::Node* node, const SStyleContext& context)
{
    if (node)
    {
        for (const auto* child = node->first_node(); child; child = child->next_sibling())
        {
            const std::string element(child->name(), child->name_size());
            const auto* name = child->first_attribute("name");
            const auto* value = child->first_attribute("value");
            if (element == "user_togglebutton")
            {
                // The element's presence is enough: it switches both drawToggleButton and
                // drawTickBox to the custom drawing.
                mUseStandardToggleDrawing = false;
            }
            else if (element == "colour")
            {
                ThrowRequiredAttributeMissing(name, kLookAndFeelSource, 83, "name");
                ThrowRequiredAttributeMissing(value, kLookAndFeelSource, 84, "value");
                AColour::GetInstance()->SetColour(std::string(StyleAttributes::AttributeText(name)),
                                                  AColour::GetColourFromAttribute(value, context));
            }
            else if (element == "constants")
            {
                ThrowRequiredAttributeMissing(name, kLookAndFeelSource, 88, "name");
                ThrowRequiredAttributeMissing(value, kLookAndFeelSource, 89, "value");
                const std::string constant(StyleAttributes::AttributeText(name));
                const auto found = mConstants.find(constant);
                if (found == mConstants.end())
                    throw CException("Attribute " + constant + " not initialized on lookandfeel CTOR", "InitFromXML",
                                     92);
                // A value without a leading number sets the constant to 0 and raises no error.
                found->second = LeadingLafNumber(StyleAttributes::AttributeText(value));
            }
            else if (element == "skin")
            {
                ThrowRequiredAttributeMissing(name, kLookAndFeelSource, 97, "name");
                AColour::GetInstance()->ReadSkin(child, context);
            }
            else
            {
                throw CException("[XML] Invalid Node in LookAndFeel: " + element, kLookAndFeelSource, 102);
            }
        }
    }
    // JUCE's colour ids hold copies, so new registry values show only after this call.
    ApplyColours();
    return true;
}

// Ids filled from the registry follow a style node's colour elements; those given as literals stay
// the same whatever the node says.
void ALookAndFeel::ApplyColours()
{
    AColour* registry = AColour::GetInstance();
    using namespace ColourNames;
    setColour(juce::PopupMenu::backgroundColourId, registry->GetColour(kPopupMenuBg));
    setColour(juce::PopupMenu::headerTextColourId, registry->GetColour(kPopupMenuText));
    setColour(juce::PopupMenu::textColourId, registry->GetColour(kPopupMenuText));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, registry->GetColour(kPopupMenuActiveBg));
    setColour(juce::PopupMenu::highlightedTextColourId, registry->GetColour(kPopupMenuActiveText));
    // This colour starts as kUnsetColour with alpha 0, and drawScrollbar leaves the track out
    // until a style gives it some alpha.
    setColour(juce::ScrollBar::backgroundColourId, registry->GetColour(kScrollbarBg));
    setColour(juce::ScrollBar::thumbColourId, registry->GetColour(kScrollbarThumb));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF111111u));
    setColour(juce::TextButton::textColourOffId, kLafWhite);
    setColour(juce::TextButton::textColourOnId, juce::Colour(0xFF99B9E7u));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000u));
    setColour(juce::ComboBox::backgroundColourId, registry->GetColour(kComboboxBg));
    setColour(juce::ComboBox::textColourId, registry->GetColour(kComboboxText));
    setColour(juce::ComboBox::buttonColourId, registry->GetColour(kComboboxText));
    setColour(juce::ComboBox::arrowColourId, registry->GetColour(kComboboxText));
    setColour(juce::Label::textColourId, kLafLightGrey);
    setColour(juce::TextEditor::backgroundColourId, kLafBlack);
    setColour(juce::TextEditor::outlineColourId, kLafGrey);
    setColour(juce::TextEditor::focusedOutlineColourId, kLafLightGrey);
    setColour(juce::TextEditor::shadowColourId, kLafDarkGrey);
    setColour(juce::TextEditor::highlightColourId, kLafWhite);
    setColour(juce::TextEditor::highlightedTextColourId, kLafBlack);
    setColour(juce::TextEditor::textColourId, kLafWhite);
    setColour(juce::CaretComponent::caretColourId, kLafWhite);
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xFF103D6Au));
    setColour(juce::TooltipWindow::textColourId, kLafLightGrey);
    setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xFF9AE6FFu));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u));
}

// ---- fonts

juce::Font ALookAndFeel::GetIconFont()
{
    try
    {
        return AFont::GetInstance()->GetFont(FontNames::kIconFont);
    }
    catch (const CException& error)
    {
        CLog::Log("description", CLog::kError, error.what());
        return juce::Font(15.0f);
    }
}

juce::Font ALookAndFeel::GetGlyphFont()
{
    // Construct calls this method, so a missing glyph file must not stop the look from being
    // built: the failure is logged and a default font of height 15 stands in.
    try
    {
        return AFont::GetInstance()->GetFont(FontNames::kGlyphFont);
    }
    catch (const CException& error)
    {
        CLog::Log("description", CLog::kError, error.what());
        return juce::Font(15.0f);
    }
}

// Maps the fonts JUCE asks about to bundled files, leaving JUCE's own lookup for when that fails.
// The typeface names of the glyph and icon fonts keep their own files; other names, JUCE's
// placeholders included, become the text font, in semi-bold when the font is bold.
juce::Typeface::Ptr ALookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    try
    {
        AFont* fonts = AFont::GetInstance();
        const juce::String name = font.getTypefaceName();
        const char* file = font.isBold() ? FontNames::kTextSemiBoldFont : FontNames::kTextFont;
        // AFont answers these lookups from its cache once the files are loaded, so comparing the
        // names does not read them again.
        if (name == fonts->GetFont(FontNames::kGlyphFont).getTypefaceName())
            file = FontNames::kGlyphFont;
        else if (name == fonts->GetFont(FontNames::kIconFont).getTypefaceName())
            file = FontNames::kIconFont;
        if (juce::Typeface::Ptr typeface = fonts->GetFont(file).getTypefacePtr())
            return typeface;
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "No bundled font for ", font.getTypefaceName().toStdString(), ": ",
                  error.what());
    }
    return juce::LookAndFeel_V3::getTypefaceForFont(font);
}

void ALookAndFeel::InstallAsDefault()
{
    // Returning early keeps JUCE's typeface cache filled when this is called repeatedly.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        return;
    juce::LookAndFeel::setDefaultLookAndFeel(this);
    // Fonts resolved before belong to the previous look.
    juce::Typeface::clearTypefaceCache();
}

void ALookAndFeel::UninstallDefault()
{
    // The order counts: the first test keeps getDefaultLookAndFeel from being called after JUCE
    // has shut down, and IsCreated comes before GetInstance so that no look is made just to be
    // removed. A default look that is another object is left alone.
    if (!JuceIsRunning() || !IsCreated() || &juce::LookAndFeel::getDefaultLookAndFeel() != GetInstance())
        return;
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

juce::Font ALookAndFeel::GetDefaultPopupMenuFont()
{
    // The item height serves as the point size, so the font grows with the menu rows: 32 points by
    // default. at() does not insert; Construct has already put the name in the table.
    const float points = mConstants.at(LookAndFeelConstants::kPopupMenuItemHeight);
    try
    {
        return AFont::GetInstance()->GetFont(FontNames::kTextFont).withPointHeight(points);
    }
    catch (const CException& error)
    {
        CLog::Log("description", CLog::kError, error.what());
        return juce::Font().withPointHeight(points);
    }
}

void ALookAndFeel::SetPopupMenuFont(const juce::Font& font)
{
    if (&font != &mPopupMenuFont)
        mPopupMenuFont = font;
}

juce::Font ALookAndFeel::getPopupMenuFont()
{
    // drawPopupMenuItem keeps this font's face but replaces its height with one worked out from
    // the row.
    return mPopupMenuFont;
}

// ---- buttons

void ALookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool isHighlighted, bool)
{
    const auto w = float(button.getWidth());
    const auto h = float(button.getHeight());
    if (isHighlighted)
    {
        g.setColour(juce::Colour(0xFF111116u));
        // The fill is inset by one pixel on each side, so a 100 by 30 button fills 98 by 28 and
        // the bright outline drawn next runs around it.
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
        g.setColour(juce::Colour(0xFF00BCFAu));
        g.drawRoundedRectangle(0.0f, 0.0f, w, h, 1.0f, 1.0f);
    }
    else
    {
        g.setColour(juce::Colour(0xFF1B1B20u));
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
    }
    g.setColour(kLafBlack);
}

void ALookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    if (IsLafDisabled(button))
        g.setColour(kLafGrey);
    else
        g.setColour(button.findColour(isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    // Four pixels stay free on each side: an 80 by 24 button leaves 72 by 16 for the text. With
    // one line allowed, long text is squeezed or shortened and does not wrap.
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

void ALookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    if (mUseStandardToggleDrawing)
    {
        // JUCE's version calls the virtual drawTickBox, which comes back to this class and takes
        // its own standard branch because it tests the same flag.
        juce::LookAndFeel_V2::drawToggleButton(g, button, isHighlighted, isDown);
        return;
    }
    // The box is square and at most 20 pixels: a button 30 high gets 20, one 16 high gets 16.
    const float size = std::min(float(button.getHeight()), 20.0f);
    drawTickBox(g, button, 0.0f, 0.0f, size, size, button.getToggleState(), !IsLafDisabled(button), isHighlighted,
                isDown);
    g.setColour(kLafWhite);
    if (IsLafDisabled(button))
        g.setOpacity(0.5f);
    const int s = int(size);
    // The text starts 8 pixels after the box and stops 2 before the right edge: width 100 with a
    // 20 pixel box gives x 28 and width 70, so it ends at 98.
    g.drawFittedText(button.getButtonText(), s + 8, 0, button.getWidth() - s - 10, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void ALookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                               bool ticked, bool isEnabled, bool isHighlighted, bool isDown)
{
    if (mUseStandardToggleDrawing)
    {
        juce::LookAndFeel_V2::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isHighlighted, isDown);
        return;
    }
    g.setColour(juce::Colour(0xFF2A2A2Au));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.setColour(AColour::GetInstance()->GetColour(ColourNames::kLumexBlue));
        // The tick's area stays 13 by 11 whatever the box measures, and lies within half a pixel
        // of its centre: a 20 by 20 box at the origin gives x 3 to 16 and y 5 to 16. The transform
        // fits the shape into it, so the shape's own size does not matter.
        const juce::Rectangle<float> area(x - 7.0f + w / 2.0f, y - 5.0f + h / 2.0f, 13.0f, 11.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(area, true));
    }
}

// ---- comboboxes

void ALookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int, int buttonH,
                                juce::ComboBox& box)
{
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    // The padding insets the background on all sides: with the default 2, a 100 by 24 box is
    // filled 96 by 20 from (2, 2).
    const float p = GetConstant(LookAndFeelConstants::kComboTextPadding);
    g.fillRoundedRectangle(p, p, float(width) - 2.0f * p, float(height) - 2.0f * p,
                           GetConstant(LookAndFeelConstants::kComboRoundedCorner));
    if (IsLafDisabled(box))
        return;
    // The arrow stands at the left edge of the box and is sized by the button's height alone: side
    // 20 puts it between x 6 and 14, inside the 15 pixels positionComboBoxText keeps free there.
    const float side = float(buttonH);
    const float top = float(buttonY);
    juce::Path arrow;
    // Any value but 0 adds a triangle pointing up above the one pointing down.
    if (GetConstant(LookAndFeelConstants::kComboTwoTriangles) != 0.0f)
        arrow.addTriangle(0.5f * side, top + 0.25f * side, 0.7f * side, top + 0.45f * side, 0.3f * side,
                          top + 0.45f * side);
    arrow.addTriangle(0.5f * side, top + 0.75f * side, 0.7f * side, top + 0.55f * side, 0.3f * side,
                      top + 0.55f * side);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font ALookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // The font takes 85 percent of the box height up to 17: a box 16 high gives 13.6, and from 20
    // on it stays 17. The floor of 0.1 covers a box without height.
    return juce::Font(std::max(0.1f, std::min(0.85f * float(box.getHeight()), 17.0f)));
}

void ALookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

// ---- text editors

void ALookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (IsLafDisabled(editor))
        return;
    // A read-only editor keeps the plain outline even with focus. The true argument also counts
    // focus held by a child component.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    g.setOpacity(1.0f);
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withAlpha(juce::uint8(std::min(255, juce::roundToInt(shadow.getAlpha() * 0.75f))));
    // The bevel is made two pixels taller than the editor, so only one of its three bottom rows
    // falls inside: at height 30 they are rows 29 to 31, and row 29 shows.
    juce::LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
}

// ---- scrollbars

void ALookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    if (thumbSize <= 0)
        return;
    const float thickness = float(isScrollbarVertical ? width : height);
    // The indent is a multiple of the thickness and is applied in tenths: thickness 5 with the
    // default 2 gives 10, so the thumb keeps 1 pixel free on each side and is 3 wide.
    const float indent = GetConstant(LookAndFeelConstants::kScrollbarThumbIndent) * thickness;
    const float corner = GetConstant(LookAndFeelConstants::kScrollbarRoundedCorner);

    juce::Path track;
    // The corner constant counts tenths of the thickness: 0 gives square ends and 5 gives half the
    // thickness, a fully round end.
    track.addRoundedRectangle(float(x), float(y), float(width), float(height), 0.1f * thickness * corner);
    juce::Path thumb;
    const float thumbCorner = (thickness - 0.2f * indent) * 0.1f * corner;
    if (isScrollbarVertical)
        thumb.addRoundedRectangle(float(x) + 0.1f * indent, float(thumbStartPosition) + 0.1f * indent,
                                  float(width) - 0.2f * indent, float(thumbSize) - 0.2f * indent, thumbCorner);
    else
        thumb.addRoundedRectangle(float(thumbStartPosition) + 0.1f * indent, float(y) + 0.1f * indent,
                                  float(thumbSize) - 0.2f * indent, float(height) - 0.2f * indent, thumbCorner);

    const juce::Colour background = bar.findColour(juce::ScrollBar::backgroundColourId);
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillPath(track);
    }
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillPath(thumb);
}

void ALookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                       int buttonDirection, bool, bool, bool isDown)
{
    const float w = float(width);
    const float h = float(height);
    juce::Path arrow;
    // The directions run clockwise: 0 up, 1 right, 2 down, 3 left. Another value leaves the path
    // empty, so no arrow appears.
    switch (buttonDirection)
    {
    case 0: arrow.addTriangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
    case 1: arrow.addTriangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
    case 2: arrow.addTriangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
    case 3: arrow.addTriangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
    default: break;
    }
    juce::Colour fill = bar.findColour(juce::ScrollBar::thumbColourId);
    // contrasting() shifts a light colour towards black and a dark one towards white, so a press
    // shows on either.
    if (isDown)
        fill = fill.contrasting(0.2f);
    g.setColour(fill);
    g.fillPath(arrow);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(arrow, juce::PathStrokeType(0.5f));
}

int ALookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // A bar 5 wide and 100 high gives a thumb of at least 10; one only 8 high gives 8, so the
    // minimum cannot exceed the bar's height.
    return std::min(bar.getHeight(), 2 * bar.getWidth());
}

int ALookAndFeel::getDefaultScrollbarWidth()
{
    return 5;
}

int ALookAndFeel::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}

// ---- sliders, trees, bubbles, tooltips

void ALookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar)
    {
        juce::LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // sliderPos is a coordinate and not a length, so x is taken off: x 4 with position 54 fills 50
    // pixels, and a fraction is cut.
    g.fillRect(x, y, int(sliderPos - float(x)), height);
}

void ALookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                            juce::Colour backgroundColour, bool isOpen, bool)
{
    const int x = int(area.getX());
    const int y = int(area.getY());
    const int w = int(area.getWidth());
    const int h = int(area.getHeight());
    g.setColour(backgroundColour);
    g.drawRoundedRectangle(area.getX(), float(y + (h - w) / 2), float(w), float(h), 5.0f, 1.0f);
    // A centred 8 by 2 bar makes the minus; the upright one added for a closed node turns it into
    // a plus.
    g.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void ALookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& component, const juce::Point<float>& tip,
                              const juce::Rectangle<float>& body)
{
    const juce::var stored = component.getProperties()[kBubbleScaleProperty];
    // The scale travels as a property of the component, since this callback has no parameter for
    // it. A value that is missing, neither int nor double, not finite or not above 0 counts as 1;
    // others are limited to 0.1 to 16.
    const double named = stored.isDouble() || stored.isInt() ? static_cast<double>(stored) : 1.0;
    const float scale = std::isfinite(named) && named > 0.0 ? std::clamp(static_cast<float>(named), 0.1f, 16.0f)
                                                            : 1.0f;
    juce::Path bubble;
    // The arrow's base takes at most 30 percent of either side, so it fits small bubbles: a 40 by
    // 20 body at scale 1 gives 6 and not 15.
    const float arrowBase = std::min({15.0f * scale, 0.3f * body.getWidth(), 0.3f * body.getHeight()});
    bubble.addBubble(body.reduced(2.0f * scale), body, tip, 5.0f * scale, arrowBase);
    g.setColour(kLafWhite);
    g.fillPath(bubble);
    g.setColour(kLafLightGrey.darker(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f * scale));
}

void ALookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    // Tooltips are the interface's own widgets.
    CLog::Log("gui", CLog::kError, "ALookAndFeel:", 433, " [ drawTooltip ] ", "A reactiver si c'est necessaire");
}

// ---- progress bars

void ALookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                   double progress, const juce::String& textToShow)
{
    if (width <= 0 || height <= 0)
        return;
    const juce::Rectangle<float> area(0.0f, 0.0f, float(width), float(height));
    const float corner = std::min(3.0f, 0.5f * float(height));
    juce::Path outline;
    outline.addRoundedRectangle(area, corner);
    // This asks only whether the colour was set on the bar itself; otherwise no background is
    // filled and what lies behind stays visible.
    if (bar.isColourSpecified(juce::ProgressBar::backgroundColourId))
    {
        g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
        g.fillPath(outline);
    }
    juce::Rectangle<float> filled;
    // From 0 to 1 the value is a share of the width: 0.25 of 200 fills 50. Anything else, NaN
    // included, counts as unknown progress and shows the moving block.
    if (std::isfinite(progress) && progress >= 0.0 && progress <= 1.0)
        filled = area.withWidth(float(width) * float(progress));
    else
    {
        // Busy: a third of the bar going to and fro, once in two seconds.
        const float block = float(width) / 3.0f;
        // The phase runs from 0 to just under 2 and is folded back at 1: phase 1.5 gives 0.5, so
        // in a bar 300 wide the 100 wide block starts at x 100.
        const float phase = float(juce::Time::getMillisecondCounter() % 2000u) / 1000.0f;
        const float along = phase < 1.0f ? phase : 2.0f - phase;
        filled = area.withX(along * (float(width) - block)).withWidth(block);
    }
    const juce::Colour fill = bar.findColour(juce::ProgressBar::foregroundColourId);
    {
        // The clip keeps the square-edged fill inside the rounded outline, and the scope ends it
        // before the text is drawn.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(outline);
        g.setColour(fill);
        g.fillRect(filled);
    }
    if (textToShow.isEmpty())
        return;
    const juce::Font font(std::max(1.0f, std::min(float(height) - 2.0f, 12.0f)), juce::Font::bold);
    const juce::Rectangle<int> box = area.toNearestInt();
    const juce::Rectangle<int> over = filled.toNearestInt();
    g.setFont(font);
    {
        // The text is drawn twice through complementary clips, so a letter crossing the fill's
        // edge changes colour there: light outside, and dark or light over the fill by its
        // brightness. Both passes must use the same box and font, or the halves would not meet.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(over);
        g.setColour(juce::Colour(0xFFE8ECF4));
        g.drawText(textToShow, box, juce::Justification::centred, false);
    }
    // With nothing filled the first pass has already drawn the whole text.
    if (!over.isEmpty())
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(over);
        g.setColour(fill.getPerceivedBrightness() > 0.5f ? juce::Colour(0xFF0B0C0F) : juce::Colour(0xFFE8ECF4));
        g.drawText(textToShow, box, juce::Justification::centred, false);
    }
}

// ---- glows

std::array<juce::uint8, 4> ALookAndFeel::GlowAlphas(juce::uint8 alpha)
{
    // Shares for DrawGlow's four strokes, the widest first. Alpha 255 gives 5, 10, 15 and 26; a
    // faint alpha of 20 gives 0, 1, 1 and 2, so the outermost stroke vanishes.
    static constexpr float kShares[4] = {0.02f, 0.04f, 0.06f, 0.1f};
    std::array<juce::uint8, 4> alphas{};
    for (size_t i = 0; i < 4; ++i)
        alphas[i] = juce::uint8(std::min(255.0f, std::nearbyint(kShares[i] * float(alpha))));
    return alphas;
}

void ALookAndFeel::DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    // The narrower strokes lie over the wider ones, so alpha adds up towards the middle and fades
    // at the edge: thickness 10 gives widths 10, 8, 6.5 and 4. The order must match the shares in
    // GlowAlphas.
    static constexpr float kWidths[4] = {1.0f, 0.8f, 0.65f, 0.4f};
    const auto alphas = GlowAlphas(colour.getAlpha());
    for (size_t i = 0; i < 4; ++i)
    {
        g.setColour(colour.withAlpha(alphas[i]));
        g.strokePath(path, juce::PathStrokeType(thickness * kWidths[i], juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

void ALookAndFeel::StrokeGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                     float lineThickness, float glowThickness)
{
    // The glow goes first so that the sharp line lies on top of it.
    DrawGlow(g, path, colour, glowThickness);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(lineThickness));
}

void ALookAndFeel::FillGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowThickness)
{
    // Half of each glow stroke falls inside the path; an opaque fill drawn afterwards covers that
    // half and leaves the glow outside only.
    DrawGlow(g, path, colour, glowThickness);
    g.setColour(colour);
    g.fillPath(path);
}

// ---- popup menus and menu bars

void ALookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    juce::ignoreUnused(width, height);
}

void ALookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        const int height = std::max(h, 0);
        // The line is inset by 5 pixels at both ends: a row 100 by 10 at the origin gives x 5 to
        // 95 at y 4.
        g.fillRect(x + 5, y + height / 2 - 1, std::max(w - 10, 0), 1);
        return;
    }

    const juce::Colour textColour =
        textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    const juce::Colour highlightedText = findColour(juce::PopupMenu::highlightedTextColourId);
    const int rw = std::max(w - 2, 0);
    const int rh = std::max(h - 2, 0);
    const juce::Rectangle<int> r(x + 1, y + 1, rw, rh);

    juce::Colour itemColour = textColour;
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // The highlight also overrides textColourToUse, so the caller's colour shows only on rows
        // that are not highlighted.
        itemColour = highlightedText;
    }
    g.setColour(itemColour);
    // This has to follow setColour, which would replace the opacity; the tick, the arrow and the
    // text below are dimmed by it.
    if (!isActive)
        g.setOpacity(0.3f);

    const juce::Font menuFont = getPopupMenuFont();
    juce::Font font = menuFont;
    font.setHeight(ClampLafFontHeight(float(h) / 1.4f));
    g.setFont(font);

    // The icon column is kept even without an icon, so the texts of all rows of one height line
    // up. A row 34 high gives rh 32, a column 40 wide and a margin of 8, leaving 24 by 16 for the
    // icon.
    const int iconW = std::min(rw, rh * 5 / 4);
    const int e = rh / 4;
    const juce::Rectangle<int> iconArea(r.getX() + e, r.getY() + e, std::max(iconW - 2 * e, 0),
                                        std::max(rh - 2 * e, 0));
    if (icon != nullptr)
    {
        // A copy is recoloured, so the caller's icon keeps its own colours for the next paint.
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        const juce::Colour iconColour = isHighlighted ? highlightedText : textColour;
        if (auto* glyph = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            glyph->setColour(iconColour);
            const float s = float(std::max(iconArea.getWidth(), 0));
            // A glyph gets a square as wide as the icon area, centred on it vertically: a 24 by 16
            // area at y 9 gives a square of 24 from y 5.
            const float top = float(iconArea.getY() + (iconArea.getHeight() - iconArea.getWidth()) / 2);
            const float left = float(iconArea.getX());
            glyph->setBoundingBox(juce::Parallelogram<float>({left, top}, {left + s, top}, {left, top + s}));
            glyph->setFontHeight(s);
            glyph->drawWithin(g, {left, top, s, s}, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            // Only the black parts take the row's colour; the drawable's other colours stay. The
            // placement may shrink it but does not enlarge a small one.
            copy->replaceColour(kLafBlack, iconColour);
            copy->drawWithin(g, iconArea.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (isTicked)
    {
        // The tick uses the icon's place, so an item with an icon shows no tick.
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.toFloat(), true));
    }

    int arrowW = 0;
    if (hasSubMenu)
    {
        // The arrow is sized by the menu font and not by the row: ascent 20 reserves 12 pixels and
        // draws a triangle 7.2 wide and 12 high.
        const float a = menuFont.getAscent();
        arrowW = std::min(rw - iconW, int(a * 0.6f));
        const float x0 = float(r.getX() + rw - arrowW);
        const float cy = float(r.getY() + rh / 2);
        juce::Path arrow;
        arrow.addTriangle(x0, cy - 0.3f * a, x0, cy + 0.3f * a, x0 + 0.36f * a, cy);
        g.fillPath(arrow);
    }

    // The text gets what the column and the arrow leave, less 3: rw 198 with a column of 40 and an
    // arrow of 12 gives 143.
    const juce::Rectangle<int> textArea(r.getX() + iconW, r.getY(), std::max(rw - iconW - arrowW - 3, 0), rh);
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(ClampLafFontHeight(font.getHeight() * 0.75f));
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void ALookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.setColour(juce::Colour(0xFF1C1C1Cu));
    g.fillRect(0, 0, width, height);
}

// ---- alert boxes and windows

void ALookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    juce::LookAndFeel_V2::drawAlertBox(g, window, textArea, layout);
}

int ALookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

int ALookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

juce::Font ALookAndFeel::getAlertWindowFont()
{
    return juce::Font(12.0f);
}

void ALookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    const std::pair<int, juce::Colour> lines[] = {{4, kLafDarkGrey}, {5, kLafLightGrey}, {8, kLafDarkGrey},
                                                  {9, kLafLightGrey}, {12, kLafDarkGrey}, {13, kLafLightGrey}};
    // Here d is the distance from the bottom right corner: in a 16 by 16 area d 4 draws from (12,
    // 14) to (14, 12). A light line next to each dark one makes three grooves.
    for (const auto& [d, colour] : lines)
    {
        g.setColour(colour);
        g.drawLine(float(w - d), float(h - 2), float(w - 2), float(h - d), 1.0f);
    }
}

void ALookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                             juce::ResizableWindow&)
{
}

void ALookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool)
{
    g.setColour(juce::Colour(0xFF111015u));
    g.fillRect(0, 0, w, h);
    juce::Font alertFont = getAlertWindowFont();
    // This height only sizes the icon below; the title text switches to its own font later.
    alertFont.setHeight(20.0f);
    g.setFont(alertFont);

    int textX = titleSpaceX;
    int textW = titleSpaceW;
    // The button's width is taken from the left: the text moves right and narrows by the same
    // amount, so its right end stays where it was.
    if (auto* close = window.getCloseButton())
    {
        textX += close->getWidth();
        textW -= close->getWidth();
    }
    if (icon != nullptr && icon->isValid())
    {
        const int ih = int(g.getCurrentFont().getHeight());
        // The width follows the icon's proportions: 64 by 32 at height 20 gives 40. The max keeps
        // an icon without height from dividing by zero.
        const int iw = icon->getWidth() * ih / std::max(icon->getHeight(), 1);
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - ih) / 2, iw + 4, ih, juce::RectanglePlacement::centred);
        textX += iw + 4 + titleSpaceX;
        textW -= iw + 4 + titleSpaceX;
    }

    // The face comes from the process-wide look even when a tool window's own look is drawing.
    const juce::Font base = GetInstance()->GetDefaultPopupMenuFont();
    const juce::String style = base.getTypefaceStyle();
    const bool italic = style.contains("Italic") || style.contains("Oblique");
    juce::Font title = base;
    // setStyleFlags replaces the whole style, so italic and underline are read from the base font
    // and put back beside bold.
    title.setStyleFlags(juce::Font::bold | (italic ? juce::Font::italic : 0) |
                        (base.isUnderlined() ? juce::Font::underlined : 0));
    title.setHeight(15.0f);
    g.setFont(title);
    g.setColour(kLafWhite);
    g.drawText(window.getName(), textX, (h - 20) / 2, textW, 20, juce::Justification::centredLeft, true);
}

juce::CaretComponent* ALookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    return new FocusCaret(keyFocusOwner);
}

juce::Button* ALookAndFeel::createDocumentWindowButton(int buttonType)
{
    if (buttonType != juce::DocumentWindow::closeButton)
        return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageFitted);
    // setImages copies the drawables, so these locals may end with the method and mCloseGlyphs
    // stays unchanged for the next window.
    juce::DrawableText normal(mCloseGlyphs[0]), over(mCloseGlyphs[1]), down(mCloseGlyphs[2]);
    button->setImages(&normal, &over, &down);
    return button;
}

juce::Button* ALookAndFeel::createFileBrowserGoUpButton()
{
    // JUCE's arrow is dark grey: on the dark path box it could not be seen.
    auto* button = new juce::DrawableButton("up", juce::DrawableButton::ImageOnButtonBackground);
    juce::Path arrow;
    // The arrow runs from the bottom to the top of a 100 by 100 square, with a shaft 40 thick and
    // a head 100 wide and 50 long; the button scales it to fit.
    arrow.addArrow({50.0f, 100.0f, 50.0f, 0.0f}, 40.0f, 100.0f, 50.0f);
    juce::DrawablePath normal, over;
    normal.setFill(juce::Colour(DialogPalette::kSecondText));
    normal.setPath(arrow);
    over.setFill(kLafWhite);
    over.setPath(arrow);
    button->setImages(&normal, &over);
    return button;
}

void ALookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                                      const juce::String& filename, juce::Image* icon,
                                      const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                      bool isDirectory, bool isItemSelected, int itemIndex,
                                      juce::DirectoryContentsDisplayComponent& list)
{
    // For these rows JUCE draws no size or date, so its version can be used whole.
    if (width <= 450 || isDirectory)
    {
        juce::LookAndFeel_V3::drawFileBrowserRow(g, width, height, file, filename, icon, fileSizeDescription,
                                                 fileTimeDescription, isDirectory, isItemSelected, itemIndex, list);
        return;
    }
    // JUCE draws the size and the date in dark grey, unreadable on the dark
    // list and on the selection.
    auto* component = dynamic_cast<juce::Component*>(&list);
    // Colours set on the list itself take precedence; a list that is not a component gets this
    // look's colours.
    const auto colour = [&](int id) { return component != nullptr ? component->findColour(id) : findColour(id); };
    // JUCE gets 70 percent of the width, so the name ends before the columns drawn below. A list
    // 1000 wide passes 700, still above 450, where JUCE would draw its own size and date; the
    // empty texts keep those blank.
    juce::LookAndFeel_V3::drawFileBrowserRow(g, juce::roundToInt(static_cast<float>(width) * 0.7f), height, file,
                                             filename, icon, {}, {}, isDirectory, isItemSelected, itemIndex, list);
    // A list 1000 wide puts the size at x 700, 92 wide, and the date at x 800, 192 wide; both are
    // flush right and end 8 pixels before the next edge.
    const int sizeX = juce::roundToInt(static_cast<float>(width) * 0.7f);
    const int dateX = juce::roundToInt(static_cast<float>(width) * 0.8f);
    g.setColour(isItemSelected ? colour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId)
                               : juce::Colour(DialogPalette::kSecondText));
    g.setFont(static_cast<float>(height) * 0.55f);
    g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText(fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

}  // namespace Quarvin::JuceQuarvinLib
