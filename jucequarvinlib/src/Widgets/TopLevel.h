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

class ATopLevelComponent : public OpenGLRenderedSmartComponent, public DeclarativeUI::ISmartComponentListener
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

    uint8_t GetFlags() const { return mFlags; }
    juce::Colour GetDarkeningColour() const { return mDarkening; }
    OpenGLRenderedSmartComponent& GetPanel() { return *mPanel; }

protected:
    void Centre();

    uint8_t mFlags;
    juce::Colour mDarkening{0x80000000u};
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    std::unique_ptr<OpenGLRenderedSmartComponent> mPanel;
};

class AWindow : public ATopLevelComponent
{
public:
    AWindow(const std::string& name, const std::string& title);

    // The XML factory of "window"; "window-title" is required.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    const std::string& GetWindowTitle() const { return mTitle; }
    int GetTitleBarHeight() const { return mTitleBarHeight; }
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::string mTitle;
    int mTitleBarHeight = 24;
    bool mSeparator = true;
    juce::TextButton mClose{"x"};
};

}  // namespace Quarvin::JuceQuarvinLib
