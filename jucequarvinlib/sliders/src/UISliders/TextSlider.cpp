/*
 * Shows a slider's value as text and lets the user type a new one. Model changes reach
 * UpdateViewFromModel, which turns the painted parameter's value into text through ValueText. A
 * press arms keyboard entry, the first accepted key opens an embedded text editor, and Return
 * converts the number to a position from 0 to 1 and writes it as one edit gesture. The armed and
 * editing flags track those stages, and CloseEditor resets both. The helper functions at the top
 * hold the parsing and lookup rules without touching the view, and the item analysis they give
 * must be redone when the painted parameter changes.
 */
#include "UISliders/TextSlider.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "LookAndFeel/AFont.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// An empty text passes too, since it holds no character outside the set. The test looks at
// characters only, not at whether they form one well-made number.
bool IsNumberText(const std::string& text)
{
    return text.find_first_not_of(kNumberCharacters) == std::string::npos;
}

// With precision 3, 0.5 gives "0.500".
std::string FixedText(float value, int32_t precision)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal point a dot whatever locale the host has set.
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed);
    // The attribute may ask for any precision up to the largest int, so the bound of 30 is applied
    // here, where the text is made.
    stream.precision(std::clamp(precision, 0, 30));
    stream << value;
    return stream.str();
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

std::pair<std::string, std::string> SplitTextForValue(const std::string& text, const std::string& sliderName)
{
    // Only the first semicolon separates, so a label may hold more of them: "0.5;a;b" gives "0.5"
    // and "a;b".
    const auto separator = text.find(';');
    if (separator == std::string::npos)
        throw CException("text-for-value attribute malformed in " + sliderName + ". Should be 'value_in_float;text'.",
                         __FILE__, __LINE__);
    return {text.substr(0, separator), text.substr(separator + 1)};
}

// JUCE reads the leading number and ignores what follows, so "12 dB" gives 12. A text without a
// leading number gives 0 rather than an error.
float TypedNumber(const std::string& text)
{
    return static_cast<float>(juce::String(text).getDoubleValue());
}

// Finds whether a list can be searched by number, and in which direction. 1, 2, 4 gives order 1;
// 4, 2, 1 gives order 2; 1, 3, 2 or a list with two equal neighbours gives 0. A single number
// counts as increasing.
SItemAnalysis AnalyseItems(const std::vector<std::string>& items)
{
    SItemAnalysis analysis;
    if (items.empty())
        return analysis;
    analysis.numeric = IsNumberText(items[0]);
    float previous = TypedNumber(items[0]);
    bool increasing = true;
    bool decreasing = true;
    for (std::size_t i = 1; i < items.size(); ++i)
    {
        analysis.numeric = analysis.numeric && IsNumberText(items[i]);
        // One item that is no number settles the matter, and the order flags stay as they were.
        // The order therefore means something only while numeric is true, and callers must test
        // that first.
        if (!analysis.numeric)
            continue;
        const float number = TypedNumber(items[i]);
        increasing = increasing && previous < number;
        decreasing = decreasing && previous > number;
        previous = number;
    }
    analysis.order = increasing ? 1 : decreasing ? 2 : 0;
    return analysis;
}

// Inverts the mapping for a typed number and gives a position from 0 to 1. A missing curve, or an
// infinite or NaN input, gives 0.
float TypedContinuousPosition(const MappingTools::PotardMappingVariant& mapping, float typed)
{
    const auto* curve = mapping.mMappingPtr;
    if (!curve || !std::isfinite(typed))
        return 0.0f;
    float position = 0.0f;
    const float lo = mapping.mMin;
    const float hi = mapping.mMax;
    // A nonlinear curve is handed the typed value itself, while the other curves take a fraction
    // of the range.
    if (curve->IsNonLinearScale())
        position = curve->Unmap(typed);
    else if (hi == lo)
        position = curve->Unmap(0.0f);
    else
        position = curve->Unmap((std::clamp(typed, std::min(lo, hi), std::max(lo, hi)) - lo) / (hi - lo));
    // The flip comes before the final bound, so the result stays within 0 to 1 in either
    // orientation.
    if (mapping.mFlipped)
        position = 1.0f - position;
    return position >= 0.0f ? std::min(position, 1.0f) : 0.0f;  // NaN gives 0
}

