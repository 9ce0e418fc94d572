/*
 * Drives a modulation matrix UI in which each source and destination pair has its own parameter
 * cell. Create parses the XML into source, destination and misc entries, and the constructor
 * checks them against the bound parameters and wires their widgets. After that, parameter changes,
 * clicks and delayed hovers rebind the widgets to the cells of the source or destination being
 * shown. At most one side is meant to stay selected: picking a source clears the destination and
 * the reverse. Indexes are 0-based inside with -1 for none, while selection parameters and the
 * focus and hover signals use index + 1 with 0 for none.
 */
#include "UIActions/Modulation/ModulationManager.h"

#include "UIActions/Modulation/ModulationMatrix.h"
#include "UIActions/SignalDispatcher.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "StringUtils.h"
#include "Widgets/ButtonControlled.h"
#include "actions/ActionXml.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;

namespace
{

// Doubles as the "not set" marker: Create compares against it to decide whether source colours are
// in use, so no configured colour may equal it.
constexpr uint32_t kDefaultColour = 0x00FFFFFFu;

// Walks every attribute of the same name, not just the first, because an element may repeat title,
// select or amount. Order is kept, and callers pair these lists by position. The result is empty
// if the attribute is absent.
std::vector<std::string> AttributeValues(const xml_tools::Node* node, const char* name, const SShared& shared)
{
    std::vector<std::string> values;
    for (auto* attribute = node->first_attribute(name); attribute; attribute = attribute->next_attribute(name))
        values.push_back(
            ReplaceConstants(std::string(attribute->value(), attribute->value_size()), shared.stringConstants));
    return values;
}

// Returns null for an unknown name and leaves the error to the caller, which can say which role
// the component was meant to fill.
SmartComponent* FindComponent(const SShared& shared, const std::string& componentName)
{
    const auto it = shared.namedComponents.find(componentName);
    return it == shared.namedComponents.end() ? nullptr : it->second;
}

// An attribute that GetAttribute doesn't find counts as false.
bool ReadBool(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, const SShared& shared)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    return attribute && xml_tools::GetBoolAttributeWithConstants(attribute, UIBuilderUtils::NodeName(node),
                                                                shared.numericConstants);
}

int32_t ReadInt(const xml_tools::Node* node, const char* name, const SShared& shared)
{
    return Xml::GetIntAttributeWithMax<int32_t>(name, node, nullptr, 0, shared, std::numeric_limits<int32_t>::max());
}

// The result has a fixed three slots, and unused ones stay 0. A group text of "4,5" gives {4, 5,
// 0}, so GroupMembers also matches that dest when asked for group 0. More than three items is an
// error.
std::array<int32_t, 3> ReadDestGroups(const xml_tools::Node* node, const std::string& name, const SShared& shared)
{
    std::array<int32_t, 3> groups{0, 0, 0};
    const auto text = Xml::Text(node, "group", shared);
    if (!text || text->empty())
        return groups;
    std::vector<std::string> items;
    SplitString(*text, items, ",");
    if (items.size() > groups.size())
        throw CException(name + ": dests are currently limited to 3 groups maximum.", __FILE__, __LINE__);
    // Clamping before the cast keeps an oversized number inside int32_t instead of letting the
    // conversion wrap.
    for (std::size_t i = 0; i < items.size(); ++i)
        groups[i] = static_cast<int32_t>(std::clamp<long long>(Xml::LeadingInteger(items[i]),
                                                               std::numeric_limits<int32_t>::min(),
                                                               std::numeric_limits<int32_t>::max()));
    return groups;
}

// Unlike ReadDestGroups, each item is evaluated as an expression using the numeric constants, and
// the list length isn't limited.
std::vector<int32_t> ReadGroupList(const std::string& text, const SShared& shared)
{
    std::vector<std::string> items;
    SplitString(text, items, ",");
    std::vector<int32_t> groups;
    for (const auto& item : items)
    {
        // The range test comes before the cast because converting an out-of-range or NaN double to
        // int32_t is undefined. A result of 2.9 truncates to 2, while infinity, NaN or 2147483648
        // becomes group 0.
        const double value = ExpressionEvaluator::evaluate(item, shared.numericConstants);
        groups.push_back(std::isfinite(value) && std::abs(value) < 2147483648.0 ? static_cast<int32_t>(value) : 0);
    }
    return groups;
}

// A missing attribute yields kDefaultColour. An explicit colour equal to that marker is refused,
// since Create couldn't tell it from a missing one and would leave source colouring off.
juce::Colour ReadSourceColour(const xml_tools::Node* node, const xml_tools::Node* style, const char* attributeName,
                              const SShared& shared)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(attributeName, node, style);
    if (!attribute)
        return juce::Colour(kDefaultColour);
    const juce::Colour colour = AColour::GetColourFromAttribute(attribute, StyleAttributes::StyleContextOf(shared));
    if (colour.getARGB() == kDefaultColour)
        throw CException("Cannot use transparentwhite colour for attribute " + std::string(attributeName) +
                             " on component " + UIBuilderUtils::NodeName(node) + "as it is the default value",
                         "Create", __LINE__);
    return colour;
}

void Log(const std::string& text)
{
    CLog::Log("gui", CLog::kError, "ModulationManager: ", text);
}

}  // namespace

// The constructor passes this list and its size to the parameter base class together, so the count
// follows the list. The order has to agree with the Role values, as roles are looked up by
// position. The static local is built on first use and stays valid, so returning a reference is
// fine.
const std::vector<std::string>& ModulationManager::RoleNames()
{
    static const std::vector<std::string> names = {"first-amount",        "current-mod-src", "current-mod-dest",
                                                   "first-activated",     "first-dest-assigned",
                                                   "first-sidechain",     "first-sidechain-amount"};
    return names;
}

