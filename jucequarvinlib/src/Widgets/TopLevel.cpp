/*
 * Runs popups that lie over a parent component, and a window built on them with a title strip and
 * a close button. Opening shows a panel that covers the parent and catches its clicks, raises the
 * popup above it, and keeps the component that opened it reachable; closing undoes this.
 * UpdateAfterChildrenLoading must have found the parent first, or opening does nothing. Escape
 * arrives either through the popup's own keyPressed or through a key listener that follows the
 * focus inside it, and both paths pick the front popup by a shared opening count. The flags read
 * from the XML decide which clicks and keys close a popup.
 */
#include "Widgets/TopLevel.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <functional>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// The panel over the parent: painted with its fill colour, reports clicks at
// mouse down. It leaves a hole over an opener nested in the parent (which
// cannot be raised above it): the opener shows through and takes its clicks.
class PopupTransparentPanel : public OpenGLRenderedSmartComponent
{
public:
    using OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent;
    void paint(juce::Graphics& g) override
    {
        // Excluding an empty rectangle leaves the clip as it was, so without a hole the whole
        // panel is filled.
        g.excludeClipRegion(HoleBounds());
        g.fillAll(mFill);
    }
    // A point in the hole is not the panel's, so JUCE offers it to what lies beneath. Everywhere
    // else the panel takes the mouse, even when its fill is fully transparent.
    bool hitTest(int x, int y) override { return !HoleBounds().contains(x, y); }
    // Worked out anew for each paint and hit test, so the hole follows an opener that moves. It is
    // empty when there is no opener or the opener is not on screen.
    juce::Rectangle<int> HoleBounds() const
    {
        juce::Component* hole = mHole.getComponent();
        if (hole == nullptr || !hole->isShowing())
            return {};
        // Converts from the opener's coordinates to the panel's: an opener at 20,30 in a page at
        // 100,50 gives a hole at 120,80 when the panel starts at the parent's origin.
        return getLocalArea(hole, hole->getLocalBounds());
    }
    void SetHole(juce::Component* hole)
    {
        if (mHole.getComponent() == hole)
            return;
        mHole = hole;
        repaint();
    }
    void mouseDown(const juce::MouseEvent& event) override
    {
        SmartComponent::mouseDown(event);
        // Listeners hear of the click at once, not at the release.
        SmartComponent::mouseUp(event);
    }
    // The press has already run the base class's release handling; running it again here would
    // report one click twice.
    void mouseUp(const juce::MouseEvent&) override {}
    juce::Colour mFill{0x00FFFFFFu};
    // Turns null by itself when the opener is deleted, and HoleBounds then gives an empty hole.
    juce::Component::SafePointer<juce::Component> mHole;
};

}  // namespace

ATopLevelComponent::ATopLevelComponent(const std::string& name, uint8_t flags)
    : OpenGLRenderedSmartComponent(name),
      ISmartComponentListener(name),
      mFlags(flags),
      mPanel(std::make_unique<PopupTransparentPanel>(name + "_TransparentPanel"))
{
    mPanel->AddListener(this);
    // Focus changes are told for the whole desktop, so globalFocusChanged has to sort out the ones
    // inside this popup.
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

ATopLevelComponent::~ATopLevelComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    StopListeningToFocused();
    // The parent is null when it was never found or was deleted first (see
    // onSmartComponentBeingDeleted); it must not be touched then.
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
    // Centring is on from the start and goes only when the XML sets "center-on-opening" to false.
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
    // An attribute found in neither the node nor its style leaves its bit as the constructor set
    // it; one that is present sets or clears it.
    for (const auto& [attribute, bit] : kFlags)
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
        {
            if (xml_tools::GetBoolAttributeWithConstants(found, context, shared.numericConstants))
                mFlags = static_cast<uint8_t>(mFlags | bit);
            else
                mFlags = static_cast<uint8_t>(mFlags & ~bit);
        }
    // Only the name is kept. The component is looked up at each opening, so it need not exist yet
    // while the XML is read.
    if (const auto* opener = Utils::GetAttribute("opener", node, style))
        mOpenerName = std::string(Utils::AttributeText(opener));
    // Must follow the loop above, which settles kDarkenParent: without that flag the colour is not
    // even read.
    if ((mFlags & kDarkenParent) != 0)
        if (const auto* colour = Utils::GetAttribute("darkening-color", node, style))
            mDarkening = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared));
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    // The cast gives null both for a missing parent and for one of another type, so either ends in
    // the exception.
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
    {
        mParentComponent = nullptr;
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         "widgets/ATopLevelComponent", 50);
    }
    mParentComponent = parent;
    parent->AddListener(this);
    // Added as a sibling of the popup, in front (-1) but not made visible: OpenComponent shows it.
    parent->addChildComponent(mPanel.get(), -1);
    mPanel->RegisterOpenGLUseInRoot();
}

