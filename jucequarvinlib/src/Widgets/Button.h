#pragma once
// The clickable widget: one image per state, a text, momentary or toggling.
// Other widgets drive it through its slots and follow it through its toggle
// signals; subclasses add their model through SetToggleState.

#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

struct SToggleAttributes
{
    std::string imageOn, imageHoverOn, imageOff, imageDisable, imageHoverOff;
    bool toggle = true;
    bool triggerOnMouseDown = false;
    bool rightClickOnly = false;
    bool leftClickOnly = false;
    uint32_t textColourActive = DeclarativeUI::kColourNotSet;
    uint32_t textColourHover = DeclarativeUI::kColourNotSet;
    uint32_t backgroundActive = DeclarativeUI::kColourNotSet;
    uint32_t borderActive = DeclarativeUI::kColourNotSet;
    uint32_t borderHover = DeclarativeUI::kColourNotSet;
    uint32_t hoverActive = DeclarativeUI::kColourNotSet;
    std::string textActive;
    std::string iconTextActive;
    bool textGlowActive = false;
    int innerShadowActive = 0;
};

class Button : public DeclarativeUI::SmartComponent
{
public:
    Button(const std::string& name, bool toggleMode);
    ~Button() override;

    // The XML factory of "button" and "icon-button".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static SToggleAttributes GetToggleAttribute(xml_tools::Node* node, SShared& shared);
    void SetToggleAttributes(const SToggleAttributes& record);
    // Whether a click with these modifiers passes the click filters.
    static bool AcceptsClick(bool popupClick, bool leftClickOnly, bool rightClickOnly);

    virtual void SetToggleState(bool on);
    bool GetToggleState() const { return mState; }
    bool IsToggleMode() const { return mToggleMode; }
    bool IsTriggerOnMouseDown() const { return mTriggerOnMouseDown; }
    const std::string& GetOnText() const { return mOnText; }
    const std::string& GetOffText() const { return mOffText; }
    uint32_t GetCurrentBackground() const;
    uint32_t GetCurrentTextColour() const;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    const juce::Image& GetStateImage() const;
    void EmitStatus();

    bool mToggleMode;
    bool mState = false;
    bool mTriggerOnMouseDown = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    bool mTextColoursGiven = false;
    uint32_t mTextColourOff = DeclarativeUI::kColourNotSet;
    uint32_t mTextColourOn = DeclarativeUI::kColourNotSet;
    uint32_t mTextColourHover = DeclarativeUI::kColourNotSet;
    bool mBackgroundManaged = false;
    uint32_t mBackgroundOn = DeclarativeUI::kColourNotSet;
    uint32_t mBackgroundOff = DeclarativeUI::kColourNotSet;
    bool mBorderManaged = false;
    uint32_t mBorderOn = DeclarativeUI::kColourNotSet;
    uint32_t mBorderOff = DeclarativeUI::kColourNotSet;
    uint32_t mBorderHover = DeclarativeUI::kColourNotSet;
    uint32_t mHoverActive = DeclarativeUI::kColourNotSet;
    std::string mOnText;
    std::string mOffText;
    juce::Image mImageOn, mImageOff, mImageHoverOn, mImageHoverOff, mImageDisable;

    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInverted;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatus;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusInverted;
};

}  // namespace Quarvin::JuceQuarvinLib