// Copies the parsed attributes into the base, then validates before wiring: required roles,
// discrete value counts, and the parameter behind each selection button. A mismatch throws, so a
// manager with a wrong layout never comes into being. The views are synchronised last, once
// widgets and listeners are in place.
ModulationManager::ModulationManager(const std::string& name, IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                     const ModulationManagerAttributes& attributes)
    : ModulationManagerAttributes(attributes),
      ISmartComponentListener(name),
      IViewControlledWithParamList(generator, nullptr, static_cast<uint32_t>(RoleNames().size()), RoleNames(), ids,
                                   names)
{
    CheckRequiredParameter(name, kCurrentModSrc);
    CheckRequiredParameter(name, kFirstAmount);
    // Optional roles that aren't bound are stored as -1, and the rest of the class tests for that
    // before using a block. The ids are saved here because Probe later moves these roles to other
    // cells, after which the role's current id is no longer the start of its block.
    const auto first = [this](Role role) {
        return IsBound(role) ? static_cast<int32_t>(RoleId(role)) : -1;
    };
    firstAmountParam = first(kFirstAmount);
    firstActivatedParam = first(kFirstActivated);
    firstSidechainParam = first(kFirstSidechain);
    firstScAmountParam = first(kFirstSidechainAmount);

    RegisterSignal<void(int)>("FocusedSrc", e_void_int, &mFocusedSrc);
    RegisterSignal<void(int)>("HoveredDest", e_void_int, &mHoveredDest);
    // Lets a listener ask for the current focus again. A hovered source wins over the selected
    // one: hoveredSrc 2 with currentSrc 0 emits 3, and neither gives 0.
    RegisterSlot<void()>("NotifyFocusedSrc", e_void_void, [this] {
        Guarded("NotifyFocusedSrc", [this] {
            mFocusedSrc(static_cast<int>(hoveredSrc != -1 ? hoveredSrc + 1 : currentSrc != -1 ? currentSrc + 1 : 0));
        });
    });
    // Value 0 is the "no source" choice of the parameter, so writing it clears the selection.
    RegisterSlot<void()>("UnselectModSrc", e_void_void,
                         [this] { Guarded("UnselectModSrc", [this] { SetSelection(kCurrentModSrc, 0.0f); }); });
    RegisterSlot<void(int, float)>("SrcAmountChanged", e_void_int_float, [this](int id, float value) {
        Guarded("SrcAmountChanged", [&] { SrcAmountChanged(id, value); });
    });
    // The value argument is dropped because the handler reads the cells again through their
    // controllers. The id alone tells which cell changed.
    RegisterSlot<void(int, float)>("SrcSCAmountChanged", e_void_int_float, [this](int id, float) {
        Guarded("SrcSCAmountChanged", [&] { SrcBlockChanged(firstScAmountParam, id); });
    });
    RegisterSlot<void(int, float)>("SrcSCChanged", e_void_int_float, [this](int id, float) {
        Guarded("SrcSCChanged", [&] { SrcBlockChanged(firstSidechainParam, id); });
    });
    // Each place that emits this signal tests the same flag, so leaving it off also saves the
    // matrix scan behind it.
    if (signalAssignedToDst)
        RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDst);

    // One extra value is needed for "none": 3 sources require 4 discrete values. Both sides are
    // widened to 64 bits so that the signed and unsigned counts compare correctly.
    const int32_t srcValues = GetParameterController(RoleId(kCurrentModSrc))->GetNbDiscreteValues();
    if (static_cast<int64_t>(srcValues) != static_cast<int64_t>(nbSrcs) + 1)
        throw CException(name + ": modulationmanager has " + std::to_string(nbSrcs) +
                             " sources, but the param for current mod source has " + std::to_string(srcValues) +
                             " discrete values. It should have " + std::to_string(nbSrcs + 1) +
                             " values. (counting the value 0 for no src)",
                         __FILE__, __LINE__);
    // Stays 0 if no destination parameter is bound. It is read later only under the same IsBound
    // test.
    int32_t destValues = 0;
    if (IsBound(kCurrentModDest))
    {
        destValues = GetParameterController(RoleId(kCurrentModDest))->GetNbDiscreteValues();
        if (static_cast<int64_t>(destValues) != static_cast<int64_t>(nbDests) + 1)
            throw CException(name + ": modulationmanager has " + std::to_string(nbDests) +
                                 " destinations, but the param for current mod dest has " +
                                 std::to_string(destValues) + " discrete values. It should have " +
                                 std::to_string(nbDests + 1) + " values. (counting the value 0 for no dest)",
                             __FILE__, __LINE__);
    }

    for (auto& src : srcs)
    {
        // A title button must act on current-mod-src itself, since selection goes through that
        // parameter and this class only reacts to it. Its on value is the choice srcIndex + 1, so
        // the first source uses choice 1 and leaves 0 for none.
        if (src.titleButton)
        {
            if (src.titleButton->GetParamIdFromIdx(0) != RoleId(kCurrentModSrc))
                throw CException(name + ": src " + std::to_string(src.srcIndex) + ": component " +
                                     src.titleButton->getName().toStdString() +
                                     " should be a buttoncontrolled connected to the current-mod-src param.",
                                 __FILE__, __LINE__);
            src.titleButton->SetOnValue(Modulation::SelectionValue(src.srcIndex + 1, srcValues));
            if (hoverOnSrc)
                src.titleButton->AddListener(this);
        }
        if (src.amountWidget)
        {
            // A failed connection is fatal here: without this signal, source colours and
            // assignment flags would go stale when the user turns the knob.
            if (!SignalConnector(src.amountWidget, this).Connect("ParameterValueChangedWithParamId", "SrcAmountChanged"))
                throw CException(
                    "ModulationManager: Src Amount component should have a signal ParameterValueChangedWithParamId",
                    __FILE__, __LINE__);
            src.amountWidget->AddListener(this);
        }
        // A view that isn't a SmartComponent is passed over without error, as it has no signals to
        // connect. A SmartComponent lacking the signal is an error.
        const auto connect = [this](IViewControlled* view, const char* slot, const char* text) {
            auto* component = dynamic_cast<SmartComponent*>(view);
            if (component && !SignalConnector(component, this).Connect("ParameterValueChangedWithParamId", slot))
                throw CException(text, __FILE__, __LINE__);
        };
        if (src.scAmountWidget && firstScAmountParam != -1)
            connect(src.scAmountWidget, "SrcSCAmountChanged",
                    "ModulationManager: Src SC Amount component should have a signal ParameterValueChangedWithParamId");
        if (src.sidechainWidget && firstSidechainParam != -1)
            connect(src.sidechainWidget, "SrcSCChanged",
                    "ModulationManager: Src SC component should have a signal ParameterValueChangedWithParamId");
        if (src.activatedWidget && firstActivatedParam != -1)
            connect(src.activatedWidget, "SrcSCAmountChanged",
                    "ModulationManager: Src Activated component should have a signal ParameterValueChangedWithParamId");
    }
    for (auto& dest : dests)
    {
        // Destination widgets need listening for two separate reasons: hover previews, and the
        // click that clears other sources on an only-one-src destination.
        if (dest.widget && (hoverOnSrc || dest.onlyOneSrc))
            dest.widget->AddListener(this);
        if (IsBound(kCurrentModDest) && dest.selectWidget)
        {
            // A select widget may be some other kind of component. Only a ButtonControlled is
            // checked and given an on value; others still get this object as listener for hover
            // and popup clicks.
            if (auto* button = dynamic_cast<ButtonControlled*>(dest.selectWidget))
            {
                if (button->GetParamIdFromIdx(0) != RoleId(kCurrentModDest))
                    throw CException(name + ": dest " + std::to_string(dest.destIndex) + ": 'select' component " +
                                         button->getName().toStdString() +
                                         " should be a buttoncontrolled connected to the current-mod-dest param.",
                                     __FILE__, __LINE__);
                button->SetOnValue(Modulation::SelectionValue(dest.destIndex + 1, destValues));
            }
            dest.selectWidget->AddListener(this);
        }
        // The assigned parameters form one run with an id per destination: destination 0 uses the
        // first id and destination 4 the first id + 4. A negative position means the widget has no
        // slot for it.
        if (IsBound(kFirstDestAssigned) && dest.controlled && dest.modDest)
        {
            const int32_t position = dest.modDest->GetAssignedParamIdx();
            if (position >= 0)
                dest.controlled->SetParamIdForIndex(position, RoleId(kFirstDestAssigned) +
                                                                  static_cast<uint32_t>(dest.destIndex),
                                                    true);
        }
    }
    // Brings the widgets in line with the parameters' starting values. The destination comes
    // second, so if it is set while a source is selected, it clears the source.
    UpdateViewFromModel(RoleId(kCurrentModSrc));
    if (IsBound(kCurrentModDest))
        UpdateViewFromModel(RoleId(kCurrentModDest));
}

