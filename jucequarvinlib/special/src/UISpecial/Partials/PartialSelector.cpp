/*
 * Keeps a list of selectable items in step with a block of parameters and gives each item a look
 * derived from their values. The parameter list is positional: the last active item's number comes
 * first, then one "on" value per item, then optional groups of "off" and "exclusive" values. A
 * selection goes through SetLastActive into the parameters, and a parameter change comes back
 * through UpdateViewFromModel. Both hover changes and parameter changes end in UpdateItemStatus,
 * which reads the values afresh, picks the look, announces it and redraws. Blinking runs beside
 * this on a timer that swaps pictures for a while and then restores the normal look.
 */
#include "UISpecial/Partials/PartialSelector.h"
#include "UISpecial/Support/Guarded.h"

#include "UIActions/Animation/ComponentFlasher.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace PartialSelectorModel
{
// The tests run in order of precedence, so being last active hides every other state, and being on
// hides disabled and hover. lastActive counts from one, which leaves 0 for none: item 4 is active
// when it is 5.
Look LookOf(int index, int lastActive, float on, float exclusive, float off, bool exclusiveActive, bool hovered)
{
    if (lastActive - 1 == index)
        return Look::kActive;
    if (on != 0.0f)
        return Look::kSelected;
    // An item that is exclusive itself is never greyed out. The others are, either by their own
    // off value or because some item is exclusive.
    if (exclusive == 0.0f && (off != 0.0f || exclusiveActive))
        return Look::kDisabled;
    return hovered ? Look::kHover : Look::kDefault;
}

int StatusOf(Look look)
{
    switch (look)
    {
        case Look::kActive: return kLastActive;
        case Look::kSelected: return kSelected;
        case Look::kHover: return kHovered;
        // Disabled and default items both report kNormal, so listeners of the status signal cannot
        // tell them apart.
        default: return kNormal;
    }
}

// Normalizes a zero-based index for a discrete parameter whose step 0 means none. With 13 steps,
// index 2 gives 3 / 12 = 0.25, index 11 gives 1 and index -1 gives 0. Fewer than two steps would
// divide by zero or less, hence the early 0.
float LastActiveValue(int k, int count)
{
    if (count - 1 <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(k + 1) / static_cast<float>(count - 1), 0.0f, 1.0f);
}

bool BlinkShowsActive(int counter, int period)
{
    // The counter drops by one period per tick, so the remainder alternates. From 800 with period
    // 200 the ticks show inactive, active, inactive, active; from 900 with period 300 they begin
    // and end with active.
    return period > 0 && counter % (2 * period) != 0;
}
}  // namespace PartialSelectorModel

namespace Look = PartialSelectorModel;

namespace
{
// Items take a background colour through their own colour slot.
void SetItemBackground(SmartComponent& item, juce::Colour colour)
{
    SSignalSlotEntry entry;
    // The cast names the exact function type stored in the slot; boost::any_cast throws if it
    // differs. An item without the slot keeps its background. Passing true keeps the alpha in the
    // text, so transparent colours stay transparent.
    if (item.GetSlot("SetBackgroundColor", entry))
        boost::any_cast<const std::function<void(const std::string&)>&>(entry.value)(
            colour.toDisplayString(true).toStdString());
}
}  // namespace

