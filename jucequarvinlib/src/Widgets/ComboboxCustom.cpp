/*
 * Swaps a combobox's drop-down for a panel of buttons that lives elsewhere in the component tree.
 * Create looks the panel up, reads its placement and runs Init, which subscribes to the panel, its
 * close button and its items. UpdateAfterChildrenLoading later turns the placement into fractions
 * of the panel's parent, from which MovePanel positions it. A mouse press or a slot opens the
 * panel, a click on an item writes the parameter through ChooseItem, and a timer then closes the
 * panel. mOpen gates the click handlers, and the panel and button pointers are not owned: they are
 * dropped together when one of those components is deleted.
 */
#include "Widgets/ComboboxCustom.h"

#include "Widgets/Button.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <charconv>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

std::string Fixed6(float value)
{
    // Large enough for any finite float: the longest has 39 digits before the point, plus sign,
    // point and six decimals.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// The code of one two-letter token.
int TokenCode(char first, char second)
{
    const bool outside = second == 'O';
    // Vertical codes 1 to 4 sit in the low three bits and horizontal codes 1 to 4 in the next
    // three (8, 16, 24, 32), so one of each can be joined with OR and taken apart again by
    // PlacePanel.
    switch (first)
    {
        case 'T': return outside ? 1 : 2;
        case 'B': return outside ? 3 : 4;
        case 'L': return outside ? 8 : 16;
        case 'R': return outside ? 32 : 24;
        default: return -1;
    }
}

}  // namespace

// Joins up to two tokens into one code. "BOC" gives 3, as BO is 3 and C adds nothing; "BORI" gives
// 3 | 24 = 27; "C" gives 0. The result stays below 64, so it cannot collide with kPlacementNone.
int ComboboxCustom::ParsePlacement(const std::string& text)
{
    const auto bad = [](const std::string& shown) {
        return CException("bad placement for custom comp: \"" + shown + "\"", __FILE__, __LINE__);
    };
    if (text.empty())
        throw bad(text);
    int code = 0;
    std::size_t position = 0;
    for (int token = 0; token < 2 && position < text.size(); ++token)
    {
        // C is a single letter and sets no bits; a direction left at zero is centred by
        // PlacePanel.
        if (text[position] == 'C')
        {
            ++position;
            continue;
        }
        // The other tokens need two letters, so a lone "T" is rejected here before the second one
        // is read.
        if (position + 1 >= text.size())
            throw bad(text);
        const int tokenCode = TokenCode(text[position], text[position + 1]);
        if (tokenCode < 0)
            throw bad(text.substr(position, 2));
        code |= tokenCode;
        position += 2;
    }
    return code;
}