ModulationManager::~ModulationManager()
{
    *mAlive = false;
    // Slots and timers call back into this object, so both are shut off before its members go
    // away. A pending popup is handled separately: its callback holds a weak pointer to mAlive,
    // which expires with this object.
    DisconnectAllIncoming();
    stopTimer(kHoverSrcTimer);
    stopTimer(kHoverDestTimer);
    stopTimer(kHoverSrcOnDestTimer);
}

// Wraps the slots and the mouse, timer and menu callbacks so that an exception is logged and
// doesn't escape into the event loop or the emitting signal. The constructor's own checks are
// outside it on purpose of failing loudly. Being a template defined here, it can only be used from
// this source file.
template <typename F>
void ModulationManager::Guarded(const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        Log(std::string(what) + ": " + e.what());
    }
    catch (...)
    {
        Log(std::string(what) + ": unknown error");
    }
}

// Maps a source and destination to a parameter id within the block starting at firstId. Callers
// treat a negative result as "no such cell" and must test it before casting to uint32_t.
int64_t ModulationManager::Cell(int64_t firstId, uint64_t src, uint64_t dest) const
{
    return Modulation::CellParamId(firstId, src, dest, nbSrcs, nbDests);
}

// Gives access to a cell by moving the role's own parameter slot onto it and then fetching its
// controller. The slot stays on the last cell probed, so block starts must be taken from
// firstAmountParam and its siblings, not from the role. Returns null for a negative id or an
// unbound role, and callers must also allow for a null controller.
IParameterController* ModulationManager::Probe(Role role, int64_t cellId)
{
    if (cellId < 0 || !IsBound(role))
        return nullptr;
    const auto position = static_cast<int32_t>(GetControllerIdxByName(role));
    SetParamIdForIndex(position, static_cast<uint32_t>(cellId), false);
    OnParamIdChanged(position, static_cast<uint32_t>(cellId));
    return GetParameterController(static_cast<uint32_t>(cellId));
}

// Does nothing for an unbound role, which lets callers clear the optional destination selection
// without a test.
void ModulationManager::SetSelection(Role role, float value)
{
    if (IsBound(role))
        SetValue(RoleId(role), true, value);
}

// The amount that means "no modulation" belongs to the destination widget. If several widgets
// share the destination, the first one that has a ModulationManagerDest decides. With none, 0.5 is
// used.
float ModulationManager::NeutralAmount(uint64_t dest) const
{
    for (const auto& entry : dests)
        if (entry.destIndex == dest && entry.modDest)
            return entry.modDest->GetNeutralAmount();
    return 0.5f;
}

// Colours the off state text, so the mark shows on source buttons that aren't selected.
void ModulationManager::SetSrcColour(ButtonControlled* button, bool assigned)
{
    if (!button)
        return;
    button->SetOffTextColour((assigned ? srcColorAssigned : srcColorDefault).getARGB());
    button->repaint();
}

// Reacts to the two selection parameters and ignores other ids. Choosing one side writes 0 to the
// other, and the "none" branches write no selection, so the two parameters can't keep resetting
// each other.
void ModulationManager::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    if (paramId == RoleId(kCurrentModSrc))
    {
        auto* controller = GetParameterController(paramId);
        currentSrc = Modulation::SelectionOf(controller->GetValue(), controller->GetNbDiscreteValues());
        // Runs for -1 too, which takes the destination widgets out of assign mode.
        DisplaySrcOnDests(currentSrc, -1);
        if (currentSrc == -1)
        {
            mFocusedSrc(0);
        }
        else if (currentDest != -1 && IsBound(kCurrentModDest))
        {
            SetSelection(kCurrentModDest, 0.0f);
            // currentSrc is tested again after the write above, so if it was cleared meanwhile the
            // signal carries 0 and not a stale source.
            mFocusedSrc(currentSrc == -1 ? 0 : static_cast<int>(currentSrc + 1));
        }
        else
        {
            mFocusedSrc(static_cast<int>(currentSrc + 1));
        }
    }
    else if (IsBound(kCurrentModDest) && paramId == RoleId(kCurrentModDest))
    {
        auto* controller = GetParameterController(paramId);
        currentDest = Modulation::SelectionOf(controller->GetValue(), controller->GetNbDiscreteValues());
        DisplayDest(currentDest);
        if (currentDest != -1)
        {
            // Selecting ends the hover preview. If hoveredDest stayed at 4, a later deselect would
            // reach DisplayDest with no current destination and announce 5 as hovered.
            hoveredDest = -1;
            stopTimer(kHoverDestTimer);
            if (currentSrc != -1)
                SetSelection(kCurrentModSrc, 0.0f);
        }
    }
}

// Makes the destination widgets edit the amounts of one source. A src of -1 switches assign mode
// off, and a destFilter of -1 means all destinations. The loop doesn't stop at the first match
// because several widgets can share a destination index.
void ModulationManager::DisplaySrcOnDests(int64_t src, int64_t destFilter)
{
    for (auto& entry : dests)
    {
        if (destFilter != -1 && entry.destIndex != static_cast<uint64_t>(destFilter))
            continue;
        if (src == -1)
        {
            if (entry.modDest)
                entry.modDest->SetAssignMode(false);
            continue;
        }
        // Entries made only from a select attribute have no widget to rebind.
        if (!entry.widget || !entry.controlled || !entry.modDest)
            continue;
        const auto source = static_cast<uint64_t>(src);
        const int64_t amount = Cell(firstAmountParam, source, entry.destIndex);
        // The amount and activated slots are moved to the source's cells before assign mode goes
        // on, so the widget enters that mode already bound to the right source.
        if (amount >= 0)
            entry.controlled->SetParamIdForIndex(entry.modDest->GetAmountParamIdx(), static_cast<uint32_t>(amount),
                                                 true);
        if (firstActivatedParam != -1 && entry.modDest->GetActivatedParamIdx() != -1)
        {
            // The activated block is optional on both sides: the manager needs the parameter and
            // the widget needs a slot for it.
            const int64_t activated = Cell(firstActivatedParam, source, entry.destIndex);
            if (activated >= 0)
                entry.controlled->SetParamIdForIndex(entry.modDest->GetActivatedParamIdx(),
                                                     static_cast<uint32_t>(activated), true);
        }
        entry.modDest->SetAssignMode(true);
    }
}

