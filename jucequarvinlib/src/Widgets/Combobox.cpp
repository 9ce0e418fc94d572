/*
 * Shows one value of a discrete parameter as text and lets the user pick another from a popup
 * menu. A choice has three forms: the parameter's float value, its index in the value list, and
 * its position in the menu; ComboboxDisplayOrder maps index to position and back.
 * UpdateViewFromModel goes from value to position and face text. A menu result or a next/previous
 * slot sets mDisplayValue, and ApplyDisplayValue carries it the other way. The XML attributes are
 * applied after construction, because the constructor sizes the tables they fill.
 */
#include "Widgets/Combobox.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "LookAndFeel/AFont.h"

#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// Pieces of a text split at every separator; a leading separator is skipped.
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    // A text without separators gives one piece, an empty text one empty piece, and two separators
    // in a row an empty piece between them. With '_', "_2_0_1" gives 2, 0 and 1.
    std::vector<std::string> pieces;
    std::size_t start = (!text.empty() && text[0] == separator) ? 1 : 0;
    while (true)
    {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

// As the standard decimal conversion reads a piece: leading blanks skipped, the
// number's digits taken, what follows them ignored.
int ParseOrderIndex(const std::string& text, const std::string& context)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first: "
    // +12ab" reads as 12.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    int value = 0;
    const char* begin = text.data() + start;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    // Also reached by an empty piece and by a number too large for int.
    if (result.ec != std::errc())
        throw CException("Combobox " + context + ": display order entry is not a number: " + text, __FILE__,
                         __LINE__);
    return value;
}

}  // namespace

// ---- Display order -------------------------------------------------------------------

void ComboboxDisplayOrder::Reset(int count)
{
    // Starts from the identity, where position i shows index i; a negative count gives empty
    // tables. All positions are then taken, so AddSubMenu has room only after a SetOrder with
    // fewer entries.
    const int n = std::max(count, 0);
    mParamToDisplay.resize(static_cast<std::size_t>(n));
    mDisplayToParam.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        mParamToDisplay[static_cast<std::size_t>(i)] = mDisplayToParam[static_cast<std::size_t>(i)] = i;
    mPositionCount = mMainCount = n;
    // Submenu positions belong to the order they were made for.
    mSubMenus.clear();
}

// Rebuilds both tables from parameter indices listed in menu order. With 3 values and the list 2,
// 0, position 0 shows index 2 and position 1 shows index 0; index 1 and position 2 keep -1, so
// index 1 has no place in the menu. If an index is listed twice, both positions show it and
// mParamToDisplay keeps the later one.
void ComboboxDisplayOrder::SetOrder(const std::vector<int>& indices, const std::string& component)
{
    const int n = Count();
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    mPositionCount = 0;
    mSubMenus.clear();
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        const int k = indices[i];
        if (k < 0 || k >= n)
            throw CException("display-order attribute on component " + component + " out of order for indexParam " +
                                 std::to_string(static_cast<unsigned>(k)),
                             "SetDisplayOrder", __LINE__);
        // Stops a list longer than the value count before it writes past the end of
        // mDisplayToParam.
        if (static_cast<int>(i) == n)
            throw CException("display-order attribute on component " + component + " out of order for indexDisplay " +
                                 std::to_string(n),
                             "SetDisplayOrder", __LINE__);
        mParamToDisplay[static_cast<std::size_t>(k)] = static_cast<int>(i);
        mDisplayToParam[i] = k;
        ++mPositionCount;
    }
    // Submenu entries added later raise mPositionCount only, so this marks where the main list
    // ends.
    mMainCount = mPositionCount;
}

// Appends its entries behind the positions used so far. With 5 values and a main order of 0, 1, 2,
// a submenu of 3, 4 gets positions 3 and 4. It must follow SetOrder, which clears the submenus and
// decides how many positions are left; once they are used up, the next entry throws.
void ComboboxDisplayOrder::AddSubMenu(const std::string& title, const std::vector<int>& indices,
                                      const std::string& component, const std::string& orderText)
{
    const int n = Count();
    const std::string outOfOrder =
        "display-order " + orderText + " attribute on component " + component + " out of order for indexParam ";
    SubMenu menu{title, {}};
    for (const int k : indices)
    {
        if (mPositionCount >= n)
            throw CException(outOfOrder + std::to_string(mPositionCount), "AddSubMenu", __LINE__);
        if (k < 0 || k >= n)
            throw CException(outOfOrder + std::to_string(static_cast<unsigned>(k)), "AddSubMenu", __LINE__);
        const int position = mPositionCount++;
        menu.positions.push_back(position);
        mParamToDisplay[static_cast<std::size_t>(k)] = position;
        mDisplayToParam[static_cast<std::size_t>(position)] = k;
    }
    // Reached only when each index was accepted, so the list never holds a half-filled submenu.
    mSubMenus.push_back(std::move(menu));
}