void ATopLevelComponent::Centre()
{
    if (mParentComponent == nullptr)
        return;
    // Each half is rounded down on its own: a parent 800 wide and a popup 301 wide give 400 - 150
    // = 250. A popup larger than its parent gets a negative position and sticks out evenly on both
    // sides.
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
    // Without darkening the fill has zero alpha: the panel cannot be seen but still catches the
    // clicks.
    const juce::Colour fill = (mFlags & kDarkenParent) != 0 ? mDarkening : juce::Colour(0x00FFFFFFu);
    if (panel.mFill != fill)
    {
        panel.mFill = fill;
        panel.repaint();
    }
    mPanel->setVisible(true);
    SmartComponent::OpenComponent(text);
    // Done after the base class has opened the popup, and before the stacking below, which does
    // not depend on the position.
    if ((mFlags & kCenterOnOpening) != 0)
        Centre();
    // The panel goes first and the popup second, so the popup ends above it. The false keeps
    // toFront from taking the keyboard focus, which is asked for further down.
    mPanel->toFront(false);
    toFront(false);
    setAlwaysOnTop(true);
    setWantsKeyboardFocus(true);
    // One count for all popups: a higher number means opened later. CloseFrontOnEscape and
    // FrontEscapeClosable compare these numbers to find the popup in front.
    static uint64_t sOpenings = 0;
    mOpenedOrder = ++sOpenings;
    SmartComponent* opener = mOpenerName.empty() ? nullptr : mParentComponent->FindChild(mOpenerName, true);
    // An opener that is the popup itself or lies inside it is already above the panel and needs no
    // help.
    if (opener != nullptr && opener != this && !isParentOf(opener))
    {
        // Stacking order counts among siblings only, so a deeper opener cannot be raised over the
        // panel and gets a hole instead.
        if (opener->getParentComponent() != mParentComponent)
            panel.SetHole(opener);
        else
        {
            // UpdateLayout opens an open popup again. The same opener is then already raised, and
            // saving its state a second time would record the raised place as the one to return
            // to.
            if (mOpener.getComponent() != opener)
            {
                RestoreOpener();
                mOpenerWasOnTop = opener->isAlwaysOnTop();
                mOpenerNextAbove = nullptr;
                // The sibling just above marks the old place; it is null when the opener was the
                // topmost child.
                if (juce::Component* parent = opener->getParentComponent())
                    mOpenerNextAbove = parent->getChildComponent(parent->getIndexOfChildComponent(opener) + 1);
            }
            mOpener = opener;
            // The popup is always on top, and JUCE keeps such components above ordinary siblings,
            // so the opener must become one too before toFront can put it over the popup.
            opener->setAlwaysOnTop(true);
            opener->toFront(false);
        }
    }
    // JUCE can give the keyboard focus only to a component that is on screen.
    if (isShowing())
        grabKeyboardFocus();
    // When a menu that opened the popup closes, the window's keys go back to
    // what held them as the menu opened (under the popup): the popup is made
    // that, so that its first Escape closes it.
    if (juce::ComponentPeer* peer = getPeer(); peer != nullptr && hasKeyboardFocus(false))
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

// Closes the hole and puts a raised opener back. The members are cleared before use, so a second
// call, or one with nothing raised, changes no component.
void ATopLevelComponent::RestoreOpener()
{
    static_cast<PopupTransparentPanel&>(*mPanel).SetHole(nullptr);
    juce::Component* opener = mOpener.getComponent();
    juce::Component* above = mOpenerNextAbove.getComponent();
    mOpener = nullptr;
    mOpenerNextAbove = nullptr;
    if (opener == nullptr)
        return;
    opener->setAlwaysOnTop(mOpenerWasOnTop);
    // With children A, opener, B the saved sibling is B, and the opener goes back right behind it.
    // A sibling is used rather than an index because others may have been added or removed
    // meanwhile. If B is gone or has another parent, the opener stays where it is.
    if (above != nullptr && above != opener && above->getParentComponent() == opener->getParentComponent())
        opener->toBehind(above);
}

void ATopLevelComponent::CloseComponent(const std::string& text)
{
    RestoreOpener();
    mPanel->setVisible(false);
    mPanel->setAlwaysOnTop(false);
    setAlwaysOnTop(false);
    SmartComponent::CloseComponent(text);
}

bool ATopLevelComponent::IsEscapeKey(const juce::KeyPress& key) const
{
    // Only a bare Escape counts: with Shift, Ctrl, Alt or Command it is left to others, as it is
    // when the popup lacks kCloseOnEscape.
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
           !mods.isAltDown() && !mods.isCommandDown() && (mFlags & kCloseOnEscape) != 0;
}

namespace
{
// A showing layer of the popup's own, not of a popup inside it.
IEscapeLayer* ShowingEscapeLayer(juce::Component& popup)
{
    // Goes depth first, testing a child before its own children. A hidden child or a nested popup
    // is skipped with everything inside it.
    for (juce::Component* child : popup.getChildren())
    {
        if (!child->isShowing() || dynamic_cast<ATopLevelComponent*>(child) != nullptr)
            continue;
        if (auto* layer = dynamic_cast<IEscapeLayer*>(child))
            return layer;
        if (IEscapeLayer* inner = ShowingEscapeLayer(*child))
            return inner;
    }
    return nullptr;
}
} // namespace

void ATopLevelComponent::CloseFrontOnEscape()
{
    // A popup opened after this one over it (a question over a window that
    // kept the keys) goes first: the window stays under it. One opened
    // elsewhere in the editor is not this window's to close.
    ATopLevelComponent* front = this;
    // The search covers the whole window, so the result is taken only if it opened later and lies
    // inside this popup or under a parent that also holds this one. If this popup is number 3, a
    // question beside it with number 5 closes first, while one with number 2 does not.
    if (juce::Component* top = getTopLevelComponent())
        if (ATopLevelComponent* later = FrontEscapeClosable(*top);
            later != nullptr && later->mOpenedOrder > mOpenedOrder &&
            (isParentOf(later) ||
             (later->getParentComponent() != nullptr && later->getParentComponent()->isParentOf(this))))
            front = later;
    // One Escape closes one thing: a layer showing inside the front popup goes before the popup
    // itself.
    if (IEscapeLayer* layer = ShowingEscapeLayer(*front))
        layer->CloseOnEscape();
    else
        front->CloseComponent({});
}

// Reached when the popup has the focus or the focused child let the key pass. False hands the key
// on to the parent.
bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    if (!IsEscapeKey(key))
        return false;
    CloseFrontOnEscape();
    return true;
}

