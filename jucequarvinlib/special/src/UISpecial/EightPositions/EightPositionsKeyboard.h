#pragma once
// An on-screen piano drawn from pictures: every key has up to eight, one
// per position (its own state and whether the keys on its left are
// pressed), found in a key folder (KeyFolder). Key i plays by setting its
// own parameter (the keyboard's parameter id + i) to a velocity; the key's
// state follows that parameter, so notes played elsewhere show too. The
// keys sit in a layer drawn in picture pixels and scaled to the keyboard.

#include "UISpecial/EightPositions/EightPositionsKeyboardKey.h"
#include "UISpecial/EightPositions/KeyFolder.h"

#include "UIControls/Keyboards/IKeyboard.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib::Special
{

class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IKeyboard
{
public:
    // A press: the note it sounds and where the pointer was at its last
    // change of note, in key-layer pixels.
    struct SPress
    {
        int sounding = 0;
        int lastX = -1;
        int lastY = -1;
    };

    // Throws CException when the key folder does not fit.
    EightPositionsKeyboard(const std::string& name, const std::string& imagePath, int baseParamId, int firstNote,
                           int keyCount, float keyScale, DeclarativeUI::IParameterControllerGenerator* generator,
                           bool transparency);
    ~EightPositionsKeyboard() override;

    static EightPositionsKeyboard* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void BuildDynamicChildren() override;
    void UpdateLayout() override;
    void OnScreenBoundsChanged() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* component) override;
    int ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height) override;

    void NoteOnMouse(int note, int velocity, int parent);
    void NoteOffMouse(int parent);
    void UpdateKey(int note);
    void UpdateTransform();

    // The black keys' playable share of their height, from their picture:
    // the first fully transparent row from row 10 on, after an opaque one.
    static float MeasureBlackKeyRatio(const juce::Image& image);

    const KeyMap& GetKeyMap() const { return mKeys; }
    EightPositionsKeyboardKey* GetUpperKey(int note) const;
    EightPositionsKeyboardKey* GetLowerKey(int note) const;
    DeclarativeUI::SmartComponent* GetKeyLayer() const { return mLayer.get(); }
    int GetTotalWidth() const { return mTotalWidth; }
    float GetXScale() const { return mXScale; }
    float GetBlackKeyRatio() const { return mBlackKeyRatio; }
    const std::unordered_map<int, SPress>& GetPresses() const { return mPresses; }

    int mBlackKeyHeight = 0;
    bool mBlackKeyRatioKnown = false;

private:
    struct SKeys
    {
        EightPositionsKeyboardKey* upper = nullptr;
        EightPositionsKeyboardKey* lower = nullptr;
    };

    void BuildKeys();
    void UpdateNeighbour(int note, bool pressed, bool fromWhite);
    void SendVelocity(EightPositionsKeyboardKey& key, float value);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    KeyMap mKeys;
    std::unordered_map<int, SKeys> mKeyComponents;
    std::unordered_map<int, SPress> mPresses;
    int mBaseParamId;
    int mFirstNote;
    int mKeyCount;
    bool mTransparency;
    float mXScale = 1.0f;
    float mKeyScale;
    int mTotalWidth = -1;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLayer;
    float mBlackKeyRatio = 1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