// Gives -1 both for an index out of range and for one the order leaves out.
int ComboboxDisplayOrder::DisplayOf(int paramIndex) const
{
    if (paramIndex < 0 || paramIndex >= Count())
        return -1;
    return mParamToDisplay[static_cast<std::size_t>(paramIndex)];
}

// Gives -1 for a position out of range or not filled; ApplyDisplayValue relies on this to skip the
// edit.
int ComboboxDisplayOrder::ParamOf(int position) const
{
    if (position < 0 || position >= Count())
        return -1;
    return mDisplayToParam[static_cast<std::size_t>(position)];
}

// ---- Conversions ------------------------------------------------------------------------

int Combobox::IndexOfValue(float value, int count)
{
    if (count < 1)
        return 0;
    // Cuts 0 to 1 into count equal bands: with 4 values, 0.5 becomes 2, while 1.0 becomes 4 and is
    // held at 3 below.
    const double scaled = std::trunc(static_cast<double>(value) * count);
    // NaN fails the comparison, so the negated test sends it to 0 too.
    if (!(scaled > 0.0))
        return 0;
    // The limit is tested before the cast, since a double beyond the int range could not be
    // converted.
    return scaled >= count - 1 ? count - 1 : static_cast<int>(scaled);
}

// The way back divides by count - 1, not count, so the last index lands on 1. IndexOfValue undoes
// it: index 2 of 4 becomes 0.667, times 4 is 2.67, which truncates to 2.
float Combobox::ValueOfIndex(int index, int count)
{
    return count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
}

std::string Combobox::CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The limit counts bytes, and UTF-8 continuation bytes start with the bits 10. For an "a"
    // followed by a two-byte character, a limit of 2 points at such a byte, so end moves back to 1
    // and only the "a" is kept.
    std::size_t end = maxBytes;
    // Back to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end);
}

// ---- Creation ---------------------------------------------------------------------------

SmartComponent* Combobox::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The unique_ptr frees the combobox if a bad attribute throws below; release hands ownership
    // to the caller.
    auto combobox = std::make_unique<Combobox>(name, shared.generator, parameters.paramId);
    combobox->SetComboboxAttributes(node, shared);
    combobox->InitMidiAssignables(shared.midiAssignmentManager, combobox.get());
    return combobox.release();
}

Combobox::Combobox(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    if (ParamCount() <= 0)
        throw CException("Combobox " + name + ": the parameter is not discrete", __FILE__, __LINE__);
    // Sizes the order and the flag lists, which the attributes read later address by parameter
    // index.
    ResetForCount(ParamCount());
    mDisplayValue = 0;
    UpdateViewFromModel(kNoParam);
    // UpdateViewFromModel refreshes the text only if mUpdateSelectedText is set; this call fills
    // the face in either case.
    UpdateTextValue();
}

Combobox::~Combobox()
{
    // The slots use members of this class, so connections are cut before those members are
    // destroyed.
    DisconnectAllIncoming();
}

// Drops the display order, the submenus and both flag lists, since they are tied to the old count.
// The texts in mItemTexts and mFaceReplacements stay.
void Combobox::ResetForCount(int count)
{
    mOrder.Reset(count);
    mDisabled.assign(static_cast<std::size_t>(std::max(count, 0)), false);
    mExcluded.assign(static_cast<std::size_t>(std::max(count, 0)), false);
}

