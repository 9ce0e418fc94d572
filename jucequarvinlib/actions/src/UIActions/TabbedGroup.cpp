/*
 * Shows one tab of a group at a time. Clicks, mouse entry and slots all end in SelectTabBase,
 * which releases the other buttons, closes their pages, opens the chosen ones and then sends the
 * signals. A group with a single tab works as an on/off toggle instead, between that tab's pages
 * and an optional off component. The parameter-bound class treats the parameter as the authority:
 * requests by index are written to it before the tab is selected, and its value decides when the
 * view is refreshed. Tabs hold plain pointers, which are dropped as soon as a listened component
 * is deleted.
 */
#include "UIActions/TabbedGroup.h"

#include "UIActions/ActionSupport.h"
#include "UIActions/TabMaths.h"

#include "CException.h"
#include "CLog.h"
#include "Widgets/Button.h"
#include "actions/ActionXml.h"
#include "math/SaturatingCast.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using namespace DeclarativeUI;

TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("SwitchVisible", e_void_int, &mSwitchVisible);
    RegisterSignal("SwitchVisibleByClick", e_void_int, &mSwitchVisibleByClick);
    RegisterSignal("ChangeFinished", e_void_void, &mChangeFinished);
    RegisterSignal("ChangeFinishedForComponent", e_void_int, &mChangeFinishedForComponent);

    const std::string where = "TabbedGroup " + name;
    // Opens every button and page without touching toggle states, so the group shows several pages
    // until the next selection closes the others.
    RegisterSlot<void()>("AllVisible", e_void_void, Actions::Guarded<void()>(where, [this] {
                             for (const auto& tab : mTabs)
                             {
                                 if (tab.button)
                                     tab.button->OpenComponent({});
                                 for (auto* page : tab.pages)
                                     page->OpenComponent({});
                             }
                         }));
    // SelectTab is virtual: TabbedGroupControlled ignores the index given here and selects from
    // its parameter. The same holds for SetPrevious and ResetActive.
    RegisterSlot<void(int)>("SetActive", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int index) { SelectTab(index, false); }));
    RegisterSlot<void(int)>("HidePage", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int index) { HidePage(index); }));
    RegisterSlot<void(int)>("ShowPage", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int index) { ShowPage(index); }));
    RegisterSlot<void()>("SetPrevious", e_void_void, Actions::Guarded<void()>(where, [this] {
                             if (mPreviousIndex == -1)
                                 return;
                             const int32_t previous = mPreviousIndex;
                             SelectTab(previous, false);
                             // The selection just made records the tab it left as the previous
                             // one. Clearing that afterwards makes a second SetPrevious do nothing
                             // until another selection has happened, instead of jumping back and
                             // forth.
                             mPreviousIndex = -1;
                         }));
    RegisterSlot<void()>("ResetActive", e_void_void,
                         Actions::Guarded<void()>(where, [this] { SelectTab(0, false); }));
}

TabbedGroup::~TabbedGroup()
{
    // The slots capture this, so they are disconnected before the members they use are destroyed.
    DisconnectAllIncoming();
}

void TabbedGroup::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    mSelectOnMouseEntry = WrapperLib::ActionXml::Bool(node, "select-on-mouse-entry", shared, false);
    mSetActiveOnShow = WrapperLib::ActionXml::Bool(node, "set-active-on-show", shared, true);
    // Clamped before the cast, so that a number too large for 32 bits, such as 5000000000, becomes
    // INT32_MAX rather than wrapping to an unrelated index.
    if (const auto text = WrapperLib::ActionXml::RawText(node, "all-off-idx"))
        mAllOffIdx = static_cast<int32_t>(
            std::clamp<long long>(WrapperLib::ActionXml::LeadingInteger(*text), INT32_MIN, INT32_MAX));
}

void TabbedGroup::Listen(SmartComponent* component)
{
    if (component)
        component->AddListener(this);
}

