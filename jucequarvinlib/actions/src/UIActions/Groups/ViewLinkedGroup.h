#pragma once
// Parameters that move together: each has a link group (0 = not linked);
// changing one moves the others of its group, to the same value (copy) or
// by the same amount (offset), unless the links are suspended.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    enum class Mode
    {
        copy,
        offset
    };
    enum class SuspendKey
    {
        none,
        alt,
        command,
        shift
    };

    ViewLinkedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids);
    ~ViewLinkedGroup() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t paramId) override;

    void SetMode(Mode mode);
    void SetSuspendKey(SuspendKey key) { mSuspendKey = key; }
    void ChangeGroupValue(int32_t position, int32_t group);
    void SuspendLinks(int32_t flag) { mSuspended = flag > 0; }
    // Tests replace JUCE's modifier state.
    void SetModifierSource(std::function<juce::ModifierKeys()> source) { mModifiers = std::move(source); }

private:
    struct Link
    {
        uint32_t id;
        int32_t group;
    };
    bool KeySuspends() const;
    float ValueOf(uint32_t id);

    Mode mMode = Mode::copy;
    SuspendKey mSuspendKey = SuspendKey::none;
    bool mSuspended = false;
    bool mBusy = false;
    std::vector<Link> mLinks;
    // Offset mode: the unclamped position of each parameter, in link order.
    std::vector<float> mReferences;
    std::function<juce::ModifierKeys()> mModifiers;
};

}  // namespace Quarvin::JuceQuarvinLib