// Works in the coordinates of the panel's parent. With movePanel false the given x and y pass
// through unchanged and just the bounds checks at the end apply.
juce::Point<float> ComboboxCustom::PlacePanel(const SPanelPlacement& placement, bool movePanel,
                                              juce::Rectangle<int> combo, int panelWidth, int panelHeight,
                                              int parentWidth, int parentHeight, const std::string& name)
{
    const float cx = static_cast<float>(combo.getX());
    const float cy = static_cast<float>(combo.getY());
    const float cw = static_cast<float>(combo.getWidth());
    const float ch = static_cast<float>(combo.getHeight());
    const float pw = static_cast<float>(panelWidth);
    const float ph = static_cast<float>(panelHeight);
    const float W = static_cast<float>(parentWidth);
    const float H = static_cast<float>(parentHeight);
    const float m = static_cast<float>(placement.margin);
    float x = placement.x;
    float y = placement.y;
    if (movePanel)
    {
        // Tested before the code is decoded, because the low six bits of 128 are zero and would
        // read as centred both ways.
        if (placement.placement == kPlacementNone)
        {
            if (x == -1.0f && y == -1.0f)
            {
                // On top of the combobox, left-aligned with it.
                x = cx;
                y = cy - ph;
            }
            else if (placement.relative)
            {
                x += cx;
                y += cy;
            }
        }
        else
        {
            // Vertical part: 1 puts the panel above the combobox, 2 aligns the bottom edges, 3
            // puts it below, 4 aligns the top edges. The margin shifts the panel towards or past
            // the combobox's edge, so its padding overlaps: with cy 100, ch 20 and m 5, code 3
            // gives y = 115 instead of 120.
            switch (placement.placement & 7)
            {
                case 1: y = m + cy - ph; break;
                case 2: y = m + cy + ch - ph; break;
                case 3: y = cy + ch - m; break;
                case 4: y = cy - m; break;
                default: y = (ch - ph) * 0.5f + cy; break;
            }
            // Horizontal part, same scheme: 1 is left of the combobox, 2 aligns the right edges, 3
            // aligns the left edges, 4 is right of it. For a combobox at x 50 with width 80 and no
            // margin, code 4 gives x = 130.
            switch ((placement.placement >> 3) & 7)
            {
                case 1: x = m + cx - pw; break;
                case 2: x = m + cx + cw - pw; break;
                case 3: x = cx - m; break;
                case 4: x = cx + cw - m; break;
                default: x = (cw - pw) * 0.5f + cx; break;
            }
            // Placement codes are pulled back inside the parent; explicit and default coordinates
            // are not and must fit as they are. A panel larger than its parent makes H - ph or W -
            // pw negative, so it still ends in one of the exceptions below.
            y = y < 0.0f ? 0.0f : std::min(y, H - ph);
            x = x < 0.0f ? 0.0f : std::min(x, W - pw);
        }
    }
    if (x < 0.0f)
        throw CException("Custom Component not well positionned - x:" + Fixed6(x), "UpdateAfterChildrenLoading",
                         __LINE__);
    if (x + pw > W)
        throw CException("Custom Component too large - x:" + Fixed6(x) + " w:" + std::to_string(panelWidth) +
                             " pw:" + std::to_string(parentWidth) + " for component " + name,
                         "UpdateAfterChildrenLoading", __LINE__);
    if (y < 0.0f)
        throw CException("Custom Component not well positionned - y:" + Fixed6(y), "UpdateAfterChildrenLoading",
                         __LINE__);
    if (y + ph > H)
        throw CException("Custom Component too high - y:" + Fixed6(y) + " h:" + std::to_string(panelHeight) +
                             " ph:" + std::to_string(parentHeight) + " for component " + name,
                         "UpdateAfterChildrenLoading", __LINE__);
    return {x, y};
}

// Throws when the panel cannot be resolved or the placement attributes conflict. The caller takes
// ownership of the returned combobox.
SmartComponent* ComboboxCustom::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const auto* panelAttribute = Utils::GetAttribute("custom-comp", node, style);
    ThrowRequiredAttributeMissing(panelAttribute, __FILE__, __LINE__, "custom-comp");
    const std::string panelName = ReplaceConstants(Utils::AttributeText(panelAttribute), shared.stringConstants);
    // Panels are looked up among components already built, so the panel's element has to be loaded
    // before this one.
    if (shared.rootComponent == nullptr || shared.rootComponent->GetRelativeChildren().empty())
        throw CException("The RootComponent has not yet loaded its children so the custom component " + panelName +
                             " cannot be found. \nPlease move the custom component definition outside of this "
                             "component",
                         __FILE__, __LINE__);
    const auto found = shared.namedComponents.find(panelName);
    if (found == shared.namedComponents.end() || found->second == nullptr)
        throw CException("The custom component " + panelName + " has not been found.", __FILE__, __LINE__);

    const auto& constants = shared.numericConstants;
    // Relative offsets are cut to whole numbers, so 10.7 becomes 10. The return value tells
    // whether the attribute was present, and a missing one leaves the -1 default.
    const auto coordinate = [&](const char* attribute, float& value) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        if (found)
            value = static_cast<float>(static_cast<int>(Utils::EvaluateAttribute(found, constants)));
        return found != nullptr;
    };
    SPanelPlacement read;
    const bool xRelative = coordinate("custom-comp-x-rel", read.x);
    const bool yRelative = coordinate("custom-comp-y-rel", read.y);
    read.relative = xRelative || yRelative;
    if (const auto* x = Utils::GetAttribute("custom-comp-x", node, style))
        read.x = static_cast<float>(Utils::EvaluateAttribute(x, constants));
    if (const auto* y = Utils::GetAttribute("custom-comp-y", node, style))
        read.y = static_cast<float>(Utils::EvaluateAttribute(y, constants));

    SPanelPlacement placement = read;
    if (Utils::GetAttribute("custom-comp-placement", node, style))
    {
        const std::string text =
            Utils::GetMandatoryAttributeString(Utils::NodeName(node), "custom-comp-placement", node, style, shared);
        // "0" means no placement and is handled here, since ParsePlacement would throw on it.
        const int code = text == "0" ? kPlacementNone : ParsePlacement(text);
        // -1 stands for "not given", so a coordinate explicitly set to -1 does not count as a
        // conflict.
        if (code != kPlacementNone && (read.x != -1.0f || read.y != -1.0f))
            throw CException(name + " : custom-comp-placement is not compatible with custom-comp-{x|y}[-rel]",
                             __FILE__, __LINE__);
        if (code != kPlacementNone)
        {
            // Starts from a fresh struct so that coordinates and the relative flag do not travel
            // along with a code. The margin is read in this branch alone, as PlacePanel uses it
            // for codes only.
            placement = SPanelPlacement{};
            placement.placement = code;
            placement.margin = GetBoundedAttribute<int>("padding-around-comp", node, style, 0, constants,
                                                        std::numeric_limits<int>::max());
        }
    }
    const auto* move = Utils::GetAttribute("change-comp-pos", node, style);
    const bool movePanel = move ? xml_tools::GetBoolAttributeWithConstants(move, Utils::NodeName(node), constants) : true;

    auto combobox = std::make_unique<ComboboxCustom>(name, shared.generator, parameters.paramId, found->second,
                                                     placement, movePanel);
    // Set before Init, which builds the names of the close button and the items from it.
    combobox->mPanelName = panelName;
    combobox->Init();
    combobox->SetComboboxAttributes(node, shared);
    combobox->InitMidiAssignables(shared.midiAssignmentManager, combobox.get());
    // The value is cut to an integer before the comparison, so 0.5 counts as off.
    const auto positive = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? static_cast<int>(Utils::EvaluateAttribute(found, constants)) > 0 : fallback;
    };
    combobox->mCloseOnClick = positive("close-on-click", true);
    combobox->mCloseOnDoubleClick = positive("close-on-double-click", false);
    if (const auto* itemText = Utils::GetAttribute("set-item-text", node, style))
        combobox->mSetItemText =
            xml_tools::GetBoolAttributeWithConstants(itemText, Utils::NodeName(node), constants);
    combobox->mPanelText = Utils::GetAttributeString("custom-comp-text", node, style, "", shared);
    // A negative result keeps the member's default of 300 milliseconds; zero is accepted.
    if (const int delay = GetBoundedAttribute<int>("close-timer", node, style, -1, constants,
                                                   std::numeric_limits<int>::max());
        delay >= 0)
        combobox->mCloseDelay = delay;
    return combobox.release();
}