void TabbedGroup::AddConnection(Button* button, std::vector<SmartComponent*> pages, SmartComponent* offComponent)
{
    mTabs.push_back({button, std::move(pages)});
    const int32_t index = static_cast<int32_t>(mTabs.size()) - 1;
    const std::string where = "TabbedGroup " + GetName();
    RegisterSlot<void()>("HidePage_" + std::to_string(index), e_void_void,
                         Actions::Guarded<void()>(where, [this, index] { HidePage(index); }));
    // ActivatePage is virtual and called when the slot fires, so in a parameter-bound group the
    // same slot also writes the parameter.
    auto select = Actions::Guarded<void()>(where, [this, index] { ActivatePage(index); });
    RegisterSlot<void()>("SetActivePage_" + std::to_string(index), e_void_void, select);
    // The first tab added starts selected and open and later ones start closed, so the group is
    // consistent before anything has been selected.
    const bool first = index == 0;
    if (button)
    {
        RegisterSlot<void()>("SetActivePage_" + button->getName().toStdString(), e_void_void, select);
        Listen(button);
        button->SetToggleState(first);
    }
    for (auto* page : mTabs.back().pages)
    {
        Listen(page);
        page->OpenOrClose(first ? 1 : 0);
    }
    // An off component makes the group a two-state toggle, which relies on there being exactly one
    // tab; a further connection is therefore refused.
    if (mOffComponent)
        throw CException("Cannot add another connection when using a tabbed group controlled by one toggle for component " +
                             GetName(),
                         __FILE__, __LINE__);
    if (offComponent)
    {
        mOffComponent = offComponent;
        Listen(offComponent);
        RegisterSlot<void()>("HidePage_1", e_void_void, Actions::Guarded<void()>(where, [this] { HidePage(1); }));
        RegisterSlot<void()>("SetActivePage_1", e_void_void,
                             Actions::Guarded<void()>(where, [this] { ActivatePage(1); }));
    }
}

void TabbedGroup::SelectTab(int32_t index, bool byClick)
{
    SelectTabBase(index, byClick);
}

void TabbedGroup::ActivatePage(int32_t index)
{
    SelectTab(index, false);
}

// Counts nested runs of SelectTabBase, since opening a page or sending a signal can lead to
// another selection. Eight levels may be open at once; the ninth is refused and logged, which ends
// a cycle of tabs selecting one another before it exhausts the stack.
TabbedGroup::SelectDepth::SelectDepth(TabbedGroup& group) : mGroup(group)
{
    constexpr int32_t kMaxSelectDepth = 8;
    if (mGroup.mSelectDepth >= kMaxSelectDepth)
    {
        CLog::Log("gui", CLog::kError, "Tabbed button group ", mGroup.GetName(),
                  ": its tabs select one another without end; the last selection is kept");
        return;
    }
    mEntered = true;
    ++mGroup.mSelectDepth;
}

TabbedGroup::SelectDepth::~SelectDepth()
{
    // A refused guard never raised the counter, so it must not lower it either.
    if (mEntered)
        --mGroup.mSelectDepth;
}

void TabbedGroup::SelectTabBase(int32_t index, bool byClick)
{
    const SelectDepth depth(*this);
    if (!depth.Entered())
        return;
    if (mTabs.size() == 1)
    {
        // With one tab the index is a state: 0 turns the toggle off and shows the off component,
        // anything above 0 turns it on. This matches a two-valued parameter, whose indices are 0
        // and 1.
        SetToggleTabState(index > 0);
        return;
    }
    if (!HasTab(index))
    {
        CLog::Log("gui", CLog::kError, "Idx ", index, " not valid for tabbed button group ", GetName());
        return;
    }
    const auto& selected = mTabs[static_cast<std::size_t>(index)];
    for (std::size_t j = 0; j < mTabs.size(); ++j)
    {
        if (static_cast<int32_t>(j) == index)
            continue;
        auto& tab = mTabs[j];
        if (tab.button)
        {
            // The tab being left is recognised by its pressed button, so this has to be read
            // before the button is released. A tab without a button is never remembered as the
            // previous one.
            if (tab.button->GetToggleState())
                mPreviousIndex = static_cast<int32_t>(j);
            tab.button->SetToggleState(false);
        }
        // A page that the selected tab also uses stays open, which spares it a close directly
        // followed by an open.
        for (auto* page : tab.pages)
            if (std::find(selected.pages.begin(), selected.pages.end(), page) == selected.pages.end())
                page->CloseComponent({});
    }
    if (selected.button)
        selected.button->SetToggleState(true);
    for (auto* page : selected.pages)
        page->OpenComponent({});
    // The signals follow once buttons and pages are in their final state. A click sends its own
    // signal first and then the two that every completed selection of a group with several tabs
    // sends.
    if (byClick)
        mSwitchVisibleByClick(index);
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
}

