/*
 * Turns a click on a text widget into a choice of mapping destination. A click first passes
 * HandleClick, which may end a running assignment or switch to the macro panel instead; otherwise
 * BuildMenu gathers the choices, mouseDown shows them asynchronously, and ApplyMenuResult sends
 * the answer to the mapping manager. The widget holds no mapping itself: its state is the
 * displayed text, compared with item texts to set the ticks, while the slot, page and assignment
 * state live in the manager. The manager reaches back through the text, repaint and signal methods
 * at the end, so registration must last no longer than the widget.
 */
#include "UIMidiViews/Macros/ParamSelector.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Macros/ParamMappingMgr.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <boost/signals2/signal.hpp>

#include <cmath>

namespace Quarvin::WrapperLib
{

namespace DUI = JuceQuarvinLib::DeclarativeUI;
namespace Utils = JuceQuarvinLib::UIBuilderUtils;

namespace
{
constexpr uint32_t kNoArrowColour = 0x00FFFFFFu;
} // namespace

// All five signals carry an int, so one lookup by name serves both the registration in the
// constructor and the later emission through EmitInt.
struct ParamSelector::SSignals
{
    boost::signals2::signal<void(int)> paramDefined;
    boost::signals2::signal<void(int)> macroDefined;
    boost::signals2::signal<void(int)> steps;
    boost::signals2::signal<void(int)> bipolar;
    boost::signals2::signal<void(int)> enableClick;

    // The names must match the list in the constructor exactly: a name missing here would be
    // registered with a null signal, and EmitInt drops it without a message.
    boost::signals2::signal<void(int)>* Find(const std::string& name)
    {
        if (name == "SetParamDefined")
            return &paramDefined;
        if (name == "SetAssociatedMacroDefined")
            return &macroDefined;
        if (name == "SetNbDiscretizationSteps")
            return &steps;
        if (name == "SetBipolar")
            return &bipolar;
        if (name == "EnableClick")
            return &enableClick;
        return nullptr;
    }
};

// Attributes are looked up on the node together with its predefined style, and one found in
// neither keeps the default from SAttributes. The widget is returned as a bare pointer from new,
// so the caller takes charge of its lifetime.
DUI::SmartComponent* ParamSelector::Create(xml_tools::Node* node, const std::string& name, ParamMappingMgr& manager,
                                           JuceQuarvinLib::SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const JuceQuarvinLib::SParameterAttribute binding =
        JuceQuarvinLib::ParametersAttributes::GetParameterAttribute(node, name, shared);
    // A null root fails the cast too, so a build without any root view also ends here, before a
    // widget is allocated.
    if (dynamic_cast<DUI::ViewComp*>(shared.rootComponent) == nullptr)
        throw CException("[ParamSelector] RootComponent should be a JucedViewComp", "wrapperlib/src/Macros/ParamSelector",
                         __LINE__);
    SAttributes attributes;
    attributes.mRootView = shared.rootComponent;
    // Integer attributes may be expressions with named constants. The fraction is cut towards
    // zero: 2.9 gives 2 and -0.5 gives 0, which matters for the mapping index because HandleClick
    // treats negative values differently.
    const auto integer = [&](const xml_tools::Attribute* attribute) {
        const double value = ExpressionEvaluator::evaluate(Utils::AttributeText(attribute),
                                                                      shared.numericConstants);
        return SaturatingCast<int32_t>(std::trunc(value));
    };
    if (const auto* a = Utils::GetAttribute("show-popup", node, style))
        attributes.mShowPopup = xml_tools::GetBoolAttributeWithConstants(a, "param-selector", shared.numericConstants);
    if (const auto* a = Utils::GetAttribute("mapping-index", node, style))
        attributes.mMappingIndex = integer(a);
    if (const auto* a = Utils::GetAttribute("indirection", node, style))
        attributes.mIndirection = integer(a);
    if (const auto* a = Utils::GetAttribute("show-prefix", node, style))
        attributes.mShowPrefix = xml_tools::GetBoolAttributeWithConstants(a, "param-selector", shared.numericConstants);
    if (const auto* a = Utils::GetAttribute("arrow-color", node, style))
        attributes.mArrowColour =
            JuceQuarvinLib::AColour::GetColourFromAttribute(a, JuceQuarvinLib::StyleAttributes::StyleContextOf(shared))
                .getARGB();
    return new ParamSelector(name, manager, binding.paramName, attributes);
}

ParamSelector::ParamSelector(const std::string& name, ParamMappingMgr& manager, const std::string& paramName,
                             const SAttributes& attributes)
    : SmartComponent(name), mManager(manager), mParamName(paramName), mAttributes(attributes),
      mSignals(std::make_unique<SSignals>())
{
    mMappingIndex = attributes.mMappingIndex;
    mShowSlotPrefix = attributes.mShowPrefix;
    mDefined = true;
    mClickEnabled = true;
    // The registered pointers lead into mSignals, which the initialiser list has already created;
    // it must stay allocated as long as the signals can be used.
    for (const char* signal :
         {"SetParamDefined", "SetAssociatedMacroDefined", "SetNbDiscretizationSteps", "SetBipolar", "EnableClick"})
        RegisterSignal(signal, DUI::e_void_int, mSignals->Find(signal));
    // The slot catches exceptions itself so that a failing manager call is logged instead of
    // travelling back into whoever emitted the signal.
    RegisterSlot<void()>("Reset", DUI::e_void_void, [this] {
        try
        {
            Reset();
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "[param selector] reset failed: ", e.what());
        }
    });
    // Registration happens once, here. If slot 0 doesn't know the parameter name at this moment,
    // mRegistered stays false and nothing in this class tries again.
    uint32_t id = 0;
    if (FindParam(id))
        mRegistered = mManager.RegisterWidget(id, this, 0);
}

