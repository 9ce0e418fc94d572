#pragma once
// The voice budget: with unison on every note takes several voices, so the
// polyphony choices above (largest polyphony / unison voices) are disabled
// and a higher polyphony is lowered; switching unison off puts it back
// unless the user chose another meanwhile.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;

namespace Unison
{
struct SAllowed
{
    int32_t position = 0;  // last enabled polyphony choice
    int32_t count = 0;     // voices allowed
};
// The largest polyphony choice that fits (last entry / voices); voices below 1 count as 1.
SAllowed Allowed(const std::vector<int32_t>& polyphonies, int32_t unisonVoices);
// "8,2,4" → {2, 4, 8}; empty parts skipped, a part without digits gives 0.
std::vector<int32_t> ParseVoiceList(const std::string& text);
}  // namespace Unison

class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    enum Position : int32_t
    {
        kPolyMode = 0,
        kUnisonVoices = 1,
        kPolyphony = 2,
        kUnisonSwitch = 3,
        kPositionCount = 4
    };

    UnisonPolyConstrainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, IPresetManager* presets);

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t paramId) override;

    void ReadUnisonList();
    void SetInvertPolyMode(bool on) { mInvertPolyMode = on; }
    void SetPolyphonyList(std::vector<int32_t> list);

    int32_t GetPolyphony() const { return mPolyphony; }
    int32_t GetUnisonVoices() const { return mUnisonVoices; }

private:
    bool IsLoading();
    void Recompute();
    void SetPolyphonyPosition(int32_t position);
    uint32_t IdAt(int32_t position) const { return mIds[static_cast<std::size_t>(position)]; }

    std::vector<uint32_t> mIds;
    IPresetManager* mPresets;
    bool mPolyModeActive = false;
    bool mInvertPolyMode = false;
    bool mUnisonOn = true;
    int32_t mUnisonVoices = 1;
    int32_t mPolyphony = 1;
    int32_t mSavedPolyphony = 1;
    bool mNoPolyphonyYet = true;
    std::vector<int32_t> mPolyphonies{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    std::vector<int32_t> mUnisonList;
    // The polyphony value last written, until the plug-in reports it back.
    std::optional<float> mOwnWrite;
    boost::signals2::signal<void(int, int)> mDisableItem;
};

}  // namespace Quarvin::JuceQuarvinLib