void TabbedGroup::OnTabButtonActivated(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (!button)
        return;
    // The button has already changed its own state by now, so the toggle simply follows it.
    if (mTabs.size() == 1)
    {
        SetToggleTabState(button->GetToggleState());
        return;
    }
    for (std::size_t i = 0; i < mTabs.size(); ++i)
        if (mTabs[i].button == button)
        {
            // Without an all-off index, clicking the selected tab keeps it: its button has just
            // gone off, and SelectTabBase switches it on again. With mAllOffIdx at 0, clicking the
            // selected tab 2 releases its button and selects tab 0.
            const bool keep = mAllOffIdx == -1 || button->GetToggleState();
            SelectTabBase(keep ? static_cast<int32_t>(i) : mAllOffIdx, true);
        }
}

void TabbedGroup::SetToggleTabState(bool on)
{
    if (mOffComponent)
        mOffComponent->OpenOrClose(on ? 0 : 1);
    if (!mTabs.empty())
    {
        auto& tab = mTabs.front();
        if (tab.button)
            tab.button->SetToggleState(on);
        for (auto* page : tab.pages)
            page->OpenOrClose(on ? 1 : 0);
    }
    // Only the toggle form sends ChangeFinished; groups with several tabs send
    // ChangeFinishedForComponent with the index.
    mChangeFinished();
}

void TabbedGroup::SelectDefaultComponent(SmartComponent* component)
{
    if (mTabs.size() == 1)
    {
        // Any component other than the off component counts as on. The set-active-on-show
        // attribute is not consulted for a single tab.
        SetToggleTabState(component != mOffComponent);
        return;
    }
    if (!mSetActiveOnShow)
        return;
    for (std::size_t i = 0; i < mTabs.size(); ++i)
    {
        const auto& pages = mTabs[i].pages;
        // The search does not stop at the first match, so a page shared by several tabs selects
        // each in turn and the last of them stays selected.
        if (std::find(pages.begin(), pages.end(), component) != pages.end())
            SelectTabBase(static_cast<int32_t>(i), false);
    }
}

// Changes visibility only: toggle states, the remembered previous tab and the signals are left
// alone, so a hidden tab can still be the selected one.
void TabbedGroup::OpenOrCloseTab(int32_t index, bool open, const char* operation)
{
    if (!HasTab(index))
    {
        // The misspelling is the text users search their logs for.
        CLog::Log("gui", CLog::kError, "TabbedGroup:", __LINE__, " [ ", operation,
                  " ] Inavlid index for TabbedGroup::", operation, " \n[LOG] ## inIdx = ", index,
                  "\n[LOG] ## mName = ", GetName());
        return;
    }
    const auto& tab = mTabs[static_cast<std::size_t>(index)];
    if (tab.button)
        open ? tab.button->OpenComponent({}) : tab.button->CloseComponent({});
    for (auto* page : tab.pages)
        open ? page->OpenComponent({}) : page->CloseComponent({});
}

void TabbedGroup::HidePage(int32_t index)
{
    OpenOrCloseTab(index, false, "HidePage");
}

void TabbedGroup::ShowPage(int32_t index)
{
    OpenOrCloseTab(index, true, "ShowPage");
}