ParamSelector::~ParamSelector()
{
    // Incoming connections go first, since the Reset slot captures this and uses the manager; then
    // the manager drops its pointer to the widget. The second call is made even when registration
    // did not take place.
    DisconnectAllIncoming();
    mManager.UnregisterWidget(this);
}

bool ParamSelector::FindParam(uint32_t& id) const
{
    return mManager.FindParamId(0, mParamName, id);
}

void ParamSelector::ShowText(const std::string& text)
{
    SetText(text);
    repaint();
}

void ParamSelector::mouseDown(const juce::MouseEvent& event)
{
    try
    {
        if (!HandleClick())
        {
            // The base behaviour runs only after the macro shortcut, not for other clicks that end
            // without a menu. The flag is cleared at once so that it affects a single click.
            if (mMacroShortcut)
                SmartComponent::mouseDown(event);
            mMacroShortcut = false;
            return;
        }
        SParamSelectorMenu menu = BuildMenu();
        // Both lists are empty only when the parameter was not found; otherwise BuildMenu offers
        // at least the "Main" submenu.
        if (menu.items.empty() && menu.submenus.empty())
            return;
        juce::PopupMenu popup;
        popup.setLookAndFeel(&getLookAndFeel());
        for (const auto& submenu : menu.submenus)
        {
            juce::PopupMenu sub;
            for (const auto& entry : submenu.entries)
                sub.addItem(entry.id, entry.text, true, entry.ticked);
            popup.addSubMenu(submenu.name, sub);
        }
        popup.addItem(kMenuClear, "-", true, menu.clearTicked);
        if (menu.withAssign)
            popup.addItem(kMenuAssign, "Assign", true, false);
        // The menu answers after this method has returned, and the widget may be deleted by then,
        // so the callback holds a SafePointer and checks it before use.
        juce::Component::SafePointer<ParamSelector> self(this);
        // The callback keeps the menu description it was built from. Result numbers index into its
        // items, so they stay right even if the mappings change while the menu is open.
        popup.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                            [self, menu = std::move(menu)](int result) {
                                if (self == nullptr)
                                    return;
                                try
                                {
                                    self->ApplyMenuResult(result, menu);
                                }
                                catch (const std::exception& e)
                                {
                                    CLog::Log("gui", CLog::kError, "[param selector] menu answer failed: ", e.what());
                                }
                            });
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[param selector] click failed: ", e.what());
    }
}