// mX and mY start out holding the raw placement coordinates; UpdateAfterChildrenLoading replaces
// them with fractions. Subscribing to the panel is left to Init, which has to run before the
// combobox is used.
ComboboxCustom::ComboboxCustom(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                               SmartComponent* panel, const SPanelPlacement& placement, bool movePanel)
    : Combobox(name, generator, paramId), ISmartComponentListener(name + "_Listener"), mPanel(panel),
      mPanelName(panel ? panel->getName().toStdString() : std::string()), mX(placement.x), mY(placement.y),
      mRelative(placement.relative), mMovePanel(movePanel), mPlacement(placement.placement),
      mMargin(placement.margin)
{
}

ComboboxCustom::~ComboboxCustom()
{
    // Ends a pending close while the members that timerCallback reaches still exist.
    stopTimer();
}

// Connects the combobox to its panel. The panel is mandatory and its absence throws, while the
// close button is optional and stays null when not found.
void ComboboxCustom::Init()
{
    if (mPanel == nullptr)
        throw CException("The window associated to ComboboxCustom " + getName().toStdString() +
                             " has not been found. It needs to be defined in the root XML",
                         __FILE__, __LINE__);
    mPanel->AddListener(this);
    mCloseButton = dynamic_cast<Button*>(mPanel->FindChild(mPanelName + "_Close", true));
    if (mCloseButton)
        mCloseButton->AddListener(this);
    // The slot's string argument is ignored; any emission opens the panel.
    RegisterSlot<void(const std::string&)>("OpenCustomComp", e_void_string,
                                           [this](const std::string&) { OpenCustomComponent(); });
    RegisterSlot<void()>("CloseCustomComp", e_void_void, [this] {
        if (mPanel)
            mPanel->CloseComponent({});
    });
    BuildItems();
}