// Picks the item for a typed number. The order must come from AnalyseItems on the same list,
// because the binary searches rely on the list being sorted that way.
std::optional<int32_t> TypedItemIndex(const std::vector<std::string>& items, int32_t order, float typed)
{
    if (items.empty())
        return std::nullopt;
    std::vector<float> numbers;
    numbers.reserve(items.size());
    for (const auto& item : items)
        numbers.push_back(TypedNumber(item));
    const auto last = static_cast<int32_t>(numbers.size() - 1);
    if (order == 1)
    {
        // Takes the first item not below the number, not the nearest one: in 1, 2, 4 a typed 3
        // gives index 2, and a typed 9, beyond the end, gives the last index.
        const auto found = std::lower_bound(numbers.begin(), numbers.end(), typed);
        return found == numbers.end() ? last : static_cast<int32_t>(found - numbers.begin());
    }
    if (order == 2)
    {
        // The same search with the comparison turned round finds the first item not above the
        // number: in 4, 2, 1 a typed 3 gives index 1.
        const auto found = std::lower_bound(numbers.begin(), numbers.end(), typed, std::greater<float>());
        return found == numbers.end() ? last : static_cast<int32_t>(found - numbers.begin());
    }
    // An unsorted list accepts only an exact match, and the first of equal items wins.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == typed)
            return static_cast<int32_t>(i);
    return std::nullopt;
}

// ---- The view ------------------------------------------------------------------------------

TextSlider::TextSlider(const std::string& name, const ISliderAttribute& record,
                       IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : ISlider(name, record, generator, ids)
{
    // A text shows its value already: its tooltip pops up only when the element asks.
    SetTooltipPopup(false);
}

// The desktop holds a plain pointer to this listener, so a slider destroyed while armed must take
// itself off the list.
TextSlider::~TextSlider()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (mTextEditor)
        mTextEditor->removeListener(this);
}

const AttributesMap& TextSlider::GetAttributesMap() const
{
    using C = TextSlider;
    // Built once, on the first call, from the base class's map plus the entries added here; later
    // calls return the same object.
    static const AttributesMap map = [this] {
        AttributesMap m("textslider", ISlider::GetAttributesMap());
        m.DefReadWrite<C>("display-mapping", &C::mDisplayMapping, AttributeValue(true));
        m.DefReadWrite<C>("display-unit", &C::mDisplayUnit, AttributeValue(false));
        // The attribute is unsigned while the field is signed, so a negative field reads as 0 and
        // a written value is capped at 30.
        m.DefAccessors<C>(
            "precision-displayed", [](const C& c) { return static_cast<uint32_t>(std::max(c.mPrecisionDisplayed, 0)); },
            [](C& c, uint32_t v) { c.mPrecisionDisplayed = static_cast<int32_t>(std::min<uint32_t>(v, 30)); },
            AttributeValue(uint32_t{3}));
        m.DefReadWrite<C>("adapt-precision", &C::mAdaptPrecision, AttributeValue(false));
        m.DefReadWrite<C>("span-height", &C::mSpanHeight, AttributeValue(0.2f));
        m.DefReadWrite<C>("value-marker", &C::mValueMarker, AttributeValue(false));
        return m;
    }();
    return map;
}

