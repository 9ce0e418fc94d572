#pragma once
// Popups of the interface: a top-level component opens above its parent with
// a transparent panel over the parent that catches clicks (closing the popup
// or darkening the parent), and closes on Escape; a window adds a title bar,
// a separator and a close button. Message thread only.

#include "Widgets/OpenGLRendered.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// A layer shown over part of a popup (a shade with its text): Escape takes
// it away first, the popup under it stays.
class IEscapeLayer
{
public:
    virtual ~IEscapeLayer() = default;
    virtual void CloseOnEscape() = 0;
};

class ATopLevelComponent : public OpenGLRenderedSmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           private juce::FocusChangeListener,
                           private juce::KeyListener
{
public:
    enum Flags : uint8_t
    {
        kCloseOnClick = 1,
        kCloseOnEscape = 2,
        kDarkenParent = 8,
        kCenterOnOpening = 16,
    };

    ATopLevelComponent(const std::string& name, uint8_t flags);
    ~ATopLevelComponent() override;

    // The XML factory of "toplevel".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void ReadTopLevelAttributes(xml_tools::Node* node, SShared& shared);

    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    void UpdateAfterChildrenLoading() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateLayout() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

    // Escape closes the popup once, whatever inside it has the keys (a text
    // field keeps Escape for itself otherwise).
    bool IsEscapeKey(const juce::KeyPress& key) const;
    // The open popup of that tree that closes on Escape and opened last;
    // null when none is open.
    static ATopLevelComponent* FrontEscapeClosable(juce::Component& tree);
    // Escape: closes this one, or the popup opened after it when one shows;
    // a layer showing inside that popup goes before it.
    void CloseFrontOnEscape();

    uint8_t GetFlags() const { return mFlags; }
    juce::Colour GetDarkeningColour() const { return mDarkening; }
    OpenGLRenderedSmartComponent& GetPanel() { return *mPanel; }

protected:
    void Centre();
    // Lowers the opener back to where it stood before the popup opened.
    void RestoreOpener();

    uint8_t mFlags;
    // When it opened last, among the popups of the process.
    uint64_t mOpenedOrder = 0;
    // The component of the parent that opens it ("opener"): a sibling is
    // kept above the popup while it is open, one nested deeper shows through
    // a hole in the darkening, so that a second click on it closes the popup.
    std::string mOpenerName;
    juce::Component::SafePointer<juce::Component> mOpener;
    // Where the opener stood before it was raised, to put it back on closing:
    // else it stays over later overlays such as a tour's shade.
    juce::Component::SafePointer<juce::Component> mOpenerNextAbove;
    bool mOpenerWasOnTop = false;
    juce::Colour mDarkening{0x80000000u};
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    std::unique_ptr<OpenGLRenderedSmartComponent> mPanel;

private:
    void globalFocusChanged(juce::Component* focused) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void StopListeningToFocused();

    // The component inside this popup that has the keys, heard first.
    juce::Component::SafePointer<juce::Component> mListenedTo;
};

class Button;

// How a window draws its title bar and its close button.
struct AWindowAttributes
{
    std::string title;
    int titleHeight = 26;
    bool showCloseButton = true;
    juce::Colour titleBackground;
    juce::Colour titleText;
    juce::Colour closeButtonHover{0x00FFFFFFu};
    juce::Colour titleSeparator;
    // Negative: the title is centred.
    float titleTextX = -1.0f;
    // 0: derived from the title height.
    int closeButtonSize = 0;
};

// A popup drawn as a small window: a title bar with its title, a separator
// under it and a close button at its right end. Not movable.
class AWindow : public ATopLevelComponent
{
public:
    AWindow(const std::string& name, const AWindowAttributes& attributes);
    ~AWindow() override;

    // The XML factory of "window"; "window-title" is required.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The record with the skin's colours, then the element's attributes.
    static AWindowAttributes GetWindowAttributes(xml_tools::Node* node, const std::string& name, SShared& shared);

    const std::string& GetWindowTitle() const { return mTitle; }
    int GetTitleBarHeight() const { return mTitleHeight; }
    // The title bar's share of the window's height; 0 until the children are loaded.
    float GetTitleFraction() const { return mTitleFraction; }
    Button& GetCloseButton() const { return *mClose; }

    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // The colours that came from the skin follow a new skin; those the
    // element gave stay.
    void UpdateColoursFromSkin() override;

private:
    // The skin's colours as last taken, to tell them from the element's own.
    struct SSkinColours
    {
        juce::Colour background;
        juce::Colour titleBackground;
        juce::Colour titleText;
        juce::Colour titleSeparator;
    };
    static SSkinColours CurrentSkinColours();

    SSkinColours mSkinColours;
    std::string mTitle;
    int mTitleHeight;
    float mTitleFraction = 0.0f;
    bool mShowCloseButton;
    float mTitleTextX;
    juce::Colour mTitleBackground;
    juce::Colour mTitleText;
    // The close button's hover colour, kept across skin changes.
    juce::Colour mCloseButtonHover;
    juce::Colour mTitleSeparator;
    // Owned here until the window records it as a relative child.
    std::unique_ptr<Button> mCloseOwned;
    Button* mClose;
};

}  // namespace Quarvin::JuceQuarvinLib