bool TabbedGroup::HasTabWithSeveralPages() const
{
    return std::any_of(mTabs.begin(), mTabs.end(), [](const Tab& tab) { return tab.pages.size() > 1; });
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks and mouse entry exclude each other. If both acted, entering a button and then
    // clicking it would activate the tab twice.
    if (mSelectOnMouseEntry)
        return;
    // The group listens to its pages as well as its buttons, so clicks on a page arrive here too
    // and have to be filtered out.
    const bool isTabButton =
        std::any_of(mTabs.begin(), mTabs.end(), [component](const Tab& tab) { return tab.button == component; });
    if (!isTabButton)
        return;
    // A failing selection is logged here instead of letting the exception escape into the mouse
    // event handling.
    try
    {
        OnTabButtonActivated(component);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[TabbedGroup ", GetName(), "] ", error.what());
    }
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mSelectOnMouseEntry)
        return;
    try
    {
        OnTabButtonActivated(component);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[TabbedGroup ", GetName(), "] ", error.what());
    }
}

void TabbedGroup::onSmartComponentBeingDeleted(SmartComponent*)
{
    // Any listened component going means the tree is being torn down.
    mOffComponent = nullptr;
    // The tabs hold raw pointers, so all of them are forgotten at once; a later selection then
    // finds no tab instead of a deleted component.
    mTabs.clear();
}

// ---- Bound to a parameter ---------------------------------------------------------

TabbedGroupControlled::TabbedGroupControlled(const std::string& name, IParameterControllerGenerator* generator,
                                             uint32_t paramId)
    : TabbedGroup(name), IViewControlled(generator, paramId, nullptr), mParamId(paramId)
{
    const std::string where = "TabbedGroupControlled " + name;
    RegisterSlot<void(int)>("ActivateParameter", e_void_int, Actions::Guarded<void(int)>(where, [this](int index) {
                                // The tab is selected only when the parameter accepted the index,
                                // so the view cannot show a tab the parameter does not stand for.
                                if (WriteIndex(index))
                                    SelectTabBase(index, false);
                            }));
    // One slot per value: a parameter of thousands of values gets the first ones.
    constexpr int32_t kMaxIndexSlots = 1024;
    const int32_t count = std::min(Controller()->GetNbDiscreteValues(), kMaxIndexSlots);
    for (int32_t k = 0; k < count; ++k)
        RegisterSlot<void()>("ActivateParameterIdx_" + std::to_string(k), e_void_void,
                             Actions::Guarded<void()>(where, [this, k] { ActivatePage(k); }));
    RegisterSlot<void()>("ResetParameter", e_void_void, Actions::Guarded<void()>(where, [this] {
                             // The default is written first and the index read back from the
                             // parameter, so the selected tab reflects what was really stored.
                             WriteValue(Controller()->GetDefaultValue());
                             SelectTabBase(Controller()->GetDiscreteIndex(), false);
                         }));
    RegisterSlot<void()>("RefreshParameter", e_void_void, Actions::Guarded<void()>(where, [this] {
                             SelectTabBase(Controller()->GetDiscreteIndex(), false);
                         }));
}

TabbedGroupControlled::~TabbedGroupControlled()
{
    // Repeated from the base destructor on purpose: by the time that one runs, this class's part
    // of the object, which the slots registered here use, is already gone.
    DisconnectAllIncoming();
}

IParameterController* TabbedGroupControlled::Controller()
{
    return GetParameterController(mParamId);
}

void TabbedGroupControlled::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    TabbedGroup::ReadAttributes(node, shared);
    mNoChangeAfterInit = WrapperLib::ActionXml::Bool(node, "no-change-after-init", shared, false);
}

int32_t TabbedGroupControlled::IndexFromParameter()
{
    auto* controller = Controller();
    return Tabs::IndexFromValue(controller->GetValue(), controller->GetNbDiscreteValues());
}