// Reads each setting from the node or its predefined style. Several settings fall back to the
// member's current value, others to a fixed default.
void TextSlider::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const std::string context = Utils::NodeName(node);
    const std::string name = getName().toStdString();
    // Parses the text as a plain boolean. The second helper below also receives the numeric
    // constants, so an attribute read through it can refer to them.
    const auto strictBool = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::ParseBool(Utils::AttributeText(found), context, attribute) : fallback;
    };
    const auto bool_ = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, context, constants) : fallback;
    };
    mDisplayMapping = strictBool("display-mapping", mDisplayMapping);
    // Unit and adapted precision are read only with the mapping on; otherwise both members keep
    // their values.
    if (mDisplayMapping)
    {
        mDisplayUnit = strictBool("display-unit", mDisplayUnit);
        mAdaptPrecision = strictBool("adapt-precision", mAdaptPrecision);
    }
    mDisplayTooltip = bool_("display-tooltip", false);
    mPrecisionDisplayed = GetBoundedAttribute<int32_t>("precision-displayed", node, style, 3, constants,
                                                       std::numeric_limits<int32_t>::max());
    // The attribute may occur several times, one value and label pair each. When two give the same
    // value, the later label replaces the earlier.
    if (const auto* first = Utils::GetAttribute("text-for-value", node, style))
        for (const auto* attribute = first; attribute; attribute = attribute->next_attribute("text-for-value"))
        {
            const auto [value, label] = SplitTextForValue(Utils::AttributeText(attribute), name);
            // The value part is an expression that may use constants. It is cast to float because
            // ValueText looks labels up with a float.
            mTextForValue[static_cast<float>(ExpressionEvaluator::evaluate(value, constants))] = label;
        }
    mSpanHeight = static_cast<float>(
        Utils::GetAttributeDouble("span-height", node, style, mSpanHeight, constants, std::numeric_limits<float>::max()));
    mValueMarker = bool_("value-marker", false);
    if (bool_("display-arrows", false))
    {
        // The colour has no default: arrows without one stop the loading with an exception, before
        // any arrow member has been set.
        const auto* colour = Utils::GetAttribute("arrows-color", node, style);
        if (!colour)
            throw CException("Attribute (arrows-color) required not defined", __FILE__, __LINE__);
        mArrowsColour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared));
        mArrowIcon = Utils::GetAttributeString("arrow-icon", node, style, "\xEE\xA9\x8A", shared);
        // The default of -1 marks the size as not given, and ArrowsBoxSize then uses the
        // component's height.
        mArrowsSize = static_cast<float>(
            Utils::GetAttributeDouble("arrows-size", node, style, -1.0, constants, std::numeric_limits<float>::max()));
        mArrowsFont =
            AFont::GetInstance()->GetFont(Utils::GetAttributeString("arrows-font", node, style, "Quarvin.ttf", shared));
        mDisplayArrows = true;
        NarrowTextForArrows();
    }
}

// A given size of 12 at a global scale of 2 makes a box of 24. Zero counts as given, and only a
// negative size falls back to the height.
float TextSlider::ArrowsBoxSize()
{
    return mArrowsSize >= 0.0f ? mArrowsSize * GetGlobalScale() : static_cast<float>(getHeight());
}

// Ends the text at the middle of the arrow box: width 100, box 20 and text start 4 leave 100 - 10
// - 4 = 86. It starts from the component's width, not from the current text width, so a repeated
// call does not narrow the text twice.
void TextSlider::NarrowTextForArrows()
{
    const float size = ArrowsBoxSize();
    SetTextWPixels(static_cast<float>(getWidth() - SaturatingCast<int>(size * 0.5f) - GetTextXPixels()));
}