// The order of the parts matters: display-order or exclude-elements must be applied before the
// submenus, which take the positions left over, and the view is refreshed last, when the final
// order is known. A malformed list or an unknown text throws a CException that names the
// component.
void Combobox::SetComboboxAttributes(xml_tools::Node* node, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string name = getName().toStdString();
    const auto text = [&](const char* attribute) {
        return Utils::GetAttributeString(attribute, node, style, "", shared);
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        return Utils::GetBoolAttribute(attribute, node, style, fallback, shared.numericConstants);
    };
    // A negative limit means no cut. The number is clamped to the int range, so a huge one does
    // not wrap into a small one.
    if (const auto* max = Utils::GetAttribute("nb-char-max", node, style))
        mMaxCharacters = static_cast<int>(std::clamp<int64_t>(ReadLeadingInteger(Utils::AttributeText(max)),
                                                               std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max()));
    // The height may be a formula: string constants are put in first, then the evaluator gets the
    // numeric ones. The cast drops any fraction.
    if (const auto* height = Utils::GetAttribute("item-height", node, style))
        mItemHeight = static_cast<int>(ExpressionEvaluator::evaluate(
            ReplaceConstants(Utils::AttributeText(height), shared.stringConstants), shared.numericConstants));
    mHeaderShown = flag("header", true);
    mDefaultText = text("default-text");
    mTextDisplayed = flag("text-displayed", true);
    mUsesIcon = flag("uses-icon", false);
    if (mUsesIcon)
        if (const auto* active = Utils::GetAttribute("bg-active-color", node, style))
            mActiveBackground = AColour::GetColourFromAttribute(active, StyleAttributes::StyleContextOf(shared)).getARGB();
    if (const std::string header = text("header-name"); !header.empty())
        mHeaderText = header;
    const auto& texts = Texts();
    // The first match wins when two values share a text.
    const auto indexOfText = [&](const std::string& piece, const char* attribute) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == piece)
                return static_cast<int>(i);
        throw CException(name + ": " + attribute + ": '" + piece + "' not found in text array.", __FILE__, __LINE__);
    };
    const auto* order = Utils::GetAttribute("display-order", node, style);
    const auto* exclude = Utils::GetAttribute("exclude-elements", node, style);
    // Each of them builds mOrder from scratch, so only one can apply.
    if (order && exclude)
        throw CException(name + ": display-order and exclude-elements are not compatible", __FILE__, __LINE__);
    const auto notWellFormed = [&](const std::string& orderText) {
        return CException("display-order " + orderText + " attribute on component " + name +
                              " not well formed (idxVstX_idxVstY_...)",
                          __FILE__, __LINE__);
    };
    if (order)
    {
        const std::string orderText = ReplaceConstants(Utils::AttributeText(order), shared.stringConstants);
        const auto pieces = SplitList(orderText, '_');
        // Fewer entries than values is fine: those left out do not appear in the main menu and can
        // go to a submenu.
        if (static_cast<int>(pieces.size()) > ParamCount())
            throw notWellFormed(orderText);
        std::vector<int> indices;
        for (const auto& piece : pieces)
            indices.push_back(ParseOrderIndex(piece, name));
        mOrder.SetOrder(indices, name);
    }
    else if (exclude)
    {
        const auto pieces = SplitList(ReplaceConstants(Utils::AttributeText(exclude), shared.stringConstants), ',');
        // Entries are excluded by listing the others: with texts A, B, C, D and B excluded, the
        // order becomes 0, 2, 3 and index 1 has no position. mExcluded is not touched; in the menu
        // it only disables an entry.
        std::vector<bool> excluded(texts.size(), false);
        for (const auto& piece : pieces)
            excluded[static_cast<std::size_t>(indexOfText(piece, "exclude-elements"))] = true;
        std::vector<int> indices;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!excluded[i])
                indices.push_back(static_cast<int>(i));
        mOrder.SetOrder(indices, name);
    }
    if (const std::string disabled = text("disable-elements"); !disabled.empty())
        for (const auto& piece : SplitList(disabled, ','))
            mDisabled[static_cast<std::size_t>(indexOfText(piece, "disable-elements"))] = true;
    if (const std::string renamed = text("renamed-elements"); !renamed.empty())
    {
        // Takes pairs such as "Sine,Sin;Square,Sq". A repeated key keeps its last name.
        std::map<std::string, std::string> pairs;
        for (const auto& piece : SplitList(renamed, ';'))
        {
            const auto pair = SplitList(piece, ',');
            if (pair.size() != 2)
                throw CException(name + ": renamed-elements badly formatted", __FILE__, __LINE__);
            pairs[pair[0]] = pair[1];
        }
        // Checks that each key is a real value text; the member is replaced only when all are
        // found.
        for (const auto& [key, value] : pairs)
            indexOfText(key, "renamed-elements");
        mFaceReplacements = std::move(pairs);
    }
    // Submenus are read from the node itself, not from the style. One whose title or order is
    // absent or empty is skipped silently.
    for (xml_tools::Node* child = node->first_node("submenu"); child; child = child->next_sibling("submenu"))
    {
        const auto* title = child->first_attribute("title");
        const auto* childOrder = child->first_attribute("display-order");
        if (!title || !childOrder || Utils::AttributeText(title).empty() || Utils::AttributeText(childOrder).empty())
            continue;
        const std::string orderText = Utils::AttributeText(childOrder);
        const auto pieces = SplitList(orderText, '_');
        if (static_cast<int>(pieces.size()) > ParamCount())
            throw notWellFormed(orderText);
        std::vector<int> indices;
        for (const auto& piece : pieces)
            indices.push_back(ParseOrderIndex(piece, name));
        mOrder.AddSubMenu(Utils::AttributeText(title), indices, name, orderText);
    }
    mShowPopup = flag("show-popup", true);
    if (Utils::GetAttribute("display-drop-down", node, style))
    {
        // The glyph's attributes are read (and its font loaded) even when it is hidden.
        const auto* glyph = Utils::GetAttribute("custom-dropdown-icon", node, style);
        std::string glyphText = glyph ? text("custom-dropdown-icon") : mGlyph;
        // A negative size makes the glyph as large as the component's height when it is laid out.
        const float size = static_cast<float>(
            Utils::GetAttributeDouble("drop-down-size", node, style, -1.0, shared.numericConstants,
                                      std::numeric_limits<float>::max()));
        juce::Font font = AFont::GetInstance()->GetFont(
            Utils::GetAttributeString("drop-down-font", node, style, "Quarvin.ttf", shared));
        const bool responsive = flag("responsive-drop-down", false);
        uint32_t colour = kColourNotSet;
        if (const auto* glyphColour = Utils::GetAttribute("drop-down-color", node, style))
            colour = AColour::GetColourFromAttribute(glyphColour, StyleAttributes::StyleContextOf(shared)).getARGB();
        mGlyphShown = flag("display-drop-down", false);
        mGlyph = std::move(glyphText);
        mGlyphSize = size;
        mGlyphFont = font;
        mResponsiveGlyph = responsive;
        mGlyphColour = colour;
        if (mGlyphShown)
            FitTextBeforeGlyph();
    }
    mUpdateSelectedText = flag("update-selected-text", true);
    mForceNotify = flag("force-notify-param", false);
    // The constructor worked out mDisplayValue with the identity order. With an order of 2, 0 and
    // the parameter at index 0, it must now become 1.
    UpdateViewFromModel(kNoParam);
}

