#pragma once
// A piano keyboard drawn from a folder of key bitmaps, one bound button per
// key. Keys play by setting their parameters to a velocity (1/127..1) and
// back to 0; the pressed look follows the parameter.

#include "UIControls/Keyboards/IKeyboard.h"
#include "UIControls/Keyboards/KeyboardModel.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Widgets/ButtonControlled.h"

#include <map>

namespace Quarvin::JuceQuarvinLib
{

class KeyboardKey : public ButtonControlled
{
public:
    KeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                int note);
    int GetNote() const { return mNote; }
    const juce::Image& GetDownImage() const { return mImageOn; }
    const juce::Image& GetUpImage() const { return mImageOff; }
    // The key's state comes from its parameter only: no toggling on clicks.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    int mNote;
};

class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct SAttributes
    {
        uint32_t firstParamId = DeclarativeUI::IViewControlled::kNoParam;
        int midiFirst = 0;
        int nbKeys = 0;
        float xScale = 1.0f;
        bool transparency = false;
        bool adjustSpacing = false;
        int minimalSpacing = 0;
    };

    Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, KeyTable keys,
             const SAttributes& attributes);
    ~Keyboard() override;

    // The XML factory of "keyboard".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The key table of a bitmap folder; throws CException.
    static KeyTable ReadKeyFolder(const std::string& folder, int midiFirst, int nbKeys, float xScale);

    void BuildDynamicChildren() override;
    void UpdateLayout() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* component) override;

    int ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height) override;

    void NoteOnMouse(unsigned keyNum, unsigned velocity, unsigned parentKey);
    void NoteOffMouse(unsigned parentKey);

    const KeyTable& GetKeys() const { return mKeys; }
    const std::map<int, int>& GetPlaying() const { return mPlaying; }
    int GetKeyXOffset() const { return mKeyXOffset; }

private:
    void ApplyKeyBounds(int note, bool down);
    void SetKeyValue(KeyInfo& info, float value);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    KeyTable mKeys;
    std::map<int, int> mPlaying;
    SAttributes mAttributes;
    int mKeyXOffset = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
