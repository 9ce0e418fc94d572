/*
 * A button that opens a popup menu for the tips and writes three switch parameters: on, edit and
 * hover. The choice from the menu arrives asynchronously in OnChosen, which flips the switches or
 * asks for confirmation before it fires the "RemoveAll" signal. Separately it listens to another
 * button, found by name in InitAfterAllGUILoaded, and turns that button's enter, exit and click
 * events into the hover switch. The menu, the popup and the watched button can go away
 * independently, so callbacks test their pointers first.
 */
#include "UISpecial/Highlight/HighlightMenu.h"

#include "Widgets/MessagePopup.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
namespace Utils = UIBuilderUtils;
constexpr const char* kPopupName = "MessagePopup";
constexpr const char* kPopupMessageName = "MessagePopup Message";
}  // namespace

// The order follows the Role enum, because a Role serves as the position of its name. The static
// list exists before the base class that receives it is built.
const std::vector<std::string>& HighlightMenu::RoleNames()
{
    static const std::vector<std::string> names = {"highlight-on", "highlight-edit", "highlight-hover"};
    return names;
}

HighlightMenu::HighlightMenu(const std::string& name, bool toggleMode,
                             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                             const std::vector<std::string>& titles, std::string watched)
    : Button(name, toggleMode),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, titles),
      ISmartComponentListener(name),
      mWatchedName(std::move(watched))
{
    RegisterSignal("RemoveAll", DeclarativeUI::e_void_void, &mRemoveAll);
    for (std::size_t role = 0; role < kRoleCount; ++role)
        CheckRequiredParameter(name, role);
}

HighlightMenu::~HighlightMenu()
{
    // The watched button may live longer than this menu and would otherwise call a deleted
    // listener.
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
}

HighlightMenu* HighlightMenu::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SToggleAttributes toggle = GetToggleAttribute(node, shared);
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const std::string watched = Utils::GetMandatoryAttributeString(Utils::NodeName(node), "button", node,
                                                                   Utils::GetPredefinedStyle(node, shared), shared);
    // The single id is a fallback for an empty list of ids.
    std::vector<uint32_t> ids = record.paramIds;
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    auto menu = std::make_unique<HighlightMenu>(name, toggle.toggle, shared.generator, ids, record.paramNames, watched);
    menu->ReadAttributes(node, name, shared, record, false);
    menu->SetToggleAttributes(toggle);
    if (IsIconElement(node, shared))
        menu->SetButtonAttribute(GetIconAttribute(node, shared));
    return menu.release();
}

// The former button is released before the new search, so a repeated call does not leave a
// listener on it. A missing watched button is accepted and just means no hover; a missing popup
// throws.
void HighlightMenu::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    Button::InitAfterAllGUILoaded(root);
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
    mWatched = root != nullptr ? root->FindChild(mWatchedName, true) : nullptr;
    if (mWatched != nullptr)
        mWatched->AddListener(this);
    mPopup = root != nullptr ? dynamic_cast<MessagePopup*>(root->FindChild(kPopupName, true)) : nullptr;
    if (mPopup == nullptr)
        throw CException(std::string("Mandatory component ") + kPopupName + " not found", "InitAfterAllGUILoaded",
                         __LINE__);
}

// A missing controller or a non-finite value reads as 0, which counts as off, since a switch is on
// above 0.5.
float HighlightMenu::RoleValue(Role role)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdByName(role));
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

void HighlightMenu::Write(Role role, float value)
{
    if (GetParameterController(GetParamIdByName(role)) != nullptr)
        SetValue(GetParamIdByName(role), false, value);
}

// Built anew for each opening, so the ticks show the current parameter values.
juce::PopupMenu HighlightMenu::BuildMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    menu.addItem(kShowTips, "Show Tips", true, RoleValue(kOn) > 0.5f);
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, RoleValue(kEdit) > 0.5f);
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    return menu;
}

void HighlightMenu::mouseDown(const juce::MouseEvent& event)
{
    // Button::mouseDown already skips a disabled menu; the menu opens anyway.
    Button::mouseDown(event);
    juce::PopupMenu menu = BuildMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    // No modal loop: the choice arrives later, if the menu still exists.
    juce::Component::SafePointer<HighlightMenu> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int chosen) {
        if (self == nullptr)
            return;
        // The callback runs from the message loop, where no caller of this class could catch an
        // exception, so a failed write is logged here.
        try
        {
            self->OnChosen(chosen);
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "HighlightMenu: ", e.what());
        }
    });
}

// Both switches are read before anything is written. With tips and editing off, "Edit Tips" sets
// both to 1; choosing it again sets edit to 0 and leaves the tips on. JUCE passes 0 when the menu
// is dismissed, which ends in the default case.
void HighlightMenu::OnChosen(int chosen)
{
    const bool on = RoleValue(kOn) > 0.5f;
    const bool edit = RoleValue(kEdit) > 0.5f;
    switch (chosen)
    {
        case kShowTips: Write(kOn, on ? 0.0f : 1.0f); break;
        case kEditTips:
            Write(kEdit, edit ? 0.0f : 1.0f);
            // Editing switches the tips on.
            if (!edit)
                Write(kOn, 1.0f);
            break;
        case kRemoveAll: AskRemoveAll(); break;
        default: break;
    }
}

void HighlightMenu::AskRemoveAll()
{
    if (mPopup == nullptr)
        return;
    // The popup is found by a common name and may hold the content of an earlier question, so it
    // is cleared before it is filled.
    mPopup->Reset();
    mPopup->SetTitle("Remove Tips");
    if (SmartComponent* message = mPopup->FindChild(kPopupMessageName, true))
        message->SetMultiline(true);
    mPopup->SetMessage("Are you sure you want to remove all Sound Design Tips from this preset ?");
    juce::Component::SafePointer<HighlightMenu> self(this);
    // Nothing is removed here: "Ok" fires the signal and whatever is connected does the work. The
    // popup can outlast this menu, hence the guarded pointer.
    mPopup->SetButton(
        0, "Ok",
        [self] {
            if (self != nullptr)
                self->mRemoveAll();
            return true;
        },
        true, true);
    mPopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mPopup->OpenComponent({});
}

// Writes the switch and also sends the value as an integer, if something has asked for that
// signal; a click changes the switch without sending it.
void HighlightMenu::SetHover(float value)
{
    Write(kHover, value);
    if (mDiscreteValueChanged)
        (*mDiscreteValueChanged)(static_cast<int>(value));
}

void HighlightMenu::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // After a click, hover follows the on switch: with tips on it stays at 1, with tips off it
    // drops to 0 although the mouse is still over the button.
    if (component != nullptr && component == mWatched)
        Write(kHover, RoleValue(kOn));
}

void HighlightMenu::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mWatched)
        SetHover(1.0f);
}

void HighlightMenu::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mWatched)
        SetHover(0.0f);
}

// Forgetting the button here keeps the destructor and InitAfterAllGUILoaded from calling
// RemoveListener on a deleted component.
void HighlightMenu::onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component != nullptr && component == mWatched)
        mWatched = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
