#pragma once
// Ties a list of parameters together while the link is on: a changed
// parameter carries the others along ("notified": to its value;
// "increasing" and "discrete-increasing": keeping them in order). Switching
// the link on can first align them (smallest, largest, defaults); switching
// it off can reset chosen ones. Nothing moves while a preset loads.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;

class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    enum class Mode : int32_t
    {
        Notified = 0,
        Increasing = 1,
        DiscreteIncreasing = 2,
    };
    enum class Affinity : int32_t
    {
        Min = 0,
        Max = 1,
        Reset = 2,
        None = 3,
    };

    ViewLinked(const std::string& name, IPresetManager* presets, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds, Mode mode);
    ~ViewLinked() override;

    // "view_linked" and "view_linked_controlled".
    static DeclarativeUI::ISmartComponentListener* CreateVL(xml_tools::Node* node, const std::string& name,
                                                            SShared& shared, bool controlled);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetLinkActive(int32_t state);
    // The value that "discrete-increasing" gives a parameter of that many
    // items to put it on item: item / items, in 0..1.
    static float ItemValue(int32_t item, int32_t items);

    bool IsActive() const { return mActive; }
    const std::vector<uint32_t>& GetLinkedParamIds() const { return mLinkedParamIds; }

protected:
    void Propagate(uint32_t paramId);

    bool mUpdating = false;
    std::vector<uint32_t> mLinkedParamIds;
    Affinity mAffinity = Affinity::None;
    std::vector<bool> mResetOnUnlink;
    IPresetManager* mPresetManager;
    Mode mMode;
    bool mActive = true;
    bool mIgnoreUpdatesCondition = false;
    bool mConditionMet = false;
    int32_t mConditionIdx = 0;
    boost::signals2::signal<void(int)> mIsLinkedAlready;

private:
    void ReadAttributes(xml_tools::Node* node, SShared& shared);
};

// The link switched by a control parameter of its own, bound after the
// linked parameters.
class ViewLinkedControlled : public ViewLinked
{
public:
    ViewLinkedControlled(const std::string& name, IPresetManager* presets,
                         DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                         Mode mode, uint32_t controlParamId);

    void UpdateViewFromModel(uint32_t paramId) override;

private:
    uint32_t mControlParamId;
};

}  // namespace Quarvin::JuceQuarvinLib