// A negative item count becomes 0 here, before it is converted to an unsigned size for the offsets
// and saved colours below.
PartialSelector::PartialSelector(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, int partials, const SPartialSelectorLooks& looks)
    : SCList(name, true), IViewControlled(generator, ids, this), mIds(ids), mPartials(std::max(partials, 0)),
      mLooks(looks)
{
    setWantsKeyboardFocus(false);
    RegisterSlot<void(const std::string&, int)>("PartialSelect_LastActive", e_void_string_int,
                                                [this](const std::string&, int index) { SetLastActive(index); });
    // The second argument is ignored, because the status is worked out from the parameters and not
    // taken from the sender.
    RegisterSlot<void(int, int)>("PartialSelect_UpdateItemStatus", e_void_int_int,
                                 [this](int index, int) { UpdateItemStatus(index); });
    RegisterSlot<void()>("PartialSelect_SendAllStatus", e_void_void, [this] {
        for (int i = 0; i < mPartials; ++i)
            UpdateItemStatus(i);
    });
    RegisterSlot<void(int)>("PartialSelect_Blink", e_void_int, [this](int index) { Blink(index, 800, 200); });
    RegisterSlot<void()>("PartialSelect_BlinkActive", e_void_void, [this] { BlinkActive(); });
    RegisterSignal("PartialSelect_ItemStatus", e_void_int_int, &mItemStatus);
    RegisterSignal("PartialSelect_LastActiveSignal", e_void_int, &mLastActiveSignal);
    // With 12 items, position 0 is the last active number, 1 to 12 are the on values, 13 to 24 the
    // off values and 25 to 36 the exclusive ones. Code that indexes mIds depends on this order.
    mOffStart = static_cast<std::size_t>(mPartials) + 1;
    mExclusiveStart = 2 * static_cast<std::size_t>(mPartials) + 1;
    if (mLooks.useAlphas)
    {
        // One entry per item, filled once the children exist; UpdateItemStatus checks these sizes
        // before reading them.
        mSavedForeground.assign(static_cast<std::size_t>(mPartials), juce::Colour(0u));
        mSavedBackground.assign(static_cast<std::size_t>(mPartials), juce::Colour(0u));
    }
}

PartialSelector::~PartialSelector()
{
    // Stopped first, so that no tick runs while the members are being destroyed.
    stopTimer();
    mItemStatus.disconnect_all_slots();
    mLastActiveSignal.disconnect_all_slots();
}

// Builds the list from its XML node and style. The caller takes ownership of the returned pointer.
PartialSelector* PartialSelector::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto text = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : std::string();
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::ParseBool(Utils::AttributeText(found), Utils::NodeName(node), attribute) : fallback;
    };
    SPartialSelectorLooks looks;
    // The mere presence of the image path switches the whole list from colours to pictures; only
    // the chosen kind of attributes is read afterwards.
    looks.useImages = Utils::GetAttribute("partial-img-path", node, style) != nullptr;
    int partials = 12;
    if (const auto* count = Utils::GetAttribute("nb-partial", node, style))
    {
        const std::string digits = Utils::AttributeText(count);
        partials = 0;
        for (char c : digits)
        {
            // Reading stops at the first character that is not a digit, so "12px" gives 12 and
            // text without leading digits gives 0. The size test ends the loop before the
            // multiplication could overflow an int. The default of 12 holds only when the
            // attribute is absent.
            if (c < '0' || c > '9' || partials > 100000)
                break;
            partials = partials * 10 + (c - '0');
        }
    }
    looks.useAlphas = flag("uses-alphas", false);
    if (looks.useImages)
    {
        looks.folder = text("partial-img-path");
        looks.defaultSuffix = text("partial-default-img");
        // The default suffix is required because the selected, disabled and active suffixes fall
        // back to it.
        if (Utils::GetAttribute("partial-default-img", node, style) == nullptr)
            throw CException("Partial Editor - Missing default image suffix",
                             "jucequarvinlib/src/widgets/PartialSelector", __LINE__);
        const auto suffix = [&](const char* attribute) {
            return Utils::GetAttribute(attribute, node, style) ? text(attribute) : looks.defaultSuffix;
        };
        looks.selectedSuffix = suffix("partial-selected-img");
        looks.disabledSuffix = suffix("partial-disabled-img");
        looks.activeSuffix = suffix("partial-active-img");
    }
    else
    {
        const SStyleContext context = StyleAttributes::StyleContextOf(shared);
        const auto colour = [&](const char* attribute) {
            const auto* found = Utils::GetAttribute(attribute, node, style);
            return found ? AColour::GetColourFromAttribute(found, context) : juce::Colour(0u);
        };
        looks.defaultColour = colour("partial-default-color");
        looks.hoverColour = colour("partial-hover-color");
        looks.selectedColour = colour("partial-selected-color");
        looks.activeColour = colour("partial-active-color");
    }
    std::vector<uint32_t> ids = record.paramIds;
    // The single parameter must sit at the front, since position 0 is read as the last active
    // number. It is not inserted again if it already leads the list.
    if (record.paramId != kNoParam && (ids.empty() || ids.front() != record.paramId))
        ids.insert(ids.begin(), record.paramId);
    // Held by a unique_ptr while the remaining flags are parsed, so an exception there doesn't
    // leak the component.
    auto selector = std::make_unique<PartialSelector>(name, shared.generator, ids, partials, looks);
    selector->SetAllowEmptySelection(flag("allow-empty-selection", true));
    selector->SetAllowMultipleSelection(flag("allow-multiple-selection", true));
    // The attribute's sense is inverted: true, also the default, passes 0 and false passes 1.
    selector->SetFollowLast(flag("multi-select-order", true) ? 0 : 1);
    // Has to be set before the children are loaded, because the flasher is created at that point.
    selector->mLooks.flash = flag("flash-partial", false);
    return selector.release();
}