bool ParamSelector::HandleClick()
{
    uint32_t param = 0;
    const bool exists = FindParam(param);
    int32_t macro = 0;
    // Only a selector with a negative mapping index whose parameter has a macro number takes this
    // shortcut. Macro numbers start at 1 and the edited macro index at 0, so macro 3 selects index
    // 2.
    if (mAttributes.mMappingIndex < 0 && exists && mManager.GetMacroNumber(param, macro))
    {
        mManager.SetMappingInProgress(false);
        if (IMacroPanel* panel = mManager.GetMacroPanel())
        {
            panel->EmitOpenEditViewPanel(static_cast<int32_t>(mManager.GetSelectedSlot()));
            panel->EmitOpenMacroPanel();
        }
        mManager.SelectEditedMacro(static_cast<uint64_t>(macro - 1));
        if (mManager.IsMappingEditable())
            mManager.SetSelectedFromParamSelector(true);
        mMacroShortcut = true;
        return false;
    }
    if (mManager.IsMappingInProgress())
    {
        // With an assignment running, a click only cancels it when the assigned parameter has at
        // most one mapping and isn't mapped to a macro. In the other cases the macro panel is
        // closed, the mode ends and the same click goes on towards the menu.
        const int32_t assigned = mManager.GetCurrentMappedParam();
        if (assigned != -1 && mManager.GetMappingCount(assigned) <= 1 &&
            !mManager.IsMappedToMacro(static_cast<uint32_t>(assigned)))
        {
            mManager.SetMappingInProgress(false);
            return false;
        }
        if (IMacroPanel* panel = mManager.GetMacroPanel())
            panel->EmitCloseMacroPanel();
        mManager.SetMappingInProgress(false);
    }
    if (!mAttributes.mShowPopup)
    {
        CLog::Log("gui", CLog::kNotice, "[param selector] do not show popup");
        return false;
    }
    if (mManager.GetCurrentSlot() > 2 || !exists)
        return false;
    // The parameter is looked up in slot 0 whatever slot is current, matching FindParam, which
    // resolves the name there as well.
    const auto& mappables = mManager.GetSlotMappings(0).mMappables;
    const auto entry = mappables.find(param);
    if (entry == mappables.end() || entry->second.mFamily == nullptr)
        return false;
    // A page the family does not have offers no menu at all.
    const SMappingFamily& family = *entry->second.mFamily;
    // Pages count from 0: a family with two pages allows pages 0 and 1, and page 2 suppresses the
    // menu.
    return mManager.GetCurrentMappingPage(family.mType) < family.mPages.size();
}