// Fills mItems so that the position in the vector equals the parameter index. Button names count
// from 1: with three values, "_Item1" to "_Item3" land at 0 to 2. Can be called again when the
// number of values changes.
void ComboboxCustom::BuildItems()
{
    // Unsubscribes from the old items first. The close button is left out because its subscription
    // belongs to Init.
    for (Button* item : mItems)
        if (item && item != mCloseButton)
            item->RemoveListener(this);
    mItems.clear();
    if (mPanel == nullptr)
        return;
    const int n = ParamCount();
    for (int i = 0; i < n; ++i)
    {
        auto* item = dynamic_cast<Button*>(mPanel->FindChild(mPanelName + "_Item" + std::to_string(i + 1), true));
        if (item)
            item->AddListener(this);
        // A missing button is stored as null to keep later indices aligned, so users of mItems
        // have to test for null.
        mItems.push_back(item);
    }
}

// Null for an index out of range as well as for a value without a button.
Button* ComboboxCustom::GetItem(int index) const
{
    return index >= 0 && index < static_cast<int>(mItems.size()) ? mItems[static_cast<std::size_t>(index)] : nullptr;
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    Combobox::UpdateAfterChildrenLoading();
    auto* parent = mPanel ? mPanel->getParentComponent() : nullptr;
    if (parent == nullptr)
        return;
    // The combobox and the panel can have different parents, so the combobox's origin is converted
    // to the coordinates of the panel's parent before placing.
    const auto origin = parent->getLocalPoint(this, juce::Point<int>());
    SPanelPlacement placement{mX, mY, mRelative, mPlacement, mMargin};
    const auto position = PlacePanel(placement, mMovePanel, {origin.x, origin.y, getWidth(), getHeight()},
                                     mPanel->getWidth(), mPanel->getHeight(), parent->getWidth(), parent->getHeight(),
                                     getName().toStdString());
    // From here on mX and mY are fractions, not pixels, so the position follows a resize: x = 200
    // in a parent 800 wide is stored as 0.25 and becomes 300 when the parent grows to 1200. A
    // parent without size gives 0.
    mX = parent->getWidth() > 0 ? position.x / static_cast<float>(parent->getWidth()) : 0.0f;
    mY = parent->getHeight() > 0 ? position.y / static_cast<float>(parent->getHeight()) : 0.0f;
    const int n = ParamCount();
    // A value left out of the display order may lack a button; a displayed one may not.
    for (int i = 0; i < n; ++i)
        if (GetItem(i) == nullptr && GetDisplayOrder().DisplayOf(i) != -1)
            throw CException("The item has not been defined " + mPanelName + "_Item" + std::to_string(i + 1) +
                                 " for component " + getName().toStdString(),
                             __FILE__, __LINE__);
}

// Turns the stored fractions back into pixels and keeps the panel's own size. When moving is
// switched off, the panel stays where its own layout puts it.
void ComboboxCustom::MovePanel()
{
    auto* parent = mPanel ? mPanel->getParentComponent() : nullptr;
    if (parent == nullptr || !mMovePanel)
        return;
    mPanel->setBounds(static_cast<int>(static_cast<float>(parent->getWidth()) * mX),
                      static_cast<int>(static_cast<float>(parent->getHeight()) * mY), mPanel->getWidth(),
                      mPanel->getHeight());
}

void ComboboxCustom::UpdateLayout()
{
    Combobox::UpdateLayout();
    // A closed panel needs no move here, since opening it positions it again.
    if (mOpen)
        MovePanel();
}

void ComboboxCustom::OpenCustomComponent()
{
    if (mPanel == nullptr)
        return;
    mOpen = true;
    // The number of values can have changed since the items were collected.
    if (static_cast<int>(mItems.size()) != ParamCount())
        BuildItems();
    // Buttons are brought up to date before the panel opens, so it does not appear with an old
    // selection.
    UpdateItems();
    mPanel->OpenComponent({});
    // Defined before the combobox, the panel would stay under later siblings.
    mPanel->toFront(false);
    MovePanel();
}

void ComboboxCustom::CloseCustomComponent()
{
    // A juce::Timer repeats until stopped; stopping it here makes the delayed close happen once.
    stopTimer();
    if (mPanel)
        mPanel->CloseComponent({});
}

void ComboboxCustom::timerCallback()
{
    CloseCustomComponent();
}