// A position past the list, a missing controller and a non-finite value all read as 0, so optional
// groups can be absent without special handling by the callers.
float PartialSelector::ValueAt(std::size_t position)
{
    if (position >= mIds.size())
        return 0.0f;
    IParameterController* controller = GetParameterController(mIds[position]);
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

// Counts from one and returns 0 for none or for a missing parameter. Callers subtract 1, and the
// resulting -1 is ignored by UpdateItemStatus and Blink.
int PartialSelector::LastActive()
{
    IParameterController* controller = mIds.empty() ? nullptr : GetParameterController(mIds.front());
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

std::string PartialSelector::ImageName(int index, const std::string& suffix) const
{
    // Picture files are numbered from one: index 0 loads the file whose name starts with 1.
    return mLooks.folder + "/" + std::to_string(index + 1) + suffix + ".png";
}

// Recomputes one item's look from the current parameter values. Indices outside the items or the
// configured count are ignored, so callers may pass -1.
void PartialSelector::UpdateItemStatus(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= GetItemCount() || index >= mPartials)
        return;
    SmartComponent* item = GetItem(static_cast<std::size_t>(index));
    if (item == nullptr)
        return;
    const auto i = static_cast<std::size_t>(index);
    const int lastActive = LastActive();
    const float on = ValueAt(1 + i);
    const float exclusive = mIds.size() > mExclusiveStart ? ValueAt(mExclusiveStart + i) : 0.0f;
    const float off = mIds.size() > mOffStart ? ValueAt(mOffStart + i) : 0.0f;
    // Strips what the active look adds, because an item that was active before still carries its
    // gradient and foreground.
    if (mLooks.useAlphas && lastActive - 1 != index)
    {
        item->SetGradients(false, false);
        item->SetForegroundColour(juce::Colour(0x00FFFFFFu));
    }
    // Hover is asked of the item itself at this moment, so no hover flag has to be kept in step.
    // The first Look is the namespace alias, the second the enum.
    const Look::Look look =
        Look::LookOf(index, lastActive, on, exclusive, off, mExclusiveActive, item->isMouseOver(false));
    juce::Colour colour = mLooks.defaultColour;
    std::string suffix = mLooks.defaultSuffix;
    switch (look)
    {
        case Look::Look::kActive:
            // With alphas the active look comes from the item's saved foreground and a gradient
            // made from it, while the background stays at the default colour.
            if (mLooks.useAlphas && i < mSavedForeground.size())
            {
                item->SetForegroundColour(mSavedForeground[i]);
                item->mBackgroundGradient = ActiveGradient(mSavedForeground[i]);
                item->SetGradients(false, true);
            }
            else
            {
                colour = mLooks.activeColour;
                suffix = mLooks.activeSuffix;
            }
            break;
        case Look::Look::kSelected:
            colour = mLooks.useAlphas && i < mSavedBackground.size() ? mSavedBackground[i] : mLooks.selectedColour;
            suffix = mLooks.selectedSuffix;
            break;
        // Only the picture changes here; in colour mode a disabled item looks like a default one.
        // Hover is the reverse: it has a colour but no picture of its own.
        case Look::Look::kDisabled: suffix = mLooks.disabledSuffix; break;
        case Look::Look::kHover: colour = mLooks.hoverColour; break;
        case Look::Look::kDefault: break;
    }
    // Sent on every refresh, even if the look is the same as before, so listeners must accept
    // repeats.
    mItemStatus(index, Look::StatusOf(look));
    if (mLooks.useImages)
        item->LoadImage("bg-image", ImageName(index, suffix), true);
    else
        SetItemBackground(*item, colour);
    item->repaint();
}

// Writes a selection to the parameters. A negative index passes the check and stores 0, meaning
// none, while an index past the last item is dropped before anything is sent.
void PartialSelector::SetLastActive(int index)
{
    if (index >= mPartials)
        return;
    mLastActiveSignal(index);
    if (!mIds.empty())
    {
        IParameterController* controller = GetParameterController(mIds.front());
        const int count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
        SetValue(mIds.front(), true, Look::LastActiveValue(index, count));
    }
    // The on values mirror the list's selection as it stands now, so the list must have applied
    // the click already. The loop ends early when fewer parameters are bound than there are items.
    const auto& selection = GetSelection();
    for (int j = 0; j < mPartials && static_cast<std::size_t>(1 + j) < mIds.size(); ++j)
    {
        const bool selected = std::find(selection.begin(), selection.end(), j) != selection.end();
        SetValue(mIds[static_cast<std::size_t>(1 + j)], true, selected ? 1.0f : 0.0f);
    }
}

void PartialSelector::UpdateViewFromModel(uint32_t paramId)
{
    const auto found = std::find(mIds.begin(), mIds.end(), paramId);
    if (paramId == kNoParam || found == mIds.end())
        return;
    const auto position = static_cast<std::size_t>(found - mIds.begin());
    // The parameter's position tells how far a change reaches: the first refreshes the item it now
    // names, an on value refreshes its own item, and an off or exclusive value refreshes all of
    // them.
    if (position == 0)
        UpdateItemStatus(LastActive() - 1);
    else if (position <= static_cast<std::size_t>(mPartials))
        UpdateItemStatus(static_cast<int>(position) - 1);
    else
    {
        // Recounted from all items, because one exclusive item changes how the others look. Only a
        // value of exactly 1 raises the flag, and it must be final before the items are refreshed.
        mExclusiveActive = false;
        for (int i = 0; i < mPartials && mIds.size() > mExclusiveStart; ++i)
            mExclusiveActive = mExclusiveActive || ValueAt(mExclusiveStart + static_cast<std::size_t>(i)) == 1.0f;
        for (int i = 0; i < mPartials; ++i)
            UpdateItemStatus(i);
    }
    repaint();
}

// Makes a vertical gradient at three quarters of the colour's alpha: 200 becomes 150, and 255
// becomes 191.
ADrawable::SGradient PartialSelector::ActiveGradient(juce::Colour colour)
{
    ADrawable::SGradient gradient;
    gradient.x0 = 0.0f;
    gradient.y0 = 0.0f;
    gradient.x1 = 0.0f;
    gradient.y1 = 1.0f;
    const int alpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.75)));
    gradient.colour = colour.withAlpha(static_cast<juce::uint8>(alpha));
    gradient.size = 1.0f;
    gradient.invertHover = false;
    gradient.mirror = false;
    gradient.radial = false;
    return gradient;
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    // The original colours must be saved before the foreground is made transparent, since the
    // active and selected looks are restored from them. The loop is bounded by both counts, as
    // there may be more items than saved entries.
    if (mLooks.useAlphas)
        for (std::size_t i = 0; i < GetItemCount() && i < static_cast<std::size_t>(mPartials); ++i)
            if (SmartComponent* item = GetItem(i))
            {
                mSavedForeground[i] = juce::Colour(item->GetForegroundColour());
                mSavedBackground[i] = juce::Colour(item->GetBackgroundColour());
                item->SetForegroundColour(juce::Colour(0x00FFFFFFu));
            }
    if (mLooks.flash)
    {
        ComponentFlasherAttributes attributes(20, 100, 200);
        attributes.flashColour = juce::Colour(0xFFFFFFFFu);
        attributes.intensity = 1.0f;
        mFlasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), attributes);
        for (std::size_t i = 0; i < GetItemCount(); ++i)
            if (SmartComponent* item = GetItem(i))
                mFlasher->AddComponent(item, ComponentFlasher::kBackground, juce::Colour(0x00FFFFFFu));
    }
}