SParamSelectorMenu ParamSelector::BuildMenu()
{
    SParamSelectorMenu menu;
    uint32_t param = 0;
    if (!FindParam(param))
        return menu;
    menu.items = mManager.GetSelectorItems(param, mAttributes.mShowPrefix);
    const std::string& shown = GetText();
    const uint32_t selected = mManager.GetSelectedSlot();
    menu.submenus = {{"Main", {}}};
    // Selected slot 0 offers both parts, slot 1 only "Part 1" and slot 2 only "Part 2"; any higher
    // slot leaves "Main" alone.
    if (selected == 0 || selected == 1)
        menu.submenus.push_back({"Part 1", {}});
    if (selected == 0 || selected == 2)
        menu.submenus.push_back({"Part 2", {}});
    // Items of a group whose submenu is not offered stay out of the menu.
    const auto submenuOf = [&](int32_t group) -> SParamSelectorMenu::SSubmenu* {
        static const char* const kNames[] = {"Main", "Part 1", "Part 2"};
        if (group < 0 || group > 2)
            return nullptr;
        for (auto& submenu : menu.submenus)
            if (submenu.name == kNames[group])
                return &submenu;
        return nullptr;
    };
    for (size_t k = 0; k < menu.items.size(); ++k)
    {
        const SSelectorItem& item = menu.items[k];
        if (item.mGroup < 0 || item.mGroup > 2)
        {
            CLog::Log("gui", CLog::kError, "Slot id = ", item.mGroup, ", should never happened");
            continue;
        }
        // Ids are the item's position plus one because 0 means the menu was dismissed. Skipped
        // items still use up their number: if items[1] is left out, items[2] keeps id 3, which
        // ApplyMenuResult turns back into index 2.
        if (SParamSelectorMenu::SSubmenu* submenu = submenuOf(item.mGroup))
            submenu->entries.push_back({static_cast<int>(k) + 1, item.mText, item.mText == shown});
    }
    menu.clearTicked = shown == "-";
    const auto partHasItems = [&](int32_t part) {
        const SParamSelectorMenu::SSubmenu* submenu = submenuOf(part);
        return submenu != nullptr && !submenu->entries.empty();
    };
    // "Assign" is always offered for slot 0, but for slots 1 and 2 only if their own submenu
    // received an entry.
    menu.withAssign = selected == 0 || (selected == 1 && partHasItems(1)) || (selected == 2 && partHasItems(2));
    return menu;
}

void ParamSelector::ApplyMenuResult(int result, const SParamSelectorMenu& menu)
{
    if (result == 0)
        return;
    if (result == kMenuClear)
    {
        Reset();
        return;
    }
    if (result == kMenuAssign)
    {
        uint32_t param = 0;
        StartAssignment(param, FindParam(param));
        return;
    }
    // Anything outside 1 to the item count is ignored, which keeps the index below in bounds; with
    // four items, 5 does nothing.
    if (result < 1 || static_cast<size_t>(result) > menu.items.size())
        return;
    const SSelectorItem& item = menu.items[static_cast<size_t>(result - 1)];
    // The old text is copied before ShowText overwrites it, as a refused choice has to put it
    // back.
    const std::string shown = GetText();
    ShowText(item.mText);
    using EChoice = ParamMappingMgr::EDestinationChoice;
    const EChoice choice = mManager.ChooseDestinationByName(mParamName, item.mName, mAttributes.mMappingIndex,
                                                            mAttributes.mIndirection);
    // A refused loop leaves the row as it was; only a name the slot lacks
    // clears it.
    if (choice == EChoice::kRefused)
        ShowText(shown);
    else if (choice == EChoice::kNotFound)
        Reset();
    CLog::Log("gui", CLog::kNotice, "[param selector] update text to  ", GetText());
}

void ParamSelector::StartAssignment(uint32_t param, bool paramExists)
{
    const uint32_t selected = mManager.GetSelectedSlot();
    // A blank selector on slot 0 is first given the destination "Empty", and its label is then set
    // back to blank.
    if (GetText().empty() && selected == 0)
    {
        mManager.AssignDestinationByName(mParamName, "Empty", mAttributes.mMappingIndex, mAttributes.mIndirection);
        ShowText({});
    }
    mManager.SetEditedPart(static_cast<int32_t>(selected));
    if (IMacroPanel* panel = mManager.GetMacroPanel())
        panel->EmitOpenEditViewPanel(static_cast<int32_t>(selected));
    mManager.HighlightDestination(-1, false);
    // Without a known parameter the edit view has still been opened for the selected slot, but
    // assignment mode isn't entered.
    if (!paramExists)
        return;
    mManager.SetMappingInProgress(true);
    int32_t target = mManager.SetCurrentMappedParam(static_cast<int32_t>(param));
    // For a parameter mapped to a macro, the current id is reset to -1 and no target is
    // preselected, while the assignment mode just switched on stays active.
    if (mManager.IsMappedToMacro(param))
    {
        mManager.SetCurrentMappedParamId(-1);
        return;
    }
    int32_t destination = -1;
    // A continuous mapping replaces the target with its existing destination, so that one is
    // selected for the assignment. A target of -1 means there is nothing to select.
    if (mManager.IsMappedToContinuous(param) && mManager.GetMappedDestination(param, destination, 0))
    {
        mManager.SetCurrentMappedParamId(static_cast<int32_t>(param));
        target = destination;
        mManager.SelectDestination(target);
    }
    if (target != -1)
        mManager.SelectForMidiAssignment(target);
}