// Creates the editor, hidden, and completes what depends on the final size and on the bound
// parameters.
void TextSlider::UpdateAfterChildrenLoading()
{
    RegisterSlot<void(int)>("DisplayMapping", e_void_int, [this](int value) {
        mDisplayMapping = value > 0;
        UpdateViewFromModel(GetParamIdToPaint());
    });
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    mTextEditor = std::make_unique<juce::TextEditor>(juce::String(), 0);
    mTextEditor->addListener(this);
    addChildComponent(*mTextEditor);
    // Run on the new editor, this sets the resting state: hidden, without focus, deaf to the
    // mouse.
    CloseEditor();
    // Limits an entry to six characters from the same set that keyPressed tests.
    mTextEditor->setInputRestrictions(6, kNumberCharacters);
    const juce::Colour text = mTextColour;
    mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(kColourNotSet));
    mTextEditor->setColour(juce::TextEditor::textColourId, text);
    mTextEditor->setColour(juce::TextEditor::highlightColourId, text);
    mTextEditor->setColour(juce::TextEditor::outlineColourId, text);
    mTextEditor->setColour(juce::TextEditor::focusedOutlineColourId, text);
    mTextEditor->setColour(juce::CaretComponent::caretColourId, text);
    // Selected text takes the background colour because the highlight behind it has the text
    // colour.
    mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(GetBackgroundColour()));
    mTextEditor->applyFontToAllText(GetCurrentFont());
    AnalyseItemList();
    // The marker's text needs the lower half, so the value is kept to the upper one, rounded up: a
    // height of 21 leaves 11.
    if (mValueMarker)
        SetTextHPixels(static_cast<float>((getHeight() + 1) / 2));
    if (mDisplayArrows)
        NarrowTextForArrows();
}

// Caches the item analysis of the painted parameter for the Return handler. A parameter without
// discrete values or items gets an empty analysis, so no result of an earlier parameter lingers.
void TextSlider::AnalyseItemList()
{
    auto* controller = GetParameterController(GetParamIdToPaint());
    if (controller->GetNbDiscreteValues() <= 0 || controller->GetItemList().empty())
    {
        mItems = {};
        return;
    }
    mItems = AnalyseItems(controller->GetItemList());
}

std::string TextSlider::ItemText(IParameterController& controller)
{
    const auto& items = controller.GetItemList();
    const int32_t index = controller.GetDiscreteIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    {
        // An index the list lacks is shown as the value text, not thrown at the host.
        CLog::Log("gui", CLog::kError, " [ TextSlider::ItemText ] item ", index, " outside the list of ", items.size(),
                  " for slider ", getName().toStdString());
        return GetParamValueText(controller.GetParamId());
    }
    return items[static_cast<std::size_t>(index)];
}

// Chooses the text in a fixed order: the bare number when the mapping is off, then a label set for
// the value, then the item or parameter text with its unit. A label is returned as written,
// without a unit.
std::string TextSlider::ValueText(uint32_t paramId)
{
    auto* controller = GetParameterController(paramId);
    float value = controller->GetValue();
    // The flip serves the bare number and the label lookup: a reversed slider at 0.25 shows 0.75
    // and looks for the label of 0.75. The item and parameter texts come from the controller,
    // which this local value does not reach.
    if (mReverse)
        value = 1.0f - value;
    if (!mDisplayMapping)
        return FixedText(value, mPrecisionDisplayed);
    if (const auto found = mTextForValue.find(value); found != mTextForValue.end())
        return found->second;
    std::string text = controller->IsItemList() ? ItemText(*controller) : GetParamValueText(paramId);
    if (mDisplayUnit && !controller->GetUnit().empty())
        text += " " + controller->GetUnit();
    return text;
}

// The base class sees every update, but the text follows only the painted parameter.
void TextSlider::UpdateViewFromModel(uint32_t paramId)
{
    ISlider::UpdateViewFromModel(paramId);
    const bool validIndex = mParamIdxToPaint < GetBindingCount();
    const uint32_t painted = validIndex ? GetParamIdToPaint() : kNoParam;
    if (paramId != painted)
        return;
    if (mDisplayTooltip)
    {
        GetDisplayedParamInfo(mTooltipEntries);
        // If no entry belongs to the parameter, the text stays as it was.
        for (const auto& entry : mTooltipEntries)
            if (entry.paramId == paramId)
            {
                SetText(entry.valueText);
                break;
            }
    }
    else
        SetText(ValueText(paramId));
    repaint();
}