void PartialSelector::InitAfterAllGUILoaded(SmartComponent*)
{
    // The page shows what the parameters hold: building it edits none.
    const int k = LastActive() - 1;
    SetSelectedIndex(k, false);
    // With no active item k is -1, which passes this test, so listeners are told about none as
    // well.
    if (k < mPartials)
        mLastActiveSignal(k);
    for (int i = 0; i < mPartials; ++i)
        UpdateItemStatus(i);
}

// Redraws the entered item so that it can pick up the hover look. The list's current item is
// skipped and keeps the look it has.
void PartialSelector::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::onSmartComponentMouseEnter(component, event);
    for (std::size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i) == component && static_cast<int>(i) != GetCurrentIndex())
            UpdateItemStatus(static_cast<int>(i));
}

// Leaving goes through the same refresh, where the hover test is made again.
void PartialSelector::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& event)
{
    SCList::onSmartComponentMouseExit(component, event);
    for (std::size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i) == component && static_cast<int>(i) != GetCurrentIndex())
            UpdateItemStatus(static_cast<int>(i));
}

void PartialSelector::Blink(int index, int milliseconds, int period)
{
    if (index < 0 || index >= static_cast<int>(mBlink.size()) || static_cast<std::size_t>(index) >= GetItemCount())
        return;
    // Holds the time left in milliseconds, so blinking an item again restarts its countdown.
    mBlink[static_cast<std::size_t>(index)] = milliseconds;
    // A running timer keeps its period, since all items share it. A blink of 900 asked for during
    // a 200 period therefore counts 900, 700, 500, 300, 100, with five changes instead of three.
    if (!isTimerRunning())
        startTimer(period);
}