// ---- Model and view ------------------------------------------------------------------

int Combobox::ParamCount()
{
    // Asked afresh each time, because the count can change while the combobox lives;
    // UpdateViewFromModel watches for that.
    return GetParameterController(kNoParam)->GetNbDiscreteValues();
}

const std::vector<std::string>& Combobox::Texts()
{
    return GetParameterController(kNoParam)->GetItemList();
}

bool Combobox::IsDisabled(int paramIndex) const
{
    // An index out of range counts as enabled.
    return (paramIndex >= 0 && paramIndex < static_cast<int>(mDisabled.size()) &&
            mDisabled[static_cast<std::size_t>(paramIndex)]) ||
           IsExcluded(paramIndex);
}

bool Combobox::IsExcluded(int paramIndex) const
{
    return paramIndex >= 0 && paramIndex < static_cast<int>(mExcluded.size()) &&
           mExcluded[static_cast<std::size_t>(paramIndex)];
}

void Combobox::SetExcluded(int paramIndex, bool excluded)
{
    if (paramIndex >= 0 && paramIndex < static_cast<int>(mExcluded.size()))
        mExcluded[static_cast<std::size_t>(paramIndex)] = excluded;
}

std::string Combobox::EntryText(int paramIndex)
{
    // A text set through SetItemText wins over the controller's list. With neither, the entry is
    // empty.
    if (const auto it = mItemTexts.find(paramIndex); it != mItemTexts.end())
        return it->second;
    const auto& texts = Texts();
    return paramIndex >= 0 && paramIndex < static_cast<int>(texts.size())
               ? texts[static_cast<std::size_t>(paramIndex)]
               : std::string();
}

// Recomputes the position from the parameter and ignores its argument. It fires
// mDiscreteValueChanged on each call, even when nothing moved, and opening the menu is one such
// call.
void Combobox::UpdateViewFromModel(uint32_t)
{
    const int n = ParamCount();
    if (mOrder.Count() != n)
        ResetForCount(n);
    float value = GetParameterController(kNoParam)->GetValue();
    // Negated so that NaN, which fails the comparison, is also logged and set to 0.
    if (!(value >= 0.0f))
    {
        CLog::Log("gui", CLog::kError, "Combobox updated to a negative value ", getName().toStdString());
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        CLog::Log("gui", CLog::kError, "Combobox updated to a > 1 value ", getName().toStdString());
        value = 1.0f;
    }
    const int k = IndexOfValue(value, n);
    // Becomes -1 when the order leaves the index out; then no menu entry is ticked.
    mDisplayValue = mOrder.Count() == 0 ? 0 : mOrder.DisplayOf(k);
    if (mUpdateSelectedText)
        UpdateTextValue();
    if (mDiscreteValueChanged)
        (*mDiscreteValueChanged)(k);
}

