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
    // "fontsize" given: the label takes the drawable's font as it is.
    bool fontSizeGiven = false;
};

// The icon of an icon button: geometry values are fractions of the width (x,
// w, margins) and height (y, h) once converted; pixels while reading.
struct SButtonIconAttributes
{
    bool isIcon = false;
    std::string text;
    std::string fontName;
    float fontSizeGiven = 0.0f;
    float fontSize = 0.0f;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float marginBefore = -1.0f;
    float marginAfter = -1.0f;
    bool vertical = false;
    bool textBeforeIcon = false;
    bool marginsRelative = true;
    bool automaticLayout = true;
    float rotation = 0.0f;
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
    // "icon-button", "icon-buttoncontrolled", or "is-icon" true.
    static bool IsIconElement(xml_tools::Node* node, SShared& shared);
    static SButtonIconAttributes GetIconAttribute(xml_tools::Node* node, SShared& shared);
    void SetButtonAttribute(const SButtonIconAttributes& record);
    // Recomputes the icon font height and, in automatic layout, the icon and
    // label rectangles.
    void UpdateText();
    void SetIconText(const std::string& text);
    void SetIconFont(const std::string& name);
    const SButtonIconAttributes& GetIcon() const { return mIcon; }
    juce::Rectangle<int> GetIconArea() const;
    const juce::Font& GetIconFont() const { return mIconFont; }
    // Whether a click with these modifiers passes the click filters.
    static bool AcceptsClick(bool popupClick, bool leftClickOnly, bool rightClickOnly);

    virtual void SetToggleState(bool on);
    bool GetToggleState() const { return mState; }
    bool IsToggleMode() const { return mToggleMode; }
    // A button made momentary lets go of an on state it was left in.
    void SetToggleMode(bool on)
    {
        mToggleMode = on;
        if (!on && mState)
            SetToggleState(false);
    }
    bool IsTriggerOnMouseDown() const { return mTriggerOnMouseDown; }
    bool IsLabelSizeGiven() const { return mLabelSizeGiven; }
    const std::string& GetOnText() const { return mOnText; }
    const std::string& GetOffText() const { return mOffText; }
    uint32_t GetCurrentBackground() const;
    uint32_t GetCurrentTextColour() const;
    // Text colours given by code for both states; a hover colour of
    // kColourNotSet keeps the current one.
    void SetTextColours(uint32_t off, uint32_t on, uint32_t hover);
    uint32_t GetTextColourHover() const { return mTextColourHover; }
    // Only the off-state text colour (a modulation source's assigned look).
    void SetOffTextColour(uint32_t off) { SetTextColours(off, mTextColourOn, DeclarativeUI::kColourNotSet); }
    uint32_t GetOffTextColour() const { return mTextColourOff; }
    // Colours given by code (a part's accent colours): the colour, when it
    // has alpha or while custom colours are on, draws the label and icon in
    // every state; the second colour fills the whole face while custom
    // colours are on.
    void SetColour(uint32_t colour)
    {
        mColour = colour;
        repaint();
    }
    void SetSecondColour(uint32_t colour) { mSecondColour = colour; }
    void SetCustomColours(bool on) { mCustomColours = on; }
    uint32_t GetColour() const { return mColour; }
    uint32_t GetSecondColour() const { return mSecondColour; }
    bool HasCustomColours() const { return mCustomColours; }
    // The label and icon take the colour given by code.
    bool HasLabelColourFromCode() const { return mCustomColours || (mColour >> 24) != 0; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    // An Alt-click while the debug window inspects the interface.
    bool InspectionClick(const juce::MouseEvent& event) const;

    const juce::Image& GetStateImage() const;
    // The file of the state's picture (a vector picture has no bitmap).
    const std::string& GetStateImageName() const;
    void PaintVectorImage(juce::Graphics& g);
    // The drawable draws an inner shadow inside its border.
    bool DrawsInnerShadow() const;
    void EmitStatus();
    void SwitchLabelText(bool on);
    // The state image, the face, the label and the icon.
    void PaintButton(juce::Graphics& g);
    void PaintIcon(juce::Graphics& g);
    // Icon sizes read in pixels become fractions of the size once loaded.
    void ConvertIconGeometry();
    // The colour a shape is filled with when MIDI learn shows over the
    // button, after the state image: its opaque parts, or the whole button.
    void FillOverlayShape(juce::Graphics& g, const juce::Image& image);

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
    bool mCustomColours = false;
    uint32_t mColour = 0;
    uint32_t mSecondColour = 0;
    std::string mOnText;
    std::string mOffText;
    juce::Image mImageOn, mImageOff, mImageHoverOn, mImageHoverOff, mImageDisable;
    SButtonIconAttributes mIcon;
    juce::Font mIconFont;
    std::string mOnIconText;
    std::string mSavedIconText;
    bool mIconFollowsWidth = false;
    bool mTextGlowFollowsState = false;
    int mInnerShadowOn = 0;
    int mInnerShadowOff = 1;
    bool mLabelSizeGiven = false;

    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInverted;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatus;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusInverted;
};

}  // namespace Quarvin::JuceQuarvinLib