void PartialSelector::BlinkActive()
{
    Blink(LastActive() - 1, 900, 300);
}

void PartialSelector::timerCallback()
{
    Guarded("PartialSelector", getName().toStdString(), "timerCallback", [&] {
        // The counters are reduced by the timer's real interval and not by the period the caller
        // of Blink asked for.
        const int period = getTimerInterval();
        bool blinking = false;
        for (std::size_t i = 0; i < mBlink.size(); ++i)
        {
            if (i >= GetItemCount())
                break;
            int& counter = mBlink[i];
            // A finished or idle item gets its normal look back. The counter may have gone below
            // zero when the time was no multiple of the period.
            if (counter <= 0)
            {
                UpdateItemStatus(static_cast<int>(i));
                continue;
            }
            blinking = true;
            SmartComponent* item = GetItem(i);
            if (item != nullptr)
            {
                if (mFlasher)
                    mFlasher->FlashComponent(item);
                // In colour mode the pictures are left alone, and the blink shows only through the
                // flasher, if there is one.
                if (mLooks.useImages)
                    item->LoadImage("bg-image",
                                    ImageName(static_cast<int>(i), Look::BlinkShowsActive(counter, period)
                                                                       ? mLooks.activeSuffix
                                                                       : mLooks.disabledSuffix),
                                    true);
                item->repaint();
            }
            counter -= period;
        }
        // The timer runs one tick past the last countdown. For 800 and 200, four ticks draw the
        // blink and the fifth finds 0, restores the look above and stops.
        if (!blinking)
            stopTimer();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Special
