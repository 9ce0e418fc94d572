#pragma once
// One numbered source or target of a copy between parameter blocks: a disc
// with its text whose colours say idle, selected, hovered or active, and
// that blinks when the copy selector starts a copy from it. The copying
// itself is the selector's; states arrive through "UpdateStatus".

#include "UIActions/Blocks/ICopyIcon.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <utility>
#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class CopyIcon : public DeclarativeUI::SmartComponent, public juce::Timer, public ICopyIcon
{
public:
    enum Status : int
    {
        kIdle = 0,
        kSelected = 1,
        kHovered = 2,
        kActive = 3
    };
    static constexpr int kBlinkMs = 20;
    static constexpr float kBlinkStep = 0.04f;
    static constexpr int kBlinkFades = 3;
    static constexpr const char* kCancelTooltip = "Cancel Copy/Paste";

    // Text and disc colours by status; fixed at creation.
    struct Palette
    {
        juce::Colour defaultText, selectedText, activeText;
        juce::Colour defaultDisc, activeCircle;
        juce::Colour hoverDisc;
        bool hover = false;
        // Colours of a status: {text, disc}; 0 for a status outside 0..3.
        std::pair<juce::Colour, juce::Colour> Of(int status) const;
    };

    // The fade of a blink: t for each tick, three fades of 26 ticks.
    struct BlinkClock
    {
        int ticks = 0;
        int cycles = 0;
        // The fade position of this tick, then a step on.
        float Next();
        bool Done() const { return cycles >= kBlinkFades; }
    };

    CopyIcon(const std::string& name, uint64_t index, bool hover, bool showOnCopy);
    ~CopyIcon() override;

    // Throws CException for a bad "index", colour or truth value.
    static CopyIcon* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Sets the colours and the tooltip texts (used only when both are given).
    void Configure(const Palette& palette, bool scStyle, const std::string& tooltipCopy,
                   const std::string& tooltipPaste);

    void UpdateStatus(int index, int status);
    void SetMode(int mode);

    // ICopyIcon
    int32_t GetSlotNumber() const override;
    int32_t GetDisplayState() const override { return mStatus; }
    void Blink() override;
    void SetCopyPasteMode(int32_t mode) override { SetMode(mode); }

    int GetMode() const { return mMode; }
    bool IsBlinking() const { return mBlinking; }
    juce::Colour GetCurrentText() const { return mCurrentText; }
    juce::Colour GetCurrentDisc() const { return mCurrentDisc; }
    juce::Colour GetShownDisc() const { return mBackgroundColour; }
    const Palette& GetPalette() const { return mPalette; }

    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    void ApplyColours(int status);
    void Show(juce::Colour text, juce::Colour disc);

    uint64_t mIndex;
    bool mShowOnCopy;
    bool mScStyle = false;
    Palette mPalette;
    std::string mTooltipCopy, mTooltipPaste;
    int mStatus = kIdle;
    int mMode = 0;
    juce::Colour mCurrentText, mCurrentDisc;
    bool mBlinking = false;
    BlinkClock mBlink;
};

}  // namespace Quarvin::JuceQuarvinLib