// Serves the "Reset" slot, the menu's "-" entry and a chosen name that was not found. Clearing is
// an ordinary assignment of the destination named "-".
void ParamSelector::Reset()
{
    CLog::Log("gui", CLog::kNotice, "[param selector] reset");
    ShowText("-");
    mManager.AssignDestinationByName(mParamName, "-", mAttributes.mMappingIndex, mAttributes.mIndirection);
}

void ParamSelector::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Remembers whether the loaded interface lets this widget take clicks; EnableClicks relies on
    // it later.
    bool self = false, children = false;
    getInterceptsMouseClicks(self, children);
    mClickEnabled = self;
}

void ParamSelector::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int width = getWidth(), height = getHeight();
    SetTextWPixels(static_cast<float>(static_cast<int>(0.9 * width)));
    // With zero alpha no arrow is built, and the empty path makes PaintOverlay stop early.
    if ((mAttributes.mArrowColour >> 24) == 0)
        return;
    // Builds a triangle pointing down at the right edge. For 110 by 24 pixels, m1 is 4, m2 is 1,
    // y0 is 10 and y1 is 14, giving corners (101, 10), (109, 10) and (105, 14). Integer division
    // flattens it to nothing below 6 pixels of height.
    const int m1 = static_cast<int>(static_cast<float>(width) * 0.08f) / 2;
    const int m2 = static_cast<int>(static_cast<float>(width) * 0.02f) / 2;
    const int y0 = height / 2 - height / 12;
    const int y1 = y0 + height / 6;
    mArrow.clear();
    mArrow.addTriangle(static_cast<float>(width - 2 * m1 - m2), static_cast<float>(y0),
                       static_cast<float>(width - m2), static_cast<float>(y0), static_cast<float>(width - m1 - m2),
                       static_cast<float>(y1));
}

void ParamSelector::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    bool self = false, children = false;
    getInterceptsMouseClicks(self, children);
    // The arrow follows the current click state, so it isn't drawn while EnableClicks has switched
    // clicks off.
    if (!self || !mDefined || mArrow.isEmpty())
        return;
    // A transparent white arrow colour means "the text's colour" (an alpha of
    // zero draws nothing: no path is made for it).
    const uint32_t colour = mAttributes.mArrowColour == kNoArrowColour ? GetTextColour() : mAttributes.mArrowColour;
    g.setColour(juce::Colour(colour));
    g.fillPath(mArrow);
}

void ParamSelector::SetMappingText(const std::string& text)
{
    SetText(text);
}

void ParamSelector::RepaintMapping()
{
    repaint();
}

void ParamSelector::EmitBool(const char* signal, bool value)
{
    EmitInt(signal, value ? 1 : 0);
}

void ParamSelector::EmitInt(const char* signal, int32_t value)
{
    if (auto* found = mSignals->Find(signal))
        (*found)(value);
}

void ParamSelector::EnableClicks(bool enabled)
{
    // A widget loaded as not clickable stays that way: the request is dropped and "EnableClick"
    // isn't emitted. Otherwise the signal goes out on each call, even if the state is unchanged.
    if (!mClickEnabled)
        return;
    setInterceptsMouseClicks(enabled, enabled);
    EmitInt("EnableClick", enabled ? 1 : 0);
}

} // namespace Quarvin::WrapperLib