// Brings each button in line with the parameter: toggle, enablement, visibility and, if requested,
// text. Loop indices are parameter indices, not display positions, which is why DisplayOf is asked
// only whether the value is shown.
void ComboboxCustom::UpdateItems()
{
    if (mPanel && !mPanelText.empty())
        mPanel->SetText(mPanelText);
    const int current = GetParamIdxDisplayed();
    const auto& texts = Texts();
    for (int i = 0; i < static_cast<int>(mItems.size()); ++i)
    {
        Button* item = mItems[static_cast<std::size_t>(i)];
        if (item == nullptr)
            continue;
        item->SetToggleState(i == current);
        item->setEnabled(!IsDisabled(i));
        item->setVisible(GetDisplayOrder().DisplayOf(i) != -1);
        if (mSetItemText && i < static_cast<int>(texts.size()))
            item->SetText(texts[static_cast<std::size_t>(i)]);
    }
    // Written once more after the loop, so the current item's toggle is the last one set.
    if (Button* item = GetItem(current))
        item->SetToggleState(true);
}

void ComboboxCustom::ChooseItem(int index)
{
    const int n = ParamCount();
    // Spreads the indices evenly over 0 to 1: with five values, index 2 gives 2 / 4 = 0.5. A
    // single value gives 0 and avoids dividing by zero.
    const float value = n <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    IParameterController* controller = GetParameterController(kNoParam);
    // A pick is one edit for the host's undo and automation.
    if (controller != nullptr)
        controller->BeginEdit();
    SetValueOnAll(true, value);
    if (controller != nullptr)
        controller->EndEdit();
    // Signalled after EndEdit, so listeners run outside the edit.
    if (mValueChangedWithId && controller != nullptr)
        (*mValueChangedWithId)(static_cast<int>(controller->GetParamId()), value);
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // mOpen goes false as soon as a choice is made, so further clicks during the closing delay,
    // while the panel is still visible, are ignored.
    if (!mOpen || component == nullptr)
        return;
    // A click on the panel itself closes it only if close-on-click is set; the close button works
    // regardless. Neither changes the value.
    if ((component == mPanel && mCloseOnClick) || component == mCloseButton)
    {
        mPanel->CloseComponent({});
        mOpen = false;
        return;
    }
    const auto it = std::find(mItems.begin(), mItems.end(), component);
    if (it == mItems.end())
        return;
    const int index = static_cast<int>(it - mItems.begin());
    ChooseItem(index);
    // In double-click mode the panel stays open after a single click, so the buttons are refreshed
    // to show the new selection. Otherwise the closing delay starts.
    if (mCloseOnDoubleClick)
        UpdateItems();
    else
    {
        startTimer(std::max(1, mCloseDelay));
        mOpen = false;
    }
    // Listeners receive the parameter index, after the value has been written.
    if (mClickOnItem)
        (*mClickOnItem)(index);
}

// Active only in double-click mode: writes the value under the pointer and starts the same delayed
// close that a single click triggers in the other mode.
void ComboboxCustom::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mOpen || !mCloseOnDoubleClick || component == nullptr)
        return;
    const auto it = std::find(mItems.begin(), mItems.end(), component);
    if (it == mItems.end())
        return;
    const int index = static_cast<int>(it - mItems.begin());
    ChooseItem(index);
    startTimer(std::max(1, mCloseDelay));
    mOpen = false;
    if (mClickOnItem)
        (*mClickOnItem)(index);
}

// Keeps mOpen in step when the panel is hidden by something other than an item choice, for example
// the CloseCustomComp slot.
bool ComboboxCustom::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    if (mOpen && component == mPanel && !visible)
        mOpen = false;
    return true;
}

void ComboboxCustom::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mPanel || component == mCloseButton ||
        std::find(mItems.begin(), mItems.end(), component) != mItems.end())
    {
        // The loss of one component drops all the pointers, so none is left dangling. A close
        // timer still running does no harm to a null panel, as CloseCustomComponent tests it.
        mPanel = nullptr;
        mCloseButton = nullptr;
        mItems.clear();
        mOpen = false;
    }
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& event)
{
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    IParameterController* controller = GetParameterController(kNoParam);
    // The controller sees the press first, with right button or Ctrl marked as a popup request; if
    // it handles the press, the panel does not open.
    if (controller->HandleMouseDown(popup, false))
        return;
    if (isEnabled() && controller->IsValid() && !Texts().empty())
    {
        // Calls SmartComponent's handler directly, passing over Combobox's, because the panel
        // takes the place of the base class's drop-down.
        SmartComponent::mouseDown(event);
        OpenCustomComponent();
        return;
    }
    CLog::Log("parameters", CLog::kError, "\n[LOG] ## isEnabled() = ", isEnabled() ? 1 : 0,
              "\n[LOG] ## GetParameterController().IsValid() = ", controller->IsValid() ? 1 : 0);
}

}  // namespace Quarvin::JuceQuarvinLib