// JUCE asks a component's key listeners before the component itself, so Escape closes the popup
// even when the focused child, such as a text editor, would use the key.
bool ATopLevelComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // A key listener runs inside the host's key handling: nothing may escape.
    try
    {
        // The listener stays on the focused component until the focus moves, so the popup may no
        // longer be showing when a key comes.
        if (!isShowing() || !IsEscapeKey(key))
            return false;
        CloseFrontOnEscape();
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "Closing ", getName().toStdString(), " on Escape failed: ", error.what());
    }
    return false;
}

// Keeps the rule that the popup listens to at most one component, the one in mListenedTo.
void ATopLevelComponent::StopListeningToFocused()
{
    if (mListenedTo != nullptr)
        mListenedTo->removeKeyListener(this);
    mListenedTo = nullptr;
}

void ATopLevelComponent::globalFocusChanged(juce::Component* focused)
{
    // Told from JUCE's focus handling: nothing may escape.
    try
    {
        // The old listener goes first, even if the new focus turns out not to concern this popup.
        StopListeningToFocused();
        // With the focus on the popup itself, keys reach keyPressed directly and no listener is
        // needed.
        if (focused == nullptr || focused == this || !isParentOf(focused) || (mFlags & kCloseOnEscape) == 0)
            return;
        // A popup open inside this one closes first.
        for (juce::Component* up = focused->getParentComponent(); up != nullptr && up != this;
             up = up->getParentComponent())
            if (auto* inner = dynamic_cast<ATopLevelComponent*>(up);
                inner != nullptr && (inner->mFlags & kCloseOnEscape) != 0)
                return;
        mListenedTo = focused;
        focused->addKeyListener(this);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "Following the keys of ", getName().toStdString(), " failed: ", error.what());
    }
}