// The counterpart of DisplaySrcOnDests: makes the source widgets edit the amounts going to one
// destination, whether selected or hovered. It also refreshes source colours and assignment flags.
void ModulationManager::DisplayDest(int64_t dest)
{
    // Only a preview is announced as hovered. As soon as a destination is selected this sends 0,
    // even if the mouse is still over another one.
    mHoveredDest(hoveredDest != -1 && currentDest == -1 ? static_cast<int>(hoveredDest + 1) : 0);
    // With no destination, colours and flags are reset, but the source widgets keep the cells they
    // were last bound to.
    if (dest == -1)
    {
        if (useSrcColors)
            for (auto& src : srcs)
                SetSrcColour(src.titleButton, false);
        if (signalAssignedToDst)
            for (uint64_t s = 0; s < nbSrcs; ++s)
                mSrcAssignedToCurrentDst(0, static_cast<int>(s));
        return;
    }
    const auto d = static_cast<uint64_t>(dest);
    // A dest element without widgets still takes up an index, so a valid selection may have no
    // entry. The widgets are then left as they are.
    if (std::none_of(dests.begin(), dests.end(), [d](const SModDest& e) { return e.destIndex == d; }))
        return;
    const float neutral = NeutralAmount(d);
    for (auto& src : srcs)
    {
        const int64_t cell = Cell(firstAmountParam, src.srcIndex, d);
        // Probing also gives the manager the cell's controller, which is needed to compare the
        // stored amount with neutral. A source counts as assigned when the two differ at all.
        auto* amount = Probe(kFirstAmount, cell);
        if (useSrcColors && src.titleButton && amount)
            SetSrcColour(src.titleButton, amount->GetValue() != neutral);
        if (auto* view = dynamic_cast<IViewControlled*>(src.amountWidget); view && cell >= 0)
            view->SetParamIdForIndex(0, static_cast<uint32_t>(cell), true);
        // Skips a missing widget, an unbound block or a cell that doesn't exist, so one incomplete
        // source doesn't stop the others.
        const auto rebind = [&](IViewControlled* view, int32_t position, int64_t firstId) {
            if (!view || firstId == -1)
                return;
            const int64_t id = Cell(firstId, src.srcIndex, d);
            if (id >= 0)
                view->SetParamIdForIndex(position, static_cast<uint32_t>(id), true);
        };
        // The sidechain amount may sit at another slot of its widget, chosen by
        // sc-amount-param-index. The other widgets use slot 0.
        rebind(src.scAmountWidget, src.scAmountParamIdx, firstScAmountParam);
        rebind(src.sidechainWidget, 0, firstSidechainParam);
        rebind(src.activatedWidget, 0, firstActivatedParam);
    }
    if (signalAssignedToDst)
        UpdateSrcsAssignedToDest(d, neutral);
}

// Works out which sources affect a destination and sends one flag per source. A source counts if
// its own amount isn't neutral, or if it serves as sidechain for some source with a non-zero
// sidechain amount.
void ModulationManager::UpdateSrcsAssignedToDest(uint64_t dest, float neutral)
{
    const bool withSidechain = firstSidechainParam != -1 && firstScAmountParam != -1;
    std::vector<bool> flags(nbSrcs, false);
    for (uint64_t s = 0; s < nbSrcs; ++s)
    {
        if (auto* amount = Probe(kFirstAmount, Cell(firstAmountParam, s, dest)); amount && amount->GetValue() != neutral)
            flags[s] = true;
        if (!withSidechain)
            continue;
        auto* sidechain = Probe(kFirstSidechain, Cell(firstSidechainParam, s, dest));
        if (!sidechain)
            continue;
        // Index 0 means no sidechain, and k names source k - 1. If source 0 has sidechain index 3,
        // then flags[2] is set, so source 2 shows as assigned even with a neutral amount of its
        // own.
        const int32_t k = sidechain->GetDiscreteIndex();
        if (k < 1 || static_cast<uint64_t>(k) > nbSrcs)
            continue;
        if (auto* scAmount = Probe(kFirstSidechainAmount, Cell(firstScAmountParam, s, dest)))
            if (scAmount->GetMapping().PositionToValue(scAmount->GetValue()) != 0.0f)
                flags[static_cast<std::size_t>(k - 1)] = true;
    }
    // Sent in a second pass because a later source can still set the flag of an earlier one
    // through its sidechain.
    for (uint64_t s = 0; s < nbSrcs; ++s)
        mSrcAssignedToCurrentDst(flags[s] ? 1 : 0, static_cast<int>(s));
}

// Turns the parameter id back into a source and destination. An id outside the amount block gives
// no cell and is ignored. The new value comes from the signal, so the colour doesn't need a probe.
void ModulationManager::SrcAmountChanged(int id, float value)
{
    const auto cell = Modulation::CellOfParamId(id, firstAmountParam, nbSrcs, nbDests);
    if (!cell)
        return;
    const float neutral = NeutralAmount(cell->dest);
    if (useSrcColors)
        for (auto& src : srcs)
            if (src.srcIndex == cell->src)
                SetSrcColour(src.titleButton, value != neutral);
    if (signalAssignedToDst && currentDest >= 0 && cell->dest == static_cast<uint64_t>(currentDest))
    {
        // With sidechains, a source whose amount returns to neutral may still be in use as a
        // sidechain, so all flags are recomputed. Without them, the changed source is the only one
        // affected.
        if (firstSidechainParam != -1 && firstScAmountParam != -1)
            UpdateSrcsAssignedToDest(cell->dest, neutral);
        else
            mSrcAssignedToCurrentDst(value != neutral ? 1 : 0, static_cast<int>(cell->src));
    }
}

// Serves the sidechain and sidechain amount blocks, with firstId saying which one the id should
// belong to. Changes to destinations other than the selected one don't alter the flags on show.
void ModulationManager::SrcBlockChanged(int64_t firstId, int id)
{
    const auto cell = Modulation::CellOfParamId(id, firstId, nbSrcs, nbDests);
    if (!cell)
        return;
    if (signalAssignedToDst && currentDest >= 0 && cell->dest == static_cast<uint64_t>(currentDest))
        UpdateSrcsAssignedToDest(cell->dest, NeutralAmount(cell->dest));
}