// Builds the face from the parameter itself, not from mDisplayValue, so a value without a place in
// the menu still shows its text.
void Combobox::UpdateTextValue()
{
    IParameterController* controller = GetParameterController(kNoParam);
    const int n = controller->GetNbDiscreteValues();
    const int k = IndexOfValue(controller->GetValue(), n);
    const auto& texts = Texts();
    if (k >= 0 && k < static_cast<int>(texts.size()))
    {
        std::string face = texts[static_cast<std::size_t>(k)];
        // A rename, looked up by the controller's text, comes first, then a text from SetItemText.
        // Menu entries ignore renames, as EntryText does not look at them.
        if (const auto renamed = mFaceReplacements.find(face); renamed != mFaceReplacements.end())
            face = renamed->second;
        else if (const auto item = mItemTexts.find(k); item != mItemTexts.end())
            face = item->second;
        // The limit applies to the face only; menu entries keep their full text.
        if (mMaxCharacters >= 0)
            face = CutUtf8(face, static_cast<std::size_t>(mMaxCharacters));
        // Holds the real choice even when default-text covers it on screen.
        mFaceText = face;
        if (mTextDisplayed)
            SetText(mDefaultText.empty() ? face : mDefaultText);
        // Sends the parameter index on each refresh, whether or not it changed.
        if (mSwitchIdx)
            (*mSwitchIdx)(k);
    }
    else
        CLog::Log("parameters", CLog::kError, "Combobox::UpdateTextValue failed ", getName().toStdString());
    repaint();
}

void Combobox::ApplyDisplayValue()
{
    // A position without an index ends here, with no edit and no signal.
    const int p = mOrder.Count() == 0 ? 0 : mOrder.ParamOf(mDisplayValue);
    if (p < 0)
        return;
    IParameterController* controller = GetParameterController(kNoParam);
    controller->BeginEdit();
    const float value = ValueOfIndex(p, ParamCount());
    const float current = controller->GetValue();
    // Picking the entry already shown can still write: with 3 values, 0.7 falls on index 2, whose
    // own value is 1.0. An equal value is written only under force-notify-param, and so is any
    // value while the current one is NaN.
    if (mForceNotify || (!std::isnan(current) && value != current))
        SetValueOnAll(true, value);
    controller->EndEdit();
    // Sent even when the write was skipped.
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(controller->GetParamId()), value);
}

int Combobox::GetParamIdxDisplayed() const
{
    if (mDisplayValue == -1)
        return -1;
    // An empty order reports index 0, matching the 0 that UpdateViewFromModel stores for it.
    if (mOrder.Count() == 0)
        return 0;
    const int p = mOrder.ParamOf(mDisplayValue);
    if (mDisplayValue >= mOrder.Count())
        CLog::Log("parameters", CLog::kError, "Combobox::UpdateTextValue failed - invalid mDisplayValue");
    return p;
}

std::vector<Combobox::Entry> Combobox::GetMenuEntries()
{
    // Lists main positions only; ShowPopupMenu adds the submenus itself. The current entry stays
    // enabled even if its value is disabled.
    std::vector<Entry> entries;
    for (int i = 0; i < mOrder.MainCount(); ++i)
    {
        const int p = mOrder.ParamOf(i);
        entries.push_back({EntryText(p), i == mDisplayValue || !IsDisabled(p), i == mDisplayValue});
    }
    return entries;
}

int Combobox::MenuColumns(int itemCount)
{
    // Rounds up, so one item more than a full column opens a second, and an empty menu still gets
    // one.
    return std::max(1, (itemCount + kMenuItemsPerColumn - 1) / kMenuItemsPerColumn);
}