// Finds the showing popup with kCloseOnEscape that was opened last anywhere below the tree, or
// null. Popups nested in other popups count too, since the walk goes on into each visible child.
ATopLevelComponent* ATopLevelComponent::FrontEscapeClosable(juce::Component& tree)
{
    ATopLevelComponent* front = nullptr;
    const std::function<void(juce::Component&)> visit = [&](juce::Component& component) {
        for (juce::Component* child : component.getChildren())
        {
            // Nothing below a hidden component can be showing, so the whole branch is left out.
            if (!child->isVisible())
                continue;
            if (auto* popup = dynamic_cast<ATopLevelComponent*>(child);
                popup != nullptr && (popup->mFlags & kCloseOnEscape) != 0 && popup->isShowing() &&
                (front == nullptr || popup->mOpenedOrder > front->mOpenedOrder))
                front = popup;
            visit(*child);
        }
    };
    visit(tree);
    return front;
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
    // The popup listens to its parent as well; clicks reported by the parent must not close it.
    if (component != mPanel.get())
        return;
    CLog::Log("gui", CLog::kInfo, "Click on transparent panel ", mPanel->getName().toStdString());
    if ((mFlags & kCloseOnClick) != 0)
        CloseComponent({});
}

void ATopLevelComponent::onSmartComponentBeingDeleted(SmartComponent* component)
{
    // From here on opening and centring do nothing, and the destructor leaves the parent alone.
    if (component == mParentComponent)
        mParentComponent = nullptr;
}

void ATopLevelComponent::onSmartComponentResized(SmartComponent* component)
{
    // Centre also fits the panel to the parent's new size.
    if (component == mParentComponent && component != nullptr && (mFlags & kCenterOnOpening) != 0)
        Centre();
}

// ---- Window -----------------------------------------------------------------------------

namespace
{
// The close sign of the glyph font (the icon font has nothing at this code point).
constexpr const char* kCloseGlyph = "\xEE\xA4\x85";
// Pixels left free at each end of the separator line, not scaled with the window.
constexpr int kSeparatorInset = 16;

// Asks for the current skin at each call, so the same name can give another colour after a skin
// change.
juce::Colour SkinColour(const char* name)
{
    return AColour::GetInstance()->GetSkinColour(QuarvinImageManager::GetInstance()->GetSkin(), name);
}
}  // namespace