// The base class must store the index first, since both following calls ask for the painted
// parameter. The analysis has to follow the switch, or a typed number would be looked up by the
// old list's order.
void TextSlider::SetParamIdxToPaint(std::size_t index)
{
    ISlider::SetParamIdxToPaint(index);
    AnalyseItemList();
    UpdateViewFromModel(GetParamIdToPaint());
}

// Draws on top of the base class's painting, with the disabled tint last so that it covers the
// rest. With a value marker, corner marks, overlay and tint keep to the upper half.
void TextSlider::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    const int width = getWidth();
    const int d = mValueMarker ? (getHeight() + 1) / 2 : getHeight();
    // Corner marks show that the slider is armed and waiting for a key. They vanish once the
    // editor opens, and are left out for rounded corners, which they would not fit.
    if (mKeyboardArmed && !mEditing && mRoundedCorners == kNoSide)
    {
        // Each mark is 0.15 of the height long: at height 40 that is 6, and the lower marks begin
        // at 0.85 * 40 = 34.
        const float c = 0.15f * static_cast<float>(d);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(d);
        juce::Path marks;
        marks.startNewSubPath(0.0f, c);
        marks.lineTo(0.0f, 0.0f);
        marks.lineTo(c, 0.0f);
        marks.startNewSubPath(w - c, 0.0f);
        marks.lineTo(w, 0.0f);
        marks.lineTo(w, c);
        marks.startNewSubPath(w, 0.85f * h);
        marks.lineTo(w, h);
        marks.lineTo(w - c, h);
        marks.startNewSubPath(c, h);
        marks.lineTo(0.0f, h);
        marks.lineTo(0.0f, 0.85f * h);
        g.setColour(mTextColour);
        g.strokePath(marks, juce::PathStrokeType(1.0f));
    }
    if (mDisplayArrows)
    {
        const float size = ArrowsBoxSize();
        g.setFont(mArrowsFont.withHeight(size));
        g.setColour(mArrowsColour);
        const int box = SaturatingCast<int>(size);
        g.drawText(juce::String::fromUTF8(mArrowIcon.c_str()), width - box, 0, box, getHeight(),
                   juce::Justification::centredLeft, false);
    }
    // The fill uses whatever colour the graphics context holds after PaintOverlay returns true, so
    // nothing that sets a colour may come between the two.
    if (auto* overlay = OverlayOf(GetParamIdToPaint()); overlay && overlay->PaintOverlay(g))
        g.fillRect(0, 0, width, d);
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        g.fillRect(0, 0, width, d);
    }
}

// Draws the span as a bar near the bottom edge, starting at the horizontal centre: to the right
// for a positive length, to the left for a negative one. The start value is not used.
void TextSlider::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool mirrored, float,
                                float length)
{
    g.setColour(a.getAlpha() == 0 ? b : Overlaid(a, b));
    const float half = getWidth() * 0.5f;
    const auto height = static_cast<float>(getHeight());
    const float h1 = mSpanHeight * height;
    // At width 100 a length of 0.5 gives 49 * 0.5 = 24.5, a bar from 50 to 74.5; a length of -0.5
    // runs from 25.5 to 50.
    const float l1 = (half - 1.0f) * length;
    g.fillRect(juce::Rectangle<float>(l1 < 0.0f ? half + l1 : half, height - 1.0f - h1, std::fabs(l1), h1));
    if (mirrored)
    {
        // The mirrored bar goes the opposite way at half the height, standing on the same base
        // line.
        const float h2 = height * 0.5f * mSpanHeight;
        const float l2 = -l1;
        g.fillRect(juce::Rectangle<float>(l2 < 0.0f ? half + l2 : half, height - 1.0f - h2, std::fabs(l2), h2));
    }
}