// Builds the menu anew for each opening and returns at once; the choice arrives later in
// OnMenuResult. An item's id is its display position plus 1, because JUCE reports 0 for a menu
// closed without a choice: main positions 0, 1, 2 get ids 1, 2, 3.
void Combobox::ShowPopupMenu()
{
    const int countBefore = mOrder.Count();
    UpdateViewFromModel(kNoParam);
    // A value list that just changed size has lost its order: no tick.
    const bool resized = countBefore != mOrder.Count();
    mMenu = juce::PopupMenu();
    IParameterController* controller = GetParameterController(kNoParam);
    if (mHeaderShown)
        mMenu.addSectionHeader(juce::String::fromUTF8((mHeaderText.empty() ? controller->GetDisplayName() : mHeaderText).c_str()));
    int id = 1;
    if (mUsesIcon)
    {
        // The menu only refers to these components, so mIconItems must own them until the result
        // arrives.
        mIconItems = MakeIconItems();
        // Uses the ratio stored at load, so entries grow with the combobox: an item-height of 20
        // on a height of 40 gives 0.5, and after a resize to 80 the entries are 40 high.
        const int height = mItemHeight > 0 ? static_cast<int>(static_cast<float>(getHeight()) * mItemHeightFactor)
                                           : getHeight();
        for (auto& item : mIconItems)
            mMenu.addCustomItem(id++, *item, getWidth(), height, true);
    }
    else
        for (const Entry& entry : GetMenuEntries())
            mMenu.addItem(id++, juce::String::fromUTF8(entry.text.c_str()), entry.enabled, entry.ticked && !resized);
    for (const auto& subMenu : mOrder.GetSubMenus())
    {
        juce::PopupMenu sub;
        for (const int position : subMenu.positions)
        {
            const int p = mOrder.ParamOf(position);
            // Submenu positions start where the main ones stop, so these ids do not clash with
            // those above.
            sub.addItem(position + 1, juce::String::fromUTF8(EntryText(p).c_str()),
                        position == mDisplayValue || !IsDisabled(p), position == mDisplayValue);
        }
        mMenu.addSubMenu(juce::String::fromUTF8(subMenu.title.c_str()), sub);
    }
    mMenu.setLookAndFeel(&getLookAndFeel());
    auto options = juce::PopupMenu::Options().withTargetComponent(this);
    const int columns = MenuColumns(mMenu.getNumItems());
    // Below 1, no height is passed and JUCE chooses it.
    if (mItemHeight >= 1)
        options = options.withMaximumNumColumns(columns).withStandardItemHeight(
            static_cast<int>(GetGlobalScale() * static_cast<float>(mItemHeight)));
    else
        options = options.withMaximumNumColumns(columns);
    // Minimum and maximum are equal, which fixes the column count.
    options = options.withMinimumNumColumns(columns);
    // The combobox may be deleted while the menu is open; the SafePointer then turns null and the
    // result is dropped.
    juce::Component::SafePointer<Combobox> self(this);
    mMenu.showMenuAsync(options, [self](int result) {
        if (self != nullptr)
            self->OnMenuResult(result);
    });
}

