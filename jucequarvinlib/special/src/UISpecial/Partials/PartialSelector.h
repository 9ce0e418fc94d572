#pragma once
// The row of partial buttons of a partial editor: one item per partial, the
// last active partial and per-partial selection, off and exclusive flags
// kept in parameters, each item's state shown by a colour or an image, and
// blinking on request.

#include "UIControls/Lists/SCList.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class ComponentFlasher;
}

namespace Quarvin::JuceQuarvinLib::Special
{

namespace PartialSelectorModel
{
enum Status : int
{
    kNormal = 0,
    kSelected = 1,
    kHovered = 2,
    kLastActive = 3,
};
enum class Look
{
    kDefault,
    kHover,
    kSelected,
    kActive,
    kDisabled,
};
// The state of partial i from the last active partial (1-based, 0 none), its
// flags, the exclusive-active flag and the hover.
Look LookOf(int index, int lastActive, float on, float exclusive, float off, bool exclusiveActive, bool hovered);
int StatusOf(Look look);
// The value that makes a discrete parameter of count values show partial
// k (0-based, -1 none).
float LastActiveValue(int k, int count);
// Blink images: the active suffix while counter mod 2 period is not 0.
bool BlinkShowsActive(int counter, int period);
}  // namespace PartialSelectorModel

struct SPartialSelectorLooks
{
    bool useImages = false;
    bool useAlphas = false;
    bool flash = false;
    juce::Colour defaultColour{0u};
    juce::Colour hoverColour{0u};
    juce::Colour selectedColour{0u};
    juce::Colour activeColour{0u};
    std::string folder;
    std::string defaultSuffix;
    std::string selectedSuffix;
    std::string disabledSuffix;
    std::string activeSuffix;
};

class PartialSelector : public Controls::SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, int partials, const SPartialSelectorLooks& looks);
    ~PartialSelector() override;

    static PartialSelector* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // With "uses-alphas", the last active item's fill: its own colour at the
    // top fading to three quarters of its alpha at the bottom.
    static ADrawable::SGradient ActiveGradient(juce::Colour colour);

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback() override;

    void UpdateItemStatus(int index);
    void SetLastActive(int index);
    void Blink(int index, int milliseconds, int period);
    void BlinkActive();

    int GetPartialCount() const { return mPartials; }
    bool IsExclusiveActive() const { return mExclusiveActive; }

private:
    float ValueAt(std::size_t position);
    int LastActive();
    std::string ImageName(int index, const std::string& suffix) const;

    std::vector<uint32_t> mIds;
    std::array<int, 12> mBlink{};
    std::unique_ptr<ComponentFlasher> mFlasher;
    boost::signals2::signal<void(int, int)> mItemStatus;
    boost::signals2::signal<void(int)> mLastActiveSignal;
    bool mExclusiveActive = false;
    int mPartials = 0;
    std::size_t mOffStart = 0;
    std::size_t mExclusiveStart = 0;
    SPartialSelectorLooks mLooks;
    std::vector<juce::Colour> mSavedForeground;
    std::vector<juce::Colour> mSavedBackground;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