// Writes a value into the lower half, which UpdateAfterChildrenLoading kept free of the main text.
// The number passed in is printed only without a parameter or with the mapping off; otherwise the
// text comes from the controller.
void TextSlider::PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t paramId, float value)
{
    if (!mValueMarker)
        return;
    g.setFont(GetCurrentFont());
    g.setColour(a.getAlpha() == 0 ? b : Overlaid(a, b));
    std::string text;
    if (paramId != kNoParam && mDisplayMapping)
    {
        auto* controller = GetParameterController(paramId);
        if (controller->IsItemList())
            text = ItemText(*controller);
        else
        {
            text = GetParamValueText(paramId);
            if (mDisplayUnit && !controller->GetUnit().empty())
                text += " " + controller->GetUnit();
        }
    }
    else
        text = FixedText(value, mPrecisionDisplayed);
    g.drawText(juce::String::fromUTF8(text.c_str()), 0, getHeight() / 2, getWidth(), getHeight() / 2,
               juce::Justification(mJustification), true);
}

// ---- Typed entry ----------------------------------------------------------------------------

void TextSlider::CloseEditor()
{
    // Each step sets a fixed state, so running again, for example when hiding the editor makes it
    // lose the focus, changes nothing further.
    mEditing = false;
    mTextDisplay = true;
    if (mTextEditor)
    {
        mTextEditor->setWantsKeyboardFocus(false);
        mTextEditor->setVisible(false);
        mTextEditor->setInterceptsMouseClicks(false, false);
        mTextEditor->setCaretVisible(false);
        mTextEditor->selectAll();
    }
    // The global listener serves only the armed state; left registered, the slider would go on
    // receiving events from other components.
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mKeyboardArmed = false;
    repaint();
}

// Arming is a side effect of the press: the result is false for every kind of event.
bool TextSlider::HandleFeatureMouseEvent(int kind, const juce::MouseEvent& event, uint32_t&)
{
    if (kind == kFeatureDown)
        ArmKeyboardEntry(event);
    return false;
}

// Takes the keyboard focus without showing the editor yet, so a press that starts a drag leaves
// the value text visible.
void TextSlider::ArmKeyboardEntry(const juce::MouseEvent&)
{
    if (!mTextEditor)
        return;
    // A repeated press while the focus is still on the slider or a child keeps the current entry.
    // If the focus has gone elsewhere, arming runs again.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mKeyboardArmed && focused && (focused == this || isParentOf(focused)))
        return;
    // With the old content selected, the first typed character replaces it.
    mTextEditor->selectAll();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    mKeyboardArmed = true;
    // Listening to the whole desktop lets mouseDown notice a press outside the slider and end the
    // entry.
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    repaint();
}

// Works only between arming and the first character. Accepted keys go to the hidden editor, whose
// text change then opens it; after that the editor has the focus and gets keys itself.
bool TextSlider::keyPressed(const juce::KeyPress& key)
{
    if (!mKeyboardArmed || mEditing || !mTextEditor)
        return false;
    const juce::juce_wchar character = key.getTextCharacter();
    // The zero test is needed because strchr also finds the terminating null, so a key without a
    // character would count as a number key.
    const bool numberKey = character != 0 && character < 128 &&
                           std::strchr(kNumberCharacters, static_cast<int>(character)) != nullptr;
    const auto mods = key.getModifiers();
    const bool plainReturn = key.getKeyCode() == juce::KeyPress::returnKey && !mods.isShiftDown() &&
                             !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    if (numberKey || key.getKeyCode() == juce::KeyPress::escapeKey || plainReturn)
        return mTextEditor->keyPressed(key);
    // Any other key ends the entry, and returning false lets the key travel on, for instance to a
    // shortcut of the host.
    CloseEditor();
    return false;
}