// mCloseOwned owns the button until UpdateAfterChildrenLoading hands it over; mClose points to it
// before and after.
AWindow::AWindow(const std::string& name, const AWindowAttributes& attributes)
    : ATopLevelComponent(name, kCenterOnOpening),
      mTitle(attributes.title),
      mTitleHeight(attributes.titleHeight),
      mShowCloseButton(attributes.showCloseButton),
      mTitleTextX(attributes.titleTextX),
      mTitleBackground(attributes.titleBackground),
      mTitleText(attributes.titleText),
      mTitleSeparator(attributes.titleSeparator),
      mCloseOwned(std::make_unique<Button>(name + "_Close", false)),
      mClose(mCloseOwned.get())
{
    // A size of 0 means none was given: a title 60 high gets a button of 50, and one of 50 or less
    // gets 40.
    const int size = attributes.closeButtonSize != 0 ? attributes.closeButtonSize
                                                     : std::max(attributes.titleHeight, 50) - 10;
    mClose->setBounds(mClose->getX(), mClose->getY(), size, size);
    mCloseButtonHover = attributes.closeButtonHover;
    mClose->SetTextColour(mTitleText);
    // The hover colour is passed on only if the title text can be seen at all; at zero alpha
    // kColourNotSet takes its place.
    mClose->SetTextColours(mTitleText.getARGB(), mTitleText.getARGB(),
                           mTitleText.getAlpha() != 0 ? mCloseButtonHover.getARGB() : kColourNotSet);
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    mClose->SetFont(lookAndFeel ? lookAndFeel->GetGlyphFont() : juce::Font(15.0f));
    mClose->SetText(kCloseGlyph);
    mClose->mBackgroundColour = mTitleBackground;
    mClose->setVisible(mShowCloseButton);
    addChildComponent(mClose);
    mClose->AddListener(this);
    // Remembered so that UpdateColoursFromSkin can tell colours that came from the skin from those
    // set by the XML.
    mSkinColours = CurrentSkinColours();
    mBackgroundColour = mSkinColours.background;
    // The argument says whether to hide: 0 shows the button, any other number hides it.
    RegisterSlot<void(int)>("CloseOrOpenCloseButton", e_void_int, [this](int hidden) {
        mClose->setVisible(hidden == 0);
    });
}

AWindow::~AWindow()
{
    // Done in the body, because a button still held by mCloseOwned is destroyed with the members
    // right afterwards.
    mClose->RemoveListener(this);
}

AWindowAttributes AWindow::GetWindowAttributes(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    AWindowAttributes record;
    // The skin's colours go in first, and the attributes read below replace only those that are
    // named.
    record.titleBackground = SkinColour(ColourNames::kWindowTitleBg);
    record.titleText = SkinColour(ColourNames::kWindowTitleText);
    record.titleSeparator = SkinColour(ColourNames::kWindowTitleTextInactive);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    record.title = ReplaceConstants(Utils::GetMandatoryAttributeString(name, "window-title", node, style, shared),
                                    shared.stringConstants);
    const auto& constants = shared.numericConstants;
    record.titleHeight = GetBoundedAttribute<int32_t>("title-height", node, style, 26, constants,
                                                      std::numeric_limits<int32_t>::max());
    if (const auto* show = Utils::GetAttribute("show-close-button", node, style))
        record.showCloseButton = xml_tools::GetBoolAttributeWithConstants(show, name, constants);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    auto colour = [&](const char* attribute, juce::Colour& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, context);
    };
    colour("title-bg-color", record.titleBackground);
    colour("title-text-color", record.titleText);
    colour("title-separator-color", record.titleSeparator);
    // The default of -1 stands for a centred title; PaintSmartComponent tests for a negative
    // value.
    record.titleTextX = static_cast<float>(
        Utils::GetAttributeDouble("title-text-x", node, style, -1.0, constants, std::numeric_limits<float>::max()));
    colour("close-button-hover-color", record.closeButtonHover);
    record.closeButtonSize = GetBoundedAttribute<int32_t>("close-button-size", node, style, 0, constants,
                                                          std::numeric_limits<int32_t>::max());
    return record;
}

SmartComponent* AWindow::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto window = std::make_unique<AWindow>(name, GetWindowAttributes(node, name, shared));
    // Must run on the finished window, as it changes the flags the constructor has set.
    window->ReadTopLevelAttributes(node, shared);
    return window.release();
}