void TabbedGroupControlled::WriteValue(float value)
{
    // BeginEdit and EndEdit bracket the write so that it forms one complete edit gesture.
    auto* controller = Controller();
    controller->BeginEdit();
    SetValueOnAll(true, value);
    controller->EndEdit();
}

bool TabbedGroupControlled::WriteIndex(int32_t index)
{
    const int32_t count = Controller()->GetNbDiscreteValues();
    // The upper bound applies only when the parameter reports a positive number of values. With 5
    // values, index 5 is refused and index 2 is written as 0.5; with none reported, any
    // non-negative index is accepted and written as 0.
    if (index < 0 || (count > 0 && index >= count))
    {
        CLog::Log("gui", CLog::kError, "Idx ", index, " not valid for the parameter of tabbed group ", GetName(),
                  " (", count, " values)");
        return false;
    }
    WriteValue(Tabs::ValueOfIndex(index, count));
    return true;
}

// A page asked for by name or number goes through the parameter, as a click
// does: selecting from the old value would drop the request.
void TabbedGroupControlled::ActivatePage(int32_t index)
{
    if (WriteIndex(index))
        SelectTabBase(index, false);
}

// Both arguments are ignored, because the parameter alone decides which tab is shown. To reach a
// particular index, use ActivatePage, which writes the parameter first.
void TabbedGroupControlled::SelectTab(int32_t, bool)
{
    if (!IsFrozen())
        SelectTabFromParameter();
}

void TabbedGroupControlled::SelectTabFromParameter()
{
    // Checked here as well as in SelectTab, since UpdateViewFromModel comes straight to this
    // function.
    if (!IsFrozen())
        SelectTabBase(IndexFromParameter(), false);
}

void TabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    try
    {
        SelectTabFromParameter();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[TabbedGroupControlled ", GetName(), "] ", error.what());
    }
}

void TabbedGroupControlled::OnTabButtonActivated(SmartComponent* component)
{
    // The base class settles the buttons and pages first, and the code below reads the resulting
    // toggle states to choose what to write. Writing first could let the parameter's own update
    // change those states in between.
    TabbedGroup::OnTabButtonActivated(component);
    auto* button = dynamic_cast<Button*>(component);
    if (mTabs.size() == 1)
    {
        // A toggle stores its button's state at the ends of the range, 1.0 for on and 0.0 for off.
        if (mTabs.front().button)
            WriteValue(mTabs.front().button->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    if (!button)
        return;
    for (std::size_t i = 0; i < mTabs.size(); ++i)
        if (mTabs[i].button == button)
        {
            // Same choice as in the base class, and the answer still agrees after its selection: a
            // kept tab has its button on again, and one released in favour of mAllOffIdx still has
            // it off.
            const bool keep = mAllOffIdx == -1 || button->GetToggleState();
            WriteIndex(keep ? static_cast<int32_t>(i) : mAllOffIdx);
        }
}

void TabbedGroupControlled::onAllGUILoaded()
{
    // Tells listeners the starting index once the whole interface exists. This sends only the
    // signal; no page or button is changed here.
    mSwitchVisible(IndexFromParameter());
    mInitialised = true;
}

void TabbedGroupControlled::CheckConsistency()
{
    // The item names, as the parameter's description lists them.
    const std::size_t itemCount = Controller()->GetItemList().size();
    // A single tab stands for two states, on and off, and so needs two items. Otherwise each tab
    // needs an item of its own: three tabs with a parameter of four items throw.
    if (mTabs.size() == 1)
    {
        if (itemCount != 2)
            throw CException("Parameter used for tabbed group '" + GetName() +
                                 "' with 2 elements should have 2 items instead of " + std::to_string(itemCount),
                             __FILE__, __LINE__);
        return;
    }
    if (itemCount != mTabs.size())
        throw CException("There is not as many parameter id as buttons in the tabbed group '" + GetName() +
                             "'. comp: " + std::to_string(mTabs.size()) + " param: " + std::to_string(itemCount),
                         __FILE__, __LINE__);
}

}  // namespace Quarvin::JuceQuarvinLib
