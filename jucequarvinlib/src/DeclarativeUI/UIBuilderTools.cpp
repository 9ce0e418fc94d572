// Operations that the editor runs on a built interface by component name:
// the about box, the search bar, the sound store's panels, the debug window
// and the listeners that watch every named component.
#include "DeclarativeUI/UIBuilder.h"

#include "DeclarativeUI/BuilderWidgets.h"
#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/IStorePanels.h"
#include "DeclarativeUI/RootViews.h"
#include "Widgets/TextBox.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

void UIBuilder::OpenAboutBox()
{
    const auto it = mShared.namedComponents.find("AboutPanel");
    if (it != mShared.namedComponents.end())
        if (auto* panel = dynamic_cast<AboutPanel*>(it->second))
        {
            panel->OpenComponent({});
            return;
        }
    // Reached when no component has that name and also when the one that has it is not an
    // AboutPanel, so the message covers both cases.
    CLog::Log("gui", CLog::kError, "UIBuilder:", __LINE__, " [ OpenAboutBox ] ", "No component called AboutPanel");
}

void UIBuilder::FocusSearchBar()
{
    const auto it = mShared.namedComponents.find("searchbar");
    if (it == mShared.namedComponents.end())
    {
        CLog::Log("gui", CLog::kError, "UIBuilder:", __LINE__, " [ FocusSearchBar ] ",
                  "No component called searchbar");
        return;
    }
    // The preset browser's search bar is a text box; any other component of
    // that name is left alone.
    auto* box = dynamic_cast<TextBox*>(it->second);
    if (box == nullptr)
        return;
    // Runs before the checks below, so the box takes the focus state even when it is disabled or
    // hidden.
    box->SetFocusState(true);
    juce::TextEditor& editor = box->GetEditor();
    // A focus already inside the box (its editor) stays where it is.
    if (box->isEnabled() && !box->hasKeyboardFocus(true) && box->isShowing())
    {
        // JUCE expects a component to be showing when it grabs the keyboard focus, hence the
        // isShowing test above. Passing false moves the caret without selecting; the selectAll
        // below runs whether or not the focus moved.
        editor.moveCaretToEnd(false);
        editor.grabKeyboardFocus();
    }
    editor.selectAll();
}

void UIBuilder::CloseSoundStorePanels()
{
    const auto it = mShared.namedComponents.find("Sound Store");
    if (it == mShared.namedComponents.end())
        return;
    // A missing component or one without the store interface is passed over silently, unlike the
    // about box, which logs an error.
    if (auto* store = dynamic_cast<IStorePanels*>(it->second))
        store->RequestClose();
}

void UIBuilder::OpenDebugWindow()
{
    if (mDebugWindow)
        return;
    mDebugWindow = std::make_unique<Debug::DebugWindow>(true);
    mDebugWindow->onClose = [this] { CloseDebugWindow(true); };
    mDebugWindow->setBounds(100, 100, 500, 500);
    mDebugWindow->setUsingNativeTitleBar(true);
    mDebugWindow->setVisible(true);
    // The listener is the controller inside the window, so it must be detached from the components
    // before the window is destroyed; CloseDebugWindow keeps that order.
    SetDebugListener(&mDebugWindow->GetController());
}

void UIBuilder::CloseDebugWindow(bool fromItsCloseButton)
{
    if (mDebugListener)
    {
        for (auto& [name, component] : mShared.namedComponents)
        {
            component->RemoveListener(mDebugListener);
            component->SetDebugInspection(false);
        }
        mDebugListener = nullptr;
    }
    // From its own close button the window goes once that call has returned.
    if (fromItsCloseButton && mDebugWindow)
    {
        mDebugWindow->setVisible(false);
        // The lambda does nothing; its capture keeps the window alive until the message loop has
        // handled and dropped it. A shared_ptr is used because callAsync takes a std::function,
        // which must be copyable. The move leaves mDebugWindow null, so the reset below has
        // nothing to delete and ToggleDebugWindow can open a new window at once.
        juce::MessageManager::callAsync([window = std::shared_ptr<Debug::DebugWindow>(std::move(mDebugWindow))] {});
    }
    mDebugWindow.reset();
}

void UIBuilder::ToggleDebugWindow()
{
    if (mDebugWindow)
        CloseDebugWindow(false);
    else
        OpenDebugWindow();
}

void UIBuilder::SetDebugListener(ISmartComponentListener* listener)
{
    // Setting the same listener again changes nothing, so it does not reach components named since
    // the first call.
    if (listener == mDebugListener)
        return;
    // The old listener is taken off while mDebugListener still points to it. Inspection goes off
    // everywhere, so a null listener leaves it off.
    for (auto& [name, component] : mShared.namedComponents)
    {
        if (mDebugListener)
            component->RemoveListener(mDebugListener);
        component->SetDebugInspection(false);
    }
    mDebugListener = listener;
    if (!listener)
        return;
    // The controller gets its view before it is attached to any component. Without a base view the
    // root stands in, and a component that is not a BaseView gives null.
    if (auto* controller = dynamic_cast<Debug::DebugController*>(listener))
        controller->SetOwnerView(dynamic_cast<BaseView*>(mBaseView ? mBaseView : mRoot));
    for (auto& [name, component] : mShared.namedComponents)
    {
        component->AddListener(listener);
        component->SetDebugInspection(true);
    }
}

void UIBuilder::SetComponentsListener(ISmartComponentListener* listener)
{
    if (listener == mComponentsListener)
        return;
    // Handled apart from the debug listener, so both can watch the same components; null only
    // detaches the current one.
    if (mComponentsListener)
        for (auto& [name, component] : mShared.namedComponents)
            component->RemoveListener(mComponentsListener);
    mComponentsListener = listener;
    if (listener)
        for (auto& [name, component] : mShared.namedComponents)
            component->AddListener(listener);
}

void UIBuilder::BuildColorSelector()
{
    mColorSelector.reset();
    auto selector = std::make_unique<JuceQuarvinLib::ColorSelector>();
    selector->SetEntries({{0xFFFF0000u, "MyColor"}}, 0);
    selector->setVisible(true);
    // The content belongs to the selector itself, so the window must not delete it; false keeps
    // the window from resizing to fit it.
    selector->setContentNonOwned(&selector->GetColourSelector(), false);
    selector->setResizable(true, true);
    selector->setSize(400, 200);
    // Set after setSize, because resizing a JUCE window lays out its content again. At 400 by 200
    // the content becomes 400 by 400, twice the window's height.
    selector->GetColourSelector().setBounds(selector->GetColourSelector().getX(), selector->GetColourSelector().getY(),
                                           selector->getWidth(), selector->getHeight() * 2);
    selector->SelectEntry();
    mColorSelector = std::move(selector);
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