void AWindow::UpdateAfterChildrenLoading()
{
    // Throws if the parent is unsuitable; the button is then still owned by mCloseOwned and is
    // freed with the window.
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mClose->setVisible(mShowCloseButton);
    // The glyph as high as the window's text, in points.
    const juce::Font windowFont = GetCurrentFont();
    juce::Font closeFont = mClose->GetCurrentFont();
    closeFont.setHeight(windowFont.getHeight() * windowFont.getTypefacePtr()->getHeightToPointsFactor());
    mClose->SetFont(closeFont);
    mClose->SetIgnoreAlphaInHitTest(true);
    addChildComponent(mClose);
    // The same gap above and to the right: a title 60 high with a button of 50 gives 5, so in a
    // window 400 wide the button starts at x 345.
    const int margin = (mTitleHeight - mClose->getHeight()) / 2;
    mClose->setBounds(getWidth() - mClose->getWidth() - margin, margin, mClose->getWidth(), mClose->getHeight());
    // From here the window's child list is responsible for the button. The test keeps a second run
    // from handing over a null pointer.
    if (mCloseOwned)
        AddRelativeChild(mCloseOwned.release());
    // A page filling the window is loaded after the button: the button stays
    // above it, or its clicks go to the page.
    mClose->toFront(false);
    // The title is kept as a share of the height so that it grows with the window: 30 of 300 is
    // 0.1, which makes 60 at a height of 600. A window without height gets no title strip.
    mTitleFraction = getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

AWindow::SSkinColours AWindow::CurrentSkinColours()
{
    return {SkinColour(ColourNames::kWindowBg), SkinColour(ColourNames::kWindowTitleBg),
            SkinColour(ColourNames::kWindowTitleText), SkinColour(ColourNames::kWindowTitleTextInactive)};
}

void AWindow::UpdateColoursFromSkin()
{
    const SSkinColours now = CurrentSkinColours();
    // A field changes only while it still holds the old skin's colour; a different colour from the
    // XML survives the change of skin.
    const auto follow = [](auto& field, juce::Colour was, juce::Colour is) {
        if (juce::Colour(field) == was)
            field = is;
    };
    follow(mBackgroundColour, mSkinColours.background, now.background);
    follow(mTitleBackground, mSkinColours.titleBackground, now.titleBackground);
    follow(mTitleSeparator, mSkinColours.titleSeparator, now.titleSeparator);
    if (mTitleText == mSkinColours.titleText)
    {
        mTitleText = now.titleText;
        mClose->SetTextColour(mTitleText);
        mClose->SetTextColours(mTitleText.getARGB(), mTitleText.getARGB(),
                               mTitleText.getAlpha() != 0 ? mCloseButtonHover.getARGB() : kColourNotSet);
    }
    // mTitleBackground has been updated by now, so the button takes the new colour of the strip it
    // lies on.
    if (mClose->mBackgroundColour == mSkinColours.titleBackground)
        mClose->mBackgroundColour = mTitleBackground;
    // Last, because all comparisons above need the colours of the old skin.
    mSkinColours = now;
    ATopLevelComponent::UpdateColoursFromSkin();
}

void AWindow::PaintSmartComponent(juce::Graphics& g)
{
    ATopLevelComponent::PaintSmartComponent(g);
    const float titleBottom = static_cast<float>(getHeight()) * mTitleFraction;
    // The strip is cut to whole pixels while the separator keeps the fraction: at 30.5 the strip
    // is 30 high and the line starts at 30.5.
    const int titleHeight = static_cast<int>(titleBottom);
    g.setColour(mTitleBackground);
    g.fillRect(0, 0, getWidth(), titleHeight);
    if (mTitleSeparator.getAlpha() != 0)
    {
        g.setColour(mTitleSeparator);
        // In a window 400 wide the line runs from 16 to 384, one pixel high.
        g.fillRect(juce::Rectangle<float>(static_cast<float>(kSeparatorInset), titleBottom,
                                          static_cast<float>(getWidth() - 2 * kSeparatorInset), 1.0f));
    }
    g.setColour(mTitleText);
    g.setFont(GetCurrentFont());
    const juce::String title = juce::String::fromUTF8(mTitle.c_str());
    if (mTitleTextX < 0.0f)
    {
        g.drawText(title, 0, 0, getWidth(), titleHeight, juce::Justification::centred, false);
        return;
    }
    // The XML value is scaled like the rest of the interface: 20 at a scale of 1.5 starts the text
    // at 30. It may be as large as a float can hold, so the conversion saturates instead of
    // overflowing.
    const int x = SaturatingCast<int>(mTitleTextX * GetGlobalScale());
    g.drawText(title, x, 0, getWidth() - x, titleHeight, juce::Justification::centredLeft, false);
}

void AWindow::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // The close button works whatever the flags say; other clicks go to the base class, where
    // kCloseOnClick decides.
    if (component == mClose)
    {
        CloseComponent({});
        return;
    }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

}  // namespace Quarvin::JuceQuarvinLib