// Records what is under the mouse and starts a timer; the preview itself happens in timerCallback.
// Titles are tested first, then amount widgets, then destinations, and the first match ends the
// search.
void ModulationManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("MouseEnter", [&] {
        for (const auto& src : srcs)
            if (src.titleButton && static_cast<SmartComponent*>(src.titleButton) == component)
            {
                hoveredSrc = static_cast<int64_t>(src.srcIndex);
                startTimer(kHoverSrcTimer, kHoverDelayMs);
                return;
            }
        for (const auto& src : srcs)
            if (src.amountWidget == component)
            {
                // Hovering an amount widget previews one cell only, so it needs a selected
                // destination to pair with the source.
                if (currentDest != -1)
                {
                    hoveredSrc = static_cast<int64_t>(src.srcIndex);
                    hoveredDest = currentDest;
                    startTimer(kHoverSrcOnDestTimer, kHoverDelayMs);
                }
                return;
            }
        for (const auto& dest : dests)
            if (dest.widget == component || dest.selectWidget == component)
            {
                // A selected destination is pinned, so hovering others must not rebind the source
                // widgets.
                if (currentDest == -1)
                {
                    hoveredDest = static_cast<int64_t>(dest.destIndex);
                    startTimer(kHoverDestTimer, kHoverDelayMs);
                }
                return;
            }
    });
}

// Leaving also goes through the timer. When the mouse moves from one title to the next within the
// delay, the enter event sets hoveredSrc again and restarts the same timer, so the old view
// doesn't flash in between.
void ModulationManager::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("MouseExit", [&] {
        for (const auto& src : srcs)
            if (src.titleButton && static_cast<SmartComponent*>(src.titleButton) == component)
            {
                if (hoveredSrc != -1)
                {
                    hoveredSrc = -1;
                    startTimer(kHoverSrcTimer, kHoverDelayMs);
                }
                return;
            }
        for (const auto& src : srcs)
            if (src.amountWidget == component)
            {
                // Uses the general source timer, not the one started on enter, because its
                // "nothing hovered" branch restores all destinations. If the enter timer is still
                // pending, it finds hoveredSrc at -1 and does nothing.
                hoveredSrc = -1;
                startTimer(kHoverSrcTimer, kHoverDelayMs);
                return;
            }
        for (const auto& dest : dests)
            if (dest.widget == component || dest.selectWidget == component)
            {
                if (currentDest == -1 && hoveredDest != -1)
                {
                    hoveredDest = -1;
                    startTimer(kHoverDestTimer, kHoverDelayMs);
                }
                return;
            }
    });
}

// Applies the hover state as it stands when the delay ends, not as it was when the timer started.
void ModulationManager::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped, and each hover should act once.
    stopTimer(timerId);
    Guarded("timerCallback", [&] {
        switch (timerId)
        {
            case kHoverSrcTimer:
                if (hoveredSrc == -1)
                {
                    mFocusedSrc(currentSrc != -1 ? static_cast<int>(currentSrc + 1) : 0);
                    // Reads the parameter again, which puts back the selected source or leaves
                    // assign mode if there is none.
                    UpdateViewFromModel(RoleId(kCurrentModSrc));
                }
                else
                {
                    mFocusedSrc(static_cast<int>(hoveredSrc + 1));
                    DisplaySrcOnDests(hoveredSrc, -1);
                }
                break;
            case kHoverDestTimer:
                // The selected destination wins over the hovered one. With neither, -1 clears the
                // display.
                DisplayDest(currentDest != -1 ? currentDest : hoveredDest);
                break;
            case kHoverSrcOnDestTimer:
                if (hoveredSrc != -1 && hoveredDest != -1)
                {
                    mFocusedSrc(static_cast<int>(hoveredSrc + 1));
                    DisplaySrcOnDests(hoveredSrc, hoveredDest);
                }
                break;
            default:
                break;
        }
    });
}

// Handles two unrelated clicks: on the widget of an only-one-src destination, and a popup click on
// a select widget. A component found as a destination widget never reaches the popup part.
void ModulationManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("onSmartComponentClicked", [&] {
        const auto widget = std::find_if(dests.begin(), dests.end(),
                                         [component](const SModDest& e) { return e.widget && e.widget == component; });
        if (widget != dests.end())
        {
            if (!widget->onlyOneSrc || currentSrc == -1 || !widget->modDest)
                return;
            const float neutral = widget->modDest->GetNeutralAmount();
            // Keeps the selected source as the only one by setting the others to neutral. With 4
            // sources and currentSrc 1, the amounts of sources 0, 2 and 3 are written.
            for (uint64_t j = 0; j < nbSrcs; ++j)
            {
                if (static_cast<int64_t>(j) == currentSrc)
                    continue;
                const int64_t cell = Cell(firstAmountParam, j, widget->destIndex);
                // The probe moves the manager's amount slot onto the cell before SetValue
                // addresses it, and a cell without a controller is skipped.
                if (Probe(kFirstAmount, cell))
                    SetValue(static_cast<uint32_t>(cell), false, neutral);
            }
            return;
        }
        if (!allowRmPopup || !event.mods.isPopupMenu())
            return;
        const auto select = std::find_if(dests.begin(), dests.end(), [component](const SModDest& e) {
            return e.selectWidget && e.selectWidget == component;
        });
        if (select != dests.end())
            OpenRemovalMenu(select->destIndex, select->selectWidget);
    });
}

// Returns source numbers starting at 1, in the order of srcs. They match the item list of
// current-mod-src, where entry 0 stands for none. Only direct amounts count here, not use as a
// sidechain.
std::vector<uint64_t> ModulationManager::AssignedSources(uint64_t dest)
{
    const float neutral = NeutralAmount(dest);
    std::vector<uint64_t> listed;
    for (const auto& src : srcs)
    {
        const uint64_t number = src.srcIndex + 1;
        // A source with several widgets has several entries under one index and must be listed
        // once.
        if (std::find(listed.begin(), listed.end(), number) != listed.end())
            continue;
        if (auto* amount = Probe(kFirstAmount, Cell(firstAmountParam, src.srcIndex, dest));
            amount && amount->GetValue() != neutral)
            listed.push_back(number);
    }
    return listed;
}

