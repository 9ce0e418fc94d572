#include "Widgets/TopLevel.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// The panel over the parent: painted with its fill colour, reports clicks at
// mouse down.
class PopupTransparentPanel : public OpenGLRenderedSmartComponent
{
public:
    using OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent;
    void paint(juce::Graphics& g) override { g.fillAll(mFill); }
    void mouseDown(const juce::MouseEvent& event) override
    {
        SmartComponent::mouseDown(event);
        // Listeners hear of the click at once, not at the release.
        SmartComponent::mouseUp(event);
    }
    void mouseUp(const juce::MouseEvent&) override {}
    juce::Colour mFill{0x00FFFFFFu};
};

}  // namespace

ATopLevelComponent::ATopLevelComponent(const std::string& name, uint8_t flags)
    : OpenGLRenderedSmartComponent(name),
      ISmartComponentListener(name),
      mFlags(flags),
      mPanel(std::make_unique<PopupTransparentPanel>(name + "_TransparentPanel"))
{
    mPanel->AddListener(this);
}

ATopLevelComponent::~ATopLevelComponent()
{
    if (mParentComponent != nullptr)
    {
        mParentComponent->RemoveListener(this);
        mParentComponent->removeChildComponent(mPanel.get());
    }
    mPanel->RemoveListener(this);
    DisconnectAllIncoming();
}

SmartComponent* ATopLevelComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto popup = std::make_unique<ATopLevelComponent>(name, kCenterOnOpening);
    popup->ReadTopLevelAttributes(node, shared);
    return popup.release();
}

void ATopLevelComponent::ReadTopLevelAttributes(xml_tools::Node* node, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    const std::pair<const char*, uint8_t> kFlags[] = {{"close-on-click", kCloseOnClick},
                                                      {"close-on-escape", kCloseOnEscape},
                                                      {"darkening-parent", kDarkenParent},
                                                      {"center-on-opening", kCenterOnOpening}};
    for (const auto& [attribute, bit] : kFlags)
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
        {
            if (xml_tools::GetBoolAttributeWithConstants(found, context, shared.numericConstants))
                mFlags = static_cast<uint8_t>(mFlags | bit);
            else
                mFlags = static_cast<uint8_t>(mFlags & ~bit);
        }
    if ((mFlags & kDarkenParent) != 0)
        if (const auto* colour = Utils::GetAttribute("darkening-color", node, style))
            mDarkening = AColour::ParseColour(Utils::AttributeText(colour));
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
    {
        mParentComponent = nullptr;
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         "widgets/ATopLevelComponent", 50);
    }
    mParentComponent = parent;
    parent->AddListener(this);
    parent->addChildComponent(mPanel.get(), -1);
    mPanel->RegisterOpenGLUseInRoot();
}

void ATopLevelComponent::Centre()
{
    if (mParentComponent == nullptr)
        return;
    setTopLeftPosition(mParentComponent->getWidth() / 2 - getWidth() / 2,
                       mParentComponent->getHeight() / 2 - getHeight() / 2);
    mPanel->setBounds(mPanel->getX(), mPanel->getY(), mParentComponent->getWidth(), mParentComponent->getHeight());
}

void ATopLevelComponent::OpenComponent(const std::string& text)
{
    if (mParentComponent == nullptr)
        return;
    mPanel->setBounds(mPanel->getX(), mPanel->getY(), mParentComponent->getWidth(), mParentComponent->getHeight());
    auto& panel = static_cast<PopupTransparentPanel&>(*mPanel);
    const juce::Colour fill = (mFlags & kDarkenParent) != 0 ? mDarkening : juce::Colour(0x00FFFFFFu);
    if (panel.mFill != fill)
    {
        panel.mFill = fill;
        panel.repaint();
    }
    mPanel->setVisible(true);
    SmartComponent::OpenComponent(text);
    if ((mFlags & kCenterOnOpening) != 0)
        Centre();
    mPanel->toFront(false);
    toFront(false);
    setAlwaysOnTop(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void ATopLevelComponent::CloseComponent(const std::string& text)
{
    mPanel->setVisible(false);
    setAlwaysOnTop(false);
    SmartComponent::CloseComponent(text);
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && !mods.isCommandDown() && (mFlags & kCloseOnEscape) != 0)
    {
        CloseComponent({});
        return true;
    }
    return false;
}

void ATopLevelComponent::UpdateLayout()
{
    OpenGLRenderedSmartComponent::UpdateLayout();
    // An open popup is opened again: panel, colour, centring and focus follow.
    if (isShowing())
        OpenComponent({});
    else if ((mFlags & kCenterOnOpening) != 0 && mParentComponent != nullptr)
        Centre();
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != mPanel.get())
        return;
    CLog::Log("gui", CLog::kInfo, "Click on transparent panel ", mPanel->getName().toStdString());
    if ((mFlags & kCloseOnClick) != 0)
        CloseComponent({});
}

void ATopLevelComponent::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mParentComponent)
        mParentComponent = nullptr;
}

void ATopLevelComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component == mParentComponent && component != nullptr && (mFlags & kCenterOnOpening) != 0)
        Centre();
}

// ---- Window -----------------------------------------------------------------------------

AWindow::AWindow(const std::string& name, const std::string& title)
    : ATopLevelComponent(name, kCloseOnClick | kCloseOnEscape | kDarkenParent | kCenterOnOpening), mTitle(title)
{
    mClose.onClick = [this] { CloseComponent({}); };
    addAndMakeVisible(mClose);
}

SmartComponent* AWindow::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto* title = Utils::GetAttribute("window-title", node, style);
    if (title == nullptr)
        throw CException("Attribute (window-title) required not defined for " + name, __FILE__, __LINE__);
    auto window = std::make_unique<AWindow>(name, ReplaceConstants(Utils::AttributeText(title), shared.stringConstants));
    window->ReadTopLevelAttributes(node, shared);
    return window.release();
}

void AWindow::resized()
{
    ATopLevelComponent::resized();
    mClose.setBounds(getWidth() - mTitleBarHeight, 0, mTitleBarHeight, mTitleBarHeight);
}

void AWindow::paint(juce::Graphics& g)
{
    const uint32_t background = GetBackgroundColour();
    g.fillAll(background == kColourNotSet ? juce::Colour(0xFF27272Du) : juce::Colour(background));
    g.setColour(juce::Colour(0xFF1B1D22u));
    g.fillRect(0, 0, getWidth(), mTitleBarHeight);
    if (mSeparator)
    {
        g.setColour(juce::Colour(0xFF2E9BFFu));
        g.fillRect(0, mTitleBarHeight - 1, getWidth(), 1);
    }
    g.setColour(juce::Colour(0xFFE8ECF4u));
    g.setFont(juce::Font(13.0f));
    g.drawText(juce::String::fromUTF8(mTitle.c_str()), 8, 0, getWidth() - mTitleBarHeight - 8, mTitleBarHeight,
               juce::Justification::centredLeft, true);
}

}  // namespace Quarvin::JuceQuarvinLib