// The first change while armed turns the hidden editor into the visible one. Later changes return
// at the guard, so bounds and focus are set once per entry.
void TextSlider::textEditorTextChanged(juce::TextEditor& editor)
{
    if (!mKeyboardArmed || mEditing)
        return;
    const auto area = GetTextArea();
    editor.setBounds(area);
    const auto font = GetCurrentFont();
    // Shrinks the font where needed but never enlarges it: an area 14 high limits a font of 20 to
    // 16.
    editor.applyFontToAllText(font.withHeight(std::min(static_cast<float>(area.getHeight() + 2), font.getHeight())));
    mEditing = true;
    mTextDisplay = false;
    // JUCE gives focus only to a component that wants it and is showing, so both settings come
    // before the grab.
    editor.setWantsKeyboardFocus(true);
    editor.setVisible(true);
    editor.setInterceptsMouseClicks(true, true);
    editor.setCaretVisible(true);
    setWantsKeyboardFocus(false);
    editor.grabKeyboardFocus();
    repaint();
}

// Turns the typed number into a position and writes it. Return without an open editor does
// nothing.
void TextSlider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (!mEditing)
        return;
    try
    {
        const uint32_t painted = GetParamIdToPaint();
        auto* controller = GetParameterController(painted);
        const float typed = TypedNumber(editor.getText().toStdString());
        const int32_t n = controller->GetNbDiscreteValues();
        float position = 0.0f;
        if (!controller->IsItemList())
            position = TypedContinuousPosition(MappingOf(painted), typed);
        else
        {
            int32_t index = 0;
            if (mItems.numeric)
            {
                const auto chosen = TypedItemIndex(controller->GetItemList(), mItems.order, typed);
                if (!chosen)
                    return;  // no item holds that number: the editor stays open
                index = *chosen;
            }
            else
                index = std::max(0, SaturatingCast<int32_t>(typed));
            // Spreads the indices evenly over 0 to 1: index 2 of 5 gives 2 / 4 = 0.5. A single
            // step would divide by zero, so it gives 0.
            position = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
        }
        // The typed value is the painted parameter's, in parameter orientation:
        // the write flips it back for a reversed slider.
        const float oriented = mReverse ? 1.0f - position : position;
        // A typed value is one edit gesture, so the host records it.
        const uint32_t id = controller->GetParamId();
        SetEditGesture(id, true);
        SetValueFromGui(id, MappingOf(painted), false, oriented);
        SetEditGesture(id, false);
    }
    catch (const std::exception& error)
    {
        // The error is logged and goes no further, so it does not leave through JUCE's callback,
        // and the editor still closes.
        CLog::Log("gui", CLog::kError, " [ TextSlider::textEditorReturnKeyPressed ] ", error.what());
    }
    CloseEditor();
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CloseEditor();
}

void TextSlider::textEditorFocusLost(juce::TextEditor&)
{
    CloseEditor();
}

// ---- Pointer --------------------------------------------------------------------------------

void TextSlider::mouseDown(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseDown(event);
    else if (event.eventComponent != mTextEditor.get())
        CloseEditor();
}

// Without the test, a drag in some other component would move this slider while it is armed.
void TextSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseDrag(event);
}

void TextSlider::mouseUp(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseUp(event);
}

void TextSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseDoubleClick(event);
}

void TextSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (FromSlider(event))
        ISlider::mouseWheelMove(event, wheel);
}

void TextSlider::mouseMagnify(const juce::MouseEvent& event, float scale)
{
    // While armed the slider hears every component's events: pass on only its own.
    if (FromSlider(event))
        ISlider::mouseMagnify(event, scale);
}

void TextSlider::mouseMove(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseMove(event);
}

void TextSlider::mouseEnter(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseEnter(event);
}

void TextSlider::mouseExit(const juce::MouseEvent& event)
{
    if (FromSlider(event))
        ISlider::mouseExit(event);
}

// The cursor set at loading reflects the state of that moment, so it is chosen again whenever the
// state changes.
void TextSlider::enablementChanged()
{
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    SmartComponent::enablementChanged();
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