// Selects the destination first, so the source widgets show it while the menu is open, then builds
// one remove item for each assigned source.
void ModulationManager::OpenRemovalMenu(uint64_t dest, SmartComponent* selectWidget)
{
    if (IsBound(kCurrentModDest))
        SetSelection(kCurrentModDest, Modulation::SelectionValue(
                                          dest + 1, GetParameterController(RoleId(kCurrentModDest))->GetNbDiscreteValues()));
    const auto listed = AssignedSources(dest);
    juce::PopupMenu menu;
    if (selectWidget)
        menu.setLookAndFeel(&selectWidget->getLookAndFeel());
    if (listed.empty())
    {
        // A disabled item only informs. ApplyRemoval also returns at once on an empty list.
        menu.addItem(1, "No modulation assigned", false);
    }
    else
    {
        menu.addSectionHeader("Modulators");
        const auto& names = GetParameterController(RoleId(kCurrentModSrc))->GetItemList();
        for (std::size_t k = 0; k < listed.size(); ++k)
        {
            // The name list may be shorter than the number of sources; the bare number is then
            // shown.
            const std::string sourceName = listed[k] < names.size() ? names[listed[k]] : std::to_string(listed[k]);
            // Ids start at 1 because JUCE reports 0 when a menu is dismissed. With three sources
            // listed, the items are 1 to 3 and "Remove All" is 4.
            menu.addItem(static_cast<int>(k + 1), "Remove " + sourceName);
        }
        if (listed.size() >= 2)
        {
            menu.addSeparator();
            menu.addItem(static_cast<int>(listed.size() + 1), "Remove All");
        }
    }
    mLastMenu = menu;
    // Without a message manager or a component to attach to, the menu is built and kept in
    // mLastMenu but not shown.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !selectWidget)
        return;
    // Asynchronous: the choice is applied later, if the manager still exists.
    std::weak_ptr<bool> alive = mAlive;
    // The list is captured by value, so the chosen id still refers to the sources as they were
    // displayed, even if amounts change while the menu is open.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(selectWidget),
                       [this, alive, dest, listed](int result) {
                           if (alive.expired())
                               return;
                           Guarded("RemovalMenu", [&] { ApplyRemoval(dest, listed, result); });
                       });
}

// Decodes the menu id with the same numbering as OpenRemovalMenu, so the two must change together.
// A result of 0 or less is a dismissal and changes nothing.
void ModulationManager::ApplyRemoval(uint64_t dest, const std::vector<uint64_t>& listed, int result)
{
    if (result <= 0 || listed.empty())
        return;
    std::vector<uint64_t> cleared;
    // "Remove All" exists only from two sources up. With one listed, an id of 2 fits neither
    // branch and clears nothing.
    if (static_cast<std::size_t>(result) == listed.size() + 1 && listed.size() >= 2)
        cleared = listed;
    else if (static_cast<std::size_t>(result) <= listed.size())
        cleared.push_back(listed[static_cast<std::size_t>(result - 1)]);
    const float neutral = NeutralAmount(dest);
    for (const uint64_t number : cleared)
    {
        // Listed numbers start at 1, while cells use 0-based sources.
        const uint64_t s = number - 1;
        const auto write = [&](Role role, int64_t firstId, float value) {
            const int64_t cell = Cell(firstId, s, dest);
            if (firstId != -1 && Probe(role, cell))
                SetValue(static_cast<uint32_t>(cell), false, value);
        };
        // All four blocks return to their resting state, not just the amount, so a later
        // assignment doesn't inherit an old sidechain or a switched-off state. Blocks that aren't
        // bound are skipped by the lambda.
        write(kFirstAmount, firstAmountParam, neutral);
        write(kFirstActivated, firstActivatedParam, 1.0f);
        write(kFirstSidechain, firstSidechainParam, 0.0f);
        write(kFirstSidechainAmount, firstScAmountParam, neutral);
    }
    // Refreshes colours, bindings and flags after the writes.
    DisplayDest(static_cast<int64_t>(dest));
}

// Drops pointers to a component that is going away. nbSrcs and nbDests stay as they are: they
// define the cell grid, and the remaining entries carry their own index, so removing one doesn't
// shift the others.
void ModulationManager::onSmartComponentBeingDeleted(SmartComponent* component)
{
    const auto dest = std::find_if(dests.begin(), dests.end(), [component](const SModDest& e) {
        return e.widget == component || e.selectWidget == component;
    });
    if (dest != dests.end())
        dests.erase(dest);
    const auto title = std::find_if(srcs.begin(), srcs.end(), [component](const SModSrc& e) {
        return e.titleButton && static_cast<SmartComponent*>(e.titleButton) == component;
    });
    if (title != srcs.end())
        srcs.erase(title);
    const auto amount =
        std::find_if(srcs.begin(), srcs.end(), [component](const SModSrc& e) { return e.amountWidget == component; });
    // Losing only the amount widget keeps the entry, so the title button goes on working.
    if (amount != srcs.end())
        amount->amountWidget = nullptr;
}

// Collects components in a fixed order: source titles, destination widgets, then misc.
// AddSignalToTransfer numbers its inputs by this position. A source or misc has one group, while a
// destination matches if any of its three slots does.
std::vector<SmartComponent*> ModulationManager::GroupMembers(const std::vector<int32_t>& groups) const
{
    const auto in = [&groups](int32_t g) { return std::find(groups.begin(), groups.end(), g) != groups.end(); };
    std::vector<SmartComponent*> members;
    for (const auto& src : srcs)
        if (src.titleButton && in(src.srcGroup))
            members.push_back(src.titleButton);
    for (const auto& dest : dests)
        if (dest.widget && std::any_of(dest.destGroups.begin(), dest.destGroups.end(), in))
            members.push_back(dest.widget);
    for (const auto& misc : miscs)
        if (misc.component && in(misc.miscGroup))
            members.push_back(misc.component);
    return members;
}

// Gives the manager a slot that passes its call on to the named slot of each group member. An
// internal dispatcher does the fan-out, and its own slot is registered again on the manager under
// the new name.
void ModulationManager::AddSlotToTransfer(const std::string& name, const std::vector<int32_t>& groups,
                                          const std::string& slot, SlotType type)
{
    const char* kind = type == SlotType::String ? "SignalAllString" : type == SlotType::Int ? "SignalAllInt"
                                                                                             : "SignalAllVoid";
    internalDispatchers.push_back(
        std::make_unique<SignalDispatcher>(GetListenerName() + "_internal_dispatcher", kind, 0,
                                           std::vector<std::string>{}));
    // The raw pointer stays good when the vector grows, because only the owning unique_ptr moves
    // and not the dispatcher.
    SignalDispatcher* dispatcher = internalDispatchers.back().get();
    for (auto* member : GroupMembers(groups))
        dispatcher->RecordSlot(member, member->getName().toStdString(), slot);
    dispatcher->CheckAndRecordSlots();
    // The dispatcher registered its own slot under the kind's name.
    SSignalSlotEntry entry;
    if (!dispatcher->GetSlot(kind, entry))
        throw CException(GetListenerName() + ": transfer slot " + name + " has no dispatcher slot", __FILE__,
                         __LINE__);
    // An existing slot keeps its name and the new one is only logged. The dispatcher built above
    // remains owned but isn't reachable by this name.
    if (HasRegisteredSlot(name))
    {
        Log("slot " + name + " already registered");
        return;
    }
    // boost::any_cast needs the exact function type and throws otherwise, so each case must match
    // the signature that goes with the kind chosen above.
    switch (type)
    {
        case SlotType::Void:
            RegisterSlot<void()>(name, e_void_void, boost::any_cast<std::function<void()>>(entry.value));
            break;
        case SlotType::Int:
            RegisterSlot<void(int)>(name, e_void_int, boost::any_cast<std::function<void(int)>>(entry.value));
            break;
        case SlotType::String:
            RegisterSlot<void(const std::string&)>(
                name, e_void_string, boost::any_cast<std::function<void(const std::string&)>>(entry.value));
            break;
    }
}

