#include "UISpecial/Blur/WindowBlur.h"

#include "Widgets/TopLevel.h"

#include "CLog.h"

#include <exception>
#include <typeinfo>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
void CollectPages(juce::Component& component, std::vector<BlurableComponent*>& pages)
{
    // The class is final, so its exact type is enough; this walks the whole
    // editor, where a failed dynamic_cast per component is dear.
    if (typeid(component) == typeid(BlurableComponent))
        pages.push_back(static_cast<BlurableComponent*>(&component));
    for (auto* child : component.getChildren())
        if (child != nullptr)
            CollectPages(*child, pages);
}
}  // namespace

int WindowBlur::AttachAll(juce::Component& root)
{
    std::vector<BlurableComponent*> pages;
    CollectPages(root, pages);
    int count = 0;
    for (BlurableComponent* page : pages)
    {
        juce::Component* parent = page->getParentComponent();
        if (parent == nullptr)
            continue;
        for (auto* sibling : parent->getChildren())
            if (dynamic_cast<ATopLevelComponent*>(sibling) != nullptr)
            {
                // Owned by the components it joins: it ends with either.
                new WindowBlur(*sibling, *page);
                ++count;
            }
    }
    return count;
}

WindowBlur::WindowBlur(juce::Component& window, BlurableComponent& page) : mWindow(&window), mPage(&page)
{
    window.addComponentListener(this);
    page.addComponentListener(this);
    if (window.isVisible())
        Follow(true);
}

WindowBlur::~WindowBlur()
{
    if (mWindow != nullptr)
        mWindow->removeComponentListener(this);
    if (mPage != nullptr)
        mPage->removeComponentListener(this);
}

void WindowBlur::Follow(bool shown)
{
    if (mPage == nullptr)
        return;
    try
    {
        mPage->SetBlur(shown ? kMode : BlurableComponent::kOff, kAmount);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "WindowBlur ", mPage->getName().toStdString(), ": ", e.what());
    }
}

void WindowBlur::componentVisibilityChanged(juce::Component& component)
{
    if (&component == mWindow.getComponent())
        Follow(component.isVisible());
}

void WindowBlur::componentBeingDeleted(juce::Component&)
{
    // Either side going ends the watch; the other may be going too (a
    // whole interface), so neither is touched further.
    delete this;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