std::vector<std::unique_ptr<ComboboxIconItem>> Combobox::MakeIconItems()
{
    std::vector<std::unique_ptr<ComboboxIconItem>> items;
    const juce::Colour hover = GetHoverBackgroundColour();
    for (int i = 0; i < mOrder.MainCount(); ++i)
    {
        const std::string text = EntryText(mOrder.ParamOf(i));
        auto item = std::make_unique<ComboboxIconItem>(text);
        item->SetText(text);
        item->SetFont(GetCurrentFont());
        item->SetHoverColour(hover);
        item->SetTextColour(juce::Colour(GetTextColour()));
        if (i == mDisplayValue)
        {
            item->mBackgroundColour = juce::Colour(mActiveBackground);
            item->mSelected = true;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void ComboboxIconItem::PaintSmartComponent(juce::Graphics& g)
{
    // JUCE puts a custom entry inside a CustomComponent, which knows whether it is highlighted.
    // Without such a parent the cast gives null and the plain background is drawn. The selected
    // entry keeps its own colour even when highlighted.
    const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = wrapper != nullptr && wrapper->isItemHighlighted();
    g.setColour(highlighted && !mSelected ? GetHoverBackgroundColour() : mBackgroundColour);
    g.fillRect(getLocalBounds());
    DrawText(g, false);
}

void Combobox::OnMenuResult(int result)
{
    // The drop-down is closed: its entry components go.
    mIconItems.clear();
    // The menu was dismissed, so mDisplayValue stays as it was.
    if (result <= 0)
        return;
    mDisplayValue = result - 1;
    ApplyDisplayValue();
    // Sends the display position, whereas SwitchIdx sends the parameter index: with an order of 2,
    // 0, the top entry gives 0 here and 2 there.
    if (mClickOnItem)
        (*mClickOnItem)(mDisplayValue);
    // This is the text left by the latest UpdateTextValue, so it is renamed and cut as on the
    // face.
    if (mClickOnItemString)
        (*mClickOnItemString)(mFaceText);
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    IParameterController* controller = GetParameterController(kNoParam);
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // Runs before the isEnabled test, so the controller is told of clicks on a disabled combobox
    // too.
    const bool taken = controller->HandleMouseDown(popup, false);
    if (!controller->IsValid())
        CLog::Log("parameters", CLog::kError, "invalid controller for param ", controller->GetParamId());
    // A parameter MIDI learn cannot take still opens its list.
    if (!isEnabled() || (taken && controller->IsMidiAssignable()) || !controller->IsValid() || Texts().empty())
        return;
    SmartComponent::mouseDown(event);
    // With show-popup off the press still reaches the base class, and the OpenDropDown slot can
    // still open the list.
    if (mShowPopup)
        ShowPopupMenu();
}

juce::Rectangle<int> Combobox::GetGlyphArea()
{
    if (!mGlyphShown)
        return {};
    // A width of 200 and a size of 20 put the glyph at x 180. A responsive glyph follows the text
    // but never passes that place: text at 6 with width 60 gives 6 + 60 + 10 = 76.
    const float size = mGlyphSize >= 0.0f ? mGlyphSize * GetGlobalScale() : static_cast<float>(getHeight());
    int x = getWidth() - static_cast<int>(size);
    if (mResponsiveGlyph)
    {
        const auto text = GetTextBounds(GetText(), false);
        x = std::min(x, static_cast<int>(text.getX() + text.getWidth() + size * 0.5f));
    }
    return {x, 0, static_cast<int>(size), getHeight()};
}

void Combobox::FitTextBeforeGlyph()
{
    // Takes half the glyph's size off the text width: a width of 200, a size of 20 and text at x 6
    // leave 184 pixels.
    const float size = mGlyphSize >= 0.0f ? mGlyphSize * GetGlobalScale() : static_cast<float>(getHeight());
    SetTextWPixels(static_cast<float>(getWidth() - static_cast<int>(size * 0.5f) - GetTextXPixels()));
}

void Combobox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Keeps item-height as a share of the current height, for the icon menu. The test on getHeight
    // avoids a division by zero.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightFactor = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    if (mGlyphShown)
        FitTextBeforeGlyph();
}

// Paints from back to front, so the MIDI overlay or the disabled tint ends up over the face, its
// text and the glyph.
void Combobox::paint(juce::Graphics& g)
{
    // Without colours from the XML the face keeps the demo look.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    const uint32_t background = GetBackgroundColour();
    g.setColour(background == kColourNotSet ? juce::Colour(0xFF111015u) : juce::Colour(background));
    g.fillRoundedRectangle(bounds, 4.0f);
    if (const juce::Image& image = GetImage("bg-image"); image.isValid())
        g.drawImage(image, bounds);
    const uint32_t border = GetBorderColour();
    g.setColour(border == kColourNotSet ? juce::Colour(0xFF3A3D46u) : juce::Colour(border));
    // The bounds were pulled in by half a pixel, so this one-pixel outline stays inside the
    // component.
    g.drawRoundedRectangle(bounds, 4.0f, 1.0f);
    const uint32_t textColour = GetTextColour();
    g.setColour(textColour == kColourNotSet ? juce::Colour(0xFFD1D1D1u) : juce::Colour(textColour));
    // A height of 20 gives a font of 11. The result is held between 9 and 14, so a height of 30
    // gives 14 instead of 16.5.
    g.setFont(juce::Font(std::max(9.0f, std::min(14.0f, static_cast<float>(getHeight()) * 0.55f))));
    // Measured from the glyph's left edge, so a responsive glyph near the text takes more room: at
    // x 76 in a width of 200 it is 124 pixels.
    const int glyphRoom = mGlyphShown ? getWidth() - GetGlyphArea().getX() : 0;
    // The choice is kept, and offered by the menu, when its text is not shown.
    if (mTextDisplay)
        g.drawFittedText(juce::String::fromUTF8(GetText().c_str()),
                         getLocalBounds().reduced(6, 0).withTrimmedRight(glyphRoom), juce::Justification::centredLeft,
                         1);
    if (mGlyphShown)
    {
        const auto area = GetGlyphArea();
        g.setFont(mGlyphFont.withHeight(static_cast<float>(area.getWidth())));
        g.setColour(juce::Colour(mGlyphColour != kColourNotSet ? mGlyphColour : GetTextColour()));
        g.drawText(juce::String::fromUTF8(mGlyph.c_str()), area, juce::Justification::left, false);
    }
    const MidiAssignable* overlay = GetMidiOverlay();
    // PaintOverlay runs even when the combobox is disabled, but the shape is then not filled and
    // the tint below is drawn instead.
    if (overlay != nullptr && overlay->PaintOverlay(g) && isEnabled())
    {
        const juce::Image& image = GetImage("bg-image");
        // The final true makes JUCE use the image's alpha as a mask for the current colour, so the
        // fill follows the image's shape.
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
        else
            g.fillRect(getLocalBounds());
    }
    else if (!isEnabled())
    {
        g.setColour(GetDisableColour());
        g.fillRect(getLocalBounds());
    }
}

const AttributesMap& Combobox::GetAttributesMap() const
{
    using C = Combobox;
    // The base map is static: any object reaches it.
    static const AttributesMap map = [this] {
        // Built once, on the first call, and shared by all comboboxes. The entries reach their
        // object through the C passed in, so none of them depends on the object that built the
        // map.
        AttributesMap m("combobox", SmartComponent::GetAttributesMap());
        m.DefReadWrite<C>("nb-char-max", &C::mMaxCharacters, -1);
        m.DefReadWrite<C>("header", &C::mHeaderShown, true);
        m.DefReadWrite<C>("header-name", &C::mHeaderText, std::string());
        m.DefReadWrite<C>("show-popup", &C::mShowPopup, true);
        m.DefReadWrite<C>("uses-icon", &C::mUsesIcon, false);
        // The colour is stored as a plain ARGB number, so accessors convert it to and from
        // juce::Colour.
        m.DefAccessors<C>("bg-active-color", [](const C& c) { return juce::Colour(c.mActiveBackground); },
                          [](C& c, juce::Colour v) { c.mActiveBackground = v.getARGB(); },
                          juce::Colour(kColourNotSet));
        m.DefReadWrite<C>("default-text", &C::mDefaultText, std::string());
        m.DefReadWrite<C>("item-height", &C::mItemHeight, -1);
        return m;
    }();
    return map;
}

bool Combobox::RegisterSignalImpl(const std::string& name)
{
    if (name == "SwitchIdx" || name == "ClickOnItem")
        return CreateSignal(name == "SwitchIdx" ? mSwitchIdx : mClickOnItem, name, e_void_int);
    if (name == "ClickOnItemString")
        return CreateSignal(mClickOnItemString, name, e_void_string);
    return SmartComponent::RegisterSignalImpl(name);
}

bool Combobox::RegisterSlotImpl(const std::string& name)
{
    // The next and previous slots walk display positions, submenu entries included, and do not
    // skip disabled ones.
    if (name == "SetNextItem")
        RegisterSlot<void()>(name, e_void_void, [this] {
            const int count = mOrder.PositionCount();
            if (count <= 0)
                return;
            // With 3 positions, 2 goes to 0. From -1, when the value has no place in the menu, the
            // unsigned sum wraps to 0 and the walk starts at the first entry.
            mDisplayValue = static_cast<int>((static_cast<unsigned>(mDisplayValue) + 1u) % static_cast<unsigned>(count));
            ApplyDisplayValue();
        });
    else if (name == "SetPreviousItem")
        RegisterSlot<void()>(name, e_void_void, [this] {
            const int count = mOrder.PositionCount();
            if (count <= 0)
                return;
            // From position 0 with 3 positions, -1 % 3 is -1, and adding 3 gives 2, the last one.
            const int e = (mDisplayValue - 1) % count;
            mDisplayValue = e < 0 ? e + count : e;
            ApplyDisplayValue();
        });
    else if (name == "SwitchToIdx")
        RegisterSlot<void(int)>(name, e_void_int, [this](int index) {
            // Takes a parameter index, not a position, so it can also select a value the display
            // order leaves out.
            const int n = ParamCount();
            if (index < 0 || index >= n)
            {
                CLog::Log("parameters", CLog::kError, "Combobox ", getName().toStdString(), ": SwitchToIdx ", index,
                          " out of range");
                return;
            }
            const float value = ValueOfIndex(index, n);
            SetValueOnAll(true, value);
            if (mValueChangedWithId)
                (*mValueChangedWithId)(static_cast<int>(GetParamIdFromIdx(mCurrentIndex)), value);
        });
    else if (name == "SetItemDisabled")
        RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int index, int disabled) {
            // The flags are read when the menu is built, so a change shows at the next opening.
            if (index >= 0 && index < static_cast<int>(mDisabled.size()))
                mDisabled[static_cast<std::size_t>(index)] = disabled != 0;
        });
    else if (name == "SetAllItemDisabled")
        RegisterSlot<void(int)>(name, e_void_int,
                                [this](int disabled) { mDisabled.assign(mDisabled.size(), disabled != 0); });
    else if (name == "SetItemText")
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int, [this](const std::string& text, int index) {
            // Kept by parameter index. The face is rebuilt at once, in case this is the current
            // value.
            mItemTexts[index] = text;
            UpdateTextValue();
        });
    else if (name == "OpenDropDown")
        RegisterSlot<void()>(name, e_void_void, [this] { ShowPopupMenu(); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