// Merges one int signal from each group member into a single signal of the manager. A value runs
// from the member to a numbered dispatcher input, is combined with "Or" or "And", reaches the
// manager's slot of this name, and leaves through the signal of the same name.
void ModulationManager::AddSignalToTransfer(const std::string& name, const std::vector<int32_t>& groups,
                                            const std::string& signal, SlotType, const std::string& combine)
{
    const auto members = GroupMembers(groups);
    auto& transfer = transferSignals[name];
    if (!transfer)
        transfer = std::make_unique<boost::signals2::signal<void(int)>>();
    SSignalSlotEntry existing;
    if (GetSignal(name, existing))
        Log("signal " + name + " already registered");
    else
        RegisterSignal<void(int)>(name, e_void_int, transfer.get());
    // This slot has to exist before the dispatcher records it further down. It looks the signal up
    // by name on each call instead of holding a reference.
    if (!HasRegisteredSlot(name))
        RegisterSlot<void(int)>(name, e_void_int, [this, name](int value) {
            auto& target = transferSignals[name];
            if (!target)
                target = std::make_unique<boost::signals2::signal<void(int)>>();
            (*target)(value);
        });
    else
        Log("slot " + name + " already registered");
    internalDispatchers.push_back(std::make_unique<SignalDispatcher>(
        GetListenerName() + "_internal_dispatcher", combine, static_cast<int32_t>(members.size()),
        std::vector<std::string>{}));
    SignalDispatcher* dispatcher = internalDispatchers.back().get();
    dispatcher->RecordSlot(this, GetListenerName(), name);
    dispatcher->CheckAndRecordSlots();
    // One input per member: three members with "Or" connect to Or_0, Or_1 and Or_2, which is why
    // the dispatcher was given the member count.
    for (std::size_t i = 0; i < members.size(); ++i)
        SignalConnector(members[i], dispatcher).Connect(signal, combine + "_" + std::to_string(i));
}

// Appends to whatever attributes already holds, so Create can run it on the node and then on its
// style. nbDests and nbSrcs serve as the next free index, and the order of elements therefore
// decides which parameters they use. Other elements are ignored here.
void ModulationManager::AddAllSrcAndDst(xml_tools::Node* node, ModulationManagerAttributes& attributes,
                                        const std::string& name, SShared& shared)
{
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* child) {
        const std::string element = Xml::NodeName(child);
        if (element == "dest")
        {
            const uint64_t d = attributes.nbDests;
            const bool onlyOne = Xml::Bool(child, "only-one-src", shared, false);
            const auto groups = ReadDestGroups(child, name, shared);
            const auto selects = AttributeValues(child, "select", shared);
            // Selects are handed out to widgets in order and the rest get entries of their own.
            // With the title "A;B" and three selects, A takes the first, B the second, and the
            // third forms an entry without a widget.
            std::size_t nextSelect = 0;
            const auto findSelect = [&](const std::string& selectName) {
                auto* select = FindComponent(shared, selectName);
                if (!select)
                    throw CException(name + ": Component " + selectName + " not found.", __FILE__, __LINE__);
                return select;
            };
            for (const auto& titles : AttributeValues(child, "title", shared))
            {
                std::vector<std::string> widgetNames;
                SplitString(titles, widgetNames, ";");
                for (const auto& widgetName : widgetNames)
                {
                    auto* widget = FindComponent(shared, widgetName);
                    if (!widget)
                        throw CException(name + ": Component " + widgetName + " not found.", __FILE__, __LINE__);
                    auto* controlled = dynamic_cast<IViewControlled*>(widget);
                    if (!controlled)
                        throw CException(name + ": Component " + widgetName + " doesn't control a parameter.",
                                         __FILE__, __LINE__);
                    // A destination must be both a parameter view and a ModulationManagerDest,
                    // since later code rebinds its slots and toggles its assign mode.
                    auto* modDest = dynamic_cast<ModulationManagerDest*>(widget);
                    if (!modDest)
                        throw CException(name + ": Component " + widgetName +
                                             " doesn't have a parameter for modulation amount.",
                                         __FILE__, __LINE__);
                    modDest->SetDestIndex(d);
                    SModDest entry;
                    entry.destIndex = d;
                    entry.widget = widget;
                    entry.controlled = controlled;
                    entry.modDest = modDest;
                    entry.onlyOneSrc = onlyOne;
                    entry.destGroups = groups;
                    if (nextSelect < selects.size())
                        entry.selectWidget = findSelect(selects[nextSelect++]);
                    attributes.dests.push_back(entry);
                }
            }
            for (; nextSelect < selects.size(); ++nextSelect)
            {
                SModDest entry;
                entry.destIndex = d;
                entry.selectWidget = findSelect(selects[nextSelect]);
                attributes.dests.push_back(entry);
            }
            // Counted once per element, not per widget, so all widgets of one dest share an index,
            // and an element without any still reserves one.
            ++attributes.nbDests;
        }
        else if (element == "src")
        {
            const uint64_t s = attributes.nbSrcs;
            const int32_t scIndex = ReadInt(child, "sc-amount-param-index", shared);
            const int32_t group = ReadInt(child, "group", shared);
            const auto titles = AttributeValues(child, "title", shared);
            const auto amounts = AttributeValues(child, "amount", shared);
            const auto scAmounts = AttributeValues(child, "sc-amount", shared);
            const auto sidechains = AttributeValues(child, "sidechain", shared);
            const auto activateds = AttributeValues(child, "activated", shared);
            // The five lists are read side by side and the longest sets the number of entries. Two
            // titles and one amount give two entries with the same srcIndex, the second without an
            // amount widget.
            const std::size_t passes = std::max({titles.size(), amounts.size(), scAmounts.size(), sidechains.size(),
                                                 activateds.size()});
            // A list that is too short gives null, which later code accepts as "no widget". A name
            // that is given but can't be resolved is an error.
            const auto bound = [&](const std::vector<std::string>& list, std::size_t k,
                                   const char* label) -> IViewControlled* {
                if (k >= list.size())
                    return nullptr;
                auto* widget = FindComponent(shared, list[k]);
                if (!widget)
                    throw CException(name + label + list[k] + " not found.", __FILE__, __LINE__);
                auto* view = dynamic_cast<IViewControlled*>(widget);
                if (!view)
                    throw CException(name + label + list[k] + " doesn't control a parameter.", __FILE__, __LINE__);
                return view;
            };
            for (std::size_t k = 0; k < passes; ++k)
            {
                SModSrc entry;
                entry.srcIndex = s;
                entry.srcGroup = group;
                entry.scAmountParamIdx = scIndex;
                if (k < titles.size())
                {
                    auto* widget = FindComponent(shared, titles[k]);
                    if (!widget)
                        throw CException(name + ": src: Component " + titles[k] + " not found.", __FILE__, __LINE__);
                    entry.titleButton = dynamic_cast<ButtonControlled*>(widget);
                    if (!entry.titleButton)
                        throw CException(name + ": src: Component " + titles[k] + " not a buttoncontrolled.",
                                         __FILE__, __LINE__);
                }
                if (auto* amount = bound(amounts, k, ": Amount Component "))
                    entry.amountWidget = dynamic_cast<SmartComponent*>(amount);
                entry.scAmountWidget = bound(scAmounts, k, ": sc-amount Component ");
                entry.sidechainWidget = bound(sidechains, k, ": sidechain Component ");
                entry.activatedWidget = bound(activateds, k, ": activated Component ");
                attributes.srcs.push_back(entry);
            }
            ++attributes.nbSrcs;
        }
        else if (element == "misc")
        {
            const std::string title = Xml::RequiredText(child, "title", shared, "misc");
            // The text isn't used; the call makes group a required attribute, and the number is
            // read below.
            Xml::RequiredText(child, "group", shared, "misc");
            SModMisc entry;
            entry.miscGroup = ReadInt(child, "group", shared);
            entry.component = FindComponent(shared, title);
            if (!entry.component)
                throw CException(name + ": src: Component " + title + " not found.", __FILE__, __LINE__);
            attributes.miscs.push_back(entry);
        }
    });
}

// Builds the manager in a strict order: attributes, sources and destinations, the manager itself,
// then the transfer slots and signals that need its finished groups. The caller receives ownership
// of the result.
ISmartComponentListener* ModulationManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // A single parameter arrives in paramId instead of the list. It is copied over so that the
    // count check below sees it.
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    auto* style = UIBuilderUtils::GetPredefinedStyle(node, shared);

    ModulationManagerAttributes attributes;
    attributes.srcColorAssigned = ReadSourceColour(node, style, "src-color-assigned", shared);
    attributes.srcColorDefault = ReadSourceColour(node, style, "src-color-default", shared);
    // One configured colour is enough to turn colouring on; the other then stays at the
    // transparent default.
    attributes.useSrcColors =
        attributes.srcColorAssigned.getARGB() != kDefaultColour || attributes.srcColorDefault.getARGB() != kDefaultColour;
    if (ids.size() < 2)
        throw CException(name + ": ModulationManager requires at least 2 parameters: first mod amount and current mod src",
                         __FILE__, __LINE__);
    attributes.hoverOnSrc = ReadBool(node, style, "hover-on-src", shared);
    attributes.signalAssignedToDst = ReadBool(node, style, "signal-assigned-to-dst", shared);
    attributes.allowRmPopup = ReadBool(node, style, "allow-rm-popup", shared);

    AddAllSrcAndDst(node, attributes, name, shared);
    if (style)
    {
        // Indexes decide the order: an empty element of the node reserves one too.
        const auto nodeDestCount = attributes.nbDests;
        const auto nodeSrcCount = attributes.nbSrcs;
        AddAllSrcAndDst(style, attributes, name, shared);
        // Dests may come from the node or the style but not both: two in the node and one in the
        // style throws, while none in the node lets the style supply them.
        if (nodeDestCount > 0 && attributes.nbDests > nodeDestCount)
            throw CException(name + ": can't have dest nodes in the predefined-style if there are dests in the "
                                    "modulationmanager node. (the order would be ambiguous)",
                             __FILE__, __LINE__);
        if (nodeSrcCount > 0 && attributes.nbSrcs > nodeSrcCount)
            throw CException(name + ": can't have src nodes in the predefined-style if there are srcs in the "
                                    "modulationmanager node. (the order would be ambiguous)",
                             __FILE__, __LINE__);
    }

    // Held by a unique_ptr so that an exception while setting up transfers below still destroys
    // the manager.
    auto manager = std::make_unique<ModulationManager>(name, shared.generator, ids, record.paramNames, attributes);

    // Collected first so that slots are set up before signals whatever their order in the XML.
    // Both are taken from the node only, not from the style.
    std::vector<xml_tools::Node*> slotNodes;
    std::vector<xml_tools::Node*> signalNodes;
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* child) {
        const std::string element = Xml::NodeName(child);
        if (element == "slot")
            slotNodes.push_back(child);
        else if (element == "signal")
            signalNodes.push_back(child);
    });
    for (auto* child : slotNodes)
    {
        const std::string title = Xml::RequiredText(child, "title", shared, name);
        const std::string groups = Xml::RequiredText(child, "transfer-to-group", shared, title);
        const std::string slot = Xml::RequiredText(child, "slot", shared, name);
        const std::string type = Xml::RequiredText(child, "type", shared, name);
        SlotType slotType;
        if (type == "string")
            slotType = SlotType::String;
        else if (type == "int")
            slotType = SlotType::Int;
        else if (type == "void")
            slotType = SlotType::Void;
        else
            throw CException(name + ": slot \"type\" must be \"string\", \"int\" or \"void\".", __FILE__, __LINE__);
        manager->AddSlotToTransfer(title, ReadGroupList(groups, shared), slot, slotType);
    }
    for (auto* child : signalNodes)
    {
        const std::string title = Xml::RequiredText(child, "title", shared, name);
        const std::string groups = Xml::RequiredText(child, "from-group", shared, title);
        const std::string signal = Xml::RequiredText(child, "signal", shared, name);
        const std::string type = Xml::RequiredText(child, "type", shared, name);
        const std::string combine = Xml::RequiredText(child, "combine", shared, name);
        if (type != "int")
            throw CException(name + ": signal \"type\" only supports \"int\".", __FILE__, __LINE__);
        // The word is passed on as the dispatcher's kind and as the prefix of its input names, so
        // it must match exactly, including case.
        if (combine != "Or" && combine != "And")
            throw CException(name + ": signal \"combine\" method must be \"Or\" or \"And\".", __FILE__, __LINE__);
        manager->AddSignalToTransfer(title, ReadGroupList(groups, shared), signal, SlotType::Int, combine);
    }
    return manager.release();
}

}  // namespace Quarvin::JuceQuarvinLib
